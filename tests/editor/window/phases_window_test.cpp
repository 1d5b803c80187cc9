// The Phases dialog of the main window's "Phases" button driven by scripted kit events: the
// fields of each phase, the coefficient radio buttons, Add and Delete, OK and the saved model;
// the dialog is saved as a picture (in morvo_pictures/ of the test's start directory).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "morvo_fixture.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "kit_types.h"
#include "menus.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/units.h"
#include "testing.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/pattern_contributions_window.h"
#include "window/phase_symmetry_window.h"
#include "window/phases_dialog_window.h"
#include "phases_dialog.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

// Each test copies an example into the fixture's directory, queues the user's actions as script
// steps, and then calls Run, which plays them through a whole editor session. The steps capture
// test variables by reference, so readings taken while a dialog is open are checked only after Run
// returns. Saved results are checked either as the text of the file or by Read_Back followed by a
// look at the model. Field and button numbers are the dialogs' resource ids, and the order of the
// steps matters, since each one acts on the state the step before it left.
class Morvo_Phases : public testing_support::Morvo_Directory {
 protected:
  Morvo_Phases() : Morvo_Directory("morvo_phases") {}
};

// Runs two sessions on the same file: the first only saves, the second opens the Phases dialog,
// presses OK and saves again. The two saved texts must be equal byte for byte.
TEST_F(Morvo_Phases, OK_Without_Edit_Keeps_The_File) {
  fs::copy_file(Examples() / "mix_x.pcr", root_ + "/mix_x.pcr");
  fs::copy_file(Examples() / "mix_x.dat", root_ + "/mix_x.dat");
  // The file as the editor writes it, before the dialog.
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/mix_x.pcr"}), 0);
  kt::Script_End();
  // The reference is the editor's own output, not the example as copied, so a difference in layout
  // between the example and the editor's writer cannot be blamed on the dialog.
  const std::string before = Read(root_ + "/mix_x.pcr");
  std::string coefficient, name;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Phases); });
  kt::Script_Step([&] {
    // WDialogGetString takes only a field number, so the dialog it reads from has to be selected
    // first.
    kit::WDialogSelect(Phases_Dialog);
    kit::WDialogGetString(1268, coefficient);
    kit::WDialogGetString(1239, name);
    kt::Press_Button(Phases_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/mix_x.pcr"}), 0);
  // The field's text may be padded on the left: "  233.77" has its first non-blank at 2 and gives
  // "233.77". A blank field gives npos, which substr would answer with an exception, so it is
  // mapped to "" and fails as an ordinary mismatch.
  EXPECT_EQ(coefficient.find_first_not_of(' ') == std::string::npos
                ? ""
                : coefficient.substr(coefficient.find_first_not_of(' ')),
            "233.77");
  EXPECT_FALSE(name.empty());
  EXPECT_EQ(Read(root_ + "/mix_x.pcr"), before);
}

// Walks from phase 1 to 2, adds phase 3, deletes it, and returns to phase 1 for the edits that OK
// stores. Each enabled state is read in the step after the press that should have changed it.
TEST_F(Morvo_Phases, Fields_Add_Delete_And_OK) {
  fs::copy_file(Examples() / "mix_x.pcr", root_ + "/mix_x.pcr");
  fs::copy_file(Examples() / "mix_x.dat", root_ + "/mix_x.dat");
  // Every flag starts as the opposite of what is expected below, so a step that never runs makes
  // its check fail.
  bool first_on = true, next_on = false, coefficient_on = true, after_add_next = true, after_delete_delete = false;
  std::string second_name;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Phases); });
  kt::Script_Step([&] {
    first_on = kt::Field_Enabled(Phases_Dialog, 1136);
    next_on = kt::Field_Enabled(Phases_Dialog, 1140);
    Picture(Phases_Dialog, "morvo_dialog_101");
    kt::Press_Button(Phases_Dialog, 1140);
  });
  kt::Script_Step([&] {
    kit::WDialogSelect(Phases_Dialog);
    kit::WDialogGetString(1239, second_name);
    kt::Press_Button(Phases_Dialog, 1205);  // calculated automatically
  });
  kt::Script_Step([&] {
    coefficient_on = kt::Field_Enabled(Phases_Dialog, 1268);
    // This leaves phase 2 without an OK, so the radio button clicked there must not reach the
    // model; the ATZ check at the end relies on it.
    kt::Press_Button(Phases_Dialog, 1138);  // Add: phase 3
  });
  kt::Script_Step([&] {
    // The added phase is now shown and is the last one, so Next is expected to be off.
    after_add_next = kt::Field_Enabled(Phases_Dialog, 1140);
    kt::Press_Button(Phases_Dialog, 1139);  // and delete it again
  });
  kt::Script_Step([&] {
    // Two phases are left after the deletion, so Delete is expected to stay on.
    after_delete_delete = kt::Field_Enabled(Phases_Dialog, 1139);
    // The edits that follow go to the phase shown, so this press is what makes them land in phase
    // 1.
    kt::Press_Button(Phases_Dialog, 1136);  // First
  });
  kt::Script_Step([] {
    kt::Type_Into_Field(Phases_Dialog, 1239, "Halite edited");
    kt::Choose_Option(Phases_Dialog, 1270, 4);
    kt::Type_Into_Field(Phases_Dialog, 1268, "50.25");
    kt::Press_Button(Phases_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/mix_x.pcr"}), 0);
  EXPECT_FALSE(first_on);
  EXPECT_TRUE(next_on);
  EXPECT_FALSE(coefficient_on);
  EXPECT_FALSE(after_add_next);
  EXPECT_TRUE(after_delete_delete);
  // Read_Back takes the name without its extension. The checks after it are meant for what was
  // saved, not for what the session left in memory.
  Read_Back(root_ + "/mix_x");
  ASSERT_EQ(PCR.Nph, 2);
  EXPECT_EQ(PCR_Phases[1].Phase_Name, "Halite edited");
  // Entry 4 of the list was chosen and Jbt 2 is expected: the position in the list is not the
  // stored value.
  EXPECT_EQ(PCR_Phases[1].Jbt, 2);
  EXPECT_FLOAT_EQ(PCR_Phases[1].ATZ, 50.25f);
  // The name read from the dialog before Add and Delete must still be there, which shows that the
  // deletion took phase 3 and not phase 2.
  EXPECT_EQ(PCR_Phases[2].Phase_Name, second_name);
  EXPECT_NEAR(PCR_Phases[2].ATZ, 224.684f, 1e-3);  // the radio clicked on phase 2 was never stored
}

// The dialog's title names the phase shown, and its note says what OK stores and which phase's
// typing a move to another phase dropped: the name typed on phase 1, then Next; Previous with
// nothing typed leaves the rule alone.
TEST_F(Morvo_Phases, Title_Names_The_Phase_And_The_Note_Says_What_A_Move_Dropped) {
  fs::copy_file(Examples() / "mix_x.pcr", root_ + "/mix_x.pcr");
  fs::copy_file(Examples() / "mix_x.dat", root_ + "/mix_x.dat");
  std::vector<std::string> titles, notes;
  // Records the title and note at the start of a step, before that step types or presses anything,
  // so entry k shows what the previous press led to.
  const auto seen = [&] {
    titles.push_back(kt::Dialog_Title(Phases_Dialog));
    std::string note;
    kit::WDialogSelect(Phases_Dialog);
    kit::WDialogGetString(1284, note);
    notes.push_back(note);
  };
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Phases); });
  kt::Script_Step([&] {
    seen();
    kt::Type_Into_Field(Phases_Dialog, 1239, "Halite typed");
    kt::Press_Button(Phases_Dialog, 1140);
  });
  kt::Script_Step([&] {
    seen();
    kt::Press_Button(Phases_Dialog, 1137);
  });
  kt::Script_Step([&] {
    seen();
    kt::Press_Button(Phases_Dialog, kit::Id_Cancel);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/mix_x.pcr"}), 0);
  EXPECT_EQ(titles, (std::vector<std::string>{"Phase Information: Phase 1", "Phase Information: Phase 2",
                                              "Phase Information: Phase 1"}));
  const std::string rule = Phases_Rule_Note;
  // Only the first move had typing to drop. Going back from phase 2, where nothing was typed,
  // brings the plain rule again.
  EXPECT_EQ(notes, (std::vector<std::string>{rule,
                                             "What was typed for phase 1 was dropped: OK stores the name, "
                                             "calculation and coefficient of the phase shown",
                                             rule}));
}

// The contribution dialog of the Phases dialog's button: it opens on the first pattern the phase
// contributes to, a tab change stores the page left, and OK stores the pages shown.
TEST_F(Morvo_Phases, Pattern_Contributions_From_The_Phases_Dialog) {
  fs::copy_file(Examples() / "pnma_xn.pcr", root_ + "/pnma_xn.pcr");
  for (const char* data : {"pnma_x.dat", "pnma_n.dat"}) fs::copy_file(Examples() / data, root_ + "/" + data);
  bool files_before = true, files_after = false, tab3 = true;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Phases); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, 1283); });
  kt::Script_Step([&] {
    files_before = kt::Field_Enabled(Contributions_First_Page, 1286);
    // The pages have consecutive ids, so + 2 is the third page, which is expected to be off for
    // this example.
    tab3 = kt::Field_Enabled(Contributions_First_Page + 2, 1300);
    kt::Choose_Option(Contributions_First_Page, 1307, 5);  // numerical profile
  });
  kt::Script_Step([&] {
    files_after = kt::Field_Enabled(Contributions_First_Page, 1286);
    Picture(Contributions_Dialog, "morvo_dialog_168");
    // The numerical choice served only to switch field 1286 on. Choosing entry 1 before the tab
    // change makes 1 the value that leaving the page must store.
    kt::Choose_Option(Contributions_First_Page, 1307, 1);  // Lorentzian
    kt::Choose_Tab(Contributions_Dialog, 1170, Contributions_First_Page + 1);
  });
  kt::Script_Step([] { kt::Choose_Option(Contributions_First_Page + 1, 1307, 6); });  // Pearson VII
  kt::Script_Step([] { kt::Press_Button(Contributions_Dialog, kit::Id_OK); });
  int npr1 = -9, npr2 = -9;
  // Read after the contribution dialog's OK but before the Phases dialog's OK, so it shows that
  // the former has already put both values into the model. The start value -9 matches neither
  // expected result.
  kt::Script_Step([&] {
    npr1 = PCR_Phases[1].Npr[1];
    npr2 = PCR_Phases[1].Npr[2];
    kt::Press_Button(Phases_Dialog, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/pnma_xn.pcr"}), 0);
  EXPECT_EQ(npr1, 1);
  EXPECT_EQ(npr2, 6);
  EXPECT_FALSE(files_before);
  EXPECT_TRUE(files_after);
  EXPECT_FALSE(tab3);
  Read_Back(root_ + "/pnma_xn");
  EXPECT_EQ(PCR_Phases[1].Npr[1], 1);
  EXPECT_EQ(PCR_Phases[1].Npr[2], 6);
  EXPECT_EQ(PCR_Phases[1].Contrib[1], 1);
  EXPECT_EQ(PCR_Phases[1].Contrib[2], 1);
}

// The symmetry dialog of the Phases dialog's "Symmetry" button: an OK without an edit keeps the
// file; a second operator with its magnetic rotation typed into the grids, saved and read back.
TEST_F(Morvo_Phases, Symmetry_Operators_Typed_And_Saved) {
  // Three sessions run on one file: a plain save for the reference text, an OK without edits that
  // must reproduce it, and the typed operators.
  fs::copy_file(Examples() / "mag_k.pcr", root_ + "/mag_k.pcr");
  fs::copy_file(Examples() / "mag_k.dat", root_ + "/mag_k.dat");
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/mag_k.pcr"}), 0);
  kt::Script_End();
  const std::string before = Read(root_ + "/mag_k.pcr");
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Phases); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, 1140); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, 1232); });
  kt::Script_Step([&] {
    Picture(Symmetry_Dialog_Id, "morvo_dialog_148");
    kt::Press_Button(Symmetry_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/mag_k.pcr"}), 0);
  kt::Script_End();
  EXPECT_EQ(Read(root_ + "/mag_k.pcr"), before);
  bool rotations_tab = false, automatic = true;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Phases); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, 1140); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, 1232); });
  kt::Script_Step([&] {
    automatic = kt::Field_Enabled(Symmetry_Dialog_Id, Automatic_Button);
    kt::Choose_Tab(Symmetry_Dialog_Id, Symmetry_Tabs, Operators_Page);
    // The count is raised first, in a step of its own, so that the grids are set for two operators
    // before their cells are edited.
    kt::Type_Into_Field(Operators_Page, Operator_Count_Field, "2");
  });
  kt::Script_Step([&] {
    kt::Edit_Grid_Cell(Operators_Page, Operator_Grid, 5, 1, "-x,-y,z");
    kt::Choose_Tab(Symmetry_Dialog_Id, Symmetry_Tabs, Rotations_Page);
  });
  kt::Script_Step([&] {
    rotations_tab = kt::Field_Enabled(Rotations_Page, Magnetic_Grid);
    // Edit_Grid_Cell takes the column before the row: these two calls fill columns 2 and 3 of row
    // 2, the rotation and its phase for the second operator.
    kt::Edit_Grid_Cell(Rotations_Page, Magnetic_Grid, 2, 2, "-u,-v,w");
    kt::Edit_Grid_Cell(Rotations_Page, Magnetic_Grid, 3, 2, "0.5");
    Picture(Symmetry_Dialog_Id, "morvo_dialog_148_rotations");
    kt::Press_Button(Symmetry_Dialog_Id, kit::Id_OK);
  });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  ASSERT_EQ(Run({root_ + "/mag_k.pcr"}), 0);
  EXPECT_FALSE(automatic);
  EXPECT_TRUE(rotations_tab);
  Read_Back(root_ + "/mag_k");
  const Magnetic_Phase_Model& m = PCR_Phases[2].Magnetic;
  EXPECT_EQ(PCR_Phases[2].Isy, -1);
  EXPECT_EQ(m.Nsym, 2);
  // Two operators with a SYMM and an MSYM line each make 4 texts, counted from 1, so the second
  // operator has entries 3 and 4. The assertion stops the test before those are indexed if the
  // count differs.
  ASSERT_EQ(m.N_Mag_Group_Text, 4);
  EXPECT_EQ(m.Mag_Group_Text[3], "SYMM -x,-y,z");
  // The phase typed as "0.5" comes back with three decimals, joined to the rotation by a comma.
  EXPECT_EQ(m.Mag_Group_Text[4], "MSYM -u,-v,w, 0.500");
}

}  // namespace
}  // namespace tarnvale::editor::window
