// The run and excluded-region dialogs driven by scripted user actions: regions added in dialog
// 121 and deleted in dialog 110; "Run Tarnvale" with a fixture refinement program in a
// temporary suite directory; dialog 184 writing the PDF program's input. Each dialog's picture
// is kept in the build folder.
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs.h"
#include "plotter_fixture.h"
#include "data_file_loader.h"
#include "file_commands.h"
#include "pattern_exports.h"
#include "peak_lists.h"
#include "run_dialogs.h"
#include "strings/trimming.h"
#include "xspace.h"

using namespace vistrell;
namespace kt = kit::testing;
namespace fs = std::filesystem;

namespace {

// A ready profile file that the fixture refinement scripts copy out as their result, so a run
// yields something loadable without any refinement.
const fs::path Fixture_Prf = fs::path(TARNVALE_TEST_DATA) / "plotter" / "prf" / "plus3_2theta_1phase.prf";

// Each test starts from a plotter with two loaded "DATA" profiles, p1.dat and p2.dat, and with the
// current directory inside the temporary home, so files written under relative names land there.
// Tests that need other profiles overwrite or reset this state themselves.
class Run_Dialogs : public plotter_test::Plotter_Test {
 protected:
  void SetUp() override {
    Plotter_Test::SetUp();
    Start({});
    // The start raises the warning about the missing preference file, and its text is recorded
    // too. Clearing it here lets the tests count just the boxes they cause.
    box_texts_.clear();
    work_ = home_ / "work";
    fs::create_directories(work_);
    fs::current_path(work_);
    // Profile slots count from 1, so nperfiles is both the number of profiles and the index of the
    // last one.
    for (int k = 1; k <= 2; ++k) {
      auto& st = State();
      st.nperfiles = k;
      st.Prf_Profiles[k].file_name = "p" + std::to_string(k) + ".dat";
      st.Prf_Profiles[k].kind = "DATA";
    }
  }
  // Queues n script steps, each of which records a box's text and then presses the given button.
  // It must be called between Script_Begin and Script_End, at the place in the sequence where the
  // box is due. A step that finds no box open passes silently, so a test has to check
  // box_texts_.size() to know that the box came up.
  void Answer_Boxes(int n, int button = 1) {
    for (int i = 0; i < n; ++i)
      kt::Script_Step([this, button] {
        if (!kt::Box_Open()) return;
        box_texts_.push_back(kt::Box_Text());
        kt::Answer_Box(button);
      });
  }
  fs::path work_;
};

TEST_F(Run_Dialogs, RegionsAddedToChosenProfilesAndDeletedFromTheTree) {
  bool failed = true;
  std::string message;
  // The steps are queued before the call under test, because that call returns only once its
  // dialog has been closed; the script acts while the dialog waits.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Save_Screen_Picture(Add_Region_Dialog, (plotter_test::Build_Folder() / "vistrell_dialog_121.png").string());
    // The lower limit is typed as 12.5 and the upper as 10.0, so the check 12.5 >= 10.0 refuses
    // the region.
    kt::Type_Into_Field(Add_Region_Dialog, 1225, "12.5");
    kt::Type_Into_Field(Add_Region_Dialog, 1224, "10.0");
    kt::Click_Grid_Check_Box(Add_Region_Dialog, 1228, 3, 2);
    kt::Press_Button(Add_Region_Dialog, kit::Id_OK);
  });
  Add_Excluded_Region(0.0f, 0.0f, failed, message);
  kt::Script_End();
  // The typed limits came in reverse: "from" is not below "to".
  EXPECT_TRUE(failed);
  EXPECT_EQ(message, "ERROR: minimal X value >= maximal X value");

  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Press_Button(Add_Region_Dialog, 1332);  // select all
  });
  kt::Script_Step([] { kt::Press_Button(Add_Region_Dialog, kit::Id_OK); });
  // Unlike limits typed in the dialog, those passed by the caller may come in either order: 31 and
  // 30 are stored with 30 as the minimum. The flag enters this call still true from the refusal,
  // so the assertion below also shows that success clears it.
  Add_Excluded_Region(31.0f, 30.0f, failed, message);
  kt::Script_End();
  ASSERT_FALSE(failed) << message;
  // One region and not two: the refused attempt above left nothing behind.
  EXPECT_EQ(State().Prf_Profiles[1].n_excl, 1);
  EXPECT_EQ(State().Prf_Profiles[2].n_excl, 1);
  EXPECT_FLOAT_EQ(State().Prf_Profiles[2].excl_min[0], 30.0f);

  // Dialog 110: node 2 is region 1 of the first profile; Delete, Yes, Return.
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Save_Screen_Picture(Admin_Regions_Dialog, (plotter_test::Build_Folder() / "vistrell_dialog_110.png").string());
    kt::Choose_Tree_Node(Admin_Regions_Dialog, 1319, 2);
    kt::Press_Button(Admin_Regions_Dialog, 1322);
  });
  // This step has to stand between Delete and the closing button, since the question must be
  // answered before the dialog can be used again.
  Answer_Boxes(1);
  kt::Script_Step([] { kt::Press_Button(Admin_Regions_Dialog, kit::Id_OK); });
  Admin_Excluded_Regions();
  kt::Script_End();
  ASSERT_EQ(box_texts_.size(), 1u);
  EXPECT_EQ(box_texts_[0], "Do you want to delete the excluded region\nNo   1 of profile: p1.dat ?");
  EXPECT_EQ(State().Prf_Profiles[1].n_excl, 0);
  // The second profile also has a region number 1; it must survive the deletion from the first.
  EXPECT_EQ(State().Prf_Profiles[2].n_excl, 1);
}

// The program is looked up by Refinement_Exe in Suite_Directory, the control file comes from the
// file chooser, and the profile the program writes is then loaded as a further profile.
TEST_F(Run_Dialogs, RunTarnvaleStartsTheSuiteProgramAndLoadsItsProfile) {
  const fs::path suite = home_ / "suite";
  fs::create_directories(suite);
  State().Suite_Directory = suite.string();
  State().Refinement_Exe = "tarnwin";
  // The script records its arguments and copies the fixture profile to "$1.prf". As $1 is a bare
  // name, the copy lands in the directory the program was started in. The temporary stream closes
  // the script at the end of the statement, which matters because Linux refuses to execute a file
  // still open for writing.
  std::ofstream(suite / "tarnwin") << "#!/bin/sh\necho \"$@\" > \"" << (home_ / "argv.txt").string() << "\"\ncp \""
                                   << Fixture_Prf.string() << "\" \"$1.prf\"\n";
  // Without the execute permission the program would count as not startable.
  fs::permissions(suite / "tarnwin", fs::perms::owner_all);
  const fs::path runs = home_ / "runs";
  fs::create_directories(runs);
  std::ofstream(runs / "abc.pcr") << "COMM test\n!Job Npr\n   0   7\n";
  std::ofstream(runs / "abc.dat") << "1 2\n";
  const int before = State().nperfiles;
  kt::Script_Begin([] {});
  kt::Script_Step([&] { kt::Answer_File((runs / "abc.pcr").string()); });
  const bool loaded = Run_Refinement_Program();
  kt::Script_End();
  ASSERT_TRUE(loaded);
  EXPECT_EQ(State().nperfiles, before + 1);
  // SetUp left two profiles, so the new one is expected in slot 3, behind them.
  EXPECT_EQ(State().Prf_Profiles[before + 1].file_name, "abc.prf");
  std::ifstream argv(home_ / "argv.txt");
  std::string line;
  std::getline(argv, line);
  // Both words are the chosen file's name without directory or extension.
  EXPECT_EQ(line, "abc abc");
}

TEST_F(Run_Dialogs, NewFileReplacesItsPcrOnlyWhenAskedAndFailedStartsAreReported) {
  const fs::path suite = home_ / "suite";
  fs::create_directories(suite);
  State().Suite_Directory = suite.string();
  std::ofstream(suite / "tarnwin") << "#!/bin/sh\necho \"$@\" > \"" << (home_ / "argv.txt").string() << "\"\ncp \""
                                   << Fixture_Prf.string() << "\" \"$1.prf\"\n";
  fs::permissions(suite / "tarnwin", fs::perms::owner_all);
  const fs::path runs = home_ / "runs";
  fs::create_directories(runs);
  std::ofstream(runs / "abc.dat") << "1 2\n";
  // Each row chooses a file and a program and gives the expected outcome. "replaced" tells whether
  // abc.pcr ends with the text of abc.new, and "box" is the full text of the one box that must
  // appear.
  struct Case {
    std::string chosen, program;
    int answer;  // the button of the question, 0 when none is expected
    bool loaded, replaced;
    std::string box;
  } cases[] = {
      {"abc.new", "tarnwin", 2, false, false,
       "Copy " + (runs / "abc.new").string() + " over " + (runs / "abc.pcr").string() + " before the run?"},
      {"abc.new", "tarnwin", 1, true, true,
       "Copy " + (runs / "abc.new").string() + " over " + (runs / "abc.pcr").string() + " before the run?"},
      {"abc.pcr", "tarnwin_missing", 0, false, false,
       "The program tarnwin_missing cannot be started: neither " + (suite / "tarnwin_missing").string() + " nor " +
           (suite / "bin" / "tarnwin_missing").string() + " is an executable file."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen + " " + c.program);
    State().Refinement_Exe = c.program;
    // A row may replace abc.pcr or leave a profile and an argument file behind, so all of them are
    // put back or removed first; otherwise the checks below could pass on the results of the row
    // before.
    std::ofstream(runs / "abc.pcr") << "COMM old\n!Job Npr\n   0   7\n";
    std::ofstream(runs / "abc.new") << "COMM new\n!Job Npr\n   0   7\n";
    fs::remove(home_ / "argv.txt");
    fs::remove(runs / "abc.prf");
    box_texts_.clear();
    // Taken anew for each row, because a successful run adds a profile: the rows start with 2, 2
    // and 3.
    const int before = State().nperfiles;
    kt::Script_Begin([] {});
    kt::Script_Step([&] { kt::Answer_File((runs / c.chosen).string()); });
    // With answer 0 no question is asked, but the message about the failed start still has to be
    // dismissed, so button 1 is pressed.
    Answer_Boxes(1, c.answer == 0 ? 1 : c.answer);
    const bool loaded = Run_Refinement_Program();
    kt::Script_End();
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(State().nperfiles, before + (c.loaded ? 1 : 0));
    ASSERT_EQ(box_texts_.size(), 1u);
    EXPECT_EQ(box_texts_[0], c.box);
    std::string first;
    std::getline(std::ifstream(runs / "abc.pcr"), first);
    EXPECT_EQ(first, c.replaced ? "COMM new" : "COMM old");
    // Refused before the start: the program never ran.
    EXPECT_EQ(fs::exists(home_ / "argv.txt"), c.loaded);
  }
}

TEST_F(Run_Dialogs, PdfInputDialogWritesTheFileAndAsksForTheRun) {
  bool run = false;
  kt::Script_Begin([] {});
  kt::Script_Step([&] {
    kt::Save_Screen_Picture(PDF_Input_Dialog, (plotter_test::Build_Folder() / "vistrell_dialog_184.png").string());
    kt::Type_Into_Field(PDF_Input_Dialog, 1709, "3.524 3.524 3.524 90 90 90");
    kt::Type_Into_Field(PDF_Input_Dialog, 1373, "F m -3 m");
    kt::Type_Into_Field(PDF_Input_Dialog, 1687, "Atom Ni1 Ni 0 0 0 0.4 1.0");
    kt::Type_Into_Field(PDF_Input_Dialog, 1707, (work_ / "ni.xtd").string());
    // This button both writes the file and asks for the run, which comes back through the
    // reference argument; run starts false, so its true value can only come from the call.
    kt::Press_Button(PDF_Input_Dialog, 1708);
  });
  const std::string file = Write_PDF_Program_Input(run);
  kt::Script_End();
  EXPECT_TRUE(run);
  EXPECT_EQ(file, (work_ / "ni.xtd").string());
  std::ifstream in(work_ / "ni.xtd");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "PATTERN_1   1.00");
}

}  // namespace

namespace {

TEST_F(Run_Dialogs, DataFileOfNoFixedFormatAsksDialog104) {
  // Drops the two profiles made by SetUp, so the loaded file is expected in slot 1.
  Reset_Plotter_State();
  State().Dir_Separator = "/";
  Register_File_Commands();
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Save_Screen_Picture(104, (plotter_test::Build_Folder() / "vistrell_dialog_104.png").string());
    // No format is chosen here: OK takes the one the dialog opens on.
    kt::Press_Button(104, kit::Id_OK);
  });
  Load_Data_File((fs::path(TARNVALE_TEST_DATA) / "patterns" / "free.dat").string());
  kt::Script_End();
  ASSERT_EQ(State().nperfiles, 1);
  EXPECT_EQ(State().Prf_Profiles[1].format_name, "FreeFormat");
  // Cancel changes nothing.
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(104, kit::Id_Cancel); });
  Load_Data_File((fs::path(TARNVALE_TEST_DATA) / "patterns" / "free.dat").string());
  kt::Script_End();
  EXPECT_EQ(State().nperfiles, 1);
}

}  // namespace

namespace {

TEST_F(Run_Dialogs, XysExportThroughDialog183AndTheChooser) {
  Register_File_Commands();
  auto& st = State();
  // Cuts the list to one profile; the pattern is then filled by hand, so its count, limits and
  // shown flag must be set to agree with the arrays.
  st.nperfiles = 1;
  Diffraction_Pattern& p = st.PAT[1];
  p.n_points = 3;
  p.x = {10.0f, 11.0f, 12.0f};
  p.y = {100.0f, 200.0f, 300.0f};
  p.sigma = {100.0f, 200.0f, 300.0f};
  p.x_min = 10.0f;
  p.x_max = 12.0f;
  st.Profile_Shown[1] = 1;
  const fs::path out = work_ / "exported";
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Save_Screen_Picture(183, (plotter_test::Build_Folder() / "vistrell_dialog_183.png").string());
    // Raising the lower limit to 10.5 drops the point at 10 and keeps those at 11 and 12.
    kt::Type_Into_Field(183, 1674, "10.5");
    kt::Press_Button(183, kit::Id_OK);
  });
  // The name is given without an extension; the export adds ".xys" itself.
  kt::Script_Step([&] { kt::Answer_File(out.string()); });
  Export_XYS_Pattern();
  kt::Script_End();
  std::ifstream in(work_ / "exported.xys");
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  ASSERT_EQ(lines.size(), 8u);  // six header lines, the two points from 10.5 on
  EXPECT_EQ(lines[0], "XYDATA");
}

// A profile converted to d or Q is exported whole with dialog 183 left as it showed: its ends, shown
// to four decimals, are taken as the profile has them (the rounded text would leave an end point
// out), and the file names the axis it holds; the plotter opens it again in that space.
TEST_F(Run_Dialogs, XysExportsInDAndQKeepEveryPointAndNameTheirAxis) {
  Register_File_Commands();
  auto& st = State();
  st.nperfiles = 1;
  Diffraction_Pattern& p = st.PAT[1];
  // (120 - 15) / 0.02 = 5250 steps, which makes 5251 points.
  p.n_points = 5251;  // 15 to 120 degrees by 0.02
  p.x.resize(p.n_points);
  p.y.assign(p.n_points, 100.0f);
  p.sigma.assign(p.n_points, 100.0f);
  // Each x is computed from its index rather than by adding up steps, so rounding errors do not
  // accumulate.
  for (int i = 0; i < p.n_points; ++i) p.x[i] = 15.0f + 0.02f * static_cast<float>(i);
  p.x_min = p.x.front();
  p.x_max = p.x.back();
  // The conversion needs the wavelength: with d = wavelength / (2 sin theta), 15 degrees becomes
  // about 5.901 and 120 degrees about 0.889, so x runs downwards in d and upwards again in Q.
  p.wave[0] = p.wave[1] = 1.54056f;
  p.scat_var = "2theta";
  st.Profile_Shown[1] = 1;
  Set_Plot_Xspace("2theta");
  // The profile is not rebuilt between the passes, so the second one converts from d to Q, not
  // from 2theta.
  for (const std::string space : {"d-space", "q-space"}) {
    SCOPED_TRACE(space);
    bool err = true;
    std::string message;
    Convert_X_Space(space, err, message);
    ASSERT_FALSE(err) << message;
    const fs::path out = work_ / space;
    kt::Script_Begin([] {});
    kt::Script_Step([] { kt::Press_Button(183, kit::Id_OK); });
    kt::Script_Step([&] { kt::Answer_File(out.string()); });
    Export_XYS_Pattern();
    kt::Script_End();
    std::ifstream in(out.string() + ".xys");
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    ASSERT_EQ(lines.size(), 6u + 5251u) << "six header lines and every point";
    EXPECT_EQ(lines[4], "! Scattering variable: " + space);
    EXPECT_EQ(lines[5], "! " + space + "     Intensity");
  }
  // Clears the converted profile and its axis, so the space checked below has to come from the
  // file.
  Reset_Plotter_State();
  Load_Data_File((work_ / "q-space.xys").string());
  ASSERT_EQ(State().nperfiles, 1);
  EXPECT_EQ(State().PAT[1].n_points, 5251);
  EXPECT_EQ(std::string(quellix::strings::Trim_Blanks(State().Xspace)), "q-space");
}

}  // namespace

namespace {

TEST_F(Run_Dialogs, PravikDialog150RefusesEpsOne) {
  Register_File_Commands();
  Pravik_Settings settings;
  settings.lines_used = 10;
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Save_Screen_Picture(150, (plotter_test::Build_Folder() / "vistrell_dialog_150.png").string());
    kt::Type_Into_Field(150, 1377, "1.0");
    kt::Press_Button(150, kit::Id_OK);
  });
  // The refusal leaves the dialog open: once the box is answered, the next step corrects the value
  // in the same dialog, and a single call of pravik covers both attempts.
  Answer_Boxes(1);
  kt::Script_Step([] {
    kt::Type_Into_Field(150, 1377, "0.05");
    kt::Press_Button(150, kit::Id_OK);
  });
  const bool ok = Peak_Dialogs().pravik(settings);
  kt::Script_End();
  ASSERT_TRUE(ok);
  ASSERT_EQ(box_texts_.size(), 1u);
  EXPECT_EQ(box_texts_[0], Eps_One_Message);
  EXPECT_FLOAT_EQ(settings.eps, 0.05f);
}

}  // namespace

namespace {

TEST_F(Run_Dialogs, SequentialDialog151StartsTheProgramWithItsWordsAndWritesTheScript) {
  const fs::path suite = home_ / "seqsuite";
  fs::create_directories(suite);
  State().Suite_Directory = suite.string();
  State().Refinement_Exe = "tarncon";
  State().OS_Code = "LINU";
  // Writes one argument per line, so that the boundaries between words can be checked; a plain
  // echo of them all would hide a path split at a blank.
  std::ofstream(suite / "tarncon") << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \""
                                   << (home_ / "seq_argv.txt").string() << "\"\n";
  fs::permissions(suite / "tarncon", fs::perms::owner_all);
  std::ofstream(work_ / "ni.pcr") << "COMM\n";
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Save_Screen_Picture(151, (plotter_test::Build_Folder() / "vistrell_dialog_151.png").string());
    kt::Press_Button(151, 1400);
  });
  // The button pressed in the step before opens the file chooser, which needs a step of its own
  // before the dialog's fields can be filled.
  kt::Script_Step([this] { kt::Answer_File((work_ / "ni.pcr").string()); });
  kt::Script_Step([] {
    kt::Type_Into_Field(151, 1407, "ni_");
    kt::Type_Into_Field(151, 1402, "125");
    kt::Click_Check_Box(151, 1403);
    kt::Click_Check_Box(151, 1736);
    kt::Press_Button(151, kit::Id_OK);
  });
  std::string arguments, message;
  bool failed = true;
  const bool ok = Run_Sequential_Refinement(arguments, failed, message);
  kt::Script_End();
  ASSERT_TRUE(ok) << message;
  EXPECT_FALSE(failed);
  const std::string code = (work_ / "ni").string();
  EXPECT_EQ(arguments, "seq " + code + " ni_ 1 125 Y N N N N");
  // Read as soon as the call has returned, so the call must have waited for the program to end.
  std::ifstream argv(home_ / "seq_argv.txt");
  std::vector<std::string> words;
  for (std::string w; std::getline(argv, w);) words.push_back(w);
  EXPECT_EQ(words, (std::vector<std::string>{"seq", code, "ni_", "1", "125", "Y", "N", "N", "N", "N"}));
  std::ifstream script(code + "_TVseq.sh");
  std::string line;
  std::getline(script, line);
  // Every word is quoted on its own, so the script still works when a path contains blanks.
  EXPECT_EQ(line, "'" + (suite / "tarncon").string() + "' 'seq' '" + code + "' 'ni_' '1' '125' 'Y' 'N' 'N' 'N' 'N'");
}

}  // namespace

namespace {

TEST_F(Run_Dialogs, InstrumentDialog180) {
  Register_File_Commands();
  kt::Script_Begin([] {});
  kt::Script_Step([] {
    kt::Save_Screen_Picture(180, (plotter_test::Build_Folder() / "vistrell_dialog_180.png").string());
    kt::Choose_Option(180, 1644, 2);
    kt::Press_Button(180, kit::Id_OK);
  });
  const std::string name = Select_Instrument_Dialog();
  kt::Script_End();
  EXPECT_EQ(name, "KB7");
  kt::Script_Begin([] {});
  kt::Script_Step([] { kt::Press_Button(180, kit::Id_Cancel); });
  // Cancel gives an empty name, even though an instrument was chosen in the call before.
  EXPECT_EQ(Select_Instrument_Dialog(), "");
  kt::Script_End();
}

}  // namespace
