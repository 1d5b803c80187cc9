// Readers of the observed integrated intensities and their listings.
#include "observations.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <numeric>

#include "reflections/hkl_symmetry.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "strings/words_and_numbers.h"

namespace varcosin {

namespace {

namespace sys = quellix::system;
namespace refl = quellix::reflections;

// Loads the whole file before anything is parsed, so that messages can name a line by its index. A
// trailing carriage return is dropped, which makes files with CRLF line ends read like the others.
// False means only that the file did not open; an empty file gives true and no lines.
bool Read_Lines(std::string_view name, std::vector<std::string>& lines) {
  lines.clear();
  std::ifstream in{std::string(name)};
  if (!in) return false;
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return true;
}

// Sets the flag and never clears it: Read_Observations resets Obs_Read_Error before it calls a
// reader and tests it afterwards.
void Open_Failed(std::string_view name) {
  Obs_Read_Error = true;
  Obs_Read_Message = "  Error opening the file: " + std::string(name);
}

// The largest reflection index taken: beyond it no measured reflection lies, and the phases of
// the structure factors leave the range of their integers.
constexpr int Max_Index = 1000;

// False, with the reading error set, when a reflection of line `at` (0-based) has an index
// beyond Max_Index or an observation that is not a finite number.
bool Reflection_Usable(std::string_view name, std::size_t at, const Vec3i& h, std::initializer_list<float> values) {
  // The limit itself is accepted: an index of 1000 or -1000 passes, 1001 does not.
  const bool indices = std::abs(h[0]) <= Max_Index && std::abs(h[1]) <= Max_Index && std::abs(h[2]) <= Max_Index;
  const bool finite = std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
  if (indices && finite) return true;
  Obs_Read_Error = true;
  // Lines are counted from 0 in the code and from 1 in the message. When both an index and an
  // observation are unusable, the message names the indices.
  Obs_Read_Message =
      "  Error reading the file " + std::string(name) + " at line " + std::to_string(at + 1) +
      (indices ? ": its numbers must be finite"
               : ": its indices must lie within -" + std::to_string(Max_Index) + " and " + std::to_string(Max_Index));
  return false;
}

// False, with the reading error set, when a '/' ends the numbers of line `at` (0-based) before
// some of them: free format reads "20/2" as 20 and leaves the numbers after it as they were.
bool Numbers_Whole(std::string_view name, std::size_t at, std::string_view line) {
  if (!sys::Slash_Hides_Values(line)) return true;
  Obs_Read_Error = true;
  Obs_Read_Message = "  Error reading the file " + std::string(name) + " at line " + std::to_string(at + 1) +
                     ": a '/' ends its numbers";
  return false;
}

// True when line `at` (0-based), which holds no reflection, ends the list; false, with the
// reading error set, when it holds a number that is not finite where an integer stands (an
// index given as nan, which no integer reads): the reflections after it would be left out unsaid.
bool Ends_The_List(std::string_view name, std::size_t at, std::string_view line) {
  if (!quellix::strings::Holds_Not_Finite_Number_Word(line, " ,\t\r")) return true;
  Obs_Read_Error = true;
  Obs_Read_Message = "  Error reading the file " + std::string(name) + " at line " + std::to_string(at + 1) +
                     ": its numbers must be finite";
  return false;
}

}  // namespace

// Reflections are gathered in a local list and handed to reflex only at the end, so every early
// return leaves reflex empty. Obs_Two_Theta is filled during the loop instead, hence the explicit
// clearing on each refusal inside it.
void Read_Reflection_Observations(std::string_view file_hkl, const quellix::metrics::Cell_Type& cell,
                                  const quellix::spacegroups::Spg_Type& spg, bool friedel,
                                  refl::Reflection_List_Type& reflex) {
  reflex = {};
  Obs_Two_Theta.clear();
  Sum_Obs = 0.0f;
  std::vector<std::string> lines;
  if (!Read_Lines(file_hkl, lines)) {
    Open_Failed(file_hkl);
    return;
  }
  // The match is case-sensitive and may fall anywhere in the name, not just at its end.
  const bool int_form = file_hkl.find(".int") != std::string_view::npos;
  std::size_t first = 0;
  if (int_form) {
    float lambda = 0;
    // The wavelength stands first on the third line and the reflections start on the fourth. A
    // shorter file or an unreadable wavelength returns an empty list without setting the error
    // flag; Read_Observations then stops because Nref is 0.
    if (lines.size() < 3 || sys::Read_List(lines[2], lambda) != 0) return;  // no data
    Obs_Lambda = lambda;
    first = 3;
  }
  std::vector<refl::Reflection_Type> read;
  for (std::size_t i = first; i < lines.size(); ++i) {
    refl::Reflection_Type r;
    float sigma = 0;
    if (int_form) {
      // The three values between sigma and 2theta are read only to reach 2theta, which comes last
      // on the line.
      float u1 = 0, u2 = 0, u3 = 0, tth = 0;
      if (sys::Read_List(lines[i], r.H[0], r.H[1], r.H[2], r.Fo, sigma, u1, u2, u3, tth) != 0) {
        // A line that does not read as a reflection, such as a blank one, normally ends the list
        // and keeps what was read before it.
        if (Ends_The_List(file_hkl, i, lines[i])) break;
        Obs_Two_Theta.clear();
        return;
      }
      if (!Numbers_Whole(file_hkl, i, lines[i]) || !Reflection_Usable(file_hkl, i, r.H, {r.Fo, sigma, tth})) {
        Obs_Two_Theta.clear();
        return;
      }
      // Only this form replaces negative observations, by a tiny positive value; a plain file
      // keeps its negative ones.
      if (r.Fo < 0.0f) r.Fo = 1.0e-5f;
      Obs_Two_Theta.push_back(tth);
      // Half of 2theta, turned from degrees to radians, gives sin(theta)/lambda: 2theta = 60 with
      // a wavelength of 1.5 gives 0.5 / 1.5 = 0.333. Without a positive wavelength S is 0, which
      // avoids the division.
      r.S = Obs_Lambda > 0.0f ? std::sin(tth * 0.5f * static_cast<float>(M_PI / 180.0)) / Obs_Lambda : 0.0f;
    } else {
      if (sys::Read_List(lines[i], r.H[0], r.H[1], r.H[2], r.Fo, sigma) != 0) {
        if (Ends_The_List(file_hkl, i, lines[i])) break;
        return;
      }
      if (!Numbers_Whole(file_hkl, i, lines[i]) || !Reflection_Usable(file_hkl, i, r.H, {r.Fo, sigma})) return;
      r.S = refl::Get_SinTheta_Lambda(r.H, cell);
    }
    r.SFo = sigma;
    r.Mult = refl::Get_Hkl_Multiplicity(r.H, spg, friedel);
    read.push_back(r);
  }
  // An ".int" list must stay in file order because entry k of Obs_Two_Theta belongs to reflection
  // k. For plain files the ascending order matters later: Cut_To_Resolution cuts the list at the
  // first S beyond its limit.
  if (!int_form) std::stable_sort(read.begin(), read.end(), [](const auto& a, const auto& b) { return a.S < b.S; });
  reflex.Nref = static_cast<int>(read.size());
  reflex.Ref = std::move(read);
  // Absolute values are summed since Fo can be negative here, and in double so that long lists
  // lose little to rounding.
  double sum = 0;
  for (const auto& r : reflex.Ref) sum += std::fabs(r.Fo);
  Sum_Obs = static_cast<float>(sum);
}

// Works in two passes: the lines are first collected into groups, then all their members are
// sorted by S and merged into unique reflections, with each group's P pointing at the merged
// entries. The observed values stay in the groups; reflex receives only indices, S and
// multiplicity.
void Read_Powder_Observations(std::string_view file_hkl, const quellix::metrics::Cell_Type& cell,
                              const quellix::spacegroups::Spg_Type& spg, bool friedel, Observation_List_Type& obs,
                              refl::Reflection_List_Type& reflex) {
  reflex = {};
  obs = {};
  Sum_Obs = 0.0f;
  std::vector<std::string> lines;
  if (!Read_Lines(file_hkl, lines)) {
    Open_Failed(file_hkl);
    return;
  }
  std::size_t first = 0;
  if (file_hkl.find(".int") != std::string_view::npos || file_hkl.find(".INT") != std::string_view::npos) {
    float lambda = 0;
    if (lines.size() < 3 || sys::Read_List(lines[2], lambda) != 0) return;
    Obs_Lambda = lambda;
    first = 3;
  }
  // Group and place record where a member came from, so that after the sort its reflection number
  // can be written back to the right P entry.
  struct Member {
    Vec3i H;
    float S;
    int group, place;
  };
  std::vector<Member> members;
  // The group still being collected. Lines with G of 0, 0 and 150 make one group with N = 3 and
  // Gobs = 150.
  Observation_Group_Type open;
  for (std::size_t i = first; i < lines.size(); ++i) {
    Vec3i h{};
    float g = 0, sigma = 0;
    int code = 0;
    if (sys::Read_List(lines[i], h[0], h[1], h[2], g, sigma, code) != 0) {
      if (Ends_The_List(file_hkl, i, lines[i])) break;
      obs = {};
      return;
    }
    // A refused file leaves no group: the groups read so far would name reflections never listed.
    if (!Numbers_Whole(file_hkl, i, lines[i]) || !Reflection_Usable(file_hkl, i, h, {g, sigma})) {
      obs = {};
      return;
    }
    open.H.push_back(h);
    open.Code.push_back(code);
    ++open.N;
    if (g > 0.0f) {
      open.Gobs = g;
      open.SGobs = sigma;
      const int gi = obs.NGroups;
      for (int m = 0; m < open.N; ++m)
        members.push_back({open.H[m], refl::Get_SinTheta_Lambda(open.H[m], cell), gi, m});
      // Placeholders that size P; the merging loop below overwrites each of them.
      open.P.assign(open.N, 0);
      obs.Group.push_back(std::move(open));
      ++obs.NGroups;
      // The group was moved from, so it is reset before the next line adds to it.
      open = {};
    }
  }
  // Lines after the last closing line belong to no group and are dropped.
  std::stable_sort(members.begin(), members.end(), [](const Member& a, const Member& b) { return a.S < b.S; });
  int run_start = -1;
  for (std::size_t k = 0; k < members.size(); ++k) {
    const Member& m = members[k];
    // Each member is compared with the first of the current run. In a cubic group (1 0 0), (0 1 0)
    // and (1 1 0) get the reflection numbers 0, 0 and 1. The test for a negative run_start comes
    // first because there is no run to compare with yet.
    if (run_start < 0 || !refl::Is_Hkl_Equivalent(m.H, members[run_start].H, spg, friedel)) {
      run_start = static_cast<int>(k);
      refl::Reflection_Type r;
      r.H = m.H;
      r.S = m.S;
      r.Mult = refl::Get_Hkl_Multiplicity(m.H, spg, friedel);
      reflex.Ref.push_back(r);
    }
    obs.Group[m.group].P[m.place] = static_cast<int>(reflex.Ref.size()) - 1;
  }
  reflex.Nref = static_cast<int>(reflex.Ref.size());
  double sum = 0;
  // No absolute value is needed: a group is closed only by a positive G.
  for (const auto& g : obs.Group) sum += g.Gobs;
  Sum_Obs = static_cast<float>(sum);
}

namespace {

// Any radiation other than "NUC" or "nuc", or none at all, is titled as X-rays. The two blank
// records appear only when a radiation is given.
void Title(int unit, std::optional<std::string_view> rad, std::string_view what) {
  std::string title;
  if (rad && (*rad == "NUC" || *rad == "nuc")) {
    title = "    " + std::string(what) + "(NEUTRONS)";
  } else {
    title = "    " + std::string(what) + "(X-RAYS)";
  }
  if (rad) {
    sys::Write_Record(unit, "");
    sys::Write_Record(unit, "");
  }
  sys::Write_Record(unit, title);
  // The title carries four leading blanks, which the underline leaves out of its length.
  sys::Write_Record(unit, "    " + std::string(title.size() - 4, '='));
}

}  // namespace

void Write_Reflections_ObsCalc(int unit, const refl::Reflection_List_Type& reflex,
                               std::optional<std::string_view> rad) {
  Title(unit, rad, "LIST OF REFLECTIONS AND STRUCTURE FACTORS");
  sys::Write_Record(unit, "");
  sys::Write_Record(unit,
                    "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta     Delta/Sigma");
  sys::Write_Record(unit, "");
  // Uses the scale left by earlier calculations. Delta is on the observed scale while the |Fobs|
  // column is divided by the scale: with s = 2, Fo = 100 and Fc = 45, the row shows 50 and a Delta
  // of 10.
  const float s = Scale_Factor;
  double sum_delta = 0, sum_obs = 0;
  for (int k = 0; k < reflex.Nref; ++k) {
    const auto& r = reflex.Ref[k];
    const float delta = r.Fo - s * r.Fc;
    sum_delta += std::fabs(delta);
    sum_obs += r.Fo;
    const float fo = s != 0.0f ? r.Fo / s : 0.0f;
    // An observation without a sigma has no Delta/Sigma: Delta / 1e-4 filled its column with
    // asterisks once Delta reached 10.
    if (r.SFo > 0.0f)
      sys::Write_Format_To_Unit(unit, "(3i4,i5,6f12.5)", r.H[0], r.H[1], r.H[2], r.Mult, r.S, fo, r.SFo, r.Fc, delta,
                                delta / std::max(r.SFo, 1.0e-4f));
    else
      sys::Write_Format_To_Unit(unit, "(3i4,i5,5f12.5)", r.H[0], r.H[1], r.H[2], r.Mult, r.S, fo, r.SFo, r.Fc, delta);
  }
  const float rf = sum_obs != 0.0 ? static_cast<float>(100.0 * sum_delta / sum_obs) : 0.0f;
  sys::Write_Format_To_Unit(unit, "(a,f12.5)", "  =>  R-Factor(%) (Sum {|Fo-Fc|}/Sum{|Fo|} = ", rf);
}

void Write_Groups_ObsCalc(int unit, const Observation_List_Type& obs, const refl::Reflection_List_Type& reflex,
                          std::optional<std::string_view> rad) {
  Title(unit, rad, "LIST OF OBSERVATIONS Gobs=Sum{|Fo|} AND STRUCTURE FACTORS");
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, "   H   K   L   Mult  SinTh/Lda  |Gobs|/Sc    SGobs/Sc      |Fc|       Delta    Delta/Sigma");
  sys::Write_Record(unit, "");
  double sum_fc = 0;
  for (int k = 0; k < reflex.Nref; ++k) sum_fc += std::fabs(reflex.Ref[k].Fc);
  // Brings the sum of |Fc| to the sum of the observations: 300 against 150 gives 2, and a Gobs of
  // 100 is then listed as 50. If the calculated sum is practically zero the scale is 1.
  const float s = sum_fc > 1.0e-7 ? static_cast<float>(Sum_Obs / sum_fc) : 1.0f;
  // The shared scale is overwritten, so whatever reads it after this listing gets this value.
  Scale_Factor = s;
  double sum_delta = 0, sum_obs = 0;
  for (int g = 0; g < obs.NGroups; ++g) {
    const auto& grp = obs.Group[g];
    double f = 0;
    for (int m = 0; m < grp.N; ++m) {
      // P must stay within reflex.Ref; Cut_To_Resolution keeps this true by dropping groups that
      // reach past the last reflection kept.
      const auto& r = reflex.Ref[grp.P[m]];
      f += r.Fc;
      // The 24 blanks skip the two observed columns, which belong to the group and not to a single
      // member.
      sys::Write_Format_To_Unit(unit, "(3i4,i5,f12.5,24x,f12.5)", r.H[0], r.H[1], r.H[2], r.Mult, r.S, r.Fc);
    }
    const float go = grp.Gobs / s, so = grp.SGobs / s;
    // Unlike in the single-reflection listing, the difference is taken on the calculated scale.
    const float delta = go - static_cast<float>(f);
    sum_delta += std::fabs(delta);
    sum_obs += go;
    // The 29 blanks of the group row span the indices, multiplicity and S (12 + 5 + 12), so its
    // values line up under the headings. A group without a sigma omits the last column.
    if (so > 0.0f)
      sys::Write_Format_To_Unit(unit, "(29x,5f12.5)", go, so, static_cast<float>(f), delta,
                                delta / std::max(so, 1.0e-4f));
    else sys::Write_Format_To_Unit(unit, "(29x,4f12.5)", go, so, static_cast<float>(f), delta);
  }
  // Groups of 50 against 45 and 50 against 55 give 100 * 10 / 100 = 10 percent.
  const float rf = sum_obs != 0.0 ? static_cast<float>(100.0 * sum_delta / sum_obs) : 0.0f;
  sys::Write_Format_To_Unit(unit, "(a,f12.5)", "  =>  R-Factor(%) (Sum {|Gobs-Sum{|Fc|}}/Sum{Gobs} = ", rf);
}

}  // namespace varcosin
