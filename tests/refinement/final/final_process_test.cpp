// The final output of a tarncon run, as a process on the shipped example with the switches of the
// reflection, pattern and results files set.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "../../common/temp_path.h"
#include "atoms/atom_types.h"
#include "data/int_file_format.h"
#include "magnetic/magnetic_cif_reader.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "pcr/profile_points_file.h"
#include "structures/structure_dispatch.h"
#include "structures/structure_file_frame.h"
#include "spacegroups/spg_types.h"
#include "structures/shelx_reader.h"
#include "system/format_engine.h"

#ifdef TARNCON_EXE
namespace {

std::string Read(const std::string& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> v;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) v.push_back(l);
  return v;
}

// Runs tarncon from an argument vector in the current directory; returns its exit status.
int Run_Tarncon(const std::vector<std::string>& args) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open("stdout.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(out, 2);
    std::string exe = TARNCON_EXE;
    std::vector<std::string> copy = args;
    std::vector<char*> argv{exe.data()};
    for (std::string& a : copy) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(exe.c_str(), argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

class Final_Process : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = std::filesystem::current_path();
    dir_ = quellix::testing_support::Unique_Temp_Path("final_process", "");
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    ::unsetenv("TARNVALE");
  }
  void TearDown() override {
    std::filesystem::current_path(previous_);
    std::filesystem::remove_all(dir_);
  }
  std::filesystem::path previous_, dir_;
};

TEST_F(Final_Process, ExampleRunWritesTheFilesItsSwitchesAskFor) {
  std::string pcr = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  // Ppl 2 (background file), Pcr 2 (.new), Rpa 1 (BRAG records), Hkl 4, Fou 1.
  const std::string flags = "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "   0   2   1   0   2   0   4   0   0   1   0   1   0   4   1   0   0");
  std::ofstream("si.pcr") << pcr;
  {
    // The example's silicon pattern up to 60 degrees, so that the cycles have peaks to refine.
    std::istringstream example(Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.dat"));
    std::string range;
    std::getline(example, range);
    std::ofstream dat("si.dat");
    dat << "10.0 0.02 60.0\n";
    int count = 0;
    for (int i = 0; i < 2501 && (example >> count); ++i) dat << count << ((i % 10 == 9) ? "\n" : " ");
    dat << "\n";
  }
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  EXPECT_EQ(Read("si.pcr"), pcr);  // Pcr 2: the control file stays as it was
  EXPECT_TRUE(std::filesystem::exists("si.new"));
  const std::string out = Read("si.out");
  EXPECT_NE(out.find(" Pattern#  1 Phase No.:   1 Phase name: Si"), std::string::npos);
  EXPECT_NE(out.find("     BRAGG R-Factors and weight fractions for Pattern #  1"), std::string::npos);
  EXPECT_NE(out.find("      SYMBOLIC NAMES AND FINAL VALUES AND SIGMA OF REFINED PARAMETERS:"), std::string::npos);
  const auto rpa = Lines(Read("si.rpa"));
  ASSERT_GE(rpa.size(), 2u);
  EXPECT_EQ(rpa.back(), std::string(80, '-'));
  EXPECT_EQ(rpa[rpa.size() - 2].substr(0, 5), "BRAG1");
  // The background file: the range and the background of every point, ten counts a line.
  const auto bac = Lines(Read("si.bac"));
  ASSERT_EQ(bac.size(), 1u + 251u);
  float x1 = 0, step = 0, x2 = 0;
  std::istringstream(bac[0]) >> x1 >> step >> x2;
  EXPECT_NEAR(step, 0.02f, 1e-6);
  EXPECT_NEAR(x2 - x1, 50.0f, 1e-3);
  // The Hkl 4 file states its format and its records read with it.
  const auto hkl = Lines(Read("si.hkl"));
  ASSERT_GE(hkl.size(), 5u);
  const std::string format = hkl[2];
  EXPECT_EQ(format, "(3i4,2f12.4,i4,3f8.4)");
  int listed = 0;
  for (std::size_t i = 4; i < hkl.size(); ++i) {
    int h = -99, k = -99, l = -99, code = 0;
    float iobs = -1, sigma = -1, a = 0, b = 0, c = 0;
    EXPECT_EQ(quellix::system::Read_Format(hkl[i], format, h, k, l, iobs, sigma, code, a, b, c), 0) << hkl[i];
    EXPECT_EQ(code, 1);
    ++listed;
  }
  EXPECT_EQ(listed, 4);  // 111, 220, 311, 222 below 60 degrees
  EXPECT_TRUE(std::filesystem::exists("si.fou"));
  EXPECT_TRUE(std::filesystem::exists("si1.orx"));
  EXPECT_FALSE(Read("si.prf").empty());  // Prf 1
  EXPECT_FALSE(std::filesystem::exists("TOF_irf_file.irf"));
  EXPECT_FALSE(std::filesystem::exists("si_bank1.irf"));  // no time-of-flight pattern
}

TEST_F(Final_Process, BackgroundFileReadsBackThroughTheSetUpBackgroundReader) {
  std::string pcr = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  const std::string flags = "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0";
  pcr.replace(pcr.find(flags), flags.size(), "   0   2   1   0   2   0   4   0   0   1   0   0   0   0   0   0   0");
  pcr.replace(pcr.find("   120.0000   0.000"), 19, "    60.0000   0.000");
  std::ofstream("si.pcr") << pcr;
  {
    std::istringstream example(Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.dat"));
    std::string range;
    std::getline(example, range);
    std::ofstream dat("si.dat");
    dat << "10.0 0.02 60.0\n";
    int count = 0;
    for (int i = 0; i < 2501 && (example >> count); ++i) dat << count << ((i % 10 == 9) ? "\n" : " ");
    dat << "\n";
  }
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  const auto first = Lines(Read("si.bac"));
  ASSERT_EQ(first.size(), 1u + 251u);
  // The same pattern with its background read from that file (Nba 1, factor 1 not refined): the
  // background that the second run writes is the one its set-up read, point by point.
  std::string back = pcr;
  const std::string job = "   0   5   1   0   2   0   0   0";
  back.replace(back.find(job), job.size(), "   0   5   1   1   2   0   0   0");
  const std::string poly =
      "  120.000  -3.500  0.000  0.000  0.000  0.000\n    21.00   31.00   0.00   0.00   0.00   0.00\n";
  ASSERT_NE(back.find(poly), std::string::npos);
  back.replace(back.find(poly), poly.size(), "  1.000  0.000  0.000  0.000\n    0.00   0.00   0.00   0.00\n");
  back.replace(back.find("      4    !Number"), 18, "      3    !Number");
  std::ofstream("back.pcr") << back;
  std::filesystem::copy_file("si.bac", "back.bac");
  ASSERT_EQ(Run_Tarncon({"back", "si.dat"}), 0) << Read("stdout.txt");
  EXPECT_NE(Read("back.out").find(" => Background read from file"), std::string::npos);
  const auto second = Lines(Read("back.bac"));
  ASSERT_EQ(second.size(), first.size());
  float a1 = 0, as = 0, a2 = 0, b1 = 0, bs = 0, b2 = 0;
  std::istringstream(first[0]) >> a1 >> as >> a2;
  std::istringstream(second[0]) >> b1 >> bs >> b2;
  EXPECT_NEAR(b1, a1, 1e-3);
  EXPECT_FLOAT_EQ(bs, as);
  EXPECT_NEAR(b2, a2, 1e-3);
  std::vector<float> written, reread;
  for (std::size_t i = 1; i < first.size(); ++i) {
    std::istringstream f(first[i]), s(second[i]);
    for (float v; f >> v;) written.push_back(v);
    for (float v; s >> v;) reread.push_back(v);
  }
  ASSERT_EQ(written.size(), 2501u);
  ASSERT_EQ(reread.size(), written.size());
  for (std::size_t i = 0; i < written.size(); ++i) ASSERT_FLOAT_EQ(reread[i], written[i]) << i;
  // The refined background is not flat, so a point read into the wrong slot shows.
  EXPECT_NE(*std::min_element(written.begin(), written.end()), *std::max_element(written.begin(), written.end()));
}

TEST_F(Final_Process, SimulatedPatternAndNewControlFileReadBackThroughTheSuiteReaders) {
  const std::string original = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  auto with = [&](const std::string& job_line, const std::string& flags) {
    std::string pcr = original;
    const std::string job = "   0   5   1   0   2   0   0   0   0   0   0   0   0   0   0   0   0   0   1";
    const std::string out = "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0";
    pcr.replace(pcr.find(job), job.size(), job_line);
    pcr.replace(pcr.find(out), out.size(), flags);
    pcr.replace(pcr.find("   120.0000   0.000"), 19, "    60.0000   0.000");
    return pcr;
  };
  // A calculated pattern with counting noise (Job 2, Dum 1), the control file written as .new.
  std::ofstream("sim.pcr") << with("   2   5   1   0   2   0   0   1   0   0   0   0   0   0   0   0   0   0   1",
                                   "   0   0   1   0   2   0   4   0   0   1   0   0   0   0   0   0   0");
  ASSERT_EQ(Run_Tarncon({"sim"}), 0) << Read("stdout.txt");
  const auto sim = Lines(Read("sim.sim"));
  ASSERT_EQ(sim.size(), 1u + 313u);  // 2501 points, eight a line
  std::vector<float> counts;
  for (std::size_t i = 1; i < sim.size(); ++i) {
    std::istringstream in(sim[i]);
    for (float c; in >> c;) counts.push_back(c);
  }
  ASSERT_EQ(counts.size(), 2501u);
  // The .sim file is read back as the data of a refined pattern whose XYDATA file (Ppl 4) lists
  // the observed counts before any calculated intensity is taken off.
  std::ofstream("back.pcr") << with("   0   5   1   0   2   0   0   0   0   0   0   0   0   0   0   0   0   0   1",
                                    "   0   4   1   0   2   0   4   0   0   1   0   0   0   0   0   0   0");
  std::filesystem::copy_file("sim.sim", "back.sim");
  ASSERT_EQ(Run_Tarncon({"back", "back.sim"}), 0) << Read("stdout.txt");
  const auto xy = Lines(Read("back.bac"));
  ASSERT_EQ(xy.size(), 6u + 2501u);
  for (std::size_t i = 0; i < counts.size(); i += 250) {
    float x = 0, y = -1;
    std::istringstream(xy[6 + i]) >> x >> y;
    EXPECT_FLOAT_EQ(y, counts[i]) << i;
  }
  // The .new control file of the first run is a control file the reader takes again.
  std::filesystem::copy_file("sim.new", "again.pcr");
  EXPECT_EQ(Run_Tarncon({"again"}), 0) << Read("stdout.txt");
  EXPECT_NE(Read("again.out").find(" => PCR file code: again"), std::string::npos);
}

TEST_F(Final_Process, RefinedPeaksGetTheirObservedIntensitiesInTheListingAndTheHklFile) {
  std::string pcr = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  const std::string flags = "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0";
  pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   2   0   4   0   0   1   0   1   0   4   0   0   0");
  pcr.replace(pcr.find("   120.0000   0.000"), 19, "    60.0000   0.000");
  std::ofstream("si.pcr") << pcr;
  {
    // Three silicon peaks on a flat background.
    std::ofstream dat("si.dat");
    dat << "10.0 0.02 60.0\n";
    for (int i = 0; i < 2501; ++i) {
      const double x = 10.0 + 0.02 * i;
      double y = 120.0;
      for (const auto& [c, a] : {std::pair{28.44, 2000.0}, std::pair{47.30, 1500.0}, std::pair{56.12, 900.0}})
        y += a * std::exp(-4.0 * std::log(2.0) * (x - c) * (x - c) / 0.01);
      dat << static_cast<int>(y) << ((i % 10 == 9) ? "\n" : " ");
    }
    dat << "\n";
  }
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  const auto hkl = Lines(Read("si.hkl"));
  ASSERT_GE(hkl.size(), 5u);
  double observed = 0.0;
  for (std::size_t i = 4; i < hkl.size(); ++i) {
    int h = 0, k = 0, l = 0, code = 0;
    float iobs = 0, sigma = 0, a = 0, b = 0, c = 0;
    ASSERT_EQ(quellix::system::Read_Format(hkl[i], hkl[2], h, k, l, iobs, sigma, code, a, b, c), 0);
    EXPECT_GE(iobs, 0.0f);
    EXPECT_GE(sigma, 0.0f);
    observed += iobs;
  }
  EXPECT_GT(observed, 0.0);
  // The Bragg R-factor of the results file is a percentage of the observed intensity.
  const auto rpa = Lines(Read("si.rpa"));
  ASSERT_GE(rpa.size(), 2u);
  float rb = -1, rf = -1;
  std::istringstream(rpa[rpa.size() - 2].substr(5)) >> rb >> rf;
  EXPECT_GE(rb, 0.0f);
  EXPECT_LT(rb, 100.0f);
}

// The observed intensities of an Hkl 4 file read back through the integrated-intensity reader,
// with the file's own format line, to the intensities the listing gives: silicon peaks of some
// 1e7 counts filled their twelve columns or overflowed them as stars.
TEST_F(Final_Process, HklFourFileKeepsIntensitiesOfTenMillionInTheirColumns) {
  std::string pcr = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  const std::string flags = "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0";
  pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   1   0   4   0   0   1   0   0   0   4   0   0   0");
  pcr.replace(pcr.find("   120.0000   0.000"), 19, "    60.0000   0.000");
  // The example's background and scale, 1e5 times larger.
  pcr.replace(pcr.find("  120.000  -3.500"), 17, "  12000000.0  -350000.0");
  pcr.replace(pcr.find("0.10000E-01"), 11, "0.10000E+04");
  std::ofstream("si.pcr") << pcr;
  {
    std::ofstream dat("si.dat");
    dat << "10.0 0.02 60.0\n";
    for (int i = 0; i < 2501; ++i) {
      const double x = 10.0 + 0.02 * i;
      double y = 120.0;
      for (const auto& [c, a] : {std::pair{28.44, 2000.0}, std::pair{47.30, 1500.0}, std::pair{56.12, 900.0}})
        y += a * std::exp(-4.0 * std::log(2.0) * (x - c) * (x - c) / 0.01);
      dat << static_cast<long>(y) * 100000 << ((i % 10 == 9) ? "\n" : " ");
    }
    dat << "\n";
  }
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  // The listing's Iobs and Sigma of each reflection, by its indices.
  std::map<std::tuple<int, int, int>, std::pair<double, double>> listed;
  for (const std::string& line : Lines(Read("si.out"))) {
    std::istringstream in(line);
    int number = 0, code = 0, h = 0, k = 0, l = 0, mult = 0;
    double hw = 0, eta = 0, position = 0, icalc = 0, iobs = 0, sigma = 0;
    if (in >> number >> code >> h >> k >> l >> mult >> hw >> eta >> position >> icalc >> iobs >> sigma && code == 1)
      listed[{h, k, l}] = {iobs, sigma};
  }
  const auto hkl = Lines(Read("si.hkl"));
  ASSERT_GE(hkl.size(), 8u);
  const std::string& format = hkl[2];
  double largest = 0.0;
  for (std::size_t i = 4; i < hkl.size(); ++i) {
    tarnvale::Int_Record r;
    ASSERT_TRUE(tarnvale::Read_Int_Record(hkl[i], format, tarnvale::Int_Record_Variant::A, r)) << hkl[i];
    EXPECT_EQ(hkl[i].find('*'), std::string::npos) << hkl[i];
    EXPECT_EQ(hkl[i][12], ' ') << hkl[i];
    const auto it = listed.find({r.h, r.k, r.l});
    ASSERT_NE(it, listed.end()) << hkl[i];
    EXPECT_NEAR(r.f2, it->second.first, 1e-6 * it->second.first + 0.05) << hkl[i];
    EXPECT_NEAR(r.sigma, it->second.second, 1e-6 * it->second.second + 0.0005) << hkl[i];
    largest = std::max(largest, static_cast<double>(r.f2));
  }
  EXPECT_GT(largest, 1.0e7);
}

// Copies a shipped example into the working directory under its own name.
std::string Copy_Example(const std::string& name) {
  const std::string text = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/" + name);
  std::ofstream(name) << text;
  return text;
}

// The records of an Hkl = 4 file, read with the format its third line states.
struct Hkl4_Record {
  int h = 0, k = 0, l = 0, n = 0, code = 0;
  float iobs = -1, sigma = -1;
};
std::vector<Hkl4_Record> Read_Hkl4_Block(const std::vector<std::string>& lines, std::size_t first, std::size_t count,
                                         bool vectors) {
  std::vector<Hkl4_Record> v;
  const std::string& format = lines[first + 2];
  for (std::size_t i = first + 4 + (vectors ? 2u : 0u); i < first + 4 + (vectors ? 2u : 0u) + count; ++i) {
    Hkl4_Record r;
    float a = 0, b = 0, c = 0;
    const int status =
        vectors
            ? quellix::system::Read_Format(lines.at(i), format, r.h, r.k, r.l, r.n, r.iobs, r.sigma, r.code, a, b, c)
            : quellix::system::Read_Format(lines.at(i), format, r.h, r.k, r.l, r.iobs, r.sigma, r.code, a, b, c);
    EXPECT_EQ(status, 0) << lines.at(i);
    v.push_back(r);
  }
  return v;
}

int Count_Of(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

TEST_F(Final_Process, NuclearAndMagneticPhaseExampleWritesAndReadsBackItsFiles) {
  const std::string pcr = Copy_Example("mag_mnx.pcr");
  ASSERT_EQ(Run_Tarncon({"mag_mnx"}), 0) << Read("stdout.txt");
  EXPECT_EQ(Read("mag_mnx.pcr"), pcr);  // Pcr 2: the example stays as shipped
  // Every file the switches ask for: .sim (calculation), .bac (Ppl 2), .hkl (Hkl 4), .rpa (Rpa 1),
  // .prf (Prf 1), a scene per phase, the magnetic phase's structure-factor file and simple mCIF.
  for (const char* name : {"mag_mnx.sim", "mag_mnx.bac", "mag_mnx.hkl", "mag_mnx.rpa", "mag_mnx.prf", "mag_mnx.new",
                           "mag_mnx1.orx", "mag_mnx2.orx", "mag_mnx2.hkl", "mag_mnx2.mcif"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  const std::string out = Read("mag_mnx.out");
  EXPECT_NE(out.find(" Pattern#  1 Phase No.:   1 Phase name: MnX nuclear"), std::string::npos);
  EXPECT_NE(out.find(" Pattern#  1 Phase No.:   2 Phase name: MnX magnetic"), std::string::npos);
  const auto rpa = Lines(Read("mag_mnx.rpa"));
  EXPECT_EQ(Count_Of(Read("mag_mnx.rpa"), "BRAG1 "), 1);
  EXPECT_EQ(Count_Of(Read("mag_mnx.rpa"), "BRAG2 "), 1);

  // The Hkl 4 file: the nuclear block lists the seven reflections of P m -3 m up to 120 degrees,
  // the magnetic block its satellites with their vector number, each read with its own format.
  const auto hkl = Lines(Read("mag_mnx.hkl"));
  ASSERT_GE(hkl.size(), 11u);
  EXPECT_EQ(hkl[2], "(3i4,2f12.4,i4,3f8.4)");
  const auto nuclear = Read_Hkl4_Block(hkl, 0, 7, false);
  EXPECT_EQ(nuclear.front().h, 1);
  EXPECT_EQ(nuclear.back().h, 2);
  EXPECT_EQ(nuclear.back().k, 2);
  EXPECT_EQ(nuclear.back().l, 0);
  ASSERT_GT(hkl.size(), 11u + 6u);
  EXPECT_NE(hkl[11].find(" Phase No.:  2"), std::string::npos) << hkl[11];
  EXPECT_EQ(hkl[13], "(4i4,2f12.4,i4,3f8.0)");
  EXPECT_EQ(hkl[16], "  1   0.50000   0.50000   0.50000");
  const auto satellites = Read_Hkl4_Block(hkl, 11, hkl.size() - 17, true);
  for (const Hkl4_Record& r : satellites) EXPECT_EQ(r.n, 1);

  // The simple magnetic CIF reads back as the doubled cell with the eight Mn sites, each moment
  // 4 along c with the sign of cos(2 pi k.R) at the site's position R in the nuclear cell.
  quellix::metrics::Cell_Type cell;
  quellix::magnetic::Magnetic_Space_Group_Type group;
  quellix::atoms::Mag_Atom_List_Type atoms;
  quellix::magnetic::Reset_Error_Magnetic();
  quellix::magnetic::Read_Magnetic_CIF("mag_mnx2.mcif", cell, group, atoms);
  ASSERT_FALSE(quellix::magnetic::Err_Magnetic) << quellix::magnetic::Err_Magnetic_Mess;
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(cell.Lengths[c], 8.0f, 1e-4);
  ASSERT_EQ(atoms.Atom.size(), 8u);
  for (const auto& a : atoms.Atom) {
    const float r = 2.0f * (a.X[0] + a.X[1] + a.X[2]);
    const float sign = std::cos(3.14159265f * r);
    EXPECT_NEAR(a.Rk[0][0], 0.0f, 1e-4);
    EXPECT_NEAR(a.Rk[0][2], 4.0f * sign, 1e-4) << a.X[0] << " " << a.X[1] << " " << a.X[2];
  }
  // A direct sum over the sites: the satellite (1/2 1/2 1/2) of the nuclear cell, (1 1 1) of the
  // magnetic one, takes all eight moments in phase; a nuclear position (2 0 0) none.
  auto sum_at = [&](float h, float k, float l) {
    std::complex<double> f{};
    for (const auto& a : atoms.Atom)
      f += static_cast<double>(a.Rk[0][2]) *
           std::polar(1.0, 2.0 * 3.141592653589793 * (h * a.X[0] + k * a.X[1] + l * a.X[2]));
    return std::abs(f);
  };
  EXPECT_NEAR(sum_at(1, 1, 1), 32.0, 1e-3);
  EXPECT_NEAR(sum_at(2, 0, 0), 0.0, 1e-3);

  // The .new control file is a control file the reader takes again, with both phases.
  std::filesystem::copy_file("mag_mnx.new", "again.pcr");
  ASSERT_EQ(Run_Tarncon({"again"}), 0) << Read("stdout.txt");
  EXPECT_NE(Read("again.out").find(" Pattern#  1 Phase No.:   2 Phase name: MnX magnetic"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists("again2.mcif"));
}

TEST_F(Final_Process, TimeOfFlightExampleWithoutResolutionFileWritesItsLookUpTable) {
  Copy_Example("tof_si.pcr");
  ASSERT_EQ(Run_Tarncon({"tof_si"}), 0) << Read("stdout.txt");
  for (const char* name : {"tof_si.sim", "tof_si.bac", "tof_si.hkl", "tof_si.rpa", "tof_si.prf", "tof_si.new"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  // The calculated pattern: 3001 points from 3000 to 15000 microseconds.
  const auto sim = Lines(Read("tof_si.sim"));
  ASSERT_FALSE(sim.empty());
  float t1 = 0, step = 0, t2 = 0;
  std::istringstream(sim[0]) >> t1 >> step >> t2;
  EXPECT_FLOAT_EQ(t1, 3000.0f);
  EXPECT_FLOAT_EQ(step, 4.0f);
  EXPECT_FLOAT_EQ(t2, 15000.0f);
  std::size_t points = 0;
  for (std::size_t i = 1; i < sim.size(); ++i) {
    std::istringstream in(sim[i]);
    for (float c; in >> c;) ++points;
  }
  EXPECT_EQ(points, 3001u);
  // The look-up table, in a file of its own named after the run: head, the pattern's range and
  // zero line, the row count on the LIST line, rows of increasing d, END.
  EXPECT_FALSE(std::filesystem::exists("TOF_irf_file.irf"));
  const auto irf = Lines(Read("tof_si_bank1.irf"));
  ASSERT_GE(irf.size(), 15u);
  EXPECT_EQ(irf[0], "  Instrumental Resolution Parameters for TOF (numerical look-up table)");
  EXPECT_EQ(irf[2], "! ----------------------------------------------------  Bank 1");
  EXPECT_EQ(irf[4], "NPROF   9");
  EXPECT_EQ(irf[6], quellix::system::Write_Format("(a,3f14.5)", "TOFRG", 3000.0f, 4.0f, 15000.0f));
  EXPECT_EQ(irf[8], quellix::system::Write_Format("(a,3f14.5)", "ZD2TOF", -5.0f, 7000.0f, -2.0f));
  EXPECT_EQ(irf[10], quellix::system::Write_Format("(a,f12.3)", "TWOTH", 145.0f));
  EXPECT_EQ(irf.back(), "END");
  int rows = 0, npoints = -1;
  float last = 0.0f;
  for (std::size_t i = 13; i + 1 < irf.size(); ++i) {
    float d = 0, sigma2 = 0, gamma = 0, alpha = 0, beta = 0;
    std::istringstream(irf[i]) >> d >> sigma2 >> gamma >> alpha >> beta;
    EXPECT_GT(d, last + 0.001f) << irf[i];
    // The example's own exponentials: alpha = 0.6 / d, beta = 0.03 + 0.005 / d^4 (d has five
    // decimals in the file).
    const float a = 0.6f / d, b = 0.03f + 0.005f / (d * d * d * d);
    EXPECT_NEAR(alpha, a, 1.0e-5f + 2.0e-5f * a) << irf[i];
    EXPECT_NEAR(beta, b, 1.0e-5f + 1.0e-4f * b) << irf[i];
    last = d;
    ++rows;
  }
  const std::string& count = irf[12];
  ASSERT_EQ(count.rfind("LIST_SIG_GAM_ALF_BET_SHIFT", 0), 0u) << count;
  std::istringstream(count.substr(26)) >> npoints;
  EXPECT_EQ(npoints, rows);
  EXPECT_GT(rows, 10);
  // The .new control file runs again. It is written in the multi-pattern form, whose reader
  // wants the named data file to exist even for a calculation: the calculated pattern serves.
  std::filesystem::copy_file("tof_si.sim", "tof_si.dat");
  std::filesystem::copy_file("tof_si.new", "again.pcr");
  EXPECT_EQ(Run_Tarncon({"again"}), 0) << Read("stdout.txt");
}

TEST_F(Final_Process, TwoPatternExampleWritesTheFilesOfEachPattern) {
  const std::string pcr = Copy_Example("two_patterns_si.pcr");
  Copy_Example("si.dat");
  Copy_Example("two_patterns_si_n.dat");
  ASSERT_EQ(Run_Tarncon({"two_patterns_si"}), 0) << Read("stdout.txt");
  EXPECT_EQ(Read("two_patterns_si.pcr"), pcr);  // Pcr 2
  // Per-pattern files carry "_" and the pattern number: background (Ppl 2), Hkl 4, plot files.
  for (const char* name : {"two_patterns_si_1.bac", "two_patterns_si_2.bac", "two_patterns_si_1.hkl",
                           "two_patterns_si_2.hkl", "two_patterns_si_1.prf", "two_patterns_si_2.prf",
                           "two_patterns_si.rpa", "two_patterns_si.new", "two_patterns_si1.orx"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  const std::string out = Read("two_patterns_si.out");
  EXPECT_NE(out.find(" Pattern#  1 Phase No.:   1 Phase name: Si"), std::string::npos);
  EXPECT_NE(out.find(" Pattern#  2 Phase No.:   1 Phase name: Si"), std::string::npos);
  EXPECT_NE(out.find("     BRAGG R-Factors and weight fractions for Pattern #  2"), std::string::npos);
  EXPECT_EQ(Count_Of(Read("two_patterns_si.rpa"), "BRAG1 "), 2);
  // Each pattern's background file covers its own range.
  for (const auto& [name, points, last] :
       {std::tuple{"two_patterns_si_1.bac", 5501u, 120.0f}, std::tuple{"two_patterns_si_2.bac", 7001u, 150.0f}}) {
    const auto bac = Lines(Read(name));
    ASSERT_FALSE(bac.empty()) << name;
    float x1 = 0, step = 0, x2 = 0;
    std::istringstream(bac[0]) >> x1 >> step >> x2;
    EXPECT_NEAR(x2, last, 0.1f) << name;
    std::size_t n = 0;
    for (std::size_t i = 1; i < bac.size(); ++i) {
      std::istringstream in(bac[i]);
      for (float v; in >> v;) ++n;
    }
    EXPECT_EQ(n, points) << name;
  }
  // The neutron pattern's Hkl 4 file lists the reflections of its own wavelength up to 150
  // degrees, each read with the format the file states, and observed intensities from the data.
  const auto hkl = Lines(Read("two_patterns_si_2.hkl"));
  ASSERT_GE(hkl.size(), 5u);
  EXPECT_NE(hkl[0].find(" Pattern#  2"), std::string::npos) << hkl[0];
  EXPECT_EQ(hkl[3], "  1.5940   0   0");
  const auto records = Read_Hkl4_Block(hkl, 0, hkl.size() - 4, false);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.front().h, 1);  // 111 first
  float observed = 0.0f;
  for (const auto& r : records) observed += r.iobs;
  EXPECT_GT(observed, 0.0f);
  // The neutron pattern was calculated with scale 2: the joint refinement finds it again.
  const std::size_t at = out.find("Scale_ph1_pat2", out.find("SYMBOLIC NAMES AND FINAL VALUES"));
  ASSERT_NE(at, std::string::npos);
  float scale = 0.0f;
  std::istringstream(out.substr(at + 14)) >> scale;
  EXPECT_NEAR(scale, 2.0f, 0.2f);
  // The .new control file, in the multi-pattern form, runs again on both patterns.
  std::filesystem::copy_file("two_patterns_si.new", "again.pcr");
  ASSERT_EQ(Run_Tarncon({"again"}), 0) << Read("stdout.txt");
  const std::string again = Read("again.out");
  EXPECT_NE(again.find(" Pattern#  2 Phase No.:   1 Phase name: Si"), std::string::npos);
  // It starts from the refined values: the scale the first run ended with.
  const std::size_t start = again.find("Scale_ph1_pat2", again.find("INITIAL VALUES OF PARAMETERS TO BE VARIED"));
  ASSERT_NE(start, std::string::npos);
  float initial = 0.0f;
  std::istringstream(again.substr(start + 14)) >> initial;
  EXPECT_NEAR(initial, scale, 1e-4f * scale);
}

// Total calculated intensity of the reflection tables of a listing, by position (0.01 degree).
// A table line of a phase without vectors has 15 items (No, Code, H, K, L, Mult, Hw, ETA,
// 2theta, Icalc, ...), one with vectors 18 (IVK after L).
std::map<long, std::pair<double, int>> Icalc_By_Position(const std::string& out) {
  std::map<long, std::pair<double, int>> total;
  bool table = false;
  for (const std::string& line : Lines(out)) {
    if (line.rfind("   No.  Code     H   K   L", 0) == 0) {
      table = true;
      continue;
    }
    if (line.find("-----") != std::string::npos) table = false;
    if (!table) continue;
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    if (words.size() != 15 && words.size() != 18) continue;
    const std::size_t at = words.size() == 18 ? 9 : 8;
    const double position = std::stod(words[at]);
    if (position > 120.0) continue;  // the pattern's range; generation margins differ by phase
    auto& [sum, lines] = total[std::lround(position * 100.0)];
    sum += std::stod(words[at + 1]);
    ++lines;
  }
  return total;
}

TEST_F(Final_Process, OneNuclearAndMagneticPhaseGivesTheIntensitiesOfItsTwoSeparatePhases) {
  Copy_Example("mag_mnx.pcr");
  Copy_Example("mag_mnx_nm.pcr");
  ASSERT_EQ(Run_Tarncon({"mag_mnx"}), 0) << Read("stdout.txt");
  ASSERT_EQ(Run_Tarncon({"mag_mnx_nm"}), 0) << Read("stdout.txt");
  for (const char* name : {"mag_mnx_nm.sim", "mag_mnx_nm.bac", "mag_mnx_nm.hkl", "mag_mnx_nm.rpa", "mag_mnx_nm.new",
                           "mag_mnx_nm1.orx", "mag_mnx_nm1.hkl", "mag_mnx_nm1.mcif"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  // The same structure as one phase (nuclear reflections and satellites in one table) and as two
  // (P m -3 m and the magnetic phase): at every position the listed intensities add up alike.
  const auto two = Icalc_By_Position(Read("mag_mnx.out"));
  const auto one = Icalc_By_Position(Read("mag_mnx_nm.out"));
  ASSERT_GE(two.size(), 10u);
  ASSERT_EQ(one.size(), two.size());
  for (const auto& [position, entry] : two) {
    ASSERT_TRUE(one.count(position)) << position;
    // Each listed value is rounded to 0.1: the tolerance grows with the lines added.
    const auto& [sum, lines] = one.at(position);
    EXPECT_NEAR(sum, entry.first, 0.05 * (lines + entry.second) + 0.02 * entry.first) << position / 100.0;
  }
  // The simple magnetic CIF of the one phase holds the magnetic and the non-magnetic sites of the
  // doubled cell.
  quellix::metrics::Cell_Type cell;
  quellix::magnetic::Magnetic_Space_Group_Type group;
  quellix::atoms::Mag_Atom_List_Type atoms;
  quellix::magnetic::Reset_Error_Magnetic();
  quellix::magnetic::Read_Magnetic_CIF("mag_mnx_nm1.mcif", cell, group, atoms);
  ASSERT_FALSE(quellix::magnetic::Err_Magnetic) << quellix::magnetic::Err_Magnetic_Mess;
  EXPECT_EQ(atoms.Atom.size(), 16u);
  // Its .new is read again.
  std::filesystem::copy_file("mag_mnx_nm.new", "again.pcr");
  EXPECT_EQ(Run_Tarncon({"again"}), 0) << Read("stdout.txt");
}

TEST_F(Final_Process, WeightFractionsOfATwoPhaseMixtureComeOutOfTheirFormula) {
  // The nuclear MnX phase of the magnetic example with, in place of its magnetic phase, the silicon
  // phase of the X-ray example, scaled 2: a neutron calculation of the mixture.
  const std::string mag = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/mag_mnx.pcr");
  const std::string si = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  const std::string rule = "!-------------------------------------------------------------------------------\n";
  const std::size_t second = mag.find(rule + "!  Data for PHASE number:   2");
  const std::size_t si_phase = si.find(rule + "!  Data for PHASE number:   1");
  const std::size_t si_end = si.find("!  2Th1/TOF1");
  ASSERT_NE(second, std::string::npos);
  ASSERT_NE(si_phase, std::string::npos);
  ASSERT_NE(si_end, std::string::npos);
  std::string pcr =
      mag.substr(0, second) + si.substr(si_phase, si_end - si_phase) + mag.substr(mag.find("!  2Th1/TOF1"));
  const std::string si_scale = " 0.10000E-01   0.50000";
  ASSERT_NE(pcr.find(si_scale), std::string::npos);
  pcr.replace(pcr.find(si_scale), si_scale.size(), " 0.20000E+01   0.50000");
  // No refinement codes in a calculation.
  for (const auto& [code, none] : {std::pair<std::string, std::string>{"    41.00      0.00", "     0.00      0.00"},
                                   {"     1.00000     0.000", "     0.00000     0.000"}}) {
    ASSERT_NE(pcr.find(code), std::string::npos) << code;
    pcr.replace(pcr.find(code), code.size(), none);
  }
  std::ofstream("mix.pcr") << pcr;
  ASSERT_EQ(Run_Tarncon({"mix"}), 0) << Read("stdout.txt");
  // W_i = S_i (ZMV)_i / sum_j S_j (ZMV)_j with ATZ = ZM: MnX 1 x 100 x 4^3, Si 2 x 448.32 x 5.431^3.
  const double a = 1.0 * 100.0 * 64.0, b = 2.0 * 448.32 * std::pow(5.431, 3);
  const std::string out = Read("mix.out");
  std::vector<float> fractions;
  for (std::size_t at = out.find("Fract(%):"); at != std::string::npos; at = out.find("Fract(%):", at + 1)) {
    float w = -1.0f;
    std::istringstream(out.substr(at + 9)) >> w;
    fractions.push_back(w);
  }
  ASSERT_EQ(fractions.size(), 2u);
  EXPECT_NEAR(fractions[0], 100.0 * a / (a + b), 0.01);
  EXPECT_NEAR(fractions[1], 100.0 * b / (a + b), 0.01);
  EXPECT_NEAR(fractions[0] + fractions[1], 100.0, 0.011);
}

TEST_F(Final_Process, DistanceAtomAndProfilePointFilesOfTheExample) {
  const std::string example = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  const std::string flags = "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0";
  const std::string phase_line = "   1   0   0 0.0 0.0 1.0   0   0   0   0   0       448.320   0   5   0\n";
  ASSERT_NE(example.find(flags), std::string::npos);
  ASSERT_NE(example.find(phase_line), std::string::npos);
  std::filesystem::copy_file(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.dat", "si.dat");
  // Jdi 3 on the line of further phase switches, with the distance limits.
  const auto with = [&](const std::string& out_flags, const std::string& jbt) {
    std::string pcr = example;
    pcr.replace(pcr.find(flags), flags.size(), out_flags);
    pcr.replace(pcr.find(phase_line), phase_line.size(),
                "   1   0   0 0.0 0.0 1.0" + jbt +
                    "   0   0   0   0       448.320   0   5   1\n"
                    "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
                    "   0   3   0   0   0   0  1.0000  1.0000  0.0000  0.0000    0    0    0    0\n"
                    "! Max_dst(dist) (angles)  Bond-Valence Calc.\n"
                    "      3.0000      2.5000        NO \n");
    return pcr;
  };
  std::ofstream("si.pcr") << with("   0   0   1   0   2   0   4   0   0   1   0   0   0   0   0   0   0", "   0");
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  // The keyword structure file reads back through the library's reader as the refined phase.
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Reset_Error_Formats();
  quellix::structures::Read_Structure_File("si_1.xtd", cell, spg, atoms, "XTD");
  ASSERT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
  ASSERT_EQ(atoms.Natoms, 1);
  EXPECT_EQ(spg.Multiplicity, 192);
  EXPECT_NEAR(atoms.Atom[0].X[0], 0.125f, 1e-5f);
  // Each Si has four neighbours at a sqrt(3) / 4.
  const std::string dis = Read("si_1.dis");
  EXPECT_NE(dis.find("====== PROGRAM DRASKEL ======"), std::string::npos);
  const float d = cell.Lengths[0] * std::sqrt(3.0f) / 4.0f;
  EXPECT_NE(dis.find(quellix::system::Write_Format("(f7.5)", d)), std::string::npos) << dis;
  EXPECT_TRUE(std::filesystem::exists("QXLM_Restraints_1.tpcr"));
  EXPECT_FALSE(Read("si1.atm").empty());

  // The profile-points file of a profile-matching phase reads back through the control-file
  // side's reader; at each point the net observed column is the observed intensity (Igor file,
  // Prf 2) less the background (.bac file, Ppl 2) of that point.
  std::ofstream("si.pcr") << with("  -1   2   1   0   2   0   4   0   0   2   0   0   0   0   0   0   0", "   2");
  ASSERT_EQ(Run_Tarncon({"si", "si.dat"}), 0) << Read("stdout.txt");
  std::vector<float> background;
  {
    const auto bac = Lines(Read("si.bac"));
    ASSERT_GE(bac.size(), 2u);
    for (std::size_t i = 1; i < bac.size(); ++i) {
      std::istringstream in(bac[i]);
      for (float b = 0; in >> b;) background.push_back(b);
    }
  }
  std::vector<float> observed;
  for (const std::string& l : Lines(Read("si.prf"))) {
    float x = 0, y = 0, c = 0, d = 0;
    if (std::istringstream(l) >> x >> y >> c >> d) observed.push_back(y);
  }
  ASSERT_EQ(observed.size(), background.size());
  tarnvale::PCR_Patterns[1].Spr_File = "si";
  ASSERT_EQ(tarnvale::Read_Profile_Points_File(1), tarnvale::Step_Status::Done);
  const auto spr = Lines(Read("si.spr"));
  ASSERT_GE(spr.size(), 4u);
  int npoi = 0;
  std::istringstream(spr[1]) >> npoi;
  ASSERT_GE(npoi, 5);
  ASSERT_EQ(tarnvale::Spr_Data.Npoints, npoi);
  int checked = 0, previous = 0;
  for (const std::string& l : spr) {
    if (l.empty() || l[0] == '!' || l.substr(0, 24).find_first_not_of(' ') == std::string::npos) continue;
    int k = 0, i = 0, r1 = 0, r2 = 0;
    float s = 0, var = 0, net = 0, back = 0;
    std::istringstream in(l);
    if (!(in >> k >> i >> r1 >> r2 >> s >> var >> net >> back) || i < 1 || i > static_cast<int>(observed.size()))
      continue;
    const std::size_t at = i - 1;
    EXPECT_NEAR(back, background[at], 0.5f) << l;  // the background file holds whole counts
    EXPECT_NEAR(net, std::max(0.0f, observed[at] - background[at]), 0.51f) << l;
    EXPECT_GT(i, previous);
    previous = i;
    const tarnvale::Spr_Point_Type& p = tarnvale::Spr_Data.Points[k];
    EXPECT_EQ(p.N_Contrib, r2 - r1 + 1);
    EXPECT_NEAR(p.Yobs, s, 0.001f * std::fabs(s) + 0.001f);
    ++checked;
  }
  EXPECT_EQ(checked, npoi);
}

TEST_F(Final_Process, SymmetryModePhaseAndMagneticDomainsWriteTheirFiles) {
  // The shipped example of a PbTiO3-like phase given by two displacement modes of one
  // representation (first output flag 2: one scene and one VESTA file per representation), Jdi 3.
  Copy_Example("modes_pto.pcr");
  ASSERT_EQ(Run_Tarncon({"modes_pto"}), 0) << Read("stdout.txt");
  for (const char* name : {"modes_pto_parent.cif", "modes_pto_1_Irrep_GM4-.orx", "modes_pto_Irrep_GM4-.vesta",
                           "modes_pto_1.dis", "modes_pto1.atm"})
    EXPECT_TRUE(std::filesystem::exists(name)) << name;
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Reset_Error_Formats();
  quellix::structures::Read_Structure_File("modes_pto_1.xtd", cell, spg, atoms, "XTD");
  ASSERT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
  ASSERT_EQ(atoms.Natoms, 2);
  EXPECT_NEAR(atoms.Atom[0].X[2], 0.53f, 1e-4f);
  EXPECT_NEAR(atoms.Atom[1].X[2], -0.05f * 0.707107f, 1e-4f);
  // The distances are those of the distorted structure as the file gives it: Ti-O1 along c.
  EXPECT_NE(
      Read("modes_pto_1.dis")
          .find(quellix::system::Write_Format("(f6.4)", cell.Lengths[2] * (atoms.Atom[0].X[2] - atoms.Atom[1].X[2]))),
      std::string::npos);
  const std::string sum = Read("modes_pto.sum");
  const float g = std::sqrt(0.03f * 0.03f + 0.05f * 0.05f);
  EXPECT_NE(sum.find("   => Global Amplitude of Representation GM4-         :  " +
                     quellix::system::Write_Format("(f6.4)", g)),
            std::string::npos)
      << sum;
  // The updated control file keeps the parent structure: the modes are not applied twice.
  EXPECT_NE(Read("modes_pto.new").find("Ti     TI      0.50000  0.50000  0.50000"), std::string::npos)
      << Read("modes_pto.new");

  // Two magnetic domains of the example's magnetic phase: the second turns the moment over.
  std::string mag = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/mag_k.pcr");
  std::filesystem::copy_file(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/mag_k.dat", "mag_k.dat");
  const std::string head =
      "MnX magnetic\n!\n!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0       100.000   1   5   0\n";
  ASSERT_NE(mag.find(head), std::string::npos);
  mag.replace(mag.find(head), head.size(),
              "MnX magnetic\nCOMMANDS\nMAGDOM u,v,w,0 : 0.5 0.0\nMAGDOM u,-v,-w,0 : 0.5 0.0\nEND COMMANDS\n!\n"
              "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
              "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0       100.000   1   5   1\n"
              "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
              "   0   0   0   0   0   0  1.0000  1.0000  0.0000  0.0000    0    0    0    2\n");
  std::ofstream("magd.pcr") << mag;
  ASSERT_EQ(Run_Tarncon({"magd", "mag_k.dat"}), 0) << Read("stdout.txt");
  const auto d1 = Lines(Read("magd_ph2_dom1.orx")), d2 = Lines(Read("magd_ph2_dom2.orx"));
  ASSERT_EQ(d1.size(), 14u);
  ASSERT_EQ(d2.size(), 14u);
  EXPECT_EQ(d2[0], "!   FILE for Tarnvale Studio: Magnetic Domain # 2");
  EXPECT_EQ(d1[8], "K     0.50000   0.00000   0.00000");
  float m1[3]{}, m2[3]{};
  std::string w;
  int i1 = 0, i2 = 0;
  std::istringstream(d1[12]) >> w >> i1 >> i2 >> m1[0] >> m1[1] >> m1[2];
  std::istringstream(d2[12]) >> w >> i1 >> i2 >> m2[0] >> m2[1] >> m2[2];
  EXPECT_GT(m1[2], 3.0f);
  EXPECT_FLOAT_EQ(m2[2], -m1[2]);
  EXPECT_EQ(d1[11], d2[11]);  // positions as refined
}

TEST_F(Final_Process, ResolutionFileGivesMicrostructureSizeAndStrainFiles) {
  // The shipped example with a resolution file, Thompson-Cox-Hastings profiles and Jvi 5: the Lorentzian
  // Y of the control file is an isotropic size broadening, so every reflection and every
  // direction has the Scherrer size lambda / ((pi / 2) Y (pi / 180)).
  Copy_Example("si_irf.pcr");
  Copy_Example("si_irf.irf");
  Copy_Example("si_irf.dat");
  ASSERT_EQ(Run_Tarncon({"si_irf", "si_irf.dat"}), 0) << Read("stdout.txt");
  const float y = 0.013961f;  // the sample's size broadening (the resolution file adds its own), not refined
  const double scherrer = 1.54056 / (0.5 * M_PI * y * M_PI / 180.0);
  int reflections = 0;
  for (const std::string& l : Lines(Read("si_irf1.mic"))) {
    std::istringstream in(l);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    if (v.size() != 20) continue;
    EXPECT_NEAR(v[9], scherrer, 2e-4 * scherrer) << l;
    ++reflections;
  }
  EXPECT_EQ(reflections, 12);  // 111 .. 442 below 120 degrees
  int directions = 0;
  for (const std::string& l : Lines(Read("si_irf_size_1.siz"))) {
    std::istringstream in(l);
    std::vector<double> v;
    for (double x; in >> x;) v.push_back(x);
    if (v.size() != 10) continue;
    EXPECT_NEAR(v[2], scherrer, 2e-4 * scherrer) << l;
    ++directions;
  }
  EXPECT_EQ(directions, 91 * 361);
  for (const char* name : {"si_irf_strain_1.str", "si_irf_size_1.bin", "si_irf_size_1.vts", "si_irf_size_1.ggrid",
                           "si_irf_strain_1.bin", "si_irf_strain_1.vts", "si_irf_strain_1.ggrid"})
    EXPECT_FALSE(Read(name).empty()) << name;
}

TEST_F(Final_Process, BondValenceSumsOfTheRockSaltExample) {
  // The energy-dispersive rock-salt example with Jdi 3 and the BVS keyword: Na+ and Cl- with
  // six neighbours each at a/2; the sums are 6 exp((2.15 - d) / 0.37) (Na-Cl parameters of the
  // bond-valence table).
  std::string pcr = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/ed_nacl.pcr");
  std::filesystem::copy_file(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/ed_nacl.dat", "ed_nacl.dat");
  const std::string line = "   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   0\n";
  ASSERT_NE(pcr.find(line), std::string::npos);
  pcr.replace(pcr.find(line), line.size(),
              "   2   0   0 0.0 0.0 1.0   0   0   0   0   0         0.000   0   7   1\n"
              "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
              "   0   3   0   0   0   0  1.0000  1.0000  0.0000  0.0000    0    0    0    0\n"
              "! Max_dst(dist) (angles)  Bond-Valence Calc.\n      3.2000      3.0000        BVS\n"
              "!  N_cations   N_anions     Tolerance(%) / Name or cations/ and Anions\n"
              "       1           1               20.00\nNA+1\nCL-1\n!\n");
  // The atoms name their bond-valence ions (Spc 1 the cation, 2 the anion).
  for (const auto& [atom, spc] :
       {std::pair<std::string, char>{"Na     NA     0.00000  0.00000  0.00000  1.20000   0.02083   0   0   0    0",
                                     '1'},
        std::pair<std::string, char>{"Cl     CL     0.50000  0.50000  0.50000  0.90000   0.02083   0   0   0    0",
                                     '2'}}) {
    const std::size_t at = pcr.find(atom);
    ASSERT_NE(at, std::string::npos) << atom;
    pcr[at + atom.size() - 1] = spc;
  }
  std::ofstream("nacl.pcr") << pcr;
  ASSERT_EQ(Run_Tarncon({"nacl", "ed_nacl.dat"}), 0) << Read("stdout.txt");
  const std::string xtd = Read("nacl_1.xtd");
  EXPECT_NE(xtd.find("Atom Na     NA+1 0.00000"), std::string::npos) << xtd;
  EXPECT_NE(xtd.find("Atom Cl     CL-1 0.50000"), std::string::npos) << xtd;
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Reset_Error_Formats();
  quellix::structures::Read_Structure_File("nacl_1.xtd", cell, spg, atoms, "XTD");
  ASSERT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
  const float d = cell.Lengths[0] / 2.0f;
  const float sum = 6.0f * std::exp((2.15f - d) / 0.37f);
  int rows = 0;
  for (const std::string& l : Lines(Read("nacl_1_sum.bvs"))) {
    std::istringstream in(l);
    std::string label;
    float coord = 0;
    if (!(in >> label >> coord) || (label != "Na" && label != "Cl")) continue;
    EXPECT_FLOAT_EQ(coord, 6.0f) << l;
    EXPECT_NE(l.find(quellix::system::Write_Format("(f6.3)", sum)), std::string::npos) << l;
    ++rows;
  }
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(std::filesystem::exists("QXLM_Restraints_1.tpcr"));
}

TEST_F(Final_Process, ExchangeFilesOfTheFourierSwitchReadBack) {
  const std::string example = Read(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.pcr");
  const std::string flags = "   0   0   1   0   1   0   4   0   0   1   0   0   0   0   0   0   0";
  ASSERT_NE(example.find(flags), std::string::npos);
  std::filesystem::copy_file(std::string(TARNVALE_TEST_DATA) + "/../../docs/examples/si.dat", "si.dat");
  const auto run_with_fou = [&](int fou) {
    std::string pcr = example;
    pcr.replace(pcr.find(flags), flags.size(),
                "   0   0   1   0   2   0   4   0   0   1   0   0   0   0" +
                    quellix::system::Write_Format("(i4)", fou) + "   0   0");
    std::ofstream("si.pcr") << pcr;
    return Run_Tarncon({"si", "si.dat"});
  };
  // Fou 2: the SHELX file of the refined structure, read back through the library's reader.
  ASSERT_EQ(run_with_fou(2), 0) << Read("stdout.txt");
  const auto ins = Lines(Read("si.ins"));
  ASSERT_GT(ins.size(), 10u);
  EXPECT_EQ(ins[0].substr(0, 5), "TITL ");
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::Read_SHELX_Crystal(ins, static_cast<int>(ins.size()), cell, spg, atoms);
  EXPECT_NEAR(cell.Lengths[0], 5.431f, 0.01f);
  EXPECT_EQ(spg.Multiplicity, 192);
  ASSERT_EQ(atoms.Natoms, 1);
  EXPECT_EQ(atoms.Atom[0].Mult, 8);
  EXPECT_NEAR(atoms.Atom[0].X[0], 0.125f, 1e-4f);
  const auto unit = std::find_if(ins.begin(), ins.end(), [](const std::string& l) { return l.rfind("UNIT", 0) == 0; });
  ASSERT_NE(unit, ins.end());
  EXPECT_EQ(*unit, "UNIT    8");
  // Fou 3: the Fourier-program template names the reflection file the run wrote.
  ASSERT_EQ(run_with_fou(3), 0) << Read("stdout.txt");
  EXPECT_TRUE(std::filesystem::exists("si.fou"));
  const std::string inp = Read("si.inp");
  EXPECT_NE(inp.find("\nFile  fou si.fou\n"), std::string::npos) << inp;
  EXPECT_NE(inp.find("\nForm    h k l   A  B  fo \n"), std::string::npos) << inp;
  EXPECT_NE(inp.find("\nSpgr F d 3 m"), std::string::npos) << inp;
  // Fou 7: the charge-flipping input and the density interpreter's input with the cell content.
  ASSERT_EQ(run_with_fou(7), 0) << Read("stdout.txt");
  const std::string spf = Read("si.spf");
  EXPECT_NE(spf.find("\ncomposition   Si8\n"), std::string::npos) << spf;
  EXPECT_NE(spf.find("\nfbegin  si.fou\n"), std::string::npos) << spf;
  const std::string edma = Read("edma.input");
  EXPECT_NE(edma.find("\ncomposition   Si8\n"), std::string::npos) << edma;
  // Every run ends its listing with the array-dimensions report.
  const std::string out = Read("si.out");
  EXPECT_NE(out.find(" => Dimensions of fixed arrays in this release of Tarnvale:"), std::string::npos);
  EXPECT_NE(out.find("    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs"),
            std::string::npos);
}

}  // namespace
#endif
