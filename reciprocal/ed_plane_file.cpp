#include "ed_plane_file.h"

#include <cmath>
#include <numeric>
#include <string>
#include <string_view>
#include <vector>

#include "math/sorting.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "viewer_model.h"

namespace reciprocal {

namespace {

constexpr std::size_t Line_Length = 132;
constexpr std::size_t Label_Length = 80;

std::string cut(std::string line) {
  if (line.size() > Line_Length) line.resize(Line_Length);
  return line;
}

// A line of the settings grammar: lower case, left-adjusted, without trailing blanks.
std::string prepared(const std::string& line) {
  std::string text = quellix::strings::Make_Lower_Case(line);
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  text.erase(0, first);
  return std::string(quellix::strings::Trim_Right(text));
}

void console(std::string_view text) { quellix::system::Write_Record(6, text); }

// Reads one plane line into plane `n` (0-based) of the model; false when the line is no plane
// line. `reference` is the reference-angle register of the block.
bool read_plane_line(const std::string& line, int n, float& reference, Viewer_Model_Type& model) {
  const std::size_t bang = line.find('!');
  const std::string_view values = std::string_view(line).substr(0, bang);
  // A '/' ends the numbers: "1.0 1/2 90 10" was a plane of u2 1 and no basis.
  if (quellix::system::Slash_Hides_Values(values)) {
    console(" => Error reading a plane line: a '/' ends its numbers, line-> " +
            std::string(quellix::strings::Trim_Right(line)));
    return false;
  }
  // Forms tried in turn: with reference angle and letter, with reference angle only, with
  // neither (the reference angle then continues 10 degrees after the last one).
  float v1 = 0.0f, v2 = 0.0f, v3 = 0.0f, ref = 0.0f;
  std::string letter(1, ' ');
  bool read = quellix::system::Read_List(values, v1, v2, v3, ref, letter) == 0;
  if (!read) {
    v1 = v2 = v3 = ref = 0.0f;
    letter[0] = 'P';
    read = quellix::system::Read_List(values, v1, v2, v3, ref) == 0;
  }
  if (read) {
    reference = ref;
  } else {
    v1 = v2 = v3 = 0.0f;
    if (quellix::system::Read_List(values, v1, v2, v3) != 0) return false;
    reference += 10.0f;
    ref = reference;
  }
  std::string label;
  if (bang != std::string::npos) {
    label = std::string(quellix::strings::Trim_Right(line.substr(bang + 1)));
    if (label.size() > Label_Length) label.resize(Label_Length);
  } else {
    label = " Input plane number: " + quellix::system::Write_Format("(i3)", n + 1);
  }

  ED_Plane_Type plane;  // a letter other than P, C and L leaves the basis values zero
  plane.Centring = letter[0];
  switch (letter[0]) {
    case 'P':
    case 'p':
      plane.U1_Modulus = v1;
      plane.U2_Modulus = v2;
      plane.Angle = v3;
      break;
    case 'C':
    case 'c':
      plane.U1_Modulus = 2.0f * v1;
      plane.U2_Modulus = std::sqrt(v1 * v1 + v2 * v2);
      plane.Angle = static_cast<float>(std::atan2(v2, v1) * 57.29577951308232);
      plane.Centring = 'P';
      break;
    case 'L':
    case 'l':
      plane.U1_Modulus = 2.0f * v1;
      plane.U2_Modulus = v2;
      plane.Angle = v3;
      plane.Centring = 'P';
      break;
    default: break;
  }
  // An angle is a direction (200 draws the net of -160), but u1 and u2 along one line, at 0 or
  // 180 modulo 360, span no plane: its net would have no spots.
  const bool basis = letter[0] == 'P' || letter[0] == 'p' || letter[0] == 'C' || letter[0] == 'c' || letter[0] == 'L' ||
                     letter[0] == 'l';
  if (basis && !(std::abs(std::sin(static_cast<double>(plane.Angle) * 0.017453292519943295)) > 1.0e-6)) {
    console(" => Error reading a plane line: u1 and u2 along one line span no plane, line-> " +
            std::string(quellix::strings::Trim_Right(line)));
    return false;
  }
  plane.Reference_Angle = ref;
  model.ED_Planes[n] = plane;
  model.ED_Plane_Labels[n] = label;
  return true;
}

void read_setting(const std::string& text, Viewer_Model_Type& model) {
  const std::size_t blank = text.find(' ');
  const std::string_view keyword = std::string_view(text).substr(0, blank);
  const std::string_view value = blank == std::string::npos ? std::string_view{} : std::string_view(text).substr(blank);
  // A '/' ends the value ("camera_constant 3/2" was 3): it is refused as a word there is.
  const bool slash = quellix::system::Slash_Hides_Values(value);
  auto report = [&](std::string_view name) {
    console(" => Error reading " + std::string(name) + (slash ? ": a '/' ends its value" : "") + ", line-> " + text);
  };
  if (keyword == "max_unindexed") {
    int v = 0;
    if (!slash && quellix::system::Read_List(value, v) == 0) {
      model.Max_Unindexed = v;
    } else {
      report(keyword);
      model.Max_Unindexed = 0;
    }
  } else if (keyword == "camera_constant" || keyword == "angular_tolerance" ||
             keyword == "reciprocal_length_tolerance") {
    float* target = keyword == "camera_constant"     ? &model.Camera_Constant
                    : keyword == "angular_tolerance" ? &model.Angular_Tolerance
                                                     : &model.Reciprocal_Length_Tolerance;
    const float fallback = keyword == "camera_constant" ? 1.0f : keyword == "angular_tolerance" ? 3.0f : 0.002f;
    float v = 0.0f;
    if (!slash && quellix::system::Read_List(value, v) == 0) {
      *target = v;
    } else {
      report(keyword);
      *target = fallback;
    }
  }
}

// Orders the first n planes by the modulus of u1, then the leading run of equal u1 by u2.
void sort_planes(Viewer_Model_Type& model, int n) {
  std::vector<float> key(n);
  for (int i = 0; i < n; ++i) key[i] = model.ED_Planes[i].U1_Modulus;
  std::vector<int> order;
  quellix::math::SORT(key, n, order);
  int run = 1;
  while (run < n && std::abs(key[order[run]] - key[order[run - 1]]) < 1.0e-5f) ++run;
  if (run > 1) {
    std::vector<float> key2(run);
    for (int i = 0; i < run; ++i) key2[i] = model.ED_Planes[order[i]].U2_Modulus;
    std::vector<int> inner;
    quellix::math::SORT(key2, run, inner);
    std::vector<int> head(run);
    for (int i = 0; i < run; ++i) head[i] = order[inner[i]];
    std::copy(head.begin(), head.end(), order.begin());
  }
  const auto planes = model.ED_Planes;
  const auto labels = model.ED_Plane_Labels;
  for (int i = 0; i < n; ++i) {
    model.ED_Planes[i] = planes[order[i]];
    model.ED_Plane_Labels[i] = labels[order[i]];
  }
}

}  // namespace

void Read_ED_Plane_File(int unit) {
  Viewer_Model_Type& model = Viewer_Model;
  bool block_read = false;
  std::string line;
  bool ended = false;
  while (!ended && quellix::system::Read_Record(unit, line) == 0) {
    const std::string text = prepared(cut(line));
    if (text.empty() || text[0] == '!' || text[0] == '#') continue;
    const std::string_view keyword = std::string_view(text).substr(0, text.find(' '));
    if (keyword == "end_reciprocal_bases") break;
    if (keyword != "reciprocal_bases") {
      read_setting(text, model);
      continue;
    }
    // A block of plane lines: it closes at the first line that is no plane line (consumed),
    // at the fortieth plane, or at the end of the file.
    block_read = true;
    float reference = -10.0f;
    int n = 0;
    while (n < Max_ED_Planes) {
      if (quellix::system::Read_Record(unit, line) != 0) {
        ended = true;
        break;
      }
      if (!read_plane_line(cut(line), n, reference, model)) break;
      ++n;
    }
    model.N_ED_Planes = n;
  }
  // Scaling and ordering belong to the planes this file gave: planes left from an earlier file
  // are already scaled and ordered.
  if (!block_read) return;
  const int n = model.N_ED_Planes;
  for (int i = 0; i < n; ++i) {
    model.ED_Planes[i].U1_Modulus *= model.Camera_Constant;
    model.ED_Planes[i].U2_Modulus *= model.Camera_Constant;
  }
  if (n > 1) sort_planes(model, n);
  for (int i = 0; i < n; ++i) model.ED_Planes[i].Shown = true;
}

}  // namespace reciprocal
