// Lookups of rotations in the point-rotation table.
#include "spacegroups/point_rotations.h"

#include <algorithm>

#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"

namespace quellix::spacegroups {
namespace {

constexpr std::string_view Not_Found = " Try to re-write your S.O. using a rotational part";

// Exact integer comparison, no tolerance. Negating a 3x3 matrix flips the sign of its determinant,
// so a proper rotation and its negative never match the same matrix.
bool Equals_Negated(const Mat3i& a, const Mat3i& b) {
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (a[i][j] != -b[i][j]) return false;
  return true;
}

// The signed search without touching the error state.
int Find(const Mat3i& rotation, int first, int last) {
  // Clamping keeps i - 1 inside the 36-entry table. A range left empty, such as 40 to 50, runs
  // neither loop and gives 0.
  first = std::max(first, 1);
  last = std::min(last, 36);
  // The lowest matching number wins, so in a search over 1 to 36 a rotation found in both sets
  // gets its cubic entry.
  for (int i = first; i <= last; ++i)
    if (Point_Rotation_Matrices[i - 1] == rotation) return i;
  for (int i = first; i <= last; ++i)
    if (Equals_Negated(rotation, Point_Rotation_Matrices[i - 1])) return -i;
  return 0;
}

void Report_Not_Found(int first, int last) {
  std::string text(Not_Found);
  // The bounds are tested as the caller passed them, before Find clamps them: 0 to 24 gets the
  // general text.
  if (first == 1 && last == 24) text += " identical to a S.O. of the space group P m -3 m";
  else if (first == 25 && last == 36) text += " identical to a S.O. of the space group P 6/m m m";
  else text += " identical to a S.O. of the space group P m -3 m or P 6/m m m";
  Set_Symmetry_Error(text);
}

// The operation of a found entry in the list of the current axes.
const Point_Operation_Texts* Operation_For_Axes(const Mat3i& rotation) {
  Reset_Error_Symmetry();
  const int first = Current_Hexagonal_Axes ? 25 : 1;
  const int last = Current_Hexagonal_Axes ? 36 : 24;
  const int f = Find(rotation, first, last);
  if (f == 0) {
    Report_Not_Found(first, last);
    return nullptr;
  }
  // Negatives follow the 24 proper operations: entry 3 reads element 2, entry -3 element 26.
  if (!Current_Hexagonal_Axes) return &Cubic_Operations[f > 0 ? f - 1 : -f + 23];
  // Hexagonal entries start at 25 and their list holds 12 proper operations first: 25 reads
  // element 0, -25 element 12.
  return &Hexagonal_Operations[f > 0 ? f - 25 : -f - 13];
}

}  // namespace

std::string Displacement_Text(std::string_view moment) {
  std::string text(moment);
  std::replace(text.begin(), text.end(), 'M', 'D');
  return text;
}

void Search_Point_Operator(const Mat3i& rotation, int first, int last, int& result) {
  Reset_Error_Symmetry();
  result = Find(rotation, first, last);
  if (result == 0) Report_Not_Found(first, last);
}

void Get_Point_Operator_Label(const Mat3i& rotation, std::string& text) {
  const Point_Operation_Texts* op = Operation_For_Axes(rotation);
  // A failed lookup still gives text of full width, so only the error state tells it from a found
  // label.
  text = op == nullptr ? std::string(14, ' ') : strings::Fit_Text(op->Symbol, 14);
}

void Get_Point_Operator_Symbol(const Mat3i& rotation, std::string& text) {
  const Point_Operation_Texts* op = Operation_For_Axes(rotation);
  text = op == nullptr ? std::string(21, ' ')
                       : strings::Fit_Text(op->Symbol, 14) + " -> " + strings::Fit_Text(op->Code, 3);
}

void Get_Point_Operator_Moment_Text(const Mat3i& rotation, std::string& text) {
  Reset_Error_Symmetry();
  // Both sets are searched whatever the current axes are, unlike in Operation_For_Axes.
  const int f = Find(rotation, 1, 36);
  // Blanked before the test, so a failure leaves no earlier text behind.
  text = std::string(19, ' ');
  if (f == 0) {
    Report_Not_Found(1, 36);
    return;
  }
  const int a = f < 0 ? -f : f;
  if (a <= 24) {
    text = strings::Fit_Text(Cubic_Operations[f > 0 ? f - 1 : -f + 23].Moment, 19);
  } else {
    // A hexagonal rotation is written on hexagonal axes whatever the flag says: its cubic
    // reading would be meaningless.
    text = strings::Fit_Text(Hexagonal_Operations[f > 0 ? f - 25 : -f - 13].Moment, 19);
  }
}

}  // namespace quellix::spacegroups
