"""Counts that do not depend on the machine's load: system calls (strace) and user-space
instructions (perf stat) of a program."""

import os
import subprocess
import tempfile
from collections import Counter

from .measure import MeasureError, check_status


def traced(cell, tool):
    """Runs a cell under a counting tool that writes its counts to a file; returns that file's text
    after checking that the program ended as its workload expects (the tools pass on its status)."""
    with tempfile.NamedTemporaryFile("r", suffix=".counts") as counts:
        process = subprocess.run([*tool(counts.name), "--", *cell.command], stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                 env=dict(os.environ, **cell.env))
        if process.returncode < 0:
            raise MeasureError(f"'{cell.text()}' under {tool('-')[0]} was killed by signal "
                               f"{-process.returncode}")
        check_status(cell, (process.returncode & 0xFF) << 8)
        return counts.read()


def count_syscalls(cell):
    """The number of calls of each system call the cell's program makes (`strace -f -c`)."""
    return parse_strace_summary(traced(cell, lambda path: ["strace", "-f", "-c", "-o", path]))


def parse_strace_summary(text):
    """Reads strace's summary table: "% time  seconds  usecs/call  calls  [errors]  syscall"."""
    calls = Counter()
    for line in text.splitlines():
        words = line.split()
        if len(words) < 5 or not words[0][0].isdigit() or words[-1] == "total":
            continue
        calls[words[-1]] += int(words[3])
    return calls


def count_instructions(cell, events="instructions:u"):
    """The instructions the cell's program retires (`perf stat`), in user space by default; with
    several events, their sum."""
    text = traced(cell, lambda path: ["perf", "stat", "-x", ",", "-e", events, "-o", path])
    counts = []
    for line in text.splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[2].startswith("instructions"):
            if not fields[0].isdigit():
                raise MeasureError(f"perf stat could not count the instructions of '{cell.text()}'")
            counts.append(int(fields[0]))
    if len(counts) != len(events.split(",")):
        raise MeasureError(f"perf stat printed no instruction count for '{cell.text()}'")
    return sum(counts)


def per_unit(many, few, units):
    """The system calls that `units` more units of work add, per unit: total and by name, most first."""
    difference = Counter({name: many[name] - few.get(name, 0) for name in many})
    total = sum(difference.values()) / units
    by_name = [(name, count / units) for name, count in difference.most_common() if count / units >= 0.05]
    return total, by_name


def describe(by_name):
    return ", ".join(f"{count:.1f} {name}" for name, count in by_name)
