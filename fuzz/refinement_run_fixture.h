// The run a fuzz target of the refinement program's readers works in: a stop of the run throws
// Run_Stopped (ending the input, not the process), boxes and screen lines go nowhere, and a
// folder of the target's own, named as the suite directory (with the suite's Docs) and removed
// at exit, holds a small dimensions file and the control file; the working directory, where the
// findings go, holds no dimensions file.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "messages/message_boxes.h"
#include "sgtables/space_group_info.h"
#include "model/pcr_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"

namespace fuzz_run {

struct Run_Stopped {};

// Sets the run up on the first call and returns the control file's path without extension.
inline const std::string& Set_Up_Once(const char* tag) {
  static std::string control_file;
  if (!control_file.empty()) return control_file;
  quellix::messages::Message_Backend backend = quellix::messages::Console_Backend();
  backend.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view) {};
  backend.Exit_Program = [](int) { throw Run_Stopped{}; };
  quellix::messages::Set_Message_Backend(backend);
  tarnvale::Set_Screen_Line_Writer([](std::string_view) {});
  static const std::filesystem::path work = std::filesystem::temp_directory_path() / (std::string(tag) + "_run");
  std::filesystem::create_directories(work);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(work, ignored);
  });
  ::setenv("TARNVALE", work.c_str(), 1);
  // Magnetic groups given by their number come from the suite's database.
  std::error_code ignored;
  std::filesystem::create_directory_symlink(TARNVALE_DOCS_DIR, work / "Docs", ignored);
  std::ofstream(work / "tarnvale.dim") << "MaxPOINT = 2000 ! points\nMaxREFLX = 400 ! reflections\n"
                                          "MaxPARAM = 60 ! parameters\nMaxOVERL = 60 ! overlaps\n";
  control_file = (work / "fuzz").string();
  quellix::sgtables::Load_Space_Group_Info_Table();
  tarnvale::Read_Dimensions_File();
  tarnvale::Allocate_Dynamic_Arrays(tarnvale::PCR.NPATT);
  return control_file;
}

}  // namespace fuzz_run
