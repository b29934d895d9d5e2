"""Checks with ezdxf, a peer reader, what the DXF writer writes.

    ezdxf_check.py make-chinese OUT
        writes an R2000 DXF file of code page ANSI_1252 with two layers and a block named in
        Chinese, a TEXT, an MTEXT and an ATTRIB of Chinese text (ezdxf writes what the code page
        cannot hold as \\U+XXXX);
    ezdxf_check.py chinese FILE [--names]
        checks that the texts of FILE (and with --names its layer and block names) are those
        strings again; a name too long for the escapes of a release up to R14 may keep only its
        first characters (at least 4);
    ezdxf_check.py count FILE TYPE N
        checks that FILE holds N entities of the DXF type TYPE in its layouts and blocks.
Prints what differs and exits with 1, else 0.
"""

import re
import sys

import ezdxf

TEXT = "中文 é ⌀"
MTEXT = "中文 mtext"
ATTRIB = "中文 attrib"
LAYER = "中文层"
# Longer than the 31 bytes of a name of R14 and older as escapes.
LONG_LAYER = "建筑-墙体-轮廓"
BLOCK = "中文块"


def decoded(text):
    """The string with its \\U+XXXX escapes as the characters they stand for."""
    return re.sub(r"\\U\+([0-9A-Fa-f]{4})", lambda match: chr(int(match.group(1), 16)), text)


def make(path):
    document = ezdxf.new("R2000")
    document.header["$DWGCODEPAGE"] = "ANSI_1252"
    document.layers.add(LAYER)
    document.layers.add(LONG_LAYER)
    block = document.blocks.new(BLOCK)
    block.add_line((0, 0), (1, 1))
    block.add_attdef("TAG", (0, 0), dxfattribs={"text": "x"})
    space = document.modelspace()
    space.add_text(TEXT, dxfattribs={"layer": LAYER})
    space.add_mtext(MTEXT, dxfattribs={"insert": (0, 5)})
    space.add_blockref(BLOCK, (10, 0)).add_attrib("TAG", ATTRIB, (10, 0))
    document.saveas(path)


def check(path, names):
    document = ezdxf.readfile(path)
    texts = set()
    for block in document.blocks:
        for entity in block:
            kind = entity.dxftype()
            if kind == "TEXT":
                texts.add(decoded(entity.dxf.text))
            elif kind == "MTEXT":
                texts.add(decoded(entity.plain_text()))
            elif kind == "INSERT":
                texts.update(decoded(attribute.dxf.text) for attribute in entity.attribs)
    problems = ["no text %r (texts: %r)" % (text, sorted(texts))
                for text in (TEXT, MTEXT, ATTRIB) if text not in texts]
    if names:
        layers = {decoded(layer.dxf.name) for layer in document.layers}
        blocks = {decoded(block.name) for block in document.blocks}
        if LAYER not in layers:
            problems.append("no layer %r (layers: %r)" % (LAYER, sorted(layers)))
        if not any(len(layer) >= 4 and LONG_LAYER.startswith(layer) for layer in layers):
            problems.append("no layer %r or its start (layers: %r)" % (LONG_LAYER, sorted(layers)))
        if BLOCK not in blocks:
            problems.append("no block %r" % BLOCK)
    for problem in problems:
        print("%s: %s" % (path, problem))
    return 1 if problems else 0


def count(path, kind, expected):
    document = ezdxf.readfile(path)
    found = sum(1 for block in document.blocks for entity in block if entity.dxftype() == kind)
    if found != expected:
        print("%s: %d %s entities, not %d" % (path, found, kind, expected))
        return 1
    return 0


def main(arguments):
    if len(arguments) == 2 and arguments[0] == "make-chinese":
        make(arguments[1])
        return 0
    if len(arguments) >= 2 and arguments[0] == "chinese":
        return check(arguments[1], "--names" in arguments[2:])
    if len(arguments) == 4 and arguments[0] == "count":
        return count(arguments[1], arguments[2], int(arguments[3]))
    print(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
