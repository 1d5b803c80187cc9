// The copy of a phase of the control-file model.
#include "model/phase_copy.h"

#include <algorithm>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/screen_messages.h"

namespace tarnvale {
namespace {

// Gives a mode table (rows, one column per phase) at least `columns` columns, keeping its
// entries, and copies column `from` into column `to`.
template <class T>
void Copy_Mode_Column(quellix::Table2<T, 0, 0>& table, int from, int to) {
  if (table.values.empty() || from > table.Last2()) return;
  if (to > table.Last2()) {
    quellix::Table2<T, 0, 0> grown(table.n1, to + 1);
    for (int j = 0; j <= table.Last2(); ++j)
      for (int i = 0; i <= table.Last1(); ++i) grown(i, j) = table(i, j);
    table = std::move(grown);
  }
  for (int i = 0; i <= table.Last1(); ++i) table(i, to) = table(i, from);
}

// Gives the special-reflection table room for `phases` phases, keeping its entries.
void Grow_Special_Reflections(int phases) {
  Special_Reflection_Table& t = Sp_Ref_Hkl;
  if (t.values.empty() || phases <= t.n2) return;
  Special_Reflection_Table grown(t.n1, phases, t.n3);
  for (int p = 1; p <= t.n3; ++p)
    for (int ph = 1; ph <= t.n2; ++ph)
      for (int r = 1; r <= t.n1; ++r) grown(r, ph, p) = t(r, ph, p);
  t = std::move(grown);
}

}  // namespace

bool Copy_Phase(int source) {
  const int nph = PCR.Nph;
  if (nph > PCR_Max_Phases - 1) {
    Write_Screen_Message(" => Error copying the Phase. You already have the maximum number of phases allowed!");
    return false;
  }
  const PCR_Phase_Type& from = PCR_Phases[source];
  const int used = Atom_Offset(nph + 1);
  const int nat = from.Nat;
  if (used + nat > PCR_Max_Atoms) {
    Write_Screen_Message(" => Error copying the Phase. The maximum number of atoms allowed was superada!");
    return false;
  }
  const int s = Atom_Offset(source);
  const int t = nph + 1;

  // Every field of the phase, the space-group record with its own storage among them.
  PCR_Phase_Type& to = PCR_Phases[t];
  to = from;

  // Soft constraints name atoms by their number in the atom table: the copy's name its atoms.
  auto renumber = [&](quellix::Table2<int, 0, 0>& atoms, int ends, int count) {
    for (int j = 1; j <= count && j <= atoms.Last2(); ++j)
      for (int e = 1; e <= ends; ++e) {
        int& a = atoms(e, j);
        if (a > s && a <= s + nat) a += used - s;
      }
  };
  renumber(to.Dist_Atom, 2, to.Dis);
  renumber(to.Ang_Atom, 3, to.Ang);

  for (int k = 1; k <= nat; ++k) PCR_Atoms[used + k] = PCR_Atoms[s + k];

  // The run-wide tables with one column per phase.
  Copy_Mode_Column(Mode_Tables.Vector_Modes, source, t);
  Copy_Mode_Column(Mode_Tables.Magnetic_Modes, source, t);
  Copy_Mode_Column(Mode_Tables.Scalar_Modes, source, t);
  Grow_Special_Reflections(t);
  if (!Sp_Ref_Hkl.values.empty() && source <= Sp_Ref_Hkl.n2)
    for (int p = 1; p <= Sp_Ref_Hkl.n3; ++p)
      for (int r = 1; r <= Sp_Ref_Hkl.n1; ++r) Sp_Ref_Hkl(r, t, p) = Sp_Ref_Hkl(r, source, p);
  return true;
}

}  // namespace tarnvale
