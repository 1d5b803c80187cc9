// felvarin: builds a refinement control file from crystal structure files (CIF, keyword
// structure file, SHELX, control file), one phase each, with the pattern blocks of a command
// file. Usage: felvarin <structure file | buffer file.buf | -file commands.felvar>.
#include <array>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <vector>

#include "felvarin_input.h"
#include "messages/console_messages.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/pcr_writer.h"
#include "pcr/structure_import.h"
#include "structures/structure_dispatch.h"
#include "structures/shelx_reader.h"
#include "structures/structure_file_frame.h"
#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"
#include "system/checked_files.h"
#include "system/guarded_main.h"

namespace {

namespace msg = quellix::messages;
namespace qs = quellix::structures;

std::optional<std::string_view> Reader_Mode(felvarin::Input_Kind kind) {
  switch (kind) {
    case felvarin::Input_Kind::Cif: return "cif";
    case felvarin::Input_Kind::Shelx: return "shx";
    case felvarin::Input_Kind::Pcr: return "pcr";
    default: return std::nullopt;
  }
}

// The file name without directory and extension.
std::string Stem(const std::string& path) { return std::filesystem::path(path).stem().string(); }

// The wavelength of the CELL instruction of a SHELX file, 0 when it gives none.
float Shelx_Wavelength(const std::string& file) {
  int n = 0;
  quellix::strings::Count_File_Lines(file, n);
  if (n <= 0) return 0.0f;
  std::vector<std::string> lines(n);
  quellix::strings::Read_File_Lines(file, n, lines);
  std::array<float, 6> cell{};
  float lambda = 0.0f;
  int first = 0;
  qs::Read_SHELX_Cell(lines, first, n - 1, cell, nullptr, &lambda);
  return lambda;
}

// Splits a data-file name at the last "." of its file name into name and extension.
void Split_Data_Name(const std::string& path, std::string& name, std::string& ext) {
  const std::size_t slash = path.find_last_of("/\\");
  const std::size_t dot = path.find_last_of('.');
  if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) {
    name = path.substr(0, dot);
    ext = path.substr(dot);
  } else {
    name = path;
    ext.clear();
  }
}

}  // namespace

namespace {

// The run; it ends the program itself (Stop_Converter).
int Run(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  felvarin::Request request;
  std::string error;
  if (!felvarin::Build_Request(arguments, request, error)) {
    msg::Error_Message(error, std::nullopt, "felvarin");
    msg::Stop_Converter(1);
  }
  const std::vector<std::string> unreadable = felvarin::Unreadable_Files(request);
  if (!unreadable.empty()) {
    for (const std::string& entry : unreadable) msg::Error_Message(entry, std::nullopt, "felvarin");
    msg::Stop_Converter(1);
  }
  const int nph = static_cast<int>(request.Structure_Files.size());
  const int npatt = request.Patterns.empty() ? 1 : static_cast<int>(request.Patterns.size());
  if (nph < 1 || nph > tarnvale::PCR_Max_Phases || npatt > tarnvale::PCR_Max_Patterns) {
    msg::Error_Message("Wrong number of phases or patterns", std::nullopt, "felvarin");
    msg::Stop_Converter(1);
  }

  tarnvale::Begin_Structure_Import(nph, npatt, "COMM " + Stem(request.Input_File));
  bool wavelength_set = false;
  for (int ph = 1; ph <= nph; ++ph) {
    const std::string& file = request.Structure_Files[ph - 1];
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type spg;
    quellix::atoms::Atom_List_Type atm;
    qs::Reset_Error_Formats();
    qs::Read_Structure_File(file, cell, spg, atm, Reader_Mode(felvarin::Kind_Of(file)));
    if (qs::Err_Formats) {
      msg::Error_Message(file + ": " + qs::Err_Formats_Mess, std::nullopt, "felvarin");
      msg::Stop_Converter(1);
    }
    if (!tarnvale::Import_Structure_Phase(ph, Stem(file), cell, spg, atm)) {
      msg::Error_Message(file + ": too many atoms for the control file", std::nullopt, "felvarin");
      msg::Stop_Converter(1);
    }
    // The control file names the group by a symbol its reader turns into the same operators: a
    // group built from operators of a setting no symbol describes is refused, not written as a
    // name the refinement cannot read.
    const std::string symbol = tarnvale::Control_File_Group_Symbol(spg);
    if (symbol.empty()) {
      msg::Error_Message(file + ": the space group of its symmetry operators has no symbol a control file can hold (" +
                             tarnvale::Control_File_Group_Name(spg) + "); give the structure in a tabulated setting",
                         std::nullopt, "felvarin");
      msg::Stop_Converter(1);
    }
    tarnvale::PCR_Phase_Type& phase = tarnvale::PCR_Phases[ph];
    phase.Magnetic.SpG_Symbol = symbol;
    phase.Magnetic.SpG_Input_Kind = symbol.starts_with("HALL ") ? 1 : 0;
    // The first SHELX structure that gives a wavelength sets both wavelengths of every pattern
    // (equal wavelengths make one component), as the editor's import sets its one pattern.
    if (!wavelength_set && felvarin::Kind_Of(file) == felvarin::Input_Kind::Shelx) {
      const float lambda = Shelx_Wavelength(file);
      if (lambda > 0.0f) {
        wavelength_set = true;
        for (int p = 1; p <= npatt; ++p) {
          tarnvale::PCR_Pattern_Type& pattern = tarnvale::PCR_Patterns[p];
          pattern.Lambda1 = pattern.Lambda2 = lambda;
          pattern.Ratio[1] = pattern.Ratio[2] = 1.0f;
        }
      }
    }
  }
  for (int p = 1; p <= npatt && !request.Patterns.empty(); ++p) {
    const felvarin::Pattern_Row& row = request.Patterns[p - 1];
    tarnvale::PCR_Pattern_Type& pattern = tarnvale::PCR_Patterns[p];
    pattern.Job = row.Job;
    pattern.Res = row.Irf_Type;
    pattern.Ins = row.Instrument;
    pattern.Int = row.Integrated == 1;
    tarnvale::Resolution_File(p) = row.Irf_File;
    Split_Data_Name(row.Dat_File, tarnvale::Data_File(p), tarnvale::Data_Ext(p));
  }

  const std::string text = tarnvale::PCR_File_Text();
  std::ofstream out(request.Output_File, std::ios::binary);
  if (out) out << text;
  if (!quellix::system::Close_Written_Stream(out, request.Output_File)) {
    msg::Error_Message("Error writing file: " + request.Output_File, std::nullopt, "felvarin");
    msg::Stop_Converter(1);
  }
  msg::Info_Message("Control file written: " + request.Output_File);
  msg::Stop_Converter(0);
}

}  // namespace

// A failed allocation in a global record's constructor, before main, ends the program as one
// inside it does.
[[gnu::init_priority(101)]] const quellix::system::Start_Guard Start_Guard{quellix::system::Failed_Allocation_Message,
                                                                           1};

int main(int argc, char** argv) {
  return quellix::system::Run_Guarded_Main([&] { return Run(argc, argv); });
}
