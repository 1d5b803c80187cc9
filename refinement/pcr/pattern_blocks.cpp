// The pattern and phase blocks: refined-parameter count, each pattern's zero and wavelength or
// time-of-flight constants, micro-absorption, background profiles and coefficients, the phases.
#include <cmath>
#include <string>

#include "base/run_dimensions.h"
#include "base/shell_state.h"
#include "data/resolution_file.h"
#include "math/trigonometry.h"
#include "pcr/pcr_lines.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"
#include "pcr/pcr_reader.h"
#include "pcr/vary_fix_keywords.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

// VARY then FIX of the keyword on the codes of the given slots: VARY makes a code refinable
// where it is below 0.001 in magnitude, FIX sets it to 0 (FIX wins when both name a slot).
void Apply_Keyword(PCR_Pattern_Type& p, std::string_view keyword, std::initializer_list<int> slots) {
  if (p.Has_Vary && Has_Keyword(p.Vary_Line, keyword)) {
    for (int s : slots) Vary_Code(p.GLB_Code[s]);
  }
}
void Apply_Fix_Keyword(PCR_Pattern_Type& p, std::string_view keyword, std::initializer_list<int> slots) {
  if (p.Has_Fix && Has_Keyword(p.Fix_Line, keyword)) {
    for (int s : slots) p.GLB_Code[s] = 0.0f;
  }
}

// Reads the values line and the codes line of six GLB slots from `first` on.
bool Read_Block(PCR_Pattern_Type& p, int first) {
  float* v = &p.GLB[first];
  float* c = &p.GLB_Code[first];
  if (!Read_Data_Line("ffffff", v[0], v[1], v[2], v[3], v[4], v[5])) return false;
  return Read_Data_Line("ffffff", c[0], c[1], c[2], c[3], c[4], c[5]);
}

// True when another block follows: the next non-blank line is not a comment. A comment line
// there ends the optional blocks and is consumed; a data line is left for the block reader.
bool Block_Present() {
  std::string line;
  while (Read_Raw_Line(line)) {
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos) {
      Keep_Raw_Line(line);
      continue;
    }
    if (line[first] == '!') {
      Keep_Raw_Line(line);
      return false;
    }
    Step_Back_Line();
    return true;
  }
  return false;
}

bool Read_Instrument_Block(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  // 2.1 Zero line.
  if (!Read_Data_Line("ffffffffi", p.GLB[glb::Zero], p.GLB_Code[glb::Zero], p.GLB[glb::SyCos], p.GLB_Code[glb::SyCos],
                      p.GLB[glb::SySin], p.GLB_Code[glb::SySin], p.GLB[glb::Lambda], p.GLB_Code[glb::Lambda], p.MORE)) {
    return false;
  }
  Apply_Keyword(p, "zero", {glb::Zero});
  Apply_Keyword(p, "sycos", {glb::SyCos});
  Apply_Keyword(p, "dtt1", {glb::Dtt1});
  Apply_Keyword(p, "sysin", {glb::SySin});
  Apply_Keyword(p, "dtt2", {glb::Dtt2});
  Apply_Fix_Keyword(p, "zero", {glb::Zero});
  Apply_Fix_Keyword(p, "sycos", {glb::SyCos});
  Apply_Fix_Keyword(p, "dtt1", {glb::Dtt1});
  Apply_Fix_Keyword(p, "sysin", {glb::SySin});
  Apply_Fix_Keyword(p, "dtt2", {glb::Dtt2});

  // 2.2 Time-of-flight and energy-dispersive constants: the resolution file's values plus the
  // refined shifts of the control file.
  if (p.Uni == Uni_TOF || p.Uni == Uni_Energy) {
    // Without a resolution file the record of the pattern holds nothing of this run.
    static const IRF_Type none{};
    const IRF_Type& irf = p.Res != 0 ? IRF[n] : none;
    const float irf_dtt1 = irf.Dtt1_i, irf_dtt2 = irf.Dtt2_i, irf_dtt1t = irf.Dtt1t_i, irf_dtt2t = irf.Dtt2t_i;
    p.Dtt1_Total = p.GLB[glb::Dtt1] + irf_dtt1;
    p.Dtt2_Total = p.GLB[glb::Dtt2] + irf_dtt2;
    if (p.Res == 1 || p.Res == 5 || p.Res == 6) {
      p.GLB[glb::TOF_2Theta] = irf.TwoThetaBank;
    } else if (!(p.GLB[glb::TOF_2Theta] >= 0.0f && p.GLB[glb::TOF_2Theta] <= 180.0f)) {
      // A bank angle (degrees, or 2 sin(theta) up to 2) outside the half circle has no sine
      // that gives it back: it would be written as another angle.
      Set_PCR_Error_At(100, quellix::strings::FindFMT_Line_Number,
                       {Text_And_Number(" The 2theta of the bank of pattern ", n) + " is not from 0 to 180 degrees"});
      return false;
    }
    const float v = p.GLB[glb::TOF_2Theta];
    if (v > 2.0f) {
      // An angle in degrees: the constant stored is 2 sin(theta).
      p.TwoThetaBank = v;
      p.GLB[glb::TOF_2Theta] = 2.0f * quellix::math::Sin_Deg(v / 2.0f);
    } else {
      p.TwoThetaBank = 2.0f * quellix::math::Arcsin_Deg(v / 2.0f);
    }
    p.GLB_Code[glb::TOF_2Theta] = 0.0f;
    if (p.Uni == Uni_Energy && p.Res == 0 && p.Dtt1_Total <= 1.0e-6f && p.GLB[glb::TOF_2Theta] >= 0.001f) {
      // E(keV) d(A) = 12.398419 / (2 sin theta): the energy constant of the bank.
      p.GLB[glb::StE1] = 12.398419f / p.GLB[glb::TOF_2Theta];
      p.Dtt1_Total = p.GLB[glb::StE1];
    }
    if (p.Npr == Npr_TOF_Epithermal) {
      if (!Read_Data_Line("fffff", p.GLB[glb::Zerot], p.GLB[glb::Dtt1t], p.GLB[glb::Dtt2t], p.GLB[glb::x_cross],
                          p.GLB[glb::Width]))
        return false;
      if (!Read_Data_Line("fffff", p.GLB_Code[glb::Zerot], p.GLB_Code[glb::Dtt1t], p.GLB_Code[glb::Dtt2t],
                          p.GLB_Code[glb::x_cross], p.GLB_Code[glb::Width]))
        return false;
      Apply_Keyword(p, "Zt", {glb::Zerot});
      Apply_Keyword(p, "dtt1t", {glb::Dtt1t});
      Apply_Keyword(p, "dtt2t", {glb::Dtt2t});
      Apply_Keyword(p, "xcross", {glb::x_cross});
      Apply_Keyword(p, "width", {glb::Width});
      Apply_Fix_Keyword(p, "Zt", {glb::Zerot});
      Apply_Fix_Keyword(p, "dtt1t", {glb::Dtt1t});
      Apply_Fix_Keyword(p, "dtt2t", {glb::Dtt2t});
      Apply_Fix_Keyword(p, "xcross", {glb::x_cross});
      Apply_Fix_Keyword(p, "width", {glb::Width});
      p.Dtt1t_Total = p.GLB[glb::Dtt1t] + irf_dtt1t;
      p.Dtt2t_Total = p.GLB[glb::Dtt2t] + irf_dtt2t;
    }
  }

  // 2.3 Micro-absorption.
  if (p.MORE == 1 || p.MORE == 3) {
    if (!Read_Data_Line("ffffff", p.GLB[glb::P0_mabs], p.GLB_Code[glb::P0_mabs], p.GLB[glb::Cp_mabs],
                        p.GLB_Code[glb::Cp_mabs], p.GLB[glb::Tau_mabs], p.GLB_Code[glb::Tau_mabs])) {
      return false;
    }
    Apply_Keyword(p, "P0", {glb::P0_mabs});
    Apply_Keyword(p, "Cp", {glb::Cp_mabs});
    Apply_Keyword(p, "Tau", {glb::Tau_mabs});
    Apply_Fix_Keyword(p, "Microabs", {glb::P0_mabs, glb::Cp_mabs, glb::Tau_mabs});
    Apply_Fix_Keyword(p, "P0", {glb::P0_mabs});
    Apply_Fix_Keyword(p, "Cp", {glb::Cp_mabs});
    Apply_Fix_Keyword(p, "Tau", {glb::Tau_mabs});
  }

  // 2.4, 2.5 Background profiles read from files.
  for (std::string& code : p.Bprof_Code) code.clear();
  if (p.MORE == 2 || p.MORE == 3) {
    int count = 0;
    float c[10] = {};
    if (!Read_Data_Line("iffffffffff", count, c[0], c[1], c[2], c[3], c[4], c[5], c[6], c[7], c[8], c[9])) return false;
    if (count > PCR_Max_Background_Profiles || count < 0) {
      Set_PCR_Error_At(
          100, quellix::strings::FindFMT_Line_Number,
          {quellix::system::Write_Format("(a,i3)", " Too many profiles contributing to background of pattern# ", n)});
      return false;
    }
    p.Nprof_Back = count;
    for (int j = 0; j < count; ++j) p.GLB[glb::Background_Profile_1 + j] = c[j];
    float k[10] = {};
    if (!Read_Data_Line("ffffffffff", k[0], k[1], k[2], k[3], k[4], k[5], k[6], k[7], k[8], k[9])) return false;
    for (int j = 0; j < count; ++j) p.GLB_Code[glb::Background_Profile_1 + j] = k[j];
    for (int j = 0; j < count; ++j) {
      if (p.Has_Vary && Has_Keyword(p.Vary_Line, "add_back")) Vary_Code(p.GLB_Code[glb::Background_Profile_1 + j]);
      if (p.Has_Fix && Has_Keyword(p.Fix_Line, "add_back")) p.GLB_Code[glb::Background_Profile_1 + j] = 0.0f;
    }
    std::string line;
    if (Read_Raw_Line(line)) {
      if (line.find("Codes") != std::string::npos) {
        Keep_Raw_Line(line);
        std::array<std::string, 10> codes;
        for (std::string& t : codes) t.assign(9, ' ');
        if (!Read_Data_Line("9999999999", codes[0], codes[1], codes[2], codes[3], codes[4], codes[5], codes[6],
                            codes[7], codes[8], codes[9])) {
          return false;
        }
        for (int j = 0; j < count; ++j) p.Bprof_Code[j + 1] = std::string(quellix::strings::Trim_Right(codes[j]));
      } else {
        Step_Back_Line();
      }
    }
  }

  // 2.6 Background coefficients by the model written in place of Nba.
  const int N = p.Nba_Sign * p.Nba;
  bool polynomial_like = true;
  switch (N) {
    case 0:
      if (!Read_Block(p, glb::Bck_0)) return false;
      break;
    case -1:
      if (!Read_Block(p, glb::Bck_0) || !Read_Block(p, glb::Background(13))) return false;
      if (!Read_Data_Line("ffffff", p.GLB[glb::Background(19)], p.GLB[glb::Background(20)], p.GLB[glb::Background(21)],
                          p.GLB[glb::Background(22)], p.GLB[glb::Background(23)], p.GLB[glb::Background(24)]))
        return false;
      // The Debye-like terms divide by these values: a zero would be no term at all.
      for (int s = glb::Background(19); s <= glb::Background(24); ++s) {
        if (p.GLB[s] < 1.0e-5f) p.GLB[s] = 1.0f;
      }
      if (!Read_Data_Line("ffffff", p.GLB_Code[glb::Background(19)], p.GLB_Code[glb::Background(20)],
                          p.GLB_Code[glb::Background(21)], p.GLB_Code[glb::Background(22)],
                          p.GLB_Code[glb::Background(23)], p.GLB_Code[glb::Background(24)])) {
        return false;
      }
      break;
    case -2:
      if (!Read_Data_Line("f", p.Fourier_Filter_Window)) return false;
      polynomial_like = false;
      break;
    case -3:
      if (!Read_Block(p, glb::Bck_0) || !Read_Block(p, glb::Background(7))) return false;
      break;
    case -4:
      if (!Read_Block(p, glb::Bck_0) || !Read_Block(p, glb::Background(7))) return false;
      if (Block_Present() && !Read_Block(p, glb::Background(13))) return false;
      break;
    case -5:
      if (!Read_Block(p, glb::Bck_0) || !Read_Block(p, glb::Background(7))) return false;
      if (Block_Present()) {
        if (!Read_Block(p, glb::Background(13))) return false;
        if (Block_Present() && !Read_Block(p, glb::Background(19))) return false;
      }
      break;
    case 1:
      p.GLB[glb::Background(1)] = 1.0f;
      p.GLB[glb::Background(2)] = p.GLB[glb::Background(3)] = p.GLB[glb::Background(4)] = 0.0f;
      p.GLB_Code[glb::Background(1)] = p.GLB_Code[glb::Background(2)] = p.GLB_Code[glb::Background(3)] =
          p.GLB_Code[glb::Background(4)] = 0.0f;
      if (!Read_Data_Line("ffff", p.GLB[glb::Background(1)], p.GLB[glb::Background(2)], p.GLB[glb::Background(3)],
                          p.GLB[glb::Background(4)]))
        return false;
      if (!Read_Data_Line("ffff", p.GLB_Code[glb::Background(1)], p.GLB_Code[glb::Background(2)],
                          p.GLB_Code[glb::Background(3)], p.GLB_Code[glb::Background(4)]))
        return false;
      if (p.GLB[glb::Background(1)] < 1.0e-10f) p.GLB[glb::Background(1)] = 1.0f;
      polynomial_like = false;
      break;
    default: polynomial_like = false; break;
  }
  if (polynomial_like) {
    const int last_slot = PCR_Max_Global_Parameters;
    if (p.Has_Vary) {
      if (std::optional<int> count = Keyword_Count(p.Vary_Line, "back_")) {
        for (int s = glb::Bck_0; s < glb::Bck_0 + *count && s <= last_slot; ++s) Vary_Code(p.GLB_Code[s]);
      }
    }
    if (p.Has_Fix) {
      if (std::optional<int> count = Keyword_Count(p.Fix_Line, "back_")) {
        for (int s = glb::Bck_0; s < glb::Bck_0 + *count && s <= last_slot; ++s) p.GLB_Code[s] = 0.0f;
      }
    }
  }
  return true;
}

}  // namespace

void Read_Pattern_And_Phase_Blocks() {
  // Step 1. Refined parameters: none unless every pattern refines (|Job| 0, 1 or 4).
  if (!Read_Data_Line("i", PCR.Num_Refined)) return;
  // The count bounds every walk over the parameter arrays, which hold MaxPARAM parameters.
  if (PCR.Num_Refined < 0 || PCR.Num_Refined > Run_Dimensions.MaxPARAM) {
    Set_Reader_Error(" Number of refined parameters: " + Int_Text(PCR.Num_Refined, 0) + " # from 0 to " +
                         Int_Text(Run_Dimensions.MaxPARAM, 0) + " (MaxPARAM)",
                     Check_Line_Message());
    return;
  }
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const int job = std::abs(PCR_Patterns[p].Job);
    if (job > 1 && job != Job_Electron) PCR.Num_Refined = 0;
  }
  // Step 2. Instrument blocks of the profile patterns.
  if (PCR.Cry == Cry_Profile) {
    for (int p = 1; p <= PCR.NPATT; ++p) {
      if (PCR_Patterns[p].Int) continue;
      if (!Read_Instrument_Block(p)) return;
    }
  }
  // Step 3. A single-crystal calculation refines nothing and has no limits.
  if (PCR.Cry == Cry_All_Integrated) {
    PCR.Num_Refined = 0;
    PCR.Nre = 0;
  }
  // Step 4. Phases.
  PCR.Any_Soft_Constraints = false;
  PCR.Any_Irf4 = false;
  for (auto& row : PCR.Phase_Pattern_Count) row.fill(0);
  // A line that could not be read, or a reflection file a phase names that could not be read.
  auto failed = [] { return quellix::strings::FindFMT_Error_Code != 0 || Run_Error; };
  for (int ph = 1; ph <= PCR.Nph; ++ph) {
    PCR.N_Species[ph] = 0;
    int nat = 0;
    Read_Phase_Header(ph, nat);
    if (failed()) return;
    // Profile matching without atoms, and phases whose intensities come from files, have no
    // atom lines.
    const int jbt = std::abs(PCR_Phases[ph].Jbt);
    if (!(jbt == Jbt_Profile_Variable_Scale || (jbt == Jbt_Profile_Fixed_Scale && nat == 0))) {
      Read_Atom_Lines(ph, nat);
      if (failed()) return;
    }
    Read_Phase_Profile_Block(ph);
    if (failed()) return;
    Read_Soft_Constraints(ph);
    if (failed()) return;
  }
  // Step 5. The run-level trailer: limits, search settings, linear restraints.
  Read_Limits_And_Settings();
}

}  // namespace tarnvale
