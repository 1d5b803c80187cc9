// Set_SpaceGroup over every tabulated setting, against an independent symmetry library, and its
// roads, messages and Wyckoff positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gemmi/symmetry.hpp>

#include "math/vector_matrix.h"
#include "sgtables/space_group_info.h"
#include "sgtables/wyckoff_table.h"
#include "spacegroups/hall_symbol.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"

using namespace quellix;
using namespace quellix::spacegroups;

namespace {

using Op_Key = std::array<int, 12>;

// An operator with its translation in 24ths reduced into [0, 24): equal keys are the same
// operator modulo lattice translations.
Op_Key Key_Of(const Mat3i& r, const Vec3f& t) {
  Op_Key k{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) k[3 * i + j] = r[i][j];
  for (int i = 0; i < 3; ++i) k[9 + i] = ((static_cast<int>(std::lround(24.0f * t[i])) % 24) + 24) % 24;
  return k;
}

std::set<Op_Key> Keys_Of(const Spg_Type& g) {
  std::set<Op_Key> keys;
  for (const auto& op : g.Operators) keys.insert(Key_Of(op.Rotation, op.Translation));
  return keys;
}

std::set<Op_Key> Oracle_Keys(const std::string& hall) {
  std::set<Op_Key> keys;
  const gemmi::GroupOps ops = gemmi::symops_from_hall(hall.c_str());
  for (const gemmi::Op& op : ops) {
    Op_Key k{};
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) k[3 * i + j] = op.rot[i][j] / gemmi::Op::DEN;
    for (int i = 0; i < 3; ++i) k[9 + i] = ((op.tran[i] % 24) + 24) % 24;
    keys.insert(k);
  }
  return keys;
}

// A point of a position text, its free parameters given generic values.
Vec3f Generic_Point(const std::string& position) {
  Mat3i m{};
  Vec3f v{};
  Parse_Operator_Text(position, 0, m, &v, false);
  const Vec3f generic{0.1371f, 0.2463f, 0.3119f};
  Vec3f p{};
  for (int i = 0; i < 3; ++i) p[i] = m[i][0] * generic[0] + m[i][1] * generic[1] + m[i][2] * generic[2] + v[i];
  return p;
}

// Number of distinct images modulo lattice translations of a generic point of a position text.
int Orbit_Size(const Spg_Type& g, const std::string& position) {
  const Vec3f p = Generic_Point(position);
  std::vector<Vec3f> images;
  for (const auto& op : g.Operators) {
    Vec3f q{};
    for (int i = 0; i < 3; ++i) {
      q[i] = op.Rotation[i][0] * p[0] + op.Rotation[i][1] * p[1] + op.Rotation[i][2] * p[2] + op.Translation[i];
      q[i] -= std::floor(q[i]);
    }
    const bool seen = std::any_of(images.begin(), images.end(), [&](const Vec3f& s) {
      for (int i = 0; i < 3; ++i) {
        float d = std::fabs(s[i] - q[i]);
        d = std::min(d, 1.0f - d);
        if (d > 1e-4f) return false;
      }
      return true;
    });
    if (!seen) images.push_back(q);
  }
  return static_cast<int>(images.size());
}

}  // namespace

TEST(SetSpaceGroup, EveryTabulatedSettingByHallAndHermannMauguinSymbol) {
  sgtables::Load_Space_Group_Info_Table();
  const auto table = sgtables::Space_Group_Info_Table;
  ASSERT_EQ(table.size(), 612u);
  int first_of_number = 0;
  for (std::size_t row = 0; row < table.size(); ++row) {
    const auto& e = table[row];
    const std::string hm(strings::Trim_Right(e.HM_Symbol)), hall(strings::Trim_Right(e.Hall_Symbol));
    SCOPED_TRACE("row " + std::to_string(row + 1) + " " + hm + " / " + hall);
    Spg_Type by_hall, by_hm;
    Set_SpaceGroup(hall, by_hall, nullptr, -1, "HAL");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(by_hall.Group_Number, e.Group_Number);
    Set_SpaceGroup(hm, by_hm);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(by_hm.Group_Number, e.Group_Number);
    EXPECT_EQ(Keys_Of(by_hm), Keys_Of(by_hall)) << "the two roads give the same operators";
    // The table's own symbols build in the Hermann-Mauguin mode too.
    Spg_Type by_hms;
    Set_SpaceGroup(hm, by_hms, nullptr, -1, "HMS");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(by_hms.Group_Number, e.Group_Number);
    EXPECT_EQ(Keys_Of(by_hms), Keys_Of(by_hall));
    EXPECT_EQ(by_hall.Multiplicity, static_cast<int>(Keys_Of(by_hall).size())) << "no operator twice";
    EXPECT_EQ(by_hall.Multiplicity,
              by_hall.Num_Reduced_Ops * by_hall.Num_Centrings * (by_hall.Centre_Code == 1 ? 1 : 2));
    const std::set<Op_Key> oracle = Oracle_Keys(hall);
    EXPECT_EQ(Keys_Of(by_hall), oracle);
    EXPECT_EQ(by_hall.Num_Centrings, static_cast<int>(gemmi::symops_from_hall(hall.c_str()).cen_ops.size()));
    if (first_of_number != e.Group_Number) {
      first_of_number = e.Group_Number;
      Spg_Type by_number;
      Set_SpaceGroup(std::to_string(e.Group_Number), by_number);
      ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
      EXPECT_EQ(Keys_Of(by_number), Keys_Of(by_hall));
      EXPECT_EQ(by_number.Setting_Type, "Generated from Hall symbol");
      // Every standard setting carries its special positions, with the right multiplicities.
      // Only these thirteen groups have no special positions (International Tables, Vol. A).
      static const std::set<int> general_only = {1, 4, 7, 9, 19, 29, 33, 76, 78, 144, 145, 169, 170};
      EXPECT_EQ(by_number.Wyckoff.Num_Orbits > 0, general_only.count(e.Group_Number) == 0) << "Wyckoff positions";
      for (int o = 0; o < by_number.Wyckoff.Num_Orbits; ++o) {
        const auto& orbit = by_number.Wyckoff.Orbits[o];
        EXPECT_EQ(orbit.Multiplicity, Orbit_Size(by_number, orbit.Positions[0])) << orbit.Positions[0];
        // Site multiplicity and site symmetry of the same point: |stabiliser| x |orbit| = |G|.
        const Vec3f point = Generic_Point(orbit.Positions[0]);
        EXPECT_EQ(Get_Site_Multiplicity(point, by_number), orbit.Multiplicity) << orbit.Positions[0];
        std::vector<int> index(by_number.Multiplicity);
        std::vector<Vec3f> shifts(index.size());
        int stabiliser = 0;
        Find_Site_Symmetry(point, by_number, stabiliser, index, shifts);
        EXPECT_EQ(stabiliser * orbit.Multiplicity, by_number.Multiplicity) << orbit.Positions[0];
      }
    }
  }
}

TEST(SetSpaceGroup, RoadsAndMessages) {
  Spg_Type g;
  Set_SpaceGroup("14", g);
  EXPECT_EQ(g.Group_Number, 14);
  EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
  EXPECT_EQ(g.HM_Symbol, "P 1 21/c 1");
  struct Failure {
    std::string symbol, mode, message;
  };
  const std::vector<Failure> failures = {
      {"0", "", " Number of Space Group out of limits"},
      {"231", "", " Number of Space Group out of limits"},
      {"231", "ITC", " The number of the space group should be in the interval [1,230]"},
      {"P 21/c", " ", " Problems in SpaceGroup"},
      {"X 9", "ITC", " Problems in SpaceGroup: X 9 => the HM symbol or the number is incorrect"},
  };
  for (const auto& f : failures) {
    SCOPED_TRACE(f.symbol + " / '" + f.mode + "'");
    Set_SpaceGroup(f.symbol, g, nullptr, -1, f.mode);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Text, f.message);
  }
  Set_SpaceGroup("  p n m a", g);
  ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
  EXPECT_EQ(g.Group_Number, 62);
  EXPECT_EQ(g.Setting_Type, "IT (Generated from Hermann-Mauguin symbol)");
  EXPECT_EQ(g.Num_Generators, 2);
  Set_SpaceGroup("P N M A", g, nullptr, -1, "", true);
  EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
  Set_SpaceGroup("P N M 21", g);
  EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
  Set_SpaceGroup("P N N N:1", g);
  ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
  EXPECT_EQ(g.Group_Number, 48);
  EXPECT_EQ(g.Setting_Type, "Generated from Hall symbol");
  Set_SpaceGroup("itc-14", g, nullptr, -1, "  itc");
  EXPECT_TRUE(Symmetry_Error_Flag);
  Set_SpaceGroup("14", g, nullptr, -1, "itc");
  ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
  EXPECT_EQ(g.Setting_Type, "Generated from explicit IT generators");
  EXPECT_EQ(g.Multiplicity, 4);

  const std::vector<std::string> fix = {"x,y,z", "-x,-y,z", "-x,y,-z", "x,-y,-z"};
  Set_SpaceGroup(" ", g, &fix, 4, "FIX");
  ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
  EXPECT_EQ(g.Multiplicity, 4);
  EXPECT_EQ(g.Num_Reduced_Ops, 4);
  EXPECT_EQ(g.Num_Generators, 3);
  EXPECT_EQ(g.HM_Symbol, "unknown");
  EXPECT_EQ(g.Setting_Choice, "Fixed");
  Set_SpaceGroup(" ", g, nullptr, -1, "FIX");
  EXPECT_EQ(Symmetry_Error_Text, " Generators should be provided if FIX option is Used");
  Set_SpaceGroup(" ", g, nullptr, -1, "GEN");
  EXPECT_EQ(Symmetry_Error_Text, " Generators should be provided in GEN calling Set_SpaceGroup");
}

std::set<Op_Key> Oracle_Keys_By_Name(const std::string& name) {
  const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(name);
  return sg ? Oracle_Keys(sg->hall) : std::set<Op_Key>{};
}

TEST(SetSpaceGroup, SymbolsAsPeopleTypeThem) {
  // Typed symbol, the name gemmi gives the same setting by (its default origin choice for
  // groups with two is the first; the table's is the second, written here explicitly).
  struct Case {
    const char* typed;
    const char* oracle;
  };
  const std::vector<Case> cases{
      {"P21/c", "P 1 21/c 1"},
      {"p21/c", "P 1 21/c 1"},
      {"P 21/c", "P 1 21/c 1"},
      {"Pnma", "P n m a"},
      {"pnma", "P n m a"},
      {"Fm-3m", "F m -3 m"},
      {"fm-3m", "F m -3 m"},
      {"I41/amd", "I 41/a m d:2"},
      {"I41/amd:1", "I 41/a m d:1"},
      {"I41/amdS", "I 41/a m d:1"},
      {"I41/amdZ", "I 41/a m d:2"},
      {"P63/mmc", "P 63/m m c"},
      {"P6_3/mmc", "P 63/m m c"},
      {"R-3c", "R -3 c:H"},
      {"R-3c:H", "R -3 c:H"},
      {"R-3c:R", "R -3 c:R"},
      {"R-3cR", "R -3 c:R"},
      {"R-3cH", "R -3 c:H"},
      {"r 3 m", "R 3 m:H"},
      {"Ia-3d", "I a -3 d"},
      {"Fd-3m:1", "F d -3 m:1"},
      {"Fd-3m:2", "F d -3 m:2"},
      {"Fd-3mS", "F d -3 m:1"},
      {"Fd-3mZ", "F d -3 m:2"},
      {"P212121", "P 21 21 21"},
      {"P 21 21 21", "P 21 21 21"},
      {"P4/nmm", "P 4/n m m:2"},
      {"P4/nmm:1", "P 4/n m m:1"},
      {"C2/c", "C 1 2/c 1"},
      {"C 2/c", "C 1 2/c 1"},
      {"Cmce", "C m c e"},
      {"Cmca", "C m c a"},
      {"Ccce:1", "C c c e:1"},
      {"Aem2", "A e m 2"},
      {"P2/m", "P 1 2/m 1"},
      {"P2", "P 1 2 1"},
      {"P4_2/mnm", "P 42/m n m"},
      {"P-3m1", "P -3 m 1"},
      {"R3m", "R 3 m:H"},
      {"I4/mmm", "I 4/m m m"},
      {"P-1", "P -1"},
      {"Pm-3m", "P m -3 m"},
      {"F-43m", "F -4 3 m"},
      // Screw axes with parentheses.
      {"P2(1)/c", "P 1 21/c 1"},
      {"P2(1)2(1)2(1)", "P 21 21 21"},
      {"P4(2)/mnm", "P 42/m n m"},
      {"P6(3)/mmc", "P 63/m m c"},
      {"P 2(1) 2(1) 2(1)", "P 21 21 21"},
      {"P4(1)2(1)2", "P 41 21 2"},
      {"I4(1)/amd:1", "I 41/a m d:1"},
      {"p6(3)22", "P 63 2 2"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.typed);
    const std::set<Op_Key> oracle = Oracle_Keys_By_Name(k.oracle);
    ASSERT_FALSE(oracle.empty()) << k.oracle;
    for (const char* mode : {"", "HMS"}) {
      SCOPED_TRACE(std::string("mode '") + mode + "'");
      Spg_Type g;
      Set_SpaceGroup(k.typed, g, nullptr, -1, mode);
      ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
      EXPECT_EQ(Keys_Of(g), oracle);
      EXPECT_EQ(g.Group_Number, gemmi::find_spacegroup_by_name(k.oracle)->number);
    }
  }
  // Texts that name no group are refused, never read as another group; one of many e's is
  // refused at once, as every other.
  for (const char* text :
       {"P 21/q", "Q 2", "hello", "P 7", "P 2 2 2 2 2", "P2/z", "F m -3 x", "P 2 (0 0 x)",
        "F-1VVeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeV", "C m e e e e e e e e e e e e e e e e e e e e e"}) {
    SCOPED_TRACE(text);
    Spg_Type g;
    Set_SpaceGroup(text, g);
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(g.Multiplicity, 0);
  }
}

TEST(SetSpaceGroup, SettingSuffixesThatNameNoSettingAreRefusedByName) {
  // gemmi knows none of these settings either; the message names the suffix, spaced or compact.
  struct Case {
    const char* text;
    const char* message;
  };
  const std::vector<Case> cases{
      {"I 41/a m d:3", " The setting suffix :3 names no setting of I 41/a m d"},
      {"I41/amd:3", " The setting suffix :3 names no setting of I41/amd"},
      {"P n -3 n:0", " The setting suffix :0 names no setting of P n -3 n"},
      {"Pn-3n:0", " The setting suffix :0 names no setting of Pn-3n"},
      {"R 3:X", " The setting suffix :X names no setting of R 3"},
      {"R -3 m:Q", " The setting suffix :Q names no setting of R -3 m"},
      {"Pm-3m:1", " The setting suffix :1 names no setting of Pm-3m"},
      {"P m -3 m:1", " The setting suffix :1 names no setting of P m -3 m"},
      {"P 21/c:b1", " The setting suffix :b1 names no setting of P 21/c"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.text);
    EXPECT_EQ(gemmi::find_spacegroup_by_name(k.text), nullptr);
    for (const char* mode : {"", "HMS"}) {
      Spg_Type g;
      Set_SpaceGroup(k.text, g, nullptr, -1, mode);
      EXPECT_TRUE(Symmetry_Error_Flag);
      EXPECT_EQ(Symmetry_Error_Text, k.message);
      EXPECT_EQ(g.Multiplicity, 0);
    }
  }
}

// The full symbol of every Hall setting (spglib's, tests/data/spacegroups/full_symbols.txt, made
// by scripts/reference/full_symbols_reference.py), with the suffix of its origin choice or axes,
// names the group of its Hall symbol, and the record is the table's row of that setting: its
// Hermann-Mauguin and Hall symbols, not the typed text. A full symbol whose two-fold parts are not
// those of its short symbol's group is refused, naming that symbol.
TEST(SetSpaceGroup, FullSymbolsNameTheirTabulatedSettings) {
  // Settings that differ only by their origin or cell choice share a full symbol ("C 2/m 2/m 2/e"
  // for -C 2b 2 and -C 2b 2b): the symbol names one of them.
  std::map<std::string, std::vector<std::string>> halls_of;
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/spacegroups/full_symbols.txt");
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    const std::size_t tab = line.find('\t');
    halls_of[line.substr(tab + 1)].push_back(line.substr(0, tab));
  }
  int read = 0;
  for (const auto& [full, halls] : halls_of) {
    SCOPED_TRACE(full);
    Spg_Type g;
    Set_SpaceGroup(full, g, nullptr, -1, "HMS");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    const std::set<Op_Key> keys = Keys_Of(g);
    EXPECT_TRUE(std::any_of(halls.begin(), halls.end(), [&](const std::string& h) { return Oracle_Keys(h) == keys; }))
        << g.Hall_Symbol << " is not " << halls[0];
    EXPECT_FALSE(strings::Trim_Blanks(g.Hall_Symbol).empty()) << g.HM_Symbol;
    EXPECT_GE(Find_HM_Setting(g.HM_Symbol), 0) << g.HM_Symbol;
    read += static_cast<int>(halls.size());
  }
  EXPECT_EQ(read, 530);
  for (const char* wrong : {"P 4/m 2/b 2/m", "P 4/n 21/b 2/m:1", "P 6/m 21/c 2/c", "P 41/n -3 2/n"}) {
    SCOPED_TRACE(wrong);
    Spg_Type g;
    Set_SpaceGroup(wrong, g, nullptr, -1, "HMS");
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_NE(Symmetry_Error_Text.find(" names other axes than the group of its short symbol"), std::string::npos)
        << Symmetry_Error_Text;
  }
}

TEST(SetSpaceGroup, HallSymbolsFollowHallsGrammar) {
  // Every tabulated Hall symbol reads without the blanks the grammar does not need: after the
  // lattice letter, before a part opening with "-" and before the origin shift.
  sgtables::Load_Space_Group_Info_Table();
  const auto table = sgtables::Space_Group_Info_Table;
  for (std::size_t row = 0; row < table.size(); ++row) {
    const std::string hall(strings::Trim_Right(table[row].Hall_Symbol));
    std::string compact;
    for (std::size_t i = 0; i < hall.size(); ++i) {
      const bool lattice_blank = i > 0 && i <= 2 && hall[i] == ' ' && compact.size() == (hall[0] == '-' ? 2u : 1u);
      const bool before_minus_or_shift =
          hall[i] == ' ' && i + 1 < hall.size() && (hall[i + 1] == '-' || hall[i + 1] == '(');
      const bool in_shift = compact.find('(') != std::string::npos;
      if (!in_shift && (lattice_blank || before_minus_or_shift)) continue;
      compact.push_back(hall[i]);
    }
    SCOPED_TRACE(hall + " as " + compact);
    const std::set<Op_Key> oracle = Oracle_Keys(hall);
    // Without a mode a compact text that is also a Hermann-Mauguin symbol ("P2", "P3 2") is one.
    const bool also_hm = Find_HM_Setting(compact) >= 0;
    for (const char* mode : {"HAL", ""}) {
      if (also_hm && *mode == '\0') continue;
      Spg_Type g;
      Set_SpaceGroup(compact, g, nullptr, -1, mode);
      ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
      EXPECT_EQ(Keys_Of(g), oracle);
      EXPECT_EQ(g.Group_Number, table[row].Group_Number);
    }
  }
  // Texts that are no Hall symbols are refused in the Hall mode.
  for (const char* text : {"P21/c", "Pnma", "Fm-3m", "P 2 2 2 2 2", "P 2xyz", "P 7", "Q 2", "P 2 (0 0 1/2)",
                           "P 2 (0 0)", "P 2 (0 0 1) 2", "P", "-", "P 2/m"}) {
    SCOPED_TRACE(text);
    Spg_Type g;
    Set_SpaceGroup(text, g, nullptr, -1, "HAL");
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_EQ(Symmetry_Error_Text.rfind(" The text is no Hall symbol", 0), 0u) << Symmetry_Error_Text;
  }
}

TEST(SetSpaceGroup, EveryTabulatedHallSymbolWithAnOriginShiftReadsAsGemmiReadsIt) {
  // Each table symbol (its own shift, if any, taken off) with shifts of every kind: long texts,
  // components past 5 twelfths and of several digits, explicit inversions with translations.
  // Whatever gemmi reads gives gemmi's group and the row's type; what it refuses is refused.
  sgtables::Load_Space_Group_Info_Table();
  const auto table = sgtables::Space_Group_Info_Table;
  const std::vector<std::string> shifts = {"(0 0 1)", "(1 2 3)", "(0 0 6)", "(-7 5 11)", "(6 -6 0)", "(0 0 -1)"};
  int read = 0;
  for (std::size_t row = 0; row < table.size(); ++row) {
    std::string base(strings::Trim_Right(table[row].Hall_Symbol));
    base = base.substr(0, base.find(" ("));
    for (const std::string& shift : shifts) {
      const std::string text = base + " " + shift;
      SCOPED_TRACE(text);
      std::set<Op_Key> oracle;
      bool centric = false;
      try {
        oracle = Oracle_Keys(text);
        centric = gemmi::symops_from_hall(text.c_str()).is_centrosymmetric();
      } catch (const std::exception&) {
      }
      for (const char* mode : {"HAL", ""}) {
        Spg_Type g;
        Set_SpaceGroup(text, g, nullptr, -1, mode);
        if (oracle.empty()) {
          EXPECT_TRUE(Symmetry_Error_Flag);
          continue;
        }
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
        EXPECT_EQ(Keys_Of(g), oracle);
        EXPECT_EQ(g.Multiplicity, static_cast<int>(oracle.size()));
        EXPECT_EQ(g.Group_Number, table[row].Group_Number);
        EXPECT_EQ(g.Centre_Code != 1, centric);
        EXPECT_EQ(strings::Make_Upper_Case(g.Hall_Symbol), Hall_Symbol_Form(text));
        // The record (made from the row's compiled reading, moved) agrees with the parser's reading.
        int system = 0, centre_code = 0, lattice = 0, count = 0, generators = 0;
        std::vector<Mat3i> rot(Max_Work_Operators);
        std::vector<Vec3f> tra(Max_Work_Operators);
        std::string lattice_symbol;
        Vec3f centre{};
        Parse_Hall_Symbol(system, centre_code, lattice, count, rot, tra, lattice_symbol, centre, generators, text);
        ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
        EXPECT_EQ(g.Centre_Code, centre_code);
        EXPECT_EQ(g.Num_Reduced_Ops, count);
        EXPECT_EQ(g.Num_Generators, generators);
        // The centres are the same up to half a centring vector: the inversions differ by one.
        bool same_centre = false;
        for (int c = 0; c < g.Num_Centrings && !same_centre; ++c) {
          same_centre = true;
          for (int i = 0; i < 3; ++i) {
            const float d = 2.0f * (g.Centre_Coord[i] - centre[i]) - g.Centring_Vectors[c][i];
            same_centre = same_centre && std::fabs(d - std::round(d)) < 1e-5f;
          }
        }
        EXPECT_TRUE(same_centre);
        ++read;
      }
    }
  }
  EXPECT_EQ(read, static_cast<int>(2 * shifts.size() * table.size()));
}

TEST(SetSpaceGroup, AnExplicitInversionMovesWithTheOrigin) {
  // The centre of "-1t" moved by V lies at t/2 + V; on a lattice point it is the origin.
  struct Case {
    const char* hall;
    int centre_code;
    Vec3f centre;
  };
  for (const Case& k : std::vector<Case>{{"P 2 -1n (0 0 1)", 0, {0.25f, 0.25f, 1.0f / 3}},
                                         {"P 2 -1ab (1 0 0)", 0, {1.0f / 3, 0.25f, 0.0f}},
                                         {"P 2 2 -1n (0 0 0)", 0, {0.25f, 0.25f, 0.25f}},
                                         {"P -1n (3 3 3)", 2, {0, 0, 0}},
                                         {"C 2 2 -1bc (-3 0 9)", 0, {0.25f, 0.25f, 0.0f}}}) {
    SCOPED_TRACE(k.hall);
    Spg_Type g;
    Set_SpaceGroup(k.hall, g, nullptr, -1, "HAL");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(Keys_Of(g), Oracle_Keys(k.hall));
    EXPECT_EQ(g.Centre_Code, k.centre_code);
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(g.Centre_Coord[i], k.centre[i], 1e-6f);
  }
}

TEST(SetSpaceGroup, TwoScrewDigitsInARowAreNoHallSymbol) {
  // Read as Hall symbols these would be P 31, P 32, P 63 2 2 ...: gemmi refuses them, and so do we.
  for (const char* text : {"P3121", "P 312", "P6322", "P 6322", "-P 4212"}) {
    SCOPED_TRACE(text);
    EXPECT_ANY_THROW(gemmi::symops_from_hall(text));
    Spg_Type g;
    Set_SpaceGroup(text, g, nullptr, -1, "HAL");
    EXPECT_TRUE(Symmetry_Error_Flag);
    EXPECT_NE(Symmetry_Error_Text.find("two screw digits"), std::string::npos) << Symmetry_Error_Text;
    EXPECT_EQ(g.Multiplicity, 0);
  }
}

TEST(SetSpaceGroup, SettingsTheTableLacksStillHaveTheirTypeNumber) {
  // P 21/c with its origin moved by (1/4, 0, 0), as a CIF's operator loop may give it; P 2 with
  // a shifted origin by its Hall symbol; an untabulated Hall form of P 4 3 2.
  const std::vector<std::string> shifted_p21c = {"x,y,z", "-x+1/2,y+1/2,-z+1/2", "-x+1/2,-y,-z", "x,-y+1/2,z+1/2"};
  Spg_Type g;
  Set_SpaceGroup(" ", g, &shifted_p21c, 4, "GEN");
  ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
  EXPECT_EQ(g.Group_Number, 14);
  EXPECT_EQ(g.Setting_Type, "Non-standard Setting");
  Set_SpaceGroup(" ", g, &shifted_p21c, 4, "FIX");
  ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
  EXPECT_EQ(g.Group_Number, 14);
  EXPECT_EQ(g.Setting_Choice, "Fixed");
  struct Case {
    const char* hall;
    int number;
  };
  for (const Case& k :
       std::vector<Case>{{"P 2y (1 0 3)", 3}, {"-P 2ybc (1 1 0)", 14}, {"P 4 2 3", 207}, {"-I 4 2 (1 1 1)", 139}}) {
    SCOPED_TRACE(k.hall);
    Set_SpaceGroup(k.hall, g, nullptr, -1, "HAL");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_EQ(g.Group_Number, k.number);
  }
}

TEST(SetSpaceGroup, ExpansionByInversionAndCentring) {
  Spg_Type g;
  Set_SpaceGroup("I 4/m m m", g);
  ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
  const int n = g.Num_Reduced_Ops;
  ASSERT_EQ(g.Multiplicity, 4 * n);
  for (int k = 0; k < n; ++k) {
    for (int i = 0; i < 3; ++i)
      for (int j = 0; j < 3; ++j) EXPECT_EQ(g.Operators[n + k].Rotation[i][j], -g.Operators[k].Rotation[i][j]);
    EXPECT_EQ(g.Operators[2 * n + k].Rotation, g.Operators[k].Rotation);
    for (int i = 0; i < 3; ++i) {
      float d = g.Operators[2 * n + k].Translation[i] - g.Operators[k].Translation[i] - 0.5f;
      d -= std::round(d);
      EXPECT_NEAR(d, 0.0f, 1e-6f);
    }
  }
  for (int k = 0; k < g.Multiplicity; ++k)
    EXPECT_EQ(g.Operator_Texts[k], Format_Operator_Text(g.Operators[k].Rotation, g.Operators[k].Translation));
  // Inversion away from the origin: origin choice 1 of P n n n.
  Set_SpaceGroup("P N N N:1", g);
  EXPECT_EQ(g.Centre_Code, 0);
  EXPECT_EQ(g.Centre_Text.rfind("Centric (-1 not at origin)  Gen(-1):", 0), 0u) << g.Centre_Text;
}

TEST(SetSpaceGroup, MonoclinicAndCubicSettingsKeepTheirWyckoffPositions) {
  Spg_Type g;
  for (const char* symbol : {"P 1 21/C 1", "P M 3 M", "F D 3 M", "C 1 2/M 1"}) {
    SCOPED_TRACE(symbol);
    Set_SpaceGroup(symbol, g);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_GT(g.Wyckoff.Num_Orbits, 0);
  }
}

TEST(SetSpaceGroup, ClosureOfGeneratorsWithInversionFromProducts) {
  Spg_Type g;
  for (const std::vector<std::string>& gens :
       std::vector<std::vector<std::string>>{{"-y,x,z", "x,y,-z"}, {"-y,x,z", "x,y,-z", "-x,-y,-z"}}) {
    Set_SpaceGroup(" ", g, &gens, static_cast<int>(gens.size()), "GEN");
    EXPECT_EQ(g.Multiplicity, 8);
    EXPECT_EQ(Keys_Of(g).size(), 8u);
    EXPECT_EQ(g.Group_Number, 83) << g.HM_Symbol;
  }
}

namespace {

void Expect_Same_Wyckoff(const Wyckoff_Set_Type& a, const Wyckoff_Set_Type& b) {
  ASSERT_EQ(a.Num_Orbits, b.Num_Orbits);
  for (int o = 0; o < Max_Wyckoff_Orbits; ++o) {
    SCOPED_TRACE(o);
    EXPECT_EQ(a.Orbits[o].Multiplicity, b.Orbits[o].Multiplicity);
    EXPECT_EQ(a.Orbits[o].Num_Positions, b.Orbits[o].Num_Positions);
    EXPECT_EQ(a.Orbits[o].Representative, b.Orbits[o].Representative);
    EXPECT_EQ(a.Orbits[o].Positions, b.Orbits[o].Positions);
  }
}

}  // namespace

TEST(SetSpaceGroup, BuildingAGroupLeavesTheWyckoffTableUnloadedAndItsOrbitsThoseOfTheLoadedTable) {
  // Every table setting built while the Wyckoff table is freed: the table stays unloaded until
  // the orbits are first read, and they are those built with the table loaded.
  sgtables::Load_Space_Group_Info_Table();
  for (const auto& e : sgtables::Space_Group_Info_Table) {
    const std::string symbol(strings::Trim_Right(e.HM_Symbol));
    SCOPED_TRACE(symbol);
    sgtables::Load_Wyckoff_Table();
    Spg_Type loaded;
    Set_SpaceGroup(symbol, loaded);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    const Wyckoff_Set_Type expected = loaded.Wyckoff;
    sgtables::Remove_Wyckoff_Table();
    Spg_Type g;
    Set_SpaceGroup(symbol, g);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    EXPECT_TRUE(sgtables::Wyckoff_Table.empty());
    Expect_Same_Wyckoff(g.Wyckoff, expected);
    sgtables::Remove_Wyckoff_Table();
  }
  sgtables::Load_Wyckoff_Table();
}

TEST(SetSpaceGroup, WyckoffPositionsAlikeInAFreshAndInAReusedRecord) {
  // Each group built into one record that held other groups before (with more or fewer orbits and
  // positions, other settings of the same number, the same group again) keeps the Wyckoff set it
  // has when built alone into a new record.
  Spg_Type reused;
  const char* sequence[] = {"F m -3 m",   "P 1",         "F m -3 m",  "P 1 21/c 1", "P 1 1 21/a",
                            "P 1 21/c 1", "R -3 m",      "R -3 m:R",  "F d -3 m",   "F d -3 m:1",
                            "P 6/m m m",  "P 4/n m m:1", "P 4/n m m", "F m -3 m",   "P -1"};
  for (const char* symbol : sequence) {
    SCOPED_TRACE(symbol);
    Set_SpaceGroup(symbol, reused);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    Spg_Type fresh;
    Set_SpaceGroup(symbol, fresh);
    Expect_Same_Wyckoff(reused.Wyckoff, fresh.Wyckoff);
    Set_SpaceGroup(std::string(strings::Trim_Right(fresh.Hall_Symbol)), reused, nullptr, -1, "HAL");
    Spg_Type by_hall;
    Set_SpaceGroup(std::string(strings::Trim_Right(fresh.Hall_Symbol)), by_hall, nullptr, -1, "HAL");
    Expect_Same_Wyckoff(reused.Wyckoff, by_hall.Wyckoff);
  }
  // The special orbits of F m -3 m, sites a to k (the general position is not listed).
  Set_SpaceGroup("F m -3 m", reused);
  std::multiset<int> multiplicities;
  for (int o = 0; o < reused.Wyckoff.Num_Orbits; ++o) multiplicities.insert(reused.Wyckoff.Orbits[o].Multiplicity);
  EXPECT_EQ(multiplicities, (std::multiset<int>{4, 4, 8, 24, 24, 32, 48, 48, 48, 96, 96}));
}

TEST(SetSpaceGroup, SameRecordAfterTheTablesAreFreedAndLoadedAgain) {
  // Records built before the tables are freed, and after they are loaded again in other storage,
  // hold the same group.
  const std::vector<std::string> symbols = {"F d -3 m", "P 1 21/c 1", "R -3 c", "P 63/m m c", "I a -3 d"};
  std::vector<Spg_Type> before(symbols.size());
  for (std::size_t i = 0; i < symbols.size(); ++i) Set_SpaceGroup(symbols[i], before[i]);
  auto expect_same = [&](const std::string& when) {
    for (std::size_t i = 0; i < symbols.size(); ++i) {
      SCOPED_TRACE(when + ": " + symbols[i]);
      Spg_Type g;
      Set_SpaceGroup(symbols[i], g);
      ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
      EXPECT_EQ(g.Group_Number, before[i].Group_Number);
      EXPECT_EQ(g.HM_Symbol, before[i].HM_Symbol);
      EXPECT_EQ(g.Hall_Symbol, before[i].Hall_Symbol);
      EXPECT_EQ(g.Operator_Texts, before[i].Operator_Texts);
      Expect_Same_Wyckoff(g.Wyckoff, before[i].Wyckoff);
    }
  };
  std::vector<std::vector<char>> filler;  // keeps the freed storage from being handed back at once
  for (int round = 0; round < 3; ++round) {
    sgtables::Remove_Wyckoff_Table();
    sgtables::Remove_Space_Group_Info_Table();
    filler.emplace_back(1 << 16);
    sgtables::Load_Space_Group_Info_Table();
    sgtables::Load_Wyckoff_Table();
    expect_same("reloaded " + std::to_string(round));
  }
}

namespace {

// Every field of two records, and the current lattice each build left.
struct Built {
  Spg_Type g;
  int lattice_index = 0;
  char lattice_letter = ' ';
  std::vector<Vec3f> centrings;
  bool hexagonal_axes = false;
};

Built Build(const std::string& symbol, Spg_Type& record) {
  Set_SpaceGroup(symbol, record, nullptr, -1, "HAL");
  Built b;
  b.g = record;
  b.lattice_index = Current_Lattice_Index;
  b.lattice_letter = Current_Lattice_Letter;
  b.centrings.assign(Current_Centring_Vectors.begin(), Current_Centring_Vectors.begin() + Current_Num_Centrings);
  b.hexagonal_axes = Current_Hexagonal_Axes;
  return b;
}

void Expect_Same_Build(const Built& x, const Built& y) {
  const Spg_Type& a = x.g;
  const Spg_Type& b = y.g;
  EXPECT_EQ(a.Group_Number, b.Group_Number);
  EXPECT_EQ(a.HM_Symbol, b.HM_Symbol);
  EXPECT_EQ(a.Hall_Symbol, b.Hall_Symbol);
  EXPECT_EQ(a.Gen_Hall_Symbol, b.Gen_Hall_Symbol);
  EXPECT_EQ(a.Crystal_System, b.Crystal_System);
  EXPECT_EQ(a.Laue_Class, b.Laue_Class);
  EXPECT_EQ(a.Point_Group, b.Point_Group);
  EXPECT_EQ(a.Setting_Choice, b.Setting_Choice);
  EXPECT_EQ(a.Setting_Type, b.Setting_Type);
  EXPECT_EQ(a.Hexagonal_Axes, b.Hexagonal_Axes);
  EXPECT_EQ(a.Lattice_Type, b.Lattice_Type);
  EXPECT_EQ(a.Lattice_Symbol, b.Lattice_Symbol);
  EXPECT_EQ(a.Num_Centrings, b.Num_Centrings);
  EXPECT_EQ(a.Centring_Vectors, b.Centring_Vectors);
  EXPECT_EQ(a.Centring_Text, b.Centring_Text);
  EXPECT_EQ(a.Centre_Text, b.Centre_Text);
  EXPECT_EQ(a.Centre_Code, b.Centre_Code);
  EXPECT_EQ(a.Centre_Coord, b.Centre_Coord);
  EXPECT_EQ(a.Num_Reduced_Ops, b.Num_Reduced_Ops);
  EXPECT_EQ(a.Multiplicity, b.Multiplicity);
  EXPECT_EQ(a.Num_Generators, b.Num_Generators);
  ASSERT_EQ(a.Operators.size(), b.Operators.size());
  for (std::size_t k = 0; k < a.Operators.size(); ++k) {
    EXPECT_EQ(a.Operators[k].Rotation, b.Operators[k].Rotation) << k;
    EXPECT_EQ(a.Operators[k].Translation, b.Operators[k].Translation) << k;
  }
  EXPECT_EQ(a.Operator_Texts, b.Operator_Texts);
  Expect_Same_Wyckoff(a.Wyckoff, b.Wyckoff);
  EXPECT_EQ(a.Asym_Unit, b.Asym_Unit);
  EXPECT_EQ(x.lattice_index, y.lattice_index);
  EXPECT_EQ(x.lattice_letter, y.lattice_letter);
  EXPECT_EQ(x.centrings, y.centrings);
  EXPECT_EQ(x.hexagonal_axes, y.hexagonal_axes);
}

}  // namespace

TEST(SetSpaceGroup, ARowReadFromItsOwnHallSymbolIsTheRecordOfAFreshReading) {
  // A row read again from its own Hall symbol, into a record that held other groups, is the
  // record (and leaves the current lattice) that the same symbol typed in another form gives,
  // which is read afresh: the form in capitals with a doubled blank after the lattice letter.
  // Each row is read three times after the kept records are forgotten: in full, in full and
  // kept, and then handed back.
  sgtables::Load_Space_Group_Info_Table();
  Forget_Built_Rows();
  Spg_Type reused, fresh, other;
  int compared = 0;
  std::string first_hall;
  Built first_afresh;
  for (std::size_t row = 0; row < sgtables::Space_Group_Info_Table.size(); ++row) {
    const std::string hall(strings::Trim_Right(sgtables::Space_Group_Info_Table[row].Hall_Symbol));
    if (std::none_of(hall.begin(), hall.end(), [](char c) { return c >= 'a' && c <= 'z'; })) continue;
    SCOPED_TRACE(hall);
    std::string typed = strings::Make_Upper_Case(hall);
    typed.insert(typed.find(' '), 1, ' ');
    const Built afresh = Build(typed, fresh);
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    for (int again = 0; again < 3; ++again) {
      Build(std::string(strings::Trim_Right(sgtables::Space_Group_Info_Table[(row * 7 + 3) % 612].Hall_Symbol)),
            reused);
      Expect_Same_Build(Build(hall, reused), afresh);
    }
    if (compared++ == 0) {
      first_hall = hall;
      first_afresh = afresh;
    }
  }
  EXPECT_GT(compared, 450);
  // A row changed in place since it was read is read again.
  const std::size_t row = 13;
  const std::string hall(strings::Trim_Right(sgtables::Space_Group_Info_Table[row].Hall_Symbol));
  const std::string choice = sgtables::Space_Group_Info_Table[row].Setting_Choice;
  for (int again = 0; again < 3; ++again) Build(hall, other);
  sgtables::Space_Group_Info_Table[row].Setting_Choice = "zz";
  for (int again = 0; again < 2; ++again) EXPECT_EQ(Build(hall, other).g.Setting_Choice, "zz") << again;
  sgtables::Space_Group_Info_Table[row].Setting_Choice = choice;
  EXPECT_EQ(Build(hall, other).g.Setting_Choice, std::string(strings::Trim_Right(choice)));
  // Forgetting empties the rows kept: a row is read in full again, kept, and handed back.
  Forget_Built_Rows();
  for (int again = 0; again < 3; ++again) {
    SCOPED_TRACE(again);
    Expect_Same_Build(Build(first_hall, other), first_afresh);
  }
}

TEST(SetSpaceGroup, EveryOperatorIsOneOfTheReducedSetInvertedOrCentred) {
  // The list of every tabulated setting (and of groups from generators): the reduced set, then
  // its inverses (through the centre), then each centring copy of those, the translations bit for
  // bit as reduced modulo 1 from these sums, each text that of its operator.
  sgtables::Load_Space_Group_Info_Table();
  std::vector<std::pair<std::string, std::vector<std::string>>> groups;
  for (const auto& e : sgtables::Space_Group_Info_Table)
    groups.push_back({std::string(strings::Trim_Right(e.Hall_Symbol)), {}});
  // Shifted origins put the inverses and centring copies on thirds, sixths and twelfths.
  for (const char* shifted : {"-P 1 (1 -1 2)", "-R 3 (1 -1 2)", "R 3 2\" (1 2 3)", "-F 4 2 3 (1 2 3)",
                              "-P 6c 2c (5 7 11)", "-I 4bd 2c 3 (1 -1 2)", "-C 2yc (1 2 3)"})
    groups.push_back({shifted, {}});
  groups.push_back({"", {"-y,x-y,z+1/3", "x+1/2,y+1/2,z+1/2"}});
  groups.push_back({"", {"x+1/3,y+2/3,z+2/3", "-y,x-y,z", "-x+1/4,-y+1/4,-z+1/4"}});
  groups.push_back({"", {"y,-x,z+1/8", "x+1/2,y,z+1/2", "-x+1/3,-y,-z"}});
  Spg_Type g;
  for (const auto& [hall, generators] : groups) {
    SCOPED_TRACE(hall.empty() ? generators[0] : hall);
    if (hall.empty()) Set_SpaceGroup(" ", g, &generators, static_cast<int>(generators.size()), "GEN");
    else Set_SpaceGroup(hall, g, nullptr, -1, "HAL");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    const int n = g.Num_Reduced_Ops;
    const int m = g.Centre_Code == 1 ? n : 2 * n;
    const int nc = std::max(g.Num_Centrings, 1);
    ASSERT_EQ(g.Multiplicity, m * nc);
    ASSERT_EQ(g.Operator_Texts.size(), g.Operators.size());
    for (int k = n; k < m; ++k) {
      const Symmetry_Operator_Type& p = g.Operators[k - n];
      Vec3f t{};
      for (int i = 0; i < 3; ++i)
        t[i] = g.Centre_Code == 0 ? 2.0f * g.Centre_Coord[i] - p.Translation[i] : -p.Translation[i];
      EXPECT_EQ(g.Operators[k].Translation, math::Reduce_Vector_Modulo_One(t)) << k;
    }
    for (int j = 1; j < nc; ++j)
      for (int k = 0; k < m; ++k) {
        const Symmetry_Operator_Type& p = g.Operators[k];
        const Symmetry_Operator_Type& q = g.Operators[j * m + k];
        Vec3f t{};
        for (int i = 0; i < 3; ++i) t[i] = p.Translation[i] + g.Centring_Vectors[j][i];
        EXPECT_EQ(q.Rotation, p.Rotation);
        EXPECT_EQ(q.Translation, math::Reduce_Vector_Modulo_One(t)) << j << " " << k;
      }
    for (std::size_t k = 0; k < g.Operators.size(); ++k)
      EXPECT_EQ(g.Operator_Texts[k], Format_Operator_Text(g.Operators[k].Rotation, g.Operators[k].Translation)) << k;
  }
}

TEST(SetSpaceGroup, WyckoffOrbitsMadeAtFirstUseAreThoseOfTheirOwnGroup) {
  // Orbits are made when first used: from records built one after the other into the same or
  // other records, copied before or after that, one copy changed, the tables freed meanwhile,
  // each record holds the orbits of its own group, and making them leaves the error state.
  const auto reference = [](const std::string& symbol) {
    Spg_Type g;
    Set_SpaceGroup(symbol, g);
    const Wyckoff_Set_Type set = g.Wyckoff;
    (void)set.Orbits[0];
    return set;
  };
  struct Step {
    int record;  // record built into (of three)
    std::string symbol;
  };
  const std::vector<std::vector<Step>> sequences = {
      {{0, "P 63/m m c"}, {0, "F d -3 m"}, {1, "I a -3 d"}, {0, "P 1 21/c 1"}},
      {{0, "F m -3 m"}, {1, "R -3 c"}, {2, "P 4/n m m:1"}, {1, "F m -3 m"}, {0, "P -1"}},
      {{2, "C 1 2/c 1"}, {2, "C 1 2/c 1"}, {0, "P 21 21 21"}, {2, "I 41/a m d:2"}},
  };
  // The orbits each group is to have, made (and used) before any of the records below exists.
  std::map<std::string, Wyckoff_Set_Type> expected_of;
  for (const auto& sequence : sequences)
    for (const Step& s : sequence) expected_of.emplace(s.symbol, reference(s.symbol));
  expected_of.emplace("F d -3 m:1", reference("F d -3 m:1"));
  for (const auto& sequence : sequences) {
    std::array<Spg_Type, 3> records;
    std::array<std::string, 3> held;
    std::vector<std::pair<Spg_Type, std::string>> copies;
    for (const Step& s : sequence) {
      Set_SpaceGroup(s.symbol, records[s.record]);
      ASSERT_FALSE(Symmetry_Error_Flag) << s.symbol;
      held[s.record] = s.symbol;
      copies.push_back({records[s.record], s.symbol});  // copied before any use
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
      if (held[r].empty()) continue;
      SCOPED_TRACE(held[r]);
      const Wyckoff_Set_Type& expected = expected_of.at(held[r]);
      Forget_Built_Rows();  // the orbits are made again, not taken from the sets made before
      Set_Symmetry_Error(" an earlier failure");
      Expect_Same_Wyckoff(records[r].Wyckoff, expected);
      EXPECT_TRUE(Symmetry_Error_Flag);
      EXPECT_EQ(Symmetry_Error_Text, " an earlier failure");
      Reset_Error_Symmetry();
    }
    for (auto& [copy, symbol] : copies) {
      SCOPED_TRACE("copy of " + symbol);
      Expect_Same_Wyckoff(copy.Wyckoff, expected_of.at(symbol));
    }
    // A change to one copy stays in that copy.
    Spg_Type first = copies.front().first;
    copies.front().first.Wyckoff.Orbits[0].Positions[0] = "changed";
    Expect_Same_Wyckoff(first.Wyckoff, expected_of.at(copies.front().second));
  }
  // Orbits first used after the Wyckoff table is freed, and after it is loaded again elsewhere.
  for (const bool reload : {false, true}) {
    Spg_Type g;
    Set_SpaceGroup("F d -3 m:1", g);
    sgtables::Remove_Wyckoff_Table();
    std::vector<char> filler(1 << 16);
    if (reload) sgtables::Load_Wyckoff_Table();
    EXPECT_GT(g.Wyckoff.Num_Orbits, 0);
    Expect_Same_Wyckoff(g.Wyckoff, expected_of.at("F d -3 m:1"));
  }
}

namespace {

// The current lattice as a whole, every vector of it included.
struct Current_Lattice {
  int index = 0;
  char letter = ' ';
  int count = 0;
  std::array<Vec3f, Max_Centring_Vectors> vectors{};
  bool hexagonal_axes = false;
  bool operator==(const Current_Lattice&) const = default;
};

Current_Lattice Lattice_Now() {
  return {Current_Lattice_Index, Current_Lattice_Letter, Current_Num_Centrings, Current_Centring_Vectors,
          Current_Hexagonal_Axes};
}

}  // namespace

TEST(SetSpaceGroup, EveryOperatorOfATabulatedGroupListedOnceIsThatGroupAsItsClosureIs) {
  // Every tabulated setting: its operator texts, in three orders (as listed, reversed, and turned
  // by a third with a whole translation added to one of them), close through the generator road
  // into the same operators, and Operator_Texts_List_Group tells that without the closure,
  // leaving the current lattice as the closure leaves it. A list short of one operator, with one
  // repeated, with a translation moved by (1/2,0,0), or compared with the previous setting's
  // group is no list of the group: it is read, and the current lattice is left alone.
  sgtables::Load_Space_Group_Info_Table();
  Spg_Type previous;
  int listed = 0;
  for (const auto& e : sgtables::Space_Group_Info_Table) {
    const std::string hall(strings::Trim_Right(e.Hall_Symbol));
    SCOPED_TRACE(hall);
    Spg_Type group, closed, other;
    Set_SpaceGroup(hall, group, nullptr, -1, "HAL");
    ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
    const std::vector<std::string> texts(group.Operator_Texts.begin(),
                                         group.Operator_Texts.begin() + group.Multiplicity);
    std::vector<std::vector<std::string>> orders(3, texts);
    std::reverse(orders[1].begin(), orders[1].end());
    std::rotate(orders[2].begin(), orders[2].begin() + orders[2].size() / 3, orders[2].end());
    orders[2].back().insert(orders[2].back().find(','), "+1");
    for (const auto& order : orders) {
      Set_SpaceGroup(" ", closed, &order, static_cast<int>(order.size()), "GEN");
      ASSERT_FALSE(Symmetry_Error_Flag) << Symmetry_Error_Text;
      ASSERT_TRUE(Same_Operator_Sets(group, closed));
      const Current_Lattice after_closure = Lattice_Now();
      Set_SpaceGroup("F m -3 m", other);
      if (group.Lattice_Type == 'F') Set_SpaceGroup("P 6/m m m", other);
      ASSERT_TRUE(Operator_Texts_List_Group(order, group));
      EXPECT_FALSE(Symmetry_Error_Flag);
      EXPECT_TRUE(Lattice_Now() == after_closure);
      ++listed;
    }
    std::vector<std::string> short_of_one(texts.begin(), texts.end() - 1), repeated = texts, moved = texts;
    if (texts.size() > 1) repeated[1] = texts[0];
    moved.back().insert(moved.back().find(','), "+1/2");
    const Current_Lattice before = Lattice_Now();
    EXPECT_FALSE(Operator_Texts_List_Group(short_of_one, group));
    if (texts.size() > 1) {
      EXPECT_FALSE(Operator_Texts_List_Group(repeated, group));
    }
    EXPECT_FALSE(Operator_Texts_List_Group(moved, group));
    if (previous.Multiplicity > 0) {
      EXPECT_EQ(Operator_Texts_List_Group(texts, previous), Same_Operator_Sets(previous, group));
    }
    EXPECT_TRUE(Lattice_Now() == before);
    previous = group;
  }
  EXPECT_EQ(listed, 3 * static_cast<int>(sgtables::Space_Group_Info_Table.size()));
}
