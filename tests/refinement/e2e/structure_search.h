// What the end-to-end tests of a structure solution by a search share: the seed of an
// annealing's control line, and the distance of the atoms found from the true ones in P 21 21 21,
// over the choices that leave its intensities alone.
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace e2e {

using Vec = std::array<double, 3>;

// The control file with the seed of its annealing line replaced (the line's last field).
inline std::string With_Seed(std::string pcr, int seed) {
  const std::string head = "!  T_ini    Anneal   Accept  NumTemps NumThCyc InitConf  Seed_Random\n";
  const std::size_t at = pcr.find(head);
  if (at == std::string::npos) return pcr;
  const std::size_t line = at + head.size(), end = pcr.find('\n', line);
  const std::size_t last = pcr.find_last_of(' ', end) + 1;
  return pcr.replace(last, end - last, std::to_string(seed));
}

// The largest distance (angstrom) of found atoms (fractional) from the true ones in an
// orthorhombic cell of P 21 21 21, over its operators, the origin shifts by halves of the axes
// and the inversion that leave its intensities alone: the smallest over those choices.
inline double P212121_Deviation(const std::vector<Vec>& found, const std::vector<Vec>& truth, const Vec& cell) {
  const std::array<std::array<double, 6>, 4> ops{
      {{1, 0, 1, 0, 1, 0}, {-1, 0.5, -1, 0, 1, 0.5}, {-1, 0, 1, 0.5, -1, 0.5}, {1, 0.5, -1, 0.5, -1, 0}}};
  double best = 1e9;
  for (int inv : {1, -1})
    for (int shift = 0; shift < 8; ++shift)
      for (const auto& op : ops) {
        double worst = 0;
        for (std::size_t i = 0; i < found.size() && i < truth.size(); ++i) {
          double d2 = 0;
          for (int k = 0; k < 3; ++k) {
            const double x = inv * found[i][k] + ((shift >> k) & 1) * 0.5;
            double d = op[2 * k] * x + op[2 * k + 1] - truth[i][k];
            d -= std::round(d);
            d2 += d * d * cell[k] * cell[k];
          }
          worst = std::max(worst, std::sqrt(d2));
        }
        best = std::min(best, worst);
      }
  return best;
}

}  // namespace e2e
