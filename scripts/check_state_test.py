#!/usr/bin/env python3
"""Cases for check-state.py: what it must find and what it must leave alone.

  python3 scripts/check_state_test.py
"""

import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
_spec = importlib.util.spec_from_file_location("check_state", os.path.join(HERE, "check-state.py"))
check_state = importlib.util.module_from_spec(_spec)
_spec.loader.exec_module(check_state)


def scan(text):
    scanner = check_state.Scanner("x.cpp", text)
    scanner.run()
    return scanner


def long_body(lines):
    return "\n".join("  f(%d);" % i for i in range(lines))


class Statics(unittest.TestCase):
    # (source, the names it must report)
    CASES = [
        ("int g_count = 0;", ["g_count"]),
        ("namespace { std::string last; }", ["last"]),
        ("static const char* names[] = {\"a\"};", ["names"]),
        ("void (*hook)(int) = nullptr;", ["hook"]),
        ("struct S { static int calls; };", ["calls"]),
        ("struct S { inline static S* current_ = nullptr; };", ["current_"]),
        ("int f() { static int n = 0; return ++n; }", ["n"]),
        ("void f() { struct L { static int g(int a) { int b = a; return b; } }; }", []),
        ("const int kLimit = 4;", []),
        ("constexpr char kName[] = \"x\";", []),
        ("static const char* const kNames[] = {\"a\"};", []),
        ("int f(int a);", []),
        ("void walk(int (*cb)(void* user), void* user);", []),
        ("Foo::~Foo() = default;", []),
        ("struct S { static int count(); int member = 0; };", []),
        ("int f() { static const int table[] = {1, 2}; return table[0]; }", []),
        ("// int g_commented = 0;\nconst char* t = \"int g_quoted = 0;\" ;", ["t"]),
        ("using Name = int;\ntypedef int Other;\nextern int g_elsewhere;", []),
        # Every declarator of a declaration is a variable of its own.
        ("void f() { static Atom caps = None, num = None; }", ["caps", "num"]),
        ("static int g_a = 0, *g_b;", ["g_a", "g_b"]),
        ("static const int kA = 1, kB = 2;", []),
        ("static const char* const kA = \"a\", *g_b = nullptr;", ["g_b"]),
        ("std::map<int, int> g_map;", ["g_map"]),
    ]

    def test_cases(self):
        for source, names in self.CASES:
            with self.subTest(source=source):
                self.assertEqual([s[0] for s in scan(source).statics], names)


class ReadmeAllowances(unittest.TestCase):
    """A README allows a variable of one file by its file and name; the
    name alone allows nothing, in that file or in another."""

    TREE = {
        "workbench/README.md": "- `editor/find.cpp: g_text` the last search, and `Owner::g_seen`.\n"
        "- `editor/keys.cpp: table()::rows,\n  g_count`: over a line end.\n",
        "workbench/editor/README.md": "- `undo.cpp: g_steps` and `buffer`.\n",
        "workbench/editor/find.cpp": "static std::string g_text;",
        "workbench/editor/new.cpp": "static std::string g_text;",
        "workbench/editor/keys.cpp": "int f() { static int rows = 0; return rows; }\nint g_count = 0;",
        "workbench/editor/undo.cpp": "int g_steps = 0;\nstatic char buffer[8];",
        "workbench/editor/seen.cpp": "struct Owner { static int g_seen; };",
        "workbench/other/undo.cpp": "int g_steps = 0;",
    }
    # (file, the names it is refused)
    CASES = [
        ("workbench/editor/find.cpp", []),
        ("workbench/editor/new.cpp", ["g_text"]),  # the same name in a new file
        ("workbench/editor/keys.cpp", []),  # owner::name, and an entry over two lines
        ("workbench/editor/undo.cpp", ["buffer"]),  # a bare name in backticks
        ("workbench/editor/seen.cpp", ["g_seen"]),  # owner::name without its file
        ("workbench/other/undo.cpp", ["g_steps"]),  # a README's file is taken from its own folder
    ]

    def test_cases(self):
        with tempfile.TemporaryDirectory() as root:
            for path, text in self.TREE.items():
                os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(text)
            cache = {}
            for path, refused in self.CASES:
                with self.subTest(path=path):
                    complaints = check_state.check_file(root, path, cache)
                    self.assertEqual([c.split("`")[1] for c in complaints], refused, complaints)


class Functions(unittest.TestCase):
    def lengths(self, text):
        return [(f[0], f[2] - f[1] + 1, check_state.is_dispatch(f[3], f[2] - f[1] + 1)) for f in scan(text).functions]

    def test_a_long_function_is_measured_from_its_signature(self):
        text = "int\nlong_one(int a)\n{\n" + long_body(80) + "\n}\n"
        self.assertEqual(self.lengths(text), [("long_one", 84, False)])

    def test_members_and_constructors_with_initialisers(self):
        text = "struct S {\n  S() : a{1}, b(2) {\n" + long_body(90) + "\n  }\n  int a, b;\n};\n"
        (name, length, dispatch), = self.lengths(text)
        self.assertEqual((name, length, dispatch), ("S", 92, False))

    def test_a_switch_of_short_cases_is_a_dispatch(self):
        cases = "\n".join("    case %d: return run_%d(x);" % (i, i) for i in range(90))
        text = "int pick(int x) {\n  switch (x) {\n" + cases + "\n  }\n  return 0;\n}\n"
        self.assertEqual(self.lengths(text), [("pick", 95, True)])

    def test_a_switch_with_a_long_case_is_no_dispatch(self):
        cases = "\n".join("    case %d: return run_%d(x);" % (i, i) for i in range(80))
        text = "int pick(int x) {\n  switch (x) {\n" + cases + "\n    default:\n" + long_body(8) + "\n  }\n  return 0;\n}\n"
        self.assertFalse(self.lengths(text)[0][2])

    def test_a_table_of_constants_does_not_count(self):
        rows = "\n".join("    {%d, \"row\"}," % i for i in range(100))
        text = "int find(int x) {\n  static const Row rows[] = {\n" + rows + "\n  };\n  return look(rows, x);\n}\n"
        self.assertTrue(self.lengths(text)[0][2])

    def test_a_lambda_body_is_no_table(self):
        # The opening of a lambda's body is no table's, however it is
        # written: its lines are code and count.
        for opening in ("  run([] {", "  auto handler = [] {", "  run([&](int a) {"):
            with self.subTest(opening=opening):
                text = "int main() {\n" + opening + "\n" + long_body(90) + "\n  });\n  return 0;\n}\n"
                self.assertFalse(self.lengths(text)[0][2])

    def test_lambdas_and_blocks_stay_inside_their_function(self):
        text = "void f() {\n  auto g = [](int a) { return a; };\n  if (g(1)) {\n    g(2);\n  }\n}\nvoid h() {}\n"
        self.assertEqual([l[0] for l in self.lengths(text)], ["f", "h"])


if __name__ == "__main__":
    unittest.main()
