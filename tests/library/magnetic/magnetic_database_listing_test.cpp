// Listings of database groups: the full listing in both settings, the compact listing and the
// unformatted records.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/og_bns_settings.h"
#include "../../common/temp_path.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_database_listing.h"
#include "magnetic_test_support.h"
#include "strings/setting_transformations.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::magnetic;
namespace qs = quellix::system;

namespace {

template <class Writer>
std::vector<std::string> Listed(Writer write, bool unformatted = false) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_magdb_listing");
  qs::Open_Unit(84, path,
                {qs::File_Status::Replace, qs::File_Action::Write, qs::File_Position::Rewind,
                 unformatted ? qs::File_Form::Unformatted : qs::File_Form::Formatted});
  write(84);
  qs::Close_Unit(84);
  std::vector<std::string> lines;
  if (unformatted) {
    std::ifstream in(path, std::ios::binary);
    lines.push_back(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()));
  } else {
    qs::Open_Unit(84, path, {qs::File_Status::Old, qs::File_Action::Read});
    for (std::string line; qs::Read_Record(84, line) == 0;) lines.push_back(line);
    qs::Close_Unit(84);
  }
  std::remove(path.c_str());
  return lines;
}

class MagneticListing : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    quellix::testing_support::Point_Tarnvale_At_Build_Suite();
    Load_Magnetic_Database();
  }
};

}  // namespace

TEST_F(MagneticListing, FullListingOfP1) {
  const std::vector<std::string> lines = Listed([](int u) { write_magnetic_data(1, u); });
  const std::vector<std::string> want = {
      " ",
      " ",
      " Group Ordering Number (BNS):    1",
      "         Magnetic Group type:    1",
      "      Magnetic Group Symbols: BNS:1.1          P1                OG:1.1.1        P1               ",
      " ",
      "   ------------------------- ",
      "   Common BNS-OG Description ",
      "   ------------------------- ",
      " ",
      "   Number of operators:   1",
      "   #  1:                 (1|0,0,0)  ",
      "  Number of lattice translations:   3",
      "   #  1:             ( 1,0,0)      1.0000  0.0000  0.0000",
      "   #  2:             (0, 1,0)      0.0000  1.0000  0.0000",
      "   #  3:             (0,0, 1)      0.0000  0.0000  1.0000",
      "  ",
      "  Number of Wyckoff positions:   1",
      "  ",
      "   Wyckoff site #  1:    1   1a",
      "   #  1: (x,y,z;u,v,w)",
  };
  EXPECT_EQ(lines, want);
}

TEST_F(MagneticListing, SettingsAndDescriptions) {
  // A type-4 group listed with "OG": the BNS operators, the OG description and the OG sites.
  std::vector<std::string> lines =
      Listed([](int u) { write_magnetic_data(3, u, std::nullopt, std::nullopt, std::nullopt, "OG"); });
  auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
  EXPECT_TRUE(has("       OG-BNS transformation: (a,b,2c; 0,0,0)"));
  EXPECT_TRUE(has("   Belov-Neronova-Smirnova Description "));
  EXPECT_TRUE(has("   Opechowski-Guccione Description "));
  EXPECT_TRUE(has("  Number of OG Wyckoff positions:   1"));
  EXPECT_FALSE(has("  Number of BNS Wyckoff positions:   1"));
  EXPECT_TRUE(has("   #  2: (x,y,z+1;-u,-v,-w)"));
  EXPECT_EQ(lines.back(), "  ");
  // A group of type 1 ignores the setting argument.
  lines = Listed([](int u) { write_magnetic_data(1, u, std::nullopt, std::nullopt, std::nullopt, "OG"); });
  EXPECT_TRUE(has("  Number of Wyckoff positions:   1"));
  // Another setting: the transformed general position takes the place of the operator list.
  const Mat3f doubled{{{2, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  const Vec3f shift{0.25f, 0, 0};
  lines = Listed([&](int u) { write_magnetic_data(14, u, doubled, shift); });
  EXPECT_TRUE(has("   Common BNS/OG Description in non-standard setting "));
  EXPECT_TRUE(has("   The operators are transformed from the standard setting to: (2a,b,c; 1/4,0,0)"));
  EXPECT_FALSE(has("   Number of operators:   2"));
  EXPECT_TRUE(has("   #  2: (-x+3/4,y+1/2,-z;-u,v,-w)"));  // t = A (t + R o - o) = (-1/4,1/2,0)
  lines = Listed([&](int u) { write_magnetic_data(14, u, doubled, shift, false); });
  // The inverse lists the setting the transformation leads back from, (a/2,b,c; -1/8,0,0), and
  // names it with its fractions, where rounding them named another setting.
  EXPECT_TRUE(has("   The operators are transformed from the standard setting to: (a/2,b,c; -1/8,0,0)"));
  EXPECT_TRUE(has("   #  2: (-x+1/2,y+1/2,-z;-u,v,-w)"));
  // A matrix alone gives the standard listing; a singular one writes nothing here.
  lines = Listed([&](int u) { write_magnetic_data(14, u, doubled); });
  EXPECT_TRUE(has("   Number of operators:   2"));
  const Mat3f singular{};
  lines = Listed([&](int u) { write_magnetic_data(14, u, singular, shift); });
  EXPECT_TRUE(lines.empty());
  // Four operators fill a line, which a line "  " follows.
  int p21c = 0;
  for (int g = 1; g <= MagDB_Num_Groups && p21c == 0; ++g)
    if (MagDB.Groups[g].BNS_Symbol == "P2_1/c") p21c = g;
  lines = Listed([&](int u) { write_magnetic_data(p21c, u); });
  const auto at = std::find(lines.begin(), lines.end(), "   Number of operators:   4");
  ASSERT_NE(at, lines.end());
  EXPECT_EQ(at[1].size(), 4 * 34u + 2);
  EXPECT_EQ(at[2], "  ");
}

// The heading names the setting its positions are in, for both answers: 3.1 (P2) with b,c,a and
// an origin shift, whose inverse is c,a,b;0,-1/2,0; the two-fold axis along b becomes the axis
// along a in the one and along c in the other.
TEST_F(MagneticListing, AnotherSettingAndItsInverseAreListedAsNamed) {
  int p2 = 0;
  for (int g = 1; g <= MagDB_Num_Groups && p2 == 0; ++g)
    if (strings::Trim_Blanks(MagDB.Groups[g].BNS_Number) == "3.1") p2 = g;
  ASSERT_GT(p2, 0);
  const Mat3f bca{{{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}};
  const Vec3f shift{0, 0, 0.5f};
  struct Case {
    bool direct;
    const char* heading;
    const char* general;  // the second general position
    const char* site;     // Wyckoff site 2 (1d, x,1/2,1/2 in the standard setting)
  };
  for (const Case& c : {Case{true, "(b,c,a; 0,0,1/2)", "(x,-y,-z;u,-v,-w)", "(x,0,1/2;u,0,0)"},
                        Case{false, "(c,a,b; 0,-1/2,0)", "(-x,-y,z;-u,-v,w)", "(1/2,1/2,z;0,0,w)"}}) {
    SCOPED_TRACE(c.heading);
    const std::vector<std::string> lines = Listed([&](int u) { write_magnetic_data(p2, u, bca, shift, c.direct); });
    auto has = [&](const std::string& text) { return std::find(lines.begin(), lines.end(), text) != lines.end(); };
    EXPECT_TRUE(has(std::string("   The operators are transformed from the standard setting to: ") + c.heading));
    EXPECT_TRUE(has(std::string("   #  2: ") + c.general));
    EXPECT_TRUE(has(std::string("   #  1: ") + c.site));
  }
}

// Positions in another setting may be longer than the 35 columns of the screen listing: they are
// written whole (76.7 in a-b,a,c;1/4,1/8,0; the screen form is checked by trelvik's tests).
TEST_F(MagneticListing, LongPositionTextsAreWrittenWhole) {
  int g = 0;
  for (int k = 1; k <= MagDB_Num_Groups && g == 0; ++k)
    if (strings::Trim_Blanks(MagDB.Groups[k].BNS_Number) == "76.7") g = k;
  ASSERT_GT(g, 0);
  const Mat3f m{{{1, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  const Vec3f o{0.25f, 0.125f, 0};
  const std::string whole = "(-x-y+7/8,2x+y+3/4,z+1/4;-u-v,2u+v,w)";
  const std::vector<std::string> file = Listed([&](int u) { write_magnetic_data(g, u, m, o); });
  EXPECT_NE(std::find(file.begin(), file.end(), "   #  2: " + whole), file.end());
  // Every position of every tetragonal group in that setting ends with its bracket.
  int positions = 0;
  for (int k = 661; k <= 1230; ++k) {
    const std::vector<std::string> lines = Listed([&](int u) { write_magnetic_data(k, u, m, o); });
    for (const std::string& line : lines) {
      if (line.rfind("   #", 0) != 0 || line.find(": (") == std::string::npos) continue;
      ++positions;
      ASSERT_EQ(line.back(), ')') << k << ": " << line;
    }
  }
  EXPECT_GT(positions, 5000);
}

// The OG-BNS transformation of every type-4 group takes its OG description onto its BNS one;
// the matrix read as rows (the transposed text) fails on 18.22, as the check must show.
TEST_F(MagneticListing, EveryOGBNSTransformationRelatesTheTwoSettings) {
  int four = 0;
  for (int g = 1; g <= MagDB_Num_Groups; ++g) {
    const DB_Group& e = MagDB.Groups[g];
    if (e.Mag_Type != 4) continue;
    ++four;
    const std::string text = OG_BNS_Transformation_Text(e);
    Mat3f rows{};
    Vec3f origin{};
    std::string bare = text;
    std::erase(bare, ' ');
    quellix::strings::Parse_Setting_Transformation(bare, rows, origin);
    ASSERT_FALSE(quellix::strings::String_Error_Flag) << text;
    EXPECT_EQ(quellix::testing_support::OG_BNS_Mismatch(MagDB, e, rows, origin), "") << e.BNS_Number << " " << text;
    if (strings::Trim_Blanks(e.BNS_Number) == "18.22") {
      EXPECT_EQ(text, "(b,c,a; 1/4,0,0)");
      EXPECT_EQ(OG_BNS_Transformation_Text(e, false), "(1/4,0,0; b,c,a)");
      Mat3f transposed{};
      for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) transposed[i][j] = rows[j][i];
      EXPECT_NE(quellix::testing_support::OG_BNS_Mismatch(MagDB, e, transposed, origin), "");
      const std::vector<std::string> lines = Listed([&](int u) { write_magnetic_data(g, u); });
      EXPECT_NE(std::find(lines.begin(), lines.end(), "       OG-BNS transformation: (b,c,a; 1/4,0,0)"), lines.end());
    }
  }
  EXPECT_EQ(four, 517);
}

TEST_F(MagneticListing, ShortAndUnformatted) {
  std::vector<std::string> lines = Listed([](int u) { Write_Magnetic_Data_Short(3, u); });
  ASSERT_GE(lines.size(), 4u);
  EXPECT_EQ(lines[0], "Group Number:    3 BNS:1.3 P_S1  OG:1.3.3 P_2s1");
  EXPECT_EQ(lines[1], "Group Type:    4");
  EXPECT_EQ(lines[2], "(a,b,2c; 0,0,0)");
  EXPECT_EQ(lines[3], "# Operators:   2");
  EXPECT_NE(std::find(lines.begin(), lines.end(), "# Lattice vectors (OG):   3"), lines.end());
  EXPECT_EQ(lines.back(), "(x,y,z+1;-u,-v,-w)");

  const std::string bytes = Listed([](int u) { Write_Magnetic_Data_Unformatted(1, u); }, true)[0];
  // Records: number and type, two labels, operator count, one operator, lattice count, three
  // translations, site count, one site header, one position.
  std::vector<int> lengths;
  for (std::size_t at = 0; at + 4 <= bytes.size();) {
    std::int32_t n = 0;
    std::memcpy(&n, bytes.data() + at, sizeof n);
    lengths.push_back(n);
    at += 8 + n;
  }
  EXPECT_EQ(lengths, (std::vector<int>{8, 34, 34, 4, 30, 4, 30, 30, 30, 4, 9, 35}));
  EXPECT_EQ(bytes.substr(4 + 8 + 8, 34).substr(0, 7), "BNS:1.1");
}

TEST_F(MagneticListing, NothingWithoutTables) {
  Free_Magnetic_Database_Tables();
  const std::vector<std::string> lines = Listed([](int u) { write_magnetic_data(1, u); });
  EXPECT_TRUE(lines.empty());
  EXPECT_TRUE(Err_MagDB);
  Load_Magnetic_Database();
  Listed([](int u) { write_magnetic_data(1652, u); });
  EXPECT_TRUE(Err_MagDB);
}
