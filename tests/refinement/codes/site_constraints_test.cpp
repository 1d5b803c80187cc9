// Site-symmetry constraints on position and displacement codes: every Wyckoff position of the
// tabulated settings against the invariant subspaces of the site operators (gemmi's operators
// of the setting's Hall symbol; the beta bases made by numpy), the listed cases, and B as betas.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "codes/site_constraints.h"
#include "metrics/cell.h"
#include "sgtables/table_rows.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "system/units.h"

#include <gemmi/symmetry.hpp>
#include <gemmi/unitcell.hpp>

using namespace tarnvale;
using quellix::Vec3f;
using quellix::spacegroups::Spg_Type;

namespace {

template <std::size_t N>
using Row = std::array<double, N>;

// Rank by Gaussian elimination with partial pivoting.
template <std::size_t N>
int Rank_Of(std::vector<Row<N>> m) {
  int rank = 0;
  for (std::size_t col = 0; col < N && rank < static_cast<int>(m.size()); ++col) {
    int p = rank;
    for (int i = rank; i < static_cast<int>(m.size()); ++i)
      if (std::fabs(m[i][col]) > std::fabs(m[p][col])) p = i;
    if (std::fabs(m[p][col]) < 1e-6) continue;
    std::swap(m[p], m[rank]);
    for (int i = 0; i < static_cast<int>(m.size()); ++i) {
      if (i == rank) continue;
      const double f = m[i][col] / m[rank][col];
      for (std::size_t j = 0; j < N; ++j) m[i][j] -= f * m[rank][j];
    }
    ++rank;
  }
  return rank;
}

// The parameters a set of codes defines: one column per parameter number, holding the
// multiplier of each component that carries it (component = sum of multiplier x parameter).
template <std::size_t N>
std::vector<Row<N>> Parameter_Columns(const std::array<float, N>& codes) {
  std::map<int, Row<N>> columns;
  for (std::size_t i = 0; i < N; ++i) {
    const float a = std::fabs(codes[i]);
    const int n = static_cast<int>(a / 10.0f);
    if (n == 0) continue;
    const float m = (codes[i] < 0 ? -1.0f : 1.0f) * (a - 10.0f * static_cast<float>(n));
    columns[n][i] += m;
  }
  std::vector<Row<N>> out;
  for (const auto& [n, c] : columns) out.push_back(c);
  return out;
}

struct Site_Row {
  std::string symbol, text;
  Vec3f x{};
  int order = 0;
  std::vector<Row<6>> beta_basis;
};

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> parts;
  std::stringstream in(line);
  std::string part;
  while (std::getline(in, part, sep)) {
    quellix::strings::Adjust_Left(part);
    parts.emplace_back(quellix::strings::Trim_Right(part));
  }
  return parts;
}

// Every Wyckoff position of the library's table and the general position of each setting,
// with the site order and the basis of allowed betas that gemmi and numpy gave.
std::vector<Site_Row> Read_Site_Table() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/atoms/site_tensor_constraints.txt");
  std::vector<Site_Row> rows;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    const auto parts = Split(line, '|');
    if (parts.size() != 6) continue;
    Site_Row r;
    r.symbol = parts[0];
    r.text = parts[1];
    std::stringstream(parts[2]) >> r.x[0] >> r.x[1] >> r.x[2];
    r.order = std::stoi(parts[3]);
    const int dim = std::stoi(parts[4]);
    std::stringstream b(parts[5]);
    for (int k = 0; k < dim; ++k) {
      Row<6> v{};
      for (double& c : v) b >> c;
      r.beta_basis.push_back(v);
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

Spg_Type Group(const std::string& symbol) {
  Spg_Type g;
  quellix::spacegroups::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(quellix::spacegroups::Symmetry_Error_Flag) << symbol;
  return g;
}

std::string Hall_Of(const std::string& symbol) {
  for (const auto& row : quellix::sgtables::Space_Group_Info_Rows)
    if (row.hm_symbol == symbol) return std::string(row.hall_symbol);
  return {};
}

using Rotation = std::array<std::array<int, 3>, 3>;

// The rotations of gemmi's operators that map x onto itself up to a lattice translation.
std::vector<Rotation> Site_Rotations(const gemmi::GroupOps& ops, const Vec3f& x) {
  std::vector<Rotation> out;
  const std::array<double, 3> p{x[0], x[1], x[2]};
  for (const gemmi::Op& op : ops) {
    const auto y = op.apply_to_xyz(p);
    bool fixed = true;
    for (int i = 0; i < 3; ++i) {
      const double d = y[i] - p[i];
      fixed = fixed && std::fabs(d - std::round(d)) < 1e-4;
    }
    if (!fixed) continue;
    Rotation r{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = op.rot[i][j] / gemmi::Op::DEN;
    out.push_back(r);
  }
  return out;
}

// beta -> R beta R^T on the six components 11, 22, 33, 12, 13, 23.
Row<6> Transform_Beta(const Rotation& r, const Row<6>& b) {
  const double m[3][3] = {{b[0], b[3], b[4]}, {b[3], b[1], b[5]}, {b[4], b[5], b[2]}};
  double t[3][3] = {};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      for (int p = 0; p < 3; ++p)
        for (int q = 0; q < 3; ++q) t[i][j] += r[i][p] * m[p][q] * r[j][q];
  return {t[0][0], t[1][1], t[2][2], t[0][1], t[0][2], t[1][2]};
}

}  // namespace

TEST(PositionConstraints, EveryWyckoffPositionSpansTheInvariantSubspace) {
  const std::vector<Site_Row> rows = Read_Site_Table();
  ASSERT_GT(rows.size(), 2000u);
  std::string built;
  Spg_Type g;
  gemmi::GroupOps ops;
  int failures = 0;
  for (const Site_Row& r : rows) {
    SCOPED_TRACE(r.symbol + " | " + r.text);
    if (r.symbol != built) {
      g = Group(r.symbol);
      ops = gemmi::symops_from_hall(Hall_Of(r.symbol).c_str());
      built = r.symbol;
    }
    const std::vector<Rotation> site = Site_Rotations(ops, r.x);
    ASSERT_EQ(static_cast<int>(site.size()), r.order);
    // Allowed shifts d: (R - I) d = 0 for every rotation of the site.
    std::vector<Row<3>> equations;
    for (const Rotation& R : site)
      for (int i = 0; i < 3; ++i)
        equations.push_back({static_cast<double>(R[i][0] - (i == 0)), static_cast<double>(R[i][1] - (i == 1)),
                             static_cast<double>(R[i][2] - (i == 2))});
    const int free = 3 - Rank_Of(equations);

    int counter = 7;
    Vec3f codes{1.0f, 1.0f, 1.0f};
    Get_atompos_ctr(r.x, g, counter, codes);
    EXPECT_EQ(counter, 10) << "three numbers handed out";
    const auto columns = Parameter_Columns<3>({codes[0], codes[1], codes[2]});
    bool ok = static_cast<int>(columns.size()) == free && Rank_Of(columns) == free;
    for (const Row<3>& c : columns)
      for (const Rotation& R : site)
        for (int i = 0; i < 3; ++i) {
          const double moved = R[i][0] * c[0] + R[i][1] * c[1] + R[i][2] * c[2];
          ok = ok && std::fabs(moved - c[i]) < 1e-6;
        }
    // Each free parameter keeps its own coordinate: multipliers 1 where the number was given.
    for (int i = 0; i < 3; ++i) {
      const int n = static_cast<int>(std::fabs(codes[i]) / 10.0f);
      if (n == 8 + i) ok = ok && std::fabs(codes[i] - (10.0f * n + 1.0f)) < 1e-4f;
    }
    EXPECT_TRUE(ok) << "codes " << codes[0] << " " << codes[1] << " " << codes[2] << ", free " << free;
    if (!ok && ++failures > 20) break;
  }
}

// The relations must not depend on which point of the orbit the atom is given at: the site
// operators then come in another order, and the constraints are the conjugate ones.
TEST(SiteConstraints, EveryPointOfEveryOrbitIsConstrainedAlike) {
  const std::vector<Site_Row> rows = Read_Site_Table();
  ASSERT_GT(rows.size(), 2000u);
  std::string built;
  Spg_Type g;
  gemmi::GroupOps ops;
  int failures = 0;
  for (const Site_Row& r : rows) {
    if (r.order == 1) continue;
    if (r.symbol != built) {
      g = Group(r.symbol);
      ops = gemmi::symops_from_hall(Hall_Of(r.symbol).c_str());
      built = r.symbol;
    }
    std::vector<Vec3f> orbit(g.Multiplicity);
    int count = 0;
    quellix::spacegroups::Generate_Orbit(r.x, g, count, orbit);
    for (int p = 0; p < count; ++p) {
      const Vec3f& x = orbit[p];
      SCOPED_TRACE(r.symbol + " | " + r.text + " | image " + std::to_string(p));
      const std::vector<Rotation> site = Site_Rotations(ops, x);
      std::vector<Row<3>> equations;
      for (const Rotation& R : site)
        for (int i = 0; i < 3; ++i)
          equations.push_back({static_cast<double>(R[i][0] - (i == 0)), static_cast<double>(R[i][1] - (i == 1)),
                               static_cast<double>(R[i][2] - (i == 2))});
      const int free = 3 - Rank_Of(equations);
      int counter = 0;
      Vec3f codes{1.0f, 1.0f, 1.0f};
      Get_atompos_ctr(x, g, counter, codes);
      const auto columns = Parameter_Columns<3>({codes[0], codes[1], codes[2]});
      bool ok = static_cast<int>(columns.size()) == free && Rank_Of(columns) == free;
      for (const Row<3>& c : columns)
        for (const Rotation& R : site)
          for (int i = 0; i < 3; ++i)
            ok = ok && std::fabs(R[i][0] * c[0] + R[i][1] * c[1] + R[i][2] * c[2] - c[i]) < 1e-6;

      Beta_Vector bcodes{1, 1, 1, 1, 1, 1};
      Beta_Vector betas{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};
      counter = 0;
      get_atombet_ctr(x, betas, g, counter, bcodes);
      std::array<float, 6> c6{};
      std::copy(bcodes.begin(), bcodes.end(), c6.begin());
      const Row<6> b{betas[0], betas[1], betas[2], betas[3], betas[4], betas[5]};
      bool beta_ok = true;
      for (const Rotation& R : site) {
        const Row<6> t = Transform_Beta(R, b);
        for (int i = 0; i < 6; ++i) beta_ok = beta_ok && std::fabs(t[i] - b[i]) < 1e-6;
      }
      // The parameter directions are allowed tensors, as many as the site allows.
      std::vector<Row<6>> beta_equations;
      // Row i of (M_R - I), M_R the action of R on the six components.
      for (const Rotation& R : site) {
        std::array<Row<6>, 6> M{};
        for (int k = 0; k < 6; ++k) {
          Row<6> unit{};
          unit[k] = 1.0;
          const Row<6> t = Transform_Beta(R, unit);
          for (int i = 0; i < 6; ++i) M[i][k] = t[i] - (i == k);
        }
        for (const Row<6>& row : M) beta_equations.push_back(row);
      }
      const auto beta_columns = Parameter_Columns<6>(c6);
      beta_ok = beta_ok && static_cast<int>(beta_columns.size()) == 6 - Rank_Of(beta_equations) &&
                static_cast<int>(beta_columns.size()) == static_cast<int>(r.beta_basis.size());
      for (const Row<6>& c : beta_columns)
        for (const Row<6>& e : beta_equations) {
          double sum = 0;
          for (int i = 0; i < 6; ++i) sum += e[i] * c[i];
          beta_ok = beta_ok && std::fabs(sum) < 1e-6;
        }
      EXPECT_TRUE(ok) << "position codes " << codes[0] << " " << codes[1] << " " << codes[2] << ", free " << free;
      EXPECT_TRUE(beta_ok) << "beta codes " << bcodes[0] << " " << bcodes[1] << " " << bcodes[2] << " " << bcodes[3]
                           << " " << bcodes[4] << " " << bcodes[5];
      if ((!ok || !beta_ok) && ++failures > 30) return;
    }
  }
}

TEST(BetaConstraints, EveryWyckoffPositionSpansTheInvariantTensors) {
  const std::vector<Site_Row> rows = Read_Site_Table();
  ASSERT_GT(rows.size(), 2000u);
  std::string built;
  Spg_Type g;
  gemmi::GroupOps ops;
  int failures = 0;
  for (const Site_Row& r : rows) {
    SCOPED_TRACE(r.symbol + " | " + r.text);
    if (r.symbol != built) {
      g = Group(r.symbol);
      ops = gemmi::symops_from_hall(Hall_Of(r.symbol).c_str());
      built = r.symbol;
    }
    const std::vector<Rotation> site = Site_Rotations(ops, r.x);
    int counter = 40;
    Beta_Vector codes{1, 1, 1, 1, 1, 1};
    Beta_Vector betas{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};
    get_atombet_ctr(r.x, betas, g, counter, codes);
    EXPECT_EQ(counter, 46);
    std::array<float, 6> c6{};
    std::copy(codes.begin(), codes.end(), c6.begin());
    const auto columns = Parameter_Columns<6>(c6);
    const int dim = static_cast<int>(r.beta_basis.size());
    bool ok = static_cast<int>(columns.size()) == dim && Rank_Of(columns) == dim;
    // Every parameter direction lies in the allowed space: rank unchanged when it is added.
    for (const Row<6>& c : columns) {
      std::vector<Row<6>> with = r.beta_basis;
      with.push_back(c);
      ok = ok && Rank_Of(with) == dim;
    }
    // The constrained values are invariant under every operator of the site.
    const Row<6> b{betas[0], betas[1], betas[2], betas[3], betas[4], betas[5]};
    for (const Rotation& R : site) {
      const Row<6> t = Transform_Beta(R, b);
      for (int i = 0; i < 6; ++i) ok = ok && std::fabs(t[i] - b[i]) < 1e-6;
    }
    EXPECT_TRUE(ok) << "codes " << codes[0] << " " << codes[1] << " " << codes[2] << " " << codes[3] << " " << codes[4]
                    << " " << codes[5];
    if (!ok && ++failures > 20) break;
  }
}

TEST(BetaConstraints, BisoGivesBOverFourTimesTheReciprocalMetric) {
  struct Case {
    Vec3f lengths, angles;
  };
  const std::vector<Case> cases = {{{5.0f, 5.0f, 5.0f}, {90, 90, 90}},
                                   {{4.1f, 5.3f, 7.9f}, {90, 90, 90}},
                                   {{3.2f, 3.2f, 5.6f}, {90, 90, 120}},
                                   {{5.5f, 6.1f, 7.3f}, {90, 104.5f, 90}},
                                   {{6.2f, 7.1f, 8.3f}, {79.5f, 101.2f, 113.7f}}};
  for (const Case& c : cases) {
    quellix::metrics::Cell_Type cell;
    quellix::metrics::Set_Cell_From_Parameters(c.lengths, c.angles, cell);
    const gemmi::UnitCell u(c.lengths[0], c.lengths[1], c.lengths[2], c.angles[0], c.angles[1], c.angles[2]);
    const double B = 1.7;
    const double expected[6] = {u.ar * u.ar,
                                u.br * u.br,
                                u.cr * u.cr,
                                u.ar * u.br * u.cos_gammar,
                                u.ar * u.cr * u.cos_betar,
                                u.br * u.cr * u.cos_alphar};
    Beta_Vector betas{}, codes{};
    Biso_To_Betas(cell, static_cast<float>(B), 41.0f, betas, codes);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(betas[k], B / 4 * expected[k], 1e-6) << "component " << k;
    EXPECT_EQ(codes, (Beta_Vector{41.0f, 1, 1, 1, 1, 1}));
  }
}

TEST(BetaConstraints, BisoOfACubicCellAndUnrefinedB) {
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({4.0f, 4.0f, 4.0f}, {90, 90, 90}, cell);
  Beta_Vector betas{}, codes{9, 9, 9, 9, 9, 9};
  Biso_To_Betas(cell, 4.0f, 0.0f, betas, codes);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(betas[k], 1.0f / 16.0f, 1e-7f);
  for (int k = 3; k < 6; ++k) EXPECT_NEAR(betas[k], 0.0f, 1e-7f);
  EXPECT_EQ(codes, (Beta_Vector{0, 0, 0, 0, 0, 0}));
}

TEST(PositionConstraints, ListedCases) {
  struct Case {
    std::string symbol;
    Vec3f x;
    Vec3f codes_in;
    int counter_in;
    Vec3f codes_out;
    int counter_out;
  };
  const std::vector<Case> cases = {
      // General position: only the coded coordinate is numbered, with its own multiplier.
      {"P 1", {0.1f, 0.2f, 0.3f}, {0.5f, 0, 0}, 12, {130.5f, 0, 0}, 13},
      // Inversion centre: nothing moves.
      {"P -1", {0.5f, 0, 0.5f}, {1, 1, 1}, 0, {0, 0, 0}, 3},
      // Mirror x,y,0.
      {"P m m m", {0.21f, 0.33f, 0}, {1, 1, 1}, 0, {11, 21, 0}, 3},
      // Two-fold axis x,x,0: y follows x, the second and third numbers are unused.
      {"P 4 2 2", {0.17f, 0.17f, 0}, {1, 1, 1}, 20, {211, 211, 0}, 23},
      // Mirror x,-x,z.
      {"P -4 2 m", {0.17f, 0.83f, 0.29f}, {1, 1, 1}, 0, {11, -11, 31}, 3},
      // Hexagonal mirror x,2x,z and its partner 2x,x,z.
      {"P 6/m m m", {0.17f, 0.34f, 0.29f}, {1, 1, 1}, 0, {11, 12, 31}, 3},
      // Three-fold axis x,x,x.
      {"P 2 3", {0.19f, 0.19f, 0.19f}, {1, 1, 1}, 0, {11, 11, 11}, 3},
      // Rhombohedral axes, two-fold axis 0,y,-y: z = -y.
      {"R 3 2:R", {0, 0.27f, 0.73f}, {1, 1, 1}, 0, {0, 21, -21}, 3},
      // A coordinate that was not coded follows x all the same.
      {"P 4 2 2", {0.17f, 0.17f, 0}, {1, 0, 0}, 0, {11, 11, 0}, 1},
      // Already numbered codes keep their numbers; a negative multiplier carries over.
      {"P m m m", {0.21f, 0.33f, 0}, {-50.5f, 61, 71}, 9, {-50.5f, 61, 0}, 9},
      // A mark above 1 gives one less as its multiplier, as the numbering of every other value
      // does (1.5 refines with half the shift), and the coordinate tied to it follows.
      {"P 4 2 2", {0.17f, 0.17f, 0}, {1.5f, 0, 0}, 0, {10.5f, 10.5f, 0}, 1},
      {"P m m m", {0.21f, 0.33f, 0}, {-2.25f, 0.0005f, 0}, 0, {-11.25f, 0, 0}, 1},
      // A numbered code keeps a multiplier of any size: 360.0001 is parameter 36.
      {"P m m m", {0.21f, 0.33f, 0}, {360.0001f, 1, 0}, 40, {360.0001f, 411, 0}, 41},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const Spg_Type g = Group(c.symbol);
    Vec3f codes = c.codes_in;
    int counter = c.counter_in;
    Get_atompos_ctr(c.x, g, counter, codes);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(codes[i], c.codes_out[i], 1e-4f) << "coordinate " << i;
    EXPECT_EQ(counter, c.counter_out);
  }
}

TEST(BetaConstraints, ListedCases) {
  struct Case {
    std::string symbol;
    Vec3f x;
    Beta_Vector codes_in;
    int counter_in;
    Beta_Vector codes_out;
  };
  const std::vector<Case> cases = {
      // General position: one coded beta, numbered with multiplier 1 whatever it was given.
      {"P 1", {0.1f, 0.2f, 0.3f}, {0.5f, 0, 0, 0, 0, 0}, 40, {411, 0, 0, 0, 0, 0}},
      // Four-fold axis along c: b22 = b11, off-diagonal terms fixed.
      {"P 4/m m m", {0, 0, 0.27f}, {1, 1, 1, 1, 1, 1}, 10, {111, 111, 131, 0, 0, 0}},
      // Three-fold axis along c in hexagonal axes: b12 = b11/2.
      {"P 6/m m m", {1.0f / 3, 2.0f / 3, 0.27f}, {1, 1, 1, 1, 1, 1}, 0, {11, 11, 31, 10.5f, 0, 0}},
      // Hexagonal two-fold axis along [100]: b12 = b22/2, b13 = b23/2.
      {"P 6 2 2", {0.27f, 0, 0}, {1, 1, 1, 1, 1, 1}, 0, {11, 21, 31, 20.5f, 60.5f, 61}},
      // Three-fold axis along [111] in rhombohedral axes.
      {"R -3 m:R", {0.21f, 0.21f, 0.21f}, {1, 1, 1, 1, 1, 1}, 0, {11, 11, 11, 41, 41, 41}},
      // b22 not coded: its value follows b11, its code stays 0.
      {"P 4/m m m", {0, 0, 0.27f}, {1, 0, 1, 0, 0, 0}, 0, {11, 0, 21, 0, 0, 0}},
      // b11 not coded but b22 coded: b22 follows b11 and is fixed with it.
      {"P 4/m m m", {0, 0, 0.27f}, {0, 1, 1, 0, 0, 0}, 0, {0, 0, 21, 0, 0, 0}},
      // A numbered code with a small multiplier keeps its parameter; a mark of 0.005 is numbered.
      {"P 1", {0.1f, 0.2f, 0.3f}, {360.005f, 0.005f, 0, 0, 0, 0}, 40, {361, 411, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const Spg_Type g = Group(c.symbol);
    Beta_Vector codes = c.codes_in;
    Beta_Vector betas{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};
    int counter = c.counter_in;
    get_atombet_ctr(c.x, betas, g, counter, codes);
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(codes[k], c.codes_out[k], 1e-4f) << "component " << k;
  }
}

TEST(BetaConstraints, ValuesFollowTheirSourcesAndNothingChangesWithoutCodes) {
  const Spg_Type g = Group("P 4/m m m");
  Beta_Vector betas{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};
  Beta_Vector codes{1, 0, 1, 0, 0, 0};
  int counter = 0;
  get_atombet_ctr({0, 0, 0.27f}, betas, g, counter, codes);
  EXPECT_EQ(betas, (Beta_Vector{0.011f, 0.011f, 0.017f, 0, 0, 0}));
  EXPECT_EQ(counter, 2);

  Beta_Vector untouched{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f};
  Beta_Vector zero{};
  counter = 5;
  get_atombet_ctr({0, 0, 0.27f}, untouched, g, counter, zero);
  EXPECT_EQ(untouched, (Beta_Vector{0.011f, 0.013f, 0.017f, 0.0023f, 0.0029f, 0.0031f}));
  EXPECT_EQ(zero, Beta_Vector{});
  EXPECT_EQ(counter, 5);
}

TEST(SiteConstraints, GivenSiteSymmetryIsUsedAndTheWorkIsListed) {
  const Spg_Type g = Group("P 4 2 2");
  const Vec3f x{0.17f, 0.17f, 0};
  std::vector<int> ops(48);
  std::vector<Vec3f> tr(48);
  int order = 0;
  quellix::spacegroups::Find_Site_Symmetry(x, g, order, ops, tr);
  ASSERT_EQ(order, 2);

  // Only the identity given: the site counts as general.
  int counter = 0;
  Vec3f codes{1, 1, 1};
  Get_atompos_ctr(x, g, counter, codes, 1, std::span<const int>(ops), std::span<const Vec3f>(tr));
  EXPECT_EQ(codes, (Vec3f{11, 21, 31}));

  const std::string path = quellix::testing_support::Unique_Temp_Path("site_listing");
  ASSERT_EQ(quellix::system::Open_Unit(45, path, {quellix::system::File_Status::Replace}), 0);
  counter = 0;
  codes = {1, 1, 1};
  Get_atompos_ctr(x, g, counter, codes, order, std::span<const int>(ops), std::span<const Vec3f>(tr), 45);
  Beta_Vector betas{0.01f, 0.01f, 0.02f, 0, 0, 0}, bcodes{1, 1, 1, 1, 1, 1};
  get_atombet_ctr(x, betas, g, counter, bcodes, order, std::span<const int>(ops), std::span<const Vec3f>(tr), 45);
  quellix::system::Close_Unit(45);
  const std::vector<std::string> lines = quellix::testing_support::Read_Unit_Lines(path, 45);
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " => Atom Position:   0.17000   0.17000   0.00000");
  EXPECT_EQ(lines[2], " => List of symmetry element of the stabilizer without identity:");
  EXPECT_EQ(lines[3].substr(0, 19), "     Operator  2:  ");
  EXPECT_EQ(lines[3].substr(19, 7), "y,x,-z ");
  EXPECT_EQ(lines[3].substr(54, 8), "2 x,x,0 ");
  EXPECT_EQ(lines[3].substr(89), "  ssymb:  a    a    0");
  EXPECT_EQ(lines[4], "     Codes positions:    11.0000   11.0000    0.0000");
  EXPECT_EQ(lines[5], "     Codes   string : (   a  a  0 )");
  EXPECT_EQ(lines[6].substr(0, 28), "     Codes on Betas       : ");
  EXPECT_EQ(lines[7].substr(0, 41), "     Codes and multipliers:  a a c d e e ");
  EXPECT_EQ(lines[8], "     Beta_TOT matrix:  ");
  EXPECT_EQ(lines[9].substr(0, 22), std::string(22, ' '));
}
