// The main window's message handler: commands by identifier, mouse messages by plot mode and
// mouse mode, repaint, resize and the exit; the internal editor's and the clipboard's handlers;
// the starts of the suite's and outside programs.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "program_starts.h"

namespace vistrell {

inline constexpr int About_Dialog = 103, Lambda_Dialog = 124, Clipboard_Dialog = 128, Wavelength_Grid_Dialog = 129,
                     DTT_Dialog = 134, DTT_Grid_Dialog = 135;

void Ihand_WinRoot();
void Handle_Editor_Window();
void Handle_Clipboard_Dialog();

// Installs the handlers, the message boxes of the kit, the dialogs and the x-space questions.
void Install_Root_Handlers();
void Register_Root_Dialogs();

// A command of another part of the program: its action runs for that identifier (replacing a
// row of the table when one is there).
void Register_Root_Command(int id, std::function<void()> action);

// Operations of other parts that commands of the table call within their own steps; an unset
// one counts as failed (or not done).
struct Root_Operations {
  // The mouse behaviours by mode.
  std::function<void()> mouse_plot, mouse_drag, mouse_excluded_regions, mouse_offset, mouse_scale_x, mouse_scale_y,
      mouse_contour, mouse_view_angles;
  // The region dialog of several profiles (limits, error flag, message; "Cancelled" possible).
  std::function<void(float low, float high, bool& error, std::string& message)> add_excluded_region;
  // The profile dialogs of scaling Y, scaling X and offset/align: the error flag (message set,
  // "Cancelled" when the user gave up); pivot set when a pivot point is wanted.
  using Profile_Dialog = std::function<bool(bool& pivot, std::vector<int>& selected, std::string& message)>;
  Profile_Dialog scale_profiles_y, scale_profiles_x, offset_align_profiles;
  // Peak fitting: each returns true when it succeeded.
  std::function<bool()> prepare_peak_fit_cw, fit_peaks_cw, run_tof_peak_fit, fit_peaks_tof;
  std::function<void()> add_peaks_for_fit;
  std::function<bool(const std::string& file)> read_peak_fit_file;
  std::function<void()> set_spectral_line_wavelengths;
  // Runs: true when the profile was loaded.
  std::function<bool()> run_refinement_program;
  std::function<bool(const std::string& file)> open_prf_from_dialog;
  // Writes the input of the pair-distribution-function program; its name, or blank when not written.
  std::function<std::string()> write_pdf_program_input;
  // The sequential-refinement dialog: the control file, or the error message ("Cancelled").
  std::function<bool(std::string& file, std::string& message)> run_sequential_refinement;
  // The peak list in a program's format: the file written, or the error message ("Cancelled").
  std::function<bool(const std::string& format, std::string& file, std::string& message)> write_indexing_peak_list;
};
Root_Operations& Root_Ops();

// The start of a program: an error box for a start that cannot be made, else the kit's process
// start (waiting, with the windows repainted, when asked).
void Start_Program(const Program_Start& start);

// The exit sequence: "vistrell.dir", the recent-file list, the window closed, the program ended.
[[noreturn]] void Exit_Plotter();

}  // namespace vistrell
