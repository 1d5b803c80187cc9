// The stacking-faults program run as a process: the shipped powder simulation, the numbered
// outputs and a table of broken control files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "control_reader.h"
#include "faults_main.h"
#include "process_fixture.h"

namespace fs = std::filesystem;

namespace {
using stavel_test::Fresh_Folder;
using stavel_test::Read_File;
using stavel_test::Run_Stavel;

std::vector<double> Pattern_Values(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> v;
  double x;
  while (in >> x) v.push_back(x);
  return v;
}

std::string Example() { return Read_File(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/stavel/fcc_faults.flts"); }
}  // namespace

TEST(StavelProgram, ShippedPowderSimulationRunsToItsPattern) {
  const fs::path dir = Fresh_Folder("example");
  std::ofstream(dir / "fcc_faults.flts") << Example();
  ASSERT_EQ(Run_Stavel(dir, {"fcc_faults.flts"}), 0) << Read_File(dir / "screen.txt");
  const std::string screen = Read_File(dir / "screen.txt");
  EXPECT_NE(screen.find(" => STAVEL ended normally...."), std::string::npos);
  EXPECT_NE(screen.find(" => Diffraction point symmetry is -3M"), std::string::npos);
  // The listing echoes the input as the engine computes with it.
  const std::string listing = Read_File(dir / "fcc_faults.out");
  for (const char* text :
       {"STAVEL 2016", " Writing input data parameter read in file fcc_faults.flts",
        "                      Number of layers =    2", " LAYER    2 is equivalent to fundamental LAYER    1",
        " symmetry = CENTROSYMMETRIC", "                       NI  :   2.00", " Neutron scattering factor data",
        " Diffraction point group symmetry specified = -3M", " Stacking is to be treated RECURSIVELY by STAVEL.",
        " Number of layers along the fault direction is INFINITE", "POWDER   20.0000  100.0000    0.0200    ScaleF",
        "                       NI  : 1.0000", " => Total CPU-time: "})
    EXPECT_NE(listing.find(text), std::string::npos) << text << "\n" << listing;
  std::ifstream dat(dir / "fcc_faults.dat");
  std::string head, range;
  std::getline(dat, head);
  std::getline(dat, range);
  EXPECT_EQ(range, "     20.0000      0.0200    100.0000");
  const std::vector<double> v = Pattern_Values(dir / "fcc_faults.dat");
  ASSERT_EQ(v.size(), 4001u);
  // The strongest line between 40 and 48 degrees is fcc 111 (44.36 degrees for d = 2.041).
  std::size_t best = 1000;
  for (std::size_t i = 1000; i <= 1400; ++i)
    if (v[i] > v[best]) best = i;
  EXPECT_NEAR(20.0 + 0.02 * best, 44.36, 0.6);
  EXPECT_GT(v[best], 20 * 10.0);
}

// The intensities of the crystal's pattern from gemmi, one per 2theta of the reference file.
std::vector<double> Crystal_Pattern(const fs::path& file) {
  std::vector<double> ref;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    double tt, y;
    row >> tt >> y;
    ref.push_back(y);
  }
  return ref;
}

// The least-squares scale that takes the reference onto the counts (0 for a reference of zeros).
double Scale_Onto(const std::vector<double>& counts, const std::vector<double>& ref) {
  double cross = 0.0, square = 0.0;
  for (std::size_t i = 0; i < ref.size(); ++i) cross += counts[i] * ref[i], square += ref[i] * ref[i];
  return square > 0.0 ? cross / square : 0.0;
}

// A fault-free ABC stacking is the fcc crystal: with no background and a large scale the counts
// follow the crystal's pattern from gemmi (rods of the program's infinite crystal, Lp, the same
// pseudo-Voigt; scripts/reference/make_stavel_powder_reference.py) within their Poisson noise, up to one scale.
TEST(StavelProgram, FaultFreePowderFollowsTheCrystalPatternWithinPoissonNoise) {
  const fs::path data = fs::path(TARNVALE_SOURCE_DIR) / "tests/data/stavel";
  const fs::path dir = Fresh_Folder("perfect");
  fs::copy_file(data / "fcc_perfect.flts", dir / "fcc_perfect.flts");
  ASSERT_EQ(Run_Stavel(dir, {"fcc_perfect.flts"}), 0) << Read_File(dir / "screen.txt");
  const std::vector<double> counts = Pattern_Values(dir / "fcc_perfect.dat");
  const std::vector<double> ref = Crystal_Pattern(data / "fcc_powder_gemmi.txt");
  ASSERT_EQ(counts.size(), ref.size());
  const double scale = Scale_Onto(counts, ref);
  ASSERT_GT(scale, 0.0);
  double chi2 = 0.0;
  int used = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    const double mean = scale * ref[i];
    if (mean < 5.0) continue;
    chi2 += (counts[i] - mean) * (counts[i] - mean) / mean;
    ++used;
  }
  ASSERT_GT(used, 400);
  // Poisson counts give a reduced chi-square of 1 within a few sqrt(2 / used).
  EXPECT_NEAR(chi2 / used, 1.0, 0.25) << used << " points, scale " << scale;
  const double highest = *std::max_element(counts.begin(), counts.end());
  EXPECT_GT(highest, 1.0e4);
}

// Counts of 2^31 and more (a scale that takes the peak tops to billions) follow the crystal's
// pattern as the smaller ones do: drawn into a 32-bit count, every one of them came out 0. At
// such counts the noise is far below the 0.3 % by which the two calculations differ.
TEST(StavelProgram, CountsBeyondTheIntegersFollowTheCrystalPattern) {
  const fs::path data = fs::path(TARNVALE_SOURCE_DIR) / "tests/data/stavel";
  const fs::path dir = Fresh_Folder("perfect_1e9");
  std::string control = Read_File(data / "fcc_perfect.flts");
  const std::size_t at = control.find("SCALEF 5000");
  ASSERT_NE(at, std::string::npos);
  control.replace(at, 11, "SCALEF 1e9");
  std::ofstream(dir / "fcc_perfect.flts") << control;
  ASSERT_EQ(Run_Stavel(dir, {"fcc_perfect.flts"}), 0) << Read_File(dir / "screen.txt");
  const std::vector<double> counts = Pattern_Values(dir / "fcc_perfect.dat");
  const std::vector<double> ref = Crystal_Pattern(data / "fcc_powder_gemmi.txt");
  ASSERT_EQ(counts.size(), ref.size());
  const double scale = Scale_Onto(counts, ref);
  ASSERT_GT(scale, 0.0);
  int beyond = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    const double mean = scale * ref[i];
    if (mean < 1.0e6) continue;
    EXPECT_NEAR(counts[i] / mean, 1.0, 0.01) << "point " << i << ": " << counts[i] << " for " << mean;
    beyond += counts[i] >= 2147483648.0;
  }
  EXPECT_GT(beyond, 20);
}

TEST(StavelProgram, ShippedStreakSimulation) {
  const fs::path dir = Fresh_Folder("streak");
  std::ofstream(dir / "fcc_streak.flts") << Read_File(fs::path(TARNVALE_SOURCE_DIR) /
                                                      "docs/examples/stavel/fcc_streak.flts");
  ASSERT_EQ(Run_Stavel(dir, {"fcc_streak.flts"}), 0) << Read_File(dir / "screen.txt");
  std::ifstream dat(dir / "fcc_streak.dat");
  std::vector<std::string> head(6);
  for (auto& h : head) std::getline(dat, h);
  EXPECT_EQ(head[0].substr(0, 25), "! Title:  Streak: (  1,  ");
  EXPECT_EQ(head[5], "    0.0000    0.0100    3.0000");
  std::vector<double> v;
  double x;
  while (dat >> x) v.push_back(x);
  ASSERT_EQ(v.size(), 301u);
  // The rod 1 0 of this ABC stacking (shift 1/3, 2/3) peaks near l = 2/3 + n, within the breadth
  // the faults give it.
  std::size_t best = 0;
  for (std::size_t i = 0; i < 100; ++i)
    if (v[i] > v[best]) best = i;
  EXPECT_NEAR(0.01 * best, 2.0 / 3.0, 0.1) << best;
}

TEST(StavelProgram, SelectedAreaImagesReadBackRowByRow) {
  const std::string example = Read_File(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/stavel/fcc_sadp.flts");
  // -3M has no mirror in l: 256 rows; a group with one (6/MMM named) gives 255 rows.
  for (const auto& [symm, rows] : std::vector<std::pair<std::string, int>>{{"UNKNOWN", 256}, {"6/MMM", 255}}) {
    const fs::path dir = Fresh_Folder("sadp");
    std::string text = example;
    text.replace(text.find("UNKNOWN"), 7, symm);
    std::ofstream(dir / "fcc_sadp.flts") << text;
    ASSERT_EQ(Run_Stavel(dir, {"fcc_sadp.flts"}), 0) << Read_File(dir / "screen.txt");
    ASSERT_EQ(fs::file_size(dir / "fcc_sadp.sadp"), static_cast<std::uintmax_t>(rows) * 512) << symm;
    std::ifstream in(dir / "fcc_sadp.sadp", std::ios::binary);
    int bright = 0, largest = 0;
    for (int r = 0; r < rows; ++r) {
      unsigned char row[512];
      ASSERT_TRUE(in.read(reinterpret_cast<char*>(row), 512)) << r;
      EXPECT_EQ(row[0] * 256 + row[1], 0) << "column 1 stays dark";
      for (int c = 0; c < 256; ++c) {
        const int v = row[2 * c] * 256 + row[2 * c + 1];
        largest = std::max(largest, v);
        bright += v > 1000;
      }
    }
    EXPECT_LE(largest, 32767);
    EXPECT_GT(bright, 10) << symm;
  }
}

TEST(StavelProgram, NumberedOutputsAndDottedFolders) {
  const fs::path dir = Fresh_Folder("numbered.d");
  std::string text = Example();
  text.replace(text.find("REPLACE_FILES"), 13, "");
  std::ofstream(dir / "sample.flts") << text;
  ASSERT_EQ(Run_Stavel(dir, {"./sample.flts"}), 0) << Read_File(dir / "screen.txt");
  ASSERT_EQ(Run_Stavel(dir, {"./sample.flts"}), 0);
  for (const char* f : {"sample1.out", "sample1.dat", "sample2.out", "sample2.dat"})
    EXPECT_TRUE(fs::exists(dir / f)) << f;
  // An absolute path through a folder with a dot in its name.
  ASSERT_EQ(Run_Stavel(dir, {(dir / "sample.flts").string()}), 0);
  EXPECT_TRUE(fs::exists(dir / "sample3.dat"));
  EXPECT_EQ(stavel::Base_Name("./x.flts"), "./x");
  EXPECT_EQ(stavel::Base_Name("run.d/sample_new.flts"), "run.d/sample");
  EXPECT_EQ(stavel::Base_Name("a.b.flts"), "a");
}

TEST(StavelProgram, BrokenControlFilesStopWithTheirReadersMessage) {
  struct Case {
    const char* name;
    std::string from, to;  // replaced text of the example
    const char* message;
  };
  std::vector<Case> cases = {
      {"no wavelength", "WAVELENGTH  1.5406", "", "ERROR: Radiation type, wavelength or UVW parameters missing!"},
      {"too many types", "NLAYERS 2", "NLAYERS 21",
       "ERROR reading number of layer types. It must lie between 1 and 20."},
      {"no layer count", "NLAYERS 2", "NLAYERS", "ERROR reading number of layer types"},
      {"bad atom", "ATOM  NI 1  0.0 0.0 0.0  0.4 1.0", "ATOM  NI 1  0.0 0.0 0.0  0.4 1.5",
       "ERROR reading atomic parameters. Occupation must be between 0 and 1"},
      {"unreadable count", "RECURSIVE\nINFINITE", "RECURSIVE\nmany",
       "ERROR reading the number of layers in the crystal: at least one layer"},
      {"unknown table", "LT  0.9  1/3 2/3 1", "TABLE OMEGA\n1 0\n0 1\nLT  0.9  1/3 2/3 1",
       "ERROR reading transitions: unknown table OMEGA"},
      {"sums", "LT  0.1  2/3 1/3 1", "LT  0.2  2/3 1/3 1", "do not sum  1."},
      {"no calculation", "POWDER  20 100 0.02  BCKG_LEVEL 10 SCALEF 1000", "",
       "ERROR:  calculation parameters missing!"},
      {"a fit", "SIMULATION",
       "LMA\nCORRMAX 30\nMAXFUN 200\nTOL 0.0001\nNPRINT 1\nEXPERIMENTAL\nFILE obs.dat 1 0\nFFORMAT XYE\nBGRINTER bg.dat",
       " => ERROR: the observed pattern file obs.dat cannot be read"},
      {"a fit without its data", "SIMULATION", "LMA\nCORRMAX 30\nMAXFUN 200\nTOL 0.0001\nNPRINT 1",
       "ERROR: file details, file format, background file name or background calculation missing!"},
      {"no stacking", "RECURSIVE\nINFINITE", "", "ERROR: layer stacking parameters missing!"},
  };
  const std::vector<Case> numbers = {
      // Numbers that are not finite, and lengths that are not positive.
      {"wavelength NaN", "WAVELENGTH  1.5406", "WAVELENGTH  nan", "ERROR reading wavelength instruction"},
      {"wavelength negative", "WAVELENGTH  1.5406", "WAVELENGTH  -1", "the wavelength must be a positive number"},
      {"wavelength zero", "WAVELENGTH  1.5406", "WAVELENGTH  0", "the wavelength must be a positive number"},
      {"profile width infinite", "0.02 -0.01 0.01 0.0 10000", "0.02 -0.01 inf 0.0 10000",
       "ERROR reading Pseudo-Voigt instruction"},
      {"cell edge infinite", "CELL  2.5 2.5 2.0412 120", "CELL  2.5 2.5 inf 120", "ERROR reading cell parameters"},
      {"cell edge zero", "CELL  2.5 2.5 2.0412 120", "CELL  2.5 2.5 0 120",
       "a, b and c must be positive and gamma between 0 and 180"},
      {"cell edge negative", "CELL  2.5 2.5 2.0412 120", "CELL  -1 2.5 2.0412 120",
       "a, b and c must be positive and gamma between 0 and 180"},
      // Edges beyond a thousand angstroms, and a cell whose rods within the range number more
      // than a million: the counts of the rods and of their steps become loop bounds.
      {"cell edge 2^31", "CELL  2.5 2.5 2.0412 120", "CELL  2147483648 2.5 2.0412 120",
       "a, b and c must not exceed 1000 A"},
      {"layer spacing 1e30", "CELL  2.5 2.5 2.0412 120", "CELL  2.5 2.5 1e30 120", "a, b and c must not exceed 1000 A"},
      {"too many rods", "CELL  2.5 2.5 2.0412 120", "CELL  1000 1000 2.0412 120",
       " ERROR: the cell and the 2theta range give more than 1000000 rods of reciprocal space in GETSPC."},
      {"code NaN", "CELL  2.5 2.5 2.0412 120\n   0 0 0 0", "CELL  2.5 2.5 2.0412 120\n   0 nan 0 0",
       "ERROR reading the refinement codes of the cell parameters"},
      {"stacking vector NaN", "LT  0.0  0 0 1", "LT  0.0  0 nan 1", "ERROR reading transition vectors coordinates"},
      // A fraction beyond the numbers (once written "Infinity" into the refined control file), a
      // Biso whose Debye-Waller factor overflows at the wavelength (once a pattern and Chi2 of
      // NaN, status 0), and a scale or level of the POWDER line that is written but no number or
      // negative (once the default of 1 or 100, or counts of 0, without a word).
      {"stacking vector 1/1e-40", "LT  0.0  0 0 1", "LT  0.0  0 1/1e-40 1",
       " Error reading a fraction: 1/1E-40 is no finite number"},
      {"Biso -1e4", "ATOM  NI 1  0.0 0.0 0.0  0.4 1.0", "ATOM  NI 1  0.0 0.0 0.0  -1e4 1.0",
       "ERROR reading atomic parameters: the Biso -1E4 of atom NI (line 16) is below -75.950: exp(-B/lambda^2) "
       "overflows"},
      {"scale no number", "SCALEF 1000", "SCALEF many",
       "ERROR reading the SCALEF of the POWDER line (a positive finite number)"},
      {"scale negative", "SCALEF 1000", "SCALEF -1e4",
       "ERROR reading the SCALEF of the POWDER line (a positive finite number)"},
      {"level no number", "BCKG_LEVEL 10", "BCKG_LEVEL ten",
       "ERROR reading the BCKG_LEVEL of the POWDER line (a finite number of zero or more)"},
      // A code names its parameter by ten times its number: beyond the largest number the
      // multiplier would keep the rest of the code.
      {"code 1e30", "CELL  2.5 2.5 2.0412 120\n   0 0 0 0", "CELL  2.5 2.5 2.0412 120\n   0 1e30 0 0",
       "is not a finite number of a parameter up to 32767"},
      {"scale NaN of a fit", "SIMULATION",
       "LMA\nCORRMAX 30\nMAXFUN 200\nTOL 0.0001\nNPRINT 1\nEXPERIMENTAL\nFILE obs.dat nan 31\nFFORMAT XYE\nBGRINTER bg.dat",
       "ERROR reading file instruction"},
  };
  cases.insert(cases.end(), numbers.begin(), numbers.end());
  for (const auto& c : cases) {
    const fs::path dir = Fresh_Folder("broken");
    std::string text = Example();
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    text.replace(at, c.from.size(), c.to);
    std::ofstream(dir / "broken.flts") << text;
    EXPECT_NE(Run_Stavel(dir, {"broken.flts"}), 0) << c.name;
    EXPECT_EQ(Read_File(dir / "broken.flts"), text) << c.name;
    const std::string screen = Read_File(dir / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << c.name << "\n" << screen;
    EXPECT_FALSE(fs::exists(dir / "broken.dat")) << c.name;
  }
  const fs::path dir = Fresh_Folder("missing");
  EXPECT_NE(Run_Stavel(dir, {"nothing.flts"}), 0);
  EXPECT_NE(Read_File(dir / "screen.txt").find("ERROR :  The file nothing.flts doesn't exist"), std::string::npos);
}

// A control file whose line has no end within the record length, a file without line ends or a
// device that never ends, stops the run naming the line, and is neither taken whole into memory
// nor changed.
TEST(StavelProgram, ControlLinesBeyondTheRecordLengthStopTheRun) {
  const std::string long_line = std::string(1048577, 'x');
  const struct {
    const char* name;
    const char* message;
  } cases[] = {
      {"long.flts", "ERROR :  Line 2 of long.flts is longer than 1048576 characters"},
      {"zero.flts", "ERROR :  Line 1 of zero.flts is longer than 1048576 characters"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder("unbounded");
    const bool device = std::string(c.name) == "zero.flts";
    if (device) fs::create_symlink("/dev/zero", dir / c.name);
    else std::ofstream(dir / c.name) << "TITLE\n" << long_line;
    const int status = Run_Stavel(dir, {c.name});
    EXPECT_NE(status, 0);
    EXPECT_NE(status, -1);
    EXPECT_NE(Read_File(dir / "screen.txt").find(c.message), std::string::npos) << Read_File(dir / "screen.txt");
    if (device) EXPECT_TRUE(fs::is_symlink(dir / c.name));
    else EXPECT_EQ(Read_File(dir / c.name), "TITLE\n" + long_line);
    const std::string base = std::string(c.name).substr(0, std::string(c.name).find('.'));
    EXPECT_FALSE(fs::exists(dir / (base + ".dat")));
  }
}

// Without TARNVALE a program with no suite folder around it looks for the scattering-factor file
// in the working folder: a missing control file is still named as the missing one, and a
// missing data.sfc says what TARNVALE is.
TEST(StavelProgram, MissingFilesAreNamedWithoutTheSuiteFolder) {
  const fs::path alone = Fresh_Folder("alone") / "bin";
  fs::create_directories(alone);
  fs::copy_file(STAVEL_EXE, alone / "stavel");
  struct Case {
    const char* name;
    bool control_file;
    const char* message;
  };
  const Case cases[] = {
      {"no_control_file", false, "ERROR :  The file fcc_faults.flts doesn't exist"},
      {"no_sfc", true, "data.sfc cannot be opened (TARNVALE is not set: it names the folder that holds data.sfc)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder(std::string("unset_") + c.name);
    if (c.control_file) std::ofstream(dir / "fcc_faults.flts") << Example();
    EXPECT_NE(Run_Stavel(dir, {"fcc_faults.flts"}, false, (alone / "stavel").string()), 0);
    const std::string screen = Read_File(dir / "screen.txt");
    EXPECT_NE(screen.find(c.message), std::string::npos) << screen;
    if (!c.control_file) {
      EXPECT_EQ(screen.find("data.sfc"), std::string::npos) << screen;
    }
  }
}

// Without TARNVALE the working folder's data.sfc is read when it holds one, else that of the
// build tree (build/suite/) or install (beside bin/) the program belongs to. A working folder's
// file that is not a scattering-factor file shows which one was read.
TEST(StavelProgram, WithoutTarnvaleTheScatteringFactorsOfItsBuildTreeOrInstallAreRead) {
  const fs::path inst = Fresh_Folder("inst");
  fs::create_directories(inst / "bin");
  fs::copy_file(STAVEL_EXE, inst / "bin" / "stavel");
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "stavel/data.sfc", inst / "data.sfc");
  struct Case {
    const char* name;
    std::string program;
    bool own_broken_sfc;
    int status;
  };
  const Case cases[] = {
      {"built", STAVEL_EXE, false, 0},
      {"installed", (inst / "bin" / "stavel").string(), false, 0},
      {"working_folder_first", STAVEL_EXE, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder(std::string("found_") + c.name);
    std::ofstream(dir / "fcc_faults.flts") << Example();
    if (c.own_broken_sfc) std::ofstream(dir / "data.sfc") << "not a scattering-factor file\n";
    EXPECT_EQ(Run_Stavel(dir, {"fcc_faults.flts"}, false, c.program), c.status) << Read_File(dir / "screen.txt");
    EXPECT_EQ(fs::exists(dir / "fcc_faults.dat"), c.status == 0);
  }
}

TEST(StavelProgram, UniqueNamesStopAfter999) {
  const fs::path dir = Fresh_Folder("names");
  const std::string stem = (dir / "run").string();
  std::string name;
  ASSERT_TRUE(stavel::Make_Unique_File_Name(stem + ".flts", name, ".out"));
  EXPECT_EQ(name, stem + "1.out");
  for (int n = 1; n <= 999; ++n) std::ofstream(stem + std::to_string(n) + ".out") << "";
  EXPECT_FALSE(stavel::Make_Unique_File_Name(stem + ".flts", name, ".out"));
  ASSERT_TRUE(stavel::Make_Unique_File_Name(stem + ".flts", name, ".out", true));
  EXPECT_EQ(name, stem + ".out");
  // The extension is the file name's: a dotted folder keeps its dot.
  ASSERT_TRUE(stavel::Make_Unique_File_Name("a.d/abc.def.flts", name, ".sadp", true));
  EXPECT_EQ(name, "a.d/abc.def.sadp");
}
