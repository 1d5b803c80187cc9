// Warnings about overlapping atoms and overlapping layers.
#include <gtest/gtest.h>

#include "atom_conflicts.h"
#include "engine_fixture.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// Gives an atom the label and number by which the warnings name it. Layers and atoms both count
// from 1.
void Named(int layer, int atom, const char* label, int number) {
  Eng.atom_label[layer][atom] = label;
  Eng.atom_no[layer][atom] = number;
}
}  // namespace

TEST(AtomConflicts, ClosePairsByOccupancyAndInvertedCopies) {
  Screen_Capture screen;
  Begin_Model(5, 4, 5, 90);
  int t = Add_Atom_Type("A", 1);
  // The first two atoms differ by 0.02 in one coordinate and their occupancies add to 0.6 + 0.6 =
  // 1.2, more than one site can hold.
  Add_Layer({{t, 0.5, 0.5, 0.0, 0.6, 0},
             {t, 0.5, 0.52, 0.0, 0.6, 0},
             {t, 0.001, 0.2, 0.3, 1, 0},
             {t, 0.999, 0.2, 0.3, 1, 0}});
  Named(1, 1, "O", 1), Named(1, 2, "O", 2), Named(1, 3, "N", 3), Named(1, 4, "N", 4);
  Check_Atom_Conflicts();
  EXPECT_TRUE(screen.Has(" WARNING: Atom O (number   2) and atom O (number   1)"));
  EXPECT_TRUE(screen.Has("          are too close in layer  1"));
  EXPECT_TRUE(screen.Has(" Their combined occupancy is   1.2000"));
  EXPECT_FALSE(screen.Has("(number   4)"));  // 0.001 and 0.999 are not close: no wrap
  // Occupancies summing exactly to one are not reported.
  screen.lines.clear();
  // The other pair keeps occupancies of 1 each, so the message of no overlap also shows that it is
  // not counted as close.
  Eng.atom_occ[1][1] = Eng.atom_occ[1][2] = 0.5;
  Check_Atom_Conflicts();
  EXPECT_TRUE(screen.Has(" => No overlap of atoms has been detected"));
  // An atom at the centre of a centrosymmetric layer meets its inverted copy.
  screen.lines.clear();
  Begin_Model(5, 5, 5, 90);
  Add_Atom_Type("A", 1);
  // Inversion takes 0.01 to -0.01, so the second atom lies 0.02 from its own copy in each
  // coordinate.
  Add_Layer({{1, 0, 0, 0, 1, 0}, {1, 0.01, 0.01, 0.01, 1, 0}}, true);
  Named(1, 1, "C", 1), Named(1, 2, "C", 2);
  Check_Atom_Conflicts();
  EXPECT_TRUE(screen.Has("(inverted) are too close in layer  1"));
  EXPECT_TRUE(screen.Has(" Their combined occupancy is   2.0000"));
  // Phases (positions already times 2 pi) are checked as the same fractions.
  screen.lines.clear();
  // The scaling turns 0.01 into about 0.063; taken as fractions, the atom and its copy would seem
  // 0.126 apart instead of 0.02.
  Scale_Atom_Positions();
  Check_Atom_Conflicts();
  EXPECT_TRUE(screen.Has("(inverted) are too close in layer  1"));
}

TEST(AtomConflicts, LayersReachingIntoTheLayerBelow) {
  Screen_Capture screen;
  Begin_Model(3, 3, 10, 90);
  Add_Atom_Type("A", 1);
  Add_Layer({{1, 0, 0, 0.1, 1, 0}, {1, 0, 0, -0.1, 1, 0}});
  // Half a cell away from the first layer's atoms in both x and y, so the warning comes from the
  // heights of the layers and not from a close pair.
  Add_Layer({{1, 0.5, 0.5, 0.1, 1, 0}, {1, 0.5, 0.5, -0.1, 1, 0}});
  for (int u = 1; u <= 2; ++u) Eng.high_z[u] = 0.1, Eng.low_z[u] = -0.1;
  Eng.trans_exists[2][1] = true;
  // The second layer's lowest atom is at 0.15 - 0.1 = 0.05, under the first layer's top at 0.1.
  Eng.Rz[2][1] = 0.15;
  Check_Atom_Conflicts();
  EXPECT_TRUE(screen.Has(" WARNING: Atoms from layer  2 extend into layer  1"));
  screen.lines.clear();
  // Now the lowest atom is at 0.2 - 0.1 = 0.1, level with the top below: layers that just touch
  // are not reported.
  Eng.Rz[2][1] = 0.2;
  Check_Atom_Conflicts();
  EXPECT_FALSE(screen.Has("extend into layer"));
  EXPECT_TRUE(screen.Has(" => No overlap of atoms has been detected"));
}
