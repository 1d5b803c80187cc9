// Standard form of the operators, Seitz symbols and the phase constants of the irrep matrices.
#include <gtest/gtest.h>

#include "system/units.h"
#include "wendral.h"

namespace {

using namespace wendral;
namespace sys = quellix::system;

TEST(WendralStandardForm, SeitzSymbols) {
  struct Case {
    const char* op;
    const char* orientation;
    const char* seitz;
  } cases[] = {
      {"-x,-y,z+1/2", "  2 ( 0, 0, z) ->  h4", "{2_00z|00p}"},
      {"x,y,z", "  1            ->  h1", "{1|000}"},
      {"-z,-x,-y", " -3+ ( x, x, x) -> h33", "{-3+_xxx|000}"},
      {"x+1/12,-y+3/4,z", "  m ( x, 0, z) -> h27", "{m_x0z|0t0}"},
  };
  for (const auto& c : cases) {
    std::string seitz;
    Get_Seitz_Symbol(c.op, seitz, std::string_view(c.orientation));
    EXPECT_EQ(seitz, c.seitz) << c.op;
  }
  std::string plain, symbol;
  Get_Seitz_Symbol("-x,-y,z+1/2", plain, {}, &symbol);
  EXPECT_EQ(plain, "{ 2 | 0 0 p}");
  EXPECT_EQ(symbol.substr(0, 17), "2 (0,0,1/2) 0,0,z");
}

// Five operators of one-dimensional irreps whose phases name the constants in order; the
// translations are brought into [0,1) and the matrices take the phase of the lattice shift.
TEST(WendralStandardForm, TranslationsPhasesAndConstants) {
  Reset_State();
  sys::Open_Options o;
  o.action = sys::File_Action::Write;
  ASSERT_EQ(sys::Open_Unit(Listing_Unit, "/dev/null", o), 0);
  auto& s = State;
  s.Kvec = {0.5f, 0.0f, 0.5f};
  s.Num_Ops = 6;
  s.Num_Irreps = 2;
  s.Irrep_Dim[1] = 1;
  s.Irrep_Dim[2] = 1;
  const float phases[6] = {0.0f, 1.0f / 3, 5.0f / 6, 0.25f, 0.75f, 2.0f / 3};
  for (int g = 1; g <= 6; ++g) {
    s.Op_Rot[g] = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
    s.Op_Label[g] = "SYMM_K(  )";
    s.Irrep_Amp(1, 1, 1, g) = 1.0f;
    s.Irrep_Phase(1, 1, 1, g) = phases[g - 1];
    s.Irrep_Amp(1, 1, 2, g) = 1.0f;
  }
  // (−1/2, 0, 3/2) becomes (1/2, 0, 1/2) with the shift (1, 0, −1): k·s = 0.
  s.Op_Trans[1] = {-0.5f, 0.0f, 1.5f};
  // (−1/2, 0, 0): the shift (1, 0, 0) gives the phase factor 1/2 to both irreps.
  s.Op_Trans[6] = {-0.5f, 0.0f, 0.0f};
  s.Irrep_Phase(1, 1, 2, 6) = 0.3f;
  Standardise_And_List_Irreps();
  sys::Close_Unit(Listing_Unit);
  EXPECT_FLOAT_EQ(s.Op_Trans[1][0], 0.5f);
  EXPECT_FLOAT_EQ(s.Op_Trans[1][2], 0.5f);
  EXPECT_FLOAT_EQ(s.Phase_Factor[1], 0.0f);
  EXPECT_FLOAT_EQ(s.Phase_Factor[6], 0.5f);
  EXPECT_NEAR(s.Irrep_Phase(1, 1, 2, 6), 0.8f, 1e-6);
  // 2/3 + 1/2 = 1/6 for operator 6 of irrep 1: a new constant after 1/3, 5/6, 1/4, 3/4.
  ASSERT_EQ(s.Phase_Symbols.size(), 6u);
  const char* symbols[6] = {" a", "-a", " i", "-i", " e", " f"};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.Phase_Symbols[i], symbols[i]) << i;
  EXPECT_NEAR(s.Phase_Constants[4], 1.0f / 6, 1e-6);
  EXPECT_NEAR(s.Phase_Constants[5], 0.8f, 1e-6);
  // Characters recomputed from the corrected matrices: real and imaginary parts.
  EXPECT_NEAR(s.Irrep_Char_Re(1, 4), 0.0f, 1e-6);
  EXPECT_NEAR(s.Irrep_Char_Im(1, 4), 1.0f, 1e-6);
  EXPECT_EQ(s.Op_Determinant[3], 1);
  EXPECT_EQ(s.Op_Text[1].substr(0, 13), "x+1/2,y,z+1/2");
}

}  // namespace
