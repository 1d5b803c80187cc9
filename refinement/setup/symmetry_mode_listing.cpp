// Listing of the symmetry modes of a phase.
#include "setup/symmetry_mode_listing.h"

#include <array>
#include <string>
#include <string_view>

#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

// Lists the displacement, magnetic and occupational modes of a phase, each kind as a table of
// records, then warnings, then its amplitudes. List_Symmetry_Modes chooses the sections from the
// sign of Jbt and the amplitude counts, and List_Vector_Records serves both kinds of vector
// record. In_Phase compares labels without trailing blanks, and a record it rejects is reported
// through Not_In_Phase. The three kinds share one numbered amplitude list, so each section must
// start where the one before it ended.
bool In_Phase(int k, std::string_view label) {
  const PCR_Phase_Type& ph = PCR_Phases[k];
  const int offset = Atom_Offset(k);
  for (int i = 1; i <= ph.Nat; ++i)
    if (quellix::strings::Trim_Right(PCR_Atoms[offset + i].Atom) == quellix::strings::Trim_Right(label)) return true;
  return false;
}

void Not_In_Phase(std::string_view label) {
  const std::string line =
      "  The atom label " + std::string(quellix::strings::Trim_Right(label)) + " is not in the asymmetric unit! ";
  List_Line("(a)", line);
  Write_Screen_Message("  W A R N I N G! The atom label " + std::string(quellix::strings::Trim_Right(label)) +
                       " is not in the asymmetric unit! ");
}

// The amplitudes first .. first + count - 1 of the phase's list.
void List_Amplitudes(const PCR_Phase_Type& ph, const char* title, int first, int count) {
  List_Line("(/,a)", title);
  List_Line("(a,i4)", "       Number of independent modes: ", count);
  List_Line("(/,a)", "   Amplitude_Name         Amplitude_value      Refinement_code     ");
  for (int n = first; n < first + count; ++n) {
    // Amplitude n has its value and its refinement code in the same PAR slot, counted on from the
    // last default parameter. The same n indexes the name, so first must be the number within the
    // phase's whole list, not within one kind.
    const int slot = Default_PAR_Last_Used + n;
    List_Line("(6x,a,3x,f14.6,10x,f10.4)", quellix::strings::Fit_Text(ph.Furth_Name[n], 14), ph.PAR(slot, 1),
              ph.PAR_Code(slot, 1));
  }
}

// Works for both vector tables because the field names are chosen at compile time: a record with
// Vx yields Vx, Vy, Vz, any other must have Mx, My, Mz. Rows stop at the table's first extent,
// although the printed count is the one passed in.
template <class Table>
void List_Vector_Records(int k, Table& table, int count, const char* title, const char* number_text,
                         const char* columns, const char* warning) {
  List_Line("(/,a)", title);
  List_Line("(a,i4)", number_text, count);
  List_Line("(/,a)", columns);
  const auto values = [](const auto& m) {
    if constexpr (requires { m.Vx; }) return std::array<float, 3>{m.Vx, m.Vy, m.Vz};
    else return std::array<float, 3>{m.Mx, m.My, m.Mz};
  };
  for (int i = 1; i <= count && i <= table.Last1(); ++i) {
    const auto& m = table(i, k);
    const auto v = values(m);
    List_Line("(i8,2(8x,a),2x,3f10.6,f12.6)", m.Nm, quellix::strings::Fit_Text(m.Atm, 6),
              quellix::strings::Fit_Text(m.Irrep, 12), v[0], v[1], v[2], m.Coeff);
  }
  // A second pass keeps the warnings below the finished table instead of breaking up its rows.
  for (int i = 1; i <= count && i <= table.Last1(); ++i) {
    const auto& m = table(i, k);
    if (In_Phase(k, m.Atm)) continue;
    const auto v = values(m);
    List_Line("(/,a)", warning);
    List_Line("(i8,2(8x,a),2x,3f10.6)", m.Nm, quellix::strings::Fit_Text(m.Atm, 6),
              quellix::strings::Fit_Text(m.Irrep, 12), v[0], v[1], v[2]);
    Not_In_Phase(m.Atm);
  }
}

}  // namespace

void List_Symmetry_Modes(int k) {
  const PCR_Phase_Type& ph = PCR_Phases[k];
  if (ph.Jbt != Jbt_Modes && ph.Jbt != -Jbt_Modes) return;
  // The magnetic count is taken as 0 unless Jbt is negative, so a leftover value cannot shift the
  // occupational range. With ns = 4, nm = 2 and no = 3 the amplitudes are 1 to 4, 5 to 6 and 7 to
  // 9.
  const int ns = ph.N_Amplitudes, nm = ph.Jbt == -Jbt_Modes ? ph.N_Mag_Amplitudes : 0, no = ph.N_Occ_Amplitudes;
  List_Vector_Records(k, Mode_Tables.Vector_Modes, ph.N_vector_modes,
                      " ==>  Polarisation Vectors of Symmetry Modes for each atom ", "      Number of vector modes: ",
                      " NumMode    Atom_Label    Mode_label              Vx        Vy        Vz       Coeff",
                      "  W A R N I N G! The following polarisation vector contribution not applied ");
  List_Amplitudes(ph, " ==>   Amplitudes of Symmetry Modes  ", 1, ns);
  if (ph.Jbt == -Jbt_Modes) {
    List_Vector_Records(k, Mode_Tables.Magnetic_Modes, ph.N_magnetic_modes,
                        " ==>  Basis Vectors of Magnetic Symmetry Modes for each atom ",
                        "      Number of magnetic vector modes: ",
                        " NumMode    Atom_Label    Mode_label              Mx        My        Mz       Coeff",
                        "  W A R N I N G! The following basis vector contribution not applied ");
    List_Amplitudes(ph, " ==>   Amplitudes of Magnetic Symmetry Modes  ", ns + 1, nm);
  }
  // Unlike the displacement section, which prints its headings even for zero modes, this one
  // appears only if there are occupational amplitudes; scalar records without amplitudes are
  // neither listed nor checked.
  if (no >= 1) {
    List_Line("(/,a)", " ==>  Basis Vectors of Occupational Symmetry Modes for each atom ");
    List_Line("(a,i4)", "      Number of occuparion scalar modes: ", ph.N_scalar_modes);
    List_Line("(/,a)", " NumMode    Atom_Label    Mode_label              Occ_funct");
    for (int i = 1; i <= ph.N_scalar_modes && i <= Mode_Tables.Scalar_Modes.Last1(); ++i) {
      const Scalar_Mode_Type& m = Mode_Tables.Scalar_Modes(i, k);
      List_Line("(i8,2(8x,a),2x,f12.6)", m.No, quellix::strings::Fit_Text(m.Atm, 6),
                quellix::strings::Fit_Text(m.Irrep, 12), m.Occ_funct);
    }
    // Scalar records hold one number instead of a vector, so the table and warning passes are
    // written out here, in the same order as in List_Vector_Records.
    for (int i = 1; i <= ph.N_scalar_modes && i <= Mode_Tables.Scalar_Modes.Last1(); ++i) {
      const Scalar_Mode_Type& m = Mode_Tables.Scalar_Modes(i, k);
      if (In_Phase(k, m.Atm)) continue;
      List_Line("(/,a)", "  W A R N I N G! The following basis function contribution not applied ");
      List_Line("(i8,2(8x,a),2x,3f10.6)", m.No, quellix::strings::Fit_Text(m.Atm, 6),
                quellix::strings::Fit_Text(m.Irrep, 12), m.Occ_funct);
      Not_In_Phase(m.Atm);
    }
    List_Amplitudes(ph, " ==>   Amplitudes of Occupational Modes  ", ns + nm + 1, no);
  }
}

}  // namespace tarnvale
