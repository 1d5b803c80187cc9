// The Refinement Information dialog (104) without its window: the run-wide refinement settings,
// one tab page per pattern (at most 7) and per phase (at most 8), the rules that enable the
// pages' buttons, the page each button opens, and the store of an OK.
#pragma once

#include <array>
#include <string>

#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Refinement_Dialog_Id = 104;
inline constexpr int Refinement_Pattern_Tabs = 7;
inline constexpr int Refinement_Phase_Tabs = 8;
// Tab pages of controls 1051 (patterns 1..7) and 1093 (phases 1..8).
inline constexpr std::array<int, Refinement_Pattern_Tabs> Pattern_Tab_Pages{124, 125, 151, 272, 273, 274, 275};
inline constexpr std::array<int, Refinement_Phase_Tabs> Phase_Tab_Pages{263, 262, 264, 290, 298, 306, 314, 322};
inline constexpr const char* Relaxation_Format = "(f5.2)";
inline constexpr const char* Refinement_Help_Topic = "dialog_refinement.htm";

// Buttons of the tab pages.
enum Refinement_Button {
  Button_Background = 1125,
  Button_Instrumental = 1127,
  Button_Micro_Absorption = 1126,
  Button_Atoms = 1034,
  Button_Vectors = 1273,
  Button_Profile = 1271,
  Button_Micro_Structure = 1346,
  Button_Shifts = 1383,
  Button_Further = 1396,
  Check_Bragg_Excluded = 1059,
};
// Radios 1190..1196 of a phase page choose the pattern 1..7.
inline constexpr int First_Pattern_Radio = 1190;

// The page a tab button opens.
enum class Refinement_Page {
  None,
  Background_Points,
  Background_Polynomial,
  Instrumental,
  Micro_Absorption,
  Atoms_Standard,
  Atoms_Basis_Functions,
  Atoms_Rigid_Bodies,
  Atoms_Conical,
  Atoms_Symmetry_Modes,
  Atoms_Moment_Coefficients,
  Atoms_Complex_Moments,
  Propagation_Vectors,
  Profile,
  Intensities,
  Micro_Structure,
  Shifts,
  Further_Parameters,
};

struct Pattern_Tab_State {
  bool Tab_Enabled = false;
  int Weighting = 0;  // radio 1209..1211 as 1..3, 0 none
  int Reduction = 0;  // spinner 1094, 0..1000
  bool Weighting_Enabled = true, Reduction_Enabled = true;
  bool Background = true, Instrumental = true, Micro_Absorption = true;
};

struct Phase_Tab_State {
  bool Tab_Enabled = false;
  bool Atoms = true, Vectors = true, Profile = true, Micro_Structure = true, Shifts = true, Further = true;
  std::string Profile_Caption = "Profile";
  quellix::Slots<bool, Refinement_Pattern_Tabs> Pattern_Radio_Enabled{};  // 1..7
  int Pattern = 0;                                                        // the pattern radio set, 0 none
};

struct Refinement_Dialog_State {
  int Current_Pattern = 0, Current_Phase = 0;
  int Cycles = 0;                           // 1045, 0..100000
  std::string Eps, R_at, R_an, R_pr, R_gl;  // 1049, 1052, 1054, 1053, 1055
  int Stop_Entry = 0;                       // list 1041, 1..3, 0 none
  bool Stop_List_Enabled = true;
  bool Bragg_Excluded = false;                                            // 1059
  int Ordering = 0;                                                       // 1212 / 1213 as 1 / 2, 0 none
  quellix::Slots<Pattern_Tab_State, Refinement_Pattern_Tabs> Patterns{};  // 1..7
  quellix::Slots<Phase_Tab_State, Refinement_Phase_Tabs> Phases{};        // 1..8
};

// Opening: the settings and the tab pages from the model. With one pattern and one phase the
// phase's contribution to the pattern is set at once.
Refinement_Dialog_State Open_Refinement_Dialog();
// The pattern page k (1..7) and the phase page f (1..8) from the model.
void Fill_Pattern_Tab(Refinement_Dialog_State& state, int k);
void Fill_Phase_Tab(Refinement_Dialog_State& state, int f);
// Check box 1059 changed: the list follows it.
void Bragg_Check_Changed(Refinement_Dialog_State& state, bool checked);
// A tab page brought to the front becomes current and is filled again; false for another page.
bool Refinement_Tab_Changed(Refinement_Dialog_State& state, int page);

// The background page of a pattern's Nba: 2 or more, or -6 or less, the points page; -2 none;
// any other value the polynomial page.
Refinement_Page Background_Page_For(int nba);
// The atoms page of a phase's Jbt, by abs(Jbt): 0 or 2 standard, 1 basis functions, 4 rigid
// bodies, 5 conical moments, 6 symmetry modes, 10 moment coefficients, 15 complex moments; any
// other value none.
Refinement_Page Atoms_Page_For(int jbt);
// The page a button of pattern k's page opens, by its Nba.
Refinement_Page Pattern_Button_Page(int pattern, int button);
// The page a button of phase f's page opens on the given pattern, by abs(Jbt) and abs(Irf).
Refinement_Page Phase_Button_Page(int phase, int pattern, int button);

// OK: the settings and each pattern page's weighting and reduction. False, nothing stored, when
// a real field is not a number.
bool Store_Refinement_Dialog(const Refinement_Dialog_State& state);

}  // namespace tarnvale::editor
