// The graphic Fourier program's readers on input of any content; the first byte picks the file.
// 0: a control file, written again when it reads; 1: a binary density map, then a section in
// each direction; 2: an ASCII density map converted and loaded; 3: a bond list for four atoms
// in P -1; 4: the settings file lunmaris.set.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "density_map.h"
#include "fourier_input.h"
#include "isosurface_view.h"
#include "map_sections.h"
#include "settings.h"
#include "spacegroups/set_spacegroup.h"

namespace {

void Write_File(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace lunmaris;
  if (size < 1) return 0;
  const std::string stem = (std::filesystem::temp_directory_path() / "lunmaris_fuzz_run").string();
  Hooks = Lunmaris_Hooks{};
  Init_Program_State();
  Init_Map_View();
  const std::uint8_t* text = data + 1;
  const std::size_t length = size - 1;
  switch (data[0] % 5) {
    case 0: {
      std::istringstream in(std::string(reinterpret_cast<const char*>(text), length));
      Read_Fourier_Input(in);
      std::vector<std::string> lines;
      std::string message;
      Fourier_Input_Lines(".", lines, message);
      break;
    }
    case 1:
    case 2: {
      const bool ascii = data[0] % 5 == 2;
      const std::string file = stem + (ascii ? ".map" : ".bin");
      Write_File(file, text, length);
      State.Input_Kind = ascii ? 3 : 1;
      (ascii ? State.Asc_File : State.Bin_File) = file;
      Load_Density_Map();
      if (!State.Error_Flag && Input.Inp_Cell.Volume > 0) {
        for (int direction = 1; direction <= 3; ++direction) {
          View.Section_Direction = direction;
          Compute_Map_Section();
          Value_At_Section_Point(0.5f, 0.5f);
        }
      }
      break;
    }
    case 4: {
      const std::string home = stem + "_home";
      std::filesystem::create_directories(home + "/.tvs");
      ::setenv("HOME", home.c_str(), 1);
      Write_File(home + "/.tvs/lunmaris.set", text, length);
      Read_Settings("TARNVALE");
      Level_Colours();
      break;
    }
    default: {
      quellix::metrics::Set_Cell_From_Parameters({5, 6, 7}, {90, 90, 90}, Input.Inp_Cell);
      quellix::spacegroups::Set_SpaceGroup("P -1", Map.Map_SpG);
      quellix::atoms::Allocate_Atom_List(4, Input.Inp_Atoms);
      Input.Inp_Atoms.Natoms = 4;
      State.Code_Name = stem;
      Write_File(stem + ".enl", text, length);
      Load_Bond_List();
      Walk_Bond_Lines([](int, int) {});
      break;
    }
  }
  return 0;
}
