// The Symmetry dialog without its window: the automatic mode against python3-gemmi's groups
// (coset representatives modulo centrings, multiplicity, Laue class) for the 230 types; the
// lines typed in the user modes in their order and read back through the control-file reader;
// the reflection-list reset on a new symbol; the refusals checked before anything is stored;
// mode 1 of a file shown and kept as its text form, mode 2 kept as read; an OK without edit
// writing the same file.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "phase_symmetry.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"

namespace tarnvale::editor {
namespace {

namespace sg = quellix::spacegroups;

// Fixture for the tests below. The helpers save and reload the model, list the stored symmetry
// lines by keyword, and type operators into the controls; slot 0 of the model's and the dialog's
// arrays is unused, so they count from 1.
class Phase_Symmetry : public testing_support::Editor_Directory {
 protected:
  Phase_Symmetry() { example_data_ = {{"pnma_x.dat", "pnma_n.dat", "mix_x.dat", "mag_k.dat"}, {}}; }
  // Replaces the model by what the reader makes of the file just written, so checks after it see
  // the round trip and not the stored values. An ASSERT that fails here leaves this helper and not
  // the calling test, which runs on with the failure recorded.
  void Save_And_Reload() {
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back());
  }
  // Cuts the phase's stored text lines to their four-letter keywords, so a test can compare the
  // order of the lines apart from their operands. A count of zero gives an empty list.
  static std::vector<std::string> Keys(int iph) {
    std::vector<std::string> keys;
    const Magnetic_Phase_Model& m = PCR_Phases[iph].Magnetic;
    for (int l = 1; l <= m.N_Mag_Group_Text; ++l) keys.push_back(m.Mag_Group_Text[l].substr(0, 4));
    return keys;
  }
  // Sends the operator count first, as control 1234, so that the rows exist before they are
  // filled. The text ops[k] goes to row k + 1.
  static void Type_Operators(Symmetry_Controls& c, const std::vector<std::string>& ops) {
    Symmetry_Count_Changed(c, 1234, static_cast<int>(ops.size()));
    for (std::size_t k = 0; k < ops.size(); ++k) c.Operators[k + 1].Text = ops[k];
  }
};

// A canonical form of an operator modulo the centrings: rotation and the smallest translation
// (in 24ths) over the centring shifts.
// With `negate`, the operator followed by the inversion through `centre`: -R, -t + 2 centre.
std::string Canonical(const std::string& text, const std::vector<Vec3f>& centrings, bool negate = false,
                      const Vec3f& centre = Vec3f{}) {
  // Two operators that differ by a centring get the same string. With centrings (0,0,0) and
  // (1/2,1/2,0), the translation (1/2,0,0) gives the keys "12 0 0 " and "0 12 0 "; the second
  // sorts lower and is kept. The order is that of strings, not of numbers, which does no harm as
  // long as both sides are compared the same way.
  Mat3i r{};
  Vec3f t{};
  sg::Parse_Operator_Text(text, 0, r, &t);
  EXPECT_FALSE(sg::Symmetry_Error_Flag) << text;
  // The error flag is shared library state. It is cleared here so that one unreadable operator
  // does not make the next call report an error as well.
  sg::Reset_Error_Symmetry();
  if (negate) {
    for (auto& row : r)
      for (int& v : row) v = -v;
    // The doubled centre carries an inversion away from the origin: with the centre at 1/4, a
    // translation of 0 becomes 1/2, and one of 1/4 stays 1/4.
    for (int i = 0; i < 3; ++i) t[i] = -t[i] + 2.0f * centre[i];
  }
  std::string best;
  for (const Vec3f& c : centrings) {
    std::string key;
    for (int i = 0; i < 3; ++i) {
      // The fractions 1/8, 1/6, 1/4 and 1/3 are 3, 4, 6 and 8 whole 24ths, so rounding removes the
      // float error. The remainder keeps the sign of its operand: -1/4 gives -6, which the next
      // line turns into 18.
      int q = static_cast<int>(std::lround((t[i] + c[i]) * 24.0)) % 24;
      if (q < 0) q += 24;
      key += std::to_string(q) + " ";
    }
    if (best.empty() || key < best) best = key;
  }
  std::ostringstream o;
  for (const auto& row : r)
    for (int v : row) o << v << ' ';
  return o.str() + "| " + best;
}

// Brings the dialog's Laue names to the spelling of the reference file: a trailing " R" is
// dropped, so "-3m R" becomes "-3m", and the two settings of -3m become one. Other names pass
// unchanged.
std::string Normal_Laue(std::string s) {
  // The size test comes first because size() - 2 would wrap around on a shorter string and compare
  // would throw.
  if (s.size() > 2 && s.compare(s.size() - 2, 2, " R") == 0) s.resize(s.size() - 2);
  if (s == "m3") return "m-3";
  if (s == "m3m") return "m-3m";
  if (s == "-3m1" || s == "-31m") return "-3m";
  return s;
}

// Compares the dialog with a reference file holding one group a line, in five fields parted by
// '|'. The test uses the symbol, the multiplicity, the Laue class and the operators, which are
// parted by ';'. Operators are compared as sets of canonical strings, so neither their order nor
// the choice of centring matters.
TEST_F(Phase_Symmetry, Automatic_Mode_Equals_The_Reference_Groups) {
  Load_Example("pnma_x");
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/editor/symmetry_groups.txt");
  ASSERT_TRUE(in.good());
  std::string line;
  int groups = 0;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> f;
    std::stringstream ss(line);
    for (std::string w; std::getline(ss, w, '|');) f.push_back(w);
    ASSERT_EQ(f.size(), 5u) << line;
    const std::string symbol = f[1];
    // The controls are opened anew for each group, so nothing of the previous symbol remains in
    // them.
    Symmetry_Controls c = Open_Phase_Symmetry(1, 0);
    Symmetry_Mode_Changed(c, 1, symbol);
    ASSERT_TRUE(c.Operators_Grid) << symbol;
    EXPECT_TRUE(c.Operators_Read_Only);
    EXPECT_FALSE(c.Page_Fields);
    EXPECT_EQ(c.Operator_Count, std::stoi(f[2])) << symbol;
    EXPECT_EQ(Normal_Laue(Laue_Text(c.Laue_Item)), f[3]) << symbol;
    sg::Spg_Type g;
    // Builds the group a second time outside the dialog, to get the centring vectors and the
    // centre that Canonical needs.
    sg::Set_SpaceGroup(symbol, g);
    ASSERT_FALSE(sg::Symmetry_Error_Flag) << symbol;
    std::set<std::string> ours, theirs;
    for (std::size_t k = 1; k < c.Operators.size(); ++k) {
      ours.insert(Canonical(c.Operators[k].Text, g.Centring_Vectors));
      // A centric group lists its operators without those the inversion adds.
      if (g.Centre_Code != 1) ours.insert(Canonical(c.Operators[k].Text, g.Centring_Vectors, true, g.Centre_Coord));
    }
    std::stringstream ops(f[4]);
    // Reference operators that differ by a centring fall together in the set, which leaves one
    // representative per coset.
    for (std::string op; std::getline(ops, op, ';');) theirs.insert(Canonical(op, g.Centring_Vectors));
    EXPECT_EQ(ours, theirs) << symbol;
    // Representatives times centrings must give the full multiplicity: F m -3 m has 48
    // representatives and 4 centrings, hence 192 operators. This counts the zero shift as one of
    // the centring vectors.
    EXPECT_EQ(static_cast<int>(theirs.size()) * static_cast<int>(g.Centring_Vectors.size()), c.Operator_Count)
        << symbol;
    EXPECT_EQ(c.Centric, g.Centre_Code == 2) << symbol;
    ++groups;
  }
  // Without this count a shortened or empty reference file would pass, since the loop would have
  // less to check or nothing.
  EXPECT_EQ(groups, 230);
}

// The first save makes the text to compare with, so the writer's own layout of an example cannot
// appear as a difference. An empty string from Store_Phase_Symmetry means that the page was
// accepted.
TEST_F(Phase_Symmetry, OK_Without_Edit_Writes_The_Same_File) {
  for (const char* example : {"pnma_x", "mix_x", "mag_k", "sa_mag", "modes_pto"}) {
    Load_Example(example);
    ASSERT_TRUE(Save_Control_File());
    const std::string before = Read(std::string(example) + ".pcr");
    for (int j = 1; j <= PCR.Nph; ++j) {
      const Symmetry_Controls c = Open_Phase_Symmetry(j, PCR_Phases[j].Jbt);
      EXPECT_EQ(Store_Phase_Symmetry(c), "") << example << " " << j;
    }
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example;
  }
}

TEST_F(Phase_Symmetry, User_Operators_With_Magnetic_Rotations_Read_Back_As_Typed) {
  Load_Example("mag_k");
  Symmetry_Controls c = Open_Phase_Symmetry(2, 1);
  EXPECT_EQ(c.Mode_Item, 2);
  ASSERT_EQ(c.Operator_Count, 1);
  EXPECT_EQ(c.Operators[1].Text, "x,y,z");
  // One row for one operator with one rotation, plus the unused slot 0.
  ASSERT_EQ(c.Magnetic.size(), 2u);
  EXPECT_EQ(c.Magnetic[1].Text, "u,v,w");
  EXPECT_EQ(c.Magnetic[1].Phase, "0.000");
  Type_Operators(c, {"x,y,z", "-x,-y,z", "x+1/2,-y,-z"});
  Symmetry_Count_Changed(c, 1240, 2);
  // Three operators with two rotations give six rows, plus slot 0. Rows 1 and 2 belong to operator
  // 1, rows 3 and 4 to operator 2, rows 5 and 6 to operator 3, so Num is 2 in row 4.
  ASSERT_EQ(c.Magnetic.size(), 7u);
  EXPECT_EQ(c.Magnetic[4].Num, 2);
  const char* rotations[] = {"u,v,w", "-u,-v,w", "-u,-v,w", "u,v,w", "u,-v,-w", "-u,v,w"};
  for (int r = 1; r <= 6; ++r) {
    c.Magnetic[r].Text = rotations[r - 1];
    c.Magnetic[r].Phase = r == 2 ? "0.5" : "0";
  }
  c.Laue_Item = 3;
  ASSERT_EQ(Store_Phase_Symmetry(c), "");
  EXPECT_EQ(Keys(2),
            (std::vector<std::string>{"SYMM", "MSYM", "MSYM", "SYMM", "MSYM", "MSYM", "SYMM", "MSYM", "MSYM"}));
  Save_And_Reload();
  // The reference is taken after the reload, so it reads the phase that came from the file.
  const Magnetic_Phase_Model& m = PCR_Phases[2].Magnetic;
  EXPECT_EQ(PCR_Phases[2].Isy, -1);
  EXPECT_EQ(m.Nsym, 3);
  EXPECT_EQ(m.MagMat, 2);
  EXPECT_EQ(m.Laue, 3);
  ASSERT_EQ(m.N_Mag_Group_Text, 9);
  EXPECT_EQ(m.Mag_Group_Text[3], "MSYM -u,-v,w, 0.500");
  EXPECT_EQ(m.Mag_Group_Text[7], "SYMM x+1/2,-y,-z");
  Symmetry_Controls again = Open_Phase_Symmetry(2, 1);
  ASSERT_EQ(again.Operator_Count, 3);
  EXPECT_EQ(again.Operators[3].Text, "x+1/2,-y,-z");
  EXPECT_EQ(again.Magnetic[2].Num, 1);
  EXPECT_EQ(again.Magnetic[2].Text, "-u,-v,w");
  EXPECT_EQ(again.Magnetic[2].Phase, "0.500");
  EXPECT_EQ(again.Magnetic[6].Num, 3);
}

TEST_F(Phase_Symmetry, Basis_Functions_Modulated_Lines_And_Time_Reversal) {
  Load_Example("mag_k");
  // Complex basis functions: 2 representations, 4 operators, 20 lines.
  Symmetry_Controls c = Open_Phase_Symmetry(2, 1);
  Symmetry_Mode_Changed(c, 3, c.Symbol);
  EXPECT_TRUE(c.Basis_Tab);
  EXPECT_FALSE(c.Rotations_Tab);
  Type_Operators(c, {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"});
  Symmetry_Count_Changed(c, 1250, 2);
  Symmetry_Count_Changed(c, 1252, 1);
  Symmetry_Count_Changed(c, 1251, 2);
  // Four operators, two representations, and a real and an imaginary row for each: 4 x 2 x 2 = 16
  // rows, plus slot 0.
  ASSERT_EQ(c.Basis.size(), 17u);
  for (std::size_t r = 1; r < c.Basis.size(); ++r) c.Basis[r].Text = r % 2 ? "1,0,0" : "0,1,0";
  // The list item counts from 1 and the stored value from 0, so item 2 is found as 1 in Ci_Imag.
  c.Ci_Item[2] = 2;
  // Two basis functions need six components a row.
  EXPECT_EQ(Store_Phase_Symmetry(c), "Symmetry Operators undefined");
  // The refused store has left the phase in its earlier mode, although the controls already show
  // mode item 3.
  EXPECT_EQ(PCR_Phases[2].Isy, -1);
  for (std::size_t r = 1; r < c.Basis.size(); ++r) c.Basis[r].Text = r % 2 ? "1,0,0 0,0,1" : "0,1,0 0,0,0";
  ASSERT_EQ(Store_Phase_Symmetry(c), "");
  std::vector<std::string> expected;
  for (int k = 0; k < 4; ++k) expected.insert(expected.end(), {"SYMM", "BASR", "BASI", "BASR", "BASI"});
  EXPECT_EQ(Keys(2), expected);
  const Magnetic_Phase_Model& m = PCR_Phases[2].Magnetic;
  EXPECT_EQ(PCR_Phases[2].Isy, -2);
  // The size is the number of representations; the negative sign goes with the complex form, which
  // has BASI lines beside BASR.
  EXPECT_EQ(m.Ireps, -2);
  EXPECT_EQ(m.N_Bas, 2);
  EXPECT_EQ(m.Ci_Imag[2], 1);
  PCR_Phases[2].Jbt = 1;
  Save_And_Reload();
  ASSERT_EQ(PCR.Nph, 2);
  EXPECT_EQ(Keys(2), expected);
  EXPECT_EQ(PCR_Phases[2].Magnetic.Mag_Group_Text[3], "BASI 0,1,0 0,0,0");
  EXPECT_EQ(PCR_Phases[2].Magnetic.Ireps, -2);
  EXPECT_EQ(PCR_Phases[2].Magnetic.Ci_Imag[2], 1);
  // A modulated phase: each operator's DSYM lines after its MSYM lines.
  Symmetry_Controls d = Open_Phase_Symmetry(2, 15);
  Symmetry_Mode_Changed(d, 2, d.Symbol);
  EXPECT_TRUE(d.Displacement_Count_Enabled);
  Type_Operators(d, {"x,y,z", "-x,-y,-z"});
  Symmetry_Count_Changed(d, 1240, 1);
  Symmetry_Count_Changed(d, 1249, 1);
  for (int r = 1; r <= 2; ++r) {
    // The whole row is overwritten and its Num set to 0. The lines still come out under the right
    // operators, so the store goes by the position of a row and not by Num.
    d.Magnetic[r] = Symmetry_Row{0, "u,v,w", "0", false, {}, {}, {}};
    d.Displacement[r] = Symmetry_Row{0, "-u,-v,-w", "0.25", false, {}, {}, {}};
  }
  ASSERT_EQ(Store_Phase_Symmetry(d), "");
  EXPECT_EQ(Keys(2), (std::vector<std::string>{"SYMM", "MSYM", "DSYM", "SYMM", "MSYM", "DSYM"}));
  EXPECT_EQ(PCR_Phases[2].Magnetic.Mag_Group_Text[3], "DSYM -u,-v,-w, 0.250");
  // Time reversal of a nuclear and magnetic phase whose symbol announces magnetic symmetry.
  Magnetic_Phase_Model& mm = PCR_Phases[1].Magnetic;
  mm.Mag_Below = 1;
  Symmetry_Controls t = Open_Phase_Symmetry(1, -10);
  Symmetry_Mode_Changed(t, 1, "P -1");
  EXPECT_TRUE(t.Inversion_Enabled);
  // P -1 lists just the identity, because the inversion has its own control; the second element is
  // slot 0.
  ASSERT_EQ(t.Operators.size(), 2u);
  t.Operators[1].TR = true;
  t.Inversion_TR = true;
  ASSERT_EQ(Store_Phase_Symmetry(t), "");
  EXPECT_EQ(mm.Time_Rev[1], -1);
  // The inversion's time reversal follows those of the listed operators: with Nsym 1 it is in slot
  // 2.
  EXPECT_EQ(mm.Time_Rev[2], -1);
  EXPECT_EQ(mm.Nsym, 1);
}

TEST_F(Phase_Symmetry, Automatic_Mode_And_The_Reflection_List_Source) {
  Load_Example("pnma_x");
  // Values other than zero in both patterns, so that a reset to 0 can be seen.
  PCR_Phases[1].Irf[1] = 2;
  PCR_Phases[1].Irf[2] = 3;
  // A copy and not a reference, because it is compared after later stores.
  const quellix::Slot_Vector<std::string> lines = PCR_Phases[1].Magnetic.Mag_Group_Text;
  Symmetry_Controls c = Open_Phase_Symmetry(1, 2);
  EXPECT_EQ(c.Mode_Item, 1);
  EXPECT_TRUE(c.Automatic_Button);
  c.Symbol = "p n m a";  // only the case changed
  ASSERT_EQ(Store_Phase_Symmetry(c), "");
  EXPECT_EQ(PCR_Phases[1].Irf[1], 2);
  c = Open_Phase_Symmetry(1, 2);
  c.Symbol = "P 21/c";
  ASSERT_EQ(Store_Phase_Symmetry(c), "");
  EXPECT_EQ(PCR_Phases[1].Irf[1], 0);
  EXPECT_EQ(PCR_Phases[1].Irf[2], 0);
  // P 21/c has four operators, kept as two reduced ones with Cen 2 for the inversion at the
  // origin.
  EXPECT_EQ(PCR_Phases[1].Magnetic.Nsym, 2);
  EXPECT_EQ(PCR_Phases[1].Magnetic.Cen, 2);
  EXPECT_EQ(PCR_Phases[1].Magnetic.Mag_Group_Text, lines);
  // The centric group with 2 reduced operators shows 4 in the count and lists 2.
  c = Open_Phase_Symmetry(1, 0);
  EXPECT_EQ(c.Operator_Count, 4);
  EXPECT_EQ(c.Operators.size(), 3u);
  // "User defined" refills the page from the model's counts.
  Symmetry_Mode_Changed(c, 2, c.Symbol);
  EXPECT_TRUE(c.Page_Fields);
  EXPECT_EQ(c.Operator_Count, 2);
}

// A group whose centre lies away from the origin: the page lists the centre's images with the
// reduced operators, and the phase keeps the counts the reader forms from the same symbol (the
// time-reversal line of a magnetic phase holds one value per operator), before and after saving.
TEST_F(Phase_Symmetry, A_Centre_Away_From_The_Origin_Keeps_The_Reader_Counts) {
  Load_Example("pnma_x");
  for (const char* symbol : {"P n -3:1", "F d -3 m:1", "P n -3:2"}) {
    SCOPED_TRACE(symbol);
    sg::Spg_Type g;
    sg::Set_SpaceGroup(symbol, g);
    ASSERT_FALSE(sg::Symmetry_Error_Flag);
    // A centre away from the origin (code 0) is not expressed by Cen, so its images are counted as
    // operators. P n -3 has 24 operators: with origin choice 1 the phase holds 24 and Cen 1, with
    // choice 2 it holds 12 and Cen 2.
    const int expected = g.Centre_Code == 0 ? 2 * g.Num_Reduced_Ops : g.Num_Reduced_Ops;
    Symmetry_Controls c = Open_Phase_Symmetry(1, 0);
    c.Symbol = symbol;
    ASSERT_EQ(Store_Phase_Symmetry(c), "");
    EXPECT_EQ(PCR_Phases[1].Magnetic.Nsym, expected);
    EXPECT_EQ(PCR_Phases[1].Magnetic.Cen, g.Centre_Code == 2 ? 2 : 1);
    c = Open_Phase_Symmetry(1, 0);
    EXPECT_EQ(static_cast<int>(c.Operators.size()) - 1, expected);
    Save_And_Reload();
    EXPECT_EQ(PCR_Phases[1].Magnetic.Nsym, expected);
    EXPECT_EQ(PCR_Phases[1].Magnetic.Cen, g.Centre_Code == 2 ? 2 : 1);
  }
}

// Each case spoils one thing on a page that is otherwise accepted, then checks the message and
// that symbol, mode and lines of the phase are as before. A store that wrote first and checked
// later would fail here.
TEST_F(Phase_Symmetry, Refusals_Are_Checked_Before_Anything_Is_Stored) {
  Load_Example("mag_k");
  const std::string symbol = PCR_Phases[2].Magnetic.SpG_Symbol;
  const quellix::Slot_Vector<std::string> lines = PCR_Phases[2].Magnetic.Mag_Group_Text;
  struct Case {
    const char* what;
    std::function<void(Symmetry_Controls&)> edit;
    std::string message;
  } cases[] = {
      {"blank operator", [](Symmetry_Controls& c) { c.Operators[1].Text = " "; }, "Symmetry Operators undefined"},
      {"bad operator", [](Symmetry_Controls& c) { c.Operators[1].Text = "x,y"; }, "Symmetry Operators undefined"},
      {"blank rotation", [](Symmetry_Controls& c) { c.Magnetic[1].Text = ""; }, "Symmetry Operators undefined"},
      {"bad phase", [](Symmetry_Controls& c) { c.Magnetic[1].Phase = "half"; }, "Symmetry Operators undefined"},
      {"more operators than rows", [](Symmetry_Controls& c) { c.Operator_Count = 2; }, "Symmetry Operators undefined"},
      {"too many lines",
       [](Symmetry_Controls& c) {
         Symmetry_Mode_Changed(c, 3, "P 1");
         // 384 operators are just allowed, so the check of the lines is reached: one SYMM line and
         // 10 x 2 basis lines for each operator make 384 x 21 = 8064, over the limit of 7680.
         Symmetry_Count_Changed(c, 1234, 384);
         Symmetry_Count_Changed(c, 1250, 10);
         Symmetry_Count_Changed(c, 1252, 1);
         Symmetry_Count_Changed(c, 1251, 1);
       },
       "Too many symmetry lines: 8064, at most 7680"},
      {"too many operators", [](Symmetry_Controls& c) { c.Operator_Count = 385; },
       "Too many symmetry operators: at most 384"},
      {"unbuildable symbol",
       [](Symmetry_Controls& c) {
         // The mode is set directly, without Symmetry_Mode_Changed, so the symbol is first tried
         // when the page is stored.
         c.Mode_Item = 1;
         c.Symbol = "Q 7 7";
       },
       "The space group cannot be built from the symbol \"Q 7 7\""},
  };
  for (Case& k : cases) {
    Symmetry_Controls c = Open_Phase_Symmetry(2, 1);
    // Set before the edit, so that the cases which bring their own symbol can replace it.
    c.Symbol = "P 1";
    k.edit(c);
    const std::string m = Store_Phase_Symmetry(c);
    // Compares only the beginning, so a message may go on with further details.
    EXPECT_EQ(m.substr(0, k.message.size()), k.message) << k.what;
    EXPECT_EQ(PCR_Phases[2].Magnetic.SpG_Symbol, symbol) << k.what;
    EXPECT_EQ(PCR_Phases[2].Isy, -1) << k.what;
    EXPECT_EQ(PCR_Phases[2].Magnetic.Mag_Group_Text, lines) << k.what;
  }
  // 1000 operators with 7 rotations would pass 7680 lines; the operator limit stops it first.
  Symmetry_Controls c = Open_Phase_Symmetry(2, 1);
  Symmetry_Count_Changed(c, 1234, 960);
  Symmetry_Count_Changed(c, 1240, 7);
  EXPECT_EQ(Store_Phase_Symmetry(c), "Too many symmetry operators: at most 384");
}

TEST_F(Phase_Symmetry, Matrix_Operators_Of_A_File_Are_Shown_And_Kept) {
  Load_Example("mag_k");
  // Operators given as matrices (mode 1): the reader's record of the two operators.
  PCR_Phase_Type& f = PCR_Phases[2];
  f.Isy = 1;
  f.Magnetic.Nsym = 2;
  f.Magnetic.MagMat = 1;
  // The indices stand for rotations. Index 2 appears below as -u,-v,w for the moments, and the
  // negative sign reverses the whole rotation, so -2 with the shift of 1/2 is shown as x+1/2,y,-z.
  f.Magnetic.Sym_Index[1] = 1;
  f.Magnetic.Sym_Index[2] = -2;
  f.Magnetic.Sym_Trans[2] = {0.5f, 0, 0};
  f.Magnetic.MagMat_Index(1, 1) = 1;
  f.Magnetic.MagMat_Index(1, 2) = 2;
  f.Magnetic.MagMat_Phase(1, 2) = 0.5f;
  Symmetry_Controls c = Open_Phase_Symmetry(2, 1);
  EXPECT_EQ(c.Mode_Item, 2);
  ASSERT_EQ(c.Operator_Count, 2);
  EXPECT_EQ(c.Operators[2].Text, "x+1/2,y,-z");
  EXPECT_EQ(c.Magnetic[2].Text, "-u,-v,w");
  EXPECT_EQ(c.Magnetic[2].Phase, "0.500");
  ASSERT_EQ(Store_Phase_Symmetry(c), "");
  Save_And_Reload();
  // The store has turned the matrix form into text lines, so the phase comes back in the mode of
  // typed operators.
  EXPECT_EQ(PCR_Phases[2].Isy, -1);
  EXPECT_EQ(PCR_Phases[2].Magnetic.Nsym, 2);
  EXPECT_EQ(Keys(2), (std::vector<std::string>{"SYMM", "MSYM", "SYMM", "MSYM"}));

  // Operators given with their time inversion (mode 2): shown under the basis-function item,
  // which cannot hold that form; an OK there keeps the mode, the count and every line as read.
  std::string text = Read((Examples() / "mag_k.pcr").string());
  // The first pair changes the phase's mode to 2, the second its operator count and the lines
  // themselves. Both must change together, or the reader would meet lines that do not fit the
  // mode.
  for (const auto& [from, to] : {std::pair<std::string, std::string>{"   1   0  -1   0   0       100.000   1   5   0",
                                                                     "   1   0   2   0   0       100.000   1   5   0"},
                                 {"   1   1   1   1\n!\nSYMM x,y,z\nMSYM u,v,w,0.0\n",
                                  "   2   1   1   1\n!\nSHUB x,y,z,+1\nSHUB x+1/2,y,-z,-1\n"}}) {
    const std::size_t at = text.find(from);
    // Stops the test when the example no longer holds this text; replace would throw on npos.
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  Write("mag_k.pcr", text);
  ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back());
  ASSERT_EQ(PCR_Phases[2].Isy, 2);
  const std::vector<std::string> read{"SHUB x,y,z,+1", "SHUB x+1/2,y,-z,-1"};
  // The model is read at each call, so the same lambda serves before and after the reload. Slot 0
  // is skipped, and a negative count is taken as no lines.
  const auto lines = [] {
    const Magnetic_Phase_Model& m = PCR_Phases[2].Magnetic;
    return std::vector<std::string>(m.Mag_Group_Text.begin() + 1,
                                    m.Mag_Group_Text.begin() + 1 + std::max(m.N_Mag_Group_Text, 0));
  };
  ASSERT_EQ(lines(), read);
  // Saved once before the dialog is opened, so the later comparison is between two texts of the
  // same writer.
  ASSERT_TRUE(Save_Control_File());
  const std::string before = Read("mag_k.pcr");
  Symmetry_Controls s = Open_Phase_Symmetry(2, 1);
  EXPECT_EQ(s.Mode_Item, 3);
  ASSERT_EQ(Store_Phase_Symmetry(s), "");
  EXPECT_EQ(PCR_Phases[2].Isy, 2);
  Save_And_Reload();
  EXPECT_EQ(Read("mag_k.pcr"), before);
  EXPECT_EQ(PCR_Phases[2].Isy, 2);
  EXPECT_EQ(PCR_Phases[2].Magnetic.Nsym, 2);
  EXPECT_EQ(lines(), read);
}

}  // namespace
}  // namespace tarnvale::editor
