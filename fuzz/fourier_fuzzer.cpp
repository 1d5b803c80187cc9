// The Fourier-map program's input files of any content; the first input byte picks the file.
// 0: a control file, then, when it reads, its reflection file: the input up to its first NUL
// byte is the control file and the rest the reflection file named after it (the "file fou"
// default). 1: an atoms file. 2: a maximum-entropy density file, read for a P 21 21 21 cell
// whose map the symmetry fills.
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "fourier_state.h"
#include "spacegroups/set_spacegroup.h"

namespace {

void Write_File(const std::string& path, const std::uint8_t* data, std::size_t size) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::string stem = (std::filesystem::temp_directory_path() / "fourier_fuzz_run").string();
  const std::string control = stem + ".inp", reflections = stem + ".fou", other = stem + ".dat";
  auto& f = fourier::Fourier;
  fourier::Init_Fourier_Settings();
  f.Input_File_Name = control;
  f.Fou_File_Name = reflections;
  const std::uint8_t* text = data + 1;
  const std::size_t length = size - 1;
  switch (data[0] % 3) {
    case 0: {
      const std::uint8_t* nul = std::find(text, text + length, std::uint8_t{0});
      Write_File(control, text, nul - text);
      const std::size_t rest = nul == text + length ? 0 : static_cast<std::size_t>(text + length - nul - 1);
      Write_File(reflections, nul == text + length ? nul : nul + 1, rest);
      f.Control.open(control);
      fourier::Read_Fourier_Control_File();
      if (!f.Fourier_Error) fourier::Read_Fourier_Reflections();
      break;
    }
    case 1:
      Write_File(other, text, length);
      f.Atm_File.open(other);
      fourier::Read_Fourier_Atoms_File();
      break;
    default:
      Write_File(other, text, length);
      quellix::metrics::Set_Cell_From_Parameters({5.1f, 6.3f, 7.2f}, {90, 90, 90}, f.Fourier_Cell);
      quellix::spacegroups::Set_SpaceGroup("P 21 21 21", f.Fourier_SpG);
      f.Mem_File_Name = other;
      fourier::Read_Mem_Density();
      break;
  }
  f.Control.close();
  f.Fou_File.close();
  f.Atm_File.close();
  ::unlink(control.c_str());
  ::unlink(reflections.c_str());
  ::unlink(other.c_str());
  return 0;
}
