// VTK StructuredGrid and binary grid files of a density grid. Both are little-endian byte
// streams without record markers; the VTK file carries its XML lines and one appended raw block
// (points, then values, each preceded by its byte count).
#include "export/grid_export.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "export/export_files.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/binary_layout.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::exports {
namespace {

// Largest point count that the 32-bit count field in the grid file header can hold.
constexpr long long Int32_Limit = std::numeric_limits<std::int32_t>::max();

// The points are counted in 64 bits so that a product too large for an int can still be compared
// with a format's limit before it is narrowed.
struct Grid_Size {
  int nx = 0, ny = 0, nz = 0;
  long long points = 0;
};

// The sizes with negatives as 0, or false when some element lies outside the array.
template <class T>
bool Checked_Size(const Grid_View<T>& rho, Grid_Size& size) {
  size.nx = rho.shape[0] > 0 ? rho.shape[0] : 0;
  size.ny = rho.shape[1] > 0 ? rho.shape[1] : 0;
  size.nz = rho.shape[2] > 0 ? rho.shape[2] : 0;
  size.points = static_cast<long long>(size.nx) * size.ny * size.nz;
  // An empty grid reads no element, so it passes whatever the array holds and is written as a file
  // without values. Going on would give a last index of -1 and turn the sign of that axis's reach.
  if (size.points == 0) return true;
  long long low = 0, high = 0;
  // Positions are linear in each index, so the extremes lie at first or last indices. Negative
  // strides add to low and the others to high. A contiguous 4 x 3 x 2 grid has strides 1, 4, 12
  // and high = 3 + 8 + 12 = 23, which needs 24 values.
  const int last[3] = {size.nx - 1, size.ny - 1, size.nz - 1};
  for (int d = 0; d < 3; ++d) {
    const long long reach = static_cast<long long>(rho.strides[d]) * last[d];
    (reach < 0 ? low : high) += reach;
  }
  return low >= 0 && high < static_cast<long long>(rho.values.size());
}

// Makes no bounds check of its own: Checked_Size must have accepted the view, and the indices must
// lie within its sizes.
template <class T>
T Value_At(const Grid_View<T>& rho, int i, int j, int k) {
  return rho.values[i * rho.strides[0] + j * rho.strides[1] + k * rho.strides[2]];
}

// An integer as plain decimal text: written into 48 columns, every blank removed.
std::string Integer_Text(long long value) {
  // A 64-bit integer takes at most 20 characters, sign included, so the 48 columns always suffice.
  return std::string(strings::Trim_Right(strings::Remove_Blanks(system::Write_Format("(i48)", value))));
}

void Put_Line(std::vector<unsigned char>& block, std::string_view line) {
  block.insert(block.end(), line.begin(), line.end());
  block.push_back('\n');
}

bool Write_Block(const std::vector<unsigned char>& block, int unit) {
  return block.empty() || system::Write_Bytes(unit, block.data(), block.size()) == 0;
}

// T sets only the width of the values. No header field depends on it, so the header does not tell
// 4-byte from 8-byte values.
template <class T>
bool Write_Grid_File(const Grid_View<T>& rho, const metrics::Cell_Type& cell, std::string_view title,
                     std::string_view filecode, std::string_view kind, std::string_view routine) {
  // Decides both the extension and the flag in the header, so the two always agree.
  const bool p_kind = strings::Equal_Trimmed(kind, "P") || strings::Equal_Trimmed(kind, "p");
  const std::string name = detail::Export_File_Name(filecode, p_kind ? ".pgrid" : ".ggrid");
  Grid_Size size;
  if (!Checked_Size(rho, size)) {
    Set_Export_Error(std::string(routine) + ": the grid does not fit its array, " + name + " not written");
    return false;
  }
  if (size.points > Int32_Limit) {
    Set_Export_Error(std::string(routine) + ": too many grid points for the format, " + name + " not written");
    return false;
  }
  // The file is made whole in memory before it is opened, so that a failed allocation leaves an
  // earlier file of the name as it was.
  std::vector<unsigned char> block;
  // The header is 16 bytes of leading integers, 80 of title line, 32 of flags and sizes and 24 of
  // cell values, 152 in all. A float grid of 1000 points thus takes 4152 bytes.
  block.reserve(152 + sizeof(T) * static_cast<std::size_t>(size.points));
  for (const std::int32_t v : {3, 0, 0, 0}) system::Put_Little_Endian(block, v);
  const std::string line = strings::Fit_Text(title, 79) + '\n';
  block.insert(block.end(), line.begin(), line.end());
  // The cast keeps the value because larger counts were refused above.
  for (const std::int32_t v :
       {p_kind ? 1 : 0, 0, 1, 3, size.nx, size.ny, size.nz, static_cast<std::int32_t>(size.points)})
    system::Put_Little_Endian(block, v);
  for (int d = 0; d < 3; ++d) system::Put_Little_Endian(block, cell.Lengths[d]);
  for (int d = 0; d < 3; ++d) system::Put_Little_Endian(block, cell.Angles[d]);
  // The file order has i fastest whatever the strides are, so a view with permuted strides gives
  // the same bytes as a contiguous one.
  for (int k = 0; k < size.nz; ++k)
    for (int j = 0; j < size.ny; ++j)
      for (int i = 0; i < size.nx; ++i) system::Put_Little_Endian(block, Value_At(rho, i, j, k));
  const int unit = detail::Open_Export_File(name, false);
  if (unit < 0) return false;
  // The unit is closed even after a failed write; the close then sets the export error and returns
  // false.
  const bool written = Write_Block(block, unit);
  return detail::Close_Export_File(unit, name, written);
}

}  // namespace

bool Export_VTK_Grid(const Grid_View<float>& rho, const metrics::Cell_Type& cell, float xmin, float xmax, float ymin,
                     float ymax, float zmin, float zmax, std::string_view filecode) {
  const std::string name = detail::Export_File_Name(filecode, ".vts");
  Grid_Size size;
  if (!Checked_Size(rho, size)) {
    Set_Export_Error("Export_VTK_Grid: the grid does not fit its array, " + name + " not written");
    return false;
  }
  // At the limit of 178956970 points the density offset, 12 a point plus 4, is 2147483644; one
  // point more would pass the 32-bit maximum.
  if (size.points > Max_Grid_Export_Points) {
    Set_Export_Error("Export_VTK_Grid: too many grid points for the format, " + name + " not written");
    return false;
  }
  // Made whole in memory before the file is opened, as the grid file.
  const std::string extent =
      "0 " + Integer_Text(size.nx - 1) + " 0 " + Integer_Text(size.ny - 1) + " 0 " + Integer_Text(size.nz - 1);
  const std::string bits = Integer_Text(32);
  std::vector<unsigned char> block;
  block.reserve(1024 + 16 * static_cast<std::size_t>(size.points));
  Put_Line(block, "<?xml version=\"1.0\"?>");
  Put_Line(block, "<VTKFile byte_order=\"LittleEndian\" version=\"0.1\" type=\"StructuredGrid\">");
  // Extents hold first and last indices, not counts: 10 points along an axis give "0 9", and an
  // empty axis gives "0 -1".
  Put_Line(block, "<StructuredGrid WholeExtent=\"" + extent + "\">");
  Put_Line(block, "<Piece Extent=\"" + extent + "\">");
  Put_Line(block, "<Points>");
  Put_Line(block, "<DataArray NumberOfComponents=\"3\" offset=\"0\" type=\"Float" + bits +
                      "\" Name=\"points\" format=\"appended\"/>");
  Put_Line(block, "</Points>");
  Put_Line(block, "<PointData scalars=\"density\">");
  // Skips the 4-byte count and the 12 bytes a point of the first array: for 1000 points the offset
  // is 12004.
  Put_Line(block, "<DataArray NumberOfComponents=\"1\" offset=\"" + Integer_Text(12 * size.points + 4) +
                      "\" type=\"Float" + bits + "\" Name=\"density\" format=\"appended\"/>");
  Put_Line(block, "</PointData>");
  Put_Line(block, "</Piece>");
  Put_Line(block, "</StructuredGrid>");
  Put_Line(block, "<AppendedData encoding=\"raw\">");
  // Offsets count from the byte after this underscore, so the points' byte count must follow it
  // directly.
  block.push_back('_');

  // Points cover [min, max) along each axis: the divisor is the number of points.
  const float rx = xmax - xmin, ry = ymax - ymin, rz = zmax - zmin;
  const Mat3f& m = cell.Cr_Orth_cel;
  // The count covers the coordinates only, not its own 4 bytes.
  system::Put_Little_Endian(block, static_cast<std::int32_t>(12 * size.points));
  for (int k = 0; k < size.nz; ++k) {
    // An axis of size 0 never reaches its division, since its loop does not run.
    const float z = static_cast<float>(k) * rz / static_cast<float>(size.nz) + zmin;
    for (int j = 0; j < size.ny; ++j) {
      const float y = static_cast<float>(j) * ry / static_cast<float>(size.ny) + ymin;
      for (int i = 0; i < size.nx; ++i) {
        const float x = static_cast<float>(i) * rx / static_cast<float>(size.nx) + xmin;
        for (int r = 0; r < 3; ++r) system::Put_Little_Endian(block, m[r][0] * x + m[r][1] * y + m[r][2] * z);
      }
    }
  }
  system::Put_Little_Endian(block, static_cast<std::int32_t>(4 * size.points));
  // Same loop order as the points, which is what pairs each value with its point.
  for (int k = 0; k < size.nz; ++k)
    for (int j = 0; j < size.ny; ++j)
      for (int i = 0; i < size.nx; ++i) system::Put_Little_Endian(block, Value_At(rho, i, j, k));
  // Lies outside both counted arrays, so it changes no offset or byte count.
  block.push_back('\n');
  Put_Line(block, "</AppendedData>");
  Put_Line(block, "</VTKFile>");
  const int unit = detail::Open_Export_File(name, false);
  if (unit < 0) return false;
  const bool written = Write_Block(block, unit);
  return detail::Close_Export_File(unit, name, written);
}

bool Export_Grid_Binary(const Grid_View<float>& rho, const metrics::Cell_Type& cell, std::string_view title,
                        std::string_view filecode, std::string_view kind) {
  // The routine name serves only as the prefix of the size error messages.
  return Write_Grid_File(rho, cell, title, filecode, kind, "Export_Grid_Binary");
}

bool Export_Grid_Binary_DP(const Grid_View<double>& rho, const metrics::Cell_Type& cell, std::string_view title,
                           std::string_view filecode, std::string_view kind) {
  return Write_Grid_File(rho, cell, title, filecode, kind, "Export_Grid_Binary_DP");
}

}  // namespace quellix::exports
