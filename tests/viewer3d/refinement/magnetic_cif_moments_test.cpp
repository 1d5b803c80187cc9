// The moments the viewer computes from the refinement's magnetic scene equal those of the
// simple magnetic CIF the refinement writes for the same phase, site by site of the magnetic
// cell (the CIF read back by the library's magnetic CIF reader).
#include <gtest/gtest.h>

#include <cmath>

#include "../../refinement/final/final_fixture.h"
#include "magnetic.h"
#include "magnetic/magnetic_cif_reader.h"
#include "metrics/cell.h"
#include "output/orx_scene.h"
#include "output/simple_mcif.h"
#include "scene_geometry.h"
#include "scene_reader.h"
#include "spacegroups/set_spacegroup.h"

namespace tarnvale::testing {
namespace {

// Compares two routes from one refinement phase to its magnetic moments. Set_Phase fills the
// refinement's global tables from a Case, which is then written both as a simple magnetic CIF and
// as a viewer scene. Both are read back, and each CIF site is traced to an atom image and a parent
// cell of the scene, where the viewer's moment must agree. Sites with the same label and position
// stand for one atom with several propagation vectors.
struct Site {
  const char* label;
  quellix::Vec3f x, r;
  // Index into Case::k, counted from 1.
  int vek;
};
struct Case {
  const char* what;
  const char* symbol;
  std::vector<quellix::Vec3f> k;
  std::vector<Site> sites;
};

class Viewer_Moments : public Final_Run {
 protected:
  // The base fixture is set up first and torn down last, with the viewer's global scene reset
  // inside it.
  void SetUp() override {
    Final_Run::SetUp();
    orrimex::Reset_Scene();
  }
  void TearDown() override {
    orrimex::Reset_Scene();
    Final_Run::TearDown();
  }
  // Fills phase 1 and its atoms. The refinement's tables count from 1, hence the shifts by one and
  // the empty first entry of the group texts.
  void Set_Phase(const Case& c) {
    PCR_Phase_Type& ph = PCR_Phases[1];
    quellix::metrics::Set_Cell_From_Parameters({4, 4, 4}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup(c.symbol, ph.Magnetic.SpG);
    ph.Magnetic.SpG_Symbol = c.symbol;
    ph.Magnetic.Nsym = ph.Magnetic.SpG.Num_Reduced_Ops;
    ph.Magnetic.Cen = ph.Magnetic.SpG.Centre_Code == 2 ? 2 : 1;
    ph.Magnetic.Time_Rev.fill(1);
    ph.Nat = static_cast<int>(c.sites.size());
    ph.Nvk = static_cast<int>(c.k.size());
    ph.Jbt = 1;
    ph.Phase_Name = "Magnetic test";
    ph.Magnetic.Mag_Group_Text.values = {"", "SYMM x,y,z", "MSYM u,v,w,0.0"};
    ph.Magnetic.N_Mag_Group_Text = 2;
    ph.Magnetic.MagMat_Index(1, 1) = 1;  // the identity acting on the moment, as the reader of MSYM u,v,w sets it
    for (std::size_t i = 0; i < c.k.size(); ++i) ph.Magnetic.Kvec[i + 1] = c.k[i];
    for (std::size_t i = 0; i < c.sites.size(); ++i) {
      PCR_Atom_Type& a = PCR_Atoms[i + 1];
      a.Atom = c.sites[i].label;
      a.Typ = "MFE3";
      a.Vek = c.sites[i].vek;
      a.Mag = 1;
      for (int e = 0; e < 3; ++e) {
        // Parameters 1 to 3 are the position and 6 to 8 the real moment components along the axes.
        a.Atom_Par[1 + e] = c.sites[i].x[e];
        a.Atom_Par[6 + e] = c.sites[i].r[e];
      }
    }
  }
};

TEST_F(Viewer_Moments, EqualTheMomentsOfTheSimpleMagneticCif) {
  const Case cases[] = {
      {"antiferromagnetic chain", "P 1", {{0.5f, 0, 0}}, {{"Fe1", {0, 0, 0}, {0, 0, 3}, 1}}},
      {"two vectors on one site",
       "P 1",
       {{0.5f, 0, 0}, {0, 0.5f, 0}},
       {{"Ni1", {0, 0, 0}, {1, 0, 0}, 1}, {"Ni1", {0, 0, 0}, {0, 1, 0}, 2}}},
      {"site off the origin", "P 1", {{0.5f, 0.5f, 0}}, {{"Mn1", {0.25f, 0.1f, 0.3f}, {1, 2, 0}, 1}}},
  };
  for (const Case& c : cases) {
    Set_Phase(c);
    Write_Simple_MCIF(1, 0);
    quellix::metrics::Cell_Type cell;
    quellix::magnetic::Magnetic_Space_Group_Type group;
    quellix::atoms::Mag_Atom_List_Type mcif;
    // Clears the error state first, so that the flag tested below belongs to this read.
    quellix::magnetic::Reset_Error_Magnetic();
    quellix::magnetic::Read_Magnetic_CIF(Simple_MCIF_Name(1), cell, group, mcif);
    ASSERT_FALSE(quellix::magnetic::Err_Magnetic) << c.what << ": " << quellix::magnetic::Err_Magnetic_Mess;

    const std::string path = Dir() + "/scene.orx";
    quellix::system::Open_Options o;
    // The cases share one path, so each scene replaces the one before.
    o.status = quellix::system::File_Status::Replace;
    o.action = quellix::system::File_Action::Write;
    quellix::system::Open_Unit(131, path, o);
    Write_ORX_File(1, 0, 131, -1);
    // The unit has to be closed before the viewer opens the same path, or buffered text might not
    // be in the file yet.
    quellix::system::Close_Unit(131);
    ASSERT_EQ(orrimex::Read_Scene_File(path), 0) << c.what;
    ASSERT_FALSE(orrimex::Scene_Mag_Atoms.empty()) << c.what << "\n" << Read_Text(path);

    ASSERT_FALSE(mcif.Atom.empty()) << c.what;
    for (const auto& site : mcif.Atom) {
      // The site in the parent cell: its image and the cell it lies in.
      quellix::Vec3f p{};
      // X is a fraction of the magnetic cell; times that cell's edge and divided by the parent
      // edge of 4 it counts parent cells. With an edge doubled to 8, X = 0.5 becomes 0.5 * 8 / 4 =
      // 1.
      for (int e = 0; e < 3; ++e) p[e] = site.X[e] * cell.Lengths[e] / 4.0f;
      // The sum runs over all matching images, because the contributions of two vectors may come
      // from separate scene atoms. For Ni1 in cell (1,0,0) the first vector gives (-1,0,0) and the
      // second (0,1,0), together (-1,1,0).
      quellix::Vec3f total{0, 0, 0};
      int matched = 0;
      for (const auto& atom : orrimex::Scene_Mag_Atoms) {
        for (int im = 1; im <= static_cast<int>(atom.images.size()); ++im) {
          const auto& image = atom.images[im - 1];
          quellix::Vec3i R{};
          bool same = true;
          for (int e = 0; e < 3; ++e) {
            const float d = p[e] - image[e];
            // Rounding gives the parent cell R. The image is the same site when what remains is
            // under 0.002 on all three axes, which absorbs the rounding of the written
            // coordinates.
            R[e] = static_cast<int>(std::lround(d));
            same = same && std::fabs(d - static_cast<float>(R[e])) < 2e-3f;
          }
          if (!same) continue;
          ++matched;
          const auto m = orrimex::Total_Image_Moment(atom, im, R);
          for (int e = 0; e < 3; ++e) total[e] += m[e];
        }
      }
      // Without a match the total would stay zero, and a site with no moment would pass unchecked.
      EXPECT_GE(matched, 1) << c.what << " " << site.Label;
      for (int e = 0; e < 3; ++e)
        EXPECT_NEAR(total[e], site.Rk[0][e], 2e-3f) << c.what << " " << site.Label << " component " << e << "\n"
                                                    << Read_Text(path);
    }
  }
}

}  // namespace
}  // namespace tarnvale::testing
