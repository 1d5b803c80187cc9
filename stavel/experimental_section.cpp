// EXPERIMENTAL section.
#include "experimental_section.h"

#include <cmath>
#include <sstream>

#include "calculation_section.h"
#include "control_file.h"
#include "engine_state.h"
#include "strings/fixed_text.h"
#include "system/list_directed.h"

namespace stavel {

// Turns the keyword lines of the experimental section into settings spread over Experimental,
// Model, Codes and Run. One loop walks the lines; a keyword with data on following lines reads
// them itself and moves the loop index past them. Scale and background values also go into the
// global parameter slots of Codes, whose numbering depends on the Chebyshev count. The section is
// accepted only with a data file, a format and a usable background.
Experimental_Settings Experimental;

namespace {
using quellix::system::Format_Target;

// The list is taken by value so that callers can name their variables in braces; only a status of
// 0 counts as success.
bool Read_Targets(std::string_view text, std::vector<Format_Target> targets) {
  return quellix::system::Read_List(text, std::span<const Format_Target>(targets)) == 0;
}

// A blank line is not skipped and comes back as the data line. The result can be one past the last
// line, so callers compare it with n_file_lines before reading.
int Next_Line_Skipping_Bangs(int n) {
  int m = n + 1;
  while (m <= Reader.n_file_lines) {
    const std::string& s = Reader.file_lines[m];
    const std::size_t p = s.find_first_not_of(' ');
    if (p == std::string::npos || s[p] != '!') break;
    ++m;
  }
  return m;
}
}  // namespace

bool Read_Experimental_Section() {
  Experimental = Experimental_Settings();
  Model.bgr_patt = Model.bgr_inter = Model.bgr_cheb = false;
  int first, last;
  Section_Range(Experimental_Section, first, last);
  // Without a recorded section the whole file is searched for the keywords.
  if (Reader.sect_line[Experimental_Section] == 0) first = 1, last = Reader.n_file_lines;
  bool file = false, format = false, streak = false, inter = false, cheb = false, bgrnum = false, patt = false;
  int patterns = 0;
  for (int n = first; n <= last && n >= 1; ++n) {
    if (Is_Comment_Line(Reader.file_lines[n])) continue;
    const Control_Line line = Split_Control_Line(Reader.file_lines[n]);
    const std::string& k = line.keyword;
    bool known = true;
    if (k == "FILE") {
      std::string name(20, ' ');
      float scale = Model.ScaleF, code = 0;
      // The finite test stops an infinite or NaN scale before it reaches the model.
      if (!Read_Targets(line.rest_written, {name, scale, code}) || !std::isfinite(scale))
        return Reader_Error("ERROR reading file instruction");
      Experimental.data_file = std::string(quellix::strings::Trim_Right(name));
      Model.ScaleF = scale;
      // Slot 1 of the global parameters belongs to the scale factor, with its value in glb_val and
      // its code in glb_mult; EXPSTREAK fills the same slot.
      Codes.glb_val[1] = scale;
      Codes.glb_mult[1] = code;
      file = true;
    } else if (k == "FFORMAT") {
      std::string word(20, ' ');
      if (!Read_Targets(line.rest, {word})) return Reader_Error("ERROR reading file format instruction");
      Experimental.data_format = std::string(quellix::strings::Trim_Right(word));
      format = true;
    } else if (k == "EXCLUDED_REGIONS") {
      int count = 0;
      if (!Read_Integers(line.rest, &count, 1)) return Reader_Error("ERROR reading number of excluded region");
      // The count is checked before it sizes the arrays and drives the loop.
      if (count < 0 || count > Max_Excluded_Regions)
        return Reader_Error("ERROR reading number of excluded region: 0 to 100 regions");
      Experimental.n_excl = count;
      Experimental.excl_low.Resize(count, 0.0f);
      Experimental.excl_high.Resize(count, 0.0f);
      for (int r = 1; r <= count; ++r) {
        // Regions must stand on the lines directly after the keyword; comment lines between them
        // are not skipped here, unlike the streak lines of EXPSTREAK.
        const int m = n + r;
        if (m > Reader.n_file_lines) break;
        float v[2] = {};
        if (!Read_Reals(Reader.file_lines[m], v, 2)) {
          Reader_Error(quellix::system::Write_Format("(a,i3)", "ERROR reading the excluded region number ", r));
          return false;
        }
        Experimental.excl_low[r] = v[0], Experimental.excl_high[r] = v[1];
      }
      n = std::min(n + count, Reader.n_file_lines);
    } else if (k == "EXPSTREAK") {
      int count = 0;
      float scale = Model.ScaleF, code = 0;
      if (!Read_Targets(line.rest, {count, scale, code}) || !std::isfinite(scale))
        return Reader_Error("ERROR reading experimental streak file instruction");
      if (count < 1 || count > Max_Observed_Streaks)
        return Reader_Error("ERROR reading experimental streak file instruction: 1 to 100 streaks");
      Model.ScaleF = scale;
      Codes.glb_val[1] = scale;
      Codes.glb_mult[1] = code;
      Run.n_streaks = count;
      Run.h_streak.Resize(count), Run.k_streak.Resize(count), Run.streak_npts.Resize(count + 1);
      Run.l0_streak.Resize(count), Run.l1_streak.Resize(count), Run.dl_streak.Resize(count);
      Experimental.streak_file.Resize(count);
      int m = n;
      for (int s = 1; s <= count; ++s) {
        // Steps at least one line, then over comment lines, so streak entries may have comments
        // between them.
        do ++m;
        while (m <= Reader.n_file_lines && Is_Comment_Line(Reader.file_lines[m]));
        std::string name(31, ' ');
        int h = 0, kk = 0;
        if (m > Reader.n_file_lines || !Read_Targets(Reader.file_lines[m], {name, h, kk}))
          return Reader_Error("ERROR reading experimental streak file instruction");
        Experimental.streak_file[s] = std::string(quellix::strings::Trim_Right(name));
        Run.h_streak[s] = h, Run.k_streak[s] = kk;
      }
      Experimental.exp_streak = true;
      Run.adapt_quad = 1;
      // Streak files stand in for both the data file and the background in the final test; FFORMAT
      // is still required.
      streak = file = true;
      n = m;
    } else if (k == "BGRINTER") {
      // The file name keeps the case it is written in.
      std::string name(20, ' ');
      if (!Read_Targets(line.rest_written, {name}))
        return Reader_Error("ERROR reading background linear interpolation instruction");
      Model.bgr_inter = true;
      Experimental.bgr_inter = true;
      Experimental.bgr_mode = "INTERPOLATION";
      Experimental.bgr_inter_file = std::string(quellix::strings::Trim_Right(name));
      inter = true;
    } else if (k == "BGRCHEB") {
      Model.bgr_cheb = true;
      int count = 0;
      // A failed read is an error only if Numbers_Unusable also says so; otherwise the section
      // goes on with what count holds. The coefficient line below is treated the same way, but a
      // failed read of the code line is always an error.
      if (!Read_Integers(line.rest, &count, 1) && Numbers_Unusable())
        return Reader_Error("ERROR reading background Chebychev instruction");
      if (count < 0 || count > Max_Chebyshev)
        return Reader_Error("ERROR reading background Chebychev instruction: 0 to 24 coefficients");
      Model.n_cheb = count;
      const int m1 = Next_Line_Skipping_Bangs(n);
      if (m1 <= Reader.n_file_lines && !Read_Reals(Reader.file_lines[m1], &Model.cheb_coeff[1], count) &&
          Numbers_Unusable())
        return Reader_Error("ERROR reading background Chebychev instruction");
      // Coefficients take the slots from 18 on, so three of them fill 18, 19 and 20; their codes
      // are read straight into the same slots of glb_mult.
      for (int c = 1; c <= count; ++c) Codes.glb_val[17 + c] = Model.cheb_coeff[c];
      const int m2 = Next_Line_Skipping_Bangs(m1);
      if (m2 > Reader.n_file_lines || !Read_Reals(Reader.file_lines[m2], &Codes.glb_mult[18], count))
        return Reader_Error("ERROR reading background Chebychev instruction");
      cheb = true;
      n = m2;
    } else if (k == "BGRNUM") {
      int count = 0;
      if (!Read_Integers(line.rest, &count, 1)) return Reader_Error("ERROR reading number of background patterns ");
      Model.n_bgr_patt = count;
      bgrnum = true;
    } else if (k == "BGRPATT") {
      const int p = ++patterns;
      // Checked before p is used as an index into the background tables.
      if (p > Max_Background_Patterns)
        return Reader_Error("ERROR reading background pattern instruction: at most 15 patterns");
      Model.bgr_patt = true;
      Screen_Format("(a,i3)", " => Reading background pattern #", p);
      std::string name(20, ' '), hkl(20, ' ');
      float scale = 0, code = 0;
      // The form with an hkl name is tried first, and a failure leads to the shorter form without
      // one. Only the names are taken from the line; neither file is opened here.
      if (Read_Targets(line.rest_written, {name, scale, code, hkl})) {
        Screen_Line(" => The background pattern and hkl files have been successfully read: " +
                    std::string(quellix::strings::Trim_Right(name)) + " " +
                    std::string(quellix::strings::Trim_Right(hkl)));
      } else {
        Screen_Format("(a,i3)", " => No hkl file was found for background pattern #", p);
        // The failed attempt may have left text in hkl, so it is blanked again.
        hkl.assign(20, ' ');
        if (!Read_Targets(line.rest_written, {name, scale, code}))
          return Reader_Error("ERROR reading background pattern instruction");
        Screen_Line(" => The background pattern file has been successfully read: " +
                    std::string(quellix::strings::Trim_Right(name)));
      }
      Model.bgr_file[p] = std::string(quellix::strings::Trim_Right(name));
      Model.hkl_file[p] = std::string(quellix::strings::Trim_Right(hkl));
      Model.bgr_scale[p] = scale;
      // Pattern slots follow the Chebyshev ones: with 6 coefficients, pattern 2 gets slot 25. The
      // count must be known by now, so BGRCHEB has to come before BGRPATT.
      const int slot = 17 + Model.n_cheb + p;
      Codes.glb_val[slot] = scale;
      Codes.glb_mult[slot] = code;
      patt = true;
    } else {
      // Unknown keywords are passed over without an error, which lets the search of a whole file
      // run across other sections.
      known = false;
    }
    // The count follows the BGRPATT lines met so far and replaces the number given by BGRNUM: a
    // BGRNUM of 3 with two BGRPATT lines ends as 2.
    if (known) Model.n_bgr_patt = patterns;
  }
  // Equals the last slot in use: 6 coefficients and 2 patterns give 25.
  Codes.n_glob = 17 + Model.n_cheb + Model.n_bgr_patt;
  // Patterns count as a background only when BGRNUM and BGRPATT both appear; each of the other
  // sources is enough alone.
  const bool background = streak || inter || cheb || (bgrnum && patt);
  if (!file || !format || !background)
    return Reader_Error("ERROR: file details, file format, background file name or background calculation missing!");
  return true;
}

}  // namespace stavel
