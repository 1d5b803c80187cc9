// The peak-fit control file: reader and the two writers.
#include "peak_fit_file.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "plotter_state.h"
#include "separated_fields.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace vistrell {

namespace sys = quellix::system;
using quellix::strings::Trim_Right;

namespace {

// Turns a control file into a fitting job and writes a finished fit back as such a file. Reading
// fills the shared objects behind Fit_Setup and Fit_Options and the plotter's 1-based lists of
// background points and peaks, with the header line deciding which of the two record layouts
// follows. Writing takes its numbers by position from the least-squares state: globals first, then
// background values, then one block per fitted peak. The naming functions and both writers rely on
// that same order, so a change to it must be made in each of them. A writer returns the file name
// only after the flush and the close have succeeded.
constexpr std::size_t Line_Length = 150;

// Cuts at the last dot, so "run.01.dat" gives "run.01". A name whose only dot comes first, such as
// ".pik", is kept whole, because cutting it would leave nothing.
std::string Base_Name(const std::string& reference) {
  const std::string name(Trim_Right(reference));
  const std::size_t dot = name.find_last_of('.');
  if (dot == std::string::npos || dot == 0) return name;
  return name.substr(0, dot);
}

// Reads one record's values; false when the line is missing or gives too few or wrong values,
// or holds a '/' with a number after it (free format ends the values there: "0.5/2 0" was 0.5
// with its flag left as it was), which sets `slash`.
template <class... Targets>
bool Read_Values(int unit, std::string& line, bool& slash, Targets&... targets) {
  bool found = false;
  Read_Next_Data_Line(unit, line, found);
  if (!found) return false;
  // Tested before the conversion, so a refused line leaves the targets untouched.
  slash = sys::Slash_Hides_Values(line);
  if (slash) return false;
  return sys::Read_List(line, targets...) == 0;
}

// Indexed by parameter number: entry p labels state parameter p, so the order must match the
// globals in Name_CW_Fit_Parameters.
const char* const CW_Labels[9] = {
    " <= Kalph2/Kalph1 ratio  &  Flag ", " <= Asymmetry-1(S_L)     &    '  ", " <= Asymmetry-2(D_L)     &    '  ",
    " <= Parameter  U         &    '  ", " <= Parameter  V         &    '  ", " <= Parameter  W         &    '  ",
    " <= Parameter  Z         &    '  ", " <= Parameter Eta0       &    '  ", " <= Parameter  X         &    '  "};
// The same pairing for time of flight, with state parameters 0 to 5.
const char* const TOF_Labels[6] = {" <= Global-Alpha &  Flag ", " <= Global-Beta  &       ",
                                   " <= Sig-2        &       ", " <= Sig-1        &       ",
                                   " <= Sig-0        &       ", " <= Eta          &       "};

// Writes every line; false on a write failure.
struct Writer {
  // The first failure stays in `status` and turns later calls into no-ops, so a writer can send
  // its lines unchecked and test once at the end.
  int unit = -1;
  int status = 0;
  void Line(const std::string& text) {
    if (status == 0) status = sys::Write_Record(unit, text);
  }
  template <class... Args>
  void Format(std::string_view format, const Args&... values) {
    if (status == 0) status = sys::Write_Format_To_Unit(unit, format, values...);
  }
};

// Returns the opened unit, or -1 both when no unit number is free and when the open fails. The
// status decides what happens to an existing file: the constant-wavelength writer replaces it, the
// time-of-flight writer asks for a new one.
int Open_New(const std::string& name, sys::File_Status status) {
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (unit < 0) return -1;
  sys::Open_Options options;
  options.status = status;
  options.action = sys::File_Action::Write;
  return sys::Open_Unit(unit, name, options) == 0 ? unit : -1;
}

// The range ends of the name: four digits at least, all of them (and a sign) when wider.
std::string Range_Digits(float value) {
  const double v = std::trunc(static_cast<double>(value));
  // The negated comparison also catches NaN, which compares false with everything, so the
  // conversion to an integer below stays within range.
  if (!(std::fabs(v) < 1.0e9)) return "0000";
  const long long k = static_cast<long long>(v);
  // 45 gives "0045"; 12345 and negative values go through to_string and come out unpadded.
  if (k >= 0 && k <= 9999) return sys::Write_Format("(I4.4)", static_cast<int>(k));
  return std::to_string(k);
}

// The control line shared by both forms; Percent keeps its decimals so that it reads back.
void Control_Line(Writer& w, bool cw, int n_back, int n_fit_peaks) {
  // Writes twelve values in the order Read_Peak_Fit_File takes them: two range ends, nine integers
  // and the percentage. The three constant zeros fall where the reader expects inst, jobt and
  // cont, so the values held in the set-up for these are not carried over.
  const Peak_Fit_Setup& s = Fit_Setup();
  const Fit_Control_Options& o = Fit_Options();
  const int constr = o.constr ? 1 : 0;
  const int width = cw ? 10 : 15;
  w.Line(Separated_Real(s.x_ini, width, 4) + Separated_Real(s.x_fin, width, 4) +
         sys::Write_Format("(9I6)", n_back, n_fit_peaks, o.n_cycles, 0, 0, 0, o.weight, o.corr_max, constr) +
         Separated_Real(o.percent, 10, 4));
}

// A value with its flag and label, as the global parameters are written.
void Global_Line(Writer& w, float value, int decimals, int flag, const char* label) {
  // The reader asks for just the value and the flag of such a line, so the label after them does
  // not disturb it.
  w.Line(Separated_Real(value, 14, decimals) + sys::Write_Format("(4X,I2,5X,A)", flag, std::string(label)));
}

// A background point: its x, its value and the flag.
void Background_Line(Writer& w, float x, float value, int flag) {
  w.Line(Separated_Real(x, 14, 4) + Separated_Real(value, 14, 4) + sys::Write_Format("(I6)", flag));
}

}  // namespace

// One instance, built at the first call and shared by the reader, the writers and other callers;
// changes made through the reference stay.
Peak_Fit_Setup& Fit_Setup() {
  static Peak_Fit_Setup setup;
  return setup;
}

Fit_Control_Options& Fit_Options() {
  static Fit_Control_Options options;
  return options;
}

void Read_Next_Data_Line(int unit, std::string& line, bool& found) {
  found = false;
  std::string record;
  while (sys::Read_Record(unit, record) == 0) {
    // The cut comes before the leading blanks are removed, so these blanks count towards the 150
    // characters.
    if (record.size() > Line_Length) record.resize(Line_Length);
    const std::size_t first = record.find_first_not_of(' ');
    const std::string left = first == std::string::npos ? std::string() : record.substr(first);
    // Only comments are skipped. A blank line comes back as an empty data line with `found` true,
    // which suits an empty title but fails where numbers are expected.
    if (!left.empty() && left[0] == '!') continue;
    // Assigned only when a data line turns up; at the end of the file the caller's text stays as
    // it was.
    line = left;
    found = true;
    return;
  }
}

// Works through the records in their fixed order: title, header, control line, wavelengths or
// d2tof, globals, background points, peaks. Values are stored as they are read and nothing is
// rolled back, so after a failure the set-up and lists can hold a mixture of new and earlier
// values. Only a complete read sets loaded_from_file.
bool Read_Peak_Fit_File(const std::string& path, std::string& message) {
  Plotter_State& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  Fit_Control_Options& o = Fit_Options();
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  sys::Open_Options options;
  options.status = sys::File_Status::Old;
  options.action = sys::File_Action::Read;
  if (unit < 0 || sys::Open_Unit(unit, path, options) != 0) {
    message = "ERROR opening the file: " + std::string(Trim_Right(path));
    return false;
  }
  bool slash = false;
  // Exits after a successful open go through here on failure, so that the unit is closed. The line
  // number is asked for first, while the unit is still connected.
  auto fail = [&](const std::string& text) {
    message = text;
    if (slash) message += " (line " + std::to_string(sys::Unit_Line_Number(unit)) + ": a '/' ends its numbers)";
    sys::Close_Unit(unit);
    return false;
  };
  std::string line;
  bool found = false;
  Read_Next_Data_Line(unit, line, found);
  if (!found) return fail("  => Error in pik input file at reading TITLE !");
  s.title = Fit_Field(line, Line_Length);
  std::string form;
  // Read as a raw record, because this header starts with '!' and Read_Next_Data_Line would skip
  // it as a comment.
  if (sys::Read_Record(unit, form) != 0)
    return fail(" => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ");
  // The word "Ang_init" in the header selects the constant-wavelength layout; any other text means
  // time of flight. The writers' header lines differ in just this word, so it must not be reworded
  // on one side only.
  const bool cw = form.find("Ang_init") != std::string::npos;
  int n_back = 0, n_peaks = 0, n_cycles = 0, inst = 0, jobt = 0, cont = 0, weight = 0, corr = 0, constr = 0;
  float x_ini = 0.0f, x_fin = 0.0f, percent = 0.0f;
  // Read into locals first, so a bad control line changes nothing in the set-up beyond the title.
  if (!Read_Values(unit, line, slash, x_ini, x_fin, n_back, n_peaks, n_cycles, inst, jobt, cont, weight, corr, constr,
                   percent))
    return fail(" => Error at reading: tof/2theta_ini, tof/2theta_fin, n_ba, etc ! ");
  s.x_ini = x_ini;
  s.x_fin = x_fin;
  s.inst = inst;
  s.jobt = jobt;
  s.cont = cont;
  o.n_cycles = n_cycles;
  o.weight = weight;
  // A limit below 1 becomes 50, the option's default: 0 gives 50, while 30 stays 30.
  o.corr_max = corr < 1 ? 50 : corr;
  if (constr != 0) o.constr = true;
  o.percent = percent;
  if (cw) {
    float l1 = 0.0f, l2 = 0.0f;
    if (!Read_Values(unit, line, slash, l1, l2)) return fail(" => Error at reading: Lambda1,Lambda2 or d2tof ! ");
    s.lambda = {l1, l2};
  } else {
    float d = 0.0f;
    if (!Read_Values(unit, line, slash, d)) return fail(" => Error at reading: Lambda1,Lambda2 or d2tof ! ");
    s.d2tof = d;
  }
  // Counts outside what the lists hold are refused before anything is stored in them.
  if (n_back > Max_Pik_Background) return fail(" => Error: too many background parameters ! ");
  if (n_back < 0) return fail(" => Error: negative number of background parameters ! ");
  if (n_peaks > Max_List_Points) return fail(" => Error: too many peaks, at most 300 ! ");
  if (n_peaks < 0) return fail(" => Error: negative number of peaks ! ");
  // Stored only once both counts have passed their limits.
  s.n_back = n_back;
  s.n_peaks = n_peaks;
  auto bad = [&](const char* text) { return fail(std::string(text) + std::string(Trim_Right(line))); };
  if (cw) {
    // Constant wavelength has nine globals: this ratio, two asymmetries and the six that both
    // forms read into `glob`. Time of flight has just those six.
    if (!Read_Values(unit, line, slash, s.ka2_ratio, s.ka2_flag)) return bad(" => Error at reading Ka2/Ka1 ratio: ");
    for (int k = 0; k < 2; ++k)
      if (!Read_Values(unit, line, slash, s.asym[k], s.asym_flags[k]))
        return bad(" => Error at reading asymmetry parameter: ");
  }
  // The meaning of glob[k] depends on the form: glob[0] is the U parameter for constant wavelength
  // and the global alpha for time of flight, following the label tables.
  for (int k = 0; k < 6; ++k)
    if (!Read_Values(unit, line, slash, s.glob[k], s.glob_flags[k]))
      return bad(" => Error at reading global parameter: ");
  for (int j = 1; j <= n_back; ++j) {
    // The point list counts from 1 and the flags from 0, so the flag of point 1 is back_flags[0].
    Point_Entry& p = st.Bkg_Point_List[j];
    if (!Read_Values(unit, line, slash, p.x, p.y, s.back_flags[j - 1]))
      return bad(" => Error at reading background parameter: ");
  }
  st.N_Background_Points = n_back;
  // Widens the range to take in the first and last background points and never narrows it: with
  // x_ini 10 and a first point at 9.5, x_ini becomes 9.5. Only the two end points are looked at,
  // which relies on the points being in ascending order.
  if (n_back >= 1) {
    s.x_ini = std::min(s.x_ini, st.Bkg_Point_List[1].x);
    s.x_fin = std::max(s.x_fin, st.Bkg_Point_List[n_back].x);
  }
  for (int j = 1; j <= n_peaks; ++j) {
    Fit_Peak& f = st.Fit_Peaks[j];
    // Flags follow the order of the values on the line, so the flag of shift_eta is r[3] for
    // constant wavelength but r[5] for time of flight.
    auto& r = f.refine_flags;
    const bool ok =
        cw ? Read_Values(unit, line, slash, f.position, f.height, f.shift_width, f.shift_eta, r[0], r[1], r[2], r[3])
           : Read_Values(unit, line, slash, f.position, f.height, f.shift_width, f.shift_alpha, f.shift_beta,
                         f.shift_eta, r[0], r[1], r[2], r[3], r[4], r[5]);
    if (!ok) return bad(" => Error at reading peak parameter: ");
    // Marks the peak as taking part; the writers count peaks by this field.
    f.in_fit = 1;
  }
  // Set after the last peak has been read, so a failure in the loop leaves the former count.
  st.Fit_N_Peaks = n_peaks;
  sys::Close_Unit(unit);
  s.loaded_from_file = true;
  return true;
}

namespace {
// Lays names out in the order of the state: globals, backgrounds, then the parameters of peak 1,
// of peak 2 and so on. With nine globals, three backgrounds and four names per peak,
// "background_1" is at index 9, "Bragg_Pos_1" at 12 and "Bragg_Pos_2" at 16.
void Name_Parameters(LSQ_State_Vector_Type& vs, int nb, int np, const std::vector<const char*>& globals,
                     const std::vector<const char*>& per_peak) {
  const std::size_t capacity = vs.par_name.size();
  for (auto& name : vs.par_name) name.clear();
  std::size_t p = 0;
  auto put = [&](const std::string& name) {
    // Names past the end of the array are dropped rather than written out of bounds.
    if (p < capacity) vs.par_name[p] = name;
    ++p;
  };
  for (const char* g : globals) put(g);
  // The number takes as many digits as it needs (I1, I2, I3).
  for (int k = 1; k <= nb; ++k) put("background_" + std::to_string(k));
  for (int m = 1; m <= np; ++m)
    for (const char* n : per_peak) put(n + std::to_string(m));
}
}  // namespace

// Nine globals and four names per peak; the writer's offsets 9 + nb + 4 * j depend on these two
// numbers.
void Name_CW_Fit_Parameters(LSQ_State_Vector_Type& vs, int nb, int np) {
  Name_Parameters(vs, nb, np,
                  {"Ka2/Ka1-ratio", "Asym-1(S_L)", "Asym-2(D_L)", "U-Caglioti", "V-Caglioti", "W-Caglioti",
                   "Z-parameter", "Eta0-PV", "X-PV"},
                  {"Bragg_Pos_", "Intensity_", "Shf_Gamma_", "Shf_EtaPV_"});
}

// Six globals and six names per peak, matching the offsets 6 + nb + 6 * j in the writer.
void Name_TOF_Fit_Parameters(LSQ_State_Vector_Type& vs, int nb, int np) {
  Name_Parameters(vs, nb, np,
                  {"Global-alpha", "Global-beta", "Global-Sig-2", "Global-Sig-1", "Global-Sig-0", "Global-eta"},
                  {"TOF___Pos_", "Intensity_", "Shf_Sigma_", "Shf_Alpha_", "Shf__Beta_", "Shf___Eta_"});
}

// For "run.dat" it tries "run.pik", "run_01.pik" up to "run_99.pik", then "run_100.pik", and
// returns the first name that does not exist. Nothing is created here.
std::string TOF_Peak_Fit_File_Name(const std::string& reference) {
  const std::string base = Base_Name(reference);
  std::string candidate = base + ".pik";
  for (long long counter = 1; sys::File_Exists(candidate); ++counter) {
    // Two digits at least; past 99 all of them, so the search always meets a free name.
    const std::string digits =
        counter <= 99 ? sys::Write_Format("(I2.2)", static_cast<int>(counter)) : std::to_string(counter);
    candidate = base + "_" + digits + ".pik";
  }
  return candidate;
}

std::string CW_Peak_Fit_File_Name(const std::string& reference) {
  const Plotter_State& st = State();
  const Peak_Fit_Setup& s = Fit_Setup();
  const int nb = st.N_Background_Points;
  const float last_x = nb >= 1 ? st.Bkg_Point_List[std::min(nb, Max_List_Points)].x : 0.0f;
  // A last background point above 180 cannot be an angle in degrees, so the range ends are used as
  // they are. Otherwise they are multiplied by 10 to keep one decimal: 10.5 to 120 gives
  // "-0105-1200". Without background points last_x is 0 and the factor is 10.
  const float m = last_x > 180.0f ? 1.0f : 10.0f;
  return Base_Name(reference) + "-" + Range_Digits(s.x_ini * m) + "-" + Range_Digits(s.x_fin * m) + ".pik";
}

// Takes positions, intensities and shifts from `vs`, not from the peak list, which serves only to
// count the fitted peaks. The state must therefore hold 9 + nb + 4 * n_fit parameters in the order
// of Name_CW_Fit_Parameters. A file already bearing the name is replaced.
std::string Write_CW_Peak_Fit_File(const LSQ_State_Vector_Type& vs, float chi2, const std::string& reference,
                                   const std::string& title) {
  const Plotter_State& st = State();
  const std::string name = CW_Peak_Fit_File_Name(reference);
  Writer w;
  w.unit = Open_New(name, sys::File_Status::Replace);
  if (w.unit < 0) return {};
  const int nb = std::min(st.N_Background_Points, Max_List_Points);
  int n_fit = 0;
  for (int j = 1; j <= st.Fit_N_Peaks; ++j)
    if (st.Fit_Peaks[j].in_fit != 0) ++n_fit;
  const auto v = [&](int p) { return vs.value[p]; };
  const auto c = [&](int p) { return static_cast<int>(vs.code[p]); };
  w.Line(title);
  // Must directly follow the title, since the reader takes the very next record as the header and
  // looks for "Ang_init" in it.
  w.Line("! Ang_init   Ang_fin  Nbac Npeak  Ncyc   Inte  Inst  Jobt  Cont Weight Corr Constr   Percent");
  Control_Line(w, true, nb, n_fit);
  w.Line(Separated_Real(Fit_Setup().lambda[0], 12, 6) + Separated_Real(Fit_Setup().lambda[1], 12, 6) +
         "  <=  Lambda1 & Lambda2");
  w.Line("!  Global Profile Parameters:");
  for (int p = 0; p < 9; ++p) Global_Line(w, v(p), 6, c(p), CW_Labels[p]);
  w.Line("!  Background Parameters:");
  w.Line("!     2Theta        Background   Flag ");
  // The x comes from the plotter's list and the value from the state; point 1 is parameter 9, the
  // first after the nine globals.
  for (int j = 1; j <= nb; ++j) Background_Line(w, st.Bkg_Point_List[j].x, v(8 + j), c(8 + j));
  w.Line("!  Reflection Parameters:");
  w.Line("!       2Theta     Intensity    Shift-FWHM     Shift-Eta    Flags ");
  for (int j = 0; j < n_fit; ++j) {
    // First parameter of the block of peak j, counted from 0: with nb = 3 the second peak starts
    // at 9 + 3 + 4 = 16.
    const int b = 9 + nb + 4 * j;
    w.Line(Separated_Real(v(b), 14, 6) + Separated_Real(v(b + 1), 14, 3) + Separated_Real(v(b + 2), 14, 6) +
           Separated_Real(v(b + 3), 14, 6) + sys::Write_Format("(4I3)", c(b), c(b + 1), c(b + 2), c(b + 3)));
  }
  w.Format("(A,F14.6)", std::string("!  Chi2 = "), chi2);
  // Buffered output may fail only here or at the close, so both results count before the name is
  // returned. The unit is closed even after a failed write.
  if (w.status == 0) w.status = sys::Flush_Unit(w.unit);
  const int closed = sys::Close_Unit(w.unit);
  return w.status == 0 && closed == 0 ? name : std::string();
}

// Follows the same scheme with six globals and six parameters per peak. The name is a free one and
// the file is opened as new, so results of earlier fits are kept.
std::string Write_TOF_Peak_Fit_File(const LSQ_State_Vector_Type& vs, float chi2, const std::string& reference,
                                    const std::string& title) {
  const Plotter_State& st = State();
  const std::string name = TOF_Peak_Fit_File_Name(reference);
  Writer w;
  w.unit = Open_New(name, sys::File_Status::New);
  if (w.unit < 0) return {};
  const int nb = std::min(st.N_Background_Points, Max_List_Points);
  int n_fit = 0;
  for (int j = 1; j <= st.Fit_N_Peaks; ++j)
    if (st.Fit_Peaks[j].in_fit != 0) ++n_fit;
  const auto v = [&](int p) { return vs.value[p]; };
  const auto c = [&](int p) { return static_cast<int>(vs.code[p]); };
  w.Line(title);
  w.Line("!    TOF_init       TOF_fin      Nbac Npeak  Ncyc  Inst  Jobt  Cont Weight Corr Constr Percent ");
  Control_Line(w, false, nb, n_fit);
  w.Line(Separated_Real(Fit_Setup().d2tof, 14, 6) + "  <=  d to T.O.F. coefficient");
  w.Line("!  Global Profile Parameters:");
  for (int p = 0; p < 6; ++p) Global_Line(w, v(p), 4, c(p), TOF_Labels[p]);
  w.Line("!  Background Parameters:");
  w.Line("!       TOF        Background   Flag ");
  for (int j = 1; j <= nb; ++j) Background_Line(w, st.Bkg_Point_List[j].x, v(5 + j), c(5 + j));
  w.Line("!  Reflection Parameters:");
  w.Line("!    TOF-Bragg     Intensity   Shift-sigma   Shift-alpha    Shift-beta    Shift-eta   Flags");
  for (int j = 0; j < n_fit; ++j) {
    // With nb = 3 the second peak starts at 6 + 3 + 6 = 15.
    const int b = 6 + nb + 6 * j;
    std::string line;
    for (int k = 0; k < 6; ++k) line += Separated_Real(v(b + k), 14, 4);
    // Two columns per flag leave a blank before a one-digit code, which keeps the flags apart when
    // the line is read back.
    w.Line(line + sys::Write_Format("(2X,6I2)", c(b), c(b + 1), c(b + 2), c(b + 3), c(b + 4), c(b + 5)));
  }
  w.Format("(A,G14.6)", std::string("!  Chi2 = "), chi2);
  if (w.status == 0) w.status = sys::Flush_Unit(w.unit);
  const int closed = sys::Close_Unit(w.unit);
  return w.status == 0 && closed == 0 ? name : std::string();
}

}  // namespace vistrell
