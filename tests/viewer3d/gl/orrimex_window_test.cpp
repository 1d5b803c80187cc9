// The viewer's window driven by scripts of kit events on a small scene of the tests: Close and
// Save, the Delete buttons, the dialogs, continuous reading, the editor and the moment list, the
// colour chooser; and the program started as a process. The whole session on the shipped scene
// (drags, an atom inserted, Save as, Export Graphics, Exit) runs as a process of its own in
// orrimex_session_test.cpp.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "../../common/tool_process.h"
#include "atoms.h"
#include "dialogs.h"
#include "kit_types.h"
#include "menus.h"
#include "opengl.h"
#include "scene_drawing.h"
#include "scene_geometry.h"
#include "scene_reader.h"
#include "testing.h"
#include "viewer_dialogs.h"
#include "viewer_main.h"
#include "viewer_resources.h"

namespace orrimex {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

class Orrimex_Window : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    dir_ = quellix::testing_support::Unique_Temp_Path("orrimex_window", "");
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "viewer3d" / "single_site.orx", dir_ + "/site.orx");
    Reset_Scene();
  }
  void TearDown() override {
    kt::Script_End();
    fs::current_path(previous_);
    fs::remove_all(dir_);
    Reset_Scene();
    // The lamp and highlight the dialogs changed, back to their start values for the next test.
    Lamp_Position = {0, 0, 50, 0};
    Lamp_Diffuse = {0.9f, 0.9f, 0.9f, 1.0f};
    Specular_Colour = {1, 1, 1, 1};
    Shininess = 80;
  }
  int Run(const std::vector<std::string>& arguments) {
    std::vector<std::string> words = {"orrimex"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    return Viewer_Main(static_cast<int>(words.size()), argv.data());
  }
  // The steps of Exit for a scene changed since it was read: the question answered (2: No).
  static void Exit_Answering(int answer = 2) {
    kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Exit); });
    kt::Script_Step([answer] {
      if (kt::Box_Open()) kt::Answer_Box(answer);
    });
  }
  fs::path previous_;
  std::string dir_;
};

TEST(Orrimex_Shell, CommandLineNames) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"run", "run.orx"},       {"\"my scene\"", "my scene.orx"}, {"  \"a b.orx\"", "a b.orx"},
               {"SITE.XTD", "SITE.XTD"}, {"x.Orx.bak", "x.Orx.bak"},       {"", ""}};
  for (const auto& c : cases) EXPECT_EQ(Command_Line_File_Name(c.in), c.out) << c.in;
}

TEST_F(Orrimex_Window, CloseClearsTheNameSoSaveAsksForOne) {
  std::string name_after_close = "?";
  bool chooser_opened = false;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Close); });
  kt::Script_Step([] { kt::Answer_Box(2); });
  kt::Script_Step([&] {
    name_after_close = Viewer_State.file_name;
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    // Save without a name asks for one; cancelled, nothing is written.
    chooser_opened = true;
    kt::Answer_File("");
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Exit); });
  ASSERT_EQ(Run({dir_ + "/site.orx"}), 0);
  EXPECT_EQ(name_after_close, "");
  EXPECT_TRUE(chooser_opened);
  std::ifstream in(dir_ + "/site.orx");
  std::string first;
  std::getline(in, first);
  EXPECT_EQ(first, "! One strontium site alone in its box, for the window tests of the viewer");
}

// Polyhedra are made from the scene file only: their menu item is greyed, the other items of the
// Crystal Structure menu are not.
TEST_F(Orrimex_Window, ThePolyhedraItemIsGreyed) {
  int polyhedra = -1, bonds = -1;
  kt::Script_Begin();
  kt::Script_Step([&] {
    polyhedra = kit::WMenuGetState(Cmd_Polyhedra, kit::Item_Enabled);
    bonds = kit::WMenuGetState(Cmd_Bonds, kit::Item_Enabled);
    kt::Choose_Menu(0, Cmd_Exit);
  });
  ASSERT_EQ(Run({dir_ + "/site.orx"}), 0);
  EXPECT_EQ(polyhedra, 0);
  EXPECT_EQ(bonds, 1);
}

// The Delete button of the atom page and that of the magnetic-phase dialog share a number:
// the atom page deletes the selected atom and leaves the propagation vectors alone.
TEST_F(Orrimex_Window, DeleteOnTheAtomPageDeletesTheAtom) {
  std::ofstream(dir_ + "/mag.orx") << "CELL 4 4 4 90 90 90\nATOM Fe1 Fe 0 0 0\nATOM O1 O 0.5 0 0\n{\nLATTICE P\n"
                                      "K 0.5 0 0\nSYMM x,y,z\nMSYM u,v,w,0\nMATOM Fe1 Fe 0 0 0\n"
                                      "SKP 1 1 1 0 0 0 0 0 0\n}\n";
  std::size_t atoms_after = 0, vectors_after = 0;
  std::size_t vectors_after_k_delete = 9;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Atoms); });
  kt::Script_Step([] { kt::Choose_Option(Atom_Dialog, 1069, 1); });
  kt::Script_Step([] { kt::Press_Button(Atom_Display_Page, 1112); });
  kt::Script_Step([&] {
    atoms_after = Scene_Atoms.size();
    vectors_after = Magnetic_Setup ? Magnetic_Setup->propagation_vectors.size() : 0;
    kt::Choose_Menu(0, Cmd_K_Vectors);
  });
  kt::Script_Step([] { kt::Choose_Option(Magnetic_Phase_Dialog, 1113, 1); });
  kt::Script_Step([] { kt::Press_Button(Magnetic_Phase_Dialog, 1112); });
  kt::Script_Step([&] { vectors_after_k_delete = Magnetic_Setup ? Magnetic_Setup->propagation_vectors.size() : 9; });
  Exit_Answering();
  ASSERT_EQ(Run({dir_ + "/mag.orx"}), 0);
  EXPECT_EQ(atoms_after, 1u);
  EXPECT_EQ(vectors_after, 1u);
  EXPECT_EQ(vectors_after_k_delete, 0u);
  ASSERT_EQ(Scene_Atoms.size(), 1u);
  EXPECT_EQ(Scene_Atoms[0].label, "O1");
}

// Box, lamp and graphics dialogs change the drawing; continuous reading takes a file that
// another program rewrote, until its check box is cleared.
TEST_F(Orrimex_Window, DialogsAndContinuousReading) {
  std::array<float, 6> box{};
  std::array<float, 4> lamp{};
  int shininess = 0;
  std::size_t atoms_while_reading = 0, atoms_after_stop = 9;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Box); });
  kt::Script_Step([] { kt::Type_Into_Field(Box_Dialog, 1017, "2.5"); });
  kt::Script_Step([&] {
    box = Scene_Box.value_or(std::array<float, 6>{});
    kt::Choose_Menu(0, Cmd_Lamp);
  });
  kt::Script_Step([] { kt::Type_Into_Field(Lamp_Dialog, 1189, "10"); });
  kt::Script_Step([] { kt::Press_Button(Lamp_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Graphics); });
  kt::Script_Step([] { kt::Move_Track_Bar(Graphics_Dialog, 1175, 12); });
  kt::Script_Step([&] {
    lamp = Lamp_Position;
    shininess = Shininess;
    kt::Click_Check_Box(View_Panel, Panel_Continuous);
  });
  kt::Script_Step([&] {
    std::ofstream(dir_ + "/site.orx", std::ios::app) << "ATOM O1 O 0.45 0.5 0.5\n";
    kt::Idle(200);
  });
  kt::Script_Step([&] {
    atoms_while_reading = Scene_Atoms.size();
    kt::Click_Check_Box(View_Panel, Panel_Continuous);
  });
  kt::Script_Step([&] {
    std::ofstream(dir_ + "/site.orx", std::ios::app) << "ATOM O2 O 0.55 0.5 0.5\n";
    kt::Idle(100);
  });
  kt::Script_Step([&] { atoms_after_stop = Scene_Atoms.size(); });
  Exit_Answering();
  ASSERT_EQ(Run({dir_ + "/site.orx"}), 0);
  EXPECT_FLOAT_EQ(box[1], 2.5f);
  EXPECT_FLOAT_EQ(lamp[0], 10.0f);
  EXPECT_EQ(shininess, 12);
  EXPECT_EQ(atoms_while_reading, 2u);
  EXPECT_EQ(atoms_after_stop, 2u);
}

// Edit opens one editor window at a time, and Save refuses the file while it is open there; the
// moment list is shown from a temporary file of its own, removed at the end, not from temp.dat.
TEST_F(Orrimex_Window, EditorWindowAndMomentList) {
  int editor_first = 0, editor_second = -1, list_window = 0;
  bool refused = false;
  std::string list_file, list_text;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Edit); });
  kt::Script_Step([&] {
    editor_first = Viewer_State.editor_window;
    kt::Choose_Menu(0, Cmd_Edit);
  });
  kt::Script_Step([&] {
    editor_second = Viewer_State.editor_window;
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([&] {
    refused = kt::Box_Open() && kt::Box_Text().find("The file is being edited!") != std::string::npos;
    kt::Answer_Box(1);
  });
  kt::Script_Step([&] { kt::Close_Window(editor_first); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_List_Moments); });
  kt::Script_Step([&] {
    list_window = Viewer_State.child_window;
    if (!Viewer_State.moment_lists.empty()) {
      list_file = Viewer_State.moment_lists.back();
      list_text = quellix::testing_support::Read_Text_File(list_file);
    }
    kt::Choose_Menu(0, Cmd_Exit);
  });
  ASSERT_EQ(Run({dir_ + "/site.orx"}), 0);
  EXPECT_GT(editor_first, 0);
  EXPECT_EQ(editor_second, editor_first);
  EXPECT_TRUE(refused);
  EXPECT_GT(list_window, 0);
  EXPECT_NE(list_window, editor_first);
  EXPECT_EQ(list_text, "No moments found\n");
  EXPECT_EQ(fs::path(list_file).parent_path(), fs::temp_directory_path());
  EXPECT_FALSE(fs::exists(list_file));
  EXPECT_FALSE(fs::exists(dir_ + "/temp.dat"));
}

// Lines the reader refused are shown to the user after an Open.
TEST_F(Orrimex_Window, RefusedLinesAreShownAfterOpen) {
  std::string k_lines = "{\nLATTICE P\n";
  for (int i = 0; i < 25; ++i) k_lines += "K 0 0 0\n";
  std::ofstream(dir_ + "/many.orx") << k_lines << "}\n";
  std::string text;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Open); });
  kt::Script_Step([&] { kt::Answer_File(dir_ + "/many.orx"); });
  kt::Script_Step([&] {
    text = kt::Box_Open() ? kt::Box_Text() : "";
    kt::Answer_Box(1);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Exit); });
  ASSERT_EQ(Run({dir_ + "/site.orx"}), 0);
  EXPECT_NE(text.find("More than 24 propagation vectors"), std::string::npos) << text;
}

// The symmetry, cell, bond and propagation-vector dialogs change the scene.
TEST_F(Orrimex_Window, SymmetryCellBondAndVectorDialogs) {
  int multiplicity = 0;
  float a = 0;
  std::string k_entry;
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Symmetry); });
  kt::Script_Step([] { kt::Type_Into_Field(Symmetry_Dialog, 1008, "F m -3 m"); });
  kt::Script_Step([] { kt::Press_Button(Symmetry_Dialog, kit::Id_OK); });
  kt::Script_Step([&] {
    multiplicity = Scene_Space_Group ? Scene_Space_Group->Multiplicity : 0;
    kt::Choose_Menu(0, Cmd_Lattice);
  });
  kt::Script_Step([] { kt::Type_Into_Field(Cell_Dialog, 1029, "4.5"); });
  kt::Script_Step([] { kt::Press_Button(Cell_Dialog, kit::Id_OK); });
  kt::Script_Step([&] {
    a = Scene_Cell ? Scene_Cell->a : 0;
    kt::Choose_Menu(0, Cmd_Bonds);
  });
  kt::Script_Step([] { kt::Choose_Option(Bond_Dialog, 1139, 1); });
  kt::Script_Step([] { kt::Click_Check_Box(Bond_General_Page, 1145); });
  kt::Script_Step([] { kt::Type_Into_Field(Bond_General_Page, 1168, "Sr1"); });
  kt::Script_Step([] { kt::Type_Into_Field(Bond_General_Page, 1169, "Sr1"); });
  kt::Script_Step([] { kt::Type_Into_Field(Bond_General_Page, 1149, "0"); });
  kt::Script_Step([] { kt::Type_Into_Field(Bond_General_Page, 1150, "3.5"); });
  kt::Script_Step([] { kt::Press_Button(Bond_Dialog, 1142); });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_K_Vectors); });
  kt::Script_Step([] { kt::Type_Into_Field(Magnetic_Phase_Dialog, 1117, "0.5"); });
  kt::Script_Step([] { kt::Press_Button(Magnetic_Phase_Dialog, 1120); });
  kt::Script_Step([&] {
    kit::WDialogSelect(Magnetic_Phase_Dialog);
    kit::WDialogPutOption(1113, 1);
    int selected = 0;
    kit::WDialogGetMenu(1113, selected, &k_entry);
    kit::WDialogSelect(View_Panel);
  });
  Exit_Answering();
  ASSERT_EQ(Run({dir_ + "/site.orx"}), 0);
  EXPECT_EQ(multiplicity, 192);
  EXPECT_FLOAT_EQ(a, 4.5f);
  ASSERT_EQ(Scene_Bonds.size(), 1u);
  EXPECT_FALSE(Scene_Bonds[0].by_species);
  EXPECT_FLOAT_EQ(Scene_Bonds[0].maximum, 3.5f);
  ASSERT_TRUE(Magnetic_Setup);
  ASSERT_EQ(Magnetic_Setup->propagation_vectors.size(), 1u);
  EXPECT_FLOAT_EQ(Magnetic_Setup->propagation_vectors[0][0], 0.5f);
  EXPECT_EQ(std::string(k_entry.substr(0, 25)), " 1-   0.500  0.000  0.000");
}

// Insert adds the bond rule the pages describe, also while the rule inserted before is selected
// (the list selects it after an Insert), but not the selected rule again; Exit offers the rules
// not yet saved, and Cancel keeps the program open.
TEST_F(Orrimex_Window, InsertAddsTheDescribedBondAndExitOffersItForSaving) {
  std::vector<std::size_t> rules;
  bool box_at_exit = false, open_after_cancel = false, box_after_save = false;
  const auto rule = [](const char* maximum) {
    kt::Script_Step([] { kt::Click_Check_Box(Bond_General_Page, 1145); });  // by labels
    kt::Script_Step([] { kt::Type_Into_Field(Bond_General_Page, 1168, "Sr1"); });
    kt::Script_Step([] { kt::Type_Into_Field(Bond_General_Page, 1169, "Sr1"); });
    kt::Script_Step([maximum] { kt::Type_Into_Field(Bond_General_Page, 1150, maximum); });
  };
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Bonds); });
  rule("3.5");
  kt::Script_Step([] { kt::Press_Button(Bond_Dialog, 1142); });
  rule("4.2");
  kt::Script_Step([&] {
    rules.push_back(Scene_Bonds.size());
    kt::Press_Button(Bond_Dialog, 1142);
  });
  kt::Script_Step([&] {
    rules.push_back(Scene_Bonds.size());
    kt::Press_Button(Bond_Dialog, 1142);  // the pages show the rule just inserted: nothing new
  });
  kt::Script_Step([&] {
    rules.push_back(Scene_Bonds.size());
    kt::Choose_Menu(0, Cmd_Exit);
  });
  kt::Script_Step([&] {
    box_at_exit = kt::Box_Open() && kt::Box_Title() == "Save";
    if (kt::Box_Open()) kt::Answer_Box(3);
  });
  kt::Script_Step([&] {
    open_after_cancel = !kt::Box_Open() && kt::Window_Exists(0);
    kt::Choose_Menu(0, Cmd_Save);
  });
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Exit); });
  kt::Script_Step([&] {
    box_after_save = kt::Box_Open();  // runs only while the program still waits
    if (box_after_save) kt::Answer_Box(2);
  });
  ASSERT_EQ(Run({dir_ + "/site.orx"}), 0);
  EXPECT_EQ(rules, (std::vector<std::size_t>{1, 2, 2}));
  EXPECT_TRUE(box_at_exit);
  EXPECT_TRUE(open_after_cancel);
  EXPECT_FALSE(box_after_save);
  int bonds = 0;
  std::ifstream in(dir_ + "/site.orx");
  for (std::string line; std::getline(in, line);) bonds += line.rfind("BOND ", 0) == 0;
  EXPECT_EQ(bonds, 2);
}

TEST_F(Orrimex_Window, CancelledColourChooserKeepsTheBackground) {
  Colour after{};
  kt::Script_Begin();
  kt::Script_Step([] { kt::Choose_Menu(0, Cmd_Background); });
  kt::Script_Step([] { kt::Answer_Colour(-1); });
  kt::Script_Step([&] {
    after = Background_Colour;
    kt::Choose_Menu(0, Cmd_Background);
  });
  kt::Script_Step([] { kt::Answer_Colour(0x0000FF); });
  Exit_Answering();
  ASSERT_EQ(Run({dir_ + "/site.orx"}), 0);
  EXPECT_EQ(after, (Colour{0.9f, 0.9f, 0.9f, 1.0f}));
  EXPECT_EQ(Background_Colour, (Colour{255.0f / 256, 0, 0, 1.0f}));  // red, alpha kept
}

TEST_F(Orrimex_Window, RunsAsAProcess) {
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    execl(ORRIMEX_EXE, ORRIMEX_EXE, "site.orx", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Without input the program waits for events: it is ended from outside after its start.
  usleep(2600000);  // past the two seconds of the splash
  int status = 0;
  EXPECT_EQ(waitpid(pid, &status, WNOHANG), 0) << "the program ended by itself";
  kill(pid, SIGTERM);
  waitpid(pid, &status, 0);
  EXPECT_TRUE(WIFSIGNALED(status));
}

}  // namespace
}  // namespace orrimex
