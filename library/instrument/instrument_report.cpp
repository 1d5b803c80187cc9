// Writing the current instrument: instrument file, listing and UB update.
#include "instrument/instrument_report.h"

#include <cctype>
#include <fstream>

#include "instrument/instrument_description.h"
#include "instrument/numor_records.h"
#include "math3d/primitives.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/paths.h"
#include "system/units.h"
#include "system/checked_files.h"

namespace quellix::instrument {

namespace {

using system::Write_Format;

// The match is case-sensitive and may lie anywhere in the geometry text, so "laue" gives false.
// The answer chooses between a wavelength band and a single wavelength in both outputs.
bool Is_Laue(const Diffractometer_Type& d) { return d.geom.find("Laue") != std::string::npos; }

std::string Dash_Line() { return " " + std::string(75, '-'); }

// The UB of the file: the orientation's S x UB with the setting taken off again.
Mat3f File_UB() {
  const UB_Orientation_Type& o = Current_Orientation;
  // The orientation holds S x UB, so the matrix for the file is inverse(S) times that product. The
  // reader applies SETTING again; without this step the setting would enter twice.
  const Mat3f s_inv = math3d::Invert_Matrix3_Or_Zero(o.setting);
  bool zero = true;
  for (const auto& row : s_inv)
    for (float v : row) zero = zero && v == 0.0f;
  // An inverse of nothing but zeros means the setting cannot be taken off. The matrix is then
  // returned as it stands, since the product below would wipe it out.
  if (zero) return o.ub;
  Mat3f ub{};
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) {
      double sum = 0.0;
      for (int k = 0; k < 3; ++k) sum += double(s_inv[i][k]) * o.ub[k][j];
      ub[i][j] = static_cast<float>(sum);
    }
  return ub;
}

// Appends the records in a fixed order, with the wavelength and UB taken from Current_Orientation
// and the rest from Current_Instrm. New records have to fit in 120 characters, because the reader
// ignores what lies beyond.
void File_Lines(std::vector<std::string>& out) {
  const Diffractometer_Type& d = Current_Instrm;
  const UB_Orientation_Type& o = Current_Orientation;
  const bool laue = Is_Laue(d);
  out.push_back("INFO " + d.info);
  out.push_back("NAME " + d.name);
  out.push_back(Write_Format("(a,i3,2x,a)", "GEOM ", d.geom_code, d.geom));
  out.push_back("BLFR " + d.bl_frame);
  out.push_back("DIST_UNITS " + d.dist_units);
  out.push_back("ANGL_UNITS " + d.angl_units);
  // The code is written after the word "ipsd" unless the type text carries it already.
  if (d.det_type.find("ipsd") != std::string::npos || d.ipsd == 2)
    out.push_back("DET_TYPE " + std::string(strings::Trim_Right(d.det_type)));
  else
    out.push_back(
        Write_Format("(a,i3)", "DET_TYPE " + std::string(strings::Trim_Right(d.det_type)) + " ipsd ", d.ipsd));
  out.push_back(Write_Format("(a,f12.5)", "DIST_DET ", d.dist_sdetr));
  out.push_back(Write_Format("(a,2f14.6,2i7)", "DIM_XY ", d.horiz_size, d.vert_size, d.horiz_pxel, d.vert_pxel));
  out.push_back(Write_Format("(a,2f12.6)", "GAPS_DET ", d.anode_gap, d.cathode_gap));
  // A Laue instrument gets its band here and no UBMAT block below; any other gets one wavelength
  // and the matrix.
  if (laue) out.push_back(Write_Format("(a,2f12.6)", "WAVE_LIMITS ", d.lambda_min, d.lambda_max));
  else out.push_back(Write_Format("(a,f12.7)", "WAVE ", o.wave));
  if (!laue) {
    out.push_back("UBMAT");
    const Mat3f ub = File_UB();
    // Nine significant digits are enough to bring a float back unchanged, and the exponent form
    // keeps them for small elements too.
    for (int i = 0; i < 3; ++i) out.push_back(Write_Format("(3e18.9)", ub[i][0], ub[i][1], ub[i][2]));
  }
  // The axes follow one another, e1 first. The record takes 8 + 9 x 11 = 107 characters, within
  // the reader's 120.
  out.push_back(Write_Format("(a,9f11.6)", "SETTING ", d.e1[0], d.e1[1], d.e1[2], d.e2[0], d.e2[1], d.e2[2], d.e3[0],
                             d.e3[1], d.e3[2]));
  out.push_back(Write_Format("(a,i4)", "NUM_ANG  ", d.number_ang));
  out.push_back(Write_Format("(a,i4)", "NUM_DISP ", d.number_disp));
  // The counts above are written even when they are zero, but a block is opened only when it has a
  // record to hold.
  if (d.number_ang >= 1) {
    out.push_back("ANG_LIMITS");
    // The second bound keeps k inside the motor arrays if number_ang is larger than they are. An
    // empty name becomes "-", because with blanks alone the first limit would stand where the name
    // belongs.
    for (int k = 0; k < d.number_ang && k < Max_Angular_Motors; ++k)
      out.push_back(Write_Format("(6x,a,2f12.4,f12.5)", d.ang_names[k].empty() ? std::string("-") : d.ang_names[k],
                                 d.ang_limits[k][0], d.ang_limits[k][1], d.ang_offsets[k]));
  }
  if (d.number_disp >= 1) {
    out.push_back("DISP_LIMITS");
    for (int k = 0; k < d.number_disp && k < Max_Displacement_Motors; ++k)
      out.push_back(Write_Format("(6x,a,2f12.4,f12.5)", d.disp_names[k].empty() ? std::string("-") : d.disp_names[k],
                                 d.disp_limits[k][0], d.disp_limits[k][1], d.disp_offsets[k]));
  }
  out.push_back(Write_Format("(a,3f12.5)", "DET_OFF ", d.det_offset[0], d.det_offset[1], d.det_offset[2]));
  // Every efficiency of the grid the file names, one record per row, whatever its size.
  if (d.alphas_horiz == d.horiz_pxel && d.alphas_vert == d.vert_pxel && d.horiz_pxel >= 1 && d.vert_pxel >= 1 &&
      d.det_alphas.size() == static_cast<std::size_t>(d.horiz_pxel) * d.vert_pxel) {
    out.push_back("DET_ALPHAS");
    std::vector<float> row(d.horiz_pxel);
    for (int j = 0; j < d.vert_pxel; ++j) {
      // The horizontal index runs fastest: with 4 horizontal pixels, i = 1 in row j = 2 is element
      // 1 + 4 x 2 = 9.
      for (int i = 0; i < d.horiz_pxel; ++i) row[i] = d.det_alphas[i + d.horiz_pxel * j];
      // Twelve values a line: the reader looks at the first 120 characters of a line and takes
      // further lines for the rest of a row.
      const std::string text = Write_Format("(12f10.5)", row);
      // A row of 30 values comes back as one text broken after 12 and 24 values. It is cut at the
      // breaks so that each element of out stays a single line.
      std::size_t start = 0;
      while (start <= text.size()) {
        const std::size_t end = text.find('\n', start);
        out.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
  }
}

// Builds the listing for reading by eye, with fewer decimals than the file for most numbers, so it
// is no substitute for the file.
void Listing_Lines(std::vector<std::string>& out) {
  const Diffractometer_Type& d = Current_Instrm;
  const UB_Orientation_Type& o = Current_Orientation;
  const bool laue = Is_Laue(d);
  out.push_back(Dash_Line());
  out.push_back(" ---   INFORMATION ABOUT THE CURRENT INSTRUMENT AND ORIENTATION MATRIX   ---");
  out.push_back(Dash_Line());
  out.push_back(" ");
  out.push_back("        INFO: " + d.info);
  out.push_back("        NAME: " + d.name);
  out.push_back("        GEOM: " + d.geom);
  out.push_back("    BL_FRAME: " + d.bl_frame);
  out.push_back("  DIST_UNITS: " + d.dist_units);
  out.push_back("  ANGL_UNITS: " + d.angl_units);
  out.push_back("    DET_TYPE: " + d.det_type);
  out.push_back(Write_Format("(a,f8.3,a)", "  DIST_SDETR: ", d.dist_sdetr, " " + d.dist_units));
  if (laue) {
    out.push_back(Write_Format("(a,f8.3,a)", "  LAMBDA_MIN: ", d.lambda_min, " Angstroms"));
    out.push_back(Write_Format("(a,f8.3,a)", "  LAMBDA_MAX: ", d.lambda_max, " Angstroms"));
  }
  out.push_back(Write_Format("(a,f8.3,a)", "  HORIZ_SIZE: ", d.horiz_size, " " + d.dist_units));
  out.push_back(Write_Format("(a,f8.3,a)", "   VERT_SIZE: ", d.vert_size, " " + d.dist_units));
  out.push_back(Write_Format("(a,f8.3,a)", "   ANODE_GAP: ", d.anode_gap, " " + d.dist_units));
  out.push_back(Write_Format("(a,f8.3,a)", " CATHODE_GAP: ", d.cathode_gap, " " + d.dist_units));
  out.push_back(Write_Format("(a,i5)", "  HORIZ_PXEL: ", d.horiz_pxel));
  out.push_back(Write_Format("(a,i5)", "   VERT_PXEL: ", d.vert_pxel));
  if (d.number_ang >= 1) {
    out.push_back(Write_Format("(a,i5)", "  NUMBER_ANG: ", d.number_ang));
    out.push_back("  Names of Angular Motors, Limits (Min-Max) and Offsets:   ");
    // Names are fitted to 12 characters so that the limits and offsets line up below one another.
    for (int k = 0; k < d.number_ang && k < Max_Angular_Motors; ++k)
      out.push_back(Write_Format("(9x,a,3f9.3)", strings::Fit_Text(d.ang_names[k], 12), d.ang_limits[k][0],
                                 d.ang_limits[k][1], d.ang_offsets[k]));
  }
  if (d.number_disp >= 1) {
    out.push_back(Write_Format("(a,i5)", "  NUMBER_DISP: ", d.number_disp));
    out.push_back("  Names of Displacement Motors, Limits (Min-Max) and Offsets:   ");
    for (int k = 0; k < d.number_disp && k < Max_Displacement_Motors; ++k)
      out.push_back(Write_Format("(9x,a,3f9.3)", strings::Fit_Text(d.disp_names[k], 12), d.disp_limits[k][0],
                                 d.disp_limits[k][1], d.disp_offsets[k]));
  }
  out.push_back(Write_Format("(a,3f8.2)", "  DET_OFFSET: ", d.det_offset[0], d.det_offset[1], d.det_offset[2]));
  out.push_back(Write_Format("(a,3f8.3)", "   e1_COMPNT: ", d.e1[0], d.e1[1], d.e1[2]));
  out.push_back(Write_Format("(a,3f8.3)", "   e2_COMPNT: ", d.e2[0], d.e2[1], d.e2[2]));
  out.push_back(Write_Format("(a,3f8.3)", "   e3_COMPNT: ", d.e3[0], d.e3[1], d.e3[2]));
  out.push_back(" ");
  out.push_back("       ORIENTATION MATRIX  UB                       INVERSE OF UB-MATRIX");
  out.push_back(Dash_Line());
  out.push_back(" ");
  // Here UB is printed as the orientation holds it, setting included, with the stored inverse
  // beside it. It therefore differs from the UBMAT block of the file unless the setting is the
  // identity.
  for (int i = 0; i < 3; ++i)
    out.push_back(Write_Format("(2x,3f11.6,8x,3f11.5)", o.ub[i][0], o.ub[i][1], o.ub[i][2], o.ub_inv[i][0],
                               o.ub_inv[i][1], o.ub_inv[i][2]));
  out.push_back(" ");
  if (!laue) out.push_back(Write_Format("(a,f8.4,a)", "  WAVELENGTH:", o.wave, " angstroms"));
}

}  // namespace

std::vector<std::string> Current_Instrm_Report_Lines(bool as_file) {
  std::vector<std::string> lines;
  if (as_file) File_Lines(lines);
  else Listing_Lines(lines);
  return lines;
}

void Report_Current_Instrm(const int* unit, bool as_file) {
  const int u = unit != nullptr ? *unit : system::Standard_Output_Unit;
  for (const auto& line : Current_Instrm_Report_Lines(as_file)) system::Write_Record(u, line);
}

// Works on the whole file in memory: the lines are read, copied to the backup, searched and
// changed, and only then is the original truncated. A failure before that point returns with the
// original untouched.
void Rewrite_Instrm_File_UB(const std::string& file_name, const Mat3f& ub, float wave) {
  // Trailing blanks have to go first, or they would become part of the path and stand before
  // ".bak".
  const std::string name(strings::Trim_Right(file_name));
  // The axes e1, e2 and e3 of the current instrument form the setting further down, so an
  // instrument must have been read.
  if (!Current_Instrm_Set) {
    Set_Instrm_Data_Error(" Current Instrument not set! (call subroutine: Read_Current_Instrm) ");
    Err_Instrm_Data_Mess = " Current Instrument not set! (call subroutine: Read_Current_Instrm) ";
    return;
  }
  std::vector<std::string> lines;
  {
    // Binary mode leaves a carriage return at the end of a line in place, so that untouched lines
    // keep their text exactly.
    std::ifstream in(system::Native_Path(name), std::ios::binary);
    std::string line;
    while (in && std::getline(in, line)) lines.push_back(line);
  }
  // A file that cannot be opened and one that is empty both end here, as neither yields a line.
  if (lines.empty()) {
    Set_Instrm_Data_Error("Error opening the file: " + name + " => ZERO lines found!");
    return;
  }
  {
    // The enclosing block closes the backup before the original is opened for writing. If the copy
    // fails, the function returns while the original is still whole.
    quellix::system::Checked_Ofstream bak(system::Native_Path(name) + ".bak", std::ios::binary | std::ios::trunc);
    for (const auto& line : lines) bak << line << '\n';
    if (!bak) {
      Set_Instrm_Data_Error("Error opening the backup file: " + name + ".bak");
      return;
    }
  }
  // An index of -1 means not found. The search stops once both keywords are known, so later
  // repeats are not looked at.
  int wave_line = -1, ub_line = -1;
  std::size_t wave_cut = 0;
  for (std::size_t k = 0; k < lines.size() && (wave_line < 0 || ub_line < 0); ++k) {
    const std::string& line = lines[k];
    const std::size_t first = line.find_first_not_of(" \t");
    if (first == std::string::npos || line[first] == '!' || line[first] == '#') continue;
    const std::size_t blank = line.find_first_of(" \t", first);
    // For "  wave 1.5", first is 2 and blank is 6, so the key is "wave", compared as "WAVE".
    // Comparing the whole word keeps WAVE_LIMITS from matching.
    std::string key = line.substr(first, blank == std::string::npos ? std::string::npos : blank - first);
    for (char& c : key) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (key == "WAVE") {
      wave_line = static_cast<int>(k);
      wave_cut = blank == std::string::npos ? line.size() : blank;
    } else if (key == "UBMAT") {
      ub_line = static_cast<int>(k);
    }
  }
  // The matrix needs the indices ub_line + 1 to ub_line + 3. With UBMAT at index 10 the file must
  // have at least 14 lines.
  if (wave_line < 0 || ub_line < 0 || ub_line + 3 >= static_cast<int>(lines.size())) {
    Set_Instrm_Data_Error("Error in file: " + name + ", no WAVE line or no UB-matrix to replace");
    return;
  }
  // The keyword keeps its indentation and case; everything after it is replaced, including a
  // remark behind the old value.
  lines[wave_line] = lines[wave_line].substr(0, wave_cut) + " " + Write_Format("(f10.5)", wave);
  for (int i = 0; i < 3; ++i) lines[ub_line + 1 + i] = Write_Format("(3f12.7)", ub[i][0], ub[i][1], ub[i][2]);
  const Diffractometer_Type& d = Current_Instrm;
  Mat3f s{};
  for (int i = 0; i < 3; ++i) {
    // The axes become the columns of S: e2[0] goes to s[0][1], not s[1][0].
    s[i][0] = d.e1[i];
    s[i][1] = d.e2[i];
    s[i][2] = d.e3[i];
  }
  // The file receives the bare ub, while the orientation in memory is formed with the setting.
  // This happens before the file is opened for writing, so a write error below does not undo it.
  Combine_UB_Setting_Matrices(wave, ub, &s);
  quellix::system::Checked_Ofstream out(system::Native_Path(name), std::ios::binary | std::ios::trunc);
  if (!out) {
    Set_Instrm_Data_Error("Error updating the file: " + name);
    return;
  }
  // Each line is flushed as it is written, so that a failed write names the line it stopped at.
  for (std::size_t k = 0; k < lines.size(); ++k) {
    // The number in the message counts from one. After a failure here the file is incomplete, and
    // the old text is in the ".bak" copy.
    if (!(out << lines[k] << '\n').flush()) {
      Set_Instrm_Data_Error("Error updating the file: " + name +
                            Write_Format("(a,i4)", " at line:", static_cast<int>(k + 1)));
      return;
    }
  }
}

}  // namespace quellix::instrument
