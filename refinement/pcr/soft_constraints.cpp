// Soft constraints of a phase: distances and angles linked to the atoms their labels name, and
// magnetic moments.
#include <algorithm>
#include <array>

#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"

namespace tarnvale {

namespace {

// Links ends 1..N of constraint j to the atoms of the phase whose labels match exactly, taking
// the atoms in table order; an end may pass to a later atom of the same label until every end is
// found. A label that names no atom of the phase is refused (on the constraint's line).
template <int N>
bool Link_Labels(int ph, int j, quellix::Table2<std::string, 0, 0>& labels, quellix::Table2<int, 0, 0>& atoms,
                 std::string_view what) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const int s = Atom_Offset(ph);
  std::array<bool, N> found{};
  for (int n = s + 1; n <= s + f.Nat; ++n) {
    if (std::all_of(found.begin(), found.end(), [](bool b) { return b; })) break;
    const std::string& label = PCR_Atoms[n].Atom;
    for (int e = 1; e <= N; ++e) {
      if (label == labels(e, j)) {
        atoms(e, j) = n;
        found[e - 1] = true;
      }
    }
  }
  for (int e = 1; e <= N; ++e)
    if (!found[e - 1]) {
      Set_Reader_Error(" The atom " + labels(e, j) + " of a soft " + std::string(what) +
                           " constraint is not an atom of Phase: " + Int_Text(ph, 3),
                       Check_Line_Message());
      return false;
    }
  return true;
}

}  // namespace

void Read_Soft_Constraints(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  // The phase header refused counts beyond the tables.
  if (f.Dis > Max_Soft_Constraints || f.Ang > Max_Soft_Constraints || f.Mom > Max_Soft_Constraints) return;
  if (f.Dis != 0) {
    for (int j = 1; j <= f.Dis; ++j) {
      Vec3f& t = f.Dist_Trans[j];
      float& sigma = f.Dist_Sigma[j];
      if (!Read_Data_Line("66ifffff", f.Dist_Label(1, j), f.Dist_Label(2, j), f.Dist_Symop[j], t[0], t[1], t[2],
                          f.Dist_Value[j], sigma))
        return;
      if (sigma < 1.0e-8f) sigma = 1.0e-5f;
      if (!Link_Labels<2>(ph, j, f.Dist_Label, f.Dist_Atom, "distance")) return;
    }
  }
  if (f.Ang != 0) {
    for (int j = 1; j <= f.Ang; ++j) {
      Vec3f& t1 = f.Ang_Trans(1, j);
      Vec3f& t2 = f.Ang_Trans(2, j);
      float& sigma = f.Ang_Sigma[j];
      if (!Read_Data_Line("444iiffffffff", f.Ang_Label(1, j), f.Ang_Label(2, j), f.Ang_Label(3, j), f.Ang_Symop(1, j),
                          f.Ang_Symop(2, j), t1[0], t1[1], t1[2], t2[0], t2[1], t2[2], f.Ang_Value[j], sigma))
        return;
      // The calculated angle lies in 0..180: a target of 200 or -30 could never be met.
      if (!(f.Ang_Value[j] >= 0.0f && f.Ang_Value[j] <= 180.0f)) {
        Set_Reader_Error(
            " The angle of a soft angle constraint must lie between 0 and 180 in Phase: " + Int_Text(ph, 3),
            Check_Line_Message());
        return;
      }
      if (sigma < 1.0e-7f) sigma = 1.0e-4f;
      if (!Link_Labels<3>(ph, j, f.Ang_Label, f.Ang_Atom, "angle")) return;
    }
  }
  for (int j = 1; j <= f.Mom; ++j) {
    if (!Read_Data_Line("6ff", f.Mom_Label[j], f.Mom_Value[j], f.Mom_Sigma[j])) return;
  }
}

}  // namespace tarnvale
