// The CIF-conversion mode as a process: a layered crystal written as a CIF with gemmi
// (scripts/reference/make_stavel_cif_layers.py) becomes a template that reads back and, with the instrument
// of the fault-free reference, simulates the crystal's pattern from gemmi within Poisson noise;
// unusable arguments and files are refused and an existing control file is kept.
#include <gtest/gtest.h>

#include <regex>
#include <sstream>

#include "control_reader.h"
#include "layer_stack_model.h"
#include "process_fixture.h"

using namespace stavel_test;

namespace {
const fs::path Data = fs::path(TARNVALE_SOURCE_DIR) / "tests/data/stavel";

// Skips the two header lines and then reads numbers up to the first text that is not one, however
// they are split into lines. A file that cannot be opened gives an empty vector, which the size
// and point-count checks of the caller turn into a failure.
std::vector<double> Pattern_Counts(const fs::path& p) {
  std::ifstream in(p);
  std::string line;
  std::getline(in, line);
  std::getline(in, line);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}
}  // namespace

TEST(StavelCifTemplate, LayeredCifBecomesATemplateThatSimulatesTheCrystal) {
  const fs::path dir = Fresh_Folder("cif");
  fs::copy_file(Data / "ni_layers.cif", dir / "ni_layers.cif");
  // Three layer types with a thickness of 0.33333, the rounded third of the cell that the Rz
  // values below confirm.
  ASSERT_EQ(Run_Stavel(dir, {"ni_layers.cif", "3", "0.33333"}), 0) << Read_File(dir / "screen.txt");
  EXPECT_NE(Read_File(dir / "screen.txt").find(" => Rureve input file is written: ni_layers.flts"), std::string::npos);
  // Read in the test's own process, so the Model checked below is filled from the written template
  // and not by the converter.
  ASSERT_TRUE(stavel::Read_Control_File((dir / "ni_layers.flts").string())) << stavel::Reader.err_flts_mess;
  EXPECT_EQ(stavel::Model.n_layers, 3);
  EXPECT_NEAR(stavel::Model.cell_c, 6.123724, 1e-5);
  // The angle is kept in radians: 2.0944 is 120 degrees.
  EXPECT_NEAR(stavel::Model.cell_gamma, 2.0944, 1e-4);
  // Each layer's atom at its origin, the stacking vectors between the reference atoms.
  for (int j = 1; j <= 3; ++j) {
    // The layer and atom indices start at 1. This must hold before atom 1 of the layer is looked
    // at.
    ASSERT_EQ(stavel::Model.layer_atom_count[j], 1);
    EXPECT_NEAR(stavel::Model.atom_z[j][1], 0.0, 1e-6);
  }
  EXPECT_NEAR(stavel::Model.Rx[2][1], 2.0 / 3.0, 1e-5);
  EXPECT_NEAR(stavel::Model.Rz[3][2], 1.0 / 3.0, 1e-5);
  // The entry between layers 1 and 3 closes the cycle: its step is again 1/3 of the cell, not a
  // jump back by 2/3, so the stack repeats without end. The probability of 1 checked next leaves
  // no choice at this transition.
  EXPECT_NEAR(stavel::Model.Rz[1][3], 1.0 / 3.0, 1e-5);
  EXPECT_NEAR(stavel::Model.alpha_ij[1][3], 1.0, 1e-6);
  for (int k = 1; k <= 4; ++k) EXPECT_TRUE(stavel::Model.table_given[k]) << k;

  // The template with the instrument and range of the reference pattern.
  std::string text = Read_File(dir / "ni_layers.flts");
  // The search texts of these replacements repeat the column spacing of the template, so they have
  // to follow any change in the layout that the converter writes.
  text = Replaced(text, " Radiation      X-RAY", " Radiation      NEUTRON");
  text = Replaced(text, " Symm  -1   ", " Symm  UNKNOWN");  // the symmetry found keeps the wedge small
  text = Replaced(text, " Wavelength     1.54056   1.54439    0.5000", " Wavelength      1.5406");
  // The dot does not match a line end, so each pattern stays within its own line. This one runs up
  // to TRIM and drops that word too.
  text = std::regex_replace(text, std::regex(" Pseudo-Voigt .*TRIM"), " Pseudo-Voigt  0.02 -0.01 0.01 0.0 10000 10000");
  // 30 to 100 by 0.02 gives 3501 points, which must equal the number of rows in the reference. The
  // zero background lets one scale factor relate the two patterns.
  text = std::regex_replace(text, std::regex("POWDER.*\n"),
                            "POWDER  30 100 0.02  BCKG_LEVEL 0 SCALEF 5000\n REPLACE_FILES\n");
  // The temporary stream is closed at the end of this statement, so the file is complete before
  // the program starts.
  std::ofstream(dir / "sim.flts") << text;
  ASSERT_EQ(Run_Stavel(dir, {"sim.flts"}), 0) << Read_File(dir / "screen.txt");
  const std::vector<double> counts = Pattern_Counts(dir / "sim.dat");
  std::vector<double> ref;
  std::ifstream in(Data / "fcc_powder_gemmi.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream row(line);
    double tt, y;
    // The angle is read only to reach the intensity behind it; the points are paired by position,
    // not by angle.
    row >> tt >> y;
    ref.push_back(y);
  }
  // The loops below index both vectors with one counter, so unequal lengths must stop the test
  // here.
  ASSERT_EQ(counts.size(), ref.size());
  double cross = 0.0, square = 0.0;
  for (std::size_t i = 0; i < ref.size(); ++i) cross += counts[i] * ref[i], square += ref[i] * ref[i];
  // The least-squares factor between the patterns: counts 10 and 20 against 1 and 2 give 50 / 5 =
  // 10. Only the shape of the pattern is tested, not its absolute height.
  const double scale = cross / square;
  double chi2 = 0.0;
  int used = 0;
  for (std::size_t i = 0; i < ref.size(); ++i) {
    const double mean = scale * ref[i];
    // Weak points are left out because the squared deviation over the mean is a poor measure for a
    // few Poisson counts; a mean of zero would also divide by zero.
    if (mean < 5.0) continue;
    chi2 += (counts[i] - mean) * (counts[i] - mean) / mean;
    ++used;
  }
  ASSERT_GT(used, 400);
  // Poisson noise has a variance equal to its mean, so each term averages 1: a count of 110 for a
  // mean of 100 adds exactly 1. Over 400 points the average scatters by about 0.07, well inside
  // the 0.25 allowed.
  EXPECT_NEAR(chi2 / used, 1.0, 0.25) << used << " points, scale " << scale;
}

TEST(StavelCifTemplate, UnusableRequestsAreRefusedAndAnExistingFileKept) {
  struct Case {
    const char* name;
    std::vector<std::string> args;
    // An empty cif means that no x.cif is written for the case.
    std::string cif, message;
  };
  const std::string good = Read_File(Data / "ni_layers.cif");
  // Keeps everything ahead of the first atom row, so the 201 rows added next fall under the
  // original column names. They share the height 0.05 and land in one layer, one more than the 200
  // it may hold.
  std::string crowded = good.substr(0, good.find("Ni1 Ni"));
  for (int i = 0; i < 201; ++i) crowded += "Ni" + std::to_string(i) + " Ni 0.1 0.2 0.05 1.0 0.0\n";
  // Each case is meant to break one rule: 21 layers of 0.04 reach only 0.84 of the cell, so the
  // count alone is out of range.
  const std::vector<Case> cases = {
      {"no layer count", {"x.cif"}, good, "two more arguments"},
      {"unreadable count", {"x.cif", "two", "0.5"}, good, "two more arguments"},
      {"no thickness", {"x.cif", "2"}, good, "two more arguments"},
      // A '/' ends the number: a thickness "1/3" was 1.
      {"thickness with a '/'", {"x.cif", "3", "1/3"}, good, " => ERROR: a '/' ends the number of the argument 1/3"},
      {"too many layer types", {"x.cif", "21", "0.04"}, good, "must lie between 1 and 20"},
      {"no layer type", {"x.cif", "0", "0.5"}, good, "must lie between 1 and 20"},
      {"zero thickness", {"x.cif", "2", "0"}, good, "thickness must be a positive"},
      {"missing file", {"none.cif", "2", "0.5"}, "", "the CIF file none.cif cannot be opened"},
      {"no cell",
       {"x.cif", "2", "0.5"},
       "data_x\nloop_\n_atom_site_label\n_atom_site_fract_x\n",
       "gives no _cell_length_a"},
      {"no atoms", {"x.cif", "2", "0.5"}, good.substr(0, good.find("loop_")), "lists no atom"},
      {"crowded layer", {"x.cif", "1", "1.0"}, crowded, "layer 1 would hold more than 200 atoms"},
  };
  for (const auto& c : cases) {
    // The folder is requested again for every case, since the check for an absent x.flts says
    // something only if no earlier run left one.
    const fs::path dir = Fresh_Folder("cif_refused");
    if (!c.cif.empty()) std::ofstream(dir / "x.cif") << c.cif;
    EXPECT_EQ(Run_Stavel(dir, c.args), 1) << c.name;
    EXPECT_NE(Read_File(dir / "screen.txt").find(c.message), std::string::npos) << c.name << "\n"
                                                                                << Read_File(dir / "screen.txt");
    EXPECT_FALSE(fs::exists(dir / "x.flts")) << c.name;
  }
  const fs::path dir = Fresh_Folder("cif_kept");
  fs::copy_file(Data / "ni_layers.cif", dir / "ni_layers.cif");
  std::ofstream(dir / "ni_layers.flts") << "my own control file\n";
  ASSERT_EQ(Run_Stavel(dir, {"ni_layers.cif", "3", "0.33333"}), 0) << Read_File(dir / "screen.txt");
  EXPECT_EQ(Read_File(dir / "ni_layers.flts"), "my own control file\n");
  // The new template takes a 1 after the stem of its name, and the screen must report that name
  // rather than the one already in use.
  EXPECT_NE(Read_File(dir / "screen.txt").find(" => Rureve input file is written: ni_layers1.flts"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "ni_layers1.flts"));
}
