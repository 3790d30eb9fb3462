"""The result table: one row per figure, its ratio, its target and whether the target is met."""

from dataclasses import dataclass, field

FRAMEWORKS = ("orvel", "gtest", "catch2", "doctest")
PEERS = FRAMEWORKS[1:]
TITLES = {"orvel": "Orvel.Test", "gtest": "GoogleTest", "catch2": "Catch2", "doctest": "doctest"}

# What a ratio is taken against, in the target column.
REFERENCE_NAMES = {
    "fastest": "fastest",
    "gtest": "GoogleTest",
    "catch2": "Catch2",
    "doctest": "doctest",
    "empty": "empty program",
    "xml-report": "XML report",
    "empty-case": "empty case",
    "check-alone": "the check alone",
    "serial": "serial run",
    "ctest": "ctest -j4",
}


@dataclass
class Row:
    """A figure of each framework (None where it has none), formatted by `fmt`. A target names the
    row by `target`; `references` holds the figures that a ratio may be taken against besides the
    frameworks'. An unavailable row says why in `missing`; a row of counts that this machine cannot
    take says why in `uncounted`; the row of a workload that failed has no figures and says so."""

    label: str
    values: dict = field(default_factory=dict)
    fmt: str = "{:.2f}"
    target: str = ""
    references: dict = field(default_factory=dict)
    missing: str = ""
    uncounted: str = ""
    failed: bool = False


def unavailable(label, reason, target=""):
    return Row(label=label, target=target, missing=reason)


def uncounted(label, reason, target=""):
    return Row(label=label, target=target, uncounted=reason)


def reference_value(row, against):
    if against == "fastest":
        peers = [row.values[p] for p in PEERS if row.values.get(p) is not None]
        return min(peers) if peers else None
    if against in row.values:
        return row.values[against]
    return row.references.get(against)


def ratio_of(row, target):
    """Orvel.Test's figure over the reference of a ratio target, or over the fastest peer's when
    the row has no target at all."""
    if "value_at_most" in target:
        return None
    against = target.get("ratio_to", "fastest")
    reference = reference_value(row, against)
    own = row.values.get("orvel")
    if own is None or not reference:
        return None
    return own / reference


def verdict(row, target, ratio):
    """"met", "MISSED" with how far off, or "-" for a row without a target."""
    if "at_most" in target and ratio is not None:
        limit, value = target["at_most"], ratio
    elif "value_at_most" in target and row.values.get("orvel") is not None:
        limit, value = target["value_at_most"], row.values["orvel"]
    else:
        return "-"
    if value <= limit:
        return "met"
    return f"MISSED by {value / limit - 1:.0%}" if limit else "MISSED"


def target_text(row, target):
    if "at_most" in target:
        return f"<= {target['at_most']}x {REFERENCE_NAMES[target.get('ratio_to', 'fastest')]}"
    if "value_at_most" in target:
        return "<= " + row.fmt.format(target["value_at_most"]).lstrip("+")
    return "report"


def cells(row, targets):
    if row.failed:
        return [row.label, "-", "-", "-", "-", "-", "-", "FAILED (the error follows the table)"]
    if row.missing:
        return [row.label, "-", "-", "-", "-", "-", target_text(row, targets.get(row.target, {})),
                f"not available yet ({row.missing})"]
    if row.uncounted:
        return [row.label, *["n/a"] * len(FRAMEWORKS), "-", target_text(row, targets.get(row.target, {})),
                f"n/a ({row.uncounted})"]
    target = targets.get(row.target, {})
    ratio = ratio_of(row, target)
    values = [row.fmt.format(row.values[f]) if row.values.get(f) is not None else "-" for f in FRAMEWORKS]
    return [row.label, *values, f"{ratio:.2f}x" if ratio is not None else "-", target_text(row, target),
            verdict(row, target, ratio)]


def table(rows, targets):
    """The rows as a Markdown table, columns padded to their widest cell."""
    lines = [["workload", *(TITLES[f] for f in FRAMEWORKS), "Orvel/reference", "target", "result"]]
    lines += [cells(row, targets) for row in rows]
    widths = [max(len(line[i]) for line in lines) for i in range(len(lines[0]))]

    def text(line):
        return "| " + " | ".join(cell.ljust(width) for cell, width in zip(line, widths)) + " |"

    rule = "|" + "|".join("-" * (width + 2) for width in widths) + "|"
    return "\n".join([text(lines[0]), rule, *(text(line) for line in lines[1:])])
