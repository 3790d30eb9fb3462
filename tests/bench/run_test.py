"""bench/run stops with an error when a program it measures fails, and measures one that succeeds;
a run's preparation and its standard error's file work as the suite build and the CI run need;
where the machine cannot count instructions, those rows say n/a while the timed rows are judged.

BENCH_RUN names bench/run, BENCH_MEASURED_PROGRAM the program it measures."""

import os
import shutil
import stat
import subprocess
import sys
import tempfile
import unittest
from unittest import mock
from pathlib import Path

BENCH_RUN = os.environ["BENCH_RUN"]
PROGRAM = os.environ["BENCH_MEASURED_PROGRAM"]

sys.dont_write_bytecode = True
sys.path.insert(0, str(Path(BENCH_RUN).parent))
from runner import counters  # noqa: E402
from runner.measure import Cell, MeasureError, Samples, measure, output_of  # noqa: E402
from runner.report import table  # noqa: E402
from runner.workloads import Context, check_message, pass_  # noqa: E402

# Stands in for `perf stat -x , -e EVENTS -o FILE -- PROGRAM...`: writes FAKE_PERF_COUNT as the
# count of every event into FILE, the way perf writes a count or "<not supported>", and runs PROGRAM.
FAKE_PERF = """#!/bin/sh
while [ "$#" -gt 0 ]; do
    case "$1" in
        -o) out=$2; shift ;;
        -e) events=$2; shift ;;
        --) shift; break ;;
    esac
    shift
done
for event in $(echo "$events" | tr , ' '); do
    echo "$FAKE_PERF_COUNT,,$event,0,100.00,," >> "$out"
done
exec "$@"
"""


def bench_run(*arguments, env=None):
    return subprocess.run([sys.executable, BENCH_RUN, "--reps", "2", *arguments], capture_output=True, text=True,
                          timeout=60, env=env)


def executable(path, text):
    path.write_text(text)
    path.chmod(path.stat().st_mode | stat.S_IXUSR)


class FakePerf:
    """A directory holding the fake perf, and an environment that puts it first on PATH."""

    def __init__(self):
        self.directory = tempfile.TemporaryDirectory()
        executable(Path(self.directory.name) / "perf", FAKE_PERF)

    def env(self, count):
        return dict(os.environ, PATH=f"{self.directory.name}:{os.environ['PATH']}", FAKE_PERF_COUNT=count)


class MeasuredProgramEnds(unittest.TestCase):
    def test_a_failing_program_stops_the_run_with_its_status(self):
        cases = (
            (("crash",), "was killed by SIGABRT"),
            (("exit", "3"), "exited with 3, expected to succeed"),
            (("exit", "201"), "exited with 201, expected to succeed"),
        )
        for arguments, status in cases:
            with self.subTest(arguments=arguments):
                result = bench_run("--program", PROGRAM, *arguments)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"bench/run: '{PROGRAM} {' '.join(arguments)}' {status}", result.stderr)
                self.assertNotIn("median", result.stdout)

    def test_a_succeeding_program_is_measured(self):
        result = bench_run("--program", PROGRAM, "succeed")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"succeed: median \d+\.\d{3} ms of 2 runs")
        self.assertIn("round 2/2 done", result.stderr)


class CellsOfABuild(unittest.TestCase):
    """What the suite build and the CI run rely on: a step before each run, standard error to a file."""

    def test_a_failing_preparation_stops_the_run_before_the_program(self):
        with tempfile.TemporaryDirectory() as directory:
            ran = Path(directory) / "ran"
            cell = Cell("build", ("touch", str(ran)), prepare=("sh", "-c", "exit 4"))
            with self.assertRaisesRegex(MeasureError, r"^'sh -c 'exit 4'', run before 'touch .*', exited with 4$"):
                measure([cell], 1, Samples())
            self.assertFalse(ran.exists())

    def test_the_preparation_runs_before_every_run(self):
        with tempfile.TemporaryDirectory() as directory:
            log = Path(directory) / "log"
            cell = Cell("build", ("sh", "-c", f"echo run >> {log}"), prepare=("sh", "-c", f"echo prepare >> {log}"))
            samples = Samples()
            measure([cell], 2, samples)
            self.assertEqual(log.read_text().split(), ["prepare", "run"] * 3)
            self.assertEqual(len(samples.runs["build"]), 2)

    def test_standard_error_goes_to_its_file_and_standard_output_to_the_pipe(self):
        with tempfile.TemporaryDirectory() as directory:
            report = Path(directory) / "report"
            cell = Cell("ci", ("sh", "-c", "echo log; echo report >&2"), stderr_to=str(report))
            self.assertEqual(output_of(cell), "log\n")
            self.assertEqual(report.read_text(), "report\n")
            report.unlink()
            measure([cell], 1, Samples(), warmup=False)
            self.assertEqual(report.read_text(), "report\n")


class InstructionCounters(unittest.TestCase):
    def setUp(self):
        self.perf = FakePerf()
        self.addCleanup(self.perf.directory.cleanup)

    def test_a_counter_that_perf_cannot_take_is_reported_with_its_reason(self):
        cases = (
            ((), "1234567", "user instructions: 1234567"),
            ((), "<not supported>", "user instructions: n/a (perf stat: instructions:u <not supported>)"),
            ((), "<not counted>", "user instructions: n/a (perf stat: instructions:u <not counted>)"),
            (("--no-counters",), "1234567", "user instructions: n/a (counters turned off with --no-counters)"),
        )
        for options, count, line in cases:
            with self.subTest(options=options, count=count):
                result = bench_run(*options, "--program", PROGRAM, "succeed", env=self.perf.env(count))
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertRegex(result.stdout, r"succeed: median \d+\.\d{3} ms of 2 runs")
                self.assertIn(line + "\n", result.stdout)

    def pass_rows(self, valgrind):
        """The pass workload over stand-ins for its four programs, which all succeed at once, with
        perf unable to count and, in the PATH, the fake valgrind or (valgrind=False) none."""
        with tempfile.TemporaryDirectory() as build, tempfile.TemporaryDirectory() as tools:
            for framework in ("orvel", "gtest", "catch2", "doctest"):
                os.symlink(PROGRAM, Path(build) / f"pass_{framework}")
            # The tools the fake perf and its probe need; the system's directories may hold
            # valgrind, so they stay out of the PATH.
            for tool in ("tr", "true"):
                os.symlink(shutil.which(tool), Path(tools) / tool)
            if valgrind:
                executable(Path(tools) / "valgrind", FAKE_VALGRIND)
            env = dict(self.perf.env("<not supported>"), PATH=f"{self.perf.directory.name}:{tools}")
            ctx = Context(Path(BENCH_RUN).parent.parent, Path(build), "c++", {}, Samples(), {"pass": 1},
                          lambda text: None)
            with mock.patch.dict(os.environ, env), mock.patch.dict(counters._probed, clear=True), \
                    mock.patch.object(counters, "simulated_because", None):
                rows = pass_(ctx)
                because = counters.simulated_because
        return table(rows, {"pass": {"ratio_to": "gtest", "at_most": 1000.0}}).splitlines(), because

    def test_without_counters_a_workload_still_times_and_judges_its_programs(self):
        for valgrind, counted_row, because in (
                (True, r"(\| 24\.0 +){4}\| 1\.00x +\| report +\| - +\|$",
                 "perf stat: instructions:u <not supported>"),
                (False, r"(\| n/a +){4}\| - +\| report +"
                        r"\| n/a \(perf stat: instructions:u <not supported>; no valgrind on PATH\) +\|$", None)):
            with self.subTest(valgrind=valgrind):
                text, simulated_because = self.pass_rows(valgrind)
                timed, counted = text[2], text[3]
                self.assertRegex(timed, r"^\| pass: 10\^7 checks \(per check\) +\| \d+\.\d ns +\| \d+\.\d ns .*"
                                        r"\| \d+\.\d\dx +\| <= 1000.0x GoogleTest +\| met +\|$")
                self.assertRegex(counted, r"^\| pass: user instructions per check +" + counted_row)
                self.assertEqual(simulated_because, because)


# Stands in for `valgrind --tool=callgrind --callgrind-out-file=FILE -- PROGRAM...`: writes the
# summary of a program of 24 instructions per check (BENCH_COUNT checks) whose start-up varies
# by a few instructions from run to run, as a real one's does, and runs PROGRAM.
FAKE_VALGRIND = """#!/bin/sh
for argument in "$@"; do
    case "$argument" in
        --callgrind-out-file=*) out=${argument#--callgrind-out-file=} ;;
    esac
done
while [ "$1" != "--" ]; do shift; done
shift
echo "summary: $((2000000 + $$ % 7 + 24 * BENCH_COUNT))" > "$out"
exec "$@"
"""


class MessageOnAPassingCheck(unittest.TestCase):
    """The check-message workload over stand-ins for its two programs."""

    def rows(self, path):
        with tempfile.TemporaryDirectory() as build:
            for program in ("pass_orvel", "pass_orvel_message"):
                os.symlink(PROGRAM, Path(build) / program)
            ctx = Context(Path(BENCH_RUN).parent.parent, Path(build), "c++", {}, Samples(), {"check-message": 1},
                          lambda text: None)
            with mock.patch.dict(os.environ, {"PATH": path}):
                rows = check_message(ctx)
        return table(rows, {"check-message": {"ratio_to": "check-alone", "at_most": 1.0},
                            "check-message-time": {"ratio_to": "check-alone", "at_most": 1000.0}}).splitlines()

    def test_equal_instructions_per_check_meet_the_target_whatever_start_up_costs(self):
        with tempfile.TemporaryDirectory() as directory:
            executable(Path(directory) / "valgrind", FAKE_VALGRIND)
            text = self.rows(f"{directory}:{os.environ['PATH']}")
        self.assertRegex(text[2], r"^\| message on a passing check: instructions per check \(callgrind\).* "
                                  r"\| 24\.00 .*\| 1\.00x +\| <= 1\.0x the check alone +\| met +\|$")

    def test_without_valgrind_the_count_is_n_a_and_the_time_still_judged(self):
        # A PATH with this Python alone: the directory of sys.executable may hold valgrind too (a
        # directory of links to every program, as the README's commands make).
        with tempfile.TemporaryDirectory() as python_only:
            os.symlink(os.path.realpath(sys.executable), Path(python_only) / "python3")
            text = self.rows(python_only)
        self.assertRegex(text[2], r"\| n/a \(no valgrind on PATH\) +\|$")
        self.assertRegex(text[3], r"^\| message on a passing check: 10\^7 checks .*\| met +\|$")


if __name__ == "__main__":
    unittest.main()
