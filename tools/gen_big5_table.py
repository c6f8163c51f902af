#!/usr/bin/env python3
"""Generates the code page 950 (Big5) double-byte table from Python's cp950 codec.

The standard Big5 cells take the codec's values. The user-defined areas, which Windows
code page 950 maps one to one onto the Private Use Area, are numbered by a counting rule
here: the codec leaves most of them unmapped and puts kana and other characters into
C6A1..C7FC, which are user-defined cells in code page 950 as this system decodes it.
Everything the table is known to hold (region map, counts, telling cells, shared code
points, runs and seams, the order of the fill) is asserted before the file is written.

Writes big5/ChineseBig5Table.cpp.
"""
import collections
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "big5", "ChineseBig5Table.cpp")

FIRST_LEAD, LAST_LEAD = 0x81, 0xFE
FIRST_TRAIL, LAST_TRAIL = 0x40, 0xFE
LEAD_COUNT = LAST_LEAD - FIRST_LEAD + 1  # 126
TRAIL_COUNT = LAST_TRAIL - FIRST_TRAIL + 1  # 191

LOW_TRAILS = list(range(0x40, 0x7F))  # 0x40..0x7E
HIGH_TRAILS = list(range(0xA1, 0xFF))  # 0xA1..0xFE
LEAD_TRAILS = LOW_TRAILS + HIGH_TRAILS  # the 157 trails a lead uses


def cell(code):
    """A cell named as lead and trail run together: 0xA440 is (0xA4, 0x40)."""
    return (code >> 8, code & 0xFF)


def name(c):
    return f"{c[0]:02X}{c[1]:02X}"


def cells_of(leads, trails=LEAD_TRAILS):
    return [(lead, trail) for lead in leads for trail in trails]


def span(first, last):
    """The cells from `first` to `last`, lead by lead over the trails a lead uses."""
    first, last = cell(first), cell(last)
    result = [c for c in cells_of(range(first[0], last[0] + 1)) if first <= c <= last]
    assert result[0] == first and result[-1] == last, (name(first), name(last))
    return result


def r(first, last):
    return range(first, last + 1)


# The regions, each with the cells it sets, in counting order.
USER_RUNS = [
    ("user-defined run 1", cells_of(r(0xFA, 0xFE))),
    ("user-defined run 2", cells_of(r(0x8E, 0xA0))),
    ("user-defined run 3", cells_of(r(0x81, 0x8D))),
    ("user-defined run 4", cells_of([0xC6], HIGH_TRAILS) + cells_of(r(0xC7, 0xC8))),
]
STANDARD_REGIONS = [
    ("symbol area", span(0xA140, 0xA3BF) + [cell(0xA3E1)]),
    ("level-1 hanzi", span(0xA440, 0xC67E)),
    ("level-2 hanzi", span(0xC940, 0xF9D5)),
    ("extension row", span(0xF9D6, 0xF9FE)),
]
REGION_SIZES = {
    "user-defined run 1": 785, "user-defined run 2": 2983, "user-defined run 3": 2041,
    "user-defined run 4": 408, "symbol area": 409, "level-1 hanzi": 5401,
    "level-2 hanzi": 7652, "extension row": 41,
}
FIRST_USER_CODE_POINT = 0xE000

# Cells where Big5 mappings differ; these are the code page 950 values.
TELLING_CELLS = {
    0xA145: 0x2027, 0xA14E: 0xFE51, 0xA1C2: 0x00AF, 0xA1E3: 0xFF5E, 0xA1F2: 0x2295,
    0xA1F3: 0x2299, 0xA241: 0x2215, 0xA242: 0xFE68, 0xA244: 0xFFE5, 0xA246: 0xFFE0,
    0xA247: 0xFFE1, 0xA2CC: 0x5341, 0xA2CD: 0x5344, 0xA2CE: 0x5345, 0xA3E1: 0x20AC,
    0xA1FE: 0xFF0F, 0xA240: 0xFF3C, 0xC255: 0x5F5D, 0xC94A: 0xFA0C, 0xDDFC: 0xFA0D,
    0xF9FE: 0x2593,
}
# Code points that other Big5 mappings use and that no cell of this table holds.
ABSENT_CODE_POINTS = [0x3038, 0x3039, 0x303A, 0x2022, 0xFF64, 0x203E, 0x223C, 0x2641,
                      0x2609, 0x00A5, 0x00A2, 0x00A3, 0x5F5E, 0xFFED, 0xF8F8]

# Other single cells with known values.
KNOWN_CELLS = {
    0xA140: 0x3000, 0xA141: 0xFF0C, 0xA1B1: 0x00A7, 0xA258: 0x00B0, 0xA1D3: 0x00B1,
    0xA3BF: 0x02CB, 0xA2FE: 0xFF56, 0xA340: 0xFF57, 0xA440: 0x4E00, 0xA441: 0x4E59,
    0xA442: 0x4E01, 0xA47E: 0x624D, 0xA4A1: 0x4E11, 0xA461: 0x5140, 0xC074: 0x9F9C,
    0xC67E: 0x7C72, 0xC940: 0x4E42, 0xC941: 0x4E5C, 0xC942: 0x51F5, 0xC945: 0x4E07,
    0xDCD1: 0x55C0, 0xF9A1: 0x9FA4, 0xF9D5: 0x9F98,
}

# The shared code points: the cell of row A2 and the other cell holding the same value.
SHARED = {
    0x2550: (0xA2A4, 0xF9F9), 0x255E: (0xA2A5, 0xF9E9), 0x2561: (0xA2A7, 0xF9EB),
    0x256A: (0xA2A6, 0xF9EA), 0x256D: (0xA27E, 0xF9FA), 0x256E: (0xA2A1, 0xF9FB),
    0x256F: (0xA2A3, 0xF9FD), 0x2570: (0xA2A2, 0xF9FC), 0x5341: (0xA2CC, 0xA451),
    0x5345: (0xA2CE, 0xA4CA),
}

# The runs of four or more cells of the symbol area in which each next cell holds the next
# code point.
SYMBOL_RUNS = [
    (0xA151, 0xA154, 0xFE54), (0xA17D, 0xA1A4, 0xFE59), (0xA1DE, 0xA1E2, 0xFE62),
    (0xA262, 0xA269, 0x2581), (0xA2AF, 0xA2B8, 0xFF10), (0xA2B9, 0xA2C2, 0x2160),
    (0xA2C3, 0xA2CB, 0x3021), (0xA2CF, 0xA2E8, 0xFF21), (0xA2E9, 0xA343, 0xFF41),
    (0xA344, 0xA354, 0x0391), (0xA355, 0xA35B, 0x03A3), (0xA35C, 0xA36C, 0x03B1),
    (0xA36D, 0xA373, 0x03C3), (0xA374, 0xA3BA, 0x3105),
]
# Groups of the symbol area whose order is not that of their code points.
SYMBOL_GROUPS = [
    (0xA26A, list(range(0x258F, 0x2588, -1))),
    (0xA259, [0x5159, 0x515B, 0x515E, 0x515D, 0x5161, 0x5163, 0x55E7, 0x74E9, 0x7CCE]),
    (0xA2A8, [0x25E2, 0x25E3, 0x25E5, 0x25E4]),
    (0xA1F4, [0x2191, 0x2193, 0x2190, 0x2192, 0x2196, 0x2197, 0x2199, 0x2198]),
    (0xA3BB, [0x02D9, 0x02C9, 0x02CA, 0x02C7, 0x02CB]),
]

# The extension row F9D6..F9FE: seven hanzi, three frames of box drawing, then the rest.
EXTENSION_ROW = (
    [0x7881, 0x92B9, 0x88CF, 0x58BB, 0x6052, 0x7CA7, 0x5AFA]
    + [0x2554, 0x2566, 0x2557, 0x2560, 0x256C, 0x2563, 0x255A, 0x2569, 0x255D]
    + [0x2552, 0x2564, 0x2555, 0x255E, 0x256A, 0x2561, 0x2558, 0x2567, 0x255B]
    + [0x2553, 0x2565, 0x2556, 0x255F, 0x256B, 0x2562, 0x2559, 0x2568, 0x255C]
    + [0x2551, 0x2550, 0x256D, 0x256E, 0x2570, 0x256F, 0x2593]
)

# The user-defined seams.
USER_SEAMS = {
    0xFA40: 0xE000, 0xFA7E: 0xE03E, 0xFAA1: 0xE03F, 0xFAFE: 0xE09C, 0xFB40: 0xE09D,
    0xFEFE: 0xE310, 0x8E40: 0xE311, 0xA0FE: 0xEEB7, 0x8140: 0xEEB8, 0x8DFE: 0xF6B0,
    0xC6A1: 0xF6B1, 0xC6FE: 0xF70E, 0xC740: 0xF70F, 0xC8FE: 0xF848,
}

# The cells in the order of a fill by ascending code point (a shared code point's A2 cell
# first), cut into 2000 stores a fill procedure and 1720 for the last: for each piece its
# first and last code point, first and last cell, and its stores by region.
FILL_PARTS = [
    (0x00A7, 0x5938, 0xA1B1, 0xA66A,
     {"symbol area": 263, "level-1 hanzi": 922, "level-2 hanzi": 780, "extension row": 35}),
    (0x593C, 0x6521, 0xC9CB, 0xF6E0, {"level-1 hanzi": 919, "level-2 hanzi": 1079, "extension row": 2}),
    (0x6522, 0x70C6, 0xF6E3, 0xD278, {"level-1 hanzi": 824, "level-2 hanzi": 1176}),
    (0x70C7, 0x7D0E, 0xD279, 0xD353,
     {"level-1 hanzi": 777, "level-2 hanzi": 1219, "symbol area": 2, "extension row": 2}),
    (0x7D0F, 0x88CD, 0xD359, 0xDFF3, {"level-1 hanzi": 720, "level-2 hanzi": 1280}),
    (0x88CE, 0x962C, 0xDFF4, 0xA8C2, {"level-1 hanzi": 792, "level-2 hanzi": 1206, "extension row": 2}),
    (0x962D, 0xE282, 0xCBB0, 0xFE4E, {"level-1 hanzi": 447, "level-2 hanzi": 910, "user-defined run 1": 643}),
    (0xE283, 0xEA52, 0xFE4F, 0x99E4, {"user-defined run 1": 142, "user-defined run 2": 1858}),
    (0xEA53, 0xF222, 0x99E5, 0x86BB, {"user-defined run 2": 1125, "user-defined run 3": 875}),
    (0xF223, 0xFFE5, 0x86BC, 0xA244,
     {"user-defined run 3": 1166, "user-defined run 4": 408, "level-2 hanzi": 2, "symbol area": 144}),
]


def codec_value(lead, trail):
    try:
        text = bytes([lead, trail]).decode("cp950")
    except UnicodeDecodeError:
        return 0
    assert len(text) == 1, name((lead, trail))
    return ord(text)


def check(condition, message):
    if not condition:
        sys.exit(f"gen_big5_table: {message}")


def build():
    """The table as a dict from cell to code point, and each cell's region."""
    table, region_of = {}, {}
    counter = FIRST_USER_CODE_POINT
    for region, cells in USER_RUNS:
        for c in cells:
            table[c], region_of[c] = counter, region
            counter += 1
    for region, cells in STANDARD_REGIONS:
        for c in cells:
            value = codec_value(*c)
            check(value != 0, f"{name(c)} ({region}) is unmapped in the codec")
            check(c not in table, f"{name(c)} in two regions")
            table[c], region_of[c] = value, region
    # Beyond the standard regions the codec maps only C6A1..C7FC, user-defined cells here.
    codec_extras = set(span(0xC6A1, 0xC7FC))
    for lead in r(FIRST_LEAD, LAST_LEAD):
        for trail in r(FIRST_TRAIL, LAST_TRAIL):
            c = (lead, trail)
            if region_of.get(c, "").startswith("user-defined") and codec_value(*c):
                check(c in codec_extras, f"codec maps user-defined cell {name(c)}")
            elif c not in table:
                check(codec_value(*c) == 0, f"codec maps {name(c)}, outside every region")
    return table, region_of


def verify(table, region_of):
    values = list(table.values())
    by_region = collections.Counter(region_of.values())
    check(dict(by_region) == REGION_SIZES, f"region sizes {dict(by_region)}")
    check(len(table) == 19720, f"{len(table)} set cells")
    check(LEAD_COUNT * TRAIL_COUNT - len(table) == 4346, "zero cells")
    check(all(0 < v <= 0xFFFF for v in values), "a value outside 1..0xFFFF")
    check(min(values) == 0x00A7 and max(values) == 0xFFE5, "value range U+00A7..U+FFE5")
    check(sum(v >= 0x8000 for v in values) == 11274, "cells of 0x8000 or more")

    # Cells set under each lead: 157, and 95 under 0xA3; zero cells are exactly the trails
    # 0x7F..0xA0 everywhere and A3C0..A3E0, A3E2..A3FE.
    for lead in r(FIRST_LEAD, LAST_LEAD):
        for trail in r(FIRST_TRAIL, LAST_TRAIL):
            unset = 0x7F <= trail <= 0xA0 or (lead == 0xA3 and trail >= 0xC0 and trail != 0xE1)
            check(((lead, trail) in table) != unset, f"{name((lead, trail))} set or unset wrongly")

    # Shared code points: ten, each in the two listed cells.
    holders = collections.defaultdict(list)
    for c, v in table.items():
        holders[v].append(c)
    shared = {v: tuple(sorted(cs)) for v, cs in holders.items() if len(cs) > 1}
    expected = {v: tuple(sorted(cell(x) for x in cs)) for v, cs in SHARED.items()}
    check(shared == expected, f"shared code points {shared}")
    check(len(holders) == 19710, "distinct code points")

    for code, value in {**TELLING_CELLS, **KNOWN_CELLS}.items():
        check(table.get(cell(code)) == value, f"{code:04X} holds {table.get(cell(code), 0):04X}, not {value:04X}")
    for value in ABSENT_CODE_POINTS:
        check(value not in holders, f"U+{value:04X} is in the table")

    # Symbol area: runs, groups, forms of 0x8000 or more.
    symbol_cells = STANDARD_REGIONS[0][1]
    runs, start = [], 0
    for at in range(1, len(symbol_cells) + 1):
        if at == len(symbol_cells) or table[symbol_cells[at]] != table[symbol_cells[at - 1]] + 1:
            if at - start >= 4:
                first, last = symbol_cells[start], symbol_cells[at - 1]
                runs.append(((first[0] << 8) | first[1], (last[0] << 8) | last[1], table[first]))
            start = at
    check(runs == SYMBOL_RUNS, f"symbol runs of four or more cells {runs}")
    for first, group in SYMBOL_GROUPS:
        c = cell(first)
        got = [table[x] for x in span(first, (c[0] << 8) | (c[1] + len(group) - 1))]
        check(got == group, f"symbol group at {first:04X}")
    symbols = [table[c] for c in symbol_cells]
    check(sum(0xFE30 <= v <= 0xFE6B for v in symbols) == 52, "vertical and small forms")
    check(sum(0xFF01 <= v <= 0xFFE5 for v in symbols) == 92, "fullwidth forms")
    check(sum(v >= 0x8000 for v in symbols) == 144, "symbol cells of 0x8000 or more")

    # The hanzi levels.
    level1 = [table[c] for c in STANDARD_REGIONS[1][1]]
    check(all(0x4E00 <= v <= 0x9F9C for v in level1), "level-1 range")
    check(sum(v >= 0x8000 for v in level1) == 1776, "level-1 cells of 0x8000 or more")
    level2 = [table[c] for c in STANDARD_REGIONS[2][1]]
    compat = [v for v in level2 if not 0x4E07 <= v <= 0x9FA4]
    check(sorted(compat) == [0xFA0C, 0xFA0D], "level-2 compatibility ideographs")
    check(sum(v >= 0x8000 for v in level2) == 3135, "level-2 cells of 0x8000 or more")
    check([table[c] for c in STANDARD_REGIONS[3][1]] == EXTENSION_ROW, "extension row")

    # User-defined runs: the closed form, the seams, and nothing else in U+E000..U+F8FF.
    for c, v in table.items():
        lead, trail = c
        k = trail - 0x40 if trail <= 0x7E else trail - 0x62
        if 0xFA <= lead:
            want = 0xE000 + (lead - 0xFA) * 157 + k
        elif 0x8E <= lead <= 0xA0:
            want = 0xE311 + (lead - 0x8E) * 157 + k
        elif lead <= 0x8D:
            want = 0xEEB8 + (lead - 0x81) * 157 + k
        elif lead == 0xC6 and trail >= 0xA1:
            want = 0xF6B1 + trail - 0xA1
        elif lead in (0xC7, 0xC8):
            want = 0xF70F + (lead - 0xC7) * 157 + k
        else:
            check(not 0xE000 <= v <= 0xF8FF, f"{name(c)} holds a private use code point")
            continue
        check(v == want, f"user-defined cell {name(c)}")
    for code, value in USER_SEAMS.items():
        check(table[cell(code)] == value, f"seam {code:04X}")
    check(sorted(v for v in values if 0xE000 <= v <= 0xF8FF) == list(r(0xE000, 0xF848)), "private use range")

    # The fill order: code points ascending, a shared code point's A2 cell first.
    order = sorted(table, key=lambda c: (table[c], c[0] != 0xA2))
    for index, (first_value, last_value, first_cell, last_cell, regions) in enumerate(FILL_PARTS):
        part = order[index * 2000:(index + 1) * 2000]
        check(len(part) == sum(regions.values()), f"fill part {index + 1} size")
        check((table[part[0]], table[part[-1]]) == (first_value, last_value), f"fill part {index + 1} code points")
        check((part[0], part[-1]) == (cell(first_cell), cell(last_cell)), f"fill part {index + 1} cells")
        check(dict(collections.Counter(region_of[c] for c in part)) == regions, f"fill part {index + 1} regions")
    check(len(order) == 9 * 2000 + 1720, "fill size")


def render(table):
    lines = [
        "// Generated by tools/gen_big5_table.py from Python's cp950 codec and the user-defined",
        "// areas' counting rule; do not edit.",
        "// One block per trail byte 0x40..0xFE, each holding the leads 0x81..0xFE; 0 where the pair",
        "// has no character.",
        '#include "big5/ChineseBig5.h"',
        "",
        "namespace tessarine::ChineseBig5 {",
        "",
        "constinit const DbcsCodeTable CodeTable{{{",
    ]
    per_line = 14
    for trail in r(FIRST_TRAIL, LAST_TRAIL):
        row = [table.get((lead, trail), 0) for lead in r(FIRST_LEAD, LAST_LEAD)]
        lines.append(f"    // trail 0x{trail:02X}, leads 0x81..0xFE")
        for at in range(0, LEAD_COUNT, per_line):
            lines.append("    " + " ".join(f"0x{v:04X}," for v in row[at:at + per_line]))
    lines += ["}}};", "", "}  // namespace tessarine::ChineseBig5", ""]
    return "\n".join(lines)


def main():
    table, region_of = build()
    verify(table, region_of)
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as out:
        out.write(render(table))
    print(f"{OUTPUT}: {len(table)} set cells")


if __name__ == "__main__":
    main()
