// Reading phase blocks of a control file in a test: the blocks written to a file of the test's
// own, opened as the control file, and read by the phase readers in the order of the reader's
// phase loop, followed by the lines after the last phase.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>

#include "../../common/temp_path.h"
#include "pcr/pcr_lines.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_readers.h"
#include "sgtables/space_group_info.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "strings/findfmt.h"
#include "system/units.h"

namespace tarnvale::testing_support {

class Phase_Blocks : public ::testing::Test {
 protected:
  void SetUp() override {
    quellix::sgtables::Load_Space_Group_Info_Table();
    Run_Dimensions.MaxPOINT = Standard_MaxPOINT;
    Run_Dimensions.MaxREFLX = Standard_MaxREFLX;
    Run_Dimensions.MaxPARAM = Standard_MaxPARAM;
    Run_Dimensions.MaxOVERL = Standard_MaxOVERL;
    PCR.NPATT = 1;
    PCR.Single_Pattern_Form = true;
    Allocate_Dynamic_Arrays(PCR.NPATT);
    Init_PCR_Defaults();
    PCR_Decoder.Echo_Unit = 0;
    Set_Screen_Line_Writer([this](std::string_view line) { screen_.emplace_back(line); });
  }
  void TearDown() override {
    Set_Screen_Line_Writer([](std::string_view line) { quellix::system::Write_Record(6, line); });
    quellix::system::Close_All_Units();
    for (const std::string& f : files_) std::remove(f.c_str());
  }

  // A file of the test's own holding the text; returns its name.
  std::string Write_File(const std::string& stem, const std::string& extension, const std::string& text) {
    const std::string name = quellix::testing_support::Unique_Temp_Path(stem, extension);
    std::ofstream(name, std::ios::binary) << text;
    files_.push_back(name);
    return name;
  }

  // Opens the text as the control file, positioned at its first line, the decoder's count at 0.
  void Open_Control_Text(const std::string& text) {
    const std::string name = Write_File("phase_block", ".pcr", text);
    quellix::system::Close_Unit(PCR_File_Unit);
    quellix::system::Open_Options options;
    options.status = quellix::system::File_Status::Old;
    options.action = quellix::system::File_Action::Read;
    ASSERT_EQ(quellix::system::Open_Unit(PCR_File_Unit, name, options), 0);
    quellix::strings::FindFMT_Error_Code = 0;
    quellix::strings::Reset_FindFMT_State(0);
  }

  // Reads phases 1..Nph as the phase loop does, then the lines after the last phase (when
  // trailer is set). Returns the decoder's error code.
  int Read_Phases(const std::string& text, bool trailer = false) {
    Open_Control_Text(text);
    for (int ph = 1; ph <= PCR.Nph; ++ph) {
      int nat = 0;
      Read_Phase_Header(ph, nat);
      if (quellix::strings::FindFMT_Error_Code != 0) return quellix::strings::FindFMT_Error_Code;
      const int jbt = std::abs(PCR_Phases[ph].Jbt);
      if (!(jbt == 3 || (jbt == 2 && nat == 0))) {
        Read_Atom_Lines(ph, nat);
        if (quellix::strings::FindFMT_Error_Code != 0) return quellix::strings::FindFMT_Error_Code;
      }
      Read_Phase_Profile_Block(ph);
      if (quellix::strings::FindFMT_Error_Code != 0) return quellix::strings::FindFMT_Error_Code;
      Read_Soft_Constraints(ph);
      if (quellix::strings::FindFMT_Error_Code != 0) return quellix::strings::FindFMT_Error_Code;
    }
    if (trailer) Read_Limits_And_Settings();
    return quellix::strings::FindFMT_Error_Code;
  }

  static std::string Messages() {
    std::string all;
    for (int i = 0; i < quellix::strings::FindFMT_Messages.Count; ++i)
      all += quellix::strings::FindFMT_Messages.Lines[i] + "\n";
    return all;
  }

  // How many screen lines contain the text.
  int Screen_Count(const std::string& text) const {
    int n = 0;
    for (const std::string& line : screen_)
      if (line.find(text) != std::string::npos) ++n;
    return n;
  }

  std::vector<std::string> files_;
  std::vector<std::string> screen_;
};

}  // namespace tarnvale::testing_support
