#!/usr/bin/env python3
"""crafted_font.py KIND SOURCE OUT: writes to OUT a copy of the TrueType font
SOURCE damaged in one way that a check of its table directory alone lets pass.

Kinds:
  outline-tag    the glyf table's directory entry renamed "CFF ": the data
                 stays TrueType outlines, but the tag names the other format
  table-at-zero  the head table's directory entry at offset 0, which the
                 reader takes for a missing table
  cmap-counts    the Unicode character map rewritten as a format 12 subtable
                 whose group count runs about a gigabyte past its table
  huge-boxes     every glyph's box four times the font's height across: a
                 font the check lets through, but at 144 DPI the atlas of its
                 pictures is taller than a Direct3D 11 texture can be
"""
import struct
import sys


def table_entry(font, tag):
    count = struct.unpack_from(">H", font, 4)[0]
    for i in range(count):
        entry = 12 + 16 * i
        if font[entry:entry + 4] == tag:
            return entry
    sys.exit(f"crafted_font.py: the font has no {tag.decode()} table")


def unicode_map(font):
    """Offset of the subtable the reader uses: the last Unicode one."""
    cmap = struct.unpack_from(">I", font, table_entry(font, b"cmap") + 8)[0]
    chosen = None
    for i in range(struct.unpack_from(">H", font, cmap + 2)[0]):
        platform, encoding, offset = struct.unpack_from(">HHI", font, cmap + 4 + 8 * i)
        if platform == 0 or (platform == 3 and encoding in (1, 10)):
            chosen = cmap + offset
    if chosen is None:
        sys.exit("crafted_font.py: the font has no Unicode character map")
    return chosen


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    kind, source, out = sys.argv[1:]
    font = bytearray(open(source, "rb").read())
    if kind == "outline-tag":
        entry = table_entry(font, b"glyf")
        font[entry:entry + 4] = b"CFF "
    elif kind == "table-at-zero":
        struct.pack_into(">I", font, table_entry(font, b"head") + 8, 0)
    elif kind == "cmap-counts":
        # format, reserved, length, language, group count
        struct.pack_into(">HHIII", font, unicode_map(font), 12, 0, 28, 0, 0x0AAAAAAA)
    elif kind == "huge-boxes":
        hhea = struct.unpack_from(">I", font, table_entry(font, b"hhea") + 8)[0]
        ascent, descent = struct.unpack_from(">hh", font, hhea + 4)
        side = 4 * (ascent - descent)
        loca = struct.unpack_from(">I", font, table_entry(font, b"loca") + 8)[0]
        glyf = struct.unpack_from(">I", font, table_entry(font, b"glyf") + 8)[0]
        maxp = struct.unpack_from(">I", font, table_entry(font, b"maxp") + 8)[0]
        head = struct.unpack_from(">I", font, table_entry(font, b"head") + 8)[0]
        if struct.unpack_from(">H", font, head + 50)[0] != 0:
            sys.exit("crafted_font.py: huge-boxes needs short glyph locations")
        for glyph in range(struct.unpack_from(">H", font, maxp + 4)[0]):
            start, end = (2 * v for v in struct.unpack_from(">HH", font, loca + 2 * glyph))
            if end > start:
                struct.pack_into(">hhhh", font, glyf + start + 2, 0, 0, side, side)
    else:
        sys.exit(f"crafted_font.py: unknown kind {kind}\n{__doc__}")
    open(out, "wb").write(font)


main()
