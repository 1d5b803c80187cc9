// Numors of the powder instruments into the loaded profiles.
#include "numor_files.h"

#include <cctype>
#include <filesystem>

#include "instrument/lzw_decoder.h"
#include "instrument/numor_listings.h"
#include "instrument/sxtal_numors.h"
#include "strings/trimming.h"
#include "system/units.h"
#include "instrument/numor_paths.h"
#include "instrument/numor_records.h"
#include "instrument/numors_to_pattern.h"
#include "instrument/powder_numors.h"
#include "main_commands.h"
#include "messages/message_boxes.h"
#include "patterns/diffraction_pattern.h"
#include "plotter_state.h"
#include "profile_file_commands.h"
#include "profile_records.h"
#include "system/format_engine.h"
#include "xspace.h"

namespace vistrell {

namespace qm = quellix::messages;
namespace qi = quellix::instrument;

namespace {

// Returns an empty string for a usable pattern, otherwise the text for the error box. The count is
// tested before the last point is read, because n_points - 1 would be a negative index for an
// empty pattern.
std::string Point_Check(const Diffraction_Pattern& p, const std::string& path) {
  if (p.x_min >= p.x_max) return "ERROR Opening file: " + path + "\rxmin value >= xmax value";
  if (p.n_points < 1) return "ERROR in file: " + path + "\rnpts<1";
  if (p.x.empty() || p.x.front() >= p.x[p.n_points - 1]) return "ERROR Opening file: " + path + "\rx(1)>=x(npts)";
  return {};
}

}  // namespace

std::string Instrument_From_Path(std::string_view path) {
  const char sep = State().Dir_Separator.empty() ? '/' : State().Dir_Separator[0];
  std::vector<std::string> parts;
  std::size_t start = 0;
  // Keeps only the text before a NUL character, if there is one; without one, find gives npos and
  // the size is taken.
  const std::string text(path.substr(0, std::min(path.find('\0'), path.size())));
  while (start <= text.size() && parts.size() < 31) {
    // With a backslash as separator, forward slashes split the path as well; with "/" a backslash
    // stays part of the name.
    const std::size_t end = std::min(text.find_first_of(sep == '/' ? "/" : "\\/", start), text.size());
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  // Stops one short of the end because the answer is the part after the match. The first match
  // wins: "/data/kb7/001234" splits into "", "data", "kb7", "001234" and gives "kb7".
  for (std::size_t k = 0; k + 1 < parts.size(); ++k) {
    const std::string& c = parts[k];
    // Three digits with a value of at least 1, so "201" matches and "000" does not. The digit
    // tests come first, so std::stoi sees digits only and cannot throw.
    bool cycle = c.size() == 3 && std::isdigit(static_cast<unsigned char>(c[0])) &&
                 std::isdigit(static_cast<unsigned char>(c[1])) && std::isdigit(static_cast<unsigned char>(c[2])) &&
                 std::stoi(c) >= 1;
    if (c == "data" || c.rfind("data-1", 0) == 0 || cycle) return parts[k + 1].substr(0, 4);
  }
  return {};
}

std::string Numor_File_Name(int numor, bool compressed) {
  // Pads with zeros to six digits: 1234 becomes "001234", or "001234.Z" when compressed.
  return quellix::system::Write_Format("(I6.6)", numor) + (compressed ? ".Z" : "");
}

namespace {

// The file name of a path, and whether it names a compressed numor: a name ending in ".Z" (a
// folder of the path may hold ".Z" in its name).
std::string File_Name_Of(const std::string& path) { return std::filesystem::path(path).filename().string(); }
bool Compressed_Numor(const std::string& path) {
  const std::string name = File_Name_Of(path);
  // The size test leaves out a file named just ".Z", whose decoded name would be empty.
  return name.size() > 2 && name.ends_with(".Z");
}
// Where a compressed numor is decoded: its name without ".Z" in the temporary directory.
std::string Decoded_Numor_Path(const std::string& path) {
  // Call it only for a name Compressed_Numor accepts, since two characters are cut off unchecked.
  // Numors of the same name in different folders share one decoded path, which works because the
  // copy is removed before the next is decoded.
  const std::string name = File_Name_Of(path);
  return (std::filesystem::path(std::string(quellix::strings::Trim_Blanks_Tabs(qi::Temp_Directory))) /
          name.substr(0, name.size() - 2))
      .string();
}

}  // namespace

void Load_Numor_Files(const std::vector<std::string>& paths, std::string_view instrument_in, bool bare_names) {
  Plotter_State& s = State();
  const std::string instrument(quellix::strings::Trim_Blanks_Tabs(instrument_in));
  qi::Set_Default_Data_Directory();
  // The new files replace the loaded series: the slots fill again from 1, and the old profiles are
  // no longer counted even if no file can be read.
  s.nperfiles = 0;
  qi::Powder_Numor_Type numor;
  for (const std::string& original : paths) {
    std::string path = original;
    std::string decoded;
    if (Compressed_Numor(path)) {
      if (quellix::strings::Trim_Blanks_Tabs(qi::Temp_Directory).empty()) {
        qm::Show_Info_Box("No temporary directory was found in your system");
        // Skips only this file; uncompressed numors later in the list need no temporary directory
        // and still load.
        continue;
      }
      decoded = Decoded_Numor_Path(path);
      // The error flag and message are shared by the whole instrument module, so they are reset
      // before a call whose outcome is tested; an earlier failure would otherwise be taken for
      // this one.
      qi::Reset_Instrm_Data_Error();
      if (!qi::Uncompress_Numor_File(path, decoded)) {
        qm::Show_Error_Box(std::string(quellix::strings::Trim_Blanks_Tabs(qi::Err_Instrm_Data_Mess)));
        return;
      }
      path = decoded;
    }
    qi::Reset_Instrm_Data_Error();
    qi::Read_Powder_Numor(path, instrument, numor);
    // Comes before the error test so that the decoded copy also goes when reading failed. The
    // error_code form keeps a failed removal from throwing.
    if (!decoded.empty()) {
      std::error_code ec;
      std::filesystem::remove(decoded, ec);
    }
    if (qi::Err_Instrm_Data) {
      qm::Show_Error_Box(std::string(quellix::strings::Trim_Blanks_Tabs(qi::Err_Instrm_Data_Mess)));
      return;
    }
    if (s.nperfiles >= Max_Profiles) {
      qm::Show_Info_Box("The maximum number of profiles has been attained!");
      break;
    }
    // The slot is claimed before the pattern is known to be good. Each refusal below must give it
    // back with --s.nperfiles, so that the next file reuses it and the loaded profiles stay
    // numbered without gaps.
    const int k = ++s.nperfiles;
    Diffraction_Pattern& pat = s.PAT[k];
    // A list of one numor, so each file becomes a pattern of its own and nothing is summed.
    std::vector<qi::Powder_Numor_Type> list{numor};
    qi::Numors_To_Pattern(list, 1, std::vector<bool>{true}, pat);
    if (qi::Err_Instrm_Data) {
      qm::Show_Error_Box(std::string(quellix::strings::Trim_Blanks_Tabs(qi::Err_Instrm_Data_Mess)));
      --s.nperfiles;
      continue;
    }
    // The message names the original path, since the decoded copy no longer exists at this point.
    if (const std::string fault = Point_Check(pat, original); !fault.empty()) {
      qm::Show_Error_Box(fault);
      --s.nperfiles;
      continue;
    }
    if (pat.n_points != static_cast<int>(pat.x.size())) Reallocate_Pattern_Arrays(pat);
    Profile_PRF_Type& prf = s.Prf_Profiles[k];
    Clear_Prf_Profile(prf);
    std::string name = original;
    if (bare_names) {
      name = File_Name_Of(original);
      // With bare names, "/data/kb7/001234.Z" is listed as "001234".
      if (Compressed_Numor(original)) name.resize(name.size() - 2);
    }
    prf.file_name = Fit_Field(name, 250);
    prf.kind = "DATA";
    prf.format_name = Fit_Field(std::string(quellix::strings::Trim_Blanks_Tabs(numor.header)).substr(0, 12), 30);
    // The reflection lists are set but empty: a numor carries no reflections, and a reader that
    // tests whether a list is present finds one of length 0.
    prf.refl_code = std::vector<int>();
    prf.refl_kvec = std::vector<int>();
    prf.refl_pos = std::vector<float>();
    prf.refl_label = std::vector<std::string>();
    bool refused = true;
    std::string message;
    Check_Xspace_Loaded_Profile(pat, prf, refused, message);
    if (refused) {
      qm::Show_Error_Box(Fit_Field(message, 200));
      --s.nperfiles;
      continue;
    }
    // Reached only by accepted profiles, so a refused file does not enter the recent list.
    Insert_Recent_File(name);
    if (Recent_Loaders().update_recent_files) Recent_Loaders().update_recent_files();
  }
  if (s.nperfiles >= 1)
    quellix::patterns::Release_Pattern_Arrays(s.PAT[s.nperfiles], s.nperfiles <= 20 ? "RIETV" : "DATA");
  s.Uniform_Profiles = true;
}

void Load_Numor_Range(std::string_view directory, std::string_view instrument, int first, int last, bool compressed) {
  // An inverted or empty range reads nothing and keeps what is loaded.
  if (last < first || first < 0) return;
  const char sep = State().Dir_Separator.empty() ? '/' : State().Dir_Separator[0];
  std::vector<std::string> paths;
  // One path more than the profiles can hold is enough for the loader to reach its limit and
  // report it, while a huge range does not build a huge list.
  for (int n = first; n <= last && static_cast<int>(paths.size()) < Max_Profiles + 1; ++n)
    paths.push_back(std::string(quellix::strings::Trim_Blanks_Tabs(directory)) + sep + Numor_File_Name(n, compressed));
  Load_Numor_Files(paths, instrument, false);
}

bool Write_Numor_Headers(const std::vector<std::string>& paths, std::string_view instrument_in,
                         const std::string& listing) {
  std::string instrument(quellix::strings::Trim_Blanks_Tabs(instrument_in));
  for (char& c : instrument) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  const bool powder =
      instrument == "KB7" || instrument == "KL7" || instrument == "KD7" || instrument == "KA7" || instrument == "KC7";
  const bool sxtal = instrument == "KE7" || instrument == "KJ7";
  namespace sys = quellix::system;
  sys::Open_Options options;
  // An existing listing of that name is overwritten, even when no header gets written afterwards.
  options.status = sys::File_Status::Replace;
  options.action = sys::File_Action::Write;
  const int unit = 11;
  if (sys::Open_Unit(unit, listing, options) != 0) {
    qm::Show_Error_Box("Unable to write the header listing " + listing);
    return false;
  }
  qi::Set_Default_Data_Directory();
  qi::Powder_Numor_Type powder_numor;
  qi::SXTAL_Numor_Type sxtal_numor;
  const bool header_only = true;
  bool ok = true;
  for (const std::string& original : paths) {
    // The instrument is the same for all paths, so the box appears once and the loop ends.
    if (!powder && !sxtal) {
      qm::Show_Info_Box("Impossible to read Numor of Instrument " + instrument);
      break;
    }
    std::string path = original, decoded;
    if (Compressed_Numor(path)) {
      decoded = Decoded_Numor_Path(path);
      qi::Reset_Instrm_Data_Error();
      // The order matters: without a temporary directory the decoder is not called, the message
      // stays empty after the reset, and the box below uses that to tell the two failures apart.
      if (quellix::strings::Trim_Blanks_Tabs(qi::Temp_Directory).empty() || !qi::Uncompress_Numor_File(path, decoded)) {
        qm::Show_Error_Box(quellix::strings::Trim_Blanks_Tabs(qi::Err_Instrm_Data_Mess).empty()
                               ? "No temporary directory was found in your system"
                               : std::string(quellix::strings::Trim_Blanks_Tabs(qi::Err_Instrm_Data_Mess)));
        ok = false;
        // Failures inside the loop leave by break, not by return, so that the unit is closed
        // below.
        break;
      }
      path = decoded;
    }
    qi::Reset_Instrm_Data_Error();
    if (powder) {
      // The header_only flag goes in by address, as does the unit number for the writers. A header
      // is written only after a read without error, so a failed numor adds nothing to the listing.
      qi::Read_Powder_Numor(path, instrument, powder_numor, &header_only);
      if (!qi::Err_Instrm_Data) qi::Write_Numor_Header_Info(powder_numor, &unit);
    } else {
      qi::Read_SXTAL_Numor(path, instrument, sxtal_numor, &header_only);
      if (!qi::Err_Instrm_Data) qi::Write_Numor_Info(sxtal_numor, &unit);
    }
    if (!decoded.empty()) {
      std::error_code ec;
      std::filesystem::remove(decoded, ec);
    }
    if (qi::Err_Instrm_Data) {
      qm::Show_Error_Box(std::string(quellix::strings::Trim_Blanks_Tabs(qi::Err_Instrm_Data_Mess)));
      ok = false;
      break;
    }
  }
  sys::Close_Unit(unit);
  return ok;
}

}  // namespace vistrell
