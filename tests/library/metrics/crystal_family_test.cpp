// Crystal families named from the equalities of cell parameters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "metrics/cell.h"
#include "metrics/crystal_family.h"

using namespace quellix::metrics;

TEST(CrystalFamily, FamiliesAndErrors) {
  struct Case {
    Cell_Parameters cell;
    const char* family;  // nullptr: an error
    const char* letter;
    const char* system;
  };
  const std::vector<Case> cases = {
      {{5, 5, 5, 75, 75, 75}, "Hexagonal", "h", "Trigonal"},
      {{4, 4, 7, 90, 90, 120}, "Hexagonal", "h", "Hexagonal"},
      {{4, 4.5f, 7, 90, 90, 120}, nullptr, "", ""},
      // A unique axis a is not recognised.
      {{4, 5, 6, 100, 90, 90}, "Triclinic", "a", "Triclinic"},
      // The equal pair of angles is not compared with 90 in this branch.
      {{4, 5, 6, 80, 80, 100}, "Monoclinic", "m", "Monoclinic"},
      {{4, 5, 6, 90, 100, 90}, "Monoclinic", "m", "Monoclinic"},
      {{4, 5, 6, 80, 100, 80}, nullptr, "", ""},
      {{4, 5, 4, 90, 90, 90}, nullptr, "", ""},
      {{4, 4, 5, 90, 90, 90}, "Tetragonal", "t", "Tetragonal"},
      {{4, 5, 5, 90, 90, 90}, "Orthorhombic", "o", "Orthorhombic"},
      {{5, 5, 5, 90, 90, 90}, "Cubic", "c", "Cubic"},
      {{5, 5, 6, 75, 75, 75}, nullptr, "", ""},
      {{5, 6, 7, 80, 95, 110}, "Triclinic", "a", "Triclinic"},
      // A difference of exactly 1e-4 counts as equal.
      {{2.0e-4f, 1.0e-4f, 1.0e-4f, 90, 90, 90}, "Cubic", "c", "Cubic"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.cell));
    Reset_Metrics_Error();
    std::string family = "x", letter = "x", system = "x";
    Classify_Crystal_Family(c.cell, family, letter, system);
    if (c.family == nullptr) {
      EXPECT_TRUE(Metrics_Error_State.Flag);
      EXPECT_EQ(Metrics_Error_State.Message, " Error obtaining Crystal Familiy");
      EXPECT_EQ(family, "");
    } else {
      EXPECT_FALSE(Metrics_Error_State.Flag);
      EXPECT_EQ(family, c.family);
    }
    EXPECT_EQ(letter, c.letter);
    EXPECT_EQ(system, c.system);
  }
  // A success leaves an earlier error in place.
  Set_Metrics_Error("earlier");
  std::string f, l, s;
  Classify_Crystal_Family({5, 5, 5, 90, 90, 90}, f, l, s);
  EXPECT_TRUE(Metrics_Error_State.Flag);
  EXPECT_EQ(f, "Cubic");
}
