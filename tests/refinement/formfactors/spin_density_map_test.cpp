// The spin-density map: grid sizes, the forward transform of the exported density giving back
// F(h) and F(-h) of the structure factors, and the grid file read back.
#include <gtest/gtest.h>

#include <complex>
#include <cstring>
#include <fstream>
#include <iterator>

#include "../../common/temp_path.h"
#include "ff_fixture.h"
#include "fft/density_fft.h"
#include "sfac/spin_density_map.h"
#include "base/run_dimensions.h"
#include "base/shell_state.h"

namespace ff_test {
namespace {
using quellix::testing_support::Unique_Temp_Path;

TEST(SpinDensityMap, GridPointsPerAxis) {
  struct Case {
    float edge, step;
    int hm, want;
  };
  for (const Case& c : std::vector<Case>{{3.0f, 0.2f, 3, 64},     // 15, raised to 64
                                         {20.0f, 0.2f, 10, 128},  // 100 -> 128
                                         {30.0f, 0.2f, 10, 128},  // 150 -> 256, at most 128
                                         {12.0f, 0.25f, 24, 64},  // 48, then 2 hm + 1 = 49, then 64
                                         {12.8f, 0.2f, 5, 64},    // exactly 64
                                         {25.6f, 0.2f, 5, 128}})  // exactly 128
    EXPECT_EQ(Spin_Density_Grid_Points(c.edge, c.step, c.hm), c.want) << c.edge << " " << c.hm;
}

void Map_Phase(const std::string& symbol, quellix::Vec3f cell) {
  Reset_Store();
  PCR.Nph = 1;
  Set_Phase_Group(1, symbol, cell, {90, 90, 90});
  PCR_Phases[1] = PCR_Phase_Type{};
  quellix::spacegroups::Set_SpaceGroup(symbol, PCR_Phases[1].Magnetic.SpG);
  Run_Dimensions.MaxREFLX = 20000;
  // An MPOL atom and a DIPO atom, both magnetic.
  Set_Magnetic_Row(1, {{{0.5f, 8.f, 0.4f, 3.f, 0.1f, 1.f, 0.0f}, {}, {}, {}}});
  PCR_Atoms[1].Typ = "MPOL";
  SF_Data.Atom_Species(1, 1, 1) = -2;
  SF_Data.Atom_Species(1, 2, 1) = -1;
  P(1, 1) = 0.1f, P(1, 2) = 0.2f, P(1, 3) = 0.3f, P(1, 5) = 1.0f, P(1, 19) = 1.0f;
  Make_Model_Atom(2, "DIPO", {0, 2, 0, 0, 0, 0});
  SF_Data.Atom_Species(2, 1, 1) = -2;
  P(2, 1) = 0.6f, P(2, 2) = 0.35f, P(2, 3) = 0.8f, P(2, 5) = 0.5f;
  P(2, 19) = 1.0f, P(2, 20) = 0.3f, P(2, 21) = 0.4f, P(2, 22) = 20.0f, P(2, 23) = 0.9f, P(2, 24) = 10.0f,
       P(2, 25) = 2.0f;
}

std::complex<double> Expected_F(const quellix::Vec3f& h) {
  const auto& cell = SF_Data.Phases[1].Cell[1];
  float s2 = 0;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) s2 += h[r] * cell.GR[r][c] * h[c];
  std::array<float, 2> result{}, ab{};
  Calc_Spin_Density_SF(1, 1, SF_Data.Phases[1].Nsym, 2, 0, SF_Data.Phases[1].Cen == 2 ? 2 : 1, h, s2 / 4.0f, result,
                       &ab);
  return {ab[0] / cell.Volume, ab[1] / cell.Volume};
}

TEST(SpinDensityMap, ForwardTransformGivesBackTheStructureFactors) {
  for (const std::string symbol : {"P 21 21 21", "P -1"}) {
    Map_Phase(symbol, {3.1f, 3.3f, 3.7f});
    const std::string base = Unique_Temp_Path("spin_map");
    Shell_Files.Names[1] = base;
    testing::internal::CaptureStdout();
    Calc_Spin_Density_Map(1, 1, 0, 2);
    const std::string out = testing::internal::GetCapturedStdout();
    const Spin_Density_Grid& g = Last_Spin_Density;
    ASSERT_EQ(g.Nx, 64) << out;
    ASSERT_EQ(g.Rho.size(), 64u * 64u * 64u);
    EXPECT_EQ(g.Left_Out, 0);
    // F(h) = (1/N) sum_j rho_j exp(+2 pi i h.x_j): the mode +1 transform divided by N.
    std::vector<std::complex<float>> a(g.Rho.begin(), g.Rho.end());
    int ifail = 0;
    quellix::fft::HFFT(a, {g.Nx, g.Ny, g.Nz}, 1, ifail);
    ASSERT_EQ(ifail, 0);
    auto at = [&](int h, int k, int l) {
      auto w = [](int v, int n) { return ((v % n) + n) % n; };
      return std::complex<double>(a[w(h, g.Nx) + g.Nx * (w(k, g.Ny) + g.Ny * w(l, g.Nz))]) /
             static_cast<double>(g.Rho.size());
    };
    for (quellix::Vec3f h : {quellix::Vec3f{1, 0, 0}, quellix::Vec3f{1, 2, 1}, quellix::Vec3f{-2, 1, 3},
                             quellix::Vec3f{0, 0, 0}, quellix::Vec3f{3, -1, -2}}) {
      const std::complex<double> want = Expected_F(h);
      const int i = static_cast<int>(h[0]), j = static_cast<int>(h[1]), k = static_cast<int>(h[2]);
      EXPECT_NEAR(at(i, j, k).real(), want.real(), 1e-5) << symbol << " " << i << j << k;
      EXPECT_NEAR(at(i, j, k).imag(), want.imag(), 1e-5) << symbol << " " << i << j << k;
      EXPECT_NEAR(at(-i, -j, -k).real(), want.real(), 1e-5);
      EXPECT_NEAR(at(-i, -j, -k).imag(), -want.imag(), 1e-5);
    }
    // The grid file reads back: header sizes and the values in x-fastest order.
    std::ifstream in(base + "_dens.pgrid", std::ios::binary);
    ASSERT_TRUE(in.good());
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_EQ(bytes.size(), 152u + 4u * g.Rho.size());
    std::int32_t sizes[3];
    std::memcpy(sizes, bytes.data() + 112, 12);
    EXPECT_EQ(sizes[0], 64);
    EXPECT_EQ(sizes[2], 64);
    for (std::size_t p : {std::size_t{0}, std::size_t{12345}, g.Rho.size() - 1}) {
      float v;
      std::memcpy(&v, bytes.data() + 152 + 4 * p, 4);
      EXPECT_EQ(v, g.Rho[p]);
    }
    std::ifstream fou(base + "_dens.fou");
    std::string first;
    std::getline(fou, first);
    EXPECT_EQ(first.size(), 48u);
    for (const char* ext : {"_dens.pgrid", "_dens.fou", "_dens_fft.inf"}) std::remove((base + ext).c_str());
  }
}

TEST(SpinDensityMap, PhasesGetTheirOwnFilesAndLargeCellsLeaveReflectionsOut) {
  Map_Phase("P 1", {40.0f, 3.0f, 3.0f});
  PCR.Nph = 2;
  const std::string base = Unique_Temp_Path("spin_map_big");
  Shell_Files.Names[1] = base;
  EXPECT_EQ(Spin_Density_File_Names(2, 1).Reflections, base + "_dens_ph2.fou");
  testing::internal::CaptureStdout();
  Calc_Spin_Density_Map(1, 1, 0, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  // h reaches 2 a = 80 along a, beyond half of the 128 points: those reflections are left out.
  EXPECT_EQ(Last_Spin_Density.Nx, 128);
  EXPECT_GT(Last_Spin_Density.Left_Out, 0);
  EXPECT_NE(out.find("left out of the map"), std::string::npos) << out;
  std::ifstream in(base + "_dens_ph1.pgrid", std::ios::binary);
  EXPECT_TRUE(in.good());
  for (const char* ext : {"_dens_ph1.pgrid", "_dens_ph1.fou", "_dens_ph1_fft.inf"}) std::remove((base + ext).c_str());
  // Too many reflections for the list: no map, no grid file.
  Run_Dimensions.MaxREFLX = 10;
  Shell_Files.Names[1] = base + "_small";
  PCR.Nph = 1;
  testing::internal::CaptureStdout();
  Calc_Spin_Density_Map(1, 1, 0, 2);
  const std::string small = testing::internal::GetCapturedStdout();
  EXPECT_NE(small.find("Spin Density not calculated!"), std::string::npos);
  EXPECT_TRUE(Last_Spin_Density.Rho.empty());
  EXPECT_FALSE(std::ifstream(base + "_small_dens.pgrid").good());
  std::remove((base + "_small_dens.fou").c_str());
}

// In a run of several patterns each pattern's map keeps its own files (the pattern's cell, here
// longer for the second pattern, gives its own map), under names that carry the pattern's number
// after the phase's.
TEST(SpinDensityMap, PatternsGetTheirOwnFiles) {
  Map_Phase("P 21 21 21", {3.1f, 3.3f, 3.7f});
  PCR.NPATT = 2;
  // The run's tables for two patterns, the atoms of the same species in both.
  SF_Data.Size(2);
  for (int pattern : {1, 2}) {
    SF_Data.Atom_Species(1, 1, pattern) = -2;
    SF_Data.Atom_Species(1, 2, pattern) = -1;
    SF_Data.Atom_Species(2, 1, pattern) = -2;
  }
  quellix::metrics::Set_Cell_From_Parameters({3.2f, 3.4f, 3.8f}, {90, 90, 90}, SF_Data.Phases[1].Cell[2]);
  const std::string base = Unique_Temp_Path("spin_map_patterns");
  Shell_Files.Names[1] = base;
  EXPECT_EQ(Spin_Density_File_Names(1, 2).Grid_Base, base + "_dens_pat2");
  PCR.Nph = 2;
  EXPECT_EQ(Spin_Density_File_Names(2, 1).Trace, base + "_dens_ph2_pat1_fft.inf");
  PCR.Nph = 1;
  std::string grids[3];
  for (int pattern : {1, 2}) {
    testing::internal::CaptureStdout();
    Calc_Spin_Density_Map(pattern, 1, 0, 2);
    testing::internal::GetCapturedStdout();
    ASSERT_FALSE(Last_Spin_Density.Rho.empty()) << pattern;
    const std::string name = base + "_dens_pat" + std::to_string(pattern);
    std::ifstream in(name + ".pgrid", std::ios::binary);
    ASSERT_TRUE(in.good()) << name;
    grids[pattern].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    EXPECT_TRUE(std::ifstream(name + ".fou").good()) << name;
    EXPECT_TRUE(std::ifstream(name + "_fft.inf").good()) << name;
  }
  // The first pattern's map is still its own after the second's was written.
  std::ifstream first(base + "_dens_pat1.pgrid", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(first), std::istreambuf_iterator<char>()), grids[1]);
  EXPECT_NE(grids[1], grids[2]);
  EXPECT_FALSE(std::ifstream(base + "_dens.pgrid").good());
  for (int pattern : {1, 2})
    for (const char* ext : {".pgrid", ".fou", "_fft.inf"})
      std::remove((base + "_dens_pat" + std::to_string(pattern) + ext).c_str());
  PCR.NPATT = 1;
}

}  // namespace
}  // namespace ff_test
