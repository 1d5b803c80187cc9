// Tabulated setting conventions of the 230 space groups.
#include "settings/setting_conventions.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math3d/primitives.h"
#include "settings/small_matrix_ops.h"
#include "sgtables/point_operator_table.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace quellix::settings {
namespace {

namespace sg = spacegroups;

constexpr std::size_t Text_Width = 35;

// A coordinate change x' = R x + t.
struct Affine {
  Mat3d R{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  Vec3d t{};
};

Affine Compose(const Affine& a, const Affine& b) {  // a after b
  Affine c;
  c.R = Multiply(a.R, b.R);
  const Vec3d at = Multiply(a.R, b.t);
  for (int i = 0; i < 3; ++i) c.t[i] = at[i] + a.t[i];
  return c;
}

// A translation component in units of 1/24, brought into 0..23.
int Twenty_Fourths(double t) {
  const int n = static_cast<int>(std::lround(24.0 * t));
  return ((n % 24) + 24) % 24;
}

// The table text of the change from IT to the convention; null for "IT" itself and for a
// code that is none of the five.
const std::string* Table_Text(const sgtables::Point_Operator_Entry& entry, std::string_view code) {
  if (code == "ML") return &entry.ML_Transform;
  if (code == "KO") return &entry.KO_Transform;
  if (code == "BC") return &entry.BC_Transform;
  if (code == "ZA") return &entry.ZA_Transform;
  return nullptr;
}

bool Is_Known_Convention(std::string_view code) {
  return code == "IT" || code == "ML" || code == "KO" || code == "BC" || code == "ZA";
}

// Reads a table text into a coordinate change, its translation taken in units of 1/24 within
// the cell (-1/4 is 3/4). False with the module error set when the text is not an operator.
bool Read_Transformation(const std::string& text, Affine& change) {
  Mat3i rotation{};
  Vec3f translation{};
  sg::Parse_Operator_Text(text, 0, rotation, &translation);
  if (sg::Symmetry_Error_Flag) return false;
  change.R = Convert<double>(rotation);
  for (int i = 0; i < 3; ++i) change.t[i] = Twenty_Fourths(translation[i]) / 24.0;
  return true;
}

// The inverse change; false with "Inversion Matrix Failed" for a singular matrix. The table
// holds changes of determinant 2 (to a primitive cell of a centred lattice), whose inverse is
// no integer matrix: it is kept exact here instead of being rounded.
bool Invert(const Affine& change, Affine& inverse) {
  Mat3f r = Convert<float>(change.R);
  Mat3f ri{};
  int failure = 0;
  math3d::Invert_Matrix3(r, ri, failure);
  if (failure != 0) {
    sg::Set_Symmetry_Error("Inversion Matrix Failed");
    return false;
  }
  inverse.R = Convert<double>(ri);
  const Vec3d s = Multiply(inverse.R, change.t);
  for (int i = 0; i < 3; ++i) inverse.t[i] = -s[i];
  return true;
}

}  // namespace

void Change_SpaceGroup_Convention(std::string_view from, std::string_view to, sg::Spg_Type& group, std::string& text1,
                                  std::string& text2) {
  sg::Reset_Error_Symmetry();
  sgtables::Load_Point_Operator_Table();
  text1.assign(Text_Width, ' ');
  text2.assign(Text_Width, ' ');
  const std::string from_code = strings::Make_Upper_Case(strings::Fit_Text(from, 2));
  const std::string to_code = strings::Make_Upper_Case(strings::Fit_Text(to, 2));

  if (strings::Len_Trim(from_code) == 0 || strings::Len_Trim(to_code) == 0) {
    sg::Set_Symmetry_Error(" Blank Option");
    return;
  }
  if (group.Group_Number < 1 || group.Group_Number > 230) {
    sg::Set_Symmetry_Error(" Space Group Not Defined...");
    return;
  }
  // An unknown code would otherwise act as the identity and pass for a change that was made.
  for (const std::string& code : {from_code, to_code})
    if (!Is_Known_Convention(code)) {
      sg::Set_Symmetry_Error(" Unknown Option: " + code);
      return;
    }

  group.Setting_Type = "Changed from " + from_code + " to " + to_code;
  if (from_code == to_code) return;

  // f: from-convention to IT; t: IT to the to-convention.
  const auto& entry = sgtables::Point_Operator_Table[group.Group_Number - 1];
  Affine f, f_inverse, t, t_inverse;
  if (const std::string* text = Table_Text(entry, from_code)) {
    strings::Assign_Fixed(text1, *text);
    if (!Read_Transformation(*text, f_inverse) || !Invert(f_inverse, f)) return;
  }
  if (const std::string* text = Table_Text(entry, to_code)) {
    strings::Assign_Fixed(text1, *text);
    if (!Read_Transformation(*text, t) || !Invert(t, t_inverse)) return;
  }
  const Affine p = Compose(t, f);                  // from-convention to to-convention
  const Affine q = Compose(f_inverse, t_inverse);  // its inverse
  Mat3f shown = Convert<float>(p.R);
  Vec3f shown_shift{};
  for (int i = 0; i < 3; ++i) shown_shift[i] = Twenty_Fourths(p.t[i]) / 24.0f;
  strings::Assign_Fixed(text2, sg::Format_Matrix_Text(shown, shown_shift));

  // Every operator W becomes P W Q; all are computed before the group is touched.
  const int count = std::min(group.Multiplicity, static_cast<int>(group.Operators.size()));
  std::vector<sg::Symmetry_Operator_Type> changed(count);
  for (int k = 0; k < count; ++k) {
    Affine w;
    w.R = Convert<double>(group.Operators[k].Rotation);
    for (int i = 0; i < 3; ++i) w.t[i] = Twenty_Fourths(group.Operators[k].Translation[i]) / 24.0;
    const Affine w2 = Compose(p, Compose(w, q));
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) {
        const double r = std::round(w2.R[i][j]);
        if (std::fabs(w2.R[i][j] - r) > 1.0e-4) {
          sg::Set_Symmetry_Error(" Non-integer rotation in the new convention");
          return;
        }
        changed[k].Rotation[i][j] = static_cast<int>(r);
      }
      changed[k].Translation[i] = static_cast<float>(Twenty_Fourths(w2.t[i])) / 24.0f;
    }
  }
  if (static_cast<int>(group.Operator_Texts.size()) < count) group.Operator_Texts.resize(count);
  for (int k = 0; k < count; ++k) {
    group.Operators[k] = changed[k];
    group.Operator_Texts[k] = sg::Format_Operator_Text(changed[k].Rotation, changed[k].Translation);
  }
}

}  // namespace quellix::settings
