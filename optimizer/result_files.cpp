// The scene file and the profile file of the optimizer.
#include "result_files.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "optimizer_state.h"
#include "refinement_codes/back_substitution.h"
#include "refinement_codes/parameter_list.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace varcosin {

namespace {

namespace sys = quellix::system;
namespace rc = quellix::refinement_codes;

// Exactly n characters: longer text is cut and shorter text is padded with blanks.
std::string Width(std::string_view s, std::size_t n) {
  std::string t(s.substr(0, std::min(n, s.size())));
  t.resize(n, ' ');
  return t;
}

}  // namespace

// The request "a.orx X;Y;" gives the file a.orx and three commands, X, Y and a blank one. Without
// ".orx" the whole trimmed request is the file name and there are no commands.
void Split_ORX_Request(std::string_view request, std::string& file_name, std::vector<std::string>& commands) {
  commands.clear();
  const auto at = request.find(".orx");
  if (at == std::string_view::npos) {
    file_name = std::string(quellix::strings::Trim_Blanks(request));
    return;
  }
  file_name = std::string(quellix::strings::Trim_Blanks(request.substr(0, at + 4)));  // a path, kept whole
  std::string text(quellix::strings::Trim_Blanks(request.substr(at + 4)));
  // The cut comes before the split, so whatever lies beyond 132 characters is lost, and the last
  // command is the last piece of the shortened text.
  if (text.size() > 132) text.resize(132);
  std::size_t from = 0;
  for (;;) {
    const auto semi = text.find(';', from);
    const std::string piece = text.substr(from, semi == std::string::npos ? std::string::npos : semi - from);
    // Pieces are not trimmed one by one, so a blank after ";" stays at the front of the command.
    if (static_cast<int>(commands.size()) < Max_ORX_Commands) commands.push_back(Width(piece, 30));
    if (semi == std::string::npos) break;
    from = semi + 1;
  }
  // The piece after the last ";" is always the last command.
  if (static_cast<int>(commands.size()) == Max_ORX_Commands) {
    // Of twelve pieces the first nine are kept and the twelfth takes the tenth place. With exactly
    // ten pieces this rewrites the same text.
    const auto last = text.rfind(';');
    commands.back() = Width(last == std::string::npos ? text : text.substr(last + 1), 30);
  }
}

void Write_ORX(std::string_view request, std::span<const float> v, float /*cost*/) {
  std::string file_name;
  std::vector<std::string> commands;
  Split_ORX_Request(request, file_name, commands);
  // The atoms of the configuration passed, put into a copy: the cost function's state (the
  // parameter values and the atom list it compares with) is restored afterwards.
  auto& list = rc::Refinable_Parameter_List;
  const int np = list.Param_Count;
  // Param_Value counts from 1, so np + 1 elements cover slot 0 and every parameter; the min keeps
  // the copy within a shorter array.
  std::vector<float> saved(list.Param_Value.begin(),
                           list.Param_Value.begin() + std::min<int>(np + 1, list.Param_Value.size()));
  // Parameter i takes v[i - 1]. When v is shorter than np, the remaining parameters keep their
  // current values in the drawing.
  for (int i = 1; i <= np && i - 1 < static_cast<int>(v.size()); ++i) list.Param_Value[i] = v[i - 1];
  quellix::atoms::Atom_List_Type drawn = A;
  rc::Vector_To_Atoms(drawn, "V");
  // The restore comes before the file is opened, so the early return below cannot leave the drawn
  // configuration in the parameter list.
  std::copy(saved.begin(), saved.end(), list.Param_Value.begin());

  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (unit <= 0 || sys::Open_Unit(unit, file_name, {sys::File_Status::Replace, sys::File_Action::Write}) != 0) return;
  sys::Write_Record(unit, "TITLE  ORX-file generated with Write_ORX");
  sys::Write_Record(unit, "SPACEG " + std::string(quellix::strings::Trim_Right(Width(SpG.HM_Symbol, 20))));
  sys::Write_Format_To_Unit(unit, "(a,3f12.5,3f8.3)", "CELL ", Cell.Lengths[0], Cell.Lengths[1], Cell.Lengths[2],
                            Cell.Angles[0], Cell.Angles[1], Cell.Angles[2]);
  sys::Write_Record(unit, "BOX   -0.20  1.20   -0.20  1.20    -0.20  1.20 ");
  for (int i = 0; i < drawn.Natoms; ++i) {
    const auto& at = drawn.Atom[i];
    sys::Write_Format_To_Unit(unit, "(a,a,3f12.5,4x,a)", "Atom " + Width(at.Label, 20), Width(at.Sfac_Symbol, 4),
                              at.X[0], at.X[1], at.X[2], Width(at.Info, 40));
  }
  for (const auto& c : commands) sys::Write_Record(unit, std::string(quellix::strings::Trim_Right(c)));
  sys::Write_Record(unit, "!");
  sys::Close_Unit(unit);
}

// A failed open returns its status at once and writes nothing; otherwise the result is the status
// of the close.
int Write_Optimizer_PRF(std::string_view code) {
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  const std::string name = std::string(quellix::strings::Trim_Right(code)) + ".prf";
  if (int status = sys::Open_Unit(unit, name, {sys::File_Status::Replace, sys::File_Action::Write}); status != 0)
    return status;
  // The maximum covers both curves, the minimum just the observed one. With no points both keep
  // their start values, so the loop below does not run and f stays 1.
  float ymax = -FLT_MAX, ymin = FLT_MAX;
  for (const auto& p : Profile_Points) {
    ymax = std::max({ymax, p.Yobs, p.Ycal});
    ymin = std::min(ymin, p.Yobs);
  }
  // The factor brings the largest intensity below 1e6, so that the columns never overflow.
  float f = 1.0f, y = ymax;
  // For ymax = 2.5e7, f goes to 0.1 and then 0.01, and y ends at 2.5e5. The value y is taken from
  // ymax anew at each step and later also sets the format and the shift of the difference curve.
  while (y >= 1.0e6f) {
    f *= 0.1f;
    y = ymax * f;
  }
  // One decimal is given up for each further power of ten, which keeps the column width at 8.
  const char* format = y < 100.0f      ? "(f12.4,4(a,f8.4))"
                       : y < 1000.0f   ? "(f12.4,4(a,f8.3))"
                       : y < 10000.0f  ? "(f12.4,4(a,f8.2))"
                       : y < 100000.0f ? "(f12.4,4(a,f8.1))"
                                       : "(f12.4,4(a,f8.0))";
  const int points = static_cast<int>(Profile_Points.size());
  const std::string tab = "\t";
  sys::Write_Record(unit, " Observed and calculated profiles at the end of Varcos");
  sys::Write_Format_To_Unit(unit, "(i3,i7,5f12.5,i5)", 1, points, Obs_Lambda, Obs_Lambda, 0.0f, 0.0f, 0.0f, 0);
  sys::Write_Format_To_Unit(unit, "(3i6)", Hkl.Nref, 0, 0);
  sys::Write_Record(unit, " 2Theta\tYobs\tYcal\tYobs-Ycal\tBackg\tPosr\t(hkl)\tK");
  // One level for every row, a quarter of the smallest scaled observed value below zero. Without
  // points ymin is still FLT_MAX, hence the test.
  const float background = points > 0 ? 0.0f - f * ymin / 4.0f + 0.0f : 0.0f;
  for (const auto& p : Profile_Points) {
    // The difference is lowered by a quarter of the scaled maximum to separate it from the
    // profiles: with f = 1, y = 1000, Yobs 400 and Ycal 380 the column holds 20 - 250 = -230.
    sys::Write_Format_To_Unit(unit, format, p.Two_Theta, tab, f * p.Yobs, tab, f * p.Ycal, tab,
                              f * (p.Yobs - p.Ycal) - y / 4.0f, tab, background);
  }
  const std::string blank8(8, ' ');
  // Reflection rows follow the points in the same table; four blank columns stand for the
  // intensities and background so that position, indices and K fall under their headings.
  for (int k = 0; k < Hkl.Nref; ++k) {
    const auto& r = Hkl.Ref[k];
    // The 2theta of the reflection from its sin(theta)/lambda and the wavelength.
    const float sl = r.S * Obs_Lambda;
    // S = 0.5 with wavelength 1 gives sl = 0.5 and 60 degrees. A product outside (0, 1] has no
    // usable angle and is written as 0, as happens to all reflections when the wavelength is 0.
    const float tth = sl > 0.0f && sl <= 1.0f ? 2.0f * std::asin(sl) * static_cast<float>(180.0 / M_PI) : 0.0f;
    sys::Write_Format_To_Unit(unit, "(f12.4,9a,i8,a,3i3,a,2i3)", tth, tab, blank8, tab, blank8, tab, blank8, tab,
                              blank8, tab, 0, tab + "(", r.H[0], r.H[1], r.H[2], ")" + tab, 0, 1);
  }
  return sys::Close_Unit(unit);
}

}  // namespace varcosin
