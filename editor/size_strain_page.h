// The anisotropic microstructure page of a phase in a pattern (dialog 198) without its window:
// the size/strain formulation (list 1413), the strain page (210: Str1..Str3, the Lorentzian
// mixing coefficient and the strain model: axial vector 169, additional or general parameters
// 244, quartic form by Laue class 269) and the size page (134: platelet vector 205, hkl rules
// 265, spherical harmonics by Laue class 280, generalized size parameters 286).
#pragma once

#include <string>
#include <vector>

#include "code_cells.h"
#include "laue_class_labels.h"

namespace tarnvale::editor {

inline constexpr int Size_Strain_Dialog_Id = 198;
inline constexpr int Strain_Tab_Id = 210, Size_Tab_Id = 134;
inline constexpr int Axial_Sub_Id = 169, Additional_Sub_Id = 244, Quartic_Sub_Id = 269;
inline constexpr int Platelet_Sub_Id = 205, Size_Rules_Sub_Id = 265, Harmonic_Sub_Id = 280, General_Size_Sub_Id = 286;
inline constexpr int Formulation_List_Id = 1413, Strain_Model_List_Id = 1310, Size_Model_List_Id = 1255;
inline constexpr int Strain_Grid_Id = 1385, Mixing_Grid_Id = 1414, Axial_Grid_Id = 1247, Additional_Grid_Id = 1398;
inline constexpr int Platelet_Grid_Id = 1294, Size_Rules_Grid_Id = 1387, General_Size_Grid_Id = 1394;
inline constexpr const char* Strain_Fill_Format = "(f10.5)";
inline constexpr const char* Coefficient_Format = "(f14.5)";
inline constexpr const char* Axial_Format = "(f8.4)";
inline constexpr const char* Size_Strain_Cell_Format = "(f12.5)";
inline constexpr const char* Size_Strain_Help_Topic = "dialog_refphapatmicrostruct.htm";
inline constexpr int Max_Size_Rules = 9;

// Entries of the model lists, 1-based.
enum Strain_Model_Entry { Strain_None = 1, Strain_Axial = 2, Strain_Additional = 3, Strain_Quartic = 4 };
enum Size_Model_Entry { Size_None = 1, Size_Platelet = 2, Size_Rules = 3, Size_Harmonic = 4 };

struct Size_Strain_Page {
  int Phase = 0, Pattern = 0;
  std::string Title;
  int Formulation = 0;        // entry of list 1413 (1..5), 0 none
  int Front = Strain_Tab_Id;  // page in front of tab control 1208

  // Strain page.
  int Strain_Model = Strain_None;  // entry of list 1310
  Code_Grid Strain{Strain_Grid_Id, 6, 1};
  Code_Grid Mixing{Mixing_Grid_Id, 2, 1};
  bool Mixing_Enabled = false;
  bool Axial_Enabled = false, Additional_Enabled = false, Quartic_Enabled = false;
  int Strain_Shown = Axial_Sub_Id;
  std::string Additional_Title = "Additional Parameters";
  Code_Grid Axial{Axial_Grid_Id, 3, 1};
  bool Axial_Grid_Enabled = true;
  Code_Grid Additional{Additional_Grid_Id, 18, 1};
  quellix::Slot_Vector<std::string> Additional_Captions;  // 1..columns, value columns captioned
  bool Additional_Grid_Enabled = true;
  Laue_Class_Grid Quartic_Labels = Strain_Laue_Grid();
  Code_Grid Quartic{Strain_Coefficient_Grid_Id, 0, 1};
  bool Quartic_Grid_Enabled = true;

  // Size page.
  int Size_Model = Size_None;  // entry of list 1255
  bool Platelet_Enabled = false, Rules_Enabled = false, Harmonic_Enabled = false, General_Size_Enabled = false;
  int Size_Shown = Platelet_Sub_Id;
  Code_Grid Platelet{Platelet_Grid_Id, 3, 1};
  bool Platelet_Grid_Enabled = true;
  Code_Grid Rules{Size_Rules_Grid_Id, 7, Max_Size_Rules};
  bool Rules_Grid_Enabled = true;
  Laue_Class_Grid Harmonic_Labels = Size_Laue_Grid();
  Code_Grid Harmonic{Size_Coefficient_Grid_Id, 0, 1};
  bool Harmonic_Grid_Enabled = true;
  Code_Grid General_Size{General_Size_Grid_Id, 12, 1};
};

// Opening for phase ph in pattern p: the formulation, then both tabs filled from the model.
Size_Strain_Page Edit_Ref_Size_Strain(int ph, int p);
// The strain and the size tab of an opened page, filled from the model.
void Fill_Strain_Tab(Size_Strain_Page& page);
void Fill_Size_Tab(Size_Strain_Page& page);

// Field changes of the lists: 1413 (sub-page 286 follows entries 3..5), 1310 and 1255 (the
// sub-pages of the model chosen), 1392 and 1393 (captions of another Laue class, values kept).
void Size_Strain_Formulation_Chosen(Size_Strain_Page& page, int entry);
void Strain_Model_Chosen(Size_Strain_Page& page, int entry);
void Size_Model_Chosen(Size_Strain_Page& page, int entry);
void Strain_Laue_Class_Chosen(Size_Strain_Page& page, int entry);
void Size_Laue_Class_Chosen(Size_Strain_Page& page, int entry);
// "Refine All" ("refin") / "Fix All" ("fixed") on the tab in front and its sub-page shown.
void Size_Strain_Set_All(Size_Strain_Page& page, const std::string& state);
// OK. True when the page closes; false with the message and the page left open. What was stored
// before a failure stays stored.
bool Store_Size_Strain_Page(const Size_Strain_Page& page, std::string& message);

}  // namespace tarnvale::editor
