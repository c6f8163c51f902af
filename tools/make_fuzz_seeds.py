#!/usr/bin/env python3
"""Writes the fuzz targets' seed corpus, fuzz/corpus/<target>/, from the cases below.

The first byte of each seed picks how the fuzz targets read the rest (fuzz/FuzzSupport.h):
0 UTF-16 text, 24 bytes written as hex groups, 44 a ByteArray for the decoder, 62 and 63
the same after a run that reaches the length or position limit (next byte: padding).
"""
import os
import shutil

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', 'fuzz', 'corpus')
TEXT, HEX, BYTES, NEAR_LIMIT, BYTES_AT_LIMIT = 0, 24, 44, 62, 63


def text(s):
    return bytes([TEXT]) + s.encode('utf-16-le', 'surrogatepass')


def hex_of(b):
    return bytes([HEX]) + bytes(b)


def near_limit(padding, s):
    # 8180 + padding groups "0x41" come first: padding 11 makes 32764 characters.
    return bytes([NEAR_LIMIT, padding]) + s.encode('utf-16-le', 'surrogatepass')


def raw(b):
    return bytes([BYTES]) + bytes(b)


def bytes_at_limit(padding, b):
    # 32760 + padding bytes 0x41 come first: padding 6 makes 32766 bytes.
    return bytes([BYTES_AT_LIMIT, padding]) + bytes(b)


BOUNDARY = [0x01, 0x3F, 0x40, 0x41] + list(range(0x7E, 0xA2)) + [0xDF, 0xE0, 0xFC, 0xFD, 0xFE, 0xFF]

TEXTS = {
    'text-letters': text('0x410x420x43'),
    'text-bad-pair': text('0x410xZZ0x42'),
    'text-blanks': text('0x 40x4\t0x\n\n0xa '),
    'text-short-group': text('0x410x4'),
    'text-surrogates': text('\ud83d\ude000x41\udc000x4\ud800'),
    'text-lookalikes': text('0x\uff14\uff110x\u00a040x\r4'),
    'near-limit-32766': near_limit(11, '0x'),
    'near-limit-32767': near_limit(11, '0x4'),
    'near-limit-32768': near_limit(12, ''),
}

BYTE_RUNS = {
    'hex-boundary': hex_of(BOUNDARY),
    'hex-ascii-controls': hex_of([0x48, 0x69, 0x0A, 0x09, 0x1A, 0x1C, 0x7F]),
    'bytes-boundary': raw(BOUNDARY),
    'bytes-unclosed': raw([0x41, 0x42, 0x88]),
    'bytes-bad-trails': raw([0x41, 0x88, 0x9F, 0x88, 0x3F, 0x8E, 0xFF, 0x81, 0x01, 0]),
    'bytes-limit-pair': bytes_at_limit(6, [0x88, 0x9F, 0]),
    'bytes-limit-lead': bytes_at_limit(7, [0x88, 0]),
    'bytes-limit-unclosed': bytes_at_limit(8, []),
}

# Characters of each code page, its special single bytes and its failing bytes.
METHOD_BYTES = {
    '936': [0x80, 0xD6, 0xD0, 0xFF, 0xC4, 0xE3, 0xAA, 0xA1, 0xFE, 0x4F, 0x81, 0x80],
    '932': [0x82, 0xA0, 0xB1, 0x41, 0x8C, 0xEA, 0xF0, 0x40, 0xFA, 0x4A, 0x80, 0xA0, 0xFD],
    '949': [0xB0, 0xA1, 0xFF, 0x41, 0x81, 0x41, 0xC9, 0xA1, 0xFE, 0xFE, 0xA1, 0xA1],
    '950': [0xA4, 0x40, 0xA1, 0x41, 0xFF, 0xA3, 0xE1, 0xF9, 0xF9, 0x81, 0x40],
    '1256': [0xC7, 0xE4, 0xD3, 0x90, 0xFF],
    '1255': [0xE0, 0x81, 0x80, 0xFF],
    '1250': [0x7E, 0xA1, 0xB9, 0xA0, 0xFF, 0x7F],
    '1251': [0xCF, 0xF0, 0xE8, 0xE2, 0xE5, 0xF2, 0x98],
    '1253': [0xE1, 0xE2, 0x41, 0xFF],
    '1254': [0xD0, 0xDD, 0xFE],
    '1257': [0xC0, 0xE0, 0xA1],
    '1258': [0xC3, 0xEC, 0x81, 0x41],
    '874': [0xDB, 0xA1, 0xFF, 0x81, 0x9F],
}


def write(target, seeds):
    folder = os.path.join(ROOT, target)
    shutil.rmtree(folder, ignore_errors=True)
    os.makedirs(folder)
    for name, data in sorted(seeds.items()):
        with open(os.path.join(folder, name), 'wb') as f:
            f.write(data)


def main():
    write('fuzz_HexTextToBytes', dict(TEXTS, **{'hex-boundary': BYTE_RUNS['hex-boundary']}))
    for code_page, run in METHOD_BYTES.items():
        seeds = dict(TEXTS)
        seeds.update(BYTE_RUNS)
        seeds['hex-' + code_page] = hex_of(run)
        seeds['bytes-' + code_page] = raw(run + [0, 0])
        write('fuzz_ToString' + code_page, seeds)


if __name__ == '__main__':
    main()
