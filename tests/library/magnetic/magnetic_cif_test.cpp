// Magnetic CIF reading and writing: files in the layouts of databases and programs compared with
// gemmi's CIF parser and spglib (tests/data/magnetic/mcif/reference.txt), the single items and
// loop forms one by one, broken files, and files written here read back, here and by
// python3-gemmi's CIF parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <fstream>
#include <numeric>
#include <sstream>
#include <string>
#include <vector>

#include "magnetic/magnetic_cif_reader.h"
#include "magnetic/magnetic_cif_writer.h"
#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_group_closure.h"
#include "magnetic/magnetic_lookup.h"
#include "magnetic/magnetic_operator_analysis.h"
#include "scattering/magnetic_form_tables.h"
#include "structures/cif_syntax.h"
#include "structures/structure_file_frame.h"

#include "../../common/temp_path.h"
#include "../../common/tool_process.h"
#include "magnetic_test_support.h"

namespace qm = quellix::magnetic;
namespace qa = quellix::atoms;

namespace {

const std::string Data_Folder = std::string(TARNVALE_TEST_DATA) + "/magnetic/mcif/";

// One atom line of the table. X is compared with the position read and M with the first moment
// vector Rk[0] of the atom.
struct Reference_Atom {
  std::string Label;
  float X[3];
  float M[3];
};

// One file line of the table with the atom lines that follow it. Atoms is the number of atoms the
// reader must find, while Atom holds the rows to compare one by one. Cell holds the three lengths,
// then the three angles.
struct Reference_File {
  std::string Name;
  int Operators = 0;
  int Type = 0;
  std::string BNS;
  int Atoms = 0;
  float Cell[6];
  std::vector<Reference_Atom> Atom;
};

// A file line opens an entry and atom lines go to the entry opened last; atom lines before the
// first file line and other kinds of line are skipped. If the table cannot be opened the list is
// empty and loops over it check nothing, which is why the first test asserts a minimum size.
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
      // The BNS number is read as text, so that digits after the point such as a final zero
      // survive the comparison. The fields are split at blanks, so none of them may contain one.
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

// The three records one reading fills, kept together so that two readings can be compared as a
// whole.
struct Read_Result {
  quellix::metrics::Cell_Type Cell;
  qm::Magnetic_Space_Group_Type Group;
  qa::Mag_Atom_List_Type Atoms;
};

// Success or failure is left in the global Err_Magnetic and its message, not in the result, so
// callers look at the flag before they read anything else. No test here resets the flag: they rely
// on each reading to start with it cleared. The name test.mcif is what messages about the whole
// file quote.
Read_Result Read_Lines(const std::vector<std::string>& lines) {
  Read_Result r;
  qm::Read_Magnetic_CIF_Lines(lines, "test.mcif", r.Cell, r.Group, r.Atoms);
  return r;
}

// What gemmi's CIF parser (python3-gemmi, run as a process) reads of a file: its number of
// blocks, then the atom labels of its site loop and those of its moment loop, one line each.
// The C++ parser of gemmi-dev is not used: it needs the PEGTL headers of the version gemmi was
// made with, which Debian does not ship beside it.
std::vector<std::string> Gemmi_Reading(const std::string& path) {
  const std::filesystem::path dir = std::filesystem::path(path).parent_path();
  // The path goes in as an argument of its own and reaches the script as sys.argv[1], so it needs
  // no quoting inside the Python text.
  const quellix::testing_support::Captured_Run run =
      quellix::testing_support::Run_Captured(dir, "/usr/bin/python3",
                                             {"-c",
                                              "import sys, gemmi\n"
                                              "d = gemmi.cif.read(sys.argv[1])\n"
                                              "print(len(d))\n"
                                              "print(' '.join(d[0].find_loop('_atom_site_label')))\n"
                                              "print(' '.join(d[0].find_loop('_atom_site_moment.label')))\n",
                                              path});
  // A failed run shows Python's error output here. The function still returns what was printed,
  // and the caller's comparison then fails too.
  EXPECT_EQ(run.status, 0) << run.err;
  std::vector<std::string> lines;
  std::istringstream in(run.out);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The operator set as sorted texts "xyz,sign mxmymz".
std::vector<std::string> Operator_Set(const qm::Magnetic_Space_Group_Type& g) {
  // Sorting makes the comparison independent of the order in which a group lists its operators.
  // Duplicates are kept, so two groups with the same distinct operators but different repetitions
  // do not compare equal.
  std::vector<std::string> ops;
  for (int k = 0; k < g.Multip; ++k) {
    const std::size_t i = k;
    // The inversion without time reversal becomes "-x,-y,-z,+1 mx,my,mz". Any phase that is not
    // positive is shown as -1.
    ops.push_back(g.Symop_Symb[i] + (g.MSymop[i].Phase > 0 ? ",+1 " : ",-1 ") + g.MSymop_Symb[i]);
  }
  std::sort(ops.begin(), ops.end());
  return ops;
}

// Compares within the rounding of the written file. Expect_Identical_Values is the strict
// counterpart for values and uncertainties, but it leaves out the operators and the descriptive
// items checked here.
void Expect_Same_Structure(const Read_Result& a, const Read_Result& b) {
  EXPECT_EQ(Operator_Set(a.Group), Operator_Set(b.Group));
  EXPECT_EQ(a.Group.Mag_Type, b.Group.Mag_Type);
  EXPECT_EQ(a.Group.Num_Ops, b.Group.Num_Ops);
  EXPECT_EQ(a.Group.BNS_Number, b.Group.BNS_Number);
  EXPECT_EQ(a.Group.Parent_Symbol, b.Group.Parent_Symbol);
  EXPECT_EQ(a.Group.Parent_Number, b.Group.Parent_Number);
  EXPECT_EQ(a.Group.Num_Kv, b.Group.Num_Kv);
  // A differing count is only an EXPECT above and the test goes on, so the loop stops at the
  // shorter list to stay inside both.
  for (int k = 0; k < std::min(a.Group.Num_Kv, b.Group.Num_Kv); ++k)
    for (int c = 0; c < 3; ++c) EXPECT_NEAR(a.Group.Kv[k][c], b.Group.Kv[k][c], 1e-4);
  EXPECT_EQ(a.Group.Num_Irreps, b.Group.Num_Irreps);
  EXPECT_EQ(a.Group.Irrep_Id, b.Group.Irrep_Id);
  for (int c = 0; c < 3; ++c) {
    EXPECT_NEAR(a.Cell.Lengths[c], b.Cell.Lengths[c], 1e-4);
    EXPECT_NEAR(a.Cell.Angles[c], b.Cell.Angles[c], 1e-4);
  }
  // ASSERT, because the loop below indexes both lists with one count. It leaves only this
  // function; the calling test continues after it.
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
    // Moment and Info are compared exactly: they must come out the same from the written text as
    // from the source file.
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
  // Without this a missing or empty table would let the test pass with no file compared.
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
    // Num_Lat counts the null translation as well. A C-centred group with the inversion at the
    // origin and one representative gives (2 + 0) * 2 * 1 = 4 operators; two representatives with
    // one anti-centring give (1 + 1) * 1 * 2 = 4.
    EXPECT_EQ((g.Num_Lat + g.Num_ALat) * factor * g.Num_Ops, g.Multip);
    for (int c = 0; c < 3; ++c) {
      EXPECT_NEAR(cell.Lengths[c], f.Cell[c], 1e-4);
      EXPECT_NEAR(cell.Angles[c], f.Cell[c + 3], 1e-4);
    }
    // ASSERT, because atoms.Atom is indexed below. The loop runs over the atom rows of the table,
    // so there must not be more of them than the count on the file line.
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

// Each reference file is read, written and read again, and the two readings are compared. The
// written text also goes through the general CIF parser and through gemmi, so that a mistake
// shared by the reader and the writer here does not pass unseen.
TEST(MagneticCif, WrittenFilesReadBackAndParse) {
  for (const Reference_File& f : Load_Reference()) {
    SCOPED_TRACE(f.Name);
    quellix::structures::File_Lines_Type file;
    quellix::structures::Load_File_Lines(Data_Folder + f.Name, file);
    // The lines are read through Read_Lines rather than by file name, so that both readings take
    // the same way and differ only in their text.
    const Read_Result first = Read_Lines(file.Line);
    ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
    const std::vector<std::string> written = qm::MCIF_Lines(first.Cell, first.Group, first.Atoms);
    quellix::structures::Cif_Block_Data data;
    std::string message;
    EXPECT_TRUE(quellix::structures::Parse_CIF_Lines(written, 0, static_cast<int>(written.size()) - 1, data, message))
        << message;
    const Read_Result second = Read_Lines(written);
    ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
    Expect_Same_Structure(first, second);
    const std::string path = quellix::testing_support::Unique_Temp_Path("written", ".mcif");
    {
      // The stream lives in a block of its own: its end closes and flushes the file before another
      // process opens it.
      std::ofstream out(path);
      for (const std::string& line : written) out << line << '\n';
    }
    // Every atom in the site loop; those that carry a moment in the moment loop too.
    std::string sites, moments;
    // The expected label lists are built in the order of the atoms, since gemmi returns the loop
    // columns in file order and the texts are compared as they stand.
    for (int k = 0; k < first.Atoms.Natoms; ++k) {
      const qa::Mag_Atom_Type& a = first.Atoms.Atom[k];
      sites += (k > 0 ? " " : "") + a.Label;
      // One nonzero component is enough. An atom whose moment is exactly zero must be missing from
      // the written moment loop.
      if (std::any_of(a.Rk[0].begin(), a.Rk[0].end(), [](float m) { return m != 0.0f; }))
        moments += (moments.empty() ? "" : " ") + a.Label;
    }
    // The first entry is the block count. If no atom carries a moment the third expected text is
    // empty, which matches the blank line Python prints for a column that is not there.
    EXPECT_EQ(Gemmi_Reading(path), (std::vector<std::string>{"1", sites, moments}));
    // The checks since the file was created are EXPECTs, so the removal is reached even after a
    // mismatch.
    std::remove(path.c_str());
  }
}

namespace {

// Every value and uncertainty of the records, compared exactly; with `b_converted` the
// displacement parameters of b passed through U written to its uncertainty's digits, and agree
// to that rounding.
void Expect_Identical_Values(const Read_Result& a, const Read_Result& b, bool b_converted = false) {
  // Equality of floats with no tolerance: the writer has to give enough digits for the reader to
  // arrive at the same float, and the uncertainties must come back with the same last digit.
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(a.Cell.Lengths[c], b.Cell.Lengths[c]);
    EXPECT_EQ(a.Cell.Angles[c], b.Cell.Angles[c]);
    EXPECT_EQ(a.Cell.Lengths_Sigma[c], b.Cell.Lengths_Sigma[c]);
    EXPECT_EQ(a.Cell.Angles_Sigma[c], b.Cell.Angles_Sigma[c]);
  }
  // ASSERT guards the loop below, which runs over the count of a and indexes b with it.
  ASSERT_EQ(a.Group.Num_Kv, b.Group.Num_Kv);
  for (int k = 0; k < a.Group.Num_Kv; ++k) EXPECT_EQ(a.Group.Kv[k], b.Group.Kv[k]);
  ASSERT_EQ(a.Atoms.Natoms, b.Atoms.Natoms);
  for (int k = 0; k < a.Atoms.Natoms; ++k) {
    const qa::Mag_Atom_Type& x = a.Atoms.Atom[k];
    const qa::Mag_Atom_Type& y = b.Atoms.Atom[k];
    SCOPED_TRACE(x.Label);
    EXPECT_EQ(x.X, y.X);
    EXPECT_EQ(x.X_Std, y.X_Std);
    EXPECT_EQ(x.Occ, y.Occ);
    EXPECT_EQ(x.Occ_Std, y.Occ_Std);
    if (b_converted) {
      // B is 8 pi^2 U, so a value given as B is rounded when it is written as U. The value may
      // move by half its uncertainty, the uncertainty by a twentieth: for B = 0.80 with
      // uncertainty 0.04 that is 0.02 and 0.002. Without an uncertainty both tolerances are zero
      // and the values must be equal.
      EXPECT_NEAR(x.Biso, y.Biso, 0.5f * x.Biso_Std);
      EXPECT_NEAR(x.Biso_Std, y.Biso_Std, 0.05f * x.Biso_Std);
    } else {
      EXPECT_EQ(x.Biso, y.Biso);
      EXPECT_EQ(x.Biso_Std, y.Biso_Std);
    }
    EXPECT_EQ(x.Rk[0], y.Rk[0]);
    EXPECT_EQ(x.Rk_Std[0], y.Rk_Std[0]);
  }
}

// A monoclinic cell given to four decimals without uncertainty, a propagation vector as a CIF 2
// list, and an occupancy with its uncertainty on a site of half the general multiplicity.
const std::vector<std::string> Precise_Values_File = {"data_precise",
                                                      "_cell_length_a 5.4321",
                                                      "_cell_length_b 6.0",
                                                      "_cell_length_c 7.12345",
                                                      "_cell_angle_alpha 90",
                                                      "_cell_angle_beta 104.2968",
                                                      "_cell_angle_gamma 90",
                                                      "loop_",
                                                      "_parent_propagation_vector.id",
                                                      "_parent_propagation_vector.kxkykz",
                                                      "k1 [0.5 0 0.25]",
                                                      "loop_",
                                                      "_space_group_symop_magn_operation.id",
                                                      "_space_group_symop_magn_operation.xyz",
                                                      "1 x,y,z,+1",
                                                      "2 -x,-y,-z,+1",
                                                      "loop_",
                                                      "_atom_site_label",
                                                      "_atom_site_type_symbol",
                                                      "_atom_site_fract_x",
                                                      "_atom_site_fract_y",
                                                      "_atom_site_fract_z",
                                                      "_atom_site_U_iso_or_equiv",
                                                      "_atom_site_occupancy",
                                                      "Fe1 Fe3+ 0 0 0 0.0123 0.932(5)",
                                                      "O1 O2- 0.123456 0.2 0.3 0.0071(4) 1",
                                                      "loop_",
                                                      "_atom_site_moment.label",
                                                      "_atom_site_moment.crystalaxis_x",
                                                      "_atom_site_moment.crystalaxis_y",
                                                      "_atom_site_moment.crystalaxis_z",
                                                      "Fe1 1.2345 0 -3.5(1)"};

}  // namespace

// The first write is compared with the source, with allowance for a conversion of B to U; later
// cycles must change nothing at all. This catches values that lose a digit each time they are
// saved, which a single round trip within tolerances would let through.
TEST(MagneticCif, ThreeWriteReadCyclesKeepEveryValueAndUncertainty) {
  std::vector<std::pair<std::string, std::vector<std::string>>> files{{"precise values", Precise_Values_File}};
  for (const Reference_File& f : Load_Reference()) {
    quellix::structures::File_Lines_Type file;
    quellix::structures::Load_File_Lines(Data_Folder + f.Name, file);
    files.emplace_back(f.Name, file.Line);
  }
  for (const auto& [name, lines] : files) {
    SCOPED_TRACE(name);
    const Read_Result original = Read_Lines(lines);
    ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
    // A file that gives B instead of U sees its values converted once, on the first write.
    const bool b_given = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
      // Item names in CIF do not depend on case, so the line is lowered before the search. The
      // cast to unsigned char is needed because tolower is undefined for negative char values.
      std::string lower(l);
      std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
      return lower.find("_atom_site_b_iso_or_equiv") != std::string::npos;
    });
    const Read_Result first = Read_Lines(qm::MCIF_Lines(original.Cell, original.Group, original.Atoms));
    ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
    // Only this first comparison allows for the conversion. From here on the displacement
    // parameters have been read from U, and the cycles below are held to exact equality.
    Expect_Identical_Values(original, first, b_given);
    Read_Result current = first;
    for (int cycle = 2; cycle <= 3; ++cycle) {
      SCOPED_TRACE("cycle " + std::to_string(cycle));
      current = Read_Lines(qm::MCIF_Lines(current.Cell, current.Group, current.Atoms));
      ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
      // Compared with the first cycle and not with the one just before, so that a small drift
      // cannot pass by being divided among the cycles.
      Expect_Identical_Values(first, current);
    }
  }
  // The values as the file gave them, and the list read as a vector.
  const Read_Result r = Read_Lines(Precise_Values_File);
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  // Exact comparison works for these components because 0.5, 0 and 0.25 are exact in binary.
  EXPECT_EQ(r.Group.Kv[0], (quellix::Vec3f{0.5f, 0.0f, 0.25f}));
  // The round trip above would also pass with more digits than the file gave. This part looks at
  // the text itself: the decimals of the source have to appear again, although none of those
  // listed below is exact in binary.
  const std::vector<std::string> written = qm::MCIF_Lines(r.Cell, r.Group, r.Atoms);
  auto has = [&](const std::string& text) {
    return std::any_of(written.begin(), written.end(),
                       [&](const std::string& l) { return l.find(text) != std::string::npos; });
  };
  // The blanks on both sides of 0.932(5) make it match as a whole field. The other texts are open
  // at the end and would also match with further digits after them.
  for (const char* text : {"_cell_angle_beta   104.2968", "_cell_length_a     5.4321", "_cell_length_c     7.12345",
                           " 0.932(5) ", " 0.0123", " 0.123456", " 1.2345"})
    EXPECT_TRUE(has(text)) << text;
}

namespace {

// A small file around the given lines: a cell and the two operators x,y,z and -x,-y,-z.
std::vector<std::string> With_Frame(const std::vector<std::string>& body, bool with_operators = true) {
  std::vector<std::string> lines = {"data_test",           "_cell_length_a 5.0",   "_cell_length_b 6.0",
                                    "_cell_length_c 7.0",  "_cell_angle_alpha 90", "_cell_angle_beta 90",
                                    "_cell_angle_gamma 90"};
  if (with_operators)
    for (const char* line : {"loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz",
                             "1 x,y,z,+1", "2 -x,-y,-z,+1"})
      lines.push_back(line);
  lines.insert(lines.end(), body.begin(), body.end());
  return lines;
}

// An empty Message means that the wording is not fixed; the test then asks only for an error that
// names a line or the file.
struct Broken_Case {
  const char* What;
  std::vector<std::string> Lines;
  std::string Message;  // the whole message
};

}  // namespace

// 97 operator rows and 95 centring rows: 9312 operators, more than a group record holds.
std::vector<std::string> Too_Many_Operators() {
  // The null translation counts as a centring of its own: 97 * (95 + 1) = 9312 passes the limit of
  // 9216, whereas 97 * 95 = 9215 would just stay under it. Changing either row count by one
  // changes what the case proves.
  std::vector<std::string> body = {"loop_", "_space_group_symop_magn_operation.id",
                                   "_space_group_symop_magn_operation.xyz", "1 x,y,z,+1"};
  // The same operator is repeated, so the rows do not form a large group. The expected message
  // comes from counting rows, before equal operators could be merged.
  for (int i = 2; i <= 97; ++i) body.push_back(std::to_string(i) + " -x,-y,-z,+1");
  for (const char* line : {"loop_", "_space_group_symop_magn_centering.id", "_space_group_symop_magn_centering.xyz"})
    body.push_back(line);
  for (int i = 1; i <= 95; ++i) body.push_back(std::to_string(i) + " x+1/2,y,z,+1");
  // No frame operators, since the body brings its own operator loop and the expected message
  // points to its first line, the eighth.
  return With_Frame(body, false);
}

// Each case breaks one thing in an otherwise readable file and expects the exact message, with the
// position of the loop or of the row at fault.
TEST(MagneticCif, BrokenFilesNameTheLine) {
  // Positions count from 1. For the coordinate that is not a number, the atom loop opens at 13,
  // its four names follow at 14 to 17 and the row is 18; the atom loop without z is reported at
  // its opening, 13. In the case that is not a group, the inversion, the C translation and the
  // mirror generate 8 operators where 4 are listed.
  const std::vector<Broken_Case> cases = {
      {"operators times centrings beyond the record", Too_Many_Operators(),
       " Too many magnetic symmetry operators: 97 operators and 95 centrings give 9312, more than 9216 (line 8)"},
      {"no operator loop", With_Frame({}, false),
       " No symmetry operators have been provided in the MCIF file test.mcif"},
      {"operator without its time reversal",
       With_Frame({"loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz", "1 x,y,z"},
                  false),
       " Error reading the time inversion in line: 1 x,y,z (line 11)"},
      {"cell value that is not a number", {"data_x", "_cell_length_a 5.0", "_cell_length_b five"}, ""},
      {"moment loop without components",
       With_Frame({"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                   "Fe1 0 0 0", "loop_", "_atom_site_moment.label", "_atom_site_moment.crystalaxis_x",
                   "_atom_site_moment.crystalaxis_y", "Fe1 1 2"}),
       " Error reading the magnetic_atom_site_moment loop (line 19)"},
      {"atom loop without z",
       With_Frame({"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "Fe1 0 0"}),
       " Error reading the asymmetric unit of magnetic atoms (line 13)"},
      {"coordinate that is not a number",
       With_Frame({"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z",
                   "Fe1 0 ? 0"}),
       " Error reading the asymmetric unit of magnetic atoms (line 18)"},
      {"quote never closed", With_Frame({"_parent_space_group.name_H-M_alt 'P 4/m m m"}), ""},
      {"loop row cut short",
       With_Frame(
           {"loop_", "_atom_site_label", "_atom_site_fract_x", "_atom_site_fract_y", "_atom_site_fract_z", "Fe1 0 0"}),
       ""},
      {"no identity",
       With_Frame({"loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz",
                   "1 -x,-y,-z,+1", "2 x+1/2,y,z,+1"},
                  false),
       "The identity operator is not provided in the mCIF file (line 8)"},
      {"not a group",
       With_Frame({"loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz",
                   "1 x,y,z,+1", "2 -x,-y,-z,+1", "3 x+1/2,y+1/2,z,+1", "4 x,-y,z,+1"},
                  false),
       " Warning! Multip=   4 Calculated Multip:    8 (line 8)"},
      {"propagation vector that is not a vector",
       With_Frame({"loop_", "_parent_propagation_vector.id", "_parent_propagation_vector.kxkykz", "k1 '1/2,q'"}),
       " Error reading the propagation vector loop (line 16)"},
  };
  for (const Broken_Case& c : cases) {
    SCOPED_TRACE(c.What);
    // The returned records are dropped: after a broken file only the error flag and its message
    // count.
    Read_Lines(c.Lines);
    // ASSERT, since the message checks below mean nothing for a file that was read without an
    // error. The first such case ends the whole test.
    ASSERT_TRUE(qm::Err_Magnetic);
    if (!c.Message.empty()) {
      EXPECT_EQ(qm::Err_Magnetic_Mess, c.Message);
    }
    // Every message names the line or the file.
    EXPECT_TRUE(qm::Err_Magnetic_Mess.find("line") != std::string::npos ||
                qm::Err_Magnetic_Mess.find("test.mcif") != std::string::npos)
        << qm::Err_Magnetic_Mess;
  }
  Read_Lines({"data_x", "_cell_length_a 5.0", "_cell_length_b five"});
  // rfind with start 0 returns 0 only if the message begins with this text. What follows the arrow
  // is left open.
  EXPECT_EQ(qm::Err_Magnetic_Mess.rfind(" Error reading the magnetic unit cell parameter 'b' -> ", 0), 0u);
}

// Checks how single items are normalised: quotes of both kinds, names with a dot or an underscore
// between category and item, capitals in names, and blanks inside values.
TEST(MagneticCif, SingleItems) {
  const Read_Result r = Read_Lines(
      With_Frame({"_magnetic_space_group.standard_setting 'yes'", "_parent_space_group.name_H-M_alt \"P 4/m m m\"",
                  "_parent_space_group.IT_number 123", "_space_group.magn_name_BNS 'P_C 4/m m m'",
                  "_space_group.magn_number_BNS 123.349", "_space_group_magn.name_OG \"P_2c 4/m m m\"",
                  "_space_group_magn.point_group \"4/m m m 1'\"",
                  "_parent_space_group.child_transform_Pp_abc 'a, b, 2c; 0, 0, 0'"}));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  EXPECT_TRUE(r.Group.Standard_Setting);
  // The parent symbol keeps its inner blanks, unlike the BNS, OG and point group symbols below:
  // 'P_C 4/m m m' is stored as P_C4/mmm. Code that compares these fields has to respect the
  // difference.
  EXPECT_EQ(r.Group.Parent_Symbol, "P 4/m m m");
  EXPECT_EQ(r.Group.Parent_Number, 123);
  EXPECT_EQ(r.Group.BNS_Symbol, "P_C4/mmm");
  EXPECT_EQ(r.Group.BNS_Number, "123.349");
  EXPECT_EQ(r.Group.OG_Symbol, "P_2c4/mmm");
  // The value ends in an apostrophe that belongs to the symbol, so the file puts it in double
  // quotes and only those may be removed.
  EXPECT_EQ(r.Group.PG_Symbol, "4/mmm1'");
  EXPECT_EQ(r.Group.Trn_From_Parent, "a,b,2c;0,0,0");
  // A bare symbol keeps every character; capitals in names do not matter.
  const Read_Result bare = Read_Lines(With_Frame({"_PARENT_SPACE_GROUP.NAME_H-M_ALT P4/mmm", "_Cell_Length_A 5.43(2)",
                                                  "_magnetic_space_group_standard_setting no"}));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  EXPECT_EQ(bare.Group.Parent_Symbol, "P4/mmm");
  EXPECT_FALSE(bare.Group.Standard_Setting);
  EXPECT_NEAR(bare.Cell.Lengths[0], 5.43f, 1e-5);
  // The digits in brackets count in the last decimal given: 5.43(2) is 5.43 with uncertainty 0.02.
  EXPECT_NEAR(bare.Cell.Lengths_Sigma[0], 0.02f, 1e-6);
}

// Four small groups show how the listed operators are sorted into representatives, centrings,
// anti-centrings and a centre of inversion. They differ in one respect each: an anti-centring, a
// plain inversion at the origin, an inversion with time reversal, and an inversion off the origin.
TEST(MagneticCif, OperatorsCentringsAndAnalysis) {
  // Two operators and an anti-centring (the centring loop's null translation is the identity).
  const Read_Result r =
      Read_Lines(With_Frame({"loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz",
                             "1 x,y,z,+1", "2 -x,-y,z,+1", "loop_", "_space_group_symop_magn_centering.id",
                             "_space_group_symop_magn_centering.xyz", "1 x,y,z,+1", "2 x+1/2,y+1/2,z,-1"},
                            false));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  // Two operators times the null translation and the anti-centring. The identity row of the
  // centring loop must not be counted a second time, or the result would be 6.
  EXPECT_EQ(r.Group.Multip, 4);
  EXPECT_EQ(r.Group.Mag_Type, 4);
  EXPECT_EQ(r.Group.Num_Ops, 2);
  EXPECT_EQ(r.Group.Num_ALat, 1);
  EXPECT_EQ(r.Group.Centre_Text, "Acentric");
  // The operators without centring come first, then the same operators in the same order with the
  // translation added. The moment list below runs parallel to this one.
  const std::vector<std::string> symb = {"x,y,z", "-x,-y,z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,z"};
  // The moment part is det(R) R times the time reversal sign. For the fourth operator the two-fold
  // axis gives -mx,-my,mz, and the sign -1 of the anti-centring turns it into mx,my,-mz.
  const std::vector<std::string> moment = {"mx,my,mz", "-mx,-my,mz", "-mx,-my,-mz", "mx,my,-mz"};
  EXPECT_EQ(r.Group.Symop_Symb, symb);
  EXPECT_EQ(r.Group.MSymop_Symb, moment);
  EXPECT_EQ(r.Group.MSymop[2].Phase, -1.0f);

  // A C-centred group with the inversion at the origin, listed in another order, in the
  // four-column layout of the older dictionary.
  const Read_Result c = Read_Lines(With_Frame(
      {"loop_", "_magnetic_space_group_symop_id", "_magnetic_space_group_symop_operation_xyz",
       "_magnetic_space_group_symop_operation_mxyz", "_magnetic_space_group_symop_operation_timereversal",
       "1 -x+1/2,-y+1/2,-z mx,my,mz 1", "2 x+1/2,y+1/2,z mx,my,mz 1", "3 -x,-y,-z mx,my,mz +1", "4 x,y,z mx,my,mz 1"},
      false));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  // The null translation is entry 0 of Latt and is counted, so the C centring (1/2, 1/2, 0) is
  // entry 1.
  EXPECT_EQ(c.Group.Num_Lat, 2);
  EXPECT_FLOAT_EQ(c.Group.Latt[1][0], 0.5f);
  EXPECT_FLOAT_EQ(c.Group.Latt[1][1], 0.5f);
  // Centred is 2 only for an inversion at the origin without time reversal. That inversion is then
  // factored out, which leaves the identity as the one representative: 2 translations * 2 * 1 = 4
  // operators.
  EXPECT_EQ(c.Group.Centred, 2);
  EXPECT_EQ(c.Group.Centre_Text, "Centric (-1 at origin)");
  EXPECT_EQ(c.Group.Num_Ops, 1);
  EXPECT_EQ(c.Group.Mag_Type, 1);
  // The identity was the last row of the file, yet it comes first here. The inversion follows,
  // then both with the centring: the list is rebuilt in a fixed order and does not keep that of
  // the file.
  EXPECT_EQ(c.Group.Symop_Symb, (std::vector<std::string>{"x,y,z", "-x,-y,-z", "x+1/2,y+1/2,z", "-x+1/2,-y+1/2,-z"}));

  // An inversion with time reversal and no moment part: det(R) R times -1.
  const Read_Result p = Read_Lines(With_Frame(
      {"loop_", "_space_group_symop.magn_id", "_space_group_symop.magn_operation_xyz", "1 x,y,z,+1", "2 -x,-y,-z,-1"},
      false));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  // The inversion has det(R) = -1 and R = -1, so det(R) R is the identity and the sign -1 of the
  // time reversal alone turns the moment round.
  EXPECT_EQ(p.Group.MSymop_Symb[1], "-mx,-my,-mz");
  EXPECT_EQ(p.Group.Mag_Type, 3);
  // The inversion occurs only together with time reversal, so it is not factored out as a centre
  // and Centred stays 1.
  EXPECT_EQ(p.Group.Centred, 1);

  // An inversion off the origin stays a representative; the centre is half its translation.
  const Read_Result o =
      Read_Lines(With_Frame({"loop_", "_space_group_symop_magn_operation.id", "_space_group_symop_magn_operation.xyz",
                             "1 x,y,z,+1", "2 -x+1/2,-y,-z,+1"},
                            false));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  EXPECT_EQ(o.Group.Centred, 0);
  EXPECT_EQ(o.Group.Centre_Text, "Centric (-1 not at origin)");
  // The operator -x+1/2,-y,-z leaves x = 1/4 in place: x = -x + 1/2.
  EXPECT_FLOAT_EQ(o.Group.Centre_Coord[0], 0.25f);
  // With Centred 0 the inversion is not factored out, so both operators are counted as
  // representatives.
  EXPECT_EQ(o.Group.Num_Ops, 2);
}

// The 230 grey groups of the database, each written as a magnetic CIF in several orders of its
// operators (1' among them) and with 1' and the centrings in a centring loop: every reading gives
// the group, of type 2, with no anti-translation (the time reversal alone is no translation).
TEST(MagneticCif, EveryGreyGroupIsReadAsItsOperatorsGiveIt) {
  quellix::testing_support::Point_Tarnvale_At_Build_Suite();
  qm::Load_Magnetic_Database();
  // The groups are taken from the loaded table, so a failed load ends the test here with the
  // reason.
  ASSERT_TRUE(qm::MagDB_Loaded) << qm::Err_MagDB_Mess;
  // Builds one operator row: number, coordinates with the time reversal sign, and the moment part,
  // such as "2 -x,-y,-z,+1 mx,my,mz".
  auto row = [](const qm::Magnetic_Space_Group_Type& g, std::size_t k, std::size_t id) {
    return std::to_string(id) + " " + g.Symop_Symb[k] + (g.MSymop[k].Phase > 0 ? ",+1 " : ",-1 ") + g.MSymop_Symb[k];
  };
  int grey = 0;
  // Groups are numbered from 1, so the last number is included in the loop.
  for (int number = 1; number <= qm::MagDB_Num_Groups; ++number) {
    if (qm::MagDB.Groups[number].Mag_Type != 2) continue;
    ++grey;
    qm::Magnetic_Space_Group_Type db;
    qm::Lookup_Magnetic_Group(std::to_string(number), "", db, std::nullopt, true);
    ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
    const std::size_t n = db.Multip;
    // n stands for not found, since no operator has that index. The loop stops at the first
    // identity with a negative phase, and the ASSERT after it makes sure that there is one before
    // prime is used as an index.
    std::size_t prime = n;  // 1'
    for (std::size_t k = 0; k < n && prime == n; ++k)
      if (db.Symop_Symb[k] == "x,y,z" && db.MSymop[k].Phase < 0) prime = k;
    ASSERT_LT(prime, n) << number;
    std::vector<std::vector<std::size_t>> orders(4);
    for (std::size_t k = 0; k < n; ++k) orders[0].push_back(k);  // as the database lists them
    orders[1].assign(orders[0].rbegin(), orders[0].rend());      // reversed
    orders[2] = orders[0];                                       // 1' first
    // Whatever stood first takes the place of 1', so the order still holds each operator once.
    std::swap(orders[2][0], orders[2][prime]);
    // Steps of 7 through the indices, starting in the middle. With n = 8 the order is 4, 3, 2, 1,
    // 0, 7, 6, 5. Each index comes once only if 7 does not divide n.
    for (std::size_t k = 0; k < n; ++k) orders[3].push_back((k * 7 + n / 2) % n);  // shuffled
    if (std::gcd(std::size_t{7}, n) != 1) std::rotate(orders[3].begin(), orders[3].begin() + n / 2, orders[3].end());
    std::vector<std::vector<std::string>> files;
    for (std::size_t o = 0; o < orders.size(); ++o) {
      std::vector<std::string> body = {"loop_", "_space_group_symop_magn_operation.id",
                                       "_space_group_symop_magn_operation.xyz",
                                       "_space_group_symop_magn_operation.mxmymz"};
      // Marks the operators already written. An order that repeats an index then still gives one
      // row for each operator, and the indices it left out are added after the loop.
      std::vector<bool> used(n, false);
      for (std::size_t k : orders[o]) {
        if (used[k]) continue;
        used[k] = true;
        // The body starts with four header lines, so body.size() - 3 numbers the rows from 1.
        body.push_back(row(db, k, body.size() - 3));
      }
      if (std::count(used.begin(), used.end(), true) != static_cast<long>(n)) {
        // Reached only if the order above missed some operators: they are added in database order,
        // so the file lists the complete group in any case.
        for (std::size_t k = 0; k < n; ++k)
          if (!used[k]) body.push_back(row(db, k, body.size() - 3));
      }
      files.push_back(With_Frame(body, false));
    }
    // The operators without time reversal and without centrings, then 1' and the centrings, with
    // and without time reversal, in a centring loop.
    {
      std::vector<std::string> body = {"loop_", "_space_group_symop_magn_operation.id",
                                       "_space_group_symop_magn_operation.xyz",
                                       "_space_group_symop_magn_operation.mxmymz"};
      // This relies on the database listing the operators with the null translation first and then
      // one block for each centring. The first n / Num_Lat operators are then those without
      // centring; for n = 16 and Num_Lat = 2 they are the first 8.
      const std::size_t listed = n / static_cast<std::size_t>(db.Num_Lat);
      for (std::size_t k = 0; k < listed; ++k)
        if (db.MSymop[k].Phase > 0) body.push_back(row(db, k, body.size() - 3));
      // The time reversal comes before the identity on purpose: the reader must not take the first
      // centring row for the null translation. Together with the operators of positive phase
      // above, these two rows give back the half of the group that was left out.
      for (const char* line :
           {"loop_", "_space_group_symop_magn_centering.id", "_space_group_symop_magn_centering.xyz",
            "_space_group_symop_magn_centering.mxmymz", "1 x,y,z,-1 -mx,-my,-mz", "2 x,y,z,+1 mx,my,mz"})
        body.push_back(line);
      // Writes a translation as a fraction with the smallest denominator up to 12, so that thirds
      // are given exactly: 0.6667 misses for 1 and 2 and gives +2/3. If no denominator fits, the
      // text is empty and the translation would be lost from the row. Zero would become +0/1, so
      // the caller leaves it out.
      auto fraction = [](float v) {
        for (int d = 1; d <= 12; ++d)
          if (std::fabs(v * static_cast<float>(d) - std::round(v * static_cast<float>(d))) < 1e-4f)
            return "+" + std::to_string(std::lround(v * static_cast<float>(d))) + "/" + std::to_string(d);
        return std::string();
      };
      // Starts at 1 because the null translation has been written above as rows 1 and 2.
      for (int c = 1; c < db.Num_Lat; ++c) {
        std::string t;
        const char* xyz = "xyz";
        for (int i = 0; i < 3; ++i) {
          const float v = db.Latt[c][i];
          // For the translation (1/2, 1/2, 0) the text grows to x+1/2,y+1/2,z.
          t += std::string(i ? "," : "") + xyz[i] + (std::fabs(v) < 1e-6f ? "" : fraction(v));
        }
        // Two rows for each centring, numbered on from the two above: c = 1 gives 3 and 4, c = 2
        // gives 5 and 6.
        body.push_back(std::to_string(2 * c + 1) + " " + t + ",+1 mx,my,mz");
        body.push_back(std::to_string(2 * c + 2) + " " + t + ",-1 -mx,-my,-mz");
      }
      files.push_back(With_Frame(body, false));
    }
    // Five files for each group: the four orders, then the one with the centring loop.
    for (std::size_t f = 0; f < files.size(); ++f) {
      SCOPED_TRACE(std::string(db.BNS_Symbol) + " file " + std::to_string(f));
      const Read_Result r = Read_Lines(files[f]);
      ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
      EXPECT_EQ(r.Group.Mag_Type, 2);
      // In a centred grey group every centring also occurs with time reversal. Those products come
      // from 1' and must not be counted as anti-translations, or the group would be taken for type
      // 4.
      EXPECT_EQ(r.Group.Num_ALat, 0);
      EXPECT_EQ(r.Group.Num_Lat, db.Num_Lat);
      EXPECT_EQ(r.Group.Multip, db.Multip);
      // Every operator of the database's group, and as many: the same group.
      EXPECT_EQ(qm::Missing_Operator(r.Group, db), "");
      // The identity without time reversal has to lead the list even where the file began with 1'
      // or with the last operator of the database.
      EXPECT_EQ(r.Group.Symop_Symb[0], "x,y,z");
      EXPECT_GT(r.Group.MSymop[0].Phase, 0.0f);
    }
  }
  // Shows that the loop has met all grey groups; a table with wrong types could otherwise pass
  // with few or none tested.
  EXPECT_EQ(grey, 230);
}

TEST(MagneticCif, TranslationList) {
  // Preset to a value that no call below returns, so that an index left unset would show.
  int position = 5;
  // Translations are compared modulo whole cells: (1, 0, -2) is the null translation, which counts
  // as present even in an empty list. It has no entry there, hence the index -1.
  EXPECT_TRUE(qm::Is_In_Translation_List({1, 0, -2}, {}, 0, position));
  EXPECT_EQ(position, -1);
  // (0.5, 0.5, 1) and (-0.5, 0.5, 0) differ by (1, 0, 1), a lattice vector, so the second entry
  // matches. The index counts from 0.
  EXPECT_TRUE(qm::Is_In_Translation_List({0.5f, 0.5f, 1}, {{0, 0, 0.5f}, {-0.5f, 0.5f, 0}}, 2, position));
  EXPECT_EQ(position, 1);
  EXPECT_FALSE(qm::Is_In_Translation_List({0.5f, 0, 0}, {{0, 0, 0.5f}}, 1, position));
  // The index is -1 here as well as for the null translation, so only the return value tells the
  // two apart.
  EXPECT_EQ(position, -1);
}

TEST(MagneticCif, RepresentationsAndPropagationVectors) {
  const Read_Result r = Read_Lines(With_Frame(
      {"loop_", "_magnetic_propagation_vector_seq_id", "_magnetic_propagation_vector_kxkykz", "k1 '1/2,0,-1/3'",
       "k2 '0,0,0.1234'", "loop_", "_irrep_id", "_irrep_dimension", "_irrep_small_dimension", "_irrep_action",
       "_irrep_modes_number", "mX1 2 1 primary 3", "mX2 x ? secondary 1"}));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  ASSERT_EQ(r.Group.Num_Kv, 2);
  EXPECT_EQ(r.Group.Kv_Label[0], "k1");
  EXPECT_NEAR(r.Group.Kv[0][0], 0.5f, 1e-6);
  EXPECT_NEAR(r.Group.Kv[0][1], 0.0f, 1e-6);
  // The fraction keeps its sign: -1/3 is not brought into the range from 0 to 1 as 2/3.
  EXPECT_NEAR(r.Group.Kv[0][2], -1.0f / 3.0f, 1e-6);
  EXPECT_NEAR(r.Group.Kv[1][2], 0.1234f, 1e-6);
  ASSERT_EQ(r.Group.Num_Irreps, 2);
  EXPECT_EQ(r.Group.Irrep_Id[1], "mX2");
  // The second row gives x and ? where numbers belong. Both are read as 0 and the file is still
  // accepted, unlike a coordinate that is not a number.
  EXPECT_EQ(r.Group.Irrep_Dim, (std::vector<int>{2, 0}));
  EXPECT_EQ(r.Group.Small_Irrep_Dim, (std::vector<int>{1, 0}));
  EXPECT_EQ(r.Group.Irrep_Modes, (std::vector<int>{3, 1}));
  EXPECT_EQ(r.Group.Irrep_Action[0], "primary");
  // Components in columns of their own; the placeholder row of the representation loop.
  const Read_Result c =
      Read_Lines(With_Frame({"loop_", "_magnetic_propagation_vector_seq_id", "_magnetic_propagation_vector_kx",
                             "_magnetic_propagation_vector_ky", "_magnetic_propagation_vector_kz", "k1 1/2 0 -1/3",
                             "loop_", "_irrep_id", "_irrep_dimension", "?  ?"}));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  EXPECT_NEAR(c.Group.Kv[0][2], -1.0f / 3.0f, 1e-6);
  // A row made only of ? stands for no value, so no representation is counted and the list of
  // names stays empty.
  EXPECT_EQ(c.Group.Num_Irreps, 0);
  EXPECT_TRUE(c.Group.Irrep_Id.empty());
}

// One file brings together the loops that meet in an atom record: positions, moments, moment
// constraints and atom types. They are joined by label or by element, and the symmform column
// between x and y checks that columns are found by name and not by position.
TEST(MagneticCif, AtomsMomentsConstraintsAndFormFactors) {
  const Read_Result r = Read_Lines(With_Frame({"loop_",
                                               "_atom_site_label",
                                               "_atom_site_type_symbol",
                                               "_atom_site_fract_x",
                                               "_atom_site_fract_symmform",
                                               "_atom_site_fract_y",
                                               "_atom_site_fract_z",
                                               "_atom_site_U_iso_or_equiv",
                                               "_atom_site_Wyckoff_label",
                                               "Fe1 . 0 x,y,z 0 0 0.0100(5) a",
                                               "O2 . 0.1 x,y,z 0.2 0.3 . .",
                                               "Mn1 Mn3+ 0.5 x,y,z 0.5 0.5 ? b",
                                               "Ho1 Ho3+ 0.25 x,y,z 0.25 0.25 ? .",
                                               "loop_",
                                               "_atom_site_moment.label",
                                               "_atom_site_moment.crystalaxis_x",
                                               "_atom_site_moment.crystalaxis_y",
                                               "_atom_site_moment.crystalaxis_z",
                                               "Fe1 1.5(1) 0 2.0",
                                               "Mn1 3 1 2",
                                               "loop_",
                                               "_magnetic_atom_site_moment_symmetry_constraints_label",
                                               "_atom_site_magnetic_moment_symmetry_constraints_mxmymz",
                                               "Mn1 mx,mx,0",
                                               "loop_",
                                               "_atom_type_symbol",
                                               "_atom_type_symbol_magnetic",
                                               "Fe Fe3+",
                                               "O ."}));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  // The references below point into the atom list, so a wrong count has to end the test before
  // they are taken.
  ASSERT_EQ(r.Atoms.Natoms, 4);
  const qa::Mag_Atom_Type& fe = r.Atoms.Atom[0];
  const qa::Mag_Atom_Type& o = r.Atoms.Atom[1];
  const qa::Mag_Atom_Type& mn = r.Atoms.Atom[2];
  const qa::Mag_Atom_Type& ho = r.Atoms.Atom[3];
  EXPECT_EQ(fe.Chem, "Fe");
  EXPECT_EQ(fe.Sfac_Symbol, "Fe3+");  // from the atom-type loop
  EXPECT_EQ(o.Chem, "O");
  EXPECT_EQ(o.Moment, 0.0f);  // "." names no magnetic species
  EXPECT_EQ(mn.Chem, "Mn");
  EXPECT_EQ(mn.Sfac_Symbol, "Mn3+");
  EXPECT_EQ(fe.Wyckoff, 'a');
  EXPECT_FLOAT_EQ(fe.Ueq, 0.01f);
  // B = 8 pi^2 U: 78.95683 * 0.0100 = 0.7895683, and the uncertainty 0.0005 scales to 0.0394784.
  EXPECT_NEAR(fe.Biso, 0.7895683f, 1e-6);
  EXPECT_NEAR(fe.Biso_Std, 0.0394784f, 1e-6);
  // Special positions of x,y,z and -x,-y,-z: one site of two operators.
  EXPECT_EQ(fe.Mult, 1);
  // The occupancy is stored as site multiplicity over general multiplicity. The inversion maps the
  // origin onto itself, so Fe1 has 1 / 2 = 0.5, while O2 at a general position has 2 / 2 = 1.
  EXPECT_FLOAT_EQ(fe.Occ, 0.5f);
  EXPECT_EQ(o.Mult, 2);
  EXPECT_FLOAT_EQ(o.Occ, 1.0f);
  EXPECT_FLOAT_EQ(fe.Rk[0][0], 1.5f);
  EXPECT_FLOAT_EQ(fe.Rk[0][2], 2.0f);
  EXPECT_FLOAT_EQ(fe.Rk_Std[0][0], 0.1f);
  // Moment does not hold the length of the vector, which would be 2.5 from 1.5 and 2.0 on these
  // orthogonal axes.
  EXPECT_EQ(fe.Moment, 99.0f);
  // The constraint mx,mx,0 overrides the listed 3, 1, 2: the second component takes the value of
  // the first and the third becomes zero.
  EXPECT_EQ(mn.Rk[0], (quellix::Vec3f{3, 3, 0}));
  EXPECT_EQ(mn.Info, "Mn1 mx,mx,0");
  // The tables have to be in memory before the two lookups below can find their names.
  quellix::scattering::Load_Magnetic_Form_Tables();
  EXPECT_EQ(fe.Aux_Index[1], quellix::scattering::Find_Magnetic_Form_Factor("MFE3"));
  EXPECT_EQ(ho.Aux_Index[1], quellix::scattering::Find_Magnetic_Form_Factor("JHO3"));
  // Without this check the comparison above would also hold if both sides were -1, the index O2
  // has for want of a magnetic species.
  EXPECT_GE(ho.Aux_Index[1], 0);
  EXPECT_EQ(o.Aux_Index[1], -1);
}

// The same file with a byte order mark, tabs in place of blanks and carriage returns at the line
// ends must give the same structure. The group is compared as a set of operators, the values
// within the rounding of Expect_Same_Structure.
TEST(MagneticCif, OddEncodingsReadAlike) {
  quellix::structures::File_Lines_Type file;
  quellix::structures::Load_File_Lines(Data_Folder + "kagome_120_magndata.mcif", file);
  const Read_Result plain = Read_Lines(file.Line);
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  std::vector<std::string> odd = file.Line;
  // The three bytes are the UTF-8 byte order mark. It must not become part of the first word, or
  // the data block would not be recognised.
  odd[0] = "\xEF\xBB\xBF" + odd[0];
  for (std::string& line : odd) {
    // Blanks inside quoted values become tabs too, so symbols in quotes are also tested.
    std::replace(line.begin(), line.end(), ' ', '\t');
    line += '\r';
  }
  const Read_Result changed = Read_Lines(odd);
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  Expect_Same_Structure(plain, changed);
}

// Each file is cut after every line, which leaves loops without rows, headers without columns and
// rows without partners. The outcome is not fixed for each length: a reading must either report an
// error with a text or give a group with operators and a consistent atom count.
TEST(MagneticCif, EveryTruncationIsReadOrRejected) {
  for (const Reference_File& f : Load_Reference()) {
    SCOPED_TRACE(f.Name);
    quellix::structures::File_Lines_Type file;
    quellix::structures::Load_File_Lines(Data_Folder + f.Name, file);
    // The bound is included, so both the empty file and the complete one are tried.
    for (std::size_t n = 0; n <= file.Line.size(); ++n) {
      const std::vector<std::string> part(file.Line.begin(), file.Line.begin() + static_cast<std::ptrdiff_t>(n));
      const Read_Result r = Read_Lines(part);
      if (qm::Err_Magnetic) {
        EXPECT_FALSE(qm::Err_Magnetic_Mess.empty());
      } else {
        // A file read in full holds its operators and the atoms its loop lists.
        EXPECT_GT(r.Group.Multip, 0);
        EXPECT_EQ(r.Atoms.Natoms, static_cast<int>(r.Atoms.Atom.size()));
      }
    }
  }
}

// Compares whole written lines, so a change of column width or number of decimals in the writer
// shows up here. The lines are then read back, and the choice of cell is tested with the magnetic
// cell switched off.
TEST(MagneticCif, WriterLines) {
  const Read_Result r = Read_Lines(With_Frame({"loop_",
                                               "_irrep_id",
                                               "_irrep_dimension",
                                               "_irrep_small_dimension",
                                               "_irrep_action",
                                               "_irrep_modes_number",
                                               "mX1 2 1 primary 3",
                                               "mX2 1 ? secondary ?",
                                               "loop_",
                                               "_space_group_magn_transforms.id",
                                               "_space_group_magn_transforms.Pp_abc",
                                               "_space_group_magn_transforms.source",
                                               "1 a,b,c;0,0,0 parent",
                                               "2 'b, a, -c; 1/2, 0, 0' 'BNS standard'",
                                               "loop_",
                                               "_atom_site_label",
                                               "_atom_site_fract_x",
                                               "_atom_site_fract_y",
                                               "_atom_site_fract_z",
                                               "Fe1_long_label -0.125(3) 0 0",
                                               "loop_",
                                               "_atom_site_moment_label",
                                               "_atom_site_moment_crystalaxis_x",
                                               "_atom_site_moment_crystalaxis_y",
                                               "_atom_site_moment_crystalaxis_z",
                                               "Fe1_long_label -1.5(2) -2 -0.25"}));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  // Two transformations are listed; the one whose source is BNS standard is taken, with its blanks
  // removed.
  EXPECT_EQ(r.Group.Trn_To_Standard, "b,a,-c;1/2,0,0");
  // A copy, because its phase and its cell flag are altered below, while r.Group is still needed
  // unchanged for the reading back.
  qm::Magnetic_Space_Group_Type g = r.Group;
  g.MSymop[1].Phase = 0;  // not a sign: written as it is
  const std::vector<std::string> lines = qm::MCIF_Lines(r.Cell, g, r.Atoms);
  auto has = [&](const std::string& line) { return std::find(lines.begin(), lines.end(), line) != lines.end(); };
  EXPECT_TRUE(has("_space_group_symop_magn_operation.id"));
  EXPECT_TRUE(has("_space_group_symop_magn_operation.xyz"));
  EXPECT_TRUE(has("_space_group_symop_magn_operation.mxmymz"));
  EXPECT_TRUE(has("  1 x,y,z,+1 mx,my,mz"));
  EXPECT_TRUE(has("  2 -x,-y,-z,+0 mx,my,mz"));
  // A length without an uncertainty is filled up to five decimals.
  EXPECT_TRUE(has("_cell_length_a     5.00000"));
  // Rows give every column of the header, "?" where a representation has no value.
  EXPECT_TRUE(has("mX1     2   1   ?  primary   3"));
  EXPECT_TRUE(has("mX2     1   ?   ?  secondary   ?"));
  // Negative values kept apart from the field before them.
  EXPECT_TRUE(has("Fe1_long_l     Fe -0.125(3)    0.00000      0.00000      0.00000    1.00000      2 ."));
  // The label is cut to ten characters in both loops, so site and moment still match. The
  // component with an uncertainty keeps its own digits, -1.5(2), while those without one are
  // filled up to four decimals.
  EXPECT_TRUE(has("Fe1_long_l  -1.5(2)     -2.0000     -0.2500"));
  // Writes r.Group and not the altered copy g, whose phase of 0 is not a valid time reversal sign.
  const Read_Result back = Read_Lines(qm::MCIF_Lines(r.Cell, r.Group, r.Atoms));
  ASSERT_FALSE(qm::Err_Magnetic) << qm::Err_Magnetic_Mess;
  Expect_Same_Structure(r, back);

  // Without a magnetic cell and without a second cell no cell is written.
  g.Magnetic_Cell = false;
  const std::vector<std::string> no_cell = qm::MCIF_Lines(r.Cell, g, r.Atoms);
  // rfind with start 0 looks for the text at the beginning of the line only.
  EXPECT_TRUE(std::none_of(no_cell.begin(), no_cell.end(),
                           [](const std::string& l) { return l.rfind("_cell_length", 0) == 0; }));
  quellix::metrics::Cell_Type other = r.Cell;
  other.Lengths[0] = 9.5f;
  const std::vector<std::string> second = qm::MCIF_Lines(r.Cell, g, r.Atoms, &other);
  // The length 9.5 belongs to the second cell, while r.Cell has 5. The extra argument therefore
  // brings the cell lines back although the group is still marked as having no magnetic cell.
  EXPECT_NE(std::find(second.begin(), second.end(), "_cell_length_a     9.50000"), second.end());
}
