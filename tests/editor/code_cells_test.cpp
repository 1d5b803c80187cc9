// Refinement-code cells: the state word of a code (shared parameter numbers coloured red), the
// painting of a value and its box, the code an OK makes from a box, the click handler of a code
// grid, the split of a code and the refined codes of each family with their names.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <filesystem>
#include <string>

#include "code_cells.h"
#include "codes/parameter_name_list.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

class Code_Cells : public testing_support::Editor_Directory {
 protected:
  void SetUp() override {
    Editor_Directory::SetUp();
    Init_PCR_Defaults();
    PCR.NPATT = 1;
    PCR.Nph = 2;
    PCR_Phases[1].Nat = 1;
    PCR_Phases[2].Nat = 1;
    Last_Event = Event_Record{};
    Code_Scratch = Code_Scratch_Type{};
  }
  Code_Cells() { example_data_ = testing_support::All_Example_Data(); }
  static void Click(int grid, int column, int row) {
    Last_Event = {Event_Kind::Field_Changed, 127, grid, grid, Pack_Cell(column, row), Pack_Cell(column, row)};
  }
};

TEST_F(Code_Cells, State_Of_A_Code) {
  PCR_Atoms[1].Atom_Codes[1] = 21.0f;
  PCR_Atoms[2].Atom_Codes[2] = 31.0f;
  const struct {
    float code;
    const char* state;
  } cases[] = {{0.0f, "fixed"}, {0.0005f, "fixed"}, {-0.001f, "fixed"}, {1.0004f, "refin"}, {-1.0f, "refin"},
               {5.0f, "refin"}, {0.5f, "refin"},    {21.0f, "refin"},   {31.0f, "refin"},   {9.4f, "refin"}};
  for (const auto& c : cases) EXPECT_EQ(Get_Code_State(c.code), c.state) << c.code;

  // A number shared by two codes (of opposite sign, on atoms of two phases) makes both "refco";
  // the argument is rounded (20.6 is number 2), the model's codes are truncated.
  PCR_Atoms[2].Atom_Codes[5] = -21.0f;
  EXPECT_EQ(Get_Code_State(21.0f), "refco");
  EXPECT_EQ(Get_Code_State(-21.0f), "refco");
  EXPECT_EQ(Get_Code_State(20.6f), "refco");
  EXPECT_EQ(Get_Code_State(31.0f), "refin");
  // Global, profile and vector codes take part as well.
  PCR_Patterns[1].GLB_Code[1] = 31.5f;
  EXPECT_EQ(Get_Code_State(31.0f), "refco");
  PAR_Code(2, 6, 1) = 41.0f;
  PCR_Phases[1].Nvk = 1;
  PCR_Phases[1].Magnetic.Kvec_Code[1][2] = 41.0f;
  EXPECT_EQ(Get_Code_State(41.0f), "refco");
  // Codes of phases and atoms past the model's counts do not.
  PCR_Atoms[3].Atom_Codes[1] = 51.0f;
  PCR_Atoms[1].Atom_Codes[2] = 51.0f;
  EXPECT_EQ(Get_Code_State(51.0f), "refin");
}

TEST_F(Code_Cells, Painting_And_Reading_Back) {
  Code_Grid grid(1201, 4, 3);
  Put_Code_Cell(grid, 1, 1, 0.123456, "refco", "(f10.5)");
  Put_Code_Cell(grid, 1, 2, 2.5, "refin", "(f10.5)");
  Put_Code_Cell(grid, 3, 3, -7.0, "fixed", "(g12.5)");
  EXPECT_EQ(grid.At(1, 1).Text, "0.12346");
  EXPECT_EQ(grid.At(1, 1).Colour, Colour_Refco);
  EXPECT_EQ(grid.At(1, 2).Colour, Colour_Refin);
  EXPECT_EQ(grid.At(3, 3).Colour, Colour_Fixed);
  EXPECT_TRUE(grid.At(2, 1).Checked);
  EXPECT_TRUE(grid.At(2, 2).Checked);
  EXPECT_FALSE(grid.At(4, 3).Checked);
  EXPECT_EQ(Colour_Refco, 255);
  EXPECT_EQ(Colour_Refin, 16711680);

  // The lighter forms: the state from the code alone, or the colour alone.
  grid.At(2, 3).Checked = true;
  Put_Coloured_Value(grid, 1, 3, 1.0, "fixed", "(f10.5)");
  EXPECT_TRUE(grid.At(2, 3).Checked);
  EXPECT_EQ(grid.At(1, 3).Colour, Colour_Fixed);
  Put_Code_Cell_By_Code(grid, 1, 3, 1.0, 0.0009f, "(f10.5)");
  EXPECT_FALSE(grid.At(2, 3).Checked);
  Put_Code_Cell_By_Code(grid, 1, 3, 1.0, 21.0f, "(f10.5)");
  EXPECT_TRUE(grid.At(2, 3).Checked);
  EXPECT_EQ(grid.At(1, 3).Colour, Colour_Refin);

  // Box to code on OK.
  const struct {
    bool checked;
    float code, stored;
  } boxes[] = {{true, 0.0f, 1.0f},     {true, 0.0005f, 1.0f}, {true, 31.5f, 31.5f},
               {true, -21.0f, -21.0f}, {false, 21.0f, 0.0f},  {false, 1.0f, 0.0f}};
  for (const auto& b : boxes) {
    grid.At(2, 1).Checked = b.checked;
    float code = b.code;
    Get_Cell_Refine_Multiplier(grid, 2, 1, code);
    EXPECT_EQ(code, b.stored) << b.code;
  }

  // An unchanged text gives the model's value bit for bit; an edited one the number typed; an
  // empty or unreadable one fails.
  const float model = 0.1234567f;
  Put_Code_Cell(grid, 1, 1, model, "refin", "(f10.5)");
  float value = 0.0f;
  ASSERT_TRUE(Get_Cell_Value(grid, 1, 1, model, "(f10.5)", value));
  EXPECT_EQ(value, model);
  grid.At(1, 1).Text = " 0.5 ";
  ASSERT_TRUE(Get_Cell_Value(grid, 1, 1, model, "(f10.5)", value));
  EXPECT_EQ(value, 0.5f);
  for (const char* bad : {"", "abc", "1.0x"}) {
    grid.At(1, 1).Text = bad;
    EXPECT_FALSE(Get_Cell_Value(grid, 1, 1, model, "(f10.5)", value)) << bad;
  }
}

TEST_F(Code_Cells, Click_Handler) {
  // A grid of period 3 (position, value, box), as on the background-points page.
  Code_Grid grid(1201, 3, 2);
  Put_Code_Cell(grid, 2, 1, 120.5, "fixed", "(f12.3)");
  Put_Code_Cell(grid, 2, 2, 118.0, "refin", "(f12.3)");

  // A click on a value cell, a move between cells, or an event of another grid changes nothing.
  grid.At(3, 1).Checked = true;
  Click(1201, 2, 1);
  Update_Code_Cell(grid, 3, "(f12.3)");
  EXPECT_EQ(grid.At(2, 1).Colour, Colour_Fixed);
  Last_Event = {Event_Kind::Field_Changed, 127, 1201, 1201, Pack_Cell(3, 2), Pack_Cell(3, 1)};
  Update_Code_Cell(grid, 3, "(f12.3)");
  EXPECT_EQ(grid.At(2, 1).Colour, Colour_Fixed);
  Click(1200, 3, 1);
  Update_Code_Cell(grid, 3, "(f12.3)");
  EXPECT_EQ(grid.At(2, 1).Colour, Colour_Fixed);

  // The ticked box: multiplier 1, blue.
  Code_Scratch.Multiplier = 0.0;
  Click(1201, 3, 1);
  Update_Code_Cell(grid, 3, "(f12.3)");
  EXPECT_EQ(Code_Scratch.Multiplier, 1.0);
  EXPECT_EQ(Code_Scratch.State, "refin");
  EXPECT_EQ(grid.At(2, 1).Colour, Colour_Refin);
  EXPECT_TRUE(grid.At(3, 1).Checked);
  // The unticked box: black.
  grid.At(3, 2).Checked = false;
  Click(1201, 3, 2);
  Update_Code_Cell(grid, 3, "(f12.3)");
  EXPECT_EQ(Code_Scratch.Multiplier, 0.0);
  EXPECT_EQ(grid.At(2, 2).Colour, Colour_Fixed);
  EXPECT_EQ(grid.At(2, 2).Text, "118.000");
  // An unreadable value is left as it is.
  grid.At(2, 1).Text = "x";
  grid.At(3, 1).Checked = false;
  Click(1201, 3, 1);
  Update_Code_Cell(grid, 3, "(f12.3)");
  EXPECT_EQ(grid.At(2, 1).Colour, Colour_Refin);

  // Refine All and Fix All repaint the readable value cells and keep their texts.
  grid.At(2, 2).Text = "118.0004";
  Set_All_Code_Cells(grid, 3, "refin", "(f12.3)");
  EXPECT_EQ(grid.At(2, 2).Colour, Colour_Refin);
  EXPECT_TRUE(grid.At(3, 2).Checked);
  EXPECT_EQ(grid.At(2, 2).Text, "118.0004");
  EXPECT_EQ(grid.At(2, 1).Text, "x");
  Set_All_Code_Cells(grid, 3, "fixed", "(f12.3)");
  EXPECT_FALSE(grid.At(3, 2).Checked);
  EXPECT_EQ(grid.At(2, 2).Colour, Colour_Fixed);
}

TEST_F(Code_Cells, Split_Of_A_Code) {
  const struct {
    float code;
    int number;
    float multiplier;
  } cases[] = {{21.0f, 2, 1.0f}, {-21.5f, 2, -1.5f}, {1.0f, 0, 1.0f},
               {0.5f, 0, 0.5f},  {0.0f, 0, 0.0f},    {125.25f, 12, 5.25f}};
  for (const auto& c : cases) {
    int number = -1;
    float multiplier = -99.0f;
    Split_Refinement_Code(c.code, number, multiplier);
    EXPECT_EQ(number, c.number) << c.code;
    EXPECT_FLOAT_EQ(multiplier, c.multiplier) << c.code;
  }
}

TEST_F(Code_Cells, Counts_Of_Each_Group) {
  PCR_Atoms[1].Atom_Codes[1] = 21.0f;
  PCR_Atoms[1].Atom_Codes[4] = 1.0f;   // refined without a number: not counted
  PCR_Atoms[2].Atom_Codes[3] = -9.6f;  // nearest 10: number 1
  PCR_Atoms[2].Atom_Codes[5] = 9.4f;   // number 0
  PAR_Code(2, 6, 1) = 51.0f;
  PCR_Patterns[1].GLB_Code[14] = 61.0f;
  PCR_Phases[2].Nvk = 1;
  PCR_Phases[2].Magnetic.Kvec_Code[1][0] = 71.0f;
  for (auto& g : Code_Groups) g = Code_Group_Result{};
  for (const char* word : {"glb", "XL", "PAR", "nvk"}) Count_Codes_In_Group(word);
  EXPECT_EQ(Code_Groups[Group_Global].Count, 1);
  EXPECT_EQ(Code_Groups[Group_Atoms].Count, 2);
  EXPECT_EQ(Code_Groups[Group_Profile].Count, 1);
  EXPECT_EQ(Code_Groups[Group_Vectors].Count, 1);
  ASSERT_EQ(Code_Groups[Group_Atoms].Names.size(), 2u);
  EXPECT_EQ(Code_Groups[Group_Global].Names.size(), 1u);

  // Another word does nothing; a count of 0 keeps the previous list.
  Count_Codes_In_Group("zz");
  EXPECT_EQ(Code_Groups[Group_Atoms].Count, 2);
  PCR_Phases[2].Magnetic.Kvec_Code[1][0] = 0.0f;
  Count_Codes_In_Group("nv");
  EXPECT_EQ(Code_Groups[Group_Vectors].Count, 0);
  EXPECT_EQ(Code_Groups[Group_Vectors].Names.size(), 1u);
}

TEST_F(Code_Cells, Names_Are_The_Parameter_List_Names) {
  // On shipped models every name of a counted code is the name the list of all parameters gives
  // that value, in the same order as the list walks them.
  for (const char* example : {"pnma_xn", "mag_k", "two_patterns_si"}) {
    Load_Example(example);
    int count = 0;
    ASSERT_TRUE(Build_Parameter_Name_List(count));
    ASSERT_GT(count, 0) << example;
    std::vector<std::string> all(Parameter_Name_List.begin() + 1, Parameter_Name_List.begin() + count + 1);
    int named = 0;
    for (const char* word : {"glb", "xl", "par", "nvk"}) {
      Count_Codes_In_Group(word);
      const Code_Group_Result& g = Code_Groups[word[0] == 'g' ? 0 : word[0] == 'x' ? 1 : word[0] == 'p' ? 2 : 3];
      std::size_t from = 0;
      for (int i = 0; i < g.Count; ++i) {
        const std::string& name = g.Names[i];
        ASSERT_FALSE(name.empty());
        if (name.find(" ..?") != std::string::npos) continue;
        const auto it = std::find(all.begin() + static_cast<long>(from), all.end(), name);
        ASSERT_NE(it, all.end()) << example << " " << word << " " << name;
        from = static_cast<std::size_t>(it - all.begin());
        ++named;
      }
    }
    EXPECT_GT(named, 3) << example;
  }
}

}  // namespace
}  // namespace tarnvale::editor
