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
  std::array<int, 3> source{0, 1, 2};     // the component whose parameter it takes; -1: fixed at 0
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
      c.source[u] = c.source[w];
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
      c.source[w] = c.source[u];
      c.derived[w] = rr;
      m[w] = m[u] * rr;
      defaults();
      c.text[w] = Ratio_Text(static_cast<int>(q), u);
    }
  }
}

// The equations (Rot - I) m = 0 of the moments that every operator of the site keeps.
using Moment_Equations = std::vector<std::array<double, 3>>;

Moment_Equations Site_Equations(const Magnetic_Space_Group_Type& group, const std::vector<int>& ops, int order) {
  Moment_Equations rows;
  for (int k = 0; k < order; ++k) {
    const int n = ops[k];
    if (n < 0 || n >= group.Multip) continue;
    const Mat3i& R = group.MSymop[n].Rot;
    for (int i = 0; i < 3; ++i)
      rows.push_back({static_cast<double>(R[i][0] - (i == 0)), static_cast<double>(R[i][1] - (i == 1)),
                      static_cast<double>(R[i][2] - (i == 2))});
  }
  return rows;
}

// Reduced echelon form of the equations, the pivots sought in the columns in the order given;
// returns the rank, and pivot_row[c] the row whose pivot is column c (-1: a free column).
int Echelon(Moment_Equations& a, const std::array<int, 3>& columns, std::array<int, 3>& pivot_row) {
  pivot_row.fill(-1);
  std::size_t rank = 0;
  for (int c : columns) {
    if (rank == a.size()) break;
    std::size_t p = rank;
    for (std::size_t i = rank; i < a.size(); ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
    if (std::fabs(a[p][c]) < 1e-9) continue;
    std::swap(a[p], a[rank]);
    const double lead = a[rank][c];
    for (double& v : a[rank]) v /= lead;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i == rank) continue;
      const double f = a[i][c];
      for (int j = 0; j < 3; ++j) a[i][j] -= f * a[rank][j];
    }
    pivot_row[c] = static_cast<int>(rank++);
  }
  return static_cast<int>(rank);
}

// Components tied as codes can tie them: each free, fixed at zero, or a multiple of a free one.
struct Moment_Relations {
  std::array<int, 3> source{0, 1, 2};  // -1: fixed
  std::array<double, 3> ratio{1, 1, 1};
};

// True when the relations give exactly the moments the site keeps: as many free components as
// the equations leave free dimensions, every tie to a free one, and every parameter's direction
// a solution.
bool Gives_Site_Moments(const Moment_Relations& rel, const Moment_Equations& equations) {
  Moment_Equations a = equations;
  std::array<int, 3> pivots{};
  const int rank = Echelon(a, {0, 1, 2}, pivots);
  int free = 0;
  for (int s = 0; s < 3; ++s) {
    const int from = rel.source[s];
    if (from >= 0 && rel.source[from] != from) return false;
    if (from != s) continue;
    ++free;
    std::array<double, 3> v{};
    for (int i = 0; i < 3; ++i)
      if (rel.source[i] == s) v[i] = rel.ratio[i];
    for (const auto& row : equations)
      if (std::fabs(row[0] * v[0] + row[1] * v[1] + row[2] * v[2]) > 1e-6) return false;
  }
  return free == 3 - rank;
}

// The relations of the site's moments read off the equations, a component depending on one free
// component at most; of the orders of the columns, earlier components kept free first, the first
// that gives integer multipliers (as 2a, -b) is taken, else the first that can be written at all.
// False when no order gives codes (a component would need two free ones).
bool Exact_Relations(const Moment_Equations& equations, Moment_Relations& relations) {
  static constexpr std::array<std::array<int, 3>, 6> orders = {
      {{2, 1, 0}, {2, 0, 1}, {1, 2, 0}, {1, 0, 2}, {0, 2, 1}, {0, 1, 2}}};
  bool found = false;
  for (const auto& columns : orders) {
    Moment_Equations a = equations;
    std::array<int, 3> pivot_row{};
    Echelon(a, columns, pivot_row);
    Moment_Relations rel;
    bool writable = true, integral = true;
    for (int i = 0; i < 3 && writable; ++i) {
      if (pivot_row[i] < 0) continue;  // free
      const auto& row = a[pivot_row[i]];
      rel.source[i] = -1;
      rel.ratio[i] = 0.0;
      for (int f = 0; f < 3; ++f) {
        if (f == i || pivot_row[f] >= 0 || std::fabs(row[f]) < 1e-9) continue;
        if (rel.source[i] >= 0) writable = false;
        rel.source[i] = f;
        rel.ratio[i] = -row[f];
      }
      const double r = std::fabs(rel.ratio[i]);
      if (rel.source[i] >= 0 && (r < 1.0 - 1e-9 || std::fabs(r - std::round(r)) > 1e-9)) integral = false;
    }
    if (!writable) continue;
    if (!found || integral) relations = rel;
    found = true;
    if (integral) return true;
  }
  return found;
}

// The listing text of a component from its relation: "a", "0", "-b", " 2a", "a/2".
std::string Relation_Text(const Moment_Relations& rel, int i) {
  const int s = rel.source[i];
  if (s < 0) return "0";
  const double r = rel.ratio[i];
  const std::string letter(1, Axis_Letter[s]);
  if (std::fabs(r - 1.0) < 1e-6) return letter;
  if (std::fabs(r + 1.0) < 1e-6) return "-" + letter;
  const long q = std::lround(r);
  if (std::fabs(r - static_cast<double>(q)) < 1e-6) return Ratio_Text(static_cast<int>(q), s);
  const long inverse = std::lround(1.0 / std::fabs(r));
  return (r < 0 ? "-" : "") + letter + "/" + (inverse < 10 ? std::to_string(inverse) : std::string("*"));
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
  // A component is refined when its code carries a parameter with a multiplier that is not 0,
  // or marks it for a new parameter (a multiplier above 0.001 without one).
  std::array<bool, 3> refined{};
  for (int i = 0; i < 3; ++i) {
    c.number[i] = static_cast<int>(std::fabs(codes[i]) / 10.0f);
    c.given[i] = std::fmod(codes[i], 10.0f);
    refined[i] = c.number[i] >= 1 ? c.given[i] != 0.0f : std::fabs(c.given[i]) > 0.001f;
    if (c.number[i] < 1 && refined[i]) c.number[i] = ++parameter_count;
  }
  if (!(std::fabs(codes[0]) + std::fabs(codes[1]) + std::fabs(codes[2]) > 0.001f)) return;
  const std::array<int, 3> decoded = c.number;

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
  const Vec3f given_moment = moment;
  auto fix = [&](int i) {
    c.number[i] = 0;
    c.derived[i] = 0;
    c.source[i] = -1;
    m[i] = 0;
  };
  auto texts = [&](const char* a, const char* b, const char* d) { c.text = {a, b, d}; };
  if (X == Y && Y == Z) {
    texts("a", "a", "a");
    c.number[1] = c.number[2] = c.number[0];
    c.source[1] = c.source[2] = 0;
    if (X == 0) {
      fix(0), fix(1), fix(2);
      texts("0", "0", "0");
    } else {
      m[1] = m[2] = m[0];
    }
  } else if (X == Y) {
    texts("a", "a", "c");
    c.number[1] = c.number[0];
    c.source[1] = 0;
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
        c.source[2] = 0;
        m[2] = -m[0];
        c.derived[2] = -1;
        texts("a", "a", "-a");
      }
    }
  } else if (X == Z) {
    texts("a", "b", "a");
    c.number[2] = c.number[0];
    c.source[2] = 0;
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
        c.source[1] = 0;
        m[1] = -m[0];
        c.derived[1] = -1;
        texts("a", "-a", "a");
      }
    }
  } else if (Y == Z) {
    texts("a", "b", "b");
    c.number[2] = c.number[1];
    c.source[2] = 1;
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
        c.source[0] = 1;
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

  // The rules read the images of one test vector, which may meet a relation of the site by chance
  // ((17,7,5) gives (5,-5,5) on a site that keeps (mx,-mx,mz), and mz was tied to mx). The
  // relations stand only when they give exactly the moments that the site's operators keep;
  // otherwise they are taken from those moments themselves. Where codes cannot give those moments
  // (a component following two free ones, which no site of a standard setting has), the rules'
  // constraints stand.
  const Moment_Equations equations = Site_Equations(group, ops, order);
  Moment_Relations rules;
  for (int i = 0; i < 3; ++i) {
    rules.source[i] = c.source[i];
    rules.ratio[i] = c.source[i] < 0 ? 0.0 : c.derived[i];
  }
  Moment_Relations exact;
  if (!Gives_Site_Moments(rules, equations) && Exact_Relations(equations, exact)) {
    for (int i = 0; i < 3; ++i) {
      const int from = exact.source[i];
      c.source[i] = from;
      c.number[i] = from < 0 ? 0 : decoded[from];
      c.derived[i] = static_cast<float>(exact.ratio[i]);
      m[i] = from < 0 ? 0.0f : static_cast<float>(exact.ratio[i]) * given_moment[from];
      c.text[i] = Relation_Text(exact, i);
    }
  }

  // A component tied to one that is not refined has no parameter to follow: it stays fixed too
  // (a bare multiplier would get a parameter of its own later and break the tie).
  for (int i = 0; i < 3; ++i) {
    if (!refined[i] || strings::Trim_Right(c.text[i]) == "0" || c.number[i] == 0) {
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
