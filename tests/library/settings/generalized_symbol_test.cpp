// Generalised symbols of generator lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "settings/generalized_symbol.h"

using quellix::settings::Get_Generalized_Symbol;

TEST(GeneralizedSymbol, GeneratorLists) {
  struct Case {
    std::vector<std::string> generators;
    int count;  // -1: all
    std::string symbol;
  };
  const std::vector<Case> cases = {
      {{"-P", "-x,y+1/2,-z+1/2"}, -1, "-P 2(0,1/2,0)"},
      {{"C"}, -1, "C"},
      {{"-C", "-x,-y,-z"}, -1, "-C"},
      {{"P", "-x+1/2,-y+1/2,-z+1/2", "-y,x,z"}, -1, "P 4 -1(1/4,1/4,1/4)"},
      // Without a lattice part, pure translations give the centring and -1 at the origin the sign.
      {{"x,y,z", "x+1/2,y+1/2,z", "-x,-y,-z"}, -1, "-C"},
      {{"x+1/2,y+1/2,z", "-x+1/2,-y,-z"}, -1, "C -1(1/4,0,0)"},
      {{}, 0, "P"},
      {{"-x,y,-z"}, 0, "P"},
      {{"C", "-x,y,-z"}, 1, "C"},
      // Upper-case operator texts are operators, not the lattice letter Z found inside them.
      {{"X,Y,Z", "-X,-Y,-Z"}, -1, "-P"},
      {{" -I ", "-y,x,z+1/4"}, -1, "-I 4(0,0,1/4)"},
      // Element symbols: the sense of screws kept only for 4- and the like, kinds whole.
      {{"P", "y,-x,z+3/4"}, -1, "P 4-(0,0,3/4)"},
      {{"P", "y,-x,-z"}, -1, "P -4"},
      {{"P", "-y,x,-z"}, -1, "P -4-"},
      {{"P", "z,x,y"}, -1, "P 3"},
      {{"P", "y,z,x"}, -1, "P 3-"},
      {{"P", "x,y,-z"}, -1, "P m"},
      {{"P", "x+1/2,y,-z"}, -1, "P a"},
      {{"P", "x+1/2,y+1/2,-z"}, -1, "P n(1/2,1/2,0)"},
      {{"P", "-x,-y,z"}, -1, "P 2"},
      {{"P", "x+1/2,y+1/2,z"}, -1, "P t(1/2,1/2,0)"},
      {{"R", "-y,x-y,z", "-x+y,y,z"}, -1, "R 3 m"},
      // Rotations that are no crystallographic operation are written by trace and determinant.
      {{"P", "2x+y,x+y,z"}, -1, "P 0[]"},
      {{"P", "x,y,2z"}, -1, "P 0[]"},
  };
  for (const auto& c : cases) {
    std::string joined;
    for (const auto& g : c.generators) joined += g + "; ";
    SCOPED_TRACE(joined);
    const int count = c.count < 0 ? static_cast<int>(c.generators.size()) : c.count;
    EXPECT_EQ(Get_Generalized_Symbol(c.generators, count), c.symbol);
  }
}
