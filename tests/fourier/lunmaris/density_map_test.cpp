// Density maps: maps written by the console program loaded with their cell, group, atoms,
// peaks and statistics, the closed grid, the refusals of broken files and ASCII maps converted.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "bondvalence/bv_atom_list.h"
#include "bondvalence/bv_maps.h"
#include "bondvalence/bv_pair_tables.h"
#include "density_map.h"
#include "densitymaps/rho_statistics.h"
#include "fourier_input.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "../../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using namespace lunmaris;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// A suite directory holding the console program under its own name.
std::string Suite_With_Fourier() {
  const fs::path suite = Fresh_Tool_Folder("lunmaris", "suite");
  fs::create_symlink(FOURIER_EXE, suite / "fourier");
  return suite.string();
}

void Fresh() {
  Hooks = Lunmaris_Hooks{};
  Init_Program_State();
  Init_Map_View();
  Input.Inp_Atoms = {};
  Last_Message.clear();
}

struct Group_Case {
  const char* name;
  const char* control;
  const char* reflections;
  const char* symbol;  // Hermann-Mauguin symbol of the loaded group
  int multiplicity;
  float a, gamma;
  int atoms;
};

const Group_Case Groups[] = {
    {"p212121",
     "title Orthorhombic test\ncell 5.1 6.3 7.2 90 90 90\nspgr P 21 21 21\nfour fobs\ngrid 16 16 16\n"
     "atom O1 0.1 0.2 0.3\natom C1 0.3 0.1 0.4\nfile fou data.fou\nform h k l fo fc ph\nfile bin\nscan 4\nend\n",
     "1 1 0 10 9 45\n0 1 1 5 5.5 90\n2 1 3 4 4 -30\n1 2 1 9 9 0\n3 0 1 6 6 120\n", "P 21 21 21", 4, 5.1f, 90, 2},
    {"c2c",
     "title Monoclinic test\ncell 9.8 8.9 5.3 90 105.6 90\nspgr C 2/c\nfour fobs\ngrid 16 16 8\n"
     "atom Si1 0.3 0.1 0.25\nfile fou data.fou\nform h k l fo fc ph\nfile bin\nscan 3\nend\n",
     "1 1 0 10 9 0\n2 0 0 5 5.5 180\n1 1 1 4 4 0\n0 2 2 9 9 180\n3 1 -2 6 6 0\n", "C 2/c", 8, 9.8f, 90, 1},
    {"fm3m",
     "title Cubic test\ncell 5.64 5.64 5.64 90 90 90\nspgr F m -3 m\nfour fobs\ngrid 16 16 16\n"
     "atom Na1 0 0 0\natom Cl1 0.5 0.5 0.5\nfile fou data.fou\nform h k l fo fc ph\nfile bin\nscan 2\nend\n",
     "1 1 1 10 9 0\n2 0 0 25 25 0\n2 2 0 18 18 0\n3 1 1 6 6 180\n2 2 2 12 12 0\n", "F m -3 m", 192, 5.64f, 90, 2},
};

TEST(DensityMapLoading, MapsOfTheConsoleProgramLoadWithTheirModel) {
  const std::string suite = Suite_With_Fourier();
  for (const auto& c : Groups) {
    const fs::path dir = Fresh_Tool_Folder("lunmaris", c.name);
    std::ofstream(dir / "data.inp") << c.control;
    std::ofstream(dir / "data.fou") << c.reflections;
    Fresh();
    State.Suite_Dir = suite;
    State.Inp_File = (dir / "data.inp").string();
    State.Input_Kind = 0;
    {
      std::ifstream in(State.Inp_File);
      Read_Fourier_Input(in);
    }
    State.Input_Modified = true;
    Load_Density_Map();
    ASSERT_FALSE(State.Error_Flag) << c.name << ": " << Last_Message;
    EXPECT_TRUE(State.Fourier_Done);
    EXPECT_TRUE(State.Input_Modified) << "a run saves nothing, so the edits stay marked";
    EXPECT_EQ(State.Bin_File, (dir / "data.bin").string());
    EXPECT_EQ(State.Inp_File, (dir / "data.inp").string());
    EXPECT_EQ(Map.Map_Version, "04.06");
    EXPECT_FLOAT_EQ(Input.Inp_Cell.Lengths[0], c.a) << c.name;
    EXPECT_GT(Input.Inp_Cell.Volume, 0);
    EXPECT_EQ(std::string(quellix::strings::Trim_Right(Map.Map_SpG.HM_Symbol)), c.symbol) << c.name;
    EXPECT_EQ(Map.Map_SpG.Multiplicity, c.multiplicity) << c.name;
    // The peaks replace the atoms: the atoms merged with the peaks found.
    EXPECT_GT(Input.Peak_Count, 0) << c.name;
    EXPECT_GE(Input.Inp_Atoms.Natoms, Input.Peak_Count) << c.name;
    const auto& g = Input.Inp_Grid;
    ASSERT_EQ(Map.Rho.n1, g[0]);
    ASSERT_EQ(Map.Rho_Ext.n3, g[2] + 1);
    // Statistics stored by the console program are those of the map read.
    quellix::densitymaps::Rho_Statistics stats;
    quellix::densitymaps::Calc_Rho_Statistics(Map.Rho, stats);
    EXPECT_NEAR(Map.Rho_Ave, stats.average, 1e-4 * (1 + std::fabs(stats.average))) << c.name;
    EXPECT_NEAR(Map.Rho_Sigma, stats.sigma, 1e-3 * stats.sigma) << c.name;
    EXPECT_FLOAT_EQ(Map.Rho_Max, stats.maximum);
    EXPECT_FLOAT_EQ(Map.Rho_Min, stats.minimum);
    // Closed periodically: every last plane repeats the first.
    for (int k = 1; k <= g[2] + 1; ++k)
      for (int j = 1; j <= g[1] + 1; ++j) {
        ASSERT_EQ(Map.Rho_Ext(g[0] + 1, j, k), Map.Rho_Ext(1, j, k));
        ASSERT_EQ(Map.Rho_Ext(1, j, k), Map.Rho(1, j <= g[1] ? j : 1, k <= g[2] ? k : 1));
      }
    for (int i = 1; i <= g[0] + 1; ++i) ASSERT_EQ(Map.Rho_Ext(i, g[1] + 1, g[2] + 1), Map.Rho_Ext(i, 1, 1));
    EXPECT_EQ(Map.Oblique, (std::array<int, 3>{0, 0, std::string(c.name) == "c2c" ? 1 : 0}));
  }
}

TEST(DensityMapLoading, AFailedRunIsNotShownWithTheOldMap) {
  const std::string suite = Suite_With_Fourier();
  const fs::path dir = Fresh_Tool_Folder("lunmaris", "failed");
  std::ofstream(dir / "data.inp") << Groups[0].control;
  std::ofstream(dir / "data.fou") << Groups[0].reflections;
  Fresh();
  State.Suite_Dir = suite;
  State.Inp_File = (dir / "data.inp").string();
  Load_Density_Map();
  ASSERT_FALSE(State.Error_Flag) << Last_Message;
  // The reflection file is gone: fourier ends in error and the old data.bin stays on disk.
  fs::remove(dir / "data.fou");
  Fresh();
  State.Suite_Dir = suite;
  State.Inp_File = (dir / "data.inp").string();
  Load_Density_Map();
  EXPECT_TRUE(State.Error_Flag);
  EXPECT_NE(Last_Message.find("Fourier Program finished in Error"), std::string::npos) << Last_Message;
  EXPECT_TRUE(fs::exists(dir / "data.bin"));
  // Without the suite directory nothing is started through the search path, and the box says so;
  // a suite directory without fourier is named with both places looked at.
  Fresh();
  State.Inp_File = (dir / "data.inp").string();
  ::unsetenv("TARNVALE");
  Run_Fourier_Program();
  EXPECT_TRUE(State.Error_Flag);
  EXPECT_FALSE(State.Fourier_Done);
  EXPECT_NE(Last_Message.find("TARNVALE is unset and no folder at or above the folder of lunmaris holds bin/fourier"),
            std::string::npos)
      << Last_Message;
  Fresh();
  State.Suite_Dir = dir.string();
  State.Inp_File = (dir / "data.inp").string();
  Run_Fourier_Program();
  EXPECT_TRUE(State.Error_Flag);
  EXPECT_NE(Last_Message.find("Error executing Fourier Calculations: The program fourier cannot be started: neither " +
                              dir.string() + "/fourier nor " + dir.string() + "/bin/fourier is an executable file"),
            std::string::npos)
      << Last_Message;
}

TEST(DensityMapLoading, TheMapNamedByTheControlFileIsTheOneLoaded) {
  const std::string suite = Suite_With_Fourier();
  const fs::path dir = Fresh_Tool_Folder("lunmaris", "named");
  std::string control = Groups[0].control;
  control.insert(control.find("end\n"), "file bin Other\n");
  std::ofstream(dir / "data.inp") << control;
  std::ofstream(dir / "data.fou") << Groups[0].reflections;
  Fresh();
  State.Suite_Dir = suite;
  State.Inp_File = (dir / "data.inp").string();
  std::ifstream in(State.Inp_File);
  Read_Fourier_Input(in);
  Load_Density_Map();
  ASSERT_FALSE(State.Error_Flag) << Last_Message;
  EXPECT_EQ(State.Bin_File, (dir / "Other.bin").string());
  EXPECT_FALSE(fs::exists(dir / "data.bin"));
}

// A binary map of a 4 x 4 x 4 grid in P 1, written by the converter from an ASCII map.
fs::path Small_Map(const fs::path& dir, const std::string& name, int na, int nb, int nc, const char* cell) {
  std::ofstream map(dir / (name + ".map"));
  map << "BVS Map Calculations\n  Test title\nCELL " << cell << "\nSPGR P 1\nATOM O1 O 0.1 0.2 0.3 0.5 1.0\n"
      << "GRID " << na << " " << nb << " " << nc << " 0 " << na - 1 << " 0 " << nb - 1 << " 0 " << nc - 1
      << "\nDENSITY_MAP\n";
  for (int k = 0; k < nc; ++k)
    for (int j = 0; j < nb; ++j)
      for (int i = 0; i < na; ++i) map << (i + 10 * j + 100 * k) * 0.5 << ((i + 1) % 7 ? " " : "\n");
  map << "\n";
  return dir / (name + ".map");
}

TEST(DensityMapLoading, AsciiMapsConvertAndLoad) {
  const fs::path dir = Fresh_Tool_Folder("lunmaris", "ascii");
  const fs::path file = Small_Map(dir, "small", 4, 3, 2, "4 5 6 90 90 120");
  Fresh();
  State.Input_Kind = 3;
  State.Asc_File = file.string();
  Load_Density_Map();
  ASSERT_FALSE(State.Error_Flag) << Last_Message;
  EXPECT_EQ(State.Bin_File, (dir / "small.bin").string());
  EXPECT_EQ(Input.Inp_Title, "  Test title");
  EXPECT_EQ(Input.Inp_Grid, (std::array<int, 3>{4, 3, 2}));
  EXPECT_EQ(Input.Inp_Atoms.Natoms, 1);
  EXPECT_EQ(Input.Peak_Count, 0);
  for (int k = 1; k <= 2; ++k)
    for (int j = 1; j <= 3; ++j)
      for (int i = 1; i <= 4; ++i) ASSERT_FLOAT_EQ(Map.Rho(i, j, k), ((i - 1) + 10 * (j - 1) + 100 * (k - 1)) * 0.5f);
  EXPECT_FLOAT_EQ(Map.Rho_Max, 61.5f);
  EXPECT_EQ(Map.Oblique, (std::array<int, 3>{1, 0, 0}));

  // Broken ASCII maps stop with their messages and write nothing.
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"x\nt\nCELL 4 4 4 90 90 90\nSPGR P 1\nGRID 0 3 3 0 0 0 0 0 0\nDENSITY_MAP\n1\n", "(Grid Dimensions)"},
      {"x\nt\nCELL 4 4 4 90 90 90\nSPGR P 1\nGRID -2 3 3 0 0 0 0 0 0\nDENSITY_MAP\n1\n", "(Grid Dimensions)"},
      {"x\nt\nCELL 4 4 4 90 90 90\nSPGR P 1\nGRID 1e12 3 3 0 0 0 0 0 0\nDENSITY_MAP\n1\n", "(Grid Dimensions)"},
      {"x\nt\nCELL 4 4 4 90 90 90\nSPGR P 1\nGRID 1 1 2 0 0 0 0 0 0\nDENSITY\n1 2\n",
       "Keyword DENSITY_MAP not provided!"},
      {"x\nt\nCELL 4 4 4 90 90 90\nSPGR P 1\nGRID 1 1 2 0 0 0 0 0 0\n\nDENSITY_MAP\n1 2\n",
       "Keyword DENSITY_MAP not provided!"},
      {"x\nt\nCELL 4 4 4 90 90 90\nSPGR P 1\ngrid 1 1 2 0 0 0 0 0 0\nDENSITY_MAP\n1 2\n", "no GRID line"},
      {"x\nt\nCELL 4 4 4 90 90 90\nSPGR P 1\nGRID 1 1 3 0 0 0 0 0 0\nDENSITY_MAP\n1 2\n", "(data)"},
      {"x\nt\nCELL 4 4 4 90 90 90\nSPGR P 1\nGRID 1 1 3 0 0 0 0 0 0\nDENSITY_MAP\n1 x 2\n", "(data)"},
  };
  for (const auto& c : cases) {
    std::ofstream(dir / "bad.map") << c.text;
    fs::remove(dir / "bad.bin");
    Fresh();
    State.Input_Kind = 3;
    State.Asc_File = (dir / "bad.map").string();
    Load_Density_Map();
    EXPECT_TRUE(State.Error_Flag) << c.text;
    EXPECT_NE(Last_Message.find(c.message), std::string::npos) << c.text << " gave " << Last_Message;
    EXPECT_FALSE(fs::exists(dir / "bad.bin")) << c.text;
  }
  // An indented GRID line loads.
  std::ofstream(dir / "indent.map")
      << "x\nt\nCELL 4 4 4 90 90 90\nSPGR P 1\n   GRID 1 1 2 0 0 0 0 0 0\nDENSITY_MAP\n1 2\n";
  Fresh();
  State.Input_Kind = 3;
  State.Asc_File = (dir / "indent.map").string();
  Load_Density_Map();
  EXPECT_FALSE(State.Error_Flag) << Last_Message;
}

// An ASCII section file or ASCII map chosen to open is opened itself: one that cannot be opened
// or read is said by its kind; a readable one, and a binary map, pass.
TEST(DensityMapLoading, AnAsciiInputThatCannotBeOpenedIsSaidByItsKind) {
  const fs::path dir = Fresh_Tool_Folder("lunmaris", "ascii_input");
  std::ofstream(dir / "layer.asc") << "section\n";
  fs::create_directories(dir / "folder.map");
  struct Case {
    int kind;
    fs::path file;
    const char* message;  // nullptr: no failure
  };
  const Case cases[] = {
      {2, dir / "gone.asc", "Error opening the ASC file"},
      {3, dir / "folder.map", "Error opening the MAP file"},
      {2, dir / "layer.asc", nullptr},
      {1, dir / "gone.asc", nullptr},
  };
  for (const Case& c : cases) {
    Fresh();
    State.Input_Kind = c.kind;
    State.Asc_File = c.file.string();
    Check_Ascii_Input();
    EXPECT_EQ(State.Error_Flag, c.message != nullptr) << c.file;
    EXPECT_EQ(Last_Message, c.message != nullptr ? c.message : "") << c.file;
  }
}

TEST(DensityMapLoading, AnAsciiMapOfTheBondValenceSumsLoadsToItsValues) {
  namespace bv = quellix::bondvalence;
  namespace sg = quellix::spacegroups;
  sg::Spg_Type spg;
  sg::Set_SpaceGroup("F m -3 m", spg);
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({5.64f, 5.64f, 5.64f}, {90, 90, 90}, cell);
  bv::BV_Atom_List_Type a;
  bv::Allocate_BV_Atom_List(2, a);
  const char* labels[] = {"Na1", "Cl1"};
  const char* chem[] = {"Na", "Cl"};
  for (int i = 0; i < 2; ++i) {
    auto& atom = a.Atom[i];
    atom.Label = labels[i];
    atom.Chem = atom.Sfac_Symbol = chem[i];
    atom.Charge = i == 0 ? 1.0f : -1.0f;
    atom.X = {0.5f * i, 0.5f * i, 0.5f * i};
    atom.Occ = atom.Biso = 1;
    atom.Mult = sg::Get_Site_Multiplicity(atom.X, spg);
  }
  bv::Reset_BV_Error();
  bv::Set_BV_Species_List(a);
  bv::Set_BV_Table(a);
  const fs::path dir = Fresh_Tool_Folder("lunmaris", "bvs");
  const std::string code = (dir / "nacl").string();
  bv::Calc_BVS_Map(a, spg, cell, code, 8, 6, 4, "na+1", 4.0f);
  ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  // The values as the file holds them.
  std::ifstream in(code + ".map");
  std::string line;
  while (std::getline(in, line) && line != "DENSITY_MAP") {
  }
  std::vector<float> values;
  for (float v; in >> v;) values.push_back(v);
  ASSERT_EQ(values.size(), 8u * 6 * 4);
  Fresh();
  State.Input_Kind = 3;
  State.Asc_File = code + ".map";
  Load_Density_Map();
  ASSERT_FALSE(State.Error_Flag) << Last_Message;
  EXPECT_EQ(std::string(quellix::strings::Trim_Right(Map.Map_SpG.HM_Symbol)), "F m -3 m");
  EXPECT_FLOAT_EQ(Input.Inp_Cell.Lengths[0], 5.64f);
  ASSERT_EQ(Map.Rho.values.size(), values.size());
  for (std::size_t i = 0; i < values.size(); ++i) ASSERT_FLOAT_EQ(Map.Rho.values[i], values[i]) << i;
}

// The bytes of a binary map written by the converter, to cut and patch.
std::vector<char> Bytes_Of(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::vector<char>(std::istreambuf_iterator<char>(in), {});
}

TEST(DensityMapLoading, BrokenBinaryMapsStopAtTheirBlock) {
  const fs::path dir = Fresh_Tool_Folder("lunmaris", "broken");
  Fresh();
  State.Input_Kind = 3;
  State.Asc_File = Small_Map(dir, "good", 4, 3, 2, "4 5 6 90 90 90").string();
  Load_Density_Map();
  ASSERT_FALSE(State.Error_Flag) << Last_Message;
  const std::vector<char> good = Bytes_Of(dir / "good.bin");
  const std::size_t density_start = good.size() - 4 * 24;
  const std::size_t grid_start = density_start - 8 - 56;
  const std::size_t variables_start = grid_start - 28;
  auto load = [&](const std::vector<char>& bytes) {
    std::ofstream(dir / "cut.bin", std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    Fresh();
    State.Input_Kind = 1;
    State.Bin_File = (dir / "cut.bin").string();
    Load_Density_Map();
  };
  struct Cut {
    std::size_t length;
    const char* message;
  };
  const Cut cuts[] = {
      {40, "Error reading the binary file...(Title)"},
      {83, "Version of Fourier-Lunmaris NOT FOUND in the binary file"},
      {120, "Error reading the binary file...(Cell...)"},
      {variables_start - 10, "Error reading the binary file...(Files...)"},
      {variables_start + 10, "Error reading the binary file...(Variables...)"},
      {grid_start + 30, "Error reading the binary file...(Grid size of FFT...)"},
      {density_start + 20, "Error reading the binary file...(Density Map...)"},
  };
  for (const auto& c : cuts) {
    load(std::vector<char>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(c.length)));
    EXPECT_TRUE(State.Error_Flag) << c.length;
    EXPECT_EQ(Last_Message, c.message) << c.length;
  }
  // Grids that are empty, negative, beyond the file or beyond 32 bits are refused.
  for (std::int32_t bad : {0, -4, 1000, 2147483647}) {
    std::vector<char> patched = good;
    std::memcpy(patched.data() + grid_start, &bad, 4);
    load(patched);
    EXPECT_TRUE(State.Error_Flag) << bad;
    EXPECT_EQ(Last_Message, "Error reading the binary file...(Grid size of FFT...)") << bad;
  }
  // A peak count with no peaks after the density.
  std::vector<char> peaks = good;
  const std::int32_t three = 3;
  std::memcpy(peaks.data() + variables_start + 24, &three, 4);
  load(peaks);
  EXPECT_TRUE(State.Error_Flag);
  EXPECT_EQ(Last_Message, "Error reading the binary file...( Peaks data...)");
  // The version field's text is kept, not compared.
  std::vector<char> version = good;
  std::memcpy(version.data() + 80, "xx.yy", 5);
  load(version);
  EXPECT_FALSE(State.Error_Flag) << Last_Message;
  EXPECT_EQ(Map.Map_Version, "xx.yy");
}

TEST(ExtendedMap, ResamplesTheMappedRegionPeriodically) {
  Fresh();
  Input.Inp_Cell = {};
  Input.Inp_Cell.Angles = {90, 90, 90};
  Map.Rho = quellix::densitymaps::Rho_Grid(4, 4, 4);
  for (int k = 1; k <= 4; ++k)
    for (int j = 1; j <= 4; ++j)
      for (int i = 1; i <= 4; ++i) Map.Rho(i, j, k) = static_cast<float>(i * i + 3 * j - k);
  auto linear = [](float x, float y, float z) {
    // The map's value at a fractional point by trilinear interpolation on the periodic grid.
    auto at = [](int i, int j, int k) {
      i = (i % 4 + 4) % 4 + 1;
      j = (j % 4 + 4) % 4 + 1;
      k = (k % 4 + 4) % 4 + 1;
      return static_cast<float>(i * i + 3 * j - k);
    };
    const float gx = x * 4, gy = y * 4, gz = z * 4;
    const int i = static_cast<int>(std::floor(gx)), j = static_cast<int>(std::floor(gy)),
              k = static_cast<int>(std::floor(gz));
    const float u = gx - i, v = gy - j, w = gz - k;
    float sum = 0;
    for (int c = 0; c < 8; ++c) {
      const int di = c & 1, dj = (c >> 1) & 1, dk = (c >> 2) & 1;
      sum += (di ? u : 1 - u) * (dj ? v : 1 - v) * (dk ? w : 1 - w) * at(i + di, j + dj, k + dk);
    }
    return sum;
  };
  struct Case {
    std::array<float, 2> x;
    float step;
  };
  // 0.25..0.75 in steps of 0.125; a region starting below 0 reads -0.2 as 0.8; 1.3 as 0.3.
  const Case cases[] = {{{0.25f, 0.75f}, 0.125f}, {{-0.2f, 0.2f}, 0.1f}, {{1.3f, 1.7f}, 0.1f}};
  for (const auto& c : cases) {
    Map.Xlim = c.x;
    Map.Ylim = {0, 1};
    Map.Zlim = {0.1f, 0.5f};
    Map.Map_Step = {c.step, 0.25f, 0.1f};
    Build_Extended_Map();
    for (int m = 1; m <= 5; ++m) {
      float x = (m - 1) * c.step + c.x[0];
      if (x < 0) x += 1;
      if (x > 1) x -= 1;
      for (int q = 1; q <= 5; ++q) {
        const float z = (q - 1) * 0.1f + 0.1f;
        EXPECT_NEAR(Map.Rho_Ext(m, 2, q), linear(x, 0.25f, z), 1e-4) << c.x[0] << " " << m << " " << q;
      }
    }
  }
  float lo = 1e30f, hi = -1e30f;
  for (float v : Map.Rho_Ext.values) lo = std::min(lo, v), hi = std::max(hi, v);
  EXPECT_EQ(Map.Rho_Min, lo);
  EXPECT_EQ(Map.Rho_Max, hi);
}

}  // namespace

// The count fourier's listing gives after "Reflections used:" (-1 when it gives none).
int Reflections_Used(const fs::path& listing) {
  const std::string text = Read_Text_File(listing);
  const std::size_t at = text.find("Reflections used:");
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + 17));
}

// An input saved after its run with no edit is the input run: the next run takes every
// reflection of the first and gives the same map. The map holds the s range of the reflections it
// took and the number of peaks found, and fourier gives the title back in lower case; none of it
// replaces what the file set: the shipped example (160 reflections, its title in capitals), a
// range typed with five decimals, which four would narrow, and more peaks asked than the grid
// holds. A binary map opened alone writes the range it holds so that it reads back to the same
// numbers.
TEST(DensityMapLoading, AnInputSavedAfterItsRunIsTheOneRun) {
  const std::string suite = Suite_With_Fourier();
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples" / "fourier";
  const std::string example = Read_Text_File(examples / "p212121.inp");
  struct Case {
    const char* name;
    std::string control;
    int used;           // reflections of the first run
    const char* range;  // the range line the save writes, or none
    const char* scan;   // the peak line the save writes
  };
  std::string typed = example;
  typed.insert(typed.find("end"), "refl sran 0.10546 0.45003\n");
  std::string many = example;
  many.replace(many.find("grid 64 64 64"), 13, "grid 8 8 8");
  many.replace(many.find("scan 4"), 6, "scan 900");
  const Case cases[] = {
      {"example", example, 160, nullptr, " Scan      4"},
      {"typed", typed, 150, " Reflec Srange    0.10546   0.45003", " Scan      4"},
      {"many", many, 160, nullptr, " Scan    900"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Tool_Folder("lunmaris", std::string("saved_") + c.name);
    std::ofstream(dir / "p212121.inp") << c.control;
    fs::copy_file(examples / "p212121.fou", dir / "p212121.fou");
    // The program works in the folder of the file it opened, as its Open makes it.
    const fs::path here = fs::current_path();
    fs::current_path(dir);
    Fresh();
    State.Suite_Dir = suite;
    State.Inp_File = (dir / "p212121.inp").string();
    State.Input_Kind = 0;
    {
      std::ifstream in(State.Inp_File);
      Read_Fourier_Input(in);
    }
    Load_Density_Map();
    ASSERT_FALSE(State.Error_Flag) << Last_Message;
    const int used = Reflections_Used(dir / "p212121.fout");
    if (c.used == 150) EXPECT_LT(used, 160);  // the range leaves some out
    else EXPECT_EQ(used, c.used);
    const std::vector<float> first = Map.Rho.values;
    Hooks.Save_File = [&](const std::string&, const std::string&, const std::string&) {
      return std::optional<std::string>((dir / "saved.inp").string());
    };
    Write_Fourier_Input();
    ASSERT_FALSE(State.Error_Flag) << Last_Message;
    const std::string saved = Read_Text_File(dir / "saved.inp");
    EXPECT_NE(saved.find(" Title  Fe-O test structure in P 21 21 21"), std::string::npos) << saved;
    if (c.range == nullptr) EXPECT_EQ(saved.find("Reflec"), std::string::npos) << saved;
    else EXPECT_NE(saved.find(std::string(c.range) + "\n"), std::string::npos) << saved;
    EXPECT_NE(saved.find(std::string(c.scan) + "\n"), std::string::npos) << saved;

    ASSERT_EQ(Run_Tool(dir, FOURIER_EXE, {"saved"}, "", {}, true), 0) << Read_Text_File(dir / "screen.txt");
    EXPECT_EQ(Reflections_Used(dir / "saved.fout"), used);
    Fresh();
    State.Input_Kind = 1;
    State.Bin_File = (dir / "p212121.bin").string();
    Load_Density_Map();
    ASSERT_FALSE(State.Error_Flag) << Last_Message;
    EXPECT_EQ(Map.Rho.values, first);

    // The map opened alone: its range (that of the reflections taken) written whole.
    Hooks.Save_File = [&](const std::string&, const std::string&, const std::string&) {
      return std::optional<std::string>((dir / "from_map.inp").string());
    };
    Write_Fourier_Input();
    ASSERT_FALSE(State.Error_Flag) << Last_Message;
    EXPECT_NE(Read_Text_File(dir / "from_map.inp").find(" Reflec Srange "), std::string::npos);
    ASSERT_EQ(Run_Tool(dir, FOURIER_EXE, {"from_map"}, "", {}, true), 0) << Read_Text_File(dir / "screen.txt");
    EXPECT_EQ(Reflections_Used(dir / "from_map.fout"), used);
    fs::current_path(here);
  }
}
