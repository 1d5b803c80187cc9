/*
 * Formats the magnetic setup and the moments of every atom image inside the scene box as text
 * lines, which can then be written to a unit. The symmetry comes first, then for each atom its
 * images, the cells that put an image in the box, and the moment of each Fourier line followed by
 * their sum. Nothing is cached, so each call reflects the present scene; hidden atoms are listed
 * too.
 */
#include "moment_list.h"

#include <cmath>

#include "magnetic.h"
#include "scene_geometry.h"
#include "scene_model.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace orrimex {

namespace qs = quellix::strings;
using quellix::system::Write_Format;

std::vector<std::string> Moment_List_Lines() {
  std::vector<std::string> lines;
  if (Scene_Mag_Atoms.empty()) {
    lines.emplace_back("No moments found");
    return lines;
  }
  if (Magnetic_Setup) lines.push_back(std::string(" Magnetic lattice type : ") + Magnetic_Setup->lattice_symbol);
  lines.emplace_back(" ");
  if (Magnetic_Setup && !Magnetic_Setup->propagation_vectors.empty()) {
    lines.emplace_back(" Magnetic k-vectors :");
    for (const auto& k : Magnetic_Setup->propagation_vectors)
      lines.push_back(Write_Format("(3f8.3)", k[0], k[1], k[2]));
  }
  lines.emplace_back(" ");
  if (Magnetic_Setup && !Magnetic_Setup->symmetry_operator_texts.empty() &&
      !Magnetic_Setup->magnetic_operator_texts.empty()) {
    lines.emplace_back(" Symmetry operations :");
    const auto& m = *Magnetic_Setup;
    for (std::size_t s = 0; s < m.symmetry_operator_texts.size(); ++s) {
      lines.push_back("SYMM " + qs::Fit_Text(m.symmetry_operator_texts[s], 80));
      if (s < m.magnetic_operator_texts.size())
        for (const auto& t : m.magnetic_operator_texts[s]) lines.push_back(qs::Fit_Text(t, 80));
    }
  }
  lines.emplace_back(" ");
  // The scan below dereferences the box, so a default one is set in the scene if there is none.
  // The early return for an empty scene leaves the box untouched.
  if (!Scene_Box) Set_Default_Box();
  const auto& box = *Scene_Box;
  const std::string blanks30(30, ' '), blanks46(46, ' '), blanks56(56, ' ');
  for (const auto& atom : Scene_Mag_Atoms) {
    lines.push_back("Atom : " + qs::Fit_Text(atom.label, 10) + qs::Fit_Text(atom.species, 2));
    lines.push_back(std::string(84, '-'));
    lines.emplace_back("        x        y        z        Translation    k MSYM     m(a)     m(b)     m(c)     Mtot");
    for (int c = 1; c <= static_cast<int>(atom.images.size()); ++c) {
      const Vec3f& p = atom.images[c - 1];
      lines.push_back(Write_Format("(3f9.3)", p[0], p[1], p[2]));
      // The range is one cell wider on each side than the truncated limits, and Point_In_Box makes
      // the actual choice. With limits truncated to 0 and 1, i runs from -1 to 2. An image with no
      // cell in the box still has its position line.
      for (int i = Truncate_Limit(box[0]) - 1; i <= Truncate_Limit(box[1]) + 1; ++i)
        for (int j = Truncate_Limit(box[2]) - 1; j <= Truncate_Limit(box[3]) + 1; ++j)
          for (int k = Truncate_Limit(box[4]) - 1; k <= Truncate_Limit(box[5]) + 1; ++k) {
            if (!Point_In_Box({p[0] + float(i), p[1] + float(j), p[2] + float(k)})) continue;
            lines.push_back(blanks30 +
                            qs::Fit_Text(Write_Format("(a,i4,a,i4,a,i4,a)", "(", i, ",", j, ",", k, ")"), 80));
            Vec3f total{0, 0, 0};
            for (int l = 1; l <= static_cast<int>(atom.fourier.size()); ++l) {
              const auto& line = atom.fourier[l - 1];
              const Vec3f m = Compute_Image_Moment(atom, c, {i, j, k}, l);
              for (int e = 0; e < 3; ++e) total[e] += m[e];
              lines.push_back(blanks46 +
                              Write_Format("(2i5,3f9.3)", line.k_index, line.operator_set, m[0], m[1], m[2]));
            }
            // The 56 blanks equal the 46 before a moment line plus its two five-wide integers, so
            // the rule and the totals sit under the moment columns.
            lines.push_back(blanks56 + std::string(36, '-'));
            // The length needs Cartesian components because crystal axes may be oblique: for unit
            // axes at 120 degrees, (1, 1, 0) has length 1, not 1.414. The printed components stay
            // along the crystal axes.
            const Vec3f cart = Moment_To_Cartesian(total);
            const float length = std::sqrt(cart[0] * cart[0] + cart[1] * cart[1] + cart[2] * cart[2]);
            lines.push_back(blanks56 + Write_Format("(4f9.3)", total[0], total[1], total[2], length));
          }
    }
  }
  return lines;
}

void Write_Moment_List(int unit) {
  for (const auto& l : Moment_List_Lines()) quellix::system::Write_Record(unit, l);
}

}  // namespace orrimex
