// The listing with standard uncertainties, the restraint help file and the CIF geometry blocks.
#include <gtest/gtest.h>

#include <cmath>
#include <array>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/basic_measures.h"
#include "geometry/cif_geometry.h"
#include "geometry/coordination.h"
#include "geometry/distance_listings.h"
#include "geometry/geometry_error.h"
#include "geometry/listing_layout.h"
#include "geometry/restraint_file.h"
#include "geometry/uncertainties.h"
#include "listing_support.h"
#include "metrics/frames.h"
#include "spacegroups/operator_algebra.h"
#include "spacegroups/operator_text.h"
#include "system/units.h"

using namespace geometry_tests;
using namespace quellix::geometry;

namespace {
// Rutile TiO2 with standard uncertainties on the cell and on x of O.
Structure Rutile() {
  // Ti sits at the origin without a position uncertainty; O lies at (x, x, 0) with 0.0002 on x and
  // y. Within 2.5 A this gives Ti six O neighbours, two at 1.980 A and four at 1.948 A, and O
  // three Ti. The counts expected in the tests below follow from these numbers.
  return Make_Structure({4.5937f, 4.5937f, 2.9587f}, {90, 90, 90}, "P 42/m n m",
                        {{"Ti", {0, 0, 0}}, {"O1", {0.3048f, 0.3048f, 0}, {0.0002f, 0.0002f, 0}}},
                        {0.0003f, 0.0003f, 0.0002f});
}

// Joins the lines from the first one starting with the given prefix through to the end. The switch
// isn't turned off again, and the result is empty if no line matches.
std::string Lines_From(const std::vector<std::string>& lines, const std::string& first) {
  std::string text;
  bool on = false;
  for (const auto& l : lines) {
    if (l.rfind(first, 0) == 0) on = true;
    if (on) text += l + "\n";
  }
  return text;
}
}  // namespace

// Called without units or paths, so the result is visible just through the shared coordination
// record.
TEST(RestraintListing, RecordWithoutAnyOutput) {
  const Structure s = Rutile();
  List_Distances_Angles_Restraints(2.5f, 2.5f, s.cell, s.spg, s.atoms);
  ASSERT_FALSE(Err_Geometry);
  const Coordination_Info_Type& c = Coordination_Info;
  // Ti: two apical O at 2 x 0.3048 x a / sqrt(2) ... and four equatorial ones; O: three Ti.
  ASSERT_EQ(c.Coordination_Number[0], 6);
  ASSERT_EQ(c.Coordination_Number[1], 3);
  for (int k = 0; k < 6; ++k) {
    // The cell edges carry uncertainties, so even the fixed Ti end leaves a positive sigma on the
    // bond.
    EXPECT_GT(c.Neighbour_Distance_Sigma(0, k), 0.0f);
    const int op = c.Neighbour_Operator(0, k);
    const Vec3f t = c.Neighbour_Translation(0, k);
    // The record reproduces the neighbour as op(x_j) + t with a whole lattice translation.
    for (int m = 0; m < 3; ++m) EXPECT_EQ(t[m], std::round(t[m]));
    // The stored operator is a zero-based index into Operators, so it must stay below the
    // multiplicity. Symmetry codes in the output count from one instead.
    EXPECT_GE(op, 0);
    EXPECT_LT(op, s.spg.Multiplicity);
  }
  // O at (x, x, 0) is x a sqrt(2) from the origin: 0.3048 x 4.5937 x 1.4142 = 1.9801. The
  // equatorial bonds are about 0.03 A shorter, well outside the 1e-4 window.
  const float apical = 0.3048f * 4.5937f * std::sqrt(2.0f);
  int n_apical = 0;
  for (int k = 0; k < 6; ++k)
    if (std::abs(c.Neighbour_Distance(0, k) - apical) < 1e-4) ++n_apical;
  EXPECT_EQ(n_apical, 2);
}

TEST(RestraintListing, ListingRestraintFileAndCif) {
  const Structure s = Rutile();
  const std::string restraint_path = testing_support::Unique_Temp_Path("rutile", ".tpcr");
  const std::string cif_path = testing_support::Unique_Temp_Path("rutile", ".cif");
  // The CIF unit is handed over as a bare number, so it has to be connected before the call. The
  // restraint file is passed as a path with its unit and is opened and closed by the listing
  // itself.
  system::Open_Options options;
  options.status = system::File_Status::Replace;
  options.action = system::File_Action::Write;
  ASSERT_EQ(system::Open_Unit(43, cif_path, options), 0);
  const auto lines = Capture("rutile_listing", 41, [&](int u) {
    List_Distances_Angles_Restraints(2.5f, 2.5f, s.cell, s.spg, s.atoms, u, 42, 43, restraint_path);
  });
  EXPECT_TRUE(system::Is_Unit_Connected(43)) << "the CIF unit stays open";
  EXPECT_FALSE(system::Is_Unit_Connected(42)) << "the restraint file is closed";
  // Closing the unit puts its buffered text on disk before the file is read back.
  system::Close_Unit(43);
  ASSERT_FALSE(Err_Geometry);

  // Listing: aligned labels, value(s.u.) texts.
  EXPECT_EQ(Count_Containing(lines, "    Distances less than  2.5000  to atom:  Ti     0.0000  0.0000  0.0000"), 1);
  // The text stops at "1.9" so that it matches both bond lengths, 1.948 and 1.980.
  EXPECT_EQ(Count_Containing(lines, "( Ti   )-( O1   ): 1.9"), 6);
  // Pairs of neighbours at the two centres: Ti with 6 gives 6 x 5 / 2 = 15, O with 3 gives 3.
  EXPECT_EQ(Count_Containing(lines, "     Atm-1   Atm-2   Atm-3            d12 = 1.9"), 15 + 3);

  const auto restraints = Read_Lines(restraint_path);
  std::remove(restraint_path.c_str());
  // Fatal because restraints[0] and back() are read below.
  ASSERT_GT(restraints.size(), 20u);
  EXPECT_EQ(restraints[0], " FILE with lines for soft distance and angle constraints (restraints).");
  EXPECT_EQ(Count_Containing(restraints, "=> Help for possible angle restraints around atom Ti"), 1);
  // Two independent Ti-O distances (apical, equatorial) seen from each end: the O-Ti lines equal
  // the Ti-O ones and are dropped.
  EXPECT_EQ(Count_Containing(restraints, "=> Total number of independent distances:     2"), 1);
  EXPECT_EQ(Count_Containing(restraints, "=> Total number of independent distance restraints:     2"), 1);
  EXPECT_EQ(Count_Containing(restraints, "DFIX "), 2);
  EXPECT_GT(Count_Containing(restraints, "AFIX "), 0);
  // Angle restraints come after the distance ones, so the file ends on an AFIX line.
  EXPECT_EQ(restraints.back().rfind("AFIX ", 0), 0u);

  const auto cif = Read_Lines(cif_path);
  std::remove(cif_path.c_str());
  const std::string text = Lines_From(cif, " ");
  EXPECT_NE(text.find("_symmetry_space_group_name_H-M       'P 42/m n m'"), std::string::npos);
  EXPECT_NE(text.find("'x,y,z'\n"), std::string::npos);
  EXPECT_EQ(Count_Containing(cif, "   _geom_bond_publ_flag"), 1);
  EXPECT_EQ(Count_Containing(cif, "   _geom_angle_publ_flag"), 1);
  // The six rows with Ti as first atom; the three seen from O begin with O1 and aren't matched.
  EXPECT_EQ(Count_Containing(cif, "Ti    O1    1.9"), 6);
}

// A 0.5 A cubic cell searched to 1.0 A gives one atom 32 images of itself: 6 at 0.5, 12 at 0.707,
// 8 at 0.866 and 6 at exactly 1.0. That is meant to overflow the neighbour storage and take the
// error exit.
TEST(RestraintListing, CapacityErrorClosesTheRestraintFile) {
  const Structure s = Make_Structure({0.5f, 0.5f, 0.5f}, {90, 90, 90}, "P 1", {{"Xx1", {0, 0, 0}}});
  const std::string path = testing_support::Unique_Temp_Path("capacity", ".tpcr");
  List_Distances_Angles_Restraints(1.0f, 0.0f, s.cell, s.spg, s.atoms, std::nullopt, 44, std::nullopt, path);
  EXPECT_TRUE(Err_Geometry);
  EXPECT_EQ(Err_Geometry_Mess, " => Too many distances around atom:  Xx1");
  EXPECT_FALSE(system::Is_Unit_Connected(44));
  const auto lines = Read_Lines(path);
  std::remove(path.c_str());
  ASSERT_FALSE(lines.empty());
  // The reason is repeated at the end of the restraint file, so a truncated file can be told from
  // a complete one.
  EXPECT_EQ(lines.back(), " => The search stopped before its end:  => Too many distances around atom:  Xx1");
  // The error flag and message are shared between tests, and this failure was intended.
  Reset_Error_Geometry();
}

// The operator index is zero-based and printed from one. Each translation becomes the digit 5 + t,
// so (1, -1, 0) gives 645 and index 11 gives 12.
TEST(RestraintListing, LinePieces) {
  EXPECT_EQ(Cif_Site_Symmetry(0, {0, 0, 0}), "   1_555    ");
  EXPECT_EQ(Cif_Site_Symmetry(11, {1, -1, 0}), "  12_645    ");
  EXPECT_EQ(Cif_Site_Symmetry(1, {5, 0, 0}), "   2_*55    ") << "a translation beyond +-4 has no digit";
}

TEST(RestraintListing, CifBlocksAsGemmiReadsThem) {
  // The committed blocks were read by gemmi's CIF parser (scripts/oracles/check_cif_geometry.py): the
  // code must still write them, and their loop rows must be the rows gemmi found.
  const Structure s = Rutile();
  const auto written = Capture("rutile_cif", 45, [&](int u) {
    List_Distances_Angles_Restraints(2.5f, 2.5f, s.cell, s.spg, s.atoms, std::nullopt, std::nullopt, u);
  });
  const std::string data = std::string(TARNVALE_TEST_DATA) + "/geometry/";
  // Exact comparison, blanks included: a change of column layout fails here even if the parsed
  // rows below still agree.
  EXPECT_EQ(written, Read_Lines(data + "rutile_geometry.cif"));
  std::vector<std::string> bonds, angles;
  // Each row of this file is tagged with its loop; the tag and its blank, 5 or 6 characters, are
  // cut off.
  for (const std::string& line : Read_Lines(data + "rutile_geometry_gemmi.txt")) {
    if (line.rfind("bond ", 0) == 0) bonds.push_back(line.substr(5));
    if (line.rfind("angle ", 0) == 0) angles.push_back(line.substr(6));
  }
  // Reduces a line to its words separated by single blanks, so column padding doesn't count in the
  // row comparison.
  auto tokens = [](const std::string& line) {
    std::string out;
    std::size_t k = 0;
    while (k < line.size()) {
      while (k < line.size() && line[k] == ' ') ++k;
      std::size_t e = k;
      while (e < line.size() && line[e] != ' ') ++e;
      // With trailing blanks the word found at the end is empty; the test keeps it from adding a
      // stray separator.
      if (e > k) {
        if (!out.empty()) out += ' ';
        out.append(line, k, e - k);
      }
      k = e;
    }
    return out;
  };
  std::vector<std::string> bond_rows, angle_rows;
  // The publ_flag name is the last header of each loop, so rows begin on the line after it. The
  // bond loop ends at an empty line; the angle loop runs to the end of the text, so extra lines
  // there would count as rows.
  bool in_bonds = false, in_angles = false;
  for (const std::string& line : written) {
    if (line == "   _geom_bond_publ_flag") {
      in_bonds = true;
      continue;
    }
    if (line == "   _geom_angle_publ_flag") {
      in_angles = true;
      continue;
    }
    // Tested before the row is stored, so the empty line itself isn't collected.
    if (line.empty()) in_bonds = false;
    if (in_bonds) bond_rows.push_back(tokens(line));
    if (in_angles) angle_rows.push_back(tokens(line));
  }
  EXPECT_EQ(bond_rows, bonds);
  EXPECT_EQ(angle_rows, angles);
  // Bonds listed from both ends: 6 at Ti plus 3 at O. The angles are 15 + 3.
  EXPECT_EQ(bonds.size(), 9u);
  EXPECT_EQ(angles.size(), 18u);
}

TEST(RestraintListing, RestraintLinesNameTheirImages) {
  // Every DFIX and AFIX line read back: the labels and symmetry codes rebuild the atoms, whose
  // distance or angle (at the middle atom) is the value written.
  const Structure s = Rutile();
  const std::string path = testing_support::Unique_Temp_Path("rutile_restraints", ".tpcr");
  List_Distances_Angles_Restraints(2.5f, 2.5f, s.cell, s.spg, s.atoms, std::nullopt, 46, std::nullopt, path);
  ASSERT_FALSE(Err_Geometry);
  const auto lines = Read_Lines(path);
  std::remove(path.c_str());
  std::array<Mat3f, 6> d{};
  metrics::Get_Orth_Matrix_Derivatives(s.cell, d, "A");
  // Turns an atom name from a restraint line into a fractional position. A name without an
  // underscore is the atom as listed; otherwise the part from the underscore on is a symmetry code
  // giving operator and translation.
  auto position = [&](const std::string& atom) {
    const std::size_t u = atom.find('_');
    const std::string label = atom.substr(0, u);
    Vec3f x{};
    for (int k = 0; k < s.atoms.Natoms; ++k)
      if (s.atoms.Atom[k].Label == label) x = s.atoms.Atom[k].X;
    if (u == std::string::npos) return x;
    int op = 0;
    Vec3f t{};
    // The code is passed with its underscore. The operator number that comes back counts from one,
    // hence op - 1 as the index.
    spacegroups::Parse_Symmetry_Code(atom.substr(u), op, t);
    const Vec3f y = spacegroups::Apply_Symmetry_Operator(s.spg.Operators[op - 1], x);
    return Vec3f{y[0] + t[0], y[1] + t[1], y[2] + t[2]};
  };
  int dfix = 0, afix = 0;
  for (const std::string& line : lines) {
    // Heading lines have text where the numbers stand, so extraction fails on them; that does no
    // harm because just DFIX and AFIX lines are evaluated.
    std::istringstream in(line);
    std::string key;
    float value = 0, sigma = 0;
    in >> key >> value >> sigma;
    if (key == "DFIX") {
      std::string a, b;
      in >> a >> b;
      EXPECT_NEAR(Calc_Distance_Cell(position(a), position(b), s.cell), value, 1e-4) << line;
      ++dfix;
    } else if (key == "AFIX") {
      std::string a, b, c;
      in >> a >> b >> c;
      float angle = 0, sangle = 0;
      // The second atom on an AFIX line is the vertex, so b goes in the middle.
      Calc_Angle_Sigma(s.cell, d, position(a), position(b), position(c), {0, 0, 0}, {0, 0, 0}, {0, 0, 0}, angle,
                       sangle);
      EXPECT_NEAR(angle, value, 2e-3) << line;
      ++afix;
    }
  }
  // The checks in the loop run per line found, so these counts are what fails if lines go missing.
  EXPECT_EQ(dfix, 2);
  EXPECT_EQ(afix, 5);
}

TEST(RestraintListing, LimitsAndLabels) {
  // Expected form is six characters: one-letter symbols start in the third column, two-letter ones
  // in the second. Longer labels are cut to six, and a full six-character label loses the leading
  // blank.
  struct Label_Case {
    const char* label;
    const char* aligned;
  };
  for (const Label_Case& c : std::vector<Label_Case>{
           {"O", "  O   "}, {"Ti", " Ti   "}, {"Fe12a", " Fe12a"}, {"Mn2_long", "Mn2_lo"}, {"Si1234", "Si1234"}}) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(Aligned_Label(c.label), c.aligned);
  }

  // A restraint distance limit below the search distance: the long Ti-O bonds leave the DFIX
  // lines but stay in the record and the CIF loop. Min angle 90: the 90-degree angles are in.
  const Structure s = Rutile();
  const std::string path = testing_support::Unique_Temp_Path("rutile_limits", ".tpcr");
  const auto cif = Capture("rutile_limits_cif", 48, [&](int u) {
    // The limit 1.96 falls between the two Ti-O lengths, 1.948 and 1.980, so one of the two
    // independent distances is left for DFIX.
    List_Distances_Angles_Restraints(2.5f, 2.5f, s.cell, s.spg, s.atoms, std::nullopt, 47, u, path, 1.96f, 90.0f);
  });
  ASSERT_FALSE(Err_Geometry);
  EXPECT_EQ(Coordination_Info.Coordination_Number[0], 6);
  const auto lines = Read_Lines(path);
  std::remove(path.c_str());
  EXPECT_EQ(Count_Containing(lines, "DFIX "), 1);
  EXPECT_EQ(Count_Containing(lines, "=> Total number of independent distances:     1"), 1);
  for (const std::string& l : lines) {
    if (l.rfind("AFIX ", 0) == 0) {
      // The value fills the nine characters after "AFIX ", as in "   90.000".
      EXPECT_GE(std::stof(l.substr(5, 9)), 90.0f) << l;
    }
  }
  EXPECT_GT(Count_Containing(lines, "AFIX    90.000"), 0) << "an angle equal to the limit is written";
  // The uncertainty of 9 in the last digit comes almost wholly from the O coordinates: 0.0002 x
  // 4.5937 = 0.0009.
  EXPECT_EQ(Count_Containing(cif, "Ti    O1    1.9801(9)"), 2);
}

TEST(RestraintListing, AngleAtTheCentreWithTheUntransformedNeighbourOnHexagonalAxes) {
  // On hexagonal axes the identity is entry 25 of the rotation table: a neighbour that is the
  // atom itself, untransformed, still gets its angle line with the centre in the middle.
  const Structure s = Make_Structure({3, 3, 4}, {90, 90, 120}, "P 6/m m m", {{"A", {0, 0, 0}}, {"B", {0, 0, 0.25f}}});
  ASSERT_TRUE(s.spg.Hexagonal_Axes);
  const std::string path = testing_support::Unique_Temp_Path("hexagonal", ".tpcr");
  List_Distances_Angles_Restraints(1.5f, 1.5f, s.cell, s.spg, s.atoms, std::nullopt, 49, std::nullopt, path);
  ASSERT_FALSE(Err_Geometry);
  const auto lines = Read_Lines(path);
  std::remove(path.c_str());
  ASSERT_FALSE(Point_Rotation_Index.empty());
  // Entry 0 belongs to the first operator, the identity. Code that takes index 1 for the identity
  // would go wrong on these axes.
  EXPECT_EQ(Point_Rotation_Index[0], 25);
  int centred = 0;
  for (const std::string& l : lines)
    if (l.rfind("B      A        B", 0) == 0) ++centred;
  EXPECT_EQ(centred, 1) << "the B-A-B angle of 180 degrees";
}
