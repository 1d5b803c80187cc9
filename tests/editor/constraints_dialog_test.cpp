// The Constraints dialog without its window: an OK or Cancel without an operation writes the
// same file; New, Add, Modify and Delete each write the codes they set, which the saved model
// read back still holds; refused factors, full relations and missing parents change nothing;
// deletion renumbers the relations after it; the tree lines carry the identifiers.
#include <gtest/gtest.h>

#include <string>

#include "code_groups.h"
#include "constraints_dialog.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "model_operations.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

constexpr int Atomic = 1;

class Constraints_Dialog : public testing_support::Editor_Directory {
 protected:
  Constraints_Dialog() { example_data_ = {{"pnma_x.dat", "pnma_n.dat", "mix_x.dat", "mag_k.dat"}, {}}; }
  void Save_And_Reload() {
    Mark_Model_Changed();
    ASSERT_TRUE(Save_Control_File());
    ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back());
  }
  static std::string Name(const Constraints_Session& s, int page, int entry) {
    std::string n = s.Lists[page][entry];
    while (!n.empty() && n.back() == ' ') n.pop_back();
    return n;
  }
  static float Code(const std::string& name) {
    const float* c = Parameter_Code(name);
    return c == nullptr ? -999.0f : *c;
  }
};

TEST_F(Constraints_Dialog, OK_Or_Cancel_Without_An_Operation_Writes_The_Same_File) {
  for (const char* example : {"pnma_x", "mix_x", "mag_k", "sa_p21"}) {
    for (const bool ok : {true, false}) {
      Load_Example(example);
      ASSERT_TRUE(Save_Control_File());
      const std::string before = Read(std::string(example) + ".pcr");
      Constraints_Session s;
      ASSERT_EQ(Open_Constraints(s), "") << example;
      Close_Constraints(s, ok);
      Mark_Model_Changed();
      ASSERT_TRUE(Save_Control_File());
      EXPECT_EQ(Read(std::string(example) + ".pcr"), before) << example << ok;
    }
  }
}

TEST_F(Constraints_Dialog, No_Refined_Parameter) {
  Reset_PCR_Model();
  Constraints_Session s;
  EXPECT_EQ(Open_Constraints(s), "Nor refinable parameters were found!");
}

TEST_F(Constraints_Dialog, New_Add_Modify_Delete_Write_Their_Codes) {
  Load_Example("pnma_x");
  Constraints_Session s;
  ASSERT_EQ(Open_Constraints(s), "");
  EXPECT_FALSE(s.Vectors_Tab);
  const auto& list = s.Lists[Atomic];
  ASSERT_GE(list.Last(), 3);
  const std::string a = Name(s, Atomic, 1), b = Name(s, Atomic, 2), c = Name(s, Atomic, 3);
  const int na = Parameter_Number_Of(a);
  ASSERT_GT(na, 0);
  EXPECT_FLOAT_EQ(Entry_Factor(s, Atomic, 1), 1.0f);
  const int before = s.Pages[Atomic].Count;
  // New: the value becomes a relation of its own with the factor typed.
  ASSERT_EQ(New_Constraint_Relation(s, Atomic, 1, "0.5"), "");
  const int g = s.Pages[Atomic].Count;
  EXPECT_EQ(g, before + 1);
  EXPECT_FLOAT_EQ(Code(a), 10.0f * na + 0.5f);
  const std::string& title = s.Pages[Atomic].Relations[g].Title;
  EXPECT_EQ(title.size(), 50u);
  EXPECT_EQ(title.substr(0, a.size()), a);
  EXPECT_EQ(title.substr(29, 16), "Factor:       0.");
  // Add: b and c tied to a's number, c with a negative factor.
  ASSERT_EQ(Add_Constraint(s, Atomic, g, 2, "1.0"), "");
  ASSERT_EQ(Add_Constraint(s, Atomic, 1000 * g + 1, 3, "-0.5"), "");
  EXPECT_FLOAT_EQ(Code(b), 10.0f * na + 1.0f);
  EXPECT_FLOAT_EQ(Code(c), -(10.0f * na + 0.5f));
  const Constraint_Relation& rel = s.Pages[Atomic].Relations[g];
  ASSERT_EQ(rel.Members, 2);
  EXPECT_EQ(rel.Member_Id[2], 1000 * g + 2);
  EXPECT_EQ(rel.Lines[2].substr(27, 8), "Factor: ");
  // Modify: the member's factor, the line rewritten; the list entry Modify selects is in range.
  EXPECT_FLOAT_EQ(Line_Factor(s, Atomic, 1000 * g + 2), -0.5f);
  const int e = Modify_Entry(s, Atomic, 1000 * g + 2);
  EXPECT_EQ(Name(s, Atomic, e), c);
  ASSERT_EQ(Modify_Constraint(s, Atomic, 1000 * g + 2, "2"), "");
  EXPECT_FLOAT_EQ(Code(c), 10.0f * na + 2.0f);
  EXPECT_NE(rel.Lines[2].find("2.0000"), std::string::npos);
  EXPECT_TRUE(s.Changed);
  Close_Constraints(s, true);
  Save_And_Reload();
  const int n = Parameter_Number_Of(a);
  ASSERT_GT(n, 0);
  EXPECT_FLOAT_EQ(Code(a), 10.0f * n + 0.5f);
  EXPECT_FLOAT_EQ(Code(b), 10.0f * n + 1.0f);
  EXPECT_FLOAT_EQ(Code(c), 10.0f * n + 2.0f);
  // Reopened, the relation shows with its two members; Delete of a member frees its value.
  ASSERT_EQ(Open_Constraints(s), "");
  int r = 0;
  for (int k = 1; k <= s.Pages[Atomic].Count; ++k)
    if (s.Pages[Atomic].Relations[k].Members == 2) r = k;
  ASSERT_GT(r, 0);
  ASSERT_EQ(Delete_Constraint(s, Atomic, 1000 * r + 1), "");
  EXPECT_EQ(s.Pages[Atomic].Relations[r].Members, 1);
  EXPECT_EQ(s.Pages[Atomic].Relations[r].Member_Id[2], 0);
  Close_Constraints(s, false);  // Cancel keeps what the operation wrote
  Save_And_Reload();
  EXPECT_NE(Parameter_Number_Of(b), Parameter_Number_Of(a));
  EXPECT_EQ(Parameter_Number_Of(c), Parameter_Number_Of(a));
}

TEST_F(Constraints_Dialog, Refusals_Change_Nothing) {
  Load_Example("pnma_x");
  Constraints_Session s;
  ASSERT_EQ(Open_Constraints(s), "");
  const std::string a = Name(s, Atomic, 1);
  const float code = Code(a);
  const struct {
    const char* factor;
    std::string message;
  } factors[] = {{"10", "The factor must be smaller than 10 in magnitude"},
                 {"-12.5", "The factor must be smaller than 10 in magnitude"},
                 {"abc", "The factor is not a number"},
                 {"", "The factor is not a number"}};
  const int count = s.Pages[Atomic].Count;
  for (const auto& f : factors) EXPECT_EQ(New_Constraint_Relation(s, Atomic, 1, f.factor), f.message) << f.factor;
  EXPECT_EQ(Code(a), code);
  EXPECT_EQ(s.Pages[Atomic].Count, count);
  EXPECT_EQ(New_Constraint_Relation(s, Atomic, 0, "1"), "No parameter chosen");
  EXPECT_EQ(New_Constraint_Relation(s, Atomic, 99999, "1"), "No parameter chosen");
  EXPECT_EQ(Add_Constraint(s, Atomic, 0, 1, "1"), "Not found the Parent");
  EXPECT_EQ(Add_Constraint(s, Atomic, count + 1, 1, "1"), "Not found the Parent");
  EXPECT_EQ(Delete_Constraint(s, Atomic, -1), "Not found the Parent");
  EXPECT_EQ(Modify_Constraint(s, Atomic, -1, "3"), "");
  EXPECT_FALSE(s.Changed);
  // A relation full at 50 members refuses a 51st.
  ASSERT_EQ(New_Constraint_Relation(s, Atomic, 1, "1"), "");
  const int g = s.Pages[Atomic].Count;
  s.Pages[Atomic].Relations[g].Members = Relation_Max_Members;
  EXPECT_EQ(Add_Constraint(s, Atomic, g, 2, "1"), "A relation holds at most 50 members");
  // New beyond the number of refined parameters, and past the 999th relation of a page (the
  // identifiers of members are 1000 times their relation's).
  s.Pages[Atomic].Count = s.N_Refined;
  EXPECT_EQ(New_Constraint_Relation(s, Atomic, 1, "1"), "Exceed limits on List Constraints");
  const float before_full = Code(a);
  s.N_Refined = 5000;
  s.Pages[Atomic].Count = Max_Relations_Per_Page;
  EXPECT_EQ(New_Constraint_Relation(s, Atomic, 1, "0.5"),
            "Exceed limits on List Constraints: at most 999 relations on a page");
  EXPECT_EQ(s.Pages[Atomic].Count, 999);
  EXPECT_EQ(Code(a), before_full);
  s.Pages[Atomic].Count = Max_Relations_Per_Page - 1;
  s.Pages[Atomic].Relations.Resize_Keeping(Max_Relations_Per_Page - 1);
  ASSERT_EQ(New_Constraint_Relation(s, Atomic, 1, "0.5"), "");  // the 999th itself is taken
  EXPECT_EQ(s.Pages[Atomic].Count, 999);
  Close_Constraints(s, false);
}

TEST_F(Constraints_Dialog, Deleting_A_Relation_Renumbers_Those_After_It) {
  Load_Example("pnma_x");
  Constraints_Session s;
  ASSERT_EQ(Open_Constraints(s), "");
  const int base = s.Pages[Atomic].Count;
  for (int e = 1; e <= 3; ++e) ASSERT_EQ(New_Constraint_Relation(s, Atomic, e, "1"), "");
  ASSERT_EQ(Add_Constraint(s, Atomic, base + 3, 4, "1"), "");
  ASSERT_EQ(Add_Constraint(s, Atomic, base + 3, 5, "1"), "");
  // Deleting the only member of relation 1 removes it.
  ASSERT_EQ(Add_Constraint(s, Atomic, base + 1, 6, "1"), "");
  ASSERT_EQ(Delete_Constraint(s, Atomic, 1000 * (base + 1) + 1), "");
  Relation_Page& p = s.Pages[Atomic];
  ASSERT_EQ(p.Count, base + 2);
  const Constraint_Relation& moved = p.Relations[base + 2];
  EXPECT_EQ(moved.Identifier, base + 2);
  EXPECT_EQ(moved.Members, 2);
  EXPECT_EQ(moved.Member_Id[1], 1000 * (base + 2) + 1);
  EXPECT_EQ(moved.Member_Id[2], 1000 * (base + 2) + 2);
  // The tree: title lines at the top, each member under its title with its identifier.
  const std::vector<Tree_Line> tree = Page_Tree(p);
  ASSERT_GE(tree.size(), 3u);
  const Tree_Line& last = tree.back();
  EXPECT_EQ(last.Identifier, 1000 * (base + 2) + 2);
  EXPECT_EQ(tree[last.Parent - 1].Identifier, base + 2);
  EXPECT_EQ(tree[last.Parent - 1].Parent, 0);
  Close_Constraints(s, false);
}

}  // namespace
}  // namespace tarnvale::editor
