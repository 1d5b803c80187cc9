// FIX, VARY and EQUAL on magnetic atoms and domains read from instruction lines, with the
// back-substitution and the magnetic listing.
#include <gtest/gtest.h>

#include "../../common/temp_path.h"
#include "../../common/unit_lines.h"
#include "fixture.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/listings.h"
#include "refinement_codes/magnetic_codes.h"
#include "refinement_codes/models.h"
#include "system/units.h"

using namespace quellix;
using namespace quellix::refinement_codes;
using namespace refcodes_test;

namespace {

// Fe1 with one propagation vector, Fe2 with two, Mn1234567 (a long label) with one; two domains.
struct Magnetic_Model {
  atoms::Mag_Atom_List_Type atoms;
  magnetic::Magnetic_Domain_Type domains;
  Magnetic_Model() {
    const char* labels[] = {"Fe1", "Fe2", "Mn1234567"};
    const int nk[] = {1, 2, 1};
    atoms.Natoms = 3;
    for (int i = 0; i < 3; ++i) {
      atoms::Mag_Atom_Type a;
      a.Label = labels[i];
      // N_Sk decides which propagation vector a code name reaches, so Fe2 is the atom that tells
      // the last vector from the first.
      a.N_Sk = nk[i];
      for (std::size_t k = 0; k < 2; ++k)
        for (int c = 0; c < 3; ++c) {
          // Each number tells its place: the atom adds 1, the component 0.1 and the vector 0.5.
          // The second vector of Fe2 starts at 1 + 1 + 0 + 0.5 = 2.5, so a value taken from the
          // wrong place shows.
          a.Rk[k][c] = 1.0f + static_cast<float>(i) + 0.1f * static_cast<float>(c) + 0.5f * static_cast<float>(k);
          a.Ik[k][c] = -a.Rk[k][c];
          // The derived arrays are not converted from Rk and Ik. The offsets 10 and 20 only keep
          // them apart, so that a test can tell which array a value came from.
          a.Rk_Derived[k][c] = 10.0f + a.Rk[k][c];
          a.Ik_Derived[k][c] = 20.0f + a.Rk[k][c];
        }
      a.Mphask = {0.25f, 0.5f};
      // Index 2 is the coefficient that the lines call C3, with one value for each propagation
      // vector.
      a.Coef_BasF[2][0] = 0.7f;
      a.Coef_BasF[2][1] = 0.8f;
      atoms.Atom.push_back(a);
    }
    domains.Num_Domains = 2;
    domains.Population[0] = {0.6f, 0};
    domains.Population[1] = {0.4f, 0};
    domains.Label[0] = {"magdom1", "chi1"};
    domains.Label[1] = {"magdom2", "chi2"};
  }
  // Allocates, resets and reads in that order. The reset receives the addresses of both members,
  // so that a deletion can renumber atoms and domains together; the model therefore has to stay in
  // place while its codes are in use.
  void Read(const std::vector<std::string>& lines, int capacity = 40) {
    const auto file = Make_Lines(lines);
    Allocate_Refinable_Parameters(capacity);
    Reset_Refinement_Codes(nullptr, &atoms, &domains);
    Read_Refinement_Codes_Magnetic(file, 1, file.NLines, atoms, domains);
  }
};

// Returns the names in parameter order, so comparing them also checks the numbering.
std::vector<std::string> Names() {
  std::vector<std::string> n;
  for (int i = 1; i <= Refinable_Parameter_List.Param_Count; ++i) n.push_back(Name(i));
  return n;
}

TEST(MagneticAtomCodes, LinesGiveParametersOfTheLastPropagationVector) {
  struct Case {
    const char* what;
    std::vector<std::string> lines;
    std::vector<std::string> names;
  };
  // Groups are numbered atom by atom, but the domains follow the order of the record: magdom2
  // magdom1 on a line still gives magdom1 first. Rm_ and Rx_ reach the same code, as do Rphi_ and
  // Ry_, so the line that comes first names the parameter and a FIX works through either name.
  const Case cases[] = {
      {"rxyz on two atoms", {"VARY rxyz Fe1 Fe2 0 5"}, {"Rx_Fe1", "Ry_Fe1", "Rz_Fe1", "Rx_Fe2", "Ry_Fe2", "Rz_Fe2"}},
      {"mxyz on every atom",
       {"VARY mxyz"},
       {"Rx_Fe1", "Ry_Fe1", "Rz_Fe1", "Ix_Fe1", "Iy_Fe1", "Iz_Fe1", "Rx_Fe2", "Ry_Fe2", "Rz_Fe2", "Ix_Fe2", "Iy_Fe2",
        "Iz_Fe2", "Rx_Mn1234567", "Ry_Mn1234567", "Rz_Mn1234567", "Ix_Mn1234567", "Iy_Mn1234567", "Iz_Mn1234567"}},
      {"a spherical name and its crystal-frame twin share one code", {"VARY Rm_Fe1", "VARY Rx_Fe1"}, {"Rm_Fe1"}},
      {"phase and coefficient, a second line creates nothing",
       {"VARY MagPh_Fe1 C3_Fe1 0 1", "VARY MagPh_Fe1 C3_Fe1 0 1"},
       {"MagPh_Fe1", "C3_Fe1"}},
      {"labels longer than six characters are found", {"VARY Rz_Mn1234567"}, {"Rz_Mn1234567"}},
      {"two groups, then FIX of one group", {"VARY rxyz Fe1 ixyz Fe2", "FIX rxyz Fe1"}, {"Ix_Fe2", "Iy_Fe2", "Iz_Fe2"}},
      {"a FIX of a spherical name removes the crystal-frame parameter",
       {"VARY Rphi_Fe1 Ry_Fe2", "FIX Ry_Fe1"},
       {"Ry_Fe2"}},
      {"domains by a label that begins with the key", {"VARY magdom2 magdom1"}, {"magdom1", "magdom2"}},
      {"restraint lines are passed over", {"DFIX 2.0 Fe1 Fe2", "VARY Rx_Fe1"}, {"Rx_Fe1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Codes stay in the atoms and domains after reading, so each case starts from a new model.
    Magnetic_Model m;
    m.Read(c.lines);
    EXPECT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(Names(), c.names);
  }
  // Values, bounds and owners; Fe2's first propagation vector keeps code 0.
  Magnetic_Model m;
  // The first line takes numbers 1 to 3 for Fe2 and the second appends Rphi_Fe1 as 4, although Fe1
  // comes first in the atom list.
  m.Read({"VARY rxyz Fe2 0 5", "VARY Rphi_Fe1 -1 1 0.1 2"});
  const auto& l = Refinable_Parameter_List;
  EXPECT_EQ(m.atoms.Atom[1].Rk_Code[0], (Vec3i{0, 0, 0}));
  EXPECT_EQ(m.atoms.Atom[1].Rk_Code[1], (Vec3i{1, 2, 3}));
  EXPECT_FLOAT_EQ(l.Param_Value[1], m.atoms.Atom[1].Rk[1][0]);
  // The line gives two bounds and no step, so the third number stays 0.
  EXPECT_EQ(l.Param_Bounds[2], (std::array<float, 3>{0, 5, 0}));
  EXPECT_EQ(l.Param_Owner[3], 2);
  EXPECT_EQ(Name(4), "Rphi_Fe1");
  // A spherical name takes its start value from the derived array, here 10 + 1.1 = 11.1, while its
  // code goes into Rk_Code, which both frames share.
  EXPECT_FLOAT_EQ(l.Param_Value[4], m.atoms.Atom[0].Rk_Derived[0][1]);
  EXPECT_EQ(l.Param_Bounds[4], (std::array<float, 3>{-1, 1, 0.1f}));
  EXPECT_EQ(l.Param_Condition[4], 2);
  EXPECT_EQ(m.atoms.Atom[0].Rk_Code[0][1], 4);
  EXPECT_EQ(m.atoms.Atom[0].Rk_Multiplier[0][1], 1.0f);
}

TEST(MagneticAtomCodes, Failures) {
  struct Case {
    std::vector<std::string> lines;
    const char* message;
    int count;  // parameters left
  };
  // The count shows what survives an error: Rx_Fe1 stays refined although Rx_Co9 on the same line
  // fails. VARY and FIX word the refusal of C10_Fe1 differently, so the exact text matters. The
  // first label of an EQUAL line must already be refined, which Ry_Fe1 is not.
  const Case cases[] = {
      {{"VARY C10_Fe1"}, "Option Not defined by this type of variables", 0},
      {{"VARY C3_Fe1", "FIX C10_Fe1"}, "Option not defined for this type of variable", 1},
      {{"VARY Q_Fe1"}, "Code-name not found for Q_Fe1", 0},
      {{"VARY Rx_Fe1 Rx_Co9"}, " Atom label not found for Rx_Fe1 Rx_Co9", 1},
      {{"VARY 1 2 3 4 5"}, "Only numbers in 1 2 3 4 5", 0},
      {{"VARY"}, "Option not defined", 0},
      // A failing EQUAL line does not stop the reading, and its message outlives later groups.
      {{"VARY Rx_Fe1", "EQUAL Rx_Fe1", "VARY Ry_Fe1"}, "EQUAL keyword needs two labels: Rx_Fe1", 2},
      {{"VARY Rx_Fe1", "EQUAL Ry_Fe1 Ry_Fe2"}, "No refinable parameter was selected for Ry_Fe1", 1},
      {{"VARY Rx_Fe1", "EQUAL Rx_Fe1 C11_Fe2"}, "Incompatible Code-name for parameter name: C11_Fe2", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Magnetic_Model m;
    m.Read(c.lines);
    EXPECT_TRUE(Refcodes_Error);
    // Message trims the end only, so the blank in front of the missing-label message is part of
    // the comparison.
    EXPECT_EQ(Message(), c.message);
    EXPECT_EQ(Refinable_Parameter_List.Param_Count, c.count);
  }
}

TEST(MagneticAtomCodes, EqualRelations) {
  const auto& l = Refinable_Parameter_List;
  {
    Magnetic_Model m;
    // rxyz gives Fe1 the numbers 1 to 3 and Fe2 4 to 6. The relation deletes number 4, so Ry_Fe2
    // falls from 5 to 4, and Rx_Fe2 takes code 1 with the factor -1.
    m.Read({"VARY rxyz Fe1 Fe2", "EQUAL Rx_Fe1 Rx_Fe2 -1"});
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(l.Param_Count, 5);
    EXPECT_EQ(l.Equal_Count, 1);
    EXPECT_EQ(m.atoms.Atom[1].Rk_Code[1][0], 1);
    EXPECT_EQ(m.atoms.Atom[1].Rk_Multiplier[1][0], -1.0f);
    EXPECT_EQ(m.atoms.Atom[1].Rk_Code[1][1], 4);  // renumbered after the deletion
    // Tying again only sets the factor: the father stays refined.
    Read_EQUAL_Magnetic("Rx_Fe1 Rx_Fe2 0.5", m.atoms);
    // Rx_Fe2 already holds the father's code 1 at this point. Deleting that code, as the first tie
    // deleted the follower's own, would remove the father and leave four parameters.
    EXPECT_EQ(l.Param_Count, 5);
    EXPECT_EQ(m.atoms.Atom[0].Rk_Code[0][0], 1);
    EXPECT_EQ(m.atoms.Atom[1].Rk_Code[1][0], 1);
    EXPECT_EQ(m.atoms.Atom[1].Rk_Multiplier[1][0], 0.5f);
  }
  {
    // The father's parameter has the higher number: the follower's lower one is deleted and the
    // father's code is read after the renumbering.
    Magnetic_Model m;
    // Ry_Fe1 is parameter 2 and Ry_Fe2 parameter 5. Deleting 2 moves the father to 4; the old
    // number 5 would then tie Ry_Fe1 to Rz_Fe2.
    m.Read({"VARY rxyz Fe1 Fe2", "EQUAL Ry_Fe2 Ry_Fe1"});
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Rx_Fe1", "Rz_Fe1", "Rx_Fe2", "Ry_Fe2", "Rz_Fe2"}));
    EXPECT_EQ(m.atoms.Atom[0].Rk_Code[0][1], 4);
    EXPECT_EQ(m.atoms.Atom[1].Rk_Code[1][1], 4);
  }
  {
    // An EQUAL line after a magd group ties domains.
    Magnetic_Model m;
    // The numbers are 1 for Rx_Fe1, 2 for magdom1 and 3 for magdom2; the relation deletes 3 and
    // gives magdom2 code 2.
    m.Read({"VARY Rx_Fe1 magdom1 magdom2", "EQUAL magdom1 magdom2 0.5"});
    ASSERT_FALSE(Refcodes_Error) << Message();
    EXPECT_EQ(Names(), (std::vector<std::string>{"Rx_Fe1", "magdom1"}));
    EXPECT_EQ(m.domains.Pop_Code[1][0], 2);
    EXPECT_EQ(m.domains.Pop_Multiplier[1][0], 0.5f);
  }
}

TEST(MagneticAtomCodes, DeletionRenumbersAtomsAndDomainsTogether) {
  Magnetic_Model m;
  // The three names get the numbers 1, 2 and 3. Removing 1 has to lower the population's code as
  // well, or magdom1 would keep 3 in a list of two.
  m.Read({"VARY Rx_Fe1 Rx_Fe2 magdom1", "FIX Rx_Fe1"});
  ASSERT_FALSE(Refcodes_Error) << Message();
  EXPECT_EQ(Names(), (std::vector<std::string>{"Rx_Fe2", "magdom1"}));
  EXPECT_EQ(m.atoms.Atom[1].Rk_Code[1][0], 1);
  EXPECT_EQ(m.domains.Pop_Code[0][0], 2);
  // A domain deletion moves the atoms' codes above it.
  Read_Refinement_Codes_Magnetic(Make_Lines({"VARY Rz_Fe1", "FIX magdom1"}), 1, 2, m.atoms, m.domains);
  // The second reading adds to the list without a reset, so Rz_Fe1 was number 3 until the deletion
  // of magdom1, number 2, moved it down.
  EXPECT_EQ(Names(), (std::vector<std::string>{"Rx_Fe2", "Rz_Fe1"}));
  EXPECT_EQ(m.atoms.Atom[0].Rk_Code[0][2], 2);
  EXPECT_EQ(m.domains.Pop_Code[0][0], 0);
  // Every propagation vector 1 to N_Sk is renumbered.
  m.atoms.Atom[1].Mphask_Code[0] = 2;
  Delete_Code_Magnetic_Atoms(1, m.atoms);
  EXPECT_EQ(m.atoms.Atom[1].Mphask_Code[0], 1);
}

TEST(VectorToMagneticAtoms, FrameDecidesTheDestination) {
  for (const char* frame : {"Crystal_Frame", "Spherical_Frame"}) {
    SCOPED_TRACE(frame);
    Magnetic_Model m;
    // Parameters 1 to 3 are the components of Fe2's second vector, 4 is the phase of Fe1, 5 the
    // coefficient C3 of Fe2 and 6 the population of magdom2. The moments are freed under
    // crystal-frame names in both runs, so only Moment_Frame can change where they are written.
    m.Read({"VARY rxyz Fe2", "VARY MagPh_Fe1 C3_Fe2 magdom2"});
    ASSERT_FALSE(Refcodes_Error) << Message();
    auto& l = Refinable_Parameter_List;
    for (int k = 1; k <= 6; ++k) {
      l.Param_Value[k] = static_cast<float>(k);
      l.Param_Sigma[k] = 0.1f * static_cast<float>(k);
      l.Param_Shift[k] = 0.5f;
    }
    magnetic::Magnetic_Symmetry_K_Type symmetry;
    symmetry.Moment_Frame = frame;
    const bool spherical = std::string(frame) == "Spherical_Frame";
    const auto before = m.atoms.Atom[1];
    Vector_To_Magnetic_Atoms(m.atoms, "V", symmetry, m.domains);
    ASSERT_FALSE(Refcodes_Error);
    const auto& a = m.atoms.Atom[1];
    // These references follow the live atom through the later calls, while kept refers to the copy
    // made before the first one.
    const auto& written = spherical ? a.Rk_Derived[1] : a.Rk[1];
    const auto& untouched = spherical ? a.Rk[1] : a.Rk_Derived[1];
    const auto& kept = spherical ? before.Rk[1] : before.Rk_Derived[1];
    EXPECT_EQ(written, (Vec3f{1, 2, 3}));
    EXPECT_EQ(untouched, kept);
    EXPECT_FLOAT_EQ((spherical ? a.Rk_Derived_Std[1] : a.Rk_Std[1])[2], 0.3f);
    EXPECT_EQ(a.Rk[0], before.Rk[0]);  // the first propagation vector is not refined
    EXPECT_FLOAT_EQ(m.atoms.Atom[0].Mphask[0], 4);
    EXPECT_FLOAT_EQ(a.Coef_BasF[2][1], 5);
    EXPECT_FLOAT_EQ(m.domains.Population[1][0], 6);
    EXPECT_FLOAT_EQ(m.domains.Population_Std[1][0], 0.6f);
    // Two shifts move each quantity twice; a mode other than V or S changes no value and
    // writes no deviation of a moment component.
    Vector_To_Magnetic_Atoms(m.atoms, std::nullopt, symmetry, m.domains);
    Vector_To_Magnetic_Atoms(m.atoms, "s", symmetry, m.domains);
    // A call without a mode adds shifts just as s does: 1 + 0.5 + 0.5 = 2 for the component, and 6
    // + 0.5 + 0.5 = 7 for the population.
    EXPECT_FLOAT_EQ(written[0], 2);
    EXPECT_FLOAT_EQ(m.domains.Population[1][0], 7);
    // Deviations of 9 show what mode x still writes: the phase takes the new 9, the component
    // keeps the 0.1 from the earlier calls.
    l.Param_Sigma[1] = 9;
    l.Param_Sigma[4] = 9;
    Vector_To_Magnetic_Atoms(m.atoms, "x", symmetry, m.domains);
    EXPECT_FLOAT_EQ((spherical ? a.Rk_Derived_Std[1] : a.Rk_Std[1])[0], 0.1f);
    EXPECT_FLOAT_EQ(m.atoms.Atom[0].Mphask_Std[0], 9);
  }
}

TEST(VectorToMagneticAtoms, WrongCodeChangesNothing) {
  Magnetic_Model m;
  m.Read({"VARY Rx_Fe1"});
  Refinable_Parameter_List.Param_Value[1] = 3;
  // The list has one parameter, so code 2 on the second domain is past its end. Rx_Fe1 has a valid
  // code and would become 3, yet it keeps 1.0: a wrong code in the domains also stops the atoms.
  m.domains.Pop_Code[1][0] = 2;
  magnetic::Magnetic_Symmetry_K_Type symmetry;
  Vector_To_Magnetic_Atoms(m.atoms, "V", symmetry, m.domains);
  EXPECT_TRUE(Refcodes_Error);
  EXPECT_EQ(Message(), "Number of Refinable parameters is wrong");
  EXPECT_FLOAT_EQ(m.atoms.Atom[0].Rk[0][0], 1.0f);
}

TEST(WriteRefinementInfoMagnetic, RowsInBlockOrder) {
  Magnetic_Model m;
  // chi2 labels the second population of a domain, which can be freed only with chirality on.
  m.domains.Chirality = true;
  // The numbers follow the order of the names on this line, 1 for C3_Fe1 up to 6 for chi2, whereas
  // the listing orders its rows by kind of quantity, so its number column runs 2, 4, 1, 3, 5, 6.
  m.Read({"VARY C3_Fe1 Rx_Fe1 C3_Fe2 MagPh_Fe2 magdom1 chi2"});
  ASSERT_FALSE(Refcodes_Error) << Message();
  magnetic::Magnetic_Symmetry_K_Type symmetry;
  symmetry.Moment_Frame = "Spherical_Frame";
  namespace qs = quellix::system;
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_refcodes_magnetic");
  qs::Open_Unit(86, path, {qs::File_Status::Replace, qs::File_Action::Write});
  Write_Refinement_Info_Magnetic(m.atoms, m.domains, symmetry, 86);
  qs::Close_Unit(86);
  const auto lines = quellix::testing_support::Read_Unit_Lines(path, 86);
  // Five heading lines and six rows, with no relation table because nothing is tied.
  ASSERT_EQ(lines.size(), 11u);
  EXPECT_EQ(lines[1], " => Refinable Parameters:     6");
  // Moments and phases of every atom, then the coefficients, then the domains (entry 1 before
  // entry 2); the moment is named in the spherical frame although it was freed as Rx_.
  EXPECT_EQ(lines[5],
            "    Rm_Fe1       2        Rx_Fe1        1.0000        0.0000        0.0000        0.0000         0"
            "         1.000        1");
  // The first 40 characters hold the quantity's name, its parameter number and its code name; the
  // numeric columns are checked on the row above.
  EXPECT_EQ(lines[6].substr(0, 40), "    MagPh_Fe2    4        MagPh_Fe2     ");
  EXPECT_EQ(lines[7].substr(0, 40), "    C3_Fe1       1        C3_Fe1        ");
  EXPECT_EQ(lines[8].substr(0, 40), "    C3_Fe2       3        C3_Fe2        ");
  EXPECT_EQ(lines[9].substr(0, 40), "    magdom1      5        magdom1       ");
  EXPECT_EQ(lines[10].substr(0, 40), "    chi2         6        chi2          ");
}

TEST(VectorToMolecules, ValuesOfAtomsCentreOrientationAndTensors) {
  molecules::Molecular_Crystal_Type crystal;
  crystal.N_Free = 1;
  crystal.Atm.resize(1);
  crystal.Atm[0].X = {0.1f, 0.2f, 0.3f};
  crystal.N_Mol = 2;
  crystal.Mol.resize(2);
  // Only the first molecule gets atom arrays, with room for two atoms.
  molecules::Allocate_Molecule_Arrays(crystal.Mol[0], 2);
  Allocate_Refinable_Parameters(8);
  Reset_Refinement_Codes(nullptr, nullptr, nullptr, &crystal);
  // The entries get the numbers 1 to 5 in this order. No instruction line is read; the codes below
  // are set by hand to these numbers.
  for (const char* n : {"X_O1", "Xc_1", "Th_S_1", "Theta_2", "B_2"}) Add_Refinable_Parameter(0, n, 0, 0, 0, 0, 0);
  auto& l = Refinable_Parameter_List;
  for (int k = 1; k <= 5; ++k) l.Param_Value[k] = static_cast<float>(k);
  crystal.Atm[0].X_Code[0] = 1, crystal.Atm[0].X_Multiplier[0] = 1;
  auto& m = crystal.Mol[0];
  m.Centre_Code[0] = 2, m.Centre_Mult[0] = 1;
  m.S_Code[1][0] = 3, m.S_Mult[1][0] = -1;
  m.Atom_Biso_Code[1] = 5, m.Atom_Biso_Mult[1] = 0.5f;
  // The second molecule has no atoms and still gets its orientation.
  crystal.Mol[1].Orient_Code[0] = 4, crystal.Mol[1].Orient_Mult[0] = 2;
  Vector_To_Molcrys(crystal, "V");
  ASSERT_FALSE(Refcodes_Error);
  EXPECT_FLOAT_EQ(crystal.Atm[0].X[0], 1);
  EXPECT_FLOAT_EQ(crystal.Atm[0].X_Std[0], 0);  // no deviations in a molecular crystal
  EXPECT_FLOAT_EQ(m.Centre[0], 2);
  // Each quantity is its multiplier times its parameter: -1 * 3 here, 0.5 * 5 = 2.5 for the Biso
  // and 2 * 4 = 8 for the orientation angle.
  EXPECT_FLOAT_EQ(m.S_Tensor[1][0], -3);
  EXPECT_FLOAT_EQ(m.Atom_Biso[1], 2.5f);
  EXPECT_FLOAT_EQ(crystal.Mol[1].Orient_Angles[0], 8);
  l.Param_Shift[2] = 0.25f;
  // A single molecule can be updated by itself from the same list. Without a mode the shift is
  // added, 2 + 0.25.
  Vector_To_Molecule(m);
  EXPECT_FLOAT_EQ(m.Centre[0], 2.25f);
  // A code past the list: nothing changes, free atoms included.
  m.T_Code[5] = 6;
  Vector_To_Molcrys(crystal, "V");
  EXPECT_TRUE(Refcodes_Error);
  // Value mode would have put the centre back to 2, so 2.25 shows that nothing was written.
  EXPECT_FLOAT_EQ(m.Centre[0], 2.25f);
  // Deleting parameter 2 through the atom list's neighbours renumbers the crystal too.
  m.T_Code[5] = 0;
  auto atoms = Make_Atoms({{"O9", {0, 0, 0}}});
  // Binding adds the atom list beside the crystal, which was bound by the reset, so that one
  // deletion reaches both.
  Bind_Model(atoms);
  atoms.Atom[0].Occ_Code = 2;
  Delete_Code_Atoms(2, atoms);
  // The code equal to the deleted number becomes 0, which leaves the centre fixed, and the higher
  // codes drop by one: 3 to 2 and 4 to 3.
  EXPECT_EQ(m.Centre_Code[0], 0);
  EXPECT_EQ(m.S_Code[1][0], 2);
  EXPECT_EQ(crystal.Mol[1].Orient_Code[0], 3);
  // Both bound models are locals of this test, so the bindings are released while the models still
  // exist.
  Release_Bound_Models();
}

}  // namespace
