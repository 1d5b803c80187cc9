// Profile matching with a constant scale (Le Bail) on the neutron Pnma example: reflections that
// fall to the intensity floor under a start background above the data come back, and the control
// file a run writes names the reflection file its intensities are read from.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  const std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  if (at != std::string::npos) text.replace(at, from.size(), to);
  return text;
}

// The true control file of the neutron example turned into profile matching with a fixed scale.
std::string Profile_Matching_File() {
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "pnma_n.pcr");
  pcr = Replace(pcr, "   4   0   0 0.0 0.0 1.0   0   0", "   4   0   0 0.0 0.0 1.0   2   0");
  pcr = Replace(pcr, "     1.00000     0.000     0.000     0.000", "     0.00000     0.000     0.000     0.000");
  return pcr;
}

// A count as the screen line writes it (six columns).
std::string Count_Text(std::size_t n) {
  std::string text = std::to_string(n);
  return std::string(text.size() < 6 ? 6 - text.size() : 0, ' ') + text;
}

std::vector<double> Cycle_Chi2(const std::string& screen) {
  std::vector<double> chi2;
  const std::string label = "Global user-weigthed Chi2 (Bragg contrib.):";
  for (std::size_t at = screen.find(label); at != std::string::npos; at = screen.find(label, at + 1))
    chi2.push_back(std::stod(screen.substr(at + label.size(), 14)));
  return chi2;
}

// The reflections the listing names at the intensity floor, (h, k, l) in the order listed.
std::vector<std::array<int, 3>> Floor_List(const std::string& out) {
  std::vector<std::array<int, 3>> listed;
  const std::size_t list = out.find(" at the intensity floor (no net counts were found under them):");
  if (list == std::string::npos) return listed;
  const std::size_t head = out.find("      h   k   l  2theta/TOF", list);
  EXPECT_NE(head, std::string::npos);
  if (head == std::string::npos) return listed;
  std::istringstream lines(out.substr(out.find('\n', head) + 1));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream in(line);
    std::array<int, 3> hkl{};
    double position = 0;
    std::string more;
    if (!(in >> hkl[0] >> hkl[1] >> hkl[2] >> position) || (in >> more)) break;
    listed.push_back(hkl);
  }
  return listed;
}

class Profile_Matching : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_lebail_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::copy_file(e2e::Examples_Folder() / "pnma_n.dat", dir_ / "pnma_n.dat");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

// The two-phase mixture refined by profile matching from a background five times above the data:
// in the first cycle the windows hold negative net counts. The intensities come back once the
// refined background is below the data, and the run fits as the structural model does, with no
// reflection left at the floor.
TEST_F(Profile_Matching, IntensitiesUnderAHighStartBackgroundComeBack) {
  fs::copy_file(e2e::Examples_Folder() / "mix_x.dat", dir_ / "mix_x.dat");
  std::string pcr = e2e::Read(e2e::Examples_Folder() / "mix_x.pcr");
  pcr = Replace(pcr, "   2   0   0 0.0 0.0 1.0   0   0   0   0   0", "   2   0   0 0.0 0.0 1.0   2   0   0   0   0");
  pcr = Replace(pcr, "   1   0   0 0.0 0.0 1.0   0   0   0   0   0", "   1   0   0 0.0 0.0 1.0   2   0   0   0   0");
  for (int phase = 0; phase < 2; ++phase)
    pcr = Replace(pcr, "     1.00000     1.000     0.000     0.000     0.000     0.000",
                  "     0.00000     0.000     0.000     0.000     0.000     0.000");
  pcr = Replace(pcr, "    60.000   -10.000     8.000", "   400.000     0.000     0.000");
  e2e::Write(dir_ / "mix.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"mix", "mix_x.dat"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("intensity floor"), std::string::npos) << screen;
  EXPECT_EQ(e2e::Read(dir_ / "mix.out").find("at the intensity floor"), std::string::npos);
  const std::vector<double> chi2 = Cycle_Chi2(screen);
  ASSERT_FALSE(chi2.empty());
  EXPECT_LT(chi2.back(), 1.21) << screen;
}

// The reflections that end at the floor are listed, on the screen by their number and in the
// listing one by one: on the neutron example from a background fifteen times above the data, the
// few reflections the structure gives (almost) no intensity (below 1 % of the strongest).
TEST_F(Profile_Matching, ReflectionsLeftAtTheFloorAreListed) {
  std::string pcr = Profile_Matching_File();
  pcr = Replace(pcr, "    80.000   -20.000    15.000", "  1200.000     0.000     0.000");
  e2e::Write(dir_ / "pm.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"pm", "pnma_n.dat"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::string screen = e2e::Read(dir_ / "screen.txt");
  const std::vector<double> chi2 = Cycle_Chi2(screen);
  ASSERT_FALSE(chi2.empty());
  EXPECT_LT(chi2.back(), 1.21) << screen;
  // The listed reflections, (h, k, l).
  const std::string out = e2e::Read(dir_ / "pm.out");
  const std::size_t list = out.find(" at the intensity floor (no net counts were found under them):");
  ASSERT_NE(list, std::string::npos) << out;
  const std::vector<std::array<int, 3>> listed = Floor_List(out);
  ASSERT_FALSE(listed.empty());
  EXPECT_NE(
      screen.find(Count_Text(listed.size()) + " reflections of phase  1 in pattern  1 end at the intensity floor"),
      std::string::npos)
      << screen;
  // The true structure's intensities of these reflections, from a run of the true control file.
  fs::copy_file(e2e::Examples_Folder() / "pnma_n.pcr", dir_ / "true.pcr");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"true", "pnma_n.dat"}), 0) << e2e::Read(dir_ / "screen.txt");
  std::map<std::array<int, 3>, double> intensity;
  double strongest = 0.0;
  std::istringstream table(e2e::Read(dir_ / "true.out"));
  for (std::string line; std::getline(table, line);) {
    std::istringstream in(line);
    int no = 0, code = 0, mult = 0;
    std::array<int, 3> hkl{};
    double hw = 0, eta = 0, position = 0, icalc = 0;
    if (!(in >> no >> code >> hkl[0] >> hkl[1] >> hkl[2] >> mult >> hw >> eta >> position >> icalc)) continue;
    intensity[hkl] = icalc;
    strongest = std::max(strongest, icalc);
  }
  ASSERT_GT(strongest, 0.0);
  for (const auto& hkl : listed) {
    SCOPED_TRACE(std::to_string(hkl[0]) + " " + std::to_string(hkl[1]) + " " + std::to_string(hkl[2]));
    ASSERT_TRUE(intensity.contains(hkl));
    EXPECT_LT(intensity.at(hkl), 0.01 * strongest);
  }
}

// What the listing names at the floor is what the phase's reflection file carries there: on the
// X-ray example (two wavelengths) under a background fixed above the data, after one cycle and
// after ten, every reflection of the measured range whose intensity the file writes as the floor
// 0.001, each once by h k l, and no other; their number on the screen.
TEST_F(Profile_Matching, TheFloorListHoldsEveryReflectionTheFileCarriesAtTheFloorOnce) {
  fs::copy_file(e2e::Examples_Folder() / "pnma_x.dat", dir_ / "pnma_x.dat");
  std::string start = e2e::Read(e2e::Examples_Folder() / "pnma_x.pcr");
  start = Replace(start, "   4   0   0 0.0 0.0 1.0   0   0", "   4   0   0 0.0 0.0 1.0   2   0");
  start = Replace(start, "       0\n     1.00000     0.000", "       0\n     0.00000     0.000");
  start = Replace(start, "    80.000   -20.000    15.000     0.000     0.000     0.000\n     1.00     1.00     1.00",
                  "   200.000     0.000     0.000     0.000     0.000     0.000\n     0.00     0.00     0.00");
  for (const char* cycles : {"  1", " 10"}) {
    SCOPED_TRACE(cycles);
    const std::string pcr = Replace(start, " 50  0.10  1.00", std::string(cycles) + "  0.10  1.00");
    e2e::Write(dir_ / "lb.pcr", pcr);
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"lb", "pnma_x.dat"}), 0) << e2e::Read(dir_ / "screen.txt");
    // The file's reflections at the floor inside the measured range (15 to 120 degrees).
    std::vector<std::array<int, 3>> floored;
    std::istringstream file(e2e::Read(dir_ / "lb1.hkl"));
    std::string line;
    std::getline(file, line);
    std::getline(file, line);
    while (std::getline(file, line)) {
      std::istringstream in(line);
      std::array<int, 3> hkl{};
      int mult = 0;
      std::string intensity;
      double sigma = 0, position = 0;
      ASSERT_TRUE(in >> hkl[0] >> hkl[1] >> hkl[2] >> mult >> intensity >> sigma >> position) << line;
      if (intensity == "0.001" && position <= 120.0) floored.push_back(hkl);
    }
    ASSERT_GT(floored.size(), 3u);
    const std::vector<std::array<int, 3>> listed = Floor_List(e2e::Read(dir_ / "lb.out"));
    EXPECT_EQ(listed, floored);
    const std::string screen = e2e::Read(dir_ / "screen.txt");
    EXPECT_NE(
        screen.find(Count_Text(floored.size()) + " reflections of phase  1 in pattern  1 end at the intensity floor"),
        std::string::npos)
        << screen;
  }
}

// The control file a profile-matching run writes reads the intensities back from the reflection
// file the run wrote, whatever the control file is called: copied under another name, it starts
// where the run ended.
TEST_F(Profile_Matching, TheWrittenControlFileNamesItsReflectionFile) {
  e2e::Write(dir_ / "pm.pcr", Profile_Matching_File());
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"pm", "pnma_n.dat"}), 0) << e2e::Read(dir_ / "screen.txt");
  const std::vector<double> first = Cycle_Chi2(e2e::Read(dir_ / "screen.txt"));
  const std::string written = e2e::Read(dir_ / "pm.pcr");
  EXPECT_NE(written.find("FILE_HKL 1 1 pm1.hkl"), std::string::npos) << written;
  ASSERT_TRUE(fs::exists(dir_ / "pm1.hkl"));
  fs::copy_file(dir_ / "pm.pcr", dir_ / "copy.pcr");
  ASSERT_EQ(e2e::Run_Tarncon(dir_, {"copy", "pnma_n.dat"}), 0) << e2e::Read(dir_ / "screen.txt");
  EXPECT_NE(e2e::Read(dir_ / "copy.out").find(" => Reflections file name: pm1.hkl"), std::string::npos);
  const std::vector<double> again = Cycle_Chi2(e2e::Read(dir_ / "screen.txt"));
  ASSERT_FALSE(first.empty());
  ASSERT_FALSE(again.empty());
  EXPECT_NEAR(again.front(), first.back(), 0.01 * first.back());
  // The copy's own run writes its own file and names it.
  EXPECT_NE(e2e::Read(dir_ / "copy.pcr").find("FILE_HKL 1 1 copy1.hkl"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir_ / "copy1.hkl"));
}

}  // namespace
