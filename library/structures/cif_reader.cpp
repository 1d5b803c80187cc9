#include "structures/cif_reader.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <utility>

#include "metrics/displacements.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/orbits.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "structures/cif_atoms.h"
#include "structures/cif_syntax.h"
#include "structures/structure_file_frame.h"

namespace quellix::structures {

namespace {

// Parses the searched range; a syntax error is reported and what precedes it is still used.
Cif_Block_Data Parse_Range(const std::vector<std::string>& lines, int n_ini, int n_end) {
  Cif_Block_Data data;
  std::string message;
  if (!Parse_CIF_Lines(lines, n_ini, n_end, data, message)) Set_Error_Formats(message);
  return data;
}

// The text of a value: blank for the unknown marks and for a text field that holds only "?";
// a text field's lines joined by single blanks.
std::string Text_Of(const Cif_Value* value) {
  if (Is_CIF_Unknown(value)) return {};
  std::string out;
  std::size_t from = 0;
  const std::string& text = value->Text;
  while (from <= text.size()) {
    std::size_t end = text.find('\n', from);
    if (end == std::string::npos) end = text.size();
    std::string_view part = std::string_view(text).substr(from, end - from);
    const std::size_t a = part.find_first_not_of(" \t");
    if (a != std::string_view::npos) {
      part = strings::Trim_Right(part.substr(a));
      if (!out.empty()) out.push_back(' ');
      out.append(part);
    }
    from = end + 1;
  }
  if (out.size() == 1 && out[0] == '?') return {};
  return out;
}

// The text of the first of two alternative data names that holds one; n_ini moves to its line.
std::string Text_Item(const Cif_Block_Data& data, int& n_ini, std::string_view name,
                      std::string_view alternative = {}) {
  for (const std::string_view key : {name, alternative}) {
    if (key.empty()) continue;
    int line = 0;
    const Cif_Value* value = Find_CIF_Value(data, key, &line);
    std::string text = Text_Of(value);
    if (!text.empty()) {
      n_ini = line;
      return text;
    }
  }
  return {};
}

// A number (with its s.u.) of a data name; n_ini moves to its line when it is read.
bool Number_Item(const Cif_Block_Data& data, int& n_ini, std::string_view name, float& value, float* su) {
  int line = 0;
  float v = 0, s = 0;
  if (!CIF_Number(Find_CIF_Value(data, name, &line), v, &s)) return false;
  value = v;
  if (su) *su = s;
  n_ini = line;
  return true;
}

// The cell items of a block: each read with its s.u.; an angle that is absent or given as "?"
// or "." is 90 degrees. A cell edge that is absent or not given, and any cell item whose value is
// no number, leave the reason in `problem` (naming the item and its line); n_ini moves to the
// line of _cell_angle_gamma when that is read.
std::array<float, 6> Cell_From(const Cif_Block_Data& data, int& n_ini, std::array<float, 6>& sd, std::string& problem) {
  static constexpr std::string_view names[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                                "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  std::array<float, 6> values{1, 1, 1, 90, 90, 90};
  sd = {};
  problem.clear();
  const int block_line = n_ini;
  for (int k = 0; k < 6; ++k) {
    int line = 0;
    const Cif_Value* value = Find_CIF_Value(data, names[k], &line);
    float v = 0, s = 0;
    if (CIF_Number(value, v, &s)) {
      values[k] = v;
      sd[k] = s;
      if (k == 5) n_ini = line;
      continue;
    }
    if (!problem.empty() || (k >= 3 && Is_CIF_Unknown(value))) continue;
    if (value == nullptr) {
      problem = "the data block of line " + std::to_string(block_line + 1) + " has no " + std::string(names[k]);
    } else {
      const std::string shown = value->Text.substr(0, 40);
      problem = std::string(names[k]) + " of line " + std::to_string(value->Line + 1) +
                (Is_CIF_Unknown(value) ? " gives no length ('" + shown + "')" : " is not a number ('" + shown + "')");
    }
  }
  return values;
}

std::string HM_From(const Cif_Block_Data& data, int& n_ini) {
  const std::string symbol = Text_Item(data, n_ini, "_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt");
  return symbol.empty() ? symbol : Normalise_HM_Suffix(symbol);
}

std::string Hall_From(const Cif_Block_Data& data, int& n_ini) {
  return Text_Item(data, n_ini, "_symmetry_space_group_name_Hall", "_space_group_name_Hall");
}

// The operators as written, blanks removed ("x, y+1/2, z" is x,y+1/2,z).
std::vector<std::string> Operators_From(const Cif_Block_Data& data, int& n_ini) {
  std::vector<std::string> ops;
  for (const std::string_view name : {"_symmetry_equiv_pos_as_xyz", "_space_group_symop_operation_xyz"}) {
    std::vector<const Cif_Value*> values;
    int line = 0;
    if (const Cif_Loop* loop = Find_CIF_Loop(data, name)) {
      const int column = loop->Column(name);
      for (int row = 0; row < loop->Rows(); ++row) values.push_back(&loop->At(row, column));
      line = loop->Line;
    } else if (const Cif_Value* value = Find_CIF_Value(data, name, &line)) {
      values.push_back(value);
    }
    ops.reserve(values.size());
    for (const Cif_Value* value : values) {
      if (Is_CIF_Unknown(value)) continue;
      const std::string& text = value->Text;
      if (text.empty()) continue;
      if (text.find_first_of(" \t\n") == std::string::npos) {
        ops.push_back(text);
        continue;
      }
      std::string op;
      op.reserve(text.size());
      for (const char c : text)
        if (c != ' ' && c != '\t' && c != '\n') op.push_back(c);
      if (!op.empty()) ops.push_back(std::move(op));
    }
    if (!ops.empty()) {
      n_ini = line;
      return ops;
    }
  }
  return ops;
}

// A sum-formula word: element and count (C6: C and 6; Cl: Cl and 1; Ca0.5: Ca and 0.5).
void Formula_Word(std::string_view w, std::string& element, float& count) {
  const auto number = [](std::string_view text, float& v) {
    Cif_Value value;
    value.Text = std::string(text);
    float su = 0;
    return !text.empty() && text.find('(') == std::string_view::npos && CIF_Number(&value, v, &su);
  };
  count = 1.0f;
  element = std::string(w.substr(0, std::min<std::size_t>(2, w.size())));
  if (w.size() == 1) return;
  float v = 0;
  if (number(w.substr(1), v)) {
    element = std::string(w.substr(0, 1));
    count = v;
  } else if (w.size() >= 3 && number(w.substr(2), v)) {
    count = v;
  }
}

// A rhombohedral cell in rhombohedral axes: a = b = c and alpha = beta = gamma, not 90 degrees.
bool Is_Rhombohedral_Cell(const std::array<float, 6>& c) {
  const float a = c[0];
  if (!(a > 0.0f)) return false;
  const auto same_length = [a](float b) { return std::fabs(b - a) <= 1.0e-4f * a; };
  const auto same_angle = [](float x, float y) { return std::fabs(x - y) <= 1.0e-3f; };
  return same_length(c[1]) && same_length(c[2]) && same_angle(c[3], c[4]) && same_angle(c[3], c[5]) &&
         !same_angle(c[3], 90.0f);
}

// An R-group symbol that names no axes means rhombohedral axes on a rhombohedral cell, as
// International Tables and the files of the structure databases use it; the table's default
// for R groups is hexagonal axes.
std::string Axes_For_Cell(const Cif_Block_Data& data, const std::string& hm, const std::array<float, 6>& cell) {
  if (hm.empty() || (hm[0] != 'R' && hm[0] != 'r') || !Is_Rhombohedral_Cell(cell)) return hm;
  int line = 0;
  const std::string raw(
      strings::Trim_Right(Text_Item(data, line, "_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt")));
  const bool names_axes = raw.find(':') != std::string::npos || Normalise_HM_Suffix(raw) != raw;
  return names_axes ? hm : hm + ":R";
}

// Adds a line to what the reading says it took without the file saying it.
void Add_Structure_Warning(const std::string& text) {
  if (!Structure_Warning.empty()) Structure_Warning += '\n';
  Structure_Warning += text;
}

// The 24 space-group types that International Tables (Vol. A) give in two origin choices: origin
// choice 1 on a point of highest site symmetry, origin choice 2 on a centre of symmetry. (The
// table holds ":1" rows of a few other types too, settings with the origin off the centre, which
// name no origin choice of the Tables.)
constexpr std::array<int, 24> Two_Origin_Types = {48,  50,  59,  68,  70,  85,  86,  88,  125, 126, 129, 130,
                                                  133, 134, 137, 138, 141, 142, 201, 203, 222, 224, 227, 228};

// The row of origin choice 1 of a group read in origin choice 2 from its symbol, in the same
// axes (P n c b:1 for P n c b), -1 for a type of one origin.
int Origin_1_Row(const spacegroups::Spg_Type& spg) {
  if (std::find(Two_Origin_Types.begin(), Two_Origin_Types.end(), spg.Group_Number) == Two_Origin_Types.end())
    return -1;
  const std::string origin_1 = std::string(strings::Trim_Blanks(spg.HM_Symbol)) + ":1";
  for (std::size_t row = 0; row < sgtables::Space_Group_Info_Table.size(); ++row) {
    const sgtables::Space_Group_Info_Entry& e = sgtables::Space_Group_Info_Table[row];
    if (e.Group_Number == spg.Group_Number && strings::Equal_Ignoring_Case(strings::Trim_Blanks(e.HM_Symbol), origin_1))
      return static_cast<int>(row);
  }
  return -1;
}

// Whether the file's Hermann-Mauguin symbol names no setting: no suffix, neither after a colon
// nor as the letters the databases append. Such a symbol names both origin choices of its
// group; "P n n n:2" names origin choice 2 alone, though it is read as "P n n n".
bool HM_Names_No_Setting(const Cif_Block_Data& data) {
  int line = 0;
  const std::string raw(
      strings::Trim_Right(Text_Item(data, line, "_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt")));
  return raw.find(':') == std::string::npos && Normalise_HM_Suffix(raw) == raw;
}

// The file's Hermann-Mauguin symbol as written, for the messages.
std::string HM_As_Written(const Cif_Block_Data& data) {
  int line = 0;
  return std::string(
      strings::Trim_Blanks(Text_Item(data, line, "_symmetry_space_group_name_H-M", "_space_group_name_H-M_alt")));
}

// A group of two origin choices named by its Hermann-Mauguin symbol alone, with no suffix, no
// Hall symbol and no operators, is taken in origin choice 2 (the table's default); other readers
// take choice 1, so the reading says which it took and how to give the other. Whether the group
// has two origins is asked of the symbol the group was built as ("F d 3 m" and "F 41/d -3 2/m"
// are F d -3 m).
void Warn_Of_Origin_Taken(const Cif_Block_Data& data, const std::string& hm, const spacegroups::Spg_Type& spg) {
  if (hm.empty() || hm.find(':') != std::string::npos || !HM_Names_No_Setting(data)) return;
  const int row = Origin_1_Row(spg);
  if (row < 0 || strings::Equal_Ignoring_Case(strings::Trim_Blanks(sgtables::Space_Group_Info_Table[row].Hall_Symbol),
                                              strings::Trim_Blanks(spg.Hall_Symbol)))
    return;
  // The table writes its symbols in capitals; the letters after the lattice's are lower case.
  std::string origin_1(strings::Trim_Blanks(sgtables::Space_Group_Info_Table[row].HM_Symbol));
  for (std::size_t i = 1; i < origin_1.size(); ++i)
    if (origin_1[i] >= 'A' && origin_1[i] <= 'Z') origin_1[i] = static_cast<char>(origin_1[i] - 'A' + 'a');
  Add_Structure_Warning(" => Warning: the space group " + hm +
                        " has two origin choices and the file names neither: origin choice 2 (the centre of "
                        "symmetry at the origin) is taken; for origin choice 1 write " +
                        origin_1 + " or give the symmetry operators");
}

// A group read from one symbol of the file, or why it was not.
struct Symbol_Reading {
  bool ok = false;
  spacegroups::Spg_Type spg;
  std::string message;
};

// Reads a symbol into r. The record is built where the reading before left its own, so that a
// group read again fills the storage of its operator texts instead of making it anew; it is
// left as it was (ok false) for an empty symbol.
void Read_Group_Symbol(const std::string& symbol, bool is_hall, Symbol_Reading& r) {
  namespace sg = spacegroups;
  r.ok = false;
  r.message.clear();
  if (symbol.empty()) return;
  sg::Reset_Error_Symmetry();
  // A symbol is parsed only as the kind the file names it, never guessed: a compact
  // Hermann-Mauguin symbol such as P21/c would otherwise pass for a Hall symbol.
  const int index = is_hall ? -1 : sg::Find_HM_Setting(symbol);
  if (index >= 0) {
    sg::Set_SpaceGroup(sgtables::Space_Group_Info_Table[index].Hall_Symbol, r.spg, nullptr, -1, "HAL");
  } else {
    sg::Set_SpaceGroup(symbol, r.spg, nullptr, -1, is_hall ? "HAL" : "HMS");
  }
  r.ok = !sg::Symmetry_Error_Flag && r.spg.Multiplicity > 0;
  if (!r.ok) r.message = " => Space group symbol '" + symbol + "' not accepted:" + sg::Symmetry_Error_Text;
  sg::Reset_Error_Symmetry();
}

// The name a message gives a group: its symbol, or its Hall symbol where it has one.
std::string Group_Name(const spacegroups::Spg_Type& spg) {
  const std::string hm(strings::Trim_Blanks(spg.HM_Symbol)), hall(strings::Trim_Blanks(spg.Hall_Symbol));
  if (!hm.empty() && hm != "Unknown" && hm != "unknown") return hm + (hall.empty() ? "" : " (Hall " + hall + ")");
  if (!hall.empty()) return "Hall " + hall;
  return spg.Group_Number > 0 ? "a setting of group " + std::to_string(spg.Group_Number) + " that no table holds"
                              : std::string("a setting no table holds");
}

// The count of distinct operators of a list, modulo integer translations.
int Distinct_Operators(const std::vector<std::string>& ops) {
  std::vector<std::array<int, 12>> keys;
  keys.reserve(ops.size());
  for (const std::string& text : ops) {
    Mat3i r{};
    Vec3f t{};
    if (!spacegroups::Read_Plain_Generator_Text(text, r, t)) spacegroups::Parse_Operator_Text(text, 0, r, &t);
    std::array<int, 12> k{};
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) k[3 * i + j] = r[i][j];
      k[9 + i] = static_cast<int>(std::lround(24.0 * (t[i] - std::floor(t[i])))) % 24;
    }
    keys.push_back(k);
  }
  spacegroups::Reset_Error_Symmetry();
  std::sort(keys.begin(), keys.end());
  return static_cast<int>(std::unique(keys.begin(), keys.end()) - keys.begin());
}

// The space group of a block. An operator list describes the setting exactly; so does a Hall
// symbol, while a Hermann-Mauguin symbol may leave the origin choice or the axes open. So the
// operator loop decides when the block has one, else the Hall symbol, else the Hermann-Mauguin
// symbol; the record of a symbol is taken where it gives the same operators. A symbol that names
// another group than the one taken, and a loop that lists only part of its group, are reported
// in Structure_Warning.
bool Group_From(const Cif_Block_Data& data, const std::array<float, 6>& cell, spacegroups::Spg_Type& spg,
                std::string& message) {
  namespace sg = spacegroups;
  int line = 0;
  const std::string hm = Axes_For_Cell(data, HM_From(data, line), cell);
  const std::string hall = Hall_From(data, line);
  int ops_line = 0;
  const std::vector<std::string> ops = Operators_From(data, ops_line);
  if (hm.empty() && hall.empty() && ops.empty()) {
    message = " => No Space Group/No Symmetry information in this file ";
    return false;
  }
  // The readings and the closure of the loop keep their records from one block to the next (the
  // record taken is exchanged with the caller's): a group read again fills the storage it had.
  thread_local Symbol_Reading by_hm, by_hall, by_hm_origin_1;
  thread_local sg::Spg_Type from_ops;
  Read_Group_Symbol(hm, false, by_hm);
  const std::string hm_text = HM_As_Written(data);
  Read_Group_Symbol(hall, true, by_hall);
  // A Hermann-Mauguin symbol without a suffix names both origin choices of its group.
  by_hm_origin_1.ok = false;
  if (by_hm.ok && hm.find(':') == std::string::npos && HM_Names_No_Setting(data))
    if (const int row = Origin_1_Row(by_hm.spg); row >= 0)
      Read_Group_Symbol(std::string(strings::Trim_Blanks(sgtables::Space_Group_Info_Table[row].Hall_Symbol)), true,
                        by_hm_origin_1);
  const auto disagree = [&](const Symbol_Reading& r, const std::string& kind, const std::string& symbol,
                            const std::string& taken_from) {
    if (!r.ok || sg::Same_Operator_Sets(r.spg, spg)) return;
    if (&r == &by_hm && by_hm_origin_1.ok && sg::Same_Operator_Sets(by_hm_origin_1.spg, spg)) return;
    Add_Structure_Warning(" => Warning: the " + kind + " symbol '" + symbol + "' names " + Group_Name(r.spg) +
                          ", not the group of the " + taken_from + ": " + Group_Name(spg) + " is taken");
  };
  if (!ops.empty()) {
    const std::string loop_name = "operator loop of line " + std::to_string(ops_line + 1);
    // A loop of every operator of a symbol's group, each once, closes into that group: the
    // record of the symbol is taken as the closure would take it, without closing the loop. (A
    // loop of the Hall symbol's group beside a Hermann-Mauguin symbol is closed, as the symbol
    // is compared with the closure.)
    const bool hm_listed = by_hm.ok && sg::Operator_Texts_List_Group(ops, by_hm.spg);
    const bool hall_listed = !hm_listed && !by_hm.ok && by_hall.ok && sg::Operator_Texts_List_Group(ops, by_hall.spg);
    if (hm_listed || hall_listed) {
      std::swap(spg, hm_listed ? by_hm.spg : by_hall.spg);
      if (hm_listed) disagree(by_hall, "Hall", hall, loop_name);
      return true;
    }
    sg::Reset_Error_Symmetry();
    sg::Set_SpaceGroup(" ", from_ops, &ops, static_cast<int>(ops.size()), "GEN");
    const bool ops_ok = !sg::Symmetry_Error_Flag && from_ops.Multiplicity > 0;
    const std::string ops_message = sg::Symmetry_Error_Text;
    sg::Reset_Error_Symmetry();
    if (ops_ok) {
      // The record a symbol gives is taken where its operators are the loop's; that symbol
      // then agrees with the group taken, and is not compared again (nor read again).
      const bool hm_taken = by_hm.ok && sg::Same_Operator_Sets(by_hm.spg, from_ops);
      const bool hall_taken = !hm_taken && by_hall.ok && sg::Same_Operator_Sets(by_hall.spg, from_ops);
      // (A reading taken is not compared after: the exchange leaves it the caller's old record.)
      std::swap(spg, hm_taken ? by_hm.spg : hall_taken ? by_hall.spg : from_ops);
      if (!hm_taken) disagree(by_hm, "Hermann-Mauguin", hm_text, loop_name);
      if (!hall_taken) disagree(by_hall, "Hall", hall, loop_name);
      const int listed = Distinct_Operators(ops);
      if (listed != spg.Multiplicity)
        Add_Structure_Warning(" => Warning: the " + loop_name + " lists " + std::to_string(listed) + " of the " +
                              std::to_string(spg.Multiplicity) + " operators of its group: the group they generate, " +
                              Group_Name(spg) + ", is taken");
      return true;
    }
    if (!by_hm.ok && !by_hall.ok) {
      message = " => The symmetry operators of line " + std::to_string(ops_line + 1) + " give no group:" + ops_message;
      return false;
    }
    // A loop that gives no group leaves the symbols to name it, with a word.
    spg = by_hall.ok ? by_hall.spg : by_hm.spg;
    Add_Structure_Warning(" => Warning: the symmetry operators of line " + std::to_string(ops_line + 1) +
                          " give no group (" + std::string(strings::Trim_Blanks(ops_message)) +
                          "): " + Group_Name(spg) + " of the symbol is taken");
    if (by_hm.ok && !hall.empty()) disagree(by_hm, "Hermann-Mauguin", hm_text, "Hall symbol");
    return true;
  }
  if (by_hall.ok) {
    // Without a loop the Hall symbol names the setting, the origin choice included. A
    // Hermann-Mauguin symbol of the same operators agrees, and its record is taken.
    if (by_hm.ok && sg::Same_Operator_Sets(by_hm.spg, by_hall.spg)) {
      std::swap(spg, by_hm.spg);
    } else {
      std::swap(spg, by_hall.spg);
      disagree(by_hm, "Hermann-Mauguin", hm_text, "Hall symbol '" + hall + "'");
    }
    if (!hm.empty() && !by_hm.ok)
      Add_Structure_Warning(by_hm.message + ": the group of the Hall symbol '" + hall + "' is taken");
    return true;
  }
  if (!by_hm.ok) {
    message = !hm.empty() ? by_hm.message : by_hall.message;
    return false;
  }
  std::swap(spg, by_hm.spg);
  if (!hall.empty()) {
    Add_Structure_Warning(by_hall.message + ": the group of the Hermann-Mauguin symbol '" + hm + "' is taken");
    return true;
  }
  Warn_Of_Origin_Taken(data, hm, spg);
  return true;
}

// A space-group number the file gives (_space_group_IT_number, or the older
// _symmetry_Int_Tables_number; a file may give both, and each is compared) that is not the type
// of the group taken is reported, naming both; the group stays the one the operators or symbols
// give. A group of no tabulated type (number 0) and a number outside 1..230 are not compared.
void Warn_Of_Contradicting_Number(const Cif_Block_Data& data, const spacegroups::Spg_Type& spg) {
  if (spg.Group_Number <= 0) return;
  for (const std::string_view name : {"_space_group_IT_number", "_symmetry_Int_Tables_number"}) {
    int line = 0;
    float number = 0;
    if (!Number_Item(data, line, name, number, nullptr)) continue;
    if (!(number >= 1.0f && number <= 230.0f) || number != std::floor(number)) continue;
    const int given = static_cast<int>(number);
    if (given != spg.Group_Number)
      Add_Structure_Warning(" => Warning: the space-group number " + std::to_string(given) + " of line " +
                            std::to_string(line + 1) + " is not that of the group taken, " + Group_Name(spg) +
                            ", of type " + std::to_string(spg.Group_Number) + ": the group is kept");
  }
}

}  // namespace

std::string Normalise_HM_Suffix(std::string_view symbol) {
  // Split the symbol into its base and the setting it names: ":1" (origin choice 1), ":2"
  // (origin choice 2), ":R" and ":H" (rhombohedral or hexagonal axes), or the suffix letters
  // that databases append: S origin choice 1, Z origin choice 2 (the centre at the origin),
  // H and R the axes, S1 and Z1 origin choice 1.
  const std::string s(strings::Trim_Right(symbol));
  const auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; };
  std::string base = s, choice;
  const std::size_t colon = s.find(':');
  const std::size_t n = s.size();
  if (colon != std::string::npos) {
    base = s.substr(0, colon);
    for (const char c : s.substr(colon + 1))
      if (c != ' ') choice.push_back(upper(c));
  } else if (n >= 2) {
    const char c = upper(s[n - 1]), p = upper(s[n - 2]);
    if (c == '1' && (p == 'S' || p == 'Z')) {
      base = s.substr(0, n - 2);
      choice.assign(1, '1');
    } else if ((c == 'S' || c == 'Z') && (p == 'H' || p == 'R')) {
      base = s.substr(0, n - 2);
      choice.assign(1, p);
    } else if (c == 'S' || c == 'Z') {
      base = s.substr(0, n - 1);
      choice.assign(1, c == 'S' ? '1' : '2');
    } else if (c == 'R' || c == 'H') {
      base = s.substr(0, n - (p == 'H' ? 2 : 1));
      choice.assign(1, p == 'H' ? 'H' : c);
    }
  }
  // The symbol in the form the group builder takes: origin choice 2 and hexagonal axes are its
  // defaults and carry no suffix; a suffix follows the symbol without a blank. A suffix that names
  // no setting of the group (":2" of a group with one origin, a bare colon) is kept, for the
  // builder to refuse.
  std::string out(strings::Trim_Right(base));
  const bool default_setting = choice == "2" || choice == "H";
  if (colon != std::string::npos && choice.empty()) {
    out.push_back(':');
  } else if (!choice.empty() && (!default_setting || spacegroups::Find_HM_Setting(out + ":" + choice) < 0)) {
    out.push_back(':');
    out.append(choice);
  }
  return out;
}

void Read_CIF_Cell(const std::vector<std::string>& lines, int& n_ini, int n_end, std::array<float, 6>& cell_values,
                   std::array<float, 6>* cell_sd) {
  const Cif_Block_Data data = Parse_Range(lines, n_ini, n_end);
  std::array<float, 6> sd{};
  std::string problem;
  cell_values = Cell_From(data, n_ini, sd, problem);
  if (cell_sd) *cell_sd = sd;
  if (!problem.empty()) Set_Error_Formats(" => Invalid cell: " + problem);
}

void Read_CIF_Chemical_Name(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& name) {
  name = Text_Item(Parse_Range(lines, n_ini, n_end), n_ini, "_chemical_name_common", "_chemical_name_systematic");
}

void Read_CIF_Formula(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_elements,
                      std::vector<std::string>& elements, std::vector<float>* counts) {
  n_elements = 0;
  elements.clear();
  if (counts) counts->clear();
  const std::string formula = Text_Item(Parse_Range(lines, n_ini, n_end), n_ini, "_chemical_formula_sum");
  std::size_t from = 0;
  while (from < formula.size()) {
    from = formula.find_first_not_of(' ', from);
    if (from == std::string::npos) break;
    std::size_t end = formula.find(' ', from);
    if (end == std::string::npos) end = formula.size();
    std::string element;
    float count = 1;
    Formula_Word(std::string_view(formula).substr(from, end - from), element, count);
    elements.push_back(element);
    if (counts) counts->push_back(count);
    ++n_elements;
    from = end;
  }
}

void Read_CIF_Hall_Symbol(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& hall) {
  hall = Hall_From(Parse_Range(lines, n_ini, n_end), n_ini);
}

void Read_CIF_HM_Symbol(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& symbol) {
  symbol = HM_From(Parse_Range(lines, n_ini, n_end), n_ini);
}

void Read_CIF_Symmetry_Operators(const std::vector<std::string>& lines, int& n_ini, int n_end, int& n_ops,
                                 std::vector<std::string>& ops) {
  ops = Operators_From(Parse_Range(lines, n_ini, n_end), n_ini);
  n_ops = static_cast<int>(ops.size());
}

void Read_CIF_Title(const std::vector<std::string>& lines, int& n_ini, int n_end, std::string& title) {
  title = Text_Item(Parse_Range(lines, n_ini, n_end), n_ini, "_publ_section_title");
}

void Read_CIF_Wavelength(const std::vector<std::string>& lines, int& n_ini, int n_end, float& lambda) {
  lambda = 0.71073f;
  Number_Item(Parse_Range(lines, n_ini, n_end), n_ini, "_diffrn_radiation_wavelength", lambda, nullptr);
}

void Read_CIF_Pressure(const std::vector<std::string>& lines, int& n_ini, int n_end, float& p, float& p_sd) {
  p = 0;
  p_sd = 1.0e-5f;
  float value = 0, su = 0;
  if (Number_Item(Parse_Range(lines, n_ini, n_end), n_ini, "_diffrn_ambient_pressure", value, &su)) {
    p = value * 1.0e-6f;
    p_sd = su * 1.0e-6f;
  }
}

void Read_CIF_Temperature(const std::vector<std::string>& lines, int& n_ini, int n_end, float& t, float& t_sd) {
  t = 298.0f;
  t_sd = 1.0f;
  Number_Item(Parse_Range(lines, n_ini, n_end), n_ini, "_diffrn_ambient_temperature", t, &t_sd);
}

void Read_CIF_Z(const std::vector<std::string>& lines, int& n_ini, int n_end, int& z) {
  z = 0;
  float value = 0;
  // A count beyond the 32-bit range is no count: Z stays 0, as for an absent item.
  if (Number_Item(Parse_Range(lines, n_ini, n_end), n_ini, "_cell_formula_units_Z", value, nullptr) &&
      std::fabs(value) < 2147483647.0f)
    z = static_cast<int>(std::lround(value));
}

void Read_CIF_Crystal(const std::vector<std::string>& lines, int n_lines, metrics::Cell_Type& cell,
                      spacegroups::Spg_Type& spg, atoms::Atom_List_Type& atm,
                      std::optional<std::string_view> cartesian_frame, std::optional<int> phase_number) {
  atoms::Clear_Atom_List(atm);
  spacegroups::Reset_Spg(spg);
  Structure_Warning.clear();
  if (Err_Formats) return;
  n_lines = std::min(n_lines, static_cast<int>(lines.size()));

  // The data block, numbered as the block chooser numbers it.
  const std::vector<Cif_Block_Header> blocks = Locate_CIF_Blocks(lines, n_lines);
  const int phase = phase_number.value_or(1);
  int first = 0, last = n_lines - 1;
  if (!blocks.empty() || phase != 1) {
    if (phase < 1 || phase > static_cast<int>(blocks.size())) {
      Set_Error_Formats(" => Phase number " + std::to_string(phase) + " not found: the file holds " +
                        std::to_string(blocks.size()) + " data blocks");
      return;
    }
    first = blocks[phase - 1].Line;
    last = blocks[phase - 1].End_Line;
  }

  Cif_Block_Data data;
  std::string message;
  if (!Parse_CIF_Lines(lines, first, last, data, message)) {
    Set_Error_Formats(message);
    return;
  }

  std::array<float, 6> sd{};
  int line = first;
  std::string problem;
  const std::array<float, 6> values = Cell_From(data, line, sd, problem);
  if (!problem.empty()) {
    Set_Error_Formats(" => Invalid cell in the data block: " + problem);
    return;
  }
  const Vec3f lengths{values[0], values[1], values[2]}, angles{values[3], values[4], values[5]};
  if (const int edge = Edge_Beyond_Bound(lengths); edge >= 0) {
    static constexpr std::string_view names[3] = {"_cell_length_a", "_cell_length_b", "_cell_length_c"};
    int edge_line = 0;
    Find_CIF_Value(data, names[edge], &edge_line);
    Set_Error_Formats(" => Invalid cell in the data block: " + Edge_Bound_Message(edge, lengths[edge]) + " (line " +
                      std::to_string(edge_line + 1) + ")");
    return;
  }
  const Vec3f lengths_sd{sd[0], sd[1], sd[2]}, angles_sd{sd[3], sd[4], sd[5]};
  metrics::Set_Cell_From_Parameters(lengths, angles, cell, cartesian_frame.value_or("A"), &lengths_sd, &angles_sd);
  if (metrics::Metrics_Error_State.Flag) {
    Set_Error_Formats(" => Invalid cell in the data block:" + metrics::Metrics_Error_State.Message);
    metrics::Reset_Metrics_Error();
    return;
  }

  if (!CIF_Atoms_From_Data(data, atm)) return;

  if (!Group_From(data, values, spg, message)) {
    spacegroups::Reset_Spg(spg);
    Set_Error_Formats(message);
    return;
  }
  Warn_Of_Contradicting_Number(data, spg);

  const float general = static_cast<float>(std::max(spg.Multiplicity, 1));
  for (int i = 0; i < atm.Natoms; ++i) {
    atoms::Atom_Type& a = atm.Atom[i];
    a.Mult = spacegroups::Get_Site_Multiplicity(a.X, spg);
    const float fraction = static_cast<float>(a.Mult) / general;
    a.Occ *= fraction;
    a.Occ_Std *= fraction;
    if (a.Occ < 1.0e-5f) a.Occ = fraction;  // a missing or zero occupancy counts as full
    if (a.Thermal_Type == "isotr") {
      a.Biso = a.Ueq * Eight_Pi_Squared;
    } else if (a.Thermal_Type == "aniso" && (a.U_Type == "u_ij" || a.U_Type == "b_ij")) {
      // The conversions are linear in each component, so they carry the s.u. alike.
      const bool u = a.U_Type == "u_ij";
      a.U = u ? metrics::Convert_U_to_Beta(a.U, cell) : metrics::Convert_B_to_Beta(a.U, cell);
      a.U_Std = u ? metrics::Convert_U_to_Beta(a.U_Std, cell) : metrics::Convert_B_to_Beta(a.U_Std, cell);
      a.U_Type = "beta";
    }
  }
}

}  // namespace quellix::structures
