// Inputs of the outside maximum-entropy program Dysnomia (K. Momma, T. Ikeda, A. A. Belik and
// F. Izumi, Powder Diffr. 28 (2013) 184-193): the data file <code>_dys.mem with its header (title,
// cell, symmetry, grid, "# NREF1" and the count of reflection records that follow) and the
// preference file <code>_dys.prf.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace tarnvale::exchange {

struct MEM_Header {
  std::string Title;
  std::array<double, 6> Cell{};  // a, b, c, alpha, beta, gamma
  int Group_Number = 0;
  std::string Group_Symbol;
  std::vector<std::string> Operators;  // the general position, identity first
  std::array<int, 3> Grid{};
};

// The grid of a cell: along each axis the number of pixels that keeps them at most `step`
// angstrom long, rounded up to a multiple of 4.
std::array<int, 3> MEM_Grid(const std::array<double, 6>& cell, double step = 0.1);

// The header lines; the line after "# NREF1" holds the count.
std::vector<std::string> MEM_Header_Lines(const MEM_Header& header, int count);

// Sets the count of a closed data file to the number of records after the count line; returns
// that number, or -1 when the file cannot be read or written, or holds no "# NREF1" line.
int Set_MEM_Record_Count(const std::string& file_name);

// The preference lines: the data file, the grid, the method and the output file.
std::vector<std::string> MEM_Preference_Lines(const std::string& data_file, const std::array<int, 3>& grid,
                                              const std::string& output_file);

}  // namespace tarnvale::exchange
