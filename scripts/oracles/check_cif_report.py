#!/usr/bin/python3
"""Reads a refinement CIF report (and optionally its profile block and the run's .prf file) with
gemmi, an independent CIF parser, and prints what it found, one fact a line:

  blocks <n>
  cell <a> <b> <c> <alpha> <beta> <gamma>
  group <Hermann-Mauguin symbol>
  site <label> <type> <x> <y> <z> <occupancy> <u_iso>
  unset <item>                  an item the report must fill that is missing or "?"
  points <n in the profile block> <n in the .prf file> <points that differ>
  nreflns <the report's _refine_ls_number_reflns>
  reflections <n>

Usage: check_cif_report.py report.cif [profile.cif profile.prf]
"""
import sys

import gemmi

FILLED = [
    "_cell_length_a", "_cell_volume", "_cell_formula_units_Z", "_chemical_formula_sum",
    "_chemical_formula_weight", "_exptl_crystal_density_diffrn", "_symmetry_space_group_name_H-M",
    "_diffrn_radiation_wavelength", "_diffrn_radiation_type", "_diffrn_ambient_temperature",
    "_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
    "_pd_meas_2theta_range_inc", "_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max",
    "_pd_proc_2theta_range_inc", "_pd_proc_ls_profile_function", "_pd_proc_ls_background_function",
    "_pd_proc_ls_pref_orient_corr", "_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor",
    "_pd_proc_ls_prof_wR_expected", "_refine_ls_R_I_factor", "_refine_ls_goodness_of_fit_all",
    "_refine_ls_number_reflns", "_refine_ls_number_parameters", "_refine_ls_number_restraints",
    "_refine_ls_shift/su_max", "_refine_ls_shift/su_mean", "_pd_block_diffractogram_id",
    "_audit_creation_method", "_audit_creation_date",
]


def main():
    doc = gemmi.cif.read(sys.argv[1])
    print("blocks", len(doc))
    block = doc[0]
    st = gemmi.make_small_structure_from_block(block)
    if len(doc) == 1:
        st = gemmi.read_small_structure(sys.argv[1])
    c = st.cell
    print("cell", c.a, c.b, c.c, c.alpha, c.beta, c.gamma)
    print("group", st.spacegroup_hm)
    for s in st.sites:
        print("site", s.label, s.type_symbol, s.fract.x, s.fract.y, s.fract.z, s.occ, s.u_iso)
    print("nreflns", block.find_value("_refine_ls_number_reflns"))
    for item in FILLED:
        v = block.find_value(item)
        if v is None or gemmi.cif.is_null(v):
            print("unset", item)
    if len(sys.argv) < 4:
        return
    prof = gemmi.cif.read(sys.argv[2]).sole_block()
    xs = [gemmi.cif.as_number(v) for v in prof.find_loop("_pd_proc_2theta_corrected")]
    yo = [gemmi.cif.as_number(v) for v in prof.find_loop("_pd_proc_intensity_total")]
    yc = [gemmi.cif.as_number(v) for v in prof.find_loop("_pd_calc_intensity_total")]
    rows = []
    with open(sys.argv[3]) as f:
        for line in f:
            parts = line.split("\t")
            if len(parts) >= 5:
                try:
                    rows.append([float(p) for p in parts[:3]])
                except ValueError:
                    pass
    # The .prf lists the points, then (in its separate layout) the reflections with blank fields.
    rows = rows[: len(xs)] if len(rows) >= len(xs) else rows
    bad = 0
    for i, r in enumerate(rows):
        if i >= len(xs) or abs(r[0] - xs[i]) > 1e-3 or abs(r[1] - yo[i]) > 0.06 or abs(r[2] - yc[i]) > 0.06:
            bad += 1
    print("points", len(xs), len(rows), bad)
    print("reflections", len(prof.find_loop("_refln_index_h")))


if __name__ == "__main__":
    main()
