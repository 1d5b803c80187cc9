// A small run for the set-up tests: the model at its defaults, run arrays for a few patterns
// and reflections, and a cubic phase.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "messages/message_boxes.h"
#include "system/units.h"

#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/screen_messages.h"
#include "base/setup_state.h"
#include "base/shell_state.h"
#include "base/step_status.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "spacegroups/set_spacegroup.h"

namespace tarnvale::testing {

inline void Make_Small_Run(int patterns = 1, int max_reflections = 200, int max_points = 500, int max_params = 20) {
  Init_PCR_Defaults();
  Reset_Setup_State();
  PCR.NPATT = patterns;
  PCR.Nph = 1;
  Run_Dimensions.MaxPOINT = max_points;
  Run_Dimensions.MaxREFLX = max_reflections;
  Run_Dimensions.MaxPARAM = max_params;
  Run_Dimensions.MaxOVERL = 50;
  Allocate_Dynamic_Arrays(PCR.NPATT);
}

// Phase k with the cell and the space group of the symbol.
inline void Set_Phase_Symmetry(int k, const char* symbol, float a, float b, float c, float alpha, float beta,
                               float gamma) {
  PCR_Phase_Type& ph = PCR_Phases[k];
  quellix::metrics::Set_Cell_From_Parameters({a, b, c}, {alpha, beta, gamma}, ph.Phase_Cell);
  ph.Phase_Cell_Set = true;
  quellix::spacegroups::Set_SpaceGroup(symbol, ph.Magnetic.SpG);
  ph.Magnetic.SpG_Symbol = symbol;
}

// Units 7 (listing), 8 (summary), 3 (symmetry file) and 2 (results file) on files of the
// test's own; Text(unit) closes the unit and returns what was written to it.
class Run_Files {
 public:
  Run_Files() {
    for (int unit : {2, 3, 7, 8}) {
      const std::string path = quellix::testing_support::Unique_Temp_Path("setup_unit" + std::to_string(unit));
      paths_.push_back(path);
      quellix::system::Open_Unit(unit, path, {quellix::system::File_Status::Replace});
    }
  }
  ~Run_Files() {
    for (int unit : {2, 3, 7, 8}) quellix::system::Close_Unit(unit);
    for (const std::string& p : paths_) std::filesystem::remove(p);
  }
  std::string Text(int unit) {
    quellix::system::Close_Unit(unit);
    const std::size_t k = unit == 2 ? 0 : unit == 3 ? 1 : unit == 7 ? 2 : 3;
    std::ifstream in(paths_[k]);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

 private:
  std::vector<std::string> paths_;
};

// A text file of the test's own in the working directory of the test, removed at the end.
class Scratch_File {
 public:
  Scratch_File(const std::string& name, const std::string& text) : name_(name) { std::ofstream(name_) << text; }
  ~Scratch_File() { std::filesystem::remove(name_); }
  const std::string& Name() const { return name_; }

 private:
  std::string name_;
};

// Boxes of a death test's child go to its standard error, where EXPECT_EXIT looks for them.
inline void Boxes_To_Stderr() {
  quellix::messages::Message_Backend b = quellix::messages::Console_Backend();
  b.Show_Box = [](quellix::messages::Box_Kind, std::string_view, std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
  };
  quellix::messages::Set_Message_Backend(b);
}

// Ends a death test's child as the run ends when a reader stopped (status Exit_Stopped); a
// reader that read its file returns, and the death test fails.
inline void End_Run_If_Stopped(Read_Status status) {
  if (status == Read_Status::Stopped) End_Program(Exit_Stopped);
}

// Whether the text holds the line.
inline bool Has_Line(const std::string& text, const std::string& line) {
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);)
    if (l == line) return true;
  return false;
}

}  // namespace tarnvale::testing
