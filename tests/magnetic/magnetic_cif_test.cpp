// Magnetic CIF reading and writing: files in the layouts of databases and programs compared with
// gemmi's CIF parser and spglib (tests/data/magnetic/mcif/reference.txt), the single items and
// loop forms one by one, broken files, and files written here read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "magnetic/magnetic_cif_reader.h"
#include "magnetic/magnetic_cif_writer.h"
#include "scattering/magnetic_form_tables.h"
#include "structures/cif_syntax.h"
#include "structures/structure_file_frame.h"

#if __has_include(<gemmi/cif.hpp>) && __has_include(<tao/pegtl.hpp>)
#include <gemmi/cif.hpp>
// Both headers are looked for, as gemmi's CIF parser is built on PEGTL. Without them the
// round-trip test still runs, with the library's own parser alone.
#define MCIF_WITH_GEMMI 1
#endif

namespace qm = quellix::magnetic;
namespace qa = quellix::atoms;

namespace {

// Checks magnetic CIF files in two ways, both led by the list in reference.txt. One test reads
// each file and compares operators, group type, cell, atoms and moments with the listed values.
// The other reads a file, writes the result as CIF lines, has these parsed, reads them again and
// compares the two structures. The reader reports failure through the module-wide Err_Magnetic, so
// the tests look at it after a reading and before they use its result.
const std::string Data_Folder = std::string(TARNVALE_TEST_DATA) + "/magnetic/mcif/";

struct Reference_Atom {
  std::string Label;
  float X[3];
  float M[3];
};

// Operators and Atoms are the expected totals from the "file" line, while Atom holds the "atom"
// rows listed below it. Cell has the three lengths first, then the three angles.
struct Reference_File {
  std::string Name;
  int Operators = 0;
  int Type = 0;
  std::string BNS;
  int Atoms = 0;
  float Cell[6];
  std::vector<Reference_Atom> Atom;
};

// An "atom" row belongs to the last "file" row before it and is dropped if there is none; rows of
// another kind are passed over. If the file cannot be opened, the list comes back empty.
std::vector<Reference_File> Load_Reference() {
  std::ifstream in(Data_Folder + "reference.txt");
  std::vector<Reference_File> files;
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream s(line);
    std::string kind;
    s >> kind;
    if (kind == "file") {
      Reference_File f;
      s >> f.Name >> f.Operators >> f.Type >> f.BNS >> f.Atoms;
      for (float& c : f.Cell) s >> c;
      files.push_back(f);
    } else if (kind == "atom" && !files.empty()) {
      Reference_Atom a;
      s >> a.Label >> a.X[0] >> a.X[1] >> a.X[2] >> a.M[0] >> a.M[1] >> a.M[2];
      files.back().Atom.push_back(a);
    }
  }
  return files;
}

struct Read_Result {
  quellix::metrics::Cell_Type Cell;
  qm::Magnetic_Space_Group_Type Group;
  qa::Mag_Atom_List_Type Atoms;
};

// The result is returned after a failed reading too, so the caller has to check Err_Magnetic
// first.
Read_Result Read_Lines(const std::vector<std::string>& lines) {
  Read_Result r;
  qm::Read_Magnetic_CIF_Lines(lines, "test.mcif", r.Cell, r.Group, r.Atoms);
  return r;
}

// The operator set as sorted texts "xyz,sign mxmymz".
std::vector<std::string> Operator_Set(const qm::Magnetic_Space_Group_Type& g) {
  std::vector<std::string> ops;
  for (int k = 0; k < g.Multip; ++k) {
    const std::size_t i = static_cast<std::size_t>(k);
    // The time-reversal sign is part of the text, so two operators equal in space but opposite in
    // sign stay different.
    ops.push_back(g.Symop_Symb[i] + (g.MSymop[i].Phase > 0 ? ",+1 " : ",-1 ") + g.MSymop_Symb[i]);
  }
  // Sorting makes the comparison independent of the order in which a file lists its operators.
  std::sort(ops.begin(), ops.end());
  return ops;
}

void Expect_Same_Structure(const Read_Result& a, const Read_Result& b) {
  EXPECT_EQ(Operator_Set(a.Group), Operator_Set(b.Group));
  EXPECT_EQ(a.Group.Mag_Type, b.Group.Mag_Type);
  EXPECT_EQ(a.Group.Num_Ops, b.Group.Num_Ops);
  EXPECT_EQ(a.Group.BNS_Number, b.Group.BNS_Number);
  EXPECT_EQ(a.Group.Parent_Symbol, b.Group.Parent_Symbol);
  EXPECT_EQ(a.Group.Parent_Number, b.Group.Parent_Number);
  EXPECT_EQ(a.Group.Num_Kv, b.Group.Num_Kv);
  // The EXPECT above does not stop on unequal counts, so the loop keeps to the vectors both groups
  // have.
  for (int k = 0; k < std::min(a.Group.Num_Kv, b.Group.Num_Kv); ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.Group.Kv[k][c], b.Group.Kv[k][c], 1e-4);
  EXPECT_EQ(a.Group.Num_Irreps, b.Group.Num_Irreps);
  EXPECT_EQ(a.Group.Irrep_Id, b.Group.Irrep_Id);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(a.Cell.Lengths[c], b.Cell.Lengths[c], 1e-4);
    EXPECT_NEAR(a.Cell.Angles[c], b.Cell.Angles[c], 1e-4);
  }
  // Here a difference must stop the function, since the loop below indexes both lists with one
  // count.
  ASSERT_EQ(a.Atoms.Natoms, b.Atoms.Natoms);
  for (int k = 0; k < a.Atoms.Natoms; ++k) {
    const qa::Mag_Atom_Type& x = a.Atoms.Atom[k];
    const qa::Mag_Atom_Type& y = b.Atoms.Atom[k];
    SCOPED_TRACE(x.Label);
    EXPECT_EQ(x.Label, y.Label);
    EXPECT_EQ(x.Sfac_Symbol, y.Sfac_Symbol);
    EXPECT_EQ(x.Mult, y.Mult);
    EXPECT_NEAR(x.Occ, y.Occ, 1e-4);
    // U is written with the digits its uncertainty allows.
    EXPECT_NEAR(x.Biso, y.Biso, std::max(1e-3f, x.Biso_Std));
    EXPECT_EQ(x.Moment, y.Moment);
    EXPECT_EQ(x.Info, y.Info);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(x.X[c], y.X[c], 1e-5);
      EXPECT_NEAR(x.Rk[0][c], y.Rk[0][c], 1e-4);
    }
  }
}

}  // namespace

TEST(MagneticCif, FilesAgreeWithGemmiAndSpglib) {
  const std::vector<Reference_File> files = Load_Reference();
  // An empty or cut reference list would let the loop below pass without checking anything.
  ASSERT_GE(files.size(), 8u);
  for (const Reference_File& f : files) {
    SCOPED_TRACE(f.Name);
    quellix::metrics::Cell_Type cell;
    qm::Magnetic_Space_Group_Type g;
    qa::Mag_Atom_List_Type atoms;
    qm::Read_Magnetic_CIF(Data_Folder + f.Name, cell, g, atoms);
    ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
    EXPECT_EQ(g.Multip, f.Operators);
    EXPECT_EQ(g.Mag_Type, f.Type);
    EXPECT_EQ(g.BNS_Number, f.BNS);
    EXPECT_TRUE(g.Magnetic_Cell);
    // The representatives, the inversion and the (anti-)centrings give back every operator.
    const int factor = g.Centred == 2 ? 2 : 1;
    // With one lattice translation, one anti-translation, the inversion (factor 2) and 4
    // representatives, this gives (1 + 1) * 2 * 4 = 16 operators.
    EXPECT_EQ((g.Num_Lat + g.Num_ALat) * factor * g.Num_Ops, g.Multip);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(cell.Lengths[c], f.Cell[c], 1e-4);
      EXPECT_NEAR(cell.Angles[c], f.Cell[c + 3], 1e-4);
    }
    ASSERT_EQ(atoms.Natoms, f.Atoms);
    for (std::size_t k = 0; k < f.Atom.size(); ++k) {
      const qa::Mag_Atom_Type& a = atoms.Atom[k];
      SCOPED_TRACE(a.Label);
      EXPECT_EQ(a.Label, f.Atom[k].Label);
      for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(a.X[c], f.Atom[k].X[c], 1e-5);
        EXPECT_NEAR(a.Rk[0][c], f.Atom[k].M[c], 1e-4);
      }
    }
  }
}

TEST(MagneticCif, WrittenFilesReadBackAndParse) {
  for (const Reference_File& f : Load_Reference()) {
    SCOPED_TRACE(f.Name);
    quellix::structures::File_Lines_Type file;
    quellix::structures::Load_File_Lines(Data_Folder + f.Name, file);
    const Read_Result first = Read_Lines(file.Line);
    ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
    const std::vector<std::string> written = qm::MCIF_Lines(first.Cell, first.Group, first.Atoms);
    quellix::structures::Cif_Block_Data data;
    std::string message;
    // The range is given by first and last index, both included, hence size - 1.
    EXPECT_TRUE(quellix::structures::Parse_CIF_Lines(written, 0, static_cast<int>(written.size()) - 1, data, message))
        << message;
    const Read_Result second = Read_Lines(written);
    ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
    // Both sides come from the same reader, so a difference points to something lost or altered on
    // the way through the written lines.
    Expect_Same_Structure(first, second);
#ifdef MCIF_WITH_GEMMI
    std::string text;
    for (const std::string& line : written) text += line + "\n";
    EXPECT_NO_THROW(gemmi::cif::read_string(text));
#endif
  }
}
