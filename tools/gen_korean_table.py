#!/usr/bin/env python3
"""Generates the code page 949 (Unified Hangul Code) table from Python's cp949 codec.

Every cell outside the user-defined rows 0xC9 and 0xFE holds what the codec gives its byte
pair, 0 where it gives nothing; the user-defined rows hold U+E000 to U+E0BB by their rule.
Before writing, the table is checked against what the code page must hold: the region map
and its counts, the symbol rows run by run, the hanja rows' compatibility ideographs, the
KS X 1001 syllables and the extension syllables built from them, and a set of checkpoints.
Writes hangul/KoreanTable.cpp.
"""
import collections
import os
import sys
import unicodedata

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUTPUT = os.path.join(ROOT, "hangul", "KoreanTable.cpp")

LEADS = range(0x81, 0xFF)
TRAILS = range(0x40, 0xFF)
LEAD_COUNT = 126
TRAIL_COUNT = 191

USER_DEFINED_LEADS = (0xC9, 0xFE)
HIGH_TRAILS = range(0xA1, 0xFF)
FIRST_SYLLABLE = 0xAC00
LAST_SYLLABLE = 0xD7A3


def r(first, last):
    return range(first, last + 1)


def cell(name):
    """'B0A1' -> (0xB0, 0xA1)."""
    return int(name[:2], 16), int(name[2:], 16)


def name(pair):
    return f"{pair[0]:02X}{pair[1]:02X}"


def codec_value(lead, trail):
    try:
        text = bytes([lead, trail]).decode("cp949")
    except UnicodeDecodeError:
        return 0
    if len(text) != 1:
        return 0
    return ord(text)


def user_defined_value(lead, trail):
    row = USER_DEFINED_LEADS.index(lead)
    return 0xE000 + 94 * row + (trail - 0xA1)


def build():
    table = {}
    for lead in LEADS:
        for trail in TRAILS:
            value = codec_value(lead, trail)
            if lead in USER_DEFINED_LEADS:
                check(value == 0, f"{name((lead, trail))}: the codec maps a cell of a user-defined row")
                if trail in HIGH_TRAILS:
                    value = user_defined_value(lead, trail)
            table[(lead, trail)] = value
    return table


def check(condition, message):
    if not condition:
        sys.exit(f"gen_korean_table: {message}")


def expect(table, pair, value):
    got = table[cell(pair)] if isinstance(pair, str) else table[pair]
    label = pair if isinstance(pair, str) else name(pair)
    check(got == value, f"{label} holds U+{got:04X}, expected U+{value:04X}")


def expect_run(table, lead, first_trail, last_trail, first_value):
    for i, trail in enumerate(r(first_trail, last_trail)):
        expect(table, (lead, trail), first_value + i)


def cells_of(leads, trails):
    return [(lead, trail) for lead in leads for trail in trails]


# Extension area: the trails that hold syllables, and the pair's number in the area.
EXTENSION_TRAILS = list(r(0x41, 0x5A)) + list(r(0x61, 0x7A)) + list(r(0x81, 0xFE))
EXTENSION_LOW_TRAILS = list(r(0x41, 0x5A)) + list(r(0x61, 0x7A)) + list(r(0x81, 0xA0))


def extension_cells():
    cells = cells_of(r(0x81, 0xA0), EXTENSION_TRAILS) + cells_of(r(0xA1, 0xC5), EXTENSION_LOW_TRAILS)
    return cells + [(0xC6, trail) for trail in r(0x41, 0x52)]


def extension_number(lead, trail):
    if trail <= 0x5A:
        p = trail - 0x41
    elif trail <= 0x7A:
        p = trail - 0x47
    else:
        p = trail - 0x4D
    return (lead - 0x81) * 178 + p if lead <= 0xA0 else 5696 + (lead - 0xA1) * 84 + p


def check_region_map(table):
    # cells (leads, trails), set cells, cells left 0; every cell of the bounds in one line.
    regions = [
        ("extension area", r(0x81, 0xA0), TRAILS, 5696, 416),
        ("extension area", r(0xA1, 0xC6), r(0x40, 0xA0), 3126, 560),
        ("symbol rows", r(0xA1, 0xAC), HIGH_TRAILS, 988, 140),
        ("empty rows", r(0xAD, 0xAF), HIGH_TRAILS, 0, 282),
        ("hangul rows", r(0xB0, 0xC8), HIGH_TRAILS, 2350, 0),
        ("user-defined row C9", [0xC9], HIGH_TRAILS, 94, 0),
        ("hanja rows", r(0xCA, 0xFD), HIGH_TRAILS, 4888, 0),
        ("user-defined row FE", [0xFE], HIGH_TRAILS, 94, 0),
        ("low trails of C7 to FE", r(0xC7, 0xFE), r(0x40, 0xA0), 0, 5432),
    ]
    covered = collections.Counter()
    for label, leads, trails, set_count, zero_count in regions:
        cells = cells_of(leads, trails)
        covered.update(cells)
        got = sum(1 for c in cells if table[c])
        check((got, len(cells) - got) == (set_count, zero_count),
              f"{label}: {got} set and {len(cells) - got} zero cells, expected {set_count} and {zero_count}")
    check(set(covered) == set(table) and max(covered.values()) == 1, "the region map does not cover the bounds once")

    values = [v for v in table.values() if v]
    check(len(values) == 17236 and len(table) - len(values) == 6830, f"{len(values)} set cells, expected 17236")
    check(len(set(values)) == len(values), "a code point stands in two cells")
    check(min(values) == 0x00A1 and max(values) == 0xFFE6, "values outside U+00A1 to U+FFE6")
    check(sum(1 for v in values if v >= 0x8000) == 13158, "not 13158 values of 0x8000 or more")
    private = [c for c, v in table.items() if 0xE000 <= v <= 0xF8FF]
    check(all(lead in USER_DEFINED_LEADS for lead, _ in private), "a Private Use value outside the user-defined rows")
    check(0xF8F7 not in values, "a cell holds U+F8F7, the code point of the single byte 0xFF")


def check_symbol_rows(table):
    set_per_lead = {0xA1: 94, 0xA2: 71, 0xA3: 94, 0xA4: 94, 0xA5: 68, 0xA6: 68,
                    0xA7: 79, 0xA8: 91, 0xA9: 94, 0xAA: 83, 0xAB: 86, 0xAC: 66}
    zero_trails = {
        0xA2: r(0xE8, 0xFE),
        0xA5: list(r(0xAB, 0xAF)) + list(r(0xBA, 0xC0)) + list(r(0xD9, 0xE0)) + list(r(0xF9, 0xFE)),
        0xA6: r(0xE5, 0xFE),
        0xA7: r(0xF0, 0xFE),
        0xA8: [0xA5, 0xA7, 0xB0],
        0xAA: r(0xF4, 0xFE),
        0xAB: r(0xF7, 0xFE),
        0xAC: list(r(0xC2, 0xD0)) + list(r(0xF2, 0xFE)),
    }
    for lead, count in set_per_lead.items():
        zeros = [t for t in HIGH_TRAILS if not table[(lead, t)]]
        check(len(zeros) == 94 - count and zeros == list(zero_trails.get(lead, [])),
              f"row {lead:02X}: cells left 0 are {[f'{t:02X}' for t in zeros]}")

    expect(table, "A1A1", 0x3000)
    expect(table, "A1FE", 0xFFE2)
    expect(table, "A2A1", 0x21D2)
    expect(table, "A2E5", 0x2121)
    expect_run(table, 0xA3, 0xA1, 0xDB, 0xFF01)
    expect_run(table, 0xA3, 0xDD, 0xFD, 0xFF3D)
    expect_run(table, 0xA4, 0xA1, 0xFE, 0x3131)
    for first, last, value in [(0xA1, 0xAA, 0x2170), (0xB0, 0xB9, 0x2160), (0xC1, 0xD1, 0x0391),
                               (0xD2, 0xD8, 0x03A3), (0xE1, 0xF1, 0x03B1), (0xF2, 0xF8, 0x03C3)]:
        expect_run(table, 0xA5, first, last, value)
    box = [table[(0xA6, t)] for t in r(0xA1, 0xE4)]
    check(len(set(box)) == 68 and all(0x2500 <= v <= 0x254B for v in box), "row A6 is not 68 box drawing signs")
    expect(table, "A6A1", 0x2500)
    expect(table, "A6E4", 0x254A)
    units = {t: table[(0xA7, t)] for t in r(0xA1, 0xEF)}
    check(all(0x3380 <= v <= 0x33DD for t, v in units.items() if t not in (0xA4, 0xD9)), "row A7 strays from U+3380")
    expect(table, "A7A1", 0x3395)
    expect(table, "A7A4", 0x2113)
    expect(table, "A7D9", 0x2126)
    expect(table, "A7EF", 0x33C6)
    for pair, value in [("A8A1", 0x00C6), ("A8A2", 0x00D0), ("A8A3", 0x00AA), ("A8A4", 0x0126), ("A8A6", 0x0132),
                        ("A8A8", 0x013F), ("A8A9", 0x0141), ("A8AA", 0x00D8), ("A8AB", 0x0152), ("A8AC", 0x00BA),
                        ("A8AD", 0x00DE), ("A8AE", 0x0166), ("A8AF", 0x014A), ("A8F6", 0x00BD), ("A8F7", 0x2153),
                        ("A8F8", 0x2154), ("A8F9", 0x00BC), ("A8FA", 0x00BE),
                        ("A9A1", 0x00E6), ("A9A2", 0x0111), ("A9A3", 0x00F0), ("A9A4", 0x0127), ("A9A5", 0x0131),
                        ("A9A6", 0x0133), ("A9A7", 0x0138), ("A9A8", 0x0140), ("A9A9", 0x0142), ("A9AA", 0x00F8),
                        ("A9AB", 0x0153), ("A9AC", 0x00DF), ("A9AD", 0x00FE), ("A9AE", 0x0167), ("A9AF", 0x014B),
                        ("A9B0", 0x0149), ("A9F6", 0x00B9), ("A9F7", 0x00B2), ("A9F8", 0x00B3), ("A9F9", 0x2074),
                        ("A9FA", 0x207F)]:
        expect(table, pair, value)
    for lead, first, last, value in [(0xA8, 0xB1, 0xCC, 0x3260), (0xA8, 0xCD, 0xE6, 0x24D0),
                                     (0xA8, 0xE7, 0xF5, 0x2460), (0xA8, 0xFB, 0xFE, 0x215B),
                                     (0xA9, 0xB1, 0xCC, 0x3200), (0xA9, 0xCD, 0xE6, 0x249C),
                                     (0xA9, 0xE7, 0xF5, 0x2474), (0xA9, 0xFB, 0xFE, 0x2081),
                                     (0xAA, 0xA1, 0xF3, 0x3041), (0xAB, 0xA1, 0xF6, 0x30A1),
                                     (0xAC, 0xA1, 0xA6, 0x0410), (0xAC, 0xA8, 0xC1, 0x0416),
                                     (0xAC, 0xD1, 0xD6, 0x0430), (0xAC, 0xD8, 0xF1, 0x0436)]:
        expect_run(table, lead, first, last, value)
    expect(table, "ACA7", 0x0401)
    expect(table, "ACD7", 0x0451)

    # Cells where mappings of KS X 1001 disagree; this table holds these values.
    for pair, value in [("A1A9", 0x00AD), ("A1AA", 0x2015), ("A1AB", 0x2225), ("A1AC", 0xFF3C), ("A1AD", 0x223C),
                        ("A1CB", 0xFFE0), ("A1CC", 0xFFE1), ("A1CD", 0xFFE5), ("A1FE", 0xFFE2), ("A2A6", 0xFF5E),
                        ("A2C1", 0x2299), ("A2E6", 0x20AC), ("A2E7", 0x00AE), ("A2E8", 0), ("A3DC", 0xFFE6),
                        ("A3FE", 0xFFE3), ("A4D4", 0x3164)]:
        expect(table, pair, value)
    values = [table[c] for c in cells_of(r(0xA1, 0xAC), HIGH_TRAILS) if table[c]]
    check(sum(1 for v in values if v >= 0x8000) == 100 and min(v for v in values if v >= 0x8000) == 0xFF01,
          "the symbol rows' values of 0x8000 or more are not the 100 fullwidth forms")


def check_user_defined_rows(table):
    for pair, value in [("C9A1", 0xE000), ("C9FE", 0xE05D), ("FEA1", 0xE05E), ("FEFE", 0xE0BB),
                        ("C9A0", 0), ("FEA0", 0)]:
        expect(table, pair, value)


def is_unified(v):
    return 0x4E00 <= v <= 0x9FFF


def is_compatibility(v):
    return 0xF900 <= v <= 0xFAFF


def check_hanja_rows(table):
    hanja = cells_of(r(0xCA, 0xFD), HIGH_TRAILS)
    values = [table[c] for c in hanja]
    check(all(values), "a hanja cell is 0")
    unified = [v for v in values if is_unified(v)]
    check(len(unified) == 4620 and min(unified) == 0x4E00 and max(unified) == 0x9F9C, "not 4620 unified ideographs")
    expect(table, "ECE9", 0x4E00)
    expect(table, "CFCF", 0x9F9C)
    expect(table, "CAA1", 0x4F3D)
    expect(table, "CAA2", 0x4F73)
    expect(table, "CAA3", 0x5047)
    expect(table, "CAFE", 0x9F95)
    expect(table, "FDFE", 0x8A70)
    check(sum(1 for v in values if v >= 0x8000) == 1698, "not 1698 hanja of 0x8000 or more")
    others = [v for c, v in table.items() if c not in set(hanja)]
    check(not any(is_unified(v) or is_compatibility(v) for v in others), "an ideograph outside the hanja rows")

    # The compatibility ideographs stand in cell order, U+F900 + n in the n-th of them.
    compatibility = [c for c in hanja if is_compatibility(table[c])]
    check([table[c] for c in compatibility] == list(r(0xF900, 0xFA0B)), "compatibility ideographs out of order")
    for pair, value in [("CBD0", 0xF900), ("CBD6", 0xF901), ("CBE7", 0xF902), ("CDCF", 0xF903),
                        ("FAA2", 0xFA09), ("FAE6", 0xFA0A), ("FCA9", 0xFA0B)]:
        expect(table, pair, value)
    per_lead = {0xCB: 3, 0xCD: 2, 0xCE: 1, 0xCF: 1, 0xD0: 4, 0xD1: 27, 0xD2: 52, 0xD4: 2, 0xD5: 3, 0xD6: 2,
                0xD7: 2, 0xDB: 2, 0xDC: 1, 0xDD: 3, 0xDE: 2, 0xDF: 3, 0xE0: 1, 0xE1: 2, 0xE3: 1, 0xE4: 2,
                0xE5: 15, 0xE6: 35, 0xE7: 20, 0xE8: 8, 0xE9: 4, 0xEA: 6, 0xEB: 17, 0xEC: 26, 0xED: 4, 0xEE: 1,
                0xF2: 2, 0xF3: 1, 0xF4: 2, 0xF6: 2, 0xF7: 3, 0xF8: 2, 0xFA: 3, 0xFC: 1}
    check(collections.Counter(lead for lead, _ in compatibility) == per_lead, "compatibility ideographs per lead")

    # Most are further cells of a hanja the rows hold as a unified ideograph.
    unified_cell = {table[c]: c for c in hanja if is_unified(table[c])}
    partners = collections.Counter()
    before = after = 0
    for c in compatibility:
        base = int(unicodedata.decomposition(chr(table[c])), 16)
        if base not in unified_cell:
            check(name(c) in ("D2AB", "E7E6"), f"{name(c)}: U+{base:04X} has no cell")
            continue
        partners[base] += 1
        before, after = (before + 1, after) if c < unified_cell[base] else (before, after + 1)
    check(sum(partners.values()) == 266 and (before, after) == (102, 164), "compatibility partners")
    check(collections.Counter(partners.values()) == {1: 255, 2: 4, 3: 1}, "hanja by number of cells")
    check({v for v, n in partners.items() if n == 2} == {0x5BE7, 0x7387, 0x8AAA, 0x9F9C}, "hanja of three cells")
    for pair, value in [("D1E2", 0xF914), ("D5A5", 0xF95C), ("E4C5", 0x6A02), ("E8F9", 0xF9BF), ("D1C2", 0x8C48),
                        ("D2AB", 0xF92C), ("E7E6", 0xF9B8)]:
        expect(table, pair, value)


def check_syllables(table):
    hangul = [table[c] for c in cells_of(r(0xB0, 0xC8), HIGH_TRAILS)]
    check(all(b > a for a, b in zip(hangul, hangul[1:])), "the hangul rows do not ascend")
    check(hangul[0] == 0xAC00 and hangul[-1] == 0xD79D, "the hangul rows' first or last syllable")
    row_ends = {0xB0: (0xAC00, 0xAD06), 0xB1: (0xAD0C, 0xAE78), 0xB2: (0xAE79, 0xB059), 0xB3: (0xB05D, 0xB1DD),
                0xB4: (0xB1DF, 0xB365), 0xB5: (0xB367, 0xB538), 0xB6: (0xB540, 0xB797), 0xB7: (0xB798, 0xB969),
                0xB8: (0xB96B, 0xBAFC), 0xB9: (0xBB00, 0xBC97), 0xBA: (0xBC99, 0xBE64), 0xBB: (0xBE68, 0xC0E4),
                0xBC: (0xC0E5, 0xC22D), 0xBD: (0xC22F, 0xC430), 0xBE: (0xC434, 0xC5CE), 0xBF: (0xC5D0, 0xC6E8),
                0xC0: (0xC6E9, 0xC80A), 0xC1: (0xC810, 0xC9D3), 0xC2: (0xC9D5, 0xCC3B), 0xC3: (0xCC3C, 0xCE35),
                0xC4: (0xCE58, 0xD03C), 0xC5: (0xD044, 0xD25C), 0xC6: (0xD264, 0xD401), 0xC7: (0xD408, 0xD620),
                0xC8: (0xD624, 0xD79D)}
    for lead, (first, last) in row_ends.items():
        expect(table, (lead, 0xA1), first)
        expect(table, (lead, 0xFE), last)
    ks = set(hangul)
    check(0xB8A8 in ks and 0xB894 not in ks, "U+B8A8 and U+B894")
    check(sum(1 for v in ks if (v - FIRST_SYLLABLE) % 28 == 0) == 349, "not 349 syllables without a final")

    # The extension area holds the other syllables, in order, over its trail sets.
    remaining = [v for v in r(FIRST_SYLLABLE, LAST_SYLLABLE) if v not in ks]
    check(len(remaining) == 8822, "not 8822 extension syllables")
    cells = extension_cells()
    check(len(cells) == 8822, "not 8822 extension cells")
    for k, c in enumerate(cells):
        check(extension_number(*c) == k, f"{name(c)} numbered {extension_number(*c)}, expected {k}")
        expect(table, c, remaining[k])
    area = cells_of(r(0x81, 0xA0), TRAILS) + cells_of(r(0xA1, 0xC6), r(0x40, 0xA0))
    zeros = [c for c in area if not table[c]]
    check(len(zeros) == 976 and set(zeros) == set(area) - set(cells), "the extension area's cells left 0")
    for pair, value in [("8141", 0xAC02), ("8142", 0xAC03), ("815A", 0xAC34), ("8161", 0xAC35), ("8181", 0xAC56),
                        ("81FE", 0xAD13), ("8241", 0xAD14), ("A0FE", 0xC8A4), ("A141", 0xC8A5), ("A1A0", 0xC90E),
                        ("A241", 0xC910), ("C641", 0xD78D), ("C651", 0xD7A2), ("C652", 0xD7A3), ("8140", 0),
                        ("815B", 0), ("8180", 0), ("C653", 0), ("C6A0", 0), ("C740", 0), ("C7A0", 0), ("C8A0", 0)]:
        expect(table, pair, value)

    syllables = [v for v in table.values() if FIRST_SYLLABLE <= v <= LAST_SYLLABLE]
    check(sorted(syllables) == list(r(FIRST_SYLLABLE, LAST_SYLLABLE)), "not every syllable in exactly one cell")


def check_fill_order(table):
    """The table filled in code point order splits at these places; a cross-check of the data."""
    by_value = sorted((v, c) for c, v in table.items() if v)
    bounds = [(0x00A1, "A2AE", 0x5F27, "FBC1"), (0x5F29, "D2C0", 0x7E21, "EEAD"), (0x7E23, "FAE3", 0xADEB, "82F2"),
              (0xADEC, "82F3", 0xB5BB, "B6BB"), (0xB5BC, "B6BC", 0xBD8B, "94C2"), (0xBD8C, "94C3", 0xC55B, "9DD9"),
              (0xC55C, "9DDA", 0xCD2B, "AC69"), (0xCD2C, "C3D4", 0xD4FA, "BF9F"), (0xD4FB, "C7BF", 0xFFE6, "A3DC")]
    start = 0
    for i, (first_value, first_cell, last_value, last_cell) in enumerate(bounds):
        end = start + (2000 if i < 7 else 1999 if i == 7 else 1237)
        chunk = by_value[start:end]
        check((chunk[0][0], name(chunk[0][1]), chunk[-1][0], name(chunk[-1][1])) ==
              (first_value, first_cell, last_value, last_cell), f"fill part {i + 1} bounds")
        start = end
    check(start == len(by_value), "the fill parts do not add up")


def render(table):
    lines = [
        "// Generated by tools/gen_korean_table.py from Python's cp949 codec; do not edit.",
        "// Code page 949: the lead index varies fastest, so each group of lines holds one trail",
        "// byte for the leads 0x81..0xFE. 0 where the pair has no character; the user-defined",
        "// rows 0xC9 and 0xFE hold U+E000..U+E0BB.",
        '#include "hangul/Korean.h"',
        "",
        "namespace tessarine::Korean {",
        "",
        "constinit const DbcsCodeTable CodeTable{{",
    ]
    per_line = 9
    leads = list(LEADS)
    for trail in TRAILS:
        for i in range(0, LEAD_COUNT, per_line):
            group = leads[i:i + per_line]
            values = ", ".join(f"0x{table[(lead, trail)]:04X}" for lead in group)
            lines.append(f"    {values},  // trail {trail:02X}, leads {group[0]:02X}-{group[-1]:02X}")
    lines += ["}};", "", "}  // namespace tessarine::Korean", ""]
    return "\n".join(lines)


def main():
    check(len(LEADS) == LEAD_COUNT and len(TRAILS) == TRAIL_COUNT, "table bounds")
    table = build()
    check_region_map(table)
    check_symbol_rows(table)
    check_user_defined_rows(table)
    check_hanja_rows(table)
    check_syllables(table)
    check_fill_order(table)
    with open(OUTPUT, "w", encoding="ascii", newline="\n") as out:
        out.write(render(table))
    print(f"{OUTPUT}: {sum(1 for v in table.values() if v)} set cells")


if __name__ == "__main__":
    main()
