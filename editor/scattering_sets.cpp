/*
 * Turns a pattern's user scattering sets into the text rows of two grids and reads the edited rows
 * back. Fill_Scattering_Sets formats the model's numbers; Store_Scattering_Sets parses the rows
 * into temporary Set_Values and writes the pattern once all checks have passed. Nsc carries two
 * facts, its size being the number of sets and its sign their kind, so both directions start from
 * it. Each cell is parsed together with the model value it may have been shown for, provided that
 * the set already existed in the same kind.
 */
#include "scattering_sets.h"

#include <algorithm>
#include <cstdlib>

#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "strings/trimming.h"
#include "model_slots.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

// The sign of Job is dropped, so a negative job code counts as neutron just like its positive one.
bool Neutron(const PCR_Pattern_Type& p) {
  return std::abs(p.Job) == Job_Neutron || std::abs(p.Job) == Job_Neutron_Calc;
}

// Must use the same format as Cell_Value; otherwise an untouched cell would no longer be
// recognised as the text of its model value.
std::string Text(float v) { return Field_Real_Text(v, Scattering_Format); }

// A set as an OK would store it.
struct Set_Values {
  std::string Name;
  float Value1 = 0, Value2 = 0;
  int Type = 0;
  int Coefficients = 0;  // 7 or 9 analytic coefficients, 0 none
  Scattering_Coefficients Coeff{};
  // Counted from 0 here, while the pattern's table counts from 1; Store_Sets shifts the index.
  std::vector<Value_Pair> Points;
};

// The value of a cell: the model's when the text is the one shown for it.
bool Cell_Value(const std::string& text, float model, float& out) {
  // On failure out keeps what it had, so callers have to test the result before using it.
  double v = 0;
  if (!Field_Real_Value(text, model, Scattering_Format, v)) return false;
  out = static_cast<float>(v);
  return true;
}

}  // namespace

Scattering_Controls Fill_Scattering_Sets(int pattern) {
  const PCR_Pattern_Type& p = Pattern(pattern);
  Scattering_Controls c;
  // An Nsc of -4 gives four tables, 4 gives four analytic sets; the limit keeps k within the
  // pattern's arrays.
  const int n = std::min(std::abs(p.Nsc), PCR_Max_Scattering_Sets);
  c.Total = n;
  const bool neutron = Neutron(p);
  for (int j = 1; j <= n; ++j) {
    const std::size_t k = j;
    if (p.Nsc > 0) {
      // Cell 0 is the name, 1 and 2 the values, 3 to 11 the coefficients: coefficient i goes to
      // cell 2 + i, so the ninth lands in cell 11.
      std::array<std::string, 12> row{};
      row[0] = p.Sc_Name[k];
      row[1] = Text(p.Sc_Value1[k]);
      // The type decides how many leading cells are filled: 2 for type 0 with neutrons, 12 for
      // type 0 otherwise, 10 for type 1, 3 for type 2. Read_Analytic_Sets tells the types apart by
      // these same counts, so both places must change together.
      const int type = p.Sc_Type[k];
      if (!(type == 0 && neutron)) row[2] = Text(p.Sc_Value2[k]);
      if (type == 0 && !neutron)
        for (int i = 1; i <= 9; ++i) row[2 + i] = Text(p.Sc_Coeff[k][i]);
      if (type == 1)
        for (int i = 1; i <= 7; ++i) row[2 + i] = Text(p.Sc_Coeff[k][i]);
      c.Analytic.push_back(row);
    } else {
      std::array<std::string, 5> first{p.Sc_Name[k], Text(p.Sc_Value1[k]), Text(p.Sc_Value2[k]), "", ""};
      const int count = std::clamp(p.Sc_Count[k], 0, PCR_Max_Scattering_Pairs);
      // A set without points still gets a row, or its name and values would vanish from the grid.
      if (count == 0) c.Tabulated.push_back(first);
      for (int i = 1; i <= count; ++i) {
        // Just the first point's row carries the name and values. A set of three points gives
        // three rows, the last two with a blank name, which the store reads as a continuation.
        std::array<std::string, 5> row = i == 1 ? first : std::array<std::string, 5>{};
        row[3] = Text(p.Sc_Table[k][i].First);
        row[4] = Text(p.Sc_Table[k][i].Second);
        c.Tabulated.push_back(row);
      }
    }
  }
  c.Analytic_Count = p.Nsc > 0 ? n : 0;
  c.Tabulated_Count = p.Nsc < 0 ? n : 0;
  c.Analytic_On = c.Analytic_Count > 0;
  c.Tabulated_On = c.Tabulated_Count > 0;
  c.Analytic_Enabled = c.Analytic_On;
  c.Tabulated_Enabled = c.Tabulated_On;
  return c;
}

// Any other field number changes nothing; the counts and rows stay even when a box is cleared.
void Scattering_Rules(Scattering_Controls& c, int field) {
  if (field == 1189) c.Analytic_Enabled = c.Analytic_On;
  if (field == 1192) c.Tabulated_Enabled = c.Tabulated_On;
}

namespace {

// The analytic sets of the rows (old_n the sets of the pattern, whose values fill the blank
// cells); false, with the message, when a row cannot be read.
bool Read_Analytic_Sets(const Scattering_Controls& c, const PCR_Pattern_Type& p, int old_n,
                        std::vector<Set_Values>& sets, std::string& message) {
  // True when set j was in the pattern in the same kind. After a switch from tables to analytic
  // sets the old numbers are no fallback for the new cells.
  auto model_set = [&](int j, bool tabulated) { return j <= old_n && (p.Nsc < 0) == tabulated; };
  for (int j = 1; j <= c.Analytic_Count; ++j) {
    const std::size_t k = j;
    // A count larger than the number of rows yields an empty row here, which the format check
    // below refuses.
    const std::array<std::string, 12> row =
        j <= static_cast<int>(c.Analytic.size()) ? c.Analytic[k - 1] : std::array<std::string, 12>{};
    // Counting stops at the first blank cell: name, value, blank, value counts as 2.
    int filled = 0;
    while (filled < 12 && !quellix::strings::Trim_Blanks(row[filled]).empty()) ++filled;
    if (filled != 2 && filled != 3 && filled != 10 && filled != 12) {
      message = "Format is incompatible";
      return false;
    }
    const bool kept = model_set(j, false);
    Set_Values s;
    s.Name = std::string(quellix::strings::Trim_Blanks(row[0])).substr(0, 4);
    // Value2 and the coefficients start from the model, so those the row does not show, such as
    // Value2 of a neutron set, survive the store.
    s.Value2 = kept ? p.Sc_Value2[k] : 0.0f;
    s.Coeff = kept ? p.Sc_Coeff[k] : Scattering_Coefficients{};
    bool ok = Cell_Value(row[1], kept ? p.Sc_Value1[k] : 0.0f, s.Value1);
    if (filled >= 3) ok = ok && Cell_Value(row[2], kept ? p.Sc_Value2[k] : 0.0f, s.Value2);
    s.Coefficients = filled == 12 ? 9 : filled == 10 ? 7 : 0;
    for (int i = 1; i <= s.Coefficients; ++i)
      ok = ok && Cell_Value(row[2 + i], kept ? p.Sc_Coeff[k][i] : 0.0f, s.Coeff[i]);
    if (!ok) {
      message = "Input values are incorrect";
      return false;
    }
    // The reverse of the fill: 3 cells make type 2, 10 make type 1, and 2 or 12 make type 0.
    s.Type = filled == 3 ? 2 : filled == 10 ? 1 : 0;
    sets.push_back(s);
  }
  return true;
}

// Stores the sets (tables when tabulated) in the pattern, old_n the sets it held.
void Store_Sets(const std::vector<Set_Values>& sets, bool tabulated, int old_n, PCR_Pattern_Type& p) {
  // Reads the old sign of Nsc, so Store_Sets has to run before the caller gives Nsc its new value.
  auto model_set = [&](int j, bool tables) { return j <= old_n && (p.Nsc < 0) == tables; };
  for (std::size_t i = 0; i < sets.size(); ++i) {
    const auto k = i + 1;
    const Set_Values& s = sets[i];
    const bool kept = model_set(static_cast<int>(k), tabulated);
    p.Sc_Name[k] = s.Name;
    p.Sc_Value1[k] = s.Value1;
    p.Sc_Value2[k] = s.Value2;
    p.Sc_Type[k] = s.Type;
    if (tabulated) {
      p.Sc_Count[k] = static_cast<int>(s.Points.size());
      for (std::size_t m = 0; m < s.Points.size(); ++m) p.Sc_Table[k][m + 1] = s.Points[m];
    } else {
      p.Sc_Coeff[k] = s.Coeff;
      // A slot that held no analytic set before starts with a pair count of 0; one that did keeps
      // its count.
      if (!kept) p.Sc_Pair_Count[k] = 0;
    }
  }
}

}  // namespace

bool Store_Scattering_Sets(int pattern, const Scattering_Controls& c, std::string& message) {
  message.clear();
  PCR_Pattern_Type& p = Pattern(pattern);
  const int old_n = std::min(std::abs(p.Nsc), PCR_Max_Scattering_Sets);
  const bool neutron = Neutron(p);
  auto model_set = [&](int j, bool tabulated) { return j <= old_n && (p.Nsc < 0) == tabulated; };
  // Checked before any set is read, because the set number indexes the pattern's arrays.
  if (c.Analytic_Count < 0 || c.Tabulated_Count < 0 || c.Analytic_Count > PCR_Max_Scattering_Sets ||
      c.Tabulated_Count > PCR_Max_Scattering_Sets) {
    message = "A pattern holds at most 30 scattering sets";
    return false;
  }
  // The control file keeps one kind per pattern: analytic sets or tables, as the sign of Nsc says.
  if (c.Analytic_Count > 0 && c.Tabulated_Count > 0) {
    message = "Analytic and tabulated scattering sets cannot be given for one pattern";
    return false;
  }
  std::vector<Set_Values> sets;
  if (!Read_Analytic_Sets(c, p, old_n, sets, message)) return false;
  if (c.Tabulated_Count > 0) {
    // A set starts at a row with a symbol; the rows after it up to the next symbol hold its points.
    for (const auto& row : c.Tabulated) {
      // Blank rows are skipped and do not end a table, so points may follow after a gap.
      const bool blank = std::all_of(row.begin(), row.end(),
                                     [](const std::string& t) { return quellix::strings::Trim_Blanks(t).empty(); });
      if (blank) continue;
      if (!quellix::strings::Trim_Blanks(row[0]).empty()) {
        // Rows from the first surplus symbol on are ignored: with a count of 2, the third symbol
        // ends the reading.
        if (static_cast<int>(sets.size()) == c.Tabulated_Count) break;
        const int j = static_cast<int>(sets.size()) + 1;
        const std::size_t k = j;
        const bool kept = model_set(j, true);
        Set_Values s;
        s.Name = std::string(quellix::strings::Trim_Blanks(row[0])).substr(0, 4);
        // The grid has no cell for the type, so an existing table keeps its own and a new one gets
        // 0.
        s.Type = kept ? p.Sc_Type[k] : 0;
        if (!Cell_Value(row[1], kept ? p.Sc_Value1[k] : 0.0f, s.Value1) ||
            !Cell_Value(row[2], kept ? p.Sc_Value2[k] : 0.0f, s.Value2)) {
          message = "Input values are incorrect";
          return false;
        }
        sets.push_back(s);
      } else if (sets.empty()) {
        // Points ahead of the first symbol belong to no set.
        message = "Input values are incorrect";
        return false;
      }
      if (quellix::strings::Trim_Blanks(row[3]).empty() && quellix::strings::Trim_Blanks(row[4]).empty()) continue;
      Set_Values& s = sets.back();
      const int j = static_cast<int>(sets.size());
      const std::size_t k = j;
      const int i = static_cast<int>(s.Points.size()) + 1;
      if (i > PCR_Max_Scattering_Pairs) {
        message = "A table holds at most 59 points";
        return false;
      }
      // Point i has a model value to compare with just when the old table reached that far; a
      // point added at the end compares with 0.
      const bool kept = model_set(j, true) && i <= p.Sc_Count[k];
      const Value_Pair model = kept ? p.Sc_Table[k][i] : Value_Pair{};
      Value_Pair point;
      if (!Cell_Value(row[3], model.First, point.First) || !Cell_Value(row[4], model.Second, point.Second)) {
        message = "Input values are incorrect";
        return false;
      }
      s.Points.push_back(point);
    }
    // Fewer symbols than the spinner says is refused, so Nsc will match the sets stored.
    if (static_cast<int>(sets.size()) != c.Tabulated_Count) {
      message = "Input values are incorrect";
      return false;
    }
    // A set of the kind the control file writes without points (a constant, or a neutron
    // scattering length) needs none.
    for (const Set_Values& s : sets) {
      if (s.Points.empty() && s.Type != 2 && !(s.Type == 0 && neutron)) {
        message = "Input values are incorrect";
        return false;
      }
    }
  }
  // Everything passed: the sets are stored.
  const bool tabulated = c.Tabulated_Count > 0;
  // Store_Sets comes before the change of Nsc, whose old sign it still needs. With no sets at all
  // nothing is written and Nsc becomes 0.
  Store_Sets(sets, tabulated, old_n, p);
  const int n = static_cast<int>(sets.size());
  p.Nsc = tabulated ? -n : n;
  p.Sc_Entries = n;
  return true;
}

}  // namespace tarnvale::editor
