// Real molecules placed in crystal cells (tests/data/molecules/molecules.txt, made with numpy)
// carried through every conversion: every atom stays where it was in the crystal, and bond
// lengths, bond angles and torsions stay what the molecule's geometry says.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "metrics/cell.h"
#include "molecules/chemical_formula.h"
#include "molecules/molecule_conversions.h"

using namespace quellix;
using namespace quellix::molecules;

namespace {

using D3 = std::array<double, 3>;

// Reference values are kept in double precision and keyed by label, because a conversion may
// reorder the atoms and an index would then point at another one. Labels must therefore be unique
// within a molecule. The record in fractional is the single-precision input that the tests copy
// and convert.
struct Reference_Molecule {
  std::string name;
  metrics::Cell_Type cell;
  Molecule_Type fractional;
  std::map<std::string, D3> cartesian;                                // molecular frame, by label
  std::map<std::string, D3> crystal;                                  // fractional, by label
  std::map<std::string, float> biso;                                  // a per-atom value that must travel with its atom
  std::vector<std::pair<std::vector<std::string>, double>> measures;  // 2: bond, 3: angle, 4: IUPAC dihedral
  double weight = 0;
};

// Reads a keyword format in which each line starts with its key. A molecule line opens a record
// and must come before any other key, as those write to the last record; the end line turns the
// collected atoms into the molecule.
std::vector<Reference_Molecule> Read_Table() {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/molecules/molecules.txt");
  std::vector<Reference_Molecule> table;
  std::string line;
  std::vector<std::string> labels, species;
  std::vector<Vec3f> coords;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string key;
    s >> key;
    if (key.empty() || key[0] == '#') continue;
    if (key == "molecule") {
      table.emplace_back();
      int n = 0;
      s >> table.back().name >> n;
      // The atom lists are shared by all records, so without this the atoms of the previous
      // molecule would be added to the next.
      labels.clear(), species.clear(), coords.clear();
      continue;
    }
    // Fetched again for every line, since adding a record can move the earlier ones in memory.
    Reference_Molecule& r = table.back();
    Molecule_Type& m = r.fractional;
    if (key == "cell") {
      Vec3f l{}, a{};
      s >> l[0] >> l[1] >> l[2] >> a[0] >> a[1] >> a[2];
      metrics::Set_Cell_From_Parameters(l, a, r.cell);
    } else if (key == "place") {
      Allocate_Molecule_Arrays(m);
      char kind = 'P';
      s >> m.Centre[0] >> m.Centre[1] >> m.Centre[2] >> kind >> m.Orient_Angles[0] >> m.Orient_Angles[1] >>
          m.Orient_Angles[2];
      m.Angles_Type.assign(1, kind);
    } else if (key == "atom") {
      std::string label, sp;
      D3 x{}, f{};
      s >> label >> sp >> x[0] >> x[1] >> x[2] >> f[0] >> f[1] >> f[2];
      labels.push_back(label), species.push_back(sp);
      // The record holds floats, while the maps keep the doubles just read for comparison.
      coords.push_back({static_cast<float>(f[0]), static_cast<float>(f[1]), static_cast<float>(f[2])});
      r.cartesian[label] = x;
      r.crystal[label] = f;
    } else if (key == "bond" || key == "angle" || key == "torsion") {
      // The key fixes how many labels precede the value; the checks later tell the three kinds
      // apart by that number alone.
      const int count = key == "bond" ? 2 : key == "angle" ? 3 : 4;
      std::vector<std::string> names(count);
      double value = 0;
      for (std::string& name : names) s >> name;
      s >> value;
      r.measures.push_back({names, value});
    } else if (key == "weight") {
      s >> r.weight;
    } else if (key == "end") {
      // The record is sized once all atoms are known; the placement read above is kept.
      const Molecule_Type placement = m;
      Allocate_Molecule_Arrays(m, static_cast<int>(labels.size()));
      m.Name.replace(0, r.name.size(), r.name);
      m.Coordinates_Type.assign(1, 'F');
      m.In_Crystal = true;
      m.Angles_Type = placement.Angles_Type;
      m.Centre = placement.Centre;
      m.Orient_Angles = placement.Orient_Angles;
      for (std::size_t i = 0; i < labels.size(); ++i) {
        m.Atom_Label[i].replace(0, labels[i].size(), labels[i]);
        m.Atom_Species[i].replace(0, species[i].size(), species[i]);
        m.Atom_Coord[i] = coords[i];
        m.Atom_Occ[i] = 1.0f;
        // Gives each atom its own value, 0.5 for the first and about 0.8 for the fourth, so one
        // that ends up on the wrong atom is noticed.
        m.Atom_Biso[i] = 0.5f + 0.1f * static_cast<float>(i);
        r.biso[labels[i]] = m.Atom_Biso[i];
      }
    }
  }
  return table;
}

// The file is read once, on first use, and shared by the tests; they must copy a molecule before
// converting it.
const std::vector<Reference_Molecule>& Table() {
  static const std::vector<Reference_Molecule> table = Read_Table();
  return table;
}

// Cuts the trailing blanks of the label field, because the map keys have none. For an all-blank
// label the search returns npos, and npos + 1 is 0, which gives an empty string.
std::string Label(const Molecule_Type& m, int i) {
  const std::string& l = m.Atom_Label[i];
  return l.substr(0, l.find_last_not_of(' ') + 1);
}

D3 To_D3(const Vec3f& v) { return {v[0], v[1], v[2]}; }
D3 Minus(const D3& a, const D3& b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
double Dot(const D3& a, const D3& b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }
D3 Cross(const D3& a, const D3& b) {
  return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
double Norm(const D3& a) { return std::sqrt(Dot(a, a)); }
double Angle(const D3& a, const D3& b, const D3& c) {
  const D3 u = Minus(a, b), v = Minus(c, b);
  // The arctangent of sine and cosine parts stays accurate near 0 and 180 degrees, where an
  // arccosine loses digits. Perpendicular unit vectors give atan2(1, 0), which is 90.
  return std::atan2(Norm(Cross(u, v)), Dot(u, v)) * 180.0 / M_PI;
}
// IUPAC dihedral angle of the chain a-b-c-d, in (-180, 180].
double Dihedral(const D3& a, const D3& b, const D3& c, const D3& d) {
  // The first vector points from b back to a, the last from c on to d, so both lead away from the
  // central bond.
  const D3 b0 = Minus(a, b), b1 = Minus(c, b), b2 = Minus(d, c);
  const double l = Norm(b1);
  // Needs b and c apart, as the bond length is the divisor.
  const D3 n{b1[0] / l, b1[1] / l, b1[2] / l};
  // Removing the parts along the bond leaves what is seen when looking down it; the angle from v
  // to w is the torsion.
  const D3 v = Minus(b0, {Dot(b0, n) * n[0], Dot(b0, n) * n[1], Dot(b0, n) * n[2]});
  const D3 w = Minus(b2, {Dot(b2, n) * n[0], Dot(b2, n) * n[1], Dot(b2, n) * n[2]});
  // The cross product supplies the sign. With a = (1,0,0), b = (0,0,0), c = (0,0,1) and d =
  // (0,1,1), v is x, w is y and n x v is y, so the result is atan2(1, 0) = +90.
  return std::atan2(Dot(Cross(n, v), w), Dot(v, w)) * 180.0 / M_PI;
}
// Compares angles around the circle: 179.9 and -179.9 differ by 359.8, which becomes -0.2 and is
// returned as 0.2.
double Angle_Difference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

// Distance in angstrom between two fractional positions of the cell.
double Crystal_Distance(const metrics::Cell_Type& cell, const D3& f, const D3& g) {
  // The difference is not reduced by lattice translations, so an atom moved by a whole cell edge
  // counts as displaced.
  const D3 d = Minus(f, g);
  D3 x{};
  for (int k = 0; k < 3; ++k)
    for (int l = 0; l < 3; ++l) x[k] += static_cast<double>(cell.Cr_Orth_cel[k][l]) * d[l];
  return Norm(x);
}

// Every atom of a molecule of any kind lies where the table puts it in the crystal.
void Expect_In_Place(const Reference_Molecule& r, const Molecule_Type& m) {
  Molecule_Type f;
  Change_Molecule_Coordinates(const_cast<Molecule_Type&>(m), "F", &r.cell, &f);
  // A fatal assertion in a helper leaves only the helper; the calling test goes on with its next
  // step.
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  ASSERT_EQ(f.N_Atoms, static_cast<int>(r.crystal.size()));
  for (int i = 0; i < f.N_Atoms; ++i) {
    // Looked up by label, as the order may differ from the table's; at() throws for a label the
    // table does not have.
    const D3& want = r.crystal.at(Label(f, i));
    EXPECT_LT(Crystal_Distance(r.cell, To_D3(f.Atom_Coord[i]), want), 1e-5) << "atom " << Label(f, i);
  }
}

// Bond lengths, bond angles and torsions of the table, measured on the molecule made Cartesian.
void Expect_Same_Geometry(const Reference_Molecule& r, const Molecule_Type& m) {
  Molecule_Type c;
  Change_Molecule_Coordinates(const_cast<Molecule_Type&>(m), "C", &r.cell, &c);
  ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
  std::map<std::string, D3> x;
  for (int i = 0; i < c.N_Atoms; ++i) x[Label(c, i)] = To_D3(c.Atom_Coord[i]);
  for (const auto& [names, value] : r.measures) {
    SCOPED_TRACE(names[0] + "-" + names[1] + (names.size() > 2 ? "-" + names[2] : "") +
                 (names.size() > 3 ? "-" + names[3] : ""));
    const D3& a = x.at(names[0]);
    const D3& b = x.at(names[1]);
    if (names.size() == 2) {
      EXPECT_NEAR(Norm(Minus(a, b)), value, 1e-5);
    } else if (names.size() == 3) {
      EXPECT_NEAR(Angle(a, b, x.at(names[2])), value, 1e-3);
    } else {
      EXPECT_LT(Angle_Difference(Dihedral(a, b, x.at(names[2]), x.at(names[3])), value), 2e-3);
    }
  }
}

// The Z-matrix values of every atom against its partners, from the table's geometry; the
// torsion is the negative of the IUPAC dihedral angle.
void Expect_Zmatrix_Values(const Reference_Molecule& r, const Molecule_Type& z) {
  ASSERT_EQ(z.Coordinates_Type, "Z");
  // The first atom has no partners. The second has only a distance, the third also a bond angle,
  // and torsions start with the fourth, hence the two early exits below.
  for (int i = 1; i < z.N_Atoms; ++i) {
    SCOPED_TRACE(Label(z, i));
    const Vec3i p = z.Atom_Conn[i];
    const D3& x = r.cartesian.at(Label(z, i));
    // Partner numbers count from 1 and refer to the order of the Z-matrix, not to that of the
    // table.
    const D3& a = r.cartesian.at(Label(z, p[0] - 1));
    EXPECT_NEAR(z.Atom_Coord[i][0], Norm(Minus(x, a)), 1e-5);
    if (i < 2) continue;
    const D3& b = r.cartesian.at(Label(z, p[1] - 1));
    EXPECT_NEAR(z.Atom_Coord[i][1], Angle(x, a, b), 1e-3);
    if (i < 3) continue;
    const D3& c = r.cartesian.at(Label(z, p[2] - 1));
    if (Norm(Cross(Minus(x, a), Minus(b, a))) < 1e-4) continue;  // on the axis: no torsion
    EXPECT_LT(Angle_Difference(z.Atom_Coord[i][2], -Dihedral(x, a, b, c)), 2e-3);
  }
}

}  // namespace

TEST(MoleculeRoundTrip, TableIsRead) {
  // The other tests loop over the table and would pass without checking anything if it were empty.
  ASSERT_GE(Table().size(), 10u);
  for (const Reference_Molecule& r : Table()) {
    SCOPED_TRACE(r.name);
    EXPECT_EQ(r.fractional.N_Atoms, static_cast<int>(r.crystal.size()));
    EXPECT_FALSE(r.measures.empty());
  }
}

// Carries one molecule through four conversions in a row, so rounding errors add up and must still
// stay within the tolerances. Position and geometry are checked after each of the first three
// steps, which shows the step that breaks them.
TEST(MoleculeRoundTrip, FractionalCartesianZmatrixSphericalFractional) {
  for (const Reference_Molecule& r : Table()) {
    SCOPED_TRACE(r.name);
    Molecule_Type m = r.fractional;

    Fractional_to_Cartesian(m, r.cell);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    for (int i = 0; i < m.N_Atoms; ++i) {
      const D3& want = r.cartesian.at(Label(m, i));
      EXPECT_LT(Norm(Minus(To_D3(m.Atom_Coord[i]), want)), 1e-5) << Label(m, i);
    }
    Expect_In_Place(r, m);
    Expect_Same_Geometry(r, m);

    Cartesian_to_Zmatrix(m, nullptr, &r.cell);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    Expect_Zmatrix_Values(r, m);
    Expect_In_Place(r, m);
    Expect_Same_Geometry(r, m);

    Zmatrix_to_Spherical(m);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_EQ(m.Coordinates_Type, "S");
    Expect_In_Place(r, m);
    Expect_Same_Geometry(r, m);

    Spherical_to_Fractional(m, r.cell);
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    EXPECT_EQ(m.Coordinates_Type, "F");
    for (int i = 0; i < m.N_Atoms; ++i)
      EXPECT_LT(Crystal_Distance(r.cell, To_D3(m.Atom_Coord[i]), r.crystal.at(Label(m, i))), 1e-5) << Label(m, i);
    // Everything else travelled with the atoms.
    EXPECT_EQ(m.Name, r.fractional.Name);
    // Exact equality is right here: the value is only carried along, not computed.
    for (int i = 0; i < m.N_Atoms; ++i) EXPECT_EQ(m.Atom_Biso[i], r.biso.at(Label(m, i)));
  }
}

TEST(MoleculeRoundTrip, EveryConversionFromEveryKind) {
  const std::string kinds = "CFSZ";
  for (const Reference_Molecule& r : Table()) {
    SCOPED_TRACE(r.name);
    // Covers all 16 pairs, a kind converted to itself included. Each target starts from a fresh
    // copy of the source, so one conversion cannot affect the next.
    for (char from : kinds) {
      Molecule_Type source = r.fractional;
      Change_Molecule_Coordinates(source, std::string(1, from), &r.cell);
      ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
      for (char to : kinds) {
        SCOPED_TRACE(std::string(1, from) + " -> " + std::string(1, to));
        Molecule_Type m = source;
        Change_Molecule_Coordinates(m, std::string(1, to), &r.cell);
        ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
        EXPECT_EQ(m.Coordinates_Type, std::string(1, to));
        Expect_In_Place(r, m);
        Expect_Same_Geometry(r, m);
        if (to == 'Z') Expect_Zmatrix_Values(r, m);
      }
    }
  }
}

TEST(MoleculeRoundTrip, FormulaWeightsAreStandardAtomicWeights) {
  for (const Reference_Molecule& r : Table()) {
    SCOPED_TRACE(r.name);
    std::string formula;
    float weight = 0;
    Calc_Formula_Molecule(r.fractional, formula, &weight);
    // The tolerance is relative: a weight of 180 may be off by 0.018.
    EXPECT_NEAR(weight, r.weight, 1e-4 * r.weight);
    EXPECT_FALSE(formula.empty());
  }
}

TEST(MoleculeRoundTrip, UnplacedMoleculesKeepTheirGeometry) {
  for (const Reference_Molecule& r : Table()) {
    SCOPED_TRACE(r.name);
    Molecule_Type m = r.fractional;
    // Without a placement the conversion uses a frame set by the first three atoms, so positions
    // in the crystal are not checked here, only the inner geometry.
    m.In_Crystal = false;
    Fractional_to_Cartesian(m, r.cell);
    if (r.name == "carbon_dioxide") {
      // A linear molecule fixes no plane for the frame of its first three atoms.
      EXPECT_TRUE(Molecule_Error);
      continue;
    }
    ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
    const Molecule_Type cartesian = m;
    // Each conversion starts from the result of the one before, and none is given a cell. The last
    // one returns to Cartesian coordinates for the comparison with the saved copy.
    for (const char* kind : {"Z", "S", "C"}) {
      SCOPED_TRACE(kind);
      Change_Molecule_Coordinates(m, kind);
      ASSERT_FALSE(Molecule_Error) << Molecule_Error_Message;
      Expect_Same_Geometry(r, m);
    }
    // Back in the frame of its first three atoms, which the Z-matrix frame shares when the
    // connectivity keeps the order.
    if (m.Atom_Label != cartesian.Atom_Label) continue;
    for (int i = 0; i < m.N_Atoms; ++i)
      EXPECT_LT(Norm(Minus(To_D3(m.Atom_Coord[i]), To_D3(cartesian.Atom_Coord[i]))), 1e-5) << Label(m, i);
  }
}
