// The Refinement Information dialog of the main window's "Refinement" button driven by scripted
// kit events: pages opened from the pattern and phase tabs, the colours of the code cells, a
// ticked box stored on OK and read back from the saved file, OKs without an edit that keep the
// file, the stop-criterion rule; pictures of the dialog and of each page (in morvo_pictures/).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "../../common/temp_path.h"
#include "morvo_fixture.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "grids.h"
#include "instrument_page.h"
#include "integrated_intensities_page.h"
#include "kit_types.h"
#include "magnetic_atoms_pages.h"
#include "moment_coefficients_page.h"
#include "micro_absorption_page.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "phase_refinement_pages.h"
#include "profile_parameters_page.h"
#include "atoms_page.h"
#include "background_refinement_pages.h"
#include "complex_moments_page.h"
#include "refinement_dialog.h"
#include "rigid_bodies_page.h"
#include "symmetry_modes_page.h"
#include "system/units.h"
#include "testing.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/refinement_dialog_window.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Colours are packed as red + 256 * green + 65536 * blue, the form the kit's colour queries are
// compared in. Yellow is therefore 255 + 65280 = 65535, with full red, full green and no blue.
constexpr int Red = 255, Blue = 65536 * 255, Black = 0, Yellow = 255 + 256 * 255;

// The fixture works in the directory root_ of Morvo_Directory. SetUp supplies the two-pattern
// control file pnma_xn.pcr and its data; a test that opens another control file copies that file
// in itself. The sessions save over these copies, so the shipped examples stay as they are.
class Morvo_Refinement : public testing_support::Morvo_Directory {
 protected:
  Morvo_Refinement() : Morvo_Directory("morvo_refinement") {}
  // The base class's SetUp comes first, because the copies go into root_. This form of
  // fs::copy_file throws when the target already exists, so a test that may meet these files a
  // second time has to check for them first.
  void SetUp() override {
    Morvo_Directory::SetUp();
    fs::copy_file(Examples() / "pnma_xn.pcr", root_ + "/pnma_xn.pcr");
    for (const char* data : {"pnma_x.dat", "pnma_n.dat"}) fs::copy_file(Examples() / data, root_ + "/" + data);
  }
  // Shorthand for the default control file. The call matters for its effect as much as for its
  // result, since it also leaves the file on disk in the editor's own layout.
  std::string Saved_File() { return Saved_File(root_ + "/pnma_xn.pcr"); }
  // The control file as the editor saves it unedited.
  std::string Saved_File(const std::string& file) {
    // The session saves and exits without touching anything. Comparing later saves with this text
    // rather than with the shipped one keeps differences of mere layout out of the result. The
    // steps are queued here and carried out while Run is going.
    kt::Script_Begin();
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
    // EXPECT rather than ASSERT: gtest's ASSERT macros return without a value, which does not
    // compile in a function returning std::string.
    EXPECT_EQ(Run({file}), 0);
    kt::Script_End();
    return Read(file);
  }
};

// Opens pages of both patterns and of the first phase and closes them with OK, nothing edited. A
// page that stores something other than what it loaded shows up as a difference in the saved text.
TEST_F(Morvo_Refinement, OK_On_Every_Page_Keeps_The_File) {
  const std::string before = Saved_File();
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  // A page is opened in one step and pictured and closed in the next, so the later step finds the
  // dialog already on the screen. Merging the two would ask for the page before the kit had
  // handled the button press.
  kt::Script_Step([this] {
    Picture(Refinement_Dialog_Id, "morvo_dialog_104");
    kt::Press_Button(Pattern_Tab_Pages[0], Button_Background);
  });
  kt::Script_Step([this] {
    Picture(Background_Polynomial_Dialog_Id, "morvo_dialog_128");
    kt::Press_Button(Background_Polynomial_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Pattern_Tab_Pages[0], Button_Instrumental); });
  kt::Script_Step([this] {
    Picture(Instrument_Dialog_Id, "morvo_dialog_131");
    kt::Press_Button(Instrument_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Pattern_Tab_Pages[0], Button_Micro_Absorption); });
  kt::Script_Step([this] {
    Picture(Micro_Absorption_Dialog_Id, "morvo_dialog_132");
    kt::Press_Button(Micro_Absorption_Dialog_Id, kit::Id_OK);
  });
  // Control 1051 holds the pattern tabs. Its page for the second pattern has to be chosen before
  // the buttons on that page are pressed. The tab pages count from 0 and the model from 1, so
  // Pattern_Tab_Pages[1] belongs to PCR_Patterns[2].
  kt::Script_Step([] { kt::Choose_Tab(Refinement_Dialog_Id, 1051, Pattern_Tab_Pages[1]); });
  kt::Script_Step([] { kt::Press_Button(Pattern_Tab_Pages[1], Button_Instrumental); });
  kt::Script_Step([] { kt::Press_Button(Instrument_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Vectors); });
  kt::Script_Step([this] {
    Picture(Vectors_Dialog_Id, "morvo_dialog_170");
    kt::Press_Button(Vectors_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Further); });
  kt::Script_Step([this] {
    Picture(Further_Dialog_Id, "morvo_dialog_172");
    kt::Press_Button(Further_Dialog_Id, kit::Id_OK);
  });
  // The pages have closed by now. This OK closes the enclosing Refinement dialog, after which the
  // menu of the main window is used to save.
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/pnma_xn.pcr"}), 0);
  // The whole text is compared, so even a renumbered code or a reformatted value fails the test.
  EXPECT_EQ(Read(root_ + "/pnma_xn.pcr"), before);
}

// One session gathers the observations into locals and the checks follow after Run, when the
// dialogs are gone. The saved file is then read back to see which ticks and fixes were stored.
TEST_F(Morvo_Refinement, Colours_Ticks_And_Rules) {
  // The returned text is not needed here. The call brings the file into the editor's layout before
  // the session under test.
  Saved_File();
  // The start values differ from what is expected: -1 is none of the four colours, and the flags
  // below begin at the opposite of the value checked. A step that did not run therefore fails its
  // check instead of passing by chance.
  int shared = -1, refined = -1, fixed = -1, ticked = -1, spinner = -1;
  bool list_after_tick = true, list_after_untick = false, mabs_on = false;
  kt::Script_Begin();
  kt::Script_Step([] {
    // The Zero of both patterns shares one parameter number: "refco".
    PCR_Patterns[1].GLB_Code[1] = 41.0f;
    // Equal non-zero codes in two places mean one shared parameter, which the page must show in
    // red. Both codes are set inside a step, with the session running, and before the dialog
    // opens.
    PCR_Patterns[2].GLB_Code[1] = 41.0f;
    kt::Press_Button(Main_Dialog, Button_Refinement);
  });
  kt::Script_Step([&] {
    mabs_on = kt::Field_Enabled(Pattern_Tab_Pages[0], Button_Micro_Absorption);
    // Box 1059 is clicked twice, here and in the next step, with the state of field 1041 read
    // after each click: disabled while the box is ticked, enabled again once it is unticked. The
    // second click also puts the box back as it was.
    kt::Click_Check_Box(Refinement_Dialog_Id, 1059);
  });
  kt::Script_Step([&] {
    list_after_tick = kt::Field_Enabled(Refinement_Dialog_Id, 1041);
    kt::Click_Check_Box(Refinement_Dialog_Id, 1059);
  });
  kt::Script_Step([&] {
    list_after_untick = kt::Field_Enabled(Refinement_Dialog_Id, 1041);
    kt::Press_Button(Pattern_Tab_Pages[0], Button_Instrumental);
  });
  kt::Script_Step([&] {
    // In this grid a value cell has its check box in the column to its right. Column 1 holds the
    // Zero with its shared code, column 3 holds SyCos, and the box for SyCos is in column 4.
    shared = kt::Grid_Cell_Foreground(Instrument_Dialog_Id, Instrument_Upper_Grid_Id, 1, 1);
    // Read before the click below, while SyCos is still fixed. The same cell is read again as
    // ticked in the next step, so the pair shows the change from black to blue.
    fixed = kt::Grid_Cell_Foreground(Instrument_Dialog_Id, Instrument_Upper_Grid_Id, 3, 1);
    kt::Click_Grid_Check_Box(Instrument_Dialog_Id, Instrument_Upper_Grid_Id, 4, 1);  // tick SyCos
  });
  kt::Script_Step([&] {
    ticked = kt::Grid_Cell_Foreground(Instrument_Dialog_Id, Instrument_Upper_Grid_Id, 3, 1);
    Picture(Instrument_Dialog_Id, "morvo_dialog_131_ticked");
    kt::Press_Button(Instrument_Dialog_Id, kit::Id_OK);
  });
  // This page is opened just to read the colour of its spinner, so it is left with Cancel.
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Vectors); });
  kt::Script_Step([&] {
    spinner = kt::Field_Background(Vectors_Dialog_Id, 1347);
    kt::Press_Button(Vectors_Dialog_Id, kit::Id_Cancel);
  });
  kt::Script_Step([] { kt::Press_Button(Pattern_Tab_Pages[0], Button_Background); });
  kt::Script_Step([&] {
    // The first background coefficient is refined in the file, so it must be blue. It is read
    // before the button below fixes the coefficients.
    refined = kt::Grid_Cell_Foreground(Background_Polynomial_Dialog_Id, Polynomial_Grid_Ids[0], 1, 1);
    kt::Press_Button(Background_Polynomial_Dialog_Id, 1343);  // Fix All
  });
  kt::Script_Step([] { kt::Press_Button(Background_Polynomial_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  // The lambdas above capture locals by reference and run during this call, so the locals must
  // outlive it and their values mean something only afterwards.
  ASSERT_EQ(Run({root_ + "/pnma_xn.pcr"}), 0);
  EXPECT_TRUE(mabs_on);
  EXPECT_FALSE(list_after_tick);
  EXPECT_TRUE(list_after_untick);
  // The colour rule in four readings: red for a parameter shared with another place, blue for one
  // refined on its own, black for a fixed one, and blue again for the one just ticked.
  EXPECT_EQ(shared, Red);
  EXPECT_EQ(fixed, Black);
  EXPECT_EQ(ticked, Blue);
  EXPECT_EQ(refined, Blue);
  EXPECT_EQ(spinner, Yellow);
  // The path goes in without the .pcr extension. Loading the saved file again makes the checks
  // below speak about what was written, not about what the session left in memory.
  Read_Back(root_ + "/pnma_xn");
  // A code is tested for being non-zero and not for a certain number, so the test does not depend
  // on how the editor numbers the refined parameters.
  EXPECT_NE(PCR_Patterns[1].GLB_Code[2], 0.0f);  // SyCos refined
  EXPECT_NE(PCR_Patterns[1].GLB_Code[1], 0.0f);
  // Background coefficient i has its code at index 13 + i, so the six polynomial coefficients take
  // 14 to 19. Fix All must have cleared them in this pattern.
  for (int k = 14; k <= 19; ++k) EXPECT_EQ(PCR_Patterns[1].GLB_Code[k], 0.0f) << k;
  EXPECT_NE(PCR_Patterns[2].GLB_Code[14], 0.0f);  // the other pattern's background untouched
}

// The basis-function atoms page of the magnetic phase (the second): OK without an edit keeps the file.
TEST_F(Morvo_Refinement, Magnetic_Atoms_Page_Keeps_The_File) {
  for (const char* f : {"mag_k.pcr", "mag_k.dat"}) fs::copy_file(Examples() / f, root_ + "/" + f);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  // The same save-and-exit session as in Saved_File, written out so that ASSERT can stop the test
  // before a baseline is taken from a failed run.
  ASSERT_EQ(Run({root_ + "/mag_k.pcr"}), 0);
  kt::Script_End();
  const std::string before = Read(root_ + "/mag_k.pcr");
  bool moments_on = false;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  // Control 1093 holds the phase tabs, counted from 0, so Phase_Tab_Pages[1] is the second phase
  // of the file, the magnetic one.
  kt::Script_Step([] { kt::Choose_Tab(Refinement_Dialog_Id, 1093, Phase_Tab_Pages[1]); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[1], Button_Atoms); });
  kt::Script_Step([&] {
    // The state of the field can be asked for only while the dialog is open, hence the copy into a
    // local that is checked after Run.
    moments_on = kt::Field_Enabled(Basis_Dialog_Id, 1358);
    Picture(Basis_Dialog_Id, "morvo_dialog_178");
    kt::Press_Button(Basis_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/mag_k.pcr"}), 0);
  EXPECT_TRUE(moments_on);  // Isy -1: moments, not coefficients
  EXPECT_EQ(Read(root_ + "/mag_k.pcr"), before);
}

// The moment-coefficient atoms page of a form-factor magnetic phase: OK without an edit keeps the
// file; a tick of Biso reaches the written file.
TEST_F(Morvo_Refinement, Moment_Coefficients_Page) {
  for (const char* f : {"fr_fe.pcr", "fr_fe.int"}) fs::copy_file(Examples() / f, root_ + "/" + f);
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/fr_fe.pcr"}), 0);
  kt::Script_End();
  const std::string before = Read(root_ + "/fr_fe.pcr");
  // The flags start at the opposite of what is expected: the terms grid must turn out enabled and
  // the moment parts grid disabled for a form-factor atom.
  bool terms_on = false, moments_on = true;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Atoms); });
  kt::Script_Step([&] {
    terms_on = kt::Field_Enabled(Moment_Coefficients_Dialog_Id, Moment_Terms_Grid_Id);
    moments_on = kt::Field_Enabled(Moment_Coefficients_Dialog_Id, Moment_Parts_Grid_Id);
    Picture(Moment_Coefficients_Dialog_Id, "morvo_dialog_185");
    kt::Press_Button(Moment_Coefficients_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/fr_fe.pcr"}), 0);
  kt::Script_End();
  EXPECT_TRUE(terms_on);  // the form-factor atom's terms
  EXPECT_FALSE(moments_on);
  EXPECT_EQ(Read(root_ + "/fr_fe.pcr"), before);

  // The second session starts from the file that the check above has just shown to be unchanged,
  // so what differs afterwards comes from the one tick.
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Atoms); });
  // Row 1 is the first atom. The box in column 12 belongs to the value in column 11, which is why
  // the colour is read from column 11 in the next step.
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Moment_Coefficients_Dialog_Id, Moment_Atoms_Grid_Id, 12, 1); });
  int ticked = -1;
  kt::Script_Step([&] {
    ticked = kt::Grid_Cell_Foreground(Moment_Coefficients_Dialog_Id, Moment_Atoms_Grid_Id, 11, 1);
    Picture(Moment_Coefficients_Dialog_Id, "morvo_dialog_185_ticked");
    kt::Press_Button(Moment_Coefficients_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/fr_fe.pcr"}), 0);
  kt::Script_End();
  EXPECT_EQ(ticked, Blue);
  Read_Back(root_ + "/fr_fe");
  // Atom_Offset(phase) is the number to add to an atom's place within its phase, counted from 1,
  // to get its index in PCR_Atoms; this is the first atom of phase 1. Code 4 is the ticked Biso,
  // and code 5 beside it must still be zero.
  const int g = Atom_Offset(1) + 1;
  EXPECT_NE(PCR_Atoms[g].Atom_Codes[4], 0.0f);
  EXPECT_EQ(PCR_Atoms[g].Atom_Codes[5], 0.0f);
}

// The complex-moment atoms page of a phase with displacement waves: OK without an edit keeps the
// file; a ticked Z, a new wave with its Dvek and a new kind reach the written file, the other
// phase's atoms untouched.
TEST_F(Morvo_Refinement, Complex_Moments_Page) {
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "editor" / "complex_moments.pcr", root_ + "/complex_moments.pcr");
  const std::string file = root_ + "/complex_moments.pcr";
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({file}), 0);
  kt::Script_End();
  const std::string before = Read(file);
  Read_Back(root_ + "/complex_moments");
  // Copies, not references: the sessions and the next Read_Back overwrite PCR_Atoms, and these two
  // are the expected values for the checks at the end. Index 1 is the atom about to be ticked,
  // index 4 stands for the other phase.
  const PCR_Atom_Type fe = PCR_Atoms[1], second = PCR_Atoms[4];
  bool on[4] = {false, false, false, false};
  int spinner = 0;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Atoms); });
  kt::Script_Step([&] {
    const int grids[] = {Complex_Atoms_Grid_Id, Complex_Parts_Grid_Id, Complex_Betas_Grid_Id, Complex_Waves_Grid_Id};
    // The four grids must be enabled for this kind of phase. The results go into an array so that
    // a failure after the run names the grid by its index.
    for (int k = 0; k < 4; ++k) on[k] = kt::Field_Enabled(Complex_Moments_Dialog_Id, grids[k]);
    spinner = kt::Field_Background(Complex_Moments_Dialog_Id, Atoms_Count_Spinner);
    Picture(Complex_Moments_Dialog_Id, "morvo_dialog_189");
    kt::Press_Button(Complex_Moments_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({file}), 0);
  kt::Script_End();
  for (int k = 0; k < 4; ++k) EXPECT_TRUE(on[k]) << k;
  EXPECT_EQ(spinner, Yellow);
  EXPECT_EQ(Read(file), before);

  int ticked = -1;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Atoms); });
  // The box in column 10 belongs to the value in column 9, the Z of the first atom, whose code is
  // Atom_Codes[3].
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Complex_Moments_Dialog_Id, Complex_Atoms_Grid_Id, 10, 1); });
  // O1 gets one wave: its row comes third in the wave grid, after Fe1's two.
  kt::Script_Step([] { kt::Edit_Grid_Cell(Complex_Moments_Dialog_Id, Complex_Atoms_Grid_Id, 16, 2, "1"); });
  // This step has to follow the edit of the wave count. With Fe1's two waves in rows 1 and 2, row
  // 3 exists only once O1 has been given its own.
  kt::Script_Step([] { kt::Edit_Grid_Cell(Complex_Moments_Dialog_Id, Complex_Waves_Grid_Id, 16, 3, "1"); });
  // The kind is typed as text and comes back as a number: "Magnetic" in row 3 is read from the
  // file as N_t equal to 1 for the third atom.
  kt::Script_Step([] { kt::Edit_Grid_Cell(Complex_Moments_Dialog_Id, Complex_Atoms_Grid_Id, 15, 3, "Magnetic"); });
  kt::Script_Step([&] {
    ticked = kt::Grid_Cell_Foreground(Complex_Moments_Dialog_Id, Complex_Atoms_Grid_Id, 9, 1);
    Picture(Complex_Moments_Dialog_Id, "morvo_dialog_189_edited");
    kt::Press_Button(Complex_Moments_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({file}), 0);
  kt::Script_End();
  EXPECT_EQ(ticked, Blue);
  Read_Back(root_ + "/complex_moments");
  EXPECT_NE(PCR_Atoms[1].Atom_Codes[3], 0.0f);
  // The neighbouring code and the parameter values must equal those read before the edit: a tick
  // changes the code of its own parameter and no value.
  EXPECT_EQ(PCR_Atoms[1].Atom_Codes[1], fe.Atom_Codes[1]);
  EXPECT_EQ(PCR_Atoms[1].Atom_Par, fe.Atom_Par);
  EXPECT_EQ(PCR_Atoms[2].Nki, 1);
  EXPECT_EQ(PCR_Atoms[2].Dvek[1], 1);
  EXPECT_EQ(PCR_Atoms[3].N_t, 1);
  // Atom 3 shows the new kind. The checks on atom 4 below show that the added wave and the changed
  // kind did not spill over into the next phase's records.
  EXPECT_EQ(PCR_Atoms[4].Atom_Par, second.Atom_Par);
  EXPECT_EQ(PCR_Atoms[4].Atom_Codes, second.Atom_Codes);
  EXPECT_EQ(PCR_Atoms[4].Nki, second.Nki);
}

// The rigid-body atoms page of a phase with a free atom and two blocks, before a molecule phase:
// OK without an edit keeps the file; a block grown by one atom typed on the page, the Z-matrix
// form shown and left, and a ticked block angle reach the written file, the next phase's atoms
// moved behind.
TEST_F(Morvo_Refinement, Rigid_Bodies_Page) {
  fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "editor" / "rigid_two_phases.pcr", root_ + "/rigid_two_phases.pcr");
  fs::copy_file(Examples() / "rigid_n.dat", root_ + "/rigid_n.dat");
  const std::string file = root_ + "/rigid_two_phases.pcr";
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({file}), 0);
  kt::Script_End();
  const std::string before = Read(file);
  int background = 0;
  bool internal_on = false, box_on = false;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Atoms); });
  kt::Script_Step([&] {
    // The page's state is noted before OK closes it: the yellow spinner, the enabled grid of
    // internal coordinates and the enabled Z-matrix box.
    background = kt::Field_Background(Rigid_Bodies_Dialog_Id, Rigid_Blocks_Spinner);
    internal_on = kt::Field_Enabled(Rigid_Bodies_Dialog_Id, Rigid_Internal_Grid_Id);
    box_on = kt::Field_Enabled(Rigid_Bodies_Dialog_Id, Rigid_Z_Matrix_Box);
    Picture(Rigid_Bodies_Dialog_Id, "morvo_dialog_167");
    kt::Press_Button(Rigid_Bodies_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({file}), 0);
  kt::Script_End();
  EXPECT_EQ(background, Yellow);
  EXPECT_TRUE(internal_on);
  EXPECT_TRUE(box_on);
  EXPECT_EQ(Read(file), before);

  int rows = 0, chi = -1;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Atoms); });
  // The first block goes from three atoms to four. The internal grid then has 4 + 2 = 6 rows, the
  // fourth of them new and empty, and the next step fills it in.
  kt::Script_Step([] { kt::Edit_Grid_Cell(Rigid_Bodies_Dialog_Id, Rigid_Blocks_Grid_Id, 2, 1, "4"); });
  kt::Script_Step([&] {
    // Grid_Rows is given just the grid's identifier, so the dialog that owns the grid is made the
    // current one first.
    kit::WDialogSelect(Rigid_Bodies_Dialog_Id);
    rows = kit::Grid_Rows(Rigid_Internal_Grid_Id);
    // Pairs of column and text for row 4, the new atom. The values typed in columns 2, 4 and 8 are
    // found again after the save as Atom_Par[9], [10] and [4].
    const std::vector<std::pair<int, const char*>> c4{{1, "C"},  {2, "1.54"}, {4, "109.5"},
                                                      {6, "60"}, {8, "1.3"},  {10, "1"}};
    for (const auto& [column, text] : c4)
      kt::Edit_Grid_Cell(Rigid_Bodies_Dialog_Id, Rigid_Internal_Grid_Id, column, 4, text);
  });
  // The box is ticked here and unticked in the next step. The atom typed above must survive the
  // change of form and back, which the checks on C4 in the written file confirm.
  kt::Script_Step([] { kt::Click_Check_Box(Rigid_Bodies_Dialog_Id, Rigid_Z_Matrix_Box); });
  kt::Script_Step([this] {
    Picture(Rigid_Bodies_Dialog_Id, "morvo_dialog_167_z_matrix");
    kt::Click_Check_Box(Rigid_Bodies_Dialog_Id, Rigid_Z_Matrix_Box);
  });
  // Row 2 is the second block. The box in column 14 goes with the angle in column 13, and its code
  // is kept on the first atom of that block.
  kt::Script_Step([] { kt::Click_Grid_Check_Box(Rigid_Bodies_Dialog_Id, Rigid_Blocks_Grid_Id, 14, 2); });
  kt::Script_Step([&] {
    chi = kt::Grid_Cell_Foreground(Rigid_Bodies_Dialog_Id, Rigid_Blocks_Grid_Id, 13, 2);
    kt::Press_Button(Rigid_Bodies_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({file}), 0);
  kt::Script_End();
  EXPECT_EQ(rows, 6);
  EXPECT_EQ(chi, Blue);
  Read_Back(root_ + "/rigid_two_phases");
  // The free atom comes first, then four atoms of the first block and two of the second: 1 + 4 + 2
  // = 7. ASSERT is used because the indices below rely on this count.
  ASSERT_EQ(PCR_Phases[1].Nat, 7);
  // Looks an atom up by phase and place, both counted from 1. The offset is worked out at the time
  // of the call, so for phase 2 it takes in the atom added to phase 1.
  auto atom = [](int phase, int i) -> const PCR_Atom_Type& { return PCR_Atoms[Atom_Offset(phase) + i]; };
  // With the free atom at place 1, row 4 of the internal grid is place 5 of the phase, and the
  // second block begins at place 6 with N1.
  EXPECT_EQ(atom(1, 5).Atom, "C4");
  EXPECT_EQ(atom(1, 5).Atom_Par[9], 1.54f);
  EXPECT_EQ(atom(1, 5).Atom_Par[10], 109.5f);
  EXPECT_EQ(atom(1, 5).Atom_Par[4], 1.3f);
  EXPECT_EQ(atom(1, 6).Atom, "N1");
  // Code 15 is the ticked block angle. Code 14 next to it must stay zero, which would catch a tick
  // stored one place off.
  EXPECT_NE(atom(1, 6).Atom_Codes[15], 0.0f);
  EXPECT_EQ(atom(1, 6).Atom_Codes[14], 0.0f);
  // The molecule phase keeps its five atoms although they now start one place later in PCR_Atoms.
  // The first and last names and one parameter value show that whole records moved together.
  ASSERT_EQ(PCR_Phases[2].Nat, 5);
  EXPECT_EQ(atom(2, 1).Atom, "M1");
  EXPECT_EQ(atom(2, 1).Atom_Par[12], 0.24f);
  EXPECT_EQ(atom(2, 5).Atom, "M5");
}

// The symmetry-modes atoms page: OK without an edit keeps the file.
TEST_F(Morvo_Refinement, Symmetry_Modes_Page_Keeps_The_File) {
  fs::copy_file(Examples() / "modes_pto.pcr", root_ + "/modes_pto.pcr");
  // Copies the .dat files of the examples that are not in the directory yet. The check is needed
  // because SetUp has already put two of them there, and copying onto an existing file throws.
  for (const auto& entry : fs::directory_iterator(Examples()))
    if (entry.path().extension() == ".dat" && !fs::exists(root_ + "/" + entry.path().filename().string()))
      fs::copy_file(entry.path(), root_ + "/" + entry.path().filename().string());
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/modes_pto.pcr"}), 0);
  kt::Script_End();
  const std::string before = Read(root_ + "/modes_pto.pcr");
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[0], Button_Atoms); });
  kt::Script_Step([&] {
    Picture(Symmetry_Modes_Dialog_Id, "morvo_dialog_115");
    kt::Press_Button(Symmetry_Modes_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/modes_pto.pcr"}), 0);
  // Equal to the text saved before the session, so opening the page and leaving it with OK neither
  // loses nor rounds anything that the file holds.
  EXPECT_EQ(Read(root_ + "/modes_pto.pcr"), before);
}

// The pages no shipped file opens, on shipped files turned to their forms (the turned model
// saved and read again first): the background points of si's pattern (Nba 4, linear
// interpolation) and the conical moments of mag_k's magnetic phase (Jbt 5). OK without an edit
// writes the same file; Fix All and one tick reach the written file, the tick in blue, a fixed
// cell in black.
TEST_F(Morvo_Refinement, Background_Points_And_Conical_Pages) {
  // What differs between the two pages is kept in this record, functions included, while the loop
  // below runs the same sequence of sessions for both.
  struct Page_Case {
    const char* example;
    std::vector<const char*> files;
    std::function<void()> turn;                        // the model change, saved before the sessions
    std::vector<std::function<void()>> open;           // the steps that open the page from dialog 104
    int dialog, grid, box_column, box_row, fixed_row;  // the tick; a row whose value cell is fixed after
    std::function<void()> check;                       // on the written file read back
  };
  const Page_Case cases[] = {
      {"si",
       {"si.pcr", "si.dat"},
       [] {
         PCR_Pattern_Type& p = PCR_Patterns[1];
         p.Nba = 4;
         p.Nba_Sign = 1;
         // Gives four points at 40, 70, 100 and 130 with heights 121 to 124. The first alone gets
         // a non-zero code, so Fix All has something to clear.
         for (int i = 1; i <= 4; ++i) {
           p.Bkg_Pos[i] = 10.0f + 30.0f * static_cast<float>(i);
           p.GLB[13 + i] = 120.0f + static_cast<float>(i);
           p.GLB_Code[13 + i] = i == 1 ? 21.0f : 0.0f;
         }
       },
       {[] { kt::Press_Button(Pattern_Tab_Pages[0], Button_Background); }},
       Background_Points_Dialog_Id,
       Background_Points_Grid_Id,
       3,
       2,
       1,
       [] {
         // Row 2 was ticked, and point 2 has its height and code at index 13 + 2 = 15. Its
         // position must still be 10 + 30 * 2 = 70 and its height 120 + 2 = 122.
         const PCR_Pattern_Type& p = PCR_Patterns[1];
         ASSERT_EQ(p.Nba, 4);
         EXPECT_EQ(p.Bkg_Pos[2], 70.0f);
         EXPECT_EQ(p.GLB[15], 122.0f);
         EXPECT_NE(p.GLB_Code[15], 0.0f);
         // Index 14 is the point that was refined at the start, so a zero there proves that Fix
         // All reached the file; 16 and 17 were fixed all along.
         for (int k : {14, 16, 17}) EXPECT_EQ(p.GLB_Code[k], 0.0f) << k;
       }},
      {"mag_k",
       {"mag_k.pcr", "mag_k.dat"},
       [] { PCR_Phases[2].Jbt = 5; },
       {[] { kt::Choose_Tab(Refinement_Dialog_Id, 1093, Phase_Tab_Pages[1]); },
        [] { kt::Press_Button(Phase_Tab_Pages[1], Button_Atoms); }},
       Conical_Dialog_Id,
       1360,
       4,
       1,
       1,
       [] {
         // The absolute value is taken, so the check accepts the phase type with either sign.
         ASSERT_EQ(std::abs(PCR_Phases[2].Jbt), 5);
         const PCR_Atom_Type& a = PCR_Atoms[Atom_Offset(2) + 1];
         EXPECT_NE(a.Atom_Codes[1], 0.0f);  // x
         for (int k = 2; k <= 10; ++k) EXPECT_EQ(a.Atom_Codes[k], 0.0f) << k;
       }},
  };
  for (const Page_Case& c : cases) {
    SCOPED_TRACE(c.example);
    for (const char* f : c.files)
      if (!fs::exists(root_ + "/" + f)) fs::copy_file(Examples() / f, root_ + "/" + f);
    const std::string file = root_ + "/" + c.example + ".pcr";
    const std::string picture = "morvo_dialog_" + std::to_string(c.dialog);
    kt::Script_Begin();
    kt::Script_Step([&c] {
      // The model is changed inside the session, once the file has been loaded, and saved straight
      // away. The page can then be tested on a control file that really has this form.
      c.turn();
      kt::Choose_Menu(0, Menu_Save);
    });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
    ASSERT_EQ(Run({file}), 0);
    kt::Script_End();
    // A second plain save, now from the turned file as read back. The baseline thus comes from a
    // loaded model, just as in the sessions it is compared with, and not from the model altered in
    // memory.
    kt::Script_Begin();
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
    ASSERT_EQ(Run({file}), 0);
    kt::Script_End();
    const std::string before = Read(file);
    Read_Back(root_ + "/" + c.example);
    // The other phases' atoms, to be left as they are.
    std::vector<PCR_Atom_Type> atoms(PCR_Atoms.begin(),
                                     PCR_Atoms.begin() + Atom_Offset(PCR.Nph) + PCR_Phases[PCR.Nph].Nat + 1);

    bool shown = false;
    kt::Script_Begin();
    kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
    // The number of steps needed to reach the page differs: one button for the background, a phase
    // tab and then a button for the conical moments.
    for (const auto& step : c.open) kt::Script_Step(step);
    kt::Script_Step([&] {
      shown = kt::Dialog_Visible(c.dialog);
      Picture(c.dialog, picture);
      kt::Press_Button(c.dialog, kit::Id_OK);
    });
    kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
    ASSERT_EQ(Run({file}), 0);
    kt::Script_End();
    EXPECT_TRUE(shown);
    EXPECT_EQ(Read(file), before);

    int ticked = -1, fixed = -1;
    kt::Script_Begin();
    kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
    for (const auto& step : c.open) kt::Script_Step(step);
    // Fix All comes before the tick, each in its own step. In the other order the tick would be
    // cleared again and no refined parameter would be left to find in the file.
    kt::Script_Step([&c] { kt::Press_Button(c.dialog, 1343); });  // Fix All
    kt::Script_Step([&c] { kt::Click_Grid_Check_Box(c.dialog, c.grid, c.box_column, c.box_row); });
    kt::Script_Step([&] {
      ticked = kt::Grid_Cell_Foreground(c.dialog, c.grid, c.box_column - 1, c.box_row);
      // The fixed cell must not be the ticked one. For the points the rows differ, giving row 1,
      // column 2. For the conical page both are row 1, so the next value cell is taken: column 4 -
      // 1 + 2 = 5.
      fixed = kt::Grid_Cell_Foreground(c.dialog, c.grid, c.box_column - 1 + (c.fixed_row == c.box_row ? 2 : 0),
                                       c.fixed_row);
      Picture(c.dialog, picture + "_ticked");
      kt::Press_Button(c.dialog, kit::Id_OK);
    });
    kt::Script_Step([] { kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
    kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
    ASSERT_EQ(Run({file}), 0);
    kt::Script_End();
    EXPECT_EQ(ticked, Blue);
    EXPECT_EQ(fixed, Black);
    Read_Back(root_ + "/" + c.example);
    // A failed ASSERT inside check returns from that function alone, so the comparison of the
    // atoms below still runs.
    c.check();
    for (int ph = 1; ph <= PCR.Nph; ++ph) {
      // Fix All and the tick changed the codes of the conical phase, which check has already
      // looked at. In the background case no phase is left out, as that page has no business with
      // atoms.
      if (c.dialog == Conical_Dialog_Id && ph == 2) continue;
      for (int i = Atom_Offset(ph) + 1; i <= Atom_Offset(ph) + PCR_Phases[ph].Nat; ++i) {
        // The saved copy begins at element 0 of PCR_Atoms, so the same index i, counted from 1,
        // names the same atom in both.
        EXPECT_EQ(PCR_Atoms[i].Atom_Par, atoms[i].Atom_Par) << i;
        EXPECT_EQ(PCR_Atoms[i].Atom_Codes, atoms[i].Atom_Codes) << i;
      }
    }
  }
}

// A page of each kind (plain code grids, the loop of 194 and 199, a page with tabs, the atoms
// page, a magnetic atoms page), edited: Cancel and the close box close it leaving the model unmarked and the file
// as it was; OK closes it, marks the model changed and the edit reaches the file.
TEST_F(Morvo_Refinement, Edited_Page_Closed_By_Cancel_Close_Box_Or_OK) {
  constexpr int Refine_All = 1342;
  struct Page_Case {
    const char* Name;
    std::vector<const char*> Files;  // the control file first
    int Tab, Button, Page;
    std::function<void()> Edit;
  };
  // Control file, way to the page and one edit for each kind of page. The edit has to alter a code
  // that is saved, otherwise the OK case would find the file unchanged and fail.
  const std::vector<Page_Case> pages{
      {"instrument",
       {"pnma_xn.pcr"},
       Pattern_Tab_Pages[0],
       Button_Instrumental,
       Instrument_Dialog_Id,
       [] { kt::Press_Button(Instrument_Dialog_Id, Refine_All); }},
      {"profile",
       {"pnma_xn.pcr"},
       Phase_Tab_Pages[0],
       Button_Profile,
       Profile_Dialog_Id,
       [] { kt::Press_Button(Profile_Dialog_Id, Refine_All); }},
      {"intensities",
       {"nacl_sx_sim.pcr", "nacl_sx.int"},
       Phase_Tab_Pages[0],
       Button_Profile,
       Integrated_Intensities_Dialog_Id,
       [] { kt::Click_Grid_Check_Box(Integrated_Intensities_Dialog_Id, Intensity_Scale_Grid_Id, 6, 1); }},
      {"atoms",
       {"pnma_xn.pcr"},
       Phase_Tab_Pages[0],
       Button_Atoms,
       Atoms_Dialog_Id,
       [] { kt::Click_Grid_Check_Box(Atoms_Dialog_Id, Atoms_Grid_Id, 4, 1); }},
      {"moment coefficients",
       {"fr_fe.pcr", "fr_fe.int"},
       Phase_Tab_Pages[0],
       Button_Atoms,
       Moment_Coefficients_Dialog_Id,
       [] { kt::Click_Grid_Check_Box(Moment_Coefficients_Dialog_Id, Moment_Atoms_Grid_Id, 12, 1); }},
  };
  enum class Way { Cancel, Close_Box, OK };
  for (const Page_Case& c : pages) {
    for (const char* f : c.Files)
      if (!fs::exists(root_ + "/" + f)) fs::copy_file(Examples() / f, root_ + "/" + f);
    const std::string file = root_ + "/" + c.Files[0];
    // One baseline serves the three ways of closing, since the first two must leave the file as it
    // was.
    const std::string before = Saved_File(file);
    // OK has to be the last: it changes the file, and after it the comparison of the other two
    // with the baseline would no longer hold.
    for (const Way way : {Way::Cancel, Way::Close_Box, Way::OK}) {
      const std::string where = std::string(c.Name) + (way == Way::Cancel      ? ", Cancel"
                                                       : way == Way::Close_Box ? ", close box"
                                                                               : ", OK");
      bool open = false, open_after = true, changed_after = false;
      kt::Script_Begin();
      kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
      kt::Script_Step([&c] { kt::Press_Button(c.Tab, c.Button); });
      kt::Script_Step([&] {
        open = kt::Dialog_Visible(c.Page);
        // The mark is cleared after the page has opened and just before the edit, so what is read
        // later comes from the edit or from the closing of the page, not from earlier steps.
        Editor.Changed = false;
        c.Edit();
      });
      kt::Script_Step([&] {
        if (way == Way::Close_Box) kt::Close_Window(c.Page);
        else kt::Press_Button(c.Page, way == Way::OK ? kit::Id_OK : kit::Id_Cancel);
      });
      // Page and mark are looked at before the Refinement dialog is closed, so its own OK cannot
      // affect the reading.
      kt::Script_Step([&] {
        open_after = kt::Dialog_Visible(c.Page);
        changed_after = Editor.Changed;
        // The outer dialog is accepted and the file saved after Cancel and the close box too. An
        // edit that had slipped into the model would thus reach the file and fail the comparison
        // below.
        kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK);
      });
      kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
      kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
      ASSERT_EQ(Run({file}), 0) << where;
      kt::Script_End();
      EXPECT_TRUE(open) << where;
      EXPECT_FALSE(open_after) << where;
      // True is expected for OK alone. The other two cases also show that the edit by itself,
      // before the page is accepted, leaves the model unmarked.
      EXPECT_EQ(changed_after, way == Way::OK) << where;
      if (way == Way::OK) {
        EXPECT_NE(Read(file), before) << where;
      } else {
        EXPECT_EQ(Read(file), before) << where;
      }
    }
  }
}

}  // namespace
}  // namespace tarnvale::editor::window
