// Magnetic space groups from the database: look-up by symbol or number.
#include "magnetic/magnetic_algebra.h"
#include "magnetic/magnetic_lookup.h"

#include <cmath>
#include <string>

#include "magnetic/magnetic_database.h"
#include "magnetic/moment_operators.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace quellix::magnetic {
namespace {

constexpr Mat3i Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
constexpr Mat3i Minus_Identity{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}};

// The magnetic point group from the BNS symbol: lattice part dropped, glide letters become m,
// screw subscripts vanish; a type-4 group adds 1'.
std::string Point_Group_Symbol(std::string_view bns, int type) {
  if (type < 1 || type > 4) return {};
  const std::size_t skip = type == 4 ? 3 : 1;
  if (bns.size() <= skip) return type == 4 ? "1'" : "";
  std::string s(bns.substr(skip));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const char c = s[i];
    if (c == 'a' || c == 'b' || c == 'c' || c == 'd' || c == 'e' || c == 'g' || c == 'n') {
      s[i] = 'm';
    } else if (c == '_') {
      s[i] = ' ';
      if (i + 1 < s.size()) s[++i] = ' ';
    }
  }
  if (type == 4) s += "1'";
  std::string out;
  for (char c : s)
    if (c != ' ') out += c;
  return out;
}

std::string_view Crystal_System_Of(int g) {
  if (g >= 1 && g <= 7) return "Triclinic";
  if (g >= 8 && g <= 98) return "Monoclinic";
  if (g >= 99 && g <= 660) return "Orthorhombic";
  if (g >= 661 && g <= 1230) return "Tetragonal";
  if (g >= 1231 && g <= 1338) return "Trigonal";
  if (g >= 1339 && g <= 1502) return "Hexagonal";
  if (g >= 1503 && g <= 1651) return "Cubic";
  return "Unknown";
}

// The first blank-delimited word of a left-adjusted text, and the text after it.
std::string_view First_Word(std::string_view text, std::string_view* rest = nullptr) {
  const std::size_t start = text.find_first_not_of(' ');
  if (start == std::string_view::npos) {
    if (rest) *rest = {};
    return {};
  }
  text.remove_prefix(start);
  const std::size_t end = std::min(text.find(' '), text.size());
  if (rest) *rest = text.substr(end);
  return text.substr(0, end);
}

void Read_Parent(std::string_view parent, Magnetic_Space_Group_Type& g) {
  std::string_view rest;
  g.Parent_Symbol = std::string(First_Word(parent, &rest).substr(0, 20));
  std::string_view after;
  const std::string_view second = First_Word(rest, &after);
  if (second.empty()) return;
  int number = 0;
  if (system::Read_List(std::string(second), number) == 0) {
    g.Parent_Number = number;
    g.Trn_From_Parent = std::string(First_Word(after).substr(0, 80));
  } else {
    g.Parent_Number = 0;
    g.Trn_From_Parent = std::string(second.substr(0, 80));
  }
}

// The operator at position k from rotation, translation and moment matrix.
void Store_Operator(Magnetic_Space_Group_Type& g, std::size_t k, const Mat3i& rot, const Vec3f& t, const Mat3i& moment,
                    float phase) {
  g.Symop[k].Rotation = rot;
  g.Symop[k].Translation = t;
  g.MSymop[k].Rot = moment;
  g.MSymop[k].Phase = phase;
  Magnetic_Operator_Texts(rot, moment, t, g.MxMyMz_Notation, g.Symop_Symb[k], g.MSymop_Symb[k]);
}

// Fills the operators, centrings and centre of group number `number` in the standard setting.
// Centred copies of the listed operators: operator L*P + k is operator k with centring L added.
void Add_Centred_Copies(int listed, Magnetic_Space_Group_Type& g) {
  for (int L = 1; L < g.Num_Lat; ++L) {
    for (int k = 0; k < listed; ++k) {
      const std::size_t m = L * listed + k;
      const std::size_t s = k;
      Vec3f t = g.Symop[s].Translation;
      for (int c = 0; c < 3; ++c) t[c] += g.Latt[L][c];
      t = math::Reduce_Vector_Modulo_One(t);
      g.Symop[m] = {g.Symop[s].Rotation, t};
      g.MSymop[m] = g.MSymop[s];
      std::string unused;
      Magnetic_Operator_Texts(g.Symop[m].Rotation, g.MSymop[m].Rot, t, g.MxMyMz_Notation, g.Symop_Symb[m], unused);
      g.MSymop_Symb[m] = g.MSymop_Symb[s];
    }
  }
}

bool Build_Standard_Group(int number, Magnetic_Space_Group_Type& g) {
  const DB_Group& e = MagDB.Groups[number];
  g.Shubnikov_Number = number;
  g.BNS_Number = e.BNS_Number;
  g.OG_Number = e.OG_Number;
  g.BNS_Symbol = e.BNS_Symbol;
  g.OG_Symbol = e.OG_Symbol;
  g.Mag_Type = e.Mag_Type;
  g.PG_Symbol = Point_Group_Symbol(strings::Trim_Right(e.BNS_Symbol), e.Mag_Type);
  g.Standard_Setting = true;
  g.Magnetic_Cell = true;
  g.Moment_Constraints = false;
  g.Trn_To_Standard = g.Trn_From_Standard = "a,b,c;0,0,0";
  g.Crystal_System = std::string(Crystal_System_Of(number));
  g.Lattice_Symbol = e.BNS_Symbol.substr(0, e.Mag_Type == 4 ? 3 : 1);
  g.Lattice_Type = g.Lattice_Symbol + " ";

  // The database lists the three basis translations first; the later ones are centrings.
  g.Num_Lat = e.BNS_Lat_Count - 2;
  g.Latt.assign(g.Num_Lat, Vec3f{});
  for (int j = 3; j < e.BNS_Lat_Count; ++j) g.Latt[j - 2] = Fraction_Vector(e.BNS_Lat[j].Shift, e.BNS_Lat[j].Denom);

  // The listed operators: the general position, except for a grey group, whose general position
  // lists only the operators without time reversal (a moment cannot survive 1'): there the
  // operator list, which holds each operator with and without time reversal, is taken.
  const DB_Site& general = e.Sites.front();
  const bool grey = e.Mag_Type == 2;
  const int listed = grey ? e.Op_Count : general.Positions;
  const int multip = grey ? e.Op_Count * g.Num_Lat : general.Multiplicity;
  if (multip != listed * g.Num_Lat) {
    Set_Error_Magnetic(" => The magnetic data base is inconsistent: the general position of group " +
                       std::to_string(number) + " does not match its centrings");
    return false;
  }
  g.Multip = multip;
  g.Symop.assign(multip, {});
  g.MSymop.assign(multip, {});
  g.Symop_Symb.assign(multip, {});
  g.MSymop_Symb.assign(multip, {});
  const bool hex = e.BNS_Parts[0] >= 143 && e.BNS_Parts[0] <= 194;
  for (int k = 0; k < listed; ++k) {
    Mat3i rot, moment;
    Vec3f t;
    float phase;
    if (grey) {
      const DB_Operator& op = e.BNS_Ops[k];
      const std::size_t i = op.Point - 1;
      rot = hex ? MagDB.Hex_Point_Op[i].Matrix : MagDB.Point_Op[i].Matrix;
      t = Fraction_Vector(op.Shift, op.Denom);
      moment = Scaled_Matrix(rot, math3d::Determinant_Int3(rot) * op.Reversal);
      phase = static_cast<float>(op.Reversal);
    } else {
      const DB_Position& p = general.BNS[k];
      rot = p.Coord;
      t = Fraction_Vector(p.Shift, p.Denom);
      moment = p.Moment;
      // A moment is an axial vector: without time reversal it turns with det(R) R.
      const int d = math3d::Determinant_Int3(rot);
      phase = moment == Scaled_Matrix(rot, d > 0 ? 1 : -1) ? 1.0f : -1.0f;
    }
    Store_Operator(g, k, rot, t, moment, phase);
  }
  Add_Centred_Copies(listed, g);
  // Anti-centring translations: the identity with time reversal.
  if (!grey) {
    for (int k = 0; k < multip; ++k)
      if (g.Symop[k].Rotation == Identity && g.MSymop[k].Phase < 0) g.Anti_Latt.push_back(g.Symop[k].Translation);
  }
  g.Num_ALat = static_cast<int>(g.Anti_Latt.size());

  // Centre of symmetry: the inversion without time reversal among the listed operators.
  g.Centred = 0;
  g.Centre_Coord = {};
  int last = -1;
  for (int k = 0; k < listed; ++k) {
    const auto& op = g.Symop[k];
    if (op.Rotation != Minus_Identity || g.MSymop[k].Phase <= 0) continue;
    g.Centred = 1;
    last = k;
    if (std::fabs(op.Translation[0]) + std::fabs(op.Translation[1]) + std::fabs(op.Translation[2]) < 0.001f) {
      g.Centred = 2;
      break;
    }
  }
  g.Num_Ops = listed;
  if (g.Centred == 0) {
    g.Centre_Text = "Non-Centrosymmetric";
  } else if (g.Centred == 1) {
    g.Centre_Text = "Centrosymmetric, -1 not @the origin";
    for (int c = 0; c < 3; ++c) g.Centre_Coord[c] = 0.5f * g.Symop[last].Translation[c];
  } else {
    g.Centre_Text = "Centrosymmetric, -1@the origin";
    g.Num_Ops = listed / 2;
  }
  return true;
}

}  // namespace

void Lookup_Magnetic_Group(std::string_view group_text, std::string_view setting, Magnetic_Space_Group_Type& group,
                           std::optional<std::string_view> parent, std::optional<bool> mxmymz_notation,
                           std::optional<bool> to_standard) {
  group = Magnetic_Space_Group_Type{};
  Reset_Error_Magnetic();
  Load_Magnetic_Database();
  if (!MagDB_Loaded) {
    Set_Error_Magnetic(Err_MagDB_Mess.empty() ? std::string(" => The magnetic data base could not be read")
                                              : Err_MagDB_Mess);
    return;
  }

  int number = 0;
  if (system::Read_List(group_text, number) == 0) {
    if (number < 1 || number > MagDB_Num_Groups) {
      Set_Error_Magnetic(system::Write_Format("(a,i4,a)", std::string(" => The number of the Shubnikov group: "),
                                              number, std::string(" is illegal!")));
      return;
    }
  } else {
    const std::string_view wanted = strings::Trim_Right(group_text);
    number = 0;
    for (int g = 1; g <= MagDB_Num_Groups && number == 0; ++g) {
      const DB_Group& e = MagDB.Groups[g];
      if (e.BNS_Symbol == wanted || e.OG_Symbol == wanted) number = g;
    }
    if (number == 0) {
      Set_Error_Magnetic(" => The BNS symbol: " + std::string(strings::Trim_Right(group_text)) + " is illegal! ");
      return;
    }
  }

  Magnetic_Space_Group_Type work;
  work.MxMyMz_Notation = mxmymz_notation.value_or(false);
  if (parent) Read_Parent(*parent, work);
  if (!Build_Standard_Group(number, work)) return;

  const std::string_view s = strings::Trim_Right(setting);
  if (!s.empty() && s != "a,b,c;0,0,0") {
    Set_Magnetic_Space_Group(setting, work, group, to_standard);
  } else {
    group = std::move(work);
  }
}

}  // namespace quellix::magnetic
