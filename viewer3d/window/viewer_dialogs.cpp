/*
 * Builds the viewer's dialogs from numbered controls and carries values both ways between them and
 * the scene. The kit works on one selected dialog or tab page at a time, so a page has to be
 * selected before its fields are read or written, and the event handlers select the view panel
 * again after their work. Edits go from a handler to the scene functions, and a refresher then
 * reads the scene back into the pages. Field numbers are plain literals shared by registration,
 * handlers and refreshers, so renumbering a control means changing it in each of them.
 */
#include "viewer_dialogs.h"

#include <cmath>
#include <string>
#include <vector>

#include "atoms.h"
#include "bonds.h"
#include "dialogs.h"
#include "grids.h"
#include "kit_types.h"
#include "primitives.h"
#include "resources.h"
#include "scene_drawing.h"
#include "scene_geometry.h"
#include "scene_model.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "viewer_main.h"
#include "viewer_resources.h"

namespace orrimex {

namespace qs = quellix::strings;
using kit::Control_Kind;

namespace {

// The defaults, 0 to 100 in steps of 1, suit the colour track bars, which hold hundredths: a bar
// at 25 stands for 0.25. Changing them would rescale the bars made without limits, while Component
// and the divisions by 100 in Dialog_Field_Changed stayed as they are.
kit::Control Make(int id, Control_Kind kind, const char* caption, double min = 0, double max = 100, double step = 1,
                  const char* format = "") {
  kit::Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = caption;
  c.Min = min;
  c.Max = max;
  c.Step = step;
  c.Format = format;
  return c;
}
// The pages are dialogs of their own, registered separately and selected by their own numbers
// rather than through this control.
kit::Control Tab(int id, std::vector<int> pages) {
  kit::Control c = Make(id, Control_Kind::Tab, "");
  c.Pages = std::move(pages);
  return c;
}
kit::Control Options(int id, const char* caption, std::vector<std::string> entries) {
  kit::Control c = Make(id, Control_Kind::Option_List, caption);
  c.Entries = std::move(entries);
  return c;
}
void Dialog(int id, const char* caption, std::vector<kit::Control> controls) {
  kit::Dialog_Resource d;
  d.Id = id;
  d.Caption = caption;
  d.Controls = std::move(controls);
  kit::Register_Dialog(d);
}

// The selected entry of a list (from 1, 0 none) and the count of its entries.
int Selected(int dialog, int list) {
  // The list's dialog stays selected afterwards. K_Vector_Dialog_Insert relies on this to read its
  // three fields, while a caller that needs a tab page has to select that page next.
  kit::WDialogSelect(dialog);
  int selected = 0;
  kit::WDialogGetMenu(list, selected);
  return selected;
}

// Reads from whichever dialog is selected at the moment, and answers 0 if the kit leaves v alone.
float Get_Real(int field) {
  float v = 0;
  kit::WDialogGetReal(field, v);
  return v;
}
int Get_Track(int field) {
  int v = 0;
  kit::WDialogGetTrackbar(field, v);
  return v;
}
// Scales a colour part to the track bars' hundredths and drops the fraction: 0.5 gives 50 and
// 0.128 gives 12. Dialog_Field_Changed divides by 100 on the way back.
int Component(float c) { return static_cast<int>(c * 100); }

// Leaves the panel selected, so that a later read or write does not land in the dialog just
// handled.
void Back_To_Panel() { kit::WDialogSelect(View_Panel); }

// The entries last shown on the pages: the kit reports leaving a list as a change of it too, and
// the pages are filled again only when the selection really moved (typed values are kept).
int Shown_Atom = -1, Shown_Bond = -1, Shown_Vector = -1;

// Four labels, then the four track bars they name, each time in the order red, green, blue,
// transparency. The atom numbers do not form one run, because transparency has 1104 and 1105, so
// they are listed instead of computed.
const int Atom_Colour_Fields[8] = {1121, 1122, 1123, 1104, 1124, 1125, 1126, 1105};
const int Bond_Colour_Fields[8] = {1159, 1160, 1161, 1162, 1163, 1164, 1165, 1166};

// Acts on the selected dialog, so the page holding the fields has to be selected first. The array
// is taken by reference because a plain array parameter would become a pointer, which the range
// loop cannot walk.
void Colour_Fields_State(const int (&fields)[8], bool enabled) {
  for (int f : fields) kit::WDialogFieldState(f, enabled ? kit::Enabled : kit::Disabled);
}

// A change of one limit sends all six to the scene as the dialog shows them. The fields therefore
// have to agree with the scene beforehand, which Refresh_All_Dialogs sees to after a read.
void Apply_Box_Fields() {
  kit::WDialogSelect(Box_Dialog);
  Set_Box_Limits(Get_Real(1015), Get_Real(1017), Get_Real(1019), Get_Real(1021), Get_Real(1023), Get_Real(1025));
}

// The kit answers with the position of the chosen button in its group: 1 is the symbol, 2 the
// generators. The text field is enabled for the first and the operator grid for the other, never
// both.
void Symmetry_Radios() {
  kit::WDialogSelect(Symmetry_Dialog);
  int selected = 1;
  kit::WDialogGetRadioButton(1009, selected);
  const bool by_symbol = selected == 1;
  kit::WDialogFieldState(1008, by_symbol ? kit::Enabled : kit::Disabled);
  kit::WDialogFieldState(1012, by_symbol ? kit::Disabled : kit::Enabled);
}

// Shows the group as the scene holds it, not as it was typed. A group whose multiplicity is not
// above 0 counts as invalid and gets placeholder texts. With no group at all the grid is emptied
// and the text fields keep what they held.
void Refresh_Symmetry() {
  kit::WDialogSelect(Symmetry_Dialog);
  if (!Scene_Space_Group) {
    kit::WGridRows(1012, 0);
    return;
  }
  const auto& g = *Scene_Space_Group;
  if (g.Multiplicity > 0) {
    kit::WGridRows(1012, g.Multiplicity);
    // Grid rows count from 1 and Operator_Texts from 0, hence k - 1. The second bound keeps the
    // index inside the texts when there are fewer of them than the multiplicity says.
    for (int k = 1; k <= g.Multiplicity && k <= static_cast<int>(g.Operator_Texts.size()); ++k) {
      kit::WGridLabelRow(1012, k, quellix::system::Write_Format("(i3)", k));
      kit::WGridPutCellString(1012, 1, k, qs::Trim_Right(g.Operator_Texts[k - 1]));
    }
    // For a valid group the grid just displays the operators: it is disabled, and the symbol
    // button is chosen to go with the symbol put in below.
    kit::WDialogFieldState(1012, kit::Disabled);
    kit::WDialogPutRadioButton(1009);
    // The Hall symbol stands in when the Hermann-Mauguin one is blank, so field 1008 holds a
    // symbol for Dialog_OK to send on whenever the group has either.
    const std::string hm(qs::Trim_Right(g.HM_Symbol));
    kit::WDialogPutString(1008, hm.empty() ? std::string(qs::Trim_Right(g.Hall_Symbol)) : hm);
    kit::WDialogPutString(1061, qs::Fit_Text(g.HM_Symbol, 20));
    kit::WDialogPutString(1057, qs::Fit_Text(g.Hall_Symbol, 16));
    kit::WDialogPutString(1059, qs::Fit_Text(g.Crystal_System, 12));
  } else {
    kit::WDialogPutString(1008, "--Non valid--");
    for (int f : {1061, 1057, 1059}) kit::WDialogPutString(f, "-NA-");
    // X,Y,Z is the identity operator. It is written into the grid alone; the scene group is not
    // changed here.
    kit::WGridRows(1012, 1);
    kit::WGridPutCellString(1012, 1, 1, "X,Y,Z");
  }
}

}  // namespace

// Some numbers have to stay in unbroken runs, because the handlers and refreshers add an index to
// the first: 1082 to 1084, 1117 to 1119, 1163 to 1166, 1181 to 1183, 1189 to 1191 and 1196 to
// 1198. Tab pages are registered like dialogs and then named by the tab control of the dialog that
// holds them.
void Register_Viewer_Dialogs() {
  const Control_Kind R = Control_Kind::Real, S = Control_Kind::String, P = Control_Kind::Push_Button,
                     L = Control_Kind::Label, T = Control_Kind::Track_Bar, RS = Control_Kind::Real_Spinner,
                     C = Control_Kind::Check_Box, RA = Control_Kind::Radio, LB = Control_Kind::List_Box;
  kit::Control grid = Make(1012, Control_Kind::Grid, "");
  grid.Columns = {{"Operator", kit::Cell_Kind::String, 260}};
  kit::Control group_radio = Make(1009, RA, "Symbol");
  Dialog(Symmetry_Dialog, "Symmetry...",
         {Make(1008, S, "Space group"), group_radio, Make(1010, RA, "Generators"),
          Make(1011, Control_Kind::Group_Box, " Generators"), grid, Make(1061, S, "Hermann-Mauguin"),
          Make(1057, S, "Hall"), Make(1059, S, "System"), Make(kit::Id_OK, P, "OK")});
  std::vector<kit::Control> box;
  const char* box_names[6] = {"Xmin", "Xmax", "Ymin", "Ymax", "Zmin", "Zmax"};
  // The limits take every second number from 1015 to 1025, so k = 2 gives 1019, which is Ymin.
  // Apply_Box_Fields, Show_Viewer_Dialog and Refresh_All_Dialogs count on this order and spacing.
  for (int k = 0; k < 6; ++k) box.push_back(Make(1015 + 2 * k, RS, box_names[k], -50, 50, 0.1, "(f7.2)"));
  box.push_back(Make(kit::Id_OK, P, "OK"));
  Dialog(Box_Dialog, "Box limits...", box);
  std::vector<kit::Control> cell;
  const char* cell_names[6] = {"a", "b", "c", "alpha", "beta", "gamma"};
  // Spaced by two like the box fields, from 1029 on: alpha, k = 3, is 1035. Dialog_OK passes the
  // fields to Set_Cell in this order.
  for (int k = 0; k < 6; ++k) cell.push_back(Make(1029 + 2 * k, R, cell_names[k], 0, 0, 1, "(f10.4)"));
  cell.push_back(Make(kit::Id_OK, P, "OK"));
  Dialog(Cell_Dialog, "Cell parameters...", cell);

  Dialog(Atom_General_Page, "General",
         {Make(1080, S, "Label"), Make(1081, S, "Symbol"), Make(1082, R, "x", 0, 0, 1, "(f10.4)"),
          Make(1083, R, "y", 0, 0, 1, "(f10.4)"), Make(1084, R, "z", 0, 0, 1, "(f10.4)"),
          Make(1085, Control_Kind::Integer, "Multiplicity")});
  Dialog(Atom_Display_Page, "Display",
         {Make(1101, C, "Show atom"), Make(1103, RS, "Radius", 0, 10, 0.1, "(f8.4)"), Make(1107, RA, "From table"),
          Make(1108, RA, "User defined"), Make(1121, L, "Red"), Make(1124, T, "Red"), Make(1122, L, "Green"),
          Make(1125, T, "Green"), Make(1123, L, "Blue"), Make(1126, T, "Blue"), Make(1104, L, "Transparency"),
          Make(1105, T, "Transparency"), Make(1112, P, "Delete")});
  Dialog(Atom_Thermal_Page, "Thermal par.",
         {Make(1090, RA, "Isotropic"), Make(1091, RA, "Anisotropic"), Make(1092, R, "U11"), Make(1093, R, "U22"),
          Make(1094, R, "U33"), Make(1095, R, "U12"), Make(1096, R, "U13"), Make(1097, R, "U23")});
  Dialog(Atom_Dialog, "Atoms...",
         {Make(1069, LB, "Atoms"), Make(1070, P, "Insert"), Make(1071, P, "Delete"),
          Tab(1072, {Atom_General_Page, Atom_Display_Page, Atom_Thermal_Page})});

  // The order of the lattice letters has to match the string in Refresh_Lattice_Type, which turns
  // a position in that string into an entry of this list.
  Dialog(Magnetic_Phase_Dialog, "Magnetic phase...",
         {Options(1110, "Lattice type", {"P", "A", "B", "C", "I", "R", "F"}), Make(1113, LB, "Propagation vectors"),
          Make(1112, P, "Delete"), Make(1117, R, "kx", 0, 0, 1, "(f10.4)"), Make(1118, R, "ky", 0, 0, 1, "(f10.4)"),
          Make(1119, R, "kz", 0, 0, 1, "(f10.4)"), Make(1120, P, "Insert")});

  kit::Control by_symbol = Make(1144, RA, "Symbol");
  Dialog(Bond_General_Page, "General",
         {Make(1143, L, "Connect by ..."), by_symbol, Make(1145, RA, "Label"), Make(1168, S, "Atom 1"),
          Make(1169, S, "Atom 2"), Make(1149, RS, "Min distance", 0, 20, 0.1, "(f8.4)"),
          Make(1150, RS, "Max distance", 0, 20, 0.1, "(f8.4)")});
  Dialog(Bond_Display_Page, "Display",
         {Make(1154, C, "Show bond"), Make(1156, RS, "Radius", 0, 10, 0.1, "(f8.4)"), Make(1157, RA, "From atoms"),
          Make(1158, RA, "User defined"), Make(1159, L, "Red"), Make(1163, T, "Red"), Make(1160, L, "Green"),
          Make(1164, T, "Green"), Make(1161, L, "Blue"), Make(1165, T, "Blue"), Make(1162, L, "Transparency"),
          Make(1166, T, "Transparency")});
  Dialog(Bond_Dialog, "Bonds...",
         {Make(1139, LB, "Bonds"), Make(1142, P, "Insert"), Make(1140, P, "Delete"),
          Tab(1141, {Bond_General_Page, Bond_Display_Page})});

  // The shininess bar ends at 128, the largest exponent OpenGL accepts for a material. The colour
  // bars keep the default range of 0 to 100.
  Dialog(Graphics_Dialog, "Graphics...",
         {Make(1171, T, "Graphic quality", 0, 60), Make(1175, T, "Shininess", 0, 128), Make(1181, T, "Red"),
          Make(1182, T, "Green"), Make(1183, T, "Blue")});
  Dialog(Lamp_Dialog, "Lamp...",
         {Make(1189, RS, "X", -100, 100, 1, "(f8.2)"), Make(1190, RS, "Y", -100, 100, 1, "(f8.2)"),
          Make(1191, RS, "Z", -100, 100, 1, "(f8.2)"), Make(1196, T, "Red"), Make(1197, T, "Green"),
          Make(1198, T, "Blue"), Make(kit::Id_OK, P, "OK")});
  // Shown, not applied: the axes keep what the cell set.
  kit::Control rgb = Make(1066, RA, "RGB");
  Dialog(Axes_Dialog, "Axes...",
         {Make(1041, RS, "x", -50, 50, 0.1, "(f8.2)"), Make(1043, RS, "y", -50, 50, 0.1, "(f8.2)"),
          Make(1062, RS, "z", -50, 50, 0.1, "(f8.2)"), Make(1064, C, "Show labels"), rgb, Make(1067, RA, "Single"),
          Make(1068, P, "Change")});
  // Neither filled nor handled.
  Dialog(Magnetic_Operator_Dialog, "Magnetic symmetry operators ...",
         {Make(1127, LB, "SYMM"), Make(1130, S, "SYMM"), Make(1131, P, "Insert"), Make(1132, P, "Delete"),
          Make(1134, LB, "MSYM"), Make(1136, S, "MSYM"), Make(1137, P, "Insert"), Make(1138, P, "Delete")});
  Dialog(About_Dialog, "About...",
         {Make(1200, L, "Orrimex Ver-2.0"), Make(1201, L, "3-D viewer of crystal and magnetic structures"),
          Make(kit::Id_OK, P, "OK")});
  // The values of these bars go undivided to the setters in Dialog_Field_Changed; no scaling by
  // 100 is done in this code, unlike for colours.
  Dialog(Moment_Dialog, "Magnetic moment...",
         {Make(1202, T, "Arrow length"), Make(1203, T, "Arrow width"), Make(1207, T, "Moment radius")});
}

// Has to follow Register_Viewer_Dialogs, which defines the numbers loaded here. The five tab pages
// are not in the loop; the tab controls of the atom and bond dialogs name them.
void Load_Viewer_Dialogs() {
  for (int d : {Symmetry_Dialog, Box_Dialog, Cell_Dialog, About_Dialog, Axes_Dialog, Atom_Dialog, Bond_Dialog,
                Magnetic_Phase_Dialog, Magnetic_Operator_Dialog, Graphics_Dialog, Lamp_Dialog, Moment_Dialog})
    kit::WDialogLoad(d);
  Back_To_Panel();
}

// Opens the dialog modeless, so the event loop goes on and the scene is redrawn while the dialog
// is up. Steps for spinners on a tab page are set after selecting that page, since it is a
// different dialog from the one just shown.
void Show_Viewer_Dialog(int dialog) {
  kit::WDialogSelect(dialog);
  if (dialog == Box_Dialog)
    for (int f : {1015, 1017, 1019, 1021, 1023, 1025}) kit::WDialogSpinnerStep(f, 0.1, 0.5);
  kit::WDialogShow(-1, -1, 0, kit::Modeless);
  if (dialog == Atom_Dialog) {
    kit::WDialogSelect(Atom_Display_Page);
    kit::WDialogSpinnerStep(1103, 0.1, 0.5);
  }
  if (dialog == Bond_Dialog) {
    kit::WDialogSelect(Bond_Display_Page);
    kit::WDialogSpinnerStep(1156, 0.1, 0.3);
  }
  Back_To_Panel();
}

// Applies what a dialog collects as a whole. The symbol and the cell are taken only here, while
// the box and the lamp position also follow each field change. A dialog without a case just gives
// the selection back to the panel.
void Dialog_OK(int dialog) {
  switch (dialog) {
    case Symmetry_Dialog: {
      Symmetry_Radios();
      kit::WDialogSelect(Symmetry_Dialog);
      std::string symbol;
      kit::WDialogGetString(1008, symbol);
      // A blank symbol leaves the group alone. After a change the group is read back, so the
      // fields show what the scene made of the symbol, and the atom page is filled again because
      // an atom's multiplicity depends on the group.
      if (!qs::Trim_Right(symbol).empty()) {
        Set_Group_From_Symbol(qs::Trim_Right(symbol));
        Refresh_Symmetry();
        Refresh_Atom_Page();
      }
      break;
    }
    case Box_Dialog: Apply_Box_Fields(); break;
    case Cell_Dialog: {
      kit::WDialogSelect(Cell_Dialog);
      Set_Cell(Get_Real(1029), Get_Real(1031), Get_Real(1033), Get_Real(1035), Get_Real(1037), Get_Real(1039));
      break;
    }
    case Lamp_Dialog: {
      kit::WDialogSelect(Lamp_Dialog);
      // This sets the fourth component to 0, while a change of one coordinate in
      // Dialog_Field_Changed leaves it as it stands.
      Lamp_Position = {Get_Real(1189), Get_Real(1190), Get_Real(1191), 0};
      break;
    }
    default: break;
  }
  Back_To_Panel();
}

// Applies a field as soon as it changes. Fields on tab pages are looked for under the dialog that
// holds the tabs, so 1101 of the display page is handled under Atom_Dialog. The selected atom is
// read ahead of the switch because Selected moves the kit to the outer dialog.
void Dialog_Field_Changed(int dialog, int field) {
  const int atom = dialog == Atom_Dialog ? Selected(Atom_Dialog, 1069) : 0;
  switch (dialog) {
    case Symmetry_Dialog: Symmetry_Radios(); break;
    case Box_Dialog: Apply_Box_Fields(); break;
    case Atom_Dialog: {
      // The check box, the radius and the colour bars read below are on this page, and Selected
      // has just left the outer dialog selected.
      kit::WDialogSelect(Atom_Display_Page);
      // Each branch fills in the one member its field stands for before the atom is modified.
      Atom_Changes changes;
      if (field == 1069) {
        if (atom != Shown_Atom) Refresh_Atom_Page();
      } else if (field == 1101) {
        int shown = 0;
        kit::WDialogGetCheckBox(1101, shown);
        changes.hidden = shown == 0;
        Modify_Atom(atom, changes);
      } else if (field == 1103) {
        changes.radius = Get_Real(1103);
        Modify_Atom(atom, changes);
      } else if (field == 1124 || field == 1125 || field == 1126 || field == 1105) {
        // The colour is passed whole, so moving one bar reads all four. Bars at 50, 25, 0 and 100
        // give 0.5, 0.25, 0 and 1.
        changes.colour = Colour{Get_Track(1124) / 100.0f, Get_Track(1125) / 100.0f, Get_Track(1126) / 100.0f,
                                Get_Track(1105) / 100.0f};
        Modify_Atom(atom, changes);
      } else if (field == 1107) {
        // The page is filled again after the change, so that the disabled bars show the colour the
        // atom now has.
        changes.colour_from_table = true;
        Modify_Atom(atom, changes);
        Colour_Fields_State(Atom_Colour_Fields, false);
        Refresh_Atom_Page();
      } else if (field == 1108) {
        // This only frees the bars; the atom keeps its colour until one of them is moved.
        Colour_Fields_State(Atom_Colour_Fields, true);
      }
      break;
    }
    case Magnetic_Phase_Dialog:
      if (field == 1113 && Magnetic_Setup) {
        const int k = Selected(Magnetic_Phase_Dialog, 1113);
        const auto& v = Magnetic_Setup->propagation_vectors;
        // The selection is recorded even when it is the entry for a new vector, which lies one
        // past the vectors. The number fields are then left alone, so picking vector 1 and then
        // that last entry keeps the components of vector 1 as the start of a new one.
        const bool moved = k != Shown_Vector;
        Shown_Vector = k;
        if (moved && k >= 1 && k <= static_cast<int>(v.size())) {
          for (int i = 0; i < 3; ++i) kit::WDialogPutReal(1117 + i, v[k - 1][i], "(f10.4)");
        }
      }
      break;
    case Bond_Dialog:
      // The other bond fields take effect through Bond_Dialog_Insert, so nothing but a new
      // selection in the list is acted on here.
      if (field == 1139 && Selected(Bond_Dialog, 1139) != Shown_Bond) Refresh_Bond_Page();
      break;
    case Graphics_Dialog:
      kit::WDialogSelect(Graphics_Dialog);
      if (field == 1171) Set_Graphic_Quality(Get_Track(1171));
      if (field == 1175) Shininess = Get_Track(1175);
      // The field number gives the colour index: 1182 - 1181 = 1, green. The range test keeps the
      // index within 0 to 2, and the lamp fields below work the same way.
      if (field >= 1181 && field <= 1183) Specular_Colour[field - 1181] = Get_Track(field) / 100.0f;
      break;
    case Lamp_Dialog:
      kit::WDialogSelect(Lamp_Dialog);
      if (field >= 1189 && field <= 1191) Lamp_Position[field - 1189] = Get_Real(field);
      if (field >= 1196 && field <= 1198) Lamp_Diffuse[field - 1196] = Get_Track(field) / 100.0f;
      break;
    case Moment_Dialog: {
      kit::WDialogSelect(Moment_Dialog);
      if (field == 1202) Set_Arrow_Length(Get_Track(1202));
      if (field == 1203) Set_Arrow_Width(Get_Track(1203));
      if (field == 1207) Set_Moment_Radius(Get_Track(1207));
      break;
    }
    default: break;
  }
  Back_To_Panel();
}

bool Dialog_Button(int dialog, int button) {
  // The Delete buttons of the atom page and of the magnetic-phase dialog share one number: the
  // dialog tells them apart.
  if (dialog == Atom_Dialog && (button == 1071 || button == 1112)) {
    Atom_Dialog_Delete();
  } else if (dialog == Atom_Dialog && button == 1070) {
    Atom_Dialog_Insert();
  } else if (dialog == Magnetic_Phase_Dialog && button == 1120) {
    K_Vector_Dialog_Insert();
  } else if (dialog == Magnetic_Phase_Dialog && button == 1112) {
    K_Vector_Dialog_Delete();
  } else if (dialog == Bond_Dialog && button == 1142) {
    Bond_Dialog_Insert();
  } else if (dialog == Bond_Dialog && button == 1140) {
    Bond_Dialog_Delete();
  } else {
    // Nothing has been selected up to this point, so an unknown button leaves the kit's selected
    // dialog as it was.
    return false;
  }
  Back_To_Panel();
  return true;
}

// Adds an atom when the selection lies outside the scene's atoms and otherwise changes the
// selected one: with five atoms, selections 0 and 6 add, and 3 modifies. Both pages are read
// before the scene is touched, because the refresh at the end overwrites their fields.
void Atom_Dialog_Insert() {
  const int selected = Selected(Atom_Dialog, 1069);
  kit::WDialogSelect(Atom_General_Page);
  std::string label, symbol;
  kit::WDialogGetString(1080, label);
  kit::WDialogGetString(1081, symbol);
  const Vec3f x{Get_Real(1082), Get_Real(1083), Get_Real(1084)};
  kit::WDialogSelect(Atom_Display_Page);
  const float radius = Get_Real(1103);
  int shown = 1, from_table = 1;
  kit::WDialogGetCheckBox(1101, shown);
  kit::WDialogGetRadioButton(1107, from_table);
  // Labels are fitted to 10 characters and symbols to 2, and trailing blanks are trimmed again
  // before either is passed on.
  label = qs::Fit_Text(qs::Trim_Right(label), 10);
  symbol = qs::Fit_Text(qs::Trim_Right(symbol), 2);
  if (selected < 1 || selected > static_cast<int>(Scene_Atoms.size())) {
    Add_Atom(qs::Trim_Right(label), qs::Trim_Right(symbol), x, radius, shown == 0);
  } else {
    // The Show atom box is not passed on for an existing atom, because Dialog_Field_Changed
    // applies it when it is clicked.
    Atom_Changes changes;
    changes.label = std::string(qs::Trim_Right(label));
    changes.species = std::string(qs::Trim_Right(symbol));
    changes.position = x;
    changes.radius = radius;
    changes.colour_from_table = from_table == 1;
    Modify_Atom(selected, changes);
  }
  Refresh_Atom_List();
}

// The list is rebuilt even when nothing was selected; after a deletion this brings its positions
// back in line with the scene's atoms.
void Atom_Dialog_Delete() {
  const int selected = Selected(Atom_Dialog, 1069);
  if (selected >= 1) Delete_Atom(selected);
  Refresh_Atom_List();
}

// Reads both pages before adding anything, since Refresh_Bond_List fills them afresh. Position 1
// of the radio buttons joins atoms by species, and the other position joins them by label.
void Bond_Dialog_Insert() {
  const int selected = Selected(Bond_Dialog, 1139);
  kit::WDialogSelect(Bond_Display_Page);
  const float radius = Get_Real(1156);
  int shown = 1;
  kit::WDialogGetCheckBox(1154, shown);
  kit::WDialogSelect(Bond_General_Page);
  std::string a, b;
  kit::WDialogGetString(1168, a);
  kit::WDialogGetString(1169, b);
  const float dmin = Get_Real(1149), dmax = Get_Real(1150);
  int by = 1;
  kit::WDialogGetRadioButton(1144, by);
  // Trimmed after fitting, because the test below compares with trimmed names: leftover padding
  // would make an equal rule look different and let it be added twice.
  a = std::string(qs::Trim_Right(qs::Fit_Text(a, 10)));
  b = std::string(qs::Trim_Right(qs::Fit_Text(b, 10)));
  // An existing rule is not changed here: with one selected, Insert adds the rule the pages
  // describe, unless they still show the selected one (which would only repeat it).
  if (selected >= 1 && selected <= static_cast<int>(Scene_Bonds.size())) {
    const Bond_Properties now = Get_Bond_Properties(selected);
    // The pages show four decimals, which can be off from the stored value by half a unit of the
    // last one. A stored 1.23456 is shown as 1.2346, a difference of 0.00004, and still counts as
    // equal.
    const auto near = [](float x, float y) { return std::fabs(x - y) <= 5e-5f; };
    if (qs::Trim_Right(now.first_name) == a && qs::Trim_Right(now.second_name) == b && now.by_species == (by == 1) &&
        near(now.minimum, dmin) && near(now.maximum, dmax) && near(now.radius, radius) && now.hidden == (shown == 0))
      return;
  }
  if (by == 1) {
    Add_Bond_By_Species(a, b, dmin, dmax, radius, shown == 0);
  } else {
    Add_Bond_By_Labels(a, b, dmin, dmax, radius, shown == 0);
  }
  Refresh_Bond_List();
}

void Bond_Dialog_Delete() {
  const int selected = Selected(Bond_Dialog, 1139);
  if (selected >= 1) Delete_Bond(selected);
  Refresh_Bond_List();
}

// A selection within the vectors replaces that vector, and one outside them adds. With two vectors
// the list has three entries, and choosing the third gives 3 > 2, so the vector is added. Without
// a magnetic setup nk is 0 and the vector is added whatever is selected.
void K_Vector_Dialog_Insert() {
  const int selected = Selected(Magnetic_Phase_Dialog, 1113);
  const Vec3f k{Get_Real(1117), Get_Real(1118), Get_Real(1119)};
  const int nk = Magnetic_Setup ? static_cast<int>(Magnetic_Setup->propagation_vectors.size()) : 0;
  if (selected < 1 || selected > nk) {
    Add_K_Vector(k);
  } else {
    Replace_K_Vector(selected, k);
  }
  Refresh_K_Vector_List();
}

// The upper bound is needed because the last entry of the list is not a vector: Delete with that
// entry chosen removes nothing.
void K_Vector_Dialog_Delete() {
  const int selected = Selected(Magnetic_Phase_Dialog, 1113);
  const int nk = Magnetic_Setup ? static_cast<int>(Magnetic_Setup->propagation_vectors.size()) : 0;
  if (selected >= 1 && selected <= nk) Delete_K_Vector(selected);
  Refresh_K_Vector_List();
}

// Puts the selection one before the last entry. A count of 1 gives 0, which is no selection, and
// Refresh_Atom_Page then asks for the data one past the atoms.
void Refresh_Atom_List() {
  int count = 0;
  std::vector<std::string> names;
  Get_Atom_Names(count, names);
  kit::WDialogSelect(Atom_Dialog);
  kit::WDialogPutMenu(1069, names, count, count - 1);
  Refresh_Atom_Page();
}

// Recording the selection here means that a change report for the same entry does not fill the
// pages again over typed values. With nothing selected the number asked for is one past the atoms:
// 5 when the scene has 4.
void Refresh_Atom_Page() {
  const int selected = Selected(Atom_Dialog, 1069);
  Shown_Atom = selected;
  const Atom_Data a = Get_Atom_Data(selected >= 1 ? selected : static_cast<int>(Scene_Atoms.size()) + 1);
  kit::WDialogSelect(Atom_General_Page);
  kit::WDialogPutString(1080, a.label);
  kit::WDialogPutString(1081, a.species);
  for (int i = 0; i < 3; ++i) kit::WDialogPutReal(1082 + i, a.position[i], "(f10.4)");
  kit::WDialogPutInteger(1085, a.multiplicity);
  kit::WDialogSelect(Atom_Display_Page);
  kit::WDialogPutCheckBox(1101, a.hidden ? 0 : 1);
  kit::WDialogPutReal(1103, a.radius, "(f8.4)");
  kit::WDialogPutTrackbar(1124, Component(a.colour[0]));
  kit::WDialogPutTrackbar(1125, Component(a.colour[1]));
  kit::WDialogPutTrackbar(1126, Component(a.colour[2]));
  kit::WDialogPutTrackbar(1105, Component(a.colour[3]));
  kit::WDialogPutRadioButton(a.colour_from_table ? 1107 : 1108);
  Colour_Fields_State(Atom_Colour_Fields, !a.colour_from_table);
}

void Refresh_Bond_List() {
  int count = 0;
  std::vector<std::string> entries;
  Get_Bond_Entries(count, entries);
  kit::WDialogSelect(Bond_Dialog);
  kit::WDialogPutMenu(1139, entries, count, count - 1);
  Refresh_Bond_Page();
}

// Works like Refresh_Atom_Page: it records the rule shown, and with no selection it asks for the
// properties one past the last rule.
void Refresh_Bond_Page() {
  const int selected = Selected(Bond_Dialog, 1139);
  Shown_Bond = selected;
  const Bond_Properties b = Get_Bond_Properties(selected >= 1 ? selected : static_cast<int>(Scene_Bonds.size()) + 1);
  kit::WDialogSelect(Bond_General_Page);
  kit::WDialogPutRadioButton(b.by_species ? 1144 : 1145);
  kit::WDialogPutString(1168, qs::Trim_Right(b.first_name));
  kit::WDialogPutString(1169, qs::Trim_Right(b.second_name));
  kit::WDialogPutReal(1149, b.minimum, "(f8.4)");
  kit::WDialogPutReal(1150, b.maximum, "(f8.4)");
  kit::WDialogSelect(Bond_Display_Page);
  kit::WDialogPutCheckBox(1154, b.hidden ? 0 : 1);
  kit::WDialogPutReal(1156, b.radius, "(f8.4)");
  // Runs over the bars 1163 to 1166 in the order of the colour's components: red, green, blue,
  // transparency.
  for (int i = 0; i < 4; ++i) kit::WDialogPutTrackbar(1163 + i, Component(b.colour[i]));
  kit::WDialogPutRadioButton(b.own_colour ? 1158 : 1157);
  Colour_Fields_State(Bond_Colour_Fields, b.own_colour);
}

void Refresh_Lattice_Type() {
  kit::WDialogSelect(Magnetic_Phase_Dialog);
  if (Magnetic_Setup) {
    const std::string letters = "PABCIRF";
    const std::size_t p = letters.find(Magnetic_Setup->lattice_symbol);
    if (p != std::string::npos) kit::WDialogPutOption(1110, static_cast<int>(p) + 1);
  }
  Refresh_K_Vector_List();
}

// The list is never empty: the entry for a new vector closes it and is the one selected, so Insert
// adds unless the user picks an existing vector first.
void Refresh_K_Vector_List() {
  std::vector<std::string> entries;
  if (Magnetic_Setup) {
    int n = 0;
    for (const auto& k : Magnetic_Setup->propagation_vectors)
      entries.push_back(quellix::system::Write_Format("(i2,a,3f7.3)", ++n, "- ", k[0], k[1], k[2]));
  }
  entries.emplace_back("-New k vector-");
  kit::WDialogSelect(Magnetic_Phase_Dialog);
  kit::WDialogPutMenu(1113, entries, static_cast<int>(entries.size()), static_cast<int>(entries.size()));
  // Recorded here because the number fields are not refilled; they keep their contents. Choosing a
  // vector next then counts as a move and fills them.
  Shown_Vector = static_cast<int>(entries.size());
}

// Copies the scene into the dialogs after it was read or emptied. When the scene has no cell or no
// box, the fields of that dialog keep their old values.
void Refresh_All_Dialogs() {
  kit::WDialogSelect(View_Panel);
  kit::WDialogPutString(Panel_Status, Viewer_State.file_name);
  Refresh_Symmetry();
  if (Scene_Cell) {
    kit::WDialogSelect(Cell_Dialog);
    const float v[6] = {Scene_Cell->a,     Scene_Cell->b,    Scene_Cell->c,
                        Scene_Cell->alpha, Scene_Cell->beta, Scene_Cell->gamma};
    for (int k = 0; k < 6; ++k) kit::WDialogPutReal(1029 + 2 * k, v[k], "(f10.4)");
  }
  if (Scene_Box) {
    kit::WDialogSelect(Box_Dialog);
    for (int k = 0; k < 6; ++k) kit::WDialogPutReal(1015 + 2 * k, (*Scene_Box)[k], "(f7.2)");
  }
  Refresh_Atom_List();
  Refresh_Bond_List();
  Refresh_Lattice_Type();
  kit::WDialogSelect(Graphics_Dialog);
  kit::WDialogPutTrackbar(1171, Graphic_Settings.sphere_resolution);
  kit::WDialogPutTrackbar(1175, Shininess);
  for (int i = 0; i < 3; ++i) kit::WDialogPutTrackbar(1181 + i, Component(Specular_Colour[i]));
  kit::WDialogSelect(Lamp_Dialog);
  for (int i = 0; i < 3; ++i) {
    kit::WDialogPutReal(1189 + i, Lamp_Position[i], "(f8.2)");
    kit::WDialogPutTrackbar(1196 + i, Component(Lamp_Diffuse[i]));
  }
  kit::WDialogSelect(Moment_Dialog);
  kit::WDialogPutTrackbar(1203, static_cast<int>(100 * Graphic_Settings.head_radius));
  // The length bar runs against the shaft: it shows what the shaft leaves of a length of 1, so a
  // shaft of 0.75 puts the bar at 25. The other two bars show a radius times 100.
  kit::WDialogPutTrackbar(1202, static_cast<int>(100 * (1 - Graphic_Settings.shaft_length)));
  kit::WDialogPutTrackbar(1207, static_cast<int>(100 * Graphic_Settings.shaft_radius));
  Back_To_Panel();
}

}  // namespace orrimex
