// Moments induced by an applied field through site-constrained susceptibilities.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "magnetic/induced_moments.h"
#include "magnetic/magnetic_types.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::magnetic;
namespace qs = quellix::system;

namespace {

// The angles are all 90 degrees, so the expected moments below can be worked out axis by axis from
// the lengths alone.
metrics::Cell_Type Cell(float a, float b, float c) {
  metrics::Cell_Type cell;
  metrics::Set_Cell_From_Parameters({a, b, c}, {90, 90, 90}, cell);
  return cell;
}

// EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a function
// that returns one.
spacegroups::Spg_Type Group(const char* symbol) {
  spacegroups::Spg_Type g;
  spacegroups::Set_SpaceGroup(symbol, g);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
  return g;
}

atoms::Mag_Atom_List_Type Atoms(const std::vector<std::pair<Vec3f, std::array<float, 6>>>& list) {
  atoms::Mag_Atom_List_Type l;
  atoms::Allocate_Mag_Atom_List(static_cast<int>(list.size()), l);
  for (std::size_t i = 0; i < list.size(); ++i) {
    l.Atom[i].X = list[i].first;
    l.Atom[i].Chi = list[i].second;
  }
  return l;
}

// The writer must have closed unit 85 before, since the same unit is opened again here. Reading
// stops at the first nonzero status.
std::vector<std::string> Read_Back(const std::string& path) {
  std::vector<std::string> lines;
  qs::Open_Unit(85, path, {qs::File_Status::Old, qs::File_Action::Read});
  for (std::string line; qs::Read_Record(85, line) == 0;) lines.push_back(line);
  qs::Close_Unit(85, true);
  return lines;
}

}  // namespace

TEST(InducedMoments, MomentsFollowTheConstrainedTensor) {
  struct Case {
    const char* what;
    const char* group;
    Vec3f position, direction;
    std::array<float, 6> chi;
    Vec3f moment;
  };
  // The field is divided by the axis length before the tensor acts. Field 1 along c = 5 gives 0.2,
  // hence 2 * 0.2 = 0.4 for the isotropic case and 3 * 0.2 = 0.6 along a for chi13. Field 1 along
  // a = 4 gives 0.25, hence 1 * 0.25; off-diagonal terms of 0.5 left in place would add 0.125 to
  // the other two components.
  const std::vector<Case> cases = {
      {"isotropic", "P 1", {0.1f, 0.2f, 0.3f}, {0, 0, 1}, {2, 2, 2, 0, 0, 0}, {0, 0, 0.4f}},
      {"chi13 at a general position", "P -1", {0.1f, 0.2f, 0.3f}, {0, 0, 1}, {0, 0, 0, 0, 3, 0}, {0.6f, 0, 0}},
      {"tetragonal site: off-diagonal terms vanish",
       "P 4/m m m",
       {0, 0, 0},
       {1, 0, 0},
       {1, 3, 2, 0.5f, 0.5f, 0.5f},
       {0.25f, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Reset_Error_Magnetic();
    atoms::Mag_Atom_List_Type list = Atoms({{c.position, c.chi}});
    // Preset to nonzero values, so that the check below shows that the calculation clears Ik.
    list.Atom[0].Ik[0] = {1, 1, 1};
    Calc_Induced_Moments(Cell(4, 4, 5), Group(c.group), 1.0f, c.direction, list);
    ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(list.Atom[0].Rk[0][i], c.moment[i], 1e-6f);
    EXPECT_EQ(list.Atom[0].Ik[0], (Vec3f{0, 0, 0}));
  }
}

TEST(InducedMoments, ListingWithCodesPerAtom) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_induced");
  qs::Open_Unit(85, path, {qs::File_Status::Replace, qs::File_Action::Write});
  atoms::Mag_Atom_List_Type list = Atoms({{{0, 0, 0}, {1, 1, 2, 0, 0, 0}}, {{0, 0, 0.5f}, {1, 1, 2, 0, 0, 0}}});
  Calc_Induced_Moments(Cell(4, 4, 5), Group("P 4/m m m"), 2.0f, {0, 0, 1}, list, 85);
  qs::Close_Unit(85);
  const std::vector<std::string> lines = Read_Back(path);
  // One line for the field and three for each of the two atoms.
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], " => Applied Magnetic Field:   0.0000  0.0000  0.4000");
  EXPECT_EQ(lines[1], " Atom #   1 Chi      values:   1.0000  1.0000  2.0000  0.0000  0.0000  0.0000");
  // The field component 2 / 5 = 0.4 times the third susceptibility value 2.
  EXPECT_EQ(lines[3], "            Induced  Moment:   0.0000  0.0000  0.8000");
  // The second atom on the same kind of site lists the same relations.
  EXPECT_EQ(lines[2], lines[5]);
  EXPECT_EQ(lines[2].substr(0, 29), "            Chi constraints: ");
}

TEST(InducedMoments, ZeroDirectionAndEmptyList) {
  Reset_Error_Magnetic();
  atoms::Mag_Atom_List_Type list = Atoms({{{0.1f, 0.2f, 0.3f}, {1, 1, 1, 0, 0, 0}}});
  Calc_Induced_Moments(Cell(4, 4, 5), Group("P 1"), 1.0f, {0, 0, 0}, list);
  // A null vector has no direction to normalise: the error flag is raised and the moment stays
  // zero.
  EXPECT_TRUE(Err_Magnetic);
  EXPECT_EQ(list.Atom[0].Rk[0], (Vec3f{0, 0, 0}));
  Reset_Error_Magnetic();
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_induced_empty");
  qs::Open_Unit(85, path, {qs::File_Status::Replace, qs::File_Action::Write});
  atoms::Mag_Atom_List_Type empty;
  Calc_Induced_Moments(Cell(4, 4, 5), Group("P 1"), 1.0f, {1, 0, 0}, empty, 85);
  qs::Close_Unit(85);
  // With no atoms only the field line is written.
  EXPECT_EQ(Read_Back(path).size(), 1u);
}
