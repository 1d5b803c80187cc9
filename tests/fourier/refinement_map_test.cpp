// The refinement's Fourier files read by the Fourier program: tarncon writes the control file and
// the reflection file of an example (Fou 3, and Fou 6 of a powder pattern), fourier reads them,
// and its maps equal an independent synthesis of the same structure factors (numpy's FFT, with
// the peaks of the map found by scipy on the direct sum: scripts/oracles/fourier_map_numpy.py).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "fourier_state.h"
#include "geometry/basic_measures.h"
#include "map_files.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/set_spacegroup.h"
#include "system/format_engine.h"
#include "../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using fourier_test::Lines;
using fourier_test::Peak;
using fourier_test::Read_Grid;
using fourier_test::Read_Peaks;
using fourier_test::Words;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// The control file `from` written as `to` with its Fou (the 15th flag of the line after
// "!Ipr Ppl Ioc Mat Pcr", of every pattern) set to `fou`.
::testing::AssertionResult Copy_With_Fou(const fs::path& from, const fs::path& to, int fou) {
  auto lines = Lines(Read_Text_File(from));
  bool found = false;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].rfind("!Ipr Ppl Ioc Mat Pcr", 0) != 0) continue;
    auto w = Words(lines[i + 1]);
    if (w.size() != 17u) return ::testing::AssertionFailure() << "not 17 flags: " << lines[i + 1];
    w[14] = std::to_string(fou);
    lines[i + 1].clear();
    for (const auto& v : w) lines[i + 1] += quellix::system::Write_Format("(i4)", std::stoi(v));
    found = true;
  }
  if (!found) return ::testing::AssertionFailure() << "no flag line in " << from;
  std::ofstream out(to);
  for (const auto& l : lines) out << l << '\n';
  out.close();
  if (!out) return ::testing::AssertionFailure() << "cannot write " << to;
  return ::testing::AssertionSuccess();
}

class Refinement_Map : public ::testing::Test {
 protected:
  fs::path dir_;
  std::array<float, 6> cell_{};
  quellix::spacegroups::Spg_Type group_;
  quellix::metrics::Cell_Type metric_;
  std::string oracle_screen_;

  // The PbSO4 X-ray example refined by tarncon in `dir` with the given Fou: its Fourier control
  // and reflection files.
  static void Run_Refinement(const fs::path& dir, int fou) {
    const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples";
    fs::copy_file(examples / "pbso4_x.dat", dir / "pbso4_x.dat");
    ASSERT_TRUE(Copy_With_Fou(examples / "pbso4_x.pcr", dir / "pbso4_x.pcr", fou));
    ASSERT_EQ(Run_Tool(dir, TARNCON_EXE, {"pbso4_x"}), 0) << Read_Text_File(dir / "screen.txt");
  }

  void SetUp() override {
    dir_ = Fresh_Tool_Folder("fourier_refinement", ::testing::UnitTest::GetInstance()->current_test_info()->name());
    Run_Refinement(dir_, 3);
    if (HasFatalFailure()) return;
    const std::string inp = Read_Text_File(dir_ / "pbso4_x.inp");
    ASSERT_NE(inp.find("\nForm    h k l   A  B  fo \n"), std::string::npos) << inp;
    for (const auto& l : Lines(inp))
      if (l.rfind("Cell", 0) == 0) {
        const auto w = Words(l);
        ASSERT_EQ(w.size(), 7u);
        for (int i = 0; i < 6; ++i) cell_[i] = std::stof(w[i + 1]);
      }
    quellix::metrics::Set_Cell_From_Parameters({cell_[0], cell_[1], cell_[2]}, {cell_[3], cell_[4], cell_[5]}, metric_);
    quellix::spacegroups::Set_SpaceGroup("P n m a", group_);
  }

  // The control file of the run with its lines beginning with `key` replaced.
  void Write_Control(const std::string& name, const std::vector<std::pair<std::string, std::string>>& replaced) {
    const auto lines = Lines(Read_Text_File(dir_ / "pbso4_x.inp"));
    std::ofstream out(dir_ / (name + ".inp"));
    for (auto l : lines) {
      for (const auto& [key, line] : replaced)
        if (l.rfind(key, 0) == 0) l = line;
      out << l << '\n';
    }
  }

  // Runs the oracle on the reflection file; false when it fails (its screen is kept).
  bool Reference(const std::string& kind, const std::array<int, 3>& n, const std::string& out, int peaks) {
    std::vector<std::string> args = {(fs::path(TARNVALE_SOURCE_DIR) / "scripts/oracles/fourier_map_numpy.py").string(),
                                     "pbso4_x.fou", "h,k,l,a,b,fo", "P n m a"};
    for (float c : cell_) args.push_back(quellix::system::Write_Format("(f10.4)", c));
    for (int v : n) args.push_back(std::to_string(v));
    args.insert(args.end(), {"0", kind, out});
    if (peaks > 0) args.insert(args.end(), {"--peaks", std::to_string(peaks)});
    const int status = Run_Tool(dir_, "/usr/bin/python3", args);
    oracle_screen_ = Read_Text_File(dir_ / "screen.txt");
    return status == 0;
  }

  // Distance in angstrom from x to the nearest image of y under the group's operators.
  double Distance_To_Images(const double x[3], const double y[3], const quellix::spacegroups::Spg_Type& g) const {
    return fourier_test::Distance_To_Images(metric_, g, x, y);
  }
};

// The Fobs map of the refined PbSO4 (Pnma, X-rays with anomalous terms): every reflection of the
// file is used, the map is the synthesis of the centrosymmetric part of the file's structure
// factors to 1e-5 of its largest value, its maxima are peaks with their heights, and every atom
// is one of them, with its site-occupancy factor.
TEST_F(Refinement_Map, FobsMapOfTheRefinementEqualsAnIndependentSynthesis) {
  Write_Control("pbso4_x", {{"Scan", "Scan  12"}});
  ASSERT_EQ(Run_Tool(dir_, FOURIER_EXE, {"pbso4_x"}), 0) << Read_Text_File(dir_ / "screen.txt");
  const std::string listing = Read_Text_File(dir_ / "pbso4_x.fout");
  int reflections = 0;
  for (const auto& l : Lines(Read_Text_File(dir_ / "pbso4_x.fou")))
    if (Words(l).size() == 7) ++reflections;
  ASSERT_GT(reflections, 300);
  EXPECT_NE(listing.find(quellix::system::Write_Format("(t8,a,i8)", "Reflections used: ", reflections)),
            std::string::npos)
      << listing;
  EXPECT_NE(listing.find("the map of the centrosymmetric group is made from their centrosymmetric part"),
            std::string::npos);
  std::array<int, 3> n{};
  const std::vector<float> map = Read_Grid(dir_ / "pbso4_x.pgrid", n);
  ASSERT_FALSE(map.empty());
  ASSERT_TRUE(Reference("fobs", n, "reference.f32", 5)) << oracle_screen_;
  const std::string ref_bytes = Read_Text_File(dir_ / "reference.f32");
  ASSERT_EQ(ref_bytes.size(), 4 * map.size());
  std::vector<float> reference(map.size());
  std::memcpy(reference.data(), ref_bytes.data(), ref_bytes.size());
  float top = 0;
  for (float v : reference) top = std::max(top, std::fabs(v));
  ASSERT_GT(top, 100.0f);
  for (std::size_t i = 0; i < map.size(); ++i) ASSERT_NEAR(map[i], reference[i], 1e-5 * top) << i;

  // The five highest maxima of the map are among the peaks, at their places and heights between
  // the grid points (the twelve strongest extrema also hold seven minima of the ripples around
  // Pb): to 0.2 %, a weak O peak halfway between two grid points 0.22 A apart too.
  const auto peaks = Read_Peaks(dir_ / "pbso4_x.pks");
  ASSERT_EQ(peaks.size(), 12u);
  int maxima = 0;
  for (const auto& l : Lines(oracle_screen_)) {
    const auto w = Words(l);
    if (w.size() != 6 || w[0] != "peak") continue;
    ++maxima;
    const double x[3] = {std::stod(w[1]), std::stod(w[2]), std::stod(w[3])};
    const Peak* found = nullptr;
    for (const auto& p : peaks)
      if (Distance_To_Images(p.x, x, group_) < 0.1) found = &p;
    ASSERT_NE(found, nullptr) << l;
    EXPECT_NEAR(found->height, std::stod(w[4]), 0.002 * std::stod(w[4])) << l;
  }
  EXPECT_EQ(maxima, 5);
  // Every atom of the control file is one of them, with its site-occupancy factor: Pb, S, O1 and
  // O2 on the mirror (0.5), O3 in the general position; the refined atoms lie within the peaks'
  // merging distance of the maxima of the observed map.
  int atoms = 0;
  for (const auto& l : Lines(Read_Text_File(dir_ / "pbso4_x.inp"))) {
    const auto w = Words(l);
    if (w.size() != 6 || w[0] != "Atom") continue;
    ++atoms;
    const double x[3] = {std::stod(w[2]), std::stod(w[3]), std::stod(w[4])};
    const Peak* nearest = nullptr;
    for (const auto& p : peaks)
      if (Distance_To_Images(p.x, x, group_) < 0.25) nearest = &p;
    ASSERT_NE(nearest, nullptr) << w[1];
    EXPECT_NEAR(nearest->occ, w[1] == "O3" ? 1.0 : 0.5, 1e-4) << w[1];
    EXPECT_GT(nearest->height, 0) << w[1];
  }
  EXPECT_EQ(atoms, 5);
}

// Fou 4 writes h k l Fobs Fcalc phase, as its control file's form line says: the map read from
// it is the map of the Fou 3 file, to the rounding of the phases' four decimals.
TEST_F(Refinement_Map, FobsFcalcPhaseFileGivesTheSameMap) {
  const fs::path dir4 = dir_ / "fou4";
  fs::create_directory(dir4);
  Run_Refinement(dir4, 4);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_NE(Read_Text_File(dir4 / "pbso4_x.inp").find("\nForm    h k l fo fc phase\n"), std::string::npos);
  ASSERT_EQ(Run_Tool(dir_, FOURIER_EXE, {"pbso4_x"}), 0) << Read_Text_File(dir_ / "screen.txt");
  ASSERT_EQ(Run_Tool(dir4, FOURIER_EXE, {"pbso4_x"}), 0) << Read_Text_File(dir4 / "screen.txt");
  std::array<int, 3> n3{}, n4{};
  const std::vector<float> map3 = Read_Grid(dir_ / "pbso4_x.pgrid", n3), map4 = Read_Grid(dir4 / "pbso4_x.pgrid", n4);
  ASSERT_EQ(n3, n4);
  ASSERT_FALSE(map3.empty());
  ASSERT_EQ(map3.size(), map4.size());
  float top = 0;
  for (float v : map3) top = std::max(top, std::fabs(v));
  for (std::size_t i = 0; i < map3.size(); ++i) ASSERT_NEAR(map4[i], map3[i], 1e-4 * top) << i;
}

// The Patterson map of the same structure factors: its ten strongest vectors (the oracle's, found
// in the Patterson symmetry P m m m) are all among the program's peaks, each at a place of the
// vector, its height within 1 % and its site-occupancy factor in that symmetry (the origin's 1/8);
// densities of 10^5 and more keep their columns.
TEST_F(Refinement_Map, PattersonPeaksAreTheStrongestVectors) {
  Write_Control("patt",
                {{"Fourier", "Fourier Patt FOSQ"}, {"Scan", "Scan  12"}, {"File  fou", "File  fou pbso4_x.fou"}});
  ASSERT_EQ(Run_Tool(dir_, FOURIER_EXE, {"patt"}), 0) << Read_Text_File(dir_ / "screen.txt");
  EXPECT_NE(Read_Text_File(dir_ / "patt.fout").find("searched in its own symmetry, P m m m"), std::string::npos);
  std::array<int, 3> n{};
  ASSERT_FALSE(Read_Grid(dir_ / "patt.pgrid", n).empty());
  ASSERT_TRUE(Reference("patt", n, "patterson.f32", 10)) << oracle_screen_;
  quellix::spacegroups::Spg_Type patterson;
  ASSERT_TRUE(fourier::Patterson_Group(group_, patterson));
  const auto peaks = Read_Peaks(dir_ / "patt.pks");
  ASSERT_EQ(peaks.size(), 12u);
  int vectors = 0, general = 0;
  for (const auto& l : Lines(oracle_screen_)) {
    const auto w = Words(l);
    if (w.size() == 2 && w[0] == "general") general = std::stoi(w[1]);
  }
  ASSERT_EQ(general, 8);
  for (const auto& l : Lines(oracle_screen_)) {
    const auto w = Words(l);
    if (w.size() != 6 || w[0] != "peak") continue;
    ++vectors;
    const double x[3] = {std::stod(w[1]), std::stod(w[2]), std::stod(w[3])};
    const Peak* found = nullptr;
    for (const auto& p : peaks)
      if (Distance_To_Images(p.x, x, patterson) < 0.1) found = &p;
    ASSERT_NE(found, nullptr) << l;
    EXPECT_NEAR(found->height, std::stod(w[4]), 0.01 * std::stod(w[4])) << l;
    EXPECT_NEAR(found->occ, std::stod(w[5]) / general, 1e-4) << l;
  }
  EXPECT_EQ(vectors, 10);
  // The origin, first, with its density of five digits before the point.
  EXPECT_EQ(peaks[0].x[0] + peaks[0].x[1] + peaks[0].x[2], 0.0);
  EXPECT_NEAR(peaks[0].occ, 0.125, 1e-6);
  EXPECT_GT(peaks[0].height, 1.0e4);
}

}  // namespace

namespace {

// The Patterson's ten highest vectors of a scan of ten: the independent search's ten strongest
// maxima, at their places and heights, in the order of their heights.
TEST_F(Refinement_Map, ScanOfTenListsTheTenHighestVectorsInTheOrderOfTheirHeights) {
  Write_Control("patt10",
                {{"Fourier", "Fourier Patt FOSQ"}, {"Scan", "Scan  10"}, {"File  fou", "File  fou pbso4_x.fou"}});
  ASSERT_EQ(Run_Tool(dir_, FOURIER_EXE, {"patt10"}), 0) << Read_Text_File(dir_ / "screen.txt");
  std::array<int, 3> n{};
  ASSERT_FALSE(Read_Grid(dir_ / "patt10.pgrid", n).empty());
  const auto peaks = Read_Peaks(dir_ / "patt10.pks");
  ASSERT_EQ(peaks.size(), 10u);
  ASSERT_TRUE(Reference("patt", n, "patterson.f32", 10)) << oracle_screen_;
  quellix::spacegroups::Spg_Type patterson;
  ASSERT_TRUE(fourier::Patterson_Group(group_, patterson));
  std::size_t i = 0;
  for (const auto& l : Lines(oracle_screen_)) {
    const auto w = Words(l);
    if (w.size() != 6 || w[0] != "peak") continue;
    ASSERT_LT(i, peaks.size());
    const double x[3] = {std::stod(w[1]), std::stod(w[2]), std::stod(w[3])};
    EXPECT_LT(Distance_To_Images(peaks[i].x, x, patterson), 0.02) << l;
    EXPECT_NEAR(peaks[i].height, std::stod(w[4]), 2e-3 * std::stod(w[4])) << l;
    ++i;
  }
  EXPECT_EQ(i, 10u);
}

// A neutron single-crystal refinement of an acentric structure (I 21 3, its centric reflections of
// phase +-90 degrees: A = 0) writes its Fou 3 file (h k l A B Fo) and Fou 4 file (h k l Fo Fc
// phase): fourier's maps of both are the same, equal an independent synthesis of the Fou 3 file
// and keep I 21 3's symmetry, to 1e-5 of the map's largest value.
TEST(Refinement_Acentric_Map, NeutronFou3FileGivesTheMapOfItsStructureFactors) {
  const fs::path data = fs::path(TARNVALE_TEST_DATA) / "fourier" / "acentric";
  const fs::path dir = Fresh_Tool_Folder("fourier_refinement", "i213");
  std::array<std::vector<float>, 2> maps;
  std::array<int, 3> n{};
  for (const int fou : {3, 4}) {
    const fs::path run = dir / ("fou" + std::to_string(fou));
    fs::create_directories(run);
    fs::copy_file(data / "i213_sx.int", run / "i213_sx.int");
    ASSERT_TRUE(Copy_With_Fou(data / "i213_sx.pcr", run / "i213_sx.pcr", fou));
    ASSERT_EQ(Run_Tool(run, TARNCON_EXE, {"i213_sx"}), 0) << Read_Text_File(run / "screen.txt");
    const std::string inp = Read_Text_File(run / "i213_sx.inp");
    ASSERT_NE(inp.find(fou == 3 ? "Form    h k l   A  B  fo" : "Form    h k l fo fc phase"), std::string::npos) << inp;
    ASSERT_EQ(Run_Tool(run, FOURIER_EXE, {"i213_sx"}), 0) << Read_Text_File(run / "screen.txt");
    maps[fou - 3] = Read_Grid(run / "i213_sx.pgrid", n);
    ASSERT_FALSE(maps[fou - 3].empty());
  }
  ASSERT_EQ(maps[0].size(), maps[1].size());
  float top = 0;
  for (float v : maps[0]) top = std::max(top, std::fabs(v));
  ASSERT_GT(top, 1.0f);
  double apart = 0;
  for (std::size_t i = 0; i < maps[0].size(); ++i) apart = std::max(apart, std::fabs(double{maps[0][i]} - maps[1][i]));
  EXPECT_LT(apart, 1e-5 * top);
  quellix::spacegroups::Spg_Type group;
  quellix::spacegroups::Set_SpaceGroup("I 21 3", group);
  EXPECT_LT(fourier_test::Symmetry_Break(maps[0], n, group), 1e-5 * top);
  EXPECT_LT(fourier_test::Symmetry_Break(maps[1], n, group), 1e-5 * top);
  // The independent synthesis of the Fou 3 file (no F000: the template writes none).
  const fs::path run = dir / "fou3";
  std::vector<std::string> args = {(fs::path(TARNVALE_SOURCE_DIR) / "scripts/oracles/fourier_map_numpy.py").string(),
                                   "i213_sx.fou", "h,k,l,a,b,fo", "I 21 3"};
  for (const auto& l : Lines(Read_Text_File(run / "i213_sx.inp")))
    if (l.rfind("Cell", 0) == 0)
      for (std::size_t i = 1; i < Words(l).size(); ++i) args.push_back(Words(l)[i]);
  for (int v : n) args.push_back(std::to_string(v));
  args.insert(args.end(), {"0", "fobs", "reference.f32"});
  ASSERT_EQ(args.size(), 16u);
  ASSERT_EQ(Run_Tool(run, "/usr/bin/python3", args), 0) << Read_Text_File(run / "screen.txt");
  const std::string bytes = Read_Text_File(run / "reference.f32");
  ASSERT_EQ(bytes.size(), 4 * maps[0].size());
  std::vector<float> reference(maps[0].size());
  std::memcpy(reference.data(), bytes.data(), bytes.size());
  double off = 0;
  for (std::size_t i = 0; i < reference.size(); ++i) off = std::max(off, std::fabs(double{maps[0][i]} - reference[i]));
  EXPECT_LT(off, 1e-5 * top);
}

// The Fourier file of a powder pattern with Fou 6 (h k l |Fobs| A B, the .msf) and its control
// file's form line "h k l fo a b": the neutron map of the CaTiO3-like Pnma example is the
// independent synthesis of |Fobs| with the phase of A + iB, and its largest extrema lie on the
// atoms, the maxima on Ca, O1 and O2 and the deepest minimum on Ti (a negative scattering length).
TEST(Refinement_Powder_Fou6, MapOfThePowderPatternIsTheMapOfItsStructure) {
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples";
  const fs::path dir = Fresh_Tool_Folder("fourier_refinement", "pnma_n_fou6");
  fs::copy_file(examples / "pnma_n.dat", dir / "pnma_n.dat");
  ASSERT_TRUE(Copy_With_Fou(examples / "pnma_n.pcr", dir / "pnma_n.pcr", 6));
  ASSERT_EQ(Run_Tool(dir, TARNCON_EXE, {"pnma_n", "pnma_n.dat"}), 0) << Read_Text_File(dir / "screen.txt");
  std::string inp = Read_Text_File(dir / "pnma_n.inp");
  ASSERT_NE(inp.find("\nForm    h k l fo a b\n"), std::string::npos) << inp;
  ASSERT_NE(inp.find("\nFourier Fobs \n"), std::string::npos) << inp;
  ASSERT_NE(inp.find("File  fou pnma_n.msf"), std::string::npos) << inp;
  inp.replace(inp.find("Scan   5"), 8, "Scan   8");
  std::ofstream(dir / "pnma_n.inp") << inp;
  ASSERT_EQ(Run_Tool(dir, FOURIER_EXE, {"pnma_n"}), 0) << Read_Text_File(dir / "screen.txt");
  std::array<int, 3> n{};
  const std::vector<float> map = Read_Grid(dir / "pnma_n.pgrid", n);
  ASSERT_FALSE(map.empty());
  std::vector<std::string> args = {(fs::path(TARNVALE_SOURCE_DIR) / "scripts/oracles/fourier_map_numpy.py").string(),
                                   "pnma_n.msf", "h,k,l,fo,a,b", "P n m a"};
  std::array<double, 6> cell{};
  std::vector<std::pair<std::string, std::array<double, 3>>> atoms;
  for (const auto& l : Lines(inp)) {
    const auto w = Words(l);
    if (!w.empty() && w[0] == "Cell" && w.size() == 7)
      for (int i = 0; i < 6; ++i) args.push_back(w[i + 1]), cell[i] = std::stod(w[i + 1]);
    if (!w.empty() && w[0] == "Atom" && w.size() == 6)
      atoms.push_back({w[1], {std::stod(w[2]), std::stod(w[3]), std::stod(w[4])}});
  }
  ASSERT_EQ(atoms.size(), 4u);
  for (int v : n) args.push_back(std::to_string(v));
  args.insert(args.end(), {"0", "fobs", "reference.f32"});
  ASSERT_EQ(Run_Tool(dir, "/usr/bin/python3", args), 0) << Read_Text_File(dir / "screen.txt");
  const std::string bytes = Read_Text_File(dir / "reference.f32");
  ASSERT_EQ(bytes.size(), 4 * map.size());
  std::vector<float> reference(map.size());
  std::memcpy(reference.data(), bytes.data(), bytes.size());
  float top = 0;
  for (float v : reference) top = std::max(top, std::fabs(v));
  ASSERT_GT(top, 1.0f);
  for (std::size_t i = 0; i < map.size(); ++i) ASSERT_NEAR(map[i], reference[i], 1e-5 * top) << i;
  // The three highest maxima and the deepest minimum, on the atoms.
  quellix::metrics::Cell_Type metric;
  quellix::metrics::Set_Cell_From_Parameters({float(cell[0]), float(cell[1]), float(cell[2])},
                                             {float(cell[3]), float(cell[4]), float(cell[5])}, metric);
  quellix::spacegroups::Spg_Type group;
  quellix::spacegroups::Set_SpaceGroup("P n m a", group);
  std::vector<Peak> peaks = Read_Peaks(dir / "pnma_n.pks");
  ASSERT_EQ(peaks.size(), 8u);
  const auto atom_of = [&](const Peak& p) {
    for (const auto& [label, x] : atoms)
      if (fourier_test::Distance_To_Images(metric, group, p.x, x.data()) < 0.1) return label;
    return std::string();
  };
  std::vector<std::string> maxima;
  for (const Peak& p : peaks)
    if (p.height > 0 && maxima.size() < 3) maxima.push_back(atom_of(p));
  std::sort(maxima.begin(), maxima.end());
  EXPECT_EQ(maxima, (std::vector<std::string>{"Ca", "O1", "O2"}));
  const auto deepest =
      std::min_element(peaks.begin(), peaks.end(), [](const Peak& a, const Peak& b) { return a.height < b.height; });
  EXPECT_EQ(atom_of(*deepest), "Ti");
}

}  // namespace

namespace {

// The Fourier file of Laue intensities with Fou 6 (the .msf of A and B that the control file names
// "h k l a b sfo", as of single-crystal intensities): one record per observation of the rock-salt
// example, and the map's two highest maxima on Cl and Na, in the order of their scattering lengths
// (9.58 and 3.63 fm), where the Laue pass wrote the file empty and fourier found no reflection.
TEST(Refinement_Laue_Fou6, MapOfTheLaueIntensitiesIsTheMapOfItsStructure) {
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples";
  const fs::path dir = Fresh_Tool_Folder("fourier_refinement", "laue_nacl_fou6");
  fs::copy_file(examples / "laue_nacl_1.hkl", dir / "laue_nacl_1.hkl");
  ASSERT_TRUE(Copy_With_Fou(examples / "laue_nacl.pcr", dir / "laue_nacl.pcr", 6));
  ASSERT_EQ(Run_Tool(dir, TARNCON_EXE, {"laue_nacl"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string inp = Read_Text_File(dir / "laue_nacl.inp");
  ASSERT_NE(inp.find("\nFourier AABB \n"), std::string::npos) << inp;
  ASSERT_NE(inp.find("\nForm    h k l a b sfo\n"), std::string::npos) << inp;
  ASSERT_NE(inp.find("File  fou laue_nacl.msf"), std::string::npos) << inp;
  int records = 0;
  for (const auto& l : Lines(Read_Text_File(dir / "laue_nacl.msf")))
    if (Words(l).size() >= 6) ++records;
  EXPECT_EQ(records, 16);  // the accepted observations, as the correction file lists them
  ASSERT_EQ(Run_Tool(dir, FOURIER_EXE, {"laue_nacl"}), 0) << Read_Text_File(dir / "screen.txt");
  quellix::metrics::Cell_Type metric;
  quellix::metrics::Set_Cell_From_Parameters({5.64f, 5.64f, 5.64f}, {90, 90, 90}, metric);
  quellix::spacegroups::Spg_Type group;
  quellix::spacegroups::Set_SpaceGroup("F m -3 m", group);
  const std::vector<Peak> peaks = Read_Peaks(dir / "laue_nacl.pks");
  std::vector<const Peak*> maxima;
  for (const Peak& p : peaks)
    if (p.height > 0) maxima.push_back(&p);
  ASSERT_GE(maxima.size(), 2u);
  const double cl[3] = {0.5, 0.5, 0.5}, na[3] = {0, 0, 0};
  EXPECT_LT(fourier_test::Distance_To_Images(metric, group, maxima[0]->x, cl), 0.05);
  EXPECT_LT(fourier_test::Distance_To_Images(metric, group, maxima[1]->x, na), 0.05);
  EXPECT_GT(maxima[0]->height, maxima[1]->height);
}

}  // namespace

namespace {

// A cell of 204 angstroms along b: the I 21 3 intensities of the acentric example taken as those
// of a P 1 cell with b 24 times longer and k as -24 k, so that k reaches -120. The Fou 3 and
// Fou 4 files keep every index apart from the one before it, and fourier uses every reflection
// of the file, where "   0-120   7" was no reflection to it and the run stopped on the fourth.
TEST(Refinement_Long_Axis, IndicesOfThreeDigitsReadBackThroughTheFourierProgram) {
  const fs::path data = fs::path(TARNVALE_TEST_DATA) / "fourier" / "acentric";
  const fs::path dir = Fresh_Tool_Folder("fourier_refinement", "long_axis");
  for (const int fou : {3, 4}) {
    const fs::path run = dir / ("fou" + std::to_string(fou));
    fs::create_directories(run);
    ASSERT_TRUE(Copy_With_Fou(data / "i213_sx.pcr", run / "i213_sx.pcr", fou));
    std::string pcr = Read_Text_File(run / "i213_sx.pcr");
    const std::string cell = "   8.500000   8.500000   8.500000  90.000000";
    const std::string group = "I 21 3                    <--Space group symbol";
    ASSERT_NE(pcr.find(cell), std::string::npos);
    ASSERT_NE(pcr.find(group), std::string::npos);
    pcr.replace(pcr.find(cell), cell.size(), "   8.500000 204.000000   8.500000  90.000000");
    pcr.replace(pcr.find(group), group.size(), "P 1                       <--Space group symbol");
    std::ofstream(run / "i213_sx.pcr") << pcr;
    const auto lines = Lines(Read_Text_File(data / "i213_sx.int"));
    std::ofstream intensities(run / "i213_sx.int");
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i < 4) {
        intensities << lines[i] << '\n';
        continue;
      }
      int h = 0, k = 0, l = 0;
      ASSERT_EQ(quellix::system::Read_Format(lines[i], "(3i4)", h, k, l), 0) << lines[i];
      intensities << quellix::system::Write_Format("(3i4)", h, -24 * k, l) << lines[i].substr(12) << '\n';
    }
    intensities.close();
    ASSERT_EQ(Run_Tool(run, TARNCON_EXE, {"i213_sx"}), 0) << Read_Text_File(run / "screen.txt");
    int records = 0, long_index = 0;
    for (const auto& l : Lines(Read_Text_File(run / "i213_sx.fou"))) {
      const auto w = Words(l);
      if (w.size() < 5 || l.find("Phase") != std::string::npos) continue;
      ++records;
      if (std::stoi(w[1]) <= -100) ++long_index;
    }
    EXPECT_GT(long_index, 0);
    ASSERT_EQ(Run_Tool(run, FOURIER_EXE, {"i213_sx"}), 0) << Read_Text_File(run / "screen.txt");
    const std::string listing = Read_Text_File(run / "i213_sx.fout");
    EXPECT_NE(listing.find("Reflections used: " + quellix::system::Write_Format("(i8)", records)), std::string::npos)
        << listing;
  }
}

}  // namespace
