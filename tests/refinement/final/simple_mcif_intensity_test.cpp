// The simple magnetic CIF against the magnetic structure factor of its phase: a direct sum over
// the sites and moments read back from the file gives, at the satellites, the intensity of the
// structure-factor routine.
#include <gtest/gtest.h>

#include <complex>
#include <filesystem>

#include "../../common/temp_path.h"
#include "../sfac/sf_fixture.h"
#include "atoms/atom_types.h"
#include "magnetic/magnetic_cif_reader.h"
#include "output/simple_mcif.h"
#include "model/pcr_phase_model.h"
#include "sfac/magnetic_operator_sf.h"
#include "base/shell_state.h"

namespace {

using namespace sfac_test;
using CD = std::complex<double>;

TEST(Simple_MCIF_Intensity, DirectSumOverTheFileGivesTheStructureFactorAtTheSatellites) {
  const std::string dir = quellix::testing_support::Unique_Temp_Path("mcif_sf", "");
  std::filesystem::create_directories(dir);
  Shell_Files.Names[1] = dir + "/run";
  Reset_Store(4, 20);
  const Vec3f lengths{4.2f, 5.1f, 6.3f}, angles{90.0f, 90.0f, 90.0f};
  const Vec3f k{1.0f / 3.0f, 0.0f, 0.0f};
  // The structure-factor store: P 1, one magnetic matrix (the identity), one atom with a real
  // and an imaginary moment, a form factor of 1 and no temperature factor.
  SF_Phase_Type& sf = SF_Data.Phases[1];
  sf.Jbt = 1;
  sf.MagMat = 1;
  sf.Nlat = 1;
  sf.Cen = 1;
  sf.Nsym = 1;
  Set_Phase_Group_Factors(sf);
  Set_Cell(sf, lengths, angles);
  sf.Ops.Resize(1);
  sf.Ops[1].Rotation = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};
  sf.Mag_Index(1, 1) = 1;
  sf.Mag_Phase(1, 1) = 0.0f;
  sf.Nvk = 1;
  sf.K[1] = k;
  sf.Nat = 1;
  Set_Magnetic_Row(1, {0, 0, 0, 0, 0, 0, 1});
  SF_Data.Atom_Species(1, 2, 1) = 1;
  PCR_Atom_Type& a = PCR_Atoms[1];
  a.Atom = "Fe1";
  a.Typ = "MFE3";
  a.Vek = 1;
  const float par[13] = {0, 0.1f, 0.2f, 0.3f, 0.0f, 1.0f, 1.5f, -0.5f, 2.5f, 0.7f, 0.0f, -1.2f, 0.125f};
  for (int i = 1; i <= 12; ++i) a.Atom_Par[i] = par[i];

  // The same phase in the control-file model, from which the file is written.
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph = PCR_Phase_Type{};
  ph.Jbt = 1;
  ph.Nat = 1;
  ph.Nvk = 1;
  ph.Magnetic.Kvec[1] = k;
  quellix::metrics::Set_Cell_From_Parameters(lengths, angles, ph.Phase_Cell);
  quellix::spacegroups::Set_SpaceGroup("P 1", ph.Magnetic.SpG);
  ph.Magnetic.SpG_Symbol = "P 1";
  ph.Magnetic.Nsym = 1;
  ph.Magnetic.Cen = 1;
  ph.Magnetic.MagMat_Index(1, 1) = 1;
  ph.Magnetic.MagMat_Phase(1, 1) = 0.0f;
  ph.Magnetic.Time_Rev.fill(1);
  Write_Simple_MCIF(1, 0);

  quellix::metrics::Cell_Type cell;
  quellix::magnetic::Magnetic_Space_Group_Type group;
  quellix::atoms::Mag_Atom_List_Type atoms;
  quellix::magnetic::Reset_Error_Magnetic();
  quellix::magnetic::Read_Magnetic_CIF(Simple_MCIF_Name(1), cell, group, atoms);
  ASSERT_FALSE(quellix::magnetic::Err_Magnetic) << quellix::magnetic::Err_Magnetic_Mess;
  ASSERT_EQ(atoms.Atom.size(), 3u);
  const int n_cells = 3;
  const auto& nuclear = sf.Cell[1];
  for (const Vec3f H : {Vec3f{0, 0, 0}, Vec3f{1, 0, 0}, Vec3f{0, 1, 1}, Vec3f{-1, 2, 1}}) {
    const Vec3f q{H[0] + k[0], H[1] + k[1], H[2] + k[2]};
    float s2 = 0.0f;
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) s2 += q[i] * nuclear.GR[i][j] * q[j];
    s2 *= 0.25f;
    float r = 0.0f;
    Magnetic_Call_Options opt;
    opt.K_Index = 1;
    SF_Setup_Done.Magnetic.fill(0);
    Calc_Magnetic_Structure_Factor(1, 1, 1, 1, 1, 0, 1, q, s2, r, opt);
    // The direct sum: Cartesian moments of the sites in nuclear-cell coordinates, per cell.
    std::array<CD, 3> F{};
    for (const auto& site : atoms.Atom) {
      const double x[3] = {site.X[0] * 3.0, site.X[1], site.X[2]};
      const double arg = 2 * M_PI * (q[0] * x[0] + q[1] * x[1] + q[2] * x[2]);
      for (int c = 0; c < 3; ++c) {
        double mc = 0;
        for (int i = 0; i < 3; ++i) mc += nuclear.Cr_Orth_cel[c][i] * site.Rk[0][i] / nuclear.Lengths[i];
        F[c] += 0.269542 * mc * std::polar(1.0, arg) / double(n_cells);
      }
    }
    std::array<double, 3> e{};
    for (int c = 0; c < 3; ++c)
      for (int i = 0; i < 3; ++i) e[c] += nuclear.Orth_Cr_cel[i][c] * q[i];
    const double norm = std::sqrt(e[0] * e[0] + e[1] * e[1] + e[2] * e[2]);
    for (double& v : e) v /= norm;
    const CD ef = e[0] * F[0] + e[1] * F[1] + e[2] * F[2];
    double direct = 0;
    for (int c = 0; c < 3; ++c) direct += std::norm(F[c] - e[c] * ef);
    EXPECT_GT(direct, 1e-3);
    EXPECT_NEAR(r, direct, 1e-4 + 1e-3 * direct) << q[0] << " " << q[1] << " " << q[2];
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
