// The magnetic space-group report, line for line.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "report_capture.h"
#include "settings/group_reports.h"
#include "spacegroups/operator_text.h"
#include "system/units.h"

namespace {

namespace qm = quellix::magnetic;
namespace qs = quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

// Capture supplies the unit number, opens a temporary file on it, runs the lambda and reads the
// records back, so the report has to go to u. The flag full chooses between the report's two
// operator lists.
std::vector<std::string> Report(const qm::Magnetic_Space_Group_Type& m, bool full) {
  return report_capture::Capture([&](int u) { quellix::settings::Report_Magnetic_Group(m, u, full); });
}

// An operator of the record: its text, and the moment rotation det(W) W, negated when primed.
void Add(qm::Magnetic_Space_Group_Type& m, const char* text, bool primed) {
  Mat3i w{};
  Vec3f t{};
  qs::Parse_Operator_Text(text, 0, w, &t);
  // For a crystallographic rotation the determinant is 1 or -1, so the moment matrix keeps entries
  // of -1, 0 and 1. For -x,y,-z it is 1, and the prime turns diag(-1,1,-1) into diag(1,-1,1), the
  // mx,-my,mz of the expected line; for x,-y,z it is -1, and the prime gives the same moment part.
  const int det = w[0][0] * (w[1][1] * w[2][2] - w[1][2] * w[2][1]) -
                  w[0][1] * (w[1][0] * w[2][2] - w[1][2] * w[2][0]) + w[0][2] * (w[1][0] * w[2][1] - w[1][1] * w[2][0]);
  qm::Moment_Operator_Type mo;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) mo.Rot[i][j] = (primed ? -det : det) * w[i][j];
  mo.Phase = primed ? -1.0f : 1.0f;
  // The three lists run in parallel: entry i of each describes the same operator, so they must
  // grow together.
  m.Symop_Symb.push_back(text);
  m.Symop.push_back({w, t});
  m.MSymop.push_back(mo);
}

// P2'/m' on the axes of its parent P 1 2/m 1.
qm::Magnetic_Space_Group_Type P2_m() {
  qm::Magnetic_Space_Group_Type m;
  m.Shubnikov_Number = 63;
  m.BNS_Number = "10.46";
  m.OG_Number = "10.4.48";
  m.BNS_Symbol = "P2'/m'";
  m.OG_Symbol = "P2'/m'";
  m.PG_Symbol = "2'/m'";
  m.Mag_Type = 3;
  m.Parent_Number = 10;
  m.Parent_Symbol = "P 1 2/m 1";
  m.Parent_Transform = "a,b,c;0,0,0";
  m.Trn_From_Parent = "a,b,c;0,0,0";
  m.Trn_To_Standard = "a,b,c;0,0,0";
  m.Trn_From_Standard = "a,b,c;0,0,0";
  m.Crystal_System = "Monoclinic";
  m.Lattice_Symbol.assign(1, 'P');
  m.Lattice_Type.assign(1, 'P');
  // The count includes the zero vector, but the report shows the vectors beyond it: 1 here appears
  // as 0 in Head, and 2 in the grey group as 1.
  m.Num_Lat = 1;
  m.Latt = {{0, 0, 0}};
  m.Centre_Text = "Centrosymmetric, -1@the origin";
  m.Centred = 2;
  // Two reduced operators, doubled by the centre at the origin, give the four of Multip. The Add
  // calls keep that order: first the reduced set, then its products with -x,-y,-z, so a reduced
  // report can stop after two.
  m.Num_Ops = 2;
  m.Multip = 4;
  Add(m, "x,y,z", false);
  Add(m, "-x,y,-z", true);
  Add(m, "-x,-y,-z", false);
  Add(m, "x,-y,z", true);
  return m;
}

// " => SYMM(  i): text", then "Symbol: " from column 60.
std::string Symm(int i, const std::string& text, const std::string& symbol) {
  // The blanks before the number are fixed, so this suits one-digit operator numbers; resize pads
  // short text but would cut text running past 59 characters.
  std::string line = " => SYMM(  " + std::to_string(i) + "): " + text;
  line.resize(59, ' ');
  return line + "Symbol: " + symbol;
}

// Everything but the two arguments repeats values set in P2_m, so a change there must be made here
// too. Both arguments are padded for a single digit.
std::vector<std::string> Head(int centring_vectors, int type = 3) {
  return {"",
          "",
          "        Information on Magnetic Space Group: ",
          "        ------------------------------------ ",
          "",
          " =>              Shubnikov Number:   63",
          " =>                    BNS Number: 10.46",
          " =>                     OG Number: 10.4.48",
          " =>                    BNS Symbol: P2'/m'",
          " =>                     OG Symbol: P2'/m'",
          " =>        Type of Magnetic group:   " + std::to_string(type),
          " =>           Parent group number:  10",
          " =>           Parent group Symbol: P 1 2/m 1",
          " =>   Magnetic point group Symbol: 2'/m'",
          " =>    Transformation   to parent: a,b,c;0,0,0",
          " =>    Transformation from parent: a,b,c;0,0,0",
          " =>    Transformation to standard: a,b,c;0,0,0",
          " =>  Transformation from standard: a,b,c;0,0,0",
          " =>                Crystal system: Monoclinic  ",
          " =>                  Lattice type: P  ",
          " =>           Lattice type Symbol: P   ",
          " =>    Number of centring vectors:   " + std::to_string(centring_vectors)};
}

TEST(MagneticReport, FullAndReducedLists) {
  const qm::Magnetic_Space_Group_Type m = P2_m();
  std::vector<std::string> want = Head(0);
  // The Centrosymmetry text has 30 characters and the 50 blanks fill it to 80, so trailing blanks
  // count in the comparison.
  for (const std::string& l :
       {std::string(" =>   Number of anti-translations:   0"), std::string(" => Number of reduced set of S.O.:   2"),
        std::string(" =>         General Multiplicitiy:   4"), std::string(" =>                       Centred:   2"),
        " =>                Centrosymmetry: " + std::string("Centrosymmetric, -1@the origin") + std::string(50, ' '),
        std::string(" =>        Generators (exc. -1&L):   0")})
    want.push_back(l);
  std::vector<std::string> full = want;
  for (const std::string& l :
       {std::string(""), std::string(" => List of all Symmetry Operators and Symmetry Symbols"), std::string(""),
        Symm(1, "x,y,z mx,my,mz +1", "1"), Symm(2, "-x,y,-z mx,-my,mz -1", "2' 0,y,0"),
        Symm(3, "-x,-y,-z mx,my,mz +1", "-1 0,0,0"), Symm(4, "x,-y,z mx,-my,mz -1", "m' x,0,z")})
    full.push_back(l);
  EXPECT_EQ(Report(m, true), full);

  std::vector<std::string> reduced = want;
  for (const std::string& l :
       {std::string(""), std::string(" => Reduced set (no centring) of Symmetry Operators and Symmetry Symbols"),
        std::string(""), Symm(1, "x,y,z mx,my,mz +1", "1"), Symm(2, "-x,y,-z mx,-my,mz -1", "2' 0,y,0")})
    reduced.push_back(l);
  EXPECT_EQ(Report(m, false), reduced);
}

TEST(MagneticReport, GreyCentredGroupWithAntiTranslations) {
  qm::Magnetic_Space_Group_Type m = P2_m();
  m.Mag_Type = 2;
  m.Num_Lat = 2;
  m.Latt = {{0, 0, 0}, {0.5f, 0.5f, 0}};
  m.Num_ALat = 2;
  m.Anti_Latt = {{0, 0, 0.5f}, {0.5f, 0, 0}};
  // Centred 1 with a coordinate brings the "Centre at" line, which the first test, with Centred 2,
  // does not have.
  m.Centred = 1;
  m.Centre_Coord = {0.25f, 0, 0};
  m.Multip = 2;  // as many operators as listed, so the heading is the full one
  const std::vector<std::string> lines = Report(m, false);
  const std::vector<std::string> head = Head(1, 2);
  // The checks below read 17 lines after the head, the last at head.size() + 16; stopping here
  // keeps lines[k++] inside the vector.
  ASSERT_GT(lines.size(), head.size() + 16);
  for (std::size_t i = 0; i < head.size(); ++i) EXPECT_EQ(lines[i], head[i]);
  std::size_t k = head.size();
  EXPECT_EQ(lines[k++], " =>   Number of anti-translations:   2");
  EXPECT_EQ(lines[k++], " => Number of reduced set of S.O.:   2");
  EXPECT_EQ(lines[k++], " =>         General Multiplicitiy:   2");
  EXPECT_EQ(lines[k++], " =>                       Centred:   1");
  EXPECT_EQ(lines[k++], " =>                     Centre at: (1/4,0,0)");
  EXPECT_EQ(lines[k++].substr(0, 35), " =>                Centrosymmetry: ");
  EXPECT_EQ(lines[k++], " =>        Generators (exc. -1&L):   0");
  EXPECT_EQ(lines[k++], "");
  EXPECT_EQ(lines[k++],
            " =>  This is a Paramagnetic Space Group: the number of cosets should be doubled with TimeReversal = +1");
  EXPECT_EQ(lines[k++], " => Centring vectors:  1");
  // The entry takes 25 characters and the blanks bring the record to 100. Anti-centring entries
  // take 50 each, 24 of text and 26 blanks, so two share a record.
  EXPECT_EQ(lines[k++], " => Latt( 1): (1/2,1/2,0)" + std::string(75, ' '));
  EXPECT_EQ(lines[k++], "");
  EXPECT_EQ(lines[k++], " => Anti-Centring vectors:  2");
  EXPECT_EQ(lines[k++],
            " => aLatt( 1): (0,0,1/2)" + std::string(26, ' ') + " => aLatt( 2): (1/2,0,0)" + std::string(26, ' '));
  // Two entries fill their record exactly, and a record of 100 blanks follows; the single centring
  // vector above is followed directly by the empty line.
  EXPECT_EQ(lines[k++], std::string(100, ' '));
  EXPECT_EQ(lines[k++], "");
  EXPECT_EQ(lines[k++], " => List of all Symmetry Operators and Symmetry Symbols");
}

}  // namespace
