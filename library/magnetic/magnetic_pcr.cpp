// Magnetic space groups from the magnetic-group block of a refinement control file.
#include "magnetic/magnetic_algebra.h"
#include "magnetic/magnetic_pcr.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "magnetic/magnetic_lookup.h"
#include "magnetic/moment_operators.h"
#include "math/vector_matrix.h"
#include "math3d/primitives.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace quellix::magnetic {
namespace {

// The line without leading blanks, cut to 132 characters.
std::string Working_Line(std::string_view line) {
  // Only the space character is skipped, so a leading tab stays, and a line of blanks gives an
  // empty string. Column numbers used further down count from the first character kept here.
  const std::size_t start = line.find_first_not_of(' ');
  if (start == std::string_view::npos) return {};
  return std::string(line.substr(start, 132));
}

// The text after `label` on the line, left-adjusted and cut.
std::string After_Label(const std::string& line, std::string_view label, std::size_t width) {
  // The label must already have been found on this line, because the position is used without a
  // test. The cut to `width` comes after the trimming, so blanks next to the label do not use up
  // the width.
  const std::size_t at = line.find(label);
  return std::string(strings::Trim_Blanks(line.substr(at + label.size()))).substr(0, width);
}

// The constant false lets a bool reader record the message and leave in one statement; callers
// without a result ignore it.
bool Fail(std::string_view message) {
  Set_Error_Magnetic(message);
  return false;
}

// Slot k must already exist in all four operator arrays. g.MxMyMz_Notation has to be set before
// the first call, since it is handed to the routine that writes the two texts.
void Set_Operator(Magnetic_Space_Group_Type& g, std::size_t k, const Mat3i& rot, const Vec3f& t,
                  const Moment_Operator_Type& moment) {
  g.Symop[k] = {rot, t};
  g.MSymop[k] = moment;
  Magnetic_Operator_Texts(rot, moment.Rot, t, g.MxMyMz_Notation, g.Symop_Symb[k], g.MSymop_Symb[k]);
}

// Whether a '/' ends the values of the line at index i before its numbers: "1/2 1/2 0" for a
// centring vector was read as 1 0 0.
bool Slash_Hides_Values_At(const std::vector<std::string>& lines, int i, int last) {
  // The bounds are tested first, so a caller may ask about a line past the block or past the file
  // and simply gets false.
  return i <= last && i < static_cast<int>(lines.size()) && system::Slash_Hides_Values(lines[i]);
}

// The message of numbers on the line at index i that cannot be read, naming a '/' that cut them.
std::string Unread_Numbers(std::string_view what, const std::vector<std::string>& lines, int i, int last) {
  if (Slash_Hides_Values_At(lines, i, last))
    return " " + std::string(what) + " cannot be read in the PCR file: a '/' ends the values of \"" +
           std::string(strings::Trim_Blanks(lines[i])) + "\" ";
  return " " + std::string(what) + " cannot be read in the PCR file! ";
}

// Reads three reals from the line at index i; false when the line is missing or unreadable.
bool Read_Vector(const std::vector<std::string>& lines, int i, int last, Vec3f& v) {
  // A list-directed read takes '/' as the end of input and still reports success, leaving the
  // remaining values as they were. A zero status is therefore not enough, and the slash is tested
  // as well.
  if (i > last || i >= static_cast<int>(lines.size())) return false;
  return system::Read_List(lines[i], v[0], v[1], v[2]) == 0 && !Slash_Hides_Values_At(lines, i, last);
}

// Index of the first line from `from` to `last` that contains `text`, -1 when none does.
int Find_Line(const std::vector<std::string>& lines, int from, int last, std::string_view text) {
  // `last` must be a valid index, which Parse_Magnetic_Group_PCR ensures by clamping it. A start
  // beyond `last` gives -1.
  for (int i = from; i <= last; ++i)
    if (Working_Line(lines[i]).find(text) != std::string::npos) return i;
  return -1;
}

// A blank line is not a comment. Among the operator lines it therefore reaches the word count and
// is reported as an error.
bool Is_Comment(std::string_view line) {
  const std::size_t start = line.find_first_not_of(' ');
  return start != std::string_view::npos && line[start] == '!';
}

// The style of the moment texts, taken from the first operator line: a letter u decides for Uvw,
// otherwise mx decides for Mx, and None stands for neither.
enum class Notation { Uvw, Mx, None };

// Reads in file order: symbol line, labelled lines, counts, centring vectors, anti-centring
// vectors, operators. The operators not written out are then generated. Slots are filled as
// written operators, inversions, centred copies, anti-centred copies. On false the group may be
// partly filled.
bool Read_Pcr_Block(const std::vector<std::string>& lines, int first, int last, Magnetic_Space_Group_Type& g,
                    bool keep_uvw) {
  const std::string head = Working_Line(lines[first]);
  const std::size_t magnetic = head.find("Magnetic Space");
  if (magnetic == std::string::npos) return Fail(" The Magnetic Space Group symbol is not provided in the PCR file! ");
  // The three characters before "Magnetic Space" are taken to be the arrow "<--". For "Pnma
  // number:62.441 <--Magnetic Space" the label is at 5 and "Magnetic" at 22, so characters 12 to
  // 18 give the number 62.441 and the first five give the symbol Pnma.
  const std::size_t number = head.find("number:");
  if (number != std::string::npos && number < magnetic) {
    g.BNS_Symbol = std::string(strings::Trim_Right(head.substr(0, number)));
    const std::size_t from = number + 7;
    const std::size_t to = magnetic >= 3 ? magnetic - 3 : 0;
    if (to > from) g.BNS_Number = std::string(strings::Trim_Right(head.substr(from, to - from))).substr(0, 15);
  } else {
    g.BNS_Symbol = std::string(strings::Trim_Right(head.substr(0, magnetic >= 3 ? magnetic - 3 : 0)));
  }

  int nsym = 0, cen = 0, n_clat = 0, n_ant = 0;
  int current = -1;
  // The labelled lines are optional and may come in any order, but they must precede the N_Clat
  // line, because the loop ends there.
  for (int i = first + 1; i <= last; ++i) {
    const std::string line = Working_Line(lines[i]);
    if (line.find("Transform to standard:") != std::string::npos)
      g.Trn_To_Standard = After_Label(line, "Transform to standard:", 80);
    if (const std::size_t p = line.find("Parent Space Group:"); p != std::string::npos) {
      const std::size_t it = line.find("IT_number:");
      if (it != std::string::npos && it > p) {
        // 19 is the length of "Parent Space Group:" and 10, below, that of "IT_number:". An
        // unreadable number is stored as 0 and does not fail the block.
        g.Parent_Symbol = std::string(strings::Trim_Blanks(line.substr(p + 19, it - p - 19))).substr(0, 20);
        int n = 0;
        g.Parent_Number = system::Read_List(line.substr(it + 10), n) == 0 ? n : 0;
      } else {
        g.Parent_Symbol = After_Label(line, "Parent Space Group:", 20);
      }
    }
    if (line.find("Transform from Parent:") != std::string::npos)
      g.Trn_From_Parent = After_Label(line, "Transform from Parent:", 80);
    // The four counts stand on the line after the one that names them, so the search for vectors
    // or operators starts two lines further on.
    if (line.find("N_Clat") != std::string::npos) {
      if (i + 1 > last || system::Read_List(lines[i + 1], nsym, cen, n_clat, n_ant) != 0 ||
          Slash_Hides_Values_At(lines, i + 1, last))
        return Fail(Unread_Numbers("The counts after the N_Clat line", lines, i + 1, last));
      current = i + 2;
      break;
    }
  }
  if (current < 0 || nsym == 0) return Fail(" The number of symmetry operators is not provided in the PCR file! ");
  // The upper limits also bound the array sizes computed below. A `cen` below 1 is let through
  // here and becomes a factor of 1 in g.Centred.
  if (nsym < 0 || cen > 2 || n_clat < 0 || n_ant < 0 || nsym > 192 || n_clat > 191 || n_ant > 191)
    return Fail(" The counts Nsym, Cen, N_Clat, N_Ant are out of range in the PCR file! ");

  // Latt[0] stays the null translation and the vectors read go to 1..n_clat. Anti_Latt has no such
  // entry and is filled from 0.
  g.Num_Lat = n_clat + 1;
  g.Latt.assign(g.Num_Lat, Vec3f{});
  if (n_ant > 0) {
    g.Anti_Latt.assign(n_ant, Vec3f{});
    g.Num_ALat = n_ant;
    g.Mag_Type = 4;
  }
  g.Centred = std::max(cen, 1);
  // This is exactly the number of slots filled by the end. With nsym 4, cen 2, one centring and
  // two anti-centring vectors it is 4 x 2 x (2 + 2) = 32.
  g.Multip = nsym * g.Centred * (g.Num_Lat + g.Num_ALat);
  g.Num_Ops = nsym;
  const std::size_t multip = g.Multip;
  g.Symop.assign(multip, {});
  g.MSymop.assign(multip, {});
  g.Symop_Symb.assign(multip, {});
  g.MSymop_Symb.assign(multip, {});

  if (n_clat > 0) {
    // "Centring vectors" is also part of "Anti-Centring vectors", so the centring list has to come
    // before the anti-centring one. The vectors must follow their header directly, without comment
    // lines between.
    const int header = Find_Line(lines, current, last, "Centring vectors");
    if (header < 0) return Fail(" 'Centring vectors' line is not provided in the PCR file! ");
    for (int i = 1; i <= n_clat; ++i)
      if (!Read_Vector(lines, header + i, last, g.Latt[i]))
        return Fail(Unread_Numbers("A centring vector", lines, header + i, last));
    current = header + n_clat + 1;
  }
  if (n_ant > 0) {
    const int header = Find_Line(lines, current, last, "Anti-Centring vectors");
    if (header < 0) return Fail(" 'Anti-Centring vectors' line is not provided in the PCR file! ");
    for (int i = 1; i <= n_ant; ++i)
      if (!Read_Vector(lines, header + i, last, g.Anti_Latt[i - 1]))
        return Fail(Unread_Numbers("An anti-centring vector", lines, header + i, last));
    current = header + n_ant + 1;
  }

  // Operator lines: comments skipped, a trailing comment cut.
  Notation notation = Notation::None;
  bool keep_mx = false;
  int n = 0;
  std::vector<std::string> words(10);
  // Reading stops once nsym operators are stored; lines after that are not looked at.
  for (int i = current; i <= last && n < nsym; ++i) {
    const std::string& raw = lines[i];
    if (Is_Comment(raw)) continue;
    std::string line = Working_Line(raw);
    if (const std::size_t bang = line.find('!'); bang != std::string::npos) line.resize(bang);
    const std::string trimmed(strings::Trim_Right(line));
    // Drop the label: everything up to the first blank, then the leading blanks.
    const std::size_t blank = line.find(' ');
    // A line of one word leaves an empty body, which the word count below rejects.
    const std::string body =
        blank == std::string::npos ? std::string() : std::string(strings::Trim_Blanks(line.substr(blank)));
    int count = 0;
    std::fill(words.begin(), words.end(), std::string());
    strings::Split_Into_Words(body, words, count);
    if (count < 2 || count > 4) return Fail(" Error in Shubnikov operator: " + trimmed);
    // The first operator fixes the notation for the whole group. It must be set here, before
    // Set_Operator writes any text.
    if (n == 0) {
      const bool has_mx = line.find("mx") != std::string::npos || line.find("MX") != std::string::npos;
      notation = line.find_first_of("uU") != std::string::npos ? Notation::Uvw : has_mx ? Notation::Mx : Notation::None;
      keep_mx = has_mx && !keep_uvw;
      g.MxMyMz_Notation = keep_mx;
    }
    std::string symmetric, moment_text;
    int reversal = 1;
    bool reversal_read = false;
    // Forms after the label: "x,y,z, +1" (operator ending in a comma, then the time inversion),
    // "x,y,z mx,my,mz", "x,y,z mx,my,mz +1" and the same with one more word.
    if (count == 2 && !words[0].empty() && words[0].back() == ',') {
      // For "x,y,z, -1" the last comma splits the body into the operator "x,y,z" and the time
      // inversion -1. The moment text stays empty, so the matrix is built from the operator
      // itself.
      const std::size_t comma = body.rfind(',');
      symmetric = body.substr(0, std::min<std::size_t>(comma, 40));
      if (system::Read_List(comma == std::string::npos ? std::string() : body.substr(comma + 1), reversal) != 0)
        return Fail(" Error reading the time inversion in line: " + std::string(strings::Trim_Right(raw)));
      reversal_read = true;
    } else {
      symmetric = words[0];
      moment_text = words[1];
      // With two words the time inversion is simply absent. A fourth word is accepted but not
      // used.
      if (count >= 3) {
        if (system::Read_List(words[2], reversal) != 0)
          return Fail(" Error reading the time inversion in line: " + std::string(strings::Trim_Right(raw)));
        reversal_read = true;
      }
    }
    const std::size_t k = n;
    Mat3i R{};
    Vec3f t{};
    spacegroups::Parse_Operator_Text(symmetric, 0, R, &t);
    if (spacegroups::Symmetry_Error_Flag)
      return Fail(" Error in Shubnikov operator: " + trimmed + " (" + spacegroups::Symmetry_Error_Text + ")");
    // A moment is an axial vector, so its matrix carries the determinant. For x,y,-z with time
    // inversion +1 the determinant is -1 and the moment matrix becomes diag(-1,-1,1).
    const int det = math3d::Determinant_Int3(R);
    Mat3i M{};
    if (moment_text.empty()) {
      // No moment part written: the axial-vector matrix with the written time inversion.
      M = Scaled_Matrix(R, det * (reversal_read ? reversal : 1));
    } else {
      std::string text(strings::Trim_Right(moment_text));
      // Turns mx,my,mz into the u,v,w form the parser is given: "mx,my,-mz" becomes " u, v,- w"
      // and, without blanks, "u,v,-w". The test for an m on each line also catches lines that
      // differ in style from the first.
      if (notation == Notation::Mx || text.find_first_of("mM") != std::string::npos) {
        for (char& c : text) {
          if (c == 'm' || c == 'M') c = ' ';
          else if (c == 'x' || c == 'X') c = 'u';
          else if (c == 'y' || c == 'Y') c = 'v';
          else if (c == 'z' || c == 'Z') c = 'w';
        }
        text = strings::Remove_Blanks(text);
      }
      float unused = 0;
      // The appended ",0.0" supplies a fourth field, whose value goes to `unused`. The time
      // reversal comes from comparing the matrices below; a written one is not used when a moment
      // text is present.
      spacegroups::Parse_Magnetic_Operator_Text(text + ",0.0", M, unused);
      if (spacegroups::Symmetry_Error_Flag)
        return Fail(" Error in Shubnikov operator: " + trimmed + " (" + spacegroups::Symmetry_Error_Text + ")");
    }
    // The time reversal follows from the moment matrix: +1 when it is det(R) R.
    Moment_Operator_Type m{M, M == Axial_Matrix(R) ? 1.0f : -1.0f};
    // The phase passed here is +1 only on exact equality with the axial matrix of R; a moment
    // matrix that differs in any element gets -1.
    Set_Operator(g, k, R, t, m);
    // Must follow Set_Operator, which writes its own text into the same slot. Written operators
    // thus keep the spelling of the file, while the copies made below get generated texts.
    g.Symop_Symb[k] = symmetric;
    ++n;
  }
  if (n < nsym)
    return Fail(" The PCR file gives " + std::to_string(n) + " Shubnikov operators instead of " + std::to_string(nsym) +
                "! ");

  // Completion: inversions, centred copies, anti-centred copies with time reversal.
  std::size_t k = nsym;
  // Combining with the inversion gives (-R, -t) and leaves an axial vector unchanged, so the
  // moment operator is reused as it is. A translation of 1/4 becomes -1/4 and is reduced to 3/4.
  if (cen == 2) {
    for (std::size_t j = 0; j < static_cast<std::size_t>(nsym); ++j, ++k) {
      Vec3f t = g.Symop[j].Translation;
      for (float& x : t) x = -x;
      Set_Operator(g, k, Scaled_Matrix(g.Symop[j].Rotation, -1), math::Reduce_Vector_Modulo_One(t), g.MSymop[j]);
    }
  }
  // Size of the block that each translation repeats, fixed before k grows so that copies are not
  // copied again.
  const std::size_t n0 = k;
  auto shifted = [&](std::size_t j, const Vec3f& v) {
    Vec3f t = g.Symop[j].Translation;
    for (int c = 0; c < 3; ++c) t[c] += v[c];
    return math::Reduce_Vector_Modulo_One(t);
  };
  // Starts at 1 because the block already stands for the null translation Latt[0].
  for (int L = 1; L < g.Num_Lat; ++L)
    for (std::size_t j = 0; j < n0; ++j, ++k)
      Set_Operator(g, k, g.Symop[j].Rotation, shifted(j, g.Latt[L]), g.MSymop[j]);
  for (int L = 0; L < g.Num_ALat; ++L)
    for (std::size_t j = 0; j < n0; ++j, ++k) {
      // An anti-translation includes time reversal, so both the moment matrix and the phase change
      // sign. Centred copies are not combined with the anti-vectors, so the list in the file must
      // hold every anti-translation, including the sums with centrings.
      const Moment_Operator_Type m{Scaled_Matrix(g.MSymop[j].Rot, -1), -g.MSymop[j].Phase};
      Set_Operator(g, k, g.Symop[j].Rotation, shifted(j, g.Anti_Latt[L]), m);
    }
  return true;
}

// The text of the working line from 1-based column `column` to just before "<--" (or to the
// end when there is no arrow and `to_end` is true).
std::string Column_Text(const std::string& line, std::size_t column, bool to_end) {
  // Column 23 is the first one after either 22-character transformation label, so "Transform to
  // standard: a,b,c;0,0,0 <--" gives " a,b,c;0,0,0 ". Nothing between the column and the arrow
  // gives an empty text.
  const std::size_t arrow = line.find("<--");
  if (arrow == std::string::npos && !to_end) return {};
  const std::size_t end = arrow == std::string::npos ? line.size() : arrow;
  if (column - 1 >= end) return {};
  return line.substr(column - 1, end - column + 1);
}

void Read_Database_Block(const std::vector<std::string>& lines, int first, Magnetic_Space_Group_Type& group) {
  // The block has fixed places: symbol, transformation to the standard, parent, transformation
  // from the parent. A place past the end of `lines` reads as empty, so the last two may be
  // missing.
  auto line_at = [&](int i) { return i < static_cast<int>(lines.size()) ? Working_Line(lines[i]) : std::string(); };
  const std::string head = line_at(first);
  if (head.find("Magnetic Space") == std::string::npos) {
    Fail(" The Magnetic Space Group symbol is not provided in the PCR file! ");
    return;
  }
  // The group is the first word of the line. A blank surely exists, since "Magnetic Space" was
  // found.
  const std::string group_text = head.substr(0, std::min<std::size_t>(head.find(' '), 40));
  const std::string second = line_at(first + 1);
  const std::size_t label = second.find("Transform to standard:");
  if (label == std::string::npos) {
    Fail(" The transformation to standard is needed even if it is: a,b,c;0,0,0 ");
    return;
  }
  std::string setting;
  // An arrow marks the end of the setting, which may then contain blanks. Without an arrow only
  // the first word after the label is taken.
  if (second.find("<--") != std::string::npos) {
    setting = std::string(strings::Trim_Blanks(Column_Text(second, 23, false)));
  } else {
    const std::string rest(strings::Trim_Blanks(second.substr(label + 22)));
    setting = rest.substr(0, rest.find(' '));
  }
  std::string parent;
  const std::string third = line_at(first + 2);
  // The label is spelled with small letters here, unlike in the written-out form. "Parent space
  // group: Pnma IT_number: 62 <--" gives the symbol and the number in one text; without an arrow
  // the number is left out.
  if (const std::size_t it = third.find("IT_number:");
      third.find("Parent space group:") != std::string::npos && it != std::string::npos) {
    parent = std::string(strings::Trim_Blanks(third.substr(std::min<std::size_t>(19, it), it > 19 ? it - 19 : 0)));
    std::string number;
    if (const std::size_t arrow = third.find("<--"); arrow != std::string::npos && arrow > it + 10)
      number = third.substr(it + 10, arrow - it - 10);
    parent += " " + number;
  }
  const std::string fourth = line_at(first + 3);
  if (fourth.find("Transform from Parent:") != std::string::npos) {
    // Trailing blanks go first, so that two blanks separate the transformation from what precedes
    // it.
    parent = std::string(strings::Trim_Right(parent));
    parent += "  " + Column_Text(fourth, 23, false);
  }
  // A missing parent is passed as nullopt, not as a blank text.
  if (strings::Len_Trim(parent) > 0) {
    Lookup_Magnetic_Group(group_text, setting, group, std::string_view(parent), std::nullopt, true);
  } else {
    Lookup_Magnetic_Group(group_text, setting, group, std::nullopt, std::nullopt, true);
  }
}

}  // namespace

void Parse_Magnetic_Group_PCR(const std::vector<std::string>& lines, int first, int last,
                              Magnetic_Space_Group_Type& group, std::string_view mode,
                              std::optional<std::string_view> notation) {
  group = Magnetic_Space_Group_Type{};
  Clear_Magnetic_Group(group);
  // A flag left over from an earlier failure must not make a sound block look failed.
  Reset_Error_Magnetic();
  // Eight characters are the length of "database", the longest mode name compared below.
  std::string m = strings::Make_Lower_Case(std::string(strings::Trim_Blanks(mode))).substr(0, 8);
  // The readers index `lines` up to `last` without further tests and rely on this clamp.
  last = std::min(last, static_cast<int>(lines.size()) - 1);
  if (first < 0 || first > last) {
    Set_Error_Magnetic(" The magnetic group block of the PCR file is empty! ");
    return;
  }
  // Both marks are needed to switch to the database form: the transformation alone also occurs in
  // blocks with written-out operators. The comparison ignores case.
  if (m != "database") {
    bool standard = false, nonmagnetic = false;
    for (int i = first; i <= last && !(standard && nonmagnetic); ++i) {
      const std::string line = strings::Make_Lower_Case(Working_Line(lines[i]));
      standard = standard || line.find("transform to standard:") != std::string::npos;
      nonmagnetic = nonmagnetic || line.find("<--nonmagnetic") != std::string::npos;
    }
    if (standard && nonmagnetic) m = "database";
  }
  // A mode that matches no branch leaves the group cleared and sets no error.
  if (m == "pcr") {
    Read_Pcr_Block(lines, first, last, group, notation.has_value());
  } else if (m == "database") {
    Read_Database_Block(lines, first, group);
  } else if (m == "xtd") {
    system::Write_Record(system::Standard_Output_Unit, " => XTD file not yet implemented!");
  }
}

}  // namespace quellix::magnetic
