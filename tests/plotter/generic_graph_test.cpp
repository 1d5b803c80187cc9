// The generic data file reader: keywords, blocks, points, options, pie labels, the messages of
// every refusal and the record left after one.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "generic_graph.h"
#include "messages/message_boxes.h"

using namespace vistrell;
namespace qm = quellix::messages;

namespace {

// Builds the path from the source directory, so the tests do not depend on the directory they are
// started in.
std::string Fixture(const std::string& name) {
  return std::string(TARNVALE_SOURCE_DIR) + "/tests/data/plotter/gdf/" + name + ".gdf";
}

class Generic_Data_File : public ::testing::Test {
 protected:
  void SetUp() override {
    // Starts from the console backend and replaces only the box function, so the other functions
    // keep working. The lambda refers to this fixture, which is why TearDown puts the console
    // backend back before the fixture goes away.
    qm::Message_Backend b = qm::Console_Backend();
    b.Show_Box = [this](qm::Box_Kind, std::string_view title, std::string_view text) {
      boxes.emplace_back(std::string(title) + ": " + std::string(text));
    };
    qm::Set_Message_Backend(b);
    Reset_Generic_Graph();
  }
  void TearDown() override { qm::Set_Message_Backend(qm::Console_Backend()); }
  int Read(const std::string& name) {
    // 9 is neither the 0 of a good read nor the 1 of a refusal, so a status the reader never sets
    // is noticed. The boxes are emptied too, leaving only the messages of this read.
    int status = 9;
    boxes.clear();
    Read_Generic_Data_File(Fixture(name), status);
    return status;
  }
  std::vector<std::string> boxes;
};

TEST_F(Generic_Data_File, OnePolylinePlot) {
  ASSERT_EQ(Read("one_plot"), 0) << (boxes.empty() ? "" : boxes[0]);
  EXPECT_TRUE(boxes.empty());
  const Generic_Graph_Type& g = Generic_Graph();
  EXPECT_EQ(g.Title, "Lattice parameter");
  EXPECT_EQ(g.Legend_X, "Temperature (K)");
  EXPECT_EQ(g.Legend_Y, "a (A)");
  EXPECT_EQ(g.Plot_Type, "polyl");
  EXPECT_EQ(g.N_Plots, 1);
  EXPECT_EQ(g.N_Points[1], 3);
  EXPECT_EQ(g.Plot_Name[1], "A");
  EXPECT_EQ(g.Max_Points(), 3);
  EXPECT_EQ(g.X_Values.values, (std::vector<float>{10.0f, 20.0f, 30.0f}));
  EXPECT_EQ(g.Y_Values.values, (std::vector<float>{5.1f, 5.2f, 5.4f}));
  // Three zeros, not an empty list: the sigmas have the same length as x and y.
  EXPECT_EQ(g.Sigma_Values.values, (std::vector<float>(3, 0.0f)));
  EXPECT_FALSE(g.Show_Legend[1] || g.Error_Bars[1] || g.Markers[1] || g.Scatter[1]);
  EXPECT_TRUE(g.Drawable());
}

TEST_F(Generic_Data_File, BlocksOfDifferentLengthsWithOptions) {
  ASSERT_EQ(Read("two_plots"), 0) << (boxes.empty() ? "" : boxes[0]);
  const Generic_Graph_Type& g = Generic_Graph();
  EXPECT_EQ(g.Title, "Two sets");
  EXPECT_EQ(g.Plot_Type, "histo");
  ASSERT_EQ(g.N_Plots, 2);  // the commented "n_plots 7" is skipped
  EXPECT_EQ(g.N_Points[1], 5);
  EXPECT_EQ(g.N_Points[2], 8);
  EXPECT_EQ(g.Plot_Name[1], "First set");
  EXPECT_EQ(g.Plot_Name[2], "");  // "{/Second": the name must stand apart from "{/"
  ASSERT_EQ(g.Max_Points(), 8);
  // Both plots get room for the longest block, 8 points each, so 2 x 8 = 16 values. X, Y and Sigma
  // take the point first and the plot second, both from 1.
  ASSERT_EQ(g.X_Values.values.size(), 16u);
  // Four numbers: x, y, sigma, the fourth ignored; a lone number leaves y and sigma 0.
  EXPECT_EQ(g.X(1, 1), 1.0f);
  EXPECT_EQ(g.Y(1, 1), 2.0f);
  EXPECT_EQ(g.Sigma(1, 1), 0.1f);
  EXPECT_EQ(g.Sigma(2, 1), 0.2f);
  EXPECT_EQ(g.X(3, 1), 3.0f);
  EXPECT_EQ(g.Y(3, 1), 0.0f);
  // The first plot has five points; entries 6 to 8 are filler up to the common length and must be
  // zero.
  for (int k = 6; k <= 8; ++k) EXPECT_EQ(g.X(k, 1), 0.0f) << k;
  EXPECT_EQ(g.X(8, 2), 8.0f);
  EXPECT_EQ(g.Y(8, 2), 64.0f);
  // "legend on" counts, "markers" does not; "scatter" sets markers too.
  EXPECT_TRUE(g.Show_Legend[1]);
  EXPECT_TRUE(g.Error_Bars[1]);
  EXPECT_FALSE(g.Markers[1]);
  EXPECT_FALSE(g.Scatter[1]);
  EXPECT_TRUE(g.Markers[2]);
  EXPECT_TRUE(g.Scatter[2]);
  EXPECT_FALSE(g.Show_Legend[2] || g.Error_Bars[2]);

  // A file without PLOT_TYPE keeps the type of the file before it.
  ASSERT_EQ(Read("one_plot"), 0);
  // The same file gave "polyl" after a reset, so the type shown here comes from the earlier read.
  // The point table, in contrast, shrinks to the new file's size.
  EXPECT_EQ(Generic_Graph().Plot_Type, "histo");
  EXPECT_EQ(Generic_Graph().Max_Points(), 3);
}

TEST_F(Generic_Data_File, PieSlicesAndTheirLabels) {
  ASSERT_EQ(Read("pie"), 0) << (boxes.empty() ? "" : boxes[0]);
  const Generic_Graph_Type& g = Generic_Graph();
  EXPECT_EQ(g.Plot_Type, "piech");
  EXPECT_EQ(g.N_Points[1], 3);
  EXPECT_EQ(g.X_Values.values, (std::vector<float>{30.0f, 50.0f, 20.0f}));
  EXPECT_EQ(g.Y_Values.values, (std::vector<float>{0.0f, 10.0f, 5.0f}));
  // For a pie the names belong to the slices, not to the plots: one plot with three points uses
  // names 1 to 3, and the unlabelled third stays empty.
  EXPECT_EQ(g.Plot_Name[1], "Iron");
  EXPECT_EQ(g.Plot_Name[2], "Nickel");
  EXPECT_EQ(g.Plot_Name[3], "");
  EXPECT_TRUE(g.Show_Legend[1]);
}

TEST_F(Generic_Data_File, RefusalsNameTheirReasonAndLeaveNothingToDraw) {
  // Each row pairs a fixture with the full text of the one box it must raise.
  const struct {
    const char* file;
    const char* message;
  } table[] = {
      {"empty", "No lines could be read"},
      {"missing_file", "No lines could be read"},
      {"no_plots_line", "Error reading the number of Plots!"},
      {"zero_plots", "Number of plots to draw is zero!"},
      {"three_blocks", "Plot information incompatible with the number of curves!"},
      {"unclosed_block", "Plot information incompatible with the number of curves!"},
      {"no_points", "Error reading the maximum points for curves!"},
      {"bad_data", "Error reading data!"},
      {"bad_pie_data", "Error reading data!"},
      {"option_in_data", "Error reading data!"},
      // Beyond the 40-entry tables or the end of the file.
      {"many_blocks", "More than 40 plot blocks in the file!"},
      {"close_before_open", "Block end \"/}\" found before the first block!"},
      {"many_slices", "A pie chart cannot have more than 40 slices!"},
      {"points_past_end", "Fewer data lines in the file than N_POINTS gives!"},
      {"huge_points", "Error in the number of points for this data set"},
  };
  for (const auto& row : table) {
    // A good file is read first, so the zero plot count after the refusal shows that the record
    // was cleared and was not simply empty from the start.
    ASSERT_EQ(Read("one_plot"), 0);
    EXPECT_EQ(Read(row.file), 1) << row.file;
    EXPECT_EQ(boxes, (std::vector<std::string>{std::string("Error Message: ") + row.message})) << row.file;
    EXPECT_EQ(Generic_Graph().N_Plots, 0) << row.file;
    EXPECT_FALSE(Generic_Graph().Drawable()) << row.file;
  }
}

TEST_F(Generic_Data_File, CountOnTheOpeningLineIsPartOfTheName) {
  ASSERT_EQ(Read("count_on_open_line"), 0) << (boxes.empty() ? "" : boxes[0]);
  const Generic_Graph_Type& g = Generic_Graph();
  // The count of 3 must therefore come from elsewhere in the block, and the third point is checked
  // to prove that it was read.
  EXPECT_EQ(g.Plot_Name[1], "N_POINTS 2");
  EXPECT_EQ(g.N_Points[1], 3);
  EXPECT_EQ(g.Max_Points(), 3);
  EXPECT_EQ(g.Y(3, 1), 3.0f);
}

TEST_F(Generic_Data_File, ResetRecord) {
  ASSERT_EQ(Read("two_plots"), 0);
  // The window number must outlive the reset, while the file name set next to it must be cleared.
  // The file read before leaves type "histo" and 8 points in plot 2, so the defaults below can
  // only come from the reset.
  Generic_Graph().Window_Id = 7;
  Generic_Graph().File_Name = "x.gdf";
  Reset_Generic_Graph();
  const Generic_Graph_Type& g = Generic_Graph();
  EXPECT_EQ(g.Window_Id, 7);
  EXPECT_EQ(g.Plot_Type, "polyl");
  EXPECT_EQ(g.N_Plots, 0);
  EXPECT_EQ(g.N_Points[2], 0);
  EXPECT_TRUE(g.File_Name.empty() && g.Title.empty() && g.Plot_Name[1].empty());
  EXPECT_FALSE(g.Scatter[2] || g.Show_Legend[1]);
}

}  // namespace
