// The reflection lists of the space-group checker: a powder list of integrated intensities, and
// single-crystal lists in fixed SHELX-kind columns, in free format, or in a CIF reflection loop.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "space_group_selection.h"

namespace quendel {

struct Reflection_Read_Settings {
  std::string Reflection_File;
  bool Cif_Input = false;
  bool Powder = false;
  int Hkl_Format = 0;  // 0 fixed columns (3I4,2F8.2), 1 free format, 2 CIF
  float Max_Angle = 0.0f;
  float Fwhm_Factor = 0.0f;
};

struct Reflection_Read {
  std::string File_Name;  // as settled: ".hkl" appended to a name without a point
  std::string Title;      // powder lists: the first 80 characters of the first line
  std::vector<Check_Reflection> List;
  float I_Max = 0.0f;  // largest intensity of the reflections kept
  std::string Error;   // not empty when the check cannot go on
};

// The line after which the reflection lines of a CIF loop begin (lines[first] is the first data
// line; lines.size() when the loop with "_refln_F_squared_sigma" is missing), and whether the
// direction-cosine tags are present.
void Position_CIF_Reflections(const std::vector<std::string>& lines, std::size_t& first, bool& has_cosines);

// The reflections of the lines of a file, by the settings' layout.
Reflection_Read Read_Check_Reflection_Lines(const std::vector<std::string>& lines, const Reflection_Read_Settings& st);
// Settles the file name, reads the file and its reflections.
Reflection_Read Read_Check_Reflections(const Reflection_Read_Settings& st);

}  // namespace quendel
