"""The NaCl crystal shared by the simulated neutron examples (make_sx_example.py,
make_tof_sx_example.py, make_cluster_example.py), computed independently of the suite.

Structure factors come from gemmi (neutron scattering lengths, in fm; the suite holds them in
1e-12 cm, so its |F|^2 is gemmi's divided by 100). The cell is a = 5.6402 A in Fm-3m with Na at
0 0 0 (B = 0.6) and Cl at 1/2 1/2 1/2 (B = 0.5).
"""
import math

import gemmi

A = 5.6402
B = {"Na": 0.6, "Cl": 0.5}


class NaCl:
    """gemmi's small structure of NaCl with its neutron structure-factor calculator."""

    def __init__(self):
        self.small = gemmi.SmallStructure()
        self.small.cell = gemmi.UnitCell(A, A, A, 90, 90, 90)
        self.small.spacegroup_hm = "F m -3 m"
        for name, pos in (("Na", (0.0, 0.0, 0.0)), ("Cl", (0.5, 0.5, 0.5))):
            site = gemmi.SmallStructure.Site()
            site.label = name
            site.type_symbol = name
            site.element = gemmi.Element(name)
            site.fract = gemmi.Fractional(*pos)
            site.occ = 4.0 / 192.0  # site multiplicity over the order of the group, as gemmi sums every operator
            site.u_iso = B[name] / (8 * math.pi ** 2)
            self.small.add_site(site)
        self.small.setup_cell_images()
        self.calc = gemmi.StructureFactorCalculatorN(self.small.cell)

    def f(self, hkl):
        """The complex structure factor of `hkl` in fm."""
        return self.calc.calculate_sf_from_small_structure(self.small, hkl)

    def f2(self, hkl):
        """|F(hkl)|^2 in the suite's units (1e-24 cm^2)."""
        return abs(self.f(hkl)) ** 2 / 100.0


def unique_reflections(h_end):
    """The reflections h >= k >= l >= 0 of Fm-3m (all indices even or all odd, h > 0) with
    h < h_end, h running slowest and l fastest."""
    for h in range(0, h_end):
        for k in range(0, h + 1):
            for l in range(0, k + 1):
                if h == 0 or len({h % 2, k % 2, l % 2}) != 1:
                    continue
                yield h, k, l


def extinction(ext1, lam, f2, two_theta):
    """The isotropic Shelx-like extinction factor y = (1 + 0.001 Ext1 lambda^3 |F|^2 / sin 2theta)^(-1/2),
    2theta in radians."""
    return (1 + 0.001 * ext1 * lam ** 3 * f2 / math.sin(two_theta)) ** -0.5
