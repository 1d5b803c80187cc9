// The scattering species of an atom list: one species per element, normalised symbols and
// atomic numbers, the X-ray row by scattering or chemical symbol, anomalous terms by anode,
// additional species, failures, the listing, and the structure factors computed from the list.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "scattering/anomalous_table.h"
#include "scattering/scattering_species.h"
#include "scattering/structure_factors.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace qs = quellix::scattering;
using quellix::atoms::Atom_List_Type;
using quellix::atoms::Atom_Type;

namespace {

Atom_List_Type atoms_of(const std::vector<std::pair<std::string, std::string>>& chem_sfac) {
  Atom_List_Type list;
  float x = 0.05f;
  for (const auto& [chem, sfac] : chem_sfac) {
    Atom_Type a;
    a.Chem = chem;
    a.Sfac_Symbol = sfac;
    a.X = {x, 2.0f * x, 0.3f - x};
    a.Occ = 1.0f;
    a.Biso = 0.5f + x;
    x += 0.11f;
    list.Atom.push_back(a);
  }
  list.Natoms = static_cast<int>(list.Atom.size());
  return list;
}

std::vector<std::string> listing_of(Atom_List_Type atm, std::optional<float> lambda) {
  const auto path = std::filesystem::temp_directory_path() / "sp44_species_listing.txt";
  namespace sys = quellix::system;
  sys::Open_Unit(79, path.string(), {sys::File_Status::Replace, sys::File_Action::Write});
  qs::Scattering_Species_Type sp;
  bool ok = false;
  std::string mess;
  qs::Set_Scattering_Species(atm, sp, ok, mess, lambda, 79);
  sys::Close_Unit(79);
  std::ifstream in(path);
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  std::filesystem::remove(path);
  return lines;
}

}  // namespace

TEST(AtomSpecies, OneSpeciesPerElement) {
  Atom_List_Type atm = atoms_of({{"FE", "Fe3"}, {"Fe", "Fe"}, {"o", "O"}, {"Fe", "Fe+3"}});
  qs::Scattering_Species_Type sp;
  bool ok = false;
  std::string mess = "untouched";
  qs::Set_Scattering_Species(atm, sp, ok, mess, 1.5406f);
  ASSERT_TRUE(ok) << mess;
  EXPECT_EQ(mess, "untouched");
  ASSERT_EQ(sp.Num_Species, 2);
  for (int j : {0, 1, 3}) {
    EXPECT_EQ(atm.Atom[j].Chem, "Fe");
    EXPECT_EQ(atm.Atom[j].Z, 26);
    EXPECT_EQ(atm.Atom[j].Aux_Index[0], 1);
  }
  EXPECT_EQ(atm.Atom[2].Chem, "O ");
  EXPECT_EQ(atm.Atom[2].Aux_Index[0], 2);
  // The first atom's symbol Fe3 selects the neutral row; the last atom names the species.
  EXPECT_EQ(sp.Xcoef[0].Label, "fe  ");
  EXPECT_EQ(sp.Symb[0], "Fe+3  ");
  EXPECT_EQ(sp.Xcoef[0].Z, 26);
  qs::Load_Anomalous_Table();
  EXPECT_FLOAT_EQ(sp.Dfp[0], qs::Anomalous_Table[25].Dfp[2]);  // copper
  EXPECT_FLOAT_EQ(sp.Dfpp[1], qs::Anomalous_Table[7].Dfpp[2]);
  EXPECT_GT(std::abs(sp.Br[0]), 0.5f);

  // An ion as the first atom's symbol selects the ion's row.
  Atom_List_Type ion = atoms_of({{"Fe", "Fe+3"}});
  qs::Set_Scattering_Species(ion, sp, ok, mess);
  ASSERT_TRUE(ok);
  EXPECT_EQ(sp.Xcoef[0].Label, "fe+3");
  EXPECT_EQ(sp.Dfp[0], 0.0f);  // no wavelength
}

TEST(AtomSpecies, AdditionalSpeciesAndFailures) {
  Atom_List_Type atm = atoms_of({{"Fe", "Fe"}, {"O", "O"}});
  qs::Scattering_Species_Type add;
  qs::Allocate_Scattering_Species(2, add);
  add.Symb = {"Fe    ", "o     "};  // the second matches nothing: case counts
  add.Bi = {0.25f, 0.5f};
  add.Dfp = {-1.5f, 9.0f};
  add.Xcoef[0].a = {1, 2, 3, 4};
  add.Xcoef[0].b = {5, 6, 7, 8};
  add.Xcoef[0].c = 9;
  qs::Scattering_Species_Type sp;
  bool ok = false;
  std::string mess;
  qs::Set_Scattering_Species(atm, sp, ok, mess, std::nullopt, std::nullopt, &add);
  ASSERT_TRUE(ok) << mess;
  EXPECT_GT(std::abs(sp.Br[0]), 0.5f);  // a zero Br of the entry keeps the table's
  EXPECT_FLOAT_EQ(sp.Bi[0], 0.25f);
  EXPECT_FLOAT_EQ(sp.Dfp[0], -1.5f);
  EXPECT_EQ(sp.Xcoef[0].a, (std::array<float, 4>{1, 2, 3, 4}));
  EXPECT_EQ(sp.Xcoef[0].Label, "fe  ");
  EXPECT_EQ(sp.Dfp[1], 0.0f);

  Atom_List_Type bad = atoms_of({{"Fe", "Fe"}, {"Xx", "Xx"}});
  qs::Set_Scattering_Species(bad, sp, ok, mess);
  EXPECT_FALSE(ok);
  EXPECT_EQ(mess, "The Fermi Length of Species XX   was not found");
  EXPECT_EQ(sp.Num_Species, 0);
  // An ion takes its own row (Fe2+ of the table); a charge the table has no row for is refused.
  Atom_List_Type ion = atoms_of({{"Fe", "Fe+2"}});
  qs::Set_Scattering_Species(ion, sp, ok, mess);
  ASSERT_TRUE(ok) << mess;
  EXPECT_EQ(sp.Xcoef[0].Label, "fe+2");
  EXPECT_FLOAT_EQ(sp.Xcoef[0].a[0], 11.0424f);
  Atom_List_Type no_row = atoms_of({{"Fe", "Fe+5"}});
  qs::Set_Scattering_Species(no_row, sp, ok, mess);
  EXPECT_FALSE(ok);
  EXPECT_EQ(mess, "Error: X-ray scattering form factor coefficients not found for fe+5");
}

TEST(AtomSpecies, Listing) {
  const std::vector<std::string> none = listing_of(atoms_of({{"Fe", "Fe"}}), std::nullopt);
  ASSERT_GT(none.size(), 20u);
  EXPECT_EQ(none[1], "  WAVELENGTH NOT PROVIDED! ");
  const std::vector<std::string> cu = listing_of(atoms_of({{"Fe", "Fe"}, {"O", "O"}}), 1.5406f);
  EXPECT_EQ(cu[1], "  WAVELENGTH:   1.540600 Angstroms");
  EXPECT_EQ(cu[7], "   Number of chemically different species:   2");
  EXPECT_EQ(cu[10].substr(0, 16), "     Fe         ");
  EXPECT_EQ(cu[10].size(), 5u + 11 + 20 + 20 + 8);
  const std::string& xline = cu[25];
  EXPECT_EQ(xline.substr(0, 28), "  Fe            fe          ");
  EXPECT_EQ(xline.size(), 28u + 99);
}

// Structure factors from the species list agree with those of the module's own tables.
TEST(AtomSpecies, SpeciesStructureFactors) {
  Atom_List_Type atm = atoms_of({{"Fe", "Fe"}, {"O", "O"}, {"C", "C"}});
  quellix::spacegroups::Spg_Type grp;
  quellix::spacegroups::Set_SpaceGroup("P 21 21 21", grp);
  qs::Scattering_Species_Type sp;
  bool ok = false;
  std::string mess;
  qs::Set_Scattering_Species(atm, sp, ok, mess, 1.54059f);
  ASSERT_TRUE(ok) << mess;
  for (const quellix::Vec3i& h : {quellix::Vec3i{1, 2, 3}, quellix::Vec3i{-2, 0, 5}, quellix::Vec3i{3, 1, 0}}) {
    const float s2 = 0.04f + 0.01f * static_cast<float>(h[0] * h[0]);
    std::complex<float> fn, fx, fe, full;
    qs::Calc_Species_StrFactor({float(h[0]), float(h[1]), float(h[2])}, s2, atm, grp, sp, fn, fx, fe);
    float f2 = 0.0f;
    for (const char* rad : {"NUC", "XRA", "ELE"}) {
      qs::Set_Scattering_Factors(atm, rad, std::string(rad) == "XRA" ? std::optional<float>(1.54059f) : std::nullopt);
      ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
      qs::Calc_Structure_Factors_Full("S", rad, h, s2, atm, grp, f2, {}, &full);
      const std::complex<float> got = rad[0] == 'N' ? fn : rad[0] == 'X' ? fx : fe;
      EXPECT_NEAR(got.real(), full.real(), 1e-4f * (1.0f + std::abs(full))) << rad;
      EXPECT_NEAR(got.imag(), full.imag(), 1e-4f * (1.0f + std::abs(full))) << rad;
    }
  }
}
