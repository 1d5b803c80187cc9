// Test groups and cells: a space-group record filled from gemmi's Hall-symbol operators (reduced
// operators first, identity leading, then their products with the inversion, then the centring
// copies), and cells from six parameters.
#pragma once

#include <gemmi/symmetry.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "metrics/cell.h"
#include "spacegroups/spg_types.h"

namespace reftest {

using quellix::Vec3f;
using quellix::Vec3i;
using quellix::metrics::Cell_Type;
using quellix::spacegroups::Spg_Type;
using quellix::spacegroups::Symmetry_Operator_Type;

// The entries of a gemmi rotation are counted in units of 1/DEN, so this is DEN cubed times the
// true determinant. The caller uses only its sign: positive for a proper rotation, negative for an
// improper one.
inline int Det(const gemmi::Op::Rot& r) {
  return r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
         r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
}

// Turns gemmi's integer operator into the library's form: whole-number rotation entries and a
// float translation reduced to the range from 0 up to, but not including, 1.
inline Symmetry_Operator_Type Operator_Of(const gemmi::Op::Rot& rot, const gemmi::Op::Tran& tran) {
  Symmetry_Operator_Type op;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) op.Rotation[i][j] = rot[i][j] / gemmi::Op::DEN;
    // The remainder of a negative number is negative in C++, hence the second step: with DEN = 24,
    // -6 gives -6, then 18, stored as 0.75. A full translation of 24 gives 0.
    const int t = ((tran[i] % gemmi::Op::DEN) + gemmi::Op::DEN) % gemmi::Op::DEN;
    op.Translation[i] = static_cast<float>(t) / gemmi::Op::DEN;
  }
  return op;
}

// Only the first letter is raised, which yields the spelling that Cell_For compares with, such as
// "Cubic".
inline std::string Crystal_System_Name(const gemmi::SpaceGroup& sg) {
  std::string s = sg.crystal_system_str();
  s[0] = static_cast<char>(std::toupper(s[0]));
  return s;
}

// The record of a group named as gemmi knows it ("P 21/c", "C 1 2/c 1", "P 1 1 21").
inline Spg_Type Make_Group(const std::string& name) {
  const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(name);
  Spg_Type g;
  if (!sg) {
    // ADD_FAILURE does not leave the function, so the test is marked failed and goes on with a
    // default record.
    ADD_FAILURE() << "unknown group " << name;
    return g;
  }
  const gemmi::GroupOps ops = sg->operations();
  g.Group_Number = sg->number;
  g.HM_Symbol = sg->hm;
  g.Crystal_System = Crystal_System_Name(*sg);
  g.Laue_Class = sg->laue_str();
  // gemmi has one symbol for both orientations of this class. The primitive groups listed by
  // number become "-31m" and the rest "-3m1": P 3 1 2 (149) is "-31m", P 3 2 1 (150) is "-3m1".
  if (g.Laue_Class == "-3m") {
    const int n = sg->number;
    const bool m31 = n == 149 || n == 151 || n == 153 || n == 157 || n == 159 || n == 162 || n == 163;
    g.Laue_Class = m31 ? "-31m" : "-3m1";
  }
  g.Setting_Choice = sg->qualifier;
  const std::string cs = sg->crystal_system_str();
  // Trigonal and hexagonal share the last letter, so R 3:H gets the symbol "hR" and C 1 2/c 1 gets
  // "mC".
  const char family = cs == "triclinic"      ? 'a'
                      : cs == "monoclinic"   ? 'm'
                      : cs == "orthorhombic" ? 'o'
                      : cs == "tetragonal"   ? 't'
                      : cs == "cubic"        ? 'c'
                                             : 'h';
  g.Lattice_Type = sg->centring_type();
  g.Lattice_Symbol = std::string(1, family) + g.Lattice_Type;
  // Reduced operators: the proper rotations when the group is centric, all otherwise.
  const gemmi::Op* inversion = nullptr;
  // Only the rotation part is compared, so an inversion centre away from the origin is found too.
  // The pointer refers into ops, which must stay alive and unchanged while it is used.
  for (const gemmi::Op& op : ops.sym_ops)
    if (op.rot == gemmi::Op::identity().negated_rot()) inversion = &op;
  std::vector<gemmi::Op> reduced;
  for (const gemmi::Op& op : ops.sym_ops)
    if (!inversion || Det(op.rot) > 0) reduced.push_back(op);
  // The identity has to lead the list; the stable partition leaves the other operators in gemmi's
  // order.
  std::stable_partition(reduced.begin(), reduced.end(),
                        [](const gemmi::Op& op) { return op.rot == gemmi::Op::identity().rot; });
  std::vector<Symmetry_Operator_Type> point;
  for (const gemmi::Op& op : reduced) point.push_back(Operator_Of(op.rot, op.tran));
  if (inversion) {
    // A whole-cell translation still counts as the origin. The code is 2 for a centre at the
    // origin, 0 for a centre elsewhere and 1, set below, for no centre.
    const bool at_origin =
        std::all_of(inversion->tran.begin(), inversion->tran.end(), [](int t) { return t % gemmi::Op::DEN == 0; });
    g.Centre_Code = at_origin ? 2 : 0;
    // The second half is built from the first, not taken from sym_ops, so with n reduced operators
    // entry n + i is entry i followed by the inversion. Operator_Of wraps the translations that
    // leave the cell.
    for (const gemmi::Op& op : reduced) {
      const gemmi::Op inv = inversion->combine(op);
      point.push_back(Operator_Of(inv.rot, inv.tran));
    }
  } else {
    g.Centre_Code = 1;
  }
  // Counts neither the products with the inversion nor the centring copies. C 1 2/c 1 has 2
  // reduced operators, 4 with the inversion and, with 2 centring vectors, a Multiplicity of 8.
  g.Num_Reduced_Ops = static_cast<int>(reduced.size());
  g.Num_Centrings = static_cast<int>(ops.cen_ops.size());
  // The centring vectors include the zero vector, so the operators without centring are among the
  // blocks written here, one block per vector.
  for (const gemmi::Op::Tran& c : ops.cen_ops) {
    g.Centring_Vectors.push_back(Operator_Of(gemmi::Op::identity().rot, c).Translation);
    for (const Symmetry_Operator_Type& p : point) {
      gemmi::Op::Tran t{};
      // Goes back to whole units of 1/DEN before adding, so that rounding errors of the floats do
      // not pile up. Two halves give 12 + 12 = 24, which is wrapped to 0 below.
      for (int i = 0; i < 3; ++i) t[i] = static_cast<int>(std::lround(p.Translation[i] * gemmi::Op::DEN)) + c[i];
      Symmetry_Operator_Type op = p;
      // The identity rotation is only a filler here: the call is made for its wrapping of the
      // translation.
      op.Translation = Operator_Of(gemmi::Op::identity().rot, t).Translation;
      g.Operators.push_back(op);
    }
  }
  g.Multiplicity = static_cast<int>(g.Operators.size());
  return g;
}

inline Cell_Type Make_Cell(float a, float b, float c, float alpha, float beta, float gamma) {
  Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({a, b, c}, {alpha, beta, gamma}, cell);
  return cell;
}

// A cell whose metric suits the group's crystal system.
inline Cell_Type Cell_For(const Spg_Type& g) {
  const std::string& cs = g.Crystal_System;
  if (cs == "Cubic") return Make_Cell(7.3f, 7.3f, 7.3f, 90, 90, 90);
  if (cs == "Tetragonal") return Make_Cell(6.1f, 6.1f, 8.7f, 90, 90, 90);
  if (cs == "Trigonal" || cs == "Hexagonal") return Make_Cell(5.9f, 5.9f, 9.3f, 90, 90, 120);
  if (cs == "Orthorhombic") return Make_Cell(5.3f, 6.7f, 8.1f, 90, 90, 90);
  if (cs == "Monoclinic") {
    // A leading minus sign is skipped: "-c1" and "c1" both give c, and an empty setting means b.
    // The axis found decides which angle differs from 90: gamma for c, alpha for a, beta for b.
    const char axis = g.Setting_Choice.empty() ? 'b' : g.Setting_Choice[g.Setting_Choice[0] == '-' ? 1 : 0];
    if (axis == 'c') return Make_Cell(5.3f, 6.7f, 8.1f, 90, 90, 104.5f);
    if (axis == 'a') return Make_Cell(5.3f, 6.7f, 8.1f, 104.5f, 90, 90);
    return Make_Cell(5.3f, 6.7f, 8.1f, 90, 104.5f, 90);
  }
  // Reached by triclinic groups and by a record whose crystal system has none of the names above.
  return Make_Cell(5.3f, 6.7f, 8.1f, 81.0f, 97.5f, 104.5f);
}

}  // namespace reftest

namespace reftest {

// Groups of every Laue class, with centrings, glides, screws, origin choices and monoclinic
// settings of each unique axis.
inline const std::vector<std::string>& Oracle_Groups() {
  // Built at the first call and kept until the program ends, so the returned reference stays
  // valid. A name added here must be one that gemmi can look up, as the tests use the result
  // without a check.
  static const std::vector<std::string> names = {
      "P 1",        "P -1",       "P 1 2 1",   "P 1 21/c 1",   "C 1 2/c 1",    "P 1 1 21",  "B 1 1 2", "P 21 1 1",
      "P 1 1 2/m",  "P 21 21 21", "P n m a",   "C m c e",      "F d d d:2",    "I b a m",   "P 4",     "I 41/a:1",
      "P 42/n:2",   "P 4 21 2",   "I 4/m m m", "P 42/n c m:2", "I 41/a c d:2", "P 3",       "P 31",    "R 3:H",
      "P -3",       "R -3:H",     "P 3 1 2",   "P 31 1 2",     "P -3 1 m",     "P -3 1 c",  "P 3 2 1", "P 32 2 1",
      "P 3 m 1",    "P -3 m 1",   "R 3 c:H",   "R -3 c:H",     "P 6",          "P 61",      "P 63/m",  "P 6 2 2",
      "P 63/m m c", "P -6 2 c",   "P 2 3",     "P 21 3",       "I a -3",       "F d -3:2",  "P m -3",  "P 43 3 2",
      "F m -3 m",   "F d -3 m:2", "I a -3 d",  "P n -3 n:2",   "P n -3:1",     "P n n n:1", "F 2 3",
  };
  return names;
}

// The orbit of h under the group's rotations alone: its class without Friedel's law.
inline std::vector<Vec3i> Point_Orbit(const gemmi::GroupOps& ops, const Vec3i& h) {
  // Keeps the first occurrence of each image, so a reflection on a symmetry element has a shorter
  // orbit: under P 1 2 1, 1 2 3 has two members and 0 1 0 has one. Centring vectors are left out
  // because they add no rotations.
  std::vector<Vec3i> orbit;
  for (const gemmi::Op& op : ops.sym_ops) {
    const auto r = op.apply_to_hkl({h[0], h[1], h[2]});
    const Vec3i g{r[0], r[1], r[2]};
    if (std::find(orbit.begin(), orbit.end(), g) == orbit.end()) orbit.push_back(g);
  }
  return orbit;
}

// The images of h under the Laue group of the gemmi operators, h R and -h R.
inline std::vector<Vec3i> Laue_Orbit(const gemmi::GroupOps& ops, const Vec3i& h) {
  std::vector<Vec3i> orbit;
  for (const gemmi::Op& op : ops.sym_ops) {
    const auto r = op.apply_to_hkl({h[0], h[1], h[2]});
    // In a centric group the negatives are already images of h, and the search below keeps them
    // from being counted twice. In P 2 2 2 the 4 images of 1 2 3 become 8.
    for (int sign : {1, -1}) {
      const Vec3i g{sign * r[0], sign * r[1], sign * r[2]};
      if (std::find(orbit.begin(), orbit.end(), g) == orbit.end()) orbit.push_back(g);
    }
  }
  return orbit;
}

}  // namespace reftest
