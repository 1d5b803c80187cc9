// The CIF geometry blocks.
#include "geometry/cif_geometry.h"

#include <algorithm>
#include <cmath>

#include "strings/fixed_text.h"
#include "strings/value_sigma_format.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::geometry {
namespace {

using strings::Fit_Text;
using strings::Trim_Right;
using system::Write_Record;

constexpr std::string_view Banner_Rule =
    "#=============================================================================#";

std::string Quoted(std::string_view text) {
  std::string q(1, '\'');
  q.append(text);
  q.push_back('\'');
  return q;
}

// The fixed width of 12 keeps the fields that follow in the same column from one entry to the
// next.
std::string Value_Text(float value, float sigma) { return Fit_Text(strings::Format_Value_Sigma(value, sigma, 20), 12); }

}  // namespace

// Operators are numbered from 1 and each translation digit is offset by 5: k = 2 with t = (1, 0,
// -1) gives "   3_654". Rounded components from -5 to 4 fit the single digit.
std::string Cif_Site_Symmetry(int k, const Vec3f& t) {
  return Fit_Text(
      system::Write_Format("(a,i3,a,3i1)", " ", k + 1, "_", static_cast<int>(std::lround(t[0])) + 5,
                           static_cast<int>(std::lround(t[1])) + 5, static_cast<int>(std::lround(t[2])) + 5),
      12);
}

// Has to come before any Add call of the same block, because it empties the entry lists and sets
// the unit that Write_Cif_Geometry_Loops writes to later.
void Write_Cif_Geometry_Header(Cif_Geometry_Type& cif, int unit, const spacegroups::Spg_Type& spg) {
  cif = Cif_Geometry_Type{};
  cif.Unit = unit;
  Write_Record(unit, " ");
  Write_Record(unit, Banner_Rule);
  Write_Record(unit, "#                      UNIT CELL INFORMATION                                  #");
  Write_Record(unit, Banner_Rule);
  // Fitting first cuts the text to its field, and trimming then removes the padding. In the two
  // symbol items below this keeps blanks from standing before the closing quote.
  Write_Record(unit,
               "_symmetry_cell_setting                " + std::string(Trim_Right(Fit_Text(spg.Crystal_System, 12))));
  Write_Record(unit,
               "_symmetry_space_group_name_H-M       '" + std::string(Trim_Right(Fit_Text(spg.HM_Symbol, 20))) + "'");
  Write_Record(unit,
               "_symmetry_space_group_name_Hall      '" + std::string(Trim_Right(Fit_Text(spg.Hall_Symbol, 16))) + "'");
  Write_Record(unit, " ");
  Write_Record(unit, "loop_");
  Write_Record(unit, "    _symmetry_equiv_pos_as_xyz   #<--must include 'x,y,z'");
  // A negative multiplicity is raised to 0 before the cast, which would otherwise turn it into a
  // huge unsigned count. Multiplicity 8 with 6 operator texts writes 6 lines.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(spg.Multiplicity, 0)), spg.Operator_Texts.size());
  for (std::size_t k = 0; k < n; ++k) Write_Record(unit, Quoted(Trim_Right(spg.Operator_Texts[k])));
  Write_Record(unit, " ");
  Write_Record(unit, Banner_Rule);
  Write_Record(unit, "#                       MOLECULAR GEOMETRY                                    #");
  Write_Record(unit, Banner_Rule);
}

// Only the neighbour gets a symmetry code, as the centre is taken where it stands. The fields
// follow the order of the bond items in Write_Cif_Geometry_Loops, so a change to one needs the
// same change in the other. The final "?" is the value of the publication flag.
void Add_Cif_Bond(Cif_Geometry_Type& cif, std::string_view centre, std::string_view neighbour, float d, float sd,
                  int op, const Vec3f& t) {
  cif.Bonds.push_back(Fit_Text(centre, 4) + "  " + Fit_Text(neighbour, 4) + " " + Value_Text(d, sd) +
                      Cif_Site_Symmetry(op, t) + " ?");
}

void Add_Cif_Angle(Cif_Geometry_Type& cif, std::string_view label_p, std::string_view centre, std::string_view label_q,
                   float angle, float sigma, int op_p, const Vec3f& t_p, int op_q, const Vec3f& t_q) {
  // Written as a negation so that an angle that is not a number is dropped too. Exactly 45 degrees
  // is also left out.
  if (!(angle > 45.0f)) return;
  // The centre stands second and has no code, so the two codes belong to the first and third
  // atoms, as in the angle loop's items.
  const std::string entry = Fit_Text(label_p, 4) + " " + Fit_Text(centre, 4) + " " + Fit_Text(label_q, 6) +
                            Value_Text(angle, sigma) + " " + std::string(Trim_Right(Cif_Site_Symmetry(op_p, t_p))) +
                            " " + Cif_Site_Symmetry(op_q, t_q) + " ?";
  cif.Angles.emplace_back(Trim_Right(entry));
}

// Called once all entries are in; it leaves them in place, so a second call would write them
// again.
void Write_Cif_Geometry_Loops(const Cif_Geometry_Type& cif) {
  const int u = cif.Unit;
  // An empty list writes nothing at all, since a CIF loop must have at least one row of values.
  if (!cif.Bonds.empty()) {
    for (const char* line : {"loop_", "   _geom_bond_atom_site_label_1", "   _geom_bond_atom_site_label_2",
                             "   _geom_bond_distance", "   _geom_bond_site_symmetry_2", "   _geom_bond_publ_flag"})
      Write_Record(u, line);
    for (const std::string& e : cif.Bonds) Write_Record(u, Trim_Right(e));
  }
  if (!cif.Angles.empty()) {
    Write_Record(u, "");
    for (const char* line : {"loop_", "   _geom_angle_atom_site_label_1", "   _geom_angle_atom_site_label_2",
                             "   _geom_angle_atom_site_label_3", "   _geom_angle", "   _geom_angle_site_symmetry_1",
                             "   _geom_angle_site_symmetry_3", "   _geom_angle_publ_flag"})
      Write_Record(u, line);
    for (const std::string& e : cif.Angles) Write_Record(u, e);
  }
}

}  // namespace quellix::geometry
