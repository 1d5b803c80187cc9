// A small run for the tests of the final output: the model at its defaults, run arrays for a few
// patterns, the run's file code in a directory of the test's own, and units 2, 7 and 8 on files.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/temp_path.h"
#include "cycle/phase_r_factors.h"
#include "output/final_output.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/run_files.h"
#include "base/shell_state.h"
#include "system/units.h"

namespace tarnvale::testing {

inline std::string Read_Text(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

inline std::vector<std::string> Lines_Of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) lines.push_back(l);
  return lines;
}

class Final_Run : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = quellix::testing_support::Unique_Temp_Path("final_run", "");
    std::filesystem::create_directories(dir_);
    Init_PCR_Defaults();
    Reset_Phase_Model();
    Run_Error = false;
    Run_Error_Message.clear();
    Pattern_Names.Suffix_On = false;
    PCR.NPATT = 1;
    PCR.Nph = 1;
    Run_Dimensions.MaxPOINT = 400;
    Run_Dimensions.MaxREFLX = Max_Reflections();
    Run_Dimensions.MaxPARAM = Max_Params();
    Run_Dimensions.MaxOVERL = 20;
    Allocate_Dynamic_Arrays(PCR.NPATT);
    Shell_Files.Names[1] = dir_ + "/run";
    Data_File(1) = dir_ + "/data1";
    Data_File(2) = dir_ + "/data2";
    for (int unit : {2, 7, 8}) {
      quellix::system::Open_Options o;
      o.status = quellix::system::File_Status::Replace;
      o.action = quellix::system::File_Action::Write;
      quellix::system::Open_Unit(unit, Unit_Path(unit), o);
    }
    Clear_Phase_Pattern_Summary();
    Clear_Measured_Shares();
  }
  void TearDown() override {
    quellix::system::Close_All_Units();
    Deallocate_Dynamic_Arrays();
    std::filesystem::remove_all(dir_);
  }
  virtual int Max_Params() { return 20; }
  // The run arrays made again for `patterns` patterns.
  void Use_Patterns(int patterns) {
    Deallocate_Dynamic_Arrays();
    PCR.NPATT = patterns;
    Allocate_Dynamic_Arrays(PCR.NPATT);
  }
  virtual int Max_Reflections() { return 200; }
  std::string Unit_Path(int unit) const { return dir_ + "/unit" + std::to_string(unit) + ".txt"; }
  // Closes the unit and returns what was written to it.
  std::string Unit_Text(int unit) {
    quellix::system::Close_Unit(unit);
    return Read_Text(Unit_Path(unit));
  }
  std::string File(const std::string& tail) const { return Read_Text(dir_ + "/" + tail); }
  const std::string& Dir() const { return dir_; }

 private:
  std::string dir_;
};

}  // namespace tarnvale::testing
