// The Laue and single-crystal block of a pattern: intensity files, incident spectrum,
// absorption and detector-efficiency models, and their VARY/FIX keywords.
#include <algorithm>
#include <string>

#include "pcr/pcr_lines.h"
#include "model/pcr_model.h"
#include "pcr/pcr_reader.h"
#include "pcr/phase_line_input.h"
#include "pcr/vary_fix_keywords.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {
namespace {

std::string Pattern_Number(int p) { return quellix::system::Write_Format("(i3)", p); }

// The next raw line that is not a comment (nor blank), left-adjusted; false at the end of file.
bool Next_Name(std::string& line) {
  while (Read_Raw_Line(line)) {
    // Done before the filter, so blank and comment lines are handed on as well.
    Keep_Raw_Line(line);
    const std::size_t first = line.find_first_not_of(' ');
    if (first == std::string::npos || line[first] == '!' || line[first] == '#') continue;
    line = std::string(quellix::strings::Trim_Right(line.substr(first)));
    return true;
  }
  return false;
}

// Fills six consecutive slots from `first`, which the caller must choose so that all six lie
// within GLB.
bool Read_Six(PCR_Pattern_Type& p, int first) {
  float* v = &p.GLB[first];
  return Read_Data_Line("ffffff", v[0], v[1], v[2], v[3], v[4], v[5]);
}

}  // namespace

// The reads follow the order of the file: control line, file names, VARY/FIX lines, spectrum,
// absorption, detector efficiency. The keywords are applied last, over the codes read. An error
// returns at once and leaves the pattern partly filled.
void Read_Laue_Files(int n) {
  PCR_Pattern_Type& p = PCR_Patterns[n];
  if (!Read_Data_Line("iiiifff", p.Laue_Sets, p.Inc_Spect, p.Abs_Model, p.Det_Eff, p.Thmin, p.Thmax, p.Delta_Stl))
    return;
  const int at = quellix::strings::FindFMT_Line_Number;
  // A zero, negative or tiny width is replaced by 0.01.
  if (p.Delta_Stl <= 1.0e-6f) p.Delta_Stl = 0.01f;
  // From 3 upwards Inc_Spect is itself the number of flux points, so it is limited here before the
  // loop below indexes the tables with it.
  if (p.Inc_Spect > PCR_Max_Flux_Points) {
    // The flux of point k goes to GLB(40 + k): 360 points fill the table to its last slot.
    Set_PCR_Error_At(100, at,
                     {Text_And_Number("         Number of flux histogram points: ", p.Inc_Spect),
                      Text_And_Number(" Maximum Number of flux histogram points: ", PCR_Max_Flux_Points),
                      " Too many histogram points in pattern# " + Pattern_Number(n)});
    return;
  }
  // The reflections of the range are generated for every Laue phase: no measurement reaches
  // beyond sin(theta)/lambda 5 (d 0.1 angstrom).
  if (!(p.Thmin >= 0.0f && p.Thmax > p.Thmin && p.Thmax <= Laue_Max_Stl)) {
    Set_PCR_Error_At(100, at,
                     {" The range of Laue pattern# " + Pattern_Number(n) + ": SinTheta/L(min) " + Real_Text(p.Thmin) +
                          ", SinTheta/L(max) " + Real_Text(p.Thmax),
                      "   SinTheta/L(min) must be at least 0, SinTheta/L(max) above it and at most " +
                          Real_Text(Laue_Max_Stl) + " (reciprocal angstrom)"});
    return;
  }
  if (p.Laue_Sets < 0) p.Laue_Sets = 0;
  // Each pattern keeps its own list of names, as long as the names it reads: the count alone
  // sizes nothing.
  p.Intensity_File.Resize(0);
  for (int k = 1; k <= p.Laue_Sets; ++k) {
    std::string name;
    if (!Next_Name(name)) {
      Set_PCR_Error_At(100, quellix::strings::FindFMT_Line_Number,
                       {" Error reading the names of Laue reflections files of pattern " + Pattern_Number(n)});
      return;
    }
    p.Intensity_File.Push_Back(name);
    if (!quellix::system::File_Exists(name)) {
      Set_PCR_Error_At(100, quellix::strings::FindFMT_Line_Number,
                       {" The LAUE reflection file: " + name + " does not exist! -> Pattern#" + Pattern_Number(n)});
      return;
    }
  }
  // The lines are read here because this is their place in the file, but their keywords must wait:
  // the code lines that follow would overwrite what they set.
  Read_Vary_Fix_Lines(n);

  // Both stay 0 unless the spectrum gives a range, as with a flux file (Inc_Spect 2).
  p.Lambda_min = p.Lambda_max = 0.0f;
  if (p.Inc_Spect == 1) {
    if (!Read_Data_Line("fff", p.Lambda_min, p.Lambda_max, p.Lambda_norm)) return;
    // Ten lines of six fill flux slots 1 to 60, the last line starting at slot 55. No codes are
    // read for them; a VARY "flux_" keyword can set those.
    for (int block = 0; block < 10; ++block) {
      if (!Read_Six(p, glb::Laue_flux_0 + 1 + 6 * block)) return;
    }
  } else if (p.Inc_Spect == 2) {
    std::string line;
    // Lines are passed over until one holds the keyword, in capitals and at any position.
    while (true) {
      if (!Read_Raw_Line(line)) {
        Set_PCR_Error_At(
            100, quellix::strings::FindFMT_Line_Number,
            {" Error reading the name of Flux vs. wavelength histogram file of pattern " + Pattern_Number(n)});
        return;
      }
      Keep_Raw_Line(line);
      const std::size_t at_key = line.find("W_HISTOGRAM");
      if (at_key == std::string::npos) continue;
      // 11 is the length of "W_HISTOGRAM"; the rest of the line, without its outer blanks, is the
      // name, so "W_HISTOGRAM  flux.dat" gives "flux.dat".
      std::string name = line.substr(at_key + 11);
      quellix::strings::Adjust_Left(name);
      p.Flux_File = std::string(quellix::strings::Trim_Right(name));
      break;
    }
    if (!quellix::system::File_Exists(p.Flux_File)) {
      Set_PCR_Error_At(
          100, quellix::strings::FindFMT_Line_Number,
          {" The F(L) histogram file: " + p.Flux_File + " does not exist! -> Pattern#" + Pattern_Number(n)});
      return;
    }
  } else if (p.Inc_Spect >= 3) {
    for (int k = 1; k <= p.Inc_Spect; ++k) {
      if (!Read_Data_Line("fff", p.Flux_Lambda[k], p.GLB[glb::Laue_flux_0 + k], p.GLB_Code[glb::Laue_flux_0 + k]))
        return;
    }
    // The points are kept in file order and not sorted, so the range is right when the wavelengths
    // rise from the first point to the last.
    p.Lambda_min = p.Flux_Lambda[1];
    p.Lambda_max = p.Flux_Lambda[p.Inc_Spect];
  }

  if (p.Abs_Model == 1) {
    float* a = &p.GLB[glb::Laue_Abs_1];
    float* c = &p.GLB_Code[glb::Laue_Abs_1];
    if (!Read_Data_Line("ffff", a[0], a[1], a[2], a[3])) return;
    if (!Read_Data_Line("ffff", c[0], c[1], c[2], c[3])) return;
    // The horizontal coefficients, then the vertical ones, six to a line.
    for (int first = glb::Laue_Abs_Horizontal_1; first < glb::Laue_Abs_Vertical_1 + glb::Laue_Chebychev_Count;
         first += 6) {
      if (!Read_Six(p, first)) return;
    }
  } else if (p.Abs_Model == 2) {
    // The second model uses six parameters from the same first slot, where the first uses four.
    if (!Read_Six(p, glb::Laue_Abs_1)) return;
    float* c = &p.GLB_Code[glb::Laue_Abs_1];
    if (!Read_Data_Line("ffffff", c[0], c[1], c[2], c[3], c[4], c[5])) return;
  }
  if (p.Det_Eff == 1) {
    // Twelve coefficients in two lines, again without codes.
    if (!Read_Six(p, glb::Laue_DEff_1) || !Read_Six(p, glb::Laue_DEff_1 + 6)) return;
  }

  if (p.Has_Vary) {
    const std::string& v = p.Vary_Line;
    if (std::optional<int> m = Keyword_Count(v, "eff_")) {
      // The keyword reaches the coefficients below the absorption's first slot.
      for (int s = glb::Laue_DEff_1; s < std::min<int>(glb::Laue_DEff_1 + *m, glb::Laue_Abs_0); ++s)
        Vary_Code(p.GLB_Code[s]);
    }
    // "flux_5" frees flux slots 1 to 5; a larger number than the table holds is cut to its size.
    if (std::optional<int> m = Keyword_Count(v, "flux_")) {
      for (int s = glb::Laue_flux_0 + 1; s <= glb::Laue_flux_0 + std::min(*m, PCR_Max_Flux_Points); ++s)
        Vary_Code(p.GLB_Code[s]);
    }
    // One count serves both directions: "abs_4" frees the first four horizontal and the first four
    // vertical coefficients.
    if (std::optional<int> m = Keyword_Count(v, "abs_")) {
      for (int j = 0; j < std::min(*m, glb::Laue_Chebychev_Count); ++j) {
        p.GLB_Code[glb::Laue_Abs_Horizontal_1 + j] = 1.0f;
        p.GLB_Code[glb::Laue_Abs_Vertical_1 + j] = 1.0f;
      }
    }
  }
  // FIX comes after VARY and so wins where they overlap: VARY "flux_10" with FIX "flux_8" leaves
  // points 1 to 7 free.
  if (p.Has_Fix) {
    const std::string& f = p.Fix_Line;
    if (std::optional<int> m = Keyword_Count(f, "flux_"); m && *m >= 1) {
      // For FIX the number is the first slot fixed, not a count, and everything from there to the
      // end of the global table is zeroed.
      for (int s = glb::Laue_flux_0 + *m; s <= PCR_Max_Global_Parameters; ++s) p.GLB_Code[s] = 0.0f;
    }
    if (std::optional<int> m = Keyword_Count(f, "abs_"); m && *m >= 1 && *m <= glb::Laue_Chebychev_Count) {
      // "abs_3" starts at j = 2, so the first two coefficients of each direction keep their codes.
      // A number outside 1 to the coefficient count changes nothing.
      for (int j = *m - 1; j < glb::Laue_Chebychev_Count; ++j) {
        p.GLB_Code[glb::Laue_Abs_Horizontal_1 + j] = 0.0f;
        p.GLB_Code[glb::Laue_Abs_Vertical_1 + j] = 0.0f;
      }
    }
  }
  // The keyword counts on either line, and its absence leaves the flag as it was.
  if ((p.Has_Vary && Has_Keyword(p.Vary_Line, "multiphase")) || (p.Has_Fix && Has_Keyword(p.Fix_Line, "multiphase"))) {
    p.Multiphase = true;
  }
}

}  // namespace tarnvale
