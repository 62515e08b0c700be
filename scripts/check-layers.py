#!/usr/bin/env python3
"""Keeps the layering of the README's "Layout" table.

Each folder of the table stands only on the folders listed before it. This
reads every `#include "..."` of the tree's C++ files, finds the file it names
and fails on an include of a folder listed later, naming each such include,
and on any cycle of includes between two folders (any folder of the tree,
so also between two sub-folders of one row). Given CMake's graphviz output
of a configured build (--links FILE), it also fails on a cycle of link
dependencies between the project's libraries.

The includes and links in KNOWN_INCLUDES and KNOWN_LINKS below are today's
exceptions: they pass, and each one that no longer occurs is named (as a
warning) so that the lists shrink with the code.
"""

import argparse
import os
import re
import sys

# Includes against the table that the code has today: "including file ->
# included file", one per line. Nothing may be added here.
KNOWN_INCLUDES = """
"""

# Link dependencies that close a cycle today: "library -> library". Nothing
# may be added here.
KNOWN_LINKS = """
"""

SOURCE_SUFFIXES = (".cpp", ".h", ".hpp", ".inl", ".c", ".cc")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
# Folders a test, tool or benchmark also includes from (their CMakeLists.txt
# name them as include folders).
EXTRA_ROOTS = ("tests", "tools", "bench")


def parse_pairs(text):
    pairs = set()
    for line in text.strip().splitlines():
        line = line.split("#", 1)[0].strip()
        if line:
            left, right = (part.strip() for part in line.split("->"))
            pairs.add((left, right))
    return pairs


def read_table(readme):
    """The folders of the Layout table, in order; one list of folders per row."""
    rows = []
    in_layout = False
    with open(readme, encoding="utf-8") as f:
        for line in f:
            if line.startswith("## "):
                in_layout = line.strip() == "## Layout"
                continue
            if not in_layout or not line.startswith("|"):
                continue
            first_cell = line.split("|")[1]
            folders = [name.strip("/") for name in re.findall(r"`([^`]+)`", first_cell)]
            if folders:
                rows.append(folders)
    if not rows:
        sys.exit(f"check-layers: no Layout table found in {readme}")
    return rows


def row_of(path, row_by_folder):
    """The table row whose folder holds path (the longest that does), or None."""
    best = None
    for folder, row in row_by_folder.items():
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best[0]):
                best = (folder, row)
    return best


def source_files(root, top_folders):
    for top in top_folders:
        base = os.path.join(root, top)
        if not os.path.isdir(base):
            continue
        for directory, subdirs, files in os.walk(base):
            subdirs.sort()
            for name in sorted(files):
                if name.endswith(SOURCE_SUFFIXES):
                    yield os.path.relpath(os.path.join(directory, name), root)


def resolve(root, including, name, by_suffix):
    """The tree file an include names, relative to root, or None."""
    candidates = [os.path.join(os.path.dirname(including), name), name]
    candidates += [os.path.join(extra, name) for extra in EXTRA_ROOTS]
    for candidate in candidates:
        candidate = os.path.normpath(candidate)
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    # A folder its CMakeLists.txt adds to the include path: the one file of
    # the tree that ends so.
    matches = by_suffix.get(os.path.basename(name), [])
    matches = [m for m in matches if m == name or m.endswith("/" + name)]
    return matches[0] if len(matches) == 1 else None


def strongly_connected(graph):
    """Tarjan's algorithm: the groups of nodes that reach each other."""
    index = {}
    low = {}
    stack = []
    on_stack = set()
    groups = []
    counter = [0]

    def visit(node):
        index[node] = low[node] = counter[0]
        counter[0] += 1
        stack.append(node)
        on_stack.add(node)
        for succ in sorted(graph.get(node, ())):
            if succ not in index:
                visit(succ)
                low[node] = min(low[node], low[succ])
            elif succ in on_stack:
                low[node] = min(low[node], index[succ])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                on_stack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    sys.setrecursionlimit(10000)
    for node in sorted(graph):
        if node not in index:
            visit(node)
    return groups


def shortest_cycle(graph, group):
    """The nodes of a shortest cycle inside one strongly connected group."""
    members = set(group)
    best = None
    for start in group:
        parent = {start: None}
        queue = [start]
        found = None
        while queue and found is None:
            next_queue = []
            for node in queue:
                for succ in sorted(graph.get(node, ())):
                    if succ == start:
                        found = node
                        break
                    if succ in members and succ not in parent:
                        parent[succ] = node
                        next_queue.append(succ)
                if found is not None:
                    break
            queue = next_queue
        path = []
        node = found
        while node is not None:
            path.append(node)
            node = parent[node]
        path.reverse()
        if best is None or len(path) < len(best):
            best = path
    return best


def check_includes(root, problems, stale):
    rows = read_table(os.path.join(root, "README.md"))
    row_by_folder = {folder: i for i, row in enumerate(rows) for folder in row}
    top_folders = sorted({folder.split("/")[0] for folder in row_by_folder})
    files = list(source_files(root, top_folders))
    by_suffix = {}
    for path in files:
        by_suffix.setdefault(os.path.basename(path), []).append(path)

    known = parse_pairs(KNOWN_INCLUDES)
    seen_known = set()
    # Folder graph for the cycle check, with one include that makes each edge.
    edges = {}
    for path in files:
        home = row_of(path, row_by_folder)
        if home is None:
            continue
        with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
            for number, line in enumerate(f, 1):
                match = INCLUDE.match(line)
                if not match:
                    continue
                name = match.group(1)
                target = resolve(root, path, name, by_suffix)
                where = f"{path}:{number}: #include \"{name}\""
                if target is None:
                    problems.append(f"{where}: names no file of the tree")
                    continue
                if (path, target) in known:
                    seen_known.add((path, target))
                    continue
                there = row_of(target, row_by_folder)
                if there is not None and there[1] > home[1]:
                    problems.append(f"{where}: {home[0]}/ includes {there[0]}/, "
                                    "which the Layout table lists after it")
                source_dir = os.path.dirname(path)
                target_dir = os.path.dirname(target)
                if source_dir != target_dir:
                    edges.setdefault(source_dir, {}).setdefault(target_dir, where)

    graph = {node: set(succ) for node, succ in edges.items()}
    for group in strongly_connected(graph):
        cycle = shortest_cycle(graph, group)
        lines = [f"  {edges[a][b]}" for a, b in zip(cycle, cycle[1:] + cycle[:1])]
        problems.append("include cycle between the folders " + ", ".join(group) + ", for one:\n"
                        + "\n".join(lines))
    for left, right in sorted(known - seen_known):
        stale.append(f"{left} -> {right} (KNOWN_INCLUDES)")
    return len(files)


def check_links(dot_file, problems, stale):
    """Link cycles among the project's own libraries in CMake's graphviz output."""
    labels = {}
    graph = {}
    node_line = re.compile(r'^\s*"([^"]+)"\s*\[\s*label\s*=\s*"([^"]+)"')
    edge_line = re.compile(r'^\s*"([^"]+)"\s*->\s*"([^"]+)"')
    with open(dot_file, encoding="utf-8") as f:
        for line in f:
            edge = edge_line.match(line)
            if edge:
                graph.setdefault(edge.group(1), set()).add(edge.group(2))
                continue
            node = node_line.match(line)
            if node:
                labels[node.group(1)] = node.group(2).replace("\\n", "").strip()
    if not labels:
        problems.append(f"{dot_file}: no targets in the graphviz output")
        return
    named = {}
    for node, succs in graph.items():
        named.setdefault(labels.get(node, node), set()).update(labels.get(s, s) for s in succs)

    known = parse_pairs(KNOWN_LINKS)
    seen_known = set()
    for left, right in known:
        if right in named.get(left, set()):
            seen_known.add((left, right))
            named[left].discard(right)
    for group in strongly_connected(named):
        cycle = shortest_cycle(named, group)
        problems.append("link cycle between the libraries " + ", ".join(group) + ": "
                        + " -> ".join(cycle + cycle[:1]))
    for left, right in sorted(known - seen_known):
        stale.append(f"{left} -> {right} (KNOWN_LINKS)")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--links", metavar="DOT",
                        help="also check CMake's graphviz output (cmake --graphviz=DOT) for link cycles")
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    args = parser.parse_args()
    root = os.path.normpath(args.root)

    problems = []
    stale = []
    if args.links:
        check_links(args.links, problems, stale)
        what = "link dependencies"
    else:
        count = check_includes(root, problems, stale)
        what = f"includes of {count} files"
    for problem in problems:
        print(problem, file=sys.stderr)
    # Not a failure: a branch that removes an include need not edit this list.
    for line in stale:
        print(f"check-layers: a known exception no longer occurs, remove it: {line}", file=sys.stderr)
    if problems:
        print(f"check-layers: {len(problems)} problem(s) in the {what}", file=sys.stderr)
        return 1
    print(f"check-layers: the {what} keep the Layout table")
    return 0


if __name__ == "__main__":
    sys.exit(main())
