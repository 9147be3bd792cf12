#!/usr/bin/python3
"""Two damaged copies of a WAD, for the count of marked textures on the
gallery page: usage: damaged_wads.py WAD MISSING_WAD CUT_WAD

MISSING_WAD: the lumps of the first 187 patch names of PNAMES renamed, so
that 187 names have no lump, as in the shareware Doom WAD.
CUT_WAD: the WAD rebuilt with its directory first and cut 1,000 bytes after
P_START, as a download that stopped there."""
import struct
import sys


def directory(wad):
    count, offset = struct.unpack_from("<ii", wad, 4)
    return [list(struct.unpack_from("<ii8s", wad, offset + 16 * i)) for i in range(count)]


def build(header, entries, datas):
    """A WAD of these entries and data, its directory right after the header."""
    out = bytearray(header[:4] + struct.pack("<ii", len(entries), 12))
    at = 12 + 16 * len(entries)
    for entry, data in zip(entries, datas):
        out += struct.pack("<ii8s", at if data else 0, len(data), entry[2])
        at += len(data)
    for data in datas:
        out += data
    return out


def main(source, missing_path, cut_path):
    wad = open(source, "rb").read()
    entries = directory(wad)
    names = [entry[2] for entry in entries]
    pnames = entries[names.index(b"PNAMES\0\0")]
    count = struct.unpack_from("<i", wad, pnames[0])[0] & 0xFFFF
    patch_names = [wad[pnames[0] + 4 + 8 * i : pnames[0] + 12 + 8 * i].upper() for i in range(count)]
    first_patch = names.index(b"P_START\0") + 1

    renamed, gone = [entry[:] for entry in entries], 0
    for name in patch_names:
        if gone == 187:
            break
        hits = [i for i in range(first_patch, len(entries)) if renamed[i][2] == name]
        if hits:
            for i in hits:
                renamed[i][2] = b"GONE%04d" % gone
            gone += 1
    datas = [wad[offset : offset + size] for offset, size, _ in entries]
    open(missing_path, "wb").write(build(wad, renamed, datas))

    rebuilt = build(wad, entries, datas)
    p_start = 12 + 16 * len(entries) + sum(len(data) for data in datas[:first_patch])
    open(cut_path, "wb").write(rebuilt[: p_start + 1000])


if __name__ == "__main__":
    main(*sys.argv[1:4])
