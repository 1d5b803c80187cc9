// tarncon as a process on the shipped orthorhombic example with the CIF output switch: the CIF
// report, its profile block and the VESTA file, read back by gemmi (an independent CIF parser)
// and by the library's own CIF reader, against the refined values of the listing; magnetic phases:
// the magnetic CIF (read by pymatgen), operators that are not a group, and a generation group
// that drops magnetic reflections.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "../e2e/tarncon_process.h"
#include "../setup/setup_fixture.h"
#include "data/integrated_intensities.h"
#include "magnetic/magnetic_cif_reader.h"
#include "model/pcr_model.h"
#include "base/screen_messages.h"
#include "exchange_fixture.h"
#include "structures/cif_reader.h"
#include "structures/structure_file_frame.h"

namespace {

namespace fs = std::filesystem;
namespace qs = quellix::structures;

// The final value of a refined parameter in the listing's table of names and values.
double Listed_Value(const std::string& out, const std::string& name) {
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t at = line.find(" " + name + " ");
    if (line.find("->  Parameter number") == std::string::npos || line.find("( +/-") == std::string::npos ||
        at == std::string::npos)
      continue;
    return std::stod(line.substr(at + name.size() + 2, 18));
  }
  return -999.0;
}

class Report_Run : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("tarncon_cif_" + std::to_string(::getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    const fs::path ex = e2e::Examples_Folder();
    std::string pcr = e2e::Read(ex / "pnma_x.pcr");
    // Rpa -1 asks for the CIF report, Prf 3 for the profile file of the plotter.
    const std::string from = "   0   0   1   0   1   0   4   0   0   1  10   0   0   0   0   0   0";
    const std::string to = "   0   0   1   0   1   0   4   0   0   3  10  -1   0   0   0   0   0";
    ASSERT_NE(pcr.find(from), std::string::npos);
    pcr.replace(pcr.find(from), from.size(), to);
    e2e::Write(dir_ / "pnma_x.pcr", pcr);
    fs::copy_file(ex / "pnma_x.dat", dir_ / "pnma_x.dat");
    ASSERT_EQ(e2e::Run_Tarncon(dir_, {"pnma_x"}), 0) << e2e::Read(dir_ / "screen.txt");
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_;
};

TEST_F(Report_Run, ReportAndProfileBlockReadBackWithTheRefinedStructure) {
  ASSERT_TRUE(fs::exists(dir_ / "pnma_x.cif"));
  ASSERT_TRUE(fs::exists(dir_ / "pnma_x_prof.cif"));
  const std::string out = e2e::Read(dir_ / "pnma_x.out");

  // gemmi's reading.
  std::vector<std::string> facts;
  ASSERT_TRUE(exchange_test::Run_Checker(
      {(dir_ / "pnma_x.cif").string(), (dir_ / "pnma_x_prof.cif").string(), (dir_ / "pnma_x.prf").string()},
      dir_ / "gemmi.txt", facts))
      << (facts.empty() ? std::string("no output") : facts.front());
  std::map<std::string, std::vector<std::string>> by_key;
  std::vector<std::string> unset;
  for (const std::string& f : facts) {
    const std::vector<std::string> w = exchange_test::Words(f);
    if (w.empty()) continue;
    if (w[0] == "unset") unset.push_back(w[1]);
    else if (w[0] == "site") by_key["site " + w[1]] = w;
    else by_key[w[0]] = w;
  }
  EXPECT_TRUE(unset.empty()) << "first unset item: " << (unset.empty() ? "" : unset[0]);
  ASSERT_EQ(by_key["blocks"].size(), 2u);
  EXPECT_EQ(by_key["blocks"][1], "1");
  ASSERT_EQ(by_key["cell"].size(), 7u);
  EXPECT_NEAR(std::stod(by_key["cell"][1]), Listed_Value(out, "Cell_A_ph1_pat1"), 1e-5);
  EXPECT_NEAR(std::stod(by_key["cell"][2]), Listed_Value(out, "Cell_B_ph1_pat1"), 1e-5);
  EXPECT_NEAR(std::stod(by_key["cell"][3]), Listed_Value(out, "Cell_C_ph1_pat1"), 1e-5);
  EXPECT_EQ(exchange_test::Join(by_key["group"], 1), "P n m a");
  struct Site_Value {
    const char* site;
    int column;  // 3 x, 4 y, 5 z
    const char* parameter;
  };
  // The values are written to the digits their deviations allow: x(Ca) with two digits of
  // deviation, 0.00660(17).
  const std::vector<Site_Value> refined = {{"Ca", 3, "X_Ca_ph1"}, {"Ca", 5, "Z_Ca_ph1"}, {"O1", 3, "X_O1_ph1"},
                                           {"O1", 5, "Z_O1_ph1"}, {"O2", 3, "X_O2_ph1"}, {"O2", 4, "Y_O2_ph1"},
                                           {"O2", 5, "Z_O2_ph1"}};
  for (const Site_Value& v : refined) {
    SCOPED_TRACE(v.parameter);
    const std::vector<std::string>& w = by_key[std::string("site ") + v.site];
    ASSERT_EQ(w.size(), 8u);
    EXPECT_NEAR(std::stod(w[v.column]), Listed_Value(out, v.parameter), 6e-5);
  }
  ASSERT_EQ(by_key["site Ti"].size(), 8u);
  EXPECT_EQ(by_key["site Ti"][3], "0.0");
  EXPECT_EQ(by_key["site Ti"][5], "0.5");
  // B 0.58259 of Ca is U 0.00738.
  EXPECT_NEAR(std::stod(by_key["site Ca"][7]), Listed_Value(out, "Biso_Ca_ph1") / 78.9568, 1e-4);
  // The point loop is the profile file's points.
  ASSERT_EQ(by_key["points"].size(), 4u);
  EXPECT_EQ(by_key["points"][1], "5251");
  EXPECT_EQ(by_key["points"][2], "5251");
  EXPECT_EQ(by_key["points"][3], "0");
  ASSERT_EQ(by_key["reflections"].size(), 2u);
  EXPECT_GT(std::stoi(by_key["reflections"][1]), 100);
  // The report counts each reflection once, as the profile block lists them (the first
  // wavelength component of the doublet).
  ASSERT_EQ(by_key["nreflns"].size(), 2u);
  EXPECT_EQ(by_key["nreflns"][1], by_key["reflections"][1]);

  // The library's reader gives the same structure back.
  qs::Reset_Error_Formats();
  qs::File_Lines_Type file;
  qs::Load_File_Lines((dir_ / "pnma_x.cif").string(), file);
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atm;
  qs::Read_CIF_Crystal(file.Line, file.NLines, cell, spg, atm, std::nullopt, 1);
  ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  EXPECT_NEAR(cell.Lengths[1], std::stod(by_key["cell"][2]), 1e-5);
  EXPECT_EQ(spg.Group_Number, 62);
  ASSERT_EQ(atm.Natoms, 4);
  EXPECT_EQ(atm.Atom[3].Label, "O2");
  EXPECT_NEAR(atm.Atom[3].X[1], std::stod(by_key["site O2"][4]), 1e-6);
  EXPECT_NEAR(atm.Atom[3].X_Std[1], 0.0002f, 1e-6);
}

TEST_F(Report_Run, VestaFileOpensTheReportThatTheRunWrote) {
  const std::vector<std::string> expected = {"#VESTA_FORMAT_VERSION 3.1.9",
                                             " ",
                                             " ",
                                             "CRYSTAL",
                                             "TITLE",
                                             "  CaTiO3",
                                             " ",
                                             "IMPORT_STRUCTURE",
                                             "pnma_x.cif",
                                             " ",
                                             "BOUND",
                                             "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ",
                                             "  0   0   0   0  0",
                                             "SBOND",
                                             "  0 0 0 0",
                                             " ",
                                             "STYLE",
                                             "MODEL   2  1  0",
                                             "SURFS   0  1  1",
                                             "SECTS  96  0",
                                             "POLYS  0"};
  EXPECT_EQ(exchange_test::File_Lines(dir_ / "pnma_x.vesta"), expected);
  EXPECT_TRUE(fs::exists(dir_ / "pnma_x.cif"));
}

// The same example with the maximum-entropy output (Fou 6) and the clusters of overlapped
// reflections (Jvi 11): the data file counts its records, the cluster file reads back as
// observation groups.
TEST(Integrated_Outputs_Run, MemCountIsItsRecordsAndClustersReadBackAsGroups) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_cltr_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path ex = e2e::Examples_Folder();
  std::string pcr = e2e::Read(ex / "pnma_x.pcr");
  const std::string flags = "   0   0   1   0   1   0   4   0   0   1  10   0   0   0   0   0   0";
  const std::string phase = "   4   0   0 0.0 0.0 1.0   0   0   0   0   0       543.820   0   5   0\n";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  ASSERT_NE(pcr.find(phase), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   1   0   4   0   0   1  10   0   0   0   6   0   0");
  pcr.replace(pcr.find(phase), phase.size(),
              "   4   0   0 0.0 0.0 1.0   0   0   0   0   0       543.820   0   5   1\n"
              "!Jvi Jdi Hel Sol Mom Ter  Brind   RMua    RMub    RMuc   Jtyp  Nsp_Ref Ph_Shift N_Domains\n"
              "  11   0   0   0   0   0  1.0000  0.0000  0.0000  0.0000    0      0      0      0\n");
  e2e::Write(dir / "pnma_x.pcr", pcr);
  fs::copy_file(ex / "pnma_x.dat", dir / "pnma_x.dat");
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"pnma_x"}), 0) << e2e::Read(dir / "screen.txt");

  // The data file: the count after "# NREF1" is the number of records after it.
  const std::vector<std::string> mem = exchange_test::File_Lines(dir / "pnma_x_dys.mem");
  const auto mark = std::find(mem.begin(), mem.end(), "# NREF1");
  ASSERT_NE(mark, mem.end());
  ASSERT_NE(mark + 1, mem.end());
  EXPECT_EQ(std::stol(*(mark + 1)), static_cast<long>(mem.end() - mark - 2));
  EXPECT_GT(mem.end() - mark - 2, 100);
  EXPECT_TRUE(fs::exists(dir / "pnma_x_dys.prf"));

  // The cluster file, read by the integrated-intensity reader for a phase of the same cell.
  const fs::path cltr = dir / "pnma_x_cltr.int";
  ASSERT_TRUE(fs::exists(cltr));
  int records = 0, members = 0, unobserved = 0;
  for (const std::string& line : exchange_test::File_Lines(cltr)) {
    const std::vector<std::string> w = exchange_test::Words(line);
    if (w.size() == 10 && w[0] != "!" && !(w[0] == "0" && w[1] == "0" && w[2] == "0")) {
      ++records;
      if (std::stod(w[3]) < 0.0) ++members;
      if (std::stod(w[3]) == 0.0 && std::stod(w[4]) == 0.0) ++unobserved;
    }
  }
  ASSERT_GT(records, 100);
  ASSERT_GT(members, 0);
  // Only reflections inside the measured range are listed: none is without intensity and sigma.
  EXPECT_EQ(unobserved, 0);
  tarnvale::testing::Run_Files files;
  tarnvale::testing::Make_Small_Run(1, 300, 500, 20);
  tarnvale::PCR.Nph = 1;
  tarnvale::testing::Set_Phase_Symmetry(1, "P n m a", 5.4423f, 7.6401f, 5.3796f, 90.0f, 90.0f, 90.0f);
  tarnvale::PCR_Phases[1].Irf[1] = 4;
  tarnvale::PCR_Phases[1].Rmub[1] = 0.0f;
  tarnvale::PCR_Phases[1].Jtyp[1] = 0;  // X-ray data, as in the run
  tarnvale::Set_Screen_Line_Writer([](std::string_view) {});
  tarnvale::Data_File(1) = (dir / "pnma_x_cltr").string();
  ASSERT_EQ(tarnvale::Read_Integrated_Intensities(1, 1), tarnvale::Read_Status::Done);
  const tarnvale::Integrated_Data_Type& d = tarnvale::Integrated_Data[1][1];
  EXPECT_EQ(d.iPow, 2);
  ASSERT_EQ(d.Nref, records);
  // Every group of negative entries is closed by an entry that carries the cluster's intensity.
  const int top = tarnvale::Run_Dimensions.MaxREFLX;
  int read_members = 0;
  for (int i = 0; i < d.Nref; ++i) {
    const float f = tarnvale::Refl_Arrays.FOBS(top - i, 1);
    if (f < 0.0f) ++read_members;
  }
  EXPECT_EQ(read_members, members);
  EXPECT_GE(tarnvale::Refl_Arrays.FOBS(top - d.Nref + 1, 1), 0.0f);
  fs::remove_all(dir);
}

// The global and pattern lines of the shipped magnetic example, for one phase of a calculated
// pattern, with CIF outputs.
std::string Magnetic_Pattern_Head() {
  std::istringstream example(e2e::Read(e2e::Examples_Folder() / "mag_mnx.pcr"));
  std::string pcr, line;
  for (int n = 1; n <= 21 && std::getline(example, line); ++n) {
    // One phase; Rpa -1 for the CIF outputs.
    if (n == 3) line = "   3   5   1   0   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0";
    if (n == 6) line = "   0   2   1   0   2   0   4   0   0   1   0  -1   0   4   0   0   0";
    pcr += line + "\n";
  }
  return pcr;
}

// A Cmca phase described by a magnetic space group, its fourth operator as given. Occ is m/M of a
// full site: Mn on a site of 4 of the 16 operators, O on one of 8.
std::string Magnetic_Group_Control(const std::string& fourth_operator = "4 x,-y,-z -mx,my,mz") {
  std::string pcr = Magnetic_Pattern_Head();
  pcr +=
      "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
      "!-------------------------------------------------------------------------------\n"
      "MnO magnetic group\n"
      "!\n"
      "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
      "   2   0   0 0.0 0.0 1.0  10   0   2   0   0       100.000   0   5   0\n"
      "!\n"
      "P_Cmca  number:  64.480  <--Magnetic Space Group\n"
      "Transform to standard: a,b,c;0,0,0   <-- basis\n"
      "Parent Space Group: Cmca  IT_number:   64\n"
      "Transform from Parent: a,b,c;0,0,0\n"
      "!Nsym Cen N_Clat N_Ant\n"
      "4 2 1 0\n"
      "Centring vectors\n"
      "0.5 0.5 0.0\n"
      "! Symmetry operators\n"
      "1 x,y,z mx,my,mz\n"
      "2 -x,-y+1/2,z+1/2 -mx,-my,mz\n"
      "3 -x,y+1/2,-z+1/2 mx,-my,mz\n" +
      fourth_operator +
      "\n"
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Mn     MMN2      1  0   0.00000   0.00000   0.00000   0.50000   0.25000    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "    3.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "       0.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "O      O         0  0   0.25000   0.25000   0.25000   0.70000   0.50000    0    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "!-------> Profile Parameters for Pattern #  1\n"
      "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
      "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
      "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
      "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
      "   0.050000  -0.050000   0.050000   0.000000   0.000000   0.000000   0.000000    0\n"
      "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
      "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
      "   5.000000   6.000000   7.000000  90.000000  90.000000  90.000000\n"
      "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
      "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
      "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
      "     0.00     0.00     0.00     0.00     0.00     0.00\n"
      "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
      "   10.000     120.000       1\n";
  return pcr;
}

// A phase described by a magnetic space group, in a calculated neutron pattern (the shipped
// magnetic example's pattern block): its magnetic CIF reads back with the group, cell, atoms and
// moments, parses in gemmi, and its VESTA file opens it.
TEST(Magnetic_Group_Run, MagneticCifAndItsVestaFile) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_mcif_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const std::string pcr = Magnetic_Group_Control();
  e2e::Write(dir / "mag.pcr", pcr);
  ASSERT_EQ(e2e::Run_Tarncon(dir, {"mag"}), 0) << e2e::Read(dir / "screen.txt");
  ASSERT_TRUE(fs::exists(dir / "mag1.mcif"));

  quellix::metrics::Cell_Type cell;
  quellix::magnetic::Magnetic_Space_Group_Type group;
  quellix::atoms::Mag_Atom_List_Type atoms;
  quellix::magnetic::Reset_Error_Magnetic();
  quellix::magnetic::Read_Magnetic_CIF((dir / "mag1.mcif").string(), cell, group, atoms);
  ASSERT_FALSE(quellix::magnetic::Err_Magnetic) << quellix::magnetic::Err_Magnetic_Mess;
  EXPECT_EQ(group.BNS_Symbol, "P_Cmca");
  EXPECT_EQ(group.Multip, 16);
  EXPECT_NEAR(cell.Lengths[0], 5.0f, 1e-4);
  EXPECT_NEAR(cell.Lengths[1], 6.0f, 1e-4);
  EXPECT_NEAR(cell.Lengths[2], 7.0f, 1e-4);
  ASSERT_EQ(atoms.Natoms, 2);
  EXPECT_EQ(atoms.Atom[0].Label, "Mn");
  EXPECT_EQ(atoms.Atom[1].Label, "O");
  EXPECT_NEAR(atoms.Atom[1].X[2], 0.25f, 1e-5);
  EXPECT_NEAR(atoms.Atom[0].Rk[0][0], 3.0f, 1e-4);
  EXPECT_NEAR(atoms.Atom[0].Rk[0][2], 0.0f, 1e-4);

  // gemmi reads the same file as CIF.
  std::vector<std::string> facts;
  const bool gemmi = exchange_test::Run_Python(
      {"-c",
       "import sys, gemmi\n"
       "b = gemmi.cif.read(sys.argv[1]).sole_block()\n"
       "print(b.find_value('_space_group_magn.name_BNS'), len(b.find_loop('_atom_site_moment.label')))\n",
       (dir / "mag1.mcif").string()},
      dir / "gemmi.txt", facts);
  if (gemmi) {
    ASSERT_EQ(facts.size(), 1u);
    EXPECT_EQ(facts[0], "\"P_Cmca\" 1");
  }

  // The block is named after the code; the group's setting is given by the current dictionary's
  // transformation, without the control file's remark after it; pymatgen, which renames older
  // data names with a warning, reads the file without one.
  const std::vector<std::string> mcif = exchange_test::File_Lines(dir / "mag1.mcif");
  auto has = [&](const std::string& l) { return std::find(mcif.begin(), mcif.end(), l) != mcif.end(); };
  EXPECT_TRUE(has("data_mag"));
  EXPECT_TRUE(has("_space_group_magn.transform_BNS_Pp_abc  'a,b,c;0,0,0'"));
  EXPECT_TRUE(has("_parent_space_group.child_transform_Pp_abc  'a,b,c;0,0,0'"));
  EXPECT_TRUE(has("_space_group_magn.number_BNS  64.480"));
  for (const std::string& l : mcif) {
    EXPECT_EQ(l.find("<--"), std::string::npos) << l;
    EXPECT_EQ(l.find("_magnetic_space_group"), std::string::npos) << l;
  }
  std::vector<std::string> read;
  const bool pymatgen = exchange_test::Run_Python(
      {std::string(TARNVALE_TEST_DATA) + "/../../scripts/oracles/check_mcif_pymatgen.py", (dir / "mag1.mcif").string()},
      dir / "pymatgen.txt", read);
  // pymatgen (python3-pymatgen) reads the file; what it cannot read fails the test.
  ASSERT_TRUE(pymatgen) << (read.empty() ? std::string("no output") : read.front());
  ASSERT_GE(read.size(), 2u);
  EXPECT_EQ(read[0], "warnings 0") << read[1];
  // Mn on 4a of Cmca: four sites (two with the centring), each carrying the moment of 3 along a.
  int mn = 0;
  for (const std::string& l : read) {
    std::istringstream in(l);
    std::string kind, element;
    double x[3] = {}, m[3] = {};
    in >> kind >> element >> x[0] >> x[1] >> x[2] >> m[0] >> m[1] >> m[2];
    double occupancy = 0;
    in >> occupancy;
    if (kind != "site") continue;
    EXPECT_NEAR(occupancy, 1.0, 1e-5) << l;
    if (element != "Mn") continue;
    ++mn;
    EXPECT_NEAR(std::abs(m[0]), 3.0, 1e-4) << l;
    EXPECT_NEAR(std::hypot(m[1], m[2]), 0.0, 1e-4) << l;
  }
  EXPECT_EQ(mn, 4);

  const std::vector<std::string> vesta = exchange_test::File_Lines(dir / "mag1.vesta");
  ASSERT_GE(vesta.size(), 9u);
  EXPECT_EQ(vesta[5], "  MnO magnetic group");
  EXPECT_EQ(vesta[8], "mag1.mcif");
  fs::remove_all(dir);
}

// Operators that are not a group (the fourth with the wrong time reversal, so the product of the
// second and third is missing) are refused, naming that product; the run writes no results.
TEST(Magnetic_Group_Run, OperatorsThatAreNotAGroupAreRefused) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_mgroup_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  e2e::Write(dir / "mag.pcr", Magnetic_Group_Control("4 x,-y,-z mx,-my,-mz"));
  EXPECT_NE(e2e::Run_Tarncon(dir, {"mag"}), 0);
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find("The magnetic operators of phase 1 are not a group: the product of operators 2 and 3, "
                        "x,-y,-z -u,v,w, is not among them"),
            std::string::npos)
      << screen;
  EXPECT_FALSE(fs::exists(dir / "mag1.mcif"));
  fs::remove_all(dir);
}

// A propagation-vector phase of A-type LaMnO3 (k = 0, Pnma operators with their moment matrices):
// with the nuclear group generating the reflections, the magnetic reflections that its glides and
// screws forbid (among them 010) are lost and the run says how many; with P m m m, which has the
// same lattice and Laue class, none are and it says nothing.
TEST(Magnetic_K_Run, GenerationGroupThatDropsMagneticReflectionsIsNamed) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_mgen_" + std::to_string(::getpid()));
  auto control = [](const std::string& group) {
    return Magnetic_Pattern_Head() +
           "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     0.00\n"
           "!-------------------------------------------------------------------------------\n"
           "LaMnO3 A-type\n"
           "!\n"
           "!Nat Dis Ang Pr1 Pr2 Pr3 Jbt Irf Isy Str Furth       ATZ    Nvk Npr More\n"
           "   1   0   0 0.0 0.0 1.0   1   0  -1   0   0       100.000   1   5   0\n"
           "!\n" +
           group +
           "                <--Space group symbol for hkl generation\n"
           "!Nsym Cen Laue MagMat\n"
           "   4   2   3   1\n"
           "SYMM x,y,z\n"
           "MSYM u,v,w,0.0\n"
           "SYMM -x+1/2,y+1/2,z+1/2\n"
           "MSYM -u,v,w,0.0\n"
           "SYMM x,-y+1/2,z\n"
           "MSYM -u,v,-w,0.0\n"
           "SYMM -x+1/2,-y,z+1/2\n"
           "MSYM u,v,-w,0.0\n"
           "!Atom   Typ  Mag Vek    X      Y      Z       Biso    Occ      Rx      Ry      Rz\n"
           "!     Ix     Iy     Iz    beta11  beta22  beta33    MagPh\n"
           "Mn     MMN3   1  0  0.00000 0.00000 0.50000 0.40000 0.50000   3.500   0.000   0.000\n"
           "                  0.00    0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
           "  0.000   0.000   0.000   0.000   0.000   0.000  0.00000\n"
           "   0.00    0.00    0.00    0.00    0.00    0.00    0.00\n"
           "!-------> Profile Parameters for Pattern #  1\n"
           "!  Scale        Shape1      Bov      Str1      Str2      Str3   Strain-Model\n"
           "  1.0000       0.00000   0.00000   0.00000   0.00000   0.00000       0\n"
           "     0.00000     0.000     0.000     0.000     0.000     0.000\n"
           "!       U         V          W           X          Y        GauSiz   LorSiz Size-Model\n"
           "   0.050000  -0.050000   0.050000   0.000000   0.000000   0.000000   0.000000    0\n"
           "      0.000      0.000      0.000      0.000      0.000      0.000      0.000\n"
           "!     a          b         c        alpha      beta       gamma      #Cell Info\n"
           "   5.732700   7.673810   5.535440  90.000000  90.000000  90.000000\n"
           "    0.00000    0.00000    0.00000    0.00000    0.00000    0.00000\n"
           "!  Pref1    Pref2      Asy1     Asy2     Asy3     Asy4\n"
           "  0.00000  0.00000  0.00000  0.00000  0.00000  0.00000\n"
           "     0.00     0.00     0.00     0.00     0.00     0.00\n"
           "!Propagation vectors:\n"
           "   0.0000000   0.0000000   0.0000000          Propagation Vector  1\n"
           "    0.000000    0.000000    0.000000\n"
           "!  2Th1/TOF1    2Th2/TOF2  Pattern to plot\n"
           "   10.000     120.000       1\n";
  };
  struct Case {
    const char* group;
    bool warns;
  };
  for (const Case& c : {Case{"P n m a", true}, Case{"P m m m", false}}) {
    SCOPED_TRACE(c.group);
    fs::remove_all(dir);
    fs::create_directories(dir);
    e2e::Write(dir / "mag.pcr", control(c.group));
    ASSERT_EQ(e2e::Run_Tarncon(dir, {"mag"}), 0) << e2e::Read(dir / "screen.txt");
    const std::string screen = e2e::Read(dir / "screen.txt");
    const std::string lead = " => Warning: phase 1: the group \"P n m a\" that generates its reflections excludes ";
    const std::size_t at = screen.find(lead);
    EXPECT_EQ(at != std::string::npos, c.warns) << screen;
    if (at == std::string::npos) continue;
    const int count = std::atoi(screen.c_str() + at + lead.size());
    EXPECT_GT(count, 0);
    EXPECT_NE(screen.find("give a group of its lattice without glide or screw conditions (P m m m)", at),
              std::string::npos);
    EXPECT_NE(e2e::Read(dir / "mag.out").find(lead + std::to_string(count)), std::string::npos);
  }
  fs::remove_all(dir);
}

}  // namespace
