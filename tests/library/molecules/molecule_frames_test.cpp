// Reference atoms moved to the front, the frame they fix, and the connectivity from bonds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "molecules/molecule_connectivity.h"
#include "molecules/molecule_frames.h"

using namespace quellix;
using namespace quellix::molecules;

namespace {

// "A1" to "A9".
std::string Label_Of(int k) { return std::string{'A', static_cast<char>('0' + k)}; }

// A Cartesian molecule whose atom k (from 1) is labelled "Ak" and carries k in every array.
Molecule_Type Numbered(int n, bool connectivity = false) {
  Molecule_Type m;
  Allocate_Molecule_Arrays(m, n);
  m.Name.replace(0, 4, "mol1");
  m.Coordinates_Type.assign(1, 'C');
  m.Connectivity_Set = connectivity;
  m.Centre = {0.5f, 0.5f, 0.5f};
  for (int i = 0; i < n; ++i) {
    const int k = i + 1;
    m.Atom_Label[i].replace(0, 2, Label_Of(k));
    m.Atom_Coord[i] = {static_cast<float>(k), 0, 0};
    m.Atom_Biso[i] = static_cast<float>(k);
    m.Atom_Aux_5[i][9] = k;
    // Each atom refers to its predecessor by 1-based number, with 0 for no partner: atom 1 gets 0,
    // atom 4 gets 3.
    m.Atom_Conn[i] = {k - 1 > 0 ? k - 1 : 0, 0, 0};
  }
  return m;
}

// Recovers the original atom numbers from Atom_Biso, so it works only on molecules built by
// Numbered and only if that array travels with the atoms.
std::vector<int> Order(const Molecule_Type& m) {
  std::vector<int> order;
  for (float b : m.Atom_Biso) order.push_back(static_cast<int>(b));
  return order;
}

float Distance(const Vec3f& a, const Vec3f& b) {
  return std::sqrt((a[0] - b[0]) * (a[0] - b[0]) + (a[1] - b[1]) * (a[1] - b[1]) + (a[2] - b[2]) * (a[2] - b[2]));
}

}  // namespace

// Each order lists old atom numbers by new position. For references 4, 1, 5 the remaining atoms 2
// and 3 follow in their former sequence; with no numbers given, atoms 1, 2, 3 serve and nothing
// moves.
TEST(FixReference, OrdersAndRenumbering) {
  struct Case {
    std::optional<int> o, x, p;
    std::vector<int> order;
  };
  const std::vector<Case> cases = {
      {std::nullopt, std::nullopt, std::nullopt, {1, 2, 3, 4, 5}},
      {4, 1, 5, {4, 1, 5, 2, 3}},
      {3, 1, 2, {3, 1, 2, 4, 5}},
      {2, 3, 1, {2, 3, 1, 4, 5}},
      {5, 4, 3, {5, 4, 3, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.order[0] * 100 + c.order[1] * 10 + c.order[2]);
    Molecule_Type m = Numbered(5, true);
    // A stale error is planted so that the check after the call also proves that Fix_Reference
    // clears the state on success.
    Set_Molecule_Error("left over");
    Fix_Reference(m, nullptr, c.o, c.x, c.p);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_EQ(Order(m), c.order);
    // Every per-atom array moved with its atom; partners still name the same atoms.
    for (int i = 0; i < 5; ++i) {
      const int old = c.order[i];
      EXPECT_EQ(m.Atom_Aux_5[i][9], old);
      EXPECT_EQ(m.Atom_Label[i].substr(0, 2), Label_Of(old));
      const int partner = m.Atom_Conn[i][0];
      if (old == 1) {
        EXPECT_EQ(partner, 0);
      } else {
        // Partners are numbers in the new order. With order 4 1 5 2 3, atom 4 comes first and its
        // partner 3 now sits fifth: partner is 5 and c.order[4] is 3. The assertion keeps 0 from
        // becoming index -1.
        ASSERT_GE(partner, 1);
        EXPECT_EQ(c.order[partner - 1], old - 1);
      }
    }
  }
  // Without the connectivity flag the partner numbers travel unchanged.
  Molecule_Type m = Numbered(5, false);
  Fix_Reference(m, nullptr, 4, 1, 5);
  EXPECT_EQ(m.Atom_Conn[0], (Vec3i{3, 0, 0}));
  EXPECT_EQ(m.Atom_Conn[1], (Vec3i{0, 0, 0}));
}

TEST(FixReference, FailuresLeaveTheMoleculeAlone) {
  struct Case {
    std::optional<int> o, x, p;
    bool with_result;
    int atoms;
    std::string message;
  };
  // A missing number takes its default before the checks: origin 1 then collides with X atom 1,
  // and plane atom 3 with origin 3. The row 2, 2, 2 breaks both rules and expects the origin/X
  // message. Numbers 7 and 0 fall outside 1 to 5.
  const std::vector<Case> cases = {
      {std::nullopt, 1, std::nullopt, false, 5, "The atom defining origin and X axis is the same"},
      {2, 2, 2, false, 5, "The atom defining origin and X axis is the same"},
      {3, 1, std::nullopt, false, 5, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
      {1, 4, 4, true, 5, "The atom defining the Plane XY is equal to the origin or that define the X axis"},
      {std::nullopt, std::nullopt, std::nullopt, true, 0,
       "Error in Fix_Reference: The optional variable was not dimensioned!"},
      {7, 1, 2, true, 5, "Error in Fix_Reference: a reference atom is not in the molecule"},
      {1, 0, 3, false, 5, "Error in Fix_Reference: a reference atom is not in the molecule"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Molecule_Type m = Numbered(c.atoms);
    const Molecule_Type before = m;
    Molecule_Type result = Numbered(2);
    Fix_Reference(m, c.with_result ? &result : nullptr, c.o, c.x, c.p);
    EXPECT_TRUE(Molecule_Error);
    EXPECT_EQ(Molecule_Error_Message, c.message);
    EXPECT_EQ(Order(m), Order(before));
    if (c.with_result) {
      EXPECT_EQ(result.N_Atoms, 0);
      EXPECT_TRUE(result.Atom_Coord.empty());
      EXPECT_TRUE(result.Name.empty());
    }
  }
  // Small molecules pass with the default numbers; one without atoms too, without a result.
  for (int n : {0, 1, 2}) {
    // The last failing case leaves the error flag set, so the call has to clear it. With one or
    // two atoms, default references beyond the count are still accepted.
    Molecule_Type m = Numbered(n);
    Fix_Reference(m);
    EXPECT_FALSE(Molecule_Error) << n;
    EXPECT_EQ(m.N_Atoms, n);
  }
}

TEST(FixOrientCartesian, FrameOfTheReferenceAtoms) {
  // A bent four-atom molecule turned and moved arbitrarily.
  Molecule_Type m = Numbered(4);
  m.Atom_Coord = {{1, 2, 3}, {2.2f, 2.5f, 2.1f}, {0.4f, 3.1f, 3.9f}, {1.7f, 0.8f, 4.4f}};
  const Molecule_Type before = m;
  Molecule_Type out;
  Mat3f frame{};
  // Atom 2 becomes the origin, atom 4 sets +x and atom 1 the XY plane; a separate output record
  // leaves m free for the comparison.
  Fix_Orient_Cartesian(m, &out, 2, 4, 1, &frame);
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  EXPECT_EQ(Order(out), (std::vector<int>{2, 4, 1, 3}));
  EXPECT_EQ(Order(m), Order(before));  // the input stays as it was
  EXPECT_EQ(out.Atom_Coord[0], (Vec3f{0, 0, 0}));
  EXPECT_NEAR(out.Atom_Coord[1][0], Distance(before.Atom_Coord[1], before.Atom_Coord[3]), 1e-5);
  EXPECT_NEAR(out.Atom_Coord[1][1], 0, 1e-5);
  EXPECT_NEAR(out.Atom_Coord[1][2], 0, 1e-5);
  // A strictly positive y picks one of the two half-planes; with a negative y allowed, a half turn
  // about x would fit equally well.
  EXPECT_GT(out.Atom_Coord[2][1], 0);
  EXPECT_NEAR(out.Atom_Coord[2][2], 0, 1e-5);
  EXPECT_EQ(out.Centre, before.Centre);
  EXPECT_EQ(out.Coordinates_Type, "C");
  // Distances are kept: a proper motion.
  const int old_of[4] = {1, 3, 0, 2};
  // old_of is the order 2 4 1 3 counted from zero. Equal distances would also hold for a
  // reflection, which is why the determinant is checked afterwards.
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      EXPECT_NEAR(Distance(out.Atom_Coord[i], out.Atom_Coord[j]),
                  Distance(before.Atom_Coord[old_of[i]], before.Atom_Coord[old_of[j]]), 1e-5);
  // The frame is a rotation whose first column points from the origin atom to the X-axis atom.
  double det = 0;
  // Expansion along the first row; the cyclic indices modulo 3 supply the cofactor signs. A
  // rotation gives +1, a reflection -1.
  for (int i = 0; i < 3; ++i)
    det +=
        frame[0][i] * (frame[1][(i + 1) % 3] * frame[2][(i + 2) % 3] - frame[1][(i + 2) % 3] * frame[2][(i + 1) % 3]);
  EXPECT_NEAR(det, 1.0, 1e-5);
  const float d = Distance(before.Atom_Coord[1], before.Atom_Coord[3]);
  for (int k = 0; k < 3; ++k) EXPECT_NEAR(frame[k][0], (before.Atom_Coord[3][k] - before.Atom_Coord[1][k]) / d, 1e-5);

  // The mirror image differs only in the sign of z.
  Molecule_Type mirror = before;
  for (Vec3f& x : mirror.Atom_Coord) x[2] = -x[2];
  Fix_Orient_Cartesian(mirror, nullptr, 2, 4, 1);
  ASSERT_FALSE(Molecule_Error);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(mirror.Atom_Coord[i][0], out.Atom_Coord[i][0], 1e-5);
    EXPECT_NEAR(mirror.Atom_Coord[i][1], out.Atom_Coord[i][1], 1e-5);
    EXPECT_NEAR(mirror.Atom_Coord[i][2], -out.Atom_Coord[i][2], 1e-5);
  }
}

TEST(FixOrientCartesian, DegenerateFramesAreReported) {
  Molecule_Type line = Numbered(3);  // atoms on the x axis
  const Molecule_Type before = line;
  Molecule_Type out = Numbered(1);
  // The default references 1, 2, 3 sit at x = 1, 2, 3, so no plane is defined; the prefilled
  // output must come back empty.
  Fix_Orient_Cartesian(line, &out);
  EXPECT_TRUE(Molecule_Error);
  EXPECT_EQ(Molecule_Error_Message, "Error in Fix_Orient_Cartesian: the three reference atoms lie on one line");
  EXPECT_EQ(out.N_Atoms, 0);
  EXPECT_EQ(line.Atom_Coord, before.Atom_Coord);

  Molecule_Type same = Numbered(3);
  // With atoms 1 and 2 on one point the three are also collinear, yet the expected message names
  // the coincidence, so that condition takes precedence over the line.
  same.Atom_Coord[1] = same.Atom_Coord[0];
  Fix_Orient_Cartesian(same);
  EXPECT_EQ(Molecule_Error_Message, "Error in Fix_Orient_Cartesian: the origin and X-axis atoms coincide");

  // Two atoms: the second on +x.
  Molecule_Type pair = Numbered(2);
  // The pair is 2 apart along z, so the second atom must land at x = 2. No third atom exists to
  // fix a plane, and the call must still succeed.
  pair.Atom_Coord = {{1, 1, 1}, {1, 1, -1}};
  Fix_Orient_Cartesian(pair);
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  EXPECT_EQ(pair.Atom_Coord[0], (Vec3f{0, 0, 0}));
  EXPECT_NEAR(pair.Atom_Coord[1][0], 2.0f, 1e-6);
  EXPECT_NEAR(pair.Atom_Coord[1][1], 0.0f, 1e-6);
  EXPECT_NEAR(pair.Atom_Coord[1][2], 0.0f, 1e-6);
}

TEST(Connectivity, ReferencesAndRenumbering) {
  struct Case {
    const char* what;
    std::vector<Vec3f> coords;
    std::vector<std::string> species;
    std::vector<int> order;  // old atom numbers in the new order
    // Reference atoms in the new numbering, 0 where too few atoms precede. Each nonzero number is
    // smaller than the atom's own, so an atom is described by ones already placed.
    std::vector<Vec3i> conn;
  };
  // In the chain, atom 4 names its bonded atom 3, then 2, then 1. In the next row atom 2 is 4 from
  // atom 1 and waits for atom 3, which is 2 from both. At the window edges, old atom 3 is 3.01
  // from atom 2 but 2.51 from atom 4, and names the latter first. In the last row D goes ahead of
  // the second H, although both are 0.74 from atom 1.
  const std::vector<Case> cases = {
      {"one atom", {{0, 0, 0}}, {"C"}, {1}, {{0, 0, 0}}},
      {"chain",
       {{0, 0, 0}, {1.5f, 0, 0}, {1.5f, 1.5f, 0}, {3, 1.5f, 0}},
       {"C", "C", "C", "C"},
       {1, 2, 3, 4},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}, {3, 2, 1}}},
      {"bonds 1-3 and 2-3",
       {{0, 0, 0}, {4, 0, 0}, {2, 0, 0}},
       {"C", "C", "C"},
       {1, 3, 2},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
      {"atom 1 alone",
       {{0, 0, 0}, {10, 0, 0}, {12, 0, 0}},
       {"C", "C", "C"},
       {1, 3, 2},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
      {"line numbered 1 5 4 3 2",
       {{0, 0, 0}, {8, 0, 0}, {6, 0, 0}, {4, 0, 0}, {2, 0, 0}},
       {"C", "C", "C", "C", "C"},
       {1, 5, 3, 2, 4},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 1, 2}, {2, 1, 3}}},
      {"window edges",
       {{0, 0, 0}, {3, 0, 0}, {6.01f, 0, 0}, {3.5f, 0, 0}},
       {"C", "C", "C", "C"},
       {1, 2, 4, 3},
       {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}, {3, 1, 2}}},
      {"H-H is no bond",
       {{0, 0, 0}, {0.74f, 0, 0}, {0, 0.74f, 0}},
       {"H", "H", "D"},
       {1, 3, 2},
       {{0, 0, 0}, {1, 0, 0}, {2, 1, 0}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int n = static_cast<int>(c.coords.size());
    Molecule_Type m = Numbered(n);
    for (int i = 0; i < n; ++i) {
      m.Atom_Coord[i] = c.coords[i];
      m.Atom_Species[i].replace(0, c.species[i].size(), c.species[i]);
    }
    Reset_Error_Molecules();
    Connectivity(m);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_EQ(Order(m), c.order);
    for (int i = 0; i < n; ++i) EXPECT_EQ(m.Atom_Conn[i], c.conn[i]) << "atom " << i + 1;
  }
}

TEST(Connectivity, RefusesOtherDescriptions) {
  Molecule_Type m = Numbered(3);
  // The description letter is case-sensitive: lower-case c is refused, and the old partner numbers
  // must survive.
  m.Coordinates_Type.assign(1, 'c');
  const auto before = m.Atom_Conn;
  Connectivity(m);
  EXPECT_TRUE(Molecule_Error);
  EXPECT_EQ(Molecule_Error_Message, "Error in Connectivity: the input molecule is not in Cartesian coordinates");
  EXPECT_EQ(m.Atom_Conn, before);
  Reset_Error_Molecules();
  Molecule_Type none = Numbered(0);
  Connectivity(none);
  EXPECT_FALSE(Molecule_Error);
}
