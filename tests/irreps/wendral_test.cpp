// The irreducible-representation program: file resolution, the propagation vector and the
// reader's keywords and irreps blocks, run as a process.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "system/units.h"
#include "wendral.h"
#include "../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

// Runs the program in `dir` with its console in screen.txt; the exit status.
int Run_Wendral(const fs::path& dir, const std::vector<std::string>& args, const std::string& keyboard = "") {
  // The program runs as a child process with its own memory, so these tests judge a run by its
  // exit status and the files it leaves in `dir`, not through wendral::State.
  return Run_Tool(dir, WENDRAL_EXE, args, keyboard);
}

// ---- file resolution

TEST(WendralFiles, CodeAndInputFileFromTheArgument) {
  const fs::path dir = Fresh_Tool_Folder("wendral", "resolve");
  const fs::path here = fs::current_path();
  // The cases use relative names, so the folder holding both.xtd, both.smb and run.d has to be the
  // working directory while they are resolved. That directory belongs to the whole process, so the
  // last statement puts it back; the checks in between are EXPECTs, which let the test go on to
  // that point after a failure.
  fs::current_path(dir);
  const std::string d = ".";
  fs::create_directories(dir / "run.d");
  // Only `both` has files on disk. No abc file exists, so the abc cases show which name is chosen
  // when nothing is found.
  std::ofstream(dir / "both.xtd") << "\n";
  std::ofstream(dir / "both.smb") << "\n";
  struct Case {
    std::string given, code, input;
  };
  // The code ends at the first dot after the last slash, while a name given with its extension
  // stays whole as the input file. So ./run.d/abc.x.smb gives the code ./run.d/abc and the input
  // ./run.d/abc.x.smb: the dot in run.d is passed over and .x goes with the extension.
  const Case cases[] = {
      {d + "/abc!x", d + "/abc", d + "/abc.smb"},    // comment cut, no .xtd: .smb
      {d + "/abc.smb", d + "/abc", d + "/abc.smb"},  // a file named with its extension
      {d + "/abc.opr", d + "/abc", d + "/abc.opr"},
      {d + "/both", d + "/both", d + "/both.xtd"},                 // .xtd wins over .smb
      {d + "/run.d/abc", d + "/run.d/abc", d + "/run.d/abc.smb"},  // a dotted folder is no extension
      {d + "/run.d/abc.x.smb", d + "/run.d/abc", d + "/run.d/abc.x.smb"},
      {"abc", "abc", "abc.smb"},
  };
  for (const auto& c : cases) {
    // Each case starts from a cleared state, so names left by the case before cannot satisfy the
    // checks.
    wendral::Reset_State();
    wendral::Resolve_Input_File(c.given);
    EXPECT_EQ(wendral::State.File_Code, c.code) << c.given;
    EXPECT_EQ(wendral::State.Input_File_Name, c.input) << c.given;
  }
  fs::current_path(here);
}

// A code whose input file does not exist ends in error before any file is opened: no listing and
// no block file appear, and those of an earlier run of the same code stay as they were.
TEST(WendralFiles, MissingInputLeavesNoFileAndEndsInError) {
  for (const bool earlier_run : {false, true}) {
    SCOPED_TRACE(earlier_run ? "the listing and block of an earlier run there" : "an empty folder");
    // The two passes use folders of different names, so the files planted for the second pass
    // cannot turn up in the count of the first.
    const fs::path dir = Fresh_Tool_Folder("wendral", earlier_run ? "missing_earlier" : "missing");
    if (earlier_run) {
      std::ofstream(dir / "nothing.bsr") << "earlier listing\n";
      std::ofstream(dir / "nothing.tv") << "earlier block\n";
    }
    EXPECT_EQ(Run_Wendral(dir, {"nothing"}), 1);
    const std::string screen = Read_Text_File(dir / "screen.txt");
    EXPECT_NE(screen.find("  => Error opening the input file of code: nothing"), std::string::npos) << screen;
    // Named once, as the missing file, with no word on keywords a file never read could not give.
    EXPECT_EQ(screen.find("KVEC"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("Normal End"), std::string::npos);
    std::vector<std::string> left;  // besides the run's screen and keyboard
    for (const auto& e : fs::directory_iterator(dir))
      if (e.path().filename() != "screen.txt" && e.path().filename() != "keyboard.txt")
        left.push_back(e.path().filename().string());
    // A directory iterator gives its entries in no fixed order, so they are sorted before the
    // comparison with a list written in alphabetical order.
    std::sort(left.begin(), left.end());
    // Both branches name the vector type because a conditional expression cannot take bare brace
    // lists.
    const std::vector<std::string> kept =
        earlier_run ? std::vector<std::string>{"nothing.bsr", "nothing.tv"} : std::vector<std::string>{};
    EXPECT_EQ(left, kept);
    // Equal names alone would also result if the run had emptied and rewritten the old files. The
    // contents show that they were left untouched.
    if (earlier_run) {
      EXPECT_EQ(Read_Text_File(dir / "nothing.bsr"), "earlier listing\n");
      EXPECT_EQ(Read_Text_File(dir / "nothing.tv"), "earlier block\n");
    }
  }
}

TEST(WendralFiles, CodeFromThePromptAndOutputsBesideADottedFolder) {
  const fs::path dir = Fresh_Tool_Folder("wendral", "prompt");
  std::ofstream(dir / "ask.smb") << "TITLE asked for\n";
  // Without an argument the program asks for the code and takes `ask` from the keyboard text. The
  // input holds a title alone, so the run is expected to end with 1, yet the listing must already
  // hold the title read before the stop.
  EXPECT_EQ(Run_Wendral(dir, {}, "ask\n"), 1);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find(" => Code of the Input file (XX for XX.opr or XX.smb): "),
            std::string::npos);
  EXPECT_NE(Read_Text_File(dir / "ask.bsr").find(" => Title:asked for"), std::string::npos);

  fs::create_directories(dir / "run.d");
  std::ofstream(dir / "run.d" / "abc.smb") << "TITLE in a folder\n";
  // The outputs take their names from the code, folder included. Cutting at a dot of the path
  // instead of one in the file name would send them elsewhere.
  EXPECT_EQ(Run_Wendral(dir, {"./run.d/abc"}), 1);
  EXPECT_TRUE(fs::exists(dir / "run.d" / "abc.bsr"));
  EXPECT_TRUE(fs::exists(dir / "run.d" / "abc.tv"));
  // A code cut at the very first dot of ./run.d/abc would be empty, and the listing would then be
  // called just .bsr in the run's folder.
  EXPECT_FALSE(fs::exists(dir / ".bsr"));
}

// ---- propagation vector

TEST(WendralKvec, ComponentsSnapToSimpleFractions) {
  struct Case {
    quellix::Vec3f given, snapped;
  };
  // The widest offset that still snaps here is 0.0005 (0.7505 to 3/4, 0.6255 to 5/8) and the
  // narrowest that does not is 0.002, so the cases hold the tolerance between these two. Negative
  // components snap to the negative fraction, and 0.01 shows that small values are not pulled to
  // zero.
  const Case cases[] = {
      {{0.4999f, 0.3334f, -0.1251f}, {0.5f, 1.0f / 3, -0.125f}},
      {{0.01f, 0.0f, 1.0f}, {0.01f, 0.0f, 1.0f}},
      {{-0.6665f, 0.7505f, 0.8335f}, {-2.0f / 3, 0.75f, 5.0f / 6}},
      {{0.1670f, 0.6255f, 0.3770f}, {1.0f / 6, 0.625f, 0.377f}},  // 0.377 is 0.002 off 3/8: kept
  };
  for (const auto& c : cases) {
    // Snap_Kvec changes its argument in place, so it gets a copy; the given value is still needed
    // for the failure message.
    quellix::Vec3f k = c.given;
    wendral::Snap_Kvec(k);
    // EXPECT_FLOAT_EQ allows only four units in the last place, so a component merely near its
    // fraction, such as 0.3334 for 1/3, fails: it has to be replaced by the fraction itself.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(k[i], c.snapped[i]) << c.given[i];
  }
}

// ---- reader

// Reads `input` in this process; the status the reader stopped with (0 when it did not stop).
int Read_In_Process(const fs::path& dir, const std::string& input) {
  namespace sys = quellix::system;
  // The stream is a temporary that closes at the end of this statement, so the whole text is on
  // disk before the input unit opens the file.
  std::ofstream(dir / "in.smb") << input;
  wendral::Reset_State();
  sys::Open_Options in;
  in.status = sys::File_Status::Old;
  in.action = sys::File_Action::Read;
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  // The reader is handed only a line count, so its units must be open on the right files before
  // the call. These are EXPECTs because an ASSERT returns without a value, which a function
  // returning int does not allow.
  EXPECT_EQ(sys::Open_Unit(wendral::Input_Unit, (dir / "in.smb").string(), in), 0);
  EXPECT_EQ(sys::Open_Unit(wendral::Listing_Unit, (dir / "in.bsr").string(), out), 0);
  // Lines are counted by their newlines, so an input has to end with one for its last line to be
  // counted.
  const int lines = static_cast<int>(std::count(input.begin(), input.end(), '\n'));
  int status = 0;
  // A stop of the reader arrives as an exception. Catching it here turns it into a return value
  // and lets the code below close the listing after a stop as well as after a normal end.
  try {
    wendral::Read_Input_File(lines);
  } catch (const wendral::Run_Stop& stop) {
    status = stop.status;
  }
  sys::Close_Unit(wendral::Listing_Unit);
  return status;
}

TEST(WendralBlock, OperatorsAmplitudesAndPhasesOfAnIrrepsBlock) {
  const fs::path dir = Fresh_Tool_Folder("wendral", "block_values");
  // The header 2 2 1 -2 announces two operators and two irreps of dimensions 1 and 2, the minus
  // sign adding PHASE lines to the second. Each SG_SYMM line is therefore followed by one
  // amplitude line for irrep 1, then four amplitudes and four phases for irrep 2.
  Read_In_Process(dir,
                  "SPGR P 1\n"
                  "LITTLE_GROUP 2 2 1 -2\n"
                  "SG_SYMM: x,y,z\n"
                  "IRREPR#1(A):  1\n"
                  "IRREPR#2(E):  1 0 0 1\n"
                  "PHASE #2(E):  0 0 0 0\n"
                  "SG_SYMM: -x+1/2,y,-z+1/4     beyond the operator field\n"
                  "IRREPR#1(A): -1\n"
                  "IRREPR#2(E):  0 1 -1 0\n"
                  "PHASE #2(E):  0 0.25 0.5 0\n"
                  "KVEC 0 0 0 GM\n");
  const auto& s = wendral::State;
  EXPECT_TRUE(s.Irreps_Read);
  // The header keyword decides the kind of block: LITTLE_GROUP must leave both of these flags
  // unset.
  EXPECT_FALSE(s.Full_Group_Irreps || s.Extended_Group_Irreps);
  ASSERT_EQ(s.Num_Ops, 2);
  ASSERT_EQ(s.Num_Irreps, 2);
  EXPECT_EQ(s.Irrep_Dim[1], 1);
  EXPECT_EQ(s.Irrep_Dim[2], 2);  // a negative dimension announces phase lines, then turns positive
  EXPECT_EQ(s.Op_Label[2], "SYMM_K(  )");
  // -x+1/2,y,-z+1/4 splits into the diagonal -1, 1, -1 and the translation 1/2, 0, 1/4. The words
  // further along the same line must not disturb either part.
  const quellix::Mat3i r2 = s.Op_Rot[2];
  EXPECT_EQ(r2[0][0], -1);
  EXPECT_EQ(r2[1][1], 1);
  EXPECT_EQ(r2[2][2], -1);
  EXPECT_FLOAT_EQ(s.Op_Trans[2][0], 0.5f);
  EXPECT_FLOAT_EQ(s.Op_Trans[2][2], 0.25f);
  auto& m = wendral::State;
  EXPECT_FLOAT_EQ(m.Irrep_Amp(1, 1, 1, 2), -1.0f);
  // Row by row, the column fastest.
  EXPECT_FLOAT_EQ(m.Irrep_Amp(1, 2, 2, 2), 1.0f);
  EXPECT_FLOAT_EQ(m.Irrep_Amp(2, 1, 2, 2), -1.0f);
  EXPECT_FLOAT_EQ(m.Irrep_Phase(1, 2, 2, 2), 0.25f);
  EXPECT_FLOAT_EQ(m.Irrep_Phase(2, 1, 2, 2), 0.5f);
  // Irrep 1 has a positive dimension and so no PHASE line; its phase has to be zero.
  EXPECT_FLOAT_EQ(m.Irrep_Phase(1, 1, 1, 2), 0.0f);
}

// ---- reader, through the listing of a run

struct Reader_Case {
  // This names both the run's folder and the generated test, so it must be unique in the table and
  // hold only letters, digits and underscores, as GoogleTest demands of parameter names.
  const char* name;
  std::string input;
  std::vector<const char*> listed;  // lines the listing (or the console) must hold
  int status = 1;                   // 0: the run ends normally (without sites: no basis functions)
};

class WendralReader : public ::testing::TestWithParam<Reader_Case> {};

TEST_P(WendralReader, ListsWhatItUnderstoodAndStops) {
  const auto& c = GetParam();
  const fs::path dir = Fresh_Tool_Folder("wendral", c.name);
  std::ofstream(dir / "in.smb") << c.input;
  EXPECT_EQ(Run_Wendral(dir, {"in"}), c.status);
  // The run must leave its input file exactly as it was given.
  EXPECT_EQ(Read_Text_File(dir / "in.smb"), c.input);
  // Listing and console are joined because a message may go to either. A case therefore does not
  // tell which of the two holds its line.
  const std::string listing = Read_Text_File(dir / "in.bsr") + Read_Text_File(dir / "screen.txt");
  for (const char* line : c.listed) EXPECT_NE(listing.find(line), std::string::npos) << line << "\n" << listing;
  // This ties the closing message to the exit status both ways: a run ending with 0 must print it,
  // and a stopped run must not.
  EXPECT_EQ(listing.find("Normal End") != std::string::npos, c.status == 0);
}

// This is a valid block to build inputs from: two operators and two irreps of dimension 1, the
// second with phases. It is a std::string so that literals can be joined to it with +, and it has
// to stand before the table, since objects in one source file are initialised in the order of
// their definitions.
const std::string Good_Block =
    "LITTLE_GROUP 2 2 1 -1\n"
    "SG_SYMM: x,y,z\n"
    "IRREPR#1(A):  1\n"
    "IRREPR#2(B):  1\n"
    "PHASE #2(B):  0.0\n"
    "SG_SYMM: -x,-y+1/2,-z\n"
    "IRREPR#1(A):  1\n"
    "IRREPR#2(B):  1\n"
    "PHASE #2(B):  0.5\n";

// The first operator of a block with a single one-dimensional irrep. Under a header that promises
// two operators, block_cut adds a second SG_SYMM line without amplitudes, so the text ends too
// early.
const std::string Ops_Block_Start = "SG_SYMM: x,y,z\nIRREPR#1(A):  1\n";

// An expected text with a newline at both ends pins the whole line; one without them may match
// part of a longer line. The limit cases go one past what is allowed: 49 operators for 48, 25
// irreps for 24, and dimension -49, whose sign does not count towards the limit of 48. The same
// header with 49 operators passes in block_after_kvec_unused, because there it follows KVEC and
// the representations are calculated instead. In atom_beyond_int, 2147483648 is one more than a
// 32-bit int can hold.
const Reader_Case reader_cases[] = {
    {"keywords",
     "TITLE  A title\nshort_output\n# comment\n  ! comment\nSPGR  P 21/c\nbasir axial\n"
     "kvec 0.4999 0.3334 -0.1251 X\n",
     {"\n => Title:A title\n", "\n => Short output selected. \n", "\n => Symbol of the space group: P 21/c\n",
      "\n => The given space group P 21/c is standard, IT generators will be used \n",
      "\n => Propagation vector:   0.5000  0.3333 -0.1250\n", "\n => BZ-point labelled as  X\n",
      "\n => The representations of Gk will be calculated \n"},
     0},
    {"gen_one_blank",
     "GEN x,y,z;-x,-y,-z\nKVEC 0 0 0 GM\n",
     {"\n => List of space group generators: x,y,z;-x,-y,-z\n", "\n => BZ-point labelled as GM\n"},
     0},
    {"spgr_one_blank",
     "SPGR P 21/m\nKVEC 0.5 0 0\n",
     {"\n => Symbol of the space group: P 21/m\n", "is standard, IT generators will be used",
      "\n => BZ-point labelled as  0\n"},
     0},
    {"second_kvec",
     "SPGR P 21/c\nKVEC 0.5 0 0 Y\nKVEC 0 0 0 GM\n",
     {"PROPAGATION VECTOR GROUP INFORMATION",
      " => A second KVEC line is not allowed: the file holds one propagation vector!"}},
    {"gen_group_of_k",
     "GEN  -x,y+1/2,-z+1/2; -x,-y,-z\nKVEC 0 0.5 0 Y\n",
     {" => Alternative evaluation of the propagation vector group. ", "PROPAGATION VECTOR GROUP INFORMATION",
      "  Operator of Gk Number( 2): -x,y+1/2,-z+1/2",
      " => Calculation of basis functions omitted ... no ATOM keywords given! "},
     0},
    {"gen_unreadable", "GEN  x,y,q\nKVEC 0 0 0 GM\n", {" => The space group cannot be built: "}},
    {"kvec_first",
     "KVEC 0 0 0 GM\nSPGR P 1\n",
     {"\n => No information on space group is given, please provide SPGR/GEN before KVEC !\n"}},
    {"atom_first", "SPGR P -1\nATOM Fe Fe 0 0 0\nKVEC 0 0 0 GM\n", {"The ATOM line comes before KVEC"}},
    {"subl_first", "SPGR P -1\nSUBL Fe 1\nAt   0 0 0\nKVEC 0 0 0 GM\n", {"The SUBL line comes before KVEC"}},
    {"kvec_unreadable", "SPGR P -1\nKVEC 0 x 0 GM\n", {" => Error reading the propagation vector: KVEC 0 x 0 GM"}},
    {"kvec_nan", "SPGR P -1\nKVEC 0 nan 0 GM\n", {" => Error reading the propagation vector: KVEC 0 nan 0 GM"}},
    {"block_read",
     ("SPGR P 21/m\n" + Good_Block + "KVEC 0 0 0 GM\n"),
     {"\n => The representations of Gk are read from the input file \n",
      "    LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS", "\nPHASE #2(B):  0.5\n"},
     0},
    {"block_full",
     "SPGR P 1\nFULL_GROUP_IR 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\nKVEC 0 0 0 GM\n",
     {" => The full representations of the space group are read from the input file ",
      "Physically Irreducible Representations database: PIR_data.txt"},
     0},
    {"block_extended",
     "SPGR P 1\nEXTENDED_LITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\nKVEC 0 0 0 GM\n",
     {" => The representations of the extended little group, G_(k,-k) are read from the input file "},
     0},
    {"block_after_kvec_unused",
     "SPGR P 1\nKVEC 0 0 0 GM\nLITTLE_GROUP 49 1 1\n",
     {" => The representations of Gk will be calculated "},
     0},
    {"block_amplitude_bad",
     ("SPGR P 1\nLITTLE_GROUP 1 1 2\n" + std::string("SG_SYMM: x,y,z\nIRREPR#1(A):  1 0 z 1\n")),
     {"\n => Error reading IRREPR#1(A):  1 0 z 1\n"}},
    {"block_amplitude_infinite",
     "SPGR P 1\nLITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  inf\nKVEC 0 0 0 GM\nATOM Fe Fe 0 0 0\n",
     {"\n => Error reading IRREPR#1(A):  inf\n"}},
    {"block_phase_infinite",
     "SPGR P 1\nLITTLE_GROUP 1 1 -1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\nPHASE #1(A):  -inf\nKVEC 0 0 0 GM\n",
     {" => Error reading PHASE #1(A):  -inf"}},
    {"block_amplitude_short",
     "SPGR P 1\nLITTLE_GROUP 1 1 2\nSG_SYMM: x,y,z\nIRREPR#1(A):  1 0 0\n",
     {" => Error reading IRREPR#1(A):  1 0 0"}},
    {"block_phase_bad",
     "SPGR P 1\nLITTLE_GROUP 1 1 -1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\n  half\n",
     {" => Error reading half"}},
    {"block_too_many_ops",
     "SPGR P 1\nLITTLE_GROUP 49 1 1\n",
     {"Too many operators in the irreps block (at most 48): 49"}},
    {"block_too_many_irreps",
     "SPGR P 1\nLITTLE_GROUP 1 25\n",
     {"Too many irreps in the irreps block (at most 24): 25"}},
    {"block_dimension",
     "SPGR P 1\nLITTLE_GROUP 1 2 1 -49\n",
     {"Irrep dimension above the limit of 48 in the irreps block: -49"}},
    {"block_dimension_zero",
     "SPGR P 1\nLITTLE_GROUP 1 1 0\nSG_SYMM: x,y,z\nIRREPR#1(A):\nKVEC 0 0 0 GM\n",
     {" => An irrep of dimension 0 in the irreps block: LITTLE_GROUP 1 1 0"}},
    {"block_no_operator",
     "SPGR P 1\nLITTLE_GROUP 0 1 1\nKVEC 0 0 0 GM\n",
     {" => The irreps block holds no operator: no analysis is possible!"}},
    {"block_huge_amplitude",
     "SPGR P 1\nLITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1e30\nKVEC 0 0 0 GM\nATOM Fe Fe 0 0 0\n",
     {"  Phase factor for correcting input data:  0.0000", " => Normal End"},
     0},
    // Two operators whose amplitudes multiply beyond the range of a float: the warning of the
    // multiplets says so instead of showing an infinity.
    {"block_amplitude_beyond_a_float",
     "SPGR P -1\nLITTLE_GROUP 2 2 1 1\nSG_SYMM: x,y,z\nIRREPR#1(GM1+):  1e30\nIRREPR#2(GM1-):  1\n"
     "SG_SYMM: -x,-y,-z\nIRREPR#1(GM1+):  1\nIRREPR#2(GM1-): -1\nKVEC 0 0 0 GM\nBASIR AXIAL\nATOM Fe1 Fe1 0.1 0.2 0.3\n",
     {" => Warning! Non-integer N_nu! (In exchange Multiplets) -> not a finite number\n"},
     0},
    {"block_header_bad",
     "SPGR P 1\nLITTLE_GROUP 1 two\n",
     {" => Error reading the irreps block header: LITTLE_GROUP 1 two"}},
    {"block_header_short",
     "SPGR P 1\nLITTLE_GROUP 1 2 1\n",
     {" => Error reading the irreps block header: LITTLE_GROUP 1 2 1"}},
    {"block_cut",
     ("SPGR P 1\nLITTLE_GROUP 2 1 1\n" + Ops_Block_Start + "SG_SYMM: -x,-y,-z\n"),
     {" => The irreps block ends before its last operator: LITTLE_GROUP 2 1 1"}},
    // Positions beyond a million cells (or no numbers) stop the run: the orbit search would
    // never come back to the start.
    {"atom_huge",
     "SPGR P -1\nKVEC 0 0 0 GM\nATOM Fe Fe 1e30 0 0\n",
     {" => Error reading the position of the atom (not a finite number within 1.0E+06): ATOM Fe Fe 1e30 0 0"}},
    {"atom_beyond_int",
     "SPGR P n m a\nKVEC 0 0 0 GM\nATOM Mn1 Mn1 0 2147483648 0.5\n",
     {" => Error reading the position of the atom (not a finite number within 1.0E+06): ATOM Mn1 Mn1 0 2147483648 0.5"}},
    {"atom_nan",
     "SPGR P -1\nKVEC 0 0 0 GM\nATOM Fe Fe 0 0 nan\n",
     {" => Error reading the position of the atom: ATOM Fe Fe 0 0 nan"}},
    {"subl_inf",
     "SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 2\nAt   0 0 0\nAt   -inf 0 0\n",
     {" => Error reading the sublattice position (not a finite number within 1.0E+06): At   -inf 0 0"}},
    // A '/' ends the numbers of a line in free format: "0 0 1/2" was the vector 0 0 1, "1 1 1/2"
    // and "1/2" the header and the amplitude of 1, "1/2" a sublattice of one position. A position
    // so written is as unreadable as one of letters: the listing says so and the run goes on.
    {"kvec_slash",
     "SPGR P -1\nKVEC 0 0 1/2 Z\n",
     {" => Error reading the propagation vector: a '/' ends its numbers: KVEC 0 0 1/2 Z"}},
    {"block_header_slash",
     "SPGR P 1\nLITTLE_GROUP 1 1 1/2\nSG_SYMM: x,y,z\nIRREPR#1(A):  1\nKVEC 0 0 0 GM\nATOM Fe Fe 0 0 0\n",
     {" => Error reading the irreps block header: a '/' ends its numbers: LITTLE_GROUP 1 1 1/2"}},
    {"block_amplitude_slash",
     "SPGR P 1\nLITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1(A):  1/2\nKVEC 0 0 0 GM\nATOM Fe Fe 0 0 0\n",
     {" => Error reading IRREPR#1(A):  1/2: a '/' ends its numbers"}},
    {"subl_count_slash",
     "SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 1/2\nAt   0 0 0\n",
     {" => Error reading the number of positions of the sublattice: a '/' ends its numbers: SUBL Fe 1/2"}},
    {"subl_position_slash",
     "SPGR P -1\nKVEC 0 0 0 GM\nSUBL Fe 1\nAt   0 0 1/2\n",
     {"  ERROR! -> a '/' ends the numbers of the sublattice position: At   0 0 1/2"},
     0},
    {"block_operator_bad",
     "SPGR P 1\nLITTLE_GROUP 1 1 1\nSG_SYMM: x,y,q\nIRREPR#1(A):  1\n",
     {" => Error reading the operator SG_SYMM: x,y,q"}},
};

// The generator makes the case name the last part of the test name, so a single input can be
// picked with a test filter such as *block_cut.
INSTANTIATE_TEST_SUITE_P(Lines, WendralReader, ::testing::ValuesIn(reader_cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
