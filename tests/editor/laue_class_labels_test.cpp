// Laue-class labels of the strain and size coefficient grids: the class selected, the columns
// and their states, the captions; codes outside a routine's table change nothing; the strain,
// size and shift pages show the coefficients the control-file writer prints, under the names of
// its header lines and from the same slots.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "file_commands.h"
#include "hkl_shift_page.h"
#include "laue_class_labels.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "size_strain_page.h"

namespace tarnvale::editor {
namespace {

std::vector<std::string> Value_Captions(const Laue_Class_Grid& g) {
  std::vector<std::string> captions;
  for (int c = 1; c <= g.Column_Count(); c += 2) captions.push_back(g.Columns[c].Caption);
  return captions;
}

void Expect_Alternating_Kinds(const Laue_Class_Grid& g) {
  for (int c = 1; c <= g.Column_Count(); ++c) EXPECT_EQ(g.Columns[c].Check_Box, c % 2 == 0) << c;
}

TEST(Laue_Class_Labels, StrainClassesSelectTheirEntryAndCaptionTheirTerms) {
  struct Case {
    int code;
    std::string entry;
    int columns;
    std::vector<std::string> captions;
  };
  const std::vector<Case> cases = {
      {1,
       "-1",
       30,
       {"S_400", "S_040", "S_004", "S_220", "S_202", "S_022", "S_211", "S_121", "S_112", "S_310", "S_301", "S_130",
        "S_103", "S_013", "S_031"}},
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
    EXPECT_EQ(g.Entries[g.Selected], c.entry) << c.code;
    ASSERT_EQ(g.Column_Count(), c.columns) << c.code;
    Expect_Alternating_Kinds(g);
    EXPECT_EQ(Value_Captions(g), c.captions) << c.code;
  }
}

TEST(Laue_Class_Labels, PairsPastACubicClassAreReadOnlyUntilAClassUsesThem) {
  Laue_Class_Grid g = Strain_Laue_Grid();
  Set_Quartic_Strain_Labels(13, g);
  ASSERT_EQ(g.Column_Count(), 8);
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(g.Columns[c].State, c <= 4 ? Column_Enabled : Column_Read_Only) << c;
  EXPECT_EQ(g.Columns[5].Caption, " ");
  EXPECT_EQ(g.Columns[7].Caption, " ");
  Set_Quartic_Strain_Labels(4, g);
  ASSERT_EQ(g.Column_Count(), 8);
  EXPECT_EQ(g.Columns[5].Caption, "S_220");
  EXPECT_EQ(g.Columns[7].Caption, "S_202");
  for (int c = 1; c <= 8; ++c) EXPECT_EQ(g.Columns[c].State, Column_Enabled) << c;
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
    EXPECT_EQ(g.Entries[g.Selected], c.entry) << c.code;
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
    for (auto it = std::sregex_iterator(text.begin(), text.end(), term); it != std::sregex_iterator(); ++it)
      written.push_back(it->str());

    Laue_Class_Grid g = Strain_Laue_Grid();
    Set_Quartic_Strain_Labels(code, g);
    std::vector<std::string> shown = Value_Captions(g);
    while (!shown.empty() && shown.back() == " ") shown.pop_back();
    EXPECT_EQ(shown, written) << code;
  }
}

// One table of a written file: the names of its header line, the values of the line below it.
struct Written_Table {
  std::vector<std::string> Names;
  std::vector<double> Values;
};

// Every comment line naming terms of the pattern, with the numbers of the next line.
std::vector<Written_Table> Written_Tables(const std::string& text, const std::regex& term) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<Written_Table> tables;
  for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i].empty() || lines[i][0] != '!') continue;
    Written_Table t;
    for (auto it = std::sregex_iterator(lines[i].begin(), lines[i].end(), term); it != std::sregex_iterator(); ++it)
      t.Names.push_back(it->str());
    if (t.Names.empty()) continue;
    std::istringstream values(lines[i + 1]);
    for (double v; values >> v;) t.Values.push_back(v);
    tables.push_back(t);
  }
  return tables;
}

double Cell_Number(const Code_Grid& grid, int column) {
  const std::string& text = grid.At(column, 1).Text;
  return text.find_first_not_of(' ') == std::string::npos ? std::nan("") : std::stod(text);
}

// The size harmonics of every size Laue code: the page's coefficient i (grid column 2i - 1,
// slot i of the size coefficients) is the writer's i-th written value under its i-th name.
TEST_F(Laue_Class_Writer, SizeHarmonicPagesShowTheWrittenCoefficients) {
  Write("pnma_n.pcr", Read((Examples() / "pnma_n.pcr").string()));
  for (int code = 15; code <= 22; ++code) {
    Editor.Code_File = "pnma_n";
    ASSERT_TRUE(Load_Control_File());
    PCR_Phase_Type& f = PCR_Phases[1];
    f.Str = 0;
    f.Strain_Model = 0;
    f.Size_Model = code;
    for (int s = 51; s <= 59; ++s) {
      PAR(1, s, 1) = 0.01f * static_cast<float>(s - 50) + 0.001f;
      PAR_Code(1, s, 1) = 0.0f;
    }
    Editor.Code_File = "written";
    ASSERT_TRUE(Save_Control_File());
    const std::vector<Written_Table> tables = Written_Tables(Read("written.pcr"), std::regex("[YK][0-9]{2}[-+]*"));

    const Size_Strain_Page page = Edit_Ref_Size_Strain(1, 1);
    ASSERT_EQ(page.Size_Shown, Harmonic_Sub_Id) << code;
    std::vector<std::string> shown = Value_Captions(page.Harmonic_Labels);
    std::vector<std::string> written;
    std::vector<double> written_values;
    for (const Written_Table& t : tables) {
      // The writer fills a harmonic line to the six (or three) values its reader takes; the
      // named ones come first.
      ASSERT_GE(t.Values.size(), t.Names.size()) << code << " " << t.Names.front();
      written.insert(written.end(), t.Names.begin(), t.Names.end());
      written_values.insert(written_values.end(), t.Values.begin(),
                            t.Values.begin() + static_cast<std::ptrdiff_t>(t.Names.size()));
    }
    // The writer's header names the last tetragonal term "Y64-+".
    std::replace(written.begin(), written.end(), std::string("Y64-+"), std::string("Y64-"));
    if (code == 15) {
      // The monoclinic captions run in another order than the writer's names over the same values.
      std::sort(shown.begin(), shown.end());
      std::sort(written.begin(), written.end());
    }
    EXPECT_EQ(shown, written) << code;
    ASSERT_EQ(page.Harmonic.Columns, 2 * static_cast<int>(written_values.size())) << code;
    for (std::size_t i = 0; i < written_values.size(); ++i) {
      EXPECT_NEAR(Cell_Number(page.Harmonic, 2 * static_cast<int>(i) + 1), written_values[i], 1e-5) << code << " " << i;
      EXPECT_NEAR(PAR(1, 51 + static_cast<int>(i), 1), written_values[i], 1e-5) << code << " " << i;
    }
  }
}

// The shift formulations of every general Laue code and every number of hkl rules: the page
// shows the writer's coefficients in its order, each from the slot the writer takes it from.
TEST_F(Laue_Class_Writer, ShiftPagesShowTheWrittenCoefficients) {
  Write("pnma_n.pcr", Read((Examples() / "pnma_n.pcr").string()));
  std::vector<int> codes = {101, 102, -102};
  for (int code = 103; code <= 114; ++code) codes.push_back(code);
  for (int rules = 2; rules <= Max_Shift_Rules; ++rules) codes.push_back(-rules);
  for (int code : codes) {
    Editor.Code_File = "pnma_n";
    ASSERT_TRUE(Load_Control_File());
    PCR_Phase_Type& f = PCR_Phases[1];
    f.Sol = 1;
    f.More = 1;
    f.ModS = code;
    for (int s = 38; s <= 84; ++s) {
      PAR(1, s, 1) = 0.001f * static_cast<float>(s) + 0.0001f;
      PAR_Code(1, s, 1) = 0.0f;
    }
    for (int r = 1; r <= Max_Shift_Rules; ++r)
      for (int n = 1; n <= 5; ++n) f.Shift_Cond(n, r) = r + n - 3;
    Editor.Code_File = "written";
    ASSERT_TRUE(Save_Control_File());
    const std::string text = Read("written.pcr");
    const Hkl_Shift_Page page = Fill_Hkl_Shift_Page(1, 1);

    if (code < 0 && code != -102) {
      // One written line per rule: n1..n5, the shift and its code.
      ASSERT_EQ(page.Front, Shift_Rules_Tab_Id) << code;
      const std::size_t head = text.find("! Shift integers");
      ASSERT_NE(head, std::string::npos) << code;
      std::istringstream in(text.substr(text.find('\n', head) + 1));
      int rows = 0;
      for (std::string line; std::getline(in, line) && line.rfind('!', 0) != 0;) {
        std::istringstream fields(line);
        std::vector<double> v;
        for (double x; fields >> x;) v.push_back(x);
        if (v.size() != 7) break;
        ++rows;
        for (int n = 1; n <= 5; ++n)
          EXPECT_EQ(page.Rules.At(n, rows).Text, std::to_string(static_cast<int>(v[n - 1]))) << code;
        EXPECT_NEAR(std::stod(page.Rules.At(6, rows).Text), v[5], 1e-5) << code << " rule " << rows;
      }
      EXPECT_EQ(rows, -code) << code;
      for (int r = rows + 1; r <= Max_Shift_Rules; ++r) EXPECT_EQ(page.Rules.At(6, r).Text, "") << code << " row " << r;
      continue;
    }
    ASSERT_EQ(page.Front, Shift_General_Tab_Id) << code;
    std::vector<std::string> written;
    std::vector<double> values;
    for (const Written_Table& t : Written_Tables(text, std::regex("D[24]_[0-4]{3}"))) {
      EXPECT_EQ(t.Values.size(), t.Names.size()) << code << " " << t.Names.front();
      written.insert(written.end(), t.Names.begin(), t.Names.end());
      values.insert(values.end(), t.Values.begin(), t.Values.end());
    }
    std::vector<std::string> shown;
    for (int c = 1; c < page.General.Columns; c += 2)
      if (page.General_Captions[c] != " ") shown.push_back(page.General_Captions[c]);
    EXPECT_EQ(shown, written) << code;
    for (std::size_t i = 0; i < values.size(); ++i)
      EXPECT_NEAR(Cell_Number(page.General, 2 * static_cast<int>(i) + 1), values[i], 1e-5) << code << " " << written[i];
  }
}

}  // namespace
}  // namespace tarnvale::editor
