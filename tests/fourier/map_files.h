// The Fourier program's result files as the process tests read them: the peaks file, the binary
// grid file (.pgrid) and the symmetry of a map on its grid.
#pragma once

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/basic_measures.h"
#include "metrics/cell.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/spg_types.h"
#include "../common/tool_process.h"

namespace fourier_test {

inline std::vector<std::string> Words(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> words;
  for (std::string w; in >> w;) words.push_back(w);
  return words;
}

inline std::vector<std::string> Lines(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct Peak {
  double x[3];
  double height, occ;
};

// The peaks of a peaks file, in its order: label, x, y, z, Occ and density on every line of a
// peak (an empty list when a line has other words).
inline std::vector<Peak> Read_Peaks(const std::filesystem::path& file) {
  std::vector<Peak> peaks;
  for (const auto& line : Lines(quellix::testing_support::Read_Text_File(file))) {
    const auto w = Words(line);
    if (w.empty() || w[0].rfind("Pk_", 0) != 0) continue;
    if (w.size() != 6) return {};
    peaks.push_back({{std::stod(w[1]), std::stod(w[2]), std::stod(w[3])}, std::stod(w[5]), std::stod(w[4])});
  }
  return peaks;
}

// The distance in angstrom from x to the nearest image of y under the group's operators (nearest
// lattice translation).
inline double Distance_To_Images(const quellix::metrics::Cell_Type& cell, const quellix::spacegroups::Spg_Type& group,
                                 const double x[3], const double y[3]) {
  double best = 1e9;
  for (const auto& op : group.Operators) {
    const quellix::Vec3f image =
        quellix::spacegroups::Apply_Symmetry_Operator(op, quellix::Vec3f{float(y[0]), float(y[1]), float(y[2])});
    quellix::Vec3f d{};
    for (int a = 0; a < 3; ++a) d[a] = static_cast<float>(image[a] - x[a] - std::round(image[a] - x[a]));
    best = std::min(best, double{quellix::geometry::Calc_Distance_Cell({}, d, cell)});
  }
  return best;
}

// The map of a binary grid file: its three counts and the values, x fastest (none when the file
// is not of that size).
inline std::vector<float> Read_Grid(const std::filesystem::path& file, std::array<int, 3>& n) {
  const std::string bytes = quellix::testing_support::Read_Text_File(file);
  n = {0, 0, 0};
  if (bytes.size() < 152) return {};
  std::memcpy(n.data(), bytes.data() + 96 + 16, sizeof(int) * 3);
  const std::size_t count = static_cast<std::size_t>(n[0]) * n[1] * n[2];
  std::vector<float> values(count);
  if (bytes.size() == 152 + 4 * count) std::memcpy(values.data(), bytes.data() + 152, 4 * count);
  else values.clear();
  return values;
}

// The largest difference between the map at a grid point and at its image by an operator of the
// group, over every point and every operator that maps the grid onto itself.
inline double Symmetry_Break(const std::vector<float>& map, const std::array<int, 3>& n,
                             const quellix::spacegroups::Spg_Type& group) {
  double worst = 0;
  for (const auto& op : group.Operators) {
    // Grid steps of the image: R[a][b] n[a] / n[b] per step along b, t[a] n[a] for the origin.
    int step[3][3], shift[3];
    bool on_grid = true;
    for (int a = 0; a < 3; ++a) {
      const double t = op.Translation[a] * n[a];
      shift[a] = static_cast<int>(std::lround(t));
      on_grid = on_grid && std::fabs(t - shift[a]) < 1e-4;
      for (int b = 0; b < 3; ++b) {
        const double r = static_cast<double>(op.Rotation[a][b]) * n[a] / n[b];
        step[a][b] = static_cast<int>(std::lround(r));
        on_grid = on_grid && std::fabs(r - step[a][b]) < 1e-9;
      }
    }
    if (!on_grid) continue;
    const auto at = [&](const int* r) { return map[r[0] + static_cast<std::size_t>(n[0]) * (r[1] + n[1] * r[2])]; };
    for (int k = 0; k < n[2]; ++k)
      for (int j = 0; j < n[1]; ++j)
        for (int i = 0; i < n[0]; ++i) {
          const int p[3] = {i, j, k};
          int q[3];
          for (int a = 0; a < 3; ++a) {
            q[a] = step[a][0] * p[0] + step[a][1] * p[1] + step[a][2] * p[2] + shift[a];
            q[a] = ((q[a] % n[a]) + n[a]) % n[a];
          }
          worst = std::max(worst, std::fabs(double{at(p)} - at(q)));
        }
  }
  return worst;
}

}  // namespace fourier_test
