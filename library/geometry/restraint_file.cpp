// The restraint help file.
//
// Distances that symmetry makes equal are offered once: a candidate line is dropped when one
// with the same two labels and the same printed distance and s.u. exists. The AFIX lines drop
// repeats over the text up to the first symmetry code; the angle help lines keep every angle.
#include "geometry/restraint_file.h"

#include <cmath>

#include "geometry/geometry_error.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/point_rotations.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::geometry {
namespace {

using strings::Fit_Text;
using strings::Trim_Right;
using system::Write_Format;
using system::Write_Record;

// Collects restraint suggestions while a distance and angle search runs and writes them to one
// text unit. Opening resets the state and sets up the rotation indices and operator translations
// that the later calls look up. Angle help lines go to the unit as they are found, while distance,
// DFIX and AFIX lines wait in the Restraint_File_Type until the finish writes them with their
// totals. After a failed opening, a finish or an abandonment Open is false, and the calls that add
// lines or close the file return at once.
constexpr std::size_t Line_Length = 132;

// The table is shared by the whole module and refilled at each successful opening, so an index
// fits only the group of the file opened last. An operator outside the table gives 0, like a
// rotation that was not found.
int Rotation_Index(int op) {
  return op >= 0 && op < static_cast<int>(Point_Rotation_Index.size()) ? Point_Rotation_Index[op] : 0;
}

// T + t_k: with the rotation index it names the operation in the soft-constraint notation.
Vec3f Total_Translation(const Restraint_File_Type& file, const Restraint_Neighbour& n) {
  // For example T = (1, 0, 0) with t_k = (0, 0.5, 0.5) gives (1, 0.5, 0.5). An operator without a
  // stored translation leaves T as it is.
  Vec3f t = n.Translation;
  if (n.Operator >= 0 && n.Operator < static_cast<int>(file.Operator_Translations.size()))
    for (int m = 0; m < 3; ++m) t[m] += file.Operator_Translations[n.Operator][m];
  return t;
}

// Operators are 0-based here but numbered from 1 in the code; T is passed alone, without the t_k
// that Total_Translation adds.
std::string Symmetry_Code(const Restraint_Neighbour& n) {
  return spacegroups::Format_Symmetry_Code(n.Operator + 1, n.Translation);
}

// The neighbour is the atom itself, untransformed: identity rotation and no translation.
bool Untransformed(const Restraint_File_Type& file, const Restraint_Neighbour& n, const Vec3f& t) {
  const int index = Rotation_Index(n.Operator);
  // The identity is entry 1 of the general range and entry 25 of the hexagonal one. The
  // translation has to be tested too, because a centring operator also has the identity rotation
  // but moves the atom, e.g. by (0.5, 0.5, 0).
  const bool identity = index == 1 || (file.Hexagonal && index == 25);
  return identity && std::abs(t[0]) + std::abs(t[1]) + std::abs(t[2]) < 0.001f;
}

}  // namespace

void Open_Restraint_File(Restraint_File_Type& file, int unit, std::string_view name, const spacegroups::Spg_Type& spg) {
  file = Restraint_File_Type{};
  file.Unit = unit;
  const std::string path =
      Trim_Right(name).empty() ? std::string("QXLM_Restraints.tpcr") : std::string(strings::Trim_Right(name));
  system::Open_Options options;
  options.status = system::File_Status::Replace;
  options.action = system::File_Action::Write;
  // A failure returns before Point_Rotation_Index is touched, so the table then still holds the
  // previous group's values.
  if (system::Open_Unit(unit, path, options) != 0) {
    Set_Error_Geometry(" => The restraint file cannot be opened: " + path);
    return;
  }
  file.Open = true;
  for (const char* line :
       {" FILE with lines for soft distance and angle constraints (restraints).",
        " It is intended to help editing PCR files with restraints by pasting, ",
        " after correcting the values as wished, to the appropriate lines.  ",
        " Lines with repeated identical distances have been excluded because symmetry ",
        " already force a hard constraint.",
        " Accidental coincidences have also been excluded, check that in list of distances! ", "", " Warning! ",
        " Symmetry constrained angles have not been eliminated,", " this has to be performed by hand!", ""})
    Write_Record(unit, line);
  file.Hexagonal = spg.Hexagonal_Axes;
  const int first = spg.Hexagonal_Axes ? 25 : 1;
  const int last = spg.Hexagonal_Axes ? 36 : 24;
  // Sized before the search, which writes its result straight into element k. Both arrays follow
  // the order of spg.Operators, so a neighbour's Operator indexes either of them.
  Point_Rotation_Index.assign(spg.Operators.size(), 0);
  file.Operator_Translations.resize(spg.Operators.size());
  for (std::size_t k = 0; k < spg.Operators.size(); ++k) {
    spacegroups::Search_Point_Operator(spg.Operators[k].Rotation, first, last, Point_Rotation_Index[k]);
    file.Operator_Translations[k] = spg.Operators[k].Translation;
  }
}

void Add_Distance_Restraint(Restraint_File_Type& file, std::string_view centre_label, const Restraint_Neighbour& j) {
  if (!file.Open) return;
  const Vec3f t = Total_Translation(file, j);
  // The code below relies on this layout: the labels start at columns 0 and 6, and 4+2+4+5+30+5
  // puts the distance and s.u. at column 50. A change of the format must change those offsets as
  // well.
  const std::string line =
      Fit_Text(Write_Format("(a4,2x,a4,i5,3f10.5,5x,2f7.4)", Fit_Text(centre_label, 4), Fit_Text(j.Label, 4),
                            Rotation_Index(j.Operator), t[0], t[1], t[2], j.Distance, j.Sigma),
               Line_Length);
  const std::string_view l1 = std::string_view(line).substr(0, 4), l2 = std::string_view(line).substr(6, 4);
  // Comparing printed text makes 1.95431 and 1.95434 equal, since both read 1.9543. The rotation
  // index and translation stand before column 50 and take no part.
  const std::string_view values = std::string_view(line).substr(50);
  for (const std::string& s : file.Distance_Lines) {
    const std::string_view s1 = std::string_view(s).substr(0, 4), s2 = std::string_view(s).substr(6, 4);
    const bool same_labels = (s1 == l1 && s2 == l2) || (s1 == l2 && s2 == l1);
    if (same_labels && std::string_view(s).substr(50) == values) return;
  }
  file.Distance_Lines.push_back(line);
  // Added only together with its distance line, so both lists keep the same length and order and
  // Finish_Restraint_File can print one count for both.
  file.Dfix_Lines.push_back(Write_Format("(a,2f9.5)", "DFIX ", j.Distance, j.Sigma) + "  " +
                            std::string(strings::Trim_Right(centre_label)) + "  " +
                            std::string(strings::Trim_Right(j.Label)) + Symmetry_Code(j));
}

// Written at once, so call it before the Add_Angle_Restraints calls of the same centre, or the
// heading will not stand above their help lines.
void Write_Angle_Restraint_Heading(Restraint_File_Type& file, std::string_view centre_label) {
  if (!file.Open) return;
  Write_Record(file.Unit, "=> Help for possible angle restraints around atom " + Fit_Text(centre_label, 20));
}

// The vertex stands in the middle of each line and the first atom carries no symmetry code. Angles
// at p and q can start with the centre; the angle at the centre has to start with p or q and is
// offered only when that atom is untransformed. One triple therefore gives from none to four
// lines.
void Add_Angle_Restraints(Restraint_File_Type& file, std::string_view centre_label, const Restraint_Neighbour& p,
                          const Restraint_Neighbour& q, const Vec3f& angles, const Vec3f& sigmas, float min_angle) {
  if (!file.Open) return;
  // angles: at the centre, at q, at p.
  const float a_i = angles[0], a_q = angles[1], a_p = angles[2];
  const float s_i = sigmas[0], s_q = sigmas[1], s_p = sigmas[2];
  const Vec3f tp = Total_Translation(file, p), tq = Total_Translation(file, q);
  const int ip = Rotation_Index(p.Operator), iq = Rotation_Index(q.Operator);
  const std::string code_p = Symmetry_Code(p), code_q = Symmetry_Code(q);
  const std::string li = std::string(strings::Trim_Right(centre_label)), lp = std::string(strings::Trim_Right(p.Label)),
                    lq = std::string(strings::Trim_Right(q.Label));
  auto help = [&](std::string_view a, std::string_view b, std::string_view c, int i2, int i3, const Vec3f& t2,
                  const Vec3f& t3, float angle, float sigma) {
    system::Write_Format_To_Unit(file.Unit, "(3(a6,1x),i3,i4,1x,3f8.4,1x,3f8.4,2f7.2)", Fit_Text(a, 6), Fit_Text(b, 6),
                                 Fit_Text(c, 6), i2, i3, t2[0], t2[1], t2[2], t3[0], t3[1], t3[2], angle, sigma);
  };
  auto left = [](std::string s) {
    strings::Adjust_Left(s);
    return s;
  };
  std::vector<std::string> afix;
  auto afix_line = [&](float angle, float sigma, const std::string& atoms_text) {
    afix.push_back(Write_Format("(a,2f9.3)", "AFIX ", angle, sigma) + atoms_text);
  };
  if (a_p >= min_angle) {
    help(centre_label, p.Label, q.Label, ip, iq, tp, tq, a_p, s_p);
    afix_line(a_p, s_p, "  " + li + " " + lp + code_p + " " + lq + code_q);
  }
  if (a_q >= min_angle) {
    help(centre_label, q.Label, p.Label, iq, ip, tq, tp, a_q, s_q);
    afix_line(a_q, s_q, "  " + li + " " + lq + code_q + " " + lp + code_p);
  }
  if (a_i >= min_angle && Untransformed(file, p, tp)) {
    // The second atom is now the centre, hence rotation index 1. tp can stand for its translation
    // because the test above found it to be practically zero.
    help(left(p.Label), centre_label, q.Label, 1, iq, tp, tq, a_i, s_i);
    afix_line(a_i, s_i, " " + lp + " " + li + " " + lq + code_q);
  }
  // With both neighbours untransformed the angle at the centre is offered twice, once from each
  // end.
  if (a_i >= min_angle && Untransformed(file, q, tq)) {
    help(left(q.Label), " " + std::string(centre_label), p.Label, 1, ip, tq, tp, a_i, s_i);
    afix_line(a_i, s_i, " " + lq + " " + li + " " + lp + code_p);
  }
  // Decided once, before the loop: while the list is empty, the candidates of a triple are stored
  // without being compared even with each other. Inside the loop the second would already be
  // checked against the first.
  const bool store_all = file.Afix_Lines.empty();
  for (const std::string& candidate : afix) {
    if (!store_all) {
      // The key runs through the first underscore: "AFIX   109.471    0.012  Si O1_2 O2_3" is
      // compared only up to "O1_", so another operation on O1, or another third atom, still counts
      // as a repeat. Without an underscore the whole trimmed text is the key.
      const std::size_t underscore = candidate.find('_');
      const std::size_t length =
          underscore == std::string::npos ? static_cast<std::size_t>(strings::Len_Trim(candidate)) : underscore + 1;
      const std::string key = Fit_Text(candidate, Line_Length).substr(0, length);
      bool repeated = false;
      for (const std::string& s : file.Afix_Lines)
        if (Fit_Text(s, Line_Length).compare(0, length, key) == 0) {
          repeated = true;
          break;
        }
      if (repeated) continue;
    }
    file.Afix_Lines.push_back(Fit_Text(candidate, Line_Length));
  }
}

void Finish_Restraint_File(Restraint_File_Type& file) {
  if (!file.Open) return;
  const int u = file.Unit;
  const int n = static_cast<int>(file.Distance_Lines.size());
  Write_Record(u, "");
  Write_Record(u, Write_Format("(a,i5)", "=> Total number of independent distances: ", n));
  Write_Record(u, "   List of possible restraints: ");
  Write_Record(u, "");
  Write_Record(u, " At1   At2  ITnum     T1        T2        T3          DIST   SIGMA");
  for (const std::string& line : file.Distance_Lines) Write_Record(u, "  " + std::string(strings::Trim_Right(line)));
  Write_Record(u, "");
  Write_Record(u, "   ========================================= ");
  Write_Record(u, "   List of possible restraints in XTD format ");
  Write_Record(u, "   ========================================= ");
  Write_Record(u, "");
  Write_Record(u, "");
  Write_Record(u, Write_Format("(a,i5)", "=> Total number of independent distance restraints: ", n));
  for (const std::string& line : file.Dfix_Lines) Write_Record(u, Trim_Right(line));
  Write_Record(u, "");
  Write_Record(u, Write_Format("(a,i5)", "=> Total number of possible angle restraints: ",
                               static_cast<int>(file.Afix_Lines.size())));
  for (const std::string& line : file.Afix_Lines) Write_Record(u, Trim_Right(line));
  system::Close_Unit(u);
  // Turns a second finish or a later abandonment into a no-op, so the unit is closed only once.
  file.Open = false;
}

// Help lines already written stay in the file; the waiting lists are not written and remain in
// memory until the next opening resets them.
void Abandon_Restraint_File(Restraint_File_Type& file, std::string_view reason) {
  if (!file.Open) return;
  Write_Record(file.Unit, "");
  Write_Record(file.Unit, " => The search stopped before its end: " + std::string(Trim_Right(reason)));
  system::Close_Unit(file.Unit);
  file.Open = false;
}

}  // namespace quellix::geometry
