// The lines after the last phase: limits of parameters, the settings of the Monte Carlo or
// simulated-annealing search or of the single-crystal calculation, and the linear restraints.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"
#include "pcr/profile_points_file.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;

namespace {

// The largest magnitude of an element of a UB matrix (1/angstrom).
constexpr float Max_UB_Element = 1000.0f;

// The largest parameter number the limits may name: the extent of the parameter arrays.
int Parameter_Extent() {
  const Refined_Params_Type& rp = Refined_Params;
  if (!Exists(rp.ILI) || !Exists(rp.VLIM1) || !Exists(rp.VLIM2) || !Exists(rp.NAMPAR) || !Exists(rp.NUMPAR) ||
      !Exists(rp.DVX) || !Exists(rp.VX) || !Exists(rp.JPOUT))
    return 0;
  std::size_t n = rp.ILI.size();
  for (std::size_t size : {rp.VLIM1.size(), rp.VLIM2.size(), rp.NAMPAR.size(), rp.NUMPAR.size(), rp.DVX.size(),
                           rp.VX.size(), rp.JPOUT.size()})
    n = std::min(n, size);
  return n == 0 ? 0 : static_cast<int>(n) - 1;
}

// The reader's error of a count beyond its table, at its line when that is given.
void Refuse_Count(const std::string& message, int line) {
  if (line > 0) Set_Reader_Error(message, Check_Line_Message(line));
  else Set_Reader_Error(message);
}

bool Read_Limits(int& largest) {
  Refined_Params_Type& rp = Refined_Params;
  largest = 0;
  if (PCR.Nre == 0) return true;
  const int extent = Parameter_Extent();
  if (!Limits_Count_Accepted(0)) return false;
  for (int n = 1; n <= std::min(PCR.Num_Refined, extent); ++n) {
    rp.NUMPAR[n] = 0;
    rp.VLIM1[n] = 0.0f;
    rp.VLIM2[n] = 0.0f;
  }
  // (A negative count reads no limit lines.)
  const std::size_t lines = static_cast<std::size_t>(std::max(PCR.Nre, 0)) + 1;
  PCR_Settings.Limit_Step_Given.assign(lines, 0.0f);
  PCR_Settings.Limit_Bound_Given.assign(lines, 0);
  for (int i = 1; i <= PCR.Nre; ++i) {
    int number = 0;
    float low = 0.0f, high = 0.0f;
    std::string name;
    if (!Read_Data_Line("ifffi8", number, low, high, rp.DVX[i], rp.JPOUT[i], name)) return false;
    PCR_Settings.Limit_Step_Given[i] = rp.DVX[i];
    PCR_Settings.Limit_Bound_Given[i] = rp.JPOUT[i];
    if (number < 1 || number > extent) {
      Set_Reader_Error(" Limits given for parameter " + Int_Text(number, 6) + ", outside 1 .. " + Int_Text(extent, 6),
                       Check_Line_Message());
      return false;
    }
    // A search draws and moves its parameters between their limits: a range that is empty,
    // reversed, too narrow for a value between its ends or beyond the reals has no value to take.
    const bool search = PCR.Cry == Cry_Monte_Carlo || PCR.Cry == Cry_Annealing;
    const float middle = low + 0.5f * (high - low);
    if (search && !(high > low && middle > low && middle < high && std::isfinite(high - low))) {
      Set_Reader_Error(" The limits of parameter " + Int_Text(number, 0) + " (" + Real_Text(low) + " to " +
                           Real_Text(high) + ") hold no range to search # give an upper limit above the lower",
                       Check_Line_Message());
      return false;
    }
    rp.ILI[i] = number;
    rp.VLIM1[number] = low;
    rp.VLIM2[number] = high;
    rp.NAMPAR[number] = name;
    rp.NUMPAR[number] = 1;
    if (rp.DVX[i] < 0.0f) {
      rp.DVX[i] = -rp.DVX[i];
      rp.VX[i] = 1.0f;
    }
    largest = std::max(largest, number);
  }
  return true;
}

bool Read_Job_Settings(int largest) {
  PCR_Run_Settings_Type& s = PCR_Settings;
  if (PCR.Cry == Cry_Monte_Carlo) {
    PCR.Num_Refined = largest;
    return Read_Data_Line("iiii", s.NCyclM, s.Nsolu, s.Num_Ref, s.Nscalef);
  }
  if (PCR.Cry == Cry_Annealing) {
    PCR.Num_Refined = largest;
    if (!Read_Data_Line("fffiiii", s.T_ini, s.Anneal, s.Accept, s.NumTemps, s.NumThCyc, s.InitConf, s.Seed_Random[1]))
      return false;
    std::fill(s.Seed_Random.begin() + 2, s.Seed_Random.end(), s.Seed_Random[1]);
    s.Accept_Negative = s.Accept < 0.0f;
    if (s.Accept_Negative) s.Accept = -s.Accept;
    if (!Read_Data_Line("iiiii", s.NCyclM, s.Nsolu, s.Num_Ref, s.Nscalef, s.NAlgor)) return false;
    if (!Read_Data_Line("iiiii", s.ISwap, s.Var_Real_Imag)) return false;
    if (s.Var_Real_Imag != 0 && PCR_Phases[1].Isy == Isy_Basis_Functions) {
      if (s.Var_Real_Imag > Max_Real_Imag_Switches) {
        Set_Reader_Error(" Too many real/imaginary switches (Var-Real/Imag): " + Int_Text(s.Var_Real_Imag, 6) +
                             " # limited to: " + Int_Text(Max_Real_Imag_Switches, 3),
                         Check_Line_Message());
        return false;
      }
      std::vector<sys::Format_Target> targets;
      for (int i = 1; i <= s.Var_Real_Imag; ++i) targets.emplace_back(s.Real_Imag_Switch[i]);
      if (!Read_Data_Line("iiiiiiiiiiii", targets)) return false;
    }
    const int ipr = PCR_Patterns[1].Ipr;
    if ((ipr == -1 || ipr == -2) && Read_Profile_Points_File(1) != Step_Status::Done) return false;
    return !Reading_Failed();
  }
  if (PCR.Cry == Cry_All_Integrated) {
    int ub = 0;
    if (!Read_Data_Line("fiiffi", s.SX_Lambda, s.itypd, s.ipow, s.Polarp, s.Polarm, ub)) return false;
    // A polarisation is a fraction of the beam, of either sign.
    if (!(std::fabs(s.Polarp) <= 1.0f && std::fabs(s.Polarm) <= 1.0f)) {
      Set_Reader_Error(" The polarisations of the beam (Polarp, Polarm) are " + Real_Text(s.Polarp) + " and " +
                           Real_Text(s.Polarm) + " # from -1 to 1",
                       Check_Line_Message());
      return false;
    }
    if (ub != 0) {
      for (std::size_t r = 0; r < 3; ++r) {
        if (!Read_Data_Line("fff", s.UB_matrix[r][0], s.UB_matrix[r][1], s.UB_matrix[r][2])) return false;
        // An orientation matrix holds reciprocal lengths (1/angstrom) turned into the laboratory
        // frame: beyond this its products with the indices are no scattering vectors.
        for (const float v : s.UB_matrix[r])
          if (!(std::fabs(v) <= Max_UB_Element)) {
            Set_Reader_Error(" An element of the UB matrix is " + Real_Text(v) + " # limited to: " +
                                 Int_Text(static_cast<long long>(Max_UB_Element), 0) + " in magnitude",
                             Check_Line_Message());
            return false;
          }
      }
      s.UB_Given = true;
    }
  }
  return true;
}

void Read_Linear_Restraints() {
  PCR_Run_Settings_Type& s = PCR_Settings;
  const int nli = PCR.NLI;
  if (nli <= 0) return;
  if (!Restraints_Count_Accepted(0)) return;
  const std::string failure = " Error reading the" + Int_Text(nli, 3) + " linear restraints# ";
  for (int i = 1; i <= nli; ++i) {
    const std::size_t q = i;
    if (!Read_Data_Line("8iff", s.LR_Name[q], s.LR_Ncoef[q], s.LR_Value[q], s.LR_Sigma[q]))
      return Set_Reader_Error(failure);
    // A restraint of no term restrains nothing, and has no line of terms to write back.
    if (s.LR_Ncoef[q] < 1) {
      Set_Reader_Error(" Wrong number of terms (" + Int_Text(s.LR_Ncoef[q], 3) + ") in linear restraint #" +
                           Int_Text(i, 3) + " # a restraint holds one at least",
                       Check_Line_Message());
      return;
    }
    if (s.LR_Ncoef[q] > Max_Restraint_Terms) {
      Set_Reader_Error(" Wrong number of terms (" + Int_Text(s.LR_Ncoef[q], 3) + ") in linear restraint #" +
                           Int_Text(i, 3) + " # limited to: " + Int_Text(Max_Restraint_Terms, 3),
                       Check_Line_Message());
      return;
    }
    std::vector<sys::Format_Target> targets;
    for (int j = 1; j <= s.LR_Ncoef[q]; ++j) {
      targets.emplace_back(s.LR_Coef(j, i));
      targets.emplace_back(s.LR_Par(j, i));
    }
    if (!Read_Data_Line("fifififififififififi", targets)) return Set_Reader_Error(failure);
  }
}

}  // namespace

bool Limits_Count_Accepted(int line) {
  const int extent = Parameter_Extent();
  if (PCR.Nre <= extent) return true;
  Refuse_Count(
      " Too many parameters with limits (Nre): " + Int_Text(PCR.Nre, 6) + " # limited to: " + Int_Text(extent, 6),
      line);
  return false;
}

bool Restraints_Count_Accepted(int line) {
  if (PCR.NLI <= Max_Linear_Restraints) return true;
  Refuse_Count(" Too many linear restraints (NLI): " + Int_Text(PCR.NLI, 3) +
                   " # limited to: " + Int_Text(Max_Linear_Restraints, 3),
               line);
  return false;
}

void Read_Limits_And_Settings() {
  int largest = 0;
  if (!Read_Limits(largest)) return;
  if (!Read_Job_Settings(largest)) return;
  Read_Linear_Restraints();
}

}  // namespace tarnvale
