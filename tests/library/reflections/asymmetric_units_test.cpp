// Asymmetric units of reciprocal space: the rules of each class, and one representative per class
// of equivalents for a table of groups (classes from gemmi's operators).
#include "reflections/asymmetric_units.h"

#include <gtest/gtest.h>

#include <set>

#include "group_fixtures.h"
#include "reflections/reflection_types.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

namespace quellix::reflections {
namespace {

using reftest::Make_Group;

TEST(AsymmetricUnit, RulesOfTheClasses) {
  struct Case {
    const char* what;
    Vec3i h;
    Vec3i expected;
  };
  const Vec3i none{0, 0, 0};
  const auto tri = [](const Vec3i& h) { return Asym_Unit_Hkl_Triclinic(h); };
  EXPECT_EQ(tri({0, 0, -3}), (Vec3i{0, 0, 3}));
  EXPECT_EQ(tri({-2, 0, 0}), (Vec3i{2, 0, 0}));
  EXPECT_EQ(tri({0, -1, 0}), (Vec3i{0, 1, 0}));
  EXPECT_EQ(tri({0, 0, 0}), none);
  EXPECT_EQ(Asym_Unit_Hkl_Monoclinic({1, -1, 1}), none);
  EXPECT_EQ(Asym_Unit_Hkl_Monoclinic({1, -1, 1}, "  B"), none);
  EXPECT_EQ(Asym_Unit_Hkl_Monoclinic({-1, 1, 1}, "b"), (Vec3i{-1, 1, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Monoclinic({1, -1, 0}, "a"), none);
  EXPECT_EQ(Asym_Unit_Hkl_Monoclinic({1, 1, 0}, "A"), (Vec3i{1, 1, 0}));
  EXPECT_EQ(Asym_Unit_Hkl_Monoclinic({0, -1, 1}, "a"), (Vec3i{0, -1, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Monoclinic({-1, 0, -2}, "c"), (Vec3i{1, 0, 2}));
  EXPECT_EQ(Asym_Unit_Hkl_Monoclinic({1, 2, 3}, "d"), none);
  EXPECT_EQ(Asym_Unit_Hkl_Orthorhombic({-1, -2, -3}), (Vec3i{1, 2, 3}));
  EXPECT_EQ(Asym_Unit_Hkl_Orthorhombic({1, -2, 3}), none);
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({0, 7, 1}, "-3m"), (Vec3i{0, 7, 1}));
  // 7 0 -1 and 2 2 -1 are equivalents of 0 7 1 and 2 2 1: one member of each class is in the unit.
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({7, 0, -1}, "-3m"), none);
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({2, 2, 1}, "-3m"), (Vec3i{2, 2, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({2, 2, -1}, "-3M"), none);
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({7, 0, 1}, "-3m"), (Vec3i{7, 0, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({3, 1, 0}, "-3m"), (Vec3i{3, 1, 0}));
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({2, 1, 1}, "-3m"), (Vec3i{2, 1, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({1, 2, -1}, "-3m"), none);
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({1, 2, 1}, "-4"), none);
  EXPECT_EQ(Asym_Unit_Hkl_Trigonal({1, 2, 1}, ""), none);
  EXPECT_EQ(Asym_Unit_Hkl_Cubic({3, 1, 1}, "m-3"), (Vec3i{3, 1, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Cubic({3, 2, 1}, " m-3"), (Vec3i{3, 2, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Cubic({1, 3, 2}, "m-3"), none);
  EXPECT_EQ(Asym_Unit_Hkl_Cubic({3, 2, 1}, "m-3m"), (Vec3i{3, 2, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Tetragonal({2, 1, 1}, "4/mmm"), (Vec3i{2, 1, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Tetragonal({1, 2, 1}, "4/mmm"), none);
  EXPECT_EQ(Asym_Unit_Hkl_Hexagonal({0, 2, 1}, "6/m"), (Vec3i{0, 2, 1}));
  EXPECT_EQ(Asym_Unit_Hkl_Hexagonal({0, 2, 1}, "6/mm"), none);
}

TEST(AsymmetricUnit, ChoiceByGroup) {
  auto p2m = Make_Group("P 1 2/m 1");
  EXPECT_EQ(Get_Asym_Unit_Hkl({1, -1, 1}, p2m), (Vec3i{0, 0, 0}));
  EXPECT_EQ(Get_Equiv_Hkl_In_Asym_Unit({1, -1, 1}, p2m), (Vec3i{1, 1, 1}));
  EXPECT_EQ(Get_Equiv_Hkl_In_Asym_Unit({0, 0, 0}, p2m), (Vec3i{0, 0, 0}));
  // The unique axis from the setting ("-c1" names c), else from the operators.
  auto p112m = Make_Group("P 1 1 2/m");
  for (const char* setting : {"-c1", "", "Gen."}) {
    SCOPED_TRACE(setting);
    p112m.Setting_Choice = setting;
    EXPECT_EQ(Monoclinic_Unique_Axis(p112m), 'c');
    EXPECT_EQ(Get_Asym_Unit_Hkl({-1, 0, 2}, p112m), (Vec3i{0, 0, 0}));
    EXPECT_EQ(Get_Asym_Unit_Hkl({1, 0, 2}, p112m), (Vec3i{1, 0, 2}));
  }
  p2m.Setting_Choice = "";
  EXPECT_EQ(Monoclinic_Unique_Axis(p2m), 'b');
  EXPECT_EQ(Monoclinic_Unique_Axis(Make_Group("P 1 21/c 1")), 'b');
  // An unnumbered group by its Laue symbol; for an unknown symbol the greatest member of each
  // orbit stands for it.
  auto g = Make_Group("P m -3 m");
  g.Group_Number = 0;
  EXPECT_EQ(Get_Asym_Unit_Hkl({3, 2, 1}, g), (Vec3i{3, 2, 1}));
  g.Laue_Class = "m3m";
  EXPECT_FALSE(Unit_Fits_Group(Reciprocal_Unit_Of(g), g));
  EXPECT_EQ(Get_Asym_Unit_Hkl({3, 2, 1}, g), (Vec3i{3, 2, 1}));
  EXPECT_EQ(Get_Asym_Unit_Hkl({1, 2, -3}, g), (Vec3i{0, 0, 0}));
  EXPECT_EQ(Get_Equiv_Hkl_In_Asym_Unit({1, 2, -3}, g), (Vec3i{3, 2, 1}));
}

// Over a box, every class of equivalents (images under the Laue group) yields one and the same
// non-null answer from each of its members; in class "-3m" this holds among members with h, k,
// l >= 0. The image in the asymmetric unit is that answer. Rhombohedral groups on rhombohedral
// axes, whose unit is decided in the hexagonal frame, hold it over the whole box.
TEST(AsymmetricUnit, OneRepresentativePerClass) {
  std::vector<std::string> names = reftest::Oracle_Groups();
  for (const char* r : {"R 3:R", "R -3:R", "R 3 2:R", "R 3 m:R", "R 3 c:R", "R -3 m:R", "R -3 c:R"}) names.push_back(r);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    const auto spg = Make_Group(name);
    const auto ops = gemmi::find_spacegroup_by_name(name)->operations();
    const bool rhombohedral = name.ends_with(":R");
    EXPECT_EQ(Has_Rhombohedral_Axes(spg), rhombohedral);
    const bool m3m1 = spg.Laue_Class == "-3m1" && !rhombohedral;
    std::set<Vec3i> seen;
    for (int h = -5; h <= 5; ++h)
      for (int k = -5; k <= 5; ++k)
        for (int l = -5; l <= 5; ++l) {
          const Vec3i c{h, k, l};
          if (c == Vec3i{} || seen.count(c)) continue;
          const auto orbit = reftest::Laue_Orbit(ops, c);
          std::set<Vec3i> answers;
          for (const Vec3i& g : orbit) {
            seen.insert(g);
            if (m3m1 && (g[0] < 0 || g[1] < 0 || g[2] < 0)) continue;
            const Vec3i a = Get_Asym_Unit_Hkl(g, spg);
            if (a != Vec3i{}) answers.insert(a);
          }
          if (m3m1 && answers.empty()) continue;  // no member with all indices >= 0
          ASSERT_EQ(answers.size(), 1u) << c[0] << " " << c[1] << " " << c[2];
          EXPECT_NE(std::find(orbit.begin(), orbit.end(), *answers.begin()), orbit.end());
          if (!m3m1) {
            EXPECT_EQ(Get_Equiv_Hkl_In_Asym_Unit(c, spg), *answers.begin());
          }
        }
  }
}

// Every tabulated setting, its forms with the origin moved and the same groups built from their
// operators: each class of equivalents within -4..4 (gemmi's operators with Friedel's law) has
// one member in the asymmetric unit, and the image of every member is that one, so that merged
// reflections are named alike whatever order they come in.
TEST(AsymmetricUnit, OneRepresentativePerClassInEverySetting) {
  sgtables::Load_Space_Group_Info_Table();
  const auto table = sgtables::Space_Group_Info_Table;
  const std::vector<std::string> shifts = {"", "(0 0 1)", "(1 2 3)", "(0 0 6)", "(-7 5 11)", "(6 -6 0)", "(0 0 -1)"};
  int groups = 0;
  for (std::size_t row = 0; row < table.size(); ++row) {
    std::string base(strings::Trim_Right(table[row].Hall_Symbol));
    base = base.substr(0, base.find(" ("));
    for (const std::string& shift : shifts) {
      const std::string hall =
          shift.empty() ? std::string(strings::Trim_Right(table[row].Hall_Symbol)) : base + " " + shift;
      gemmi::GroupOps ops;
      try {
        ops = gemmi::symops_from_hall(hall.c_str());
      } catch (const std::exception&) {
        continue;
      }
      std::vector<std::string> texts;
      for (const gemmi::Op& op : ops) texts.push_back(op.triplet());
      for (const bool from_operators : {false, true}) {
        if (from_operators && shift != "(1 2 3)" && !shift.empty()) continue;
        SCOPED_TRACE(hall + (from_operators ? " from its operators" : ""));
        spacegroups::Spg_Type spg;
        spacegroups::Reset_Error_Symmetry();
        if (from_operators) spacegroups::Set_SpaceGroup(" ", spg, &texts, static_cast<int>(texts.size()), "GEN");
        else spacegroups::Set_SpaceGroup(hall, spg, nullptr, -1, "HAL");
        ASSERT_FALSE(spacegroups::Symmetry_Error_Flag) << spacegroups::Symmetry_Error_Text;
        ++groups;
        std::set<Vec3i> seen;
        for (int h = -4; h <= 4; ++h)
          for (int k = -4; k <= 4; ++k)
            for (int l = -4; l <= 4; ++l) {
              const Vec3i c{h, k, l};
              if (c == Vec3i{} || seen.count(c)) continue;
              const std::vector<Vec3i> orbit = reftest::Laue_Orbit(ops, c);
              std::set<Vec3i> members, images;
              for (const Vec3i& g : orbit) {
                seen.insert(g);
                if (const Vec3i a = Get_Asym_Unit_Hkl(g, spg); a != Vec3i{}) members.insert(a);
                images.insert(Get_Equiv_Hkl_In_Asym_Unit(g, spg));
              }
              ASSERT_EQ(members.size(), 1u) << "class of " << h << " " << k << " " << l;
              EXPECT_NE(std::find(orbit.begin(), orbit.end(), *members.begin()), orbit.end());
              // Each member's image is the one member, or its Friedel mate (one class with it).
              for (const Vec3i& image : images) {
                const Vec3i& m = *members.begin();
                const Vec3i mate{-m[0], -m[1], -m[2]};
                EXPECT_TRUE(image == m || image == mate) << "class of " << h << " " << k << " " << l << ": " << image[0]
                                                         << " " << image[1] << " " << image[2];
              }
            }
      }
    }
  }
  EXPECT_GT(groups, 5000);
}

}  // namespace
}  // namespace quellix::reflections
