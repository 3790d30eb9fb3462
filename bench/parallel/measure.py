#!/usr/bin/env python3
"""Measures runs in worker processes against the serial run, and against ctest -j4 over the same
cases discovered by orvel_discover_tests. Builds this folder's CMake project (Release) in BUILD_DIR
(default build/bench-parallel) and prints one line per figure: the median of ROUNDS runs (default 5)."""

import os
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
BUILD = os.environ.get("BUILD_DIR", os.path.join(ROOT, "build", "bench-parallel"))
ROUNDS = int(os.environ.get("ROUNDS", "5"))


def build():
    subprocess.run(["cmake", "-S", HERE, "-B", BUILD, "-G", "Ninja", "-DCMAKE_BUILD_TYPE=Release"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", BUILD, "-j6"], check=True, stdout=subprocess.DEVNULL)


def run_once(args, env):
    """Wall seconds and the largest resident set (KiB) of the process and the workers it waited for."""
    start = time.perf_counter()
    proc = subprocess.Popen(args, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(proc.pid, 0)
    wall = time.perf_counter() - start
    code = os.waitstatus_to_exitcode(status)
    if code != 0:
        sys.exit(f"{' '.join(args)} exited with {code}")
    return wall, usage.ru_maxrss


def median_run(args, cases, work_ms=0):
    env = dict(os.environ, PARALLEL_CASES=str(cases), PARALLEL_WORK_MS=str(work_ms))
    runs = [run_once(args, env) for _ in range(ROUNDS)]
    return statistics.median(r[0] for r in runs), max(r[1] for r in runs)


def main():
    build()
    program = os.path.join(BUILD, "parallel_cases")

    serial, _ = median_run([program], 400, 10)
    jobs4, _ = median_run([program, "--jobs=4"], 400, 10)
    auto, _ = median_run([program, "--jobs=auto"], 400, 10)
    print(f"400 cases of 10 ms: serial {serial:.3f} s, --jobs=4 {jobs4:.3f} s ({jobs4 / serial:.3f}x), "
          f"--jobs=auto ({os.cpu_count()} processors) {auto:.3f} s ({auto / serial:.3f}x)")

    empty_serial, rss_serial_4 = median_run([program], 10000)
    empty_jobs4, rss_jobs_4 = median_run([program, "--jobs=4"], 10000)
    empty_isolate, _ = median_run([program, "--isolate"], 10000)
    print(f"10^4 empty cases: serial {empty_serial:.3f} s, --jobs=4 {empty_jobs4:.3f} s "
          f"({empty_jobs4 / 10000 * 1e6:.1f} us per case), --isolate {empty_isolate:.3f} s "
          f"({empty_isolate / empty_serial:.2f}x the serial run)")

    start = time.perf_counter()
    subprocess.run(["ctest", "--test-dir", BUILD, "-j4", "-Q"], check=True)
    ctest_per_case = (time.perf_counter() - start) / 1000
    print(f"ctest -j4 over 1000 discovered cases: {ctest_per_case * 1e6:.0f} us per case; --jobs=4 costs "
          f"{empty_jobs4 / 10000 / ctest_per_case:.3f}x of it per case")

    _, rss_serial_5 = median_run([program], 100000)
    _, rss_jobs_5 = median_run([program, "--jobs=4"], 100000)
    growth = (rss_jobs_5 - rss_jobs_4) - (rss_serial_5 - rss_serial_4)
    print(f"memory, 10^4 -> 10^5 cases: serial {rss_serial_4} -> {rss_serial_5} KiB, --jobs=4 {rss_jobs_4} -> "
          f"{rss_jobs_5} KiB; growth beyond the serial run's {growth} KiB")


if __name__ == "__main__":
    main()
