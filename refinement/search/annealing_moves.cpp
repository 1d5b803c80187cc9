/*
 * Links the numbered search parameters to the model values that carry them, and moves, stores,
 * restores and draws those values. The first item of a parameter in the order of Walk_SA_Items
 * stands for the parameter; later items follow it by their multiplier times its shift. Collecting,
 * setting and drawing share IANA as marks of the parameters already met, and the last two keep the
 * shifts in SHF, so one such walk must end before the next begins. Single moves use the lists of
 * Map_SA_Parameter_Items instead, which must be built first.
 */
#include "search/annealing_moves.h"

#include "random/random_deviates.h"

#include <algorithm>
#include <cstdlib>

#include "pcr/pcr_lines.h"
#include "pcr/phase_line_input.h"
#include "strings/fixed_text.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

bool Is_Search_Parameter(int np) {
  const auto& numpar = Refined_Params.NUMPAR;
  return np > 0 && np < static_cast<int>(numpar.size()) && numpar[np] != 0;
}

void Clear_Met() { std::fill(Refined_Params.IANA.begin(), Refined_Params.IANA.end(), 0); }

// Undoes the packing 65 g + s. Slots run from 1 to 64, so the remainder is never 0: atom 3, slot 7
// is packed as 202 and comes back as 202 / 65 = 3 and 202 % 65 = 7.
Code_Item Atom_Of_Item(int item) { return Atom_Item(item / 65, item % 65); }

quellix::Slot_Vector<float> Scratch;

}  // namespace

std::string Search_Parameter_Outside_Model(int pattern) {
  const Refined_Params_Type& rp = Refined_Params;
  for (int t = 1; t <= PCR.Nre && t <= rp.ILI.Last(); ++t) {
    const int np = rp.ILI[t];
    bool carried = false;
    int offset = 0;
    for (int p = 1; p <= Phases_In_Use() && !carried; offset += Atoms_Of(p), ++p) {
      if (std::abs(PCR_Phases[p].Irf[pattern]) != Irf_Integrated) continue;
      Walk_SA_Items(pattern, p, offset, Atoms_Of(p),
                    [&](Code_Item it) { carried = carried || Number_Of(it.number) == np; });
    }
    if (carried) continue;
    std::string name(quellix::strings::Trim_Right(np >= 1 && np <= rp.NAMPAR.Last() ? rp.NAMPAR[np] : ""));
    // A blank name gives npos here, and erase(0, npos) then empties it.
    name.erase(0, name.find_first_not_of(' '));
    return "The limits line of parameter " + std::to_string(np) + " (" + name +
           ") names a parameter that no refinement code of the searched phases refers to: the search would "
           "move a number the model does not hold. Give the parameter's code back, or remove its limits line and "
           "count it off Nre";
  }
  return "";
}

std::string Search_Start_Outside_Limits(int pattern, int& line) {
  const Refined_Params_Type& rp = Refined_Params;
  line = 0;
  for (int t = 1; t <= PCR.Nre && t <= rp.ILI.Last(); ++t) {
    const int np = rp.ILI[t];
    // An angle starts from its equivalent within its limits.
    if (np < 1 || np > rp.VLIM2.Last() || (np <= rp.VL_Ch.Last() && rp.VL_Ch[np] != 0)) continue;
    bool found = false;
    float start = 0.0f;
    int offset = 0;
    for (int p = 1; p <= Phases_In_Use() && !found; offset += Atoms_Of(p), ++p) {
      if (std::abs(PCR_Phases[p].Irf[pattern]) != Irf_Integrated) continue;
      Walk_SA_Items(pattern, p, offset, Atoms_Of(p), [&](Code_Item it) {
        // Only the first item met counts, because Set_SA_Configuration gives that item the
        // parameter's value itself.
        if (found || Number_Of(it.number) != np) return;
        found = true;
        start = it.value;
      });
    }
    const float lo = rp.VLIM1[np], hi = rp.VLIM2[np];
    // The limits themselves are allowed; a NaN start fails both comparisons and is refused. A
    // parameter without an item passes here, since Search_Parameter_Outside_Model reports it.
    if (!found || (start >= lo && start <= hi)) continue;
    line = t <= rp.DVX.Last() ? Line_Read_Into(rp.DVX[t]) : 0;
    std::string name(quellix::strings::Trim_Right(np <= rp.NAMPAR.Last() ? rp.NAMPAR[np] : ""));
    name.erase(0, name.find_first_not_of(' '));
    return "The search starts from the control file's values (InitConf 1), and parameter " + std::to_string(np) + " (" +
           name + ") starts at " + Real_Text(start) + ", outside its limits " + Real_Text(lo) + " to " + Real_Text(hi) +
           ": give limits that hold its value, or start from random values (InitConf 0)";
  }
  return "";
}

// Looks for each parameter among the atom items, then the phase parameters, then the domains, and
// stops at the first kind that carries it, so a parameter's entries all lie in one list.
std::string Map_SA_Parameter_Items(int pattern, int phase, int offset, int nat, int n, SA_Cross_Reference& x) {
  x.Atom.Fill(0);
  x.Phase.Fill(0);
  x.Domain.Fill(0);
  x.Count.Resize(n, 0);
  if (n > SA_Max_Phase_Items) return "Too many search parameters for the cross-reference lists";
  int next_atom = n, next_phase = n, next_domain = n;
  auto place = [&](auto& list, int& next, int i, int found, int item, int room) {
    // With n = 3 and atom items only, a first parameter with three items fills positions 1, 4 and
    // 5, and a second with two fills 2 and 6.
    if (found == 0) {
      list[i] = item;
      return true;
    }
    if (next + 1 > room) return false;
    list[++next] = item;
    return true;
  };
  MagDom_Set_Type* dom = Domain_Record(phase);
  for (int i = 1; i <= n; ++i) {
    const int np = Refined_Params.ILI[i];
    int found = 0;
    for (int a = offset + 1; a <= std::min(offset + nat, PCR_Max_Atoms); ++a)
      for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k)
        if (Number_Of(Atom_Item(a, k).number) == np) {
          if (!place(x.Atom, next_atom, i, found, 65 * a + k, SA_Max_Atom_Items))
            return "Search parameters carried by more than " + std::to_string(SA_Max_Atom_Items) + " atom items";
          ++found;
        }
    if (found > 0) {
      x.Count[i] = found;
      continue;
    }
    for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k)
      if (Number_Of(Profile_Item(phase, k, pattern).number) == np) {
        if (!place(x.Phase, next_phase, i, found, k, SA_Max_Phase_Items))
          return "Search parameters carried by more than " + std::to_string(SA_Max_Phase_Items) + " phase parameters";
        ++found;
      }
    if (found == 0 && dom) {
      const int nd = Domains_Of(*dom);
      for (int d = 1; d <= nd; ++d)
        for (int c = 1; c <= 2; ++c)
          if (Number_Of(Domain_Item(*dom, d, c).number) == np) {
            // Chiral populations are numbered after the plain ones: with nd = 4, domain 2 is item
            // 2 and its chiral population is item 6.
            if (!place(x.Domain, next_domain, i, found, c == 1 ? d : nd + d, SA_Max_Domain_Items))
              return "Search parameters carried by more than " + std::to_string(SA_Max_Domain_Items) + " domain items";
            ++found;
          }
    }
    // Stays 0 when nothing carries the parameter; its entries in the lists are then 0 too, and
    // Apply_SA_Move changes nothing.
    x.Count[i] = -found;
  }
  return "";
}

void Apply_SA_Move(int pattern, int phase, int i, int& next, SA_Cross_Reference& x, float& step, int& corrected) {
  corrected = 0;
  const int count = x.Count[i];
  if (x.Atom[i] != 0) {
    auto move = [&](int item) {
      Code_Item it = Atom_Of_Item(item);
      it.value += it.code * step;
    };
    move(x.Atom[i]);
    for (int k = 1; k < count; ++k) move(x.Atom[next + k]);
    if (count >= 2) next += count - 1;
    return;
  }
  if (x.Phase[i] != 0) {
    const int c = count < 0 ? -count : count;
    auto move = [&](int k) {
      Code_Item it = Profile_Item(phase, k, pattern);
      it.value += it.code * step;
    };
    move(x.Phase[i]);
    for (int k = 1; k < c; ++k) move(x.Phase[next + k]);
    if (c >= 2) next += c - 1;
    return;
  }
  const int item = x.Domain[i];
  MagDom_Set_Type* dom = Domain_Record(phase);
  if (item == 0 || !dom) return;
  const int nd = Domains_Of(*dom);
  Code_Item moved = item > nd ? Domain_Item(*dom, item - nd, 2) : Domain_Item(*dom, item, 1);
  Code_Item comp = dom->Dom_Chiral ? Domain_Item(*dom, nd, 2) : Domain_Item(*dom, nd, 1);
  // Compared by address, as both items refer into the same domain record; taking and giving the
  // same amount would cancel.
  if (&moved.value == &comp.value) return;  // the compensating population itself: no change
  // The call may shorten step, so w is worked out after it, and the caller gets back the step
  // really made.
  corrected = SA_Domain_Step(comp.value, moved.code, step);
  const float w = moved.code * step;
  // The sum of the populations is kept: with w = 0.05, a last population of 0.30 falls to 0.25
  // while one of 0.20 rises to 0.25.
  comp.value -= w;
  moved.value += w;
}

void Normalise_Domain_Populations(int phase) {
  MagDom_Set_Type* d = Domain_Record(phase);
  if (!d) return;
  const int nd = Domains_Of(*d);
  double sum = 0.0;
  for (int i = 1; i <= nd; ++i) sum += d->Dom_Pop[i][1] + d->Dom_Pop[i][2];
  // Written with a negation so that a NaN sum also leaves the populations as they are.
  if (!(sum > 0.0)) return;
  for (int i = 1; i <= nd; ++i)
    for (int c = 1; c <= 2; ++c) d->Dom_Pop[i][c] = static_cast<float>(d->Dom_Pop[i][c] / sum);
}

void Collect_SA_Configuration(int pattern, int phase, int offset, int nat, quellix::Slot_Vector<float>& values) {
  Clear_Met();
  auto& met = Refined_Params.IANA;
  Walk_SA_Items(pattern, phase, offset, nat, [&](Code_Item it) {
    const int np = Number_Of(it.number);
    // Later items of a parameter are passed over; entries of parameters the phase does not carry
    // are left untouched, which Store_SA_Configuration relies on.
    if (!Is_Search_Parameter(np) || met[np] != 0) return;
    met[np] = 1;
    if (np <= values.Last()) values[np] = it.value;
  });
}

void Store_SA_Configuration(SA_Best_List& list, int pattern, int position, int phase, int offset, int nat, float cost) {
  const int rows = static_cast<int>(Refined_Params.SOLUC.n1);
  if (Scratch.Last() < rows) Scratch.Resize_Keeping(rows);
  // Parameters the phase does not carry keep the entry's former values.
  if (position >= 1 && position <= list.Nsolu)
    for (int np = 1; np <= rows; ++np) Scratch[np] = Refined_Params.SOLUC(np, position);
  Collect_SA_Configuration(pattern, phase, offset, nat, Scratch);
  list.Insert(position, cost, Scratch, rows);
}

void Set_SA_Configuration(int pattern, int phase, int offset, int nat, int entry) {
  Clear_Met();
  auto& met = Refined_Params.IANA;
  auto& shf = Refined_Params.SHF;
  const int rows = static_cast<int>(Refined_Params.SOLUC.n1);
  Walk_SA_Items(pattern, phase, offset, nat, [&](Code_Item it) {
    const int np = Number_Of(it.number);
    if (!Is_Search_Parameter(np) || np > rows) return;
    if (met[np] == 0) {
      met[np] = 1;
      const float v = Refined_Params.SOLUC(np, entry);
      // The shift is taken before the value is overwritten. From 0.20 to a stored 0.25 it is 0.05,
      // and a later item at 0.40 with multiplier -1 goes to 0.35.
      shf[np] = v - it.value;
      it.value = v;
    } else {
      it.value += it.code * shf[np];
    }
  });
}

void Draw_SA_Configuration(int pattern, int phase, int offset, int nat, bool domains) {
  Clear_Met();
  auto& met = Refined_Params.IANA;
  auto& shf = Refined_Params.SHF;
  const int room = static_cast<int>(std::min(met.size(), shf.size())) - 1;
  int atom_and_phase_items = 0;
  if (!domains) {
    // The items of the atoms and of the phase parameters come first in the walk.
    atom_and_phase_items = PCR_Max_Profile_Parameters;
    for (int a = offset + 1; a <= std::min(offset + nat, PCR_Max_Atoms); ++a)
      atom_and_phase_items += PCR_Max_Atom_Parameters;
  }
  int seen = 0;
  Walk_SA_Items(pattern, phase, offset, nat, [&](Code_Item it) {
    // Domain items come last in the walk, so counting the earlier ones is enough to leave the
    // populations alone.
    if (!domains && ++seen > atom_and_phase_items) return;
    const int np = Number_Of(it.number);
    if (!Is_Search_Parameter(np) || np > room) return;
    if (met[np] == 0) {
      met[np] = 1;
      // One number is drawn for each parameter, not each item, so tied items move together. Limits
      // 2 and 6 with r = 0.25 give 3.
      const float r = quellix::random::Random_Uniform();
      const float v = Refined_Params.VLIM1[np] + (Refined_Params.VLIM2[np] - Refined_Params.VLIM1[np]) * r;
      shf[np] = v - it.value;
      it.value = v;
    } else {
      it.value += it.code * shf[np];
    }
  });
}

}  // namespace tarnvale
