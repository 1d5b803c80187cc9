// The Wyckoff-position table: loading and release, the builder's exact lookup, and every row
// checked against the group of its setting (operators from gemmi's reading of the setting's
// Hall symbol): each slot a special position written as its own locus, no two slots the same
// position, multiplicities never decreasing, and no special position missing.
#include "sgtables/wyckoff_table.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "sgtables/space_group_info.h"
#include "strings/fixed_text.h"
#include "symmetry_helpers.h"

namespace {

using quellix::sgtables::Load_Space_Group_Info_Table;
using quellix::sgtables::Load_Wyckoff_Table;
using quellix::sgtables::Remove_Wyckoff_Table;
using quellix::sgtables::Space_Group_Info_Table;
using quellix::sgtables::Wyckoff_Table;
using quellix::sgtables::Wyckoff_Table_Entry;
using quellix::strings::Fit_Text;
using quellix::strings::Trim_Right;

using Vec = std::array<double, 3>;

// The builder's lookup: the first 12 characters compared exactly, case included.
int find_row(std::string_view symbol) {
  const std::string key = Fit_Text(symbol, 12);
  for (std::size_t i = 0; i < Wyckoff_Table.size(); ++i)
    if (Wyckoff_Table[i].HM_Symbol == key) return static_cast<int>(i) + 1;
  return 0;
}

TEST(WyckoffTableLifecycle, LoadRemoveAndReload) {
  Remove_Wyckoff_Table();
  Remove_Wyckoff_Table();  // twice: the second does nothing
  EXPECT_TRUE(Wyckoff_Table.empty());
  Load_Wyckoff_Table();
  ASSERT_EQ(Wyckoff_Table.size(), 273u);
  const Wyckoff_Table_Entry* storage = Wyckoff_Table.data();
  const std::vector<Wyckoff_Table_Entry> first = Wyckoff_Table;
  Wyckoff_Table[58].Num_Orbits = 3;
  Wyckoff_Table[58].Orbit_Text[25] = "changed";
  Wyckoff_Table[58].HM_Symbol = "X";
  Load_Wyckoff_Table();
  EXPECT_EQ(Wyckoff_Table.data(), storage);
  for (int i = 0; i < 273; ++i) {
    SCOPED_TRACE(i + 1);
    EXPECT_EQ(Wyckoff_Table[i].HM_Symbol, first[i].HM_Symbol);
    EXPECT_EQ(Wyckoff_Table[i].Num_Orbits, first[i].Num_Orbits);
    EXPECT_EQ(Wyckoff_Table[i].Orbit_Text, first[i].Orbit_Text);
  }
  Remove_Wyckoff_Table();
  EXPECT_TRUE(Wyckoff_Table.empty());
  Load_Wyckoff_Table();
  ASSERT_EQ(Wyckoff_Table.size(), 273u);
  EXPECT_EQ(Trim_Right(Wyckoff_Table[58].Orbit_Text[25]), "x,y,1/2");
}

TEST(WyckoffTable, ExactLookupAndDocumentedRows) {
  Load_Wyckoff_Table();
  struct Case {
    const char* key;
    int row;
  };
  const std::vector<Case> cases = {
      {"P 21/C", 22},     {"p 21/c", 0},         {"P 2", 3},          {"P 21", 4},
      {"P 1 21/C 1", 0},  {"P 42/N B C:1", 157}, {"P 2/M", 14},       {"P 1 2/M 1", 0},
      {"P 21 21 21", 31}, {"C 2 2 2", 33},       {"C 2 2 21", 32},    {"P 4/N", 103},
      {"P 4/N:1", 102},   {"P 4 2 2", 109},      {"C 4 2 21", 0},     {"R 3", 176},
      {"R 3:R", 177},     {"P M -3 M", 260},     {"P M 3 M", 0},      {"F D -3 M:1", 268},
      {"I A -3 D", 273},  {"P 6", 205},          {"P 63/M M C", 231}, {"", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_EQ(find_row(c.key), c.row);
  }
  EXPECT_EQ(Wyckoff_Table[3].Num_Orbits, 0);  // "P 21"
  const auto& pmmm = Wyckoff_Table[58];
  EXPECT_EQ(Trim_Right(pmmm.HM_Symbol), "P M M M");
  EXPECT_EQ(pmmm.Num_Orbits, 26);
  EXPECT_EQ(pmmm.Orbit_Text[25], Fit_Text("x,y,1/2", 15));
  EXPECT_EQ(Wyckoff_Table[156].HM_Symbol, "P 42/N B C:1");              // the key fills all 12 characters
  EXPECT_EQ(Trim_Right(Wyckoff_Table[24].Orbit_Text[4]), "0,y,1/4");    // C 2/C
  EXPECT_EQ(Trim_Right(Wyckoff_Table[25].Orbit_Text[4]), "3/4,y,3/4");  // A 2/N
  EXPECT_EQ(Trim_Right(Wyckoff_Table[26].Orbit_Text[4]), "1/4,y,0");    // I 2/A
}

TEST(WyckoffTable, RowsFollowTheFieldRulesAndTheInformationTable) {
  Load_Wyckoff_Table();
  Load_Space_Group_Info_Table();
  int previous_number = 0;
  int total_positions = 0;
  for (int r = 1; r <= 273; ++r) {
    const auto& e = Wyckoff_Table[r - 1];
    SCOPED_TRACE(std::to_string(r) + " " + e.HM_Symbol);
    ASSERT_EQ(e.HM_Symbol.size(), 12u);
    ASSERT_GE(e.Num_Orbits, 0);
    ASSERT_LE(e.Num_Orbits, 26);
    for (int k = 0; k < 26; ++k) {
      ASSERT_EQ(e.Orbit_Text[k].size(), 15u);
      if (k < e.Num_Orbits) {
        EXPECT_NE(e.Orbit_Text[k][0], ' ');
        EXPECT_EQ(e.Orbit_Text[k].find(' '), Trim_Right(e.Orbit_Text[k]).size());
      } else {
        EXPECT_EQ(e.Orbit_Text[k], std::string(15, ' '));
      }
    }
    total_positions += e.Num_Orbits;
    // Every key names a setting of the information table, in ascending group numbers, and
    // the first setting it finds there is the one whose Hall symbol the group is built from.
    int number = 0;
    for (const auto& s : Space_Group_Info_Table)
      if (s.HM_Symbol == e.HM_Symbol) {
        number = s.Group_Number;
        break;
      }
    ASSERT_NE(number, 0) << "key not in the information table";
    EXPECT_TRUE(number == previous_number || number == previous_number + 1);
    // Two rows for a group: origin choice 1 then 2, or hexagonal then rhombohedral axes
    // (the monoclinic groups have a row for each cell choice instead).
    if (number == previous_number && number > 15) {
      const std::string before(Trim_Right(Wyckoff_Table[r - 2].HM_Symbol)), now(Trim_Right(e.HM_Symbol));
      EXPECT_TRUE(before == now + ":1" || now == before + ":R") << before << " / " << now;
    }
    previous_number = number;
  }
  EXPECT_EQ(previous_number, 230);
  EXPECT_GT(total_positions, 0);
  // The position counts of the tetragonal and cubic blocks.
  auto positions = [](int first, int last) {
    int n = 0;
    for (int r = first; r <= last; ++r) n += Wyckoff_Table[r - 1].Num_Orbits;
    return n;
  };
  EXPECT_EQ(positions(92, 130), 189);
  EXPECT_EQ(positions(131, 172), 414);
  EXPECT_EQ(positions(232, 273), 319);
}

// ---- Geometry of loci: a slot's triplet is the affine map v -> M v + c of its free letters.

struct Locus {
  sgtest::Op map;                    // M and c (c in 24ths)
  int dimension = 0;                 // rank of M
  std::vector<Vec> basis;            // orthonormal basis of the column space of M
  std::vector<int> free_components;  // components in which some letter appears
};

Locus make_locus(const sgtest::Op& map) {
  Locus l;
  l.map = map;
  for (int j = 0; j < 3; ++j) {
    Vec col{double(map.rot[0][j]), double(map.rot[1][j]), double(map.rot[2][j])};
    for (const Vec& b : l.basis) {
      const double d = col[0] * b[0] + col[1] * b[1] + col[2] * b[2];
      for (int i = 0; i < 3; ++i) col[i] -= d * b[i];
    }
    const double n = std::sqrt(col[0] * col[0] + col[1] * col[1] + col[2] * col[2]);
    if (n > 1e-9) l.basis.push_back({col[0] / n, col[1] / n, col[2] / n});
  }
  l.dimension = static_cast<int>(l.basis.size());
  for (int i = 0; i < 3; ++i)
    if (map.rot[i] != (std::array<int, 3>{0, 0, 0})) l.free_components.push_back(i);
  return l;
}

// True when u lies on the locus modulo lattice translations (Z^3).
bool on_locus(const Locus& l, Vec u) {
  Vec c;
  for (int i = 0; i < 3; ++i) {
    u[i] -= std::floor(u[i]);
    c[i] = l.map.tran[i] / 24.0;
  }
  Vec base;
  for (int i = 0; i < 3; ++i) {
    base[i] = u[i] - c[i];
    if (l.map.rot[i] == std::array<int, 3>{0, 0, 0}) {  // constant component: the shift is fixed
      base[i] -= std::round(base[i]);
      if (std::fabs(base[i]) > 1e-6) return false;
    }
  }
  const int free = static_cast<int>(l.free_components.size());
  int combos = 1;
  for (int f = 0; f < free; ++f) combos *= 5;
  for (int code = 0; code < combos; ++code) {
    Vec d = base;
    for (int f = 0, k = code; f < free; ++f, k /= 5) d[l.free_components[f]] += (k % 5) - 2;
    for (const Vec& b : l.basis) {
      const double p = d[0] * b[0] + d[1] * b[1] + d[2] * b[2];
      for (int i = 0; i < 3; ++i) d[i] -= p * b[i];
    }
    if (std::fabs(d[0]) + std::fabs(d[1]) + std::fabs(d[2]) < 1e-6) return true;
  }
  return false;
}

// True when some operator of the group carries q onto the locus.
bool in_position(const std::vector<sgtest::Op>& group, const Locus& l, const Vec& q) {
  for (const auto& op : group)
    if (on_locus(l, sgtest::apply(op, q))) return true;
  return false;
}

// Solves A p = b for 3x3 A by elimination with full pivoting; returns false when the system
// is inconsistent, otherwise a particular solution and an orthonormal basis of the null space.
bool solve(std::array<std::array<double, 3>, 3> a, Vec b, Vec& particular, std::vector<Vec>& null_basis) {
  int perm[3] = {0, 1, 2};
  int rank = 0;
  for (int col = 0; col < 3 && rank < 3; ++col) {
    int best_r = -1, best_c = -1;
    double best = 1e-9;
    for (int r = rank; r < 3; ++r)
      for (int c = rank; c < 3; ++c)
        if (std::fabs(a[r][c]) > best) best = std::fabs(a[r][c]), best_r = r, best_c = c;
    if (best_r < 0) break;
    std::swap(a[rank], a[best_r]);
    std::swap(b[rank], b[best_r]);
    for (int r = 0; r < 3; ++r) std::swap(a[r][rank], a[r][best_c]);
    std::swap(perm[rank], perm[best_c]);
    for (int r = 0; r < 3; ++r) {
      if (r == rank) continue;
      const double f = a[r][rank] / a[rank][rank];
      for (int c = 0; c < 3; ++c) a[r][c] -= f * a[rank][c];
      b[r] -= f * b[rank];
    }
    ++rank;
  }
  for (int r = rank; r < 3; ++r)
    if (std::fabs(b[r]) > 1e-9) return false;
  Vec y{0, 0, 0};
  for (int r = 0; r < rank; ++r) y[r] = b[r] / a[r][r];
  particular = {0, 0, 0};
  for (int i = 0; i < 3; ++i) particular[perm[i]] = y[i];
  null_basis.clear();
  for (int f = rank; f < 3; ++f) {
    Vec z{0, 0, 0};
    z[f] = 1;
    for (int r = 0; r < rank; ++r) z[r] = -a[r][f] / a[r][r];
    Vec v{0, 0, 0};
    for (int i = 0; i < 3; ++i) v[perm[i]] = z[i];
    null_basis.push_back(v);
  }
  return true;
}

// Dimension of the common fixed space of the stabilizer of p (the site's locus dimension).
int fixed_dimension(const std::vector<sgtest::Op>& group, const Vec& p) {
  std::vector<std::array<double, 3>> rows;
  for (const auto& op : group) {
    if (!sgtest::same_mod_lattice(sgtest::apply(op, p), p)) continue;
    for (int i = 0; i < 3; ++i)
      rows.push_back(
          {double(op.rot[i][0] - (i == 0)), double(op.rot[i][1] - (i == 1)), double(op.rot[i][2] - (i == 2))});
  }
  // Rank of the stacked (R - I) rows by Gram-Schmidt.
  std::vector<Vec> basis;
  for (auto r : rows) {
    for (const Vec& b : basis) {
      const double d = r[0] * b[0] + r[1] * b[1] + r[2] * b[2];
      for (int i = 0; i < 3; ++i) r[i] -= d * b[i];
    }
    const double n = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (n > 1e-9) basis.push_back({r[0] / n, r[1] / n, r[2] / n});
  }
  return 3 - static_cast<int>(basis.size());
}

struct RowCheck {
  std::vector<int> multiplicities;
  std::vector<std::string> problems;
};

RowCheck check_row(const Wyckoff_Table_Entry& e, const std::vector<sgtest::Op>& group, std::mt19937& random) {
  RowCheck out;
  std::uniform_real_distribution<double> unit(0.05, 0.95);
  const int order = static_cast<int>(group.size());
  std::vector<Locus> loci;
  std::vector<Vec> generic;
  for (int k = 0; k < e.Num_Orbits; ++k) {
    const std::string text(Trim_Right(e.Orbit_Text[k]));
    sgtest::Op map;
    if (!sgtest::parse_triplet(text, map)) {
      out.problems.push_back("slot " + std::to_string(k + 1) + " does not parse: " + text);
      return out;
    }
    loci.push_back(make_locus(map));
    const Vec v{unit(random), unit(random), unit(random)};
    generic.push_back(sgtest::apply(map, v));
  }
  for (int k = 0; k < e.Num_Orbits; ++k) {
    const std::string label = "slot " + std::to_string(k + 1) + " (" + std::string(Trim_Right(e.Orbit_Text[k])) + ")";
    const int stab = sgtest::stabilizer_order(group, generic[k]);
    out.multiplicities.push_back(order / stab);
    if (stab < 2) out.problems.push_back(label + " is a general position");
    if (fixed_dimension(group, generic[k]) != loci[k].dimension)
      out.problems.push_back(label + " is not written as its whole locus");
    for (int j = 0; j < k; ++j)
      if (loci[j].dimension == loci[k].dimension && in_position(group, loci[j], generic[k]))
        out.problems.push_back(label + " repeats slot " + std::to_string(j + 1));
    if (k > 0 && out.multiplicities[k] < out.multiplicities[k - 1])
      out.problems.push_back(label + " has a smaller multiplicity than the slot before it");
  }

  // Completeness: the generic point of every fixed-point component of every operator other
  // than the identity lies in one of the row's positions of the same dimension.
  for (const auto& op : group) {
    if (op == sgtest::identity()) continue;
    std::array<std::array<double, 3>, 3> a;
    int lo[3], hi[3];
    for (int i = 0; i < 3; ++i) {
      double mn = op.tran[i] / 24.0, mx = mn;
      for (int j = 0; j < 3; ++j) {
        a[i][j] = op.rot[i][j] - (i == j);
        (a[i][j] < 0 ? mn : mx) += a[i][j];
      }
      lo[i] = static_cast<int>(std::floor(mn)) - 1;
      hi[i] = static_cast<int>(std::ceil(mx)) + 1;
    }
    for (int n0 = lo[0]; n0 <= hi[0]; ++n0)
      for (int n1 = lo[1]; n1 <= hi[1]; ++n1)
        for (int n2 = lo[2]; n2 <= hi[2]; ++n2) {
          const int n[3] = {n0, n1, n2};
          Vec b, p;
          for (int i = 0; i < 3; ++i) b[i] = n[i] - op.tran[i] / 24.0;
          std::vector<Vec> null_basis;
          if (!solve(a, b, p, null_basis)) continue;
          for (const Vec& z : null_basis) {
            const double t = unit(random) * 3 - 1.5;
            for (int i = 0; i < 3; ++i) p[i] += t * z[i];
          }
          const int dim = fixed_dimension(group, p);
          bool found = false;
          for (std::size_t k = 0; k < loci.size() && !found; ++k)
            found = loci[k].dimension == dim && in_position(group, loci[k], p);
          if (!found) {
            out.problems.push_back("special point (" + std::to_string(p[0]) + "," + std::to_string(p[1]) + "," +
                                   std::to_string(p[2]) + ") of dimension " + std::to_string(dim) + " lies in no slot");
            return out;
          }
        }
  }
  return out;
}

class WyckoffRows : public ::testing::Test {
 protected:
  void SetUp() override {
    Load_Wyckoff_Table();
    Load_Space_Group_Info_Table();
  }
  // The operators of the setting the key names, from the information table's Hall symbol.
  static std::vector<sgtest::Op> group_of(const std::string& key) {
    for (const auto& s : Space_Group_Info_Table)
      if (s.HM_Symbol == key) return sgtest::group_from_hall(std::string(Trim_Right(s.Hall_Symbol)));
    return {};
  }
};

TEST_F(WyckoffRows, EverySlotIsADistinctSpecialPositionAndNoneIsMissing) {
  std::mt19937 random(2024);
  for (int r = 1; r <= 273; ++r) {
    const auto& e = Wyckoff_Table[r - 1];
    SCOPED_TRACE(std::to_string(r) + " " + std::string(Trim_Right(e.HM_Symbol)));
    const std::vector<sgtest::Op> group = group_of(e.HM_Symbol);
    ASSERT_FALSE(group.empty());
    const RowCheck check = check_row(e, group, random);
    for (const std::string& p : check.problems) ADD_FAILURE() << p;
  }
}

// The checker itself: rows with a known fault are caught.
TEST_F(WyckoffRows, CheckerCatchesFaultyRows) {
  std::mt19937 random(99);
  const Wyckoff_Table_Entry good = Wyckoff_Table[find_row("P 21/M") - 1];
  const std::vector<sgtest::Op> group = group_of(good.HM_Symbol);
  ASSERT_TRUE(check_row(good, group, random).problems.empty());
  struct Case {
    const char* what;
    int slot;              // 0-based slot changed
    const char* text;      // new text, or nullptr to drop the slot
    const char* expected;  // part of the problem reported
  };
  const std::vector<Case> cases = {
      {"general position", 4, "x,y,z", "general position"},
      {"another triplet of slot 1", 1, "0,1/2,0", "repeats slot 1"},
      {"a line written as a point of it", 4, "0,1/4,0", "not written as its whole locus"},
      {"a plane dropped", 4, nullptr, "lies in no slot"},
      {"a point dropped", 3, nullptr, "lies in no slot"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Wyckoff_Table_Entry bad = good;
    if (c.text) {
      bad.Orbit_Text[c.slot] = Fit_Text(c.text, 15);
    } else {
      for (int k = c.slot; k + 1 < 26; ++k) bad.Orbit_Text[k] = bad.Orbit_Text[k + 1];
      bad.Orbit_Text[25] = std::string(15, ' ');
      --bad.Num_Orbits;
    }
    const RowCheck check = check_row(bad, group, random);
    bool reported = false;
    for (const std::string& p : check.problems) reported |= p.find(c.expected) != std::string::npos;
    EXPECT_TRUE(reported);
  }
  // Decreasing multiplicities: the plane (multiplicity 2) before a point (multiplicity 2) is
  // fine, but in C 2/M a point of multiplicity 4 before one of multiplicity 2 is not.
  Wyckoff_Table_Entry swapped = Wyckoff_Table[find_row("C 2/M") - 1];
  std::swap(swapped.Orbit_Text[0], swapped.Orbit_Text[4]);
  const RowCheck check = check_row(swapped, group_of(swapped.HM_Symbol), random);
  bool reported = false;
  for (const std::string& p : check.problems) reported |= p.find("smaller multiplicity") != std::string::npos;
  EXPECT_TRUE(reported);
}

// Wyckoff letters against spglib's database: a structure made of one general orbit (which
// pins the symmetry to the group) and one orbit on each slot, analysed in the setting of the
// row's Hall symbol; the letter spglib gives each slot's atoms must be the slot's letter.
// The rows of cell choices 2 and 3 of groups 12, 14 and 15 follow the convention that they
// carry the letters of cell choice 1 moved into their own axes; spglib letters those settings
// on its own, and five of them differ there (two letters swapped in each).
TEST_F(WyckoffRows, LettersAgreeWithSpglib) {
  std::map<std::string, int> spglib_hall;
  for (int h = 530; h >= 1; --h) spglib_hall[spg_get_spacegroup_type(h).hall_symbol] = h;
  const std::map<std::string, std::vector<int>> other_convention = {
      {"A 2/M", {2, 3}}, {"I 2/M", {2, 3}}, {"P 21/N", {1, 3}}, {"P 21/A", {1, 3}}, {"A 2/N", {2, 3}}};
  std::mt19937 random(5);
  std::uniform_real_distribution<double> unit(0.02, 0.98);
  int checked = 0;
  for (int r = 1; r <= 273; ++r) {
    const auto& e = Wyckoff_Table[r - 1];
    if (e.Num_Orbits == 0) continue;
    const std::string key(Trim_Right(e.HM_Symbol));
    SCOPED_TRACE(std::to_string(r) + " " + key);
    std::string hall;
    int number = 0;
    for (const auto& s : Space_Group_Info_Table)
      if (s.HM_Symbol == e.HM_Symbol) {
        hall = Trim_Right(s.Hall_Symbol);
        number = s.Group_Number;
        break;
      }
    ASSERT_TRUE(spglib_hall.count(hall)) << hall;
    const std::vector<sgtest::Op> group = sgtest::group_from_hall(hall);

    std::vector<Vec> positions;
    std::vector<int> types;
    auto add_orbit = [&](const Vec& p, int type) {
      const std::size_t first = positions.size();
      for (const auto& op : group) {
        Vec q = sgtest::apply(op, p);
        for (double& x : q) x -= std::floor(x);
        bool seen = false;
        for (std::size_t i = first; i < positions.size() && !seen; ++i)
          seen = sgtest::same_mod_lattice(positions[i], q, 1e-6);
        if (!seen) positions.push_back(q), types.push_back(type);
      }
    };
    add_orbit({unit(random), unit(random), unit(random)}, 1);
    for (int k = 0; k < e.Num_Orbits; ++k) {
      sgtest::Op map;
      ASSERT_TRUE(sgtest::parse_triplet(Trim_Right(e.Orbit_Text[k]), map));
      add_orbit(sgtest::apply(map, {unit(random), unit(random), unit(random)}), 2 + k);
    }

    // A metric of the group's crystal family, with no accidental extra symmetry; basis
    // vectors as columns.
    double lattice[3][3] = {{10, 0, 0}, {0, 11.3, 0}, {0, 0, 12.7}};
    const bool rhombohedral_axes = key.size() > 2 && key.substr(key.size() - 2) == ":R";
    if (number >= 3 && number <= 15) {
      lattice[0][2] = 12.7 * std::cos(1.8);
      lattice[2][2] = 12.7 * std::sin(1.8);
    } else if (number >= 75 && number <= 142) {
      lattice[1][1] = 10;
    } else if (rhombohedral_axes) {
      const double ca = std::cos(70.0 * 3.14159265358979323846 / 180.0), sa = std::sqrt(1 - ca * ca);
      const double cx = (ca - ca * ca) / sa, cz = std::sqrt(1 - ca * ca - cx * cx);
      const double rh[3][3] = {{10, 10 * ca, 10 * ca}, {0, 10 * sa, 10 * cx}, {0, 0, 10 * cz}};
      std::copy(&rh[0][0], &rh[0][0] + 9, &lattice[0][0]);
    } else if (number >= 143 && number <= 194) {
      const double hex[3][3] = {{10, -5, 0}, {0, 8.660254037844386, 0}, {0, 0, 12.7}};
      std::copy(&hex[0][0], &hex[0][0] + 9, &lattice[0][0]);
    } else if (number >= 195) {
      lattice[1][1] = lattice[2][2] = 10;
    }
    SpglibDataset* data =
        spg_get_dataset_with_hall_number(lattice, reinterpret_cast<double(*)[3]>(positions.data()), types.data(),
                                         static_cast<int>(types.size()), spglib_hall.at(hall), 1e-4);
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->spacegroup_number, number);
    std::vector<int> letters(e.Num_Orbits, -1);
    for (int i = 0; i < data->n_atoms; ++i)
      if (types[i] >= 2 && letters[types[i] - 2] < 0) letters[types[i] - 2] = data->wyckoffs[i];
    spg_free_dataset(data);
    for (int k = 0; k < e.Num_Orbits; ++k) {
      SCOPED_TRACE("slot " + std::to_string(k + 1) + " " + std::string(Trim_Right(e.Orbit_Text[k])));
      auto it = other_convention.find(key);
      const bool differs =
          it != other_convention.end() && std::find(it->second.begin(), it->second.end(), k) != it->second.end();
      if (differs) {
        EXPECT_NE(letters[k], k);
      } else EXPECT_EQ(letters[k], k);
      ++checked;
    }
  }
  EXPECT_GT(checked, 1700);
}

TEST_F(WyckoffRows, DocumentedMultiplicities) {
  struct Case {
    const char* key;
    std::vector<int> multiplicities;
  };
  const std::vector<Case> cases = {
      {"P -1", {1, 1, 1, 1, 1, 1, 1, 1}},
      {"P 21/M", {2, 2, 2, 2, 2}},
      {"C 2/M", {2, 2, 2, 2, 4, 4, 4, 4, 4}},
      {"P 2/M", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2}},
      {"P M M M", {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4}},
      {"P B C A", {4, 4}},
      {"P M M N:1", {2, 2, 4, 4, 4, 4}},
      {"C M C M", {4, 4, 4, 8, 8, 8, 8}},
      {"P 4", {1, 1, 2}},
      {"P 42", {2, 2, 2}},
      {"P 4 C C", {2, 2, 4}},
      {"I 4", {2, 4}},
      {"P 4 N C", {2, 4}},
      {"P 42 B C", {4, 4}},
      {"I 41", {4}},
      {"I 41 C D", {8}},
      {"P 4/M M M", {1, 1, 1, 1, 2, 2, 2, 2, 4, 4, 4, 4, 4, 4, 4, 8, 8, 8, 8, 8}},
      {"I 41/A C D", {8, 8, 16, 16, 16, 16}},
      {"P 3 1 2", {1, 1, 1, 1, 1, 1, 2, 2, 2, 3, 3}},
      {"P -3 1 M", {1, 1, 2, 2, 2, 3, 3, 4, 6, 6, 6}},
      {"R -3 M", {3, 3, 6, 9, 9, 18, 18, 18}},
      {"R -3 M:R", {1, 1, 2, 3, 3, 6, 6, 6}},
      {"R 3", {3}},
      {"R 3:R", {1}},
      {"P 6/M M M", {1, 1, 2, 2, 2, 3, 3, 4, 6, 6, 6, 6, 6, 12, 12, 12, 12}},
      {"P 6 2 2", {1, 1, 2, 2, 2, 3, 3, 4, 6, 6, 6, 6, 6}},
      {"P 63/M M C", {2, 2, 2, 2, 4, 4, 6, 6, 12, 12, 12}},
      {"P 21 3", {4}},
      {"P M -3 M", {1, 1, 3, 3, 6, 6, 8, 12, 12, 12, 24, 24, 24}},
  };
  std::mt19937 random(7);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    const int r = find_row(c.key);
    ASSERT_NE(r, 0);
    const std::string key = Fit_Text(c.key, 12);
    const RowCheck check = check_row(Wyckoff_Table[r - 1], group_of(key), random);
    EXPECT_EQ(check.multiplicities, c.multiplicities);
  }
}

}  // namespace
