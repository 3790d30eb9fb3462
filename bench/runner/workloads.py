"""The workloads: each measures its programs side by side and returns its rows of the table."""

from dataclasses import dataclass, field
from pathlib import Path

from . import sources
from .measure import Cell, MeasureError, measure, output_of
from .report import FRAMEWORKS, Row, unavailable
from .counters import count_instructions, count_syscalls, describe, per_unit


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
    """The instructions (user-space ones by default) that `units` more units of work add, per unit."""
    return (count_instructions(many, events) - count_instructions(few, events)) / units


def per_framework(ctx, key, divisor):
    return {f: ctx.micros(f"{key}:{f}") / divisor if ctx.samples.has(f"{key}:{f}") else None
            for f in FRAMEWORKS}


def pass_(ctx):
    ctx.progress("pass: 10^7 passing checks")
    ctx.measure("pass", [counted(ctx, f"pass:{f}", f"pass_{f}", 10**7) for f in FRAMEWORKS])
    ctx.progress("pass: user instructions per check (perf stat)")
    instructions = {f: instructions_per_unit(counted(ctx, "pass", f"pass_{f}", 10**7),
                                             counted(ctx, "pass", f"pass_{f}", 0), 10**7) for f in FRAMEWORKS}
    return [Row("pass: 10^7 checks (per check)", per_framework(ctx, "pass", 10**4), "{:.1f} ns", "pass"),
            Row("pass: user instructions per check", instructions, "{:.1f}")]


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
    ctx.progress("scale: system calls (strace) and user instructions (perf stat) per case")
    calls, instructions = {}, {}
    for framework in FRAMEWORKS:
        few, many = (10**4, 10**5) if framework == "doctest" else (10**3, 10**4)
        small, large = scale_cell(ctx, framework, few), scale_cell(ctx, framework, many)
        calls[framework], by_name = per_unit(count_syscalls(large), count_syscalls(small), many - few)
        ctx.notes.append(f"scale, system calls per case, {framework}: {describe(by_name)}")
        instructions[framework] = instructions_per_unit(large, small, many - few)
    return [Row("scale: system calls per case", calls, "{:.1f}"),
            Row("scale: user instructions per case", instructions, "{:.0f}")]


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
    per_case = {key: instructions_per_unit(cells[key], cells["none"], 10**5, "instructions:u,instructions:k")
                for key in ("file", "xml")}
    ctx.notes.append(f"junit, the XML report's user and kernel instructions per case: {per_case['xml']:.0f}")
    return [Row(labels[0], {"orvel": cpu["file"] - cpu["none"]}, "{:.1f} ms", targets[0],
                {"xml-report": cpu["xml"] - cpu["none"]}),
            Row(labels[1], {"orvel": per_case["file"]}, "{:.0f}"),
            Row(labels[2], {"orvel": extra_rss}, "{:+.0f} KiB", targets[2])]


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
    "scale": scale,
    "start-up": start_up,
    "junit": junit,
    "guard": guard,
}
