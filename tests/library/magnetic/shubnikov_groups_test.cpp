// Shubnikov groups from primed symbols: signs of every operator, and the listing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "magnetic/shubnikov_groups.h"
#include "strings/fixed_text.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::magnetic;
namespace qs = quellix::system;

namespace {

// Checks that a primed space-group symbol gives each operator the right time-reversal sign, that
// inconsistent symbols raise an error, and that the listing has its fixed layout.
// Set_Shubnikov_Group fills the group and also resets the propagation-vector model passed with it.
// The tests find operators by their rotation matrix, so they do not depend on operator order. The
// error state is shared, and is reset before the symbols are tried.
const Mat3i Identity{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Diagonal(-1, 1, 1) is a mirror normal to x, Diagonal(-1, 1, -1) a twofold axis along y, and
// Diagonal(-1, -1, -1) the inversion.
Mat3i Diagonal(int a, int b, int c) { return Mat3i{{{a, 0, 0}, {0, b, 0}, {0, 0, c}}}; }

// The sign of every operator with the given rotation; 0 when they disagree or none exists.
int Sign_Of(const Shubnikov_Group_Type& g, const Mat3i& rotation) {
  int sign = 0;
  for (int k = 0; k < g.SpG.Multiplicity; ++k) {
    if (g.SpG.Operators[k].Rotation != rotation) continue;
    // Zero serves both as "none found yet" and as "in conflict", which works because real signs
    // are +1 or -1. The search goes on after a match, since a centred group holds several
    // operators with the same rotation.
    if (sign != 0 && sign != g.Time_Reversal[k]) return 0;
    sign = g.Time_Reversal[k];
  }
  return sign;
}

}  // namespace

TEST(ShubnikovGroup, SignsFollowTheSymbol) {
  struct Case {
    std::string symbol, stored;
    std::vector<std::pair<Mat3i, int>> signs;
  };
  // Signs multiply as operators do. In "P 21'/c'" the axis and the glide are both -1, so their
  // product, the inversion, is +1; in "P 21/C'" the single prime makes the inversion -1. For "P 4'
  // 2 2" the fourfold rotation is -1 and its square, the twofold axis along z, is +1.
  const std::vector<Case> cases = {
      {"P 21'/c'",
       "P 21'/c'",
       {{Identity, 1}, {Diagonal(-1, 1, -1), -1}, {Diagonal(-1, -1, -1), 1}, {Diagonal(1, -1, 1), -1}}},
      {"P m' m' m",
       "P m' m' m",
       {{Diagonal(-1, 1, 1), -1},
        {Diagonal(1, -1, 1), -1},
        {Diagonal(1, 1, -1), 1},
        {Diagonal(-1, -1, 1), 1},
        {Diagonal(1, -1, -1), -1},
        {Diagonal(-1, -1, -1), 1}}},
      {"P -1'", "P -1'", {{Identity, 1}, {Diagonal(-1, -1, -1), -1}}},
      {"P 21/C'", "P 21/c'", {{Diagonal(-1, 1, -1), 1}, {Diagonal(1, -1, 1), -1}, {Diagonal(-1, -1, -1), -1}}},
      {"P' m m m", "P' m m m", {{Diagonal(-1, 1, 1), 1}, {Diagonal(-1, -1, -1), 1}}},
      // centred copies share the sign of their operator
      {"C 2'/c",
       "C 2'/c",
       {{Identity, 1}, {Diagonal(-1, 1, -1), -1}, {Diagonal(-1, -1, -1), -1}, {Diagonal(1, -1, 1), 1}}},
      {"P 4' 2 2", "P 4' 2 2", {{Mat3i{{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}}, -1}, {Diagonal(-1, -1, 1), 1}}},
  };
  Magnetic_Symmetry_K_Type model;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    Reset_Error_Magnetic();
    // A non-zero count, so that the check for 0 below proves the model was reset.
    model.Num_Kv = 3;
    Shubnikov_Group_Type g;
    Set_Shubnikov_Group(c.symbol, g, model);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    EXPECT_EQ(g.Shubnikov_Symbol, c.stored);
    EXPECT_EQ(model.Num_Kv, 0);
    EXPECT_EQ(model.Model_Name, "Unnamed Model");
    for (const auto& [rotation, sign] : c.signs) EXPECT_EQ(Sign_Of(g, rotation), sign);
    // Slots past the last operator must hold +1, so the whole array has defined values whatever
    // the multiplicity.
    for (int k = g.SpG.Multiplicity; k < Max_Shubnikov_Operators; ++k) ASSERT_EQ(g.Time_Reversal[k], 1);
  }
  // Without primes every sign is +1.
  Shubnikov_Group_Type g;
  Set_Shubnikov_Group("P n m a", g, model);
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  for (int k = 0; k < Max_Shubnikov_Operators; ++k) ASSERT_EQ(g.Time_Reversal[k], 1);
}

TEST(ShubnikovGroup, InconsistentSymbolsAreReported) {
  Magnetic_Symmetry_K_Type model;
  // A threefold axis cannot carry time reversal: its cube is the identity.
  for (const char* symbol : {"P 3' 2 1", "P 21/x'"}) {
    SCOPED_TRACE(symbol);
    // Without this reset, an error left by the first symbol could make the check pass for the
    // second.
    Reset_Error_Magnetic();
    Shubnikov_Group_Type g;
    Set_Shubnikov_Group(symbol, g, model);
    EXPECT_TRUE(Err_Magnetic);
  }
}

TEST(ShubnikovGroup, Listing) {
  Magnetic_Symmetry_K_Type model;
  Shubnikov_Group_Type g;
  Reset_Error_Magnetic();
  Set_Shubnikov_Group("F m m m'", g, model);
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_shubnikov_listing");
  qs::Open_Unit(83, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Write_Shubnikov_Group(g, 83);
  // The unit is closed before it is reopened for reading, so that the whole listing has reached
  // the file.
  qs::Close_Unit(83);
  qs::Open_Unit(83, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  // Read_Record returns 0 for each line it reads, so the loop ends at the first other status.
  for (std::string line; qs::Read_Record(83, line) == 0;) lines.push_back(line);
  qs::Close_Unit(83, true);
  ASSERT_GT(lines.size(), 30u);
  EXPECT_EQ(lines[2], "        Information on Space Group: ");
  EXPECT_EQ(lines[5], " =>       Shubnikov Symbol: " + strings::Fit_Text("F m m m'", 50));
  EXPECT_EQ(lines[6], " =>  Number of Space group:  69");
  EXPECT_EQ(lines[20], " =>        Asymmetric unit:  0.000 <= x <=  0.250");
  EXPECT_EQ(lines[21].substr(0, 28), std::string(28, ' '));
  EXPECT_EQ(lines[23], " => Centring vectors:  3");
  // Centring vectors are printed two to a line in columns of 50 characters. The three vectors of
  // an F lattice fill one line and the left half of the next, whose right half stays blank.
  ASSERT_EQ(lines[24].size(), 100u);
  EXPECT_EQ(lines[24].substr(0, 20), " => Latt( 1): (1/2,1");
  EXPECT_EQ(lines[24].substr(50, 9), " => Latt(");
  EXPECT_EQ(lines[25].substr(0, 12), " => Latt( 3)");
  EXPECT_EQ(lines[25].substr(50), std::string(50, ' '));
  EXPECT_EQ(lines[27], " => List of all Symmetry Operators and Symmetry Symbols");
  EXPECT_EQ(lines[29].substr(0, 49), strings::Fit_Text(" => SYMM(  1): x,y,z", 49));
  EXPECT_EQ(lines[29].substr(49), "Symbol: 1");
  // Operators start at index 29 with one line each. F m m m' has 8 rotations times 4 lattice
  // points, 32 operators, which makes 61 lines.
  EXPECT_EQ(static_cast<int>(lines.size()), 29 + g.SpG.Multiplicity);
}
