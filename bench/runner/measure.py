"""Running the measured programs: one timed run, interleaved rounds, medians."""

import os
import shlex
import signal
import statistics
import subprocess
import tempfile
import time
from dataclasses import dataclass, field


class MeasureError(Exception):
    """A measured program did not end the way its workload expects."""


@dataclass(frozen=True)
class Cell:
    """One program of a workload: its key in the results, its command line, extra environment
    and the outcome it must have ("success": exit status 0; "failure": a non-zero exit status).
    Death by a signal is always an error. With `rss`, its peak resident memory and processor time
    are taken too. `prepare` is a command line run, untimed, before each run (to undo what the
    last run left, such as a build's outputs); `stderr_to` sends the standard error to that file
    instead of the pipe."""

    key: str
    command: tuple
    env: dict = field(default_factory=dict)
    expect: str = "success"
    rss: bool = False
    prepare: tuple = ()
    stderr_to: str = None

    def text(self):
        settings = [f"{name}={value}" for name, value in sorted(self.env.items())]
        return shlex.join([*settings, *self.command])


@dataclass(frozen=True)
class Run:
    """The wall-clock time (µs) and, when taken, the peak resident memory (KiB) and the processor
    time in user space and in the kernel (µs) of one run."""

    micros: float
    rss_kib: int = None
    cpu_micros: float = None


def describe_status(status):
    """The status of an ended process in words."""
    if os.WIFSIGNALED(status):
        number = os.WTERMSIG(status)
        try:
            name = signal.Signals(number).name
        except ValueError:
            name = f"signal {number}"
        return f"was killed by {name}"
    return f"exited with {os.WEXITSTATUS(status)}"


def wait_status(returncode):
    """The wait status of a process that subprocess reports with this return code."""
    return -returncode if returncode < 0 else returncode << 8


def check_status(cell, status):
    if os.WIFSIGNALED(status):
        raise MeasureError(f"'{cell.text()}' {describe_status(status)}")
    code = os.WEXITSTATUS(status)
    if cell.expect == "success" and code != 0:
        raise MeasureError(f"'{cell.text()}' {describe_status(status)}, expected to succeed")
    if cell.expect == "failure" and code == 0:
        raise MeasureError(f"'{cell.text()}' exited with 0, expected to fail")


def run_once(cell):
    """Runs a cell with its standard output and standard error read from one pipe and discarded,
    as a user's terminal or CI log would take them, and checks how it ended."""
    if cell.prepare:
        prepare(cell)
    if not cell.rss:
        micros, status, _ = timed(cell, cell.command)
        check_status(cell, status)
        return Run(micros)
    # The peak memory comes from /usr/bin/time rather than from this process's wait4: a child
    # spawned from here starts as a copy of the interpreter, whose memory its peak would include.
    # The processor time comes from wait4, in microseconds (/usr/bin/time prints hundredths of a
    # second); it includes the little that /usr/bin/time itself uses.
    with tempfile.NamedTemporaryFile("r", suffix=".rss") as report:
        micros, status, usage = timed(cell, ("/usr/bin/time", "-f", "%M", "-o", report.name,
                                             *cell.command))
        lines = report.read().splitlines()
    for line in lines:
        if line.startswith("Command terminated by signal "):
            status = int(line.rsplit(" ", 1)[1])
    check_status(cell, status)
    return Run(micros, int(lines[-1]), (usage.ru_utime + usage.ru_stime) * 10**6)


def prepare(cell):
    try:
        process = subprocess.run(cell.prepare, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.PIPE)
    except OSError as error:
        raise MeasureError(f"'{shlex.join(cell.prepare)}' could not be started: {error.strerror}") from error
    if process.returncode != 0:
        raise MeasureError(f"'{shlex.join(cell.prepare)}', run before '{cell.text()}', "
                           f"{describe_status(wait_status(process.returncode))}")


def stderr_of(cell):
    return open(cell.stderr_to, "wb") if cell.stderr_to else None


def timed(cell, command):
    """The wall-clock time (µs), the wait status and the resource usage of one run of a command line."""
    errors = stderr_of(cell)
    start = time.perf_counter_ns()
    try:
        process = subprocess.Popen(command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                   stderr=errors or subprocess.STDOUT, env=dict(os.environ, **cell.env))
    except OSError as error:
        raise MeasureError(f"'{cell.text()}' could not be started: {error.strerror}") from error
    finally:
        if errors:
            errors.close()
    with process.stdout:
        while process.stdout.read1(1 << 16):
            pass
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = 0
    end = time.perf_counter_ns()
    return (end - start) / 1000, status, usage


def output_of(cell):
    """The standard output and standard error of one run of a cell, whose end is checked as a
    measured run's is."""
    if cell.prepare:
        prepare(cell)
    errors = stderr_of(cell)
    try:
        process = subprocess.run(cell.command, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                 stderr=errors or subprocess.STDOUT, env=dict(os.environ, **cell.env))
    except OSError as error:
        raise MeasureError(f"'{cell.text()}' could not be started: {error.strerror}") from error
    finally:
        if errors:
            errors.close()
    check_status(cell, wait_status(process.returncode))
    return process.stdout.decode(errors="replace")


class Samples:
    """Every run of every cell, by key."""

    def __init__(self):
        self.runs = {}

    def add(self, key, run):
        self.runs.setdefault(key, []).append(run)

    def has(self, key):
        return key in self.runs

    def median_micros(self, key):
        return statistics.median(run.micros for run in self.runs[key])

    def median_rss(self, key):
        return statistics.median(run.rss_kib for run in self.runs[key])

    def median_cpu_micros(self, key):
        return statistics.median(run.cpu_micros for run in self.runs[key])

    def lines(self):
        """One line per key with every sample, for the samples file."""
        for key in sorted(self.runs):
            runs = self.runs[key]
            yield f"{key} us: {' '.join(f'{run.micros:.0f}' for run in runs)}"
            if runs[0].rss_kib is not None:
                yield f"{key} rss-kib: {' '.join(str(run.rss_kib) for run in runs)}"
                yield f"{key} cpu-us: {' '.join(f'{run.cpu_micros:.0f}' for run in runs)}"


def measure(cells, reps, samples, warmup=True, progress=None):
    """Runs the cells interleaved (A B C A B C ...): a warm-up round unless told otherwise, then
    `reps` measured rounds whose runs go into `samples`."""
    first = 0 if warmup else 1
    for round_number in range(first, reps + 1):
        for cell in cells:
            run = run_once(cell)
            if round_number > 0:
                samples.add(cell.key, run)
        if round_number > 0 and progress:
            progress(f"  round {round_number}/{reps} done")
