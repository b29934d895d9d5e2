#!/usr/bin/env python3
"""Checks that what the documents cite exists.

  CheckDocNames.py SOURCE BUILD NAMES CORPUS [DOCUMENT ...]

Reads README.md and docs/*.md of SOURCE (or the DOCUMENTs given) and checks every name cited in
backticks, the targets of links (beside the document), and the paths, the `--target` programs and
the `-R` CTest patterns of the indented commands:
- a path (a name with a slash) exists in the source tree, in the build tree BUILD, or, on a row
  of a table, under the row's folder; `build/<folder>/...` stands for a build tree laid out as
  BUILD, where a program or a file that the sources name may be missing until it is made;
  `../shared/corpus` stands for CORPUS; a program of BUILD is cited where BUILD makes it;
- a file name without a folder is a file of the source or build tree; one that is not a source
  (a picture, a table, a file the program writes) may instead be named by the sources;
- a CTest entry (`Suite.Name`, where * and <...> match anything) is an entry of BUILD;
- a program (lumdex-*, fuzz_*, *_tests, *_bench, *_testsupport, *_helper) is a target of BUILD
  or declared in a CMake file; a library Lumdex::NAME is the target lumdex_NAME of BUILD;
- any other name (a class, a function, a variable, a package) is a target, an entry, or a word
  of the sources (files other than *.md).
NAMES lists the targets ("target NAME"), the programs' files ("program NAME PATH") and the CTest
entries ("test NAME") that the configuration of BUILD made. Every name that is missing is printed,
and the exit status is 1 then.
"""

import os
import re
import sys

SKIPPED_FOLDERS = {".git", "__pycache__", ".cache"}
SOURCE_EXTENSIONS = {"h", "hpp", "cpp", "c", "def", "cmake", "sh", "py", "in", "md"}
FILE_NAME = re.compile(r"^[\w+-][\w.+-]*\.[a-z][a-z0-9]{0,4}$")
TEST_NAME = re.compile(r"^[A-Z][A-Za-z0-9]*\.[\w*<>.-]+$")
PROGRAM = re.compile(r"^(lumdex-[\w-]+|fuzz_\w+|\w+_(tests|bench|testsupport|helper))$")
IDENTIFIER = re.compile(r"^[A-Za-z_][\w+-]*$")
WORDS = re.compile(r"\w+(?:[-+.]\w+)*")
PLACEHOLDER = re.compile(r"[<>*…$~]")
# Names of other programs that the documents cite and the sources do not use.
OUTSIDE_NAMES = {"CCACHE_DISABLE"}


def walk(top, skipped):
    """os.walk of top without the folders in skipped."""
    for folder, folders, files in os.walk(top):
        folders[:] = [f for f in folders
                      if f not in SKIPPED_FOLDERS and os.path.join(folder, f) not in skipped]
        yield folder, folders, files


def read_words(paths, is_cmake):
    """The words of the text files among paths, and those of the CMake files."""
    words = set()
    cmake_words = set()
    for path in paths:
        try:
            with open(path, "rb") as stream:
                data = stream.read(4 << 20)
        except OSError:
            continue
        if b"\0" in data:
            continue
        found = set(WORDS.findall(data.decode("utf-8", "replace")))
        words |= found
        if is_cmake(path):
            cmake_words |= found
    parts = set()
    for word in words:
        parts.update(re.split(r"[-.+]", word))
        if "-" in word:
            parts.update(re.split(r"[.+]", word))
    return words | parts, cmake_words


class Tree:
    def __init__(self, source, build, names, corpus):
        self.source = source
        self.build = build
        self.corpus = corpus
        self.targets = set()
        self.tests = set()
        self.program_files = {}
        with open(names, encoding="utf-8") as stream:
            for line in stream:
                kind, _, name = line.strip().partition(" ")
                if kind == "program":
                    name, _, file = name.partition(" ")
                    self.program_files[name] = os.path.relpath(file, build)
                else:
                    (self.targets if kind == "target" else self.tests).add(name)
        # The names of the files and folders of both trees; the source files other than *.md.
        self.basenames = set()
        self.folders = set()
        files = []
        build_trees = {build} | {os.path.join(source, f) for f in os.listdir(source)
                                 if f == "build" or f.startswith("build-")}
        for top, skipped in ((source, build_trees), (build, set())):
            for folder, folders, names_in_tree in walk(top, skipped):
                self.folders.update(folders)
                self.basenames.update(names_in_tree)
                if top == source:
                    files += [os.path.join(folder, n) for n in names_in_tree
                              if not n.endswith(".md")]
        self.words, self.cmake_words = read_words(
            files, lambda p: p.endswith(".cmake") or os.path.basename(p) == "CMakeLists.txt")

    def named(self, name):
        return (name in self.targets or name in self.tests or name in self.words or
                name in OUTSIDE_NAMES)

    def path(self, path, row_folder):
        path = path.removeprefix("./").rstrip("/")
        parts = path.split("/")
        if parts[0] == "build" and len(parts) >= 2:
            return self.made(parts[2:], True)
        if path.startswith("../shared/corpus"):
            return os.path.exists(self.corpus + path[len("../shared/corpus"):])
        if len(parts) == 1 and not row_folder:
            return path in self.folders or path in self.words
        if row_folder:
            return any(os.path.exists(os.path.join(base, path))
                       for base in (self.source, os.path.join(self.source, row_folder)))
        return os.path.exists(os.path.join(self.source, path)) or self.made(parts, False)

    def made(self, parts, any_build):
        """Whether a path of the build tree exists, or its folder does (in BUILD, or with any_build,
        as a folder of the sources that a build tree has too) and the sources make it."""
        rest = "/".join(parts)
        folder, name = os.path.split(rest)
        if name in self.program_files:
            return rest == self.program_files[name]
        if not rest or os.path.exists(os.path.join(self.build, rest)):
            return True
        return (not folder or os.path.isdir(os.path.join(self.build, folder)) or
                any_build and os.path.isdir(os.path.join(self.source, folder))) and (
                    name in self.targets or name in self.words or
                    name.rpartition(".")[0] in self.words)

    def file_name(self, name):
        if name in self.basenames:
            return True
        stem, _, extension = name.rpartition(".")
        return extension not in SOURCE_EXTENSIONS and (name in self.words or stem in self.words)

    def test(self, pattern):
        expression = re.compile(
            re.sub(r"<[^>]*>", ".+", re.escape(pattern).replace(r"\<", "<").replace(r"\>", ">")
                   .replace(r"\*", ".*")) + "$")
        return any(expression.match(name) for name in self.tests)

    def program(self, name):
        if name in self.targets or name in self.cmake_words:
            return True
        # A build without benchmarks: the benchmark program of lumdex_add_benchmarks(<stem> ...).
        stem = name.removesuffix("_bench")
        return stem != name and stem in self.cmake_words and not any(
            target.endswith("_bench") for target in self.targets)


def looks_like_path(token):
    first = token.removeprefix("./").split("/")[0]
    return "/" in token and (first in (".", "..") or re.match(r"^[a-z0-9_.][\w.+-]*$", first))


def check_token(tree, token, row_folder):
    """The reason the cited token is missing, or None."""
    token = token.strip().strip(",;:").removesuffix("()")
    if not token or token.startswith(("-", "/", "#")) or PLACEHOLDER.search(token) and (
            not TEST_NAME.match(token)):
        return None
    if " " in token or "\t" in token:
        words = token.split()
        for word in words[1:]:
            word = word.strip("\"'()")
            if looks_like_path(word) and not PLACEHOLDER.search(word):
                reason = check_token(tree, word, row_folder)
                if reason:
                    return reason
        return check_token(tree, words[0].split("(")[0], row_folder)
    if "=" in token:
        return check_token(tree, token.split("=")[0], row_folder)
    if looks_like_path(token):
        return None if tree.path(token, row_folder) else "path"
    if "/" in token:
        return None
    if FILE_NAME.match(token):
        return None if tree.file_name(token) else "file"
    if TEST_NAME.match(token):
        return None if tree.test(token) else "CTest entry"
    if token.startswith("Lumdex::"):
        return None if "lumdex_" + token[len("Lumdex::"):] in tree.targets else "library"
    if "::" in token:
        missing = [part for part in token.split("::") if part and not tree.named(part)]
        return "name" if missing else None
    if PROGRAM.match(token):
        return None if tree.program(token) else "program"
    if IDENTIFIER.match(token) or "." in token:
        return None if tree.named(token) else "name"
    return None


def blocks(lines):
    """(kind, text) for each prose paragraph, table row and command line."""
    paragraph = []
    fenced = False
    for line in lines + [""]:
        if line.startswith("```"):
            fenced = not fenced
            continue
        code = fenced or line.startswith("    ") and (not paragraph)
        if code or not line.strip() or line.startswith("|"):
            if paragraph:
                yield "prose", " ".join(paragraph)
                paragraph = []
            if code:
                yield "code", line
            elif line.startswith("|"):
                yield "row", line
        else:
            paragraph.append(line.strip())


def check_document(tree, path):
    with open(path, encoding="utf-8") as stream:
        lines = stream.read().split("\n")
    missing = []
    folder_of_document = os.path.dirname(path)
    for kind, text in blocks(lines):
        if kind == "code":
            words = text.split("#")[0].split()
            for index, word in enumerate(words):
                before = words[index - 1] if index else ""
                if before == "--target":
                    if not tree.program(word):
                        missing.append(("program", word))
                elif before == "-R":
                    if not any(re.search(word.strip("'\""), name) for name in tree.tests):
                        missing.append(("CTest entry", word))
                elif looks_like_path(word) and not re.search(r"[=()'\"<*$]", word):
                    if not tree.path(word, None):
                        missing.append(("path", word))
            continue
        row_folder = None
        if kind == "row":
            cells = text.split("|")
            if len(cells) > 2:
                folder = re.fullmatch(r"\s*`([^`]+)/`\s*", cells[2])
                row_folder = folder.group(1) if folder else None
        for token in re.findall(r"`([^`]+)`", text):
            reason = check_token(tree, token, row_folder)
            if reason:
                missing.append((reason, token))
        for target in re.findall(r"\]\(([^)#\s]+)[^)]*\)", re.sub(r"`[^`]*`", "", text)):
            if "://" not in target and not os.path.exists(os.path.join(folder_of_document, target)):
                missing.append(("link", target))
    return missing


def main(argv):
    if len(argv) < 5:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    source, build, names, corpus = (os.path.abspath(a) for a in argv[1:5])
    documents = argv[5:]
    if not documents:
        documents = [os.path.join(source, "README.md")]
        docs = os.path.join(source, "docs")
        documents += sorted(os.path.join(docs, n) for n in os.listdir(docs) if n.endswith(".md"))
    tree = Tree(source, build, names, corpus)
    status = 0
    for document in documents:
        for reason, token in dict.fromkeys(check_document(tree, document)):
            print(f"{os.path.relpath(document, source)}: missing {reason} `{token}`")
            status = 1
    print("checked " + ", ".join(os.path.relpath(d, source) for d in documents))
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
