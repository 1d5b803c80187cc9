// The cell-content masses, the SHELX instruction file (read back through the library's SHELX
// reader) and the array-dimensions report of the final output.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "metrics/cell.h"
#include "metrics/cell_io.h"
#include "metrics/displacements.h"
#include "atoms/atom_types.h"
#include "output/final_writers.h"
#include "base/parameter_slots.h"
#include "base/setup_state.h"
#include "spacegroups/orbits.h"
#include "spacegroups/set_spacegroup.h"
#include "base/run_files.h"
#include "data/integrated_intensities.h"
#include "model/pcr_codes.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "structures/shelx_reader.h"
#include "system/units.h"

namespace tarnvale::testing {
namespace {

// Checks the files of the final output against values worked out by hand, against counts stored in
// data files, or by reading them back through the library. Final_Writers fills the global phase,
// atom and species tables that the writers take their input from, and each test then calls one
// writer and reads its text from the run folder. Set_Phase has to come before Set_Atom, since the
// stored occupancy depends on the space group of phase 1. Microstructure_Lines adds a cubic phase
// and hand-made reflection widths for the size and strain tests. The last tests cover the density
// grid, its binary file and the report of array dimensions.
class Final_Writers : public Final_Run {
 protected:
  void Set_Phase(int k, const char* symbol, quellix::Vec3f abc, quellix::Vec3f angles, int nat) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    quellix::metrics::Set_Cell_From_Parameters(abc, angles, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup(symbol, ph.Magnetic.SpG);
    // An unknown symbol ends this helper here, before Nsym, Cen and Nat are set. The ASSERT leaves
    // only the helper and not the test that called it.
    ASSERT_FALSE(quellix::spacegroups::Symmetry_Error_Flag) << symbol;
    ph.Magnetic.SpG_Symbol = symbol;
    ph.Magnetic.Nsym = ph.Magnetic.SpG.Num_Reduced_Ops;
    ph.Magnetic.Cen = ph.Magnetic.SpG.Centre_Code == 2 ? 2 : 1;
    ph.Nat = nat;
  }
  // Occ as the control file carries it: chemical occupancy times m / M.
  void Set_Atom(int i, const char* label, const char* typ, quellix::Vec3f x, float chem_occ, float biso, int species) {
    // The atom is reset first, so moments, phases or anisotropic terms of an earlier test case
    // cannot stay behind. Parameters 1 to 3 are the position, 4 is Biso and 5 the occupancy.
    PCR_Atom_Type& a = PCR_Atoms[i];
    a = PCR_Atom_Type{};
    a.Atom = label;
    a.Typ = typ;
    for (int j = 0; j < 3; ++j) a.Atom_Par[j + 1] = x[j];
    a.Atom_Par[4] = biso;
    // The multiplicity is taken from phase 1 whatever atom index is given, so this helper suits
    // atoms of phase 1 only.
    const int phase = 1;
    const auto& g = PCR_Phases[phase].Magnetic.SpG;
    const int m = quellix::spacegroups::Get_Site_Multiplicity(x, g);
    // Example: Ti at the origin of P 42/m n m has m = 2 and M = 16, so full occupancy is stored as
    // 0.125.
    a.Atom_Par[5] = chem_occ * static_cast<float>(m) / static_cast<float>(g.Multiplicity);
    Species_Of_Atom(i, 1) = species;
  }
  void Set_Species(int s, const char* name) {
    Setup_State.Species_Lists[1].Species[s].Name = name;
    // N only grows. A test that needs a shorter species list has to replace the whole list first,
    // as the composition test does for each structure.
    Setup_State.Species_Lists[1].N = std::max(Setup_State.Species_Lists[1].N, s);
  }
  std::vector<std::string> Ins_Lines() { return Lines_Of(File("run.ins")); }
};

TEST_F(Final_Writers, CellMassOfRealStructuresIsZTimesFormulaWeight) {
  // Atomic weights (IUPAC standard values as listed by python3-periodictable).
  const struct {
    const char* symbol;
    quellix::Vec3f abc, angles;
    std::vector<std::tuple<const char*, quellix::Vec3f>> atoms;
    // The number of formula units times the formula weight, for example 4 x (22.98977 + 35.453) =
    // 233.77 for the first case.
    double z_times_weight;
  } cases[] = {
      {"F m -3 m",
       {5.64f, 5.64f, 5.64f},
       {90, 90, 90},
       {{"NA", {0, 0, 0}}, {"CL", {0.5f, 0.5f, 0.5f}}},
       4 * (22.98977 + 35.453)},
      {"P 42/m n m",
       {4.594f, 4.594f, 2.959f},
       {90, 90, 90},
       {{"TI", {0, 0, 0}}, {"O", {0.3048f, 0.3048f, 0}}},
       2 * (47.867 + 2 * 15.9994)},
      {"R -3 c",
       {4.759f, 4.759f, 12.99f},
       {90, 90, 120},
       {{"AL", {0, 0, 0.3521f}}, {"O", {0.3065f, 0, 0.25f}}},
       6 * (2 * 26.981538 + 3 * 15.9994)},
      {"F d -3 m", {5.431f, 5.431f, 5.431f}, {90, 90, 90}, {{"SI", {0.125f, 0.125f, 0.125f}}}, 8 * 28.0855},
  };
  for (const auto& c : cases) {
    Set_Phase(1, c.symbol, c.abc, c.angles, static_cast<int>(c.atoms.size()));
    int i = 0;
    for (const auto& [typ, x] : c.atoms) {
      ++i;
      Set_Atom(i, typ, typ, x, 1.0f, 0.5f, i);
    }
    float total = 0.0f, atz = 0.0f;
    Write_Atomic_Masses(1, total, atz, true);
    // The stored occupancies already are m / M for full sites, so no rescaling by the first site
    // is needed and its factor stays 1.
    EXPECT_NEAR(Setup_State.First_Site_Factor[1], 1.0f, 1e-6f) << c.symbol;
    // The tolerance is one part in ten thousand of the expected mass, about 0.023 for the first
    // case.
    EXPECT_NEAR(atz, c.z_times_weight, 0.01 * c.z_times_weight / 100.0) << c.symbol;
  }
  const std::string listing = Unit_Text(7);
  EXPECT_NE(listing.find("      -> Atom: SI  ,  Chemical element: SI  Atomic Mass:    28.0855"), std::string::npos)
      << listing;
}

TEST_F(Final_Writers, CellMassOfAnEmptyFirstSiteOrNoAtomsIsFinite) {
  Set_Phase(1, "P m -3 m", {4, 4, 4}, {90, 90, 90}, 2);
  // With an occupancy of zero on the first site, a scale derived from that site would divide by
  // zero. The mass must then come from the Fe atom alone, one per cell.
  Set_Atom(1, "Va", "O", {0, 0, 0}, 0.0f, 0.5f, 1);
  Set_Atom(2, "Fe", "FE", {0.5f, 0.5f, 0.5f}, 1.0f, 0.5f, 2);
  float total = -1.0f, atz = -1.0f;
  Write_Atomic_Masses(1, total, atz);
  EXPECT_TRUE(std::isfinite(atz));
  EXPECT_NEAR(atz, 55.845f, 0.01f);
  // Both sums still hold the results of the call above, so the zeros show that a phase without
  // atoms resets them.
  PCR_Phases[1].Nat = 0;
  Write_Atomic_Masses(1, total, atz);
  EXPECT_EQ(total, 0.0f);
  EXPECT_EQ(atz, 0.0f);
}

TEST_F(Final_Writers, ShelxFileOfRutileReadsBackThroughTheShelxReader) {
  // The leading COMM is a keyword of the control file and must not reach the TITL record; the
  // blank after it stays, hence the two blanks in the expected line.
  PCR.Title = "COMM rutile at room temperature";
  PCR_Patterns[1].Lambda1 = 1.5406f;
  Set_Phase(1, "P 42/m n m", {4.594f, 4.594f, 2.959f}, {90, 90, 90}, 2);
  Set_Species(1, "TI");
  Set_Species(2, "O");
  Set_Atom(1, "Ti", "TI", {0, 0, 0}, 1.0f, 0.42f, 1);
  // Only the absolute value of the species number selects the scattering factor, so -2 has to come
  // out as species 2.
  Set_Atom(2, "O1", "O", {0.3048f, 0.3048f, 0}, 1.0f, 0.0f, -2);  // a negative species number
  PCR_Atom_Type& o = PCR_Atoms[2];
  o.N_t = 2;
  const quellix::metrics::Aniso u_o{0.0080f, 0.0080f, 0.0050f, -0.0020f, 0.0f, 0.0f};
  // The atom table holds betas in parameters 13 to 18, while the instruction file carries U
  // values. Starting from chosen U values and converting them here exercises the conversion in
  // both directions.
  const quellix::metrics::Aniso beta = quellix::metrics::Convert_U_to_Beta(u_o, PCR_Phases[1].Phase_Cell);
  for (int j = 0; j < 6; ++j) o.Atom_Par[13 + j] = beta[j];
  Write_SHELX_Ins_File(1);
  const auto lines = Ins_Lines();
  ASSERT_GE(lines.size(), 12u);
  EXPECT_EQ(lines[0], "TITL  rutile at room temperature");
  EXPECT_EQ(lines[1], "CELL   1.5406    4.5940    4.5940    2.9590   90.0000   90.0000   90.0000");
  EXPECT_EQ(lines[2], "ZERR    1    0.0010    0.0010    0.0010    0.0000    0.0000    0.0000");
  EXPECT_EQ(lines[3], "LATT   1");
  const int nsym = PCR_Phases[1].Magnetic.Nsym;
  // The positions of the records below are derived from nsym, so a wrong count stops the test
  // here. The identity gets no SYMM record, which leaves seven of them at indices 4 to 10.
  ASSERT_EQ(nsym, 8);
  for (int i = 1; i < nsym; ++i) EXPECT_EQ(lines[3 + i].substr(0, 5), "SYMM ");
  std::size_t at = 3 + nsym;
  EXPECT_EQ(lines[at], "SFAC  TI  O");
  // Stored occupancy times M gives the atoms per cell: 0.125 x 16 = 2 for Ti and 0.25 x 16 = 4 for
  // O.
  EXPECT_EQ(lines[at + 1], "UNIT    2   4");
  EXPECT_EQ(lines[at + 2], "HKLF 3");
  EXPECT_EQ(lines[at + 8], "FVAR  1.0");
  // The occupancy is written as 10 + 0.125, SHELX's way of holding a parameter fixed, and Biso
  // becomes U = B / (8 pi^2) = 0.42 / 78.957 = 0.00532.
  EXPECT_EQ(lines[at + 9], "Ti      1      0.00000     0.00000     0.00000    10.12500     0.00532");
  EXPECT_EQ(lines[at + 10].substr(0, 10), "O1      2 ");
  EXPECT_EQ(lines.back(), "END  ");

  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atm;
  quellix::structures::Read_SHELX_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
  EXPECT_NEAR(cell.Lengths[0], 4.594f, 1e-4f);
  EXPECT_NEAR(cell.Lengths[2], 2.959f, 1e-4f);
  // Eight reduced operators and the inversion that a positive LATT number implies make 16.
  EXPECT_EQ(spg.Multiplicity, 16);
  ASSERT_EQ(atm.Natoms, 2);
  EXPECT_NEAR(atm.Atom[1].X[0], 0.3048f, 1e-5f);
  EXPECT_EQ(atm.Atom[0].Mult, 2);
  EXPECT_EQ(atm.Atom[1].Mult, 4);
  EXPECT_NEAR(atm.Atom[0].Biso, 0.42f, 1e-3f);
  EXPECT_EQ(atm.Atom[1].Thermal_Type.substr(0, 5), "aniso");
  // The reader keeps anisotropic terms as betas.
  for (int j = 0; j < 6; ++j) EXPECT_NEAR(atm.Atom[1].U[j], beta[j], 2e-5f) << j;
}

TEST_F(Final_Writers, ShelxLatticeNumbersAndSignsFollowCentringAndCentre) {
  // In SHELX the LATT number gives the centring (1 P, 2 I, 3 R, 4 F, 7 C), and a minus sign marks
  // a group without a centre at the origin. The cases cover these five centrings, with F and P
  // non-centrosymmetric.
  const struct {
    const char* symbol;
    const char* latt;
    int nsym;
  } cases[] = {
      {"F -4 3 m", "LATT  -4", 24}, {"I m -3 m", "LATT   2", 24},  {"C 1 2/c 1", "LATT   7", 2},
      {"R -3 m", "LATT   3", 6},    {"P 21 21 21", "LATT  -1", 4},
  };
  PCR_Patterns[1].Lambda1 = 0.7093f;
  Set_Species(1, "ZN");
  for (const auto& c : cases) {
    Set_Phase(1, c.symbol, {5.4f, 5.4f, 5.4f}, {90, 90, 90}, 1);
    // The three coordinates are unequal and lie on no symmetry element, so the atom has the full
    // multiplicity in each of the groups, for example 24 x 4 = 96 in F -4 3 m.
    Set_Atom(1, "Zn", "ZN", {0.137f, 0.291f, 0.413f}, 1.0f, 0.5f, 1);
    Write_SHELX_Ins_File(1);
    const auto lines = Ins_Lines();
    ASSERT_GT(lines.size(), 4u);
    EXPECT_EQ(lines[3], c.latt) << c.symbol;
    EXPECT_EQ(PCR_Phases[1].Magnetic.Nsym, c.nsym) << c.symbol;
    // One atom on the general position: UNIT counts the whole general orbit.
    const std::string unit_line = lines[3 + c.nsym + 1];
    std::istringstream in(unit_line.substr(5));
    int count = 0;
    in >> count;
    EXPECT_EQ(count, PCR_Phases[1].Magnetic.SpG.Multiplicity) << c.symbol << ": " << unit_line;
    // Read back: the same group.
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type spg;
    quellix::atoms::Atom_List_Type atm;
    quellix::structures::Read_SHELX_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
    // The multiplicity is rebuilt from the LATT and SYMM records alone, so a wrong sign, centring
    // number or missing operator would change it.
    EXPECT_EQ(spg.Multiplicity, PCR_Phases[1].Magnetic.SpG.Multiplicity) << c.symbol;
  }
}

TEST_F(Final_Writers, ShelxSpeciesBeyondSixteenAndAnEmptyFirstSite) {
  constexpr int n = 20;
  Set_Phase(1, "P 1", {10, 11, 12}, {90, 90, 90}, n);
  const char* names[n] = {"H",  "LI", "BE", "B", "C",  "N", "O",  "F",  "NA", "MG",
                          "AL", "SI", "P",  "S", "CL", "K", "CA", "SC", "TI", "V"};
  for (int i = 1; i <= n; ++i) {
    Set_Species(i, names[i - 1]);
    Set_Atom(i, names[i - 1], names[i - 1], {0.04f * static_cast<float>(i), 0.1f, 0.2f}, 1.0f, 1.0f, i);
  }
  // In P 1 every m / M is 1, so these two values are plain occupancies. An empty first site must
  // not turn the others into NaN through a division.
  PCR_Atoms[1].Atom_Par[5] = 0.0f;  // the first site empty
  PCR_Atoms[2].Atom_Par[5] = 0.5f;
  Write_SHELX_Ins_File(1);
  const auto lines = Ins_Lines();
  const std::string text = File("run.ins");
  EXPECT_EQ(text.find("nan"), std::string::npos);
  EXPECT_EQ(text.find("NaN"), std::string::npos);
  // LATT -1, then SFAC and UNIT with 20 entries.
  EXPECT_EQ(lines[3], "LATT  -1");
  // P 1 has no operator besides the identity, so there is no SYMM record and SFAC follows LATT
  // directly.
  EXPECT_EQ(lines[4].substr(0, 12), "SFAC  H  LI ");
  std::istringstream in(lines[5].substr(5));
  std::vector<int> units;
  for (int v; in >> v;) units.push_back(v);
  ASSERT_EQ(std::ssize(units), n);
  EXPECT_EQ(units[0], 0);
  EXPECT_EQ(units[1], 0);  // 0.5 truncated
  EXPECT_EQ(units[19], 1);
  // Occupations as given: 10 + Occ.
  EXPECT_EQ(lines[13].substr(0, 10), "H       1 ");
  EXPECT_NE(lines[14].find("    10.50000"), std::string::npos) << lines[14];
  EXPECT_NE(lines[32].find("V      20 "), std::string::npos) << lines[32];
}

TEST_F(Final_Writers, FourierTemplateOfASharedFirstSite) {
  PCR.Title = "Spinel with Mg/Al disorder";
  PCR_Patterns[1].Fou = 4;
  Set_Phase(1, "F d -3 m", {8.08f, 8.08f, 8.08f}, {90, 90, 90}, 3);
  // The stored occupancy is 0.6 x 8 / 192 = 0.025, and the template has to return 0.6. A scale
  // that took the first atom as a full site would give 1.0 for Mg and 0.667 for Al.
  Set_Atom(1, "Mg1", "MG", {0.125f, 0.125f, 0.125f}, 0.6f, 0.5f, 1);
  Set_Atom(2, "Al1", "AL", {0.125f, 0.125f, 0.125f}, 0.4f, 0.5f, 2);
  Set_Atom(3, "O", "O", {0.2624f, 0.2624f, 0.2624f}, 1.0f, 0.5f, 3);
  Write_Fourier_Template(1);
  const auto lines = Lines_Of(File("run.inp"));
  const std::vector<std::string> want = {
      "  ! Template file to be used with the program FOURIER",
      "  ! Title of the job",
      "Titl  Spinel with Mg/Al disorder",
      "",
      "  ! Cell parameters",
      "Cell      8.0800    8.0800    8.0800   90.0000   90.0000   90.0000",
      "",
      "  ! Atoms in the asymmetric unit ",
      "Atom  Mg1      0.12500   0.12500   0.12500   0.60000",
      "Atom  Al1      0.12500   0.12500   0.12500   0.40000",
      "Atom  O        0.26240   0.26240   0.26240   1.00000",
      "",
      "  ! Space group symbol",
      "Spgr F d -3 m            ",
      "",
      "  ! Type of Fourier synthesis ",
      "Fourier Fobs ",
      "",
      "  ! Name of the Fourier-reflection file",
      "File  fou " + Dir() + "/run.fou",
      "",
      "  ! Format of the Fourier-reflection file",
      "Form    h k l fo fc phase",
      "",
      "  ! List distances",
      "List   dist  0.6  2.6",
      "",
      "  ! Standard output binary file",
      "File   bin",
      "",
      "  ! Peak search ",
      "Scan   5",
      "",
      "  ! End of file",
      "End ",
  };
  // The whole file is compared, so blank lines and trailing blanks count as well.
  EXPECT_EQ(lines, want);
}

TEST_F(Final_Writers, FourierTemplateNamesTheReflectionFileTheRunOpened) {
  Use_Patterns(3);
  // Twelve atoms shift the records after the atom list by nine lines compared with the three-atom
  // template above, which gives 35 + 9 = 44 lines.
  Set_Phase(1, "P m -3 m", {4, 4, 4}, {90, 90, 90}, 12);
  for (int i = 1; i <= 12; ++i) Set_Atom(i, "X", "FE", {0.02f * static_cast<float>(i), 0.1f, 0.3f}, 1.0f, 0.5f, 1);
  // The Form record of Fou 6 names the columns of the .msf the pattern writes: a powder
  // pattern's h k l Fobs A B, flipping ratios' h k l Fo sigma (Fou -6: Fo Fc phase sigma), other
  // integrated intensities' h k l A B sigma.
  enum Data { Powder, Integrated, Ratios };
  const struct {
    int fou, jbt;
    Data data;
    bool numbered;
    const char* kind;
    const char* form;  // nullptr: no Form record
    const char* name;
  } cases[] = {
      {3, 0, Powder, false, "Fourier Fobs ", "Form    h k l   A  B  fo ", "/run.fou"},
      {-4, 0, Powder, true, "Fourier Diff ", "Form    h k l fo fc phase", "/run_2.fou"},
      {6, 0, Powder, true, "Fourier Fobs ", "Form    h k l fo a b", "/run_2.msf"},
      {-6, 2, Powder, false, "Fourier Patt FOSQ", "Form    h k l fo a b", "/run.msf"},
      {6, 0, Integrated, false, "Fourier AABB ", "Form    h k l a b sfo", "/run.msf"},
      {-6, 0, Integrated, false, "Fourier AABB ", "Form    h k l a b sfo", "/run.msf"},
      {6, 0, Ratios, false, "Fourier Fobs msf", "Form    h k l fo sfo", "/run.msf"},
      {-6, 0, Ratios, false, "Fourier Diff ", "Form    h k l fo fc phase", "/run.msf"},
      {5, 0, Powder, false, "Fourier Fobs ", nullptr, "/run.fou"},
  };
  // These settings are saved here and put back after the loop, because the cases overwrite them in
  // the shared phase table.
  const int irf = PCR_Phases[1].Irf[2], contrib = PCR_Phases[1].Contrib[2];
  for (const auto& c : cases) {
    Pattern_Names.Suffix_On = c.numbered;
    PCR_Patterns[2].Fou = c.fou;
    PCR_Phases[1].Jbt = c.jbt;
    // Irf tells powder data from integrated intensities, and Itypdata 2 then marks flipping ratios
    // among the integrated ones.
    PCR_Phases[1].Irf[2] = c.data == Powder ? 0 : Irf_Integrated;
    PCR_Phases[1].Contrib[2] = 1;
    Integrated_Data[1][2].Itypdata = c.data == Ratios ? 2 : 0;
    // The reflection file as the final output opens it.
    if (std::abs(c.fou) == 6) Open_Run_File(7, 2, 1, "msf");
    else Open_Run_File(7, 2);
    ASSERT_FALSE(Run_Error) << Run_Error_Message;
    Write_Fourier_Template(2);
    quellix::system::Close_Unit(9);
    const std::string inp = c.numbered ? "run_2.inp" : "run.inp";
    const auto lines = Lines_Of(File(inp));
    // Without a format the heading and its Form record are dropped but both blank lines around
    // them stay. That gives 42 lines, and the distance list moves from index 33 to 31.
    ASSERT_EQ(lines.size(), c.form ? 44u : 42u) << inp;
    EXPECT_EQ(lines[25], c.kind) << c.fou;
    EXPECT_EQ(lines[28], "File  fou " + Dir() + c.name) << c.fou;
    if (c.form) {
      EXPECT_EQ(lines[31], c.form) << c.fou;
    } else EXPECT_EQ(lines[31], "  ! List distances") << c.fou;
    // The peak search asks for 12 peaks with twelve atoms, where the three-atom template above
    // asks for 5.
    EXPECT_EQ(lines[lines.size() - 4], "Scan  12");
  }
  Pattern_Names.Suffix_On = false;
  PCR_Phases[1].Irf[2] = irf;
  PCR_Phases[1].Contrib[2] = contrib;
  Integrated_Data[1][2].Itypdata = 0;
}

TEST_F(Final_Writers, CompositionsEqualTheCellContentCountedByGemmi) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_final/cell_contents.txt");
  ASSERT_TRUE(in.good());
  int structures = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    // A record has the form symbol | name x y z ; name x y z | element count element count. The
    // first and the last bar separate the three fields.
    const std::size_t bar1 = line.find(" | "), bar2 = line.rfind(" | ");
    const std::string symbol = line.substr(0, bar1);
    std::vector<std::tuple<std::string, quellix::Vec3f>> atoms;
    std::istringstream atom_text(line.substr(bar1 + 3, bar2 - bar1 - 3));
    for (std::string name; atom_text >> name;) {
      if (name == ";") continue;
      quellix::Vec3f x{};
      atom_text >> x[0] >> x[1] >> x[2];
      atoms.emplace_back(name, x);
    }
    std::istringstream content(line.substr(bar2 + 3));
    std::string want;
    for (std::string e; content >> e;) {
      int count = 0;
      content >> count;
      want += "  " + e + std::to_string(count);
    }
    // R groups and symbols with a 6 right after the lattice letter get a hexagonal cell with gamma
    // 120; the others are set up with right angles.
    Set_Phase(1, symbol.c_str(), {5, 5, 5}, {90, 90, symbol[0] == 'R' || symbol[2] == '6' ? 120.0f : 90.0f},
              static_cast<int>(atoms.size()));
    // The list is emptied because Set_Species never lowers the count, and species of a longer
    // structure would otherwise remain.
    Setup_State.Species_Lists[1] = Species_List_Type{};
    int i = 0;
    for (const auto& [name, x] : atoms) {
      ++i;
      Set_Species(i, name.c_str());
      Set_Atom(i, name.c_str(), name.c_str(), x, 1.0f, 0.5f, i);
    }
    EXPECT_EQ(Cell_Composition_Text(1), want) << line;
    ++structures;
  }
  // The count makes sure that the data file was really read; an empty file would pass the loop
  // without a single comparison.
  EXPECT_EQ(structures, 6);
}

TEST_F(Final_Writers, SuperflipAndEdmaFilesOfRutile) {
  PCR.Title = "COMM rutile";
  Set_Phase(1, "P 42/m n m", {4.594f, 4.594f, 2.959f}, {90, 90, 90}, 2);
  Set_Species(1, "TI4+");
  Set_Species(2, "O2-");
  Set_Atom(1, "Ti", "TI4+", {0, 0, 0}, 1.0f, 0.42f, 1);
  Set_Atom(2, "O1", "O2-", {0.3048f, 0.3048f, 0}, 1.0f, 0.5f, -2);
  PCR_Patterns[1].Fou = 7;
  // The Superflip file refers to the reflection file of the run, so run.fou is opened first. It
  // stays open on unit 9 until both input files are written.
  Open_Run_File(7, 1);
  ASSERT_FALSE(Run_Error) << Run_Error_Message;
  Write_Superflip_File(1);
  const std::string edma_path = "edma.input";
  Write_EDMA_Input(1);
  quellix::system::Close_Unit(9);
  const auto spf = Lines_Of(File("run.spf"));
  // The 45 fixed lines are joined by one line for each of the 16 operators. Unlike the SHELX file,
  // this one lists the identity and the operators that come from the inversion.
  ASSERT_EQ(spf.size(), 45u + 16u);
  EXPECT_EQ(spf[0], "# Superflip input file from Tarnvale");
  EXPECT_EQ(spf[2], "title  rutile");
  EXPECT_EQ(spf[15], "cell     4.5940    4.5940    2.9590   90.0000   90.0000   90.0000");
  EXPECT_EQ(spf[17], "# Space group  P 42/m n m");
  EXPECT_EQ(spf[19], "symmetry");
  EXPECT_EQ(spf[20], "x  y  z                                         ");
  for (int i = 20; i < 36; ++i) {
    // Each operator fills a field of 48 characters, and its commas are replaced by blanks.
    EXPECT_EQ(spf[i].size(), 48u);
    EXPECT_EQ(spf[i].find(','), std::string::npos) << spf[i];
  }
  EXPECT_EQ(spf[36], "endsymmetry");
  // The charges of TI4+ and O2- are removed and the case is changed to Ti and O; the counts are
  // the atoms per cell, 2 and 4.
  EXPECT_EQ(spf[48], "composition   Ti2  O4");
  EXPECT_EQ(spf[58], "dataformat shelx");
  EXPECT_EQ(spf[59], "fbegin  " + Dir() + "/run.fou");
  EXPECT_EQ(spf[60], "endf");
  // edma.input in the working folder.
  const auto edma = Lines_Of(Read_Text(edma_path));
  // This file lies outside the run folder, so the test removes it itself, after reading it and
  // before the checks.
  std::filesystem::remove(edma_path);
  ASSERT_EQ(edma.size(), 20u + 16u);
  EXPECT_EQ(edma[0], "# EDMA input file from Tarnvale");
  EXPECT_EQ(edma[9], "composition   Ti2  O4");
  EXPECT_EQ(edma[14], "cell     4.5940    4.5940    2.9590   90.0000   90.0000   90.0000");
  EXPECT_EQ(edma[18], "symmetry");
  EXPECT_EQ(edma.back(), "endsymmetry");
}

TEST_F(Final_Writers, SuperflipWithoutAtomsAndLongOperatorTexts) {
  Set_Phase(1, "P 1", {5, 6, 7}, {90, 90, 90}, 0);
  Write_Superflip_File(1);
  const auto spf = Lines_Of(File("run.spf"));
  ASSERT_GT(spf.size(), 34u);
  // With one operator instead of 16 the composition record moves from index 48 to 33. A phase
  // without atoms has no composition to give, so a commented sample takes its place.
  EXPECT_EQ(spf[33], "#composition C62 H46 N14 (cell content !)");
  // A long operator keeps every character once its commas are two blanks.
  const std::string op = "-x+y+1/3+1/12345678,-x+2/3+1/12345678,z+1/6+1/12345678";
  const std::string text = Operator_Record_Text(op);
  // The result has 56 characters, more than the usual 48. The field width is thus a minimum for
  // padding and not a limit for cutting.
  EXPECT_EQ(text, "-x+y+1/3+1/12345678  -x+2/3+1/12345678  z+1/6+1/12345678");
  EXPECT_EQ(Operator_Record_Text("x,y,z").size(), 48u);
  EXPECT_EQ(Species_Element_Symbol("FE3+"), "Fe");
  EXPECT_EQ(Species_Element_Symbol("O2-"), "O");
  EXPECT_EQ(Species_Element_Symbol("h"), "H");
  EXPECT_EQ(Species_Element_Symbol("CL1-"), "Cl");
}

// The positions of the numbered entries of an atom file (after its three header records).
std::vector<quellix::Vec3f> Atom_File_Positions(const std::vector<std::string>& lines) {
  std::vector<quellix::Vec3f> x;
  for (std::size_t i = 3; i < lines.size(); ++i) {
    // The name takes the first nine characters, so each line passed in must have at least nine; a
    // shorter one makes substr throw.
    quellix::Vec3f v{};
    std::istringstream in(lines[i].substr(9));
    in >> v[0] >> v[1] >> v[2];
    // A line whose text after the name does not start with three numbers is left out without an
    // error.
    if (!in.fail()) x.push_back(v);
  }
  return x;
}

// Compares positions modulo the lattice for coordinates within one cell: 0.0001 and 0.9999 differ
// by 0.9998, but min(0.9998, 0.0002) takes the short way round the cell edge.
bool Same_Site(const quellix::Vec3f& a, const quellix::Vec3f& b) {
  for (int i = 0; i < 3; ++i) {
    const float d = std::fabs(a[i] - b[i]);
    if (std::min(d, 1.0f - d) > 2e-4f) return false;
  }
  return true;
}

TEST_F(Final_Writers, AtomFileCompletesTheCellOrbitsThatGemmiCounts) {
  std::ifstream in(std::string(TARNVALE_TEST_DATA) + "/refinement_final/cell_orbits.txt");
  ASSERT_TRUE(in.good());
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::vector<std::string> parts;
    // Splits the line at each " | " into group, position, orbit size and the list of orbit
    // positions. The part after the last bar runs to the end of the line.
    for (std::size_t at = 0;;) {
      const std::size_t bar = line.find(" | ", at);
      parts.push_back(line.substr(at, bar == std::string::npos ? std::string::npos : bar - at));
      if (bar == std::string::npos) break;
      at = bar + 3;
    }
    ASSERT_EQ(parts.size(), 4u) << line;
    quellix::Vec3f x{};
    std::istringstream(parts[1]) >> x[0] >> x[1] >> x[2];
    const int count = std::stoi(parts[2]);
    std::vector<quellix::Vec3f> want;
    std::istringstream pos(parts[3]);
    for (quellix::Vec3f v; pos >> v[0] >> v[1] >> v[2];) want.push_back(v);
    const bool hexagonal = parts[0][0] == 'R';
    Set_Phase(1, parts[0].c_str(), {5, 5, 7}, {90, 90, hexagonal ? 120.0f : 90.0f}, 1);
    PCR_Phases[1].Jdi = 2;
    Set_Atom(1, "Atom12", "FE", x, 1.0f, 0.5f, 1);
    Write_ATM_File(1, 0);
    const auto lines = Lines_Of(File("run1.atm"));
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "TITLE  Atom coordinates of phase no:  1");
    EXPECT_EQ(lines[2], "SPGR " + quellix::strings::Fit_Text(parts[0], 20));
    const auto got = Atom_File_Positions(lines);
    // The count catches duplicated or surplus positions, and the search below catches missing
    // ones. The order of the atoms in the file is left open.
    EXPECT_EQ(static_cast<int>(got.size()), count) << line;
    for (const auto& w : want)
      EXPECT_TRUE(std::any_of(got.begin(), got.end(), [&](const auto& g) { return Same_Site(g, w); }))
          << parts[0] << ": " << w[0] << " " << w[1] << " " << w[2];
    // Names: the label, "_" and the number, cut to eight characters.
    EXPECT_EQ(lines[3].substr(0, 9), "Atom12_1 ");
    ++rows;
  }
  EXPECT_EQ(rows, 8);
}

TEST_F(Final_Writers, AtomFilesOfPrimitiveGroupsAndPhaseNumbersInTheirNames) {
  PCR.Nph = 12;
  Set_Phase(12, "P m -3 m", {4, 4, 4}, {90, 90, 90}, 1);
  PCR_Phases[12].Jdi = 1;
  PCR_Phases[1].Nat = 0;
  // The atom of phase 12 is atom 1 after an offset of 4.
  PCR_Atom_Type& a = PCR_Atoms[5];
  a = PCR_Atom_Type{};
  a.Atom = "O";
  a.Typ = "O";
  a.Atom_Par[1] = 0.5f;
  Write_ATM_File(12, 4);
  const auto lines = Lines_Of(File("run12.atm"));
  const auto got = Atom_File_Positions(lines);
  // (0.5, 0, 0) in P m -3 m gives three positions, one for each axis.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(lines[3], "O_1       0.50000 0.00000 0.00000");
  EXPECT_EQ(lines[4].substr(0, 4), "O_2 ");
  EXPECT_EQ(lines[5].substr(0, 4), "O_3 ");
  EXPECT_EQ(lines[0], "TITLE  Atom coordinates of phase no: 12");
  // Jdi -1: ATOM and MK_P entries.
  PCR_Phases[12].Jdi = -1;
  Write_ATM_File(12, 4);
  const auto atoms = Lines_Of(File("run12.atm"));
  // Three header lines are followed by an ATOM and an MK_P record for each of the three positions.
  ASSERT_EQ(atoms.size(), 3u + 6u);
  EXPECT_EQ(atoms[3].substr(0, 12), "ATOM O      ");
  EXPECT_EQ(atoms[4].substr(0, 8), "MK_P   1");
}

TEST_F(Final_Writers, MagneticAtomFileCarriesMomentsAndPhasesOfTheLatticeTranslation) {
  Set_Phase(1, "P -1", {5, 6, 7}, {90, 90, 90}, 1);
  PCR_Phase_Type& ph = PCR_Phases[1];
  // Jbt 1 makes the phase magnetic. Together with Jdi -1 and one propagation vector this adds the
  // JBTV, VECK and Vk_1 records after the three title lines.
  ph.Jbt = 1;
  ph.Jdi = -1;
  ph.Nvk = 1;
  ph.Magnetic.Kvec[1] = {0.5f, 0.0f, 0.0f};
  ph.Magnetic.Mag_K_Used[1] = 1;
  ph.Magnetic.MagMat_Index(1, 1) = 1;  // the identity carries the moment
  ph.Magnetic.MagMat_Phase(1, 1) = 0.0f;
  Set_Atom(1, "Fe1", "MFE3", {0.1f, 0.2f, -0.3f}, 1.0f, 0.3f, 1);
  PCR_Atom_Type& a = PCR_Atoms[1];
  a.Mag = 1;
  a.Vek = 1;
  a.Atom_Par[6] = 2.5f;
  a.Atom_Par[12] = 0.125f;  // MagPh
  Write_ATM_File(1, 0);
  const auto lines = Lines_Of(File("run1.atm"));
  ASSERT_EQ(lines.size(), 6u + 4u) << File("run1.atm");
  EXPECT_EQ(lines[3], "JBTV   1");
  EXPECT_EQ(lines[4], "VECK   1");
  EXPECT_EQ(lines[5], "Vk_1   0.50000  0.00000  0.00000     MAG           ");
  // The identity: z = -0.3 comes into the cell as 0.7 with T = (0, 0, 1); Q = k.T + MagPh.
  EXPECT_EQ(lines[6], "ATOM Fe1      0.10000  0.20000  0.70000  0.30000  1.00000     MFE3");
  // The shift (0, 0, 1) has no component along k = (0.5, 0, 0), so k.T is 0 and the phase stays at
  // 0.125.
  EXPECT_EQ(lines[7], "MK_P   1     2.500    0.000    0.000    0.000    0.000    0.000  0.12500");
  // The inversion added to the group: (-0.1, -0.2, 0.3) becomes (0.9, 0.8, 0.3) with T = (1, 1, 0).
  EXPECT_EQ(lines[8], "ATOM Fe1      0.90000  0.80000  0.30000  0.30000  1.00000     MFE3");
  // The shift (1, 1, 0) gives k.T = 0.5, so the phase is 0.5 + 0.125 = 0.625. The moment is the
  // same on both records, since inversion leaves an axial vector unchanged.
  EXPECT_EQ(lines[9], "MK_P   1     2.500    0.000    0.000    0.000    0.000    0.000  0.62500");
}

// Prepares what the per-reflection microstructure listing needs: an open unit 29, a
// constant-wavelength pattern, and a cubic phase of edge 4.2 whose parameters are zero except for
// the reciprocal metric. Set_Reflection then stores the total widths and the instrument's share,
// so a test controls exactly how much broadening is left for the sample.
class Microstructure_Lines : public Final_Writers {
 protected:
  void SetUp() override {
    Final_Writers::SetUp();
    quellix::system::Open_Options o;
    o.status = quellix::system::File_Status::Replace;
    o.action = quellix::system::File_Action::Write;
    quellix::system::Open_Unit(29, Unit_Path(29), o);
    PCR_Patterns[1].Uni = 0;
    PCR_Patterns[1].Lambda1 = 1.5406f;
    Set_Phase(1, "F m -3 m", {4.2f, 4.2f, 4.2f}, {90, 90, 90}, 1);
    // The reciprocal metric of the cubic cell.
    const float a = 1.0f / (4.2f * 4.2f);
    // Zeroing comes before the metric is written, because slots 6 to 8 lie inside the cleared
    // range. They hold 1 / a^2, and the three mixed terms after them stay zero for a cubic cell.
    for (int s = 1; s <= 60; ++s) PCR_Phases[1].PAR(s, 1) = 0.0f;
    for (int s = 6; s <= 8; ++s) PCR_Phases[1].PAR(s, 1) = a;
  }
  // Reflection j of phase 1 at (h, k, l), with its observed and instrumental widths.
  void Set_Reflection(int j, int h, int k, int l, float hg_obs, float hg_inst, float hl_obs, float hl_inst) {
    Refl_Arrays_Type& ra = Refl_Arrays;
    // Each index has 128 added and takes one byte of the code, so h, k and l must lie between -128
    // and 127.
    ra.IREFS(j, 1) = 134217728 + 16777216 + (h + 128) * 65536 + (k + 128) * 256 + (l + 128);
    ra.IHKL(j, 1) = 0;
    // d = a / sqrt(h^2 + k^2 + l^2), so the indices must not all be zero. For (1, 1, 1) it is
    // 2.425, and Bragg's law gives 2theta = 37.04 degrees. The wavelength must not exceed 2d, or
    // asin returns NaN.
    const float d = 4.2f / std::sqrt(static_cast<float>(h * h + k * k + l * l));
    ra.REFS(j, 4, 1) = d;
    ra.REFS(j, 2, 1) = 2.0f * std::asin(1.5406f / (2.0f * d)) * 57.29578f;
    ra.REFS(j, 1, 1) = hg_obs + hl_obs;
    ra.GAM(j, 1) = 0.5f;
    ra.HALFG(j, 1) = hg_obs;
    // The instrumental Gaussian part is stored as a squared width, while the observed one and both
    // Lorentzian parts are plain widths.
    ra.GGI(j, 1) = hg_inst * hg_inst;
    ra.HALFL(j, 1) = hl_obs;
    ra.CCI(j, 1) = hl_inst;
    ra.SPEC_REF(j, 1) = 0;
  }
};

TEST_F(Microstructure_Lines, IsotropicLorentzianSizeGivesOneScherrerSize) {
  const float y = 0.05f;  // Lorentzian size parameter Y (degrees)
  PCR_Phases[1].PAR(16, 1) = y;
  const int hkl[][3] = {{1, 1, 1}, {2, 0, 0}, {2, 2, 0}, {3, 1, 1}, {4, 2, 2}, {3, 3, 1}};
  Microstructure_Sums sums;
  int j = 0;
  for (const auto& r : hkl) {
    ++j;
    Set_Reflection(j, r[0], r[1], r[2], 0.05f, 0.05f, 0.0f, 0.0f);
    const float c = std::cos(Refl_Arrays.REFS(j, 2, 1) / 2.0f / 57.29578f);
    // The Lorentzian excess over the instrument is exactly Y / cos(theta), and the Gaussian part
    // equals the instrument's. The listing therefore has a size to report but no strain.
    Refl_Arrays.HALFL(j, 1) = 0.01f + y / c;
    Refl_Arrays.CCI(j, 1) = 0.01f;
    const Microstructure_Line m = List_Microstructure_Per_Reflection(1, j, 100.0f, 90.0f, sums);
    // Scherrer size of a Lorentzian of FWHM Y / cos(theta): 360 lambda / (pi^2 Y).
    EXPECT_EQ(m.No_Size, 0);
    // The integral breadth of a Lorentzian is pi / 2 times its FWHM, and pi / 180 turns degrees
    // into radians, hence 360 / pi^2. With Y = 0.05 the size is 1123.89 for each reflection,
    // because cos(theta) cancels.
    EXPECT_NEAR(m.Size, 360.0 * 1.5406 / (9.8696044 * y), 0.5) << r[0] << r[1] << r[2];
    EXPECT_EQ(m.No_Strain, 1);
    EXPECT_EQ(m.Strain, 0.0f);
  }
  // Only reflections with a usable size or strain enter the sums, so the mean divides by 6 and the
  // strain count stays 0.
  EXPECT_EQ(sums.N_Size, 6);
  EXPECT_EQ(sums.N_Strain, 0);
  EXPECT_NEAR(sums.Sum_Size / 6.0, 360.0 * 1.5406 / (9.8696044 * y), 0.5);
  const auto lines = Lines_Of(Unit_Text(29));
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_EQ(lines[0].substr(90, 20), "   1123.89    0.0000");
  EXPECT_EQ(lines[0].substr(110, 18), "     1     1     1");
}

TEST_F(Microstructure_Lines, ResolutionLimitedAndUnbroadenedReflections) {
  Microstructure_Sums sums;
  Set_Reflection(1, 1, 1, 1, 0.04f, 0.05f, 0.02f, 0.01f);  // observed Gaussian below the instrument's
  const Microstructure_Line limited = List_Microstructure_Per_Reflection(1, 1, 10.0f, 9.0f, sums);
  // The Lorentzian part is broader than the instrument's here, yet the Gaussian one at 0.04
  // against 0.05 is enough to rule out both size and strain.
  EXPECT_EQ(limited.No_Size, 1);
  EXPECT_EQ(limited.No_Strain, 1);
  Set_Reflection(2, 2, 0, 0, 0.05f, 0.05f, 0.01f, 0.01f);  // no sample broadening at all
  const Microstructure_Line none = List_Microstructure_Per_Reflection(1, 2, 10.0f, 9.0f, sums);
  EXPECT_EQ(none.No_Size, 1);
  EXPECT_EQ(none.No_Strain, 1);
  // Reflections without a result must not be counted, or their placeholder values would pull the
  // averages.
  EXPECT_EQ(sums.N_Size + sums.N_Strain, 0);
  const auto lines = Lines_Of(Unit_Text(29));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].substr(lines[0].size() - 22), " <- Resolution limited");
  EXPECT_EQ(lines[0].substr(56, 24), "     1     1     1     0");
  // Widths equal to the instrument's give the placeholder size 99999.00 and strain 0 without the
  // remark, which is kept for widths below the instrument's.
  EXPECT_EQ(lines[1].find("Resolution"), std::string::npos);
  EXPECT_EQ(lines[1].substr(90, 20), "  99999.00    0.0000");
}

// A special reflection adds its own Gaussian and Lorentzian terms (DHG2_ref, DHLo_ref of its block
// of five slots from PAR_Last_Used + ICOD) as U and Y add theirs to every reflection; the block's
// other slots and the profile slots of the same numbers as the offsets leave it alone.
TEST_F(Microstructure_Lines, SpecialReflectionIsBroadenedByItsOwnTerms) {
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.PAR_Last_Used = par::Further(3);  // three further parameters before the special blocks
  const float u = 0.02f, y = 0.05f;
  Microstructure_Sums sums;
  Refl_Arrays_Type& ra = Refl_Arrays;
  // Reflection 1: an ordinary one broadened by the phase's U and Y.
  ph.PAR(par::U, 1) = u;
  ph.PAR(par::Y, 1) = y;
  Set_Reflection(1, 2, 2, 0, 0.2f, 0.05f, 0.02f, 0.01f);
  const Microstructure_Line plain = List_Microstructure_Per_Reflection(1, 1, 100.0f, 90.0f, sums);
  // Reflection 2: the same, special, the second block of the phase's special reflections.
  ph.PAR(par::U, 1) = 0.0f;
  ph.PAR(par::Y, 1) = 0.0f;
  Set_Reflection(2, 2, 2, 0, 0.2f, 0.05f, 0.02f, 0.01f);
  ra.SPEC_REF(2, 1) = 1;
  ra.ICOD(2, 1) = 6;
  // ICOD is the offset of the reflection's block behind PAR_Last_Used; with five slots to a block,
  // offset 6 belongs to the second one.
  const int first = ph.PAR_Last_Used + 6;
  ph.PAR(first + par::DHG2_ref, 1) = u;
  ph.PAR(first + par::DHLo_ref, 1) = y;
  // The other slots of the block get distinct non-zero values, so reading the wrong slot would
  // change the size or the strain.
  ph.PAR(first + par::Shft_ref, 1) = 0.3f;
  ph.PAR(first + par::DUS1_ref, 1) = 0.4f;
  ph.PAR(first + par::DYG2_ref, 1) = 0.5f;
  const Microstructure_Line special = List_Microstructure_Per_Reflection(1, 2, 100.0f, 90.0f, sums);
  EXPECT_EQ(plain.No_Size, 0);
  EXPECT_EQ(plain.No_Strain, 0);
  EXPECT_EQ(special.No_Size, 0);
  EXPECT_EQ(special.No_Strain, 0);
  // Same indices, same widths and the same two terms, so the results must agree exactly and the
  // two listed lines must be identical.
  EXPECT_EQ(special.Size, plain.Size);
  EXPECT_EQ(special.Strain, plain.Strain);
  const auto lines = Lines_Of(Unit_Text(29));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], lines[0]);
}

TEST_F(Microstructure_Lines, SizeFileOfAnIsotropicModelAndDeviationsByFiniteDifferences) {
  const float y = 0.05f;
  PCR_Phases[1].PAR(16, 1) = y;
  PCR_Phases[1].PAR(34, 1) = 0.002f;  // IG
  // Y and IG refined as parameters 1 and 2 with their deviations.
  PCR_Phases[1].PAR_Aux(16, 1) = 1.0f;
  PCR_Phases[1].PAR_Aux(34, 1) = 2.0f;
  Refined_Params.SVALX[1] = 0.004f;
  Refined_Params.SVALX[2] = 0.0003f;
  Refined_Params.NAMPAR[1] = "Y-cos_ph1_pat1";
  float last = 10.0f;
  const quellix::Vec3f u{0.48f, 0.6f, 0.64f};
  const Size_Strain_Point r = Size_Along(1, 1, u, last);
  // Evaluates the size with one slot changed and then restores the slot, so the calls do not
  // affect each other. Each call starts from its own fallback value, because Size_Along takes that
  // argument by reference.
  const auto size_at = [&](int slot, float value) {
    const float keep = PCR_Phases[1].PAR(slot, 1);
    PCR_Phases[1].PAR(slot, 1) = value;
    float l = 10.0f;
    const float v = Size_Along(1, 1, u, l).Value;
    PCR_Phases[1].PAR(slot, 1) = keep;
    return static_cast<double>(v);
  };
  // Central differences with steps of 0.1 percent to each side, so the divisor is 0.002 times the
  // value. The deviations then add in squares, which assumes uncorrelated parameters.
  const double dy = (size_at(16, y * 1.001f) - size_at(16, y * 0.999f)) / (0.002 * y);
  const double dig = (size_at(34, 0.002f * 1.001f) - size_at(34, 0.002f * 0.999f)) / (0.002 * 0.002);
  const double sigma = std::sqrt(std::pow(dy * 0.004, 2) + std::pow(dig * 0.0003, 2));
  EXPECT_NEAR(r.Sigma, sigma, 0.01 * sigma);
  // A unit Cartesian vector has unit length in reciprocal components: h^2 + k^2 + l^2 = a^2.
  EXPECT_NEAR(r.Hkl[0] * r.Hkl[0] + r.Hkl[1] * r.Hkl[1] + r.Hkl[2] * r.Hkl[2], 4.2f * 4.2f, 1e-3f);

  quellix::system::Close_Unit(29);
  Write_Size_File(1, 1, 99999.0f);
  const auto lines = Lines_Of(File("run_size_1.siz"));
  ASSERT_GT(lines.size(), 91u * 361u);
  // The table has 91 x 361 = 32851 lines, for the angles 0 to 90 and 0 to 360. What stands before
  // it is the header, whose length is found by subtraction.
  const std::size_t head = lines.size() - 91u * 361u;
  EXPECT_EQ(lines[0], "  FILE containing size/correlation length (Angstroms) along any direction in space");
  EXPECT_EQ(lines[9], "             P( 1)  :     0.000000   +/-    0.000000                        ");
  EXPECT_EQ(lines[head - 1],
            " --------------------------------------------------------------------------------------------");
  // The same size in every direction.
  float first = 0.0f;
  // A step of 97 shares no factor with 361 or 91, so the samples spread over both angles without
  // testing every line.
  for (std::size_t i = head; i < lines.size(); i += 97) {
    std::istringstream in(lines[i]);
    float t = 0, f = 0, size = 0;
    in >> t >> f >> size;
    if (i == head) first = size;
    EXPECT_NEAR(size, first, 0.01f) << lines[i];
  }
  EXPECT_EQ(lines[head].substr(0, 16), "    0.00    0.00");
  EXPECT_EQ(lines.back().substr(0, 16), "   90.00  360.00");
}

TEST_F(Microstructure_Lines, StrainDeviationsAgreeWithFiniteDifferences) {
  PCR_Phases[1].PAR(3, 1) = 0.01f;   // U
  PCR_Phases[1].PAR(15, 1) = 0.02f;  // X
  PCR_Phases[1].PAR_Aux(3, 1) = 1.0f;
  PCR_Phases[1].PAR_Aux(15, 1) = 2.0f;
  Refined_Params.SVALX[1] = 0.002f;
  Refined_Params.SVALX[2] = 0.003f;
  const quellix::Vec3f u{0.0f, 0.6f, 0.8f};
  const Size_Strain_Point r = Strain_Along(1, 1, u);
  const auto strain_at = [&](int slot, float value) {
    const float keep = PCR_Phases[1].PAR(slot, 1);
    PCR_Phases[1].PAR(slot, 1) = value;
    const float v = Strain_Along(1, 1, u).Value;
    PCR_Phases[1].PAR(slot, 1) = keep;
    return static_cast<double>(v);
  };
  const double du = (strain_at(3, 0.01001f) - strain_at(3, 0.00999f)) / 0.00002;
  const double dx = (strain_at(15, 0.02002f) - strain_at(15, 0.01998f)) / 0.00004;
  const double sigma = std::sqrt(std::pow(du * 0.002, 2) + std::pow(dx * 0.003, 2));
  EXPECT_GT(r.Value, 0.0f);
  // The analytic deviation is compared with central differences in U and X, whose steps are again
  // 0.1 percent to each side; 2 percent leaves room for rounding in float.
  EXPECT_NEAR(r.Sigma, sigma, 0.02 * sigma);
  // An energy pattern has no strain at all.
  PCR_Patterns[1].Uni = 2;
  EXPECT_EQ(Strain_Along(1, 1, u).Value, 0.0f);
}

TEST(Diagram_Density, ZeroAndIsotropicDiagrams) {
  const int n = Diagram_Grid_Points;
  const auto count = [](const std::vector<float>& rho) { return std::count(rho.begin(), rho.end(), 20.0f); };
  const std::vector<float> zero(91 * 361, 0.0f);
  const std::vector<float> rho0 = Diagram_Density(zero);
  ASSERT_EQ(std::ssize(rho0), n * n * n);
  EXPECT_EQ(count(rho0), 1);
  // The grid has 61 points along each axis and i runs fastest. With radius zero only the centre
  // (30, 30, 30) is filled, with the value 20.
  EXPECT_EQ(rho0[30 + n * (30 + n * 30)], 20.0f);
  const float radius = 1.0f / 1.05f;
  const std::vector<float> ball = Diagram_Density(std::vector<float>(91 * 361, radius));
  long inside = 0;
  for (int k = 0; k < n; ++k)
    for (int j = 0; j < n; ++j)
      for (int i = 0; i < n; ++i) {
        // Index 0 maps to -1, 30 to 0 and 60 to 1, so the grid spans the cube from -1 to 1 and the
        // ball of radius 0.952 fits inside it.
        const float x = i / 30.0f - 1.0f, y = j / 30.0f - 1.0f, z = k / 30.0f - 1.0f;
        const bool in = std::sqrt(x * x + y * y + z * z) <= radius;
        inside += in;
        // Points within 1e-4 of the surface are skipped, because rounding decides on which side
        // they fall. The total count below allows 30 of them for the same reason.
        if (std::fabs(std::sqrt(x * x + y * y + z * z) - radius) > 1e-4f) {
          EXPECT_EQ(ball[i + n * (j + n * k)], in ? 20.0f : 0.0f) << i << " " << j << " " << k;
        }
      }
  EXPECT_NEAR(static_cast<double>(count(ball)), static_cast<double>(inside), 30.0);
  // The corner lies at distance sqrt(3) from the centre, well outside the ball.
  EXPECT_EQ(ball[0], 0.0f);
}

TEST_F(Final_Writers, DiagramBinaryReadsBackWithItsLengthAndExports) {
  Set_Phase(1, "P 42/m n m", {4.594f, 4.594f, 2.959f}, {90, 90, 90}, 0);
  const std::vector<float> d(91 * 361, 1.0f / 1.05f);
  const std::string base = Dir() + "/run_size_1";
  Write_Diagram_Binary(1, d, base, "size");
  // The library blocks' lengths, written on their own.
  quellix::metrics::Cell_Type cell;
  // The diagram file does not carry the phase's own cell and atoms but a cubic cell of edge 5 and
  // one Fe atom. The same blocks are written here to learn their length.
  quellix::metrics::Set_Cell_From_Parameters({5, 5, 5}, {90, 90, 90}, cell, "A");
  quellix::atoms::Atom_List_Type atoms;
  quellix::atoms::Allocate_Atom_List(1, atoms);
  atoms.Atom[0].Label = "Fedum";
  atoms.Atom[0].Chem = "Fe";
  atoms.Atom[0].Sfac_Symbol = "Fe";
  quellix::system::Open_Options o;
  o.status = quellix::system::File_Status::Replace;
  o.action = quellix::system::File_Action::Write;
  o.form = quellix::system::File_Form::Unformatted;
  const std::string blocks = Dir() + "/blocks.bin";
  ASSERT_EQ(quellix::system::Open_Unit(40, blocks, o), 0);
  quellix::metrics::Write_Cell_Binary(cell, 40);
  quellix::spacegroups::Save_SpaceGroup_Binary(PCR_Phases[1].Magnetic.SpG, 40);
  quellix::atoms::Write_Atom_List_Binary(atoms, 40);
  quellix::system::Close_Unit(40);
  const auto block_bytes = std::filesystem::file_size(blocks);
  // 907924 is 61^3 = 226981 densities of four bytes. The grid record of 56 bytes and the 8 before
  // the densities are read below as 12 + 44 + 8.
  EXPECT_EQ(std::filesystem::file_size(base + ".bin"), 80u + 5u + block_bytes + 652u + 28u + 56u + 8u + 907924u);
  // Read back: title, version, cell, group and atoms through the library readers, then the grid.
  quellix::system::Open_Options r;
  r.status = quellix::system::File_Status::Old;
  r.action = quellix::system::File_Action::Read;
  r.form = quellix::system::File_Form::Unformatted;
  ASSERT_EQ(quellix::system::Open_Unit(41, base + ".bin", r), 0);
  std::string head(85, ' ');
  ASSERT_EQ(quellix::system::Read_Bytes(41, head.data(), 85), 0);
  EXPECT_EQ(head.substr(0, 20), "Average-Size Diagram");
  EXPECT_EQ(head.substr(80, 5), "04.06");
  quellix::metrics::Cell_Type c2;
  quellix::spacegroups::Spg_Type g2;
  quellix::atoms::Atom_List_Type a2;
  bool ok = false;
  // The blocks can only be read in the order they were written, and each reader leaves the unit at
  // the start of the next block. The ASSERTs stop the test as soon as one fails.
  quellix::metrics::Read_Cell_Binary(c2, 41, ok);
  ASSERT_TRUE(ok);
  EXPECT_FLOAT_EQ(c2.Lengths[0], 5.0f);
  quellix::spacegroups::Load_SpaceGroup_Binary(g2, 41, ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(g2.Multiplicity, 16);
  quellix::atoms::Read_Atom_List_Binary(a2, 41, ok);
  ASSERT_TRUE(ok);
  ASSERT_EQ(a2.Natoms, 1);
  EXPECT_EQ(a2.Atom[0].Label.substr(0, 5), "Fedum");
  std::vector<unsigned char> skip(652 + 28);
  ASSERT_EQ(quellix::system::Read_Bytes(41, skip.data(), skip.size()), 0);
  std::int32_t grid[3] = {0, 0, 0};
  ASSERT_EQ(quellix::system::Read_Bytes(41, grid, sizeof grid), 0);
  EXPECT_EQ(grid[0], 61);
  EXPECT_EQ(grid[2], 61);
  std::vector<unsigned char> rest(44 + 8);
  ASSERT_EQ(quellix::system::Read_Bytes(41, rest.data(), rest.size()), 0);
  std::vector<float> rho(61 * 61 * 61);
  ASSERT_EQ(quellix::system::Read_Bytes(41, rho.data(), rho.size() * 4), 0);
  // The values are read back as raw floats, so they must equal the computed grid bit for bit.
  EXPECT_EQ(rho, Diagram_Density(d));
  quellix::system::Close_Unit(41);
  // The exports.
  const std::string vts = Read_Text(base + ".vts");
  EXPECT_EQ(vts.rfind("<?xml", 0), 0u);
  EXPECT_NE(vts.find("StructuredGrid"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(base + ".ggrid"));
}

TEST_F(Final_Writers, ArrayDimensionsReportWithStandardSizes) {
  Run_Dimensions.MaxPOINT = 70000;
  Run_Dimensions.MaxREFLX = 20000;
  Run_Dimensions.MaxPARAM = 500;
  Run_Dimensions.MaxOVERL = 2024;
  Report_Array_Dimensions(7);
  const auto lines = Lines_Of(Unit_Text(7));
  ASSERT_EQ(lines.size(), 38u);
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], " ------------------------------------------------------------------");
  EXPECT_EQ(lines[2], " => Number of bytes for floating point variables: 4");
  EXPECT_EQ(lines[3], " => Dimensions of dynamic allocated arrays in this run of Tarnvale:");
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6].substr(0, 55), " => Total approximate array memory (dynamic + static): ");
  // Only the text around the memory total is checked, since the number depends on what the run has
  // allocated.
  EXPECT_EQ(lines[6].substr(lines[6].size() - 6), " bytes");
  EXPECT_EQ(lines[8], "    MaxPOINT=    70000 Max.num. of points(+int. Inten.)/diffraction pattern       ");
  EXPECT_EQ(lines[9], "    MaxREFLT=    20000 Max.num. of reflections/diffraction pattern               ");
  EXPECT_EQ(lines[10], "    MaxPARAM=      500 Max.num. of refinable parameters                          ");
  EXPECT_EQ(lines[11], "    MaxOVERL=     2024 Max.num. of overlapping reflections                       ");
  EXPECT_EQ(lines[12], "");
  EXPECT_EQ(lines[13], " ----------------------------------------------------------");
  EXPECT_EQ(lines[14], " => Number of bytes for floating point arrays: 4");
  EXPECT_EQ(lines[17], "");
  EXPECT_EQ(lines[18], "    NPATT   =       80 Max.num. of powder diffraction patterns                    ");
  EXPECT_EQ(lines[27], "    N_EQ    =      384 Max.num. of user-supplied symmetry operators/propagation vectors");
  EXPECT_EQ(lines[29], "    N_LINC  =       30 Max.num. of global linear restraints                        ");
  EXPECT_EQ(lines[37], "    NSOL    =       10 Max.num. of solutions to be stored in Montecarlo searchs   ");
}

TEST_F(Final_Writers, ArrayMemoryBeyondNineDigitsIsWrittenInFull) {
  const auto saved = Run_Array_State.Allocated_Bytes;
  Run_Array_State.Allocated_Bytes = 12345678901LL;
  Report_Array_Dimensions(7);
  // The counter is global and is restored right after the report, before any check can leave the
  // test.
  Run_Array_State.Allocated_Bytes = saved;
  const auto lines = Lines_Of(Unit_Text(7));
  ASSERT_GT(lines.size(), 6u);
  // The value has eleven digits and exceeds the 32-bit range, so it shows that neither the field
  // width nor the integer type cuts it.
  EXPECT_NE(lines[6].find("12345678901 bytes"), std::string::npos) << lines[6];
}

}  // namespace
}  // namespace tarnvale::testing
