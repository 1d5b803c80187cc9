// The CIF converter run as a process: structure files, alone or from a buffer file, become the
// phases of a control file that the refinement's reader reads back with the same cell, group and
// atoms; missing files stop it with a message, a non-zero status and no control file.
#include <gtest/gtest.h>

#ifdef FELVARIN_EXE
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "../common/temp_path.h"
#include "../common/tool_process.h"
#include "felvarin_input.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_reader.h"
#include "base/run_files.h"
#include "base/shell_state.h"
#include "strings/findfmt.h"
#include "system/units.h"

namespace fs = std::filesystem;

namespace {

struct Run_Result {
  int status = -1;
  std::string screen;
};

std::string Read_File(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

Run_Result Run_Felvarin(const std::vector<std::string>& args, const fs::path& dir) {
  const fs::path in = dir / "keyboard.in", out = dir / "screen.out";
  std::ofstream(in) << "\n";
  std::fflush(nullptr);
  std::vector<std::string> all{FELVARIN_EXE};
  all.insert(all.end(), args.begin(), args.end());
  const pid_t pid = fork();
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0 || !std::freopen(in.c_str(), "r", stdin) || !std::freopen(out.c_str(), "w", stdout))
      _exit(99);
    std::vector<char*> argv;
    for (const std::string& a : all) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(98);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  return {WIFEXITED(wstatus) ? WEXITSTATUS(wstatus) : -1, Read_File(out)};
}

struct Known_Atom {
  std::string label, type;
  float x, y, z, biso, occ;
  float pcr_occ;  // the occupancy of the control file: occ times site multiplicity over the group order
};

struct Known_Structure {
  std::string code, group;
  float a, b, c, alpha, beta, gamma;
  std::vector<Known_Atom> atoms;
};

// Isotropic structures given with U_iso, as a CIF.
std::string Cif_Text(const Known_Structure& s) {
  std::ostringstream t;
  t << "data_" << s.code << "\n_cell_length_a " << s.a << "\n_cell_length_b " << s.b << "\n_cell_length_c " << s.c
    << "\n_cell_angle_alpha " << s.alpha << "\n_cell_angle_beta " << s.beta << "\n_cell_angle_gamma " << s.gamma
    << "\n_symmetry_space_group_name_H-M '" << s.group << "'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
    << "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n_atom_site_U_iso_or_equiv\n_atom_site_occupancy\n";
  for (const Known_Atom& a : s.atoms)
    t << a.label << ' ' << a.type << ' ' << a.x << ' ' << a.y << ' ' << a.z << ' ' << a.biso / 78.956825f << ' '
      << a.occ << '\n';
  return t.str();
}

// The same structures as a keyword structure file with Biso; its reader keeps the occupancy given.
std::string Xtd_Text(const Known_Structure& s) {
  std::ostringstream t;
  t << "TITLE " << s.code << "\nCELL " << s.a << ' ' << s.b << ' ' << s.c << ' ' << s.alpha << ' ' << s.beta << ' '
    << s.gamma << "\nSPGR " << s.group << '\n';
  for (const Known_Atom& a : s.atoms)
    t << "ATOM " << a.label << ' ' << a.type << ' ' << a.x << ' ' << a.y << ' ' << a.z << ' ' << a.biso << ' ' << a.occ
      << '\n';
  return t.str();
}

const std::vector<Known_Structure> Structures = {
    {"nacl",
     "F m -3 m",
     5.6402f,
     5.6402f,
     5.6402f,
     90,
     90,
     90,
     {{"Na1", "Na", 0, 0, 0, 1.2f, 1, 4.0f / 192}, {"Cl1", "Cl", 0.5f, 0.5f, 0.5f, 0.9f, 1, 4.0f / 192}}},
    {"rutile",
     "P 42/m n m",
     4.5937f,
     4.5937f,
     2.9587f,
     90,
     90,
     90,
     {{"Ti1", "Ti", 0, 0, 0, 0.4f, 1, 2.0f / 16}, {"O1", "O", 0.3048f, 0.3048f, 0, 0.6f, 1, 4.0f / 16}}},
    {"mono",
     "P 1 21/c 1",
     5.1f,
     6.2f,
     7.3f,
     90,
     104.5f,
     90,
     {{"Fe1", "Fe", 0.1f, 0.2f, 0.3f, 0.5f, 0.5f, 0.5f}, {"S1", "S", 0.25f, 0.35f, 0.45f, 0.7f, 1, 1.0f}}},
};

class Felvarin : public ::testing::Test {
 protected:
  fs::path dir, previous;
  void SetUp() override {
    dir = quellix::testing_support::Unique_Temp_Path("felvarin", "");
    fs::create_directories(dir);
    previous = fs::current_path();
  }
  void TearDown() override {
    quellix::system::Close_All_Units();
    fs::current_path(previous);
    fs::remove_all(dir);
  }
  void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name, std::ios::binary) << text; }
  // Reads code.pcr of the directory through the refinement's reader.
  void Read_Back(const std::string& code) {
    fs::current_path(dir);
    ::unsetenv("TARNVALE");
    tarnvale::Run_Error = false;
    for (std::string& name : tarnvale::Shell_Files.Names) name.clear();
    for (std::string& ext : tarnvale::Shell_Files.Data_Extensions) ext.clear();
    tarnvale::Shell_Files.Names[1] = code;
    tarnvale::Data_File(1) = code;
    tarnvale::Open_Run_File(1);
    ASSERT_FALSE(tarnvale::Run_Error) << tarnvale::Run_Error_Message;
    const tarnvale::Step_Status status = tarnvale::Read_PCR_File();
    quellix::system::Close_Unit(1);
    EXPECT_EQ(status, tarnvale::Step_Status::Done);
    std::string messages;
    for (int i = 0; i < quellix::strings::FindFMT_Messages.Count; ++i)
      messages += quellix::strings::FindFMT_Messages.Lines[i] + "\n";
    EXPECT_EQ(quellix::strings::FindFMT_Error_Code, 0) << messages;
    fs::current_path(previous);
  }
  static void Expect_Phase(int ph, const Known_Structure& s, bool occupancy_as_given = false) {
    const tarnvale::PCR_Phase_Type& f = tarnvale::PCR_Phases[ph];
    const float cell[6] = {s.a, s.b, s.c, s.alpha, s.beta, s.gamma};
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(f.Cell_Pattern(k, 1), cell[k - 1], 1e-4f) << s.code << " cell " << k;
    EXPECT_EQ(f.Magnetic.SpG_Symbol, s.group) << s.code;
    ASSERT_EQ(f.Nat, static_cast<int>(s.atoms.size())) << s.code;
    const int offset = tarnvale::Atom_Offset(ph);
    for (int i = 1; i <= f.Nat; ++i) {
      const tarnvale::PCR_Atom_Type& a = tarnvale::PCR_Atoms[offset + i];
      const Known_Atom& k = s.atoms[i - 1];
      EXPECT_EQ(a.Atom, k.label);
      EXPECT_EQ(a.Typ, k.type);
      const float want[5] = {k.x, k.y, k.z, k.biso, occupancy_as_given ? k.occ : k.pcr_occ};
      for (int j = 1; j <= 5; ++j) EXPECT_NEAR(a.Atom_Par[j], want[j - 1], 2e-4f) << k.label << ' ' << j;
    }
  }
};

TEST_F(Felvarin, OneCifBecomesOnePhaseThatReadsBack) {
  for (const Known_Structure& s : Structures) {
    Write(s.code + ".cif", Cif_Text(s));
    const Run_Result r = Run_Felvarin({s.code + ".cif"}, dir);
    ASSERT_EQ(r.status, 0) << r.screen;
    ASSERT_TRUE(fs::exists(dir / (s.code + ".pcr"))) << r.screen;
    Read_Back(s.code);
    EXPECT_EQ(tarnvale::PCR.Nph, 1);
    EXPECT_EQ(tarnvale::PCR.Title, "COMM " + s.code);
    Expect_Phase(1, s);
  }
}

TEST_F(Felvarin, BufferOfThreeFilesGivesThreePhases) {
  std::string buffer;
  for (const Known_Structure& s : Structures) {
    Write(s.code + ".cif", Cif_Text(s));
    buffer += s.code + ".cif\n";
  }
  Write("three.buf", buffer);
  const Run_Result r = Run_Felvarin({"three.buf"}, dir);
  ASSERT_EQ(r.status, 0) << r.screen;
  Read_Back("three");
  ASSERT_EQ(tarnvale::PCR.Nph, 3);
  for (int ph = 1; ph <= 3; ++ph) Expect_Phase(ph, Structures[ph - 1]);
}

TEST_F(Felvarin, MissingFilesStopWithTheirNamesAndWriteNothing) {
  Write("nacl.cif", Cif_Text(Structures[0]));
  Write("gaps.buf", "nacl.cif\nabsent.cif\n");
  struct Case {
    std::vector<std::string> args;
    std::string name, output;
  };
  for (const Case& c :
       std::vector<Case>{{{"gone.cif"}, "gone.cif", "gone.pcr"}, {{"gaps.buf"}, "absent.cif", "gaps.pcr"}}) {
    const Run_Result r = Run_Felvarin(c.args, dir);
    EXPECT_NE(r.status, 0) << r.screen;
    EXPECT_NE(r.screen.find(c.name), std::string::npos) << r.screen;
    EXPECT_NE(r.screen.find(" => Press <enter> to finish "), std::string::npos) << r.screen;
    EXPECT_FALSE(fs::exists(dir / c.output));
  }
}

// Each pattern row of a command file becomes a pattern block with its data file, resolution file
// and job; every phase contributes to both.
TEST_F(Felvarin, CommandFileWithTwoPatternsGivesTwoPatternBlocks) {
  Write("nacl.cif", Cif_Text(Structures[0]));
  Write("rutile.cif", Cif_Text(Structures[1]));
  Write("phases.buf", "nacl.cif\nrutile.cif\n");
  Write("d1b.irf", "Constant-wavelength neutrons\nJOBT neut\n");
  Write("xray.irf", "Laboratory X-rays\nJOBT xrays\n");
  Write("p1.dat", "1\n");
  Write("p2.dat", "2\n");
  Write("two.felvar",
        "phases.buf\nNPATT  2\n"
        "!                        IRF-Type    JobType\n"
        "IRF_FILE: d1b.irf     1     1\n"
        "!                        Instrm     Integ. Int.\n"
        "DAT_FILE: p1.dat     3     0\n"
        "!                        IRF-Type    JobType\n"
        "IRF_FILE: xray.irf     2     0\n"
        "!                        Instrm     Integ. Int.\n"
        "DAT_FILE: p2.dat    10     1\n");
  const Run_Result r = Run_Felvarin({"-file", "two.felvar"}, dir);
  ASSERT_EQ(r.status, 0) << r.screen;
  fs::current_path(dir);
  felvarin::Request request;
  std::string error;
  ASSERT_TRUE(felvarin::Build_Request({"-file", "two.felvar"}, request, error)) << error;
  fs::current_path(previous);
  const std::string code = fs::path(request.Output_File).stem().string();
  ASSERT_TRUE(fs::exists(dir / (code + ".pcr"))) << code;
  Read_Back(code);
  ASSERT_EQ(tarnvale::PCR.NPATT, 2);
  ASSERT_EQ(tarnvale::PCR.Nph, 2);
  struct Row {
    int job, res, ins;
    bool integrated;
    std::string irf, data;
  };
  const Row rows[2] = {{1, 1, 3, false, "d1b.irf", "p1.dat"}, {0, 2, 10, true, "xray.irf", "p2.dat"}};
  for (int p = 1; p <= 2; ++p) {
    const Row& w = rows[p - 1];
    const tarnvale::PCR_Pattern_Type& pattern = tarnvale::PCR_Patterns[p];
    EXPECT_EQ(pattern.Job, w.job) << p;
    EXPECT_EQ(pattern.Res, w.res) << p;
    EXPECT_EQ(pattern.Ins, w.ins) << p;
    EXPECT_EQ(pattern.Int, w.integrated) << p;
    EXPECT_EQ(tarnvale::Resolution_File(p), w.irf) << p;
    EXPECT_EQ(tarnvale::Data_File(p) + tarnvale::Data_Ext(p), w.data) << p;
    for (int ph = 1; ph <= 2; ++ph) EXPECT_EQ(tarnvale::PCR_Phases[ph].Contrib[p], 1);
  }
  for (int ph = 1; ph <= 2; ++ph) Expect_Phase(ph, Structures[ph - 1]);
}

// A SHELX file with anisotropic atoms: N_t 2 with the betas as an independent oracle computed them
// (committed reference), and Biso 0, since the betas carry the whole displacement.
TEST_F(Felvarin, ShelxAnisotropicAtomsKeepTheirBetas) {
  const fs::path data = fs::path(TARNVALE_TEST_DATA) / "structures";
  fs::copy_file(data / "quartz_p3221.ins", dir / "quartz_p3221.ins");
  const Run_Result r = Run_Felvarin({"quartz_p3221.ins"}, dir);
  ASSERT_EQ(r.status, 0) << r.screen;
  Read_Back("quartz_p3221");
  const tarnvale::PCR_Phase_Type& f = tarnvale::PCR_Phases[1];
  const float cell[6] = {4.9134f, 4.9134f, 5.4052f, 90, 90, 120};
  for (int k = 1; k <= 6; ++k) EXPECT_NEAR(f.Cell_Pattern(k, 1), cell[k - 1], 1e-4f) << k;
  EXPECT_EQ(f.Magnetic.SpG_Symbol, "P 32 2 1");
  // The wavelength of the CELL instruction.
  EXPECT_FLOAT_EQ(tarnvale::PCR_Patterns[1].Lambda1, 0.71073f);
  EXPECT_FLOAT_EQ(tarnvale::PCR_Patterns[1].Lambda2, 0.71073f);
  ASSERT_EQ(f.Nat, 2);
  std::ifstream reference(data / "shelx_reference.txt");
  int checked = 0;
  for (std::string line; std::getline(reference, line);) {
    std::istringstream in(line);
    std::string file, label;
    double ueq = 0, beta[6] = {};
    if (!(in >> file >> label >> ueq) || file != "quartz_p3221.ins") continue;
    for (double& b : beta) in >> b;
    for (char& c : label) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int i = 1; i <= f.Nat; ++i) {
      const tarnvale::PCR_Atom_Type& a = tarnvale::PCR_Atoms[i];
      std::string upper = a.Atom;
      for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
      if (upper != label) continue;
      ++checked;
      EXPECT_EQ(a.N_t, 2) << label;
      EXPECT_GT(ueq, 0.0) << label;
      EXPECT_EQ(a.Atom_Par[4], 0.0f) << label;
      for (int k = 0; k < 6; ++k) EXPECT_NEAR(a.Atom_Par[13 + k], beta[k], 2e-5) << label << ' ' << k;
    }
  }
  EXPECT_EQ(checked, 2);
}

// Anisotropic atoms of a CIF next to an isotropic one: the control file, calculated as a neutron
// pattern, gives the structure factors that gemmi gives the CIF's model, at every
// sin(theta)/lambda (a Biso written beside the betas would count the displacement twice, and
// weaken the reflections at 0.6 per angstrom to a third).
TEST_F(Felvarin, AnisotropicAtomsGiveTheStructureFactorsOfTheirCif) {
  Write("mono.cif",
        "data_mono\n_cell_length_a 5.1\n_cell_length_b 6.2\n_cell_length_c 7.3\n_cell_angle_alpha 90\n"
        "_cell_angle_beta 104.5\n_cell_angle_gamma 90\n_symmetry_space_group_name_H-M 'P 1 21/c 1'\nloop_\n"
        "_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
        "_atom_site_U_iso_or_equiv\n_atom_site_adp_type\n_atom_site_occupancy\n"
        "Fe1 Fe 0.1 0.2 0.3 0.012 Uani 1\nS1 S 0.25 0.35 0.45 0.010 Uiso 1\nO1 O 0.4 0.1 0.15 0.02 Uani 1\n"
        "loop_\n_atom_site_aniso_label\n_atom_site_aniso_U_11\n_atom_site_aniso_U_22\n_atom_site_aniso_U_33\n"
        "_atom_site_aniso_U_12\n_atom_site_aniso_U_13\n_atom_site_aniso_U_23\n"
        "Fe1 0.010 0.015 0.012 0.002 0.003 -0.001\nO1 0.025 0.018 0.020 -0.004 0.006 0.003\n");
  const Run_Result r = Run_Felvarin({"mono.cif"}, dir);
  ASSERT_EQ(r.status, 0) << r.screen;
  // The written calculation, as a neutron pattern with its complex structure factors listed.
  std::string pcr = Read_File(dir / "mono.pcr");
  const auto replace = [&](const std::string& from, const std::string& to) {
    const std::size_t at = pcr.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    pcr.replace(at, from.size(), to);
  };
  replace("\n   2   7   1   0", "\n   3   7   1   0");
  replace("\n   0   0   1   0   1   0   0   0   0   1   0   0   0   0   0   0   0",
          "\n   0   0   1   0   1   0   0   0   0   1   0   0   0   3   0   0   0");
  Write("mono.pcr", pcr);
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir, TARNCON_EXE, {"mono"}, "", {"TARNVALE"}), 0)
      << Read_File(dir / "screen.txt");
  const fs::path out = dir / "gemmi.txt";
  const pid_t pid = fork();
  if (pid == 0) {
    if (!std::freopen(out.c_str(), "w", stdout)) _exit(99);
    const std::string script = std::string(TARNVALE_TEST_DATA) + "/../../scripts/oracles/check_neutron_sf_gemmi.py";
    const std::string cif = (dir / "mono.cif").string(), hkl = (dir / "mono.hkl").string();
    execl("/usr/bin/python3", "/usr/bin/python3", script.c_str(), cif.c_str(), hkl.c_str(),
          static_cast<char*>(nullptr));
    _exit(98);
  }
  int wstatus = 0;
  waitpid(pid, &wstatus, 0);
  const std::string table = Read_File(out);
  ASSERT_TRUE(WIFEXITED(wstatus) && WEXITSTATUS(wstatus) == 0) << table;
  std::istringstream in(table);
  int rows = 0, high = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream w(line);
    int h = 0, k = 0, l = 0;
    double theirs = 0, ours = 0;
    ASSERT_TRUE(static_cast<bool>(w >> h >> k >> l >> theirs >> ours)) << line;
    ++rows;
    // Freal and Fimag are written with four decimals (of 10 fm).
    EXPECT_NEAR(ours, theirs, 0.003 * theirs + 0.01) << line;
    // sin(theta)/lambda of the monoclinic cell (beta 104.5 degrees).
    const double sb = std::sin(104.5 * M_PI / 180), cb = std::cos(104.5 * M_PI / 180);
    const double s2 =
        (h * h / (5.1 * 5.1) + l * l / (7.3 * 7.3) - 2 * h * l * cb / (5.1 * 7.3)) / (sb * sb) + k * k / (6.2 * 6.2);
    if (std::sqrt(s2) / 2 > 0.55) ++high;
  }
  EXPECT_GT(rows, 400);
  EXPECT_GT(high, 100);
}

TEST_F(Felvarin, KeywordStructureFileBecomesOnePhase) {
  for (const Known_Structure& s : Structures) {
    Write(s.code + ".xtd", Xtd_Text(s));
    const Run_Result r = Run_Felvarin({s.code + ".xtd"}, dir);
    ASSERT_EQ(r.status, 0) << r.screen;
    Read_Back(s.code);
    EXPECT_EQ(tarnvale::PCR.Nph, 1);
    Expect_Phase(1, s, true);
  }
}

// A control file as input: its first phase goes to <name>_new.pcr, the input is left as it was.
TEST_F(Felvarin, ControlFileInputWritesANewFileBesideIt) {
  const fs::path data = fs::path(TARNVALE_TEST_DATA) / "structures";
  fs::copy_file(data / "silicon_corundum.pcr", dir / "silicon_corundum.pcr");
  const std::string before = Read_File(dir / "silicon_corundum.pcr");
  const Run_Result r = Run_Felvarin({"silicon_corundum.pcr"}, dir);
  ASSERT_EQ(r.status, 0) << r.screen;
  EXPECT_EQ(Read_File(dir / "silicon_corundum.pcr"), before);
  Read_Back("silicon_corundum_new");
  const tarnvale::PCR_Phase_Type& f = tarnvale::PCR_Phases[1];
  EXPECT_EQ(tarnvale::PCR.Nph, 1);
  EXPECT_EQ(f.Magnetic.SpG_Symbol, "F d -3 m");
  EXPECT_NEAR(f.Cell_Pattern(1, 1), 5.431195f, 1e-5f);
  ASSERT_EQ(f.Nat, 1);
  EXPECT_EQ(tarnvale::PCR_Atoms[1].Atom, "Si");
  EXPECT_NEAR(tarnvale::PCR_Atoms[1].Atom_Par[5], 0.04167f, 1e-5f);
}

// A structure file its reader rejects stops the run with a non-zero status and no control file:
// among them a cell edge that is no number, missing or not positive, named with its line (once
// written as a cell of 1 A or -5 A into a control file).
TEST_F(Felvarin, RejectedStructureStopsWithoutOutput) {
  const std::string rest =
      "_cell_length_b 5.4\n_cell_length_c 5.4\n_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n"
      "_symmetry_space_group_name_H-M 'P m -3 m'\nloop_\n_atom_site_label\n_atom_site_type_symbol\n"
      "_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\nFe1 Fe 0 0 0\nO1 O 0.5 0.5 0.5\n";
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"data_broken\n_cell_length_a 5.0\nloop_\n_atom_site_label\n", ""},
      {"data_f\n_cell_length_a nan\n" + rest, "_cell_length_a of line 2 is not a number ('nan')"},
      {"data_f\n" + rest, "the data block of line 1 has no _cell_length_a"},
      {"data_f\n_cell_length_a -5\n" + rest, "the cell edge a of -5 angstroms is not a positive length (line 2)"},
  };
  for (const auto& [text, message] : cases) {
    SCOPED_TRACE(text);
    Write("broken.cif", text);
    const Run_Result r = Run_Felvarin({"broken.cif"}, dir);
    EXPECT_EQ(r.status, 1) << r.screen;
    EXPECT_NE(r.screen.find(" => Message Error: broken.cif: " + std::string(message.empty() ? "" : " => ")),
              std::string::npos)
        << r.screen;
    EXPECT_NE(r.screen.find(message), std::string::npos) << r.screen;
    EXPECT_FALSE(fs::exists(dir / "broken.pcr"));
  }
}

// Structure files written with an independent crystallographic toolbox (committed with their
// reference table by scripts/reference/make_felvarin_fixtures.py): each file kind of each structure gives a
// control file with the cell, group and atoms of the reference. The keyword file keeps the
// occupancy given; CIF and SHELX give the control file's occupancy (site over general multiplicity).
TEST_F(Felvarin, ToolboxWrittenStructureFilesReadBackAsTheReference) {
  const fs::path data = fs::path(TARNVALE_TEST_DATA) / "structures" / "felvarin";
  std::vector<Known_Structure> known;
  std::ifstream reference(data / "reference.txt");
  for (std::string line; std::getline(reference, line);) {
    std::istringstream in(line);
    std::string kind;
    in >> kind;
    if (kind == "structure") {
      Known_Structure s;
      in >> s.code;
      std::getline(in, s.group, '\'');
      std::getline(in, s.group, '\'');
      in >> s.a >> s.b >> s.c >> s.alpha >> s.beta >> s.gamma;
      known.push_back(s);
    } else if (kind == "atom" && !known.empty()) {
      Known_Atom a;
      in >> a.label >> a.type >> a.x >> a.y >> a.z >> a.biso >> a.occ >> a.pcr_occ;
      known.back().atoms.push_back(a);
    }
  }
  ASSERT_EQ(known.size(), 3u);
  for (const Known_Structure& s : known) {
    for (const std::string ext : {".cif", ".ins", ".xtd"}) {
      fs::copy_file(data / (s.code + ext), dir / (s.code + ext), fs::copy_options::overwrite_existing);
      fs::remove(dir / (s.code + ".pcr"));
      const Run_Result r = Run_Felvarin({s.code + ext}, dir);
      ASSERT_EQ(r.status, 0) << s.code << ext << r.screen;
      fs::remove(dir / (s.code + ext));
      Read_Back(s.code);
      EXPECT_EQ(tarnvale::PCR.Nph, 1);
      SCOPED_TRACE(s.code + ext);
      Expect_Phase(1, s, ext == ".xtd");
    }
  }
}

// Beryl given by an old-style symbol with a database suffix and its full operator loop: the
// control file names the group by a symbol the refinement reads into the same operators (a
// centric group whose origin moved by twelfths by its Hall symbol with the change of origin), and
// a loop in a setting no symbol describes is refused with a message, a non-zero status and no
// control file, the CIF left as it was.
TEST_F(Felvarin, GroupsFromOperatorLoopsAreWrittenReadablyOrRefused) {
  const std::string standard =
      "x,y,z x-y,x,z -y,x-y,z -x,-y,z -x+y,-x,z y,-x+y,z -y,-x,-z+1/2 -x,-x+y,-z+1/2 -x+y,y,-z+1/2 y,x,-z+1/2 "
      "x,x-y,-z+1/2 x-y,-y,-z+1/2 -x,-y,-z -x+y,-x,-z y,-x+y,-z x,y,-z x-y,x,-z -y,x-y,-z y,x,z+1/2 x,x-y,z+1/2 "
      "x-y,-y,z+1/2 -y,-x,z+1/2 -x,-x+y,z+1/2 -x+y,y,z+1/2";
  // The same group with its origin at (1/12, 1/6, 1/8).
  const std::string shifted =
      "x,y,z x-y+1/6,x+1/12,z -y+1/4,x-y+1/4,z -x+1/6,-y+1/3,z -x+y,-x+1/4,z y+11/12,-x+y+1/12,z "
      "-y+1/4,-x+1/4,-z+3/4 -x+1/6,-x+y+1/12,-z+3/4 -x+y,y,-z+3/4 y+11/12,x+1/12,-z+3/4 x,x-y+1/4,-z+3/4 "
      "x-y+1/6,-y+1/3,-z+3/4 -x+1/6,-y+1/3,-z+1/4 -x+y,-x+1/4,-z+1/4 y+11/12,-x+y+1/12,-z+1/4 x,y,-z+1/4 "
      "x-y+1/6,x+1/12,-z+1/4 -y+1/4,x-y+1/4,-z+1/4 y+11/12,x+1/12,z+1/2 x,x-y+1/4,z+1/2 x-y+1/6,-y+1/3,z+1/2 "
      "-y+1/4,-x+1/4,z+1/2 -x+1/6,-x+y+1/12,z+1/2 -x+y,y,z+1/2";
  // With its origin at (0, 0, 1/4): a change of origin in twelfths, which a Hall symbol holds.
  const std::string quarter =
      "x,y,z x-y,x,z -y,x-y,z -x,-y,z -x+y,-x,z y,-x+y,z -y,-x,-z -x,-x+y,-z -x+y,y,-z y,x,-z x,x-y,-z x-y,-y,-z "
      "-x,-y,-z+1/2 -x+y,-x,-z+1/2 y,-x+y,-z+1/2 x,y,-z+1/2 x-y,x,-z+1/2 -y,x-y,-z+1/2 y,x,z+1/2 x,x-y,z+1/2 "
      "x-y,-y,z+1/2 -y,-x,z+1/2 -x,-x+y,z+1/2 -x+y,y,z+1/2";
  // The atoms' z are given in the setting of the operators: `dz` is the origin's shift along c.
  auto beryl = [](const std::string& symbol, const std::string& ops, double dz = 0) {
    std::ostringstream t;
    t << "data_beryl\n_cell_length_a 9.21\n_cell_length_b 9.21\n_cell_length_c 9.19\n_cell_angle_alpha 90\n"
      << "_cell_angle_beta 90\n_cell_angle_gamma 120\n_symmetry_space_group_name_H-M '" << symbol << "'\n"
      << "loop_\n_symmetry_equiv_pos_as_xyz\n";
    std::istringstream words(ops);
    for (std::string op; words >> op;) t << "  '" << op << "'\n";
    t << "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      << "_atom_site_fract_z\n_atom_site_B_iso_or_equiv\nBe1 Be 0.5 0 " << 0.25 + dz << " 0.5\nAl1 Al 0.33333 0.66667 "
      << 0.25 + dz << " 0.4\nSi1 Si 0.3875 0.1158 " << dz << " 0.4\nO1 O 0.3103 0.2369 " << dz
      << " 0.7\nO2 O 0.4988 0.1455 " << 0.1453 + dz << " 0.6\n";
    return t.str();
  };
  struct Row {
    const char* name;
    std::string symbol, ops;
    int status;
    std::string message;  // on the screen
  };
  const std::vector<Row> rows = {
      {"suffix and loop", "P 6/m c c S", standard, 0, " => Control file written: beryl.pcr"},
      {"unreadable symbol and loop", "P 6/m c c Q", standard, 0, " => Control file written: beryl.pcr"},
      {"loop of an origin in twelfths", "P 6/m c c S", quarter, 0, " => Control file written: beryl.pcr"},
      {"loop of a shifted origin", "P 6/m c c S", shifted, 1,
       "beryl.cif: the space group of its symmetry operators has no symbol a control file can hold (a setting of "
       "group 192 that no table holds; it is P 6/m c c with its origin at (1/12,1/6,1/8), which a Hall symbol's "
       "shift in twelfths does not reach)"},
      // A mirror at z = 1/16: no Hall symbol writes it (felvarin once wrote another structure).
      {"loop of a mirror in 24ths", "P 1 1 m", "x,y,z x,y,-z+1/8", 1,
       "beryl.cif: the space group of its symmetry operators has no symbol a control file can hold (a setting no "
       "table holds; its operator x,y,-z+1/8 moves by 24ths, where a Hall symbol writes twelfths)"},
  };
  for (const Row& row : rows) {
    fs::remove(dir / "beryl.pcr");
    const std::string cif = beryl(row.symbol, row.ops);
    Write("beryl.cif", cif);
    const Run_Result r = Run_Felvarin({"beryl.cif"}, dir);
    EXPECT_EQ(r.status, row.status) << row.name << r.screen;
    EXPECT_NE(r.screen.find(row.message), std::string::npos) << row.name << r.screen;
    EXPECT_EQ(Read_File(dir / "beryl.cif"), cif) << row.name;
    if (row.status != 0) {
      EXPECT_FALSE(fs::exists(dir / "beryl.pcr")) << row.name;
      EXPECT_EQ(r.screen.find("Control file written"), std::string::npos) << row.name;
      continue;
    }
    Read_Back("beryl");
    const tarnvale::PCR_Phase_Type& f = tarnvale::PCR_Phases[1];
    EXPECT_EQ(f.Magnetic.SpG.Multiplicity, 24) << row.name;
    EXPECT_EQ(f.Magnetic.SpG.Group_Number, 192) << row.name;
    EXPECT_EQ(f.Nat, 5) << row.name;
    if (row.ops == quarter) {
      EXPECT_NE(Read_File(dir / "beryl.pcr").find("\nHALL -P 6 2c (0 0 3)\n"), std::string::npos) << row.name;
    }
  }
#ifdef TARNCON_EXE
  // The refinement program calculates the same pattern from the file with the Hall symbol as from
  // the standard setting (the structure given in each one's own origin), to the file's rounding.
  std::vector<std::vector<double>> patterns;
  for (const auto& [ops, dz] : {std::pair{standard, 0.0}, std::pair{quarter, 0.25}}) {
    const fs::path run = dir / (dz == 0 ? "standard" : "hall");
    fs::create_directories(run);
    std::ofstream(run / "beryl.cif") << beryl("P 6/m c c S", ops, dz);
    ASSERT_EQ(Run_Felvarin({"beryl.cif"}, run).status, 0);
    ASSERT_EQ(quellix::testing_support::Run_Tool(run, TARNCON_EXE, {"beryl"}, "", {"TARNVALE"}), 0)
        << Read_File(run / "screen.txt");
    std::istringstream prf(Read_File(run / "beryl.prf"));
    std::string line;
    for (int i = 0; i < 5; ++i) std::getline(prf, line);
    patterns.emplace_back(std::istream_iterator<double>(prf), std::istream_iterator<double>());
  }
  ASSERT_EQ(patterns[0].size(), patterns[1].size());
  ASSERT_GT(patterns[0].size(), 3000u);
  EXPECT_GT(*std::max_element(patterns[0].begin(), patterns[0].end()), 100.0);
  for (std::size_t i = 0; i < patterns[0].size(); ++i)
    ASSERT_NEAR(patterns[0][i], patterns[1][i], 0.10001 + 1e-6 * patterns[0][i]) << "point " << i;
#endif
}

// Every test CIF, against the independent reader's values (tests/data/structures/cif_reference.txt,
// scripts/reference/make_cif_reference.py): the control file felvarin writes reads back with the
// group of the file's operators (the loop, else the Hall symbol, else the Hermann-Mauguin symbol)
// and the atoms at the file's coordinates with the occupancy per general position.
TEST_F(Felvarin, EveryTestCifGivesTheGroupAndAtomsOfTheIndependentReader) {
  struct Block {
    std::string file;
    std::array<double, 6> cell{};
    std::vector<std::array<int, 12>> ops;
    std::vector<std::array<double, 5>> atoms;  // x, y, z, occupancy, site multiplicity
  };
  std::vector<Block> blocks;
  std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "structures" / "cif_reference.txt");
  int number = 0;
  for (std::string line; std::getline(in, line);) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "block") {
      std::string file;
      words >> file >> number;
      if (number == 1) blocks.push_back({file, {}, {}, {}});
    } else if (number == 1 && key == "cell") {
      for (double& v : blocks.back().cell) words >> v;
    } else if (number == 1 && key == "op") {
      std::array<int, 12> op{};
      for (int& v : op) words >> v;
      blocks.back().ops.push_back(op);
    } else if (number == 1 && key == "atom") {
      std::string label, element;
      std::array<double, 5> a{};
      double u = 0;
      words >> label >> element >> a[0] >> a[1] >> a[2] >> a[3];
      for (int k = 0; k < 7; ++k) words >> u;
      words >> a[4];
      blocks.back().atoms.push_back(a);
    }
  }
  ASSERT_GE(blocks.size(), 20u);
  for (const Block& b : blocks) {
    SCOPED_TRACE(b.file);
    fs::copy_file(fs::path(TARNVALE_TEST_DATA) / "structures" / "cif" / b.file, dir / b.file,
                  fs::copy_options::overwrite_existing);
    const Run_Result r = Run_Felvarin({b.file}, dir);
    ASSERT_EQ(r.status, 0) << r.screen;
    const std::string code = fs::path(b.file).stem().string();
    Read_Back(code);
    const quellix::spacegroups::Spg_Type& g = tarnvale::PCR_Phases[1].Magnetic.SpG;
    for (int k = 0; k < 6; ++k) EXPECT_NEAR(tarnvale::PCR_Phases[1].Cell_Pattern(k + 1, 1), b.cell[k], 1e-4) << k;
    ASSERT_EQ(g.Multiplicity, static_cast<int>(b.ops.size())) << tarnvale::PCR_Phases[1].Magnetic.SpG_Symbol;
    for (const auto& op : b.ops) {
      bool held = false;
      for (const quellix::spacegroups::Symmetry_Operator_Type& s : g.Operators) {
        bool same = true;
        for (int i = 0; i < 3 && same; ++i)
          for (int j = 0; j < 3 && same; ++j) same = s.Rotation[i][j] == op[3 * i + j];
        for (int i = 0; i < 3 && same; ++i)
          same = ((std::lround(24.0f * s.Translation[i]) % 24) + 24) % 24 == op[9 + i];
        held = held || same;
      }
      EXPECT_TRUE(held) << tarnvale::PCR_Phases[1].Magnetic.SpG_Symbol;
    }
    ASSERT_EQ(tarnvale::PCR_Phases[1].Nat, static_cast<int>(b.atoms.size()));
    for (int i = 1; i <= tarnvale::PCR_Phases[1].Nat; ++i) {
      const auto& want = b.atoms[i - 1];
      const tarnvale::PCR_Atom_Type& a = tarnvale::PCR_Atoms[i];
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(a.Atom_Par[k + 1], want[k], 1e-5) << a.Atom;
      EXPECT_NEAR(a.Atom_Par[5], want[3] * want[4] / static_cast<double>(b.ops.size()), 1e-4) << a.Atom;
    }
  }
}

}  // namespace

#endif  // FELVARIN_EXE
