"""The workloads: each measures its programs side by side and returns its rows of the table."""

import json
import os
import shlex
from dataclasses import dataclass, field
from pathlib import Path

from . import sources
from .measure import Cell, MeasureError, measure, output_of
from .report import FRAMEWORKS, Row, unavailable, uncounted
from .counters import (CountersUnavailable, count_instructions, count_simulated_instructions, count_syscalls,
                       count_user_instructions, describe, per_unit)


@dataclass
class Context:
    repo: Path
    build: Path
    cxx: str
    features: dict
    samples: object
    reps: dict
    progress: object
    notes: list = field(default_factory=list)

    def program(self, name):
        return str(self.build / name)

    def measure(self, workload, cells, warmup=True):
        measure(cells, self.reps[workload], self.samples, warmup, self.progress)

    def micros(self, key):
        return self.samples.median_micros(key)


def counted(ctx, key, program, count, *arguments, expect="success", env=None, rss=False):
    """A cell that runs a benchmark program with its workload size in BENCH_COUNT."""
    return Cell(key, (ctx.program(program), *arguments), {"BENCH_COUNT": str(count), **(env or {})}, expect,
                rss)


def instructions_per_unit(many, few, units, events="instructions:u"):
    """The instructions (user-space ones by default, which callgrind counts where the processor
    cannot) that `units` more units of work add, per unit."""
    if events == "instructions:u":
        return (count_user_instructions(many) - count_user_instructions(few)) / units
    return (count_instructions(many, events) - count_instructions(few, events)) / units


def counts_row(label, count, fmt, target=""):
    """A row of instruction counts, `count()` giving its figures; "n/a" with the reason where this
    machine cannot count them."""
    try:
        return Row(label, count(), fmt, target)
    except CountersUnavailable as error:
        return uncounted(label, str(error), target)


def per_framework(ctx, key, divisor):
    return {f: ctx.micros(f"{key}:{f}") / divisor if ctx.samples.has(f"{key}:{f}") else None
            for f in FRAMEWORKS}


def pass_(ctx):
    ctx.progress("pass: 10^7 passing checks")
    ctx.measure("pass", [counted(ctx, f"pass:{f}", f"pass_{f}", 10**7) for f in FRAMEWORKS])
    ctx.progress("pass: user instructions per check (perf stat, else callgrind)")

    def instructions():
        return {f: instructions_per_unit(counted(ctx, "pass", f"pass_{f}", 10**7),
                                         counted(ctx, "pass", f"pass_{f}", 0), 10**7) for f in FRAMEWORKS}

    return [Row("pass: 10^7 checks (per check)", per_framework(ctx, "pass", 10**4), "{:.1f} ns", "pass"),
            counts_row("pass: user instructions per check", instructions, "{:.1f}")]


def fail(ctx):
    ctx.progress("fail: 10^5 failing checks")
    ctx.measure("fail", [counted(ctx, f"fail:{f}", f"fail_{f}", 10**5, expect="failure", rss=True)
                         for f in FRAMEWORKS])
    return [Row("fail: 10^5 failures (per failure)", per_framework(ctx, "fail", 10**5), "{:.2f} us", "fail")]


def memory(ctx):
    """Peak memory of the fail programs at 10^4, 10^5 and 10^6 failures; the middle size is taken
    from the fail workload's runs when it ran."""
    for size in (4, 5, 6):
        if size == 5 and ctx.samples.has("fail:orvel"):
            continue
        ctx.progress(f"memory: 10^{size} failing checks")
        ctx.measure("memory", [counted(ctx, f"memory-1e{size}:{f}", f"fail_{f}", 10**size, expect="failure",
                                       rss=True)
                               for f in FRAMEWORKS], warmup=False)
    keys = {4: "memory-1e4", 5: "fail" if ctx.samples.has("fail:orvel") else "memory-1e5", 6: "memory-1e6"}
    peak = {size: {f: ctx.samples.median_rss(f"{key}:{f}") for f in FRAMEWORKS} for size, key in keys.items()}
    rows = [Row(f"memory: peak RSS, 10^{size} failures", {f: peak[size][f] / 1024 for f in FRAMEWORKS},
                "{:.1f} MiB") for size in (4, 5, 6)]
    growth = {f: peak[6][f] - peak[4][f] for f in FRAMEWORKS}
    rows.append(Row("memory: growth 10^4 -> 10^6 failures", growth, "{:+.0f} KiB", "memory-growth"))
    return rows


def log_all(ctx):
    ctx.progress("log-all: 10^6 passing checks, each logged")
    ctx.measure("log-all", [counted(ctx, "log-all:orvel", "pass_orvel", 10**6, "--log_level=all"),
                            counted(ctx, "log-all:catch2", "pass_catch2", 10**6, "-s"),
                            counted(ctx, "log-all:doctest", "pass_doctest", 10**6, "-s")])
    return [Row("log-all: 10^6 logged checks (per check)", per_framework(ctx, "log-all", 1000), "{:.1f} ns",
                "log-all")]


def compile_cell(ctx, key, name, text):
    """Writes a generated unit and returns the cell that compiles it alone at -O0, after checking
    that it compiles."""
    directory = ctx.build / "compile"
    directory.mkdir(exist_ok=True)
    source = directory / f"{name}.cpp"
    source.write_text(text)
    cell = Cell(key, (ctx.cxx, "-std=c++17", "-O0", f"-I{ctx.repo / 'include'}", "-c", str(source), "-o",
                      str(directory / f"{name}.o")))
    try:
        output_of(cell)
    except MeasureError as error:
        raise MeasureError(f"{source} does not compile: {error}") from error
    return cell


def seconds(ctx, key, frameworks):
    return {f: ctx.micros(f"{key}:{f}") / 10**6 if f in frameworks else None for f in FRAMEWORKS}


def compile_(ctx):
    ctx.progress("compile: 1,000 checks and the header alone, at -O0")
    cells = [compile_cell(ctx, f"compile-checks:{f}", f"{f}_checks", sources.checks_unit(f, sources.CHECKS))
             for f in FRAMEWORKS]
    # doctest.h without DOCTEST_CONFIG_IMPLEMENT is its interface alone, as each test file includes it.
    cells += [compile_cell(ctx, f"compile-header:{f}", f"{f}_header", sources.checks_unit(f, 0))
              for f in FRAMEWORKS]
    ctx.measure("compile", cells)
    return [Row("compile: 1,000 checks at -O0", seconds(ctx, "compile-checks", FRAMEWORKS), "{:.2f} s",
                "compile-checks"),
            Row("compile: header alone at -O0", seconds(ctx, "compile-header", FRAMEWORKS), "{:.2f} s",
                "compile-header")]


def scale_cell(ctx, framework, cases):
    key = f"scale-1e{len(str(cases)) - 1}:{framework}"
    if framework == "orvel":
        return counted(ctx, key, "scale_orvel", cases, "--report_level=detailed")
    if framework == "doctest":
        return Cell(key, (ctx.program(f"scale_doctest_1e{len(str(cases)) - 1}"),))
    return counted(ctx, key, f"scale_{framework}", cases)


def scale(ctx):
    for size in (4, 5):
        ctx.progress(f"scale: 10^{size} trivial test cases")
        ctx.measure("scale", [scale_cell(ctx, f, 10**size) for f in FRAMEWORKS])
    small, large = per_framework(ctx, "scale-1e4", 10**4), per_framework(ctx, "scale-1e5", 10**5)
    growth = {f: large[f] / small[f] for f in FRAMEWORKS}
    return [Row("scale: 10^4 cases (per case)", small, "{:.2f} us", "scale-1e4"),
            Row("scale: 10^5 cases (per case)", large, "{:.2f} us", "scale-1e5"),
            Row("scale: per-case time 10^5 / 10^4", growth, "{:.3f}x", "scale-growth"),
            *scale_counts(ctx)]


def scale_counts(ctx):
    """System calls and user instructions per case: the difference between two sizes of each scale
    program, per case (doctest's programs come in fixed sizes)."""
    ctx.progress("scale: system calls (strace) and user instructions (perf stat, else callgrind) per case")
    sizes = {f: (10**4, 10**5) if f == "doctest" else (10**3, 10**4) for f in FRAMEWORKS}
    pairs = {f: (scale_cell(ctx, f, few), scale_cell(ctx, f, many)) for f, (few, many) in sizes.items()}
    calls = {}
    for framework, (small, large) in pairs.items():
        few, many = sizes[framework]
        calls[framework], by_name = per_unit(count_syscalls(large), count_syscalls(small), many - few)
        ctx.notes.append(f"scale, system calls per case, {framework}: {describe(by_name)}")

    def instructions():
        return {f: instructions_per_unit(large, small, sizes[f][1] - sizes[f][0])
                for f, (small, large) in pairs.items()}

    return [Row("scale: system calls per case", calls, "{:.1f}"),
            counts_row("scale: user instructions per case", instructions, "{:.0f}")]


def guard(ctx):
    ctx.progress("guard: 10^5 guarded calls, 10^4 recoveries")
    calls = counted(ctx, "guard-calls", "guard_orvel", 10**5)
    recoveries = counted(ctx, "guard-recover", "guard_orvel", 10**4, env={"BENCH_GUARD": "recover"})
    ctx.measure("guard", [calls, recoveries, counted(ctx, "guard-none", "guard_orvel", 0)])
    none = ctx.micros("guard-none")
    rows = [Row("guard: 10^5 guarded calls (per call)",
                {"orvel": (ctx.micros("guard-calls") - none) * 10**3 / 10**5}, "{:.1f} ns"),
            Row("guard: 10^4 null-pointer recoveries (each)",
                {"orvel": (ctx.micros("guard-recover") - none) / 10**4}, "{:.2f} us")]
    for label, cell, count, target in (("per guarded call", calls, 10**5, "guard-allocations"),
                                       ("per recovery", recoveries, 10**4, "")):
        rows.append(Row(f"guard: heap allocations {label}", {"orvel": allocations(cell) / count}, "{:.3g}",
                        target))
    ctx.progress("guard: system calls per guarded call (strace)")
    total, by_name = per_unit(count_syscalls(counted(ctx, "guard-calls", "guard_orvel", 10**4)),
                              count_syscalls(counted(ctx, "guard-none", "guard_orvel", 0)), 10**4)
    ctx.notes.append(f"guard, system calls per guarded call: {describe(by_name)}")
    rows.append(Row("guard: system calls per guarded call", {"orvel": total}, "{:.1f}"))
    return rows


def allocations(cell):
    for line in output_of(cell).splitlines():
        if line.startswith("heap allocations: "):
            return int(line.split(": ", 1)[1])
    raise MeasureError(f"'{cell.text()}' did not print its heap allocations")


def registration(ctx):
    labels = ("registration compile: 1,000 cases at -O0",
              "registration compile: the same, against GoogleTest")
    targets = ("registration-vs-doctest", "registration-vs-gtest")
    if not ctx.features.get("test_case"):
        return [unavailable(label, "needs ORVEL_TEST_CASE", target) for label, target in zip(labels, targets)]
    ctx.progress("registration compile: 1,000 self-registered cases in one unit, at -O0")
    frameworks = tuple(sources.REGISTERED_CASE)
    ctx.measure("registration", [compile_cell(ctx, f"registration:{f}", f"{f}_registration",
                                              sources.registration_unit(f)) for f in frameworks])
    values = seconds(ctx, "registration", frameworks)
    return [Row(label, values, "{:.2f} s", target) for label, target in zip(labels, targets)]


def registration_subcases(ctx):
    label = "registration compile: 1,000 cases of one subcase each at -O0"
    ctx.progress("registration compile: 1,000 self-registered cases of one subcase each, at -O0")
    frameworks = tuple(sources.SUBCASE_CASE)
    ctx.measure("registration-subcases", [
        compile_cell(ctx, f"registration-subcases:{f}", f"{f}_registration_subcases",
                     sources.registration_unit(f, sources.SUBCASE_CASE)) for f in frameworks])
    return [Row(label, seconds(ctx, "registration-subcases", frameworks), "{:.2f} s", "registration-subcases")]


def matchers_compile(ctx):
    label = "matchers compile: 1,000 ORVEL_CHECK_THAT(s, starts_with) at -O0"
    ctx.progress("matchers compile: 1,000 matcher checks in one unit, at -O0")
    frameworks = tuple(sources.MATCHER_CHECK)
    ctx.measure("matchers-compile", [compile_cell(ctx, f"matchers-compile:{f}", f"{f}_matchers",
                                                  sources.matchers_unit(f)) for f in frameworks])
    return [Row(label, seconds(ctx, "matchers-compile", frameworks), "{:.2f} s", "matchers-compile")]


def start_up(ctx):
    label = "start-up: 10,000 cases, to the first case"
    if not ctx.features.get("test_case"):
        return [unavailable(label, "needs ORVEL_TEST_CASE", "start-up")]
    ctx.progress("start-up: programs of 10,000 self-registered cases, to their first case")
    ctx.measure("start-up", [Cell("start-up:orvel", (ctx.program("startup_orvel"),)),
                             Cell("start-up:gtest", (ctx.program("startup_gtest"),)),
                             Cell("start-up-empty", (ctx.program("startup_orvel_empty"),))])
    values = {f: ctx.micros(f"start-up:{f}") / 1000 if f in ("orvel", "gtest") else None for f in FRAMEWORKS}
    empty = ctx.micros("start-up-empty") / 1000
    ctx.notes.append(f"start-up, the program of one case: {empty:.2f} ms")
    return [Row(label, values, "{:.2f} ms", "start-up"),
            Row(label + ", against one case", {"orvel": values["orvel"]}, "{:.2f} ms", "start-up-vs-empty",
                {"empty": empty})]


def junit(ctx):
    """The JUnit file's cost against the XML report's, each as the processor time (user and kernel)
    it adds to a run with neither: a difference of tens of milliseconds that wall-clock times on a
    loaded machine would drown. The instructions the two add are counted beside it, since they do not
    depend on the load."""
    labels = ("JUnit: file for 10^5 cases (CPU time over no report)",
              "JUnit: file for 10^5 cases (user and kernel instructions per case over no report)",
              "JUnit: file for 10^5 cases (memory over no report)")
    targets = ("junit-time", "", "junit-memory")
    if not ctx.features.get("junit"):
        return [unavailable(label, "needs --junit", target) for label, target in zip(labels, targets)]
    ctx.progress("junit: 10^5 cases with the JUnit file, with the XML report, with neither")
    path = str(ctx.build / "junit.xml")
    variants = {"none": ("--report_level=no",),
                "file": ("--report_level=no", f"--junit={path}"),
                "xml": ("--report_level=detailed", "--report_format=XML")}
    ctx.measure("junit", [counted(ctx, f"junit-{key}", "scale_orvel", 10**5, *arguments, rss=True)
                          for key, arguments in variants.items()])
    cpu = {key: ctx.samples.median_cpu_micros(f"junit-{key}") / 1000 for key in variants}
    ctx.notes.append(f"junit, the XML report's CPU time over no report: {cpu['xml'] - cpu['none']:.1f} ms")
    extra_rss = ctx.samples.median_rss("junit-file") - ctx.samples.median_rss("junit-none")
    ctx.progress("junit: user and kernel instructions per case (perf stat)")
    cells = {key: counted(ctx, f"junit-{key}", "scale_orvel", 10**5, *arguments)
             for key, arguments in variants.items()}

    def instructions():
        per_case = {key: instructions_per_unit(cells[key], cells["none"], 10**5, "instructions:u,instructions:k")
                    for key in ("file", "xml")}
        ctx.notes.append(f"junit, the XML report's user and kernel instructions per case: {per_case['xml']:.0f}")
        return {"orvel": per_case["file"]}

    return [Row(labels[0], {"orvel": cpu["file"] - cpu["none"]}, "{:.1f} ms", targets[0],
                {"xml-report": cpu["xml"] - cpu["none"]}),
            counts_row(labels[1], instructions, "{:.0f}"),
            Row(labels[2], {"orvel": extra_rss}, "{:+.0f} KiB", targets[2])]


SUITE_FRAMEWORKS = ("orvel", "gtest", "doctest")


def suite_build(ctx):
    """A whole suite built from clean at -O0 with four jobs (ninja over a generated build file), and
    its link step alone; each suite runs once first and must pass."""
    labels = (f"suite build: {sources.SUITE_FILES} files x {sources.SUITE_CASES} cases x {sources.SUITE_CHECKS} "
              "checks, -O0, -j4", "suite build: the same, against GoogleTest", "suite build: the link step alone")
    targets = ("suite-build-vs-doctest", "suite-build-vs-gtest", "")
    if not ctx.features.get("test_case"):
        return [unavailable(label, "needs ORVEL_TEST_CASE", target) for label, target in zip(labels, targets)]
    libraries = json.loads((ctx.build / "suite-libraries.json").read_text())
    ctx.progress("suite build: generating the suites, building and running each once")
    cells = []
    for framework in SUITE_FRAMEWORKS:
        directory = ctx.build / "suite" / framework
        link = write_suite(ctx, framework, directory, libraries[framework])
        build = Cell(f"suite-build:{framework}", ("ninja", "-C", str(directory), "-j4"),
                     prepare=("ninja", "-C", str(directory), "-t", "clean"))
        output_of(build)
        output_of(Cell("suite-run", (str(directory / "suite"),)))
        cells += [build, Cell(f"suite-link:{framework}", link)]
    ctx.measure("suite-build", cells, warmup=False)
    build, link = seconds(ctx, "suite-build", SUITE_FRAMEWORKS), seconds(ctx, "suite-link", SUITE_FRAMEWORKS)
    return [Row(labels[0], build, "{:.1f} s", targets[0]),
            Row(labels[1], build, "{:.1f} s", targets[1]),
            Row(labels[2], link, "{:.2f} s")]


def write_suite(ctx, framework, directory, libraries):
    """Writes a framework's generated suite and its ninja file; returns the link command line."""
    directory.mkdir(parents=True, exist_ok=True)
    units = {f"cases_{f:03}": sources.suite_unit(framework, f) for f in range(sources.SUITE_FILES)}
    if framework in sources.SUITE_MAIN:
        units["main"] = sources.SUITE_MAIN[framework]
    for name, text in units.items():
        path = directory / f"{name}.cpp"
        if not path.exists() or path.read_text() != text:
            path.write_text(text)
    objects = [str(directory / "objects" / f"{name}.o") for name in units]
    link = (ctx.cxx, *objects, "-o", str(directory / "suite"), *libraries)
    compile_flags = f"-std=c++17 -O0 -I{shlex.quote(str(ctx.repo / 'include'))}"
    lines = [f"cxx = {ctx.cxx}", "rule compile", f"  command = $cxx {compile_flags} -c $in -o $out",
             "rule link", f"  command = $cxx $in -o $out {shlex.join(libraries)}"]
    lines += [f"build objects/{name}.o: compile {name}.cpp" for name in units]
    lines += [f"build suite: link {' '.join(f'objects/{name}.o' for name in units)}", "default suite"]
    (directory / "build.ninja").write_text("\n".join(lines) + "\n")
    return link


def ci_run(ctx):
    """What a CI job runs: 10^4 cases, the log at its default level, a JUnit file and the XML report
    (Orvel.Test's goes to standard error, sent to a file here); GoogleTest's run writes its XML file."""
    label = "CI run: 10^4 cases, default log, JUnit file and XML report to files"
    if not ctx.features.get("junit"):
        return [unavailable(label, "needs --junit", "ci-run")]
    ctx.progress("CI run: 10^4 cases with every output a CI job asks for")
    directory = ctx.build / "ci"
    directory.mkdir(exist_ok=True)
    junit = {f: directory / f"{f}-junit.xml" for f in FRAMEWORKS}
    report = directory / "orvel-report.xml"
    cells = [Cell("ci-run:orvel", (ctx.program("scale_orvel"), f"--junit={junit['orvel']}", "--report_format=XML",
                                   "--report_level=detailed"), {"BENCH_COUNT": "10000"}, stderr_to=str(report)),
             counted(ctx, "ci-run:gtest", "scale_gtest", 10**4, f"--gtest_output=xml:{junit['gtest']}"),
             counted(ctx, "ci-run:catch2", "scale_catch2", 10**4, "-r", "junit", "-o", str(junit["catch2"])),
             Cell("ci-run:doctest", (ctx.program("scale_doctest_1e4"), "--reporters=junit",
                                     f"--out={junit['doctest']}"))]
    for path in (*junit.values(), report):
        path.unlink(missing_ok=True)
    ctx.measure("ci-run", cells)
    for path in (*junit.values(), report):
        if not path.exists() or "<" not in path.read_text():
            raise MeasureError(f"the CI run wrote no XML into {path}")
    # Catch2's JUnit reporter leaves out test cases without assertions, such as these empty ones.
    ctx.notes.append("CI run, test cases in each JUnit file: " +
                     ", ".join(f"{f} {path.read_text().count('<testcase')}" for f, path in junit.items()))
    return [Row(label, seconds(ctx, "ci-run", FRAMEWORKS), "{:.3f} s", "ci-run")]


SUBCASE_CASES = 10**4


def subcase(ctx):
    """A case whose body holds one empty subcase (the leaf) against an empty case: 10^4 of each in
    a program, whole-process time per case."""
    ctx.progress("subcase: 10^4 cases of one subcase each against 10^4 empty cases")
    ctx.measure("subcase", [Cell("subcase-leaf", (ctx.program("subcase_leaf"),)),
                            Cell("subcase-empty", (ctx.program("subcase_empty"),))])
    per_case = {key: ctx.micros(f"subcase-{key}") / SUBCASE_CASES for key in ("leaf", "empty")}
    return [Row("subcase: 10^4 cases of one leaf, against 10^4 empty cases (per case)",
                {"orvel": per_case["leaf"]}, "{:.2f} us", "subcase-leaf", {"empty-case": per_case["empty"]})]


MESSAGE_CHECKS = 10**5


def check_message(ctx):
    """A passing ORVEL_CHECK_EQUAL with `<< "text" << i` appended against the check alone: the
    instructions per check that callgrind counts (the processor's counters are often missing),
    to a hundredth of an instruction (below that, the few instructions by which a process's
    start-up varies between runs, spread over the checks), and the time of 10^7 of each."""
    ctx.progress("message on a passing check: 10^7 checks with the message and without")
    programs = {"message": "pass_orvel_message", "alone": "pass_orvel"}
    ctx.measure("check-message", [counted(ctx, f"check-message-{key}", program, 10**7)
                                  for key, program in programs.items()])
    time = {key: ctx.micros(f"check-message-{key}") / 10**4 for key in programs}
    ctx.progress("message on a passing check: instructions per check (callgrind)")

    def per_check(program):
        many = count_simulated_instructions(counted(ctx, "check-message", program, MESSAGE_CHECKS))
        none = count_simulated_instructions(counted(ctx, "check-message", program, 0))
        return round((many - none) / MESSAGE_CHECKS, 2)

    label = "message on a passing check: instructions per check (callgrind), against the check alone"
    try:
        counts = {key: per_check(program) for key, program in programs.items()}
        counted_row = Row(label, {"orvel": counts["message"]}, "{:.2f}", "check-message",
                          {"check-alone": counts["alone"]})
    except CountersUnavailable as error:
        counted_row = uncounted(label, str(error), "check-message")
    return [counted_row,
            Row("message on a passing check: 10^7 checks (per check), against the check alone",
                {"orvel": time["message"]}, "{:.2f} ns", "check-message-time", {"check-alone": time["alone"]})]


DEATH_CHECKS = 1000


def death(ctx):
    """Death checks, Orvel.Test's against GoogleTest's in its fast (fork-only) style: 500 of a child
    that ends with _exit(3) and 500 of one that aborts, in one case; whole-process time per check.
    A bare fork and wait (500 of them) is the floor both stand on."""
    ctx.progress("death check: 1,000 death checks against GoogleTest's EXPECT_EXIT/EXPECT_DEATH, fast style")
    ctx.measure("death", [Cell("death:orvel", (ctx.program("death_orvel"),)),
                          Cell("death:gtest", (ctx.program("death_gtest"),)),
                          Cell("death-fork", (ctx.program("death_fork"),))])
    values = {f: ctx.micros(f"death:{f}") / DEATH_CHECKS if f in ("orvel", "gtest") else None for f in FRAMEWORKS}
    ctx.notes.append(f"death check, the floor of a bare fork and wait: {ctx.micros('death-fork') / 500:.0f} us")
    return [Row("death check (each; half _exit(3), half abort())", values, "{:.0f} us", "death-check")]


def parallel_cell(ctx, key, cases, *arguments, work_ms=0):
    return Cell(key, (ctx.program("parallel_cases"), *arguments),
                {"PARALLEL_CASES": str(cases), "PARALLEL_WORK_MS": str(work_ms)}, rss=True)


def parallel(ctx):
    """Runs in worker processes: 400 cases of 10 ms of processor work serially, with --jobs=4 and
    --jobs=auto; 10^4 empty cases serially, with --jobs=4 and with --isolate, against ctest -j4 over
    1,000 of them that orvel_discover_tests listed; the memory of a run in workers from 10^4 to
    10^5 cases beyond the serial run's growth."""
    ctx.progress("parallel: 400 cases of 10 ms, serially, --jobs=4, --jobs=auto")
    ctx.measure("parallel", [parallel_cell(ctx, f"parallel-work-{key}", 400, *arguments, work_ms=10)
                             for key, arguments in (("serial", ()), ("jobs4", ("--jobs=4",)),
                                                    ("auto", ("--jobs=auto",)))])
    ctx.progress("parallel: 10^4 and 10^5 empty cases, serially, --jobs=4, --isolate; ctest -j4")
    ctest = Cell("parallel-ctest", ("ctest", "--test-dir", str(ctx.build), "-j4", "-Q"))
    cells = [ctest]
    for size in (4, 5):
        variants = [("serial", ()), ("jobs4", ("--jobs=4",))]
        if size == 4:
            variants.append(("isolate", ("--isolate",)))
        cells += [parallel_cell(ctx, f"parallel-1e{size}-{key}", 10**size, *arguments)
                  for key, arguments in variants]
    ctx.measure("parallel", cells)
    work = {key: ctx.micros(f"parallel-work-{key}") for key in ("serial", "jobs4", "auto")}
    empty = {key: ctx.micros(f"parallel-1e4-{key}") / 10**4 for key in ("serial", "jobs4", "isolate")}
    ctest_per_case = ctx.micros("parallel-ctest") / 1000
    rss = {key: ctx.samples.median_rss(key) for key in
           ("parallel-1e4-serial", "parallel-1e4-jobs4", "parallel-1e5-serial", "parallel-1e5-jobs4")}
    growth = ((rss["parallel-1e5-jobs4"] - rss["parallel-1e4-jobs4"]) -
              (rss["parallel-1e5-serial"] - rss["parallel-1e4-serial"]))
    ctx.notes.append(f"parallel, 400 cases of 10 ms serially: {work['serial'] / 10**6:.2f} s; 10^4 empty cases "
                     f"serially: {empty['serial']:.1f} us per case; ctest -j4: {ctest_per_case:.0f} us per case")
    ctx.notes.append(f"parallel, peak RSS (KiB) serial 10^4 -> 10^5: {rss['parallel-1e4-serial']:.0f} -> "
                     f"{rss['parallel-1e5-serial']:.0f}; --jobs=4: {rss['parallel-1e4-jobs4']:.0f} -> "
                     f"{rss['parallel-1e5-jobs4']:.0f}")
    return [Row("parallel: 400 cases of 10 ms, --jobs=4", {"orvel": work["jobs4"] / 10**6}, "{:.2f} s",
                "parallel-jobs4", {"serial": work["serial"] / 10**6}),
            Row(f"parallel: 400 cases of 10 ms, --jobs=auto ({os.cpu_count()} processors)",
                {"orvel": work["auto"] / 10**6}, "{:.2f} s", "parallel-auto", {"serial": work["serial"] / 10**6}),
            Row("parallel: 10^4 empty cases, --jobs=4 (per case)", {"orvel": empty["jobs4"]}, "{:.1f} us",
                "parallel-empty-jobs4"),
            Row("parallel: the same, against ctest -j4 over discovered cases (per case)",
                {"orvel": empty["jobs4"]}, "{:.1f} us", "parallel-vs-ctest", {"ctest": ctest_per_case}),
            Row("parallel: 10^4 empty cases, --isolate (per case), against in-process",
                {"orvel": empty["isolate"]}, "{:.1f} us", "parallel-isolate", {"serial": empty["serial"]}),
            Row("parallel: memory growth 10^4 -> 10^5 cases, --jobs=4 beyond the serial run's", {"orvel": growth},
                "{:+.0f} KiB", "parallel-memory")]


def decomposition(ctx):
    label = "decomposition compile: 1,000 CHECK(a + i == i + 1) at -O0"
    if not ctx.features.get("decomposition"):
        return [unavailable(label, "needs decomposed conditions", "decomposition-compile")]
    ctx.progress("decomposition compile: 1,000 decomposed checks in one unit, at -O0")
    frameworks = tuple(sources.DECOMPOSED_CHECK)
    ctx.measure("decomposition", [compile_cell(ctx, f"decomposition:{f}", f"{f}_decomposed",
                                               sources.decomposed_unit(f)) for f in frameworks])
    return [Row(label, seconds(ctx, "decomposition", frameworks), "{:.2f} s", "decomposition-compile")]


# In the order they run and appear in the table.
WORKLOADS = {
    "pass": pass_,
    "fail": fail,
    "memory": memory,
    "log-all": log_all,
    "compile": compile_,
    "registration": registration,
    "decomposition": decomposition,
    "registration-subcases": registration_subcases,
    "subcase": subcase,
    "check-message": check_message,
    "death": death,
    "parallel": parallel,
    "matchers-compile": matchers_compile,
    "scale": scale,
    "start-up": start_up,
    "junit": junit,
    "ci-run": ci_run,
    "suite-build": suite_build,
    "guard": guard,
}
