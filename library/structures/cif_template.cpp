/*
 * Builds a CIF file as a list of lines in memory, then writes that list through a writer unit.
 * CIF_Template_Lines appends the sections in file order: the fixed form text comes from the
 * Template_ functions, the cell, symmetry and atoms from the structure passed in. Fill_Values runs
 * last and finds placeholders by their place in the finished lines, so it depends on the layout
 * those functions emit. The powder-profile block is built apart from this, from measured points or
 * as an empty skeleton. Both writers return the open status at once when no unit could be opened.
 */
#include "structures/cif_template.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "metrics/displacements.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/value_sigma_format.h"
#include "structures/cif_template_text.h"
#include "structures/writer_units.h"
#include "system/format_engine.h"

namespace quellix::structures {

namespace {

// 8 pi squared: U = B / (8 pi^2).
constexpr double Eight_Pi_Squared_Exact = 78.95683520871486;
// Upper limit in characters for a row of either atom loop; it is applied once the whole row has
// been put together.
constexpr std::size_t Row_Length = 132;
constexpr int Value_Text_Length = 30;

// The text may come with padding, so callers strip it: Append on the right, Crystal_Data_Lines on
// both sides.
std::string Value_Text(float value, float sigma) {
  return strings::Format_Value_Sigma(value, sigma, Value_Text_Length);
}

// Appends a value to a row: trailing blanks of the row dropped, one blank, the text trimmed.
void Append(std::string& row, std::string_view text) {
  // The row loses its own padding too, so the blanks that Species adds after a short symbol do not
  // survive the first value appended.
  row.resize(strings::Len_Trim(row));
  row.push_back(' ');
  row.append(strings::Trim_Right(text));
}

// A data-block name from a title: a CIF block name holds no blank, so runs of blanks become "_".
std::string Block_Name(std::string_view title) {
  std::string name;
  // A gap is only noted here and written when the next character arrives, so a run of blanks gives
  // one underscore and a trailing one gives none: "NaCl  300 K" becomes "NaCl_300_K".
  bool gap = false;
  for (const char c : std::string(strings::Trim_Blanks(title))) {
    if (c == ' ' || c == '\t') {
      gap = true;
      continue;
    }
    if (gap) name.push_back('_');
    gap = false;
    name.push_back(c);
  }
  // A blank title therefore gives the header "data_?", which the form text asks the user to
  // replace.
  return name.empty() ? "?" : name;
}

// A text as one CIF value: as it is when it reads back unchanged (unless quoting is forced),
// else quoted.
std::string CIF_Word(std::string_view text, bool force_quote = false) {
  const std::string_view t = strings::Trim_Right(text);
  // A blank text is the bare unknown mark even when quoting is forced, whereas a text that is
  // itself "?" is reserved below and comes out as '?', a plain string.
  if (t.empty()) return "?";
  const std::string lower = strings::Make_Lower_Case(t);
  // Words that a reader would take for syntax or for a null mark. The test uses the lower-case
  // copy because CIF keywords ignore case; "data_" and "save_" count as prefixes, the others only
  // as the whole word.
  const bool reserved = lower.rfind("data_", 0) == 0 || lower.rfind("save_", 0) == 0 || lower == "loop_" ||
                        lower == "global_" || lower == "stop_" || t == "?" || t == ".";
  // The special characters matter only in first place, where they would start a data name, a
  // comment, a quoted string or a text field: "#1" is quoted, "Fe#1" stays as it is.
  if (!force_quote && !reserved && t.find_first_of(" \t") == std::string_view::npos &&
      std::string_view("_#$'\";[]").find(t.front()) == std::string_view::npos)
    return std::string(t);
  // A quote closes a value only when a blank follows it, so pick the one that cannot close early.
  const char quote = t.find("' ") == std::string_view::npos && t.back() != '\'' ? '\'' : '"';
  std::string out(1, quote);
  out.append(t).push_back(quote);
  return out;
}

// Symmetry symbols are quoted even when they hold no blank, so P1 is written as 'P1'; a blank
// symbol still gives the bare "?".
std::string Quoted_Symbol(std::string_view symbol) { return CIF_Word(symbol, true); }

// The scattering-factor symbol wins over the chemical one and is cut to four characters first;
// with both blank the unknown mark is used. Padding to four keeps short symbols in a column where
// nothing trims the row afterwards.
std::string Species(const atoms::Atom_Type& a) {
  if (strings::Len_Trim(a.Sfac_Symbol) > 0) return strings::Pad_Right(CIF_Word(a.Sfac_Symbol.substr(0, 4)), 4);
  if (strings::Len_Trim(a.Chem) > 0) return strings::Pad_Right(CIF_Word(a.Chem), 4);
  return "?   ";
}

// The six U of an anisotropic atom and their s.u.; false when its kind has no conversion.
bool U_Values(const atoms::Atom_Type& a, const metrics::Cell_Type& cell, metrics::Aniso& u, metrics::Aniso& su) {
  // U_Type is compared exactly. The s.u. go through the same conversion as the values, which is
  // right only while that conversion multiplies each of the six components by a factor of its own.
  // On false, u and su keep what the caller put in them.
  if (a.U_Type == "u_ij") {
    u = a.U;
    su = a.U_Std;
  } else if (a.U_Type == "beta") {
    u = metrics::Convert_Beta_to_U(a.U, cell);
    su = metrics::Convert_Beta_to_U(a.U_Std, cell);
  } else if (a.U_Type == "b_ij") {
    u = metrics::Convert_B_to_U(a.U);
    su = metrics::Convert_B_to_U(a.U_Std);
  } else {
    return false;
  }
  return true;
}

// U_eq is linear in the six U, so its s.u. follows from the coefficient of each.
float U_Equiv_Sigma(const metrics::Cell_Type& cell, const metrics::Aniso& su) {
  // An Aniso with a single 1 makes Get_U_Equiv return the coefficient of that component. The six
  // terms are added in quadrature, so correlations between them are not counted. With orthogonal
  // axes the coefficients are 1/3 for the diagonal and 0 for the rest: three s.u. of 0.003 give
  // sqrt(3 * 0.001^2), about 0.0017.
  double sum = 0;
  for (std::size_t k = 0; k < 6; ++k) {
    metrics::Aniso unit{};
    unit[k] = 1.0f;
    const double term = static_cast<double>(metrics::Get_U_Equiv(cell, unit)) * su[k];
    sum += term * term;
  }
  return static_cast<float>(std::sqrt(sum));
}

void Crystal_Data_Lines(Template_Lines& out, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg) {
  out.Unknown({"_symmetry_cell_setting"});
  out.Line(strings::Pad_Right("_symmetry_space_group_name_H-M", 37) + Quoted_Symbol(spg.HM_Symbol));
  out.Line(strings::Pad_Right("_symmetry_space_group_name_Hall", 37) + Quoted_Symbol(spg.Hall_Symbol));
  out.Blank();
  out.Line("loop_");
  out.Line("    _symmetry_equiv_pos_as_xyz");
  // Bounded by the multiplicity and by the number of texts, so a multiplicity larger than the list
  // cannot index past its end.
  for (int k = 0; k < spg.Multiplicity && k < static_cast<int>(spg.Operator_Texts.size()); ++k) {
    out.Line(CIF_Word(spg.Operator_Texts[k], true));
  }
  out.Blank();
  static constexpr std::string_view names[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                                "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  // Indices 0 to 2 take the lengths and 3 to 5 the angles, in the order of the names: k = 4 reads
  // Angles[1] for beta.
  for (int k = 0; k < 6; ++k) {
    const float value = k < 3 ? cell.Lengths[k] : cell.Angles[k - 3];
    const float sigma = k < 3 ? cell.Lengths_Sigma[k] : cell.Angles_Sigma[k - 3];
    out.Line(strings::Pad_Right(names[k], 37) + std::string(strings::Trim_Blanks(Value_Text(value, sigma))));
  }
  // The volume is written without an s.u. and right-justified in 14 places. One such as 160.1234
  // fills 8 of them, so after a name padded to 31 it starts in line with the values above, whose
  // names are padded to 37.
  out.Line(strings::Pad_Right("_cell_volume", 31) + system::Write_Format("(F14.4)", cell.Volume));
}

void Atom_Site_Loops(Template_Lines& out, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                     const atoms::Atom_List_Type& atm) {
  out.Line("loop_");
  for (const char* item :
       {"_atom_site_label", "_atom_site_type_symbol", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
        "_atom_site_U_iso_or_equiv", "_atom_site_occupancy", "_atom_site_adp_type"})
    out.Line(std::string("    ") + item);

  // The smaller of the stated count and the real list length, so that the loops below never read
  // beyond the vector.
  const int n = std::min(atm.Natoms, static_cast<int>(atm.Atom.size()));
  if (n <= 0) return;
  // Site occupancies, scaled so that the first site (alone, or shared by the first two atoms)
  // is fully occupied.
  const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
  std::vector<float> q(n), s(n);
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Type& a = atm.Atom[i];
    // A multiplicity that was never set leaves the occupancy as a site occupancy.
    const float fraction = a.Mult > 0 ? static_cast<float>(a.Mult) / general : 1.0f;
    // Occ carries the site multiplicity as a factor, which is divided out here: with a general
    // multiplicity of 8, an atom with Mult 4 and Occ 0.5 has fraction 0.5 and a site occupancy of
    // 1.
    q[i] = a.Occ / fraction;
    s[i] = a.Occ_Std / fraction;
  }
  // Atoms 1 and 2 count as one site when their coordinate differences add up to less than 0.001;
  // the coordinates are compared as stored, without symmetry or lattice shifts. With q of 1.2 and
  // 0.8 on a shared site the scale is 2, and they are written as 0.6 and 0.4. The same scale
  // divides every other atom and its s.u.
  float scale = q[0];
  if (n >= 2) {
    const Vec3f& x1 = atm.Atom[0].X;
    const Vec3f& x2 = atm.Atom[1].X;
    if (std::fabs(x1[0] - x2[0]) + std::fabs(x1[1] - x2[1]) + std::fabs(x1[2] - x2[2]) < 0.001f) scale += q[1];
  }
  // A first site occupied to less than a millionth is no scale: the others would leave the
  // numbers (a first occupancy of 1e-40 wrote INF).
  if (!(scale > 1.0e-6f) || !std::isfinite(scale)) scale = 1.0f;

  bool any_aniso = false;
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Type& a = atm.Atom[i];
    std::string row(" ");
    row.append(strings::Pad_Right(CIF_Word(a.Label), 20)).append("  ").append(Species(a));
    for (int k = 0; k < 3; ++k) Append(row, Value_Text(a.X[k], a.X_Std[k]));
    // These defaults stay for an atom whose thermal type is neither of the two below, or whose
    // anisotropic kind U_Values cannot convert; such an atom does not call for the second loop
    // either.
    std::string adp = ".";
    std::string displacement = "?";
    metrics::Aniso u{}, su{};
    // B and its s.u. are divided by the same constant: a Biso of 0.79 gives a U of about 0.0100.
    if (a.Thermal_Type == "isotr") {
      displacement = Value_Text(static_cast<float>(a.Biso / Eight_Pi_Squared_Exact),
                                static_cast<float>(a.Biso_Std / Eight_Pi_Squared_Exact));
      adp = "Uiso";
    } else if (a.Thermal_Type == "aniso" && U_Values(a, cell, u, su)) {
      displacement = Value_Text(metrics::Get_U_Equiv(cell, u), U_Equiv_Sigma(cell, su));
      adp = "Uani";
      any_aniso = true;
    }
    Append(row, displacement);
    Append(row, Value_Text(q[i] / scale, s[i] / scale));
    Append(row, adp);
    if (row.size() > Row_Length) row.resize(Row_Length);
    out.Line(row);
  }
  if (!any_aniso) return;

  out.Blank();
  out.Line("loop_");
  // The rows print u[0] to u[5] as stored, so this order of names must match the component order
  // of Aniso.
  for (const char* item :
       {"_atom_site_aniso_label", "_atom_site_aniso_U_11", "_atom_site_aniso_U_22", "_atom_site_aniso_U_33",
        "_atom_site_aniso_U_12", "_atom_site_aniso_U_13", "_atom_site_aniso_U_23"})
    out.Line(strings::Pad_Right(std::string("    ") + item, 27));
  out.Line("    _atom_site_aniso_type_symbol");
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Type& a = atm.Atom[i];
    metrics::Aniso u{}, su{};
    // The same test as in the first loop, so this loop lists just the atoms marked "Uani" there
    // and, because any_aniso was set, has at least one row.
    if (a.Thermal_Type != "aniso" || !U_Values(a, cell, u, su)) continue;
    std::string row = " " + CIF_Word(a.Label);
    for (std::size_t k = 0; k < 6; ++k) Append(row, Value_Text(u[k], su[k]));
    row.resize(strings::Len_Trim(row));
    row.append("  ").append(Species(a));
    if (row.size() > Row_Length) row.resize(Row_Length);
    out.Line(row);
  }
}

// The first word of a line and where its next word starts (npos when there is none).
std::string_view First_Word(std::string_view line, std::size_t& next) {
  // Only a blank ends the word, not a tab. The result is a view into the line and is valid only
  // until that line changes.
  const std::size_t end = line.find(' ');
  const std::string_view word = line.substr(0, end);
  next = end == std::string_view::npos ? std::string_view::npos : line.find_first_not_of(' ', end);
  return word;
}

// A value of the table as a CIF value: "." (inapplicable) stays the null value.
std::string Value_Word(const std::string& value) {
  // Without this case CIF_Word would quote the point and turn the null value into a string.
  return strings::Trim_Right(value) == "." ? std::string(".") : CIF_Word(value);
}

// Puts each value in place of its item's placeholder; items the lines do not hold are added
// after the line at `insert_at`.
void Fill_Values(std::vector<std::string>& lines, const CIF_Item_Values& values, std::size_t insert_at) {
  std::vector<bool> used(values.size(), false);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    std::string& line = lines[i];
    // Items are recognized by "_" in the first column, so the indented names of loops are passed
    // over.
    if (line.empty() || line[0] != '_') continue;
    std::size_t next = 0;
    const std::string_view name = First_Word(line, next);
    for (std::size_t v = 0; v < values.size(); ++v) {
      if (used[v] || values[v].first != name) continue;
      if (next != std::string_view::npos && line[next] == '?') {
        // "?" stands for the value; a comment after it stays.
        const std::string rest = line.substr(next + 1);
        line = line.substr(0, next) + Value_Word(values[v].second) + rest;
        used[v] = true;
      } else if (i + 1 < lines.size() && lines[i + 1].rfind(";", 0) == 0 &&
                 lines[i + 1].find('?') != std::string::npos) {
        // A text field takes the value without quotes. Only its opening line is rewritten, with
        // ";" kept in the first column; the closing ";" line below is left alone.
        lines[i + 1] = "; " + std::string(strings::Trim_Right(values[v].second));
        used[v] = true;
      }
      // The search must stop at the first match: `name` is a view into a line that may just have
      // been rewritten.
      break;
    }
  }
  std::vector<std::string> extra;
  for (std::size_t v = 0; v < values.size(); ++v) {
    if (used[v]) continue;
    extra.push_back(strings::Pad_Right(values[v].first, 37) + Value_Word(values[v].second));
  }
  if (!extra.empty()) {
    // The steps above replace lines but never add or remove any, so the caller's index still
    // points at the data-block line. Inserting all extras at once keeps them in table order.
    const std::size_t at = std::min(insert_at + 1, lines.size());
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at), extra.begin(), extra.end());
  }
}

void Profile_Loops(Template_Lines& out, const CIF_Profile_Data& data) {
  out.Line("loop_");
  for (const char* item : {"_pd_proc_point_id"}) out.Line(item);
  out.Line(data.X_Item);
  for (const char* item :
       {"_pd_proc_intensity_total", "_pd_calc_intensity_total", "_pd_proc_intensity_bkg_calc", "_pd_proc_ls_weight"})
    out.Line(item);
  int id = 0;
  for (const CIF_Profile_Point& p : data.Points) {
    // The fields follow the header names one to one: running number from 1, position, three
    // intensities, weight. The exponent form of the weight keeps its digits when it is very small.
    out.Line(system::Write_Format("(i7,f12.4,3f14.3,es14.5)", ++id, static_cast<float>(p.X),
                                  static_cast<float>(p.Observed), static_cast<float>(p.Calculated),
                                  static_cast<float>(p.Background), static_cast<float>(p.Weight)));
  }
  // A loop needs at least one row of values, so without reflections its header is not written.
  if (data.Reflections.empty()) return;
  out.Blank();
  out.Line("loop_");
  for (const char* item : {"_refln_index_h", "_refln_index_k", "_refln_index_l", "_pd_refln_phase_id",
                           "_refln_d_spacing", "_pd_refln_peak_position"})
    out.Line(item);
  for (const CIF_Profile_Reflection& r : data.Reflections) {
    out.Line(system::Write_Format("(3i4,i4,f12.5,f12.4)", r.H, r.K, r.L, r.Phase, static_cast<float>(r.D_Spacing),
                                  static_cast<float>(r.Position)));
  }
}

}  // namespace

std::string CIF_Value_Word(std::string_view text) { return CIF_Word(text); }

std::vector<std::string> CIF_Template_Lines(int form_kind, std::string_view title_text, const metrics::Cell_Type& cell,
                                            const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atm,
                                            const CIF_Item_Values* values) {
  Template_Lines out;
  const bool full_form = form_kind < Structure_Only_Form;
  Template_Header(out, form_kind);
  if (full_form) Template_Global_Block(out);

  out.Blank();
  out.Line("data_" + Block_Name(title_text));
  // Kept now because later sections only append, so the index stays right until Fill_Values uses
  // it.
  const std::size_t data_line = out.Lines.size() - 1;
  out.Blank();

  if (full_form) Template_Chemical_Data(out);

  out.Blank();
  out.Rule();
  out.Blank();
  if (form_kind == Single_Crystal_Form || form_kind == Structure_Only_Form) out.Line("# 6. CRYSTAL DATA");
  if (form_kind == Powder_Form) out.Line("# 6. POWDER SPECIMEN AND CRYSTAL DATA");
  out.Blank();
  Crystal_Data_Lines(out, cell, spg);
  if (full_form) {
    Template_Crystal_Data_Rest(out, form_kind);
    Template_Experimental_Data(out, form_kind);
    Template_Refinement_Data(out, form_kind);
  }

  out.Blank();
  out.Rule();
  out.Blank();
  out.Line("# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS");
  out.Blank();
  Atom_Site_Loops(out, cell, spg, atm);
  if (full_form) Template_Geometry_And_Trailer(out);
  // Must come after all sections are in place, since an item is taken as not held by the form when
  // no line has it.
  if (values != nullptr) Fill_Values(out.Lines, *values, data_line);
  // A member of a local object is not moved from implicitly on return; without the move the whole
  // list would be copied.
  return std::move(out.Lines);
}

int Write_CIF_Template(std::string_view file_name, int form_kind, std::string_view title_text,
                       const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                       const atoms::Atom_List_Type& atm, const CIF_Item_Values* values) {
  int status = 0;
  const int unit = Open_Writer_Unit(file_name, &status);
  if (unit < 0) return status;
  return Write_Lines_And_Close(unit, CIF_Template_Lines(form_kind, title_text, cell, spg, atm, values));
}

// With data the loop names one position column; without it the skeleton offers three alternatives
// and a row of marks. Both forms end with the character-set lines.
std::vector<std::string> CIF_Powder_Profile_Lines(int block_id, const CIF_Profile_Data* data) {
  Template_Lines out;
  out.Line("data_profile");
  out.Blank();
  out.Line(block_id == 0 ? std::string("_pd_block_id      ?")
                         : "_pd_block_id       " + system::Write_Format("(I3)", block_id));
  out.Blank();
  if (data != nullptr) {
    Profile_Loops(out, *data);
    out.Blank();
    Template_Character_Set_Lines(out);
    return std::move(out.Lines);
  }
  out.Line("loop_");
  out.Line("_pd_proc_point_id");
  out.Line("_pd_proc_2theta_corrected             # one of ");
  out.Line("_pd_proc_energy_incident              # these ");
  out.Line("_pd_proc_d_spacing                    # three");
  out.Line("_pd_proc_intensity_net");
  out.Line("_pd_calc_intensity_net ");
  out.Line("_pd_proc_ls_weight      ");
  // One mark for each of the seven names above. Whoever drops two of the three position names must
  // drop two marks as well, since the values of a loop must fill whole rows.
  out.Line("?     ?     ?     ?     ?     ?     ?");
  out.Blank();
  Template_Character_Set_Lines(out);
  return std::move(out.Lines);
}

int Write_CIF_Powder_Profile(std::string_view file_name, int block_id, const CIF_Profile_Data* data) {
  const std::vector<std::string> lines = CIF_Powder_Profile_Lines(block_id, data);
  int status = 0;
  const int unit = Open_Writer_Unit(file_name, &status);
  if (unit < 0) return status;
  return Write_Lines_And_Close(unit, lines);
}

}  // namespace quellix::structures
