#!/usr/bin/python3
"""Reference Wyckoff letters and multiplicities for the symmetry calculator from spglib (Debian
python3-spglib, BSD-3-Clause), an independent symmetry library.

    /usr/bin/python3 scripts/reference/symcalc_spglib_wyckoff.py > tests/data/symcalc/spglib_wyckoff.txt

The settings are spglib's first setting of each of the 230 types, its second origin choice and
its rhombohedral axes, each matched to its row of the library's Wyckoff table
(library/sgtables/wyckoff_rows.cpp). For every special position of the row, a structure is made
of one orbit of a general point (species 1) and the orbit of the row's representative with its
free parameters set to general values (species 2), in a cell of the setting's lattice; spglib
finds the symmetry of that structure in the setting and names the Wyckoff letter of species 2;
the multiplicity is the number of distinct species-2 positions in the cell.

One line per setting: the table key and the Hall symbol (blanks written as "_"), the group
number, the number of special positions, then for each position, letter a first, the
representative, spglib's letter, the multiplicity and the 16-digit FNV-1a fingerprint of the
orbit as "text:letter:multiplicity:fingerprint". The orbit is fingerprinted as its positions in
the cell, each "i j k" with the coordinates in ten-thousandths rounded into 0..9999, sorted and
joined by ";".
"""
import math
import re
from pathlib import Path

import numpy as np
import spglib

ROWS = Path(__file__).resolve().parents[2] / "library" / "sgtables" / "wyckoff_rows.cpp"
GENERAL = (0.1234, 0.2718, 0.3917)
FREE = {"x": 0.1372, "y": 0.2248, "z": 0.0813}


def table_rows():
    rows = {}
    for line in ROWS.read_text().splitlines():
        m = re.match(r'\s*\{"([^"]*)", (\d+), \{(.*)\}\},', line)
        if m:
            rows[m.group(1)] = re.findall(r'"([^"]*)"', m.group(3))
    return rows


# The table files five orthorhombic groups under their older symbols (the glide "e" as "b" or "a").
OLDER = {"AEM2": "ABM2", "AEA2": "ABA2", "CMCE": "CMCA", "CMME": "CMMA", "CCCE": "CCCA"}


def key_of(hall_number):
    t = spglib.get_spacegroup_type(hall_number)
    key = t["international_short"].replace("_", "").upper()
    return OLDER.get(key, key), t


def normalised(text):
    return text.replace(" ", "")


def lattice_of(number, choice):
    def cell(a, b, c, al, be, ga):
        al, be, ga = (math.radians(v) for v in (al, be, ga))
        cx = math.cos(be)
        cy = (math.cos(al) - math.cos(be) * math.cos(ga)) / math.sin(ga)
        return np.array([[a, 0, 0], [b * math.cos(ga), b * math.sin(ga), 0],
                         [c * cx, c * cy, c * math.sqrt(1 - cx * cx - cy * cy)]])
    if number <= 2:
        return cell(5.1, 6.2, 7.3, 80, 95, 105)
    if number <= 15:
        return cell(5.1, 6.2, 7.3, 90, 101, 90)
    if number <= 74:
        return cell(5.1, 6.2, 7.3, 90, 90, 90)
    if number <= 142:
        return cell(5.1, 5.1, 7.3, 90, 90, 90)
    if number <= 194:
        if choice == "R":
            return cell(5.1, 5.1, 5.1, 70, 70, 70)
        return cell(5.1, 5.1, 7.3, 90, 90, 120)
    return cell(5.1, 5.1, 5.1, 90, 90, 90)


def value_of(text):
    expression = re.sub(r"(\d)([xyz])", r"\1*\2", text)
    return [eval(c, {}, dict(FREE)) for c in expression.split(",")]


def fnv1a64(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


def fingerprint(points):
    texts = sorted(" ".join(str(int(round(c * 10000)) % 10000) for c in p) for p in points)
    return "%016x" % fnv1a64(";".join(texts))


def orbit_of(point, rotations, translations):
    found = []
    for r, t in zip(rotations, translations):
        p = (r @ np.array(point) + t) % 1.0
        if not any(np.allclose((p - q + 0.5) % 1.0 - 0.5, 0, atol=1e-6) for q in found):
            found.append(p)
    return found


def main():
    rows = table_rows()
    by_key = {normalised(k): k for k in rows}
    chosen = []
    for hn in range(1, 531):
        key, t = key_of(hn)
        first = spglib.get_spacegroup_type(hn - 1)["number"] != t["number"] if hn > 1 else True
        if t["choice"] == "R":
            key += ":R"
        elif t["choice"] == "1" and key + ":1" in by_key:
            key += ":1"
        elif not (first or t["choice"] == "2"):
            continue
        if key not in by_key:
            raise SystemExit("no table row for %s (%d)" % (key, hn))
        chosen.append((hn, by_key[key], t))
    for hn, key, t in chosen:
        sym = spglib.get_symmetry_from_database(hn)
        rotations, translations = sym["rotations"], sym["translations"]
        lattice = lattice_of(t["number"], t["choice"])
        general = orbit_of(GENERAL, rotations, translations)
        fields = []
        for text in rows[key]:
            special = orbit_of(value_of(text), rotations, translations)
            cell = (lattice, general + special, [1] * len(general) + [2] * len(special))
            data = spglib.get_symmetry_dataset(cell, symprec=1e-4, hall_number=hn)
            if data is None or data["hall_number"] != hn:
                raise SystemExit("spglib found another group for %s at %s" % (key, text))
            letters = set(data["wyckoffs"][len(general):])
            if len(letters) != 1:
                raise SystemExit("one orbit, several letters for %s at %s" % (key, text))
            fields.append("%s:%s:%d:%s" % (text, letters.pop(), len(special), fingerprint(special)))
        print("%s %s %d %d %s" % (key.replace(" ", "_"), t["hall_symbol"].replace(" ", "_"), t["number"],
                                  len(fields), " ".join(fields)))


main()
