#!/usr/bin/python3
"""Writes, for every candidate setting of the space-group checker (entries 15 to 612 of the
library's space-group information table), a digest of the reflections that python3-gemmi calls
systematically absent among all (h, k, l) with |h|, |k|, |l| <= 8 other than (0, 0, 0).

Usage (from the repository root):

    /usr/bin/python3 scripts/reference/quendel_absence_digests.py

The Hall symbols are read whole from library/sgtables/space_group_info_rows.cpp. The digest is the
64-bit FNV-1a hash over the absent reflections in scanning order (h slowest, l fastest, each
from -8 to 8), each fed as three little-endian 32-bit integers, and their count.

Writes tests/data/quendel/absence_digests.txt: "entry count hash" lines, the hash in hex.
"""

import re
import struct
from pathlib import Path

import gemmi

ROOT = Path(__file__).resolve().parents[2]
ROWS = ROOT / "library" / "sgtables" / "space_group_info_rows.cpp"
OUT = ROOT / "tests" / "data" / "quendel" / "absence_digests.txt"

FNV_OFFSET = 0xCBF29CE484222325
FNV_PRIME = 0x100000001B3


def main():
    halls = [h.replace('\\"', '"') for h in
             re.findall(r'\{\d+, "(?:[^"\\]|\\.)*", "((?:[^"\\]|\\.)*)",', ROWS.read_text())]
    assert len(halls) == 612, len(halls)
    lines = []
    for entry in range(15, 613):
        ops = gemmi.symops_from_hall(halls[entry - 1])
        digest, count = FNV_OFFSET, 0
        for h in range(-8, 9):
            for k in range(-8, 9):
                for l in range(-8, 9):
                    if (h, k, l) == (0, 0, 0) or not ops.is_systematically_absent([h, k, l]):
                        continue
                    count += 1
                    for byte in struct.pack("<iii", h, k, l):
                        digest = ((digest ^ byte) * FNV_PRIME) & 0xFFFFFFFFFFFFFFFF
        lines.append("%d %d %016x" % (entry, count, digest))
    OUT.write_text("\n".join(lines) + "\n")
    print(len(lines), "entries")


if __name__ == "__main__":
    main()
