// The STACKING and TRANSITIONS sections of the control file.
#include <gtest/gtest.h>

#include "control_file.h"
#include "engine_fixture.h"
#include "stacking_sections.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// Wraps the two bodies in a complete set of section headings, so that Find_Sections can locate
// them. Model and Reader are reset on each call, which keeps a flag or message of one case from
// satisfying the next. The layer count is set by hand in both places because the layer blocks
// themselves are never read here.
void Sections(int n_layers, const std::vector<std::string>& stacking, const std::vector<std::string>& transitions) {
  Reset_Layer_Stack_Model();
  Reader = Reader_State();
  std::vector<std::string> lines = {"TITLE", "INSTRUMENTAL", "STRUCTURAL", "LAYER 1", "STACKING"};
  lines.insert(lines.end(), stacking.begin(), stacking.end());
  lines.push_back("TRANSITIONS");
  lines.insert(lines.end(), transitions.begin(), transitions.end());
  lines.push_back("CALCULATION");
  Set_Control_Lines(lines);
  Find_Sections();
  Model.n_layers = n_layers;
  Reader.n_layers_eng = n_layers;
}
}  // namespace

TEST(StackingSection, ModesTable) {
  Screen_Capture screen;
  Sections(2, {"RECURSIVE", "INFINITE"}, {});
  ASSERT_TRUE(Read_Stacking_Section());
  EXPECT_TRUE(Model.infinite_stack);
  // The blank line is passed over, so 500 is still taken as the layer count and 21.0 as its
  // refinement code.
  Sections(2, {"RECURSIVE", "", "500", "21.0"}, {});
  ASSERT_TRUE(Read_Stacking_Section()) << Reader.err_flts_mess;
  EXPECT_FLOAT_EQ(Model.l_cnt, 500.0f);
  EXPECT_FALSE(Model.infinite_stack);
  EXPECT_FLOAT_EQ(Codes.glb_mult[17], 21.0f);
  // A count of 1023 switches to an infinite stack, whereas the 500 above stayed finite.
  Sections(2, {"RECURSIVE", "1023", "0"}, {});
  ASSERT_TRUE(Read_Stacking_Section());
  EXPECT_TRUE(Model.infinite_stack);
  // The sequence runs on over several lines: four layers and then two give a count of 6, with the
  // second line filling positions 5 and 6.
  Sections(2, {"EXPLICIT", "SPECIFIC", "1 2 1 2", "2 1"}, {});
  ASSERT_TRUE(Read_Stacking_Section());
  EXPECT_FLOAT_EQ(Model.l_cnt, 6.0f);
  EXPECT_EQ(Model.stack_sequence[5], 2);
  EXPECT_EQ(Model.stack_sequence[6], 1);
  // SEQ gives a first position, a last position and a pattern repeated between them: 1 2 over
  // positions 1 to 6 becomes 1 2 1 2 1 2. Position 7 stays 0, as this reader fixes no layer
  // outside the given range.
  Sections(2, {"EXPLICIT", "SEMIRANDOM 200", "SEQ 1 6 1 2"}, {});
  ASSERT_TRUE(Read_Stacking_Section()) << Reader.err_flts_mess;
  EXPECT_TRUE(Model.random_sequence);
  EXPECT_EQ(Model.n_seq, 1);
  for (int p = 1; p <= 6; ++p) EXPECT_EQ(Model.stack_sequence[p], p % 2 == 1 ? 1 : 2) << p;
  EXPECT_EQ(Model.stack_sequence[7], 0);
  struct Case {
    int n;
    std::vector<std::string> body;
    const char* message;
  };
  // Each body breaks one rule. The count must follow RANDOM, so "500 RANDOM" counts as missing;
  // type 3 is out of range with two layer types; a recursive count of 0.4 is below one layer; and
  // SEQ 6 1 ends before it starts.
  const std::vector<Case> refusals = {
      {2, {"EXPLICIT", "RANDOM"}, "ERROR :  Number of layers is missing"},
      {2, {"EXPLICIT", "500 RANDOM"}, "ERROR :  Number of layers is missing"},
      {2, {"EXPLICIT", "RANDOM 6000"}, "ERROR :  Number of layers must lie between 1 and 5000"},
      {2, {"EXPLICIT", "SOMETIMES"}, "ERROR reading explicit layer sequence"},
      {2, {"EXPLICIT", "SPECIFIC", "1 2 3"}, "ERROR reading explicit layer sequence: a layer type out of range"},
      // A layer given as nan ended the sequence there.
      {2,
       {"EXPLICIT", "SPECIFIC", "1 2 nan 1"},
       "ERROR reading explicit layer sequence: \"nan\" holds a number that is not finite"},
      {2, {"EXPLICIT", "SEMIRANDOM 20", "SEQ 6 1 1 2"}, "ERROR reading the SEQ line of a semi-random sequence"},
      {2, {"RECURSIVE", "many"}, "ERROR reading the number of layers in the crystal: at least one layer"},
      {2, {"RECURSIVE", "0.4", "0"}, "ERROR reading the number of layers in the crystal: at least one layer"},
      {2, {"RECURSIVE", "50", "!"}, "ERROR reading the refinement codes of the number of layers in the crystal"},
      {2, {"EXPLICIT", "SEMIRANDOM 200", "! comment", "SEQ 1 6 1 2"}, "ERROR: layer stacking parameters missing!"},
      {2, {}, "ERROR: layer stacking parameters missing!"},
  };
  // The whole message is compared, not a part of it, so any change of wording in the reader must
  // be made in the table too.
  for (const auto& c : refusals) {
    Sections(c.n, c.body, {});
    EXPECT_FALSE(Read_Stacking_Section()) << c.message;
    EXPECT_EQ(Reader.err_flts_mess, c.message);
  }
  // 501 rows of ten make 5010 layers, just over the limit of 5000. Every entry is valid for a
  // model with one layer type, so only the length can cause the refusal.
  std::vector<std::string> long_sequence = {"EXPLICIT", "SPECIFIC"};
  for (int r = 0; r < 501; ++r) long_sequence.push_back("1 1 1 1 1 1 1 1 1 1");
  Sections(1, long_sequence, {});
  EXPECT_FALSE(Read_Stacking_Section());
  EXPECT_EQ(Reader.err_flts_mess, "ERROR reading explicit layer sequence: more than 5000 layers");
}

TEST(TransitionsSection, PairsTablesAndSums) {
  Screen_Capture screen;
  // LT lines fill the pairs with the destination running fastest: 1 to 1, 1 to 2, 2 to 1, 2 to 2.
  // The FW line belongs to the LT line before it, here 1 to 2. The probabilities leaving each
  // layer sum to 1, as 0.7 + 0.3 and 1 + 0.
  Sections(2, {},
           {"LT 0.7 0 0 1", "0 0 0 0", "LT 0.3 1/3 2/3 1", "0 21.0 0 0", "FW 0.1 0.1 0.05 0 0 0", "0 0 0 0 0 0",
            "LT 1 1/3 2/3 1", "0 0 0 0", "LT 0 0 0 1", "0 0 0 0"});
  ASSERT_TRUE(Read_Transitions_Section()) << screen.All();
  // The arrays are indexed [destination][origin], so the second LT line, from 1 to 2, is found at
  // [2][1]. Swapping the indices would read the 1.0 of the third line.
  EXPECT_FLOAT_EQ(Model.alpha_ij[2][1], 0.3f);
  EXPECT_FLOAT_EQ(Model.Ry[2][1], 2.0f / 3.0f);
  // The first index is the parameter's place on the LT line, so the second code of the pair 1 to 2
  // lands in [2][2][1].
  EXPECT_FLOAT_EQ(Codes.trans_mult[2][2][1], 21.0f);
  EXPECT_FLOAT_EQ(Model.FW33[2][1], 0.05f);
  EXPECT_FLOAT_EQ(Model.alpha_ij[1][2], 1.0f);
  // Tables, a comment between rows, and an LT after a table starting again at (1, 1).
  Sections(3, {},
           {"TABLE ALPHA", "1/3 1/3 1/3", "! between", "0.5 0.5 0", "0 0 1", "TABLE C", "1 1 1", "1 1 1", "1 1 1",
            "LT 1/3 0.5 0 1", "0 0 0 0"});
  ASSERT_TRUE(Read_Transitions_Section()) << screen.All();
  EXPECT_TRUE(Model.table_given[4]);
  // A table row is the origin and a column the destination: row 2, column 1 holds 0.5. Reading it
  // transposed would give 1/3.
  EXPECT_FLOAT_EQ(Model.alpha_ij[1][2], 0.5f);
  // The LT line repeats the table's 1/3 for its probability, so row 1 still sums to 1 while Rx
  // changes to 0.5.
  EXPECT_FLOAT_EQ(Model.Rx[1][1], 0.5f);
  // Sums: 0.5 and 0.49995 pass, 0.5 and 0.4999 fail with the two lines.
  Sections(2, {}, {"TABLE ALPHA", "0.5 0.5", "0.5 0.49995"});
  // The second row adds up to 0.99995, an error of 0.00005 that is tolerated; the 0.0001 of the
  // next case is not.
  EXPECT_TRUE(Read_Transitions_Section());
  screen.lines.clear();
  Sections(2, {}, {"TABLE ALPHA", "0.5 0.5", "0.5 0.4999"});
  EXPECT_FALSE(Read_Transitions_Section());
  EXPECT_TRUE(screen.Has(" => Stacking probabilities from LAYER   2 do not sum  1."));
  struct Case {
    int n;
    std::vector<std::string> body;
    const char* message;
  };
  // Fractions such as 1/3 are accepted on LT lines, but a '/' is refused in FW values and in
  // refinement codes. The FW text is quoted in upper case, hence INF for inf, while the code line
  // keeps its nan. With one layer type there is a single pair, so a second LT line is already too
  // many.
  const std::vector<Case> refusals = {
      {2, {"TABLE ALPHA", "1 0"}, "ERROR reading table of probabilities. Number of columns is not equal to n_layers."},
      {2, {"TABLE OMEGA", "1 0", "0 1"}, "ERROR reading transitions: unknown table OMEGA"},
      {2, {"FW 0 0 0 0 0 0", "0 0 0 0 0 0"}, "ERROR reading fats waller parameters: no LT line before the FW line"},
      {2, {"LT 1 0 0 1", "0 0 0 0", "FW 0 0 0 0 0 0", ""}, "ERROR reading fats waller parameters"},
      // A '/' ends the numbers: "0.01/2" was an FW11 of 0.01 with the rest as they were.
      {2,
       {"LT 1 0 0 1", "0 0 0 0", "FW 0.01/2 0 0 0 0 0", "0 0 0 0 0 0"},
       "ERROR reading fats waller parameters: a '/' ends the numbers of \"0.01/2 0 0 0 0 0\""},
      {2,
       {"LT 1 0 0 1", "0 0 0 1/2"},
       "ERROR reading the refinement codes of layer transitions: a '/' ends the numbers of \"0 0 0 1/2\""},
      // A number that is not finite: the codes, or the FW values, kept their defaults unsaid.
      {2,
       {"LT 1 0 0 1", "nan 0 0 0"},
       "ERROR reading the refinement codes of layer transitions: \"nan 0 0 0\" holds a number that is not finite"},
      {2,
       {"LT 1 0 0 1", "0 0 0 0", "FW 0.01 inf 0 0 0 0", "0 0 0 0 0 0"},
       "ERROR reading fats waller parameters: \"0.01 INF 0 0 0 0\" holds a number that is not finite"},
      {1,
       {"LT 1 0 0 1", "0 0 0 0", "LT 1 0 0 1", "0 0 0 0"},
       "ERROR reading transitions: more LT lines than pairs of layer types"},
  };
  for (const auto& c : refusals) {
    Sections(c.n, {}, c.body);
    EXPECT_FALSE(Read_Transitions_Section()) << c.message;
    EXPECT_EQ(Reader.err_flts_mess, c.message);
  }
  // Clearing the captured lines makes sure that the message found below comes from this last call.
  screen.lines.clear();
  // The x stands where a coordinate belongs, and the complaint is looked for on the screen rather
  // than in err_flts_mess.
  Sections(1, {}, {"LT 1 x 0 1", "0 0 0 0"});
  EXPECT_FALSE(Read_Transitions_Section());
  EXPECT_TRUE(screen.Has(" => ERROR reading transition vectors coordinates"));
}
