// The bond-valence program: its command line and instructions, the charge check, the listings of
// bond distributions and polyhedra, the VESTA file, and runs as a process on structure files
// whose bond-valence sums pymatgen computed (scripts/examples/make_draskel_example.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

#include "../../common/temp_path.h"
#include "../../common/tool_process.h"
#include "bondvalence/bv_pair_tables.h"
#include "draskel.h"
#include "geometry/coordination.h"
#include "structures/structure_dispatch.h"
#include "system/units.h"

namespace {

namespace fs = std::filesystem;
namespace dk = draskel;
namespace bv = quellix::bondvalence;
namespace sys = quellix::system;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

const fs::path Examples = fs::path(TARNVALE_SOURCE_DIR) / "docs/examples/draskel";
const fs::path Reference = fs::path(TARNVALE_SOURCE_DIR) / "tests/data/draskel/bvs_pymatgen.txt";

TEST(DraskelStart, CodeFromTheArgument) {
  EXPECT_EQ(dk::Code_From_Argument("abc.xtd"), "abc");
  EXPECT_EQ(dk::Code_From_Argument("abc.cif"), "abc");
  EXPECT_EQ(dk::Code_From_Argument("abc.XTD"), "abc.XTD");
  EXPECT_EQ(dk::Code_From_Argument("abc"), "abc");
}

TEST(DraskelStart, InstructionKeywordsAndTheirDefaults) {
  dk::Options = dk::Draskel_Options{};
  std::vector<std::string> lines = {"Title of the structure",
                                    "TITL my own title",
                                    "DMAX 2.8 1.2",
                                    "restda x",
                                    "TOL 0",
                                    "distances",
                                    "RESTR_FILE my.rst",
                                    "OUTMAP DADI",
                                    "PERCOLATION 2.5",
                                    "MAP 40 40 40 Li+1 5.0",
                                    "VDIST",
                                    "BVELPAR Li+1 O-2 6 1.17 0.98 1.9 2.0",
                                    "BVELPAR Na+1 O-2 6 1.17 0.98 1.9 2.0",
                                    "ORX_CMD Conn Ti O 0 2.5"};
  dk::Read_Instructions(lines);
  const auto& o = dk::Options;
  EXPECT_EQ(o.title.substr(0, 12), "MY OWN TITLE");
  EXPECT_FLOAT_EQ(o.dmax, 2.8f);
  EXPECT_FLOAT_EQ(o.dangl, 1.2f);
  EXPECT_FLOAT_EQ(o.rdmax, 2.5f);
  EXPECT_FLOAT_EQ(o.ramin, 45.0f);
  EXPECT_FLOAT_EQ(o.radius_tolerance, 30.0f);
  EXPECT_TRUE(o.list_distances);
  EXPECT_TRUE(o.restraints_file_given);
  EXPECT_EQ(o.restraints_file, "my.rst");
  EXPECT_TRUE(o.write_restraints);
  EXPECT_TRUE(o.out_map && o.dadi);
  EXPECT_TRUE(o.percolation);
  EXPECT_FLOAT_EQ(o.percolation_emax, 2.5f);
  EXPECT_TRUE(o.bvs_map);
  EXPECT_EQ(o.grid, (std::array<int, 3>{40, 40, 40}));
  EXPECT_EQ(o.test_species, "LI+1");
  EXPECT_EQ(o.test_symbol, "LI");
  EXPECT_FLOAT_EQ(o.test_charge, 1.0f);
  EXPECT_FLOAT_EQ(o.drmax, 5.0f);
  EXPECT_FLOAT_EQ(o.delta, 0.0f);
  EXPECT_TRUE(o.vdist);
  EXPECT_FALSE(o.user_bv_parameters);
  ASSERT_EQ(o.bvelpar_lines.size(), 2u);
  EXPECT_EQ(o.bvelpar_lines[1].substr(0, 12), "NA+1 O-2 6 1");
  ASSERT_EQ(o.orx_commands.size(), 1u);
  EXPECT_EQ(o.orx_commands[0].substr(0, 15), "Conn Ti O 0 2.5");

  // A BVEL line with nothing readable, an anion test species, and more than 15 lines of a list.
  dk::Options = dk::Draskel_Options{};
  std::vector<std::string> more = {"BVEL", "TOL 12.5"};
  for (int i = 0; i < 17; ++i) more.push_back("BVPAR Ti+4 O-2 1.8" + std::to_string(i) + " 0.37");
  dk::Read_Instructions(more);
  EXPECT_TRUE(dk::Options.bvel_map);
  EXPECT_EQ(dk::Options.grid, (std::array<int, 3>{32, 32, 32}));
  EXPECT_EQ(dk::Options.test_species, "    ");
  EXPECT_FALSE(dk::Options.test_charge_given);
  EXPECT_FLOAT_EQ(dk::Options.drmax, 4.0f);
  EXPECT_FLOAT_EQ(dk::Options.radius_tolerance, 12.5f);
  EXPECT_EQ(dk::Options.bvpar_lines.size(), 15u);
  EXPECT_EQ(dk::Options.bvpar_lines[14].substr(0, 20), "TI+4 O-2 1.814 0.37 ");
  dk::Read_Map_Line("MAP 20 20 20 O-2 3.0 0.1");
  EXPECT_FLOAT_EQ(dk::Options.test_charge, -2.0f);
  EXPECT_FLOAT_EQ(dk::Options.delta, 0.1f);
}

TEST(DraskelCharges, ElectroNeutralityLines) {
  struct Case {
    std::vector<std::pair<float, float>> charge_occupancy;
    const char* line;  // nullptr: no charges
  } cases[] = {
      {{{2.0f, 0.5f}, {-1.0f, 1.0f}}, " => Electro-neutrality satisfied (q <= 0.1), total charge:     0.0000"},
      {{{2.1f, 1.0f}, {-2.0f, 1.0f}}, " => Electro-neutrality satisfied (q <= 0.1), total charge:     0.1000"},
      {{{2.1001f, 1.0f}, {-2.0f, 1.0f}},
       " => WARNING!! Electro-neutrality is not satisfied (q > 0.1), total charge:     0.1001"},
      {{{2.0f, 1.0f}, {0.0005f, 1.0f}}, nullptr},
  };
  const std::string path = quellix::testing_support::Unique_Temp_Path("draskel_charges");
  for (const auto& c : cases) {
    dk::Options = dk::Draskel_Options{};
    dk::Atoms = {};
    for (const auto& [q, occ] : c.charge_occupancy) {
      quellix::atoms::Atom_Type a;
      a.Charge = q;
      a.Occ = occ;
      dk::Atoms.Atom.push_back(a);
    }
    dk::Atoms.Natoms = static_cast<int>(dk::Atoms.Atom.size());
    ASSERT_EQ(sys::Open_Unit(dk::Listing_Unit, path, {sys::File_Status::Replace, sys::File_Action::Write}), 0);
    dk::Check_Charges();
    sys::Close_Unit(dk::Listing_Unit);
    const std::string text = Read_Text_File(path);
    if (c.line == nullptr) {
      EXPECT_FALSE(dk::Options.charges_given);
      EXPECT_EQ(text, "");
    } else {
      EXPECT_TRUE(dk::Options.charges_given);
      EXPECT_NE(text.find(c.line), std::string::npos) << text;
    }
  }
  fs::remove(path);
}

TEST(DraskelListings, BondDistancesGroupWithTheFirstOfEachGroup) {
  namespace geo = quellix::geometry;
  quellix::atoms::Atom_List_Type atoms;
  for (const char* symbol : {"Fe", "FE", "o"}) {
    quellix::atoms::Atom_Type a;
    a.Chem = symbol;
    atoms.Atom.push_back(a);
  }
  atoms.Natoms = 3;
  auto& c = geo::Coordination_Info;
  c.Atom_Count = 3;
  c.Max_Coordination = 3;
  c.Coordination_Number = {3, 0, 0};
  c.Neighbour_Atom = geo::Neighbour_Rows<int>(3, 3, 2);
  c.Neighbour_Distance = geo::Neighbour_Rows<float>(3, 3, 0.0f);
  c.Neighbour_Distance(0, 0) = 2.0012f;
  c.Neighbour_Distance(0, 1) = 2.0f;
  c.Neighbour_Distance(0, 2) = 2.0008f;
  const std::string path = quellix::testing_support::Unique_Temp_Path("draskel_bonds");
  ASSERT_EQ(sys::Open_Unit(44, path, {sys::File_Status::Replace, sys::File_Action::Write}), 0);
  dk::Write_Bond_Distributions(atoms, 3.2f, 44);
  sys::Close_Unit(44);
  const std::string text = Read_Text_File(path);
  // Fe and FE are one species; the pair is listed from both sides, each from its own atoms.
  EXPECT_NE(text.find("  {--- BONDS DISTRIBUTIONS (UP TO  3.200 ) ---}"), std::string::npos);
  EXPECT_NE(text.find(" Bond type: FE - O       Num:    3\n  Num. Bonds         Distance\n"
                      "     2                  2.0000\n     1                  2.0012\n"),
            std::string::npos)
      << text;
  // The O atom has no neighbours of its own: the O - FE list is empty and not written.
  EXPECT_EQ(text.find(" Bond type: O  - FE"), std::string::npos);
  fs::remove(path);
}

TEST(DraskelFiles, VestaFileFromTheViewerCommands) {
  dk::Options = dk::Draskel_Options{};
  dk::Options.code = "run";
  dk::Options.bvel_map = true;
  dk::Options.title = "ABCDEFGH title";
  dk::Options.orx_commands = {"CONN Ti O 0.0 2.5", "ConnLi O 0 2.2", "BOX -0.5 1.5 -0.5 1.5 -0.5 1.5", "POLYLi",
                              "box 0 1 0 1 0 1"};
  const auto lines = dk::Draskel_VESTA_Lines();
  ASSERT_GE(lines.size(), 25u);
  EXPECT_EQ(lines[0], "#VESTA_FORMAT_VERSION 3.1.9");
  EXPECT_EQ(lines[5], "  ABCDEFGH title");  // the whole title
  EXPECT_EQ(lines[8], "run_gen.cif");
  EXPECT_EQ(lines[11], "+1.000000E+000 run_bvel.pgrid");
  EXPECT_EQ(lines[14], " -0.5 1.5 -0.5 1.5 -0.5 1.5");
  EXPECT_EQ(lines[17], "  1         Ti O 0.0 2.5  0  1  0  0  1");
  EXPECT_EQ(lines[18], "  2  Li     O 0 2.2  0  1  1  0  1");
  EXPECT_EQ(lines[19], "  0 0 0 0");
  EXPECT_EQ(lines.back(), "POLYS  1");
  // More bonds than atoms are all kept.
  dk::Options.orx_commands.assign(12, "CONN Ti O 0 2");
  dk::Options.orx_commands.resize(12);
  EXPECT_EQ(dk::Draskel_VESTA_Lines().size(), 25u + 12u - 1u);
  dk::Options.orx_commands.clear();
  dk::Options.bvs_map = true;
  const auto plain = dk::Draskel_VESTA_Lines();
  EXPECT_EQ(plain[11], "+1.000000E+000 run_bvs.pgrid");
  EXPECT_EQ(plain[14], "    -0.1      1.1      -0.1      1.1      -0.1     1.1 ");
  EXPECT_EQ(plain[17], "  0 0 0 0");
  EXPECT_EQ(plain.back(), "POLYS  0");
}

// The summary rows: label and bond-valence sum (the third real after the coordination).
std::map<std::string, float> Summary_Sums(const std::string& text) {
  std::map<std::string, float> sums;
  std::istringstream in(text);
  std::string line;
  int row = 0;
  while (std::getline(in, line)) {
    if (++row < 4 || line.rfind(" =>", 0) == 0 || line.size() < 70) continue;
    std::string label = line.substr(4, 4);
    label.erase(label.find_last_not_of(' ') + 1);
    sums[label] = std::stof(line.substr(58, 12));
  }
  return sums;
}

struct Pymatgen_Atom {
  float bvs = 0;
  std::vector<float> distances;
};

std::map<std::string, std::map<std::string, Pymatgen_Atom>> Read_Reference() {
  std::map<std::string, std::map<std::string, Pymatgen_Atom>> out;
  std::ifstream in(Reference);
  std::string line, structure;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "structure") {
      words >> structure;
      continue;
    }
    Pymatgen_Atom a;
    int n = 0;
    words >> a.bvs >> n;
    a.distances.resize(n);
    for (float& d : a.distances) words >> d;
    out[structure][first] = a;
  }
  return out;
}

TEST(DraskelRun, BondValenceSumsAgreeWithPymatgen) {
  const auto reference = Read_Reference();
  ASSERT_EQ(reference.size(), 2u);
  // Keyword file with pymatgen's own parameters in BVPAR lines: its calculate_bv_sum values.
  {
    const fs::path dir = Fresh_Tool_Folder("draskel", "rutile");
    fs::copy_file(Examples / "rutile.xtd", dir / "rutile.xtd");
    ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"rutile.xtd"}), 0);
    const auto sums = Summary_Sums(Read_Text_File(dir / "rutile_sum.bvs"));
    ASSERT_EQ(sums.size(), 2u);
    for (const auto& [label, atom] : reference.at("rutile")) EXPECT_NEAR(sums.at(label), atom.bvs, 0.0015) << label;
    const std::string screen = Read_Text_File(dir / "screen.txt");
    // The summary is shown on the console by copying the file.
    EXPECT_NE(screen.find("  Title: Summary of Bond-Valence calculations for file: rutile.xtd"), std::string::npos);
    EXPECT_NE(screen.find(" => Summary of BVS in File: rutile_sum.bvs"), std::string::npos);
    // The structure file written for the viewer reads back through the suite's CIF reader.
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type spg;
    quellix::atoms::Atom_List_Type atoms;
    quellix::structures::Read_Structure_File((dir / "rutile_gen.cif").string(), cell, spg, atoms, "CIF");
    EXPECT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
    EXPECT_EQ(atoms.Natoms, 2);
    EXPECT_NEAR(cell.Lengths[2], 2.9587f, 1e-4f);
  }
  // CIF: no instructions, the library's parameters summed over pymatgen's distances.
  {
    const fs::path dir = Fresh_Tool_Folder("draskel", "srtio3");
    fs::copy_file(Examples / "srtio3.cif", dir / "srtio3.cif");
    ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"srtio3"}), 0);
    const auto sums = Summary_Sums(Read_Text_File(dir / "srtio3_sum.bvs"));
    ASSERT_EQ(sums.size(), 3u);
    bv::BV_Atom_List_Type list;
    bv::Allocate_BV_Atom_List(3, list);
    const char* keys[3][2] = {{"Sr", "Sr2+"}, {"Ti", "Ti4+"}, {"O", "O2-"}};
    const float charges[3] = {2, 4, -2};
    for (int i = 0; i < 3; ++i) {
      list.Atom[i].Chem = keys[i][0];
      list.Atom[i].Sfac_Symbol = keys[i][1];
      list.Atom[i].Charge = charges[i];
      list.Atom[i].Occ = 1;
    }
    bv::Reset_BV_Error();
    bv::Set_BV_Species_List(list);
    bv::Set_BV_Table(list);
    ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
    const auto& t = bv::BV_Parameter_Tables;
    auto species = [&](int i) { return list.Atom[i].Aux_Index[0]; };
    const int oxygen = species(2);
    const std::map<std::string, int> index = {{"Sr1", 0}, {"Ti1", 1}};
    for (const auto& [label, atom] : reference.at("srtio3")) {
      float expected = 0;
      for (float d : atom.distances) {
        // O's neighbours: two Ti at the short distance, four Sr at the long one.
        const int cation = label == "O1" ? (d < 2.3f ? species(1) : species(0)) : species(index.at(label));
        expected += std::exp((t.BV_D0(cation, oxygen) - d) / t.BV_B(cation, oxygen));
      }
      EXPECT_NEAR(sums.at(label), expected, 0.0015) << label;
    }
    // The structure converted to a keyword file reads back through the suite's reader.
    const std::string screen = Read_Text_File(dir / "screen.txt");
    EXPECT_NE(screen.find(" => A XTD-file has been generated from CIF -> XTD_file.xtd"), std::string::npos);
    EXPECT_EQ(screen.find("Title: Summary of Bond-Valence"), std::string::npos);  // not shown for a CIF
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type spg;
    quellix::atoms::Atom_List_Type atoms;
    quellix::structures::Read_Structure_File((dir / "XTD_file.xtd").string(), cell, spg, atoms);
    EXPECT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
    EXPECT_EQ(atoms.Natoms, 3);
    EXPECT_FALSE(fs::exists(dir / "srtio3_gen.cif"));
  }
}

// The sums are those of the structure wherever its sites are written (a site given at y = 3.5 or
// 4.5 for 0.5 once lost neighbours, or all of them), with a plus sign before a number, and each
// neighbour weighs by its own occupancy: with Sr half present, Ti keeps its sum and O loses half
// of its Sr bonds (scaled to the first atom, Sr, taken as full, every sum came out doubled). The
// expected sums are the library's parameters over pymatgen's distances, weighted so.
TEST(DraskelRun, SumsOfSitesWrittenAnywhereAndPartlyOccupied) {
  const auto reference = Read_Reference().at("srtio3");
  bv::BV_Atom_List_Type list;
  bv::Allocate_BV_Atom_List(3, list);
  const char* keys[3][2] = {{"Sr", "Sr2+"}, {"Ti", "Ti4+"}, {"O", "O2-"}};
  const float charges[3] = {2, 4, -2};
  for (int i = 0; i < 3; ++i) {
    list.Atom[i].Chem = keys[i][0];
    list.Atom[i].Sfac_Symbol = keys[i][1];
    list.Atom[i].Charge = charges[i];
    list.Atom[i].Occ = 1;
  }
  bv::Reset_BV_Error();
  bv::Set_BV_Species_List(list);
  bv::Set_BV_Table(list);
  ASSERT_FALSE(bv::BV_Error) << bv::BV_Error_Message;
  const auto& t = bv::BV_Parameter_Tables;
  const int sr = list.Atom[0].Aux_Index[0], ti = list.Atom[1].Aux_Index[0], o = list.Atom[2].Aux_Index[0];
  const auto expected = [&](float sr_occupancy) {
    std::map<std::string, float> sums;
    for (const auto& [label, atom] : reference)
      for (float d : atom.distances) {
        const int cation = label == "Sr1" ? sr : label == "Ti1" ? ti : (d < 2.3f ? ti : sr);
        const float weight = label == "O1" && cation == sr ? sr_occupancy : 1.0f;
        sums[label] += weight * std::exp((t.BV_D0(cation, o) - d) / t.BV_B(cation, o));
      }
    return sums;
  };
  struct Case {
    std::string from, to;
    float sr_occupancy;
  };
  const std::vector<Case> cases = {
      {"Sr1 Sr2+ 0.50000 0.50000", "Sr1 Sr2+ 0.50000 3.50000", 1.0f},
      {"Sr1 Sr2+ 0.50000 0.50000 0.50000", "Sr1 Sr2+ 0.50000 4.50000 -2.50000", 1.0f},
      {"_cell_length_b 3.905", "_cell_length_b +3.905", 1.0f},
      {"Sr1 Sr2+ 0.50000 0.50000 0.50000 1.0", "Sr1 Sr2+ 0.50000 0.50000 0.50000 0.5", 0.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const fs::path dir = Fresh_Tool_Folder("draskel", "anywhere");
    std::string text = Read_Text_File(Examples / "srtio3.cif");
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    std::ofstream(dir / "s.cif") << text;
    ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"s"}), 0);
    const auto sums = Summary_Sums(Read_Text_File(dir / "s_sum.bvs"));
    ASSERT_EQ(sums.size(), 3u);
    for (const auto& [label, value] : expected(c.sr_occupancy)) EXPECT_NEAR(sums.at(label), value, 0.0015) << label;
  }
}

// A pair the built-in table holds no parameters for is said on the screen, not only as a d0 of 0
// in the listing's pair table; parameters given with BVPAR leave nothing to say.
TEST(DraskelRun, APairWithoutParametersIsSaidOnTheScreen) {
  const std::string structure =
      "TITLE telluride\nCELL 6 6 6 90 90 90\nSPGR P m -3 m\n"
      "ATOM Ti1 Ti4+ 0 0 0 0.5 0.02083\nATOM Te1 Te2- 0.5 0 0 0.5 0.0625\nDMAX 3.2\n";
  const std::string warning =
      " => Warning: no bond-valence parameters for TI+4-TE-2: their bonds are summed with d0 = 0 (give the pairs "
      "with BVPAR)";
  for (const bool given : {false, true}) {
    SCOPED_TRACE(given);
    const fs::path dir = Fresh_Tool_Folder("draskel", "missing_pair");
    std::ofstream(dir / "m.xtd") << structure << (given ? "BVPAR Ti+4 Te-2 2.6 0.37\n" : "");
    ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"m"}), 0) << Read_Text_File(dir / "screen.txt");
    EXPECT_EQ(Read_Text_File(dir / "screen.txt").find(warning) != std::string::npos, !given);
    EXPECT_EQ(Read_Text_File(dir / "m.bvs").find(warning) != std::string::npos, !given);
  }
}

// Counts of the bond distributions beyond their fields are written whole: rock salt as 800 Na and
// 800 Cl in P 1 has 4800 Na-Cl bonds of one length, once listed as "***".
TEST(DraskelRun, BondCountsBeyondTheirFieldsAreWrittenWhole) {
  const fs::path dir = Fresh_Tool_Folder("draskel", "many_bonds");
  std::ofstream out(dir / "rs.xtd");
  out << "TITLE rock salt in P 1, 10 x 10 x 2 cells\nCELL 56.4 56.4 11.28 90 90 90\nSPGR P 1\n";
  const float corners[4][3] = {{0, 0, 0}, {0.5f, 0.5f, 0}, {0.5f, 0, 0.5f}, {0, 0.5f, 0.5f}};
  int n = 0;
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j < 10; ++j)
      for (int k = 0; k < 2; ++k)
        for (const auto& c : corners) {
          ++n;
          out << "ATOM Na" << n << " Na1+ " << (i + c[0]) / 10 << ' ' << (j + c[1]) / 10 << ' ' << (k + c[2]) / 2
              << " 0.5 1.0\nATOM Cl" << n << " Cl1- " << (i + c[0] + 0.5f) / 10 << ' ' << (j + c[1]) / 10 << ' '
              << (k + c[2]) / 2 << " 0.5 1.0\n";
        }
  out << "DMAX 3.0\nVDIST\n";
  out.close();
  ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"rs"}), 0) << Read_Text_File(dir / "screen.txt");
  const std::string listing = Read_Text_File(dir / "rs.bvs");
  EXPECT_NE(listing.find(
                " Bond type: NA - CL      Num: 4800\n  Num. Bonds         Distance\n   4800                  2.8200"),
            std::string::npos)
      << listing.substr(listing.find(" Bond type:"), 300);
}

TEST(DraskelRun, FailuresEndWithAnErrorStatus) {
  const fs::path dir = Fresh_Tool_Folder("draskel", "failures");
  EXPECT_EQ(Run_Tool(dir, DRASKEL_EXE, {"missing"}), 1);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find(" File: missing.xtd (or .cif) does'nt exist!"), std::string::npos);
  // Two arguments: the stop waits for a line first.
  EXPECT_EQ(Run_Tool(dir, DRASKEL_EXE, {"missing", "wait"}, "\n"), 1);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find(" => Please, press <cr> to finish the program"), std::string::npos);
  // The code asked for: an empty answer ends the program; the end of the input gives no code, a
  // failure.
  EXPECT_EQ(Run_Tool(dir, DRASKEL_EXE, {}, "\n"), 0);
  EXPECT_EQ(Run_Tool(dir, DRASKEL_EXE, {}, ""), 1);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find(" => No code given: the input ended at the prompt"),
            std::string::npos);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find(" => Code of the file xx.xtd(cif) (give xx): "), std::string::npos);
  // A map of a test species without a sign has no test ion charge: refused.
  std::string rutile = Read_Text_File(Examples / "rutile.xtd");
  std::ofstream(dir / "nosign.xtd") << rutile << "MAP 16 16 16 Li 4.0\n";
  EXPECT_EQ(Run_Tool(dir, DRASKEL_EXE, {"nosign"}), 1);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find("of the map has no charge"), std::string::npos);
  // An atom without charge: no sums, the message in the listing, a normal end.
  std::ofstream(dir / "nocharge.xtd") << "CELL 4 4 4 90 90 90\nSPGR P m -3 m\nATOM Na1 Na 0 0 0 0.5 1\n"
                                         "ATOM Cl1 Cl 0.5 0.5 0.5 0.5 1\n";
  EXPECT_EQ(Run_Tool(dir, DRASKEL_EXE, {"nocharge"}), 0);
  EXPECT_NE(Read_Text_File(dir / "nocharge.bvs")
                .find(" => Bond-Valence calculations imposible: ionic charges must be provided!"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir / "nocharge_sum.bvs"));
}

TEST(DraskelRun, PolyhedraOfThreeVerticesHaveNoDiscrepancyNaN) {
  const fs::path dir = Fresh_Tool_Folder("draskel", "triangle");
  // A cation with three anions 2 A away in a plane, in a large P1 cell.
  std::ofstream(dir / "tri.xtd") << "CELL 10 10 10 90 90 90\nSPGR P 1\nATOM B1 B3+ 0.5 0.5 0.5 0.5 1\n"
                                    "ATOM O1 O2- 0.7 0.5 0.5 0.5 1\nATOM O2 O2- 0.4 0.673205 0.5 0.5 1\n"
                                    "ATOM O3 O2- 0.4 0.326795 0.5 0.5 1\nDMAX 2.5\nVDIST\n";
  ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"tri"}), 0);
  const std::string listing = Read_Text_File(dir / "tri.bvs");
  EXPECT_NE(listing.find(" Coordination number:   3"), std::string::npos) << listing;
  EXPECT_NE(listing.find(" Volume   discrepancy factor (v%)  :      0.000"), std::string::npos);
  EXPECT_NE(listing.find(" Average distance from Centroid:  1.99999"), std::string::npos);
  EXPECT_EQ(listing.find("NaN"), std::string::npos);
  EXPECT_EQ(listing.find("nan"), std::string::npos);
  EXPECT_NE(listing.find(" Bond type: B  - O       Num:    3"), std::string::npos);
}

}  // namespace

namespace {

// Li in rutile: the open channels of the structure run along c only.
TEST(DraskelRun, EnergyLandscapeOfLithiumInRutilePercolatesAlongC) {
  const fs::path dir = Fresh_Tool_Folder("draskel", "bvel");
  std::ofstream(dir / "lirut.xtd") << Read_Text_File(Examples / "rutile.xtd")
                                   << "BVEL 16 16 24 Li+1 4.0 0.5\nPERCOLATION 2.0\nORX_CMD CONNTi O 0 2.1\n"
                                      "ORX_CMD POLYTi\n";
  ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"lirut"}), 0);
  const std::string listing = Read_Text_File(dir / "lirut.bvs");
  EXPECT_NE(listing.find("       Calculation of Bond-Valence Energy Landscape Map"), std::string::npos);
  EXPECT_NE(listing.find("    Percolation along a: No"), std::string::npos) << listing;
  EXPECT_NE(listing.find("    Percolation along b: No"), std::string::npos);
  const auto c = listing.find("    Percolation along c: Yes, Percolation energy: ");
  ASSERT_NE(c, std::string::npos);
  // The refined energy lies within the coarse step below the rough one.
  const float rough = std::stof(listing.substr(c + 49, 6));
  const auto fine = listing.find("Percolation energy above Emin: ", listing.find("Searching percolation between", c));
  ASSERT_NE(fine, std::string::npos);
  const auto last = listing.rfind("        Percolation energy above Emin: ");
  const float refined = std::stof(listing.substr(last + 39, 6));
  EXPECT_LE(refined, rough + 1e-3f);
  EXPECT_GT(refined, rough - 0.5f - 1e-3f);
  // The landscape's grid file reads back with its sizes; the VESTA file names it.
  quellix::densitymaps::Rho_Grid E;
  ASSERT_TRUE(dk::Read_Binary_Grid((dir / "lirut_bvel.pgrid").string(), 46, E));
  EXPECT_EQ(E.n1, 16);
  EXPECT_EQ(E.n3, 24);
  const std::string vesta = Read_Text_File(dir / "lirut_str.vesta");
  EXPECT_NE(vesta.find("+1.000000E+000 lirut_bvel.pgrid\n"), std::string::npos);
  EXPECT_NE(vesta.find("  1  Ti     O 0 2.1  0  1  1  0  1\n"), std::string::npos) << vesta;
  EXPECT_NE(vesta.find("POLYS  1"), std::string::npos);
}

}  // namespace

namespace {

TEST(DraskelRun, RestraintsFilesNamedOrByDefault) {
  const fs::path dir = Fresh_Tool_Folder("draskel", "restraints");
  const std::string rutile = Read_Text_File(Examples / "rutile.xtd");
  std::ofstream(dir / "named.xtd") << rutile << "RESTR_FILE my.rst\nRESTDA 2.2 60\n";
  ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"named"}), 0);
  EXPECT_NE(Read_Text_File(dir / "screen.txt").find(" my.rst   => rdmax,ramin: 2.200000 60.00000"), std::string::npos)
      << Read_Text_File(dir / "screen.txt");
  EXPECT_TRUE(fs::exists(dir / "my.rst"));
  EXPECT_FALSE(fs::exists(dir / "QXLM_Restraints.tpcr"));
  std::ofstream(dir / "plain.xtd") << rutile << "RESTR\n";
  ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"plain"}), 0);
  EXPECT_TRUE(fs::exists(dir / "QXLM_Restraints.tpcr"));
  // The distance listing is in the listing in both runs.
  EXPECT_NE(Read_Text_File(dir / "plain.bvs").find("Ti1"), std::string::npos);
}

}  // namespace

namespace {

TEST(DraskelRun, BondValenceSumMapWithItsVolumeLines) {
  const fs::path dir = Fresh_Tool_Folder("draskel", "bvsmap");
  std::ofstream(dir / "m.xtd") << Read_Text_File(Examples / "rutile.xtd") << "MAP 16 16 24 Li+1 4.0 0.3\n";
  ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"m"}), 0);
  const std::string listing = Read_Text_File(dir / "m.bvs");
  EXPECT_NE(listing.find("       Calculation of Bond-Valence Map with softBVS parameters"), std::string::npos);
  EXPECT_NE(listing.find(" => Global distance cutoff:    4.0000 angstroms"), std::string::npos);
  EXPECT_NE(listing.find(" => Delta (Output for valence +/- delta):    0.3000 valence units"), std::string::npos);
  EXPECT_NE(listing.find(" => Volume  fraction for ion mobility in the unit cell:"), std::string::npos);
  EXPECT_NE(listing.find(" => Bond Valence Map in File: m.map"), std::string::npos);
  EXPECT_TRUE(fs::exists(dir / "m.map"));
  quellix::densitymaps::Rho_Grid E;
  ASSERT_TRUE(dk::Read_Binary_Grid((dir / "m_bvs.pgrid").string(), 47, E));
  EXPECT_EQ(E.n2, 16);
  EXPECT_NE(Read_Text_File(dir / "m_str.vesta").find("+1.000000E+000 m_bvs.pgrid\n"), std::string::npos);
  // No summary is shown for a map run.
  EXPECT_EQ(Read_Text_File(dir / "screen.txt").find("Title: Summary of Bond-Valence"), std::string::npos);
}

}  // namespace

namespace {

// OUTMAP asks the energy landscape's text map as well; without it only the grid file is written.
TEST(DraskelRun, OutmapAddsTheTextMapOfTheLandscape) {
  const fs::path dir = Fresh_Tool_Folder("draskel", "outmap");
  const std::string rutile = Read_Text_File(Examples / "rutile.xtd");
  std::ofstream(dir / "with.xtd") << rutile << "BVEL 8 8 12 Li+1 4.0 0.5\nOUTMAP DADI\n";
  std::ofstream(dir / "without.xtd") << rutile << "BVEL 8 8 12 Li+1 4.0 0.5\n";
  ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"with"}), 0);
  ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"without"}), 0);
  EXPECT_EQ(Read_Text_File(dir / "with_bvel.map").substr(0, 43), "BVEL Map Calculations using Draskel Program");
  EXPECT_FALSE(fs::exists(dir / "without_bvel.map"));
  EXPECT_TRUE(fs::exists(dir / "without_bvel.pgrid"));
  // No PERCOLATION line: no estimate.
  EXPECT_EQ(Read_Text_File(dir / "without.bvs").find("Percolation along"), std::string::npos);
}

}  // namespace

namespace {

// The rutile example with one instruction line changed or added.
TEST(DraskelRun, InstructionNumbersThatCannotBeUsedStopTheRun) {
  struct Case {
    std::string from, to, message;
  };
  const std::string not_positive = " is not a positive finite number";
  const std::vector<Case> cases = {
      {"DMAX 2.50", "DMAX nan 0", "Instruction DMAX: the value          NaN" + not_positive},
      {"DMAX 2.50", "DMAX inf 0", "Instruction DMAX: the value     Infinity" + not_positive},
      {"DMAX 2.50", "DMAX 0 0", "Instruction DMAX: the value   0.0000    " + not_positive},
      {"DMAX 2.50", "DMAX 2.5 -1", "Instruction DMAX: the value  -1.0000     is not a finite number of zero or more"},
      // A distance alone on the line is read as well: one that is no distance is not taken as the default.
      {"DMAX 2.50", "DMAX nan", "Instruction DMAX: the value          NaN" + not_positive},
      {"DMAX 2.50", "DMAX -inf", "Instruction DMAX: the value    -Infinity" + not_positive},
      {"DMAX 2.50", "DMAX 2.5 x", "Instruction DMAX: the numbers cannot be read: DMAX 2.5 X"},
      {"DMAX 2.50", "DMAX 2.5\nTOL inf",
       "Instruction TOL: the value     Infinity is not a finite number of zero or more"},
      {"DMAX 2.50", "DMAX 2.5\nPERCOLATION -3", "Instruction PERCOLATION: the value  -3.0000    " + not_positive},
      {"DMAX 2.50", "DMAX 2.5\nMAP 16 16 16 Li+1 nan", "Instruction MAP: the value          NaN" + not_positive},
      {"DMAX 2.50", "DMAX 2.5\nBVEL 16 16 16 Li+1 4.0 inf",
       "Instruction BVEL: the value     Infinity is not a finite number of zero or more"},
      {"DMAX 2.50", "DMAX 2.5\nMAP 2147483648 10 10 O-2 4.0",
       "Instruction MAP: the numbers cannot be read: MAP 2147483648 10 10 O-2 4.0"},
      {"DMAX 2.50", "DMAX 2.5\nBVEL 16 16 x Li+1 4.0",
       "Instruction BVEL: the numbers cannot be read: BVEL 16 16 X LI+1 4.0"},
      {"DMAX 2.50", "DMAX 2.5\nMAP 0 16 16 Li+1 4.0",
       "Instruction MAP: a grid of 0 x 16 x 16 points (from 1 to 1000 along each axis)"},
      {"DMAX 2.50", "DMAX 2.5\nBVEL 1000 1000 1000 Li+1 4.0",
       "Instruction BVEL: a grid of 1000 x 1000 x 1000 points is more than the  2.0E+07 points a map may have"},
      // A '/' ends the numbers: "2.5/2 10" was a limit of 2.5 with no angle, "30/2" a tolerance
      // of 30 and "4.0/2" a radius of 4.
      {"DMAX 2.50", "DMAX 2.5/2 10", "Instruction DMAX: a '/' ends the numbers: DMAX 2.5/2 10"},
      {"DMAX 2.50", "DMAX 2.5\nTOL 30/2", "Instruction TOL: a '/' ends the numbers: TOL 30/2"},
      {"DMAX 2.50", "DMAX 2.5\nBVEL 8 8 8 Li+1 4.0/2",
       "Instruction BVEL: a '/' ends the numbers: BVEL 8 8 8 LI+1 4.0/2"},
      {"1.81438 0.31", "1e30 0.31",
       "Setting Table: Cation-Anion D0,b parameters must be positive finite numbers, D0 at most 10 angstroms: TI+4 O-2 1E30 0.31"},
      {"1.81438 0.31", "1.81438 0",
       "Setting Table: Cation-Anion D0,b parameters must be positive finite numbers, D0 at most 10 angstroms: TI+4 O-2 1.81438 0"},
  };
  const std::string rutile = Read_Text_File(Examples / "rutile.xtd");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const fs::path dir = Fresh_Tool_Folder("draskel", "refused");
    std::string text = rutile;
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    std::ofstream(dir / "r.xtd") << text;
    EXPECT_EQ(Run_Tool(dir, DRASKEL_EXE, {"r"}), 1);
    const std::string screen = Read_Text_File(dir / "screen.txt");
    EXPECT_NE(screen.find("    " + c.message), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => PROGRAM DRASKEL finished in error!"), std::string::npos);
    EXPECT_EQ(Read_Text_File(dir / "r.xtd"), text);
    EXPECT_FALSE(fs::exists(dir / "r_sum.bvs"));
  }
}

// Atom numbers no sum can take stop the reading of the structure, with the line named.
// Numbers of the structure beyond what the program can use: atoms, and cell edges, which size the
// grid of the distance search (an edge of 1e16 A once made its bin count leave the integers).
TEST(DraskelRun, AtomNumbersBeyondTheirBoundsStopTheReading) {
  struct Case {
    std::string file, from, to, message;
  };
  const std::vector<Case> cases = {
      {"rutile.xtd", "0.5 1.00000", "0.5 1e30",
       "Error reading Occupancy of atom:O1 (not a finite number within 1.0E+02) (line 5)"},
      {"rutile.xtd", "0.5 1.00000", "0.5 -2147483648",
       "Error reading Occupancy of atom:O1 (not a finite number within 1.0E+02) (line 5)"},
      {"rutile.xtd", "0.30480 0.30480 0.00000", "0.30480 1e30 0.00000",
       "Error reading Coordinates of atom:O1 (not a finite number within 1.0E+06) (line 5)"},
      {"rutile.xtd", "CELL 4.5937 4.5937", "CELL 4.5937 1e16",
       " Bad Cell Parameters... the cell edge b is not a length within 1.0E+06 angstroms (line 2)"},
      {"srtio3.cif", "_cell_length_a 3.905", "_cell_length_a 1e16",
       " => Invalid cell in the data block: the cell edge a is not a length within 1.0E+06 angstroms (line 3)"},
      {"srtio3.cif", "_cell_length_c 3.905", "_cell_length_c 1.1e6",
       " => Invalid cell in the data block: the cell edge c is not a length within 1.0E+06 angstroms (line 5)"},
      // A cell edge that is no number, is not given or is no positive length (once a = 1 A or a
      // volume of -145.8 and no distance, with status 0).
      {"srtio3.cif", "_cell_length_a 3.905", "_cell_length_a nan",
       " => Invalid cell in the data block: _cell_length_a of line 3 is not a number ('nan')"},
      {"srtio3.cif", "_cell_length_a 3.905\n", "",
       " => Invalid cell in the data block: the data block of line 1 has no _cell_length_a"},
      {"srtio3.cif", "_cell_length_a 3.905", "_cell_length_a -5",
       " => Invalid cell in the data block: the cell edge a of -5 angstroms is not a positive length (line 3)"},
      {"srtio3.cif", "O1 O2- 0.50000 0.00000", "O1 O2- 0.50000 ?",
       " Error reading atoms: _atom_site_fract_y of atom O1 at line 18 gives no coordinate ('?')"},
      // A cell of 1e-6 A: the distance search would take billions of images around each atom
      // (once it grew until the memory ran out); it is refused before it starts.
      {"srtio3.cif", "_cell_length_a 3.905", "_cell_length_a 1e-6",
       " => Distance search to 3.2000 A: 1.22E+10 images around each atom, more than the 2.1E+06 it may examine (a "
       "cell edge far too short for the distance)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to);
    const fs::path dir = Fresh_Tool_Folder("draskel", "atoms");
    std::string text = Read_Text_File(Examples / c.file);
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos);
    text.replace(at, c.from.size(), c.to);
    const std::string name = "r" + fs::path(c.file).extension().string();
    std::ofstream(dir / name) << text;
    EXPECT_EQ(Run_Tool(dir, DRASKEL_EXE, {"r"}), 1);
    const std::string screen = Read_Text_File(dir / "screen.txt");
    EXPECT_NE(screen.find("\n" + c.message + "\n"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" => PROGRAM DRASKEL finished in error!"), std::string::npos);
    EXPECT_EQ(Read_Text_File(dir / name), text);
    EXPECT_FALSE(fs::exists(dir / "r_sum.bvs"));
  }
}

// An operator loop that lists part of its group gives the listing of the whole group, distance
// for distance, and the reader counts the operators listed and those of the group.
TEST(DraskelRun, OperatorLoopOfPartOfItsGroupListsTheWholeGroup) {
  const std::string head =
      "data_hex\n_cell_length_a 5.0\n_cell_length_b 5.0\n_cell_length_c 5.6\n_cell_angle_alpha 90\n"
      "_cell_angle_beta 90\n_cell_angle_gamma 120\nloop_\n_symmetry_equiv_pos_as_xyz\n";
  const std::string atoms =
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\n_atom_site_occupancy\nMg1 Mg 0.1 0.2 0.15 1\nO1 O 0.4 0.1 0.25 1\n";
  // P 3 with the translation (1/3, 2/3, 1/2), whose multiples are six centrings; and every
  // operator they make.
  const std::string part = "x,y,z\n-y,x-y,z\nx+1/3,y+2/3,z+1/2\n";
  std::string whole;
  const char* centrings[6][3] = {{"", "", ""},     {"+1/3", "+2/3", "+1/2"}, {"+2/3", "+1/3", ""},
                                 {"", "", "+1/2"}, {"+1/3", "+2/3", ""},     {"+2/3", "+1/3", "+1/2"}};
  for (const auto& c : centrings)
    whole += std::string("x") + c[0] + ",y" + c[1] + ",z" + c[2] + "\n-y" + c[0] + ",x-y" + c[1] + ",z" + c[2] +
             "\n-x+y" + c[0] + ",-x" + c[1] + ",z" + c[2] + "\n";
  std::map<std::string, std::string> listings, screens;
  for (const auto& [name, loop] : {std::pair{"part", part}, std::pair{"whole", whole}}) {
    const fs::path dir = Fresh_Tool_Folder("draskel", name);
    std::ofstream(dir / "hex.cif") << head << loop << atoms;
    ASSERT_EQ(Run_Tool(dir, DRASKEL_EXE, {"hex"}, "", {}, true), 0);
    const std::string listing = Read_Text_File(dir / "hex.bvs");
    const std::size_t from = listing.find(" =>    General multiplicity:");
    ASSERT_NE(from, std::string::npos);
    listings[name] = listing.substr(from, listing.find(" => Normal End") - from);
    screens[name] = Read_Text_File(dir / "screen.txt");
  }
  EXPECT_NE(listings["part"].find(" =>    General multiplicity:  18\n"), std::string::npos) << listings["part"];
  // The count of generators differs, and nothing else.
  const auto without_generators = [](std::string text) {
    const std::size_t at = text.find(" =>  Generators (exc. -1&L):");
    return text.erase(at, text.find('\n', at) - at);
  };
  EXPECT_EQ(without_generators(listings["part"]), without_generators(listings["whole"]));
  EXPECT_NE(screens["part"].find("lists 3 of the 18 operators of its group"), std::string::npos) << screens["part"];
  EXPECT_EQ(screens["whole"].find(" lists "), std::string::npos) << screens["whole"];
}

}  // namespace
