// Peak lists of the detected peaks.
#include "peak_lists.h"

#include <ctime>
#include <utility>
#include <filesystem>
#include <fstream>

#include "separated_fields.h"
#include "messages/message_boxes.h"
#include "plotter_state.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace vistrell {

namespace qm = quellix::messages;
namespace strings = quellix::strings;
namespace sys = quellix::system;

namespace {

// The refinement program's instrument number of a pattern format (its reader takes an integer
// in the three columns after "! INSTRM:"); 0 for the free format and any format without one.
int Instrument_Number(std::string_view format_name, std::string_view format_tag) {
  // Keys are compared whole and with their case, so "KA7" does not match "KA7OLD". An entry with 0
  // gives the same result as no match.
  static constexpr std::pair<const char*, int> table[] = {
      {"FreeFormat", 0}, {"KA7OLD", 1},       {"KB7", 3},     {"NLS", 4},      {"PB5", 5},
      {"KA7", 6},        {"DMC", 8},          {"SOCABIM", 9}, {"XYSIGMA", 10}, {"TIMEVARIABLE", 11},
      {"GSASTOF", 12},   {"PANALYTICAL", 13}, {"ISIS", 14}};
  // The format name is tried against the whole table first; the tag counts only when the name
  // matches nothing.
  for (std::string_view key : {format_name, format_tag}) {
    const std::string k(strings::Trim_Line(key));
    for (const auto& [name, number] : table)
      if (k == name) return number;
  }
  return 0;
}

}  // namespace

// Element 0 is the wavelength offered in the Pravik and Treor settings; elements 1 to 3 go on the
// "! WAVE:" lines of those files. Peak types 2 to 4 have fixed values, and any other type repeats
// `lambda` three times with 1.0 as the last element.
std::array<float, 4> Peak_Wavelengths(int peak_type, float lambda) {
  switch (peak_type) {
    case 2: return {1.54060f, 1.54060f, 1.54439f, 0.5f};
    case 3: return {0.70926f, 0.70926f, 0.71354f, 0.5f};
    case 4: return {1.78892f, 1.78892f, 1.79285f, 0.5f};
    default: return {lambda, lambda, lambda, 1.0f};
  }
}

// Starting values for the settings dialog, taken from the first pattern; fields not set here keep
// the defaults of Pravik_Settings.
Pravik_Settings Initial_Pravik_Settings() {
  const Plotter_State& s = State();
  Pravik_Settings p;
  p.title = Fit_Field(std::string(strings::Trim_Line(s.PAT[1].title)), 30);
  // Starts as the full number of peaks; the writer limits it again, since it may have been changed
  // by then.
  p.lines_used = s.N_Peaks;
  if (s.PAT[1].scat_var == "TOF") p.spacing = 4;
  p.wave = Peak_Wavelengths(s.Peak_Type, s.PAT[1].wave[0])[0];
  return p;
}

// Numbers are padded with blanks, not zeros: 5 March 2006 at 9:07:02 gives " 5/ 3/2006 at  9: 7:
// 2". The month counts from 1 and the year is written in full, so callers convert the fields of
// std::tm first.
std::string Creation_Stamp(int day, int month, int year, int hour, int minute, int second) {
  return std::string(strings::Trim_Right(sys::Write_Format("(I2,A,I2,A,I4,A,3(I2,A))", day, "/", month, "/", year,
                                                           " at ", hour, ":", minute, ":", second, " ")));
}

// Replaces what follows the last dot of the first profile's file name: "scan.01.dat" with ".prv"
// gives "scan.01.prv". A name without a dot just gets the extension added.
std::string Proposed_Name(std::string_view extension) {
  const std::string name(strings::Trim_Line(State().Prf_Profiles[1].file_name));
  const std::size_t dot = name.rfind('.');
  return (dot == std::string::npos ? name : name.substr(0, dot)) + std::string(extension);
}

// Holds the dialog callbacks in one shared instance. Write_Indexing_Peak_List treats a callback
// that is not set as a cancelled dialog, so they must be set before a list can be written.
Peak_List_Dialogs& Peak_Dialogs() {
  static Peak_List_Dialogs dialogs;
  return dialogs;
}

// Writes three '!' lines naming the data file, its format and the columns, then one row per peak
// with position, intensity and background.
bool Write_Free_Peak_File(const std::string& path, std::string& error) {
  const Plotter_State& s = State();
  // Truncates an existing file at once; the question about overwriting is asked earlier, in
  // Write_Indexing_Peak_List.
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) {
    error = "Unable to write peaks data file!";
    return false;
  }
  out << "! Data file : " << strings::Trim_Line(s.Prf_Profiles[1].directory) << s.Dir_Separator
      << strings::Trim_Line(s.Prf_Profiles[1].file_name) << '\n'
      << "! Format    : " << strings::Trim_Line(s.PAT[1].format_tag) << '\n'
      << "! peak_position   peak_intensity    peak_background\n";
  // The clamp keeps the index inside the list, which counts from 1, and makes a negative count
  // write no rows.
  for (int i = 1; i <= std::clamp(s.N_Peaks, 0, Max_List_Points); ++i) {
    const Peak_Entry& p = s.Peak_List[i];
    out << Separated_Real(p.x, 15, 5) << Separated_Real(p.y, 15, 5) << Separated_Real(p.background, 15, 5) << '\n';
  }
  return static_cast<bool>(out);
}

// Writes the header lines, the title, four lines of parameters with their names after them, and
// then the peaks. Parameters come from `p`, while the peaks, file names and the "! WAVE:" values
// come from the plotter state.
bool Write_Pravik_File(const std::string& path, const Pravik_Settings& p, std::string& error) {
  const Plotter_State& s = State();
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) {
    error = "Unable to write peaks data file!";
    return false;
  }
  const int n_peaks = std::clamp(s.N_Peaks, 0, Max_List_Points);
  const std::array<float, 4> w = Peak_Wavelengths(s.Peak_Type, s.PAT[1].wave[0]);
  const std::time_t now = std::time(nullptr);
  // The result points to storage that a later localtime call may overwrite, so it is used up in
  // the next statement. Its months count from 0 and its years from 1900, hence the + 1 and + 1900.
  const std::tm* t = std::localtime(&now);
  out << "# Input file for WPRAVIK06\n"
      << "# created by Vistrell-2006:"
      << Creation_Stamp(t->tm_mday, t->tm_mon + 1, t->tm_year + 1900, t->tm_hour, t->tm_min, t->tm_sec) << '\n'
      << strings::Trim_Right("! DATA FILE: " + std::string(strings::Trim_Line(s.Prf_Profiles[1].file_name))) << '\n'
      << "! INSTRM:" << sys::Write_Format("(I3)", Instrument_Number(s.Prf_Profiles[1].format_name, s.PAT[1].format_tag))
      << '\n'
      << "! WAVE: " << sys::Write_Format("(3(1X,F8.5))", w[1], w[2], w[3]) << '\n'
      << strings::Trim_Right(" " + Fit_Field(p.title, 30)) << '\n';
  // The number of lines to use cannot exceed the peaks present: 25 requested with 18 peaks gives
  // 18. With 20 requested and 40 peaks, N is 20 but the list below still holds all 40.
  const int n = std::min(p.lines_used, n_peaks);
  // The six symmetry switches are written in the order JC, JT, JH, JO, JM, JTR named at the end of
  // the line, so their index order matters.
  out << sys::Write_Format("(8(1X,I3))", n, p.spacing, p.symmetry[0], p.symmetry[1], p.symmetry[2], p.symmetry[3],
                           p.symmetry[4], p.symmetry[5])
      << std::string(22, ' ') << "! N,ITYPE,JC,JT,JH,JO,JM,JTR\n";
  // Fixed columns with no separators between the fields: three of six characters, two of nine for
  // the volumes and two of six. Changing a width shifts the values after it.
  out << sys::Write_Format("(3F6.1,2F9.1,2F6.1)", p.amax, p.bmax, p.cmax, p.volmin, p.volmax, p.bemin, p.bemax)
      << std::string(6, ' ') << "! AMAX,BMAX,CMAX,VOLMIN,VOLMAX,BEMIN,BEMAX\n";
  // The wavelength to a millionth of an angstrom: the indexing program converts every line with it.
  out << sys::Write_Format("(1X,F9.6,3(1X,F8.3))", p.wave, p.poimol, p.dens, p.delden) << std::string(17, ' ')
      << "! WAVE,POIMOL,DENS,DELDEN\n";
  // The three switches are written as 1 or 0, and the last number, ISUP, is fixed at 2.
  out << sys::Write_Format("(1X,F8.3,1X,F8.3,5I4)", p.eps, p.fom, p.impurities, p.zero_search ? 1 : 0,
                           p.zero_refinement ? 1 : 0, p.pravik06 ? 1 : 0, 2)
      << std::string(16, ' ') << "! EPS,FOM, N_IMP, ZERO_search, ZERO_refinement, PRAVIK06_OPTION, ISUP\n";
  for (int i = 1; i <= n_peaks; ++i) {
    const Peak_Entry& e = s.Peak_List[i];
    out << Separated_Real(e.x, 14, 5) << Separated_Real(e.y, 16, 3) << Separated_Real(e.background, 16, 3) << '\n';
  }
  return static_cast<bool>(out);
}

// Looks for a cell and a lattice inside the pattern's title, marked by "CELL:" and "SPGR:". A
// title such as "Sample CELL: 5 5 6 90 90 90 SPGR: P" is split into "Sample ", the six numbers and
// " P"; what is missing gets a default. The settings looked up here are kept as text, and the
// writer puts them after their keywords without checking them.
Sombrix_Settings Initial_Sombrix_Settings() {
  const Plotter_State& s = State();
  Sombrix_Settings o;
  // Markers beyond the first 200 characters are not seen.
  const std::string t = s.PAT[1].title.substr(0, std::min<std::size_t>(s.PAT[1].title.size(), 200));
  const std::size_t c = t.find("CELL:"), sp = t.find("SPGR:");
  // The lattice is everything after the five characters of "SPGR:", up to the end of the text.
  o.lattice = sp != std::string::npos ? t.substr(sp + 5) : std::string(" P");
  if (c != std::string::npos) {
    // The cell text ends at "SPGR:", or without it at most 60 characters after "CELL:", since c +
    // 65 includes the marker's own five.
    const std::size_t end = sp != std::string::npos ? sp : c + 65;
    // If "SPGR:" stands before "CELL:", end is not beyond c + 5 and the cell is left empty;
    // without this test the unsigned subtraction would wrap round. With c = 10 and sp = 50, 35
    // characters are taken from position 15. The min calls keep the length within the text when
    // the title is short.
    o.cell = end <= c + 5 ? std::string() : t.substr(c + 5, std::min(end, t.size()) - std::min(c + 5, t.size()));
    o.title = t.substr(0, c);
  } else {
    o.cell = "   5.5000  5.5000  6.0000   90.0   90.0   90.0";
    o.title = std::string(strings::Trim_Line(t));
  }
  const std::string& var = s.PAT[1].scat_var;
  // For any other scattering variable the tolerance is empty, and the writer then leaves out the
  // tolerance line as well.
  o.tolerance = var == "2theta" ? "  0.300 " : var == "TOF" ? " 2000.00 " : "";
  o.k_range = "   0.0  0.5    0.0  0.5    0.0  0.5 ";
  o.k_divisions = "      100         100         100 ";
  o.wavelength = sys::Write_Format("(F14.5)", s.PAT[1].wave[0]);
  return o;
}

// Writes a keyword file: title, lattice, cell, amount of output, tolerance, search range and
// divisions, then the counted peak list. An output setting other than 2 or 3 gives "SHORT-OUTPUT".
bool Write_Sombrix_File(const std::string& path, const Sombrix_Settings& o, std::string& error) {
  const Plotter_State& s = State();
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) {
    error = "Unable to write Satellites data file!";
    return false;
  }
  const std::time_t now = std::time(nullptr);
  const std::tm* t = std::localtime(&now);
  const std::string& var = s.PAT[1].scat_var;
  const int n = std::clamp(s.N_Peaks, 0, Max_List_Points);
  out << "! Input file for Sombrix\n"
      << "! created by Vistrell-2006:"
      << Creation_Stamp(t->tm_mday, t->tm_mon + 1, t->tm_year + 1900, t->tm_hour, t->tm_min, t->tm_sec) << '\n'
      << strings::Trim_Right("! Data file : " + std::string(strings::Trim_Line(s.Prf_Profiles[1].directory)) +
                             s.Dir_Separator + std::string(strings::Trim_Line(s.Prf_Profiles[1].file_name)))
      << '\n'
      << strings::Trim_Right("TITLE " + o.title) << '\n'
      << strings::Trim_Right("SPGR    " + o.lattice) << '\n'
      << strings::Trim_Right("CELL    " + o.cell) << '\n'
      << (o.output == 2   ? "LONG-OUTPUT"
          : o.output == 3 ? "NO-OUTPUT"
                          : "SHORT-OUTPUT")
      << '\n';
  if (o.special_k) out << "K_COMMENSURATE\n";
  // The tolerance keyword follows the scattering variable of the pattern, whereas the list keyword
  // further down follows the x space in use; the two can differ when the plot shows, for example,
  // d-space.
  if (var == "2theta")
    out << strings::Trim_Right("CWTOL " + std::string(strings::Trim_Right(o.wavelength)) + "  " + o.tolerance) << '\n';
  else if (var == "TOF")
    out << strings::Trim_Right("TOFTOL " + std::string(strings::Trim_Right(o.wavelength)) + "  " + o.tolerance) << '\n';
  out << strings::Trim_Right("K_RANGE " + o.k_range) << '\n'
      << strings::Trim_Right("K_DIV   " + o.k_divisions) << '\n'
      << "! peak_position  peak_intensity  peak_background\n";
  // The list keyword tells in which unit the positions below are given. "----" is treated like
  // 2theta.
  const std::string& xs = s.Xspace;
  const char* key = xs == "2theta" || xs == "----" ? "2THETA_LIST  "
                    : xs == "TOF"                  ? "TOF_LIST  "
                    : xs == "d-space"              ? "D_LIST  "
                    : xs == "q-space"              ? "Q_LIST  "
                    : xs == "s-space"              ? "D*_LIST  "
                                                   : nullptr;
  // For an x space without a keyword this line is left out, and the rows follow directly.
  if (key) out << key << sys::Write_Format("(I5)", n) << '\n';
  for (int i = 1; i <= n; ++i) {
    const Peak_Entry& e = s.Peak_List[i];
    out << Separated_Real(e.x, 15, 5) << Separated_Real(e.y, 15, 5) << Separated_Real(e.background, 15, 5) << '\n';
  }
  return static_cast<bool>(out);
}

Treor_Settings Initial_Treor_Settings() {
  const Plotter_State& s = State();
  Treor_Settings t;
  t.title = std::string(strings::Trim_Line(s.PAT[1].title));
  t.wave = Peak_Wavelengths(s.Peak_Type, s.PAT[1].wave[0])[0];
  return t;
}

// Uses its own wavelengths rather than Peak_Wavelengths, so a change in that table does not reach
// the Ito settings.
Ito_Settings Initial_Ito_Settings() {
  const Plotter_State& s = State();
  Ito_Settings t;
  t.title = std::string(strings::Trim_Line(s.PAT[1].title));
  switch (s.Peak_Type) {
    case 2: t.wave = 1.54060f; break;
    case 3: t.wave = 0.71354f; break;
    case 4: t.wave = 1.79278f; break;
    default: t.wave = s.PAT[1].wave[0];
  }
  return t;
}

// Writes three '!' lines, the title and the peaks, then a blank line and the parameters as
// KEY=value entries ending in commas, closed by "END*".
bool Write_Treor_File(const std::string& path, const Treor_Settings& t, std::string& error) {
  const Plotter_State& s = State();
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) {
    error = "Unable to write peaks data file!";
    return false;
  }
  const std::array<float, 4> w = Peak_Wavelengths(s.Peak_Type, s.PAT[1].wave[0]);
  // The title is cut to 30 characters before trimming, and an empty result is replaced so that the
  // title line is never blank.
  std::string title(strings::Trim_Line(Fit_Field(t.title, 30)));
  if (title.empty()) title = "Treor input parameters";
  out << strings::Trim_Right("! DATA FILE: " + std::string(strings::Trim_Line(s.Prf_Profiles[1].file_name))) << '\n'
      << strings::Trim_Right("! INSTRM: " + std::string(strings::Trim_Line(s.PAT[1].format_tag))) << '\n'
      << "! WAVE: " << sys::Write_Format("(3(1X,F8.5))", w[1], w[2], w[3]) << '\n'
      << title << '\n';
  for (int i = 1; i <= std::clamp(s.N_Peaks, 0, Max_List_Points); ++i) {
    const Peak_Entry& e = s.Peak_List[i];
    out << sys::Write_Format("(3(2X,F12.5))", e.x, e.y, e.background) << '\n';
  }
  // The spacing is limited to 1 to 3 and raised by one, so CHOICE is always a single digit from 2
  // to 4, as the I1 field needs: 0 and 1 both give 2, and 5 gives 4.
  out << " \n"
      << sys::Write_Format("(2X,A,I1,A)", "CHOICE=", std::clamp(t.spacing, 1, 3) + 1, ",") << '\n'
      << sys::Write_Format("(2X,A,F8.5,A)", "WAVE=", t.wave, ",") << '\n';
  // MONO is written only when it is positive, so zero means that the entry is absent from the
  // file.
  if (t.mono > 0) out << sys::Write_Format("(2X,A,F6.2,A)", "MONO=", t.mono, ",") << '\n';
  // A CEM at or below 0.001 counts as not given and is written as 20. MERIT is instead left out
  // altogether in that case.
  out << sys::Write_Format("(2X,A,F7.0,A)", "VOL=", t.vol, ",") << '\n'
      << sys::Write_Format("(2X,A,F5.0,A)", "CEM=", t.cem <= 0.001f ? 20.0f : t.cem, ",") << '\n';
  if (t.merit > 0.001f) out << sys::Write_Format("(2X,A,F5.0,A)", "MERIT=", t.merit, ",") << '\n';
  out << "  END*\n";
  return static_cast<bool>(out);
}

// Writes the title, a parameter line, a line with the zero shift, the peak positions and the
// closing lines. Intensities and backgrounds are not written in this format.
bool Write_Ito_File(const std::string& path, const Ito_Settings& t, std::string& error) {
  const Plotter_State& s = State();
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) {
    error = "Unable to write peaks data file!";
    return false;
  }
  std::string title(strings::Trim_Line(Fit_Field(t.title, 30)));
  if (title.empty()) title = "ITO input parameters";
  out << title << '\n';
  // A wavelength below 0.001 counts as none, and the line is then a single 9. Otherwise the values
  // stand in fixed columns, with the wavelength in columns 21 to 30; the values run out within the
  // 8I2 group, so the rest of the format is not used.
  if (t.wave < 0.001f) out << "9\n";
  else
    out << sys::Write_Format("(I1,2A1,I1,3I2,2F5.2,F10.5,I2,2I1,8I2,2F10.5,F8.4,I2)", 0, "0", " ", 4, 0, 0, 0, 3.0f,
                             4.5f, t.wave, 0, 0, 0, 3, 6, 6, 6, 0)
        << '\n';
  out << sys::Write_Format("(4F10.5)", t.zero, 4.0f, 14.0f, 0.0f) << '\n';
  for (int i = 1; i <= std::clamp(s.N_Peaks, 0, Max_List_Points); ++i)
    out << sys::Write_Format("(F10.5)", s.Peak_List[i].x) << '\n';
  // The zero position marks the end of the peak list.
  out << "0.0 \nEND\n";
  return static_cast<bool>(out);
}

// Runs the whole export: check the peaks and the format, let the user edit the settings, choose a
// name, confirm overwriting, write. `failed` is set at the start and cleared only at the very end,
// so each early return reports a failure, with the reason in `message`. On success `message` holds
// the name of the file.
void Write_Indexing_Peak_List(std::string_view format_in, bool& failed, std::string& message, std::string* file) {
  failed = true;
  if (file) file->clear();
  const std::string format(strings::Trim_Line(format_in));
  if (State().N_Peaks <= 0) {
    message = "No peaks has been selected";
    return;
  }
  // Names must match exactly, including the small s of "sombrixFormat". The test has to come
  // first, because the conditional chains below treat whatever is left over as the satellites
  // format.
  if (format != "FreeFormat" && format != "PravikFormat" && format != "sombrixFormat" && format != "TreorFormat" &&
      format != "ItoFormat") {
    message = "File format unknow!";
    return;
  }
  // All four sets are prepared, but only the one belonging to the format is shown in a dialog and
  // written.
  Pravik_Settings settings = Initial_Pravik_Settings();
  Sombrix_Settings satellites = Initial_Sombrix_Settings();
  Treor_Settings treor = Initial_Treor_Settings();
  Ito_Settings ito = Initial_Ito_Settings();
  // Each callback is tested before it is called, and a missing one ends the export like a
  // cancelled dialog. "FreeFormat" has no settings, so it goes straight to the name.
  if ((format == "PravikFormat" && (!Peak_Dialogs().pravik || !Peak_Dialogs().pravik(settings))) ||
      (format == "sombrixFormat" && (!Peak_Dialogs().sombrix || !Peak_Dialogs().sombrix(satellites))) ||
      (format == "TreorFormat" && (!Peak_Dialogs().treor || !Peak_Dialogs().treor(treor))) ||
      (format == "ItoFormat" && (!Peak_Dialogs().ito || !Peak_Dialogs().ito(ito)))) {
    message = "Cancelled";
    return;
  }
  std::string name = format == "FreeFormat"     ? std::string("peak.aps")
                     : format == "PravikFormat" ? Proposed_Name(".prv")
                     : format == "TreorFormat"  ? Proposed_Name(".inp")
                     : format == "ItoFormat"    ? Proposed_Name(".ito")
                                                : std::string("sombrix.sat");
  const bool chosen =
      Peak_Dialogs().choose_save &&
      (format == "FreeFormat" ? Peak_Dialogs().choose_save("Peaks data file (*.*)|*.*|", "Save Peaks Data File", name)
       : format == "PravikFormat"
           ? Peak_Dialogs().choose_save("Pravik06 data file (*.prv)|*.prv;*.prv04;*.prv06|", "Pravik06 Data File", name)
       : format == "TreorFormat"
           ? Peak_Dialogs().choose_save("Treor90 data file (*.inp)|*.inp|", "Treor90 Data File", name)
       : format == "ItoFormat"
           ? Peak_Dialogs().choose_save("Ito 15 data file (*.ito)|*.ito|", "Ver15 Data File", name)
           : Peak_Dialogs().choose_save("sombrix data file (*.sat)|*.sat|", "Save Satellites Data File", name));
  // Trimmed before the test, so a name made up of blanks counts as a cancelled choice.
  name = std::string(strings::Trim_Line(name));
  if (!chosen || name.empty()) {
    message = "Cancelled";
    return;
  }
  // With the error code, a failing existence check does not throw; it counts as "no such file",
  // and the writer then reports whether the file can be opened.
  std::error_code ec;
  if (std::filesystem::exists(name, ec) &&
      qm::Ask_Yes_No("The file exist,\rDo you want overwrite it?", "Over Write this file?") != qm::Answer_Yes) {
    message = "Cancelled";
    return;
  }
  std::string error;
  const bool ok = format == "FreeFormat"     ? Write_Free_Peak_File(name, error)
                  : format == "PravikFormat" ? Write_Pravik_File(name, settings, error)
                  : format == "TreorFormat"  ? Write_Treor_File(name, treor, error)
                  : format == "ItoFormat"    ? Write_Ito_File(name, ito, error)
                                             : Write_Sombrix_File(name, satellites, error);
  if (!ok) {
    message = error;
    return;
  }
  // The caller's `file` was cleared on entry and is filled only here, so an empty string means
  // that no file was completed.
  if (file) *file = name;
  failed = false;
  message = name;
}

}  // namespace vistrell
