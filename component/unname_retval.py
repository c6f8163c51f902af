#!/usr/bin/env python3
"""Removes the names of [out, retval] parameters from a type library written by widl.

widl names every unnamed parameter ("a", "b", ...), but the retval parameters of the
interface are meant to have no name, so that ITypeInfo::GetNames gives only the method
and InputText. In the MSFT format a parameter without a name has the name offset -1.

Usage: unname_retval.py FILE.tlb   (the file is changed in place)
"""
import struct
import sys

PARAMFLAG_FRETVAL = 0x8
HELPDLLFLAG = 0x100
SEGMENTS = 15
TYPEINFO_SIZE = 100
PARAM_SIZE = 12


def int32(data, offset):
    return struct.unpack_from("<i", data, offset)[0]


def unname(data):
    if data[:4] != b"MSFT":
        raise ValueError("not an MSFT type library")
    varflags = int32(data, 0x14)
    typeinfo_count = int32(data, 0x20)
    offset = 0x54 + (4 if varflags & HELPDLLFLAG else 0) + 4 * typeinfo_count
    typeinfo_table = int32(data, offset)  # first segment: the typeinfo entries
    changed = 0
    for index in range(typeinfo_count):
        entry = typeinfo_table + index * TYPEINFO_SIZE
        members = int32(data, entry + 0x04)
        functions = int32(data, entry + 0x18) & 0xFFFF
        if functions == 0 or members < 0 or members >= len(data):
            continue
        record = members + 4  # the block starts with its length
        for _ in range(functions):
            size = int32(data, record) & 0xFFFF
            params = struct.unpack_from("<h", data, record + 20)[0]
            first = record + size - params * PARAM_SIZE
            for p in range(params):
                param = first + p * PARAM_SIZE
                name = int32(data, param + 4)
                flags = int32(data, param + 8)
                if flags & PARAMFLAG_FRETVAL and name != -1:
                    struct.pack_into("<i", data, param + 4, -1)
                    changed += 1
            record += size
    return changed


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    with open(sys.argv[1], "rb") as f:
        data = bytearray(f.read())
    changed = unname(data)
    if changed == 0:
        sys.exit(f"{sys.argv[1]}: no named retval parameter found")
    with open(sys.argv[1], "wb") as f:
        f.write(data)


if __name__ == "__main__":
    main()
