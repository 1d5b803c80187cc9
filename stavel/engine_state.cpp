// The engine's module data and its screen lines.
#include "engine_state.h"

#include "system/units.h"

namespace stavel {

// Owns the one Engine_State shared by the engine's routines and directs screen lines to an
// installed writer or else to standard output.
Engine_State Eng;

namespace {
std::function<void(std::string_view)>& Writer() {
  static std::function<void(std::string_view)> writer;
  return writer;
}
}  // namespace

// The writer lives outside Eng, so a reset leaves it installed.
void Reset_Engine() { Eng = Engine_State(); }

void Set_Engine_Constants() {
  Eng.pi = 3.141592653589793;
  Eng.two_pi = 2.0 * Eng.pi;
  Eng.deg2rad = Eng.pi / 180.0;
  Eng.rad2deg = 180.0 / Eng.pi;
}

void Screen_Line(std::string_view line) {
  if (Writer()) {
    Writer()(line);
  } else {
    quellix::system::Write_Record(quellix::system::Standard_Output_Unit, line);
  }
}

void Set_Screen_Writer(std::function<void(std::string_view)> writer) { Writer() = std::move(writer); }

}  // namespace stavel
