// Codes of the constraint relations: the code composed from a number and a multiplier, and the
// count of the model's values sharing a code's number (every family, background points of the
// last global slots included), against a direct count over the codes placed.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <random>
#include <string>
#include <vector>

#include "codes/parameter_name_parsing.h"
#include "codes/parameter_names.h"
#include "constraint_relations.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/fixed_text.h"

namespace tarnvale::editor {
namespace {

class Constraint_Codes : public testing_support::Editor_Directory {};

TEST(Refinement_Code, Number_And_Multiplier) {
  const struct {
    int N;
    float M, Code;
  } cases[] = {{2, 1.0f, 21.0f}, {2, 0.5f, 20.5f}, {3, -1.0f, -31.0f}, {7, 0.0f, 70.0f}, {12, -0.25f, -120.25f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Make_Refinement_Code(c.N, c.M), c.Code) << c.N << " " << c.M;
}

TEST_F(Constraint_Codes, Shared_Counts_Equal_A_Direct_Count) {
  New_Control_File();
  PCR.NPATT = 2;
  PCR.Nph = 2;
  PCR_Phases[1].Nat = 2;
  PCR_Phases[2].Nat = 1;
  PCR_Phases[2].Nvk = 1;
  std::mt19937 random(74);
  std::uniform_int_distribution<int> number(0, 12), where(0, 4);
  std::uniform_real_distribution<float> multiplier(-2.0f, 2.0f);
  std::vector<float> placed;
  for (int t = 0; t < 200; ++t) {
    const float code = Make_Refinement_Code(number(random), std::round(multiplier(random) * 4.0f) / 4.0f);
    float* slot = nullptr;
    switch (where(random)) {
      case 0: slot = &PCR_Patterns[1 + t % 2].GLB_Code[1 + t % 400]; break;  // up to 400
      case 1: slot = &PCR_Atoms[1 + t % 3].Atom_Codes[1 + t % 64]; break;
      case 2: slot = &PCR_Phases[1 + t % 2].PAR_Code(1 + t % 1800, 1 + t % 2); break;
      default: slot = &PCR_Phases[2].Magnetic.Kvec_Code[1][t % 3]; break;
    }
    *slot = code;
  }
  // The codes as the model holds them now (later placements overwrite earlier ones).
  for (int i = 1; i <= 2; ++i) {
    for (int k = 1; k <= 400; ++k) placed.push_back(PCR_Patterns[i].GLB_Code[k]);
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= 1800; ++k) placed.push_back(PCR_Phases[j].PAR_Code(k, i));
  }
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k <= 64; ++k) placed.push_back(PCR_Atoms[a].Atom_Codes[k]);
  for (int c = 0; c < 3; ++c) placed.push_back(PCR_Phases[2].Magnetic.Kvec_Code[1][c]);
  // Codes outside the values in use do not count.
  PCR_Atoms[4].Atom_Codes[1] = 21.0f;
  PCR_Phases[3].PAR_Code(1, 1) = 21.0f;
  PCR_Patterns[3].GLB_Code[1] = 21.0f;
  PCR_Phases[2].Magnetic.Kvec_Code[2][0] = 21.0f;

  const Shared_Code_Counts counts = Count_Model_Codes();
  for (const float asked : {21.0f, 20.5f, -31.0f, 45.75f, 120.0f, 1.0f, 0.0f, 9.4f, 9.6f, 19.5f}) {
    const long e = std::lround(std::fabs(asked)) / 10;
    int direct = 0;
    for (const float c : placed)
      if (static_cast<long>(std::fabs(static_cast<double>(c)) / 10.0) == e) ++direct;
    EXPECT_EQ(Count_Shared_Codes(counts, asked), e == 0 ? -1 : direct - 1) << asked;
    EXPECT_EQ(Count_Shared_Codes(asked), Count_Shared_Codes(counts, asked)) << asked;
  }
}

TEST_F(Constraint_Codes, Relations_Of_The_Four_Pages) {
  New_Control_File();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  PCR_Phases[1].Nat = 3;
  PCR_Atoms[1].Atom = "Fe1";
  PCR_Atoms[2].Atom = "O1";
  PCR_Atoms[3].Atom = "O2";
  PCR_Atoms[1].Atom_Codes[1] = 21.0f;  // x of Fe1 names parameter 2
  PCR_Atoms[2].Atom_Codes[1] = 20.5f;
  PCR_Atoms[3].Atom_Codes[2] = 1.0f;  // number 0: never a relation
  PCR_Atoms[3].Atom_Codes[3] = 1.0f;
  PCR_Patterns[1].GLB_Code[1] = 31.0f;  // a global and a profile value share parameter 3
  PAR_Code(1, 1, 1) = -30.25f;
  quellix::Slot_Vector<std::string> names(5);
  Get_Atom_Parameter_Name(1, 1, 1, names[2]);
  Get_Global_Parameter_Name(1, 1, names[3]);
  std::string o1_x, scale;
  Get_Atom_Parameter_Name(2, 1, 1, o1_x);
  Get_Profile_Parameter_Name(1, 1, 1, scale);

  Relation_Page page;
  ASSERT_TRUE(Build_Constraint_Relations("XL", names, page));
  ASSERT_EQ(page.Count, 1);
  const Constraint_Relation& r = page.Relations[1];
  EXPECT_EQ(r.Identifier, 1);
  EXPECT_EQ(r.Title, quellix::strings::Fit_Text(quellix::strings::Fit_Text(names[2], 29) + "Factor:      1.0000", 50));
  EXPECT_EQ(r.Members, 1);
  EXPECT_EQ(r.Member_Id[1], 1001);
  EXPECT_EQ(r.Member_Id[2], 0);
  EXPECT_EQ(r.Lines[1], quellix::strings::Fit_Text(quellix::strings::Fit_Text(o1_x, 27) + "Factor:      0.5000", 50));
  EXPECT_EQ(r.Lines[2], std::string(50, ' '));
  EXPECT_TRUE(page.Message.empty());

  // Parameter 3 shows on the global and on the profile page, with members of both families.
  for (const char* word : {"glb", "par"}) {
    ASSERT_TRUE(Build_Constraint_Relations(word, names, page)) << word;
    ASSERT_EQ(page.Count, 1) << word;
    EXPECT_EQ(page.Relations[1].Title.substr(0, 29), quellix::strings::Fit_Text(names[3], 29)) << word;
    EXPECT_EQ(page.Relations[1].Lines[1],
              quellix::strings::Fit_Text(quellix::strings::Fit_Text(scale, 27) + "Factor:     -0.2500", 50))
        << word;
  }
  // The profile page meets the profile value first: its multiplier titles the relation.
  EXPECT_EQ(page.Relations[1].Title.substr(29), quellix::strings::Fit_Text("Factor:     -0.2500", 21));
  ASSERT_TRUE(Build_Constraint_Relations("nvk", names, page));
  EXPECT_EQ(page.Count, 0);
  EXPECT_FALSE(Build_Constraint_Relations("zz", names, page));

  // A number shared by more than 50 others gives no relation, and the page says so.
  for (int k = 1; k <= 52; ++k) PCR_Atoms[3].Atom_Codes[k] = 41.0f;
  ASSERT_TRUE(Build_Constraint_Relations("xl", names, page));
  EXPECT_EQ(page.Count, 1);
  EXPECT_NE(page.Message.find(" 4"), std::string::npos) << page.Message;
}

// Relations of random atom codes against the grouping by parameter number that numpy gives
// (scripts/reference/gen_editor_relations_reference.py): one relation per number shared by two values or
// more, holding exactly those values.
TEST_F(Constraint_Codes, Relations_Of_Random_Codes_Equal_An_Independent_Grouping) {
  New_Control_File();
  PCR.NPATT = 1;
  PCR.Nph = 1;
  PCR_Phases[1].Nat = 3;
  const char* labels[] = {"", "Fe1", "O1", "O2"};
  for (int a = 1; a <= 3; ++a) PCR_Atoms[a].Atom = labels[a];
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/editor/relation_codes.txt");
  ASSERT_TRUE(in.good());
  std::map<int, std::set<std::pair<int, int>>> expected;
  quellix::Slot_Vector<std::string> names(12);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream ss(line);
    std::string kind;
    ss >> kind;
    if (kind == "code") {
      int a = 0, k = 0;
      float code = 0;
      ss >> a >> k >> code;
      PCR_Atoms[a].Atom_Codes[k] = code;
      const int n = static_cast<int>(std::lround(std::fabs(code))) / 10;
      // The name of a number is that of its first value in the walking order.
      if (n >= 1 && names[n].empty()) Get_Atom_Parameter_Name(a, k, 1, names[n]);
    } else if (kind == "group") {
      int n = 0;
      ss >> n;
      for (std::string m; ss >> m;)
        expected[n].insert({std::stoi(m.substr(0, m.find(':'))), std::stoi(m.substr(m.find(':') + 1))});
    }
  }
  ASSERT_FALSE(expected.empty());
  Relation_Page page;
  ASSERT_TRUE(Build_Constraint_Relations("xl", names, page));
  EXPECT_EQ(page.Count, static_cast<int>(expected.size()));
  const auto value_of = [](const std::string& text) {
    std::string name = text.substr(0, text.find("Factor:"));
    name.erase(std::remove(name.begin(), name.end(), ' '), name.end());
    Parsed_Parameter_Name w;
    EXPECT_EQ(Parse_Parameter_Name(name, w), 0) << text;
    return std::pair<int, int>{w.Atom, w.Index};
  };
  for (int r = 1; r <= page.Count; ++r) {
    const Constraint_Relation& rel = page.Relations[r];
    std::set<std::pair<int, int>> values{value_of(rel.Title)};
    for (int m = 1; m <= rel.Members; ++m) values.insert(value_of(rel.Lines[m]));
    const auto [a, k] = value_of(rel.Title);
    const int n = static_cast<int>(std::lround(std::fabs(PCR_Atoms[a].Atom_Codes[k]))) / 10;
    ASSERT_TRUE(expected.count(n)) << rel.Title;
    EXPECT_EQ(values, expected[n]) << rel.Title;
    EXPECT_EQ(rel.Members + 1, static_cast<int>(expected[n].size())) << rel.Title;
  }
}

}  // namespace
}  // namespace tarnvale::editor
