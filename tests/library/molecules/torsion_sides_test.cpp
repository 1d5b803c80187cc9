// The atoms a torsion of a Z-matrix turns on the near side of its bond: atoms of the side of N2
// placed from the turned atom, and nothing told for a bond in a ring or partners not bonded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "molecules/torsion_sides.h"

using namespace quellix;
using namespace quellix::molecules;

namespace {

// Three carbons R1 R2 R3, X on R2 (its torsion about R2-R1) and Z on R1 placed from X (its N3).
struct Molecule {
  std::vector<Vec3i> partners{{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {2, 1, 3}, {1, 2, 4}};
  std::vector<std::string> species{"C", "C", "C", "C", "C"};
  std::vector<Vec3f> positions{{0, 0, 0}, {1.5f, 0, 0}, {2.3f, 1.2f, 0}, {2.0f, -0.9f, 0.9f}, {-0.9f, -0.6f, 0.9f}};
};

}  // namespace

TEST(TorsionSides, NamesTheNearSideAtomsATorsionTurns) {
  struct Case {
    std::string what;
    Vec3f r3;    // position of R3
    Vec3i x, z;  // partners of X and Z
    int atom;
    std::vector<int> turned;
  };
  const std::vector<Case> cases = {
      {"Z placed from X swings with it", {2.3f, 1.2f, 0}, {2, 1, 3}, {1, 2, 4}, 3, {4}},
      {"Z placed from the near side stays", {2.3f, 1.2f, 0}, {2, 1, 3}, {1, 2, 3}, 3, {}},
      {"the torsion of Z turns nothing beyond its bond R1-R2", {2.3f, 1.2f, 0}, {2, 1, 3}, {1, 2, 4}, 4, {}},
      {"R1-R2 in a ring with R3: nothing told", {0.75f, 1.3f, 0}, {2, 1, 3}, {1, 2, 4}, 3, {}},
      {"N1 and N2 not bonded (R3-R1): nothing told", {2.3f, 1.2f, 0}, {3, 1, 2}, {1, 2, 4}, 3, {}},
      {"an atom of the frame has no torsion", {2.3f, 1.2f, 0}, {2, 1, 3}, {1, 2, 4}, 2, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Molecule m;
    m.positions[2] = c.r3;
    m.partners[3] = c.x;
    m.partners[4] = c.z;
    EXPECT_EQ(Near_Side_Atoms_Turned(m.partners, m.species, m.positions, c.atom), c.turned);
  }
  // An atom not placed (a zero partner) turns with nothing; a later atom placed from it neither.
  Molecule m;
  m.partners[3] = {2, 1, 0};
  EXPECT_TRUE(Near_Side_Atoms_Turned(m.partners, m.species, m.positions, 3).empty());
}
