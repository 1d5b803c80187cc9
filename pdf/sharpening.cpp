// The pairs whose peaks a phase's sharpening factor narrows, and their listing.
#include "sharpening.h"

#include <cmath>

#include "geometry/basic_measures.h"
#include "pdf_model.h"
#include "refinement_codes/restraints.h"
#include "restraint_costs.h"
#include "run_state.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "system/one_based.h"

namespace pelgrin {

namespace sys = quellix::system;

namespace {

// Decides, phase by phase, which pairs of an asymmetric-unit atom and a supercell atom are
// sharpened, and marks them with 1 in the shared Sharpened_Pair. The phase's mode picks the pairs:
// those matching a distance restraint, those matching a distance inside the asymmetric unit, or
// all of them; another mode marks none. The marks are set whether or not the listing is written.
// Atoms, cells and restraint ranges of the phases must therefore be in place before the call.
std::string Label10(const std::string& label) {
  std::string l = label.substr(0, std::min<std::size_t>(label.size(), 10));
  l.resize(10, ' ');
  return l;
}

// Distance of cell atom j from asymmetric-unit atom i in the phase's (super-)cell, without
// lattice translation.
double Cell_Distance(int phase, int i, int j) {
  const std::size_t u = phase;
  const auto& ai = Phase_Atoms[u].Atom[i - 1];
  const auto& aj = Supercell_Atoms[u].Atom[j - 1];
  const auto& s = PDF_Phases[u].Supcel;
  // Asymmetric-unit coordinates are fractions of the single cell, so they are divided by the
  // supercell multiples to match those of the supercell atoms: 0.5 in a doubled cell becomes 0.25.
  const quellix::Vec3f xi{ai.X[0] / static_cast<float>(s[0]), ai.X[1] / static_cast<float>(s[1]),
                          ai.X[2] / static_cast<float>(s[2])};
  return quellix::geometry::Calc_Distance_Cell(aj.X, xi, Phase_Cell[u]);
}

}  // namespace

// The exponential model grows from 0 at d = 0 towards 1 for a positive factor: factor 1 and d = 2
// give 0.8647. Any other model name gives the factor itself at every distance. The optional
// derivative is with respect to the factor, not to d; here it would be 0.2707.
double Sharpening_Factor(int phase, double d, double* derivative) {
  const std::size_t u = phase;
  const double f = PDF_Phases[u].Sharpf;
  if (Sharp_Model[u] == "EXPONENT") {
    if (derivative) *derivative = d * std::exp(-f * d);
    return 1.0 - std::exp(-f * d);
  }
  if (derivative) *derivative = 1.0;
  return f;
}

// Lists each pair once in the order (1,2), (1,3) .. (2,3) .., so four atoms give six entries.
// Write_Distance_Restraints_List computes positions from this order, so the loops and that formula
// must change together. The coordinates are used as stored, with the single cell.
void Calc_Intra_Distances(int phase, std::vector<float>& dist, int& n, std::vector<std::string>& lab1,
                          std::vector<std::string>& lab2) {
  const std::size_t u = phase;
  const auto& atm = Phase_Atoms[u];
  const int nat = atm.Natoms;
  n = nat * (nat - 1) / 2;
  dist.clear();
  lab1.clear();
  lab2.clear();
  const auto& unit = PDF_Phases[u].Unit_Cell;
  for (int a = 1; a < nat; ++a)
    for (int b = a + 1; b <= nat; ++b) {
      const auto& xa = atm.Atom[a - 1];
      const auto& xb = atm.Atom[b - 1];
      dist.push_back(quellix::geometry::Calc_Distance_Cell(xa.X, xb.X, unit));
      lab1.push_back(xa.Label);
      lab2.push_back(xb.Label);
    }
}

void Write_Distance_Restraints_List(const quellix::Slots<int, Max_Phases>& modes, std::string_view code, bool write) {
  Sharpened_Pair.Resize(N_Phases, {});
  int unit = -1;
  if (write) {
    sys::Open_Options options;
    options.status = sys::File_Status::Replace;
    options.action = sys::File_Action::Write;
    unit = Open_Or_Stop(std::string(code) + "_dist_sharp.out", options);
    sys::Write_Record(unit, " DISTANCES TO WHICH A SHARPENING FACTOR IS APPLIED");
    sys::Write_Record(unit, " " + std::string(49, '='));
  }
  auto put = [&](const std::string& line) {
    if (write) sys::Write_Record(unit, line);
  };
  const auto& dlist = quellix::refinement_codes::Restraint_Lists.Dist_Restraints;
  // The restraint mode lists and marks nothing, not even its headings, when no phase has a
  // distance restraint.
  bool any_restraints = false;
  // The test covers all phases together, so a phase in restraint mode without restraints of its
  // own still gets its headings when another phase has some.
  for (int p = 1; p <= N_Phases; ++p) any_restraints = any_restraints || Dist_Count[p] > 0;
  for (int p = 1; p <= N_Phases; ++p) {
    const std::size_t u = p;
    const int nat = Phase_Atoms[u].Natoms;
    const int ncell = Supercell_Atoms[u].Natoms;
    auto& marks = Sharpened_Pair[u];
    marks.Resize(nat, ncell, 0);
    const auto& parents = Supercell_Parent[u];
    const auto& ops = Supercell_Op[u];
    const std::string model =
        Sharp_Model[u].substr(0, 10) + std::string(10 - std::min<std::size_t>(Sharp_Model[u].size(), 10), ' ');
    const int mode = modes[u];
    if (mode == 1 && any_restraints) {
      put("Mode  :Restr_Dist");
      put("Model :" + model);
      put("   Ndist  N_rest   Num(i)  Num(j) Numr(i1) Numr(i2)  Atm(i)-Lab   Atm(j)-Lab     Dis_rest     rij");
      int c = 0;
      for (int i = 1; i <= nat; ++i)
        for (int j = 1; j <= ncell; ++j) {
          if (ops[j] != 1) continue;
          const int parent = parents[j];
          const double d = Cell_Distance(p, i, j);
          for (int r = 0; r < Dist_Count[u]; ++r) {
            const auto& rec = dlist[Dist_First[u] + r];
            // The restraint must name the pair in this order, and the distance must lie within 0.5
            // of the target. This picks the fitting copy of the parent: target 1.54 accepts 1.04
            // to 2.04, ends excluded. Written with a negation, the test also rejects NaN.
            if (rec.Atoms[0] != i || rec.Atoms[1] != parent || !(std::fabs(rec.Target - d) < 0.5)) continue;
            // Counts listed matches, not marked pairs: two restraints fitting the same pair give
            // two lines but one mark.
            ++c;
            marks(i, j) = 1;
            put(sys::Write_Format("(6i8,a,2f10.4,a,f10.5)", c, r + 1, i, j, rec.Atoms[0], rec.Atoms[1],
                                  "        " + Label10(Phase_Atoms[u].Atom[i - 1].Label) + "  " +
                                      Label10(Phase_Atoms[u].Atom[parent - 1].Label),
                                  rec.Target, static_cast<float>(d),
                                  "  Sharpening Factor:", static_cast<float>(Sharpening_Factor(p, d))));
          }
        }
    } else if (mode == 2) {
      put("Mode  :Intra_Dist");
      put("Model :" + model);
      put("   Ndist   Num(i)  Num(j)   Atm(i)-Lab   Atm(j)-Lab    Intra_Dist     rij");
      std::vector<float> dist;
      std::vector<std::string> l1, l2;
      int n = 0;
      Calc_Intra_Distances(p, dist, n, l1, l2);
      for (int i = 1; i <= nat; ++i)
        for (int j = 1; j <= ncell; ++j) {
          if (ops[j] != 1) continue;
          const int parent = parents[j];
          // Only pairs with i before the parent exist in the packed list, so each is marked from
          // its earlier atom only.
          if (parent <= i) continue;
          // Entry of the pair (i, parent), i before parent in the atom list.
          const int m = (i - 1) * nat - (i - 1) * i / 2 + (parent - i);
          const double d = Cell_Distance(p, i, j);
          // m counts from 1, hence m - 1. With four atoms, i = 2 and parent 4 give 4 - 1 + 2 = 5,
          // the fifth entry after (1,2), (1,3), (1,4) and (2,3).
          if (!(std::fabs(dist[m - 1] - d) < 0.5)) continue;
          marks(i, j) = 1;
          put(sys::Write_Format(
              "(3i8,a,2f10.4,a,f10.4)", m, i, j, "       " + Label10(l1[m - 1]) + "  " + Label10(l2[m - 1]),
              dist[m - 1], static_cast<float>(d), "  Sharpening Factor:", static_cast<float>(Sharpening_Factor(p, d))));
        }
    } else if (mode == 3) {
      put("Mode  :All_Dist  ");
      put("Model :" + model);
      put("All interatomic distances are affected by the sharpening factor");
      // Marks the whole matrix, including atoms made by other operators, which the two modes above
      // pass over.
      std::fill(marks.values.begin(), marks.values.end(), 1);
    }
  }
  if (write) {
    sys::Flush_Unit(unit);
    sys::Close_Unit(unit);
  }
}

}  // namespace pelgrin
