#!/usr/bin/env python3
"""Gives a TrueType or OpenType font a new family and style name.

Used at fetch time for the open-licence faces that stand in for the plug-in's display faces:
the name records for family, style, unique id, full name and PostScript name are rewritten
(Windows and Mac records alike), the typographic and WWS names are dropped so every reader
sees the new names, and the weight class and bold/regular flags follow the new style. The
copyright, licence and designer records stay as they are. Table checksums and the head
table's checksum adjustment are recomputed; the glyphs are untouched.

    rename_font.py IN.ttf OUT.ttf --family "Runic Font" --style Bold --weight 700
"""

import argparse
import struct

REWRITTEN = (1, 2, 3, 4, 6)
DROPPED = (16, 17, 21, 22)


def checksum(data):
    data = data + b"\0" * (-len(data) % 4)
    return sum(struct.unpack(">%dI" % (len(data) // 4), data)) & 0xFFFFFFFF


def read_tables(font):
    count = struct.unpack(">H", font[4:6])[0]
    tables = []
    for i in range(count):
        tag, _, offset, length = struct.unpack(">4sIII", font[12 + 16 * i:28 + 16 * i])
        tables.append((tag, font[offset:offset + length]))
    return font[:4], tables


def encode(platform, encoding, text):
    if platform == 3 or platform == 0:
        return text.encode("utf-16-be")
    if platform == 1 and encoding == 0:
        return text.encode("latin-1")
    return None


def rename_table(name, family, style):
    _, count, string_offset = struct.unpack(">HHH", name[:6])
    full = family if style == "Regular" else family + " " + style
    texts = {1: family, 2: style, 3: full + ";fetch-renamed", 4: full,
             6: (family + "-" + style).replace(" ", "")}
    records = []
    for i in range(count):
        platform, encoding, language, name_id, length, offset = struct.unpack(
            ">HHHHHH", name[6 + 12 * i:18 + 12 * i])
        value = name[string_offset + offset:string_offset + offset + length]
        if name_id in DROPPED:
            continue
        if name_id in REWRITTEN:
            new_value = encode(platform, encoding, texts[name_id])
            if new_value is None:
                continue
            value = new_value
        records.append((platform, encoding, language, name_id, value))
    records.sort(key=lambda r: r[:4])

    header = struct.pack(">HHH", 0, len(records), 6 + 12 * len(records))
    directory, strings = b"", b""
    for platform, encoding, language, name_id, value in records:
        directory += struct.pack(">HHHHHH", platform, encoding, language, name_id, len(value), len(strings))
        strings += value
    return header + directory + strings


def restyle_os2(os2, weight, bold):
    os2 = bytearray(os2)
    struct.pack_into(">H", os2, 4, weight)
    selection = struct.unpack_from(">H", os2, 62)[0] & ~(0x20 | 0x40 | 0x01)
    selection |= 0x20 if bold else 0x40
    struct.pack_into(">H", os2, 62, selection)
    return bytes(os2)


def restyle_head(head, bold):
    head = bytearray(head)
    mac_style = struct.unpack_from(">H", head, 44)[0] & ~0x03
    struct.pack_into(">H", head, 44, mac_style | (0x01 if bold else 0))
    struct.pack_into(">I", head, 8, 0)
    return bytes(head)


def write_font(version, tables):
    tables = sorted(tables, key=lambda t: t[0])
    count = len(tables)
    power = 1
    while power * 2 <= count:
        power *= 2
    search_range = power * 16
    out = version + struct.pack(">HHHH", count, search_range, power.bit_length() - 1,
                                count * 16 - search_range)
    offset = 12 + 16 * count
    directory, body, head_offset = b"", b"", None
    for tag, data in tables:
        if tag == b"head":
            head_offset = offset + len(body)
        directory += struct.pack(">4sIII", tag, checksum(data), offset + len(body), len(data))
        body += data + b"\0" * (-len(data) % 4)
    font = bytearray(out + directory + body)
    struct.pack_into(">I", font, head_offset + 8, (0xB1B0AFBA - checksum(bytes(font))) & 0xFFFFFFFF)
    return bytes(font)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("source")
    parser.add_argument("target")
    parser.add_argument("--family", required=True)
    parser.add_argument("--style", required=True)
    parser.add_argument("--weight", type=int, required=True)
    args = parser.parse_args()

    with open(args.source, "rb") as f:
        version, tables = read_tables(f.read())

    bold = args.style == "Bold"
    renamed = []
    for tag, data in tables:
        if tag == b"name":
            data = rename_table(data, args.family, args.style)
        elif tag == b"OS/2":
            data = restyle_os2(data, args.weight, bold)
        elif tag == b"head":
            data = restyle_head(data, bold)
        elif tag == b"DSIG":
            continue  # a signature no longer matches a changed font
        renamed.append((tag, data))

    with open(args.target, "wb") as f:
        f.write(write_font(version, renamed))


if __name__ == "__main__":
    main()
