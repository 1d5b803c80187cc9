// Exports of a three-dimensional density grid for visualisation programs: a VTK XML
// StructuredGrid file (".vts") with Cartesian point coordinates, and binary grid files
// (".pgrid" / ".ggrid") of values with the cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "export/export_error.h"
#include "metrics/cell.h"

namespace quellix::exports {

// A grid of values rho(i, j, k), i along a (fastest), j along b, k along c, all from 0, held
// in `values` at position i*strides[0] + j*strides[1] + k*strides[2]. A negative size counts
// as 0. Column_Major gives the strides of a contiguous array.
template <class T>
struct Grid_View {
  std::span<const T> values;
  std::array<int, 3> shape{};
  std::array<std::ptrdiff_t, 3> strides{};

  static Grid_View Column_Major(std::span<const T> values, int nx, int ny, int nz) {
    const std::ptrdiff_t x = nx > 0 ? nx : 0, y = ny > 0 ? ny : 0;
    return {values, {nx, ny, nz}, {1, x, x * y}};
  }
};

// The most points a grid export takes: the ".vts" file counts the bytes of its point
// coordinates (12 a point, and 4 more) in a 32-bit size.
inline constexpr std::int64_t Max_Grid_Export_Points = (std::int64_t{2147483647} - 4) / 12;

// Writes filecode (trailing blanks removed) + ".vts": grid points at the fractional
// coordinates min + index (max - min)/n along each axis, made Cartesian with the cell's
// Cr_Orth_cel, and the value at each point. False, with the export error state set, when the
// grid does not fit its array, is too large for the format's 32-bit sizes, or the file cannot
// be opened or written.
bool Export_VTK_Grid(const Grid_View<float>& rho, const metrics::Cell_Type& cell, float xmin, float xmax, float ymin,
                     float ymax, float zmin, float zmax, std::string_view filecode);

// Writes filecode + ".pgrid" when kind is "P" or "p" (trailing blanks ignored), otherwise
// filecode + ".ggrid": a 152-byte header (title cut to 79 characters, grid sizes, cell) and the
// values as 4-byte reals. False on failure, as above.
bool Export_Grid_Binary(const Grid_View<float>& rho, const metrics::Cell_Type& cell, std::string_view title,
                        std::string_view filecode, std::string_view kind);

// The same file with the values as 8-byte reals.
bool Export_Grid_Binary_DP(const Grid_View<double>& rho, const metrics::Cell_Type& cell, std::string_view title,
                           std::string_view filecode, std::string_view kind);

}  // namespace quellix::exports
