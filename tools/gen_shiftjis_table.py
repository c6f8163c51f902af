#!/usr/bin/env python3
"""Generates the code page 932 (Shift JIS) double-byte table from Python's cp932 codec.

Every byte pair under a lead byte (0x81..0x9F, 0xE0..0xFC) and a trail byte 0x40..0xFE is
decoded on its own, so pairs that share a code point all keep their cell; a table made by
inverting an encoder would keep only one of them. The user-defined area F040..F9FC is
written by its rule (each lead takes the next 188 code points from U+E000, trail 0x7F left
out); the codec must agree with the rule wherever it maps such a pair.

The script then checks the table's known shape: the cell count of each group, the trails
set under each lead, the pairs whose code page 932 values differ from the usual JIS X 0208
mapping, and the code points that several pairs share. Any difference stops it.

Writes shiftjis/JapaneseTable.cpp.
"""
import collections
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "shiftjis", "JapaneseTable.cpp")

FIRST_LEAD, LEAD_COUNT = 0x81, 126    # 0x81..0xFE
FIRST_TRAIL, TRAIL_COUNT = 0x40, 191  # 0x40..0xFE


def r(first, last):
    return list(range(first, last + 1))


def ranges(*spans):
    """Trail sets written as (first, last) spans."""
    return {t for first, last in spans for t in r(first, last)}


LEAD_BYTES = r(0x81, 0x9F) + r(0xE0, 0xFC)
FULL_ROW = ranges((0x40, 0x7E), (0x80, 0xFC))

# Trails set under each lead; a lead not named here has no cell.
SHAPE = {lead: FULL_ROW for lead in r(0x89, 0x97) + r(0x99, 0x9F) + r(0xE0, 0xE9) + [0xED] + r(0xF0, 0xFB)}
SHAPE.update({
    0x81: ranges((0x40, 0x7E), (0x80, 0xAC), (0xB8, 0xBF), (0xC8, 0xCE), (0xDA, 0xE8), (0xF0, 0xF7), (0xFC, 0xFC)),
    0x82: ranges((0x4F, 0x58), (0x60, 0x79), (0x81, 0x9A), (0x9F, 0xF1)),
    0x83: ranges((0x40, 0x7E), (0x80, 0x96), (0x9F, 0xB6), (0xBF, 0xD6)),
    0x84: ranges((0x40, 0x60), (0x70, 0x7E), (0x80, 0x91), (0x9F, 0xBE)),
    0x87: ranges((0x40, 0x5D), (0x5F, 0x75), (0x7E, 0x7E), (0x80, 0x9C)),
    0x88: ranges((0x9F, 0xFC)),
    0x98: ranges((0x40, 0x72), (0x9F, 0xFC)),
    0xEA: ranges((0x40, 0x7E), (0x80, 0xA4)),
    0xEE: ranges((0x40, 0x7E), (0x80, 0xEC), (0xEF, 0xFC)),
    0xFC: ranges((0x40, 0x4B)),
})
SHAPE_COUNTS = {0x81: 147, 0x82: 145, 0x83: 134, 0x84: 98, 0x87: 83, 0x88: 94, 0x98: 145, 0xEA: 100, 0xEE: 186,
                0xFC: 12}

# group: leads, cells, lowest and highest code point, cells at U+8000 or above
GROUPS = {
    "JIS X 0208": (r(0x81, 0x84) + r(0x88, 0x9F) + r(0xE0, 0xEA), 6879, 0x00A7, 0xFFE5, 2278),
    "NEC row 13": ([0x87], 83, 0x2116, 0x33CD, 0),
    "NEC-selected IBM extensions": ([0xED, 0xEE], 374, 0x2170, 0xFFE4, 145),
    "IBM extensions": ([0xFA, 0xFB, 0xFC], 388, 0x2116, 0xFFE4, 145),
    "user-defined area": (r(0xF0, 0xF9), 1880, 0xE000, 0xE757, 1880),
}
TOTAL_CELLS, DISTINCT_CODE_POINTS = 9604, 9206

# Code page 932's values where it departs from the usual JIS X 0208 mapping, and two
# neighbours that agree with it.
FIXED_CELLS = {
    0x8160: 0xFF5E, 0x8161: 0x2225, 0x817C: 0xFF0D, 0x8191: 0xFFE0, 0x8192: 0xFFE1, 0x81CA: 0xFFE2,
    0x815C: 0x2015, 0x815F: 0xFF3C,
}

# Shared code points: how many code points have two and three cells, the three-cell ones,
# and the IBM extension and NEC row 13 cells that share with each other and with JIS X 0208.
SHARE_COUNTS = {2: 394, 3: 2}
THREE_CELLS = {0x2235: {0x81E6, 0x879A, 0xFA5B}, 0xFFE2: {0x81CA, 0xEEF9, 0xFA54}}
IBM_WITH_NEC = {0x2116: (0x8782, 0xFA59), 0x2121: (0x8784, 0xFA5A), 0x2235: (0x879A, 0xFA5B),
                0x3231: (0x878A, 0xFA58), **{0x2160 + i: (0x8754 + i, 0xFA4A + i) for i in range(10)}}
NEC_WITH_JIS = {0x2252: (0x81E0, 0x8790), 0x2261: (0x81DF, 0x8791), 0x222B: (0x81E7, 0x8792),
                0x221A: (0x81E3, 0x8795), 0x22A5: (0x81DB, 0x8796), 0x2220: (0x81DA, 0x8797),
                0x2235: (0x81E6, 0x879A), 0x2229: (0x81BF, 0x879B), 0x222A: (0x81BE, 0x879C)}


def user_defined(lead, trail):
    """The code point of a user-defined pair, or 0 outside the area."""
    if not (0xF0 <= lead <= 0xF9) or trail not in FULL_ROW:
        return 0
    return 0xE000 + (lead - 0xF0) * 188 + (trail - 0x40) - (1 if trail >= 0x80 else 0)


def codec_value(lead, trail):
    try:
        text = bytes([lead, trail]).decode("cp932")
    except UnicodeDecodeError:
        return 0
    if len(text) != 1:
        sys.exit(f"cp932 {lead:02X}{trail:02X}: decodes to {len(text)} characters")
    return ord(text)


def build():
    cells = {}
    for lead in LEAD_BYTES:
        for trail in range(FIRST_TRAIL, FIRST_TRAIL + TRAIL_COUNT):
            value = codec_value(lead, trail)
            rule = user_defined(lead, trail)
            if rule:
                if value not in (0, rule):
                    sys.exit(f"cp932 {lead:02X}{trail:02X}: U+{value:04X}, the user-defined rule gives U+{rule:04X}")
                value = rule
            pair = lead << 8 | trail
            if pair in FIXED_CELLS and value != FIXED_CELLS[pair]:
                print(f"cp932 {pair:04X}: U+{value:04X} replaced by U+{FIXED_CELLS[pair]:04X}")
                value = FIXED_CELLS[pair]
            if value:
                cells[pair] = value
    return cells


def hex_list(values):
    return " ".join(f"{v:02X}" for v in sorted(values))


def check(cells):
    faults = []

    def expect(what, got, want):
        if got != want:
            faults.append(f"{what}: {got}, expected {want}")

    expect("set cells", len(cells), TOTAL_CELLS)
    expect("distinct code points", len(set(cells.values())), DISTINCT_CODE_POINTS)
    expect("lowest code point", f"U+{min(cells.values()):04X}", "U+00A7")
    expect("highest code point", f"U+{max(cells.values()):04X}", "U+FFE5")

    for lead in range(FIRST_LEAD, FIRST_LEAD + LEAD_COUNT):
        trails = {pair & 0xFF for pair in cells if pair >> 8 == lead}
        expect(f"trails of lead {lead:02X}", hex_list(trails), hex_list(SHAPE.get(lead, set())))
    for lead, count in SHAPE_COUNTS.items():
        expect(f"cells of lead {lead:02X}", len(SHAPE[lead]), count)

    group_of = {}
    for name, (leads, count, low, high, stored_negative) in GROUPS.items():
        values = [v for pair, v in cells.items() if pair >> 8 in leads]
        group_of.update({pair: name for pair in cells if pair >> 8 in leads})
        expect(f"{name} cells", len(values), count)
        expect(f"{name} range", (f"U+{min(values, default=0):04X}", f"U+{max(values, default=0):04X}"), (f"U+{low:04X}", f"U+{high:04X}"))
        expect(f"{name} cells at U+8000 or above", sum(1 for v in values if v >= 0x8000), stored_negative)
    expect("cells outside the groups", len(cells) - len(group_of), 0)
    private_use = [pair for pair, v in cells.items() if 0xE000 <= v <= 0xF8FF and group_of[pair] != "user-defined area"]
    expect("private use code points outside the user-defined area", private_use, [])

    for pair, value in FIXED_CELLS.items():
        expect(f"cell {pair:04X}", f"U+{cells.get(pair, 0):04X}", f"U+{value:04X}")

    pairs_of = collections.defaultdict(set)
    for pair, value in cells.items():
        pairs_of[value].add(pair)
    shared = {v: p for v, p in pairs_of.items() if len(p) > 1}
    expect("code points by cell count", dict(collections.Counter(len(p) for p in shared.values())), SHARE_COUNTS)
    expect("three-cell code points", {v: p for v, p in shared.items() if len(p) == 3}, THREE_CELLS)

    def group_values(name):
        return {v for pair, v in cells.items() if group_of[pair] == name}

    nec_selected, ibm = group_values("NEC-selected IBM extensions"), group_values("IBM extensions")
    expect("NEC-selected code points without an IBM extension cell", sorted(nec_selected - ibm), [])
    for name, table in (("IBM extension", IBM_WITH_NEC), ("JIS X 0208", NEC_WITH_JIS)):
        for value, pairs in table.items():
            expect(f"cells of U+{value:04X}", set(pairs) <= pairs_of[value], True)
    ibm_only = ibm - nec_selected
    expect("IBM extension code points shared with NEC row 13", sorted(ibm_only), sorted(IBM_WITH_NEC))
    nec_row = group_values("NEC row 13")
    expect("NEC row 13 code points shared with JIS X 0208",
           sorted(nec_row & group_values("JIS X 0208")), sorted(NEC_WITH_JIS))
    expect("NEC row 13 code points shared with IBM extensions", sorted(nec_row & ibm), sorted(IBM_WITH_NEC))

    if faults:
        sys.exit("\n".join(faults))


def render(cells):
    lines = [
        "// Generated by tools/gen_shiftjis_table.py from Python's cp932 codec; do not edit.",
        "// Code page 932 byte pairs, lead bytes 0x81..0xFE varying fastest within each trail",
        "// byte 0x40..0xFE; 0 where the pair has no character.",
        '#include "shiftjis/Japanese.h"',
        "",
        "namespace tessarine::Japanese {",
        "",
        "constinit const DbcsCodeTable CodeTable{{",
    ]
    # Fourteen cells a line, one block per trail byte; kept out of clang-format's reflow.
    per_line = 14
    lines.append("    // clang-format off")
    for trail in range(FIRST_TRAIL, FIRST_TRAIL + TRAIL_COUNT):
        lines.append(f"    // Trail 0x{trail:02X}")
        row = [cells.get((FIRST_LEAD + i) << 8 | trail, 0) for i in range(LEAD_COUNT)]
        for first in range(0, LEAD_COUNT, per_line):
            lines.append("    " + " ".join(f"0x{v:04X}," for v in row[first:first + per_line]))
    lines.append("    // clang-format on")
    lines += ["}};", "", "}  // namespace tessarine::Japanese", ""]
    return "\n".join(lines)


def main():
    cells = build()
    check(cells)
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as out:
        out.write(render(cells))
    print(f"{OUTPUT}: {len(cells)} set cells, {len(set(cells.values()))} code points")


if __name__ == "__main__":
    main()
