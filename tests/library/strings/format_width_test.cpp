// Record width of numeric formats, and the formats it refuses.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "strings/format_width.h"
#include "strings/string_utilities.h"

using namespace quellix::strings;

// Repeat counts multiply the item widths and nX adds blanks: (3F10.4,2X,I5) is 3*10 + 2 + 5 = 37,
// and the digits after the point add nothing. A refused format gives width 0 together with the
// error flag and message.
TEST(FormatWidth, ColumnsOfOneRecord) {
  struct Case {
    std::string format;
    int width;  // 0: illegal
  };
  const std::vector<Case> cases = {
      {"(3F10.4,2X,I5)", 37},
      {"( 3f10.4 , 2x , i5 )", 37},
      {"   (3F10.4,2X,I5)      ", 37},
      {"(F8.3)", 8},
      {"(2I4,F10.0)", 18},
      {"(E12.4,G12.4)", 24},
      {"(e12.4,g12.4)", 24},
      {"(2X)", 2},
      {"(X,I3)", 3},
      {"(F10)", 10},
      {"(2E15.6E3)", 30},
      {"(I1234567890)", 123456789},  // the item is cut to its first 10 characters
      {"(F10A,I5)", 5},              // an unreadable number counts 0
      {"(A10,F5.0)", 0},
      {"(3F)", 0},
      {"(X)", 0},
      {"(I5,,F5.2)", 0},
      {"(I5,.5F10)", 0},
      {"()", 0},
      {"", 0},
      {"(", 0},
      {"(99999F9999,99999F9999,99999F9999)", 0},  // beyond any 32-bit width
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.format + "'");
    // The flag outlives a successful call, so one refused row would otherwise fail the good rows
    // after it.
    Reset_String_Error();
    // No row expects -7, so a call that leaves width unwritten fails even for a refused format.
    int width = -7;
    NumCol_from_NumFmt(c.format, width);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(String_Error_Flag, c.width == 0);
    EXPECT_EQ(String_Error_Message,
              c.width == 0 ? "Illegal format string passed to subroutine:  NumCol_from_NumFmt" : "");
  }
}

TEST(FormatWidth, SuccessLeavesAnEarlierErrorStanding) {
  Reset_String_Error();
  int width = 0;
  NumCol_from_NumFmt("(A5)", width);
  ASSERT_TRUE(String_Error_Flag);
  // With no reset in between, width becomes 5 while the flag raised by (A5) stays up.
  NumCol_from_NumFmt("(I5)", width);
  EXPECT_EQ(width, 5);
  EXPECT_TRUE(String_Error_Flag) << "the caller resets the state";
}
