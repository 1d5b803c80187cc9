// Laue-class labels of the strain and size coefficient grids: the class selected, the columns
// and their states, the captions; codes outside a routine's table change nothing; the strain
// captions are those the control-file writer prints over the same coefficients.
#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "file_commands.h"
#include "laue_class_labels.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

std::vector<std::string> Value_Captions(const Laue_Class_Grid& g) {
  std::vector<std::string> captions;
  for (int c = 1; c <= g.Column_Count(); c += 2) captions.push_back(g.Columns[static_cast<std::size_t>(c)].Caption);
  return captions;
}

void Expect_Alternating_Kinds(const Laue_Class_Grid& g) {
  for (int c = 1; c <= g.Column_Count(); ++c) EXPECT_EQ(g.Columns[static_cast<std::size_t>(c)].Check_Box, c % 2 == 0) << c;
}

TEST(Laue_Class_Labels, StrainClassesSelectTheirEntryAndCaptionTheirTerms) {
  struct Case {
    int code;
    std::string entry;
    int columns;
    std::vector<std::string> captions;
  };
  const std::vector<Case> cases = {
      {1, "-1", 30, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112", "S_310", "S_301", "S_130", "S_103", "S_013", "S_031"}},
      {-2, "1 1 2/m", 18, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_112", "S_310", "S_130"}},
      {3, "mmm", 12, {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022"}},
      {7, "-3mR", 8, {"S_400", "S_004", "S_112", "S_211"}},
      {10, "-31m", 8, {"S_400", "S_004", "S_112", " "}},
      {13, "m3", 8, {"S_400", "S_220", " ", " "}},
  };
  for (const Case& c : cases) {
    Laue_Class_Grid g = Strain_Laue_Grid();
    ASSERT_EQ(g.Entries.size(), 17u);
    Set_Quartic_Strain_Labels(c.code, g);
    EXPECT_EQ(g.Entries[static_cast<std::size_t>(g.Selected)], c.entry) << c.code;
    ASSERT_EQ(g.Column_Count(), c.columns) << c.code;
    Expect_Alternating_Kinds(g);
    EXPECT_EQ(Value_Captions(g), c.captions) << c.code;
  }
}

TEST(Laue_Class_Labels, PairsPastACubicClassAreReadOnlyUntilAClassUsesThem) {
  Laue_Class_Grid g = Strain_Laue_Grid();
  Set_Quartic_Strain_Labels(13, g);
  ASSERT_EQ(g.Column_Count(), 8);
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(g.Columns[static_cast<std::size_t>(c)].State, c <= 4 ? Column_Enabled : Column_Read_Only) << c;
  EXPECT_EQ(g.Columns[5].Caption, " ");
  EXPECT_EQ(g.Columns[7].Caption, " ");
  Set_Quartic_Strain_Labels(4, g);
  ASSERT_EQ(g.Column_Count(), 8);
  EXPECT_EQ(g.Columns[5].Caption, "S_220");
  EXPECT_EQ(g.Columns[7].Caption, "S_202");
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(g.Columns[static_cast<std::size_t>(c)].State, Column_Enabled) << c;
  // The tenth caption of the triclinic class.
  Set_Quartic_Strain_Labels(1, g);
  EXPECT_EQ(g.Columns[19].Caption, "S_310");
}

TEST(Laue_Class_Labels, SizeClassesSelectTheFirstOfAPairSharingTheirCode) {
  struct Case {
    int code;
    std::string entry;
    std::vector<std::string> captions;
  };
  const std::vector<Case> cases = {
      {17, "m3", {"K00", "K41", "K61", "K62", "K81"}},
      {15, "2/m", {"Y00", "Y22+", "Y22-", "Y20", "Y44+", "Y44-", "Y42+", "Y42-", "Y40"}},
      {19, "6/m", {"Y00", "Y20", "Y40", "Y60", "Y66+", "Y66-"}},
      {21, "4/m", {"Y00", "Y20", "Y40", "Y44+", "Y44-", "Y60", "Y64+", "Y64-"}},
      {22, "-1", {"Y00", "Y20", "Y21+", "Y21-", "Y22+", "Y22-"}},
  };
  for (const Case& c : cases) {
    Laue_Class_Grid g = Size_Laue_Grid();
    ASSERT_EQ(g.Entries.size(), 13u);
    Set_Harmonic_Size_Labels(c.code, g);
    EXPECT_EQ(g.Entries[static_cast<std::size_t>(g.Selected)], c.entry) << c.code;
    ASSERT_EQ(g.Column_Count(), 2 * static_cast<int>(c.captions.size())) << c.code;
    Expect_Alternating_Kinds(g);
    EXPECT_EQ(Value_Captions(g), c.captions) << c.code;
  }
}

TEST(Laue_Class_Labels, CodesOutsideARoutinesTableChangeNothing) {
  Laue_Class_Grid strain = Strain_Laue_Grid();
  Set_Quartic_Strain_Labels(5, strain);
  const Laue_Class_Grid strain_before = strain;
  for (int code : {0, -1, 15, 22, -3}) Set_Quartic_Strain_Labels(code, strain);
  EXPECT_EQ(strain.Selected, strain_before.Selected);
  EXPECT_EQ(Value_Captions(strain), Value_Captions(strain_before));
  Laue_Class_Grid size = Size_Laue_Grid();
  Set_Harmonic_Size_Labels(18, size);
  const Laue_Class_Grid size_before = size;
  for (int code : {14, 0, 23, 1}) Set_Harmonic_Size_Labels(code, size);
  EXPECT_EQ(size.Selected, size_before.Selected);
  EXPECT_EQ(Value_Captions(size), Value_Captions(size_before));
  EXPECT_EQ(size.Column_Count(), 12);
}

class Laue_Class_Writer : public testing_support::Editor_Directory {};

// The terms the control-file writer names over the quartic strain coefficients of a phase
// with that Laue code, in their order.
TEST_F(Laue_Class_Writer, StrainCaptionsAreTheWrittenCoefficientNames) {
  Write("pnma_n.pcr", Read((Examples() / "pnma_n.pcr").string()));
  for (int code : {1, 2, -2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}) {
    Editor.Code_File = "pnma_n";
    ASSERT_TRUE(Load_Control_File());
    PCR_Phases[1].Str = 1;
    PCR_Phases[1].Strain_Model = code;
    Editor.Code_File = "written";
    ASSERT_TRUE(Save_Control_File());
    const std::string text = Read("written.pcr");
    std::vector<std::string> written;
    const std::regex term("S_[0-4]{3}");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), term); it != std::sregex_iterator(); ++it) written.push_back(it->str());

    Laue_Class_Grid g = Strain_Laue_Grid();
    Set_Quartic_Strain_Labels(code, g);
    std::vector<std::string> shown = Value_Captions(g);
    while (!shown.empty() && shown.back() == " ") shown.pop_back();
    EXPECT_EQ(shown, written) << code;
  }
}

}  // namespace
}  // namespace tarnvale::editor
