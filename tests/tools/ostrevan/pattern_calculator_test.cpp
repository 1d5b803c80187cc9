// The powder-pattern calculator without its window: keywords, the input file and template, the
// super-cell, structure factors against gemmi, the profile sum and the pattern file.
#include "pattern_calculator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

#include "dialog_fields.h"
#include "patterns/column_formats.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace fs = std::filesystem;
using namespace ostrevan;

namespace {

// A scratch directory made the current one for the test's life; the model is reset.
class OstrevanTest : public ::testing::Test {
 protected:
  // The directory carries the test's name, so tests do not share files, and it is emptied first in
  // case an earlier run left it behind. Bare file names in the tests resolve inside it.
  void SetUp() override {
    old_ = fs::current_path();
    dir_ = fs::temp_directory_path() /
           ("ostrevan_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    fs::current_path(dir_);
    Conditions = Pattern_Conditions{};
    State = Calculator_State{};
    Model = Pattern_Model{};
    Set_Default_Conditions();
  }
  // The old directory is restored first, so the scratch one is no longer current when it is
  // deleted.
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(dir_);
  }
  // The temporary stream closes at the end of the statement, so the text is on disk before the
  // next call reads it.
  static void write(const std::string& name, const std::string& text) { std::ofstream(name) << text; }
  static std::vector<std::string> lines_of(const std::string& name) {
    std::ifstream in(name);
    std::vector<std::string> out;
    for (std::string l; std::getline(in, l);) out.push_back(l);
    return out;
  }
  // Reads a keyword file as Open does.
  static void open(const std::string& name) {
    // Selecting sets the file name and code that the read then uses. A failed assertion here
    // returns from this helper only, so callers check State.Status themselves.
    ASSERT_TRUE(Select_Input_File(name));
    Read_Pattern_Input_File();
  }
  fs::path old_, dir_;
};

const char* const SrTiO3_Xtd =
    "Title  SrTiO3 test\n"
    "Cell 3.905 3.905 3.905 90 90 90\n"
    "Spgr P m -3 m\n"
    "Jobtype   neutrons\n"
    "Pattern 10 0.05 120\n"
    "Atom Sr Sr 0.5 0.5 0.5 0.44 0.0208333333\n"
    "Atom Ti Ti 0.0 0.0 0.0 0.34 0.0208333333\n"
    "Atom O  O  0.5 0.0 0.0 0.53 0.0625\n";

// The general multiplicity here is 16, so Ti on a twofold site has 2/16 = 0.125 and O on a
// fourfold one 4/16 = 0.25. No Lambda or Pattern line is given, so the test that uses this text
// sets both itself.
const char* const Rutile_Xtd =
    "Title  rutile\n"
    "Cell 4.594 4.594 2.959 90 90 90\n"
    "Spgr P 42/m n m\n"
    "Jobtype   neutrons\n"
    "Atom Ti Ti 0.0 0.0 0.0 0.4 0.125\n"
    "Atom O  O  0.3049 0.3049 0.0 0.6 0.25\n";

TEST_F(OstrevanTest, PatternKeywordsAreReadFromTheirColumnsAndFallBackOnBadValues) {
  struct Case {
    const char* line;
    float lambda, thmin, step, thmax, u;
    int radiation;
  };
  // A keyword without a readable value gives its default (a bare LAMBDA gives 1.56), while an
  // absent keyword leaves the field alone, hence the 7.0 in the other rows. One bad number drops
  // the whole PATTERN triple: with "5 x 120" neither 5 nor 120 is taken.
  const Case cases[] = {
      {"   lambda 1.54", 1.54f, 1.0f, 0.05f, 140.0f, 0.02f, 1},
      {"LAMBDA", 1.56f, 1.0f, 0.05f, 140.0f, 0.02f, 1},
      {"PATTERN 5 0.02 120", 7.0f, 5.0f, 0.02f, 120.0f, 0.02f, 1},
      {"PATTERN 5 x 120", 7.0f, 1.0f, 0.05f, 140.0f, 0.02f, 1},
      {"UVWX 0.3 0.2 0.1 0", 7.0f, 1.0f, 0.05f, 140.0f, 0.02f, 1},  // seventh column not blank
      {"UVWX   0.3 0.2 0.1 0", 7.0f, 1.0f, 0.05f, 140.0f, 0.3f, 1},
      {"Jobtype   X-rays", 7.0f, 1.0f, 0.05f, 140.0f, 0.02f, 0},
      {"JOBTYPE", 7.0f, 1.0f, 0.05f, 140.0f, 0.02f, 0},
      {"Atom Sr Sr 0 0 0\nLAMBDA 2.0", 7.0f, 1.0f, 0.05f, 140.0f, 0.02f, 1},  // after the first ATOM
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    // The scan changes only what it finds, so values from the previous row would otherwise carry
    // over.
    Conditions = Pattern_Conditions{};
    Conditions.Lambda = 7.0f;  // kept unless a LAMBDA line is seen
    Conditions.Thmin = 1.0f, Conditions.Step = 0.05f, Conditions.Thmax = 140.0f;
    std::vector<std::string> lines;
    std::istringstream in(c.line);
    // The last row holds a line break and becomes two lines; the others become one.
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    Scan_Pattern_Keywords(lines, static_cast<int>(lines.size()));
    EXPECT_FLOAT_EQ(Conditions.Lambda, c.lambda);
    EXPECT_FLOAT_EQ(Conditions.Thmin, c.thmin);
    EXPECT_FLOAT_EQ(Conditions.Step, c.step);
    EXPECT_FLOAT_EQ(Conditions.Thmax, c.thmax);
    EXPECT_FLOAT_EQ(Conditions.U, c.u);
    EXPECT_EQ(Conditions.Radiation, c.radiation);
  }
}

TEST_F(OstrevanTest, SuperCellKeywordNeedsThreeMultipliersAndSetsTheSaveFlagOnY) {
  // Two multipliers are not enough, and the line is ignored rather than completed with a 1.
  Scan_Pattern_Keywords({"SUPCEL 2 2"}, 1);
  EXPECT_FALSE(State.Super_Cell);
  Scan_Pattern_Keywords({"SUPCEL 2 3 4 y", "RANDOMB 0.25", "REFLIST"}, 3);
  EXPECT_TRUE(State.Super_Cell);
  EXPECT_TRUE(State.Save_Atoms);
  EXPECT_EQ(std::tie(State.N1, State.N2, State.N3), std::make_tuple(2, 3, 4));
  EXPECT_FLOAT_EQ(State.Random_Distortion, 0.25f);
  EXPECT_TRUE(State.Reflection_List);
  // State still holds the result of the scan before, so this shows what a later file can change: a
  // bare RANDOMB puts the distortion at 0.5.
  Scan_Pattern_Keywords({"SUPCEL 1 1 1 n", "RANDOMB"}, 2);
  EXPECT_TRUE(State.Save_Atoms);  // never cleared by a file
  EXPECT_FLOAT_EQ(State.Random_Distortion, 0.5f);
}

TEST_F(OstrevanTest, ExtensionsDecideTheReaderAndAnUnknownOneIsRefused) {
  write("abc.cif",
        "data_x\n_cell_length_a 4\n_cell_length_b 4\n_cell_length_c 4\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 90\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1'\n");
  write("abc.xtd", SrTiO3_Xtd);
  write("DATA.XTD", SrTiO3_Xtd);
  // With no extension typed, the reader looks for a file itself. Both abc.cif and abc.xtd exist,
  // and the CIF is taken.
  State.File_Name = "abc";
  Read_Pattern_Input_File();
  EXPECT_EQ(State.File_Name, "abc.cif");
  // The extension is matched without regard to case.
  State.File_Name = "DATA.XTD";
  Read_Pattern_Input_File();
  EXPECT_EQ(State.Status, 0);
  EXPECT_EQ(Conditions.Title, "SrTiO3 test");
  // The limit reaches 10 degrees of two-theta past the end of the pattern: (120 + 10) / 2 = 65
  // degrees, so sin(65) / 1.56 = 0.581. Peaks centred just beyond the range can then still add
  // their tails.
  EXPECT_FLOAT_EQ(Conditions.Sinthl_Max, std::sin(65.0 * M_PI / 180.0) / 1.56);
  State.File_Name = "abc.txt";
  Read_Pattern_Input_File();
  EXPECT_EQ(State.Status, 1);
  // A blank name means that nothing was chosen and gives -1, apart from the 1 of a file that
  // cannot be used.
  State.File_Name = "  ";
  Read_Pattern_Input_File();
  EXPECT_EQ(State.Status, -1);
}

TEST_F(OstrevanTest, CancelledChoosersChangeNothingAndCodesTakeTheRightPoint) {
  State.File_Name = "kept.xtd";
  State.Code = "kept";
  // An empty optional stands for a chooser closed without a choice.
  EXPECT_FALSE(Select_Input_File(std::nullopt));
  EXPECT_FALSE(Write_Template_File(std::nullopt));
  EXPECT_EQ(State.File_Name, "kept.xtd");
  EXPECT_EQ(State.Code, "kept");
  // Writing the template also makes it the current input. The code drops the directory and the
  // last extension only, so "my.test.xtd" gives "my.test", not "my".
  ASSERT_TRUE(Write_Template_File((dir_ / "my.test.xtd").string()));
  EXPECT_EQ(State.File_Name, "my.test.xtd");
  EXPECT_EQ(State.Code, "my.test");
  EXPECT_EQ(State.Pattern_File, "my.test_ostrevan.dat");
  // Only the name is taken apart here; the test makes no file at this path.
  ASSERT_TRUE(Select_Input_File("/some/dir/my.test.xtd"));
  EXPECT_EQ(State.Code, "my.test");
}

TEST_F(OstrevanTest, WrittenKeywordFileReadsBackToTheSameModel) {
  ASSERT_TRUE(Write_Template_File((dir_ / "tmpl.xtd").string()));
  // No selection is needed before this read, as writing the template has already set the file
  // name.
  Read_Pattern_Input_File();
  ASSERT_EQ(State.Status, 0);
  EXPECT_EQ(Conditions.Title, "Powder diffraction pattern calculation for SrTiO3");
  ASSERT_EQ(Model.Atoms.Natoms, 3);
  // Change the model, write it under its code, read it back into a clean model.
  Conditions.Title = "Edited title";
  Conditions.Radiation = 0;
  Conditions.Lambda = 1.54059f;
  Conditions.U = 0.1f, Conditions.V = -0.05f, Conditions.W = 0.07f, Conditions.X = 0.002f;
  Conditions.Thmin = 5.0f, Conditions.Step = 0.02f, Conditions.Thmax = 100.0f;
  Conditions.Bkg = 12.5f, Conditions.Ls = 800.0f, Conditions.Gs = 900.0f;
  State.Super_Cell = true, State.N1 = 2, State.N2 = 3, State.N3 = 1, State.Random_Distortion = 0.125f;
  State.Save_Atoms = true, State.Reflection_List = true;
  Model.Atoms.Atom[2].X = {0.5f, 0.0f, 0.0f};
  Model.Atoms.Atom[2].Biso = 0.61f;
  // The file name comes from the code, "tmpl", so the template itself is overwritten.
  ASSERT_EQ(Write_Pattern_Input_File(), "tmpl.xtd");
  const Pattern_Conditions written = Conditions;
  const auto atoms = Model.Atoms;
  // All three globals are cleared. Otherwise a keyword missing from the file would go unnoticed,
  // because the old value would still be in place.
  Conditions = Pattern_Conditions{};
  State = Calculator_State{};
  Model = Pattern_Model{};
  open("tmpl.xtd");
  ASSERT_EQ(State.Status, 0);
  EXPECT_EQ(Conditions.Title, "Edited title");
  EXPECT_EQ(Conditions.Radiation, 0);
  // The list holds pairs of copies taken after the read, so each value read is set against the one
  // that was written.
  for (auto [a, b] : {std::pair{Conditions.Lambda, written.Lambda},
                      {Conditions.U, written.U},
                      {Conditions.V, written.V},
                      {Conditions.W, written.W},
                      {Conditions.X, written.X},
                      {Conditions.Thmin, written.Thmin},
                      {Conditions.Step, written.Step},
                      {Conditions.Thmax, written.Thmax},
                      {Conditions.Bkg, written.Bkg},
                      {Conditions.Ls, written.Ls},
                      {Conditions.Gs, written.Gs}})
    EXPECT_FLOAT_EQ(a, b);
  EXPECT_TRUE(State.Super_Cell && State.Save_Atoms && State.Reflection_List);
  EXPECT_EQ(std::tie(State.N1, State.N2, State.N3), std::make_tuple(2, 3, 1));
  EXPECT_FLOAT_EQ(State.Random_Distortion, 0.125f);
  EXPECT_FLOAT_EQ(Model.Cell.Lengths[0], 3.9f);
  EXPECT_EQ(Model.Spg.Multiplicity, 48);
  ASSERT_EQ(Model.Atoms.Natoms, 3);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(Model.Atoms.Atom[i].Label, atoms.Atom[i].Label);
    EXPECT_EQ(Model.Atoms.Atom[i].Chem, atoms.Atom[i].Chem);
    // The absolute tolerance covers the decimals of the written text; exact digits are the concern
    // of the next test.
    for (int k = 0; k < 3; ++k) EXPECT_NEAR(Model.Atoms.Atom[i].X[k], atoms.Atom[i].X[k], 1e-4);
    EXPECT_NEAR(Model.Atoms.Atom[i].Biso, atoms.Atom[i].Biso, 1e-4);
    EXPECT_NEAR(Model.Atoms.Atom[i].Occ, atoms.Atom[i].Occ, 1e-4);
  }
}

// A model given with more decimals than the fields show (a step of 0.025, an occupancy of 1/48, a
// beta of 105.125) is saved, and shown in the dialog, with the digits that give it back: the saved
// file reads back to the values held, the dialog read back unedited changes none, and a second
// save is the first.
TEST_F(OstrevanTest, ASaveKeepsTheValuesItWritesAndIsWrittenAgainTheSame) {
  write("fine.xtd",
        "Title  fine values\n"
        "Cell 3.905 3.90512 3.905 90 105.125 90\n"
        "Spgr P 1 2/m 1\n"
        "Jobtype   X-rays\n"
        "Lambda 1.540562\n"
        "Pattern 10 0.025 120.0625\n"
        "Backgd 12.3456\n"
        "Atom Sr Sr 0.5 0.5 0.5 0.41234 0.0208333333\n"
        "Atom O  O  0.5 0.0 0.0 0.53 0.0625\n"
        "Atom Ti Ti 0.0 0.0 0.654321 0.34 0.0208333333\n");
  open("fine.xtd");
  ASSERT_EQ(State.Status, 0);
  const Pattern_Conditions read = Conditions;
  const auto atoms = Model.Atoms;
  // The difference is relative to the value held, one part in a million. When that value is 0 the
  // bound is 0 too, so a coordinate of 0 must come back exactly.
  const auto same = [](float a, float b) { return std::fabs(a - b) <= 1e-6f * std::fabs(b); };
  const auto cell = Model.Cell;
  // Captures by reference, so each call looks at Model and Conditions as they are then and
  // compares them with the copies taken after the first read.
  const auto expect_held = [&] {
    for (int k = 0; k < 3; ++k) {
      EXPECT_PRED2(same, Model.Cell.Lengths[k], cell.Lengths[k]);
      EXPECT_PRED2(same, Model.Cell.Angles[k], cell.Angles[k]);
    }
    for (auto [a, b] : {std::pair{Conditions.Lambda, read.Lambda},
                        {Conditions.Step, read.Step},
                        {Conditions.Thmax, read.Thmax},
                        {Conditions.Bkg, read.Bkg}})
      EXPECT_PRED2(same, a, b);
    ASSERT_EQ(Model.Atoms.Natoms, 3);
    for (int i = 0; i < 3; ++i) {
      for (int k = 0; k < 3; ++k) EXPECT_PRED2(same, Model.Atoms.Atom[i].X[k], atoms.Atom[i].X[k]);
      EXPECT_PRED2(same, Model.Atoms.Atom[i].Biso, atoms.Atom[i].Biso);
      EXPECT_PRED2(same, Model.Atoms.Atom[i].Occ, atoms.Atom[i].Occ);
    }
  };
  EXPECT_FLOAT_EQ(read.Step, 0.025f);
  // Shows the model as text and reads that text straight back, as when the dialog is accepted
  // without an edit.
  Read_Model_Fields(Show_Model_Fields("."));
  ASSERT_EQ(State.Status, 0);
  expect_held();
  // The code is still "fine", so the save replaces the file that was read. Its lines are kept to
  // compare with the second save.
  ASSERT_EQ(Write_Pattern_Input_File(), "fine.xtd");
  const std::vector<std::string> first = lines_of("fine.xtd");
  open("fine.xtd");
  ASSERT_EQ(State.Status, 0);
  expect_held();
  ASSERT_EQ(Write_Pattern_Input_File(), "fine.xtd");
  EXPECT_EQ(lines_of("fine.xtd"), first);
  // Values the fields hold keep their columns.
  EXPECT_NE(std::find(first.begin(), first.end(),
                      "Atom        O   O        0.5000        0.0000        0.0000      0.5300      0.0625"),
            first.end());
}

TEST_F(OstrevanTest, ProfileGridCountsPointsAndRefusesConditionsThatBreakIt) {
  quellix::reflections::Reflection_List_Type none;
  // One pattern serves every call below, so points left over from an earlier success would show up
  // after a refusal.
  quellix::patterns::Diffraction_Pattern p;
  Pattern_Conditions c;
  c.Thmin = 10, c.Thmax = 20, c.Step = 0.05f;
  EXPECT_EQ(Calculate_Profile_Sum(c, none, p), "");
  // Both ends count: (20 - 10) / 0.05 + 1 = 201.
  EXPECT_EQ(p.n_points, 201);
  c.Step = 0.3f;
  Calculate_Profile_Sum(c, none, p);
  // A step that does not divide the range stops short of its end: 10 / 0.3 is 33.3, so there are
  // 34 points and the last lies at 10 + 33 * 0.3 = 19.9.
  EXPECT_EQ(p.n_points, 34);
  struct Bad {
    const char* what;
    float step, thmin, thmax, lambda, ls, w;
  };
  // Each row breaks one condition. At a two-theta of 180 degrees theta is 90, where the cosine is
  // 0 and the tangent has no finite value.
  const Bad bad[] = {
      {"step 0", 0, 10, 20, 1.56f, 4900, 0.12f},        {"step < 0", -1, 10, 20, 1.56f, 4900, 0.12f},
      {"max < min", 0.05f, 20, 10, 1.56f, 4900, 0.12f}, {"lambda 0", 0.05f, 10, 20, 0, 4900, 0.12f},
      {"size 0", 0.05f, 10, 20, 1.56f, 0, 0.12f},       {"2theta 180", 0.05f, 10, 180, 1.56f, 4900, 0.12f}};
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    Pattern_Conditions d;
    d.Step = b.step, d.Thmin = b.thmin, d.Thmax = b.thmax, d.Lambda = b.lambda, d.Ls = b.ls;
    // The returned text is the error, and an empty one means success. A refusal must also leave no
    // points, although the pattern held 34 before the first row.
    EXPECT_NE(Calculate_Profile_Sum(d, none, p), "");
    EXPECT_EQ(p.n_points, 0);
  }
  // A negative Gaussian width squared is refused at the reflection that meets it.
  quellix::reflections::Reflection_List_Type one;
  one.Nref = 1;
  one.Ref.resize(1);
  // S is sin(theta)/lambda, so with the default wavelength of 1.56 the sine is 0.2 * 1.56 = 0.312
  // and the peak lies near 36.4 degrees.
  one.Ref[0].H = {1, 0, 0}, one.Ref[0].Mult = 6, one.Ref[0].S = 0.2f, one.Ref[0].Fc = 1;
  Pattern_Conditions d;
  // W is the part of the squared Gaussian width that does not vary with angle, so -1 pulls the
  // whole sum below zero. The conditions look sound on their own; the fault appears only once a
  // reflection is reached.
  d.W = -1.0f;
  EXPECT_NE(Calculate_Profile_Sum(d, one, p).find("imaginary"), std::string::npos);
  EXPECT_EQ(p.n_points, 0);
}

TEST_F(OstrevanTest, IsolatedPeakSitsAtBraggAngleAndIntegratesToItsIntensity) {
  Pattern_Conditions c;
  c.Thmin = 10, c.Thmax = 100, c.Step = 0.005f, c.Scale = 0.02f;
  quellix::reflections::Reflection_List_Type one;
  one.Nref = 1;
  one.Ref.resize(1);
  // The sine is 0.25 * 1.56 = 0.39, which puts the peak near 45.9 degrees, well inside the range.
  one.Ref[0].Mult = 6, one.Ref[0].S = 0.25f, one.Ref[0].Fc = 3.0f;
  quellix::patterns::Diffraction_Pattern p;
  ASSERT_EQ(Calculate_Profile_Sum(c, one, p), "");
  const double theta = std::asin(0.25 * 1.56);
  // Multiplicity, scale, |F| squared and the Lorentz factor 0.5 / (cos(theta) sin(theta)^2). With
  // these numbers 6 * 0.02 * 9 * 0.5 = 0.54, divided by 0.140, is about 3.86. No polarisation term
  // enters, as the default radiation is neutrons.
  const double expected = 6 * 0.02 * 9.0 * 0.5 / (std::cos(theta) * std::sin(theta) * std::sin(theta));
  double sum = 0, peak = 0;
  int at = 0;
  for (int i = 0; i < p.n_points; ++i) {
    // The area is taken in degrees, each point standing for one step.
    sum += p.calc[i] * c.Step;
    if (p.calc[i] > peak) peak = p.calc[i], at = i;
  }
  // The top can fall between two grid points, so one step of error is allowed.
  EXPECT_NEAR(p.x[at], 2 * theta * 180 / M_PI, c.Step);
  EXPECT_NEAR(sum / expected, 1.0, 0.01);  // the window cuts a little of the Lorentzian tails
}

// Peak widths against the Thompson-Cox-Hastings formula (scripts/reference/make_ostrevan_width_reference.py,
// numpy): for each set of conditions, reflections from low to high angle, each calculated alone
// so that no tail of a neighbour widens it; the full width at half maximum is read off the
// calculated points.
TEST_F(OstrevanTest, IsolatedPeakWidthsFollowTheThompsonCoxHastingsFormula) {
  struct Peak {
    float s, two_theta;
    double fwhm;
  };
  std::vector<std::pair<Pattern_Conditions, std::vector<Peak>>> sets;
  // A "# conditions" line opens a new set, and the lines after it are the peaks of that set.
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/ostrevan/tch_widths.txt");
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    if (line.starts_with("# conditions")) {
      std::string hash, word, name;
      Pattern_Conditions c;
      // The order must match the header line of the reference file. The first three words are the
      // mark, the keyword and the set's name.
      words >> hash >> word >> name >> c.Lambda >> c.U >> c.V >> c.W >> c.X >> c.Ls >> c.Gs;
      c.Title = name;
      // These are not in the file. The fine step of 0.002 lets the half-height crossings be read
      // accurately, and the scale affects the height only.
      c.Thmin = 5.0f, c.Thmax = 160.0f, c.Step = 0.002f, c.Scale = 0.01f;
      sets.push_back({c, {}});
      continue;
    }
    int h, k, l;
    Peak p;
    double hg, hl, eta;
    // Every line other than a header must give all nine numbers, so a blank line or another
    // comment in the reference file fails the test. The widths of the two components and the
    // mixing are read only to get past them.
    ASSERT_TRUE(words >> h >> k >> l >> p.s >> p.two_theta >> hg >> hl >> p.fwhm >> eta) << line;
    ASSERT_FALSE(sets.empty());
    sets.back().second.push_back(p);
  }
  // Guards against a reference file that is missing or cut short, which would otherwise leave the
  // loops below with nothing to check.
  ASSERT_EQ(sets.size(), 3u);
  for (const auto& [c, peaks] : sets) {
    SCOPED_TRACE(c.Title);
    ASSERT_GE(peaks.size(), 5u);
    for (const Peak& peak : peaks) {
      SCOPED_TRACE(peak.two_theta);
      quellix::reflections::Reflection_List_Type one;
      one.Nref = 1;
      one.Ref.resize(1);
      // The indices are the same for every peak, as S alone gives the position. Multiplicity and
      // |F| scale the height, which the width at half maximum does not depend on.
      one.Ref[0].H = {1, 0, 0}, one.Ref[0].Mult = 2, one.Ref[0].S = peak.s, one.Ref[0].Fc = 5.0f;
      quellix::patterns::Diffraction_Pattern p;
      ASSERT_EQ(Calculate_Profile_Sum(c, one, p), "");
      // The highest point near the Bragg angle, then the half-maximum crossings either side,
      // interpolated linearly between points.
      const int centre = static_cast<int>(std::lround((peak.two_theta - c.Thmin) / c.Step));
      int top = centre;
      // Fifty points either way are 0.1 degree, enough to find the top without scanning the whole
      // pattern.
      for (int i = centre - 50; i <= centre + 50; ++i)
        if (p.calc[i] > p.calc[top]) top = i;
      EXPECT_LE(std::abs(p.x[top] - peak.two_theta), 2 * c.Step);
      const double half = 0.5 * p.calc[top];
      // Both indices walk outward and stop at the first point that is not above half height, so
      // each crossing lies between that point and its inner neighbour.
      int lo = top, hi = top;
      while (lo > 0 && p.calc[lo] > half) --lo;
      while (hi + 1 < p.n_points && p.calc[hi] > half) ++hi;
      // Starts at the point below half height and adds the fraction of a step at which the line to
      // the next point reaches it. With heights of 40 and 60 and a half height of 50 that is half
      // a step.
      const double left = p.x[lo] + (half - p.calc[lo]) / (p.calc[lo + 1] - p.calc[lo]) * c.Step;
      const double right = p.x[hi - 1] + (p.calc[hi - 1] - half) / (p.calc[hi - 1] - p.calc[hi]) * c.Step;
      // The ratio is tested, so narrow and broad peaks meet the same relative limit.
      EXPECT_NEAR((right - left) / peak.fwhm, 1.0, 2e-4) << "measured " << right - left << ", formula " << peak.fwhm;
    }
  }
}

// |F|^2 of every generated reflection against gemmi's, by radiation.
TEST_F(OstrevanTest, StructureFactorsAgreeWithGemmi) {
  struct Case {
    const char* name;
    const char* xtd;
    int radiation;
  };
  const Case cases[] = {{"srtio3_neutrons", SrTiO3_Xtd, 1},
                        {"srtio3_xrays", SrTiO3_Xtd, 0},
                        {"rutile_neutrons", Rutile_Xtd, 1},
                        {"rutile_xrays", Rutile_Xtd, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Keyed by the indices as the reference file lists them, none negative; the generated ones are
    // folded onto these below.
    std::map<std::tuple<int, int, int>, double> ref;
    std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/ostrevan/" + c.name + ".txt");
    for (int h, k, l; in >> h >> k >> l;) in >> ref[{h, k, l}];
    ASSERT_GT(ref.size(), 40u);
    write("s.xtd", c.xtd);
    State = Calculator_State{};
    open("s.xtd");
    ASSERT_EQ(State.Status, 0);
    // Set after the read, because both texts ask for neutrons while two of the cases need X-rays.
    Conditions.Radiation = c.radiation;
    Conditions.Lambda = 1.54059f;
    Conditions.Thmin = 5, Conditions.Thmax = 110;  // s up to sin(60)/1.54 = 0.562
    Calculate_Powder_Pattern();
    ASSERT_EQ(State.Status, 0);
    // Every lattice point of the reference's sphere is in the list through its multiplicity.
    int points = 0, covered = 0;
    for (const auto& [key, f2] : ref) {
      const auto [h, k, l] = key;
      // One reference entry stands for all sign changes of its indices: 1 1 0 for 2 * 2 * 1 = 4
      // points, 1 1 1 for 8.
      points += (h != 0 ? 2 : 1) * (k != 0 ? 2 : 1) * (l != 0 ? 2 : 1);
    }
    // The generated list reaches 0.562, further than the reference, so both loops stop at the same
    // S.
    for (const auto& r : Model.Reflections.Ref)
      if (r.S <= 0.549f) covered += r.Mult;
    EXPECT_EQ(covered, points);
    int compared = 0;
    for (const auto& r : Model.Reflections.Ref) {
      // Changing the sign of any index leaves |F| the same in these two groups, so absolute values
      // find the reference entry.
      const auto key = std::make_tuple(std::abs(r.H[0]), std::abs(r.H[1]), std::abs(r.H[2]));
      if (r.S > 0.549f) continue;
      ASSERT_TRUE(ref.count(key)) << r.H[0] << " " << r.H[1] << " " << r.H[2];
      const double f2 = static_cast<double>(r.Fc) * r.Fc;
      // The limit is relative above 1 and absolute below it: 0.04 for a value of 400, but 1e-4 for
      // one near 0, where a relative limit could not be met.
      EXPECT_NEAR(f2, ref[key], 1e-4 * std::max(1.0, ref[key])) << r.H[0] << " " << r.H[1] << " " << r.H[2];
      ++compared;
    }
    // The loop skips reflections beyond the limit, so this makes sure it did compare some.
    EXPECT_GT(compared, 10);
  }
}

// The same structure in both origin choices of a group with two: every reflection has the same
// |F| (in origin choice 1 the centre of symmetry lies away from the origin).
TEST_F(OstrevanTest, BothOriginChoicesGiveTheSameStructureFactors) {
  struct Case {
    const char* name;
    const char* origin_1;
    const char* origin_2;
  };
  // The second text is the first moved by a constant along each axis: by 1/8 for the spinel, where
  // 0.3875 becomes 0.2625, and by 1/4 for the other, where 0.35 becomes 0.1. A change to an atom
  // in one text needs the matching change in the other.
  const Case cases[] = {
      {"spinel",
       "Title spinel\nCell 8.08 8.08 8.08 90 90 90\nSpgr F d -3 m:1\n"
       "Atom Mg Mg 0.25 0.25 0.25 0.5 0.04167\nAtom Al Al 0.625 0.625 0.625 0.4 0.08333\n"
       "Atom O O 0.3875 0.3875 0.3875 0.7 0.16667\n",
       "Title spinel\nCell 8.08 8.08 8.08 90 90 90\nSpgr F d -3 m:2\n"
       "Atom Mg Mg 0.125 0.125 0.125 0.5 0.04167\nAtom Al Al 0.5 0.5 0.5 0.4 0.08333\n"
       "Atom O O 0.2625 0.2625 0.2625 0.7 0.16667\n"},
      {"Ag2O-like",
       "Title ag2o\nCell 4.72 4.72 4.72 90 90 90\nSpgr P n -3:1\n"
       "Atom Ag Ag 0.35 0.5 0.5 0.8 0.5\nAtom O1 O 0.25 0.25 0.25 1.1 0.16667\nAtom O2 O 0.5 0.5 0.5 0.9 0.08333\n",
       "Title ag2o\nCell 4.72 4.72 4.72 90 90 90\nSpgr P n -3:2\n"
       "Atom Ag Ag 0.1 0.25 0.25 0.8 0.5\nAtom O1 O 0.0 0.0 0.0 1.1 0.16667\nAtom O2 O 0.25 0.25 0.25 0.9 0.08333\n"},
  };
  for (const Case& c : cases)
    for (const int radiation : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (radiation ? " neutrons" : " X-rays"));
      // One table for each origin, keyed by the signed indices, so the two runs must also choose
      // the same reflection to stand for each group of equivalents.
      std::map<std::tuple<int, int, int>, float> fc[2];
      for (int origin = 0; origin < 2; ++origin) {
        write("s.xtd", std::string(origin == 0 ? c.origin_1 : c.origin_2) +
                           (radiation ? "Jobtype   neutrons\n" : "Jobtype   xrays\n"));
        State = Calculator_State{};
        open("s.xtd");
        ASSERT_EQ(State.Status, 0);
        // Set directly, so the result does not hang on the Jobtype line, which comes after the
        // atoms in the joined text.
        Conditions.Radiation = radiation;
        Conditions.Lambda = 1.54059f;
        Conditions.Thmin = 5, Conditions.Thmax = 110;
        Calculate_Powder_Pattern();
        ASSERT_EQ(State.Status, 0);
        for (const auto& r : Model.Reflections.Ref) fc[origin][{r.H[0], r.H[1], r.H[2]}] = r.Fc;
      }
      ASSERT_GT(fc[0].size(), 10u);
      // Equal sizes, together with each key of one table being found in the other, mean that the
      // two lists are the same.
      ASSERT_EQ(fc[0].size(), fc[1].size());
      float largest = 0.0f;
      for (const auto& [h, f] : fc[1]) largest = std::max(largest, f);
      for (const auto& [h, f] : fc[1]) {
        ASSERT_TRUE(fc[0].count(h));
        // The limit is a fraction of the strongest |F|, because reflections that nearly cancel
        // carry rounding as large as themselves.
        EXPECT_NEAR(fc[0][h], f, 1e-4f * largest) << std::get<0>(h) << " " << std::get<1>(h) << " " << std::get<2>(h);
      }
    }
}

TEST_F(OstrevanTest, PatternFileReadsBackPointForPointThroughTheFreeFormatReader) {
  write("sto.xtd", SrTiO3_Xtd);
  open("sto.xtd");
  Conditions.Step = 0.07f;  // does not divide the range 10..120
  Calculate_Powder_Pattern();
  ASSERT_EQ(State.Status, 0);
  ASSERT_EQ(State.Pattern_File, "sto_ostrevan.dat");
  const auto lines = lines_of("sto_ostrevan.dat");
  ASSERT_GT(lines.size(), 3u);
  // The first line carries the title and the default wavelength and sizes behind an exclamation
  // mark.
  EXPECT_EQ(lines[0].rfind("!SrTiO3 test => lambda,Ls,Gs:  1.5600 4900.0 4900.0", 0), 0u);
  const int n = Model.Pattern.n_points;
  // 110 / 0.07 is 1571.4, so there are 1572 points. The 0.02 beyond 1 keeps a quotient that rounds
  // just below a whole number from losing its last point.
  EXPECT_EQ(n, static_cast<int>(110 / 0.07f + 1.02f));
  // Two heading lines, then eight intensities to a line with the last one possibly short: (1572 +
  // 7) / 8 = 197, so 199 lines in all.
  EXPECT_EQ(lines.size(), 2u + (n + 7) / 8);
  int unit = quellix::patterns::Open_Pattern_Input("sto_ostrevan.dat", "");
  ASSERT_GT(unit, 0);
  quellix::patterns::Diffraction_Pattern back;
  quellix::patterns::Read_Pattern_Free(unit, back);
  // The unit belongs to the caller; the reader does not close it here.
  quellix::system::Close_Unit(unit);
  ASSERT_EQ(back.n_points, n);
  // Samples every 97th point. The last point is tested separately below, as an error in the count
  // or in the short last line would show there.
  for (int i = 0; i < n; i += 97) {
    EXPECT_NEAR(back.x[i], Model.Pattern.x[i], 2e-3);
    // The file holds the calculated intensity plus the default background of 20, while calc in the
    // model stays without it.
    EXPECT_NEAR(back.y[i], Model.Pattern.calc[i] + 20.0f, 1e-4 * std::max(1.0f, back.y[i]));
  }
  EXPECT_NEAR(back.y[n - 1], Model.Pattern.calc[n - 1] + 20.0f, 1e-3);
  // The listing ends with the maximum sin(theta)/lambda when no reflection list is asked for.
  const auto listing = lines_of("sto.powder");
  ASSERT_FALSE(listing.empty());
  EXPECT_EQ(listing.back().rfind(" => Maximum sin(Theta)/Lambda (for generating reflections): ", 0), 0u);
  // The calculation adds the radiation to the title held in Conditions, so the title is no longer
  // the one read from the file.
  EXPECT_EQ(Conditions.Title, "SrTiO3 test; NEUTRONS: ");
}

// The pattern file's range and intensities read back to a millionth of themselves through the
// free-format reader, and the file written from the pattern read back is the same text: a step
// of 0.00125 was written 0.0013, which gave the reader another count of points, and intensities
// below 0.00005 were written 0.
TEST_F(OstrevanTest, PatternFileOfSmallValuesAndAFineStepReadsBackAndWritesAgainUnchanged) {
  // Twelve values from 1e-7 to above 1e5, one of them negative, so that no fixed number of
  // decimals could hold them all. They also fill one line of eight and start a second.
  const std::vector<float> calc = {0.00004f, 0.00125f, 1.0e-7f,   123456.789f, -0.0035f, 0.25f,
                                   3.0e-5f,  12.5f,    0.012345f, 98765.4f,    2.0e-6f,  7.0f};
  const int n = static_cast<int>(calc.size());
  quellix::patterns::Diffraction_Pattern p;
  quellix::patterns::Allocate_Diffraction_Pattern(p, n);
  p.n_points = n;
  p.step = 0.00125f;
  for (int i = 0; i < n; ++i) p.x[i] = 10.0f + static_cast<float>(i) * p.step, p.calc[i] = calc[i];
  p.title = "small values";
  // With a background of 0 the intensities read back can be compared with calc directly.
  ASSERT_TRUE(Write_Pattern_File("w.dat", p, 0.0f));
  const auto first = lines_of("w.dat");
  quellix::patterns::Diffraction_Pattern back;
  int unit = quellix::patterns::Open_Pattern_Input("w.dat", "");
  ASSERT_GT(unit, 0);
  quellix::patterns::Read_Pattern_Free(unit, back);
  quellix::system::Close_Unit(unit);
  // The reader reports failure through a global flag and message, so the flag is tested before the
  // points are used.
  ASSERT_FALSE(quellix::patterns::Pattern_Error) << quellix::patterns::Pattern_Error_Message;
  ASSERT_EQ(back.n_points, n);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(back.x[i], p.x[i], 1e-6f * p.x[i]) << i;
    EXPECT_NEAR(back.y[i], calc[i], 1e-6f * std::fabs(calc[i])) << i;
  }
  // The reader fills y while the writer takes calc, so the values are moved across. The title is
  // set again because it is part of the text being compared.
  back.calc = back.y;
  back.title = p.title;
  ASSERT_TRUE(Write_Pattern_File("again.dat", back, 0.0f));
  EXPECT_EQ(lines_of("again.dat"), first);

  // A calculation on that step writes the file of its points.
  write("sto.xtd", SrTiO3_Xtd);
  open("sto.xtd");
  // A short range keeps the fine step cheap: 0.05 / 0.00125 + 1 is 41 points.
  Conditions.Thmin = 10.0f, Conditions.Step = 0.00125f, Conditions.Thmax = 10.05f;
  Calculate_Powder_Pattern();
  ASSERT_EQ(State.Status, 0);
  unit = quellix::patterns::Open_Pattern_Input("sto_ostrevan.dat", "");
  ASSERT_GT(unit, 0);
  quellix::patterns::Read_Pattern_Free(unit, back);
  quellix::system::Close_Unit(unit);
  ASSERT_FALSE(quellix::patterns::Pattern_Error) << quellix::patterns::Pattern_Error_Message;
  EXPECT_EQ(back.n_points, Model.Pattern.n_points);
  EXPECT_FLOAT_EQ(back.step, 0.00125f);
}

TEST_F(OstrevanTest, UnknownGroupOrImpossibleCellIsReportedAndNothingIsWritten) {
  // The first text names an unknown group with a good cell, the second a known group with edges of
  // 0.
  for (const char* xtd : {"Cell 3.9 3.9 3.9 90 90 90\nSpgr Q 9 z\nAtom Sr Sr 0 0 0 0.4 1\n",
                          "Cell 0 0 0 90 90 90\nSpgr P m -3 m\nAtom Sr Sr 0 0 0 0.4 1\n"}) {
    SCOPED_TRACE(xtd);
    write("bad.xtd", xtd);
    State = Calculator_State{};
    Model = Pattern_Model{};
    // The name and code are set by hand instead of through the helper. The code is what the names
    // of the two output files checked below would be built from.
    State.File_Name = "bad.xtd";
    State.Code = "bad";
    Read_Pattern_Input_File();
    // The fault may be caught by the read or by the calculation. The test accepts either, provided
    // the status ends at 1 and no file appears.
    if (State.Status == 0) Calculate_Powder_Pattern();
    EXPECT_EQ(State.Status, 1);
    EXPECT_FALSE(fs::exists("bad_ostrevan.dat"));
    EXPECT_FALSE(fs::exists("bad.powder"));
  }
  write("sto.xtd", SrTiO3_Xtd);
  open("sto.xtd");
  // The model itself is good this time, so the refusal has to come from the calculation, before it
  // opens the pattern file.
  Conditions.Step = 0.0f;
  Calculate_Powder_Pattern();
  EXPECT_EQ(State.Status, 1);
  EXPECT_FALSE(fs::exists("sto_ostrevan.dat"));
}

TEST_F(OstrevanTest, SuperCellWithoutDistortionGivesEightTimesTheUnitCellPattern) {
  write("sto.xtd", SrTiO3_Xtd);
  open("sto.xtd");
  Conditions.Thmax = 90;
  Calculate_Powder_Pattern();
  ASSERT_EQ(State.Status, 0);
  // Copied, because the second calculation overwrites the model's pattern.
  const auto unit_pattern = Model.Pattern.calc;
  // With no distortion the eight cells are exact copies, so reflections of the large cell that the
  // small one lacks must cancel.
  State.Super_Cell = true, State.N1 = State.N2 = State.N3 = 2, State.Random_Distortion = 0;
  // The argument seeds the random displacements, which keeps the run repeatable.
  Calculate_Powder_Pattern(7u);
  ASSERT_EQ(State.Status, 0);
  // The unit cell holds one Sr, one Ti and three O, so 2 * 2 * 2 cells give 40 atoms.
  ASSERT_EQ(Model.Work_Atoms.Natoms, 8 * 5);
  EXPECT_EQ(Model.Work_Atoms.Atom[0].Label, "Sr_000000");
  // The three pairs of digits are the cell's indices counted from 0, so the last atom belongs to
  // cell 1, 1, 1.
  EXPECT_EQ(Model.Work_Atoms.Atom[39].Label.rfind("O_010101", 0), 0u);
  ASSERT_EQ(Model.Pattern.calc.size(), unit_pattern.size());
  double peak = 0;
  for (float v : unit_pattern) peak = std::max<double>(peak, v);
  // The limit is a share of the strongest peak of the large cell, so rounding between peaks, where
  // the intensity is near 0, does not fail the test.
  for (std::size_t i = 0; i < unit_pattern.size(); ++i)
    ASSERT_NEAR(Model.Pattern.calc[i], 8.0 * unit_pattern[i], 2e-4 * 8 * peak) << "point " << i;
}

TEST_F(OstrevanTest, SuperCellLabelsKeepLargeIndicesAndCountsPastTheBoundAreRefused) {
  const std::vector<quellix::Vec3f> pos{{0, 0, 0}};
  const std::vector<float> b{0.5f}, o{1.0f};
  const std::vector<std::string> s{"Fe  "};
  quellix::atoms::Atom_List_Type list;
  // 101 * 1 * 2 cells of one atom give 202 atoms.
  ASSERT_EQ(Generate_Super_Cell_Atoms(pos, b, o, s, 101, 1, 2, {0.01f, 0.01f, 0.01f}, list, 3u), 202);
  // Two digits are a minimum, not a limit: indices 100, 0 and 1 give 100, 00 and 01. The label
  // drops the blanks that pad the symbol, while the scattering symbol keeps them.
  EXPECT_EQ(list.Atom.back().Label, "Fe_1000001");
  EXPECT_EQ(list.Atom.back().Sfac_Symbol, "Fe  ");
  // Along the second axis there is a single cell and the atom starts at 0, so this coordinate is
  // the displacement alone. The 1e-6 allows for float rounding.
  for (const auto& a : list.Atom) {
    EXPECT_GE(a.X[1], -0.01f - 1e-6f);
    EXPECT_LE(a.X[1], 0.01f + 1e-6f);
  }
  const std::vector<quellix::Vec3f> many(1000, quellix::Vec3f{0, 0, 0});
  const std::vector<float> mb(1000, 0.5f), mo(1000, 1.0f);
  const std::vector<std::string> ms(1000, "O   ");
  // 1000 * 200 * 200 * 200 is 8e9 atoms, more than a 32-bit int can count. The call answers -1 and
  // leaves the list of 202 atoms as it was.
  EXPECT_EQ(Generate_Super_Cell_Atoms(many, mb, mo, ms, 200, 200, 200, {0, 0, 0}, list, 1u), -1);
  EXPECT_EQ(list.Natoms, 202);
}

TEST_F(OstrevanTest, SpecialPositionsExpandWithTheirMultiplicity) {
  write("sto.xtd", SrTiO3_Xtd);
  open("sto.xtd");
  std::vector<quellix::Vec3f> pos;
  std::vector<float> b, o;
  std::vector<std::string> s;
  Expand_Cell_Contents(Model.Atoms, Model.Spg, pos, b, o, s);
  // Symmetry copies that fall on the same place are counted once: 1 Sr, 1 Ti and 3 O instead of 48
  // of each.
  ASSERT_EQ(pos.size(), 5u);
  EXPECT_EQ(s[4], "O   ");
  // The occupancy is turned back into that of a full site: 0.0208333 * 48 / 1 and 0.0625 * 48 / 3
  // are both 1.
  for (float v : o) EXPECT_NEAR(v, 1.0f, 1e-5);
}

}  // namespace

namespace {

TEST_F(OstrevanTest, PlotterStartsFromTheSuiteDirectoryOnAnExistingPatternFileOnly) {
  std::vector<std::vector<std::string>> started;
  std::vector<std::string> shown;
  // The hooks record the calls in place of starting a program or opening a window. They hold
  // references to the two local vectors, so they must not outlive this test.
  Hooks.Start_Program = [&](const std::vector<std::string>& argv) { started.push_back(argv); };
  Hooks.Show_Text_File = [&](const std::string& title, const std::string& file) {
    shown.push_back(title + "|" + file);
  };
  setenv("TARNVALE", "/opt/suite", 1);
  State.Pattern_File = "p q.dat";  // a blank in the name stays inside one argument
  // The pattern file is not there yet. The count of one start further down shows that this call
  // launched nothing.
  EXPECT_FALSE(Show_Pattern_In_Plotter());
  write("p q.dat", "!x\n");
  EXPECT_TRUE(Show_Pattern_In_Plotter());
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], (std::vector<std::string>{"/opt/suite/vistrell-2006", "p q.dat"}));
  // The variable belongs to the whole process, so it is removed again; without it the command is
  // the bare program name.
  unsetenv("TARNVALE");
  EXPECT_EQ(Plotter_Command("a.dat"), (std::vector<std::string>{"vistrell-2006", "a.dat"}));
  State.Code = "abc";
  // The listing's name is built from the code, and it too must exist before anything is shown.
  EXPECT_FALSE(View_Pattern_Listing());
  write("abc.powder", "listing\n");
  EXPECT_TRUE(View_Pattern_Listing());
  EXPECT_EQ(shown, (std::vector<std::string>{"Ostrevan Text Editor|abc.powder"}));
  // SetUp does not reset the hooks, so they are cleared here, before the vectors they refer to are
  // destroyed.
  Hooks = Viewer_Hooks{};
}

}  // namespace
