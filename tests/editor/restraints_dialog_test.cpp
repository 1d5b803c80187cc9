// The Restraints dialog without its window: the rotation-part menu against the library's
// rotation matrices, the file an OK without edit writes, soft constraints typed for a phase
// read back through the control-file reader, the messages of unusable cells (the page left
// unstored), limits and linear restraints with their variable lists, the tabs of a moment-only
// phase, and the phase field storing the phase left.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "code_cells.h"
#include "code_groups.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "restraints_dialog.h"
#include "base/run_arrays.h"
#include "spacegroups/point_rotations.h"

namespace tarnvale::editor {
namespace {

// Besides naming the data files its examples need, the fixture holds the two steps the tests
// share: a round trip through the written control file, and the search for a variable's entry
// number in the dialog's list.
class Restraints_Dialog : public testing_support::Editor_Directory {
 protected:
  Restraints_Dialog() { example_data_ = {{"pnma_x.dat", "pnma_n.dat", "mix_x.dat", "mag_k.dat", "pbso4.dat"}, {}}; }
  // Values compared after this call have passed through the file writer and the reader, so digits
  // or settings that the file does not carry are gone. A failed ASSERT leaves only this helper;
  // the calling test goes on with its next line.
  void Save_And_Reload() {
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back());
  }
  // Returns the entry number counted from 1, as the rows' Variable cells hold it, and 0 when
  // nothing matches. The blank first entry is number 1, so a usable variable gives 2 or more.
  // Padding blanks are cut before comparing, and "X_Pb" also finds "X_Pb_ph1".
  static int Entry_Named(const Restraints_Controls& c, const std::string& name) {
    for (std::size_t e = 0; e < c.Variables.size(); ++e) {
      std::string v = c.Variables[e];
      while (!v.empty() && v.back() == ' ') v.pop_back();
      if (v == name || v == name + "_ph1") return static_cast<int>(e) + 1;
    }
    return 0;
  }
};

// "( x-y,   -y,-z)" as a matrix: each component a sum of signed x, y, z.
quellix::Mat3i Parse_Rotation(const std::string& text) {
  // The matrix must start at zero because terms are added into it. "(-x+y,-x  , z)" gives the rows
  // -1 1 0, then -1 0 0, then 0 0 1.
  quellix::Mat3i m{};
  std::string s;
  for (char ch : text)
    if (ch != ' ' && ch != '(' && ch != ')') s += ch;
  int row = 0, sign = 1;
  for (char ch : s) {
    if (ch == ',') {
      ++row;
      sign = 1;
    } else if (ch == '-') {
      sign = -1;
    } else if (ch == '+') {
      sign = 1;
    } else {
      // 'x', 'y' and 'z' become columns 0, 1 and 2, so the text may hold no other letters or
      // digits. The sign returns to plus after each term, which lets a term without a sign count
      // as positive.
      m[row][ch - 'x'] += sign;
      sign = 1;
    }
  }
  return m;
}

TEST(Restraints_Rotation_Menu, Entries_Operators_And_Matrices) {
  // Entry numbers count from 1 while the vector counts from 0: the headings at menu[1] and
  // menu[26] are entries 2 and 27, and entry e has its text in menu[e - 1].
  const auto& menu = Rotation_Menu();
  ASSERT_EQ(static_cast<int>(menu.size()), Rotation_Menu_Entries);
  EXPECT_EQ(menu[0], "");
  EXPECT_EQ(menu[1], "Non-Hexagonal Frames");
  EXPECT_EQ(menu[26], "Hexagonal Frames");
  for (int op = 1; op <= 36; ++op) {
    const int e = Rotation_Entry(op);
    EXPECT_EQ(Rotation_Operator(e), op);
    // The sign of an operator has no entry of its own: -27 and 27 share one, and the dialog's
    // separate C tick carries the minus.
    EXPECT_EQ(Rotation_Entry(-op), e);
    // The menu's texts stand for the library's rotation matrices 1..36.
    EXPECT_EQ(Parse_Rotation(menu[e - 1]), quellix::spacegroups::Point_Rotation_Matrices[op - 1]) << op;
  }
  EXPECT_EQ(menu[Rotation_Entry(27) - 1], "(-x+y,-x  , z)");
  // Entry 1 is the blank and entries 2 and 27 are headings. They can be picked in the menu but
  // stand for no operator, which 0 reports.
  for (int e : {1, 2, 27, 40, 0, -3}) EXPECT_EQ(Rotation_Operator(e), 0) << e;
  // An operator outside 1 to 36 falls back to the blank entry 1, so a row showing it is refused on
  // OK until a rotation is chosen.
  for (int op : {0, 37, -99}) EXPECT_EQ(Rotation_Entry(op), 1) << op;
  EXPECT_EQ(Relation_Row_Label(1), "Relation #1");
  EXPECT_EQ(Relation_Row_Label(12), "Relation #12");
}

TEST_F(Restraints_Dialog, Group_Lists_Name_Every_Coded_Value) {
  Load_Example("pnma_x");
  // A background point beyond slot 300 is listed and found again from its name.
  PCR_Patterns[1].GLB_Code[390] = 71.0f;
  // The count comes after the code is set and before the list is read, so that the new code at
  // slot 390 is in the list.
  Count_Codes_In_Group("glb");
  const auto list = Group_Parameter_List("glb");
  const int globals = list.Last();
  ASSERT_GE(globals, 1);
  bool found = false;
  for (int e = 1; e <= globals; ++e) {
    EXPECT_EQ(list[e].size(), 20u);
    // The pointer is compared further down, not the code's value: the name must lead back to the
    // very slot it was made from, as another parameter could hold an equal code.
    const float* code = Parameter_Code(list[e]);
    ASSERT_NE(code, nullptr) << list[e];
    found = found || code == &PCR_Patterns[1].GLB_Code[390];
  }
  EXPECT_TRUE(found);
  Count_Codes_In_Group("xl");
  const int atomic = Group_Parameter_List("xl").Last();
  EXPECT_GT(atomic, 0);
  // Text following the name, here "Factor:  2.0", must not disturb the lookup of the parameter
  // number.
  for (int e = 1; e <= atomic; ++e) EXPECT_GT(Parameter_Number_Of(Group_Parameter_List("xl")[e] + "Factor:  2.0"), 0);
  EXPECT_EQ(Parameter_Code("No_Such_Name"), nullptr);
  EXPECT_EQ(Parameter_Code("   "), nullptr);
  Free_Group_Parameter_Lists();
  // A known group that has been freed still has a list, whose last entry is 0. An unknown group
  // such as "zz" gives an empty list instead.
  EXPECT_EQ(Group_Parameter_List("glb").Last(), 0);
  EXPECT_TRUE(Group_Parameter_List("zz").empty());
}

TEST_F(Restraints_Dialog, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_x", "mix_x", "mag_k", "sa_p21", "sa_mag", "sa_mag_mc"}) {
    Load_Example(example);
    // The file is written once before the comparison, so both texts come from the same writer and
    // differences in layout from the shipped example do not count.
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    Restraints_Controls c = Open_Restraints();
    EXPECT_EQ(Store_Restraints(c), "") << example;
    // Changing the phase stores the page being left, so walking through the phases puts their
    // pages through a store. The last phase is never left and needs the Store_Restraints call
    // after the loop.
    for (int j = 2; j <= PCR.Nph; ++j) EXPECT_EQ(Restraints_Phase_Changed(c, j), "") << example;
    EXPECT_EQ(Store_Restraints(c), "") << example;
    Close_Restraints();
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Restraints_Dialog, Limits_Shown_Stored_And_Reset_By_A_New_Count) {
  Load_Example("sa_p21");
  Restraints_Controls c = Open_Restraints();
  ASSERT_GE(c.Nre, 3);
  EXPECT_TRUE(c.Limits_Grid);
  EXPECT_GT(c.Limit_Capacity, 3);
  EXPECT_EQ(c.Variables[0], std::string(20, ' '));
  const Restraint_Limit_Row& first = c.Limits[1];
  ASSERT_GE(first.Variable, 2);
  // Variable is an entry number counted from 1, hence the subtraction before indexing the list.
  std::string name = c.Variables[first.Variable - 1];
  EXPECT_EQ(name.substr(0, 4), "X_Pb");
  EXPECT_EQ(first.Low, "0.00000");
  EXPECT_EQ(first.High, "1.00000");
  EXPECT_EQ(first.Step, "0.10000");
  EXPECT_TRUE(first.Boundary);
  // A new count: every row's variable back to the blank entry, and a blank one is refused.
  const int rows = c.Nre;
  EXPECT_EQ(Restraints_Count_Changed(c, Restraint_Count::Limits, rows + 1), "");
  // The reset covers the rows that were already filled, not only the added one. A caller therefore
  // sets the count first and fills the rows afterwards.
  for (int r = 1; r <= rows + 1; ++r) EXPECT_EQ(c.Limits[r].Variable, 1) << r;
  EXPECT_EQ(Store_Restraints(c), "There are some fields undefined");
  EXPECT_EQ(PCR.Nre, rows);
  // A count above the capacity returns a message and leaves the count as it was, which is still
  // rows + 1 from the change before.
  EXPECT_NE(Restraints_Count_Changed(c, Restraint_Count::Limits, c.Limit_Capacity + 1), "");
  EXPECT_EQ(c.Nre, rows + 1);
  // Row 1 limits Z_Pb from -0.5 to 0.5 with step -0.2 (the search starts at its value).
  Restraints_Count_Changed(c, Restraint_Count::Limits, 1);
  const int z = Entry_Named(c, "Z_Pb");
  ASSERT_GT(z, 1);
  c.Limits[1] = Restraint_Limit_Row{z, "-0.5", "0.5", "-0.2", false};
  ASSERT_EQ(Store_Restraints(c), "");
  Close_Restraints();
  Save_And_Reload();
  ASSERT_EQ(PCR.Nre, 1);
  const Refined_Params_Type& rp = Refined_Params;
  // The limits are looked up under the number that ILI holds for row 1, while DVX, VX and JPOUT
  // are read at index 1 directly.
  const int n = rp.ILI[1];
  EXPECT_FLOAT_EQ(rp.VLIM1[n], -0.5f);
  EXPECT_FLOAT_EQ(rp.VLIM2[n], 0.5f);
  // The sign of the typed step is split off: -0.2 is stored as the size 0.2 in DVX and a VX other
  // than zero. The reopened dialog joins them again and shows "-0.20000".
  EXPECT_FLOAT_EQ(rp.DVX[1], 0.2f);
  EXPECT_NE(rp.VX[1], 0.0f);
  EXPECT_EQ(rp.JPOUT[1], 0);
  Restraints_Controls again = Open_Restraints();
  EXPECT_EQ(again.Variables[again.Limits[1].Variable - 1].substr(0, 4), "Z_Pb");
  EXPECT_EQ(again.Limits[1].Step, "-0.20000");
  Close_Restraints();
}

TEST_F(Restraints_Dialog, Linear_Restraints_Store_Their_Terms_And_Read_Back) {
  Load_Example("sa_p21");
  Restraints_Controls c = Open_Restraints();
  EXPECT_FALSE(c.Linear_Grid);
  // 31 restraints are refused and the count stays at 0, so no rows appear for them.
  EXPECT_NE(Restraints_Count_Changed(c, Restraint_Count::Linear, 31), "");
  EXPECT_EQ(c.NLI, 0);
  ASSERT_EQ(Restraints_Count_Changed(c, Restraint_Count::Linear, 1), "");
  EXPECT_TRUE(c.Linear_Grid);
  const int x = Entry_Named(c, "X_Pb"), z = Entry_Named(c, "Z_Pb");
  ASSERT_TRUE(x > 1 && z > 1);
  Restraint_Linear_Row& l = c.Linear[1];
  l.Name = "sum_of_pb_coordinates";
  l.Terms = 2;
  l.Value = "0.75";
  l.Sigma = "0.01";
  l.Coeff[1] = "1.0";
  l.Coeff[2] = "-2";
  l.Variable[1] = x;
  l.Variable[2] = z;
  // Terms is 2, so the third coefficient is neither checked nor stored. After the reload its cell
  // comes back blank.
  l.Coeff[3] = "junk in a term not used";
  ASSERT_EQ(Store_Restraints(c), "");
  Close_Restraints();
  Save_And_Reload();
  ASSERT_EQ(PCR.NLI, 1);
  const PCR_Run_Settings_Type& s = PCR_Settings;
  // Names are cut to eight characters: "sum_of_pb_coordinates" becomes "sum_of_p".
  EXPECT_EQ(s.LR_Name[1], "sum_of_p");
  EXPECT_EQ(s.LR_Ncoef[1], 2);
  EXPECT_FLOAT_EQ(s.LR_Value[1], 0.75f);
  // The term is the first index and the restraint the second, so (2, 1) is the -2 typed for Z_Pb.
  EXPECT_FLOAT_EQ(s.LR_Coef(2, 1), -2.0f);
  // The model keeps parameter numbers, not the entry numbers of the dialog's list. Store
  // translates one into the other and opening the dialog translates back.
  EXPECT_EQ(s.LR_Par(1, 1), Parameter_Number_Of("X_Pb_ph1"));
  EXPECT_EQ(s.LR_Par(2, 1), Parameter_Number_Of("Z_Pb_ph1"));
  Restraints_Controls again = Open_Restraints();
  EXPECT_EQ(again.Linear[1].Variable[1], Entry_Named(again, "X_Pb"));
  EXPECT_EQ(again.Linear[1].Variable[2], Entry_Named(again, "Z_Pb"));
  EXPECT_EQ(again.Linear[1].Coeff[3], "");
  // A term without a variable is refused.
  again.Linear[1].Variable[2] = 1;
  // Variable entry 1 is the blank one, and it counts as undefined in a term that Terms includes.
  EXPECT_EQ(Store_Restraints(again), "There are some fields undefined");
  Close_Restraints();
}

TEST_F(Restraints_Dialog, Soft_Constraints_Typed_For_A_Phase_Read_Back) {
  Load_Example("pnma_x");
  Restraints_Controls c = Open_Restraints();
  ASSERT_TRUE(c.Phase_Pages);
  EXPECT_TRUE(c.Angle_Tab);
  EXPECT_FALSE(c.Moment_Tab);
  EXPECT_FALSE(c.Distance_Grid);
  Restraints_Count_Changed(c, Restraint_Count::Distances, 2);
  Restraints_Count_Changed(c, Restraint_Count::Angles, 1);
  EXPECT_TRUE(c.Distance_Grid && c.Angle_Grid);
  // Operator 27 with C ticked is stored as -27, and the blank translation as three zeros.
  c.Distances[1] = Restraint_Distance_Row{"Ti", "O1", Rotation_Entry(27), true, "", "1.95", "0.01"};
  // Blanks and commas both separate the translation's numbers, so "0 1, 0.5" is read as 0, 1 and
  // 0.5.
  c.Distances[2] = Restraint_Distance_Row{"Ti", "O2", Rotation_Entry(2), false, "0 1, 0.5", "1.9612345", "0.02"};
  Restraint_Angle_Row& a = c.Angles[1];
  // Element 0 of these arrays is a filler, so atoms, rotations and translations are counted from
  // 1. Rotation[2] with C[2] ticked becomes Ang_Symop(2, 1) = -14.
  a.Atom = {"", "O1", "Ti", "O2"};
  a.Rotation = {1, Rotation_Entry(1), Rotation_Entry(14)};
  a.C = {false, false, true};
  a.Translation = {"", "", "1 0 -1"};
  a.Angle = "90";
  a.Sigma = "0.5";
  ASSERT_EQ(Store_Restraints(c), "");
  Close_Restraints();
  Save_And_Reload();
  const PCR_Phase_Type& ph = PCR_Phases[1];
  ASSERT_EQ(ph.Dis, 2);
  ASSERT_EQ(ph.Ang, 1);
  EXPECT_EQ(ph.Dist_Label(2, 1), "O1");
  EXPECT_EQ(ph.Dist_Symop[1], -27);
  EXPECT_EQ(ph.Dist_Trans[1], (Vec3f{0, 0, 0}));
  EXPECT_FLOAT_EQ(ph.Dist_Value[1], 1.95f);
  EXPECT_EQ(ph.Dist_Trans[2], (Vec3f{0, 1, 0.5f}));
  // 1.9612345 comes back as 1.96123 because the file carries fewer digits. The full value is put
  // back into the model below to test the dialog apart from the file.
  EXPECT_FLOAT_EQ(ph.Dist_Value[2], 1.96123f);
  EXPECT_EQ(ph.Ang_Symop(2, 1), -14);
  EXPECT_EQ(ph.Ang_Trans(2, 1), (Vec3f{1, 0, -1}));
  EXPECT_FLOAT_EQ(ph.Ang_Value[1], 90.0f);
  // Shown again: entry of operator 27, "C" ticked; the value kept to the digit on an OK though
  // the cell shows four decimals.
  PCR_Phases[1].Dist_Value[2] = 1.9612345f;
  Restraints_Controls again = Open_Restraints();
  EXPECT_EQ(again.Distances[1].Rotation, Rotation_Entry(27));
  EXPECT_TRUE(again.Distances[1].C);
  EXPECT_EQ(again.Distances[1].Translation, "   0.0000   0.0000   0.0000");
  EXPECT_EQ(again.Distances[2].Distance, "1.9612");
  EXPECT_EQ(again.Angles[1].Atom[3], "O2");
  ASSERT_EQ(Store_Restraints(again), "");
  // The comparison is exact on purpose. Parsing the shown "1.9612" again would lose the digits
  // 345, so an unedited cell must leave the stored value alone.
  EXPECT_EQ(PCR_Phases[1].Dist_Value[2], 1.9612345f);
  Close_Restraints();
}

// An angle beyond 0..180 is refused with the page left unstored, where it was saved into a
// control file whose run then stopped on it.
TEST_F(Restraints_Dialog, An_Angle_Beyond_0_To_180_Keeps_The_Page_Unstored) {
  Load_Example("pnma_x");
  for (const char* angle : {"200", "-30", "180.5"}) {
    SCOPED_TRACE(angle);
    Restraints_Controls c = Open_Restraints();
    Restraints_Count_Changed(c, Restraint_Count::Angles, 1);
    Restraint_Angle_Row& a = c.Angles[1];
    a.Atom = {"", "O1", "Ti", "O2"};
    a.Rotation = {1, Rotation_Entry(1), Rotation_Entry(1)};
    a.C = {false, false, false};
    a.Translation = {"", "", ""};
    a.Angle = angle;
    a.Sigma = "0.5";
    EXPECT_EQ(Store_Restraints(c), "The angle must lie between 0 and 180");
    // The dialog's count is 1 at this point, but the phase's own count must still be 0 after the
    // refusal.
    EXPECT_EQ(PCR_Phases[1].Ang, 0);
    Close_Restraints();
  }
}

TEST_F(Restraints_Dialog, Unusable_Cells_Keep_The_Dialog_Open_And_The_Page_Unstored) {
  Load_Example("pnma_x");
  struct Case {
    const char* what;
    // The fields are the two atom labels, the rotation entry, the C tick, the translation, the
    // distance and its sigma. Entry 3 is a usable rotation, while 1 and 27 are the blank and a
    // heading.
    Restraint_Distance_Row row;
    std::string message;
  } cases[] = {
      {"blank rotation", {"Ti", "O1", 1, false, "", "1.9", "0.01"}, "Option no valid"},
      {"heading", {"Ti", "O1", 27, false, "", "1.9", "0.01"}, "Option no valid"},
      {"two reals", {"Ti", "O1", 3, false, "0.5 0.5", "1.9", "0.01"}, "Three reals are expected"},
      {"four reals", {"Ti", "O1", 3, false, "0 0 0 1", "1.9", "0.01"}, "Three reals are expected"},
      {"no number", {"Ti", "O1", 3, false, "a b c", "1.9", "0.01"}, "Three reals are expected"},
      {"distance", {"Ti", "O1", 3, false, "", "far", "0.01"}, "There are some fields undefined"},
      {"blank atom", {"", "O1", 3, false, "", "1.9", "0.01"}, "There are some fields undefined"},
      {"unknown atom", {"Ti", "O9", 3, false, "", "1.9", "0.01"}, "The atom O9 is not an atom of the phase"},
  };
  for (const Case& k : cases) {
    Restraints_Controls c = Open_Restraints();
    // Without limit rows, a message cannot come from the limits page and hide the one expected
    // from the distances.
    Restraints_Count_Changed(c, Restraint_Count::Limits, 0);
    Restraints_Count_Changed(c, Restraint_Count::Distances, 2);
    // The first row is valid and the faulty one follows it. The empty label checked below then
    // shows that no row is written until the whole page has been accepted.
    c.Distances[1] = Restraint_Distance_Row{"Ca", "O2", 3, false, "", "2.4", "0.01"};
    c.Distances[2] = k.row;
    EXPECT_EQ(Store_Restraints(c), k.message) << k.what;
    EXPECT_EQ(PCR_Phases[1].Dis, 0) << k.what;
    EXPECT_EQ(PCR_Phases[1].Dist_Label(1, 1), "") << k.what;
    Close_Restraints();
  }
  // Six-character labels are kept whole.
  PCR_Atoms[Atom_Offset(1) + 3].Atom = "O1long";
  Restraints_Controls c = Open_Restraints();
  Restraints_Count_Changed(c, Restraint_Count::Distances, 1);
  c.Distances[1] = Restraint_Distance_Row{"Ti", "O1long", 3, false, "", "2", "0.01"};
  ASSERT_EQ(Store_Restraints(c), "");
  EXPECT_EQ(PCR_Phases[1].Dist_Label(2, 1), "O1long");
  // Dist_Atom holds the atom's index in the model's common atom array, so the phase's offset is
  // part of it, not just the position 3 within the phase.
  EXPECT_EQ(PCR_Phases[1].Dist_Atom(2, 1), Atom_Offset(1) + 3);
  Close_Restraints();
}

TEST_F(Restraints_Dialog, Moment_Phase_Tabs_And_The_Phase_Field) {
  Load_Example("mag_k");
  ASSERT_EQ(PCR.Nph, 2);
  PCR_Phases[1].Ang = 0;
  Restraints_Controls c = Open_Restraints();
  EXPECT_EQ(c.Phase, 1);
  EXPECT_TRUE(c.Angle_Tab);
  EXPECT_FALSE(c.Moment_Tab);
  EXPECT_FALSE(c.Moment_Filled);
  Restraints_Count_Changed(c, Restraint_Count::Distances, 1);
  const std::string label = PCR_Atoms[Atom_Offset(1) + 1].Atom;
  c.Distances[1] = Restraint_Distance_Row{label, label, 3, false, "1 0 0", "3.1", "0.01"};
  // An unusable row keeps the phase shown.
  c.Distances[1].Rotation = 2;
  // The page is stored before the phase switches, so a heading picked as rotation blocks the
  // change, and the row stays on screen to be corrected.
  EXPECT_EQ(Restraints_Phase_Changed(c, 2), "Option no valid");
  EXPECT_EQ(c.Phase, 1);
  c.Distances[1].Rotation = 3;
  ASSERT_EQ(Restraints_Phase_Changed(c, 2), "");
  EXPECT_EQ(PCR_Phases[1].Dis, 1);
  EXPECT_EQ(c.Phase, 2);
  EXPECT_EQ(c.Phase_Name, PCR_Phases[2].Phase_Name);
  EXPECT_FALSE(c.Angle_Tab);
  EXPECT_TRUE(c.Moment_Tab);
  // The page now shows phase 2's own count. The distance just stored belongs to phase 1 and must
  // not be carried over.
  EXPECT_EQ(c.Dis, 0);
  // A count typed on the disabled angle page is not stored over the phase's.
  PCR_Phases[2].Ang = 0;
  // The three angle rows are left blank and would be refused on an active page. The OK still
  // succeeds because this phase has no angle tab.
  Restraints_Count_Changed(c, Restraint_Count::Angles, 3);
  Restraints_Count_Changed(c, Restraint_Count::Moments, 1);
  const std::string mag = PCR_Atoms[Atom_Offset(2) + 1].Atom;
  c.Moments[1] = Restraint_Moment_Row{mag, "4.5", "0.1"};
  ASSERT_EQ(Store_Restraints(c), "");
  EXPECT_EQ(PCR_Phases[2].Ang, 0);
  Close_Restraints();
  Save_And_Reload();
  EXPECT_EQ(PCR_Phases[1].Dis, 1);
  EXPECT_EQ(PCR_Phases[1].Dist_Trans[1], (Vec3f{1, 0, 0}));
  ASSERT_EQ(PCR_Phases[2].Mom, 1);
  EXPECT_EQ(PCR_Phases[2].Mom_Label[1], mag);
  EXPECT_FLOAT_EQ(PCR_Phases[2].Mom_Value[1], 4.5f);
  Restraints_Controls again = Open_Restraints();
  // The dialog opens on phase 1, so the moments of phase 2 are reached only after a phase change.
  ASSERT_EQ(Restraints_Phase_Changed(again, 2), "");
  EXPECT_EQ(again.Mom, 1);
  EXPECT_EQ(again.Moments[1].Moment, "4.50000");
  again.Moments[1].Sigma = "?";
  // The moment page has its own wording for an unreadable cell, shorter than the text used for
  // distances and linear terms.
  EXPECT_EQ(Store_Restraints(again), "Fields undefined");
  Close_Restraints();
}

}  // namespace
}  // namespace tarnvale::editor
