#!/usr/bin/env python3
"""Checks the library's include graph against the map in docs/architecture.md.

Fails (exit 1) when
- the headers and implementation files include each other in a loop,
- a header under include/ is missing from the map's table of headers, or the table names a file
  that does not exist,
- a header includes a header of a layer above its own (the layers are the rows of the map's
  table of modules, from the bottom up).

Usage: include_graph.py [REPOSITORY]   (default: the repository this script is in)
       include_graph.py --self-test      (the checker on small trees it makes)
"""

import pathlib
import re
import sys
import tempfile

INCLUDE = re.compile(r'^\s*#\s*include\s*[<"](orvel/[^>"]+)[>"]', re.MULTILINE)
TABLE_ROW = re.compile(r"^\|(.+)\|\s*$")
CODE = re.compile(r"`([^`]+)`")


def library_files(include_dir):
    return sorted(p.relative_to(include_dir).as_posix()
                  for p in include_dir.rglob("*") if p.suffix in (".hpp", ".ipp"))


def include_edges(include_dir, files):
    edges = {}
    for name in files:
        text = (include_dir / name).read_text(encoding="utf-8")
        edges[name] = [target for target in INCLUDE.findall(text) if target in files]
    return edges


def loops(edges):
    """Every include loop, each once, as the list of files around it."""
    found, seen = [], set()
    state = {name: "new" for name in edges}

    def visit(name, path):
        state[name] = "open"
        path.append(name)
        for target in edges[name]:
            if state[target] == "open":
                loop = path[path.index(target):]
                key = frozenset(loop)
                if key not in seen:
                    seen.add(key)
                    found.append(loop + [target])
            elif state[target] == "new":
                visit(target, path)
        path.pop()
        state[name] = "done"

    for name in edges:
        if state[name] == "new":
            visit(name, [])
    return found


def section(text, title):
    match = re.search(r"^## " + re.escape(title) + r"\s*$(.*?)(?=^## |\Z)", text, re.MULTILINE | re.DOTALL)
    if not match:
        raise SystemExit(f"docs/architecture.md has no section '## {title}'")
    return match.group(1)


def table_rows(text):
    rows = []
    for line in text.splitlines():
        match = TABLE_ROW.match(line.strip())
        if match:
            cells = [cell.strip() for cell in match.group(1).split("|")]
            if not all(set(cell) <= set("-: ") for cell in cells):
                rows.append(cells)
    return rows[1:]  # the first row is the heading


def read_map(doc):
    """The layers from the bottom up, and the layer of each header the map lists."""
    layers = [row[0] for row in table_rows(section(doc, "Modules and their dependencies"))]
    listed = {}
    for row in table_rows(section(doc, "Headers")):
        names = CODE.findall(row[0])
        if len(names) != 1 or len(row) < 2:
            raise SystemExit(f"docs/architecture.md: a row of the table of headers is not `FILE` | layer: {row}")
        if row[1] not in layers:
            raise SystemExit(f"docs/architecture.md: {names[0]} is in the layer '{row[1]}', which the table of modules does not have")
        listed[names[0]] = layers.index(row[1])
    return layers, listed


def problems_of(root):
    include_dir = root / "include"
    files = library_files(include_dir)
    edges = include_edges(include_dir, files)
    layers, listed = read_map((root / "docs" / "architecture.md").read_text(encoding="utf-8"))
    problems = []

    for loop in loops(edges):
        problems.append("include loop: " + " -> ".join(loop))

    headers = [name for name in files if name.endswith(".hpp")]
    for name in headers:
        if name not in listed:
            problems.append(f"not in the map: {name}")
    for name in sorted(listed):
        if name not in files:
            problems.append(f"in the map but not in include/: {name}")

    for name in headers:
        for target in edges[name]:
            if name in listed and target in listed and listed[target] > listed[name]:
                problems.append(f"upward include: {name} ({layers[listed[name]]}) includes "
                                f"{target} ({layers[listed[target]]})")
    return files, edges, problems


SELF_TEST_MAP = """# Map

## Modules and their dependencies

| Layer | Modules | What |
|---|---|---|
| low | `a` | |
| high | `b` | |

## Headers

| Header | Layer |
|---|---|
{rows}
## After
"""


def self_test():
    """The checker on small trees: a clean one, and one each with a loop, an unlisted header and an
    upward include, each of which must be found."""
    cases = [
        ("clean", {"a.hpp": "", "b.hpp": "#include <orvel/a.hpp>\n"}, {"a": "low", "b": "high"}, None),
        ("loop", {"a.hpp": "#include <orvel/b.hpp>\n", "b.hpp": "#include <orvel/a.hpp>\n"},
         {"a": "low", "b": "low"}, "include loop: "),
        ("unlisted", {"a.hpp": "", "b.hpp": ""}, {"a": "low"}, "not in the map: orvel/b.hpp"),
        ("upward", {"a.hpp": "#include <orvel/b.hpp>\n", "b.hpp": ""}, {"a": "low", "b": "high"},
         "upward include: orvel/a.hpp (low) includes orvel/b.hpp (high)"),
    ]
    failed = 0
    for name, sources, layers, expected in cases:
        with tempfile.TemporaryDirectory() as work:
            root = pathlib.Path(work)
            (root / "include" / "orvel").mkdir(parents=True)
            (root / "docs").mkdir()
            for file, text in sources.items():
                (root / "include" / "orvel" / file).write_text(text, encoding="utf-8")
            rows = "".join(f"| `orvel/{h}.hpp` | {layer} |\n" for h, layer in layers.items())
            (root / "docs" / "architecture.md").write_text(SELF_TEST_MAP.format(rows=rows), encoding="utf-8")
            _, _, problems = problems_of(root)
        found = any(p.startswith(expected) for p in problems) if expected else not problems
        if not found:
            failed += 1
            print(f"self-test {name}: expected {expected or 'no problem'}, got {problems}")
    print(f"self-test: {len(cases) - failed} of {len(cases)} trees judged right")
    return 1 if failed else 0


def main():
    if sys.argv[1:] == ["--self-test"]:
        return self_test()
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else pathlib.Path(__file__).resolve().parents[2])
    files, edges, problems = problems_of(root)
    for problem in problems:
        print(problem)
    print(f"{len(files)} files, {sum(len(t) for t in edges.values())} includes, {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
