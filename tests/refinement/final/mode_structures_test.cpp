// Structures of a phase described by symmetry modes: single-mode and single-representation
// scenes, VESTA files, global amplitudes and the final structure written back.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "final_fixture.h"
#include "metrics/cell.h"
#include "output/cycle_moments.h"
#include "output/final_writers.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "structures/structure_dispatch.h"
#include "structures/structure_file_frame.h"

#include "magnetic.h"
#include "scene_geometry.h"
#include "scene_reader.h"

namespace tarnvale::testing {
namespace {

// One term of a symmetry mode. Atom Atm moves by amplitude Nm x Coeff x V, in fractions of the
// cell edges; rows that share Nm share one amplitude.
struct Mode_Row {
  int Nm;
  const char* Atm;
  const char* Irrep;
  float Coeff;
  quellix::Vec3f V;
};

// Fixture for phases described by modes. Make fills the program's global tables, a test calls the
// writer, and Position, Scene_Atoms and Exists look at what it left in memory and on disk.
class Mode_Structures : public Final_Run {
 protected:
  // The mode tables are global and sized for one test's rows and phase, so they are emptied here
  // before the base fixture cleans up.
  void TearDown() override {
    Mode_Tables.Vector_Modes = quellix::Table2<Vector_Mode_Type, 0, 0>();
    Mode_Tables.Scalar_Modes = quellix::Table2<Scalar_Mode_Type, 0, 0>();
    Final_Run::TearDown();
  }
  // Phase p of type 6 in P m m m with atoms Ti (0,0,0) and O1 (0.5,0,0), the given polarisation
  // vectors and amplitudes (value, refined-parameter number, sigma, output flag).
  struct Amp {
    float Value;
    int Parameter;
    float Sigma;
    int Flag;
  };
  // The position of an entry in amps, counted from 1, is the mode number that the rows refer to in
  // Nm. A Parameter of 0 means not refined: the value then stands in PAR alone and has no sigma.
  void Make(int p, const std::vector<Mode_Row>& rows, const std::vector<Amp>& amps) {
    PCR.Nph = p;
    PCR_Phase_Type& ph = PCR_Phases[p];
    quellix::metrics::Set_Cell_From_Parameters({4, 5, 6}, {90, 90, 90}, ph.Phase_Cell);
    quellix::spacegroups::Set_SpaceGroup("P m m m", ph.Magnetic.SpG);
    ph.Magnetic.SpG_Symbol = "P m m m";
    ph.Jbt = 6;
    ph.Nat = 2;
    ph.Phase_Name = "distorted";
    ph.Max_dst = 3.0f;
    ph.Max_Ang = 3.0f;
    ph.Tolerance = 20.0f;
    // Rows and phases are numbered from 1, so each dimension gets one more than the count; phase
    // 10 with two rows needs a table of 3 by 11.
    Mode_Tables.Vector_Modes = quellix::Table2<Vector_Mode_Type, 0, 0>(static_cast<int>(rows.size()) + 1, p + 1);
    int r = 0;
    for (const Mode_Row& m : rows) {
      Vector_Mode_Type& v = Mode_Tables.Vector_Modes(++r, p);
      v = {m.Nm, m.Atm, m.Irrep, m.Coeff, m.V[0], m.V[1], m.V[2]};
    }
    ph.N_vector_modes = r;
    ph.N_Amplitudes = static_cast<int>(amps.size());
    // Ends as the highest parameter number in use, not as a count: the occupancy test has one
    // refined amplitude with number 3 and gets 3.
    PCR.Num_Refined = 0;
    int k = 0;
    for (const Amp& a : amps) {
      ++k;
      ph.PAR(Default_PAR_Last_Used + k, 1) = a.Value;
      // PAR_Aux is a table of floats, so the parameter number is stored as one. It links the
      // amplitude to its value and sigma in Refined_Params.
      ph.PAR_Aux(Default_PAR_Last_Used + k, 1) = static_cast<float>(a.Parameter);
      ph.Furth_Name[k] = "A" + std::to_string(k);
      // The flag chooses the output, as the tests below show: 0 a scene with displaced atoms, 1
      // the parent with arrows, -1 no file for the mode, and 2 on the first amplitude files by
      // representation.
      ph.Amp_State[k] = a.Flag;
      if (a.Parameter > 0) {
        Refined_Params.VALX[a.Parameter] = a.Value;
        Refined_Params.SVALX[a.Parameter] = a.Sigma;
        PCR.Num_Refined = std::max(PCR.Num_Refined, a.Parameter);
      }
    }
    const int s = Atom_Offset(p);
    const char* labels[2] = {"Ti", "O1"};
    const char* types[2] = {"TI", "O"};
    for (int i = 1; i <= 2; ++i) {
      PCR_Atom_Type& a = PCR_Atoms[s + i];
      // The atom store outlives a test, so each atom is reset before filling; otherwise a drawing
      // comment or a moment flag of an earlier phase could show up in the scenes.
      a = PCR_Atom_Type{};
      a.Atom = labels[i - 1];
      a.Typ = types[i - 1];
      a.Atom_Par[1] = i == 1 ? 0.0f : 0.5f;
      a.Atom_Par[4] = 0.4f;
      a.Atom_Par[5] = 0.125f;
    }
  }
  // Reads the live atom list. Before the writer runs this is the parent position, afterwards the
  // position with all modes added, because the writer moves the atoms in place.
  quellix::Vec3f Position(int p, int i) const {
    const auto& a = PCR_Atoms[Atom_Offset(p) + i];
    return {a.Atom_Par[1], a.Atom_Par[2], a.Atom_Par[3]};
  }
  // The coordinates of the "Atom" records of a scene file, in order.
  std::vector<quellix::Vec3f> Scene_Atoms(const std::string& tail) {
    std::vector<quellix::Vec3f> out;
    for (const std::string& l : Lines_Of(File(tail))) {
      // Only records that begin with the word count; the same text further along a line, as in a
      // comment, is passed over.
      if (l.rfind("Atom ", 0) != 0) continue;
      std::istringstream in(l);
      std::string w, label, species;
      quellix::Vec3f x{};
      in >> w >> label >> species >> x[0] >> x[1] >> x[2];
      out.push_back(x);
    }
    return out;
  }
  bool Exists(const std::string& tail) const { return std::filesystem::exists(Dir() + "/" + tail); }
};

// Five rows for three amplitudes. Amplitude 3 is split between GM4- and X1, which tests that it is
// added to a global amplitude once only.
const std::vector<Mode_Row> Two_Irreps = {
    {1, "Ti", "GM1+", 1.0f, {0.01f, 0, 0}}, {1, "O1", "GM1+", -1.0f, {0.01f, 0, 0}},
    {2, "O1", "GM4-", 1.0f, {0, 0.02f, 0}}, {3, "Ti", "GM4-", 0.5f, {0, 0, 0.01f}},
    {3, "O1", "X1", 1.0f, {0, 0, 0.03f}},  // amplitude 3 already counted under GM4-
};

TEST_F(Mode_Structures, AllModesTogetherGiveTheSumOfTheSingleModeDisplacements) {
  Make(1, Two_Irreps, {{1.5f, 1, 0.1f, 0}, {-0.8f, 2, 0.05f, 0}, {2.0f, 0, 0.0f, 0}});
  // These copies must be taken before the writer runs, since it overwrites the atoms with the
  // final structure.
  const quellix::Vec3f x1 = Position(1, 1), x2 = Position(1, 2);
  Write_Symmetry_Mode_Structures(1, 2);
  // Each scene holds the parent plus one mode, so only its difference from the parent is added;
  // adding the positions themselves would count the parent three times.
  quellix::Vec3f sum1 = x1, sum2 = x2;
  for (int k = 1; k <= 3; ++k) {
    const auto atoms = Scene_Atoms("run_1_mode_" + std::to_string(k) + ".orx");
    ASSERT_EQ(atoms.size(), 2u) << k;
    for (int i = 0; i < 3; ++i) {
      sum1[i] += atoms[0][i] - x1[i];
      sum2[i] += atoms[1][i] - x2[i];
    }
  }
  const quellix::Vec3f f1 = Position(1, 1), f2 = Position(1, 2);
  for (int i = 0; i < 3; ++i) {
    // The tolerance leaves room for three coordinates that were rounded when written as text.
    EXPECT_NEAR(f1[i], sum1[i], 2e-5f) << i;
    EXPECT_NEAR(f2[i], sum2[i], 2e-5f) << i;
  }
  // Ti along x has mode 1 only: 1.5 x 1.0 x 0.01 = 0.015. O1 along z has mode 3 only: 2.0 x 1.0 x
  // 0.03 = 0.06.
  EXPECT_NEAR(f1[0], 0.015f, 1e-6f);
  EXPECT_NEAR(f2[2], 0.06f, 1e-6f);
  // The final structure reads back through the library's keyword reader.
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atoms;
  // The reader reports through a global flag, so an error left by an earlier read would fail the
  // assertion below.
  quellix::structures::Reset_Error_Formats();
  quellix::structures::Read_Structure_File(Dir() + "/run_1.xtd", cell, spg, atoms, "XTD");
  ASSERT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
  ASSERT_EQ(atoms.Natoms, 2);
  // The library's list counts from 0, unlike PCR_Atoms, so Atom[1] is O1 and X[1] its y: -0.8 x
  // 0.02 = -0.016.
  EXPECT_NEAR(atoms.Atom[1].X[1], -0.016f, 1e-5f);
  EXPECT_NEAR(atoms.Atom[1].X[2], 0.06f, 1e-5f);
  const std::string xtd = File("run_1.xtd");
  EXPECT_NE(xtd.find("SpGR  P m m m"), std::string::npos);
  EXPECT_NE(xtd.find("DMAX   3.0000  3.0000"), std::string::npos);
  const std::string listing = Unit_Text(7);
  EXPECT_NE(listing.find(" => Structure corresponding to the single mode #  2 with amplitude A2 :  -0.80000"),
            std::string::npos);
  EXPECT_NE(listing.find(" => Final Complete Structure with contribution of all modes "), std::string::npos);
}

TEST_F(Mode_Structures, ParentWithArrowsNoFileForNegativeFlagsAndZeroAmplitudes) {
  Make(1, Two_Irreps, {{1.5f, 1, 0.1f, 1}, {-0.8f, 2, 0.05f, -1}, {0.0f, 0, 0.0f, 1}});
  Write_Symmetry_Mode_Structures(1, 2);
  // Mode 2 has the flag -1. It gets no scene of its own.
  EXPECT_FALSE(Exists("run_1_mode_2.orx"));
  const auto lines = Lines_Of(File("run_1_mode_1.orx"));
  const auto atoms = Scene_Atoms("run_1_mode_1.orx");
  ASSERT_EQ(atoms.size(), 2u);
  EXPECT_NEAR(atoms[0][0], 0.0f, 1e-6f);  // parent positions
  EXPECT_NEAR(atoms[1][0], 0.5f, 1e-6f);
  ASSERT_GE(lines.size(), 8u);
  EXPECT_EQ(lines[1].substr(0, 14), "SPACEG P m m m");
  EXPECT_EQ(lines[2].substr(0, 38), "CELL     4.00000    5.00000    6.00000");
  EXPECT_EQ(lines[3], "box -0.29 1.29  -0.31 1.31 -0.25 1.25");
  const std::string f = File("run_1_mode_1.orx");
  // Arrows 10 d a: (0.6, 0, 0) and (-0.6, 0, 0): scale 1.2 / 0.6.
  EXPECT_NE(f.find("   Scale   2.0000"), std::string::npos) << f;
  // Ti moves by 1.5 x 0.01 = 0.015 of a = 4, and ten times that length is 0.6. O1 has the
  // coefficient -1 and gets the opposite arrow.
  EXPECT_NE(f.find("SKP    1   1        0.60000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000"),
            std::string::npos);
  // A displacement is a polar vector, so the mirror -x,y,z turns u alone. An axial moment would
  // become u,-v,-w under the same operator.
  EXPECT_NE(f.find("MSYM -u,v,w, 0.0"), std::string::npos);
  // An amplitude of zero: no displacement, a finite scale.
  const std::string z = File("run_1_mode_3.orx");
  // The scale is 1.2 over the longest arrow, which is zero here; a plain division would be
  // infinite, so 0.0000 is expected.
  EXPECT_NE(z.find("   Scale   0.0000"), std::string::npos) << z;
  EXPECT_EQ(z.find("NaN"), std::string::npos);
  EXPECT_EQ(z.find("*"), std::string::npos);
}

TEST_F(Mode_Structures, RepresentationsGiveGlobalAmplitudesScenesAndVestaFiles) {
  Make(1, Two_Irreps, {{1.5f, 1, 0.1f, 2}, {-0.8f, 2, 0.05f, 0}, {2.0f, 0, 0.0f, 0}});
  // The drawing words in the atom comments must reach the VESTA file: the colour on the atom's
  // arrow, CONN as a bond search from 0.0 to 2.5, and POLY as polyhedra.
  PCR_Atoms[1].Comment = "#COLOR RED CONN Ti O 0.0 2.5";
  PCR_Atoms[2].Comment = "#POLY Ti";
  Write_Symmetry_Mode_Structures(1, 2);
  // The flag 2 on the first amplitude replaces the scenes of single modes by one scene and one
  // VESTA file for every representation, also for those whose amplitudes have the flag 0.
  EXPECT_FALSE(Exists("run_1_mode_1.orx"));
  for (const char* r : {"GM1+", "GM4-", "X1"}) {
    EXPECT_TRUE(Exists(std::string("run_1_Irrep_") + r + ".orx")) << r;
    EXPECT_TRUE(Exists(std::string("run_Irrep_") + r + ".vesta")) << r;
  }
  const std::string summary = Unit_Text(8);
  // GM4-: amplitudes 2 (refined) and 3 (not refined: its own value, no deviation).
  const float g = std::sqrt(0.8f * 0.8f + 2.0f * 2.0f), s = 0.8f * 0.05f / g;
  // The global amplitude is the root of the summed squares, sqrt(0.64 + 4) = 2.154. Its deviation
  // is 0.8 x 0.05 / 2.154 = 0.0186, as amplitude 3 has none, and prints as (19) in units of the
  // last digit.
  EXPECT_NEAR(g, 2.1541f, 1e-4f);
  EXPECT_NEAR(s, 0.0186f, 1e-4f);
  EXPECT_NE(summary.find("   => Global Amplitude of Representation GM4-         :  2.154(19)"), std::string::npos)
      << summary;
  EXPECT_NE(summary.find("   => Global Amplitude of Representation GM1+         :  1.50(10)"), std::string::npos)
      << summary;
  // X1 holds only amplitude 3, already counted: zero, and the deviation as summed.
  EXPECT_NE(summary.find("   => Global Amplitude of Representation X1           :  0.0"), std::string::npos) << summary;
  const auto vesta = Lines_Of(File("run_Irrep_GM1+.vesta"));
  ASSERT_GE(vesta.size(), 20u);
  EXPECT_EQ(vesta[0], "#VESTA_FORMAT_VERSION 3.1.9");
  EXPECT_EQ(vesta[5], "  Symmetry Modes: " + Dir() + "/run_Irrep_GM1+");
  const std::string v = File("run_Irrep_GM1+.vesta");
  EXPECT_NE(v.find(Dir() + "/run_parent.cif"), std::string::npos);
  EXPECT_NE(v.find("  1  Ti  O   0.0 2.5  0  1  1  0  1"), std::string::npos) << v;
  EXPECT_NE(v.find("POLYS  1"), std::string::npos);
  // The same arrow of 0.6 as in the scene files, followed by the atom it belongs to and the
  // closing row of zeros.
  EXPECT_NE(v.find("  1   0.60000   0.00000   0.00000  1 \n  1  0  0  0  0\n  0  0  0  0  0\n"), std::string::npos)
      << v;
  // The red atom's arrow takes its colour, the other the default blue.
  EXPECT_NE(v.find("  1  0.300 255   0   0  2"), std::string::npos) << v;
  EXPECT_NE(v.find("  2  0.300   0   0 255  2"), std::string::npos) << v;
  EXPECT_NE(v.find("VECTS     2.00000"), std::string::npos);
}

TEST_F(Mode_Structures, MagneticGroupScenesCarryMomentArrowsAndStayFiniteWithoutMoments) {
  Make(1, Two_Irreps, {{1.5f, 1, 0.1f, 2}, {-0.8f, 2, 0.05f, 0}, {2.0f, 0, 0.0f, 0}});
  PCR_Phase_Type& ph = PCR_Phases[1];
  ph.Jbt = -6;
  ph.Magnetic.Shubnikov_Input = true;
  auto& g = ph.Magnetic.Mag_Group;
  // The operator texts are given directly, so the scene must list these two operators and not
  // those of P m m m set by Make.
  g.BNS_Symbol = "P 2'";
  g.Multip = 2;
  g.Symop_Symb = {"x,y,z", "-x,-y,z+1/2"};
  g.MSymop_Symb = {"u,v,w", "-u,-v,w"};
  PCR_Atoms[1].N_t = 1;  // Ti carries a moment
  PCR_Atoms[1].Typ = "MTI3";
  Moment_Store[1] = {Stored_Moment{{0.0f, 0.0f, 2.0f}, {}, 1.0f}};
  Write_Symmetry_Mode_Structures(1, 2);
  const std::string f = File("run_1_Irrep_GM1+.orx");
  EXPECT_NE(f.find("! Symmetry operators of the Shubnikov Group P 2'\nSYMM  x,y,z\nSYMM  -x,-y,z+1/2\n!\n"),
            std::string::npos)
      << f;
  EXPECT_NE(f.find("LATTICE  P"), std::string::npos);
  EXPECT_NE(f.find("MSYM -u,-v,w, 0.0"), std::string::npos) << f;
  // The moment of 2 is written as 1.00000, so the scene does not hold it in its own units. Moments
  // have 2 as the second SKP number, displacements 1.
  EXPECT_NE(f.find("SKP    1   2        0.00000   0.00000   1.00000  0.00000  0.00000  0.00000    0.00000"),
            std::string::npos)
      << f;
  EXPECT_NE(f.find("SKP    1   2        0.00000   0.00000   0.00000  0.00000  0.00000  0.00000    0.00000"),
            std::string::npos)
      << f;
  // The 3-D viewer reads the scene back: the group's two operators and Ti's moment along c.
  ASSERT_EQ(orrimex::Read_Scene_File(Dir() + "/run_1_Irrep_GM1+.orx"), 0);
  EXPECT_TRUE(orrimex::Scene_Read_Messages.empty()) << orrimex::Scene_Read_Messages.front() << "\n" << f;
  ASSERT_TRUE(orrimex::Magnetic_Setup) << f;
  EXPECT_EQ(orrimex::Magnetic_Setup->symmetry_operator_texts.size(), 2u) << f;
  ASSERT_FALSE(orrimex::Scene_Mag_Atoms.empty()) << f;
  // Operator 1 is the identity and the cell shift is zero, so this is Ti's own moment as written
  // in the scene, 1 and not 2.
  const auto m = orrimex::Total_Image_Moment(orrimex::Scene_Mag_Atoms[0], 1, {0, 0, 0});
  EXPECT_NEAR(m[2], 1.0f, 1e-4f) << f;
  orrimex::Reset_Scene();
  // The VESTA file: a moment arrow after the displacement arrow of Ti, drawn red.
  const std::string v = File("run_Irrep_GM1+.vesta");
  EXPECT_NE(v.find("  2   0.00000   0.00000   1.00000  0 \n  1  0  0  0  0\n"), std::string::npos) << v;
  EXPECT_NE(v.find("  2  0.400 255   0   0  1"), std::string::npos) << v;
  // No moments at all: the arrows of the moments are zero, nothing undefined is written.
  Moment_Store[1] = {Stored_Moment{}};
  // The second run writes over the same files and starts from atoms already moved by the first, so
  // only the absence of undefined numbers is checked, not positions.
  Write_Symmetry_Mode_Structures(1, 2);
  for (const char* name : {"run_1_Irrep_GM1+.orx", "run_Irrep_GM1+.vesta"}) {
    const std::string t = File(name);
    EXPECT_EQ(t.find("nan"), std::string::npos) << name;
    EXPECT_EQ(t.find("NaN"), std::string::npos) << name;
  }
  // This fixture's TearDown empties only the mode tables, so the stored moment is removed here.
  Moment_Store[1].clear();
}

TEST_F(Mode_Structures, NumbersInFullKeepFilesOfLargeModesAndPhasesApart) {
  std::vector<Mode_Row> rows;
  std::vector<Amp> amps;
  // Of the 101 amplitudes only 10 and 100 are written. A file name that kept just two digits of
  // the number would let one scene overwrite the other.
  for (int k = 1; k <= 101; ++k) amps.push_back({0.1f, 0, 0.0f, k == 10 || k == 100 ? 0 : -1});
  rows.push_back({100, "Ti", "GM1+", 1.0f, {0.01f, 0, 0}});
  rows.push_back({10, "Ti", "GM1+", 1.0f, {0, 0.01f, 0}});
  Make(10, rows, amps);
  Write_Symmetry_Mode_Structures(10, 2);
  ASSERT_TRUE(Exists("run_10_mode_100.orx"));
  ASSERT_TRUE(Exists("run_10_mode_10.orx"));
  // Mode 100 moves Ti along x and mode 10 along y, each by 0.1 x 0.01 = 0.001, so exchanged files
  // would be noticed.
  EXPECT_NEAR(Scene_Atoms("run_10_mode_100.orx")[0][0], 0.001f, 1e-6f);
  EXPECT_NEAR(Scene_Atoms("run_10_mode_10.orx")[0][1], 0.001f, 1e-6f);
  // The VESTA file of a representation of phase 10.
  Write_Modes_VESTA(Dir() + "/run_Irrep_GM1+", {{1, {1, 0, 0}, 1, 120}}, {"  1  0.300   0   0 255  2"}, 1.0f, 10);
  // Phase 10 has its number after the representation, whereas the files of phase 1 above have
  // none.
  const std::string v = File("run_Irrep_GM1+10.vesta");
  // Atom number 120 fills its three columns, so the line starts without a blank.
  EXPECT_NE(v.find("  1   1.00000   0.00000   0.00000  1 \n120  0  0  0  0\n"), std::string::npos) << v;
}

TEST_F(Mode_Structures, OccupationalModesChangeOccupancies) {
  Make(1, {{1, "Ti", "GM1+", 1.0f, {0.01f, 0, 0}}}, {{1.0f, 0, 0.0f, -1}, {0.5f, 3, 0.02f, -1}});
  // Occupational amplitudes follow the displacement ones in the same arrays. Make counted both
  // entries as displacements, so the count is cut to 1 and entry 2 becomes occupational amplitude
  // 1.
  PCR_Phases[1].N_Amplitudes = 1;  // the second entry is the occupational amplitude
  PCR_Phases[1].N_Occ_Amplitudes = 1;
  PCR_Phases[1].N_scalar_modes = 1;
  Mode_Tables.Scalar_Modes = quellix::Table2<Scalar_Mode_Type, 0, 0>(2, 2);
  Mode_Tables.Scalar_Modes(1, 1) = {1, "O1", "GM1+", -0.1f};
  Write_Symmetry_Mode_Structures(1, 2);
  // The change is amplitude times coefficient, 0.5 x -0.1 = -0.05, which leaves 0.075 for O1. Ti
  // has no scalar mode and keeps its occupancy.
  EXPECT_NEAR(PCR_Atoms[2].Atom_Par[5], 0.125f - 0.05f, 1e-6f);
  EXPECT_NEAR(PCR_Atoms[1].Atom_Par[5], 0.125f, 1e-6f);
  const std::string xtd = File("run_1.xtd");
  // sigma 0.1 x 0.02.
  EXPECT_NE(xtd.find("0.075(2)"), std::string::npos) << xtd;
  Mode_Tables.Scalar_Modes = quellix::Table2<Scalar_Mode_Type, 0, 0>();
}

}  // namespace
}  // namespace tarnvale::testing
