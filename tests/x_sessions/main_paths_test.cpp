// The main path of each window program with real input: a file opened, the program's main
// command, a dialog opened, filled and closed, Exit; every window met is checked against the
// screen by the session.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "run_results.h"
#include "x_session.h"

namespace x_sessions {
namespace {

namespace fs = std::filesystem;

// What the kit said on standard error about calls it refused ("kit: ..." lines).
std::string Kit_Complaints(const fs::path& log) {
  std::istringstream lines(Text_Of(log));
  std::string line, said;
  while (std::getline(lines, line))
    if (line.rfind("kit: ", 0) == 0) said += line + "\n";
  return said;
}

TEST_F(X_Session, Quendel_Runs_The_Example_And_Exits) {
  Copy_From_Source({"tools/quendel/examples/pnma.xtd", "tools/quendel/examples/pnma.hkl"});
  Start({QUENDEL_EXE, "pnma.xtd"});
  const Window main = Wait_Window("Quendel Program");
  Click_Button(main, "Run");
  ASSERT_TRUE(Wait_File(Dir / "pnma.spg"));
  EXPECT_NE(Text_Of(Dir / "pnma.spg").find("P n m a"), std::string::npos);
  Wait_Window("Info Window", 20, false);
  Click_Button(Wait_Window("Quendel Program", 20, false), "Exit");
  EXPECT_EQ(Wait_Exit(), 0);
}

TEST_F(X_Session, Wdraskel_Runs_Draskel_And_Exits) {
  Copy_From_Source({"docs/examples/draskel/rutile.xtd"});
  const fs::path suite = Suite({DRASKEL_EXE});
  Start({WDRASKEL_EXE, "rutile.xtd"}, {"TARNVALE=" + suite.string()});
  Wait_Window("Draskel GUI-Interface");
  Choose_Menu({"Run"});
  ASSERT_TRUE(Wait_File(Dir / "rutile.bvs"));
  Answer_Terminal("draskel");
  Wait_Window("Draskel Text Editor", 90, false);
  Close_Until_Gone("Draskel Text Editor");
  Wait_Window("Draskel GUI-Interface", 20, false);
  Choose_Menu({"Exit"}, "Draskel GUI-Interface");
  EXPECT_EQ(Wait_Exit(), 0);
  EXPECT_EQ(Kit_Complaints(Dir / "program.log"), "");
}

TEST_F(X_Session, Wsorbane_Runs_Sorbane_And_Exits) {
  Copy_From_Source({"docs/examples/sorbane/p212121_0.red", "docs/examples/sorbane/p212121.hk0"});
  const fs::path suite = Suite({SORBANE_EXE});
  Start({WSORBANE_EXE, "p212121_0.red"}, {"TARNVALE=" + suite.string()});
  Wait_Window("GUI Sorbane Program");
  Choose_Menu({"Run"});
  ASSERT_TRUE(Wait_File(Dir / "p212121_0.out"));
  Answer_Terminal("sorbane");
  Wait_Window("Sorbane Text Editor", 90, false);
  Close_Until_Gone("Sorbane Text Editor");
  Wait_Window("GUI Sorbane Program", 20, false);
  Choose_Menu({"File", "Exit"}, "GUI Sorbane Program");
  EXPECT_EQ(Wait_Exit(), 0);
  EXPECT_EQ(Kit_Complaints(Dir / "program.log"), "");
}

TEST_F(X_Session, Gwendral_Runs_Wendral_And_Exits) {
  Copy_From_Source({"docs/examples/wendral/pnma_4b.smb"});
  const fs::path suite = Suite({WENDRAL_EXE, TARNVALE_SOURCE_DIR "/data/PIR_data.txt"});
  Start({GWENDRAL_EXE, "pnma_4b.smb"}, {"TARNVALE=" + suite.string()});
  Wait_Window("Wendral Gui Interface");
  Choose_Menu({"Run"});
  ASSERT_TRUE(Wait_File(Dir / "pnma_4b.bsr"));
  Wait_Window("Wendral Text Editor", 90, false);
  Close_Until_Gone("Wendral Text Editor");
  Wait_Window("Wendral Gui Interface", 20, false);
  Choose_Menu({"Exit"}, "Wendral Gui Interface");
  EXPECT_EQ(Wait_Exit(), 0);
  EXPECT_EQ(Kit_Complaints(Dir / "program.log"), "");
}

TEST_F(X_Session, Vandrelix_Builds_A_Group_And_Closes) {
  Start({VANDRELIX_EXE}, {"TARNVALE=" TARNVALE_SUITE_DIR});
  const Window main = Wait_Window("Magnetic Symmetry Calculator");
  // Ordering number 4 is the BNS group 2.4, P-1.
  Fill_Field(main, 1001, "4");
  Click_Button(main, "Go!");
  EXPECT_EQ(Read_Field(main, 1017), "P-1");
  EXPECT_EQ(Read_Field(main, 1005), "Triclinic");
  Key("alt+F4");
  EXPECT_EQ(Wait_Exit(), 0);
}

}  // namespace
}  // namespace x_sessions

namespace x_sessions {
namespace {

TEST_F(X_Session, Ostrevan_Opens_A_Cif_Calculates_And_Exits) {
  Copy_From_Source({"docs/examples/draskel/srtio3.cif"});
  const fs::path suite = Suite({VISTRELL_2006_EXE});
  Start({OSTREVAN_EXE}, {"TARNVALE=" + suite.string()});
  Wait_Window("Powder Pattern Calculator");
  Choose_Menu({"File", "Open"});
  Choose_File((Dir / "srtio3.cif").string());
  // The next input is a click: the focus may come back later under load.
  Wait_Window("Powder Pattern Calculator", 20, false);
  Choose_Menu({"Pattern Calculation"});
  ASSERT_TRUE(Wait_File(Dir / "srtio3_ostrevan.dat"));
  // The plotter comes up on the pattern written (after its first-start note and the format).
  Click_Button(Wait_Window("Loading preferences file"), "OK");
  Click_Button(Wait_Window("Format of the data file"), "OK");
  Wait_Window("Vistrell-2006");
  Choose_Menu({"File", "Exit"}, "Vistrell-2006");
  Wait_Gone("Vistrell-2006");
  Choose_Menu({"File", "Exit"}, "Powder Pattern Calculator");
  EXPECT_EQ(Wait_Exit(), 0);
}

TEST_F(X_Session, Kemlor_Opens_A_Structure_And_Exits) {
  Copy_From_Source({"fuzz/corpus/structure_import/mono.xtd"});
  Start({KEMLOR_EXE, "mono.xtd"});
  Wait_Window("Kemlor Program");
  Choose_Menu({"File", "Open"});
  Choose_File((Dir / "mono.xtd").string());
  Wait_Window("Kemlor Program", 20, false);
  Choose_Menu({"File", "Exit"});
  EXPECT_EQ(Wait_Exit(), 0);
  EXPECT_NE(Text_Of(Dir / "home" / ".tvs" / "keml.set").find(Dir.string()), std::string::npos);
}

TEST_F(X_Session, Orrimex_Shows_A_Scene_And_Exits) {
  Copy_From_Source({"docs/examples/orrimex/srtio3.orx"});
  Start({ORRIMEX_EXE, "srtio3"});
  Wait_Window("Orrimex Ver-2.0");
  Choose_Menu({"File", "Exit"});
  EXPECT_EQ(Wait_Exit(), 0);
}

TEST_F(X_Session, Lunmaris_Runs_Fourier_And_Exits) {
  Copy_From_Source({"docs/examples/fourier/p212121.inp", "docs/examples/fourier/p212121.fou"});
  const fs::path suite = Suite({FOURIER_EXE});
  Start({LUNMARIS_EXE, "p212121.inp"}, {"TARNVALE=" + suite.string()});
  // The control file is run through fourier at once and its map is drawn.
  ASSERT_TRUE(Wait_File(Dir / "p212121.bin"));
  Click_Control(Wait_Window("Lunmaris Program: Fe-O test structure"), "Exit");
  Choose_Menu({"File", "Exit"}, "Lunmaris Program");
  EXPECT_EQ(Wait_Exit(), 0);
}

TEST_F(X_Session, Launcher_Starts_On_A_File_And_Exits) {
  Copy_From_Source({"docs/examples/pnma_x_start.pcr"});
  Start({LAUNCHER_EXE, "pnma_x_start.pcr"});
  Wait_Window("Tarnvale Suite ToolBar");
  Choose_Menu({"File", "Exit"});
  EXPECT_EQ(Wait_Exit(), 0);
}

// A click that comes while a program is busy in a long handler (repainting, its input left
// queued) reaches the program's next wait: nothing else happens on the screen after it, so it is
// delivered only if the kit takes the queued input at once.
TEST_F(X_Session, Kit_Click_During_A_Busy_Handler_Reaches_The_Next_Wait) {
  Start({KIT_PUMP_PROBE_EXE, Dir.string()});
  Wait_Window("Kit Pump Probe");
  ASSERT_TRUE(Wait_File(Dir / "pumping", 20));
  Choose_Menu({"Done"});
  std::ofstream(Dir / "clicked") << "in\n";
  EXPECT_EQ(Wait_Exit(10), 0);
}

TEST_F(X_Session, Tarnwin_Refines_And_Exits) {
  Copy_From_Source({"docs/examples/pnma_x_start.pcr", "docs/examples/pnma_x.dat"});
  Start({TARNWIN_EXE, "pnma_x_start", "pnma_x.dat"});
  Wait_Window("Tarnvale Program");
  ASSERT_TRUE(Wait_File(Dir / "pnma_x_start.prf", 90));
  // The run is left to its end (its last lines): Exit then ends the program at once.
  for (int i = 0; i < 600 && Text_Of(Dir / "pnma_x_start.out").find("CPU Time") == std::string::npos; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_NE(Text_Of(Dir / "pnma_x_start.out").find("Convergence reached"), std::string::npos);
  Choose_Menu({"Exit"});
  EXPECT_EQ(Wait_Exit(), 0);
}

// Exit chosen while the run goes on is answered: the run finishes after its cycle in hand with its
// final calculations and files, then the program ends. Its summary holds the results of that
// cycle: those of the console run of the same file whose NCY is that cycle, but for the last line
// of that run, whose cycles ran out at NCY unconverged, which says so (a finish is the user's).
TEST_F(X_Session, Tarnwin_Exit_During_A_Run_Finishes_It_And_Ends) {
  Copy_From_Source({"docs/examples/pnma_x_start.pcr", "docs/examples/pnma_x.dat"});
  // Up to 2000 cycles and the tightest convergence test on the shifts (eps 0, taken as 0.001): a
  // run of many cycles, each drawn in the window.
  std::string pcr = Text_Of(Dir / "pnma_x_start.pcr");
  const auto at = pcr.find("\n 50  0.10 ");
  ASSERT_NE(at, std::string::npos);
  pcr.replace(at, 11, "\n 2000  0.00 ");
  std::ofstream(Dir / "pnma_x_start.pcr") << pcr;
  Start({TARNWIN_EXE, "pnma_x_start", "pnma_x.dat"});
  Wait_Window("Tarnvale Program", 60);
  // The run starts from the command line before the window takes its first event: the window
  // shown, its run goes on.
  Choose_Menu({"Exit"});
  EXPECT_EQ(Wait_Exit(90), 0);
  const std::string out = Text_Of(Dir / "pnma_x_start.out");
  const std::string asked = " => Finish asked by the user (Exit chosen) after cycle";
  EXPECT_NE(out.find(asked), std::string::npos);
  EXPECT_EQ(out.find("Convergence reached"), std::string::npos) << "the run was ended before it converged";
  EXPECT_NE(out.find("CPU Time"), std::string::npos) << "the run ended with its last lines";
  EXPECT_TRUE(fs::exists(Dir / "pnma_x_start.prf"));

  const std::size_t said = out.find(asked);
  ASSERT_NE(said, std::string::npos);
  int cycle = 0;
  std::istringstream(out.substr(said + asked.size())) >> cycle;
  ASSERT_GE(cycle, 1);
  EXPECT_NE(Text_Of(Dir / "pnma_x_start.sum").find(" ==> RESULTS OF REFINEMENT:"), std::string::npos);
  const fs::path console = Dir / "console";
  fs::create_directories(console);
  fs::copy_file(Dir / "pnma_x.dat", console / "pnma_x.dat");
  std::string last = std::to_string(cycle);
  last.insert(0, 4 - std::min<std::size_t>(last.size(), 4), ' ');
  pcr.replace(pcr.find("\n 2000  0.00 "), 13, "\n" + last + "  0.00 ");
  std::ofstream(console / "pnma_x_start.pcr") << pcr;
  const fs::path here = fs::current_path();
  fs::current_path(console);
  int status = -1;
  Run_Tool({TARNCON_EXE, "pnma_x_start", "pnma_x.dat"}, &status);
  fs::current_path(here);
  EXPECT_EQ(status, 0);
  // The console run's summary without its warning line: the file's NCY (MaxCycle) aside, the rest
  // is the window run's.
  const std::string unconverged =
      " => W A R N I N G: the fit did not converge in its NCY = " + std::to_string(cycle) + " cycles ([Max] Shift(";
  EXPECT_EQ(Text_Of(Dir / "pnma_x_start.sum").find(" did not converge in its NCY"), std::string::npos);
  std::istringstream console_sum(Text_Of(console / "pnma_x_start.sum"));
  std::string kept;
  int warned = 0;
  for (std::string line; std::getline(console_sum, line);) {
    if (line.starts_with(unconverged)) ++warned;
    else kept += line + "\n";
  }
  EXPECT_EQ(warned, 1) << Text_Of(console / "pnma_x_start.sum");
  std::ofstream(console / "without_warning.sum") << kept;
  EXPECT_EQ(Summary_Difference(Dir / "pnma_x_start.sum", console / "without_warning.sum", "MaxCycle"), "");
}

TEST_F(X_Session, Morvo_Opens_Its_Dialogs_And_Exits) {
  Copy_From_Source({"docs/examples/mix_x_start.pcr", "docs/examples/mix_x.dat"});
  Start({MORVO_EXE, "mix_x_start.pcr"});
  Window main = Wait_Window("Editor of PCR Files");
  // Each dialog of the main window opened with its button and left with Cancel.
  for (const char* dialog : {"General", "Patterns", "Phases", "Refinement", "Constraints", "Output"}) {
    Click_Button(main, dialog);
    const Window opened = Wait_Other_Window({"Editor of PCR Files"});
    const Control* cancel = opened.Button("Cancel");
    if (cancel != nullptr && cancel->Visible && cancel->Where.Y + cancel->Where.Height <= Screen_Height &&
        cancel->Where.X + cancel->Where.Width <= Screen_Width)
      Click_Button(opened, "Cancel");
    else Key("Escape");  // out of reach: the screen check reports it
    Wait_Gone(opened.Title);
    main = Wait_Window("Editor of PCR Files");
  }
  Choose_Menu({"Exit"});
  EXPECT_EQ(Wait_Exit(), 0);
}

}  // namespace
}  // namespace x_sessions

namespace x_sessions {
namespace {

// The wheel over every field of morvo's Refinement dialog (spin box, option list, tabs, real
// fields) scrolls and changes nothing: the file saved after OK is the one saved before the wheel.
TEST_F(X_Session, Morvo_Wheel_Over_The_Refinement_Dialog_Changes_No_Value) {
  Copy_From_Source({"docs/examples/mix_x_start.pcr", "docs/examples/mix_x.dat"});
  Start({MORVO_EXE, "mix_x_start.pcr"});
  auto save = [&](const std::string& dialog_title, bool wheel) {
    Window main = Wait_Window("Editor of PCR Files");
    Click_Button(main, "Refinement");
    Wait_Window(dialog_title);
    if (wheel) {
      Wheeled wheeled = Wheel_Over_Fields(dialog_title);
      EXPECT_GE(wheeled.Fields, 5) << "fields under the wheel";
      EXPECT_GE(wheeled.Kinds["spin"] + wheeled.Kinds["option"], 2) << "spin boxes and option lists under the wheel";
    }
    // The controls have moved with the page: OK where it is now.
    Window now = Wait_Window(dialog_title);
    Click_Button(now, "OK");
    Wait_Gone(dialog_title);
    const auto before = fs::last_write_time(Dir / "mix_x_start.pcr");
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    Choose_Menu({"File", "Save"}, "Editor of PCR Files");
    for (int i = 0; i < 100 && fs::last_write_time(Dir / "mix_x_start.pcr") == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(fs::last_write_time(Dir / "mix_x_start.pcr"), before) << "not saved";
    return Text_Of(Dir / "mix_x_start.pcr");
  };
  const std::string untouched = save("Refinement Information", false);
  const std::string wheeled = save("Refinement Information", true);
  EXPECT_EQ(wheeled, untouched);
  Choose_Menu({"File", "Exit"}, "Editor of PCR Files");
  EXPECT_EQ(Wait_Exit(), 0);
}

// The wheel over every field of every page of lunmaris's Input Data dialog (real fields, option
// lists, check boxes, tabs) scrolls and changes nothing: the input saved after OK is the one
// saved before the wheel.
TEST_F(X_Session, Lunmaris_Wheel_Over_The_Input_Dialog_Changes_No_Value) {
  Copy_From_Source({"docs/examples/fourier/p212121.inp", "docs/examples/fourier/p212121.fou"});
  const fs::path suite = Suite({FOURIER_EXE});
  Start({LUNMARIS_EXE, "p212121.inp"}, {"TARNVALE=" + suite.string()});
  ASSERT_TRUE(Wait_File(Dir / "p212121.bin"));
  Click_Control(Wait_Window("Lunmaris Program: Fe-O test structure"), "Exit");
  auto save = [&](const std::string& name) {
    Choose_Menu({"File", "Save"}, "Lunmaris Program");
    Choose_File((Dir / name).string());
    EXPECT_TRUE(Wait_File(Dir / name)) << name << " not saved";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    return Text_Of(Dir / name);
  };
  const std::string untouched = save("before.inp");
  Choose_Menu({"Edit", "Cell Parameters"}, "Lunmaris Program");
  std::vector<std::string> pages;
  for (const Control& c : Wait_Window("Input Data").Controls)
    if (c.Kind == "tab") pages.push_back(c.Caption);
  EXPECT_GE(pages.size(), 6u) << "tabs of the dialog";
  // Every page: a tab in sight by a click, one behind the tab bar's arrows (the bar of eight
  // tabs is wider than the dialog) by the keyboard, the page after the one on show.
  int wheeled = 0, pages_wheeled = 0;
  for (const std::string& page : pages) {
    SCOPED_TRACE(page);
    auto tab_in_sight = [&](const Window& w) {
      return std::find_if(w.Controls.begin(), w.Controls.end(),
                          [&](const Control& c) { return c.Kind == "tab" && c.Caption == page && c.Visible; });
    };
    const Window before = Wait_Window("Input Data");
    if (const auto tab = tab_in_sight(before); tab != before.Controls.end())
      Click(tab->Where.Centre_X(), tab->Where.Centre_Y());
    else {
      // The keys go to the dialog's tabs from a text field of the page on show (below the tabs).
      int tabs_y = 0;
      for (const Control& c : before.Controls)
        if (c.Kind == "tab") tabs_y = c.Where.Y;
      const auto field = std::find_if(before.Controls.begin(), before.Controls.end(), [&](const Control& c) {
        return c.Kind == "field" && c.Visible && c.Where.Y > tabs_y;
      });
      ASSERT_NE(field, before.Controls.end()) << "no text field on the page";
      Click(field->Where.X + std::min(20, field->Where.Width / 2), field->Where.Centre_Y());
      Key("ctrl+Tab");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    // The bar keeps the tab of the page on show in sight.
    const Window shown = Wait_Window("Input Data");
    if (tab_in_sight(shown) == shown.Controls.end()) {
      ADD_FAILURE() << "the page did not come";
      continue;
    }
    ++pages_wheeled;
    wheeled += Wheel_Over_Fields("Input Data").Fields;
  }
  EXPECT_EQ(pages_wheeled, std::ssize(pages)) << "pages under the wheel";
  EXPECT_GE(wheeled, 20) << "fields under the wheel";
  Click_Button(Wait_Window("Input Data"), "OK");
  Wait_Gone("Input Data");
  EXPECT_EQ(save("after.inp"), untouched);
  Choose_Menu({"File", "Exit"}, "Lunmaris Program");
  EXPECT_EQ(Wait_Exit(), 0);
}

}  // namespace
}  // namespace x_sessions
