"""System calls of a program, counted by strace."""

import os
import subprocess
import tempfile
from collections import Counter

from .measure import MeasureError, check_status


def count_syscalls(cell):
    """The number of calls of each system call the cell's program makes (`strace -f -c`)."""
    with tempfile.NamedTemporaryFile("r", suffix=".strace") as summary:
        command = ["strace", "-f", "-c", "-o", summary.name, "--", *cell.command]
        env = dict(os.environ, **cell.env)
        process = subprocess.run(command, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, env=env)
        if process.returncode < 0:
            raise MeasureError(f"strace of '{cell.text()}' was killed by signal {-process.returncode}")
        # strace exits with the traced program's exit code.
        check_status(cell, exit_status(process.returncode))
        return parse_summary(summary.read())


def exit_status(code):
    """A wait status for an exit code that strace passed on."""
    return (code & 0xFF) << 8


def parse_summary(text):
    """Reads strace's summary table: "% time  seconds  usecs/call  calls  [errors]  syscall"."""
    calls = Counter()
    for line in text.splitlines():
        words = line.split()
        if len(words) < 5 or not words[0][0].isdigit() or words[-1] == "total":
            continue
        calls[words[-1]] += int(words[3])
    return calls


def per_unit(many, few, units):
    """The calls that `units` more units of work add, per unit: total and by name, most first."""
    difference = Counter({name: many[name] - few.get(name, 0) for name in many})
    total = sum(difference.values()) / units
    by_name = [(name, count / units) for name, count in difference.most_common() if count / units >= 0.05]
    return total, by_name


def describe(by_name):
    return ", ".join(f"{count:.1f} {name}" for name, count in by_name)
