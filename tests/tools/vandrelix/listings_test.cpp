// The catalogue listings against spglib's database (the committed reference) and the metric
// report of a cubic and a triclinic cell.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>

#include "calculator_requests.h"
#include "catalogue_listings.h"
#include "metrics/cell_report.h"

namespace vandrelix {
namespace {

// The first four columns of a reference line: running number, BNS number, OG number and type. The
// columns after them are not read.
struct Reference_Group {
  int Uni, Type;
  std::string BNS, OG;
};

// Keeps the order of the file, which the vector comparisons below rely on. A file that cannot be
// opened gives an empty vector, so callers check the size first.
std::vector<Reference_Group> Reference() {
  std::vector<Reference_Group> groups;
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/magnetic/magnetic_group_reference.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    Reference_Group g;
    words >> g.Uni >> g.BNS >> g.OG >> g.Type;
    groups.push_back(g);
  }
  return groups;
}

// The text before the first point, so both 230.149 and the three-part OG form 1.1.1 work (230 and
// 1). A number without a point is taken whole.
int Parent(const std::string& number) { return std::stoi(number.substr(0, number.find('.'))); }

std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The ordering numbers of the group lines of a listing, and how many transformation lines follow
// type-4 groups.
std::vector<int> Listed(const std::string& text, int* transformations = nullptr) {
  std::vector<int> numbers;
  int count = 0;
  for (const std::string& line : Lines_Of(text)) {
    const auto at = line.find("Number: ");
    // Matches "Number: " as well as "Group Number: ", so system and family listings are both read.
    // The number sits in the four columns after the eight characters of the label, as in "Number:
    // 4 BNS", and stoi skips its leading blanks.
    if (line.starts_with("  #") && at != std::string::npos) numbers.push_back(std::stoi(line.substr(at + 8, 4)));
    if (line.starts_with("           OG-BNS transformation: ")) ++count;
  }
  if (transformations) *transformations = count;
  return numbers;
}

class Listings_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TARNVALE", TARNVALE_SUITE_DIR, 1);
    // The error list outlives a single test, and the tests below compare its contents and size.
    Recorded_Errors.clear();
  }
};

TEST_F(Listings_Test, FamiliesAndSystemsHoldTheGroupsSpglibAssigns) {
  const auto reference = Reference();
  ASSERT_EQ(reference.size(), 1651u);
  Calculator_State state;
  for (const int parent : {1, 2, 62, 142, 194, 230}) {
    std::vector<int> bns_family, og_family;
    for (const auto& g : reference) {
      // The two parents are compared separately because a type-4 group can belong to different
      // families in the two notations.
      if (Parent(g.BNS) == parent) bns_family.push_back(g.Uni);
      if (Parent(g.OG) == parent) og_family.push_back(g.Uni);
    }
    Family_Request(state, std::to_string(parent), false);
    EXPECT_EQ(Listed(state.Output_Text), bns_family) << parent;
    Family_Request(state, std::to_string(parent), true);
    EXPECT_EQ(Listed(state.Output_Text), og_family) << parent;
    // The BNS symbol of any member gives the same family.
    Go_Request(state, std::to_string(bns_family.back()), "");
    // The last member was selected by number just above; here its symbol, not the parent number,
    // has to lead back to the family.
    Family_Request(state, state.Current.BNS_Symbol, false);
    EXPECT_EQ(Listed(state.Output_Text), bns_family) << parent;
  }
  // Inclusive number ranges of the seven crystal systems. Entry 0 is a filler so that the system
  // number indexes directly, and each range starts one after the previous ends: system 1 is 1 to
  // 7, system 2 starts at 8.
  const int first[8] = {0, 1, 8, 99, 661, 1231, 1339, 1503};
  const int last[8] = {0, 7, 98, 660, 1230, 1338, 1502, 1651};
  for (int system = 1; system <= 7; ++system) {
    // Choice 1 lists all types and choices 2 to 5 list types 1 to 4, hence the comparison with
    // choice - 1.
    for (int choice = 1; choice <= 5; ++choice) {
      std::vector<int> expected;
      for (const auto& g : reference)
        if (g.Uni >= first[system] && g.Uni <= last[system] && (choice == 1 || g.Type == choice - 1))
          expected.push_back(g.Uni);
      List_Request(state, system, choice);
      int transformations = 0;
      EXPECT_EQ(Listed(state.Output_Text, &transformations), expected) << system << " " << choice;
      if (choice == 5) {
        EXPECT_EQ(transformations, static_cast<int>(expected.size()));
      }
      // Checks the range table itself, not the listing: 1651 - 1503 + 1 = 149.
      if (system == 7 && choice == 1) {
        EXPECT_EQ(expected.size(), 149u);
      }
    }
  }
}

TEST_F(Listings_Test, HeadingsAndLineLayout) {
  Calculator_State state;
  // Two numbers outside 1 to 230 and a text that is no symbol: the heading repeats the text as
  // typed, its rule stays 56 long, and no group lines follow.
  for (const char* text : {"0", "300", "Qx12"}) {
    List_Group_Family(state, text, false);
    EXPECT_EQ(state.Output_Text, std::string("\r\n List of the BNS Family of Magnetic Space Group: ") + text + "\r\n " +
                                     std::string(56, '=') + "\r\n\r\n");
  }
  List_Groups_By_System(state, 1, 1);
  auto lines = Lines_Of(state.Output_Text);
  EXPECT_EQ(lines[1], " List of Magnetic Space Group of all types for Crystal System: Triclinic   ");
  EXPECT_EQ(lines[2], " " + std::string(71, '='));
  EXPECT_EQ(lines[4],
            "  #   1 -> Number:    1 BNS: 1.1          P1              OG: 1.1.1        P1              Type:1");
  List_Groups_By_System(state, 1, 5);
  lines = Lines_Of(state.Output_Text);
  EXPECT_EQ(lines[1], " List of Magnetic Space Group of type: 4 for Crystal System: Triclinic   ");
  ASSERT_GE(lines.size(), 6u);
  EXPECT_TRUE(lines[5].starts_with("           OG-BNS transformation: ")) << lines[5];
  List_Group_Family(state, "2", false);
  lines = Lines_Of(state.Output_Text);
  EXPECT_TRUE(lines[4].starts_with("  #   1 -> Group Number:    4 BNS: 2.4")) << lines[4];
  EXPECT_NE(lines[4].find("    Type:1"), std::string::npos) << lines[4];
  // The transformation of 18.22 names the BNS basis vectors in terms of the OG ones (the columns
  // of the database's matrix).
  List_Group_Family(state, "18", false);
  EXPECT_NE(state.Output_Text.find("           OG-BNS transformation: (b,c,a; 1/4,0,0)\r\n"), std::string::npos);
  // The BNS family's answer waits for the next Go!; the OG family's was appended.
  Family_Request(state, "2", false);
  EXPECT_TRUE(state.Answer_Pending);
  Family_Request(state, "2", true);
  EXPECT_FALSE(state.Answer_Pending);
  Family_Request(state, " ", true);
  EXPECT_EQ(Recorded_Errors.back(), "The symbol of a Crystallographic Space Group must be given!");
}

// Numbers of the metric report's matrix lines: 12 columns each.
std::array<std::array<double, 6>, 3> Matrix_Lines(const std::vector<std::string>& lines, std::size_t first) {
  std::array<std::array<double, 6>, 3> m{};
  for (int i = 0; i < 3; ++i) {
    // Each line holds two matrices side by side: columns 0 to 2 are the left one, 3 to 5 the right
    // one.
    std::istringstream in(lines[first + i]);
    for (double& v : m[i]) in >> v;
  }
  return m;
}

TEST_F(Listings_Test, MetricsReport) {
  Calculator_State state;
  // Passed by reference: an empty setting comes back filled with the standard one.
  std::string setting = "";
  Metrics_Request(state, "4 4 4", "90,90,90", setting);
  EXPECT_EQ(setting, "a,b,c;0,0,0");
  auto lines = Lines_Of(state.Output_Text);
  ASSERT_EQ(lines.size(), 28u);
  EXPECT_EQ(lines[0], " => Direct cell parameters:");
  EXPECT_EQ(lines[1], "         a =       4.0000      b =       4.0000      c =       4.0000");
  EXPECT_EQ(lines[2], "     alpha =       90.000   beta =       90.000  gamma =       90.000");
  EXPECT_EQ(lines[3], "                        Direct Cell Volume =      64.0000");
  EXPECT_EQ(lines[6], "         a*=     0.250000      b*=     0.250000      c*=     0.250000");
  // Direct metric on the left, reciprocal on the right: 4 x 4 = 16 and 1/16 = 0.0625.
  EXPECT_EQ(lines[12], "     16.0000      0.0000      0.0000          0.062500    0.000000    0.000000");
  EXPECT_EQ(lines[16], " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z");
  EXPECT_TRUE(state.Output_Text.ends_with("\r\n"));

  // A triclinic cell: GD GR is the identity and B^T B the reciprocal metric.
  Metrics_Request(state, "5.1, 6.3, 7.7", "81.5 97.2 103.9", setting);
  lines = Lines_Of(state.Output_Text);
  const auto g = Matrix_Lines(lines, 12);
  const auto b = Matrix_Lines(lines, 25);
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double product = 0, btb = 0;
      for (int k = 0; k < 3; ++k) {
        product += g[i][k] * g[k][3 + j];
        // Sums over the rows of B, so element i,j is the dot product of its columns i and j.
        btb += b[k][i] * b[k][j];
      }
      // The tolerance allows for printed rounding: an error of 5e-7 in GR is multiplied by GD
      // entries of up to 7.7 squared, about 59.
      EXPECT_NEAR(product, i == j ? 1.0 : 0.0, 2e-4) << i << j;
      EXPECT_NEAR(btb, g[i][3 + j], 2e-6) << i << j;
    }
  // In the setting 2a,2b,2c every axis doubles.
  std::string doubled = "2a,2b,2c;0,0,0";
  Metrics_Request(state, "4 4 4", "90 90 90", doubled);
  EXPECT_EQ(Lines_Of(state.Output_Text)[1], "         a =       8.0000      b =       8.0000      c =       8.0000");
  // Errors.
  Recorded_Errors.clear();
  Metrics_Request(state, " ", "90 90 90", setting);
  Metrics_Request(state, "4 4", "90 90 90", setting);
  Metrics_Request(state, "4 4 4", "90 x 90", setting);
  // Taken after the three failing calls, to show that blank angles leave the report unchanged. The
  // four calls together record three messages.
  const std::string before = state.Output_Text;
  Metrics_Request(state, "4 4 4", "  ", setting);
  EXPECT_EQ(state.Output_Text, before);
  EXPECT_EQ(Recorded_Errors, (std::vector<std::string>{"The unit cell parameters must be given",
                                                       "Bad unit cell parameters!", "Bad unit cell angles!"}));
  // An unreadable setting is reported and the untransformed cell still reported.
  std::string bad = "q,r,s";
  Metrics_Request(state, "4 4 4", "90 90 90", bad);
  // The three errors above are still in the list, so the unreadable setting adds exactly one.
  EXPECT_EQ(Recorded_Errors.size(), 4u);
  EXPECT_EQ(Lines_Of(state.Output_Text)[1], "         a =       4.0000      b =       4.0000      c =       4.0000");
  // Too long an edge overflows its field.
  state.Cell.Lengths[0] = 1.0e8f;
  Show_Metrics_Report(state);
  EXPECT_EQ(Lines_Of(state.Output_Text)[1].substr(13, 12), "************");
}

}  // namespace
}  // namespace vandrelix
