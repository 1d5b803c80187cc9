// Reader of the viewer's keyword structure file.
#include "viewer_input.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

#include "ed_plane_file.h"
#include "instrument/psd_detector.h"
#include "messages/message_boxes.h"
#include "reflections/reflection_generators.h"
#include "scattering/structure_factors.h"
#include "strings/fixed_text.h"
#include "strings/keyword_readers.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "structures/structure_dispatch.h"
#include "structures/structure_file_frame.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace reciprocal {

namespace {

using quellix::Vec3i;

void say(std::string_view text) { quellix::system::Write_Record(quellix::system::Standard_Output_Unit, text); }

// The numbers of one line: at most six, as the line buffers of the reader hold.
struct Numbers {
  std::vector<float> r = std::vector<float>(6);
  std::vector<int> i = std::vector<int>(6);
  int count = 0;
};

Numbers numbers_of(std::string_view line) {
  Numbers n;
  std::vector<float> r(16);
  std::vector<int> i(16);
  quellix::strings::GETNUM(line.substr(0, std::min<std::size_t>(80, line.size())), r, i, n.count);
  std::copy_n(r.begin(), 6, n.r.begin());
  std::copy_n(i.begin(), 6, n.i.begin());
  return n;
}

// The numbers after a keyword; found tells whether a line holds it.
Numbers keyword_numbers(const std::vector<std::string>& lines, int& index, std::string_view key, bool& found) {
  Numbers n;
  std::string text;
  const int start = index;
  quellix::strings::Get_Keyword_Text(lines, index, static_cast<int>(lines.size()) - 1, key, text);
  found =
      index != start || !quellix::strings::Trim_Right(quellix::strings::Trim_Left_Blanks_Tabs(text)).empty() || [&] {
        // The keyword on the start line itself leaves the index where it was.
        return start < static_cast<int>(lines.size()) &&
               quellix::strings::Make_Lower_Case(lines[start]).find(quellix::strings::Make_Lower_Case(key)) !=
                   std::string::npos &&
               std::string(quellix::strings::Trim_Left_Blanks_Tabs(lines[start])).rfind('!', 0) != 0;
      }();
  if (!found) return n;
  std::vector<float> r(16);
  std::vector<int> i(16);
  quellix::strings::GETNUM(text, r, i, n.count);
  std::copy_n(r.begin(), 6, n.r.begin());
  std::copy_n(i.begin(), 6, n.i.begin());
  return n;
}

Numbers keyword_numbers(const std::vector<std::string>& lines, std::string_view key) {
  int index = 0;
  bool found = false;
  return keyword_numbers(lines, index, key, found);
}

std::string keyword_text(const std::vector<std::string>& lines, std::string_view key) {
  int index = 0;
  std::string text;
  quellix::strings::Get_Keyword_Text(lines, index, static_cast<int>(lines.size()) - 1, key, text);
  return std::string(quellix::strings::Trim_Right(quellix::strings::Trim_Left_Blanks_Tabs(text)));
}

// The lines of a data file, cut to 80 characters; false (with the message shown) when it is
// missing or empty.
bool data_lines(const std::string& name, std::vector<std::string>& out, const char* missing) {
  if (!quellix::system::File_Exists(name)) {
    quellix::messages::Show_Error_Box(missing);
    return false;
  }
  int count = 0;
  quellix::strings::Count_File_Lines(name, count);
  if (count <= 0) {
    quellix::messages::Show_Error_Box("No lines could be read for " + name);
    return false;
  }
  out.assign(count, std::string());
  quellix::strings::Read_File_Lines(name, count, out);
  for (auto& l : out) l = l.substr(0, std::min<std::size_t>(80, l.size()));
  return true;
}

// The area-detector block opened by a "psd_data" line.
void read_detector(const std::vector<std::string>& lines) {
  auto prepared = [](std::string_view raw) {
    return quellix::strings::Make_Lower_Case(std::string(quellix::strings::Trim_Left_Blanks_Tabs(raw))).substr(0, 80);
  };
  std::size_t start = lines.size();
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::string l = prepared(lines[n]);
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    if (quellix::strings::Trim_Right(l) == "psd_data") {
      start = n;
      break;
    }
  }
  if (start == lines.size()) return;
  auto& d = quellix::instrument::Psd_Detector;
  d = {"KJ7", 0.0f, 0.0f, 764.0f, 0.0f, 2.5f, 1.5625f, 640, 256, 3};
  for (std::size_t n = start + 1; n < lines.size(); ++n) {
    const std::string l = prepared(lines[n]);
    if (l.empty() || l[0] == '!' || l[0] == '#') continue;
    if (l.rfind("name_inst", 0) == 0) {
      const std::string as_written(quellix::strings::Trim_Left_Blanks_Tabs(lines[n]));
      d.Name_Inst = std::string(quellix::strings::Trim_Left_Blanks_Tabs(as_written.size() > 9 ? as_written.substr(9)
                                                                                              : std::string()))
                        .substr(0, 12);
    } else if (l.rfind("nh_nv_pixels", 0) == 0) {
      const Numbers v = numbers_of(l.size() > 12 ? l.substr(12) : std::string());
      const bool whole = v.count >= 2 && v.r[0] == std::floor(v.r[0]) && v.r[1] == std::floor(v.r[1]);
      d.Nh = whole ? v.i[0] : 640;
      d.Nv = whole ? v.i[1] : 256;
    } else if (l.rfind("pixel_mm_hv ", 0) == 0) {
      const Numbers v = numbers_of(l.substr(12));
      d.Cgap = v.count >= 2 ? v.r[0] : 2.5f;
      d.Agap = v.count >= 2 ? v.r[1] : 1.5625f;
    }
  }
}

// A reading that fails: its message shown (none when it was shown already), the status -1.
void fail(std::string_view message) {
  if (!message.empty()) quellix::messages::Show_Error_Box(message);
  Viewer_Model.Read_Status = -1;
}

// The file's own lines (256 characters), from which the keywords that name data files are
// read: the structure reader's lines stop at column 132, where the path of a deep folder goes
// on. The reader's error state is left as it was.
std::vector<std::string> whole_lines(const std::string& file) {
  namespace qst = quellix::structures;
  const bool error = qst::Err_Formats;
  const std::string message = qst::Err_Formats_Mess;
  qst::File_Lines_Type whole;
  qst::Load_File_Lines(file, whole);
  std::vector<std::string> lines = whole.Line;
  lines.resize(std::clamp(whole.NLines, 0, static_cast<int>(lines.size())));
  qst::Err_Formats = error;
  qst::Err_Formats_Mess = message;
  return lines;
}

// Cells 2 and 3 from the second and third CELL lines.
bool read_cells(const std::vector<std::string>& lines, Viewer_Model_Type& m) {
  m.N_Cells = 0;
  for (int index = 0; index < static_cast<int>(lines.size());) {
    bool found = false;
    const Numbers n = keyword_numbers(lines, index, "CELL", found);
    if (!found) break;
    if (n.count != 6) {
      fail("The number of items for defining the Cell Parameters is wrong");
      return false;
    }
    ++m.N_Cells;
    if (m.N_Cells > 1) {
      // The first cell is the structure's, checked by its reader; cells 2 and 3 get the same
      // checks: a triple of angles that makes no cell leaves its metric unbuilt.
      const quellix::Vec3f lengths{n.r[0], n.r[1], n.r[2]};
      namespace qst = quellix::structures;
      namespace qmt = quellix::metrics;
      const std::string where = "The Cell Parameters of line " + std::to_string(index + 1) + " make no cell: ";
      if (const int edge = qst::Edge_Beyond_Bound(lengths); edge >= 0) {
        fail(where + qst::Edge_Bound_Message(edge, lengths[edge]));
        return false;
      }
      qmt::Reset_Metrics_Error();
      qmt::Set_Cell_From_Parameters(lengths, {n.r[3], n.r[4], n.r[5]}, m.Cells[m.N_Cells - 1]);
      if (qmt::Metrics_Error_State.Flag) {
        fail(where + std::string(quellix::strings::Trim_Blanks(qmt::Metrics_Error_State.Message)));
        qmt::Reset_Metrics_Error();
        return false;
      }
    }
    if (index >= static_cast<int>(lines.size()) - 1 || m.N_Cells == 3) break;
    ++index;
  }
  return true;
}

// The resolution D_MIN (the limits of the reciprocal box) and the wavelength.
bool read_resolution_and_wavelength(const std::vector<std::string>& lines, Viewer_Model_Type& m) {
  m.D_Max = 50.0f;
  m.D_Min = 1.0f;
  if (const Numbers n = keyword_numbers(lines, "D_MIN"); n.count >= 1) m.D_Min = n.r[0];
  else if (const Numbers k = keyword_numbers(lines, "DMIN"); k.count >= 1) m.D_Min = k.r[0];
  if (!(m.D_Min > 0.0f)) {
    fail("The resolution D_MIN must be positive");
    return false;
  }
  const float r = 1.0f / m.D_Min;
  m.XYZ_Limits = {-r, -r, -r, r, r, r};

  m.Wavelength = 1.54056f;
  if (const Numbers n = keyword_numbers(lines, "WAVE"); n.count > 0) {
    if (n.count != 1) {
      fail("Error reading the Wavelength");
      return false;
    }
    m.Wavelength = n.r[0];
  } else if (const Numbers l = keyword_numbers(lines, "LAMBDA"); l.count >= 1) {
    m.Wavelength = l.r[0];
  }
  return true;
}

// Observed reflections: "h k l Fobs sigma" or "h k l Fobs Fc sigma"; other lines are skipped.
// needs_fc tells the reflections given without Fc.
bool read_observed_reflections(const std::string& name, Viewer_Model_Type& m, std::vector<bool>& needs_fc) {
  std::vector<std::string> data;
  if (!data_lines(name, data, "Reflection file not found. Please check it!")) {
    fail("");
    return false;
  }
  quellix::reflections::Init_Reflection_List(m.Obs_Reflections, 0);
  for (const std::string& l : data) {
    const Numbers n = numbers_of(l);
    if (n.count != 5 && n.count != 6) continue;
    // Indices are taken as whole numbers of a sensible size, tested as reals first.
    bool indices = true;
    for (int c = 0; c < 3; ++c) indices = indices && std::abs(n.r[c]) <= 1000.0f && n.r[c] == std::trunc(n.r[c]);
    if (!indices) continue;
    quellix::reflections::Reflection_Type ref;
    ref.H = {static_cast<int>(n.r[0]), static_cast<int>(n.r[1]), static_cast<int>(n.r[2])};
    ref.Fo = n.r[3];
    ref.Fc = n.count == 6 ? n.r[4] : 0.0f;
    ref.SFo = n.count == 6 ? n.r[5] : n.r[4];
    ref.S = quellix::reflections::Get_SinTheta_Lambda(ref.H, m.Cells[0]);
    m.Obs_Reflections.Ref.push_back(ref);
    needs_fc.push_back(n.count == 5);
  }
  m.Obs_Reflections.Nref = static_cast<int>(m.Obs_Reflections.Ref.size());
  return true;
}

// The structure factors of the atoms: the Fc the reflection file left out, or, without one,
// every allowed reflection down to d = D_Min, when the lattice points within 1/D_Min and the
// work tables of the atoms fit in memory.
bool calculate_structure_factors(Viewer_Model_Type& m, const std::vector<bool>& needs_fc, bool file_reflections) {
  m.Radiation_Code = m.Radiation_Text.find("neu") != std::string::npos    ? "NUC"
                     : m.Radiation_Text.find("elec") != std::string::npos ? "ELE"
                                                                          : "XRA";
  namespace qs = quellix::scattering;
  if (file_reflections) {
    qs::Set_Scattering_Factors(m.Atoms, m.Radiation_Code,
                               m.Radiation_Code == "XRA" ? std::optional<float>(m.Wavelength) : std::nullopt);
    for (int k = 0; k < m.Obs_Reflections.Nref && !qs::SF_Error; ++k) {
      auto& ref = m.Obs_Reflections.Ref[k];
      if (!needs_fc[k]) continue;
      float f2 = 0.0f;
      qs::Calc_Structure_Factors_Full("S", m.Radiation_Code, ref.H, ref.S * ref.S, m.Atoms, m.Space_Group, f2);
      ref.Fc = std::sqrt(f2);  // |F|, as the generated list holds it
    }
  } else {
    const double points = 4.18879 * std::pow(1.0 / m.D_Min, 3.0) * m.Cells[0].Volume;
    if (!(points <= Max_Generated_Reflections) || points * m.Atoms.Natoms > 2.0e8) {
      fail("Number of estimated reflections is too large!");
      return false;
    }
    int num = 0;
    quellix::reflections::Generate_Hkl_List_In_Range(m.Cells[0], m.Space_Group, 0.0001f, 0.5f / m.D_Min, num,
                                                     m.Obs_Reflections);
    qs::Init_Structure_Factors(m.Obs_Reflections, m.Atoms, m.Space_Group, m.Radiation_Code);
    if (!qs::SF_Error) qs::Calc_Structure_Factors(m.Atoms, m.Space_Group, m.Obs_Reflections, m.Radiation_Code);
  }
  if (qs::SF_Error) {
    fail(qs::SF_Error_Message);
    return false;
  }
  return true;
}

// Measured reflections: lines of exactly four numbers, h k l and the intensity.
bool read_measured_reflections(const std::string& name, Viewer_Model_Type& m) {
  std::vector<std::string> data;
  if (!data_lines(name, data, "Reflection file not found. Please check it!")) {
    fail("");
    return false;
  }
  std::vector<Measured_Reflection_Type> records(1);
  for (const std::string& l : data) {
    const Numbers n = numbers_of(l);
    if (n.count != 4) continue;
    Measured_Reflection_Type rec;
    rec.Values = {n.r[0], n.r[1], n.r[2], 0.0f, 0.0f, 0.0f, n.r[3]};
    records.push_back(rec);
  }
  if (records.size() == 1) {
    fail("No valid reflections information could be read for " + name);
    return false;
  }
  m.Measured_Reflections.values = std::move(records);
  m.N_Measured = m.Measured_Reflections.Last();
  return true;
}

// The distance between detector and sample, and the diffractometer geometry.
bool read_geometry(const std::vector<std::string>& lines, Viewer_Model_Type& m) {
  m.Det_Sample_Distance = 0.0f;
  if (const Numbers n = keyword_numbers(lines, "DETSAMP"); n.count > 0) {
    if (n.count != 1) {
      fail("Error reading the Distance between Detector and Sample");
      return false;
    }
    m.Det_Sample_Distance = n.r[0];
  }
  m.Diff_Geometry = -1;
  if (const Numbers n = keyword_numbers(lines, "DIFGEOM"); n.count > 0) {
    if (n.count != 1 || n.r[0] != std::floor(n.r[0]) || std::abs(n.r[0]) > 1000.0f) {
      fail("Error reading the Diffractometer Geometry");
      return false;
    }
    m.Diff_Geometry = n.i[0];
  }
  return true;
}

// The planes of an electron-diffraction file, listed; the geometry becomes 5.
bool read_ed_planes(const std::string& name, Viewer_Model_Type& m) {
  if (!quellix::system::File_Exists(name)) {
    fail("Electron diffraction file not found. Please check it!");
    return false;
  }
  namespace sys = quellix::system;
  sys::Open_Unit(26, name, {sys::File_Status::Old, sys::File_Action::Read});
  Read_ED_Plane_File(26);
  say(" => List of processed Electron Diffraction reciprocal experimental planes");
  say("   u1-Module    u2-Module (u1^u2)Angle    Ref.Angle    Cent.Type");
  for (int p = 0; p < std::min(m.N_ED_Planes, Max_ED_Planes); ++p) {
    const ED_Plane_Type& e = m.ED_Planes[p];
    say(quellix::system::Write_Format("(4f13.4)", e.U1_Modulus, e.U2_Modulus, e.Angle, e.Reference_Angle) +
        std::string(10, ' ') + std::string(1, e.Centring));
  }
  m.ED_Planes_Loaded = true;
  m.Diff_Geometry = 5;
  sys::Close_Unit(26);
  return true;
}

// The angles of the reflections, as many numbers per line as the geometry takes.
bool read_angle_records(const std::string& name, Viewer_Model_Type& m) {
  std::vector<std::string> data;
  if (!data_lines(name, data, "Reflection file not found. Please check it!")) {
    fail("");
    return false;
  }
  static const char* const names[] = {"bisecting geometry", "4C+0D", "4C+2D", "NB+0D", "NB+2D"};
  // Numbers per line and the slots they go to.
  static const std::vector<int> slots[] = {{2, 3, 4}, {0, 2, 3, 4}, {0, 2, 3, 4, 5, 6}, {0, 1, 2}, {0, 1, 2, 5, 6}};
  const int g = m.Diff_Geometry;
  if (g < 0 || g > 5) {
    fail("Diffractometer Geometry not known!");
    return false;
  }
  m.Angle_Records.Resize(static_cast<int>(data.size()), Angle_Record_Type{});
  m.N_Angle_Records = static_cast<int>(data.size());
  if (g < 5) {
    for (std::size_t k = 0; k < data.size(); ++k) {
      const Numbers n = numbers_of(data[k]);
      if (n.count != static_cast<int>(slots[g].size())) {
        fail(std::string("Error reading the angles for (") + names[g] + ")");
        return false;
      }
      for (std::size_t s = 0; s < slots[g].size(); ++s) m.Angle_Records[k + 1].Values[slots[g][s]] = n.r[s];
    }
  }
  m.Angles_Loaded = true;
  return true;
}

}  // namespace

void Read_Viewer_Input() {
  Viewer_Model_Type& m = Viewer_Model;
  say("");
  say("-------------------------------------------------");
  say("-----  Output screen of the program Kemlor  -----");
  say("-------------------------------------------------");
  say("");
  m.Read_Status = 0;
  m.Angles_Loaded = false;
  m.ED_Planes_Loaded = false;
  const std::string file(quellix::strings::Trim_Right(quellix::strings::Trim_Left_Blanks_Tabs(m.Input_File_Name)));
  if (file.empty()) {
    fail("");
    return;
  }
  quellix::structures::File_Lines_Type file_lines;
  quellix::structures::Read_Structure_File(file, m.Cells[0], m.Space_Group, m.Atoms, "XTD", std::nullopt, nullptr,
                                           &file_lines);
  std::vector<std::string> lines = file_lines.Line;
  lines.resize(std::clamp(file_lines.NLines, 0, static_cast<int>(lines.size())));
  const std::vector<std::string> name_lines = whole_lines(file);
  auto file_keyword = [&](std::string_view key) { return keyword_text(name_lines.empty() ? lines : name_lines, key); };

  m.Model_Title = keyword_text(lines, "TITLE").substr(0, 80);
  if (!read_cells(lines, m)) return;
  if (std::string(quellix::strings::Trim_Right(quellix::strings::Trim_Left_Blanks_Tabs(m.Space_Group.Laue_Class)))
          .empty())
    m.Laue_Class = keyword_text(lines, "LAUE").substr(0, 5);
  m.Radiation_Text = quellix::strings::Make_Lower_Case(keyword_text(lines, "RADIATION").substr(0, 10));
  if (!read_resolution_and_wavelength(lines, m)) return;
  read_detector(lines);

  std::vector<bool> needs_fc;
  bool file_reflections = false;
  if (const std::string name = file_keyword("HKLFIL"); !name.empty()) {
    if (!read_observed_reflections(name, m, needs_fc)) return;
    file_reflections = m.Obs_Reflections.Nref > 0;
  }
  if (m.Atoms.Natoms > 0 && !calculate_structure_factors(m, needs_fc, file_reflections)) return;
  if (const std::string name = file_keyword("REFFIL"); !name.empty() && !read_measured_reflections(name, m)) return;
  if (!read_geometry(lines, m)) return;
  if (const std::string name = file_keyword("ELDFIL"); !name.empty() && !read_ed_planes(name, m)) return;
  if (const std::string name = file_keyword("ANGFIL"); !name.empty() && !read_angle_records(name, m)) return;
  m.Read_Status = 0;
}

}  // namespace reciprocal
