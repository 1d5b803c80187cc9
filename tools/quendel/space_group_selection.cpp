// Space-group selection from systematic absences.
#include "space_group_selection.h"

#include <algorithm>
#include <cmath>

#include "math/trigonometry.h"
#include "metrics/cell.h"
#include "reflections/hkl_symmetry.h"
#include "reflections/reflection_generators.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace quendel {

namespace {

bool build_group(int index, quellix::spacegroups::Spg_Type& group) {
  // Table indices count from 1, the vector from 0. The error flag is shared, so it is cleared
  // before each build; otherwise one bad symbol would make the following groups fail too.
  const auto& e = quellix::sgtables::Space_Group_Info_Table[index - 1];
  quellix::spacegroups::Symmetry_Error_Flag = false;
  // The whole symbol: cut to 15 characters, "P 32 2c (0 0 -1)" loses its closing parenthesis.
  quellix::spacegroups::Set_SpaceGroup(e.Hall_Symbol, group, nullptr, -1, "HAL");
  return !quellix::spacegroups::Symmetry_Error_Flag && group.Multiplicity > 0;
}

// The good reflections: in a powder those resolved from their neighbours, in a single crystal
// those above N_Sigma deviations.
void Mark_Good_Reflections(const std::vector<Check_Reflection>& refl, const Check_Settings& st, Check_Result& r) {
  // Good must already have one entry for each reflection, since the flags are set by index.
  const int n = static_cast<int>(refl.size());
  if (st.Powder) {
    // The first powder line has no left neighbour and is taken as good; the last one is never
    // flagged.
    if (n > 0) {
      r.Good[0] = 1;
      r.N_Good = 1;
    }
    for (int j = 1; j + 1 < n; ++j) {
      // The margin is the mean width of three neighbours times the factor: widths of 0.1 and a
      // factor of 1.5 give 0.15. With lines at 20.0, 20.1 and 20.5 the middle one is not good, as
      // 19.95 is not above 20.0.
      const float m = (refl[j - 1].Fwhm + refl[j].Fwhm + refl[j + 1].Fwhm) * st.Fwhm_Factor / 3.0f;
      if (refl[j].Two_Theta - m > refl[j - 1].Two_Theta && refl[j + 1].Two_Theta - m > refl[j].Two_Theta) {
        r.Good[j] = 1;
        ++r.N_Good;
      }
    }
  } else {
    for (int j = 0; j < n; ++j)
      if (refl[j].Intensity > st.N_Sigma * refl[j].Sigma) {
        r.Good[j] = 1;
        ++r.N_Good;
      }
  }
}

}  // namespace

// Both ends are inclusive and count from 1, so they are tied to the order of the information
// table. The default range is empty: -1 - 0 + 1 gives 0 tested groups and the candidate loop does
// not run.
std::pair<int, int> Candidate_Range(char crystal_system) {
  switch (crystal_system) {
    case 'M': return {15, 162};
    case 'O': return {163, 409};
    case 'T': return {410, 494};
    case 'R': return {495, 526};
    case 'H': return {527, 553};
    case 'C': return {554, 612};
    default: return {0, -1};
  }
}

// Each name fills 12 characters, blanks included, so the width is the same for an unknown letter.
std::string Crystal_System_Name(char crystal_system) {
  switch (crystal_system) {
    case 'M': return "Monoclinic  ";
    case 'O': return "Orthorhombic";
    case 'T': return "Tetragonal  ";
    case 'R': return "Trigonal    ";
    case 'H': return "Hexagonal   ";
    case 'C': return "Cubic       ";
    default: return std::string(12, ' ');
  }
}

Check_Result Select_Space_Groups(const std::vector<Check_Reflection>& refl, float i_max, const Check_Settings& st) {
  Check_Result r;
  const int n = static_cast<int>(refl.size());
  r.Good.assign(refl.size(), 0);
  // 1. Good reflections.
  Mark_Good_Reflections(refl, st, r);
  if (r.N_Good < 5) {
    r.Refusal = "Too few GOOD reflections! \r\n";
    r.Refusal +=
        st.Powder ? quellix::system::Write_Format("(a,f8.4)", "... diminish de value of DFW, now DFW= ", st.Fwhm_Factor)
                  : std::string("Humm..., re-measure your crystal!");
    return r;
  }
  quellix::metrics::Cell_Type cell;
  float s_max = 0.0f;
  if (st.Powder) {
    // The cell and wavelength matter only to a powder, whose ranking counts line positions. NaN
    // fails the "above zero" comparisons; infinity needs isfinite.
    bool valid = st.Wavelength > 0.0f && std::isfinite(st.Wavelength) && st.Max_Angle > 0.0f && st.Max_Angle < 180.0f;
    for (int i = 0; i < 3 && valid; ++i)
      valid = st.Cell[i] > 0.0f && st.Angles[i] > 0.0f && st.Angles[i] < 180.0f && std::isfinite(st.Cell[i]);
    if (valid) {
      quellix::metrics::Set_Cell_From_Parameters(st.Cell, st.Angles, cell);
      // Angles that are each in range may still form no cell: 120, 120 and 120 lie flat and have
      // no volume.
      valid = cell.Volume > 1.0e-3f && std::isfinite(cell.Volume);
    }
    if (!valid) {
      r.Refusal = "A powder check needs a positive wavelength, a maximum angle below 180 degrees and a valid cell!";
      return r;
    }
    // The maximum angle is two theta, hence the half. For 40 degrees and a wavelength of 1.5406
    // this gives 0.342 / 1.5406, about 0.222.
    s_max = quellix::math::Sin_Deg(st.Max_Angle * 0.5f) / st.Wavelength;
  }
  // 2. Threshold.
  r.Threshold = i_max * 0.01f * st.Threshold_Percent;
  const float t = r.Threshold;
  // 3. Candidates.
  if (quellix::sgtables::Space_Group_Info_Table.empty()) quellix::sgtables::Load_Space_Group_Info_Table();
  const auto [first, last] = Candidate_Range(st.Crystal_System);
  // Counts all table entries of the system, including those skipped below.
  r.Tested = last - first + 1;
  std::vector<int> numbers;
  quellix::spacegroups::Spg_Type group;
  for (int idx = first; idx <= last; ++idx) {
    const auto& e = quellix::sgtables::Space_Group_Info_Table[idx - 1];
    // A group number enters the list once, with its first setting that passes. A rejected setting
    // does not block its number, so the group's other settings still get their turn.
    if (std::find(numbers.begin(), numbers.end(), e.Group_Number) != numbers.end()) continue;
    const std::string symbol(quellix::strings::Trim_Left(e.HM_Symbol));
    if (!symbol.empty() && symbol[0] != 'P' && !st.Check_Centred) continue;
    if (!build_group(idx, group)) continue;
    int absences = 0;
    bool rejected = false;
    for (int j = 0; j < n && !rejected; ++j) {
      if (st.Powder && r.Good[j] != 1) continue;
      // Only reflections the group forbids are evidence; the others neither count nor reject.
      if (!quellix::reflections::Is_Hkl_Absent(refl[j].H, group)) continue;
      const float in = refl[j].Intensity;
      if (st.Powder) {
        // An intensity equal to the threshold neither rejects the group nor counts as an absence.
        if (in > t) rejected = true;
        else if (t > in) ++absences;
      } else {
        // In a single crystal a weak reflection counts as absent whatever its intensity; only a
        // good one above the threshold rejects the group.
        if (r.Good[j] == 0) ++absences;
        else if (t > in) ++absences;
        if (r.Good[j] == 1 && in > t) rejected = true;
      }
    }
    if (rejected) continue;
    numbers.push_back(e.Group_Number);
    r.Ranked.push_back({idx, absences, 0, 0.0f});
  }
  // 4 and 5. Ranking.
  if (!st.Powder) {
    std::stable_sort(r.Ranked.begin(), r.Ranked.end(),
                     [](const Check_Candidate& a, const Check_Candidate& b) { return a.Absences < b.Absences; });
    // Reversing puts the most absences first and also turns ties round: entries 15, 20 and 30 with
    // 4, 7 and 4 absences come out as 20, 30, 15.
    std::reverse(r.Ranked.begin(), r.Ranked.end());
    return r;
  }
  std::vector<quellix::reflections::Hkl_Record_Type> records;
  int p_max = 0;
  for (Check_Candidate& c : r.Ranked) {
    // The group variable still holds the last one built above, so each candidate is built again.
    build_group(c.Index, group);
    const int bound =
        quellix::reflections::Get_Max_Num_Reflections(s_max + 0.1f, cell.Volume, std::nullopt, group.Multiplicity);
    // Every lattice point of the sphere fits: a bound divided by the group's order is short for
    // reflections on symmetry elements.
    const int room = std::max(bound, quellix::reflections::Get_Max_Num_Reflections(s_max + 0.1f, cell.Volume));
    records.assign(std::max(room, 1), {});
    int nref = 0;
    quellix::reflections::Generate_Hkl_Records_By_Limits(cell, group, true, 0.01f, s_max, "s", nref, records);
    // Starts at 1, which also keeps the merit's divisor above zero. Neighbours closer than 0.0001
    // in S share a position: 0.1000, 0.10005 and 0.1200 make two. This relies on records in order
    // of S.
    int positions = 1;
    for (int k = 0; k + 1 < nref; ++k)
      if (records[k + 1].S - records[k].S >= 1.0e-4f) ++positions;
    c.Positions = positions;
    p_max = std::max(p_max, positions);
  }
  // The largest count must be known first, so this needs its own loop. The candidate with most
  // positions gets 1; one with 40 against 80 gets 2.
  for (Check_Candidate& c : r.Ranked) c.Merit = static_cast<float>(p_max) / static_cast<float>(c.Positions);
  // Fewest positions first means highest merit first; ties keep their table order.
  std::stable_sort(r.Ranked.begin(), r.Ranked.end(),
                   [](const Check_Candidate& a, const Check_Candidate& b) { return a.Positions < b.Positions; });
  return r;
}

}  // namespace quendel
