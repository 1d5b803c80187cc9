// The declarative resource tables of the window programs: menus, tool bars and dialogs by
// resource number, registered once at start-up and laid out automatically when loaded.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace kit {

// A menu entry; an entry with entries of its own is a pop-up (it has an identifier too, so it
// can be greyed or checked like an item). A separator has identifier 0 and no caption.
struct Menu_Entry {
  int Id = 0;
  std::string Caption;
  std::string Hint;  // status-bar help text while the entry is highlighted
  std::vector<Menu_Entry> Entries;
  bool Separator = false;
};

struct Menu_Resource {
  int Id = 0;
  std::vector<Menu_Entry> Entries;  // the entries of the menu bar
};

// A tool-bar button sends the command number of the menu item it stands for. Icon names a
// picture file (PNG, BMP) or is empty, when the caption is shown instead. Identifier 0 is a gap.
struct Tool_Button {
  int Id = 0;
  std::string Caption;
  std::string Tip;
  std::string Icon;
  bool Checkable = false;
};

struct Toolbar_Resource {
  int Id = 0;
  std::vector<Tool_Button> Buttons;
};

enum class Control_Kind {
  Label,      // static text (its text can be put as a string)
  Group_Box,  // a caption over the controls that follow it
  String,     // one-line text field (multi-line with Multi_Line)
  Integer,    // integer field
  Real,       // real field with an edit format ("(f8.3)")
  Check_Box,
  Radio,        // radio button; consecutive radios form one group, New_Group starts another
  Option_List,  // drop-down list (WDialogPutOption, WDialogPutMenu, WDialogGetMenu)
  List_Box,     // list of entries, one selected
  Push_Button,
  Tab,  // tab control; Pages are the resource numbers of the page dialogs
  Track_Bar,
  Integer_Spinner,
  Real_Spinner,
  Picture,  // picture control; Picture names its built-in picture file
  Progress_Bar,
  Tree_View,
  Grid,
  Colour_Box,  // a swatch whose colour the program sets (WDialogColour)
};

enum class Cell_Kind { String, Integer, Real, Check_Box, Option_List, Integer_Spinner };

struct Grid_Column {
  std::string Header;
  Cell_Kind Kind = Cell_Kind::String;
  int Width = 80;                    // pixels
  std::vector<std::string> Options;  // entries of an option-list column
  std::string Format;                // edit format of a real column
  int Min = 0, Max = 100;            // range of an integer-spinner column
  bool Read_Only = false;
  // A one-line edit dialog for the column's text cells: its first label is the hint each cell
  // shows as its tip and its editor's placeholder, and its first edit field's Max (when above 0)
  // the most characters a cell takes.
  int Template = 0;
};

struct Control {
  int Id = 0;
  Control_Kind Kind = Control_Kind::Label;
  std::string Caption;
  std::vector<std::string> Entries;  // entries of option lists and list boxes
  std::vector<int> Pages;            // page dialogs of a tab control
  double Min = 0, Max = 100, Step = 1;
  std::string Format;                // edit format of a real field or real spinner
  std::vector<Grid_Column> Columns;  // grid columns
  int Rows = 0;                      // initial rows of a grid
  std::string Picture;
  bool Multi_Line = false;
  bool New_Group = false;    // a radio button that starts a new group
  bool Fixed_Pitch = false;  // a text field in a fixed-pitch font (columns line up)
};

// A control of a kind with its caption; for a radio button, whether it starts a new group.
inline Control Control_Of(int id, Control_Kind kind, std::string caption = {}, bool new_group = false) {
  Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = std::move(caption);
  c.New_Group = new_group;
  return c;
}
// The same control with an edit format (a real field or spinner).
inline Control With_Format(Control c, std::string format) {
  c.Format = std::move(format);
  return c;
}

struct Dialog_Resource {
  int Id = 0;
  std::string Caption;
  std::vector<Control> Controls;
  int Width = 0, Height = 0;  // pixels; 0 leaves the size to the layout
  int Buttons_Per_Row = 0;    // push buttons wrap into rows of this many; 0 keeps them in one row
};

// Registration of a program's tables; a later registration of the same number replaces it.
void Register_Menu(const Menu_Resource& menu);
void Register_Toolbar(const Toolbar_Resource& toolbar);
void Register_Dialog(const Dialog_Resource& dialog);

}  // namespace kit
