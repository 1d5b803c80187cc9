// The pattern blocks of a phase: scale, extinction or widths, cell with its check and the VARY and
// FIX keywords, asymmetry and preferred orientation, peak shifts, size and strain, TLS, the
// Laue-class cell and its reciprocal coefficients, special reflections; then the propagation
// vectors and chiral fractions of the phase.
#include <array>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "metrics/cell.h"
#include "base/parameter_slots.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_lines.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"
#include "pcr/vary_fix_keywords.h"
#include "reflections/propagation_vector.h"
#include "base/run_arrays.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/list_directed.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace sys = quellix::system;
namespace mt = quellix::metrics;

namespace {

// Four lines of six slots hold the factors, so 24 is the most that Read_Scale_And_Widths can
// place; a larger limit would need a fifth scale line there.
constexpr int Max_Scale_Factors = 24;
// The largest magnitude of a propagation-vector component (reciprocal-lattice units).
constexpr float Max_Propagation_Component = 100.0f;
// The largest magnitude of the fraction of lambda/2 in the beam (x-Lambda/2): the calculated
// intensities of integrated data take it as a factor.
constexpr float Max_Lambda_Half_Fraction = 100.0f;

// One line of the values, or of the codes, of the listed slots of phase ph in pattern p.
bool Read_Slot_Line(PCR_Phase_Type& f, int p, std::span<const int> slots, bool codes) {
  // The targets refer to the phase's own slots, so the decoded numbers land there directly. The
  // pattern has one 'f' per slot, which keeps the two lengths equal for a list of any size.
  std::vector<sys::Format_Target> targets;
  for (int k : slots) targets.emplace_back(codes ? f.PAR_Code(k, p) : f.PAR(k, p));
  return Read_Data_Line(std::string(slots.size(), 'f'), targets);
}

// A value line and its code line over the listed slots.
bool Read_Slots(PCR_Phase_Type& f, int p, std::span<const int> slots, bool with_codes = true) {
  // The value line stands before its code line in the input, so a failed first read stops here and
  // the code line is not taken.
  if (!Read_Slot_Line(f, p, slots, false)) return false;
  return !with_codes || Read_Slot_Line(f, p, slots, true);
}
// This overload lets callers write the slots in braces. The span only borrows the list's array,
// which lives until the call ends, so it must not be stored.
bool Read_Slots(PCR_Phase_Type& f, int p, std::initializer_list<int> slots, bool with_codes = true) {
  return Read_Slots(f, p, std::span<const int>(slots.begin(), slots.size()), with_codes);
}

// Consecutive slots first .. first + n - 1, values then codes.
bool Read_Slot_Run(PCR_Phase_Type& f, int p, int first, int n) {
  // The run needs its slots to be numbered without gaps. One pattern serves both lines, and the
  // targets are rebuilt in between so that the second line goes to the codes.
  std::vector<sys::Format_Target> targets;
  const std::string pattern(n, 'f');
  for (int k = first; k < first + n; ++k) targets.emplace_back(f.PAR(k, p));
  if (!Read_Data_Line(pattern, targets)) return false;
  targets.clear();
  for (int k = first; k < first + n; ++k) targets.emplace_back(f.PAR_Code(k, p));
  return Read_Data_Line(pattern, targets);
}

// Value and code on one line ("value code value code ...") for the listed slots.
bool Read_Value_Code_Pairs(PCR_Phase_Type& f, int p, std::initializer_list<int> slots) {
  // Each slot gives two neighbouring targets, so two slots read "ffff" as value, code, value,
  // code.
  std::vector<sys::Format_Target> targets;
  for (int k : slots) {
    targets.emplace_back(f.PAR(k, p));
    targets.emplace_back(f.PAR_Code(k, p));
  }
  return Read_Data_Line(std::string(2 * slots.size(), 'f'), targets);
}

// With values false only the codes are cleared: the parameters keep what was read but are no
// longer refined.
void Zero_Slots(PCR_Phase_Type& f, int p, std::initializer_list<int> slots, bool values = true) {
  for (int k : slots) {
    if (values) f.PAR(k, p) = 0.0f;
    f.PAR_Code(k, p) = 0.0f;
  }
}

bool Read_Vector(Axis_Slots& v) { return Read_Data_Line("fff", v[1], v[2], v[3]); }

// ---- First lines: scale, extinction or widths ----

bool Read_Scale_And_Widths(int ph, int p, bool scale_form) {
  // Two layouts share this reader. The scale form takes scale factors and extinction, the other
  // takes scale, shape, strains and widths. Both leave Size_Model and Strain_Model set, which
  // Read_Size_Strain_Lines later uses to decide which lines to expect.
  PCR_Phase_Type& f = PCR_Phases[ph];
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const int npr = f.Npr[p];
  auto& value = f.PAR;
  auto& code = f.PAR_Code;
  if (scale_form) {
    // This layout has no field for the strain model, and the member belongs to the phase, not to
    // the pattern. Without the reset a value read for an earlier pattern would steer the strain
    // lines of this one.
    f.Strain_Model = 0;
    // With domains the line holds only the six numbers, because N_Domains already gives how many
    // there are. Otherwise a seventh, integer field gives the number of scale factors.
    if (f.N_Domains != 0) {
      if (!Read_Slots(f, p, par::Scale_Line(1), false)) return false;
    } else {
      const auto first = par::Scale_Line(1);
      if (!Read_Data_Line("ffffffi", value(first[0], p), value(first[1], p), value(first[2], p), value(first[3], p),
                          value(first[4], p), value(first[5], p), f.Num_ScaleFact[p]))
        return false;
      const int n = f.Num_ScaleFact[p];
      // The count decides below how many further lines are read, so it is checked before the code
      // line is taken. 0 and 24 pass, while -1 and 25 stop the reading.
      if (n < 0 || n > Max_Scale_Factors) {
        Set_Reader_Error(" Wrong number of scale factors (Num_ScaleFact) for Phase: " + Int_Text(ph, 3) +
                             " # limited to: " + Int_Text(Max_Scale_Factors, 3),
                         Check_Line_Message());
        return false;
      }
    }
    if (!Read_Slot_Line(f, p, par::Scale_Line(1), true)) return false;
  } else {
    // Scale, the shape (extinction for time of flight), Bover and the first three strains.
    if (!Read_Data_Line("ffffffi", value(par::Scale, p), value(par::Shape1, p), value(par::Bover, p),
                        value(par::Str1, p), value(par::Str1 + 1, p), value(par::Str1 + 2, p), f.Strain_Model))
      return false;
    if (npr < Npr_Triple_PV || npr == Npr_TCH) value(par::Shape1, p) = 0.0f;
    // The lower bound also catches zero and negative values, so the mixing value of this profile
    // is at least 1.0e-5 after the read.
    if (npr == Npr_Pseudo_Voigt && value(par::EtaPV, p) < 1.0e-5f) value(par::EtaPV, p) = 1.0e-5f;
    if (!Read_Data_Line("ffffff", code(par::Scale, p), code(par::Shape1, p), code(par::Bover, p), code(par::Str1, p),
                        code(par::Str1 + 1, p), code(par::Str1 + 2, p)))
      return false;
    // For these profiles the shape and the three strains cannot be refined, whatever codes the
    // line gave. The strain values themselves stay as read.
    if (npr < Npr_Triple_PV) Zero_Slots(f, p, {par::Shape1, par::Str1, par::Str1 + 1, par::Str1 + 2}, false);
  }

  // Further scale factors, or domain fractions, the writer puts after the first six.
  const int scales = f.Num_ScaleFact[p];
  if (scales > 6 || (f.N_Domains > 6 && scale_form)) {
    if (!Read_Slots(f, p, par::Scale_Line(2))) return false;
    if (scales > 12 || f.N_Domains > 12) {
      if (!Read_Slots(f, p, par::Scale_Line(3))) return false;
    }
    if (scales > 18 || f.N_Domains > 18) {
      if (!Read_Slots(f, p, par::Scale_Line(4))) return false;
    }
  }
  if (std::abs(f.Jbt) == Jbt_Profile_Fixed_Scale && pat.Uni == Uni_TOF) Zero_Slots(f, p, {par::ExtTOF});

  if (scale_form) {
    // The extinction line ends with Ext_Model where the other layout has Size_Model, so the
    // phase's size model is cleared here for the same reason as the strain model above.
    f.Size_Model = 0;
    std::vector<sys::Format_Target> targets;
    // The patterns below spell out seven 'f' letters, so they must change together with
    // Extinction_Count.
    for (int k = par::Ext1; k < par::Ext1 + par::Extinction_Count; ++k) targets.emplace_back(value(k, p));
    targets.emplace_back(f.Ext_Model);
    if (!Read_Data_Line("fffffffi", targets)) return false;
    targets.clear();
    for (int k = par::Ext1; k < par::Ext1 + par::Extinction_Count; ++k) targets.emplace_back(code(k, p));
    if (!Read_Data_Line("fffffff", targets)) return false;
    // A code on the first extinction parameter asks for its refinement, which needs a model. Model
    // 1 is chosen when the line gave 0; a model given explicitly stays.
    if (std::fabs(code(par::Ext1, p)) > 0.001f && f.Ext_Model == 0) f.Ext_Model = 1;
  } else {
    // U, V, W, X, Y, G_Size, L_Size; for time of flight Sig_2, Sig_1, Sig_0, X, Y, Z1, Z0.
    static constexpr int widths_line[] = {par::U, par::V, par::W, par::X, par::Y, par::G_Size, par::L_Size};
    std::vector<sys::Format_Target> targets;
    for (int k : widths_line) targets.emplace_back(value(k, p));
    targets.emplace_back(f.Size_Model);
    if (!Read_Data_Line("fffffffi", targets)) return false;
    // Magnitudes are summed so that terms of opposite sign do not cancel: U = 0.1 with V = -0.1
    // gives 0.2 and passes. Only when all seven are practically zero and no resolution file is set
    // would the peaks have no width.
    float widths = 0.0f;
    for (int k : widths_line) widths += std::fabs(value(k, p));
    if (widths < 1.0e-6f && pat.Res == 0) {
      Set_Reader_Error(" Zero half-width parameters for phase" + Int_Text(ph, 2) + " and NO resolution-file provided! ",
                       " Please provide a resolution file (Res/=0) or give appropriate values for U,V,W,X,Y ..",
                       Check_Line_Message());
      return false;
    }
    if (!Read_Slot_Line(f, p, widths_line, true)) return false;
  }
  // The right half of a split peak, or the Lorentzian terms of time of flight.
  if (std::abs(f.Irf[p]) != Irf_Integrated && (npr == Npr_Split_PV || pat.Uni == Uni_TOF)) {
    if (!Read_Slot_Run(f, p, par::U_Rght, 5)) return false;
  }
  return true;
}

// ---- Cell, keywords, asymmetry, preferred orientation ----

// The cell on the line after the phase's "Phase No.:" line of its reflection file for pattern p
// replaces the phase's when the two differ by more than 4 in all. False with the run error when
// the file could not be read.
bool Check_Cell_Against_Reflection_File(int ph, int p) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  const std::string& file = f.Hkl_File[p];
  std::string line;
  // Failing to get the phase's line stops the reading. A line without "CELL:", or with values that
  // cannot be read as six numbers, only leaves the phase's own cell in place.
  if (Reflection_File_Phase_Line(file, f.Hkl_File_Phase, "cell parameters", line) != Step_Status::Done) return false;
  const std::size_t at = line.find("CELL:");
  if (at == std::string::npos) return true;
  // The values start two characters after the colon.
  const std::string values = line.size() > at + 6 ? line.substr(at + 6) : std::string();
  float c[6] = {};
  if (sys::Read_List(values, c[0], c[1], c[2], c[3], c[4], c[5]) != 0) return true;
  float difference = 0.0f;
  // The sum mixes edges and angles as plain numbers. Three edges off by 1 each give 3 and the cell
  // stays; one angle off by 5 replaces all six values. The Cell_A to Cell_F slots must still hold
  // the direct cell here, which is true until Set_Pattern_Cell overwrites them.
  for (int k = 0; k < 6; ++k) difference += std::fabs(c[k] - f.PAR(par::Cell_A + k, p));
  if (difference > 4.0f)
    for (int k = 0; k < 6; ++k) f.PAR(par::Cell_A + k, p) = c[k];
  return true;
}

// The codes a keyword of the pattern's VARY line frees and of its FIX line fixes.
void Apply_Keywords(int ph, int p) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  struct Keyword {
    const char* name;
    std::initializer_list<int> slots;
    bool constant_wavelength_only;
  };
  // The slots marked true are used only with Uni_Angle, because time of flight keeps other
  // quantities in some of them: U holds Sig_2 and G_Size holds Z1.
  const Keyword keywords[] = {
      {"Scale_Factors", {par::Scale}, false}, {"Boveralls", {par::Bover}, false}, {"Ysize", {par::Y}, true},
      {"Gsize", {par::G_Size}, true},         {"Xstrain", {par::X}, true},        {"Ustrain", {par::U}, true}};
  // VARY runs before FIX, so a keyword named on both lines ends up fixed.
  for (int pass = 0; pass < 2; ++pass) {
    const bool vary = pass == 0;
    if (vary ? !pat.Has_Vary : !pat.Has_Fix) continue;
    const std::string& line = vary ? pat.Vary_Line : pat.Fix_Line;
    auto apply = [&](std::initializer_list<int> slots) {
      for (int k : slots) {
        float& c = f.PAR_Code(k, p);
        // VARY sets a code only where there is none: a code of 21.0 from the input stays, while 0
        // becomes 1. FIX clears the code whatever it was.
        if (!vary) c = 0.0f;
        else if (std::fabs(c) < 1.0e-5f) c = 1.0f;
      }
    };
    for (const Keyword& k : keywords)
      if ((!k.constant_wavelength_only || pat.Uni == Uni_Angle) && Has_Keyword(line, k.name)) apply(k.slots);
    // Freeing the cell also needs PCR.Aut, but fixing it does not.
    if ((!vary || PCR.Aut) && Has_Keyword(line, "Cells"))
      apply({par::Cell_A, par::Cell_B, par::Cell_C, par::Cell_D, par::Cell_E, par::Cell_F});
  }
}

// The line of two further shape values with their codes that closes the profile lines of a
// time-of-flight phase (its shape values, or its absorption terms) may be left out
// by mistake: the values of the next line (the plot line, the next pattern's or phase's first
// line) would then be read as values and codes. When a comment that heads such a line of another
// block stands before the next data line, that line is named as missing instead.
bool Check_Further_Shape_Line(int ph, int p) {
  static constexpr std::string_view Other_Heads[] = {"Pattern to plot", "Profile Parameters for Pattern",
                                                     "Data for PHASE", "Limits for selected parameters"};
  std::string line, head;
  // The loop passes over comments and blank lines, keeping each one, and puts the first data line
  // back so that the caller's next read starts there. Only the first matching heading is
  // remembered. At the end of the input without such a heading the check passes.
  while (Read_Raw_Line(line)) {
    if (!Is_Comment_Or_Blank(line)) {
      Step_Back_Line();
      break;
    }
    Keep_Raw_Line(line);
    for (std::string_view other : Other_Heads)
      if (line.find(other) != std::string::npos && head.empty()) head = std::string(qs::Trim_Blanks(line));
  }
  if (head.empty()) return true;
  Set_PCR_Error_At(100, qs::FindFMT_Line_Number + 1,
                   {" The profile lines of Phase: " + Int_Text(ph, 3) + " in pattern: " + Int_Text(p, 3) +
                        " end without their line of two values and codes",
                    " (under !Additional shape parameters or ! Absorption: Shp1 CShp1 Shp2 CShp2):",
                    " the next line is the one under " + head.substr(0, 70)});
  return false;
}

// The cell comes first because every phase has it; what follows depends on the layout, the profile
// and the preferred-orientation model. The codes read by Read_Scale_And_Widths must already be in
// place, since Apply_Keywords changes them here as well.
bool Read_Cell_And_Shape_Lines(int ph, int p, bool scale_form) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  const std::size_t q = p;
  const int npr = f.Npr[q];
  auto& value = f.PAR;
  auto& code = f.PAR_Code;

  if (!Read_Data_Line("ffffff", value(par::Cell_A, p), value(par::Cell_B, p), value(par::Cell_C, p),
                      value(par::Cell_D, p), value(par::Cell_E, p), value(par::Cell_F, p)))
    return false;
  // Edges are lengths and angles those of a cell: anything else makes no metric.
  for (int k = par::Cell_A; k <= par::Cell_F; ++k) {
    const float v = value(k, p);
    // The tests state what is accepted, so a value that is not a number fails them and is refused
    // too. The limits are exclusive: an angle of 179.9 passes, 180 does not. The edge test relies
    // on Cell_A to Cell_C being numbered before the angles.
    if (k <= par::Cell_C ? v > 0.0f && v < 1.0e6f : v > 0.0f && v < 180.0f) continue;
    Set_PCR_Error_At(100, qs::FindFMT_Line_Number,
                     {" Bad cell parameters of Phase: " + Int_Text(ph, 3) + " in pattern: " + Int_Text(p, 3) +
                          (k <= par::Cell_C ? " (an edge is not between 0 and 1e6 angstroms)"
                                            : " (an angle is not between 0 and 180 degrees)"),
                      std::string(qs::Trim_Right(PCR_Decoder.Line.substr(0, 130)))});
    return false;
  }
  // The decoder still holds the cell line at this point, so the note behind '#' must be taken
  // before the code line is read. Only pattern 1 supplies it, cut to 80 characters.
  if (p == 1) {
    const std::size_t hash = PCR_Decoder.Line.find('#');
    if (hash != std::string::npos)
      f.Cell_Info = std::string(qs::Trim_Right(std::string_view(PCR_Decoder.Line).substr(hash, 80)));
  }
  if (std::abs(f.Jbt) == Jbt_Profile_Variable_Scale && !f.Hkl_File[q].empty() &&
      !Check_Cell_Against_Reflection_File(ph, p))
    return false;
  if (!Read_Data_Line("ffffff", code(par::Cell_A, p), code(par::Cell_B, p), code(par::Cell_C, p), code(par::Cell_D, p),
                      code(par::Cell_E, p), code(par::Cell_F, p)))
    return false;
  // The keywords act on codes already read, so this call must follow the cell's code line; placed
  // earlier, that line would overwrite its changes.
  Apply_Keywords(ph, p);

  if (scale_form) {
    // This comes after the keywords, so the cell stays fixed in this layout even when the VARY
    // line names "Cells". The values are kept.
    Zero_Slots(f, p, {par::Cell_A, par::Cell_B, par::Cell_C, par::Cell_D, par::Cell_E, par::Cell_F}, false);
    // Slots 36 to 38 follow x-Lambda/2 as well; a fourth scale line (more than 18 scale factors
    // or domains) gives Scale22..Scale24 first, and those stand.
    const bool fourth_line = f.Num_ScaleFact[p] > 18 || f.N_Domains > 18;
    // Both the value line and the code line below write into these three slots, so the old
    // contents are saved before the first read and put back after the second.
    std::array<float, 3> kept{}, kept_codes{};
    for (int k = 0; k < 3; ++k) {
      kept[k] = f.PAR(par::Scale_Slots[22 + k], p);
      kept_codes[k] = f.PAR_Code(par::Scale_Slots[22 + k], p);
    }
    const std::array<int, 5> half_slots{par::x_Lamb1_2, par::x_Lamb1_2 + 1, par::x_Lamb1_2 + 2, par::x_Lamb1_2 + 3,
                                        par::x_Lamb1_2 + 4};
    if (!Read_Slot_Line(f, p, half_slots, false)) return false;
    // The negated comparison also refuses a value that is not a number, which a plain "greater
    // than" test would let through.
    if (const float x = f.PAR(par::x_Lamb1_2, p); !(std::fabs(x) <= Max_Lambda_Half_Fraction)) {
      Set_Reader_Error(" The fraction of lambda/2 (x-Lambda/2) of Phase: " + Int_Text(ph, 3) + " is " + Real_Text(x) +
                           " # limited to: " + Int_Text(static_cast<long long>(Max_Lambda_Half_Fraction), 0) +
                           " in magnitude",
                       Check_Line_Message());
      return false;
    }
    if (!Read_Slot_Line(f, p, half_slots, true)) return false;
    if (fourth_line)
      for (int k = 0; k < 3; ++k) {
        f.PAR(par::Scale_Slots[22 + k], p) = kept[k];
        f.PAR_Code(par::Scale_Slots[22 + k], p) = kept_codes[k];
      }
  } else {
    // This profile has SL_asym and DL_asym on the same line, eight numbers in place of six. For
    // time of flight the line is still read to keep the position in the input, and its asymmetry
    // terms are then cleared.
    if (npr == Npr_TCH) {
      if (!Read_Slots(
              f, p,
              {par::Pref1, par::Pref2, par::Asym1, par::Asym2, par::Asym3, par::Asym4, par::SL_asym, par::DL_asym}))
        return false;
      if (pat.Uni == Uni_TOF)
        Zero_Slots(f, p, {par::Asym1, par::Asym2, par::Asym3, par::Asym4, par::SL_asym, par::DL_asym});
    } else {
      if (!Read_Slots(f, p, {par::Pref1, par::Pref2, par::Asym1, par::Asym2, par::Asym3, par::Asym4})) return false;
    }
    if (pat.Uni == Uni_TOF && npr == Npr_TOF_Epithermal) {
      // The fixed patterns expect exactly six slots from Alph0t to Beta1t, numbered without gaps.
      std::vector<sys::Format_Target> targets;
      for (int k = par::Alph0t; k <= par::Beta1t; ++k) targets.emplace_back(value(k, p));
      if (!Read_Data_Line("ffffff", targets)) return false;
      targets.clear();
      for (int k = par::Alph0t; k <= par::Beta1t; ++k) targets.emplace_back(code(k, p));
      if (!Read_Data_Line("ffffff", targets)) return false;
    }
    if (f.Ph_Shift[q] != 0 && !Read_Slot_Run(f, p, par::phZero, 3)) return false;
    if (pat.Nor == Nor_Exponential) {
      // Without a model a fixed Pref1 of 1 (no texture) means none: 0. Any other value is kept.
      if (std::fabs(value(par::Pref1, p) - 1.0f) < 1.0e-5f && std::fabs(code(par::Pref1, p)) < 1.0e-4f)
        value(par::Pref1, p) = 0.0f;
    } else if (pat.Nor == Nor_March_Dollase) {
      // In the March-Dollase function 1 means no texture, so zero, negative or tiny values are
      // replaced by it.
      if (value(par::Pref1, p) < 1.0e-5f) value(par::Pref1, p) = 1.0f;
    } else if (pat.Nor == Nor_Multi_Axial || pat.Nor == Nor_Multi_Axial_Wright) {
      if (!Read_Data_Line("ii", f.naxes[q], f.N_Int_steps[q])) return false;
      if (f.N_Int_steps[q] == 0 && pat.Nor == Nor_Multi_Axial_Wright) f.N_Int_steps[q] = 20;
      // The count is checked before the loop because it indexes both the axis table and the
      // parameter slots.
      if (f.naxes[q] > Max_Preferred_Axes) {
        Set_Reader_Error("  Maximum 5 preferred orientation directions", -2);
        return false;
      }
      for (int i = 1; i <= f.naxes[q]; ++i) {
        auto& h = f.Pref_hkl(i, p);
        // Each axis owns two neighbouring slots, r and r + 1. Axis 1 starts at PO_MDol_1 and axis
        // 3 at PO_MDol_1 + 4. The line gives the axis indices and then value and code for each of
        // the two slots.
        const int r = par::PO_MDol_1 - 2 + 2 * i;
        if (!Read_Data_Line("fffffff", h[1], h[2], h[3], value(r, p), code(r, p), value(r + 1, p), code(r + 1, p)))
          return false;
        if (value(r, p) < 1.0e-5f) value(r, p) = 1.0f;
      }
      // The fraction of the last axis is not refined, whatever code its line gave. With three axes
      // this clears the code at PO_Frac_1 + 4.
      if (f.naxes[q] >= 1) code(par::PO_Frac_1 - 2 + 2 * f.naxes[q], p) = 0.0f;
    }
  }
  if (pat.Ratio_Negative == 1 && !Read_Slot_Run(f, p, par::U_Lam2, 3)) return false;
  if (npr == Npr_Triple_PV || npr >= Npr_Numerical) {
    // Checked for the time-of-flight shapes, whose phases always have the line; any other pair
    // of data and profile is left to the profile's own check, which names what does not fit.
    const bool tof_shape =
        pat.Uni == Uni_TOF && (npr == Npr_TOF_Exp_PV || npr == Npr_TOF_Epithermal || npr == Npr_TOF_Ikeda_Carpenter);
    if (tof_shape && !Check_Further_Shape_Line(ph, p)) return false;
    if (!Read_Value_Code_Pairs(f, p, {par::SL_asym, par::DL_asym})) return false;
  }
  return true;
}

// ---- Peak shifts ----

struct Slot_Group {
  // One group stands for two input lines, the values and then the codes of count slots starting at
  // first.
  int first;
  int count;
};

// The second- and fourth-order shift lines of a Laue-class model.
std::vector<Slot_Group> Shift_Lines(int mods) {
  // The models are numbered 100 plus the Laue class, with -102 reading the same lines as 102.
  // Model 101 takes 6 second-order terms and 5 + 5 + 5 = 15 fourth-order ones. A model not listed
  // gives no group, so no line is read for it.
  constexpr int D2 = par::D2_Shf1, D4 = par::D4_Shf1;
  switch (mods) {
    case -102:
    case 102: return {{D2, 4}, {D4, 5}, {D4 + 5, 4}};
    case 101: return {{D2, 6}, {D4, 5}, {D4 + 5, 5}, {D4 + 10, 5}};
    case 103: return {{D2, 3}, {D4, 6}};
    case 104:
    case 105:
    case 106:
    case 107: return {{D2, 2}, {D4, 4}};
    case 108:
    case 109:
    case 110:
    case 111:
    case 112: return {{D2, 2}, {D4, 3}};
    case 113:
    case 114: return {{D2, 1}, {D4, 2}};
    default: return {};
  }
}

// ModS selects what follows the three shifts: an axis for 1 or -1, a list of conditions for other
// negative values, or the Laue-class lines. With Sol other than 1 the input is not touched.
bool Read_Peak_Shift_Lines(int ph, int p) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  if (f.Sol != 1) return true;
  auto& value = f.PAR;
  auto& code = f.PAR_Code;
  if (!Read_Data_Line("fffi", value(par::Shift1, p), value(par::Shift2, p), value(par::Shift3, p), f.ModS))
    return false;
  if (!Read_Data_Line("fff", code(par::Shift1, p), code(par::Shift2, p), code(par::Shift3, p))) return false;
  const int mods = f.ModS;
  if (std::abs(mods) == 1) return Read_Vector(f.Shift_Axis);
  // Here the negative number is a count: -3 means three condition lines, whose values and codes go
  // to Shf1 up to Shf1 + 2. -102 is kept out because it names a Laue-class model.
  if (mods < -1 && mods != -102) {
    const int n = -mods;
    if (n > Max_Shift_Conditions) {
      Set_Reader_Error(" Too many shift conditions! ");
      return false;
    }
    for (int i = 1; i <= n; ++i) {
      if (!Read_Data_Line("iiiiiff", f.Shift_Cond(1, i), f.Shift_Cond(2, i), f.Shift_Cond(3, i), f.Shift_Cond(4, i),
                          f.Shift_Cond(5, i), value(par::Shf1 - 1 + i, p), code(par::Shf1 - 1 + i, p)))
        return false;
    }
    return true;
  }
  for (const Slot_Group& g : Shift_Lines(mods))
    if (!Read_Slot_Run(f, p, g.first, g.count)) return false;
  return true;
}

// ---- Size and strain ----

// The strain lines of Laue class m (from the first strain slot), with spherical harmonics when
// harmonics is set.
std::vector<Slot_Group> Strain_Lines(int m, bool harmonics) {
  // The groups start at the first strain slot, so they overwrite the three strains read on the
  // phase's first line. Class 1 takes 15 terms on three line pairs, or 10 with harmonics. A class
  // that is not listed reads nothing.
  constexpr int S = par::Str1;
  switch (m) {
    case -2:
    case 2: return {{S, 5}, {S + 5, 4}};
    case 1:
      if (harmonics) return {{S, 5}, {S + 5, 5}};
      return {{S, 5}, {S + 5, 5}, {S + 10, 5}};
    case 3: return {{S, 6}};
    case 4:
    case 5:
    case 6:
    case 7:
      if (harmonics) return {{S, 4}, {S + 4, 4}};
      return {{S, 4}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      if (harmonics) return {{S, 4}, {S + 4, 4}};
      return {{S, 3}};
    case 13:
    case 14: return {{S, 5}};
    default: return {};
  }
}

// The blocks below are tested one after another, and one phase can meet several of them, so their
// order is the order of the lines in the input. Moving a block would make later lines land in the
// wrong slots.
bool Read_Size_Strain_Lines(int ph, int p) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  const int S = f.Str, Z = f.Size_Model, M = f.Strain_Model;
  auto& value = f.PAR;
  auto& code = f.PAR_Code;
  if (S < 2 || S == Str_Harmonic_Strain) {
    if (std::abs(Z) == 1) {
      if (!Read_Vector(f.Platelet_Vector)) return false;
    } else if (Z >= -9 && Z <= -2) {
      // The counter belongs to the phase, so it starts again for each pattern read. It counts the
      // conditions whose first three coefficients are all zero.
      f.SelSize_Free = 0;
      for (int i = 1; i <= -Z; ++i) {
        if (!Read_Data_Line("iiifffffff", f.Hkl_Cond(1, i), f.Hkl_Cond(2, i), f.Hkl_Cond(3, i), f.SelSize_Coeff(1, i),
                            f.SelSize_Coeff(2, i), f.SelSize_Coeff(3, i), f.SelSize_Coeff(4, i), f.SelSize_Coeff(5, i),
                            value(par::Size1 - 1 + i, p), code(par::Size1 - 1 + i, p)))
          return false;
        if (f.SelSize_Coeff(1, i) == 0.0f && f.SelSize_Coeff(2, i) == 0.0f && f.SelSize_Coeff(3, i) == 0.0f)
          ++f.SelSize_Free;
      }
    } else if (std::abs(Z) > 14 && Z != 30) {
      if (!Read_Slot_Run(f, p, par::Size1, 6)) return false;
      if ((std::abs(Z) == 15 || std::abs(Z) == 16 || std::abs(Z) == 21) && !Read_Slot_Run(f, p, par::Size1 + 6, 3))
        return false;
    }
  }
  if (S == Str_Profile_Strain) {
    if (M == 7) {
      if (!Read_Vector(f.Axial_Vector)) return false;
    } else if (M > 8) {
      if (!Read_Slot_Run(f, p, par::Str1 + 3, 5)) return false;
    }
  }
  if ((S == Str_Quadratic_Size || Z == 30) && !Read_Slot_Run(f, p, par::Size1, 6)) return false;
  // With a strain model the Laue class decides the lines, and the run starts again at Str1.
  // Without one, the three strains of the first line and these two runs of six make up the 15
  // general terms.
  if (std::abs(S) == Str_Quartic_Strain || S == Str_Harmonic_Strain) {
    if (M != 0) {
      if (S == -Str_Quartic_Strain && !Read_Slot_Run(f, p, par::Size1, 6)) return false;
      for (const Slot_Group& g : Strain_Lines(M, S == Str_Harmonic_Strain))
        if (!Read_Slot_Run(f, p, g.first, g.count)) return false;
    } else {
      if (!Read_Slot_Run(f, p, par::Str1 + 3, 6) || !Read_Slot_Run(f, p, par::Str1 + 9, 6)) return false;
    }
  }
  if (S == Str_Quadratic_Size_General_Strain) {
    if (!Read_Slot_Run(f, p, par::Size1, 6) || !Read_Slot_Run(f, p, par::Str1 + 3, 6) ||
        !Read_Slot_Run(f, p, par::Str1 + 9, 6))
      return false;
  }
  // The Lorentzian strain has a line only when a strain model is set and the profile is numbered
  // Npr_TCH or higher.
  if (M != 0 && f.Npr[p] >= Npr_TCH) {
    if (!Read_Value_Code_Pairs(f, p, {par::LorStr})) return false;
  }
  return true;
}

// ---- TLS and the end of a pattern ----

bool Read_TLS_Lines(int ph, int p) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  // The phase header refused a count beyond the table.
  if (f.Furth <= 0 || f.Furth > Max_Further_Parameters || std::abs(f.Jbt) != Jbt_Rigid_Bodies) return true;
  for (int i = 1; i <= f.Furth; ++i) {
    if (!Read_Data_Line("9ff", f.Furth_Name[i], f.PAR(Default_PAR_Last_Used + i, p),
                        f.PAR_Code(Default_PAR_Last_Used + i, p)))
      return false;
  }
  // Read_Special_Reflections starts its slots after this one, so the TLS lines must be read first.
  // With 6 further parameters the special reflections move up by 6.
  f.PAR_Last_Used = Default_PAR_Last_Used + f.Furth;
  return true;
}

// Recip_Coeff holds the off-diagonal terms already doubled and only above the diagonal, so the
// full double loop counts each cross term once. For (1, 1, 0) the sum is [0][0] + [1][1] + [0][1].
// A symmetric matrix here would count them twice.
float Squared_Length(const Axis_Slots& v) {
  float sum = 0.0f;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) sum += v[i + 1] * Work_Cell.Recip_Coeff[i][j] * v[j + 1];
  return sum;
}

bool End_Pattern_Block(int ph, int p) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  // The cell is copied out first because Set_Pattern_Cell replaces these six slots by reciprocal
  // coefficients. Nothing after that call may read them as edges and angles.
  for (int k = 1; k <= 6; ++k) Work_Cell.Cell[k] = f.PAR(par::Cell_A - 1 + k, p);
  if (!Set_Pattern_Cell(ph, p)) {
    Set_Reader_Error(" Bad cell parameters of Phase: " + Int_Text(ph, 3) + " in pattern: " + Int_Text(p, 3),
                     mt::Metrics_Error_State.Message);
    // The message has been copied by now. A flag left standing would make the next call of
    // Set_Pattern_Cell fail even for a good cell.
    mt::Reset_Metrics_Error();
    return false;
  }
  const int a = std::abs(f.Jbt);
  int& laue = f.Magnetic.Laue;
  // Angles of 90, 90 and 120 with a refined Cell_F slot mark the metric as hexagonal, so a phase
  // outside classes 8 to 12 becomes class 10. The constraints of this pattern have already been
  // applied; the new class counts from the next call that reads it.
  if ((a == 1 || a == 5 || a == 10 || a == 15) && !(laue >= 8 && laue <= 12) &&
      std::fabs(Work_Cell.Cell[4] - 90.0f) + std::fabs(Work_Cell.Cell[5] - 90.0f) +
              std::fabs(Work_Cell.Cell[6] - 120.0f) <
          0.001f &&
      std::fabs(f.PAR_Code(par::Cell_F, p)) > 0.5f)
    laue = 10;
  // The fourth component caches the squared length under the current reciprocal coefficients, so
  // this must come after Set_Pattern_Cell has filled them. A vector that is all zero gets 0.
  for (Axis_Slots* v : {&f.Pref_hkl(1, p), &f.Axial_Vector, &f.Platelet_Vector, &f.Shift_Axis}) {
    (*v)[4] = 0.0f;
    (*v)[4] = Squared_Length(*v);
  }
  // The loop above covers only the first preferred axis; the others are in use only with the
  // multi-axial models.
  const int nor = PCR_Patterns[p].Nor;
  if (nor == Nor_Multi_Axial || nor == Nor_Multi_Axial_Wright)
    for (int i = 1; i <= f.naxes[p]; ++i) {
      auto& v = f.Pref_hkl(i, p);
      v[4] = 0.0f;
      v[4] = Squared_Length(v);
    }
  Read_Special_Reflections(ph, p);
  // Read_Special_Reflections returns nothing, so its failure is seen only through the reader's
  // error state.
  return !Reading_Failed();
}

// ---- Propagation vectors and chiral fractions ----

void Read_Propagation_Vectors(int ph) {
  // The vectors belong to the phase, not to a pattern, so they are read once after all the pattern
  // blocks. Non-magnetic phases are finished after the vectors; magnetic ones go on to the chiral
  // test.
  PCR_Phase_Type& f = PCR_Phases[ph];
  Magnetic_Phase_Model& m = f.Magnetic;
  if (f.Nvk <= 0) return;
  for (int i = 1; i <= f.Nvk; ++i) {
    Vec3f& k = m.Kvec[i];
    Vec3f& c = m.Kvec_Code[i];
    if (!Read_Data_Line("fff", k[0], k[1], k[2])) return;
    // A propagation vector lies within the first zones of the reciprocal lattice: its components
    // (reciprocal-lattice units) take part in every satellite's indices and scattering vector.
    for (const float component : k)
      if (!(std::fabs(component) <= Max_Propagation_Component)) {
        Set_Reader_Error(" A component of propagation vector " + Int_Text(i, 0) + " of Phase: " + Int_Text(ph, 3) +
                             " is " + Real_Text(component) + " # limited to: " +
                             Int_Text(static_cast<long long>(Max_Propagation_Component), 0) + " in magnitude",
                         Check_Line_Message());
        return;
      }
    if (!Read_Data_Line("fff", c[0], c[1], c[2])) return;
  }
  if (std::abs(f.Jbt) != Jbt_Magnetic) return;
  const std::string letter(1, Phase_Lattice_Letter(m));
  m.Chiral_Flag = false;
  // K and -K differ by 2K, so they are equivalent when 2K is a reciprocal-lattice vector. In a
  // primitive lattice (0, 0, 0.5) gives (0, 0, 1) and is equivalent, while (0, 0, 0.3) is not. The
  // first vector that fails settles the flag.
  for (int i = 1; i <= f.Nvk && !m.Chiral_Flag; ++i)
    if (!quellix::reflections::Is_K_Equiv_Minus_K(m.Kvec[i], letter)) m.Chiral_Flag = true;
  if (m.Chiral_Flag) {
    if (f.Nvk == 1 && f.Nvk_Negative == 'N') {
      Set_Reader_Error("  K is not equivalent to -K and you have provided only a single vector: put Nvk=-1!",
                       Check_Line_Message(Line_Read_Into(m.Kvec[1][0])), -2);
      return;
    }
    std::string line;
    // The chiral lines are optional, so the end of the input is no error here: its code is cleared
    // and the flag withdrawn.
    if (!Read_Whole_Line(line)) {
      qs::FindFMT_Error_Code = 0;
      m.Chiral_Flag = false;
    } else if (line.find("Chiral") != std::string::npos) {
      Keep_Raw_Line(line);
      // There is one line for each pattern, including those to which the phase does not
      // contribute.
      for (int p = 1; p <= std::min(PCR.NPATT, PCR_Max_Patterns); ++p)
        if (!Read_Data_Line("ff", f.PAR(par::Chir_frac, p), f.PAR_Code(par::Chir_frac, p))) return;
    } else {
      m.Chiral_Flag = false;
      // The line belongs to whatever follows in the input, so it goes back for the next reader.
      Step_Back_Line();
    }
  }
  for (int p = 1; p <= std::min(PCR.NPATT, PCR_Max_Patterns); ++p)
    if (f.Irf[p] == Irf_Generated) f.Irf[p] = -1;
}

}  // namespace

// The caller must put the direct cell into Work_Cell.Cell first. On success that cell, with its
// constraints, is stored in Cell_Pattern and the six cell slots hold reciprocal coefficients; on
// failure neither is written, though codes may already have changed.
bool Set_Pattern_Cell(int ph, int p) {
  Apply_Laue_Cell_Constraints(ph, p);
  if (mt::Metrics_Error_State.Flag) return false;
  PCR_Phase_Type& f = PCR_Phases[ph];
  for (int k = 1; k <= 6; ++k) f.Cell_Pattern(k, p) = Work_Cell.Cell[k];
  const Mat3f& rc = Work_Cell.Recip_Coeff;
  f.PAR(par::Cell_A, p) = rc[0][0];
  f.PAR(par::Cell_B, p) = rc[1][1];
  f.PAR(par::Cell_C, p) = rc[2][2];
  // The cross terms follow the order of the angles: slot D pairs axes 2 and 3, E pairs 1 and 3, F
  // pairs 1 and 2.
  f.PAR(par::Cell_D, p) = rc[1][2];
  f.PAR(par::Cell_E, p) = rc[0][2];
  f.PAR(par::Cell_F, p) = rc[0][1];
  return true;
}

// Both the working cell and the refinement codes are brought in line with the Laue class:
// dependent edges and angles are overwritten, fixed ones lose their code, and equal ones share a
// code. A class not listed changes nothing.
void Apply_Laue_Cell_Constraints(int ph, int p) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  auto& w = Work_Cell.Cell;
  auto c = [&](int k) -> float& { return f.PAR_Code(k, p); };
  switch (f.Magnetic.Laue) {
    case 2: {
      // The unique axis is the first letter of the setting after an optional minus sign, so "-b1"
      // gives 'b'. An empty setting gives a blank, and then no angle is forced.
      const std::string& setting = f.Magnetic.SpG.Setting_Choice;
      const char axis = !setting.empty() && setting[0] == '-' ? (setting.size() > 1 ? setting[1] : ' ')
                                                              : (setting.empty() ? ' ' : setting[0]);
      if (axis == 'b') {
        w[4] = w[6] = 90.0f;
        c(par::Cell_D) = c(par::Cell_F) = 0.0f;
      } else if (axis == 'c') {
        w[4] = w[5] = 90.0f;
        c(par::Cell_D) = c(par::Cell_E) = 0.0f;
      } else if (axis == 'a') {
        w[5] = w[6] = 90.0f;
        c(par::Cell_E) = c(par::Cell_F) = 0.0f;
      }
      break;
    }
    case 3:
      w[4] = w[5] = w[6] = 90.0f;
      c(par::Cell_D) = c(par::Cell_E) = c(par::Cell_F) = 0.0f;
      break;
    case 4:
    case 5:
      w[2] = w[1];
      w[4] = w[5] = w[6] = 90.0f;
      c(par::Cell_B) = c(par::Cell_A);
      c(par::Cell_D) = c(par::Cell_E) = c(par::Cell_F) = 0.0f;
      break;
    case 6:
    case 7:
      w[2] = w[3] = w[1];
      w[5] = w[6] = w[4];
      c(par::Cell_B) = c(par::Cell_C) = c(par::Cell_A);
      c(par::Cell_E) = c(par::Cell_F) = c(par::Cell_D);
      break;
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      w[2] = w[1];
      w[4] = w[5] = 90.0f;
      w[6] = 120.0f;
      // Cell_F takes the code of Cell_A because these slots will hold reciprocal coefficients.
      // With a 120 degree angle the reciprocal angle is 60, so the doubled cross term 2 x 0.5 x
      // a*² equals the first coefficient, and both must move together.
      c(par::Cell_B) = c(par::Cell_F) = c(par::Cell_A);
      c(par::Cell_D) = c(par::Cell_E) = 0.0f;
      break;
    case 13:
    case 14:
      w[2] = w[3] = w[1];
      w[4] = w[5] = w[6] = 90.0f;
      c(par::Cell_B) = c(par::Cell_C) = c(par::Cell_A);
      c(par::Cell_D) = c(par::Cell_E) = c(par::Cell_F) = 0.0f;
      break;
    default: break;
  }
  mt::Cell_Type cell;
  mt::Set_Cell_From_Parameters(Vec3f{w[1], w[2], w[3]}, Vec3f{w[4], w[5], w[6]}, cell, "A");
  // The flag is left set for the caller to test. Returning here keeps the previous reciprocal
  // coefficients and the phase cell untouched.
  if (mt::Metrics_Error_State.Flag) return;
  Work_Cell.Recip_Coeff = Mat3f{};
  Work_Cell.Recip_Coeff[0][0] = cell.GR[0][0];
  Work_Cell.Recip_Coeff[1][1] = cell.GR[1][1];
  Work_Cell.Recip_Coeff[2][2] = cell.GR[2][2];
  Work_Cell.Recip_Coeff[1][2] = 2.0f * cell.GR[1][2];
  Work_Cell.Recip_Coeff[0][2] = 2.0f * cell.GR[0][2];
  Work_Cell.Recip_Coeff[0][1] = 2.0f * cell.GR[0][1];
  // Only the first cell computed for the phase is kept as its own; later patterns do not replace
  // it.
  if (!f.Phase_Cell_Set) {
    f.Phase_Cell = cell;
    f.Phase_Cell_Set = true;
  }
}

void Read_Special_Reflections(int ph, int p) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  const int n = f.Nsp_Ref[p];
  if (n == 0) return;
  Special_Reflection_Table& t = Sp_Ref_Hkl;
  if (t.values.empty()) {
    // Room for every phase and pattern of the model, so that a later reading in the process
    // with more phases or patterns still fits; the rows are those of this first making.
    t.Resize(std::max(Min_Special_Reflection_Rows, n), PCR_Max_Phases, PCR_Max_Patterns);
    Run_Array_State.Allocated_Bytes += 16LL * t.n1 * std::max(PCR.Nph, 1) * std::max(PCR.NPATT, 1);
  }
  // Slots are shared out in phase order within a pattern, five per reflection. If phase 1 has 2
  // reflections and phase 2 has 3, phase 2 starts 10 slots above its PAR_Last_Used and takes the
  // next 15.
  int base = f.PAR_Last_Used;
  for (int i = 1; i < ph; ++i) base += 5 * PCR_Phases[i].Nsp_Ref[p];
  // The table keeps the row count of its first making, so a later, longer list can exceed it and
  // is refused here before anything is indexed.
  if (n < 0 || n > t.n1 || ph > t.n2 || p > t.n3) {
    Set_Reader_Error(" Too many special reflections for Phase: " + Int_Text(ph, 3) + " in pattern: " + Int_Text(p, 3) +
                     " # limited to: " + Int_Text(t.n1, 3));
    return;
  }
  if (base + 5 * n > PCR_Max_Profile_Parameters) {
    Set_Reader_Error(" The special reflections of Phase: " + Int_Text(ph, 3) + " in pattern: " + Int_Text(p, 3) +
                     " need parameters beyond slot " + Int_Text(PCR_Max_Profile_Parameters, 4));
    return;
  }
  for (int r = 1; r <= n; ++r) {
    auto& hkl = t(r, ph, p);
    // Reflection r fills slots j + 1 to j + 5: the second one uses base + 6 to base + 10. On the
    // line, four integers come first and then five pairs of value and code.
    const int j = base + 5 * (r - 1);
    auto& value = f.PAR;
    auto& code = f.PAR_Code;
    if (!Read_Data_Line("iiiiffffffffff", hkl[0], hkl[1], hkl[2], hkl[3], value(j + 1, p), code(j + 1, p),
                        value(j + 2, p), code(j + 2, p), value(j + 3, p), code(j + 3, p), value(j + 4, p),
                        code(j + 4, p), value(j + 5, p), code(j + 5, p)))
      return;
  }
}

// The steps follow the order of the lines in the input, and each relies on models and counts set
// by the ones before it. A failure ends the whole block at once, so the propagation vectors are
// read only when every contributing pattern went through.
void Read_Phase_Profile_Block(int ph) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  for (int p = 1; p <= std::min(PCR.NPATT, PCR_Max_Patterns); ++p) {
    // A pattern to which the phase does not contribute has no lines in this block, so reading must
    // pass it by without consuming any.
    if (f.Contrib[p] == 0) continue;
    const bool scale_form = std::abs(f.Irf[p]) == Irf_Integrated || PCR.Cry == Cry_All_Integrated;
    if (!Read_Scale_And_Widths(ph, p, scale_form)) return;
    if (!Read_Cell_And_Shape_Lines(ph, p, scale_form)) return;
    if (!Read_Peak_Shift_Lines(ph, p)) return;
    if (!Read_Size_Strain_Lines(ph, p)) return;
    if (!Read_TLS_Lines(ph, p)) return;
    if (!End_Pattern_Block(ph, p)) return;
  }
  Read_Propagation_Vectors(ph);
}

}  // namespace tarnvale
