/*
 * Fills, checks and stores the values of two dialogs, one for general information and one for
 * simulated annealing, straight from and to the globals PCR and PCR_Settings. A Fill function
 * copies the model into a plain controls struct, a Rules function adjusts that struct after a
 * change, and a Store function writes it back on OK. List items count from 1 with 0 for no
 * selection, so each Store table must stay the inverse of the choices made in its Fill. The
 * annealing store runs its check first and writes nothing when a field fails.
 */
#include "general_dialogs.h"

#include <algorithm>

#include "dialog_fields.h"
#include "editor_state.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/trimming.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

// Both ends are allowed values: the check refuses only below Low or above High.
struct Integer_Range {
  int Field;
  int Low, High;
};

// Fields 1224, 1226, 1227, 1217, 1218, 1029, 1229 and 1230 with their ranges.
std::vector<Integer_Range> Annealing_Ranges() {
  // The upper limit of 1230 also bounds the loop in Store_Annealing_Options that indexes
  // Real_Imag_Switch by the count.
  return {{1224, 0, 10000}, {1226, 0, 10000},   {1227, 0, 1000},  {1217, 1, 1000},
          {1218, 0, 10000}, {1029, 0, 1000000}, {1229, 0, 10000}, {1230, 0, Max_Coefficient_Switches()}};
}

// Field 1230 falls to the default, so a field added to Annealing_Ranges needs its own case here or
// the coefficient count is tested in its place.
int Value_Of(const Annealing_Controls& c, int field) {
  switch (field) {
    case 1224: return c.NumTemps;
    case 1226: return c.NCyclM;
    case 1227: return c.NumThCyc;
    case 1217: return c.Nsolu;
    case 1218: return c.Num_Ref;
    case 1029: return c.Seed;
    case 1229: return c.ISwap;
    default: return c.Coefficients;
  }
}

// The model keeps the size of Accept and its sign apart, while the dialog shows one signed number:
// 0.05 with Accept_Negative set is shown as -0.050, and the store splits it again.
float Signed_Accept() { return PCR_Settings.Accept_Negative ? -PCR_Settings.Accept : PCR_Settings.Accept; }

}  // namespace

int Max_Coefficient_Switches() { return Max_Real_Imag_Switches; }

General_Information_Controls Fill_General_Information() {
  General_Information_Controls c;
  std::string title(quellix::strings::Trim_Left(PCR.Title));
  // The word "COMM" alone is the single-pattern mark; a title such as "COMMENT: ..." is shown
  // whole, so that an OK does not cut its first word.
  if (title.compare(0, 4, "COMM") == 0 && (title.size() == 4 || title[4] == ' '))
    title = std::string(quellix::strings::Trim_Left(title.substr(4)));
  c.Title = title.substr(0, General_Title_Length);
  switch (PCR.Cry) {
    case Cry_Profile: c.Kind = 1; break;
    case Cry_Integrated: c.Kind = 2; break;
    case Cry_Annealing: c.Kind = 3; break;
    case Cry_Monte_Carlo:
      Show_Info("Option not available in Morvo");
      c.Kind = 1;
      break;
    default: c.Kind = 1; break;
  }
  // Must follow the choice of Kind, from which the state of the annealing button is derived.
  General_Information_Rules(c);
  c.Optimize = PCR.Opt;
  return c;
}

void General_Information_Rules(General_Information_Controls& controls) {
  controls.Annealing_Enabled = controls.Kind == 3;
}

void Store_General_Information(const General_Information_Controls& controls) {
  // A title left as it was shown keeps the model's whole title (which may be longer than the
  // field); an edited one is stored in the field's length.
  std::string shown(quellix::strings::Trim_Left(PCR.Title));
  // Strips the mark just as Fill_General_Information does; if the two differed, an untouched title
  // would count as edited.
  if (shown.compare(0, 4, "COMM") == 0 && (shown.size() == 4 || shown[4] == ' '))
    shown = std::string(quellix::strings::Trim_Left(shown.substr(4)));
  // With a model title of 100 characters the field shows the first 80; if these come back
  // unchanged, edited is false and all 100 stay.
  const bool edited = controls.Title != shown.substr(0, std::min<std::size_t>(shown.size(), General_Title_Length));
  const std::string text = controls.Title.substr(0, std::min<std::size_t>(controls.Title.size(), General_Title_Length));
  if (edited) {
    // In the single-pattern form "Sample B" becomes "COMM Sample B"; an emptied title becomes
    // "COMM " and, once the trailing blanks are cut, "COMM".
    PCR.Title = PCR.Single_Pattern_Form && text.compare(0, 4, "COMM") != 0 ? "COMM " + text : text;
    while (!PCR.Title.empty() && PCR.Title.back() == ' ') PCR.Title.pop_back();
  }
  // Indexed by Kind: 1 gives 0, 2 gives 1 and 3 gives 3. Entry 0 only fills the unused place.
  static constexpr int kinds[] = {0, 0, 1, 3};
  if (controls.Kind >= 1 && controls.Kind <= 3) PCR.Cry = kinds[controls.Kind];
  PCR.Opt = controls.Optimize;
}

std::string Annealing_Label(int algorithm_item) { return algorithm_item == 1 ? Label_Percentage : Label_Lowest_Step; }

Annealing_Controls Fill_Annealing_Options() {
  const PCR_Run_Settings_Type& s = PCR_Settings;
  Annealing_Controls c;
  // Replaces the struct's default of 1, so that an NAlgor outside 0..2 shows no selection and an
  // OK then leaves it as it is.
  c.Algorithm = 0;
  if (s.NAlgor == 0) {
    c.Algorithm = 2;
    c.Label_1009 = Label_Lowest_Step;
  } else if (s.NAlgor == 1) {
    c.Algorithm = 3;
    c.Label_1009 = Label_Lowest_Step;
  } else if (s.NAlgor == 2) {
    // Label_1009 needs no change here, as its default is already the percentage text.
    c.Algorithm = 1;
  }
  // InitConf 0 is item 2 and 1 is item 1; another value selects nothing and survives the store.
  c.Initial = s.InitConf == 0 ? 2 : s.InitConf == 1 ? 1 : 0;
  if (s.ISwap != 0) {
    c.Swap = true;
    c.Swap_Enabled = true;
    c.ISwap = s.ISwap;
  }
  c.Nsolu = s.Nsolu;
  c.Num_Ref = s.Num_Ref;
  c.Scale = s.Nscalef != 0;
  c.T_ini = Field_Real_Text(s.T_ini, Real_Format_1221);
  c.Anneal = Field_Real_Text(s.Anneal, Real_Format_1221);
  c.NumTemps = s.NumTemps;
  c.NCyclM = s.NCyclM;
  c.Accept = Field_Real_Text(Signed_Accept(), Real_Format_1221);
  c.NumThCyc = s.NumThCyc;
  if (s.Seed_Random[1] >= 1) c.Seed = s.Seed_Random[1];
  if (s.Var_Real_Imag != 0) {
    // The clamp keeps the loop within the switches the model holds. Real_Imag_Switch counts from 1
    // and the grid rows from 0, so row 0 is coefficient 1.
    c.Coefficients = std::clamp(s.Var_Real_Imag, 0, Max_Real_Imag_Switches);
    for (int i = 1; i <= c.Coefficients; ++i) {
      c.Switches.push_back(s.Real_Imag_Switch[i] != 0 ? 1 : 0);
      c.Row_Labels.push_back("Coefficient #" + std::to_string(i));
    }
  }
  // The grid waits for a change of the count before it can be edited.
  c.Grid_Enabled = false;
  return c;
}

void Annealing_Rules(Annealing_Controls& c, int changed_field) {
  if (changed_field == 1228) {
    c.Swap_Enabled = c.Swap;
  } else if (changed_field == 1220) {
    c.Label_1009 = Annealing_Label(c.Algorithm);
  } else if (changed_field == 1230) {
    // Only the number of grid rows is limited here; the typed count stays in c and is refused by
    // Check_Annealing_Options when out of range.
    const int n = std::clamp(c.Coefficients, 0, Max_Real_Imag_Switches);
    if (n == 0) {
      c.Grid_Enabled = false;
      return;
    }
    c.Grid_Enabled = true;
    // Rows are rebuilt from the model's switches and not from the grid's previous ticks.
    c.Switches.assign(n, 0);
    c.Row_Labels.clear();
    for (int i = 1; i <= n; ++i) {
      c.Switches[i - 1] = PCR_Settings.Real_Imag_Switch[i] != 0 ? 1 : 0;
      c.Row_Labels.push_back("Coefficient #" + std::to_string(i));
    }
  }
}

std::vector<int> Check_Annealing_Options(const Annealing_Controls& c) {
  std::vector<int> bad;
  // Receives the parsed numbers, which are not used here; only whether each text can be read
  // matters.
  double v = 0;
  if (!Field_Real_Value(c.T_ini, PCR_Settings.T_ini, Real_Format_1221, v)) bad.push_back(1221);
  if (!Field_Real_Value(c.Anneal, PCR_Settings.Anneal, Real_Format_1221, v)) bad.push_back(1285);
  if (!Field_Real_Value(c.Accept, Signed_Accept(), Real_Format_1221, v)) bad.push_back(1225);
  for (const Integer_Range& r : Annealing_Ranges()) {
    // With the box clear the store writes 0 for ISwap whatever the field holds, so its content
    // cannot block the OK.
    if (r.Field == 1229 && !c.Swap) continue;
    const int value = Value_Of(c, r.Field);
    if (value < r.Low || value > r.High) bad.push_back(r.Field);
  }
  return bad;
}

bool Store_Annealing_Options(const Annealing_Controls& c) {
  if (!Check_Annealing_Options(c).empty()) return false;
  PCR_Run_Settings_Type& s = PCR_Settings;
  // Inverse of the choice in Fill_Annealing_Options: item 1 gives NAlgor 2, item 2 gives 0, item 3
  // gives 1.
  static constexpr int algorithms[] = {-1, 2, 0, 1};
  if (c.Algorithm >= 1 && c.Algorithm <= 3) s.NAlgor = algorithms[c.Algorithm];
  if (c.Initial == 1) s.InitConf = 1;
  if (c.Initial == 2) s.InitConf = 0;
  s.ISwap = c.Swap ? c.ISwap : 0;
  s.Num_Ref = c.Num_Ref;
  s.Nscalef = c.Scale ? 1 : 0;
  s.Nsolu = c.Nsolu;
  Store_Field_Real(c.T_ini, s.T_ini, Real_Format_1221);
  Store_Field_Real(c.Anneal, s.Anneal, Real_Format_1221);
  s.NumTemps = c.NumTemps;
  s.NCyclM = c.NCyclM;
  // Starts from the signed model value and is split afterwards: -0.050 is stored as Accept 0.05
  // with Accept_Negative true.
  float accept = Signed_Accept();
  Store_Field_Real(c.Accept, accept, Real_Format_1221);
  s.Accept = accept < 0 ? -accept : accept;
  s.Accept_Negative = accept < 0;
  s.NumThCyc = c.NumThCyc;
  // An unchanged seed leaves the other entries alone; a new one is copied to every entry from
  // index 1 on, while entry 0 is not touched.
  if (c.Seed != s.Seed_Random[1]) std::fill(s.Seed_Random.begin() + 1, s.Seed_Random.end(), c.Seed);
  if (c.Coefficients != 0) {
    s.Var_Real_Imag = c.Coefficients;
    for (int i = 1; i <= c.Coefficients; ++i) {
      const std::size_t k = i - 1;
      // A row missing from the grid counts as not ticked, so a Switches vector shorter than the
      // count is not read past its end.
      s.Real_Imag_Switch[i] = k < c.Switches.size() && c.Switches[k] != 0 ? 1 : 0;
    }
  }
  return true;
}

}  // namespace tarnvale::editor
