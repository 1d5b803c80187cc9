// The resources of the 3-D viewer's window: menu, the two tool bars and the view panel.
#pragma once

namespace orrimex {

// Menu, tool bars and dialogs are registered through separate kit calls, each under its id from
// this group.
inline constexpr int Viewer_Menu = 30001;
inline constexpr int File_Toolbar = 30102;
inline constexpr int View_Toolbar = 30101;
inline constexpr int View_Panel = 101;

// The view panel's controls.
inline constexpr int Panel_Rotate = 1002, Panel_Zoom = 1003, Panel_Pan = 1004, Panel_Reset_Pan = 1005,
                     Panel_Status = 1006, Panel_Continuous = 1208;

// Commands.
enum Viewer_Command {
  // Values are explicit, so reordering the enumerators changes nothing, but a new one needs a
  // number that is free here and among the popup ids of the menu.
  Cmd_New = 40002,
  Cmd_Open = 40003,
  Cmd_Save = 40004,
  Cmd_Save_As = 40005,
  Cmd_Close = 40006,
  Cmd_Exit = 40007,
  Cmd_About = 40009,
  Cmd_K_Vectors = 40012,
  Cmd_Symmetry = 40013,
  Cmd_Moment_Options = 40014,
  Cmd_Atoms = 40015,
  Cmd_Bonds = 40016,
  Cmd_List_Moments = 40017,
  Cmd_Polyhedra = 40018,
  Cmd_Magnetic_Operators = 40019,
  Cmd_Magnetic_Atoms = 40020,
  Cmd_Lattice = 40021,
  Cmd_Axes_Dialog = 40023,
  Cmd_Manual = 40024,
  Cmd_Box = 40025,
  Cmd_Lamp = 40026,
  Cmd_Export = 40028,
  Cmd_Graphics = 40029,
  Cmd_Multiple_Cells = 40102,
  Cmd_Cell_Colour = 40101,
  Cmd_Hide_Cell = 40103,
  Cmd_Single_Cell = 40104,
  Cmd_Show_Axes = 40105,
  Cmd_Hide_Atoms = 40106,
  Cmd_Hide_Axes = 40107,
  Cmd_Background = 40108,
  Cmd_Hide_Bonds = 40109,
  Cmd_Show_Atoms = 40110,
  Cmd_Hide_H = 40111,
  Cmd_Show_Bonds = 40112,
  Cmd_Show_Moments = 40113,
  Cmd_Hide_Moments = 40114,
  // The file bar's ids are not one unbroken range: Cmd_Show_H, a view command, holds 40116 between
  // 40115 and 40117, so a range test would catch it too.
  Cmd_New_File = 40115,
  Cmd_Show_H = 40116,
  Cmd_Open_File = 40117,
  Cmd_Reload = 40118,
  Cmd_Save_File = 40119,
  Cmd_Save_As_File = 40120,
  Cmd_Edit = 40121,
};

void Register_Viewer_Resources();

}  // namespace orrimex
