// The bond-valence front end without its window: the codes of a file name, the .xtd reader and
// writer (each kind of line read back equal, and the same settings through draskel's own
// reader), the chooser outcomes that change nothing, the VESTA look-up, the run commands, and
// runs of the real draskel on a file the front end wrote.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <initializer_list>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "../../common/temp_path.h"
#include "../../common/tool_process.h"
#include "bv_input.h"
#include "draskel.h"
#include "strings/string_utilities.h"
#include "system/paths.h"
#include "system/toolbar_settings.h"

namespace {

namespace fs = std::filesystem;
namespace wd = wdraskel;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// Keeps the current directory of the test program: the front end changes it.
class BV_File : public ::testing::Test {
 protected:
  void SetUp() override {
    start_ = fs::current_path();
    wd::Reset_BV_Data();
    wd::BV_Input.Map_Kind = 3;
    wd::BV_Input.Ascii_Map = 1;
    wd::Messages.clear();
  }
  void TearDown() override { fs::current_path(start_); }
  fs::path start_;
};

void Write_Lines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const std::string& line : lines) out << line << '\n';
}

const std::vector<std::string> Rutile_Structure = {
    "TITLE rutile test", "CELL 4.5937 4.5937 2.9587 90.0000 90.0000 90.0000", "SPGR P 42/m n m",
    "ATOM Ti1 Ti+4 0.00000 0.00000 0.00000 0.5 0.50000", "ATOM O1 O-2 0.30480 0.30480 0.00000 0.5 1.00000"};

std::vector<std::string> With(std::vector<std::string> base, const std::vector<std::string>& more) {
  base.insert(base.end(), more.begin(), more.end());
  return base;
}

TEST(BVCodes, FromTheLastDotOfTheFileName) {
  struct Case {
    std::string name, code_with_directory, file_code;
  } cases[] = {
      {"abc.xtd", "abc", "abc"},
      {"a.b.xtd", "a.b", "a.b"},
      {"/data/run.v2/abc.xtd", "/data/run.v2/abc", "abc"},
      {"C:\\dir.x\\abc.xtd", "C:\\dir.x\\abc", "abc"},
      {"/data/run.v2/abc", "/data/run.v2/abc", "abc"},
  };
  for (const Case& c : cases) {
    wd::Set_Codes_From_Name(c.name);
    EXPECT_EQ(wd::BV_Input.Code_With_Directory, c.code_with_directory) << c.name;
    EXPECT_EQ(wd::BV_Input.File_Code, c.file_code) << c.name;
  }
  // On the command line a name without a "." in its file part names nothing.
  wd::Read_Front_End_Command_Line({"/data/run.v2/abc"});
  EXPECT_EQ(wd::BV_Input.Code_With_Directory, "");
  wd::Read_Front_End_Command_Line({"/data/run.v2/abc.xtd"});
  EXPECT_EQ(wd::BV_Input.File_Code, "abc");
  wd::Read_Front_End_Command_Line({});
  EXPECT_EQ(wd::BV_Input.File_Code, "");
}

struct Round_Trip_Case {
  std::string name;
  std::vector<std::string> lines;
};

// Everything the reader keeps, in one comparable text.
std::string Record_Text(const wd::BV_Input_Type& d) {
  std::string s = d.Title + "|" + d.Cell_Text + "|" + d.Spg_Text + "|" + std::to_string(d.Operator_Mode) + "|" +
                  std::to_string(d.SpG.Multiplicity) + "|" + std::to_string(d.Atom_Count) + "|";
  for (const auto& t : d.Atom_Texts) s += t + ";";
  s += "|" + std::to_string(d.Distances) + std::to_string(d.Restraints) + std::to_string(d.Soft_BVS) +
       std::to_string(d.Percolation) + std::to_string(d.Map_Kind) + std::to_string(d.Ascii_Map) + "|" + d.Map_Text +
       "|" + d.Distance_Limits + "|" + d.Tolerance + "|" + d.Restraint_Limits + "|" + d.Percolation_Text + "|" +
       d.Restraints_File + "|";
  for (const auto& t : d.BV_Texts) s += t + ";";
  s += "|";
  for (const auto& t : d.Orx_Texts) s += t + ";";
  return s;
}

TEST_F(BV_File, EachKindOfLineReadsBackEqualAndDraskelReadsTheSameSettings) {
  const Round_Trip_Case cases[] = {
      {"operators_map_lunm",
       {"TITLE  Rutile by operators",
        "CELL 4.5937 4.5937 2.9587 90 90 90",
        "Symm x,y,z",
        "Symm -x,-y,z",
        "Symm -y+1/2,x+1/2,z+1/2",
        "Symm y+1/2,-x+1/2,z+1/2",
        "Symm -x+1/2,y+1/2,-z+1/2",
        "Symm x+1/2,-y+1/2,-z+1/2",
        "Symm y,x,-z",
        "Symm -y,-x,-z",
        "Symm -x,-y,-z",
        "Symm x,y,-z",
        "Symm y+1/2,-x+1/2,-z+1/2",
        "Symm -y+1/2,x+1/2,-z+1/2",
        "Symm x+1/2,-y+1/2,z+1/2",
        "Symm -x+1/2,y+1/2,z+1/2",
        "Symm -y,-x,z",
        "Symm y,x,z",
        "ATOM Ti1 Ti+4 0 0 0 0.5 0.125",
        "ATOM O1 O-2 0.3048 0.3048 0 0.5 0.25",
        "MAP 40 40 30 Li+1 6.0 0.2",
        "OUTMAP LUNM",
        "bvparm ti+4 o-2 1.815 0.37",
        "ORX_CMD conn Ti O 0.0 2.4",
        "ORX_CMD Box -0.1 1.1 -0.1 1.1 -0.1 1.1"}},
      {"group_bvel_percolation",
       With(Rutile_Structure, {"SOFTBVS", "BVEL 32 32 24 Li+1 8.0 2.4", "PERCOLATION 2.75", "OUTMAP",
                               "BVPARM Ti+4 O-2 1.815 0.37", "BVPARM Li+1 O-2 1.466 0.37"})},
      {"no_map_restraints",
       With(Rutile_Structure, {"DISTANCE", "RESTRAINTS", "RESTR_FILE my_restraints.tpcr", "RESTDA 2.6 80.0",
                               "DMAX 2.9 1.5", "TOL 25.0", "ORX_CMD conn Ti O 0.0 2.4"})},
  };
  const fs::path dir = Fresh_Tool_Folder("wdraskel", "round_trip");
  fs::current_path(dir);
  for (const Round_Trip_Case& c : cases) {
    SCOPED_TRACE(c.name);
    wd::Reset_BV_Data();
    wd::BV_Input.Map_Kind = 3;
    wd::BV_Input.Ascii_Map = 1;
    Write_Lines(c.name + ".xtd", c.lines);
    wd::Set_Codes_From_Name(c.name + ".xtd");
    ASSERT_TRUE(wd::Load_BV_File()) << (wd::Messages.empty() ? "" : wd::Messages[0].Text);
    if (wd::BV_Input.Map_Kind == 1) wd::BV_Input.Soft_BVS = 1;  // a bond-valence map is written with SOFTBVS
    const std::string first = Record_Text(wd::BV_Input);
    const std::vector<std::string> written = wd::BV_File_Lines();
    ASSERT_TRUE(wd::Write_BV_File());
    // The written file through the front end's own reader, from fresh data.
    const int map_kind = wd::BV_Input.Map_Kind, ascii = wd::BV_Input.Ascii_Map;
    wd::Reset_BV_Data();
    wd::BV_Input.Map_Kind = 3;
    wd::BV_Input.Ascii_Map = 1;
    wd::Set_Codes_From_Name(c.name + ".xtd");
    ASSERT_TRUE(wd::Load_BV_File());
    EXPECT_EQ(Record_Text(wd::BV_Input), first);
    EXPECT_EQ(wd::BV_File_Lines(), written);
    EXPECT_EQ(wd::BV_Input.Map_Kind, map_kind);
    EXPECT_EQ(wd::BV_Input.Ascii_Map, ascii);

    // draskel's reader of the written file's instruction lines takes the same settings.
    draskel::Options = draskel::Draskel_Options{};
    draskel::Read_Instructions(written);
    const auto& o = draskel::Options;
    const wd::BV_Input_Type& d = wd::BV_Input;
    EXPECT_EQ(o.bvs_map, d.Map_Kind == 1);
    EXPECT_EQ(o.bvel_map, d.Map_Kind == 2);
    EXPECT_EQ(o.out_map, d.Ascii_Map > 1);
    EXPECT_EQ(o.percolation, d.Percolation == 1 && d.Map_Kind == 2);
    EXPECT_EQ(o.list_distances, d.Distances == 1 && d.Map_Kind == 3);
    EXPECT_EQ(o.write_restraints, d.Restraints == 1 && d.Map_Kind == 3);
    EXPECT_EQ(o.bvpar_lines.size(), d.BV_Texts.size());
    for (std::size_t i = 0; i < std::min(o.bvpar_lines.size(), d.BV_Texts.size()); ++i)
      EXPECT_EQ(o.bvpar_lines[i].substr(0, d.BV_Texts[i].size()), d.BV_Texts[i]);
    ASSERT_EQ(o.orx_commands.size(), d.Orx_Texts.size());
    for (std::size_t i = 0; i < o.orx_commands.size(); ++i)
      EXPECT_EQ(o.orx_commands[i].substr(0, d.Orx_Texts[i].size()), d.Orx_Texts[i]);
    if (d.Map_Kind == 3) {
      float dmax = 0, dangl = 0;
      ASSERT_EQ(std::sscanf(d.Distance_Limits.c_str(), "%f %f", &dmax, &dangl), 2);
      EXPECT_FLOAT_EQ(o.dmax, dmax);
      EXPECT_FLOAT_EQ(o.dangl, dangl);
    }
  }
}

TEST_F(BV_File, WhatEachCaseReadsAndWrites) {
  const fs::path dir = Fresh_Tool_Folder("wdraskel", "contents");
  fs::current_path(dir);
  // Operators: the group's whole list comes back, whatever was typed.
  Write_Lines("ops.xtd", {"TITLE ops", "CELL 5 5 5 90 90 90", "Symm x,y,z", "Symm -x,-y,-z", "ATOM Na1 Na+1 0 0 0 1 1",
                          "ATOM Cl1 Cl-1 0.5 0.5 0.5 1 1", "MAP 20 20 20 Li+1 5 0.2", "  bvparm na+1 cl-1 2.15 0.37",
                          "  ORX_CMD conn Na Cl 0.0 3.0", "OUTMAP LUNM"});
  wd::Set_Codes_From_Name("ops.xtd");
  ASSERT_TRUE(wd::Load_BV_File());
  const wd::BV_Input_Type& d = wd::BV_Input;
  EXPECT_TRUE(d.Operator_Mode);
  EXPECT_EQ(d.Map_Kind, 1);
  EXPECT_EQ(d.Map_Text, "20 20 20 Li+1 5 0.2");
  EXPECT_EQ(d.Ascii_Map, 3);
  // Indented lines are counted as the scan finds them; a parameter comes back upper-cased, a
  // viewer command keeps its case.
  ASSERT_EQ(d.BV_Count, 1);
  EXPECT_EQ(d.BV_Texts[0], "NA+1 CL-1 2.15 0.37");
  ASSERT_EQ(d.Orx_Count, 1);
  EXPECT_EQ(d.Orx_Texts[0], "conn Na Cl 0.0 3.0");
  const std::vector<std::string> lines = wd::BV_File_Lines();
  const std::string all = [&] {
    std::string s;
    for (const auto& l : lines) s += l + "\n";
    return s;
  }();
  EXPECT_NE(all.find("!     Symmetry operators\nSymm  x,y,z\nSymm  -x,-y,-z\n"), std::string::npos) << all;
  EXPECT_NE(all.find("SOFTBVS\n"), std::string::npos);  // a bond-valence map always asks for it
  EXPECT_EQ(all.find("DMAX"), std::string::npos);       // only without a map
  EXPECT_NE(all.find("OUTMAP LUNM\n"), std::string::npos);

  // Without a map: the numbers rewritten in their fixed widths, DMAX and TOL in full records.
  Write_Lines("nomap.xtd", With(Rutile_Structure, {"DIST", "DMAX 2.9", "TOL x", "RESTDA bad", "RESTRAINTS"}));
  wd::Set_Codes_From_Name("nomap.xtd");
  wd::BV_Input.Map_Kind = 3;
  ASSERT_TRUE(wd::Load_BV_File());
  EXPECT_EQ(d.Distance_Limits, " 3.200 0.000");  // a single number is a read error
  EXPECT_EQ(d.Tolerance, "  20.000");
  EXPECT_EQ(d.Restraint_Limits, "   2.500  45.000");
  EXPECT_EQ(d.Distances, 1);
  const std::vector<std::string> plain = wd::BV_File_Lines();
  ASSERT_GE(plain.size(), 2u);
  EXPECT_EQ(plain[plain.size() - 2].size(), 135u);
  EXPECT_EQ(plain[plain.size() - 2].substr(0, 17), "DMAX  3.200 0.000");
  EXPECT_EQ(plain.back().substr(0, 13), "TOL    20.000");

  // Limits given with more decimals than their fields show keep them, so that an unedited save
  // gives draskel the neighbours the file asked for.
  Write_Lines("digits.xtd",
              With(Rutile_Structure, {"DIST", "DMAX 2.9125 1.25", "TOL 25.0625", "RESTDA 2.6125 80", "RESTRAINTS"}));
  wd::Set_Codes_From_Name("digits.xtd");
  wd::BV_Input.Map_Kind = 3;
  ASSERT_TRUE(wd::Load_BV_File());
  EXPECT_EQ(d.Distance_Limits, " 2.9125 1.250");
  EXPECT_EQ(d.Tolerance, " 25.0625");
  EXPECT_EQ(d.Restraint_Limits, "  2.6125  80.000");

  // A '/' ends a line's numbers: "2.9/2 1.25" was 2.9 and 0, "25/2" a tolerance of 25. Such
  // limits take the defaults of unreadable ones, each with a box naming its line.
  struct Case {
    const char* line;
    const std::string* field;
    const char* shown;
  };
  const Case cases[] = {
      {"DMAX 2.9/2 1.25", &d.Distance_Limits, " 3.200 0.000"},
      {"TOL 25/2", &d.Tolerance, "  20.000"},
      {"RESTDA 2.6 80 / 2", &d.Restraint_Limits, "   2.500  45.000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    Write_Lines("slash.xtd", With(Rutile_Structure, {"DIST", c.line, "RESTRAINTS"}));
    wd::Set_Codes_From_Name("slash.xtd");
    wd::BV_Input.Map_Kind = 3;
    wd::Messages.clear();
    ASSERT_TRUE(wd::Load_BV_File());
    EXPECT_EQ(*c.field, c.shown);
    EXPECT_EQ(wd::Messages.size(), 1u);
    if (wd::Messages.empty()) continue;
    EXPECT_FALSE(wd::Messages[0].Error);
    EXPECT_EQ(wd::Messages[0].Text, std::string("A '/' ends the numbers of the line \"") + c.line +
                                        "\": its defaults are taken! ... Check the XTD file!");
  }
}

TEST_F(BV_File, ListsBeyondTheGridsAreCutWithAMessage) {
  const fs::path dir = Fresh_Tool_Folder("wdraskel", "many");
  fs::current_path(dir);
  std::vector<std::string> lines = Rutile_Structure;
  for (int i = 0; i < 17; ++i) lines.push_back("BVPARM Ti+4 O-2 1.8" + std::to_string(i) + " 0.37");
  for (int i = 0; i < 16; ++i) lines.push_back("ORX_CMD cmd " + std::to_string(i));
  Write_Lines("many.xtd", lines);
  wd::Set_Codes_From_Name("many.xtd");
  ASSERT_TRUE(wd::Load_BV_File());
  EXPECT_EQ(wd::BV_Input.BV_Count, 15);
  EXPECT_EQ(wd::BV_Input.BV_Texts.back(), "TI+4 O-2 1.814 0.37");
  EXPECT_EQ(wd::BV_Input.Orx_Count, 15);
  ASSERT_EQ(wd::Messages.size(), 2u);
  EXPECT_FALSE(wd::Messages[0].Error);
}

TEST_F(BV_File, LoadReadsTheFileOfTheChosenDirectory) {
  const fs::path root = Fresh_Tool_Folder("wdraskel", "directories");
  fs::create_directories(root / "chosen.v1");
  fs::create_directories(root / "elsewhere");
  Write_Lines(root / "chosen.v1" / "x.xtd", With(Rutile_Structure, {"TITLE the chosen one"}));
  Write_Lines(root / "elsewhere" / "x.xtd", With(Rutile_Structure, {"TITLE another file"}));
  fs::current_path(root / "elsewhere");
  wd::Set_Codes_From_Name((root / "chosen.v1" / "x.xtd").string());
  ASSERT_TRUE(wd::Load_BV_File());
  EXPECT_EQ(wd::BV_Input.Title, "the chosen one");
  EXPECT_EQ(fs::current_path(), root / "chosen.v1");

  wd::Set_Codes_From_Name((root / "chosen.v1" / "missing.xtd").string());
  wd::Messages.clear();
  EXPECT_FALSE(wd::Load_BV_File());
  ASSERT_EQ(wd::Messages.size(), 1u);
  EXPECT_EQ(wd::Messages[0].Text, "Operation Cancelled: File does not exist");
  EXPECT_EQ(wd::BV_Input.Title, "the chosen one");
}

TEST_F(BV_File, CancelledChoosersChangeNothing) {
  const fs::path dir = Fresh_Tool_Folder("wdraskel", "cancel");
  fs::current_path(dir);
  Write_Lines("keep.xtd", With(Rutile_Structure, {"DISTANCE"}));
  wd::Set_Codes_From_Name("keep.xtd");
  ASSERT_TRUE(wd::Load_BV_File());
  const std::string before = Record_Text(wd::BV_Input);
  EXPECT_FALSE(wd::Import_CIF_File(""));
  EXPECT_FALSE(wd::Write_BV_File_As(""));
  EXPECT_EQ(Record_Text(wd::BV_Input), before);
  EXPECT_EQ(wd::BV_Input.File_Code, "keep");
  EXPECT_EQ(Read_Text_File("keep.xtd").find("Draskel instructions"), std::string::npos);  // not rewritten

  ASSERT_TRUE(wd::Write_BV_File_As((dir / "copy.xtd").string()));
  EXPECT_EQ(wd::BV_Input.File_Code, "copy");
  EXPECT_TRUE(fs::exists(dir / "copy.xtd"));
}

TEST_F(BV_File, ImportOfAStructureWithoutAtomsStops) {
  const fs::path dir = Fresh_Tool_Folder("wdraskel", "empty_cif");
  fs::current_path(dir);
  Write_Lines("empty.cif",
              {"data_x", "_cell_length_a 5", "_cell_length_b 5", "_cell_length_c 5", "_cell_angle_alpha 90",
               "_cell_angle_beta 90", "_cell_angle_gamma 90", "_symmetry_space_group_name_H-M 'P 1'"});
  EXPECT_FALSE(wd::Import_CIF_File("empty.cif"));
  ASSERT_FALSE(wd::Messages.empty());
  EXPECT_TRUE(wd::Messages[0].Error);
  EXPECT_FALSE(fs::exists(dir / "empty_xtd.xtd"));
  EXPECT_EQ(wd::BV_Input.File_Code, "");
}

// Sets environment variables for one test and puts the old values back.
class Environment_Guard {
 public:
  Environment_Guard(std::initializer_list<std::pair<const char*, std::string>> values) {
    for (const auto& [name, value] : values) {
      const char* old = std::getenv(name);
      kept_.push_back({name, old != nullptr, old != nullptr ? old : ""});
      ::setenv(name, value.c_str(), 1);
    }
  }
  ~Environment_Guard() {
    for (const Kept& k : kept_) {
      if (k.set) ::setenv(k.name, k.value.c_str(), 1);
      else ::unsetenv(k.name);
    }
  }

 private:
  struct Kept {
    const char* name;
    bool set;
    std::string value;
  };
  std::vector<Kept> kept_;
};

// The suite's settings file $HOME/.tvs/tarnbar.set, read as the launcher reads it: the VESTA
// program, and the console prefix of a visible draskel run; a missing file gives the defaults.
// No line moves the current directory, the front end works in its file's directory.
TEST(BVSettings, TheLaunchersSettingsGiveVestaAndTheConsolePrefix) {
  const std::vector<std::string> default_run = {
      "xterm", "-geometry", "140", "-bg", "black", "-fg", "green", "-e", "/opt/tarnvale/draskel", "abc", "dummy"};
  struct Case {
    bool file;
    std::vector<std::string> lines;
    std::string program;
    std::vector<std::string> visible_run;
  } cases[] = {
      {true,
       {"! comment", "   VESTA = /opt/vesta/VESTA", "  Prefix = /usr/bin/konsole --hold -e", "  LastDirectory = /"},
       "/opt/vesta/VESTA",
       {"/usr/bin/konsole", "--hold", "-e", "/opt/tarnvale/draskel", "abc", "dummy"}},
      // Read as the launcher reads it: a later line of a key overrides an earlier one.
      {true, {"VESTA = first", "VESTA = other"}, "other", default_run},
      {true, {"vesta = /lower/case/key"}, "", default_run},
      {true, {"VESTA=\"C:\\Program Files\\VESTA\\VESTA.exe\""}, "\"C:\\Program Files\\VESTA\\VESTA.exe\"", default_run},
      {true, {"Editor = gedit", "  Prefix = "}, "", default_run},
      {false, {}, "", default_run},
  };
  const fs::path home = Fresh_Tool_Folder("wdraskel", "settings");
  const Environment_Guard environment{{"HOME", home.string()}, {"TARNVALE", "/opt/tarnvale"}};
  const fs::path here = fs::current_path();
  for (const Case& c : cases) {
    fs::remove_all(home / ".tvs");
    if (c.file) {
      fs::create_directories(home / ".tvs");
      Write_Lines(home / ".tvs" / "tarnbar.set", c.lines);
    }
    const std::string name = c.file ? c.lines[0] : "no settings file";
    const quellix::system::Toolbar_Settings_Type settings = quellix::system::Load_Toolbar_Settings("LINU", '/');
    EXPECT_EQ(settings.VESTA, c.program) << name;
    EXPECT_EQ(settings.Settings_File, (home / ".tvs" / "tarnbar.set").string());
    EXPECT_EQ(wd::Draskel_Command(settings, "abc", true), c.visible_run) << name;
    EXPECT_EQ(wd::Draskel_Command(settings, "abc", false),
              (std::vector<std::string>{"/opt/tarnvale/draskel", "abc", "dummy"}));
    EXPECT_EQ(fs::current_path(), here) << name;
  }
  // On Windows the file lies in the suite directory.
  EXPECT_EQ(quellix::system::Load_Toolbar_Settings("WIND", '/').Settings_File, "/opt/tarnvale/tarnbar.set");
}

TEST(BVRuns, ArgumentVectorsOfTheRuns) {
  quellix::system::Toolbar_Settings_Type settings;
  settings.Suite_Directory = "/opt/tarnvale/";
  settings.Prefix = "xterm -e";
  EXPECT_EQ(wd::Draskel_Command(settings, "my code", false),
            (std::vector<std::string>{"/opt/tarnvale/draskel", "my code", "dummy"}));
  EXPECT_EQ(wd::Draskel_Command(settings, "abc", true),
            (std::vector<std::string>{"xterm", "-e", "/opt/tarnvale/draskel", "abc", "dummy"}));
  EXPECT_EQ(wd::Vesta_Command("\"C:\\Program Files\\VESTA\\VESTA.exe\"", "abc"),
            (std::vector<std::string>{"C:\\Program Files\\VESTA\\VESTA.exe", "abc_str.vesta"}));
  EXPECT_EQ(wd::Vesta_Command("/opt/vesta/VESTA", "abc"),
            (std::vector<std::string>{"/opt/vesta/VESTA", "abc_str.vesta"}));
}

TEST_F(BV_File, DraskelRunsOnTheWrittenFileAndOldResultsAreNotItsOwn) {
  const fs::path dir = Fresh_Tool_Folder("wdraskel", "run");
  fs::current_path(dir);
  fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/draskel/rutile.xtd", dir / "rutile.xtd");
  wd::Set_Codes_From_Name("rutile.xtd");
  ASSERT_TRUE(wd::Load_BV_File());
  EXPECT_TRUE(wd::Messages.empty()) << wd::Messages[0].Text;
  // The shipped file's "BVPAR" line is the front end's parameter line too: it is kept.
  ASSERT_EQ(wd::BV_Input.BV_Count, 1);
  EXPECT_EQ(wd::BV_Input.BV_Texts[0], "TI+4 O-2 1.81438 0.31");
  // The example's distance cut-off is read, and written back, as it stands.
  EXPECT_EQ(wd::BV_Input.Distance_Limits, " 2.500 0.000");
  wd::BV_Input.Distances = 1;
  ASSERT_TRUE(wd::Write_BV_File());
  EXPECT_NE(Read_Text_File(dir / "rutile.xtd").find("\nDMAX  2.500 0.000"), std::string::npos);
  // A .bvs from before the run.
  Write_Lines(dir / "rutile.bvs", {"old listing"});
  fs::last_write_time(dir / "rutile.bvs", fs::file_time_type::clock::now() - std::chrono::hours(1));
  const auto start = fs::file_time_type::clock::now();
  EXPECT_FALSE(quellix::system::Written_Since("rutile.bvs", start));
  quellix::system::Toolbar_Settings_Type settings;
  settings.Suite_Directory = fs::path(DRASKEL_EXE).parent_path().string() + "/";
  const std::vector<std::string> argv = wd::Draskel_Command(settings, wd::Run_Code(), false);
  ASSERT_EQ(argv[0], DRASKEL_EXE);
  // Standard input at its end: the final Enter that "dummy" asks for is answered.
  EXPECT_EQ(Run_Tool(dir, argv[0], {argv.begin() + 1, argv.end()}), 0) << Read_Text_File(dir / "screen.txt");
  EXPECT_TRUE(quellix::system::Written_Since("rutile.bvs", start));
  const std::string listing = Read_Text_File(dir / "rutile.bvs");
  EXPECT_NE(listing.find("Ti1"), std::string::npos);
  EXPECT_EQ(listing.find("old listing"), std::string::npos);
}

}  // namespace

namespace {

struct Cif_Reference {
  std::string name;
  std::array<float, 6> cell{};
  int operations = 0;
  std::vector<std::string> labels, elements;
  std::vector<std::array<float, 4>> sites;  // x, y, z, occupancy
};

std::vector<Cif_Reference> Read_Cif_Reference() {
  std::vector<Cif_Reference> out;
  std::ifstream in(fs::path(TARNVALE_SOURCE_DIR) / "tests/data/wdraskel/cif_reference.txt");
  std::string word;
  while (in >> word) {
    if (word == "file") {
      out.emplace_back();
      in >> out.back().name;
    } else if (word == "cell") {
      for (float& v : out.back().cell) in >> v;
    } else if (word == "group") {
      in >> out.back().operations;
      std::getline(in, word);
    } else if (word == "atom") {
      std::string label, element;
      std::array<float, 4> site{};
      in >> label >> element >> site[0] >> site[1] >> site[2] >> site[3];
      out.back().labels.push_back(label);
      out.back().elements.push_back(element);
      out.back().sites.push_back(site);
    }
  }
  return out;
}

TEST_F(BV_File, ImportOfCifFilesWrittenByGemmi) {
  const std::vector<Cif_Reference> references = Read_Cif_Reference();
  ASSERT_EQ(references.size(), 2u);
  const fs::path dir = Fresh_Tool_Folder("wdraskel", "import");
  for (const Cif_Reference& r : references) {
    SCOPED_TRACE(r.name);
    fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "tests/data/wdraskel" / (r.name + ".cif"), dir / (r.name + ".cif"));
    fs::current_path(start_);
    ASSERT_TRUE(wd::Import_CIF_File((dir / (r.name + ".cif")).string()))
        << (wd::Messages.empty() ? "" : wd::Messages[0].Text);
    EXPECT_EQ(wd::BV_Input.File_Code, r.name + "_xtd");
    ASSERT_TRUE(fs::exists(dir / (r.name + "_xtd.xtd")));
    // The front end then shows the new file.
    ASSERT_TRUE(wd::Load_BV_File());
    const wd::BV_Input_Type& d = wd::BV_Input;
    for (int i = 0; i < 3; ++i) {
      EXPECT_NEAR(d.Cell.Lengths[i], r.cell[i], 1e-4);
      EXPECT_NEAR(d.Cell.Angles[i], r.cell[i + 3], 1e-3);
    }
    EXPECT_EQ(d.SpG.Multiplicity, r.operations);
    ASSERT_EQ(d.Atoms.Natoms, static_cast<int>(r.labels.size()));
    for (std::size_t i = 0; i < r.labels.size(); ++i) {
      const auto& atom = d.Atoms.Atom[i];
      EXPECT_EQ(atom.Label, r.labels[i]);
      EXPECT_EQ(quellix::strings::Make_Upper_Case(atom.Chem), quellix::strings::Make_Upper_Case(r.elements[i]));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(atom.X[k], r.sites[i][k], 1e-4);
    }
    // Occupancies in the ratios gemmi gives, where every site is a general one (the library
    // weighs an occupancy by the site's multiplicity).
    if (r.name == "monoclinic") {
      EXPECT_NEAR(d.Atoms.Atom[1].Occ / d.Atoms.Atom[0].Occ, r.sites[1][3] / r.sites[0][3], 1e-4);
    }
    EXPECT_EQ(d.Distances, 1);
    EXPECT_EQ(d.Distance_Limits, " 3.200 0.000");
    EXPECT_EQ(d.Title, "XTD-file imported from CIF-file:" + r.name + ".cif");
  }
}

}  // namespace

namespace {

// The lines of a bond-valence listing that give each atom's valence and its sum.
std::vector<std::string> Valence_Lines(const fs::path& listing) {
  std::vector<std::string> lines;
  std::ifstream in(listing);
  for (std::string line; std::getline(in, line);)
    if (line.find("Valence:") != std::string::npos || line.find("Sums:") != std::string::npos ||
        line.find("=> Bond-valence and coordination of atom:") != std::string::npos)
      lines.push_back(line);
  return lines;
}

// A CIF that gives its ions by their type symbols (monoclinic ZrO2).
const char* Zirconia_Cif =
    "data_zro2\n_cell_length_a 5.1507\n_cell_length_b 5.2028\n_cell_length_c 5.3156\n_cell_angle_alpha 90\n"
    "_cell_angle_beta 99.196\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n"
    "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
    "_atom_site_B_iso_or_equiv\n_atom_site_occupancy\nZr1 Zr4+ 0.2754 0.0395 0.2083 0.45 1.0\n"
    "O1 O2- 0.0700 0.3317 0.3447 0.70 1.0\nO2 O2- 0.4496 0.7569 0.4792 0.60 1.0\n";

// The import keeps the charges the CIF's type symbols give (where the file written held 0.00 for
// every atom and the run said the charges must be provided), and draskel run on the imported file
// gives the valences and sums it gives run on the CIF itself.
TEST_F(BV_File, ImportKeepsTheChargesOfTheCifAndTheRunGivesTheConsolesValences) {
  struct Case {
    const char* code;
    std::vector<float> charges;
  };
  const Case cases[] = {{"zro2c", {4, -2, -2}}, {"srtio3", {2, 4, -2}}};
  quellix::system::Toolbar_Settings_Type settings;
  settings.Suite_Directory = fs::path(DRASKEL_EXE).parent_path().string() + "/";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const fs::path imported = Fresh_Tool_Folder("wdraskel", std::string("charges_") + c.code);
    const fs::path console = imported / "console";
    fs::create_directories(console);
    const std::string cif = std::string(c.code) + ".cif";
    for (const fs::path& dir : {imported, console}) {
      if (std::string(c.code) == "zro2c") std::ofstream(dir / cif) << Zirconia_Cif;
      else fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/draskel" / cif, dir / cif);
    }
    fs::current_path(start_);
    ASSERT_TRUE(wd::Import_CIF_File((imported / cif).string())) << (wd::Messages.empty() ? "" : wd::Messages[0].Text);
    ASSERT_TRUE(wd::Load_BV_File());
    ASSERT_EQ(wd::BV_Input.Atoms.Natoms, static_cast<int>(c.charges.size()));
    for (std::size_t i = 0; i < c.charges.size(); ++i) EXPECT_FLOAT_EQ(wd::BV_Input.Atoms.Atom[i].Charge, c.charges[i]);
    const std::vector<std::string> argv = wd::Draskel_Command(settings, wd::Run_Code(), false);
    ASSERT_EQ(Run_Tool(imported, argv[0], {argv.begin() + 1, argv.end()}), 0)
        << Read_Text_File(imported / "screen.txt");
    ASSERT_EQ(Run_Tool(console, DRASKEL_EXE, {c.code, "dummy"}), 0) << Read_Text_File(console / "screen.txt");
    const std::vector<std::string> sums = Valence_Lines(console / (std::string(c.code) + ".bvs"));
    ASSERT_EQ(sums.size(), 3 * c.charges.size()) << "the console's run gives no valences";
    EXPECT_EQ(Valence_Lines(imported / (wd::Run_Code() + ".bvs")), sums);
  }
}

}  // namespace

namespace {

// draskel's lines that the dialog has no field for, its energy parameters (BVELPAR) and the
// bond-distribution list (VDIST), are saved as read: draskel reads the saved file as the one
// given, and a second save is the first.
TEST_F(BV_File, LinesDraskelReadsWithoutAFieldAreSavedAsRead) {
  const fs::path dir = Fresh_Tool_Folder("wdraskel", "kept_lines");
  fs::current_path(dir);
  const std::vector<std::string> given =
      With(Rutile_Structure, {"BVEL 32 32 24 Li+1 8.0 2.4", "BVELPAR Li+1 O-2 1.1 0.35 2.0 1.9", "vdist",
                              "BVELPAR Ti+4 O-2 1.8 0.37 2.3 2.0"});
  Write_Lines("kept.xtd", given);
  draskel::Options = draskel::Draskel_Options{};
  draskel::Read_Instructions(given);
  const draskel::Draskel_Options asked = draskel::Options;
  ASSERT_EQ(asked.bvelpar_lines.size(), 2u);
  ASSERT_TRUE(asked.vdist);
  std::vector<std::string> previous;
  for (int save = 1; save <= 2; ++save) {
    SCOPED_TRACE(save);
    wd::Reset_BV_Data();
    wd::Set_Codes_From_Name("kept.xtd");
    ASSERT_TRUE(wd::Load_BV_File()) << (wd::Messages.empty() ? "" : wd::Messages[0].Text);
    ASSERT_TRUE(wd::Write_BV_File());
    const std::vector<std::string> written = wd::BV_File_Lines();
    draskel::Options = draskel::Draskel_Options{};
    draskel::Read_Instructions(written);
    EXPECT_EQ(draskel::Options.bvelpar_lines, asked.bvelpar_lines);
    EXPECT_TRUE(draskel::Options.vdist);
    EXPECT_TRUE(draskel::Options.bvel_map);
    if (!previous.empty()) {
      EXPECT_EQ(written, previous);
    }
    previous = written;
  }
}

// What the dialog holds, its defaults or texts typed in its fields, is saved in the layout the
// reader gives it back in: the file saved again after it is opened is the file saved, where the
// defaults ("  3.200  0.000", "   30.00", "  3.00") and typed limits came back reformatted and a
// second save changed the file. draskel reads the limits typed.
TEST_F(BV_File, ASavedFileOpenedAndSavedAgainIsUnchanged) {
  struct Case {
    const char* name;
    void (*edit)(wd::BV_Input_Type&);
    float dmax, dangl;  // what draskel reads of the DMAX line, when there is one
  };
  const Case cases[] = {
      {"the defaults of a structure without instructions", [](wd::BV_Input_Type& d) { d.Distances = 1; }, 3.2f, 0.0f},
      {"restraints with the default limits",
       [](wd::BV_Input_Type& d) {
         d.Restraints = 1;
         d.Distances = 1;
       },
       3.2f, 0.0f},
      {"an energy map with the default percolation",
       [](wd::BV_Input_Type& d) {
         d.Map_Kind = 2;
         d.Percolation = 1;
         d.Map_Text = "32 32 24 Li+1 8.0 2.4";
       },
       0.0f, 0.0f},
      {"limits typed without the field's decimals",
       [](wd::BV_Input_Type& d) {
         d.Restraints = 1;
         d.Distance_Limits = "2.9 1.5";
         d.Tolerance = "25";
         d.Restraint_Limits = "2.6125 80";
       },
       2.9f, 1.5f},
      {"texts typed with blanks around them",
       [](wd::BV_Input_Type& d) {
         d.Title = "  rutile typed ";
         d.Map_Kind = 1;
         d.Soft_BVS = 1;
         d.Map_Text = "   40 40 30 Li+1 6.0 0.2  ";
         d.BV_Count = 1;
         d.BV_List = true;
         d.BV_Texts = {"  TI+4 O-2 1.815 0.37"};
       },
       0.0f, 0.0f},
  };
  const fs::path dir = Fresh_Tool_Folder("wdraskel", "second_save");
  fs::current_path(dir);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Write_Lines("typed.xtd", Rutile_Structure);
    wd::Reset_BV_Data();
    wd::BV_Input.Map_Kind = 3;
    wd::BV_Input.Ascii_Map = 1;
    wd::Set_Codes_From_Name("typed.xtd");
    ASSERT_TRUE(wd::Load_BV_File());
    c.edit(wd::BV_Input);
    ASSERT_TRUE(wd::Write_BV_File());
    const std::string first = Read_Text_File("typed.xtd");
    const int map_kind = wd::BV_Input.Map_Kind;
    wd::Reset_BV_Data();
    wd::BV_Input.Map_Kind = 3;
    wd::BV_Input.Ascii_Map = 1;
    wd::Set_Codes_From_Name("typed.xtd");
    ASSERT_TRUE(wd::Load_BV_File());
    EXPECT_EQ(wd::BV_Input.Map_Kind, map_kind);
    ASSERT_TRUE(wd::Write_BV_File());
    EXPECT_EQ(Read_Text_File("typed.xtd"), first);
    if (map_kind == 3) {
      draskel::Options = draskel::Draskel_Options{};
      draskel::Read_Instructions(wd::BV_File_Lines());
      EXPECT_FLOAT_EQ(draskel::Options.dmax, c.dmax);
      EXPECT_FLOAT_EQ(draskel::Options.dangl, c.dangl);
    }
  }
}

}  // namespace
