// Hall symbols: reduced lists, centres, lattices, failures, and every tabulated symbol against
// gemmi's reading of it.
#include "spacegroups/hall_symbol.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "group_oracle.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/hall_operator_rows.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {

// Holds the outputs of one Parse_Hall_Symbol call, so that a test can compare them by name. The
// texts are added by Parse and are not an output of the parser.
struct Hall_Result {
  // The -1 starts lie outside every value the tables expect, so an output the parser leaves
  // unwritten fails its comparison.
  int system = -1, centre_code = -1, index = -1, count = -1, generators = -1;
  std::string symbol;
  Vec3f centre{};
  std::vector<Mat3i> rot;
  std::vector<Vec3f> tra;
  std::vector<std::string> texts;
};

// Besides its result, a call leaves the error flag and text and the current lattice in the globals
// of quellix::spacegroups. Callers must check or copy those before the next call replaces them.
Hall_Result Parse(const std::string& hall) {
  Hall_Result r;
  // The parser fills the storage it is given, so both lists need their full length beforehand.
  // With four entries the reading of "-F 4 2 3" fails, as a later test shows.
  r.rot.assign(qs::Max_Work_Operators, Mat3i{});
  r.tra.assign(qs::Max_Work_Operators, Vec3f{});
  qs::Parse_Hall_Symbol(r.system, r.centre_code, r.index, r.count, r.rot, r.tra, r.symbol, r.centre, r.generators,
                        hall);
  // The entries behind count are work space and get no text. After a failed reading count is 0 and
  // texts stays empty.
  for (int k = 0; k < r.count; ++k) r.texts.push_back(qs::Format_Operator_Text(r.rot[k], r.tra[k]));
  return r;
}

}  // namespace

// The centre code is 1 for a group without inversion, 2 for an inversion at the origin and 0 for
// one elsewhere. "P 2 -1n" and "-P 4 2 (0 0 1)" are the two cases with code 0.
TEST(HallSymbol, TableOfCases) {
  struct Case {
    std::string hall;
    int centre_code, index, generators, system;
    std::string symbol;
    std::vector<std::string> ops;
  };
  // An empty operator list means that the operators of that case are not compared, just the
  // numbers and the lattice symbol. The order of the operators counts too, since the texts are
  // compared as whole vectors.
  const std::vector<Case> cases = {
      {"P 1", 1, 1, 1, 1, "aP", {"x,y,z"}},
      {"-P 1", 2, 1, 1, 1, "aP", {"x,y,z"}},
      {"P", 1, 1, 0, 1, "aP", {"x,y,z"}},
      {"-P", 2, 1, 0, 1, "aP", {"x,y,z"}},
      {"P -1", 2, 1, 1, 1, "aP", {"x,y,z"}},
      // The explicit inversion at the origin is the centre: the reduced list keeps one of 2, m.
      {"P 2 -1", 2, 1, 2, 2, "mP", {"x,y,z", "-x,-y,z"}},
      {"P 2 -1n", 0, 1, 1, 2, "mP", {"x,y,z", "-x,-y,z"}},
      {"p 2yb", 1, 1, 1, 2, "mP", {"x,y,z", "-x,y+1/2,-z"}},
      {"P 31", 1, 1, 1, 5, "hP", {"x,y,z", "-y,x-y,z+1/3", "-x+y,-x,z+2/3"}},
      {"P 4 2", 1, 1, 2, 4, "tP", {"x,y,z", "-y,x,z", "x,-y,-z", "-x,-y,z", "y,-x,z", "y,x,-z", "-y,-x,-z", "-x,y,-z"}},
      {"P 3 2", 1, 1, 2, 5, "hP", {"x,y,z", "-y,x-y,z", "-y,-x,-z", "-x+y,-x,z", "x,x-y,-z", "-x+y,y,-z"}},
      {"P 3 2\"", 1, 1, 2, 5, "hP", {"x,y,z", "-y,x-y,z", "y,x,-z", "-x+y,-x,z", "-x,-x+y,-z", "x-y,-y,-z"}},
      {"P 4 2 (1 0 0)", 1, 1, 2, 4, "tP", {}},
      {"-F 4 2 3", 2, 7, 3, 7, "cF", {}},
      {"P 2 2 3", 1, 1, 3, 7, "cP", {}},
      {"-P 4 2 (0 0 1)", 0, 1, 2, 4, "tP", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hall);
    const Hall_Result r = Parse(c.hall);
    EXPECT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
    EXPECT_EQ(r.centre_code, c.centre_code);
    EXPECT_EQ(r.index, c.index);
    EXPECT_EQ(r.generators, c.generators);
    EXPECT_EQ(r.system, c.system);
    EXPECT_EQ(r.symbol, c.symbol);
    if (!c.ops.empty()) {
      EXPECT_EQ(r.texts, c.ops);
    }
    // The lattice of the symbol also becomes the current lattice. Expand depends on this, as it
    // takes its centring vectors from there.
    EXPECT_EQ(qs::Current_Lattice_Index, c.index);
  }
  // Details of some of them.
  const Hall_Result n = Parse("P 2 -1n");
  // The part -1n maps x to 1/2 - x on each axis, and the point that stays fixed is x = 1/4. The
  // centre is thus half the translation of the inversion.
  EXPECT_FLOAT_EQ(n.centre[0], 0.25f);
  EXPECT_FLOAT_EQ(n.centre[1], 0.25f);
  EXPECT_FLOAT_EQ(n.centre[2], 0.25f);
  // Shifts are given in twelfths. With v = (1/12, 0, 0) the four-fold turns v into (0, 1/12, 0),
  // and v minus that is (1/12, -1/12, 0), which is brought into the cell as (1/12, 11/12, 0). The
  // two-fold along x leaves v as it is, so its text has no translation.
  const Hall_Result shifted = Parse("P 4 2 (1 0 0)");
  EXPECT_EQ(shifted.texts[1], "-y+1/12,x+11/12,z");  // translation (1/12, 11/12, 0)
  EXPECT_FLOAT_EQ(shifted.tra[1][1], 11.0f / 12);
  EXPECT_EQ(shifted.texts[2], "x,-y,-z");
  EXPECT_EQ(Parse("P 2 2 3").count, 12);
  // The count covers the reduced list: 24 rotations, without their products with the inversion and
  // without the F centring copies. The whole group has 24 * 2 * 4 = 192 operators.
  EXPECT_EQ(Parse("-F 4 2 3").count, 24);
  const Hall_Result moved = Parse("-P 4 2 (0 0 1)");
  // The shift v gives the inversion the translation 2v = 1/6 along z, and its centre lies at half
  // of that.
  EXPECT_FLOAT_EQ(moved.centre[2], 1.0f / 12);
  // A symbol is read up to its sixteenth character.
  EXPECT_EQ(Parse("P 2 2 3          junk").count, 12);
}

// A failed reading must leave a fixed state: flag and message set, count 0, a lattice symbol of
// two blanks, and the current lattice as it was.
TEST(HallSymbol, Failures) {
  struct Case {
    std::string hall;
    std::string message;
  };
  // The message names the first part that fails, so "P 2 2 2 2" reports the third part and not the
  // fourth. Parts are quoted in upper case, as -1*N shows. The last two symbols pass the checks on
  // their parts and fail when the rotations are multiplied out.
  const std::vector<Case> cases = {
      {"Q 2", " IBRAVL is Equal Zero"},
      {"P  2", " The text is no Hall symbol: a blank where a rotation part opens"},
      {"P 21",
       " The text is no Hall symbol: the rotation part 21 has a screw digit that its order or axis takes none of"},
      {"P 5", " The text is no Hall symbol: the rotation part 5 does not open with an order 1, 2, 3, 4 or 6"},
      {"P 4*", " The text is no Hall symbol: the rotation part 4* names an axis that its order does not take"},
      {"P 2 3\"", " The text is no Hall symbol: the rotation part 3\" names an axis that its order does not take"},
      // A part without an axis where Hall's rules give none.
      {"P 4 4", " The text is no Hall symbol: the rotation part 4 (the second) needs an explicit axis"},
      {"P 3 3", " The text is no Hall symbol: the rotation part 3 (the second) needs an explicit axis"},
      {"P 1 2", " The text is no Hall symbol: the rotation part 2 (the second) needs an explicit axis"},
      {"P 2 2 2", " The text is no Hall symbol: the rotation part 2 (the third) needs an explicit axis"},
      {"P 2 2x 2", " The text is no Hall symbol: the rotation part 2 (the third) needs an explicit axis"},
      {"P 2 2 2 2", " The text is no Hall symbol: the rotation part 2 (the third) needs an explicit axis"},
      {"P 6 2 2 2", " The text is no Hall symbol: the rotation part 2 (the third) needs an explicit axis"},
      {"P 2 2 3 3", " The text is no Hall symbol: the rotation part 3 (the fourth) needs an explicit axis"},
      {"P 2 -1*n", " The text is no Hall symbol: the rotation part -1*N names an axis that its order does not take"},
      // The explicit inversion counts among the parts: the two-fold after it needs its axis.
      {"P 2 -1n 2", " The text is no Hall symbol: the rotation part 2 (the third) needs an explicit axis"},
      // Rotations that generate no finite group.
      {"P 3 3*", " The rotations of the Hall symbol P 3 3* generate no space group: more than 48 of them"},
      {"P 4 3x", " The rotations of the Hall symbol P 4 3x generate no space group: more than 48 of them"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hall);
    // No symbol in the table has the letter I, so a reading that set the lattice before it failed
    // would show up in the last check.
    qs::Make_Centring_Vectors("I");
    const Hall_Result r = Parse(c.hall);
    EXPECT_TRUE(qs::Symmetry_Error_Flag);
    EXPECT_EQ(qs::Symmetry_Error_Text, c.message);
    EXPECT_EQ(r.count, 0);
    EXPECT_EQ(r.symbol, "  ");
    EXPECT_EQ(qs::Current_Lattice_Letter, 'I');  // the current lattice is not changed
  }
}

// If the list kept both the two-fold and its mirror for "P 2 -1", Expand would multiply all four
// operators by the inversion and give 8 instead of 4.
TEST(HallSymbol, ExplicitInversionDoesNotDuplicate) {
  for (const auto& [hall, same] : std::vector<std::pair<std::string, std::string>>{
           {"P 2 -1", "-P 2"}, {"P 4 2 -1", "-P 4 2"}, {"C 2y -1", "-C 2y"}, {"P -1", "-P 1"}}) {
    SCOPED_TRACE(hall);
    const Hall_Result r = Parse(hall);
    // Current_Centrings reads the lattice that Parse has just set, so no other symbol may be read
    // between the two calls.
    const auto all = oracle::Expand(r.rot, r.tra, r.count, r.centre_code, r.centre, oracle::Current_Centrings());
    const auto group = oracle::Gemmi_Group(same);
    // The size is compared before Distinct is applied, because Distinct would hide operators that
    // occur twice.
    EXPECT_EQ(all.size(), group.size());
    EXPECT_TRUE(oracle::Distinct(all) == group);
  }
}

// Every tabulated Hall symbol gives gemmi's group: the reduced list expanded by the inversion and
// the centrings holds each operator once.
TEST(HallSymbol, EveryTabulatedSymbolMatchesGemmi) {
  quellix::sgtables::Load_Space_Group_Info_Table();
  for (const auto& entry : quellix::sgtables::Space_Group_Info_Table) {
    // The trimmed text goes to both readers, so they work on the same symbol.
    const std::string hall(quellix::strings::Trim_Right(entry.Hall_Symbol));
    SCOPED_TRACE(hall);
    const Hall_Result r = Parse(hall);
    // An ASSERT leaves the test function, so the first symbol that fails ends the run over the
    // table.
    ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
    const auto group = oracle::Gemmi_Group(hall);
    const auto all = oracle::Expand(r.rot, r.tra, r.count, r.centre_code, r.centre, oracle::Current_Centrings());
    EXPECT_EQ(all.size(), group.size());
    EXPECT_TRUE(oracle::Distinct(all) == group);
    const gemmi::GroupOps ops = gemmi::symops_from_hall(hall.c_str());
    // Both counts include the zero vector. Expand needs it there, since it adds a centring to each
    // operator and would otherwise lose the uncentred ones.
    EXPECT_EQ(qs::Current_Num_Centrings, static_cast<int>(ops.cen_ops.size()));
    EXPECT_EQ(r.centre_code != 1, ops.is_centrosymmetric());
    // The second character of the lattice symbol is the centring letter, such as F in "cF".
    EXPECT_EQ(r.symbol[1], ops.find_centering());
  }
}

TEST(HallSymbol, ReadAgainGivesTheSameOperatorsAndLattice) {
  // A symbol read again (after others, in other case and spacing, after an error) leaves the same
  // results, the same operators with zeros after them, and the same current lattice.
  struct Seen {
    // The lattice values are copied beside the result because the next reading overwrites the
    // globals.
    Hall_Result r;
    char letter;
    int index, centrings;
    std::vector<Vec3f> vectors;
  };
  auto read = [](const std::string& hall) {
    // A braced list is evaluated from left to right, so Parse runs before the globals are read.
    // The vectors are filled afterwards because they need the number of centrings.
    Seen s{Parse(hall), qs::Current_Lattice_Letter, qs::Current_Lattice_Index, qs::Current_Num_Centrings, {}};
    s.vectors.assign(qs::Current_Centring_Vectors.begin(), qs::Current_Centring_Vectors.begin() + s.centrings);
    EXPECT_FALSE(qs::Symmetry_Error_Flag) << hall << ": " << qs::Symmetry_Error_Text;
    return s;
  };
  // The lists are compared over their full length, which covers the zeros behind the operators,
  // and the floats must be exactly equal. Equal vectors also imply equal numbers of centrings.
  auto expect_same = [](const Seen& a, const Seen& b) {
    EXPECT_EQ(a.r.system, b.r.system);
    EXPECT_EQ(a.r.centre_code, b.r.centre_code);
    EXPECT_EQ(a.r.index, b.r.index);
    EXPECT_EQ(a.r.count, b.r.count);
    EXPECT_EQ(a.r.generators, b.r.generators);
    EXPECT_EQ(a.r.symbol, b.r.symbol);
    EXPECT_EQ(a.r.centre, b.r.centre);
    EXPECT_EQ(a.r.rot, b.r.rot);
    EXPECT_EQ(a.r.tra, b.r.tra);
    EXPECT_EQ(a.letter, b.letter);
    EXPECT_EQ(a.index, b.index);
    EXPECT_EQ(a.vectors, b.vectors);
  };
  const std::vector<std::vector<std::string>> spellings = {{"-F 4 2 3", "-f 4 2 3", "  -F 4 2 3"},
                                                           {"P 61 2 (0 0 -1)", "p 61 2 (0 0 -1)"},
                                                           {"-R 3 2\"c", "-r 3 2\"C"},
                                                           {"P 2yb", " P 2YB"},
                                                           {"-I 4bd 2", "-i 4bd 2"}};
  for (const auto& names : spellings) {
    SCOPED_TRACE(names[0]);
    const Seen first = read(names[0]);
    // Another symbol and then another lattice are put in between, so a repeated reading has to
    // restore its own lattice and cannot pass on what the first one left.
    read("-P 1");
    qs::Make_Centring_Vectors("F");
    for (const std::string& other : names) expect_same(first, read(other));
    Parse("Q 2");  // a failed reading between two good ones
    expect_same(first, read(names[0]));
  }
  // Storage too short for the closure: the reading fails as before, whether or not it was read.
  Hall_Result r;
  // Four entries cannot hold the 24 reduced operators. The symbol was read with success above, so
  // an earlier result must not bypass the check of the storage.
  r.rot.assign(4, Mat3i{});
  r.tra.assign(4, Vec3f{});
  qs::Parse_Hall_Symbol(r.system, r.centre_code, r.index, r.count, r.rot, r.tra, r.symbol, r.centre, r.generators,
                        "-F 4 2 3");
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
}

namespace {

// Everything a reading leaves: results, both lists in full, and the current lattice.
struct Reading {
  // Parsed sets this to true itself, while Tabulated stores what the library call returns.
  bool done = false;
  // The starting values here and below match no real reading, so a refused call can be recognised
  // by finding them unchanged.
  int system = -1, centre_code = -1, index = -1, count = -1, generators = -1;
  std::string symbol = "??";
  Vec3f centre{-1, -1, -1};
  std::vector<Mat3i> rot;
  std::vector<Vec3f> tra;
  // On the way in, the index from which the lists are known to be zero; on the way out, the mark
  // the reading leaves.
  std::size_t zero_from = 0;
  bool error = false;
  std::string error_text;
  int lattice_index = 0, centrings = 0;
  char letter = ' ';
  std::vector<Vec3f> vectors;
};

// Lists holding other numbers below `zero_from`, zeros from there on.
void Fill_Lists(Reading& r, std::size_t zero_from) {
  r.rot.assign(qs::Max_Work_Operators, Mat3i{});
  r.tra.assign(qs::Max_Work_Operators, Vec3f{});
  for (std::size_t k = 0; k < zero_from; ++k) {
    // A diagonal of sevens is no rotation, so an entry that was not cleared cannot pass for an
    // operator.
    r.rot[k] = Mat3i{{{7, 0, 0}, {0, 7, 0}, {0, 0, 7}}};
    r.tra[k] = {0.3f, 0.3f, 0.3f};
  }
  r.zero_from = zero_from;
}

// Must run directly after the reading, before anything else changes the error state or the
// lattice.
void Note_State(Reading& r) {
  r.error = qs::Symmetry_Error_Flag;
  r.error_text = qs::Symmetry_Error_Text;
  r.lattice_index = qs::Current_Lattice_Index;
  r.letter = qs::Current_Lattice_Letter;
  r.centrings = qs::Current_Num_Centrings;
  r.vectors.assign(qs::Current_Centring_Vectors.begin(), qs::Current_Centring_Vectors.begin() + r.centrings);
}

Reading Parsed(const std::string& hall, std::size_t zero_from) {
  Reading r;
  Fill_Lists(r, zero_from);
  // Called before the parse so that the reference does not rest on a reading kept from an earlier
  // call.
  qs::Forget_Hall_Readings();
  qs::Parse_Hall_Symbol(r.system, r.centre_code, r.index, r.count, r.rot, r.tra, r.symbol, r.centre, r.generators, hall,
                        &r.zero_from);
  r.done = true;
  Note_State(r);
  return r;
}

Reading Tabulated(int row, const std::string& hall, std::size_t zero_from,
                  std::size_t list_size = qs::Max_Work_Operators) {
  Reading r;
  Fill_Lists(r, zero_from);
  // The lists are cut after filling, so a short list still holds the filler at its front, where
  // the test of refused rows looks for it.
  r.rot.resize(list_size);
  r.tra.resize(list_size);
  r.done = qs::Read_Tabulated_Hall_Symbol(row, r.system, r.centre_code, r.index, r.count, r.rot, r.tra, r.symbol,
                                          r.centre, r.generators, hall, &r.zero_from);
  Note_State(r);
  return r;
}

// The floats must be equal bit for bit in effect, with no tolerance. The done flag is not
// compared, so callers check it themselves.
void Expect_Same_Reading(const Reading& a, const Reading& b) {
  EXPECT_EQ(a.system, b.system);
  EXPECT_EQ(a.centre_code, b.centre_code);
  EXPECT_EQ(a.index, b.index);
  EXPECT_EQ(a.count, b.count);
  EXPECT_EQ(a.generators, b.generators);
  EXPECT_EQ(a.symbol, b.symbol);
  EXPECT_EQ(a.centre, b.centre);
  EXPECT_EQ(a.rot, b.rot);
  EXPECT_EQ(a.tra, b.tra);
  EXPECT_EQ(a.zero_from, b.zero_from);
  EXPECT_EQ(a.error, b.error);
  EXPECT_EQ(a.error_text, b.error_text);
  EXPECT_EQ(a.lattice_index, b.lattice_index);
  EXPECT_EQ(a.letter, b.letter);
  EXPECT_EQ(a.vectors, b.vectors);
}

}  // namespace

TEST(HallSymbol, EveryTabulatedRowReadsFromTheLibraryAsTheParserReadsIt) {
  // Each row's compiled reading is the parser's reading of the row's own symbol, bit for bit:
  // results, lists (the other numbers below the caller's zero mark cleared), zero mark and the
  // current lattice, whatever the lattice and error state before; in any case of the symbol.
  quellix::sgtables::Load_Space_Group_Info_Table();
  const auto& table = quellix::sgtables::Space_Group_Info_Table;
  // The loop uses one row number for both tables, so their lengths must agree before it starts.
  ASSERT_EQ(qs::Hall_Operator_Rows().size(), table.size());
  for (std::size_t row = 0; row < table.size(); ++row) {
    const std::string hall(quellix::strings::Trim_Right(table[row].Hall_Symbol));
    SCOPED_TRACE(hall);
    EXPECT_EQ(qs::Hall_Operator_Rows()[row].hall, hall);
    // The mark runs through values from 0 to 199, for example 0, 37 and 74 for the first three
    // rows. Lists that are all zero and lists with much or little filler are thus met.
    const std::size_t zero_from = (row * 37) % 200;
    const Reading parsed = Parsed(hall, zero_from);
    ASSERT_FALSE(parsed.error) << parsed.error_text;
    for (const std::string& spelling : std::vector<std::string>{hall, quellix::strings::Make_Upper_Case(hall)}) {
      // Parsed has just left the right lattice and a clear error state. Both are overwritten here,
      // since otherwise a tabulated reading that failed to set them would still compare equal.
      qs::Make_Centring_Vectors(row % 2 == 0 ? "F" : "P");
      qs::Set_Symmetry_Error("an earlier failure");
      const Reading tabulated = Tabulated(static_cast<int>(row), spelling, zero_from);
      ASSERT_TRUE(tabulated.done);
      Expect_Same_Reading(tabulated, parsed);
    }
  }
}

TEST(HallSymbol, RowsWithoutACompiledReadingForTheSymbolAreLeftToTheParser) {
  // Refused: nothing is written, the lattice and error state stay.
  struct Case {
    int row;
    std::string hall;
    std::size_t list_size;
  };
  quellix::sgtables::Load_Space_Group_Info_Table();
  int cubic = 0;
  // The row is looked up by its symbol, so the test does not depend on its position. The search
  // has no end check and relies on the symbol being in the table.
  while (quellix::strings::Trim_Right(quellix::sgtables::Space_Group_Info_Table[cubic].Hall_Symbol) != "-F 4 2 3")
    ++cubic;
  const std::vector<Case> cases = {
      {-1, "P 1", qs::Max_Work_Operators},
      {612, "P 1", qs::Max_Work_Operators},
      {1, "P 1", qs::Max_Work_Operators},          // row 1 is A 1
      {0, "P 1 (0 0 1)", qs::Max_Work_Operators},  // the same row with an origin shift
      {0, "P 1x", qs::Max_Work_Operators},
      {cubic, "-F 4 2 3", 3},  // lists too short for the 48 operators written
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.row) + " " + c.hall);
    qs::Make_Centring_Vectors("I");
    // A refused call must neither clear this error nor replace it with one of its own, so the
    // parser can still be tried afterwards.
    qs::Set_Symmetry_Error("before");
    const Reading r = Tabulated(c.row, c.hall, 5, c.list_size);
    EXPECT_FALSE(r.done);
    EXPECT_EQ(r.count, -1);
    EXPECT_EQ(r.symbol, "??");
    // The filler is still in the first entry, which shows that the lists were not cleared before
    // the refusal.
    EXPECT_EQ(r.rot[0], (Mat3i{{{7, 0, 0}, {0, 7, 0}, {0, 0, 7}}}));
    EXPECT_EQ(r.zero_from, 5u);
    EXPECT_TRUE(r.error);
    EXPECT_EQ(r.error_text, "before");
    EXPECT_EQ(r.letter, 'I');
  }
  // The error set above is global and would otherwise remain for tests that run later in the same
  // process.
  qs::Reset_Error_Symmetry();
}
