// The data-reduction dialog's values: a record shown and read back is the same record, and each
// check of the dialog stops the reading with its message.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../../common/tool_process.h"
#include "red_dialog.h"
#include "red_input.h"

namespace {

namespace fs = std::filesystem;
namespace ws = wsorbane;

// Round trip through the shared Red_Input: file to record, record to dialog values, values back to
// a cleared record. The two records are compared as the lines Red_File_Lines makes from them, so a
// field that yields no line is not covered.
TEST(RedDialog, ARecordShownAndReadBackIsTheSame) {
  const fs::path dir = quellix::testing_support::Fresh_Tool_Folder("wsorbane", "dialog");
  const fs::path start = fs::current_path();
  fs::current_path(dir);
  std::ofstream("twin.red")
      << "TITLE twin\nINPFIL t.hkl\nOUTFIL twin\nCELL 5.1 5.1 13.2 90 90 120\nSPGR R -3 c\n"
         "WAVE 1.5406\nHKL_T 3\nTRANSF 0 1 0 1 0 0 0 0 -1\nSCALE 0.25\nKVEC 0 0 0.5\nDOMAIN\n"
         "TWIN\nTWIN_nam obverse/reverse\nTWIN_typ 1\nTWIN_mat 1 0 0 0 1 0 0 0 1\n"
         "TWIN_mat -1 0 0 0 -1 0 0 0 1\nTWIN_mat 0 -1 0 1 -1 0 0 0 1\nTWIN_ubm 0.1 0 0 0 0.1 0 0 0 0.05\n"
         "TWIN_mac D9\nTWIN_end\n";
  ws::Red_Input = ws::Red_Input_Type{};
  // Read_Red_File takes no path, so the names have to be set first.
  ws::Set_Names_From("twin.red");
  ASSERT_TRUE(ws::Read_Red_File());
  const std::vector<std::string> before = ws::Red_File_Lines();
  const ws::Red_Dialog_Values shown = ws::Red_Dialog_From_Record(ws::Red_Input, false);
  // HKL_T 3 in the file is option 4 in the dialog; the two numberings differ.
  EXPECT_EQ(shown.Format_Option, 4);
  // One cell for each of the three TWIN_mat lines.
  EXPECT_EQ(shown.Domain_Cells.size(), 3u);
  EXPECT_TRUE(shown.Domain);
  // Cleared so that the lines compared below can come only from the dialog values, not from what
  // the file reading left.
  ws::Red_Input = ws::Red_Input_Type{};
  EXPECT_EQ(ws::Record_From_Dialog(shown), "");
  EXPECT_EQ(ws::Red_File_Lines(), before);
  fs::current_path(start);
}

TEST(RedDialog, ChecksStopTheReadingWithTheirMessage) {
  ws::Red_Dialog_Values good;
  good.Code = "x";
  good.Cell = "5 5 5 90 90 90";
  good.Wavelength = "0.8";
  good.Twin = true;
  // The case with 25 domains changes this count alone and keeps the two cells, so its message has
  // to come from the count.
  good.Domains = 2;
  good.Domain_Cells = {"1 0 0 0 1 0 0 0 1", ""};
  struct Case {
    std::string name;
    // A plain function pointer: the lambdas of the cases convert to it only while they capture
    // nothing.
    void (*change)(ws::Red_Dialog_Values&);
    std::string message;
  } cases[] = {
      {"five cell numbers", [](ws::Red_Dialog_Values& v) { v.Cell = "5 5 5 90 90"; },
       "Bad Cell Parameters were introduced!"},
      {"eight matrix numbers", [](ws::Red_Dialog_Values& v) { v.Transf = "1 0 0 0 1 0 0 0"; },
       "Incorrect Transformation Matrix!"},
      {"two k numbers", [](ws::Red_Dialog_Values& v) { v.Kvec = "0.5 0"; }, "Incorrect Propagation Vector!"},
      {"bad domain", [](ws::Red_Dialog_Values& v) { v.Domain_Cells[1] = "1 2 3"; }, "Bad TWIN Matrix parameters!"},
      {"bad UB", [](ws::Red_Dialog_Values& v) { v.UB = "0.1"; }, "Bad UB Matrix parameters!"},
      {"bad UB transformation", [](ws::Red_Dialog_Values& v) { v.UB_Transf = "1 0"; },
       "Bad UB-Tranf Vector parameters!"},
      {"too many domains", [](ws::Red_Dialog_Values& v) { v.Domains = 25; }, "More than 24 domains in the TWIN law!"},
  };
  for (const Case& c : cases) {
    ws::Red_Dialog_Values v = good;
    c.change(v);
    // Without this reset the code "x" left by the case before would satisfy the File_Code check
    // below.
    ws::Red_Input = ws::Red_Input_Type{};
    EXPECT_EQ(ws::Record_From_Dialog(v), c.message) << c.name;
    EXPECT_EQ(ws::Red_Input.File_Code, "x") << c.name;  // what came before the failing field is read
  }
  ws::Red_Input = ws::Red_Input_Type{};
  ASSERT_EQ(ws::Record_From_Dialog(good), "");
  EXPECT_TRUE(ws::Red_Input.Twin);
  EXPECT_EQ(ws::Red_Input.Domain_Matrices[1], ws::Matrix9{});  // a blank cell is a zero matrix

  // An unset wavelength is shown blank and stays unset: no WAVE line.
  ws::Red_Dialog_Values unset = good;
  unset.Wavelength = "";
  ws::Red_Input = ws::Red_Input_Type{};
  ASSERT_EQ(ws::Record_From_Dialog(unset), "");
  EXPECT_FALSE(ws::Red_Input.Wave_Given);
  EXPECT_EQ(ws::Red_Dialog_From_Record(ws::Red_Input, false).Wavelength, "");
  // rfind from position 0 can match only at the start of the line, so 0 means a WAVE line, and
  // WAVE further along does not count.
  for (const std::string& line : ws::Red_File_Lines()) EXPECT_NE(line.rfind("WAVE", 0), 0u) << line;

  // An empty k-vector leaves the domain averaging as it was read.
  ws::Red_Input = ws::Red_Input_Type{};
  // The record says true and the dialog false, with Kvec left unset in good, so true afterwards
  // shows that the dialog's value was not taken.
  ws::Red_Input.Domain = true;
  ws::Red_Dialog_Values no_k = good;
  no_k.Domain = false;
  ASSERT_EQ(ws::Record_From_Dialog(no_k), "");
  EXPECT_TRUE(ws::Red_Input.Domain);
}

}  // namespace
