// Cubic harmonics and the harmonics allowed by the cubic point groups.
#include "harmonics/cubic_harmonics.h"

#include <string>

#include "harmonics/cubic_harmonic_rows.h"
#include "harmonics/spherical_harmonics.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace quellix::harmonics {
namespace {

// The row of K_lj, or nullptr for an order without cubic harmonics.
const Cubic_Harmonic_Row* Find_Row(int l, int j) {
  // Relies on the rows being sorted by l, then j: the first match is j = 1 and a second harmonic
  // can only be the next row. For l = 6, j = 2 takes that next row; for l = 4, which has one
  // harmonic, j is ignored.
  for (std::size_t i = 0; i < Cubic_Harmonic_Rows.size(); ++i) {
    if (Cubic_Harmonic_Rows[i].l != l) continue;
    const bool has_second = i + 1 < Cubic_Harmonic_Rows.size() && Cubic_Harmonic_Rows[i + 1].l == l;
    return has_second && j != 1 ? &Cubic_Harmonic_Rows[i + 1] : &Cubic_Harmonic_Rows[i];
  }
  return nullptr;
}

// Sum of coefficient * harmonic over the row's terms, in single precision.
template <class Harmonic>
float Sum_Terms(const Cubic_Harmonic_Row& row, Harmonic harmonic) {
  float sum = 0.0f;
  for (int t = 0; t < row.term_count; ++t) {
    const Cubic_Harmonic_Term& term = row.terms[t];
    // The table's part goes straight through as the harmonic's p argument, where a positive value
    // selects the cosine and any other the sine.
    sum += term.coefficient * harmonic(row.l, term.m, term.part);
  }
  return sum;
}

// The count of allowed harmonics in words, as the listing writes it.
std::string_view Count_Word(int n) {
  // These cases must cover each count in Cubic_Group_Rows; another count would leave the number
  // out of the listing's second line.
  switch (n) {
    case 5: return "Five";
    case 6: return "Six";
    case 7: return "Seven";
    case 8: return "Eight";
    case 11: return "Eleven";
    default: return "";
  }
}

}  // namespace

float Get_Cubic_Harmonic(int l, int j, const Vec3f& v) {
  const Cubic_Harmonic_Row* row = Find_Row(l, j);
  if (row == nullptr) return 0.0f;
  return Sum_Terms(*row, [&](int ll, int m, int p) { return Get_Real_Spherical_Harmonic(ll, m, p, v); });
}

float Get_Cubic_Harmonic_Angles(int l, int j, float theta, float phi) {
  // The table itself continues to order 20, so l = 12 gives 0 here while Get_Cubic_Harmonic still
  // evaluates it.
  if (l > 10) return 0.0f;
  const Cubic_Harmonic_Row* row = Find_Row(l, j);
  if (row == nullptr) return 0.0f;
  return Sum_Terms(*row,
                   [&](int ll, int m, int p) { return Get_Real_Spherical_Harmonic_Angles(ll, m, p, theta, phi); });
}

void pikout_lj_cubic(std::string_view group, std::vector<Cubic_Pair>& list, int& n, std::optional<int> unit) {
  Reset_Harmonics_Error();
  for (const Cubic_Group_Row& row : Cubic_Group_Rows) {
    if (!strings::Equal_Trimmed(group, row.symbol)) continue;
    n = row.count;
    // The list grows but is not shrunk, so callers must go by n and not by its size: with 20
    // entries and n = 5, entries 5 to 19 keep their old contents.
    if (list.size() < static_cast<std::size_t>(n)) list.resize(n);
    for (int i = 0; i < n; ++i) list[i] = row.pairs[i];
    if (unit && *unit > 0) {
      const std::string title = std::string(" => Allowed cubic harmonics for point group < ") +
                                std::string(row.schoenflies) + ", " + std::string(row.symbol) + " >";
      const std::string count = std::string(" => ") + std::string(Count_Word(n)) + " coefficients";
      // The pairs are flattened to l, j, l, j, ... because the format takes its integers one after
      // another, two for each bracket.
      std::vector<int> values;
      values.reserve(2 * static_cast<std::size_t>(n));
      for (int i = 0; i < n; ++i) {
        values.push_back(row.pairs[i][0]);
        values.push_back(row.pairs[i][1]);
      }
      system::Write_Format_To_Unit(*unit, "(a)", title);
      system::Write_Format_To_Unit(*unit, "(a)", count);
      // The repeat count of 11 equals the capacity of row.pairs, so the whole list fits on one
      // line. The colon stops the output once the values run out, which avoids empty brackets; the
      // pair 4, 1 appears as (  4  1).
      system::Write_Format_To_Unit(*unit, "(11('  (',2i3,')',:))", values);
    }
    return;
  }
  // Reached only when no symbol matched, since a match returns from inside the loop.
  Set_Error(Harmonics_Error_State.Flag, Harmonics_Error_State.Message,
            " Wrong cubic point group passed to subroutine: pikout_lj_cubic ");
}

}  // namespace quellix::harmonics
