// Bond-valence sums with the Zachariasen formula s = exp((d0 - d)/B0) over the neighbours found by
// the geometry module, their listing and the summary file.
#include "bondvalence/bv_sums.h"

#include <cmath>

#include "bondvalence/bv_pair_tables.h"
#include "bondvalence/bv_tables.h"
#include "geometry/coordination.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::bondvalence {

namespace {

using system::Write_Format_To_Unit;
using system::Write_Record;

// Four leading blanks; it is printed above and below the heading of each central atom.
constexpr const char* Dash_Line = "    -------------------------------------------------------------------";

// Nearest integer, halves away from zero.
int Nearest(float v) { return static_cast<int>(std::lround(v)); }

// Zero charge counts as positive, so a neutral atom is treated like a cation when bonds are
// selected by opposite sign.
float Sign_Of(float charge) { return charge < 0.0f ? -1.0f : 1.0f; }

// Four characters match the a4 fields of the listing and summary formats.
std::string Label4(const atoms::Atom_Type& atom) { return strings::Fit_Text(atom.Label, 4); }

// Per-atom sums of the accepted bonds.
struct Bond_Sums {
  // The number of accepted bonds, each counting one whatever the occupancy; it divides the means,
  // while n_eff sums the neighbours' occupancies.
  int n = 0;
  // sd and sd2 sum the distances and their squares, ssd2 the squared distance sigmas; bvs and ss2
  // sum the bond valences and their squares, sss2 the squared valence sigmas. Means, spreads and
  // propagated errors all follow from these without storing the bonds.
  float n_eff = 0, sd = 0, sd2 = 0, ssd2 = 0, bvs = 0, ss2 = 0, sss2 = 0;
  // Species of the bond accepted last; it is a valid index as soon as n is above zero.
  int last_species = -1;
};

}  // namespace

// Entry 0 serves both a pair that was never set, whose reference is 0, and a number outside the
// list.
std::string_view BV_Reference_Text(int ref) {
  return ref >= 0 && ref < BV_Reference_Count ? BV_References[ref] : BV_References[0];
}

void Write_BV_Radius_Line(int unit, const BV_Atom_List_Type& a, int i, int k) {
  Write_Format_To_Unit(unit, "(a,a4,a,f6.3,a,a,a4,a,f6.3,a)", "   Cation (Eff. radius): ", a.Species[i], "(",
                       a.Radius[i], ")   ", "   Anion  (Eff. radius): ", a.Species[k], "(", a.Radius[k], ")");
}

// Anions follow the cations in the species list, so k starts at Num_Cations. Indices are 0-based
// inside and printed from 1: with two cations the first anion is k = 2 and appears as type 3.
void Write_BV_Pair_Table(int unit, const BV_Atom_List_Type& a) {
  const BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  for (int i = 0; i < a.Num_Cations; ++i) {
    for (int k = a.Num_Cations; k < a.Num_Cations + a.Num_Anions; ++k) {
      Write_Format_To_Unit(unit, "(a,i3,a,a4,a,i3,a,a4,a,f6.3,a,f6.3,a,a)", "   Type", i + 1, ": ", a.Species[i],
                           " with type", k + 1, ": ", a.Species[k], " d0=", t.BV_D0(i, k), "    B0=", t.BV_B(i, k),
                           "   => Reference: ", strings::Trim_Right(BV_Reference_Text(t.BV_Ref(i, k))));
      Write_BV_Radius_Line(unit, a, i, k);
      Write_Record(unit, " ");
    }
  }
}

void Calc_BVS(const BV_Atom_List_Type& a, std::optional<int> lun, std::optional<int> n_user_lines,
              const std::vector<std::string>* user_lines, std::optional<std::string> file_code) {
  Reset_BV_Error();
  // The tolerance is a percentage: 15 gives f = 1.15. A value of 0.1 per cent or less, including
  // zero and negatives, is taken as unset and replaced by 20 per cent.
  float t = a.Radius_Tol * 0.01f;
  if (t <= 0.001f) t = 0.2f;
  const float f = 1.0f + t;
  const bool listing = lun.has_value();
  const int lu = listing ? *lun : 0;

  if (listing) {
    Write_Record(lu, " ");
    Write_Record(lu, "  ------------------------------------------------");
    Write_Record(lu, "  {--- BOND-VALENCE AND POLYHEDRA DISTORTIONS ---}");
    Write_Record(lu, "  ------------------------------------------------");
    Write_Record(lu, " ");
    Write_Record(lu, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
    Write_Record(lu, n_user_lines ? "   (read from external conditions)" : "   (data read from internal table)");
    Write_Record(lu, " ");
  }
  // The overrides go in before the pair table is printed and before any sum, so both show the same
  // parameters. They are written to the shared matrices and therefore remain in force after this
  // call, until Set_BV_Table rebuilds them.
  if (n_user_lines && user_lines != nullptr) Set_User_BV_Parameters(a, *n_user_lines, *user_lines);
  if (listing) Write_BV_Pair_Table(lu, a);

  // The summary file.
  const std::string code = file_code ? std::string(strings::Trim_Right(*file_code)) : std::string();
  const std::string summary_name = file_code ? code + "_sum.bvs" : std::string("summary.bvs");
  int su = -1;
  strings::Get_Free_Logical_Unit(su);
  // Opening is tried only with a valid unit, and status 0 means success. A failure is recorded but
  // does not stop the calculation; every later write to su depends on this flag.
  bool summary = su > 0 && system::Open_Unit(su, summary_name,
                                             {system::File_Status::Replace, system::File_Action::Write,
                                              system::File_Position::Append}) == 0;
  if (!summary) Set_Error(BV_Error, BV_Error_Message, " The summary file " + summary_name + " cannot be created");
  if (summary) {
    Write_Record(su, "  Subroutine Calc_BVS (Quellix team, version: March-2005)");
    Write_Record(su, file_code ? "  Title: Summary of Bond-Valence calculations for file: " + code + ".xtd"
                               : std::string("  Title: Summary of Bond-Valence calculations "));
    Write_Record(su, "   Atom      Coord  D_aver Sigm   Distort(x10-4)    Valence    BVSum(Sigma)");
  }

  const geometry::Coordination_Info_Type& ci = geometry::Coordination_Info;
  const BV_Parameter_Tables_Type& tables = BV_Parameter_Tables;
  // The sums over the atoms are kept in double and narrowed to float only when the indices are
  // formed.
  double g_old = 0, g_a = 0, g_b = 0, g_c = 0;
  // The loop is bounded by the vector as well, so a Num_Atoms larger than the stored list cannot
  // index past its end.
  const int n_atoms = std::min<int>(a.Num_Atoms, static_cast<int>(a.Atom.size()));
  for (int i = 0; i < n_atoms; ++i) {
    const atoms::Atom_Type& centre = a.Atom[i];
    const float q = centre.Charge;
    const float sq = Sign_Of(q);
    const int si = centre.Aux_Index[0];
    if (listing) {
      Write_Record(lu, " ");
      Write_Record(lu, " ");
      Write_Record(lu, Dash_Line);
      // The sigma in parentheses is in units of the last printed digit of the f6.3 value: 0.0123
      // gives 12.3 + 0.5, cut to 12.
      Write_Format_To_Unit(lu, "(a,a4,a,f6.3,a,i3,a)", " => Bond-valence and coordination of atom: ", Label4(centre),
                           " occupancy: ", centre.Free_Value[0], "(",
                           static_cast<int>(1000.0f * centre.Free_Value[1] + 0.5f), ")");
      Write_Record(lu, Dash_Line);
      Write_Record(lu, " ");
    }
    Bond_Sums s;
    // An atom of no listed species has no radius and no parameters: it bonds to nothing.
    const int n_neighbours = i < ci.Atom_Count && si >= 0 ? ci.Coordination_Number[i] : 0;
    for (int j = 0; j < n_neighbours; ++j) {
      const int k = ci.Neighbour_Atom(i, j);
      if (k < 0 || k >= n_atoms) continue;
      const atoms::Atom_Type& other = a.Atom[k];
      const int sk = other.Aux_Index[0];
      if (sk < 0) continue;
      const float d = ci.Neighbour_Distance(i, j);
      // A bond needs opposite charge signs and a distance within the enlarged radius sum. Radii of
      // 0.6 and 1.4 with 20 per cent tolerance accept distances up to 2.4.
      if (Sign_Of(other.Charge) == sq || d > (a.Radius[si] + a.Radius[sk]) * f) continue;
      const float sd = ci.Neighbour_Distance_Sigma(i, j);
      const float ok = other.Free_Value[0];
      // The matrices are symmetric, so the same look-up works for a cation or an anion as centre.
      // An unset pair gives d0 0 and b 0.37: at distance 2.0 its valence is only about 0.004, yet
      // the bond still counts in n and in the mean distance.
      const float d0 = tables.BV_D0(si, sk), b0 = tables.BV_B(si, sk);
      const float bv = std::exp((d0 - d) / b0);
      // The neighbour's occupancy scales its valence. With d0 1.8, b 0.37 and d 2.0 the full bond
      // gives exp(-0.541) = 0.582, and an occupancy of 0.5 leaves 0.291.
      const float v = ok * bv;
      // Error propagation from the distance alone: the derivative of s with respect to d has size
      // s/b. For v = 0.291 and a distance sigma of 0.01 it is 0.0079, listed as (8).
      const float sv = ok * bv * sd / b0;
      ++s.n;
      s.n_eff += ok;
      s.sd += d;
      s.sd2 += d * d;
      s.ssd2 += sd * sd;
      s.bvs += v;
      s.ss2 += v * v;
      s.sss2 += sv * sv;
      s.last_species = sk;
      if (listing)
        Write_Format_To_Unit(lu, "(a,a4,a,a4,a,f8.4,a,i4,a,f6.3,a,i3,a)", " (", Label4(centre), ")-(", Label4(other),
                             ") :", d, "(", Nearest(10000.0f * sd), ")  ", v, "(", Nearest(1000.0f * sv), ")");
    }
    // An atom without accepted bonds leaves here, before the divisions by n. It adds nothing to
    // the instability sums but is still counted in the divisors Num_Atoms and N_Atoms_UCell.
    if (s.n == 0) {
      if (listing) {
        Write_Record(lu, " => Warning!! atom: " + strings::Fit_Text(centre.Label, 20) + " is non-coordinated");
        Write_Record(lu, "     Increase the tolerance factor for ionic radii");
      }
      continue;
    }
    const float n = static_cast<float>(s.n);
    const float dav = s.sd / n;
    // Sigma of the mean distance, the root of the summed squares over n, in units of the fourth
    // decimal.
    const int sigma_d = static_cast<int>(10000.0f * std::sqrt(s.ssd2) / n + 0.5f);
    // Relative variance of the distances times 10000. For 1.9 and 2.1 the mean square is 4.01 and
    // the squared mean 4, which gives 25; equal distances give 0.
    const float distortion = ((s.sd2 / n) / (dav * dav) - 1.0f) * 10000.0f;
    const int sigma_bvs = static_cast<int>(1000.0f * std::sqrt(s.sss2) + 0.5f);
    // Bond valences are positive, so the sum is compared with the size of the charge. The sign of
    // r1 is kept: charge -2 with a sum of 1.9 gives -0.1, a deviation of 5 per cent.
    const float r1 = s.bvs - std::fabs(q);
    // A neutral centre has no valence to deviate from in per cent.
    const float dev = q != 0.0f ? 100.0f * std::fabs(r1 / q) : 0.0f;
    const float mean_s = s.bvs / n;
    // The variance is the mean square minus the squared mean. For equal bonds rounding can make it
    // slightly negative, and fabs keeps the root from becoming NaN.
    const float r2 = std::sqrt(std::fabs(s.ss2 / n - mean_s * mean_s));
    const float single = std::fabs(q) / s.n_eff;
    // The valence formula solved for d, at the valence each bond would carry if all were equal.
    // Charge 4 over six full neighbours gives 0.667, and with d0 1.8 and b 0.37 a distance of
    // 1.95. Only the last bond's species supplies the parameters, so mixed surroundings make the
    // value meaningless.
    const float dp = tables.BV_D0(si, s.last_species) - tables.BV_B(si, s.last_species) * std::log(single);
    // Each site is weighted by the atoms it places in the cell: multiplicity 4 at half occupancy
    // counts as 2. The old index below uses no weight.
    const float w = static_cast<float>(centre.Mult) * centre.Free_Value[0];
    g_old += r1 * r1;
    g_a += w * std::fabs(r1);
    g_b += w * dev;
    g_c += w * r1 * r1;
    if (listing) {
      Write_Record(lu, " ");
      Write_Format_To_Unit(lu, "(a,i5,a,f5.2,a,a4)", " Coordination number: ", s.n, "      Eff.Coor. number: ", s.n_eff,
                           "  for atom: ", Label4(centre));
      Write_Format_To_Unit(lu, "(a,f8.4,a,i4,a,f8.3,a)", " Average distance  :", dav, "(", sigma_d,
                           ")  Distortion:  ", distortion, " xE-04");
      Write_Format_To_Unit(lu, "(a,f8.4,a,f6.3)", " Predicted distance:", dp, "        Single bond-valence S=", single);
      Write_Format_To_Unit(lu, "(a,f8.3/a,f8.3,a,i3,a)", "                                      Valence: ", q,
                           "                                         Sums: ", s.bvs, "(", sigma_bvs, ")");
      Write_Format_To_Unit(lu, "(a,2f8.3/a)", " Deviation from the Valence Sum Rule (r1,%dev):", r1, dev,
                           " {r1=Sumj(sij)-Vi, %dev=100abs(r1)/Vi} ");
      Write_Format_To_Unit(lu, "(a,f8.3/a)", " Deviation from the Equal Valence Rule    (r2):", r2,
                           " {r2=<sij-<sij>>rms}");
      if (summary)
        Write_Format_To_Unit(su, "(4x,a4,4x,f6.2,f8.4,a,i4,a,f14.3,2f12.3,a,i3,a)", Label4(centre), s.n_eff, dav, "(",
                             sigma_d, ")", distortion, q, s.bvs, "(", sigma_bvs, ")");
    }
  }

  // Global instability indices; the normalised ones need the cell content.
  const float n_a = static_cast<float>(a.Num_Atoms), n_u = a.N_Atoms_UCell;
  // Root mean square of r1, times 100: two atoms deviating by 0.1 and -0.1 give 10.
  const float gii_old = n_a > 0 ? 100.0f * std::sqrt(static_cast<float>(g_old) / n_a) : 0.0f;
  float gii_a = 0, gii_b = 0, gii_c = 0;
  // Without a positive cell content the three normalised indices stay 0 and are still printed.
  if (n_u > 0.0f) {
    gii_a = 100.0f * static_cast<float>(g_a) / n_u;
    gii_b = static_cast<float>(g_b) / n_u;
    gii_c = 100.0f * std::sqrt(static_cast<float>(g_c) / n_u);
  } else {
    Set_Error(BV_Error, BV_Error_Message,
              " N_Atoms_UCell is zero: the normalised instability indices cannot be computed");
  }

  if (listing) {
    Write_Record(lu, " ");
    for (const char* line : {" => Lines concerning predicted average distances and single",
                             "    bond-valence values, as well as the deviations from the",
                             "    Equal Valence Rule,  apply only to those central atoms",
                             "    having N coordination-atoms of the same chemical species. ",
                             "    (The term 'single bond-valence' refers to the valence value",
                             "    of a single bond for a regular polyhedron, so S=Valence/N)"})
      Write_Record(lu, line);
    Write_Record(lu, " ");
    Write_Record(lu, " ");
    for (const char* line :
         {" => The Old Global Instability Index (GII) is calculated with the atoms of the asymetric unit (Num_Atoms).",
          "    The normalized GII(a,b,c) below are calculated using the sum over asymmetric unit but multiplying ",
          "    differences by the multiplicity of the site. N_Atoms_UCell is the total number of atoms in the ",
          "    conventional unit cell. In all cases the result of the different expressions is multiplied by 100.0"})
      Write_Record(lu, line);
    Write_Record(lu, " ");
  }
  struct Index_Line {
    const char* head;
    float value;
    const char* tail;
  };
  // The same four lines go to the listing and to the summary, so their wording and values cannot
  // differ.
  const Index_Line lines[] = {
      {" =>  Old Global Instability Index (  GII=SQRT{SUM{|BVS-abs(q)|^2}/Num_Atoms} ) =", gii_old, " /100"},
      {" =>  Normalized   GII(a)=       SUM {|BVS-abs(q)|  *mult}       /N_Atoms_UCell =", gii_a, " /100"},
      {" =>  Normalized   GII(b)=       SUM {|BVS-abs(q)|  *mult/abs(q)}/N_Atoms_UCell =", gii_b, " %"},
      {" =>  Normalized   GII(c)= SQRT{ SUM {|BVS-abs(q)|^2*mult}       /N_Atoms_UCell}=", gii_c, " /100"},
  };
  for (const Index_Line& line : lines) {
    if (listing) Write_Format_To_Unit(lu, "(a,f7.2,a)", line.head, line.value, line.tail);
    if (summary) Write_Format_To_Unit(su, "(a,f7.2,a)", line.head, line.value, line.tail);
  }
  // Only the unit opened here is closed; the listing unit stays open for the caller.
  if (summary) {
    system::Flush_Unit(su);
    system::Close_Unit(su);
  }
}

}  // namespace quellix::bondvalence
