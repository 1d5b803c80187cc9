// Reflections that the lattice centring forbids, as a list read from a file may hold them: in
// every centred setting of the table a seeded random structure gives F = 0 for them through the
// whole-list routine (and its update), the single-reflection routine and the tabulated one, and
// gemmi's structure factors for every other reflection of the box.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "off_origin_structures.h"
#include "scattering/scattering_species.h"
#include "scattering/structure_factors.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"

namespace qs = quellix::scattering;
namespace sg = quellix::spacegroups;

namespace {

TEST(LatticeAbsences, CentredSettingsGiveZeroForForbiddenReflections) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  int settings = 0, forbidden_seen = 0;
  for (std::size_t row = 0; row < quellix::sgtables::Space_Group_Info_Table.size(); ++row) {
    const auto& entry = quellix::sgtables::Space_Group_Info_Table[row];
    sg::Spg_Type group;
    sg::Reset_Error_Symmetry();
    sg::Set_SpaceGroup(entry.HM_Symbol, group);
    ASSERT_FALSE(sg::Symmetry_Error_Flag) << entry.HM_Symbol << ": " << sg::Symmetry_Error_Text;
    if (group.Num_Centrings < 2) continue;
    ++settings;
    SCOPED_TRACE(entry.HM_Symbol + " (" + entry.Hall_Symbol + ")");
    const off_origin::Structure s = off_origin::Random_Structure(entry.Hall_Symbol, 5000 + row);
    const std::vector<std::array<int, 3>> hkl = off_origin::Reflections(s, 3, true);
    for (const bool neutron : {false, true}) {
      SCOPED_TRACE(neutron ? "neutrons" : "X-rays");
      off_origin::Library_Structure lib = off_origin::Library_Of(s, hkl);
      qs::SF_Tables = qs::Structure_Factor_Tables{};
      qs::SF_Initialized = false;
      const std::string mode = neutron ? "NUC" : "XRA";
      const char* radiation = neutron ? "N" : "X";
      qs::Init_Structure_Factors(lib.reflections, lib.atoms, group, mode);
      ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
      qs::Calc_Structure_Factors(lib.atoms, group, lib.reflections, mode);
      ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
      qs::Set_Scattering_Factors(lib.atoms, mode);
      ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
      // The update after a change of one atom's thermal factors sums again: no forbidden
      // reflection may come back.
      const int one[1] = {0};
      qs::Update_StrFactors(lib.reflections, lib.atoms, group, one, 1, "TH", mode);
      ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
      double largest = 0.0;
      std::vector<std::complex<double>> want;
      for (const auto& h : hkl) {
        want.push_back(off_origin::Gemmi_F(s, neutron, h));
        largest = std::max(largest, std::abs(want.back()));
      }
      int bad = 0;
      for (std::size_t k = 0; k < hkl.size(); ++k) {
        const auto& r = lib.reflections.Ref[k];
        const bool allowed = qs::Centring_Allows(r.H, group);
        forbidden_seen += !allowed;
        float f2 = -1.0f, f2_tables = -1.0f;
        std::complex<float> single, tables;
        qs::Calc_Structure_Factors_Full("S", radiation, r.H, r.S * r.S, lib.atoms, group, f2, {}, &single);
        qs::Calc_StrFactor_From_Tables("S", radiation, static_cast<int>(k), r.S * r.S, lib.atoms, group, f2_tables, {},
                                       &tables);
        const std::complex<double> w = want[k];
        const double tol = 2e-5 * largest + 1e-4 * std::abs(w);
        bool wrong = std::abs(r.Aux[1] - w.real()) > tol || std::abs(r.Aux[2] - w.imag()) > tol ||
                     std::abs(single.real() - w.real()) > tol || std::abs(single.imag() - w.imag()) > tol ||
                     std::abs(tables.real() - w.real()) > tol || std::abs(tables.imag() - w.imag()) > tol;
        if (!allowed) {
          // gemmi sums the lattice points to zero; the library gives zero exactly.
          wrong = wrong || std::abs(w) > 1e-6 * largest || r.Fc != 0.0f || f2 != 0.0f || f2_tables != 0.0f ||
                  single != std::complex<float>{} || tables != std::complex<float>{};
        }
        if (wrong && ++bad <= 3)
          ADD_FAILURE() << hkl[k][0] << " " << hkl[k][1] << " " << hkl[k][2] << (allowed ? "" : " (forbidden)")
                        << ": list " << r.Aux[1] << "," << r.Aux[2] << " single " << single << " tables " << tables
                        << ", gemmi " << w;
      }
      ASSERT_EQ(bad, 0);
    }
  }
  // Every centred setting of the table, each with forbidden reflections in its box.
  EXPECT_GT(settings, 250);
  EXPECT_GT(forbidden_seen, 2 * settings);
}

// The rule itself: every centring vector gives an integral phase, real indices within a tolerance.
TEST(LatticeAbsences, CentringRule) {
  struct Case {
    const char* group;
    quellix::Vec3i h;
    bool allowed;
  };
  const Case cases[] = {
      {"F m -3 m", {1, 0, 0}, false},  {"F m -3 m", {1, 1, 1}, true},   {"F m -3 m", {2, 0, 0}, true},
      {"F m -3 m", {2, 1, 0}, false},  {"I m -3 m", {1, 1, 0}, true},   {"I m -3 m", {1, 0, 0}, false},
      {"R -3 m", {1, 0, 1}, true},     {"R -3 m", {1, 0, 0}, false},    {"C 1 2/c 1", {1, 1, 0}, true},
      {"C 1 2/c 1", {1, 0, 0}, false}, {"P 1 21/c 1", {1, 0, 0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.group << " " << c.h[0] << " " << c.h[1] << " " << c.h[2]);
    sg::Spg_Type group;
    sg::Set_SpaceGroup(c.group, group);
    EXPECT_EQ(qs::Centring_Allows(c.h, group), c.allowed);
    const quellix::Vec3f hr{float(c.h[0]), float(c.h[1]), float(c.h[2]) + 1e-4f};
    EXPECT_EQ(qs::Centring_Allows(hr, group), c.allowed);
  }
  // The species routine follows it: one Fe in F m -3 m.
  sg::Spg_Type fcc;
  sg::Set_SpaceGroup("F m -3 m", fcc);
  quellix::atoms::Atom_List_Type atoms;
  atoms.Atom.resize(1);
  atoms.Natoms = 1;
  atoms.Atom[0].X = {0.1f, 0.0f, 0.0f};
  atoms.Atom[0].Occ = 1.0f;
  atoms.Atom[0].Aux_Index[0] = 1;
  qs::Scattering_Species_Type species;
  qs::Allocate_Scattering_Species(1, species);
  species.Br[0] = 0.945f;
  species.Xcoef[0].a = {11.8f, 7.4f, 3.3f, 1.1f};
  species.Xcoef[0].b = {4.8f, 0.3f, 11.1f, 60.0f};
  species.Xcoef[0].Z = 26;
  for (const auto& [h, allowed] : {std::pair{quellix::Vec3f{1, 0, 0}, false}, {quellix::Vec3f{2, 0, 0}, true}}) {
    std::complex<float> fn, fx, fe;
    qs::Calc_Species_StrFactor(h, 0.01f, atoms, fcc, species, fn, fx, fe);
    EXPECT_EQ(std::abs(fn) > 1.0f, allowed);
    EXPECT_EQ(std::abs(fx) > 1.0f, allowed);
    EXPECT_EQ(std::abs(fe) > 0.01f, allowed);
  }
}

}  // namespace
