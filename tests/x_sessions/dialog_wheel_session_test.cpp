// The wheel over the dialogs of the window programs: each dialog opened, confirmed once as it
// came and once after wheel notches over every field in sight (spin boxes, option lists, track
// bars, text fields), and what it confirmed (the file written, the values read back from its
// fields) is the same both times: the wheel scrolls the page and changes no value.
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "x_session.h"

namespace x_sessions {
namespace {

namespace fs = std::filesystem;

struct Wheel_Case {
  const char* name = "";
  const char* program = "";
  std::vector<std::string> arguments = {};
  std::vector<std::string> files = {};  // copied from the source tree
  bool own_suite = false;               // TARNVALE names a folder of the session's own (the program writes there)
  const char* main_title = "";
  // Once after the start: a menu path, then (when given) a file answered in the chooser it opens.
  std::vector<std::string> prepare = {};
  const char* prepare_file = nullptr;
  // The menu path that opens the dialog (none: the dialog is the main window) and its title.
  std::vector<std::string> open = {};
  const char* dialog = "";
  // Typed before each pass and pressed (a button of the dialog) after it, before the wheel.
  std::vector<std::pair<int, std::string>> fills = {};
  const char* press = nullptr;
  // After the wheel: the fields read back, then the confirming button or menu path, and the file
  // that writes (relative to the session's folder).
  std::vector<int> read = {};
  const char* confirm_button = nullptr;
  std::vector<std::string> confirm_menu = {};
  const char* written = nullptr;
  // The kinds of value control the dialog has: each must have been under the wheel.
  std::vector<std::string> kinds = {};
  // How the program ends: a menu path or a button of the main window (neither: its close box).
  std::vector<std::string> exit_menu = {};
  const char* exit_button = nullptr;
};

void PrintTo(const Wheel_Case& c, std::ostream* out) { *out << c.name; }

class Dialog_Wheel : public X_Session, public ::testing::WithParamInterface<Wheel_Case> {
 protected:
  // One pass over the dialog; returns what it confirmed.
  std::string Pass(const Wheel_Case& c, bool wheel) {
    if (!c.open.empty()) Choose_Menu(c.open, c.main_title);
    // Input to the dialog starts with a click (another window may hold the focus).
    Window dialog = Wait_Window(c.dialog, 20, false);
    for (const auto& [field, text] : c.fills) Fill_Field(dialog, field, text);
    if (c.press != nullptr) Click_Button(dialog, c.press);
    if (wheel) {
      const Wheeled wheeled = Wheel_Over_Fields(c.dialog);
      EXPECT_GE(wheeled.Fields, 3) << "fields under the wheel";
      for (const std::string& kind : c.kinds) EXPECT_GE(wheeled.Kinds.count(kind), 1u) << kind << " under the wheel";
      std::string met;
      for (const auto& [kind, count] : wheeled.Kinds) met += " " + kind + ":" + std::to_string(count);
      std::printf("%s: wheeled over%s\n", c.name, met.c_str());
    }
    // The fields have moved with the page: read and confirm where they are now.
    dialog = Wait_Window(c.dialog, 20, false);
    std::string state;
    for (int field : c.read) state += std::to_string(field) + " = " + Read_Field(dialog, field) + "\n";
    if (c.written != nullptr) fs::remove(Dir / c.written);
    if (c.confirm_button != nullptr) Click_Button(dialog, c.confirm_button);
    else Choose_Menu(c.confirm_menu, c.main_title);
    if (c.written != nullptr) {
      EXPECT_TRUE(Wait_File(Dir / c.written)) << c.written << " not written";
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      state += Text_Of(Dir / c.written);
    }
    if (!c.open.empty()) Wait_Gone(c.dialog);
    return state;
  }
};

TEST_P(Dialog_Wheel, Changes_No_Value) {
  const Wheel_Case& c = GetParam();
  const auto start = std::chrono::steady_clock::now();
  Copy_From_Source(c.files);
  std::vector<std::string> argv = {c.program};
  argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
  fs::create_directories(Dir / "suite");
  Start(argv, {"TARNVALE=" + (c.own_suite ? (Dir / "suite").string() : std::string(TARNVALE_SUITE_DIR))});
  Wait_Window(c.main_title);
  if (!c.prepare.empty()) Choose_Menu(c.prepare, c.main_title);
  if (c.prepare_file != nullptr) {
    Choose_File((Dir / c.prepare_file).string());
    Wait_Window(c.main_title, 20, false);
  }
  const std::string untouched = Pass(c, false);
  EXPECT_FALSE(untouched.empty());
  EXPECT_EQ(Pass(c, true), untouched);
  if (!c.exit_menu.empty()) Choose_Menu(c.exit_menu, c.main_title);
  else if (c.exit_button != nullptr) Click_Button(Wait_Window(c.main_title, 20, false), c.exit_button);
  else Close_Window(Wait_Window(c.main_title, 20, false));
  EXPECT_EQ(Wait_Exit(), 0);
  std::printf("%s: %.1f s\n", c.name, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

const Wheel_Case Cases[] = {
    // The last field typed into is a text field: a spin box clicked into takes the wheel.
    {.name = "tarnwin_sequential_options",
     .program = TARNWIN_EXE,
     .main_title = "Tarnvale Program",
     .prepare = {"Mode", "Sequential"},
     .open = {"Load"},
     .dialog = "Tarnvale Sequential Options",
     .fills = {{1014, "3"}, {1015, "5"}, {1009, "series"}},
     .read = {1014, 1015},
     .confirm_button = "OK",
     .kinds = {"spin", "field"},
     .exit_menu = {"Exit"}},
    {.name = "launcher_dimensions",
     .program = LAUNCHER_EXE,
     .own_suite = true,
     .main_title = "Tarnvale Suite ToolBar",
     .open = {"TV Dimensions"},
     .dialog = "Setting the dimensions",
     .confirm_button = "OK",
     .written = "suite/tarnvale.dim",
     .kinds = {"spin", "field"},
     .exit_menu = {"File", "Exit"}},
    {.name = "kemlor_dynamic_cell",
     .program = KEMLOR_EXE,
     .arguments = {"mono.xtd"},
     .files = {"fuzz/corpus/structure_import/mono.xtd"},
     .main_title = "Kemlor Program",
     .prepare = {"File", "Open"},
     .prepare_file = "mono.xtd",
     .open = {"Settings", "Dynamic Change of Unit Cell"},
     .dialog = "Dynamic Change of Unit Cell",
     .read = {1051, 1052, 1053, 1055},
     .confirm_button = "Close",
     .kinds = {"slider", "field"},
     .exit_menu = {"File", "Exit"}},
    {.name = "ostrevan_calculator",
     .program = OSTREVAN_EXE,
     .files = {"docs/examples/draskel/srtio3.cif"},
     .main_title = "Powder Pattern Calculator",
     .prepare = {"File", "Open"},
     .prepare_file = "srtio3.cif",
     .dialog = "Powder Pattern Calculator",
     .confirm_menu = {"File", "Save"},
     .written = "srtio3.xtd",
     .kinds = {"spin", "field"},
     .exit_menu = {"File", "Exit"}},
    {.name = "quendel_check",
     .program = QUENDEL_EXE,
     .arguments = {"pnma.xtd"},
     .files = {"tools/quendel/examples/pnma.xtd", "tools/quendel/examples/pnma.hkl"},
     .main_title = "Quendel Program",
     .dialog = "Quendel Program",
     .confirm_button = "Run",
     .written = "pnma.spg",
     .kinds = {"spin", "option", "field"},
     .exit_button = "Exit"},
    {.name = "symcalc_group",
     .program = SYMCALC_EXE,
     .main_title = "Symmetry Calculator",
     .dialog = "Symmetry Calculator",
     .fills = {{1008, "P n m a"}},
     .press = "Go!",
     .read = {1008, 1023, 1027},
     .kinds = {"field"}},
    {.name = "vandrelix_group",
     .program = VANDRELIX_EXE,
     .main_title = "Magnetic Symmetry Calculator",
     .dialog = "Magnetic Symmetry Calculator",
     .fills = {{1001, "4"}},
     .press = "Go!",
     .read = {1001, 1017, 1005},
     .kinds = {"field"}},
};

INSTANTIATE_TEST_SUITE_P(X_Session, Dialog_Wheel, ::testing::ValuesIn(Cases),
                         [](const ::testing::TestParamInfo<Wheel_Case>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace x_sessions
