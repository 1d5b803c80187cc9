// Atom-overlap check.
#include "atom_conflicts.h"

#include <cmath>
#include <vector>

#include "engine_routines.h"
#include "engine_state.h"

namespace stavel {

// Runs two passes: first it compares pairs of atoms inside each layer, then it compares the z
// extents of layers joined by an existing transition. It only prints warnings and leaves the
// engine state unchanged.
void Check_Atom_Conflicts() {
  Screen_Line(" => Checking for conflicts in atomic positions . . .");
  int count = 0;
  struct Point {
    double x, y, z;
  };
  std::vector<Point> list;
  list.reserve(2 * Max_Layer_Atoms);
  // The check works on fractions; positions already turned into phases are turned back.
  const double unit = Eng.positions_scaled ? 1.0 / Eng.two_pi : 1.0;
  for (int l = 1; l <= Eng.n_layers && l <= Max_Layers; ++l) {
    const int n = Eng.layer_atom_count[l];
    if (n <= 0) continue;
    list.clear();
    for (int m = 1; m <= n; ++m)
      list.push_back({Wrap_Unit_Fraction(Eng.atom_x[l][m] * unit), Wrap_Unit_Fraction(Eng.atom_y[l][m] * unit),
                      Eng.atom_z[l][m] * unit});
    // Inverted copies are appended in the same order as the stored atoms, so entry n + m is the
    // image of atom m; the index mapping below relies on this.
    if (Eng.layer_sym_code[l] == Centrosym)
      for (int m = 1; m <= n; ++m)
        list.push_back({Wrap_Unit_Fraction(-Eng.atom_x[l][m] * unit), Wrap_Unit_Fraction(-Eng.atom_y[l][m] * unit),
                        -Eng.atom_z[l][m] * unit});
    const int N = static_cast<int>(list.size());
    for (int e1 = 1; e1 <= N - 1; ++e1)
      for (int e2 = e1 + 1; e2 <= N; ++e2) {
        const Point& p1 = list[e1 - 1];
        const Point& p2 = list[e2 - 1];
        // Closeness is tested per axis, not as a distance: with cell_a = 5, an x difference of
        // 0.01 gives 0.05 and passes.
        if (!(std::abs(p1.x - p2.x) * Eng.cell_a <= 0.1 && std::abs(p1.y - p2.y) * Eng.cell_b <= 0.1 &&
              std::abs(p1.z - p2.z) * Eng.cell_c <= 0.1))
          continue;
        // With n = 3, entry 5 maps back to atom 2. An atom can also meet its own image, and its
        // occupancy then counts twice.
        const int o1 = e1 <= n ? e1 : e1 - n, o2 = e2 <= n ? e2 : e2 - n;
        const double occ = Eng.atom_occ[l][o1] + Eng.atom_occ[l][o2];
        // Partly occupied atoms may share a site: 0.5 + 0.5 is accepted, 0.6 + 0.5 is reported.
        if (!(occ - 1.0 > 0.0001)) continue;
        Screen_Format("(1x,'WARNING: ',2(2a,' (number ',i3,')'))", "Atom ", Eng.atom_label[l][o2], Eng.atom_no[l][o2],
                      " and atom ", Eng.atom_label[l][o1], Eng.atom_no[l][o1]);
        Screen_Format("(10x,a,1x,i2)", e2 > n ? "(inverted) are too close in layer" : "are too close in layer", l);
        Screen_Format("(1x,a,g12.5)", " Their combined occupancy is ", occ);
        // The 101st pair is still printed, then the return also skips the layer-to-layer pass.
        if (++count > 100) {
          Screen_Format("(1x,a,i5)", " => WARNING: Number of errors exceeds ", 100);
          return;
        }
      }
  }
  for (int i = 1; i <= Eng.n_layers; ++i)
    for (int j = 1; j <= Eng.n_layers; ++j) {
      if (j == i || !Eng.trans_exists[j][i]) continue;
      // A negative sum means the bottom of j lies below the top of i: 1.0 - 0.6 - 0.55 = -0.15,
      // which at cell_c = 10 gives -1.5 and warns.
      if ((Eng.Rz[j][i] - Eng.high_z[Eng.fundamental_of[i]] + Eng.low_z[Eng.fundamental_of[j]]) * Eng.cell_c <= -0.1)
        Screen_Format("(1x,'WARNING: ',2(a,i3))", "Atoms from layer", j, " extend into layer", i);
    }
  if (count == 0) Screen_Line(" => No overlap of atoms has been detected");
}

}  // namespace stavel
