// The resource tables of the graphic Fourier program, registered with the kit at start-up.
#include "lunmaris_resources.h"

#include "kit_types.h"
#include "resources.h"

namespace lunmaris::window {

namespace {

// Builds the menu, the tool bars and two plain dialogs as tables and hands them to the kit by
// number. Item, Bar and Button are shorthands that keep the tables readable, and
// Register_Lunmaris_Resources fills and registers them in one pass. Nothing is shown here:
// Open_Main_Window later names the main menu and tool bar, and Run_And_Show and Show_About load
// the dialogs, so registration has to come before all of them.
kit::Menu_Entry Item(int id, const char* caption, const char* hint = "") { return {id, caption, hint, {}, false}; }
// A separator carries no command number of its own, so it cannot be enabled or disabled through
// Set_Enabled.
kit::Menu_Entry Bar() {
  kit::Menu_Entry e;
  e.Separator = true;
  return e;
}
// Command number 0 with empty texts stands between groups of buttons. Checkable is for buttons
// that show an on or off state, such as the contour modes.
kit::Tool_Button Button(int id, const char* caption, const char* tip, bool checkable = false) {
  return {id, caption, tip, "", checkable};
}

}  // namespace

// Called once from Lunmaris_Main, after Kit_Init and before the main window is opened.
void Register_Lunmaris_Resources() {
  kit::Menu_Resource menu;
  menu.Id = Main_Menu;
  // Entries with a list are drop-down menus, and their own numbers let Set_Enabled switch a whole
  // menu such as Edit. Plot and Quit have no list and act directly from the bar. The entries under
  // Edit must agree with the page table in Edit_Command.
  menu.Entries = {
      {Cmd_File,
       "&File",
       "",
       {Item(Cmd_New, "&New", "Interactive Input Data"), Item(Cmd_Open, "&Open", "Open an Input Data File"), Bar(),
        Item(Cmd_Save, "&Save", "Save the Current Data in a File"), Bar(), Item(Cmd_Print_File, "Print &File"), Bar(),
        Item(Cmd_Exit, "E&xit")}},
      {Cmd_Edit,
       "&Edit",
       "",
       {Item(Cmd_Title, "&Title"), Item(Cmd_Data_Files, "Data Files"), Bar(), Item(Cmd_Cell, "&Cell Parameters"),
        Item(Cmd_Space_Group, "&Space Group"), Bar(), Item(Cmd_Atoms, "&Atoms"), Item(Cmd_List, "&List Informations"),
        Bar(), Item(Cmd_Fourier_Procedure, "&Fourier Procedure"), Item(Cmd_Reflections, "&Reflections"), Bar(),
        Item(Cmd_Scan_Peaks, "Scan &Peaks")}},
      {Cmd_Calculations,
       "&Calculations",
       "",
       {Item(Cmd_Fourier_Program, "Fourier Program", "Fourier Calculations"), Bar(),
        Item(Cmd_Output_Fourier, "Output Fourier", "View the Fourier Calculations Output")}},
      Item(Cmd_Plot, "&Plot", "Plot the Fourier Maps"),
      {Cmd_Help_Menu, "&Help", "", {Item(Cmd_Help, "H&elp", "Help File"), Item(Cmd_About, "&About...")}},
      Item(Cmd_Quit, "&Quit", "Exit of the Graphic Part"),
  };
  kit::Register_Menu(menu);

  // The buttons reuse the numbers of the menu commands, so one case in Lunmaris_Main serves both
  // and a state set by number names the same command.
  kit::Register_Toolbar(
      {Main_Toolbar,
       {Button(Cmd_New, "New", "Interactive Input Data"), Button(Cmd_Open, "Open", "Open an Input Data File"),
        Button(Cmd_Save, "Save", "Save the Current Data in a File"), Button(0, "", ""),
        Button(Cmd_Fourier_Program, "Fourier", "Fourier Calculations"),
        Button(Cmd_Output_Fourier, "Output", "View the Fourier Calculations Output"), Button(0, "", ""),
        Button(Cmd_Plot, "Plot", "Plot the Fourier Maps"), Button(0, "", ""), Button(Cmd_Help, "Help", "Help File"),
        Button(0, "", ""), Button(Cmd_Quit, "Quit", "Exit of the Graphic Part")}});
  // The four drawing modes, the pointer and the atoms are checkable because they stay on; the
  // other buttons carry out a single action.
  kit::Register_Toolbar({Map_Toolbar_1,
                         {Button(Cmd_Contour_2D, "C2D", "Contour 2D", true),
                          Button(Cmd_Filled_2D, "F2D", "Fill Contour 2D", true),
                          Button(Cmd_Contour_3D, "C3D", "Contour 3D", true),
                          Button(Cmd_Isosurface, "Iso", "Isosurface", true),
                          Button(0, "", ""),
                          Button(Cmd_Direction, "XYZ", "X, Y, Z Perspective"),
                          Button(Cmd_Layer_Up, "+1", "Actual Layer +1"),
                          Button(Cmd_Layer_Down, "-1", "Actual Layer -1"),
                          Button(Cmd_Add_Layers, "Add", "Adding layers to one"),
                          Button(Cmd_Animate, "Anim", "Simulation Show"),
                          Button(0, "", ""),
                          Button(Cmd_Pointer, "Ptr", "Active the Pointer", true),
                          Button(Cmd_Peaks, "Atm", "Active the Atoms Representation", true),
                          Button(0, "", ""),
                          Button(Cmd_Print_View, "Prt", "Print the actual view"),
                          Button(Cmd_Metafile, "WMF", "Create a Windows Metafile of the actual vision"),
                          Button(Cmd_PostScript, "PS", "Create a Postscript File of the actual vision"),
                          Button(Cmd_Ascii, "ASC", "Create an ASCII File of the actual vision"),
                          Button(0, "", ""),
                          Button(Cmd_Reset, "Init", "Initialize all graphics parameters"),
                          Button(0, "", ""),
                          Button(Cmd_Leave_Map, "Exit", "Exit on Graphics part")}});
  // Only the legend is a switch here.
  kit::Register_Toolbar(
      {Map_Toolbar_2,
       {Button(Cmd_Limits, "Lim", "Limits of the Fourier Map"), Button(Cmd_Plane, "Pln", "Defining a Plane"),
        Button(Cmd_Levels, "Lev", "Defining Levels on Maps"),
        Button(Cmd_Perspective, "Per", "Defining Perspective of Graphics"), Button(0, "", ""),
        Button(Cmd_Legend, "Leg", "On/OFF Legends", true), Button(0, "", ""),
        Button(Cmd_Background, "Bkg", "Background colours"), Button(Cmd_Foreground, "Fgd", "Foreground Colours")}});

  // The notice has no button, so the user gets no control to end it with; Run_And_Show unloads it
  // when the work is over.
  kit::Dialog_Resource running;
  running.Id = Running_Dialog;
  running.Caption = "Lunmaris Program";
  running.Controls = {{1, kit::Control_Kind::Label, "Fourier Program is running..."}};
  kit::Register_Dialog(running);

  kit::Dialog_Resource about;
  about.Id = About_Dialog;
  about.Caption = "Lunmaris Program";
  // Version and date are string fields with their own numbers because Show_About fills them after
  // loading. The group box is never addressed and can do with 0.
  kit::Control version{About_Version_Field, kit::Control_Kind::String, "Lunmaris Program"};
  kit::Control date{About_Date_Field, kit::Control_Kind::String, ""};
  kit::Control authors{0, kit::Control_Kind::Group_Box, "Authors"};
  kit::Control ok{kit::Id_OK, kit::Control_Kind::Push_Button, "OK"};
  about.Controls = {version, date, authors, ok};
  kit::Register_Dialog(about);
}

}  // namespace lunmaris::window
