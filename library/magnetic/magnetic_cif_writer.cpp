// Magnetic CIF output of a magnetic structure.
#include "magnetic/magnetic_cif_writer.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "magnetic/magnetic_cif_reader.h"
#include "strings/fixed_text.h"
#include "structures/cif_syntax.h"
#include "strings/fractions.h"
#include "strings/trimming.h"
#include "strings/value_sigma_format.h"
#include "system/date_time.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::magnetic {

namespace {

// A moment operator in the file's form mx,my,mz: groups built from a control file give it in
// u,v,w, which a magnetic CIF reader does not take.
std::string Moment_Symbol(const std::string& text) {
  if (text.find('m') != std::string::npos) return text;
  std::string out;
  for (const char c : text) {
    if (c == 'u' || c == 'v' || c == 'w') {
      out += 'm';
      out += c == 'u' ? 'x' : c == 'v' ? 'y' : 'z';
    } else {
      out += c;
    }
  }
  return out;
}

constexpr float U_To_B = 78.95683f;  // 8 pi^2
// CIF 1.1 allows block codes of up to 75 characters after "data_".
constexpr std::size_t Max_Block_Name = 75;
// Room for any value with its uncertainty; the text is never cut, so no digit is lost.
constexpr int Value_Length = 24;

// Below this an uncertainty counts as none (as for the value(uncertainty) texts).
constexpr float Negligible_Sigma = 1.0e-7f;

// The shortest decimal text of `file_value` (at most nine significant digits) that the reader
// turns back into `record_value` by `from_file`: a value given without uncertainty keeps every
// digit it was read with, and a write-read cycle leaves the record as it was.
// Whether the reader's number parser turns the text back into the record's value.
template <class From_File>
bool Reads_Back(std::string_view text, float record_value, From_File from_file) {
  structures::Cif_Value value;
  value.Text = std::string(text);
  float back = 0.0f;
  return structures::CIF_Number(&value, back) && from_file(back) == record_value;
}

template <class From_File>
std::string Exact_Text(float file_value, float record_value, From_File from_file) {
  char buffer[48];
  std::string text;
  for (int digits = 1; digits <= 9; ++digits) {
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, file_value, std::chars_format::general, digits).ptr;
    text.assign(buffer, end);
    if (Reads_Back(text, record_value, from_file)) break;
  }
  return text;
}

// The value with its uncertainty, always behind a blank so that it never joins the field before.
// A value without uncertainty that its usual text would round is written exactly (Exact_Text);
// `from_file` is the reader's conversion of the file's value to the record's, `record` the
// record's value.
template <class From_File>
std::string Value_Text(float value, float sigma, float record, From_File from_file) {
  std::string text(strings::Trim_Right(strings::Format_Value_Sigma(value, sigma, Value_Length)));
  if (std::isfinite(value) && !(std::fabs(sigma) >= Negligible_Sigma)) {
    std::string_view bare(text);
    while (!bare.empty() && bare.front() == ' ') bare.remove_prefix(1);
    if (!Reads_Back(bare, record, from_file)) text = Exact_Text(value, record, from_file);
  }
  if (text.empty() || text[0] != ' ') text.insert(text.begin(), ' ');
  return text;
}

std::string Value_Text(float value, float sigma) {
  return Value_Text(value, sigma, value, [](float v) { return v; });
}

// A field at least `width` wide; a longer text keeps all its characters and one blank after it,
// so that neighbouring values never run together.
std::string Field(std::string_view text, std::size_t width) {
  if (text.size() < width) return strings::Fit_Text(text, width);
  return std::string(text) + ' ';
}

std::string Right(std::string_view text, std::size_t width) {
  std::string out(text.size() >= width ? 1 : width - text.size(), ' ');
  out.append(text);
  return out;
}

std::string Or_Unknown(std::string_view text) {
  const std::string t(strings::Trim_Right(text));
  return t.empty() ? std::string("?") : t;
}

// A transformation "a,b,c;0,0,0" as the file gives it: a comment that a control file's line carries
// after it ("<-- basis", "! ...") is not part of it, and neither are blanks.
std::string Transform_Text(std::string_view text) {
  std::string out;
  for (const char c : text.substr(0, text.find_first_of("<!"))) {
    if (c != ' ' && c != '\t') out += c;
  }
  return out;
}

std::string Quoted_Or_Unknown(const std::string& text) { return text.empty() ? std::string("?") : "'" + text + "'"; }

void Irrep_Lines(const Magnetic_Space_Group_Type& g, std::vector<std::string>& out) {
  out.push_back("loop_");
  out.push_back("_irrep_id");
  out.push_back("_irrep_dimension");
  const std::size_t n = std::max(g.Num_Irreps, 0);
  if (n == 0 || g.Irrep_Id.size() < n) {
    for (const char* name : {"_small_irrep_dimension", "_irrep_direction_type", "_irrep_action", "_irrep_modes_number"})
      out.push_back(name);
    out.push_back(" ?  ?  ?  ?  ?  ?");
    return;
  }
  auto any_positive = [n](const std::vector<int>& v) {
    return std::any_of(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(std::min(n, v.size())),
                       [](int x) { return x > 0; });
  };
  const bool small = any_positive(g.Small_Irrep_Dim);
  const bool modes = any_positive(g.Irrep_Modes);
  if (small) out.push_back("_small_irrep_dimension");
  out.push_back("_irrep_direction_type");
  out.push_back("_irrep_action");
  if (modes) out.push_back("_irrep_modes_number");
  for (std::size_t i = 0; i < n; ++i) {
    // Every row gives every column of the header: a value the record lacks is written "?".
    std::string number = system::Write_Format("(i4)", g.Irrep_Dim[i]);
    if (small) number += g.Small_Irrep_Dim[i] >= 1 ? system::Write_Format("(i4)", g.Small_Irrep_Dim[i]) : "   ?";
    std::string row = Or_Unknown(g.Irrep_Id[i]) + "  " + number + "   " + Or_Unknown(g.Irrep_Direction[i]) + "  " +
                      Or_Unknown(g.Irrep_Action[i]);
    if (modes) row += g.Irrep_Modes[i] > 0 ? system::Write_Format("(i4)", g.Irrep_Modes[i]) : "   ?";
    out.push_back(row);
  }
}

}  // namespace

std::string MCIF_Block_Name(std::string_view name) {
  std::string out;
  for (const char c : name) {
    if (out.size() == Max_Block_Name) break;
    out += c > ' ' && c < 127 ? c : '_';
  }
  return out.empty() ? std::string("magnetic_structure") : out;
}

std::vector<std::string> MCIF_Lines(const metrics::Cell_Type& cell, const Magnetic_Space_Group_Type& g,
                                    const atoms::Mag_Atom_List_Type& atoms, const metrics::Cell_Type* second_cell,
                                    std::string_view block_name) {
  std::vector<std::string> out;
  out.push_back("#  --------------------------------------");
  out.push_back("#  Magnetic CIF file generated by Quellix");
  out.push_back("#  --------------------------------------");
  out.push_back("#  Quellix crystallographic library, distributed with the Tarnvale suite");
  std::string stamp(80, ' ');
  system::Write_Date_Time_Stamp(nullptr, &stamp);
  out.push_back(std::string(strings::Trim_Right(stamp)));
  out.push_back(" ");
  out.push_back("data_" + MCIF_Block_Name(block_name));
  for (const char* line : {"_citation_journal_abbrev ?",
                           "_citation_journal_volume ?",
                           "_citation_page_first     ?",
                           "_citation_page_last      ?",
                           "_citation_article_id     ?",
                           "_citation_year           ?",
                           "loop_",
                           "_citation_author_name",
                           "?",
                           "",
                           "_atomic_positions_source_database_code_ICSD  ?",
                           "_atomic_positions_source_other    .  ",
                           "",
                           "_Neel_temperature  ?",
                           "_magn_diffrn_temperature  ?",
                           "_exptl_crystal_magnetic_properties_details",
                           ";",
                           ";",
                           "_active_magnetic_irreps_details",
                           ";",
                           ";",
                           " "})
    out.push_back(line);
  // The setting of the group is told by its transformation to the standard BNS setting, which a
  // group of the database in that setting has as the identity.
  std::string to_standard = Transform_Text(g.Trn_To_Standard);
  if (to_standard.empty() && g.Standard_Setting) to_standard = "a,b,c;0,0,0";
  out.push_back("_parent_space_group.name_H-M_alt  \"" + std::string(strings::Trim_Right(g.Parent_Symbol)) + "\"");
  out.push_back(system::Write_Format("(a,i3)", "_parent_space_group.IT_number  ", g.Parent_Number));
  out.push_back("_parent_space_group.child_transform_Pp_abc  " + Quoted_Or_Unknown(Transform_Text(g.Trn_From_Parent)));
  out.push_back("_space_group_magn.transform_BNS_Pp_abc  " + Quoted_Or_Unknown(to_standard));
  out.push_back("");
  if (!strings::Trim_Right(g.BNS_Number).empty())
    out.push_back("_space_group_magn.number_BNS  " + std::string(strings::Trim_Blanks(g.BNS_Number)));
  if (!strings::Trim_Right(g.BNS_Symbol).empty())
    out.push_back("_space_group_magn.name_BNS  \"" + std::string(strings::Trim_Right(g.BNS_Symbol)) + "\"");
  if (!strings::Trim_Right(g.OG_Number).empty())
    out.push_back("_space_group_magn.number_OG " + std::string(strings::Trim_Blanks(g.OG_Number)));
  if (!strings::Trim_Right(g.OG_Symbol).empty())
    out.push_back("_space_group_magn.name_OG  \"" + std::string(strings::Trim_Right(g.OG_Symbol)) + "\"");
  out.push_back("");
  Irrep_Lines(g, out);
  out.push_back("");

  const metrics::Cell_Type* c = g.Magnetic_Cell ? &cell : second_cell;
  if (c != nullptr) {
    const char* names[6] = {"_cell_length_a    ", "_cell_length_b    ", "_cell_length_c    ",
                            "_cell_angle_alpha ", "_cell_angle_beta  ", "_cell_angle_gamma "};
    for (int i = 0; i < 3; ++i) out.push_back(names[i] + Value_Text(c->Lengths[i], c->Lengths_Sigma[i]));
    for (int i = 0; i < 3; ++i) out.push_back(names[i + 3] + Value_Text(c->Angles[i], c->Angles_Sigma[i]));
    out.push_back("");
  }

  const std::size_t nk = std::max(0, std::min<int>(g.Num_Kv, static_cast<int>(g.Kv.size())));
  if (nk > 0) {
    out.push_back("loop_");
    out.push_back("_parent_propagation_vector.id");
    out.push_back("_parent_propagation_vector.kxkykz");
    for (std::size_t i = 0; i < nk; ++i) {
      std::string label = i < g.Kv_Label.size() ? std::string(strings::Trim_Right(g.Kv_Label[i])) : std::string();
      if (label.empty()) label = std::string(1, 'k').append(std::to_string(i + 1));
      const std::string v = strings::Write_Fraction_Vector(g.Kv[i]);
      out.push_back(label + "  '" + v.substr(1, v.size() - 2) + "'");
    }
  }

  if (g.Moment_Constraints) {
    out.push_back("");
    out.push_back("loop_");
    out.push_back("_magnetic_atom_site_moment_symmetry_constraints_label");
    out.push_back("_atom_site_magnetic_moment_symmetry_constraints_mxmymz");
    for (const atoms::Mag_Atom_Type& a : atoms.Atom)
      if (strings::Len_Trim(a.Info) > 7) out.push_back(std::string(strings::Trim_Right(a.Info)));
  }

  out.push_back("");
  out.push_back("loop_");
  out.push_back("_space_group_symop_magn_operation.id");
  out.push_back("_space_group_symop_magn_operation.xyz");
  out.push_back("_space_group_symop_magn_operation.mxmymz");
  const std::size_t nops = std::min(
      {static_cast<std::size_t>(std::max(g.Multip, 0)), g.Symop_Symb.size(), g.MSymop_Symb.size(), g.MSymop.size()});
  for (std::size_t i = 0; i < nops; ++i) {
    std::string sign = system::Write_Format("(i2)", static_cast<int>(std::lround(g.MSymop[i].Phase)));
    if (!sign.empty() && sign[0] == ' ') sign[0] = '+';
    out.push_back(system::Write_Format("(i3)", static_cast<int>(i + 1)) + " " +
                  std::string(strings::Trim_Right(g.Symop_Symb[i])) + "," + sign + " " +
                  Moment_Symbol(std::string(strings::Trim_Right(g.MSymop_Symb[i]))));
  }

  out.push_back("");
  for (const char* line : {"loop_", "_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x",
                           "_atom_site_fract_y", "_atom_site_fract_z", "_atom_site_U_iso_or_equiv",
                           "_atom_site_occupancy", "_atom_site_symmetry_multiplicity", "_atom_site_Wyckoff_label"})
    out.push_back(line);
  const std::size_t natoms = std::min(static_cast<std::size_t>(std::max(atoms.Natoms, 0)), atoms.Atom.size());
  for (std::size_t k = 0; k < natoms; ++k) {
    const atoms::Mag_Atom_Type& a = atoms.Atom[k];
    std::string row = Field(Or_Unknown(a.Label), 6) + Right(Or_Unknown(a.Sfac_Symbol), 6);
    for (int i = 0; i < 3; ++i) row += Field(Value_Text(a.X[i], a.X_Std[i]), 13);
    row += Field(Value_Text(a.Biso / U_To_B, a.Biso_Std / U_To_B, a.Biso, [](float u) { return U_To_B * u; }), 11);
    // The file's occupancy is that of the site; the record's is scaled by multiplicity/Multip,
    // its uncertainty with it.
    const float scale = a.Mult > 0 ? static_cast<float>(g.Multip) / static_cast<float>(a.Mult) : 1.0f;
    row += Field(Value_Text(a.Occ * scale, a.Occ_Std * scale, a.Occ,
                            [&](float occ) { return Site_To_Record_Occupancy(occ, a.Mult, g.Multip); }),
                 11);
    row += Right(std::to_string(a.Mult), 4) + " " + (a.Wyckoff == ' ' ? '.' : a.Wyckoff);
    out.push_back(row);
  }

  out.push_back("");
  for (const char* line : {"loop_", "_atom_site_moment.label", "_atom_site_moment.crystalaxis_x",
                           "_atom_site_moment.crystalaxis_y", "_atom_site_moment.crystalaxis_z"})
    out.push_back(line);
  for (std::size_t k = 0; k < natoms; ++k) {
    const atoms::Mag_Atom_Type& a = atoms.Atom[k];
    if (a.Moment < 0.01f) continue;
    std::string row = Field(Or_Unknown(a.Label), 8);
    for (int i = 0; i < 3; ++i) row += Field(Value_Text(a.Rk[0][i], a.Rk_Std[0][i]), 12);
    out.push_back(std::string(strings::Trim_Right(row)));
  }
  out.push_back("");
  return out;
}

void Write_MCIF(int unit, const metrics::Cell_Type& cell, const Magnetic_Space_Group_Type& group,
                const atoms::Mag_Atom_List_Type& atoms, const metrics::Cell_Type* second_cell,
                std::string_view block_name) {
  for (const std::string& line : MCIF_Lines(cell, group, atoms, second_cell, block_name))
    system::Write_Record(unit, line);
}

}  // namespace quellix::magnetic
