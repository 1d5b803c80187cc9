// Bond-valence sums of real ionic structures, from the library's own neighbour search, against
// sums over neighbour distances found by an independent periodic search (pymatgen), and the
// layout of the summary file.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "bondvalence/bv_atom_list.h"
#include "bondvalence/bv_energies.h"
#include "bondvalence/bv_pair_tables.h"
#include "bondvalence/bv_sums.h"
#include "geometry/coordination.h"
#include "metrics/cell.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "system/units.h"

namespace bv = quellix::bondvalence;
namespace geo = quellix::geometry;
namespace sg = quellix::spacegroups;
using quellix::Vec3f;

namespace {

// The two vectors run in parallel: neighbours[k] is the label of the site that lies distances[k]
// away. A label may occur several times, once for each neighbour at that site.
struct Reference_Atom {
  std::string label, symbol;
  float charge = 0;
  Vec3f x{};
  std::vector<std::string> neighbours;
  std::vector<float> distances;
};

// The atoms listed are one per site, so their number is smaller than cell_atoms whenever a site
// has a multiplicity above 1; the test ties the two together through the multiplicities.
struct Reference_Structure {
  std::string name, symbol;
  Vec3f lengths{}, angles{};
  float cutoff = 0;
  int cell_atoms = 0;
  std::vector<Reference_Atom> atoms;
};

// Reads by line for the three text headers and by token for the rest. The token reads leave the
// end of the last line unread, and the outer loop then skips it because it does not start with
// "structure ". A file that cannot be opened gives an empty vector.
std::vector<Reference_Structure> Read_References() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/bondvalence/bvs_reference.txt");
  std::vector<Reference_Structure> all;
  std::string line;
  while (std::getline(in, line)) {
    // rfind with start position 0 can match only at the start of the line, so this is a prefix
    // test.
    if (line.rfind("structure ", 0) != 0) continue;
    Reference_Structure s;
    s.name = line.substr(10);
    std::getline(in, line);
    s.symbol = line.substr(7);
    std::getline(in, line);
    std::istringstream cell(line.substr(5));
    cell >> s.lengths[0] >> s.lengths[1] >> s.lengths[2] >> s.angles[0] >> s.angles[1] >> s.angles[2];
    std::string word;
    int n = 0;
    in >> word >> s.cutoff >> word >> s.cell_atoms >> word >> n;
    for (int i = 0; i < n; ++i) {
      Reference_Atom a;
      int count = 0;
      in >> a.label >> a.symbol >> a.charge >> a.x[0] >> a.x[1] >> a.x[2] >> count;
      // Both vectors get their full length first, because the loop below reads by index. A count
      // of 0 leaves them empty, and the test then expects no summary row for the atom.
      a.distances.resize(count);
      a.neighbours.resize(count);
      for (int k = 0; k < count; ++k) in >> a.neighbours[k] >> a.distances[k];
      s.atoms.push_back(a);
    }
    all.push_back(s);
  }
  return all;
}

// A file that cannot be opened gives an empty vector, the same as an empty file, so callers check
// the number of lines or use at() before they trust an index.
std::vector<std::string> Read_Lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(CalcBVS, SumsOfRealStructuresAgreeWithAnIndependentNeighbourSearch) {
  const std::vector<Reference_Structure> structures = Read_References();
  // Without this check a missing data file would give no structures, the loop would not run and
  // the test would pass.
  ASSERT_EQ(structures.size(), 5u);
  for (const Reference_Structure& s : structures) {
    SCOPED_TRACE(s.name);
    sg::Spg_Type spg;
    sg::Set_SpaceGroup(s.symbol, spg);
    ASSERT_FALSE(sg::Symmetry_Error_Flag) << sg::Symmetry_Error_Text;
    quellix::metrics::Cell_Type cell;
    quellix::metrics::Set_Cell_From_Parameters(s.lengths, s.angles, cell);

    bv::BV_Atom_List_Type a;
    bv::Allocate_BV_Atom_List(static_cast<int>(s.atoms.size()), a);
    int in_cell = 0;
    for (std::size_t i = 0; i < s.atoms.size(); ++i) {
      quellix::atoms::Atom_Type& atom = a.Atom[i];
      atom.Label = s.atoms[i].label;
      atom.Chem = s.atoms[i].symbol;
      atom.Charge = s.atoms[i].charge;
      atom.X = s.atoms[i].x;
      atom.Occ = 1.0f;
      // The multiplicity is worked out from the position and the space group, so X has to be set
      // before this line.
      atom.Mult = sg::Get_Site_Multiplicity(atom.X, spg);
      in_cell += atom.Mult;
    }
    // The site multiplicities must add up to the atom count of the reference cell. A space-group
    // symbol or coordinate that describes another structure is caught here, before it turns up as
    // a puzzling difference in a sum.
    ASSERT_EQ(in_cell, s.cell_atoms);
    bv::Reset_BV_Error();
    // The species list comes from the symbols and charges set above and gives each atom its
    // species number in Aux_Index[0]. The parameter tables are indexed by those numbers, so this
    // call comes before Set_BV_Table.
    bv::Set_BV_Species_List(a);
    bv::Set_BV_Table(a);
    ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
    // Radii that make (r_i + r_k) (1 + tolerance) the reference cut-off for every pair.
    for (float& r : a.Radius) r = s.cutoff / 2.4f;

    quellix::atoms::Atom_List_Type list;
    list.Natoms = a.Num_Atoms;
    list.Atom = a.Atom;
    int max_coord = 0;
    // The search reaches 0.5 beyond the reference cut-off, so the bond limit is set by the radii
    // and not by the search. Each radius is cutoff / 2.4, so a pair sums to cutoff / 1.2, and a
    // tolerance of 20% brings that back to the cut-off.
    geo::Allocate_Coordination_Info(list.Natoms, spg.Multiplicity, s.cutoff + 0.5f, max_coord);
    geo::Set_Coordination_Info(max_coord, s.cutoff + 0.5f, cell, spg, list);

    const std::string code = quellix::testing_support::Unique_Temp_Path("bvs_" + s.name, "");
    const int unit = 77;
    ASSERT_EQ(quellix::system::Open_Unit(unit, code + ".lst", {quellix::system::File_Status::Replace}), 0);
    // The absent count and null pointer mean that no user parameters are given, which the
    // "internal table" line of the listing confirms below. The neighbours come from the
    // coordination record filled just before, not from an argument.
    bv::Calc_BVS(a, unit, std::nullopt, nullptr, code);
    // The unit is closed before the listing is read back, so that all its text is in the file.
    quellix::system::Close_Unit(unit);
    ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
    const std::vector<std::string> listing = Read_Lines(code + ".lst");
    std::remove((code + ".lst").c_str());
    // at() throws when the listing is too short, which fails the test instead of reading past the
    // end.
    EXPECT_EQ(listing.at(2), "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
    EXPECT_EQ(listing.at(6), "   (data read from internal table)");
    const std::vector<std::string> summary = Read_Lines(code + "_sum.bvs");
    std::remove((code + "_sum.bvs").c_str());
    // Three head lines, one line per atom and four closing lines; the pair test below finds the
    // same 3 + 4 = 7 lines when no atom is listed.
    ASSERT_GE(summary.size(), 3 + s.atoms.size() + 4);
    EXPECT_EQ(summary[1], "  Title: Summary of Bond-Valence calculations for file: " + code + ".xtd");

    // Expected sums: the same parameters over the independent distances.
    const auto& t = bv::BV_Parameter_Tables;
    // Starts after the three head lines and moves on only for atoms that have neighbours, so it
    // stays in step with a summary that leaves uncoordinated atoms out.
    std::size_t row = 3;
    for (std::size_t i = 0; i < s.atoms.size(); ++i) {
      SCOPED_TRACE(s.atoms[i].label);
      const int si = a.Atom[i].Aux_Index[0];
      double expected = 0;
      for (std::size_t n = 0; n < s.atoms[i].distances.size(); ++n) {
        // The neighbour is known by its label, so its species number is looked up among the atoms.
        // The -1 survives only if no label matches, and the assertion then stops before the tables
        // are indexed with it.
        int sk = -1;
        for (std::size_t k = 0; k < s.atoms.size(); ++k)
          if (s.atoms[k].label == s.atoms[i].neighbours[n]) sk = a.Atom[k].Aux_Index[0];
        ASSERT_GE(sk, 0);
        // Each bond adds exp((d0 - d) / B). With d0 = 2.15, B = 0.37 and d = 2.82 that is
        // exp(-1.811), about 0.164, so six such bonds give about 0.981.
        expected += std::exp((t.BV_D0(si, sk) - s.atoms[i].distances[n]) / t.BV_B(si, sk));
      }
      if (s.atoms[i].distances.empty()) continue;
      ASSERT_LT(row, summary.size());
      // The summary has fixed columns counted from 0: label in 4 to 7, coordination in 12 to 17,
      // bond-valence sum in 58 to 69. A change of layout must be carried into these offsets, here
      // and in the pair tests.
      const std::string& line = summary[row++];
      EXPECT_EQ(line.substr(4, 4), quellix::strings::Fit_Text(s.atoms[i].label, 4));
      const float bvs = std::stof(line.substr(58, 12));
      EXPECT_NEAR(bvs, expected, 0.01);
      const float coord = std::stof(line.substr(12, 6));
      EXPECT_EQ(coord, static_cast<float>(s.atoms[i].distances.size()));
    }
  }
}

namespace {

// A two-atom list (cation 0, anion 1) whose neighbours are written straight into the geometry
// module's record: atom 0 sees atom 1 at each of `distances`, atom 1 sees atom 0 likewise.
bv::BV_Atom_List_Type Pair_List(const std::vector<float>& distances) {
  bv::BV_Atom_List_Type a;
  bv::Allocate_BV_Atom_List(2, a);
  a.Atom[0].Label = "Na1";
  a.Atom[0].Chem = "Na";
  a.Atom[0].Charge = 1;
  a.Atom[1].Label = "Cl1";
  a.Atom[1].Chem = "Cl";
  a.Atom[1].Charge = -1;
  for (auto& atom : a.Atom) {
    atom.Occ = 1;
    // Two sites of multiplicity 4 make the 8 atoms that the tests pass as N_Atoms_UCell.
    atom.Mult = 4;
  }
  bv::Set_BV_Species_List(a);
  bv::Set_BV_Table(a);
  int max_coord = 0;
  geo::Allocate_Coordination_Info(2, 1, 4.0f, max_coord);
  // The record is shared by the whole module, so each Pair_List call replaces the neighbours of
  // the one before. A test must finish with one list before it builds the next.
  auto& ci = geo::Coordination_Info;
  for (int i = 0; i < 2; ++i) {
    ci.Coordination_Number[i] = static_cast<int>(distances.size());
    for (std::size_t j = 0; j < distances.size(); ++j) {
      // 1 - i turns 0 into 1 and 1 into 0, so each atom sees only the other. With no distances
      // both coordination numbers are 0.
      ci.Neighbour_Atom(i, static_cast<int>(j)) = 1 - i;
      ci.Neighbour_Distance(i, static_cast<int>(j)) = distances[j];
    }
  }
  return a;
}

}  // namespace

TEST(CalcBVS, SummaryWithoutListingToleranceAndFailures) {
  const std::string code = quellix::testing_support::Unique_Temp_Path("bvs_pair", "");
  // radius_tol is in per cent. summary_lines is 7 for head and indices alone and 9 when both atoms
  // are listed. An error does not shorten the file: the case without cell content still expects 9
  // lines.
  struct Case {
    const char* name;
    float radius_tol;
    float n_atoms_ucell;
    bool listing;
    std::size_t summary_lines;
    bool error;
  };
  // Radii are set so that a bond of 2.82 needs a tolerance above 10%: tolerances of 0 and 0.1
  // per cent mean the 20% default, 0.2 means 0.2% and rejects the bond.
  const std::vector<Case> cases = {
      {"no listing: head and indices only", 20, 8, false, 7, false},
      {"listing: one line per coordinated atom", 20, 8, true, 9, false},
      {"tolerance 0 means 20%", 0, 8, true, 9, false},
      {"tolerance 0.1 means 20%", 0.1f, 8, true, 9, false},
      {"tolerance 0.2 is 0.2%: no bond", 0.2f, 8, true, 7, false},
      {"no cell content", 20, 0, true, 9, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The radii sum to 2.6, so 20% puts the limit at 3.12 and all six bonds count, while 0.2% puts
    // it at 2.6052 and none does.
    bv::BV_Atom_List_Type a = Pair_List(std::vector<float>(6, 2.82f));
    a.Radius = {1.3f, 1.3f};
    a.Radius_Tol = c.radius_tol;
    a.N_Atoms_UCell = c.n_atoms_ucell;
    const int unit = 78;
    // The file is opened in every case, even when the unit is not handed on. It then stays empty,
    // which is what the check on the listing expects.
    ASSERT_EQ(quellix::system::Open_Unit(unit, code + ".lst", {quellix::system::File_Status::Replace}), 0);
    bv::Calc_BVS(a, c.listing ? std::optional<int>(unit) : std::nullopt, std::nullopt, nullptr, code);
    quellix::system::Close_Unit(unit);
    EXPECT_EQ(bv::BV_Error, c.error) << bv::BV_Error_Message;
    const std::vector<std::string> summary = Read_Lines(code + "_sum.bvs");
    EXPECT_EQ(summary.size(), c.summary_lines);
    const std::vector<std::string> listing = Read_Lines(code + ".lst");
    EXPECT_EQ(listing.empty(), !c.listing);
    if (c.summary_lines == 7 && c.listing) {
      bool warned = false;
      for (const std::string& line : listing) warned = warned || line.find("is non-coordinated") != std::string::npos;
      EXPECT_TRUE(warned);
    }
    if (c.summary_lines == 9 && !c.error) {
      // Na: six bonds of exp((2.15 - 2.82)/0.37) each; GII(a) = 100 * 2 * 4 |BVS - 1| / 8.
      const double s = 6 * std::exp((2.15 - 2.82) / 0.37);
      EXPECT_NEAR(std::stof(summary[3].substr(58, 12)), s, 2e-3);
      // Both atoms deviate by the same amount and together fill the cell, so the index reduces to
      // 100 |s - 1|, about 1.89.
      EXPECT_NEAR(std::stof(summary[7].substr(81, 7)), 100.0 * std::fabs(s - 1.0), 0.02);
    }
  }
  std::remove((code + ".lst").c_str());
  std::remove((code + "_sum.bvs").c_str());
}

TEST(CalcBVS, UserLinesOverrideTheTable) {
  bv::BV_Atom_List_Type a = Pair_List(std::vector<float>(6, 2.82f));
  const std::string code = quellix::testing_support::Unique_Temp_Path("bvs_user", "");
  // The anion stands first here, while the listing below names NA+1 first: the order of the two
  // species in a user line does not matter.
  const std::vector<std::string> lines = {"CL-1 NA+1 2.00 0.40"};
  const int unit = 79;
  ASSERT_EQ(quellix::system::Open_Unit(unit, code + ".lst", {quellix::system::File_Status::Replace}), 0);
  bv::Calc_BVS(a, unit, 1, &lines, code);
  quellix::system::Close_Unit(unit);
  const std::vector<std::string> listing = Read_Lines(code + ".lst");
  const std::vector<std::string> summary = Read_Lines(code + "_sum.bvs");
  std::remove((code + ".lst").c_str());
  std::remove((code + "_sum.bvs").c_str());
  EXPECT_EQ(listing.at(6), "   (read from external conditions)");
  EXPECT_EQ(listing.at(8).substr(0, 58), "   Type  1: NA+1 with type  2: CL-1 d0= 2.000    B0= 0.400");
  ASSERT_EQ(summary.size(), 9u);
  // 6 exp(-0.82 / 0.40) is about 0.772, against 0.981 from the built-in parameters, so the
  // tolerance clearly tells which set was used.
  EXPECT_NEAR(std::stof(summary[3].substr(58, 12)), 6 * std::exp((2.00 - 2.82) / 0.40), 2e-3);
}

TEST(BVSCost, DeviationRepulsionExclusionAndEmptyCell) {
  // Na and Cl of Pair_List, six bonds of 2.82 each way; plus, for the repulsion, a like-charge
  // contact written by hand.
  const double s = 6 * std::exp((2.15 - 2.82) / 0.37);
  struct Case {
    const char* name;
    float exclude_na;
    bool rms;
    double expected;
  };
  // Here |s - 1| is about 0.0189. Equal deviations give the same 1.887 as mean and as rms. Leaving
  // Na out halves the mean to 0.943, because the divisor stays at the 8 atoms of the cell.
  const std::vector<Case> cases = {
      {"mean", 0, false, 100.0 * (4 * std::fabs(s - 1) + 4 * std::fabs(s - 1)) / 8},
      {"rms", 0, true, 100.0 * std::sqrt((4 * (s - 1) * (s - 1) + 4 * (s - 1) * (s - 1)) / 8)},
      {"Na left out", 0.5f, false, 100.0 * 4 * std::fabs(s - 1) / 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bv::BV_Atom_List_Type a = Pair_List(std::vector<float>(6, 2.82f));
    a.Radius = {1.3f, 1.3f};
    a.N_Atoms_UCell = 8;
    // A positive Free_Value[4] takes the atom out of the sum; 0 keeps it in.
    a.Atom[0].Free_Value[4] = c.exclude_na;
    bv::Reset_BV_Error();
    // Starts at -1 so that the 0 expected below, for a list with unlike charges only, must have
    // been written by the call.
    float cost = 0, repulsion = -1;
    bv::Calc_BVS_Cost(a, cost, &repulsion, c.rms);
    EXPECT_FALSE(bv::BV_Error);
    EXPECT_NEAR(cost, c.expected, 1e-3 * c.expected);
    EXPECT_EQ(repulsion, 0.0f);
    // The effective coordination is written for the atoms summed only.
    EXPECT_EQ(a.Atom[1].Free_Value[2], 6.0f);
    EXPECT_EQ(a.Atom[0].Free_Value[2], c.exclude_na > 0 ? 0.0f : 6.0f);
  }

  // Like charges at 0.8 (r_i + r_k): 1 each way. An atom without neighbours adds |q| Mult occ.
  bv::BV_Atom_List_Type a = Pair_List({});
  a.Radius = {1.0f, 1.0f};
  a.Atom[1].Charge = 1;  // both cations now
  a.N_Atoms_UCell = 8;
  auto& ci = geo::Coordination_Info;
  ci.Coordination_Number = {1, 1};
  ci.Neighbour_Atom(0, 0) = 1;
  ci.Neighbour_Atom(1, 0) = 0;
  // The radii sum to 2.0, so 1.6 is the 0.8 of that sum named above.
  ci.Neighbour_Distance(0, 0) = ci.Neighbour_Distance(1, 0) = 1.6f;
  float cost = 0, repulsion = 0, energy = 0;
  bv::Reset_BV_Error();
  bv::Calc_BVS_Cost(a, cost, &repulsion);
  EXPECT_NEAR(repulsion, 2.0f, 1e-5);
  // Like charges form no bond, so both sums are 0 and each atom deviates by its full charge of 1:
  // 100 (4 + 4) / 8 = 100.
  EXPECT_NEAR(cost, 100.0 * (4 + 4) / 8, 1e-4);
  bv::Calc_BVS_Coulomb_Cost(a, cost, energy);
  // Each direction adds 1 / 1.6 = 0.625 and 1.25 to the power 18, about 55.51, so the total is
  // about 112.27.
  EXPECT_NEAR(energy, 2 * (1 / 1.6 + std::pow(2.0 / 1.6, 18)), 1e-3 * energy);

  // The cell content is the divisor of the cost, so 0 has to raise the error and leave a cost of
  // 0.
  a.N_Atoms_UCell = 0;
  bv::Calc_BVS_Cost(a, cost);
  EXPECT_TRUE(bv::BV_Error);
  EXPECT_EQ(cost, 0.0f);
  // The error flag outlives the test, so it is cleared for whatever runs next.
  bv::Reset_BV_Error();
}
