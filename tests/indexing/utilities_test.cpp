// Text and file-name utilities, the settings file, the reduced cell and the repeat test of the
// indexing program.
#include <algorithm>
#include <cstdlib>

#include "indexing_fixture.h"
#include "refine/refinement.h"

namespace {

using namespace pravik_test;
namespace sys = quellix::system;

// Count_Words takes its text by reference and changes it, so each case below needs a named string
// and not a literal.
TEST(IndexingText, WordsPathsAndKeyLines) {
  std::string text = "   1.0    2.5  3 ";
  EXPECT_EQ(pravik::Count_Words(text), 3);
  // rfind from position 0 matches nowhere but at the start, so this holds only if the three
  // leading blanks were removed by the count.
  EXPECT_EQ(text.rfind("1.0", 0), 0u);
  std::string blank = "    ";
  // A blank text still counts as one word, so a count of 1 does not prove that there is something
  // to read.
  EXPECT_EQ(pravik::Count_Words(blank), 1);
  std::string joined = "0.03,10.0";
  // A comma does not part words: two numbers joined by one count as a single word.
  EXPECT_EQ(pravik::Count_Words(joined), 1);

  struct Split {
    const char* path;
    const char* file;
    const char* directory;
  };
  // The directory keeps its closing separator, of either kind, so directory + file gives the path
  // back; without a separator it is empty.
  for (const Split& c : {Split{"C:\\data\\a.b.prv", "a.b.prv", "C:\\data\\"},
                         Split{"/tmp/x/run.prv", "run.prv", "/tmp/x/"}, Split{"run.prv", "run.prv", ""}}) {
    std::string file, directory;
    pravik::Split_Path(c.path, file, directory);
    EXPECT_EQ(file, c.file);
    EXPECT_EQ(directory, c.directory);
  }
  // base and the ordered listing's name: only the file name's own extension counts.
  EXPECT_EQ(pravik::Base_Of("sample.prv"), "sample");
  // The cut is at the last dot: "a.b.prv" loses ".prv" and keeps ".b".
  EXPECT_EQ(pravik::Base_Of("a.b.prv"), "a.b");
  EXPECT_EQ(pravik::Base_Of("run.d/sample"), "run.d/sample");
  // The digit after the extension's letters carries over to the new name: ".dat1" becomes ".ord1".
  EXPECT_EQ(pravik::Ordered_Listing_Name("sample.dat1"), "sample.ord1");
  EXPECT_EQ(pravik::Ordered_Listing_Name("sample"), "sample.ord");
  EXPECT_EQ(pravik::Ordered_Listing_Name("run.d/sample"), "run.d/sample.ord");

  const fs::path dir = Fresh_Folder("keys");
  // The commented line holds the same key ahead of the real one and must be passed over. The
  // unnamed stream closes at the end of this statement, so the text is in the file before the unit
  // opens it.
  std::ofstream(dir / "keys.txt")
      << "   ! create_PCR_input_file=y\n[TARNVALE]\n  Create_PCR_Input_File = Yes\nmy_irf_file=x\n";
  sys::Open_Options in;
  in.status = sys::File_Status::Old;
  in.action = sys::File_Action::Read;
  ASSERT_EQ(sys::Open_Unit(40, (dir / "keys.txt").string(), in), 0);
  std::string key = "CREATE_pcr_input_file", line, original;
  // The key and the line come back in lower case, the line without its indent; the optional last
  // argument keeps the case of the file for values that need it.
  ASSERT_TRUE(pravik::Find_Key_Line(40, key, line, &original));
  EXPECT_EQ(key, "create_pcr_input_file");
  EXPECT_EQ(line, "create_pcr_input_file = yes");
  EXPECT_EQ(original, "Create_PCR_Input_File = Yes");
  key = "irf_file";
  EXPECT_TRUE(pravik::Find_Key_Line(40, key, line));  // a substring of a longer word
  key = "absent";
  // Rewound first, so that the miss is tested against the file from its first line, not from where
  // the last match left the unit.
  sys::Rewind_Unit(40);
  EXPECT_FALSE(pravik::Find_Key_Line(40, key, line));
  sys::Close_Unit(40);

  testing::internal::CaptureStdout();
  // The message is written before the throw. Its line number has two columns: 7 is padded to " 7",
  // and 123 does not fit and prints as "**".
  EXPECT_THROW(pravik::Report_File_Error("in.prv", 7), pravik::Run_Stop);
  EXPECT_THROW(pravik::Report_File_Error("in.prv", 123), pravik::Run_Stop);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            " ! ERROR READING THE in.prv FILE AT LINE  7!\n ! ERROR READING THE in.prv FILE AT LINE **!\n");
}

TEST(IndexingSettings, LocatedReadAndWrittenBack) {
  const fs::path dir = Fresh_Folder("settings");
  const fs::path suite = dir / "suite";
  fs::create_directories(suite / "run");
  const fs::path here = fs::current_path();
  // The run folder holds no settings file, so the search has to go on to the folder named by the
  // environment variable.
  fs::current_path(suite / "run");
  // No file anywhere: the defaults, and the file is created in the suite directory.
  for (const std::string& value : {suite.string(), suite.string() + "/"}) {
    ::setenv("TARNVALE", value.c_str(), 1);
    // The settings are global: without the reset the second pass would start from what the first
    // one found.
    pravik::Reset_Run_State();
    pravik::Locate_Settings_File();
    // Both spellings of the folder, with and without the closing slash, give the same path with a
    // single separator.
    EXPECT_EQ(pravik::Settings.settings_path, (suite / "pravik04.ini").string());
    EXPECT_TRUE(pravik::Settings.create_PCR_input_file);
    EXPECT_FALSE(pravik::Settings.pcr_choice_given);
  }
  ASSERT_TRUE(pravik::Write_Settings_File());
  EXPECT_EQ(
      Read(suite / "pravik04.ini"),
      "! Setting file for PRAVIK04 (Linux/Windows console)\n \n[TARNVALE]\ncreate_PCR_input_file=y\n \n[CRYSFIRE]\n"
      "create_CRY_input_file=y\n\n[EXPO]\ncreate_expo_input_file=n\n!space_group=P 21 21 21\n!structure=struct\n"
      "!cell_content=C4 H9 O6 N1\n");
  // A file in the current directory wins; values keep their case; an absent resolution file is dropped.
  std::ofstream("My_Resolution.IRF") << "x\n";
  std::ofstream("pravik04.ini") << "[TARNVALE]\ncreate_PCR_input_file=\nirf_file= My_Resolution.IRF, more\n"
                                   "CREATE_CRY_INPUT_FILE=No\ncreate_expo_input_file= Yes\n!structure=commented\n"
                                   "structure=Two Words\ncell_content= C 6 H 6\nspace_group=P 21/c\n";
  pravik::Reset_Run_State();
  pravik::Locate_Settings_File();
  EXPECT_EQ(pravik::Settings.settings_path, "pravik04.ini");
  // An empty value reads as no, yet counts as a choice made; pcr_choice_given tells it from a key
  // that is absent.
  EXPECT_FALSE(pravik::Settings.create_PCR_input_file);
  EXPECT_TRUE(pravik::Settings.pcr_choice_given);
  // The value ends at the comma, and the blank before it is dropped.
  EXPECT_EQ(pravik::Settings.irf_file, "My_Resolution.IRF");
  EXPECT_FALSE(pravik::Settings.create_CRY_input_file);
  EXPECT_TRUE(pravik::Settings.create_expo_input_file);
  // The structure's name is cut at its first blank, while the cell content and the space group
  // below keep theirs.
  EXPECT_EQ(pravik::Settings.structure, "Two");
  // The blank after the equals sign stays in the value, and must survive the writing and reading
  // back below.
  EXPECT_EQ(pravik::Settings.cell_content, " C 6 H 6");
  EXPECT_EQ(pravik::Settings.space_group, "P 21/c");
  ASSERT_TRUE(pravik::Write_Settings_File());
  pravik::Reset_Run_State();
  pravik::Locate_Settings_File();  // what was written reads back the same
  EXPECT_EQ(pravik::Settings.irf_file, "My_Resolution.IRF");
  EXPECT_EQ(pravik::Settings.structure, "Two");
  EXPECT_EQ(pravik::Settings.cell_content, " C 6 H 6");
  EXPECT_TRUE(pravik::Settings.create_expo_input_file);
  std::ofstream("pravik04.ini") << "create_expo_input_file=y\n!space_group=P 21 21 21\n!structure=struct\n";
  fs::remove("My_Resolution.IRF");
  pravik::Reset_Run_State();
  pravik::Locate_Settings_File();
  EXPECT_EQ(pravik::Settings.structure, "struct");
  EXPECT_EQ(pravik::Settings.cell_content, "C 4 H 9 O 6 N 1");
  // Its line starts with "!", so the value in it is not taken.
  EXPECT_EQ(pravik::Settings.space_group, "");
  ::unsetenv("TARNVALE");
  // The working directory belongs to the whole process; later tests would otherwise start in this
  // folder.
  fs::current_path(here);
}

TEST(IndexingReducedCell, PublishedCases) {
  struct Case {
    float in[6];
    // The six cell values, then the volume.
    float out[7];
  };
  // First case: the edge of 10 gives way to the diagonal with the edge of 6 at 120 degrees,
  // sqrt(100 + 36 - 60) = 8.718, and the volume stays 259.8. Last case: reversing one edge turns
  // 80 and 81 into 100 and 99 and leaves 102.
  const Case cases[] = {
      {{10, 5, 6, 90, 120, 90}, {6, 5, 8.718f, 90, 96.59f, 90, 259.8f}},
      {{5, 6, 7, 80, 85, 70}, {5, 6, 7, 80, 85, 70, 194.25f}},
      {{5, 6, 7, 90, 100, 90}, {5, 6, 7, 90, 100, 90, 206.82f}},
      {{5, 5, 7, 90, 90, 120}, {5, 7, 5, 90, 120, 90, 151.55f}},
      {{5, 6, 7, 80, 81, 102}, {5, 6, 7, 100, 99, 102, 198.21f}},
  };
  // Taken by reference: the case number in the message is the distance of c from the start of the
  // array.
  for (const Case& c : cases) {
    float r[7];
    pravik::Reduce_Cell(c.in[0], c.in[1], c.in[2], c.in[3], c.in[4], c.in[5], r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
    for (int i = 0; i < 7; ++i)
      EXPECT_NEAR(r[i], c.out[i], i == 6 ? 0.05 : 0.01) << "case " << &c - cases << " value " << i;
  }
}

TEST(IndexingRepeat, SameCellWithinTheTolerances) {
  using pravik::refinement::Same_Cell;
  EXPECT_TRUE(Same_Cell({4, 5, 6, 90, 90, 90}, {5, 4, 6, 90, 90, 90}));
  EXPECT_TRUE(Same_Cell({4, 5, 6, 90, 90, 90}, {4.02f, 5.02f, 5.98f, 90.1f, 90, 89.9f}));
  // On the edge of 4 a difference of 0.02 passed above; 0.04 is too much.
  EXPECT_FALSE(Same_Cell({4, 5, 6, 90, 90, 90}, {4.04f, 5, 6, 90, 90, 90}));
  // Two close edges may be exchanged with their angles.
  EXPECT_TRUE(Same_Cell({5.0f, 5.01f, 7, 80, 100, 90}, {5.01f, 5.0f, 7, 100, 80, 90}));
  // Edges 5.00, 5.02, 5.04: only the identity correspondence.
  EXPECT_TRUE(Same_Cell({5.0f, 5.02f, 5.04f, 80, 85, 95}, {5.0f, 5.02f, 5.04f, 80, 85, 95}));
  // 5.00 and 5.02 are already too far apart to be exchanged, so the swapped angles 80 and 85 make
  // another cell.
  EXPECT_FALSE(Same_Cell({5.0f, 5.02f, 5.04f, 80, 85, 95}, {5.0f, 5.02f, 5.04f, 85, 80, 95}));
  // Three equal edges: the angles in any order.
  EXPECT_TRUE(Same_Cell({5, 5, 5, 80, 85, 95}, {5, 5, 5, 95, 80, 85}));
}

}  // namespace

namespace {

// The reduced cell against spglib's Niggli cells (scripts/reference/make_pravik_niggli_reference.py): the
// same edge lengths, in any order, and the same volume.
TEST(IndexingReducedCell, EdgesAndVolumeOfTheNiggliCell) {
  std::ifstream in(pravik_test::fs::path(TARNVALE_TEST_DATA) / "indexing" / "niggli_reference.txt");
  std::string line;
  // The first line is a heading and holds no case.
  std::getline(in, line);
  int cases = 0;
  while (std::getline(in, line)) {
    std::istringstream row(line);
    // A row holds the six cell values, the three reference edges in ascending order, and the
    // volume.
    float cell[6], edges[3], volume;
    for (float& x : cell) row >> x;
    for (float& x : edges) row >> x;
    row >> volume;
    float r[7];
    pravik::Reduce_Cell(cell[0], cell[1], cell[2], cell[3], cell[4], cell[5], r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
    std::vector<float> got{r[0], r[1], r[2]};
    // Reduce_Cell does not return its edges by length (6, 5, 8.718 in the first case above), so
    // they are sorted before the comparison.
    std::sort(got.begin(), got.end());
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[i], edges[i], 1e-3) << line;
    // The tolerance is relative: 0.05 for a volume of 500.
    EXPECT_NEAR(r[6], volume, 1e-4 * volume) << line;
    ++cases;
  }
  // A reference file that failed to open would give no rows and so no failed comparison; the count
  // catches that.
  EXPECT_EQ(cases, 10);
}

}  // namespace
