#!/usr/bin/python3
"""Writes the ".Z" fixtures of the numor decoder's tests: one file per code width 9 to 16,
made by compress (Debian's ncompress) from a generated input and checked with gzip -dc.

The input is rebuilt by the tests from the same generator, so only the ".Z" files are kept:
numor-like text lines, then pseudo-random bytes (they fill the code table and, for the small
widths, make compress clear it), then the text again.

    /usr/bin/python3 scripts/reference/make_lzw_fixtures.py tests/data/instrument   (after make_numor_fixtures.py)
"""
import os
import subprocess
import sys

TEXT_LINES = 60
RANDOM_BYTES = 16000


def lcg_bytes(seed, n):
    """Bytes of the generator x <- (1103515245 x + 12345) mod 2^31, byte = bits 16-23."""
    out = bytearray()
    x = seed
    for _ in range(n):
        x = (1103515245 * x + 12345) % 2147483648
        out.append((x >> 16) & 0xFF)
    return bytes(out)


def fixture_input(bits):
    text = bytearray()
    for k in range(1, TEXT_LINES + 1):
        text += ("%8d%8d%8d%8d%8d%8d%8d%8d%8d%8d\n" % tuple((k * 37 + j * bits) % 1000 for j in range(10))).encode()
    if bits == 9:
        # compress -b9 writes files that neither it nor gzip reads back once its 512 codes are
        # in use: this fixture stays below that.
        return bytes(text[:240]) + lcg_bytes(bits, 120)
    return bytes(text) + lcg_bytes(bits, RANDOM_BYTES) + bytes(text)


def main():
    out_dir = sys.argv[1]
    os.makedirs(out_dir, exist_ok=True)
    for bits in range(9, 17):
        data = fixture_input(bits)
        z = subprocess.run(["/usr/bin/compress", "-c", "-b%d" % bits], input=data, capture_output=True).stdout
        back = subprocess.run(["/usr/bin/gzip", "-dc"], input=z, capture_output=True, check=True).stdout
        assert back == data, bits
        with open(os.path.join(out_dir, "lzw_b%d.Z" % bits), "wb") as f:
            f.write(z)
    # A compressed numor for the data-tree test: the KB7 fixture of make_numor_fixtures.py.
    with open(os.path.join(out_dir, "numors", "kb7_layout2_102577"), "rb") as f:
        numor = f.read()
    z = subprocess.run(["/usr/bin/compress", "-c"], input=numor, capture_output=True).stdout
    assert subprocess.run(["/usr/bin/gzip", "-dc"], input=z, capture_output=True, check=True).stdout == numor
    with open(os.path.join(out_dir, "kb7_102577.Z"), "wb") as f:
        f.write(z)


if __name__ == "__main__":
    main()
