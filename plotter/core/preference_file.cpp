// The plotter's preference file.
#include "preference_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "plotter_state.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/checked_files.h"

namespace vistrell {

namespace sys = quellix::system;

namespace {

// The values of one line, in order: integers (I5 or I10) and logicals (L3).
struct Field {
  enum Kind { I5, I10, L3 } kind;
  int* integer = nullptr;
  bool* logical = nullptr;
};
Field I5(int& v) { return {Field::I5, &v, nullptr}; }
Field I10(int& v) { return {Field::I10, &v, nullptr}; }
Field L3(bool& v) { return {Field::L3, nullptr, &v}; }

std::string Write_Fields(const std::vector<Field>& fields) {
  std::string line;
  for (const Field& f : fields) {
    if (f.kind == Field::L3) {
      line += *f.logical ? "  T" : "  F";
    } else {
      line += sys::Write_Format(f.kind == Field::I5 ? "(I5)" : "(I10)", *f.integer);
    }
  }
  return line;
}

// Reads the fields; on a failure none of the line's values changes.
bool Read_Fields(std::string_view line, const std::vector<Field>& fields) {
  std::vector<int> ints(fields.size());
  std::vector<char> bools(fields.size());
  std::size_t pos = 0;
  for (std::size_t k = 0; k < fields.size(); ++k) {
    const std::size_t width = fields[k].kind == Field::I5 ? 5 : fields[k].kind == Field::I10 ? 10 : 3;
    const std::string_view field = pos < line.size() ? line.substr(pos, width) : std::string_view();
    pos += width;
    if (fields[k].kind == Field::L3) {
      std::size_t i = field.find_first_not_of(' ');
      if (i != std::string_view::npos && field[i] == '.') ++i;
      if (i == std::string_view::npos || i >= field.size()) return false;
      const char c = field[i];
      if (c != 'T' && c != 't' && c != 'F' && c != 'f') return false;
      bools[k] = c == 'T' || c == 't';
    } else {
      int v = 0;
      if (sys::Read_Format(field, fields[k].kind == Field::I5 ? "(I5)" : "(I10)", v) != 0) return false;
      if (field.find_first_not_of(' ') == std::string_view::npos) return false;
      ints[k] = v;
    }
  }
  for (std::size_t k = 0; k < fields.size(); ++k) {
    if (fields[k].kind == Field::L3) *fields[k].logical = bools[k] != 0;
    else *fields[k].integer = ints[k];
  }
  return true;
}

// The 59 lines: a title (fixed text), a text value (width, padded when written) or fields.
struct Line_Spec {
  const char* title = nullptr;
  std::string* text = nullptr;
  std::size_t width = 0;
  bool padded = false;
  std::vector<Field> fields;
  const char* stop_message = nullptr;  // a failure here ends the reader
};

std::vector<Line_Spec> Layout(Plotter_State& s, std::string& banner) {
  std::vector<Line_Spec> L;
  auto title = [&](const char* t, const char* stop = nullptr) { L.push_back({t, nullptr, 0, false, {}, stop}); };
  auto text = [&](std::string& v, std::size_t w, bool padded, const char* stop = nullptr) {
    L.push_back({nullptr, &v, w, padded, {}, stop});
  };
  auto fields = [&](std::vector<Field> f, const char* stop = nullptr) {
    L.push_back({nullptr, nullptr, 0, false, std::move(f), stop});
  };
  title("<<<<< Preferences setting file (do not edit and modify) >>>>>", "Error reading line 1 of header");
  text(banner, 512, false, "Error reading line 2 of header");
  title("<-- Main window Preferences -->", "Error reading line 1 of main window preferences values");
  fields({I5(s.Window_Width), I5(s.Window_Height), I10(s.Default_Colour_1), I10(s.Default_Colour_2),
          L3(s.Preference_Exit_Flag)},
         "Error reading main window preferences values");
  title("<-- Environment Preferences -->", "Error reading title section environment");
  fields({L3(s.Always_Save_Context), L3(s.Use_Internal_Editor)});
  text(s.Suite_Directory, 512, false);
  text(s.Editor_Command, 200, true);
  text(s.Browser_Command, 200, true);
  text(s.Pdf_Reader_Command, 200, true);
  text(s.Cif_Viewer_Command, 200, true);
  text(s.Ps_Viewer_Command, 200, true);
  text(s.Compression_Command, 200, true, "Error reading enviroment preferences values");
  text(s.Refinement_Exe, 30, false, "Error reading enviroment preferences values");
  text(s.Console_Prefix, 30, false, "Error reading enviroment preferences values");
  title("<-- Profile Data Preferences -->", "Error reading title section profiles data");
  for (int k = 1; k <= Profile_Style_Count; ++k) {
    Profile_Style& p = s.Default_Profile_Styles[k];
    fields({I10(p.line_colour), I10(p.line_style), I10(p.line_pitch), I10(p.marker_colour), I10(p.marker_type),
            I10(p.marker_size), L3(p.match_colour)},
           "Error reading setting of profiles data");
  }
  title("<-- Graph 2D Preferences -->", "Error reading title section graphic 2D");
  text(s.Graph2D_Title, 50, true);
  text(s.Graph2D_Multi_Title, 50, true);
  fields({I10(s.Graph2D_Background), I10(s.Graph2D_Foreground), I10(s.Excluded_Region_Colour),
          L3(s.Show_Excluded_Regions)});
  fields({I10(s.Graph_Title_Colour), I10(s.Graph_Title_Placement), I10(s.Graph_Title_Font), I10(s.Graph_Title_Style),
          I10(s.Graph_Title_Size)});
  fields({I10(s.Graph_X_Title_Colour), I10(s.Graph_X_Title_Placement), I10(s.Graph_X_Title_Font),
          I10(s.Graph_X_Title_Style), I10(s.Graph_X_Title_Size)});
  fields({I10(s.Graph_Y_Title_Colour), I10(s.Graph_Y_Title_Option), I10(s.Graph_Y_Title_Font),
          I10(s.Graph_Y_Title_Style), I10(s.Graph_Y_Title_Size)});
  fields({I10(s.Legend_Position), I10(s.Legend_Font_Family), I10(s.Legend_Font_Style), I10(s.Legend_Font_Size)});
  fields({I10(s.Graph_X_Axis_Colour), I10(s.Graph_X_Axis_Colour_Extra), I10(s.Graph_X_Axis_Font),
          I10(s.Graph_X_Axis_Style), I10(s.Graph_X_Axis_Size)});
  fields({I10(s.Graph_Y_Axis_Colour), I10(s.Graph_Y_Axis_Colour_Extra), I10(s.Graph_Y_Axis_Font),
          I10(s.Graph_Y_Axis_Style), I10(s.Graph_Y_Axis_Size)},
         "Error reading graphic 2D preferences values");
  title("<-- Preferences Profile PRF-->");
  fields({I10(s.Ycalc_Colour), I10(s.Ycalc_Line_Style), I10(s.Ycalc_Pitch), I10(s.Ycalc_Marker_Type),
          I10(s.Ycalc_Marker_Size)});
  fields({I10(s.Ydif_Colour), I10(s.Ydif_Line_Style), I10(s.Ydif_Pitch), I10(s.Ydif_Marker_Type),
          I10(s.Ydif_Marker_Size)});
  fields({I10(s.Reflections_Colour), I10(s.Reflections_Pitch), L3(s.Live_Reflections)});
  fields({I10(s.Excluded_Region_Colour), L3(s.Show_Excluded_Regions), L3(s.Use_Excluded_Regions),
          L3(s.Excluded_Region_Match_Foreground), L3(s.Hide_Negative_Values)},
         "Error reading PRF preferences values");
  title("<-- Graph 2D Contour Preferences -->");
  text(s.Contour_Title, 120, true);
  fields(
      {I10(s.Contour_Background), I10(s.Contour_Foreground), I10(s.Contour_MinZ_Colour), I10(s.Contour_MaxZ_Colour)});
  fields({I10(s.Contour_Type), I10(s.Contour_Levels), I10(s.Contour_Granularity)});
  std::vector<Field> fill;
  for (int k = 1; k <= 20; ++k) fill.push_back(I10(s.Contour_Level_Colours[k]));
  fields(fill, "Error reading graphic 2D contour preferences values");
  title("<-- Graph 3D Preferences -->");
  text(s.Graph3D_Title, 50, true);
  fields({I10(s.Graph3D_Background)}, "Error reading graphic 3D preferences values");
  title("<-- Graph 3D Surface Preferences -->");
  text(s.Surface_Title, 50, true);
  fields({I10(s.Surface_Background), I10(s.Surface_Lattice_Colour), I10(s.Surface_MinZ_Colour),
          I10(s.Surface_MaxZ_Colour)});
  fields({I10(s.Surface_Type)}, "Error reading graphic 3D Surface preferences values");
  title("<-- QuickView PRF Preferences -->");
  fields({I10(s.Quick_View_Background), I10(s.Quick_View_Plot_Colour)});
  fields({L3(s.Quick_View_Show_Excluded_Regions)});
  fields({I10(s.Quick_View_Region_Colour)}, "Error reading QuickView preferences values");
  return L;
}

}  // namespace

std::string Preferences_File_Path(std::string_view scope) {
  const Plotter_State& s = State();
  if (s.OS_Code == "WIND") {
    const std::string sep = s.Dir_Separator.empty() ? "\\" : s.Dir_Separator;
    std::string dir;
    if (scope == "local") {
      std::error_code ec;
      dir = std::filesystem::current_path(ec).string();
    } else {
      dir = quellix::strings::Trim_Right_Blanks_Tabs_CR(s.Suite_Directory).empty()
                ? std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(s.Start_Directory))
                : std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(s.Suite_Directory));
    }
    return dir.empty() ? s.Settings_File_Name : dir + sep + s.Settings_File_Name;
  }
  const char* home = std::getenv("HOME");
  const std::filesystem::path dir = std::filesystem::path(home ? home : "") / ".tvs";
  std::error_code ec;
  std::filesystem::create_directories(dir, ec);
  return (dir / s.Settings_File_Name).string();
}

void Write_Preferences_File(bool& error, std::string& message, std::string_view scope) {
  Plotter_State& s = State();
  error = true;
  const std::string path = Preferences_File_Path(scope);
  quellix::system::Checked_Ofstream out(path, std::ios::trunc);
  if (!out) {
    message = "Unable to write setting file";
    return;
  }
  std::string banner = std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(s.Program_Name)) + " " +
                       std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(s.Program_Version)) + " " +
                       std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(s.Program_Date));
  for (const Line_Spec& line : Layout(s, banner)) {
    if (line.title) out << line.title << '\n';
    else if (line.text)
      out << (line.padded ? quellix::strings::Fit_Text(*line.text, line.width)
                          : std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(*line.text)))
          << '\n';
    else out << Write_Fields(line.fields) << '\n';
  }
  out.close();
  if (!out) {
    message = "Unable to write setting file";
    return;
  }
  error = false;
}

void Read_Preferences_File(const std::string& path, bool& error, std::string& message) {
  Plotter_State& s = State();
  std::ifstream in(path);
  if (!in) {
    message = "Unable to read setting file";
    return;
  }
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  std::string banner;
  const std::vector<Line_Spec> layout = Layout(s, banner);
  std::size_t next = 0;  // the next line of the file
  for (std::size_t k = 0; k < layout.size(); ++k) {
    const Line_Spec& spec = layout[k];
    if (next >= lines.size()) {
      // The refinement program and the prefix may be missing.
      const bool optional = spec.text == &s.Refinement_Exe || spec.text == &s.Console_Prefix;
      if (spec.stop_message && !optional) {
        message = spec.stop_message;
        return;
      }
      continue;
    }
    const std::string& line = lines[next];
    // Line 14 names the refinement program only when it holds one of its builds; line 15 is
    // the prefix unless it is the next section's title; a blank prefix keeps the old one.
    if (spec.text == &s.Refinement_Exe) {
      if (line.find("tarncon") == std::string::npos && line.find("tarnwin") == std::string::npos) continue;
      s.Refinement_Exe = Fit_Field(std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(line)), 30);
      ++next;
      continue;
    }
    if (spec.text == &s.Console_Prefix) {
      if (line.find('<') != std::string::npos) continue;
      if (!quellix::strings::Trim_Right_Blanks_Tabs_CR(line).empty())
        s.Console_Prefix = Fit_Field(std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(line)), 30);
      ++next;
      continue;
    }
    ++next;
    if (spec.title) continue;
    if (spec.text) {
      *spec.text = Fit_Field(std::string(quellix::strings::Trim_Right_Blanks_Tabs_CR(line)), spec.width);
      continue;
    }
    if (!Read_Fields(line, spec.fields) && spec.stop_message) {
      message = spec.stop_message;
      return;
    }
  }
  error = false;
}

}  // namespace vistrell
