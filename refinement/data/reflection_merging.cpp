// Merging of equivalent reflections and the files of the data reduction.
#include "data/reflection_merging.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <string_view>

#include "data/int_file_format.h"
#include "data/integrated_intensities.h"
#include "math/sorting.h"
#include "metrics/cell_io.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "reflections/hkl_symmetry.h"
#include "settings/group_reports.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

namespace qs = quellix::system;

// Both merge routines follow the same path: they build a list of items, have Merge_Equivalents
// sort and group it, then print details, final list and summary to unit 97, the .mrg report. Unit
// 98 takes the merged reflection file, which the magnetic routine alone writes; the Fourier
// routine rewrites its input unit instead. Report writes to unit 97 without opening it, so a
// routine must open that unit before its first heading and close it after the summary.
constexpr int Report_Unit = 97;
constexpr int Merged_Unit = 98;

// Selects the column headings and row layout: Mag_Vectors adds the ivk column, and Fourier numbers
// its detail rows differently. Headings are literal text, so a change to a row format needs the
// matching heading changed too.
enum class Variant { Fourier, Mag, Mag_Vectors };

template <class... Args>
void Report(std::string_view format, const Args&... values) {
  qs::Write_Format_To_Unit(Report_Unit, format, values...);
}

// An eight-column field with the most decimals (4, 2 or 0) that the value leaves room for, so
// that a large calculated intensity is written, and read back, as a number.
std::string Fit_Eight(float v, bool four_decimals = true) {
  // The limits sit half a unit of the last printed decimal below the next power of ten, because
  // rounding could otherwise add a ninth character: 999.99996 at four decimals would become
  // 1000.0000. So 12.5 gives 12.5000, 1234.5 gives 1234.50 and 123456 gives 123456 followed by a
  // bare point.
  const float a = std::fabs(v);
  if (four_decimals && a < 999.99995f) return qs::Write_Format("(f8.4)", v);
  if (a < 99999.995f) return qs::Write_Format("(f8.2)", v);
  return qs::Write_Format("(f8.0)", v);
}

// Trailing blanks are cut because suffixes are appended to this name to form file names.
std::string Code_Name() { return std::string(quellix::strings::Trim_Right(Shell_Files.Names[1])); }

std::string Without_Sigma_Text(int count) {
  return " => " + std::to_string(count) +
         " observation(s) without a sigma (0) merged with no weight: left out of the weighted mean of their group, "
         "or its plain mean where no member has a sigma";
}

void Write_Report_Head() { Report("(a,/)", " DATA REDUCTION FILE "); }

void Write_Detail_Head(Variant v) {
  Report("(/,a)", "    DETAILED TREATMENT OF REFLECTIONS");
  Report("(a,/)", "    =================================");
  switch (v) {
    case Variant::Fourier:
      Report("(a)", "  No    h   k   l  NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
      break;
    case Variant::Mag:
      Report("(a)", "  No    h   k   l   NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
      break;
    case Variant::Mag_Vectors:
      Report("(a)", "  No    h   k   l  ivk NEqv   Ini   Fin     <Fobs2>       Sigma       Sin(theta)/lambda");
      break;
  }
}

// The detail rows and group summaries of every group, in order of opening.
void Write_Details(Variant v, const std::vector<Merge_Item>& items, const std::vector<int>& mark,
                   const std::vector<Merge_Group>& groups) {
  for (const Merge_Group& g : groups) {
    for (int p = g.Ini; p <= g.Fin; ++p) {
      // The range Ini to Fin can enclose members of other groups, since reflections with nearly
      // the same S may interleave. With marks 1, 2, 1, 2 the first group spans 1 to 3 and the
      // second 2 to 4; without this test item 2 would be listed under both.
      if (mark[p - 1] != g.Ini) continue;
      const Merge_Item& it = items[p - 1];
      // Fourier rows show the item's own position in the sorted list, while the magnetic rows
      // repeat the position of the group's head.
      const int number = v == Variant::Fourier ? p : g.Ini;
      if (v == Variant::Mag_Vectors)
        Report("(i5,3i4,i3,18x,2f12.3,12x,f10.4)", number, it.h, it.k, it.l, it.Ivk, it.Iobs, it.Sigma, it.S);
      else Report("(i5,3i4,18x,2f12.3,12x,f10.4)", number, it.h, it.k, it.l, it.Iobs, it.Sigma, it.S);
    }
    const Merge_Item& head = items[g.Ini - 1];
    if (v == Variant::Mag_Vectors)
      Report("(a,3i4,i3,3i6,2f12.3,/)", "   =>", head.h, head.k, head.l, head.Ivk, g.NEqv, g.Ini, g.Fin, g.Mean,
             g.Sigma);
    else Report("(a,3i4,3i6,2f12.3,/)", "   =>", head.h, head.k, head.l, g.NEqv, g.Ini, g.Fin, g.Mean, g.Sigma);
  }
}

void Write_Final_Head(Variant v) {
  Report("(/,a)", "  FINAL LIST OF UNIQUE REFLECTIONS");
  Report("(a,/)", "  ================================");
  switch (v) {
    case Variant::Fourier:
      Report("(a)", "   h   k   l       Fobs        SigmaFobs       Fcalc       Phase   Sin(Theta)/Lambda");
      break;
    case Variant::Mag:
      Report("(a)", "   h   k   l     Fobs        SigmaFobs cod      Fcalc     Sin(Theta)/Lambda");
      break;
    case Variant::Mag_Vectors:
      Report("(a)", "   h   k   l ivk        Fobs     SigmaFobs cod    Fcalc    SinT/L     h1      h2      h3");
      break;
  }
}

// The caller passes a null rf when it has no calculated values to compare, and the RF line is then
// left out.
void Write_Summary(const Merge_Summary& s, const float* rf) {
  if (s.Without_Sigma > 0) {
    // A word on the screen and in the report: these observations take no weight in the means.
    const std::string word = Without_Sigma_Text(s.Without_Sigma);
    Write_Screen_Message(word);
    Report("(/,a)", word);
  }
  Report("(/,a,i6)", " => Number of reflections read               : ", s.Read);
  Report("(a,i6)", " => Number of valid independent   reflections: ", s.Unique);
  Report("(a,i6)", " => Number of equivalent          reflections: ", s.Equivalent);
  Report("(a,f6.2)", " => R-internal for equivalent reflections (%): ", s.R_Internal);
  Report("(a,f6.2)", " => R-weighted for equivalent reflections (%): ", s.R_Weighted);
  Report("(a,f6.2)", " => Average sigfob  equivalent reflections   : ", s.Average_Sigma);
  if (rf != nullptr) Report("(a,f6.2)", " => RF-factor (obs-calc) after averaging     : ", *rf);
}

}  // namespace

namespace {

// The weight of an observation in its group's mean: 1/sigma^2, or 0 without a sigma (0, or no
// finite positive number), which would divide by zero.
float Merge_Weight(float sigma) {
  // A sigma of 0.5 gives weight 4. A tiny sigma such as 1e-30 passes the test for positive, but
  // its square underflows to 0 and the quotient is infinite, which the next line turns into weight
  // 0.
  const float w = sigma > 0.0f ? 1.0f / (sigma * sigma) : 0.0f;
  return std::isfinite(w) ? w : 0.0f;
}

// The members' weights and their sum: 1/sigma^2, or where no member has a sigma, 1 each.
float Group_Weights(const std::vector<Merge_Item>& items, const std::vector<int>& mark, const Merge_Group& g,
                    std::vector<float>& w) {
  float W = 0.0f;
  for (int j = g.Ini; j <= g.Fin; ++j) {
    // Positions in the range that belong to another group get 0, so they add nothing to the sum.
    // Sigmas 1, 2 and 0 give weights 1, 0.25 and 0 with sum 1.25.
    w[j - 1] = mark[j - 1] == g.Ini ? Merge_Weight(items[j - 1].Sigma) : 0.0f;
    W += w[j - 1];
  }
  if (W > 0.0f) return W;
  // With no usable sigma in the group the sum would be 0 and the caller would divide by it; unit
  // weights and the member count turn the weighted mean into a plain one.
  for (int j = g.Ini; j <= g.Fin; ++j) w[j - 1] = mark[j - 1] == g.Ini ? 1.0f : 0.0f;
  return static_cast<float>(g.NEqv);
}

}  // namespace

// Reorders the caller's items in place, so positions in mark and in the groups refer to the sorted
// list, counted from 1. A mark holds the position of the head of the item's group, and 0 means not
// yet assigned. Empty input returns early with no groups, before the average that divides by their
// number.
void Merge_Equivalents(std::vector<Merge_Item>& items, const Merge_Equivalence& equivalent, std::vector<int>& mark,
                       std::vector<Merge_Group>& groups, Merge_Summary& summary) {
  const int n = static_cast<int>(items.size());
  summary = Merge_Summary{};
  summary.Read = n;
  groups.clear();
  mark.assign(items.size(), 0);
  if (n == 0) return;
  // Step 2: ascending sin(theta)/lambda.
  std::vector<float> key(items.size());
  for (int i = 0; i < n; ++i) key[i] = items[i].S;
  std::vector<int> order;
  quellix::math::SORT(key, n, order);
  std::vector<Merge_Item> sorted(items.size());
  for (int i = 0; i < n; ++i) sorted[i] = items[order[i]];
  items.swap(sorted);
  // Uses the same weight function as the means, so the count also includes sigmas that are
  // positive but too small to give a finite weight.
  for (const Merge_Item& it : items) summary.Without_Sigma += Merge_Weight(it.Sigma) > 0.0f ? 0 : 1;
  // Step 3: each unassigned item opens a group of its unassigned equivalents in the window.
  std::vector<float> w(items.size(), 0.0f);
  float sum_sigma = 0.0f;
  for (int p = 1; p <= n; ++p) {
    if (mark[p - 1] != 0) continue;
    const Merge_Item& head = items[p - 1];
    Merge_Group g;
    g.Ini = g.Fin = p;
    g.NEqv = 1;
    mark[p - 1] = p;
    for (int q = p + 1; q <= n; ++q) {
      const Merge_Item& other = items[q - 1];
      // The list ascends in S, so once one item lies outside the window of the head all later ones
      // do too. Without the earlier sort this break would lose equivalents.
      if (std::fabs(other.S - head.S) > 1.0e-5f) break;
      // Candidates are compared with the head, not with the other members. Under a tolerance test
      // this matters: values 1.00000, 1.00008 and 1.00016 with a limit of 0.0001 put the second
      // with the first, while the third opens its own group.
      if (mark[q - 1] != 0 || !equivalent(head, other)) continue;
      mark[q - 1] = p;
      ++g.NEqv;
      g.Fin = q;
    }
    // Step 4: the statistics over the members.
    const float W = Group_Weights(items, mark, g, w);
    float mean = 0.0f, S = 0.0f;
    for (int j = g.Ini; j <= g.Fin; ++j) {
      if (mark[j - 1] != p) continue;
      // Intensities 100 and 110 with sigmas 1 and 2 have weights 1 and 0.25, so the mean is 0.8 *
      // 100 + 0.2 * 110 = 102.
      mean += w[j - 1] / W * items[j - 1].Iobs;
      S += items[j - 1].Sigma;
    }
    float V = 0.0f;
    for (int j = g.Ini; j <= g.Fin; ++j) {
      if (mark[j - 1] != p) continue;
      const float d = mean - items[j - 1].Iobs;
      V += w[j - 1] / W * d * d;
    }
    g.Mean = mean;
    // The larger of the sigma term and the weighted spread is kept. In the example of 100 and 110
    // the sigma term is 3 and the spread is sqrt(0.8 * 4 + 0.2 * 64) = 4, so the group gets 4. For
    // a single observation the divisor is held at 1 and the spread is 0, so its own positive sigma
    // passes through.
    g.Sigma = std::max(S / static_cast<float>(std::max(1, g.NEqv - 1)), std::sqrt(V));
    sum_sigma += g.Sigma;
    groups.push_back(g);
  }
  // Step 5: agreement over groups of two or more (the weighted sums over the members with a
  // sigma).
  float A = 0.0f, B = 0.0f, C = 0.0f, D = 0.0f;
  for (const Merge_Group& g : groups) {
    if (g.NEqv < 2) continue;
    float W = 0.0f;
    for (int j = g.Ini; j <= g.Fin; ++j)
      if (mark[j - 1] == g.Ini) W += Merge_Weight(items[j - 1].Sigma);
    for (int j = g.Ini; j <= g.Fin; ++j) {
      if (mark[j - 1] != g.Ini) continue;
      const Merge_Item& m = items[j - 1];
      // Counts every member of a group of two or more, the head included: five observations in
      // groups of 2, 2 and 1 give Equivalent 4 and Unique 3.
      ++summary.Equivalent;
      const float d = g.Mean - m.Iobs;
      A += std::fabs(d);
      B += m.Iobs;
      // A group without any usable sigma still counts in the unweighted sums above, but has no
      // weights to normalise here.
      if (!(W > 0.0f)) continue;
      const float weight = Merge_Weight(m.Sigma) / W;
      C += weight * m.Iobs * m.Iobs;
      D += weight * d * d;
    }
  }
  summary.Unique = static_cast<int>(groups.size());
  // For the pair 100 and 110 with mean 102 the deviations 2 and 8 over the sum 210 give 4.76
  // percent, and the weighted value is 100 * sqrt(16 / 10420) = 3.92. The floor of 1 in both
  // divisors gives 0 when no group has two members.
  summary.R_Internal = 100.0f * A / std::max(1.0f, B);
  summary.R_Weighted = 100.0f * std::sqrt(D / std::max(1.0f, C));
  summary.Average_Sigma = sum_sigma / static_cast<float>(summary.Unique);
}

// The two numbers keep the files of different phases and patterns apart; phase 1 of pattern 2 ends
// in _1_2.
std::string Merge_Base_Name(int phase, int pattern) {
  return Code_Name() + "_" + std::to_string(phase) + "_" + std::to_string(pattern);
}

// Takes the reflections from the open unit and leaves the merged list in the same file, with the
// unit open again for reading and writing. Grouping rests on the space group's symmetry.
void Merge_Fourier_Reflections(int unit, int phase, int pattern) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  // Step 1a: the records of the file.
  std::vector<Merge_Item> items;
  // Records written so far must reach the file, and the position must return to its start, before
  // the loop can read them all.
  qs::Flush_Unit(unit);
  qs::Rewind_Unit(unit);
  std::string line;
  while (qs::Read_Record(unit, line) == 0) {
    Merge_Item it;
    // A record that does not fit the format is skipped and does not enter the count of reflections
    // read.
    if (qs::Read_Format(line, "(3i4,5f14.6)", it.h, it.k, it.l, it.C1, it.C2, it.Iobs, it.Sigma, it.S) != 0) continue;
    items.push_back(it);
  }
  // For any job other than X-ray the flag passed to the symmetry test is true, which affects which
  // reflections share a group.
  const bool friedel = PCR_Patterns[pattern].Job != Job_Xray;
  const auto& spg = ph.Magnetic.SpG;
  std::vector<int> mark;
  std::vector<Merge_Group> groups;
  Merge_Summary summary;
  Merge_Equivalents(
      items,
      [&](const Merge_Item& a, const Merge_Item& b) {
        return quellix::reflections::Is_Hkl_Equivalent({a.h, a.k, a.l}, {b.h, b.k, b.l}, spg, friedel);
      },
      mark, groups, summary);

  qs::Open_Unit(Report_Unit, Code_Name() + ".mrg", {qs::File_Status::Replace, qs::File_Action::Write});
  Write_Report_Head();
  quellix::settings::Report_SpaceGroup(spg, Report_Unit, true);
  const int ru = Report_Unit;
  quellix::metrics::Write_Cell_Info(ph.Phase_Cell, &ru);
  Write_Detail_Head(Variant::Fourier);
  Write_Details(Variant::Fourier, items, mark, groups);
  Write_Final_Head(Variant::Fourier);
  // The file is written anew from its start: one record per unique reflection.
  const std::string path = qs::Unit_File_Name(unit);
  qs::Close_Unit(unit);
  qs::Open_Unit(unit, path, {qs::File_Status::Replace, qs::File_Action::Read_Write});
  for (const Merge_Group& g : groups) {
    const Merge_Item& head = items[g.Ini - 1];
    // The mean now comes first and sigma and S are dropped, so the rewritten file no longer has
    // the layout read above. C1 and C2 are those of the group's head, not averages.
    qs::Write_Format_To_Unit(unit, "(3i4,2f14.8,f12.4)", head.h, head.k, head.l, g.Mean, head.C1, head.C2);
    Report("(3i4,5f14.8)", head.h, head.k, head.l, g.Mean, g.Sigma, head.C1, head.C2, head.S);
  }
  Write_Summary(summary, nullptr);
  qs::Close_Unit(Report_Unit);
}

// Takes pattern before phase, the reverse of Merge_Fourier_Reflections; both are int, so swapped
// arguments compile silently. The return value is the RF-factor in percent that the summary also
// prints.
float Merge_Mag_Reflections(int pattern, int phase) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const Integrated_Data_Type& d = Integrated_Data[phase][pattern];
  const Refl_Arrays_Type& ra = Refl_Arrays;
  qs::Close_Unit(Merged_Unit);
  // Step 1b: the phase's block, in the order of its file.
  std::vector<Merge_Item> items;
  // Nref is held at 0 or above because reserve takes an unsigned size, and a negative count would
  // become a huge request.
  items.reserve(std::max(d.Nref, 0));
  // Slots are walked from last to first: First_Slot 10 with Nref 3 reads 12, 11, 10.
  for (int j = d.First_Slot + d.Nref - 1; j >= d.First_Slot && d.Nref > 0; --j) {
    Merge_Item it;
    const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(j, pattern));
    it.h = c.h;
    it.k = c.k;
    it.l = c.l;
    it.Iobs = ra.FOBS(j, pattern);
    it.Sigma = ra.SIGM(j, pattern);
    it.S = ra.REFS(j, 4, pattern);
    it.Ivk = ra.IHKL(j, pattern);
    it.Cod = ra.ICOD(j, pattern);
    it.Ical = ra.FF(j, pattern) * Domain_Scale(phase, pattern, it.Cod) * ra.CORR(j, pattern);
    items.push_back(it);
  }
  std::vector<int> mark;
  std::vector<Merge_Group> groups;
  Merge_Summary summary;
  // Equivalence here means equal calculated intensity within 0.0001, on top of the S window;
  // indices, Ivk and Cod play no part. The indices printed for a group are those of its head.
  Merge_Equivalents(
      items, [](const Merge_Item& a, const Merge_Item& b) { return std::fabs(b.Ical - a.Ical) < 1.0e-4f; }, mark,
      groups, summary);

  const bool vectors = ph.Nvk != 0;
  const Variant v = vectors ? Variant::Mag_Vectors : Variant::Mag;
  const std::string base = Merge_Base_Name(phase, pattern);
  qs::Open_Unit(Report_Unit, base + ".mrg", {qs::File_Status::Replace, qs::File_Action::Write});
  qs::Open_Unit(Merged_Unit, base + "_merged.int", {qs::File_Status::Replace, qs::File_Action::Write});
  Write_Report_Head();
  Write_Detail_Head(v);
  Write_Details(v, items, mark, groups);
  Write_Final_Head(v);

  // The merged file: title, format, header (F data were stored as F^2: written as F^2).
  qs::Write_Record(Merged_Unit, quellix::strings::Trim_Right(PCR.Title));
  // The second line of the file gives the format of its rows, so it must change together with the
  // row built in the loop below.
  qs::Write_Record(Merged_Unit, vectors ? Int_Written_Format_Vectors : Int_Written_Format);
  const int itypdata = d.Itypdata == 1 ? 0 : d.Itypdata;
  if (d.UB_mat == 1) {
    qs::Write_Record(Merged_Unit, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    qs::Write_Format_To_Unit(Merged_Unit, "(f8.4,2i8,2f10.5,i5)", d.Lambda, itypdata, d.iPow, d.polarp, d.polarm, 1);
    for (int i = 0; i < 3; ++i) {
      const auto& row = d.UB[i];
      qs::Write_Format_To_Unit(Merged_Unit, "(3f9.4)", row[0], row[1], row[2]);
    }
  } else {
    qs::Write_Record(Merged_Unit, "!  Lambda  Itypdata  iPow ");
    qs::Write_Format_To_Unit(Merged_Unit, "(f8.4,2i8)", d.Lambda, itypdata, d.iPow);
  }
  const auto& kvec = ph.Magnetic.Kvec;
  if (vectors) {
    qs::Write_Format_To_Unit(Merged_Unit, "(i5)", ph.Nvk);
    for (int i = 1; i <= ph.Nvk; ++i) {
      const auto& k = kvec[i];
      qs::Write_Format_To_Unit(Merged_Unit, "(i5,3f10.5)", i, k[0], k[1], k[2]);
    }
  }
  float E = 0.0f, F = 0.0f;
  for (const Merge_Group& g : groups) {
    const Merge_Item& head = items[g.Ini - 1];
    E += std::fabs(g.Mean - head.Ical);
    F += g.Mean;
    std::string row;
    if (vectors) {
      float hh[3] = {static_cast<float>(head.h), static_cast<float>(head.k), static_cast<float>(head.l)};
      // Vectors are numbered from 1, and an Ivk outside 1 to Nvk leaves the integer indices as
      // they are. Reflection 1 0 0 with vector 0.5 0 0 is written as 1.5 0 0.
      if (head.Ivk >= 1 && head.Ivk <= ph.Nvk)
        for (int c = 0; c < 3; ++c) hh[c] += kvec[head.Ivk][c];
      Report("(4i4,2f13.4,i3,2f10.4,3f8.2)", head.h, head.k, head.l, head.Ivk, g.Mean, g.Sigma, head.Cod, head.Ical,
             head.S, hh[0], hh[1], hh[2]);
      row = qs::Write_Format("(4i4,2f13.4,i3)", head.h, head.k, head.l, head.Ivk, g.Mean, g.Sigma, head.Cod) +
            Fit_Eight(head.Ical, false) + qs::Write_Format("(f8.4,3f8.2)", head.S, hh[0], hh[1], hh[2]);
    } else {
      row = qs::Write_Format("(3i4,2f13.4,i3)", head.h, head.k, head.l, g.Mean, g.Sigma, head.Cod) +
            Fit_Eight(head.Ical) + qs::Write_Format("(f8.4)", head.S);
      qs::Write_Record(Report_Unit, row);
    }
    // Groups with a calculated intensity of 0.01 or less stay out of the merged file, though they
    // are listed in the report and counted in the RF sums.
    if (head.Ical > 0.01f) qs::Write_Record(Merged_Unit, row);
  }
  // Means 100 and 50 against calculated 90 and 55 give 100 * 15 / 150 = 10 percent. The floor on
  // the divisor yields 0 instead of a division by zero when there are no groups.
  const float rf = 100.0f * E / std::max(F, 1.0e-4f);
  Write_Summary(summary, &rf);
  qs::Close_Unit(Report_Unit);
  qs::Close_Unit(Merged_Unit);
  return rf;
}

}  // namespace tarnvale
