// Small builders of the kit's resource-table entries shared by the editor's dialog tables.
#pragma once

#include <string>
#include <vector>

#include "resources.h"

namespace tarnvale::editor::window {

// Builds the kit's control and grid column records by value, for the registering functions to
// collect into a dialog's control list. The control builders start from Make_Control and then set
// the few fields their kind needs; the rest keep the kit's defaults. Nothing is registered or
// checked here.
inline kit::Control Make_Control(int id, kit::Control_Kind kind, std::string caption = "") {
  kit::Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = std::move(caption);
  return c;
}
// Captions that stay fixed are given id 0; a label whose text is replaced at run time needs an id
// of its own, as 1009 has.
inline kit::Control Label_Control(int id, std::string caption) {
  return Make_Control(id, kit::Control_Kind::Label, std::move(caption));
}
inline kit::Control Group_Control(std::string caption) {
  return Make_Control(0, kit::Control_Kind::Group_Box, std::move(caption));
}
inline kit::Control Button_Control(int id, std::string caption) {
  return Make_Control(id, kit::Control_Kind::Push_Button, std::move(caption));
}
inline kit::Control Check_Control(int id, std::string caption) {
  return Make_Control(id, kit::Control_Kind::Check_Box, std::move(caption));
}
// Setting new_group starts a separate set of radio buttons, so its choice is independent of the
// buttons before it and positions count from 1 again.
inline kit::Control Radio_Control(int id, std::string caption, bool new_group = false) {
  kit::Control c = Make_Control(id, kit::Control_Kind::Radio, std::move(caption));
  c.New_Group = new_group;
  return c;
}
inline kit::Control String_Control(int id) { return Make_Control(id, kit::Control_Kind::String); }
inline kit::Control Integer_Control(int id, double low, double high) {
  kit::Control c = Make_Control(id, kit::Control_Kind::Integer);
  c.Min = low;
  c.Max = high;
  return c;
}
inline kit::Control Real_Control(int id, std::string format) {
  kit::Control c = Make_Control(id, kit::Control_Kind::Real);
  c.Format = std::move(format);
  return c;
}
inline kit::Control Spinner_Control(int id, double low, double high) {
  kit::Control c = Make_Control(id, kit::Control_Kind::Integer_Spinner);
  c.Min = low;
  c.Max = high;
  return c;
}
// The entries may be empty when the list is filled after loading, as the factor dialog does.
inline kit::Control List_Control(int id, std::vector<std::string> entries) {
  kit::Control c = Make_Control(id, kit::Control_Kind::Option_List);
  c.Entries = std::move(entries);
  return c;
}
inline kit::Grid_Column Grid_Column_Of(std::string header, kit::Cell_Kind kind, std::string format = "") {
  kit::Grid_Column g;
  g.Header = std::move(header);
  g.Kind = kind;
  g.Format = std::move(format);
  return g;
}
// The row count is only the starting size; WGridRows changes it later.
inline kit::Control Grid_Control(int id, std::vector<kit::Grid_Column> columns, int rows) {
  kit::Control c = Make_Control(id, kit::Control_Kind::Grid);
  c.Columns = std::move(columns);
  c.Rows = rows;
  return c;
}

}  // namespace tarnvale::editor::window
