// Pattern files read by mode word: opening, dispatch to the format readers, labels.
#include "patterns/pattern_file.h"

#include <cmath>

#include "patterns/column_formats.h"
#include "patterns/instrument_formats.h"
#include "patterns/pattern_text.h"
#include "patterns/vendor_formats.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/units.h"

namespace quellix::patterns {
namespace {

// The descriptive texts a branch sets after its reader.
void Label(Diffraction_Pattern& p, std::string_view kind, std::string_view var, std::string_view legend_x,
           std::string_view tag_prefix, std::string_view mode) {
  // An empty argument leaves what the reader stored: the CIF branch passes three of them, so kind,
  // variable and x legend stay those of the file, while legend_y is replaced for every format.
  if (!kind.empty()) p.radiation_kind = kind;
  if (!var.empty()) p.scat_var = var;
  if (!legend_x.empty()) p.legend_x = legend_x;
  p.legend_y = "Intensity (arb. units)";
  // The tag is held to 20 characters. A 7-character prefix such as "  3  - " leaves room for 13 of
  // the mode word, and blanks at the end are dropped.
  p.format_tag = (std::string(tag_prefix) + std::string(mode)).substr(0, 20);
  while (!p.format_tag.empty() && p.format_tag.back() == ' ') p.format_tag.pop_back();
}

// A record without points, or whose x is shorter than n_points, gives 0, which the callers' test
// against 180 then takes as an angle.
float Last_X(const Diffraction_Pattern& p) {
  if (p.n_points < 1 || std::ssize(p.x) < p.n_points) return 0.0f;
  return p.x[p.n_points - 1];
}

// The upper-cased extension from the last "." of the path, kept to 6 characters.
std::string Path_Extension(std::string_view path) {
  // The 6 characters include the dot, so ".xrdml" just fits and becomes ".XRDML", as the
  // comparisons on the extension expect it.
  const std::size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return {};
  return strings::Make_Upper_Case(path.substr(dot, 6));
}

// A PANalytical file, read by the reader of its extension.
void Read_Pattern_Panalytical(int unit, const std::string& file, Diffraction_Pattern& p) {
  const std::string extension = Path_Extension(file);
  if (extension == ".CSV") {
    Read_Pattern_CSV(unit, p);
  } else if (extension == ".UDF") {
    Read_Pattern_UDF(unit, p);
  } else if (extension == ".JCP") {
    Read_Pattern_JCP(unit, p);
  } else if (extension == ".XRDML") {
    Read_Pattern_XRDML(unit, p);
  } else {
    // No reader knows the file: say so rather than return an untouched record as read.
    Set_Pattern_Error(" Not a PANalytical file extension (CSV, UDF, JCP, XRDML): " + p.file_name);
  }
}

// The labels of a pattern read in free format: its legends and scattering variable, where the
// file gave none, from the last x (beyond 180 a time of flight).
void Label_Free_Format(Diffraction_Pattern& p) {
  // Kind, tag and constant_step are set whatever the reader left; only the legends and the
  // scattering variable are kept when the file supplied them.
  p.radiation_kind = "unknown";
  p.format_tag = "  0  - Free format";
  p.constant_step = true;
  if (strings::Trim_Blanks(p.legend_y).empty()) p.legend_y = "Intensity (arb. units)";
  if (strings::Trim_Blanks(p.legend_x).empty()) {
    // A scattering angle ends at 180 degrees, so a last x of 180 is still read as 2theta and 20000
    // as a time of flight.
    if (Last_X(p) > 180.0f) {
      p.legend_x = "TOF(micro-seconds)";
      p.scat_var = "TOF";
    } else {
      p.legend_x = "2theta(degrees)";
      p.scat_var = "2theta";
    }
  } else if (strings::Trim_Blanks(p.scat_var).empty()) {
    // The file named its x axis but no variable. The legend is kept and the variable becomes
    // 2theta without a look at the last x.
    p.scat_var = "2theta";
  }
}

}  // namespace

void Split_Pattern_Path(std::string_view path, std::string& file_name, std::string& file_dir) {
  const std::string_view trimmed = strings::Trim_Right(path);
  // Either separator counts, whichever comes last: "data/run1.xye" gives "run1.xye" and "data/". A
  // path that ends in a separator gives an empty name.
  const std::size_t cut = trimmed.find_last_of("\\/");
  if (cut == std::string_view::npos) {
    file_name = trimmed;
    file_dir = ".\\";
  } else {
    file_name = strings::Trim_Right(trimmed.substr(cut + 1));
    file_dir = trimmed.substr(0, cut + 1);
  }
}

void Read_Pattern_File(std::string_view path, Diffraction_Pattern& p, std::optional<std::string_view> mode_word,
                       std::string* header, bool sigma_as_deviation) {
  // Cleared first, so that after the call Pattern_Error speaks of this read and not of an earlier
  // one.
  Reset_Pattern_Error();
  const std::string file(strings::Trim_Right(path));
  const int unit = Open_Pattern_Input(file, " Error opening the file: ");
  if (unit < 0) return;
  // The names must be set before the dispatch: the XYSIGMA branch looks for its extension in
  // p.file_name, and the PANalytical error text quotes it.
  Split_Pattern_Path(file, p.file_name, p.file_dir);

  // Twelve characters are just enough for the longest mode word, TIMEVARIABLE.
  const std::string_view given = mode_word ? mode_word->substr(0, 12) : std::string_view("DEFAULT");
  std::string mode = strings::Make_Upper_Case(strings::Trim_Right(given));
  std::string gsas_option;
  // The eighth character is split off as an option for the GSAS reader: "gsastof2" becomes mode
  // "GSASTOF" with option "TOF2", and a bare "GSASTOF" gets "TOF" and a blank.
  if (mode.substr(0, 7) == "GSASTOF") {
    gsas_option = mode.size() < 8 ? std::string("TOF ") : "TOF" + mode.substr(7, 1);
    mode = "GSASTOF";
  }
  // Labels show the caller's own spelling, neither upper-cased nor cut to 12; dispatch uses
  // `mode`.
  const std::string_view as_given = mode_word ? *mode_word : std::string_view("DEFAULT");
  // The whole word has to match. A word with extra letters, such as "DMCX", falls through to the
  // free format.
  auto is = [&](std::initializer_list<std::string_view> words) {
    for (std::string_view w : words)
      if (mode == w) return true;
    return false;
  };

  constexpr std::string_view Cw = "2theta(degrees)";
  if (is({"CIF"})) {
    Read_Pattern_CIF(unit, p);
    Label(p, {}, {}, {}, "  XY  - ", as_given);
    p.constant_step = false;
  } else if (is({"KB7", "KL7"})) {
    Read_Pattern_KB7(unit, p);
    Label(p, "neutrons_cw", "2theta", Cw, "  3  - ", as_given);
    p.constant_step = true;
  } else if (is({"NLS"})) {
    Read_Pattern_NLS(unit, p);
    Label(p, "xrays_cw", "2theta", Cw, "  4  - ", as_given);
    p.constant_step = true;
  } else if (is({"PB5"})) {
    Read_Pattern_PB5(unit, p);
    Label(p, "neutrons_cw", "2theta", Cw, "  5  - ", as_given);
    p.constant_step = true;
  } else if (is({"KA7", "KC7", "PA5", "PC5"})) {
    Read_Pattern_KA7(unit, p);
    Label(p, "neutrons_cw", "2theta", Cw, "  6  - ", as_given);
    p.constant_step = true;
  } else if (is({"KA7OLD", "KC7OLD", "OLDKA7", "OLDKC7"})) {
    Read_Pattern_KA7_Old(unit, p);
    Label(p, "neutrons_cw", "2theta", Cw, "  1  - ", as_given);
    p.constant_step = true;
  } else if (is({"DMC", "HRPT"})) {
    Read_Pattern_DMC(unit, p);
    Label(p, "neutrons_cw", "2theta", Cw, "  8  - ", as_given);
    p.constant_step = true;
  } else if (is({"SOCABIM"})) {
    Read_Pattern_Socabim(unit, p);
    Label(p, "xrays_cw", "2theta", Cw, "  9  - ", as_given);
    p.constant_step = true;
  } else if (is({"XYSIGMA"})) {
    const std::size_t dot = p.file_name.rfind('.');
    // The extension is compared in lower case only. For such a file the kind and tag set by the
    // reader are kept; other files get the general labels below.
    const bool gr = dot != std::string::npos && p.file_name.compare(dot, 3, ".gr") == 0;
    Read_Pattern_XYSigma(unit, p, gr, header);
    if (!gr) {
      p.radiation_kind = "unknown";
      p.format_tag = (" 10  - " + std::string(as_given)).substr(0, 20);
    }
    if (strings::Trim_Blanks(p.scat_var).empty()) p.scat_var = Last_X(p) > 180.0f ? "TOF" : "2theta";
  } else if (is({"GSAS"})) {
    Read_Pattern_GSAS(unit, p);
    Label(p, "constant_wavelength", "2theta", Cw, " 12  - ", as_given);
  } else if (is({"GSASTOF"})) {
    Read_Pattern_GSAS(unit, p, gsas_option);
    Label(p, "neutrons_tof", "TOF", "TOF(micro-seconds)", " 12  - ", as_given);
  } else if (is({"PANALYTICAL"})) {
    Read_Pattern_Panalytical(unit, file, p);
    Label(p, "xrays_cw", "2theta", Cw, " 13  - ", as_given);
  } else if (is({"TIMEVARIABLE"})) {
    Read_Pattern_Time_Variable(unit, p);
    Label(p, "xrays_cw", "2theta", Cw, " 11  - ", as_given);
  } else {
    Read_Pattern_Free(unit, p, Path_Extension(file));
    // Only the free format leaves early, with the unit closed but no labels set and sigma
    // untouched. After the other readers the labels are set even when Pattern_Error is raised.
    if (Pattern_Error) {
      system::Close_Unit(unit);
      return;
    }
    Label_Free_Format(p);
  }

  // The status is kept and reported last, so the record is finished even when closing fails.
  const bool close_failed = system::Close_Unit(unit) != 0;
  // A variance of 400 becomes 20. The absolute value keeps a negative variance from turning into a
  // NaN.
  if (sigma_as_deviation) {
    // Only variances have roots to take: standard deviations stay as they are.
    if (p.sigma_is_variance)
      for (float& s : p.sigma) s = std::sqrt(std::fabs(s));
    p.sigma_is_variance = false;
  }
  if (close_failed) Set_Pattern_Error(" Problems closing the data file: " + file);
}

}  // namespace quellix::patterns
