#!/usr/bin/python3
"""The element two independent CIF readers give an atom known only by its label.

Regenerate with:
    /usr/bin/python3 scripts/reference/cif_label_elements.py > tests/data/structures/cif_label_elements.txt

Each label stands alone in a P 1 structure without _atom_site_type_symbol; cctbx (iotbx.cif,
the scatterer's scattering type) and pymatgen (CifParser, the site's species) read it. "-" is no
element: the reader refused the site, or gave a dummy species that names no element.
"""
import importlib.metadata
import warnings

import iotbx.cif
from pymatgen.core.periodic_table import Element
from pymatgen.io.cif import CifParser

# The labels of the reader's table test: real labels of mineral CIFs (water, hydroxyl and bridging
# oxygens, hydrogens of N-H and water) among plain ones, and labels that name no element.
LABELS = ["C(11)", "CL1", "Cl2A", "Fe3", "O", "N1'", "SI", "Ca1", "O1w", "H12B", "Co1", "Hg1", "OW1", "Ob1",
          "Oll", "OH1", "HN1", "Hw1", "Wat1", "Wat12", "WAT3", "Q1", "1C", "(C1)", "Jx1"]


def cif_text(label):
    quoted = '"%s"' % label if "'" in label else "'%s'" % label
    return ("data_t\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n"
            "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
            "_symmetry_space_group_name_H-M 'P 1'\nloop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n"
            "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
            "%s 0.1 0.2 0.3\n" % quoted)


def cctbx_element(label):
    try:
        structure = iotbx.cif.reader(input_string=cif_text(label)).build_crystal_structures()["t"]
        return structure.scatterers()[0].scattering_type or "-"
    except Exception:  # the reader refuses the site
        return "-"


def pymatgen_element(label):
    with warnings.catch_warnings():
        warnings.simplefilter("ignore")
        try:
            site = CifParser.from_string(cif_text(label)).get_structures(primitive=False)[0][0]
        except Exception:  # the reader refuses the site
            return "-"
    symbol = getattr(site.specie, "symbol", "")
    return symbol if Element.is_valid_symbol(symbol) else "-"


def main():
    print("# Written by scripts/reference/cif_label_elements.py with cctbx's iotbx.cif and pymatgen %s"
          % importlib.metadata.version("pymatgen"))
    print("# label cctbx pymatgen")
    for label in LABELS:
        print(label, cctbx_element(label), pymatgen_element(label))


if __name__ == "__main__":
    main()
