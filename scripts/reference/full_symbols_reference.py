#!/usr/bin/python3
"""Full Hermann-Mauguin symbols of the 530 Hall settings, by spglib, with their Hall symbols.

Regenerate with:
    /usr/bin/python3 scripts/reference/full_symbols_reference.py > tests/data/spacegroups/full_symbols.txt

One line per setting: the Hall symbol, a tab, the full symbol with the setting suffix that names
an origin choice (":1", ":2") or rhombohedral axes (":R"); screw subscripts are written as
spglib writes them ("4_2/m").
"""
import spglib

print("# Made by scripts/reference/full_symbols_reference.py with spglib " + spglib.__version__)
for number in range(1, 531):
    t = spglib.get_spacegroup_type(number)
    full = t["international_full"]
    choice = t["choice"]
    # The origin choice leads the choice of the permuted orthorhombic settings ("1ba-c").
    if choice[:1] in ("1", "2", "R"):
        full += ":" + choice[:1]
    print(t["hall_symbol"] + "\t" + full)
