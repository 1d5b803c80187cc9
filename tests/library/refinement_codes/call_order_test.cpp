// Keyword structure files read in the call order of the programs that use the module:
// allocation, reset, reader, listing, back-substitution in value mode, restraint report.
#include <gtest/gtest.h>

#include <functional>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "fixture.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/listings.h"
#include "refinement_codes/nonatomic_codes.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

std::vector<std::string> Listing(const std::function<void(int)>& write) {
  namespace qs = quellix::system;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_refcodes_order");
  qs::Open_Unit(85, path, {qs::File_Status::Replace, qs::File_Action::Write});
  write(85);
  qs::Close_Unit(85);
  return quellix::testing_support::Read_Unit_Lines(path, 85);
}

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
    EXPECT_EQ(static_cast<int>(listing.size()), 5 + refined + relation_rows + restraint_rows);

    // Value mode: every refined quantity becomes its multiplier times its parameter.
    for (int n = 1; n <= l.Param_Count; ++n) l.Param_Value[n] = 0.05f * n;
    Vector_To_Atoms(atoms, "V");
    ASSERT_FALSE(Refcodes_Error);
    for (const auto& a : atoms.Atom) {
      for (int k = 0; k < 3; ++k)
        if (a.X_Code[k]) {
          EXPECT_FLOAT_EQ(a.X[k], a.X_Multiplier[k] * 0.05f * a.X_Code[k]);
        }
      if (a.Biso_Code) {
        EXPECT_FLOAT_EQ(a.Biso, a.Biso_Multiplier * 0.05f * a.Biso_Code);
      }
      if (a.Occ_Code) {
        EXPECT_FLOAT_EQ(a.Occ, a.Occ_Multiplier * 0.05f * a.Occ_Code);
      }
    }
    const auto report = Listing([&](int unit) { Write_Restraints_ObsCalc(atoms, unit); });
    EXPECT_EQ(static_cast<int>(report.size()), (f.distances ? 8 + f.distances : 0) + (f.angles ? 8 + f.angles : 0));
  }
}

// The pair-distribution-function program's order: one list for the atoms of two phases and the
// non-atomic parameters named per phase; restraints sized over the phases' files.
TEST(CallOrder, PhasesAndNonAtomicParametersShareOneList) {
  const auto g1 = Group("P 42/m n m"), g2 = Group("P 1");
  auto phase1 = Make_Atoms({{"Ti", {0, 0, 0}}, {"O", {0.3f, 0.3f, 0}}});
  auto phase2 = Make_Atoms({{"Si", {0.1f, 0.2f, 0.3f}}, {"O2", {0.2f, 0.2f, 0.3f}}});
  NonAtomic_Parameter_List_Type pars;
  for (const char* name : {"Scalef_01", "Scalef_02", "cell_a_01", "cell_b_01", "cell_c_01", "cell_alpha_01",
                           "cell_beta_01", "cell_gamma_01", "Qdamp_02", "bkg1", "bkg2"}) {
    NonAtomic_Parameter_Type p;
    p.Name = name;
    p.Value = 4;
    pars.Par.push_back(p);
  }
  pars.NPar = static_cast<int>(pars.Par.size());
  const std::vector<structures::File_Lines_Type> files = {
      Make_Lines(
          {"VARY xyz", "VARY B_Ti 0 2", "EQUAL B_Ti B_O", "DFIX 1.95 0.02 Ti O", "GVARY scalef 0.5 2", "GVARY cell"}),
      Make_Lines({"VARY xyz Si", "AFIX 109.5 1 O2 Si O2_1.655", "TFIX 60 2 O2 Si O2_1.655 Si_1.565", "GVARY scalef",
                  "GVARY Qdamp", "GVARY bkg", "GFIX bkg"})};
  std::vector<int> nd(2), na(2), nt(2);
  Allocate_Refinable_Parameters(40);
  Allocate_Restraint_Lists_Args(files, nd, na, nt);
  EXPECT_EQ(nd, (std::vector<int>{1, 0}));
  EXPECT_EQ(na, (std::vector<int>{0, 1}));
  EXPECT_EQ(nt, (std::vector<int>{0, 1}));
  Reset_Refinement_Codes(&phase1, nullptr, nullptr, nullptr, nullptr, &pars);
  Reset_Refinement_Codes(&phase2);
  Read_Refinement_Codes_Atoms(files[0], 1, files[0].NLines, phase1, g1);
  Read_Refinement_Codes_NonAtomic(files[0], 1, files[0].NLines, pars, "Tetragonal P", 1);
  Read_Refinement_Codes_Atoms(files[1], 1, files[1].NLines, phase2, g2);
  Read_Refinement_Codes_NonAtomic(files[1], 1, files[1].NLines, pars, std::nullopt, 2);
  ASSERT_FALSE(Refcodes_Error) << Message();
  std::vector<std::string> names;
  auto& l = Refinable_Parameter_List;
  for (int n = 1; n <= l.Param_Count; ++n) names.push_back(Name(n));
  EXPECT_EQ(names, (std::vector<std::string>{"X_O", "B_Ti", "Scalef_01", "cell_a_01", "cell_c_01", "X_Si", "Y_Si",
                                             "Z_Si", "Scalef_02", "Qdamp_02"}));
  EXPECT_EQ(l.Equal_Count, 1);
  EXPECT_EQ(Restraint_Lists.N_Dist_Restr, 1);
  EXPECT_EQ(Restraint_Lists.N_Angle_Restr, 1);
  EXPECT_EQ(Restraint_Lists.N_Torsion_Restr, 1);
  std::vector<int> codes;
  for (const auto& p : pars.Par) codes.push_back(p.Code);
  EXPECT_EQ(codes, (std::vector<int>{3, 9, 4, 4, 5, 0, 0, 0, 10, 0, 0}));

  const auto listing = Listing([&](int unit) {
    Write_Refinement_Info_Atoms(phase1, g1, unit);
    Write_Refinement_Info_NonAtomic(pars, unit);
  });
  // Atoms: header, X_O and Y_O (one parameter), B_Ti and B_O; relations: header and B_O and Y_O;
  // distances, angles and torsion angles (the lists hold the restraints of every phase): headers
  // and one row each; non-atomic: header and six rows.
  ASSERT_EQ(listing.size(), 5u + 4 + 5 + 2 + 5 + 1 + 5 + 1 + 5 + 1 + 5 + 6);
  EXPECT_EQ(
      listing.back(),
      "    Qdamp_02    10        Qdamp_02      4.0000        0.0000        0.0000        0.0000         0         "
      "1.000        9");

  // Values for both phases and the non-atomic list; a shift with the program's default mode.
  for (int n = 1; n <= l.Param_Count; ++n) l.Param_Value[n] = static_cast<float>(n), l.Param_Shift[n] = 0.5f;
  Vector_To_Atoms(phase1, "V");
  Vector_To_Atoms(phase2, "V");
  Vector_To_NonAtomic(pars, "s");
  ASSERT_FALSE(Refcodes_Error);
  EXPECT_FLOAT_EQ(phase1.Atom[1].X[1], 1);
  EXPECT_FLOAT_EQ(phase1.Atom[1].Biso, 2);
  EXPECT_FLOAT_EQ(phase2.Atom[0].X[2], 8);
  EXPECT_FLOAT_EQ(pars.Par[3].Value, 4.5f);  // cell_b follows cell_a
  EXPECT_FLOAT_EQ(pars.Par[5].Value, 90);    // the angles of a tetragonal cell stay fixed
  const auto report = Listing([&](int unit) { Write_Restraints_ObsCalc(phase1, unit); });
  EXPECT_FALSE(report.empty());
}

}  // namespace
