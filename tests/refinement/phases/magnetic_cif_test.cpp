// The magnetic CIF of a phase described by a magnetic space group: written from the model as read
// from the control file, it reads back through the library's magnetic CIF reader with the same
// group, cell, atoms and moments, and parses as CIF in gemmi.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "magnetic/magnetic_cif_reader.h"
#include "metrics/cell.h"
#include "output/exchange_files.h"
#include "phase_fixture.h"
#include "phase_texts.h"
#include "base/shell_state.h"

namespace tarnvale {
namespace {

using testing_support::Phase_Blocks;
using testing_support::Phase_Line;
using testing_support::Profile_Block;

// Pattern 1 gets its Job and Npr after the base set-up has run, so these two values stand whatever
// that set-up writes there. The test then goes from text to model, from model to two files, and
// back through two independent readers.
class Magnetic_CIF_Output : public Phase_Blocks {
 protected:
  void SetUp() override {
    Phase_Blocks::SetUp();
    PCR_Patterns[1].Job = 1;
    PCR_Patterns[1].Npr = 5;
  }
};

// 0 when gemmi reads the file as CIF with one block holding the magnetic atom loop.
int Gemmi_Reads(const std::string& name) {
  // Python runs in a child process, so a failed import, parse or assertion there comes back as a
  // nonzero exit status and leaves the test program running.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The file name travels as its own argument and arrives as sys.argv[1], so a path with blanks
    // or quotes needs no escaping inside the script.
    std::vector<std::string> args = {"/usr/bin/python3", "-c",
                                     "import sys, gemmi\n"
                                     "d = gemmi.cif.read(sys.argv[1])\n"
                                     "b = d.sole_block()\n"
                                     "assert b.find_value('_space_group_magn.name_BNS') is not None\n"
                                     "assert len(b.find_loop('_atom_site_moment.label')) == 1\n",
                                     name};
    // execv wants an array of char pointers closed by a null one. The pointers lead into the
    // strings of args, which must therefore stay unchanged until the call.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // An exit status of 127 means python could not be started, 1 a failed assertion, and -1 a child
  // ended by a signal. The caller accepts 0 alone.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_F(Magnetic_CIF_Output, ReadsBackWithTheGroupCellAtomsAndMoments) {
  const std::string text =
      "magnetic group\n" + Phase_Line(2, 10, 2) +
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
      "3 -x,y+1/2,-z+1/2 mx,-my,mz\n"
      "4 x,-y,-z -mx,my,mz\n"
      "!Atom   Typ    Mag Vek      X         Y         Z       Biso      Occ    N_type  Spc/Fftype\n"
      "Mn     MMN2      1  0   0.00000   0.00000   0.00000   0.50000   0.12500    1    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n"
      "    3.00000   0.00000   0.00000   0.00000   0.00000   0.00000   0.00000 <-MagPar\n"
      "      81.00      0.00      0.00      0.00      0.00      0.00      0.00\n"
      "O      O         0  0   0.25000   0.25000   0.25000   0.70000   0.25000    0    0\n"
      "                      0.00      0.00      0.00      0.00      0.00\n" +
      Profile_Block("   5.0 6.0 7.0 90 90 90");
  ASSERT_EQ(Read_Phases(text), 0) << Messages();
  PCR_Phase_Type& ph = PCR_Phases[1];
  ASSERT_TRUE(ph.Magnetic.Shubnikov_Input);
  // The cell gets the numbers of the profile block before either writer runs, so the lengths 5 and
  // 7 expected below agree with both.
  quellix::metrics::Set_Cell_From_Parameters({5.0f, 6.0f, 7.0f}, {90.0f, 90.0f, 90.0f}, ph.Phase_Cell);
  // The final output's names: <code>1.mcif and the VESTA file <code>1.vesta that opens it.
  const std::string code = (std::filesystem::temp_directory_path() / ("mcif_" + std::to_string(::getpid()))).string();
  // Write_VESTA_File is given no path, so the base name has to be set here first. The process id
  // in it keeps test programs running side by side out of each other's files.
  Shell_Files.Names[1] = code;
  const std::string name = code + "1.mcif";
  Write_VESTA_File("p", 1, 1);
  Write_Magnetic_CIF(name, 1, 1, static_cast<int>(name.size()));
  {
    std::ifstream in(code + "1.vesta");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_GE(lines.size(), 9u);
    EXPECT_EQ(lines[5], "  magnetic group");
    EXPECT_EQ(lines[7], "IMPORT_STRUCTURE");
    EXPECT_EQ(lines[8], name);
    EXPECT_TRUE(std::filesystem::exists(lines[8]));
    std::remove((code + "1.vesta").c_str());
  }

  quellix::metrics::Cell_Type cell;
  quellix::magnetic::Magnetic_Space_Group_Type group;
  quellix::atoms::Mag_Atom_List_Type atoms;
  // The error state is shared by the whole library, and resetting it ties the check below to this
  // one read.
  quellix::magnetic::Reset_Error_Magnetic();
  quellix::magnetic::Read_Magnetic_CIF(name, cell, group, atoms);
  ASSERT_FALSE(quellix::magnetic::Err_Magnetic) << quellix::magnetic::Err_Magnetic_Mess;
  EXPECT_EQ(group.BNS_Symbol, ph.Magnetic.Mag_Group.BNS_Symbol);
  EXPECT_EQ(group.Num_Ops, ph.Magnetic.Mag_Group.Num_Ops);
  EXPECT_NEAR(cell.Lengths[0], 5.0f, 1e-4);
  EXPECT_NEAR(cell.Lengths[2], 7.0f, 1e-4);
  ASSERT_EQ(atoms.Natoms, 2);
  EXPECT_EQ(atoms.Atom[0].Label, "Mn");
  EXPECT_EQ(atoms.Atom[1].Label, "O");
  EXPECT_NEAR(atoms.Atom[1].X[0], 0.25f, 1e-5);
  // Rk is counted from 0 here: first vector, first component. The 3.0 is the first number of the
  // MagPar line of Mn.
  EXPECT_NEAR(atoms.Atom[0].Rk[0][0], 3.0f, 1e-4);
  EXPECT_NEAR(atoms.Atom[0].Rk[0][1], 0.0f, 1e-4);
  // The non-magnetic atom carries no moment.
  EXPECT_NEAR(atoms.Atom[1].Rk[0][0], 0.0f, 1e-6);
  // The second reader needs the file on disk, so it is removed after this check.
  EXPECT_EQ(Gemmi_Reads(name), 0);
  std::remove(name.c_str());
}

}  // namespace
}  // namespace tarnvale
