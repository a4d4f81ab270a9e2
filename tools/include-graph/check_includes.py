#!/usr/bin/env python3
"""Checks the include graph of src/.

- The layers hold: net <- engine <- results <- {cli, shell}; a folder includes only its own
  files and the layers below it, and Qt headers appear in src/shell only.
- No two files include each other, directly or round about.
- Inside src/shell the feature folders form no cycle: when window/ uses tray/, tray/ does not
  use window/, not even through a third folder.

Prints each fault and exits 1 when there is one.
"""
import pathlib
import re
import sys

LAYERS = {"net": set(), "engine": {"net"}, "results": {"net", "engine"},
          "cli": {"net", "engine", "results"}, "shell": {"net", "engine", "results"}}
OWN_INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
QT_INCLUDE = re.compile(r'^\s*#\s*include\s+<(Q[A-Za-z]*|qt[a-z]*)(\.h)?>', re.M)


def find_cycle(graph):
    """One cycle of the directed graph as a list of nodes, or None."""
    state = {}
    stack = []

    def visit(node):
        state[node] = "open"
        stack.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == "open":
                return stack[stack.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt)
                if found:
                    return found
        stack.pop()
        state[node] = "done"
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node)
            if found:
                return found
    return None


def main():
    src = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else "src").resolve()
    faults = []
    file_graph = {}
    folder_graph = {}
    for path in sorted(src.rglob("*")):
        if path.suffix not in (".h", ".cpp"):
            continue
        name = path.relative_to(src).as_posix()
        layer = name.split("/")[0]
        text = path.read_text(encoding="utf-8")
        if layer != "shell" and QT_INCLUDE.search(text):
            faults.append(f"{name}: includes Qt outside src/shell")
        includes = OWN_INCLUDE.findall(text)
        file_graph[name] = set()
        for included in includes:
            target_layer = included.split("/")[0]
            if target_layer not in LAYERS:
                continue  # a file beside it or a generated file
            if target_layer != layer and target_layer not in LAYERS.get(layer, set()):
                faults.append(f"{name}: includes {included} from a layer above it")
            if not (src / included).exists():
                faults.append(f"{name}: includes {included}, which does not exist")
                continue
            file_graph[name].add(included)
            parts, target_parts = name.split("/"), included.split("/")
            if layer == "shell" == target_layer and len(parts) > 2 and len(target_parts) > 2:
                if parts[1] != target_parts[1]:
                    folder_graph.setdefault(parts[1], set()).add(target_parts[1])
    cycle = find_cycle(file_graph)
    if cycle:
        faults.append("files include each other: " + " -> ".join(cycle))
    cycle = find_cycle(folder_graph)
    if cycle:
        faults.append("src/shell folders use each other: " + " -> ".join(cycle))
    for fault in faults:
        print(fault)
    if not faults:
        order = ", ".join(f"{folder} -> {sorted(uses)}" for folder, uses in sorted(folder_graph.items()))
        print(f"include graph of {len(file_graph)} files: no cycle, layers hold")
        print(f"src/shell folders: {order}")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
