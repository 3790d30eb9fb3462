"""Counts that do not depend on the machine's load: system calls (strace) and instructions
(perf stat) of a program.

Instructions need the processor's performance counters, which a virtual machine often does not
offer (`perf stat` prints "<not supported>"). Where they are missing, count_instructions raises
CountersUnavailable with the reason; user-space instructions are then counted by valgrind's
callgrind instead (count_user_instructions), and the other instruction rows say "n/a" while the
timed rows are measured and judged as ever."""

import os
import shutil
import subprocess
import tempfile
from collections import Counter

from .measure import MeasureError, check_status


class CountersUnavailable(Exception):
    """The machine cannot count the instructions asked for; the text says why."""


# Why the counters are off for the whole run (bench/run --no-counters), or None.
disabled = None

# The answer of `perf stat` on a trivial program, by event list: None where it counts, else why not.
_probed = {}

# Why user instructions were counted by callgrind rather than by the processor, once counted so.
simulated_because = None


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


def perf_stat(path, events):
    return ["perf", "stat", "-x", ",", "-e", events, "-o", path]


def parse_perf_stat(text, events):
    """The count of each event in `perf stat -x ,` output, in the order asked; raises
    CountersUnavailable naming the events that were not counted and what perf said instead."""
    counts, missing = [], []
    for line in text.splitlines():
        fields = line.split(",")
        if len(fields) > 2 and fields[2] in events:
            if fields[0].isdigit():
                counts.append(int(fields[0]))
            else:
                missing.append(f"{fields[2]} {fields[0]}")
    if missing:
        raise CountersUnavailable(f"perf stat: {', '.join(missing)}")
    if len(counts) != len(events):
        raise CountersUnavailable(f"perf stat printed no count of {','.join(events)}")
    return counts


def check_available(events):
    """Raises CountersUnavailable unless `perf stat` counts these events on this machine: asked
    once per event list, on a program that does nothing."""
    if disabled:
        raise CountersUnavailable(disabled)
    if events not in _probed:
        _probed[events] = probe(events)
    if _probed[events]:
        raise CountersUnavailable(_probed[events])


def probe(events):
    if shutil.which("perf") is None:
        return "no perf on PATH"
    with tempfile.NamedTemporaryFile("r", suffix=".counts") as counts:
        process = subprocess.run([*perf_stat(counts.name, events), "--", "true"], stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
        text = counts.read()
    if process.returncode != 0:
        said = (process.stderr.strip().splitlines() or [f"exit status {process.returncode}"])[-1]
        return f"perf stat failed: {said}"
    try:
        parse_perf_stat(text, events.split(","))
    except CountersUnavailable as error:
        return str(error)
    return None


def count_instructions(cell, events="instructions:u"):
    """The instructions the cell's program retires (`perf stat`), in user space by default; with
    several events, their sum."""
    check_available(events)
    return sum(parse_perf_stat(traced(cell, lambda path: perf_stat(path, events)), events.split(",")))


def per_unit(many, few, units):
    """The system calls that `units` more units of work add, per unit: total and by name, most first."""
    difference = Counter({name: many[name] - few.get(name, 0) for name in many})
    total = sum(difference.values()) / units
    by_name = [(name, count / units) for name, count in difference.most_common() if count / units >= 0.05]
    return total, by_name


def describe(by_name):
    return ", ".join(f"{count:.1f} {name}" for name, count in by_name)


def count_simulated_instructions(cell):
    """The instructions the cell's program executes in user space as valgrind's callgrind counts them
    on its simulated processor: the count where the processor's counters are missing."""
    if disabled:
        raise CountersUnavailable(disabled)
    if shutil.which("valgrind") is None:
        raise CountersUnavailable("no valgrind on PATH")
    text = traced(cell, lambda path: ["valgrind", "--tool=callgrind", f"--callgrind-out-file={path}"])
    for line in text.splitlines():
        if line.startswith("summary:"):
            return int(line.split(":", 1)[1])
    raise CountersUnavailable("callgrind wrote no summary")


def count_user_instructions(cell):
    """The user-space instructions of the cell's program: the processor's count where it has
    counters, else callgrind's (the reason is kept in simulated_because)."""
    global simulated_because
    try:
        return count_instructions(cell)
    except CountersUnavailable as error:
        if disabled:
            raise
        try:
            count = count_simulated_instructions(cell)
        except CountersUnavailable as simulation:
            raise CountersUnavailable(f"{error}; {simulation}") from simulation
        simulated_because = str(error)
        return count
