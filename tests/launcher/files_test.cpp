// Name splits, file types, result-viewer candidates, the converter's command file and the buffer
// file.
#include <algorithm>
#include <map>

#include "converter_files.h"
#include "felvarin_input.h"
#include "launcher_fixture.h"
#include "result_viewers.h"

namespace launcher_test {
namespace {

using Files_Test = Launcher_Test;

// Exercises the launcher's file handling inside the fixture's scratch directory, where relative
// names resolve against the current directory. Tests create small files there, call the launcher
// through its shared state (Selected_File, Hooks) and compare the return values, the files written
// and the recorded commands and messages. The converter chain runs from a buffer file that lists
// the inputs, through a command file derived from its name, to the started program. When
// FELVARIN_EXE is defined, the last test runs that chain through a real converter process.
TEST_F(Files_Test, StartArgumentAndChosenPathsSplitAtTheLastDot) {
  fs::create_directories(root_ / "data");
  const std::string data = (root_ / "data").string() + "/";
  struct Row {
    std::string argument;
    std::string directory, name, code, type;
  };
  // The code is what stands before the last dot, so "abc.old.pcr" gives "abc.old" and "pcr". A
  // name without a dot is all code with an empty type, and a name without a directory, or no name
  // at all, gets the current directory.
  for (const Row& row : std::vector<Row>{{data + "abc.old.pcr", data, "abc.old.pcr", "abc.old", "pcr"},
                                         {data + "b.c.pcr", data, "b.c.pcr", "b.c", "pcr"},
                                         {data + "noext", data, "noext", "noext", ""},
                                         {"local.PCR", Work() + "/", "local.PCR", "local", "PCR"},
                                         {"", Work() + "/", "", "", ""}}) {
    // The rows without a directory expect the work directory back, so the current directory is set
    // anew before each row.
    fs::current_path(Work());
    tl::Read_Start_Arguments(row.argument);
    EXPECT_EQ(tl::Selected_File.Working_Directory, row.directory) << row.argument;
    EXPECT_EQ(tl::Selected_File.File_Name, row.name) << row.argument;
    EXPECT_EQ(tl::Selected_File.Code, row.code) << row.argument;
    EXPECT_EQ(tl::Selected_File.Type, row.type) << row.argument;
  }
  EXPECT_EQ(fs::current_path(), root_ / "work");

  std::map<int, std::string> panes;
  // The hook holds a reference to the local map, so it must not be called once this test body has
  // ended; TearDown resets it.
  tl::Hooks.Status_Text = [&](int pane, const std::string& text) { panes[pane] = text; };
  // Both choosers split at the last "." and upper-case the type.
  for (const int command : {40005, 40018}) {
    tl::Hooks.Choose = [&](const tl::Chooser_Request&) { return std::optional<std::string>(data + "b.c.pcr"); };
    // Emptied so that the second chooser cannot pass on what the first one left behind.
    tl::Selected_File = {};
    if (command == 40005) tl::Select_Suite_File();
    else tl::Select_File_Of_Type(tl::File_Type_Of_Command(command)->Filter);
    EXPECT_EQ(tl::Selected_File.Code, "b.c");
    EXPECT_EQ(tl::Selected_File.Type, "PCR");
    EXPECT_EQ(panes[4], "b.c");
    EXPECT_EQ(panes[6], "PCR");
    // Choosing a file also moves the process into that file's directory.
    EXPECT_EQ(fs::current_path(), root_ / "data");
  }
  // Clearing empties the code and its pane 4 but keeps File_Name.
  tl::Clear_Selected_File();
  EXPECT_EQ(tl::Selected_File.Code, "");
  EXPECT_EQ(tl::Selected_File.File_Name, "b.c.pcr");
  EXPECT_EQ(panes[4], "");

  // Eighty characters: the first 5 stay, the 8 at positions 5 to 12 become "...", and the 67 from
  // position 13 on follow, which makes 5 + 3 + 67 = 75. A text of exactly 75 is returned
  // unshortened.
  const std::string eighty = "/" + std::string(79, 'd');
  EXPECT_EQ(tl::Display_Directory(eighty), eighty.substr(0, 5) + "..." + eighty.substr(13));
  EXPECT_EQ(tl::Display_Directory(eighty).size(), 75u);
  EXPECT_EQ(tl::Display_Directory(eighty.substr(0, 75)), eighty.substr(0, 75));
}

TEST_F(Files_Test, FileTypeEntriesFollowTheFiles) {
  ASSERT_EQ(tl::File_Type_Entries().size(), 37u);
  EXPECT_STREQ(tl::File_Type_Of_Command(40066)->Filter, "Sombrix Output File|*.kup|");
  std::map<int, bool> states;
  tl::Hooks.Menu_State = [&](int item, bool enabled) { states[item] = enabled; };
  tl::Update_File_Type_Menu();
  // The map is keyed by item, so its size shows that one update reports the state of 37 different
  // entries, disabled ones included.
  EXPECT_EQ(states.size(), 37u);
  // The work directory is still empty here, so no entry may be enabled.
  for (const auto& [item, enabled] : states) EXPECT_FALSE(enabled) << item;
  Touch("run.prf");
  Touch("pattern.xy");
  Touch("out.sup");
  tl::Update_File_Type_Menu();
  EXPECT_TRUE(states[40052]);
  EXPECT_TRUE(states[40059]);   // a .xy file alone enables the XY, XYS entry
  EXPECT_FALSE(states[40066]);  // no program of the suite writes .sup files
  Touch("run.kup");             // the results of sombrix
  // The states change only when the menu is updated, so each new file needs another call before
  // its entry is checked.
  tl::Update_File_Type_Menu();
  EXPECT_TRUE(states[40066]);
  EXPECT_FALSE(states[40018]);
}

TEST_F(Files_Test, ViewerCandidates) {
  // An empty string stands for no candidate; `code` is the selected code that each lookup starts
  // from.
  struct Row {
    const char* name;
    std::vector<std::string> files;
    std::string code;
    std::string vistrell_2006, vesta, orrimex, lunmaris;
    std::vector<std::string> fourier;
  };
  // A code ending in "_new" falls back to its base, so "run5_new" finds run5.prf. For VESTA the
  // code's own files come first: model_new.pgrid wins over model.vesta. A Fourier series is
  // counted from 1 and ends at the first gap, so 1, 2, 4 gives two files, and a plain maps.inp
  // replaces the numbered ones.
  const std::vector<Row> rows = {
      {"numbered profile", {"run5_1.prf"}, "run5", "run5_1.prf", "", "", "", {}},
      {"base of a renamed code", {"run5.prf"}, "run5_new", "run5.prf", "", "", "", {}},
      {"pattern number", {"run5_NP01.prf"}, "run5_new", "run5_NP01.prf", "", "", "", {}},
      {"cif before mcif", {"model.cif", "model1.mcif"}, "model", "", "model.cif", "", "", {}},
      {"renamed with base vesta and cif", {"model.vesta", "model.cif"}, "model_new", "", "model.vesta", "", "", {}},
      {"renamed, base vesta, own vesta",
       {"model.vesta", "model_new.vesta"},
       "model_new",
       "",
       "model_new.vesta",
       "",
       "",
       {}},
      {"renamed, base vesta only", {"model.vesta", "model_new.pgrid"}, "model_new", "", "model_new.pgrid", "", "", {}},
      {"fourier series",
       {"maps_1.inp", "maps_2.inp", "maps_4.inp"},
       "maps",
       "",
       "",
       "",
       "",
       {"maps_1.inp", "maps_2.inp"}},
      {"fourier single", {"maps.inp", "maps_1.inp", "maps.orx"}, "maps", "", "", "maps.orx", "maps.inp", {"maps.inp"}},
      {"nothing", {}, "none", "", "", "", "", {}},
  };
  for (const Row& row : rows) {
    // The lookups search the work directory, so files of the row before would turn up as
    // candidates.
    for (const auto& entry : fs::directory_iterator(Work())) fs::remove(entry.path());
    for (const std::string& file : row.files) Touch(file);
    EXPECT_EQ(tl::Vistrell_2006_File(row.code), row.vistrell_2006) << row.name;
    EXPECT_EQ(tl::VESTA_File(row.code), row.vesta) << row.name;
    EXPECT_EQ(tl::Orrimex_File(row.code), row.orrimex) << row.name;
    EXPECT_EQ(tl::Lunmaris_File(row.code), row.lunmaris) << row.name;
    EXPECT_EQ(tl::Fourier_Input_Files(row.code), row.fourier) << row.name;
  }
  // Asked and automatic forms with no candidate.
  Select_Code("none");
  // The argument tells whether the user asked. Without a candidate the automatic form stays
  // silent, while the asked form still starts the viewer, with no file argument, and reports the
  // missing file.
  tl::View_In_Vistrell_2006(false);
  EXPECT_TRUE(tl::Recorded_Commands.empty());
  EXPECT_TRUE(tl::Recorded_Messages.empty());
  tl::View_In_Vistrell_2006(true);
  ASSERT_EQ(tl::Recorded_Commands.size(), 1u);
  EXPECT_EQ(tl::Recorded_Commands[0].Argv, std::vector<std::string>{Suite() + "vistrell-2006"});
  EXPECT_EQ(tl::Recorded_Messages,
            std::vector<std::string>{"Error Message: Sorry, good file for Vistrell-2006 not found!"});
}

TEST_F(Files_Test, ConverterCommandFile) {
  struct Name_Row {
    const char* buffer;
    const char* command_file;
  };
  // Only the last extension is replaced, so "set.x.buf" becomes "set.x.felvar"; a dot in a
  // directory name is left alone, and a name without an extension gets one added.
  for (const Name_Row& row : std::vector<Name_Row>{{"C:\\work\\phases.buf", "C:\\work\\phases.felvar"},
                                                   {"C:\\my.data\\set.buf", "C:\\my.data\\set.felvar"},
                                                   {"/d/my.data/set.x.buf", "/d/my.data/set.x.felvar"},
                                                   {"plain", "plain.felvar"}})
    EXPECT_EQ(tl::Converter_Command_File_Name(row.buffer), row.command_file) << row.buffer;
  // The comparison is case-sensitive: a ".pcr" input gets "_new" and so keeps a name apart from
  // its result, while ".PCR" just becomes ".pcr". A name without an extension has no result file.
  for (const auto& [buffer, result] : std::vector<std::pair<const char*, const char*>>{
           {"model.pcr", "model_new.pcr"}, {"model.PCR", "model.pcr"}, {"phases.buf", "phases.pcr"}, {"none", ""}})
    EXPECT_EQ(tl::Converter_Result_File(buffer), result) << buffer;

  // Rows 1 and 3 stay empty and are skipped, so NPATT counts 3 and the filled rows close up. The
  // fifth field gives the job: 2 is written as 1 and 3 as -1, while 0 repeats the job of the row
  // before, here -1. The last field is written one lower, so 1 becomes 0 and 2 becomes 1.
  std::vector<tl::Converter_Row> rows(5);
  rows[0] = {"first.dat", "first.irf", 4, 10, 2, 1};
  rows[2] = {"third.dat", "third.irf", 3, 10, 3, 2};
  rows[4] = {"fifth.dat", "none", 0, 0, 0, 1};  // no radiation chosen: that of the row before
  const auto lines = tl::Converter_Command_Lines("phases.buf", rows);
  const std::vector<std::string> expected = {
      "phases.buf",
      "NPATT  3",
      "!                        IRF-Type    JobType",
      "IRF_FILE: first.irf     4     1",
      "!                        Instrm     Integ. Int.",
      "DAT_FILE: first.dat    10     0",
      "!                        IRF-Type    JobType",
      "IRF_FILE: third.irf     3    -1",
      "!                        Instrm     Integ. Int.",
      "DAT_FILE: third.dat    10     1",
      "!                        IRF-Type    JobType",
      "IRF_FILE: none     0    -1",
      "!                        Instrm     Integ. Int.",
      "DAT_FILE: fifth.dat     0     0",
  };
  // The text must match to the blank: each number is right-aligned in six columns after the file
  // name.
  EXPECT_EQ(lines, expected);
  EXPECT_EQ(tl::Converter_Command_Lines("x.buf", std::vector<tl::Converter_Row>(5)),
            (std::vector<std::string>{"x.buf", "NPATT  0"}));

  // The converter's own reader takes the file.
  Touch("phases.buf", "a.cif\n");
  std::string error;
  ASSERT_TRUE(tl::Write_Converter_Command_File("phases.buf", rows, error)) << error;
  felvarin::Request request;
  // The file name comes from the buffer's name, phases.buf to phases.felvar, and reading it back
  // ties the writer's format to the reader's.
  ASSERT_TRUE(felvarin::Read_Command_File("phases.felvar", request, error)) << error;
  EXPECT_EQ(request.Input_File, "phases.buf");
  ASSERT_EQ(request.Patterns.size(), 3u);
  // Index 1 is the third row, because the empty second row was never written.
  EXPECT_EQ(request.Patterns[1].Dat_File, "third.dat");
  EXPECT_EQ(request.Patterns[1].Job, -1);
  EXPECT_EQ(request.Patterns[1].Irf_Type, 3);
  EXPECT_EQ(request.Patterns[1].Instrument, 10);
  EXPECT_EQ(request.Patterns[1].Integrated, 1);
  EXPECT_EQ(request.Patterns[0].Job, 1);

  tl::Run_Converter_Command_File("phases.buf");
  ASSERT_EQ(tl::Recorded_Commands.size(), 1u);
  EXPECT_EQ(tl::Recorded_Commands[0].Argv,
            (std::vector<std::string>{"xterm", "-geometry", "140", "-bg", "black", "-fg", "green", "-e",
                                      Suite() + "felvarin", "-file", "phases.felvar"}));
  // The count stays at 1, the command recorded by the call before.
  tl::Run_Converter_Command_File("other.buf");  // no command file: nothing starts
  EXPECT_EQ(tl::Recorded_Commands.size(), 1u);
}

TEST_F(Files_Test, BufferFile) {
  fs::create_directories(root_ / "cifs");
  const std::string cifs = (root_ / "cifs").string();
  // Created out of order, so that the sorted lists below do not merely repeat the order of
  // creation.
  for (const char* name : {"b.cif", "a.cif", "c.mcif", "d.txt"}) Touch(cifs + "/" + name);
  struct Row {
    const char* patterns;
    std::string directory;
    bool path;
    std::vector<std::string> lines;
  };
  // Names are sorted within one pattern, and the patterns follow in the order given. A file that
  // matches two patterns is listed twice, as a.cif is in the fourth row. A directory that already
  // ends in "/" gets no second one.
  const std::vector<Row> rows = {
      {"*.cif *.mcif", cifs, false, {"a.cif", "b.cif", "c.mcif"}},
      {"*.cif *.mcif", cifs, true, {cifs + "/a.cif", cifs + "/b.cif", cifs + "/c.mcif"}},
      {"*.cif", cifs + "/", true, {cifs + "/a.cif", cifs + "/b.cif"}},
      {"*.cif a*.cif", cifs, false, {"a.cif", "b.cif", "a.cif"}},
      {"*.xyz", cifs, false, {}},
  };
  for (const Row& row : rows) {
    std::string error;
    // The return value is the number of names written. All rows reuse list.buf, so the last one,
    // with no match, also shows that the old lines are gone.
    EXPECT_EQ(tl::Create_Buffer_File(row.directory, row.patterns, "list.buf", row.path, '/', error),
              static_cast<int>(row.lines.size()))
        << row.patterns;
    EXPECT_EQ(Lines_Of("list.buf"), row.lines) << row.patterns;
  }
  // A blank name falls back to data_buffer_file.buf in the working directory.
  tl::Create_Buffer_And_Report(cifs, "*.cif *.mcif", " ", false);
  EXPECT_EQ(Lines_Of(Work() + "/data_buffer_file.buf").size(), 3u);
  // The parent directories do not exist, so the file cannot be opened and an error message takes
  // the place of the item count.
  tl::Create_Buffer_And_Report(cifs, "*.cif", (root_ / "no" / "dir" / "x.buf").string(), false);
  const std::vector<std::string> messages = {
      "Info about Buffer File: The file: data_buffer_file.buf has been created with    3 items",
      "Error Message: The buffer file " + (root_ / "no" / "dir" / "x.buf").string() + " could not be written"};
  EXPECT_EQ(tl::Recorded_Messages, messages);
}

TEST_F(Files_Test, OutsideChangeOfAFile) {
  tl::File_Change_Stamp stamp;
  // Neither a missing nor an empty file counts as changed against a fresh stamp.
  EXPECT_FALSE(tl::File_Changed("absent.txt", stamp));
  Touch("empty.txt", "");
  EXPECT_FALSE(tl::File_Changed("empty.txt", stamp));
  Touch("watched.txt", "one\n");
  EXPECT_TRUE(tl::File_Changed("watched.txt", stamp));   // later than the empty stamp
  EXPECT_FALSE(tl::File_Changed("watched.txt", stamp));  // the stamp was renewed
  const auto time = fs::last_write_time("watched.txt");
  Touch("watched.txt", "one two\n");
  // The old time is put back so that only the size, 4 bytes against 8, can reveal the change.
  fs::last_write_time("watched.txt", time);
  EXPECT_TRUE(tl::File_Changed("watched.txt", stamp));  // same time, another size
  // Answers yes only to this exact question, so a different wording makes the reload check below
  // fail.
  tl::Hooks.Ask_Yes_No = [](const std::string&, const std::string& text) {
    return text == "The file watched.txt was modified by external program\nRe-load File?";
  };
  Touch("watched.txt", "three words here\n");
  fs::last_write_time("watched.txt", time);
  EXPECT_TRUE(tl::Ask_Reload_If_Changed("watched.txt", stamp));
}

}  // namespace
}  // namespace launcher_test

#ifdef FELVARIN_EXE
#include <sys/wait.h>
#include <unistd.h>

namespace launcher_test {
namespace {

// Runs the converter in the current directory with its keyboard answered by one empty line.
int Run_Converter(const std::vector<std::string>& args) {
  // The temporary stream closes at the end of the statement, so the line is on disk before the
  // child opens the file.
  std::ofstream("keyboard.in") << "\n";
  // Output still buffered at the fork would be copied into the child and could be written twice.
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid == 0) {
    // _exit leaves the child without running the test program's exit handlers. Status 99 means the
    // redirection failed, 98 that the converter could not be started.
    if (!std::freopen("keyboard.in", "r", stdin) || !std::freopen("screen.out", "w", stdout)) _exit(99);
    std::vector<std::string> words{FELVARIN_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // These pointers lead into `words`, which must not grow or change from here until execv.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(98);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  // A converter ended by a signal has no exit status and gives -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Files_Test, ConverterTurnsTheWrittenFilesIntoAControlFile) {
  fs::create_directories("cifs");
  Touch("cifs/nacl.cif",
        "data_nacl\n_cell_length_a 5.64\n_cell_length_b 5.64\n_cell_length_c 5.64\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'F m -3 m'\nloop_\n"
        "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
        "_atom_site_U_iso_or_equiv\n_atom_site_occupancy\nNa1 Na 0 0 0 0.01 1\nCl1 Cl 0.5 0.5 0.5 0.01 1\n");
  Touch("first.dat", "10 100 5\n");
  Touch("third.dat", "10 100 5\n");
  std::string error;
  // Full paths are asked for, since the CIF file lies in a subdirectory and not where the
  // converter runs.
  ASSERT_EQ(tl::Create_Buffer_File(Work() + "/cifs", "*.cif", "set.buf", true, '/', error), 1) << error;
  // Rows 1 and 3 filled: both patterns reach the converter.
  std::vector<tl::Converter_Row> rows(5);
  rows[0] = {"first.dat", "none", 0, 0, 1, 1};
  rows[2] = {"third.dat", "none", 0, 10, 3, 2};
  ASSERT_TRUE(tl::Write_Converter_Command_File("set.buf", rows, error)) << error;
  ASSERT_EQ(Run_Converter({"-file", "set.felvar"}), 0) << Lines_Of("screen.out").size();
  const auto pcr = Lines_Of("set.pcr");
  // Must stop the test here, because pcr[1] is read next.
  ASSERT_GT(pcr.size(), 12u);
  EXPECT_EQ(pcr[1].substr(0, 12), "NPATT      2");
  // The search compares whole lines, so the data file's name has to stand alone on its line.
  EXPECT_NE(std::find(pcr.begin(), pcr.end(), "first.dat"), pcr.end());
  EXPECT_NE(std::find(pcr.begin(), pcr.end(), "third.dat"), pcr.end());
}

}  // namespace
}  // namespace launcher_test
#endif
