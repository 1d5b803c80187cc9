// Multiplication tables of built groups and products of operator texts.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "spacegroups/operator_products.h"
#include "spacegroups/set_spacegroup.h"

using namespace quellix;
using namespace quellix::spacegroups;

namespace {
// Each row and each column of a group table is a permutation of 1..d.
void Expect_Latin_Square(const Matrix<int>& t) {
  for (int i = 0; i < t.rows; ++i) {
    std::set<int> row, col;
    for (int j = 0; j < t.cols; ++j) {
      row.insert(t(i, j));
      col.insert(t(j, i));
    }
    EXPECT_EQ(static_cast<int>(row.size()), t.cols);
    EXPECT_EQ(static_cast<int>(col.size()), t.rows);
    EXPECT_EQ(*row.begin(), 1);
  }
}
}  // namespace

TEST(OperatorProducts, MultiplicationTables) {
  Spg_Type g;
  Matrix<int> t;
  Set_SpaceGroup("P 1", g);
  Get_Multiplication_Table(g, t);
  ASSERT_EQ(t.rows, 1);
  EXPECT_EQ(t(0, 0), 1);
  Set_SpaceGroup("P -1", g);
  Get_Multiplication_Table(g, t);
  ASSERT_EQ(t.rows, 2);
  EXPECT_EQ(t(0, 1), 2);
  EXPECT_EQ(t(1, 1), 1);
  for (const char* symbol : {"C 1 2/c 1", "F d -3 m", "P 63/m m c", "R -3 c", "I 41/a m d"}) {
    SCOPED_TRACE(symbol);
    Set_SpaceGroup(symbol, g);
    ASSERT_FALSE(Symmetry_Error_Flag);
    Get_Multiplication_Table(g, t);
    EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(t.rows, g.Multiplicity / g.Num_Centrings);
    Expect_Latin_Square(t);
    Get_Multiplication_Table(g, t, true);
    EXPECT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(t.rows, g.Multiplicity);
    Expect_Latin_Square(t);
  }
  // A list that is not closed is reported.
  Set_SpaceGroup("P 4/m m m", g);
  g.Operators[1].Translation[0] = 0.25f;
  Get_Multiplication_Table(g, t);
  EXPECT_TRUE(Symmetry_Error_Flag);
  EXPECT_EQ(
      Symmetry_Error_Text.rfind(" Problems constructing the multiplication Table of the space group: P 4/m m m", 0),
      0u);
}

TEST(OperatorProducts, ProductsOfTexts) {
  EXPECT_EQ(Multiply_Operator_Texts("-x,-y,z", "x+1/2,y+1/2,z", false), "-x-1/2,-y-1/2,z");
  EXPECT_EQ(Multiply_Operator_Texts("-x,-y,z", "x+1/2,y+1/2,z"), "-x+1/2,-y+1/2,z");
  EXPECT_EQ(Multiply_Operator_Texts("x+1/2,y,z", "x+1/2,y,z", false), "x+1,y,z");
  EXPECT_EQ(Multiply_Operator_Texts("x+1/2,y,z", "x+1/2,y,z"), "x,y,z");
  EXPECT_EQ(Multiply_Operator_Texts("y,x,z", "-x,y,z"), "y,-x,z");
  // An error of the first text is kept, not cleared by reading the second.
  EXPECT_EQ(Multiply_Operator_Texts("x,q,z", "x,y,z"), "");
  EXPECT_TRUE(Symmetry_Error_Flag);
}
