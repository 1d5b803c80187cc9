// Texts of magnetic operators, Seitz symbols and setting transformations.
#include "spacegroups/magnetic_operator_text.h"

#include <algorithm>
#include <cmath>

#include "math3d/primitives.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/point_rotations.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"

namespace quellix::spacegroups {
namespace {

// Translations of Seitz symbols and their three-character texts, tried in this order.
struct Seitz_Fraction {
  float value;
  std::string_view text;
};
// The values lie much further apart than the 2e-4 used in the search, so at most one entry can
// match a component.
constexpr Seitz_Fraction Seitz_Fractions[16] = {
    {0.0f, " 0 "},   {0.5f, "1/2"},   {1.0f / 3.0f, "1/3"}, {2.0f / 3.0f, "2/3"},
    {0.25f, "1/4"},  {0.75f, "3/4"},  {1.0f / 6.0f, "1/6"}, {5.0f / 6.0f, "5/6"},
    {0.125f, "1/8"}, {0.375f, "3/8"}, {0.625f, "5/8"},      {0.875f, "7/8"},
    {1.0f, "1  "},   {2.0f, "2  "},   {3.0f, "3  "},        {4.0f, "4  "}};

// Builds a new string because the replacement may be longer than the one character it stands for;
// inserted text is not scanned again.
void Replace_All(std::string& text, char from, std::string_view to) {
  std::string out;
  for (char c : text) {
    if (c == from) out += to;
    else out += c;
  }
  text = std::move(out);
}

// The letters x, y, z of an operator text replaced by three others (u,v,w or a,b,c).
std::string Relettered(std::string text, char x, char y, char z) {
  for (char& c : text) {
    // The else-if chain replaces each character at most once, so a letter just written is not
    // taken for another one to replace.
    if (c == 'x') c = x;
    else if (c == 'y') c = y;
    else if (c == 'z') c = z;
  }
  return text;
}

// A component left empty (a zero row) becomes "0"; then every blank goes.
std::string Complete_Components(std::string_view text) {
  text = strings::Trim_Right(text);
  std::string out;
  out.reserve(text.size() + 3);
  if (!text.empty() && text[0] == ',') out.push_back('0');
  // With three components one search is enough: an empty middle one shows as the first ",,", and
  // the tests before and after the loop fill empty ends. The text ",," has all three empty and
  // becomes "0,0,0".
  const std::size_t pair = text.find(",,");
  for (std::size_t i = 0; i < text.size(); ++i) {
    out.push_back(text[i]);
    if (i == pair) out.push_back('0');
  }
  if (!text.empty() && text.back() == ',') out.push_back('0');
  std::erase(out, ' ');
  return out;
}

// "c1,c2,c3," from the fraction texts of the three components.
std::string Fraction_List(const Vec3f& v) {
  std::string list;
  // A comma follows the third fraction too, and each caller has to drop or overwrite it.
  for (int i = 0; i < 3; ++i) list += strings::Write_Real_As_Fraction(v[i]) + ",";
  return list;
}

}  // namespace

void Format_Seitz_Symbol(int n, const Vec3f& t, std::string& text) {
  // The number n indexes the list directly, so it must lie in 1..24 on hexagonal axes and in 1..48
  // otherwise.
  std::string_view xyz = Current_Hexagonal_Axes ? Hexagonal_Operations[n - 1].Xyz : Cubic_Operations[n - 1].Xyz;
  xyz = xyz.substr(1, xyz.size() - 2);  // without the parentheses
  text.assign(1, '{');
  text.append(xyz);
  text.push_back('|');
  for (int i = 0; i < 3; ++i) {
    const float a = std::fabs(t[i]);
    // The absolute value is matched and the sign written apart, so -0.25 gives "-1/4" and 0.25
    // gives " 1/4". Nothing is reduced to the cell first.
    const auto f = std::find_if(std::begin(Seitz_Fractions), std::end(Seitz_Fractions),
                                [&](const Seitz_Fraction& s) { return std::fabs(s.value - a) <= 2.0e-4f; });
    if (f == std::end(Seitz_Fractions)) continue;
    text += t[i] < 0.0f ? '-' : ' ';
    text += f->text;
  }
  text += '}';
}

void Format_Point_Op_Name(int n, int time_reversal, const Vec3f& t, std::string& text) {
  const std::string_view label =
      Current_Hexagonal_Axes ? Hexagonal_Database_Labels[n - 1] : Cubic_Database_Labels[n - 1];
  std::string list = Fraction_List(t);
  list.pop_back();
  // Any plus sign becomes a blank here and goes with the other blanks in the erase below, while a
  // minus stays.
  Replace_All(list, '+', " ");
  text.assign(1, '(');
  text.append(label).append(1, '|').append(list).append(1, ')');
  std::erase(text, ' ');
  if (time_reversal == -1) text.push_back('\'');
}

void Format_Magnetic_Operator_Text(const Mat3i& rotation, const Mat3i& moment_rotation, const Vec3f& t,
                                   std::string& text, bool moment_form, int* time_reversal) {
  const std::string s1 = Complete_Components(Format_Operator_Text(rotation, t));
  const std::string s2 = Complete_Components(Relettered(Format_Operator_Text(moment_rotation, Vec3f{}), 'u', 'v', 'w'));
  // The mirror diag(1,1,-1) has determinant -1, so the moment rotation diag(-1,-1,1) equals det
  // times the rotation and gives +1. The moment rotation diag(1,1,-1) differs and gives -1, as
  // does any matrix that fails the test, not just the exact negative.
  const int det = math3d::Determinant_Int3(rotation);
  bool axial = true;  // moment rotation = det(W) W: the operator keeps time
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (moment_rotation[i][j] != det * rotation[i][j]) axial = false;
  const int sign = axial ? 1 : -1;
  if (moment_form) {
    std::string s3;
    for (char c : s2) {
      if (c == 'u') s3 += "mx";
      else if (c == 'v') s3 += "my";
      else if (c == 'w') s3 += "mz";
      else s3 += c;
    }
    text.assign(s1).append(1, ' ').append(s3).append(sign > 0 ? " +1" : " -1");
  } else {
    text.assign(1, '(');
    text.append(s1).append(1, ';').append(s2).append(1, ')');
  }
  if (time_reversal != nullptr) *time_reversal = sign;
}

void Format_Transformation_Text(const Mat3i& matrix, const Vec3f& origin, std::string& text, bool basis_first) {
  const std::string basis =
      std::string(strings::Trim_Right(Relettered(Format_Operator_Text(matrix, Vec3f{}), 'a', 'b', 'c')));
  std::string shift = Fraction_List(origin);
  // The comma after the third fraction turns into the semicolon of the origin-first form; the
  // basis-first form writes its own separator and pops this one.
  shift.back() = ';';
  Replace_All(shift, '+', " ");
  std::erase(shift, ' ');
  text.assign(1, '(');
  if (basis_first) {
    shift.pop_back();
    text.append(basis).append("; ").append(shift).append(1, ')');
  } else {
    text.append(shift).append(1, ' ').append(basis).append(1, ')');
  }
}

void Format_Translation_Text(const Vec3f& v, std::string& text) {
  std::string list = Fraction_List(v);
  list.pop_back();
  // Unlike the other writers of fraction lists here, this one erases no blanks, so the blank put
  // for a plus survives.
  Replace_All(list, '+', " ");
  text.assign(1, '(');
  text.append(strings::Trim_Right(list)).append(1, ')');
}

}  // namespace quellix::spacegroups
