// Atom images by symmetry against an independent orbit table, and the atom, magnetic-atom and
// propagation-vector list operations.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

#include "atoms.h"
#include "scene_geometry.h"

namespace orrimex {
namespace {

// Most tests set a space group or cell first, let Set_Atom_Images or Add_Atom turn a site into its
// orbit of images, and then read the result back from the returned atom or the global lists. The
// lists, the group, the box limits and Molecule_Mode are shared by the whole program, so the
// fixture calls Reset_Scene before and after each test. Atom and vector numbers passed to the list
// functions count from 1, while the vectors behind them are indexed from 0.
class SceneAtoms : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Scene(); }
  void TearDown() override { Reset_Scene(); }
};

// Sums, over the three axes, how far the difference lies from the nearest whole number, so points
// a lattice translation apart count as equal: 0.9999 and 0.0001 differ by 0.9998, which leaves a
// gap of 0.0002.
float Lattice_Gap(const Vec3f& a, const Vec3f& b) {
  float s = 0;
  for (int i = 0; i < 3; ++i) s += std::fabs((a[i] - b[i]) - std::nearbyint(a[i] - b[i]));
  return s;
}

TEST_F(SceneAtoms, OrbitsEqualTheReferenceOrbitsModuloOne) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/viewer3d/atom_images.txt");
  ASSERT_TRUE(in) << "reference table missing";
  std::string line;
  int cases = 0;
  while (std::getline(in, line)) {
    if (line.rfind("CASE ", 0) != 0) continue;
    // A header reads symbol, site and multiplicity between two bars. In "CASE P -1|0.1 0.2 0.3|2"
    // the first bar is at index 9, so the symbol is the 4 characters from index 5.
    const auto bar1 = line.find('|'), bar2 = line.rfind('|');
    const std::string symbol = line.substr(5, bar1 - 5);
    std::istringstream site(line.substr(bar1 + 1, bar2 - bar1 - 1));
    Vec3f x;
    site >> x[0] >> x[1] >> x[2];
    const int mult = std::stoi(line.substr(bar2 + 1));
    std::vector<Vec3f> expected(mult);
    // Consumes the orbit rows that follow the header, one for each image, so the outer loop
    // resumes after them.
    for (auto& p : expected) {
      std::getline(in, line);
      std::istringstream(line) >> p[0] >> p[1] >> p[2];
    }
    SCOPED_TRACE(symbol + " at " + line);
    Set_Group_From_Symbol(symbol);
    Scene_Atom_Type atom;
    Set_Atom_Images("A1", "Fe", x, 0.5f, 1.0f, {1, 0, 0, 1}, *Scene_Space_Group, atom);
    EXPECT_EQ(atom.multiplicity, mult);
    ASSERT_EQ(std::ssize(atom.orbit), atom.multiplicity);
    for (const auto& p : expected) {
      bool found = false;
      // A zero coordinate is stored as 1e-4, so three of them already make a gap of 3e-4; the
      // limit leaves as much again for rounding.
      for (const auto& q : atom.orbit) found = found || Lattice_Gap(p, q) < 6e-4f;
      EXPECT_TRUE(found) << p[0] << " " << p[1] << " " << p[2];
    }
    // Every image has to lie inside the cell: no coordinate below the 1e-4 nudge, and none that
    // reaches 1.
    for (const auto& q : atom.orbit)
      for (float c : q) {
        EXPECT_GE(c, 1e-4f);
        EXPECT_LT(c, 1.0f);
      }
    ++cases;
  }
  // Without a minimum count, an empty or cut-off table would pass with nothing compared.
  EXPECT_GE(cases, 20);
}

TEST_F(SceneAtoms, ASiteAtTheOriginIsOneImageNudgedOffTheFaces) {
  Set_Group_From_Symbol("P -1");
  Scene_Atom_Type atom;
  // Inversion takes (0, 1/2, 0) to (0, -1/2, 0), the same point modulo one, so P -1 gives one
  // image here instead of two.
  Set_Atom_Images("O1", "O", {0, 0.5f, 0}, 0.5f, 1, {1, 1, 1, 1}, *Scene_Space_Group, atom);
  ASSERT_EQ(atom.multiplicity, 1);
  EXPECT_FLOAT_EQ(atom.orbit[0][0], 1e-4f);
  EXPECT_FLOAT_EQ(atom.orbit[0][1], 0.5f);
  // Stored reduced into the cell outside molecule mode, unreduced in it.
  Set_Atom_Images("O1", "O", {1.25f, -0.5f, 2}, 0.5f, 1, {1, 1, 1, 1}, *Scene_Space_Group, atom);
  EXPECT_FLOAT_EQ(atom.position[0], 0.25f);
  EXPECT_FLOAT_EQ(atom.position[1], 0.5f);
  Molecule_Mode = true;
  // In the cell, x = 0.25 would have a second image at 0.75 under P -1. A count of 1 shows that
  // molecule mode keeps the site alone.
  Set_Atom_Images("O1", "O", {1.25f, -0.5f, 2}, 0.5f, 1, {1, 1, 1, 1}, *Scene_Space_Group, atom);
  ASSERT_EQ(atom.multiplicity, 1);
  EXPECT_FLOAT_EQ(atom.orbit[0][0], 1.25f);
  EXPECT_FLOAT_EQ(atom.orbit[0][1], -0.5f);
}

TEST_F(SceneAtoms, AddAtomTakesTheTableColourAndDefaultGroup) {
  Add_Atom("Fe1", "Fe", {0.1f, 0.2f, 0.3f}, 1.2f, false);
  ASSERT_TRUE(Scene_Space_Group);
  // No group was set beforehand, so Add_Atom has to supply one holding just the identity.
  EXPECT_EQ(Scene_Space_Group->Multiplicity, 1);
  ASSERT_EQ(Scene_Atoms.size(), 1u);
  EXPECT_TRUE(Scene_Atoms[0].colour_from_table);
  EXPECT_FLOAT_EQ(Scene_Atoms[0].colour[0], 0.62f);
  EXPECT_FLOAT_EQ(Scene_Atoms[0].second_radius, 0.5f);
  Add_Atom("O1", "O", {0.5f, 0.5f, 0.5f}, 1.0f, true, Colour{0, 0, 1, 1});
  EXPECT_FALSE(Scene_Atoms[1].colour_from_table);
  EXPECT_FLOAT_EQ(Scene_Atoms[1].colour[2], 1.0f);
  // O1 was added with the hidden flag true, which leaves atom number 1.
  EXPECT_EQ(Displayed_Atoms(), std::vector<int>{1});
}

TEST_F(SceneAtoms, SpheresRepeatOverTheBoxTranslations) {
  Set_Cell(4, 4, 4, 90, 90, 90);
  Add_Atom("Na1", "Na", {0, 0, 0}, 1.0f, false);
  // The default box −0.15..1.15 holds the eight corners of the cell.
  EXPECT_EQ(Atom_Sphere_Positions(Scene_Atoms[0]).size(), 8u);
  // The limits are inclusive, but the image sits at 0.0001: its translate at 1.0001 falls outside,
  // so one sphere is left of the eight.
  Set_Box_Limits(0, 1, 0, 1, 0, 1);
  const auto once = Atom_Sphere_Positions(Scene_Atoms[0]);
  ASSERT_EQ(once.size(), 1u);
  // Positions are Cartesian: the nudge of 1e-4 times the 4 A axis.
  EXPECT_NEAR(once[0][0], 4e-4f, 1e-6f);
  Set_Box_Limits(-1.5f, 1.5f, 0, 1, 0, 1);
  EXPECT_EQ(Atom_Sphere_Positions(Scene_Atoms[0]).size(), 3u);  // x = -1, 0, 1
}

TEST_F(SceneAtoms, HidingSwitchesAndHydrogens) {
  Set_Atoms_Display(true);  // nothing on an empty list
  Add_Atom("H1", "H", {0.1f, 0, 0}, 1, false);
  Add_Atom("D1", "D", {0.2f, 0, 0}, 1, false);
  // Hg begins with H and h2 is lower case; neither may be taken for hydrogen, while D must be. The
  // species is therefore matched whole and by case.
  Add_Atom("Hg1", "Hg", {0.3f, 0, 0}, 1, false);
  Add_Atom("h2", "h", {0.4f, 0, 0}, 1, false);
  Set_Hydrogens_Display(true);
  EXPECT_EQ(Displayed_Atoms(), (std::vector<int>{3, 4}));
  Set_Atoms_Display(true);
  EXPECT_TRUE(Displayed_Atoms().empty());
  // The argument means hide, so false shows the whole list again, including the hydrogens hidden
  // separately before.
  Set_Atoms_Display(false);
  EXPECT_EQ(Displayed_Atoms().size(), 4u);
}

TEST_F(SceneAtoms, FindNamesAndDataOfTheList) {
  std::vector<Scene_Atom_Type> found;
  EXPECT_FALSE(Find_Atoms_By_Label("Fe1", found));
  EXPECT_TRUE(found.empty());
  Add_Atom("Fe1", "Fe", {0, 0, 0}, 1, false);
  Add_Atom("O1", "O", {0.5f, 0, 0}, 1, false);
  Add_Atom("O2", "O", {0, 0.5f, 0}, 1, false);
  // Trailing blanks in the name searched for do not matter, so padded names match too.
  EXPECT_TRUE(Find_Atoms_By_Label("Fe1       ", found));
  ASSERT_EQ(found.size(), 1u);
  EXPECT_TRUE(Find_Atoms_By_Species("O ", found));
  // The vector still held Fe1 from the search before; a size of 2 and not 3 shows that each search
  // replaces its contents.
  ASSERT_EQ(found.size(), 2u);
  EXPECT_EQ(found[1].label, "O2");
  Delete_Atom(3);
  int count = 0;
  std::vector<std::string> names;
  Get_Atom_Names(count, names);
  // Two atoms remain after the deletion, and the list ends with an extra entry for a new atom.
  ASSERT_EQ(count, 3);
  // An entry is species, blank and label, filled with blanks to 13 characters as a whole.
  EXPECT_EQ(names[0], "Fe Fe1       ");
  EXPECT_EQ(names[1], "O O1         ");
  EXPECT_EQ(names[2], "-New atom-   ");
  // Number 3 is that new-atom entry, one past the last atom, and yields placeholder data instead
  // of reading beyond the list.
  const Atom_Data none = Get_Atom_Data(3);
  EXPECT_EQ(none.label, "???       ");
  EXPECT_EQ(none.species, "??");
  EXPECT_FLOAT_EQ(none.radius, 1.0f);
  EXPECT_EQ(none.multiplicity, 0);
  EXPECT_TRUE(none.colour_from_table);
  EXPECT_FLOAT_EQ(none.colour[3], 0.0f);
  EXPECT_EQ(Get_Atom_Data(2).label, "O1");
}

TEST_F(SceneAtoms, GatheringGrowsPastFourHundredAtoms) {
  // Steps of 0.001 keep the sites apart, from x = 0 to 0.449.
  for (int i = 0; i < 450; ++i) Add_Atom("C" + std::to_string(i), "C", {0.001f * i, 0.3f, 0.3f}, 1, false);
  std::vector<Scene_Atom_Type> found;
  EXPECT_TRUE(Find_Atoms_By_Species("C", found));
  EXPECT_EQ(found.size(), 450u);
  int count = 0;
  std::vector<std::string> names;
  Get_Atom_Names(count, names);
  EXPECT_EQ(count, 451);
}

TEST_F(SceneAtoms, ModifyAtomChangesFieldsAndImages) {
  Set_Group_From_Symbol("P -1");
  Add_Atom("Fe1", "Fe", {0, 0, 0}, 1, false);
  // The origin is its own inverse; the move to (0.2, 0.3, 0.4) below makes the site general, so
  // the count becomes 2 only if Modify_Atom computes the orbit anew.
  EXPECT_EQ(Scene_Atoms[0].multiplicity, 1);
  Atom_Changes ch;
  ch.position = Vec3f{0.2f, 0.3f, 0.4f};
  ch.colour = Colour{0, 1, 0, 1};
  // The table colour therefore wins over the green given above, and the red part reads 0.62
  // instead of 0.
  ch.colour_from_table = true;  // applied last
  ch.label = "Fe9";
  Modify_Atom(1, ch);
  EXPECT_EQ(Scene_Atoms[0].label, "Fe9");
  EXPECT_EQ(Scene_Atoms[0].multiplicity, 2);
  EXPECT_TRUE(Scene_Atoms[0].colour_from_table);
  EXPECT_FLOAT_EQ(Scene_Atoms[0].colour[0], 0.62f);
  Atom_Changes hide;
  hide.hidden = true;
  Modify_Atom(1, hide);
  EXPECT_TRUE(Scene_Atoms[0].hidden);
  Modify_Atom(5, ch);  // no fifth atom: nothing
  EXPECT_EQ(Scene_Atoms.size(), 1u);
  Delete_Atom(1);
  EXPECT_TRUE(Scene_Atoms.empty());
  // Deleting from a list that is already empty must be harmless.
  Delete_All_Atoms();
}

TEST_F(SceneAtoms, PropagationVectorsAndMagneticAtoms) {
  Delete_K_Vector(1);  // no list: nothing
  Replace_K_Vector(1, {1, 1, 1});
  // Neither call may create the setup; the first Add_K_Vector does.
  EXPECT_FALSE(Magnetic_Setup.has_value());
  Add_K_Vector({0.5f, 0, 0});
  Add_K_Vector({0, 0.5f, 0});
  // Two vectors exist, so number 3 is ignored and nothing is appended.
  Replace_K_Vector(3, {1, 1, 1});
  Delete_K_Vector(1);
  ASSERT_EQ(Magnetic_Setup->propagation_vectors.size(), 1u);
  // The second vector has moved up to number 1, hence 0.5 along y.
  EXPECT_FLOAT_EQ(Magnetic_Setup->propagation_vectors[0][1], 0.5f);
  Replace_K_Vector(1, {0.25f, 0.25f, 0});
  EXPECT_FLOAT_EQ(Magnetic_Setup->propagation_vectors[0][0], 0.25f);
  Delete_K_Vector(1);
  // The setup stays in place after its last vector is gone.
  EXPECT_TRUE(Magnetic_Setup->propagation_vectors.empty());

  Scene_Mag_Atoms.resize(3);
  Scene_Mag_Atoms[1].label = "Mn2";
  Set_Magnetic_Atoms_Display(true);
  EXPECT_TRUE(Scene_Mag_Atoms[2].hidden);
  Delete_Magnetic_Atom(1);
  // Later atoms move down by one, so numbers held from before a deletion no longer point to the
  // same atom.
  EXPECT_EQ(Scene_Mag_Atoms[0].label, "Mn2");
  Delete_Magnetic_Atom(7);
  EXPECT_EQ(Scene_Mag_Atoms.size(), 2u);
  Delete_All_Magnetic_Atoms();
  EXPECT_TRUE(Scene_Mag_Atoms.empty());
}

}  // namespace
}  // namespace orrimex
