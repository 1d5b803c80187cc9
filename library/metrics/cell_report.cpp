// The metric report of a cell.
#include "metrics/cell_report.h"

#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace quellix::metrics {

namespace {

using system::Write_Format;

// The six blanks between the matrices are passed as a text argument, so each format needs an `a`
// edit between its two groups of three numbers.
void Matrix_Rows(std::vector<std::string>& lines, const char* format, const Mat3f& left, const Mat3f& right) {
  for (int i = 0; i < 3; ++i)
    lines.push_back(
        Write_Format(format, left[i][0], left[i][1], left[i][2], "      ", right[i][0], right[i][1], right[i][2]));
}

}  // namespace

std::vector<std::string> Metrics_Report_Lines(const Cell_Type& c) {
  std::vector<std::string> lines;
  lines.push_back(" => Direct cell parameters:");
  // The group (a,f12.4) is repeated three times and takes the six arguments in label and value
  // pairs.
  lines.push_back(Write_Format("(3(a,f12.4))", "         a = ", c.Lengths[0], "      b = ", c.Lengths[1],
                               "      c = ", c.Lengths[2]));
  lines.push_back(
      Write_Format("(3(a,f12.3))", "     alpha = ", c.Angles[0], "   beta = ", c.Angles[1], "  gamma = ", c.Angles[2]));
  lines.push_back(Write_Format("(a,f12.4)", "                        Direct Cell Volume = ", c.Volume));
  lines.push_back("");
  lines.push_back(" => Reciprocal cell parameters:");
  lines.push_back(Write_Format("(3(a,f12.6))", "         a*= ", c.Rec_Lengths[0], "      b*= ", c.Rec_Lengths[1],
                               "      c*= ", c.Rec_Lengths[2]));
  lines.push_back(Write_Format("(3(a,f12.3))", "     alpha*= ", c.Rec_Angles[0], "   beta*= ", c.Rec_Angles[1],
                               "  gamma*= ", c.Rec_Angles[2]));
  // Eight decimals, because the value is the inverse of the volume: 1000 cubic angstrom gives
  // 0.00100000.
  lines.push_back(Write_Format("(a,f12.8)", "                    Reciprocal Cell Volume = ", c.Rec_Volume));
  lines.push_back("");
  lines.push_back(" => Direct and Reciprocal Metric Tensors:");
  lines.push_back("                   GD                                       GR");
  // Six decimals on the reciprocal side keep its small values legible: a right-angled cell with a
  // 5 angstrom edge gives 25.0000 in GD and 0.040000 in GR.
  Matrix_Rows(lines, "(3f12.4,a,3f12.6)", c.GD, c.GR);
  lines.push_back("");
  lines.push_back(c.Cart_Frame == 'A' ? " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y"
                                      : " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z");
  lines.push_back("     Crystal_to_Orthonormal_Matrix              Orthonormal_to_Crystal Matrix");
  lines.push_back("              Cr_Orth_cel                               Orth_Cr_cel");
  Matrix_Rows(lines, "(3f12.4,a,3f12.6)", c.Cr_Orth_cel, c.Orth_Cr_cel);
  lines.push_back("");
  lines.push_back("     Busing-Levy B-matrix: Hc=B.H            Inverse of the Busing-Levy B-matrix");
  lines.push_back("                BL_M                                      BL_Minv");
  // The widths swap sides, since BL_M is the reciprocal quantity here and its inverse the direct
  // one.
  Matrix_Rows(lines, "(3f12.6,a,3f12.4)", c.BL_M, c.BL_Minv);
  // Trimming comes last, over all lines at once, so that the lines above can be written without
  // care for trailing blanks. Empty lines stay in the list as spacers.
  for (std::string& line : lines) line = std::string(strings::Trim_Right(line));
  return lines;
}

std::string Metrics_Report_Text(const Cell_Type& cell) {
  std::string text;
  // The last line gets its CR LF too, so a text appended to the report starts on a fresh line.
  for (const std::string& line : Metrics_Report_Lines(cell)) text += line + "\r\n";
  return text;
}

}  // namespace quellix::metrics
