// The console refinement program run on shipped examples: each profile file it writes (+3, -3
// and eight-column layouts; 2theta, magnetic with propagation vectors, energy-dispersive) reads
// back through the plotter's reader to the columns of the file, split here by tabs and blanks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <cstdio>
#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../common/tool_process.h"
#include "plotter_state.h"
#include "prf_reader.h"
#include "system/format_engine.h"

#ifdef TARNCON_EXE

namespace fs = std::filesystem;
using namespace vistrell;
using quellix::testing_support::Read_Text_File;

namespace {

const fs::path Examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples";

std::vector<std::string> Split(const std::string& line, char sep) {
  std::vector<std::string> out;
  std::string field;
  std::istringstream in(line);
  while (std::getline(in, field, sep)) out.push_back(field);
  return out;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Runs the example with the given Prf (tenth value of the output-switch line) in a folder of its own.
fs::path Run_Example(const std::string& code, int prf) {
  const fs::path dir = quellix::testing_support::Fresh_Tool_Folder("vistrell_tarncon", code + std::to_string(prf));
  std::string pcr = Read_Text_File(Examples / (code + ".pcr"));
  pcr = std::regex_replace(pcr, std::regex("(\n   0   0   1   0   1   0   4   0   0)   1"),
                           "$1" + std::string(prf < 0 ? "  " : "   ") + std::to_string(prf));
  std::ofstream(dir / (code + ".pcr")) << pcr;
  fs::copy_file(Examples / (code + ".dat"), dir / (code + ".dat"));
  EXPECT_EQ(quellix::testing_support::Run_Tool(dir, TARNCON_EXE, {code, code + ".dat"}), 0)
      << Read_Text_File(dir / "screen.txt");
  return dir / (code + ".prf");
}

struct Decoded {
  int h, k, l;
};
Decoded Decode(int code) {
  const long long a = std::llabs(static_cast<long long>(code));
  return {static_cast<int>((a / 65536) % 256) - 128, static_cast<int>((a / 256) % 256) - 128,
          static_cast<int>(a % 256) - 128};
}

class Tarncon_Prf : public ::testing::Test {
 protected:
  void SetUp() override {
    Reset_Plotter_State();
    State().Dir_Separator = "/";
  }
  Diffraction_Pattern pat;
  Profile_PRF_Type prf;
  int ierr = 0;
  std::string message;

  // The tab-separated file against its own columns.
  void Check_Tab_Separated(const fs::path& file, const char* scat_var) {
    ASSERT_TRUE(fs::exists(file));
    Read_Prf_File(file.string(), pat, prf, ierr, message);
    ASSERT_EQ(ierr, 0) << message;
    EXPECT_EQ(pat.scat_var, scat_var);
    const std::vector<std::string> lines = Lines(Read_Text_File(file));
    double zero = 0, sycos = 0, sysin = 0;
    int nph = 0, npts = 0, flag = 0;
    double l1, l2;
    std::sscanf(lines[1].c_str(), "%d %d %lf %lf %lf %lf %lf %d", &nph, &npts, &l1, &l2, &zero, &sycos, &sysin, &flag);
    std::size_t first = 0;
    while (first < lines.size() && lines[first].find("Yobs") == std::string::npos) ++first;
    ASSERT_LT(first, lines.size());
    ++first;
    ASSERT_EQ(pat.n_points, npts);
    const bool joined = lines[first - 1].find("Bragg") != std::string::npos;
    int refl = 0;
    for (int i = 0; i < npts; ++i) {
      const std::vector<std::string> cols = Split(lines[first + i], '\t');
      const double x = std::stod(cols[0]);
      const double shift =
          flag != 0 ? zero : zero + sycos * std::cos(x / 2 * M_PI / 180) + sysin * std::sin(x / 2 * M_PI / 180);
      ASSERT_NEAR(pat.x[i], x - shift, 2e-3) << i;
      ASSERT_NEAR(pat.y[i], std::stod(cols[1]), 1e-3) << i;
      ASSERT_NEAR(pat.calc[i], std::stod(cols[2]), 1e-3) << i;
      ASSERT_NEAR(pat.background[i], std::stod(cols[4]), 1e-3) << i;
      if (joined && cols.size() > 8) {
        int h, k, l;
        ASSERT_EQ(std::sscanf(cols[7].c_str(), "(%d%d%d)", &h, &k, &l), 3);
        const Decoded d = Decode((*prf.refl_code)[refl]);
        EXPECT_EQ(d.h * 10000 + d.k * 100 + d.l, h * 10000 + k * 100 + l) << "reflection " << refl;
        ++refl;
      }
    }
    if (!joined) {
      for (std::size_t j = first + static_cast<std::size_t>(npts); j < lines.size(); ++j, ++refl) {
        const std::vector<std::string> cols = Split(lines[j], '\t');
        int h, k, l;
        ASSERT_EQ(std::sscanf(cols[6].c_str(), "(%d%d%d)", &h, &k, &l), 3) << lines[j];
        const Decoded d = Decode((*prf.refl_code)[refl]);
        EXPECT_EQ(d.h * 10000 + d.k * 100 + d.l, h * 10000 + k * 100 + l) << "reflection " << refl;
      }
    }
    EXPECT_EQ(prf.n_refl, refl);
    EXPECT_GT(refl, 0);
    for (int j = 0; j < prf.n_refl; ++j) {
      const int p = (*prf.refl_phase)[j];
      ASSERT_TRUE(p >= 1 && p <= prf.n_phases) << j;
    }
  }
};

TEST_F(Tarncon_Prf, TwoPhaseExampleInBothTabLayouts) {
  Check_Tab_Separated(Run_Example("mix_x", 3), "2theta");
  EXPECT_EQ(prf.n_phases, 2);
  bool second = false;
  for (int j = 0; j < prf.n_refl; ++j) second = second || (*prf.refl_phase)[j] == 2;
  EXPECT_TRUE(second);
  Check_Tab_Separated(Run_Example("mix_x", -3), "2theta");
}

TEST_F(Tarncon_Prf, MagneticExampleWithPropagationVectors) {
  Check_Tab_Separated(Run_Example("mag_k", 3), "2theta");
  ASSERT_TRUE(prf.n_kvec.has_value());
  int with_vector = 0;
  for (int j = 0; j < prf.n_refl; ++j)
    if ((*prf.refl_kvec)[j] != 0) {
      ++with_vector;
      EXPECT_NE((*prf.refl_label)[j].find(", nvk["), std::string::npos);
    }
  EXPECT_GT(with_vector, 0);
}

TEST_F(Tarncon_Prf, EnergyDispersiveExample) { Check_Tab_Separated(Run_Example("ed_nacl", 3), "Energy"); }

// The silicon example on data of constant step from 20 to 50 degrees (the eight-column form is
// written for such data only), with the 111 and 220 peaks on a flat background.
// The counts of point i of the silicon pattern below, `factor` times those of the example's scale.
long long Silicon_Count(int i, long long factor) {
  const double x = 20.0 + 0.02 * i;
  const double y =
      100.0 + 900.0 * std::exp(-std::pow((x - 28.44) / 0.08, 2)) + 600.0 * std::exp(-std::pow((x - 47.30) / 0.09, 2));
  return static_cast<long long>(y) * factor;
}

fs::path Run_Silicon_Eight_Column(long long factor = 1) {
  const fs::path dir = quellix::testing_support::Fresh_Tool_Folder("vistrell_tarncon", "si1_" + std::to_string(factor));
  std::string pcr = Read_Text_File(Examples / "si.pcr");
  pcr = std::regex_replace(pcr, std::regex("(\n   0   0   1   0   1   0   4   0   0)   [0-9]"), "$1   1");
  if (factor != 1) {
    // The background and the scale of the example, as many times larger as the counts.
    const double f = static_cast<double>(factor);
    pcr = std::regex_replace(pcr, std::regex("  120.000  -3.500"),
                             quellix::system::Write_Format("(2f14.1)", 120.0 * f, -3.5 * f));
    pcr = std::regex_replace(pcr, std::regex("0.10000E-01"), quellix::system::Write_Format("(es11.5)", 0.01 * f));
  }
  std::ofstream(dir / "si.pcr") << pcr;
  std::ofstream data(dir / "si.dat");
  data << "20.0 0.02 50.0\n";
  for (int i = 0; i < 1501; ++i) data << Silicon_Count(i, factor) << (i % 10 == 9 ? "\n" : " ");
  data << "\n";
  data.close();
  EXPECT_EQ(quellix::testing_support::Run_Tool(dir, TARNCON_EXE, {"si", "si.dat"}), 0)
      << Read_Text_File(dir / "screen.txt");
  return dir / "si.prf";
}

TEST_F(Tarncon_Prf, EightColumnFormOfTheSiliconExample) {
  const fs::path file = Run_Silicon_Eight_Column();
  ASSERT_EQ(Lines(Read_Text_File(file)).at(1).substr(0, 4), "3111");
  Read_Prf_File(file.string(), pat, prf, ierr, message);
  ASSERT_EQ(ierr, 0) << message;
  EXPECT_EQ(pat.scat_var, "2theta");
  // The observed block: the values after the counts line, eight a line.
  const std::vector<std::string> lines = Lines(Read_Text_File(file));
  const int lines_of_counts = prf.n_phases > 8 ? 2 : 1;
  std::vector<double> y;
  for (std::size_t j = 4 + static_cast<std::size_t>(lines_of_counts); y.size() < static_cast<std::size_t>(pat.n_points);
       ++j) {
    std::istringstream in(lines[j]);
    for (double v; in >> v;) y.push_back(v);
  }
  for (int i = 0; i < pat.n_points; ++i) ASSERT_NEAR(pat.y[i], y[i], 1e-3) << i;
  EXPECT_GT(prf.n_refl, 0);
  for (int j = 0; j < prf.n_refl; ++j) {
    const int p = (*prf.refl_phase)[j];
    ASSERT_EQ(p, 1);
  }
}

// Counts of a million and more: the observed block reads back through the plotter's reader to
// the counts of the data file, where seven asterisks in place of a count stopped its reading.
TEST_F(Tarncon_Prf, EightColumnFormKeepsCountsOfTenMillion) {
  constexpr long long Factor = 20000;
  const fs::path file = Run_Silicon_Eight_Column(Factor);
  const std::string text = Read_Text_File(file);
  EXPECT_EQ(text.find('*'), std::string::npos);
  Read_Prf_File(file.string(), pat, prf, ierr, message);
  ASSERT_EQ(ierr, 0) << message;
  ASSERT_EQ(pat.n_points, 1501);
  double largest = 0.0;
  for (int i = 0; i < pat.n_points; ++i) {
    const double count = static_cast<double>(Silicon_Count(i, Factor));
    ASSERT_NEAR(pat.y[i], count, std::max(0.5, 5e-4 * count)) << i;
    largest = std::max(largest, count);
  }
  EXPECT_GT(largest, 1.0e7);
}

}  // namespace

#endif
