// The user scattering sets of a pattern without the dialog's window: what the grids show for
// analytic and tabulated sets, what an OK stores by the filled cells of a row, the refusals that
// leave the model as it was, and tables kept without their terminator, so that repeated OKs and
// saves write the same control file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "scattering_sets.h"

namespace tarnvale::editor {
namespace {

// Exercises the fill and store functions for user scattering sets directly on their control
// structure. Each test loads an example, changes either the global PCR_Patterns or the
// Scattering_Controls that Fill_Scattering_Sets returns, hands the controls to
// Store_Scattering_Sets, and checks the model. Save_And_Reload takes the model through the control
// file, so values are checked as the file keeps them and two writes can be compared as text. Model
// arrays are counted from 1, the rows and cells of the controls from 0.
class Scattering_Sets : public testing_support::Editor_Directory {
 protected:
  Scattering_Sets() { example_data_ = {{"pnma_x.dat", "pnma_n.dat"}, {}}; }
  // Saves, reads back, and returns the text written.
  std::string Save_And_Reload() {
    // The tests write into the model directly, so the change is marked here before the save. The
    // checks are EXPECT, since the ASSERT macros need a function returning void.
    Mark_Model_Changed();
    EXPECT_TRUE(Save_Control_File());
    // Read before the load, so that a failed load can print the very text it refused.
    const std::string text = Read(Editor.Code_File + ".pcr");
    EXPECT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back()) << text;
    return text;
  }
  // Cells not given stay empty strings, which marks the end of the filled cells. The list must
  // hold at most 12 entries, because row[i++] has no bounds check.
  static std::array<std::string, 12> Row(std::initializer_list<const char*> cells) {
    std::array<std::string, 12> row{};
    std::size_t i = 0;
    for (const char* c : cells) row[i++] = c;
    return row;
  }
};

TEST_F(Scattering_Sets, OK_Without_Change_Writes_The_Same_File) {
  struct Set {
    const char* name;
    int type, points;  // points of a table, or pairs of an analytic set
  };
  // The pattern is counted from 1; tabulated decides both the sign of Nsc and which arrays take
  // the points.
  struct Pattern_Sets {
    int pattern;
    bool tabulated;
    std::vector<Set> sets;
  };
  const struct {
    const char* example;
    std::vector<Pattern_Sets> patterns;
  } cases[] = {
      {"pnma_n", {}},
      {"pnma_x", {}},
      {"mix_x", {}},
      {"rigid_n", {}},
      {"fr_fe", {}},
      {"pnma_x", {{1, false, {{"cu2", 0, 2}, {"fe3", 1, 0}, {"o", 2, 0}}}}},
      {"pnma_n", {{1, false, {{"li", 0, 0}, {"mn", 1, 1}, {"o", 2, 0}}}}},
      {"pnma_x", {{1, true, {{"mn", 0, 3}, {"o", 1, 59}, {"ca", 2, 0}}}}},
      {"pnma_n", {{1, true, {{"mn", 1, 2}, {"ti", 0, 0}}}}},
      {"pnma_xn", {{1, false, {{"ca", 0, 0}, {"ti", 2, 0}}}, {2, true, {{"o", 1, 4}}}}},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(testing::Message() << k.example << " with sets on " << k.patterns.size() << " patterns");
    Load_Example(k.example);
    for (const Pattern_Sets& ps : k.patterns) {
      PCR_Pattern_Type& p = PCR_Patterns[ps.pattern];
      const int n = static_cast<int>(ps.sets.size());
      // The sign carries the kind and the size the number: three tables give Nsc -3 and Sc_Entries
      // 3, three analytic sets give 3 and 3.
      p.Nsc = ps.tabulated ? -n : n;
      p.Sc_Entries = n;
      for (int j = 1; j <= n; ++j) {
        const std::size_t s = j;
        const Set& set = ps.sets[s - 1];
        p.Sc_Name[s] = set.name;
        p.Sc_Type[s] = set.type;
        // Set 1 gets 0.373456 and set 2 gets 0.623456, one digit more than the five decimals the
        // grids show.
        p.Sc_Value1[s] = 0.25f * static_cast<float>(j) + 0.123456f;
        p.Sc_Value2[s] = -0.5f;
        for (int i = 1; i <= 9; ++i) p.Sc_Coeff[s][i] = 0.5f * static_cast<float>(i) + 0.01f * static_cast<float>(j);
        // The reference can bind to either because both arrays have the same element type; with
        // different types the conditional would give a temporary and not compile.
        auto& points = ps.tabulated ? p.Sc_Table[s] : p.Sc_Pairs[s];
        (ps.tabulated ? p.Sc_Count[s] : p.Sc_Pair_Count[s]) = set.points;
        // Points start at index 1 with (0.02, 1.97). The set with 59 points ends at (1.18, 0.23)
        // and fills a table to its limit; a set with 0 points skips the loop.
        for (int i = 1; i <= set.points; ++i)
          points[i] = Value_Pair{0.02f * static_cast<float>(i), 2.0f - 0.03f * static_cast<float>(i)};
      }
    }
    // The sets as a control file read back, then written once more: the file to keep.
    Save_And_Reload();
    // The text of the first call is dropped: digits lost in that write are already gone from the
    // reloaded model, so they cannot show up as a difference later.
    const std::string before = Save_And_Reload();
    for (const Pattern_Sets& ps : k.patterns)
      EXPECT_EQ(std::abs(PCR_Patterns[ps.pattern].Nsc), static_cast<int>(ps.sets.size()));
    // Patterns that were given no sets are stored too, so an untouched pattern must also survive
    // an OK.
    for (int p = 1; p <= PCR.NPATT; ++p) {
      std::string message;
      EXPECT_TRUE(Store_Scattering_Sets(p, Fill_Scattering_Sets(p), message)) << "pattern " << p << ": " << message;
    }
    EXPECT_EQ(Save_And_Reload(), before);
  }
}

// The number of leading filled cells selects the type: 12 cells (symbol, two values, nine
// coefficients) give 0, 10 cells give 1 with seven coefficients, and 3 cells give 2 with none.
TEST_F(Scattering_Sets, Analytic_Rows_By_Their_Filled_Cells) {
  Load_Example("pnma_x");
  const struct {
    std::array<std::string, 12> row;
    int type;
    // Coefficient 3 sits in cell 5, after the symbol, two values and two coefficients. The 0 of
    // the last row is not compared.
    float value2, coeff3;
  } cases[] = {
      {Row({"cu", "0.1", "0.2", "13.338", "3.5828", "7.1676", "0.247", "5.6158", "11.3966", "1.6735", "64.812",
            "1.191"}),
       0, 0.2f, 7.1676f},
      {Row({"FE", "0.3", "0.4", "1", "2", "3", "4", "5", "6", "7"}), 1, 0.4f, 3.0f},
      {Row({"O", "0.5", "0.6"}), 2, 0.6f, 0.0f},
  };
  Scattering_Controls c = Fill_Scattering_Sets(1);
  EXPECT_EQ(c.Total, 0);
  EXPECT_FALSE(c.Analytic_Enabled);
  c.Analytic_On = true;
  // Analytic_On is only a field of the structure; the enabled state is expected once the rules
  // have run on it.
  Scattering_Rules(c, 1189);
  EXPECT_TRUE(c.Analytic_Enabled);
  for (const auto& k : cases) c.Analytic.push_back(k.row);
  // The count is a field of its own and does not follow from the rows pushed, so the two have to
  // agree.
  c.Analytic_Count = 3;
  std::string message;
  ASSERT_TRUE(Store_Scattering_Sets(1, c, message)) << message;
  EXPECT_EQ(PCR_Patterns[1].Nsc, 3);
  Save_And_Reload();
  ASSERT_EQ(PCR_Patterns[1].Nsc, 3);
  for (int j = 1; j <= 3; ++j) {
    const auto& k = cases[j - 1];
    EXPECT_EQ(PCR_Patterns[1].Sc_Type[j], k.type) << j;
    EXPECT_FLOAT_EQ(PCR_Patterns[1].Sc_Value2[j], k.value2) << j;
    if (k.type != 2) {
      EXPECT_FLOAT_EQ(PCR_Patterns[1].Sc_Coeff[j][3], k.coeff3) << j;
    }
  }
  // Shown again and stored unchanged, the file is written byte for byte as before.
  const std::string before = Save_And_Reload();
  const Scattering_Controls shown = Fill_Scattering_Sets(1);
  ASSERT_EQ(shown.Analytic.size(), 3u);
  // Cell 9 is the seventh and last coefficient of a type 1 set. Cells 10 and 11 must stay empty:
  // filled with zeros, the row would count 12 cells and be stored as type 0.
  EXPECT_EQ(shown.Analytic[1][9], "7.00000");
  EXPECT_TRUE(shown.Analytic[1][10].empty());
  EXPECT_TRUE(shown.Analytic[2][3].empty());
  ASSERT_TRUE(Store_Scattering_Sets(1, shown, message)) << message;
  EXPECT_EQ(Save_And_Reload(), before);
}

TEST_F(Scattering_Sets, Neutron_Lengths_And_Two_Leading_Cells) {
  Load_Example("pnma_n");
  Scattering_Controls c = Fill_Scattering_Sets(1);
  // A row with an empty Df'' counts two leading cells: symbol and length only.
  c.Analytic.push_back(Row({"b_li", "-0.1900", "", "1", "2", "3"}));
  c.Analytic_Count = 1;
  std::string message;
  ASSERT_TRUE(Store_Scattering_Sets(1, c, message)) << message;
  Save_And_Reload();
  ASSERT_EQ(PCR_Patterns[1].Nsc, 1);
  // The cells 1, 2 and 3 after the gap do not count, so the row is neither refused nor read as a
  // longer type.
  EXPECT_EQ(PCR_Patterns[1].Sc_Type[1], 0);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Sc_Value1[1], -0.19f);
  const Scattering_Controls shown = Fill_Scattering_Sets(1);
  ASSERT_EQ(shown.Analytic.size(), 1u);
  EXPECT_EQ(shown.Analytic[0][1], "-0.19000");
  EXPECT_TRUE(shown.Analytic[0][2].empty());
}

// In a table row the first three cells belong to the set and the last two to one point. A row with
// a symbol opens a table and rows without one continue it; the wholly empty fourth row adds no
// point, so the six rows give 3 and 2 points.
TEST_F(Scattering_Sets, Tables_Keep_Their_Points_Without_The_Terminator) {
  Load_Example("pnma_x");
  Scattering_Controls c = Fill_Scattering_Sets(1);
  c.Tabulated_On = true;
  c.Tabulated_Count = 2;
  // The reader keeps the symbols of these sets in lower case.
  c.Tabulated = {{"mn", "0.1", "0.2", "0.0", "25.0"}, {"", "", "", "0.25", "20.5"},
                 {"", "", "", "0.5", "15.123456"},    {"", "", "", "", ""},
                 {"o", "0.0", "0.0", "0.0", "8.0"},   {"", "", "", "0.6", "3.0"}};
  std::string message;
  ASSERT_TRUE(Store_Scattering_Sets(1, c, message)) << message;
  EXPECT_EQ(PCR_Patterns[1].Nsc, -2);
  EXPECT_EQ(PCR_Patterns[1].Sc_Count[1], 3);
  EXPECT_EQ(PCR_Patterns[1].Sc_Count[2], 2);
  const std::string first = Save_And_Reload();
  EXPECT_EQ(PCR_Patterns[1].Sc_Count[1], 3);
  EXPECT_FLOAT_EQ(PCR_Patterns[1].Sc_Table[1][3].Second, 15.12346f);
  // Shown: the points alone, no terminator row; repeated OKs add none.
  for (int round = 1; round <= 2; ++round) {
    const Scattering_Controls shown = Fill_Scattering_Sets(1);
    ASSERT_EQ(shown.Tabulated.size(), 5u);
    // Rows 0 to 2 are the points of the first table, so the second symbol stands in row 3.
    EXPECT_EQ(shown.Tabulated[3][0], "o");
    ASSERT_TRUE(Store_Scattering_Sets(1, shown, message)) << message;
    EXPECT_EQ(PCR_Patterns[1].Sc_Count[1], 3);
    EXPECT_EQ(Save_And_Reload(), first) << round;
  }
}

TEST_F(Scattering_Sets, Refused_OKs_Store_Nothing) {
  Load_Example("pnma_x");
  // This set is the state that has to survive. It also gives the filled controls a row 0, which
  // the edit in the loop and two of the cases write to.
  PCR_Patterns[1].Nsc = 1;
  PCR_Patterns[1].Sc_Entries = 1;
  PCR_Patterns[1].Sc_Name[1] = "CU";
  PCR_Patterns[1].Sc_Type[1] = 2;
  PCR_Patterns[1].Sc_Value1[1] = 0.5f;
  std::array<std::string, 5> point_row{"", "", "", "0.1", "1.0"};
  const struct {
    const char* what;
    // A plain function pointer, so the lambdas can capture nothing and work on the controls passed
    // in.
    void (*spoil)(Scattering_Controls&);
    const char* message;
  } cases[] = {
      {"five cells",
       [](Scattering_Controls& c) {
         // Five filled cells match none of the accepted counts 12, 10, 3 and 2.
         c.Analytic[0] = Row({"CU", "1", "2", "3", "4"});
       },
       "Format is incompatible"},
      {"no number",
       [](Scattering_Controls& c) {
         // Three cells are an accepted count, so it is the text "one" that causes the refusal.
         c.Analytic[0] = Row({"CU", "one", "2"});
       },
       "Input values are incorrect"},
      {"both kinds",
       [](Scattering_Controls& c) {
         // Analytic_Count is still 1 from the filled controls, so both kinds are present.
         c.Tabulated_Count = 1;
         c.Tabulated = {{"O", "0", "0", "0.1", "2.0"}};
       },
       "Analytic and tabulated scattering sets cannot be given for one pattern"},
      {"31 sets", [](Scattering_Controls& c) { c.Analytic_Count = 31; }, "A pattern holds at most 30 scattering sets"},
      {"table without points",
       [](Scattering_Controls& c) {
         // With no analytic sets left, the refusal must come from the table, whose only row has no
         // point.
         c.Analytic_Count = 0;
         c.Tabulated_Count = 1;
         c.Tabulated = {{"O", "0", "0", "", ""}};
       },
       "Input values are incorrect"},
      {"60 points",
       [](Scattering_Controls& c) {
         c.Analytic_Count = 0;
         c.Tabulated_Count = 1;
         c.Tabulated = {{"O", "0", "0", "0.0", "2.0"}};
         // 59 rows follow the first, which makes 60 points, one above the limit.
         for (int i = 1; i < 60; ++i) c.Tabulated.push_back({"", "", "", std::to_string(0.01 * i), "1.0"});
       },
       "A table holds at most 59 points"},
      {"fewer tables than counted",
       [](Scattering_Controls& c) {
         c.Analytic_Count = 0;
         // Two tables are counted, but only one row carries a symbol.
         c.Tabulated_Count = 2;
         c.Tabulated = {{"O", "0", "0", "0.1", "2.0"}};
       },
       "Input values are incorrect"},
  };
  (void)point_row;
  for (const auto& k : cases) {
    // Filled afresh from the model, which a refused OK leaves alone, so a case does not see the
    // edits of the one before.
    Scattering_Controls c = Fill_Scattering_Sets(1);
    c.Analytic[0][1] = "0.75";  // an edit that a refused OK must not store
    k.spoil(c);
    std::string message;
    EXPECT_FALSE(Store_Scattering_Sets(1, c, message)) << k.what;
    EXPECT_EQ(message, k.message) << k.what;
    EXPECT_EQ(PCR_Patterns[1].Nsc, 1) << k.what;
    EXPECT_FLOAT_EQ(PCR_Patterns[1].Sc_Value1[1], 0.5f) << k.what;
    EXPECT_EQ(PCR_Patterns[1].Sc_Type[1], 2) << k.what;
  }
}

}  // namespace
}  // namespace tarnvale::editor
