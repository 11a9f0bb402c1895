#!/usr/bin/env python3
"""Keeps state with its owner and functions short in the production code.

Fails on
  - a mutable variable that lives for the whole process: at namespace scope,
    a static member of a class, or a `static` inside a function, that is not
    const or constexpr, unless a README.md of its folder or of a folder above
    it (up to its top folder) names it with its file, in backticks, with
    its reason: `file.cpp: name` or `file.cpp: owner::name` (the class or
    function it lives in), the file's path taken from the README's folder;
    several names of one file go in one entry, `file.cpp: a, b`. A name
    alone allows nothing: another file's variable of the same name is
    another variable;
  - a function longer than 80 lines, from the first line of its signature to
    its closing brace, that is not a dispatch: a switch whose cases each only
    call or return, or a table of constants that makes up its length.

Tests, fuzz targets, benchmarks, the stand-ins of tests/peers and the
examples are not production code and are not checked.

  scripts/check-state.py [--root DIR] [PATH...]   check every tracked file,
                                                  or those under the PATHs
"""

import argparse
import os
import re
import subprocess
import sys

MAX_FUNCTION_LINES = 80
# The longest case of a switch that still counts as dispatch, in lines.
MAX_DISPATCH_CASE_LINES = 6
SOURCE_SUFFIXES = (".c", ".cc", ".cpp", ".h", ".hpp")
NOT_PRODUCTION = re.compile(r"(^|/)(tests|fuzz)/|^bench/|^examples/")


def blank_out(text):
    """Returns the text with comments, string and character literals and
    preprocessor lines turned into blanks, line ends kept."""
    out = []
    i = 0
    n = len(text)
    at_line_start = True
    while i < n:
        c = text[i]
        if at_line_start:
            j = i
            while j < n and text[j] in " \t":
                j += 1
            if j < n and text[j] == "#":
                # A directive runs to a line end that is not escaped.
                while j < n and text[j] != "\n":
                    if text[j] == "\\" and j + 1 < n and text[j + 1] == "\n":
                        out.append("\n")
                        j += 2
                        continue
                    j += 1
                i = j
                continue
            at_line_start = False
        if c == "\n":
            out.append(c)
            at_line_start = True
            i += 1
        elif text.startswith("//", i):
            while i < n and text[i] != "\n":
                i += 1
        elif text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
        elif c == "R" and text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            delim_end = text.find("(", i + 2)
            delim = text[i + 2:delim_end]
            end = text.find(")" + delim + '"', delim_end)
            end = n if end < 0 else end + len(delim) + 2
            out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
            i = end
        elif c == '"' or (c == "'" and not (i > 0 and text[i - 1].isalnum() and i + 1 < n and text[i + 1].isalnum())):
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + " " * max(0, min(j, n) - i - 1) + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def top_level(text, opening="(<[", closing=")>]"):
    """Returns the text with every bracketed part blanked."""
    depth = 0
    out = []
    for c in text:
        if c in "([":
            depth += 1
            out.append(" ")
        elif c in ")]":
            depth = max(0, depth - 1)
            out.append(" ")
        else:
            out.append(" " if depth else c)
    return "".join(out)


NAMESPACE = re.compile(r"^(inline\s+)?namespace\b")
EXTERN_C = re.compile(r'^extern\s*""')
TYPE_HEAD = re.compile(r"^(template\s*<.*>\s*)?(typedef\s+)?(class|struct|union|enum)\b")
TEMPLATE_HEAD = re.compile(r"^template\s*<")
FUNCTION_TAIL = re.compile(
    r"\)\s*(const|volatile|noexcept(\s*\([^)]*\))?|override|final|mutable|&&|&|"
    r"->\s*[\w:<>,\s\*&]+|requires\b.*)*\s*$"
)
INIT_LIST = re.compile(r"\)\s*(noexcept\s*)?:(?!:)")
ACCESS = re.compile(r"^(public|private|protected)\s*:(?!:)")
NOT_VARIABLE = re.compile(
    r"^(using|typedef|template|friend|static_assert|namespace|class|struct|union|enum|"
    r"return|goto|break|continue|case|default|operator|Q_OBJECT|Q_PROPERTY|"
    r"Q_DECLARE\w*)\b"
)
WORD = re.compile(r"[A-Za-z_]\w*")


def strip_template(head):
    """Returns a declaration's head without its template<...> prefixes."""
    while TEMPLATE_HEAD.match(head):
        depth = 0
        for k, ch in enumerate(head):
            if ch == "<":
                depth += 1
            elif ch == ">":
                depth -= 1
                if depth == 0:
                    head = head[k + 1:].strip()
                    break
        else:
            break
    return head


def declared_names(decl):
    """Returns the names a variable declaration declares: one per
    declarator (`static int a = 0, b;` declares a and b)."""
    pointer = function_pointer(decl)
    if pointer:
        return [pointer.group(1)]
    flat = top_level(decl)
    # Template arguments hold commas that separate no declarators.
    while True:
        shorter = re.sub(r"<[^<>]*>", " ", flat)
        if shorter == flat:
            break
        flat = shorter
    names = []
    for part in flat.split(","):
        part = re.sub(r"\{.*", "", part.split("=", 1)[0])
        words = WORD.findall(part)
        if words:
            names.append(words[-1])
    return names


def declarators(decl):
    """The declaration once per declarator, each with the first one's type:
    `static const char *a, b` gives `static const char *a` and
    `static const char  b`."""
    names = declared_names(decl)
    if len(names) < 2 or function_pointer(decl):
        return [(n, decl) for n in names]
    flat = top_level(decl)
    first = flat.split(",", 1)[0].split("=", 1)[0]
    head = first[: first.rfind(names[0])]
    base = re.sub(r"[\*&\s]+$", "", head)
    out = [(names[0], decl.split(",", 1)[0])]
    rest = decl[len(flat.split(",", 1)[0]) + 1 :]
    for name, part in zip(names[1:], rest.split(",")):
        out.append((name, base + " " + part.strip()))
    return out


def is_const_object(decl):
    """True when the object a declaration makes cannot change."""
    flat = top_level(decl).split("=", 1)[0]
    flat = re.sub(r"\{.*", "", flat)
    if re.search(r"\b(constexpr|consteval)\b", flat):
        return True
    flat = re.sub(r"<[^<>]*>", " ", flat)
    flat = re.sub(r"<[^<>]*>", " ", flat)
    stars = [m.end() for m in re.finditer(r"[\*&]", flat)]
    if stars:
        after = flat[stars[-1]:]
        if re.search(r"\bconst\b", after):
            return True
        # A reference names one object for good; what it names is its owner's.
        return flat[stars[-1] - 1] == "&"
    return bool(re.search(r"\bconst\b", flat))


def depth_at(text, offset):
    depth = 0
    for c in text[:offset]:
        if c == "(":
            depth += 1
        elif c == ")":
            depth -= 1
    return depth


def function_pointer(decl):
    """The match of a declarator that makes a pointer to a function."""
    for m in re.finditer(r"\(\s*\*\s*(\w+)\s*\)\s*\(", decl):
        if depth_at(decl, m.start()) == 0:
            return m
    return None


def looks_like_function_declaration(decl):
    if re.search(r"\)[\s\w]*=\s*(default|delete|0)\s*$", decl):
        return True
    head = decl.split("=", 1)[0]
    if function_pointer(head):
        return False
    if "(" not in head:
        return False
    if "=" in top_level(decl).split("(")[0]:
        return False
    # Foo name(args) makes an object; a declaration names parameter types.
    return True


class Scanner:
    def __init__(self, path, text):
        self.path = path
        self.src = blank_out(text)
        self.lines = self.src.split("\n")
        self.functions = []  # (name, first, last, body_text)
        self.statics = []  # (name, line, where)

    def run(self):
        # Each frame: kind, header text, header start offset, paren depth,
        # brace offset.
        src = self.src
        stack = [["namespace", "", None, 0, 0, None, None]]
        line_of = []
        line = 1
        for c in src:
            line_of.append(line)
            if c == "\n":
                line += 1
        self.line_of = line_of
        for i, c in enumerate(src):
            frame = stack[-1]
            if c == "(" or c == "[":
                frame[3] += 1
            elif c == ")" or c == "]":
                frame[3] = max(0, frame[3] - 1)
            if c == "{":
                stack.append(self.open_brace(frame, i))
                continue
            if c == "}":
                if len(stack) == 1:
                    continue
                closed = stack.pop()
                outer = stack[-1]
                if closed[0] == "function":
                    self.close_function(closed, i)
                if closed[0] in ("expr", "init", "type-init"):
                    outer[1] += "{}"
                elif closed[0] == "class":
                    outer[1] += "{}"
                else:
                    outer[1] = ""
                    outer[2] = None
                continue
            if c == ";" and frame[3] == 0:
                self.end_statement(stack, frame)
                frame[1] = ""
                frame[2] = None
                continue
            if frame[2] is None and not c.isspace():
                frame[2] = i
            frame[1] += c
            if frame[0] == "class":
                stripped = frame[1].strip()
                if ACCESS.match(stripped) and stripped.endswith(":"):
                    frame[1] = ""
                    frame[2] = None

    def open_brace(self, frame, offset):
        kind = frame[0]
        header = frame[1].strip()
        start = frame[2] if frame[2] is not None else offset
        if kind in ("expr", "init", "type-init") or frame[3] > 0:
            return ["init", "", None, 0, offset, None, None]
        head = strip_template(header)
        if TYPE_HEAD.match(head) and "=" not in top_level(head):
            frame[1] = ""
            frame[2] = None
            return ["class", "", None, 0, offset, None, None]
        if kind in ("function", "block"):
            if re.match(r"^(static|thread_local)\b", header) and not FUNCTION_TAIL.search(header):
                return ["init", "", None, 0, offset, None, None]
            frame[1] = ""
            frame[2] = None
            return ["block", "", None, 0, offset, None, None]
        if NAMESPACE.match(head) or EXTERN_C.match(head):
            frame[1] = ""
            frame[2] = None
            return ["namespace", "", None, 0, offset, None, None]
        flat = top_level(head)
        if "=" in flat.replace("==", "").replace("operator=", "") or head.endswith("="):
            if not FUNCTION_TAIL.search(head) or re.search(r"=\s*$", head):
                return ["type-init", "", None, 0, offset, None, None]
        if INIT_LIST.search(head) and re.search(r"[\w>]\s*$", head) and not FUNCTION_TAIL.search(head):
            return ["expr", "", None, 0, offset, None, None]
        if FUNCTION_TAIL.search(head) or (INIT_LIST.search(head) and re.search(r"[\)\}]\s*$", head)):
            return ["function", "", None, 0, offset, header, start]
        return ["type-init", "", None, 0, offset, None, None]

    def close_function(self, frame, offset):
        header, start, brace = frame[5], frame[6], frame[4]
        name_part = header.split("(")[0]
        names = re.findall(r"[~\w:]+(?:operator\s*\S+)?", name_part)
        name = names[-1] if names else "?"
        first = self.line_of[start if start is not None else brace]
        last = self.line_of[offset]
        body = self.src[brace + 1:offset]
        self.functions.append((name, first, last, body, self.line_of[brace]))

    def end_statement(self, stack, frame):
        kind = frame[0]
        decl = frame[1].strip()
        if not decl or frame[2] is None:
            return
        line = self.line_of[frame[2]]
        if kind == "namespace":
            if NOT_VARIABLE.match(decl) or re.match(r"^extern\b", decl):
                return
            if looks_like_function_declaration(decl):
                return
            if re.match(r"^[A-Z_][A-Z0-9_]*\s*\(", decl):
                return  # a macro's use
            self.add_statics(decl, line, "namespace scope")
        elif kind == "class":
            if not re.match(r"^((inline|thread_local)\s+)*static\b", decl):
                return
            if looks_like_function_declaration(decl):
                return
            self.add_statics(decl, line, "class static")
        elif kind in ("function", "block"):
            if not re.match(r"^(static|thread_local)\b", decl) or decl.startswith("static_assert"):
                return
            self.add_statics(decl, line, "static in a function")

    def add_statics(self, decl, line, where):
        for name, one in declarators(decl):
            if not is_const_object(one):
                self.statics.append((name, line, where))


def is_dispatch(body, length):
    """True when a long function is a switch of short cases, or a table of
    constants makes up what it has over the limit."""
    lines = [l for l in body.split("\n") if l.strip()]
    table = 0
    in_table = 0
    for l in body.split("\n"):
        stripped = l.strip()
        if in_table:
            table += 1
            in_table += stripped.count("{") - stripped.count("}")
            continue
        # A table of constants opens with "= {": a lambda's body ("[] {",
        # "[&](int a) {") is code, however long.
        if re.search(r"=\s*\{\s*$|\[\]\s*=\s*\{", stripped):
            table += 1
            in_table = stripped.count("{") - stripped.count("}")
    if length - table <= MAX_FUNCTION_LINES:
        return True
    if "switch" not in body:
        return False
    longest = 0
    current = 0
    outside = 0
    in_switch = False
    for l in lines:
        stripped = l.strip()
        if re.match(r"^switch\b", stripped):
            in_switch = True
            continue
        if not in_switch:
            outside += 1
            continue
        if re.match(r"^(case\b.*|default\s*):", stripped):
            longest = max(longest, current)
            current = 0
            continue
        if stripped in ("{", "}", "break;", "};") or re.match(r"^return\b[^;]*;$", stripped):
            continue
        current += 1
    longest = max(longest, current)
    return longest <= MAX_DISPATCH_CASE_LINES and outside <= MAX_FUNCTION_LINES // 4


ALLOWANCE = re.compile(r"^([\w./+-]+\.(?:c|cc|cpp|h|hpp)):\s*(.+)$")


def readme_allowances(root, path, cache):
    """The names the README.md files of the file's folder and the folders
    above it (up to its top folder) allow in that file: the entries
    `file: name, owner::name` whose file, taken from the README's folder,
    is this one; each name as its last part (`owner::name` gives name)."""
    names = set()
    folder = os.path.dirname(path)
    while folder:
        if folder not in cache:
            entries = []
            readme = os.path.join(root, folder, "README.md")
            if os.path.exists(readme):
                with open(readme, encoding="utf-8", errors="replace") as f:
                    text = f.read()
                # A code span may run over a line end, as Markdown's do.
                for quoted in re.findall(r"`([^`]+)`", text):
                    m = ALLOWANCE.match(" ".join(quoted.split()))
                    if not m:
                        continue
                    file = os.path.normpath(os.path.join(folder, m.group(1)))
                    for name in m.group(2).split(","):
                        name = name.strip()
                        if name:
                            entries.append((file, re.split(r"::", name)[-1]))
            cache[folder] = entries
        names |= {name for file, name in cache[folder] if file == os.path.normpath(path)}
        folder = os.path.dirname(folder)
    return names


def tracked_files(root, paths):
    out = subprocess.run(
        ["git", "-C", root, "ls-files", "--cached", "--others", "--exclude-standard", "--"]
        + (list(paths) if paths else ["."]),
        check=True,
        capture_output=True,
        text=True,
    ).stdout.split("\n")
    return sorted(
        f for f in out if f.endswith(SOURCE_SUFFIXES) and not NOT_PRODUCTION.search(f) and not f.startswith("tests/")
    )


def check_file(root, path, cache):
    """The complaints about one file of the tree, each a line."""
    with open(os.path.join(root, path), encoding="utf-8", errors="replace") as f:
        scanner = Scanner(path, f.read())
    scanner.run()
    complaints = []
    named = readme_allowances(root, path, cache) if scanner.statics else set()
    for name, line, where in scanner.statics:
        if name not in named:
            complaints.append(
                f"  {path}:{line}: mutable {where} `{name}` (give it an owner, or name it in a README.md "
                f"with its file and reason: `{os.path.basename(path)}: {name}`)"
            )
    for name, first, last, body, _ in scanner.functions:
        length = last - first + 1
        if length > MAX_FUNCTION_LINES and not is_dispatch(body, length):
            complaints.append(
                f"  {path}:{first}: function `{name}` is {length} lines (over {MAX_FUNCTION_LINES}: make steps with names)"
            )
    return complaints


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--root", default=os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
    parser.add_argument("paths", nargs="*")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    cache = {}
    failures = 0
    files = tracked_files(root, args.paths)
    for path in files:
        if not os.path.exists(os.path.join(root, path)):
            continue
        for complaint in check_file(root, path, cache):
            print(complaint)
            failures += 1
    if failures:
        print(f"state: {failures} place(s) keep state without an owner or run too long")
        return 1
    print(f"state: {len(files)} files keep their state with its owner, every function at most {MAX_FUNCTION_LINES} lines or a dispatch")
    return 0


if __name__ == "__main__":
    sys.exit(main())
