// Propagation vectors, magnetic domains and the domain-contributions file.
#include "setup/magnetic_vectors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "reflections/propagation_vector.h"
#include "base/setup_output.h"
#include "base/run_files.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "base/run_units.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;

// The domain line and its three matrix rows, with the translation column when asked for.
void Write_Domain(int unit, const MagDom_Set_Type& set, int d, bool translations) {
  const std::size_t i = d;
  // A set with chirality domains carries two populations and two codes per domain, at indices 1
  // and 2; without them only index 1 is used.
  if (set.Dom_Chiral)
    qs::Write_Format_To_Unit(unit, "(a,i2,2(a,2f12.4))", "      Matrix of Magnetic Domain #:", d,
                             " -> Populations: ", set.Dom_Pop[i][1], set.Dom_Pop[i][2],
                             "  Codes:", set.Dom_Pop_Code[i][1], set.Dom_Pop_Code[i][2]);
  else
    qs::Write_Format_To_Unit(unit, "(a,i2,2(a,f12.4))", "      Matrix of Magnetic Domain #:", d,
                             " -> Population: ", set.Dom_Pop[i][1], "  Code:", set.Dom_Pop_Code[i][1]);
  const std::string blanks(20, ' ');
  // Domains count from 1 but matrix rows from 0, hence d as it stands and r from 0 to 2.
  for (int r = 0; r < 3; ++r) {
    const auto& row = set.Dom_Rot[i][r];
    if (translations)
      qs::Write_Format_To_Unit(unit, "(a,3i4,f8.4)", blanks, row[0], row[1], row[2], set.Dom_Trans[i][r]);
    else qs::Write_Format_To_Unit(unit, "(a,3i4)", blanks, row[0], row[1], row[2]);
  }
}

}  // namespace

void List_Propagation_Vectors(int phase) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  Magnetic_Phase_Model& m = ph.Magnetic;
  const int n = ph.Nvk;
  if (n <= 0) return;
  const std::string letter(1, Phase_Lattice_Letter(m));
  // All vectors start as used; only the appended half of an augmented list can lose the mark
  // below.
  quellix::Slots<bool, Max_Vector_Slots> used{};
  used.fill(true);
  for (int k = 1; k <= n; ++k)
    m.K_Equiv_Minus_K[k] = quellix::reflections::Is_K_Equiv_Minus_K(m.Kvec[k], letter) ? 1 : 0;
  // With n = 4 the list is K1, K2, -K1, -K2, and entries 3 and 4 are the ones tested. K = (1/2, 0,
  // 0) in a primitive lattice differs from -K by the lattice vector (1, 0, 0), so its appended
  // copy is marked as not used. The equivalence flags of all n vectors must be set before this.
  const bool plus_minus = ph.Nvk_Negative == 'Y';
  // An appended -K that is its own opposite repeats, modulo the lattice, the K it came from.
  if (plus_minus)
    for (int k = n / 2 + 1; k <= n; ++k)
      if (m.K_Equiv_Minus_K[k] == 1) used[k] = false;
  // The number printed is n in both cases and includes the vectors marked as not used, which is
  // why the augmented form adds its remark.
  if (!plus_minus) {
    List_Line("(/,a,i3)", " => Number of propagation vectors [K] = ", n);
  } else {
    List_Line("(/,a,/)", " => The list of [K] vectors has been augmented with [-K]");
    List_Line("(/,a,i3,a)", " => Number of propagation vectors [K]+[-K] = ", n,
              " -> The effective number may be lower if some Ks are equivalent to -K");
  }
  // Unused vectors are listed as well, with their codes, so that the numbers shown stay the
  // indices into Kvec.
  for (int k = 1; k <= n; ++k) {
    const auto& v = m.Kvec[k];
    const auto& c = m.Kvec_Code[k];
    const char* text = used[k] ? "" : " -> Not used (eq. to a previous k-vector)";
    List_Line("(' => Vector [K]: ',i3,3f8.4,a)", k, v[0], v[1], v[2], text);
    List_Line("('          Code: ',i3,3f8.2)", k, c[0], c[1], c[2]);
  }
}

// Every label is ten characters wide, eight of text and two of number, after 31 blanks. Two
// domains with chirality give 31 + 4 x 10 = 71 columns, all D labels before the Ch labels.
std::string Domain_Column_Labels(int n, bool chiral) {
  std::string line(31, ' ');
  for (int d = 1; d <= n; ++d) line += qs::Write_Format("(a,i2)", "      D:", d);
  if (chiral)
    for (int d = 1; d <= n; ++d) line += qs::Write_Format("(a,i2)", "     Ch:", d);
  return std::string(quellix::strings::Trim_Right(line));
}

void List_Magnetic_Domains(int phase, int pattern) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  // An index of zero or below, or one beyond the table, means there is no domain set to list, and
  // neither listing nor file is touched.
  const int index = ph.Magnetic.MagDom_Set;
  if (index <= 0 || index > Max_Domain_Sets) return;
  const MagDom_Set_Type& set = Magnetic_Domains.Sets[index];
  // The count is capped because d indexes the population and matrix tables, and the same n later
  // sets the number of column labels.
  const int n = std::min(set.N_Dom, Max_Domains);
  Both_Lines("(a,i2)", " => Magnetic Domains read for phase:", phase);
  if (set.Dom_Chiral) List_Line("(a)", "    Chirality domains are included for this phase");
  // The listing leaves out the translations; the file further down shows them if the set was given
  // any.
  for (int d = 1; d <= n; ++d) Write_Domain(Listing_Unit, set, d, false);
  if (PCR_Patterns[pattern].Hkl != Hkl_Magnetic_Domains) return;
  // The domain-contributions file stays open for the first cycle.
  const int u = Domain_Contributions_Unit;
  const std::string name = std::string(quellix::strings::Trim_Right(Data_File(0))) + "_mdom.hkl";
  qs::Close_Unit(u);
  // The name is stored before the error is reported, and the return keeps the writes below from
  // going to a unit that isn't open. The listing is already complete by then.
  if (qs::Open_Unit(u, name, {qs::File_Status::Replace, qs::File_Action::Read_Write}) != 0) {
    Shell_Files.Open_Names[0] = name;
    Report_Open_Error(u);
    return;
  }
  qs::Write_Format_To_Unit(
      u, "(a,i2)",
      " => Contributions to the square of Magnetic interaction vector of Magnetic Domains for phase:", phase);
  qs::Write_Format_To_Unit(u, "(a)", " => Calculations displayed only for the first cycle");
  if (set.Dom_Chiral) qs::Write_Format_To_Unit(u, "(a)", "  => Chirality domains are included for this phase");
  for (int d = 1; d <= n; ++d) Write_Domain(u, set, d, set.Dom_Trans_Given);
  // Two blanks and 85 signs make 87 characters, the width of the column headings framed by the two
  // rules.
  const std::string rule = std::string(2, ' ') + std::string(85, '=');
  qs::Write_Format_To_Unit(u, "(a)", "   ");
  qs::Write_Format_To_Unit(u, "(a)", rule);
  qs::Write_Format_To_Unit(
      u, "(a)",
      set.Dom_Chiral ? "  = h      k      l      F2mag      F2-for each domain + F2-for each chirality domain ="
                     : "  = h      k      l      F2mag                  F2-for each domain                    =");
  qs::Write_Format_To_Unit(u, "(a)", rule);
  qs::Write_Format_To_Unit(u, "(a)", Domain_Column_Labels(n, set.Dom_Chiral));
}

}  // namespace tarnvale
