// The group that a space group induces in a new cell.
#include "settings/similar_groups.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "math/comparisons.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "settings/centring_candidates.h"
#include "settings/setting_text.h"
#include "settings/small_matrix_ops.h"
#include "spacegroups/identify_spacegroup.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace quellix::settings {
namespace {

namespace sg = spacegroups;

constexpr std::size_t Generator_Width = 40;
constexpr float One_Sixth = 1.0f / 6.0f;
constexpr float Five_Sixths = 5.0f / 6.0f;

// The translation components that a generator may carry in a cell of a crystal system: 0, or
// from d to m (exactly; no tolerance).
struct Band {
  float d, m;
  bool Admits(const Vec3f& t) const {
    for (float x : t)
      if (x != 0.0f && (x < d || x > m)) return false;
    return true;
  }
};

Band Band_Of_System_Name(std::string_view system, char lattice) {
  if (strings::Equal_Trimmed(system, "Triclinic")) return {0.0f, 1.0f};
  if (strings::Equal_Trimmed(system, "Monoclinic")) return {0.5f, 0.5f};
  if (strings::Equal_Trimmed(system, "Orthorhombic")) return lattice == 'F' ? Band{0.25f, 0.75f} : Band{0.5f, 0.5f};
  if (strings::Equal_Trimmed(system, "Tetragonal") || strings::Equal_Trimmed(system, "Cubic")) return {0.25f, 0.75f};
  if (strings::Equal_Trimmed(system, "Rhombohedral") || strings::Equal_Trimmed(system, "Hexagonal") ||
      strings::Equal_Trimmed(system, "Trigonal"))
    return {One_Sixth, Five_Sixths};
  return {0.5f, 0.5f};
}

Band Band_Of_System_Code(int code, char lattice) {
  switch (code) {
    case 1: return {0.0f, 1.0f};
    case 3: return lattice == 'F' ? Band{0.25f, 0.75f} : Band{0.5f, 0.5f};
    case 4:
    case 7: return {0.25f, 0.75f};
    case 5:
    case 6: return {One_Sixth, Five_Sixths};
    default: return {0.5f, 0.5f};
  }
}

// The centring generators of a lattice letter, appended before any other generator.
void Append_Centring_Generators(char letter, std::vector<std::string>& list) {
  switch (letter) {
    case 'A': list.push_back("x,y+1/2,z+1/2"); break;
    case 'B': list.push_back("x+1/2,y,z+1/2"); break;
    case 'C': list.push_back("x+1/2,y+1/2,z"); break;
    case 'I': list.push_back("x+1/2,y+1/2,z+1/2"); break;
    case 'F':
      list.push_back("x+1/2,y+1/2,z");
      list.push_back("x+1/2,y,z+1/2");
      break;
    case 'R': list.push_back("x+2/3,y+1/3,z+1/3"); break;
    default: break;
  }
}

// The lattice letter of centrings that Deduce_Lattice_Symbol could only call Z: the conventional
// centrings among them decide (two of A, B, C make F; otherwise the last found of A B C I R).
char Letter_Of_Conventional_Centrings(int count, const Centring_Candidates& list) {
  static constexpr std::array<Vec3i, 6> rows = {{{0, 6, 6}, {6, 0, 6}, {6, 6, 0}, {6, 6, 6}, {8, 4, 4}, {4, 8, 8}}};
  static constexpr std::array<int, 6> flag_of_row = {0, 1, 2, 3, 4, 4};  // A B C I R R
  std::array<bool, 5> flags{};
  for (int k = 0; k < count; ++k) {
    const Vec3i twelfths = sg::To_Twelfths(list.vectors[k]);
    for (std::size_t r = 0; r < rows.size(); ++r)
      if (math::Equal_Integer_Vectors(twelfths, rows[r], 3)) {
        flags[flag_of_row[r]] = true;
        break;
      }
  }
  if (static_cast<int>(flags[0]) + static_cast<int>(flags[1]) + static_cast<int>(flags[2]) >= 2) return 'F';
  char letter = 'P';
  static constexpr std::array<char, 5> letters = {'A', 'B', 'C', 'I', 'R'};
  for (std::size_t f = 0; f < flags.size(); ++f)
    if (flags[f]) letter = letters[f];
  return letter;
}

std::string Cut(std::string_view text, std::size_t width) {
  return std::string(strings::Trim_Right(text.substr(0, width)));
}

// Whether a generator keeps the axes apart as its crystal system requires: each axis on itself
// for codes 1 to 3, the third axis apart from the first two for codes 4 to 6.
bool Keeps_Axes(const std::string& text, int code) {
  const std::size_t first = text.find(','), last = text.rfind(',');
  if (first == std::string::npos) return true;
  const std::string_view t(text);
  const std::string_view c1 = t.substr(0, first + 1), c2 = t.substr(first, last - first + 1), c3 = t.substr(last);
  const std::string_view c12 = t.substr(0, last + 1);
  auto has = [](std::string_view s, const char* letters) { return s.find_first_of(letters) != std::string_view::npos; };
  if (code >= 1 && code <= 3) return !(has(c1, "yz") || has(c2, "xz") || has(c3, "xy"));
  if (code >= 4 && code <= 6) return !(has(c12, "z") || has(c3, "xy"));
  return true;
}

void Build(sg::Spg_Type& new_group, const std::vector<std::string>& generators, int n) {
  sg::Set_SpaceGroup("  ", new_group, &generators, n, "GEN");
}

// Builds the group of the generators; a pure translation that is no lattice translation of the
// group's own lattice means the last generator brought in a foreign translation: drop it and
// build again.
void Build_Without_Foreign_Translations(const std::vector<std::string>& generators, sg::Spg_Type& new_group) {
  int n = static_cast<int>(generators.size());
  Build(new_group, generators, n);
  for (int s = 0; s < new_group.Multiplicity && n > 0; ++s) {
    const auto& op = new_group.Operators[s];
    std::string description;
    sg::Describe_Symmetry_Element(op.Rotation, op.Translation, description);
    strings::Adjust_Left(description);
    if (!description.empty() && description[0] == 't' &&
        !sg::Is_Lattice_Translation(op.Translation, std::string(1, new_group.Lattice_Type),
                                    new_group.Centring_Vectors)) {
      --n;
      Build(new_group, generators, n);
      s = -1;
    }
  }
}

}  // namespace

void similar_SG(const Mat3f& matrix, const Vec3f& origin, const sg::Spg_Type& group, sg::Spg_Type& new_group,
                std::optional<std::string_view> option, std::optional<std::string_view> lattice) {
  sg::Reset_Spg(new_group);
  sg::Reset_Error_Symmetry();
  const std::string setting = Cut(Get_Setting_Text(matrix, origin, option), 80);
  const std::string symbol(strings::Trim_Right(strings::Remove_Blanks(strings::Trim_Right(group.HM_Symbol))));

  // x = P x' + o: the columns of P are the new cell edges in old coordinates.
  const Mat3f p = Columns_Are_Axes(option) ? matrix : Transpose(matrix);
  const int det = static_cast<int>(math3d::Determinant_Real3(matrix));
  Mat3f q{};
  int failure = 0;
  math3d::Invert_Matrix3(p, q, failure);
  if (failure != 0) {
    sg::Set_Symmetry_Error("Inversion Matrix Failed on: similar_SG");
    return;
  }

  // Lattice letter of the new cell, given or deduced from the old lattice seen from it.
  char letter = ' ';
  if (lattice) {
    letter = lattice->empty() ? ' ' : lattice->front();
  } else {
    Centring_Candidates candidates;
    if (!Gather_Centring_Candidates(q, det, group, candidates)) {
      sg::Set_Symmetry_Error(sg::Too_Many_Centrings_Message);
      return;
    }
    sg::Deduce_Lattice_Symbol(candidates.count, candidates.vectors, letter);
    if (letter == 'Z') letter = Letter_Of_Conventional_Centrings(candidates.count, candidates);
  }

  // First pass: operators that stay crystallographic in the new cell, with translations of the
  // old group's crystal system.
  std::vector<std::string> generators;
  Append_Centring_Generators(letter, generators);
  const Band first_band = Band_Of_System_Name(group.Crystal_System, letter);
  const int reduced = std::min(group.Num_Reduced_Ops, static_cast<int>(group.Operators.size()));
  for (int i = 1; i < reduced; ++i) {
    const Mat3f w = Convert<float>(group.Operators[i].Rotation);
    const Mat3f w_new = Multiply(Multiply(q, w), p);
    Mat3i rounded{};
    bool unit_entries = true;
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) {
        rounded[r][c] = static_cast<int>(std::lround(w_new[r][c]));
        if (rounded[r][c] < -1 || rounded[r][c] > 1) unit_entries = false;
      }
    if (!unit_entries || !math::Is_Integer_Matrix(w_new)) continue;
    const Vec3f t = Translation_In_New_Cell(q, w, group.Operators[i].Translation, origin);
    if (!first_band.Admits(t)) continue;
    generators.push_back(Cut(sg::Format_Operator_Text(rounded, t), Generator_Width));
  }

  // Second pass, with the crystal system of the kept rotations.
  int code = 1;
  char family = 'a';
  if (!generators.empty()) sg::Deduce_Crystal_System(static_cast<int>(generators.size()), generators, code, family);
  const Band second_band = Band_Of_System_Code(code, letter);
  std::vector<std::string> kept;
  for (const std::string& text : generators) {
    Mat3i rotation{};
    Vec3f t{};
    sg::Parse_Operator_Text(text, 0, rotation, &t);
    if (!second_band.Admits(t) || !Keeps_Axes(text, code)) continue;
    kept.push_back(text);
  }
  generators = std::move(kept);

  // The inversion of a centrosymmetric group, at the origin when its translation is a lattice
  // translation of the new cell. A given letter Z names no centrings here: only whole cells count
  // (the module's current lattice belongs to whatever group was built last).
  if (group.Centre_Code != 1 && reduced < static_cast<int>(group.Operators.size())) {
    const auto& inversion = group.Operators[reduced];
    Vec3f t = Translation_In_New_Cell(q, Convert<float>(inversion.Rotation), inversion.Translation, origin);
    static constexpr std::array<Vec3f, 1> whole_cells{};
    if (sg::Is_Lattice_Translation(t, std::string(1, letter), whole_cells)) t = {0.0f, 0.0f, 0.0f};
    if (second_band.Admits(t))
      generators.push_back(Cut(sg::Format_Operator_Text(inversion.Rotation, t), Generator_Width));
  }

  Build_Without_Foreign_Translations(generators, new_group);

  std::string label = "From(" + symbol + ")";
  if (lattice) label = "From(" + symbol + ") Lat:" + std::string(*lattice);
  new_group.HM_Symbol = Cut(label, 20);
  sg::Identify_SpaceGroup(new_group);
  new_group.Setting_Type = setting;
}

}  // namespace quellix::settings
