// Headings, operator blocks, labels and triangles of the distance listings.
#include "geometry/listing_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "math/trigonometry.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::geometry {
namespace {
constexpr std::string_view Distance_Rule = "    -------------------------------------------------------------------";
constexpr std::string_view Angle_Rule = "   -------------------------------------------------------";
}  // namespace

void Write_Distance_Heading(int unit, float dmax, std::string_view label, const Vec3f& xo,
                            std::string_view column_heading) {
  using system::Write_Record;
  Write_Record(unit, "");
  Write_Record(unit, "");
  Write_Record(unit, Distance_Rule);
  system::Write_Format_To_Unit(unit, "(a,f8.4,a,a,3f8.4)", "    Distances less than", dmax, "  to atom: ", label, xo[0],
                               xo[1], xo[2]);
  Write_Record(unit, Distance_Rule);
  for (int k = 0; k < 4; ++k) Write_Record(unit, "");
  Write_Record(unit, column_heading);
  Write_Record(unit, "");
  Write_Record(unit, "");
}

void Write_Inversion_Operators(int unit, const spacegroups::Spg_Type& spg) {
  system::Write_Record(unit, " => Symmetry operators combined with inversion centre:");
  const int m = spg.Num_Reduced_Ops;
  std::vector<std::string> lines(1, std::string(80, ' '));
  // Here s counts operators from 1, hence the s - 1 below. The second bound ends the block early
  // when fewer texts are stored.
  for (int s = m + 1; s <= 2 * m && s <= static_cast<int>(spg.Operator_Texts.size()); ++s) {
    const std::string text =
        system::Write_Format("(a,i2,a,a)", " => SYMM(", s, "): ", strings::Trim_Right(spg.Operator_Texts[s - 1]));
    // Odd numbers fill the left half and even ones the right, which also opens the next line. With
    // m = 4, operators 5 and 6 share a line, 7 and 8 the next, and a blank line is left at the
    // end. With m = 1, operator 2 stands alone on the right.
    if (s % 2 == 1) {
      lines.back().replace(0, 34, strings::Fit_Text(text, 34));
    } else {
      lines.back().replace(35, 35, strings::Fit_Text(text, 35));
      lines.emplace_back(80, ' ');
    }
  }
  // With m = 24 the operators fill 12 lines, so the limit drops just the closing blank one.
  const std::size_t n = std::min<std::size_t>(lines.size(), 12);
  for (std::size_t k = 0; k < n; ++k) system::Write_Record(unit, lines[k]);
}

void Write_Angle_Heading(int unit, std::string_view label, const Vec3f& xo) {
  using system::Write_Record;
  Write_Record(unit, "");
  Write_Record(unit, "");
  Write_Record(unit, Angle_Rule);
  system::Write_Format_To_Unit(unit, "(a,a,3f8.4)", "   -  Angles around atom: ", label, xo[0], xo[1], xo[2]);
  Write_Record(unit, Angle_Rule);
  Write_Record(unit, "");
}

std::string Aligned_Label(std::string_view label) {
  const std::string_view head = label.substr(0, std::min<std::size_t>(label.size(), 6));
  const int n = strings::Len_Trim(head);
  // Five characters and one blank fill the six columns exactly. "O" becomes two blanks, O and
  // three blanks; an empty label gives six blanks.
  std::string text(n <= 1 ? 2 : n <= 5 ? 1 : 0, ' ');
  text.append(head);
  return strings::Fit_Text(text, 6);
}

void Triangle_Angles(float d12, float d23, float d13, float& at_centre, float& at_q, float& at_p) {
  // This is the cosine rule divided through by the adjacent sides, so no side may be zero. Sides
  // 3, 4 and 5 give 0.5 * (0.75 + 1.3333 - 2.0833) = 0, which is 90 degrees at the centre, then
  // 36.87 at q.
  at_centre = math::Arccos_Deg(0.5f * (d12 / d23 + d23 / d12 - d13 * d13 / (d12 * d23)));
  at_q = math::Arccos_Deg(0.5f * (d13 / d23 + d23 / d13 - d12 * d12 / (d13 * d23)));
  // Taken as the remainder, 53.13 in that example, so the three angles add up to 180 apart from
  // rounding.
  at_p = 180.0f - at_centre - at_q;
}

}  // namespace quellix::geometry
