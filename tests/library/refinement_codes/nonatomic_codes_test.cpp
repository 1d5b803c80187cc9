// GFIX and GVARY on non-atomic parameters, the crystal-system rules of the cell, deletion with
// renumbering of every model in the list, back-substitution and listing.
#include <gtest/gtest.h>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "fixture.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/listings.h"
#include "refinement_codes/models.h"
#include "refinement_codes/nonatomic_codes.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

// Builds the list with NPar equal to the size of Par. A new object per member leaves the code and
// the other fields at their defaults, and the order given here fixes the positions that become
// owners later.
NonAtomic_Parameter_List_Type Members(const std::vector<std::pair<std::string, float>>& members) {
  NonAtomic_Parameter_List_Type list;
  list.NPar = static_cast<int>(members.size());
  for (const auto& [name, value] : members) {
    NonAtomic_Parameter_Type p;
    p.Name = name;
    p.Value = value;
    list.Par.push_back(p);
  }
  return list;
}

// The order matters. The six cell members stand together at indices 1 to 6, as the crystal-system
// rules expect, with the scale before them and the backgrounds at 7 to 9. The name bcext1 contains
// "ext" without starting with it, which separates the two extinction cases below.
const std::vector<std::pair<std::string, float>> Cell_Members = {
    {"Scalef", 1.2f},     {"cell_a", 5.1f},    {"cell_b", 5.3f},     {"cell_c", 7.2f},
    {"cell_alpha", 89.f}, {"cell_beta", 91.f}, {"cell_gamma", 92.f}, {"bkg1", 10.f},
    {"bkg2", 11.f},       {"bkg3", 12.f},      {"ext11", 0.1f},      {"bcext1", 0.2f}};

// Codes in list order, zero for a member that is not refined, so a comparison shows both who is
// refined and with which number.
std::vector<int> Codes(const NonAtomic_Parameter_List_Type& list) {
  std::vector<int> c;
  for (const auto& p : list.Par) c.push_back(p.Code);
  return c;
}

std::vector<std::string> Names() {
  std::vector<std::string> n;
  for (int i = 1; i <= Refinable_Parameter_List.Param_Count; ++i) n.push_back(Name(i));
  return n;
}

// Starts from an empty list with the members cleared and bound; the allocation has to come first
// because it releases bound models. Tests that need to build on an existing list call the reader
// directly instead. Without a crystal system the cell members are treated as independent, and
// without a model number names are matched as written.
void Read_NonAtomic(const std::vector<std::string>& lines, NonAtomic_Parameter_List_Type& list,
                    std::optional<std::string_view> system = std::nullopt, std::optional<int> model = std::nullopt) {
  const auto file = Make_Lines(lines);
  Allocate_Refinable_Parameters(40);
  Reset_Refinement_Codes(nullptr, nullptr, nullptr, nullptr, nullptr, &list);
  Read_Refinement_Codes_NonAtomic(file, 1, file.NLines, list, system, model);
}

TEST(NonAtomicCodes, DirectivesSelectMembers) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<int> codes;
    std::vector<std::string> names;
  };
  // Names match whatever their case, so "scalef" finds Scalef, but the directives do not: "gvar"
  // and "GFIXED" select nothing and raise no error. In the renumbering case the codes are 1, 2 and
  // 3 for Scalef, bkg2 and bkg3; releasing bkg2 turns the 3 of bkg3 into 2.
  const Case cases[] = {
      {"all, then released: the count is back", {"GVARY all", "GFIX all"}, std::vector<int>(12, 0), {}},
      {"every background member is released, not only the first",
       {"GVARY bkg", "GFIX bkg"},
       std::vector<int>(12, 0),
       {}},
      {"GVARY bkg frees all three", {"GVARY bkg"}, {0, 0, 0, 0, 0, 0, 0, 1, 2, 3, 0, 0}, {"bkg1", "bkg2", "bkg3"}},
      {"GVARY extinct leaves bcext", {"GVARY extinct"}, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0}, {"ext11"}},
      {"GFIX extinct releases bcext too", {"GVARY ext11 bcext1", "GFIX extinct"}, std::vector<int>(12, 0), {}},
      {"cell without a crystal system: every cell member",
       {"GVARY cell"},
       {0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0},
       {"cell_a", "cell_b", "cell_c", "cell_alpha", "cell_beta", "cell_gamma"}},
      {"a released member in the middle renumbers the later ones",
       {"GVARY scalef bkg2 bkg3", "GFIX bkg2"},
       {1, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 0},
       {"Scalef", "bkg3"}},
      {"numbers before a name form a group of their own",
       {"GVARY 0 1 0.1 cell"},
       {0, 1, 2, 3, 4, 5, 6, 0, 0, 0, 0, 0},
       {"cell_a", "cell_b", "cell_c", "cell_alpha", "cell_beta", "cell_gamma"}},
      {"gvar and GFIXED lines are passed over", {"gvar all", "GFIXED all", "VARY xyz"}, std::vector<int>(12, 0), {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto list = Members(Cell_Members);
    Read_NonAtomic(c.lines, list);
    EXPECT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(Codes(list), c.codes);
    EXPECT_EQ(Names(), c.names);
    // The multiplier goes with the code: 1 on a refined member and back to 0 on release, so a
    // released member keeps no old factor.
    for (const auto& p : list.Par) EXPECT_EQ(p.Multiplier, p.Code ? 1.0f : 0.0f) << p.Name;
  }
}

TEST(NonAtomicCodes, NamedMembersTakeBoundsAndModelText) {
  auto list = Members({{"Scalef_01", 1.0f}, {"Scalef_02", 2.0f}, {"Gsize_02", 0.3f}, {"Size_02", 0.4f}});
  // Four numbers are lower bound, upper bound, step and condition. A single number fills both
  // bounds and leaves the step at 0, which gives {5, 5, 0} for size.
  Read_NonAtomic({"GVARY scalef 0.5 1.5 0.01 2", "GVARY size 5"}, list, std::nullopt, 2);
  ASSERT_FALSE(Refcodes_Error) << Message();
  // scalef with model 2 names Scalef_02; size names Size_02 itself, not Gsize_02 which holds it.
  EXPECT_EQ(Codes(list), (std::vector<int>{0, 1, 0, 2}));
  const auto& l = Refinable_Parameter_List;
  EXPECT_EQ(Name(1), "Scalef_02");
  EXPECT_FLOAT_EQ(l.Param_Value[1], 2.0f);
  EXPECT_EQ(l.Param_Bounds[1], (std::array<float, 3>{0.5f, 1.5f, 0.01f}));
  EXPECT_EQ(l.Param_Condition[1], 2);
  // The owner is the position of the member counted from 1, hence 2 for index 1 and 4 for index 3.
  EXPECT_EQ(l.Param_Owner[1], 2);
  EXPECT_EQ(l.Param_Bounds[2], (std::array<float, 3>{5, 5, 0}));
  EXPECT_EQ(l.Param_Owner[2], 4);
}

TEST(NonAtomicCodes, AnAlreadyCodedNamesakeIsPassedOver) {
  auto list = Members({{"scale1", 1}, {"scale1", 2}, {"scale2", 3}});
  // Repeating the same line is how a second member with the same name is reached: the first GVARY
  // takes the one with value 1, the next passes it over and takes the one with value 2.
  Read_NonAtomic({"GVARY scale1", "GVARY scale1"}, list);
  ASSERT_FALSE(Refcodes_Error) << Message();
  EXPECT_EQ(Codes(list), (std::vector<int>{1, 2, 0}));
  EXPECT_FLOAT_EQ(Refinable_Parameter_List.Param_Value[2], 2);
  // GFIX by name releases the first namesake only.
  Read_Refinement_Codes_NonAtomic(Make_Lines({"GFIX scale1"}), 1, 1, list);
  // The list was not reset before this call, so the entry of the second namesake is still there
  // and moves down from 2 to 1.
  EXPECT_EQ(Codes(list), (std::vector<int>{0, 1, 0}));
}

// Calls the splitter on its own, with the text that follows a directive. A group is a name with
// the numbers after it; numbers ahead of the first name make a separate group.
TEST(NonAtomicCodes, SplitterFindsNamesAtWordStartsOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> groups;
  };
  // Gsize contains "size" and LStrain contains "Strain". A search that ignored word starts would
  // cut such a name in two and select the wrong member.
  const Case cases[] = {
      {"Gsize          Size", {"Gsize", "Size"}},
      {"LStrain", {"LStrain"}},
      {"scalef 0.5 1.5 0.01", {"scalef 0.5 1.5 0.01"}},
      {"0 1 0.1 cell", {"0 1 0.1", "cell"}},
      {"bkg          Zero          eta", {"bkg", "Zero", "eta"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    int count = 0;
    std::vector<std::string> groups;
    // The error flag is global and may still be up from an earlier test or case. These calls
    // bypass the readers, so it is lowered here before being checked.
    Reset_Refcodes_Error();
    Get_Code_Words_NonAtomic(c.text, count, groups);
    EXPECT_FALSE(Refcodes_Error);
    // Asserted, because the loop below uses the expected size to index the groups returned.
    ASSERT_EQ(count, static_cast<int>(c.groups.size()));
    // Trailing blanks are stripped, as they are of no interest here. For a group made of blanks
    // alone find_last_not_of returns npos, npos + 1 wraps to 0, and the result is an empty string.
    for (std::size_t k = 0; k < c.groups.size(); ++k)
      EXPECT_EQ(std::string(groups[k].substr(0, groups[k].find_last_not_of(' ') + 1)), c.groups[k]);
  }
  int count = 0;
  std::vector<std::string> groups;
  // Six names, one more than the limit of five groups.
  Get_Code_Words_NonAtomic("Up          Vp          Wp          Xp          Yp          Zero", count, groups);
  EXPECT_TRUE(Refcodes_Error);
  // Searching backwards from position 0 can match at the very start alone, so this tests the
  // prefix and leaves the quoted text after it open.
  EXPECT_EQ(Message().rfind("More than five groups of instructions in ", 0), 0u) << Message();
}

TEST(NonAtomicCodes, CrystalSystemRulesOfTheCell) {
  struct Case {
    const char* system;
    std::vector<int> codes;     // cell_a .. cell_gamma
    std::vector<float> values;  // after the rules
  };
  // An angle fixed by symmetry loses its code and has its value set to 90, or 120 for the
  // hexagonal gamma. A length tied to cell_a takes both its code and its value, so in the
  // tetragonal case cell_b changes from 5.3 to 5.1 and cell_c gets code 2. System names are
  // case-sensitive: "cubic F" matches no rule, and neither codes nor values change.
  const Case cases[] = {
      {"Triclinic P", {1, 2, 3, 4, 5, 6}, {5.1f, 5.3f, 7.2f, 89, 91, 92}},
      {"Monoclinic b", {1, 2, 3, 0, 4, 0}, {5.1f, 5.3f, 7.2f, 90, 91, 90}},
      {"Monoclinic c", {1, 2, 3, 0, 0, 4}, {5.1f, 5.3f, 7.2f, 90, 90, 92}},
      {"Monoclinic a", {1, 2, 3, 4, 0, 0}, {5.1f, 5.3f, 7.2f, 89, 90, 90}},
      {"Orthorhombic P", {1, 2, 3, 0, 0, 0}, {5.1f, 5.3f, 7.2f, 90, 90, 90}},
      {"Tetragonal P", {1, 1, 2, 0, 0, 0}, {5.1f, 5.1f, 7.2f, 90, 90, 90}},
      {"Hexagonal P", {1, 1, 2, 0, 0, 0}, {5.1f, 5.1f, 7.2f, 90, 90, 120}},
      {"Cubic F", {1, 1, 1, 0, 0, 0}, {5.1f, 5.1f, 5.1f, 90, 90, 90}},
      {"cubic F", {0, 0, 0, 0, 0, 0}, {5.1f, 5.3f, 7.2f, 89, 91, 92}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.system);
    auto list = Members(Cell_Members);
    Read_NonAtomic({"GVARY cell"}, list, c.system);
    ASSERT_FALSE(Refcodes_Error) << Message();
    for (int i = 0; i < 6; ++i) {
      // The cell starts at index 1, after the scale, which explains the offset.
      EXPECT_EQ(list.Par[i + 1].Code, c.codes[i]) << i;
      EXPECT_FLOAT_EQ(list.Par[i + 1].Value, c.values[i]) << i;
    }
    // Codes run from 1 without gaps, so the highest one expected is also the number of entries. A
    // larger count would mean that an entry was left behind when two lengths were tied.
    int entries = 0;
    for (int code : c.codes) entries = std::max(entries, code);
    EXPECT_EQ(Refinable_Parameter_List.Param_Count, entries);
  }
}

TEST(NonAtomicCodes, CellRulesKeepExistingEntriesAndNeedACellBlock) {
  // cell_a and cell_b already refined on their own: cell_a keeps its entry, cell_b gives its
  // entry up to follow cell_a, and no entry is left without a member.
  auto list = Members(Cell_Members);
  // The first line gives cell_a code 1 and cell_b code 2. Under the tetragonal rule cell_b takes
  // code 1 and entry 2 is deleted, which leaves 2 free for cell_c.
  Read_NonAtomic({"GVARY cell_a cell_b", "GVARY cell"}, list, "Tetragonal P");
  ASSERT_FALSE(Refcodes_Error) << Message();
  EXPECT_EQ(Codes(list), (std::vector<int>{0, 1, 1, 2, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"cell_a", "cell_c"}));

  // Without a member named cell the members 1 to 6 are left as they were.
  auto other = Members({{"a1", 1}, {"a2", 2}, {"a3", 3}, {"a4", 4}, {"a5", 5}, {"a6", 6}});
  Read_NonAtomic({"GVARY cell"}, other, "Cubic P");
  // The request is dropped without an error, so a caller sees it from the codes and not from the
  // flag.
  EXPECT_FALSE(Refcodes_Error);
  EXPECT_EQ(Codes(other), std::vector<int>(6, 0));
  for (int i = 0; i < 6; ++i) EXPECT_FLOAT_EQ(other.Par[i].Value, static_cast<float>(i + 1));
  // A cell block running past the end of the list is left alone too.
  auto short_list = Members({{"cell_a", 4}, {"cell_b", 5}});
  Read_NonAtomic({"GVARY cell"}, short_list, "Cubic P");
  EXPECT_EQ(Codes(short_list), (std::vector<int>{0, 0}));
  // The cubic rule would have set cell_b to 4, the value of cell_a. Its own 5 shows that the
  // values are left alone as well as the codes.
  EXPECT_FLOAT_EQ(short_list.Par[1].Value, 5);
}

TEST(NonAtomicCodes, Failures) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
    std::vector<int> codes;  // what stays applied
  };
  // Reading stops at the first failure and keeps what came before: bkg1 has code 1, while bkg2, on
  // the line after the unknown name, is not reached.
  const Case cases[] = {
      {{"GVARY"}, "No name for a parameter to be refined", std::vector<int>(12, 0)},
      {{"GVARY bkg1", "GVARY foo", "GVARY bkg2"},
       " NonAtomic label not found for foo",
       {0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {{"GVARY 1 2 3 4 5"}, "Maximum of 4 numbers in 1 2 3 4 5", std::vector<int>(12, 0)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    auto list = Members(Cell_Members);
    Read_NonAtomic(c.lines, list);
    EXPECT_TRUE(Refcodes_Error);
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Codes(list), c.codes);
  }
  auto list = Members(Cell_Members);
  // Called directly, past the reader and its own checks of the line, to reach the message about a
  // combination of arguments that the setter does not accept.
  Set_Code_NonAtomic(9, "gvar", "cell", 0, 0, 0, 0, list);
  EXPECT_TRUE(Refcodes_Error);
  EXPECT_EQ(Message(), "Incompatible information for this Non-atomic parameter cell");
}

// The list of members is not bound here, so the renumbering seen comes from passing it to the
// deletion itself.
TEST(NonAtomicCodes, DeletionRenumbersOnlyWhenHeld) {
  auto list = Members({{"p1", 1}, {"p2", 2}, {"p3", 3}});
  Allocate_Refinable_Parameters(6);
  for (const char* n : {"e1", "e2", "e3", "e4", "e5"}) Add_Refinable_Parameter(0, n, 0, 0, 0, 0, 0);
  list.Par[0].Code = 2, list.Par[1].Code = 3, list.Par[2].Code = 5;
  // Entry e3 goes; the code 3 that held it becomes 0, the 5 above it becomes 4 and the 2 below it
  // stays.
  Delete_Code_NonAtomic(3, list);
  EXPECT_EQ(Codes(list), (std::vector<int>{2, 0, 4}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"e1", "e2", "e4", "e5"}));
  list.Par[1].Code = 0;
  list.Par[2].Code = 5;
  // No member holds code 3 any more, so the four entries remain. The code 5 in the model passed
  // still goes down to 4.
  Delete_Code_NonAtomic(3, list);
  EXPECT_EQ(Codes(list), (std::vector<int>{2, 0, 4}));
  EXPECT_EQ(Refinable_Parameter_List.Param_Count, 4);
}

// The pair-distribution-function program's order: atoms and non-atomic parameters in one list;
// a release on either side renumbers the other.
TEST(BoundModels, DeletionRenumbersEveryModelInTheList) {
  const auto g = Group("P 1");
  auto atoms = Make_Atoms({{"Fe1", {0.1f, 0.2f, 0.3f}}});
  auto list = Members(Cell_Members);
  const auto atom_file = Make_Lines({"VARY occ Fe1", "VARY B_Fe1"});
  const auto gfile = Make_Lines({"GVARY scalef bkg1"});
  Allocate_Refinable_Parameters(30);
  // Both models are bound in one reset before either is read. Resetting them in turn, or between
  // the two reads, would disturb the numbering they share.
  Reset_Refinement_Codes(&atoms, nullptr, nullptr, nullptr, nullptr, &list);
  // Read first, the non-atomic parameters take codes 1 and 2, and the atom's occupancy and B
  // continue with 3 and 4. The calls further down do not reset and so work on this same list.
  Read_Refinement_Codes_NonAtomic(gfile, 1, 1, list);
  Read_Refinement_Codes_Atoms(atom_file, 1, 2, atoms, g);
  ASSERT_FALSE(Refcodes_Error) << Message();
  EXPECT_EQ(atoms.Atom[0].Occ_Code, 3);
  EXPECT_EQ(atoms.Atom[0].Biso_Code, 4);
  // Releasing the scale factor moves the atoms' codes down with the list.
  Read_Refinement_Codes_NonAtomic(Make_Lines({"GFIX scalef"}), 1, 1, list);
  EXPECT_EQ(Names(), (std::vector<std::string>{"bkg1", "Occ_Fe1", "B_Fe1"}));
  EXPECT_EQ(atoms.Atom[0].Occ_Code, 2);
  EXPECT_EQ(atoms.Atom[0].Biso_Code, 3);
  // And fixing an atom's quantity moves nothing of the non-atomic list that lies below it...
  Read_Refinement_Codes_Atoms(Make_Lines({"FIX occ Fe1"}), 1, 1, atoms, g);
  // The occupancy had code 2. The background at 1 lies below it and stays, while B moves from 3 to
  // 2.
  EXPECT_EQ(Codes(list)[7], 1);
  EXPECT_EQ(atoms.Atom[0].Biso_Code, 2);
  // ...while a later non-atomic entry follows the deletion.
  Read_Refinement_Codes_NonAtomic(Make_Lines({"GVARY bkg2"}), 1, 1, list);
  // The list held two entries after the deletion, so the new one gets 3. Fixing B, code 2, then
  // brings it down to 2 although that instruction is addressed to the atoms.
  EXPECT_EQ(Codes(list)[8], 3);
  Read_Refinement_Codes_Atoms(Make_Lines({"FIX biso Fe1"}), 1, 1, atoms, g);
  EXPECT_EQ(Codes(list)[8], 2);
  EXPECT_EQ(Names(), (std::vector<std::string>{"bkg1", "bkg2"}));
}

TEST(NonAtomicCodes, BackSubstitutionAndListing) {
  auto list = Members(Cell_Members);
  Read_NonAtomic({"GVARY scalef 0.5 2 0.01 1", "GVARY bkg2"}, list);
  ASSERT_FALSE(Refcodes_Error);
  auto& l = Refinable_Parameter_List;
  l.Param_Value[1] = 1.5f, l.Param_Value[2] = 20;
  l.Param_Shift[1] = 0.1f, l.Param_Shift[2] = -1;
  l.Param_Sigma[1] = 0.02f, l.Param_Sigma[2] = 0.5f;
  // With "s" the shift is added to the value held by the model, not to Param_Value: 1.2 + 0.1
  // gives 1.3 and 11 - 1 gives 10.
  Vector_To_NonAtomic(list, "s");
  EXPECT_FLOAT_EQ(list.Par[0].Value, 1.3f);
  EXPECT_FLOAT_EQ(list.Par[8].Value, 10);
  // Shifts are not used up by a call, so a second one adds them again: 1.3 + 0.1 gives 1.4. Sigmas
  // are copied in this mode too.
  Vector_To_NonAtomic(list, "s");
  EXPECT_FLOAT_EQ(list.Par[0].Value, 1.4f);
  EXPECT_FLOAT_EQ(list.Par[8].Sigma, 0.5f);
  // With "V" the model takes Param_Value whatever it held before, so the shifts applied above
  // leave no trace: 1.5 and 20.
  Vector_To_NonAtomic(list, "V");
  EXPECT_FLOAT_EQ(list.Par[0].Value, 1.5f);
  EXPECT_FLOAT_EQ(list.Par[8].Value, 20);
  EXPECT_FLOAT_EQ(list.Par[7].Value, 10);  // fixed
  EXPECT_FLOAT_EQ(list.Par[0].Sigma, 0.02f);
  // A code past the list changes nothing at all.
  list.Par[9].Code = 3;
  Vector_To_NonAtomic(list, "V");
  // Changed after the call on purpose: the listing below prints 9.0000 for the scale while the
  // model still holds 1.5, which shows that its value column is taken from the list.
  l.Param_Value[1] = 9;
  EXPECT_TRUE(Refcodes_Error);
  EXPECT_EQ(Message(), "Number of Refinable parameters is wrong");
  EXPECT_FLOAT_EQ(list.Par[0].Value, 1.5f);
  // Code 3 points past the two entries of the list, so it is cleared before the listing is
  // written.
  list.Par[9].Code = 0;

  namespace qs = quellix::system;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_refcodes_nonatomic");
  qs::Open_Unit(84, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Write_Refinement_Info_NonAtomic(list, 84);
  qs::Close_Unit(84);
  const std::vector<std::string> expected = {
      " ",
      " => Non-atomic refinable Parameters:    12",
      " ",
      "    Name      N.Param   Code-Name       Value        L.Bound       U.Bound         Step    Condition   "
      "Multiplier   Order in Model",
      " ==========================================================================================================="
      "==================",
      "    Scalef       1        Scalef        9.0000        0.5000        2.0000        0.0100         1         "
      "1.000        1",
      "    bkg2         2        bkg2         20.0000        0.0000        0.0000        0.0000         0         "
      "1.000        9",
  };
  // The heading gives 12, the size of the whole member list, though rows are printed for the two
  // refined members alone. The last column is the position in the model, 9 for bkg2, as against
  // its parameter number 2.
  EXPECT_EQ(quellix::testing_support::Read_Unit_Lines(path, 84), expected);
}

}  // namespace
