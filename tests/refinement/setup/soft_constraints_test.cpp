// The restraint listings of a phase and the operator lines of their symmetry codes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "setup_fixture.h"

#include "model/pcr_phase_model.h"
#include "setup/soft_constraints.h"

namespace tarnvale::testing {
namespace {

// Codes 1 to 24 name the cubic table and higher ones the hexagonal table, which is numbered from 1
// again, so 26 is printed as 2. A negative code takes the operator combined with the inversion,
// further on in its own table: -3 gives 3 + 24 = 27, -26 gives 2 + 12 = 14.
TEST(Restraint_Operators, CodesOfBothTables) {
  struct Case {
    int code;
    const char* line;
  };
  // The last three rows are codes without an operator. The hexagonal table ends at 24 + 12 = 36,
  // so 37 keeps its number beside the no-entry text, while a number too wide for the two-character
  // field turns into asterisks.
  const std::vector<Case> cases = {
      {1, "     ( 1)     ( x, y, z) + {  0.0000  0.0000  0.0000}"},
      {-3, "     (27)     ( x,-y, z) + {  0.0000  0.0000  0.0000}"},
      {26, "     ( 2) (  -y, x-y, z) + {  0.0000  0.0000  0.0000}"},
      {-26, "     (14) (   y,-x+y,-z) + {  0.0000  0.0000  0.0000}"},
      {0, "     ( 0) ** no entry ** + {  0.0000  0.0000  0.0000}"},
      {37, "     (37) ** no entry ** + {  0.0000  0.0000  0.0000}"},
      {-40, "     (**) ** no entry ** + {  0.0000  0.0000  0.0000}"},
  };
  for (const Case& c : cases) EXPECT_EQ(Restraint_Operator_Line(c.code, {0, 0, 0}), c.line) << c.code;
  // Translations are printed as given, not reduced into the cell: -1 stays -1.0000.
  EXPECT_EQ(Restraint_Operator_Line(2, {0.5f, 0, -1}), "     ( 2)     (-x,-y, z) + {  0.5000  0.0000 -1.0000}");
}

class Soft_Test : public ::testing::Test {
 protected:
  void SetUp() override { Make_Small_Run(1, 20, 50, 20); }
};

TEST_F(Soft_Test, ListingAndSummary) {
  PCR_Phase_Type& ph = PCR_Phases[1];
  // These three are the numbers of restraints of each kind, so every table below needs only its
  // entry 1.
  ph.Dis = 1;
  ph.Ang = 1;
  ph.Mom = 1;
  ph.Dist_Label(1, 1) = "Fe1";
  ph.Dist_Label(2, 1) = "O2";
  ph.Dist_Symop[1] = -3;
  ph.Dist_Value[1] = 2.01f;
  ph.Dist_Sigma[1] = 0.01f;
  ph.Ang_Label(1, 1) = "O1";
  ph.Ang_Label(2, 1) = "Fe1";
  ph.Ang_Label(3, 1) = "O2";
  ph.Ang_Symop(1, 1) = 1;
  // An angle has a second operator, here for its third atom; being above 24, it comes out as
  // hexagonal operator 2.
  ph.Ang_Symop(2, 1) = 26;
  ph.Ang_Value[1] = 109.5f;
  ph.Ang_Sigma[1] = 0.5f;
  ph.Mom_Label[1] = "Fe1";
  ph.Mom_Value[1] = 4.2f;
  ph.Mom_Sigma[1] = 0.1f;
  // The units have to be open before the listing is called, since their text is read back
  // afterwards: 7 takes the full listing, 8 the summary.
  Run_Files files;
  List_Soft_Constraints(1);
  const std::string out = files.Text(7), sum = files.Text(8);
  for (const char* line : {" => Constraints on distances for phase  1",
                           "    Distance between Fe1 and O2 is   2.01000 with standard error:   0.01000",
                           " -> The following operation will be applied to the second atom:",
                           "    ITnum  Rotation part       Associated Translation",
                           "     (27)     ( x,-y, z) + {  0.0000  0.0000  0.0000}",
                           "    Angle between atoms O1, Fe1 and O2 is 109.50000 with standard error:   0.50000",
                           "     ( 2) (  -y, x-y, z) + {  0.0000  0.0000  0.0000}",
                           "    Moment of Fe1 is    4.200 with standard error:  0.10000"})
    EXPECT_TRUE(Has_Line(out, line)) << line << "\n" << out;
  // Comparing the whole text also fixes the order of the blocks and the closing blank line.
  // Operator lines are replaced by a pointer to the output file, which moments lack because they
  // carry no operator.
  EXPECT_EQ(sum,
            " => Constraints on distances for phase  1\n"
            "    Distance between Fe1 and O2 is   2.01000 with standard error:   0.01000\n"
            "    (See output file *.OUT for symmetry details)\n"
            " => Constraints on angles for phase  1\n"
            "    Angle between atoms O1, Fe1 and O2 is 109.50000 with standard error:   0.50000\n"
            "    (See output file *.OUT for symmetry details)\n"
            " => Constraints on magnetic moments for phase  1\n"
            "    Moment of Fe1 is    4.200 with standard error:  0.10000\n\n");
  // A phase without restraints writes nothing.
  ph.Dis = ph.Ang = ph.Mom = 0;
  // Fresh files keep the text of the first listing out of the check; the labels and values are
  // still set, so the zero counts alone must silence both units.
  Run_Files again;
  List_Soft_Constraints(1);
  EXPECT_EQ(again.Text(7), "");
  EXPECT_EQ(again.Text(8), "");
}

}  // namespace
}  // namespace tarnvale::testing
