// The little group of k and its irreps by the method of Zak, checked over the 230 space groups
// against the little co-group orders counted with spglib, and by the properties every set of
// small irreps must have: the sum of the squared dimensions is the order, the characters are
// orthogonal and the matrices multiply as the group does, up to the phase of the lattice part.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <algorithm>
#include <map>
#include <sstream>

#include "little_group.h"
#include "sgtables/generator_table.h"
#include "system/units.h"
#include "wendral.h"

namespace {

using namespace wendral;
namespace sys = quellix::system;
using Cx = std::complex<double>;

constexpr double Two_Pi = 6.283185307179586;

struct Listing_To_Null {
  Listing_To_Null() {
    Reset_State();
    sys::Open_Options o;
    o.status = sys::File_Status::Unknown;
    o.action = sys::File_Action::Write;
    sys::Open_Unit(Listing_Unit, "/dev/null", o);
  }
  ~Listing_To_Null() { sys::Close_Unit(Listing_Unit); }
};

Cx Element(int r, int c, int nu, int g) {
  return std::polar(static_cast<double>(State.Irrep_Amp(r, c, nu, g)), Two_Pi * State.Irrep_Phase(r, c, nu, g));
}
Cx Character(int nu, int g) {
  return std::polar(static_cast<double>(State.Irrep_Char_Re(nu, g)), Two_Pi * State.Irrep_Char_Im(nu, g));
}

// Failures of the published irreps of the little group held in State for k; empty when sound.
std::string Check_Irreps(const quellix::Vec3f& k, int expected_order) {
  const auto& s = State;
  std::ostringstream out;
  const int n = s.Num_Ops;
  if (n != expected_order) out << " order " << n << " instead of " << expected_order << ";";
  int sum = 0;
  for (int nu = 1; nu <= s.Num_Irreps; ++nu) sum += s.Irrep_Dim[nu] * s.Irrep_Dim[nu];
  if (sum != n) out << " sum of squared dimensions " << sum << " for order " << n << ";";
  for (int a = 1; a <= s.Num_Irreps; ++a)
    for (int b = a; b <= s.Num_Irreps; ++b) {
      Cx dot{};
      for (int g = 1; g <= n; ++g) dot += Character(a, g) * std::conj(Character(b, g));
      const double expected = a == b ? n : 0.0;
      if (std::abs(dot - expected) > 1e-3) out << " characters of irreps " << a << "," << b << " not orthogonal;";
    }
  // Unitary matrices: D(g)·D(g)† = 1.
  for (int g = 1; g <= n; ++g)
    for (int nu = 1; nu <= s.Num_Irreps; ++nu) {
      const int d = s.Irrep_Dim[nu];
      for (int r = 1; r <= d; ++r)
        for (int c = 1; c <= d; ++c) {
          Cx sum{};
          for (int l = 1; l <= d; ++l) sum += Element(r, l, nu, g) * std::conj(Element(c, l, nu, g));
          if (std::abs(sum - (r == c ? 1.0 : 0.0)) > 1e-3) {
            out << " irrep " << nu << " is not unitary at element " << g << ";";
            return out.str();
          }
        }
    }
  // D(a)·D(b) = exp(2πi k·L)·D(c), g_a·g_b = {E|L}·g_c.
  for (int a = 1; a <= n; ++a)
    for (int b = 1; b <= n; ++b) {
      quellix::Mat3i rot{};
      quellix::Vec3f t{};
      for (int i = 0; i < 3; ++i) {
        t[i] = s.Op_Trans[a][i];
        for (int j = 0; j < 3; ++j) {
          for (int l = 0; l < 3; ++l) rot[i][j] += s.Op_Rot[a][i][l] * s.Op_Rot[b][l][j];
          t[i] += static_cast<float>(s.Op_Rot[a][i][j]) * s.Op_Trans[b][j];
        }
      }
      int c = 0;
      for (int g = 1; g <= n && c == 0; ++g)
        if (s.Op_Rot[g] == rot) c = g;
      if (c == 0) {
        out << " product of elements " << a << "," << b << " outside the group;";
        return out.str();
      }
      double kl = 0;
      for (int i = 0; i < 3; ++i) kl += k[i] * (t[i] - s.Op_Trans[c][i]);
      const Cx phase = std::polar(1.0, Two_Pi * kl);
      for (int nu = 1; nu <= s.Num_Irreps; ++nu) {
        const int d = s.Irrep_Dim[nu];
        double worst = 0;
        for (int r = 1; r <= d; ++r)
          for (int col = 1; col <= d; ++col) {
            Cx prod{};
            for (int l = 1; l <= d; ++l) prod += Element(r, l, nu, a) * Element(l, col, nu, b);
            worst = std::max(worst, std::abs(prod - phase * Element(r, col, nu, c)));
          }
        if (worst > 1e-3) {
          out << " irrep " << nu << " breaks the product of elements " << a << "," << b << ";";
          return out.str();
        }
      }
    }
  return out.str();
}

// Dimensions of the irreps of the 32 crystallographic point groups (their character tables, as
// in Bradley & Cracknell, 1972), by group order and number of classes, which tell the groups
// apart as far as their dimensions go.
const std::map<std::pair<int, int>, std::vector<int>> Point_Group_Dimensions = {
    {{1, 1}, {1}},
    {{2, 2}, {1, 1}},
    {{3, 3}, {1, 1, 1}},
    {{4, 4}, {1, 1, 1, 1}},
    {{6, 6}, {1, 1, 1, 1, 1, 1}},
    {{6, 3}, {1, 1, 2}},
    {{8, 8}, {1, 1, 1, 1, 1, 1, 1, 1}},
    {{8, 5}, {1, 1, 1, 1, 2}},
    {{12, 12}, {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1}},
    {{12, 6}, {1, 1, 1, 1, 2, 2}},
    {{12, 4}, {1, 1, 1, 3}},
    {{16, 10}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2}},
    {{24, 12}, {1, 1, 1, 1, 1, 1, 1, 1, 2, 2, 2, 2}},
    {{24, 8}, {1, 1, 1, 1, 1, 1, 3, 3}},
    {{24, 5}, {1, 1, 2, 3, 3}},
    {{48, 10}, {1, 1, 1, 1, 2, 2, 3, 3, 3, 3}},
};

// Number of classes of conjugate rotations of the group held in State.
int Rotation_Classes() {
  const auto& s = State;
  const int n = s.Num_Ops;
  auto product = [](const quellix::Mat3i& a, const quellix::Mat3i& b) {
    quellix::Mat3i c{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int l = 0; l < 3; ++l) c[i][j] += a[i][l] * b[l][j];
    return c;
  };
  const quellix::Mat3i one{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  std::vector<int> cls(n + 1, 0);
  int classes = 0;
  for (int g = 1; g <= n; ++g) {
    if (cls[g] != 0) continue;
    cls[g] = ++classes;
    for (int h = 1; h <= n; ++h) {
      int inverse = 0;
      for (int x = 1; x <= n; ++x)
        if (product(s.Op_Rot[h], s.Op_Rot[x]) == one) inverse = x;
      const quellix::Mat3i c = product(product(s.Op_Rot[h], s.Op_Rot[g]), s.Op_Rot[inverse]);
      for (int x = 1; x <= n; ++x)
        if (s.Op_Rot[x] == c) cls[x] = classes;
    }
  }
  return classes;
}

std::map<int, std::string> Reference_Orders() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/wendral/little_cogroup_orders.txt");
  std::map<int, std::string> orders;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int number = 0;
    std::string codes;
    fields >> number >> codes;
    orders[number] = codes;
  }
  return orders;
}

TEST(WendralLittleGroup, IrrepsOfEveryGroupAtSpecialAndGeneralK) {
  const auto orders = Reference_Orders();
  ASSERT_EQ(orders.size(), 230u);
  const float components[8] = {0.0f, 0.25f, -0.25f, 1.0f / 3, -1.0f / 3, 0.5f, -0.5f, 1.0f};
  Listing_To_Null listing;
  int cases = 0, symbol_roads = 0, zone_centres = 0;
  for (const auto& [number, codes] : orders) {
    ASSERT_EQ(codes.size(), 512u);
    quellix::Slot_Vector<int> start;
    int n_gen = 0, n_op = 0;
    Seitz_Table cosets;
    ASSERT_NO_THROW(
        List_Coset_Representatives(Listing_Unit, std::to_string(number), 1, start, n_gen, n_op, cosets, false))
        << "group " << number;
    // The group built by its number, and the same group from its symbol expanded with the
    // generators of the table, as a SPGR line builds it.
    const std::string symbol = State.Space_Group.HM_Symbol;
    for (int road = 0; road < 2; ++road) {
      if (road == 1) {
        std::string generators(120, ' ');
        quellix::sgtables::Space_Group_Tables_Error_Flag = false;
        quellix::sgtables::Get_Generators_From_Table(symbol, generators);
        if (quellix::sgtables::Space_Group_Tables_Error_Flag) continue;
        ++symbol_roads;
        ASSERT_NO_THROW(List_Coset_Representatives(Listing_Unit, symbol, 1, start, n_gen, n_op, cosets, false, symbol))
            << "group " << number << " " << symbol;
      }
      const std::string lattice = State.Space_Group.Lattice_Symbol;
      for (int index = 0; index <= 512; ++index) {
        quellix::Vec3f k{0.1234f, 0.2345f, 0.3456f};
        int expected = 1;
        if (index < 512) {
          expected = codes[index] - '0';
          if (expected == 1) continue;
          k = {components[index / 64], components[(index / 8) % 8], components[index % 8]};
        }
        ++cases;
        ASSERT_NO_THROW(Little_Group_From_Cosets(Listing_Unit, k, "XX", lattice, n_op, cosets, 0))
            << "group " << number << " k " << k[0] << " " << k[1] << " " << k[2];
        const std::string failures = Check_Irreps(k, expected);
        if (index == 0) {
          // k = 0: the irreps of the point group.
          const int classes = Rotation_Classes();
          EXPECT_EQ(State.Num_Irreps, classes) << "group " << number;
          std::vector<int> dims(State.Irrep_Dim.begin() + 1, State.Irrep_Dim.begin() + 1 + State.Num_Irreps);
          std::sort(dims.begin(), dims.end());
          const auto row = Point_Group_Dimensions.find({State.Num_Ops, classes});
          ASSERT_NE(row, Point_Group_Dimensions.end()) << "group " << number;
          EXPECT_EQ(dims, row->second) << "group " << number;
          ++zone_centres;
        }
        ASSERT_TRUE(failures.empty()) << "group " << number << " road " << road << " k=(" << k[0] << "," << k[1] << ","
                                      << k[2] << "):" << failures;
      }
    }
  }
  EXPECT_GT(cases, 20000);
  EXPECT_GT(symbol_roads, 100);
  EXPECT_GT(zone_centres, 229 + 100);
}

TEST(WendralLittleGroup, ZoneBoundaryDimensionsOfPublishedTables) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/wendral/zone_boundary_dimensions.txt");
  Listing_To_Null listing;
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int number = 0;
    quellix::Vec3f k{};
    fields >> number >> k[0] >> k[1] >> k[2];
    std::vector<int> published;
    for (int d; fields >> d;) published.push_back(d);
    quellix::Slot_Vector<int> start;
    int n_gen = 0, n_op = 0;
    Seitz_Table cosets;
    List_Coset_Representatives(Listing_Unit, std::to_string(number), 1, start, n_gen, n_op, cosets, false);
    Little_Group_From_Cosets(Listing_Unit, k, "XX", State.Space_Group.Lattice_Symbol, n_op, cosets, 0);
    std::vector<int> dims(State.Irrep_Dim.begin() + 1, State.Irrep_Dim.begin() + 1 + State.Num_Irreps);
    std::sort(dims.begin(), dims.end());
    EXPECT_EQ(dims, published) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 2);
}

// Generated lists of a group in the closure order: the generator in the first slot after H,
// each coset in the order of H.
TEST(WendralLittleGroup, SeitzOperations) {
  Seitz_Table t(Max_Group_Slots, Seitz_Identity());
  // -x,-y,z+1/2 and its inverse -x,-y,z-1/2.
  t[48] = Seitz_Of({{{-1, 0, 0}, {0, -1, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.5f});
  Invert_Seitz_Operator(t, 48, t, 2);
  EXPECT_EQ(t[2][2][3], -12);
  EXPECT_TRUE(Equal_Seitz_Blocks(3, t, 48, t, 2));
  EXPECT_FALSE(Equal_Seitz_Blocks(4, t, 48, t, 2));
  Seitz_Table reduced;
  t[3] = Seitz_Identity();
  t[3][0][3] = -6;
  t[3][1][3] = 30;
  Reduce_Seitz_Translations(t, reduced, 3);
  EXPECT_EQ(reduced[3][0][3], 18);
  EXPECT_EQ(reduced[3][1][3], 6);
  // K_Phase: a lattice translation (0,0,1) with k = (0,0,1/2) gives half a turn, 12.
  Seitz_Table a(1, Seitz_Identity()), b(1, Seitz_Identity());
  a[1][2][3] = 24;
  EXPECT_FLOAT_EQ(K_Phase({0.0f, 0.0f, 0.5f}, a, 1, b, 1), 12.0f);
  // A phase within 0.0001 below a full turn is 0.
  a[1][2][3] = 1;
  EXPECT_FLOAT_EQ(K_Phase({0.0f, 0.0f, 23.99995f}, a, 1, b, 1), 0.0f);

  // The group of 4-fold axis and inversion, 4/m: order 8; the generators are kept apart while
  // the group fills the list.
  Seitz_Table g(Max_Group_Slots, Seitz_Identity());
  g[48] = Seitz_Of({{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, {0.0f, 0.0f, 0.25f});
  g[47] = Seitz_Of({{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}, {0.0f, 0.0f, 0.0f});
  quellix::Slot_Vector<int> first;
  int count = 0;
  Generate_Seitz_Group(first, 2, count, g);
  EXPECT_EQ(count, 8);
  EXPECT_EQ(first[1], 2);
  EXPECT_EQ(first[2], 5);
  // Slot 5 holds the inversion, slot 6 the inversion times the 4-fold rotation.
  EXPECT_EQ(g[5][0][0], -1);
  EXPECT_EQ(g[6][0][1], 1);
  int zero = 5;
  Generate_Seitz_Group(first, 0, zero, g);
  EXPECT_EQ(zero, 1);

  quellix::Slot_Vector<int> positions;
  int n = 0;
  Find_Char_Positions("x,y;z;a", ';', n, positions, 7);
  EXPECT_EQ(n, 2);
  EXPECT_EQ(positions[1], 4);
  EXPECT_EQ(positions[2], 6);
}

TEST(WendralLittleGroup, PolarFormAndNullSpace) {
  struct Case {
    Cx z;
    float modulus, phase;
  } cases[] = {{{1, 0}, 1, 0},
               {{0, 1}, 1, 6},
               {{-1, 0}, 1, 12},
               {{0, -2}, 2, 18},
               {{0, 0}, 0, 0},
               {{-0.5, -0.8660254}, 1, 16},
               {{0.03, -0.01}, 0.0316228f, 22.771f},
               {{-0.9997981, -0.0200927}, 1, 12.0768f},
               {{0.9997981, -0.0200927}, 1, 23.9232f},
               {{1, -1e-9}, 1, 0}};
  for (const auto& c : cases) {
    float m = 0, p = 0;
    Complex_To_Polar(c.z, m, p);
    EXPECT_NEAR(m, c.modulus, 1e-5) << c.z;
    EXPECT_NEAR(p, c.phase, 2e-3) << c.z;
  }
  // x1 − x2 = 0 and x3 = 0 in three unknowns: x2 free, x1 = x2.
  quellix::Matrix<Cx> a(2, 4);
  a(0, 0) = 1;
  a(0, 1) = -1;
  a(1, 2) = 2;
  int pivots = 0;
  quellix::Slot_Vector<int> columns;
  Complex_Row_Echelon(a, 2, 4, pivots, columns);
  EXPECT_EQ(pivots, 2);
  EXPECT_EQ(columns[1], 1);
  EXPECT_EQ(columns[2], 3);
  Null_Space_Columns(a, 4, pivots, columns, 2);
  // The first free variable x2 is −1, x1 follows it; the first row (x1, x2) is normalised.
  EXPECT_NEAR(a(0, 0).real(), -1 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(a(0, 1).real(), -1 / std::sqrt(2.0), 1e-9);
  EXPECT_NEAR(std::abs(a(1, 0)), 0, 1e-9);
}

}  // namespace
