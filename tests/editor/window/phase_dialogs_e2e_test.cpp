// End to end: a whole session of the editor as its own process on a copy of an example. The
// scripted user adds a second phase in the Phases dialog, gives it its space group in the
// Symmetry dialog, its contribution to the pattern and one atom, adds a distance restraint and
// ties two atom values of the first phase in one constraint relation, saves and exits. The
// refinement program run as a process on the saved file refines the two values as one parameter
// (their shifts equal) and lists the restraint. The process is this test program run again on
// the child test below (the editor's main routine with the kit's script as the user).
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "atoms_page.h"
#include "code_cells.h"
#include "code_groups.h"
#include "dialogs.h"
#include "editor_state.h"
#include "file_commands.h"
#include "grids.h"
#include "kit_types.h"
#include "menus.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "refinement_dialog.h"
#include "restraints_dialog.h"
#include "system/units.h"
#include "testing.h"
#include "window/constraints_dialog_window.h"
#include "window/morvo_main.h"
#include "window/morvo_resources.h"
#include "window/pattern_contributions_window.h"
#include "window/phase_symmetry_window.h"
#include "window/phases_dialog_window.h"
#include "window/restraints_dialog_window.h"

namespace tarnvale::editor::window {
namespace {

namespace fs = std::filesystem;
namespace kt = kit::testing;

constexpr int Add_Phase = 1138, Phase_Name = 1239, Contributes = 1300;

std::string Read(const fs::path& name) {
  std::ifstream in(name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void Load(const std::string& code) {
  Editor = Editor_State{};
  Editor.Code_File = code;
  ASSERT_TRUE(Load_Control_File()) << code;
}

// The entry of an atom value in the atomic page's list of the loaded model, and its full name.
int Entry_Of(const std::string& name, std::string& full) {
  Count_Codes_In_Group("xl");
  const quellix::Slot_Vector<std::string> list = Group_Parameter_List("xl");
  for (int e = 1; e <= list.Last(); ++e)
    if (list[e].rfind(name, 0) == 0) {
      full = list[e].substr(0, list[e].find_last_not_of(' ') + 1);
      return e;
    }
  return 0;
}

TEST(Morvo_Phase_Dialogs, Child) {
  if (std::getenv("MORVO_E2E_SESSION") == nullptr)
    GTEST_SKIP() << "run by Morvo_Phase_Dialogs.Restraint_And_Relation_Reach_The_Refinement";
  // The entries of B of O1 and O2 in the relation dialog's list, as the example has them.
  Load("run");
  std::string name1, name2;
  const int o1 = Entry_Of("Biso_O1", name1), o2 = Entry_Of("Biso_O2", name2);
  ASSERT_TRUE(o1 > 0 && o2 > 0);
  Free_Group_Parameter_Lists();
  quellix::system::Close_All_Units();
  Editor = Editor_State{};

  kt::Script_Begin();
  // A second phase: named, its space group through the Symmetry dialog, its contribution to the
  // pattern.
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Phases); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, Add_Phase); });
  kt::Script_Step([] {
    kt::Type_Into_Field(Phases_Dialog, Phase_Name, "Impurity");
    kt::Press_Button(Phases_Dialog, 1232);
  });
  kt::Script_Step([] { kt::Type_Into_Field(Symmetry_Dialog_Id, Symbol_Field, "F m -3 m"); });
  kt::Script_Step([] { kt::Press_Button(Symmetry_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, 1283); });
  // Ticked: an added phase starts without contributions, and its profile block is written only
  // for a pattern it contributes to.
  kt::Script_Step([] { kt::Click_Check_Box(Contributions_First_Page, Contributes); });
  kt::Script_Step([] { kt::Press_Button(Contributions_Dialog, kit::Id_OK); });
  kt::Script_Step([] { kt::Press_Button(Phases_Dialog, kit::Id_OK); });
  // Its one atom, all values fixed, on the atoms page of its refinement tab.
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Refinement); });
  kt::Script_Step([] { kt::Choose_Tab(Refinement_Dialog_Id, 1093, Phase_Tab_Pages[1]); });
  kt::Script_Step([] { kt::Press_Button(Phase_Tab_Pages[1], Button_Atoms); });
  kt::Script_Step([] { kt::Type_Into_Field(Atoms_Dialog_Id, Atoms_Count_Spinner, "1"); });
  kt::Script_Step([] {
    const struct {
      int Column;
      const char* Text;
    } cells[] = {{1, "Ca"}, {2, "CA"}, {3, "0"}, {5, "0"}, {7, "0"}, {9, "0.5"}, {11, "0.02083"}};
    for (const auto& c : cells) kt::Edit_Grid_Cell(Atoms_Dialog_Id, Atoms_Grid_Id, c.Column, 1, c.Text);
  });
  kt::Script_Step([] { kt::Press_Button(Atoms_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] {
    // The scale, widths and cell of the new phase: the profile page of the refinement tab has no
    // window yet, so the session puts them into the model as that page would.
    const int ph = 2, p = 1;
    PAR(ph, 1, p) = 2.0e-5f;
    PAR(ph, 3, p) = 0.004f;
    PAR(ph, 4, p) = -0.006f;
    PAR(ph, 5, p) = 0.008f;
    PCR_Phase_Type& f = PCR_Phases[ph];
    for (int k = 1; k <= 6; ++k) f.Cell_Pattern(k, p) = PAR(ph, 5 + k, p) = k <= 3 ? 4.1f : 90.0f;
    kt::Press_Button(Refinement_Dialog_Id, kit::Id_OK);
  });
  // A distance restraint Ti - O1 in the first phase.
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Restraints); });
  kt::Script_Step([] {
    kt::Choose_Tab(Restraints_Dialog_Id, Restraints_Tabs, Distance_Page);
    kt::Type_Into_Field(Distance_Page, Distance_Count, "1");
  });
  kt::Script_Step([] {
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 1, 1, "Ti");
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 2, 1, "O1");
    kit::WDialogSelect(Distance_Page);
    kit::WGridPutCellOption(Distance_Grid, 3, 1, Rotation_Entry(1));
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 5, 1, "0 0 0");
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 6, 1, "1.95");
    kt::Edit_Grid_Cell(Distance_Page, Distance_Grid, 7, 1, "0.02");
    kt::Press_Button(Restraints_Dialog_Id, kit::Id_OK);
  });
  // B of O1 and B of O2 in one relation.
  kt::Script_Step([] { kt::Press_Button(Main_Dialog, Button_Constraints); });
  kt::Script_Step([] {
    kt::Choose_Tab(Constraints_Dialog_Id, Constraints_Tabs, Constraint_Page_Dialogs[1]);
    kt::Press_Button(Constraints_Dialog_Id, New_Relation_Button);
  });
  kt::Script_Step([o1] { kt::Choose_Option(Factor_Dialog_Id, Factor_List, o1); });
  kt::Script_Step([] { kt::Press_Button(Factor_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] {
    kt::Choose_Tree_Node(Constraint_Page_Dialogs[1], Constraint_Trees[1], 1);
    kt::Press_Button(Constraints_Dialog_Id, Add_Member_Button);
  });
  kt::Script_Step([o2] { kt::Choose_Option(Factor_Dialog_Id, Factor_List, o2); });
  kt::Script_Step([] { kt::Press_Button(Factor_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Press_Button(Constraints_Dialog_Id, kit::Id_OK); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Save); });
  kt::Script_Step([] { kt::Choose_Menu(0, Menu_Exit); });
  std::string program = "morvo", argument = "run.pcr";
  char* argv[] = {program.data(), argument.data(), nullptr};
  const int status = Editor_Main(2, argv);
  kt::Script_End();
  EXPECT_EQ(status, 0);
}

// Waits for the child at most 60 s; its exit status, or -1 when it was killed or did not end.
int Wait_For(pid_t pid) {
  int status = 0;
  pid_t done = 0;
  for (int t = 0; t < 1200 && done == 0; ++t) {
    done = waitpid(pid, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  if (done == 0) {
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Morvo_Phase_Dialogs, Restraint_And_Relation_Reach_The_Refinement) {
  const fs::path root = fs::temp_directory_path() / ("morvo_e2e_" + std::to_string(::getpid()));
  fs::remove_all(root);
  for (const char* d : {"home/.tvs", "suite", "work"}) fs::create_directories(root / d);
  const fs::path work = root / "work";
  const fs::path examples = fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples";
  fs::copy_file(examples / "pnma_x.pcr", work / "run.pcr");
  fs::copy_file(examples / "pnma_x.dat", work / "run.dat");
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("HOME", (root / "home").c_str(), 1);
    setenv("TARNVALE", (root / "suite").string().append("/").c_str(), 1);
    setenv("MORVO_E2E_SESSION", "1", 1);
    if (chdir(work.c_str()) != 0) _exit(126);
    execl("/proc/self/exe", "session", "--gtest_filter=Morvo_Phase_Dialogs.Child", static_cast<char*>(nullptr));
    _exit(127);
  }
  ASSERT_EQ(Wait_For(pid), 0) << "the session failed or did not end";

  // The saved file: the added phase with its group and atom, the restraint, one parameter for
  // the two B values.
  const std::string code = (work / "run").string();
  Load(code);
  ASSERT_EQ(PCR.Nph, 2);
  const PCR_Phase_Type& added = PCR_Phases[2];
  EXPECT_EQ(added.Phase_Name.substr(0, added.Phase_Name.find_last_not_of(' ') + 1), "Impurity");
  EXPECT_EQ(added.Magnetic.SpG_Symbol.substr(0, 8), "F m -3 m");
  ASSERT_EQ(added.Nat, 1);
  EXPECT_EQ(PCR_Atoms[Atom_Offset(2) + 1].Atom, "Ca");
  EXPECT_EQ(PCR_Phases[1].Dis, 1);
  const int a1 = Atom_Offset(1) + 3, a2 = Atom_Offset(1) + 4;
  ASSERT_EQ(PCR_Atoms[a1].Atom, "O1");
  ASSERT_EQ(PCR_Atoms[a2].Atom, "O2");
  std::string name1, name2;
  ASSERT_TRUE(Entry_Of("Biso_O1", name1) > 0 && Entry_Of("Biso_O2", name2) > 0);
  Free_Group_Parameter_Lists();
  const int n = Parameter_Number_Of(name1);
  ASSERT_GT(n, 0);
  EXPECT_EQ(Parameter_Number_Of(name2), n);
  const float before1 = PCR_Atoms[a1].Atom_Par[4];
  const float before2 = PCR_Atoms[a2].Atom_Par[4];

  // The refinement program as a process on the saved file.
  ASSERT_TRUE(Spawn_Program({TARNCON_EXE, "run"}, work.string(), true));
  const std::string listing = Read(work / "run.out");
  EXPECT_NE(listing.find(" => Distance  restraints:"), std::string::npos);
  EXPECT_NE(listing.find("(Ti     - O1    ):"), std::string::npos);
  quellix::system::Close_All_Units();
  Load(code);
  ASSERT_EQ(PCR.Nph, 2);
  const float shift1 = PCR_Atoms[a1].Atom_Par[4] - before1;
  const float shift2 = PCR_Atoms[a2].Atom_Par[4] - before2;
  EXPECT_GT(std::fabs(shift1), 1e-5f);
  EXPECT_NEAR(shift1, shift2, 1e-4f);
  EXPECT_EQ(Parameter_Number_Of(name1), Parameter_Number_Of(name2));
  quellix::system::Close_All_Units();
  fs::remove_all(root);
}

}  // namespace
}  // namespace tarnvale::editor::window
