// Magnetic CIF files: the items and loops of a magnetic structure, read through the CIF syntax
// of the structure-file module, turned into the cell, the magnetic group and the magnetic atoms.
//
// Data names are matched without regard to case and with "." and "_" after the category taken
// alike, so that the names of the older and the newer magnetic dictionaries are read the same way.
// Loop columns are found by their names, whatever their order and whatever other items the loop
// holds.
#include "magnetic/magnetic_cif_reader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <initializer_list>

#include "magnetic/magnetic_form_label.h"
#include "magnetic/magnetic_operator_analysis.h"
#include "magnetic/moment_operators.h"
#include "math/comparisons.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "scattering/magnetic_form_tables.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/symbolic_expressions.h"
#include "strings/text_locations.h"
#include "strings/words_and_numbers.h"
#include "structures/cif_syntax.h"
#include "structures/structure_file_frame.h"
#include "system/format_engine.h"

namespace quellix::magnetic {

namespace {

using structures::Cif_Loop;
using structures::Cif_Value;

// 8 pi^2: B = 8 pi^2 U.
constexpr float U_To_B = 78.95683f;

// ---- Names ---------------------------------------------------------------------------------

// The comparison form of a data name: lower case, every "." written "_".
std::string Name_Key(std::string_view name) {
  // Both "_Atom_Site_Moment.Crystalaxis_X" and "_atom_site_moment_crystalaxis_x" give the same
  // key. Names written in this code for comparison must already be in this form, lower case and
  // without dots, because only the name from the file is converted.
  std::string key = strings::Make_Lower_Case(name);
  std::replace(key.begin(), key.end(), '.', '_');
  return key;
}

bool Ends_With(std::string_view text, std::string_view tail) {
  // The size test comes first because the subtraction is unsigned and would wrap round for a text
  // shorter than the tail.
  return text.size() >= tail.size() && text.substr(text.size() - tail.size()) == tail;
}

// Column of the first of the names that the loop holds, -1 when it holds none.
int Column_Of(const Cif_Loop& loop, std::initializer_list<std::string_view> names) {
  // The order of the names is a priority: the first name that occurs in the loop wins, even when a
  // later name stands in an earlier column.
  for (std::string_view name : names)
    for (std::size_t k = 0; k < loop.Names.size(); ++k)
      if (Name_Key(loop.Names[k]) == name) return static_cast<int>(k);
  return -1;
}

// Column of the first name that ends with `tail` (and contains `part` when given).
int Column_Ending(const Cif_Loop& loop, std::string_view tail, std::string_view part = {}) {
  // Here the column order of the file decides, not a list of names. The extra part keeps apart
  // names that share an ending, such as "operation_xyz" in a magnetic and in an ordinary symmetry
  // loop.
  for (std::size_t k = 0; k < loop.Names.size(); ++k) {
    const std::string key = Name_Key(loop.Names[k]);
    if (Ends_With(key, tail) && (part.empty() || key.find(part) != std::string::npos)) return static_cast<int>(k);
  }
  return -1;
}

// ---- Messages ------------------------------------------------------------------------------

void Fail(std::string_view text, int line) {
  std::string message(strings::Trim_Right(text));
  message.append(" (line ").append(std::to_string(line + 1)).append(")");
  Set_Error_Magnetic(message);
}

// The values of a loop row joined by blanks, as the row stood in the file.
std::string Row_Text(const Cif_Loop& loop, int row) {
  std::string text;
  for (std::size_t k = 0; k < loop.Names.size(); ++k) {
    if (k > 0) text += ' ';
    text += loop.At(row, static_cast<int>(k)).Text;
  }
  return text;
}

// ---- Values --------------------------------------------------------------------------------

const Cif_Value* Cell(const Cif_Loop& loop, int row, int column) {
  // Turns a missing optional column into a null pointer, which Build_Atoms hands straight to
  // Read_Number. A non-null result points into the loop and lives only as long as the loop does.
  return column < 0 ? nullptr : &loop.At(row, column);
}

// Unknown marks become an empty string, so that callers need only one test for "nothing given".
std::string Text_Of(const Cif_Value* value) { return structures::Is_CIF_Unknown(value) ? std::string() : value->Text; }

// Cutting comes before trimming, so a cut that ends on a blank leaves no trailing blank. Atom
// labels are compared after this same cut, so each place that cuts a label has to use the same
// length.
std::string Cut(std::string_view text, std::size_t length) {
  return std::string(strings::Trim_Right(text.substr(0, std::min(text.size(), length))));
}

std::string No_Blanks(std::string_view text) { return std::string(strings::Trim_Right(strings::Remove_Blanks(text))); }

// The text must be one integer and nothing else: " +1 " gives 1, while "1.0" and "1x" fail. In
// those two failures value has already received the 1, so callers must go by the result and not by
// value.
bool Read_Integer(std::string_view text, int& value) {
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  text = strings::Trim_Right(text);
  // std::from_chars accepts a minus sign but not a plus sign, so "+1", a common way to write no
  // time reversal, needs its sign removed.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return false;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  return error == std::errc() && end == text.data() + text.size();
}

// A number with its optional standard uncertainty; unknown marks are not numbers.
bool Read_Number(const Cif_Value* value, float& number, float& su) {
  // Cleared first because callers reuse the same variable for several columns, and an uncertainty
  // from an earlier column must not stay in it.
  su = 0;
  return structures::CIF_Number(value, number, &su);
}

// ---- Working state -------------------------------------------------------------------------

// One operator as a row of an operator or centring loop gives it.
struct Read_Operator {
  // Filled by Read_Operator_Row. Sign is +1 or -1, the latter with time reversal, and Moment is
  // the matrix acting on moments with that sign already included. For a centring, Build_Operators
  // uses only Sign and Translation.
  Mat3i Rotation{};
  Vec3f Translation{};
  Mat3i Moment{};
  int Sign = 1;
  std::string Text;
  std::string Moment_Text;  // empty when the row has none
};

// What Take_Item and Take_Loop collect before anything is built. The pointers refer to loops owned
// by the parsed CIF data, which must outlive this record and must not be rearranged meanwhile. A
// null pointer means that the file has no such loop; if a kind occurs twice, the later loop
// replaces the earlier one.
struct Reader_State {
  Vec3f Lengths{}, Angles{}, Lengths_Sd{}, Angles_Sd{};
  const Cif_Loop* Operators = nullptr;
  const Cif_Loop* Centrings = nullptr;
  const Cif_Loop* Atoms = nullptr;
  const Cif_Loop* Moments = nullptr;
  const Cif_Loop* Vectors = nullptr;
  const Cif_Loop* Irreps = nullptr;
  const Cif_Loop* Atom_Types = nullptr;
  const Cif_Loop* Constraints = nullptr;
};

// ---- Single items --------------------------------------------------------------------------

enum class Item {
  Standard_Setting,
  Parent_Symbol,
  Parent_Number,
  BNS_Number,
  BNS_Symbol,
  OG_Number,
  PG_Symbol,
  OG_Symbol,
  From_Parent,
  Parent_Transform,
  To_Standard,
  Cell_A,
  Cell_B,
  Cell_C,
  Cell_Alpha,
  Cell_Beta,
  Cell_Gamma
};

// One item with all its accepted spellings, each in the form that Name_Key produces, since
// Take_Item compares them for exact equality.
struct Item_Names {
  std::initializer_list<std::string_view> Names;
  Item What;
};

// Magnetic and ordinary cell names lead to the same item, so if a file gives both, the one that
// comes later in the file is kept. A new name should stand in one entry only, because the search
// stops at the first entry that matches.
const Item_Names Item_Table[] = {
    {{"_magnetic_space_group_standard_setting"}, Item::Standard_Setting},
    {{"_parent_space_group_name_h-m", "_parent_space_group_name_h-m_alt"}, Item::Parent_Symbol},
    {{"_parent_space_group_it_number"}, Item::Parent_Number},
    {{"_magnetic_space_group_bns_number", "_space_group_magn_number_bns"}, Item::BNS_Number},
    {{"_magnetic_space_group_bns_name", "_space_group_magn_name_bns"}, Item::BNS_Symbol},
    {{"_magnetic_space_group_og_number", "_space_group_magn_number_og"}, Item::OG_Number},
    {{"_magnetic_space_group_point_group", "_space_group_magn_point_group"}, Item::PG_Symbol},
    {{"_magnetic_space_group_og_name", "_space_group_magn_name_og"}, Item::OG_Symbol},
    {{"_magnetic_space_group_transform_from_parent_pp_abc", "_parent_space_group_child_transform_pp_abc"},
     Item::From_Parent},
    {{"_parent_space_group_transform_pp_abc"}, Item::Parent_Transform},
    {{"_magnetic_space_group_transform_to_standard_pp_abc", "_space_group_magn_transform_bns_pp_abc"},
     Item::To_Standard},
    {{"_magnetic_cell_length_a", "_cell_length_a"}, Item::Cell_A},
    {{"_magnetic_cell_length_b", "_cell_length_b"}, Item::Cell_B},
    {{"_magnetic_cell_length_c", "_cell_length_c"}, Item::Cell_C},
    {{"_magnetic_cell_angle_alpha", "_cell_angle_alpha"}, Item::Cell_Alpha},
    {{"_magnetic_cell_angle_beta", "_cell_angle_beta"}, Item::Cell_Beta},
    {{"_magnetic_cell_angle_gamma", "_cell_angle_gamma"}, Item::Cell_Gamma},
};

bool Read_Cell_Item(const structures::Cif_Item& item, std::string_view parameter, float& value, float& sd) {
  // The normal path ends here; the rest only finds out why the text is not a number.
  if (Read_Number(&item.Value, value, sd)) return true;
  std::vector<float> values(1), sigmas(1);
  int count = 0;
  // Run for its error message alone: the numbers it reads are thrown away.
  strings::Get_Numbers_Sigma(item.Value.Text, values, sigmas, count);
  std::string why = strings::String_Error_Flag ? std::string(strings::Trim_Right(strings::String_Error_Message))
                                               : "not a number: " + item.Value.Text;
  // The message has been copied above, so the shared flag can be cleared. Left standing, it would
  // make a later check of String_Error_Flag blame a correct text.
  strings::Reset_String_Error();
  Fail(" Error reading the magnetic unit cell parameter '" + std::string(parameter) + "' -> " + why, item.Line);
  return false;
}

// Returns false only after an error has been set. A name that is not in the table and a value
// marked unknown both count as success and change nothing, so a "?" leaves the default in the
// group.
bool Take_Item(const structures::Cif_Item& item, Reader_State& w, Magnetic_Space_Group_Type& g) {
  const std::string key = Name_Key(item.Name);
  const Item_Names* found = nullptr;
  for (const Item_Names& entry : Item_Table) {
    for (std::string_view name : entry.Names)
      if (name == key) found = &entry;
    if (found) break;
  }
  if (found == nullptr || structures::Is_CIF_Unknown(&item.Value)) return true;
  const std::string& text = item.Value.Text;
  switch (found->What) {
    case Item::Standard_Setting:
      // Only a yes is acted on; any other answer leaves the flag as it is, so this item cannot
      // undo a setting recognised from the transformation.
      if (!text.empty() && (text[0] == 'y' || text[0] == 'Y')) g.Standard_Setting = true;
      break;
    case Item::Parent_Symbol: g.Parent_Symbol = Cut(text, 20); break;
    case Item::Parent_Number:
      // This number must be an integer when given, and a malformed one ends the reading. The group
      // symbols and numbers around it are kept as text, because a number such as "62.448" is a
      // label and not a quantity.
      if (!Read_Integer(text, g.Parent_Number)) {
        Fail(" Error reading the number of the parent space group", item.Line);
        return false;
      }
      break;
    case Item::BNS_Number: g.BNS_Number = Cut(text, 15); break;
    case Item::BNS_Symbol: g.BNS_Symbol = Cut(No_Blanks(text), 34); break;
    case Item::OG_Number: g.OG_Number = Cut(text, 15); break;
    case Item::PG_Symbol: g.PG_Symbol = Cut(No_Blanks(text), 34); break;
    case Item::OG_Symbol: g.OG_Symbol = Cut(No_Blanks(text), 34); break;
    case Item::From_Parent: g.Trn_From_Parent = Cut(No_Blanks(text), 80); break;
    case Item::Parent_Transform: g.Parent_Transform = Cut(No_Blanks(text), 80); break;
    case Item::To_Standard:
      // The current dictionary has no item for the setting: the identity transformation tells it.
      g.Trn_To_Standard = Cut(No_Blanks(text), 80);
      if (g.Trn_To_Standard == "a,b,c;0,0,0") g.Standard_Setting = true;
      break;
    case Item::Cell_A:
      if (!Read_Cell_Item(item, "a", w.Lengths[0], w.Lengths_Sd[0])) return false;
      // The a length alone marks the cell as given. Without it the caller's cell is not computed
      // at all, even when the file holds the other five parameters.
      g.Magnetic_Cell = true;
      break;
    case Item::Cell_B: return Read_Cell_Item(item, "b", w.Lengths[1], w.Lengths_Sd[1]);
    case Item::Cell_C: return Read_Cell_Item(item, "c", w.Lengths[2], w.Lengths_Sd[2]);
    case Item::Cell_Alpha: return Read_Cell_Item(item, "alpha", w.Angles[0], w.Angles_Sd[0]);
    case Item::Cell_Beta: return Read_Cell_Item(item, "beta", w.Angles[1], w.Angles_Sd[1]);
    case Item::Cell_Gamma: return Read_Cell_Item(item, "gamma", w.Angles[2], w.Angles_Sd[2]);
  }
  return true;
}

// ---- Loops ---------------------------------------------------------------------------------

bool Is_Operator_Loop(const Cif_Loop& loop) {
  // An id column is enough to recognise the loop, even without the operators themselves. Take_Loop
  // can then report a loop that lacks its xyz column instead of passing over it in silence.
  return Column_Of(loop, {"_magnetic_space_group_symop_id", "_space_group_symop_magn_operation_id",
                          "_space_group_symop_magn_id", "_space_group_magn_symop_operation_id"}) >= 0 ||
         Column_Ending(loop, "operation_xyz", "magn") >= 0;
}

bool Is_Centring_Loop(const Cif_Loop& loop) {
  return Column_Of(loop, {"_space_group_symop_magn_centering_id"}) >= 0 ||
         Column_Ending(loop, "centering_xyz", "magn") >= 0;
}

// Sorts each loop into its kind and checks that it holds the items its rows need.
bool Take_Loop(const Cif_Loop& loop, Reader_State& w, Magnetic_Space_Group_Type& g) {
  // The tests run from top to bottom and the first match settles the kind. A loop that fits none
  // is accepted and ignored, while a recognised loop without its needed columns is an error. Later
  // builders rely on these checks and use the required columns without testing them again.
  if (Column_Of(loop, {"_space_group_magn_transforms_id"}) >= 0) {
    const int pp = Column_Of(loop, {"_space_group_magn_transforms_pp_abc"});
    const int source = Column_Of(loop, {"_space_group_magn_transforms_source"});
    if (pp < 0 || source < 0) {
      Fail(" Error reading _space_group_magn_transforms in loop", loop.Line);
      return false;
    }
    for (int r = 0; r < loop.Rows(); ++r) {
      // The first row whose source begins with "BNS" is taken. Loops are handled after the single
      // items, so this row replaces a transformation given as an item; with no such row the
      // earlier value stays.
      if (loop.At(r, source).Text.rfind("BNS", 0) == 0) {
        g.Trn_To_Standard = Cut(No_Blanks(loop.At(r, pp).Text), 80);
        break;
      }
    }
    return true;
  }
  if (Column_Of(loop, {"_irrep_id"}) >= 0) {
    w.Irreps = &loop;
    return true;
  }
  if (Column_Of(loop, {"_magnetic_propagation_vector_seq_id", "_parent_propagation_vector_id",
                       "_cell_wave_vector_seq_id"}) >= 0) {
    // Three layouts are accepted: one column for the whole vector, three columns ending in _kx,
    // _ky and _kz, or the three wave-vector columns. Build_Propagation_Vectors looks for them in
    // the same order.
    const bool components =
        Column_Ending(loop, "kxkykz") >= 0 ||
        (Column_Ending(loop, "_kx") >= 0 && Column_Ending(loop, "_ky") >= 0 && Column_Ending(loop, "_kz") >= 0) ||
        (Column_Of(loop, {"_cell_wave_vector_x"}) >= 0 && Column_Of(loop, {"_cell_wave_vector_y"}) >= 0 &&
         Column_Of(loop, {"_cell_wave_vector_z"}) >= 0);
    if (!components) {
      Fail(" Error reading the propagation vector loop", loop.Line);
      return false;
    }
    w.Vectors = &loop;
    // The arrays get their size here and are filled by Build_Propagation_Vectors, which writes by
    // row number. Size and loop pointer must therefore change together, also when a second such
    // loop follows.
    g.Num_Kv = loop.Rows();
    g.Kv.assign(g.Num_Kv, Vec3f{});
    g.Kv_Label.assign(g.Num_Kv, std::string());
    return true;
  }
  if (Column_Of(loop, {"_atom_type_symbol"}) >= 0) {
    w.Atom_Types = &loop;
    return true;
  }
  if (Column_Of(loop, {"_magnetic_atom_site_moment_symmetry_constraints_label"}) >= 0) {
    if (Column_Of(loop, {"_atom_site_magnetic_moment_symmetry_constraints_mxmymz"}) < 0) {
      Fail(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop", loop.Line);
      return false;
    }
    w.Constraints = &loop;
    g.Moment_Constraints = true;
    return true;
  }
  if (Is_Centring_Loop(loop)) {
    if (Column_Ending(loop, "centering_xyz", "magn") < 0) {
      Fail(" Error reading the _space_group_symop_magn_centering loop", loop.Line);
      return false;
    }
    w.Centrings = &loop;
    return true;
  }
  if (Is_Operator_Loop(loop)) {
    if (Column_Ending(loop, "operation_xyz", "magn") < 0) {
      Fail(" Error reading the _space_group_symop_magn_operation loop", loop.Line);
      return false;
    }
    w.Operators = &loop;
    // Provisional: Build_Operators replaces this by the number of operators including the centring
    // copies.
    g.Multip = loop.Rows();
    return true;
  }
  if (Column_Of(loop, {"_magnetic_atom_site_moment_label", "_atom_site_moment_label"}) >= 0) {
    // The ending and the contained part together accept both "..._crystalaxis_x" and
    // "..._crystalaxis_mx".
    if (Column_Ending(loop, "x", "_atom_site_moment_crystalaxis") < 0 ||
        Column_Ending(loop, "y", "_atom_site_moment_crystalaxis") < 0 ||
        Column_Ending(loop, "z", "_atom_site_moment_crystalaxis") < 0) {
      Fail(" Error reading the magnetic_atom_site_moment loop", loop.Line);
      return false;
    }
    w.Moments = &loop;
    return true;
  }
  if (Column_Of(loop, {"_magnetic_atom_site_label", "_atom_site_label"}) >= 0) {
    if (Column_Of(loop, {"_atom_site_fract_x"}) < 0 || Column_Of(loop, {"_atom_site_fract_y"}) < 0 ||
        Column_Of(loop, {"_atom_site_fract_z"}) < 0) {
      Fail(" Error reading the asymmetric unit of magnetic atoms", loop.Line);
      return false;
    }
    w.Atoms = &loop;
    return true;
  }
  // Reached by loops of no interest here, which are passed over without an error.
  return true;
}

// ---- Operators -----------------------------------------------------------------------------

bool Parse_Rotation(std::string_view text, Mat3i& rotation, Vec3f* translation) {
  // Turns the shared error state of the symmetry module into a plain result and clears it again,
  // so that a failed text leaves nothing behind. The caller reports the failure with its own line.
  spacegroups::Parse_Operator_Text(text, 0, rotation, translation);
  const bool ok = !spacegroups::Symmetry_Error_Flag;
  spacegroups::Symmetry_Error_Flag = false;
  spacegroups::Symmetry_Error_Text.clear();
  return ok;
}

// The operator of one row: the coordinate part with its time-reversal sign after the last
// comma, or with the sign in a column of its own; the moment part when the row gives it,
// otherwise det(R) R times the sign (a moment is an axial vector).
bool Read_Operator_Row(const Cif_Loop& loop, int row, bool centring, Read_Operator& op) {
  const int xyz =
      centring ? Column_Ending(loop, "centering_xyz", "magn") : Column_Ending(loop, "operation_xyz", "magn");
  // A missing column is -1, so the larger of the two lookups is the one that exists, and -1
  // remains when neither does.
  const int moment = centring ? Column_Ending(loop, "centering_mxmymz")
                              : std::max(Column_Ending(loop, "_mxmymz"), Column_Ending(loop, "operation_mxyz"));
  const int reversal = Column_Ending(loop, "timereversal");
  const int line = loop.At(row, xyz).Line;
  const std::string word = No_Blanks(loop.At(row, xyz).Text);
  std::string coordinates = word;
  bool sign_ok = false;
  // An operator loop with a time-reversal column takes the sign from there and the coordinates
  // whole. Otherwise the sign follows the last comma: "-x,y,-z,-1" splits into "-x,y,-z" and -1.
  // In that form "x,y,z" without a sign is an error, since "z" is not an integer.
  if (reversal >= 0 && !centring) {
    sign_ok = Read_Integer(loop.At(row, reversal).Text, op.Sign);
  } else {
    const std::size_t comma = word.rfind(',');
    if (comma != std::string::npos) {
      sign_ok = Read_Integer(std::string_view(word).substr(comma + 1), op.Sign);
      coordinates = word.substr(0, comma);
    }
  }
  if (!sign_ok || (op.Sign != 1 && op.Sign != -1)) {
    Fail(" Error reading the time inversion in line: " + Row_Text(loop, row), line);
    return false;
  }
  // Only the stored text is limited to 40 characters; the parser below gets the complete
  // coordinates.
  op.Text = Cut(coordinates, 40);
  if (!Parse_Rotation(coordinates, op.Rotation, &op.Translation)) {
    Fail(" Error reading the symmetry operator in line: " + Row_Text(loop, row), line);
    return false;
  }
  const std::string moment_text = moment >= 0 ? Text_Of(&loop.At(row, moment)) : std::string();
  op.Moment_Text.clear();
  if (!moment_text.empty()) {
    op.Moment_Text = Cut(No_Blanks(moment_text), 40);
    std::string letters = op.Moment_Text;
    // Removing the letter m turns "-mx,my,-mz" into "-x,y,-z", which the ordinary operator parser
    // understands. The matrix is taken as the row states it, so the time-reversal sign is not
    // multiplied in again.
    std::replace(letters.begin(), letters.end(), 'm', ' ');
    Vec3f unused{};
    if (!Parse_Rotation(No_Blanks(letters), op.Moment, &unused)) {
      Fail(" Error reading the symmetry operator in line: " + Row_Text(loop, row), line);
      return false;
    }
  } else {
    // The twofold axis -x,-y,z with sign -1 has determinant 1, so the factor is -1 and the moment
    // turns as mx,my,-mz. The mirror x,-y,z with sign +1 has determinant -1 and gives -mx,my,-mz.
    const int d = math3d::Determinant_Int3(op.Rotation) * op.Sign;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) op.Moment[i][j] = d * op.Rotation[i][j];
  }
  return true;
}

// Writes one operator into the four parallel arrays, which must already be sized. A null text, as
// for centring copies, or an empty moment text is replaced by one written from the matrices, so
// every entry has a symbol.
void Store_Operator(Magnetic_Space_Group_Type& g, std::size_t k, const Mat3i& r, const Vec3f& t, const Mat3i& moment,
                    float phase, const std::string* text, const std::string* moment_text) {
  g.Symop[k].Rotation = r;
  g.Symop[k].Translation = t;
  g.MSymop[k].Rot = moment;
  g.MSymop[k].Phase = phase;
  std::string written, written_moment;
  Magnetic_Operator_Texts(r, moment, t, true, written, written_moment);
  g.Symop_Symb[k] = text ? *text : Cut(written, 40);
  g.MSymop_Symb[k] = moment_text && !moment_text->empty() ? *moment_text : Cut(written_moment, 40);
}

// The operators as listed, then, for each centring that is not the null translation, the same
// operators with that centring added.
bool Build_Operators(const Reader_State& w, Magnetic_Space_Group_Type& g) {
  // The caller has checked that the operator loop exists and has rows. Centrings are read first
  // because their number fixes the size of the arrays.
  const Cif_Loop& ops = *w.Operators;
  const int nops = ops.Rows();
  std::vector<Read_Operator> centrings;
  if (w.Centrings != nullptr) {
    for (int c = 0; c < w.Centrings->Rows(); ++c) {
      Read_Operator op;
      if (!Read_Operator_Row(*w.Centrings, c, true, op)) return false;
      // The null translation without time reversal is the identity: its copies are the operators.
      if (op.Sign == 1 && math::Is_Integer_Vector(op.Translation)) continue;
      // A null translation with sign -1 does get here: it is time reversal itself and doubles the
      // group with copies of opposite moment.
      centrings.push_back(op);
    }
  }
  const std::size_t n = nops;
  // The listed operators count once and once more for each centring kept: 8 operators with 3
  // centrings give 8 * 4 = 32.
  const std::size_t total = n * (1 + centrings.size());
  // The operators times the centrings, bounded before anything is sized for their product.
  if (total > static_cast<std::size_t>(spacegroups::Max_Group_Operators)) {
    Fail(" Too many magnetic symmetry operators: " + std::to_string(n) + " operators and " +
             std::to_string(centrings.size()) + " centrings give " + std::to_string(total) + ", more than " +
             std::to_string(spacegroups::Max_Group_Operators),
         ops.Line);
    return false;
  }
  // From here on Multip is the full number of operators, the value that the orbit count and the
  // occupancies in Build_Atoms depend on.
  g.Multip = static_cast<int>(total);
  g.Symop.assign(total, {});
  g.MSymop.assign(total, {});
  g.Symop_Symb.assign(total, std::string());
  g.MSymop_Symb.assign(total, std::string());
  for (std::size_t k = 0; k < n; ++k) {
    Read_Operator op;
    if (!Read_Operator_Row(ops, static_cast<int>(k), false, op)) return false;
    // The listed operators fill places 0 to n - 1 with the texts of the file and their
    // translations as read. The centring copies below are derived from these places, so all of
    // them must be stored first.
    Store_Operator(g, k, op.Rotation, op.Translation, op.Moment, static_cast<float>(op.Sign), &op.Text,
                   &op.Moment_Text);
  }
  for (std::size_t c = 0; c < centrings.size(); ++c) {
    const Read_Operator& tc = centrings[c];
    for (std::size_t k = 0; k < n; ++k) {
      // A reference is enough here, because the copies are written at index n and above and the
      // array is not resized. The moment matrix is copied instead, since it is multiplied by the
      // sign of the centring.
      const Vec3f& t = g.Symop[k].Translation;
      Mat3i moment = g.MSymop[k].Rot;
      for (auto& row : moment)
        for (int& e : row) e *= tc.Sign;
      // Reducing modulo one keeps the sum within the cell: 1/2 from the operator and 1/2 from the
      // centring give 0 and not 1.
      const Vec3f shifted = math::Reduce_Vector_Modulo_One(
          Vec3f{t[0] + tc.Translation[0], t[1] + tc.Translation[1], t[2] + tc.Translation[2]});
      // Each centring fills a block of n places after the listed operators: with n = 8, the second
      // centring (c = 1) and operator k = 3 go to 8 * 2 + 3 = 19. The signs multiply, so two time
      // reversals cancel.
      Store_Operator(g, n * (c + 1) + k, g.Symop[k].Rotation, shifted, moment,
                     static_cast<float>(tc.Sign) * g.MSymop[k].Phase, nullptr, nullptr);
    }
  }
  return true;
}

// ---- Representations and propagation vectors -----------------------------------------------

int Integer_Or_Zero(const Cif_Loop& loop, int row, int column) {
  int value = 0;
  // Returns a literal 0 on failure, because a text such as "4.5" leaves 4 in value. An absent
  // column and an unknown mark give 0 as well.
  if (column < 0 || !Read_Integer(loop.At(row, column).Text, value)) return 0;
  return value;
}

// Sizes all the representation arrays alike before filling them. With a null loop it only empties
// them, which is also how the placeholder row below discards everything set so far by calling this
// function again.
void Build_Irreps(const Cif_Loop* loop, Magnetic_Space_Group_Type& g) {
  const int rows = loop ? loop->Rows() : 0;
  const std::size_t n = rows;
  g.Num_Irreps = rows;
  g.Irrep_Id.assign(n, std::string());
  g.Irrep_Dim.assign(n, 0);
  g.Small_Irrep_Dim.assign(n, 0);
  g.Irrep_Modes.assign(n, 0);
  g.Irrep_Direction.assign(n, std::string());
  g.Irrep_Action.assign(n, std::string());
  if (loop == nullptr) return;
  const int id = Column_Of(*loop, {"_irrep_id"});
  const int dim = Column_Of(*loop, {"_irrep_dimension"});
  const int small = Column_Of(*loop, {"_small_irrep_dimension", "_irrep_small_dimension"});
  const int direction = Column_Of(*loop, {"_irrep_direction_type"});
  const int action = Column_Of(*loop, {"_irrep_action"});
  const int modes = Column_Of(*loop, {"_irrep_modes_number"});
  for (int r = 0; r < rows; ++r) {
    const std::size_t k = r;
    const std::string& word = loop->At(r, id).Text;
    g.Irrep_Id[k] = Cut(word, 15);
    // The mark counts as a placeholder only when unquoted; a quoted "?" is kept as a name.
    if (word == "?" && !loop->At(r, id).Quoted) {
      // A placeholder row: no representation is given.
      Build_Irreps(nullptr, g);
      return;
    }
    g.Irrep_Dim[k] = Integer_Or_Zero(*loop, r, dim);
    g.Small_Irrep_Dim[k] = Integer_Or_Zero(*loop, r, small);
    g.Irrep_Modes[k] = Integer_Or_Zero(*loop, r, modes);
    if (direction >= 0) g.Irrep_Direction[k] = Cut(Text_Of(&loop->At(r, direction)), 20);
    if (action >= 0) g.Irrep_Action[k] = Cut(Text_Of(&loop->At(r, action)), 20);
  }
}

// Three component texts written as "p1a,p2b,p3c" and read as the diagonal of a symbolic matrix.
bool Read_Vector_Components(const std::string& p1, const std::string& p2, const std::string& p3, Vec3f& k) {
  if (p1.empty() || p2.empty() || p3.empty()) return false;
  // The components "1/2", "0" and "1/4" become "1/2a,0b,1/4c". Each row then holds one letter, and
  // its coefficient is the component.
  const std::string text = No_Blanks(p1 + "a," + p2 + "b," + p3 + "c");
  Mat3f m{};
  strings::Read_Symbolic_Matrix(text, m, "abc");
  const bool ok = !strings::String_Error_Flag;
  strings::Reset_String_Error();
  k = {m[0][0], m[1][1], m[2][2]};
  // A component that is infinite or not a number is refused even when the symbolic reader raised
  // no error.
  return ok && std::isfinite(k[0]) && std::isfinite(k[1]) && std::isfinite(k[2]);
}

bool Build_Propagation_Vectors(const Cif_Loop* loop, Magnetic_Space_Group_Type& g) {
  // Without a loop the count and both arrays are emptied together, so the count still agrees with
  // the arrays.
  if (loop == nullptr) {
    g.Num_Kv = 0;
    g.Kv.clear();
    g.Kv_Label.clear();
    return true;
  }
  const int id = Column_Of(
      *loop, {"_magnetic_propagation_vector_seq_id", "_parent_propagation_vector_id", "_cell_wave_vector_seq_id"});
  const int whole = Column_Ending(*loop, "kxkykz");
  int columns[3] = {Column_Ending(*loop, "_kx"), Column_Ending(*loop, "_ky"), Column_Ending(*loop, "_kz")};
  // The "_kx" family was not found, so the wave-vector names are tried. Take_Loop has made sure
  // that one of the layouts is complete.
  if (columns[0] < 0) {
    columns[0] = Column_Of(*loop, {"_cell_wave_vector_x"});
    columns[1] = Column_Of(*loop, {"_cell_wave_vector_y"});
    columns[2] = Column_Of(*loop, {"_cell_wave_vector_z"});
  }
  for (int r = 0; r < loop->Rows(); ++r) {
    const std::size_t k = r;
    g.Kv_Label[k] = Cut(loop->At(r, id).Text, 15);
    std::string pieces[3];
    if (whole >= 0) {
      // Surrounding blanks go first, so that an opening bracket is the first character. "[1/2 0
      // 0]" then becomes "1/2 0 0"; the last character is dropped together with the opening
      // bracket.
      std::string text(strings::Trim_Right(loop->At(r, whole).Text));
      while (!text.empty() && text.front() == ' ') text.erase(0, 1);
      // Some programs bracket the vector.
      if (text.size() >= 2 && (text.front() == '[' || text.front() == '(')) text = text.substr(1, text.size() - 2);
      std::vector<int> at;
      int count = 0;
      strings::Locate_Separators(text, ',', at, count);
      // With two commas the text is cut at them: "0,1/2,0" has commas at 1 and 5 and gives "0",
      // "1/2" and "0". Anything after a third comma stays in the last piece.
      if (count >= 2) {
        pieces[0] = text.substr(0, at[0]);
        pieces[1] = text.substr(at[0] + 1, at[1] - at[0] - 1);
        pieces[2] = text.substr(at[1] + 1);
      } else {
        // Four places are provided although three words are wanted, so that a fourth word can show
        // in the count. When the count is not three the pieces stay empty, and
        // Read_Vector_Components refuses them.
        std::vector<std::string> words(4);
        int n = 0;
        strings::Split_Into_Words(text, words, n);
        strings::Reset_String_Error();
        if (n == 3)
          for (int c = 0; c < 3; ++c) pieces[c] = words[c];
      }
    } else {
      for (int c = 0; c < 3; ++c) pieces[c] = Text_Of(&loop->At(r, columns[c]));
    }
    if (!Read_Vector_Components(pieces[0], pieces[1], pieces[2], g.Kv[k])) {
      Fail(" Error reading the propagation vector loop", loop->At(r, id).Line);
      return false;
    }
  }
  return true;
}

// ---- Atoms ---------------------------------------------------------------------------------

// The chemical symbol that a label or a species name begins with: "Fe1" -> "Fe", "O2" -> "O".
std::string Chemical_Symbol(std::string_view word) {
  // Only the second character decides between a one-letter and a two-letter symbol, and the case
  // is made regular: "FE3+" gives "Fe" and "O2-" gives "O". A letter after the element is taken as
  // part of the symbol, so a label "OA1" gives "Oa".
  if (word.empty()) return std::string();
  std::string symbol = strings::Make_Upper_Case(word.substr(0, 1));
  if (word.size() > 1 && std::string_view("1234567890+-").find(word[1]) == std::string_view::npos)
    symbol += strings::Make_Lower_Case(word.substr(1, 1));
  return std::string(strings::Trim_Right(symbol));
}

// Needs the group with all its operators, since multiplicities are counted from them. A missing or
// empty atom loop is no error and gives an empty list.
bool Build_Atoms(const Cif_Loop* loop, const Magnetic_Space_Group_Type& g, atoms::Mag_Atom_List_Type& list) {
  const int rows = loop ? loop->Rows() : 0;
  if (rows == 0) {
    atoms::Allocate_Mag_Atom_List(0, list);
    return true;
  }
  atoms::Allocate_Mag_Atom_List(rows, list);
  const Cif_Loop& l = *loop;
  const int label = Column_Of(l, {"_magnetic_atom_site_label", "_atom_site_label"});
  const int species = Column_Of(l, {"_atom_site_type_symbol"});
  const int xyz[3] = {Column_Of(l, {"_atom_site_fract_x"}), Column_Of(l, {"_atom_site_fract_y"}),
                      Column_Of(l, {"_atom_site_fract_z"})};
  const int u_col = Column_Of(l, {"_atom_site_u_iso_or_equiv"});
  const int b_col = Column_Of(l, {"_atom_site_b_iso_or_equiv"});
  const int occ_col = Column_Of(l, {"_atom_site_occupancy"});
  const int mult_col = Column_Of(l, {"_atom_site_symmetry_multiplicity"});
  const int wyck_col = Column_Of(l, {"_atom_site_wyckoff_label"});
  for (int r = 0; r < rows; ++r) {
    atoms::Mag_Atom_Type& a = list.Atom[r];
    a.Label = Cut(l.At(r, label).Text, 10);
    // A given species supplies both symbols. Otherwise the label has to serve, and the form-factor
    // symbol starts as the bare chemical symbol, which Apply_Atom_Types may still replace.
    if (species >= 0 && !structures::Is_CIF_Unknown(&l.At(r, species))) {
      a.Sfac_Symbol = Cut(l.At(r, species).Text, 4);
      a.Chem = Chemical_Symbol(l.At(r, species).Text);
    } else {
      a.Chem = Chemical_Symbol(a.Label);
      a.Sfac_Symbol = a.Chem;
    }
    for (int c = 0; c < 3; ++c) {
      // Coordinates are required, so an unknown mark here ends the reading, while in the optional
      // columns below it only leaves the default.
      if (!Read_Number(&l.At(r, xyz[c]), a.X[c], a.X_Std[c])) {
        Fail(" Error reading the asymmetric unit of magnetic atoms", l.At(r, xyz[c]).Line);
        return false;
      }
    }
    float value = 0, sd = 0;
    // U takes precedence over B when both are numbers. The other quantity is derived from it, so U
    // = 0.01 gives B = 0.79. With neither, the values from the allocation stay.
    if (Read_Number(Cell(l, r, u_col), value, sd)) {
      a.Ueq = value;
      a.Biso = U_To_B * value;
      a.Biso_Std = U_To_B * sd;
    } else if (Read_Number(Cell(l, r, b_col), value, sd)) {
      a.Biso = value;
      a.Biso_Std = sd;
      a.Ueq = value / U_To_B;
    }
    a.U_Type = "u_ij";
    a.Occ = 1.0f;
    a.Occ_Std = 0;
    if (Read_Number(Cell(l, r, occ_col), value, sd)) {
      a.Occ = value;
      a.Occ_Std = sd;
    }
    int multiplicity = 0;
    // A positive integer in the file is used as given. In any other case the orbit is counted. It
    // starts with the atom itself and the loop starts at the second operator, so the count relies
    // on the first operator being the identity.
    if (!(mult_col >= 0 && Read_Integer(l.At(r, mult_col).Text, multiplicity) && multiplicity > 0)) {
      // The number of distinct positions of the site in the magnetic cell.
      std::vector<Vec3f> orbit{a.X};
      for (int k = 1; k < g.Multip; ++k) {
        // Positions are compared by their difference, and a whole number of cells counts as the
        // same place. Under an inversion at the origin, x = 0.25 gives a second position 0.75,
        // while x = 0.5 falls on itself.
        const Vec3f y = math::Reduce_Vector_Modulo_One(spacegroups::Apply_Symmetry_Operator(g.Symop[k], a.X));
        bool known = false;
        for (const Vec3f& p : orbit)
          if (spacegroups::Is_Lattice_Translation(Vec3f{p[0] - y[0], p[1] - y[1], p[2] - y[2]}, "P")) known = true;
        if (!known) orbit.push_back(y);
      }
      multiplicity = static_cast<int>(orbit.size());
    }
    // Set before the occupancies are converted, because the conversion needs the site multiplicity
    // as well as the number of operators. Both the value and its uncertainty are replaced, so the
    // conversion must run only once per atom.
    a.Mult = multiplicity;
    // The record holds the occupancy per general position, its uncertainty alike.
    a.Occ = Site_To_Record_Occupancy(a.Occ, a.Mult, g.Multip);
    a.Occ_Std = Site_To_Record_Occupancy(a.Occ_Std, a.Mult, g.Multip);
    // Only the first character is stored.
    if (wyck_col >= 0 && !structures::Is_CIF_Unknown(&l.At(r, wyck_col))) a.Wyckoff = l.At(r, wyck_col).Text[0];
  }
  return true;
}

bool Apply_Moments(const Cif_Loop* loop, atoms::Mag_Atom_List_Type& list) {
  if (loop == nullptr) return true;
  const Cif_Loop& l = *loop;
  const int label = Column_Of(l, {"_magnetic_atom_site_moment_label", "_atom_site_moment_label"});
  const int columns[3] = {Column_Ending(l, "x", "_atom_site_moment_crystalaxis"),
                          Column_Ending(l, "y", "_atom_site_moment_crystalaxis"),
                          Column_Ending(l, "z", "_atom_site_moment_crystalaxis")};
  for (int r = 0; r < l.Rows(); ++r) {
    Vec3f m{}, sd{};
    for (int c = 0; c < 3; ++c) {
      // All three components must be numbers. One unknown mark ends the reading, so an atom
      // without a moment should be left out of the loop and not listed with "?".
      if (!Read_Number(&l.At(r, columns[c]), m[c], sd[c])) {
        Fail(system::Write_Format("(a,i4)", " Error reading magnetic moment #", r + 1) +
                 " -> a component is not a number: " + Row_Text(l, r),
             l.At(r, columns[c]).Line);
        return false;
      }
    }
    // Cut to the length used in Build_Atoms, otherwise a longer label would never match its atom.
    const std::string name = Cut(l.At(r, label).Text, 10);
    for (atoms::Mag_Atom_Type& a : list.Atom) {
      // The search runs through the whole list, so every atom with this label receives the moment.
      // A label that matches no atom is passed over without an error.
      if (a.Label != name) continue;
      // The moment is the real part of the first Fourier coefficient, and the imaginary part is
      // cleared. N_Sk is raised to at least 1 so that this coefficient counts, and a larger value
      // is kept.
      a.Rk[0] = m;
      a.Rk_Std[0] = sd;
      a.Ik[0] = Vec3f{};
      a.Ik_Std[0] = Vec3f{};
      a.N_Sk = std::max(a.N_Sk, 1);
      a.Moment = 99.0f;
    }
  }
  return true;
}

// Works on moments that are already in the atoms, so it has to follow Apply_Moments; before that
// it would only multiply the initial coefficients.
bool Apply_Constraints(const Cif_Loop* loop, atoms::Mag_Atom_List_Type& list) {
  if (loop == nullptr) return true;
  const Cif_Loop& l = *loop;
  const int label = Column_Of(l, {"_magnetic_atom_site_moment_symmetry_constraints_label"});
  const int column = Column_Of(l, {"_atom_site_magnetic_moment_symmetry_constraints_mxmymz"});
  for (int r = 0; r < l.Rows(); ++r) {
    std::string text(strings::Trim_Right(l.At(r, column).Text));
    while (!text.empty() && text.front() == ' ') text.erase(0, 1);
    std::vector<int> commas;
    int count = 0;
    strings::Locate_Separators(text, ',', commas, count);
    if (count == 0) {
      // "0 0 mz" is the blank-separated form of 0,0,mz.
      std::vector<std::string> words(4);
      int n = 0;
      strings::Split_Into_Words(text, words, n);
      strings::Reset_String_Error();
      if (n == 3) text = words[0] + "," + words[1] + "," + words[2];
    }
    // "mx,-mx,0" becomes "x,-x,0", which is read as a matrix with one row per moment component.
    std::replace(text.begin(), text.end(), 'm', ' ');
    Mat3f matrix{};
    strings::Read_Symbolic_Matrix(No_Blanks(text), matrix, "xyz");
    const bool ok = !strings::String_Error_Flag;
    strings::Reset_String_Error();
    if (!ok) {
      Fail(" Error reading the magnetic_atom_site_moment_symmetry_constraints loop", l.At(r, column).Line);
      return false;
    }
    const std::string name = Cut(l.At(r, label).Text, 10);
    for (atoms::Mag_Atom_Type& a : list.Atom) {
      if (a.Label != name) continue;
      for (Vec3f& v : a.Rk) {
        // The old vector is copied because each component may depend on all three, and v is
        // overwritten as the loop goes. With the constraint mx,2mx,0 a moment (1,1.9,0) becomes
        // (1,2,0): the first component is kept and the second is derived from it.
        const Vec3f old = v;
        for (int i = 0; i < 3; ++i) v[i] = matrix[i][0] * old[0] + matrix[i][1] * old[1] + matrix[i][2] * old[2];
      }
      a.Info = Cut(l.At(r, label).Text + " " + l.At(r, column).Text, 40);
      a.Moment = 99.0f;
      // Only the first atom with this label is constrained, unlike Apply_Moments, which serves all
      // atoms of the same label.
      break;
    }
  }
  return true;
}

void Apply_Atom_Types(const Cif_Loop* loop, atoms::Mag_Atom_List_Type& list) {
  if (loop == nullptr) return;
  const Cif_Loop& l = *loop;
  const int symbol = Column_Of(l, {"_atom_type_symbol"});
  // The magnetic species of a chemical type stands in a second symbol column.
  int magnetic = -1;
  // Takes the first other column of the atom-type category whose name contains "symbol" or "magn".
  // Without one the loop says nothing about magnetic species, and the atoms keep their symbols.
  for (std::size_t k = 0; k < l.Names.size() && magnetic < 0; ++k) {
    const std::string key = Name_Key(l.Names[k]);
    if (static_cast<int>(k) != symbol && key.rfind("_atom_type_", 0) == 0 &&
        (key.find("symbol") != std::string::npos || key.find("magn") != std::string::npos))
      magnetic = static_cast<int>(k);
  }
  if (magnetic < 0) return;
  for (int r = 0; r < l.Rows(); ++r) {
    const std::string& chem = l.At(r, symbol).Text;
    const Cif_Value& second = l.At(r, magnetic);
    for (atoms::Mag_Atom_Type& a : list.Atom) {
      // The comparison is exact in case. Chem was normalised by Chemical_Symbol, so the type has
      // to be written "Fe" in the file to match.
      if (a.Chem != chem) continue;
      // One row changes every atom of the chemical type. The form factors are looked up from this
      // symbol, so the replacement must come before Set_Form_Factors.
      a.Sfac_Symbol = Cut(second.Text, 4);
      if (second.Text != ".") a.Moment = 99.0f;
    }
  }
}

void Set_Form_Factors(atoms::Mag_Atom_List_Type& list) {
  // The tables must be loaded before the search in the loop below.
  scattering::Load_Magnetic_Form_Tables();
  for (atoms::Mag_Atom_Type& a : list.Atom) {
    const std::string label = Get_Magnetic_Form_Factor_Label(a.Sfac_Symbol);
    // The position of the ion's <j0> record; -1 for an ion the tables do not hold.
    a.Aux_Index[1] = scattering::Find_Magnetic_Form_Factor(
        std::string_view(label).substr(0, std::min<std::size_t>(4, label.size())));
  }
}

// The lines as the syntax reader expects them: no byte-order mark, no tabs, no carriage returns.
std::vector<std::string> Clean_Lines(const std::vector<std::string>& lines) {
  // Works on a copy, as the input is constant. Each tab or carriage return is replaced by one
  // blank and no line is dropped, so line numbers in messages still agree with the file.
  std::vector<std::string> out = lines;
  if (!out.empty() && out[0].rfind("\xEF\xBB\xBF", 0) == 0) out[0].erase(0, 3);
  for (std::string& line : out) {
    std::replace(line.begin(), line.end(), '\t', ' ');
    std::replace(line.begin(), line.end(), '\r', ' ');
  }
  return out;
}

}  // namespace

// Clears the group, the atoms and the error state, parses the lines, sorts items and loops into
// the working state, and then builds cell, operators, vectors and atoms in that order. The first
// failure returns with Err_Magnetic set, and the outputs then hold whatever was filled up to that
// point. Callers must check the error before using them.
void Read_Magnetic_CIF_Lines(const std::vector<std::string>& input, std::string_view file_name,
                             metrics::Cell_Type& cell, Magnetic_Space_Group_Type& group,
                             atoms::Mag_Atom_List_Type& atoms) {
  atoms::Allocate_Mag_Atom_List(0, atoms);
  group = Magnetic_Space_Group_Type{};
  Reset_Error_Magnetic();
  Clear_Magnetic_Group(group);
  const std::vector<std::string> lines = Clean_Lines(input);
  const int n = static_cast<int>(lines.size());

  // The first data block, or the whole file when it names none.
  int first = 0, last = n - 1;
  const std::vector<structures::Cif_Block_Header> blocks = structures::Locate_CIF_Blocks(lines, n);
  // Only the first block is read when there are several; later blocks are ignored without a
  // message.
  if (!blocks.empty()) {
    first = blocks.front().Line;
    last = blocks.front().End_Line;
  }
  structures::Cif_Block_Data data;
  std::string message;
  // An empty input skips the parser and leaves the data empty, so it ends below with the message
  // about missing operators.
  if (n > 0 && !structures::Parse_CIF_Lines(lines, first, last, data, message)) {
    Set_Error_Magnetic(message);
    return;
  }

  // Holds pointers into the loops of data. The loop variable below must therefore stay a
  // reference: with a copy the stored pointers would dangle after each pass.
  Reader_State w;
  for (const structures::Cif_Item& item : data.Items)
    if (!Take_Item(item, w, group)) return;
  for (const Cif_Loop& loop : data.Loops)
    if (!Take_Loop(loop, w, group)) return;

  if (group.Magnetic_Cell) {
    // Cleared first, so that an error left by earlier work is not taken for a fault in this cell.
    metrics::Reset_Metrics_Error();
    metrics::Set_Cell_From_Parameters(w.Lengths, w.Angles, cell, "", &w.Lengths_Sd, &w.Angles_Sd);
    if (metrics::Metrics_Error_State.Flag) {
      Set_Error_Magnetic(" Error in the magnetic unit cell: " + metrics::Metrics_Error_State.Message);
      // The message has been passed on to the magnetic error state, so the metrics state is left
      // clear for its next user.
      metrics::Reset_Metrics_Error();
      return;
    }
    cell.Lengths_Sigma = w.Lengths_Sd;
    cell.Angles_Sigma = w.Angles_Sd;
  }
  // Operators are the one thing a file must have. Atoms, moments, vectors and representations may
  // be absent.
  if (w.Operators == nullptr || w.Operators->Rows() == 0) {
    Set_Error_Magnetic(" No symmetry operators have been provided in the MCIF file " +
                       std::string(strings::Trim_Right(file_name)));
    return;
  }
  if (!Build_Operators(w, group)) return;
  // Runs on the complete set, centring copies included, and before any atom is built.
  Analyse_Magnetic_Operators(group);
  if (Err_Magnetic) {
    // Kept in a copy because Fail sets the error anew, this time with the line of the operator
    // loop added to the same text.
    const std::string why = Err_Magnetic_Mess;
    Fail(why, w.Operators->Line);
    return;
  }
  Build_Irreps(w.Irreps, group);
  if (!Build_Propagation_Vectors(w.Vectors, group)) return;
  // The order of the next steps matters: atoms need the operators, moments need the atoms,
  // constraints act on the moments, atom types replace symbols, and the form factors are looked up
  // from the final symbols.
  if (!Build_Atoms(w.Atoms, group, atoms)) return;
  if (!Apply_Moments(w.Moments, atoms)) return;
  if (!Apply_Constraints(w.Constraints, atoms)) return;
  Apply_Atom_Types(w.Atom_Types, atoms);
  Set_Form_Factors(atoms);
}

void Read_Magnetic_CIF(std::string_view file_name, metrics::Cell_Type& cell, Magnetic_Space_Group_Type& group,
                       atoms::Mag_Atom_List_Type& atoms) {
  // The file is loaded whole and handed on as lines. If no lines are loaded, the reading ends with
  // the error about missing operators, which names the file.
  structures::File_Lines_Type file;
  structures::Load_File_Lines(file_name, file);
  Read_Magnetic_CIF_Lines(file.Line, file_name, cell, group, atoms);
}

}  // namespace quellix::magnetic
