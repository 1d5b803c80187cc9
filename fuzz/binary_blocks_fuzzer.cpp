// The library's binary blocks of any content, read as the binary exchange file holds them: the
// cell block, the space-group block and the atom-list block, each after the one before it read
// whole. Run with TARNVALE_FUZZ_SEED=<file> it writes a seed of the three blocks (a silicon cell,
// F d -3 m and two atoms, by the library's writers) to that file and exits.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "metrics/cell_io.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spg_types.h"
#include "system/units.h"

namespace qsys = quellix::system;

namespace {

constexpr int Unit = 80;

void Write_Seed(const char* path) {
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({5.4309f, 5.4309f, 5.4309f}, {90, 90, 90}, cell);
  quellix::spacegroups::Spg_Type group;
  quellix::spacegroups::Set_SpaceGroup("F d -3 m", group);
  quellix::atoms::Atom_List_Type atoms;
  quellix::atoms::Allocate_Atom_List(2, atoms);
  atoms.Atom[0].Label = "Si1";
  atoms.Atom[0].Chem = "Si";
  atoms.Atom[0].X = {0.125f, 0.125f, 0.125f};
  atoms.Atom[1].Label = "O1";
  atoms.Atom[1].Chem = "O";
  atoms.Atom[1].X = {0.5f, 0.25f, 0.1f};
  atoms.Atom[1].Occ = 0.5f;
  qsys::Open_Options out{qsys::File_Status::Replace, qsys::File_Action::Write, qsys::File_Position::Rewind,
                         qsys::File_Form::Unformatted};
  if (qsys::Open_Unit(Unit, path, out) != 0) std::exit(1);
  quellix::metrics::Write_Cell_Binary(cell, Unit);
  quellix::spacegroups::Save_SpaceGroup_Binary(group, Unit);
  quellix::atoms::Write_Atom_List_Binary(atoms, Unit);
  qsys::Close_Unit(Unit);
  std::exit(0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (const char* seed = std::getenv("TARNVALE_FUZZ_SEED")) Write_Seed(seed);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string path = (std::filesystem::temp_directory_path() / "binary_blocks_fuzz_run").string();
  {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  }
  qsys::Open_Options in{qsys::File_Status::Old, qsys::File_Action::Read, qsys::File_Position::Rewind,
                        qsys::File_Form::Unformatted};
  if (qsys::Open_Unit(Unit, path, in) == 0) {
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type group;
    quellix::atoms::Atom_List_Type atoms;
    bool ok = false;
    quellix::metrics::Read_Cell_Binary(cell, Unit, ok);
    if (ok) quellix::spacegroups::Load_SpaceGroup_Binary(group, Unit, ok);
    if (ok) quellix::atoms::Read_Atom_List_Binary(atoms, Unit, ok);
    qsys::Close_Unit(Unit);
  }
  ::unlink(path.c_str());
  return 0;
}
