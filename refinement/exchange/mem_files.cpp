/*
 * Prepares the text inputs of a maximum-entropy run: grid, data-file header and preferences. The
 * header is made before the number of reflection records has to be final. Once the records are
 * written and the file is closed, Set_MEM_Record_Count reads it back, counts them and rewrites the
 * file with the right number.
 */
#include "exchange/mem_files.h"

#include <cmath>
#include <fstream>

#include "exchange/cif_report.h"
#include "system/format_engine.h"

namespace tarnvale::exchange {

namespace {

// Shared by the header writer and the counter, which compares whole lines with it; the count must
// stand on the very next line.
constexpr const char* Count_Mark = "# NREF1";

}  // namespace

std::array<int, 3> MEM_Grid(const std::array<double, 6>& cell, double step) {
  std::array<int, 3> grid{};
  for (int i = 0; i < 3; ++i) {
    // An axis of 5.43 with step 0.1 needs 55 pixels, which the next line rounds up to 56. The
    // lower bound of 4 keeps a very short axis from getting no pixels.
    const int n = std::max(4, static_cast<int>(std::ceil(cell[i] / step)));
    grid[i] = (n + 3) / 4 * 4;
  }
  return grid;
}

std::vector<std::string> MEM_Header_Lines(const MEM_Header& header, int count) {
  using quellix::system::Write_Format;
  const auto& c = header.Cell;
  std::vector<std::string> out = {"# Title", header.Title, "# Cell parameters: a, b, c, alpha, beta, gamma"};
  out.push_back(Write_Format("(3f12.6,3f10.4)", static_cast<float>(c[0]), static_cast<float>(c[1]),
                             static_cast<float>(c[2]), static_cast<float>(c[3]), static_cast<float>(c[4]),
                             static_cast<float>(c[5])));
  out.push_back("# Space group: number and symbol");
  out.push_back(Write_Format("(i4,2x,a)", header.Group_Number, header.Group_Symbol));
  out.push_back("# Symmetry operators of the general position");
  out.push_back(Write_Format("(i4)", static_cast<int>(header.Operators.size())));
  for (const std::string& op : header.Operators) out.push_back(op);
  out.push_back("# Grid: pixels along a, b, c");
  out.push_back(Write_Format("(3i6)", header.Grid[0], header.Grid[1], header.Grid[2]));
  out.push_back("# Reflections: h, k, l, real and imaginary parts of F, sigma");
  out.push_back(Count_Mark);
  out.push_back(Write_Format("(i8)", count));
  return out;
}

int Set_MEM_Record_Count(const std::string& file_name) {
  std::vector<std::string> lines;
  {
    // The inner block closes the input stream before the same file is opened again for writing.
    std::ifstream in(file_name);
    if (!in) return -1;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
  }
  std::size_t mark = lines.size();
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i] == Count_Mark) {
      mark = i;
      break;
    }
  // Without a mark, mark equals lines.size(), so this one test covers both a missing mark and a
  // mark with no line after it.
  if (mark + 1 >= lines.size()) return -1;
  int count = 0;
  // Records begin two lines below the mark, past the count line; blank lines are not counted.
  for (std::size_t i = mark + 2; i < lines.size(); ++i)
    if (lines[i].find_first_not_of(' ') != std::string::npos) ++count;
  lines[mark + 1] = quellix::system::Write_Format("(i8)", count);
  return Write_Text_Lines(file_name, lines) == 0 ? count : -1;
}

std::vector<std::string> MEM_Preference_Lines(const std::string& data_file, const std::array<int, 3>& grid,
                                              const std::string& output_file) {
  using quellix::system::Write_Format;
  return {"# Preferences of the maximum-entropy analysis",
          "# Data file",
          data_file,
          "# Method: MEM, the zeroth-order single-pixel approximation",
          "MEM",
          "# Pixels along a, b, c",
          Write_Format("(3i6)", grid[0], grid[1], grid[2]),
          "# Output density file",
          output_file};
}

}  // namespace tarnvale::exchange
