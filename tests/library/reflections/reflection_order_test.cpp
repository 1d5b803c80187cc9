// The reflection lists of a table of groups, cells and limits: each equals its line of the
// committed reference (count, hashes of the ordered entries and of their s values, first and last
// entries), and each holds the same set of reflections as gemmi's reciprocal asymmetric unit
// without its absences, with the size of each class as multiplicity.
#include <gemmi/unitcell.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "../../../scripts/reference/reflection_order/reflection_order_table.h"
#include "group_fixtures.h"

namespace {

using reflection_order::Order_Cases;

std::vector<std::string> Reference_Lines() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/reflections/reflection_order.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);)
    if (!line.empty() && line[0] != '#') lines.push_back(line);
  return lines;
}

std::string Case_Name(const reflection_order::Order_Case& c) {
  return std::string(c.hall) + " a=" + std::to_string(c.cell[0]) + " smax=" + std::to_string(c.smax);
}

// Same reflections, multiplicities, s values and order as the generator gave when the reference
// was written.
TEST(ReflectionOrder, ListsEqualTheReference) {
  const std::vector<std::string> reference = Reference_Lines();
  ASSERT_EQ(reference.size(), Order_Cases().size());
  for (std::size_t i = 0; i < reference.size(); ++i) {
    SCOPED_TRACE(Case_Name(Order_Cases()[i]));
    EXPECT_EQ(reflection_order::Order_Line(Order_Cases()[i]), reference[i]);
  }
}

// The set of each list, brought into gemmi's asymmetric unit, is the set of gemmi's non-absent
// reflections of its asymmetric unit within the sphere (reflections within a relative 1e-5 of
// the limit may be on either side); no class appears twice. A rhombohedral group on rhombohedral
// axes (whose unit is decided in the hexagonal frame) is checked, besides, against the orbits of
// its own operators: the orbits of its entries are disjoint and together hold every non-absent
// reflection of the sphere.
TEST(ReflectionOrder, SetsAgreeWithGemmi) {
  for (const auto& c : Order_Cases()) {
    SCOPED_TRACE(Case_Name(c));
    quellix::reflections::Reflection_List_Type list;
    ASSERT_TRUE(reflection_order::Make_List(c, list));
    const gemmi::GroupOps ops = gemmi::symops_from_hall(c.hall);
    const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_ops(ops);
    ASSERT_NE(sg, nullptr);
    const gemmi::ReciprocalAsu asu(sg);
    const gemmi::UnitCell uc(c.cell[0], c.cell[1], c.cell[2], c.cell[3], c.cell[4], c.cell[5]);
    const double smax = c.smax, inner = smax * (1 - 1e-5), outer = smax * (1 + 1e-5);
    const bool rhombohedral_axes = std::string(c.hall).find('*') != std::string::npos;
    std::set<gemmi::Op::Miller> ours, covered;
    for (int i = 0; i < list.Nref; ++i) {
      const auto& r = list.Ref[i];
      const gemmi::Op::Miller m{{r.H[0], r.H[1], r.H[2]}};
      const double s = std::sqrt(uc.calculate_stol_sq(m));
      ASSERT_NEAR(r.S, s, 1e-5 * smax) << r.H[0] << ' ' << r.H[1] << ' ' << r.H[2];
      ASSERT_LE(s, outer);
      ASSERT_FALSE(ops.is_systematically_absent(m)) << r.H[0] << ' ' << r.H[1] << ' ' << r.H[2];
      ASSERT_EQ(r.Mult, static_cast<int>(reftest::Laue_Orbit(ops, r.H).size()));
      ASSERT_TRUE(ours.insert(asu.to_asu(m, ops).first).second) << r.H[0] << ' ' << r.H[1] << ' ' << r.H[2];
      if (rhombohedral_axes) {
        for (const auto& g : reftest::Laue_Orbit(ops, r.H)) {
          ASSERT_TRUE(covered.insert({g[0], g[1], g[2]}).second) << r.H[0] << ' ' << r.H[1] << ' ' << r.H[2];
        }
      }
    }
    int max[3];
    for (int i = 0; i < 3; ++i) max[i] = static_cast<int>(std::ceil(2 * smax * c.cell[i])) + 1;
    int inside = 0;
    for (int h = -max[0]; h <= max[0]; ++h)
      for (int k = -max[1]; k <= max[1]; ++k)
        for (int l = -max[2]; l <= max[2]; ++l) {
          const gemmi::Op::Miller m{{h, k, l}};
          if ((h == 0 && k == 0 && l == 0) || !asu.is_in(m) || ops.is_systematically_absent(m)) continue;
          const double s = std::sqrt(uc.calculate_stol_sq(m));
          if (s > outer) continue;
          const bool listed = ours.count(m) > 0;
          if (s < inner) {
            EXPECT_TRUE(listed) << h << ' ' << k << ' ' << l;
          }
          inside += listed;
        }
    EXPECT_EQ(inside, static_cast<int>(ours.size()));
    EXPECT_EQ(inside, list.Nref);
    if (rhombohedral_axes) {
      for (int h = -max[0]; h <= max[0]; ++h)
        for (int k = -max[1]; k <= max[1]; ++k)
          for (int l = -max[2]; l <= max[2]; ++l) {
            const gemmi::Op::Miller m{{h, k, l}};
            if ((h == 0 && k == 0 && l == 0) || ops.is_systematically_absent(m)) continue;
            if (std::sqrt(uc.calculate_stol_sq(m)) < inner) {
              EXPECT_EQ(covered.count(m), 1u) << h << ' ' << k << ' ' << l;
            }
          }
    }
  }
}

}  // namespace
