// Structure factors of every tabulated setting whose centre of symmetry lies away from the
// origin: a seeded random structure per setting through the whole-list routine, the
// single-reflection routine and the update after an atom moved, against gemmi's (X-rays and
// neutrons), absences included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "off_origin_structures.h"
#include "scattering/structure_factors.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"

namespace qs = quellix::scattering;
namespace sg = quellix::spacegroups;
using quellix::Vec3f;
using quellix::Vec3i;

namespace {

bool inversion_at_origin(const gemmi::GroupOps& ops) {
  for (const gemmi::Op& op : ops)
    if (off_origin::is_identity_rotation(off_origin::rotation_of(op), -1.0) &&
        off_origin::same_modulo_one(off_origin::translation_of(op), {0, 0, 0}))
      return true;
  return false;
}

double phase_difference(double a, double b) {
  const double d = std::fmod(std::abs(a - b), 360.0);
  return std::min(d, 360.0 - d);
}

}  // namespace

TEST(CentreOffOrigin, EverySettingAgreesWithGemmi) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  int settings = 0, gemmi_settings = 0, absences = 0, special_aniso = 0;
  for (std::size_t row = 0; row < quellix::sgtables::Space_Group_Info_Table.size(); ++row) {
    const auto& entry = quellix::sgtables::Space_Group_Info_Table[row];
    const gemmi::GroupOps ops = gemmi::symops_from_hall(entry.Hall_Symbol.c_str());
    const bool off = ops.is_centrosymmetric() && !inversion_at_origin(ops);
    gemmi_settings += off;
    sg::Spg_Type group;
    sg::Reset_Error_Symmetry();
    sg::Set_SpaceGroup(entry.HM_Symbol, group);
    ASSERT_FALSE(sg::Symmetry_Error_Flag) << entry.HM_Symbol << ": " << sg::Symmetry_Error_Text;
    // Every setting without an inversion at the origin has its centre away from it; two
    // settings whose inversion is at the origin only together with a centring translation
    // ("B 2ab 2c -1ac", "C 2bc 2n -1ab") are taken with the centre at 1/4 0 1/4 and 0 1/4 1/4:
    // their sums must be right as well.
    if (off) {
      EXPECT_EQ(group.Centre_Code, 0) << entry.HM_Symbol;
    }
    if (!off && group.Centre_Code != 0) continue;
    ++settings;
    SCOPED_TRACE(entry.HM_Symbol + " (" + entry.Hall_Symbol + ")");
    const off_origin::Structure s = off_origin::Random_Structure(entry.Hall_Symbol, 1000 + row);
    ASSERT_EQ(s.sites.size(), 4u);
    special_aniso += s.sites[3].aniso && s.sites[3].special;
    const std::vector<std::array<int, 3>> hkl = off_origin::Reflections(s);
    for (const bool neutron : {false, true}) {
      SCOPED_TRACE(neutron ? "neutrons" : "X-rays");
      off_origin::Library_Structure lib = off_origin::Library_Of(s, hkl);
      // No wavelength of an earlier set-up may bring anomalous terms in.
      qs::SF_Tables = qs::Structure_Factor_Tables{};
      qs::SF_Initialized = false;
      const std::string mode = neutron ? "NUC" : "XRA";
      qs::Calc_Structure_Factors(lib.atoms, group, lib.reflections, mode);
      ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
      qs::Set_Scattering_Factors(lib.atoms, mode);
      ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
      std::vector<std::complex<double>> want;
      double largest = 0.0;
      for (const auto& h : hkl) {
        want.push_back(off_origin::Gemmi_F(s, neutron, h));
        largest = std::max(largest, std::abs(want.back()));
      }
      ASSERT_GT(largest, 1.0);
      int bad = 0;
      for (std::size_t k = 0; k < hkl.size(); ++k) {
        const auto& r = lib.reflections.Ref[k];
        const std::complex<double> w = want[k];
        const double tol = 2e-5 * largest + 1e-4 * std::abs(w);
        const bool absent = std::abs(w) < 1e-6 * largest;
        absences += absent && !neutron;
        std::complex<float> single;
        float f2 = 0.0f;
        qs::Calc_Structure_Factors_Full("S", neutron ? "N" : "X", r.H, r.S * r.S, lib.atoms, group, f2, {}, &single);
        const bool wrong = std::abs(r.Fc - std::abs(w)) > tol || std::abs(r.Aux[1] - w.real()) > tol ||
                           std::abs(r.Aux[2] - w.imag()) > tol ||
                           (!absent && std::abs(w) > 1e-3 * largest &&
                            phase_difference(r.Aux[0], std::arg(w) * 180.0 / M_PI) > 0.05) ||
                           std::abs(single.real() - w.real()) > tol || std::abs(single.imag() - w.imag()) > tol;
        if (wrong && ++bad <= 3)
          ADD_FAILURE() << hkl[k][0] << " " << hkl[k][1] << " " << hkl[k][2] << ": |F| " << r.Fc << " phase "
                        << r.Aux[0] << " single " << single << ", gemmi " << w << " |F| " << std::abs(w);
      }
      EXPECT_EQ(bad, 0);
      // A general atom moved and updated alone, as the searches do, gives gemmi's factors of
      // the moved structure.
      off_origin::Structure moved = s;
      moved.sites[1].x[0] = static_cast<float>(moved.sites[1].x[0] + 0.0137);
      lib.atoms.Atom[1].X[0] = static_cast<float>(moved.sites[1].x[0]);
      const int list[1] = {1};
      qs::Update_StrFactors(lib.reflections, lib.atoms, group, list, 1, "CO", mode);
      ASSERT_FALSE(qs::SF_Error) << qs::SF_Error_Message;
      int bad_update = 0;
      for (std::size_t k = 0; k < hkl.size(); ++k) {
        const std::complex<double> w = off_origin::Gemmi_F(moved, neutron, hkl[k]);
        const auto& r = lib.reflections.Ref[k];
        const double tol = 2e-5 * largest + 1e-4 * std::abs(w);
        if ((std::abs(r.Aux[1] - w.real()) > tol || std::abs(r.Aux[2] - w.imag()) > tol) && ++bad_update <= 3)
          ADD_FAILURE() << "updated " << hkl[k][0] << " " << hkl[k][1] << " " << hkl[k][2] << ": " << r.Aux[1] << ","
                        << r.Aux[2] << ", gemmi " << w;
      }
      EXPECT_EQ(bad_update, 0);
    }
  }
  // Every such setting of the table (origin choice 1 of the two-origin groups and the others).
  EXPECT_EQ(gemmi_settings, 37);
  EXPECT_EQ(settings, 39);
  // The structures reach what the test is for: absent reflections and anisotropic special sites.
  EXPECT_GT(absences, 100);
  EXPECT_GT(special_aniso, 30);
}
