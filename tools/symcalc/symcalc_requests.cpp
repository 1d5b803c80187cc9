// The symmetry calculator's requests.
#include "symcalc_requests.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "metrics/cell_report.h"
#include "metrics/frames.h"
#include "reflections/reflection_conditions.h"
#include "settings/nonconv_group.h"
#include "settings/setting_change.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/setting_transformations.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace symcalc {

namespace {

namespace sg = quellix::spacegroups;
using quellix::Mat3f;
using quellix::Vec3f;

// Trailing blanks of the text and of the new line go before the line end is added. Text is held to
// 65500 characters, so what goes beyond that is cut without a message.
void Append(std::string& text, const std::string& line) {
  text = std::string(quellix::strings::Trim_Right(text)) + std::string(quellix::strings::Trim_Right(line)) + "\r\n";
  if (text.size() > 65500) text.resize(65500);
}

// With no hook installed the message is stored in Recorded_Errors, so the requests can run without
// a dialog.
void Show_Error_Box(const std::string& text) {
  const std::string trimmed(quellix::strings::Trim_Right(text));
  if (Error_Box_Hook) Error_Box_Hook(trimmed);
  else Recorded_Errors.push_back(trimmed);
}

void Show_Info_Box(const std::string& text) {
  if (Info_Box_Hook) Info_Box_Hook(text);
  else Recorded_Infos.push_back(text);
}

// A group carried into the setting of the field; false (the group unchanged) when the setting is
// the standard one or cannot be applied.
bool Apply_Setting_Text(Spg_Type& group, std::string& setting_text) {
  Mat3f matrix{};
  Vec3f origin{};
  // No message is needed here, as Read_Setting shows its own box when the text cannot be parsed.
  if (!Read_Setting(setting_text, matrix, origin)) return false;
  quellix::settings::NonConv_Spg_Type changed;
  // The error flag is shared by the symmetry library and has to be cleared before the call, or an
  // earlier failure would be taken for this one.
  sg::Reset_Error_Symmetry();
  quellix::settings::Setting_Change_NonConv(matrix, origin, group, changed);
  if (sg::Symmetry_Error_Flag) {
    Show_Error_Box(sg::Symmetry_Error_Text);
    return false;
  }
  // The second conversion can fail too, so it fills a separate copy and group is assigned after
  // both checks.
  Spg_Type copy;
  sg::Reset_Error_Symmetry();
  quellix::settings::Copy_NonConv_To_Spg(changed, copy);
  if (sg::Symmetry_Error_Flag) {
    Show_Error_Box(sg::Symmetry_Error_Text);
    return false;
  }
  group = copy;
  return true;
}

// Commas and white space both separate, so "1,2 3" reads as three numbers. Words after the third
// are not looked at. On false, values may already be partly overwritten.
bool Three_Reals(const std::string& text, Vec3f& values) {
  std::string spaced = text;
  for (char& c : spaced)
    if (c == ',') c = ' ';
  std::istringstream in(spaced);
  for (float& v : values) {
    std::string word;
    if (!(in >> word)) return false;
    std::size_t used = 0;
    // std::stof throws when the word does not start with a number or is out of range; both end as
    // false.
    try {
      v = std::stof(word, &used);
    } catch (...) {
      return false;
    }
    // std::stof stops quietly at the first character it cannot use: "1/2" yields 1 with used = 1
    // of 3 characters, and is refused here. It also accepts "nan" and "inf", which the second test
    // refuses.
    if (used != word.size() || !std::isfinite(v)) return false;
  }
  return true;
}

}  // namespace

// False covers both the standard setting and a text that failed to parse; matrix and origin are
// meant for use after true. A blank field is filled in with the standard setting, which the caller
// sees through the reference.
bool Read_Setting(std::string& setting_text, Mat3f& matrix, Vec3f& origin) {
  if (quellix::strings::Trim_Blanks(setting_text).empty()) setting_text = "a,b,c;0,0,0";
  // Blanks are removed before comparing, so "a, b, c; 0, 0, 0" is also recognised as standard.
  const std::string setting = quellix::strings::Remove_Blanks(setting_text);
  if (setting.substr(0, 11) == "a,b,c;0,0,0") return false;
  quellix::strings::Reset_String_Error();
  quellix::strings::Parse_Setting_Transformation(setting, matrix, origin);
  if (quellix::strings::String_Error_Flag) {
    Show_Error_Box(quellix::strings::String_Error_Message.substr(0, 150));
    return false;
  }
  return true;
}

// True means that the current group and its display were replaced. A blank symbol returns false
// without a message, and a failed one shows its error and leaves the state as it was.
bool Go_Request(Symcalc_State& state, const std::string& symbol, std::string& setting_text) {
  const std::string text(quellix::strings::Trim_Blanks(symbol.substr(0, 40)));
  if (text.empty()) return false;
  // The group is built apart and replaces the current one only when it could be built.
  Spg_Type built;
  sg::Reset_Error_Symmetry();
  sg::Set_SpaceGroup(text, built);
  if (sg::Symmetry_Error_Flag) {
    Show_Error_Box(sg::Symmetry_Error_Text);
    return false;
  }
  // The result is not tested: if the setting is standard or fails, built is unchanged and still
  // becomes the current group.
  Apply_Setting_Text(built, setting_text);
  state.Current = built;
  Show_Space_Group(state);
  return true;
}

// The field is split at semicolons and empty pieces are dropped, so "x,y,z+1/2; -x,-y,-z;" gives
// two generators. state is not used.
bool Group_From_Generators(Symcalc_State&, const std::string& field, Spg_Type& group) {
  std::string rest(quellix::strings::Trim_Blanks(field.substr(0, 512)));
  if (rest.empty()) {
    Show_Info_Box("You need introduce generators separed by \";\" !");
    return false;
  }
  std::vector<std::string> generators;
  // At most ten generators are taken; text after the tenth is ignored.
  while (generators.size() < 10) {
    const auto semicolon = rest.find(';');
    if (semicolon == std::string::npos) {
      if (!quellix::strings::Trim_Blanks(rest).empty())
        generators.push_back(std::string(quellix::strings::Trim_Blanks(rest)).substr(0, 60));
      break;
    }
    const std::string generator = std::string(quellix::strings::Trim_Blanks(rest.substr(0, semicolon))).substr(0, 60);
    if (!generator.empty()) generators.push_back(generator);
    rest = rest.substr(semicolon + 1);
  }
  sg::Reset_Error_Symmetry();
  // The group comes from the generator list and the "gen" mode; the symbol passed is blank.
  sg::Set_SpaceGroup(" ", group, &generators, static_cast<int>(generators.size()), "gen");
  if (sg::Symmetry_Error_Flag) {
    Show_Error_Box(sg::Symmetry_Error_Text);
    return false;
  }
  return true;
}

// Like Go_Request, this works on a separate group, so bad generators leave the current one and its
// display alone.
bool Generators_Request(Symcalc_State& state, const std::string& field, std::string& setting_text) {
  Spg_Type built;
  if (!Group_From_Generators(state, field, built)) return false;
  Apply_Setting_Text(built, setting_text);
  state.Current = built;
  Show_Space_Group(state);
  return true;
}

// Without centring, a Centre_Code of 1 gives the reduced count and other codes double it for the
// operators with inversion: 4 reduced operators make 4 or 8. Callers still limit the result to the
// number of operator texts.
int Listed_Operators(const Spg_Type& g, List_Choice choice) {
  switch (choice) {
    case List_Choice::Full_List: return g.Multiplicity;
    case List_Choice::Reduced_Set: return g.Num_Reduced_Ops;
    case List_Choice::No_Centring: return g.Centre_Code == 1 ? g.Num_Reduced_Ops : 2 * g.Num_Reduced_Ops;
  }
  return g.Multiplicity;
}

// Display and Text are copies made from Current, so this has to be called again after Current or
// Choice changes.
void Show_Space_Group(Symcalc_State& state) {
  const Spg_Type& g = state.Current;
  Group_Display& d = state.Display;
  d.Number = g.Group_Number;
  d.HM_Symbol = g.HM_Symbol.substr(0, 20);
  d.Hall_Symbol = g.Hall_Symbol.substr(0, 16);
  d.General_Symbol = g.Gen_Hall_Symbol.substr(0, 90);
  d.Crystal_System = g.Crystal_System.substr(0, 12);
  d.Laue_Class = g.Laue_Class.substr(0, 5);
  d.Point_Group = g.Point_Group.substr(0, 5);
  d.Lattice = g.Lattice_Type == ' ' ? std::string{} : std::string(1, g.Lattice_Type);
  d.Reduced_Operators = g.Num_Reduced_Ops;
  d.Multiplicity = g.Multiplicity;
  d.Centrosymmetry = g.Centre_Text.substr(0, 80);
  // As many rows as operators listed: a setting that multiplies the centrings lists them all.
  const int n = std::min(Listed_Operators(g, state.Choice), static_cast<int>(g.Operator_Texts.size()));
  d.Listed = std::max(n, 0);
  // The table has at least six rows: with 2 operators, rows 3 to 6 stay blank, and with 48 there
  // are 48 rows.
  const int rows = std::max(6, d.Listed);
  d.Row_Labels.assign(rows, "");
  d.Row_Texts.assign(rows, "");
  for (int i = 0; i < d.Listed; ++i) {
    d.Row_Labels[i] = quellix::system::Write_Format("(i3)", i + 1);
    d.Row_Texts[i] = std::string(quellix::strings::Trim_Right(g.Operator_Texts[i]));
  }
  state.Text = "Setting: " + std::string(quellix::strings::Trim_Blanks(g.Setting_Type)) + "\r\n\r\n";
  // The first centring vector is left out, so k = 2 is shown as number 1.
  for (int k = 2; k <= g.Num_Centrings && k <= static_cast<int>(g.Centring_Vectors.size()); ++k)
    Append(state.Text,
           quellix::system::Write_Format("(a,i3,a)", "   Lattice centring vector # ", k - 1,
                                         "   " + quellix::strings::Write_Fraction_Vector(g.Centring_Vectors[k - 1])));
}

// The count follows the same choice as the table, so the numbers here match its row labels.
void List_Operator_Symbols(Symcalc_State& state) {
  const Spg_Type& g = state.Current;
  const int n = std::min(Listed_Operators(g, state.Choice), static_cast<int>(g.Operator_Texts.size()));
  std::string text;
  for (int i = 1; i <= n; ++i) {
    const std::string& op = g.Operator_Texts[i - 1];
    bool ok = false;
    std::string symbol;
    sg::Validate_Generator_Text(op, ok, &symbol);
    // An operator that does not pass the check still gets its line, so the numbering has no gaps.
    if (ok) sg::Describe_Operator_Text(op, symbol);
    const std::string line = sg::Operator_Symbol_Line(i, std::string(quellix::strings::Trim_Right(op)),
                                                      std::string(quellix::strings::Trim_Blanks(symbol)));
    // The break goes before each line but the first, so the text does not end in an empty line.
    if (!text.empty()) text += "\r\n";
    text += std::string(quellix::strings::Trim_Right(line));
  }
  state.Text = text;
}

void List_Wyckoff_Positions(Symcalc_State& state) {
  const Spg_Type& g = state.Current;
  state.Text.clear();
  // Text is already cleared, so a group without orbits shows nothing rather than the previous
  // listing.
  if (g.Wyckoff.Num_Orbits <= 0) return;
  static const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  Append(state.Text, "Special Wyckoff Positions for " + std::string(quellix::strings::Trim_Blanks(g.HM_Symbol)));
  Append(state.Text, "    Multp    Site           Representative Coordinates (centring translations excluded)");
  // Orbits are listed from the last to the first, and the letter follows the index: k = 3 is 'c',
  // and beyond 26 a '?' is printed.
  for (int k = g.Wyckoff.Num_Orbits; k >= 1; --k) {
    const auto& orbit = g.Wyckoff.Orbits[k - 1];
    const int count = std::min(orbit.Num_Positions, static_cast<int>(orbit.Positions.size()));
    // Three positions go on a line, so 4 positions take two lines. An orbit without positions
    // still gets one line with its multiplicity and letter.
    for (int first = 0; first < std::max(count, 1); first += 3) {
      std::string line(29, ' ');
      if (first == 0) {
        line.replace(4, 3, quellix::system::Write_Format("(i3)", orbit.Multiplicity));
        line[14] = k <= 26 ? letters[k - 1] : '?';
      }
      // Positions in columns 30, 50 and 70; one of 20 characters or more (-x+3/4,-x+3/4,-x+3/4)
      // pushes the next one on, a blank between them, instead of running into it or being cut.
      for (int j = 0; j < 3 && first + j < count; ++j) {
        // A first position of 20 characters fills the line to 49, so the second starts at offset
        // 50 instead of 49. Shorter ones keep the fixed columns.
        const std::size_t column = std::max<std::size_t>(29 + 20 * j, line.size() + (j > 0 ? 1 : 0));
        line.resize(column, ' ');
        line += quellix::strings::Trim_Right(orbit.Positions[first + j]);
      }
      Append(state.Text, line);
    }
  }
}

void List_Extinctions(Symcalc_State& state) {
  int count = 0;
  std::vector<std::string> lines;
  quellix::reflections::Search_Extinctions(state.Current, count, lines);
  state.Text.clear();
  // The loop is bounded by the reported count and by the lines really present.
  for (int i = 0; i < count && i < static_cast<int>(lines.size()); ++i) Append(state.Text, lines[i]);
}

// Bad coordinates leave the text shown so far in place.
void List_Position_Orbit(Symcalc_State& state, const std::string& position_text) {
  Vec3f x{};
  if (!Three_Reals(position_text.substr(0, 90), x)) {
    Show_Error_Box("The coordinates in (x,y,z)-field are not correct!");
    return;
  }
  // Room for every image: the multiplicity of the group in its setting.
  std::vector<Vec3f> orbit(std::max(state.Current.Multiplicity, 1));
  int m = 0;
  // Without a group there are no operators to apply, so the position itself is listed as the
  // single image.
  if (state.Current.Multiplicity > 0) {
    sg::Generate_Orbit(x, state.Current, m, orbit);
  } else {
    orbit[0] = x;
    m = 1;
  }
  state.Text = "  Equivalent positions of the atom provided in Orbit of an Atom\r\n";
  Append(state.Text, "  =============================================================");
  Append(state.Text, "");
  // m, not the size of orbit, sets the number of lines, as the vector has room for the full
  // multiplicity.
  for (int i = 0; i < m; ++i) {
    const Vec3f& p = orbit[i];
    Append(state.Text, quellix::system::Write_Format("(i3,a,3f10.6)", i + 1, ": ", p[0], p[1], p[2]));
  }
}

// A blank lengths or angles field ends the request without a message, while an unreadable one
// shows a box. state.Cell is not replaced until the new cell has been built without error.
void Metrics_Request(Symcalc_State& state, const std::string& axes, const std::string& angles,
                     std::string& setting_text) {
  namespace qm = quellix::metrics;
  if (quellix::strings::Trim_Blanks(axes).empty()) return;
  Vec3f lengths{}, degrees{};
  if (!Three_Reals(axes, lengths)) {
    Show_Error_Box("Bad unit cell parameters!");
    return;
  }
  if (quellix::strings::Trim_Blanks(angles).empty()) return;
  if (!Three_Reals(angles, degrees)) {
    Show_Error_Box("Bad unit cell angles!");
    return;
  }
  qm::Reset_Metrics_Error();
  qm::Cell_Type cell;
  qm::Set_Cell_From_Parameters(lengths, degrees, cell);
  if (qm::Metrics_Error_State.Flag) {
    Show_Error_Box(qm::Metrics_Error_State.Message.substr(0, 150));
    return;
  }
  state.Cell = cell;
  Mat3f matrix{};
  Vec3f origin{};
  // Just the matrix is used, since a shift of origin does not change the cell.
  if (Read_Setting(setting_text, matrix, origin)) {
    qm::Reset_Metrics_Error();
    // The transformed cell is built apart, so if it fails the cell as entered stays in state and
    // is the one reported below.
    qm::Cell_Type transformed;
    qm::Transform_Cell_By_Matrix(state.Cell, matrix, transformed);
    if (qm::Metrics_Error_State.Flag) Show_Error_Box(qm::Metrics_Error_State.Message.substr(0, 150));
    else state.Cell = transformed;
  }
  Show_Metrics_Report(state);
}

void Show_Metrics_Report(Symcalc_State& state) { state.Text = quellix::metrics::Metrics_Report_Text(state.Cell); }

}  // namespace symcalc
