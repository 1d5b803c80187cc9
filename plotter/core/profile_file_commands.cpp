// Opening profile files and recent files.
#include "profile_file_commands.h"

#include <array>
#include <cstdio>

#include "main_commands.h"
#include "messages/message_boxes.h"
#include "plotter_state.h"
#include "prf_reader.h"
#include "profile_records.h"
#include "xspace.h"
#include "strings/trimming.h"

namespace vistrell {

namespace qm = quellix::messages;

namespace {

// The plot's x space and axis titles from a pattern's variable and legends.
void Titles_From(const Diffraction_Pattern& p) {
  const std::string lx = Fit_Field(std::string(quellix::strings::Trim_Blanks_Tabs(p.legend_x)), 40),
                    ly = Fit_Field(std::string(quellix::strings::Trim_Blanks_Tabs(p.legend_y)), 40);
  const std::string var = Fit_Field(std::string(quellix::strings::Trim_Blanks_Tabs(p.scat_var)), 20);
  if (!lx.empty() && !ly.empty()) Set_Plot_Xspace(var, "PRF", lx, ly);
  else if (!lx.empty()) Set_Plot_Xspace(var, "PRF", lx);
  else Set_Plot_Xspace(var, "PRF");
}

void Recent_Changed(std::string_view name) {
  Insert_Recent_File(std::string(quellix::strings::Trim_Blanks_Tabs(name)));
  if (Recent_Loaders().update_recent_files) Recent_Loaders().update_recent_files();
}

}  // namespace

Recent_File_Loaders& Recent_Loaders() {
  static Recent_File_Loaders loaders;
  return loaders;
}

std::string Overwrite_Prf_Question(std::string_view shown_file) {
  return Fit_Field("The main window contain a PRF profile:\r\r" +
                       std::string(quellix::strings::Trim_Blanks_Tabs(shown_file)) +
                       "\r\rDo you want overwrite this profile?",
                   250);
}

void Open_Prf_File(std::string_view name_in) {
  Plotter_State& s = State();
  std::string name(name_in.substr(0, std::min<std::size_t>(name_in.size(), 250)));
  // The chooser ends one name with NULs; anything after the first NUL is a further name.
  if (const std::size_t nul = name.find('\0'); nul != std::string::npos) {
    if (name.find_first_not_of(std::string(" \0", 2), nul) != std::string::npos) {
      qm::Show_Error_Box("Trying to select more than one file!");
      return;
    }
    name.resize(nul);
  }
  if (s.nperfiles >= Max_Profiles) {
    qm::Show_Error_Box("The maximum number of profiles has been attained!");
    return;
  }
  const int k = s.nperfiles + 1;
  int ierr = -1;
  std::string message;
  Read_Prf_File(name, s.PAT[k], s.Prf_Profiles[k], ierr, message, 200);
  if (ierr != 0) {
    qm::Show_Error_Box(message);
    vistrell::Clear_Diffraction_Pattern(s.PAT[k]);
    Clear_Prf_Profile(s.Prf_Profiles[k]);
    return;
  }
  const int shown = s.ProfilePRFactive;
  // A profile file shown from no valid slot is an inconsistency the commands never make: it is
  // named on the standard output, and the new profile becomes the one shown.
  if (s.Prf_Loaded && (shown < 1 || shown > s.nperfiles)) {
    std::printf("Fault /vstrl_io_files/Open_Prf_File/37\n");
    std::fflush(stdout);
  }
  if (s.Prf_Loaded && shown >= 1 && shown <= s.nperfiles) {
    // Only the profile kept gives the plot its titles.
    const bool replace =
        qm::Ask_Yes_No(Overwrite_Prf_Question(s.Prf_Profiles[shown].file_name), "Warning") == qm::Answer_Yes;
    if (replace) {
      Copy_Diffraction_Pattern(s.PAT[k], s.PAT[shown]);
      Copy_Prf_Profile(s.Prf_Profiles[k], s.Prf_Profiles[shown]);
      Titles_From(s.PAT[shown]);
    }
    vistrell::Clear_Diffraction_Pattern(s.PAT[k]);
    Clear_Prf_Profile(s.Prf_Profiles[k]);
  } else {
    // Nothing shown (or no valid slot of it): the new profile is the one.
    s.nperfiles = k;
    Titles_From(s.PAT[k]);
  }
  Recent_Changed(name);
  s.Prf_Loaded = true;
}

void Open_Recent_File(std::string_view name_in) {
  const std::string name(quellix::strings::Trim_Blanks_Tabs(name_in));
  if (name.empty()) {
    qm::Show_Error_Box("Bad name: len_trim=0");
    return;
  }
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos) {
    qm::Show_Error_Box("Bad name: without extension");
    return;
  }
  const std::string ext = name.substr(dot, 10);
  static const std::array<const char*, 10> data_extensions{".dat", ".DAT", ".xy",  ".xys", ".XY",
                                                           ".XYS", ".bac", ".BAC", ".gss", ".GSS"};
  const Recent_File_Loaders& loaders = Recent_Loaders();
  if (ext == ".buf" || ext == ".BUF") {
    if (loaders.load_buffer_file) loaders.load_buffer_file(name);
    else qm::Show_Error_Box("Buffer files cannot be loaded yet");
    return;
  }
  for (const char* e : data_extensions)
    if (ext == e) {
      if (loaders.load_data_file) loaders.load_data_file(name);
      else qm::Show_Error_Box("Data files cannot be loaded yet");
      return;
    }
  if (ext == ".prf" || ext == ".PRF") {
    Open_Prf_File(name);
    return;
  }
  qm::Show_Error_Box("Unknown file extension ");
}

}  // namespace vistrell
