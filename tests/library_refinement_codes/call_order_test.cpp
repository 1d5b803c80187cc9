// Keyword structure files read in the call order of the programs that use the module:
// allocation, reset, reader, listing, back-substitution in value mode, restraint report.
#include <gtest/gtest.h>

#include <functional>

#include "../common/temp_path.h"
#include "../common/unit_lines.h"
#include "fixture.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/listings.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

// Reads small keyword structures and follows them through the module: parameter names and counts,
// the refinement listing, values put back into the atoms, and the restraint report. Listing hands
// a unit to a writing routine and returns the lines it wrote, so the reports are checked by their
// number of rows. Codes, parameters and restraints live in lists shared by the whole module, and
// each step uses what the reading before it left there.
std::vector<std::string> Listing(const std::function<void(int)>& write) {
  namespace qs = quellix::system;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_refcodes_order");
  qs::Open_Unit(85, path, {qs::File_Status::Replace, qs::File_Action::Write});
  write(85);
  qs::Close_Unit(85);
  return quellix::testing_support::Read_Unit_Lines(path, 85);
}

// The counts are of relations and restraints, not of keyword lines: one EQUAL line that ties two
// quantities to a third counts 2, and a DFIX line with two atom pairs counts 2.
struct Structure_File {
  const char* what;
  const char* group;
  std::vector<Site> sites;
  std::vector<std::string> lines;
  std::vector<std::string> names;  // the list after reading
  int equal_count, distances, angles;
};

const Structure_File Files[] = {
    {"rutile-like",
     "P 42/m n m",
     {{"Ti", {0, 0, 0}}, {"O", {0.3f, 0.3f, 0}}},
     {"! codes", "VARY xyz", "VARY biso 0.1 2.0", "EQUAL B_Ti B_O 1.5", "DFIX 1.95 0.01 Ti O", "FIX Y_O"},
     {"B_Ti"},
     1,
     1,
     0},
    {"general positions",
     "P 1 21/c 1",
     {{"C1", {0.1f, 0.2f, 0.3f}}, {"C2", {0.2f, 0.25f, 0.35f}}, {"N1", {0.3f, 0.3f, 0.4f}}},
     {"VARY xyz C1 C2 occ N1 0.5 1", "EQUAL X_C1 X_C2 -1 Y_C2", "AFIX 120 C1 C2 N1", "DFIX 1.4 C1 C2 C2 N1_2.555"},
     {"X_C1", "Y_C1", "Z_C1", "Z_C2", "Occ_N1"},
     2,
     2,
     1},
};

TEST(CallOrder, ListCodesListingValuesAndReport) {
  for (const Structure_File& f : Files) {
    SCOPED_TRACE(f.what);
    const auto g = Group(f.group);
    auto atoms = Make_Atoms(f.sites);
    Read(f.lines, atoms, g);
    // Stops here on a refused line, since the checks below index the lists by the codes just read.
    ASSERT_FALSE(Refcodes_Error) << Message();
    auto& l = Refinable_Parameter_List;
    std::vector<std::string> names;
    for (int n = 1; n <= l.Param_Count; ++n) names.push_back(Name(n));
    EXPECT_EQ(names, f.names);
    EXPECT_EQ(l.Equal_Count, f.equal_count);
    EXPECT_EQ(Restraint_Lists.N_Dist_Restr, f.distances);
    EXPECT_EQ(Restraint_Lists.N_Angle_Restr, f.angles);

    // One parameter row per refined quantity, one relation row per quantity that does not own
    // its parameter.
    int refined = 0, followers = 0;
    // A code is the number, from 1, of the parameter a quantity uses; 0 means it is not refined. A
    // quantity whose own name differs from that parameter's name is a follower, as X_C2 is when it
    // uses X_C1.
    for (const auto& a : atoms.Atom)
      for (int q = 0; q < 11; ++q) {
        const int code = q < 3 ? a.X_Code[q] : q == 3 ? a.Occ_Code : q == 4 ? a.Biso_Code : a.U_Code[q - 5];
        ASSERT_LE(code, l.Param_Count);
        if (code == 0) continue;
        ++refined;
        const char* prefix[] = {"X_", "Y_", "Z_", "Occ_", "B_", "B11_", "B22_", "B33_", "B12_", "B13_", "B23_"};
        followers += Name(code) != std::string(prefix[q]) + a.Label;
      }
    const auto listing = Listing([&](int unit) { Write_Refinement_Info_Atoms(atoms, g, unit); });
    const int relation_rows = l.Equal_Count ? 5 + followers : 0;
    const int restraint_rows = (f.distances ? 5 + f.distances : 0) + (f.angles ? 5 + f.angles : 0);
    // For the general positions 7 quantities are refined and 2 of them follow X_C1: 5 + 7 rows, 5
    // + 2 for relations, 5 + 2 for distances and 5 + 1 for the angle, 32 in all.
    EXPECT_EQ(static_cast<int>(listing.size()), 5 + refined + relation_rows + restraint_rows);

    // Value mode: every refined quantity becomes its multiplier times its parameter.
    for (int n = 1; n <= l.Param_Count; ++n) l.Param_Value[n] = 0.05f * n;
    Vector_To_Atoms(atoms, "V");
    ASSERT_FALSE(Refcodes_Error);
    for (const auto& a : atoms.Atom) {
      for (int k = 0; k < 3; ++k)
        if (a.X_Code[k]) EXPECT_FLOAT_EQ(a.X[k], a.X_Multiplier[k] * 0.05f * a.X_Code[k]);
      if (a.Biso_Code) EXPECT_FLOAT_EQ(a.Biso, a.Biso_Multiplier * 0.05f * a.Biso_Code);
      if (a.Occ_Code) EXPECT_FLOAT_EQ(a.Occ, a.Occ_Multiplier * 0.05f * a.Occ_Code);
    }
    const auto report = Listing([&](int unit) { Write_Restraints_ObsCalc(atoms, unit); });
    // A kind without restraints writes nothing, not even its heading; two distances and one angle
    // give 10 + 9 = 19 lines.
    EXPECT_EQ(static_cast<int>(report.size()), (f.distances ? 8 + f.distances : 0) + (f.angles ? 8 + f.angles : 0));
  }
}

}  // namespace
