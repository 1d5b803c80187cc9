// The symmetry-mode block of a phase: polarisation vectors, magnetic and occupational modes, and
// the amplitudes with their switches, placed in the parameter slots after 97.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <string>
#include <type_traits>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/list_directed.h"
#include "model/pcr_codes.h"
#include "pcr/pcr_lines.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;

namespace {

constexpr int Max_Amplitudes = PCR_Max_Profile_Parameters - Default_PAR_Last_Used;  // slots 98..1800
constexpr int Switches_On_Line = 100;

// The decoder's report of a rejected mode or amplitude line, with the reader's question below it.
void Ask(std::string_view question, int entry) {
  Add_Reader_Error_Line(std::string(question) + Int_Text(entry, 6), qs::FindFMT_Error_Code);
}

// Makes a mode table for phase 1, or checks that a later phase fits in the rows phase 1 made.
template <class T>
bool Prepare_Mode_Table(quellix::Table2<T, 0, 0>& table, int ph, int count, int previous, std::string_view name) {
  if (ph == 1) {
    table = quellix::Table2<T, 0, 0>(std::max(count, 0) + 1, std::max(PCR.Nph, 1) + 1);
    return true;
  }
  if (count > previous || count > table.Last1() || ph > table.Last2()) {
    Set_Reader_Error(" Allocation problem: The first phase must have the highest number of modes! ",
                     " Change the order of phases in order to have " + std::string(name) + "(Phase-1) > " +
                         std::string(name) + "(Phase-n) ");
    return false;
  }
  return true;
}

// Beyond these magnitudes a value is none of its quantity: a component or the coefficient of a
// mode's polarisation vector (normalised, in cell units), and a mode's amplitude (angstrom, or muB
// for a magnetic mode). The positions and moments of a phase are sums of their products.
constexpr float Mode_Vector_Limit = 100.0f;
constexpr float Mode_Amplitude_Limit = 1000.0f;

// False with an input error at the line just read when the value is beyond the limit.
bool Mode_Value_Within(float value, float limit, std::string_view quantity, int entry) {
  if (std::fabs(value) <= limit) return true;
  Set_PCR_Error_At(
      100, qs::FindFMT_Line_Number,
      {" The " + std::string(quantity) + " of mode" + Int_Text(entry, 6) + " is " + Real_Text(value),
       "   which is beyond the magnitude its quantity can have: " + Int_Text(static_cast<long long>(limit), 1)});
  return false;
}

template <class Mode>
bool Read_Modes(quellix::Table2<Mode, 0, 0>& table, int ph, int count, std::string_view question) {
  for (int i = 1; i <= count; ++i) {
    Mode& mode = table(i, ph);
    bool ok = false;
    std::array<float, 4> values{};
    if constexpr (std::is_same_v<Mode, Vector_Mode_Type>) {
      ok = Read_Data_Line("i6cffff", mode.Nm, mode.Atm, mode.Irrep, mode.Vx, mode.Vy, mode.Vz, mode.Coeff);
      values = {mode.Vx, mode.Vy, mode.Vz, mode.Coeff};
    } else {
      ok = Read_Data_Line("i6cffff", mode.Nm, mode.Atm, mode.Irrep, mode.Mx, mode.My, mode.Mz, mode.Coeff);
      values = {mode.Mx, mode.My, mode.Mz, mode.Coeff};
    }
    if (!ok) {
      Ask(question, i);
      return false;
    }
    for (int c = 0; c < 4; ++c) {
      const std::string quantity = c < 3 ? "polarisation vector component " + std::to_string(c + 1) : "coefficient";
      if (!Mode_Value_Within(values[c], Mode_Vector_Limit, quantity, i)) return false;
    }
  }
  return true;
}

// The optional "max_amplitude" line; the line is given back when it is something else.
void Read_Max_Amplitude(float& value, bool& given) {
  std::string line;
  if (!Read_Whole_Line(line)) {
    given = false;
    return;
  }
  const std::string lower = qs::Make_Lower_Case(qs::Fit_Text(line, 80));
  const std::size_t at = lower.find("max_amplitude");
  if (at == std::string::npos) {
    given = false;
    Step_Back_Line();
    return;
  }
  Keep_Raw_Line(line);
  given = true;
  float v = 2.0f;
  if (sys::Read_List(lower.substr(at + 13), v) != 0) v = 2.0f;
  value = v;
}

// A keyword line read whole ("O_MODES", "OA_MODES") after its comment lines; false with the line
// given back when the next non-comment line is not it.
bool Find_Keyword_Line(std::string_view keyword, std::string& line) {
  if (!Read_Next_Noncomment_Line(line)) return false;
  if (line.find(keyword) != std::string::npos) return true;
  Step_Back_Line();
  qs::Add_FindFMT_Lines(-1);
  return false;
}

// Amplitudes first+1 .. first+count into labels and slots 97 + k of pattern 1.
bool Read_Amplitudes(int ph, int first, int count, std::string_view question, bool* refined) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  for (int k = 1; k <= count; ++k) {
    const int n = first + k;
    if (n > Max_Amplitudes) {
      Set_Reader_Error(" Too many amplitudes ! Maximum number: " + Int_Text(Max_Amplitudes, 6));
      return false;
    }
    std::string label;
    float& value = f.PAR(Default_PAR_Last_Used + n, 1);
    float& code = f.PAR_Code(Default_PAR_Last_Used + n, 1);
    if (!Read_Data_Line("eff", label, value, code)) {
      Ask(question, k);
      return false;
    }
    if (!Mode_Value_Within(value, Mode_Amplitude_Limit, "amplitude", n)) return false;
    f.Furth_Name[n] = label;
    if (refined != nullptr && std::fabs(value) > 0.001f && std::fabs(code) > 0.001f) *refined = true;
  }
  return true;
}

// The A_MODES switches: as written, all on, all off, all free, or a list of chosen amplitudes.
void Set_Amplitude_Switches(PCR_Phase_Type& f, int n, const quellix::Slots<int, Switches_On_Line>& read) {
  auto& st = f.Amp_State;
  st.fill(0);
  const int m = std::min(n, Switches_On_Line);
  for (int i = 1; i <= m; ++i) st[i] = read[i];
  if (std::all_of(st.begin() + 1, st.end(), [](int v) { return v == 0; })) st[1] = -3;
  const int s = st[1];
  auto set_all = [&](int value) {
    for (int i = 1; i <= n; ++i) st[i] = value;
  };
  if (std::abs(s) <= 2) return;
  if (s == n) return set_all(1);
  if (s == -n) return set_all(0);
  if (s == -3) return set_all(-1);
  set_all(-1);
  if (s < 1) return;
  // The values after the count name the chosen amplitudes: on when positive, off when negative.
  for (int i = 2; i <= (s < m ? s + 1 : m); ++i) {
    const int v = read[i];
    if (v == 0 || std::abs(v) > n) continue;
    st[std::abs(v)] = v > 0 ? 1 : 0;
  }
}

}  // namespace

void Read_Symmetry_Modes(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  const PCR_Phase_Type* previous = ph > 1 ? &PCR_Phases[ph - 1] : nullptr;
  Mode_Tables.Sym_Modes_Used = true;
  std::string keyword;

  if (!Read_Data_Line("8i", keyword, f.N_vector_modes)) return;
  if (f.N_vector_modes < 1) {
    Set_Reader_Error(" Number of vector modes equal to ZERO ! ");
    return;
  }
  if (!Count_Within_Lines(f.N_vector_modes, "the number of vector modes")) return;
  if (!Prepare_Mode_Table(Mode_Tables.Vector_Modes, ph, f.N_vector_modes, previous ? previous->N_vector_modes : 0,
                          "N_vector_modes"))
    return;
  if (!Read_Modes(Mode_Tables.Vector_Modes, ph, f.N_vector_modes,
                  " Is the number of given polarisation vectors correct? Reading pol.vec. # "))
    return;

  if (f.Jbt == -Jbt_Modes) {
    if (!Read_Data_Line("8i", keyword, f.N_magnetic_modes)) return;
    if (!Count_Within_Lines(f.N_magnetic_modes, "the number of magnetic modes")) return;
    if (!Prepare_Mode_Table(Mode_Tables.Magnetic_Modes, ph, f.N_magnetic_modes,
                            previous ? previous->N_magnetic_modes : 0, "N_vector_modes"))
      return;
    if (!Read_Modes(Mode_Tables.Magnetic_Modes, ph, f.N_magnetic_modes,
                    " Is the number of given magnetic polarisation vectors correct? Reading mag.vec. # "))
      return;
  }

  std::string line;
  if (Find_Keyword_Line("O_MODES", line)) {
    int n = 0;
    if (sys::Read_List(qs::Fit_Text(line, PCR_Line_Length).substr(7), n) != 0) {
      Set_Reader_Error(" Error reading he number of scalar modes" + Int_Text(n, 6));
      return;
    }
    f.N_scalar_modes = n;
    if (n >= 1 && !Count_Within_Lines(n, "the number of scalar modes")) return;
    if (n >= 1) {
      if (!Prepare_Mode_Table(Mode_Tables.Scalar_Modes, ph, n, previous ? previous->N_scalar_modes : 0,
                              "N_scalar_modes"))
        return;
      for (int i = 1; i <= n; ++i) {
        Scalar_Mode_Type& mode = Mode_Tables.Scalar_Modes(i, ph);
        if (!Read_Data_Line("i6cf", mode.No, mode.Atm, mode.Irrep, mode.Occ_funct)) {
          Ask(" Is the number of given scalar modes correct? Reading scalar mode: # ", i);
          return;
        }
      }
      Mode_Tables.Occ_Modes_Used = true;
    }
  } else {
    f.N_scalar_modes = 0;
  }

  // A_MODES: the count and up to 100 switches.
  quellix::Slots<int, Switches_On_Line> switches{};
  {
    std::vector<sys::Format_Target> targets;
    targets.emplace_back(keyword);
    targets.emplace_back(f.N_Amplitudes);
    for (int i = 1; i <= Switches_On_Line; ++i) targets.emplace_back(switches[i]);
    if (!Read_Data_Line("8" + std::string(Switches_On_Line + 1, 'i'), targets)) return;
  }
  // A mode whose number has no amplitude is refused at the line of the count of the amplitudes.
  const int amplitudes_line = qs::FindFMT_Line_Number;
  int magnetic_line = amplitudes_line, occupational_line = amplitudes_line;
  const int n = f.N_Amplitudes;
  if (n < 0 || n > Max_Amplitude_Switches) {
    Set_Reader_Error(" Wrong number of amplitudes in A_MODES: " + Int_Text(n, 6) +
                         " # limited to: " + Int_Text(Max_Amplitude_Switches, 6),
                     Check_Line_Message());
    return;
  }
  Set_Amplitude_Switches(f, n, switches);
  f.Furth = n;
  Read_Max_Amplitude(f.Max_Amplitude, f.Max_Amplitude_Given);
  if (!Read_Amplitudes(ph, 0, n, " Is the number of given amplitudes correct? Reading amplitude # ", nullptr)) return;
  f.PAR_Last_Used = Default_PAR_Last_Used + n;

  int nm = 0;
  if (f.Jbt == -Jbt_Modes) {
    if (!Read_Data_Line("8i", keyword, f.N_Mag_Amplitudes)) return;
    magnetic_line = qs::FindFMT_Line_Number;
    nm = std::max(f.N_Mag_Amplitudes, 0);
    f.Furth += nm;
    Read_Max_Amplitude(f.Max_Mag_Amplitude, f.Max_Mag_Amplitude_Given);
    f.Mag_Amp_Refined = false;
    if (!Read_Amplitudes(ph, n, nm, " Is the number of given magnetic amplitudes correct? Reading amplitude # ",
                         &f.Mag_Amp_Refined))
      return;
    f.PAR_Last_Used = Default_PAR_Last_Used + f.Furth;
  }

  if (f.N_scalar_modes >= 1) {
    if (!Find_Keyword_Line("OA_MODES", line)) return;
    occupational_line = qs::FindFMT_Line_Number;
    int no = 0;
    if (sys::Read_List(qs::Fit_Text(line, PCR_Line_Length).substr(8), no) != 0) {
      Set_Reader_Error(" Error reading he number of Amplitudes for scalar modes" + Int_Text(no, 6));
      return;
    }
    f.N_Occ_Amplitudes = std::max(no, 0);
    f.Furth += f.N_Occ_Amplitudes;
    f.Occ_Amp_Refined = false;
    if (!Read_Amplitudes(ph, n + nm, f.N_Occ_Amplitudes,
                         " Is the number of given occupational amplitudes correct? Reading amplitude # ",
                         &f.Occ_Amp_Refined))
      return;
    f.PAR_Last_Used = Default_PAR_Last_Used + f.Furth;
  }

  // Every mode number needs its amplitude: the structure factors index the amplitudes with it.
  auto refuse = [&](std::string_view block, int number, int count, int count_line) {
    Set_Reader_Error(" Mode number " + Int_Text(number, 6) + " of " + std::string(block) + " in phase " +
                         Int_Text(ph, 2) + " has no amplitude # amplitudes given: " + Int_Text(count, 6),
                     Check_Line_Message(count_line));
  };
  for (int i = 1; i <= f.N_vector_modes; ++i)
    if (Mode_Tables.Vector_Modes(i, ph).Nm < 1 || Mode_Tables.Vector_Modes(i, ph).Nm > n)
      return refuse("V_MODES", Mode_Tables.Vector_Modes(i, ph).Nm, n, amplitudes_line);
  if (f.Jbt == -Jbt_Modes)
    for (int i = 1; i <= f.N_magnetic_modes; ++i)
      if (Mode_Tables.Magnetic_Modes(i, ph).Nm < 1 || Mode_Tables.Magnetic_Modes(i, ph).Nm > nm)
        return refuse("M_MODES", Mode_Tables.Magnetic_Modes(i, ph).Nm, nm, magnetic_line);
  for (int i = 1; i <= f.N_scalar_modes; ++i)
    if (Mode_Tables.Scalar_Modes(i, ph).No < 1 || Mode_Tables.Scalar_Modes(i, ph).No > f.N_Occ_Amplitudes)
      return refuse("O_MODES", Mode_Tables.Scalar_Modes(i, ph).No, f.N_Occ_Amplitudes, occupational_line);
}

}  // namespace tarnvale
