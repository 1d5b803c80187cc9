// A small kit program for the real-X sessions: it keeps its window busy the way a long menu
// handler does (repainting through Kit_Pump, user input left queued) until the session says its
// click is in, then waits for events as a main loop does. It ends with 0 when the click on its
// menu-bar item "Done" reaches it, so that a click made during the busy time is not lost.
//   kit_pump_probe <folder>   writes <folder>/pumping when busy, ends busy once <folder>/clicked
//                             exists (and half a second more)
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "events.h"
#include "kit_types.h"
#include "menus.h"
#include "resources.h"
#include "windows.h"

namespace {

constexpr int Probe_Menu = 1;
constexpr int Done_Command = 10;

void Pump_For(std::chrono::milliseconds time) {
  const auto end = std::chrono::steady_clock::now() + time;
  while (std::chrono::steady_clock::now() < end) {
    kit::Kit_Pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::filesystem::path folder = argv[1];
  kit::Kit_Init("", argc, argv);
  kit::Menu_Resource menu;
  menu.Id = Probe_Menu;
  menu.Entries = {{Done_Command, "Done", ""}};
  kit::Register_Menu(menu);
  kit::Window_Spec spec;
  spec.Title = "Kit Pump Probe";
  spec.Menu = Probe_Menu;
  spec.X = 50;
  spec.Y = 50;
  spec.Width = 400;
  spec.Height = 300;
  kit::WindowOpen(spec);
  // The window shown and mapped before the busy time starts.
  for (int i = 0; i < 50; ++i) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Poll(kind, m);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  std::ofstream(folder / "pumping") << "busy\n";
  for (int i = 0; i < 3000 && !std::filesystem::exists(folder / "clicked"); ++i)
    Pump_For(std::chrono::milliseconds(10));
  Pump_For(std::chrono::milliseconds(500));
  for (;;) {
    int kind = 0;
    kit::Win_Message m;
    kit::Event_Wait(kind, m);
    if (kind == kit::Menu_Select && m.Command_Value == Done_Command) return 0;
    if (kind == kit::Close_Request) return 1;
  }
}
