// Symmetry-element symbols of operations and the operators of a Hermann-Mauguin symbol.
//
// An operation (W, t) of order n has the intrinsic (glide or screw) part
//   g = (1/n) (W^(n-1) + ... + W + I) t
// and its element is the set of points fixed by (W, t - g): (W - I) X = -(t - g).
#include "spacegroups/symmetry_elements.h"

#include <cmath>
#include <algorithm>
#include <cstdlib>

#include "math3d/integer_linear_systems.h"
#include "math3d/primitives.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/rotation_classes.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"

namespace quellix::spacegroups {
namespace {

constexpr float Tol = 0.0002f;
constexpr float Zero_Translation = 0.0006f;

// A line, plane or point in parametric form (see Format_Element_Location).
struct Location {
  Vec3f point{};
  Vec3f coefficients{};
  Vec3i indices{};
};

Vec3f Apply(const Mat3i& w, const Vec3f& v) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i)
    r[i] = static_cast<float>(w[i][0]) * v[0] + static_cast<float>(w[i][1]) * v[1] + static_cast<float>(w[i][2]) * v[2];
  return r;
}

Mat3i Product(const Mat3i& a, const Mat3i& b) {
  Mat3i p{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) p[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return p;
}

Mat3i Minus_Identity(Mat3i w) {
  for (int i = 0; i < 3; ++i) w[i][i] -= 1;
  return w;
}

bool Small(const Vec3f& v, float tol) {
  return std::fabs(v[0]) <= tol && std::fabs(v[1]) <= tol && std::fabs(v[2]) <= tol;
}

bool Integral(const Vec3f& v) {
  for (float x : v)
    if (std::fabs(x - std::nearbyint(x)) > Tol) return false;
  return true;
}

// Points fixed by (W, shift): (W - I) X = -shift.
Location Fixed_Set(const Mat3i& w, const Vec3f& shift) {
  Location loc;
  math3d::Solve_Linear_System_3x3(Minus_Identity(w), Vec3f{-shift[0], -shift[1], -shift[2]}, loc.point,
                                  loc.coefficients, loc.indices);
  return loc;
}

// The axis of a rotation or rotoinversion, written along the direction International Tables
// uses: a body diagonal is taken along [111], [-11-1], [1-1-1] or [-1-11] (the product of its
// components positive), so z,-x,-y is 3+ -x,x,-x rather than 3- x,-x,x. Other axes keep the
// solver's direction, whose first free coordinate grows with the parameter.
Location Axis(const Mat3i& w, const Vec3f& shift) {
  Location axis = Fixed_Set(w, shift);
  float product = 1.0f;
  for (int i = 0; i < 3; ++i) product *= axis.indices[i] != 0 ? axis.coefficients[i] : 0.0f;
  if (product < 0.0f)
    for (float& c : axis.coefficients) c = -c;
  return axis;
}

std::string Loc(const Location& l) {
  std::string text;
  Format_Element_Location(l.point, l.coefficients, l.indices, text);
  return text;
}

std::string Pt(const Vec3f& v) {
  std::string text;
  Format_Element_Location(v, Vec3f{}, Vec3i{}, text);
  return text;
}

// Sense of the rotation about the axis as written by its location: the sign of
// det[P1 - P0, P2 - P0, Q - P0], with P0, P1 the axis points at parameter 0 and 1, P2 a point
// off the axis and Q its image. The determinant's sign does not depend on the metric, so
// fractional coordinates serve. For rotoinversions the rotation part is -W and the sign flips.
char Sense(const Mat3i& w, const Vec3f& t, const Location& axis, bool rotoinversion) {
  Vec3f p0 = axis.point, p1 = axis.point;
  for (int i = 0; i < 3; ++i)
    if (axis.indices[i] != 0) p1[i] += axis.coefficients[i];
  int j = -1;
  for (int i = 0; i < 3 && j < 0; ++i)
    if (p1[i] > 0.0f) j = i;
  // An axis through the origin with no positive coordinate at parameter 1 (a direction such
  // as -x,-x,-x never comes from the solver) still needs a P2 off it: take the first
  // coordinate that is not zero.
  for (int i = 0; i < 3 && j < 0; ++i)
    if (p1[i] != 0.0f) j = i;
  Vec3f p2{0.5f * p1[0], 0.7f * p1[1], 0.5f * p1[2]};
  switch (j) {
    case 0: p2 = {-(0.7f * p1[1] * p1[1] + 0.5f * p1[2] * p1[2]) / p1[0], 0.7f * p1[1], 0.5f * p1[2]}; break;
    case 1: p2 = {0.5f * p1[0], -(0.5f * p1[0] * p1[0] + 0.7f * p1[2] * p1[2]) / p1[1], 0.7f * p1[2]}; break;
    case 2: p2 = {0.5f * p1[0], 0.7f * p1[1], -(0.5f * p1[0] * p1[0] + 0.7f * p1[1] * p1[1]) / p1[2]}; break;
    default: p2 = {0.0f, 0.0f, 0.0f}; break;
  }
  constexpr float bump[3] = {0.5f, 1.0f, 1.5f};
  for (int i = 0; i < 3; ++i)
    if (std::fabs(p2[i] - p0[i]) <= Tol) p2[i] = p2[i] * p2[i] + bump[i];
  Vec3f q = Apply(w, p2);
  for (int i = 0; i < 3; ++i) q[i] += t[i];
  Mat3f m{};
  for (int i = 0; i < 3; ++i) {
    m[0][i] = p1[i] - p0[i];
    m[1][i] = p2[i] - p0[i];
    m[2][i] = q[i] - p0[i];
  }
  const bool positive = math3d::Determinant_Real3(m) > 0.0f;
  return (positive != rotoinversion) ? '+' : '-';
}

// The glide letter of the glide vector g of the reflection part W, as the symmetry-operation
// listings of International Tables name it. The letter is a property of g modulo the lattice
// vectors of the plane, so x-1/2,y,-z is an a glide like x+1/2,y,-z. With u and w the first
// two independent axes or face diagonals lying in the plane (axes first):
//   a, b, c  g = e/2 for an axis e in the plane;
//   n        g = (u + w)/2: (a+b)/2 on a plane normal to c, (a+b+c)/2 on the plane x,x,z;
//   d        g = (+-u +- w)/4;
//   g        anything else, such as (a+b)/2 on the plane x,x,z, or any glide other than c on a
//            hexagonal plane such as x,2x,z.
// A double glide plane (e) is a plane holding two such operations; a single operation shows
// one of its glides.
char Glide_Letter(const Mat3i& w, const Vec3f& g) {
  // Axes, then face diagonals: the directions the named glides are built from.
  static constexpr Vec3i directions[] = {{1, 0, 0}, {0, 1, 0},  {0, 0, 1}, {1, 1, 0}, {1, -1, 0},
                                         {0, 1, 1}, {0, 1, -1}, {1, 0, 1}, {1, 0, -1}};
  auto in_plane = [&](const Vec3i& d) {
    for (int i = 0; i < 3; ++i)
      if (w[i][0] * d[0] + w[i][1] * d[1] + w[i][2] * d[2] != d[i]) return false;
    return true;
  };
  auto matches = [&](const Vec3i& d1, int s1, const Vec3i& d2, int s2, float f) {
    Vec3f diff{};
    for (int i = 0; i < 3; ++i) diff[i] = g[i] - f * static_cast<float>(s1 * d1[i] + s2 * d2[i]);
    return Integral(diff);
  };
  static constexpr char axis_letter[3] = {'a', 'b', 'c'};
  for (int k = 0; k < 3; ++k)
    if (in_plane(directions[k]) && matches(directions[k], 1, directions[k], 0, 0.5f)) return axis_letter[k];

  const Vec3i* u = nullptr;
  const Vec3i* v = nullptr;
  for (const Vec3i& d : directions) {
    if (!in_plane(d)) continue;
    if (u == nullptr) {
      u = &d;
    } else if (math3d::Cross_Product_Int(*u, d) != Vec3i{0, 0, 0}) {
      v = &d;
      break;
    }
  }
  if (u == nullptr || v == nullptr) return 'g';
  if (matches(*u, 1, *v, 1, 0.5f)) return 'n';
  for (int s1 : {1, -1})
    for (int s2 : {1, -1})
      if (matches(*u, s1, *v, s2, 0.25f)) return 'd';
  return 'g';
}

}  // namespace

void Format_Element_Location(const Vec3f& point, const Vec3f& coefficients, const Vec3i& indices, std::string& text) {
  Vec3f c = coefficients;
  for (int i = 0; i < 3; ++i)
    if (strings::Write_Real_As_Fraction(coefficients[i]).find("1/2") != std::string::npos) {
      for (float& x : c) x *= 2.0f;
      break;
    }
  auto without_plus = [](std::string s) {
    if (!s.empty() && s[0] == '+') s.erase(0, 1);
    return s;
  };
  static constexpr char letters[4] = {' ', 'x', 'y', 'z'};
  text.clear();
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(c[i]) <= Tol) {
      text += without_plus(strings::Write_Real_As_Fraction(point[i]));
    } else {
      std::string factor = strings::Write_Real_As_Fraction(c[i]);
      if (std::fabs(std::fabs(c[i]) - 1.0f) <= Tol) {
        if (factor.starts_with("+1")) factor.erase(0, 2);
        else if (factor.starts_with("-1")) factor.erase(1, 1);
      } else {
        factor = without_plus(factor);
      }
      text += factor;
      if (indices[i] >= 1 && indices[i] <= 3) text += letters[indices[i]];
      if (point[i] != 0.0f) text += strings::Write_Real_As_Fraction(point[i]);
    }
    if (i < 2) text += ", ";
  }
  text = std::string(strings::Trim_Right(strings::Remove_Blanks(text)));
}

void Describe_Symmetry_Element(const Mat3i& rotation, const Vec3f& translation, std::string& symbol) {
  symbol.clear();
  Reset_Error_Symmetry();
  const Mat3i& w = rotation;
  const Vec3f& t = translation;
  const int n = Find_Rotation_Order(w);
  auto order_text = [&](int order, char sense) {
    symbol = std::to_string(order);
    if (sense != ' ') symbol += sense;
  };

  switch (n) {
    case 1:
      if (std::fabs(t[0]) + std::fabs(t[1]) + std::fabs(t[2]) <= Zero_Translation) symbol = "1";
      else symbol = "t (" + Pt(t) + ")";
      return;
    case -1: symbol = "-1 " + Pt(Vec3f{0.5f * t[0], 0.5f * t[1], 0.5f * t[2]}); return;
    case -2: {
      Vec3f s = Apply(w, t);
      for (int i = 0; i < 3; ++i) s[i] += t[i];
      if (Small(s, Tol)) {
        symbol = "m " + Loc(Fixed_Set(w, t));
        return;
      }
      const Vec3f g{0.5f * s[0], 0.5f * s[1], 0.5f * s[2]};
      const Vec3f l{t[0] - g[0], t[1] - g[1], t[2] - g[2]};
      const char letter = Glide_Letter(w, g);
      symbol = std::string(1, letter) + " ";
      if (letter == 'n' || letter == 'd' || letter == 'g') symbol += "(" + Pt(g) + ") ";
      symbol += Loc(Fixed_Set(w, l));
      return;
    }
    case 2:
    case 3:
    case 4:
    case 6: {
      Vec3f s = t;
      Mat3i power = w;  // W^k
      for (int k = 1; k < n; ++k) {
        const Vec3f wt = Apply(power, t);
        for (int i = 0; i < 3; ++i) s[i] += wt[i];
        power = Product(power, w);
      }
      const bool screw = !Small(s, Tol);
      Vec3f g{};
      if (screw)
        for (int i = 0; i < 3; ++i) g[i] = s[i] / static_cast<float>(n);
      const Location axis = Axis(w, Vec3f{t[0] - g[0], t[1] - g[1], t[2] - g[2]});
      order_text(n, n == 2 ? ' ' : Sense(w, t, axis, false));
      if (screw) symbol += " (" + Pt(g) + ")";
      symbol += " " + Loc(axis);
      return;
    }
    case -3:
    case -4:
    case -6: {
      const Location centre = Fixed_Set(w, t);
      Vec3f t2 = Apply(w, t);
      for (int i = 0; i < 3; ++i) t2[i] += t[i];
      const Location axis = Axis(Product(w, w), t2);
      order_text(n, Sense(w, t, axis, true));
      symbol += " " + Loc(axis) + "; " + Pt(centre.point);
      return;
    }
    default: return;
  }
}

void Describe_Symmetry_Operator(const Symmetry_Operator_Type& op, std::string& symbol) {
  Describe_Symmetry_Element(op.Rotation, op.Translation, symbol);
}

void Describe_Operator_Text(std::string_view text, std::string& symbol) {
  Mat3i rotation{};
  Vec3f translation{};
  Parse_Operator_Text(text, 0, rotation, &translation);
  Describe_Symmetry_Element(rotation, translation, symbol);
}

void Get_Operators_For_HM_Symbol(const Spg_Type& group, std::vector<std::string>& texts, std::vector<int>& numbers,
                                 int& count) {
  texts.clear();
  numbers.clear();
  count = 0;
  // The symbol without its lattice letter and without an origin or axis suffix.
  std::string_view symbol = group.HM_Symbol.size() > 1 ? std::string_view(group.HM_Symbol).substr(1) : "";
  if (const std::size_t colon = symbol.find(':'); colon != std::string_view::npos) symbol = symbol.substr(0, colon);

  // Up to three blank-separated parts, each split at "/" into two components.
  std::vector<std::string> components;
  for (int part = 0; part < 3; ++part) {
    const std::size_t first = symbol.find_first_not_of(' ');
    if (first == std::string_view::npos) break;
    symbol = symbol.substr(first);
    std::size_t end = symbol.find(' ');
    std::string_view word = symbol.substr(0, end == std::string_view::npos ? symbol.size() : end);
    symbol = end == std::string_view::npos ? std::string_view{} : symbol.substr(end);
    const std::size_t slash = word.find('/');
    if (slash == std::string_view::npos) {
      components.emplace_back(word.substr(0, 6));
    } else {
      components.emplace_back(word.substr(0, std::min<std::size_t>(slash, 6)));
      components.emplace_back(word.substr(slash + 1, 6));
    }
  }
  std::erase_if(components, [](const std::string& c) { return c.empty() || c[0] == '1'; });
  // A screw is matched by any rotation or screw of its order.
  for (std::string& c : components)
    if (c.size() == 2 && (c[0] == '2' || c[0] == '3' || c[0] == '4' || c[0] == '6') && c[1] >= '1' && c[1] < c[0])
      c.resize(1);

  count = static_cast<int>(components.size());
  numbers.assign(components.size(), -1);
  texts.assign(components.size(), std::string());
  std::vector<bool> found(components.size(), false);
  int remaining = count;
  const int multiplicity = std::min<int>(group.Multiplicity, static_cast<int>(group.Operator_Texts.size()));
  std::string description;
  for (int i = 1; i < multiplicity && remaining > 0; ++i) {
    Describe_Operator_Text(group.Operator_Texts[i], description);
    std::string_view kind(description);
    kind = kind.substr(0, std::min<std::size_t>(kind.find(' '), 6));
    for (std::size_t j = 0; j < components.size(); ++j) {
      if (found[j] || kind.find(components[j]) == std::string_view::npos) continue;
      found[j] = true;
      numbers[j] = i;
      texts[j] = group.Operator_Texts[i];
      --remaining;
      break;
    }
  }
}

std::string Operator_Symbol_Line(int number, std::string_view operator_text, std::string_view symbol) {
  std::string line = system::Write_Format("(a,i4,a)", "SymmOp", number, ":");
  line.resize(13, ' ');
  line += operator_text;
  // The symbol stands from column 45, or one blank after a longer operator text.
  if (line.size() < 44) line.resize(44, ' ');
  else line += ' ';
  return line.append("Symbol: ").append(symbol);
}

}  // namespace quellix::spacegroups
