// Readers of the space-group checker's reflection lists.
#include "reflection_readers.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/paths.h"

namespace quendel {

namespace qs = quellix::system;

namespace {

// Numbers that read without error can still be NaN or infinite; one of them in the list would
// upset the maximum intensity and the comparisons of the selection.
bool finite(const Check_Reflection& r) {
  return std::isfinite(r.Intensity) && std::isfinite(r.Sigma) && std::isfinite(r.Two_Theta) && std::isfinite(r.Fwhm);
}

bool blank(const std::string& s) { return s.find_first_not_of(" \t") == std::string::npos; }

// Callers pass the index plus one, so the message counts lines from 1.
std::string Slash_Error(std::size_t line, const std::string& file) {
  return "A '/' ends the numbers of line " + std::to_string(line) + " in file " + file;
}

}  // namespace

// The search stops at the sigma tag, and the tags after it are passed over up to the first line
// that does not start with '_'. A cosine tag is therefore noticed only when it follows the sigma
// tag.
void Position_CIF_Reflections(const std::vector<std::string>& lines, std::size_t& first, bool& has_cosines) {
  has_cosines = false;
  std::size_t i = 0;
  while (i < lines.size() && lines[i].substr(0, 22) != "_refln_F_squared_sigma") ++i;
  if (i == lines.size()) {
    first = lines.size();
    return;
  }
  ++i;
  while (i < lines.size() && !lines[i].empty() && lines[i][0] == '_') {
    std::string tag = lines[i].substr(0, 128);
    tag.erase(tag.find_last_not_of(" \t") + 1);
    if (tag == "_refln_nonius_diffracted_cos_cstar" || tag == "_nonius_refln_diffracted_cos_cstar") has_cosines = true;
    ++i;
  }
  first = i;
}

// A line that cannot be read or is not finite ends the list quietly, keeping the reflections
// before it. Only a hidden '/' value or a bad powder count sets Error.
Reflection_Read Read_Check_Reflection_Lines(const std::vector<std::string>& lines, const Reflection_Read_Settings& st) {
  Reflection_Read out;
  out.List.reserve(std::max<std::size_t>(lines.size() + 1, 100));
  // I_Max starts at 0, so a list with only negative intensities leaves it at 0.
  auto keep = [&out](const Check_Reflection& r) {
    out.List.push_back(r);
    out.I_Max = std::max(out.I_Max, r.Intensity);
  };
  if (st.Powder) {
    if (!lines.empty()) out.Title = lines[0].substr(0, 80);
    int n_decl = 0;
    if (lines.size() < 2 || blank(lines[1]) || qs::Read_List(lines[1], n_decl) != 0 ||
        qs::Slash_Hides_Values(lines[1])) {
      out.Error = "Error reading the number of reflections in file " + st.Reflection_File;
      return out;
    }
    // The selection refuses fewer than 5 good reflections, so a shorter list could not pass it.
    if (n_decl < 5) {
      out.Error = "The number of reflections read " + qs::Write_Format("(i2)", n_decl) + " is too low!";
      return out;
    }
    // Reflections start on the third line, and lines beyond the declared number are not read.
    for (std::size_t i = 2; i < lines.size() && out.List.size() < static_cast<std::size_t>(n_decl); ++i) {
      Check_Reflection r;
      int unused = 0;
      if (blank(lines[i]) ||
          qs::Read_List(lines[i], r.H[0], r.H[1], r.H[2], unused, r.Intensity, r.Sigma, r.Two_Theta, r.Fwhm) != 0 ||
          !finite(r))
        break;
      // A '/' ends a line's numbers: "20/2" for an intensity was read as 20 and the numbers after it as 0.
      if (qs::Slash_Hides_Values(lines[i])) {
        out.Error = Slash_Error(i + 1, st.Reflection_File);
        return out;
      }
      // The reflection that ends the list is not one of the list: I_max is that of those kept.
      if (r.Two_Theta > st.Max_Angle + st.Fwhm_Factor * r.Fwhm) break;
      keep(r);
    }
    return out;
  }
  if (st.Hkl_Format == 2) {
    std::size_t i = 0;
    bool cos = false;
    Position_CIF_Reflections(lines, i, cos);
    const char* format = cos ? "(i4,2i5,2f9.5)" : "(i4,2i5,2f9.2)";
    // With direction cosines each reflection takes two lines, and the second is stepped over.
    for (; i < lines.size(); i += cos ? 2 : 1) {
      Check_Reflection r;
      if (qs::Read_Format(lines[i], format, r.H[0], r.H[1], r.H[2], r.Intensity, r.Sigma) != 0 || !finite(r)) break;
      // Indices 0 0 0 end the reflections in this layout.
      if (r.H[0] == 0 && r.H[1] == 0 && r.H[2] == 0) break;
      keep(r);
    }
    return out;
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    Check_Reflection r;
    // Fixed columns put the indices in columns 1 to 12 and the intensity and sigma in 13 to 28, so
    // touching numbers still separate. In free format a blank line is given a failing status and
    // ends the list.
    const int status = st.Hkl_Format == 0
                           ? qs::Read_Format(line, "(3i4,2f8.2)", r.H[0], r.H[1], r.H[2], r.Intensity, r.Sigma)
                           : (blank(line) ? 1 : qs::Read_List(line, r.H[0], r.H[1], r.H[2], r.Intensity, r.Sigma));
    if (status != 0 || !finite(r)) break;
    if (st.Hkl_Format != 0 && qs::Slash_Hides_Values(line)) {
      out.Error = Slash_Error(i + 1, st.Reflection_File);
      return out;
    }
    keep(r);
  }
  return out;
}

Reflection_Read Read_Check_Reflections(const Reflection_Read_Settings& settings) {
  Reflection_Read_Settings st = settings;
  // "quartz" becomes "quartz.hkl", while a CIF name is used as it stands. The change is made on a
  // copy, so the caller learns the settled name from File_Name.
  if (!st.Cif_Input && quellix::system::Extension_Point(st.Reflection_File) == std::string::npos)
    st.Reflection_File += ".hkl";
  std::ifstream in(st.Reflection_File);
  if (!in) {
    Reflection_Read out;
    out.File_Name = st.Reflection_File;
    out.Error = "Sorry, not found the reflection file " + st.Reflection_File;
    return out;
  }
  std::vector<std::string> lines;
  for (std::string l; std::getline(in, l);) {
    if (!l.empty() && l.back() == '\r') l.pop_back();
    lines.push_back(l);
  }
  Reflection_Read out = Read_Check_Reflection_Lines(lines, st);
  out.File_Name = st.Reflection_File;
  return out;
}

}  // namespace quendel
