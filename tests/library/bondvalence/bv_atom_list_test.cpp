// Bond-valence atom list: species keys, order, radii, occupancies and one bond's valence.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "bondvalence/bv_atom_list.h"
#include "bondvalence/bv_tables.h"
#include "scattering/element_table.h"

namespace bv = quellix::bondvalence;

namespace {

// Short tables of ions are turned into atom lists and run through the species, occupancy and
// radius set-up, and the formula for a single bond is checked separately. Make_List sizes a list
// and copies the ions into it; Set_BV_Species_List then derives the site occupancies first, and
// after them the species keys, their order and the radii. Errors come back through the shared
// BV_Error flag and its message, so the fixture resets both around each test, and loops that
// expect failures reset them again in each round.
struct Ion {
  const char* label;
  const char* chem;
  float charge;
  int mult = 1;
  float occ = 1.0f;
};

bv::BV_Atom_List_Type Make_List(const std::vector<Ion>& ions) {
  bv::BV_Atom_List_Type list;
  // Allocation must come first, because the loop writes to Atom by index and does not grow it.
  bv::Allocate_BV_Atom_List(static_cast<int>(ions.size()), list);
  for (std::size_t i = 0; i < ions.size(); ++i) {
    list.Atom[i].Label = ions[i].label;
    list.Atom[i].Chem = ions[i].chem;
    list.Atom[i].Charge = ions[i].charge;
    list.Atom[i].Mult = ions[i].mult;
    list.Atom[i].Occ = ions[i].occ;
    // One fixed deviation for each atom lets a test see that it is scaled by the same factor as
    // the occupancy.
    list.Atom[i].Occ_Std = 0.01f;
  }
  return list;
}

class BVAtomList : public ::testing::Test {
 protected:
  void SetUp() override { bv::Reset_BV_Error(); }
  void TearDown() override { bv::Reset_BV_Error(); }
};

}  // namespace

// Keys are the upper-case symbol, the sign and one digit, padded with blanks to four characters.
// Cations come before anions, and each group is sorted as text.
TEST_F(BVAtomList, SpeciesOrderCountsAndIndices) {
  struct Case {
    const char* name;
    std::vector<Ion> ions;
    std::vector<std::string> species;
    int cations;
    // Expected zero-based position in the sorted species list for each atom in input order. In the
    // iron oxide case Fe1 is FE+3, which sorts after FE+2, so it gets 1 and Fe2 gets 0.
    std::vector<int> index;
  };
  // Charges round to the nearest integer, halves away from zero: 2.6 becomes +3 and -2.5 becomes
  // -3. A blank or a sign sorts before a letter, so "S-2 " stands ahead of "SE-2".
  const std::vector<Case> cases = {
      {"iron oxide",
       {{"Fe1", "Fe", 3.0f}, {"Fe2", "Fe", 2.0f}, {"O1", "O", -2.0f}, {"O2", "O", -2.0f}},
       {"FE+2", "FE+3", "O-2 "},
       2,
       {1, 0, 2, 2}},
      {"rounding", {{"Fe1", "Fe", 2.6f}, {"O1", "O", -2.5f}}, {"FE+3", "O-3 "}, 1, {0, 1}},
      {"case of symbols",
       {{"Ca1", "ca", 2.0f}, {"Ca2", "Ca", 2.0f}, {"F1", "F", -1.0f}},
       {"CA+2", "F-1 "},
       1,
       {0, 0, 1}},
      {"anion order",
       {{"Se1", "Se", -2.0f}, {"S1", "S", -2.0f}, {"O1", "O", -2.0f}, {"O2", "O", -1.0f}, {"K1", "K", 1.0f}},
       {"K+1 ", "O-1 ", "O-2 ", "S-2 ", "SE-2"},
       1,
       {4, 3, 2, 1, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bv::BV_Atom_List_Type list = Make_List(c.ions);
    bv::Set_BV_Species_List(list);
    ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
    EXPECT_EQ(list.Species, c.species);
    EXPECT_EQ(list.Num_Species, static_cast<int>(c.species.size()));
    EXPECT_EQ(list.Num_Cations, c.cations);
    EXPECT_EQ(list.Num_Anions, list.Num_Species - c.cations);
    EXPECT_EQ(list.Radius.size(), c.species.size());
    for (std::size_t i = 0; i < c.index.size(); ++i) EXPECT_EQ(list.Atom[i].Aux_Index[0], c.index[i]);
  }
}

TEST_F(BVAtomList, ChargeFailures) {
  // 0.4 and -0.49 both round to zero, which counts as no charge, and 12 does not fit the single
  // digit of a key. The label is padded to a fixed width, so the blanks in the messages matter.
  const std::vector<std::pair<float, std::string>> cases = {
      {0.4f, " The Atom O7                  has not charge"},
      {-0.49f, " The Atom O7                  has not charge"},
      {12.0f, " The Atom O7                  has a charge beyond 9"}};
  for (const auto& [charge, message] : cases) {
    SCOPED_TRACE(charge);
    bv::Reset_BV_Error();
    bv::BV_Atom_List_Type list = Make_List({{"Fe1", "Fe", 3.0f}, {"O7", "O", charge}});
    // A recognisable old list shows whether a failed call overwrites the species before it has
    // checked every charge; the faulty atom is the second one.
    list.Species = {"OLD "};
    list.Num_Species = 1;
    bv::Set_BV_Species_List(list);
    EXPECT_TRUE(bv::BV_Error);
    EXPECT_EQ(bv::BV_Error_Message, message);
    EXPECT_EQ(list.Species, std::vector<std::string>{"OLD "});  // previous list kept
    EXPECT_EQ(list.Num_Species, 1);
    EXPECT_FLOAT_EQ(list.Atom[1].Free_Value[0], 1.0f);  // occupancies were set before
  }
  // The flag is not cleared by a later successful call.
  bv::BV_Atom_List_Type good = Make_List({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
  bv::Set_BV_Species_List(good);
  EXPECT_TRUE(bv::BV_Error);
  EXPECT_EQ(good.Num_Species, 2);
}

TEST_F(BVAtomList, EmptyListIsUntouched) {
  bv::BV_Atom_List_Type list;
  bv::Allocate_BV_Atom_List(0, list);
  list.Radius_Tol = 33.0f;
  // With no atoms the call returns before it stores even the given tolerance, so 33 stays and 10
  // is dropped.
  bv::Set_BV_Species_List(list, 4, 10.0f);
  EXPECT_FLOAT_EQ(list.Radius_Tol, 33.0f);
  EXPECT_EQ(list.Num_Species, 0);
  EXPECT_TRUE(list.Species.empty());
  EXPECT_FALSE(bv::BV_Error);
}

TEST_F(BVAtomList, OccupanciesAndCellCount) {
  bv::BV_Atom_List_Type list = Make_List({{"Na1", "Na", 1.0f, 96, 0.5f}, {"Cl1", "Cl", -1.0f, 192, 0.5f}});
  // With a general multiplicity, occupancy becomes Occ * 192 / Mult: 0.5 * 192 / 96 = 1 for Na and
  // 0.5 * 192 / 192 = 0.5 for Cl. The cell count is then 96 * 1 + 192 * 0.5 = 192.
  bv::Set_BV_Species_List(list, 192, 15.0f);
  ASSERT_FALSE(bv::BV_Error);
  EXPECT_FLOAT_EQ(list.Atom[0].Free_Value[0], 1.0f);
  EXPECT_FLOAT_EQ(list.Atom[1].Free_Value[0], 0.5f);
  EXPECT_FLOAT_EQ(list.Atom[0].Free_Value[1], 0.02f);
  EXPECT_FLOAT_EQ(list.Atom[1].Free_Value[1], 0.01f);
  EXPECT_FLOAT_EQ(list.N_Atoms_UCell, 192.0f);
  EXPECT_FLOAT_EQ(list.Radius_Tol, 15.0f);

  // The second call starts again from Occ, not from the scaled Free_Value, so Na returns to 0.5.
  bv::Set_BV_Species_List(list);  // without the multiplicity: occupancies as read
  EXPECT_FLOAT_EQ(list.Atom[0].Free_Value[0], 0.5f);
  EXPECT_FLOAT_EQ(list.N_Atoms_UCell, 96.0f * 0.5f + 192.0f * 0.5f);

  // Each site keeps its own occupancy: a half-occupied first site scales no other one (scaled to
  // it as to a full site, the others came out doubled). Occupancies that give a site more than
  // one carry a common scale, and the fullest site is full: 0.5 and 1.0 for sites of 2 and 4 of
  // 16 positions are two full sites.
  struct Case {
    const char* name;
    std::vector<Ion> atoms;
    int gen_mult;
    std::vector<float> sites;
  };
  // In the last case the raw values are 0.25 * 16 / 2 = 2 and 1 * 16 / 4 = 4. Since the largest
  // exceeds one, both are divided by 4, giving 0.5 and 1. The first two cases have no value above
  // one and are not rescaled.
  const std::vector<Case> cases = {
      {"half-occupied first site",
       {{"Sr1", "Sr", 2.0f, 1, 0.5f / 48}, {"Ti1", "Ti", 4.0f, 1, 1.0f / 48}, {"O1", "O", -2.0f, 3, 3.0f / 48}},
       48,
       {0.5f, 1.0f, 1.0f}},
      {"empty first site", {{"Na1", "Na", 1.0f, 96, 0.0f}, {"Cl1", "Cl", -1.0f, 192, 0.5f}}, 192, {0.0f, 0.5f}},
      {"common scale", {{"Ti1", "Ti", 4.0f, 2, 0.5f}, {"O1", "O", -2.0f, 4, 1.0f}}, 16, {1.0f, 1.0f}},
      {"common scale, a partial site", {{"Ti1", "Ti", 4.0f, 2, 0.25f}, {"O1", "O", -2.0f, 4, 1.0f}}, 16, {0.5f, 1.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bv::Reset_BV_Error();
    bv::BV_Atom_List_Type l = Make_List(c.atoms);
    bv::Set_BV_Species_List(l, c.gen_mult);
    ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
    for (std::size_t i = 0; i < c.sites.size(); ++i) EXPECT_FLOAT_EQ(l.Atom[i].Free_Value[0], c.sites[i]) << i;
  }

  // A zero multiplicity gives no site occupancy.
  bv::BV_Atom_List_Type bad = Make_List({{"Na1", "Na", 1.0f, 0, 0.5f}, {"Cl1", "Cl", -1.0f, 192, 0.5f}});
  bv::Set_BV_Species_List(bad, 192);
  EXPECT_TRUE(bv::BV_Error);
  EXPECT_EQ(bad.Num_Species, 0);
  for (const auto& a : bad.Atom) EXPECT_TRUE(std::isfinite(a.Free_Value[0]));
}

TEST_F(BVAtomList, RadiusSources) {
  float fe3_ionic = 0.0f, fe_covalent = 0.0f, o_covalent = 0.0f;
  quellix::scattering::Lookup_Ionic_Radius("FE", 3, fe3_ionic);
  quellix::scattering::Lookup_Covalent_Radius("FE", fe_covalent);
  quellix::scattering::Lookup_Covalent_Radius("O", o_covalent);
  // The lookup's return is not examined, so this stops the test if the radius was left at its
  // initial 0.
  ASSERT_GT(fe3_ionic, 0.01f);

  struct Case {
    const char* name;
    bool covalent, soft;
    std::vector<float> radii;  // FE+3, FE+9, OX-1 (no anion column), O-2
  };
  // Covalent radii depend on the symbol alone, so both iron charges share one. 0.8 is used where
  // the ionic or covalent source has no value. The soft flag changes the radii only together with
  // the covalent one.
  const std::vector<Case> cases = {
      {"ionic", false, false, {fe3_ionic, 0.8f, 0.8f, 1.40f}},
      {"ionic, soft alone", false, true, {fe3_ionic, 0.8f, 0.8f, 1.40f}},
      {"covalent", true, false, {fe_covalent, fe_covalent, 0.8f, o_covalent}},
      {"species table", true, true, {1.26f, 1.0f, 0.8f, 1.33f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The species table is shared state that outlives a call; without this, a table loaded by an
    // earlier round would upset the check at the end of the loop.
    bv::Remove_Ionic_Species_Table();
    bv::BV_Atom_List_Type list =
        Make_List({{"Fe1", "Fe", 3.0f}, {"Fe2", "Fe", 9.0f}, {"X1", "Ox", -1.0f}, {"O1", "O", -2.0f}});
    bv::Set_BV_Species_List(list, std::nullopt, std::nullopt, c.covalent, c.soft);
    ASSERT_FALSE(bv::BV_Error);
    ASSERT_EQ(list.Species, (std::vector<std::string>{"FE+3", "FE+9", "O-2 ", "OX-1"}));
    EXPECT_FLOAT_EQ(list.Radius[0], c.radii[0]);
    EXPECT_FLOAT_EQ(list.Radius[1], c.radii[1]);
    // Sorting puts "O-2 " before "OX-1", the reverse of the order in radii, hence the crossed
    // indices.
    EXPECT_FLOAT_EQ(list.Radius[2], c.radii[3]);
    EXPECT_FLOAT_EQ(list.Radius[3], c.radii[2]);
    EXPECT_EQ(bv::Ionic_Species_Table.empty(), !c.soft);  // the soft flag loads the table
  }
  bv::Remove_Ionic_Species_Table();
}

TEST_F(BVAtomList, SpeciesListIsCutAtFifty) {
  std::vector<Ion> ions;
  static const char* symbols[] = {"Li", "Na", "K", "Rb", "Cs", "Be", "Mg", "Ca", "Sr", "Ba", "Al", "Ga", "In",
                                  "Tl", "Sc", "Y", "La", "Ti", "Zr", "Hf", "V",  "Nb", "Ta", "Cr", "Mo", "W"};
  // 26 symbols with two charges each make 52 species. The cut follows input order, before sorting:
  // W+1 and W+2 are the 51st and 52nd and drop out, although ZR+2 would sort last.
  for (const char* s : symbols) {
    ions.push_back({s, s, 1.0f});
    ions.push_back({s, s, 2.0f});
  }
  bv::BV_Atom_List_Type list = Make_List(ions);
  // A value that is neither an index nor -1 proves that the call itself writes the -1.
  list.Atom.back().Aux_Index[0] = -7;
  bv::Set_BV_Species_List(list);
  ASSERT_FALSE(bv::BV_Error);
  EXPECT_EQ(list.Num_Species, bv::Max_BV_Species);
  EXPECT_EQ(list.Num_Cations, 50);
  EXPECT_EQ(list.Atom.back().Aux_Index[0], -1);  // W+2 was not listed: no species
}

TEST_F(BVAtomList, AllocateAndDeallocate) {
  bv::BV_Atom_List_Type list = Make_List({{"Fe1", "Fe", 3.0f}, {"O1", "O", -2.0f}});
  bv::Set_BV_Species_List(list, std::nullopt, 30.0f);
  // Reallocating clears the atom records, the species count and the tolerance, but leaves the
  // Species strings, so Num_Species and not the vector's size tells how many are valid.
  bv::Allocate_BV_Atom_List(1, list);
  EXPECT_EQ(list.Num_Atoms, 1);
  EXPECT_EQ(list.Num_Species, 0);
  EXPECT_FLOAT_EQ(list.Radius_Tol, 20.0f);
  EXPECT_EQ(list.Atom[0].Label, "");
  EXPECT_EQ(list.Species.size(), 2u);  // not touched
  bv::Allocate_BV_Atom_List(5, list);  // a too short record array grows
  EXPECT_GE(list.Atom.size(), 5u);
  bv::Deallocate_BV_Atom_List(list);
  EXPECT_TRUE(list.Atom.empty());
  EXPECT_EQ(list.Num_Atoms, 0);
  EXPECT_EQ(list.Species.size(), 2u);
}

TEST_F(BVAtomList, BondValence) {
  struct Case {
    float d0, b0, d, sigma_d;
  };
  const std::vector<Case> cases = {
      {1.759f, 0.37f, 1.759f, 0.002f}, {1.759f, 0.37f, 2.01f, 0.003f}, {2.24f, 0.40f, 2.1f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.d);
    float s = 0, sigma = 0;
    bv::Calc_Bond_Valence(c.d0, c.b0, c.d, c.sigma_d, s, sigma);
    // Valence is exp((d0 - d) / b0) and its deviation is s * sigma_d / b0. For d = 2.01 this gives
    // exp(-0.251 / 0.37), about 0.507, and a deviation of about 0.0041.
    const double expected = std::exp((static_cast<double>(c.d0) - c.d) / c.b0);
    EXPECT_NEAR(s, expected, 1e-6 * expected);
    EXPECT_NEAR(sigma, expected * c.sigma_d / c.b0, 1e-6);
  }
  float s = 0, sigma = 0;
  bv::Calc_Bond_Valence(1.759f, 0.37f, 1.759f, 0.002f, s, sigma);
  EXPECT_FLOAT_EQ(s, 1.0f);
  EXPECT_FLOAT_EQ(sigma, 0.002f / 0.37f);
  EXPECT_FALSE(bv::BV_Error);
  // A zero b0 cannot be divided by: the call raises the flag and overwrites both results, which
  // still hold the previous values, with zero.
  bv::Calc_Bond_Valence(1.759f, 0.0f, 1.759f, 0.002f, s, sigma);
  EXPECT_TRUE(bv::BV_Error);
  EXPECT_EQ(s, 0.0f);
  EXPECT_EQ(sigma, 0.0f);
}
