// The final output of a run: the steps from the control-file rewrite to the results files, and
// the structure-exchange files of each phase.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "cycle/cycle_background.h"
#include "metrics/cell.h"
#include "output/analysis.h"
#include "output/cycle_listing.h"
#include "output/exchange_files.h"
#include "output/final_output.h"
#include "output/orx_scene.h"
#include "output/final_writers.h"
#include "sfac/spin_density_map.h"
#include "output/phase_contributions.h"
#include "output/plot_files.h"
#include "output/prf_file.h"
#include "output/simple_mcif.h"
#include "output/structure_plot_file.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_writer.h"
#include "setup/phase_content.h"
#include "sfac/magnetic_sf_file.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/run_files.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/series_state.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;
namespace qs = quellix::strings;

namespace {

bool Takes_Part(int p) { return PCR.Pattern_Refined[p] != 0; }
bool Calculated(int p) {
  const int job = PCR_Patterns[p].Job;
  return std::abs(job) >= 2 && job != Job_Electron;
}

void Stop_If_Open_Failed() {
  if (Run_Error) Show_Stop_Warning(Run_Error_Message, 1);
}

std::string Number_Name(const std::string& code, int n, const char* extension) {
  return code + quellix::system::Write_Format(n < 10 ? "(i1)" : "(i2)", n) + extension;
}

float Background_Of(int i, int p) { return Get_Background_Value(PCR_Patterns, Background_Modes, Pattern_Arrays, i, p); }

}  // namespace

void Write_Phase_Structure_Files(int p) {
  (void)p;
  const std::string code(qs::Trim_Right(Shell_Files.Names[1]));
  const int nph = std::min(PCR.Nph, Final_Max_Phases);
  for (int n = 1; n <= nph; ++n) {
    PCR_Phase_Type& ph = PCR_Phases[n];
    const int offset = Atom_Offset(n);
    const int a = std::abs(ph.Jbt);
    // 1. Magnetic files: VESTA and magnetic CIF of a phase with a magnetic space group, the simple
    // magnetic CIF of the other commensurate magnetic phases.
    if (ph.Magnetic.Shubnikov_Input) {
      Write_VESTA_File("p", n, 1);
      const std::string name = Number_Name(code, n, ".mcif");
      Write_Magnetic_CIF(name, n, 1, static_cast<int>(name.size()));
    } else if ((a == 1 || a == 10) && ph.Nvk <= 2) {
      const std::string comment =
          ph.Cell_Info.size() > 0 && ph.Cell_Info[0] == '#' ? ph.Cell_Info.substr(1) : ph.Cell_Info;
      const std::string upper = qs::Make_Upper_Case(comment);
      const std::size_t m = upper.find("MULTCELL");
      if (m == std::string::npos) {
        Write_Simple_MCIF(n, offset);
      } else {
        std::array<int, 3> mult{1, 1, 1};
        if (quellix::system::Read_List(comment.substr(m + 8), mult[0], mult[1], mult[2]) != 0) mult = {1, 1, 1};
        Write_Simple_MCIF(n, offset, mult);
      }
    }
    // 2. Scene file.
    if (a != 2 && a != 3) {
      if (ph.Jvi == 1 || ph.Jvi == 2) {
        Write_Structure_Plot_File(n);
      } else {
        int host = 0;
        if (a == 1 || a == 5) {
          const std::string tag = Magnetic_Phase_Tag(n);
          for (int m = 1; m < n && host == 0; ++m) {
            // Only a phase whose own scene is open can take the block; otherwise the magnetic
            // phase gets its own file.
            if (qs::Fit_Text(PCR_Phases[m].Phase_Name, 164).find(tag) != std::string::npos &&
                quellix::system::Is_Unit_Connected(ORX_Unit(m))) {
              host = m;
            }
          }
        }
        if (host > 0) {
          Write_ORX_File(n, offset, ORX_Unit(host), host);
        } else {
          const int mode = (a == 10 || ph.Jbt == -Jbt_Modes) ? -10 : ((a == 1 || a == 5) ? -1 : 0);
          quellix::system::Open_Options o;
          o.status = quellix::system::File_Status::Replace;
          o.action = quellix::system::File_Action::Write;
          const std::string name = Number_Name(code, n, ".orx");
          if (quellix::system::Open_Unit(ORX_Unit(n), name, o) != 0) {
            Shell_Files.Open_Names[0] = name;
            Report_Open_Error(ORX_Unit(n));
            Show_Stop_Warning(Run_Error_Message, 1);
            return;
          }
          Write_ORX_File(n, offset, ORX_Unit(n), mode);
        }
      }
    }
    // 3. Distances, angles and bond-valence sums.
    if (ph.Jdi == 3 || ph.Jdi == 4) Write_XTD_Distances_BVS(n);
  }
  for (int n = 1; n <= nph; ++n) {
    if (quellix::system::Is_Unit_Connected(ORX_Unit(n))) quellix::system::Close_Unit(ORX_Unit(n));
  }
}

namespace {

// A phase refined by profile matching reads its intensities, in the next run of the control file
// written now, from the reflection file this run writes for it: the control file names that file
// in a FILE_HKL command per pattern (replacing the one of a file read before), so that it does
// not depend on the control file's own name.
void Name_Profile_Matching_Files(int nph, int npatt) {
  for (int k = 1; k <= nph; ++k) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    if (std::abs(ph.Jbt) != Jbt_Profile_Fixed_Scale) continue;
    for (int p = 1; p <= npatt; ++p) {
      if (!Takes_Part(p) || ph.Contrib[p] == 0 || ph.Irf[p] != Irf_List_F) continue;
      if (Phase_File_Reflection_Count(p, k) == 0) continue;
      const std::string name = Phase_Reflection_File_Name(p, k);
      const std::string command = "FILE_HKL " + std::to_string(p) + " " + std::to_string(k) + " " + name;
      int slot = 0;
      for (int i = 1; i <= std::min(ph.Ncommands, Max_Command_Lines) && slot == 0; ++i) {
        const std::string& text = ph.Command_Text[i];
        if (text.size() < 8 || qs::Make_Upper_Case(text.substr(0, 8)) != "FILE_HKL") continue;
        int q = 1;
        if (quellix::system::Read_List(text.substr(8), q) != 0) q = 1;
        if (q == p) slot = i;
      }
      if (slot == 0) {
        if (ph.Ncommands >= Max_Command_Lines) continue;
        slot = ++ph.Ncommands;
      }
      ph.Command_Text[slot] = command;
      ph.Hkl_File[p] = name;
      ph.Hkl_File_Phase = k;
    }
  }
}

// What the pre-pass over the patterns finds: whether every pattern is refined (none only
// calculated) and the reference pattern of the anomalous differences (0 without one).
struct Pattern_Survey {
  bool All_Refined = true;
  int Reference = 0;
};

// The pre-pass over the patterns, writing the background file of each pattern that asks for one.
Pattern_Survey Survey_Patterns(int npatt) {
  Pattern_Survey s;
  for (int p = 1; p <= npatt; ++p) {
    if (!Takes_Part(p)) continue;
    if (Calculated(p)) s.All_Refined = false;
    if (PCR_Patterns[p].Anm == -1) s.Reference = p;
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    const float zero = pat.GLB[glb::Zero];
    if (pat.Ppl >= 2 && pat.Ppl <= 4) {
      quellix::Slot_Vector<float> b(pat.NPTS, 0.0f);
      for (int i = 1; i <= pat.NPTS; ++i) b[i] = Background_Of(i, p);
      Write_Ppl_File(p, zero, b);
    }
  }
  return s;
}

// Anomalous-difference patterns against the reference pattern.
void Write_Anomalous_Differences(int npatt, int reference) {
  for (int p = 1; p <= npatt; ++p) {
    if (PCR_Patterns[p].Anm == 1) {
      Write_PGF_Difference(p, reference, PCR_Patterns[p].NPTS, PCR_Patterns[reference].NPTS);
      Write_Screen_Message(" Calculating Anomalous_Difference_Patterns ");
    } else if (PCR_Patterns[p].Anm == 2) {
      Write_Anomalous_Patterns(p, reference, PCR_Patterns[p].NPTS);
      Write_Screen_Message(" Calculating Anomalous_Simulated_Difference_Patterns ");
    }
  }
}

// Atoms with their elements and masses, for the phases with atoms.
void Write_Phase_Masses(int nph) {
  for (int k = 1; k <= nph; ++k) {
    const int a = std::abs(PCR_Phases[k].Jbt);
    if (a == 0 || a == 4 || a == 6 || a == 10) {
      // The occupancy scale and the site multiplicities are set anew; the ATZ of the control
      // file stays, as the set-up announced it would for the quantitative analysis.
      float total = 0.0f, atz = 0.0f;
      Write_Atomic_Masses(k, total, atz);
    }
  }
}

// A control file that cannot be written (the old one is then left whole) is named at the end of
// the run among its failed writes; the rest of the final output is written all the same.
void Write_Control_File_Or_Note() {
  if (Write_PCR_File()) return;
  Run_Error = false;
  Run_Error_Message.clear();
}

// The control file rewritten with the final parameters, or diverted to the file of extension NEW
// when the fit got worse or ended unsound.
void Write_Rewritten_Control_File(bool all_refined) {
  const float final_chi2 = Run_Statistics.Chi2_Current;
  // In a series a start from the previous pattern is not compared with the end; an unsound end
  // still keeps the state out of the control file, which the next pattern starts from. A run
  // without cycles (NCY 0) calculates the pattern of the model it read and refines nothing: its
  // Chi2 is that model's, however far from the last run's, and the file is rewritten as read.
  const bool may_divert = std::abs(PCR.Cry) < 2 && all_refined && PCR.Pcr != 2 && PCR.NCY >= 1;
  if (may_divert && Shell_Modes.Sequential == 0 && !(1.2f * Chi2_Initial > final_chi2)) {
    PCR.Pcr = 2;
    Write_Control_File_Or_Note();
    Write_Screen_Message(" W A R N I N G! ");
    Write_Screen_Message(" Current parameters not saved to the current PCR file: final(Chi2) > 1.2*initial(Chi2) ");
    Write_Screen_Message(" Current parameters are saved in a file of extension NEW ");
  } else if (may_divert && Run_Statistics.Unsound_End_Diverts) {
    // A state the cycles ended in unsound (non-physical profile, worse than the best cycle) goes
    // the way of a fit that got worse.
    PCR.Pcr = 2;
    Write_Control_File_Or_Note();
    Write_Screen_Message(" W A R N I N G! ");
    Write_Screen_Message(
        " Current parameters not saved to the current PCR file: the run ended in the state the warnings above describe ");
    Write_Screen_Message(" Current parameters are saved in a file of extension NEW ");
  } else {
    Write_Control_File_Or_Note();
  }
}

// The control file rewritten (Write_Rewritten_Control_File) unless Pcr is 0.
void Rewrite_Control_File(bool all_refined) {
  if (PCR.Pcr == 0) return;
  // In a series each pattern's set-up derives the ATZ of a phase from the occupations it starts
  // from: the file written for the next pattern gives the ATZ of the occupations it holds, as its
  // atom lines give them (five decimals), which the run refined after its set-up (the run's own
  // results keep the ATZ they used).
  std::vector<float> used_atz;
  if (Shell_Modes.Sequential != 0)
    for (int k = 1; k <= std::min(PCR.Nph, PCR_Max_Phases); ++k) {
      PCR_Phase_Type& ph = PCR_Phases[k];
      used_atz.push_back(ph.ATZ);
      if (!ATZ_From_Content(ph) || ph.Nat < 1) continue;
      const int offset = Atom_Offset(k);
      std::vector<float> refined;
      for (int i = 1; i <= ph.Nat; ++i) {
        float& occupation = PCR_Atoms[offset + i].Atom_Par[apar::Occ];
        refined.push_back(occupation);
        occupation = Value_As_Written(occupation, "(F10.5)");
      }
      ph.ATZ = Phase_ATZ(k);
      for (int i = 1; i <= ph.Nat; ++i)
        PCR_Atoms[offset + i].Atom_Par[apar::Occ] = refined[static_cast<std::size_t>(i - 1)];
    }
  // A run without cycles writes the model it read: the scales its set-up rescaled, as read.
  std::vector<float> rescaled;
  for (const auto& r : Setup_State.Scales_As_Read) {
    rescaled.push_back(PAR(r.phase, r.slot, 1));
    PAR(r.phase, r.slot, 1) = r.value;
  }
  Write_Rewritten_Control_File(all_refined);
  for (std::size_t k = 0; k < rescaled.size(); ++k)
    PAR(Setup_State.Scales_As_Read[k].phase, Setup_State.Scales_As_Read[k].slot, 1) = rescaled[k];
  for (std::size_t k = 0; k < used_atz.size(); ++k) PCR_Phases[static_cast<int>(k) + 1].ATZ = used_atz[k];
}

// Phases described by symmetry modes: the Simple CIF of all phases first, then their structures.
void Write_Mode_Phases(int nph) {
  const std::string code(qs::Trim_Right(Shell_Files.Names[1]));
  bool parent_written = false;
  for (int k = 1; k <= nph; ++k) {
    if (std::abs(PCR_Phases[k].Jbt) != Jbt_Modes) continue;
    if (!parent_written) {
      const std::string name = code + "_parent.cif";
      Write_Simple_CIF(name, nph, 1, static_cast<int>(name.size()));
      parent_written = true;
    }
    Write_Symmetry_Mode_Structures(k, PCR_Phases[k].Nat);
  }
}

// The calculated patterns take their background (a calculated-only pattern becomes its own
// observation); the extremes of the plots are taken on the way.
void Add_Background_To_Calculated(int npatt) {
  for (int p = 1; p <= npatt; ++p) {
    if (!Takes_Part(p)) continue;
    if (PCR_Patterns[p].Ipr == -1 && PCR.Cry == Cry_Profile) Write_Profile_Blocks_SPR(p, PCR_Patterns[p].NPTS);
    for (int i = 1; i <= PCR_Patterns[p].NPTS; ++i) {
      const float b = Background_Of(i, p);
      float& yc = Pattern_Arrays.YC(i, p);
      float& y = Pattern_Arrays.Y(i, p);
      auto& E = Final_Output.Pattern_Extremes;
      E.Lowest_Background[p] = std::min(E.Lowest_Background[p], b);
      E.Highest_Intensity[p] = std::max({E.Highest_Intensity[p], yc + b, y});
      if (Calculated(p)) y = yc + b;
      yc += b;
    }
  }
}

// Flags the patterns of the TOF look-up file; true when there is any.
bool Flag_TOF_IRF_Patterns(int npatt) {
  Final_Output.TOF_IRF_Flags = TOF_IRF_Flags_Type{};
  bool any_tof = false;
  for (int p = 1; p <= npatt; ++p) {
    const bool flag = Takes_Part(p) && PCR_Patterns[p].Res == 0 && PCR_Patterns[p].Uni == Uni_TOF;
    Final_Output.TOF_IRF_Flags.Flag[p] = flag;
    any_tof = any_tof || flag;
  }
  return any_tof;
}

// Weight fractions and cell volumes of the phases, as the last pattern's summary left them (the
// sequential file writes them at the end).
struct Phase_Fractions {
  quellix::Slots<float, Final_Max_Phases> F{}, Sigma_F{}, Volume{}, Volume_Sigma{};
};

void Calc_Phase_Fractions(int p, int nph, Phase_Fractions& fr) {
  quellix::Slots<Phase_Fraction_Data, Final_Max_Phases> data{};
  for (int k = 1; k <= nph; ++k) {
    const float v = Setup_State.PH_VOL[k][p][1];
    fr.Volume[k] = v > 0.0f ? v : PCR_Phases[k].Phase_Cell.Volume;
    fr.Volume_Sigma[k] = quellix::metrics::Get_Volume_Sigma(PCR_Phases[k].Phase_Cell);
    const int scale_par = static_cast<int>(PAR_Aux(k, par::Scale, p));
    const float s_sigma = scale_par >= 1 && scale_par < static_cast<int>(Refined_Params.SVALX.size())
                              ? Refined_Params.SVALX[scale_par]
                              : 0.0f;
    data[k] = {PAR(k, par::Scale, p), s_sigma * s_sigma, fr.Volume[k], fr.Volume_Sigma[k] * fr.Volume_Sigma[k]};
  }
  Calc_Weight_Fractions(p, data, fr.F, fr.Sigma_F);
}

// The units the pattern loop leaves open for the end of the run: a Fourier file, a reflection file.
struct Open_Reflection_Units {
  bool Fou = false, Hkl = false;
};

// The pattern's reflection files, and the inputs of outside programs, the .sav head and the
// maximum-entropy preferences.
void Open_Reflection_Files(int p, Open_Reflection_Units& open) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  if (pat.Fou != Fou_None) {
    open.Fou = true;
    if (std::abs(pat.Fou) == Fou_Maximum_Entropy) {
      Open_Run_File(run_file::Fourier, p, 1, "msf");
    } else {
      Open_Run_File(run_file::Fourier, p);
    }
    Stop_If_Open_Failed();
  }
  if (pat.Hkl != Hkl_None && pat.Hkl != Hkl_Magnetic_Domains) {
    open.Hkl = true;
    Open_Run_File(run_file::Reflections, p);
    Stop_If_Open_Failed();
  }
  if (PCR.Rpa == Rpa_Results_And_Sav) {
    Open_Run_File(run_file::Saved_Reflections, p);
    Stop_If_Open_Failed();
  }
  const int fou = std::abs(pat.Fou);
  if (fou == Fou_SHELX) Write_SHELX_Ins_File(p);
  if (fou >= 3 && fou != Fou_Superflip) Write_Fourier_Template(p);
  if (fou == Fou_Superflip) {
    Write_Superflip_File(p);
    Write_EDMA_Input(p);
  }
  if (PCR.Rpa == Rpa_Results_And_Sav) Write_Sav_Head(p);
  if (fou == Fou_Maximum_Entropy) Write_MEM_Preferences(p);
}

// Reflection listings: each phase picks its own reflections out of the pattern's whole list,
// which the cycles sort by position with the phases interleaved. Returns the list's length.
int Write_Reflection_Listings(int p, int nph) {
  int slots = 0;
  for (int k = 1; k <= std::min(PCR.Nph, PCR_Max_Phases); ++k) slots += PCR.Phase_Pattern_Count[p][k];
  for (int k = 1; k <= nph; ++k) {
    const int count = PCR.Phase_Pattern_Count[p][k];
    if (count > 0) {
      Phase_R_Sums sums;
      Microstructure_Sums micro;
      Write_Phase_Reflection_Listing(p, k, 1, slots, sums, micro);
    }
  }
  // The maximum-entropy data file of the pattern is complete.
  Close_MEM_Data();
  return slots;
}

// Spin densities and atom files of the phases.
void Write_Spin_Densities_And_Atom_Files(int p, int nph) {
  for (int k = 1; k <= nph; ++k) {
    const int first_atom = Atom_Offset(k);
    const int fou1 = std::abs(PCR_Patterns[1].Fou);
    if (fou1 == 6 || (p == 1 && fou1 == 4 && PCR_Settings.itypd == 2)) {
      Write_Screen_Message(" => Generating binary file with calculated spin density ...");
      Calc_Spin_Density_Map(p, k, first_atom, PCR_Phases[k].Nat);
    }
    if (PCR_Phases[k].Jdi != 0 && p == 1) Write_ATM_File(k, first_atom);
  }
}

// The pattern's plot file in the form its Prf switch names.
void Write_Plot_Files(int p, int nph) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  if (pat.Ins == -11) Reread_Raw_Counts(p);
  int total = 0, vectors = 0;
  for (int k = 1; k <= nph; ++k) {
    total += PCR.Phase_Pattern_Count[p][k];
    vectors += PCR_Phases[k].Nvk;
  }
  const int prf = pat.Prf;
  const float bmin = Final_Output.Pattern_Extremes.Lowest_Background[p];
  const float imax = Final_Output.Pattern_Extremes.Highest_Intensity[p];
  if (prf == Prf_PL_Without_Excluded) {
    Write_PL_Files_Prf4(p, total, bmin, imax);
  } else if (prf == Prf_PL_Counts) {
    Write_PL_Files_Prf5(p, total, bmin, imax);
  } else if (prf == Prf_PL_Reals) {
    Write_PL_Files_Prf6(p, total, bmin, imax);
  } else if (prf == Prf_Grace) {
    Write_Grace_Project(p, total, imax, pat.NPTS);
  } else {
    Open_Run_File(run_file::Prf, p);
    Stop_If_Open_Failed();
    if (prf == Prf_Eight_Columns) {
      Write_Pattern_8_Columns(p, vectors, total, pat.GLB[glb::Zero], imax);
    } else if (prf == Prf_Igor) {
      Write_Igor_Waves(p, total, nph, pat.NPTS);
    } else if (prf == Prf_Plotter || prf == -Prf_Plotter) {
      Write_PRF_File(p, total, vectors, bmin, imax);
    }
    quellix::system::Close_Unit(Prf_Unit);
  }
}

// The results of one pattern, in the order the files expect. Returns false when the loop over the
// patterns ends here (the global searches end it after the first pattern).
bool Write_Pattern_Results(int p, int nph, Phase_Fractions& fr, Open_Reflection_Units& open) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  if (Final_Output.TOF_IRF_Flags.Flag[p]) Write_TOF_IRF_Bank_Head(p);
  Calc_Phase_Fractions(p, nph, fr);
  Write_Phase_Structure_Files(p);
  Open_Reflection_Files(p, open);
  const int slots = Write_Reflection_Listings(p, nph);
  if (PCR.Cry == Cry_Profile && !pat.Int) Write_Pattern_Summary(p, fr.Volume, fr.Volume_Sigma, fr.F, fr.Sigma_F);
  if (PCR.Rpa == Rpa_Results_And_Sav) Write_Sav_End();
  // Simulated pattern with noise.
  if (Calculated(p) && PCR.Dum != 0) Write_Simulated_Pattern(p);
  Write_Spin_Densities_And_Atom_Files(p, nph);
  // An open TOF bank is closed.
  if (std::abs(PCR.Cry) == Cry_Monte_Carlo || std::abs(PCR.Cry) == Cry_Annealing) {
    if (Final_Output.TOF_IRF_Flags.Flag[p]) Close_TOF_IRF_Bank(p);
    return false;
  }
  if (Shell_Modes.Sequential != 0 && Series_State.Save_Calc_Files)
    Write_Calc_Pattern(p, Final_Output.Pattern_Extremes.Highest_Intensity[p]);
  if (pat.Prf != Prf_None && !pat.Int) Write_Plot_Files(p, nph);
  if (pat.Ipr == 1) Write_Pattern_Fixed_Columns(p);
  // Magnetic structure-factor files.
  for (int k = 1; k <= nph; ++k) {
    const PCR_Phase_Type& ph = PCR_Phases[k];
    const int irf = ph.Irf[p];
    if (ph.Isy != Isy_Symbol && irf <= 0 && irf != -Irf_Integrated && !ph.Magnetic.Shubnikov_Input) {
      Write_Magnetic_SF_File(p, slots, k);  // it picks the phase's reflections out of the whole list
    }
  }
  if (Final_Output.TOF_IRF_Flags.Flag[p]) Close_TOF_IRF_Bank(p);
  return true;
}

// Analysis of the refinement, pattern by pattern.
void Analyse_Patterns(int npatt, int nph, int n_par) {
  for (int p = 1; p <= npatt; ++p) {
    const PCR_Pattern_Type& pat = PCR_Patterns[p];
    if (!Takes_Part(p) || pat.Int || std::abs(pat.Job) >= 2 || pat.Ana == 0) continue;
    Phase_Values16 chi{}, rb{}, rf{}, sum{};
    for (int k = 1; k <= nph; ++k) {
      const std::size_t ks = k, ps = p;
      chi[ks] = Final_Output.Phase_Pattern_Summary.Chi[ks][ps];
      rb[ks] = Final_Output.Phase_Pattern_Summary.R_Bragg[ks][ps];
      rf[ks] = Final_Output.Phase_Pattern_Summary.R_F[ks][ps];
      sum[ks] = Final_Output.Phase_Pattern_Summary.Sum_Iobs[ks][ps];
    }
    Analyse_Refinement(p, nph, n_par, chi, rb, rf, sum);
  }
}

// The results files: VESTA, the CIF reports and instrument files, the sequential file.
void Write_Results_Files(int nph, int npatt, int n_par, const Phase_Fractions& fr) {
  if (PCR.Rpa == Rpa_CIF || PCR.Rpa == Rpa_Sequence_Append_CIF || PCR.Rpa == Rpa_Sequence_New_CIF) {
    Write_VESTA_File();
    auto report = [&](const std::string& name, int p) {
      Write_CIF_Report(name, nph, p, static_cast<int>(name.size()));
    };
    auto instrument = [&](const std::string& name, int p) {
      Write_CIF_Instrument(name, p, static_cast<int>(name.size()));
    };
    if (PCR.Cry != Cry_Profile) {
      report(CIF_Report_Name(1), 1);
    } else if (npatt == 1) {
      const std::string data(qs::Trim_Right(Data_File(1)));
      report(CIF_Report_Name(1), 1);
      if (!PCR_Patterns[1].Int) instrument(data + "_prof.cif", 1);
    } else {
      for (int p = 1; p <= npatt; ++p) {
        const std::string data(qs::Trim_Right(Data_File(p)));
        if (!PCR_Patterns[p].Int) instrument(data + "_prof.cif", p);
        report(CIF_Report_Name(p), p);
      }
    }
  }
  // A pattern of a series whose end state was kept out of the control file is no result of it.
  const bool unsound_in_series = Shell_Modes.Sequential != 0 && Run_Statistics.Unsound_End_Diverts;
  if (PCR.Rpa <= -2 && PCR.Rpa >= -5 && !unsound_in_series)
    Write_Seq_File(n_par, Run_Statistics.Chi2_Current,
                   Shell_Modes.Sequential != 0 ? Series_State.Processed_File_Count : 0, fr.Volume, fr.Volume_Sigma,
                   fr.F, fr.Sigma_F);
  if (PCR.Rpa >= 1 && quellix::system::Is_Unit_Connected(Rpa_Unit))
    Write_Format_To_Unit(Rpa_Unit, "(a)", std::string(80, '-'));
}

// Contributions of the phases to the patterns that ask for them.
void Write_Contributions(int npatt, int nph) {
  for (int p = 1; p <= npatt; ++p) {
    if (PCR_Patterns[p].Ipr < 2) continue;
    for (int k = 1; k <= nph; ++k) {
      if (PCR_Phases[k].Contrib[p] == 0) continue;
      Write_Phase_Contributions(
          p, k, std::abs(PCR_Phases[k].Jbt) == Jbt_Nuclear_Magnetic && PCR_Phases[k].Isy == Isy_Shubnikov ? -1 : 0);
    }
  }
}

}  // namespace

Step_Status Write_Final_Output(int phase_limit) {
  const int nph = std::min({PCR.Nph, phase_limit, Final_Max_Phases});
  const int npatt = std::min(PCR.NPATT, Final_Max_Patterns);
  const int n_par = PCR.Num_Refined;
  Clear_Phase_Pattern_Summary();
  const Pattern_Survey survey = Survey_Patterns(npatt);
  if (survey.Reference > 0) Write_Anomalous_Differences(npatt, survey.Reference);
  Write_Phase_Masses(nph);
  Name_Profile_Matching_Files(nph, npatt);
  Rewrite_Control_File(survey.All_Refined);
  quellix::system::Close_Unit(Control_Unit);
  Write_Mode_Phases(nph);
  // Scenes of the magnetic domains.
  for (int k = 1; k <= nph; ++k) {
    if (PCR_Phases[k].N_Domains > 0) Write_Magnetic_Domain_ORX(k);
  }
  // Correlations.
  if (n_par >= 2 && PCR.Mat != 0) {
    if (PCR.Mat == 3) Write_Inverse_Matrix(n_par);
    Write_Correlations(n_par);
  }
  Add_Background_To_Calculated(npatt);
  const bool any_tof = Flag_TOF_IRF_Patterns(npatt);

  Phase_Fractions fractions;
  Open_Reflection_Units open;
  for (int p = 1; p <= npatt; ++p) {
    if (!Takes_Part(p)) continue;
    if (!Write_Pattern_Results(p, nph, fractions, open)) break;
  }
  if (any_tof) Close_TOF_IRF_File();
  if (open.Fou) quellix::system::Close_Unit(Fourier_Unit);
  if (open.Hkl) quellix::system::Close_Unit(Reflection_File_Unit);
  if (PCR.Cry == Cry_Profile && n_par != 0) Analyse_Patterns(npatt, nph, n_par);
  Write_Final_Parameter_Table(n_par, PCR.Cry);
  // The background array from the background of every point.
  for (int p = 1; p <= npatt; ++p) {
    for (int i = 1; i <= PCR_Patterns[p].NPTS; ++i) Pattern_Arrays.BK(i, p) = Background_Of(i, p);
  }
  Write_Results_Files(nph, npatt, n_par, fractions);
  quellix::system::Close_Unit(Rpa_Unit);
  quellix::system::Close_Unit(Microstructure_Unit);
  Write_Contributions(npatt, nph);
  Report_Array_Dimensions(Listing_Unit);
  return Run_Error ? Step_Status::Run_Error : Step_Status::Done;
}

}  // namespace tarnvale
