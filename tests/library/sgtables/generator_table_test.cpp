// The generator table: lookups by number and symbol, the error state, and every row closing
// to its group (order, identification by spglib, operator set of gemmi's standard setting).
#include "sgtables/generator_table.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "strings/fixed_text.h"
#include "symmetry_helpers.h"

namespace {

using quellix::sgtables::Generator_Table;
using quellix::sgtables::Generator_Table_Filled;
using quellix::sgtables::Get_Generators_From_Table;
using quellix::sgtables::Load_Generator_Table;
using quellix::sgtables::Space_Group_Tables_Error_Flag;
using quellix::sgtables::Space_Group_Tables_Error_Message;
using quellix::strings::Fit_Text;
using quellix::strings::Trim_Right;

const std::string Message = " Error in the symbol or number of the space group";

// The generators of a row as the construction takes them: up to the last non-blank, cut at
// every ";".
std::vector<std::string> split_generators(std::string_view text) {
  std::vector<std::string> out;
  std::string_view t = Trim_Right(text);
  std::size_t start = 0;
  while (start <= t.size()) {
    std::size_t semi = t.find(';', start);
    if (semi == std::string_view::npos) semi = t.size();
    std::string piece(t.substr(start, semi - start));
    piece.erase(0, piece.find_first_not_of(' '));
    out.push_back(piece);
    start = semi + 1;
  }
  return out;
}

std::vector<sgtest::Op> close_row(int number) {
  std::string text(130, ' ');
  Get_Generators_From_Table(std::to_string(number), text);
  std::vector<sgtest::Op> generators;
  for (const std::string& g : split_generators(text)) {
    sgtest::Op op;
    EXPECT_TRUE(sgtest::parse_triplet(g, op)) << "'" << g << "'";
    generators.push_back(op);
  }
  return sgtest::close_group(generators);
}

TEST(GeneratorTable, LookupsByNumberAndSymbol) {
  struct Case {
    std::string input;
    int row;  // 0: failure with the output untouched; -1: failure with the row-1 generators
  };
  const std::vector<Case> cases = {
      {"14", 14},
      {" 14", 14},
      {"14, 3", 14},
      {"14/", 14},
      {"+14", 14},
      {"2*14", 14},
      {"p 21/c", 14},
      {Fit_Text("p 21/c", 20), 14},
      {Fit_Text("P 21/C", 20), 14},
      {Fit_Text("P21/c", 20), 0},
      {Fit_Text(" P 21/c", 20), 0},
      {"P 2", 3},
      {"P 2/m", 10},
      {"R 3", 146},
      {"F d -3 m", 227},
      {Fit_Text("I a -3 d", 10), 230},
      {"", 0},  // an empty text names no group
      {"   ", 0},
      {"X 1", 0},
      {",", 0},
      {"0", -1},
      {"231", -1},
      {"-1", -1},
      {"99999999999", 0},
      {"14.5", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("'" + c.input + "'");
    Space_Group_Tables_Error_Message.clear();
    std::string out(130, '#');
    Get_Generators_From_Table(c.input, out);
    ASSERT_EQ(out.size(), 130u);
    if (c.row > 0) {
      EXPECT_FALSE(Space_Group_Tables_Error_Flag);
      EXPECT_EQ(out, Fit_Text(std::string_view(Generator_Table[c.row - 1]).substr(11), 130));
    } else {
      EXPECT_TRUE(Space_Group_Tables_Error_Flag);
      EXPECT_EQ(Space_Group_Tables_Error_Message, Message);
      if (c.row == 0) {
        EXPECT_EQ(out, std::string(130, '#'));
      } else EXPECT_EQ(out, Fit_Text(" x,y,z", 130));
    }
  }

  std::string out(130, ' ');
  Get_Generators_From_Table("14", out);
  EXPECT_EQ(out, Fit_Text(" -x,y+1/2,-z+1/2; -x,-y,-z", 130));
  Get_Generators_From_Table("R 3", out);
  EXPECT_EQ(out, Fit_Text(" x+1/3,y+2/3,z+2/3; -y,x-y,z", 130));

  // Output lengths: 109 characters hold the row's columns 12-120; a short output is cut.
  std::string shorter(8, '#');
  Get_Generators_From_Table("14", shorter);
  EXPECT_EQ(shorter, " -x,y+1/");
  std::string exact(103, '#');
  Get_Generators_From_Table("227", exact);
  EXPECT_EQ(Trim_Right(exact), Trim_Right(std::string_view(Generator_Table[226]).substr(11)));
  EXPECT_EQ(exact.back(), 'z');  // "-x,-y,-z" ends exactly at the 103rd character
}

TEST(GeneratorTable, ErrorStateAcrossLookups) {
  std::string out(130, ' ');
  Get_Generators_From_Table("0", out);
  ASSERT_TRUE(Space_Group_Tables_Error_Flag);
  // A successful lookup lowers the flag but nothing blanks the message.
  Get_Generators_From_Table("1", out);
  EXPECT_FALSE(Space_Group_Tables_Error_Flag);
  EXPECT_EQ(Space_Group_Tables_Error_Message, Message);
}

TEST(GeneratorTable, FilledOnceWithRowsOf120Characters) {
  std::string out(130, ' ');
  Get_Generators_From_Table("1", out);
  EXPECT_TRUE(Generator_Table_Filled);
  std::string again(130, ' ');
  Get_Generators_From_Table("1", again);
  EXPECT_EQ(again, out);
  Load_Generator_Table();  // an explicit fill writes the same rows
  for (int n = 1; n <= 230; ++n) {
    SCOPED_TRACE(n);
    const std::string& row = Generator_Table[n - 1];
    ASSERT_EQ(row.size(), 120u);
    EXPECT_EQ(row[10], ':');
    EXPECT_EQ(row[11], ' ');
    EXPECT_NE(row[0], ' ');
    EXPECT_NE(row[12], ' ');
  }
  EXPECT_EQ(Trim_Right(Generator_Table[226]).size(), 114u);  // the longest row ends in column 114
  EXPECT_EQ(Generator_Table[0], Fit_Text("P 1       : x,y,z", 120));
}

// Each row's generators: their count, form, and the group they close to.
TEST(GeneratorTable, EveryRowClosesToItsGroup) {
  std::vector<int> count_histogram(8, 0);
  int centrosymmetric = 0;
  for (int n = 1; n <= 230; ++n) {
    SCOPED_TRACE(n);
    Load_Generator_Table();
    const std::string& row = Generator_Table[n - 1];
    const std::vector<std::string> generators = split_generators(std::string_view(row).substr(12));
    ASSERT_GE(generators.size(), 1u);
    ASSERT_LE(generators.size(), 7u);
    ++count_histogram[generators.size()];
    for (const std::string& g : generators) EXPECT_LE(g.size(), 19u) << g;
    if (generators.back() == "-x,-y,-z" && n != 1) ++centrosymmetric;

    const std::vector<sgtest::Op> group = close_row(n);
    const char lattice = row[0];
    const int points = lattice == 'P' ? 1 : lattice == 'R' ? 3 : lattice == 'F' ? 4 : 2;
    EXPECT_EQ(static_cast<int>(sgtest::centrings(group).size()), points);
    SpglibSpacegroupType type = sgtest::identify(group, n >= 143 && n <= 194, false);
    EXPECT_EQ(type.number, n);
    // The standard setting of International Tables with the origin at a centre of symmetry
    // (origin choice 2) and hexagonal axes for the rhombohedral groups.
    const gemmi::SpaceGroup* standard = nullptr;
    for (const gemmi::SpaceGroup& sg : gemmi::spacegroup_tables::main)
      if (sg.number == n && sg.is_reference_setting()) {
        standard = &sg;
        break;
      }
    ASSERT_NE(standard, nullptr);
    const std::vector<sgtest::Op> reference = sgtest::group_from_hall(standard->hall);
    EXPECT_EQ(group, reference) << "gemmi's " << standard->xhm();
    std::string ours;
    for (char c : Trim_Right(std::string_view(row).substr(0, 10)))
      if (c != ' ') ours += c;
    std::string theirs = standard->short_name();
    if (standard->ext == 'H') theirs[0] = 'R';  // gemmi writes rhombohedral groups on hexagonal axes as "H"
    EXPECT_EQ(ours, theirs);
  }
  EXPECT_EQ(count_histogram, (std::vector<int>{0, 9, 45, 89, 58, 17, 8, 4}));
  EXPECT_EQ(centrosymmetric, 92);
}

TEST(GeneratorTable, DocumentedClosures) {
  EXPECT_EQ(close_row(225).size(), 192u);
  EXPECT_EQ(close_row(230).size(), 96u);
  EXPECT_EQ(close_row(1).size(), 1u);
  std::string out(130, ' ');
  for (int n : {227, 228}) {
    Get_Generators_From_Table(std::to_string(n), out);
    EXPECT_EQ(split_generators(out).size(), 7u);
  }
}

}  // namespace
