// Cost-term selection and listings, the twelve terms and the combined cost function.
#include "cost_functions.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "bondvalence/bv_energies.h"
#include "bondvalence/bv_pair_tables.h"
#include "geometry/basic_measures.h"
#include "geometry/coordination.h"
#include "messages/console_messages.h"
#include "optimizer_state.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "scattering/structure_factors.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/one_based.h"
#include "system/units.h"

namespace varcosin {

namespace {

namespace sys = quellix::system;
namespace rc = quellix::refinement_codes;
using quellix::spacegroups::Apply_Symmetry_Operator;

// Shared upper limit, in angstrom, for the contact distance of a DAMIN line and for the DMAX
// radius; exactly 10 passes both tests.
constexpr float Largest_Dmax = 10.0f;

// The length test keeps substr from throwing when the line ends before the wanted column. Column 5
// of "dmax 3.2" gives " 3.2", while column 5 of "dma" gives an empty string.
std::string From_Column(std::string_view s, std::size_t col) {  // 1-based
  return s.size() < col ? std::string() : std::string(s.substr(col - 1));
}

// Records the failure and cuts the message to 132 characters, but does not stop anything: the
// calling code has to return by itself, and the program learns of the failure from the Error flag.
void Cost_Error(std::string_view message) {
  auto& p = Cost_Function_Parameters;
  p.Error = true;
  p.Message = std::string(message.substr(0, std::min<std::size_t>(132, message.size())));
}

// Texts of the listings, by term.
const char* const Term_Text[N_Cost_Terms] = {
    "  => Cost(F2obs-F2cal): Optimization of C0=Sum|F2obs-F2cal|/Sum|F2obs|, with weight: ",
    "  => Cost(Fobs-Fcal): Optimization of C1=Sum|Fobs-Fcal|/Sum|Fobs|, with weight: ",
    "  => Cost(dis-restr): Optimization of C2=Sum{w(dobs-dcal)^2}, w=1/var(d),with weight: ",
    "  => Cost(Ang-restr): Optimization of C3=Sum{w(Ang_obs-Ang_cal)^2}, w=1/var(Ang),with weight: ",
    "  => Cost(Tor-restr): Optimization of C4=Sum{w(Tor_obs-Tor_cal)^2}, w=1/var(Tor),with weight: ",
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}, with weight: ",
    "  => Cost(Coulomb): Optimization of C6=Sum{qi qj/dij},          with weight: ",
    "  => Cost(FoFc-Powder): Optimization of C7=Sum|Gobs-Sum(Fcal)|/Sum|Gobs|, with weight: ",
    "  => Cost(Coordination): Optimization of C8=Sum|Coord-Efcn|/Sum|Coord|, with weight: ",
    "  => Cost(Anti_Bump): Optimization of C9=Sum{(dmin/d)**power}, with weight: ",
    "  => Cost(Powder_Profile): Optimization of C10=Sum{|yiobs-yicalc|/|yiobs|}, with weight: ",
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}=Chi2, with weight: ",
};
// Replaces Term_Text[5] in both listings when term 6 is selected, because that term carries the
// weight and value of C5 along with its own.
const char* const C5_Coulomb_Text =
    "  => Cost(bond-valence): Optimization of C5=Sum{|q-BVS|/tot_Atoms}}, with weight: ";
// Used by the final listing alone, for term 11; the opening listing keeps the text from Term_Text.
const char* const C11_Final_Text =
    "  => Cost(Powder_WProfile): Optimization of C11=Sum{w(yiobs-yicalc)^2/(N-P)}, with weight: ";

// Keywords of the "opti" line, by term.
const char* const Term_Keyword[N_Cost_Terms] = {"f2obs-f2cal",  "fobs-fcal",    "dis-restr",      "ang-restr",
                                                "tor-restr",    "bond-valence", "bvs_coulomb",    "fofc-powder",
                                                "coordination", "anti_bump",    "powder_profile", "powder_wprofile"};

}  // namespace

// ---- Selection ------------------------------------------------------------------------------------

void Readn_Set_CostFunctPars(const quellix::structures::File_Lines_Type& file_cost) {
  // The lines are read in two rounds, first the DAMIN relations and then the other keywords, and
  // the tables are built last from what was read. The atom list A and the space group SpG must be
  // filled beforehand, since their sizes fix the tables. Old selections and weights are cleared
  // first so that terms of an earlier call cannot survive, and Dmax falls back to 3.2 when no DMAX
  // line replaces it.
  auto& p = Cost_Function_Parameters;
  p.Term_Selected.fill(0);
  p.Term_Weight.fill(0.0f);
  p.Dmax = 3.2f;
  // Keywords are matched on this trimmed, lower-case copy, so their case and indentation do not
  // matter; anything beyond 132 characters is ignored for the lines read through it.
  const auto working = [&](int i) {
    std::string w =
        quellix::strings::Make_Lower_Case(std::string(quellix::strings::Trim_Left_Blanks_Tabs(file_cost.Line[i])));
    if (w.size() > 132) w.resize(132);
    return w;
  };
  // Anti-bump relations.
  int counted = 0;
  // Counting first lets the four parallel arrays be sized once. The blank inside the compared text
  // is part of the match, so a longer word beginning with "damin" is not taken for a relation.
  for (int i = 0; i < file_cost.NLines; ++i)
    if (working(i).compare(0, 6, "damin ") == 0) ++counted;
  if (counted > 0) {
    p.Bump_Species1.assign(counted, "  ");
    p.Bump_Species2.assign(counted, "  ");
    p.Bump_Dmin.assign(counted, 0.0f);
    p.Bump_Power.assign(counted, 0);
    int n = 0;
    for (int i = 0; i < file_cost.NLines; ++i) {
      if (working(i).compare(0, 6, "damin ") != 0) continue;
      // The values follow the keyword on the line as written (case kept).
      const std::string rest = From_Column(std::string(quellix::strings::Trim_Left_Blanks_Tabs(file_cost.Line[i])), 7);
      std::string s1(2, ' '), s2(2, ' ');
      float d = 0;
      int power = 0;
      // An unreadable relation is skipped without advancing n, so the next good one takes its slot
      // and the accepted relations stay contiguous from 0.
      if (sys::Read_List(rest, s1, s2, d, power) != 0) continue;
      // The term sums (dmin/d)^power over the pairs: a contact distance beyond the coordination
      // spheres or a power beyond a hundred overflows it.
      if (!(d > 0.0f && d <= Largest_Dmax) || power < 1 || power > 100) {
        // The negated distance test also catches a NaN. Returning here leaves every term
        // unselected with weight zero, because the OPTI lines are read further down.
        Cost_Error(
            " => DAMIN needs a distance above 0 and not above 10 angstrom and a power from 1 to 100: " +
            std::string(quellix::strings::Trim_Right(quellix::strings::Trim_Left_Blanks_Tabs(file_cost.Line[i]))));
        return;
      }
      p.Bump_Species1[n] = s1;
      p.Bump_Species2[n] = s2;
      p.Bump_Dmin[n] = d;
      p.Bump_Power[n] = power;
      ++n;
    }
    if (n < counted) quellix::messages::Write_Info_Window(" => Warning: some anti-bump relations are badly written! ");
    // The arrays keep the counted length, so entries from N_Bump on are blank fillers; loops over
    // the relations must stop at N_Bump, as Cost_Anti_Bump does.
    p.N_Bump = n;
  }
  bool coord_given = false;
  bool tol_given = false;
  float tol = 0;
  const int natoms = A.Natoms;
  for (int i = 0; i < file_cost.NLines; ++i) {
    std::string w = working(i);
    if (w.empty() || w[0] == '!' || w[0] == '#') continue;
    // A "!" ends the usable text anywhere on the line, whereas "#" marks a comment only as the
    // first character.
    if (const auto bang = w.find('!'); bang != std::string::npos) w.resize(bang);
    // Four letters decide the keyword, so longer spellings such as "optimize" are accepted too. A
    // DAMIN line yields "dami", matches no branch here and passes through unharmed.
    const std::string key = w.substr(0, std::min<std::size_t>(4, w.size()));
    if (key == "coor") {
      std::vector<float> values(natoms, 0.0f);
      // The word "coordination" fills columns 1 to 12, so the numbers are read from column 13, one
      // per atom in the order of A. They go to Free_Value[3], the expected number; if the list
      // cannot be read, the expected numbers of all atoms are set to zero.
      if (natoms > 0 && sys::Read_List(From_Column(w, 13), values) == 0) {
        for (int k = 0; k < natoms; ++k) A.Atom[k].Free_Value[3] = values[k];
        coord_given = true;
      } else {
        for (int k = 0; k < natoms; ++k) A.Atom[k].Free_Value[3] = 0.0f;
      }
    } else if (key == "opti") {
      // Term 5 has to come before term 6: when "bond-valence" is absent its branch zeroes
      // Term_Weight[5], and the bvs_coulomb branch then stores the C5 weight in that same place.
      // The reverse order would wipe it out.
      static const int order[N_Cost_Terms] = {0, 1, 7, 2, 3, 4, 5, 6, 8, 9, 10, 11};
      for (int t : order) {
        // A plain search is enough because no keyword is contained in another. Terms missing from
        // the line are switched off, so with several OPTI lines the last one decides the whole
        // selection.
        const auto at = w.find(Term_Keyword[t]);
        if (at == std::string::npos) {
          p.Term_Selected[t] = 0;
          p.Term_Weight[t] = 0.0f;
          continue;
        }
        const std::string rest = w.substr(at + std::string_view(Term_Keyword[t]).size());
        // This keyword takes two numbers, the weight of C5 and then that of C6; if the pair cannot
        // be read both become 1. Term_Selected[5] is left alone, so later code must test terms 5
        // and 6 together to know whether C5 is computed.
        if (t == 6) {
          float w5 = 0, w6 = 0;
          if (sys::Read_List(rest, w5, w6) != 0) w5 = w6 = 1.0f;
          p.Term_Selected[6] = 1;
          p.Term_Weight[5] = w5;
          p.Term_Weight[6] = w6;
          continue;
        }
        float weight = 0;
        if (sys::Read_List(rest, weight) != 0) weight = 1.0f;
        p.Term_Selected[t] = 1;
        p.Term_Weight[t] = weight;
        // The coordination term survives only if a readable COORDINATION line came earlier in the
        // file than this OPTI line; otherwise it is dropped without a message and its weight stays
        // out of the sum.
        if (t == 8 && !coord_given) {
          p.Term_Selected[8] = 0;
          p.Term_Weight[8] = 0.0f;
        }
      }
    } else if (key == "dmax") {
      float d = 0;
      if (sys::Read_List(From_Column(w, 5), d) == 0) p.Dmax = d;
    } else if (w.compare(0, 4, "tol ") == 0) {
      float t = 0;
      if (sys::Read_List(From_Column(w, 5), t) == 0) {
        tol = t;
        tol_given = true;
      }
    } else if (key == "radi") {
      // If both radiations are named on the line, the electron test runs last and wins; if neither
      // is, the previous Rad_Type stays.
      if (w.find("xra") != std::string::npos || w.find("x-ra") != std::string::npos) p.Rad_Type = "XRA";
      if (w.find("elect") != std::string::npos) p.Rad_Type = "ELE";
    } else if (key == "wave") {
      float l = 0;
      if (sys::Read_List(From_Column(w, 5), l) == 0) p.Cost_Lambda = l;
    }
  }
  const auto& sel = p.Term_Selected;
  // Weights are normalised by their sum, which must be positive; C8 is normalised by the sum of
  // the expected coordination numbers and compares with the numbers C5 or C6 compute.
  float s = 0;
  // Weights of 2 and 6 sum to 8 and become 0.25 and 0.75. For bvs_coulomb both of its weights
  // enter the sum. The negated test below also refuses a NaN.
  for (float x : p.Term_Weight) s += x;
  if (!(s > 0.0f) || !std::isfinite(s)) {
    Cost_Error(" => No cost term selected (or weights summing to zero): give an OPTI line with at least one term");
    return;
  }
  for (float& x : p.Term_Weight) x *= 1.0f / s;
  if (sel[8] != 0) {
    if (sel[5] == 0 && sel[6] == 0) {
      Cost_Error(" => The coordination term needs bond-valence or bvs_coulomb, which compute the coordination numbers");
      return;
    }
    float sum = 0;
    for (int k = 0; k < natoms; ++k) sum += A.Atom[k].Free_Value[3];
    if (!(sum > 0.0f)) {
      Cost_Error(" => The expected coordination numbers sum to zero: give them on a COORDINATION line");
      return;
    }
    // The factor turns the coordination cost into a percentage: expected numbers 4 and 6 give
    // 100/10 = 10, so deviations adding up to 0.5 cost 5.
    p.Coord_Norm = 100.0f / sum;
  }
  // The remaining set-up serves the terms that work on interatomic distances. Term 8 needs no test
  // of its own, since it has just been refused without term 5 or 6.
  if (sel[5] == 0 && sel[6] == 0 && sel[9] == 0) return;
  // The coordination tables grow with the cube of the sphere radius: spheres beyond ten
  // angstrom are refused (as is a radius that is not a positive number).
  if (!(p.Dmax > 0.0f && p.Dmax <= Largest_Dmax)) {
    Cost_Error(" => DMAX must lie above 0 and not above 10 angstrom");
    return;
  }
  if (natoms <= 0) {
    Cost_Error(" Fatal Error: 0 atoms! => Atom-list must be allocated before calling Readn_Set_CostFunctPars");
    return;
  }
  namespace bv = quellix::bondvalence;
  bv::Allocate_BV_Atom_List(natoms, Ac);
  // The copy carries the expected coordination numbers in Free_Value[3] over to Ac, where
  // Cost_Coordination reads them, so it must follow the reading of the COORDINATION line.
  for (int k = 0; k < natoms; ++k) Ac.Atom[k] = A.Atom[k];
  bv::Reset_BV_Error();
  // The tolerance is handed over only when a TOL line gave one; an empty optional leaves the
  // choice to the called routine.
  bv::Set_BV_Species_List(Ac, SpG.Multiplicity, tol_given ? std::optional<float>(tol) : std::nullopt);
  if (bv::BV_Error) {
    Cost_Error(bv::BV_Error_Message);
    return;
  }
  quellix::geometry::Allocate_Coordination_Info(natoms, SpG.Multiplicity, p.Dmax, p.Max_Coor);
  // Anti-bump alone works from distances and species, so it does without the bond-valence table.
  // Missing pairs lead to a warning and leave the Error flag unset.
  if (sel[5] != 0 || sel[6] != 0) {
    bv::Set_BV_Table(Ac);
    if (bv::BV_Error) Cost_Error(bv::BV_Error_Message);
    else if (const std::string warning = bv::BV_Missing_Pairs_Warning(Ac); !warning.empty())
      quellix::messages::Write_Info_Window(warning);
  }
}

void List_Cost_Terms(int unit) {
  const auto& p = Cost_Function_Parameters;
  sys::Write_Format_To_Unit(unit, "(/,a)", "==================================");
  sys::Write_Format_To_Unit(unit, "(a)", "= Cost functions to be minimized =");
  sys::Write_Format_To_Unit(unit, "(a,/)", "==================================");
  for (int k = 0; k < N_Cost_Terms; ++k) {
    if (p.Term_Selected[k] == 0) continue;
    // Term 6 prints two lines, one for each of its weights. After a successful set-up the weights
    // shown are the normalised ones, not those typed on the OPTI line.
    if (k == 6) {
      sys::Write_Format_To_Unit(unit, "(a,f8.4)", C5_Coulomb_Text, p.Term_Weight[5]);
      sys::Write_Format_To_Unit(unit, "(a,f8.4)", Term_Text[6], p.Term_Weight[6]);
    } else {
      sys::Write_Format_To_Unit(unit, "(a,f8.4)", Term_Text[k], p.Term_Weight[k]);
    }
  }
}

// Prints Term_Value as the latest evaluation left it, so the cost must have been evaluated for the
// final configuration before this is called.
void List_Final_Costs(int unit) {
  const auto& p = Cost_Function_Parameters;
  sys::Write_Format_To_Unit(unit, "(/,a)", "=====================================");
  sys::Write_Format_To_Unit(unit, "(a)", "= Final Cost of minimized functions =");
  sys::Write_Format_To_Unit(unit, "(a,/)", "=====================================");
  for (int k = 0; k < N_Cost_Terms; ++k) {
    if (p.Term_Selected[k] == 0) continue;
    const char* format = k <= 7 ? "(a,f8.4,a,f12.4)" : "(a,f8.4,a,f12.4,/)";
    if (k == 6) {
      sys::Write_Format_To_Unit(unit, format, C5_Coulomb_Text, p.Term_Weight[5], "  Final Cost: ", p.Term_Value[5]);
      sys::Write_Format_To_Unit(unit, format, Term_Text[6], p.Term_Weight[6], "  Final Cost: ", p.Term_Value[6]);
    } else {
      sys::Write_Format_To_Unit(unit, format, k == 11 ? C11_Final_Text : Term_Text[k], p.Term_Weight[k],
                                "  Final Cost: ", p.Term_Value[k]);
    }
    if (k == 8) {
      for (int i = 0; i < Ac.Num_Atoms; ++i) {
        const auto& at = Ac.Atom[i];
        // Atoms without an expected coordination number are left out, with the same 0.001 limit as
        // in Cost_Coordination, so the list shows the atoms that contributed.
        if (at.Free_Value[3] < 0.001f) continue;
        std::string label = at.Label;
        label.resize(20, ' ');
        sys::Write_Format_To_Unit(unit, "(a,2f8.4)", "  Obs-Calc Coordination for Atom " + label, at.Free_Value[3],
                                  at.Free_Value[2]);
      }
    }
  }
}

// ---- Terms --------------------------------------------------------------------------------------

namespace {

// Brings the calculated sum onto the observed one: Sum_Obs 500 over a calculated 250 gives 2. A
// structure with practically no calculated intensity gets 1 instead of a division by zero.
float Scale_Over(double denominator) { return denominator > 1.0e-7 ? static_cast<float>(Sum_Obs / denominator) : 1.0f; }

// Atoms are numbered from 1 here, as in the restraint lists. The operator, also numbered from 1,
// is applied before the translation is added, all in fractional coordinates. A blank code returns
// the atom itself, and an operator number out of range leaves just the translation.
Vec3f Image(int atom, const std::string& code) {
  const Vec3f& x = A.Atom[atom - 1].X;
  if (code.find_first_not_of(' ') == std::string::npos) return x;
  int n = 1;
  Vec3f t{};
  quellix::spacegroups::Parse_Symmetry_Code(code, n, t);
  Vec3f y = x;
  if (n >= 1 && n <= static_cast<int>(SpG.Operators.size())) y = Apply_Symmetry_Operator(SpG.Operators[n - 1], x);
  for (int i = 0; i < 3; ++i) y[i] += t[i];
  return y;
}

Vec3f Cartesian(const Vec3f& x) {
  Vec3f c{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) c[i] += Cell.Cr_Orth_cel[i][j] * x[j];
  return c;
}

// The first atom is taken as stored and the others may be symmetry images, so the codes lag the
// atoms by one: Sym_Codes[0] belongs to Atoms[1]. The angle and torsion routines follow the same
// rule.
void Calc_Distance(rc::Dist_Restr_Type& r) {
  r.Calc = quellix::geometry::Calc_Distance_Cell(A.Atom[r.Atoms[0] - 1].X, Image(r.Atoms[1], r.Sym_Codes[0]), Cell);
}

void Calc_Angle(rc::Angle_Restr_Type& r) {
  const Vec3f x1 = A.Atom[r.Atoms[0] - 1].X;
  const Vec3f x2 = Image(r.Atoms[1], r.Sym_Codes[0]);
  const Vec3f x3 = Image(r.Atoms[2], r.Sym_Codes[1]);
  // Both vectors start at the second atom, the vertex of the angle. They are differences of
  // fractional coordinates, so the angle has to be taken with the metric tensor Cell.GD.
  const Vec3f u{x1[0] - x2[0], x1[1] - x2[1], x1[2] - x2[2]};
  const Vec3f v{x3[0] - x2[0], x3[1] - x2[1], x3[2] - x2[2]};
  r.Calc = quellix::geometry::Calc_Angle_Vectors_Metric(u, v, Cell.GD);
}

void Calc_Torsion(rc::Torsion_Restr_Type& r) {
  r.Calc = quellix::geometry::Calc_Torsion_Angle(
      Cartesian(A.Atom[r.Atoms[0] - 1].X), Cartesian(Image(r.Atoms[1], r.Sym_Codes[0])),
      Cartesian(Image(r.Atoms[2], r.Sym_Codes[1])), Cartesian(Image(r.Atoms[3], r.Sym_Codes[2])));
}

template <class R>
bool Involves(const R& r, int atom) {
  return std::find(r.Atoms.begin(), r.Atoms.end(), atom) != r.Atoms.end();
}

// Sums ((target - calc)/sigma)^2. With atom 0 every restraint in range is recalculated; with an
// atom number from 1 just those involving it are, and the rest add their stored Calc, which
// therefore must be current from an earlier full evaluation. A target of 1.50 with 1.52 calculated
// and sigma 0.01 adds 4.
template <class R, class F>
float Restraint_Sum(quellix::Slot_Vector<R>& list, int count, int atom, F calc, bool torsion) {
  double sum = 0;
  for (int i = 1; i <= count && i <= list.Last(); ++i) {
    R& r = list[i];
    if (atom == 0 || Involves(r, atom)) calc(r);
    const float d = torsion ? Reduced_Angle_Difference(r.Target, r.Calc) : r.Target - r.Calc;
    // A sigma that is zero or negative counts as 1, which avoids a division by zero and keeps the
    // restraint in the sum.
    const float s = r.Sigma > 0.0f ? r.Sigma : 1.0f;
    sum += static_cast<double>(d) * d / (static_cast<double>(s) * s);
  }
  return static_cast<float>(sum);
}

}  // namespace

// Brings the difference into -180 up to but not including 180, so that angles on both sides of the
// cut compare as neighbours. For 170 and -170: 340 + 180 = 520, modulo 360 is 160, minus 180 gives
// -20. The correction for d below zero is needed because fmod keeps the sign of its first
// argument.
float Reduced_Angle_Difference(float obs, float calc) {
  double d = std::fmod(static_cast<double>(obs) - calc + 180.0, 360.0);
  if (d < 0.0) d += 360.0;
  return static_cast<float>(d - 180.0);
}

// Here Fo is compared with the scaled square of Fc, and the result is a percentage of Sum_Obs,
// which must not be zero. With Fo 100 and 60, Sum_Obs 160 and Fc 6 and 8, the scale is 160/100 =
// 1.6, the differences are 42.4 each and the cost is 53.
void Cost_F2obs_F2cal(float& cost) {
  double s = 0;
  for (int k = 0; k < Hkl.Nref; ++k) s += static_cast<double>(Hkl.Ref[k].Fc) * Hkl.Ref[k].Fc;
  Scale_Factor = Scale_Over(s);
  double sum = 0;
  for (int k = 0; k < Hkl.Nref; ++k) sum += std::fabs(Hkl.Ref[k].Fo - Scale_Factor * Hkl.Ref[k].Fc * Hkl.Ref[k].Fc);
  cost = static_cast<float>(100.0 * sum / Sum_Obs);
}

void Cost_Fobs_Fcal(float& cost) {
  double s = 0;
  for (int k = 0; k < Hkl.Nref; ++k) s += std::fabs(Hkl.Ref[k].Fc);
  // Scale_Factor is shared by the diffraction terms and each overwrites it, so with several
  // selected it ends up holding the scale of the last one evaluated.
  Scale_Factor = Scale_Over(s);
  double sum = 0;
  for (int k = 0; k < Hkl.Nref; ++k) sum += std::fabs(Hkl.Ref[k].Fo - Scale_Factor * Hkl.Ref[k].Fc);
  cost = static_cast<float>(100.0 * sum / Sum_Obs);
}

void Cost_FoFc_Powder(float& cost) {
  double s = 0;
  for (int k = 0; k < Hkl.Nref; ++k) s += std::fabs(Hkl.Ref[k].Fc);
  Scale_Factor = Scale_Over(s);
  double sum = 0;
  for (int g = 0; g < Obs_Groups.NGroups; ++g) {
    const auto& grp = Obs_Groups.Group[g];
    double f = 0;
    // The Fc of a group are added before the comparison, because only their total is observed as
    // Gobs. The entries of P index the reflection list from 0.
    for (int m = 0; m < grp.N; ++m) f += Hkl.Ref[grp.P[m]].Fc;
    sum += std::fabs(grp.Gobs - Scale_Factor * f);
  }
  cost = static_cast<float>(100.0 * sum / Sum_Obs);
}

void Cost_Distance_Restraints(float& cost) { Cost_Distance_Restraints_Atom(0, cost); }
void Cost_Distance_Restraints_Atom(int atom, float& cost) {
  cost =
      Restraint_Sum(rc::Restraint_Lists.Dist_Restraints, rc::Restraint_Lists.N_Dist_Restr, atom, Calc_Distance, false);
}
void Cost_Angle_Restraints(float& cost) { Cost_Angle_Restraints_Atom(0, cost); }
void Cost_Angle_Restraints_Atom(int atom, float& cost) {
  cost =
      Restraint_Sum(rc::Restraint_Lists.Angle_Restraints, rc::Restraint_Lists.N_Angle_Restr, atom, Calc_Angle, false);
}
void Cost_Torsion_Restraints(float& cost) { Cost_Torsion_Restraints_Atom(0, cost); }
void Cost_Torsion_Restraints_Atom(int atom, float& cost) {
  cost = Restraint_Sum(rc::Restraint_Lists.Torsion_Restraints, rc::Restraint_Lists.N_Torsion_Restr, atom, Calc_Torsion,
                       true);
}

// Compares the expected number in Free_Value[3] with the computed one in Free_Value[2]. The latter
// must be refreshed first, which Optimizer_Cost ensures by evaluating terms 5 and 6 before term 8.
void Cost_Coordination(float& cost) {
  double sum = 0;
  for (int i = 0; i < Ac.Num_Atoms; ++i) {
    const auto& at = Ac.Atom[i];
    if (at.Free_Value[3] < 0.001f) continue;
    sum += std::fabs(at.Free_Value[3] - at.Free_Value[2]);
  }
  cost = static_cast<float>(Cost_Function_Parameters.Coord_Norm * sum);
}

void Cost_Anti_Bump(float& cost) {
  const auto& p = Cost_Function_Parameters;
  const auto& ci = quellix::geometry::Coordination_Info;
  double sum = 0;
  const int n = std::min(Ac.Num_Atoms, ci.Atom_Count);
  for (int i = 0; i < n; ++i) {
    const std::string& si = Ac.Atom[i].Chem;
    for (int k = 0; k < ci.Coordination_Number[i]; ++k) {
      const int j = ci.Neighbour_Atom(i, k);
      const float d = ci.Neighbour_Distance(i, k);
      // Entries without a valid neighbour index or with a distance that is zero or NaN are passed
      // over, which protects the division by d below.
      if (j < 0 || j >= Ac.Num_Atoms || !(d > 0.0f)) continue;
      const std::string& sj = Ac.Atom[j].Chem;
      for (int r = 0; r < p.N_Bump; ++r) {
        // Padding or cutting both names to two characters makes "O" and "O " equal; the comparison
        // stays case-sensitive.
        const auto same = [](const std::string& a, const std::string& b) {
          std::string x = a, y = b;
          x.resize(2, ' ');
          y.resize(2, ' ');
          return x == y;
        };
        const bool ok_i = same(si, p.Bump_Species1[r]) || same(si, p.Bump_Species2[r]);
        const bool ok_j = same(sj, p.Bump_Species1[r]) || same(sj, p.Bump_Species2[r]);
        // With a minimum of 3, a distance of 1.5 and a power of 4 a contact adds 2^4 = 16; at
        // distance 6 it still adds 0.0625, so there is no cut-off at the minimum itself.
        if (ok_i && ok_j) sum += std::pow(static_cast<double>(p.Bump_Dmin[r]) / d, p.Bump_Power[r]);
      }
    }
  }
  // Two atoms almost on one place repel beyond the range of a float: the cost is held at the
  // largest, which every configuration that parts them undercuts.
  cost = static_cast<float>(std::min(sum, static_cast<double>(std::numeric_limits<float>::max())));
}

// The first pass builds the unscaled profile and both totals, the second scales it and sums the
// deviations; the scale needs the complete totals, so the passes cannot be merged.
void Cost_Powder_Profile(float& cost) {
  const int np = rc::Refinable_Parameter_List.Param_Count;
  const int n = static_cast<int>(Profile_Points.size());
  double s_calc = 0, s_obs = 0;
  for (auto& pt : Profile_Points) {
    double y = 0;
    for (std::size_t j = 0; j < pt.F.size(); ++j) {
      // A point draws on consecutive reflections starting at index H1, one for each entry of F, so
      // H1 plus the length of F must not exceed the reflection list.
      const float fc = Hkl.Ref[pt.H1 + j].Fc;
      y += pt.F[j] * static_cast<double>(fc) * fc;
    }
    pt.Ycal = static_cast<float>(y);  // unscaled, scaled below
    s_calc += y;
    s_obs += pt.Yobs;
  }
  // The set-up refuses profiles without intensity; a structure without calculated intensity
  // keeps the scale 1.
  Scale_Factor = s_calc > 1.0e-7 ? static_cast<float>(s_obs / s_calc) : 1.0f;
  double sum = 0;
  for (auto& pt : Profile_Points) {
    // Scaling must precede the variance below, since scheme 2 depends on the scaled value. Ycal is
    // left scaled in Profile_Points after the call.
    pt.Ycal *= Scale_Factor;
    if (!Weighted_Profile) {
      sum += std::fabs(pt.Yobs - pt.Ycal);
    } else {
      float v = pt.Var;
      if (Weight_Scheme == 1) v = Profile_Mean_Var;
      // For Yobs 100 and Ycal 70 the mean is (100 + 140)/3 = 80, so the variance is 0.04 * 6400 =
      // 256 plus the point's own Var. Schemes other than 1 and 2 use Var alone.
      if (Weight_Scheme == 2) v = 0.04f * std::pow((pt.Yobs + 2.0f * pt.Ycal) / 3.0f, 2.0f) + pt.Var;
      const double d = pt.Yobs - pt.Ycal;
      // A point without positive variance adds nothing, yet it still counts in n below.
      sum += v > 0.0f ? d * d / v : 0.0;
    }
  }
  if (!Weighted_Profile) {
    cost = s_obs > 0 ? static_cast<float>(100.0 * sum / s_obs) : 0.0f;
  } else {
    // With no more points than parameters the divisor would be zero or negative, so the plain sum
    // is returned instead.
    cost = n - np > 0 ? static_cast<float>(sum / (n - np)) : static_cast<float>(sum);
  }
}

// ---- Combined cost ------------------------------------------------------------------------------

namespace {

struct Cost_State {
  bool ready = false;                             // a full evaluation has set every by-product
  quellix::Slot_Vector<std::vector<int>> owners;  // atoms (from 0) whose quantities carry parameter k (from 1)
};

// The state lives in a function-local static, created at the first call and shared by all
// evaluations until Reset_Optimizer_Cost clears it.
Cost_State& State() {
  static Cost_State state;
  return state;
}

void Find_Owners() {
  auto& owners = State().owners;
  const int np = rc::Refinable_Parameter_List.Param_Count;
  owners.Resize(np);
  const auto add = [&](int code, int atom) {
    // Atoms are visited in ascending order, so comparing with the last entry is enough to avoid
    // duplicates: an atom whose x and y share parameter 3 is listed once. Codes outside 1 to np
    // are ignored.
    if (code > 0 && code <= np && (owners[code].empty() || owners[code].back() != atom)) owners[code].push_back(atom);
  };
  for (int i = 0; i < A.Natoms; ++i) {
    const auto& at = A.Atom[i];
    for (int c : at.X_Code) add(c, i);
    add(at.Occ_Code, i);
    add(at.Biso_Code, i);
    for (int c : at.U_Code) add(c, i);
  }
}

}  // namespace

// Call this when atoms or parameter codes change: Optimizer_Cost rebuilds the owners only when the
// parameter count differs, so a new coding of equal length would otherwise keep the old ones.
void Reset_Optimizer_Cost() {
  State().ready = false;
  State().owners = {};
}

// Stores the new parameters, moves the atoms, refreshes structure factors and coordination once,
// and then adds up the weighted terms that read them. The vector counts from 0 and the parameter
// list from 1; parameters beyond the end of v keep their present values.
void Optimizer_Cost(std::span<const float> v, float& cost) {
  auto& p = Cost_Function_Parameters;
  auto& list = rc::Refinable_Parameter_List;
  auto& st = State();
  const int np = list.Param_Count;
  if (st.owners.Last() != np) Find_Owners();
  int changed = 0, which = 0;
  for (int i = 1; i <= np; ++i) {
    const float x = i - 1 < static_cast<int>(v.size()) ? v[i - 1] : list.Param_Value[i];
    // The shift must be taken before the stored value is overwritten; it is also what reveals
    // which parameters have moved.
    list.Param_Shift[i] = x - list.Param_Value[i];
    list.Param_Value[i] = x;
    if (list.Param_Shift[i] != 0.0f) {
      ++changed;
      which = i;
    }
  }
  // Only a move of one parameter that belongs to one atom is evaluated incrementally; any other
  // change, however small, goes through the full path so that both always agree.
  const bool incremental = st.ready && !Optimizer_Cost_Full_Only && changed == 1 && st.owners[which].size() == 1;
  Moved_Atom = incremental ? st.owners[which][0] : -1;
  // The atoms have to be updated before anything below, because structure factors, distances and
  // restraints are all computed from A.
  rc::Vector_To_Atoms(A, "V");

  const auto& sel = p.Term_Selected;
  cost = 0.0f;
  if (sel[0] || sel[1] || sel[7] || sel[10] || sel[11]) {
    namespace sf = quellix::scattering;
    if (incremental) {
      const int one[1] = {Moved_Atom};
      sf::Update_StrFactors(Hkl, A, SpG, one, 1, "CO", p.Rad_Type);
    } else {
      sf::Calc_Structure_Factors(A, SpG, Hkl, p.Rad_Type,
                                 p.Cost_Lambda > 0.0f ? std::optional<float>(p.Cost_Lambda) : std::nullopt);
    }
  }
  if (sel[5] || sel[6] || sel[9]) {
    namespace geo = quellix::geometry;
    if (incremental) {
      geo::Update_Coordination_Info_Atom(Moved_Atom, p.Max_Coor, p.Dmax, Cell, SpG, A);
    } else {
      geo::Set_Coordination_Info(p.Max_Coor, p.Dmax, Cell, SpG, A);
    }
  }
  // Moved_Atom counts from 0 and the restraint lists from 1, with 0 standing for a full
  // recalculation: moved atom 4 is passed on as 5.
  const int atom = incremental ? Moved_Atom + 1 : 0;
  auto& value = p.Term_Value;
  for (int t = 0; t < N_Cost_Terms; ++t) {
    if (sel[t] == 0) continue;
    switch (t) {
      case 0: Cost_F2obs_F2cal(value[0]); break;
      case 1: Cost_Fobs_Fcal(value[1]); break;
      case 2: Cost_Distance_Restraints_Atom(atom, value[2]); break;
      case 3: Cost_Angle_Restraints_Atom(atom, value[3]); break;
      case 4: Cost_Torsion_Restraints_Atom(atom, value[4]); break;
      case 5:
        // With bvs_coulomb selected as well, C5 comes from the Coulomb routine (counted once).
        if (sel[6] != 0) continue;
        quellix::bondvalence::Calc_BVS_Cost(Ac, value[5]);
        break;
      case 6:
        // One call yields both values. The weighted C5 is added here and C6 by the common line
        // after the switch; the continue in case 5 skips that line, so C5 is not added twice.
        quellix::bondvalence::Calc_BVS_Coulomb_Cost(Ac, value[5], value[6]);
        cost += p.Term_Weight[5] * value[5];
        break;
      case 7: Cost_FoFc_Powder(value[7]); break;
      case 8: Cost_Coordination(value[8]); break;
      case 9: Cost_Anti_Bump(value[9]); break;
      case 10: Cost_Powder_Profile(value[10]); break;
      // Terms 10 and 11 call the same routine; the global Weighted_Profile, not the term number,
      // decides which of the two formulas is computed.
      case 11: Cost_Powder_Profile(value[11]); break;
    }
    cost += p.Term_Weight[t] * value[t];
  }
  // A sum of weighted terms beyond the range of a float is held at the largest (never a NaN or
  // an infinity in the listings).
  if (!(cost <= std::numeric_limits<float>::max())) cost = std::numeric_limits<float>::max();
  // Incremental evaluations rely on stored structure factors, distances and restraint values, so
  // they are allowed only once a full evaluation has completed.
  if (!incremental) st.ready = true;
}

}  // namespace varcosin
