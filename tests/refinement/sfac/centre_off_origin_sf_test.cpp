// The refinement's structure factors of phases whose centre of symmetry lies away from the
// origin: every such tabulated setting read from a control-file phase, its operators taken over
// by the symmetry listing and the structure-factor store, and a seeded random structure summed
// by the nuclear structure factor against gemmi's (X-rays and neutrons), absences included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "../phases/phase_fixture.h"
#include "../phases/phase_texts.h"
#include "../../library/scattering/off_origin_structures.h"
#include "base/setup_state.h"
#include "setup/site_symmetry.h"
#include "sf_fixture.h"
#include "sfac/nuclear_sf.h"
#include "sfac/sf_model_load.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace {

using tarnvale::testing_support::Phase_Blocks;
using tarnvale::testing_support::Phase_Line;
using tarnvale::testing_support::Profile_Block;
using namespace sfac_test;

// The group part of a loaded phase.
struct Loaded_Group {
  // Held by value, because Load_Structure resets the store before each radiation and then writes
  // this copy back into it.
  quellix::Slot_Vector<quellix::spacegroups::Symmetry_Operator_Type> ops;
  int nsym = 0, cen = 0, nlat = 0, factor_sq = 0;
  float factor = 0;
};

class Off_Origin_Phases : public Phase_Blocks {
 protected:
  // Reads a one-atom phase in the setting, lists its symmetry (which hands the operators to the
  // phase) and loads the structure-factor store; returns the store's group of the phase.
  Loaded_Group Read_Setting(const std::string& symbol) {
    PCR.Nph = 1;
    PCR_Patterns[1].Job = 1;
    PCR_Patterns[1].Npr = 5;
    const std::string phase = "off origin\n" + Phase_Line(1, 0, 0) + symbol + "  <--Space group symbol\n" +
                              "!Atom   Typ       X        Y        Z     Biso       Occ     In Fin N_t Spc /Codes\n"
                              "Fe     FE       0.10000  0.20000  0.30000  0.50000   1.00000   0   0   0    0\n"
                              "                   0.00     0.00     0.00     0.00      0.00\n" +
                              Profile_Block("   8.000000   8.000000   8.000000  90.000000  90.000000  90.000000");
    Loaded_Group g;
    // A failed read returns the default group with nsym 0. The caller's ASSERT on the number of
    // operators then ends the test instead of comparing an empty phase.
    const int code = Read_Phases(phase);
    EXPECT_EQ(code, 0) << symbol << "\n" << Messages();
    if (code != 0) return g;
    // The listing is written for its effect on the phase and deleted unread. It has to come before
    // the model is loaded, or the store would not get the operators it hands over.
    const std::string listing = quellix::testing_support::Unique_Temp_Path("off_origin", ".sym");
    quellix::system::Open_Unit(77, listing, {quellix::system::File_Status::Replace});
    tarnvale::Write_Phase_Symmetry_Info(1, 77);
    quellix::system::Close_Unit(77);
    std::remove(listing.c_str());
    Reset_Store(8, 40);
    // The loader is given one species, with atom 1 pointing to it. Its scattering value has no
    // bearing on the result: only the group is returned, and Load_Structure fills in the real
    // scatterers later.
    tarnvale::Reset_Setup_State();
    tarnvale::Setup_State.Species_Lists[1].N = 1;
    tarnvale::Setup_State.Species_Lists[1].Species[1].Fp = 0.945f;
    tarnvale::Species_Of_Atom(1, 1) = 1;
    const std::string why = tarnvale::Load_Structure_Factor_Model();
    EXPECT_EQ(why, "") << symbol;
    const SF_Phase_Type& ph = SF_Data.Phases[1];
    g.ops = ph.Ops;
    g.nsym = ph.Nsym;
    g.cen = ph.Cen;
    g.nlat = ph.Nlat;
    g.factor = ph.Lattice_Factor;
    g.factor_sq = ph.Lattice_Factor_Sq;
    return g;
  }
};

// The store holding the loaded group and the structure: one species row per site, gemmi's
// coefficients (neutron lengths in 10^-12 cm).
void Load_Structure(const Loaded_Group& g, const off_origin::Structure& s, bool neutron) {
  // The reset comes first, since the group, cell and species written below have to survive it.
  Reset_Store(8, 40);
  SF_Phase_Type& ph = SF_Data.Phases[1];
  ph.Ops = g.ops;
  ph.Nsym = g.nsym;
  ph.Cen = g.cen;
  ph.Nlat = g.nlat;
  ph.Lattice_Factor = g.factor;
  ph.Lattice_Factor_Sq = g.factor_sq;
  Set_Cell(ph, {float(s.lengths[0]), float(s.lengths[1]), float(s.lengths[2])},
           {float(s.angles[0]), float(s.angles[1]), float(s.angles[2])});
  ph.Nat = static_cast<int>(s.sites.size());
  ph.Jtyp[1] = 0;
  for (std::size_t i = 0; i < s.sites.size(); ++i) {
    const off_origin::Site& site = s.sites[i];
    const int iat = static_cast<int>(i) + 1;
    const gemmi::Element el(site.element);
    const auto& coef = gemmi::IT92<double>::get(el.elem);
    double a[4], b[4];
    for (int j = 0; j < 4; ++j) {
      // For neutrons the Gaussian amplitudes are zero, so the b values have no effect and the
      // constant c alone remains, the same at any angle. Dividing by 10 turns fm into 10^-12 cm:
      // 9.45 becomes 0.945.
      a[j] = neutron ? 0.0 : coef.a(j);
      b[j] = coef.b(j);
    }
    const double c = neutron ? gemmi::Neutron92<double>::get(el.elem).c() / 10.0 : coef.c();
    Set_Species(iat, a, b, c, el.atomic_number());
    SF_Data.Atom_Species(iat, 1, 1) = iat;
    PCR_Atom_Type& at = PCR_Atoms[iat];
    for (int k = 0; k < 3; ++k) at.Atom_Par[1 + k] = float(site.x[k]);
    at.Atom_Par[4] = float(site.biso);
    at.Atom_Par[5] = float(site.occ);
    // Isotropic sites get explicit zeros, so no betas of an earlier structure can remain in these
    // slots.
    for (int p = 0; p < 6; ++p) at.Atom_Par[13 + p] = site.aniso ? float(site.beta[p]) : 0.0f;
  }
}

// (sin theta / lambda)^2 = 1/(4 d^2), from the reciprocal metric tensor. In a cubic cell of edge
// 8, h = (2 0 0) gives q = 4/64 = 0.0625 and a result of 0.015625.
float S2(const SF_Phase_Type& ph, const Vec3f& h) {
  const auto& gr = ph.Cell[1].GR;
  float q = 0;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) q += h[i] * gr[i][j] * h[j];
  return 0.25f * q;
}

// Each selected setting is read once and its group reused for both radiations. F is compared as a
// complex number, because a misplaced origin changes the phase of F and could leave |F| as it was.
TEST_F(Off_Origin_Phases, EverySettingAgreesWithGemmi) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  const auto table = quellix::sgtables::Space_Group_Info_Table;
  int settings = 0;
  for (std::size_t row = 0; row < table.size(); ++row) {
    const auto& entry = table[row];
    quellix::spacegroups::Spg_Type group;
    quellix::spacegroups::Reset_Error_Symmetry();
    quellix::spacegroups::Set_SpaceGroup(entry.HM_Symbol, group);
    if (group.Centre_Code != 0) continue;
    ++settings;
    SCOPED_TRACE(entry.HM_Symbol + " (" + entry.Hall_Symbol + ")");
    // Trailing blanks of the table entry are dropped before the symbol goes into the phase text,
    // where the end marker is appended to it.
    std::string symbol = entry.HM_Symbol;
    while (!symbol.empty() && symbol.back() == ' ') symbol.pop_back();
    const Loaded_Group g = Read_Setting(symbol);
    // The centre's images are operators of the phase, not a factor of the sums.
    ASSERT_EQ(g.nsym, 2 * group.Num_Reduced_Ops);
    EXPECT_EQ(g.cen, 1);
    // Each centring translation adds an equal copy of F to an allowed reflection, so the intensity
    // grows with the square: 4 centrings give 16.
    EXPECT_EQ(g.factor_sq, group.Num_Centrings * group.Num_Centrings);
    // The structure comes from the Hall symbol, the phase from the Hermann-Mauguin one, so
    // agreement requires both to mean the same origin. The seed depends on the row, which makes a
    // failing setting repeatable.
    const off_origin::Structure s = off_origin::Random_Structure(entry.Hall_Symbol, 5000 + row);
    for (const bool neutron : {false, true}) {
      SCOPED_TRACE(neutron ? "neutrons" : "X-rays");
      Load_Structure(g, s, neutron);
      SF_Phase_Type& ph = SF_Data.Phases[1];
      ph.Irf[1] = 4;  // |F(h)|^2 of h itself, no Friedel mean
      struct Row {
        std::array<int, 3> h;
        std::complex<double> want;
        std::complex<float> got;
        float f2;
      };
      std::vector<Row> rows;
      double largest = 0.0;
      for (const auto& h : off_origin::Reflections(s, 3)) {
        Row r{h, off_origin::Gemmi_F(s, neutron, h), {}, 0.0f};
        const Vec3f hv{float(h[0]), float(h[1]), float(h[2])};
        // The call returns |F|^2 in r.f2 and leaves the parts of F in Refl(1, 1). They are copied
        // at once, as the next reflection overwrites them.
        Calc_Nuclear_Structure_Factor(1, 1, 1, ph.Nsym, ph.Nat, 0, ph.Cen, hv, S2(ph, hv), r.f2);
        r.got = {SF_Data.Refl(1, 1).ASFA, SF_Data.Refl(1, 1).BSFA};
        largest = std::max(largest, std::abs(r.want));
        rows.push_back(r);
      }
      // Guards against a structure so weak that the comparisons below would say nothing.
      ASSERT_GT(largest, 0.1);
      int bad = 0;
      for (const Row& r : rows) {
        // The share of the largest |F| gives absent reflections, where want is about 0, a usable
        // bound. With largest 100, an absence may be off by 0.002 and a reflection of 50 by 0.007.
        // This is why the rows are collected first and judged in a second pass.
        const double tol = 2e-5 * largest + 1e-4 * std::abs(r.want);
        // A slightly negative f2 is raised to 0 before the root. A NaN would compare as not
        // greater than tol and pass unnoticed.
        const bool wrong = std::abs(r.got.real() - r.want.real()) > tol ||
                           std::abs(r.got.imag() - r.want.imag()) > tol ||
                           std::abs(std::sqrt(std::max(r.f2, 0.0f)) - std::abs(r.want)) > tol;
        // All wrong reflections are counted, but only the first three are printed for each setting
        // and radiation.
        if (wrong && ++bad <= 3)
          ADD_FAILURE() << r.h[0] << " " << r.h[1] << " " << r.h[2] << ": F " << r.got << " |F|^2 " << r.f2
                        << ", gemmi " << r.want;
      }
      EXPECT_EQ(bad, 0);
    }
  }
  // Fixes the number of settings tested, so a change in the table or in Centre_Code cannot quietly
  // drop some of them.
  EXPECT_EQ(settings, 39);
}

}  // namespace
