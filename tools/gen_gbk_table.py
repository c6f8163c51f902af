#!/usr/bin/env python3
"""Generates the code page 936 (GBK) double-byte code table from Python's codecs.

Every pair of a lead byte 0x81..0xFE and a trail byte 0x40..0xFE other than 0x7F has a
cell. The pairs that Python's gbk codec decodes to a character hold that code point; the
pairs GBK leaves unassigned are numbered into the Private Use Area from U+E000 in four
runs, as Windows code page 936 numbers them: the three user-defined areas first, then
every other unassigned pair. Each run takes its pairs in ascending (lead, trail) order.
The cells of trail 0x7F stay 0.

Writes gbk/ChineseTable.cpp.
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))

LEADS = range(0x81, 0xFF)
TRAILS = range(0x40, 0xFF)
GAP_TRAIL = 0x7F


def pairs_of(leads, trails):
    return [(lead, trail) for lead in leads for trail in trails if trail != GAP_TRAIL]


# The three user-defined areas: leads and trails of each.
USER_AREAS = [
    (range(0xAA, 0xB0), range(0xA1, 0xFF)),  # AAA1..AFFE
    (range(0xF8, 0xFF), range(0xA1, 0xFF)),  # F8A1..FEFE
    (range(0xA1, 0xA8), range(0x40, 0xA1)),  # A140..A7A0
]

# Code point counts and last code points of the four runs.
RUN_SIZES = [564, 658, 672, 255]
RUN_ENDS = [0xE233, 0xE4C5, 0xE765, 0xE864]

# The unassigned pairs outside the user-defined areas (the fourth run), as stretches of
# consecutive pairs: (first, last).
RUN4_STRETCHES = [
    (0xA2AB, 0xA2B0), (0xA2E3, 0xA2E4), (0xA2EF, 0xA2F0), (0xA2FD, 0xA2FE),
    (0xA4F4, 0xA4FE), (0xA5F7, 0xA5FE), (0xA6B9, 0xA6C0), (0xA6D9, 0xA6DF),
    (0xA6EC, 0xA6ED), (0xA6F3, 0xA6F3), (0xA6F6, 0xA6FE), (0xA7C2, 0xA7D0),
    (0xA7F2, 0xA7FE), (0xA896, 0xA8A0), (0xA8BC, 0xA8BC), (0xA8BF, 0xA8BF),
    (0xA8C1, 0xA8C4), (0xA8EA, 0xA8FE), (0xA958, 0xA958), (0xA95B, 0xA95B),
    (0xA95D, 0xA95F), (0xA989, 0xA995), (0xA997, 0xA9A3), (0xA9F0, 0xA9FE),
    (0xD7FA, 0xD7FE), (0xFE50, 0xFE7E), (0xFE80, 0xFEA0),
]

# Code page 936's own forms in the GB 2312 area, where they differ from GB 2312.
CP936_FORMS = {(0xA1, 0xA4): 0x00B7, (0xA1, 0xAA): 0x2014}

CHARACTER_CELLS = 21791
SET_CELLS = 23940

# Cells where a GB 18030 (2000) table gives a character while this one gives a run-4
# code point.
GB18030_DIFFERENT = (
    [0xA2E3, 0xA8BF] + list(range(0xA989, 0xA996)) + [0xFE50] + list(range(0xFE54, 0xFE59))
    + list(range(0xFE5A, 0xFE61)) + list(range(0xFE62, 0xFE66)) + list(range(0xFE68, 0xFE6C))
    + list(range(0xFE6E, 0xFE76)) + list(range(0xFE77, 0xFE7E)) + list(range(0xFE80, 0xFE90))
    + list(range(0xFE92, 0xFEA0))
)


def check(condition, message):
    if not condition:
        sys.exit(f"gen_gbk_table: {message}")


def decode_pair(codec, lead, trail):
    try:
        text = bytes([lead, trail]).decode(codec)
    except UnicodeDecodeError:
        return 0
    check(len(text) == 1, f"{codec} {lead:02X}{trail:02X} decodes to {len(text)} characters")
    return ord(text)


def is_private_use(code_point):
    return 0xE000 <= code_point <= 0xF8FF


def stretch_pairs(first, last):
    lead, first_trail, last_trail = first >> 8, first & 0xFF, last & 0xFF
    check(last >> 8 == lead and first_trail <= last_trail, f"stretch {first:04X}..{last:04X}")
    return pairs_of([lead], range(first_trail, last_trail + 1))


def build():
    cells = {}
    for lead, trail in pairs_of(LEADS, TRAILS):
        value = decode_pair("gbk", lead, trail)
        check(value == decode_pair("cp936", lead, trail), f"gbk and cp936 differ at {lead:02X}{trail:02X}")
        if value:
            check(not is_private_use(value), f"{lead:02X}{trail:02X} decodes into the Private Use Area")
            cells[(lead, trail)] = value
    for (lead, trail), value in CP936_FORMS.items():
        check(cells.get((lead, trail)) == value, f"{lead:02X}{trail:02X} is not U+{value:04X}")
    check(all(decode_pair("gbk", lead, GAP_TRAIL) == 0 for lead in LEADS), "a trail 0x7F pair decodes")
    check(len(cells) == CHARACTER_CELLS, f"{len(cells)} character cells, expected {CHARACTER_CELLS}")

    unassigned = [pair for pair in pairs_of(LEADS, TRAILS) if pair not in cells]
    runs = [[pair for pair in pairs_of(leads, trails) if pair not in cells] for leads, trails in USER_AREAS]
    for run, (leads, trails) in zip(runs, USER_AREAS):
        check(len(run) == len(pairs_of(leads, trails)), "a user-defined area holds a character")
    in_areas = {pair for run in runs for pair in run}
    runs.append([pair for pair in unassigned if pair not in in_areas])
    expected_run4 = [pair for first, last in RUN4_STRETCHES for pair in stretch_pairs(first, last)]
    check(runs[3] == expected_run4, "the fourth run is not the listed stretches")

    code_point = 0xE000
    for number, (run, size, end) in enumerate(zip(runs, RUN_SIZES, RUN_ENDS), start=1):
        check(len(run) == size, f"run {number} has {len(run)} pairs, expected {size}")
        for pair in run:
            cells[pair] = code_point
            code_point += 1
        check(code_point - 1 == end, f"run {number} ends at U+{code_point - 1:04X}, expected U+{end:04X}")

    check(len(cells) == SET_CELLS, f"{len(cells)} set cells, expected {SET_CELLS}")
    values = list(cells.values())
    check(len(set(values)) == SET_CELLS, "a code point stands in two cells")
    check(min(values) == 0x00A4 and max(values) == 0xFFE5, "code points outside U+00A4..U+FFE5")

    different = []
    for pair, value in cells.items():
        other = decode_pair("gb18030", *pair)
        if other != value:
            different.append((pair[0] << 8) | pair[1])
            check(not is_private_use(other), f"gb18030 gives {pair[0]:02X}{pair[1]:02X} another PUA point")
    check(sorted(different) == GB18030_DIFFERENT, "the cells where GB 18030 differs are not the listed ones")
    return cells


def render(cells):
    lines = [
        "// Generated by tools/gen_gbk_table.py from Python's gbk codec; do not edit.",
        "// Code page 936: the characters of GBK, and U+E000..U+E864 for the pairs GBK leaves",
        "// unassigned. The cells of trail 0x7F are 0. Storage runs lead fastest, so each block",
        "// below is one trail byte for the leads 0x81..0xFE.",
        '#include "gbk/Chinese.h"',
        "",
        "namespace tessarine::Chinese {",
        "",
        "constinit const DbcsCodeTable CodeTable{{",
    ]
    leads = list(LEADS)
    for trail in TRAILS:
        for start in range(0, len(leads), 8):
            chunk = leads[start:start + 8]
            values = ", ".join(f"0x{cells.get((lead, trail), 0):04X}" for lead in chunk) + ","
            # Comments aligned as clang-format aligns them after the shorter last line.
            lines.append(f"    {values:<63}  // {chunk[0]:02X}{trail:02X}..{chunk[-1]:02X}{trail:02X}")
    lines += ["}};", "", "}  // namespace tessarine::Chinese", ""]
    return "\n".join(lines)


def main():
    cells = build()
    path = os.path.join(ROOT, "gbk", "ChineseTable.cpp")
    with open(path, "w", encoding="ascii", newline="\n") as out:
        out.write(render(cells))
    print(f"{path}: {len(cells)} set cells")


if __name__ == "__main__":
    main()
