// The other plot files: the eight-column profile file read back with the plotter's formats,
// the pages of the pattern listing, the calculated pattern over a plot range beyond the data,
// Igor waves of many phases, and the two-file formats.
#include "output/plot_files.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <fcntl.h>

#include "../../common/installed.h"
#include "listing_fixture.h"
#include "metrics/cell.h"
#include "output/prf_file.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/run_files.h"
#include "system/format_engine.h"

namespace tarnvale {
namespace {

using quellix::system::Read_Format;

// Pattern 1: npts points from 10 degrees in steps of 0.05, `phases` phases of two reflections.
void Plot_Pattern(int npts, int phases, float scale = 1.0f) {
  // This restores the model defaults and allocates the run arrays, so it has to come before the
  // settings below.
  testing::Make_Listing_Run(1, 100, npts + 10);
  PCR.Title = "Plot files";
  PCR.Nph = phases;
  quellix::metrics::Set_Cell_From_Parameters({5.0f, 5.0f, 5.0f}, {90.0f, 90.0f, 90.0f}, PCR_Phases[1].Phase_Cell);
  auto& pat = PCR_Patterns[1];
  pat.NPTS = npts;
  pat.Thmin = 10.0f;
  pat.Step = 0.05f;
  pat.Thmax = 10.0f + 0.05f * (npts - 1);
  pat.Lambda1 = pat.Lambda2 = 1.2f;
  pat.Nex = 1;
  // With the 0.05 step, points 12 to 14 lie strictly inside this region and points 11 and 15 on
  // its edges. The PL file test relies on point 12.
  pat.Excl_Low[1] = 10.5f;
  pat.Excl_High[1] = 10.7f;
  for (int i = 1; i <= npts; ++i) {
    Pattern_Arrays.TXV(i, 1) = 10.0f + 0.05f * (i - 1);
    Pattern_Arrays.Y(i, 1) = scale * (50.0f + 10.0f * std::sin(0.1f * i));
    Pattern_Arrays.YC(i, 1) = scale * (49.0f + 10.0f * std::sin(0.1f * i + 0.02f));
    Pattern_Arrays.BK(i, 1) = scale * 20.0f;
    Pattern_Arrays.VAR(i, 1) = Pattern_Arrays.Y(i, 1);
  }
  // j counts on across the phases, so phase p owns reflections 2p - 1 and 2p. The tests turn this
  // round as (j + 1) / 2, and their expected positions come from 10.0 + 0.3 j.
  int j = 0;
  for (int p = 1; p <= phases; ++p) {
    PCR.Phase_Pattern_Count[1][p] = 2;
    PCR_Phases[p].Phase_Name = "Phase number " + std::to_string(p);
    // Only phase 2 counts a vector, and only its two reflections get a nonzero IHKL. Kvec[1] is
    // filled for every phase all the same, so a writer that ignored Nvk would put out extra lines
    // and be caught.
    PCR_Phases[p].Nvk = p == 2 ? 1 : 0;
    PCR_Phases[p].Magnetic.Kvec[1] = {0.5f, 0.5f, 0.0f};
    for (int r = 1; r <= 2; ++r) {
      ++j;
      std::int32_t code = 0;
      Make_Reflection_Code(r, p, 1, 1, p, code);
      Refl_Arrays.IREFS(j, 1) = code;
      Refl_Arrays.REFS(j, 2, 1) = 10.0f + 0.3f * j;
      Refl_Arrays.REFS(j, 4, 1) = 2.0f;
      Refl_Arrays.IHKL(j, 1) = p == 2 ? 1 : 0;
    }
  }
}

// Reads count numbers printed per_line to a line, starting at lines[at], and leaves at on the line
// after the last one used. The last line is read at full width and its surplus dropped: 30 values
// at eight to a line take four lines, and two slots of the fourth are not kept.
std::vector<float> Block(const std::vector<std::string>& lines, std::size_t& at, int count, const char* format,
                         int per_line) {
  std::vector<float> v;
  while (static_cast<int>(v.size()) < count) {
    std::vector<float> row(per_line, 0.0f);
    std::vector<quellix::system::Format_Target> targets(row.begin(), row.end());
    for (std::size_t k = 0; k < row.size(); ++k) targets[k] = quellix::system::Format_Target(row[k]);
    EXPECT_EQ(
        quellix::system::Read_Format(lines[at++], format, std::span<const quellix::system::Format_Target>(targets)), 0);
    for (float x : row) {
      if (static_cast<int>(v.size()) < count) v.push_back(x);
    }
  }
  return v;
}

TEST(Eight_Columns, ReadsBackWithThePlottersFormats) {
  // Counts on both sides of eight, because phases past the eighth put their numbers on a second
  // line: 9 leaves one phase for it and 12 leaves four.
  for (int phases : {2, 6, 9, 12}) {
    Plot_Pattern(30, phases);
    const int q = 2 * phases;
    testing::Unit_Files files({17});
    Write_Pattern_8_Columns(1, 1, q, 0.0f, 70.0f);
    const auto lines = files.Lines(17);
    EXPECT_EQ(lines[1].substr(0, 4), "3111");
    // The cursor starts after the title and the format mark, and each read moves it on. The check
    // at the end of the loop body wants it exactly at the end of the file, so a missing or surplus
    // line fails even if its neighbours parse.
    std::size_t at = 2;
    float thmax, thmin, step;
    int version, nph, npts;
    float l1, l2, z, c, s;
    // The upper limit comes before the lower one in this row.
    EXPECT_EQ(Read_Format(lines[at++], "(2F8.3,F8.5,I8)", thmax, thmin, step, version), 0);
    EXPECT_FLOAT_EQ(thmin, 10.0f);
    EXPECT_FLOAT_EQ(step, 0.05f);
    EXPECT_EQ(Read_Format(lines[at++], "(I3,I7,5F10.5)", nph, npts, l1, l2, z, c, s), 0);
    EXPECT_EQ(nph, phases);
    EXPECT_EQ(npts, 30);
    std::vector<int> nref(17), nvk(17);
    // Starts at -1 so that an unread field cannot pass for a count. It is read only with more than
    // eight phases, where the region count closes the second line.
    int nex_counts = -1;
    {
      std::vector<quellix::system::Format_Target> t;
      // Each line holds the reflection counts of its phases first and then their vector counts, so
      // the targets are added in two passes and not phase by phase.
      const int first = std::min(phases, 8);
      for (int p = 1; p <= first; ++p) t.emplace_back(nref[p]);
      for (int p = 1; p <= first; ++p) t.emplace_back(nvk[p]);
      EXPECT_EQ(Read_Format(lines[at++], "(8I5,8I3)", std::span<const quellix::system::Format_Target>(t)), 0);
      if (phases > 8) {
        const int m = phases - 8;
        // For 12 phases m is 4 and the pieces join to "(4i5,4i5,i5)". The I1 edits hold a single
        // digit, so this way of building the format works for up to nine phases beyond the eighth.
        const std::string format = quellix::system::Write_Format("(A1,I1,A3,I1,A6)", "(", m, "i5,", m, "i5,i5)");
        t.clear();
        for (int p = 9; p <= phases; ++p) t.emplace_back(nref[p]);
        for (int p = 9; p <= phases; ++p) t.emplace_back(nvk[p]);
        t.emplace_back(nex_counts);
        EXPECT_EQ(Read_Format(lines[at++], format, std::span<const quellix::system::Format_Target>(t)), 0);
        EXPECT_EQ(nex_counts, 1);
      }
    }
    for (int p = 1; p <= phases; ++p) {
      EXPECT_EQ(nref[p], 2) << phases << " phase " << p;
      EXPECT_EQ(nvk[p], p == 2 ? 1 : 0) << phases << " phase " << p;
    }
    // F7.0 gives way to a decimal point present in the field, so intensities near 50 come back
    // with their decimals and can be held to 1e-4 below.
    const auto yobs = Block(lines, at, 30, "(8(F7.0,1X))", 8);
    const auto ycal = Block(lines, at, 30, "(8(F7.0,1X))", 8);
    for (int i = 1; i <= 30; ++i) {
      EXPECT_NEAR(yobs[i - 1], Pattern_Arrays.Y(i, 1), 1e-4);
      EXPECT_NEAR(ycal[i - 1], Pattern_Arrays.YC(i, 1), 1e-4);
    }
    // Codes, eight to a line in ten columns.
    for (int j = 1; j <= q; j += 8) {
      std::array<int, 8> codes{};
      Read_Format(lines[at++], "(8I10)", codes[0], codes[1], codes[2], codes[3], codes[4], codes[5], codes[6],
                  codes[7]);
      // The last line may be partly filled: 18 reflections take three lines, with two codes on the
      // third.
      for (int k = 0; k < 8 && j + k <= q; ++k) {
        EXPECT_EQ(codes[k], Refl_Arrays.IREFS(j + k, 1));
        EXPECT_EQ(Decode_Reflection_Code(codes[k]).phase, (j + k + 1) / 2);
      }
    }
    const auto pos = Block(lines, at, q, "(10F8.3)", 10);
    EXPECT_NEAR(pos[0], 10.3f, 1e-3);
    // The region count has a line of its own here for any number of phases, even when the second
    // count line has already given it.
    int nex = 0;
    EXPECT_EQ(Read_Format(lines[at++], "(I8)", nex), 0);
    EXPECT_EQ(nex, 1);
    float lo, hi;
    EXPECT_EQ(Read_Format(lines[at++], "(2F8.2)", lo, hi), 0);
    EXPECT_FLOAT_EQ(lo, 10.5f);
    float kx, ky, kz;
    // A single vector line follows, that of phase 2, the only phase that counts one.
    EXPECT_EQ(Read_Format(lines[at++], "(3F10.5)", kx, ky, kz), 0);
    EXPECT_FLOAT_EQ(kx, 0.5f);
    // One line of 24 columns is enough for the largest case, 12 phases of two reflections. Index 2
    // is reflection 3, the first of phase 2, and index 0 belongs to phase 1.
    std::array<int, 24> kv{};
    std::vector<quellix::system::Format_Target> t(kv.begin(), kv.end());
    for (std::size_t k = 0; k < kv.size(); ++k) t[k] = quellix::system::Format_Target(kv[k]);
    EXPECT_EQ(Read_Format(lines[at++], "(24I3)", std::span<const quellix::system::Format_Target>(t)), 0);
    EXPECT_EQ(kv[2], 1);
    EXPECT_EQ(kv[0], 0);
    EXPECT_EQ(at, lines.size());
  }
}

TEST(Eight_Columns, LargeIntensitiesTakeNoDecimals) {
  Plot_Pattern(8, 1, 4000.0f);
  testing::Unit_Files files({17});
  Write_Pattern_8_Columns(1, 0, 2, 0.0f, 200000.0f);
  const auto lines = files.Lines(17);
  EXPECT_EQ(lines[5].substr(0, 8), "203993. ");
}

TEST(Fixed_Columns, PagesOfSixtyRowsFilledColumnByColumn) {
  struct Case {
    int npts;
    std::size_t lines;
    std::size_t last_row_groups;
  };
  // A full page holds 60 rows of four groups, 240 points. 250 points leave ten rows of one group
  // for the second page, 360 leave 120 points as 60 rows of two groups, and 240 leave none.
  for (const Case c : {Case{250, 62 + 2 + 10, 1}, Case{360, 62 + 2 + 60, 2}, Case{240, 62 + 2, 0}}) {
    Plot_Pattern(c.npts, 1);
    testing::Unit_Files files({7});
    Write_Pattern_Fixed_Columns(1);
    const auto lines = files.Lines(7);
    ASSERT_EQ(lines.size(), c.lines) << c.npts;
    EXPECT_EQ(lines[0],
              "1 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE 2THETA   YOBS    YCALC VARIANCE "
              "2THETA   YOBS    YCALC VARIANCE ");
    // Row 1 of the first page: points 1, 61, 121, 181.
    float x1, y1, c1, v1, x2;
    // The second group starts 60 points on, at 10 + 60 * 0.05 = 13 degrees, which shows that the
    // page is filled down its columns and not along its rows.
    EXPECT_EQ(Read_Format(lines[1], "(1X,F7.3,3F8.0,1X,F7.3)", x1, y1, c1, v1, x2), 0);
    EXPECT_NEAR(x1, 10.0f, 1e-3);
    EXPECT_NEAR(x2, 13.0f, 1e-3);
    if (c.last_row_groups > 0) {
      // A group is 32 characters wide: one blank, F7.3 and three F8.0. The length of the last row
      // therefore tells how many groups it has.
      EXPECT_EQ(lines.back().size(), 32u * c.last_row_groups) << c.npts;
    }
  }
}

TEST(Calc_Pattern, PlotRangeBeyondTheDataIsHeldToItsPoints) {
  Plot_Pattern(20, 1);
  const std::string code = quellix::testing_support::Unique_Temp_Path("calc_pattern", "");
  Data_File(1) = code;
  auto& pat = PCR_Patterns[1];
  pat.Th1_TOF1 = 9.0f;   // before the first point
  pat.Th2_TOF2 = 50.0f;  // far beyond the last
  Write_Calc_Pattern(1, 70.0f);
  std::ifstream in(code + ".calc");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::filesystem::remove(code + ".calc");
  // The 20 values need three lines after the three heading lines. Running on to 50 degrees at this
  // step would give hundreds of values.
  ASSERT_EQ(lines.size(), 3u + 3u);  // 20 values, eight to a line
  EXPECT_EQ(lines[0], "! Calculated Pattern for " + code);
  float first = 0.0f;
  EXPECT_EQ(Read_Format(lines[3], "(f7.4)", first), 0);
  EXPECT_NEAR(first, Pattern_Arrays.YC(1, 1), 1e-3);
}

TEST(Igor_Waves, PhasesFromTenKeepWavesOfTheirOwn) {
  Plot_Pattern(10, 12);
  PCR_Patterns[1].Job = 0;
  testing::Unit_Files files({17});
  Write_Igor_Waves(1, 24, 12, 10);
  const std::string text = files.Text(17);
  EXPECT_EQ(text.substr(0, 5), "IGOR\n");
  for (int p : {1, 10, 11, 12}) {
    // The comma and the newline are part of the pattern, so that "Phase1" cannot be satisfied by
    // the wave of phase 10, 11 or 12.
    const std::string w = "WAVES     Phase" + std::to_string(p) + ", tik" + std::to_string(p) + "\n";
    EXPECT_NE(text.find(w), std::string::npos) << w;
    EXPECT_NE(text.find("X Append tik" + std::to_string(p) + " vs Phase" + std::to_string(p) + "\n"),
              std::string::npos);
  }
  EXPECT_NE(text.find("WAVES Excrg1, excl1\nBEGIN\n"), std::string::npos);
  EXPECT_NE(text.find("\\rPhase number 12\\rChi2 = "), std::string::npos) << text.substr(text.find("X TextBox"), 300);
}

// The text box of a calculated pattern: the calculation's date, and a pattern randomised with
// counting noise says so on the line after it.
TEST(Igor_Waves, ACalculatedPatternWithCountingNoiseSaysSoInItsTextBox) {
  struct Case {
    int dum;
    const char* after_code;
    const char* after_time;
  };
  for (const Case& c :
       {Case{0, " \\rPattern calculation: \\Z09 ", "\\Z12\\rPhase number 1\""},
        Case{1, "\\rPattern calculation: \\Z09 ", "\\Z12\\rRandomized with Poisson noise\\rPhase number 1\""}}) {
    Plot_Pattern(10, 1);
    PCR_Patterns[1].Job = 2;
    PCR.Dum = c.dum;
    Data_File(0) = "simul";
    testing::Unit_Files files({17});
    Write_Igor_Waves(1, 24, 1, 10);
    const std::string text = files.Text(17);
    const std::size_t box = text.find("X TextBox /F=2/S=3/A=RT \"File:simul");
    ASSERT_NE(box, std::string::npos) << text;
    const std::string line = text.substr(box, text.find('\n', box) - box);
    // The offset must equal the length of the opening text, so the expected string has to follow
    // the file name at once. Without noise one more blank stands before the line break.
    EXPECT_EQ(line.find(c.after_code), std::string("X TextBox /F=2/S=3/A=RT \"File:simul").size()) << line;
    // Measured from the end of the line, so the expected string has to be its very end. A failed
    // search gives a value one more than the line's length, which cannot match either.
    EXPECT_EQ(line.size() - line.rfind(c.after_time), std::string(c.after_time).size()) << line;
    EXPECT_EQ(line.find("Poisson") != std::string::npos, c.dum != 0) << line;
  }
  // PCR is shared by the tests of this program, so the noise flag is put back.
  PCR.Dum = 0;
}

TEST(PL_Files, Prf4LeavesTheRunsProfilesAndPl2UsesThePlotPositions) {
  Plot_Pattern(20, 2);
  const std::string code = quellix::testing_support::Unique_Temp_Path("pl_files", "");
  Data_File(0) = code;
  // Kept to show that the zeros written for the excluded region are made in the file alone and the
  // run's own array stays as it was.
  const float y6 = Pattern_Arrays.Y(12, 1);  // x = 10.55, inside the region
  Write_PL_Files_Prf4(1, 4, 20.0f, 70.0f);
  EXPECT_FLOAT_EQ(Pattern_Arrays.Y(12, 1), y6);
  std::ifstream in1(code + ".pl1");
  std::vector<std::string> pl1;
  for (std::string line; std::getline(in1, line);) pl1.push_back(line);
  // y and yc start at -1 so that the zeros expected below can only come from a row that was read.
  // The loop stops at the matching row and leaves its values in these variables.
  float x = 0, y = -1, yc = -1, d;
  for (const auto& line : pl1) {
    std::istringstream row(line);
    row >> x >> y >> yc >> d;
    if (std::fabs(x - 10.55f) < 1e-4f) break;
  }
  EXPECT_NEAR(x, 10.55f, 1e-4);
  EXPECT_EQ(y, 0.0f);
  EXPECT_EQ(yc, 0.0f);
  Write_PL_Files_Prf5(1, 4, 20.0f, 70.0f);
  std::ifstream in5(code + ".pl1");
  std::vector<std::string> pl5;
  for (std::string line; std::getline(in5, line);) pl5.push_back(line);
  int iy, iyc, id, ib;
  // The rows follow without a heading, so index 11 is point 12 again, this time read as whole
  // numbers.
  EXPECT_EQ(Read_Format(pl5[11], "(F14.4,4(1X,I8))", x, iy, iyc, id, ib), 0);
  EXPECT_EQ(id, -17);  // -trunc(70/4) inside the region
  // Time of flight: the reflection file takes the plot position, without 2theta terms.
  PCR_Patterns[1].Uni = 1;
  PCR_Patterns[1].GLB[1] = 5.0f;
  PCR_Patterns[1].GLB[3] = 0.5f;
  PCR_Patterns[1].Dtt2_Total = 0.5f;  // as the reader makes it (no resolution file)
  Write_PL_Files_Prf6(1, 4, 20.0f, 70.0f);
  std::ifstream in2(code + ".pl2");
  std::string first;
  std::getline(in2, first);
  float pos = 0.0f;
  int tick = 0;
  EXPECT_EQ(Read_Format(first, "(F14.4,I8)", pos, tick), 0);
  EXPECT_NEAR(pos, Plot_Reflection_Position(1, 1), 1e-3);
  // The sum is 10.3 from REFS, 5 from GLB[1] and Dtt2_Total times d squared, with d = 2: 10.3 + 5
  // + 2 = 17.3.
  EXPECT_NEAR(pos, 10.3f + 5.0f + 0.5f * 4.0f, 1e-3);
  // Two reads pass over reflection 2 and stop at reflection 3, the first of phase 2.
  std::getline(in2, first);
  std::getline(in2, first);
  EXPECT_EQ(Read_Format(first, "(F14.4,I8)", pos, tick), 0);
  EXPECT_EQ(tick, -4);  // phase 2: -trunc(70/16)
  for (const char* e : {".pl1", ".pl2"}) std::filesystem::remove(code + e);
  // A run of several patterns names its files with the pattern number.
  PCR.NPATT = 12;
  EXPECT_EQ(PL_File_Name(12, ".pl1"), code + "_12.pl1");
}

}  // namespace
}  // namespace tarnvale

#include <spawn.h>
#include <sys/wait.h>

// POSIX leaves it to the program to declare this variable. It stands outside the namespaces
// because it has to name the C library's own object.
extern char** environ;

namespace tarnvale {
namespace {

// Runs a program from its argument vector; returns its exit status (-1 when it cannot start).
int Run_Process(const std::vector<std::string>& args, const std::string& output) {
  // The pointers refer to the strings in args, which must stay unchanged until the spawn has
  // returned. The cast is needed because posix_spawn takes char* elements, and the null pointer
  // marks the end of the vector.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The order matters: descriptor 1 is opened on the file first, and then 2 is made a copy of it,
  // so both streams share one file and one offset.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = 0;
  // posix_spawn returns the error number itself and does not search PATH, so argv[0] must be a
  // full path.
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return -1;
  int status = 0;
  waitpid(pid, &status, 0);
  // A child ended by a signal has no exit status and gives -1 too, the same as one that did not
  // start.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Grace_Project, GracebatOpensItWithEverySet) {
  Plot_Pattern(40, 2);
  const std::string code = quellix::testing_support::Unique_Temp_Path("grace_project", "");
  Data_File(0) = code;
  Write_Grace_Project(1, 4, 70.0f, 40);
  const std::string agr = code + ".agr";
  std::ifstream in(agr);
  std::stringstream text;
  text << in.rdbuf();
  const std::string s = text.str();
  // With two phases the last set is S4, the reflections of phase 2, so finding S0 to S4 covers the
  // curves and both phases.
  for (const char* part : {"@target G0.S0", "@target G0.S1", "@target G0.S2", "@target G0.S3", "@target G0.S4",
                           "@    s0 legend  \"Yobs\"", "@    s4 legend  \"Phase 2\""}) {
    EXPECT_NE(s.find(part), std::string::npos) << part;
  }
  ASSERT_TRUE(quellix::testing_support::Installed("/usr/bin/gracebat", "grace"));
  const std::string png = code + ".png", log = code + ".log";
  const int status =
      Run_Process({"/usr/bin/gracebat", "-nosafe", "-hardcopy", "-hdevice", "PNG", "-printfile", png, agr}, log);
  EXPECT_EQ(status, 0);
  ASSERT_TRUE(std::filesystem::exists(png));
  EXPECT_GT(std::filesystem::file_size(png), 1000u);
  std::ifstream l(log);
  std::stringstream messages;
  messages << l.rdbuf();
  // Without its first letter the word is found both as "Error" and as "error". This catches
  // messages from a run that still exits with 0.
  EXPECT_EQ(messages.str().find("rror"), std::string::npos) << messages.str();
  // Setting KEEP_GRACE in the environment leaves the project, the picture and the log for
  // inspection.
  if (std::getenv("KEEP_GRACE") == nullptr) {
    for (const std::string& f : {agr, png, log}) std::filesystem::remove(f);
  }
}

TEST(Anomalous_Files, DifferencesAgainstTheReferenceAtTheSameX) {
  Plot_Pattern(20, 1);
  // Sets the run up again for two patterns of up to 30 points, in place of the single pattern made
  // just before.
  testing::Make_Listing_Run(2, 100, 30);
  PCR.NPATT = 2;
  for (int n = 1; n <= 2; ++n) {
    PCR_Patterns[n].NPTS = 20;
    for (int i = 1; i <= 20; ++i) {
      // The reference lies on a grid shifted by half a step.
      Pattern_Arrays.TXV(i, n) = 10.0f + 0.1f * (i - 1) + (n == 2 ? 0.05f : 0.0f);
      // The reference curves are straight lines in x, so linear interpolation between its shifted
      // points gives 2x and 3x apart from rounding, and the expected differences can be written
      // down directly.
      Pattern_Arrays.Y(i, n) = n == 1 ? 100.0f + i : 2.0f * Pattern_Arrays.TXV(i, n);
      Pattern_Arrays.YC(i, n) = n == 1 ? 99.0f + i : 3.0f * Pattern_Arrays.TXV(i, n);
    }
  }
  const std::string code = quellix::testing_support::Unique_Temp_Path("anomalous", "");
  Data_File(0) = code;
  // This switch is global and decides the file names opened below, so it is set before both
  // writers and cleared after them.
  Pattern_Names.Suffix_On = true;  // a run of several patterns numbers its files
  Write_PGF_Difference(1, 2, 20, 20);
  Write_Anomalous_Patterns(1, 2, 20);
  Pattern_Names.Suffix_On = false;
  std::ifstream pgf(code + "_1_dif.pgf");
  std::vector<std::string> lines;
  for (std::string line; std::getline(pgf, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 22u);
  EXPECT_EQ(lines[1], "x dYobs dYcalc");
  float x, dy, dc;
  // Two heading lines come first, so index 11 is point 10. Its x of 10.9 lies midway between the
  // reference points 10.85 and 10.95, and the expected differences are 110 - 21.8 = 88.2 and 109 -
  // 32.7 = 76.3.
  std::istringstream row(lines[11]);  // point 10, x = 10.9, inside the reference's grid
  row >> x >> dy >> dc;
  EXPECT_NEAR(dy, 110.0f - 2.0f * 10.9f, 1e-3);
  EXPECT_NEAR(dc, 109.0f - 3.0f * 10.9f, 1e-3);
  std::ifstream ano(code + "_1_ano.dat");
  std::vector<std::string> a;
  for (std::string line; std::getline(ano, line);) a.push_back(line);
  ASSERT_EQ(a.size(), 22u);
  float xa, yc, yr, d;
  // The columns are x, the calculated value, the reference's calculated value brought to the same
  // x, and their difference.
  std::istringstream r2(a[11]);
  r2 >> xa >> yc >> yr >> d;
  EXPECT_NEAR(yr, 3.0f * 10.9f, 1e-3);
  EXPECT_NEAR(d, yc - yr, 1e-3);
  for (const char* e : {"_1_dif.pgf", "_1_ano.dat"}) std::filesystem::remove(code + e);
}

}  // namespace
}  // namespace tarnvale
