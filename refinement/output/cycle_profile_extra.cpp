// The further listing blocks of a phase in a pattern: the multi-axial preferred orientation, the
// shift, strain and size parameters, the further parameters of pattern 1, and the scale, domain
// and extinction blocks of an integrated-intensity phase.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "output/cycle_listing.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"
#include "base/parameter_slots.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;
using quellix::system::Write_Format_Unit;

namespace {

// Hands out one scratch list shared by the whole listing code. The helpers below only append to
// it, so each block clears it first, fills it in the order its format expects and writes it at
// once. Leaving out a clear would print the previous row's values again in front of the new ones.
auto& Values() { return quellix::system::detail::Value_Scratch(); }

// Appends value, shift and deviation of slot k, in that order, for the three-column formats of the
// listing. It does not clear the list, so several calls in a row build one line.
void Triple(const Profile_Shifts& w, int k) {
  auto& v = Values();
  v.emplace_back(w.Value[k]);
  v.emplace_back(w.PAR_SHIFT[k]);
  v.emplace_back(w.PAR_SIG[k]);
}
// The summary's counterpart of Triple: the shift is left out, so the matching format needs two
// numbers per parameter instead of three.
void Pair(const Profile_Shifts& w, int k) {
  auto& v = Values();
  v.emplace_back(w.Value[k]);
  v.emplace_back(w.PAR_SIG[k]);
}
// Values of the slots, then their deviations.
void Values_Then_Sigmas(const Profile_Shifts& w, int from, int to) {
  // The order differs from repeated calls of Pair: all values come first, then all deviations, so
  // that a format with a line break in the middle puts deviations under their values. Both ends of
  // the range are included; from 10 to 14 appends ten numbers.
  auto& v = Values();
  for (int k = from; k <= to; ++k) v.emplace_back(w.Value[k]);
  for (int k = from; k <= to; ++k) v.emplace_back(w.PAR_SIG[k]);
}

// One group of S_HKL parameters: its listing and summary headers and its number of names.
struct SHKL_Group {
  // The two header texts name the same parameters and differ only in spacing, since the listing
  // has three numbers under each name and the summary one.
  const char* listing;
  const char* summary;
  // Also the number of consecutive slots the group takes up. The next group starts right after
  // them, so a wrong count would shift every later group onto the wrong parameters.
  int count;
  // Must hold count numbers on each of its two lines, the values and then the deviations.
  const char* summary_format;
};

// The groups of the Laue class (the Strain-Model of the phase); empty for another value.
std::vector<SHKL_Group> SHKL_Groups(int model) {
  // Header texts that more than one model uses for its first group are kept once here. The order
  // of names in each header is the order of the slots, because the values are printed by position
  // alone.
  const char* l400_1 =
      " =>           S_400                      S_040                      S_004                      S_220                        S_202 ";
  const char* s400 = " =>    S_400       S_040       S_004       S_220       S_202 ";
  // The counts of a model add up to its number of strain slots: 15 for model 1, 9 for 2 and -2, 6
  // for 3, 4 for 4 to 7, 3 for 8 to 12 and 2 for 13 and 14.
  switch (model) {
    case 1:
      return {
          {l400_1, s400, 5, "(5F12.6,/,5F12.5)"},
          {" =>           S_022                      S_211                      S_121                      S_112                        S_310",
           " =>    S_022       S_211       S_121       S_112       S_310", 5, "(5F12.5,/,5F12.6)"},
          {" =>           S_301                      S_130                      S_103                      S_013                        S_031",
           " =>    S_301       S_130       S_103       S_013       S_031", 5, "(5F12.6,/,5F12.6)"}};
    case 2:
      return {
          {" =>           S_400                      S_040                      S_004                      S_220                      S_202 ",
           s400, 5, "(5F12.6,/,5F12.6)"},
          {" =>           S_022                      S_121                      S_301                      S_103",
           " =>    S_022       S_121       S_301       S_103", 4, "(4F12.6,/,4F12.6)"}};
    // Shares its first five names with model 2 but not the next four: model 2 has terms with an
    // even middle index (S_121, S_301, S_103), this one terms with an even last index (S_112,
    // S_310, S_130).
    case -2:
      return {{l400_1, s400, 5, "(5F12.6,/,5F12.6)"},
              {" =>           S_022                      S_112                      S_310                      S_130",
               " =>    S_022       S_112       S_310       S_130", 4, "(4F12.6,/,4F12.6)"}};
    case 3:
      return {
          {" =>            S_400                       S_040                       S_004                       S_220                         S_202                       S_022",
           " =>    S_400       S_040       S_004       S_220       S_202       S_022", 6, "(6F12.6,/,6F12.6)"}};
    case 4:
    case 5:
      return {
          {" =>             S_400                        S_004                        S_220                        S_202",
           " =>    S_400       S_004       S_220       S_202", 4, "(4F12.6,/,4F12.6)"}};
    case 6:
    case 7:
      return {
          {" =>             S_400                        S_004                        S_112                        S_211",
           " =>    S_400       S_004       S_112       S_211", 4, "(4F12.6,/,4F12.6)"}};
    case 8:
    case 9:
    case 10:
    case 11:
    case 12:
      return {{" =>             S_400                        S_004                        S_112",
               " =>    S_400       S_004       S_112", 3, "(3F12.6,/,3F12.6)"}};
    case 13:
    case 14:
      return {
          {" =>             S_400                        S_220", " =>    S_400       S_220", 2, "(2F12.6,/,2F12.6)"}};
    // An empty result lets the caller leave the whole block out, heading included.
    default: return {};
  }
}

// The groups of second- and fourth-order shift parameters of ModS 101 to 114 and -102: header
// and number of names; second-order slots from 64, fourth-order slots from 70.
struct Shift_Group {
  const char* header;
  int count;
  // Chooses which of two separate slot counters the group advances, so second-order and
  // fourth-order groups each stay consecutive within their own range.
  bool second_order;
};

// The last two digits run parallel to the strain models above, with the second-order group placed
// first. For 101 that gives 6 second-order and 15 fourth-order parameters.
std::vector<Shift_Group> Shift_Groups(int mods) {
  const char* d4a =
      " =>        D4_400                   D4_040                   D4_004                   D4_220                     D4_202 ";
  switch (mods) {
    case 101:
      return {
          {" =>        D2_200              D2_020              D2_002              D2_011              D2_101              D2_110",
           6, true},
          {d4a, 5, false},
          {" =>        D4_022                   D4_211                   D4_121                   D4_112                     D4_310",
           5, false},
          {" =>        D4_301                   D4_130                   D4_103                   D4_013                     D4_031",
           5, false}};
    case 102:
      return {
          {" =>        D2_200              D2_020              D2_002              D2_101", 4, true},
          {d4a, 5, false},
          {" =>        D4_022                   D4_121                   D4_301                   D4_103", 4, false}};
    // Differs from 102 in the same way as strain model -2 from 2: the terms have an even last
    // index, so D2_110 replaces D2_101 and D4_112, D4_310 and D4_130 replace the odd-last-index
    // ones.
    case -102:
      return {
          {" =>        D2_200              D2_020              D2_002              D2_110", 4, true},
          {d4a, 5, false},
          {" =>        D4_022                   D4_112                   D4_310                   D4_130", 4, false}};
    case 103:
      return {{" =>        D2_200              D2_020              D2_002", 3, true},
              {d4a, 5, false},
              {" =>        D4_022                 ", 1, false}};
    case 104:
    case 105:
      return {{" =>        D2_200              D2_002", 2, true},
              {" =>        D4_400                   D4_004                   D4_220                     D4_202 ", 4,
               false}};
    case 106:
    case 107:
      return {
          {" =>        D2_200              D2_002", 2, true},
          {" =>        D4_400                   D4_004                   D4_112                    D4_211 ", 4, false}};
    case 108:
    case 109:
    case 110:
    case 111:
    case 112:
      return {{" =>        D2_200              D2_002", 2, true},
              {" =>        D4_400                   D4_004                   D4_112", 3, false}};
    case 113:
    case 114: return {{" =>        D2_200", 1, true}, {" =>        D4_400                   D4_220", 2, false}};
    default: return {};
  }
}

void List_Shift_Groups(const Profile_Shifts& w, int mods) {
  // Both counters live outside the loop, since the fourth-order groups of one ModS continue from
  // each other. For 101 the three groups start at offsets 0, 5 and 10 from D4_Shf1.
  int second = par::D2_Shf1, fourth = par::D4_Shf1;
  for (const Shift_Group& g : Shift_Groups(mods)) {
    Write_Format_To_Unit(Listing_Unit, "(A)", g.header);
    // A reference, so that the increment after the loop moves the chosen counter itself; a copy
    // would print the same slots for every group of that order.
    int& slot = g.second_order ? second : fourth;
    Values().clear();
    for (int n = 0; n < g.count; ++n) Triple(w, slot + n);
    slot += g.count;
    // The repeat count in the format must equal the group's count, so it is built from it. The six
    // second-order terms of 101 have a narrower format of their own: 6 x (3 x 7 + 1) + 1 = 133
    // characters, where the general one would need 151.
    const std::string format =
        mods == 101 && g.second_order ? "(1(1X,6(3F7.3,1X)))" : "(1(1X," + std::to_string(g.count) + "(3F8.4,1X)))";
    Write_Format_Unit(Listing_Unit, format, Values());
  }
}

}  // namespace

void List_SHKL_Strain(const Profile_Shifts& w, bool list_out, bool list_sum) {
  const auto groups = SHKL_Groups(PCR_Phases[w.Phase].Strain_Model);
  // Returning before any heading is written means that a model without groups leaves no trace in
  // any of the outputs.
  if (groups.empty()) return;
  if (list_out) {
    Write_Format_To_Unit(Listing_Unit, "(/,A,/)", " => Generalized S_HKL strain parameters:");
    // Slots are assigned purely by walking the groups from Str1. With model 2 the first group
    // reads offsets 0 to 4 and the second offsets 5 to 8. The summary and the Rpa output start the
    // walk afresh, so all of them show the same parameters.
    int k = par::Str1;
    for (const auto& g : groups) {
      Write_Format_To_Unit(Listing_Unit, "(A)", g.listing);
      Values().clear();
      for (int n = 0; n < g.count; ++n) Triple(w, k + n);
      Write_Format_Unit(Listing_Unit, "(1(1X," + std::to_string(g.count) + "(3F12.6,1X)))", Values());
      k += g.count;
    }
  }
  if (list_sum) {
    Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => Generalized S_HKL strain parameters ==>");
    int k = par::Str1;
    for (const auto& g : groups) {
      Write_Format_To_Unit(Summary_Unit, "(A)", g.summary);
      Values().clear();
      // The upper end is included, hence the minus one; without it the first slot of the next
      // group would slip in and push the deviations out of line.
      Values_Then_Sigmas(w, k, k + g.count - 1);
      Write_Format_Unit(Summary_Unit, g.summary_format, Values());
      k += g.count;
    }
    // The Rpa records depend on the summary flag as well: with list_sum false nothing is written
    // to Rpa_Unit, whatever PCR.Rpa is.
    if (PCR.Rpa > 0) {
      k = par::Str1;
      for (const auto& g : groups) {
        Values().clear();
        // Each group becomes two tagged lines, GSTR with the values and SIGM with the deviations.
        // The tags take the two A fields of the format, so a group of five is written with
        // (A,5F12.6,/,A,5F12.6).
        Values().emplace_back("GSTR ");
        for (int n = 0; n < g.count; ++n) Values().emplace_back(w.Value[k + n]);
        Values().emplace_back("SIGM ");
        for (int n = 0; n < g.count; ++n) Values().emplace_back(w.PAR_SIG[k + n]);
        const std::string c = std::to_string(g.count);
        Write_Format_Unit(Rpa_Unit, "(A," + c + "F12.6,/,A," + c + "F12.6)", Values());
        k += g.count;
      }
    }
  }
}

namespace {

// The March-Dollase multi-axial model of preferred orientation: its directions, ratios and
// fractions.
void List_Multi_Axial_Model(const Profile_Shifts& w, bool list_out, bool list_sum) {
  const int phase = w.Phase, pattern = w.Pattern;
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  if (pat.Nor == Nor_Multi_Axial || pat.Nor == Nor_Multi_Axial_Wright) {
    // The clamp keeps the loop over axes within Max_Preferred_Axes and turns a negative count into
    // zero; the clamped number is also the one printed. With zero axes only the headings appear.
    const int n = std::clamp(ph.naxes[pattern], 0, Max_Preferred_Axes);
    for (int unit : {Listing_Unit, Summary_Unit}) {
      // The flags are matched to literal unit numbers, so this test holds only as long as
      // Listing_Unit is 7 and Summary_Unit is 8. The same test is used for the size conditions
      // further down.
      if ((unit == 7 && !list_out) || (unit == 8 && !list_sum)) continue;
      Write_Format_To_Unit(unit, "(/,/,A)", " =>  March-Dollase multi-axial model for preferred orientation ");
      Write_Format_To_Unit(unit, "(A,I5)", "     Number of Preferred Orientation Directions: ", n);
      if (pat.Nor == Nor_Multi_Axial_Wright) {
        Write_Format_To_Unit(unit, "(A,I5)",
                             "     Number of Steps for Integration of cones around (hkl): ", ph.N_Int_steps[pattern]);
      }
      Write_Format_To_Unit(unit, "(A)", "     Pref-hkl         March-Dollase(r)          Fraction  ");
      for (int a = 1; a <= n; ++a) {
        // Axis and table row are both counted from 1, and the indices of the direction sit in
        // elements 1 to 3. The four table entries are counted from 0 and fill two pairs of
        // columns, under the ratio and the fraction.
        const auto& axis = ph.Pref_hkl(a, pattern);
        const auto& t = w.PO_Table[a];
        Write_Format_To_Unit(unit, "(3F6.2,2(F12.4,F9.4))", axis[1], axis[2], axis[3], t[0], t[1], t[2], t[3]);
      }
    }
  }
}

// The additional shift parameters of a phase, by the form its ModS gives them.
void List_Additional_Shifts(const Profile_Shifts& w, bool list_out, bool list_sum) {
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  if (ph.Sol != 0) {
    // ModS selects the form: 1 or 2 means three plain shifts, a small negative number means that
    // many hkl conditions, and other values go to the tables of Shift_Groups. A value unknown
    // there prints the heading alone.
    const int mods = ph.ModS;
    if (list_out) {
      Write_Format_To_Unit(Listing_Unit, "(/,/,A,/)", " => Additional Shift Parameters");
      if (mods == 1 || mods == 2) {
        Write_Format_To_Unit(Listing_Unit, "(A,A)",
                             "    Shift1   delta   Sigma   Shift2   delta   Sigma   Shift3   delta   Sigma ", "");
        Values().clear();
        for (int k = par::Shift1; k <= par::Shift3; ++k) Triple(w, k);
        Write_Format_Unit(Listing_Unit, "(1(1X,5(3F8.4,1X)))", Values());
      } else if (mods <= -2 && mods >= -Max_Shift_Conditions) {
        for (int m = 1; m <= -mods; ++m) {
          Values().clear();
          const char* texts[] = {"H + ", "K + ", "L = ", "n +/- ", "   Shift-param:"};
          // Each coefficient is printed in front of its text, so the row reads as a rule.
          // Coefficients 1, 0, 1, 2, 0 give "1H + 0K + 1L = 2n +/- 0", that is h + l = 2n,
          // followed by the shift parameter of condition m.
          for (int c = 1; c <= 5; ++c) {
            Values().emplace_back(ph.Shift_Cond(c, m));
            Values().emplace_back(texts[c - 1]);
          }
          Triple(w, par::Shf(m));
          Write_Format_Unit(Listing_Unit, "(1(3X,5(I3,A),3F12.5))", Values());
        }
      } else {
        List_Shift_Groups(w, mods);
      }
      Write_Format_To_Unit(Listing_Unit, "(/,/)");
    }
    if (list_sum) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => Additional Shift Parameters");
      if (mods == 1 || mods == 2) {
        Write_Format_To_Unit(Summary_Unit, "(22X,A)", " Shift1    Shift2    Shift3");
        Values().clear();
        Values_Then_Sigmas(w, par::Shift1, par::Shift3);
        Write_Format_Unit(Summary_Unit, "(22X,3F10.5,/,22X,3F10.5)", Values());
      } else if (mods <= -2 && mods >= -Max_Shift_Conditions) {
        for (int m = 1; m <= -mods; ++m) {
          Values().clear();
          const char* texts[] = {"H + ", "K + ", "L = ", "n +/- ", "   Shift-param:"};
          for (int c = 1; c <= 5; ++c) {
            Values().emplace_back(ph.Shift_Cond(c, m));
            Values().emplace_back(texts[c - 1]);
          }
          // The condition is printed as in the listing, but with value and deviation only, so the
          // format ends in two numbers instead of three.
          Pair(w, par::Shf(m));
          Write_Format_Unit(Summary_Unit, "(1(3X,5(I3,A),2F12.5))", Values());
        }
      }
    }
  }
}

// The size parameters: of selected hkl conditions, of a quadratic form or of spherical harmonics.
void List_Size_Models(const Profile_Shifts& w, bool list_out, bool list_sum) {
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  const int size = ph.Size_Model;
  // A negative Size_Model gives the number of conditions, so -2 prints two rows. Values from -1 to
  // 14, and those below the limit, match neither branch and print nothing.
  if (size <= -2 && size >= -Max_Selective_Size_Conditions) {
    for (int unit : {Listing_Unit, Summary_Unit}) {
      if ((unit == 7 && !list_out) || (unit == 8 && !list_sum)) continue;
      Write_Format_To_Unit(unit, "(/,A)", " => Size-broadening parameters + hkl-conditions:");
      for (int m = 1; m <= -size; ++m) {
        Values().clear();
        const char* texts[] = {" H + ", " K + ", " L = ", " n +/- ", "   Size-param:"};
        for (int c = 1; c <= 5; ++c) {
          // These coefficients are written with two decimals, while those of the shift conditions
          // are written as integers; the F6.2 in the formats below has to go with them.
          Values().emplace_back(ph.SelSize_Coeff(c, m));
          Values().emplace_back(texts[c - 1]);
        }
        if (unit == 7) {
          Triple(w, par::Size(m));
          Write_Format_Unit(Listing_Unit, "(1(3X,5(F6.2,A),3F12.5))", Values());
        } else {
          Pair(w, par::Size(m));
          Write_Format_Unit(Summary_Unit, "(1(3X,5(F6.2,A),2F12.5))", Values());
        }
      }
    }
  } else if (size == 30 || size > 14) {
    const char* title = size == 30 ? " => Quadratic form coefficients (size): h2  k2  l2  2hk  2hl  2kl"
                                   : " => Spherical Harmonics coeff.(size):";
    if (list_out) {
      Write_Format_To_Unit(Listing_Unit, "(/,A)", title);
      Values().clear();
      for (int k = par::Size1; k <= par::Size(par::Size_Count); ++k) Triple(w, k);
      // Three lines of three parameters, so the format has room for nine triples; the summary
      // format below is laid out for nine pairs in the same way.
      Write_Format_Unit(Listing_Unit, "(3(/,3(1X,3F14.6)))", Values());
    }
    if (list_sum) {
      Write_Format_To_Unit(Summary_Unit, "(/,A)", title);
      Values().clear();
      for (int k = par::Size1; k <= par::Size(par::Size_Count); ++k) Pair(w, k);
      Write_Format_Unit(Summary_Unit, "(3(/,3(1X,2F11.5)))", Values());
    }
  }
}

// The S_HKL strain parameters of the Laue class, and the generalized or spherical-harmonics
// strain parameters.
void List_Strain_Models(const Profile_Shifts& w, bool list_out, bool list_sum) {
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  // The same strain types split on Strain_Model: a nonzero value has named S_HKL terms for its
  // Laue class, while zero falls to the unnamed list of ten parameters below. The two cases
  // exclude each other, so the shared slots are listed once.
  if ((ph.Str == Str_Quartic_Strain || ph.Str == Str_Quadratic_Size_General_Strain) && ph.Strain_Model != 0)
    List_SHKL_Strain(w, list_out, list_sum);
  if ((ph.Str == Str_Quartic_Strain || ph.Str == Str_Quadratic_Size_General_Strain) && ph.Strain_Model == 0) {
    if (list_out) {
      Write_Format_To_Unit(Listing_Unit, "(/,/,A,/,/)", " => Generalized strain parameters:");
      // Ten parameters in two rows of five, starting at strain parameters 1 and 6.
      for (int from : {par::Strain(1), par::Strain(6)}) {
        Values().clear();
        for (int k = from; k < from + 5; ++k) Triple(w, k);
        Write_Format_Unit(Listing_Unit, "(1(1X,5(3F8.2,1X)))", Values());
        // Puts blank lines between the two rows and not after the second. The test relies on
        // Strain(1) and Str1 being the same slot.
        if (from == par::Str1) Write_Format_To_Unit(Listing_Unit, "(/,/)");
      }
    }
    if (list_sum) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => Generalized strain parameters ==>");
      for (int from : {par::Strain(1), par::Strain(6)}) {
        Values().clear();
        Values_Then_Sigmas(w, from, from + 4);
        Write_Format_Unit(Summary_Unit, "(5F10.5,/,5F10.5)", Values());
      }
      Write_Format_To_Unit(Summary_Unit, "(A)", " ");
      if (PCR.Rpa > 0) {
        // Same tagged pairs as for the S_HKL groups, here two records of five parameters each. The
        // spherical-harmonics branch below writes no such records.
        for (int from : {par::Strain(1), par::Strain(6)}) {
          Values().clear();
          Values().emplace_back("GSTR ");
          for (int k = from; k < from + 5; ++k) Values().emplace_back(w.Value[k]);
          Values().emplace_back("SIGM ");
          for (int k = from; k < from + 5; ++k) Values().emplace_back(w.PAR_SIG[k]);
          Write_Format_Unit(Rpa_Unit, "(A,5F10.5,/,A,5F10.5)", Values());
        }
      }
    }
  } else if (ph.Str == Str_Harmonic_Strain) {
    if (list_out) {
      Write_Format_To_Unit(Listing_Unit, "(/,/,A,/,/)", " => Spherical harmonics strain parameters:");
      for (int from : {par::Strain(1), par::Strain(6)}) {
        Values().clear();
        for (int k = from; k < from + 5; ++k) Triple(w, k);
        Write_Format_Unit(Listing_Unit, "(1(1X,5(3F12.6,1X)))", Values());
        if (from == par::Str1) Write_Format_To_Unit(Listing_Unit, "(/,/)");
      }
    }
    if (list_sum) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => Spherical harmonics strain parameters ==>");
      for (int from : {par::Strain(1), par::Strain(6)}) {
        Values().clear();
        Values_Then_Sigmas(w, from, from + 4);
        Write_Format_Unit(Summary_Unit, "(5F12.6,/,5F12.6)", Values());
      }
      Write_Format_To_Unit(Summary_Unit, "(A)", " ");
    }
  }
}

// Lists the parameters of the special reflections of the phase and pattern, their five slots after
// the last used slot of the phase and those of the earlier phases' special reflections.
void List_Special_Reflections(const Profile_Shifts& w) {
  const int phase = w.Phase, pattern = w.Pattern;
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int nsp = ph.Nsp_Ref[pattern];
  // The table of indices may be empty even if the phase counts special reflections, so both are
  // tested before the heading is written.
  if (nsp > 0 && !Sp_Ref_Hkl.values.empty()) {
    Write_Format_To_Unit(Listing_Unit, "(/,/,A,/,A,A)", " => Parameters of special reflections selected by the user:",
                         "   h   k   l  nvk      D-HG^2      Sigma       D-HL       Sigma       Shift       Sigma",
                         "     Del_U/sig1    Sigma     Del_Y/gam2    Sigma");
    int base = ph.PAR_Last_Used;
    // Only earlier phases count, and only their reflections in this same pattern. If phases 1 and
    // 2 have two and one of them, phase 3 skips 15 slots, and its first reflection uses slots 16
    // to 20 after PAR_Last_Used.
    for (int i = 1; i < phase; ++i) base += 5 * PCR_Phases[i].Nsp_Ref[pattern];
    // Both formats take four integers and ten numbers; for time of flight the first value and its
    // deviation get three decimals instead of five.
    const char* format = pat.Uni == Uni_TOF ? "(3i4,i5,2f12.3,8f12.5)" : "(3i4,i5,10f12.5)";
    // Bounded by the first extent of the table as well, so a larger count in the phase cannot read
    // past the stored reflections.
    for (int r = 1; r <= std::min(nsp, Sp_Ref_Hkl.n1); ++r) {
      const auto& hkl = Sp_Ref_Hkl(r, phase, pattern);
      Values().clear();
      for (int c = 0; c < 4; ++c) Values().emplace_back(hkl[c]);
      // Slots beyond the parameter limit are skipped, so the last row can hold fewer than five
      // pairs. The plus one is there because base is the last slot already taken, not the first
      // free one.
      for (int k = base + 5 * (r - 1) + 1; k <= base + 5 * r && k <= PCR_Max_Profile_Parameters; ++k) Pair(w, k);
      Write_Format_Unit(Listing_Unit, format, Values());
    }
  }
}

}  // namespace

// Writes the blocks of one phase in a fixed order. Each block tests the phase's own settings and
// prints nothing if it does not apply, so the caller can call this for any phase. The values are
// only read here, never changed.
void List_Multi_Axial_And_Microstructure(const Profile_Shifts& w, bool list_out, bool list_sum) {
  const int pattern = w.Pattern;
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  List_Multi_Axial_Model(w, list_out, list_sum);
  List_Additional_Shifts(w, list_out, list_sum);
  // Step 3: additional strain.
  if (ph.Strain_Model > 8 && ph.Str == Str_Profile_Strain) {
    if (list_out) {
      Write_Format_To_Unit(Listing_Unit, "(/,/,A,/,/)", " => Additional strain parameters:");
      Values().clear();
      // Strain parameters 4 to 8, five in all, which matches the five triples of the format.
      for (int k = par::Strain(4); k <= par::Strain(8); ++k) Triple(w, k);
      Write_Format_Unit(Listing_Unit, "(1(1X,5(3F8.2,1X)))", Values());
      Write_Format_To_Unit(Listing_Unit, "(/,/)");
    }
    if (list_sum) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => Additional strain parameters ==>");
      Values().clear();
      Values_Then_Sigmas(w, par::Strain(4), par::Strain(8));
      Write_Format_Unit(Summary_Unit, "(5F10.5,/,5F10.5)", Values());
    }
  }
  List_Size_Models(w, list_out, list_sum);
  List_Strain_Models(w, list_out, list_sum);
  // Step 6: Lorentzian anisotropic-strain mixing.
  if (ph.Strain_Model != 0 && ph.Npr[pattern] > Npr_Pearson_VII) {
    if (list_out) {
      Write_Format_To_Unit(Listing_Unit, "(/,A)", " =>   Lorentzian-Anisotropic-Strain Mixing Parameter");
      Values().clear();
      Triple(w, par::LorStr);
      Write_Format_Unit(Listing_Unit, "(5X,3F12.6)", Values());
    }
    if (list_sum) {
      Write_Format_To_Unit(Summary_Unit, "(/,A)", " =>   Lorentzian-Anisotropic-Strain Mixing Parameter");
      Values().clear();
      Pair(w, par::LorStr);
      Write_Format_Unit(Summary_Unit, "(5X,2F12.6)", Values());
    }
  }
  // Step 7: generalized size.
  if (ph.Str == Str_Quadratic_Size || ph.Str == Str_Quadratic_Size_General_Strain) {
    if (list_out) {
      Write_Format_To_Unit(Listing_Unit, "(/,/,A,/,/)", " => Generalized size parameters ==>");
      Values().clear();
      // Six parameters as triples make 18 numbers, two lines of nine. The summary has the same six
      // as a line of values over a line of deviations.
      for (int k = par::Size1; k <= par::Size(6); ++k) Triple(w, k);
      Write_Format_Unit(Listing_Unit, "(2X,9F12.4,/,2X,9F12.4)", Values());
    }
    if (list_sum) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => Generalized size parameters ==>");
      Values().clear();
      Values_Then_Sigmas(w, par::Size1, par::Size(6));
      Write_Format_Unit(Summary_Unit, "(6F12.6,/,6F12.6)", Values());
      Write_Format_To_Unit(Summary_Unit, "(A)", " ");
      if (PCR.Rpa > 0) {
        Values().clear();
        Values_Then_Sigmas(w, par::Size1, par::Size(6));
        Write_Format_Unit(Summary_Unit, "(6F12.6,/,6F12.6)", Values());
      }
    }
  }
  if (list_out) List_Special_Reflections(w);
}

// Writes one parameter per call and keeps no state between calls: headings depend on e alone. The
// caller has to go through e = 1 to Furth in order, otherwise the headings or the closing blank
// line end up in the wrong place or are lost.
void List_Further_Parameter(const Profile_Shifts& w, int e, bool list_out, bool list_sum) {
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  // The sign of Jbt does not matter for the choice of heading. Kinds other than 4 and 6 get their
  // rows without one.
  const int j = std::abs(ph.Jbt);
  if (e == 1) {
    if (j == 4) {
      if (list_out)
        Write_Format_To_Unit(Listing_Unit, "(/,/,A,/,A)", " => TLS parameters ==>",
                             "     Name            Value         Shift         Sigma");
      if (list_sum)
        Write_Format_To_Unit(Summary_Unit, "(/,A,/,A)", " => TLS parameters  ==>",
                             "        Name               Value         Sigma");
    } else if (j == 6) {
      if (list_out) {
        Write_Format_To_Unit(Listing_Unit, "(/,/,A,/,A)", " => Amplitudes of symmetry modes ==>",
                             "        Name             Value         Shift         Sigma");
      }
      if (list_sum) {
        Write_Format_To_Unit(Summary_Unit, "(/,A,/,A)", " => Amplitudes of symmetry modes  ==>",
                             "          Name            Value         Sigma");
      }
    }
  }
  // The magnetic amplitudes follow the first N_Amplitudes ones in the same numbering. With
  // N_Amplitudes = 4 this heading comes before e = 5; with 0 it follows directly on the first
  // heading at e = 1.
  if (e == ph.N_Amplitudes + 1 && j == 6) {
    if (list_out) Write_Format_To_Unit(Listing_Unit, "(/,A,/)", " => Amplitudes of magnetic symmetry modes ==>");
    if (list_sum) Write_Format_To_Unit(Summary_Unit, "(/,A,/)", " => Amplitudes of magnetic symmetry modes ==>");
  }
  const int k = par::Further(e);
  // Names are indexed by e itself, so element 0 is not used here. A parameter beyond the end of
  // the list gets an empty name instead of an out-of-range read.
  const std::size_t name_index = e;
  const std::string name =
      quellix::strings::Fit_Text(name_index < ph.Furth_Name.size() ? ph.Furth_Name[name_index] : "", 14);
  const float value = w.Value[k];
  const float sigma = w.PAR_SIG[k];
  if (list_out) Write_Format_To_Unit(Listing_Unit, "(1(4X,A,3F14.6))", name, value, w.PAR_SHIFT[k], sigma);
  if (list_sum) {
    const float a = std::fabs(value);
    // Twice the deviation relative to the size of the value, worked out only for small values
    // between 0.0001 and 0.07; the lower bound also keeps the division away from zero. A value of
    // 0.03 with deviation 0.02 gives 1.33 and gets the remark, 0.05 with 0.02 gives 0.8 and does
    // not.
    const float ratio = a > 1.0e-4f && a < 0.07f && sigma > 1.0e-4f ? 2.0f * sigma / a : 0.0f;
    const char* remark = ratio > 1.0f ? " => Amplitude candidate to be nullified" : "";
    Write_Format_To_Unit(Summary_Unit, "(1(5X,A,2F14.6,A))", name, value, sigma, remark);
  }
  if (e == ph.Furth && list_sum) Write_Format_To_Unit(Summary_Unit, "(/,A)", " ");
}

void List_Integrated_Intensity_Phase(const Profile_Shifts& w, bool list_out, bool list_sum) {
  const int pattern = w.Pattern;
  const PCR_Phase_Type& ph = PCR_Phases[w.Phase];
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  // The limit of 24 matches the arrays of 25, which are used from index 1, and the highest block
  // of domain rows. A negative count is treated as no domains.
  const int nd = std::clamp(ph.N_Domains, 0, 24);
  // The domain fractions: scale-factor slots 2 on; the last one is what the others leave.
  std::array<float, 25> fraction{}, fsigma{};
  if (nd >= 1) {
    float sum = 0.0f, var = 0.0f;
    for (int d = 1; d < nd; ++d) {
      const int s = par::Dom_x(d);
      fraction[d] = w.Value[s];
      fsigma[d] = w.PAR_SIG[s];
      sum += fraction[d];
      var += fsigma[d] * fsigma[d];
    }
    // The fractions add up to one by construction, and the last deviation is the root of the
    // summed squares, as for independent errors. With three domains, 0.5 and 0.3 with deviations
    // 0.03 and 0.04 leave 0.2 with 0.05. A single domain gets 1 with deviation 0.
    fraction[nd] = 1.0f - sum;
    fsigma[nd] = std::sqrt(var);
  }
  // Rows of the scale factors from + 1 .. from + count (the domain fractions from .. from + count - 1).
  auto rows = [&](int unit, const char* title, int from, int count, bool triples) {
    Values().clear();
    // Title and rows go out in one write, and each row starts with a blank text because the format
    // expects an A field before its numbers. The format has room for six rows, so count must not
    // exceed six.
    Values().emplace_back(title);
    for (int r = 0; r < count; ++r) {
      Values().emplace_back("     ");
      if (triples) {
        // Scale_Slots is counted from 1, with the overall scale factor first when there are
        // domains. From = 6 reads entries 7 to 12: scale factors 7 to 12, or domain fractions 6 to
        // 11, which is why the titles differ for the same start.
        Triple(w, par::Scale_Slots[from + r + 1]);
      } else {
        Pair(w, par::Scale_Slots[from + r + 1]);
      }
    }
    Write_Format_Unit(unit, triples ? "(/,A,/,6(A,3F16.6,/))" : "(/,A,/,6(A,2F16.6,/))", Values());
  };
  auto extinction = [&](int unit, const char* title, bool triples) {
    Values().clear();
    Values().emplace_back(title);
    // The extinction slots are consecutive from Ext1, and Extinction_Count has to fit the seven
    // rows of the format.
    for (int k = par::Ext1; k < par::Ext1 + par::Extinction_Count; ++k) {
      Values().emplace_back("     ");
      if (triples) {
        Triple(w, k);
      } else {
        Pair(w, k);
      }
    }
    Write_Format_Unit(unit, triples ? "(/,A,/,7(A,3F16.6,/))" : "(/,A,/,7(A,2F16.6,/))", Values());
  };
  const int nsf = ph.Num_ScaleFact[pattern];
  if (list_out) {
    if (nd != 0) {
      Values().clear();
      Values().emplace_back(" => Scale factor : ");
      Triple(w, par::Scale);
      Write_Format_Unit(Listing_Unit, "(/,A,3F16.6,/)", Values());
      Values().clear();
      Values().emplace_back(" => Domain Fractions ( 1: 5): ");
      for (int r = 1; r <= 5; ++r) {
        Values().emplace_back("     ");
        Triple(w, par::Dom_x(r));
      }
      Write_Format_Unit(Listing_Unit, "(/,A,/,5(A,3F16.6,/))", Values());
      // The tests use "greater than" because the last domain has its own line below. With six
      // domains, rows 1 to 5 and that line are enough; the seventh makes the block from 6 to 11
      // necessary.
      if (nd > 6) rows(7, " => Domain Fractions ( 6:11): ", 6, 6, true);
      if (nd > 12) rows(7, " => Domain Fractions (12:17): ", 12, 6, true);
      if (nd > 18) rows(7, " => Domain Fractions (18:23): ", 18, 6, true);
      // The last fraction is derived and not refined, so its line has no shift column, only the
      // value and deviation computed above.
      Write_Format_To_Unit(Listing_Unit, "(A,I2,A,2F16.6,/)", " => Domain Fraction  ( ", nd, "): ", fraction[nd],
                           fsigma[nd]);
    } else {
      rows(7, " => Scale factors ( 1: 6): ", 0, 6, true);
      // No factor is derived here, so each further block of six opens as soon as the previous one
      // is full: nsf = 7 prints the second block, all six rows of it.
      if (nsf > 6) rows(7, " => Scale factors ( 7:12): ", 6, 6, true);
      if (nsf > 12) rows(7, " => Scale factors (13:18): ", 12, 6, true);
      if (nsf > 18) rows(7, " => Scale factors (19:24): ", 18, 6, true);
    }
    extinction(7, " => Extinction Parameters: ", true);
    // The half-wavelength parameter is listed for every kind of pattern except Laue, and in the
    // listing only; the summary ends with the extinction block.
    if (pat.Uni != Uni_Laue) {
      Write_Format_To_Unit(Listing_Unit, "(/,A)", " => Lambda/2 param: ");
      Values().clear();
      Values().emplace_back("      ");
      Triple(w, par::x_Lamb1_2);
      Write_Format_Unit(Listing_Unit, "(A,3F16.6)", Values());
    }
  }
  if (list_sum) {
    Write_Format_To_Unit(Summary_Unit, "(/,A,/,/)", " ==> OVERALL PARAMETERS:");
    if (nd != 0) {
      Write_Format_To_Unit(Summary_Unit, "(/,A,2F16.6,/)", " => Scale factor           : ", w.Value[par::Scale],
                           w.PAR_SIG[par::Scale]);
      for (int d = 1; d <= nd; ++d) {
        // For the last domain the computed remainder is printed instead of a slot, so the
        // fractions in the summary add up to one. Only the nd domains in use are shown here.
        Write_Format_To_Unit(Summary_Unit, "(A,I2,A,2F16.6)", " => Domain fraction ( ", d,
                             "):  ", d < nd ? w.Value[par::Dom_x(d)] : fraction[d], fsigma[d]);
      }
    } else {
      rows(8, " => Scale factors ( 1: 6): ", 0, 6, false);
      if (nsf > 6) rows(8, " => Scale factors ( 7:12): ", 6, 6, false);
      if (nsf > 12) rows(8, " => Scale factors (13:18): ", 12, 6, false);
      if (nsf > 18) rows(8, " => Scale factors (19:24): ", 18, 6, false);
    }
    extinction(8, " => Extinction parameters: ", false);
  }
}

}  // namespace tarnvale
