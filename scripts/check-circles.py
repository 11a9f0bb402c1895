#!/usr/bin/env python3
"""Fails when the files of a room depend on each other in a circle.

A unit is a header with the source file of the same name (txtobj.h and
txtobj.cpp); a source file without a header is a unit of its own. Unit A
depends on unit B when a file of A includes B's header. Inside each room
named below (its models and its view/ together; tests/ folders left out) the
units must form no circle: a unit that needs another never is needed by it,
directly or through others. Where two parts must talk both ways, the lower
one declares what it needs as an interface that the upper one implements,
or the shared declarations move down into a header of their own.

  python3 scripts/check-circles.py          check the rooms below
  python3 scripts/check-circles.py DIR...   check these folders instead
"""

import os
import re
import subprocess
import sys

# The rooms held to it, each checked on its own.
ROOMS = ["workbench/editor", "workbench/programs"]

# Circles known and not yet broken, each by the set of its units: the check
# lets such a circle stand exactly as it is (a unit more or less fails, so
# the list stays true), and fails once it is gone until it leaves the list.
# None stands now.
WAITING = []

INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.M)
SOURCES = (".h", ".cpp")


def unit_of(path):
    return os.path.splitext(path)[0]


def is_test(path):
    return "/tests/" in "/" + path


def graph(files, room):
    """The units of a room's files and what each depends on: files maps a
    path from the top to its text."""
    prefix = room.rstrip("/") + "/"
    mine = {p for p in files if p.startswith(prefix) and p.endswith(SOURCES) and not is_test(p)}
    deps = {unit_of(p): set() for p in mine}
    for path in sorted(mine):
        for name in INCLUDE.findall(files[path]):
            for target in (os.path.normpath(os.path.join(os.path.dirname(path), name)), os.path.normpath(name)):
                if target in mine:
                    if unit_of(target) != unit_of(path):
                        deps[unit_of(path)].add(unit_of(target))
                    break
    return deps


def components(deps):
    """The sets of units that stand in a circle (strongly connected, more
    than one unit), in order of their first names."""
    index, low, stack, on_stack, found = {}, {}, [], set(), []
    counter = [0]

    def connect(v):
        # Tarjan's strongly connected components, with an explicit stack of
        # the units being walked and their remaining neighbours.
        work = [(v, iter(sorted(deps[v])))]
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        while work:
            node, rest = work[-1]
            advanced = False
            for w in rest:
                if w not in index:
                    index[w] = low[w] = counter[0]
                    counter[0] += 1
                    stack.append(w)
                    on_stack.add(w)
                    work.append((w, iter(sorted(deps[w]))))
                    advanced = True
                    break
                if w in on_stack:
                    low[node] = min(low[node], index[w])
            if advanced:
                continue
            work.pop()
            if work:
                low[work[-1][0]] = min(low[work[-1][0]], low[node])
            if low[node] == index[node]:
                component = []
                while True:
                    w = stack.pop()
                    on_stack.discard(w)
                    component.append(w)
                    if w == node:
                        break
                if len(component) > 1:
                    found.append(sorted(component))

    for v in sorted(deps):
        if v not in index:
            connect(v)
    return [set(c) for c in sorted(found)]


def circles(deps, waiting=()):
    """Every circle of the graph as one path through it (its first unit
    again at the end), but for those exactly in `waiting`; and the waiting
    circles that are not there as they are listed."""
    found = components(deps)
    new = [path_through(deps, c) for c in found if c not in waiting]
    gone = [w for w in waiting if w not in found]
    return new, gone


def path_through(deps, component):
    """A shortest circle from the first unit of a component back to it."""
    start = min(component)
    came = {start: None}
    frontier = [start]
    while frontier:
        following = []
        for v in frontier:
            for w in sorted(deps[v]):
                if w == start:
                    path = [v]
                    while came[path[-1]] is not None:
                        path.append(came[path[-1]])
                    return list(reversed(path)) + [start]
                if w in component and w not in came:
                    came[w] = v
                    following.append(w)
        frontier = following
    return [start, start]


def tracked_files(top, rooms):
    listed = subprocess.run(["git", "ls-files", "--cached", "--others", "--exclude-standard", "--"] + rooms,
                            cwd=top, capture_output=True, text=True, check=True).stdout.split("\n")
    files = {}
    for path in listed:
        if path.endswith(SOURCES) and os.path.isfile(os.path.join(top, path)):
            with open(os.path.join(top, path), encoding="utf-8", errors="replace") as f:
                files[path] = f.read()
    return files


def main(argv):
    top = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    rooms = argv[1:] or ROOMS
    files = tracked_files(top, rooms)
    failures = 0
    for room in rooms:
        prefix = room.rstrip("/") + "/"
        waiting = [w for w in WAITING if all(u.startswith(prefix) for u in w)]
        new, gone = circles(graph(files, room), waiting)
        for circle in new:
            print("  %s: a circle of includes: %s" % (room, " -> ".join(u[len(prefix):] for u in circle)))
            failures += 1
        for w in gone:
            print("  %s: the waiting circle of %s is not there as listed: take it off WAITING or list it as it is"
                  % (room, ", ".join(sorted(u[len(prefix):] for u in w))))
            failures += 1
    if failures:
        print("circles: %d circle(s) among the files of a room: give the lower part an interface or a header of "
              "the shared declarations" % failures)
        return 1
    waiting = sum(1 for w in WAITING if any(u.startswith(r.rstrip("/") + "/") for r in rooms for u in w))
    print("circles: no circle among the files of %s%s" % (", ".join(rooms),
                                                           " but the %d waiting one(s)" % waiting if waiting else ""))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
