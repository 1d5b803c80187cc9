// Bond-valence-sum and energy maps of a test ion in rock salt: the values at known sites, the
// map file read back, the volume block, and invariance under a shift of the origin.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "bondvalence/bv_atom_list.h"
#include "bondvalence/bv_maps.h"
#include "bondvalence/bv_pair_tables.h"
#include "metrics/cell.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"

namespace bv = quellix::bondvalence;
namespace sg = quellix::spacegroups;
using quellix::Vec3f;

namespace {

struct Rock_Salt {
  sg::Spg_Type spg;
  quellix::metrics::Cell_Type cell;
  bv::BV_Atom_List_Type a;
};

// NaCl with its origin moved by `shift` (fractional).
Rock_Salt Make_Rock_Salt(const Vec3f& shift, bool energy) {
  Rock_Salt r;
  sg::Set_SpaceGroup("F m -3 m", r.spg);
  quellix::metrics::Set_Cell_From_Parameters({5.64f, 5.64f, 5.64f}, {90, 90, 90}, r.cell);
  bv::Allocate_BV_Atom_List(2, r.a);
  const char* labels[] = {"Na1", "Cl1"};
  const char* chem[] = {"Na", "Cl"};
  const float charge[] = {1, -1};
  const Vec3f x[] = {{0, 0, 0}, {0.5f, 0.5f, 0.5f}};
  for (int i = 0; i < 2; ++i) {
    auto& atom = r.a.Atom[i];
    atom.Label = labels[i];
    atom.Chem = chem[i];
    atom.Sfac_Symbol = chem[i];
    atom.Charge = charge[i];
    for (int k = 0; k < 3; ++k) atom.X[k] = x[i][k] + shift[k];
    atom.Occ = 1;
    atom.Biso = 1;
    atom.Mult = sg::Get_Site_Multiplicity(atom.X, r.spg);
  }
  bv::Reset_BV_Error();
  bv::Set_BV_Species_List(r.a);
  if (energy) bv::Set_BVEL_Table(r.a, std::nullopt, nullptr, true);
  else bv::Set_BV_Table(r.a);
  EXPECT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  return r;
}

// The values after DENSITY_MAP and the grid sizes of the GRID line of a map file.
std::vector<float> Read_Map_Values(const std::string& name, int (&sizes)[3], std::size_t& value_lines) {
  std::ifstream in(name);
  std::string line;
  std::vector<float> values;
  value_lines = 0;
  while (std::getline(in, line) && line.rfind("GRID", 0) != 0) {
  }
  std::istringstream grid(line.substr(4));
  grid >> sizes[0] >> sizes[1] >> sizes[2];
  std::getline(in, line);
  EXPECT_EQ(line, "DENSITY_MAP");
  while (std::getline(in, line)) {
    ++value_lines;
    std::istringstream words(line);
    for (float v; words >> v;) values.push_back(v);
  }
  return values;
}

std::vector<std::string> Lines_Of(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

}  // namespace

TEST(BVSMap, SumsAtTheIonSitesAndTheMapFile) {
  Rock_Salt r = Make_Rock_Salt({0, 0, 0}, false);
  const std::string code = quellix::testing_support::Unique_Temp_Path("bvsmap", "");
  bv::Calc_BVS_Map(r.a, r.spg, r.cell, code, 8, 8, 8, "na+1", 4.0f);
  ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  int sizes[3] = {};
  std::size_t value_lines = 0;
  const std::vector<float> map = Read_Map_Values(code + ".map", sizes, value_lines);
  EXPECT_EQ(sizes[0], 8);
  EXPECT_EQ(sizes[2], 8);
  ASSERT_EQ(map.size(), 512u);
  EXPECT_EQ(value_lines, 52u);  // ceil(512 / 10)
  // At the removed Na site six Cl at 2.82 give 6 exp((2.15 - 2.82)/0.37), and the twelve Cl at
  // 4.88 add their share within the 4 angstrom cut-off (none).
  const double na_site = 6 * std::exp((2.15 - 2.82) / 0.37);
  EXPECT_NEAR(map[0], na_site, 2e-3);
  // Face-centred images of the Na site carry the same sum.
  EXPECT_NEAR(map[4 + 8 * (4 + 8 * 0)], na_site, 2e-3);
  const std::vector<std::string> lines = Lines_Of(code + ".map");
  EXPECT_EQ(lines[0], "BVS Map Calculations using Draskel Program");
  EXPECT_EQ(lines[1], "BVS Map for species NA+1");
  EXPECT_EQ(lines[3], "SPGR  F m -3 m");
  bool listed = false;
  for (const std::string& line : lines)
    listed = listed || line.rfind("! List ot favourable positions for inserting the species NA+1", 0) == 0;
  EXPECT_TRUE(listed);
  std::ifstream grid(code + "_bvs.pgrid", std::ios::binary);
  EXPECT_TRUE(grid.good());
  std::remove((code + ".map").c_str());
  std::remove((code + "_bvs.pgrid").c_str());

  // With a tolerance: only points whose sum is within it, and their volume.
  float vol = -1;
  bv::Calc_BVS_Map(r.a, r.spg, r.cell, code, 8, 8, 8, "NA+1", 4.0f, 0.1f, &vol);
  const std::vector<float> kept = Read_Map_Values(code + ".map", sizes, value_lines);
  int n_kept = 0;
  for (float v : kept) n_kept += v != 0.0f;
  EXPECT_GT(n_kept, 0);
  EXPECT_NEAR(vol, n_kept * std::pow(5.64 / 8, 3), 1e-3 * vol);
  std::remove((code + ".map").c_str());
  std::remove((code + "_bvs.pgrid").c_str());

  bv::Reset_BV_Error();
  bv::Calc_BVS_Map(r.a, r.spg, r.cell, code, 8, 8, 8, "K+1", 4.0f);
  EXPECT_TRUE(bv::BV_Error);
  EXPECT_EQ(bv::BV_Error_Message, "The point atom K+1 is not in the Species Table");
  bv::Reset_BV_Error();
}

TEST(BVELMap, VolumeBlockTableAndOriginShift) {
  const std::string code = quellix::testing_support::Unique_Temp_Path("bvelmap", "");
  Rock_Salt r = Make_Rock_Salt({0, 0, 0}, true);
  float vol = 0, emin = 0;
  int npix = -1;
  std::vector<float> energies;
  bv::Calc_BVEL_Map(r.a, r.spg, r.cell, code, 10, 10, 10, "NA+1", 6.0f, 0.5f, &vol, &emin, &npix, true, &energies);
  ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  ASSERT_EQ(energies.size(), 1000u);
  EXPECT_EQ(emin, *std::min_element(energies.begin(), energies.end()));
  EXPECT_GE(npix, 1);
  EXPECT_NEAR(vol, npix * std::pow(0.564, 3), 1e-3 * vol);
  // The lowest energy lies at the sites of the removed Na.
  EXPECT_EQ(energies[0], emin);
  int sizes[3] = {};
  std::size_t value_lines = 0;
  const std::vector<float> read = Read_Map_Values(code + "_bvel.map", sizes, value_lines);
  ASSERT_EQ(read.size(), energies.size());
  for (std::size_t i = 0; i < read.size(); i += 97)
    EXPECT_NEAR(read[i], energies[i], 1e-4 * std::fabs(energies[i]) + 1e-5);

  // The point table instead of the density map.
  bv::Calc_BVEL_Map(r.a, r.spg, r.cell, code, 2, 2, 2, "NA+1", 6.0f, std::nullopt, nullptr, nullptr, nullptr, false);
  const std::vector<std::string> table = Lines_Of(code + "_bvel.map");
  ASSERT_GE(table.size(), 9u);
  EXPECT_EQ(table[table.size() - 9], "    X         Y         Z        Energy(eV)   #Contr.Terms");
  EXPECT_EQ(table.back().size(), 56u);  // 3F10.5, F14.6, I12

  // Moving the origin by half a cell edge along a (5 grid steps) moves the landscape with it.
  Rock_Salt shifted = Make_Rock_Salt({0.5f, 0, 0}, true);
  std::vector<float> moved;
  bv::Calc_BVEL_Map(shifted.a, shifted.spg, shifted.cell, code, 10, 10, 10, "NA+1", 6.0f, std::nullopt, nullptr,
                    nullptr, nullptr, std::nullopt, &moved);
  ASSERT_EQ(moved.size(), 1000u);
  for (int k = 0; k < 10; ++k)
    for (int j = 0; j < 10; ++j)
      for (int i = 0; i < 10; ++i)
        EXPECT_NEAR(moved[(i + 5) % 10 + 10 * (j + 10 * k)], energies[i + 10 * (j + 10 * k)], 1e-3);
  for (const char* ext : {"_bvel.map", "_bvel.pgrid"}) std::remove((code + ext).c_str());
}

TEST(BVSMap, ObliqueCellReachesEveryImageWithinTheCutOff) {
  // A strongly oblique triclinic cell (gamma = 150 degrees): images within the cut-off lie
  // several translations away along a and b. The map must equal a brute-force sum over a wide
  // block of translations.
  sg::Spg_Type spg;
  sg::Set_SpaceGroup("P 1", spg);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({4.0f, 4.0f, 4.0f}, {90, 90, 150}, cell);
  bv::BV_Atom_List_Type a;
  bv::Allocate_BV_Atom_List(2, a);
  a.Atom[0].Label = "Li1";
  a.Atom[0].Chem = "Li";
  a.Atom[0].Charge = 1;
  a.Atom[0].X = {0.5f, 0.5f, 0.5f};
  a.Atom[1].Label = "O1";
  a.Atom[1].Chem = "O";
  a.Atom[1].Charge = -2;
  for (auto& atom : a.Atom) {
    atom.Occ = 1;
    atom.Mult = 1;
  }
  bv::Reset_BV_Error();
  bv::Set_BV_Species_List(a);
  bv::Set_BV_Table(a);
  ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  const std::string code = quellix::testing_support::Unique_Temp_Path("bvsoblique", "");
  const float drmax = 3.0f;
  bv::Calc_BVS_Map(a, spg, cell, code, 4, 4, 4, "LI+1", drmax);
  ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  int sizes[3] = {};
  std::size_t value_lines = 0;
  const std::vector<float> map = Read_Map_Values(code + ".map", sizes, value_lines);
  ASSERT_EQ(map.size(), 64u);
  const auto& t = bv::BV_Parameter_Tables;
  const float d0 = t.BV_D0(0, 1), b = t.BV_B(0, 1);
  const auto& m = cell.Cr_Orth_cel;
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < 4; ++j)
      for (int i = 0; i < 4; ++i) {
        const double p[3] = {i / 4.0, j / 4.0, k / 4.0};
        double expected = 0;
        for (int tx = -8; tx <= 8; ++tx)
          for (int ty = -8; ty <= 8; ++ty)
            for (int tz = -3; tz <= 3; ++tz) {
              const double f[3] = {tx - p[0], ty - p[1], tz - p[2]};
              double r2 = 0;
              for (int r = 0; r < 3; ++r) {
                const double c = m[r][0] * f[0] + m[r][1] * f[1] + m[r][2] * f[2];
                r2 += c * c;
              }
              const double d = std::max(std::sqrt(r2), 1e-4);
              if (d <= drmax) expected += std::exp((d0 - d) / b);
            }
        const float got = map[i + 4 * (j + 4 * k)];
        EXPECT_NEAR(got, expected, 1e-4 * expected + 1e-6) << i << " " << j << " " << k;
      }
  std::remove((code + ".map").c_str());
  std::remove((code + "_bvs.pgrid").c_str());
}
