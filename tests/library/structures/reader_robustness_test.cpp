// Damaged copies of real-style files: every reader either fails with a message or returns a
// structure whose counts and numbers are sound; none crashes.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "structure_test_lines.h"
#include "structures/pcr_reader.h"
#include "structures/shelx_reader.h"
#include "structures/structure_file_frame.h"
#include "structures/xtd_molecular.h"
#include "structures/xtd_reader.h"

namespace quellix::structures {
namespace {

std::vector<std::string> Data_File(const std::string& name) {
  File_Lines_Type file;
  Load_File_Lines(std::string(TARNVALE_TEST_DATA) + "/structures/" + name, file);
  return file.Line;
}

// One random damage: a character changed, inserted or removed, a line doubled, dropped or cut.
void Damage(std::vector<std::string>& lines, std::mt19937& rng) {
  // An empty list has no line to pick: pick(0) would compute 0 - 1 in an unsigned type and ask for
  // an index in a huge range.
  if (lines.empty()) return;
  static const std::string alphabet = " 0123456789.-+()=#!/,xyzXYZ_abcATOMatomCELLcellSFACUNITFVARMOLE\t";
  auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(rng); };
  std::string& line = lines[pick(lines.size())];
  // An empty line gives position 0, which is still valid for the insertion in case 1 and the cut
  // in the default case. The replacement and the removal need an existing character and test for
  // it.
  const std::size_t pos = line.empty() ? 0 : pick(line.size());
  switch (pick(6)) {
    case 0:
      if (!line.empty()) line[pos] = alphabet[pick(alphabet.size())];
      break;
    case 1: line.insert(line.begin() + static_cast<std::ptrdiff_t>(pos), alphabet[pick(alphabet.size())]); break;
    case 2:
      if (!line.empty()) line.erase(pos, 1);
      break;
    // Inserting or erasing in the vector can invalidate the reference line, so nothing may use it
    // after cases 3 and 4. Passing an element of the vector to its own insert is allowed.
    case 3: lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(pick(lines.size())), line); break;
    case 4: lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(pick(lines.size()))); break;
    default: line.resize(pos); break;
  }
}

// An error has to come with a message, and the structure is then not examined, since a reader may
// have stopped half way.
void Expect_Sound(const atoms::Atom_List_Type& atm) {
  if (Err_Formats) {
    EXPECT_FALSE(Err_Formats_Mess.empty());
    return;
  }
  // The cast also catches a negative count, which becomes a huge unsigned number and fails the
  // comparison.
  ASSERT_LE(static_cast<std::size_t>(atm.Natoms), atm.Atom.size());
  for (int i = 0; i < atm.Natoms; ++i) {
    const atoms::Atom_Type& a = atm.Atom[i];
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(std::isfinite(a.X[k])) << a.Label;
    EXPECT_TRUE(std::isfinite(a.Occ)) << a.Label;
    EXPECT_TRUE(std::isfinite(a.Biso)) << a.Label;
  }
}

TEST(ReaderRobustness, DamagedFiles) {
  // The text has two phases, so that the alternating phase number below finds both, and it mixes
  // atoms, a molecule and symmetry generators to take damage in different parts of the format.
  const std::vector<std::string> xtd = testing::Split_Lines(
      "TITLE test\nphase_ one\nCell 5.4307(2) 5.4307 5.4307 90 90 90\nSpgr F d -3 m\n"
      "Atom Si1 Si 0.125 0.125 0.125 0.4 1.0 # site\nU_ij 0.01 0.01 0.01 0 0 0\n"
      "MOLEX 2 m C\n0.1 0.2 0.3 10 20 30 E TLS\n0 0 0 0 0 0\n1 2 3 4 5 6\n0 0 0 0 0 0\n"
      "1 2 3 4 5 6\n0 0 0 0 0 0\n1 2 3 4 5 6 7 8 9\n0 0 0 0 0 0 0 0 0\nC1 C 0 0 0\nC2 C 1 0 0\n"
      "XYZ_FRAME 0 0 0 1 0 0 0 1 0\nPATT_1 NEUT_2THE 1.594 0 0 10 150\nphase_ two\ncell 4 4 4 90 90 90\n"
      "gen -x,-y,z\ngen x,-y,-z\natom Fe1 Fe3+ 0 0 0\n");
  const std::vector<std::vector<std::string>> shelx{Data_File("disordered_p21c.res"), Data_File("quartz_p3221.ins"),
                                                    Data_File("organic_c2c.ins")};
  const std::vector<std::string> pcr = Data_File("silicon_corundum.pcr");
  // The fixed seed makes a run repeatable with the same standard library. The generator runs on
  // from round to round, so a failing round can be reproduced only by going through those before
  // it.
  std::mt19937 rng(20261219);
  for (int round = 0; round < 400; ++round) {
    SCOPED_TRACE(round);
    const int damages = 1 + round % 4;
    // The three readers of a round share these objects, so the later ones start from filled
    // results. Each atom list has to be checked before the next reader overwrites it.
    metrics::Cell_Type cell;
    spacegroups::Spg_Type spg;
    atoms::Atom_List_Type atm;

    std::vector<std::string> x = xtd;
    for (int d = 0; d < damages; ++d) Damage(x, rng);
    Job_Info_Type job;
    Read_XTD_Crystal(x, static_cast<int>(x.size()), cell, spg, atm, std::nullopt, 1 + round % 2, &job);
    Expect_Sound(atm);
    molecules::Molecular_Crystal_Type mc;
    // The molecular reader starts with the cell that the crystal reader has just produced from the
    // same damaged text, whatever its state.
    mc.Cell = cell;
    Read_XTD_Molecular_Crystal(x, static_cast<int>(x.size()), mc);
    EXPECT_LE(static_cast<std::size_t>(mc.N_Mol), mc.Mol.size());

    std::vector<std::string> s = shelx[static_cast<std::size_t>(round) % shelx.size()];
    for (int d = 0; d < damages; ++d) Damage(s, rng);
    Read_SHELX_Crystal(s, static_cast<int>(s.size()), cell, spg, atm);
    Expect_Sound(atm);

    std::vector<std::string> p = pcr;
    for (int d = 0; d < damages; ++d) Damage(p, rng);
    // Clears an error left by the SHELX copy, so that Expect_Sound judges the PCR reading by its
    // own outcome.
    Reset_Error_Formats();
    Read_PCR_Crystal(p, static_cast<int>(p.size()), cell, spg, atm, std::nullopt, 1 + round % 2);
    Expect_Sound(atm);
  }
}

}  // namespace
}  // namespace quellix::structures
