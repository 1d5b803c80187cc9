// The .smb file of the irreps front end: the written lines, the sublattice grouping, the round
// trip through its reader, the reader's limits, and wendral reading the files it writes.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "gwendral_fixtures.h"
#include "pir_database.h"
#include "smb_file.h"
#include "../../common/tool_process.h"

using namespace gwendral;

namespace {

class Smb_File_Test : public gwendral_test::Working_Directory {};

Smb_Input_Type Input(std::string code) {
  Smb_Input_Type in;
  in.File_Code = code;
  in.Code_With_Directory = code;
  in.Title = "Iron oxide";
  in.Spg_Text = "P-1";
  in.Kvec = {0.5f, 0.0f, 0.0f};
  in.Zone_Label = "X";
  return in;
}

void Add(Smb_Input_Type& in, const std::string& label, quellix::Vec3f x) {
  ++in.Atom_Count;
  in.Atoms[in.Atom_Count] = Smb_Atom{label, x};
}

std::vector<std::string> Lines_Of(const Smb_Input_Type& in, std::string& error) {
  bool loaded = false;
  return Smb_File_Lines(in, gwendral_test::Fixture_Directory(), loaded, error);
}

}  // namespace

TEST_F(Smb_File_Test, WrittenLinesInTheirColumns) {
  auto in = Input("fe");
  in.Polar = 0;
  in.Cell = 1;
  Add(in, "Fe1", {0.1f, 0.25f, -0.5f});
  Add(in, "O", {0.0f, 0.0f, 0.125f});
  std::string error;
  const std::vector<std::string> expected = {
      "TITLE Iron oxide",
      "SHORT_OUTPUT",
      "SPGR  P-1",
      "KVEC   0.5000  0.0000  0.0000 X ",
      "BASIR AXIAL CEL",
      "ATOM Fe1  Fe1   0.10000  0.25000 -0.50000",
      "ATOM O    O     0.00000  0.00000  0.12500",
  };
  EXPECT_EQ(Lines_Of(in, error), expected);
  // Generators go on a GEN line.
  in.Spg_Text = "-x,y,-z;x+1/2,y+1/2,z";
  in.Short_Output = 0;
  const auto lines = Lines_Of(in, error);
  EXPECT_EQ(lines[1], "GEN  -x,y,-z;x+1/2,y+1/2,z");
}

TEST_F(Smb_File_Test, SublatticesGroupAdjacentAtomsOfOneBase) {
  struct Row {
    std::vector<std::string> labels;
    std::vector<std::string> heads;  // the SUBL lines in order
  };
  const Row rows[] = {
      {{"Fe_1", "Fe_2", "O_1"}, {"SUBL Fe       2", "SUBL O        1"}},
      {{"Fe1", "Fe2"}, {"SUBL          2"}},
      {{"Fe_1", "O_1", "Fe_2"}, {"SUBL Fe       1", "SUBL O        1", "SUBL Fe       1"}},
  };
  for (const Row& r : rows) {
    auto in = Input("subl");
    in.Sublattice = 1;
    for (std::size_t i = 0; i < r.labels.size(); ++i) Add(in, r.labels[i], {0.1f * static_cast<float>(i), 0, 0});
    std::string error;
    std::vector<std::string> heads;
    int at_lines = 0;
    for (const auto& l : Lines_Of(in, error)) {
      if (l.rfind("SUBL", 0) == 0) heads.push_back(l);
      if (l.rfind("At   ", 0) == 0) ++at_lines;
    }
    EXPECT_EQ(heads, r.heads);
    EXPECT_EQ(at_lines, static_cast<int>(r.labels.size()));
  }
}

TEST_F(Smb_File_Test, RoundTripOfEveryFlagAndAtomForm) {
  struct Row {
    const char* spg;
    int polar, cell, sublattice, full, extended, short_output;
    std::vector<std::string> labels;
  };
  const Row rows[] = {
      {"P-1", 1, 0, 0, 0, 0, 1, {"Fe1", "O2"}},
      {"P-1", 0, 1, 0, 1, 0, 0, {"Fe"}},
      {"P-1", 1, 1, 1, 0, 1, 1, {"Fe_1", "Fe_2", "O_1"}},
      {"x,y,z;-x,-y,-z", 0, 0, 0, 0, 0, 0, {}},
  };
  bool loaded = false;
  for (const Row& r : rows) {
    SCOPED_TRACE(r.spg);
    auto in = Input("trip");
    in.Spg_Text = r.spg;
    in.Polar = r.polar;
    in.Cell = r.cell;
    in.Sublattice = r.sublattice;
    in.Full = r.full;
    in.Extended = r.extended;
    in.Short_Output = r.short_output;
    for (std::size_t i = 0; i < r.labels.size(); ++i)
      Add(in, r.labels[i], {0.125f * static_cast<float>(i + 1), -0.25f, 0.33333f});
    std::string error;
    ASSERT_TRUE(Write_Smb_File(in, gwendral_test::Fixture_Directory(), loaded, error));
    EXPECT_TRUE(error.empty()) << error;
    Smb_Input_Type back;
    back.Code_With_Directory = "trip";
    back.Sublattice = 1 - r.sublattice;
    const auto messages = Read_Smb_File(back);
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(back.Title, in.Title);
    EXPECT_EQ(back.Spg_Text, in.Spg_Text);
    EXPECT_EQ(back.Kvec, in.Kvec);
    EXPECT_EQ(back.Zone_Label, in.Zone_Label);
    EXPECT_EQ(back.Polar, r.polar);
    EXPECT_EQ(back.Cell, r.cell);
    EXPECT_EQ(back.Full, r.full);
    EXPECT_EQ(back.Extended, r.extended);
    EXPECT_EQ(back.Short_Output, r.short_output);
    if (!r.labels.empty()) {
      EXPECT_EQ(back.Sublattice, r.sublattice);
    }
    ASSERT_EQ(back.Atom_Count, in.Atom_Count);
    for (int i = 1; i <= in.Atom_Count; ++i) {
      EXPECT_EQ(back.Atoms[i].Label, in.Atoms[i].Label);
      for (int c = 0; c < 3; ++c) EXPECT_NEAR(back.Atoms[i].X[c], in.Atoms[i].X[c], 5e-6);
    }
  }
}

// A k or a coordinate with more decimals than its field (an incommensurate k, a position typed to
// six decimals) comes back from a save to a millionth of itself, in either form of the atoms, and
// the saved file, read and saved again, gives the same lines at every save after.
TEST_F(Smb_File_Test, ValuesWithMoreDecimalsThanTheirFieldsComeBackFromASave) {
  const auto close = [](float back, float held) {
    return std::fabs(back - held) <= std::max(1e-6f * std::fabs(held), 1e-30f);
  };
  for (const int sublattice : {0, 1}) {
    SCOPED_TRACE(sublattice);
    auto in = Input("decimals");
    in.Sublattice = sublattice;
    in.Kvec = {0.12345f, 1.0f / 3.0f, 0.0001234f};
    Add(in, "Fe_1", {0.123456f, -0.654321f, 1.0f / 7.0f});
    Add(in, "Fe_2", {0.5f, 0.25f, 0.000012f});
    bool loaded = false;
    std::string error;
    ASSERT_TRUE(Write_Smb_File(in, gwendral_test::Fixture_Directory(), loaded, error));
    Smb_Input_Type back;
    back.Code_With_Directory = "decimals";
    EXPECT_TRUE(Read_Smb_File(back).empty());
    for (int c = 0; c < 3; ++c) EXPECT_TRUE(close(back.Kvec[c], in.Kvec[c])) << c << ": " << back.Kvec[c];
    ASSERT_EQ(back.Atom_Count, in.Atom_Count);
    for (int i = 1; i <= in.Atom_Count; ++i)
      for (int c = 0; c < 3; ++c)
        EXPECT_TRUE(close(back.Atoms[i].X[c], in.Atoms[i].X[c])) << i << " " << c << ": " << back.Atoms[i].X[c];
    // The saved file saved again, and that save read and saved: the same lines.
    back.File_Code = "again";
    ASSERT_TRUE(Write_Smb_File(back, gwendral_test::Fixture_Directory(), loaded, error));
    Smb_Input_Type again;
    again.Code_With_Directory = "again";
    EXPECT_TRUE(Read_Smb_File(again).empty());
    EXPECT_EQ(Lines_Of(again, error), Lines_Of(back, error));
  }
}

TEST_F(Smb_File_Test, ReaderLimitsAndLineForms) {
  std::string text = "TITLE limits\nSPGR  P-1\nKVEC   0.5000  0.2500  0.0000   \nSUBL O 10\n";
  for (int i = 1; i <= 10; ++i) text += "At   0.1 0.2 0." + std::to_string(i) + "\n";
  text += "SUBL Fe 2\nAt   0.5 0.5 0.5\nAt   0.5 0.5\nATOM Fe123 Fe 0 0 0\nATOM Mn Mn 0.1 0.2\n";
  gwendral_test::Write_Text("lim.smb", text);
  Smb_Input_Type in;
  in.Code_With_Directory = "lim";
  const auto messages = Read_Smb_File(in);
  // A blank zone label: k from the three numbers; no SHORT_OUTPUT line: short output off.
  EXPECT_EQ(in.Kvec, (quellix::Vec3f{0.5f, 0.25f, 0.0f}));
  EXPECT_EQ(in.Zone_Label, "");
  EXPECT_EQ(in.Short_Output, 0);
  ASSERT_EQ(in.Atom_Count, 10);
  EXPECT_EQ(in.Atoms[9].Label, "O_9");
  EXPECT_EQ(in.Atoms[10].Label, "O_10");
  EXPECT_FLOAT_EQ(in.Atoms[10].X[2], 0.10f);
  // Past the tenth atom, a member line without three numbers, a label over 4 characters.
  ASSERT_EQ(messages.size(), 3u);
  EXPECT_NE(messages[0].find("Only 10 atoms"), std::string::npos);
  EXPECT_NE(messages[1].find("Fe_2"), std::string::npos);
  EXPECT_NE(messages[2].find("Fe123"), std::string::npos);
  // A base of three characters from member 1 on is refused.
  gwendral_test::Write_Text("long.smb", "SUBL Mno 1\nAt   0 0 0\n");
  in.Code_With_Directory = "long";
  const auto refused = Read_Smb_File(in);
  EXPECT_EQ(in.Atom_Count, 0);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_NE(refused[0].find("Mno_1"), std::string::npos);
  // A '/' ends a position's numbers ("0 0 1/2" was the position 0 0 1): that atom is not read.
  gwendral_test::Write_Text("slash.smb", "SUBL Co 2\nAt   0 0 0\nAt   0 0 1/2\n");
  in.Code_With_Directory = "slash";
  EXPECT_EQ(
      Read_Smb_File(in),
      std::vector<std::string>{"The position of Co_2 cannot be read (a '/' ends its numbers): the atom is not read"});
  EXPECT_EQ(in.Atom_Count, 1);
  // A missing file changes nothing.
  in.Code_With_Directory = "none";
  in.Title = "kept";
  EXPECT_EQ(Read_Smb_File(in), std::vector<std::string>{"File not exists"});
  EXPECT_EQ(in.Title, "kept");
}

TEST(Smb_Codes, CodeUpToTheLastDotOfTheFileName) {
  struct Row {
    const char* name;
    const char* with_directory;
    const char* code;
  };
  const Row rows[] = {
      {"/data/run.v1/fe.x.smb", "/data/run.v1/fe.x", "fe.x"},
      {"/data/run.v1/fe", "/data/run.v1/fe", "fe"},
      {"fe.smb", "fe", "fe"},
      {"fe", "fe", "fe"},
  };
  for (const Row& r : rows) {
    Smb_Input_Type in;
    Set_Codes_From_Name(in, r.name);
    EXPECT_EQ(in.Code_With_Directory, r.with_directory) << r.name;
    EXPECT_EQ(in.File_Code, r.code) << r.name;
  }
}

TEST_F(Smb_File_Test, DatabaseErrorGivesTheWarningLineAndCompletesTheFile) {
  auto in = Input("warn");
  in.Full = 1;
  Add(in, "Fe", {0, 0, 0});
  bool loaded = false;
  std::string error;
  ASSERT_TRUE(Write_Smb_File(in, "/nonexistent/", loaded, error));
  EXPECT_NE(error.find("/nonexistent/PIR_data.txt"), std::string::npos);
  const std::string text = gwendral_test::Read_Text("warn.smb");
  EXPECT_NE(text.find("SPGR  P-1\n! Warning! The writing of the Irreps from the database PIR_data failed! \nKVEC "),
            std::string::npos);
  EXPECT_NE(text.find("\nATOM Fe   Fe    0.00000  0.00000  0.00000\n"), std::string::npos);
  // A group the database does not match is no error: the warning line, no message.
  in.Spg_Text = "P 1 21/c 1";
  ASSERT_TRUE(Write_Smb_File(in, gwendral_test::Fixture_Directory(), loaded, error));
  EXPECT_TRUE(error.empty());
  EXPECT_NE(gwendral_test::Read_Text("warn.smb").find("! Warning!"), std::string::npos);
}

// A database value that is none of its constants stops nothing in the front end: the message
// names the fault, the irreps block is replaced by the warning line and the file is complete.
TEST_F(Smb_File_Test, DatabaseValueOfNoConstantGivesTheWarningLineAndItsMessage) {
  gwendral_test::Write_Database_With_Unknown_Value("faulty");
  auto in = Input("value");
  in.Full = 1;
  Add(in, "Fe", {0, 0, 0});
  bool loaded = false;
  std::string error;
  ASSERT_TRUE(Write_Smb_File(in, "faulty/", loaded, error));
  EXPECT_EQ(error, "Error in pir_data_constant: value of x not found.");
  EXPECT_FALSE(loaded);
  const std::string text = gwendral_test::Read_Text("value.smb");
  EXPECT_NE(text.find("SPGR  P-1\n! Warning! The writing of the Irreps from the database PIR_data failed! \nKVEC "),
            std::string::npos);
  EXPECT_NE(text.find("\nATOM Fe   Fe    0.00000  0.00000  0.00000\n"), std::string::npos);
}

TEST_F(Smb_File_Test, WendralReadsTheBlockAndWritesItsListing) {
  auto in = Input("fe");
  in.Full = 1;
  Add(in, "Fe", {0.1f, 0.2f, 0.3f});
  bool loaded = false;
  std::string error;
  ASSERT_TRUE(Write_Smb_File(in, gwendral_test::Fixture_Directory(), loaded, error));
  ASSERT_TRUE(error.empty()) << error;
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, WENDRAL_EXE, {"fe"}, "", {}, true), 0)
      << gwendral_test::Read_Text("screen.txt");
  const std::string bsr = gwendral_test::Read_Text("fe.bsr");
  EXPECT_NE(bsr.find("The full representations of the space group are read from the input file"), std::string::npos);
  EXPECT_NE(bsr.find("LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"), std::string::npos);
  // The block is echoed line for line as written.
  const std::string smb = gwendral_test::Read_Text("fe.smb");
  const std::size_t from = smb.find("FULL_GROUP_IR");
  const std::size_t to = smb.find("KVEC");
  ASSERT_NE(from, std::string::npos);
  std::string block = smb.substr(from, to - from);
  std::size_t start = 0;
  while (start < block.size()) {
    const std::size_t end = block.find('\n', start);
    const std::string line = block.substr(start, end - start);
    EXPECT_NE(bsr.find(line), std::string::npos) << line;
    start = end + 1;
  }
}

// Records of the shipped database with free parameters, on a line of Pm-3m (real irreps whose
// arms are joined with their -k) and at the general point of P-1 (k joined with -k): wendral
// reads their block and runs to its listing.
TEST_F(Smb_File_Test, WendralRunsOnTheShippedBlocksOfALineAndTheGeneralPoint) {
  struct Row {
    const char* group;
    quellix::Vec3f k;
    const char* head;
  };
  const Row rows[] = {{"P m -3 m", {0.3f, 0.0f, 0.0f}, "FULL_GROUP_IR   48   5  6  6  6  6 12\n"},
                      {"P -1", {0.1f, 0.2f, 0.3f}, "FULL_GROUP_IR    2   1  2\n"}};
  for (const Row& r : rows) {
    auto in = Input("line");
    in.Spg_Text = r.group;
    in.Kvec = r.k;
    in.Zone_Label = "L";
    in.Full = 1;
    Add(in, "Fe", {0.1f, 0.2f, 0.3f});
    bool loaded = false;
    std::string error;
    ASSERT_TRUE(Write_Smb_File(in, std::string(TARNVALE_SOURCE_DIR) + "/data/", loaded, error)) << r.group;
    ASSERT_TRUE(error.empty()) << error;
    const std::string smb = gwendral_test::Read_Text("line.smb");
    EXPECT_NE(smb.find(r.head), std::string::npos) << smb;
    ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, WENDRAL_EXE, {"line"}, "", {}, true), 0)
        << gwendral_test::Read_Text("screen.txt");
    const std::string bsr = gwendral_test::Read_Text("line.bsr");
    EXPECT_NE(bsr.find("LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS"), std::string::npos) << r.group;
    const std::size_t first = smb.find("IRREPR#1(");
    ASSERT_NE(first, std::string::npos);
    const std::string line = smb.substr(first, smb.find('\n', first) - first);
    EXPECT_NE(bsr.find(line), std::string::npos) << line;
  }
}

// The irreps a file gives in a LITTLE_GROUP block, which the database cannot give back, are saved
// as read: the shipped example saves to its own block, the saved file saves to itself and wendral
// makes the same listing from it, reading the irreps from the file.
TEST_F(Smb_File_Test, TheIrrepsAFileGivesAreSavedAsRead) {
  const std::string shipped =
      gwendral_test::Read_Text(std::string(TARNVALE_SOURCE_DIR) + "/docs/examples/wendral/ptwo_read_irreps.smb");
  ASSERT_FALSE(shipped.empty());
  gwendral_test::Write_Text(dir_ / "given.smb", shipped);
  const auto block_of = [](const std::string& text) {
    const std::size_t from = text.find("LITTLE_GROUP");
    return from == std::string::npos ? std::string() : text.substr(from, text.find("KVEC") - from);
  };
  bool loaded = false;
  std::string error;
  std::string previous;
  for (const char* code : {"saved", "again"}) {
    Smb_Input_Type in;
    in.Code_With_Directory = previous.empty() ? "given" : previous;
    EXPECT_TRUE(Read_Smb_File(in).empty());
    in.File_Code = code;
    ASSERT_TRUE(Write_Smb_File(in, gwendral_test::Fixture_Directory(), loaded, error)) << error;
    const std::string text = gwendral_test::Read_Text(std::string(code) + ".smb");
    EXPECT_EQ(block_of(text), block_of(shipped)) << text;
    if (!previous.empty()) {
      EXPECT_EQ(text, gwendral_test::Read_Text(previous + ".smb"));
    }
    previous = code;
  }
  for (const char* code : {"given", "saved"}) {
    ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, WENDRAL_EXE, {code}, "", {}, true), 0)
        << gwendral_test::Read_Text("screen.txt");
  }
  const std::string listing = gwendral_test::Read_Text("saved.bsr");
  EXPECT_NE(listing.find("The representations of Gk are read from the input file"), std::string::npos);
  EXPECT_EQ(listing, gwendral_test::Read_Text("given.bsr"));
}

// The block is counted as wendral reads it (two lines for a complex irrep) and only the first one
// before KVEC is kept; it is written while the group and k are those of the file (k to the five
// decimals the dialog shows), and gives way to the database's block when one is asked for.
TEST_F(Smb_File_Test, AGivenBlockGoesBackWithTheGroupAndKOfItsFile) {
  const std::vector<std::string> block = {"LITTLE_GROUP  2  2  -1  1", "SG_SYMM: x,y,z",     "IRREPR#1(Y1):  1.0",
                                          "PHASE#1(Y1):   0.0",        "IRREPR#2(Y2):  1",   "SG_SYMM: -x,y,z",
                                          "IRREPR#1(Y1):  1.0",        "PHASE#1(Y1):   0.5", "IRREPR#2(Y2): -1"};
  std::string text = "TITLE complex irreps\nSPGR  P 1 m 1\n";
  for (const auto& l : block) text += "  " + l + "\n";
  text += "KVEC 0.0 0.33333 0.0 Y\nLITTLE_GROUP 1 1 1\nSG_SYMM: x,y,z\nIRREPR#1(Y1): 1\nBASIR\n";
  gwendral_test::Write_Text(dir_ / "given.smb", text);
  Smb_Input_Type read;
  read.Code_With_Directory = "given";
  Read_Smb_File(read);
  EXPECT_EQ(read.Given_Irreps, block);
  struct Row {
    const char* what;
    void (*edit)(Smb_Input_Type&);
    bool kept;
  };
  const Row rows[] = {
      {"as read", [](Smb_Input_Type&) {}, true},
      {"k shown by the dialog", [](Smb_Input_Type& in) { in.Kvec[1] = 0.33333f; }, true},
      {"another group", [](Smb_Input_Type& in) { in.Spg_Text = "P 1 c 1"; }, false},
      {"another k", [](Smb_Input_Type& in) { in.Kvec[1] = 0.3334f; }, false},
      {"the database's full group", [](Smb_Input_Type& in) { in.Full = 1; }, false},
      {"a new file", [](Smb_Input_Type& in) { Reset_Smb_Data(in); }, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Smb_Input_Type in = read;
    r.edit(in);
    std::string error;
    const std::vector<std::string> lines = Lines_Of(in, error);
    const auto head = std::find(lines.begin(), lines.end(), block.front());
    EXPECT_EQ(head != lines.end(), r.kept);
    if (head == lines.end()) continue;
    EXPECT_EQ(std::vector<std::string>(head, head + static_cast<std::ptrdiff_t>(block.size())), block);
    EXPECT_EQ(head[static_cast<std::ptrdiff_t>(block.size())].rfind("KVEC", 0), 0u);
  }
}
