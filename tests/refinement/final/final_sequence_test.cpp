// The reflection listings, the per-phase structure files and the sequence of the final output on
// small runs.
#include <gtest/gtest.h>

#include <filesystem>

#include "final_fixture.h"
#include "metrics/cell.h"
#include "output/orx_scene.h"
#include "output/simple_mcif.h"
#include "base/reflection_code.h"
#include "base/run_statistics.h"
#include "spacegroups/set_spacegroup.h"
#include "system/format_engine.h"

namespace tarnvale::testing {
namespace {

// Runs the final output on small synthetic data and checks what reaches the run folder, the
// listing on unit 7 and the messages. The fixture sends messages to a file on unit 40, builds
// cubic phases with Set_Phase and gives them reflections with Fill_Reflections, whose fixed values
// make the expected intensities and R-factors computable by hand. Tests then call one writer
// directly or the whole sequence through Write_Final_Output, and read the resulting files back.
// The inputs are globals shared with the code under test, so phases, patterns and switches have to
// be set before the call.
class Final_Sequence : public Final_Run {
 protected:
  void SetUp() override {
    Final_Run::SetUp();
    quellix::system::Open_Options o;
    o.status = quellix::system::File_Status::Replace;
    o.action = quellix::system::File_Action::Write;
    quellix::system::Open_Unit(40, Dir() + "/screen.txt", o);
    Message_Unit = 40;
  }
  void TearDown() override {
    // Messages go back to unit 6 before the base class tears down, because unit 40 belongs to this
    // test's own folder.
    Message_Unit = 6;
    Final_Run::TearDown();
  }
  // Closing unit 40 first makes the file complete before it is read. Messages written after this
  // call are not in the returned text, so call it once the code under test has finished.
  std::string Screen() {
    quellix::system::Close_Unit(40);
    return Read_Text(Dir() + "/screen.txt");
  }
  void Set_Phase(int k, const char* symbol, float a) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    quellix::metrics::Set_Cell_From_Parameters({a, a, a}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup(symbol, ph.Magnetic.SpG);
    ph.Magnetic.SpG_Symbol = symbol;
    // Nsym holds the reduced operators only; the inversion is carried separately by Cen, which is
    // 2 for Centre_Code 2 and 1 for any other code.
    ph.Magnetic.Nsym = ph.Magnetic.SpG.Num_Reduced_Ops;
    ph.Magnetic.Cen = ph.Magnetic.SpG.Centre_Code == 2 ? 2 : 1;
  }
  // n reflections of phase k in pattern p from slot first: index h = 1.., positions 10 + j, inside
  // the pattern's measured range 0-180.
  void Fill_Reflections(int p, int k, int first, int n) {
    auto& R = Refl_Arrays;
    PCR_Patterns[p].NPTS = 2;
    PCR_Patterns[p].Job = 0;
    Pattern_Arrays.TXV(1, p) = 0.0f;
    Pattern_Arrays.TXV(2, p) = 180.0f;
    for (int j = first; j < first + n; ++j) {
      std::int32_t code = 0;
      // h starts again at 1 after 100, so slot 101 of a fill from slot 1 has the same indices as
      // slot 1. Tests that identify reflections by h therefore stay below 100 of them.
      Make_Reflection_Code((j - first) % 100 + 1, 0, 0, 1, k, code);
      R.IREFS(j, p) = code;
      R.MLT(j, p) = 6;
      R.REFS(j, 1, p) = 0.1f;
      R.REFS(j, 2, p) = 10.0f + static_cast<float>(j);
      // This is the 2 in the product that gives Icalc; the other factors are FF, CORR and the
      // scale factor in PAR, which is set after the loop.
      R.REFS(j, 3, p) = 2.0f;
      R.REFS(j, 4, p) = 5.0f / static_cast<float>(j);
      R.FF(j, p) = 25.0f;
      R.FOBS(j, p) = 45.0f;
      R.SIGM(j, p) = 3.0f;
      R.CORR(j, p) = 1.0f;
    }
    PAR(k, 1, p) = 1.0f;
    // The count has to equal the slots whose code carries phase k. A test that hands some slots to
    // another phase afterwards must correct it, as the interleaved list does with 3 and 3.
    PCR.Phase_Pattern_Count[p][k] = n;
  }
};

TEST_F(Final_Sequence, ColumnHeadEverySixtyReflectionsAndRFactorsFromTheListedValues) {
  Set_Phase(1, "P 1", 4.0f);
  PCR_Phases[1].Npr[1] = 7;
  Fill_Reflections(1, 1, 1, 130);
  Phase_R_Sums sums;
  Microstructure_Sums micro;
  Write_Phase_Reflection_Listing(1, 1, 1, 130, sums, micro);
  const auto lines = Lines_Of(Unit_Text(7));
  int heads = 0;
  for (const auto& l : lines)
    if (l.rfind("   No.  Code     H   K   L  Mult     Hw         2theta", 0) == 0) ++heads;
  // Heads stand before reflections 1, 61 and 121, which makes three for 130 reflections.
  EXPECT_EQ(heads, 3);
  // Icalc = 1 x 2 x 25 x 1 = 50 against Iobs 45 for every reflection.
  EXPECT_NEAR(Final_Output.Phase_Pattern_Summary.R_Bragg[1][1], 100.0 * 5.0 / 45.0, 1e-3);
  EXPECT_NEAR(Run_Statistics.Bragg_R_Table[1][1], Final_Output.Phase_Pattern_Summary.R_Bragg[1][1], 1e-6);
  // Chi is the plain sum of the squared weighted differences: ((45 - 50) / 3)^2 = 25 / 9 for each
  // of the 130 reflections, about 361.1, with no division by the number of observations.
  EXPECT_NEAR(Final_Output.Phase_Pattern_Summary.Chi[1][1], 130.0 * 25.0 / 9.0, 1e-2);
  // The expected record is built with the same format engine from slot 1: half width 0.1, position
  // 10 + 1, Icalc 50, Iobs 45, sigma 3, three zeros, 5 / 1 and the correction 1.
  const std::string first =
      quellix::system::Write_Format("(1x,i6,i4,3x,3i4,i6,f10.6,f12.3,2f11.1,f11.3,3f10.6,f10.6,f14.6)", 1, 1, 1, 0, 0,
                                    6, 0.1f, 11.0f, 50.0f, 45.0f, 3.0f, 0.0f, 0.0f, 0.0f, 5.0f, 1.0f);
  EXPECT_NE(std::find(lines.begin(), lines.end(), first), lines.end());
}

TEST_F(Final_Sequence, HklFourFileRecordsReadBackWithTheFormatTheFileStates) {
  Set_Phase(1, "P 1", 4.0f);
  PCR_Patterns[1].Hkl = 4;
  PCR_Patterns[1].Lambda1 = 1.5406f;
  Fill_Reflections(1, 1, 1, 3);
  // A value that uses all four decimals of the f12.4 field, so a loss of digits on the way through
  // the file would show.
  Refl_Arrays.FOBS(2, 1) = 1234.5678f;
  // The listing writes its records to the file opened here, which is unit 10. It has to be open
  // before the call and closed before the text is read.
  Open_Run_File(8, 1);
  ASSERT_FALSE(Run_Error);
  Phase_R_Sums sums;
  Microstructure_Sums micro;
  Write_Phase_Reflection_Listing(1, 1, 1, 3, sums, micro);
  quellix::system::Close_Unit(10);
  const auto lines = Lines_Of(File("run.hkl"));
  // Two title lines, the format, the wavelength record and then one record for each of the three
  // reflections, so reflection j stands at index 3 + j.
  ASSERT_EQ(lines.size(), 2u + 2u + 3u);
  const std::string format = lines[2];
  EXPECT_EQ(format, "(3i4,2f12.4,i4,3f8.4)");
  EXPECT_EQ(lines[3], "  1.5406   0   0");
  for (int j = 1; j <= 3; ++j) {
    // The start values differ from the expected ones, so a field that the read leaves untouched
    // fails the comparison.
    int h = 0, k = -1, l = -1, c = 0;
    float i = 0, s = 0, x = 1, y = 1, z = 1;
    ASSERT_EQ(quellix::system::Read_Format(lines[3 + j], format, h, k, l, i, s, c, x, y, z), 0);
    EXPECT_EQ(h, j);
    EXPECT_EQ(k, 0);
    EXPECT_NEAR(i, Refl_Arrays.FOBS(j, 1), 1e-3);
    EXPECT_NEAR(s, 3.0f, 1e-4);
    EXPECT_EQ(c, 1);
  }
}

TEST_F(Final_Sequence, EachPhaseListsItsOwnReflectionsOutOfAnInterleavedList) {
  // Two phases whose reflections the cycles sorted together by position: odd slots belong to
  // phase 1, even slots to phase 2.
  Set_Phase(1, "P 1", 4.0f);
  Set_Phase(2, "P 1", 5.0f);
  PCR.Nph = 2;
  PCR_Patterns[1].Hkl = 4;
  Fill_Reflections(1, 1, 1, 6);
  for (int j = 2; j <= 6; j += 2) {
    std::int32_t code = 0;
    Make_Reflection_Code(j, 0, 0, 1, 2, code);
    Refl_Arrays.IREFS(j, 1) = code;
    Refl_Arrays.FOBS(j, 1) = 1000.0f;  // phase 2 agrees with no phase-1 value
  }
  PAR(2, 1, 1) = 1.0f;
  // Fill_Reflections counted all six slots for phase 1; each phase now owns three.
  PCR.Phase_Pattern_Count[1][1] = 3;
  PCR.Phase_Pattern_Count[1][2] = 3;
  for (int k = 1; k <= 2; ++k) {
    Open_Run_File(8, 1);
    ASSERT_FALSE(Run_Error);
    Phase_R_Sums sums;
    Microstructure_Sums micro;
    // Both calls pass the full slot range 1 to 6, so the writer has to pick the phase's
    // reflections by their codes. The reopened run.hkl again has seven lines, which shows that the
    // second phase replaced the first one's text.
    Write_Phase_Reflection_Listing(1, k, 1, 6, sums, micro);
    quellix::system::Close_Unit(10);
    const auto lines = Lines_Of(File("run.hkl"));
    ASSERT_EQ(lines.size(), 2u + 2u + 3u) << k;
    EXPECT_NE(lines[0].find(" Phase No.:  " + std::to_string(k)), std::string::npos) << lines[0];
    EXPECT_NE(lines[0].find("      3 reflections"), std::string::npos) << lines[0];
    for (int n = 0; n < 3; ++n) {
      int h = 0, kk = 0, l = 0, c = 0;
      float i = 0, sg = 0, x = 0, y = 0, z = 0;
      ASSERT_EQ(quellix::system::Read_Format(lines[4 + n], lines[2], h, kk, l, i, sg, c, x, y, z), 0);
      EXPECT_EQ(h, 2 * n + k);  // slots 1, 3, 5 or 2, 4, 6
      EXPECT_NEAR(i, k == 1 ? 45.0f : 1000.0f, 1e-3);
    }
  }
  // The Bragg R-factors come from each phase's own values: Icalc 50 against 45 and 1000.
  EXPECT_NEAR(Final_Output.Phase_Pattern_Summary.R_Bragg[1][1], 100.0 * 5.0 / 45.0, 1e-3);
  EXPECT_NEAR(Final_Output.Phase_Pattern_Summary.R_Bragg[2][1], 100.0 * 950.0 / 1000.0, 1e-3);
}

TEST_F(Final_Sequence, ProfileMatchingPhaseGetsItsOwnReflectionFile) {
  Set_Phase(1, "P 1", 4.0f);
  PCR_Phases[1].Jbt = 2;
  PCR_Phases[1].Phase_Name = "LeBail";
  PCR_Patterns[1].Lambda1 = 1.5406f;
  Fill_Reflections(1, 1, 1, 2);
  // An observed intensity of zero is listed as 0.001, as the first reflection record below shows.
  Refl_Arrays.FOBS(1, 1) = 0.0f;
  Phase_R_Sums sums;
  Microstructure_Sums micro;
  Write_Phase_Reflection_Listing(1, 1, 1, 2, sums, micro);
  // For a profile-matching phase the listing opens run1.hkl by itself on unit 16 and must also
  // close it; the test opens nothing beforehand.
  EXPECT_FALSE(quellix::system::Is_Unit_Connected(16));
  const auto lines = Lines_Of(File("run1.hkl"));
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].substr(0, 56), " Pattern#  1 Phase No.:   1 LeBail               Lambda:");
  EXPECT_EQ(lines[2], "   1   0   0    6          0.001          3.000      11.0000       5.0000");
}

TEST_F(Final_Sequence, MagneticBlockJoinsATaggedSceneOrGetsItsOwnFile) {
  PCR.Nph = 3;
  for (int k = 1; k <= 3; ++k) Set_Phase(k, "P 1", 5.0f);
  // The text magph2 inside the name is the tag that asks for phase 2 to be drawn in this phase's
  // scene.
  PCR_Phases[1].Phase_Name = "Nuclear magph2 here";
  PCR_Phases[1].Nat = 1;
  PCR_Atoms[1].Atom = "Fe1";
  PCR_Atoms[1].Typ = "FE";
  PCR_Phases[2].Jbt = 1;
  PCR_Phases[2].Phase_Name = "Magnetic two";
  PCR_Phases[2].Nvk = 1;
  PCR_Phases[2].Magnetic.Kvec[1] = {0.5f, 0.0f, 0.0f};
  // Phase 3 is magnetic and tagged in a profile-matching phase, which has no scene.
  PCR_Phases[3].Jbt = 1;
  PCR_Phases[3].Phase_Name = "Magnetic three";
  PCR_Phases[2].Phase_Name = "Magnetic two magph3";
  PCR_Phases[2].Jbt = 2;
  Write_Phase_Structure_Files(1);
  const auto one = Lines_Of(File("run1.orx"));
  EXPECT_EQ(one.size(), 6u);  // the nuclear scene only: phase 2 is profile matching
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/run2.orx"));
  const auto three = Lines_Of(File("run3.orx"));
  ASSERT_FALSE(three.empty());
  EXPECT_EQ(three[0], "!   FILE for Orrimex: generated automatically by Tarnvale ");
  EXPECT_TRUE(std::filesystem::exists(Simple_MCIF_Name(3)));

  // A magnetic phase 2 tagged in the nuclear phase 1 joins its scene.
  PCR_Phases[2].Jbt = 1;
  PCR_Phases[2].Phase_Name = "Magnetic two";
  PCR.Nph = 2;
  // The scene of the first call is removed, so what is read next can only come from the second
  // one.
  std::filesystem::remove(Dir() + "/run1.orx");
  Write_Phase_Structure_Files(1);
  const auto joined = Lines_Of(File("run1.orx"));
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/run2.orx"));
  ASSERT_GT(joined.size(), 6u);
  // The six lines of the nuclear scene come first and the magnetic block starts at index 6,
  // followed by its lattice and propagation vector.
  EXPECT_EQ(joined[6], " ");
  EXPECT_EQ(joined[8], "LATTICE P");
  EXPECT_EQ(joined[9], "K     0.50000   0.00000   0.00000");
}

TEST_F(Final_Sequence, FitThatGotWorseIsDivertedToTheNewFileWithThreeWarnings) {
  PCR.Pcr = 1;
  PCR.Pattern_Refined[1] = 1;
  PCR_Patterns[1].Job = 0;
  // The limit is 1.2 x 10 = 12, and 13 exceeds it. The rewrite then goes to run.new, run.pcr is
  // not created and the switch changes from 1 to 2.
  Chi2_Initial = 10.0f;
  Run_Statistics.Chi2_Current = 13.0f;
  EXPECT_EQ(Write_Final_Output(16), Step_Status::Done);
  EXPECT_TRUE(std::filesystem::exists(Dir() + "/run.new"));
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/run.pcr"));
  EXPECT_EQ(PCR.Pcr, 2);
  const auto screen = Lines_Of(Screen());
  ASSERT_EQ(screen.size(), 3u);
  EXPECT_EQ(screen[0], " =>  W A R N I N G!");
  EXPECT_EQ(screen[1], " =>  Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2)");
  EXPECT_EQ(screen[2], " =>  Current parameters are saved in a file of extension NEW");
}

// A run without cycles refines nothing: a Chi2 far above the last run's (the start scale of a
// first calculation) neither warns nor diverts the control file, which is rewritten (with cycles
// the same figures divert it: FitThatGotWorseIsDivertedToTheNewFileWithThreeWarnings).
TEST_F(Final_Sequence, RunWithoutCyclesIsNotComparedWithTheLastRun) {
  PCR.Pcr = 1;
  PCR.NCY = 0;
  PCR.Pattern_Refined[1] = 1;
  PCR_Patterns[1].Job = 0;
  Chi2_Initial = 1.0f;
  Run_Statistics.Chi2_Current = 3.0e7f;
  EXPECT_EQ(Write_Final_Output(16), Step_Status::Done);
  EXPECT_TRUE(std::filesystem::exists(Dir() + "/run.pcr"));
  EXPECT_FALSE(std::filesystem::exists(Dir() + "/run.new"));
  EXPECT_EQ(PCR.Pcr, 1);
  // The text after << is evaluated only when the check fails, so Screen() normally runs once here.
  EXPECT_TRUE(Lines_Of(Screen()).empty()) << Screen();
}

TEST_F(Final_Sequence, CalculatedPatternOrNoRewriteKeepsThePcrSwitch) {
  const struct {
    int pcr, job;
    // Chi2 rises from 10 to 13 in all three cases. With Job 2 run.pcr is still rewritten, with Pcr
    // 0 neither file appears, and with Pcr 2 run.new is written as requested.
    bool pcr_file, new_file;
  } cases[] = {{1, 2, true, false}, {0, 0, false, false}, {2, 0, false, true}};
  for (const auto& c : cases) {
    // Files left by the previous case would satisfy the existence checks of the next one.
    std::filesystem::remove(Dir() + "/run.pcr");
    std::filesystem::remove(Dir() + "/run.new");
    PCR.Pcr = c.pcr;
    PCR.Pattern_Refined[1] = 1;
    PCR_Patterns[1].Job = c.job;
    Chi2_Initial = 10.0f;
    Run_Statistics.Chi2_Current = 13.0f;
    EXPECT_EQ(Write_Final_Output(16), Step_Status::Done);
    EXPECT_EQ(std::filesystem::exists(Dir() + "/run.pcr"), c.pcr_file) << c.pcr << " " << c.job;
    EXPECT_EQ(std::filesystem::exists(Dir() + "/run.new"), c.new_file) << c.pcr << " " << c.job;
    EXPECT_EQ(PCR.Pcr, c.pcr);
  }
}

TEST_F(Final_Sequence, SecondPatternOfARunWithCryOneKeepsItsListingsAndTofBank) {
  const auto cwd = std::filesystem::current_path();
  // The bank files are looked up by the bare name that TOF_IRF_File_Name returns, so the working
  // folder has to be the run folder until they have been read.
  std::filesystem::current_path(Dir());
  Use_Patterns(2);
  PCR.Cry = 1;
  PCR.Pcr = 0;
  for (int p = 1; p <= 2; ++p) {
    PCR.Pattern_Refined[p] = 1;
    PCR_Patterns[p].Job = 1;
    PCR_Patterns[p].Uni = 1;
    PCR_Patterns[p].Prf = 0;
  }
  Set_Phase(1, "P 1", 4.0f);
  PCR_Phases[1].Contrib[1] = PCR_Phases[1].Contrib[2] = 1;
  Fill_Reflections(1, 1, 1, 2);
  Fill_Reflections(2, 1, 1, 2);
  EXPECT_EQ(Write_Final_Output(16), Step_Status::Done);
  // Each bank has its own file, named after the run, with one bank head and one END.
  for (int p = 1; p <= 2; ++p) {
    const auto irf = Lines_Of(Read_Text(TOF_IRF_File_Name(p)));
    int banks = 0, ends = 0;
    for (const auto& l : irf) {
      if (l.rfind("! ----", 0) == 0) ++banks;
      if (l == "END") ++ends;
    }
    EXPECT_EQ(banks, 1) << TOF_IRF_File_Name(p);
    EXPECT_EQ(ends, 1) << TOF_IRF_File_Name(p);
  }
  std::filesystem::current_path(cwd);
  const std::string out = Unit_Text(7);
  EXPECT_NE(out.find(" Pattern#  2 Phase No.:   1"), std::string::npos);
}

TEST_F(Final_Sequence, AnnealingRunStopsAfterThePatternOneAndClosesItsTofBank) {
  const auto cwd = std::filesystem::current_path();
  std::filesystem::current_path(Dir());
  Use_Patterns(2);
  PCR.Cry = 3;
  PCR.Pcr = 0;
  for (int p = 1; p <= 2; ++p) {
    PCR.Pattern_Refined[p] = 1;
    PCR_Patterns[p].Job = 1;
    PCR_Patterns[p].Uni = 1;
  }
  Set_Phase(1, "P 1", 4.0f);
  Fill_Reflections(1, 1, 1, 2);
  // Pattern 2 gets reflections as well, so its absence from the output comes from the loop
  // stopping and not from a lack of data.
  Fill_Reflections(2, 1, 1, 2);
  EXPECT_EQ(Write_Final_Output(16), Step_Status::Done);
  const auto irf = Lines_Of(Read_Text(TOF_IRF_File_Name(1)));
  const bool second = std::filesystem::exists(TOF_IRF_File_Name(2));
  // The working folder is restored before the first ASSERT, because a failing ASSERT leaves the
  // test at once and would keep later tests in this folder.
  std::filesystem::current_path(cwd);
  ASSERT_FALSE(irf.empty());
  EXPECT_EQ(irf.back(), "END");
  EXPECT_FALSE(second);  // the loop stopped before pattern 2
  const std::string out = Unit_Text(7);
  EXPECT_EQ(out.find(" Pattern#  2 Phase No.:"), std::string::npos);
  EXPECT_NE(out.find("SYMBOLIC NAMES AND AVERAGE VALUES"), std::string::npos);
}

TEST_F(Final_Sequence, MultcellOfTheCellLineSetsTheMagneticCellOfTheSimpleMagneticCif) {
  // 2 2 1 doubles a from 5 to 10. The keyword without numbers and an empty comment leave the cell
  // as it is.
  const struct {
    const char* comment;
    const char* length_a;
  } cases[] = {{"#MULTCELL 2 2 1", "_cell_length_a     10.0000"},
               {"# display # multcell x", "_cell_length_a     5.00000"},
               {"", "_cell_length_a     5.00000"}};
  for (const auto& c : cases) {
    Set_Phase(1, "P 1", 5.0f);
    PCR_Phases[1].Jbt = 1;
    PCR_Phases[1].Nvk = 1;
    PCR_Phases[1].Jvi = 1;
    PCR_Phases[1].Cell_Info = c.comment;
    Write_Phase_Structure_Files(1);
    const auto lines = Lines_Of(Read_Text(Simple_MCIF_Name(1)));
    EXPECT_NE(std::find(lines.begin(), lines.end(), c.length_a), lines.end()) << c.comment;
  }
}

TEST_F(Final_Sequence, TwelvePhasesGiveScenesNamedWithBothDigitsAndAllUnitsClosed) {
  PCR.Nph = 12;
  for (int k = 1; k <= 12; ++k) {
    Set_Phase(k, "P 1", 4.0f);
    PCR_Phases[k].Phase_Name = "Phase " + std::to_string(k);
  }
  Write_Phase_Structure_Files(1);
  for (int k = 1; k <= 12; ++k) {
    // Each scene has its own unit, 130 + k, so phase 12 reaches unit 142. A unit left connected
    // would block or corrupt a later file on the same number.
    EXPECT_FALSE(quellix::system::Is_Unit_Connected(130 + k)) << k;
    const auto lines = Lines_Of(File("run" + std::to_string(k) + ".orx"));
    ASSERT_GE(lines.size(), 2u) << k;
    EXPECT_EQ(lines[1], "!Title: Phase " + std::to_string(k));
  }
}

TEST_F(Final_Sequence, AnomalousDifferenceOfAPatternAgainstItsReference) {
  Use_Patterns(2);
  PCR.Pcr = 0;
  for (int p = 1; p <= 2; ++p) {
    PCR.Pattern_Refined[p] = 1;
    PCR_Patterns[p].Job = 0;
    PCR_Patterns[p].Prf = 0;
    PCR_Patterns[p].NPTS = 3;
    // Both patterns have points at 11, 12 and 13, so the difference can be taken point by point.
    for (int i = 1; i <= 3; ++i) Pattern_Arrays.TXV(i, p) = 10.0f + i;
  }
  PCR_Patterns[1].Anm = 1;
  PCR_Patterns[2].Anm = -1;
  EXPECT_EQ(Write_Final_Output(16), Step_Status::Done);
  const auto screen = Lines_Of(Screen());
  EXPECT_NE(std::find(screen.begin(), screen.end(), " =>  Calculating Anomalous_Difference_Patterns"), screen.end());
  bool pgf = false;
  // The name of the plot file is not fixed here; one file with the extension .pgf in the run
  // folder is enough.
  for (const auto& e : std::filesystem::directory_iterator(Dir()))
    if (e.path().extension() == ".pgf") pgf = true;
  EXPECT_TRUE(pgf);
}

}  // namespace
}  // namespace tarnvale::testing
