// The space-group checker's command line, control file, CIF items, reflection-file preview and
// one whole check with its Info Window lines and .spg listing.
#include "check_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "messages/message_boxes.h"

using namespace quendel;
namespace fs = std::filesystem;
namespace qm = quellix::messages;

namespace {

// Boxes, questions and Info Window lines, as a user would see them.
struct Captured {
  // Only the message text is kept, in order of arrival. Box kinds, titles, question icons and
  // window numbers are dropped, so a test can compare a whole list with the lines it expects.
  std::vector<std::string> Boxes, Questions, Info;
};

// Each test runs in a working directory of its own, with the message backend replaced by one that
// fills seen_, and with the global Settings at their defaults. The relative file names in the
// tests depend on that directory.
class Check_Program : public ::testing::Test {
 protected:
  void SetUp() override {
    // Read before the directory changes below, since TearDown has to go back to it.
    previous_ = fs::current_path();
    // The process id keeps test processes that run side by side out of each other's files.
    // Removing the directory first clears what an aborted run with the same id may have left.
    dir_ = fs::temp_directory_path() / ("quendel_program_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    saved_ = qm::Current_Message_Backend();
    qm::Message_Backend b;
    b.Show_Box = [this](qm::Box_Kind, std::string_view, std::string_view text) { seen_.Boxes.emplace_back(text); };
    // Every question is answered Yes at once, so no test waits for a user. The refusals are then
    // judged by the question's text and by what the checker leaves in Settings or on disk.
    b.Ask = [this](qm::Question_Icon, std::string_view, std::string_view text) {
      seen_.Questions.emplace_back(text);
      return qm::Answer_Yes;
    };
    // The number 7 only has to be handed back. Append_Info_Line ignores it, so the lines of any
    // window end up in the one Info list.
    b.Open_Info_Window = [](int) { return 7; };
    b.Append_Info_Line = [this](int, std::string_view line) { seen_.Info.emplace_back(line); };
    b.Close_Info_Window = [](int) {};
    qm::Set_Message_Backend(b);
    // Called once the new backend is in place, so that a window left open by earlier code is
    // closed through the empty handler above and not through the saved backend.
    qm::Close_Info_Window();
    // Settings outlives the fixture. Without this reset a title, code or cell set by one test
    // would reach the next one in the same process.
    Settings = Check_Settings_Type{};
  }
  // The order matters. The handlers capture this, so the saved backend must be back before the
  // fixture is destroyed, and the working directory is left before it is deleted.
  void TearDown() override {
    qm::Close_Info_Window();
    qm::Set_Message_Backend(saved_);
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  // The stream is a temporary that is flushed and closed at the end of the statement, so the file
  // is complete when the next line of a test reads it.
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir_ / name) << text; }
  // A file that cannot be opened gives an empty vector, which shows up in the tests as a line not
  // found.
  static std::vector<std::string> Lines(const fs::path& file) {
    std::vector<std::string> lines;
    std::ifstream in(file);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
  }
  // The simulated Pnma list in free format, without its comment line.
  void Write_Pnma_List(const std::string& name) {
    // The source list starts with a header naming the crystal system and group number. It is read
    // and dropped, because a free-format list ends at the first record that does not fit, which
    // here would be the very first.
    std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/quendel/pnma.hkl");
    std::ofstream out(dir_ / name);
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) out << line << "\n";
  }
  fs::path previous_, dir_;
  qm::Message_Backend saved_;
  Captured seen_;
};

// A name without an extension gets ".xtd" for the control file, while the code is the name up to
// its first point: "data.v2.hkl" stays whole as control file and gives the code "data". The result
// is true just for the arguments that carry a folder, and a second argument changes nothing.
TEST_F(Check_Program, CommandLineGivesControlFileCodeAndDirectory) {
  struct Case {
    std::vector<std::string> args;
    std::string control, code, directory;
    bool change;
  } cases[] = {
      {{}, "", "", "/start/", false},
      {{"pnma"}, "pnma.xtd", "pnma", "/start/", false},
      {{"data.v2.hkl", "ignored"}, "data.v2.hkl", "data", "/start/", false},
      {{"/work/run/sample"}, "sample.xtd", "sample", "/work/run/", true},
      {{"../d/x.ctl"}, "x.ctl", "x", "../d/", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "(none)" : c.args[0]);
    // Stale values are planted so that the case without arguments proves that code and control
    // file are emptied, not merely left alone.
    Settings.Code = "old";
    Settings.Control_File = "old.xtd";
    EXPECT_EQ(Get_Check_Argument(c.args, "/start"), c.change);
    EXPECT_EQ(Settings.Control_File, c.control);
    EXPECT_EQ(Settings.Code, c.code);
    // The directory ends in a separator in each case, also when "/start" is passed without one,
    // and a relative folder such as "../d/" is not made absolute.
    EXPECT_EQ(Settings.Working_Directory, c.directory);
  }
}

// Keywords are accepted in either case, and unknown ones such as ATOM pass without a message,
// since control files are shared with other programs. LAMB and WAVE set the same wavelength, so
// 1.2 is replaced by the later 1.5406.
TEST_F(Check_Program, ControlFileSetsEveryKeywordTheLastOneWinning) {
  Write("c.xtd",
        "titl  A test title\n"
        "! SYST C is a comment\n"
        "FILE  sub/dir/list.hkl\n"
        "SYST trigonal\n"
        "CENT n\n"
        "THRE 5.5 and the rest\n"
        "NSIG 2.5\n"
        "HKL_ 2\n"
        "LAMB 1.2\n"
        "WAVE 1.5406\n"
        "CELL 5.1, 6.2 7.3 90 95.5 90\n"
        "ANGM 60\n"
        "DFWH 2.0\n"
        "POWD\n"
        "ATOM other programs' keyword\n");
  Settings.Control_File = "c.xtd";
  Read_Check_Control_File();
  EXPECT_FALSE(Settings.Blocked);
  EXPECT_TRUE(seen_.Boxes.empty() && seen_.Questions.empty());
  EXPECT_EQ(Settings.Title, "A test title");
  // Just the file name is kept here; the folders "sub/dir/" in front of it are dropped.
  EXPECT_EQ(Settings.Reflection_File, "list.hkl");
  // The system is held as one capital letter, so "trigonal" becomes 'T'. In the same way "n"
  // becomes 'N' below, and that letter also switches Check_Centred off.
  EXPECT_EQ(Settings.Crystal_System, 'T');
  EXPECT_EQ(Settings.Centring_Letter, 'N');
  EXPECT_FALSE(Settings.Check_Centred);
  // The number is taken from the front of the value, and the words after it are ignored.
  EXPECT_FLOAT_EQ(Settings.Threshold_Percent, 5.5f);
  EXPECT_FLOAT_EQ(Settings.N_Sigma, 2.5f);
  EXPECT_EQ(Settings.Hkl_Format, 2);
  EXPECT_FLOAT_EQ(Settings.Wavelength, 1.5406f);
  // The six cell values may be parted by commas or blanks. Index 1 is b in Cell and beta in
  // Angles, the two values that differ from their neighbours in this record.
  EXPECT_FLOAT_EQ(Settings.Cell[1], 6.2f);
  EXPECT_FLOAT_EQ(Settings.Angles[1], 95.5f);
  EXPECT_FLOAT_EQ(Settings.Max_Angle, 60.0f);
  EXPECT_FLOAT_EQ(Settings.Fwhm_Factor, 2.0f);
  EXPECT_TRUE(Settings.Powder);
}

TEST_F(Check_Program, ControlFileRefusalsAndCentringRules) {
  // In the two refused cases centring and centred are placeholders that are not compared. In the
  // others anything but N, even "x" or no value at all, ends as 'Y'.
  struct Case {
    std::string text;
    std::string box, question;  // the message expected, or blank
    char centring;
    bool centred;
  } cases[] = {
      {"SYST \n", "", "Crystallographic system was undefined!", 'y', true},
      {"SYST q\n", "", "Illegal crystal system: Q", 'y', true},
      {"SYST o\nCENT x\n", "", "", 'Y', true},
      {"CENT\n", "", "", 'Y', true},
      {"CENT N\nHKL_2\nTHRE abc\n", "", "", 'N', false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    Settings = Check_Settings_Type{};
    // Emptied for each case because the questions are compared as a whole list, and one left from
    // the case before would break the match.
    seen_ = Captured{};
    Write("k.xtd", c.text);
    Settings.Control_File = "k.xtd";
    Read_Check_Control_File();
    const bool refused = !c.question.empty();
    EXPECT_EQ(Settings.Blocked, refused);
    EXPECT_EQ(seen_.Questions, refused ? std::vector<std::string>{c.question} : std::vector<std::string>{});
    // A refusal is judged by Blocked and the question alone; the remaining settings are not part
    // of what is expected then.
    if (refused) continue;
    EXPECT_EQ(Settings.Centring_Letter, c.centring);
    EXPECT_EQ(Settings.Check_Centred, c.centred);
    // Malformed or misplaced values keep the defaults.
    EXPECT_EQ(Settings.Hkl_Format, 0);
    // The last case bears on these two checks: "HKL_2" without a blank is not taken as a format,
    // and "abc" is no number, so format 0 and threshold 3.0 stay.
    EXPECT_FLOAT_EQ(Settings.Threshold_Percent, 3.0f);
  }
  // A missing control file also blocks the check, but it is reported in a box, whereas a bad SYST
  // record raises a question.
  Settings = Check_Settings_Type{};
  Settings.Control_File = "missing.xtd";
  Read_Check_Control_File();
  EXPECT_TRUE(Settings.Blocked);
  EXPECT_EQ(seen_.Boxes, std::vector<std::string>{"Error opening the file: missing.xtd"});
}

TEST_F(Check_Program, CifSettingItems) {
  struct Case {
    std::string cif, key, value;
  } cases[] = {
      {"data_x\n_diffrn_radiation_wavelength   0.71073\n", "wave", "0.71073"},
      {"_diffrn_radiation_wavelength '1.5406'\n", "WAVE", "1.5406"},
      {"loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n 1.54056 a\n", "wave", "1.54056"},
      {"loop_\n_diffrn_radiation_wavelength_id\n_diffrn_radiation_wavelength\n a 1.5\n", "wave", "_id"},
      {"_diffrn_radiation_wavelength ?\n_cell_length_a 5\n", "wave", ""},
      {"_symmetry_cell_setting 'orthorhombic'\n", "symmetry", "orthorhombic"},
      {"_symmetry_cell_setting ?\n", "symmetry", ""},
      {"_cell_length_a 5\n", "symmetry", ""},
      {"_symmetry_cell_setting cubic\n", "other", "unchanged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cif);
    std::istringstream in(c.cif);
    std::string line;
    std::getline(in, line);  // the item is found wherever the stream stands
    // The marker tells two outcomes apart: an item that is absent or given as "?" empties the
    // value, while a key that is not known leaves it untouched.
    std::string value = "unchanged";
    Get_CIF_Setting_Item(in, c.key, value);
    EXPECT_EQ(value, c.value);
  }
}

TEST_F(Check_Program, PreviewOfPowderAndSingleCrystalLists) {
  Write("si.hkl",
        "  Pattern#  1 Lambda: 1.54056  CELL: 5.4310 5.4310 5.4310 90.0 90.0 90.0\n"
        "  3 SPGr: P n m a     <- Space group symbol\n");
  // CELL stands before Lambda here, unlike in si.hkl, and there is no second record with a group
  // symbol.
  Write("late.hkl", " Pattern CELL: 5 5 5 90 90 90 Lambda: 0.8\n");
  Write("sx.hkl", "   1   0   0   100.0     1.0\n");
  Settings.Code = "kept";
  // With a blank code the preview derives one from the file name, replacing "kept". The dialog
  // field keeps the full path, but Settings takes the bare name.
  Reflection_Preview p = Preview_Reflection_File((dir_ / "si.hkl").string(), "");
  EXPECT_EQ(p.File_Field, (dir_ / "si.hkl").string());
  EXPECT_EQ(Settings.Reflection_File, "si.hkl");
  ASSERT_TRUE(p.Code_Field.has_value());
  EXPECT_EQ(*p.Code_Field, "si");
  EXPECT_EQ(Settings.Code, "si");
  EXPECT_TRUE(Settings.Powder);
  EXPECT_FALSE(Settings.Cif_Input);
  EXPECT_EQ(p.Format_Entry, 4);
  EXPECT_TRUE(p.Mode_Fields);
  // The field is 12 characters wide with four decimals, so 1.54056 is shown as 1.5406.
  EXPECT_EQ(p.Lambda_Field.value_or(""), "      1.5406");
  EXPECT_EQ(p.Cell_Field.value_or(""), "5.4310 5.4310 5.4310 90.0 90.0 90.0");
  EXPECT_EQ(p.System_Entry, 2);

  // A code passed in goes to Settings, and no text is returned for the code field, which therefore
  // needs no update.
  p = Preview_Reflection_File("late.hkl", "given");
  EXPECT_FALSE(p.Code_Field.has_value());
  EXPECT_EQ(Settings.Code, "given");
  EXPECT_FLOAT_EQ(Settings.Wavelength, 0.8f);
  // The wavelength is still found in this header, but no cell text is taken from it.
  EXPECT_FALSE(p.Cell_Field.has_value());
  EXPECT_EQ(p.System_Entry, 0);

  p = Preview_Reflection_File("sx.hkl", "");
  EXPECT_FALSE(Settings.Powder);
  EXPECT_EQ(p.Format_Entry, 1);
  EXPECT_FALSE(p.Lambda_Field.has_value());

  // A file that cannot be opened leaves the dialog as it is, apart from the names.
  p = Preview_Reflection_File("absent", "");
  // The "?" separates a code field that was set to blank from one that was not set at all.
  EXPECT_EQ(p.Code_Field.value_or("?"), "");
  EXPECT_EQ(p.Format_Entry, 0);
}

// The symbol counts only when "<-" follows it: "P 21/c" gives entry 1 with the mark and 0 without.
// Unknown or blank symbols also give 0, and trigonal (4) and hexagonal (5) groups have entries of
// their own.
TEST_F(Check_Program, PreviewTakesTheCrystalSystemOfTheListsGroup) {
  struct Case {
    std::string record2;
    int entry;
  } cases[] = {
      {"  SPGr: P 21/c   <-", 1}, {"  SPGr: P n m a <-", 2},    {"  SPGr: I 41/a m d <-", 3},
      {"  SPGr: R -3 c <-", 4},   {"  SPGr: P 63/m m c <-", 5}, {"  SPGr: F d -3 m<-", 6},
      {"  SPGr: P 21/c", 0},      {"  SPGr: Q 9 <-", 0},        {"  SPGr:    <-", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.record2);
    Reflection_Preview p;
    Preview_List_Header({"  Pattern#  1", c.record2}, p);
    EXPECT_EQ(p.System_Entry, c.entry);
    // The list is recognised by its first record, so the format entry is set even when the group
    // is not understood.
    EXPECT_EQ(p.Format_Entry, 4);
  }
}

TEST_F(Check_Program, PreviewOfACifInCapitals) {
  Write("SAMPLE.CIF",
        "data_sample\n"
        "_cell_length_a 5.0\n_cell_length_b 6.0\n_cell_length_c 7.0\n"
        "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
        "_symmetry_space_group_name_H-M 'P 4/m m m'\n"
        "loop_\n_diffrn_radiation_wavelength\n_diffrn_radiation_wavelength_id\n 0.71073 a\n"
        "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
        "Fe1 0 0 0\n");
  // The extension is recognised in capitals, a code of one blank counts as none, and the code
  // derived from the name is put in lower case.
  Reflection_Preview p = Preview_Reflection_File("SAMPLE.CIF", " ");
  EXPECT_TRUE(Settings.Cif_Input);
  EXPECT_FALSE(Settings.Powder);
  EXPECT_EQ(p.Code_Field.value_or(""), "sample");
  EXPECT_EQ(p.Format_Entry, 3);
  EXPECT_EQ(p.Cell_Field.value_or(""),
            "          5.00000          6.00000          7.00000   90.0000   90.0000   90.0000");
  EXPECT_EQ(p.System_Entry, 3);
  EXPECT_FLOAT_EQ(Settings.Wavelength, 0.71073f);
  EXPECT_EQ(p.Lambda_Field.value_or(""), "     0.71073");

  // Then a list: previewed as a list, not as a CIF.
  Write("next.hkl", "   1   0   0   100.0     1.0\n");
  // Cif_Input is still true from the preview before, so this one has to clear it, or the list
  // would be treated as a CIF.
  p = Preview_Reflection_File("next.hkl", "sample");
  EXPECT_FALSE(Settings.Cif_Input);
  EXPECT_EQ(p.Format_Entry, 1);
}

TEST_F(Check_Program, CellFieldAndHelpFile) {
  EXPECT_EQ(Cell_Field_Text(Settings), "");
  Settings.Cell = {5.43f, 5.43f, 10.0f};
  Settings.Angles = {90.0f, 90.0f, 120.0f};
  const std::string t = Cell_Field_Text(Settings);
  // Three lengths of 8 columns and three angles of 8 columns fill 48 characters; the rest is
  // padding up to 80.
  EXPECT_EQ(t.size(), 80u);
  EXPECT_EQ(t.substr(0, 48), "  5.4300  5.4300 10.0000  90.000  90.000 120.000");
  EXPECT_EQ(Check_Help_File(Settings), "");
  // The trailing blanks must go before the path is joined, as the expected name below shows.
  Settings.Suite_Directory = "/opt/suite  ";
  EXPECT_EQ(Check_Help_File(Settings), "/opt/suite/Html/quendel.html");
  Settings.Os_Kind = "WIND";
  Settings.Path_Separator = '\\';
  EXPECT_EQ(Check_Help_File(Settings), "/opt/suite\\Help\\quendel.chm");
  // Letter and entry number must be inverses over the entries 1 to 7, or a system picked in the
  // dialog would come back as another.
  for (int e = 1; e <= 7; ++e) EXPECT_EQ(Crystal_System_Entry(Crystal_System_Letter(e)), e);
}

TEST_F(Check_Program, OneCheckWritesTheInfoWindowAndTheListing) {
  Write_Pnma_List("pnma.hkl");
  Settings.Code = "pnma";
  Settings.Title = "simulated  ";
  Settings.Reflection_File = "pnma";  // ".hkl" is appended
  Settings.Hkl_Format = 1;
  Settings.Crystal_System = 'O';
  ASSERT_TRUE(Check_Space_Groups()) << (seen_.Boxes.empty() ? "" : seen_.Boxes[0]);
  EXPECT_EQ(Settings.Reflection_File, "pnma.hkl");
  const auto spg = Lines(dir_ / "pnma.spg");
  // rfind with position 0 looks at the start of the line only, so the prefix must open the line;
  // text after it is free.
  auto find = [](const std::vector<std::string>& v, const std::string& prefix) {
    return std::find_if(v.begin(), v.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
  };
  EXPECT_NE(find(spg, "                Input hkl-file      : pnma.hkl"), spg.end());
  EXPECT_NE(find(spg, " => Title of the hkl file: simulated"), spg.end());
  const auto list = find(spg, " => LIST OF POSSIBLE SPACE GROUPS");
  ASSERT_NE(list, spg.end());
  // Pnma among the groups with the most consistent absences (its acentric partner ties).
  ASSERT_GT(spg.end() - list, 4);
  EXPECT_EQ(*(list + 2), "     Number(IT)      Hermann-Mauguin Symbol     Hall Symbol       Absences");
  // The first group row is four lines below the title, which the size check above has made sure
  // exists. Its absence count starts at column 66, and as rows run from most absences down, this
  // is the highest count.
  const int top = std::stoi((list + 4)->substr(66));
  bool pnma_on_top = false;
  // The walk ends at the first row with a lower count or at a line too short to hold one, so stoi
  // is not given text from outside the table.
  for (auto l = list + 4; l != spg.end() && l->size() > 66 && std::stoi(l->substr(66)) == top; ++l)
    pnma_on_top = pnma_on_top || std::stoi(l->substr(0, 10)) == 62;
  EXPECT_TRUE(pnma_on_top) << *(list + 4);
  // The screen has the same list, without the reflections.
  EXPECT_NE(find(seen_.Info, " => LIST OF POSSIBLE SPACE GROUPS"), seen_.Info.end());
  EXPECT_EQ(find(seen_.Info, " => List of read reflections:"), seen_.Info.end());
  EXPECT_TRUE(seen_.Boxes.empty());
}

TEST_F(Check_Program, ChecksThatCannotGoOnLeaveAMessage) {
  Settings.Code = "none";
  Settings.Reflection_File = "nowhere.hkl";
  EXPECT_FALSE(Check_Space_Groups());
  EXPECT_EQ(seen_.Boxes, std::vector<std::string>{"Sorry, not found the reflection file nowhere.hkl"});
  // The run stops before any listing is opened, in contrast to the case below, where reflections
  // were read and are listed although the check is refused.
  EXPECT_FALSE(fs::exists(dir_ / "none.spg"));

  // Four significant reflections: the question, and the listing of what was read.
  Write("weak.hkl",
        "   1   0   0   100.0     1.0\n   2   0   0   100.0     1.0\n   0   1   1   100.0     1.0\n"
        "   1   1   1   100.0     1.0\n   2   1   1     1.0     1.0\n");
  Settings.Code = "weak";
  Settings.Reflection_File = "weak.hkl";
  // The fifth reflection has an intensity equal to its sigma, so it is not significant, and four
  // are one short of the five required.
  EXPECT_FALSE(Check_Space_Groups());
  ASSERT_EQ(seen_.Questions.size(), 1u);
  EXPECT_EQ(seen_.Questions[0].rfind("Too few GOOD reflections!", 0), 0u);
  const auto spg = Lines(dir_ / "weak.spg");
  EXPECT_NE(std::find(spg.begin(), spg.end(), " => List of read reflections:"), spg.end());
}

}  // namespace
