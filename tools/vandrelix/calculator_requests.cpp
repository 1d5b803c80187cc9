// The magnetic-symmetry calculator's requests and its results file.
#include "calculator_requests.h"

#include <cmath>
#include <sstream>

#include "catalogue_listings.h"
#include "metrics/cell_report.h"
#include "metrics/frames.h"
#include "strings/fixed_text.h"
#include "strings/setting_transformations.h"

#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_database_listing.h"
#include "magnetic/magnetic_lookup.h"
#include "magnetic/magnetic_orbits.h"
#include "system/units.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/symmetry_elements.h"
#include "strings/fractions.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"

namespace vandrelix {

using quellix::Mat3f;
using quellix::Vec3f;

namespace {

// Only spaces count as blank, so an empty text is blank but one holding a line end is not.
bool Blank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// Keeps the output within Output_Capacity by cutting what does not fit: with 3 characters of room,
// "abcdef" adds "abc". The early return also keeps the unsigned subtraction from wrapping round
// when the text is already full or longer.
void Add(Calculator_State& state, const std::string& text) {
  if (state.Output_Text.size() >= Output_Capacity) return;
  state.Output_Text += text.substr(0, Output_Capacity - state.Output_Text.size());
}

}  // namespace

// Every error of the requests ends here. With a hook set the text goes to it, otherwise it is
// recorded, so the requests can run without a window.
void Show_Error_Box(const std::string& text) {
  if (Error_Box_Hook) Error_Box_Hook(std::string(quellix::strings::Trim_Right(text)));
  else Recorded_Errors.push_back(std::string(quellix::strings::Trim_Right(text)));
}

// Trims the text so far before adding, so padding at its end does not come between two lines. An
// empty line adds a bare CR LF, which the reports use for a blank row.
void Append_Line(Calculator_State& state, const std::string& line) {
  state.Output_Text = std::string(quellix::strings::Trim_Right(state.Output_Text));
  Add(state, std::string(quellix::strings::Trim_Right(line)) + "\r\n");
}

bool Apply_File_Check_Box(Calculator_State& state, bool ticked) {
  // Clearing the box closes the stream if it is open and ends the writing; what was written stays
  // in the file.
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
  // The flush sends the buffered heading to the file, so the one test below catches both a failed
  // open and a failed write.
  state.Results.flush();
  if (!state.Results) {
    state.Results.close();
    state.Clear_File_Box = true;
    Show_Error_Box("The results file " + state.Results_File + " cannot be created");
    return false;
  }
  // Set only after the heading has been written, so an attempt that failed can be repeated by
  // ticking the box again.
  state.File_Opened_Before = true;
  state.Writing = true;
  return true;
}

bool Append_Output_To_File(Calculator_State& state) {
  // The pending mark is cleared before the test for writing, so an answer counts as dealt with
  // even when no file is being written.
  state.Answer_Pending = false;
  if (!state.Writing) return true;
  state.Results << std::string(quellix::strings::Trim_Right(state.Output_Text)) << '\n';
  state.Results.flush();
  if (!state.Results) {
    state.Results.close();
    // A failed write ends the writing and asks for the box to be cleared, so the same error does
    // not come up again with each later answer.
    state.Writing = false;
    state.Clear_File_Box = true;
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
  // The error flag is shared by the magnetic routines and must be cleared here, or an error left
  // by an earlier request would be taken for one of this look-up.
  quellix::magnetic::Reset_Error_Magnetic();
  state.Lookup = Magnetic_Space_Group_Type{};
  quellix::magnetic::Lookup_Magnetic_Group(std::string(quellix::strings::Trim_Right(group_text)), setting, state.Lookup,
                                           std::nullopt, true);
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

// Fills the fields and starts Output_Text anew, so an earlier answer must have been appended to
// the file before this is called.
void Show_Group_Summary(Calculator_State& state) {
  const Magnetic_Space_Group_Type& g = state.Current;
  state.Fields = {g.Shubnikov_Number,
                  std::string(quellix::strings::Trim_Right(g.BNS_Symbol)),
                  std::string(quellix::strings::Trim_Right(g.OG_Symbol)),
                  std::string(quellix::strings::Trim_Right(g.Crystal_System)),
                  std::string(quellix::strings::Trim_Right(g.PG_Symbol)),
                  std::string(quellix::strings::Trim_Right(g.Lattice_Type)),
                  g.Multip,
                  std::string(quellix::strings::Trim_Right(g.Centre_Text))};
  state.Output_Text = "\r\nSetting: " + std::string(quellix::strings::Trim_Right(g.Trn_From_Standard)) + "\r\n\r\n";
  // The first lattice entry is passed over and the numbering starts behind it: with Num_Lat at 4,
  // entries 2 to 4 are listed as vectors 1 to 3. The size test stops the loop if the table is
  // shorter than its count, as it may be in an empty group.
  for (int i = 2; i <= g.Num_Lat && i <= static_cast<int>(g.Latt.size()); ++i)
    Append_Line(state, quellix::system::Write_Format("(a,i3,a)", "   Lattice centring vector # ", i - 1,
                                                     "   " + quellix::strings::Write_Fraction_Vector(g.Latt[i - 1])));
  // The anti-centring vectors are listed from their first entry on, so here the number shown
  // equals the position in the table.
  for (int j = 1; j <= g.Num_ALat && j <= static_cast<int>(g.Anti_Latt.size()); ++j)
    Append_Line(state,
                quellix::system::Write_Format("(a,i3,a)", "   Anti-centring vector # ", j,
                                              "   " + quellix::strings::Write_Fraction_Vector(g.Anti_Latt[j - 1])));
}

// The time reversal becomes a fourth component, two characters wide: "x,y,z" with -1 gives
// "x,y,z,-1", and with 1 it gives "x,y,z, 1".
std::string Operator_Listing_Line(int number, const std::string& operator_text, int time_reversal,
                                  const std::string& symbol) {
  const std::string op = std::string(quellix::strings::Trim_Right(operator_text)) + "," +
                         quellix::system::Write_Format("(i2)", time_reversal);
  return quellix::spacegroups::Operator_Symbol_Line(number, op, std::string(quellix::strings::Trim_Right(symbol)));
}

void List_Magnetic_Operators(Calculator_State& state) {
  const Magnetic_Space_Group_Type& g = state.Current;
  state.Output_Text = "\r\n Full List of Symmetry Operators and Symbols of Group: " +
                      std::string(quellix::strings::Trim_Right(g.BNS_Symbol)) + "\r\n";
  Append_Line(state, " " + std::string(66, '='));
  Append_Line(state, "");
  for (int i = 1; i <= g.Multip && i <= static_cast<int>(g.Symop_Symb.size()); ++i) {
    const std::string& text = g.Symop_Symb[i - 1];
    bool ok = false;
    std::string symbol;
    quellix::spacegroups::Validate_Generator_Text(text, ok, &symbol);
    // The geometric symbol is worked out only for a text that passed the check above.
    if (ok) quellix::spacegroups::Describe_Operator_Text(text, symbol);
    // An operator without an entry in MSymop counts as having phase 1, so it gets no prime.
    const float phase = i - 1 < static_cast<int>(g.MSymop.size()) ? g.MSymop[i - 1].Phase : 1.0f;
    if (phase < 0) {
      // A negative phase marks an operator with time reversal, shown by a prime behind the first
      // word of the symbol: "2 x,0,0" becomes "2' x,0,0". A symbol of one word gets it at the end,
      // as in "1'".
      const auto blank = symbol.find(' ');
      symbol = blank == std::string::npos ? symbol + "'" : symbol.substr(0, blank) + "' " + symbol.substr(blank + 1);
      symbol = symbol.substr(0, 80);
    }
    const std::string line = Operator_Listing_Line(i, text, static_cast<int>(std::lround(phase)), symbol);
    // The line end is put before each row and not after it, so the last row has none;
    // Append_Output_To_File adds its own when the text goes to the file.
    if (!Blank(state.Output_Text)) {
      state.Output_Text = std::string(quellix::strings::Trim_Right(state.Output_Text));
      Add(state, "\r\n");
    }
    Add(state, std::string(quellix::strings::Trim_Right(line)));
  }
  Append_Output_To_File(state);
}

namespace {

// Three reals of a field, blanks or commas apart; further text is ignored.
bool Three_Reals(const std::string& text, Vec3f& values) {
  // Commas become blanks, so "5.4,6.1,7" and "5.4 6.1 7" read alike. A decimal comma therefore
  // splits a number: "5,4 6 7" is read as 5, 4 and 6.
  std::string spaced = text;
  for (char& c : spaced)
    if (c == ',') c = ' ';
  std::istringstream in(spaced);
  for (float& v : values) {
    std::string word;
    if (!(in >> word)) return false;
    std::size_t used = 0;
    try {
      // std::stof throws on a word that does not start with a number or is out of range; the test
      // of `used` below refuses one with a tail, such as "5.4x". After a failure the earlier
      // values may already be set, so the caller must not use them.
      v = std::stof(word, &used);
    } catch (...) {
      return false;
    }
    if (used != word.size()) return false;
  }
  return true;
}

}  // namespace

// Checks the fields, builds the cell, applies the setting and shows the report. The setting is
// passed by reference because a blank one is replaced by the standard setting for the window to
// write back.
void Metrics_Request(Calculator_State& state, const std::string& axes, const std::string& angles,
                     std::string& setting_text) {
  namespace qm = quellix::metrics;
  if (Blank(axes)) {
    Show_Error_Box("The unit cell parameters must be given");
    return;
  }
  Vec3f lengths{}, degrees{};
  if (!Three_Reals(axes, lengths)) {
    Show_Error_Box("Bad unit cell parameters!");
    return;
  }
  if (Blank(angles)) return;
  if (!Three_Reals(angles, degrees)) {
    Show_Error_Box("Bad unit cell angles!");
    return;
  }
  // Cleared before the call because the flag is shared; a leftover error would otherwise refuse a
  // good cell.
  qm::Reset_Metrics_Error();
  // The cell is built in a local and copied to the state only when no error was raised, so bad
  // parameters leave the previous cell in place.
  qm::Cell_Type cell;
  qm::Set_Cell_From_Parameters(lengths, degrees, cell);
  if (qm::Metrics_Error_State.Flag) {
    Show_Error_Box(qm::Metrics_Error_State.Message.substr(0, 150));
    return;
  }
  state.Cell = cell;
  if (Blank(setting_text)) setting_text = Standard_Setting;
  // Blanks are removed first, so the comparison with the standard setting does not depend on how
  // the user spaced it.
  const std::string setting = quellix::strings::Remove_Blanks(setting_text);
  if (setting.substr(0, 11) != Standard_Setting) {
    Mat3f matrix{};
    Vec3f origin{};
    quellix::strings::Parse_Setting_Transformation(setting, matrix, origin);
    // A setting that cannot be read, or a transformation that fails, raises an error box but does
    // not end the request: the report then describes the cell as typed.
    if (quellix::strings::String_Error_Flag) {
      Show_Error_Box(quellix::strings::String_Error_Message.substr(0, 150));
    } else {
      qm::Reset_Metrics_Error();
      qm::Cell_Type transformed;
      // Only the matrix is passed on, because a shift of the origin does not change cell lengths
      // or angles.
      qm::Transform_Cell_By_Matrix(state.Cell, matrix, transformed);
      if (qm::Metrics_Error_State.Flag) Show_Error_Box(qm::Metrics_Error_State.Message.substr(0, 150));
      else state.Cell = transformed;
    }
  }
  Show_Metrics_Report(state);
}

void Show_Metrics_Report(Calculator_State& state) {
  state.Output_Text = quellix::metrics::Metrics_Report_Text(state.Cell);
  Append_Output_To_File(state);
}

// The OG listing goes to the file at once. The BNS one is only marked as pending, and Go_Request
// appends it before its own answer replaces the text.
void Family_Request(Calculator_State& state, const std::string& group_text, bool og) {
  if (Blank(group_text)) {
    Show_Error_Box("The symbol of a Crystallographic Space Group must be given!");
    return;
  }
  List_Group_Family(state, group_text, og);
  if (og) Append_Output_To_File(state);
  else state.Answer_Pending = true;
}

void List_Request(Calculator_State& state, int crystal_system, int type_choice) {
  List_Groups_By_System(state, crystal_system, type_choice);
  state.Answer_Pending = true;
}

// Turns the records of `unit` into the output text. The unit must be open and hold the description
// already, and the number must be a valid group index, which Full_Info_Request checks.
void List_Full_Group_Description(Calculator_State& state, int number, int unit) {
  namespace qs = quellix::system;
  const std::string bns = quellix::magnetic::MagDB_Loaded ? quellix::magnetic::MagDB.Groups[number].BNS_Number : "";
  std::string heading = bns.substr(0, 12);
  // Padded to 12 characters, so the heading has the same length for each group and also when no
  // database is loaded.
  heading.resize(12, ' ');
  state.Output_Text = "\r\n Full information on Magnetic Space Group: " + heading + "\r\n";
  Append_Line(state, " " + std::string(49, '='));
  Append_Line(state, "");
  // The unit stands behind the last record after being written, so it is set back to its start
  // before reading.
  qs::Rewind_Unit(unit);
  for (std::string record; qs::Read_Record(unit, record) == 0;) {
    state.Output_Text = std::string(quellix::strings::Trim_Right(state.Output_Text));
    Add(state, std::string(quellix::strings::Trim_Right(record.substr(0, 180))) + "\r\n");
  }
}

void Full_Info_Request(Calculator_State& state, int number, bool og, const std::string& setting_text) {
  namespace qs = quellix::system;
  if (number < 1 || number > 1651) {
    Show_Error_Box("Bad Magnetic Space Group Number");
    return;
  }
  Mat3f matrix{};
  Vec3f origin{};
  const bool standard = setting_text.substr(0, 11) == Standard_Setting;
  // The setting is read before the database is loaded and the scratch unit opened, so a bad one
  // ends the request with nothing to undo.
  if (!standard) {
    quellix::strings::Parse_Setting_Transformation(setting_text, matrix, origin);
    if (quellix::strings::String_Error_Flag) {
      Show_Error_Box(quellix::strings::String_Error_Message.substr(0, 150));
      return;
    }
  }
  // The database is loaded by the first request that needs it and then kept, so later requests
  // skip this step.
  if (!quellix::magnetic::MagDB_Loaded) quellix::magnetic::Load_Magnetic_Database_Text();
  if (!quellix::magnetic::MagDB_Loaded) {
    Show_Error_Box(quellix::magnetic::Err_MagDB_Mess.substr(0, 256));
    return;
  }
  constexpr int Scratch_Unit = 1;
  qs::Open_Options options;
  // write_magnetic_data writes to a unit, not to a string, so a scratch file takes its records and
  // List_Full_Group_Description reads them back.
  options.status = qs::File_Status::Scratch;
  options.action = qs::File_Action::Read_Write;
  if (qs::Open_Unit(Scratch_Unit, "", options) != 0) {
    Show_Error_Box("No scratch file could be opened for the group description");
    return;
  }
  const std::optional<std::string_view> og_text = og ? std::optional<std::string_view>("OG") : std::nullopt;
  quellix::magnetic::Reset_Error_Magnetic();
  if (standard)
    quellix::magnetic::write_magnetic_data(number, Scratch_Unit, std::nullopt, std::nullopt, std::nullopt, og_text);
  else quellix::magnetic::write_magnetic_data(number, Scratch_Unit, matrix, origin, true, og_text);
  List_Full_Group_Description(state, number, Scratch_Unit);
  // There is no return between the opening and this line, so the unit is free again for the next
  // request even when the description raised an error. That error is shown afterwards, together
  // with whatever text was written.
  qs::Close_Unit(Scratch_Unit, true);
  if (quellix::magnetic::Err_Magnetic) Show_Error_Box(quellix::magnetic::Err_Magnetic_Mess.substr(0, 150));
  Append_Output_To_File(state);
}

// Takes six numbers, three coordinates and then three moment components, apart by blanks or
// commas. One that is missing or malformed ends the request with the output text unchanged.
void List_Atom_Orbit(Calculator_State& state, const std::string& atom_text) {
  std::string spaced = atom_text.substr(0, 190);
  for (char& c : spaced)
    if (c == ',') c = ' ';
  std::istringstream in(spaced);
  float numbers[6] = {};
  for (float& v : numbers) {
    std::string word;
    std::size_t used = 0;
    bool ok = static_cast<bool>(in >> word);
    if (ok) {
      try {
        v = std::stof(word, &used);
      } catch (...) {
        ok = false;
      }
    }
    // "1/2" is refused because only 1 of its 3 characters is read as a number. The finite test is
    // needed because std::stof accepts words such as "nan" and "inf".
    if (!ok || used != word.size() || !std::isfinite(v)) {
      Show_Error_Box("The coordinates in (x,y,z)-field are not correct!");
      return;
    }
  }
  Vec3f position{numbers[0], numbers[1], numbers[2]};
  Vec3f moment{numbers[3], numbers[4], numbers[5]};
  Vec3f codes{1, 2, 3};
  int parameters = 1;
  quellix::magnetic::Derive_Moment_Codes(position, moment, state.Current, parameters, codes);
  // The tables grow with the orbit: a group in a larger setting (such as 2a,2b,2c) has as many
  // positions as its multiplicity.
  int count = 0;
  std::vector<Vec3f> positions, moments;
  quellix::magnetic::Generate_Magnetic_Orbit(position, moment, state.Current, count, positions, moments);
  // With no position generated, the atom itself is listed as the single member, so the table is
  // not empty.
  if (count < 1) {
    count = 1;
    positions = {position};
    moments = {moment};
  }
  state.Output_Text = "\r\n  Equivalent positions and moments of the atom provided in Orbit of an Atom\r\n";
  Append_Line(state, "  " + std::string(73, '='));
  Append_Line(state, "");
  // Counted from 0 but shown from 1. The moments are read with the same index, so both tables must
  // have the same length.
  for (int i = 0; i < count && i < static_cast<int>(positions.size()); ++i) {
    const Vec3f& p = positions[i];
    const Vec3f& m = moments[i];
    Append_Line(state, quellix::system::Write_Format("(i3,2(a,3f10.6))", i + 1, ": ", p[0], p[1], p[2], "  M= ", m[0],
                                                     m[1], m[2]));
  }
  Append_Output_To_File(state);
}

}  // namespace vandrelix
