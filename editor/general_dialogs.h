// The General Information dialog (103: title, kind of calculation, Opt) and the Simulated
// Annealing Options dialog (146) without their windows: the control values each dialog shows,
// filled from the model when it opens, the rules that follow a change, and the store of an OK.
#pragma once

#include <string>
#include <vector>

namespace tarnvale::editor {

inline constexpr int General_Title_Length = 80;
// Coefficient switches the model holds (the dialog's count field stops there).
int Max_Coefficient_Switches();

struct General_Information_Controls {
  std::string Title;               // field 1023
  int Kind = 1;                    // selected radio of 1001..1003 (1..3)
  bool Annealing_Enabled = false;  // button 1040
  bool Optimize = false;           // 1038
};

// The controls for the model; an information box "Option not available in Morvo" for Cry 2.
General_Information_Controls Fill_General_Information();
// A click in the radio group: button 1040 only while the third radio is selected.
void General_Information_Rules(General_Information_Controls& controls);
// OK: Title (with "COMM " for a single-pattern file), Cry and Opt.
void Store_General_Information(const General_Information_Controls& controls);

inline constexpr const char* Label_Percentage = "Percentage of accepted configurations for convergence:";
inline constexpr const char* Label_Lowest_Step = "Lowest admissible average step for convergence:";
inline constexpr const char* Real_Format_1221 = "(f8.3)";

struct Annealing_Controls {
  int Algorithm = 1;  // list 1220, item 1..3 (0 none)
  int Initial = 0;    // list 1223, item 1..2 (0 none)
  std::string Label_1009 = Label_Percentage;
  std::string T_ini, Anneal, Accept;  // 1221, 1285, 1225 as shown with "(f8.3)"
  int NumTemps = 0, NCyclM = 0, NumThCyc = 0, Nsolu = 0, Num_Ref = 0;
  int Seed = 0;               // 1029
  bool Scale = false;         // 1219
  bool Swap = false;          // 1228
  bool Swap_Enabled = false;  // 1229
  int ISwap = 0;              // 1229
  int Coefficients = 0;       // 1230
  bool Grid_Enabled = false;  // grid 1231
  std::vector<int> Switches;  // grid 1231, one check box per row
  std::vector<std::string> Row_Labels;
};

Annealing_Controls Fill_Annealing_Options();
// The label of 1009 for an item of list 1220.
std::string Annealing_Label(int algorithm_item);
// A change of the list 1220, the box 1228 or the count 1230.
void Annealing_Rules(Annealing_Controls& controls, int changed_field);
// The values out of range or not numbers, named by their fields; empty when OK may store.
std::vector<int> Check_Annealing_Options(const Annealing_Controls& controls);
// OK: stores the model; the seed only when it differs from the model's. False, with nothing
// stored, when a field does not pass Check_Annealing_Options.
bool Store_Annealing_Options(const Annealing_Controls& controls);

}  // namespace tarnvale::editor
