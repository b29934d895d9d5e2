#!/usr/bin/env python3
"""Damage sweep: damaged copies of the corpus drawings through lumdex-dwgconvert and lumdex-render.

  scripts/damage-sweep.py CORPUS BUILD [--seed N] [--budget N] [--out DIR] [--jobs N]
                          [--timeout S] [--render-every N] [--per-release N] [--kinds K,...]
  scripts/damage-sweep.py --replay RECIPE.json CORPUS OUT_FILE

Every DWG and DXF file of CORPUS (or --per-release files of each release) is read undamaged first
(plain and recover, with --list), then damaged copies of it (random and structured damage, see
KINDS) are converted with and without --recover, both with --verify and --list, and every
--render-every'th recovered copy is drawn by lumdex-render --recover. Each run is classed:

  crash         a signal or a sanitizer report
  hang          no end within --timeout seconds
  unclear       a failure without an "error N:" line
  refused       the read failed with a clear error (fine)
  save-failed   the read succeeded, the save or its read back failed with a clear error
  verify-failed the read back lacks objects the save did not name
  wrong-class   an object kept under a handle whose class differs from the undamaged read's,
                no line of the run naming its handle
  silent-loss   objects of the undamaged read missing, exit 0 and no line naming a loss
  loss-named    objects missing, with the loss named (fine)
  as-proxy      objects kept as proxies of their own class, nothing missing (fine)
  intact        every object of the undamaged read, each of its class (fine)

Counts per kind and per class are printed; each bad outcome's damaged file and recipe go to
OUT/repro/. The same seed gives the same damage. Standard library only.
"""

import argparse
import collections
import concurrent.futures
import hashlib
import json
import os
import random
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import time

BAD = ("crash", "hang", "unclear", "wrong-class", "silent-loss", "verify-failed", "save-failed")
FINE = ("refused", "loss-named", "as-proxy", "intact")
SANITIZER = re.compile(r"ERROR: (Address|Leak|Thread|Memory)Sanitizer|runtime error:|"
                       r"UndefinedBehaviorSanitizer")

# --------------------------------------------------------------------------------------------
# Checks of the formats


def crc16(data, seed=0):
    crc = seed
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return crc


def adler32(seed, data):
    first, second = seed & 0xFFFF, seed >> 16
    for at in range(0, len(data), 5552):
        for byte in data[at:at + 5552]:
            first += byte
            second += first
        first %= 65521
        second %= 65521
    return (second << 16) | first


def u32(data, at):
    return struct.unpack_from("<I", data, at)[0]


# --------------------------------------------------------------------------------------------
# File kinds

R15 = (b"AC1012", b"AC1014", b"AC1015")
R18 = (b"AC1018", b"AC1024", b"AC1027", b"AC1032")
R21 = (b"AC1021",)


def family(path, data):
    if path.lower().endswith(".dxf"):
        return "dxf-binary" if data.startswith(b"AutoCAD Binary DXF") else "dxf"
    head = data[:6]
    if head in R15:
        return "r15"
    if head in R18:
        return "r18"
    if head in R21:
        return "r21"
    return "r12"


def release_of(path, data):
    if path.lower().endswith(".dxf"):
        match = re.search(rb"\$ACADVER\s*\r?\n\s*1\r?\n(AC\d{4})", data[:4096])
        return "dxf-" + (match.group(1).decode() if match else "none")
    return data[:6].decode("latin-1", "replace")


# --------------------------------------------------------------------------------------------
# Damage: every recipe is a list of splices [offset, length removed, bytes inserted (hex)]


def splice(data, recipe):
    out = bytearray(data)
    for at, length, text in recipe["splices"]:
        out[at:at + length] = bytes.fromhex(text)
    return bytes(out)


def put(at, old, new):
    return [at, len(old), bytes(new).hex()]


def other_byte(rng, old):
    value = rng.randrange(255)
    return value + 1 if value >= old else value


def flip(rng, data, lo, hi, count=1):
    out = []
    for _ in range(count):
        at = rng.randrange(lo, hi)
        out.append(put(at, data[at:at + 1], bytes([other_byte(rng, data[at])])))
    return out


def run_of(rng, data, lo, hi):
    length = rng.choice((2, 4, 8, 16, 64, 256))
    at = rng.randrange(lo, max(lo + 1, hi - length))
    length = min(length, len(data) - at)
    fill = rng.choice(("zero", "ff", "random"))
    new = (b"\0" * length if fill == "zero" else b"\xff" * length if fill == "ff" else bytes(
        rng.randrange(256) for _ in range(length)))
    return [put(at, data[at:at + length], new)], "%s run of %d at 0x%X" % (fill, length, at)


def cut(rng, data):
    share = rng.randrange(10, 91)
    at = len(data) * share // 100
    return [[at, len(data) - at, ""]], "cut at %d %% (0x%X)" % (share, at)


# R13-2000 ------------------------------------------------------------------------------------


def r15_locators(data):
    count = u32(data, 21)
    return [(data[25 + 9 * i], u32(data, 26 + 9 * i), u32(data, 30 + 9 * i)) for i in range(count)]


def r15_header_crc(data, count):
    end = 25 + 9 * count
    magic = {3: 0xA598, 4: 0x8101, 5: 0x3CC4, 6: 0x8461}.get(count, 0)
    return crc16(data[:end], 0) ^ magic, end


def r15_map_pages(data):
    pages = []
    for number, seeker, size in r15_locators(data):
        if number != 2:
            continue
        page = seeker
        while page + 2 <= len(data):
            size = (data[page] << 8) | data[page + 1]
            if size <= 2:
                break
            pages.append((page, size))
            page += size + 2
    return pages


class Bits:
    def __init__(self, data):
        self.bits = "".join("{:08b}".format(b) for b in data)
        self.at = 0

    def take(self, n):
        value = int(self.bits[self.at:self.at + n], 2)
        self.at += n
        return value

    def bs(self):
        code = self.take(2)
        if code == 0:
            low = self.take(8)
            return low | (self.take(8) << 8)
        if code == 1:
            return self.take(8)
        return 0 if code == 2 else 256

    def tv(self):
        length = self.bs()
        return bytes(self.take(8) for _ in range(length))


def r15_classes(data):
    """The classes section: (data start, size, records [(number bits, rest bits, number, name)])."""
    for number, seeker, size in r15_locators(data):
        if number != 1:
            continue
        size = u32(data, seeker + 16)
        body = data[seeker + 20:seeker + 20 + size]
        bits = Bits(body)
        records = []
        while bits.at + 40 < size * 8:
            start = bits.at
            try:
                num = bits.bs()
                middle = bits.at
                bits.bs()
                bits.tv()
                bits.tv()
                name = bits.tv()
                bits.take(1)
                item = bits.bs()
            except ValueError:
                break
            if item not in (0x1F2, 0x1F3) or num < 500:
                break
            records.append(((start, middle), (middle, bits.at), num, name))
        return seeker + 20, size, records
    return None


def bits_to_bytes(bits):
    return bytes(int(bits[i:i + 8], 2) for i in range(0, len(bits), 8))


def encode_bs(value):
    if value < 256:
        return "01" + "{:08b}".format(value)
    return "00" + "{:08b}".format(value & 0xFF) + "{:08b}".format(value >> 8)


def r15_edit_class_bits(rng, kind, bits, records):
    """The bits of a classes section with two records' fields after their numbers swapped ("swap"
    kinds) or class numbers shifted: (new bits, what was done), (None, None) when the numbers'
    codes change length."""
    out = list(bits)
    if "swap" in kind:
        i, j = sorted(rng.sample(range(len(records)), 2))
        # The records' fields after their numbers exchanged: same length in all, as the numbers
        # of 500 and more are all 18 bits.
        pieces = []
        last = 0
        for k, (num_bits, rest_bits, num, name) in enumerate(records):
            pieces.append(bits[last:num_bits[1]])
            source = records[j if k == i else i if k == j else k][1]
            pieces.append(bits[source[0]:source[1]])
            last = rest_bits[1]
        pieces.append(bits[last:])
        return "".join(pieces), "classes %s and %s swapped" % (
            records[i][3].decode("latin-1"), records[j][3].decode("latin-1"))
    step = rng.choice((1, -1, 2))
    every = rng.random() < 0.5
    chosen = range(len(records)) if every else [rng.randrange(len(records))]
    for k in chosen:
        (lo, hi), _, num, name = records[k]
        code = encode_bs(num + step)
        if len(code) != hi - lo:
            return None, None
        out[lo:hi] = code
    return "".join(out), "class numbers %+d (%s)" % (
        step, "all" if every else records[chosen[0]][3].decode("latin-1"))


def damage_r15(rng, kind, data):
    locators = r15_locators(data)
    count = len(locators)
    if kind == "r15-header-byte":
        crc_at = 25 + 9 * count
        return flip(rng, data, 0, crc_at + 2 + 16), "header byte"
    if kind in ("r15-locator", "r15-locator-crc-fixed"):
        i = rng.randrange(count)
        field = rng.choice(("number", "seeker", "size"))
        lo = 25 + 9 * i + {"number": 0, "seeker": 1, "size": 5}[field]
        splices = flip(rng, data, lo, lo + (1 if field == "number" else 4))
        text = "locator %d %s byte" % (i, field)
        if kind.endswith("crc-fixed"):
            damaged = splice(data, {"splices": splices})
            crc, end = r15_header_crc(damaged, count)
            splices.append(put(end, data[end:end + 2], struct.pack("<H", crc)))
            text += ", header CRC made right"
        return splices, text
    if kind in ("r15-object-map", "r15-object-map-crc-fixed"):
        pages = r15_map_pages(data)
        if not pages:
            return None
        page, size = rng.choice(pages)
        splices = flip(rng, data, page + 2, page + size, rng.choice((1, 1, 2, 4)))
        text = "object map page 0x%X" % page
        if kind.endswith("crc-fixed"):
            damaged = splice(data, {"splices": splices})
            crc = crc16(damaged[page:page + size], 0xC0C1)
            splices.append(put(page + size, data[page + size:page + size + 2],
                               struct.pack(">H", crc)))
            text += ", page CRC made right"
        return splices, text
    if kind.startswith("r15-classes"):
        found = r15_classes(data)
        if not found or len(found[2]) < 2:
            return None
        start, size, records = found
        bits = Bits(data[start:start + size]).bits
        new_bits, text = r15_edit_class_bits(rng, kind, bits, records)
        if new_bits is None:
            return None
        if len(new_bits) != len(bits):
            return None
        body = bits_to_bytes(new_bits)
        splices = [put(start, data[start:start + size], body)]
        if kind.endswith("crc-fixed"):
            section = data[start - 4:start] + body
            crc = crc16(section, 0xC0C1)
            splices.append(put(start + size, data[start + size:start + size + 2],
                               struct.pack("<H", crc)))
            text += ", CRC made right"
        return splices, text
    return None


# 2004-2013 -----------------------------------------------------------------------------------


def r18_pages(data):
    """Data pages (offset, header) and system pages (offset, type) found by their headers."""
    data_pages, system = [], []
    for at in range(0x100, len(data) - 32, 0x20):
        mask = 0x4164536B ^ at
        if u32(data, at) ^ mask == 0x4163043B:
            words = [u32(data, at + 4 * i) ^ mask for i in range(8)]
            if words[2] + at + 32 <= len(data):
                data_pages.append((at, words))
        elif u32(data, at) in (0x41630E3B, 0x4163003B):
            system.append((at, u32(data, at)))
    return data_pages, system


def r18_fix_page(damaged, at, words):
    stored = words[2]
    body = damaged[at + 32:at + 32 + stored]
    words = list(words)
    words[7] = adler32(0, body)
    words[6] = 0
    words[6] = adler32(words[7], struct.pack("<8I", *words))
    mask = 0x4164536B ^ at
    return put(at, damaged[at:at + 32], struct.pack("<8I", *[w ^ mask for w in words]))


def r18_decompress(src):
    """A page's code decoded: (bytes, for each byte the offset of the code byte it was a literal
    of, or -1 when a back reference made it)."""
    out, origin = bytearray(), []
    at = 0

    def byte():
        nonlocal at
        if at >= len(src):
            raise ValueError("code ends early")
        at += 1
        return src[at - 1]

    def literal_length():
        first = byte()
        if 0x01 <= first <= 0x0F:
            return first + 3, 0
        if first == 0:
            total = 0x0F
            more = byte()
            while more == 0:
                total += 0xFF
                more = byte()
            return total + more + 3, 0
        return 0, first

    def long_count():
        total = 0
        more = byte()
        while more == 0:
            total += 0xFF
            more = byte()
        return total + more

    def literals(count):
        for _ in range(count):
            origin.append(at)
            out.append(byte())

    def two_byte_offset():
        first, second = byte(), byte()
        return (first >> 2) | (second << 6), first & 3

    count, opcode = literal_length()
    literals(count)
    if opcode == 0:
        opcode = byte()
    while opcode != 0x11:
        if opcode >= 0x40:
            matched = ((opcode & 0xF0) >> 4) - 1
            offset = (byte() << 2) | ((opcode & 0x0C) >> 2)
            count = opcode & 3
        elif 0x21 <= opcode <= 0x3F:
            matched = opcode - 0x1E
            offset, count = two_byte_offset()
        elif opcode == 0x20:
            matched = long_count() + 0x21
            offset, count = two_byte_offset()
        elif 0x12 <= opcode <= 0x1F:
            matched = (opcode & 0x0F) + 2
            offset, count = two_byte_offset()
            offset += 0x3FFF
        elif opcode == 0x10:
            matched = long_count() + 9
            offset, count = two_byte_offset()
            offset += 0x3FFF
        else:
            raise ValueError("opcode 0x%X" % opcode)
        start = len(out) - offset - 1
        if start < 0:
            raise ValueError("reference before the start")
        for k in range(matched):
            out.append(out[start + k])
            origin.append(-1)
        opcode = 0
        if count == 0:
            count, opcode = literal_length()
        literals(count)
        if opcode == 0:
            opcode = byte()
    return out, origin


R18_CLASSES_SENTINEL = bytes.fromhex("8DA1C4B8C4A9F8C5C0DCF45FE7CFB68A")


def r18_classes(data):
    """The classes page of a 2004 (AC1018) file, whose names lie in the data: (page offset, header
    words, code, decoded bytes, literal origins, records as r15_classes gives them)."""
    if data[:6] != b"AC1018":
        return None
    pages, _ = r18_pages(data)
    for at, words in pages:
        code = data[at + 32:at + 32 + words[2]]
        try:
            out, origin = r18_decompress(code)
        except (ValueError, IndexError):
            continue
        if out[:16] != R18_CLASSES_SENTINEL or len(out) < 24:
            continue
        size = u32(out, 16)
        if 20 + size + 2 > len(out):
            return None
        bits = Bits(bytes(out[20:20 + size]))

        def bit_long():
            code_bits = bits.take(2)
            if code_bits == 0:
                bits.take(32)
            elif code_bits == 1:
                bits.take(8)

        records = []
        try:
            bit_long()
            bits.take(1)
            while bits.at + 40 < size * 8:
                start = bits.at
                num = bits.bs()
                middle = bits.at
                bits.bs()
                bits.tv()
                name = bits.tv()
                bits.tv()
                bits.take(1)
                item = bits.bs()
                for _ in range(5):
                    bit_long()
                if item not in (0x1F2, 0x1F3) or num < 500:
                    break
                records.append(((start, middle), (middle, bits.at), num, name))
        except ValueError:
            pass
        return at, words, code, out, origin, records
    return None


def damage_r18_classes(rng, kind, data):
    found = r18_classes(data)
    if not found or len(found[5]) < 2:
        return None
    at, words, code, out, origin, records = found
    size = u32(out, 16)
    bits = Bits(bytes(out[20:20 + size])).bits
    new_bits, text = r15_edit_class_bits(rng, kind, bits, records)
    if new_bits is None or len(new_bits) != len(bits):
        return None
    wanted = bytearray(out)
    wanted[20:20 + size] = bits_to_bytes(new_bits)
    crc = crc16(bytes(wanted[16:20 + size]), 0xC0C1)
    wanted[20 + size:22 + size] = struct.pack("<H", crc)
    # The changed bytes must be literals of the code, which a back reference copies nowhere else.
    new_code = bytearray(code)
    for k in range(len(out)):
        if wanted[k] != out[k]:
            if origin[k] < 0:
                return None
            new_code[origin[k]] = wanted[k]
    try:
        decoded, _ = r18_decompress(bytes(new_code))
    except (ValueError, IndexError):
        return None
    if decoded != wanted:
        return None
    splices = [put(at + 32, code, bytes(new_code))]
    splices.append(r18_fix_page(splice(data, {"splices": splices}), at, words))
    return splices, text + ", CRC and page checksums made right"


def damage_r18(rng, kind, data):
    if kind.startswith("r18-classes"):
        return damage_r18_classes(rng, kind, data)
    pages, system = r18_pages(data)
    if kind == "r18-page-header":
        if not pages:
            return None
        at, words = rng.choice(pages)
        return flip(rng, data, at, at + 32), "data page 0x%X header" % at
    if kind in ("r18-page-data", "r18-page-data-checked"):
        if not pages:
            return None
        at, words = rng.choice(pages)
        stored = words[2]
        if stored < 2:
            return None
        splices = flip(rng, data, at + 32, at + 32 + stored, rng.choice((1, 1, 2, 8)))
        text = "data page 0x%X (section %d) data" % (at, words[1])
        if kind.endswith("checked"):
            damaged = splice(data, {"splices": splices})
            splices.append(r18_fix_page(damaged, at, words))
            text += ", checksums made right"
        return splices, text
    if kind == "r18-system-page":
        if not system:
            return None
        at, page_type = rng.choice(system)
        size = u32(data, at + 8)
        hi = min(len(data), at + 20 + max(size, 1))
        return flip(rng, data, at, hi, rng.choice((1, 2))), "%s at 0x%X" % (
            "page map" if page_type == 0x41630E3B else "section map", at)
    if kind == "r18-file-header":
        return flip(rng, data, 0, 0x100), "file header"
    return None


def damage_r21(rng, kind, data):
    if kind == "r21-file-header":
        return flip(rng, data, 0x80, 0x480, rng.choice((1, 4, 16))), "file header block"
    if kind == "r21-page":
        splices, text = run_of(rng, data, 0x480, len(data))
        return splices, "page bytes: " + text
    return None


def damage_r12(rng, kind, data):
    if kind == "r12-entities":
        start, end = u32(data, 0x14), u32(data, 0x18)
        if not (0x20 <= start < end <= len(data)):
            return None
        return flip(rng, data, start, end, rng.choice((1, 1, 2, 4))), "entity section 0x%X-0x%X" % (
            start, end)
    if kind == "r12-header-byte":
        return flip(rng, data, 0, min(len(data), 0x300)), "header byte"
    return None


# DXF -------------------------------------------------------------------------------------------

NAME_CODES = set(range(0, 10))
INT_CODES = set(range(60, 100)) | set(range(170, 180)) | set(range(270, 290)) | set(
    range(370, 390)) | set(range(400, 410)) | set(range(1060, 1072))
FLOAT_CODES = set(range(10, 60)) | set(range(110, 150)) | set(range(210, 240)) | set(
    range(460, 470)) | set(range(1010, 1060))


def dxf_lines(data):
    lines, at = [], 0
    while at < len(data):
        end = data.find(b"\n", at)
        end = len(data) if end < 0 else end + 1
        lines.append((at, end))
        at = end
    return lines


def dxf_file_handles(data):
    """The handles a text DXF file gives its records (groups 5 and 105 outside the header)."""
    lines = data.split(b"\n")
    handles = set()
    in_header = False
    for i in range(0, len(lines) - 1, 2):
        code, value = lines[i].strip(), lines[i + 1].strip()
        if code == b"2" and i >= 2 and lines[i - 1].strip() == b"SECTION":
            in_header = value == b"HEADER"
        elif code in (b"5", b"105") and not in_header:
            try:
                handles.add("%X" % int(value, 16))
            except ValueError:
                pass
    return handles


def damage_dxf(rng, kind, data):
    lines = dxf_lines(data)
    pairs = len(lines) // 2
    if pairs < 4:
        return None
    # A pair past the first few lines, in the part of the file the kind asks for.
    p = rng.randrange(2, pairs)
    code_at, code_end = lines[2 * p]
    value_at, value_end = lines[2 * p + 1]
    code_text = data[code_at:code_end]
    value_text = data[value_at:value_end]
    eol = b"\r\n" if value_text.endswith(b"\r\n") else b"\n"
    try:
        code = int(code_text.strip())
    except ValueError:
        code = None
    where = "line %d" % (2 * p + 2)
    if kind == "dxf-code":
        where = "line %d" % (2 * p + 1)
        new = rng.choice((b"x1", b"99999", b"-7", b"", b"1 0", str((code or 0) + rng.choice(
            (1, -1, 10, 1000))).encode()))
        return [put(code_at, code_text, new + eol)], "%s: group code %r -> %r" % (
            where, code_text.strip(), new)
    if kind == "dxf-value":
        if code in NAME_CODES or (code is not None and code < 10):
            choices = (b"", b"NO_SUCH_NAME", b"\x1d" + value_text.strip(), value_text.strip() +
                       b"\x01", b"A" * 300)
        elif code in INT_CODES:
            choices = (b"12x", b"99999999999999", b"-", b"", b"1.5", b"-2147483649")
        elif code in FLOAT_CODES:
            choices = (b"1.0e999", b"nan", b"1..2", b"abc", b"", b"-inf", b"1e-400")
        else:
            choices = (b"", b"\x00\x01", b"0", b"-1")
        new = rng.choice(choices)
        return [put(value_at, value_text, new + eol)], "%s: value of group %r %r -> %r" % (
            where, code, value_text.strip()[:40], new)
    if kind == "dxf-empty-line":
        which = rng.choice((0, 1))
        at, end = lines[2 * p + which]
        return [put(at, data[at:end], eol)], "line %d emptied" % (2 * p + which + 1)
    if kind == "dxf-line-removed":
        which = rng.choice((0, 1))
        at, end = lines[2 * p + which]
        return [[at, end - at, ""]], "line %d removed (%r)" % (2 * p + which + 1,
                                                               data[at:end].strip()[:40])
    if kind == "dxf-cut":
        share = rng.randrange(10, 91)
        line = lines[len(lines) * share // 100][0]
        return [[line, len(data) - line, ""]], "cut at %d %% (line %d)" % (
            share, len(lines) * share // 100 + 1)
    return None


# Kinds -------------------------------------------------------------------------------------

COMMON = ("byte-flips", "byte-run", "cut")
KINDS = {
    "r15": COMMON + ("r15-header-byte", "r15-locator", "r15-locator-crc-fixed", "r15-object-map",
                     "r15-object-map-crc-fixed", "r15-classes-swap", "r15-classes-swap-crc-fixed",
                     "r15-classes-shift", "r15-classes-shift-crc-fixed"),
    "r18": COMMON + ("r18-file-header", "r18-page-header", "r18-page-data",
                     "r18-page-data-checked", "r18-system-page", "r18-classes-swap-checked",
                     "r18-classes-shift-checked"),
    "r21": COMMON + ("r21-file-header", "r21-page"),
    "r12": COMMON + ("r12-entities", "r12-header-byte"),
    "dxf": COMMON + ("dxf-code", "dxf-value", "dxf-empty-line", "dxf-line-removed", "dxf-cut"),
    "dxf-binary": COMMON,
}


def make_damage(rng, kind, fam, data):
    if kind == "byte-flips":
        count = rng.choice((1, 2, 4, 16))
        return flip(rng, data, 0, len(data), count), "%d random bytes" % count
    if kind == "byte-run":
        return run_of(rng, data, 0, len(data))
    if kind == "cut":
        return cut(rng, data)
    if fam == "r15":
        return damage_r15(rng, kind, data)
    if fam == "r18":
        return damage_r18(rng, kind, data)
    if fam == "r21":
        return damage_r21(rng, kind, data)
    if fam == "r12":
        return damage_r12(rng, kind, data)
    return damage_dxf(rng, kind, data)


# --------------------------------------------------------------------------------------------
# Runs


def run(command, timeout, env):
    started = time.monotonic()
    try:
        done = subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              timeout=timeout, env=env)
    except subprocess.TimeoutExpired as expired:
        err = expired.stderr or b""
        return None, (expired.stdout or b"").decode("utf-8", "replace"), err.decode(
            "utf-8", "replace"), time.monotonic() - started
    return (done.returncode, done.stdout.decode("utf-8", "replace"),
            done.stderr.decode("utf-8", "replace"), time.monotonic() - started)


def read_list(path):
    objects = {}
    try:
        with open(path, encoding="utf-8", errors="replace") as listing:
            for line in listing:
                handle, _, name = line.rstrip("\n").partition("\t")
                objects[handle] = name
    except OSError:
        return None
    return objects


def convert(tools, source, work, recover, timeout, env):
    listing = os.path.join(work, "list-%s.txt" % ("recover" if recover else "plain"))
    out = os.path.join(work, "out.dwg")
    for path in (listing, out):
        if os.path.exists(path):
            os.remove(path)
    command = [tools["convert"], source, out, "--release", "2013", "--verify", "--list", listing]
    if recover:
        command.append("--recover")
    code, stdout, stderr, seconds = run(command, timeout, env)
    return {"code": code, "stdout": stdout, "stderr": stderr, "list": read_list(listing),
            "command": command, "seconds": seconds}


def noise(line):
    return re.sub(r"[0-9A-Fa-f]{2,}", "#", line)


def classify(result, base):
    code, stderr = result["code"], result["stderr"]
    if code is None:
        return "hang", ""
    if code < 0 or code >= 128 or SANITIZER.search(stderr):
        return "crash", "signal %d" % -code if code < 0 else "status %d" % code
    if code != 0:
        if result["list"] is None:
            if re.search(r"^error( \d+)?: ", stderr, re.M):
                return "refused", ""
            return "unclear", "status %d" % code
        if "not read back:" in stderr or "named not saved but read back" in stderr:
            return "verify-failed", ""
        if re.search(r"^error( \d+)?: ", stderr, re.M):
            return "save-failed", ""
        return "unclear", "status %d after the read" % code
    damaged = result["list"] or {}
    known = set(base["stderr"].splitlines())
    new_lines = [line for line in stderr.splitlines() if line not in known]
    dropped = re.search(r"objects dropped by the read: (\d+)", result["stdout"])
    named = bool(new_lines) or bool(dropped and int(dropped.group(1)) > 0)
    text = "\n".join(new_lines)
    if not base["handles"]:
        # Handles given in read order: the objects per class are compared.
        before = collections.Counter(n for n in base["list"].values() if not n.startswith("("))
        after = collections.Counter(n for n in damaged.values() if not n.startswith("("))
        lost = sum((before - after).values())
        if lost:
            return ("loss-named" if named else "silent-loss"), "%d fewer: %s" % (
                lost, ", ".join("%s %d" % kv for kv in sorted((before - after).items())[:6]))
        return "intact", ""
    missing, wrong = [], []
    carried = base.get("carried")
    for handle, name in base["list"].items():
        if name.startswith("(") or (carried is not None and handle not in carried):
            continue
        now = damaged.get(handle)
        if now is None or now.startswith("("):
            missing.append(handle)
        elif now != name:
            wrong.append((handle, name, now))
    # Kept as a proxy of the class it had: its data is kept.
    as_proxy = [w for w in wrong if re.fullmatch(r"AcDbProxy(Object|Entity)\(%s\)" % re.escape(
        w[1]), w[2])]
    wrong = [w for w in wrong if w not in as_proxy]
    lowest_missing = min((int(h, 16) for h in missing), default=None)

    def unnamed(entry):
        handle, _, now = entry
        if re.search(r"\b%s\b" % handle, text, re.I):
            return False
        # Kept as a proxy, which a line of the run names.
        if now.startswith("AcDbProxy") and re.search(r"prox", text, re.I):
            return False
        # A handle of an object the read lost, given to an object it made anew.
        if named and lowest_missing is not None and int(handle, 16) > lowest_missing:
            return False
        return True

    silent = [w for w in wrong if unnamed(w)]
    if silent:
        return "wrong-class", "; ".join("%s %s -> %s" % w for w in silent[:5]) + (
            " (+%d)" % (len(silent) - 5) if len(silent) > 5 else "")
    if missing:
        if named:
            return "loss-named", "%d missing" % len(missing)
        return "silent-loss", "%d missing: %s" % (len(missing), " ".join(missing[:10]))
    if as_proxy:
        return "as-proxy", "; ".join("%s %s" % (w[0], w[2]) for w in as_proxy[:5])
    return "intact", ""


def classify_render(code, stderr):
    if code is None:
        return "hang"
    if code < 0 or code >= 128 or SANITIZER.search(stderr):
        return "crash"
    if code != 0:
        return "refused" if re.search(r"error", stderr) else "unclear"
    return "intact"


class Sweep:
    def __init__(self, args):
        self.args = args
        self.tools = {}
        for name, key in (("lumdex-dwgconvert", "convert"), ("lumdex-render", "render")):
            found = None
            for root, _, files in os.walk(args.build):
                if name in files:
                    found = os.path.join(root, name)
                    break
            if not found:
                sys.exit("no %s under %s" % (name, args.build))
            self.tools[key] = found
        self.env = dict(os.environ)
        self.env.setdefault("ASAN_OPTIONS", "detect_leaks=1:abort_on_error=1")
        self.env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
        self.out = args.out
        os.makedirs(os.path.join(self.out, "repro"), exist_ok=True)
        self.scratch = tempfile.mkdtemp(prefix="damage-sweep-", dir=os.environ.get("TMPDIR"))

    def corpus(self):
        files = []
        for root, _, names in os.walk(self.args.corpus):
            for name in sorted(names):
                if name.lower().endswith((".dwg", ".dxf")):
                    files.append(os.path.join(root, name))
        files.sort()
        if self.args.per_release:
            by_release = collections.defaultdict(list)
            for path in files:
                with open(path, "rb") as f:
                    by_release[release_of(path, f.read(4096))].append(path)
            rng = random.Random("%s:sample" % self.args.seed)
            files = sorted(p for group in by_release.values()
                           for p in rng.sample(group, min(len(group), self.args.per_release)))
        return files

    def baseline(self, path):
        work = tempfile.mkdtemp(dir=self.scratch)
        base = {}
        for recover in (False, True):
            result = convert(self.tools, path, work, recover, self.args.timeout * 2, self.env)
            if result["code"] != 0 or result["list"] is None:
                shutil.rmtree(work, ignore_errors=True)
                print("not swept (its undamaged %s read fails): %s" % (
                    "recover" if recover else "plain", os.path.relpath(path, self.args.corpus)),
                      flush=True)
                return None
            base[recover] = result
        shutil.rmtree(work, ignore_errors=True)
        with open(path, "rb") as f:
            data = f.read()
        # Files whose objects carry no handles (R12 and older DWG, DXF without group 5) get them in
        # read order.
        fam = family(path, data)
        handles = fam in ("r15", "r18", "r21") or (fam == "dxf" and re.search(
            rb"\n *5\r?\n[0-9A-Fa-f]+\r?\n", data) is not None) or fam == "dxf-binary"
        carried = dxf_file_handles(data) if fam == "dxf" else None
        # A DXF file whose undamaged read names damage gives objects handles of its own choice
        # (duplicates, records without handles): its objects are compared per class.
        if fam.startswith("dxf") and base[False]["stderr"].strip():
            handles = False
        for recover in (False, True):
            base[recover]["handles"] = handles
            base[recover]["carried"] = carried
        return base

    def one(self, job):
        number, path, kind, fam, data, base = job
        rel = os.path.relpath(path, self.args.corpus)
        rng = random.Random("%s:%s:%s:%d" % (self.args.seed, rel, kind, number))
        made = make_damage(rng, kind, fam, data)
        if made is None:
            return None
        splices, text = made
        recipe = {"source": rel, "kind": kind, "damage": text, "seed": self.args.seed,
                  "splices": splices}
        damaged = splice(data, recipe)
        if damaged == data:
            return None
        work = tempfile.mkdtemp(dir=self.scratch)
        source = os.path.join(work, "damaged" + os.path.splitext(path)[1].lower())
        with open(source, "wb") as f:
            f.write(damaged)
        outcomes = {}
        details = {}
        for recover in (False, True):
            result = convert(self.tools, source, work, recover, self.args.timeout, self.env)
            outcome, detail = classify(result, base[recover])
            mode = "recover" if recover else "plain"
            outcomes[mode] = outcome
            details[mode] = (detail, result)
        if self.args.render_every and number % self.args.render_every == 0:
            png = os.path.join(work, "out.png")
            command = [self.tools["render"], source, png, "--recover", "--size", "320x240"]
            code, _, stderr, _ = run(command, self.args.timeout, self.env)
            outcomes["render"] = classify_render(code, stderr)
            details["render"] = ("", {"command": command, "code": code, "stderr": stderr,
                                      "stdout": ""})
        bad = [mode for mode, outcome in outcomes.items() if outcome in BAD]
        if bad:
            digest = hashlib.sha1(damaged).hexdigest()[:10]
            stem = "%s-%s-%s" % (kind, re.sub(r"[^A-Za-z0-9]+", "_", rel), digest)
            folder = os.path.join(self.out, "repro")
            ext = os.path.splitext(path)[1].lower()
            with open(os.path.join(folder, stem + ext), "wb") as f:
                f.write(damaged)
            report = dict(recipe)
            report["outcomes"] = outcomes
            report["details"] = {}
            for mode in bad:
                detail, result = details[mode]
                report["details"][mode] = {
                    "detail": detail, "status": result["code"],
                    "command": " ".join(result["command"]).replace(source, stem + ext),
                    "stderr": result["stderr"][-3000:], "stdout": result["stdout"][-1000:]}
            with open(os.path.join(folder, stem + ".json"), "w") as f:
                json.dump(report, f, indent=1)
        shutil.rmtree(work, ignore_errors=True)
        return kind, fam, rel, outcomes, text, details

    def go(self):
        started = time.monotonic()
        files = self.corpus()
        jobs = os.cpu_count() if not self.args.jobs else self.args.jobs
        print("corpus: %d files; tools: %s; jobs: %d; load: %s" % (
            len(files), self.tools["convert"], jobs, os.getloadavg()), flush=True)
        bases = {}
        datas = {}
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for path, base in zip(files, pool.map(self.baseline, files)):
                if base is None:
                    continue
                bases[path] = base
                with open(path, "rb") as f:
                    datas[path] = f.read()
        print("undamaged reads that succeed (plain and recover): %d of %d (%.0f s)" % (
            len(bases), len(files), time.monotonic() - started), flush=True)
        order = sorted(bases)
        rng = random.Random("%s:order" % self.args.seed)
        wanted = self.args.kinds.split(",") if self.args.kinds else None
        plan = []
        for path in order:
            fam = family(path, datas[path])
            for kind in KINDS[fam]:
                if wanted and kind not in wanted and not any(kind.startswith(w) for w in wanted):
                    continue
                plan.append((path, kind, fam))
        rng.shuffle(plan)
        if not plan:
            sys.exit("no damage to make")
        jobs_list = []
        number = 0
        while len(jobs_list) < self.args.budget:
            path, kind, fam = plan[number % len(plan)]
            jobs_list.append((number, path, kind, fam, datas[path], bases[path]))
            number += 1
        counts = collections.defaultdict(collections.Counter)
        totals = collections.Counter()
        made = collections.Counter()
        bad_lines = []
        done = 0
        with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
            for result in pool.map(self.one, jobs_list):
                done += 1
                if done % 200 == 0:
                    print("... %d of %d (%.0f s)" % (done, len(jobs_list),
                                                     time.monotonic() - started), flush=True)
                if result is None:
                    continue
                kind, fam, rel, outcomes, text, details = result
                made[kind] += 1
                for mode, outcome in outcomes.items():
                    counts[kind][(mode, outcome)] += 1
                    totals[(mode, outcome)] += 1
                    if outcome in BAD:
                        bad_lines.append("%s %s %s [%s]: %s %s" % (
                            mode, outcome, rel, kind, text, details[mode][0]))
        seconds = time.monotonic() - started
        self.report(made, counts, totals, bad_lines, seconds)
        shutil.rmtree(self.scratch, ignore_errors=True)
        return 1 if any(o in BAD for (_, o) in totals) else 0

    def report(self, made, counts, totals, bad_lines, seconds):
        modes = ("plain", "recover", "render")
        outcomes = BAD + FINE
        lines = ["damaged inputs: %d (seed %s, %.0f s, load %s)" % (
            sum(made.values()), self.args.seed, seconds, os.getloadavg())]
        header = "%-28s %6s  " % ("kind", "inputs") + " ".join("%13s" % o for o in outcomes)
        for mode in modes:
            if not any(m == mode for (m, _) in totals):
                continue
            lines.append("")
            lines.append("%s:" % mode)
            lines.append(header)
            for kind in sorted(made):
                row = counts[kind]
                lines.append("%-28s %6d  " % (kind, made[kind]) + " ".join(
                    "%13d" % row[(mode, o)] for o in outcomes))
            lines.append("%-28s %6d  " % ("all", sum(made.values())) + " ".join(
                "%13d" % totals[(mode, o)] for o in outcomes))
        lines.append("")
        lines.append("bad outcomes: %d (reproducers in %s)" % (
            len(bad_lines), os.path.join(self.out, "repro")))
        lines.extend(sorted(bad_lines))
        text = "\n".join(lines) + "\n"
        with open(os.path.join(self.out, "summary.txt"), "w") as f:
            f.write(text)
        print(text, end="")


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("corpus")
    parser.add_argument("build", help="a build folder holding lumdex-dwgconvert and lumdex-render"
                        " (or, with --replay, the damaged file to write)")
    parser.add_argument("--seed", default="1")
    parser.add_argument("--budget", type=int, default=1000, help="damaged inputs to make")
    parser.add_argument("--out", default=None, help="summary and reproducers (default: "
                        "$TMPDIR/damage-sweep-out)")
    parser.add_argument("--jobs", type=int, default=0, help="runs side by side (default: the "
                        "cores the process may use)")
    parser.add_argument("--timeout", type=float, default=60.0, help="seconds per run")
    parser.add_argument("--render-every", type=int, default=5, help="render every Nth input "
                        "(0: none)")
    parser.add_argument("--per-release", type=int, default=0, help="files per release "
                        "(0: every file)")
    parser.add_argument("--kinds", default="", help="comma-separated kinds or prefixes")
    parser.add_argument("--replay", default=None, help="a recipe (.json) to apply to its corpus"
                        " file; the damaged file is written to BUILD")
    args = parser.parse_args()
    if args.replay:
        with open(args.replay) as f:
            recipe = json.load(f)
        with open(os.path.join(args.corpus, recipe["source"]), "rb") as f:
            data = f.read()
        with open(args.build, "wb") as f:
            f.write(splice(data, recipe))
        return 0
    if args.jobs == 0:
        args.jobs = len(os.sched_getaffinity(0))
    if args.out is None:
        args.out = os.path.join(os.environ.get("TMPDIR", "/tmp"), "damage-sweep-out")
    return Sweep(args).go()


if __name__ == "__main__":
    sys.exit(main())
