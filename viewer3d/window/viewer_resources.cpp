/*
 * Describes the viewer window's menu, two tool bars, view panel and a small title dialog as plain
 * kit records and registers each with the kit under its id. The helpers in the unnamed namespace
 * fill one record apiece, and the public function nests their results into whole resources.
 * Command ids come from the Viewer_Command enumeration, so an entry is tied to its action by
 * number and not by its caption.
 */
#include "viewer_resources.h"

#include "resources.h"

namespace orrimex {

namespace {

// A leaf entry: its list of children is empty. The values are positional, so they must keep the
// order in which kit::Menu_Entry declares its fields.
kit::Menu_Entry Item(int id, const char* caption, const char* hint = "") { return {id, caption, hint, {}, false}; }
// Takes the children by value and moves them into the entry, so popups can be nested by writing
// one call inside another.
kit::Menu_Entry Popup(int id, const char* caption, std::vector<kit::Menu_Entry> entries) {
  return {id, caption, "", std::move(entries), false};
}
// The tip is passed twice, filling two text fields of the button with the same words.
kit::Tool_Button Button(int id, const char* tip) { return {id, tip, tip, "", false}; }
// Sets three fields and leaves the rest of the control at the kit's defaults.
kit::Control Make(int id, kit::Control_Kind kind, const char* caption) {
  kit::Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = caption;
  return c;
}

}  // namespace

void Register_Viewer_Resources() {
  kit::Menu_Resource menu;
  menu.Id = Viewer_Menu;
  // The popups' own ids, 40050 to 40055, are literals lying between the two ranges of
  // Viewer_Command; a new command must not reuse them.
  menu.Entries = {
      Popup(40050, "&File",
            {Item(Cmd_New, "&New"), Item(Cmd_Open, "&Open"), Item(Cmd_Close, "&Close"), Item(Cmd_Save, "&Save"),
             Item(Cmd_Save_As, "S&ave as"), Item(Cmd_Export, "Export Graphics"), Item(Cmd_Exit, "E&xit")}),
      Popup(40051, "Crystal Structure",
            {Item(Cmd_Symmetry, "Symmetry"), Item(Cmd_Lattice, "Lattice parameters"), Item(Cmd_Atoms, "Atoms"),
             Item(Cmd_Bonds, "Bonds"), Item(Cmd_Polyhedra, "Polyhedra")}),
      Popup(40052, "Magnetic structure",
            {Item(Cmd_K_Vectors, "Lattice and K vectors"), Item(Cmd_Magnetic_Operators, "Magnetic Operators"),
             Item(Cmd_Magnetic_Atoms, "Magnetic atoms"), Item(Cmd_List_Moments, "List magnetic moments")}),
      Popup(40053, "Options",
            {Popup(40054, "General", {Item(Cmd_Graphics, "Graphics"), Item(Cmd_Lamp, "Lamp")}),
             Item(Cmd_Box, "Box limits"), Item(Cmd_Axes_Dialog, "Axes"), Item(Cmd_Moment_Options, "Magnetic moment")}),
      Popup(40055, "Help", {Item(Cmd_Manual, "Manual"), Item(Cmd_About, "&About")}),
  };
  kit::Register_Menu(menu);

  // These buttons have ids of their own: New is 40002 in the menu but 40115 here, so code that
  // dispatches by id needs a case for both.
  kit::Register_Toolbar({File_Toolbar,
                         {Button(Cmd_New_File, "New File"), Button(Cmd_Open_File, "Open File"),
                          Button(Cmd_Reload, "Reload File"), Button(Cmd_Save_File, "Save File"),
                          Button(Cmd_Save_As_File, "Save as ..."), Button(Cmd_Edit, "Edit *.orx file")}});
  // A button with default values, placed between groups of related buttons on the view bar.
  const kit::Tool_Button gap{};
  kit::Register_Toolbar({View_Toolbar,
                         {Button(Cmd_Background, "Background color"),
                          gap,
                          Button(Cmd_Hide_Cell, "Hide Cell"),
                          Button(Cmd_Single_Cell, "Display single cell"),
                          Button(Cmd_Multiple_Cells, "Display multiple cells"),
                          Button(Cmd_Cell_Colour, "Change cell color"),
                          gap,
                          Button(Cmd_Hide_Axes, "Hide axes"),
                          Button(Cmd_Show_Axes, "Display axes"),
                          gap,
                          Button(Cmd_Hide_Atoms, "Hide atoms"),
                          Button(Cmd_Show_Atoms, "Display atoms"),
                          Button(Cmd_Show_H, "Display H atoms"),
                          Button(Cmd_Hide_H, "Hide H atoms"),
                          gap,
                          Button(Cmd_Hide_Bonds, "Hide bonds"),
                          Button(Cmd_Show_Bonds, "Display bonds"),
                          gap,
                          Button(Cmd_Hide_Moments, "Hide moments"),
                          Button(Cmd_Show_Moments, "Display moments")}});

  kit::Dialog_Resource panel;
  panel.Id = View_Panel;
  panel.Caption = "";
  // The radio buttons follow the order of mouse_mode 1, 2, 3 in the viewer's state, and their ids
  // 1002 to 1004 rise in step with it.
  panel.Controls = {Make(Panel_Rotate, kit::Control_Kind::Radio, "Rotate"),
                    Make(Panel_Zoom, kit::Control_Kind::Radio, "Zoom"),
                    Make(Panel_Pan, kit::Control_Kind::Radio, "Pan"),
                    Make(Panel_Reset_Pan, kit::Control_Kind::Push_Button, "Reset pan"),
                    Make(Panel_Status, kit::Control_Kind::String, ""),
                    Make(Panel_Continuous, kit::Control_Kind::Check_Box, "Continuous reading")};
  kit::Register_Dialog(panel);

  kit::Dialog_Resource splash;
  // This id and the label's 1199 are written out here and not named in the header, so code that
  // refers to them must repeat the same numbers.
  splash.Id = 119;
  splash.Caption = "Orrimex";
  splash.Controls = {
      Make(1199, kit::Control_Kind::Label, "Orrimex Ver-2.0: 3-D viewer of crystal and magnetic structures")};
  kit::Register_Dialog(splash);
}

}  // namespace orrimex
