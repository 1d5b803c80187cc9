// Magnetic groups from control-file blocks: written operators and database references.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "magnetic/magnetic_pcr.h"
#include "magnetic_test_support.h"
#include "strings/fixed_text.h"

using namespace quellix;
using namespace quellix::magnetic;

namespace {

using Lines = std::vector<std::string>;

// Builds the lines of one written-operator block. The positions matter to callers: the symbol line
// stands at index 0, the counts header at 4 and the counts at 5, and Failures overwrites 0 and 4
// by index. `vectors` carries its own header line, so leaving it empty while the counts announce a
// centring gives a block without that header.
Lines Block(const Lines& operators, const std::string& counts, const Lines& vectors = {}) {
  Lines b = {"P_Cmca  number:  64.480  <--Magnetic Space Group",
             "Transform to standard: a,b,c;0,0,0   <-- basis",
             "Parent Space Group: Cmca  IT_number:   64",
             "Transform from Parent: a,b,c;0,0,0",
             "!Nsym Cen N_Clat N_Ant",
             counts};
  b.insert(b.end(), vectors.begin(), vectors.end());
  b.push_back("! Symmetry operators");
  b.insert(b.end(), operators.begin(), operators.end());
  return b;
}

// Shared by most tests with a count of 4. The comment line must not use up one of the four, and
// the fifth entry is no valid operator, so reading past the announced count would show up as an
// error.
const Lines Mx_Operators = {"1 x,y,z mx,my,mz",
                            "! a comment between operators",
                            "2 -x,-y+1/2,z+1/2 -mx,-my,mz  ! twofold screw",
                            "3 -x,y+1/2,-z+1/2 mx,-my,mz",
                            "4 x,-y,-z -mx,my,mz",
                            "5 not read"};

// The last index handed over is inclusive, hence size - 1. Failures are reported through the
// global Err_Magnetic and not by the return value, so check it before the next call to Parse.
Magnetic_Space_Group_Type Parse(const Lines& lines, const char* mode = "pcr", bool uvw = false) {
  Magnetic_Space_Group_Type g;
  // The notation argument is left out, not passed empty, in the ordinary case, so that the
  // parser's own default is exercised.
  if (uvw) {
    Parse_Magnetic_Group_PCR(lines, 0, static_cast<int>(lines.size()) - 1, g, mode, "uvw");
  } else {
    Parse_Magnetic_Group_PCR(lines, 0, static_cast<int>(lines.size()) - 1, g, mode);
  }
  return g;
}

}  // namespace

TEST(MagneticPcr, OperatorsInversionsAndCentrings) {
  // The mode " PCR", with a leading blank and in capitals, has to work like "pcr".
  const Magnetic_Space_Group_Type g =
      Parse(Block(Mx_Operators, "4 2 1 0", {"Centring vectors", "0.5 0.5 0.0"}), " PCR");
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_EQ(g.BNS_Symbol, "P_Cmca");
  // Leading blanks after "number:" are kept, while the "<--" marker and the blanks before it are
  // dropped.
  EXPECT_EQ(g.BNS_Number, "  64.480");
  // Unlike the symbol line, this one keeps its trailing "<--" text.
  EXPECT_EQ(g.Trn_To_Standard, "a,b,c;0,0,0   <-- basis");
  EXPECT_EQ(g.Parent_Symbol, "Cmca");
  EXPECT_EQ(g.Parent_Number, 64);
  EXPECT_EQ(g.Trn_From_Parent, "a,b,c;0,0,0");
  // 4 written operators x 2 for the inversion x 2 for the lattice (the zero vector and the one
  // centring given) = 16.
  EXPECT_EQ(g.Multip, 16);
  EXPECT_EQ(g.Num_Ops, 4);
  EXPECT_EQ(g.Centred, 2);
  EXPECT_EQ(g.Num_Lat, 2);
  EXPECT_TRUE(g.MxMyMz_Notation);
  EXPECT_EQ(g.Symop_Symb[1], "-x,-y+1/2,z+1/2");
  EXPECT_EQ(g.MSymop_Symb[1], "-mx,-my,mz");
  EXPECT_EQ(g.MSymop[1].Phase, 1.0f);
  // Operator 4+j is the inversion of j, with the same moment part.
  EXPECT_EQ(g.Symop_Symb[5], "x,y+1/2,-z+1/2");
  // Moments are axial vectors, which inversion leaves unchanged, so -mx,-my,mz of operator 2 also
  // serves operator 6.
  EXPECT_EQ(g.MSymop[5].Rot, g.MSymop[1].Rot);
  // Operators 9..16 are 1..8 with the centring.
  EXPECT_EQ(g.Symop_Symb[8], "x+1/2,y+1/2,z");
  // Translations are reduced to the cell: operator 6 is x,y+1/2,-z+1/2, and adding (1/2,1/2,0)
  // makes y+1, written as y.
  EXPECT_EQ(g.Symop_Symb[13], "x+1/2,y,-z+1/2");
  EXPECT_EQ(g.MSymop_Symb[13], g.MSymop_Symb[5]);

  // With the notation text the moment texts stay in u,v,w form.
  const Magnetic_Space_Group_Type u = Parse(Block(Mx_Operators, "4 1 0 0"), "pcr", true);
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_FALSE(u.MxMyMz_Notation);
  EXPECT_EQ(u.MSymop_Symb[2], "u,-v,w");
  EXPECT_EQ(u.Multip, 4);
  EXPECT_EQ(u.Centred, 1);
}

TEST(MagneticPcr, AntiCentringsAndWordForms) {
  const Magnetic_Space_Group_Type g = Parse(Block(Mx_Operators, "4 0 0 1", {"Anti-Centring vectors", "0 0 0.5"}));
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_EQ(g.Mag_Type, 4);
  EXPECT_EQ(g.Num_Lat, 1);
  EXPECT_EQ(g.Num_ALat, 1);
  // A Cen of 0 in the counts ends up as Centred 1, that is, no inversion is added.
  EXPECT_EQ(g.Centred, 1);
  // Has to be fatal, because the loop below indexes operators up to 7. The 8 are the 4 written
  // ones and their copies with the anti-centring.
  ASSERT_EQ(g.Multip, 8);
  for (int j = 0; j < 4; ++j) {
    EXPECT_EQ(g.Symop[4 + j].Rotation, g.Symop[j].Rotation);
    EXPECT_EQ(g.MSymop[4 + j].Phase, -g.MSymop[j].Phase);
  }
  EXPECT_EQ(g.Symop_Symb[4], "x,y,z+1/2");
  EXPECT_EQ(g.MSymop_Symb[4], "-mx,-my,-mz");

  // Two-word form: the operator text ends in a comma, the time inversion follows.
  const Magnetic_Space_Group_Type two = Parse(Block({"1 x,y,z, +1", "2 -x,-y,-z, -1"}, "2 1 0 0"));
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_EQ(two.Symop_Symb[0], "x,y,z");
  EXPECT_EQ(two.MSymop[0].Phase, 1.0f);
  // The moment matrix is phase x determinant x rotation: here (-1) x (-1) x (-I) = -I.
  EXPECT_EQ(two.MSymop[1].Rot, (Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}}));
  EXPECT_EQ(two.MSymop[1].Phase, -1.0f);
  // Four-word form: a written time inversion that contradicts the moment part gives way.
  const Magnetic_Space_Group_Type four = Parse(Block({"1 x,y,z mx,my,mz -1 0"}, "1 1 0 0"));
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_EQ(four.MSymop[0].Phase, 1.0f);
  // u,v,w notation.
  const Magnetic_Space_Group_Type uvw = Parse(Block({"1 x,y,z u,v,w", "2 -x,y,-z u,-v,w"}, "2 1 0 0"));
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_FALSE(uvw.MxMyMz_Notation);
  // The twofold axis along b turns an axial vector into -u,v,-w. The written u,-v,w is the
  // opposite, so the phase must come out as -1.
  EXPECT_EQ(uvw.MSymop[1].Phase, -1.0f);
  EXPECT_EQ(uvw.MSymop_Symb[1], "u,-v,w");
}

TEST(MagneticPcr, Failures) {
  struct Case {
    const char* what;
    Lines lines;
    std::string message;
  };
  Lines no_symbol = Block(Mx_Operators, "4 1 0 0");
  // The symbol and number are still there; only the "<--Magnetic Space Group" marker is gone, and
  // the line is recognised by it.
  no_symbol[0] = "P_Cmca  number:  64.480";
  Lines no_counts = Block(Mx_Operators, "4 1 0 0");
  // The counts themselves stay at index 5, but without their header they are not found.
  no_counts[4] = "! counts";
  const std::vector<Case> cases = {
      {"no symbol line", no_symbol, " The Magnetic Space Group symbol is not provided in the PCR file! "},
      {"no counts", no_counts, " The number of symmetry operators is not provided in the PCR file! "},
      {"Nsym 0", Block(Mx_Operators, "0 1 0 0"), " The number of symmetry operators is not provided in the PCR file! "},
      {"no centring header", Block(Mx_Operators, "4 1 1 0"),
       " 'Centring vectors' line is not provided in the PCR file! "},
      {"no anti-centring header", Block(Mx_Operators, "4 1 0 1"),
       " 'Anti-Centring vectors' line is not provided in the PCR file! "},
      {"one word", Block({"1 x,y,z"}, "1 1 0 0"), " Error in Shubnikov operator: 1 x,y,z"},
      {"bad time inversion", Block({"1 x,y,z, plus"}, "1 1 0 0"),
       " Error reading the time inversion in line: 1 x,y,z, plus"},
      {"fewer lines than announced", Block({"1 x,y,z mx,my,mz"}, "3 1 0 0"),
       " The PCR file gives 1 Shubnikov operators instead of 3! "},
      {"operator that cannot be read", Block({"1 x,q,z mx,my,mz"}, "1 1 0 0"), " Error in Shubnikov operator: 1 x,q,z"},
      // A '/' ends a line's numbers: "1/2 1/2 0" was the centring (1, 0, 0), "2 1 1/2 0" one
      // centring and no anti-centring count.
      {"centring vector as fractions", Block({"1 x,y,z mx,my,mz"}, "1 1 1 0", {"Centring vectors", "1/2 1/2 0"}),
       " A centring vector cannot be read in the PCR file: a '/' ends the values of \"1/2 1/2 0\""},
      {"anti-centring vector as fractions",
       Block({"1 x,y,z mx,my,mz"}, "1 1 0 1", {"Anti-Centring vectors", "0 0 1/2"}),
       " An anti-centring vector cannot be read in the PCR file: a '/' ends the values of \"0 0 1/2\""},
      {"counts a '/' ends", Block({"1 x,y,z mx,my,mz"}, "1 1 1/2 0", {"Centring vectors", "0.5 0.5 0"}),
       " The counts after the N_Clat line cannot be read in the PCR file: a '/' ends the values of \"1 1 1/2 0\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Parse(c.lines);
    EXPECT_TRUE(Err_Magnetic);
    // Compares only the start of the reported message, so further text may follow. Where the
    // expected text ends in a blank, that blank is trimmed from one side only, and the reported
    // message must then end exactly there.
    EXPECT_EQ(Err_Magnetic_Mess.substr(0, c.message.size()), std::string(strings::Trim_Right(c.message)));
  }
  // A sound block after a failure reports no error.
  Parse(Block(Mx_Operators, "4 1 0 0"));
  EXPECT_FALSE(Err_Magnetic);
  // Other modes give the cleared record.
  const Magnetic_Space_Group_Type other = Parse(Block(Mx_Operators, "4 1 0 0"), "cif");
  EXPECT_EQ(other.Multip, 0);
  EXPECT_TRUE(other.MxMyMz_Notation);
  EXPECT_FALSE(other.Magnetic_Cell);
}

TEST(MagneticPcr, DatabaseReference) {
  // This block names a group without listing operators, so they have to come from the database,
  // which is located first.
  quellix::testing_support::Point_Tarnvale_At_Build_Suite();
  const Lines lines = {"Pnma   <--Magnetic Space Group (symbol or number)",
                       "Transform To Standard: a,b,c;0,0,0   <--NonMagnetic parent",
                       "Parent space group: Pnma  IT_number: 62 <-- ", "Transform from Parent: a,b,c;0,0,0  <--"};
  // Detected from the texts in any letter case although the caller asks for "pcr".
  Magnetic_Space_Group_Type g = Parse(lines, "pcr");
  EXPECT_TRUE(Err_Magnetic);  // the label of the second line is case-sensitive
  Lines fixed = lines;
  fixed[1] = "Transform to standard: b,c,a;0,0,0   <--NonMagnetic parent";
  g = Parse(fixed, "pcr");
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_EQ(g.BNS_Number, "62.441");
  EXPECT_EQ(g.Parent_Symbol, "Pnma");
  // The parent is found under "Parent space group" here as well as under the "Parent Space Group"
  // that Block writes.
  EXPECT_EQ(g.Parent_Number, 62);
  EXPECT_TRUE(g.Trn_From_Parent.empty());  // the change of setting does not carry it
  // A cyclic permutation of the axes has determinant 1, and the determinant is appended to the
  // stored text.
  EXPECT_EQ(g.Trn_To_Standard, "b,c,a;0,0,0 -> det:   1.0000");
  fixed[1] = "Transform to standard: a,b,c;0,0,0";
  g = Parse(fixed, "database");
  ASSERT_FALSE(Err_Magnetic) << Err_Magnetic_Mess;
  EXPECT_TRUE(g.Standard_Setting);
  EXPECT_EQ(g.Parent_Number, 62);
  // With the identity transformation there is no change of setting, so the parent's transformation
  // survives, in contrast to b,c,a above.
  EXPECT_EQ(g.Trn_From_Parent, "a,b,c;0,0,0");
  // The transformation is present but its label is not, which counts as missing even for the
  // identity.
  fixed[1] = "a,b,c;0,0,0";
  Parse(fixed, "database");
  EXPECT_EQ(Err_Magnetic_Mess, " The transformation to standard is needed even if it is: a,b,c;0,0,0");
}
