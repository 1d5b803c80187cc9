// Crystal-system rules and the dynamic change of cell 1.
#include "cell_rules.h"

#include <gtest/gtest.h>

#include <cmath>

#include "metrics/cell.h"
#include "orientation.h"
#include "spacegroups/set_spacegroup.h"

namespace reciprocal {
namespace {

const quellix::Mat3f Identity = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

// Gives each test a fresh global Viewer_Model with group P 1 and one monoclinic-shaped cell, 4 5 6
// 90 95 90. Tests of a refused change rely on these values, such as the beta of 95, to show that
// nothing was overwritten.
class Dynamic_Cell : public ::testing::Test {
 protected:
  void SetUp() override {
    Viewer_Model = Viewer_Model_Type{};
    quellix::spacegroups::Set_SpaceGroup("P 1", Viewer_Model.Space_Group);
    quellix::metrics::Set_Cell_From_Parameters({4, 5, 6}, {90, 95, 90}, Viewer_Model.Cells[0]);
    Viewer_Model.N_Cells = 1;
  }
  // Viewer_Model is global, so it is reset here to keep a test's group and cell from reaching
  // later tests.
  void TearDown() override { Viewer_Model = Viewer_Model_Type{}; }
};

// The six flags follow the order a, b, c, alpha, beta, gamma. Names match by exact case: "cubic"
// comes back as not Known, with every parameter free.
TEST(Crystal_System_Rules, FreeParametersPerSystem) {
  struct Case {
    const char* System;
    std::array<bool, 6> Free;
    bool Known;
  };
  const Case cases[] = {
      {"Triclinic", {true, true, true, true, true, true}, true},
      {"Monoclinic", {true, true, true, false, true, false}, true},
      {"Orthorhombic", {true, true, true, false, false, false}, true},
      {"Tetragonal", {true, false, true, false, false, false}, true},
      {"Trigonal", {true, false, true, false, false, false}, true},
      {"Hexagonal", {true, false, true, false, false, false}, true},
      {"Cubic", {true, false, false, false, false, false}, true},
      {"cubic", {true, true, true, true, true, true}, false},
  };
  for (const Case& c : cases) {
    const Crystal_System_Rule rule = Crystal_System_Rule_Of(c.System);
    EXPECT_EQ(rule.Free, c.Free) << c.System;
    EXPECT_EQ(rule.Known, c.Known) << c.System;
  }
  // Trigonal copies a onto b, so 6 becomes 5, and fixes the angles at 90, 90, 120. Monoclinic
  // below keeps the lengths and beta = 81 and forces only alpha and gamma to 90.
  std::array<float, 6> cell = {5, 6, 7, 80, 80, 80};
  Apply_Crystal_System("Trigonal", cell);
  EXPECT_EQ(cell, (std::array<float, 6>{5, 5, 7, 90, 90, 120}));
  cell = {5, 6, 7, 80, 81, 82};
  Apply_Crystal_System("Monoclinic", cell);
  EXPECT_EQ(cell, (std::array<float, 6>{5, 6, 7, 90, 81, 90}));
}

TEST_F(Dynamic_Cell, CubicAndHexagonalGroupsGiveTheConstrainedCell) {
  std::array<float, 6> cell = {5, 6, 7, 80, 80, 80};
  std::string message, group_message;
  // The symbol switches the group from P 1 first, and the new system then constrains the cell: 5 6
  // 7 80 80 80 becomes 5 5 5 90 90 90.
  ASSERT_TRUE(Apply_Dynamic_Cell("P m -3 m", cell, Identity, message, group_message));
  EXPECT_TRUE(group_message.empty());
  EXPECT_EQ(Crystal_System_Text_Of(Viewer_Model.Space_Group), "Cubic");
  const auto& c = Viewer_Model.Cells[0];
  for (int i = 0; i < 3; ++i) {
    EXPECT_FLOAT_EQ(c.Lengths[i], 5.0f);
    EXPECT_FLOAT_EQ(c.Angles[i], 90.0f);
    // The axes of the new cell: a*, b*, c* of length 1/5.
    const float* v = &Viewer_Model.Cell_Axes[0][3 + 3 * i];
    EXPECT_NEAR(std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]), 0.2f, 1e-6f);
  }

  // Under the hexagonal group b = 4 gives way to a = 3 and gamma = 100 to 120, which leaves 3 3 8
  // 90 90 120.
  cell = {3, 4, 8, 90, 90, 100};
  ASSERT_TRUE(Apply_Dynamic_Cell("P 63/m m c", cell, Identity, message, group_message));
  EXPECT_EQ(Crystal_System_Text_Of(Viewer_Model.Space_Group), "Hexagonal");
  EXPECT_FLOAT_EQ(Viewer_Model.Cells[0].Lengths[1], 3.0f);
  EXPECT_FLOAT_EQ(Viewer_Model.Cells[0].Angles[2], 120.0f);
  // The reciprocal angle gamma* of a hexagonal cell is 60 degrees.
  EXPECT_NEAR(Viewer_Model.Cells[0].Rec_Angles[2], 60.0f, 1e-3f);
}

TEST_F(Dynamic_Cell, SameOrInvalidSymbolKeepsTheGroup) {
  std::array<float, 6> cell = {4, 5, 6, 70, 80, 100};
  std::string message, group_message;
  // Blanks around the symbol do not make it invalid, so no group message appears.
  ASSERT_TRUE(Apply_Dynamic_Cell("  P 1 ", cell, Identity, message, group_message));
  EXPECT_TRUE(group_message.empty());
  EXPECT_FLOAT_EQ(Viewer_Model.Cells[0].Angles[0], 70.0f) << "triclinic forces nothing";

  quellix::spacegroups::Set_SpaceGroup("P m -3 m", Viewer_Model.Space_Group);
  cell = {5, 6, 7, 90, 90, 90};
  // The return value speaks for the cell and group_message for the symbol. An unreadable symbol
  // therefore still returns true, and the cubic group already set turns 5 6 7 into 5 5 5.
  ASSERT_TRUE(Apply_Dynamic_Cell("Q 7 x", cell, Identity, message, group_message));
  EXPECT_FALSE(group_message.empty());
  EXPECT_EQ(Crystal_System_Text_Of(Viewer_Model.Space_Group), "Cubic");
  EXPECT_FLOAT_EQ(Viewer_Model.Cells[0].Lengths[2], 5.0f) << "the cell is still rebuilt under the old group";
}

TEST_F(Dynamic_Cell, ImpossibleCellKeepsThePreviousCell) {
  // Fills the axes from the starting cell, so that the later comparison is against real axes and
  // not the reset model's values.
  Set_Cell_Axes();
  const auto axes_before = Viewer_Model.Cell_Axes[0];
  // No cell can have these angles: gamma must be smaller than alpha + beta, and 170 exceeds 10 +
  // 10.
  std::array<float, 6> cell = {4, 5, 6, 10, 10, 170};
  std::string message, group_message;
  EXPECT_FALSE(Apply_Dynamic_Cell("", cell, Identity, message, group_message));
  EXPECT_FALSE(message.empty());
  EXPECT_FLOAT_EQ(Viewer_Model.Cells[0].Angles[1], 95.0f);
  EXPECT_EQ(Viewer_Model.Cell_Axes[0], axes_before);
}

// Entries 3 to 5 of the saved axes hold a* and 6 to 8 hold b*. With a = 2 and b = 4 the unrotated
// vectors are (0.5, 0, 0) and (0, 0.25, 0); the turn makes them (0, 0.5, 0) and (-0.25, 0, 0).
TEST_F(Dynamic_Cell, NewAxesFollowTheViewRotation) {
  // A quarter turn about z: a* (along x) goes to +y.
  const quellix::Mat3f quarter = {{{0, -1, 0}, {1, 0, 0}, {0, 0, 1}}};
  std::array<float, 6> cell = {2, 4, 5, 90, 90, 90};
  std::string message, group_message;
  ASSERT_TRUE(Apply_Dynamic_Cell("P m m m", cell, quarter, message, group_message));
  const auto& saved = Viewer_Model.Cell_Axes[0];
  EXPECT_NEAR(saved[3], 0.0f, 1e-6f);
  EXPECT_NEAR(saved[4], 0.5f, 1e-6f);
  EXPECT_NEAR(saved[6], -0.25f, 1e-6f);
  // The view copy has to be updated together with the saved axes.
  EXPECT_EQ(Viewer_Model.View_Cell_Axes[0], saved);
}

}  // namespace
}  // namespace reciprocal

namespace reciprocal {
namespace {

quellix::metrics::Cell_Type Cell_Of(float a, float b, float c, float al, float be, float ga) {
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({a, b, c}, {al, be, ga}, cell);
  return cell;
}

// Track bar positions run from -50 to 50 and scale a reference value. Coarse gives 1 + T / 100 for
// lengths and angles alike; fine gives 1 + T / 1000 for lengths (P 0 to 2) and 1 + T / 200 for
// angles (P 3 to 5).
TEST(Dynamic_Cell_Track_Bars, ExtremePositionsCoarseAndFine) {
  Dynamic_Cell_Dialog_Type d;
  Open_Dynamic_Cell(d, Cell_Of(10, 11, 12, 80, 85, 95), "Triclinic");
  struct Case {
    int P;
    bool Fine;
    int T;
    float Factor;
    std::string Text;
  };
  const Case cases[] = {{0, false, -50, 0.5f, "100%"}, {0, false, 50, 1.5f, "100%"}, {1, true, -50, 0.95f, "10%"},
                        {2, true, 50, 1.05f, "10%"},   {3, true, -50, 0.75f, "20%"}, {5, true, 50, 1.25f, "20%"}};
  for (const Case& c : cases) {
    // Reopening restores the reference values, which the previous case may have replaced through
    // Set_Fine_Range.
    Open_Dynamic_Cell(d, Cell_Of(10, 11, 12, 80, 85, 95), "Triclinic");
    const float reference = d.Dynamic_Cell[c.P];
    EXPECT_EQ(Set_Fine_Range(d, c.P, c.Fine), c.Text);
    // The result is a bit mask of the changed parameters. A triclinic cell couples none of them,
    // so only bit P is set.
    EXPECT_EQ(Move_Cell_Track_Bar(d, c.P, c.T), 1 << c.P);
    EXPECT_NEAR(d.Dynamic_Cell[c.P], c.Factor * reference, 1e-4f) << c.P << c.T;
  }
  // A Fine box makes the current value the new reference: coarse then fine moves accumulate.
  Open_Dynamic_Cell(d, Cell_Of(10, 11, 12, 80, 85, 95), "Triclinic");
  Move_Cell_Track_Bar(d, 0, 20);  // 12
  Set_Fine_Range(d, 0, true);
  Move_Cell_Track_Bar(d, 0, 50);  // 12 * 1.05
  EXPECT_NEAR(d.Dynamic_Cell[0], 12.6f, 1e-4f);
  Set_Fine_Range(d, 0, false);
  // Leaving fine mode also took the current value, 12.6, as reference, so the lowest position
  // gives 0.5 * 12.6 = 6.3 and not half of the opening 10.
  Move_Cell_Track_Bar(d, 0, -50);
  EXPECT_NEAR(d.Dynamic_Cell[0], 6.3f, 1e-4f);
}

// Mask has bit q set for each parameter that moves: 3 is a with b, 7 all three lengths, 16 beta.
// Zero means the bar is refused, either because the parameter is fixed or tied to a, or because
// the system is unknown, even though such a system's rule marks every parameter free.
TEST(Dynamic_Cell_Track_Bars, WhatEachSystemLetsMove) {
  struct Case {
    const char* System;
    int P, Mask;
  };
  const Case cases[] = {{"Tetragonal", 1, 0}, {"Tetragonal", 0, 3},  {"Hexagonal", 2, 4},  {"Cubic", 0, 7},
                        {"Cubic", 2, 0},      {"Monoclinic", 4, 16}, {"Monoclinic", 3, 0}, {"Orthorhombic", 4, 0},
                        {"Triclinic", 5, 32}, {"Martian", 0, 0}};
  for (const Case& c : cases) {
    Dynamic_Cell_Dialog_Type d;
    Open_Dynamic_Cell(d, Cell_Of(5, 6, 7, 80, 100, 110), c.System);
    // Taken after opening, so values forced by the system on opening do not count as moves.
    const auto before = d.Dynamic_Cell;
    EXPECT_EQ(Move_Cell_Track_Bar(d, c.P, 10), c.Mask) << c.System << c.P;
    // Checks the mask against the real changes in both directions: for mask 3, entries 0 and 1
    // must differ and entries 2 to 5 must be untouched.
    for (int q = 0; q < 6; ++q)
      EXPECT_EQ(d.Dynamic_Cell[q] != before[q], ((c.Mask >> q) & 1) == 1) << c.System << c.P << q;
  }
  // b and c follow a in a cubic group; the working copy opens with the forced values.
  Dynamic_Cell_Dialog_Type d;
  Open_Dynamic_Cell(d, Cell_Of(5, 6, 7, 80, 100, 110), "Trigonal");
  EXPECT_FLOAT_EQ(d.Dynamic_Cell[5], 120.0f);
  EXPECT_FLOAT_EQ(d.Dynamic_Cell[1], 5.0f);
}

}  // namespace
}  // namespace reciprocal
