// Density-grid exports: the VTK StructuredGrid file checked against the format's structure
// (XML lines, appended raw block with its byte counts and offsets), the binary grid layout,
// file names, and failures that the caller is told about.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "export/grid_export.h"
#include "export_files.h"
#include "metrics/cell.h"
#include "../../common/module_message.h"

namespace qe = quellix::exports;
using qe::testing::File_Bytes;
using qe::testing::Little_Endian_At;
using qe::testing::Scratch_Path;

namespace {

using ::testing_support::Module_Message;

quellix::metrics::Cell_Type Cell(const quellix::Vec3f& lengths, const quellix::Vec3f& angles) {
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters(lengths, angles, cell);
  return cell;
}

// What a strict reader of an appended-raw StructuredGrid file finds in it.
struct VTS_Content {
  std::string error;  // empty when the file is well formed
  // Highest index along each axis, so the number of points is one more; -1 marks an axis with no
  // points.
  int extent[3] = {0, 0, 0};
  std::vector<float> points;  // 3 per point
  std::vector<float> values;
};

// Reads the header lines one by one, demanding the exact texts the format requires; then the
// raw block: "_", the points' byte count, the points, the values' byte count (at the offset
// named in the density DataArray), the values, a line feed and the closing lines.
VTS_Content Read_VTS(const std::vector<unsigned char>& bytes) {
  VTS_Content c;
  std::size_t pos = 0;
  auto next_line = [&](std::string& line) {
    const auto start = bytes.begin() + static_cast<std::ptrdiff_t>(pos);
    auto end = std::find(start, bytes.end(), '\n');
    // With no line feed left, both line and pos stay as they were, so the caller still holds the
    // previous text.
    if (end == bytes.end()) return false;
    line.assign(start, end);
    pos = static_cast<std::size_t>(end - bytes.begin()) + 1;
    return true;
  };
  std::string line;
  auto expect = [&](const std::string& want) {
    // The first mismatch is kept and later calls consume nothing, so the message names the line
    // where the file first went wrong.
    if (!c.error.empty()) return;
    if (!next_line(line) || line != want) c.error = "expected [" + want + "] got [" + line + "]";
  };
  expect("<?xml version=\"1.0\"?>");
  expect("<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">");
  if (!c.error.empty()) return c;
  // The result can be ignored: if no line is left, line still holds the VTKFile text and the scan
  // below fails on it.
  next_line(line);
  int e[6];
  if (std::sscanf(line.c_str(), "<StructuredGrid WholeExtent=\"%d %d %d %d %d %d\">", &e[0], &e[1], &e[2], &e[3], &e[4],
                  &e[5]) != 6 ||
      e[0] != 0 || e[2] != 0 || e[4] != 0) {
    c.error = "bad WholeExtent line [" + line + "]";
    return c;
  }
  c.extent[0] = e[1];
  c.extent[1] = e[3];
  c.extent[2] = e[5];
  std::ostringstream ext;
  ext << "0 " << e[1] << " 0 " << e[3] << " 0 " << e[5];
  // sscanf skips blanks before each number and does not check the text after the last one.
  // Rebuilding the line and comparing it whole catches both.
  if (line != "<StructuredGrid WholeExtent=\"" + ext.str() + "\">") c.error = "blanks in [" + line + "]";
  expect("<Piece Extent=\"" + ext.str() + "\">");
  // The cast comes first so that the product is formed in 64 bits. Upper indices 1, 1, 1 give 2 *
  // 2 * 2 = 8 points, and an upper index of -1 gives 0.
  const long long n = static_cast<long long>(e[1] + 1) * (e[3] + 1) * (e[5] + 1);
  expect("<Points>");
  expect("<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float32\" Name=\"points\" format=\"appended\"/>");
  expect("</Points>");
  expect("<PointData scalars=\"density\">");
  // The density block starts after the points' 4-byte count and 12 bytes per point; for 8 points
  // the offset is 100.
  expect("<DataArray NumberOfComponents=\"1\" offset=\"" + std::to_string(12 * n + 4) +
         "\" type=\"Float32\" Name=\"density\" format=\"appended\"/>");
  expect("</PointData>");
  expect("</Piece>");
  expect("</StructuredGrid>");
  expect("<AppendedData encoding=\"raw\">");
  if (!c.error.empty()) return c;
  if (pos >= bytes.size() || bytes[pos] != '_') {
    c.error = "no _ marker";
    return c;
  }
  // Offsets in the header count from the byte after the underscore.
  const std::size_t block = pos + 1;
  // Two 4-byte counts, 12 + 4 bytes per point and a line feed; for 8 points that is 137 bytes past
  // block.
  const std::size_t need = block + 4 + 12 * n + 4 + 4 * n + 1;
  // This has to be tested here because Little_Endian_At returns zero for a read past the end
  // instead of failing.
  if (bytes.size() < need) {
    c.error = "raw block too short";
    return c;
  }
  if (Little_Endian_At<std::int32_t>(bytes, block) != 12 * n) c.error = "points byte count";
  if (Little_Endian_At<std::int32_t>(bytes, block + 4 + 12 * n) != 4 * n) c.error = "values byte count";
  for (long long i = 0; i < 3 * n; ++i) c.points.push_back(Little_Endian_At<float>(bytes, block + 4 + 4 * i));
  for (long long i = 0; i < n; ++i) c.values.push_back(Little_Endian_At<float>(bytes, block + 8 + 12 * n + 4 * i));
  // Jumps over the block by its computed size, since float bytes may happen to equal a line feed
  // and would mislead next_line.
  pos = need;
  if (bytes[need - 1] != '\n') c.error = "no line feed after the raw block";
  expect("</AppendedData>");
  expect("</VTKFile>");
  // After the last expected line pos must sit exactly at the end of the file.
  if (c.error.empty() && pos != bytes.size()) c.error = "bytes after </VTKFile>";
  return c;
}

}  // namespace

TEST(VTKExport, SmallGridStructureAndPoints) {
  const auto cell = Cell({10.0f, 5.0f, 2.5f}, {90.0f, 100.0f, 90.0f});
  std::vector<float> rho(8);
  // Eight different values, so a swapped axis order would show in the comparison with the file.
  for (int i = 0; i < 8; ++i) rho[i] = 0.5f * i;
  const std::string code = Scratch_Path("small");
  qe::Reset_Export_Error();
  // The code is passed with trailing blanks, yet the file is read back below under the name
  // without them.
  ASSERT_TRUE(
      qe::Export_VTK_Grid(qe::Grid_View<float>::Column_Major(rho, 2, 2, 2), cell, 0, 1, 0, 1, 0, 1, code + "   "));
  EXPECT_FALSE(qe::Export_Error);
  const VTS_Content c = Read_VTS(File_Bytes(code + ".vts"));
  ASSERT_EQ(c.error, "");
  // Two points along the axis give a highest index of 1.
  EXPECT_EQ(c.extent[0], 1);
  EXPECT_EQ(c.values, rho);
  // Fractional coordinates 0 and 0.5 only, i fastest; made Cartesian by Cr_Orth_cel.
  const auto& m = cell.Cr_Orth_cel;
  for (int k = 0; k < 2; ++k)
    for (int j = 0; j < 2; ++j)
      for (int i = 0; i < 2; ++i) {
        // Two points over the range 0 to 1 are spaced by 1/2, so the upper limit itself is not a
        // grid point.
        const float f[3] = {0.5f * i, 0.5f * j, 0.5f * k};
        // Position of the point in the file, with i fastest; i = 1, j = 0, k = 1 gives 5.
        const int p = i + 2 * j + 4 * k;
        for (int r = 0; r < 3; ++r)
          EXPECT_FLOAT_EQ(c.points[3 * p + r], m[r][0] * f[0] + m[r][1] * f[1] + m[r][2] * f[2]);
      }
  // The second point differs from the first in x only: half of the a edge.
  const float dx = c.points[3] - c.points[0], dy = c.points[4] - c.points[1], dz = c.points[5] - c.points[2];
  // The a edge is 10, so a step of 0.5 along it is 5 long whatever the cell angles are.
  EXPECT_NEAR(std::sqrt(dx * dx + dy * dy + dz * dz), 5.0f, 1e-5f);
}

TEST(VTKExport, EmptyAndStridedGrids) {
  const auto cell = Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  std::vector<float> none;
  const std::string empty = Scratch_Path("empty");
  // No layers along the third axis: the export still succeeds and writes a complete file with both
  // byte counts zero.
  ASSERT_TRUE(qe::Export_VTK_Grid(qe::Grid_View<float>::Column_Major(none, 2, 2, 0), cell, 0, 1, 0, 1, 0, 1, empty));
  const auto bytes = File_Bytes(empty + ".vts");
  const VTS_Content c = Read_VTS(bytes);
  ASSERT_EQ(c.error, "");
  EXPECT_EQ(c.extent[2], -1);
  EXPECT_TRUE(c.points.empty());
  // Every second element of a 6 x 3 x 2 block against the contiguous 3 x 3 x 2 copy.
  std::vector<float> block(36), copy(18);
  for (int i = 0; i < 36; ++i) block[i] = std::sin(0.3f * i);
  for (int i = 0; i < 18; ++i) copy[i] = block[2 * i];
  // Element (i, j, k) sits at 2i + 6j + 18k, twice its place i + 3j + 9k in the copy. The last
  // one, (2, 2, 1), is at 34, inside the 36 values.
  const qe::Grid_View<float> strided{block, {3, 3, 2}, {2, 6, 18}};
  const std::string a = Scratch_Path("strided"), b = Scratch_Path("contiguous");
  ASSERT_TRUE(qe::Export_VTK_Grid(strided, cell, -0.5f, 0.5f, 0, 1, 0, 0.5f, a));
  ASSERT_TRUE(
      qe::Export_VTK_Grid(qe::Grid_View<float>::Column_Major(copy, 3, 3, 2), cell, -0.5f, 0.5f, 0, 1, 0, 0.5f, b));
  EXPECT_EQ(File_Bytes(a + ".vts"), File_Bytes(b + ".vts"));
  // Equal bytes alone would also hold for two equally malformed files, so one of them is parsed as
  // well.
  EXPECT_EQ(Read_VTS(File_Bytes(a + ".vts")).error, "");
}

TEST(BinaryGridExport, LayoutKindsAndTitles) {
  const auto cell = Cell({10.0f, 11.0f, 12.0f}, {80.0f, 95.0f, 120.0f});
  std::vector<float> rho(24);
  // Multiples of 0.25 are exact in float, which lets the values be compared for equality.
  for (int i = 0; i < 24; ++i) rho[i] = 0.25f * i - 2.0f;
  struct Case {
    std::string kind;
    std::string extension;
    int flag;
  };
  const std::string title16 = "Bond Valence Map";
  // Only a single P, in either case and with trailing blanks allowed, selects .pgrid and flag 1; a
  // blank, G or PP ends in .ggrid with flag 0.
  for (const Case& k : std::vector<Case>{{"P", ".pgrid", 1},
                                         {"p", ".pgrid", 1},
                                         {"P  ", ".pgrid", 1},
                                         {"G", ".ggrid", 0},
                                         {"g", ".ggrid", 0},
                                         {" ", ".ggrid", 0},
                                         {"PP", ".ggrid", 0}}) {
    SCOPED_TRACE("[" + k.kind + "]");
    const std::string code = Scratch_Path("grid_" + std::to_string(k.flag));
    // Cases with the same flag share a file name, so a file left by the previous case could
    // otherwise pass for this one's output.
    std::filesystem::remove(code + k.extension);
    ASSERT_TRUE(qe::Export_Grid_Binary(qe::Grid_View<float>::Column_Major(rho, 2, 3, 4), cell, title16, code, k.kind));
    const auto bytes = File_Bytes(code + k.extension);
    // A header of 152 bytes, then 24 floats of 4 bytes: 248 in all.
    ASSERT_EQ(bytes.size(), 152u + 4u * 24u);
    const std::int32_t head[4] = {3, 0, 0, 0};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Little_Endian_At<std::int32_t>(bytes, 4 * i), head[i]);
    // The title field takes 80 bytes: 16 characters, 63 blanks as padding and a closing line feed.
    EXPECT_EQ(std::string(bytes.begin() + 16, bytes.begin() + 96), title16 + std::string(63, ' ') + "\n");
    // Eight integers fill bytes 96 to 127; the last four are the dimensions 2, 3, 4 and their
    // product 24.
    const std::int32_t ints[8] = {k.flag, 0, 1, 3, 2, 3, 4, 24};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(Little_Endian_At<std::int32_t>(bytes, 96 + 4 * i), ints[i]);
    for (int d = 0; d < 3; ++d) {
      // Three lengths from byte 128 and three angles from byte 140 end the header at 152.
      EXPECT_EQ(Little_Endian_At<float>(bytes, 128 + 4 * d), cell.Lengths[d]);
      EXPECT_EQ(Little_Endian_At<float>(bytes, 140 + 4 * d), cell.Angles[d]);
    }
    for (int i = 0; i < 24; ++i) EXPECT_EQ(Little_Endian_At<float>(bytes, 152 + 4 * i), rho[i]);
  }
  // A long title keeps its first 79 characters; the double form differs only in value width.
  const std::string title150(150, 'T');
  // Widening float to double is exact, so both exports carry the same numbers.
  std::vector<double> rho_dp(rho.begin(), rho.end());
  const std::string code = Scratch_Path("long_title");
  ASSERT_TRUE(qe::Export_Grid_Binary(qe::Grid_View<float>::Column_Major(rho, 2, 3, 4), cell, title150, code, "G"));
  ASSERT_TRUE(qe::Export_Grid_Binary_DP(qe::Grid_View<double>::Column_Major(rho_dp, 2, 3, 4), cell, title150,
                                        code + "_dp", "G"));
  const auto single = File_Bytes(code + ".ggrid"), dp = File_Bytes(code + "_dp.ggrid");
  EXPECT_EQ(std::string(single.begin() + 16, single.begin() + 96), std::string(79, 'T') + "\n");
  // Each of the 24 values takes 8 bytes instead of 4, adding 96 bytes, while the header keeps its
  // size.
  ASSERT_EQ(dp.size(), single.size() + 4u * 24u);
  EXPECT_TRUE(std::equal(single.begin(), single.begin() + 152, dp.begin()));
  for (int i = 0; i < 24; ++i) EXPECT_EQ(Little_Endian_At<double>(dp, 152 + 8 * i), rho_dp[i]);
}

TEST(GridExports, FailuresAreReturned) {
  const auto cell = Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  std::vector<float> rho(8, 1.0f);
  const auto grid = qe::Grid_View<float>::Column_Major(rho, 2, 2, 2);
  // The parent folders are never created, so opening the output file must fail.
  const std::string missing = Scratch_Path("no_such_folder") + "/sub/map";
  qe::Reset_Export_Error();
  EXPECT_FALSE(qe::Export_VTK_Grid(grid, cell, 0, 1, 0, 1, 0, 1, missing));
  EXPECT_TRUE(qe::Export_Error);
  EXPECT_EQ(qe::Export_Error_Message,
            Module_Message("Error opening the file: " + missing + ".vts", qe::Export_Error_Message_Length));
  // Clears the first failure, so that the message checked next can only come from the binary
  // export.
  qe::Reset_Export_Error();
  EXPECT_FALSE(qe::Export_Grid_Binary(grid, cell, "t", missing, "p"));
  EXPECT_EQ(qe::Export_Error_Message,
            Module_Message("Error opening the file: " + missing + ".pgrid", qe::Export_Error_Message_Length));
  EXPECT_FALSE(qe::Export_Grid_Binary_DP(qe::Grid_View<double>{}, cell, "t", missing, "x"));
  EXPECT_FALSE(std::filesystem::exists(missing + ".vts"));
  EXPECT_FALSE(std::filesystem::exists(missing + ".pgrid"));
  // A very long name: the message is cut to 132 characters.
  const std::string deep = missing + std::string(200, 'x');
  EXPECT_FALSE(qe::Export_Grid_Binary(grid, cell, "t", deep, "p"));
  EXPECT_EQ(qe::Export_Error_Message.size(), 132u);
  // A view that reaches past its array is refused before any file is made.
  const std::string code = Scratch_Path("too_small");
  // Removes any earlier file of this name; otherwise the check that none was made would prove
  // nothing.
  std::filesystem::remove(code + ".vts");
  qe::Reset_Export_Error();
  // A 3 x 3 x 3 view needs 27 values, but the array holds 8.
  EXPECT_FALSE(qe::Export_VTK_Grid(qe::Grid_View<float>::Column_Major(rho, 3, 3, 3), cell, 0, 1, 0, 1, 0, 1, code));
  EXPECT_TRUE(qe::Export_Error);
  EXPECT_FALSE(std::filesystem::exists(code + ".vts"));
}

TEST(VTKExport, AgreesWithTheVTKReader) {
  // tests/data/export/vtk_reader_check.txt lists what VTK's own XML reader found in these two
  // files (scripts/oracles/check_vtk_export.py); the files written now must hold the same grid.
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/export/vtk_reader_check.txt");
  ASSERT_TRUE(in.good());
  std::vector<std::string> names;
  std::vector<std::vector<float>> listed;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string kind;
    words >> kind;
    // A "file" line opens a new list and the "p" lines after it add to that list, so the listing
    // has to begin with a "file" line.
    if (kind == "file") {
      std::string name, dims_word;
      int nx, ny, nz;
      words >> name >> dims_word >> nx >> ny >> nz;
      names.push_back(name);
      listed.emplace_back();
    } else if (kind == "p") {
      // Three coordinates and then the density value of one point.
      for (int i = 0; i < 4; ++i) {
        float v;
        words >> v;
        listed.back().push_back(v);
      }
    }
  }
  // Fixes both number and order of the entries, because names and listed are indexed below in step
  // with the files array.
  ASSERT_EQ(names, (std::vector<std::string>{"small", "strided"}));
  const auto oblique = Cell({10.0f, 5.0f, 2.5f}, {90.0f, 100.0f, 90.0f});
  const auto cubic = Cell({4.0f, 4.0f, 4.0f}, {90.0f, 90.0f, 90.0f});
  std::vector<float> rho(8), block(36);
  // Both grids repeat the inputs of the small and strided tests above, with the same cells and
  // limits.
  for (int i = 0; i < 8; ++i) rho[i] = 0.5f * i;
  for (int i = 0; i < 36; ++i) block[i] = std::sin(0.3f * i);
  const std::string small = Scratch_Path("vtk_small"), strided = Scratch_Path("vtk_strided");
  ASSERT_TRUE(qe::Export_VTK_Grid(qe::Grid_View<float>::Column_Major(rho, 2, 2, 2), oblique, 0, 1, 0, 1, 0, 1, small));
  ASSERT_TRUE(qe::Export_VTK_Grid(qe::Grid_View<float>{block, {3, 3, 2}, {2, 6, 18}}, cubic, -0.5f, 0.5f, 0, 1, 0, 0.5f,
                                  strided));
  const std::string files[2] = {small, strided};
  for (int f = 0; f < 2; ++f) {
    SCOPED_TRACE(names[f]);
    const VTS_Content c = Read_VTS(File_Bytes(files[f] + ".vts"));
    ASSERT_EQ(c.error, "");
    // Four numbers per point: 32 for the small grid of 8 points, 72 for the strided one of 18.
    // Checked before the loop indexes the list.
    ASSERT_EQ(listed[f].size(), 4 * c.values.size());
    for (std::size_t p = 0; p < c.values.size(); ++p) {
      // The listed numbers were read from decimal text, so they are compared within a tolerance
      // and not for equality.
      for (int r = 0; r < 3; ++r) EXPECT_NEAR(c.points[3 * p + r], listed[f][4 * p + r], 1e-6f);
      EXPECT_NEAR(c.values[p], listed[f][4 * p + 3], 1e-7f);
    }
  }
}
