// The plotter's menu and tool bars as the kit's declarative tables; texts come from the
// generated command tables.
#include "plotter_resources.h"

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "command_ids.h"
#include "command_tables.h"
#include "plotter_state.h"
#include "resources.h"

namespace vistrell {

const char* Command_Text_Of(int id) {
  for (const Command_Text& c : Command_Texts)
    if (c.id == id) return c.text;
  return "";
}

void Set_Reflection_Code_Colours() {
  for (std::size_t k = 0; k < Reflection_Code_Colour_Table.size(); ++k)
    State().Reflection_Code_Colours[k + 1] = Reflection_Code_Colour_Table[k];
}

namespace {

kit::Menu_Entry Item(int id) { return kit::Menu_Entry{id, Command_Text_Of(id), "", {}, false}; }

kit::Menu_Entry Separator() { return kit::Menu_Entry{0, "", "", {}, true}; }

// A pop-up: with id > 0 its caption is that command's text.
kit::Menu_Entry Popup(int id, const std::string& caption, std::vector<kit::Menu_Entry> entries) {
  return kit::Menu_Entry{id, id > 0 ? std::string(Command_Text_Of(id)) : caption, "", std::move(entries), false};
}

std::vector<kit::Menu_Entry> Items(std::initializer_list<int> ids) {
  std::vector<kit::Menu_Entry> out;
  for (int id : ids) out.push_back(id == 0 ? Separator() : Item(id));
  return out;
}

// The "Enable" and "Disabled" items read well under their pop-up of the menu; on a tool bar each
// says what it switches, as the pop-up's command names it: "Enable (profile fitting)".
struct Switch_Of {
  int item, popup;
};
constexpr Switch_Of Switches[] = {{40095, 40024}, {40099, 40024}, {40096, 40091},
                                  {40097, 40091}, {40138, 40120}, {40139, 40120}};

std::string Button_Text(int b) {
  std::string text = Command_Text_Of(b);
  for (const Switch_Of& s : Switches)
    if (s.item == b) {
      std::string what = Command_Text_Of(s.popup);
      if (!what.empty()) what[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(what[0])));
      text += " (" + what + ")";
    }
  return text;
}

// The tool-bar button that carries no command and has no text in the tables (its place in bar
// 30103 holds "View CIF file"): it is left off the bars rather than shown as its bare number.
constexpr int Button_Without_Command = 40112;

template <std::size_t N>
kit::Toolbar_Resource Toolbar(int id, const std::array<int, N>& buttons) {
  kit::Toolbar_Resource bar{id, {}};
  for (int b : buttons) {
    if (b == 0) {
      bar.Buttons.push_back({});
      continue;
    }
    if (b == Button_Without_Command) continue;
    std::string tip = Button_Text(b);
    for (const Command_Text& t : Toolbar_30104_Tips)
      if (t.id == b && id == Toolbar_Shift) tip = t.text;
    // The button that ends the graphical shift has no text of its own in the tables; without one
    // the bar would show its bare number.
    if (b == cmd::End_Shift_Graphically) tip = "End the graphical shift";
    bar.Buttons.push_back({b, tip, tip, "", false});
  }
  return bar;
}

}  // namespace

void Register_Plotter_Resources() {
  kit::Menu_Resource menu{Main_Menu, {}};
  std::vector<kit::Menu_Entry> file = Items({40014, 40016, 40015, 40157, 0, 40212, 40211, 40210, 0});
  file.push_back(Popup(0, "Save Data as...", Items({40208, 40209})));
  for (auto& e :
       Items({40009, 40044, 0, 40030, 40169, 40179, 0, 40122, 40019, 0, 40038, 40067, 40068, 40069, 40070, 0, 40005}))
    file.push_back(std::move(e));
  menu.Entries.push_back(Popup(0, "&File", std::move(file)));
  menu.Entries.push_back(
      Popup(0, "&Profiles", Items({40021, 40036, 40111, 0,     40141, 40149, 40124, 40115, 40026, 0,
                                   40102, 40023, 40025, 40037, 0,     40110, 40151, 40034, 0,     40158})));
  menu.Entries.push_back(Popup(0, "&Plot", Items({40027, 40226, 40028, 40031, 40227, 40125, 40022})));
  menu.Entries.push_back(Popup(40006, "", Items({40042, 40043, 40017, 40089, 40081, 0, 40087, 40088})));
  std::vector<kit::Menu_Entry> calc = Items({40100, 40101, 40162, 40123, 40163});
  calc.push_back(Popup(40035, "", Items({40020, 40090})));
  calc.push_back(Popup(40024, "", Items({40095, 40099, 0, 40194, 40146, 40150, 0, 40225, 40224})));
  std::vector<kit::Menu_Entry> peaks = Items({40096, 40097, 0, 40092, 40180, 40147, 40093, 40094});
  peaks.push_back(Popup(40008, "", Items({40010, 40098, 40160, 40177, 40191})));
  calc.push_back(Popup(40091, "", std::move(peaks)));
  calc.push_back(Popup(40120, "", Items({40138, 40139, 0, 40159, 40148, 40144, 40145, 40002})));
  calc.push_back(Item(40154));
  calc.push_back(Item(40140));
  menu.Entries.push_back(Popup(0, "&Calculations", std::move(calc)));
  menu.Entries.push_back(
      Popup(0, "&Tools", {Popup(40215, "", Items({40220, 40221, 0, 40216, 40217, 40218, 40219, 0, 40222}))}));
  menu.Entries.push_back(Popup(0, "&Options", Items({40033})));
  menu.Entries.push_back(Popup(0, "&Ext. Applications",
                               Items({40128, 40132, 40107, 0, 40135, 40117, 40129, 40142, 40134, 40108, 0, 40188, 40192,
                                      40178, 40193, 40197, 0, 40213, 40207})));
  menu.Entries.push_back(
      Popup(0, "&Help", Items({40076, 40121, 40156, 0, 40082, 40084, 40085, 40086, 0, 40130, 40079, 40080, 0, 40018})));
  kit::Register_Menu(menu);
  kit::Register_Toolbar(Toolbar(Toolbar_None, Toolbar_30101));
  kit::Register_Toolbar(Toolbar(Toolbar_Single, Toolbar_30102));
  kit::Register_Toolbar(Toolbar(Toolbar_Multi, Toolbar_30103));
  kit::Register_Toolbar(Toolbar(Toolbar_Shift, Toolbar_30104));
}

}  // namespace vistrell
