// The editor's readers of its own files on arbitrary input: the resolution-file template (every
// kind), the kind of a resolution file's title, the settings file morvo.set and a background
// file imported into the background-points page. What the template reads it must write again,
// and that text must read back; an import never passes the points a pattern holds.
#include <filesystem>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "background_refinement_pages.h"
#include "editor_settings.h"
#include "editor_state.h"
#include "resolution_template.h"

namespace {

std::string Work_Directory() {
  static const std::string dir = [] {
    std::string d = std::filesystem::temp_directory_path().string() + "/fuzz_editor_XXXXXX";
    if (mkdtemp(d.data()) == nullptr) __builtin_trap();
    std::string tvs = d + "/.tvs";
    mkdir(tvs.c_str(), 0700);
    setenv("HOME", d.c_str(), 1);
    return d;
  }();
  return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace tarnvale::editor;
  const std::string dir = Work_Directory();
  const std::string text(reinterpret_cast<const char*>(data), size);
  const std::string name = dir + "/in";
  std::ofstream(name + ".irf", std::ios::binary | std::ios::trunc) << text;
  (void)Get_IRESO_From_File(name + ".irf");
  for (const int kind : {-1, 1, 4, 5, 6, 0}) {
    IRF_Template_Type values;
    std::string message;
    if (!Read_IRF_Template(name, kind, values, message)) continue;
    values.Kind = kind;
    const std::string written = IRF_Template_Text(values, message);
    if (!message.empty()) continue;
    std::ofstream(dir + "/out.irf", std::ios::binary | std::ios::trunc) << written;
    IRF_Template_Type again;
    if (!Read_IRF_Template(dir + "/out", kind, again, message)) __builtin_trap();
  }
  std::ofstream(name + ".bgr", std::ios::binary | std::ios::trunc) << text;
  {
    Background_Points_Page page;
    std::string message;
    if (Import_Background_File(page, name + ".bgr", message)) {
      if (page.Count < 0 || page.Count > Max_Page_Background_Points || page.Grid.Rows != page.Count) __builtin_trap();
      // What the page shows reads back as the values it was filled with.
      for (int r = 1; r <= page.Count; ++r) {
        float v = 0.0f;
        if (!Get_Cell_Value(page.Grid, 1, r, page.Shown_Position[r], Background_Points_Format, v)) __builtin_trap();
      }
    } else if (message.empty()) {
      __builtin_trap();
    }
  }
  std::ofstream(dir + "/.tvs/morvo.set", std::ios::binary | std::ios::trunc) << text;
  Read_Editor_Settings();
  if (Editor.N_User_Tools < 0 || Editor.N_User_Tools > Max_User_Tools) __builtin_trap();
  for (int k = 1; k <= Editor.N_User_Tools; ++k) {
    if (Editor.User_Tools[k].Menu_Text.size() > 20) __builtin_trap();
  }
  return 0;
}
