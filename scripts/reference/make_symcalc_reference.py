#!/usr/bin/python3
"""Reference space groups for the symmetry calculator from gemmi's table of settings (Debian
python3-gemmi, MPL 2.0), an independent symmetry library.

    /usr/bin/python3 scripts/reference/make_symcalc_reference.py > tests/data/symcalc/gemmi_settings.txt

One line per setting of gemmi's table: the Hall symbol (blanks written as "_"), the number, the
order, the 16-digit FNV-1a fingerprint of the operator set, and the fingerprint of the list of
systematically absent reflections with |h|, |k|, |l| <= 6. An operator is written "r11 ... r33
t1 t2 t3" (rotation row by row, translation in 24ths reduced into 0..23); the operators, as texts,
are sorted and joined by ";". The absent reflections "h k l" in the order h, k, l from -6 to 6,
joined by ";".
"""
import gemmi


def fnv1a64(text):
    h = 0xcbf29ce484222325
    for b in text.encode():
        h ^= b
        h = (h * 0x100000001b3) & 0xFFFFFFFFFFFFFFFF
    return h


for sg in gemmi.spacegroup_table():
    ops = sg.operations()
    texts = []
    for op in ops:
        rot = [v // op.DEN for row in op.rot for v in row]
        tran = [(t * 24 // op.DEN) % 24 for t in op.tran]
        texts.append(" ".join(str(v) for v in rot + tran))
    absent = []
    for h in range(-6, 7):
        for k in range(-6, 7):
            for l in range(-6, 7):
                if (h, k, l) != (0, 0, 0) and ops.is_systematically_absent([h, k, l]):
                    absent.append("%d %d %d" % (h, k, l))
    print("%s %d %d %016x %016x" % (sg.hall.replace(" ", "_"), sg.number, len(texts),
                                    fnv1a64(";".join(sorted(texts))), fnv1a64(";".join(absent))))
