// Site-symmetry constraints on the position and displacement codes of one atom.
#include "codes/site_constraints.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "codes/code_arithmetic.h"
#include "math/vector_matrix.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/orbits.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace tarnvale {
namespace {

using quellix::Mat3i;
using quellix::spacegroups::Spg_Type;
namespace sys = quellix::system;

// The site symmetry to work with: the caller's when complete, else found from the reduced
// position.
struct Site {
  int order = 1;
  std::array<int, Max_Site_Order> operators{};
  std::array<Vec3f, Max_Site_Order> translations{};
};

Site Site_Of(const Vec3f& reduced, const Spg_Type& group, std::optional<int> order,
             std::optional<std::span<const int>> operators, std::optional<std::span<const Vec3f>> translations) {
  Site s;
  if (order && operators && translations) {
    s.order = std::clamp(*order, 0, Max_Site_Order);
    s.order = std::min<int>(s.order, static_cast<int>(std::min(operators->size(), translations->size())));
    std::copy_n(operators->begin(), s.order, s.operators.begin());
    std::copy_n(translations->begin(), s.order, s.translations.begin());
  } else {
    quellix::spacegroups::Find_Site_Symmetry(reduced, group, s.order, s.operators, s.translations);
  }
  // An index outside the group's list cannot be used; such an operator is passed over.
  return s;
}

bool Usable(const Spg_Type& group, int index) { return index >= 0 && index < static_cast<int>(group.Operators.size()); }

bool Contains(const std::string& text, std::string_view part) { return text.find(part) != std::string::npos; }

// The three characters of a coordinate symbol, right-adjusted.
std::string Right_Adjusted(std::string_view text) {
  std::string t(quellix::strings::Trim_Right(text.substr(0, std::min<std::size_t>(3, text.size()))));
  return std::string(3 - t.size(), ' ') + t;
}

bool One_Of(const std::string& symbol, std::initializer_list<const char*> list) {
  return std::any_of(list.begin(), list.end(), [&](const char* s) { return symbol == s; });
}

// The location components of an element part of a geometric symbol ("2 (0,0,1/2) x,x,0" gives
// "x", "x", "0"): after the first blank behind the glide or screw part, split at the first two
// commas behind it; each cut to ten characters.
std::array<std::string, 3> Location_Components(const std::string& element) {
  std::array<std::string, 3> out;
  const std::size_t close = element.find(')');
  const std::size_t from = close == std::string::npos ? 0 : close + 1;
  const std::size_t blank = element.find(' ', from);
  const std::size_t comma1 = element.find(',', from);
  const std::size_t comma2 = comma1 == std::string::npos ? std::string::npos : element.find(',', comma1 + 1);
  if (blank == std::string::npos || comma1 == std::string::npos || comma2 == std::string::npos || comma1 < blank)
    return out;  // no location: every component blank
  out[0] = element.substr(blank + 1, comma1 - blank - 1);
  out[1] = element.substr(comma1 + 1, comma2 - comma1 - 1);
  out[2] = element.substr(comma2 + 1);
  for (std::string& c : out) c.resize(std::min<std::size_t>(c.size(), 10));
  return out;
}

// A location component reduced to its letter with sign and factor 2 ("-x+1/2" gives "-x",
// "2x" stays): every character but blank, x, y, z, "-" and "2" blanked, then a trailing "2"
// and a trailing "-" dropped. Empty when the component holds no letter (a fixed coordinate).
std::string Letter_Part(std::string c) {
  for (char& ch : c)
    if (ch != ' ' && ch != 'x' && ch != 'y' && ch != 'z' && ch != '-' && ch != '2') ch = ' ';
  if (c.find_first_of("xyz") == std::string::npos) return {};
  auto drop_last = [&](char what) {
    const int n = quellix::strings::Len_Trim(c);
    if (n > 0 && c[n - 1] == what) c[n - 1] = ' ';
  };
  drop_last('2');
  drop_last('-');
  quellix::strings::Adjust_Left(c);
  return std::string(quellix::strings::Trim_Right(c));
}

// How each of N components follows the site: free (its own source, ratio 1), fixed (source
// -1) or tied to an earlier source with a ratio; `own` keeps the component's own multiplier
// on its source's number.
template <std::size_t N>
struct Relations {
  std::array<int, N> source{};
  std::array<float, N> ratio{};
  std::array<bool, N> own{};
  bool representable = true;
  Relations() {
    for (std::size_t i = 0; i < N; ++i) source[i] = static_cast<int>(i), ratio[i] = 1.0f;
  }
  void Fix(int i) { source[i] = -1, ratio[i] = 0.0f; }
  void Tie(int i, int s, float r) { source[i] = s, ratio[i] = r; }
  void Share(int i, int s) { source[i] = s, own[i] = true; }
};

// Rank of a set of rows, by elimination with partial pivoting.
template <std::size_t N>
int Rank_Of(std::vector<std::array<double, N>> a) {
  int rank = 0;
  for (std::size_t col = 0; col < N && rank < static_cast<int>(a.size()); ++col) {
    std::size_t p = rank;
    for (std::size_t i = p; i < a.size(); ++i)
      if (std::fabs(a[i][col]) > std::fabs(a[p][col])) p = i;
    if (std::fabs(a[p][col]) < 1e-9) continue;
    std::swap(a[p], a[rank]);
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i == static_cast<std::size_t>(rank)) continue;
      const double f = a[i][col] / a[rank][col];
      for (std::size_t j = 0; j < N; ++j) a[i][j] -= f * a[rank][j];
    }
    ++rank;
  }
  return rank;
}

// True when the relations describe exactly the solutions of the equations (rows of A, A v = 0):
// every parameter direction solves them and there are as many parameters as free dimensions.
template <std::size_t N>
bool Spans_Invariant_Space(const Relations<N>& rel, const std::vector<std::array<double, N>>& equations) {
  int parameters = 0;
  for (std::size_t s = 0; s < N; ++s) {
    if (rel.source[s] != static_cast<int>(s)) continue;
    ++parameters;
    std::array<double, N> v{};
    for (std::size_t i = 0; i < N; ++i)
      if (rel.source[i] == static_cast<int>(s)) v[i] = rel.own[i] ? 1.0 : rel.ratio[i];
    for (const auto& row : equations) {
      double sum = 0.0;
      for (std::size_t i = 0; i < N; ++i) sum += row[i] * v[i];
      if (std::fabs(sum) > 1e-6) return false;
    }
  }
  for (std::size_t i = 0; i < N; ++i) {
    const int s = rel.source[i];
    if (s >= 0 && rel.source[s] != s) return false;  // a tie to a tied or fixed one
  }
  return parameters == static_cast<int>(N) - Rank_Of<N>(equations);
}

// The relations of the solution space of A v = 0, earlier components kept free: reduced
// echelon form with the columns taken from the last, each pivot component expressed through
// the free ones. Not representable when a component needs two free ones.
template <std::size_t N>
Relations<N> Relations_From_Equations(std::vector<std::array<double, N>> a) {
  Relations<N> rel;
  std::array<int, N> pivot_row;
  pivot_row.fill(-1);
  std::size_t rank = 0;
  for (int col = static_cast<int>(N) - 1; col >= 0 && rank < a.size(); --col) {
    const std::size_t c = col;
    std::size_t p = rank;
    for (std::size_t i = rank; i < a.size(); ++i)
      if (std::fabs(a[i][c]) > std::fabs(a[p][c])) p = i;
    if (std::fabs(a[p][c]) < 1e-9) continue;
    std::swap(a[p], a[rank]);
    const double lead = a[rank][c];
    for (double& v : a[rank]) v /= lead;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (i == rank || std::fabs(a[i][c]) < 1e-12) continue;
      const double f = a[i][c];
      for (std::size_t j = 0; j < N; ++j) a[i][j] -= f * a[rank][j];
    }
    pivot_row[c] = static_cast<int>(rank++);
  }
  for (std::size_t i = 0; i < N; ++i) {
    if (pivot_row[i] < 0) continue;  // free
    const auto& row = a[pivot_row[i]];
    int from = -1;
    double r = 0.0;
    for (std::size_t f = 0; f < N; ++f) {
      if (f == i || pivot_row[f] >= 0 || std::fabs(row[f]) < 1e-9) continue;
      if (from >= 0) rel.representable = false;
      from = static_cast<int>(f);
      r = -row[f];
    }
    if (from < 0) rel.Fix(static_cast<int>(i));
    else rel.Tie(static_cast<int>(i), from, static_cast<float>(r));
  }
  return rel;
}

// The listing symbol of a coordinate from its relation: "  0", "  a", " -b", " 2a", "a/2" ...
std::string Symbol_Of(const Relations<3>& rel, int i) {
  const int s = rel.source[i];
  if (s < 0) return "  0";
  const char letter = static_cast<char>('a' + s);
  const float r = rel.ratio[i];
  std::string text;
  if (std::fabs(r - 1.0f) < 1e-4f) text = std::string(1, letter);
  else if (std::fabs(r + 1.0f) < 1e-4f) text = std::string("-") + letter;
  else if (std::fabs(std::fabs(r) - 0.5f) < 1e-4f) text = std::string(r < 0 ? "-" : "") + letter + "/2";
  else text = std::string(r < 0 ? "-" : "") + std::to_string(static_cast<int>(std::lround(std::fabs(r)))) + letter;
  return Right_Adjusted(text);
}

}  // namespace

void Get_atompos_ctr(const Vec3f& position, const Spg_Type& group, int& counter, Vec3f& codes,
                     std::optional<int> site_order, std::optional<std::span<const int>> site_operators,
                     std::optional<std::span<const Vec3f>> site_translations, std::optional<int> unit) {
  const Vec3f x = quellix::math::Reduce_Vector_Modulo_One(position);
  const Site site = Site_Of(x, group, site_order, site_operators, site_translations);

  std::array<int, 3> n{};
  std::array<float, 3> m{};
  for (int i = 0; i < 3; ++i) {
    n[i] = Code_Number(codes[i]);
    m[i] = Code_Multiplier(codes[i]);
    if (Marks_For_Numbering(codes[i])) {
      n[i] = ++counter;
      m[i] = Marked_Multiplier(m[i]);
    }
  }

  if (unit) {
    sys::Write_Format_To_Unit(*unit, "(/,a,3f10.5)", std::string(" => Atom Position:"), x[0], x[1], x[2]);
    if (site.order >= 2)
      sys::Write_Format_To_Unit(*unit, "(a)",
                                std::string(" => List of symmetry element of the stabilizer without identity:"));
  }

  std::array<std::string, 3> symbol{"  x", "  y", "  z"};
  if (site.order <= 1) {
    symbol = {"  a", "  b", "  c"};
  } else {
    for (int k = 1; k < site.order; ++k) {
      const int index = site.operators[k];
      if (!Usable(group, index)) continue;
      const auto& op = group.Operators[index];
      const Vec3f& lattice = site.translations[k];
      const Vec3f t{op.Translation[0] + lattice[0], op.Translation[1] + lattice[1], op.Translation[2] + lattice[2]};
      const std::string text = quellix::spacegroups::Format_Operator_Text(op.Rotation, t);
      std::string geometric;
      quellix::spacegroups::Describe_Operator_Text(text, geometric);

      std::string element = geometric;
      bool on_inversion_point = false;
      if (const std::size_t semicolon = geometric.find(';'); semicolon != std::string::npos) {
        Mat3i r{};
        Vec3f p{};
        quellix::spacegroups::Parse_Operator_Text(geometric.substr(semicolon + 1), 0, r, &p, false);
        on_inversion_point = std::fabs(x[0] - p[0]) + std::fabs(x[1] - p[1]) + std::fabs(x[2] - p[2]) < 0.001f;
        element = geometric.substr(0, semicolon);
      }
      if (on_inversion_point) {
        symbol = {"  0", "  0", "  0"};
      } else {
        const std::array<std::string, 3> location = Location_Components(element);
        for (int i = 0; i < 3; ++i) {
          const std::string letter = Letter_Part(location[i]);
          std::string& s = symbol[i];
          if (letter.empty()) {
            s = "  0";
            continue;
          }
          const std::string candidate = Right_Adjusted(letter);
          const bool keep = i == 0   ? One_Of(s, {"  0", "  a"})
                            : i == 1 ? One_Of(s, {"  0", "  a", "  b", " -a", " 2a"})
                                     : One_Of(s, {"  0", "  a", "  b", "  c", " 2a", " 2b", " -a", " -b"});
          if (!keep) s = candidate;
        }
        for (std::string& s : symbol) {
          char& last = s.back();
          if (last == 'x' || last == 'y' || last == 'z') last = static_cast<char>('a' + (last - 'x'));
        }
      }
      if (unit)
        sys::Write_Format_To_Unit(*unit, "(a,i2,a,t20,a,t55,a,t90,a,3(a,2x))", std::string("     Operator "), k + 1,
                                  std::string(": "), text, geometric, std::string("  ssymb:"), symbol[0], symbol[1],
                                  symbol[2]);
    }
  }

  // Relations between the coordinates, read off the final symbols: each coordinate fixed, free
  // or following an earlier one with a ratio.
  Relations<3> rel;
  for (int i = 0; i < 3; ++i)
    if (symbol[i] == "  0") rel.Fix(i);
  if (Contains(symbol[0], "a")) {
    for (int i = 1; i < 3; ++i) {
      const std::string& s = symbol[i];
      if (Contains(s, "-a")) rel.Tie(i, 0, -1.0f);
      else if (Contains(s, "a")) rel.Tie(i, 0, Contains(s, "2") ? 2.0f : Contains(symbol[0], "2") ? 0.5f : 1.0f);
    }
  } else if (Contains(symbol[1], "b") && Contains(symbol[2], "b")) {
    if (symbol[1] == symbol[2]) rel.Tie(2, 1, 1.0f);
    else if ((symbol[1] == "  b" && symbol[2] == " -b") || (symbol[1] == " -b" && symbol[2] == "  b"))
      rel.Tie(2, 1, -1.0f);
    else rel.Share(2, 1);
  }
  // The site's operators may come in an order that the reading of their locations does not
  // resolve (a free coordinate is kept although a later operator ties it, or a coordinate
  // follows one that another operator fixes). The relations must span exactly the shifts that
  // every operator of the site leaves in place; when they do not, they are taken from that
  // space itself.
  std::vector<std::array<double, 3>> equations;
  for (int k = 0; k < site.order; ++k) {
    const int index = site.operators[k];
    if (!Usable(group, index)) continue;
    const Mat3i& R = group.Operators[index].Rotation;
    for (int i = 0; i < 3; ++i)
      equations.push_back({static_cast<double>(R[i][0] - (i == 0)), static_cast<double>(R[i][1] - (i == 1)),
                           static_cast<double>(R[i][2] - (i == 2))});
  }
  if (!Spans_Invariant_Space(rel, equations)) {
    const Relations<3> exact = Relations_From_Equations<3>(equations);
    if (exact.representable) {
      rel = exact;
      for (int i = 0; i < 3; ++i) symbol[i] = Symbol_Of(rel, i);
    }
  }
  const std::array<int, 3> n_in = n;
  const std::array<float, 3> m_in = m;
  for (int i = 0; i < 3; ++i) {
    const int s = rel.source[i];
    if (s < 0) {
      n[i] = 0, m[i] = 0.0f;
    } else if (s != i) {
      n[i] = n_in[s];
      if (!rel.own[i]) m[i] = rel.ratio[i] * m_in[s];
    }
  }
  // A code keeps its parameter with any multiplier that is not 0 (360.0001 is parameter 36 with
  // multiplier 0.0001); without a parameter only a mark is numbered.
  for (int i = 0; i < 3; ++i)
    codes[i] = m[i] != 0.0f && (n[i] > 0 || std::fabs(m[i]) >= 0.001f) ? Compose_Code(n[i], m[i]) : 0.0f;

  if (unit) {
    sys::Write_Format_To_Unit(*unit, "(a,3f10.4)", std::string("     Codes positions: "), codes[0], codes[1], codes[2]);
    sys::Write_Format_To_Unit(*unit, "(a,3a,a)", std::string("     Codes   string : ( "), symbol[0], symbol[1],
                              symbol[2], std::string(" )"));
  }
}

namespace {

// How a beta follows the site: its own parameter, none (fixed at 0), or its source's times mu.
struct Beta_Rule {
  std::array<int, 6> source{0, 1, 2, 3, 4, 5};  // -1: fixed
  std::array<float, 6> mu{1, 1, 1, 1, 1, 1};
  void Fix(int k) { source[k] = -1, mu[k] = 0.0f; }
  void Tie(int k, int s, float f) { source[k] = s, mu[k] = f; }
};

enum B { B11, B22, B33, B12, B13, B23 };

// The rules read off the symmetrised test tensor (components 11, 22, 33, 12, 13, 23, integers
// of 1000 T): first matching case.
Beta_Rule Rules_Of(const std::array<long, 6>& t) {
  const long t11 = t[0], t22 = t[1], t33 = t[2], t12 = t[3], t13 = t[4], t23 = t[5];
  auto half = [](long value, long of) { return 2 * value == of; };
  Beta_Rule r;
  if (t11 != t22 && t33 == t11) {
    if (t23 != t12) {
      if (t23 == -t12) r.Tie(B33, B11, 1), r.Tie(B23, B12, -1);
    } else if (t12 != 0) {
      r.Tie(B33, B11, 1), r.Tie(B23, B12, 1);
    } else if (t13 != 0) {
      r.Tie(B33, B11, 1), r.Fix(B12), r.Fix(B23);
    } else {
      r.Tie(B33, B11, 1), r.Fix(B12), r.Fix(B13), r.Fix(B23);
    }
  } else if (t11 != t22 && t33 == t22) {
    if (t13 != t12) {
      if (t13 == -t12) r.Tie(B33, B22, 1), r.Tie(B13, B12, -1);
    } else if (t12 != 0) {
      r.Tie(B33, B22, 1), r.Tie(B13, B12, 1);
    } else if (t23 != 0) {
      r.Tie(B33, B22, 1), r.Fix(B12), r.Fix(B13);
    } else {
      r.Tie(B33, B22, 1), r.Fix(B12), r.Fix(B13), r.Fix(B23);
    }
  } else if (t11 != t22) {  // all three different
    if (t12 == 0 && t13 == 0) {
      r.Fix(B12), r.Fix(B13);
      if (t23 == 0) r.Fix(B23);
    } else if (t13 == 0 && t23 == 0) {
      if (half(t12, t11)) r.Tie(B12, B11, 0.5f);
      else if (half(t12, t22)) r.Tie(B12, B22, 0.5f);
      r.Fix(B13), r.Fix(B23);
    } else if (t12 == 0 && t23 == 0) {
      r.Fix(B12), r.Fix(B23);
    } else if (half(t12, t11) && t13 == 0) {
      r.Tie(B12, B11, 0.5f), r.Fix(B13);
    } else if (half(t12, t22) && t23 == 0) {
      r.Tie(B12, B22, 0.5f), r.Fix(B23);
    } else if (half(t12, t22) && half(t13, t23)) {
      r.Tie(B12, B22, 0.5f), r.Tie(B13, B23, 0.5f);
    } else if (half(t12, t11) && half(t23, t13)) {
      r.Tie(B12, B11, 0.5f), r.Tie(B23, B13, 0.5f);
    }
  } else if (t33 != t11) {  // t11 = t22
    if (t12 == 0 && t13 == 0 && t23 == 0) {
      r.Tie(B22, B11, 1), r.Fix(B12), r.Fix(B13), r.Fix(B23);
    } else if (t13 != t23) {
      if (t23 == -t13) r.Tie(B22, B11, 1), r.Tie(B23, B13, -1);
    } else if (t13 != 0) {
      r.Tie(B22, B11, 1), r.Tie(B23, B13, 1);
    } else {
      r.Tie(B22, B11, 1), r.Fix(B13), r.Fix(B23);
      if (half(t12, t11)) r.Tie(B12, B11, 0.5f);
    }
  } else {  // t11 = t22 = t33
    if (t12 != t13) {
      if (t13 == -t12 && t23 == -t12) r.Tie(B22, B11, 1), r.Tie(B33, B11, 1), r.Tie(B13, B12, -1), r.Tie(B23, B12, -1);
      else if (t13 == -t12 && t23 == t12)
        r.Tie(B22, B11, 1), r.Tie(B33, B11, 1), r.Tie(B13, B12, -1), r.Tie(B23, B12, 1);
    } else if (t12 == t23 && t12 != 0) {
      r.Tie(B22, B11, 1), r.Tie(B33, B11, 1), r.Tie(B13, B12, 1), r.Tie(B23, B12, 1);
    } else if (t12 == 0 && t23 == 0) {
      r.Tie(B22, B11, 1), r.Tie(B33, B11, 1), r.Fix(B12), r.Fix(B13), r.Fix(B23);
    } else if (t23 == -t12) {
      r.Tie(B22, B11, 1), r.Tie(B33, B11, 1), r.Tie(B13, B12, 1), r.Tie(B23, B12, -1);
    }
  }
  return r;
}

}  // namespace

void get_atombet_ctr(const Vec3f& position, Beta_Vector& betas, const Spg_Type& group, int& counter, Beta_Vector& codes,
                     std::optional<int> site_order, std::optional<std::span<const int>> site_operators,
                     std::optional<std::span<const Vec3f>> site_translations, std::optional<int> unit) {
  std::array<int, 6> n{};
  std::array<float, 6> m{};
  float total = 0.0f;
  for (int k = 0; k < 6; ++k) {
    n[k] = Code_Number(codes[k]);
    m[k] = Code_Multiplier(codes[k]);
    if (Marks_For_Numbering(codes[k])) n[k] = ++counter;
    total += std::fabs(codes[k]);
  }
  if (!(total > 0.001f)) return;

  const Vec3f x = quellix::math::Reduce_Vector_Modulo_One(position);
  // The lattice translations play no part: only the rotations act on a displacement tensor.
  const Site site = Site_Of(x, group, site_order, site_operators, site_translations);

  // T = B + sum R B R^T over the site without its identity, B a tensor of no special form.
  const float b[3][3] = {{17, 7, 3}, {7, 13, 5}, {3, 5, 11}};
  float T[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) T[i][j] = b[i][j];
  for (int k = 1; k < site.order; ++k) {
    const int index = site.operators[k];
    if (!Usable(group, index)) continue;
    const Mat3i& R = group.Operators[index].Rotation;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) {
        float s = 0.0f;
        for (int p = 0; p < 3; ++p)
          for (int q = 0; q < 3; ++q) s += static_cast<float>(R[i][p]) * b[p][q] * static_cast<float>(R[j][q]);
        T[i][j] += s;
      }
  }
  auto rounded = [](float v) { return std::lround(1000.0f * v); };
  const std::array<long, 6> t{rounded(T[0][0]), rounded(T[1][1]), rounded(T[2][2]),
                              rounded(T[0][1]), rounded(T[0][2]), rounded(T[1][2])};
  const Beta_Rule rule = Rules_Of(t);

  const Beta_Vector input = betas;
  for (int k = 0; k < 6; ++k) {
    const int s = rule.source[k];
    betas[k] = s < 0 ? 0.0f : rule.mu[k] * input[s];
  }
  for (int k = 0; k < 6; ++k) {
    const int s = rule.source[k];
    // A dependent beta is refined only through its source: when the source carries no
    // parameter the dependent stays fixed too (a bare multiplier would later get a parameter
    // of its own and break the tie).
    if (!(n[k] > 0 ? m[k] != 0.0f : std::fabs(m[k]) > 0.001f) || s < 0 || n[s] == 0) {
      codes[k] = 0.0f;
      continue;
    }
    codes[k] = Compose_Code(n[s], rule.mu[k]);
  }

  if (unit) {
    sys::Write_Format_To_Unit(*unit, "(a,6f10.4)", std::string("     Codes on Betas       : "), codes[0], codes[1],
                              codes[2], codes[3], codes[4], codes[5]);
    std::string letters;
    for (int k = 0; k < 6; ++k) {
      const int s = rule.source[k];
      letters += s < 0 ? '0' : static_cast<char>('a' + s);
      letters += ' ';
    }
    sys::Write_Format_To_Unit(*unit, "(a,a,6f7.3)", std::string("     Codes and multipliers:  "), letters, rule.mu[0],
                              rule.mu[1], rule.mu[2], rule.mu[3], rule.mu[4], rule.mu[5]);
    sys::Write_Format_To_Unit(*unit, "(a)", std::string("     Beta_TOT matrix:  "));
    for (int i = 0; i < 3; ++i) sys::Write_Format_To_Unit(*unit, "(22x,3f12.4)", T[i][0], T[i][1], T[i][2]);
  }
}

void Biso_To_Betas(const quellix::metrics::Cell_Type& cell, float b, float b_code, Beta_Vector& betas,
                   Beta_Vector& codes) {
  static constexpr int pairs[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  const quellix::Mat3f& o = cell.Orth_Cr_cel;
  for (int k = 0; k < 6; ++k) {
    const int i = pairs[k][0], j = pairs[k][1];
    float s = 0.0f;
    for (int p = 0; p < 3; ++p) s += o[i][p] * o[j][p];
    betas[k] = 0.25f * b * s;
  }
  if (std::fabs(b_code) > 1.0e-5f) codes = {b_code, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
  else codes = {0, 0, 0, 0, 0, 0};
}

}  // namespace tarnvale
