// The magnetic-symmetry calculator's requests without the window: every group of the database
// chosen by its number, its summary and operator listing against spglib's magnetic database (the
// committed reference of tests/data/magnetic), the error paths of Go! and the results file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <algorithm>
#include <sstream>

#include "../../library/magnetic/magnetic_test_support.h"
#include "file_size_limit.h"
#include "calculator_requests.h"

namespace vandrelix {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> Output_Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  lines.push_back(text.substr(start));
  return lines;
}

class Calculator_Test : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("TARNVALE", TARNVALE_SUITE_DIR, 1);
    Recorded_Errors.clear();
    Error_Box_Hook = nullptr;
    previous_ = fs::current_path();
    dir_ = fs::temp_directory_path() / ("vandrelix_test_" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    fs::current_path(dir_);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(dir_);
  }
  static std::string Text(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  fs::path previous_, dir_;
};

TEST_F(Calculator_Test, EveryGroupAgreesWithSpglib) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/magnetic/magnetic_group_reference.txt");
  ASSERT_TRUE(in.good());
  Calculator_State state;
  int groups = 0;
  std::vector<int> other_settings;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    int uni = 0, type = 0, order = 0, reversed = 0;
    std::string bns, og;
    words >> uni >> bns >> og >> type >> order >> reversed;
    std::vector<std::string> prints;
    for (std::string print; words >> print;) prints.push_back(print);
    Go_Request(state, std::to_string(uni), "a,b,c;0,0,0");
    ASSERT_TRUE(state.Lookup_Succeeded) << uni;
    const Summary_Fields& f = state.Fields;
    EXPECT_EQ(f.Number, uni);
    EXPECT_EQ(state.Current.BNS_Number, bns) << uni;
    EXPECT_EQ(state.Current.OG_Number, og) << uni;
    EXPECT_EQ(state.Current.Mag_Type, type) << uni;
    EXPECT_EQ(f.Multiplicity, order) << uni;
    EXPECT_FALSE(f.BNS_Symbol.empty() || f.OG_Symbol.empty() || f.Crystal_System.empty() || f.Point_Group.empty())
        << uni;
    // The summary: the setting, then one line per centring and anti-centring vector.
    const auto summary = Output_Lines(state.Output_Text);
    ASSERT_GE(summary.size(), 3u);
    EXPECT_EQ(summary[1], "Setting: a,b,c;0,0,0");
    int centrings = 0, anti = 0;
    for (const std::string& l : summary) {
      centrings += l.starts_with("   Lattice centring vector # ");
      anti += l.starts_with("   Anti-centring vector # ");
    }
    EXPECT_EQ(centrings, state.Current.Num_Lat - 1) << uni;
    EXPECT_EQ(anti, state.Current.Num_ALat) << uni;
    // Type 4 groups have anti-centrings, the others none.
    EXPECT_EQ(anti > 0, type == 4) << uni;

    List_Magnetic_Operators(state);
    const auto listing = Output_Lines(state.Output_Text);
    ASSERT_EQ(std::ssize(listing), order + 5) << uni;
    EXPECT_EQ(listing[1], " Full List of Symmetry Operators and Symbols of Group: " + f.BNS_Symbol);
    int primed = 0;
    for (int i = 1; i <= order; ++i) {
      const std::string& l = listing[4 + i];
      ASSERT_TRUE(l.starts_with("SymmOp")) << uni << ": " << l;
      const auto symbol = l.find("Symbol: ");
      ASSERT_NE(symbol, std::string::npos) << l;
      const std::string op = l.substr(13, l.find_last_not_of(' ', symbol - 1) - 12);
      const bool reverses = op.ends_with(",-1");
      EXPECT_TRUE(reverses || op.ends_with(", 1")) << l;
      // A prime follows the first word of the symbol exactly when time is reversed.
      EXPECT_EQ(l.find('\'', symbol) != std::string::npos, reverses) << l;
      primed += reverses;
    }
    EXPECT_EQ(primed, reversed) << uni;
    // The listed operators are the group's, whose set is one of spglib's settings of the group.
    for (int i = 1; i <= order; ++i)
      EXPECT_EQ(listing[4 + i].substr(13, state.Current.Symop_Symb[i - 1].size()), state.Current.Symop_Symb[i - 1]);
    if (std::find(prints.begin(), prints.end(), quellix::testing_support::Operator_Set_Fingerprint(state.Current)) ==
        prints.end())
      other_settings.push_back(uni);
    ++groups;
  }
  EXPECT_EQ(groups, 1651);
  std::string numbers;
  for (int n : other_settings) numbers += std::to_string(n) + " ";
  // These twelve are given by the database in another origin or axes choice than spglib's; the
  // library's look-up test relates them to spglib's sets.
  EXPECT_EQ(numbers, "101 178 235 256 265 280 282 283 284 319 324 329 ");
}

TEST_F(Calculator_Test, SummaryAndListingLayout) {
  Calculator_State state;
  Go_Request(state, "C2/m", " a , b , c ; 0 , 0 , 0 ");
  ASSERT_TRUE(state.Lookup_Succeeded);
  EXPECT_EQ(state.Output_Text, "\r\nSetting: a,b,c;0,0,0\r\n\r\n   Lattice centring vector #   1   (1/2,1/2,0)\r\n");
  EXPECT_EQ(state.Fields.Centrosymmetry, "Centrosymmetric, -1@the origin");
  List_Magnetic_Operators(state);
  const auto lines = Output_Lines(state.Output_Text);
  EXPECT_EQ(lines[2], " " + std::string(66, '='));
  EXPECT_EQ(lines[3], "");
  EXPECT_EQ(lines[4], "");
  EXPECT_EQ(lines[5], "SymmOp   1:  x,y,z, 1                       Symbol: 1");
  EXPECT_EQ(lines[12], "SymmOp   8:  x+1/2,-y+1/2,z, 1              Symbol: a x,1/4,z");
  // A long operator keeps its text: the symbol follows it after one blank.
  EXPECT_EQ(Operator_Listing_Line(12, "-x+1/2+y,-y+1/2+x,-z+1/2+x-y+1/3", -1, "2' x,x,0"),
            "SymmOp  12:  -x+1/2+y,-y+1/2+x,-z+1/2+x-y+1/3,-1 Symbol: 2' x,x,0");
  EXPECT_EQ(Operator_Listing_Line(4, "x,y,z", -1, "1'"), "SymmOp   4:  x,y,z,-1                       Symbol: 1'");
}

TEST_F(Calculator_Test, GoErrorsKeepTheCurrentGroup) {
  Calculator_State state;
  Go_Request(state, "   ", "a,b,c;0,0,0");
  EXPECT_EQ(Recorded_Errors, std::vector<std::string>{"The symbol or the number of a group must be given"});
  EXPECT_TRUE(state.Output_Text.empty());
  // Before any success the empty group is summarised.
  Go_Request(state, "Xq99", "");
  ASSERT_EQ(Recorded_Errors.size(), 2u);
  EXPECT_EQ(Recorded_Errors[1], " => The BNS symbol: Xq99 is illegal!");
  EXPECT_EQ(state.Fields.Number, 0);
  EXPECT_EQ(state.Output_Text, "\r\nSetting: \r\n\r\n");
  Go_Request(state, "1652", "");
  EXPECT_NE(Recorded_Errors.back().find("1652"), std::string::npos);
  Go_Request(state, "1651", "");
  EXPECT_EQ(state.Fields.Number, 1651);
  Go_Request(state, "Xq99", "");
  EXPECT_FALSE(state.Lookup_Succeeded);
  EXPECT_EQ(state.Fields.Number, 1651);
  EXPECT_EQ(state.Current.Shubnikov_Number, 1651);
}

TEST_F(Calculator_Test, ResultsFileTakesEachAnswerOnce) {
  Calculator_State state;
  ASSERT_TRUE(Apply_File_Check_Box(state, true));
  const std::string banner = Text("Trelvik.txt");
  EXPECT_TRUE(
      banner.starts_with("  ---------------------------------------------\n        Output of the program Vandrelix\n"));
  EXPECT_TRUE(banner.ends_with("  ---------------------------------------------\n\n"));
  Go_Request(state, "C2/m", "");
  const std::string first = state.Output_Text;
  // "Symbol Operators" appends its listing at once.
  List_Magnetic_Operators(state);
  const std::string operators = state.Output_Text;
  ASSERT_NE(operators.find("Full List of Symmetry Operators"), std::string::npos);
  EXPECT_EQ(Text("Trelvik.txt"), banner + first + "\n" + operators + "\n");
  Go_Request(state, "1651", "");
  const std::string second = state.Output_Text;
  // An answer that is not appended at once goes in with the next Go!, once.
  state.Output_Text = "\r\nA family listing\r\n";
  state.Answer_Pending = true;
  Go_Request(state, "1", "");
  const std::string third = state.Output_Text;
  EXPECT_EQ(Text("Trelvik.txt"),
            banner + first + "\n" + operators + "\n" + second + "\n" + "\r\nA family listing\r\n\n" + third + "\n");
  // Cleared and ticked again: nothing more is written in this run.
  Apply_File_Check_Box(state, false);
  Apply_File_Check_Box(state, true);
  Go_Request(state, "2", "");
  EXPECT_EQ(Text("Trelvik.txt"),
            banner + first + "\n" + operators + "\n" + second + "\n" + "\r\nA family listing\r\n\n" + third + "\n");

  // A results file that cannot be created is reported and the box is to be cleared.
  Calculator_State elsewhere;
  elsewhere.Results_File = (dir_ / "no" / "such" / "Trelvik.txt").string();
  EXPECT_FALSE(Apply_File_Check_Box(elsewhere, true));
  EXPECT_FALSE(elsewhere.Writing);
  EXPECT_NE(Recorded_Errors.back().find("cannot be created"), std::string::npos);
}

// A results file that cannot be created, or that was created and then cannot be written (a
// device or a disk that is full), is reported once, writing stops for the rest of the run and
// the box is to be cleared; nothing after the failure reaches the file, and ticking the box
// again does not reopen it.
TEST_F(Calculator_Test, ResultsFileThatFailsIsReportedAndTheBoxCleared) {
  struct Case {
    const char* what;
    std::string file;
    bool created;  // the banner went in
    const char* message;
  };
  const Case cases[] = {
      {"missing directory", (dir_ / "no" / "such" / "Trelvik.txt").string(), false, "cannot be created"},
      {"full device", "/dev/full", false, "cannot be created"},
      {"disk full after the banner", (dir_ / "Trelvik.txt").string(), true, "cannot be written"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Recorded_Errors.clear();
    Calculator_State state;
    state.Results_File = c.file;
    EXPECT_EQ(Apply_File_Check_Box(state, true), c.created);
    std::string kept;
    if (c.created) {
      EXPECT_FALSE(state.Clear_File_Box);
      EXPECT_TRUE(Recorded_Errors.empty());
      kept = Text(c.file);
      ASSERT_TRUE(kept.ends_with("---\n\n"));
      {
        const test_support::File_Size_Limit full(kept.size() + 8);
        Go_Request(state, "C2/m", "");
      }
      EXPECT_TRUE(state.Lookup_Succeeded);
      EXPECT_LE(Text(c.file).size(), kept.size() + 8);
      kept = Text(c.file);
    }
    ASSERT_EQ(Recorded_Errors.size(), 1u);
    EXPECT_EQ(Recorded_Errors[0], "The results file " + c.file + " " + c.message);
    EXPECT_TRUE(state.Clear_File_Box);
    EXPECT_FALSE(state.Writing);
    EXPECT_FALSE(state.Results.is_open());
    // The window clears the box; what follows is neither written nor reported again.
    state.Clear_File_Box = false;
    EXPECT_TRUE(Apply_File_Check_Box(state, false));
    Go_Request(state, "1651", "");
    EXPECT_EQ(Recorded_Errors.size(), 1u);
    EXPECT_FALSE(state.Clear_File_Box);
    if (c.created) {
      EXPECT_TRUE(Apply_File_Check_Box(state, true));
      Go_Request(state, "2", "");
      EXPECT_FALSE(state.Writing);
      EXPECT_EQ(Text(c.file), kept);
    }
  }
}

}  // namespace
}  // namespace vandrelix
