// The metric report's lines and the 297-byte binary cell block.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "metrics/cell_io.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::metrics;
namespace qs = quellix::system;

namespace {

// Checks the text and byte forms of a cell by writing real files and reading them back. Report
// sends the text through unit 60 and returns it line by line, so the expected strings pin columns
// and blanks as well as numbers. The binary test uses unit 61 and then looks at the same file
// through plain C input, apart from the library's reader. In both cases a unit is closed before
// its file is reopened for reading.
std::string Temp(const std::string& name) { return (std::filesystem::temp_directory_path() / name).string(); }

std::vector<std::string> Report(const Cell_Type& cell) {
  const std::string path = Temp("tv_cell_report.txt");
  qs::Open_Unit(60, path, {qs::File_Status::Replace, qs::File_Action::Write});
  const int unit = 60;
  Write_Cell_Info(cell, &unit);
  qs::Close_Unit(60);
  qs::Open_Unit(60, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  std::string line;
  while (qs::Read_Record(60, line) == 0) lines.push_back(line);
  qs::Close_Unit(60, true);
  return lines;
}

}  // namespace

TEST(CellReport, LinesOfTheCubicCell) {
  Cell_Type cell;
  Set_Cell_From_Parameters({5, 5, 5}, {90, 90, 90}, cell);
  const auto lines = Report(cell);
  // Fatal on a mismatch, because the checks below index the vector up to 33.
  ASSERT_EQ(lines.size(), 36u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "        Metric information:");
  EXPECT_EQ(lines[6], "         a =       5.0000      b =       5.0000      c =       5.0000");
  EXPECT_EQ(lines[6].size(), 69u);
  EXPECT_EQ(lines[7], "     alpha =       90.000   beta =       90.000  gamma =       90.000");
  EXPECT_EQ(lines[8], "                        Direct Cell Volume =     125.0000");
  EXPECT_EQ(lines[8].size(), 57u);
  EXPECT_EQ(lines[12], "         a*=     0.200000      b*=     0.200000      c*=     0.200000");
  EXPECT_EQ(lines[14], "                    Reciprocal Cell Volume =   0.00800000");
  EXPECT_EQ(lines[19], "     25.0000      0.0000      0.0000          0.040000    0.000000    0.000000");
  EXPECT_EQ(lines[23], " =>  Cartesian frame: z // c; y is in the bc-plane; x is y ^ z   ");
  EXPECT_EQ(lines[26], "              Cr_Orth_cel                               Orth_Cr_cel  ");
  // Cosines of 90 degrees are of order 1e-8 in single precision: tiny negative values print as -0.
  EXPECT_EQ(lines[32], "                BL_M                                      BL_Minv  ");
  EXPECT_EQ(lines[27], "      5.0000      0.0000      0.0000          0.200000   -0.000000    0.000000");
  // The two halves trade magnitudes against Cr_Orth_cel: BL_M holds 1/5 = 0.2 on its diagonal and
  // its inverse holds 5.
  EXPECT_EQ(lines[33], "    0.200000   -0.000000   -0.000000            5.0000      0.0000      0.0000");

  cell.Cart_Frame = 'a';
  // With four decimals 1.0e7 needs 13 characters, one more than the 12-wide field, so the number
  // gives way to asterisks.
  cell.Volume = 1.0e7f;
  const auto frame_a = Report(cell);
  EXPECT_EQ(frame_a[23], " =>  Cartesian frame: x // a; y is in the ab-plane; z is x ^ y   ");
  EXPECT_EQ(frame_a[8], "                        Direct Cell Volume = ************");
}

TEST(CellBinary, BlockRoundTripsByteForByte) {
  Cell_Type cell;
  const Vec3f lsu{0.001f, 0.002f, 0.003f}, asu{0.01f, 0.02f, 0.03f};
  Set_Cell_From_Parameters({5, 6, 7}, {80, 95, 110}, cell, "A", &lsu, &asu);
  cell.Lengths_Aux = {1, 2, 3};
  const std::string path = Temp("tv_cell_block.bin");
  qs::Open_Options bin{qs::File_Status::Replace, qs::File_Action::Write, qs::File_Position::Rewind,
                       qs::File_Form::Unformatted};
  ASSERT_EQ(qs::Open_Unit(61, path, bin), 0);
  Write_Cell_Binary(cell, 61);
  Write_Cell_Binary(cell, 61);
  qs::Close_Unit(61);
  // The blocks stand end to end: 2 x 297 = 594 bytes leaves no room for record markers or padding.
  EXPECT_EQ(std::filesystem::file_size(path), 2u * 297u);

  bin.status = qs::File_Status::Old;
  bin.action = qs::File_Action::Read;
  ASSERT_EQ(qs::Open_Unit(61, path, bin), 0);
  Cell_Type back;
  // These differ from the 1, 2, 3 of the written cell, so the reader can be seen to leave the
  // field alone.
  back.Lengths_Aux = {7, 8, 9};
  bool ok = false;
  Read_Cell_Binary(back, 61, ok);
  EXPECT_TRUE(ok);
  EXPECT_EQ(back.Lengths, cell.Lengths);
  EXPECT_EQ(back.Angles_Sigma, cell.Angles_Sigma);
  EXPECT_EQ(back.Rec_Angles, cell.Rec_Angles);
  EXPECT_EQ(back.GD, cell.GD);
  EXPECT_EQ(back.Cr_Orth_cel, cell.Cr_Orth_cel);
  EXPECT_EQ(back.BL_Minv, cell.BL_Minv);
  EXPECT_EQ(back.Volume, cell.Volume);
  EXPECT_EQ(back.Rec_Volume, cell.Rec_Volume);
  EXPECT_EQ(back.Cart_Frame, 'A');
  EXPECT_EQ(back.Lengths_Aux, (std::array<int32_t, 3>{7, 8, 9})) << "not part of the block";
  qs::Close_Unit(61);

  // Byte layout: a at offset 0, Cr_Orth_cel(1,2) at 144 + 12, the frame letter last.
  std::FILE* raw = std::fopen(path.c_str(), "rb");
  unsigned char bytes[297];
  ASSERT_EQ(std::fread(bytes, 1, 297, raw), 297u);
  std::fclose(raw);
  float a = 0, o12 = 0;
  std::memcpy(&a, bytes, 4);
  // Byte 156 is the fourth float of the matrix, which is therefore stored by columns, the first
  // one filling 12 bytes. Frame A makes this element 6 cos 110, about -2.05, and its mirror zero,
  // so storage by rows would fail here.
  std::memcpy(&o12, bytes + 156, 4);
  EXPECT_EQ(a, 5.0f);
  EXPECT_EQ(o12, cell.Cr_Orth_cel[0][1]);
  EXPECT_EQ(bytes[296], 'A');

  // A file that ends inside the block.
  std::filesystem::resize_file(path, 100);
  ASSERT_EQ(qs::Open_Unit(61, path, bin), 0);
  Cell_Type partial;
  // ok is still true from the full read, so this call itself must set it to false. The 100 bytes
  // left hold a, b and c in the first 12 but stop before the matrix at 144.
  Read_Cell_Binary(partial, 61, ok);
  qs::Close_Unit(61, true);
  EXPECT_FALSE(ok);
  EXPECT_EQ(partial.Lengths, cell.Lengths) << "fields before the end are filled";
  EXPECT_EQ(partial.GD, Mat3f{}) << "the metric tensor lay beyond the end";
}
