#!/usr/bin/python3
"""Reference G(r) of fcc nickel (X-rays) and rutile (neutrons) for Pelgrin's tests.

The crystals are built by ase.spacegroup.crystal, their atom pairs found by
ase.neighborlist.neighbor_list, the X-ray weights are periodictable's atomic numbers and the
neutron weights Sears' coherent scattering lengths. Each pair contributes a unit-area Gaussian of
FWHM 2.35482 sqrt((B_i + B_j) / (8 pi^2)); G(r) = sum / (N r) - 4 pi rho0 r, N the atoms of the
cell, rho0 = N / V, times the damping exp(-(Qdamp r)^2 / 2).

Paracetamol monomethanolate (X-rays, every atom Biso 1.5) is the CIF of python3-pyobjcryst's tests
(COD 2201530, CC0), copied into tests/data/pelgrin/: gemmi reads its asymmetric unit into the
keyword file paracetamol.xtd, ase.io builds its cell for the pair search.

Regenerate with:  /usr/bin/python3 scripts/reference/make_pelgrin_gr_reference.py
"""
import math
import os

import numpy as np
import periodictable
from ase.neighborlist import neighbor_list
from ase.spacegroup import crystal

OUT = os.path.join(os.path.dirname(__file__), "..", "..", "tests", "data", "pelgrin")


# Coherent scattering lengths (fm) of V. F. Sears, Neutron News 3 (1992) 26-37, the values the
# program's element table holds; periodictable has since taken -3.37 fm for Ti and 5.805 fm for O.
SEARS_B_C = {"Ti": -3.438, "O": 5.803}


def weight(symbol, radiation):
    element = getattr(periodictable, symbol)
    if radiation == "X":
        return float(element.number)
    return SEARS_B_C[symbol] / 10.0  # fm -> 10^-12 cm


def reference(name, atoms, biso, radiation, rmin, rmax, step, qdamp):
    r = rmin + step * np.arange(int(round((rmax - rmin) / step)) + 1)
    symbols = atoms.get_chemical_symbols()
    b = np.array([weight(s, radiation) for s in symbols])
    mean_b = b.mean()
    bis = np.array([biso[s] for s in symbols])
    cutoff = rmax + 3.0
    i, j, d = neighbor_list("ijd", atoms, cutoff)
    sigma2 = (bis[i] + bis[j]) / (8.0 * math.pi ** 2)
    fwhm = 2.35482 * np.sqrt(sigma2)
    w = b[i] * b[j] / mean_b ** 2
    g = np.zeros_like(r)
    for wk, dk, hk in zip(w, d, fwhm):
        x = r - dk
        g += wk * (0.93943727 / hk) * np.exp(-2.7725887 * x * x / (hk * hk))
    n = len(atoms)
    rho0 = n / atoms.get_volume()
    g = g / (n * r) - 4.0 * math.pi * rho0 * r
    g *= np.exp(-0.5 * (qdamp * r) ** 2)
    with open(os.path.join(OUT, name + "_gr.txt"), "w") as out:
        out.write("# G(r) of %s (%s) over the pairs of ase's neighbor_list, atomic numbers from periodictable, Sears' b_c;"
                  " made by scripts/reference/make_pelgrin_gr_reference.py\n" % (name, "X-rays" if radiation == "X" else "neutrons"))
        out.write("# rho0 %.8f atoms/A^3, %d atoms in the cell\n" % (rho0, n))
        for rk, gk in zip(r, g):
            out.write("%.4f %.8f\n" % (rk, gk))


def paracetamol():
    import gemmi
    from ase.io import read
    cif = os.path.join(OUT, "paracetamol_monomethanolate.cif")
    st = gemmi.read_small_structure(cif)
    with open(os.path.join(OUT, "paracetamol.xtd"), "w") as out:
        out.write("! Paracetamol monomethanolate (COD 2201530), from scripts/reference/make_pelgrin_gr_reference.py\n")
        out.write("PATTERN_1 1.0\nJOBTYPE X-rays\nPDF_RANGE 0.5 0.01 10.0\n")
        out.write("PHASE_1 1.0\nTITLE paracetamol monomethanolate\n")
        c = st.cell
        out.write("CELL %.4f %.4f %.4f %.3f %.3f %.3f\n" % (c.a, c.b, c.c, c.alpha, c.beta, c.gamma))
        out.write("SPGR P 1 21/n 1\n")
        for site in st.sites:
            f = site.fract
            out.write("ATOM %s %s %.5f %.5f %.5f 1.5 1.0\n" % (site.label, site.type_symbol, f.x, f.y, f.z))
    atoms = read(cif)
    assert len(atoms) == 4 * len(st.sites)
    reference("paracetamol", atoms, {s: 1.5 for s in set(atoms.get_chemical_symbols())}, "X", 0.5, 10.0, 0.01, 0.0)


def main():
    ni = crystal("Ni", [(0, 0, 0)], spacegroup=225, cellpar=[3.524, 3.524, 3.524, 90, 90, 90])
    reference("ni", ni, {"Ni": 0.4}, "X", 0.5, 20.0, 0.01, 0.03)
    rutile = crystal(["Ti", "O"], [(0, 0, 0), (0.3048, 0.3048, 0)], spacegroup=136,
                     cellpar=[4.5937, 4.5937, 2.9587, 90, 90, 90])
    reference("rutile", rutile, {"Ti": 0.4, "O": 0.6}, "N", 0.5, 12.0, 0.01, 0.0)
    paracetamol()


if __name__ == "__main__":
    main()
