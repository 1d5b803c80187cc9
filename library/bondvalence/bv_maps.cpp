// Bond-valence-sum and bond-valence-energy maps of a test ion over a grid of the unit cell.
#include "bondvalence/bv_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numeric>

#include "atoms/atoms_in_cell.h"
#include "bondvalence/bv_pair_tables.h"
#include "bondvalence/bv_sums.h"
#include "bondvalence/bv_tables.h"
#include "export/grid_export.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::bondvalence {

namespace {

using system::Write_Format_To_Unit;
using system::Write_Record;

void Fail(std::string_view text) { Set_Error(BV_Error, BV_Error_Message, text); }

// A charge of exactly zero counts as positive, so a neutral atom is handled like a cation: it
// repels a cation test ion and bonds to an anion.
float Sign_Of(float charge) { return charge < 0.0f ? -1.0f : 1.0f; }

// The test ion: its species, radius, key, sign and charge (of the last atom of the species).
struct Test_Ion {
  int species = -1;
  // charge comes from the atom and enters the Coulomb term with its sign. valence is the unsigned
  // number in the key and is the sum Calc_BVS_Map looks for; the two need not agree.
  float radius = 0, sign = 1, charge = 0, valence = 0;
  std::string key;
};

// One image of the expanded structure, with what the grid sums need of it.
struct Image {
  // species indexes the pair matrices, Radius and the quantum numbers, so Prepare_Map refuses an
  // image whose index is outside 0 to Num_Species - 1. occupancy is the atom's Free_Value[0]; it
  // weights the bond-valence, Morse and Coulomb terms but not the like-charge repulsion of
  // Calc_BVS_Map.
  int species = 0;
  float sign = 1, charge = 0, occupancy = 0;
  Vec3f x{};
};

// Everything both maps share: the test ion, the images of the other atoms in the cell and the
// grid geometry.
struct Map_Setup {
  Test_Ion ion;
  atoms::Atom_List_Type cell_atoms;
  std::vector<Image> images;
  Vec3f half_width{};  // fractional reach of the cut-off along a, b, c
};

// Upper-case trimmed species key of an atom, empty when it has no species.
std::string Atom_Species_Key(const BV_Atom_List_Type& a, const atoms::Atom_Type& atom) {
  // Aux_Index[0] is a zero-based index into Species. An empty key never counts as the test species
  // in Prepare_Map, so an atom with a negative index stays in the structure and is reported by the
  // check after the expansion.
  const int s = atom.Aux_Index[0];
  if (s < 0 || s >= static_cast<int>(a.Species.size())) return {};
  return std::string(strings::Trim_Right(strings::Make_Upper_Case(a.Species[s])));
}

// The valence written after the sign of a species key ("LI+1" gives 1); false when the key has
// no sign followed by a number.
bool Key_Valence(const std::string& key, float& valence) {
  // Reading starts after the sign character, so the result is a magnitude: "O-2" gives 2, not -2.
  // A key that ends in its sign, such as "LI+", is refused before a number is read.
  std::size_t sign = key.find('+');
  if (sign == std::string::npos) sign = key.find('-');
  if (sign == std::string::npos || sign + 1 >= key.size()) return false;
  std::vector<float> reals(1);
  std::vector<int> integers(1);
  int count = 0;
  strings::GETNUM(key.substr(sign + 1), reals, integers, count);
  // The error flag has to be read before it is cleared, or a failed read could pass as good.
  // Clearing it keeps the failure from staying set for later users of the string routines.
  const bool ok = !strings::String_Error_Flag && count == 1;
  strings::Reset_String_Error();
  valence = reals[0];
  return ok;
}

// Removes the test species, expands the rest to the cell and checks the species of every image.
bool Prepare_Map(const BV_Atom_List_Type& a, const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell,
                 const std::string& point_atom, float drmax, Map_Setup& setup) {
  const int n = std::min<int>(a.Num_Atoms, static_cast<int>(a.Atom.size()));
  // The Active flags are changed on this copy, so the caller's list stays as it was.
  atoms::Atom_List_Type copy;
  copy.Natoms = n;
  copy.Atom.assign(a.Atom.begin(), a.Atom.begin() + n);
  const std::string test_key(strings::Trim_Right(strings::Make_Upper_Case(point_atom)));
  Test_Ion& ion = setup.ion;
  // There is no break, because every atom of the test species has to be deactivated. Both keys are
  // trimmed and in upper case, so "li+1" finds "LI+1".
  for (int i = 0; i < n; ++i) {
    const std::string key = Atom_Species_Key(a, copy.Atom[i]);
    if (key.empty() || key != test_key) continue;
    copy.Atom[i].Active = false;
    ion.species = copy.Atom[i].Aux_Index[0];
    ion.radius = a.Radius[ion.species];
    ion.sign = Sign_Of(copy.Atom[i].Charge);
    ion.charge = copy.Atom[i].Charge;
    ion.key = a.Species[ion.species];
  }
  // The index is set from a matching atom, so a species that is in the table but carried by no
  // atom also ends here.
  if (ion.species < 0) {
    Fail("The point atom " + point_atom + " is not in the Species Table");
    return false;
  }
  // Calc_BVEL_Map does not use the valence but passes through this check as well, so a key without
  // a number stops both maps.
  if (!Key_Valence(std::string(strings::Trim_Right(ion.key)), ion.valence)) {
    Fail("The point atom " + point_atom + " has no valence in its species key");
    return false;
  }
  atoms::Expand_Atom_List_To_Cell(spg, copy, setup.cell_atoms, true);
  setup.images.clear();
  for (int m = 0; m < setup.cell_atoms.Natoms; ++m) {
    const atoms::Atom_Type& atom = setup.cell_atoms.Atom[m];
    const int s = atom.Aux_Index[0];
    if (s < 0 || s >= a.Num_Species) {
      Fail("The atom " + std::string(strings::Trim_Right(atom.Label)) + " is not in the Species Table");
      return false;
    }
    setup.images.push_back({s, Sign_Of(atom.Charge), atom.Charge, atom.Free_Value[0], atom.X});
  }
  // The reach of a sphere of radius drmax along axis i is drmax / d(i), d(i) the spacing of the
  // lattice planes normal to the reciprocal axis, that is drmax times the reciprocal length: in
  // an oblique cell drmax / a would miss images inside the sphere.
  for (int i = 0; i < 3; ++i) setup.half_width[i] = drmax * cell.Rec_Lengths[i];
  return true;
}

// Lattice translations along one axis that can bring an image in [0, 1) within reach of p.
void Translation_Window(float p, float e, int& low, int& high) {
  // The cast truncates towards zero, hence the extra -1 for a lower edge at or below 0. With p =
  // 0.1 and e = 0.3 the range is -1 to 0, so an image at 0.9 is also tried at -0.1, only 0.2 away.
  // With p = 0.95 and e = 0.3 it is 0 to 1.
  const float lo = p - e;
  low = lo <= 0.0f ? static_cast<int>(lo) - 1 : static_cast<int>(lo);
  high = static_cast<int>(p + e);
}

Vec3f To_Cartesian(const metrics::Cell_Type& cell, const Vec3f& x) {
  Vec3f r{};
  for (int i = 0; i < 3; ++i)
    r[i] = cell.Cr_Orth_cel[i][0] * x[0] + cell.Cr_Orth_cel[i][1] * x[1] + cell.Cr_Orth_cel[i][2] * x[2];
  return r;
}

// Calls visit(image, d) for every image and lattice translation within drmax of the point p,
// d never below 0.0001 angstrom.
template <typename Visit>
void For_Each_Neighbour(const Map_Setup& setup, const metrics::Cell_Type& cell, const Vec3f& p, float drmax,
                        Visit&& visit) {
  // The translations form a box around p, which the distance test below cuts down to the sphere.
  // The ranges depend on p and not on the image, so one set serves all images; this relies on
  // their coordinates lying in [0, 1).
  int lo[3], hi[3];
  for (int i = 0; i < 3; ++i) Translation_Window(p[i], setup.half_width[i], lo[i], hi[i]);
  const Vec3f pc = To_Cartesian(cell, p);
  for (const Image& image : setup.images) {
    for (int tz = lo[2]; tz <= hi[2]; ++tz)
      for (int ty = lo[1]; ty <= hi[1]; ++ty)
        for (int tx = lo[0]; tx <= hi[0]; ++tx) {
          const Vec3f xt{image.x[0] + static_cast<float>(tx), image.x[1] + static_cast<float>(ty),
                         image.x[2] + static_cast<float>(tz)};
          const Vec3f rc = To_Cartesian(cell, xt);
          const float dx = rc[0] - pc[0], dy = rc[1] - pc[1], dz = rc[2] - pc[2];
          // The lower bound matters for a grid point that falls on an image: it keeps the division
          // by d in the Coulomb term finite.
          const float d = std::max(std::sqrt(dx * dx + dy * dy + dz * dz), 0.0001f);
          if (d > drmax) continue;
          visit(image, d);
        }
  }
}

// Volume of one grid cell.
float Grid_Cell_Volume(const metrics::Cell_Type& cell, int nx, int ny, int nz) {
  // The root is the volume factor of an oblique cell and is 1 for right angles: a 10 angstrom cube
  // on a 20 x 20 x 20 grid gives 0.125 cubic angstrom. fabs keeps the root real if rounding takes
  // the sum of a nearly flat cell below zero.
  constexpr float to_rad = static_cast<float>(M_PI / 180.0);
  const float ca = std::cos(cell.Angles[0] * to_rad), cb = std::cos(cell.Angles[1] * to_rad),
              cg = std::cos(cell.Angles[2] * to_rad);
  return (cell.Lengths[0] / nx) * (cell.Lengths[1] / ny) * (cell.Lengths[2] / nz) *
         std::sqrt(std::fabs(1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
}

// Returns the open unit, which the caller has to close, or -1 with the error state set. Both map
// routines return at once on -1, before the binary grid is exported.
int Open_Map_File(const std::string& name) {
  int unit = -1;
  strings::Get_Free_Logical_Unit(unit);
  if (unit < 0 || system::Open_Unit(unit, name, {system::File_Status::Replace, system::File_Action::Write}) != 0) {
    Fail("The map file " + name + " cannot be created");
    return -1;
  }
  return unit;
}

// Title, species, CELL, SPGR and cut-off lines shared by both map files.
void Write_Map_Head(int unit, const char* kind, const Test_Ion& ion, const spacegroups::Spg_Type& spg,
                    const metrics::Cell_Type& cell, float drmax) {
  Write_Record(unit, std::string(kind) + " Map Calculations using Draskel Program");
  Write_Record(unit, std::string(kind) + " Map for species " + std::string(strings::Trim_Right(ion.key)));
  Write_Format_To_Unit(unit, "(a,3f12.4,3x,3f8.3)", "CELL ", cell.Lengths[0], cell.Lengths[1], cell.Lengths[2],
                       cell.Angles[0], cell.Angles[1], cell.Angles[2]);
  Write_Record(unit, "SPGR  " + std::string(strings::Trim_Right(spg.HM_Symbol)));
  Write_Format_To_Unit(unit, "(a,f10.4,a)", " => Global distance cutoff:", drmax, " angstroms");
}

void Write_Grid_Lines(int unit, int nx, int ny, int nz) {
  // The upper bounds are size - 1 because the point at fraction 1 repeats the one at 0: a size of
  // 50 is written with the bounds 0 and 49.
  Write_Record(unit, "! Grid values: ndimx,ndimy,ndimz [0,ndimx-1] [0,ndimy-1] [0,ndimz-1]  ");
  Write_Format_To_Unit(unit, "(a,9i6)", "GRID ", nx, ny, nz, 0, nx - 1, 0, ny - 1, 0, nz - 1);
}

// The values are written in storage order, so the map has to be filled with x fastest to agree
// with the GRID line.
void Write_Density_Values(int unit, const std::vector<float>& map) {
  Write_Record(unit, "DENSITY_MAP");
  Write_Format_To_Unit(unit, "(10g14.5)", map);
}

// The atoms of the list, one line each, in a map file.
void Write_Map_Atoms(int unit, const BV_Atom_List_Type& a) {
  // This goes through the caller's list and not the expanded one, so the atoms of the test species
  // are listed too.
  Write_Record(unit, "! List ot atoms  ");
  for (int i = 0; i < a.Num_Atoms && i < static_cast<int>(a.Atom.size()); ++i) {
    const atoms::Atom_Type& atom = a.Atom[i];
    Write_Format_To_Unit(
        unit, "(a,t20,5f12.5)",
        "Atom " + std::string(strings::Trim_Right(atom.Label)) + "  " + strings::Fit_Text(atom.Sfac_Symbol, 4),
        atom.X[0], atom.X[1], atom.X[2], atom.Biso, atom.Occ);
  }
}

// The volume open to the ion (the points within delta of its valence) in a map file.
void Write_Mobility_Volume(int unit, float delta, float vol, const metrics::Cell_Type& cell) {
  // vol is an absolute volume, and dividing by the cell volume gives the percentage: 12 out of 240
  // cubic angstrom is 5 %. Calc_BVEL_Map writes its own lines because its delta is an energy.
  Write_Record(unit, " ");
  Write_Format_To_Unit(unit, "(a,f10.4,a)", "Value of delta for volumen calculation:", delta, " valence units");
  Write_Format_To_Unit(unit, "(a,f10.4,a)", "Available volume for ion mobility in the unit cell:", vol, " angstroms^3");
  Write_Format_To_Unit(unit, "(a,f10.4,a)",
                       "Volume  fraction for ion mobility in the unit cell:", 100.0f * vol / cell.Volume, "%");
}

}  // namespace

void Calc_BVS_Map(const BV_Atom_List_Type& a, const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell,
                  const std::string& file_code, int ndimx, int ndimy, int ndimz, const std::string& point_atom,
                  float drmax, std::optional<float> delta, float* vol) {
  // With no atoms or a grid size below 1 nothing is written and vol keeps its value. The test also
  // keeps the divisions by the grid sizes below defined.
  if (a.Num_Atoms < 1 || ndimx < 1 || ndimy < 1 || ndimz < 1) return;
  Map_Setup setup;
  if (!Prepare_Map(a, spg, cell, point_atom, drmax, setup)) return;
  const Test_Ion& ion = setup.ion;
  const BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  const float v = ion.valence;

  // A grid point whose sum is close to the valence. deviation runs parallel to list and has to
  // change together with it, since the final sort reads deviation to order list.
  struct Candidate {
    Vec3f x;
    float bvs;
  };
  std::vector<Candidate> list;
  std::vector<float> deviation;
  // Upper limit for the number of favourable positions kept.
  const std::size_t capacity = ndimx;
  // The first factor is widened before the multiplication, so the product is formed in std::size_t
  // and not in int.
  std::vector<float> map(static_cast<std::size_t>(ndimx) * ndimy * ndimz, 0.0f);
  long long np = 0;
  const float sx = 1.0f / ndimx, sy = 1.0f / ndimy, sz = 1.0f / ndimz;
  // index advances in the loop header, so the continue statements below still move it on. i is the
  // innermost loop, which gives the x-fastest order the text and binary output rely on.
  std::size_t index = 0;
  for (int k = 0; k < ndimz; ++k)
    for (int j = 0; j < ndimy; ++j)
      for (int i = 0; i < ndimx; ++i, ++index) {
        const Vec3f p{i * sx, j * sy, k * sz};
        float bvs = 0.0f, repulsion = 0.0f;
        // An opposite charge at d = D0 adds 1 when fully occupied; 0.37 angstrom further out, with
        // B = 0.37, it adds exp(-1), about 0.37. The matrices must have been set by Set_BV_Table
        // for this same atom list, since they are indexed by its species numbers.
        For_Each_Neighbour(setup, cell, p, drmax, [&](const Image& image, float d) {
          if (image.sign != ion.sign) {
            bvs += image.occupancy *
                   std::exp((t.BV_D0(ion.species, image.species) - d) / t.BV_B(ion.species, image.species));
          } else {
            const float rho = 0.99f * (ion.radius + a.Radius[image.species]);
            repulsion += std::pow(rho / d, 18.0f);
          }
        });
        const float dev = std::fabs(bvs - v);
        if (delta) {
          // Rejected points keep the 0 the map was filled with. A single like-charge contact
          // passes the limit of 0.01 only beyond about 1.29 rho, since 100^(1/18) is about 1.29. A
          // power that overflows to infinity at a tiny d is rejected as well.
          if (dev > *delta || repulsion > 0.01f) continue;
          map[index] = bvs;
          ++np;
          continue;
        }
        // Without delta every point gets its sum, and repulsion plays no part. Points within 0.15
        // of the valence compete as positions: one closer than 0.8 angstrom to a listed position
        // replaces it only if its deviation is smaller. For valence 1, neighbouring sums of 1.10
        // and then 1.04 leave one entry, with 1.04.
        if (dev < 0.15f && list.size() < capacity) {
          int near = -1;
          for (std::size_t n = 0; n < list.size() && near < 0; ++n) {
            const Vec3f a1 = To_Cartesian(cell, p), b1 = To_Cartesian(cell, list[n].x);
            const float dx = a1[0] - b1[0], dy = a1[1] - b1[1], dz = a1[2] - b1[2];
            if (std::sqrt(dx * dx + dy * dy + dz * dz) < 0.8f) near = static_cast<int>(n);
          }
          if (near < 0) {
            list.push_back({p, bvs});
            deviation.push_back(dev);
          } else if (std::fabs(v - list[near].bvs) > dev) {
            list[near] = {p, bvs};
            deviation[near] = dev;
          }
        }
        map[index] = bvs;
        ++np;
      }

  // Indices are sorted, so list and deviation stay aligned, and equal deviations keep their list
  // order. With delta the list is empty and there is nothing to order.
  std::vector<int> order(list.size());
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int l, int r) { return deviation[l] < deviation[r]; });
  // np counts only the accepted points when delta is given. The volume is set before the file is
  // opened, so the caller has it even if the file cannot be created.
  if (delta && vol != nullptr) *vol = static_cast<float>(np) * Grid_Cell_Volume(cell, ndimx, ndimy, ndimz);

  const std::string code(strings::Trim_Right(file_code));
  const int unit = Open_Map_File(code + ".map");
  if (unit < 0) return;
  Write_Map_Head(unit, "BVS", ion, spg, cell, drmax);
  Write_Record(unit, " ");
  Write_Record(unit, " Bond-Valence parameters (d0,B0) for Zachariasen formula:  s= exp{(d0-d)/B0}");
  Write_Record(unit, "   (data read from internal table or provided by the user)");
  Write_Record(unit, " ");
  Write_BV_Pair_Table(unit, a);
  Write_Map_Atoms(unit, a);
  if (delta && vol != nullptr) Write_Mobility_Volume(unit, *delta, *vol, cell);
  if (!delta) {
    Write_Record(
        unit, "! List ot favourable positions for inserting the species " + std::string(strings::Trim_Right(ion.key)));
    for (std::size_t n = 0; n < order.size(); ++n) {
      const Candidate& c = list[order[n]];
      Write_Format_To_Unit(unit, "(a,i4,a,3f10.5,a,f8.3)", "#", static_cast<int>(n + 1), "  Position: (", c.x[0],
                           c.x[1], c.x[2], ")  Valence: ", c.bvs);
    }
  }
  Write_Grid_Lines(unit, ndimx, ndimy, ndimz);
  Write_Density_Values(unit, map);
  system::Close_Unit(unit);

  exports::Export_Grid_Binary(exports::Grid_View<float>::Column_Major(map, ndimx, ndimy, ndimz), cell,
                              "Bond Valence Map", code + "_bvs", "P");
}

void Calc_BVEL_Map(const BV_Atom_List_Type& a, const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell,
                   const std::string& file_code, int ndimx, int ndimy, int ndimz, const std::string& point_atom,
                   float drmax, std::optional<float> delta, float* vol, float* emin, int* npix,
                   std::optional<bool> outp, std::vector<float>* bvel) {
  // Clearing comes first, so an early return leaves the caller an empty vector and not an older
  // map.
  if (bvel != nullptr) bvel->clear();
  if (a.Num_Atoms < 1 || ndimx < 1 || ndimy < 1 || ndimz < 1) return;

  // Principal quantum numbers of the species, for the screening of like-charge repulsions.
  if (Ionic_Species_Table.empty()) Load_Ionic_Species_Table();
  const std::string test_key(strings::Trim_Right(strings::Make_Upper_Case(point_atom)));
  // The max keeps a negative species count from becoming a huge vector size.
  std::vector<float> quantum(std::max(a.Num_Species, 0), 0.0f);
  // Stays 0 when the test species has no row in the table. The product nn below is then 0 for each
  // image, and the energy is the Morse sum alone.
  float n_test = 0.0f;
  for (int s = 0; s < a.Num_Species && s < static_cast<int>(a.Species.size()); ++s) {
    const std::string key = strings::Make_Upper_Case(a.Species[s]);
    const int row = Find_Ionic_Species_Row(key);
    quantum[s] = row >= 0 ? static_cast<float>(Ionic_Species_Table[row].N_Quantum) : 0.0f;
    if (strings::Trim_Right(key) == test_key) n_test = quantum[s];
  }

  Map_Setup setup;
  if (!Prepare_Map(a, spg, cell, point_atom, drmax, setup)) return;
  const Test_Ion& ion = setup.ion;
  const BV_Parameter_Tables_Type& t = BV_Parameter_Tables;
  const std::size_t n_points = static_cast<std::size_t>(ndimx) * ndimy * ndimz;
  std::vector<float> map(n_points, 0.0f);
  std::vector<std::int16_t> terms(n_points, 0);
  const float sx = 1.0f / ndimx, sy = 1.0f / ndimy, sz = 1.0f / ndimz;
  // The block needs all four together, so code under this flag can dereference the pointers and
  // delta without further tests.
  const bool volume_block = delta && vol != nullptr && emin != nullptr && npix != nullptr;
  if (npix != nullptr) *npix = 0;

  std::size_t index = 0;
  for (int k = 0; k < ndimz; ++k)
    for (int j = 0; j < ndimy; ++j)
      for (int i = 0; i < ndimx; ++i, ++index) {
        const Vec3f p{i * sx, j * sy, k * sz};
        double morse = 0.0, coulomb = 0.0;
        int count = 0;
        // count takes in each image within the cut-off, also a like-charge one that adds no
        // energy. The return inside the lambda skips only that neighbour, not the grid point.
        For_Each_Neighbour(setup, cell, p, drmax, [&](const Image& image, float d) {
          ++count;
          const int s = image.species;
          if (image.sign != ion.sign) {
            // At d = Rmin e is 0 and the term is -D0, the bottom of the well; at large d e tends
            // to -1 and the term to 0.
            const float e = std::exp(t.BVEL_Alpha(ion.species, s) * (t.BVEL_Rmin(ion.species, s) - d)) - 1.0f;
            morse += t.BVEL_D0(ion.species, s) * image.occupancy * (e * e - 1.0f);
          } else {
            // A species without a principal quantum number has no screening length: no term.
            const float nn = n_test * quantum[s];
            if (nn <= 0.0f) return;
            // rho is the screening length. Subtracting the value at drmax brings the term to 0 at
            // the cut-off, so the energy does not jump when an image crosses it. The charges have
            // like signs, so f is not negative and the term raises the energy.
            const float rho = 0.74f * (ion.radius + a.Radius[s]);
            const float f = ion.charge * image.charge / std::sqrt(nn);
            coulomb += f * image.occupancy * (std::erfc(d / rho) / d - std::erfc(drmax / rho) / drmax);
          }
        });
        // The Morse sum is already in eV; the factor brings the charge product over angstroms to
        // the same unit. Both sums are kept in double and narrowed only here.
        map[index] = static_cast<float>(morse + 14.399645 * coulomb);
        // The cap keeps the 16-bit value from wrapping: 40000 neighbours are stored as 32767.
        terms[index] = static_cast<std::int16_t>(std::min(count, 32767));
      }

  if (volume_block) {
    *emin = *std::min_element(map.begin(), map.end());
    // The window is measured from the lowest energy of the map: with emin = -1.2 and delta = 0.5,
    // points up to -0.7 count.
    int count = 0;
    for (float e : map)
      if (e <= *emin + *delta) ++count;
    *npix = count;
    *vol = static_cast<float>(count) * Grid_Cell_Volume(cell, ndimx, ndimy, ndimz);
  }

  const std::string code(strings::Trim_Right(file_code));
  if (outp) {
    // Its own name, so that the bond-valence-sum map of the same code is not overwritten.
    const int unit = Open_Map_File(code + "_bvel.map");
    // The volume results are already set at this point, but bvel stays empty and no binary grid is
    // written.
    if (unit < 0) return;
    Write_Map_Head(unit, "BVEL", ion, spg, cell, drmax);
    Write_Record(unit,
                 " Bond-Valence Energy parameters (D0,Rmin,alpha) for Morse Potential:  "
                 "D0*[{exp(alpha(dmin-d))-1}^2-1]");
    Write_Record(unit, "   (data read from internal table or provided by the user)");
    Write_Record(unit, " ");
    for (int i = 0; i < a.Num_Cations; ++i)
      for (int k = a.Num_Cations; k < a.Num_Cations + a.Num_Anions; ++k) {
        Write_Format_To_Unit(unit, "(a,i3,a,a4,a,i3,a,a4)", "   Type", i + 1, ": ", a.Species[i], " with type", k + 1,
                             ": ", a.Species[k]);
        Write_Format_To_Unit(unit, "(a,f9.5,a,f9.5,a,f9.5)", "    D0  =", t.BVEL_D0(i, k),
                             "       Rmin =", t.BVEL_Rmin(i, k), "  Alpha =", t.BVEL_Alpha(i, k));
        Write_Format_To_Unit(unit, "(a,f9.5,a,f9.5,a,f9.5,a,a)", "  Av. Coord.=", t.BVEL_Coord(i, k),
                             "    R0  =", t.BVEL_R0(i, k), "   R-cutoff =", t.BVEL_Rcutoff(i, k),
                             "   => Reference: ", strings::Trim_Right(BV_Reference_Text(t.BV_Ref(i, k))));
        Write_BV_Radius_Line(unit, a, i, k);
        Write_Record(unit, " ");
      }
    Write_Format_To_Unit(unit, "(a,i3,a,a)",
                         "   Principal Quantum Number (test ion): ", static_cast<int>(std::lround(n_test)),
                         " for species: ", strings::Trim_Right(point_atom));
    for (int s = 0; s < a.Num_Species; ++s)
      Write_Format_To_Unit(unit, "(a,i3,a,a4)",
                           "   Principal Quantum Number: ", static_cast<int>(std::lround(quantum[s])),
                           " for species: ", a.Species[s]);
    Write_Record(unit, " List of atoms  ");
    Write_Record(unit, "      Label  Species       X           Y           Z         Biso     OccFactor    Occupancy ");
    for (int i = 0; i < a.Num_Atoms && i < static_cast<int>(a.Atom.size()); ++i) {
      const atoms::Atom_Type& atom = a.Atom[i];
      // The test species is left out of this table, as it is left out of the energy sum.
      if (Atom_Species_Key(a, atom) == test_key || !atom.Active) continue;
      Write_Format_To_Unit(unit, "(a5,a6,a6,t20,6f12.5)", "Atom ", strings::Trim_Right(atom.Label),
                           " " + strings::Fit_Text(atom.Sfac_Symbol, 4), atom.X[0], atom.X[1], atom.X[2], atom.Biso,
                           atom.Occ, atom.Free_Value[0]);
    }
    Write_Record(unit, " ");
    Write_Record(unit, " Expanded List of atoms  ");
    Write_Record(unit,
                 "    #      Label  Species     X           Y           Z         Biso     OccFactor    Occupancy ");
    for (int m = 0; m < setup.cell_atoms.Natoms; ++m) {
      const atoms::Atom_Type& atom = setup.cell_atoms.Atom[m];
      Write_Format_To_Unit(unit, "(i5,a6,a6,a6,t23,6f12.5)", m + 1, " Atom ", strings::Trim_Right(atom.Label),
                           " " + strings::Fit_Text(atom.Sfac_Symbol, 4), atom.X[0], atom.X[1], atom.X[2], atom.Biso,
                           atom.Occ, atom.Free_Value[0]);
    }
    if (volume_block) {
      Write_Record(unit, " ");
      Write_Format_To_Unit(unit, "(a,f10.4,a)", "Value of delta for volumen calculation:", *delta, " eV");
      Write_Format_To_Unit(unit, "(a,f10.4,a)", "Available volume for ion mobility in the unit cell:", *vol,
                           " angstroms^3");
      Write_Format_To_Unit(unit, "(a,f10.4,a)",
                           "Volume  fraction for ion mobility in the unit cell:", 100.0f * *vol / cell.Volume, "%");
      Write_Format_To_Unit(unit, "(a,f10.4,a,i8)", "Minum Energy (in eV):", *emin,
                           "  Number of pixels with Emin < Energy < Emin+Delta: ", *npix);
    }
    Write_Grid_Lines(unit, ndimx, ndimy, ndimz);
    if (*outp) {
      Write_Density_Values(unit, map);
    } else {
      Write_Record(unit, "    X         Y         Z        Energy(eV)   #Contr.Terms");
      // The loops repeat the order in which the map was filled, so restarting index pairs each
      // coordinate with its own energy and term count.
      index = 0;
      for (int k = 0; k < ndimz; ++k)
        for (int j = 0; j < ndimy; ++j)
          for (int i = 0; i < ndimx; ++i, ++index)
            Write_Format_To_Unit(unit, "(3f10.5,f14.6,i12)", i * sx, j * sy, k * sz, map[index],
                                 static_cast<int>(terms[index]));
    }
    system::Close_Unit(unit);
  }
  if (bvel != nullptr) *bvel = map;
  exports::Export_Grid_Binary(exports::Grid_View<float>::Column_Major(map, ndimx, ndimy, ndimz), cell,
                              "Bond Valence Energy Landscape", code + "_bvel", "P");
}

}  // namespace quellix::bondvalence
