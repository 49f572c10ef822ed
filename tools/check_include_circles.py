#!/usr/bin/env python3
"""Fails when files under src/ include each other in a circle.

A module is a header with its source file (x.h and x.cpp); module A uses module B when a file
of A includes B's header. A circle is a set of modules that reach each other through such
uses. The one circle allowed is the search's own recursion: Search runs the pruning steps and
they search reduced children (search/search and search/search_pruning).
Usage: tools/check_include_circles.py [-v]   (-v prints the uses inside each circle)
"""
import os
import re
import sys

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src")
ALLOWED = [{"search/search", "search/search_pruning"}]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def module_uses():
    uses = {}
    for folder, _, files in os.walk(ROOT):
        for name in files:
            if not name.endswith((".h", ".cpp", ".c")):
                continue
            path = os.path.join(folder, name)
            module = os.path.splitext(os.path.relpath(path, ROOT))[0]
            with open(path, encoding="utf-8", errors="replace") as source:
                for included in INCLUDE.findall(source.read()):
                    target = os.path.splitext(os.path.normpath(included))[0]
                    if target != module and os.path.exists(os.path.join(ROOT, included)):
                        uses.setdefault(module, set()).add(target)
    return uses


def circles(uses):
    """The strongly connected sets of more than one module (Tarjan's algorithm)."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []

    def visit(v):
        index[v] = low[v] = len(index)
        stack.append(v)
        on_stack.add(v)
        for w in sorted(uses.get(v, ())):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            members = set()
            while True:
                w = stack.pop()
                on_stack.discard(w)
                members.add(w)
                if w == v:
                    break
            if len(members) > 1:
                found.append(members)

    sys.setrecursionlimit(10000)
    for v in sorted(set(uses) | {w for targets in uses.values() for w in targets}):
        if v not in index:
            visit(v)
    return found


def main():
    uses = module_uses()
    bad = [c for c in circles(uses) if c not in ALLOWED]
    for circle in bad:
        print("include circle: " + ", ".join(sorted(circle)))
        if "-v" in sys.argv:
            for module in sorted(circle):
                print("    %s -> %s" % (module, ", ".join(sorted(uses.get(module, set()) & circle))))
    if bad:
        return 1
    print("includes: no circles but the search's recursion")
    return 0


if __name__ == "__main__":
    sys.exit(main())
