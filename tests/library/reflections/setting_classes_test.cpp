// The generated reflection lists of groups built by Set_SpaceGroup in settings the table does not
// name (every table Hall symbol with its origin moved, generated monoclinic Hall symbols, groups
// given by operators) and of every table setting without Friedel's law hold one reflection of
// every class of equivalents that gemmi does not find absent, each with the size of its class as
// multiplicity. The classes are gemmi's orbits under the rotations of the group it reads from the
// same Hall symbol.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "group_fixtures.h"
#include "reflections/asymmetric_units.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/reflection_generators.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"

namespace quellix::reflections {
namespace {

using metrics::Cell_Type;
using spacegroups::Spg_Type;
using Metric = std::array<std::array<double, 3>, 3>;

// A cell whose metric every rotation of the group keeps: a generic metric averaged over the
// rotations, G = sum of R^T G0 R.
Cell_Type Invariant_Cell(const gemmi::GroupOps& ops) {
  const Metric g0{{{31.0, 2.3, -1.7}, {2.3, 43.0, 3.1}, {-1.7, 3.1, 57.0}}};
  Metric g{};
  for (const gemmi::Op& op : ops.sym_ops) {
    double r[3][3];
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) r[i][j] = op.rot[i][j] / gemmi::Op::DEN;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j)
        for (int k = 0; k < 3; ++k)
          for (int l = 0; l < 3; ++l) g[i][j] += r[k][i] * g0[k][l] * r[l][j];
  }
  const double n = static_cast<double>(ops.sym_ops.size());
  const double a = std::sqrt(g[0][0] / n), b = std::sqrt(g[1][1] / n), c = std::sqrt(g[2][2] / n);
  const double deg = 180.0 / 3.14159265358979323846;
  const auto angle = [&](int i, int j, double x, double y) { return std::acos(g[i][j] / n / (x * y)) * deg; };
  return reftest::Make_Cell(static_cast<float>(a), static_cast<float>(b), static_cast<float>(c),
                            static_cast<float>(angle(1, 2, b, c)), static_cast<float>(angle(0, 2, a, c)),
                            static_cast<float>(angle(0, 1, a, b)));
}

// gemmi's classes: the orbit of a reflection under the group's rotations (with their negatives
// when Friedel's law holds), the greatest member standing for the class.
struct Oracle_Classes {
  std::map<Vec3i, int> size;   // greatest member -> class size
  std::set<Vec3i> near_limit;  // classes too near the limit to be counted either way
};

std::vector<Vec3i> Orbit(const gemmi::GroupOps& ops, const Vec3i& h, bool friedel) {
  std::vector<Vec3i> orbit;
  for (const gemmi::Op& op : ops.sym_ops) {
    const auto r = op.apply_to_hkl({h[0], h[1], h[2]});
    for (int sign : {1, -1}) {
      if (sign < 0 && !friedel) continue;
      const Vec3i g{sign * r[0], sign * r[1], sign * r[2]};
      if (std::find(orbit.begin(), orbit.end(), g) == orbit.end()) orbit.push_back(g);
    }
  }
  return orbit;
}

Vec3i Greatest(const std::vector<Vec3i>& orbit) { return *std::max_element(orbit.begin(), orbit.end()); }

double Exact_S(const Cell_Type& cell, const Vec3i& h) {
  double q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += static_cast<double>(cell.GR[i][j]) * h[i] * h[j];
  return 0.5 * std::sqrt(q);
}

Oracle_Classes Classes_Of(const gemmi::GroupOps& ops, const Cell_Type& cell, double smax, bool friedel) {
  Oracle_Classes out;
  Vec3i limit{};
  for (int i = 0; i < 3; ++i) limit[i] = static_cast<int>(2.0 * cell.Lengths[i] * smax) + 1;
  for (int h = -limit[0]; h <= limit[0]; ++h)
    for (int k = -limit[1]; k <= limit[1]; ++k)
      for (int l = -limit[2]; l <= limit[2]; ++l) {
        const Vec3i c{h, k, l};
        if (c == Vec3i{}) continue;
        const double s = Exact_S(cell, c);
        if (s > smax * (1 + 1e-5)) continue;
        const std::vector<Vec3i> orbit = Orbit(ops, c, friedel);
        if (Greatest(orbit) != c || ops.is_systematically_absent({h, k, l})) continue;
        if (std::fabs(s - smax) <= smax * 1e-5) out.near_limit.insert(c);
        else out.size[c] = static_cast<int>(orbit.size());
      }
  return out;
}

// The list of a group against gemmi's classes; failures name the reflection.
void Expect_Every_Class(const Spg_Type& spg, const gemmi::GroupOps& ops, bool friedel) {
  const Cell_Type cell = Invariant_Cell(ops);
  const double smax = 0.5;
  const Oracle_Classes expected = Classes_Of(ops, cell, smax, friedel);
  Reflection_List_Type list;
  int status = 0;
  Generate_Reflection_List(cell, spg, friedel, 0.0f, static_cast<float>(smax), "", 100000, list, false, &status);
  ASSERT_EQ(status, -1);
  std::set<Vec3i> listed;
  for (const Reflection_Type& r : list.Ref) {
    const std::vector<Vec3i> orbit = Orbit(ops, r.H, friedel);
    const Vec3i key = Greatest(orbit);
    ASSERT_TRUE(listed.insert(key).second) << "class listed twice: " << r.H[0] << " " << r.H[1] << " " << r.H[2];
    if (expected.near_limit.count(key)) continue;
    const auto it = expected.size.find(key);
    ASSERT_NE(it, expected.size.end()) << "not a class of the shell: " << r.H[0] << " " << r.H[1] << " " << r.H[2];
    ASSERT_EQ(r.Mult, it->second) << r.H[0] << " " << r.H[1] << " " << r.H[2];
  }
  for (const auto& [key, size] : expected.size)
    ASSERT_TRUE(listed.count(key)) << "class missing: " << key[0] << " " << key[1] << " " << key[2];
}

std::vector<std::string> Table_Hall_Symbols() {
  sgtables::Load_Space_Group_Info_Table();
  std::vector<std::string> out;
  for (const auto& e : sgtables::Space_Group_Info_Table) out.emplace_back(strings::Trim_Right(e.Hall_Symbol));
  return out;
}

Spg_Type Built(const std::string& symbol, const char* mode = "HAL",
               const std::vector<std::string>* generators = nullptr) {
  Spg_Type spg;
  spacegroups::Reset_Error_Symmetry();
  spacegroups::Set_SpaceGroup(symbol, spg, generators, generators ? static_cast<int>(generators->size()) : -1, mode);
  EXPECT_FALSE(spacegroups::Symmetry_Error_Flag) << symbol << ": " << spacegroups::Symmetry_Error_Text;
  return spg;
}

// Every table Hall symbol, its own origin shift replaced by three others: a shift changes neither
// the point group nor the absences, and every class is listed once whatever the setting letter.
TEST(SettingClasses, ShiftedTableHallSymbolsListEveryClass) {
  for (const std::string& hall : Table_Hall_Symbols()) {
    const std::string bare = hall.substr(0, hall.find(" ("));
    for (const char* shift : {" (1 2 3)", " (0 0 1)", " (-3 5 6)"}) {
      const std::string symbol = bare + shift;
      SCOPED_TRACE(symbol);
      const Spg_Type spg = Built(symbol);
      Expect_Every_Class(spg, gemmi::symops_from_hall(symbol.c_str()), true);
      if (HasFatalFailure()) return;
    }
  }
}

// Every table setting without Friedel's law: the classes of the point group, an acentric group's
// Friedel-opposite classes listed apart, each with the size of its class.
TEST(SettingClasses, TableSettingsWithoutFriedelListEveryClass) {
  for (const std::string& hall : Table_Hall_Symbols()) {
    SCOPED_TRACE(hall);
    const Spg_Type spg = Built(hall);
    Expect_Every_Class(spg, gemmi::symops_from_hall(hall.c_str()), false);
    if (HasFatalFailure()) return;
  }
}

// Monoclinic Hall symbols of every lattice, axis and generator form, and the groups of shifted
// operator lists as a structure file gives them (the GEN road, setting "Gen."): each lists every
// class, including those whose unique axis the setting does not name.
TEST(SettingClasses, GeneratedMonoclinicGroupsListEveryClass) {
  // Forms of the generators on a unique axis X, with the screw translation T along it and glide
  // translations G, H across it.
  const std::vector<std::string> forms = {"2X",    "2XT",    "-2X",    "-2XG",    "-2XH",   "-2Xn",
                                          "2X -1", "2XT -1", "2X -1G", "-2XG -1", "2XT -1n"};
  struct Axis {
    char x, t, g, h;
  };
  std::vector<std::string> symbols;
  for (const char* lattice : {"P", "A", "B", "C", "I"})
    for (const Axis& axis : {Axis{'x', 'a', 'b', 'c'}, Axis{'y', 'b', 'a', 'c'}, Axis{'z', 'c', 'a', 'b'}})
      for (const std::string& form : forms) {
        std::string symbol = std::string(lattice) + " ";
        for (char f : form) symbol += f == 'X' ? axis.x : f == 'T' ? axis.t : f == 'G' ? axis.g : f == 'H' ? axis.h : f;
        symbols.push_back(symbol);
        symbols.push_back(symbol + " (1 -2 5)");
      }
  for (const std::string& symbol : symbols) {
    SCOPED_TRACE(symbol);
    gemmi::GroupOps ops;
    try {
      ops = gemmi::symops_from_hall(symbol.c_str());
    } catch (const std::exception&) {
      continue;
    }
    const Spg_Type spg = Built(symbol);
    if (HasFailure()) return;
    EXPECT_EQ(Monoclinic_Unique_Axis(spg), symbol.find('x') != std::string::npos   ? 'a'
                                           : symbol.find('y') != std::string::npos ? 'b'
                                                                                   : 'c');
    Expect_Every_Class(spg, ops, true);
    // The same group from its operators, as a structure file's operator loop gives them.
    std::vector<std::string> texts(spg.Operator_Texts.begin(), spg.Operator_Texts.end());
    for (std::string& t : texts) t = std::string(strings::Trim_Right(t));
    const Spg_Type from_operators = Built("", "GEN", &texts);
    Expect_Every_Class(from_operators, ops, true);
    if (HasFatalFailure()) return;
  }
}

// A two-fold axis along a cell diagonal, which no unit of a class is written for: the members of
// the orbits are listed.
TEST(SettingClasses, DiagonalAxesListEveryClass) {
  for (const char* symbol : {"P 2 2\"", "P 2 -2\"", "P -2 2\" (1 0 0)", "P 2 2\" -1", "C 2 2\""}) {
    SCOPED_TRACE(symbol);
    const Spg_Type spg = Built(symbol);
    EXPECT_FALSE(Unit_Fits_Group(Reciprocal_Unit_Of(spg), spg));
    Expect_Every_Class(spg, gemmi::symops_from_hall(symbol), true);
  }
}

}  // namespace
}  // namespace quellix::reflections
