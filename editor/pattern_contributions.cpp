/*
 * Copies one phase's settings for each pattern between PCR_Phases and page records, and decides
 * which fields of a page can be edited. Opening fills a single page; a tab change stores the page
 * being left and then fills the one entered; closing stores the pages filled during the run. In
 * between, a changed field only reruns the enabling rules and leaves the model alone. Fixed tables
 * turn list items and buttons into model values and back, with item 0 for a value that has no
 * match. Phase and pattern numbers start at 1.
 */
#include "pattern_contributions.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "dialog_fields.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"

namespace tarnvale::editor {

namespace {

struct Item {
  const char* Text;
  int Value;
};

// The item number is the position in this table counted from 1, not the shape value: item 7 is
// shape 5 and item 5 is shape 8. Enable tests for item 5, so the order of the rows matters there
// too.
constexpr Item Shapes[Peak_Shape_Items] = {
    {"Cauchy (Lorentzian)", 1},
    {"Gaussian", 0},
    {"Modified 1 Lorentzian", 2},
    {"Modified 2 Lorentzian", 3},
    {"Numerical profile", 8},
    {"Pearson VII", 6},
    {"Pseudo-Voigt", 5},
    {"Pseudo-Voigt * Axial divergence asymmetry", 12},
    {"Split pseudo-Voigt", 11},
    {"Thompson-Cox-Hastings pseudo-Voigt * Axial divergence asymmetry", 7},
    {"Tripled pseudo-Voigt", 4},
    {"T.O.F. p-Voigt * B-t-B exponentials", 9},
    {"T.O.F. p-Voigt * B-t-B exponentials (TOF against d-spacing)", 10},
    // The profile page maps this item to shape 13; the same here, so that it is stored.
    {"T.O.F. Ikeda-Carpenter * p-Voigt", 13},
};

constexpr Item Lists[Reflection_List_Items] = {
    {"Automatically generated from the Space Group symbol", 0},
    {"Satellite reflections are generated automatically from Space group symbol", -1},
    {"H,K,L,Mult (read from CODFILn.HKL)", 1},
    {"H,K,L,Mult,Intensity (read from CODFILn.HKL)", 2},
    {"H,K,L,Mult, Freal, Fimag (read from CODFILn.HKL)", 3},
    {"Integrated Intensities", 4},
};

constexpr int Kinds[6] = {0, 1, -1, 2, 3, -3};

bool Cluster_Labels(int iph) {
  return PCR_Phases[iph].Jvi == 11 && std::abs(PCR_Phases[iph].Jbt) == Jbt_Profile_Fixed_Scale;
}

// 1313 and the two labels after the reflection list is set.
void List_Rules(int iph, Contribution_Page& p, bool changed) {
  const bool on = p.Contributes && p.Special;
  if (p.List == 6) {
    p.Rmua_Enabled = on;
    // Only a choice in list 1308 swaps the labels for item 6; filling the page or ticking a box
    // leaves them as they are.
    if (changed) {
      p.Label_1317 = Label_Factor_Changed;
      p.Label_1318 = Label_Weights_Changed;
    }
  } else {
    p.Rmua_Enabled = false;
    if (Cluster_Labels(iph)) {
      p.Label_1317 = Label_Cluster_1;
      p.Label_1318 = Label_Cluster_2;
    }
  }
}

void Enable(int iph, Contribution_Page& p, bool changed_list) {
  p.Kind_Enabled = p.Contributes;
  p.Shape_Files_Enabled = p.Contributes && p.Shape == 5;
  p.Brind_Enabled = p.Rmub_Enabled = p.Contributes && p.Special;
  List_Rules(iph, p, changed_list);
}

void Store_Real(const std::string& text, float& model) {
  // v starts at the model's value, so a text that cannot be read, or one that gives the same
  // number, leaves the float untouched.
  double v = model;
  if (Field_Real_Value(text, model, Contribution_Real_Format, v) && v != static_cast<double>(model))
    model = static_cast<float>(v);
}

}  // namespace

const char* Peak_Shape_Text(int item) { return item >= 1 && item <= Peak_Shape_Items ? Shapes[item - 1].Text : ""; }
int Peak_Shape_Npr(int item) { return item >= 1 && item <= Peak_Shape_Items ? Shapes[item - 1].Value : -1; }
int Peak_Shape_Item(int npr) {
  for (int i = 1; i <= Peak_Shape_Items; ++i)
    if (Shapes[i - 1].Value == npr) return i;
  return 0;
}
const char* Reflection_List_Text(int item) {
  return item >= 1 && item <= Reflection_List_Items ? Lists[item - 1].Text : "";
}
int Reflection_List_Irf(int item) { return item >= 1 && item <= Reflection_List_Items ? Lists[item - 1].Value : 0; }
int Reflection_List_Item(int irf) {
  // Both signs share item 6, but the table holds only the positive value, so the negative one is
  // matched first.
  if (irf == -Irf_Integrated) return 6;
  for (int i = 1; i <= Reflection_List_Items; ++i)
    if (Lists[i - 1].Value == irf) return i;
  return 0;
}
int Pattern_Kind_Button(int jtyp) {
  for (int i = 1; i <= 6; ++i)
    if (Kinds[i - 1] == jtyp) return i;
  return 0;
}
int Pattern_Kind_Jtyp(int button) { return button >= 1 && button <= 6 ? Kinds[button - 1] : 0; }

void Put_Contribution_Page(int iph, int ipat, Contribution_Page& p) {
  const PCR_Phase_Type& ph = PCR_Phases[iph];
  const std::size_t s = ipat;
  p.Filled = true;
  p.Contributes = ph.Contrib[s] != 0;
  p.Special = ph.More != 0;
  // The standard labels are set before Enable runs, because List_Rules replaces them here only in
  // the cluster case.
  p.Label_1317 = Label_Factor;
  p.Label_1318 = Label_Weights;
  // The values are shown even where a field is disabled, so that a later enabling shows them.
  p.Kind = Pattern_Kind_Button(ph.Jtyp[s]);
  p.Shape = Peak_Shape_Item(ph.Npr[s]);
  p.List = Reflection_List_Item(ph.Irf[s]);
  p.Brind = Field_Real_Text(ph.Brind[s], Contribution_Real_Format);
  p.Rmua = Field_Real_Text(ph.Rmua[s], Contribution_Real_Format);
  p.Rmub = Field_Real_Text(ph.Rmub[s], Contribution_Real_Format);
  p.Rmuc = Field_Real_Text(ph.Rmuc[s], Contribution_Real_Format);
  Enable(iph, p, false);
}

void Get_Contribution_Page(int iph, int ipat, const Contribution_Page& p) {
  PCR_Phase_Type& ph = PCR_Phases[iph];
  const std::size_t s = ipat;
  if (!p.Contributes) {
    // Only the flag is cleared; the other settings stay in the model and show again if the pattern
    // is ticked later.
    ph.Contrib[s] = 0;
    return;
  }
  ph.Contrib[s] = 1;
  if (p.Kind != 0) ph.Jtyp[s] = Pattern_Kind_Jtyp(p.Kind);
  if (p.Shape != 0) ph.Npr[s] = Peak_Shape_Npr(p.Shape);
  // An Irf shown as item 6 (4 or -4) keeps its sign unless another list item is chosen.
  if (p.List != 0 && Reflection_List_Item(ph.Irf[s]) != p.List) ph.Irf[s] = Reflection_List_Irf(p.List);
  // More belongs to the whole phase, not to one pattern. The four numbers are left unstored when
  // it is off.
  if (!p.Special) {
    ph.More = 0;
    return;
  }
  ph.More = 1;
  Store_Real(p.Brind, ph.Brind[s]);
  // Irf was updated above, so this test sees the list just chosen. With another list the text of
  // the disabled field is ignored.
  if (std::abs(ph.Irf[s]) == Irf_Integrated) Store_Real(p.Rmua, ph.Rmua[s]);
  Store_Real(p.Rmub, ph.Rmub[s]);
  Store_Real(p.Rmuc, ph.Rmuc[s]);
}

bool Contribution_Rules(int iph, Contribution_Page& p, int changed_field) {
  switch (changed_field) {
    case 1300:
    case 1307: Enable(iph, p, false); return false;
    case 1308: Enable(iph, p, true); return false;
    case 1568: Enable(iph, p, false); return !p.Special;
    default: return false;
  }
}

Contributions_Controls Open_Contributions(int iph) {
  Contributions_Controls c;
  c.Phase = iph;
  c.Title = "Pattern Contribution Information for Phase " + quellix::system::Write_Format("(i3)", iph);
  const int n = std::min(PCR.NPATT, Contribution_Pages);
  // Tab 1 stays enabled even when the model has no pattern.
  for (int k = 1; k <= Contribution_Pages; ++k) c.Tab_Enabled[k] = k <= std::max(n, 1);
  c.Page = 1;
  for (int k = 1; k <= n; ++k)
    if (PCR_Phases[iph].Contrib[k] != 0) {
      c.Page = k;
      break;
    }
  Put_Contribution_Page(iph, c.Page, c.Pages[c.Page]);
  return c;
}

void Contributions_Tab(Contributions_Controls& c, int page) {
  if (page < 1 || page > Contribution_Pages || !c.Tab_Enabled[page]) return;
  // The old page goes into the model before c.Page moves. With no pattern, page 1 is on show but
  // must not be stored.
  if (c.Page <= PCR.NPATT) Get_Contribution_Page(c.Phase, c.Page, c.Pages[c.Page]);
  c.Page = page;
  Put_Contribution_Page(c.Phase, page, c.Pages[page]);
}

void Close_Contributions(const Contributions_Controls& c) {
  const int n = std::min(PCR.NPATT, Contribution_Pages);
  // A page never shown still has Contributes false, so storing it would clear the contribution of
  // its pattern.
  for (int k = 1; k <= n; ++k)
    if (c.Pages[k].Filled) Get_Contribution_Page(c.Phase, k, c.Pages[k]);
}

}  // namespace tarnvale::editor
