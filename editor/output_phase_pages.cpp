/*
 * Shows the drawing, overlap, distance and atom output options of the phases as grids and writes
 * them back to PCR_Phases. Output_Phase_Pages fills the record in mode 'F' and applies the rules
 * after a click in mode 'M', resizing the ion name columns through Build_Distance_Grid. The
 * drawing and overlap grids share the phase's Jvi, and the distance and atom grids share its Jdi,
 * so changes in one must respect the other. Store_Output_Phases reads every needed distance cell
 * first, then compares with a fresh fill of the model and updates what changed.
 */
#include "output_phase_pages.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/trimming.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

constexpr const char* Distance_Format = "(f8.4)";
constexpr const char* Tolerance_Format = "(f8.3)";

int Phases() { return std::clamp(PCR.Nph, 0, Output_Phase_Columns); }

bool Any_Atoms() {
  for (int ph = 1; ph <= Phases(); ++ph)
    if (PCR_Phases[ph].Nat > 0) return true;
  return false;
}

// A blank cell counts as 0, while trailing characters fail: "3a" and "2.5" are both refused and
// leave n untouched. The clamp to 1000 either way comes before the cast, so a huge entry can't
// wrap round in the int; the caller still has to check the real range.
bool Count_Of(const std::string& text, int& n) {
  const std::string t(quellix::strings::Trim_Blanks(text));
  if (t.empty()) {
    n = 0;
    return true;
  }
  char* end = nullptr;
  const long v = std::strtol(t.c_str(), &end, 10);
  if (*end != '\0') return false;
  n = static_cast<int>(std::clamp(v, -1000L, 1000L));
  return true;
}

template <int N>
void Alternatives(quellix::Slots<Phase_Row, N>& rows, int row, int ph) {
  if (!rows[row][ph]) return;
  for (int r = 1; r <= N; ++r)
    if (r != row) rows[r][ph] = false;
}

// Distance and angle serve both options, but the counts, names and tolerance belong to BVS alone.
// Call this after each change of GC or BVS, since the flags are not derived anywhere else.
void Row_States(Distance_Row& r) {
  r.Distances_Editable = r.GC || r.BVS;
  r.Bvs_Editable = r.BVS;
}

// Two ticked rows give 0 just like none, so an ambiguous column is never stored as one of its
// options.
int Single(const quellix::Slots<Phase_Row, 2>& rows, int ph) {
  const bool a = rows[1][ph], b = rows[2][ph];
  return a && !b ? 1 : b && !a ? 2 : 0;
}

}  // namespace

// Sets the ion name columns for all rows and returns the total column count, seven fixed ones plus
// the names: 2 cations and 1 anion give 10. In "modify" mode phases is ignored and the rows keep
// their contents. Narrowing discards the names beyond the new width; widening adds empty ones.
int Build_Distance_Grid(Output_Phase_Controls& c, int cations, int anions, int phases, const std::string& mode) {
  c.Cation_Columns = std::clamp(cations, 0, Max_Bond_Valence_Ions);
  c.Anion_Columns = std::clamp(anions, 0, Max_Bond_Valence_Ions);
  if (mode != "modify") c.Distances.Resize(phases);
  for (int k = 1; k <= c.Distances.Last(); ++k) {
    c.Distances[k].Cation_Names.resize(c.Cation_Columns);
    c.Distances[k].Anion_Names.resize(c.Anion_Columns);
  }
  return 7 + c.Cation_Columns + c.Anion_Columns;
}

Output_Phase_Controls Fill_Output_Phases() {
  Output_Phase_Controls c;
  Output_Phase_Pages('F', c);
  return c;
}

void Output_Phase_Pages(char mode, Output_Phase_Controls& c, int grid, int row, int column) {
  mode = static_cast<char>(std::toupper(static_cast<unsigned char>(mode)));
  const int n = Phases();
  if (mode == 'F') {
    // Starting from a new record clears whatever the caller passed in, so cells not set below are
    // unticked or empty.
    c = Output_Phase_Controls{};
    c.Distances_Enabled = c.Atoms_Enabled = Any_Atoms();
    for (int ph = 1; ph <= n; ++ph)
      c.Overlap_Enabled = c.Overlap_Enabled || PCR_Phases[ph].Jbt == Jbt_Profile_Fixed_Scale;
    int cations = 0, anions = 0;
    for (int ph = 1; ph <= n; ++ph) {
      const PCR_Phase_Type& f = PCR_Phases[ph];
      const std::size_t k = ph;
      c.Drawing[1][k] = f.Jvi == 1;
      c.Drawing[2][k] = f.Jvi == 2;
      c.Overlap[k] = f.Jvi == 11;
      // All phases share one grid, so the phase with the most ions sets the width.
      cations = std::max(cations, std::clamp(f.N_cations, 0, Max_Bond_Valence_Ions));
      anions = std::max(anions, std::clamp(f.N_anions, 0, Max_Bond_Valence_Ions));
    }
    c.Atom_Columns = std::max(10, n);
    for (int ph = n + 1; ph <= Output_Phase_Columns; ++ph) c.Atoms_Read_Only[ph] = true;
    // Without atoms the distance grid keeps no rows and the atom boxes stay clear. The store tests
    // the same flag before it indexes those rows.
    if (!c.Distances_Enabled) return;
    // This has to come before the rows are filled, because it creates them and gives the name
    // vectors the length that the loops below index.
    Build_Distance_Grid(c, cations, anions, n);
    for (int ph = 1; ph <= n; ++ph) {
      const PCR_Phase_Type& f = PCR_Phases[ph];
      const std::size_t k = ph;
      Distance_Row& r = c.Distances[ph];
      r.GC = f.Jdi == 3;
      // GC and BVS can both be ticked: Jdi 3 together with a BV_Calc of "BVS" shows both. The
      // store writes exactly that pair back.
      r.BVS = f.Jdi == 4 || quellix::strings::Trim_Blanks(f.BV_Calc) == "BVS";
      if (f.Jdi == 3 || f.Jdi == 4) {
        r.Distance = Field_Real_Text(f.Max_dst, Distance_Format);
        r.Angle = Field_Real_Text(f.Max_Ang, Distance_Format);
      }
      if (quellix::strings::Trim_Blanks(f.BV_Calc) == "BVS") {
        r.Cations = std::to_string(f.N_cations);
        r.Anions = std::to_string(f.N_anions);
        r.Tolerance = Field_Real_Text(f.Tolerance, Tolerance_Format);
        // The column count is clamped but N_cations is not, so the smaller of the two keeps the
        // index inside the vector.
        for (int j = 1; j <= std::min(f.N_cations, c.Cation_Columns); ++j) r.Cation_Names[j - 1] = f.Cation_Name[j];
        for (int j = 1; j <= std::min(f.N_anions, c.Anion_Columns); ++j) r.Anion_Names[j - 1] = f.Anion_Name[j];
      }
      Row_States(r);
      c.Atoms[1][k] = f.Jdi == 1;
      c.Atoms[2][k] = f.Jdi == -1;
      c.Atoms[3][k] = f.Jdi == 2;
      // Jdi 3 and 4 are the distance grid's values. The same field can't hold an atom option as
      // well, so the phase's atom column is locked.
      if (f.Jdi == 3 || f.Jdi == 4) c.Atoms_Read_Only[k] = true;
    }
  } else if (mode == 'M') {
    if (grid == 1523 && row >= 1 && row <= 2) {
      Alternatives(c.Drawing, row, column);
    } else if (grid == 1522 && row >= 1 && row <= 3) {
      Alternatives(c.Atoms, row, column);
    } else if (grid == 1524 && row >= 1 && row <= c.Distances.Last()) {
      // Columns 1 and 4 hold the GC and BVS ticks, columns 5 and 6 the ion counts. Only blank
      // cells receive model values, so text already typed survives unticking and ticking again.
      if (column == 1 || column == 4) {
        // Cells that become editable show the phase's values to start from.
        Distance_Row& r = c.Distances[row];
        const PCR_Phase_Type& f = PCR_Phases[row];
        Row_States(r);
        if (r.Distances_Editable && quellix::strings::Trim_Blanks(r.Distance).empty())
          r.Distance = Field_Real_Text(f.Max_dst, Distance_Format);
        if (r.Distances_Editable && quellix::strings::Trim_Blanks(r.Angle).empty())
          r.Angle = Field_Real_Text(f.Max_Ang, Distance_Format);
        if (r.Bvs_Editable && quellix::strings::Trim_Blanks(r.Tolerance).empty())
          r.Tolerance = Field_Real_Text(f.Tolerance, Tolerance_Format);
      }
      if (column == 5 || column == 6) {
        int cations = 0, anions = 0;
        // The width is worked out again over all rows, so lowering one phase's count does not cut
        // columns another still needs. With counts 3 and 1 there are three columns. A count that
        // does not read is passed over here and refused on OK.
        for (int k = 1; k <= c.Distances.Last(); ++k) {
          int a = 0, b = 0;
          if (Count_Of(c.Distances[k].Cations, a)) cations = std::max(cations, a);
          if (Count_Of(c.Distances[k].Anions, b)) anions = std::max(anions, b);
        }
        Build_Distance_Grid(c, cations, anions, c.Distances.Last(), "modify");
      }
    }
  }
}

bool Store_Output_Phases(const Output_Phase_Controls& c, std::string& message) {
  message.clear();
  const Output_Phase_Controls filled = Fill_Output_Phases();
  const int n = Phases();
  // Rows are indexed by phase below, so a record with fewer rows than phases leaves the distance
  // and atom options alone.
  const bool distances = filled.Distances_Enabled && c.Distances.Last() >= n;
  struct Values {
    double Distance = 0, Angle = 0, Tolerance = 0;
    int Cations = 0, Anions = 0;
  };
  std::vector<Values> values(n);
  // Every cell is read before anything is stored.
  for (int ph = 1; ph <= n && distances; ++ph) {
    const PCR_Phase_Type& f = PCR_Phases[ph];
    const Distance_Row& r = c.Distances[ph];
    Values& v = values[ph - 1];
    bool ok = true;
    // Only the cells an active option uses are checked; leftover text in a row with neither box
    // ticked can't block OK.
    if (r.GC || r.BVS) {
      ok = Field_Real_Value(r.Distance, f.Max_dst, Distance_Format, v.Distance) &&
           Field_Real_Value(r.Angle, f.Max_Ang, Distance_Format, v.Angle);
    }
    if (ok && r.BVS) {
      // Counts above the limit are refused here, since they later index the phase's name lists.
      // Negative counts pass and are stored as 0.
      ok = Count_Of(r.Cations, v.Cations) && Count_Of(r.Anions, v.Anions) &&
           Field_Real_Value(r.Tolerance, f.Tolerance, Tolerance_Format, v.Tolerance) &&
           v.Cations <= Max_Bond_Valence_Ions && v.Anions <= Max_Bond_Valence_Ions;
    }
    if (!ok) {
      message = "Input values are incorrect";
      return false;
    }
  }
  for (int ph = 1; ph <= n; ++ph) {
    PCR_Phase_Type& f = PCR_Phases[ph];
    const std::size_t k = ph;
    const bool drawing_changed = c.Drawing[1][k] != filled.Drawing[1][k] || c.Drawing[2][k] != filled.Drawing[2][k];
    const bool overlap_changed = c.Overlap[k] != filled.Overlap[k];
    // Jvi is rebuilt from both grids when either changed, and otherwise keeps a value that no box
    // shows. Overlap is applied last and wins over a drawing tick, but only for a phase of the
    // matching Jbt.
    if (drawing_changed || overlap_changed) {
      f.Jvi = Single(c.Drawing, ph) == 1 ? 1 : Single(c.Drawing, ph) == 2 ? 2 : 0;
      if (f.Jbt == Jbt_Profile_Fixed_Scale && c.Overlap[k]) f.Jvi = 11;
    }
    if (distances) {
      const Distance_Row& r = c.Distances[ph];
      const Distance_Row& was = filled.Distances[ph];
      const Values& v = values[k - 1];
      const bool row_changed = r.GC != was.GC || r.BVS != was.BVS || r.Distance != was.Distance ||
                               r.Angle != was.Angle || r.Cations != was.Cations || r.Anions != was.Anions ||
                               r.Tolerance != was.Tolerance || r.Cation_Names != was.Cation_Names ||
                               r.Anion_Names != was.Anion_Names;
      // One changed cell rewrites the whole row. GC takes precedence in Jdi, so BVS beside it is
      // remembered only through BV_Calc, which is why that text is cleared first and then set
      // again.
      if (row_changed) {
        f.BV_Calc.clear();
        f.Jdi = r.GC ? 3 : r.BVS ? 4 : 0;
        if (r.BVS) f.BV_Calc = "BVS";
        if (r.GC || r.BVS) {
          f.Max_dst = static_cast<float>(std::max(v.Distance, 0.0));
          f.Max_Ang = static_cast<float>(std::max(v.Angle, 0.0));
        }
        if (r.BVS) {
          f.N_cations = std::max(v.Cations, 0);
          f.N_anions = std::max(v.Anions, 0);
          f.Tolerance = static_cast<float>(std::max(v.Tolerance, 0.0));
          for (int j = 1; j <= f.N_cations; ++j) {
            const std::size_t i = j - 1;
            // Names are trimmed and then cut to four characters. A count larger than the row's
            // name cells gives empty names instead of reading past the end.
            f.Cation_Name[j] = i < r.Cation_Names.size()
                                   ? std::string(quellix::strings::Trim_Blanks(r.Cation_Names[i])).substr(0, 4)
                                   : std::string();
          }
          for (int j = 1; j <= f.N_anions; ++j) {
            const std::size_t i = j - 1;
            f.Anion_Name[j] = i < r.Anion_Names.size()
                                  ? std::string(quellix::strings::Trim_Blanks(r.Anion_Names[i])).substr(0, 4)
                                  : std::string();
          }
        }
      }
      bool atoms_changed = false;
      for (int row = 1; row <= 3; ++row) atoms_changed = atoms_changed || c.Atoms[row][k] != filled.Atoms[row][k];
      int ticked = 0, which = 0;
      for (int row = 1; row <= 3; ++row)
        if (c.Atoms[row][k]) {
          ++ticked;
          which = row;
        }
      // This runs after the distance row, so a newly ticked atom option has the last word on Jdi.
      // Columns locked when the model was filled are excluded, and rows 1, 2 and 3 give 1, -1 and
      // 2.
      if (atoms_changed && ticked == 1 && !filled.Atoms_Read_Only[k]) f.Jdi = which == 1 ? 1 : which == 2 ? -1 : 2;
      // Clearing the last atom box resets Jdi only while it still holds an atom option, so a
      // distance value of 3 or 4 is not wiped.
      if (atoms_changed && ticked == 0 && !row_changed && (f.Jdi == 1 || f.Jdi == -1 || f.Jdi == 2)) f.Jdi = 0;
    }
    // This is tested for every phase, changed or not, and only ever sets More; it is not cleared
    // here when both values are 0.
    if (f.Jvi != 0 || f.Jdi != 0) f.More = 1;
  }
  return true;
}

}  // namespace tarnvale::editor
