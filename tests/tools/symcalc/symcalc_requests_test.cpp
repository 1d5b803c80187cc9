// The symmetry calculator's requests without the window: every setting of gemmi's table built
// from its Hall symbol against gemmi's operators and absences (the committed reference of
// tests/data/symcalc), groups from generators, changes of setting, the display, the reports and
// the error paths; the special positions of the standard settings against spglib (tests/data/symcalc).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "reflections/hkl_symmetry.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/trimming.h"
#include "symcalc_requests.h"

namespace symcalc {
namespace {

// Each byte is xored in before the multiplication, and the product wraps modulo 2^64. Reading
// through unsigned char keeps bytes above 127 from being sign-extended, which would change the
// result. An empty text returns the starting value.
std::uint64_t Fnv1a(const std::string& text) {
  std::uint64_t h = 0xcbf29ce484222325ULL;
  for (unsigned char b : text) {
    h ^= b;
    h *= 0x100000001b3ULL;
  }
  return h;
}

std::string Hex(std::uint64_t value) {
  // Sixteen digits and the closing null. The zero padding gives every hash the same width, so
  // fingerprints can be compared as plain text.
  char text[17];
  std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
  return text;
}

// Writes each operator as nine rotation entries and three translations, then sorts the texts
// before hashing. Two groups with the same operators therefore agree whatever order they were
// built in. Duplicates are not removed, so a repeated operator changes the fingerprint.
std::string Operator_Fingerprint(const Spg_Type& g) {
  std::vector<std::string> texts;
  for (int i = 0; i < g.Multiplicity; ++i) {
    const auto& op = g.Operators[i];
    std::string t;
    for (const auto& row : op.Rotation)
      for (int v : row) t += std::to_string(v) + " ";
    for (int k = 0; k < 3; ++k) {
      // Counting in 24ths absorbs the rounding of the float: 1/3 becomes 8 and a full cell becomes
      // 0. The remainder keeps the sign of its operand, so -1/4 gives -6 and the next line lifts
      // it to 18.
      int n = static_cast<int>(std::lround(op.Translation[k] * 24.0f)) % 24;
      if (n < 0) n += 24;
      t += std::to_string(n) + (k < 2 ? " " : "");
    }
    texts.push_back(t);
  }
  std::sort(texts.begin(), texts.end());
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? ";" : "") + texts[i];
  return Hex(Fnv1a(joined));
}

// Collects the absent reflections among the 2196 with indices from -6 to 6, leaving out 0 0 0. The
// loops fix their order, so no sort is needed as for the operators. A group without absences
// hashes the empty text.
std::string Absence_Fingerprint(const Spg_Type& g) {
  std::string joined;
  for (int h = -6; h <= 6; ++h)
    for (int k = -6; k <= 6; ++k)
      for (int l = -6; l <= 6; ++l) {
        if (h == 0 && k == 0 && l == 0) continue;
        if (!quellix::reflections::Is_Hkl_Absent({h, k, l}, g)) continue;
        if (!joined.empty()) joined += ";";
        joined += std::to_string(h) + " " + std::to_string(k) + " " + std::to_string(l);
      }
  return Hex(Fnv1a(joined));
}

// The fingerprint of a Wyckoff orbit: its listed positions at general values of the free
// parameters, each with every centring vector, in ten-thousandths of the cell, sorted.
std::string Orbit_Fingerprint(const Spg_Type& g, const quellix::spacegroups::Wyckoff_Orbit_Type& orbit) {
  // Three unrelated values keep different positions from falling together by chance. The hashes
  // depend on them, so changing one would invalidate the fingerprints stored in the reference
  // file.
  const double free[3] = {0.1372, 0.2248, 0.0813};
  std::vector<std::string> texts;
  // The count is held to the number of stored texts, so the loop cannot read past the array.
  const int listed = std::min(orbit.Num_Positions, static_cast<int>(orbit.Positions.size()));
  for (int p = 0; p < listed; ++p) {
    quellix::Mat3i rotation{};
    quellix::Vec3f translation{};
    quellix::spacegroups::Parse_Operator_Text(orbit.Positions[p], 0, rotation, &translation, false);
    // A group with no centring count still needs one pass, or its positions would be lost; where
    // no vector is stored for the index, zero is added.
    for (int c = 0; c < std::max(g.Num_Centrings, 1); ++c) {
      std::string t;
      for (int i = 0; i < 3; ++i) {
        double v = translation[i] + (c < static_cast<int>(g.Centring_Vectors.size()) ? g.Centring_Vectors[c][i] : 0.0f);
        for (int j = 0; j < 3; ++j) v += rotation[i][j] * free[j];
        // Brings the coordinate into 0 to 9999. For -x the value -0.1372 gives -1372, then 8628.
        // The outer remainder is needed for values already in range: 0 would otherwise come out as
        // 10000.
        const long n = ((std::lround(v * 10000.0) % 10000) + 10000) % 10000;
        t += (i ? " " : "") + std::to_string(n);
      }
      texts.push_back(t);
    }
  }
  std::sort(texts.begin(), texts.end());
  std::string joined;
  for (std::size_t i = 0; i < texts.size(); ++i) joined += (i ? ";" : "") + texts[i];
  return Hex(Fnv1a(joined));
}

// Splits at carriage return and line feed. Blank lines inside the text are kept, a last line
// without an ending is kept too, and a closing line end adds no empty line, so the line counts in
// the tests are exact.
std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (auto end = text.find("\r\n"); end != std::string::npos; end = text.find("\r\n", start)) {
    lines.push_back(text.substr(start, end - start));
    start = end + 2;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

class Symcalc_Test : public ::testing::Test {
 protected:
  // The recorded messages are shared by the whole program and pile up, so each test starts with
  // both lists empty.
  void SetUp() override {
    Recorded_Errors.clear();
    Recorded_Infos.clear();
  }
};

TEST_F(Symcalc_Test, EverySettingOfGemmiAgrees) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/symcalc/gemmi_settings.txt");
  ASSERT_TRUE(in.good());
  int settings = 0;
  std::vector<std::string> failed;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string hall, operators, absences;
    int number = 0, order = 0;
    words >> hall >> number >> order >> operators >> absences;
    // The file writes the blanks of a symbol as underscores, so that the stream reads it as one
    // word.
    std::replace(hall.begin(), hall.end(), '_', ' ');
    Symcalc_State state;
    std::string setting = "a,b,c;0,0,0";
    // An error left from an earlier symbol would send this one down the fallback branch below.
    Recorded_Errors.clear();
    Go_Request(state, hall, setting);
    ++settings;
    // Errors, group number and operators decide whether the symbol typed in the field gave the
    // expected group. If not, the symbol is read again strictly as a Hall symbol and its name is
    // noted.
    if (!Recorded_Errors.empty() || state.Current.Group_Number != number ||
        Operator_Fingerprint(state.Current) != operators) {
      // A Hall symbol that also reads as a Hermann-Mauguin symbol ("C 4 2") is read as the latter from
      // the field; read as a Hall symbol it gives gemmi's group.
      Spg_Type hall_group;
      quellix::spacegroups::Set_SpaceGroup(hall, hall_group, nullptr, -1, "HAL");
      EXPECT_EQ(Operator_Fingerprint(hall_group), operators) << hall;
      EXPECT_EQ(Absence_Fingerprint(hall_group), absences) << hall;
      failed.push_back(hall);
    } else {
      EXPECT_EQ(state.Current.Multiplicity, order) << hall;
      EXPECT_EQ(Absence_Fingerprint(state.Current), absences) << hall;
    }
  }
  // Without this count a shortened reference file would pass unnoticed.
  EXPECT_EQ(settings, 559);
  std::string names;
  for (const std::string& f : failed) names += "[" + f + "] ";
  // The list is fixed in file order, so the test fails both when another symbol is misread and
  // when one of these starts to agree.
  EXPECT_EQ(names, "[P 2] [A 2] [I 2] [C 2] [C 2c] [C 4 2] [F 4 2] [C -4 2] ");
}

TEST_F(Symcalc_Test, ChangesOfSettingAgreeWithGemmi) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/symcalc/gemmi_setting_changes.txt");
  ASSERT_TRUE(in.good());
  int cases = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string symbol, setting, operators;
    int order = 0;
    words >> symbol >> setting >> order >> operators;
    std::replace(symbol.begin(), symbol.end(), '_', ' ');
    Symcalc_State state;
    Recorded_Errors.clear();
    ASSERT_TRUE(Go_Request(state, symbol, setting)) << symbol;
    // The message is evaluated only when the check fails, that is when the list holds at least one
    // error, so the index is valid.
    EXPECT_TRUE(Recorded_Errors.empty()) << symbol << " " << setting << ": " << Recorded_Errors[0];
    EXPECT_EQ(state.Current.Multiplicity, order) << symbol << " " << setting;
    EXPECT_EQ(Operator_Fingerprint(state.Current), operators) << symbol << " " << setting;
    ++cases;
  }
  EXPECT_EQ(cases, 10);
}

// The special positions of spglib's standard settings (both origin choices, rhombohedral axes):
// each row's representative, its letter, its multiplicity and its listed positions with the
// centrings as spglib finds them for a structure with that site occupied.
TEST_F(Symcalc_Test, WyckoffPositionsAgreeWithSpglib) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/symcalc/spglib_wyckoff.txt");
  ASSERT_TRUE(in.good());
  int settings = 0, positions = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key, hall;
    int number = 0, count = 0;
    words >> key >> hall >> number >> count;
    std::replace(key.begin(), key.end(), '_', ' ');
    std::replace(hall.begin(), hall.end(), '_', ' ');
    Symcalc_State state;
    std::string setting = "a,b,c;0,0,0";
    Recorded_Errors.clear();
    Go_Request(state, key, setting);
    const Spg_Type& g = state.Current;
    ++settings;
    ASSERT_TRUE(Recorded_Errors.empty()) << key;
    ASSERT_EQ(g.Group_Number, number) << key;
    // This must stop the test, not just report, because the loop below uses the count from the
    // file as an index into the orbits.
    ASSERT_EQ(g.Wyckoff.Num_Orbits, count) << key;
    for (int k = 0; k < count; ++k) {
      std::string field;
      words >> field;
      // The field is cut from the right into text, letter, multiplicity and fingerprint. For
      // "0,0,0:a:2:" and a hash, the colons stand at 5, 7 and 9, so the letter is at 6 and the
      // multiplicity is the one character at 8.
      const auto third = field.rfind(':'), second = field.rfind(':', third - 1), first = field.rfind(':', second - 1);
      const std::string text = field.substr(0, first);
      const char letter = field[first + 1];
      const int multiplicity = std::stoi(field.substr(second + 1, third - second - 1));
      const std::string orbit_print = field.substr(third + 1);
      const auto& orbit = g.Wyckoff.Orbits[k];
      std::string representative = orbit.Positions[0];  // the table's
      representative.erase(std::remove(representative.begin(), representative.end(), ' '), representative.end());
      EXPECT_EQ(representative, text) << key << " slot " << k + 1;
      // Letters follow the slots, the first orbit being a; the listing check below relies on the
      // same order.
      EXPECT_EQ(letter, static_cast<char>('a' + k)) << key << " " << text;
      EXPECT_EQ(orbit.Multiplicity, multiplicity) << key << " " << text;
      EXPECT_EQ(Orbit_Fingerprint(g, orbit), orbit_print) << key << " " << text;
      ++positions;
    }
    // The listing shows the same letters and multiplicities, the last orbit first, each on the
    // first line of its positions.
    if (count > 0) {
      List_Wyckoff_Positions(state);
      std::string letters, expected;
      std::vector<int> listed, multiplicities;
      // A line that opens a position has four blanks, its multiplicity in columns 4 to 6 and its
      // letter in column 14. Continuation lines are blank there, the title lacks the leading
      // blanks, and the heading is dropped by its M in column 4.
      for (const std::string& l : Lines_Of(state.Text))
        if (l.size() > 14 && l[14] != ' ' && l.substr(4, 3) != "   " && l.starts_with("    ") && l[4] != 'M') {
          letters += l[14];
          listed.push_back(std::stoi(l.substr(4, 3)));
        }
      for (int k = count; k >= 1; --k) {
        expected += static_cast<char>('a' + k - 1);
        multiplicities.push_back(g.Wyckoff.Orbits[k - 1].Multiplicity);
      }
      EXPECT_EQ(letters, expected) << key;
      EXPECT_EQ(listed, multiplicities) << key;
    }
  }
  EXPECT_EQ(settings, 261);
  EXPECT_EQ(positions, 1729);
}

// Every position of the Wyckoff list stands whole with a blank before the next, also those of 20
// characters and more, which push the next one on (the 32e site of I a -3 d).
TEST_F(Symcalc_Test, WyckoffPositionsStandApart) {
  Symcalc_State state;
  std::string setting = "a,b,c;0,0,0";
  for (const char* symbol : {"I a -3 d", "F d -3 m", "P m -3 m"}) {
    Go_Request(state, symbol, setting);
    const Spg_Type& g = state.Current;
    ASSERT_GT(g.Wyckoff.Num_Orbits, 0) << symbol;
    List_Wyckoff_Positions(state);
    const std::vector<std::string> lines = Lines_Of(state.Text);
    std::vector<std::string> listed, expected;
    // The first two lines are the title and the column heading.
    for (std::size_t i = 2; i < lines.size(); ++i) {
      // A shorter line has to stop the test, since column 29 is read next.
      ASSERT_GE(lines[i].size(), 30u) << symbol << ": " << lines[i];
      EXPECT_EQ(lines[i].substr(15, 14), std::string(14, ' ')) << lines[i];
      EXPECT_NE(lines[i][29], ' ') << lines[i];
      std::istringstream words(lines[i].substr(29));
      // Positions hold no blanks of their own, so two that ran together would be read as one word
      // and the comparison with the expected list would fail.
      for (std::string w; words >> w;) listed.push_back(w);
    }
    for (int k = g.Wyckoff.Num_Orbits; k >= 1; --k) {
      const auto& orbit = g.Wyckoff.Orbits[k - 1];
      for (int p = 0; p < std::min(orbit.Num_Positions, static_cast<int>(orbit.Positions.size())); ++p)
        expected.emplace_back(quellix::strings::Trim_Blanks(orbit.Positions[p]));
    }
    EXPECT_EQ(listed, expected) << symbol;
  }
  Go_Request(state, "I a -3 d", setting);
  List_Wyckoff_Positions(state);
  // The first position fills exactly 20 characters, the width of a column, so the blank after it
  // has to be added beyond the column.
  EXPECT_NE(state.Text.find("-x+3/4,-x+3/4,-x+3/4 x+1/4,-x+1/4,x+3/4"), std::string::npos) << state.Text;
}

TEST_F(Symcalc_Test, GeneratorsAndSettings) {
  Symcalc_State by_symbol, by_generators;
  std::string setting = "";
  Go_Request(by_symbol, "P 21/c", setting);
  // An empty setting is filled in through the reference with the identity, which the generator
  // requests below then reuse.
  EXPECT_EQ(setting, "a,b,c;0,0,0");
  ASSERT_EQ(by_symbol.Current.Group_Number, 14);
  Generators_Request(by_generators, "-x,y+1/2,-z+1/2; -x,-y,-z;", setting);
  // Building from generators may give another operator order; the sorted fingerprint makes the two
  // groups comparable. The closing semicolon must not count as a further generator.
  EXPECT_EQ(Operator_Fingerprint(by_generators.Current), Operator_Fingerprint(by_symbol.Current));
  // Eleven generators: the first ten are used (here the tenth and eleventh repeat the identity).
  Symcalc_State many;
  Generators_Request(many, "x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;x,y,z;-x,-y,-z;x,y,z;-x,y,z", setting);
  // The inversion in ninth place gives order 2. Had the mirror -x,y,z in eleventh place been used,
  // the order would be 4.
  EXPECT_EQ(many.Current.Multiplicity, 2);
  // No generators: the information box, nothing built.
  Symcalc_State none;
  Generators_Request(none, "   ", setting);
  EXPECT_EQ(Recorded_Infos, std::vector<std::string>{"You need introduce generators separed by \";\" !"});
  EXPECT_EQ(none.Current.Multiplicity, 0);
  // In the setting 2a,2b,2c the centring vectors multiply: P 21/c has eight times its operators,
  // all of them in the grid.
  std::string doubled = "2a,2b,2c;0,0,0";
  Symcalc_State big;
  Go_Request(big, "P 21/c", doubled);
  ASSERT_TRUE(Recorded_Errors.empty()) << Recorded_Errors[0];
  // The cell is 2 x 2 x 2 = 8 times larger, so the 4 operators become 32.
  EXPECT_EQ(big.Current.Multiplicity, 32);
  EXPECT_EQ(big.Display.Listed, 32);
  EXPECT_EQ(big.Display.Row_Texts.size(), 32u);
  // Two heading lines, then the eight centring translations without the null one.
  EXPECT_EQ(Lines_Of(big.Text).size(), 2u + 7u);
  List_Position_Orbit(big, "0.1, 0.2, 0.3");
  EXPECT_EQ(Lines_Of(big.Text).size(), 3u + 32u);
  // A failed build keeps the group.
  Go_Request(big, "Q 9 9", doubled);
  // No error came before in this test, so the failed build reports exactly once.
  EXPECT_EQ(Recorded_Errors.size(), 1u);
  EXPECT_EQ(big.Current.Multiplicity, 32);
}

TEST_F(Symcalc_Test, DisplayAndReports) {
  Symcalc_State state;
  Show_Space_Group(state);
  EXPECT_EQ(state.Display.Number, 0);
  // Before any group is built the grid still has six rows, all blank.
  EXPECT_EQ(state.Display.Row_Texts, std::vector<std::string>(6, ""));
  std::string setting = "a,b,c ;  0,0,0";
  Go_Request(state, "P 1", setting);
  EXPECT_EQ(state.Display.Listed, 1);
  EXPECT_EQ(state.Display.Row_Labels[0], "  1");
  EXPECT_EQ(state.Display.Row_Labels[1], "");
  EXPECT_EQ(Lines_Of(state.Text).size(), 2u);
  Go_Request(state, "F m -3 m", setting);
  const auto text = Lines_Of(state.Text);
  ASSERT_EQ(text.size(), 5u);
  std::vector<std::string> centrings(text.begin() + 2, text.end());
  // Sorting frees only the order of the lines; each number stays tied to its vector in the text.
  std::sort(centrings.begin(), centrings.end());
  EXPECT_EQ(centrings, (std::vector<std::string>{"   Lattice centring vector #   1   (1/2,1/2,0)",
                                                 "   Lattice centring vector #   2   (1/2,0,1/2)",
                                                 "   Lattice centring vector #   3   (0,1/2,1/2)"}));
  // The list choices.
  Go_Request(state, "P 21/c", setting);
  // P 21/c has four operators. The reduced set leaves out the half related by the inversion, and a
  // primitive lattice has no centring to remove, so the last choice still lists four.
  for (const auto& [choice, n] : std::vector<std::pair<List_Choice, int>>{
           {List_Choice::Full_List, 4}, {List_Choice::Reduced_Set, 2}, {List_Choice::No_Centring, 4}}) {
    state.Choice = choice;
    // Setting the choice does not refresh the display by itself; this call does.
    Show_Space_Group(state);
    EXPECT_EQ(state.Display.Listed, n);
  }
  state.Choice = List_Choice::Reduced_Set;
  List_Operator_Symbols(state);
  auto lines = Lines_Of(state.Text);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "SymmOp   1:  x,y,z                          Symbol: 1");
  EXPECT_TRUE(lines[1].starts_with("SymmOp   2:  -x,y+1/2,-z+1/2")) << lines[1];
  EXPECT_NE(lines[1].find("Symbol: 2"), std::string::npos) << lines[1];
  List_Extinctions(state);
  // The screw axis along b allows 0 k 0 only for even k.
  EXPECT_NE(state.Text.find("(0 k 0)      k=2n"), std::string::npos) << state.Text;
  Go_Request(state, "P m -3 m", setting);
  List_Wyckoff_Positions(state);
  lines = Lines_Of(state.Text);
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Special Wyckoff Positions for P m -3 m");
  // From the last orbit to the first: the letters run down to a, whose multiplicity is 1.
  EXPECT_EQ(lines.back().substr(4, 3), "  1");
  EXPECT_EQ(lines.back()[14], 'a');
  Recorded_Infos.clear();
  List_Position_Orbit(state, "Enter coordinates in this field");
  EXPECT_EQ(Recorded_Errors.back(), "The coordinates in (x,y,z)-field are not correct!");
  List_Position_Orbit(state, "0.1 0.2 0.3");
  // Three heading lines and one image for each of the 48 operators. Coordinates separated by
  // blanks are accepted here, as those with commas are in the test above.
  EXPECT_EQ(Lines_Of(state.Text).size(), 3u + 48u);
  std::string metrics_setting = " ";
  Metrics_Request(state, "4 4 4", "90 90 90", metrics_setting);
  EXPECT_TRUE(state.Text.starts_with(" => Direct cell parameters:\r\n"));
  // A blank setting is replaced by the identity, as Go_Request does with an empty one.
  EXPECT_EQ(metrics_setting, "a,b,c;0,0,0");
}

}  // namespace
}  // namespace symcalc
