// Relation lists of the constraints dialog: appending names with their tree identifiers, a
// 51st name refused, removing a name (the relation with it when it holds fewer than two), and
// removing a relation renumbering the later ones and their identifiers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "relation_lists.h"
#include "strings/fixed_text.h"

namespace tarnvale::editor {
namespace {

// A list whose relation r holds the names given for it.
Relation_Page Make_List(const std::vector<std::vector<std::string>>& names) {
  Relation_Page list;
  list.Relations.Resize_Keeping(0);
  for (const std::vector<std::string>& entries : names) {
    Constraint_Relation rel;
    rel.Identifier = ++list.Count;
    rel.Title = "Relation " + std::to_string(list.Count);
    for (std::string& line : rel.Lines) line = std::string(Relation_Line_Length, ' ');
    list.Relations.Push_Back(rel);
    for (const std::string& name : entries) EXPECT_TRUE(Add_Relation_Entry(name, list.Count, list));
  }
  return list;
}

// Names and identifiers of the entries of relation r, and its identifier and title.
void Expect_Relation(const Relation_Page& list, int r, const std::string& title,
                     const std::vector<std::string>& names) {
  const Constraint_Relation& rel = list.Relations[r];
  EXPECT_EQ(rel.Identifier, r);
  EXPECT_EQ(rel.Title, title);
  ASSERT_EQ(rel.Members, static_cast<int>(names.size())) << "relation " << r;
  for (int k = 1; k <= Relation_Max_Members; ++k) {
    const std::size_t kk = k;
    if (k <= rel.Members) {
      EXPECT_EQ(std::string(quellix::strings::Trim_Right(rel.Lines[kk])), names[kk - 1]) << r << "." << k;
      EXPECT_EQ(rel.Member_Id[kk], 1000 * r + k) << r << "." << k;
    } else {
      EXPECT_EQ(rel.Member_Id[kk], 0) << r << "." << k;
    }
  }
}

TEST(Relation_Lists, AppendedEntriesTakeTheNextIdentifierAndAFixedWidthName) {
  Relation_Page list = Make_List({{"a"}, {"b"}, {"Scale_ph1", "Scale_ph2"}});
  ASSERT_TRUE(Add_Relation_Entry("Biso_O1", 3, list));
  Expect_Relation(list, 3, "Relation 3", {"Scale_ph1", "Scale_ph2", "Biso_O1"});
  EXPECT_EQ(list.Relations[3].Member_Id[3], 3003);
  EXPECT_EQ(std::ssize(list.Relations[3].Lines[3]), Relation_Line_Length);

  // A name longer than the record is cut to its 50 characters.
  const std::string longer(60, 'x');
  ASSERT_TRUE(Add_Relation_Entry(longer, 1, list));
  EXPECT_EQ(list.Relations[1].Lines[2], std::string(50, 'x'));
}

TEST(Relation_Lists, AFiftyFirstEntryOrAMissingRelationIsRefused) {
  Relation_Page list = Make_List({{}});
  for (int k = 1; k <= Relation_Max_Members; ++k)
    ASSERT_TRUE(Add_Relation_Entry("p" + std::to_string(k), 1, list)) << k;
  const Constraint_Relation full = list.Relations[1];
  EXPECT_FALSE(Add_Relation_Entry("p51", 1, list));
  EXPECT_EQ(list.Relations[1].Members, 50);
  EXPECT_EQ(list.Relations[1].Lines, full.Lines);
  EXPECT_EQ(list.Relations[1].Member_Id, full.Member_Id);
  for (int n : {0, 2, -1}) EXPECT_FALSE(Add_Relation_Entry("q", n, list)) << n;
  EXPECT_EQ(list.Count, 1);
}

TEST(Relation_Lists, RemovingAnEntryClosesUpTheNames) {
  struct Case {
    int entry;
    std::vector<std::string> left;
  };
  for (const Case& c : {Case{1, {"B", "C"}}, Case{2, {"A", "C"}}, Case{3, {"A", "B"}}}) {
    Relation_Page list = Make_List({{"u", "v"}, {"w", "x"}, {"y", "z"}, {"t", "s"}, {"A", "B", "C"}});
    Remove_Relation_Entry(5, c.entry, list);
    EXPECT_EQ(list.Count, 5);
    Expect_Relation(list, 5, "Relation 5", c.left);
    EXPECT_EQ(list.Relations[5].Lines[3], std::string(Relation_Line_Length, ' '));
    Expect_Relation(list, 4, "Relation 4", {"t", "s"});
  }
}

TEST(Relation_Lists, RemovingTheLastEntryOrARelationRenumbersTheLaterOnes) {
  // The only entry of relation 2 of four: the relation goes with it.
  Relation_Page list = Make_List({{"a1", "a2"}, {"b1"}, {"c1", "c2"}, {"d1", "d2", "d3"}});
  Remove_Relation_Entry(2, 1, list);
  ASSERT_EQ(list.Count, 3);
  Expect_Relation(list, 1, "Relation 1", {"a1", "a2"});
  Expect_Relation(list, 2, "Relation 3", {"c1", "c2"});
  Expect_Relation(list, 3, "Relation 4", {"d1", "d2", "d3"});

  // The first relation, then the last, removed by their titles.
  Remove_Relation(1, list);
  ASSERT_EQ(list.Count, 2);
  Expect_Relation(list, 1, "Relation 3", {"c1", "c2"});
  Expect_Relation(list, 2, "Relation 4", {"d1", "d2", "d3"});
  Remove_Relation(2, list);
  ASSERT_EQ(list.Count, 1);
  Expect_Relation(list, 1, "Relation 3", {"c1", "c2"});

  // Numbers outside the list change nothing.
  for (int n : {0, 2, 7}) {
    Remove_Relation(n, list);
    Remove_Relation_Entry(n, 1, list);
  }
  ASSERT_EQ(list.Count, 1);
  Expect_Relation(list, 1, "Relation 3", {"c1", "c2"});
}

}  // namespace
}  // namespace tarnvale::editor
