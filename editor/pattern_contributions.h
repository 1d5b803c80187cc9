// The Pattern Contribution dialog (168, pages 216 to 222) without its window: for one phase, a
// page per pattern with the contribution, the kind of data, the peak shape, the reflection list
// and the special-control numbers; the rules after a change, and the store of a page.
#pragma once

#include <array>
#include <string>

#include "system/one_based.h"

namespace tarnvale::editor {

inline constexpr int Contribution_Pages = 7;
inline constexpr int Peak_Shape_Items = 14;
inline constexpr int Reflection_List_Items = 6;
inline constexpr const char* Contribution_Real_Format = "(f7.3)";
inline constexpr const char* Label_Factor = "Factor for excluding reflections [  I < Factor * Sigma(I) ]:";
inline constexpr const char* Label_Weights = "Weights are divided by reduced Chi**2 of precedent cycle:";
inline constexpr const char* Label_Factor_Changed = "Factor for excluding reflections [ < Factor * Sigma(I)]: ";
inline constexpr const char* Label_Weights_Changed = "Weights are divide by reduced Chi**2 of precedent cycle: ";
inline constexpr const char* Label_Cluster_1 = " Reflections on same cluster: Condition I";
inline constexpr const char* Label_Cluster_2 = " Reflections on same cluster: Condition II";

// The texts of list 1307 and 1308 and the model values of their items (0 none, both ways).
const char* Peak_Shape_Text(int item);
int Peak_Shape_Npr(int item);  // -1 for no item
int Peak_Shape_Item(int npr);
const char* Reflection_List_Text(int item);
int Reflection_List_Irf(int item);
int Reflection_List_Item(int irf);
// Radio button 1301..1306 (as 1..6) of a kind of data; 0 none.
int Pattern_Kind_Button(int jtyp);
int Pattern_Kind_Jtyp(int button);

struct Contribution_Page {
  bool Filled = false;                  // shown from the model during this run
  bool Contributes = false;             // 1300
  int Kind = 0;                         // 1301..1306 as 1..6, 0 none
  int Shape = 0;                        // 1307, 0 none
  int List = 0;                         // 1308, 0 none
  bool Special = false;                 // 1568
  std::string Brind, Rmua, Rmub, Rmuc;  // 1309, 1313, 1314, 1315
  std::string Label_1317 = Label_Factor, Label_1318 = Label_Weights;
  bool Kind_Enabled = false;                                               // 1301..1306, 1307, 1308
  bool Shape_Files_Enabled = false;                                        // 1286, 1288
  bool Brind_Enabled = false, Rmua_Enabled = false, Rmub_Enabled = false;  // 1309; 1313; 1314 and 1315
};

struct Contributions_Controls {
  int Phase = 0;
  std::string Title;
  int Page = 1;  // the page on show, 1..7
  quellix::Slots<bool, Contribution_Pages> Tab_Enabled{};
  quellix::Slots<Contribution_Page, Contribution_Pages> Pages{};
};

// Opens for phase iph on the first page of a pattern it contributes to (else pattern 1).
Contributions_Controls Open_Contributions(int iph);
void Put_Contribution_Page(int iph, int ipat, Contribution_Page& page);
// The page into the model; a real text left as shown keeps the model's value.
void Get_Contribution_Page(int iph, int ipat, const Contribution_Page& page);
// A change of 1300, 1307, 1308 or 1568 on a page; true when the warning about the special
// control is due ("Disabling this option could be affect other options. See the manual").
bool Contribution_Rules(int iph, Contribution_Page& page, int changed_field);
// A tab change: the page left stored, the page entered filled.
void Contributions_Tab(Contributions_Controls& controls, int page);
// OK: every page filled during the run stored.
void Close_Contributions(const Contributions_Controls& controls);

}  // namespace tarnvale::editor
