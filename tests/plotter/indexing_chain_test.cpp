// The road from a measured pattern to the refinement through the suite's own programs: the
// plotter's peak search and its indexing peak list, the indexing program on that list, and the
// refinement program on the control file the indexing program writes for its first solution.
// That file must start the refinement at the cell and zero found, on the pattern the list came
// from: its start Chi2 is that of the same file holding the pattern's true cell and zero.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "../common/tool_process.h"
#include "start_chi2.h"
#include "data_file_loader.h"
#include "feature_detection.h"
#include "peak_lists.h"
#include "plotter_state.h"

#if defined(TARNCON_EXE) && defined(PRAVIK06_EXE)

namespace fs = std::filesystem;
using namespace vistrell;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

namespace {

struct Shipped_Pattern {
  const char* code;
  int format;         // the format chosen when the plotter asks (1 free format, 9 x-y-sigma)
  const char* Ins;    // that format's number in the refinement's control file
  const char* cell;   // the line of the true cell, as the control file's cell line
  const char* zero;   // the line of the true zero (and displacement terms)
  const char* found;  // the cell the indexing program finds first, as its control file writes it
};

// si: silicon (free format, zero 0.012); pbso4_x: anglesite (x-y-sigma, zero and displacement
// terms), both Cu K-alpha1 and K-alpha2 (docs/examples).
const Shipped_Pattern Patterns[] = {
    {"si", 1, "   0", "   5.431000   5.431000   5.431000  90.000000  90.000000  90.000000",
     "  0.0120    0.0000    0.0000    0.0000    0.0000    0.0000", "   5.431"},
    {"pbso4_x", 9, "  10", "   8.480000   6.958000   5.398000  90.000000  90.000000  90.000000",
     " -0.0150    0.0000    0.0120    0.0000   -0.0060    0.0000", "   8.48"},
};

TEST(IndexingChain, PeakListIndexedAndTheRefinementStartsAtTheCellAndZeroFound) {
  const fs::path start = fs::current_path();
  for (const Shipped_Pattern& p : Patterns) {
    SCOPED_TRACE(p.code);
    const fs::path dir = quellix::testing_support::Fresh_Tool_Folder("vistrell_chain", p.code);
    const std::string data = std::string(p.code) + ".dat";
    fs::copy_file(fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples" / data, dir / data);
    fs::current_path(dir);  // the peak search leaves its peak.aps in the working folder
    // File > Open pattern, with the format asked; the whole pattern in view.
    Reset_Plotter_State();
    Plotter_State& s = State();
    s.Dir_Separator = "/";
    const int format = p.format;
    Data_Dialogs().choose_format = [format](int& code) {
      code = format;
      return true;
    };
    Load_Data_File((dir / data).string());
    ASSERT_EQ(s.nperfiles, 1);
    s.X_Plot_Min = s.PAT[1].x.front();
    s.X_Plot_Max = s.PAT[1].x[s.PAT[1].n_points - 1];
    // Calculations > Peak detection > Auto detection, "doublets: (Cu-Ka)".
    s.Peak_Type = 2;
    std::string message;
    ASSERT_EQ(Run_Peak_Detection(message), 0) << message;
    // Save peaks > Pravik Format, the dialog's values as they are.
    Peak_Dialogs() = {};
    Peak_Dialogs().pravik = [](Pravik_Settings&) { return true; };
    Peak_Dialogs().choose_save = [&](std::string_view, std::string_view, std::string& name) {
      name = (dir / name).string();
      return true;
    };
    bool failed = true;
    std::string list;
    Write_Indexing_Peak_List("PravikFormat", failed, message, &list);
    fs::current_path(start);
    ASSERT_FALSE(failed) << message;
    ASSERT_EQ(fs::path(list).filename(), std::string(p.code) + ".prv");
    // The indexing program, control files for the conventional diffractometer.
    ASSERT_EQ(Run_Tool(dir, PRAVIK06_EXE, {fs::path(list).filename().string()}, "y\n1\n", {"TARNVALE"}), 0);
    const std::string code = std::string(p.code) + "_1";
    const std::string pcr = Read_Text_File(dir / (code + ".pcr"));
    ASSERT_FALSE(pcr.empty()) << Read_Text_File(dir / "screen.txt");
    EXPECT_NE(pcr.find("\n   0   0   1   0   1   0   0   0   0   3" + std::string(p.Ins) + "   0"), std::string::npos)
        << pcr;
    EXPECT_NE(pcr.find("\n" + std::string(p.found)), std::string::npos) << pcr;
    // The same file with the pattern's true cell and zero.
    std::string truth =
        std::regex_replace(pcr, std::regex("(\n!     a          b[^\n]*\n)[^\n]*"), "$1" + std::string(p.cell));
    truth = std::regex_replace(truth, std::regex("(\n!  Zero   Code[^\n]*\n)[^\n]*"), "$1" + std::string(p.zero));
    std::ofstream(dir / "truth.pcr") << truth;
    const double found = plotter_test::Start_Chi2(dir, code, data, TARNCON_EXE),
                 true_cell = plotter_test::Start_Chi2(dir, "truth", data, TARNCON_EXE);
    EXPECT_GT(true_cell, 0.0);
    EXPECT_LT(found, 1.1 * true_cell) << "found " << found << ", true cell " << true_cell;
  }
}

}  // namespace

#endif
