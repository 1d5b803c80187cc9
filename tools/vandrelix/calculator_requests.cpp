// The magnetic-symmetry calculator's requests and its results file.
#include "calculator_requests.h"

#include <cmath>

#include "magnetic/magnetic_lookup.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fractions.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"

namespace vandrelix {

namespace {

std::string Right_Trimmed(const std::string& text) {
  const auto last = text.find_last_not_of(' ');
  return last == std::string::npos ? std::string{} : text.substr(0, last + 1);
}

bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

void Add(Calculator_State& state, const std::string& text) {
  if (state.Output_Text.size() >= Output_Capacity) return;
  state.Output_Text += text.substr(0, Output_Capacity - state.Output_Text.size());
}

}  // namespace

void Show_Error_Box(const std::string& text) {
  if (Error_Box_Hook)
    Error_Box_Hook(Right_Trimmed(text));
  else
    Recorded_Errors.push_back(Right_Trimmed(text));
}

void Append_Line(Calculator_State& state, const std::string& line) {
  state.Output_Text = Right_Trimmed(state.Output_Text);
  Add(state, Right_Trimmed(line) + "\r\n");
}

bool Apply_File_Check_Box(Calculator_State& state, bool ticked) {
  if (!ticked) {
    if (state.Results.is_open()) state.Results.close();
    state.Writing = false;
    return true;
  }
  if (state.File_Opened_Before) return true;
  state.Results.open(state.Results_File, std::ios::trunc);
  state.Results << "  ---------------------------------------------\n"
                << "        Output of the program Vandrelix\n"
                << "     (Version 1.1, December 2017, the Tarnvale suite's makers)\n"
                << "  ---------------------------------------------\n\n";
  state.Results.flush();
  if (!state.Results) {
    state.Results.close();
    Show_Error_Box("The results file " + state.Results_File + " cannot be created");
    return false;
  }
  state.File_Opened_Before = true;
  state.Writing = true;
  return true;
}

bool Append_Output_To_File(Calculator_State& state) {
  state.Answer_Pending = false;
  if (!state.Writing) return true;
  state.Results << Right_Trimmed(state.Output_Text) << '\n';
  state.Results.flush();
  if (!state.Results) {
    state.Results.close();
    state.Writing = false;
    Show_Error_Box("The results file " + state.Results_File + " cannot be written");
    return false;
  }
  return true;
}

void Go_Request(Calculator_State& state, const std::string& group_text, const std::string& setting_text) {
  if (Blank(group_text)) {
    Show_Error_Box("The symbol or the number of a group must be given");
    return;
  }
  state.Lookup_Succeeded = false;
  const std::string setting = quellix::strings::Remove_Blanks(setting_text);
  quellix::magnetic::Reset_Error_Magnetic();
  state.Lookup = Magnetic_Space_Group_Type{};
  quellix::magnetic::Lookup_Magnetic_Group(Right_Trimmed(group_text), setting, state.Lookup, std::nullopt, true);
  // An answer that was shown but not yet appended goes in before the new one, once.
  if (state.Answer_Pending) Append_Output_To_File(state);
  if (quellix::magnetic::Err_Magnetic) {
    Show_Error_Box(quellix::magnetic::Err_Magnetic_Mess.substr(0, 150));
  } else {
    state.Lookup_Succeeded = true;
    state.Current = state.Lookup;
  }
  Show_Group_Summary(state);
  Append_Output_To_File(state);
}

void Show_Group_Summary(Calculator_State& state) {
  const Magnetic_Space_Group_Type& g = state.Current;
  state.Fields = {g.Shubnikov_Number, Right_Trimmed(g.BNS_Symbol),     Right_Trimmed(g.OG_Symbol),
                  Right_Trimmed(g.Crystal_System), Right_Trimmed(g.PG_Symbol), Right_Trimmed(g.Lattice_Type),
                  g.Multip,             Right_Trimmed(g.Centre_Text)};
  state.Output_Text = "\r\nSetting: " + Right_Trimmed(g.Trn_From_Standard) + "\r\n\r\n";
  for (int i = 2; i <= g.Num_Lat && i <= static_cast<int>(g.Latt.size()); ++i)
    Append_Line(state, quellix::system::Write_Format("(a,i3,a)", "   Lattice centring vector # ", i - 1,
                                                     "   " + quellix::strings::Write_Fraction_Vector(g.Latt[i - 1])));
  for (int j = 1; j <= g.Num_ALat && j <= static_cast<int>(g.Anti_Latt.size()); ++j)
    Append_Line(state, quellix::system::Write_Format("(a,i3,a)", "   Anti-centring vector # ", j,
                                                     "   " + quellix::strings::Write_Fraction_Vector(g.Anti_Latt[j - 1])));
}

std::string Operator_Listing_Line(int number, const std::string& operator_text, int time_reversal,
                                  const std::string& symbol) {
  const std::string op = Right_Trimmed(operator_text) + "," + quellix::system::Write_Format("(i2)", time_reversal);
  std::string line = quellix::system::Write_Format("(a,i4,a)", "SymmOp", number, ":");
  line.resize(13, ' ');
  line += op;
  // The symbol stands from column 45, or one blank after a longer operator.
  if (line.size() < 44)
    line.resize(44, ' ');
  else
    line += ' ';
  return line + "Symbol: " + Right_Trimmed(symbol);
}

void List_Magnetic_Operators(Calculator_State& state) {
  const Magnetic_Space_Group_Type& g = state.Current;
  state.Output_Text = "\r\n Full List of Symmetry Operators and Symbols of Group: " + Right_Trimmed(g.BNS_Symbol) + "\r\n";
  Append_Line(state, " " + std::string(66, '='));
  Append_Line(state, "");
  for (int i = 1; i <= g.Multip && i <= static_cast<int>(g.Symop_Symb.size()); ++i) {
    const std::string& text = g.Symop_Symb[i - 1];
    bool ok = false;
    std::string symbol;
    quellix::spacegroups::Validate_Generator_Text(text, ok, &symbol);
    if (ok) quellix::spacegroups::Describe_Operator_Text(text, symbol);
    const float phase = i - 1 < static_cast<int>(g.MSymop.size()) ? g.MSymop[i - 1].Phase : 1.0f;
    if (phase < 0) {
      const auto blank = symbol.find(' ');
      symbol = blank == std::string::npos ? symbol + "'" : symbol.substr(0, blank) + "' " + symbol.substr(blank + 1);
      symbol = symbol.substr(0, 80);
    }
    const std::string line = Operator_Listing_Line(i, text, static_cast<int>(std::lround(phase)), symbol);
    if (!Blank(state.Output_Text)) {
      state.Output_Text = Right_Trimmed(state.Output_Text);
      Add(state, "\r\n");
    }
    Add(state, Right_Trimmed(line));
  }
}

}  // namespace vandrelix
