// The logic of the 2-D viewer's control panel without its window: the instrument choice and
// the detector image it sizes, the listing of the data directory, the reading of a numor range,
// the search path, the numor and frame texts with the geometry handed to the diffractometer
// routines, the UB-matrix text, the zoom range and read-out of the mouse, the zone of the image
// drawn and the 3-D surface's zone and view steps.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "detector_state.h"

namespace vistrell::detector2d {

// ---- instrument list 1577

struct Instrument_Entry {
  const char* list_text;
  const char* name;  // Instrm_Name without its padding
  int columns;
  int rows;
  bool geometry;
};
// Entries 1 .. 8 of the list (index 0 unused).
extern const std::array<Instrument_Entry, 9> Instrument_Entries;

// Instrm_Name (12 characters), Det_Columns, Det_Rows and Instrm_Geometry_Set from the entry,
// then Allocate_Detector_Image. An entry outside 1 .. 8 changes nothing but the image set-up.
void Select_Instrument(int entry);
// The instrument description's detector when Use_Instrm_Settings; Pixels_Per_Frame, the zoom
// of the whole detector, and Image, Image_X, Image_Y when there are pixels.
void Allocate_Detector_Image();

// ---- listing of the data directory

struct Numor_Listing {
  bool listed = false;         // the directory was listed (not blank, entered)
  int initial = 0, final = 0;  // fields 1580, 1581
  bool range_enabled = false;  // 1582, 1583, 1584 enabled with the range initial .. final
  bool range_set = false;      // 1582 and 1583 set (keep_range false)
  int from = 0, to = 0;        // their values
};

// Lists the library's data directory (its regular files, sorted by name), makes it the current
// directory and fills N_Dir_Files, Dir_File_Names and Dir_File_Numbers. With keep_range false
// the range runs from the smallest numor to the number of the middle file of the listing
// (entry 1 for a single file).
Numor_Listing List_Numor_Files(bool keep_range);

// ---- reading a numor range

struct Read_Result {
  int status = 0;       // 0 read, -1 refused (nothing changed), 1 stopped by a reading error
  std::string message;  // the box's text, empty when read
  bool progress_shown = false;
  int files_read = 0;
};

// Reads the numors of the listing between Numor_First and Numor_Last into SXTAL_Numors; the
// list holds one record per matching file. The directory is listed again first when the last
// read released the listing. KC7 numors are read into the single-crystal list too (its reader
// reports that it cannot read them); a powder list is not filled.
// `progress` (when given) hears the count of files read after each one.
Read_Result Read_Numor_Range(bool& numor_data_loaded, const std::function<void(int)>& progress = nullptr);

// ---- numor search

// Year and cycle of the search: -1 for none. Year entry 1 is "----"; cycle entry 8 is "---".
// Allowed with neither, or with a year whose last two digits are above 0 and a cycle 1 .. 7.
bool Search_Year_Cycle(int year_entry, int cycle_entry, int& year, int& cycle);
// The directory part of a numor path up to its last separator ("/" or the platform's), "" when
// it has none.
std::string Numor_Path_Directory(const std::string& path);

// ---- numor and frame texts

// 2-theta, omega, chi, phi of frame f, each "(f12.4)".
std::string Frame_Angles_Text(const quellix::instrument::SXTAL_Numor_Type& num, int frame);
// " ===> hkl: (   1  -2   0)" or " => Q-scan: ( 1.0 2.0 3.0) --> ( 1.5 2.0 3.0)".
std::string Reflection_Text(const quellix::instrument::SXTAL_Numor_Type& num);
// The plot titles of a frame, a projection and a reciprocal cut or projection.
std::string Frame_Contour_Title();
// The geometry step of the numor information: wavelength and UB (User_UB when given) to the
// orientation, and the detector of the instrument (or of the instrument file). Does nothing
// unless Instrm_Geometry_Set.
void Set_Numor_Geometry(const quellix::instrument::SXTAL_Numor_Type& num);

// ---- UB-matrix text of dialog 181

// The three rows in "(3f10.6)", joined with the separator.
std::string UB_Matrix_Text(const std::array<std::array<float, 3>, 3>& ub, const std::string& separator);
// Rows split at the first and last separator, each read as three reals in free format. All
// three rows replace `ub` when every row reads; otherwise nothing changes and false is returned.
bool Read_UB_Matrix_Text(const std::string& text, const std::string& separator,
                         std::array<std::array<float, 3>, 3>& ub);

// ---- mouse

// The zoom range of a drag from (x0, y0) to (x1, y1) in plot units into the plotter's view
// range: a click (|x1 - x0| <= 0.02) gives the limits drawn; otherwise x within the drawn
// limits and y within the data (rows 1 .. Det_Rows, or the y grid in reciprocal space).
void Compute_Zoom_Range(float x0, float y0, float x1, float y1);
// The view range of the whole plane (right click in the drawing pane).
void Reset_Zoom_Range();
// Status texts 1 .. 4 of the read-out at (x, y) (index 0 unused), each value right-aligned in
// its field after its label; a position outside the drawn limits, or on no element of the
// image, blanks all four. Text 1 is left as `previous` when no Miller indices are computed.
std::array<std::string, 5> Readout_Texts(float x, float y, const std::string& previous);

// ---- drawing

struct Image_Zone {
  int ix1 = 1, ix2 = 0, iy1 = 1, iy2 = 0;  // columns and rows of Image drawn
  bool empty() const { return ix2 < ix1 || iy2 < iy1; }
};
// The columns and rows of Image inside the limits, clamped to the image; inverted limits are
// swapped.
Image_Zone Zone_Of_Limits(float x1, float x2, float y1, float y2);
// The block's z range; a flat block gets a unit range above its value.
std::array<float, 2> Block_Z_Range(const Image_Zone& zone);
// The custom contour's clamping, levels and key are the contour graph's (series_grid.h).
// Axis titles of the plane on show.
std::string X_Axis_Title();
std::string Y_Axis_Title();

// ---- 3-D surface of the zone

struct Surface_Zone {
  int ix1 = 1, ix2 = 0, iy1 = 1, iy2 = 0;
  bool too_small() const { return ix2 - ix1 < 3 || iy2 - iy1 < 3; }
};
// The zone of the plotter's view range, inside Image.
Surface_Zone Surface_Zone_Of_Range();
// Eye distance: 3 times the largest image value, at least 10.
float Surface_Start_Distance();
// Wheel steps: code 4 nearer by 5 (not below 10), code 5 farther by 5 (not above 500).
float Surface_Distance_Step(float distance, int button);
// Degrees per window pixel of a drag: 180 / width.
float Surface_Angle_Factor(int width_pixels);

}  // namespace vistrell::detector2d
