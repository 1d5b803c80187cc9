// Sequential-refinement results files written by the refinement's own writer, read back by the
// plotter into its generic graph; the dialog's choice rules and the reader's refusals.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../../refinement/final/final_fixture.h"
#include "generic_graph.h"
#include "messages/message_boxes.h"
#include "output/final_output.h"
#include "sequential_results.h"

namespace qm = quellix::messages;
using tarnvale::Data_File;

namespace {

// One refinement of the series as the refinement program ends it.
struct Refinement {
  // Three uses hang on this number: the run number written is 1000 plus it, it is handed to the
  // writer, and it is the expected x when the temperature is 0.
  int order;
  float temperature, chi2;
  // The number of entries becomes the phase count of the refinement. A weight of 0 is replaced in
  // Write by an equal share, so the short four-value rows of the tests still give a full fraction.
  std::vector<std::array<float, 5>> phases;  // R_Bragg, R_F, volume, its sigma, weight % (0: even)
  // Entry j goes with entry j of the names passed to Write, so that list must be at least as long
  // as this one.
  std::vector<std::array<float, 2>> params;  // value, sigma
};

// Gives each test a working directory through its base, an empty graph, and a record of the
// message texts in place of shown boxes.
class Sequential_File : public tarnvale::testing::Final_Run {
 protected:
  void SetUp() override {
    Final_Run::SetUp();
    // Only the box call is replaced; the other calls stay those of the console backend.
    qm::Message_Backend b = qm::Console_Backend();
    b.Show_Box = [this](qm::Box_Kind, std::string_view, std::string_view text) { boxes.emplace_back(text); };
    qm::Set_Message_Backend(b);
    // A title already in the graph is kept by the parser, so one left by an earlier test would
    // spoil the title checks.
    vistrell::Reset_Generic_Graph();
  }
  void TearDown() override {
    // The backend set in SetUp holds a pointer to this fixture; it has to be replaced before the
    // object goes away, or a later box would write into a dead vector.
    qm::Set_Message_Backend(qm::Console_Backend());
    Final_Run::TearDown();
  }
  // The file of the series, appended refinement by refinement.
  std::string Write(const std::vector<Refinement>& series, const std::vector<std::string>& names) {
    using namespace tarnvale;
    PCR.Rpa = -2;
    // The phase slots and the parameter slots count from 1 and the vectors of the refinement from
    // 0, hence the k - 1 and j - 1 below.
    for (const Refinement& r : series) {
      PCR.Nph = static_cast<int>(r.phases.size());
      PCR_Patterns[1].Tsamp = r.temperature;
      PCR_Patterns[1].Numor = 1000 + r.order;
      quellix::Slots<float, Final_Max_Phases> v{}, sv{}, f{}, sf{};
      for (std::size_t k = 1; k <= r.phases.size(); ++k) {
        Final_Output.Phase_Pattern_Summary.R_Bragg[k][1] = r.phases[k - 1][0];
        Final_Output.Phase_Pattern_Summary.R_F[k][1] = r.phases[k - 1][1];
        v[k] = r.phases[k - 1][2];
        sv[k] = r.phases[k - 1][3];
        // One phase without a weight gets 100 %, two get 50 % each.
        f[k] = r.phases[k - 1][4] != 0.0f ? r.phases[k - 1][4] : 100.0f / static_cast<float>(r.phases.size());
        sf[k] = 0.5f;
      }
      for (std::size_t j = 1; j <= r.params.size(); ++j) {
        Refined_Params.NAMPAR[j] = names[j - 1];
        Refined_Params.VALX[j] = r.params[j - 1][0];
        Refined_Params.SVALX[j] = r.params[j - 1][1];
      }
      // Each call adds one refinement to the end of the same file; a test that writes a second
      // series must remove the file first.
      Write_Seq_File(static_cast<int>(r.params.size()), r.chi2, r.order, v, sv, f, sf);
    }
    return Dir() + "/run.seq";
  }
  std::string Write_Text(const std::string& tail, const std::string& text) {
    const std::string path = Dir() + "/" + tail;
    // The unnamed stream is closed at the end of this statement, so the file is complete when its
    // path is returned. An existing file of that name is overwritten, not extended.
    std::ofstream(path) << text;
    return path;
  }
  std::vector<std::string> boxes;
};

// Builds a tick list of n dialog rows numbered from 1: Rows(6, {3}) holds 1 in row 3 and 0 in the
// others.
quellix::Slot_Vector<int> Rows(int n, std::initializer_list<int> ticked) {
  quellix::Slot_Vector<int> rows(n, 0);
  for (int q : ticked) rows[q] = 1;
  return rows;
}

// The default title is the data file's name, kept whole however long its path (lines are read
// as 132 characters for their values, a name is not cut).
TEST_F(Sequential_File, LongDataPathIsTheWholeTitle) {
  using tarnvale::Data_File;
  // The last part of the path alone has 162 characters, 150 plus the 12 of the ending, which is
  // beyond the 132 read for values.
  Data_File(1) = Dir() + "/" + std::string(150, 'd') + "-pattern.dat";
  const Refinement one{1, 300.0f, 1.25f, {{4.5f, 3.25f, 302.125f, 0.0125f}}, {{2.5f, 0.125f}}};
  // A start value that is neither success (0) nor refusal (1) shows that the parser really sets
  // the status.
  int status = 9;
  vistrell::Parse_Sequential_Refinements(Write({one, one}, {"Scale_ph1_pat1"}), status);
  ASSERT_EQ(status, 0) << (boxes.empty() ? "" : boxes[0]);
  EXPECT_EQ(vistrell::Generic_Graph().Title, Data_File(1));
}

TEST_F(Sequential_File, SeriesOfOneAndTwoPhasesReadBackToTheValuesWritten) {
  const std::vector<std::string> names{"Scale_ph1_pat1", "Cell_A_ph1_pat1"};
  const std::vector<std::string> one_phase{"R_Bragg(%)", "Unit_Cell_Volume", "Weight_Fraction"};
  const std::vector<std::string> two_phases{"R_Bragg(%)_ph1", "Unit_Cell_Volume_ph1", "Weight_Fraction_ph1",
                                            "R_Bragg(%)_ph2", "Unit_Cell_Volume_ph2", "Weight_Fraction_ph2"};
  // The phase names are held by reference, so the two lists above must outlive this table.
  const struct {
    std::vector<Refinement> series;
    const std::vector<std::string>& phase_names;
  } cases[] = {
      {{{1, 300.0f, 1.25f, {{4.5f, 3.25f, 302.125f, 0.0125f}}, {{2.5f, 0.125f}, {5.4321f, 0.0004f}}},
        {2, 310.0f, 1.5f, {{4.75f, 3.5f, 302.5f, 0.0150f}}, {{2.75f, 0.25f}, {5.4330f, 0.0005f}}},
        {3, 320.0f, 2.0f, {{5.0f, 3.75f, 303.0f, 0.0175f}}, {{3.0f, 0.5f}, {5.4345f, 0.0006f}}}},
       one_phase},
      // Two phases and no temperature: x is the order number.
      {{{1, 0.0f, 3.5f, {{6.5f, 4.0f, 150.5f, 0.25f}, {9.0f, 7.0f, 40.25f, 0.125f}}, {{1.5f, 0.25f}, {7.5f, 0.5f}}},
        {2, 0.0f, 3.25f, {{6.25f, 3.5f, 150.75f, 0.5f}, {8.5f, 6.5f, 40.5f, 0.25f}}, {{1.75f, 0.5f}, {7.75f, 0.25f}}},
        {3, 0.0f, 3.0f, {{6.0f, 3.0f, 151.0f, 0.75f}, {8.0f, 6.0f, 40.75f, 0.5f}}, {{2.0f, 0.75f}, {8.0f, 1.0f}}}},
       two_phases},
  };
  for (const auto& c : cases) {
    vistrell::Reset_Generic_Graph();
    // The writer appends: without this the second case would read six refinements instead of
    // three.
    std::filesystem::remove(Dir() + "/run.seq");
    int status = 9;
    vistrell::Parse_Sequential_Refinements(Write(c.series, names), status);
    ASSERT_EQ(status, 0) << (boxes.empty() ? "" : boxes[0]);
    const vistrell::Sequential_Results& s = vistrell::Sequential();
    ASSERT_EQ(s.N_Refinements, 3);
    EXPECT_EQ(s.N_Phases, static_cast<int>(c.series[0].phases.size()));
    // Four rows do not depend on the phases: temperature, chi2 and the two named parameters. One
    // phase gives 4 + 3 = 7 rows, two give 4 + 6 = 10.
    const int n = 4 + static_cast<int>(c.phase_names.size());  // the cell edge is the last row
    ASSERT_EQ(s.N_Param_Names, n);
    std::vector<std::string> expected{"Temperature/File Order", "Global Chi**2"};
    expected.insert(expected.end(), c.phase_names.begin(), c.phase_names.end());
    expected.insert(expected.end(), names.begin(), names.end());
    // Slot 0 is skipped because the names are numbered from 1.
    EXPECT_EQ(std::vector<std::string>(s.Param_Names.begin() + 1, s.Param_Names.end()), expected);
    EXPECT_EQ(s.X_Choice, Rows(n, {1}));
    EXPECT_EQ(vistrell::Generic_Graph().Title, Data_File(1));

    vistrell::Sequential_Dialog_Result ok;
    ok.Title = "Series";
    ok.X_Choice = Rows(n, {1});
    // Choices are given by dialog row, results by plot number: rows 2, 3, 4 and n become plots 1,
    // 2, 3 and 4 in that order. The marker on row 2 is thus looked for on plot 1, and the legend
    // on row 4 on plot 3.
    ok.Y_Choice = Rows(n, {2, 3, 4, n});
    ok.E_Choice = Rows(n, {3, 4, n});
    ok.M_Choice = Rows(n, {2});
    ok.L_Choice = Rows(n, {4});
    vistrell::Accept_Sequential_Choices(ok);
    const vistrell::Generic_Graph_Type& g = vistrell::Generic_Graph();
    ASSERT_EQ(g.N_Plots, 4);
    EXPECT_EQ(g.N_Points[1], 3);
    // The point count is filled up to the last of the 40 possible curves, not just for the four
    // drawn.
    EXPECT_EQ(g.N_Points[40], 3);
    EXPECT_EQ(g.Plot_Name[1], "Global Chi**2");
    EXPECT_EQ(g.Plot_Name[4], "Cell_A_ph1_pat1");
    EXPECT_TRUE(g.Markers[1]);
    EXPECT_FALSE(g.Markers[2]);
    EXPECT_TRUE(g.Show_Legend[3]);
    EXPECT_TRUE(g.Error_Bars[2] && g.Error_Bars[3] && g.Error_Bars[4]);
    for (int r = 1; r <= 3; ++r) {
      const Refinement& w = c.series[r - 1];
      const float x = w.temperature != 0.0f ? w.temperature : static_cast<float>(w.order);
      // Every curve carries its own copy of the x values.
      for (int i = 1; i <= 4; ++i) EXPECT_FLOAT_EQ(g.X(r, i), x) << r;
      EXPECT_FLOAT_EQ(g.Y(r, 1), w.chi2);
      EXPECT_EQ(g.Sigma(r, 1), 0.0f);
      // The number beside R_Bragg is the R_F of the phase: no deviation is shown.
      EXPECT_FLOAT_EQ(g.Y(r, 2), w.phases[0][0]);
      EXPECT_EQ(g.Sigma(r, 2), 0.0f);
      EXPECT_FLOAT_EQ(g.Y(r, 3), w.phases[0][2]);
      EXPECT_FLOAT_EQ(g.Sigma(r, 3), w.phases[0][3]);
      EXPECT_FLOAT_EQ(g.Y(r, 4), w.params[1][0]);
      EXPECT_FLOAT_EQ(g.Sigma(r, 4), w.params[1][1]);
    }
  }
}

// Each phase of a two-phase series offers its own quantities, read from its own lines: the
// second phase's fraction and volume can be drawn beside the first's.
TEST_F(Sequential_File, EveryPhaseOffersItsQuantities) {
  std::vector<Refinement> series;
  for (int r = 1; r <= 3; ++r) {
    const float t = static_cast<float>(r);
    // Values differ between phases and between refinements, so a number taken from the wrong line
    // shows. For r = 2 the fractions are 88 and 12, which still add up to 100.
    series.push_back({r,
                      10.0f * t,
                      1.0f + t,
                      {{4.0f + t, 3.0f, 575.0f + t, 0.25f, 90.0f - t}, {7.0f + t, 5.0f, 81.0f + t, 0.125f, 10.0f + t}},
                      {{t, 0.1f}}});
  }
  int status = 9;
  vistrell::Parse_Sequential_Refinements(Write(series, {"Scale_ph1_pat1"}), status);
  ASSERT_EQ(status, 0) << (boxes.empty() ? "" : boxes[0]);
  // Temperature and chi2, three quantities for each of two phases, and one parameter: 2 + 6 + 1 =
  // 9.
  ASSERT_EQ(vistrell::Sequential().N_Param_Names, 9);
  vistrell::Sequential_Dialog_Result ok;
  ok.X_Choice = Rows(9, {1});
  ok.Y_Choice = Rows(9, {3, 4, 5, 6, 7, 8, 9});
  // No error bars are ticked, yet the deviations are checked below: they are stored whatever the
  // tick says.
  ok.E_Choice = ok.M_Choice = ok.L_Choice = Rows(9, {});
  vistrell::Accept_Sequential_Choices(ok);
  const vistrell::Generic_Graph_Type& g = vistrell::Generic_Graph();
  ASSERT_EQ(g.N_Plots, 7);
  EXPECT_EQ(g.Plot_Name[5], "Unit_Cell_Volume_ph2");
  EXPECT_EQ(g.Plot_Name[6], "Weight_Fraction_ph2");
  EXPECT_EQ(g.Plot_Name[7], "Scale_ph1_pat1");
  for (int r = 1; r <= 3; ++r) {
    const auto& w = series[r - 1];
    EXPECT_FLOAT_EQ(g.X(r, 1), w.temperature);
    for (int k = 0; k < 2; ++k) {
      // Row 3 is the first curve, so phase 1 has plots 1 to 3, phase 2 has plots 4 to 6, and the
      // scale is plot 7.
      const int plot = 1 + 3 * k;
      EXPECT_FLOAT_EQ(g.Y(r, plot), w.phases[k][0]) << r << k;
      EXPECT_EQ(g.Sigma(r, plot), 0.0f) << "R_F is no deviation of R_Bragg";
      EXPECT_FLOAT_EQ(g.Y(r, plot + 1), w.phases[k][2]) << r << k;
      EXPECT_FLOAT_EQ(g.Sigma(r, plot + 1), w.phases[k][3]) << r << k;
      EXPECT_FLOAT_EQ(g.Y(r, plot + 2), w.phases[k][4]) << r << k;
      // 0.5 is the deviation that Write gives to every fraction.
      EXPECT_FLOAT_EQ(g.Sigma(r, plot + 2), 0.5f) << r << k;
    }
    EXPECT_FLOAT_EQ(g.Y(r, 7), w.params[0][0]);
  }
}

// The single phase gives six rows, with the cell volume in row 4 and the scale in row 6.
TEST_F(Sequential_File, DialogChoiceRules) {
  const std::vector<std::string> names{"Scale_ph1_pat1"};
  std::vector<Refinement> series;
  for (int r = 1; r <= 3; ++r)
    series.push_back({r,
                      100.0f * static_cast<float>(r),
                      1.0f,
                      {{4.0f, 3.0f, 300.0f + static_cast<float>(r), 0.5f}},
                      {{static_cast<float>(r), 0.1f}}});
  int status = 9;
  vistrell::Generic_Graph().Title = "Kept title";
  vistrell::Parse_Sequential_Refinements(Write(series, names), status);
  ASSERT_EQ(status, 0);
  EXPECT_EQ(vistrell::Generic_Graph().Title, "Kept title");  // a title in force is not replaced

  // One x row at most; unticking the only one leaves none.
  quellix::Slot_Vector<int> x = Rows(6, {1});
  vistrell::Sequential_Tick_X(x, 3, 1);
  EXPECT_EQ(x, Rows(6, {3}));
  vistrell::Sequential_Tick_X(x, 3, 0);
  EXPECT_EQ(x, Rows(6, {}));

  // No curve ticked: the cell volume alone. No x row: the order number.
  vistrell::Sequential_Dialog_Result ok;
  ok.X_Choice = Rows(6, {});
  ok.Y_Choice = Rows(6, {});
  // Row 4 is ticked here but not as a curve; the ticks take effect because the volume is the curve
  // drawn by default.
  ok.E_Choice = ok.M_Choice = Rows(6, {4});
  ok.L_Choice = Rows(6, {});
  vistrell::Accept_Sequential_Choices(ok);
  const vistrell::Generic_Graph_Type& g = vistrell::Generic_Graph();
  ASSERT_EQ(g.N_Plots, 1);
  EXPECT_EQ(g.Plot_Name[1], "Unit_Cell_Volume");
  EXPECT_TRUE(g.Markers[1] && g.Error_Bars[1]);
  for (int r = 1; r <= 3; ++r) {
    // The temperatures are 100, 200 and 300, so 1, 2 and 3 can only be the order numbers.
    EXPECT_EQ(g.X(r, 1), static_cast<float>(r));
    EXPECT_FLOAT_EQ(g.Y(r, 1), 300.0f + static_cast<float>(r));
  }
  // A histogram keeps the marker and error-bar choices made before.
  ok.Plot_Type = "histo";
  ok.X_Choice = Rows(6, {1});
  ok.E_Choice = ok.M_Choice = Rows(6, {});
  vistrell::Accept_Sequential_Choices(ok);
  EXPECT_EQ(g.Plot_Type, "histo");
  EXPECT_TRUE(g.Markers[1] && g.Error_Bars[1]);
  // With row 1 ticked again x is the temperature. g refers to the global graph and therefore shows
  // the second acceptance without being fetched again.
  EXPECT_FLOAT_EQ(g.X(2, 1), 200.0f);

  // A 41st curve is refused with its message.
  quellix::Slot_Vector<int> y(50, 0);
  // The list has 50 rows, so row 41 exists and is refused for the number of curves already ticked,
  // not for its position.
  for (int q = 1; q <= 40; ++q) EXPECT_TRUE(vistrell::Sequential_Tick_Curve(y, q, 1));
  EXPECT_FALSE(vistrell::Sequential_Tick_Curve(y, 41, 1));
  EXPECT_EQ(y[41], 0);
  EXPECT_EQ(boxes, (std::vector<std::string>{"Maximum number of curves attained!"}));
}

TEST_F(Sequential_File, RefusalsNameTheirReason) {
  const std::string head =
      "NEW_REFINEMENT       data.dat\nNUMPAR     1\nN_PATT     1\nNPHASE     1\n"
      "PARVAL     1      300.0000     1001\nGLOBAL_CHI_2        1.25000\n";
  const std::string phases =
      "     1         R_Bragg(%):  4.5 3.25\n     1   Unit_Cell_Volume:  302.1 0.01\n"
      "     1    Weight_Fraction:  100.0 0.5\n";
  // Each text is sound up to the item its message names, because reading stops at the first
  // failure. Two numbers after N_PATT are refused just as a missing one is.
  const struct {
    const char* text;
    const char* message;
  } table[] = {
      {"", "No lines could be read"},
      {"NUMPAR 1\n", "No Sequential Blocks were found!"},
      {"NEW_REFINEMENT x\nNUMPAR\n", "Error reading the number of Parameters!"},
      {"NEW_REFINEMENT x\nNUMPAR 1\nN_PATT 1 2\n", "Error reading the number of Patterns!"},
      {"NEW_REFINEMENT x\nNUMPAR 1\nN_PATT 1\n", "Error reading the number of Phases!"},
      {"NEW_REFINEMENT x\nNUMPAR 1\nN_PATT 1\nNPHASE 1\nPARVAL 1 0.0 0\nGLOBAL_CHI_2 1.0\n 1 R_Bragg(%): 4.5\n",
       "Error reading the Phase Parameters!"},
      {nullptr, "Error reading the Plot Parameters!"},
  };
  for (const auto& row : table) {
    boxes.clear();
    // The last case is put together here: a complete head and phase block, then a parameter line
    // with a value but no deviation.
    const std::string text = row.text ? row.text : head + phases + "     1  Scale_ph1_pat1  2.5\n";
    int status = 9;
    vistrell::Parse_Sequential_Refinements(Write_Text("bad.seq", text), status);
    EXPECT_EQ(status, 1) << row.message;
    EXPECT_EQ(boxes, (std::vector<std::string>{row.message}));
  }
  // For a file that does not exist only the status is checked, not the message.
  int status = 9;
  vistrell::Parse_Sequential_Refinements(Dir() + "/missing.seq", status);
  EXPECT_EQ(status, 1);
}

}  // namespace
