// Orbits, site stabilisers and moment constraints under a magnetic space group.
#include "magnetic/magnetic_orbits.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "math/math_state.h"
#include "spacegroups/operator_algebra.h"
#include "math/vector_matrix.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace quellix::magnetic {
namespace {

// Two positions are one site when they differ by a lattice vector.
bool Same_Site(const Vec3f& a, const Vec3f& b) {
  for (int c = 0; c < 3; ++c) {
    const float d = a[c] - b[c];
    if (std::fabs(d - std::round(d)) > math::Math_Tolerance) return false;
  }
  return true;
}

void Orbit(const Vec3f& position, const Vec3f* moment, const Magnetic_Space_Group_Type& group, int& count,
           std::vector<Vec3f>& positions, std::vector<Vec3f>* moments, std::vector<int>* operators) {
  positions.assign(1, position);
  if (moments) moments->assign(1, *moment);
  if (operators) operators->assign(1, 0);
  for (int j = 1; j < group.Multip; ++j) {
    const Vec3f image = math::Reduce_Vector_Modulo_One(spacegroups::Apply_Symmetry_Operator(group.Symop[j], position));
    bool known = false;
    for (const Vec3f& p : positions) known = known || Same_Site(p, image);
    if (known) continue;
    positions.push_back(image);
    if (operators) operators->push_back(j);
    if (moments) {
      // Rot already carries the time reversal (det(R) R, negated for a primed operator): the
      // Phase must not be applied a second time.
      const Moment_Operator_Type& m = group.MSymop[j];
      Vec3f w{};
      for (int a = 0; a < 3; ++a)
        for (int b = 0; b < 3; ++b) w[a] += static_cast<float>(m.Rot[a][b]) * (*moment)[b];
      moments->push_back(w);
    }
  }
  count = static_cast<int>(positions.size());
}

struct Code_Parts {
  std::array<int, 3> number{};            // parameter number p(i)
  std::array<float, 3> given{};           // multiplier g(i) as given
  std::array<float, 3> derived{1, 1, 1};  // multiplier d(i) from the constraints
  std::array<std::string, 3> text{"a", "b", "c"};
};

constexpr char Axis_Letter[3] = {'a', 'b', 'c'};

std::string Ratio_Text(int q, int of) {
  std::string n = std::to_string(q);
  if (n.size() > 2) n = "**";
  return strings::Fit_Text(std::string(2 - n.size(), ' ') + n + Axis_Letter[of], 4);
}

// Component u proportional to component w (integers U, W of the test vector's images).
void Try_Proportional(int u, int w, const std::array<long, 3>& I, Code_Parts& c, Vec3f& m) {
  if (I[u] == 0 || I[w] == 0) return;
  const float r = static_cast<float>(I[u]) / static_cast<float>(I[w]);
  auto defaults = [&] { c.text = {"a", "b", "c"}; };
  if (std::fabs(r) >= 1.0f) {
    const long q = I[u] / I[w];
    if (std::fabs(r - static_cast<float>(q)) < 0.01f) {
      c.number[u] = c.number[w];
      c.derived[u] = r;
      m[u] = m[w] * r;
      defaults();
      c.text[u] = Ratio_Text(static_cast<int>(q), w);
    }
  } else {
    const float rr = 1.0f / r;
    const long q = I[w] / I[u];
    if (std::fabs(rr - static_cast<float>(q)) < 0.01f) {
      c.number[w] = c.number[u];
      c.derived[w] = rr;
      m[w] = m[u] * rr;
      defaults();
      c.text[w] = Ratio_Text(static_cast<int>(q), u);
    }
  }
}

}  // namespace

void Generate_Magnetic_Position_Orbit(const Vec3f& position, const Magnetic_Space_Group_Type& group, int& count,
                                      std::vector<Vec3f>& positions, std::vector<int>* operators) {
  Orbit(position, nullptr, group, count, positions, nullptr, operators);
}

void Generate_Magnetic_Orbit(const Vec3f& position, const Vec3f& moment, const Magnetic_Space_Group_Type& group,
                             int& count, std::vector<Vec3f>& positions, std::vector<Vec3f>& moments,
                             std::vector<int>* operators) {
  Orbit(position, &moment, group, count, positions, &moments, operators);
}

void Get_Magnetic_Stabilizer(const Vec3f& position, const Magnetic_Space_Group_Type& group, int& order,
                             std::vector<int>& operators, std::vector<Vec3f>& translations) {
  operators.assign(1, 0);
  translations.assign(1, Vec3f{});
  for (int i = -1; i <= 1; ++i)
    for (int j = -1; j <= 1; ++j)
      for (int k = -1; k <= 1; ++k) {
        const Vec3f t{static_cast<float>(i), static_cast<float>(j), static_cast<float>(k)};
        for (int n = 1; n < group.Multip; ++n) {
          const Vec3f image = spacegroups::Apply_Symmetry_Operator(group.Symop[n], position);
          float s = 0;
          for (int c = 0; c < 3; ++c) s += std::fabs(image[c] + t[c] - position[c]);
          if (s <= 0.001f) {
            operators.push_back(n);
            translations.push_back(t);
          }
        }
      }
  order = static_cast<int>(operators.size());
}

void Derive_Moment_Codes(const Vec3f& position, Vec3f& moment, const Magnetic_Space_Group_Type& group,
                         int& parameter_count, Vec3f& codes, std::optional<int> stabilizer_order,
                         std::optional<std::span<const int>> stabilizer_operators,
                         std::optional<std::span<const Vec3f>> stabilizer_translations, std::optional<int> unit) {
  Code_Parts c;
  for (int i = 0; i < 3; ++i) {
    c.number[i] = static_cast<int>(std::fabs(codes[i]) / 10.0f);
    c.given[i] = std::fmod(codes[i], 10.0f);
    if (c.number[i] < 1 && std::fabs(c.given[i]) > 0.01f) c.number[i] = ++parameter_count;
  }
  if (std::fabs(codes[0]) + std::fabs(codes[1]) + std::fabs(codes[2]) < 0.01f) return;

  const Vec3f x = math::Reduce_Vector_Modulo_One(position);
  std::vector<int> ops;
  std::vector<Vec3f> shifts;
  int order = 0;
  if (stabilizer_order && stabilizer_operators && stabilizer_translations) {
    order = std::clamp(*stabilizer_order, 0, static_cast<int>(stabilizer_operators->size()));
    ops.assign(stabilizer_operators->begin(), stabilizer_operators->begin() + order);
  } else {
    Get_Magnetic_Stabilizer(x, group, order, ops, shifts);
  }

  // The images of a test vector with no special relation between its components show which
  // components the site symmetry ties together.
  const std::array<int, 3> v{17, 7, 5};
  std::array<long, 3> T{v[0], v[1], v[2]};
  if (unit)
    system::Write_Format_To_Unit(*unit, "(a,i3)", std::string(" => Magnetic stabilizer without identity, order:"),
                                 order);
  for (int k = 1; k < order; ++k) {
    const int n = ops[k];
    if (n < 0 || n >= group.Multip) continue;
    const Mat3i& R = group.MSymop[n].Rot;
    std::array<long, 3> w{};
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) w[a] += R[a][b] * v[b];
    for (int a = 0; a < 3; ++a) T[a] += w[a];
    if (unit)
      system::Write_Format_To_Unit(*unit, "(a,i2,a,t20,a,t55,a,3f8.1)", std::string("     Operator "), k + 1,
                                   std::string(": "), std::string(strings::Trim_Right(group.Symop_Symb[n])),
                                   std::string(strings::Trim_Right(group.MSymop_Symb[n])), static_cast<float>(w[0]),
                                   static_cast<float>(w[1]), static_cast<float>(w[2]));
  }
  const std::array<long, 3> I{1000 * T[0], 1000 * T[1], 1000 * T[2]};
  const long X = I[0], Y = I[1], Z = I[2];
  Vec3f& m = moment;
  auto fix = [&](int i) {
    c.number[i] = 0;
    c.derived[i] = 0;
    m[i] = 0;
  };
  auto texts = [&](const char* a, const char* b, const char* d) { c.text = {a, b, d}; };
  if (X == Y && Y == Z) {
    texts("a", "a", "a");
    c.number[1] = c.number[2] = c.number[0];
    if (X == 0) {
      fix(0), fix(1), fix(2);
      texts("0", "0", "0");
    } else {
      m[1] = m[2] = m[0];
    }
  } else if (X == Y) {
    texts("a", "a", "c");
    c.number[1] = c.number[0];
    if (X == 0) {
      fix(0), fix(1);
      texts("0", "0", "c");
    } else {
      m[1] = m[0];
      if (Z == 0) {
        fix(2);
        texts("a", "a", "0");
      } else if (Z == -X) {
        c.number[2] = c.number[0];
        m[2] = -m[0];
        c.derived[2] = -1;
        texts("a", "a", "-a");
      }
    }
  } else if (X == Z) {
    texts("a", "b", "a");
    c.number[2] = c.number[0];
    if (X == 0) {
      fix(0), fix(2);
      texts("0", "b", "0");
    } else {
      m[2] = m[0];
      if (Y == 0) {
        fix(1);
        texts("a", "0", "a");
      } else if (Y == -X) {
        c.number[1] = c.number[0];
        m[1] = -m[0];
        c.derived[1] = -1;
        texts("a", "-a", "a");
      }
    }
  } else if (Y == Z) {
    texts("a", "b", "b");
    c.number[2] = c.number[1];
    if (Y == 0) {
      fix(1), fix(2);
      texts("a", "0", "0");
    } else {
      m[2] = m[1];
      if (X == 0) {
        fix(0);
        texts("0", "b", "b");
      } else if (X == -Y) {
        c.number[0] = c.number[1];
        m[0] = -m[1];
        c.derived[0] = -1;
        texts("-b", "b", "b");
      }
    }
  } else {
    if (X == 0) {
      fix(0);
      texts("0", "b", "c");
    } else if (Y == 0) {
      fix(1);
      texts("a", "0", "c");
    } else if (Z == 0) {
      fix(2);
      texts("a", "b", "0");
    }
    Try_Proportional(0, 1, I, c, m);
    Try_Proportional(0, 2, I, c, m);
    Try_Proportional(1, 2, I, c, m);
  }

  for (int i = 0; i < 3; ++i) {
    if (std::fabs(c.given[i]) < 0.01f || strings::Trim_Right(c.text[i]) == "0") {
      codes[i] = 0;
      continue;
    }
    const float size = 10.0f * static_cast<float>(std::abs(c.number[i])) + std::fabs(c.derived[i]);
    codes[i] = c.given[i] < 0 ? -size : (c.derived[i] < 0 ? -size : size);
  }
  if (unit) {
    system::Write_Format_To_Unit(*unit, "(a,3f10.4)", std::string("     Codes on Moments     : "), codes[0], codes[1],
                                 codes[2]);
    system::Write_Format_To_Unit(*unit, "(a,3(a4,1x),3f7.3)", std::string("     Codes and multipliers: "),
                                 strings::Fit_Text(c.text[0], 4), strings::Fit_Text(c.text[1], 4),
                                 strings::Fit_Text(c.text[2], 4), c.derived[0], c.derived[1], c.derived[2]);
    system::Write_Format_To_Unit(*unit, "(a,3f12.4)", std::string("     Moment_TOT vector    : "),
                                 static_cast<float>(T[0]), static_cast<float>(T[1]), static_cast<float>(T[2]));
  }
}

}  // namespace quellix::magnetic
