// The editor's file commands on real control files: load and save round trips, the Saved and
// Changed flags, cancelled and failed commands, the run command's argument vector, the run-file
// menu, the unsaved copy, the external-change watch and the status bar.
#include <gtest/gtest.h>
#include <utime.h>

#include <filesystem>
#include <ctime>
#include <map>
#include <regex>
#include <sstream>

#include "codes/code_items.h"
#include "constraints_dialog.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

namespace fs = std::filesystem;

class File_Commands : public testing_support::Editor_Directory {
 protected:
  // Copies an example control file into the working directory as code.pcr.
  void Copy_Example(const std::string& example, const std::string& code) {
    Write(code + ".pcr", Read((Examples() / (example + ".pcr")).string()));
  }
  // The background kind written on the pattern's flags line of the single-pattern form.
  static int Written_Nba(const std::string& text) {
    const std::size_t at = text.find("!Job Npr Nph Nba");
    if (at == std::string::npos) return 99;
    const std::size_t line = text.find('\n', at) + 1;
    std::istringstream in(text.substr(line, text.find('\n', line) - line));
    int job = 0, npr = 0, nph = 0, nba = 0;
    in >> job >> npr >> nph >> nba;
    return nba;
  }
};

TEST_F(File_Commands, Every_Example_Loads_And_Saves_Back_Stably) {
  int files = 0;
  // The files the control files name (resolution files, tables) beside them.
  fs::copy(Examples(), ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  // tof_si too: a pattern calculation without a data file and without a "COMM" title, which the
  // writer gives the multi-pattern form, naming a data file that is not there.
  for (const fs::directory_entry& entry : fs::directory_iterator(Examples())) {
    if (entry.path().extension() != ".pcr") continue;
    const std::string code = entry.path().stem().string();
    Write(code + ".pcr", Read(entry.path().string()));
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << code << ": " << (Reported_Messages.empty() ? "" : Reported_Messages.back());
    const int npatt = PCR.NPATT, nph = PCR.Nph;
    const std::string title = PCR.Title;
    ASSERT_TRUE(Save_Control_File()) << code;
    const std::string first = Read(code + ".pcr");
    ASSERT_TRUE(Load_Control_File()) << code << " as saved";
    EXPECT_EQ(PCR.NPATT, npatt) << code;
    EXPECT_EQ(PCR.Nph, nph) << code;
    EXPECT_EQ(PCR.Title, title) << code;
    ASSERT_TRUE(Save_Control_File()) << code;
    EXPECT_EQ(Read(code + ".pcr"), first) << code;
    ++files;
  }
  EXPECT_GT(files, 20);
  EXPECT_TRUE(Reported_Messages.empty());
}

TEST_F(File_Commands, Negative_Background_Kind_Survives_Repeated_Saves) {
  Copy_Example("pnma_n", "neg");
  Editor.Code_File = "neg";
  ASSERT_TRUE(Load_Control_File());
  PCR_Patterns[1].Nba = -3;  // the dialogs' signed form
  PCR_Patterns[1].Nba_Sign = -1;
  Mark_Model_Changed();
  for (int save = 1; save <= 2; ++save) {
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Written_Nba(Read("neg.pcr")), -3) << "save " << save;
    EXPECT_EQ(PCR_Patterns[1].Nba, -3) << "save " << save;
  }
  ASSERT_TRUE(Load_Control_File());
  EXPECT_EQ(PCR_Patterns[1].Nba, -3);
}

TEST_F(File_Commands, Open_Keeps_Directory_And_Cuts_At_Last_Dot) {
  fs::create_directories("work");
  Copy_Example("pnma_n", "work/a.b");
  Open_Named_Control_File(dir_ + "/work/a.b.pcr");
  EXPECT_EQ(Editor.Code_File, dir_ + "/work/a.b");
  EXPECT_EQ(Editor.Last_Directory, dir_ + "/work");
  EXPECT_GE(PCR.Nph, 1);
  EXPECT_TRUE(Reported_Messages.empty());
}

TEST_F(File_Commands, Missing_File_Is_Reported_And_Blanks_The_Code) {
  Editor.Code_File = "absent";
  EXPECT_FALSE(Load_Control_File());
  ASSERT_EQ(Reported_Messages.size(), 1u);
  EXPECT_EQ(Reported_Messages[0], "The required input file wasn't found");
  EXPECT_TRUE(Editor.Code_File.empty());
}

TEST_F(File_Commands, Failed_Load_Leaves_Nothing_To_Write_Over_The_File) {
  Copy_Example("pnma_n", "bad");
  std::string text = Read("bad.pcr");
  // A cell line that cannot be read.
  text = std::regex_replace(text, std::regex("\n(\\s+[0-9.]+\\s+[0-9.]+\\s+[0-9.]+\\s+90\\.0+)"),
                            "\n  x.y  z  w  90.000", std::regex_constants::format_first_only);
  Write("bad.pcr", text);
  Editor.Code_File = "bad";
  bool controls = true;
  Hooks.Set_File_Menu_State = [&](bool on) { controls = on; };
  EXPECT_FALSE(Load_Control_File());
  ASSERT_EQ(Reported_Messages.size(), 1u);
  EXPECT_FALSE(controls);
  EXPECT_TRUE(Editor.Code_File.empty());
  Close_Control_File();
  Run_Refinement();
  EXPECT_EQ(Read("bad.pcr"), text);
  // Reload of a file that became unreadable reports it too.
  Copy_Example("pnma_n", "bad");
  Editor.Code_File = "bad";
  ASSERT_TRUE(Load_Control_File());
  Write("bad.pcr", text);
  Reported_Messages.clear();
  EXPECT_FALSE(Reload_Control_File());
  EXPECT_EQ(Reported_Messages.size(), 1u);
  EXPECT_TRUE(Editor.Code_File.empty());
}

TEST_F(File_Commands, Cancelled_Choosers_Write_Nothing) {
  Copy_Example("pnma_n", "keep");
  const std::string original = Read("keep.pcr");
  Editor.Code_File = "keep";
  ASSERT_TRUE(Load_Control_File());
  EXPECT_FALSE(Save_Control_File_As());
  EXPECT_EQ(Read("keep.pcr"), original);
  EXPECT_EQ(Editor.Code_File, "keep");
  New_Control_File();
  EXPECT_FALSE(Save_Control_File());
  EXPECT_FALSE(Editor.Saved);
  EXPECT_EQ(choosers_.size(), 2u);
  // Accepted: written under the chosen name.
  Editor.Code_File = "keep";
  ASSERT_TRUE(Load_Control_File());
  chosen_ = dir_ + "/other.pcr";
  EXPECT_TRUE(Save_Control_File_As());
  EXPECT_EQ(Editor.Code_File, dir_ + "/other");
  EXPECT_TRUE(fs::exists("other.pcr"));
}

// A control file that cannot be written is reported in a box, and the model stays unsaved.
TEST_F(File_Commands, Failed_Writes_Are_Reported_And_Leave_The_Model_Unsaved) {
  struct Case {
    const char* what;
    std::string code;  // the code the model is saved under
    bool save_as;
  };
  fs::create_directories("taken.pcr");  // a directory named like the file
  Write("plain", "a file where a directory should be");
  const std::vector<Case> cases = {
      {"directory of the file's name", "taken", false},
      {"missing directory", "absent/dir/run", false},
      {"file in place of the directory", "plain/run", false},
      {"directory of the file's name, Save As", "taken", true},
  };
  for (const Case& c : cases) {
    Copy_Example("pnma_n", "src");
    Editor.Code_File = "src";
    ASSERT_TRUE(Load_Control_File()) << c.what;
    PCR.Title = "COMM Never written";
    Mark_Model_Changed();
    Reported_Messages.clear();
    bool ok = true;
    if (c.save_as) {
      chosen_ = dir_ + "/" + c.code + ".pcr";
      ok = Save_Control_File_As();
    } else {
      Editor.Code_File = c.code;
      ok = Save_Control_File();
    }
    EXPECT_FALSE(ok) << c.what;
    ASSERT_EQ(Reported_Messages.size(), 1u) << c.what;
    EXPECT_EQ(Reported_Messages[0].rfind("Error writing the PCR file: ", 0), 0u)
        << c.what << ": " << Reported_Messages[0];
    EXPECT_GT(Reported_Messages[0].size(), std::string("Error writing the PCR file: ").size()) << c.what;
    EXPECT_FALSE(Editor.Saved) << c.what;
    EXPECT_TRUE(Editor.Changed) << c.what;
    EXPECT_TRUE(fs::is_directory("taken.pcr")) << c.what;
    EXPECT_EQ(Read("plain"), "a file where a directory should be") << c.what;
    EXPECT_FALSE(fs::exists("absent")) << c.what;
  }
}

TEST_F(File_Commands, Edits_Clear_Saved_And_Changed_Models_Are_Offered_For_Saving) {
  Copy_Example("pnma_n", "ed");
  Editor.Code_File = "ed";
  ASSERT_TRUE(Load_Control_File());
  ASSERT_TRUE(Save_Control_File());
  EXPECT_TRUE(Editor.Saved);
  PCR.Title = "COMM Edited title";
  Mark_Model_Changed();
  EXPECT_FALSE(Editor.Saved);
  // Run writes the edit before the program reads the file.
  Run_Refinement();
  EXPECT_NE(Read("ed.pcr").find("COMM Edited title"), std::string::npos);
  ASSERT_EQ(started_.size(), 1u);
  // An unchanged model is dropped without a question, a changed one only after it.
  questions_.clear();
  New_Control_File();
  EXPECT_TRUE(questions_.empty());
  Editor.Code_File = "ed";
  ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back());
  PCR.Title = "COMM Second edit";
  Mark_Model_Changed();
  answer_ = true;
  New_Control_File();
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_NE(Read("ed.pcr").find("COMM Second edit"), std::string::npos);
  EXPECT_TRUE(Editor.New_Model);
  EXPECT_EQ(PCR.Title, "COMM ");
  EXPECT_EQ(PCR.NPATT, 0);
}

// A dialog closed with OK and no value touched leaves every example with nothing to save: no
// question; a real edit is asked about.
TEST_F(File_Commands, An_Unchanged_Model_Is_Not_Offered_For_Saving) {
  fs::copy(Examples(), ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  int files = 0;
  for (const fs::directory_entry& entry : fs::directory_iterator(Examples())) {
    if (entry.path().extension() != ".pcr") continue;
    const std::string code = entry.path().stem().string();
    SCOPED_TRACE(code);
    Editor.Code_File = code;
    ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back());
    Mark_Model_Changed();
    questions_.clear();
    EXPECT_TRUE(Offer_To_Save_Changes());
    EXPECT_TRUE(questions_.empty());
    PCR.Title += " edited";
    EXPECT_TRUE(Offer_To_Save_Changes());
    EXPECT_EQ(questions_.size(), 1u);
    ++files;
  }
  EXPECT_GT(files, 20);
}

// The question before the editor ends offers Cancel: Cancel, or Yes with a save that did not
// happen, keeps the editor (false); No drops the edit, Yes saves it.
TEST_F(File_Commands, The_Question_With_Cancel_Keeps_The_Editor_Unless_Answered) {
  const struct {
    int answer;
    bool named;  // the model has a file (else Save asks for one, and the chooser is cancelled)
    bool goes_on, written;
  } rows[] = {{3, true, false, false}, {2, true, true, false}, {1, true, true, true}, {1, false, false, false}};
  for (const auto& r : rows) {
    SCOPED_TRACE(std::to_string(r.answer) + (r.named ? " named" : " new"));
    Copy_Example("pnma_n", "q");
    const std::string before = Read("q.pcr");
    if (r.named) {
      Editor.Code_File = "q";
      ASSERT_TRUE(Load_Control_File());
    } else {
      New_Control_File();
    }
    PCR.Title = "COMM Edited before the end";
    Mark_Model_Changed();
    std::vector<bool> offered_cancel;
    Hooks.Ask_Save_Changes = [&](const std::string& question, bool cancel) {
      EXPECT_EQ(question, "The control file was changed.\r\nSave the changes?");
      offered_cancel.push_back(cancel);
      return r.answer;
    };
    chosen_.reset();
    EXPECT_EQ(Offer_To_Save_Changes(true), r.goes_on);
    EXPECT_EQ(offered_cancel, std::vector<bool>{true});
    EXPECT_EQ(Read("q.pcr") != before, r.written);
    Hooks.Ask_Save_Changes = nullptr;
  }
}

// A control file opened by its full path is saved with the bare names of the pattern and of
// itself in its files comment, as the refinement writes it beside the file: the data file the
// comment named (a single-pattern file names it nowhere else), with its extension when it had
// one, else the code.
TEST_F(File_Commands, Save_Names_The_Files_Without_Their_Folder) {
  fs::create_directories("deep/er");
  const std::string example = Read((Examples() / "pnma_x_start.pcr").string());
  const std::string comment = "! Files => DAT-file: pnma_x,  PCR-file: pnma_x\n";
  ASSERT_NE(example.find(comment), std::string::npos);
  const struct {
    const char* named;  // the data file of the comment read, empty: no comment
    const char* saved;
  } cases[] = {
      {"pnma_x", "! Files => DAT-file: pnma_x,  PCR-file: pnma_x_start"},
      {"pnma_x.dat", "! Files => DAT-file: pnma_x.dat,  PCR-file: pnma_x_start"},
      {"", "! Files => DAT-file: pnma_x_start,  PCR-file: pnma_x_start"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.named);
    std::string text = example;
    text.replace(
        text.find(comment), comment.size(),
        *c.named == 0 ? std::string() : "! Files => DAT-file: " + std::string(c.named) + ",  PCR-file: pnma_x\n");
    Write("deep/er/pnma_x_start.pcr", text);
    Open_Named_Control_File((fs::current_path() / "deep" / "er" / "pnma_x_start.pcr").string());
    ASSERT_FALSE(Editor.Code_File.empty());
    ASSERT_EQ(Editor.Code_File.front(), '/');
    ASSERT_TRUE(Save_Control_File());
    const std::string saved = Read("deep/er/pnma_x_start.pcr");
    const std::size_t at = saved.find("! Files => ");
    ASSERT_NE(at, std::string::npos) << saved.substr(0, 300);
    EXPECT_EQ(saved.substr(at, saved.find('\n', at) - at), c.saved);
  }
}

TEST_F(File_Commands, Save_As_Leaves_Nothing_To_Offer) {
  Copy_Example("pnma_n", "sa");
  Editor.Code_File = "sa";
  ASSERT_TRUE(Load_Control_File());
  PCR.Title = "COMM Saved under another name";
  Mark_Model_Changed();
  chosen_ = dir_ + "/other.pcr";
  ASSERT_TRUE(Save_Control_File_As());
  EXPECT_TRUE(Editor.Saved);
  EXPECT_FALSE(Editor.Changed);
  questions_.clear();
  Offer_To_Save_Changes();
  EXPECT_TRUE(questions_.empty());
  EXPECT_NE(Read("other.pcr").find("Saved under another name"), std::string::npos);
}

TEST_F(File_Commands, Close_Writes_Only_An_Unsaved_Model) {
  Copy_Example("pnma_n", "cl");
  Editor.Code_File = "cl";
  ASSERT_TRUE(Load_Control_File());
  ASSERT_TRUE(Save_Control_File());
  Write("cl.pcr", Read("cl.pcr") + "\n");  // marks what Close must keep
  const std::string marked = Read("cl.pcr");
  Close_Control_File();
  EXPECT_EQ(Read("cl.pcr"), marked);
  EXPECT_TRUE(Editor.Code_File.empty());
  Editor.Code_File = "cl";
  ASSERT_TRUE(Load_Control_File());
  Close_Control_File();
  EXPECT_NE(Read("cl.pcr"), marked);
}

TEST_F(File_Commands, Run_Command_Is_An_Argument_Vector) {
  Copy_Example("pnma_n", "my run");
  Write("my run.dat", "data\n");
  Editor.Code_File = dir_ + "/my run";
  Editor.Refinement_Program = "tarncon";
  ASSERT_TRUE(Load_Control_File());
  Run_Refinement();
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], (std::vector<std::string>{"tarncon", "my run"}));
  EXPECT_EQ(started_dirs_[0], dir_);
  EXPECT_TRUE(waited_[0]);
  ASSERT_FALSE(questions_.empty());
  EXPECT_EQ(questions_.back(), "Re-load PCR File?");
  // Without a data file of the code's name the chosen data file is passed bare.
  fs::remove("my run.dat");
  chosen_ = dir_ + "/sub/obs.v2.dat";
  PCR_Patterns[1].Job = 1;
  Run_Refinement();
  ASSERT_EQ(started_.size(), 2u);
  EXPECT_EQ(started_[1], (std::vector<std::string>{"tarncon", "my run", "obs.v2"}));
  // A pattern calculation asks for no data file.
  PCR_Patterns[1].Job = 2;
  choosers_.clear();
  Run_Refinement();
  EXPECT_TRUE(choosers_.empty());
  EXPECT_EQ(started_[2].size(), 2u);
}

TEST_F(File_Commands, Refinement_Program_Is_Found_In_The_Suite_Directory) {
  fs::create_directories("suite/bin");
  Write("suite/bin/tarncon", "#!/bin/sh\n");
  fs::permissions("suite/bin/tarncon", fs::perms::owner_all);
  Editor.Suite_Dir = dir_ + "/suite";
  Editor.Refinement_Program = "tarncon";
  EXPECT_EQ(Refinement_Command("x", "")[0], dir_ + "/suite/bin/tarncon");
  Editor.Refinement_Program = "/usr/local/bin/tarncon";
  EXPECT_EQ(Refinement_Command("x", "")[0], "/usr/local/bin/tarncon");
}

TEST_F(File_Commands, Command_Words_And_User_Tools) {
  struct Case {
    std::string command;
    std::vector<std::string> words;
  };
  const std::vector<Case> cases = {
      {"prog -x", {"prog", "-x"}},
      {"  \"/opt/my tools/prog\" \"a b\" c  ", {"/opt/my tools/prog", "a b", "c"}},
      {"prog; rm -rf x", {"prog;", "rm", "-rf", "x"}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(Split_Command_Words(c.command), c.words) << c.command;
  Editor.N_User_Tools = 1;
  Editor.User_Tools[1] = {40043, "Tool", "tool \"a b\""};
  EXPECT_TRUE(Run_User_Tools(40043));
  EXPECT_FALSE(Run_User_Tools(40145));
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], (std::vector<std::string>{"tool", "a b"}));
  EXPECT_FALSE(waited_[0]);
}

TEST_F(File_Commands, Spawned_Program_Runs_Without_A_Shell) {
  Hooks.Start_Program = nullptr;
  EXPECT_TRUE(Spawn_Program({"/bin/sh", "-c", "echo ran > out.txt"}, dir_, true));
  EXPECT_EQ(Read("out.txt"), "ran\n");
  // Shell syntax in an argument is just text.
  EXPECT_TRUE(Spawn_Program({"/bin/echo", "$(touch hacked)"}, "", true));
  EXPECT_FALSE(fs::exists("hacked"));
  EXPECT_FALSE(Spawn_Program({"/no/such/program"}, "", true));
}

TEST_F(File_Commands, Run_Files_Menu_And_Viewing) {
  Copy_Example("pnma_n", "x");
  Write("x.out", "a");
  Write("x1.out", "b");
  Editor.Code_File = "x";
  std::map<int, bool> states;
  Hooks.Set_Menu_Entry_State = [&](int id, bool on) { states[id] = on; };
  ASSERT_TRUE(Load_Control_File());
  EXPECT_TRUE(states.at(40023));
  EXPECT_TRUE(states.at(40025));
  EXPECT_FALSE(states.at(40024));
  EXPECT_EQ(states.size(), View_Entries.size());
  EXPECT_EQ(Matching_Run_Files("out"), (std::vector<std::string>{"x.out", "x1.out"}));
  Editor.Editor_Command = "gedit";
  View_Run_File("out");
  ASSERT_EQ(started_.size(), 1u);
  EXPECT_EQ(started_[0], (std::vector<std::string>{"gedit", "x.out"}));
}

TEST_F(File_Commands, Unsaved_Copy_Shows_The_Model_And_Leaves_No_File) {
  Copy_Example("pnma_n", "u");
  Editor.Code_File = "u";
  ASSERT_TRUE(Load_Control_File());
  PCR.Title = "COMM Not yet saved";
  Mark_Model_Changed();
  const std::string on_disk = Read("u.pcr");
  std::string shown, shown_file;
  Hooks.Edit_Text_File = [&](const std::string& file) {
    shown_file = file;
    shown = Read(file);
  };
  Edit_Unsaved_Copy();
  EXPECT_NE(shown.find("COMM Not yet saved"), std::string::npos);
  EXPECT_EQ(fs::path(shown_file).filename(), "Unsaved.pcr");
  EXPECT_FALSE(fs::exists(shown_file));
  EXPECT_FALSE(fs::exists("Unsaved.pcr"));
  EXPECT_EQ(Read("u.pcr"), on_disk);
  EXPECT_FALSE(Editor.Saved);
  EXPECT_EQ(Editor.Code_File, "u");
}

TEST_F(File_Commands, Watch_Offers_A_Newer_File_Once) {
  Copy_Example("pnma_n", "w");
  Editor.Code_File = "w";
  ASSERT_TRUE(Load_Control_File());
  const auto set_time = [](const char* file, std::time_t when) {
    utimbuf times{when, when};
    ::utime(file, &times);
  };
  const std::time_t now = std::time(nullptr);
  set_time("w.pcr", now - 3600);  // an older copy: no question
  Watch_Control_File();
  EXPECT_TRUE(questions_.empty());
  set_time("w.pcr", now + 3600);
  Watch_Control_File();
  ASSERT_EQ(questions_.size(), 1u);
  EXPECT_EQ(questions_[0], "The PCR File was modified by external program\r\nRe-load PCR File?");
  Watch_Control_File();
  EXPECT_EQ(questions_.size(), 1u);
  // Same second, other size: asked.
  Write("w.pcr", Read("w.pcr") + " ");
  set_time("w.pcr", now + 3600);
  Watch_Control_File();
  EXPECT_EQ(questions_.size(), 2u);
}

// What a run takes from the model: the switches that number and constrain its codes, the
// rewrite switch, the count of refined parameters and every code.
struct Model_Codes {
  bool Aut = false;
  int Pcr = 0;
  int Num_Refined = 0;
  std::vector<float> Codes;
  bool operator==(const Model_Codes&) const = default;
};

Model_Codes Codes_Of_The_Model() {
  Model_Codes m{PCR.Aut, PCR.Pcr, PCR.Num_Refined, {}};
  For_Every_Item([&](const Code_Item& item) { m.Codes.push_back(item.code); });
  return m;
}

// A save without an edit writes the model read, whatever the file's switches: a file that numbers
// its parameters itself keeps its numbers (sa_pbo, where Pb and O share a site but not their
// codes; nacl_sx_sim, which refines nothing), a profile-matching phase that generates its
// reflections keeps Aut and the count (sol_x_le, nacl01_ed), and a file rewritten by its runs as
// .new (nacl01_ed) or not at all (laue_nacl) stays so, written over code.pcr.
TEST_F(File_Commands, A_Save_Without_An_Edit_Writes_The_Model_Read) {
  // The files the control files name (reflection files) beside them.
  fs::copy(Examples(), ".", fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  for (const char* example : {"sa_pbo", "nacl_sx_sim", "sol_x_le", "nacl01_ed", "laue_nacl"}) {
    SCOPED_TRACE(example);
    Editor.Code_File = example;
    ASSERT_TRUE(Load_Control_File());
    const Model_Codes read = Codes_Of_The_Model();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_FALSE(fs::exists(std::string(example) + ".new"));
    ASSERT_TRUE(Load_Control_File());
    EXPECT_EQ(Codes_Of_The_Model(), read);
  }
  EXPECT_TRUE(Reported_Messages.empty());
}

// A file opened by a path with its folder (as the chooser gives it) names the data files it names
// by the code without that folder: tof_si, which names none and is written in the multi-pattern
// form, names tof_si, as a run in its folder does, not the folder it was edited in.
TEST_F(File_Commands, A_File_Opened_With_Its_Folder_Names_Its_Data_Without_It) {
  fs::create_directories("work");
  Write("work/tof_si.pcr", Read((Examples() / "tof_si.pcr").string()));
  Editor.Code_File = (fs::current_path() / "work" / "tof_si").string();
  ASSERT_TRUE(Load_Control_File());
  ASSERT_TRUE(Save_Control_File());
  const std::string text = Read("work/tof_si.pcr");
  const std::size_t names = text.find("!File names of data(patterns) files\n");
  ASSERT_NE(names, std::string::npos) << text;
  const std::size_t line = text.find('\n', names) + 1;
  EXPECT_EQ(text.substr(line, text.find('\n', line) - line), "tof_si");
}

// In a file that numbers its parameters itself, a box ticked in a dialog (the code 1) takes the
// number after the file's last one, both when the constraints dialog derives the codes and when
// the file is saved: the count grows by one, the file's own numbers and its Aut 0 stay.
TEST_F(File_Commands, A_Tick_In_A_File_Without_Aut_Takes_The_Next_Number) {
  Copy_Example("mag_k", "mnx");
  Editor.Code_File = "mnx";
  ASSERT_TRUE(Load_Control_File());
  ASSERT_EQ(PCR.Num_Refined, 5);
  PCR_Atoms[2].Atom_Codes[4] = 1.0f;  // Biso of O ticked
  Mark_Model_Changed();
  Rederive_Codes();
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Codes[4], 61.0f);
  ASSERT_TRUE(Save_Control_File());
  ASSERT_TRUE(Load_Control_File());
  EXPECT_FALSE(PCR.Aut);
  EXPECT_EQ(PCR.Num_Refined, 6);
  EXPECT_FLOAT_EQ(PCR_Atoms[1].Atom_Codes[4], 41.0f);
  EXPECT_FLOAT_EQ(PCR_Atoms[2].Atom_Codes[4], 61.0f);
  EXPECT_FLOAT_EQ(PCR_Phases[1].PAR_Code(1, 1), 11.0f);
}

TEST_F(File_Commands, Status_Bar_Texts) {
  Editor.Code_File.clear();
  PCR.NPATT = 100;
  PCR.Nph = 3;
  const auto parts = Status_Bar_Texts();
  EXPECT_EQ(parts[0], " ");
  EXPECT_EQ(parts[1], "Profiles: **");
  EXPECT_EQ(parts[2], "Phases:  3");
  EXPECT_EQ(parts[3].size(), 10u);
  EXPECT_EQ(parts[3][2], '/');
  EXPECT_EQ(parts[4].size(), 8u);
  EXPECT_EQ(parts[4][5], ':');
}

}  // namespace
}  // namespace tarnvale::editor
