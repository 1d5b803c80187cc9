// Space-group, Wyckoff-position and operator listings.
#include "settings/group_reports.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "math/sorting.h"
#include "spacegroups/magnetic_operator_text.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/point_rotations.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::settings {
namespace {

using spacegroups::Spg_Type;
using strings::Fit_Text;
using strings::Trim_Right;
using system::Write_Format;
using system::Write_Record;

// Formats space groups, Wyckoff positions, single operators and magnetic groups as text records on
// an output unit. Each report builds a line as a string, pads or places its parts at fixed columns
// and hands it to Line; a missing unit option means standard output. The full space-group report
// passes its orbits on to the Wyckoff listing, and both group reports share the two-column vector
// block. The groups are read and not changed, but the single-operator writer resets the symmetry
// error state and depends on the current choice of hexagonal axes, which must be set beforehand.
constexpr std::string_view Site_Letters = "abcdefghijklmnopqrstuvwxyz";
// The reduced operator list fills up to 191 of these lines with operators, 382 in all; the last
// one is kept for the notice that the list was cut.
constexpr int Buffer_Lines = 192;
constexpr int Magnetic_Buffer_Lines = 24;  // two vectors a line: at most 48 in a block
// Entries are fitted to this width, so a longer one loses its end instead of running into its
// neighbour.
constexpr std::size_t Half_Line = 50;

// Lines of two entries each, in columns 1-50 and 51-100.
struct Two_Column_Buffer {
  std::vector<std::string> lines;
  explicit Two_Column_Buffer(int n) : lines(n, std::string(2 * Half_Line, ' ')) {}
  // Entry k (1-based): odd k in the first half of line (k+1)/2, even k in the second of k/2.
  void Put(int k, std::string_view entry) {
    // Entries 1 and 2 go to index 0, 3 and 4 to index 1. The index is not checked, so k must lie
    // between 1 and twice the number of lines.
    std::string& line = lines[(k + 1) / 2 - 1];
    line.replace(k % 2 == 1 ? 0 : Half_Line, Half_Line, Fit_Text(entry, Half_Line));
  }
};

void Line(int unit, std::string_view text) { Write_Record(unit, text); }

// Two empty lines, the title, its rule and an empty line.
void Title(int unit, std::string_view title, std::string_view rule) {
  for (std::string_view text : {std::string_view{}, std::string_view{}, title, rule, std::string_view{}})
    Line(unit, text);
}

// A label followed by the value without its trailing blanks.
void Labelled(int unit, std::string_view label, std::string_view value) {
  std::string line(label);
  line += Trim_Right(value);
  Line(unit, line);
}

// An integer in a field of `width` characters, widened to hold every digit: a group built from
// operators on the grid of 24ths may have more than 999 operators or 99 centring vectors, which
// the plain field wrote as stars.
std::string Integer_Field(int value, int width) {
  // The digits are counted from the printed number, so a minus sign is included. With width 3, the
  // value 48 gives the format (i3) and 1152 gives (i4).
  const int digits = static_cast<int>(std::to_string(value).size());
  return Write_Format("(i" + std::to_string(std::max(width, digits)) + ")", value);
}

// A label followed by an integer in I3 (wider where its digits need it).
void Number(int unit, std::string_view label, int value) { Line(unit, std::string(label) + Integer_Field(value, 3)); }

// Places the text at column (1-based), overwriting what stands there and extending the line.
void Place(std::string& line, std::size_t column, std::string_view text) {
  const std::size_t at = column - 1;
  // The line must reach the end of the new text before the replacement: replace throws when its
  // start lies beyond the end of the string. Any gap is filled with blanks.
  if (line.size() < at + text.size()) line.resize(at + text.size(), ' ');
  line.replace(at, text.size(), text);
}

std::string Vector_Text(const Vec3f& v) { return std::string(Trim_Right(strings::Write_Signed_Fraction_Vector(v))); }

// " => Latt( k): (v)" entries for columns first..last of the vectors, two to a line; lines
// 1 .. 1 + count/2 written in full.
void Write_Vector_Block(int unit, const std::vector<Vec3f>& vectors, int first, int count, std::string_view label) {
  // Here first is a 0-based index into the vectors, while the printed numbers start at 1. The
  // count is cut to the vectors that exist from there on and may even turn negative, in which case
  // nothing is put in the buffer.
  count = std::min(count, static_cast<int>(vectors.size()) - first);
  // Three vectors need two lines and get 1 + 3/2 = 2; four get three, the last one blank. A count
  // of zero or less still gives one blank line.
  Two_Column_Buffer buffer(std::max(1 + count / 2, 1));
  for (int k = 1; k <= count; ++k)
    buffer.Put(k, std::string(label) + Integer_Field(k, 2) + "): " + Vector_Text(vectors[first + k - 1]));
  for (const std::string& line : buffer.lines) Line(unit, line);
}

void Write_Centring_Block(const Spg_Type& g, int unit) {
  if (g.Lattice_Type == 'Z') Number(unit, " => Non-conventional Centring vectors:", g.Num_Centrings);
  else Number(unit, " => Centring vectors:", g.Num_Centrings - 1);
  // Entry 0 is counted in Num_Centrings but not listed, so the block starts at index 1: with
  // Num_Centrings = 4 it shows entries 1 to 3, numbered 1 to 3.
  Write_Vector_Block(unit, g.Centring_Vectors, 1, std::max(g.Num_Centrings - 1, 0), " => Latt(");
}

void Write_Full_Operator_List(const Spg_Type& g, int unit) {
  Line(unit, "");
  Line(unit, " => List of all Symmetry Operators and Symmetry Symbols");
  Line(unit, "");
  std::string symbol;
  // Operator_Texts must hold at least Multiplicity texts, as the index is not checked.
  for (int i = 0; i < g.Multiplicity; ++i) {
    const std::string& text = g.Operator_Texts[i];
    spacegroups::Describe_Operator_Text(text, symbol);
    std::string line = " => SYMM(" + Integer_Field(i + 1, 3) + "): ";
    line += Trim_Right(text);
    // The prefix takes 15 characters for numbers up to 999, which leaves columns 16 to 49 for the
    // operator. The symbol overwrites whatever a longer operator text has from column 50 on.
    Place(line, 50, "Symbol: " + std::string(Trim_Right(symbol)));
    Line(unit, line);
  }
}

void Write_Reduced_Operator_List(const Spg_Type& g, int unit) {
  Line(unit, "");
  Line(unit, " => List of S.O. without inversion and lattice centring translations");
  Two_Column_Buffer buffer(Buffer_Lines);
  // Counts the lines to print, including the one being filled. It grows after every even entry, so
  // three operators print two lines, while four print three, the last one blank.
  int count = 1;
  for (int i = 1; i <= g.Num_Reduced_Ops; ++i) {
    // The reduced set is taken to be the first Num_Reduced_Ops texts of the full operator list.
    buffer.Put(i, " => SYMM(" + Integer_Field(i, 3) + "): " + std::string(Trim_Right(g.Operator_Texts[i - 1])));
    if (i % 2 == 0) {
      ++count;
      // Reached after operator 382, when 191 lines are full. The last buffer line is still blank
      // then and takes the notice; going on past its two entries would write outside the buffer.
      if (count == Buffer_Lines) {
        std::string& last = buffer.lines[Buffer_Lines - 1];
        last = std::string(Trim_Right(last)) + "   <= Maximum number of lines exhausted!";
        break;
      }
    }
  }
  for (int k = 0; k < count; ++k) Line(unit, Trim_Right(buffer.lines[k]));
}

}  // namespace

void Report_SpaceGroup(const Spg_Type& g, std::optional<int> unit_option, bool full) {
  const int unit = unit_option.value_or(system::Standard_Output_Unit);
  auto labelled = [&](std::string_view label, std::string_view value) { Labelled(unit, label, value); };
  auto number = [&](std::string_view label, int value) { Number(unit, label, value); };
  Title(unit, "        Information on Space Group: ", "        --------------------------- ");
  number(" =>   Number of Space group: ", g.Group_Number);
  labelled(" =>  Hermann-Mauguin Symbol: ", g.HM_Symbol);
  labelled(" =>             Hall Symbol: ", g.Hall_Symbol);
  // The test is for more than one character, so a one-letter entry is left out just like an empty
  // one; the same holds for the setting choice below.
  if (strings::Len_Trim(g.Gen_Hall_Symbol) > 1) labelled(" => Generalized Hall Symbol: ", g.Gen_Hall_Symbol);
  if (strings::Len_Trim(g.Setting_Choice) > 1) labelled(" =>    Table Setting Choice: ", g.Setting_Choice);
  labelled(" =>            Setting Type: ", g.Setting_Type);
  labelled(" =>          Crystal System: ", g.Crystal_System);
  labelled(" =>              Laue Class: ", g.Laue_Class);
  labelled(" =>             Point Group: ", g.Point_Group);
  // The view covers a single character inside g, with no terminating null, so the length 1 has to
  // be given.
  labelled(" =>         Bravais Lattice: ", std::string_view(&g.Lattice_Type, 1));
  labelled(" =>          Lattice Symbol: ", g.Lattice_Symbol);
  number(" =>  Reduced Number of S.O.: ", g.Num_Reduced_Ops);
  number(" =>    General multiplicity: ", g.Multiplicity);
  labelled(" =>          Centrosymmetry: ", g.Centre_Text);
  number(" =>  Generators (exc. -1&L): ", g.Num_Generators);
  // The first index picks the lower (0) or upper (1) bound, the second the axis.
  const auto& box = g.Asym_Unit;
  Line(unit, Write_Format("(a,f6.3,a,f6.3)", " =>         Asymmetric unit: ", box[0][0], " <= x <= ", box[1][0]));
  // The 29 blanks equal the length of the label on the x line, which keeps the three ranges in one
  // column.
  Line(unit, Write_Format("(29x,f6.3,a,f6.3)", box[0][1], " <= y <= ", box[1][1]));
  Line(unit, Write_Format("(29x,f6.3,a,f6.3)", box[0][2], " <= z <= ", box[1][2]));
  if (g.Centre_Code == 0) labelled(" =>               Centre at: ", Vector_Text(g.Centre_Coord));
  // The letter Z stands for a non-conventional centring and does not tell which vectors belong to
  // it, so they are listed even in the short report.
  if (g.Lattice_Type == 'Z' || full) Write_Centring_Block(g, unit);
  if (full) {
    Write_Full_Operator_List(g, unit);
    if (g.Wyckoff.Num_Orbits != 0) Write_Wyckoff_Positions(g.Wyckoff, g.HM_Symbol, unit);
  } else {
    Write_Reduced_Operator_List(g, unit);
  }
}

void Write_Wyckoff_Positions(const spacegroups::Wyckoff_Set_Type& w, std::string_view symbol,
                             std::optional<int> unit_option, bool sorted) {
  // The cap keeps the loops below within the number of orbits a set can hold, whatever count is
  // stored.
  const int n = std::min(w.Num_Orbits, spacegroups::Max_Wyckoff_Orbits);
  if (n <= 0) return;
  const int unit = unit_option.value_or(system::Standard_Output_Unit);
  // Maps a rank to an orbit index. Without sorting it stays the identity, so the stored order is
  // used.
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  if (sorted) {
    std::vector<int> counts(n);
    for (int i = 0; i < n; ++i) counts[i] = w.Orbits[i].Num_Positions;
    // The key is the number of listed positions, not the multiplicity. SORT leaves the orbits in
    // place and rearranges just the indices.
    math::SORT(std::span<const int>(counts), n, order);
  }
  Line(unit, "");
  Line(unit, " => Special Wyckoff Positions for " + std::string(Trim_Right(symbol)));
  Line(unit, " ");
  Line(unit, "    Multp     Site        Representative Coordinates (centring translations excluded)");
  for (int s = 1; s <= n; ++s) {
    // The ranks are read from the last to the first: with three orbits, s = 1 prints order[2] and
    // s = 3 prints order[0].
    const auto& orbit = w.Orbits[order[n - s]];
    std::string multiplicity = Integer_Field(orbit.Multiplicity, 3);
    // The letter comes from the rank and is not stored with the orbit, so changing the order
    // changes the letters. Three orbits are printed as c, b, a. The rank must stay within the
    // alphabet.
    std::string letter = Fit_Text(Site_Letters.substr(n - s, 1), 12);
    // Rounds up to three positions a line: 3 positions take one line, 4 take (4 + 2) / 3 = 2.
    const int lines = orbit.Num_Positions > 0 ? (orbit.Num_Positions + 2) / 3 : 0;
    for (int l = 0; l < lines; ++l) {
      std::string line = "    " + multiplicity;
      Place(line, 15, letter);
      for (int k = 0; k < 3; ++k) {
        const std::size_t p = 3 * l + k;
        // The fields start at columns 30, 50 and 70 but are 40 wide, so each one overwrites the
        // second half of the field before it. A text in the first two places thus shows at most 20
        // characters, even when the next field is blank.
        Place(line, 30 + 20 * static_cast<std::size_t>(k),
              Fit_Text(p < orbit.Positions.size() ? std::string_view(orbit.Positions[p]) : std::string_view{}, 40));
      }
      Line(unit, line);
      // Blanked after the first line, so that an orbit's multiplicity and letter appear once and
      // its further lines keep the same columns.
      multiplicity.assign(multiplicity.size(), ' ');
      letter = std::string(12, ' ');
    }
    Line(unit, " ");
  }
}

void Write_Symmetry_Operator_Line(int unit, int number, const Mat3i& rotation, const Vec3f& translation, float phase,
                                  bool with_moment) {
  spacegroups::Reset_Error_Symmetry();
  const bool hexagonal = spacegroups::Current_Hexagonal_Axes;
  int s = 0;
  // The axes decide which stretch of the operator numbering is searched, 25 to 36 or 1 to 24. The
  // result carries a sign; when it stays 0 no line is written at all.
  spacegroups::Search_Point_Operator(rotation, hexagonal ? 25 : 1, hexagonal ? 36 : 24, s);
  if (s == 0) return;
  const int a = std::abs(s);
  // Turns the signed number into a 1-based place in the table, whose second half serves the
  // negative numbers. Hexagonal: 25 gives 1 and -25 gives 13. Cubic: 3 gives 3 and -3 gives 27.
  const int p = hexagonal ? (s > 0 ? a - 24 : a - 12) : (s > 0 ? a : a + 24);
  const spacegroups::Point_Operation_Texts& texts =
      hexagonal ? spacegroups::Hexagonal_Operations[p - 1] : spacegroups::Cubic_Operations[p - 1];
  const std::string op_text = Fit_Text(spacegroups::Format_Operator_Text(rotation, translation), 35);
  std::string seitz;
  spacegroups::Format_Seitz_Symbol(p, translation, seitz);
  std::string line = Write_Format("(i4)", number);
  line.append(" :: ").append(Trim_Right(texts.Symbol));
  line.append(" :: ").append(Trim_Right(texts.Code));
  line.append(" :: ").append(Trim_Right(op_text));
  line.append(" :: ").append(Trim_Right(seitz));
  Line(unit, line);
  if (with_moment) {
    // The two tables have moment texts of different widths; fitting them keeps the phases aligned
    // within one setting.
    const std::string moment = Fit_Text(texts.Moment, hexagonal ? 19 : 13);
    Line(unit, Write_Format("(a,i2,a,a,a,f12.4)", "      (", number, "): ", moment, " MPhas: ", phase));
  }
}

void Report_Magnetic_Group(const magnetic::Magnetic_Space_Group_Type& m, std::optional<int> unit_option, bool full) {
  const int unit = unit_option.value_or(system::Standard_Output_Unit);
  auto trimmed = [&](std::string_view label, std::string_view value) { Labelled(unit, label, value); };
  // Unlike trimmed, this pads the value to a fixed width and keeps its trailing blanks.
  auto whole = [&](std::string_view label, std::string_view value, std::size_t width) {
    Line(unit, std::string(label) + Fit_Text(value, width));
  };
  auto number = [&](std::string_view label, int value) { Number(unit, label, value); };
  Title(unit, "        Information on Magnetic Space Group: ", "        ------------------------------------ ");
  Line(unit, Write_Format("(a,i4)", " =>              Shubnikov Number: ", m.Shubnikov_Number));
  trimmed(" =>                    BNS Number: ", m.BNS_Number);
  trimmed(" =>                     OG Number: ", m.OG_Number);
  trimmed(" =>                    BNS Symbol: ", m.BNS_Symbol);
  trimmed(" =>                     OG Symbol: ", m.OG_Symbol);
  number(" =>        Type of Magnetic group: ", m.Mag_Type);
  number(" =>           Parent group number: ", m.Parent_Number);
  trimmed(" =>           Parent group Symbol: ", m.Parent_Symbol);
  trimmed(" =>   Magnetic point group Symbol: ", m.PG_Symbol);
  trimmed(" =>    Transformation   to parent: ", m.Parent_Transform);
  trimmed(" =>    Transformation from parent: ", m.Trn_From_Parent);
  trimmed(" =>    Transformation to standard: ", m.Trn_To_Standard);
  trimmed(" =>  Transformation from standard: ", m.Trn_From_Standard);
  whole(" =>                Crystal system: ", m.Crystal_System, 12);
  // The three-character lattice symbol of the BNS symbol, then its four-character copy.
  whole(" =>                  Lattice type: ", m.Lattice_Symbol, 3);
  whole(" =>           Lattice type Symbol: ", m.Lattice_Type, 4);
  // Num_Lat counts entry 0 too; the maximum keeps a record with Num_Lat = 0 from showing -1.
  number(" =>    Number of centring vectors: ", std::max(m.Num_Lat - 1, 0));
  number(" =>   Number of anti-translations: ", m.Num_ALat);
  number(" => Number of reduced set of S.O.: ", m.Num_Ops);
  number(" =>         General Multiplicitiy: ", m.Multip);
  number(" =>                       Centred: ", m.Centred);
  if (m.Centred == 1) trimmed(" =>                     Centre at: ", Vector_Text(m.Centre_Coord));
  whole(" =>                Centrosymmetry: ", m.Centre_Text, 80);
  // The magnetic record keeps no count of generators.
  number(" =>        Generators (exc. -1&L): ", 0);
  if (m.Mag_Type == 2) {
    Line(unit, "");
    Line(unit,
         " =>  This is a Paramagnetic Space Group: the number of cosets should be doubled with TimeReversal = +1");
  }
  if (m.Num_Lat > 1) {
    Number(unit, " => Centring vectors:", m.Num_Lat - 1);
    // The heading gives the full number, but at most 48 vectors follow. Entry 0 is passed over
    // here, whereas the anti-translations below are listed from index 0.
    Write_Vector_Block(unit, m.Latt, 1, std::min(m.Num_Lat - 1, 2 * Magnetic_Buffer_Lines), " => Latt(");
  }
  if (m.Num_ALat > 0) {
    Line(unit, "");
    Number(unit, " => Anti-Centring vectors:", m.Num_ALat);
    Write_Vector_Block(unit, m.Anti_Latt, 0, std::min(m.Num_ALat, 2 * Magnetic_Buffer_Lines), " => aLatt(");
  }

  const int listed = full ? m.Multip : m.Num_Ops;
  Line(unit, "");
  // The heading depends on the number and not on the full flag: a short report whose reduced set
  // is already the whole group also says that all operators are listed.
  Line(unit, listed == m.Multip ? " => List of all Symmetry Operators and Symmetry Symbols"
                                : " => Reduced set (no centring) of Symmetry Operators and Symmetry Symbols");
  Line(unit, "");
  // Symop_Symb, Symop and MSymop are parallel lists read at the same index, so the shortest one
  // limits the loop.
  const int count = std::min({listed, static_cast<int>(m.Symop_Symb.size()), static_cast<int>(m.Symop.size()),
                              static_cast<int>(m.MSymop.size())});
  std::string symbol, text;
  for (int i = 0; i < count; ++i) {
    const std::size_t k = i;
    // The symbol is derived from the stored text, while the operator shown is written anew from
    // the matrices, so the two agree just as far as the record does.
    spacegroups::Describe_Operator_Text(m.Symop_Symb[k], symbol);
    spacegroups::Format_Magnetic_Operator_Text(m.Symop[k].Rotation, m.MSymop[k].Rot, m.Symop[k].Translation, text,
                                               true);
    if (m.MSymop[k].Phase < 0.0f) {
      // The prime follows the first word of the symbol.
      symbol = Fit_Text(symbol, 100);
      if (const std::size_t blank = symbol.find(' '); blank != std::string::npos) {
        // A symbol starting with "m " then starts with "m' ". The insertion adds one character,
        // and the resize cuts the line back to 100.
        symbol.replace(blank, 1, "' ");
        symbol.resize(100);
      }
    }
    std::string line = " => SYMM(" + Integer_Field(i + 1, 3) + "): ";
    line += Trim_Right(text);
    // Ten columns further right than in the ordinary list, leaving columns 16 to 59 for the
    // magnetic operator text.
    Place(line, 60, "Symbol: " + std::string(Trim_Right(symbol)));
    Line(unit, line);
  }
}

}  // namespace quellix::settings
