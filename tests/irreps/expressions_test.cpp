// The symbolic expressions of the Fourier coefficients: common constants factored out, real and
// imaginary parts paired, and the text scans behind them.
#include <gtest/gtest.h>

#include "wendral.h"

namespace {

using namespace wendral;

TEST(WendralExpressions, FactorCommonConstant) {
  struct Case {
    std::array<std::string, 3> parts;
    const char* text;
  } cases[] = {
      {{" r0.u-r0.v", "0", " r0.w"}, "r0.(u-v,0,w)"},
      {{" r0.u", " r1.v", "0"}, "( r0.u, r1.v,0)"},
      {{" u", "-v", "0"}, "( u,-v,0)"},
      {{"-r0.u", "0", "0"}, "r0.(-u,0,0)"},
      // Seven terms in a part: more than the six sign places of a fixed table.
      {{" r0.u+r0.v+r0.w+r0.p+r0.q+r0.r+r0.a", "0", "0"}, "r0.(u+v+w+p+q+r+a,0,0)"},
      {{" r0.u+v", "0", " r0.w"}, "( r0.u+v,0, r0.w)"},
  };
  for (const auto& c : cases) {
    std::string text;
    Factor_Common_Constant(c.parts, text);
    EXPECT_EQ(text, c.text) << c.parts[0];
  }
}

TEST(WendralExpressions, PairRealAndImaginaryParts) {
  struct Case {
    const char* real;
    const char* imag;
    const char* text;
  } cases[] = {
      {"Sk(1):r0.(1,0,0)", "+ir1.(1,0,0)", "Sk(1): (r0+i.r1).(1,0,0)"},
      {"Sk(1):r0.(1,0,0)", "+ir1.(-1,0,0)", "Sk(1): (r0-i.r1).(1,0,0)"},
      {"Sk(2):r0.(u,0,w)", "+ir1.(-u,0,-w)", "Sk(2): (r0-i.r1).(u,0,w)"},
      // One "." only, or no "i": joined and left as it is.
      {"Sk(1):r0.(1,0,0)", "+(0,1,0)", "Sk(1):r0.(1,0,0)+(0,1,0)"},
      {"Sk(1):r0.(1,0,0)", "+r1.(0,1,0)", "Sk(1):r0.(1,0,0)+r1.(0,1,0)"},
      {"Sk(1):r0.(1,0,0)", "+ir1.(0,1,0)", "Sk(1):r0.(1,0,0)+ir1.(0,1,0)"},
  };
  for (const auto& c : cases) {
    std::string text;
    Pair_Real_Imaginary_Text(c.real, c.imag, text);
    EXPECT_EQ(text, c.text) << c.real << c.imag;
  }
}

TEST(WendralExpressions, TextAndSignPositions) {
  int count = 0;
  quellix::Slot_Vector<int> positions;
  Find_Text_Positions("aaa", "aa  ", count, &positions);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(positions[1], 1);
  EXPECT_EQ(positions[2], 2);
  Find_Text_Positions("r0.u-r0.v", "r1", count);
  EXPECT_EQ(count, 0);
  Find_Sign_Positions(" r0.u-r0.v+w   ", count, positions);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(positions[1], 6);
  EXPECT_EQ(positions[2], 11);
}

}  // namespace
