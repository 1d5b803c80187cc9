// The control file of the console Fourier program for a map of the first phase from the
// Fourier reflection file of a pattern.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "output/final_writers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "spacegroups/orbits.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/one_based.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "data/integrated_intensities.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;
namespace qs = quellix::strings;

// The columns the final output writes into the Fourier file of |Fou| 6 of pattern n, as its
// first phase is refined there: the observed amplitude with the calculated A and B of a powder
// pattern (h k l Fobs A B); the signed magnetic amplitude of flipping ratios and its sigma (h k l
// Fo sigma), or with Fou -6 Fo, Fc, the phase and sigma; the coefficients of other integrated
// intensities, Fo or Fo - Fc with the calculated phase, as A and B with sigma (h k l A B sigma).
enum class Fou6_Columns { Powder, Flipping_Ratios, Integrated };
Fou6_Columns Fou6_Layout(int n) {
  const PCR_Phase_Type& ph = PCR_Phases[1];
  const bool integrated =
      (std::abs(ph.Irf[n]) == Irf_Integrated && ph.Contrib[n] != 0) || PCR.Cry == Cry_All_Integrated;
  if (!integrated) return Fou6_Columns::Powder;
  return Integrated_Data[1][n].Itypdata == 2 || PCR_Settings.itypd == 2 ? Fou6_Columns::Flipping_Ratios
                                                                        : Fou6_Columns::Integrated;
}

}  // namespace

std::string Fourier_Reflection_File_Name(int n) {
  // The file the final output opened on unit 9 for this pattern, when it is open.
  std::string name = qy::Unit_File_Name(Fourier_Unit);
  if (!name.empty()) return name;
  const int fou = PCR_Patterns[n].Fou;
  name = std::string(qs::Trim_Right(Shell_Files.Names[1]));
  if (Pattern_Names.Suffix_On) name += "_" + std::to_string(n);
  return name + (std::abs(fou) == Fou_Maximum_Entropy ? ".msf" : ".fou");
}

quellix::Slot_Vector<float> Relative_Site_Occupations(int phase) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  int offset = 0;
  for (int k = 1; k < phase; ++k) offset += PCR_Phases[k].Nat;
  const auto& group = ph.Magnetic.SpG;
  quellix::Slot_Vector<float> r(ph.Nat, 0.0f);
  for (int k = 1; k <= ph.Nat; ++k) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + k];
    const int m = quellix::spacegroups::Get_Site_Multiplicity(
        {a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]}, group);
    r[k] = m > 0 ? a.Atom_Par[apar::Occ] * static_cast<float>(group.Multiplicity) / static_cast<float>(m) : 0.0f;
  }
  if (ph.Nat < 1) return r;
  float t = r[1];
  if (ph.Nat >= 2) {
    const PCR_Atom_Type& a1 = PCR_Atoms[offset + 1];
    const PCR_Atom_Type& a2 = PCR_Atoms[offset + 2];
    const float d = std::fabs(a1.Atom_Par[apar::X] - a2.Atom_Par[apar::X]) +
                    std::fabs(a1.Atom_Par[apar::Y] - a2.Atom_Par[apar::Y]) +
                    std::fabs(a1.Atom_Par[apar::Z] - a2.Atom_Par[apar::Z]);
    if (d < 0.001f) t += r[2];
  }
  // An empty first site cannot normalise: the occupations are then kept as they are.
  if (t != 0.0f)
    for (float& v : r) v /= t;
  return r;
}

void Write_Fourier_Template(int n) {
  constexpr int unit = 21;
  Open_Run_File(run_file::Program_Input, n);
  if (Run_Error) {
    Show_Stop_Warning(Run_Error_Message, 1);
    return;
  }
  const PCR_Phase_Type& ph = PCR_Phases[1];
  const auto& cell = ph.Phase_Cell;
  const int fou = PCR_Patterns[n].Fou;
  const Fou6_Columns fou6 = Fou6_Layout(n);
  const bool msf = fou == Fou_Maximum_Entropy && fou6 == Fou6_Columns::Flipping_Ratios;
  const bool aabb = std::abs(fou) == Fou_Maximum_Entropy && fou6 == Fou6_Columns::Integrated;

  qy::Write_Format_To_Unit(unit, "(a)", "  ! Template file to be used with the program FOURIER");
  qy::Write_Format_To_Unit(unit, "(a)", "  ! Title of the job");
  std::string title(qs::Trim_Right(PCR.Title));
  if (title.rfind("COMM", 0) == 0) title = title.substr(4);
  qy::Write_Format_To_Unit(unit, "(a,2x,a,/)", "Titl", title);
  qy::Write_Format_To_Unit(unit, "(a)", "  ! Cell parameters");
  qy::Write_Format_To_Unit(unit, "(a,2x,6f10.4,/)", "Cell", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                           cell.Angles[0], cell.Angles[1], cell.Angles[2]);
  if (ph.Nat > 0) {
    qy::Write_Format_To_Unit(unit, "(a)", "  ! Atoms in the asymmetric unit ");
    const quellix::Slot_Vector<float> r = Relative_Site_Occupations(1);
    for (int k = 1; k <= ph.Nat; ++k) {
      const PCR_Atom_Type& a = PCR_Atoms[k];
      qy::Write_Format_To_Unit(unit, "(a,a,4f10.5)", "Atom  ", qs::Fit_Text(a.Atom, 6), a.Atom_Par[apar::X],
                               a.Atom_Par[apar::Y], a.Atom_Par[apar::Z], r[k]);
    }
  }
  qy::Write_Format_To_Unit(unit, "(/,a)", "  ! Space group symbol");
  qy::Write_Format_To_Unit(unit, "(a,a,/)", "Spgr ", qs::Fit_Text(ph.Magnetic.SpG_Symbol, 20));
  qy::Write_Format_To_Unit(unit, "(a)", "  ! Type of Fourier synthesis ");
  const int jbt = std::abs(ph.Jbt);
  const char* kind = jbt == Jbt_Profile_Fixed_Scale || jbt == Jbt_Profile_Variable_Scale ? "Fourier Patt FOSQ"
                     : aabb                                                              ? "Fourier AABB "
                     : fou < 0                                                           ? "Fourier Diff "
                     : msf                                                               ? "Fourier Fobs msf"
                                                                                         : "Fourier Fobs ";
  qy::Write_Format_To_Unit(unit, "(a,/)", kind);
  qy::Write_Format_To_Unit(unit, "(a)", "  ! Name of the Fourier-reflection file");
  qy::Write_Format_To_Unit(unit, "(a,a,/)", "File  fou ", Fourier_Reflection_File_Name(n));
  qy::Write_Format_To_Unit(unit, "(a)", "  ! Format of the Fourier-reflection file");
  const int a_fou = std::abs(fou);
  if (a_fou == 3) qy::Write_Format_To_Unit(unit, "(a,/)", "Form    h k l   A  B  fo ");
  else if (a_fou == Fou_Maximum_Entropy && fou6 == Fou6_Columns::Powder)
    qy::Write_Format_To_Unit(unit, "(a,/)", "Form    h k l fo a b");
  else if (aabb) qy::Write_Format_To_Unit(unit, "(a,/)", "Form    h k l a b sfo");
  else if (a_fou == 4 || fou == -Fou_Maximum_Entropy)
    qy::Write_Format_To_Unit(unit, "(a,/)", "Form    h k l fo fc phase");
  else if (fou == Fou_Maximum_Entropy) qy::Write_Format_To_Unit(unit, "(a,/)", "Form    h k l fo sfo");
  qy::Write_Format_To_Unit(unit, "(a)", "  ! List distances");
  qy::Write_Format_To_Unit(unit, "(a,/)", "List   dist  0.6  2.6");
  qy::Write_Format_To_Unit(unit, "(a)", "  ! Standard output binary file");
  qy::Write_Format_To_Unit(unit, "(a,/)", "File   bin");
  qy::Write_Format_To_Unit(unit, "(a)", "  ! Peak search ");
  qy::Write_Format_To_Unit(unit, "(a,i3,/)", "Scan ", std::max(ph.Nat, 5));
  qy::Write_Format_To_Unit(unit, "(a)", "  ! End of file");
  qy::Write_Format_To_Unit(unit, "(a)", "End ");
  qy::Close_Unit(unit);
}

}  // namespace tarnvale
