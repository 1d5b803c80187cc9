// Pelgrin's input files of any content: the keyword file read whole by its reader, and the same
// bytes as an observed G(r) file in each of the three formats; a stop of the run is an orderly
// end of the reading.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "gr_files.h"
#include "pdf_model.h"
#include "run_state.h"
#include "system/units.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  namespace sys = quellix::system;
  const auto dir = std::filesystem::temp_directory_path();
  const std::string stem = (dir / "pelgrin_fuzz_run").string();
  std::ofstream(stem + ".xtd", std::ios::binary)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  sys::Open_Options out;
  out.status = sys::File_Status::Replace;
  out.action = sys::File_Action::Write;
  sys::Open_Unit(pelgrin::Lun_Out, stem + "_pdf.out", out);
  pelgrin::Reset_PDF_Model();
  try {
    bool ok = false;
    pelgrin::Read_PDF_Input(stem, "XTD", ok);
  } catch (const pelgrin::Program_Stopped&) {
  }
  for (const char* format : {"pdfgui", "xysigma", "columns"}) {
    pelgrin::PDF_Pattern_Type pattern;
    pattern.Pdf_File = stem + ".xtd";
    pattern.Pdf_Format = format;
    pattern.Rmin = 0.5f;
    pattern.Rmax = 30.0f;
    bool ok = false;
    try {
      if (std::string(format) == "pdfgui") {
        pelgrin::Read_PDF_Pattern_PDFgui(pattern, pattern.Rmin, pattern.Rmax, ok);
      } else if (std::string(format) == "xysigma") {
        pelgrin::Read_PDF_Pattern_XYSigma(pattern, ok);
      } else {
        pelgrin::PDF_Patterns.Resize(1, pattern);
        pelgrin::Pattern_Active.Resize(1, 1);
        pelgrin::N_Patterns = 1;
        int rows = 0, cols = 0;
        pelgrin::Read_Column_Data_File(pattern.Pdf_File, pelgrin::Column_Data, rows, cols, ok);
        if (ok) pelgrin::Prepare_Ascii_Pattern(1, rows, cols);
      }
    } catch (const pelgrin::Program_Stopped&) {
    }
  }
  sys::Close_All_Units();
  return 0;
}
