// The set-up dialogs of the constant-wavelength (170) and time-of-flight (178) single-peak fits
// as the kit's declarative tables, and their message loops.
#include "peak_fit_dialogs.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "choosers.h"
#include "cw_fit_driver.h"
#include "cw_peak_fit.h"
#include "cw_peak_model.h"
#include "dialogs.h"
#include "events.h"
#include "fit_reports.h"
#include "grids.h"
#include "irf_reader.h"
#include "kit_types.h"
#include "messages/message_boxes.h"
#include "peak_fit_file.h"
#include "plotter_state.h"
#include "profiles/pseudo_voigt.h"
#include "resources.h"
#include "root_handler.h"
#include "system/format_engine.h"

namespace vistrell {

namespace {

using kit::Cell_Kind;
using kit::Control;
using kit::Control_Kind;

// Prepares the two single-peak fits: it gathers peaks, background points and starting values from
// the plotter's state, shows them in a dialog and, on OK, stores the edited values and packs them
// into the parameter vector of the least-squares fit. Each set-up runs Check_Lists first, fills
// the grids, then gives Button_Loop one callback for the editing buttons and one for OK. The
// vector holds the global parameters first, then the background points, then one block for each
// peak in the fit. Peak and background lists count from 1; the set-up arrays and the vector's
// storage count from 0.
constexpr const char* Real_Format = "(G14.6)";
constexpr const char* Irf_Filter = "Instrumental Resolution Files|*.irf|";

// Sets only number, kind and caption; limits, format and columns keep their defaults until the
// caller fills them in.
Control Make(int id, Control_Kind kind, std::string caption = {}) {
  Control c;
  c.Id = id;
  c.Kind = kind;
  c.Caption = std::move(caption);
  return c;
}

// Value columns get the common number format here, so a caller cannot forget it; check-box columns
// have no use for one.
kit::Grid_Column Column(std::string header, Cell_Kind kind, int width = 70) {
  kit::Grid_Column c;
  c.Header = std::move(header);
  c.Kind = kind;
  c.Width = width;
  if (kind == Cell_Kind::Real) c.Format = Real_Format;
  return c;
}

Control Grid(int id, std::vector<kit::Grid_Column> columns) {
  Control c = Make(id, Control_Kind::Grid);
  c.Columns = std::move(columns);
  return c;
}

// Columns of values each followed by its refine box.
std::vector<kit::Grid_Column> Flagged(const std::vector<std::string>& names) {
  // Value j, counted from 0, lands in column 1 + 2j and its box in column 2 + 2j. The functions
  // that fill and read grids 1615, 1619 and 1053 rely on this: V, the second profile value, is in
  // column 3 and its box in column 4.
  std::vector<kit::Grid_Column> columns;
  for (const std::string& n : names) {
    columns.push_back(Column(n, Cell_Kind::Real, 80));
    columns.push_back(Column("", Cell_Kind::Check_Box, 24));
  }
  return columns;
}

void Error_Box(const std::string& text) { quellix::messages::Show_Error_Box(text); }

// The I4 format pads to four places, so 7 becomes three blanks and a 7; with left set the blanks
// are removed. The number is never blank itself, so the search always finds a digit.
std::string Line_Number(int k, bool left) {
  std::string n = quellix::system::Write_Format("(I4)", k);
  if (left) n.erase(0, n.find_first_not_of(' '));
  return n;
}

// Turns a count or list number into a container index. k must not be negative, as it would wrap to
// a huge index.
std::size_t U(int k) { return static_cast<std::size_t>(k); }

// What an OK of a set-up dialog leads to: the fit, a refused start (the dialog closes as after
// Cancel), or the dialog kept open for a correction.
enum class Accept_Outcome { Start, Refused, Stay };

// Refuses a start with nothing to refine (first parameter 1-based number `from`): the message,
// and the dialog stays open so that a refine box can be ticked.
bool Nothing_Refined(const LSQ_State_Vector_Type& vs, int from) {
  // Looks no further than n_par, because slots beyond it may still hold codes of an earlier,
  // larger fit. A code of 0 means that the parameter is held fixed.
  for (int p = from; p <= vs.n_par; ++p)
    if (vs.code[U(p - 1)] != 0) return false;
  Error_Box(No_Refined_Parameter_Message);
  return true;
}

// A state slot by its 1-based parameter number.
void Put(LSQ_State_Vector_Type& vs, int p, float value, int code) {
  // p counts from 1 as in the fit's numbering while the arrays count from 0; the shift is made
  // here so that the callers can use parameter numbers throughout.
  vs.value[U(p - 1)] = value;
  vs.code[U(p - 1)] = static_cast<std::int16_t>(code);
}

// The background under fit peak j for the rebuilt background line: the detected peak's own
// when the peak list holds it, else the level its half height was measured from, else the
// line between the ends of the fitting range.
float Background_Under(int j) {
  const Plotter_State& st = State();
  const Fit_Peak& p = st.Fit_Peaks[U(j)];
  // Entry j of the two lists need not be the same peak, so the positions are compared. The
  // comparison is exact: a position that was edited or refined no longer matches, and the next
  // rule applies.
  if (j <= st.N_Peaks && st.Peak_List[U(j)].x == p.position) return st.Peak_List[U(j)].background;
  // The half height lies midway between background and top, so the background is twice that level
  // minus the top: a top of 100 and a half level of 60 give 20.
  if (p.half_defined && p.half_y != 0.0f) return 2.0f * p.half_y - p.height;
  const Point_Entry lo = st.Fit_Range_Low, hi = st.Fit_Range_High;
  // Requiring hi.x above lo.x also prevents a division by zero. With ends (10, 50) and (20, 70), a
  // peak at 15 gets 60.
  if (st.Fit_Range_Low_Set && st.Fit_Range_High_Set && hi.x > lo.x)
    return lo.y + (p.position - lo.x) / (hi.x - lo.x) * (hi.y - lo.y);
  return 0.0f;
}

// Steps common to both set-ups before their dialogs: the two refusals, the peak count and the
// background rebuilt from the peaks to fit when fewer than three points are set. nb is the
// number of background points of the fit. The peaks to fit are those picked in the fitting mode
// or taken over from the peak list (their count is the plotter's peak count); a fitting range
// picked on the plot makes the background line when no background point was set.
bool Check_Lists(int& nb) {
  Plotter_State& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  // Both ends must be set and in ascending order; a range picked backwards or of zero width counts
  // as not picked.
  const bool range_picked = st.Fit_Range_Low_Set && st.Fit_Range_High_Set && st.Fit_Range_High.x > st.Fit_Range_Low.x;
  if (st.N_Background_Points <= 0 && range_picked) {
    // Two points pass the test below but are fewer than three, so the rebuilding further down
    // still replaces them with a finer line.
    st.Bkg_Point_List[1] = st.Fit_Range_Low;
    st.Bkg_Point_List[2] = st.Fit_Range_High;
    st.N_Background_Points = 2;
  }
  if (st.N_Background_Points <= 0) {
    Error_Box("ERROR: The background line is not yet selected!");
    return false;
  }
  // Peaks picked in the fitting mode win over the detected ones. When neither count is set, an
  // n_peaks already in the set-up is kept, and the start is refused only if that is not positive
  // either.
  if (st.Fit_N_Peaks > 0) {
    s.n_peaks = std::min(st.Fit_N_Peaks, Max_List_Points);
  } else if (st.N_Peaks > 0) {
    s.n_peaks = std::min(st.N_Peaks, Max_List_Points);
    // Stored back, so that the next opening finds the same number of peaks as fitting peaks.
    st.Fit_N_Peaks = s.n_peaks;
  }
  if (s.n_peaks <= 0) {
    Error_Box("ERROR: No peak has been selected!");
    return false;
  }
  if (st.N_Background_Points < 3) {
    // The ends of the line: the fitting range picked, else the range set before, else the
    // background points themselves.
    if (range_picked) {
      s.x_ini = st.Fit_Range_Low.x, s.y_ini = st.Fit_Range_Low.y;
      s.x_fin = st.Fit_Range_High.x, s.y_fin = st.Fit_Range_High.y;
    } else if (!(s.x_fin > s.x_ini)) {
      const Point_Entry first = st.Bkg_Point_List[1], last = st.Bkg_Point_List[U(st.N_Background_Points)];
      s.x_ini = first.x, s.y_ini = first.y;
      s.x_fin = last.x, s.y_fin = last.y;
    }
    const int c = s.n_peaks;
    // One point for each end plus one under every second peak, starting with the first. Five peaks
    // give nb = 4, with inner points under peaks 1 and 3; a single peak gives nb = 2, a straight
    // line between the ends.
    nb = c / 2 + 2;
    st.Bkg_Point_List[1] = {s.x_ini, s.y_ini};
    // The inner points take the order of the peaks, so they ascend in x only if the peaks do.
    for (int k = 2; k <= nb - 1; ++k) {
      const int j = std::min(2 * (k - 2) + 1, c);
      st.Bkg_Point_List[U(k)] = {st.Fit_Peaks[U(j)].position, Background_Under(j)};
    }
    st.Bkg_Point_List[U(nb)] = {s.x_fin, s.y_fin};
    // From three points on, the next opening takes the branch below and keeps this line, including
    // the levels edited in the dialog, instead of rebuilding it.
    st.N_Background_Points = nb;
  } else {
    // With three or more points the list is used as it stands, and its first and last entries
    // become the ends of the fitting range, which presumes that the list is in ascending order.
    nb = std::min(st.N_Background_Points, Max_List_Points);
    s.x_ini = st.Bkg_Point_List[1].x;
    s.y_ini = st.Bkg_Point_List[1].y;
    s.x_fin = st.Bkg_Point_List[U(nb)].x;
    s.y_fin = st.Bkg_Point_List[U(nb)].y;
  }
  return true;
}

// The width a fit peak starts from: its shift when it came from a file or an earlier fit (whose
// widths are shifts), else the full width measured on the pattern when it was picked or detected.
float Start_Width(const Fit_Peak& p) { return p.shift_width > 0.0f ? p.shift_width : p.fwhm; }

// Starting values that nothing has set yet (no peak-fit file read, no fit done): the loaded
// pattern's wavelengths (else those of the peak detection), and, while no profile value is set,
// a width term W making the profile as wide as the peaks measured with a pseudo-Voigt mixing of
// one half, both refined with the nb background points.
void Start_From_Pattern(int nb) {
  const Plotter_State& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  // Values read from a file or left by an earlier fit are better starting points than these
  // estimates and must not be overwritten.
  if (s.loaded_from_file || s.fit_done) return;
  if (s.lambda[0] == 0.0f && s.lambda[1] == 0.0f) {
    const auto& wave = st.PAT[1].wave;
    if (wave[0] > 0.0f) {
      // Without a second wavelength the first is repeated, which Accept_CW later recognises as no
      // doublet.
      s.lambda = {wave[0], wave[1] > 0.0f ? wave[1] : wave[0]};
      // The intensity ratio is taken only with two different wavelengths; otherwise it is 0, so
      // that no second line is added.
      s.ka2_ratio = wave[1] > 0.0f && wave[1] != wave[0] ? wave[2] : 0.0f;
    } else if (st.Fit_Lambda1 > 0.0f) {
      s.lambda = {st.Fit_Lambda1, st.Fit_Lambda2 > 0.0f ? st.Fit_Lambda2 : st.Fit_Lambda1};
      s.ka2_ratio = s.lambda[1] != s.lambda[0] ? st.Fit_Ka2_Ka1_Ratio : 0.0f;
    }
  }
  // A single non-zero profile value is enough to leave the whole set untouched.
  if (std::all_of(s.glob.begin(), s.glob.end(), [](float v) { return v == 0.0f; })) {
    float sum = 0.0f;
    int n = 0;
    // Peaks without a measured width are left out of both the sum and the count, so they do not
    // pull the mean down.
    for (int k = 1; k <= s.n_peaks; ++k)
      if (st.Fit_Peaks[U(k)].fwhm > 0.0f) sum += st.Fit_Peaks[U(k)].fwhm, ++n;
    if (n > 0) {
      const float w = sum / static_cast<float>(n);
      // In the usual law for the squared width, U tan²θ + V tanθ + W, the first two terms are
      // still zero, so W alone is the square of the width. Measured widths of 0.1 and 0.3 give a
      // mean of 0.2 and W = 0.04.
      s.glob[2] = w * w;
      s.glob[4] = 0.5f;
      s.glob_flags[2] = s.glob_flags[4] = 1;
      // Limited to the size of the flag array, as nb comes from the point list and not from this
      // array.
      std::fill_n(s.back_flags.begin(), std::min(nb, static_cast<int>(s.back_flags.size())), 1);
    }
  }
}

void Put_Background_Grid(int grid, int nb) {
  const Plotter_State& st = State();
  // The grid keeps at least two rows even for a shorter list; the loop fills only the nb that
  // exist.
  kit::WGridRows(grid, std::max(nb, 2));
  for (int k = 1; k <= nb; ++k) {
    kit::WGridPutCellReal(grid, 1, k, st.Bkg_Point_List[U(k)].x, Real_Format);
    kit::WGridPutCellReal(grid, 2, k, st.Bkg_Point_List[U(k)].y, Real_Format);
    kit::WGridPutCellCheckBox(grid, 3, k, Fit_Setup().back_flags[U(k - 1)]);
  }
}

// The background rows back into the list and the state (first state slot of point 1: first).
void Get_Background_Grid(int grid, int nb, int first, bool left_number, LSQ_State_Vector_Type& vs) {
  Plotter_State& st = State();
  for (int k = 1; k <= nb; ++k) {
    // The answer is dropped on purpose: the call clears errors left by earlier reads, so that the
    // next one speaks for this row alone.
    kit::Field_Error();
    float x = 0.0f, y = 0.0f;
    kit::WGridGetCellReal(grid, 1, k, x);
    kit::WGridGetCellReal(grid, 2, k, y);
    int flag = 0;
    if (kit::Field_Error() != 0) {
      // An unreadable row keeps the point it had before and gets flag 0, so its level is held
      // fixed while the rest of the dialog is still accepted.
      Error_Box(" Error in the Background parameters on line: " + Line_Number(k, left_number) + "!");
    } else {
      st.Bkg_Point_List[U(k)] = {x, y};
      kit::WGridGetCellCheckBox(grid, 3, k, flag);
    }
    // Only the level y is a parameter of the fit; x stays in the point list. With first = 10,
    // point 3 goes to slot 12.
    Put(vs, first + k - 1, st.Bkg_Point_List[U(k)].y, flag);
    Fit_Setup().back_flags[U(k - 1)] = flag;
  }
}

// The peak grid: n_values values (columns 2, 4, ...) each followed by its refine box, after the
// in-fit box of column 1; rows added to reach five get the cell state `filler`.
void Put_Peak_Grid(int grid, int np, int n_values, const std::vector<std::vector<float>>& values, int filler) {
  const Plotter_State& st = State();
  // Short lists are filled up to five rows, so the grid keeps a reasonable height with one or two
  // peaks.
  const int rows = std::max(np, 5);
  kit::WGridRows(grid, rows);
  for (int k = 1; k <= np; ++k) {
    const Fit_Peak& p = st.Fit_Peaks[U(k)];
    kit::WGridPutCellCheckBox(grid, 1, k, p.in_fit != 0 ? 1 : 0);
    for (int j = 0; j < n_values; ++j) {
      // Value j goes to column 2 + 2j and its box to 3 + 2j, one further than in the global grids
      // because column 1 holds the in-fit box. Value 2, the width shift, is thus in column 6 with
      // its box in column 7.
      kit::WGridPutCellReal(grid, 2 + 2 * j, k, values[U(k - 1)][U(j)], Real_Format);
      kit::WGridPutCellCheckBox(grid, 3 + 2 * j, k, p.refine_flags[U(j)]);
    }
  }
  // No peak stands behind these rows and Get_Peak_Grid never reads them, so their cells are put in
  // a state that takes no input. With four values there are 9 columns to set, with six there are
  // 13.
  for (int k = np + 1; k <= rows; ++k)
    for (int c = 1; c <= 1 + 2 * n_values; ++c) kit::WGridStateCell(grid, c, k, filler);
}

// The peak rows back into the records; values[k][j] receives column 2 + 2j.
void Get_Peak_Grid(int grid, int np, int n_values, bool left_number, std::vector<std::vector<float>>& values) {
  Plotter_State& st = State();
  values.assign(U(np), std::vector<float>(U(n_values), 0.0f));
  for (int k = 1; k <= np; ++k) {
    Fit_Peak& p = st.Fit_Peaks[U(k)];
    kit::Field_Error();
    // The whole row is read before the error is asked for once, so one bad cell rejects the row.
    for (int j = 0; j < n_values; ++j) kit::WGridGetCellReal(grid, 2 + 2 * j, k, values[U(k - 1)][U(j)]);
    if (kit::Field_Error() != 0) {
      Error_Box(" Error in the Peak parameters on line: " + Line_Number(k, left_number) + "!");
      // A bad row takes its peak out of the fit with nothing refined. Its emptied values tell the
      // Accept functions to leave the numbers in the peak record alone.
      p.in_fit = 0;
      p.refine_flags.fill(0);
      values[U(k - 1)].clear();
      continue;
    }
    int state = 0;
    kit::WGridGetCellCheckBox(grid, 1, k, state);
    p.in_fit = state;
    for (int j = 0; j < n_values; ++j) {
      kit::WGridGetCellCheckBox(grid, 3 + 2 * j, k, state);
      p.refine_flags[U(j)] = state;
    }
  }
}

// Changes cells of the grid only; the boxes reach the peak and background records when OK reads
// the grid, so a Cancel drops them.
void Set_Column_Boxes(int grid, int column, int rows, int state) {
  for (int k = 1; k <= rows; ++k) kit::WGridPutCellCheckBox(grid, column, k, state);
}

// As with the boxes, the new values stay in the grid until OK, and rows is the number of real
// entries, which keeps the filler rows untouched.
void Set_Column_Reals(int grid, int column, int rows, float value) {
  for (int k = 1; k <= rows; ++k) kit::WGridPutCellReal(grid, column, k, value, Real_Format);
}

// The chooser of button 1050: the name shown in `field`, the file read; true when it was read.
bool Load_Irf(int field, const std::string& title) {
  std::string name;
  kit::WSelectFile(Irf_Filter, kit::Must_Exist, name, title);
  if (kit::Dialog_Info(kit::Exit_Button) != kit::Id_OK || name.empty()) {
    // Leaving the chooser without a file also clears the name shown from an earlier load, though
    // values taken from that file remain.
    kit::WDialogPutString(field, "");
    return false;
  }
  kit::WDialogPutString(field, name);
  if (name.find_first_not_of(' ') == std::string::npos) return false;
  int status = 0;
  // The contents arrive in Fit_IRF, from which the callers copy only after a true result. When
  // reading fails, the field still shows the name of the file that was tried.
  Read_Irf_File(name, status);
  return status == 0;
}

// The dialog's push buttons until an OK that `accept` takes (true) or Cancel/close (false);
// `button` runs the others.
template <typename Action, typename Accept>
bool Button_Loop(int dialog, Action button, Accept accept) {
  for (;;) {
    int type = 0;
    kit::Win_Message m;
    kit::Event_Wait(type, m, dialog);
    if (type == kit::Close_Request) return false;
    if (type != kit::Push_Button) continue;
    // The callbacks read and write controls by number alone, and a message box or file chooser may
    // have come in between, so the dialog is selected anew for each button.
    kit::WDialogSelect(dialog);
    const int id = m.Command_Value;
    if (id == kit::Id_Cancel) return false;
    if (id == kit::Id_OK) {
      // False from accept keeps the dialog open for a correction. A refused start also ends the
      // loop with true, which is why the set-up functions note the real outcome in a variable of
      // their own.
      if (accept()) return true;
      continue;
    }
    button(id);
  }
}

// ---- constant wavelength ------------------------------------------------------------------

void Put_CW_Wavelengths() {
  // Used when the dialog opens and again after a resolution file was loaded; the refine box in
  // column 4 is left out, so a tick made in the meantime survives.
  const Peak_Fit_Setup& s = Fit_Setup();
  kit::WGridPutCellReal(1614, 1, 1, s.lambda[0], Real_Format);
  kit::WGridPutCellReal(1614, 2, 1, s.lambda[1], Real_Format);
  kit::WGridPutCellReal(1614, 3, 1, s.ka2_ratio, Real_Format);
}

// flags is true when the dialog opens. After loading a resolution file it is false, so that the
// boxes the user has ticked but not yet confirmed are not reset to the stored ones.
void Put_CW_Profile_Rows(bool flags) {
  const Peak_Fit_Setup& s = Fit_Setup();
  for (int j = 0; j < 6; ++j) {
    kit::WGridPutCellReal(1615, 1 + 2 * j, 1, s.glob[U(j)], Real_Format);
    if (flags) kit::WGridPutCellCheckBox(1615, 2 + 2 * j, 1, s.glob_flags[U(j)]);
  }
  for (int j = 0; j < 2; ++j) {
    kit::WGridPutCellReal(1619, 1 + 2 * j, 1, s.asym[U(j)], Real_Format);
    if (flags) kit::WGridPutCellCheckBox(1619, 2 + 2 * j, 1, s.asym_flags[U(j)]);
  }
}

// OK of dialog 170.
Accept_Outcome Accept_CW(int nb) {
  Plotter_State& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  LSQ_State_Vector_Type& vs = Peak_Fit_State();
  CW_Fit_Switches& requests = CW_Fit_Requests();
  int cycles = 0;
  kit::WDialogGetInteger(1612, cycles);
  st.Fit_Cycles = cycles;
  // The number of cycles is kept twice: in the plotter's state, which fills the field at the next
  // opening, and in the options of the fit.
  Fit_Options().n_cycles = cycles;
  int radio = 1;
  kit::WDialogGetRadioButton(1621, radio);
  // The buttons count from 1: 1 asks for no list, 2 for the .IRF file and 3 for the .IPC file.
  requests.resolution_list = radio == 2;
  requests.ipc_list = radio == 3;
  int box = 0;
  kit::WDialogGetCheckBox(1738, box);
  requests.individual_peaks = box != 0;
  kit::WDialogGetCheckBox(1737, box);
  requests.save_calculated = box != 0;
  // The background starts at slot 10 because slots 1 to 9 are taken: 1 for the wavelength ratio, 2
  // and 3 for the asymmetry, 4 to 9 for the profile.
  Get_Background_Grid(1624, nb, 10, false, vs);
  // Wavelengths and the Kα2/Kα1 ratio.
  kit::Field_Error();
  float l1 = 0.0f, l2 = 0.0f, ratio = 0.0f;
  kit::WGridGetCellReal(1614, 1, 1, l1);
  kit::WGridGetCellReal(1614, 2, 1, l2);
  kit::WGridGetCellReal(1614, 3, 1, ratio);
  // A refusal here does not undo the steps above: the cycles, the list requests and the background
  // points are already stored.
  if (kit::Field_Error() != 0) {
    Error_Box(" Error in the wavelength fields!");
    return Accept_Outcome::Refused;
  }
  s.lambda = {l1, l2};
  s.ka2_ratio = ratio;
  kit::WGridGetCellCheckBox(1614, 4, 1, s.ka2_flag);
  Put(vs, 1, ratio, s.ka2_flag);
  CW_Fit_Model& model = CW_Fit();
  // Wavelengths closer than 0.000001 count as one line, and the ratio is then exactly 1. For
  // 1.5406 and 1.5444 it is about 1.0025; the test of l1 avoids a division by zero.
  model.doublet = std::abs(l1 - l2) >= 1.0e-6f;
  model.lambda_ratio = model.doublet && l1 != 0.0f ? l2 / l1 : 1.0f;
  // The six profile parameters.
  kit::Field_Error();
  // Read into a local array first, so that an unreadable cell leaves all six stored values as they
  // were.
  std::array<float, 6> glob{};
  for (int j = 0; j < 6; ++j) kit::WGridGetCellReal(1615, 1 + 2 * j, 1, glob[U(j)]);
  if (kit::Field_Error() != 0) {
    Error_Box(" Errors in the Profiles parameters!");
    return Accept_Outcome::Refused;
  }
  s.glob = glob;
  for (int j = 0; j < 6; ++j) {
    kit::WGridGetCellCheckBox(1615, 2 + 2 * j, 1, s.glob_flags[U(j)]);
    // U, the first of the six, goes to slot 4 and X, the last, to slot 9, directly before the
    // background.
    Put(vs, 4 + j, s.glob[U(j)], s.glob_flags[U(j)]);
  }
  // Asymmetry.
  kit::Field_Error();
  std::array<float, 2> asym{};
  for (int j = 0; j < 2; ++j) kit::WGridGetCellReal(1619, 1 + 2 * j, 1, asym[U(j)]);
  if (kit::Field_Error() != 0) {
    Error_Box(" Errors in the Asymmetry parameters!");
    return Accept_Outcome::Refused;
  }
  s.asym = asym;
  for (int j = 0; j < 2; ++j) {
    kit::WGridGetCellCheckBox(1619, 2 + 2 * j, 1, s.asym_flags[U(j)]);
    Put(vs, 2 + j, s.asym[U(j)], s.asym_flags[U(j)]);
  }
  // Peaks.
  std::vector<std::vector<float>> values;
  Get_Peak_Grid(1625, s.n_peaks, 4, false, values);
  // Counts the peaks that take part, not the rows, so the blocks in the vector follow one another
  // without gaps when a peak is left out.
  int m = 0;
  for (int k = 1; k <= s.n_peaks; ++k) {
    Fit_Peak& p = st.Fit_Peaks[U(k)];
    if (!values[U(k - 1)].empty()) {
      p.position = values[U(k - 1)][0];
      p.height = values[U(k - 1)][1];
      p.shift_width = values[U(k - 1)][2];
      p.shift_eta = values[U(k - 1)][3];
    }
    // An excluded peak still keeps the values edited in its row, but takes no slots.
    if (p.in_fit == 0) continue;
    // Nine global slots, nb background slots and four for each peak already placed. With nb = 4
    // and two peaks before this one, b is 21 and the peak fills slots 22 to 25.
    const int b = nb + 9 + 4 * m;
    Put(vs, b + 1, p.position, p.refine_flags[0]);
    Put(vs, b + 2, p.height, p.refine_flags[1]);
    Put(vs, b + 3, p.shift_width, p.refine_flags[2]);
    Put(vs, b + 4, p.shift_eta, p.refine_flags[3]);
    ++m;
  }
  vs.n_par = nb + 9 + 4 * m;
  vs.compact_codes = false;
  // Naming the slots needs the final count of fitted peaks, so it comes after the loop.
  Name_CW_Fit_Parameters(vs, nb, m);
  // The ratio is not refined without a doublet (the fit holds it at 0).
  if (Nothing_Refined(vs, model.doublet ? 1 : 2)) return Accept_Outcome::Stay;
  return Accept_Outcome::Start;
}

// ---- time of flight -----------------------------------------------------------------------

void Put_TOF_Globals(bool flags) {
  // Same use of flags as in the constant-wavelength dialog: false after a file load keeps the
  // ticks on the screen.
  const Peak_Fit_Setup& s = Fit_Setup();
  for (int j = 0; j < 6; ++j) {
    kit::WGridPutCellReal(1053, 1 + 2 * j, 1, s.glob[U(j)], Real_Format);
    if (flags) kit::WGridPutCellCheckBox(1053, 2 + 2 * j, 1, s.glob_flags[U(j)]);
  }
}

// OK of dialog 178: the dialog stays open after an unreadable global value too.
Accept_Outcome Accept_TOF(int nb) {
  Plotter_State& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  LSQ_State_Vector_Type& vs = Peak_Fit_State();
  int cycles = 0;
  kit::WDialogGetInteger(1051, cycles);
  st.Fit_Cycles = cycles;
  Fit_Options().n_cycles = cycles;
  kit::WDialogGetReal(1631, s.d2tof);
  // Zero, negative, very small and NaN coefficients are replaced by 6000; the negated test is what
  // catches NaN.
  if (!(s.d2tof >= 10.0f)) s.d2tof = 6000.0f;
  // Only six global parameters come first here, so background point 1 has slot 7.
  Get_Background_Grid(1052, nb, 7, true, vs);
  kit::Field_Error();
  std::array<float, 6> glob{};
  for (int j = 0; j < 6; ++j) kit::WGridGetCellReal(1053, 1 + 2 * j, 1, glob[U(j)]);
  if (kit::Field_Error() != 0) {
    Error_Box("Profiles values were undefined! Please check it!");
    // Nothing is lost by staying: the cycles and background stored above are read again at the
    // next OK.
    return Accept_Outcome::Stay;
  }
  s.glob = glob;
  for (int j = 0; j < 6; ++j) {
    kit::WGridGetCellCheckBox(1053, 2 + 2 * j, 1, s.glob_flags[U(j)]);
    Put(vs, 1 + j, s.glob[U(j)], s.glob_flags[U(j)]);
  }
  std::vector<std::vector<float>> values;
  Get_Peak_Grid(1630, s.n_peaks, 6, true, values);
  int m = 0;
  for (int k = 1; k <= s.n_peaks; ++k) {
    Fit_Peak& p = st.Fit_Peaks[U(k)];
    const std::vector<float>& v = values[U(k - 1)];
    if (!v.empty()) {
      p.position = v[0];
      p.height = v[1];
      p.shift_width = v[2];
      p.shift_alpha = v[3];
      p.shift_beta = v[4];
      p.shift_eta = v[5];
    }
    if (p.in_fit == 0) continue;
    // Six global slots, nb background slots and six for each peak already placed. With nb = 4, the
    // second peak in the fit gets b = 16 and slots 17 to 22.
    const int b = nb + 6 + 6 * m;
    // The order must follow the columns of grid 1630, because refine_flags[j] was read from the
    // box beside value j.
    const float row[6] = {p.position, p.height, p.shift_width, p.shift_alpha, p.shift_beta, p.shift_eta};
    for (int j = 0; j < 6; ++j) Put(vs, b + 1 + j, row[j], p.refine_flags[U(j)]);
    ++m;
  }
  vs.n_par = nb + 6 + 6 * m;
  vs.compact_codes = false;
  Name_TOF_Fit_Parameters(vs, nb, m);
  // The search begins at parameter 1, as there is no wavelength ratio to pass over.
  if (Nothing_Refined(vs, 1)) return Accept_Outcome::Stay;
  return Accept_Outcome::Start;
}

}  // namespace

void Register_Peak_Fit_Dialogs() {
  using K = Control_Kind;
  // Shared by both dialogs, so their cycle counts have the same limits, 0 to 10000.
  auto spinner = [](int id) {
    Control c = Make(id, K::Integer_Spinner);
    c.Min = 0;
    c.Max = 10000;
    return c;
  };
  auto real_field = [](int id) {
    Control c = Make(id, K::Real);
    c.Format = Real_Format;
    return c;
  };
  // The order of the columns is a contract with the code that addresses grid cells by column
  // number: a column inserted here shifts those in Put_Peak_Grid, Accept_CW and the button cases
  // of Setup_CW_Peak_Fit.
  kit::Register_Dialog({CW_Peak_Fit_Dialog,
                        "Starting parameters for CWL data profile fitting procedure",
                        {Make(1611, K::Label, "Number of Cycles:"),
                         spinner(1612),
                         Make(1620, K::Group_Box, "Resolution list"),
                         Make(1621, K::Radio, "None"),
                         Make(1622, K::Radio, "Create .IRF File"),
                         Make(1623, K::Radio, "Create .IPC File"),
                         Make(1613, K::Group_Box, "Background Information"),
                         Grid(1624, {Column("2Theta", Cell_Kind::Real, 90), Column("Background", Cell_Kind::Real, 90),
                                     Column("Refine", Cell_Kind::Check_Box, 40)}),
                         Make(1718, K::Push_Button, "Vary all backg. points"),
                         Make(1719, K::Push_Button, "Fix all backg. points"),
                         Grid(1614, {Column("Lambda1", Cell_Kind::Real, 90), Column("Lambda2", Cell_Kind::Real, 90),
                                     Column("I (Ka2/Ka1)", Cell_Kind::Real, 90), Column("", Cell_Kind::Check_Box, 24)}),
                         Grid(1615, Flagged({"U", "V", "W", "Z", "Eta", "X"})),
                         Grid(1619, Flagged({"S_L", "D_L"})),
                         Grid(1625, {Column("In", Cell_Kind::Check_Box, 30), Column("2Theta", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24), Column("Intensity", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24), Column("Shift-FWHM", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24), Column("Shift-ETA", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24)}),
                         Make(1727, K::Push_Button, "Vary all 2Theta_Positions"),
                         Make(1728, K::Push_Button, "Fix all 2Theta_Positions"),
                         Make(1729, K::Push_Button, "Vary all Shift-FWHM"),
                         Make(1730, K::Push_Button, "Fix all Shift-FWHM"),
                         Make(1731, K::Push_Button, "Vary all Shift-ETA"),
                         Make(1732, K::Push_Button, "Fix all Shift-ETA"),
                         Make(1733, K::Push_Button, "Fix all Shifts"),
                         Make(1726, K::Push_Button, "Nullify all Shifts"),
                         Make(1034, K::Group_Box, "IRF  File"),
                         Make(1632, K::String),
                         Make(1050, K::Push_Button, "Load IRF file"),
                         Make(1737, K::Check_Box, "Save Calculated Pattern"),
                         Make(1738, K::Check_Box, "Plot Individual Peaks"),
                         Make(kit::Id_OK, K::Push_Button, "OK/Start Refinement"),
                         Make(kit::Id_Cancel, K::Push_Button, "Cancel")}});
  // Several control numbers, such as 1718, 1726 and 1050, also occur in dialog 170. A number
  // identifies a control only together with the selected dialog.
  kit::Register_Dialog({TOF_Peak_Fit_Dialog,
                        "Starting parameters for TOF data profile fitting procedure",
                        {Make(1049, K::Label, "Number of Cycles:"),
                         spinner(1051),
                         Make(1629, K::Label, "d to TOF Coeff:"),
                         real_field(1631),
                         Make(1034, K::Group_Box, "IRF  File"),
                         Make(1035, K::String),
                         Make(1050, K::Push_Button, "Load IRF file"),
                         Make(1613, K::Group_Box, "Background Information"),
                         Grid(1052, {Column("TOF", Cell_Kind::Real, 90), Column("Background", Cell_Kind::Real, 90),
                                     Column("Refine", Cell_Kind::Check_Box, 40)}),
                         Make(1718, K::Push_Button, "Vary all backg. points"),
                         Make(1719, K::Push_Button, "Fix all backg. points"),
                         Make(1616, K::Group_Box, "Global Profile Parameters"),
                         Grid(1053, Flagged({"alpha", "beta", "sigma-2", "sigma-1", "sigma-0", "eta"})),
                         Make(1617, K::Group_Box, "Peaks Parameters"),
                         Grid(1630, {Column("In", Cell_Kind::Check_Box, 30), Column("TOF", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24), Column("Intensity", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24), Column("Shift-Sigma", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24), Column("Shift-Alpha", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24), Column("Shift-Beta", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24), Column("Shift-Eta", Cell_Kind::Real, 90),
                                     Column("", Cell_Kind::Check_Box, 24)}),
                         Make(1720, K::Push_Button, "Vary all Shift-Sigma"),
                         Make(1721, K::Push_Button, "Fix all Shift-Sigma"),
                         Make(1723, K::Push_Button, "Vary all TOF_Positions"),
                         Make(1724, K::Push_Button, "Fix all TOF_Positions"),
                         Make(1722, K::Push_Button, "Fix all Shifts"),
                         Make(1725, K::Push_Button, "Fix All Parameters"),
                         Make(1726, K::Push_Button, "Nullify all Shifts"),
                         Make(1738, K::Check_Box, "Plot Individual Peaks"),
                         Make(1737, K::Check_Box, "Save Calculated Pattern"),
                         Make(kit::Id_OK, K::Push_Button, "OK/Start Refinement"),
                         Make(kit::Id_Cancel, K::Push_Button, "Cancel")}});
  // The root handler reaches the set-ups through these hooks; true means that the fit may start
  // with the parameters now in the state vector.
  Root_Ops().prepare_peak_fit_cw = [] {
    bool cancel = true;
    Setup_CW_Peak_Fit(cancel);
    return !cancel;
  };
  // Does the set-up only, like the hook above, and answers whether it was accepted.
  Root_Ops().run_tof_peak_fit = [] {
    bool cancel = true;
    Setup_TOF_Peak_Fit(cancel);
    return !cancel;
  };
}

// cancel is set at once and cleared only by an accepted OK, so an early return from the checks
// counts as a cancelled set-up.
void Setup_CW_Peak_Fit(bool& cancel) {
  cancel = true;
  Plotter_State& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  int nb = 0;
  if (!Check_Lists(nb)) return;
  // Has to follow Check_Lists, which settles the number of peaks and background points used for
  // the estimates.
  Start_From_Pattern(nb);
  // The tables are shared and need computing only once, so a later opening skips this.
  if (!quellix::profiles::Quadrature_Tables_Ready) quellix::profiles::Init_Quadrature_Tables();
  kit::WDialogLoad(CW_Peak_Fit_Dialog);
  kit::WDialogPutInteger(1612, st.Fit_Cycles);
  // Requests for the list files are not remembered between openings, in step with the first button
  // pressed below.
  CW_Fit_Requests().resolution_list = CW_Fit_Requests().ipc_list = false;
  kit::WDialogPutRadioButton(1621);
  Put_Background_Grid(1624, nb);
  kit::WGridRows(1614, 1);
  Put_CW_Wavelengths();
  kit::WGridPutCellCheckBox(1614, 4, 1, s.ka2_flag);
  kit::WGridRows(1615, 1);
  kit::WGridRows(1619, 1);
  Put_CW_Profile_Rows(true);
  // Heights turned into area estimates unless the values are areas already.
  const bool areas = s.loaded_from_file || Fit_Intensities_Integrated;
  std::vector<std::vector<float>> values;
  for (int k = 1; k <= s.n_peaks; ++k) {
    const Fit_Peak& p = st.Fit_Peaks[U(k)];
    // A picked height of 100 with a width of 0.2 is shown as about 32.1. The estimate goes to the
    // grid alone; the peak record keeps its height until an OK stores the cell.
    values.push_back(
        {p.position, areas ? p.height : p.height * 1.6064467f * Start_Width(p), p.shift_width, p.shift_eta});
  }
  Put_Peak_Grid(1625, s.n_peaks, 4, values, kit::Read_Only);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool accepted = false;
  Button_Loop(
      CW_Peak_Fit_Dialog,
      [&](int id) {
        switch (id) {
          // Each Vary button shares its case with the Fix button, and the number tells which state
          // to set. In grid 1625 the boxes are in column 3 for the position, 5 for the intensity,
          // 7 for the width shift and 9 for the eta shift.
          case 1718:
          case 1719: Set_Column_Boxes(1624, 3, nb, id == 1718 ? 1 : 0); break;
          case 1727:
          case 1728: Set_Column_Boxes(1625, 3, s.n_peaks, id == 1727 ? 1 : 0); break;
          case 1729:
          case 1730: Set_Column_Boxes(1625, 7, s.n_peaks, id == 1729 ? 1 : 0); break;
          case 1731:
          case 1732: Set_Column_Boxes(1625, 9, s.n_peaks, id == 1731 ? 1 : 0); break;
          case 1733:
            Set_Column_Boxes(1625, 7, s.n_peaks, 0);
            Set_Column_Boxes(1625, 9, s.n_peaks, 0);
            break;
          // Sets the shift values to zero and leaves their refine boxes as they are.
          case 1726:
            Set_Column_Reals(1625, 6, s.n_peaks, 0.0f);
            Set_Column_Reals(1625, 8, s.n_peaks, 0.0f);
            break;
          case 1050:
            if (!Load_Irf(1632, "Vistrell: CWL Fitting Procedure")) break;
            // Each kind of entry is taken over only if the file had it. The values go straight
            // into the set-up, not just into the grid, so they remain after a Cancel.
            if (Fit_IRF.wave != 0) {
              s.lambda = {Fit_IRF.wave_values[0], Fit_IRF.wave_values[1]};
              s.ka2_ratio = Fit_IRF.wave_values[2];
              Put_CW_Wavelengths();
            }
            if (Fit_IRF.asym != 0) s.asym = Fit_IRF.asym_values;
            if (Fit_IRF.six_lines != 0) std::copy(Fit_IRF.six[0].begin(), Fit_IRF.six[0].end(), s.glob.begin());
            Put_CW_Profile_Rows(false);
            break;
          default: break;
        }
      },
      [&] {
        const Accept_Outcome outcome = Accept_CW(nb);
        // Start alone counts as accepted. A refused start closes the dialog just as an accepted
        // one does, but leaves cancel true.
        accepted = outcome == Accept_Outcome::Start;
        return outcome != Accept_Outcome::Stay;
      });
  cancel = !accepted;
  kit::WDialogUnload(CW_Peak_Fit_Dialog);
}

void Setup_TOF_Peak_Fit(bool& cancel) {
  cancel = true;
  Plotter_State& st = State();
  Peak_Fit_Setup& s = Fit_Setup();
  int nb = 0;
  if (!Check_Lists(nb)) return;
  s.n_back = nb;
  kit::WDialogLoad(TOF_Peak_Fit_Dialog);
  kit::WDialogPutInteger(1051, st.Fit_Cycles);
  // Starting values once after a detection that added peaks.
  if (st.Fit_Peaks_Added) {
    s.d2tof = 5000.0f;
    float w = 0.0f;
    for (int k = 1; k <= s.n_peaks; ++k) w += Start_Width(st.Fit_Peaks[U(k)]);
    const float span = (s.x_fin - s.x_ini) * 2.35482f;
    // An empty fitting range would divide by zero; the sigma-1 value then stays as it was.
    if (span != 0.0f) {
      const float f = 10000.0f / span;
      // With a range 10000 wide, f is 10000 / 23548.2, about 0.425, so a mean peak width of 50
      // gives about 9.02.
      s.glob[3] = f * f * w / static_cast<float>(s.n_peaks);
    }
    s.glob_flags[3] = 1;
    // Covers the whole array from entry 1, not just the peaks in use. The common width now sits in
    // the global value, so the individual width shifts start at zero and fixed.
    for (std::size_t k = 1; k < st.Fit_Peaks.size(); ++k) {
      st.Fit_Peaks[k].shift_width = 0.0f;
      st.Fit_Peaks[k].refine_flags[2] = 0;
    }
    st.Fit_Peaks_Added = false;
  }
  kit::WDialogPutReal(1631, s.d2tof, Real_Format);
  // At each opening all background points start as refined, whatever was chosen the time before.
  s.back_flags.fill(1);
  // Zero, tiny or negative alpha and beta values are replaced, at each opening and whatever their
  // source, so the fit does not start from them.
  if (s.glob[0] < 1.0e-4f) s.glob[0] = 0.7f;
  if (s.glob[1] < 1.0e-4f) s.glob[1] = 0.3f;
  Put_Background_Grid(1052, nb);
  kit::WGridRows(1053, 1);
  Put_TOF_Globals(true);
  std::vector<std::vector<float>> values;
  for (int k = 1; k <= s.n_peaks; ++k) {
    const Fit_Peak& p = st.Fit_Peaks[U(k)];
    // Heights are shown as stored; this dialog makes no conversion to areas.
    values.push_back({p.position, p.height, p.shift_width, p.shift_alpha, p.shift_beta, p.shift_eta});
  }
  Put_Peak_Grid(1630, s.n_peaks, 6, values, kit::Disabled);
  kit::WDialogShow(-1, -1, 0, kit::Semi_Modeless);
  bool accepted = false;
  Button_Loop(
      TOF_Peak_Fit_Dialog,
      [&](int id) {
        switch (id) {
          case 1718:
          case 1719: Set_Column_Boxes(1052, 3, nb, id == 1718 ? 1 : 0); break;
          // In grid 1630 the boxes of the shifts are in columns 7, 9, 11 and 13, each directly
          // after its value in 6, 8, 10 and 12; column 3 belongs to the position.
          case 1720:
          case 1721: Set_Column_Boxes(1630, 7, s.n_peaks, id == 1720 ? 1 : 0); break;
          case 1723:
          case 1724: Set_Column_Boxes(1630, 3, s.n_peaks, id == 1723 ? 1 : 0); break;
          case 1722:
            for (int c : {7, 9, 11, 13}) Set_Column_Boxes(1630, c, s.n_peaks, 0);
            break;
          case 1725:
            Set_Column_Boxes(1052, 3, nb, 0);
            for (int c : {3, 5, 7, 9, 11, 13}) Set_Column_Boxes(1630, c, s.n_peaks, 0);
            break;
          case 1726:
            for (int c : {6, 8, 10, 12}) Set_Column_Reals(1630, c, s.n_peaks, 0.0f);
            break;
          case 1050:
            if (!Load_Irf(1035, "Vistrell: TOF Fitting Procedure")) break;
            if (Fit_IRF.d2tof != 0) {
              s.d2tof = Fit_IRF.d2tof_values[0];
              kit::WDialogPutReal(1631, s.d2tof, Real_Format);
            }
            // The sigma terms begin at glob[2], after alpha and beta, as in the columns of grid
            // 1053.
            if (Fit_IRF.sigma != 0)
              std::copy(Fit_IRF.sigma_values.begin(), Fit_IRF.sigma_values.end(), s.glob.begin() + 2);
            if (Fit_IRF.alfbe != 0) s.glob[0] = Fit_IRF.alfbe_values[2], s.glob[1] = Fit_IRF.alfbe_values[1];
            // Tested after alfbe, so when a file has both entries this one decides alpha and beta.
            if (Fit_IRF.alfbt != 0) s.glob[0] = Fit_IRF.alfbt_values[2], s.glob[1] = Fit_IRF.alfbt_values[1];
            Put_TOF_Globals(false);
            break;
          default: break;
        }
      },
      [&] {
        const Accept_Outcome outcome = Accept_TOF(nb);
        // As in the other set-up, the outcome is kept here because the loop's own answer does not
        // separate a start from a refusal.
        accepted = outcome == Accept_Outcome::Start;
        return outcome != Accept_Outcome::Stay;
      });
  cancel = !accepted;
  kit::WDialogUnload(TOF_Peak_Fit_Dialog);
}

}  // namespace vistrell
