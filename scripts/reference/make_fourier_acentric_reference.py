#!/usr/bin/python3
"""Structure factors of acentric structures and their Fourier maps, independent of the suite.

    /usr/bin/python3 scripts/reference/make_fourier_acentric_reference.py

Four cases, written to tests/data/fourier/acentric/:

- p212121: Fe and O in P 21 21 21, X-rays without dispersion;
- i213: Fe, Si and O in I 21 3, neutrons (gemmi's scattering lengths);
- pn21a: Pb, Fe and O in P n 21 a, X-rays with f' only, and pn21a_fdp the same with f'' too.

The structure factors of one reflection of each class of equivalents and Friedel mates (gemmi's
reciprocal asymmetric unit, sin(theta)/lambda up to SMAX, systematic absences left out) are
summed by numpy over the images of the atoms:
    F(h) = sum over images x of (f0(s) + f' + i f'') exp(-B s^2) exp(2 pi i h.x),
f0 from gemmi's IT92 coefficients (X-rays) or its neutron scattering lengths (fm). Each case
gets two reflection files of the same F's: <case>_ab.fou (h k l A B Fo) and <case>_fp.fou
(h k l Fo phase, degrees), and <case>_ref.txt: the cell, the group, the grid, F000, the largest
magnitude of the map, and the direct sum at 300 grid points,
    rho(x) = (F000 + sum over k of Re[C(k) exp(-2 pi i k.x)]) / V,
where every listed F(h) gives each of its equivalents h R (gemmi's operators, centring included)
the term F(h) exp(-2 pi i h.t) and each Friedel mate -h R the conjugate, and C(k) is the mean of
the terms a place k receives: where a Friedel mate is also an equivalent (centric reflections of
an acentric group) anomalous scattering makes them differ, and the mean is the part of F that
keeps the group's symmetry. The sums take the F's as the files write them.

For the peak search, the Patterson map of ZnO (wurtzite, P 63 m c, X-rays): zno_patt.fou (h k l Fo
Fc phase, one reflection of each class) and zno_patt_ref.txt (the cell, the group, the grid and an
F000 of 0: the map's mean is 0, so that its deepest minima are negative).

Also a neutron single-crystal data set of the I 21 3 structure for the refinement:
i213_sx.int (every reflection of the asymmetric unit, I = S |F|^2 with |F| in 1e-12 cm (gemmi's
fm / 10), S = 1.8, Gaussian noise of sigma 0.01 I + 0.05, fixed seed) and i213_sx.pcr (the scale
refined, Fou 3: the Fourier files of the refined structure).

Needs Debian's python3-gemmi and python3-numpy.
"""
import math
import os

import gemmi
import numpy as np

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests", "data", "fourier", "acentric")
DEN = float(gemmi.Op.DEN)

# name, group, cell, radiation, sites (label, element, x, B, occupancy of the site), smax, grid,
# and per element f', f'' (Cu K-alpha, for the dispersive cases).
CASES = [
    ("p212121", "P 21 21 21", (7.0, 8.0, 9.0, 90, 90, 90), "x",
     [("Fe1", "Fe", (0.137, 0.310, 0.050), 0.6), ("O1", "O", (0.310, 0.070, 0.190), 0.9)], 0.55, (32, 32, 32), {}),
    ("i213", "I 21 3", (8.5, 8.5, 8.5, 90, 90, 90), "n",
     [("Fe1", "Fe", (0.100, 0.100, 0.100), 0.5), ("Si1", "Si", (0.370, 0.0, 0.25), 0.6),
      ("O1", "O", (0.310, 0.070, 0.190), 0.9)], 0.6, (32, 32, 32), {}),
    ("pn21a", "P n 21 a", (10.1, 6.2, 5.3, 90, 90, 90), "x",
     [("Pb1", "Pb", (0.137, 0.008, 0.211), 0.8), ("Fe1", "Fe", (0.380, 0.272, 0.401), 0.6),
      ("O1", "O", (0.216, 0.607, 0.200), 1.0)], 0.6, (64, 32, 32),
     {"Pb": (-4.07, 0.0), "Fe": (-1.13, 0.0), "O": (0.05, 0.0)}),
    ("pn21a_fdp", "P n 21 a", (10.1, 6.2, 5.3, 90, 90, 90), "x",
     [("Pb1", "Pb", (0.137, 0.008, 0.211), 0.8), ("Fe1", "Fe", (0.380, 0.272, 0.401), 0.6),
      ("O1", "O", (0.216, 0.607, 0.200), 1.0)], 0.6, (64, 32, 32),
     {"Pb": (-4.07, 8.51), "Fe": (-1.13, 3.20), "O": (0.05, 0.03)}),
]


def operations(group):
    ops = gemmi.SpaceGroup(group).operations()
    return ops, [(np.array(op.rot) / DEN, np.array(op.tran) / DEN) for op in ops]


def images(x, ops):
    """The distinct images of x in the cell."""
    found = []
    for R, t in ops:
        y = (R.dot(x) + t) % 1.0
        if all(np.abs((y - z) - np.round(y - z)).max() > 1e-6 for z in found):
            found.append(y)
    return found


def structure_factors(group, cell, radiation, sites, smax, dispersion):
    """One F per class of equivalents and Friedel mates within smax, absences left out."""
    sg = gemmi.SpaceGroup(group)
    gops, ops = operations(group)
    asu = gemmi.ReciprocalAsu(sg)
    uc = gemmi.UnitCell(*cell)
    placed = [(element, images(np.array(x), ops), b) for _, element, x, b in sites]
    hmax = [int(2 * smax * a) + 1 for a in cell[:3]]
    listed = []
    for h in range(-hmax[0], hmax[0] + 1):
        for k in range(-hmax[1], hmax[1] + 1):
            for l in range(-hmax[2], hmax[2] + 1):
                if (h, k, l) == (0, 0, 0) or not asu.is_in([h, k, l]) or gops.is_systematically_absent([h, k, l]):
                    continue
                s = 0.5 / uc.calculate_d([h, k, l])
                if s > smax:
                    continue
                F = 0j
                for element, positions, b in placed:
                    e = gemmi.Element(element)
                    if radiation == "n":
                        f = e.neutron92.get_coefs()[0]
                    else:
                        fp, fdp = dispersion.get(element, (0.0, 0.0))
                        f = e.it92.calculate_sf(s * s) + fp + 1j * fdp
                    f *= math.exp(-b * s * s)
                    for y in positions:
                        F += f * np.exp(2j * np.pi * np.dot((h, k, l), y))
                if abs(F) > 1e-3:
                    listed.append(((h, k, l), F, s))
    f000 = 0.0
    for element, positions, _ in placed:
        e = gemmi.Element(element)
        f0 = e.neutron92.get_coefs()[0] if radiation == "n" else e.it92.calculate_sf(0.0) + dispersion.get(element, (0, 0))[0]
        f000 += f0 * len(positions)
    return listed, f000


def symmetric_coefficients(rows, ops):
    """The mean term of every place of the whole sphere, from F's as (h, F)."""
    sums, counts = {}, {}
    for h, F in rows:
        hv = np.array(h, dtype=float)
        for R, t in ops:
            e = tuple(int(round(v)) for v in hv.dot(R))
            term = F * np.exp(-2j * np.pi * hv.dot(t))
            for place, value in ((e, term), (tuple(-v for v in e), np.conj(term))):
                sums[place] = sums.get(place, 0) + value
                counts[place] = counts.get(place, 0) + 1
    return {place: sums[place] / counts[place] for place in sums}


def write_case(name, group, cell, radiation, sites, smax, grid, dispersion):
    listed, f000 = structure_factors(group, cell, radiation, sites, smax, dispersion)
    ab, fp, written = [], [], []
    for h, F, _ in listed:
        a, b = "%.5f" % F.real, "%.5f" % F.imag
        fo = "%.5f" % abs(F)
        phase = "%.6f" % math.degrees(math.atan2(F.imag, F.real))
        ab.append("%4d%4d%4d%14s%14s%14s" % (h + (a, b, fo)))
        fp.append("%4d%4d%4d%14s%14s" % (h + (fo, phase)))
        written.append((h, complex(float(a), float(b))))
    with open(os.path.join(OUT, name + "_ab.fou"), "w") as out:
        out.write("   h   k   l             A             B            Fo\n" + "\n".join(ab) + "\n")
    with open(os.path.join(OUT, name + "_fp.fou"), "w") as out:
        out.write("   h   k   l            Fo         Phase\n" + "\n".join(fp) + "\n")

    _, ops = operations(group)
    coefficients = symmetric_coefficients(written, ops)
    uc = gemmi.UnitCell(*cell)
    n = np.array(grid)
    full = np.zeros(grid, dtype=complex)
    for k, c in coefficients.items():
        full[k[0] % n[0], k[1] % n[1], k[2] % n[2]] = c
    rho = (np.fft.fftn(full).real + f000) / uc.volume
    places = np.array(list(coefficients.keys()), dtype=float)
    terms = np.array(list(coefficients.values()))
    rng = np.random.default_rng(160)
    with open(os.path.join(OUT, name + "_ref.txt"), "w") as out:
        out.write("# %s: %d reflections of %s (%s); the direct sum at grid points i j k\n"
                  % (name, len(written), group, "neutrons" if radiation == "n" else "X-rays"))
        out.write("cell %.4f %.4f %.4f %.2f %.2f %.2f\n" % cell)
        out.write("group %s\n" % group)
        out.write("grid %d %d %d\n" % grid)
        out.write("f000 %.5f\n" % f000)
        out.write("max %.6f\n" % np.abs(rho).max())
        for _ in range(300):
            p = [int(v) for v in rng.integers(0, n)]
            x = np.array(p, dtype=float) / n
            value = ((terms * np.exp(-2j * np.pi * places.dot(x))).real.sum() + f000) / uc.volume
            out.write("point %d %d %d %.6f\n" % (p[0], p[1], p[2], value))


def write_patterson_case():
    """ZnO's structure factors for its Patterson map."""
    group, cell = "P 63 m c", (3.2498, 3.2498, 5.2066, 90, 90, 120)
    sites = [("Zn1", "Zn", (1.0 / 3, 2.0 / 3, 0.0), 0.5), ("O1", "O", (1.0 / 3, 2.0 / 3, 0.3819), 0.7)]
    listed, _ = structure_factors(group, cell, "x", sites, 1.1, {})
    with open(os.path.join(OUT, "zno_patt.fou"), "w") as out:
        out.write("   h   k   l          Fo          Fc       Phase\n")
        for h, F, _ in listed:
            out.write("%4d%4d%4d%12.5f%12.5f%12.4f\n" % (h + (abs(F), abs(F), math.degrees(math.atan2(F.imag, F.real)))))
    with open(os.path.join(OUT, "zno_patt_ref.txt"), "w") as out:
        out.write("# zno_patt: %d reflections of %s (X-rays) for a Patterson map\n" % (len(listed), group))
        out.write("cell %.4f %.4f %.4f %.2f %.2f %.2f\n" % cell)
        out.write("group %s\n" % group)
        out.write("grid 32 32 64\n")
        out.write("f000 0\n")


def write_refinement_example():
    """The I 21 3 structure as neutron single-crystal intensities and the control file."""
    name, group, cell, radiation, sites, smax, _, _ = CASES[1]
    s = gemmi.SmallStructure()
    s.cell = gemmi.UnitCell(*cell)
    s.spacegroup_hm = group
    for label, element, x, b in sites:
        site = gemmi.SmallStructure.Site()
        site.label, site.type_symbol, site.element = label, element, gemmi.Element(element)
        site.fract = gemmi.Fractional(*x)
        site.occ = 1.0
        site.u_iso = b / (8 * math.pi ** 2)
        s.add_site(site)
    s.setup_cell_images()
    calc = gemmi.StructureFactorCalculatorN(s.cell)
    sg = gemmi.SpaceGroup(group)
    asu = gemmi.ReciprocalAsu(sg)
    gops = sg.operations()
    rng = np.random.default_rng(213)
    hmax = int(2 * smax * cell[0]) + 1
    lines = ["I 21 3 (Fe, Si, O), neutron single-crystal intensities simulated with gemmi (S = 1.8)",
             "(3i4,2f13.4,i3,4f8.4)", "!  Lambda  Itypdata  iPow", "  1.2000       0       0"]
    for h in range(-hmax, hmax + 1):
        for k in range(-hmax, hmax + 1):
            for l in range(-hmax, hmax + 1):
                hkl = [h, k, l]
                if hkl == [0, 0, 0] or not asu.is_in(hkl) or gops.is_systematically_absent(hkl):
                    continue
                if 0.5 / s.cell.calculate_d(hkl) > smax:
                    continue
                F = calc.calculate_sf_from_small_structure(s, hkl) / 10.0
                intensity = 1.8 * abs(F) ** 2
                sigma = 0.01 * intensity + 0.05
                observed = intensity + rng.normal(0.0, sigma)
                lines.append("%4d%4d%4d%13.4f%13.4f%3d" % (h, k, l, observed, sigma, 1))
    with open(os.path.join(OUT, "i213_sx.int"), "w") as out:
        out.write("\n".join(lines) + "\n")
    occupancy = {"Fe1": 8.0 / 24, "Si1": 12.0 / 24, "O1": 1.0}
    atoms = []
    for label, element, x, b in sites:
        atoms.append("%-6s %-5s %9.5f%9.5f%9.5f%9.5f%10.5f   0   0   0    0"
                     % (label, element.upper(), x[0], x[1], x[2], b, occupancy[label]))
        atoms.append("                  0.00     0.00     0.00     0.00      0.00")
    pcr = """COMM I 21 3 structure, neutron single-crystal intensities at 1.2 A (Cry 1)
! Files => DAT-file: i213_sx,  PCR-file: i213_sx
!Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut
   1   0   1   0   0   0   0   0   0   0   0   0   0   0   1   0   0   0   0
!
!Ipr Ppl Ioc Mat Pcr Ls1 Ls2 Ls3 NLI Prf Ins Rpa Sym Hkl Fou Sho Ana
   0   0   1   0   0   0   0   0   0   0   0   0   0   0   3   0   0
!
!NCY  Eps  R_at  R_an  R_pr  R_gl     Thmin       Step       Thmax    PSD    Sent0
  5  0.05  1.00  1.00  1.00  1.00     0.0000   0.000000     0.0000   0.000   0.000
!
      1    !Number of refined parameters
!-------------------------------------------------------------------------------
!  Data for PHASE number:   1
!-------------------------------------------------------------------------------
I213
!
!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More
   3   0   0 0.0 0.0 1.0   0   4   0   0   0       0.000   0   0   0
!
I 21 3                    <--Space group symbol
!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes
%s
!  Scale1    Scale2    Scale3    Scale4    Scale5    Scale6  Num_ScaleFact
  1.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1
    11.00      0.00      0.00      0.00      0.00      0.00
!  Ext1      Ext2      Ext3      Ext4      Ext5      Ext6      Ext7   Ext-Model
  0.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000    1
     0.00      0.00      0.00      0.00      0.00      0.00      0.00
!     a          b         c        alpha      beta       gamma      #Cell Info
   %.6f   %.6f   %.6f  90.000000  90.000000  90.000000
    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000
!  x-Lambda/2   Scale22   Scale23   Scale24  Chir_frac
  0.00000   0.00000   0.00000   0.00000   0.00000
     0.00      0.00      0.00      0.00      0.00
""" % ("\n".join(atoms), cell[0], cell[1], cell[2])
    with open(os.path.join(OUT, "i213_sx.pcr"), "w") as out:
        out.write(pcr)


def main():
    os.makedirs(OUT, exist_ok=True)
    for case in CASES:
        write_case(*case)
    write_patterson_case()
    write_refinement_example()


if __name__ == "__main__":
    main()
