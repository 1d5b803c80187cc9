// Every command of the dispatcher as the argument vectors it starts, under each system.
#include <functional>

#include "launcher_fixture.h"
#include "menu_dispatch.h"
#include "program_start.h"

namespace launcher_test {
namespace {

using Commands_Test = Launcher_Test;
using Argv = std::vector<std::string>;

const Argv Xterm = {"xterm", "-geometry", "140", "-bg", "black", "-fg", "green", "-e"};
const Argv Xterm_Mac = {"xterm", "-geometry", "140", "-bg", "white", "-fg", "black", "-e"};
const Argv Cmd = {"cmd", "/t:0e", "/c"};
// A lone program behind the console prefix runs through nice, so that the terminal never takes
// it as a line for a shell; the xterm is then titled after the program, not "nice".
const Argv Nice = {"nice", "-n", "0", "--"};
Argv Xterm_Titled(const std::string& title) {
  return {"xterm", "-geometry", "140", "-bg", "black", "-fg", "green", "-T", title, "-e"};
}

Argv Join(Argv head, const Argv& tail) {
  head.insert(head.end(), tail.begin(), tail.end());
  return head;
}

struct Command_Row {
  const char* system;
  std::vector<std::string> files;
  const char* code;
  int command;
  // "@" stands for the suite directory at the start of a word.
  std::vector<Argv> expected;
  int mode = 0;
};

TEST_F(Commands_Test, ProgramsAsArgumentVectors) {
  const std::vector<Command_Row> rows = {
      {"WIND", {"abc.sat"}, "abc", 40118, {Join(Cmd, {"@sombrix", "abc.sat"})}},
      {"WIND", {}, "abc", 40118, {Join(Cmd, {"@sombrix"})}},
      {"LINU", {"abc.sat"}, "", 40118, {Join(Join(Xterm_Titled("sombrix"), Nice), {"@sombrix"})}},
      {"MACO", {"abc.sat"}, "abc", 40118, {Join(Xterm_Mac, {"@sombrix", "abc.sat"})}},
      {"LINU", {"abc.red"}, "abc", 40006, {{"@wsorbane", "abc.red"}}},
      {"LINU", {}, "abc", 40007, {{"@quendel"}}},
      {"WIND", {"abc.prv"}, "abc", 40102, {{"wpravik06", "abc.prv"}}},
      {"LINU", {"abc.prv"}, "abc", 40102, {Join(Xterm, {"@pravik06", "abc.prv"})}},
      {"WIND", {"abc.inp"}, "abc", 40109, {{"wtreor90", "abc.inp"}}},
      {"MACO", {"abc.inp"}, "abc", 40109, {Join(Xterm_Mac, {"@treor90", "abc.inp"})}},
      {"LINU", {"abc.xtd"}, "abc", 40067, {Join(Xterm, {"@helvoxc", "abc.xtd"})}},
      {"LINU", {"abc.xtd"}, "abc", 40069, {Join(Xterm, {"@helvoxcon", "abc.xtd"})}},
      {"LINU", {"abc.xtd"}, "abc", 40120, {Join(Xterm, {"@varcosin", "abc.xtd"})}},
      {"LINU", {}, "abc", 40125, {Join(Join(Xterm_Titled("trelvik"), Nice), {"@trelvik"})}},
      {"LINU", {}, "abc", 40115, {{"quorvis"}}},
      {"LINU", {"abc.pcr"}, "abc", 40103, {{"@morvo", "abc.pcr"}}},
      {"LINU", {"abc.flts"}, "abc", 40053, {Join(Xterm, {"@stavel", "abc.flts"})}},
      {"LINU", {"abc.xtd"}, "abc", 40133, {Join(Xterm, {"@pelgrin", "abc.xtd"})}},
      {"WIND", {"abc.prf"}, "abc", 40108, {{"vistrell", "abc.prf"}}},
      {"WIND", {}, "", 40108, {{"vistrell"}}},
      {"LINU", {"abc_1.prf"}, "abc", 40111, {{"@vistrell-2006", "abc_1.prf"}}},
      {"LINU", {"abc.xtd"}, "abc", 40107, {{"@orrimex", "abc.xtd"}}},
      {"LINU", {"abc.bin"}, "abc", 40105, {{"@lunmaris", "abc.bin"}}},
      {"LINU", {}, "", 40105, {{"@lunmaris"}}},
      {"LINU", {"abc.xtd"}, "abc", 40101, {{"@wdraskel", "abc.xtd"}}},
      {"LINU", {"abc.smb"}, "abc", 40110, {{"@gwendral", "abc.smb"}}},
      {"LINU", {}, "abc", 40113, {{"helvox"}}},
      {"LINU", {"abc.buf", "abc.cif"}, "abc", 40132, {Join(Xterm, {"@felvarin", "abc.buf"})}},
      {"LINU", {"abc.cif"}, "abc", 40132, {Join(Xterm, {"@felvarin", "abc.cif"})}},
      {"LINU", {"abc.mcif"}, "abc", 40123, {Join(Xterm, {"@mFelvarin", "abc.mcif"})}},
      {"LINU", {"abc.xtd"}, "abc", 40124, {Join(Xterm, {"@brennic", "abc.xtd"})}},
      {"LINU", {}, "abc", 40044, {}},
      {"LINU", {}, "abc", 40002, {}},
      {"LINU", {}, "abc", 40141, {}},
      {"LINU", {}, "", 40106, {{"firefox", tl::Calculator_Home_Page}}},
      {"WIND", {}, "", 40013, {{"C:\\Program Files (x86)\\Mozilla Firefox\\firefox.exe", tl::Suite_Download_Page}}},
      {"MACO", {}, "", 40016, {{"open", tl::Suite_News_Page}}},
  };
  for (const Command_Row& row : rows) {
    for (const auto& entry : fs::directory_iterator(Work())) fs::remove(entry.path());
    for (const std::string& file : row.files) Touch(file);
    Use_System(row.system);
    Select_Code(row.code);
    tl::Recorded_Commands.clear();
    tl::Dispatch_Menu_Command(row.command);
    std::vector<Argv> started;
    for (const auto& command : tl::Recorded_Commands) {
      started.push_back(command.Argv);
      EXPECT_EQ(command.Mode, row.mode) << row.command;
      EXPECT_EQ(command.Directory, Work()) << row.command;
    }
    std::vector<Argv> expected = row.expected;
    for (Argv& argv : expected)
      for (std::string& word : argv)
        if (word.starts_with("@")) word = Suite() + word.substr(1);
    EXPECT_EQ(started, expected) << row.system << " " << row.command << " code " << row.code;
  }
}

TEST_F(Commands_Test, RefinementWithDataSearchAndFollowUps) {
  struct Row {
    const char* name;
    std::vector<std::pair<std::string, std::string>> files;
    bool console;
    std::optional<std::string> chosen;
    std::vector<Argv> expected;
    std::vector<int> modes;
  };
  const std::string pcr_npatt = "COMM x\n! Files\nNPATT 1 1\n";
  const std::vector<Row> rows = {
      {"data present, fourier series",
       {{"abc.pcr", "x\n"}, {"abc.dat", ""}, {"abc_1.inp", ""}, {"abc_2.inp", ""}},
       false,
       std::nullopt,
       {{"@tarnwin", "abc"}, {"@fourier", "abc_1.inp"}, {"@fourier", "abc_2.inp"}, {"@vistrell-2006", "abc.dat"}},
       {2, 3, 3, 0}},
      {"console build",
       {{"abc.pcr", "x\n"}, {"abc.xys", ""}},
       true,
       std::nullopt,
       {Join(Xterm, {"@tarncon", "abc", "abc", "lprompt"}), {"@vistrell-2006", "abc.xys"}},
       {2, 0}},
      {"NPATT line", {{"abc.pcr", pcr_npatt}}, false, std::nullopt, {{"@tarnwin", "abc"}}, {2}},
      {"job 2", {{"abc.pcr", "COMM\n!Job Npr\n  2   7\n"}}, false, std::nullopt, {{"@tarnwin", "abc"}}, {2}},
      {"job 0 cancelled", {{"abc.pcr", "COMM\n!Job Npr\n  0   7\n"}}, false, std::nullopt, {}, {}},
      {"job 0 chosen",
       {{"abc.pcr", "COMM\n!Job\n0\n"}},
       false,
       std::string("abc.acq"),
       {{"@tarnwin", "abc", "abc.acq"}},
       {2}},
      {"data of another directory",
       {{"abc.pcr", "COMM\n!Job\n0\n"}},
       false,
       std::string("@Docs/abc.acq"),
       {{"@tarnwin", "abc", "@Docs/abc.acq"}},
       {2}},
      {"job at the end",
       {{"abc.pcr", "!Job"}},
       true,
       std::string("abc.acq"),
       {Join(Xterm, {"@tarncon", "abc", "abc.acq", "lprompt"})},
       {2}},
      {"no control file", {{"abc.dat", ""}}, false, std::nullopt, {{"@tarnwin"}}, {0}},
  };
  for (const Row& row : rows) {
    for (const auto& entry : fs::directory_iterator(Work())) fs::remove(entry.path());
    for (const auto& [name, text] : row.files) Touch(name, text);
    Use_System("LINU");
    tl::Toolbar_Settings.R_Fourier = true;
    tl::Toolbar_Settings.R_Vs2006 = true;  // without a pattern the automatic form starts nothing
    tl::Toolbar_Settings.R_Tarncon = row.console;
    Select_Code("abc");
    std::vector<tl::Chooser_Request> asked;
    tl::Hooks.Choose = [&](const tl::Chooser_Request& request) {
      asked.push_back(request);
      std::optional<std::string> answer = row.chosen;
      if (answer && answer->starts_with("@")) answer = Suite() + answer->substr(1);
      return answer;
    };
    tl::Recorded_Commands.clear();
    tl::Dispatch_Menu_Command(40104);
    std::vector<Argv> started;
    std::vector<int> modes;
    for (const auto& command : tl::Recorded_Commands) {
      started.push_back(command.Argv);
      modes.push_back(command.Mode);
    }
    std::vector<Argv> expected = row.expected;
    for (Argv& argv : expected)
      for (std::string& word : argv)
        if (word.starts_with("@")) word = Suite() + word.substr(1);
    EXPECT_EQ(started, expected) << row.name;
    EXPECT_EQ(modes, row.modes) << row.name;
    EXPECT_EQ(fs::current_path(), root_ / "work") << row.name;
    for (const auto& command : tl::Recorded_Commands) EXPECT_EQ(command.Directory, Work()) << row.name;
    if (!asked.empty()) {
      EXPECT_EQ(asked[0].Title, "Select data file");
      EXPECT_EQ(asked[0].Filter, "Data files|*.dat; *.xys; *.uxd; *.int; *.acq; *.udf; *.csv; *.xrdml|");
    }
  }
  EXPECT_EQ(tl::Selected_File.Code, "");  // the last row forgot the code
}

// The refinement is waited for beside the launcher: the dispatch returns with the run started,
// and what follows it runs at its end, on the file and in the folder of the run even when the
// user chose others meanwhile.
TEST_F(Commands_Test, TheRefinementIsFollowedAtItsEndWithoutStoppingTheLauncher) {
  for (const char* name : {"abc.pcr", "abc.dat", "abc_1.inp"}) Touch(name);
  fs::create_directories(root_ / "other");
  tl::Toolbar_Settings.R_Fourier = true;
  Select_Code("abc");
  std::vector<std::function<void()>> pending;
  std::vector<tl::Launcher_Command> waited;
  tl::Hooks.Run_Then = [&](const tl::Launcher_Command& command, std::function<void()> then) {
    waited.push_back(command);
    pending.push_back(std::move(then));
  };
  tl::Dispatch_Menu_Command(40104);
  ASSERT_EQ(waited.size(), 1u);
  EXPECT_EQ(waited[0].Argv, (Argv{Suite() + "tarnwin", "abc"}));
  EXPECT_EQ(waited[0].Mode, tl::Mode_Wait);
  EXPECT_TRUE(tl::Recorded_Commands.empty()) << "nothing follows before the run has ended";
  // Meanwhile another file of another folder.
  fs::current_path(root_ / "other");
  Select_Code("xyz");
  ASSERT_EQ(pending.size(), 1u);
  pending[0]();
  ASSERT_EQ(tl::Recorded_Commands.size(), 1u);
  EXPECT_EQ(tl::Recorded_Commands[0].Argv, (Argv{Suite() + "fourier", "abc_1.inp"}));
  EXPECT_EQ(tl::Recorded_Commands[0].Directory, Work());
  EXPECT_EQ(tl::Selected_File.Code, "xyz");
  EXPECT_EQ(fs::current_path(), root_ / "other");
}

// The Programs entries whose programs are not part of the suite (nor installed) are said to be
// missing, naming the program; the suite's own and those on the search path are not.
TEST_F(Commands_Test, AProgramThatIsNotInstalledIsNamedAsMissing) {
  setenv("PATH", "/usr/bin:/bin", 1);
  Touch(Suite() + "sombrix", "#!/bin/sh\n");
  fs::permissions(Suite() + "sombrix", fs::perms::owner_all);
  Select_Code("abc");
  const struct {
    int command;
    const char* program;  // "" when it is there
  } rows[] = {{40109, "treor90"}, {40067, "helvoxc"}, {40069, "helvoxcon"}, {40113, "helvox"},
              {40115, "quorvis"}, {40118, ""},        {40117, ""}};
  // An outside tool found on the search path.
  tl::Toolbar_Settings.Tools_Defined = 1;
  tl::Toolbar_Settings.Tools[0].Command = "sh";
  for (const auto& r : rows) {
    SCOPED_TRACE(r.command);
    tl::Recorded_Commands.clear();
    tl::Dispatch_Menu_Command(r.command);
    ASSERT_EQ(tl::Recorded_Commands.size(), 1u);
    const std::string message = tl::Missing_Program_Message(tl::Recorded_Commands[0]);
    if (*r.program == 0) {
      EXPECT_EQ(message, "");
    } else {
      EXPECT_EQ(message.rfind(std::string("The program ") + r.program + " cannot be started:", 0), 0u) << message;
    }
  }
}

TEST_F(Commands_Test, EditorBrowserScriptAndExternalTools) {
  auto& s = tl::Toolbar_Settings;
  s.System = "WIND";
  struct Row {
    const char* editor;
    const char* file;
    Argv expected;
  };
  for (const Row& row : std::vector<Row>{
           {"C:\\Ed\\ed.exe -n", "a b.pcr", {"C:\\Ed\\ed.exe", "-n", "a b.pcr"}},
           {"\"C:\\Program Files\\ed.exe\" -x", "\"my file.pcr\"", {"C:\\Program Files\\ed.exe", "-x", "my file.pcr"}},
           {"gedit", "", {"gedit"}},
           {"/usr/bin/my editor", "abc.pcr", {"/usr/bin/my editor", "abc.pcr"}}}) {
    s.Editor = row.editor;
    EXPECT_EQ(tl::Editor_Command(row.file).Argv, row.expected) << row.editor;
  }
  std::vector<std::string> printed;
  tl::Hooks.Print = [&](const std::string& line) { printed.push_back(line); };
  s.Editor = "C:\\Ed\\ed.exe -n";
  tl::Run_Editor("a b.pcr");
  EXPECT_EQ(printed, std::vector<std::string>{"Prog_Editor: C:\\Ed\\ed.exe -n \"a b.pcr\""});

  // A blank editor setting opens the launcher's own window once.
  s.Editor = "";
  int opened = 0;
  tl::Hooks.Open_Editor_Window = [&](const std::string& file) {
    ++opened;
    EXPECT_EQ(file, "abc.pcr");
    tl::Editor_Window = 7;
  };
  tl::Selected_File.File_Name = "abc.pcr";
  tl::Dispatch_Menu_Command(40003);
  tl::Dispatch_Menu_Command(40003);
  EXPECT_EQ(opened, 1);

  Use_System("LINU");
  EXPECT_EQ(tl::Script_Command("/home/u/run me.sh").Argv,
            Join(Join(Xterm_Titled("run me.sh"), Nice), {"/home/u/run me.sh"}));
  tl::Toolbar_Settings.Tools_Defined = 1;
  tl::Toolbar_Settings.Tools[0] = {"\"/opt/my tool/bin\" -q", "Mine"};
  tl::Recorded_Commands.clear();
  tl::Dispatch_Menu_Command(40117);
  tl::Dispatch_Menu_Command(40112);  // no second tool
  ASSERT_EQ(tl::Recorded_Commands.size(), 1u);
  EXPECT_EQ(tl::Recorded_Commands[0].Argv, (Argv{"/opt/my tool/bin", "-q"}));
  // A console program whose name holds quotes is not quoted again.
  EXPECT_EQ(tl::Program_Command("\"my prog\" -v", 0, {"x"}, true).Argv, Join(Xterm, {Suite() + "my prog", "-v", "x"}));
  EXPECT_TRUE(tl::Program_Command(" ", 0, {"x"}, false).Argv.empty());
}

TEST_F(Commands_Test, TerminalFileManagerAndDocuments) {
  fs::create_directories(root_ / "suite" / "Docs");
  fs::create_directories(root_ / "suite" / "Html");
  Touch(Suite() + "Docs/morvo.pdf");
  Touch(Suite() + "Html/quendel.html");
  struct Row {
    const char* system;
    int command;
    std::vector<Argv> started;
    std::vector<std::string> messages;
    std::vector<std::string> printed;
  };
  const std::string docs = Suite() + "Docs/", html = Suite() + "Html/";
  const std::vector<Row> rows = {
      {"LINU", 40011, {{"xterm"}}, {}, {}},
      {"WIND", 40011, {{"cmd.exe"}}, {}, {}},
      {"LINU", 40122, {{"gnome-open", Work() + "/"}}, {}, {}},
      {"LINU", 40093, {{"gnome-open", docs + "morvo.pdf"}}, {}, {}},
      {"MACO", 40093, {{"open", docs + "morvo.pdf"}}, {}, {}},
      {"LINU", 40080, {}, {}, {"File not found: " + docs + "draskel.pdf"}},
      {"MACO",
       40080,
       {{"osascript", "-e",
         "display dialog \"File not found:\\n" + docs +
             "draskel.pdf\" buttons {\"Okay\"} default button 1 with icon 2"}},
       {},
       {}},
      {"WIND", 40083, {}, {"Help: " + Suite() + "Help/quendel.chm"}, {}},
      {"LINU", 40083, {}, {"Help: " + html + "quendel.html"}, {}},
      {"MACO", 40083, {{"open", html + "quendel.html"}}, {}, {}},
      {"LINU", 40098, {}, {"Help: " + docs + "Tarnvale_Manual.pdf"}, {}},
      {"LINU", 40061, {}, {"Tarnvale Suite Editor: " + docs + "tarncon.inf"}, {}},
      {"LINU", 40100, {}, {"Tarnvale Suite Editor: " + Suite() + "Html/HELVOXc/HELVOXC_news.txt"}, {}},
      {"WIND", 40050, {}, {"Help: " + Suite() + "morvo_htman/index.htm"}, {}},
      {"LINU",
       40108,
       {},
       {"Information Message: Sorry, this version of Vistrell does not work with Linux/MacOS!\nPlease use Vistrell 2006 instead."},
       {}},
      {"LINU", 40119, {}, {"Information Message: Sorry, this version of Morvo is not implemented yet!"}, {}},
      {"LINU", 40010, {}, {"Dialog 40010"}, {}},
  };
  for (const Row& row : rows) {
    Use_System(row.system);
    tl::Recorded_Commands.clear();
    tl::Recorded_Messages.clear();
    std::vector<std::string> printed;
    tl::Hooks.Print = [&](const std::string& line) { printed.push_back(line); };
    tl::Dispatch_Menu_Command(row.command);
    std::vector<Argv> started;
    for (const auto& command : tl::Recorded_Commands) started.push_back(command.Argv);
    EXPECT_EQ(started, row.started) << row.system << " " << row.command;
    EXPECT_EQ(tl::Recorded_Messages, row.messages) << row.system << " " << row.command;
    EXPECT_EQ(printed, row.printed) << row.system << " " << row.command;
  }
  EXPECT_EQ(tl::Strip_Quote_Characters("a'b\"c\\d  "), "abcd");
  EXPECT_EQ(tl::Strip_Quote_Characters("plain  "), "plain  ");
  Use_System("LINU");
  tl::Dispatch_Menu_Command(40009);
  EXPECT_EQ(tl::Exit_Flag, 1);
}

// The terminal and the file manager start in the working directory of the chosen file, which
// need not be the launcher's current directory; the terminal is given no "cd" to run.
TEST_F(Commands_Test, TerminalStartsInTheChosenWorkingDirectory) {
  const fs::path chosen = root_ / "chosen dir";
  fs::create_directories(chosen);
  struct Row {
    const char* system;
    int command;
    Argv started;
  };
  const std::vector<Row> rows = {
      {"LINU", 40011, {"xterm"}},
      {"WIND", 40011, {"cmd.exe"}},
      {"MACO", 40011, {"open"}},
      {"LINU", 40122, {"gnome-open", chosen.string() + "/"}},
  };
  for (const Row& row : rows) {
    Use_System(row.system);
    tl::Selected_File.Working_Directory = chosen.string() + "/";
    tl::Recorded_Commands.clear();
    tl::Dispatch_Menu_Command(row.command);
    ASSERT_EQ(tl::Recorded_Commands.size(), 1u) << row.system << " " << row.command;
    const auto& command = tl::Recorded_Commands[0];
    EXPECT_EQ(command.Argv, row.started) << row.system << " " << row.command;
    ASSERT_FALSE(command.Directory.empty()) << row.system << " " << row.command;
    EXPECT_TRUE(fs::equivalent(command.Directory, chosen))
        << row.system << " " << row.command << ": " << command.Directory;
    EXPECT_FALSE(fs::equivalent(command.Directory, fs::current_path())) << row.system << " " << row.command;
  }
}

TEST_F(Commands_Test, DebugLog) {
  setenv("PWD", "/some/where", 1);
  tl::Write_Debug_Log("xterm -e tarncon abc", 3);
  const auto lines = Lines_Of("debug-TB.txt");
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0], "PWD:      /some/where");
  EXPECT_EQ(lines[1], "TARNVALE: " + (root_ / "suite").string());
  EXPECT_TRUE(lines[2].starts_with("PATH    : "));
  EXPECT_EQ(lines[3], "Option:     3");
  EXPECT_EQ(lines[4], "Command : xterm -e tarncon abc");
}

TEST_F(Commands_Test, MaximumEntropyRuns) {
  struct Row {
    const char* system;
    std::vector<std::string> files;
    bool yes;
    Argv expected;
    bool asked;
  };
  const std::vector<Row> rows = {
      {"WIND",
       {"lafe_dys.prf", "lafe_dys.mem"},
       true,
       {"cmd", "/t:0e", "/k", "C:\\MEM\\Dysnomia.exe", "lafe_dys.prf", "&&", "pause"},
       true},
      {"WIND", {"lafe_dys.mem"}, true, {"cmd", "/t:0e", "/k", "C:\\MEM\\Dysnomia.exe"}, true},
      {"WIND", {"lafe_dys.prf", "lafe_dys.mem"}, false, {"cmd", "/t:0e", "/k", "C:\\MEM\\Dysnomia.exe"}, true},
      {"LINU",
       {"lafe_dys.prf"},
       true,
       Join(Join(Xterm_Titled("Dysnomia.exe"), Nice), {"C:\\MEM\\Dysnomia.exe"}),
       false},
      {"LINU", {"lafe_dys.prf", "lafe_dys.mem"}, true, Join(Xterm, {"C:\\MEM\\Dysnomia.exe", "lafe_dys.prf"}), true},
  };
  for (const Row& row : rows) {
    for (const auto& entry : fs::directory_iterator(Work())) fs::remove(entry.path());
    for (const std::string& file : row.files) Touch(file);
    Use_System(row.system);
    tl::Toolbar_Settings.Dysnomia = "C:\\MEM\\Dysnomia.exe";
    Select_Code("lafe");
    bool asked = false;
    tl::Hooks.Ask_Yes_No = [&](const std::string& title, const std::string& text) {
      asked = true;
      EXPECT_EQ(title, "Run Dysnomia");
      EXPECT_EQ(text, "Do you want to use parameters in *_dys.prf file?");
      return row.yes;
    };
    tl::Recorded_Commands.clear();
    tl::Dispatch_Menu_Command(40139);
    ASSERT_EQ(tl::Recorded_Commands.size(), 1u);
    EXPECT_EQ(tl::Recorded_Commands[0].Argv, row.expected);
    EXPECT_EQ(asked, row.asked);
  }
  Select_Code("");
  tl::Recorded_Commands.clear();
  tl::Dispatch_Menu_Command(40139);
  EXPECT_EQ(tl::Recorded_Commands.at(0).Argv, Argv{"C:\\MEM\\Dysnomia.exe"});
}

}  // namespace
}  // namespace launcher_test
