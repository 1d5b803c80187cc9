// The orbit listing against spglib's operations applied to an atom and its moment (the
// committed reference of tests/data/vandrelix), the moment restricted on special positions, a
// larger setting, and the full group description.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>

#include "calculator_requests.h"

namespace vandrelix {
namespace {

struct Orbit_Entry {
  double x, y, z, mx, my, mz;
};

// The orbit lines of the listing: "  i: x y z  M= mx my mz".
std::vector<Orbit_Entry> Listed_Orbit(const std::string& text) {
  std::vector<Orbit_Entry> entries;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    const auto mark = line.find("  M= ");
    if (line.size() < 4 || line[3] != ':' || mark == std::string::npos) continue;
    Orbit_Entry e{};
    std::istringstream p(line.substr(4, mark - 4)), m(line.substr(mark + 5));
    p >> e.x >> e.y >> e.z;
    m >> e.mx >> e.my >> e.mz;
    entries.push_back(e);
  }
  return entries;
}

double Cell_Distance(double a, double b) {
  const double d = std::fabs(a - b);
  return std::fmin(d, 1.0 - d);
}

bool Same(const Orbit_Entry& a, const Orbit_Entry& b) {
  return Cell_Distance(a.x, b.x) < 2e-5 && Cell_Distance(a.y, b.y) < 2e-5 && Cell_Distance(a.z, b.z) < 2e-5 &&
         std::fabs(a.mx - b.mx) < 2e-5 && std::fabs(a.my - b.my) < 2e-5 && std::fabs(a.mz - b.mz) < 2e-5;
}

class Orbit_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TARNVALE", TARNVALE_SUITE_DIR, 1);
    Recorded_Errors.clear();
  }
};

TEST_F(Orbit_Test, GeneralPositionsAgreeWithSpglib) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/vandrelix/orbit_reference.txt");
  ASSERT_TRUE(in.good());
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    if (!line.starts_with("case")) continue;
    std::istringstream head(line.substr(4));
    int uni = 0, count = 0;
    double v[6];
    head >> uni;
    for (double& x : v) head >> x;
    head >> count;
    std::vector<Orbit_Entry> expected;
    for (int i = 0; i < count; ++i) {
      std::getline(in, line);
      std::istringstream row(line);
      Orbit_Entry e{};
      row >> e.x >> e.y >> e.z >> e.mx >> e.my >> e.mz;
      expected.push_back(e);
    }
    Calculator_State state;
    Go_Request(state, std::to_string(uni), "");
    std::ostringstream atom;
    atom.precision(9);
    for (double x : v) atom << x << "  ";
    List_Atom_Orbit(state, atom.str());
    const auto listed = Listed_Orbit(state.Output_Text);
    ASSERT_EQ(listed.size(), expected.size()) << uni;
    // The first entry is the atom typed.
    EXPECT_NEAR(listed[0].x, v[0], 1e-6) << uni;
    EXPECT_NEAR(listed[0].mx, v[3], 1e-6) << uni;
    for (const Orbit_Entry& e : expected) {
      bool found = false;
      for (const Orbit_Entry& l : listed) found = found || Same(e, l);
      EXPECT_TRUE(found) << uni << ": " << e.x << " " << e.y << " " << e.z << " M " << e.mx << " " << e.my << " "
                         << e.mz;
    }
    ++cases;
  }
  EXPECT_EQ(cases, 8);
}

TEST_F(Orbit_Test, SpecialPositionsRestrictTheMoment) {
  struct Row {
    const char* group;
    const char* atom;
    std::size_t positions;
    Orbit_Entry first;
  };
  // P1' (grey): time reversal alone leaves no moment; 2/m at the origin of P2/m allows a moment
  // along b only; P2'/m' allows one in the ac plane.
  const std::vector<Row> rows = {
      {"2", "0.1 0.2 0.3  1 2 3", 1, {0.1, 0.2, 0.3, 0, 0, 0}},
      {"49", "0 0 0  1 2 3", 1, {0, 0, 0, 0, 2, 0}},
      {"53", "0 0 0  1 2 3", 1, {0, 0, 0, 1, 0, 3}},
      {"49", "0.1 0.2 0.3  1 2 3", 4, {0.1, 0.2, 0.3, 1, 2, 3}},
  };
  for (const Row& row : rows) {
    Calculator_State state;
    Go_Request(state, row.group, "");
    ASSERT_TRUE(state.Lookup_Succeeded) << row.group;
    List_Atom_Orbit(state, row.atom);
    const auto listed = Listed_Orbit(state.Output_Text);
    ASSERT_EQ(listed.size(), row.positions) << row.group << " " << row.atom;
    EXPECT_TRUE(Same(listed[0], row.first))
        << row.group << " " << listed[0].mx << " " << listed[0].my << " " << listed[0].mz;
  }
  // In the setting 2a,2b,2c an orbit has eight times the positions.
  Calculator_State state;
  Go_Request(state, "1651", "");
  List_Atom_Orbit(state, "0.061 0.123 0.217 0.5 -0.7 1.1");
  const std::size_t standard = Listed_Orbit(state.Output_Text).size();
  Go_Request(state, "1651", "2a,2b,2c;0,0,0");
  ASSERT_TRUE(state.Lookup_Succeeded);
  List_Atom_Orbit(state, "0.0305 0.0615 0.1085 0.5 -0.7 1.1");
  EXPECT_EQ(Listed_Orbit(state.Output_Text).size(), 8 * standard);
  EXPECT_EQ(standard, 96u);
  // Fewer than six numbers, or the field's own prompt.
  List_Atom_Orbit(state, "0.1 0.2 0.3");
  List_Atom_Orbit(state, "Enter coordinates & moments in this field as 6 real numbers");
  EXPECT_EQ(Recorded_Errors, (std::vector<std::string>{"The coordinates in (x,y,z)-field are not correct!",
                                                       "The coordinates in (x,y,z)-field are not correct!"}));
  // Before any Go! the atom itself is listed.
  Calculator_State empty;
  List_Atom_Orbit(empty, "0.1 0.2 0.3 1 0 0");
  EXPECT_EQ(Listed_Orbit(empty.Output_Text).size(), 1u);
}

TEST_F(Orbit_Test, FullDescription) {
  Calculator_State state;
  Full_Info_Request(state, 0, false, "a,b,c;0,0,0");
  Full_Info_Request(state, 1652, false, "a,b,c;0,0,0");
  EXPECT_EQ(Recorded_Errors,
            (std::vector<std::string>{"Bad Magnetic Space Group Number", "Bad Magnetic Space Group Number"}));
  Full_Info_Request(state, 1651, false, "a,b,c;0,0,0");
  EXPECT_TRUE(state.Output_Text.starts_with("\r\n Full information on Magnetic Space Group: 230.149     \r\n " +
                                            std::string(49, '=') + "\r\n\r\n"))
      << state.Output_Text.substr(0, 200);
  const std::string standard = state.Output_Text;
  EXPECT_GT(standard.size(), 2000u);
  Full_Info_Request(state, 1, false, "a,b,c;0,0,0");
  const std::string first = state.Output_Text;
  Full_Info_Request(state, 1, true, "a,b,c;0,0,0 anything");
  EXPECT_EQ(state.Output_Text, first);  // a type-1 group has no OG form of its own
  // A setting typed with blanks goes through the parser and adds the transformed description.
  Full_Info_Request(state, 1651, false, "a, b, c; 0,0,0");
  EXPECT_NE(state.Output_Text, standard);
  EXPECT_NE(state.Output_Text.find("230.149"), std::string::npos);
  const std::size_t errors = Recorded_Errors.size();
  const std::string before = state.Output_Text;
  Full_Info_Request(state, 1651, false, "q,r,s");
  EXPECT_EQ(Recorded_Errors.size(), errors + 1);
  EXPECT_EQ(state.Output_Text, before);
  Full_Info_Request(state, 1, true, "a,b,c;0,0,0");
  EXPECT_EQ(state.Output_Text, first);
  // A type-4 group shows its Opechowski-Guccione description when asked.
  Full_Info_Request(state, 7, false, "a,b,c;0,0,0");
  const std::string bns_only = state.Output_Text;
  Full_Info_Request(state, 7, true, "a,b,c;0,0,0");
  EXPECT_NE(state.Output_Text.find("Number of OG Wyckoff positions"), std::string::npos);
  EXPECT_EQ(bns_only.find("Number of OG Wyckoff positions"), std::string::npos);
}

}  // namespace
}  // namespace vandrelix
