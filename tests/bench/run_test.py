"""bench/run stops with an error when a program it measures fails, and measures one that succeeds.

BENCH_RUN names bench/run, BENCH_MEASURED_PROGRAM the program it measures."""

import os
import subprocess
import sys
import unittest

BENCH_RUN = os.environ["BENCH_RUN"]
PROGRAM = os.environ["BENCH_MEASURED_PROGRAM"]


def bench_run(*program_arguments):
    return subprocess.run([sys.executable, BENCH_RUN, "--reps", "2", "--program", PROGRAM, *program_arguments],
                          capture_output=True, text=True, timeout=60)


class MeasuredProgramEnds(unittest.TestCase):
    def test_a_failing_program_stops_the_run_with_its_status(self):
        cases = (
            (("crash",), "was killed by SIGABRT"),
            (("exit", "3"), "exited with 3, expected to succeed"),
            (("exit", "201"), "exited with 201, expected to succeed"),
        )
        for arguments, status in cases:
            with self.subTest(arguments=arguments):
                result = bench_run(*arguments)
                self.assertEqual(result.returncode, 1, result.stderr)
                self.assertIn(f"bench/run: '{PROGRAM} {' '.join(arguments)}' {status}", result.stderr)
                self.assertNotIn("median", result.stdout)

    def test_a_succeeding_program_is_measured(self):
        result = bench_run("succeed")
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertRegex(result.stdout, r"succeed: median \d+\.\d{3} ms of 2 runs")
        self.assertIn("round 2/2 done", result.stderr)


if __name__ == "__main__":
    unittest.main()
