#!/usr/bin/env python3
"""Cases for check-circles.py: the circles it must find and what it must leave alone.

  python3 scripts/check_circles_test.py
"""

import importlib.util
import os
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("check_circles", os.path.join(HERE, "check-circles.py"))
check_circles = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_circles)

ROOM = "wb/room"


def room(files):
    """The graph of a room of files given as {name: [the names it includes]}."""
    texts = {}
    for name, includes in files.items():
        texts[ROOM + "/" + name] = "".join('#include "%s/%s"\n' % (ROOM, i) for i in includes)
    return check_circles.graph(texts, ROOM)


def short(circles):
    return [[u[len(ROOM) + 1:] for u in c] for c in circles]


def found(files):
    new, gone = check_circles.circles(room(files))
    assert gone == []
    return short(new)


class Circles(unittest.TestCase):
    # (the room's files and their includes, the circles it must report)
    CASES = [
        # A header and its source are one unit: a source that includes the
        # header of a unit that includes its own header closes a circle.
        ({"a.h": [], "a.cpp": ["a.h", "b.h"], "b.h": ["a.h"]}, [["a", "b", "a"]]),
        ({"list.h": ["loc.h"], "loc.h": [], "loc.cpp": ["list.h"]}, [["list", "loc", "list"]]),
        # Three units around, found once with the way round.
        ({"m.h": ["k.h", "s.h"], "m.cpp": ["m.h"], "k.h": [], "k.cpp": ["m.h"], "s.h": [], "s.cpp": ["s.h"]},
         [["k", "m", "k"]]),
        ({"x.h": ["y.h"], "y.h": ["z.h"], "z.h": [], "z.cpp": ["x.h"]}, [["x", "y", "z", "x"]]),
        # The view folder is part of the room.
        ({"view/w.h": ["d.h"], "view/w.cpp": ["view/w.h"], "d.h": [], "d.cpp": ["view/w.h"]}, [["d", "view/w", "d"]]),
        # Two circles apart.
        ({"a.h": ["b.h"], "b.h": [], "b.cpp": ["a.h"], "c.h": ["d.h"], "d.h": [], "d.cpp": ["c.h"]},
         [["a", "b", "a"], ["c", "d", "c"]]),
        # Downward only: no circle.
        ({"top.h": ["mid.h"], "top.cpp": ["top.h", "low.h"], "mid.h": ["low.h"], "mid.cpp": ["mid.h"], "low.h": []},
         []),
        # A source without a header of its own is needed by none.
        ({"obj.h": ["line.h"], "obj.cpp": ["obj.h"], "line.h": [], "lineops.cpp": ["obj.h", "line.h"]}, []),
        # A forward declaration in place of an include breaks it.
        ({"p.h": [], "p.cpp": ["p.h", "q.h"], "q.h": [], "q.cpp": ["q.h"]}, []),
        # A source including its own header is no circle.
        ({"self.h": [], "self.cpp": ["self.h"]}, []),
    ]

    def test_cases(self):
        for files, circles in self.CASES:
            with self.subTest(files=files):
                self.assertEqual(found(files), circles)

    def test_a_waiting_circle_stands_only_as_listed(self):
        ring = {"a.h": ["b.h"], "b.h": [], "b.cpp": ["a.h"]}
        listed = {ROOM + "/a", ROOM + "/b"}
        self.assertEqual(check_circles.circles(room(ring), [listed]), ([], []))
        # A unit joins it: the circle is reported, and the listed one is gone.
        grown = dict(ring, **{"a.cpp": ["a.h", "c.h"], "c.h": [], "c.cpp": ["b.h"]})
        new, gone = check_circles.circles(room(grown), [listed])
        self.assertEqual(short(new), [["a", "b", "a"]])
        self.assertEqual(gone, [listed])
        # Broken: nothing new, and the list is told to shrink.
        self.assertEqual(check_circles.circles(room({"a.h": ["b.h"], "b.h": []}), [listed]), ([], [listed]))

    def test_tests_and_other_rooms_are_left_out(self):
        texts = {
            ROOM + "/a.h": '#include "%s/b.h"\n' % ROOM,
            ROOM + "/b.h": "",
            ROOM + "/tests/b_test.cpp": '#include "%s/a.h"\n' % ROOM,
            ROOM + "/tests/a.h": '#include "%s/tests/b_test.h"\n' % ROOM,
            ROOM + "/tests/b_test.h": '#include "%s/tests/a.h"\n' % ROOM,
            "wb/other/b.cpp": '#include "%s/a.h"\n' % ROOM,
        }
        self.assertEqual(check_circles.circles(check_circles.graph(texts, ROOM)), ([], []))

    def test_includes_relative_to_the_file(self):
        texts = {ROOM + "/a.h": '#include "b.h"\n', ROOM + "/b.h": "", ROOM + "/b.cpp": '#include "a.h"\n'}
        self.assertEqual(check_circles.circles(check_circles.graph(texts, ROOM)),
                         ([[ROOM + "/a", ROOM + "/b", ROOM + "/a"]], []))


if __name__ == "__main__":
    unittest.main()
