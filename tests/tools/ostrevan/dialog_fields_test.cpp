// The calculator's dialog texts: the model shown and read back, the pattern file name rules, the
// atom table of a large model, and one message per group of unreadable fields.
#include "dialog_fields.h"

#include <gtest/gtest.h>

#include "pattern_calculator.h"
#include "spacegroups/set_spacegroup.h"

using namespace ostrevan;

namespace {

// Reading and showing work on the global Conditions, State and Model, not on an object the test
// owns, so whatever one read leaves behind is there for the next unless it is reset.
class DialogFieldsTest : public ::testing::Test {
 protected:
  // The defaults go in last, since the three assignments before them would wipe them. The table
  // test also calls this by hand, to start each case fresh.
  void SetUp() override {
    Conditions = Pattern_Conditions{};
    State = Calculator_State{};
    Model = Pattern_Model{};
    Set_Default_Conditions();
  }
  // A filled dialog: rutile-like cell, two atoms.
  static Dialog_Fields filled() {
    Dialog_Fields f;
    f.Title = "typed title";
    f.Space_Group = "P 42/m n m";
    // Three edges, then three angles. Range below holds the first angle, the step and the last
    // angle, in that order.
    f.Cell = {"4.594", "4.594", "2.959", "90", "90", "90"};
    f.Radiation = 0;
    f.Lambda = "1.54059";
    f.UVWX = {"0.1", "-0.05", "0.07", "0.002"};
    f.Range = {"5", "0.02", "100"};
    f.Background = "12.5";
    f.Ls = "800";
    f.Gs = "900";
    f.Number_Of_Atoms = "2";
    // A row is label, element, x, y, z, B and occupancy. The count typed above must not exceed the
    // rows given here.
    f.Atoms = {{"Ti1", "Ti", "0", "0", "0", "0.4", "0.125"}, {"O1", "O", "0.3049", "0.3049", "0", "0.6", "0.25"}};
    f.Pattern_File = "res";
    return f;
  }
};

TEST_F(DialogFieldsTest, FieldsReadIntoTheModelAndShowBackUnchanged) {
  Read_Model_Fields(filled());
  ASSERT_EQ(State.Status, 0);
  EXPECT_EQ(Model.Spg.Multiplicity, 16);
  EXPECT_EQ(Conditions.Radiation, 0);
  EXPECT_FLOAT_EQ(Conditions.Lambda, 1.54059f);
  EXPECT_FLOAT_EQ(Conditions.Thmax, 100.0f);
  // This limit is derived, not typed, so the read has to renew it whenever wavelength or range
  // changes.
  EXPECT_FLOAT_EQ(Conditions.Sinthl_Max, Max_Sinthl(Conditions));
  ASSERT_EQ(Model.Atoms.Natoms, 2);
  EXPECT_EQ(Model.Atoms.Atom[1].Sfac_Symbol, "O");
  const Dialog_Fields shown = Show_Model_Fields("/work");
  EXPECT_EQ(shown.Space_Group.substr(0, 4), "P 42");
  EXPECT_EQ(shown.Cell[0], "4.59400");
  EXPECT_EQ(shown.Cell[5], "90.000");
  EXPECT_EQ(shown.Range[1], "0.0200");
  EXPECT_EQ(shown.Atoms[1][2], "0.3049");
  EXPECT_EQ(shown.Pattern_File, "res.dat");
  EXPECT_EQ(shown.Work_Directory, "/work");
  // A copy, because the second read overwrites Model.
  const auto before = Model.Atoms;
  Read_Model_Fields(shown);
  ASSERT_EQ(State.Status, 0);
  EXPECT_FLOAT_EQ(Model.Atoms.Atom[1].X[0], before.Atom[1].X[0]);
  EXPECT_FLOAT_EQ(Conditions.U, 0.1f);
}

TEST_F(DialogFieldsTest, PatternFileNamesGetTheirExtension) {
  // A name that already has an extension is kept, a bare one gains .dat, and an empty one is built
  // from the code: "abc" gives "abc_ostrevan.dat".
  const std::pair<const char*, const char*> cases[] = {
      {"res.dat.old", "res.dat.old"}, {"res", "res.dat"}, {"", "abc_ostrevan.dat"}};
  for (const auto& [typed, kept] : cases) {
    State.Code = "abc";
    Dialog_Fields f = filled();
    f.Pattern_File = typed;
    Read_Model_Fields(f);
    EXPECT_EQ(State.Pattern_File, kept) << typed;
  }
}

TEST_F(DialogFieldsTest, EveryAtomOfALargeModelHasItsRowAndReadsBack) {
  Read_Model_Fields(filled());
  // The vector's size and Natoms are separate, so both are raised. The new entries are copies of
  // the first atom.
  Model.Atoms.Atom.resize(120, Model.Atoms.Atom[0]);
  Model.Atoms.Natoms = 120;
  Model.Atoms.Atom[119].Label = "last";
  const Dialog_Fields shown = Show_Model_Fields(".");
  EXPECT_EQ(Atom_Table_Rows(120), 120);
  // The table has at least five rows, however few the atoms.
  EXPECT_EQ(Atom_Table_Rows(3), 5);
  ASSERT_EQ(shown.Atoms.size(), 120u);
  Read_Model_Fields(shown);
  ASSERT_EQ(State.Status, 0);
  ASSERT_EQ(Model.Atoms.Natoms, 120);
  EXPECT_EQ(Model.Atoms.Atom[119].Label, "last");
}

TEST_F(DialogFieldsTest, AnUnreadableGroupStopsTheReadWithItsStatus) {
  struct Case {
    const char* what;
    void (*spoil)(Dialog_Fields&);
  };
  // Each case spoils one group of an otherwise good dialog. Angles of 60, 60 and 150 make no cell
  // because 60 + 60 is less than 150.
  const Case cases[] = {
      {"unknown group", [](Dialog_Fields& f) { f.Space_Group = "Q 9 z"; }},
      {"cell text", [](Dialog_Fields& f) { f.Cell[2] = "abc"; }},
      {"zero cell", [](Dialog_Fields& f) { f.Cell[0] = "0"; }},
      {"edge beyond a million angstroms", [](Dialog_Fields& f) { f.Cell[1] = "1e7"; }},
      {"angles that make no cell", [](Dialog_Fields& f) { f.Cell = {"4.594", "4.594", "2.959", "60", "60", "150"}; }},
      {"huge multiplier", [](Dialog_Fields& f) { f.Super_Cell = true, f.Distortion = "0.1", f.N[0] = "1e30"; }},
      {"no atoms", [](Dialog_Fields& f) { f.Number_Of_Atoms = "0"; }},
      {"atom text", [](Dialog_Fields& f) { f.Atoms[1][3] = "y"; }},
      {"more atoms than rows", [](Dialog_Fields& f) { f.Number_Of_Atoms = "3"; }},
      {"wavelength", [](Dialog_Fields& f) { f.Lambda = ""; }},
      {"range", [](Dialog_Fields& f) { f.Range[1] = "-1"; }},
      {"sizes", [](Dialog_Fields& f) { f.Gs = "nan"; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Without this the status 1 of the previous case would let the next one pass unread.
    SetUp();
    Dialog_Fields f = filled();
    c.spoil(f);
    Read_Model_Fields(f);
    EXPECT_EQ(State.Status, 1);
  }
  // Angles that make no cell, typed after a cell that was read, are refused as well: the record
  // kept the metric and the volume of the cell before them, and passed.
  const std::array<std::string, 3> no_cells[] = {{"60", "60", "150"}, {"120", "120", "120"}};
  for (const auto& angles : no_cells) {
    SCOPED_TRACE(angles[2]);
    SetUp();
    Read_Model_Fields(filled());
    ASSERT_EQ(State.Status, 0);
    Dialog_Fields after = filled();
    for (int i = 0; i < 3; ++i) after.Cell[i + 3] = angles[i];
    Read_Model_Fields(after);
    EXPECT_EQ(State.Status, 1);
  }
  // A cleared super-cell box keeps the save-atoms flag.
  State.Save_Atoms = true;
  Dialog_Fields f = filled();
  f.Save_Atoms = false;
  Read_Model_Fields(f);
  // The loop above ended with status 1, so this also shows that a good read clears it.
  EXPECT_EQ(State.Status, 0);
  EXPECT_TRUE(State.Save_Atoms);
}

}  // namespace
