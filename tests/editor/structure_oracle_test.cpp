// CIF imports compared with an independent reader: the first block of every test CIF, imported
// into the model, gives the cell, the atoms' coordinates, the occupancy scaled by site over
// general multiplicity, the betas 2 pi^2 a*_i a*_j U_ij and, through the control file written and
// read back, the group of the operators that gemmi's values give
// (tests/data/structures/cif_reference.txt, made by scripts/reference/make_cif_reference.py). SHELX imports
// give the wavelength, cell and group of the file and the U_eq and betas computed independently
// with numpy (shelx_reference.txt, scripts/reference/make_shelx_reference.py).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

namespace fs = std::filesystem;

struct Reference_Atom {
  std::string Label;
  std::array<double, 3> X{};
  double Occ = 1, U_Iso = 0;
  std::array<double, 6> U{};
  int Multiplicity = 1;
};
struct Reference_Block {
  std::array<double, 6> Cell{};
  int Operators = 0;
  std::vector<std::array<int, 12>> Ops;  // rotation by rows, then translation in 24ths
  std::vector<Reference_Atom> Atoms;
};

// Whether the group holds the operator (translations modulo lattice translations).
bool Holds(const quellix::spacegroups::Spg_Type& g, const std::array<int, 12>& op) {
  for (const quellix::spacegroups::Symmetry_Operator_Type& s : g.Operators) {
    bool same = true;
    for (int i = 0; i < 3 && same; ++i)
      for (int j = 0; j < 3 && same; ++j) same = s.Rotation[i][j] == op[3 * i + j];
    for (int i = 0; i < 3 && same; ++i) same = ((std::lround(24.0f * s.Translation[i]) % 24) + 24) % 24 == op[9 + i];
    if (same) return true;
  }
  return false;
}

// The first block of each file.
std::map<std::string, Reference_Block> Read_Reference() {
  std::map<std::string, Reference_Block> blocks;
  std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "structures" / "cif_reference.txt");
  std::string line;
  Reference_Block* current = nullptr;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string key;
    words >> key;
    if (key == "block") {
      std::string file;
      int k = 0;
      words >> file >> k;
      current = k == 1 ? &blocks[file] : nullptr;
    } else if (current == nullptr) {
      continue;
    } else if (key == "cell") {
      for (double& v : current->Cell) words >> v;
    } else if (key == "ops") {
      words >> current->Operators;
    } else if (key == "op") {
      std::array<int, 12> op{};
      for (int& v : op) words >> v;
      current->Ops.push_back(op);
    } else if (key == "atom") {
      Reference_Atom a;
      std::string element;
      words >> a.Label >> element >> a.X[0] >> a.X[1] >> a.X[2] >> a.Occ >> a.U_Iso;
      for (double& u : a.U) words >> u;
      words >> a.Multiplicity;
      current->Atoms.push_back(a);
    }
  }
  return blocks;
}

// Reciprocal lengths a*, b*, c* of a cell.
std::array<double, 3> Reciprocal_Lengths(const std::array<double, 6>& c) {
  const double d = M_PI / 180.0;
  const double ca = std::cos(c[3] * d), cb = std::cos(c[4] * d), cg = std::cos(c[5] * d);
  const double v = c[0] * c[1] * c[2] * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
  return {c[1] * c[2] * std::sin(c[3] * d) / v, c[0] * c[2] * std::sin(c[4] * d) / v,
          c[0] * c[1] * std::sin(c[5] * d) / v};
}

class Structure_Oracle : public testing_support::Editor_Directory {};

TEST_F(Structure_Oracle, Imports_Match_The_Independent_Reader) {
  const std::map<std::string, Reference_Block> reference = Read_Reference();
  ASSERT_GE(reference.size(), 6u);
  constexpr int ij[6][2] = {{0, 0}, {1, 1}, {2, 2}, {0, 1}, {0, 2}, {1, 2}};
  for (const auto& [file, block] : reference) {
    SCOPED_TRACE(file);
    Write(file, Read((fs::path(TARNVALE_TEST_DATA) / "structures" / "cif" / file).string()));
    ASSERT_TRUE(Import_Structure_File(Import_Kind::CIF, dir_ + "/" + file))
        << (Reported_Messages.empty() ? "" : Reported_Messages.back());
    for (int k = 1; k <= 6; ++k) EXPECT_NEAR(PCR_Phases[1].Cell_Pattern(k, 1), block.Cell[k - 1], 1e-4);
    ASSERT_EQ(PCR_Phases[1].Nat, static_cast<int>(block.Atoms.size()));
    const std::array<double, 3> r = Reciprocal_Lengths(block.Cell);
    for (std::size_t i = 0; i < block.Atoms.size(); ++i) {
      const Reference_Atom& ref = block.Atoms[i];
      const PCR_Atom_Type& atom = PCR_Atoms[i + 1];
      SCOPED_TRACE(ref.Label);
      EXPECT_EQ(atom.Atom, ref.Label.substr(0, 6));
      for (int k = 0; k < 3; ++k) EXPECT_NEAR(atom.Atom_Par[k + 1], ref.X[k], 1e-5);
      EXPECT_NEAR(atom.Atom_Par[5], ref.Occ * ref.Multiplicity / block.Operators, 1e-5);
      const bool aniso = std::any_of(ref.U.begin(), ref.U.end(), [](double u) { return u != 0.0; });
      if (!aniso) continue;
      EXPECT_EQ(atom.N_t, 2);
      EXPECT_FLOAT_EQ(atom.Atom_Par[4], 0.0f);
      for (int k = 0; k < 6; ++k) {
        const double beta = 2 * M_PI * M_PI * r[ij[k][0]] * r[ij[k][1]] * ref.U[k];
        EXPECT_NEAR(atom.Atom_Par[13 + k], beta, 1e-6 + 1e-3 * std::abs(beta)) << "beta " << k;
      }
    }
    // The imported model reads back through the control-file reader with its group and atoms.
    const std::string symbol = PCR_Phases[1].Magnetic.SpG_Symbol;
    const float occ = PCR_Atoms[1].Atom_Par[5];
    Editor.Code_File = dir_ + "/imported";
    Data_File(1) = "imported";
    ASSERT_TRUE(Save_Control_File());
    ASSERT_TRUE(Load_Control_File()) << (Reported_Messages.empty() ? "" : Reported_Messages.back())
                                     << Read("imported.pcr");
    EXPECT_EQ(PCR_Phases[1].Magnetic.SpG_Symbol, symbol);
    // The group the control file holds is the file's, as the independent reader takes it.
    const quellix::spacegroups::Spg_Type& group = PCR_Phases[1].Magnetic.SpG;
    EXPECT_EQ(group.Multiplicity, block.Operators) << symbol;
    for (const auto& op : block.Ops) EXPECT_TRUE(Holds(group, op)) << symbol;
    EXPECT_EQ(PCR_Phases[1].Nat, static_cast<int>(block.Atoms.size()));
    EXPECT_NEAR(PCR_Atoms[1].Atom_Par[5], occ, 1e-5);
  }
}

TEST_F(Structure_Oracle, SHELX_Imports_Match_The_Independent_Values) {
  struct Reference_Values {
    double U_Eq = 0;
    std::array<double, 6> Beta{};
  };
  std::map<std::string, Reference_Values> values;  // "file label"
  std::ifstream in(fs::path(TARNVALE_TEST_DATA) / "structures" / "shelx_reference.txt");
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string file, label;
    Reference_Values v;
    words >> file >> label >> v.U_Eq;
    for (double& b : v.Beta) words >> b;
    values[file + " " + label] = v;
  }
  ASSERT_EQ(values.size(), 6u);
  const struct {
    const char* file;
    double lambda, a, beta_angle;
    const char* symbol;
  } cases[] = {{"quartz_p3221.ins", 0.71073, 4.9134, 90.0, "P 32 2 1"},
               {"disordered_p21c.res", 0.71073, 7.6512, 104.125, "P 1 21/C 1"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    Write(c.file, Read((fs::path(TARNVALE_TEST_DATA) / "structures" / c.file).string()));
    ASSERT_TRUE(Import_Structure_File(Import_Kind::SHELX, dir_ + "/" + c.file))
        << (Reported_Messages.empty() ? "" : Reported_Messages.back());
    EXPECT_NEAR(PCR_Patterns[1].Lambda1, c.lambda, 1e-5);
    EXPECT_NEAR(PCR_Patterns[1].Lambda2, c.lambda, 1e-5);
    EXPECT_NEAR(PCR_Phases[1].Cell_Pattern(1, 1), c.a, 1e-4);
    EXPECT_NEAR(PCR_Phases[1].Cell_Pattern(5, 1), c.beta_angle, 1e-3);
    EXPECT_EQ(PCR_Phases[1].Magnetic.SpG_Symbol, c.symbol);
    int compared = 0;
    for (int i = 1; i <= PCR_Phases[1].Nat; ++i) {
      const PCR_Atom_Type& atom = PCR_Atoms[i];
      const auto it = values.find(std::string(c.file) + " " + atom.Atom);
      if (it == values.end()) continue;
      SCOPED_TRACE(atom.Atom);
      ++compared;
      // Each reference atom is anisotropic: its betas carry the whole displacement, Biso is 0.
      EXPECT_GT(it->second.U_Eq, 0.0);
      EXPECT_EQ(atom.Atom_Par[4], 0.0f);
      for (int k = 0; k < 6; ++k)
        EXPECT_NEAR(atom.Atom_Par[13 + k], it->second.Beta[k], 1e-7 + 1e-4 * std::abs(it->second.Beta[k]));
    }
    EXPECT_GE(compared, 2);
  }
}

}  // namespace
}  // namespace tarnvale::editor
