// Distance and angle listings without standard uncertainties.
#include "geometry/distance_listings.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>
#include <vector>

#include "geometry/basic_measures.h"
#include "geometry/coordination.h"
#include "geometry/geometry_error.h"
#include "geometry/listing_layout.h"
#include "geometry/neighbour_search.h"
#include "strings/fixed_text.h"
#include "strings/fractions.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::geometry {
namespace {

using system::Write_Format_To_Unit;
using system::Write_Record;

// The angle lines of one pair of neighbours: three angles and the two neighbour positions.
constexpr std::string_view Angle_Lines_Format =
    "(\"    (\",a,\")-(\",a,\")-(\",a,\"):\",f8.3/\"    (\",a,\")-(\",a,\")-(\",a,\"):\",f8.3/"
    "\"    (\",a,\")-(\",a,\")-(\",a,\"):\",f8.3/\"         (\",a,\") :\",3f8.4,\"  (\",a,\") :\",3f8.4)";

// The operators of the plain search: the reduced ones, doubled by the inversion at the origin.
int Search_Operator_Count(const spacegroups::Spg_Type& spg) {
  // A centre code of 2 doubles the reduced operators: 4 become 8. The cap below keeps the count
  // within the operators the group really holds.
  const int n = spg.Centre_Code == 2 ? 2 * spg.Num_Reduced_Ops : spg.Num_Reduced_Ops;
  return std::min(n, static_cast<int>(spg.Operators.size()));
}

std::string Short_Label(const atoms::Atom_Type& atom) { return strings::Fit_Text(atom.Label, 5); }

// An operator without a stored text gives an empty string, and its distance line is still written.
std::string Operator_Text(const spacegroups::Spg_Type& spg, int k) {
  return k < static_cast<int>(spg.Operator_Texts.size()) ? std::string(strings::Trim_Right(spg.Operator_Texts[k]))
                                                         : std::string();
}

// False, with the error set, for a search that would grow beyond its bound.
bool Prepare_Search(Neighbour_Search& search, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                    const atoms::Atom_List_Type& atoms, float dmax) {
  // The images come from the reduced operators only, so the centring vectors are handed over
  // separately. Both must be in place before Prepare_Neighbour_Search. The silent searches in
  // coordination.cpp instead use all spg.Multiplicity operators.
  Set_Operator_Images(search, atoms, spg, Search_Operator_Count(spg));
  search.Centrings.assign(
      spg.Centring_Vectors.begin(),
      spg.Centring_Vectors.begin() + std::clamp(spg.Num_Centrings, 0, static_cast<int>(spg.Centring_Vectors.size())));
  return Prepare_Neighbour_Search(search, cell, dmax);
}

}  // namespace

// For each atom, first collects its whole sphere into Coordination_Info and then forms the angles
// from the stored neighbours, so distances come before angles in the listing. The record is filled
// even when nothing is listed.
void List_Distances_Angles(float Max_Distance, float Angle_Distance, const metrics::Cell_Type& cell,
                           const spacegroups::Spg_Type& spg, const atoms::Atom_List_Type& atoms,
                           std::optional<int> Listing_Unit) {
  // An error left from an earlier call would otherwise end this one at the Err_Geometry test
  // below.
  Reset_Error_Geometry();
  const int n = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  int capacity = 0;
  // For 4 atoms, 8 operators and a limit of 3.0, the capacity is the larger of 32 and trunc(7.5^3)
  // = 421. A refused distance or too large a product is reported through Err_Geometry alone.
  Allocate_Coordination_Info(std::max(n, 0), spg.Multiplicity, Max_Distance, capacity);
  if (Err_Geometry) return;
  Coordination_Info_Type& info = Coordination_Info;
  const bool listing = Listing_Unit.has_value() && *Listing_Unit > 0;
  const int lun = listing ? *Listing_Unit : 0;
  // An Angle_Distance of zero or below switches the angles off.
  const bool angles = Angle_Distance > 0.001f;

  Neighbour_Search search;
  if (!Prepare_Search(search, cell, spg, atoms, Max_Distance)) return;
  if (listing && spg.Centre_Code == 2) {
    Write_Record(lun, "");
    Write_Inversion_Operators(lun, spg);
  }
  // Runs parallel to the record's row: positions[p] belongs to neighbour p of the current atom.
  // The record keeps translations but not positions, and the p-q distances need the positions.
  std::vector<Vec3f> positions;
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Type& centre = atoms.Atom[i];
    const std::string label = Short_Label(centre);
    const Vec3f& xo = centre.X;
    if (listing)
      Write_Distance_Heading(
          lun, Max_Distance, label, xo,
          " Orig. extr. p.equiv.           Distance      x_ext   y_ext   z_ext  (tx,ty,tz)     Sym. op.");
    positions.clear();
    int m = 0;
    bool overflow = false;
    try {
      Search_Around(search, xo, [&](const Found_Image& f) {
        // Tested before storing, so exactly capacity neighbours are accepted and only one more is
        // an overflow.
        if (m >= capacity) {
          overflow = true;
          return false;
        }
        const int j = f.Candidate->Atom;
        const int k = f.Candidate->Operator;
        // Writing to a slot for the first time lengthens the row, which can throw bad_alloc; the
        // handler below turns that into the module's error state.
        info.Neighbour_Distance(i, m) = f.Distance;
        info.Neighbour_Atom(i, m) = j;
        info.Neighbour_Operator(i, m) = k;
        info.Neighbour_Translation(i, m) = f.Translation;
        positions.push_back(f.Position);
        ++m;
        if (listing) {
          const std::string t = strings::Fit_Text(strings::Write_Signed_Fraction_Vector(f.Translation), 40);
          Write_Format_To_Unit(lun, "(a,3I4,a,a,a,a,a,f9.4,a,3F8.4,a,t85,a)", " ", i + 1, j + 1, k + 1, "  (", label,
                               ")-(", Short_Label(atoms.Atom[j]), "):", f.Distance, "   ", f.Position[0], f.Position[1],
                               f.Position[2], "  " + t, Operator_Text(spg, k));
        }
        return true;
      });
    } catch (const std::bad_alloc&) {
      // Coordination_Number is set only after a complete sphere, so on this return, as on
      // overflow, this atom and those after it still have the count 0 from the allocation.
      Set_Error_Geometry(" => Not enough memory for the distances around atom: " + label);
      return;
    }
    if (overflow) {
      Set_Error_Geometry(" => Too many distances around atom: " + label);
      return;
    }
    info.Coordination_Number[i] = m;
    if (!angles) continue;
    if (listing) Write_Angle_Heading(lun, label, xo);
    // With q starting at p + 1 each pair is taken once: 4 neighbours within Angle_Distance give 6
    // pairs.
    for (int p = 0; p < m; ++p) {
      const float d12 = info.Neighbour_Distance(i, p);
      // The centre is atom 2 of the triangle, so d12 and d23 are its distances to p and q, and d13
      // closes the triangle. A neighbour closer than 0.001 lies on the centre and gives no
      // direction for an angle.
      if (d12 < 0.001f || d12 > Angle_Distance) continue;
      for (int q = p + 1; q < m; ++q) {
        const float d23 = info.Neighbour_Distance(i, q);
        if (d23 < 0.001f || d23 > Angle_Distance) continue;
        const Vec3f& xp = positions[p];
        const Vec3f& xq = positions[q];
        const std::string lp = Short_Label(atoms.Atom[info.Neighbour_Atom(i, p)]);
        const std::string lq = Short_Label(atoms.Atom[info.Neighbour_Atom(i, q)]);
        const float d13 = Calc_Distance_Cell(xp, xq, cell);
        if (d13 < 0.0001f) {
          // Two neighbours on one place make no triangle: said in the listing, no angle.
          if (listing) {
            Write_Record(lun, "");
            Write_Record(lun, "     (" + lp + ") and (" + lq + ") coincide: no angle");
          }
          continue;
        }
        float ai = 0, aq = 0, ap = 0;
        // The results are the angles at the centre, at q and at p, in that order. Three equal
        // sides give 60 degrees for each.
        Triangle_Angles(d12, d23, d13, ai, aq, ap);
        if (!listing) continue;
        Write_Record(lun, "");
        Write_Format_To_Unit(lun, "(a,f8.4,a,f8.4,a,f8.4)", "     Atm-1   Atm-2   Atm-3            d12 =", d12,
                             "  d23 =", d23, "   d13 =", d13);
        // In each label triple the middle atom is the vertex of the angle printed after it, so the
        // labels and ai, aq, ap must be reordered together.
        Write_Format_To_Unit(lun, Angle_Lines_Format, lp, label, lq, ai, label, lq, lp, aq, label, lp, lq, ap, lp,
                             xp[0], xp[1], xp[2], lq, xq[0], xq[1], xq[2]);
      }
    }
  }
}

// Lists the distances only: unlike List_Distances_Angles it leaves Coordination_Info untouched, so
// a record filled earlier survives, and it does not reset the error state at entry.
void List_Distances(int lun, float dmax, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg,
                    const atoms::Atom_List_Type& atoms) {
  const int n = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  // Has to be asked here because this path does not go through Allocate_Coordination_Info, which
  // makes the same test for the other listing.
  if (!Search_Distance_Fits(dmax)) return;
  Neighbour_Search search;
  if (!Prepare_Search(search, cell, spg, atoms, dmax)) return;
  if (spg.Centre_Code == 2) Write_Inversion_Operators(lun, spg);
  for (int i = 0; i < n; ++i) {
    const atoms::Atom_Type& centre = atoms.Atom[i];
    const std::string label = Short_Label(centre);
    Write_Distance_Heading(lun, dmax, label, centre.X,
                           " Orig. extr. p.equiv.           Distance     tx   ty   tz       x_ext   y_ext   z_ext");
    // Nothing is stored, so there is no capacity to exceed and the visitor never asks to stop.
    Search_Around(search, centre.X, [&](const Found_Image& f) {
      const int j = f.Candidate->Atom;
      const std::string t = strings::Fit_Text(strings::Write_Signed_Fraction_Vector(f.Translation), 40);
      Write_Format_To_Unit(lun, "(a,3i4,a,a,a,a,a,f10.4,a,t66,3F8.4)", " ", i + 1, j + 1, f.Candidate->Operator + 1,
                           "   (", label, ")-(", Short_Label(atoms.Atom[j]), "):", f.Distance, "  " + t, f.Position[0],
                           f.Position[1], f.Position[2]);
      return true;
    });
  }
}

}  // namespace quellix::geometry
