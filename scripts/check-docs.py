#!/usr/bin/env python3
"""Keeps README.md and docs/tools.md true to the tools.

  scripts/check-docs.py BIN_DIR [PICTURES_DIR]
  scripts/check-docs.py --maps [MAP...]

1. Every tool that README.md's tool table or a heading of docs/tools.md
   names is a program in BIN_DIR.
2. Every option that docs/tools.md names in a tool's option table, or that
   an example of README.md's tool table gives, is one the tool's -help text
   lists (the few options the tools take without listing them are named in
   UNLISTED, with the reason).
3. Every line of docs/tools.md that begins with "$ " runs, in the order
   given, in one shell in a scratch folder with the tools on the PATH, a
   stand-in database server ($PORT, $DB) and dialog server ($DLGPORT)
   started, and VARNICA_REGISTRY pointing at the example collating
   sequences; a line ending in "# exit N" must end with status N, every
   other line with 0, and one whose comment says 'prints "TEXT"' (as in
   "# exit 1, prints "no name after"") must print TEXT on standard output
   or standard error.
4. Every path of the tree that README.md or a page of docs/ names
   (scripts/..., examples/..., tests/..., ...) exists, and every picture
   they show is in docs/pictures/.
5. Every file name (name.h, name.cpp) and every identifier (a name with
   a capital or an underscore, "idb_*" for a prefix) that
   docs/architecture.md gives in backticks is in the tree's sources.
6. The maps of the rooms (MAPS: the README.md of a workbench room) hold
   against the code as rule 5 holds docs/architecture.md, and more: each
   file they name in backticks is a file of the tree (a bare name is looked
   for in the map's folder and below it), each identifier is in the tree's
   sources, and each function they name as `Class::Function` is written so
   in a source (its definition), so that a walk a map gives fails here
   when a function of it is renamed away.
   scripts/check-docs.py --maps checks only this, without a build.
7. With PICTURES_DIR (where scripts/pictures.sh has just made its
   pictures): it made exactly the pictures of docs/pictures/, so that each
   committed picture can be made again with one command.
Exits 0 when all holds, else 1 with what failed.
"""
import fnmatch
import glob
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

TOP = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

# Options a tool takes without naming them in its usage text.
UNLISTED = {
    ("probebase", "-m"): "opens for management; the usage table leaves it out",
}
# Options every tool takes.
COMMON = {"-help", "-version"}


def fail(problems, text):
    problems.append(text)


def read(path):
    with open(path, encoding="utf-8") as f:
        return f.read()


def help_text(bin_dir, tool, cache):
    if tool not in cache:
        run = subprocess.run([os.path.join(bin_dir, tool), "-help"], capture_output=True, text=True,
                             errors="replace", timeout=30, stdin=subprocess.DEVNULL)
        cache[tool] = run.stdout + run.stderr
    return cache[tool]


def option_listed(text, option):
    # A usage line names an option as " -x" or "[-x" followed by a blank, a
    # bracket or the line's end (" -x[opt]", " -debug[n]", "[-v]"); "-xo"
    # is the option "-x" with its argument "o" when the usage lists "-x[".
    def named(name, after):
        return re.search(r"(^|[\s\[])" + re.escape(name) + after, text, re.M) is not None
    return named(option, r"(\s|\[|\]|$)") or (len(option) > 2 and named(option[:2], r"\["))


def readme_tools(readme):
    """(tool, example) of every row of README's tool table."""
    rows = []
    for line in readme.splitlines():
        m = re.match(r"\|\s*`([a-z]+)`[^|]*\|[^|]*\|\s*`([^`]*)`", line)
        if m:
            rows.append((m.group(1), m.group(2)))
    return rows


def tools_sections(doc):
    """{heading tools: [option, ...]} from the option tables of docs/tools.md."""
    sections = {}
    current = None
    for line in doc.splitlines():
        h = re.match(r"###\s+(.*)", line)
        if h:
            current = tuple(t.strip() for t in h.group(1).split(","))
            sections[current] = []
            continue
        if current and line.startswith("| `-"):
            first = line.split("|")[1]
            sections[current] += re.findall(r"`(-[A-Za-z]+)", first)
    return sections


def check_names(bin_dir, problems):
    cache = {}
    readme = read(os.path.join(TOP, "README.md"))
    doc = read(os.path.join(TOP, "docs", "tools.md"))
    for tool, example in readme_tools(readme):
        if not os.access(os.path.join(bin_dir, tool), os.X_OK):
            fail(problems, f"README.md names the tool {tool}, which the build does not make")
            continue
        words = example.split()
        if words and words[0] == tool:
            for word in (w.strip("[]") for w in words[1:]):
                if re.fullmatch(r"-[A-Za-z]+", word) and word not in COMMON and (tool, word) not in UNLISTED:
                    if not option_listed(help_text(bin_dir, tool, cache), word):
                        fail(problems, f"README.md gives {tool} {word}, which '{tool} -help' does not list")
    for tools, options in tools_sections(doc).items():
        for tool in tools:
            if not os.access(os.path.join(bin_dir, tool), os.X_OK):
                fail(problems, f"docs/tools.md has a section on {tool}, which the build does not make")
        for option in options:
            if option in COMMON or any((t, option) in UNLISTED for t in tools):
                continue
            if not any(option_listed(help_text(bin_dir, t, cache), option) for t in tools
                       if os.access(os.path.join(bin_dir, t), os.X_OK)):
                fail(problems, f"docs/tools.md names {option} of {', '.join(tools)}, which no '-help' lists")


# A path of the tree as the documents name it: a top folder, then the rest.
TREE_PATH = re.compile(r"(?<![\w./-])((?:scripts|examples|tests|docs|workbench|bench|platform|language|database"
                       r"|dialogs|cmake)/[A-Za-z0-9_./-]*)")
PICTURE = re.compile(r"!\[[^\]]*\]\(([^)]+)\)")


def documents():
    pages = [os.path.join(TOP, "README.md")]
    docs = os.path.join(TOP, "docs")
    pages += sorted(os.path.join(docs, f) for f in os.listdir(docs) if f.endswith(".md"))
    return pages


def check_paths(problems, pictures_dir):
    committed = set(f for f in os.listdir(os.path.join(TOP, "docs", "pictures")) if f.endswith(".png"))
    for page in documents():
        text = read(page)
        name = os.path.relpath(page, TOP)
        for m in TREE_PATH.finditer(text):
            path = m.group(1).rstrip(".,")
            if not os.path.exists(os.path.join(TOP, path)):
                fail(problems, f"{name} names {path}, which is not in the tree")
        for m in PICTURE.finditer(text):
            shown = os.path.normpath(os.path.join(os.path.dirname(page), m.group(1)))
            if os.path.dirname(shown) != os.path.join(TOP, "docs", "pictures") or not os.path.exists(shown):
                fail(problems, f"{name} shows {m.group(1)}, which is not a picture of docs/pictures/")
    if pictures_dir:
        made = set(f for f in os.listdir(pictures_dir) if f.endswith(".png"))
        for f in sorted(committed - made):
            fail(problems, f"docs/pictures/{f} is not made by scripts/pictures.sh")
        for f in sorted(made - committed):
            fail(problems, f"scripts/pictures.sh makes {f}, which docs/pictures/ does not hold")


SOURCE_SUFFIXES = (".h", ".cpp", ".c", ".y", ".l")


def check_architecture(problems):
    text = read(os.path.join(TOP, "docs", "architecture.md"))
    files, sources = set(), []
    for room in ("platform", "language", "database", "workbench", "dialogs", "tests", "bench"):
        for folder, _, names in os.walk(os.path.join(TOP, room)):
            for n in names:
                if n.endswith(SOURCE_SUFFIXES):
                    path = os.path.join(folder, n)
                    files.add(os.path.relpath(path, TOP))
                    sources.append(path)
    words = None
    for name in sorted(set(re.findall(r"`([^`\s]+)`", text))):
        if name.endswith(SOURCE_SUFFIXES):
            if not any(f == name or f.endswith("/" + name) for f in files):
                fail(problems, f"docs/architecture.md names {name}, which no source file is")
        elif re.fullmatch(r"[A-Za-z_]\w*\*?", name) and re.search(r"[A-Z_]", name):
            if words is None:
                words = set()
                for path in sources:
                    words.update(re.findall(r"[A-Za-z_]\w*", read(path)))
            prefix = name.rstrip("*")
            found = any(w.startswith(prefix) for w in words) if name.endswith("*") else name in words
            if not found:
                fail(problems, f"docs/architecture.md names {name}, which the sources do not")


# The rooms whose maps are held against the code.
MAPS = ["workbench/dialogs/README.md", "workbench/editor/README.md", "workbench/programs/README.md",
        "workbench/shell/README.md", "workbench/debugger/README.md"]


def source_files():
    found = []
    for room in ("platform", "language", "database", "workbench", "dialogs", "tests", "bench"):
        for folder, _, names in os.walk(os.path.join(TOP, room)):
            found += [os.path.join(folder, n) for n in names if n.endswith(SOURCE_SUFFIXES)]
    return found


def check_maps(problems, maps=None):
    sources = source_files()
    texts = {path: read(path) for path in sources}
    words = set()
    for text in texts.values():
        words.update(re.findall(r"[A-Za-z_]\w*", text))
    for folder, _, names in os.walk(os.path.join(TOP, "workbench")):
        if "CMakeLists.txt" in names:  # the libraries the maps name
            words.update(re.findall(r"[A-Za-z_]\w*", read(os.path.join(folder, "CMakeLists.txt"))))
    rel = [os.path.relpath(p, TOP) for p in sources]

    def is_file(folder, name):
        bare = name.rstrip("/")
        here = os.path.relpath(folder, TOP)
        for base in (here, "", "workbench"):
            if glob.glob(os.path.join(TOP, base, bare)):
                return True
        return any(p.startswith(here + "/") and fnmatch.fnmatch(p, "*/" + bare) for p in rel)

    def member_of(cls, member):
        # Defined as Class::Member, or declared in the class's own header.
        if any(f"{cls}::{member}" in text for text in texts.values()):
            return True
        declares = re.compile(r"\b(?:class|struct)\s+" + re.escape(cls) + r"\b[^;]*?\{")
        member_word = re.compile(r"\b" + re.escape(member) + r"\b")
        return any(declares.search(text) and member_word.search(text) for text in texts.values())

    for page in maps or MAPS:
        path = os.path.join(TOP, page)
        if not os.path.exists(path):
            fail(problems, f"{page}, a room's map, is not in the tree")
            continue
        folder = os.path.dirname(path)
        for name in sorted(set(re.findall(r"`([^`\s]+)`", read(path)))):
            if name.endswith(SOURCE_SUFFIXES) or name.endswith("/"):
                if not is_file(folder, name):
                    fail(problems, f"{page} names {name}, which is not a file of the tree")
            elif re.fullmatch(r"[A-Za-z_]\w*(::~?[A-Za-z_]\w*)+(\(\))?", name):
                parts = name.removesuffix("()").split("::")
                if not member_of("::".join(parts[:-1]).split("::")[-1], parts[-1]):
                    fail(problems, f"{page} names {name}, which no source defines")
            elif re.fullmatch(r"[A-Za-z_]\w*(\*|\(\))?", name) and re.search(r"[A-Z_]", name):
                word = name.removesuffix("()").rstrip("*")
                if name.endswith("*"):
                    found = any(w.startswith(word) for w in words)
                elif word.startswith("_"):  # the end of a name given just before (`Kind_A`, `_B`)
                    found = any(w.endswith(word) for w in words)
                else:
                    found = word in words
                if not found:
                    fail(problems, f"{page} names {name}, which the sources do not")


def start_peer(bin_dir, work, name, args=()):
    port_file = os.path.join(work, name + ".port")
    out = open(port_file, "w")
    proc = subprocess.Popen([os.path.join(bin_dir, name), *args], stdout=out, stderr=subprocess.DEVNULL,
                            stdin=subprocess.DEVNULL, cwd=work)
    for _ in range(100):
        with open(port_file) as f:
            first = f.readline().strip()
        if first:
            return proc, first
        time.sleep(0.1)
    proc.kill()
    raise RuntimeError(f"{name} did not say its port")


# The comment that ends an example: "exit N" and 'prints "TEXT"', separated
# by commas.
_ONE = r'(?:exit\s+\d+|prints\s+"[^"]*")'
DIRECTIVES = re.compile(r"\s#\s*(" + _ONE + r"(?:\s*,\s*" + _ONE + r")*)\s*$")
DIRECTIVE = re.compile(r'exit\s+(\d+)|prints\s+"([^"]*)"')


def check_examples(bin_dir, problems):
    doc = read(os.path.join(TOP, "docs", "tools.md"))
    lines = [line[2:] for line in doc.splitlines() if line.startswith("$ ")]
    work = tempfile.mkdtemp(prefix="varnica-docs-")
    peers = []
    try:
        os.symlink(os.path.join(TOP, "examples"), os.path.join(work, "examples"))
        os.symlink(os.path.dirname(os.path.abspath(bin_dir)), os.path.join(work, "build"))
        os.makedirs(os.path.join(work, "reg"))
        with open(os.path.join(work, "reg", "user.reg"), "w") as f:
            lib = os.path.join(TOP, "examples", "schemas", "lib")
            f.write('REGEDIT4\n\n[HKEY_CURRENT_USER\\Software\\Orvantis\\QX Varnica\\Directories]\n'
                    f'"lib"="{lib}"\n')
        db, port = start_peer(bin_dir, work, "dbserver")
        dlg, dlgport = start_peer(bin_dir, work, "dlgserver")
        peers += [db, dlg]
        env = dict(os.environ, PATH=os.path.abspath(bin_dir) + os.pathsep + os.environ.get("PATH", ""),
                   PORT=port, DLGPORT=dlgport, DB=f"127.0.0.1:{port}/ORDERS",
                   VARNICA_REGISTRY=os.path.join(work, "reg"))
        for line in lines:
            want, texts = 0, []
            m = DIRECTIVES.search(line)
            if m:
                for d in DIRECTIVE.finditer(m.group(1)):
                    if d.group(1):
                        want = int(d.group(1))
                    else:
                        texts.append(d.group(2))
            try:
                run = subprocess.run(["bash", "-c", line], cwd=work, env=env, capture_output=True, text=True,
                                     errors="replace", timeout=120, stdin=subprocess.DEVNULL)
            except subprocess.TimeoutExpired:
                fail(problems, f"docs/tools.md: '$ {line}' did not end within 120 s")
                continue
            if run.returncode != want:
                tail = (run.stderr or run.stdout).strip().splitlines()[-3:]
                fail(problems, f"docs/tools.md: '$ {line}' ended with {run.returncode}, not {want}: "
                               + " / ".join(tail))
            for text in texts:
                if text not in run.stdout and text not in run.stderr:
                    fail(problems, f"docs/tools.md: '$ {line}' did not print \"{text}\"")
    finally:
        for p in peers:
            p.kill()
            p.wait()
        shutil.rmtree(work, ignore_errors=True)
    return len(lines)


def report(problems, passed):
    """Prints the problems found, or what passed: the exit status."""
    for p in problems:
        print(p, file=sys.stderr)
    if problems:
        return 1
    print(passed)
    return 0


def main():
    if sys.argv[1:2] == ["--maps"]:
        problems = []
        check_maps(problems, sys.argv[2:] or None)
        return report(problems, "maps: every file, name and function the rooms' maps give is in the tree")
    if len(sys.argv) not in (2, 3):
        print("usage: check-docs.py BIN_DIR [PICTURES_DIR] | check-docs.py --maps [MAP...]", file=sys.stderr)
        return 2
    bin_dir = sys.argv[1]
    problems = []
    check_names(bin_dir, problems)
    check_paths(problems, sys.argv[2] if len(sys.argv) == 3 else None)
    check_architecture(problems)
    check_maps(problems)
    ran = check_examples(bin_dir, problems)
    return report(problems, f"docs: every tool, option, path and picture named is there; {ran} examples ran")


if __name__ == "__main__":
    sys.exit(main())
