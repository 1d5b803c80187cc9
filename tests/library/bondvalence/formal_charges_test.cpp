// Formal charges of real structures: ionic, mixed-valence, metallic and intermetallic cases, and
// the report's decisive lines.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "bondvalence/formal_charges.h"
#include "math/math_state.h"
#include "metrics/cell.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace bv = quellix::bondvalence;
namespace sg = quellix::spacegroups;
using quellix::Vec3f;

namespace {

struct Site {
  const char* label;
  const char* chem;
  Vec3f x;
};

struct Structure {
  const char* name;
  const char* symbol;
  Vec3f lengths, angles;
  std::vector<Site> sites;
};

struct Outcome {
  std::vector<float> charges;
  std::vector<std::string> report;
};

Outcome Assign_Charges(const Structure& s) {
  sg::Spg_Type spg;
  sg::Set_SpaceGroup(s.symbol, spg);
  EXPECT_FALSE(sg::Symmetry_Error_Flag) << sg::Symmetry_Error_Text;
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters(s.lengths, s.angles, cell);
  quellix::atoms::Atom_List_Type a;
  a.Natoms = static_cast<int>(s.sites.size());
  a.Atom.resize(s.sites.size());
  for (std::size_t i = 0; i < s.sites.size(); ++i) {
    a.Atom[i].Label = s.sites[i].label;
    a.Atom[i].Chem = s.sites[i].chem;
    a.Atom[i].X = s.sites[i].x;
    a.Atom[i].Occ = 1.0f;
    a.Atom[i].Charge = 99.0f;
    a.Atom[i].Mult = sg::Get_Site_Multiplicity(a.Atom[i].X, spg);
  }
  const std::string name = quellix::testing_support::Unique_Temp_Path(std::string("fc_") + s.name);
  const int unit = 81;
  EXPECT_EQ(quellix::system::Open_Unit(unit, name, {quellix::system::File_Status::Replace}), 0);
  bv::Set_Formal_Charges(spg, cell, a, std::nullopt, unit);
  quellix::system::Close_Unit(unit);
  Outcome out;
  for (const auto& atom : a.Atom) out.charges.push_back(atom.Charge);
  std::ifstream in(name);
  for (std::string line; std::getline(in, line);) out.report.push_back(line);
  if (getenv("KEEP_FC") == nullptr) std::remove(name.c_str());
  return out;
}

bool Has_Line(const Outcome& o, const std::string& text) {
  for (const std::string& line : o.report)
    if (line == text) return true;
  return false;
}

}  // namespace

TEST(FormalCharges, RealStructures) {
  struct Case {
    Structure s;
    std::vector<float> charges;
    std::string decisive_line;
  };
  std::vector<Case> cases(4);
  // Na and Cl are both anion candidates; Na is the less electronegative of the first pair.
  cases[0].s = {"NaCl", "F m -3 m", {5.64f, 5.64f, 5.64f}, {90, 90, 90}, {}};
  cases[0].s.sites = {{"Na1", "Na", {0, 0, 0}}, {"Cl1", "Cl", {0.5f, 0.5f, 0.5f}}};
  cases[0].charges = {1, -1};
  // Neutrality counts the two Ti and four O of the cell: Ti+4, not the Ti+2 that one atom of
  // each kind would balance.
  cases[1].s = {"TiO2", "P 42/m n m", {4.5937f, 4.5937f, 2.9587f}, {90, 90, 90}, {}};
  cases[1].s.sites = {{"Ti1", "Ti", {0, 0, 0}}, {"O1", "O", {0.3048f, 0.3048f, 0}}};
  cases[1].charges = {4, -2};
  // Magnetite: no integer valence of Fe balances 32 O-2 with 24 Fe; Fe takes 8/3.
  cases[2].s = {"Fe3O4", "F d -3 m", {8.396f, 8.396f, 8.396f}, {90, 90, 90}, {}};
  cases[2].s.sites = {{"Fe1", "Fe", {0.125f, 0.125f, 0.125f}},
                      {"Fe2", "Fe", {0.5f, 0.5f, 0.5f}},
                      {"O1", "O", {0.2549f, 0.2549f, 0.2549f}}};
  cases[2].charges = {8.0f / 3, 8.0f / 3, -2};
  cases[2].decisive_line = " => WARNING: Non-integer valences found";
  cases[3].s = {"Cu", "F m -3 m", {3.615f, 3.615f, 3.615f}, {90, 90, 90}, {}};
  cases[3].s.sites = {{"Cu1", "Cu", {0, 0, 0}}};
  cases[3].charges = {0};
  cases[3].decisive_line = " => This is an element. All charges are have been set to zero";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s.name);
    quellix::math::Set_Math_Tolerance(1.0e-5f);
    const Outcome o = Assign_Charges(c.s);
    EXPECT_FALSE(bv::FC_Error) << bv::FC_Error_Message;
    ASSERT_EQ(o.charges.size(), c.charges.size());
    for (std::size_t i = 0; i < c.charges.size(); ++i) EXPECT_NEAR(o.charges[i], c.charges[i], 1e-3) << i;
    if (!c.decisive_line.empty()) {
      EXPECT_TRUE(Has_Line(o, c.decisive_line));
    }
    // The caller's comparison tolerance survives the call.
    EXPECT_EQ(quellix::math::Math_Tolerance, 1.0e-5f);
  }
}

TEST(FormalCharges, FailuresLeaveChargesUnchanged) {
  // A wrong multiplicity: the atom is given a position off its special site in the record, so
  // its orbit has more points than the multiplicity the test writes.
  const Structure s{"bad",
                    "F m -3 m",
                    {5.64f, 5.64f, 5.64f},
                    {90, 90, 90},
                    {{"Na1", "Na", {0, 0, 0}}, {"Cl1", "Cl", {0.5f, 0.5f, 0.5f}}}};
  sg::Spg_Type spg;
  sg::Set_SpaceGroup(s.symbol, spg);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters(s.lengths, s.angles, cell);
  quellix::atoms::Atom_List_Type a;
  a.Natoms = 2;
  a.Atom.resize(2);
  a.Atom[0].Chem = "Na";
  a.Atom[0].Label = "Na1";
  a.Atom[0].Mult = 3;
  a.Atom[1].Chem = "Cl";
  a.Atom[1].Label = "Cl1";
  a.Atom[1].X = {0.5f, 0.5f, 0.5f};
  a.Atom[1].Mult = 4;
  for (auto& atom : a.Atom) {
    atom.Occ = 1;
    atom.Charge = 7;
  }
  const std::string name = quellix::testing_support::Unique_Temp_Path("fc_fail");
  ASSERT_EQ(quellix::system::Open_Unit(82, name, {quellix::system::File_Status::Replace}), 0);
  bv::Set_Formal_Charges(spg, cell, a, std::nullopt, 82);
  quellix::system::Close_Unit(82, true);
  EXPECT_TRUE(bv::FC_Error);
  EXPECT_EQ(bv::FC_Error_Message, "Error in multiplicities. Check space group (or increase epsg)");
  EXPECT_EQ(a.Atom[0].Charge, 7.0f);
  EXPECT_EQ(a.Atom[1].Charge, 7.0f);
}
