// Space-group, Wyckoff and operator reports, line for line.
#include "settings/group_reports.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "report_capture.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace {

namespace qs = quellix::spacegroups;
namespace qset = quellix::settings;
namespace qsys = quellix::system;
using quellix::Mat3i;
using quellix::Vec3f;

using report_capture::Capture;

// Expected listings are written one line per source line, each closed by "$" so that
// trailing blanks stay visible.
std::vector<std::string> Lines(std::string_view text) {
  // The raw strings open with a line break after the parenthesis; without this step each listing
  // would start with a line that lacks its "$".
  if (text.starts_with('\n')) text.remove_prefix(1);
  std::vector<std::string> out;
  while (!text.empty()) {
    // On the last line find returns npos, substr then takes the whole rest, and the loop ends at
    // the break below.
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A source line without its "$" is reported but still kept, so the comparison goes on with the
    // line numbers intact. A lone "$" becomes an empty line, and " $" a line of one blank.
    EXPECT_TRUE(line.ends_with('$')) << line;
    line.remove_suffix(line.ends_with('$') ? 1 : 0);
    out.emplace_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return out;
}

void Expect_Lines(const std::vector<std::string>& got, const std::vector<std::string>& want) {
  // Runs to the longer of the two lists, so a report that stops early or writes too much fails at
  // each surplus line instead of being cut to the common length.
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i) {
    SCOPED_TRACE("line " + std::to_string(i + 1));
    // The placeholders replace an element that would lie past the end of the shorter list. Under
    // "<missing>" the report was too short, under "<extra>" it was too long.
    EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<extra>");
  }
}

// One group of each crystal system, built from its symbol.
// P -1, full report.
constexpr std::string_view Report_P_m1 = R"(
$
$
        Information on Space Group: $
        --------------------------- $
$
 =>   Number of Space group:   2$
 =>  Hermann-Mauguin Symbol: P -1$
 =>             Hall Symbol: -P 1$
 =>            Setting Type: IT (Generated from Hermann-Mauguin symbol)$
 =>          Crystal System: Triclinic$
 =>              Laue Class: -1$
 =>             Point Group: -1$
 =>         Bravais Lattice: P$
 =>          Lattice Symbol: aP$
 =>  Reduced Number of S.O.:   1$
 =>    General multiplicity:   2$
 =>          Centrosymmetry: Centric (-1 at origin)$
 =>  Generators (exc. -1&L):   0$
 =>         Asymmetric unit:  0.000 <= x <=  0.500$
                              0.000 <= y <=  1.000$
                              0.000 <= z <=  1.000$
 => Centring vectors:  0$
                                                                                                    $
$
 => List of all Symmetry Operators and Symmetry Symbols$
$
 => SYMM(  1): x,y,z                             Symbol: 1$
 => SYMM(  2): -x,-y,-z                          Symbol: -1 0,0,0$
$
 => Special Wyckoff Positions for P -1$
 $
    Multp     Site        Representative Coordinates (centring translations excluded)$
      1       h              1/2,1/2,1/2                                                                     $
 $
      1       g              0,1/2,1/2                                                                       $
 $
      1       f              1/2,0,1/2                                                                       $
 $
      1       e              1/2,1/2,0                                                                       $
 $
      1       d              1/2,0,0                                                                         $
 $
      1       c              0,1/2,0                                                                         $
 $
      1       b              0,0,1/2                                                                         $
 $
      1       a              0,0,0                                                                           $
 $)";

// P 21/c, full report.
constexpr std::string_view Report_P_21_c = R"(
$
$
        Information on Space Group: $
        --------------------------- $
$
 =>   Number of Space group:  14$
 =>  Hermann-Mauguin Symbol: P 21/c$
 =>             Hall Symbol: -P 2ybc$
 =>    Table Setting Choice: b1$
 =>            Setting Type: IT (Generated from Hermann-Mauguin symbol)$
 =>          Crystal System: Monoclinic$
 =>              Laue Class: 2/m$
 =>             Point Group: 2/m$
 =>         Bravais Lattice: P$
 =>          Lattice Symbol: mP$
 =>  Reduced Number of S.O.:   2$
 =>    General multiplicity:   4$
 =>          Centrosymmetry: Centric (-1 at origin)$
 =>  Generators (exc. -1&L):   1$
 =>         Asymmetric unit:  0.000 <= x <=  1.000$
                              0.000 <= y <=  0.250$
                              0.000 <= z <=  1.000$
 => Centring vectors:  0$
                                                                                                    $
$
 => List of all Symmetry Operators and Symmetry Symbols$
$
 => SYMM(  1): x,y,z                             Symbol: 1$
 => SYMM(  2): -x,y+1/2,-z+1/2                   Symbol: 2 (0,1/2,0) 0,y,1/4$
 => SYMM(  3): -x,-y,-z                          Symbol: -1 0,0,0$
 => SYMM(  4): x,-y+1/2,z+1/2                    Symbol: c x,1/4,z$
$
 => Special Wyckoff Positions for P 21/c$
 $
    Multp     Site        Representative Coordinates (centring translations excluded)$
      2       d              1/2,0,1/2           1/2,1/2,0                                                   $
 $
      2       c              0,0,1/2             0,1/2,0                                                     $
 $
      2       b              1/2,0,0             1/2,1/2,1/2                                                 $
 $
      2       a              0,0,0               0,1/2,1/2                                                   $
 $)";

// P 21 21 21, full report.
constexpr std::string_view Report_P_21_21_21 = R"(
$
$
        Information on Space Group: $
        --------------------------- $
$
 =>   Number of Space group:  19$
 =>  Hermann-Mauguin Symbol: P 21 21 21$
 =>             Hall Symbol: P 2ac 2ab$
 =>            Setting Type: IT (Generated from Hermann-Mauguin symbol)$
 =>          Crystal System: Orthorhombic$
 =>              Laue Class: mmm$
 =>             Point Group: 222$
 =>         Bravais Lattice: P$
 =>          Lattice Symbol: oP$
 =>  Reduced Number of S.O.:   4$
 =>    General multiplicity:   4$
 =>          Centrosymmetry: Acentric$
 =>  Generators (exc. -1&L):   2$
 =>         Asymmetric unit:  0.000 <= x <=  0.500$
                              0.000 <= y <=  0.500$
                              0.000 <= z <=  1.000$
 => Centring vectors:  0$
                                                                                                    $
$
 => List of all Symmetry Operators and Symmetry Symbols$
$
 => SYMM(  1): x,y,z                             Symbol: 1$
 => SYMM(  2): x+1/2,-y+1/2,-z                   Symbol: 2 (1/2,0,0) x,1/4,0$
 => SYMM(  3): -x,y+1/2,-z+1/2                   Symbol: 2 (0,1/2,0) 0,y,1/4$
 => SYMM(  4): -x+1/2,-y,z+1/2                   Symbol: 2 (0,0,1/2) 1/4,0,z$)";

// P 4, short report.
constexpr std::string_view Report_P_4 = R"(
$
$
        Information on Space Group: $
        --------------------------- $
$
 =>   Number of Space group:  75$
 =>  Hermann-Mauguin Symbol: P 4$
 =>             Hall Symbol: P 4$
 =>            Setting Type: IT (Generated from Hermann-Mauguin symbol)$
 =>          Crystal System: Tetragonal$
 =>              Laue Class: 4/m$
 =>             Point Group: 4$
 =>         Bravais Lattice: P$
 =>          Lattice Symbol: tP$
 =>  Reduced Number of S.O.:   4$
 =>    General multiplicity:   4$
 =>          Centrosymmetry: Acentric$
 =>  Generators (exc. -1&L):   1$
 =>         Asymmetric unit:  0.000 <= x <=  0.500$
                              0.000 <= y <=  0.500$
                              0.000 <= z <=  1.000$
$
 => List of S.O. without inversion and lattice centring translations$
 => SYMM(  1): x,y,z                               => SYMM(  2): -y,x,z$
 => SYMM(  3): -x,-y,z                             => SYMM(  4): y,-x,z$
$)";

// R 3, full report.
constexpr std::string_view Report_R_3 = R"(
$
$
        Information on Space Group: $
        --------------------------- $
$
 =>   Number of Space group: 146$
 =>  Hermann-Mauguin Symbol: R 3$
 =>             Hall Symbol: R 3$
 =>            Setting Type: IT (Generated from Hermann-Mauguin symbol)$
 =>          Crystal System: Trigonal$
 =>              Laue Class: -3$
 =>             Point Group: 3$
 =>         Bravais Lattice: R$
 =>          Lattice Symbol: hR$
 =>  Reduced Number of S.O.:   3$
 =>    General multiplicity:   9$
 =>          Centrosymmetry: Acentric$
 =>  Generators (exc. -1&L):   1$
 =>         Asymmetric unit:  0.000 <= x <=  0.667$
                              0.000 <= y <=  0.667$
                              0.000 <= z <=  0.333$
 => Centring vectors:  2$
 => Latt( 1): (2/3,1/3,1/3)                        => Latt( 2): (1/3,2/3,2/3)                       $
                                                                                                    $
$
 => List of all Symmetry Operators and Symmetry Symbols$
$
 => SYMM(  1): x,y,z                             Symbol: 1$
 => SYMM(  2): -y,x-y,z                          Symbol: 3+ 0,0,z$
 => SYMM(  3): -x+y,-x,z                         Symbol: 3- 0,0,z$
 => SYMM(  4): x+2/3,y+1/3,z+1/3                 Symbol: t (2/3,1/3,1/3)$
 => SYMM(  5): -y+2/3,x-y+1/3,z+1/3              Symbol: 3+ (0,0,1/3) 1/3,1/3,z$
 => SYMM(  6): -x+y+2/3,-x+1/3,z+1/3             Symbol: 3- (0,0,1/3) 1/3,0,z$
 => SYMM(  7): x+1/3,y+2/3,z+2/3                 Symbol: t (1/3,2/3,2/3)$
 => SYMM(  8): -y+1/3,x-y+2/3,z+2/3              Symbol: 3+ (0,0,2/3) 0,1/3,z$
 => SYMM(  9): -x+y+1/3,-x+2/3,z+2/3             Symbol: 3- (0,0,2/3) 1/3,1/3,z$
$
 => Special Wyckoff Positions for R 3$
 $
    Multp     Site        Representative Coordinates (centring translations excluded)$
      3       a              0,0,z                                                                           $
 $)";

// P 6, short report.
constexpr std::string_view Report_P_6 = R"(
$
$
        Information on Space Group: $
        --------------------------- $
$
 =>   Number of Space group: 168$
 =>  Hermann-Mauguin Symbol: P 6$
 =>             Hall Symbol: P 6$
 =>            Setting Type: IT (Generated from Hermann-Mauguin symbol)$
 =>          Crystal System: Hexagonal$
 =>              Laue Class: 6/m$
 =>             Point Group: 6$
 =>         Bravais Lattice: P$
 =>          Lattice Symbol: hP$
 =>  Reduced Number of S.O.:   6$
 =>    General multiplicity:   6$
 =>          Centrosymmetry: Acentric$
 =>  Generators (exc. -1&L):   1$
 =>         Asymmetric unit:  0.000 <= x <=  0.667$
                              0.000 <= y <=  0.500$
                              0.000 <= z <=  1.000$
$
 => List of S.O. without inversion and lattice centring translations$
 => SYMM(  1): x,y,z                               => SYMM(  2): x-y,x,z$
 => SYMM(  3): -y,x-y,z                            => SYMM(  4): -x,-y,z$
 => SYMM(  5): -x+y,-x,z                           => SYMM(  6): y,-x+y,z$
$)";

// F m -3 m, short report.
constexpr std::string_view Report_F_m_m3_m = R"(
$
$
        Information on Space Group: $
        --------------------------- $
$
 =>   Number of Space group: 225$
 =>  Hermann-Mauguin Symbol: F m -3 m$
 =>             Hall Symbol: -F 4 2 3$
 =>            Setting Type: IT (Generated from Hermann-Mauguin symbol)$
 =>          Crystal System: Cubic$
 =>              Laue Class: m-3m$
 =>             Point Group: m-3m$
 =>         Bravais Lattice: F$
 =>          Lattice Symbol: cF$
 =>  Reduced Number of S.O.:  24$
 =>    General multiplicity: 192$
 =>          Centrosymmetry: Centric (-1 at origin)$
 =>  Generators (exc. -1&L):   3$
 =>         Asymmetric unit:  0.000 <= x <=  0.500$
                              0.000 <= y <=  0.250$
                              0.000 <= z <=  0.250$
$
 => List of S.O. without inversion and lattice centring translations$
 => SYMM(  1): x,y,z                               => SYMM(  2): x,-y,-z$
 => SYMM(  3): -x,y,-z                             => SYMM(  4): -x,-y,z$
 => SYMM(  5): y,z,x                               => SYMM(  6): -y,-z,x$
 => SYMM(  7): y,-z,-x                             => SYMM(  8): -y,z,-x$
 => SYMM(  9): z,x,y                               => SYMM( 10): -z,x,-y$
 => SYMM( 11): -z,-x,y                             => SYMM( 12): z,-x,-y$
 => SYMM( 13): y,x,z                               => SYMM( 14): -y,x,-z$
 => SYMM( 15): y,-x,-z                             => SYMM( 16): -y,-x,z$
 => SYMM( 17): z,y,x                               => SYMM( 18): -z,-y,x$
 => SYMM( 19): -z,y,-x                             => SYMM( 20): z,-y,-x$
 => SYMM( 21): x,z,y                               => SYMM( 22): x,-z,-y$
 => SYMM( 23): -x,-z,y                             => SYMM( 24): -x,z,-y$
$)";

TEST(GroupReports, OneGroupOfEachCrystalSystem) {
  struct Case {
    const char* symbol;
    // Chooses between two forms of the operator list. The full form writes the centring vectors,
    // every operator with its symbol and the special positions; the short one writes the reduced
    // operators two to a line. F m -3 m thus lists 24 operators for a multiplicity of 192 = 24 * 2
    // (inversion) * 4 (F centring).
    bool full;
    std::string_view expected;
  };
  // The expected texts also cover lines that depend on the group: P 21/c has a setting choice, R 3
  // has two centring vectors, and P 21 21 21 ends after its operators because no special positions
  // are listed for it.
  const std::vector<Case> cases = {
      {"P -1", true, Report_P_m1},          {"P 21/c", true, Report_P_21_c}, {"P 21 21 21", true, Report_P_21_21_21},
      {"P 4", false, Report_P_4},           {"R 3", true, Report_R_3},       {"P 6", false, Report_P_6},
      {"F m -3 m", false, Report_F_m_m3_m},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    qs::Spg_Type g;
    qs::Set_SpaceGroup(c.symbol, g);
    // Fatal, since a report on a group that could not be built would bury the real message under
    // line differences.
    ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
    // Capture hands the lambda a unit number to write to and returns what was written there as
    // separate lines.
    Expect_Lines(Capture([&](int u) { qset::Report_SpaceGroup(g, u, c.full); }), Lines(c.expected));
  }
}

// A small record filled by hand, for the optional lines and the centring block.
qs::Spg_Type Hand_Record() {
  qs::Spg_Type g;
  // The base is a complete P 21/c record, and the tests then overwrite single fields. Their fixed
  // line indices count on the header lines this group produces, among them its setting choice
  // "b1".
  qs::Set_SpaceGroup("P 21/c", g);
  return g;
}

// Short form by default, so the tests below index into a header followed by the reduced operators.
std::vector<std::string> Report(const qs::Spg_Type& g, bool full = false) {
  return Capture([&](int u) { qset::Report_SpaceGroup(g, u, full); });
}

TEST(GroupReports, OptionalLines) {
  qs::Spg_Type g = Hand_Record();
  // A choice of "1" is expected to print no setting line, unlike the "b1" this record starts with.
  g.Setting_Choice = "1";
  g.Gen_Hall_Symbol = "";
  auto lines = Report(g);
  // Two empty lines, the title, its underline, another empty line and the number, Hermann-Mauguin
  // and Hall lines take indices 0 to 7. With both optional lines absent, the setting type moves up
  // to 8.
  EXPECT_EQ(lines[8], " =>            Setting Type: IT (Generated from Hermann-Mauguin symbol)");
  // Searches the whole report, so an optional line is caught wherever it might be written.
  for (const auto& l : lines) {
    EXPECT_FALSE(l.starts_with(" =>    Table Setting Choice:"));
    EXPECT_FALSE(l.starts_with(" => Generalized Hall Symbol:"));
    EXPECT_FALSE(l.starts_with(" =>               Centre at:"));
  }
  g.Setting_Choice = "c2";
  g.Gen_Hall_Symbol = "-P 2yb (0 0 1/4)";
  // Code 0 stands here for a centre away from the origin, which brings in the line with its
  // coordinates.
  g.Centre_Code = 0;
  // Chosen to show a positive fraction, a plain zero and a negative fraction in one line.
  g.Centre_Coord = {0.25f, 0.0f, -0.5f};
  lines = Report(g);
  EXPECT_EQ(lines[8], " => Generalized Hall Symbol: -P 2yb (0 0 1/4)");
  EXPECT_EQ(lines[9], " =>    Table Setting Choice: c2");
  // The two optional lines push the rest down: setting type at 10, the nine lines from crystal
  // system to generators at 11 to 19, the asymmetric unit at 20 to 22, and then the centre at 23.
  EXPECT_EQ(lines[23], " =>               Centre at: (1/4,0,-1/2)");
}

TEST(GroupReports, NonConventionalCentringsAndThreeShortOperators) {
  qs::Spg_Type g = Hand_Record();
  // With this lattice letter even the short report writes a centring block, and under a different
  // heading; the short listing of F m -3 m has none.
  g.Lattice_Type = 'Z';
  // Includes the null vector, so the heading says 4 while the numbered entries run from 1 to 3.
  g.Num_Centrings = 4;
  g.Centring_Vectors = {{0, 0, 0}, {0.5f, 0.5f, 0}, {0, 0.25f, 0.75f}, {1.0f / 3.0f, 0, 0}};
  // An odd count leaves the last line half filled. The fourth operator text lies beyond this count
  // and must not appear.
  g.Num_Reduced_Ops = 3;
  g.Operator_Texts = {"x,y,z", "-x,y+1/2,-z+1/2", "-x,-y,-z", "x,-y+1/2,z+1/2"};
  const auto lines = Report(g);
  // Index of the first line after the asymmetric unit: the setting choice of P 21/c is kept, so
  // the header takes indices 0 to 21.
  const std::size_t block = 22;
  // Guards the highest index read below, 28.
  ASSERT_GT(lines.size(), block + 6);
  EXPECT_EQ(lines[block], " => Non-conventional Centring vectors:  4");
  // Each entry is padded to 50 characters: 14 for the prefix, 11 for the vector and 25 blanks.
  EXPECT_EQ(lines[block + 1], std::string(" => Latt( 1): (1/2,1/2,0)") + std::string(25, ' ') +
                                  " => Latt( 2): (0,1/4,3/4)" + std::string(25, ' '));
  // A lone entry is padded to the full 100 characters of a two-entry line: 23 of text and 77
  // blanks.
  EXPECT_EQ(lines[block + 2], " => Latt( 3): (1/3,0,0)" + std::string(77, ' '));
  EXPECT_EQ(lines[block + 3], "");
  EXPECT_EQ(lines[block + 4], " => List of S.O. without inversion and lattice centring translations");
  EXPECT_EQ(lines[block + 5], " => SYMM(  1): x,y,z                               => SYMM(  2): -x,y+1/2,-z+1/2");
  EXPECT_EQ(lines[block + 6], " => SYMM(  3): -x,-y,-z");
  // The half-filled operator line is the last one. The short listings above, all with an even
  // number of operators, end in an empty line instead.
  EXPECT_EQ(lines.size(), block + 7);
}

// A group built from operators on the grid of 24ths may hold more than 999 operators and 99
// centring vectors: their numbers widen their fields (they were written as stars).
TEST(GroupReports, CountsBeyondTheirFieldsAreWrittenWhole) {
  // 4/m with the 144 centring vectors of a grid of twelfths in the ab plane (a lattice of no
  // conventional symbol, whose vectors are counted with the null one).
  const std::vector<std::string> ops = {"x,y,z", "x+1/12,y,z", "-y,x,z", "-x,-y,-z"};
  // Clears an error that an earlier call may have left in the global flag, which is checked after
  // the group is built.
  qs::Reset_Error_Symmetry();
  qs::Spg_Type g;
  // The group comes from the operator list and its count in the "GEN" mode; the symbol passed is
  // blank. The four-fold rotation turns the shift of 1/12 along x into one along y, which gives 12
  // * 12 = 144 vectors.
  qs::Set_SpaceGroup(" ", g, &ops, static_cast<int>(ops.size()), "GEN");
  ASSERT_FALSE(qs::Symmetry_Error_Flag) << qs::Symmetry_Error_Text;
  // 144 centring vectors times the 8 operations of 4/m.
  ASSERT_EQ(g.Multiplicity, 1152);
  // The full form is needed here, since it numbers every operator and so gets past 999.
  const std::vector<std::string> lines = Report(g, true);
  // Looks for a fragment in any line, because the place of a line in so long a report is of no
  // interest.
  const auto has = [&](const std::string& text) {
    return std::any_of(lines.begin(), lines.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  EXPECT_TRUE(has(" =>    General multiplicity: 1152"));
  // Starts at the blank before "Centring", so it matches both the plain heading and the
  // non-conventional one.
  EXPECT_TRUE(has(" Centring vectors:144"));
  // Latt numbers are normally two characters wide and SYMM numbers three, so 100 and 1000 are the
  // first values to outgrow them.
  EXPECT_TRUE(has(" => Latt(100): "));
  EXPECT_TRUE(has(" => SYMM(1000): "));
  // Small numbers must keep their padding even when larger ones in the same list widen.
  EXPECT_TRUE(has(" => SYMM(  1): "));
  EXPECT_FALSE(has("***"));
}

qs::Wyckoff_Set_Type Three_Orbits() {
  qs::Wyckoff_Set_Type w;
  // The orbits are stored with the smallest first. The writer lists them from the last to the
  // first, with letters counted from the first: index 0 becomes a, index 2 becomes c.
  w.Num_Orbits = 3;
  w.Orbits[0].Multiplicity = 1;
  w.Orbits[0].Num_Positions = 1;
  w.Orbits[0].Positions[0] = "0,0,0";
  w.Orbits[1].Multiplicity = 3;
  w.Orbits[1].Num_Positions = 3;
  w.Orbits[1].Positions[0] = "1/2,0,0";
  w.Orbits[1].Positions[1] = "0,1/2,0";
  w.Orbits[1].Positions[2] = "0,0,1/2";
  w.Orbits[2].Multiplicity = 4;
  // Four positions are one more than a line holds, so this orbit needs a continuation line.
  w.Orbits[2].Num_Positions = 4;
  w.Orbits[2].Positions[0] = "x,x,x";
  w.Orbits[2].Positions[1] = "-x,-x,x";
  w.Orbits[2].Positions[2] = "-x,x,-x";
  w.Orbits[2].Positions[3] = "x,-x,-x";
  return w;
}

// Multiplicity at columns 5-7, letter at 15, positions at 30, 50 and 70 (40 columns each).
std::string Site_Line(std::string_view mult, char letter, std::string_view p1, std::string_view p2,
                      std::string_view p3) {
  std::string line = "    " + std::string(mult);
  // Padding to 14 characters puts the letter in column 15, whatever the length of the multiplicity
  // text.
  line.resize(14, ' ');
  line += letter == ' ' ? ' ' : letter;
  line.resize(29, ' ');
  // Resizing to the start offset pads a short line and cuts a long one. The fields are 40 wide but
  // start 20 apart, so each call trims the blanks of the one before; the calls must therefore go
  // from left to right. After the last one the line is 69 + 40 = 109 characters long.
  auto put = [&](std::size_t at, std::string_view p) {
    line.resize(at, ' ');
    line += p;
    line.resize(at + 40, ' ');
  };
  put(29, p1);
  put(49, p2);
  put(69, p3);
  return line;
}

TEST(GroupReports, WyckoffPositions) {
  const std::vector<std::string> head = {
      "", " => Special Wyckoff Positions for P 2 3", " ",
      "    Multp     Site        Representative Coordinates (centring translations excluded)"};
  // Expected order is from c down to a, each orbit closed by a line of one blank. The fourth
  // position of c goes on a second line whose multiplicity and letter are left blank.
  std::vector<std::string> unsorted = head;
  for (const std::string& l :
       {Site_Line("  4", 'c', "x,x,x", "-x,-x,x", "-x,x,-x"), Site_Line("   ", ' ', "x,-x,-x", "", ""),
        std::string(" "), Site_Line("  3", 'b', "1/2,0,0", "0,1/2,0", "0,0,1/2"), std::string(" "),
        Site_Line("  1", 'a', "0,0,0", "", ""), std::string(" ")})
    unsorted.push_back(l);
  // The symbol is passed with trailing blanks, yet the heading is expected without them.
  Expect_Lines(Capture([&](int u) { qset::Write_Wyckoff_Positions(Three_Orbits(), "P 2 3  ", u); }), unsorted);

  // Sorted by the number of positions: the largest orbit still comes first with the last
  // letter; here the order of a set listed the other way round.
  qs::Wyckoff_Set_Type reversed;
  reversed.Num_Orbits = 3;
  const qs::Wyckoff_Set_Type w = Three_Orbits();
  // Index 0 receives the orbit of four positions and index 2 the single one, so without sorting
  // the letters would come out the other way round.
  for (int i = 0; i < 3; ++i) reversed.Orbits[i] = w.Orbits[2 - i];
  // The last argument asks for sorting. The listing must equal the unsorted one, which shows that
  // letters follow the sorted order and not the stored one.
  Expect_Lines(Capture([&](int u) { qset::Write_Wyckoff_Positions(reversed, "P 2 3", u, true); }), unsorted);

  qs::Wyckoff_Set_Type empty;
  // A set without orbits writes nothing at all, not even the heading.
  EXPECT_TRUE(Capture([&](int u) { qset::Write_Wyckoff_Positions(empty, "P 1", u); }).empty());
}

TEST(GroupReports, OperatorLines) {
  // Builds the rotation from the text and writes the line as operator 3. The translation comes
  // from t, so whatever shift the parser puts into dummy is ignored; this lets a test give it as
  // plain numbers.
  auto line_of = [](const char* text, Vec3f t, float phase, bool moment) {
    Mat3i r{};
    Vec3f dummy{};
    qs::Parse_Operator_Text(text, 0, r, &dummy);
    return Capture([&](int u) { qset::Write_Symmetry_Operator_Line(u, 3, r, t, phase, moment); });
  };
  // A global that selects which list of rotations the writer searches, so it has to be set before
  // each group of calls.
  qs::Current_Hexagonal_Axes = false;
  auto lines = line_of("-x,-y,z", {0, 0, 0.5f}, 0.25f, true);
  // Fatal because both lines are indexed next.
  ASSERT_EQ(lines.size(), 2u);
  // The shift of 0.5 shows up twice, as "+1/2" in the operator text and as the last column in the
  // braces.
  EXPECT_EQ(lines[0], "   3 ::   2 ( 0, 0, z) ::  h4 :: -x,-y,z+1/2 :: {-x,-y, z|  0   0  1/2}");
  // The moment line repeats the operator number, applies the rotation to the moment components and
  // gives the phase to four decimals.
  EXPECT_EQ(lines[1], "      ( 3): (-Mx,-My, Mz) MPhas:       0.2500");
  // An improper rotation takes the second half of the list.
  lines = line_of("x,y,-z", {0, 0, 0}, 0, false);
  // With moment off the second line is not written.
  ASSERT_EQ(lines.size(), 1u);
  // Just the number and its separator are compared at the start; the symbol that follows is left
  // open, and the end of the line is checked separately.
  EXPECT_EQ(lines[0].substr(0, 8), "   3 :: ");
  EXPECT_TRUE(lines[0].ends_with(" :: x,y,-z :: { x, y,-z|  0   0   0 }")) << lines[0];

  qs::Current_Hexagonal_Axes = true;
  // The same writer in hexagonal axes, with a negative phase and a rotation that mixes two
  // components, giving Mx-My in the moment line.
  lines = line_of("-y,x-y,z", {0, 0, 1.0f / 3.0f}, -1.5f, true);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "   3 ::  3+ ( 0, 0, z) ::  h3 :: -y,x-y,z+1/3 :: {  -y, x-y, z|  0   0  1/3}");
  EXPECT_EQ(lines[1], "      ( 3): (   -My, Mx-My, Mz) MPhas:      -1.5000");
  // A cubic rotation is in neither hexagonal list: the error is set and nothing written.
  lines = line_of("z,x,y", {0, 0, 0}, 0, true);
  EXPECT_TRUE(qs::Symmetry_Error_Flag);
  EXPECT_TRUE(lines.empty());
  // Puts the global back so that later tests do not inherit hexagonal axes.
  qs::Current_Hexagonal_Axes = false;
}

}  // namespace
