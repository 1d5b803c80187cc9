#!/usr/bin/python3
"""Reads a magnetic CIF file with pymatgen's magnetic CIF reader, which knows the data names of the
current magnetic CIF dictionary and renames the older ones with a warning, and prints what it
found, for the tests of the suite's magnetic CIF writers:

  warnings N            the number of warnings the reader gave (its own list and the user
                        warnings raised while it read; the library's deprecation notices are not
                        about the file and are left out)
  warning TEXT          one line per warning
  site EL x y z mx my mz occ
                        one line per site of the structure expanded by the file's operators:
                        the element, the fractional coordinates in [0, 1), the moment in
                        Bohr magnetons along Cartesian axes (along a, b, c for an orthogonal cell)
                        and the site's occupancy

Usage: check_mcif_pymatgen.py FILE. When pymatgen cannot be imported it prints "no pymatgen" and
exits with status 2, so that a caller can tell a missing oracle from a file it cannot read.
"""
import sys
import warnings

try:
    from pymatgen.io.cif import CifParser
except ImportError:
    print("no pymatgen")
    sys.exit(2)


def main():
    with warnings.catch_warnings(record=True) as caught:
        warnings.simplefilter("always")
        parser = CifParser(sys.argv[1])
        structure = parser.get_structures(primitive=False)[0]
    texts = list(parser.warnings)
    for w in caught:
        if issubclass(w.category, (DeprecationWarning, PendingDeprecationWarning)):
            continue
        text = str(w.message)
        # The reader also raises its own list as one warning: counted once.
        if not any(t in text for t in texts):
            texts.append(text)
    print("warnings", len(texts))
    for text in texts:
        print("warning", " ".join(text.split()))
    for site in structure:
        x = [c - int(c // 1) for c in site.frac_coords]
        m = site.properties.get("magmom")
        moment = [0.0, 0.0, 0.0] if m is None else list(m.moment)
        occupancy = sum(site.species.values())
        print("site", site.specie.symbol, " ".join(f"{v:.6f}" for v in x), " ".join(f"{v:.6f}" for v in moment),
              f"{occupancy:.6f}")


if __name__ == "__main__":
    main()
