// The distance and angle listing with standard uncertainties, with the restraint help file and
// the CIF geometry blocks.
#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "geometry/basic_measures.h"
#include "geometry/cif_geometry.h"
#include "geometry/coordination.h"
#include "geometry/distance_listings.h"
#include "geometry/geometry_error.h"
#include "geometry/listing_layout.h"
#include "geometry/neighbour_search.h"
#include "geometry/restraint_file.h"
#include "geometry/uncertainties.h"
#include "math/trigonometry.h"
#include "metrics/frames.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "strings/value_sigma_format.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::geometry {
namespace {

using strings::Fit_Text;
using system::Write_Format_To_Unit;
using system::Write_Record;

// Four records per pair of neighbours: three angles with the vertex label in the middle, then both
// positions. The call must supply its 20 arguments in this order: three labels and a value text,
// three times over, then a label and three coordinates, twice.
constexpr std::string_view Angle_Lines_Format =
    "(\"    (\",a,\")-(\",a,\")-(\",a,\"):\",a12/\"    (\",a,\")-(\",a,\")-(\",a,\"):\",a12/"
    "\"    (\",a,\")-(\",a,\")-(\",a,\"):\",a12/\"         (\",a,\") :\",3f9.5,\"  (\",a,\") :\",3f9.5)";

std::string Value_Text(float value, float sigma, std::size_t width) {
  return Fit_Text(strings::Format_Value_Sigma(value, sigma, 20), width);
}

// A neighbour of the current centre as the angle part needs it.
struct Neighbour_Entry {
  // Fractional position as the search found it, lattice translation included, so differences
  // between two entries are true separations.
  Vec3f Position{};
  // Uncertainties of the listed atom's coordinates, taken over for each image of it.
  Vec3f Sigma{};
};

}  // namespace

// Each atom is handled in two steps. The search fills row i of Coordination_Info and, in parallel,
// table, writing every distance as it is found. The angle loops then read both by the same index,
// so entry p of table and column p of row i must always describe the same neighbour.
void List_Distances_Angles_Restraints(float Max_Distance, float Angle_Distance, const metrics::Cell_Type& cell,
                                      const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms,
                                      std::optional<int> Listing_Unit, std::optional<int> Restraint_Unit,
                                      std::optional<int> Cif_Unit, std::optional<std::string> Restraint_File,
                                      std::optional<float> Restraint_Max_Distance,
                                      std::optional<float> Restraint_Min_Angle) {
  const float restraint_distance = Restraint_Max_Distance.value_or(Max_Distance);
  const float min_angle = Restraint_Min_Angle.value_or(45.0f);
  // The error flag stays set until it is reset, and the test after the allocation reads it: a
  // failure left by an earlier call would otherwise end this one at once.
  Reset_Error_Geometry();
  // The smaller of the stated count and the stored length, so that no index runs past the atoms
  // present.
  const int n = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  int capacity = 0;
  Allocate_Coordination_Info(std::max(n, 0), spg.Multiplicity, Max_Distance, capacity);
  if (Err_Geometry) return;
  Coordination_Info_Type& info = Coordination_Info;
  std::array<Mat3f, 6> derivatives{};
  // These depend on the cell alone, so one set serves both the centre-neighbour distances and the
  // neighbour-neighbour sides of the triangles.
  metrics::Get_Orth_Matrix_Derivatives(cell, derivatives, "A");

  const bool listing = Listing_Unit.has_value() && *Listing_Unit > 0;
  const int lun = listing ? *Listing_Unit : 0;
  const bool angles = Angle_Distance > 0.001f;
  Restraint_File_Type restraints;
  if (Restraint_Unit.has_value()) {
    Open_Restraint_File(restraints, *Restraint_Unit, Restraint_File.value_or(""), spg);
    // This test comes before the CIF header and the first heading, so a restraint file that did
    // not open leaves both of those units untouched.
    if (!restraints.Open) return;
  }
  Cif_Geometry_Type cif;
  if (Cif_Unit.has_value()) Write_Cif_Geometry_Header(cif, *Cif_Unit, spg);

  Neighbour_Search search;
  // The sources must be set before the grid is prepared, since it is built from them. All
  // operators of the group are used and Centrings keeps its single null vector, so the translation
  // of a found image is a whole-number lattice shift here.
  Set_Operator_Images(search, atoms, spg, spg.Multiplicity);
  if (!Prepare_Neighbour_Search(search, cell, Max_Distance)) return;

  std::vector<std::string> aligned(n);
  for (int j = 0; j < n; ++j) aligned[j] = Aligned_Label(atoms.Atom[j].Label);
  std::vector<Neighbour_Entry> table;
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Type& centre = atoms.Atom[i];
    const std::string& label = aligned[i];
    const Vec3f& xo = centre.X;
    if (listing)
      Write_Distance_Heading(
          lun, Max_Distance, label, xo,
          " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.");
    table.clear();
    int m = 0;
    // The callback can only tell the search to stop; these two flags carry the reason out to the
    // code after it.
    bool overflow = false;
    bool out_of_memory = false;
    // The candidate list, the duplicate store and table all grow during the search, so memory can
    // run out in any of them. The catch turns that into the module's error state.
    try {
      Search_Around(search, xo, [&](const Found_Image& f) {
        // Tested before anything is stored, so exactly capacity neighbours fit: with room for 3,
        // the fourth accepted image stops the search and columns 0 to 2 stay filled.
        if (m >= capacity) {
          overflow = true;
          return false;
        }
        const int j = f.Candidate->Atom;
        const int k = f.Candidate->Operator;
        const atoms::Atom_Type& other = atoms.Atom[j];
        float d = 0, sd = 0;
        Calc_Distance_Sigma(cell, derivatives, xo, f.Position, centre.X_Std, other.X_Std, d, sd);
        info.Neighbour_Atom(i, m) = j;
        info.Neighbour_Operator(i, m) = k;
        info.Neighbour_Distance(i, m) = d;
        info.Neighbour_Distance_Sigma(i, m) = sd;
        info.Neighbour_Translation(i, m) = f.Translation;
        table.push_back({f.Position, other.X_Std});
        ++m;
        if (listing) {
          const std::string t = Fit_Text(strings::Write_Signed_Fraction_Vector(f.Translation), 40);
          const std::string op_text = k < static_cast<int>(spg.Operator_Texts.size())
                                          ? std::string(strings::Trim_Right(spg.Operator_Texts[k]))
                                          : "";
          // Atoms and operators are numbered from 1 in the listing but from 0 in
          // Coordination_Info. The t85 puts the operator text in a fixed column, whatever the
          // width of the fields before it.
          Write_Format_To_Unit(lun, "(a,3i4,a,a,a,a,a,a12,3F8.4,a,t85,a)", " ", i + 1, j + 1, k + 1, "  (", label,
                               ")-(", aligned[j], "):", Value_Text(d, sd, 12), f.Position[0], f.Position[1],
                               f.Position[2], "  " + t, op_text);
        }
        // This limit can only narrow the choice: images beyond Max_Distance never reach this
        // point, so a larger restraint distance adds nothing.
        if (restraints.Open && d <= restraint_distance)
          Add_Distance_Restraint(restraints, centre.Label, {other.Label, k, f.Translation, d, sd});
        if (Cif_Unit.has_value()) Add_Cif_Bond(cif, centre.Label, other.Label, d, sd, k, f.Translation);
        return true;
      });
    } catch (const std::bad_alloc&) {
      out_of_memory = true;
    }
    // The call ends at the first atom that fails. Its Coordination_Number is not set by this call,
    // while the rows of earlier atoms and the lines already listed remain.
    if (overflow || out_of_memory) {
      const std::string message = (out_of_memory ? " => Not enough memory for the distances around atom: "
                                                 : " => Too many distances around atom: ") +
                                  label;
      Abandon_Restraint_File(restraints, message);
      Set_Error_Geometry(message);
      return;
    }
    info.Coordination_Number[i] = m;
    if (!angles) continue;
    if (restraints.Open) Write_Angle_Restraint_Heading(restraints, centre.Label);
    if (listing) Write_Angle_Heading(lun, label, xo);
    for (int p = 0; p < m; ++p) {
      const float d12 = info.Neighbour_Distance(i, p), s12 = info.Neighbour_Distance_Sigma(i, p);
      // Neighbours come in the order of atom, operator and translation, not of distance, so a long
      // one is skipped and the loop goes on; a nearer one may follow.
      if (d12 < 0.001f || d12 > Angle_Distance) continue;
      // Starting at p + 1 takes each pair once: 4 neighbours give 6 pairs.
      for (int q = p + 1; q < m; ++q) {
        const float d23 = info.Neighbour_Distance(i, q), s23 = info.Neighbour_Distance_Sigma(i, q);
        if (d23 < 0.001f || d23 > Angle_Distance) continue;
        const Neighbour_Entry& np = table[p];
        const Neighbour_Entry& nq = table[q];
        // Two neighbours on one place make no triangle (the distance routine would report it).
        if (Calc_Distance_Cell(np.Position, nq.Position, cell) < 0.0001f) continue;
        float d13 = 0, s13 = 0;
        Calc_Distance_Sigma(cell, derivatives, np.Position, nq.Position, np.Sigma, nq.Sigma, d13, s13);
        float ai = 0, aq = 0, ap = 0;
        // The results come back in the order centre, q, p. All three sides are divisors here and
        // in the uncertainties below, which is why short sides and coinciding neighbours were
        // skipped above.
        Triangle_Angles(d12, d23, d13, ai, aq, ap);
        // Takes a sum of squares in radians squared, and returns its root in degrees.
        auto degrees = [](float x) { return static_cast<float>(std::sqrt(x) * math::Degrees_Per_Radian); };
        auto sq = [](float x) { return x * x; };
        // The side opposite the angle enters as its uncertainty times its length over the product
        // of the adjacent sides, and the adjacent sides enter by their relative uncertainties.
        // With d12 = d23 = 2, d13 = 2.828 and every uncertainty 0.01, the terms are 0.00005 +
        // 0.000025 + 0.000025 = 0.0001, so 0.01 radian or about 0.57 degrees.
        const float si = degrees(sq(s13 * d13 / (d12 * d23)) + sq(s12 / d12) + sq(s23 / d23));
        const float sq_ = degrees(sq(s12 * d12 / (d23 * d13)) + sq(s13 / d13) + sq(s23 / d23));
        const float sp = degrees(sq(s23 * d23 / (d12 * d13)) + sq(s12 / d12) + sq(s13 / d13));
        const int jp = info.Neighbour_Atom(i, p), jq = info.Neighbour_Atom(i, q);
        const std::string& lp = aligned[jp];
        const std::string& lq = aligned[jq];
        if (listing) {
          Write_Record(lun, "");
          Write_Record(lun, "     Atm-1   Atm-2   Atm-3           " +
                                Fit_Text(" d12 =" + Value_Text(d12, s12, 20), 21) +
                                Fit_Text("  d23 =" + Value_Text(d23, s23, 20), 21) +
                                Fit_Text("   d13 =" + Value_Text(d13, s13, 20), 21));
          Write_Format_To_Unit(lun, Angle_Lines_Format, lp, label, lq, Value_Text(ai, si, 12), label, lq, lp,
                               Value_Text(aq, sq_, 12), label, lp, lq, Value_Text(ap, sp, 12), lp, np.Position[0],
                               np.Position[1], np.Position[2], lq, nq.Position[0], nq.Position[1], nq.Position[2]);
        }
        const Vec3f tp = info.Neighbour_Translation(i, p), tq = info.Neighbour_Translation(i, q);
        const int kp = info.Neighbour_Operator(i, p), kq = info.Neighbour_Operator(i, q);
        if (restraints.Open)
          Add_Angle_Restraints(restraints, centre.Label, {lp, kp, tp, d12, s12}, {lq, kq, tq, d23, s23}, {ai, aq, ap},
                               {si, sq_, sp}, min_angle);
        // Only the angle at the centre goes to the CIF, while the restraints are handed all three.
        if (Cif_Unit.has_value()) Add_Cif_Angle(cif, lp, label, lq, ai, si, kp, tp, kq, tq);
      }
    }
  }
  Finish_Restraint_File(restraints);
  // Reached only when every atom has been finished; a stop at an overfull atom returns before the
  // loops are written.
  if (Cif_Unit.has_value()) Write_Cif_Geometry_Loops(cif);
}

}  // namespace quellix::geometry
