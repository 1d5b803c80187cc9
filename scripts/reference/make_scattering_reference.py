#!/usr/bin/python3
"""Reference X-ray form factors of the neutral atoms H to Cf from gemmi's IT92 table.

gemmi (python3-gemmi) holds the coefficients of International Tables for Crystallography
Vol. C, Table 6.1.1.4, and evaluates the four Gaussians and constant itself
(IT92Coef.calculate_sf, which takes (sin(theta)/lambda)^2). Each line: symbol, Z, then f at the
sin(theta)/lambda values of the header line.

    /usr/bin/python3 scripts/reference/make_scattering_reference.py > tests/data/scattering/xray_form_reference.txt
"""
import gemmi

S_VALUES = [0.0, 0.05, 0.1, 0.2, 0.3, 0.5, 0.75, 1.0, 1.5, 2.0]


def main():
    print("# f(s) of the neutral atoms from python3-gemmi %s (IT92, International Tables Vol. C "
          "Table 6.1.1.4)" % gemmi.__version__)
    print("# s = sin(theta)/lambda (1/angstrom): " + " ".join("%g" % s for s in S_VALUES))
    for z in range(1, 99):
        el = gemmi.Element(z)
        values = [el.it92.calculate_sf(s * s) for s in S_VALUES]
        print("%-2s %2d " % (el.name.lower(), z) + " ".join("%.6f" % v for v in values))


if __name__ == "__main__":
    main()
