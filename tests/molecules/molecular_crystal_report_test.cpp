// The molecular-crystal report: title, cell, space group, free atoms and molecules in order.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "../common/temp_path.h"
#include "metrics/cell_io.h"
#include "molecules/molecule_reports.h"
#include "settings/group_reports.h"
#include "spacegroups/set_spacegroup.h"
#include "system/units.h"

namespace {

using namespace quellix;
using namespace quellix::molecules;
namespace qs = quellix::system;
// Compares the whole molecular-crystal report, line by line, with a list put together from its
// parts. Crystal builds a small structure, Listing runs a writing routine on a scratch file and
// returns its lines, and Expected calls the routine of each part and adds the title and blank
// lines. The test is therefore about the order and framing of the parts, not about their inner
// layout. All writing goes through this one unit number, so one Listing has to end before another
// starts.
constexpr int Unit = 85;

std::vector<std::string> Listing(const std::function<void(int)>& write) {
  const std::string path = quellix::testing_support::Unique_Temp_Path("tv_crystal_report");
  qs::Open_Unit(Unit, path, {qs::File_Status::Replace, qs::File_Action::Write});
  write(Unit);
  qs::Close_Unit(Unit);
  // The file is opened again for reading, and the loop ends at the first status other than 0. The
  // last close also deletes the file.
  qs::Open_Unit(Unit, path, {qs::File_Status::Old, qs::File_Action::Read});
  std::vector<std::string> lines;
  for (std::string line; qs::Read_Record(Unit, line) == 0;) lines.push_back(line);
  qs::Close_Unit(Unit, true);
  return lines;
}

void Append(std::vector<std::string>& to, const std::vector<std::string>& part) {
  to.insert(to.end(), part.begin(), part.end());
}

// Fills at most three free atoms and two molecules, the sizes of the label tables; larger counts
// would index past them.
Molecular_Crystal_Type Crystal(int n_free, int n_mol) {
  Molecular_Crystal_Type c;
  Init_Molecular_Crystal(c, n_free, n_mol);
  c.N_Free = n_free;
  c.N_Mol = n_mol;
  spacegroups::Set_SpaceGroup("P 21/c", c.SpG);
  for (int i = 0; i < n_free; ++i) {
    static const std::string labels[3] = {"O1", "O2", "O3"};
    c.Atm[i].Label = labels[i];
    c.Atm[i].Chem.assign(1, 'O');
    c.Atm[i].X = {0.1f * i, 0.25f, 0.5f};
  }
  for (int m = 0; m < n_mol; ++m) {
    Allocate_Molecule_Arrays(c.Mol[m], 2);
    static const std::string names[2] = {"mol1", "mol2"};
    // Overwrites the first four characters and leaves the rest of the name as it was set up.
    c.Mol[m].Name.replace(0, 4, names[m]);
    c.Mol[m].Coordinates_Type.assign(1, 'F');
    c.Mol[m].N_Atoms = 2;
  }
  return c;
}

// The report is the title, then the parts each routine writes, joined by one-blank lines.
std::vector<std::string> Expected(const Molecular_Crystal_Type& c) {
  std::vector<std::string> want = {"", "", "      Molecular Crystal Information  ", "      ----------------------------- ",
                                   " "};
  Append(want, Listing([&](int u) { metrics::Write_Cell_Info(c.Cell, &u); }));
  Append(want, {" ", " "});
  Append(want, Listing([&](int u) { settings::Report_SpaceGroup(c.SpG, u); }));
  want.push_back(" ");
  // Without free atoms the table and both blank lines around it are left out; a molecule brings
  // its own pair of blank lines.
  if (c.N_Free >= 1) {
    want.push_back(" ");
    Append(want, Listing([&](int u) { Write_Free_Atoms(c.Atm, c.N_Free, &u); }));
    want.push_back(" ");
  }
  for (int m = 0; m < c.N_Mol; ++m) {
    want.push_back(" ");
    Append(want, Listing([&](int u) { Write_Molecule_Report(c.Mol[m], &u); }));
    want.push_back(" ");
  }
  return want;
}

TEST(MolecularCrystalReport, PartsInOrder) {
  // The cases are an empty crystal, atoms alone, a molecule alone and both together, so each
  // optional part is seen present and absent.
  for (auto [n_free, n_mol] : std::vector<std::pair<int, int>>{{0, 0}, {2, 0}, {0, 1}, {3, 2}}) {
    SCOPED_TRACE(std::to_string(n_free) + " free atoms, " + std::to_string(n_mol) + " molecules");
    const Molecular_Crystal_Type c = Crystal(n_free, n_mol);
    const auto got = Listing([&](int u) { Write_Molecular_Crystal_Report(c, &u); });
    EXPECT_EQ(got, Expected(c));
    // The space-group part is the short report, with the reduced operators only.
    EXPECT_NE(std::find(got.begin(), got.end(), " => List of S.O. without inversion and lattice centring translations"),
              got.end());
    // Looks for the complete heading with its count. With 0 free atoms the line must be missing,
    // not show a 0.
    const bool free_table = std::find(got.begin(), got.end(), " => Number of Free Atoms:    " + std::to_string(n_free)) != got.end();
    EXPECT_EQ(free_table, n_free >= 1);
  }
}

}  // namespace
