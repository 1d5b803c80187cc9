#!/usr/bin/python3
"""Writes reference |F|^2 of the powder-pattern calculator's test structures, computed by python3-gemmi.

Usage (from the repository root):

    /usr/bin/python3 scripts/reference/ostrevan_patterns.py

Neutrons: gemmi's Neutron92 scattering lengths, turned from fm to 10^-12 cm. X-rays: gemmi's IT92
form factors with the library's f' and f'' of Cu K-alpha1 (as in make_structure_factor_reference.py).
Occupancies are site multiplicity / group order, as the keyword fixtures in tests/tools/ostrevan/ hold.

Writes tests/data/ostrevan/<name>_<radiation>.txt: one line "h k l |F|^2" per reflection with
s = sin(theta)/lambda below 0.55, one reflection of each set of equivalents (those the
calculator lists come from the same set).
"""

import importlib.util
from pathlib import Path

import gemmi

ROOT = Path(__file__).resolve().parents[2]
OUT = ROOT / "tests" / "data" / "ostrevan"

spec = importlib.util.spec_from_file_location("sfref", ROOT / "scripts" / "reference" / "make_structure_factor_reference.py")
sfref = importlib.util.module_from_spec(spec)
spec.loader.exec_module(sfref)

CU = 1.54059
STRUCTURES = [
    ("srtio3", (3.905, 3.905, 3.905, 90, 90, 90), "P m -3 m",
     [("Sr", 0.5, 0.5, 0.5, 0.44, 1, None), ("Ti", 0, 0, 0, 0.34, 1, None), ("O", 0.5, 0, 0, 0.53, 3, None)]),
    ("rutile", (4.594, 4.594, 2.959, 90, 90, 90), "P 42/m n m",
     [("Ti", 0, 0, 0, 0.4, 2, None), ("O", 0.3049, 0.3049, 0, 0.6, 4, None)]),
]
S_MAX = 0.55


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, cell, group, atoms in STRUCTURES:
        st = sfref.build(cell, group, atoms, 0)
        uc = st.cell
        ops = gemmi.SpaceGroup(group).operations()
        elements = sorted({a[0] for a in atoms})
        for lam, tag in ((0.0, "neutrons"), (CU, "xrays")):
            if lam == 0.0:
                calc = gemmi.StructureFactorCalculatorN(uc)
            else:
                terms = {e: sfref.anomalous(e, lam) for e in elements}
                calc = gemmi.StructureFactorCalculatorX(uc)
                calc2 = gemmi.StructureFactorCalculatorX(uc)
                for e in elements:
                    calc.addends.set(gemmi.Element(e), terms[e][0])
                    calc2.addends.set(gemmi.Element(e), terms[e][0] + terms[e][1])
            lines = []
            n = 12
            for h in range(0, n + 1):
                for k in range(0, n + 1):
                    for l in range(0, n + 1):
                        if (h, k, l) == (0, 0, 0) or ops.is_systematically_absent([h, k, l]):
                            continue
                        s = 0.5 / uc.calculate_d([h, k, l])
                        if s > S_MAX:
                            continue
                        f = calc.calculate_sf_from_small_structure(st, [h, k, l])
                        if lam != 0.0:
                            f2 = calc2.calculate_sf_from_small_structure(st, [h, k, l])
                            f = f + 1j * (f2 - f)
                        else:
                            f = f / 10.0
                        lines.append("%d %d %d %.6f" % (h, k, l, abs(f) ** 2))
            (OUT / f"{name}_{tag}.txt").write_text("\n".join(lines) + "\n")
            print(name, tag, len(lines))


if __name__ == "__main__":
    main()
