/*
 * Appends the fixed text of the CIF forms to a Template_Lines: section headings, item names with
 * "?" placeholders, empty loops and guiding comments. No structure data enters here; form_kind
 * alone selects between variants. CIF_Template_Lines calls the section functions in file order and
 * puts its own cell and atom lines between them, so each one relies on the text before it.
 * Fill_Values in cif_template.cpp later finds a placeholder from the item name in the first column
 * and the "?" after or below it, so the layout of these lines matters to the program as well as to
 * the reader.
 */
#include "strings/fixed_text.h"
#include "structures/cif_template_text.h"

#include <cstddef>

namespace quellix::structures {

namespace {

// A continuation comment: blanks, then "#" in the given column, then the text.
std::string Comment_At(int column, std::string_view text) {
  // The column counts from 1 and must be at least 1, as a negative count would turn into a huge
  // length. Column 43 gives 42 blanks and then "#", which puts it under the "#" of the line it
  // continues.
  return std::string(column - 1, ' ') + "# " + std::string(text);
}

// Item names padded with blanks to at least a width, one loop item per line.
void Padded_Lines(Template_Lines& out, std::string_view indent, std::size_t width,
                  std::initializer_list<std::string_view> names) {
  // The filler blanks mean nothing to a CIF reader. With an indent of four and a width of 34,
  // "_geom_bond_distance" (19 characters) is followed by 11 blanks.
  for (const std::string_view name : names) {
    out.Line(strings::Pad_Right(std::string(indent) + std::string(name), width));
  }
}

// A placeholder row of a loop of n items: "?" separated by three blanks.
std::string Unknown_Row(std::string_view indent, int n) {
  // n must equal the number of names in the loop header above, or the values would not fill a
  // whole row. For n = 3 the row is the indent and "?   ?   ?".
  std::string row(indent);
  for (int k = 0; k < n; ++k) row.append(k == 0 ? "?" : "   ?");
  return row;
}

}  // namespace

// Writes one line per name with the mark in the given column, counted from 1. For column 35,
// "_pd_prep_pressure" (17 characters) is filled up to 34 and the "?" follows as character 35.
void Template_Lines::Unknown(std::initializer_list<std::string_view> names, int column) {
  for (const std::string_view name : names) {
    std::string line(name);
    // A name that already reaches the column gets a single blank instead, because without one the
    // "?" would become part of the name. A name of 34 characters with column 35 thus has its mark
    // in column 36.
    if (line.size() < static_cast<std::size_t>(column - 1)) line.resize(column - 1, ' ');
    else line.push_back(' ');
    line.push_back('?');
    Lines.push_back(std::move(line));
  }
}

// A text field opens and closes with ";" in the first column, so these lines must not be indented.
// The mark stands on the opening line directly below the name, which is where Fill_Values looks
// for it.
void Template_Lines::Field(std::string_view name) {
  Line(name);
  Line("; ?");
  Line(";");
}

void Template_Header(Template_Lines& out, int form_kind) {
  if (form_kind == Single_Crystal_Form) {
    // The rows of "#" are as long as the title line between them, 78 characters here and 66 in the
    // other banner, so a change of title needs a change of the count.
    out.Line(std::string(78, '#'));
    out.Line("###    CIF submission form for molecular structure report (Acta Cryst. C)  ###");
    out.Line(std::string(78, '#'));
    out.Blank();
    out.Rule();
    // Opens a block for the publication items that Template_Global_Block adds next; the block of
    // the phase itself gets its own header later, from CIF_Template_Lines.
    out.Line("data_global");
    out.Rule();
    out.Blank();
  } else if (form_kind >= Structure_Only_Form) {
    out.Line(std::string(66, '#'));
    out.Line("###    CIF file from Quellix, contains only structural data    ###");
    out.Line(std::string(66, '#'));
  }
}

// Journal, contact, title, author and text items, which belong to the publication and not to one
// structure. It is called before the data-block line of the phase is written.
void Template_Global_Block(Template_Lines& out) {
  out.Line("# PROCESSING SUMMARY (IUCr Office Use Only)");
  out.Blank();
  out.Unknown({"_journal_data_validation_number"});
  out.Blank();
  out.Unknown({"_journal_date_recd_electronic", "_journal_date_to_coeditor", "_journal_date_from_coeditor",
               "_journal_date_accepted", "_journal_date_printers_first", "_journal_date_printers_final",
               "_journal_date_proofs_out", "_journal_date_proofs_in", "_journal_coeditor_name",
               "_journal_coeditor_code"});
  out.Field("_journal_coeditor_notes");
  out.Unknown({"_journal_techeditor_code"});
  out.Field("_journal_techeditor_notes");
  out.Unknown({"_journal_coden_ASTM", "_journal_name_full", "_journal_year", "_journal_volume", "_journal_issue",
               "_journal_page_first", "_journal_page_last", "_journal_paper_category", "_journal_suppl_publ_number",
               "_journal_suppl_publ_pages"});
  out.Blank();
  out.Rule();
  out.Blank();
  // Section numbers are plain text spread over two files: 6 and 9 are written by
  // CIF_Template_Lines, the others here, so renumbering must touch both.
  out.Line("# 1. SUBMISSION DETAILS");
  out.Blank();
  // Written out by hand because a comment follows the mark. The "?" must be the first word after
  // the name: Fill_Values replaces that one character and keeps the rest of the line.
  out.Line("_publ_contact_author_name            ?   # Name of author for correspondence");
  // Here the first word after the name is a comment, so Fill_Values turns to the next line, which
  // must open the text field and hold the mark.
  out.Line("_publ_contact_author_address             # Address of author for correspondence");
  out.Line("; ?");
  out.Line(";");
  out.Unknown({"_publ_contact_author_email", "_publ_contact_author_fax", "_publ_contact_author_phone"});
  out.Blank();
  out.Field("_publ_contact_letter");
  out.Blank();
  out.Unknown({"_publ_requested_journal", "_publ_requested_coeditor_name"});
  out.Line("_publ_requested_category             ?   # Acta C: one of CI/CM/CO/FI/FM/FO");
  out.Line("#" + std::string(78, '='));
  out.Blank();
  out.Line("# 3. TITLE AND AUTHOR LIST");
  out.Blank();
  out.Field("_publ_section_title");
  out.Line("_publ_section_title_footnote");
  out.Line(";");
  out.Line(";");
  out.Blank();
  out.Line("# The loop structure below should contain the names and addresses of all ");
  out.Line("# authors, in the required order of publication. Repeat as necessary.");
  out.Blank();
  // One row for three names: a plain "?" for the author, then two text fields for the footnote and
  // the address. Adding or dropping a name means adding or dropping a value. The indent of the
  // names keeps Fill_Values away from them.
  out.Line("loop_");
  out.Line("    _publ_author_name");
  out.Line("    _publ_author_footnote");
  out.Line("    _publ_author_address");
  out.Line("?" + std::string(35, ' ') + "#<--'Last name, first name' ");
  out.Line("; ?");
  out.Line(";");
  out.Line("; ?");
  out.Line(";");
  out.Blank();
  out.Rule();
  out.Blank();
  out.Line("# 4. TEXT");
  out.Blank();
  out.Line("_publ_section_synopsis");
  // The extra blank does no harm, as Fill_Values accepts a "?" anywhere in the opening line of the
  // field.
  out.Line(";  ?");
  out.Line(";");
  out.Line("_publ_section_abstract");
  out.Line("; ?");
  out.Line(";          ");
  out.Field("_publ_section_comment");
  out.Line("_publ_section_exptl_prep      # Details of the preparation of the sample(s)");
  out.Line(std::string(30, ' ') + "# should be given here. ");
  out.Line("; ?");
  out.Line(";");
  out.Field("_publ_section_exptl_refinement");
  out.Field("_publ_section_references");
  out.Field("_publ_section_figure_captions");
  out.Field("_publ_section_acknowledgements");
  out.Blank();
  out.Rule();
  out.Blank();
  out.Rule();
  // The "data_?" mentioned here is the header that CIF_Template_Lines writes when the title is
  // blank; with a title the name is already filled in.
  out.Line("# If more than one structure is reported, the remaining sections should be ");
  out.Line("# completed per structure. For each data set, replace the '?' in the");
  out.Line("# data_? line below by a unique identifier.");
}

void Template_Chemical_Data(Template_Lines& out) {
  out.Blank();
  out.Rule();
  out.Blank();
  out.Line("# 5. CHEMICAL DATA");
  out.Blank();
  out.Field("_chemical_name_systematic");
  // Column 35 lines these marks up with the hand-written line that follows, which has its "?" in
  // the same column and its comment in column 43.
  out.Unknown({"_chemical_name_common", "_chemical_formula_moiety", "_chemical_formula_structural",
               "_chemical_formula_analytical", "_chemical_formula_iupac", "_chemical_formula_sum",
               "_chemical_formula_weight", "_chemical_melting_point"},
              35);
  out.Line("_chemical_compound_source         ?       # for minerals and ");
  out.Line(Comment_At(43, "natural products"));
  out.Blank();
  out.Line("loop_");
  Padded_Lines(out, "    ", 36,
               {"_atom_type_symbol", "_atom_type_description", "_atom_type_scat_dispersion_real",
                "_atom_type_scat_dispersion_imag", "_atom_type_scat_source"});
  out.Line("    _atom_type_scat_length_neutron       # include if applicable");
  // Six marks for the six names, the last of them optional: if the neutron name is removed, one
  // mark has to go too.
  out.Line("    ?    ?    ?    ?    ?      ?    ");
}

// Continues the section that Crystal_Data_Lines began with the symmetry and the cell, so it must
// be called right after it; it therefore writes no heading of its own.
void Template_Crystal_Data_Rest(Template_Lines& out, int form_kind) {
  out.Unknown({"_cell_formula_units_Z", "_cell_measurement_temperature"});
  out.Field("_cell_special_details");
  // The single-crystal form asks for the cell measurement and the crystal, the powder form for the
  // specimen, its mounting and its preparation. The items before and after this choice go into
  // both forms.
  if (form_kind == Single_Crystal_Form) {
    out.Unknown({"_cell_measurement_reflns_used", "_cell_measurement_theta_min", "_cell_measurement_theta_max"});
    out.Blank();
    out.Unknown({"_exptl_crystal_description", "_exptl_crystal_colour", "_exptl_crystal_size_max",
                 "_exptl_crystal_size_mid", "_exptl_crystal_size_min", "_exptl_crystal_size_rad",
                 "_exptl_crystal_density_diffrn", "_exptl_crystal_density_meas", "_exptl_crystal_density_method",
                 "_exptl_crystal_F_000"});
  } else if (form_kind == Powder_Form) {
    out.Line("# The next three fields give the specimen dimensions in mm.  The equatorial");
    out.Line("# plane contains the incident and diffracted beam.");
    out.Blank();
    // The mark is in column 35 and the comment in column 43, the column passed to Comment_At for
    // the lines that continue it. Moving one means moving the others.
    out.Line("_pd_spec_size_axial               ?       # perpendicular to ");
    out.Line(Comment_At(43, "equatorial plane"));
    out.Line("_pd_spec_size_equat               ?       # parallel to ");
    out.Line(Comment_At(43, "scattering vector"));
    out.Line(Comment_At(43, "in transmission"));
    out.Line("_pd_spec_size_thick               ?       # parallel to ");
    out.Line(Comment_At(43, "scattering vector"));
    out.Line(Comment_At(43, "in reflection"));
    out.Blank();
    out.Line("# The next five fields are character fields that describe the specimen.");
    out.Blank();
    out.Line("_pd_spec_mounting                         # This field should be");
    out.Line(Comment_At(43, "used to give details of the "));
    out.Line(Comment_At(43, "container."));
    out.Line("; ?");
    out.Line(";");
    out.Line("_pd_spec_mount_mode               ?       # options are 'reflection'");
    out.Line(Comment_At(43, "or 'transmission'"));
    out.Line("_pd_spec_shape                    ?       # options are 'cylinder' ");
    out.Line(Comment_At(43, "'flat_sheet' or 'irregular'"));
    // An item without a comment goes through Unknown, with column 35 to match the hand-written
    // lines around it.
    out.Unknown({"_pd_char_particle_morphology"}, 35);
    out.Line("_pd_char_colour                   ?       # use ICDD colour descriptions");
    out.Blank();
    out.Line("# The following three fields describe the preparation of the specimen.");
    out.Line("# The cooling rate is in K/min.  The pressure at which the sample was ");
    out.Line("# prepared is in kPa.  The temperature of preparation is in K.        ");
    out.Blank();
    out.Unknown({"_pd_prep_cool_rate", "_pd_prep_pressure", "_pd_prep_temperature"}, 35);
  }
  out.Blank();
  out.Line("# The next four fields are normally only needed for transmission experiments.");
  out.Blank();
  out.Unknown({"_exptl_absorpt_coefficient_mu", "_exptl_absorpt_correction_type", "_exptl_absorpt_process_details",
               "_exptl_absorpt_correction_T_min", "_exptl_absorpt_correction_T_max"});
  // This blank separates the section from the rule that opens the next one, since
  // Template_Experimental_Data starts with the rule itself. That function ends with a blank for
  // the same reason.
  out.Blank();
}

void Template_Experimental_Data(Template_Lines& out, int form_kind) {
  out.Rule();
  out.Blank();
  out.Line("# 7. EXPERIMENTAL DATA");
  out.Blank();
  out.Field("_exptl_special_details");
  out.Blank();
  // The powder form has two kind-specific parts in this section, one before the shared radiation
  // and detector items and one after them, so the kind is tested twice.
  if (form_kind == Powder_Form) {
    out.Line("# The following item is used to identify the equipment used to record ");
    out.Line("# the powder pattern when the diffractogram was measured at a laboratory ");
    out.Line("# other than the authors' home institution, e.g. when neutron or synchrotron");
    out.Line("# radiation is used.");
    out.Blank();
    out.Field("_pd_instr_location");
    out.Line("_pd_calibration_special_details           # description of the method used");
    out.Line(Comment_At(43, "to calibrate the instrument"));
    out.Line("; ?");
    out.Line(";");
    out.Blank();
  }
  out.Unknown({"_diffrn_ambient_temperature", "_diffrn_radiation_type", "_diffrn_radiation_wavelength",
               "_diffrn_radiation_source", "_diffrn_source", "_diffrn_source_target", "_diffrn_source_type"});
  out.Blank();
  out.Unknown({"_diffrn_radiation_monochromator", "_diffrn_measurement_device_type", "_diffrn_measurement_method"});
  out.Line("_diffrn_detector_area_resol_mean     ?   # Not in version 2.0.1");
  out.Unknown({"_diffrn_detector"});
  out.Line("_diffrn_detector_type                ?   # make or model of detector");
  if (form_kind == Single_Crystal_Form) {
    out.Blank();
    // Item names may hold characters such as "/" and "%". Fill_Values compares the whole word,
    // including case, so a value table must spell a name exactly as it stands here.
    out.Unknown({"_diffrn_reflns_number", "_diffrn_reflns_av_R_equivalents", "_diffrn_reflns_av_sigmaI/netI",
                 "_diffrn_reflns_theta_min", "_diffrn_reflns_theta_max", "_diffrn_reflns_theta_full",
                 "_diffrn_measured_fraction_theta_max", "_diffrn_measured_fraction_theta_full",
                 "_diffrn_reflns_limit_h_min", "_diffrn_reflns_limit_h_max", "_diffrn_reflns_limit_k_min",
                 "_diffrn_reflns_limit_k_max", "_diffrn_reflns_limit_l_min", "_diffrn_reflns_limit_l_max",
                 "_diffrn_reflns_reduction_process"});
    out.Blank();
    out.Unknown({"_diffrn_standards_number", "_diffrn_standards_interval_count", "_diffrn_standards_interval_time",
                 "_diffrn_standards_decay_%"});
    // A loop for the standard reflections, with one mark for each of the three indices.
    out.Line("loop_");
    out.Line("    _diffrn_standard_refln_index_h");
    out.Line("    _diffrn_standard_refln_index_k");
    out.Line("    _diffrn_standard_refln_index_l");
    out.Line("?   ?   ?");
  } else if (form_kind == Powder_Form) {
    out.Line("_pd_meas_scan_method                 ?   # options are 'step', 'cont',");
    // Column 42 and not 43, because the line above has its mark in column 38 and its "#" four
    // places further on.
    out.Line(Comment_At(42, "'tof', 'fixed' or"));
    out.Line(Comment_At(42, "'disp' (= dispersive)"));
    out.Line("_pd_meas_special_details");
    out.Line(";  ?");
    out.Line(";");
    out.Blank();
    out.Line("#  The following four items give details of the measured (not processed)");
    out.Line("#  powder pattern.  Angles are in degrees.");
    out.Blank();
    out.Unknown({"_pd_meas_number_of_points", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_max",
                 "_pd_meas_2theta_range_inc"},
                35);
    out.Blank();
    out.Line("# The following three items are used for time-of-flight measurements only.");
    out.Blank();
    // Back to column 35, as in the other powder items: "_pd_instr_dist_spec/detc" has 24
    // characters and gets 10 blanks before its mark.
    out.Unknown({"_pd_instr_dist_src/spec", "_pd_instr_dist_spec/detc", "_pd_meas_2theta_fixed"}, 35);
  }
  out.Blank();
}

// The special details and the long list of least-squares items are shared; in between, the
// single-crystal form adds the reflection counts and the powder form its profile fit, ranges and
// link to the pattern.
void Template_Refinement_Data(Template_Lines& out, int form_kind) {
  out.Rule();
  out.Blank();
  out.Line("# 8. REFINEMENT DATA");
  out.Blank();
  out.Field("_refine_special_details");
  out.Blank();
  if (form_kind == Single_Crystal_Form) {
    out.Unknown({"_reflns_number_total", "_reflns_number_gt", "_reflns_threshold_expression"});
    out.Blank();
  } else if (form_kind == Powder_Form) {
    out.Line("# Use the next field to give any special details about the fitting of the");
    out.Line("# powder pattern.");
    out.Blank();
    out.Field("_pd_proc_ls_special_details");
    out.Blank();
    out.Line("# The next three items are given as text.");
    out.Blank();
    // These two are single-line items, so a value with blanks is quoted when it is filled in. The
    // third is a text field, whose value is put in without quotes.
    out.Unknown({"_pd_proc_ls_profile_function", "_pd_proc_ls_background_function"}, 35);
    out.Field("_pd_proc_ls_pref_orient_corr");
    out.Blank();
    out.Unknown({"_pd_proc_ls_prof_R_factor", "_pd_proc_ls_prof_wR_factor", "_pd_proc_ls_prof_wR_expected"}, 35);
    out.Blank();
    out.Line("# The following four items apply to angular dispersive measurements.");
    out.Line("# 2theta minimum, maximum and increment (in degrees) are for the ");
    out.Line("# intensities used in the refinement.");
    out.Blank();
    out.Unknown(
        {"_pd_proc_2theta_range_min", "_pd_proc_2theta_range_max", "_pd_proc_2theta_range_inc", "_pd_proc_wavelength"},
        35);
    out.Blank();
    // Ties the phase to its pattern: the id meant here is the one that CIF_Powder_Profile_Lines
    // writes as _pd_block_id in the profile block. The "#" stands in column 38, hence the 38 in
    // the next line.
    out.Line("_pd_block_diffractogram_id        ?  # The id used for the block containing");
    out.Line(Comment_At(38, "the powder pattern profile (section 11)."));
    out.Blank();
    out.Line("# Give appropriate details in the next two text fields.");
    out.Blank();
    out.Unknown({"_pd_proc_info_excluded_regions", "_pd_proc_info_data_reduction"}, 35);
    out.Blank();
  }
  out.Unknown({"_refine_ls_structure_factor_coef", "_refine_ls_matrix_type",           "_refine_ls_R_I_factor",
               "_refine_ls_R_Fsqd_factor",         "_refine_ls_R_factor_all",          "_refine_ls_R_factor_gt",
               "_refine_ls_wR_factor_all",         "_refine_ls_wR_factor_ref",         "_refine_ls_goodness_of_fit_all",
               "_refine_ls_goodness_of_fit_ref",   "_refine_ls_restrained_S_all",      "_refine_ls_restrained_S_obs",
               "_refine_ls_number_reflns",         "_refine_ls_number_parameters",     "_refine_ls_number_restraints",
               "_refine_ls_number_constraints",    "_refine_ls_hydrogen_treatment",    "_refine_ls_weighting_scheme",
               "_refine_ls_weighting_details",     "_refine_ls_shift/su_max",          "_refine_ls_shift/su_mean",
               "_refine_diff_density_max",         "_refine_diff_density_min",         "_refine_ls_extinction_method",
               "_refine_ls_extinction_coef",       "_refine_ls_abs_structure_details", "_refine_ls_abs_structure_Flack",
               "_refine_ls_abs_structure_Rogers"});
  out.Blank();
  out.Line("# The following items are used to identify the programs used.");
  out.Blank();
  // No blank line follows, because CIF_Template_Lines adds one itself before the rule of the atom
  // section.
  out.Unknown({"_computing_data_collection", "_computing_cell_refinement", "_computing_data_reduction",
               "_computing_structure_solution", "_computing_structure_refinement", "_computing_molecular_graphics",
               "_computing_publication_material"});
}

void Template_Geometry_And_Trailer(Template_Lines& out) {
  out.Blank();
  // This note belongs to the atom section: it is printed right below the atom loops that
  // CIF_Template_Lines has just added, before the geometry section opens.
  out.Line("# Note: if the displacement parameters were refined anisotropically");
  out.Line("# the U matrices should be given as for single-crystal studies.");
  out.Blank();
  out.Rule();
  out.Blank();
  out.Line("# 10. MOLECULAR GEOMETRY");
  out.Blank();
  out.Unknown({"_geom_special_details"});
  out.Blank();

  out.Line("loop_");
  // In this and the following loops the width leaves at least one blank after the longest name; a
  // longer new name needs a larger width to keep the lines even.
  Padded_Lines(out, "    ", 34,
               {"_geom_bond_atom_site_label_1", "_geom_bond_atom_site_label_2", "_geom_bond_site_symmetry_1",
                "_geom_bond_site_symmetry_2", "_geom_bond_distance", "_geom_bond_publ_flag"});
  // The count is given by hand and must follow the list above: 6 for bonds and for contacts, 8 for
  // angles, 10 for torsions and 11 for hydrogen bonds.
  out.Line(Unknown_Row("    ", 6));
  out.Blank();
  out.Line("loop_");
  Padded_Lines(out, "    ", 36,
               {"_geom_contact_atom_site_label_1", "_geom_contact_atom_site_label_2", "_geom_contact_distance",
                "_geom_contact_site_symmetry_1", "_geom_contact_site_symmetry_2", "_geom_contact_publ_flag"});
  out.Line(Unknown_Row("    ", 6));
  out.Blank();
  out.Line("loop_");
  // From here on the loops have no indent, for the names and for the row of marks alike.
  Padded_Lines(out, "", 30,
               {"_geom_angle_atom_site_label_1", "_geom_angle_atom_site_label_2", "_geom_angle_atom_site_label_3",
                "_geom_angle_site_symmetry_1", "_geom_angle_site_symmetry_2", "_geom_angle_site_symmetry_3",
                "_geom_angle", "_geom_angle_publ_flag"});
  out.Line(Unknown_Row("", 8));
  out.Blank();
  out.Line("loop_");
  Padded_Lines(
      out, "", 32,
      {"_geom_torsion_atom_site_label_1", "_geom_torsion_atom_site_label_2", "_geom_torsion_atom_site_label_3",
       "_geom_torsion_atom_site_label_4", "_geom_torsion_site_symmetry_1", "_geom_torsion_site_symmetry_2",
       "_geom_torsion_site_symmetry_3", "_geom_torsion_site_symmetry_4", "_geom_torsion", "_geom_torsion_publ_flag"});
  out.Line(Unknown_Row("", 10));
  out.Blank();
  out.Line("loop_");
  Padded_Lines(out, "", 30,
               {"_geom_hbond_atom_site_label_D", "_geom_hbond_atom_site_label_H", "_geom_hbond_atom_site_label_A",
                "_geom_hbond_site_symmetry_D", "_geom_hbond_site_symmetry_H", "_geom_hbond_site_symmetry_A",
                "_geom_hbond_distance_DH", "_geom_hbond_distance_HA", "_geom_hbond_distance_DA",
                "_geom_hbond_angle_DHA", "_geom_hbond_publ_flag"});
  out.Line(Unknown_Row("", 11));
  out.Blank();

  out.Rule();
  out.Blank();
  out.Rule();
  // Marks the place for further structures, so it comes after the last section and before the
  // character-set lines that close the file.
  out.Line("# Additional structures (last six sections and associated data_? identifiers) ");
  out.Line("# may be added at this point.                                                 ");
  out.Rule();
  out.Blank();
  Template_Character_Set_Lines(out);
}

// Shared by the structure template and the powder-profile block, as the last lines of each. They
// all begin with "#", so a CIF reader skips them.
void Template_Character_Set_Lines(Template_Lines& out) {
  out.Line("# The following lines are used to test the character set of files sent by     ");
  out.Line("# network email or other means. They are not part of the CIF data set.        ");
  out.Line("# abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789              ");
  // The backslashes before the quote and the second backslash are C++ escapes, so the file gets
  // one character for each pair. The leading "#" keeps the quotes, brackets and semicolon in this
  // line from being read as CIF syntax.
  out.Line("# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
}

}  // namespace quellix::structures
