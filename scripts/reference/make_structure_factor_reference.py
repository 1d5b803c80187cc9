#!/usr/bin/python3
"""Writes reference structure factors of three small structures, computed by python3-gemmi, for
the tests of the library's structure-factor module.

Usage (from the repository root):

    /usr/bin/python3 scripts/reference/make_structure_factor_reference.py

X-rays: gemmi's IT92 form factors with f' added per element; f'' enters as the difference of two
calculations whose addends differ by f'' (the sum is linear in the amplitude), so that
F = F(f0 + f') + i [F(f0 + f' + f'') - F(f0 + f')]. f' and f'' are those of the library's anomalous table
(library/scattering/anomalous_rows.cpp), so that both sides use the same values. Neutrons: gemmi's Neutron92 scattering lengths (Sears 1992), turned from fm to 10^-12 cm.

Occupancies take the site symmetry into account (site multiplicity / group order), as both
calculations sum over every operator of the group. Anisotropic atoms are given by U_ij in the
CIF convention (their isotropic B is not used); the file carries the equivalent betas beta_ij = 2 pi^2 a*_i a*_j U_ij.

Writes tests/data/structure_factors/<name>.txt:
    # cell a b c alpha beta gamma
    # group <symbol>
    # lambda <angstrom or 0 for neutrons>
    atom <sfac> x y z biso occ b11 b22 b33 b12 b13 b23 dfp dfpp    (one line per atom)
    h k l |F| A B                                                    (one line per reflection)
"""

import math
import re
from pathlib import Path

import gemmi

OUT = Path(__file__).resolve().parents[2] / "tests" / "data" / "structure_factors"

STRUCTURES = [
    # name, cell, group, lambda (0: neutrons), atoms (symbol, x, y, z, biso, site multiplicity, U or None)
    ("nacl_xray", (5.6402, 5.6402, 5.6402, 90, 90, 90), "F m -3 m", 1.54059,
     [("Na", 0, 0, 0, 0.64, 4, None), ("Cl", 0.5, 0.5, 0.5, 0.95, 4, None)]),
    ("nacl_neutron", (5.6402, 5.6402, 5.6402, 90, 90, 90), "F m -3 m", 0.0,
     [("Na", 0, 0, 0, 0.64, 4, None), ("Cl", 0.5, 0.5, 0.5, 0.95, 4, None)]),
    ("p21c_xray", (7.123, 5.487, 9.015, 90, 104.3, 90), "P 1 21/c 1", 0.70932,
     [("Fe", 0.1123, 0.2487, 0.3141, 0.45, 4, (0.006, 0.008, 0.007, 0.001, 0.002, -0.0015)),
      ("O", 0.3702, 0.0815, 0.8233, 1.10, 4, None),
      ("C", 0.7311, 0.4122, 0.1536, 1.30, 4, None),
      ("Fe", 0, 0, 0, 0.55, 2, None)]),
    ("p21c_neutron", (7.123, 5.487, 9.015, 90, 104.3, 90), "P 1 21/c 1", 0.0,
     [("Fe", 0.1123, 0.2487, 0.3141, 0.45, 4, (0.006, 0.008, 0.007, 0.001, 0.002, -0.0015)),
      ("O", 0.3702, 0.0815, 0.8233, 1.10, 4, None),
      ("C", 0.7311, 0.4122, 0.1536, 1.30, 4, None),
      ("Fe", 0, 0, 0, 0.55, 2, None)]),
    ("p212121_xray", (6.211, 7.436, 8.902, 90, 90, 90), "P 21 21 21", 1.54059,
     [("Fe", 0.0871, 0.1622, 0.2413, 0.50, 4, None),
      ("S", 0.3124, 0.4451, 0.0712, 0.80, 4, None),
      ("O", 0.6633, 0.2718, 0.5502, 1.20, 4, None),
      ("N", 0.8807, 0.9021, 0.3307, 1.00, 4, (0.010, 0.012, 0.014, 0.002, -0.001, 0.003))]),
    ("p212121_neutron", (6.211, 7.436, 8.902, 90, 90, 90), "P 21 21 21", 0.0,
     [("Fe", 0.0871, 0.1622, 0.2413, 0.50, 4, None),
      ("S", 0.3124, 0.4451, 0.0712, 0.80, 4, None),
      ("O", 0.6633, 0.2718, 0.5502, 1.20, 4, None),
      ("N", 0.8807, 0.9021, 0.3307, 1.00, 4, (0.010, 0.012, 0.014, 0.002, -0.001, 0.003))]),
]

S_MAX = 0.45


ANODES = {2.28988: 0, 1.93631: 1, 1.54059: 2, 0.70932: 3, 0.55942: 4}


def library_anomalous_rows():
    """f' and f'' per lower-case symbol and anode column, from the library's generated table."""
    rows = {}
    text = (Path(__file__).resolve().parents[2] / "library" / "scattering" / "anomalous_rows.cpp").read_text()
    for m in re.finditer(r'\{"(..)", \{([^}]*)\}, \{([^}]*)\}', text):
        rows[m.group(1).strip()] = ([float(v.rstrip("f")) for v in m.group(2).split(",")],
                                    [float(v.rstrip("f")) for v in m.group(3).split(",")])
    return rows


ROWS = library_anomalous_rows()


def anomalous(symbol, lam):
    if lam == 0.0:
        return 0.0, 0.0
    dfp, dfpp = ROWS[symbol.lower()]
    return dfp[ANODES[lam]], dfpp[ANODES[lam]]


def build(cell, group, atoms, addend_shift):
    st = gemmi.SmallStructure()
    st.cell = gemmi.UnitCell(*cell)
    st.spacegroup_hm = group
    st.setup_cell_images()
    order = len(gemmi.SpaceGroup(group).operations())
    for sym, x, y, z, biso, mult, u in atoms:
        site = gemmi.SmallStructure.Site()
        site.label = sym
        site.type_symbol = sym
        site.element = gemmi.Element(sym)
        site.fract = gemmi.Fractional(x, y, z)
        site.occ = mult / order
        site.u_iso = biso / (8 * math.pi ** 2)
        if u is not None:
            site.aniso = gemmi.SMat33d(u[0], u[1], u[2], u[3], u[4], u[5])
        st.add_site(site)
    return st


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for name, cell, group, lam, atoms in STRUCTURES:
        st = build(cell, group, atoms, 0)
        uc = st.cell  # the calculators sum over the images this cell holds
        ops = gemmi.SpaceGroup(group).operations()
        order = len(ops)
        lines = [f"# cell {' '.join(repr(float(v)) for v in cell)}", f"# group {group}", f"# lambda {lam}"]
        rc = uc.reciprocal()
        astar = (rc.a, rc.b, rc.c)
        elements = sorted({a[0] for a in atoms})
        terms = {e: anomalous(e, lam) for e in elements}
        for sym, x, y, z, biso, mult, u in atoms:
            beta = [0.0] * 6
            if u is not None:
                pairs = [(0, 0), (1, 1), (2, 2), (0, 1), (0, 2), (1, 2)]
                beta = [2 * math.pi ** 2 * u[n] * astar[i] * astar[j] for n, (i, j) in enumerate(pairs)]
            fp, fpp = terms[sym]
            # gemmi takes an anisotropic atom by its U alone, so its isotropic B is written as 0.
            biso_used = 0.0 if u is not None else float(biso)
            lines.append("atom %s %r %r %r %r %r %s %r %r" % (sym, float(x), float(y), float(z), biso_used,
                                                            mult / order, " ".join(repr(b) for b in beta), fp, fpp))
        if lam == 0.0:
            calc = gemmi.StructureFactorCalculatorN(uc)
        else:
            calc = gemmi.StructureFactorCalculatorX(uc)
            calc2 = gemmi.StructureFactorCalculatorX(uc)
            for e in elements:
                calc.addends.set(gemmi.Element(e), terms[e][0])
                calc2.addends.set(gemmi.Element(e), terms[e][0] + terms[e][1])
        n = 12
        for h in range(-n, n + 1):
            for k in range(-n, n + 1):
                for l in range(-n, n + 1):
                    if (h, k, l) == (0, 0, 0) or ops.is_systematically_absent([h, k, l]):
                        continue
                    s = 0.5 / uc.calculate_d([h, k, l])
                    if s > S_MAX:
                        continue
                    f = calc.calculate_sf_from_small_structure(st, [h, k, l])
                    if lam != 0.0:
                        f2 = calc2.calculate_sf_from_small_structure(st, [h, k, l])
                        f = f + 1j * (f2 - f)
                    if lam == 0.0:
                        f = f / 10.0  # fm to 10^-12 cm
                    lines.append("%d %d %d %.6f %.6f %.6f" % (h, k, l, abs(f), f.real, f.imag))
        (OUT / f"{name}.txt").write_text("\n".join(lines) + "\n")
        print(name, len(lines) - 3 - len(atoms), "reflections")


if __name__ == "__main__":
    main()
