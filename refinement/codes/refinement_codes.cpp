// Decoding, automatic numbering and composition of the refinement codes of the model.
#include "codes/refinement_codes.h"

#include <cmath>
#include <string>
#include <vector>

#include "codes/code_arithmetic.h"
#include "codes/halved_multipliers.h"
#include "codes/code_items.h"
#include "math/trigonometry.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "strings/findfmt.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {
namespace {

namespace fmt = quellix::strings;

// Unit of the run's listing.

int Max_Param() { return Run_Dimensions.MaxPARAM; }

// VALX(n), when the run arrays hold that slot.
float* VALX_Slot(int n) {
  quellix::Slot_Vector<float>& v = Refined_Params.VALX;
  if (n < 0 || n >= std::ssize(v.values)) return nullptr;
  return &v[n];
}

// A code beyond the run's parameters: error 100 and the two lines of the line decoder's state.
void Record_Code_Error(float code) {
  fmt::FindFMT_Error_Code = 100;
  fmt::FindFMT_Messages.Count = 2;
  fmt::FindFMT_Messages.Lines[0] =
      quellix::system::Write_Format("(a,f12.2)", std::string("                        Error in a code: "), code);
  fmt::FindFMT_Messages.Lines[1] =
      quellix::system::Write_Format("(a,i4)", std::string("    The maximum number of parameters is: "), Max_Param());
}

// Decodes one item: number and multiplier split, the number checked, VALX seeded. False when
// the code is out of range (the error recorded, the item left as it was).
bool Decode_Item(const Code_Item& item, bool clear, int& highest) {
  if (clear) item.code = 0.0f;
  const int n = Code_Number(item.code);
  const float m = Code_Multiplier(item.code);
  if (n > Max_Param()) {
    Record_Code_Error(item.code);
    return false;
  }
  highest = std::max(highest, n);
  item.number = static_cast<float>(n);
  item.code = m;
  if (float* v = VALX_Slot(n); v && std::fabs(*v) <= 1.0e-6f && m > 0.0f) *v = item.value;
  return true;
}

void Write_Listing_Line(const std::string& line) {
  if (quellix::system::Is_Unit_Connected(Listing_Unit)) quellix::system::Write_Record(Listing_Unit, line);
}

// The real and imaginary parts of a helical moment kept perpendicular in the cell metric: the
// imaginary component that the others determine is computed and fixed.
void Apply_Helix_Constraint(int phase, int atom, float ca, float cb, float cg) {
  const int jbt = PCR_Phases[phase].Jbt;
  PCR_Atom_Type& a = PCR_Atoms[atom];
  auto& p = a.Atom_Par;
  if (jbt == Jbt_Magnetic) {
    if (Number_Of(a.Atom_Aux[apar::Rz]) == 0) return;
    const float rx = p[apar::Rx], ry = p[apar::Ry], rz = p[apar::Rz], ix = p[apar::Ix], iy = p[apar::Iy];
    const float denominator = rz + rx * cb + ry * ca;
    const float iz = -(ix * rx + iy * ry + (iy * rx + ix * ry) * cg + rz * (ix * cb + iy * ca)) / denominator;
    // Moments that start at zero leave no component to solve for: the constraint waits for a
    // real part that fixes the direction.
    if (std::fabs(denominator) < 1.0e-6f || !std::isfinite(iz)) {
      Write_Listing_Line(" => Perpendicularity of the real and imaginary moments of atom " + a.Atom +
                         " not imposed: Rz + Rx cos(beta) + Ry cos(alpha) is zero");
      return;
    }
    p[apar::Iz] = iz;
    a.Atom_Codes[apar::Iz] = 0.0f;
    a.Atom_Aux[apar::Iz] = 0.0f;
  } else if (jbt == -Jbt_Magnetic) {
    if (Number_Of(a.Atom_Aux[apar::RPhi]) == 0) return;
    const float rphi = p[apar::RPhi], rtheta = p[apar::RThet], itheta = p[apar::IThet];
    bool other_branch = std::fabs(rtheta - itheta) > 90.0f;
    float iphi = 0.0f;
    if (!other_branch) {
      // cos(Iphi - Rphi) = -cot(Rtheta) cot(Itheta); undefined on the axis (theta 0 or 180) or
      // outside [-1, 1], where the perpendicular direction is taken at Itheta = Rtheta + 90.
      const float sr = quellix::math::Sin_Deg(rtheta), si = quellix::math::Sin_Deg(itheta);
      const float arg = -(quellix::math::Cos_Deg(rtheta) / sr) * (quellix::math::Cos_Deg(itheta) / si);
      if (std::fabs(sr) < 1.0e-6f || std::fabs(si) < 1.0e-6f || !std::isfinite(arg) || arg < -1.0f || arg > 1.0f)
        other_branch = true;
      else iphi = rphi + std::acos(arg) * 57.29577951f;
    }
    if (other_branch) {
      p[apar::IThet] = rtheta + 90.0f;
      iphi = rphi;
    }
    p[apar::IPhi] = iphi;
    a.Atom_Codes[apar::IPhi] = 0.0f;
    a.Atom_Aux[apar::IPhi] = 0.0f;
  }
}

// Phase_Without_Refined_Pattern of every phase: no refined pattern that the phase contributes to.
void Set_Phase_Flags() {
  for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
    PCR_Phase_Type& phase = PCR_Phases[ph];
    bool refined = false;
    for (int p = 1; p <= Patterns_In_Use(); ++p) refined = refined || phase.Contrib[p] + PCR.Pattern_Refined[p] == 2;
    phase.Phase_Without_Refined_Pattern = !refined;
  }
}

}  // namespace

void Decode_Phase_Atom_Codes(int phase, int count, int offset, int& highest, bool clear) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  float ca = 0.0f, cb = 0.0f, cg = 0.0f;
  if (ph.Hel == 1) {
    ca = quellix::math::Cos_Deg(ph.PAR(par::Cell_D, 1));
    cb = quellix::math::Cos_Deg(ph.PAR(par::Cell_E, 1));
    cg = quellix::math::Cos_Deg(ph.PAR(par::Cell_F, 1));
  }
  ph.Atom_Parameter_Kind = 0;
  const int last = std::min(offset + count, PCR_Max_Atoms);
  for (int a = offset + 1; a <= last; ++a) {
    PCR_Atom_Type& atom = PCR_Atoms[a];
    if (atom.N_t == 2 || atom.N_t == 3) ph.Atom_Parameter_Kind = std::max(ph.Atom_Parameter_Kind, 1);
    if (atom.N_t == 4 || atom.N_t == 5) ph.Atom_Parameter_Kind = std::max(ph.Atom_Parameter_Kind, 3);
    bool failed = false;
    for (int k = 1; k <= PCR_Max_Atom_Parameters && !failed; ++k) {
      failed = !Decode_Item(Atom_Item(a, k), clear, highest);
      if (!failed && k >= apar::Ix && k <= apar::Iz && ph.Jbt != Jbt_Rigid_Bodies &&
          std::fabs(atom.Atom_Par[k]) >= 1.0e-9f)
        ph.Atom_Parameter_Kind = std::max(ph.Atom_Parameter_Kind, 2);
    }
    // An out-of-range code ends the walk over this phase's atoms only.
    if (failed) break;
    if (ph.Hel == 1) Apply_Helix_Constraint(phase, a, ca, cb, cg);
  }
  if (std::abs(ph.Jbt) == Jbt_Rigid_Bodies) ph.Atom_Parameter_Kind = std::max(ph.Atom_Parameter_Kind, 1);
}

void Decode_All_Codes(int& highest) {
  Set_Phase_Flags();
  highest = 0;
  int offset = 0;
  for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
    PCR_Phase_Type& phase = PCR_Phases[ph];
    const bool clear = phase.Phase_Without_Refined_Pattern;
    if (std::abs(phase.Jbt) != Jbt_Profile_Fixed_Scale && std::abs(phase.Jbt) != Jbt_Profile_Variable_Scale) {
      Decode_Phase_Atom_Codes(ph, Atoms_Of(ph), offset, highest, clear);
    } else {
      // The atoms of a profile-matching phase are not decoded: their codes stay as read. A
      // number left in their slots (by a run before in the same program, or a phase that was
      // refined by its atoms) would pass for a parameter of this run, to the numbering and to
      // the codes written back.
      for (int a = offset + 1; a <= std::min(offset + Atoms_Of(ph), PCR_Max_Atoms); ++a)
        for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k) Atom_Item(a, k).number = 0.0f;
    }
    offset += Atoms_Of(ph);

    for (int v = 1; v <= Vectors_Of(ph); ++v)
      for (int c = 1; c <= 3; ++c)
        if (!Decode_Item(Kvector_Item(ph, v, c), clear, highest)) return;

    if (MagDom_Set_Type* d = Domain_Record(ph); d && Domains_Of(*d) > 0) {
      const int nd = Domains_Of(*d);
      // The last population (and without chirality every chiral population) follows from the
      // others: their codes are dropped before decoding.
      if (!d->Dom_Chiral) {
        for (int i = 1; i <= nd; ++i) d->Dom_Pop_Code[i][2] = 0.0f;
        d->Dom_Pop_Code[nd][1] = 0.0f;
      } else {
        d->Dom_Pop_Code[nd][2] = 0.0f;
      }
      const int components = d->Dom_Chiral ? 2 : 1;
      for (int i = 1; i <= nd; ++i)
        for (int c = 1; c <= components; ++c)
          if (!Decode_Item(Domain_Item(*d, i, c), false, highest)) return;
    }
  }
  for (int p = 1; p <= Patterns_In_Use(); ++p) {
    const bool clear = PCR.Pattern_Refined[p] == 0;
    for (int ph = 1; ph <= Phases_In_Use(); ++ph)
      for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k)
        if (!Decode_Item(Profile_Item(ph, k, p), clear, highest)) return;
    for (int k = 1; k <= PCR_Max_Global_Parameters; ++k)
      if (!Decode_Item(Global_Item(k, p), clear, highest)) return;
  }
}

void Get_Maximum_Lcode(int& highest) {
  highest = 0;
  For_Every_Item([&](const Code_Item& item) { highest = std::max(highest, Code_Number(item.code)); });
  // Codes too large for an integer count as the largest integer; they are refused by decoding.
}

namespace {

// Walks the items in the order of the numbering and of the compaction; f returns false to stop.
// The atoms of the profile-matching phases, whose codes are never decoded, are left out when
// decoded_atoms_only is set.
template <class F>
void Walk_In_Numbering_Order(F&& f, bool decoded_atoms_only = false) {
  for (int p = 1; p <= Patterns_In_Use(); ++p)
    for (int k = 1; k <= PCR_Max_Global_Parameters; ++k)
      if (!f(Global_Item(k, p))) return;
  int offset = 0;
  for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
    for (int p = 1; p <= Patterns_In_Use(); ++p)
      for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k)
        if (!f(Profile_Item(ph, k, p))) return;
    for (int v = 1; v <= Vectors_Of(ph); ++v)
      for (int c = 1; c <= 3; ++c)
        if (!f(Kvector_Item(ph, v, c))) return;
    if (MagDom_Set_Type* d = Domain_Record(ph))
      for (int i = 1; i <= Domains_Of(*d); ++i)
        for (int c = 1; c <= 2; ++c)
          if (!f(Domain_Item(*d, i, c))) return;
    const int jbt = std::abs(PCR_Phases[ph].Jbt);
    const bool skip = decoded_atoms_only && (jbt == Jbt_Profile_Fixed_Scale || jbt == Jbt_Profile_Variable_Scale);
    for (int a = offset + 1; a <= std::min(offset + Atoms_Of(ph), PCR_Max_Atoms) && !skip; ++a)
      for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k)
        if (!f(Atom_Item(a, k))) return;
    offset += Atoms_Of(ph);
  }
}

// How far the numbering of the marked items went: the next of the free numbers, the last number
// handed out after them, and how many items were numbered.
struct Marked_Numbering {
  std::size_t Next_Free = 0;
  int Last = 0;
  int Numbered = 0;
};

// Every item with a multiplier and no number takes the smallest free number, or the next one
// after the last handed out; no number beyond the run's parameters is handed out (false, with
// the error recorded).
bool Number_Marked_Items(const std::vector<int>& free_numbers, Marked_Numbering& state,
                         bool decoded_atoms_only = false) {
  bool failed = false;
  Walk_In_Numbering_Order(
      [&](const Code_Item& item) {
        if (!(std::fabs(item.code) > 0.001f) || Number_Of(item.number) != 0) return true;
        const float m = Marked_Multiplier(item.code);
        const bool from_free = state.Next_Free < free_numbers.size();
        const int n = from_free ? free_numbers[state.Next_Free] : state.Last + 1;
        if (n > Max_Param()) {
          Record_Code_Error(Compose_Code(n, m));
          failed = true;
          return false;
        }
        if (from_free) ++state.Next_Free;
        else state.Last = n;
        item.code = m;
        item.number = static_cast<float>(n);
        if (float* v = VALX_Slot(n)) *v = item.value;
        ++state.Numbered;
        return true;
      },
      decoded_atoms_only);
  return !failed;
}

}  // namespace

void Number_Free_Codes(int highest) {
  const int H = std::max(highest, 0);
  // Step 1: the numbers 1..H that no item carries.
  quellix::Slot_Vector<char> used(H, 0);
  For_Every_Item([&](const Code_Item& item) {
    const int n = Number_Of(item.number);
    if (n >= 1 && n <= H) used[n] = 1;
  });
  std::vector<int> free_numbers;
  int U = 0;
  for (int n = 1; n <= H; ++n) {
    if (used[n]) ++U;
    else free_numbers.push_back(n);
  }

  // Step 2: the marked items numbered (the atoms of a profile-matching phase, never decoded, hold
  // their codes as read: none of them is a mark).
  Marked_Numbering state{.Last = H};
  if (!Number_Marked_Items(free_numbers, state, true)) return;
  std::size_t& next_free = state.Next_Free;
  const int last = state.Last;
  const int numbered = state.Numbered;

  // Step 3: the count, and the top numbers moved down into the free numbers left.
  if (next_free >= free_numbers.size()) {
    PCR.Num_Refined = last;
    return;
  }
  PCR.Num_Refined = U + numbered;
  if (PCR.Num_Refined >= H) return;
  // The numbers still carried: those of step 1 and the free ones taken in step 2.
  for (std::size_t i = 0; i < next_free; ++i) used[free_numbers[i]] = 1;
  // From the top down, each carried number moves to the smallest free number left; the free
  // numbers left below the count are exactly as many as the carried numbers above it, so one
  // walk moves them all.
  quellix::Slot_Vector<int> target_of(H, 0);
  bool any = false;
  for (int t = H; t > 0 && next_free < free_numbers.size(); --t) {
    if (free_numbers[next_free] >= t) break;
    if (!used[t]) continue;
    target_of[t] = free_numbers[next_free++];
    any = true;
  }
  if (!any) return;
  Walk_In_Numbering_Order([&](const Code_Item& item) {
    const int n = Number_Of(item.number);
    if (n < 1 || n > H || target_of[n] == 0) return true;
    const int target = target_of[n];
    item.number = static_cast<float>(target);
    if (float* v = VALX_Slot(target); v && item.code > 0.0f) *v = item.value;
    return true;
  });
}

void Number_New_Codes(int highest) {
  Marked_Numbering state{.Last = std::max(highest, 0)};
  if (!Number_Marked_Items({}, state, true)) return;
  if (state.Numbered > 0 && PCR.Num_Refined > 0) PCR.Num_Refined = std::max(PCR.Num_Refined, state.Last);
}

void Decode_Refinement_Codes() {
  const bool restore = !PCR.Aut && PCR.Num_Refined == 0;
  int refined_patterns = 0;
  for (int p = 1; p <= Patterns_In_Use(); ++p) refined_patterns += PCR.Pattern_Refined[p];
  if (refined_patterns < Patterns_In_Use()) PCR.Aut = true;

  const int error_before = fmt::FindFMT_Error_Code;
  int highest = 0;
  Decode_All_Codes(highest);
  Codes_Decoded = true;
  if (error_before != 0 || fmt::FindFMT_Error_Code != 0) return;
  if (PCR.Aut) {
    Number_Free_Codes(highest);
    if (fmt::FindFMT_Error_Code != 0) return;
  }
  Maximum_Lcode = highest;
  if (restore) {
    PCR.Num_Refined = 0;
    PCR.Aut = false;
  }
}

void Compose_Refinement_Codes() {
  // A value without a parameter is fixed, and written 0, unless automatic numbering keeps its
  // mark (a code of 0.001 or less marks nothing, so it refined nothing).
  auto compose = [](const Code_Item& item) {
    const int n = Number_Of(item.number);
    if (n == 0 && !(PCR.Aut && Marks_For_Numbering(item.code))) item.code = 0.0f;
    else item.code = Compose_Code(n, n > 0 ? Written_Multiplier(n, item.code) : item.code);
  };
  // Atoms of profile-matching phases are never decoded: an item of theirs without a number
  // still holds its code, which must reach the updated control file as it was read.
  int offset = 0;
  for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
    const int jbt = std::abs(PCR_Phases[ph].Jbt);
    for (int a = offset + 1; a <= std::min(offset + Atoms_Of(ph), PCR_Max_Atoms); ++a)
      for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k) {
        const Code_Item item = Atom_Item(a, k);
        if ((jbt == Jbt_Profile_Fixed_Scale || jbt == Jbt_Profile_Variable_Scale) && Number_Of(item.number) == 0)
          continue;
        compose(item);
      }
    offset += Atoms_Of(ph);
  }
  For_Every_Item(compose, false);
  Codes_Decoded = false;
}

void Flag_Phases_Without_Atom_Codes() {
  int offset = 0;
  for (int ph = 1; ph <= Phases_In_Use(); ++ph) {
    PCR_Phase_Type& phase = PCR_Phases[ph];
    bool coded = false;
    for (int a = offset + 1; a <= std::min(offset + Atoms_Of(ph), PCR_Max_Atoms) && !coded; ++a)
      for (int k = 1; k <= PCR_Max_Atom_Parameters && !coded; ++k) coded = Number_Of(Atom_Item(a, k).number) != 0;
    offset += Atoms_Of(ph);
    const int jbt = std::abs(phase.Jbt);
    if (!coded && (jbt == Jbt_Rigid_Bodies || jbt == Jbt_Modes) && phase.Furth > 0)
      for (int k = Default_PAR_Last_Used + 1;
           k <= std::min(Default_PAR_Last_Used + phase.Furth, PCR_Max_Profile_Parameters) && !coded; ++k)
        coded = Number_Of(phase.PAR_Aux(k, 1)) != 0;
    if (!coded) phase.Phase_Without_Atom_Codes = true;
  }
}

}  // namespace tarnvale
