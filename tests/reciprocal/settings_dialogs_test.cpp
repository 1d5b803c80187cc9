// The cell text of the unit-cell dialog read back, and the resolution limits.
#include "settings_dialogs.h"

#include <gtest/gtest.h>

#include <cmath>

namespace reciprocal {
namespace {

// Formats a cell as dialog text, reads it back, and probes the refusals of the cell reader and of
// the resolution check. Both report through a returned string, where an empty one means accepted.
TEST(Settings_Dialogs, CellTextRoundTripAndRefusals) {
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({5.1f, 6.2f, 7.3f}, {90, 104.5f, 90}, cell);
  const std::string text = Cell_Dialog_Text(cell);
  EXPECT_EQ(text, "    5.10000    6.20000    7.30000    90.000   104.500    90.000");
  quellix::metrics::Cell_Type back;
  EXPECT_EQ(Read_Cell_Text(text, back), "");
  EXPECT_FLOAT_EQ(back.Angles[1], 104.5f);
  EXPECT_FLOAT_EQ(back.Lengths[2], 7.3f);

  const quellix::metrics::Cell_Type kept = back;
  EXPECT_EQ(Read_Cell_Text("5 6 7 90 90", back), "6 real numbers should be given for the cell parameters");
  // 10 + 10 is less than 170, so no three edges can enclose these angles; the refused reads must
  // leave back unchanged.
  EXPECT_FALSE(Read_Cell_Text("4 5 6 10 10 170", back).empty()) << "impossible angles";
  EXPECT_EQ(back.Lengths, kept.Lengths);
  EXPECT_EQ(back.Angles, kept.Angles);
}

TEST(Settings_Dialogs, ResolutionLimits) {
  struct Case {
    float D_Min, D_Max;
    bool Accepted;
  };
  // Equal limits, zero and infinity are refused, and so is NaN, for which a plain d <= 0 check
  // would be false.
  const Case cases[] = {{1.0f, 50.0f, true},          {0.5f, 0.6f, true},     {0.0f, 50.0f, false},
                        {-1.0f, 50.0f, false},        {2.0f, 2.0f, false},    {3.0f, 1.0f, false},
                        {std::nanf(""), 5.0f, false}, {1.0f, INFINITY, false}};
  for (const Case& c : cases)
    EXPECT_EQ(Resolution_Error(c.D_Min, c.D_Max).empty(), c.Accepted) << c.D_Min << " " << c.D_Max;
}

}  // namespace
}  // namespace reciprocal
