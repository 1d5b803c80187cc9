// Asymmetric-unit description and reflection-list table.
#include "reflections/reflection_listings.h"

#include <algorithm>
#include <climits>
#include <string>

#include "reflections/asymmetric_units.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace quellix::reflections {

using system::Write_Format_To_Unit;
using system::Write_Record;

namespace {

// Each text is a string literal, so the returned view stays valid after the call and nothing is
// allocated. The switch has no default label, so a new enumerator without a text falls through to
// the empty view at the end.
std::string_view Description_Of(Reciprocal_Unit unit) {
  switch (unit) {
    case Reciprocal_Unit::L_1: return "hkl: l >=0    hk0: h >=0    0k0: k >=0";
    case Reciprocal_Unit::L2m_b: return "hkl: k >=0, l >=0   hk0: h >=0";
    case Reciprocal_Unit::L2m_c: return "hkl: k >=0, l >=0   h0l: h >=0";
    case Reciprocal_Unit::L2m_a: return "hkl: h >=0, l >=0   hk0: k >=0";
    case Reciprocal_Unit::Lmmm: return "hkl: h >=0, k >=0, l >=0";
    case Reciprocal_Unit::L4m: return "hkl: h >=0, l >=0 with k >=0 if h =0 and k >0 if h >0";
    case Reciprocal_Unit::L4mmm: return "hkl: h >=0, k >=0, l >=0 and h >=k";
    case Reciprocal_Unit::L3: return "hkl: h+k>0, l>0    hk0: h>0, k>=0";
    case Reciprocal_Unit::L3m: return "hkl: h >=0  h >=k  and   hhl: h >=0, l >=0 ";
    case Reciprocal_Unit::L31m: return "hkl: h >=0, h >=k >0   and  h0l: h >=0, l >=0";
    case Reciprocal_Unit::L6m: return "hkl: h > 0, k > 0, l >=0   and  0kl: k >=0, l >=0 ";
    case Reciprocal_Unit::L6mmm: return "hkl: h >=0, k >=0, l >=0 with h >=k";
    case Reciprocal_Unit::Lm3: return "hkl: h > l, k > l, l >=0  and   hkk: k >=0, h >=k";
    case Reciprocal_Unit::Lm3m: return "hkl: h >=0, k >=0, l >=0 with h >=k  and k >=l";
    case Reciprocal_Unit::Unknown: break;
  }
  return {};
}

}  // namespace

void Write_Asym_Unit_Hkl(const spacegroups::Spg_Type& spg, int unit) {
  const Reciprocal_Unit which = Reciprocal_Unit_Of(spg);
  // The test comes before the first write, so a failing group leaves the output untouched. The
  // error goes into state shared by the whole module, and a successful call does not clear an
  // earlier one: callers that test the flag reset it first.
  if (which == Reciprocal_Unit::Unknown) {
    Set_Error(Reflections_Error, Reflections_Error_Message, " SpaceGroup Laue Wrong");
    return;
  }
  const std::string prefix = " [" + strings::Fit_Text(spg.Laue_Class, 5) + "]  ";
  const std::string description = strings::Fit_Text(Description_Of(which), 110);
  Write_Format_To_Unit(unit, "(a)", " => Reciprocal Asymmetric Unit ");
  Write_Format_To_Unit(unit, "(a)", "   " + prefix + description);
}

void Write_Reflection_List(const Reflection_List_Type& list, int unit, std::optional<std::string_view> mode) {
  if (mode) {
    // substr from position 0 accepts a mode shorter than three characters, even an empty one; such
    // a mode matches neither spelling and gets the X-ray title. The comparison is exact, so "Nuc"
    // is X-ray too.
    const std::string_view m = mode->substr(0, 3);
    if (m == "NUC" || m == "nuc") {
      Write_Format_To_Unit(unit, "(/,/,a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(NEUTRONS)");
      // The rule is as long as the title text after its four blanks: 51 characters here, 49 for
      // X-rays. A changed title needs its count changed too.
      Write_Format_To_Unit(unit, "(a)", std::string(4, ' ') + std::string(51, '='));
    } else {
      Write_Format_To_Unit(unit, "(/,/,a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
      Write_Format_To_Unit(unit, "(a)", std::string(4, ' ') + std::string(49, '='));
    }
  } else {
    // Without a mode the title is not preceded by the two line breaks of the other branches.
    Write_Format_To_Unit(unit, "(a)", "    LIST OF REFLECTIONS AND STRUCTURE FACTORS(X-RAYS)");
    Write_Format_To_Unit(unit, "(a)", std::string(4, ' ') + std::string(49, '='));
  }
  // Limits over every record held, beyond the count too.
  Vec3i hi{INT_MIN, INT_MIN, INT_MIN}, lo{INT_MAX, INT_MAX, INT_MAX};
  // The inverted starting values let the first record set both limits: (1,-2,3) then (0,4,3) give
  // maxima 1 4 3 and minima 0 -2 3.
  for (const Reflection_Type& r : list.Ref)
    for (int i = 0; i < 3; ++i) {
      hi[i] = std::max(hi[i], r.H[i]);
      lo[i] = std::min(lo[i], r.H[i]);
    }
  Write_Record(unit, "");
  Write_Record(unit, "   H   K   L   Mult  SinTh/Lda    |Fobs|      SFobs        |Fc|       Delta");
  Write_Record(unit, "");
  // Nref is a plain field that can disagree with Ref, as after Init_Reflection_List with a
  // negative n. The clamp keeps the indexing within Ref: Nref 10 with 4 records prints 4 rows,
  // Nref -3 none.
  const int n = std::clamp(list.Nref, 0, static_cast<int>(list.Ref.size()));
  for (int i = 0; i < n; ++i) {
    const Reflection_Type& r = list.Ref[i];
    // The last column is the signed difference Fo - Fc, computed here and not stored.
    Write_Format_To_Unit(unit, "(3i4,i5,5f12.5)", r.H[0], r.H[1], r.H[2], r.Mult, r.S, r.Fo, r.SFo, r.Fc, r.Fo - r.Fc);
  }
  Write_Record(unit, " ");
  Write_Record(unit, " ");
  // This is the stored count, not the number of rows printed.
  Write_Format_To_Unit(unit, "(a,i6)", " => Number of Reflections: ", list.Nref);
  Write_Format_To_Unit(unit, "(a,i4,3x,a,i4,3x,a,i4)", " => H_max: ", hi[0], " K_max: ", hi[1], " L_max: ", hi[2]);
  Write_Format_To_Unit(unit, "(a,i4,3x,a,i4,3x,a,i4)", " => H_min: ", lo[0], " K_min: ", lo[1], " L_min: ", lo[2]);
  Write_Record(unit, " ");
}

}  // namespace quellix::reflections
