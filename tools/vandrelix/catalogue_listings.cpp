// The magnetic-group catalogue listings of the database.
#include "catalogue_listings.h"

#include <array>
#include <sstream>

#include "calculator_requests.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_database_listing.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace vandrelix {

namespace {

namespace mdb = quellix::magnetic;

// Loads the database on first use. A failed load leaves MagDB_Loaded false, so the next listing
// tries again; on false the callers return with only their heading in the output text.
bool Database_Ready() {
  if (!mdb::MagDB_Loaded) mdb::Load_Magnetic_Database_Text();
  if (!mdb::MagDB_Loaded) {
    Show_Error_Box(mdb::Err_MagDB_Mess.substr(0, 256));
    return false;
  }
  return true;
}

// Writes one entry: count is the running number within the listing, g the index into MagDB.Groups,
// and family changes only the wording and spacing.
void Append_Group(Calculator_State& state, int count, int g, bool family) {
  const mdb::DB_Group& e = mdb::MagDB.Groups[g];
  const std::string bns =
      " BNS: " + quellix::strings::Fit_Text(e.BNS_Number, 12) + " " + quellix::strings::Fit_Text(e.BNS_Symbol, 14);
  const std::string og = "  OG: " + quellix::strings::Fit_Text(e.OG_Number, 12) + " " +
                         quellix::strings::Fit_Text(e.OG_Symbol, 14) + (family ? "    Type:" : "  Type:");
  // The repeat 2(a,i4) consumes the first four arguments as two pairs of text and number. Four
  // digits are enough for the last group, 1651; a further argument needs a further item in the
  // format.
  Append_Line(state,
              quellix::system::Write_Format("(2(a,i4),a,a,i1)", "  #", count,
                                            family ? " -> Group Number: " : " -> Number: ", g, bns, og, e.Mag_Type));
  if (e.Mag_Type != 4) return;
  Append_Line(state, "           OG-BNS transformation: " + mdb::OG_BNS_Transformation_Text(e));
}

}  // namespace

const Group_Range& Crystal_System_Range(int system) {
  static const std::array<Group_Range, 7> ranges = {{{1, 7, "Triclinic   "},
                                                     {8, 98, "Monoclinic  "},
                                                     {99, 660, "Orthorhombic"},
                                                     {661, 1230, "Tetragonal  "},
                                                     {1231, 1338, "Trigonal    "},
                                                     {1339, 1502, "Hexagonal   "},
                                                     {1503, 1651, "Cubic       "}}};
  // Out-of-range systems are clamped, not rejected: 0 gives the triclinic range, 9 the cubic one,
  // and 4 picks index 3, groups 661 to 1230.
  return ranges[system < 1 ? 0 : (system > 7 ? 6 : system - 1)];
}

void List_Group_Family(Calculator_State& state, const std::string& raw_text, bool og) {
  const std::string text(quellix::strings::Trim_Right(raw_text));
  state.Output_Text =
      std::string("\r\n") +
      (og ? " List of the OG Family of Magnetic Space Group: " : " List of the BNS Family of Magnetic Space Group: ") +
      text + "\r\n";
  Append_Line(state, " " + std::string(56, '='));
  Append_Line(state, "");
  if (!Database_Ready()) return;
  int parent = 0;
  std::istringstream number(text);
  long long value = 0;
  std::string rest;
  // Only a lone positive integer below 100000 counts as a number. "62" gives parent 62; "62.1"
  // reads 62 but leaves ".1" in rest, so it is searched as a symbol instead.
  if (number >> value && !(number >> rest) && value > 0 && value < 100000) {
    parent = static_cast<int>(value);
  } else {
    // The comparison is exact, including case and leading blanks, and the first match supplies the
    // parent number in the numbering that og selects.
    for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g) {
      const mdb::DB_Group& e = mdb::MagDB.Groups[g];
      if (quellix::strings::Trim_Right(og ? e.OG_Symbol : e.BNS_Symbol) == text) {
        parent = og ? e.OG_Parts[0] : e.BNS_Parts[0];
        break;
      }
    }
  }
  if (parent == 0) return;
  int count = 0;
  // The whole database is scanned, so members need not be adjacent. A number that no group has as
  // its parent leaves just the heading.
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g) {
    const mdb::DB_Group& e = mdb::MagDB.Groups[g];
    if ((og ? e.OG_Parts[0] : e.BNS_Parts[0]) == parent) Append_Group(state, ++count, g, true);
  }
}

void List_Groups_By_System(Calculator_State& state, int crystal_system, int type_choice) {
  const Group_Range& range = Crystal_System_Range(crystal_system);
  // Choice 1 gives 0, meaning all types; choice 4 gives type 3.
  const int wanted = type_choice - 1;
  if (wanted <= 0)
    state.Output_Text =
        std::string("\r\n List of Magnetic Space Group of all types for Crystal System: ") + range.Name + "\r\n";
  else
    state.Output_Text = "\r\n List of Magnetic Space Group of type: " + std::to_string(wanted) +
                        " for Crystal System: " + range.Name + "\r\n";
  Append_Line(state, " " + std::string(71, '='));
  Append_Line(state, "");
  if (!Database_Ready()) return;
  int count = 0;
  for (int g = range.First; g <= range.Last; ++g)
    if (wanted <= 0 || mdb::MagDB.Groups[g].Mag_Type == wanted) Append_Group(state, ++count, g, false);
}

}  // namespace vandrelix
