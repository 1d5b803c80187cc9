// The graphic program's Fourier control file: directives, the written layout, the refusals of
// what the console program would misread, and files run through the console program.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "fourier_input.h"
#include "../../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using namespace lunmaris;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// Parses the text through an in-memory stream, so no file is needed. The results land in the
// globals Input and State, and nothing is reset here: a test that needs a clean record calls
// Fresh_Input first.
void Read_Text(const std::string& text) {
  std::istringstream in(text);
  Read_Fourier_Input(in);
}

// Tests share the globals, so each starting point is rebuilt here. Replacing Hooks matters most:
// tests store lambdas that capture their own locals by reference, and one left behind would refer
// to variables that no longer exist.
void Fresh_Input() {
  Hooks = Lunmaris_Hooks{};
  Init_Program_State();
  Input.Inp_Atoms = quellix::atoms::Atom_List_Type{};
  Input.Inp_Title.clear();
}

TEST(FourierInputReader, DirectivesAndTheirEdgeCases) {
  Fresh_Input();
  // One text mixes upper and lower case, shortened and full keywords, leading blanks and a
  // comment. "tran matr" takes its other two rows from the following lines, so those bare numbers
  // must not be read as directives. The cell line after "end" must have no effect.
  Read_Text(
      "! comment\n"
      "   TITLE  Map of Na2SO4 in Fddd\n"
      "Cell 5.1 6.3 7.2 90 95.5 90\n"
      "spgr  p 21/c\n"
      "Fourier Patt fcsq\n"
      "Reflec sran 0.6 0.1\n"
      "refl sigm 3\n"
      "Grid 16 20 24\n"
      "f000 12.5 2\n"
      "Form h k l   A  B  fo\n"
      "file bin MyMap\n"
      "file fou Data/Refl.fou\n"
      "list atom\n"
      "list dist 2.6 0.6\n"
      "scan 12\n"
      "atom Fe1x 0.125 0.25 0.375 0.5\n"
      "atom O2 0.1 0.2 0.3 1 2\n"
      "tran matr 1 0 0\n0 1 0\n0 0 1\n"
      "end\n"
      "cell 1 1 1 90 90 90\n");
  EXPECT_FALSE(State.Error_Flag);
  EXPECT_EQ(Input.Inp_Title, "Map of Na2SO4 in Fddd");  // case kept
  // This also checks that reading stopped at "end": the later cell line would have made this
  // length 1.
  EXPECT_FLOAT_EQ(Input.Inp_Cell.Lengths[1], 6.3f);
  EXPECT_FLOAT_EQ(Input.Inp_Cell.Angles[1], 95.5f);
  EXPECT_GT(Input.Inp_Cell.Volume, 0);
  EXPECT_EQ(Input.Inp_SpG, "P 21/C");
  EXPECT_EQ(Input.Synthesis_Kind, 5);
  // The range was typed as 0.6 0.1; the reader puts the smaller limit first whatever the order.
  EXPECT_FLOAT_EQ(Input.S_Min, 0.1f);
  EXPECT_FLOAT_EQ(Input.S_Max, 0.6f);
  EXPECT_FLOAT_EQ(Input.Sigma_Cut, 3);
  EXPECT_EQ(Input.Inp_Grid, (std::array<int, 3>{16, 20, 24}));
  EXPECT_FLOAT_EQ(Input.F000, 12.5f);
  EXPECT_FLOAT_EQ(Input.Inp_Scale, 2);
  // Each slot belongs to one quantity, in the order h, k, l, Fo, Fc, sigma, phase, A, B, and holds
  // its 1-based column in the reflection file, with 0 for a quantity that is not there. "h k l A B
  // fo" therefore puts 6 in the Fo slot and 4 and 5 in the last two.
  EXPECT_EQ(Input.Column_Pos, (std::array<int, 9>{1, 2, 3, 6, 0, 0, 0, 4, 5}));
  EXPECT_TRUE(Input.Binary_Output);
  // The extension is added to the typed name, and the name keeps its case even though keywords are
  // matched without regard to it.
  EXPECT_EQ(State.Bin_File, "MyMap.bin");
  EXPECT_EQ(Input.Refl_File, "Data/Refl.fou");
  // The two list directives add up: 3 stands for atoms and distances together, where 2 is
  // distances alone.
  EXPECT_EQ(Input.List_Kind, 3);
  // Typed as 2.6 0.6, the distances are sorted like the reflection range. With no third number,
  // the limit for the angles takes the larger distance, 2.6.
  EXPECT_FLOAT_EQ(Input.Dist_Min, 0.6f);
  EXPECT_FLOAT_EQ(Input.Dist_Max, 2.6f);
  EXPECT_FLOAT_EQ(Input.Angle_Dist_Max, 2.6f);
  EXPECT_EQ(Input.Peak_Count, 12);
  EXPECT_TRUE(Input.Scan_Peaks);
  ASSERT_EQ(Input.Inp_Atoms.Natoms, 2);
  EXPECT_EQ(Input.Inp_Atoms.Atom[0].Label, "Fe1x");
  // The chemical symbol comes from the front of the label: "Fe1x" gives "Fe", and the digit and
  // what follows it are dropped.
  EXPECT_EQ(Input.Inp_Atoms.Atom[0].Chem, "Fe");
  EXPECT_FLOAT_EQ(Input.Inp_Atoms.Atom[0].Occ, 0.5f);
  EXPECT_FLOAT_EQ(Input.Inp_Atoms.Atom[1].Occ, 0.0f);  // five numbers: occupancy 0
}

TEST(FourierInputReader, LinesThatEndTheReadingOrAreLeftAlone) {
  struct Case {
    const char* text;
    bool error;
    int kind;      // Synthesis_Kind after the reading
    float cell_a;  // a of the cell
    int grid_x;    // first grid value
    const char* title;
  };
  // Many cases put a valid line after the one under test, and its effect shows whether reading
  // went on. After "grid 8 8" the cell stays 0, so the error ended the reading; after "unkn what"
  // the grid becomes 4, so an unknown directive is passed over. A cell line with five numbers is
  // dropped without an error, while a short grid line is refused.
  const Case cases[] = {
      {"end\n", false, 1, 0, 0, "kept"},
      {"four user\n", false, 6, 0, 0, "kept"},
      {"four nonsense\nfour fobs\n", false, 1, 0, 0, "kept"},
      {"cell 5 5 5 90 90\n", false, 1, 0, 0, "kept"},
      {"grid 8 8\ncell 5 5 5 90 90 90\n", true, 1, 0, 0, "kept"},
      {"grid 8 8 8.5\n", true, 1, 0, 0, "kept"},
      {"grid -8 8 8\n", true, 1, 0, 0, "kept"},
      {"title\n", false, 1, 0, 0, " !****  Fourier Maps Calculations Program ****!"},
      {"refl smax 1 2\n", true, 1, 0, 0, "kept"},
      {"scan\n", true, 1, 0, 0, "kept"},
      {"list dist 1\n", true, 1, 0, 0, "kept"},
      // The third number is a distance, any from 0 on: a negative one is refused, as fourier refuses it.
      {"list dist 1 3 -30\ngrid 4 4 4\n", true, 1, 0, 0, "kept"},
      {"list dist 1 3 200\ngrid 4 4 4\n", false, 1, 0, 4, "kept"},
      {"form\n", true, 1, 0, 0, "kept"},
      {"atom 12 0 0 0\n", true, 1, 0, 0, "kept"},
      {"atom O1 0 0\n", true, 1, 0, 0, "kept"},
      {"tran matr 1 0 0\n0 1\n0 0 1\ngrid 4 4 4\n", true, 1, 0, 0, "kept"},
      {"tran other 1 2\ngrid 4 4 4\n", false, 1, 0, 4, "kept"},
      // An F(000) or a scale that is no number is refused, as the console program refuses it,
      // rather than taken as 0.
      {"f000 nan\ngrid 4 4 4\n", true, 1, 0, 0, "kept"},
      {"f000 40 inf\n", true, 1, 0, 0, "kept"},
      {"cell 4 5 6 90 90 90\nunkn what\ngrid 4 4 4\n", false, 1, 4, 4, "kept"},
  };
  for (const auto& c : cases) {
    Fresh_Input();
    // Set after Fresh_Input, which empties the title. A title that was not touched can then be
    // told from one replaced by the default text, which is what a bare "title" line does.
    Input.Inp_Title = "kept";
    Read_Text(c.text);
    EXPECT_EQ(State.Error_Flag, c.error) << c.text;
    // For "f000 40 inf" this means that the good first number is not stored either: a refused line
    // leaves both F000 and the scale at their starting values, 0 and 1.
    EXPECT_FLOAT_EQ(Input.F000, 0) << c.text;
    EXPECT_EQ(Input.Synthesis_Kind, c.kind) << c.text;
    EXPECT_FLOAT_EQ(Input.Inp_Cell.Lengths[0], c.cell_a) << c.text;
    EXPECT_EQ(Input.Inp_Grid[0], c.grid_x) << c.text;
    EXPECT_EQ(Input.Inp_Title, c.title) << c.text;
    EXPECT_FLOAT_EQ(Input.Inp_Scale, 1) << c.text;
  }
}

TEST(FourierInputReader, AtomsBeyondEightHundredAreSkippedAndFileWordsMatchExactly) {
  Fresh_Input();
  std::string text;
  // The labels repeat after every hundred atoms, so the count of 800 also shows that equal labels
  // are neither merged nor refused. The 801st atom is dropped without raising the error flag.
  for (int i = 1; i <= 801; ++i) text += "atom C" + std::to_string(i % 100) + " 0.1 0.2 0.3\n";
  text += "file binary x\nfile bin\nfile atoms Atoms.atm\n";
  Read_Text(text);
  EXPECT_FALSE(State.Error_Flag);
  EXPECT_EQ(Input.Inp_Atoms.Natoms, 800);
  // A bare "file bin" asks for binary output without naming the file. The longer word "binary" is
  // not taken for "bin", so its "x" does not become a name.
  EXPECT_TRUE(Input.Binary_Output);
  EXPECT_EQ(State.Bin_File, "");
  EXPECT_EQ(Input.Atoms_File, "Atoms.atm");
}

// Leaves a complete record that the writer accepts, for tests that then alter one part of it. The
// ASSERT at its end returns only from this helper, so a caller carries on even when the sample
// failed to read.
void Sample_Input() {
  Fresh_Input();
  Read_Text(
      "title Test map of a P212121 cell\n"
      "cell 5.1 6.3 7.2 90 90 90\n"
      "spgr P 21 21 21\n"
      "four fobs\n"
      "grid 16 16 1000\n"
      "f000 40 1.5\n"
      "refl sran 0.05 0.6\n"
      "refl sigm 2\n"
      "form h k l fo fc phase\n"
      "file fou data.fou\n"
      "list atom\nlist dist 1.2 3.0 2.8\n"
      "scan 5\n"
      "atom O1 0.125 0.25 0.375 0.5\n"
      "atom Fe12 0.5 0.5 0.5\n");
  ASSERT_FALSE(State.Error_Flag);
}

TEST(FourierInputWriter, WritesTheLayoutThatReadsBackToTheSameRecord) {
  Sample_Input();
  std::vector<std::string> lines;
  std::string message;
  ASSERT_TRUE(Fourier_Input_Lines(".", lines, message)) << message;
  // Compares whole lines, so column widths and blanks are part of what is checked.
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has(" Cell   5.1000  6.3000  7.2000   90.00   90.00   90.00"));
  EXPECT_TRUE(has(" Atom  O1    0.1250  0.2500  0.3750   0.500"));
  // The length is 7 characters up to the label, 4 for the label and four number fields of 8: 7 + 4
  // + 32 = 43. As the line above matched exactly, the written line has this length too.
  EXPECT_EQ(std::string(" Atom  O1    0.1250  0.2500  0.3750   0.500").size(), 43u);
  // This atom was read with three numbers, so its line ends after the coordinates instead of
  // showing an occupancy.
  EXPECT_TRUE(has(" Atom  Fe12  0.5000  0.5000  0.5000"));
  // 1000 fills a field of four, so a blank has to be put before it; without one the last two
  // values would run together as 161000.
  EXPECT_TRUE(has(" Grid   16  16 1000"));
  EXPECT_TRUE(has(" F000    40.0000    1.5000"));
  EXPECT_TRUE(has(" Reflec Srange     0.0500    0.6000"));
  EXPECT_TRUE(has(" Reflec Sigma     2.0000"));
  EXPECT_TRUE(has(" Form h k l fo fc ph"));
  EXPECT_TRUE(has(" List atom"));
  EXPECT_TRUE(has(" List dist   1.200  3.000  2.800"));
  EXPECT_TRUE(has(" Scan      5"));
  EXPECT_EQ(lines.back(), " End ");

  const Fourier_Input before = Input;
  const fs::path dir = Fresh_Tool_Folder("lunmaris", "roundtrip");
  // An absolute path, which the writer turns into a name relative to the control file. That is why
  // plain "data.fou" is read back below.
  Input.Refl_File = (dir / "data.fou").string();
  Hooks.Save_File = [&](const std::string&, const std::string& title, const std::string&) {
    EXPECT_EQ(title, "Save Input Data");
    // The chosen name has no extension; the writer adds ".inp" before it opens the file and stores
    // the full name in State.Inp_File.
    return std::optional<std::string>((dir / "again").string());
  };
  Write_Fourier_Input();
  ASSERT_FALSE(State.Error_Flag);
  EXPECT_EQ(State.Inp_File, (dir / "again.inp").string());
  std::ifstream in(State.Inp_File);
  // Emptied so that the two atoms counted below can only come from the file.
  Input.Inp_Atoms = {};
  Read_Fourier_Input(in);
  ASSERT_FALSE(State.Error_Flag);
  EXPECT_EQ(Input.Inp_Title, before.Inp_Title);
  EXPECT_EQ(Input.Inp_Cell.Lengths, before.Inp_Cell.Lengths);
  EXPECT_EQ(Input.Inp_SpG, before.Inp_SpG);
  EXPECT_EQ(Input.Inp_Grid, before.Inp_Grid);
  EXPECT_EQ(Input.Column_Pos, before.Column_Pos);
  EXPECT_EQ(Input.List_Kind, before.List_Kind);
  EXPECT_FLOAT_EQ(Input.Angle_Dist_Max, before.Angle_Dist_Max);
  EXPECT_EQ(Input.Peak_Count, before.Peak_Count);
  EXPECT_FLOAT_EQ(Input.S_Max, before.S_Max);
  EXPECT_FLOAT_EQ(Input.Sigma_Cut, before.Sigma_Cut);
  EXPECT_FLOAT_EQ(Input.Inp_Scale, before.Inp_Scale);
  EXPECT_EQ(Input.Refl_File, "data.fou");
  ASSERT_EQ(Input.Inp_Atoms.Natoms, 2);
  EXPECT_EQ(Input.Inp_Atoms.Atom[1].Label, "Fe12");
  EXPECT_FLOAT_EQ(Input.Inp_Atoms.Atom[0].Occ, 0.5f);
}

// A value typed with more decimals than its field shows is part of the map asked for: a save
// keeps it, and the file written again from what it reads back is the same text.
TEST(FourierInputWriter, ValuesWithMoreDecimalsThanTheirFieldsAreKeptBySaves) {
  Fresh_Input();
  Read_Text(
      " Title  digits\n Cell 5.43102 7.6401 5.37961 90.125 101.0625 89.99\n Spgr P 1\n"
      " Atom O1 0.12345 0.25 0.987654 0.020833\n Fourier fobs\n F000 40.12345 1.00005\n"
      " File fou data.fou\n Form h k l fo ph\n List dist 1.2345 3.0 2.80005\n End\n");
  ASSERT_FALSE(State.Error_Flag);
  const Fourier_Input before = Input;
  std::vector<std::string> first, second;
  std::string message;
  ASSERT_TRUE(Fourier_Input_Lines(".", first, message)) << message;
  std::string text;
  for (const auto& line : first) text += line + "\n";
  // Clears the first reading, so every value compared below must have come through the written
  // text. The comparisons are exact, not within a tolerance: 5.43102 cut to the usual four
  // decimals would return as 5.4310 and fail.
  Fresh_Input();
  Read_Text(text);
  ASSERT_FALSE(State.Error_Flag) << text;
  EXPECT_EQ(Input.Inp_Cell.Lengths, before.Inp_Cell.Lengths) << text;
  EXPECT_EQ(Input.Inp_Cell.Angles, before.Inp_Cell.Angles) << text;
  ASSERT_EQ(Input.Inp_Atoms.Natoms, 1);
  EXPECT_EQ(Input.Inp_Atoms.Atom[0].X, before.Inp_Atoms.Atom[0].X) << text;
  EXPECT_EQ(Input.Inp_Atoms.Atom[0].Occ, before.Inp_Atoms.Atom[0].Occ) << text;
  EXPECT_EQ(Input.F000, before.F000) << text;
  EXPECT_EQ(Input.Inp_Scale, before.Inp_Scale) << text;
  EXPECT_EQ(Input.Dist_Min, before.Dist_Min) << text;
  EXPECT_EQ(Input.Angle_Dist_Max, before.Angle_Dist_Max) << text;
  ASSERT_TRUE(Fourier_Input_Lines(".", second, message)) << message;
  // Writing what was read back gives the same lines, so repeated saves cannot drift.
  EXPECT_EQ(second, first);
}

TEST(FourierInputWriter, RefusesWhatTheConsoleProgramWouldMisread) {
  struct Case {
    std::array<int, 9> columns;
    bool ok;
    const char* words;
  };
  // The Form line names columns from left to right, so the used columns must run from 1 without a
  // gap or a repeat. Column 10 after column 4 leaves 5 to 9 without a word. An all-zero record is
  // accepted and written as the default layout.
  const Case cases[] = {
      {{1, 2, 3, 4, 5, 6, 7, 0, 0}, true, "h k l fo fc sf ph"},
      {{}, true, "h k l fo fc phase"},
      {{1, 2, 3, 0, 0, 0, 0, 4, 5}, true, "h k l a b"},
      {{1, 2, 3, 5, 0, 0, 0, 0, 0}, false, ""},  // a gap at column 4
      {{1, 2, 3, 4, 4, 0, 0, 0, 0}, false, ""},  // Fo and Fc in one column
      {{1, 2, 3, 4, 10, 0, 0, 0, 0}, false, ""},
  };
  for (const auto& c : cases) {
    Sample_Input();
    Input.Column_Pos = c.columns;
    std::vector<std::string> lines;
    std::string message;
    EXPECT_EQ(Fourier_Input_Lines(".", lines, message), c.ok) << c.words;
    if (c.ok) {
      EXPECT_NE(std::find(lines.begin(), lines.end(), std::string(" Form ") + c.words), lines.end());
    }
  }
  // Limits the console program would read as a window that ends at 0: a sigma cut-off without
  // the range, a lower limit without the upper one.
  struct Limits {
    float smin, smax, sigma;
    bool ok;
  };
  // A lower limit or a sigma cut-off above 0 needs an upper limit above 0. All three at 0 means no
  // selection at all and is accepted, and a lower limit of 0 is fine once the upper one is set.
  for (const Limits& l : {Limits{0, 0, 2, false}, Limits{0.1f, 0, 0, false}, Limits{0.1f, 0, 2, false},
                          Limits{0, 0.6f, 2, true}, Limits{0, 0, 0, true}}) {
    Sample_Input();
    Input.S_Min = l.smin, Input.S_Max = l.smax, Input.Sigma_Cut = l.sigma;
    std::vector<std::string> lines;
    std::string message;
    EXPECT_EQ(Fourier_Input_Lines(".", lines, message), l.ok) << l.smin << " " << l.smax << " " << l.sigma;
    if (!l.ok) {
      EXPECT_NE(message.find("upper limit Smax"), std::string::npos) << message;
    }
  }
  // A negative distance for the angles of the list, which fourier refuses.
  for (const float angles : {-30.0f, 0.0f, 200.0f}) {
    Sample_Input();
    Input.List_Kind = 2, Input.Dist_Min = 1, Input.Dist_Max = 3, Input.Angle_Dist_Max = angles;
    std::vector<std::string> lines;
    std::string message;
    // Zero is accepted, and so is 200, because the value is a distance with no upper bound such as
    // an angle would have.
    EXPECT_EQ(Fourier_Input_Lines(".", lines, message), angles >= 0.0f) << angles;
    if (angles < 0.0f) {
      EXPECT_NE(message.find("angles is negative"), std::string::npos) << message;
    }
  }
  // An F(000) that is no number, named as the console program names it.
  Fresh_Input();
  Read_Text("f000 nan\n");
  EXPECT_EQ(Last_Message, "F000 Parameters in Input File: F000 = nan is not a finite number");
  // A line of numbers with a number after a '/', refused as the console program refuses it
  // ("1/2" was an atom without its occupancy).
  Fresh_Input();
  Read_Text("atom O1 0 0 0 1/2\n");
  EXPECT_TRUE(State.Error_Flag);
  EXPECT_EQ(Last_Message, "A '/' ends the numbers of the atom line: atom O1 0 0 0 1/2");
  // A reflection-file name that no relative form brings under 80 characters.
  Sample_Input();
  // The name has 1 + 90 + 4 = 95 characters. Seen from /tmp it becomes "../" and 94 more, 97 in
  // all, so the relative form is too long as well.
  Input.Refl_File = "/" + std::string(90, 'r') + ".fou";
  std::vector<std::string> lines;
  std::string message;
  EXPECT_FALSE(Fourier_Input_Lines("/tmp", lines, message));
  EXPECT_NE(message.find("80 characters"), std::string::npos);
}

TEST(FourierInputWriter, NamesRelativeToTheControlFileAndCancelledChoosers) {
  const fs::path dir = Fresh_Tool_Folder("lunmaris", "choosers");
  fs::create_directories(dir / "work" / "data");
  Sample_Input();
  // With no reflection file named, the save has to ask for one through Hooks.Open_File.
  Input.Refl_File.clear();
  std::string chosen = (dir / "work" / "x").string();
  Hooks.Save_File = [&](const std::string&, const std::string&, const std::string&) {
    return std::optional<std::string>(chosen);
  };
  // A cancelled reflection chooser abandons the save and keeps the edits marked.
  State.Input_Modified = true;
  Hooks.Open_File = [](const std::string&, const std::string&, const std::string&) {
    return std::optional<std::string>();
  };
  Write_Fourier_Input();
  EXPECT_TRUE(State.Dialog_Cancelled);
  EXPECT_TRUE(State.Input_Modified);
  EXPECT_FALSE(fs::exists(dir / "work" / "x.inp"));
  // A chosen reflection file in a directory below the control file's is written relative to it.
  Hooks.Open_File = [&](const std::string& filter, const std::string&, const std::string&) {
    EXPECT_EQ(filter, "Fourier Reflections File|*.fou|");
    // The chooser returns a name without an extension. The writer adds ".fou", keeps the full path
    // in Input and puts only the relative name in the file.
    return std::optional<std::string>((dir / "work" / "data" / "refl").string());
  };
  Write_Fourier_Input();
  // A save that goes through clears the cancelled mark left by the one before it.
  EXPECT_FALSE(State.Dialog_Cancelled);
  EXPECT_EQ(Input.Refl_File, (dir / "work" / "data" / "refl.fou").string());
  EXPECT_NE(Read_Text_File(dir / "work" / "x.inp").find("\n File fou data/refl.fou\n"), std::string::npos);
  // A cancelled name chooser writes nothing.
  Hooks.Save_File = [](const std::string&, const std::string&, const std::string&) {
    return std::optional<std::string>();
  };
  State.Input_Modified = true;
  Write_Fourier_Input();
  EXPECT_TRUE(State.Dialog_Cancelled);
  // Cancelling here clears the modified mark, unlike cancelling the reflection chooser, which
  // keeps it. The mark is set again just before the call so that the change can be seen.
  EXPECT_FALSE(State.Input_Modified);
  // A binary map proposes its name with the extension inp.
  State.Input_Kind = 1;
  State.Bin_File = (dir / "maps" / "x.bin").string();
  std::string proposed;
  Hooks.Save_File = [&](const std::string&, const std::string&, const std::string& name) {
    proposed = name;
    // Cancelling is enough here, since only the name offered to the chooser is checked: same
    // folder and stem, with "bin" replaced by "inp".
    return std::optional<std::string>();
  };
  Write_Fourier_Input();
  EXPECT_EQ(proposed, (dir / "maps" / "x.inp").string());
}

// The columns match the "form h k l fo fc ph" line that the run test reads in; a change to one
// needs the same change to the other.
const char* Reflections =
    "   h   k   l      Fo      Fc   Phase\n"
    "   1   1   0   10.0    9.0    45.0\n"
    "   0   1   1    5.0    5.5    90.0\n"
    "   2   1   3    4.0    4.0   -30.0\n"
    "   1   2   1   99.0   99.0     0.0\n";

TEST(FourierInputWriter, WrittenFilesRunThroughTheConsoleProgram) {
  struct Case {
    const char* name;
    const char* extra;  // lines read into the sample before writing
    const char* line;   // a line the file holds
  };
  // The extra lines are read last and so override the sample. "list dist 1.0 2.0" replaces all
  // three sample distances, the third becoming 2.000 from the upper one, and a bare "list dist"
  // drops the sample's numbers altogether.
  const Case cases[] = {
      {"plain", "grid 16 16 16\n", " Grid   16  16  16"},
      {"difference", "four diff\ngrid 12 12 12\nlist dist 1.0 2.0\n", " List dist   1.000  2.000  2.000"},
      {"patterson", "four patt fosq\ngrid 8 8 8\nscan 0\n", " Fourier patterson fosq"},
      // Distances without a range of their own keep fourier's default range.
      {"distances", "grid 8 8 8\nlist dist\n", " List dist"},
  };
  for (const auto& c : cases) {
    const fs::path dir = Fresh_Tool_Folder("lunmaris", c.name);
    // The temporary stream closes at the end of this statement, so the data is on disk before the
    // console program opens it.
    std::ofstream(dir / "data.fou") << Reflections;
    Sample_Input();
    std::istringstream more(std::string("title Run ") + c.name +
                            "\ncell 5.1 6.3 7.2 90 90 90\nspgr P 21 21 21\n"
                            "form h k l fo fc ph\nfile fou data.fou\natom O1 0.125 0.25 0.375 0.5\n" +
                            c.extra);
    Read_Fourier_Input(more);
    ASSERT_FALSE(State.Error_Flag);
    const Fourier_Input before = Input;
    Hooks.Save_File = [&](const std::string&, const std::string&, const std::string&) {
      return std::optional<std::string>((dir / "data.inp").string());
    };
    // Changed only after the copy in before was taken. The full path lets the writer find the name
    // relative to data.inp, which is what the console program, run in that folder, can open.
    Input.Refl_File = (dir / "data.fou").string();
    Write_Fourier_Input();
    ASSERT_FALSE(State.Error_Flag);
    // The added line end makes the match reach the end of the line, so " List dist" passes only
    // when no numbers follow it.
    EXPECT_NE(Read_Text_File(dir / "data.inp").find(std::string(c.line) + "\n"), std::string::npos) << c.name;
    const int status = Run_Tool(dir, FOURIER_EXE, {"data"}, "", {}, true);
    EXPECT_EQ(status, 0) << c.name << Read_Text_File(dir / "screen.txt");
    EXPECT_TRUE(fs::exists(dir / "data.bin")) << c.name;
    // The file the console program accepted reads here to the same settings.
    std::ifstream in(dir / "data.inp");
    Read_Fourier_Input(in);
    EXPECT_FALSE(State.Error_Flag);
    EXPECT_EQ(Input.Synthesis_Kind, before.Synthesis_Kind) << c.name;
    EXPECT_EQ(Input.Inp_Grid, before.Inp_Grid) << c.name;
    EXPECT_EQ(Input.List_Kind, before.List_Kind) << c.name;
    EXPECT_EQ(Input.Peak_Count, before.Peak_Count) << c.name;
    EXPECT_EQ(Input.Inp_Title, before.Inp_Title) << c.name;
    EXPECT_EQ(Input.Refl_File, "data.fou");
  }
}

}  // namespace
