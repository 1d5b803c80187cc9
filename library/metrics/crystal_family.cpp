// Crystal family of a cell from the equalities of its parameters.
#include "metrics/crystal_family.h"

#include <cmath>

namespace quellix::metrics {
namespace {

// The same absolute tolerance serves for edges and for angles in degrees, and a NaN equals
// nothing.
bool Equal(float x, float y) { return std::abs(x - y) <= 1.0e-4f; }

struct Family {
  const char* family;
  const char* letter;
  const char* system;
};

}  // namespace

void Classify_Crystal_Family(const Cell_Parameters& cell, std::string& family, std::string& letter,
                             std::string& system) {
  family.clear();
  letter.clear();
  system.clear();
  const float a = cell[0], b = cell[1], c = cell[2], alpha = cell[3], beta = cell[4], gamma = cell[5];
  // Only alpha = beta, gamma = alpha, b = a and c = a are looked at.
  const bool alpha_beta = Equal(alpha, beta), gamma_alpha = Equal(gamma, alpha);
  // Counts the angles equal to alpha, alpha included: 90, 90, 120 gives 2 through alpha = beta,
  // 90, 100, 90 gives 2 through gamma = alpha, and 90, 90, 90 gives 3.
  const int t = 1 + int(alpha_beta) + int(gamma_alpha);
  const int w = 1 + int(Equal(b, a)) + int(Equal(c, a));
  const Family* found = nullptr;
  static constexpr Family triclinic{"Triclinic", "a", "Triclinic"}, monoclinic{"Monoclinic", "m", "Monoclinic"},
      hexagonal{"Hexagonal", "h", "Hexagonal"}, trigonal{"Hexagonal", "h", "Trigonal"},
      orthorhombic{"Orthorhombic", "o", "Orthorhombic"}, tetragonal{"Tetragonal", "t", "Tetragonal"},
      cubic{"Cubic", "c", "Cubic"};
  if (t == 1) {
    found = &triclinic;
  } else if (t == 2 && alpha_beta) {
    // With gamma at 120, b must equal a; if it does not, found stays null and the call ends in the
    // error below.
    if (!Equal(gamma, 120.0f)) found = &monoclinic;
    else if (Equal(b, a)) found = &hexagonal;
  } else if (t == 2) {
    if (Equal(alpha, 90.0f)) found = &monoclinic;
  } else if (Equal(alpha, 90.0f)) {
    // Two equal edges count as tetragonal only when they are a and b, so the edges 5, 7, 5 with
    // right angles reach the error.
    if (w == 1) found = &orthorhombic;
    else if (w == 3) found = &cubic;
    else if (Equal(b, a)) found = &tetragonal;
  } else if (w == 3) {
    // Equal edges with equal angles other than 90 are the rhombohedral cell, the one case whose
    // family and system names differ.
    found = &trigonal;
  }
  if (found == nullptr) {
    Set_Metrics_Error(" Error obtaining Crystal Familiy");
    return;
  }
  family = found->family;
  letter = found->letter;
  system = found->system;
}

}  // namespace quellix::metrics
