// The density map read from a maximum-entropy density file: the file's grid placed on the map
// with its axes permuted, and the rest of the cell filled from the space-group symmetry.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>

#include "fourier_state.h"
#include "spacegroups/orbits.h"
#include "system/format_engine.h"

namespace fourier {

namespace {

using quellix::system::Read_Format;

// The heading lines of a density file: the grid counts of its block, the limits of each of its
// axes and the matrix of the axes.
struct Mem_Heading {
  std::array<int, 3> counts{};
  std::array<std::array<float, 2>, 3> limits{};
  std::array<std::array<float, 3>, 3> matrix{};
};

bool Read_Mem_Heading(std::istream& in, Mem_Heading& h) {
  auto& f = Fourier;
  std::string line;
  bool ok = static_cast<bool>(std::getline(in, line)) && static_cast<bool>(std::getline(in, line)) &&
            Read_Format(line, "(3i4)", h.counts[0], h.counts[1], h.counts[2]) == 0;
  for (int r = 0; ok && r < 3; ++r)
    ok = std::getline(in, line) && Read_Format(line, "(2f6.3,2x,3f6.3)", h.limits[r][0], h.limits[r][1], h.matrix[r][0],
                                               h.matrix[r][1], h.matrix[r][2]) == 0;
  if (!ok) {
    Fourier_Error_Message("Reading the heading lines of the density file " + f.Mem_File_Name);
    return false;
  }
  for (int n : h.counts)
    if (n < 1) {
      Fourier_Error_Message("Grid counts of the density file must be positive");
      return false;
    }
  return true;
}

// The cell axis along which each file axis runs: the identity, or the permutation the matrix
// of the axes gives (a matrix that is no permutation is refused).
bool Axes_Of_Matrix(const std::array<std::array<float, 3>, 3>& matrix, std::array<int, 3>& axis_of) {
  axis_of = {0, 1, 2};
  double sum = 0;
  for (const auto& row : matrix)
    for (float v : row) sum += std::fabs(v);
  if (sum <= 1.5) return true;
  std::array<bool, 3> used{};
  for (int r = 0; r < 3; ++r) {
    int c = 0, ones = 0, others = 0;
    for (int j = 0; j < 3; ++j) {
      if (matrix[r][j] == 1.0f) {
        c = j;
        ++ones;
      } else if (matrix[r][j] != 0.0f) {
        ++others;
      }
    }
    if (ones != 1 || others != 0 || used[c]) {
      Fourier_Error_Message("The axes matrix of the density file is not a permutation matrix");
      return false;
    }
    used[c] = true;
    axis_of[r] = c;
  }
  return true;
}

// The grid of the map: the file's counts along the cell axes (n_cell), times the factors that
// take a file of a part of the cell (an upper limit below 1) to the whole cell, which `fill`
// tells; the map limits set. Returns false for a grid too large.
bool Map_Grid_Of_Mem(const Mem_Heading& h, const std::array<int, 3>& axis_of, std::array<int, 3>& n_cell,
                     std::array<int, 3>& grid, std::int64_t& total, bool& fill) {
  auto& f = Fourier;
  std::array<float, 3> upper{};
  for (int r = 0; r < 3; ++r) {
    const int c = axis_of[r];
    if (h.counts[r] != h.counts[c]) {
      Fourier_Error_Message("The density file exchanges axes of different grid counts");
      return false;
    }
    n_cell[c] = h.counts[c];
    f.Map_Limits[2 * c] = h.limits[r][0];
    f.Map_Limits[2 * c + 1] = upper[c] = h.limits[r][1];
  }
  std::array<int, 3> factor{1, 1, 1};
  fill = false;
  for (int c = 0; c < 3; ++c) {
    if (!(upper[c] > 0)) {
      Fourier_Error_Message("Upper limits of the density file must be positive");
      return false;
    }
    if (upper[c] < 1.0f) fill = true;
  }
  if (fill)
    for (int c = 0; c < 3; ++c) {
      // Tested as a real first: a factor beyond the largest grid axis makes the grid too large.
      const double ratio = std::round(1.0 / upper[c]);
      factor[c] = ratio > Max_Grid_Axis ? Max_Grid_Axis + 1 : std::max(1, static_cast<int>(ratio));
      f.Map_Limits[2 * c + 1] = 1.0f;
    }
  total = 1;
  for (int c = 0; c < 3; ++c) {
    const std::int64_t n = std::int64_t{n_cell[c]} * factor[c];
    if (n > Max_Grid_Axis) {
      Fourier_Error_Message(Grid_Too_Large_Text);
      return false;
    }
    grid[c] = static_cast<int>(n);
    total *= n;
  }
  if (total > Max_Grid_Points) {
    Fourier_Error_Message(Grid_Too_Large_Text);
    return false;
  }
  return true;
}

// The block of density values, eight to a line. The values are stored as they are read, so
// that a file shorter than its counts say costs no more memory than it holds.
bool Read_Mem_Values(std::istream& in, std::size_t block_size, std::vector<float>& block) {
  auto& f = Fourier;
  std::string line;
  block.reserve(std::min<std::size_t>(block_size, std::size_t{1} << 20));
  std::getline(in, line);
  std::size_t got = 0;
  std::array<float, 8> v{};
  while (got < block_size && std::getline(in, line)) {
    v.fill(0);
    if (Read_Format(line, "(8e10.3)", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]) > 0) {
      Fourier_Error_Message("Reading the density values of " + f.Mem_File_Name);
      return false;
    }
    for (int i = 0; i < 8 && got < block_size; ++i, ++got) block.push_back(v[i]);
  }
  if (got < block_size) {
    Fourier_Error_Message("The density file " + f.Mem_File_Name + " ends before its " + std::to_string(block_size) +
                          " values");
    return false;
  }
  return true;
}

// The rest of the cell from the space-group symmetry: each image of a point of the file's part
// that is not filled yet takes its value.
void Fill_By_Symmetry(const std::array<int, 3>& n_cell, const std::array<int, 3>& grid,
                      std::vector<unsigned char>& filled) {
  auto& f = Fourier;
  const int nx = grid[0], ny = grid[1], nz = grid[2];
  const auto map_index = [&](int i, int j, int k) {
    return i + static_cast<std::size_t>(nx) * (j + static_cast<std::size_t>(ny) * k);
  };
  const int mult = std::max(1, f.Fourier_SpG.Multiplicity);
  std::vector<quellix::Vec3f> orbit(mult);
  for (int i = 0; i < n_cell[0]; ++i)
    for (int j = 0; j < n_cell[1]; ++j)
      for (int k = 0; k < n_cell[2]; ++k) {
        const float value = f.Rho[map_index(i, j, k)];
        int n = 0;
        quellix::spacegroups::Generate_Orbit(
            {static_cast<float>(i) / nx, static_cast<float>(j) / ny, static_cast<float>(k) / nz}, f.Fourier_SpG, n,
            orbit);
        for (int o = 1; o < n; ++o) {
          // An image just below 1 rounds to the grid count: that point is the origin's.
          const int I = static_cast<int>(std::lround(orbit[o][0] * nx)) % nx;
          const int J = static_cast<int>(std::lround(orbit[o][1] * ny)) % ny;
          const int K = static_cast<int>(std::lround(orbit[o][2] * nz)) % nz;
          if (I < 0 || J < 0 || K < 0) continue;
          const std::size_t p = map_index(I, J, K);
          if (filled[p]) continue;
          filled[p] = 1;
          f.Rho[p] = value;
        }
      }
}

}  // namespace

void Read_Mem_Density() {
  auto& f = Fourier;
  f.Fourier_Error = false;
  std::ifstream in(f.Mem_File_Name);
  if (!in) {
    Fourier_Error_Message("File with Maximum Entropy Density doesn't exist!");
    return;
  }
  Mem_Heading h;
  if (!Read_Mem_Heading(in, h)) return;
  // File axis r runs along cell axis axis_of[r].
  std::array<int, 3> axis_of{};
  if (!Axes_Of_Matrix(h.matrix, axis_of)) return;
  std::array<int, 3> n_cell{}, grid{};
  std::int64_t total = 1;
  bool fill = false;
  if (!Map_Grid_Of_Mem(h, axis_of, n_cell, grid, total, fill)) return;
  const std::array<int, 3>& counts = h.counts;
  std::vector<float> block;
  if (!Read_Mem_Values(in, static_cast<std::size_t>(counts[0]) * counts[1] * counts[2], block)) return;

  const int nx = grid[0], ny = grid[1], nz = grid[2];
  f.Rho.assign(total, 0.0f);
  std::vector<unsigned char> filled(total, 0);
  std::array<int, 3> m{}, fidx{};
  for (m[2] = 0; m[2] < n_cell[2]; ++m[2])
    for (m[1] = 0; m[1] < n_cell[1]; ++m[1])
      for (m[0] = 0; m[0] < n_cell[0]; ++m[0]) {
        for (int r = 0; r < 3; ++r) fidx[r] = m[axis_of[r]];
        const std::size_t b =
            fidx[0] + static_cast<std::size_t>(counts[0]) * (fidx[1] + static_cast<std::size_t>(counts[1]) * fidx[2]);
        const std::size_t p = m[0] + static_cast<std::size_t>(nx) * (m[1] + static_cast<std::size_t>(ny) * m[2]);
        f.Rho[p] = block[b];
        filled[p] = 1;
      }
  if (fill) Fill_By_Symmetry(n_cell, grid, filled);
  f.Grid_Divisions = grid;
  f.Grid_Steps = {1.0f / nx, 1.0f / ny, 1.0f / nz};
  Calc_Map_Statistics();
}

}  // namespace fourier
