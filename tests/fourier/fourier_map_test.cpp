// The Fourier-map program: the synthesis against a direct sum over the whole sphere of
// reflections, the grid rule, the file names, and whole runs as a process.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "fourier_state.h"
#include "spacegroups/set_spacegroup.h"
#include "system/format_engine.h"
#include "../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using fourier::Fourier;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

constexpr double Pi = 3.14159265358979323846;

struct Site {
  double x, y, z, f;
};

// Structure factor F(h) = sum over atoms and operators of f exp(2 pi i h.(R x + t)).
std::complex<double> Structure_Factor(int h, int k, int l, const std::vector<Site>& sites,
                                      const quellix::spacegroups::Spg_Type& g) {
  std::complex<double> sum = 0;
  for (const auto& s : sites)
    for (const auto& op : g.Operators) {
      const auto& R = op.Rotation;
      const double p[3] = {s.x, s.y, s.z};
      double q[3];
      for (int i = 0; i < 3; ++i) q[i] = R[i][0] * p[0] + R[i][1] * p[1] + R[i][2] * p[2] + op.Translation[i];
      sum += s.f * std::polar(1.0, 2 * Pi * (h * q[0] + k * q[1] + l * q[2]));
    }
  return sum;
}

struct Structure_Case {
  const char* symbol;
  std::array<float, 6> cell;
  std::vector<Site> sites;
};

void Load_Structure(const Structure_Case& c, int hmax, int kind, std::vector<std::array<int, 3>>& listed) {
  fourier::Init_Fourier_Settings();
  quellix::metrics::Set_Cell_From_Parameters({c.cell[0], c.cell[1], c.cell[2]}, {c.cell[3], c.cell[4], c.cell[5]},
                                             Fourier.Fourier_Cell);
  quellix::spacegroups::Reset_Error_Symmetry();
  quellix::spacegroups::Set_SpaceGroup(c.symbol, Fourier.Fourier_SpG);
  ASSERT_FALSE(quellix::spacegroups::Symmetry_Error_Flag) << c.symbol;
  Fourier.Map_Kind = kind;
  // Reflections of one octant only: the synthesis must fill in their equivalents and Friedel
  // mates (in P212121 the mate of (h,k,l) is in no listed orbit).
  for (int h = 0; h <= hmax; ++h)
    for (int k = 0; k <= hmax; ++k)
      for (int l = 0; l <= hmax; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        const auto F = Structure_Factor(h, k, l, c.sites, Fourier.Fourier_SpG);
        if (std::abs(F) < 1e-6) continue;
        fourier::Fourier_Reflection r;
        r.H = h, r.K = k, r.L = l;
        r.Fo = static_cast<float>(std::abs(F));
        r.Fc = 0.8f * r.Fo;
        r.Phase = static_cast<float>(std::fmod(std::arg(F) * 180 / Pi + 360.0, 360.0));
        r.S = 0.1f;
        Fourier.Fourier_Reflections.push_back(r);
        listed.push_back({h, k, l});
      }
  Fourier.S_Min = 0;
  Fourier.S_Max = 1;
  Fourier.Grid_Divisions = {16, 16, 16};
}

const std::vector<Structure_Case>& Structures() {
  static const std::vector<Structure_Case> cases = {
      {"P 21 21 21", {5.1f, 6.3f, 7.2f, 90, 90, 90}, {{0.11, 0.23, 0.37, 8}, {0.31, 0.07, 0.19, 6}}},
      {"C 2/c", {9.0f, 5.5f, 7.5f, 90, 110, 90}, {{0.12, 0.21, 0.33, 8}, {0, 0.4, 0.25, 12}}},
      {"F m -3 m", {5.6f, 5.6f, 5.6f, 90, 90, 90}, {{0, 0, 0, 11}, {0.5, 0.5, 0.5, 17}}},
  };
  return cases;
}

// The map of every kind equals (1/V)(F000 + sum over all equivalents and Friedel mates).
TEST(FourierSynthesis, MapsEqualTheDirectSumOverTheWholeSphere) {
  for (const auto& c : Structures()) {
    for (int kind : {1, 2, 3, 4}) {
      std::vector<std::array<int, 3>> listed;
      Load_Structure(c, 3, kind, listed);
      Fourier.F000_Value = 40;
      fourier::Calc_Fourier_Map_FFT();
      ASSERT_FALSE(Fourier.Fourier_Error);
      const auto& g = Fourier.Fourier_SpG;
      // The whole sphere: every listed reflection's equivalents and their mates, with their
      // coefficients (structure factors from the model are consistent across equivalents).
      std::map<std::array<int, 3>, std::complex<double>> full;
      for (const auto& r : Fourier.Fourier_Reflections) {
        const std::complex<double> F = std::polar(double{r.Fo}, r.Phase * Pi / 180);
        const std::complex<double> Fc = std::polar(double{r.Fc}, r.Phase * Pi / 180);
        for (const auto& op : g.Operators) {
          const auto& R = op.Rotation;
          std::array<int, 3> e{};
          for (int j = 0; j < 3; ++j) e[j] = r.H * R[0][j] + r.K * R[1][j] + r.L * R[2][j];
          const double t = r.H * op.Translation[0] + r.K * op.Translation[1] + r.L * op.Translation[2];
          std::complex<double> coef;
          switch (kind) {
            case 1: coef = F * std::polar(1.0, -2 * Pi * t); break;
            case 2: coef = Fc * std::polar(1.0, -2 * Pi * t); break;
            case 3: coef = (F - Fc) * std::polar(1.0, -2 * Pi * t); break;
            default: coef = std::norm(F); break;
          }
          full[e] = coef;
          full[{-e[0], -e[1], -e[2]}] = std::conj(coef);
        }
      }
      const double V = Fourier.Fourier_Cell.Volume;
      double max_abs = 0;
      for (float v : Fourier.Rho) max_abs = std::max(max_abs, std::fabs(double{v}));
      for (int p = 0; p < 40; ++p) {
        const int i = (p * 7) % 16, j = (p * 5 + 3) % 16, k = (p * 11 + 1) % 16;
        double rho = 40;
        for (const auto& [h, coef] : full)
          rho += (coef * std::polar(1.0, -2 * Pi * (h[0] * i / 16.0 + h[1] * j / 16.0 + h[2] * k / 16.0))).real();
        rho /= V;
        EXPECT_NEAR(Fourier.Rho[i + 16 * (j + 16 * k)], rho, 1e-4 * max_abs) << c.symbol << " kind " << kind;
      }
      // The Fourier part has zero mean: the map's mean is F000/V.
      // (to the single-precision rounding of the transform, relative to the map's largest value)
      EXPECT_NEAR(Fourier.Rho_Average, 40 / V, 1e-5 + 1e-5 * max_abs) << c.symbol << " kind " << kind;
    }
  }
}

TEST(FourierSynthesis, FobsMapPeaksAtTheAtoms) {
  const auto& c = Structures()[0];
  std::vector<std::array<int, 3>> listed;
  Load_Structure(c, 6, 1, listed);
  Fourier.Grid_Divisions = {64, 64, 64};
  fourier::Calc_Fourier_Map_FFT();
  ASSERT_FALSE(Fourier.Fourier_Error);
  int best = 0;
  for (int i = 1; i < static_cast<int>(Fourier.Rho.size()); ++i)
    if (Fourier.Rho[i] > Fourier.Rho[best]) best = i;
  const double x = (best % 64) / 64.0, y = ((best / 64) % 64) / 64.0, z = (best / 4096) / 64.0;
  // The highest point is an image of the heavier atom (0.11, 0.23, 0.37).
  double nearest = 1;
  for (const auto& op : Fourier.Fourier_SpG.Operators) {
    const auto& R = op.Rotation;
    const double p[3] = {0.11, 0.23, 0.37};
    double d2 = 0;
    const double g[3] = {x, y, z};
    for (int i = 0; i < 3; ++i) {
      double q = R[i][0] * p[0] + R[i][1] * p[1] + R[i][2] * p[2] + op.Translation[i] - g[i];
      q -= std::round(q);
      d2 += q * q;
    }
    nearest = std::min(nearest, std::sqrt(d2));
  }
  EXPECT_LT(nearest, 1.0 / 64);
}

TEST(FourierPeaks, PeaksLieOnTheAtomsWithTheirOccupancies) {
  const auto& c = Structures()[0];
  std::vector<std::array<int, 3>> listed;
  Load_Structure(c, 8, 2, listed);
  Fourier.Grid_Divisions = {64, 64, 64};
  fourier::Calc_Fourier_Map_FFT();
  int n = 5;
  std::vector<std::array<float, 5>> peaks;
  fourier::Search_Density_Peaks(Fourier.Rho, Fourier.Grid_Divisions, Fourier.Fourier_SpG, Fourier.Fourier_Cell, n,
                                peaks);
  ASSERT_GE(n, 2);
  ASSERT_EQ(static_cast<int>(peaks.size()), n);
  // The two highest peaks are the two atoms (heavier first), each within 0.01 of an image.
  for (int a = 0; a < 2; ++a) {
    const Site& s = c.sites[a];
    double nearest = 1;
    for (const auto& op : Fourier.Fourier_SpG.Operators) {
      double d2 = 0;
      const double p[3] = {s.x, s.y, s.z};
      for (int i = 0; i < 3; ++i) {
        double q = op.Rotation[i][0] * p[0] + op.Rotation[i][1] * p[1] + op.Rotation[i][2] * p[2] + op.Translation[i] -
                   peaks[a][i];
        q -= std::round(q);
        d2 += q * q;
      }
      nearest = std::min(nearest, std::sqrt(d2));
    }
    EXPECT_LT(nearest, 0.01) << "atom " << a;
  }
  EXPECT_GT(peaks[0][3], peaks[1][3]);
  // Asking for none finds none.
  n = 0;
  fourier::Search_Density_Peaks(Fourier.Rho, Fourier.Grid_Divisions, Fourier.Fourier_SpG, Fourier.Fourier_Cell, n,
                                peaks);
  EXPECT_EQ(n, 0);
  EXPECT_TRUE(peaks.empty());
}

TEST(FourierSynthesis, WindowAndSigmaCutoffSelectReflections) {
  fourier::Init_Fourier_Settings();
  quellix::metrics::Set_Cell_From_Parameters({5, 5, 4}, {90, 90, 90}, Fourier.Fourier_Cell);  // V = 100
  quellix::spacegroups::Set_SpaceGroup("P 1", Fourier.Fourier_SpG);
  Fourier.Grid_Divisions = {8, 8, 8};
  Fourier.S_Min = 0;
  Fourier.S_Max = 0.5f;
  Fourier.Sigma_Cutoff = 3;
  auto add = [](int h, float fo, float sig, float s) {
    fourier::Fourier_Reflection r;
    r.H = h, r.Fo = fo, r.SFo = sig, r.S = s;
    Fourier.Fourier_Reflections.push_back(r);
  };
  add(1, 5, 2, 0.1f);   // 3 x 2 > 5: skipped
  add(2, 6, 2, 0.1f);   // kept
  add(3, 9, 0, 0.5f);   // s at the upper limit: kept
  add(1, 9, 0, 0.51f);  // outside the window
  fourier::Calc_Fourier_Map_FFT();
  EXPECT_EQ(Fourier.Reflections_Used, 2);
  // rho(0) = (1/V) (2 x 6 + 2 x 9).
  EXPECT_NEAR(Fourier.Rho[0], 30.0 / 100, 1e-5);
  // Scale 2 and F000 100 with V = 50 and nothing used: every point is 4.
  Fourier.Fourier_Reflections.clear();
  quellix::metrics::Set_Cell_From_Parameters({5, 5, 2}, {90, 90, 90}, Fourier.Fourier_Cell);
  Fourier.Map_Scale = 2;
  Fourier.F000_Value = 100;
  fourier::Calc_Fourier_Map_FFT();
  EXPECT_EQ(Fourier.Reflections_Used, 0);
  EXPECT_NEAR(Fourier.Rho_Max, 4, 1e-5);
  EXPECT_NEAR(Fourier.Rho_Min, 4, 1e-5);
  EXPECT_EQ(Fourier.Rho_Sigma, 0);
}

TEST(FourierGrid, AutomaticGivenAndRefusedGrids) {
  struct Case {
    std::array<float, 3> lengths;
    std::array<int, 3> abs_max;
    bool given;
    std::array<int, 3> grid_in;
    bool ok, modified;
    std::array<int, 3> grid_out;
  };
  const std::vector<Case> cases = {
      {{5.43f, 5.43f, 5.43f}, {6, 6, 6}, false, {0, 0, 0}, true, false, {32, 32, 32}},
      {{2, 2, 2}, {1, 1, 1}, false, {0, 0, 0}, true, false, {8, 8, 8}},
      {{10, 10, 10}, {12, 12, 12}, false, {0, 0, 0}, true, false, {64, 64, 64}},
      {{5, 5, 5}, {10, 10, 10}, true, {20, 20, 20}, true, true, {32, 32, 32}},
      {{5, 5, 5}, {10, 10, 10}, true, {24, 24, 24}, true, false, {32, 32, 32}},
      // No reflection: the limits are zero and the cell alone sets the grid.
      {{7.5f, 3, 1}, {0, 0, 0}, false, {0, 0, 0}, true, false, {32, 16, 8}},
      // Too large per axis, and too large in all.
      {{5, 5, 5}, {1, 1, 1}, true, {(1 << 20) + 1, 8, 8}, false, false, {(1 << 20) + 1, 8, 8}},
      {{5, 5, 5}, {1, 1, 1}, true, {1 << 20, 1 << 20, 1 << 20}, false, false, {1 << 20, 1 << 20, 1 << 20}},
      // A cell length whose axis is beyond every integer is refused as a too large axis.
      {{3.0e38f, 5, 5}, {1, 1, 1}, false, {0, 0, 0}, false, false, {0, 0, 0}},
  };
  for (const auto& c : cases) {
    auto grid = c.grid_in;
    bool modified = false;
    EXPECT_EQ(fourier::Set_Fourier_Grid(c.lengths, c.abs_max, c.given, grid, &modified), c.ok);
    EXPECT_EQ(modified, c.modified);
    EXPECT_EQ(grid, c.grid_out);
  }
}

TEST(FourierFiles, NamesFromTheFirstDotOfTheFileName) {
  struct Case {
    std::vector<std::string> args;
    std::string input, output, code, pks;
  };
  const std::vector<Case> cases = {
      {{"data"}, "data.inp", "data.fout", "data", "data.pks"},
      {{"data.inp", "result.lst"}, "data.inp", "result.lst", "data", "data.pks"},
      {{"data.inp", "result"}, "data.inp", "result.fout", "data", "data.pks"},
      {{"a.b.inp"}, "a.b.inp", "a.fout", "a", "a.pks"},
      {{"./data.inp"}, "./data.inp", "./data.fout", "./data", "./data.pks"},
      {{"../run.1/data"}, "../run.1/data.inp", "../run.1/data.fout", "../run.1/data", "../run.1/data.pks"},
  };
  for (const auto& c : cases) {
    fourier::Init_Fourier_Settings();
    fourier::Get_Fourier_File_Names(c.args);
    EXPECT_FALSE(Fourier.Fourier_Error);
    EXPECT_EQ(Fourier.Input_File_Name, c.input);
    EXPECT_EQ(Fourier.Output_File_Name, c.output);
    EXPECT_EQ(Fourier.Export_Code, c.code);
    EXPECT_EQ(Fourier.Pks_File_Name, c.pks);
  }
}

// ---- whole runs

int Run_Fourier(const fs::path& dir, const std::vector<std::string>& args) {
  return Run_Tool(dir, FOURIER_EXE, args, "", {}, true);
}

const char* Good_Control =
    "! a Fobs map\n"
    "TITL Test map of a P212121 cell\n"
    "cell 5.1 6.3 7.2 90 90 90\n"
    "spgr P 21 21 21\n"
    "four fobs sflist\n"
    "list dist 3.0 1.2 2.8\n"
    "tran matr 1 0 0\n"
    "0 1 0\n"
    "0 0 1\n"
    "f000 40\n"
    "grid 16 16 16\n"
    "file fou\n"
    "end\n";

const char* Reflections =
    "   h   k   l      Fo      Fc   Phase\n"
    "   1   1   0   10.0    9.0    45.0\n"
    "   0   1   1    5.0    5.5    90.0\n"
    "   2   1   3    4.0    4.0   -30.0\n"
    "   0   0   0    0.0    0.0     0.0\n"
    "   1   2   1   99.0   99.0     0.0\n";

TEST(FourierProgram, RunWritesListingAndMapsThatReadBack) {
  const fs::path dir = Fresh_Tool_Folder("fourier", "good");
  std::ofstream(dir / "data.inp") << Good_Control;
  std::ofstream(dir / "data.fou") << Reflections;
  ASSERT_EQ(Run_Fourier(dir, {"data"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string listing = Read_Text_File(dir / "data.fout");
  // The banner names the platform as the suite's other programs do, the box kept its width.
  EXPECT_NE(listing.find(" !****  FOURIER MAPS CALCULATION PROGRAM (Linux-version)                 ****!\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find(" !----  FOURIER  PROGRAM (Linux-version)\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("       Reflections used:        3\n"), std::string::npos) << listing;
  EXPECT_NE(listing.find("       Type: Fourier Fo     \n"), std::string::npos);
  EXPECT_NE(listing.find("Grid Dimensions:    Nx =   16   Dx =  0.062"), std::string::npos);
  EXPECT_NE(listing.find("H max =    2     H min =    0"), std::string::npos);
  // four fobs sflist lists every reflection read, whether used or not.
  EXPECT_NE(listing.find("        H   K   L     Obs-SFactor   Calc-SFactor      Phase    2sinTheta/Lambda\n"
                         "        1   1   0         10.00000       9.00000        45.000         0.12614\n"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("        2   1   3          4.00000       4.00000       330.000         0.29690\n"),
            std::string::npos);
  EXPECT_NE(listing.find("Fourier Program finished OK"), std::string::npos);
  EXPECT_NE(listing.find("test map of a p212121 cell"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "data.vts"));
  // The binary grid: 152-byte header with the grid sizes, then 16^3 values whose mean is F000/V.
  const std::string grid = Read_Text_File(dir / "data.pgrid");
  ASSERT_EQ(grid.size(), 152u + 4u * 4096u);
  std::int32_t n[3];
  std::memcpy(n, grid.data() + 96 + 16, sizeof n);
  EXPECT_EQ(n[0], 16);
  EXPECT_EQ(n[1], 16);
  EXPECT_EQ(n[2], 16);
  double sum = 0;
  for (int i = 0; i < 4096; ++i) {
    float v;
    std::memcpy(&v, grid.data() + 152 + 4 * i, 4);
    sum += v;
  }
  EXPECT_NEAR(sum / 4096, 40.0 / (5.1 * 6.3 * 7.2), 1e-5);
}

template <class T>
T At(const std::string& bytes, std::size_t offset) {
  T v{};
  std::memcpy(&v, bytes.data() + offset, sizeof v);
  return v;
}

TEST(FourierProgram, BinaryMapReadsBackSectionBySection) {
  const fs::path dir = Fresh_Tool_Folder("fourier", "bin");
  std::string control = Good_Control;
  control.insert(control.find("end\n"),
                 "atom Fe1 0.11 0.23 0.37\natom O1 0.5 0.0 0.25 1.0\nfile bin mymap\nscan 3\nlist atom\n");
  std::ofstream(dir / "data.inp") << control;
  std::ofstream(dir / "data.fou") << Reflections;
  ASSERT_EQ(Run_Fourier(dir, {"data"}), 0) << Read_Text_File(dir / "data.fout");
  // list atom: the library's atom list of the whole cell (four images of each atom in P 21 21 21)
  // stands in its own section, before the structure-factor list; the distance section follows.
  {
    const std::string listing = Read_Text_File(dir / "data.fout");
    // No atoms file, so no atom-data line; the binary map and the peaks file are named by their keywords.
    EXPECT_EQ(listing.find("Atom Data:"), std::string::npos);
    const std::vector<std::string> in_order = {
        "        HKL- F Data:  data.fou\n        Binary Data:  mymap.bin\n         Peaks Data:  data.pks\n \n",
        " !----     Atoms List in the Unit Cell",
        "        Atoms information:", "    Fe1_4      Fe       0.3900    0.7700    0.8700",
        "    O1_4       O        0.0000    0.0000    0.7500",
        " !----     Structure factors list in the reflections file",
        // list dist: the atoms merged with the peaks, then their distances (Fe1-O1 computed by hand
        // from the cell 5.1 6.3 7.2: sqrt((0.39*5.1)^2 + (0.23*6.3)^2 + (0.12*7.2)^2) = 2.6081).
        " !----     List of Distance/Angles (Atoms - Peaks)",
        "   is close to a given atom, or to ** when no atom is close to the found peak",
        "        Atoms information:", "    Distances less than  3.0000  to atom: Fe1", "(Fe1  )-(O1   ):   2.6081"};
    std::size_t at = 0;
    for (const auto& text : in_order) {
      const std::size_t found = listing.find(text, at);
      ASSERT_NE(found, std::string::npos) << text << "\n" << listing;
      at = found + text.size();
    }
  }
  // The peaks file: count, blank, header, blank and one line per peak, labels right-adjusted.
  std::ifstream pks(dir / "data.pks");
  std::vector<std::string> lines;
  for (std::string line; std::getline(pks, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 7u);
  EXPECT_EQ(lines[0], "       Number of Peaks =     3");
  EXPECT_EQ(lines[2], "       Peak    x/a       y/b       z/c      Occ      Density");
  EXPECT_EQ(lines[4].substr(0, 11), "       Pk_1");
  EXPECT_EQ(lines[6].size(), 61u);
  const std::string pgrid = Read_Text_File(dir / "data.pgrid");
  const std::string bin = Read_Text_File(dir / "mymap.bin");
  ASSERT_GT(bin.size(), 85u + 297u + 4096u * 4u);
  EXPECT_EQ(bin.substr(0, 30), "test map of a p212121 cell    ");
  EXPECT_EQ(bin.substr(80, 5), "04.06");
  EXPECT_FLOAT_EQ(At<float>(bin, 85), 5.1f);
  EXPECT_FLOAT_EQ(At<float>(bin, 93), 7.2f);
  // The map equals the exported grid; before it statistics, grid, settings, files and atoms;
  // after it the atoms and peaks of the cell.
  const std::size_t rho = bin.find(pgrid.substr(152));
  ASSERT_NE(rho, std::string::npos);
  const std::size_t merged = rho + 4 * 4096;
  ASSERT_LE(merged + 4, bin.size());
  const auto merged_count = At<std::int32_t>(bin, merged);
  EXPECT_GE(merged_count, 2);
  EXPECT_EQ(bin.size(), merged + 4 + 599u * merged_count);
  EXPECT_EQ(At<std::int32_t>(bin, rho - 64), 16);
  EXPECT_EQ(At<std::int32_t>(bin, rho - 56), 16);
  EXPECT_FLOAT_EQ(At<float>(bin, rho - 64 + 20), 0.0f);  // lower bound along a
  EXPECT_FLOAT_EQ(At<float>(bin, rho - 64 + 24), 1.0f);  // upper bound along a
  EXPECT_FLOAT_EQ(At<float>(bin, rho - 64 + 44), 1.0f / 16);
  EXPECT_NEAR(At<float>(bin, rho - 8), 40.0 / (5.1 * 6.3 * 7.2), 1e-5);
  const std::size_t vars = rho - 64 - 28;
  EXPECT_FLOAT_EQ(At<float>(bin, vars), 40.0f);
  EXPECT_EQ(At<std::int32_t>(bin, vars + 8), 1);   // Fobs
  EXPECT_EQ(At<std::int32_t>(bin, vars + 24), 3);  // peaks found
  const std::size_t files = vars - 652;
  EXPECT_EQ(bin.substr(files, 8), "data.inp");
  EXPECT_EQ(bin.substr(files + 150, 9), "mymap.bin");
  EXPECT_EQ(At<std::int32_t>(bin, files + 600), 1);  // column of h
  const std::size_t atoms = files - (4 + 2 * 599);
  ASSERT_EQ(At<std::int32_t>(bin, atoms), 2);
  EXPECT_EQ(bin.substr(atoms + 4, 3), "Fe1");
  EXPECT_EQ(bin.substr(atoms + 4 + 599, 2), "O1");
  // The structure export: four images of each atom in P212121.
  const std::string pdb = Read_Text_File(dir / "data.pdb");
  int records = 0;
  for (std::size_t p = pdb.find("ATOM"); p != std::string::npos; p = pdb.find("ATOM", p + 4)) ++records;
  EXPECT_EQ(records, 8) << pdb;
}

TEST(FourierProgram, AtomsFileGivesTheAtomsWithTheirSiteOccupancies) {
  const fs::path dir = Fresh_Tool_Folder("fourier", "atm");
  std::string control = Good_Control;
  control.insert(control.find("end\n"), "file atom model.atm\nfile bin\n");
  std::ofstream(dir / "data.inp") << control;
  std::ofstream(dir / "data.fou") << Reflections;
  std::ofstream(dir / "model.atm") << "Fe1 0.11 0.23 0.37\nO2 0.31 0.07 0.19 0.5\nMn3 0.5 0.5 0.5\n";
  ASSERT_EQ(Run_Fourier(dir, {"data"}), 0) << Read_Text_File(dir / "data.fout");
  const std::string listing = Read_Text_File(dir / "data.fout");
  EXPECT_NE(listing.find("Atoms Information"), std::string::npos);
  EXPECT_NE(listing.find("    Fe1        Fe       0.1100    0.2300    0.3700    0.0000    1.0000"), std::string::npos)
      << listing;
  EXPECT_NE(listing.find("    O2         O        0.3100    0.0700    0.1900    0.0000    1.0000"), std::string::npos);
  // Files that exist, then the binary map named by its keyword; the cell and the group are the
  // library's full reports.
  EXPECT_NE(listing.find("         Input Data:  data.inp\n        Output Data:  data.fout\n        HKL- F Data:  "
                         "data.fou\n          Atom Data:  model.atm\n        Binary Data:  data.bin\n \n"),
            std::string::npos);
  EXPECT_NE(listing.find("         a =       5.1000      b =       6.3000      c =       7.2000"), std::string::npos);
  EXPECT_NE(listing.find(" =>  Hermann-Mauguin Symbol: P 21 21 21"), std::string::npos);
  const std::string bin = Read_Text_File(dir / "data.bin");
  const std::string pgrid = Read_Text_File(dir / "data.pgrid");
  const std::size_t rho = bin.find(pgrid.substr(152));
  ASSERT_NE(rho, std::string::npos);
  const std::size_t atoms = rho - 64 - 28 - 652 - (4 + 3 * 599);
  EXPECT_EQ(At<std::int32_t>(bin, atoms), 3);
  EXPECT_EQ(bin.substr(rho - 64 - 28 - 652 + 450, 9), "model.atm");
}

TEST(FourierProgram, FailuresEndWithTheirMessageAndNonZeroStatus) {
  struct Case {
    std::string name, control;
    std::vector<std::string> args;
    std::string message;
    bool in_listing;
  };
  const std::vector<Case> cases = {
      {"unknown", "cell 5 5 5 90 90 90\ncel 5\n", {"data"}, "Unknown command name: cel ", true},
      {"cellcount", "cell 5 5 5 90 90\n", {"data"}, "Cell Parameters in Input File", true},
      {"celllong",
       "cell 5 1e30 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\n",
       {"data"},
       "Bad cell parameters: the metric tensor of these lengths is not finite",
       true},
      // An edge whose metric is finite, but which the listing's fields cannot hold.
      {"cellhuge",
       "cell 5 1e7 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\n",
       {"data"},
       "Bad cell parameters: the cell edge b is not a length within 1.0E+06 angstroms",
       true},
      {"badgroup", "cell 5 5 5 90 90 90\nspgr Q 9 9\n", {"data"}, "Message Error", true},
      {"nofour",
       "cell 5 5 5 90 90 90\nspgr P 1\nfile fou\n",
       {"data"},
       "You need give the type of Fourier synthesis",
       true},
      {"nofile",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou missing.hkl\n",
       {"data"},
       "Opening the HKL - F's Data File: missing.hkl",
       true},
      {"hugegrid",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\ngrid 1048576 1048576 1048576\nfile fou\n",
       {"data"},
       "The grid of the map is too large",
       true},
      // An index beyond the int range is no integer index: refused with its line.
      {"hugeindex",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\n",
       {"data"},
       "gives h = 1.0e30, not an integer index",
       true},
      // An index whose square is beyond the int range reads; no grid holds it.
      {"farindex",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\n",
       {"data"},
       "The grid of the map is too large",
       true},
      {"nopeaks",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\nscan 0\n",
       {"data"},
       "Number of peaks to found is zero",
       true},
      {"negpeaks",
       "cell 5 5 5 90 90 90\nscan -4\n",
       {"data"},
       "You need indicate the number of peaks to found...",
       true},
      {"hugepeaks",
       "cell 5 5 5 90 90 90\nscan 3.0e30\n",
       {"data"},
       "You need indicate the number of peaks to found...",
       true},
      {"atomnoname", "cell 5 5 5 90 90 90\nfile atom\n", {"data"}, "Opening the ATM Data File: ", true},
      {"atomandlines",
       "cell 5 5 5 90 90 90\natom O1 0 0 0\nfile atom data.fou\n",
       {"data"},
       "Atom command incompatible with atoms file",
       true},
      {"atomfilebad",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\nfile atom data.fou\n",
       {"data"},
       "In coordinates of the atom",
       true},
      {"listone", "cell 5 5 5 90 90 90\nlist dist 2.0\n", {"data"}, "In List Dist values", true},
      // The third number is the distance out to which angles are listed: a negative one listed none.
      {"listangle",
       "cell 5 5 5 90 90 90\nlist dist 1 3 -30\n",
       {"data"},
       " => Message Error: In List Dist values: the distance of the angles is negative\n => at line 2 of data.inp: "
       "list dist 1 3 -30",
       true},
      {"listword", "cell 5 5 5 90 90 90\nlist bonds\n", {"data"}, "In List command...", true},
      {"tranrows",
       "cell 5 5 5 90 90 90\ntran matr\n1 0 0\n0 1\n",
       {"data"},
       "Invalid format for transformation U matrix",
       true},
      {"tranend", "cell 5 5 5 90 90 90\ntran matr 1 0 0\n0 1 0\n", {"data"}, "Reading the Matrix...", true},
      {"trancount", "cell 5 5 5 90 90 90\ntran matr 1 0\n", {"data"}, "In U transformation matrix", true},
      {"badatom", "cell 5 5 5 90 90 90\natom 12 0 0 0\n", {"data"}, "Name of the atom not found", true},
      // A '/' ends a line's numbers: "1/2" was no occupancy, "90/2" no angle, "1 0 0 1/2" the row 1 0 0.
      {"atomslash",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\natom O1 0 0 0 1/2\n",
       {"data"},
       " => Message Error: A '/' ends the numbers of the atom line\n => at line 5 of data.inp: atom O1 0 0 0 1/2",
       true},
      {"listslash",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\nlist dist 1 3 90/2\n",
       {"data"},
       "A '/' ends the numbers of the list line",
       true},
      {"translash",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\ntran matr 1 0 0 1/2\n0 1 0\n0 0 1\n",
       {"data"},
       "A '/' ends the numbers of the tran line",
       true},
      {"binfolder",
       "cell 5 5 5 90 90 90\nspgr P 1\nfour fobs\nfile fou\nfile bin nodir/map.bin\n",
       {"data"},
       "Opening the Binary File: nodir/map.bin",
       true},
      {"missing", "", {"absent"}, "Input Control File does not exist", false},
      {"args", "", {"x", "y", "z"}, "Wrong arguments in command line", false},
      // No argument: the prompt, and a blank answer (no input) ends the run before any file.
      {"prompt", "", {}, " Input Data File (.inp): ", false},
  };
  for (const auto& c : cases) {
    const fs::path dir = Fresh_Tool_Folder("fourier", c.name);
    if (!c.control.empty()) std::ofstream(dir / "data.inp") << c.control;
    std::ofstream(dir / "data.fou") << Reflections;
    if (c.name == "hugeindex")
      std::ofstream(dir / "data.fou") << "   h   k   l      Fo      Fc   Phase\n"
                                      << "   1.0e30   1   0   10.0    9.0    45.0\n"
                                      << "   1   -3e9   0   10.0    9.0    45.0\n"
                                      << "   1   1   2.2e9   10.0    9.0    45.0\n"
                                      << Reflections;
    if (c.name == "farindex")
      std::ofstream(dir / "data.fou") << "   h   k   l      Fo      Fc   Phase\n"
                                      << "   0   2   596744   12.9    12.9    0.0\n"
                                      << Reflections;
    EXPECT_NE(Run_Fourier(dir, c.args), 0) << c.name;
    const std::string text = Read_Text_File(c.in_listing ? dir / "data.fout" : dir / "screen.txt");
    EXPECT_NE(text.find(c.message), std::string::npos) << c.name << "\n" << text;
    EXPECT_NE(text.find("Fourier Program finished in Error"), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(dir / "data.pgrid")) << c.name;
    EXPECT_FALSE(fs::exists(dir / "data.vts")) << c.name;
    EXPECT_FALSE(fs::exists(dir / "data.pdb")) << c.name;
  }
}

}  // namespace

namespace {

// Maps against an independent synthesis (gemmi's structure factors of the whole sphere summed by
// numpy's FFT, scripts/examples/make_fourier_example.py): the shipped P 21 21 21 example, and C 2/c and
// F m -3 m, whose reflection files hold one reflection of each class of equivalents.
void Expect_Map_Matches_Reference(const fs::path& inputs, const std::string& name, int n, const fs::path& dir) {
  SCOPED_TRACE(name);
  for (const std::string ext : {".inp", ".fou"}) fs::copy_file(inputs / (name + ext), dir / (name + ext));
  ASSERT_EQ(Run_Fourier(dir, {name}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string grid = Read_Text_File(dir / (name + ".pgrid"));
  ASSERT_EQ(grid.size(), 152u + 4u * n * n * n);
  const auto value = [&](int i, int j, int k) {
    return At<float>(grid, 152 + 4 * (i + n * (j + static_cast<std::size_t>(n) * k)));
  };
  std::ifstream ref(fs::path(TARNVALE_TEST_DATA) / "fourier" / (name + "_map.txt"));
  ASSERT_TRUE(ref);
  std::vector<std::array<double, 4>> points, images;  // images: atom number, x, y, z
  double max_ref = 0, mean_ref = 0;
  for (std::string line; std::getline(ref, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    if (line.rfind("max", 0) == 0) {
      std::string w;
      in >> w >> max_ref;
    } else if (line.rfind("mean", 0) == 0) {
      std::string w;
      in >> w >> mean_ref;
    } else if (line.rfind("image", 0) == 0) {
      std::string w;
      std::array<double, 4> p{};
      in >> w >> p[0] >> p[1] >> p[2] >> p[3];
      images.push_back(p);
    } else {
      std::array<double, 4> p{};
      in >> p[0] >> p[1] >> p[2] >> p[3];
      points.push_back(p);
    }
  }
  ASSERT_EQ(points.size(), 400u);
  for (const auto& p : points)
    EXPECT_NEAR(value(static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2])), p[3], 1e-4 * max_ref)
        << p[0] << " " << p[1] << " " << p[2];
  double sum = 0, mx = -1e30;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        sum += value(i, j, k);
        mx = std::max(mx, double{value(i, j, k)});
      }
  EXPECT_NEAR(mx, max_ref, 1e-4 * max_ref);
  EXPECT_NEAR(sum / (n * n * n), mean_ref, 1e-5 * max_ref);
  // The two highest peaks lie on the two atoms, each coordinate within 0.01 of an image.
  std::ifstream pks(dir / (name + ".pks"));
  std::vector<std::string> lines;
  for (std::string line; std::getline(pks, line);) lines.push_back(line);
  ASSERT_GE(lines.size(), 6u);
  std::set<int> found;
  for (int a = 0; a < 2; ++a) {
    std::istringstream in(lines[4 + a]);
    std::string label;
    double x[3];
    in >> label >> x[0] >> x[1] >> x[2];
    double best = 1;
    int atom = 0;
    for (const auto& image : images) {
      double worst = 0;
      for (int c = 0; c < 3; ++c) {
        double d = image[c + 1] - x[c];
        d -= std::round(d);
        worst = std::max(worst, std::fabs(d));
      }
      if (worst < best) best = worst, atom = static_cast<int>(image[0]);
    }
    EXPECT_LT(best, 0.01) << lines[4 + a];
    found.insert(atom);
  }
  EXPECT_EQ(found.size(), 2u) << "both peaks on one atom";
}

TEST(FourierProgram, CentredGroupsMatchTheirReferenceMaps) {
  const fs::path inputs = fs::path(TARNVALE_TEST_DATA) / "fourier";
  Expect_Map_Matches_Reference(inputs, "c2c", 64, Fresh_Tool_Folder("fourier", "c2c"));
  Expect_Map_Matches_Reference(inputs, "fm3m", 32, Fresh_Tool_Folder("fourier", "fm3m"));
}

TEST(FourierProgram, ShippedExampleMatchesTheReferenceMap) {
  const fs::path examples = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples" / "fourier";
  const fs::path dir = Fresh_Tool_Folder("fourier", "example");
  Expect_Map_Matches_Reference(examples, "p212121", 64, dir);
}

}  // namespace

namespace {

// A density file: heading, counts, limits and axes rows, heading, values eight to a line.
std::string Mem_File(const std::array<int, 3>& counts, const std::array<std::array<float, 5>, 3>& rows,
                     const std::vector<float>& values) {
  using quellix::system::Write_Format;
  std::string text =
      "density from a maximum-entropy run\n" + Write_Format("(3i4)", counts[0], counts[1], counts[2]) + "\n";
  for (const auto& r : rows) text += Write_Format("(2f6.3,2x,3f6.3)", r[0], r[1], r[2], r[3], r[4]) + "\n";
  text += "values\n" + Write_Format("(8e10.3)", values) + "\n";
  return text;
}

std::string Mem_Control(const std::string& group, const std::string& file) {
  return "cell 5 5 5 90 90 90\nspgr " + group + "\nfour fobs mem " + file + "\nfile bin\n";
}

TEST(FourierMemDensity, HalfCellIsFilledFromTheSymmetryAndAxesArePermuted) {
  const fs::path dir = Fresh_Tool_Folder("fourier", "mem");
  // P -1, half cell along a on a 4 x 8 x 8 block; values numbered by their file position.
  std::vector<float> values(4 * 8 * 8);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1.0f + static_cast<float>(i);
  std::ofstream(dir / "Half.MEM") << Mem_File({4, 8, 8}, {{{0, 0.5f, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 0, 1}}},
                                              values);
  std::ofstream(dir / "data.inp") << Mem_Control("P -1", "Half.MEM");
  ASSERT_EQ(Run_Fourier(dir, {"data"}), 0) << Read_Text_File(dir / "data.fout");
  const std::string grid = Read_Text_File(dir / "data.pgrid");
  ASSERT_EQ(grid.size(), 152u + 4u * 512u);
  const auto rho = [&](int i, int j, int k) { return At<float>(grid, 152 + 4 * (i + 8 * (j + 8 * k))); };
  for (int k = 0; k < 8; ++k)
    for (int j = 0; j < 8; ++j) {
      for (int i = 0; i < 4; ++i) EXPECT_EQ(rho(i, j, k), values[i + 4 * (j + 8 * k)]);
      // (x, y, z) -> (-x, -y, -z): the image of i = 1..3 fills 8 - i.
      for (int i = 1; i < 4; ++i) EXPECT_EQ(rho(8 - i, (8 - j) % 8, (8 - k) % 8), rho(i, j, k)) << i << j << k;
    }
  // Upper limits all 1 after the fill.
  const std::string bin = Read_Text_File(dir / "data.bin");
  const std::size_t r0 = bin.find(grid.substr(152));
  ASSERT_NE(r0, std::string::npos);
  EXPECT_FLOAT_EQ(At<float>(bin, r0 - 64 + 24), 1.0f);

  // Rows 0 1 0 / 1 0 0 / 0 0 1 with counts 8 8 4: file axis 1 runs along b, axis 2 along a.
  const fs::path dir2 = Fresh_Tool_Folder("fourier", "memperm");
  std::ofstream(dir2 / "p.mem") << Mem_File({8, 8, 4}, {{{0, 1, 0, 1, 0}, {0, 1, 1, 0, 0}, {0, 0.5f, 0, 0, 1}}},
                                            values);
  std::ofstream(dir2 / "data.inp") << Mem_Control("P 1", "p.mem");
  ASSERT_EQ(Run_Fourier(dir2, {"data"}), 0) << Read_Text_File(dir2 / "data.fout");
  const std::string grid2 = Read_Text_File(dir2 / "data.pgrid");
  ASSERT_EQ(grid2.size(), 152u + 4u * 8 * 8 * 8);
  // Map (i, j, k) = file (j, i, k); in P 1 the half cell along c is not filled.
  const auto rho2 = [&](int i, int j, int k) { return At<float>(grid2, 152 + 4 * (i + 8 * (j + 8 * k))); };
  EXPECT_EQ(rho2(3, 5, 2), values[5 + 8 * (3 + 8 * 2)]);
  EXPECT_EQ(rho2(5, 3, 6), 0.0f);
}

// An image just below 1 rounds to the grid count along its axis: on a periodic map that is the
// point at 0 of the axis, and the fill takes it there. In P 31 with half a cell along a and c on
// 16 points, the point (0, j/16, 5/16) has the image (j/16, 0, 0.979) by -x+y, -x, z+2/3: for
// j = 8 to 15 the only image to reach (j, 0, 0), which would stay empty without it.
TEST(FourierMemDensity, ImageJustBelowOneFillsThePointAtZero) {
  const fs::path dir = Fresh_Tool_Folder("fourier", "memwrap");
  std::vector<float> values(8 * 16 * 8);
  for (std::size_t i = 0; i < values.size(); ++i) values[i] = 1.0f + static_cast<float>(i);
  std::ofstream(dir / "d.mem") << Mem_File({8, 16, 8}, {{{0, 0.5f, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 0.5f, 0, 0, 1}}},
                                           values);
  std::ofstream(dir / "data.inp") << "cell 5 5 8 90 90 120\nspgr P 31\nfour fobs mem d.mem\nfile bin\n";
  ASSERT_EQ(Run_Fourier(dir, {"data"}), 0) << Read_Text_File(dir / "data.fout");
  const std::string grid = Read_Text_File(dir / "data.pgrid");
  ASSERT_EQ(grid.size(), 152u + 4u * 16 * 16 * 16);
  const auto rho = [&](int i, int j, int k) { return At<float>(grid, 152 + 4 * (i + 16 * (j + 16 * k))); };
  for (int j = 8; j < 16; ++j) EXPECT_EQ(rho(j, 0, 0), values[0 + 8 * (j + 16 * 5)]) << j;
}

TEST(FourierMemDensity, FilesOutsideTheFormatAreRefused) {
  struct Case {
    std::string name;
    std::array<int, 3> counts;
    std::array<std::array<float, 5>, 3> rows;
    int values;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"notperm",
       {8, 8, 8},
       {{{0, 1, 1, 1, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 0, 1}}},
       512,
       "The axes matrix of the density file is not a permutation matrix"},
      {"unequal",
       {8, 16, 8},
       {{{0, 1, 0, 1, 0}, {0, 1, 1, 0, 0}, {0, 1, 0, 0, 1}}},
       1024,
       "The density file exchanges axes of different grid counts"},
      {"zeroupper",
       {8, 8, 8},
       {{{0, 0, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 0, 1}}},
       512,
       "Upper limits of the density file must be positive"},
      {"short", {8, 8, 8}, {{{0, 1, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 0, 1}}}, 100, "ends before its 512 values"},
      // The grid bound is what the .vts writer takes (178956970 points): a block just within it
      // is taken (and found short), one just beyond it is refused before any value is read.
      {"atbound",
       {9999, 8948, 2},
       {{{0, 1, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 0, 1}}},
       100,
       "ends before its 178942104 values"},
      {"beyondbound",
       {9999, 8949, 2},
       {{{0, 1, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 0, 1}}},
       100,
       "The grid of the map is too large: at most 1048576 points per axis and 178956970 in all"},
  };
  for (const auto& c : cases) {
    const fs::path dir = Fresh_Tool_Folder("fourier", "mem" + c.name);
    std::ofstream(dir / "d.mem") << Mem_File(c.counts, c.rows, std::vector<float>(c.values, 1.0f));
    std::ofstream(dir / "data.inp") << Mem_Control("P 1", "d.mem");
    EXPECT_NE(Run_Fourier(dir, {"data"}), 0) << c.name;
    const std::string listing = Read_Text_File(dir / "data.fout");
    EXPECT_NE(listing.find(c.message), std::string::npos) << c.name << "\n" << listing;
    EXPECT_FALSE(fs::exists(dir / "data.pgrid")) << c.name;
  }
  // An upper limit so small that its fill factor is beyond every integer makes the grid too large.
  {
    const fs::path dir = Fresh_Tool_Folder("fourier", "memtiny");
    std::string text =
        Mem_File({8, 8, 8}, {{{0, 1, 1, 0, 0}, {0, 1, 0, 1, 0}, {0, 1, 0, 0, 1}}}, std::vector<float>(512, 1.0f));
    const std::string first_row = " 0.000 1.000   1.000 0.000 0.000";
    const std::size_t at = text.find(first_row);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, first_row.size(), " 0.0001.E-30   1.000 0.000 0.000");
    std::ofstream(dir / "d.mem") << text;
    std::ofstream(dir / "data.inp") << Mem_Control("P 1", "d.mem");
    EXPECT_NE(Run_Fourier(dir, {"data"}), 0);
    const std::string listing = Read_Text_File(dir / "data.fout");
    EXPECT_NE(listing.find("The grid of the map is too large"), std::string::npos) << listing;
  }
  // A name with capitals is taken as written; a missing file is reported.
  const fs::path dir = Fresh_Tool_Folder("fourier", "memmissing");
  std::ofstream(dir / "data.inp") << Mem_Control("P 1", "dens.mem");
  std::ofstream(dir / "Dens.mem") << "x\n";
  EXPECT_NE(Run_Fourier(dir, {"data"}), 0);
  EXPECT_NE(Read_Text_File(dir / "data.fout").find("File with Maximum Entropy Density doesn't exist!"),
            std::string::npos);
}

// Inputs the program refuses: the reason on the screen as in the listing, a control file's line
// named with it, the status 1, the inputs as they were and no map file.
TEST(FourierProgram, RefusedInputsGiveTheirReasonOnTheScreen) {
  struct Case {
    std::string name, control_insert, reflections;
    std::vector<std::string> args;
    std::vector<std::string> screen;  // texts on the screen, in the listing too unless it was not opened
  };
  const std::string header = "   h   k   l      Fo      Fc   Phase\n";
  const std::vector<Case> cases = {
      // The peak count sizes the peak list: above its limit it is refused with its line.
      {"scan",
       "scan 100000000\n",
       Reflections,
       {"data"},
       {"You need indicate the number of peaks to found... (from 0 to 100000)",
        " => at line 13 of data.inp: scan 100000000"}},
      // The grid rule raises 540 x 540 x 600 to 1024 x 1024 x 1024, beyond the bound of all points.
      {"grid",
       "grid 540 540 600\n",
       Reflections,
       {"data"},
       {"The grid of the map is too large: at most 1048576 points per axis and 178956970 in all; every axis is "
        "raised to a power of two, so the grid 540 x 540 x 600 becomes 1024 x 1024 x 1024"}},
      // A reflection file with no reflection, empty or of its heading alone.
      {"empty", "", "", {"data"}, {"The reflection file data.fou holds no reflection"}},
      {"heading", "", header, {"data"}, {"The reflection file data.fou holds no reflection"}},
      // No reflection inside the window: the map would be flat.
      {"window",
       "refl smax 0.01\n",
       Reflections,
       {"data"},
       {"No reflection of data.fou lies within the sin(theta)/lambda window and the sigma cut-off"}},
      // A lower limit or a sigma cut-off without an upper limit, which stays 0: the missing limit
      // is named, not the data.
      {"smin_alone",
       "refl smin 0.05\n",
       Reflections,
       {"data"},
       {"The reflection limits give no upper limit of sin(theta)/lambda: a \"refl smin\" or \"refl sigm\" line "
        "needs \"refl smax\" or \"refl sran\" beside it",
        " => at line 13 of data.inp: refl smin 0.05"}},
      {"sigm_alone",
       "refl sigm 2\n",
       Reflections,
       {"data"},
       {"The reflection limits give no upper limit of sin(theta)/lambda", " => at line 13 of data.inp: refl sigm 2"}},
      // Numbers no map can take, named with their line: beyond 1e15 or not finite, in any column
      // the map is made of (Fo, the phase, A and B of a file of A and B columns).
      {"fo_1e30",
       "",
       header + "   1   1   0   10.0    9.0    45.0\n   0   1   1    1e30    5.5    90.0\n",
       {"data"},
       {"The reflection file data.fou gives Fo = 1e30, not a finite number or beyond 1e15, the most a map can take",
        " => at line 3 of data.fou:    0   1   1    1e30    5.5    90.0"}},
      {"fo_1e38",
       "",
       header + "   1   1   0   -1.0E38    9.0    45.0\n",
       {"data"},
       {"gives Fo = -1.0E38, not a finite number", " => at line 2 of data.fou:    1   1   0   -1.0E38    9.0    45.0"}},
      {"fo_nan",
       "",
       header +
           "   1   1   0   10.0    9.0    45.0\n   2   1   3    4.0    4.0   -30.0\n   0   1   1    nan    5.5    90.0\n",
       {"data"},
       {"gives Fo = nan, not a finite number", " => at line 4 of data.fou:    0   1   1    nan    5.5    90.0"}},
      {"phase_inf",
       "",
       header + "   0   1   1    5.0    5.5    -inf\n",
       {"data"},
       {"gives phase = -inf, not a finite number", " => at line 2 of data.fou:    0   1   1    5.0    5.5    -inf"}},
      {"b_infinity",
       "form h k l a b fo\n",
       "   1   1   0   3.0   Infinity   10.0\n",
       {"data"},
       {"gives B = Infinity, not a finite number", " => at line 1 of data.fou:    1   1   0   3.0   Infinity   10.0"}},
      // A d exponent reads as the free-format decoder reads it: 1d20 is beyond 1e15, and so is
      // a number just above it.
      {"fo_1d20",
       "",
       header + "   1   1   0   1d20    9.0    45.0\n",
       {"data"},
       {"gives Fo = 1d20, not a finite number or beyond 1e15", " => at line 2 of data.fou:    1   1   0   1d20"}},
      {"fo_above_1e15",
       "",
       header + "   1   1   0   1.000001e15    9.0    45.0\n",
       {"data"},
       {"gives Fo = 1.000001e15, not a finite number or beyond 1e15"}},
      // A word that is no number where the layout has a number, not read as 0 nor left out.
      {"phase_word",
       "",
       header + "   1   1   0   10.0    9.0    45.0\n   0   1   1    5.0    5.5    abc\n",
       {"data"},
       {"The reflection file data.fou gives phase = abc, not a number",
        " => at line 3 of data.fou:    0   1   1    5.0    5.5    abc"}},
      {"phase_glued",
       "",
       header + "   0   1   1    5.0    5.5    90.0x\n",
       {"data"},
       {"gives phase = 90.0x, not a number", " => at line 2 of data.fou:    0   1   1    5.0    5.5    90.0x"}},
      {"fo_word",
       "",
       header + "   1   1   0   10.0    9.0    45.0\n   2   1   3    four    4.0   -30.0\n",
       {"data"},
       {"gives Fo = four, not a number", " => at line 3 of data.fou:    2   1   3    four    4.0   -30.0"}},
      // Indices that are not integers, not truncated.
      {"index_fraction",
       "",
       header + "   1   1   0   10.0    9.0    45.0\n   0  1.5   1    5.0    5.5    90.0\n",
       {"data"},
       {"gives k = 1.5, not an integer index", " => at line 3 of data.fou:    0  1.5   1    5.0    5.5    90.0"}},
      // Indices within the int range that single precision does not hold: no float-to-int overflow.
      {"index_beyond_single_precision",
       "",
       header + "   1   1   0   10.0    9.0    45.0\n   0 2147483647   1    5.0    5.5    90.0\n",
       {"data"},
       {"gives k = 2147483647, not an integer index",
        " => at line 3 of data.fou:    0 2147483647   1    5.0    5.5    90.0"}},
      // F(000) and the scale of a map: finite numbers, not 0.
      {"f000_nan",
       "f000 nan\n",
       Reflections,
       {"data"},
       {"F000 Parameters in Input File: F000 = nan is not a finite number", " => at line 13 of data.inp: f000 nan"}},
      {"f000_scale_inf",
       "f000 40 inf\n",
       Reflections,
       {"data"},
       {"F000 Parameters in Input File: the scale = inf is not a finite number",
        " => at line 13 of data.inp: f000 40 inf"}},
      // A listing that cannot be made: its name and the system's reason.
      {"listing",
       "",
       Reflections,
       {"data", "nodir/out"},
       {"Opening the Output File: nodir/out.fout (No such file or directory)"}},
  };
  for (const auto& c : cases) {
    const fs::path dir = Fresh_Tool_Folder("fourier", "refused_" + c.name);
    std::string control = Good_Control;
    control.insert(control.find("end\n"), c.control_insert);
    std::ofstream(dir / "data.inp") << control;
    std::ofstream(dir / "data.fou") << c.reflections;
    EXPECT_EQ(Run_Fourier(dir, c.args), 1) << c.name;
    const std::string screen = Read_Text_File(dir / "screen.txt");
    const bool listed = fs::exists(dir / "data.fout");
    EXPECT_EQ(listed, c.name != "listing") << c.name;
    const std::string listing = listed ? Read_Text_File(dir / "data.fout") : screen;
    for (const auto& text : c.screen) {
      EXPECT_NE(screen.find(text), std::string::npos) << c.name << "\n" << screen;
      EXPECT_NE(listing.find(text), std::string::npos) << c.name << "\n" << listing;
    }
    EXPECT_NE(listing.find("Fourier Program finished in Error"), std::string::npos) << c.name;
    EXPECT_EQ(Read_Text_File(dir / "data.inp"), control) << c.name;
    EXPECT_EQ(Read_Text_File(dir / "data.fou"), c.reflections) << c.name;
    for (const char* map : {"data.pgrid", "data.vts", "data.pdb", "data.bin"})
      EXPECT_FALSE(fs::exists(dir / map)) << c.name;
  }
}

// Numbers as the free-format decoder reads them: a d exponent is an e (a phase of 1.8d2 gives
// the map of 180 degrees), the largest magnitude a map takes, 1e15, is taken, and a line among
// the reflections that is none is named in the listing as left out.
TEST(FourierProgram, ReflectionNumbersReadAsTheFreeFormatDecoderReadsThem) {
  const auto run = [](const std::string& name, const std::string& reflections) {
    const fs::path dir = Fresh_Tool_Folder("fourier", "numbers_" + name);
    std::ofstream(dir / "data.inp") << Good_Control;
    std::ofstream(dir / "data.fou") << reflections;
    EXPECT_EQ(Run_Fourier(dir, {"data"}), 0) << name << "\n" << Read_Text_File(dir / "screen.txt");
    return dir;
  };
  const std::string header = "   h   k   l      Fo      Fc   Phase\n";
  const std::string rest = "   0   1   1    5.0    5.5    90.0\n   2   1   3    4.0    4.0   -30.0\n";
  const fs::path plain = run("plain", header + "   1   1   0   10.0    9.0    180.0\n" + rest);
  const fs::path exponent = run("exponent", header + "   1   1   0   1.0D1    9.0    1.8d2\n" + rest);
  EXPECT_EQ(Read_Text_File(exponent / "data.pgrid"), Read_Text_File(plain / "data.pgrid"));
  const fs::path largest = run("largest", header + "   1   1   0   1e15    9.0    180.0\n" + rest);
  EXPECT_NE(Read_Text_File(largest / "data.fout").find("Reflections used:        3"), std::string::npos);
  const fs::path gap = run("gap", header + "   1   1   0   10.0    9.0    180.0\n   0   1\n" + rest);
  const std::string listing = Read_Text_File(gap / "data.fout");
  EXPECT_NE(listing.find(" => Line 3 of data.fou is no reflection (no numbers for h, k and l, or fewer than five) "
                         "and is left out:    0   1"),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("Reflections used:        3"), std::string::npos);
}

// Without the memory a run needs, the failed allocation ends it in error with its reason, and
// the map files of an earlier run are left as they were. (The address-space cap stops the
// sanitizers' own start.)
TEST(FourierProgram, FailedAllocationEndsTheRunWithItsReason) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer build cannot run under an address-space cap";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  GTEST_SKIP() << "a sanitizer build cannot run under an address-space cap";
#endif
#endif
  const fs::path dir = Fresh_Tool_Folder("fourier", "memory");
  std::string control = Good_Control;
  control.replace(control.find("grid 16 16 16"), 13, "grid 128 128 256");
  std::ofstream(dir / "data.inp") << control;
  std::ofstream(dir / "data.fou") << Reflections;
  for (const char* map : {"data.pgrid", "data.vts", "data.pdb"}) std::ofstream(dir / map) << "an earlier map\n";
  // 75 MB hold the map and its transform (12 bytes a point), not the map files' 16 bytes a point.
  const pid_t pid = ::fork();
  if (pid == 0) {
    const rlimit cap{75u << 20, 75u << 20};
    if (::setrlimit(RLIMIT_AS, &cap) != 0 || ::chdir(dir.c_str()) != 0 || !std::freopen("screen.txt", "w", stdout))
      ::_exit(127);
    ::execl(FOURIER_EXE, FOURIER_EXE, "data", static_cast<char*>(nullptr));
    ::_exit(127);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::string screen = Read_Text_File(dir / "screen.txt");
  EXPECT_NE(screen.find(" => Message Error: Not enough memory for the map files"), std::string::npos) << screen;
  EXPECT_NE(Read_Text_File(dir / "data.fout").find("Fourier Program finished in Error"), std::string::npos);
  for (const char* map : {"data.pgrid", "data.vts", "data.pdb"})
    EXPECT_EQ(Read_Text_File(dir / map), "an earlier map\n") << map;
  EXPECT_EQ(Read_Text_File(dir / "data.inp"), control);
}

// A map file that cannot be written ends the run in error with the writer's reason in the
// listing and on the screen, and leaves the map files after it unwritten.
TEST(FourierProgram, MapWriterReasonIsShownOnTheScreen) {
  struct Case {
    std::string name;
    std::string reason;
  };
  const std::vector<Case> cases = {
      // data.vts is a folder: the writer cannot open it.
      {"vtsfolder", "Writing the map files data.vts, .pdb and .pgrid: Error opening the file: data.vts"},
      // data.vts leads to a device that takes no byte: the writer's write fails.
      {"vtsfull", "Writing the map files data.vts, .pdb and .pgrid: Error writing the file: data.vts"},
  };
  for (const auto& c : cases) {
    const fs::path dir = Fresh_Tool_Folder("fourier", c.name);
    std::ofstream(dir / "data.inp") << Good_Control;
    std::ofstream(dir / "data.fou") << Reflections;
    if (c.name == "vtsfolder") fs::create_directory(dir / "data.vts");
    if (c.name == "vtsfull") {
      if (!fs::exists("/dev/full")) continue;
      fs::create_symlink("/dev/full", dir / "data.vts");
    }
    EXPECT_EQ(Run_Fourier(dir, {"data"}), 1) << c.name;
    const std::string screen = Read_Text_File(dir / "screen.txt");
    EXPECT_NE(screen.find(" => Message Error: " + c.reason), std::string::npos) << c.name << "\n" << screen;
    const std::string listing = Read_Text_File(dir / "data.fout");
    EXPECT_NE(listing.find(c.reason), std::string::npos) << c.name << "\n" << listing;
    EXPECT_NE(listing.find("Fourier Program finished in Error"), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(dir / "data.pdb")) << c.name;
    EXPECT_FALSE(fs::exists(dir / "data.pgrid")) << c.name;
  }
}

}  // namespace
