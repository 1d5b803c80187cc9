// The symmetry block of a phase: operators in their four written forms with the magnetic and
// displacement matrices or the basis functions, reduced modulo the lattice centrings; the time
// reversal of a crystallographic group; and the space-group record of a magnetic space group.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "math3d/primitives.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "pcr/phase_line_input.h"
#include "pcr/phase_readers.h"
#include "base/screen_messages.h"
#include "spacegroups/class_names.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/point_rotations.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/words_and_numbers.h"
#include "system/list_directed.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {
// Coefficients C1..C9 of a magnetic atom of a basis-function phase.
constexpr int Max_Mixing_Coefficients = 9;
}  // namespace

namespace qs = quellix::strings;
namespace sys = quellix::system;
namespace sg = quellix::spacegroups;
namespace mg = quellix::magnetic;

namespace {

constexpr std::size_t Symmetry_Line_Length = 256;
constexpr int Time_Reversal_Fields = 25;  // values on one line of the writer

struct Block_State {
  int ph = 0;
  Magnetic_Phase_Model* m = nullptr;
  int lines_read = 0;  // raw lines read for the current entry
  bool failed = false;
};

std::string Cut(std::string_view text, std::size_t length) {
  return std::string(qs::Trim_Right(text.substr(0, std::min(length, text.size()))));
}

bool Keep_Line(Block_State& b, const std::string& line) {
  Magnetic_Phase_Model& m = *b.m;
  if (static_cast<int>(m.Mag_Group_Text.size()) > Max_Symmetry_Lines) {
    Set_Reader_Error(" Too many lines in the symmetry block of phase " + Int_Text(b.ph, 2) +
                     " # limited to: " + Int_Text(Max_Symmetry_Lines, 4));
    return false;
  }
  m.Mag_Group_Text.Push_Back(Cut(line, Symmetry_Line_Length));
  return true;
}

bool Is_Comment(const std::string& line) {
  const std::size_t first = line.find_first_not_of(' ');
  return first != std::string::npos && line[first] == '!';
}

// The next line of an entry that is not a comment; comments are kept when keep_comments is set.
bool Next_Entry_Line(Block_State& b, std::string& line, bool keep_comments) {
  while (true) {
    if (!Read_Whole_Line(line)) {
      qs::Add_FindFMT_Lines(b.lines_read);
      b.lines_read = 0;
      Set_Reader_Error(" End of file in the symmetry operators of phase " + Int_Text(b.ph, 2));
      return false;
    }
    ++b.lines_read;
    if (!Is_Comment(line)) return true;
    if (keep_comments && !Keep_Line(b, line)) return false;
  }
}

void Count_Entry_Lines(Block_State& b) {
  qs::Add_FindFMT_Lines(b.lines_read);
  b.lines_read = 0;
}

// An operator line refused, at its line: what is wrong with it.
bool Operator_Error(Block_State& b, std::string_view text, std::string_view why) {
  Count_Entry_Lines(b);
  Set_PCR_Error_At(
      100, qs::FindFMT_Line_Number,
      {" Error in symmetry operator: " + std::string(qs::Trim_Right(text)) + ", for phase: " + Int_Text(b.ph, 2),
       std::string(why)});
  sg::Reset_Error_Symmetry();
  return false;
}

bool Operator_Error(Block_State& b, std::string_view text) { return Operator_Error(b, text, sg::Symmetry_Error_Text); }

// A matrix line of the numeric form: nine integers row by row and a real phase.
bool Read_Numeric_Matrix(Mat3i& r, float& phase) {
  return Read_Data_Line("IIIIIIIIIF", r[0][0], r[0][1], r[0][2], r[1][0], r[1][1], r[1][2], r[2][0], r[2][1], r[2][2],
                        phase);
}

// The keyword of an entry line of the text form: its first word, in upper case.
std::string Entry_Keyword(const std::string& line) {
  std::vector<std::string> words(1);
  int n = 0;
  qs::Split_Into_Words(line, words, n);
  return n > 0 ? qs::Make_Upper_Case(std::string(qs::Trim_Right(words[0]))) : std::string();
}

// A matrix line of the text form ("MSYM u,v,w,0.0" or "DSYM ..."), kept for the writer. Its
// keyword is the one of its kind: the writer counts the operators by their SYMM lines, so a
// matrix typed on an operator's line, or an operator on a matrix's, would be written under
// another count than it was read with.
bool Read_Text_Matrix(Block_State& b, Mat3i& r, float& phase, bool keep_comments, std::string_view keyword) {
  std::string line;
  if (!Next_Entry_Line(b, line, keep_comments) || !Keep_Line(b, line)) return false;
  if (Entry_Keyword(line) != keyword)
    return Operator_Error(b, line, " the line of its matrix begins with " + std::string(keyword));
  sg::Parse_Magnetic_Operator_Text(qs::Trim_Right(line), r, phase);
  if (sg::Symmetry_Error_Flag) return Operator_Error(b, line);
  if (!std::isfinite(phase)) return Operator_Error(b, line, " its phase is not a finite number");
  return true;
}

bool Read_Basis_Line(Block_State& b, Basis_Function_Set& set, bool imaginary) {
  Magnetic_Phase_Model& m = *b.m;
  std::string line;
  if (!Next_Entry_Line(b, line, false) || !Keep_Line(b, line)) return false;
  std::vector<float> values(3 * m.N_Bas);
  const std::string numbers = line.size() > 4 ? line.substr(4, 252) : std::string();
  if (sys::Read_List(numbers, values) != 0) {
    Count_Entry_Lines(b);
    Set_Reader_Error(std::string(imaginary ? " Error Reading BASI!" : " Error Reading BASR!") +
                     " ...less Basis Functions than asked. Phase: " + Int_Text(b.ph, 2));
    return false;
  }
  for (int f = 1; f <= m.N_Bas; ++f)
    for (int c = 0; c < 3; ++c) set[f][c] = values[3 * (f - 1) + c];
  return true;
}

Mat3i Scaled(const Mat3i& r, int factor) {
  Mat3i out = r;
  for (auto& row : out)
    for (int& v : row) v *= factor;
  return out;
}

// The moment part of a Shubnikov operator written with u, v, w or mx, my, mz.
bool Moment_Matrix(std::string word, Mat3i& m1) {
  if (word.find('u') == std::string::npos && word.find('U') == std::string::npos) {
    for (char& c : word) {
      if (c == 'm' || c == 'M') c = ' ';
      else if (c == 'x' || c == 'X') c = 'u';
      else if (c == 'y' || c == 'Y') c = 'v';
      else if (c == 'z' || c == 'Z') c = 'w';
    }
    word = std::string(qs::Trim_Right(qs::Remove_Blanks(word)));
  }
  float phase = 0.0f;
  sg::Parse_Magnetic_Operator_Text(word + ",0.0", m1, phase);
  return !sg::Symmetry_Error_Flag;
}

// The time-reversal values of the first n operators: the writer puts 25 to a line and goes on
// on the next lines, the editor 24; each line gives as many values as it holds.
bool Read_Time_Reversal(Block_State& b, int n) {
  Magnetic_Phase_Model& m = *b.m;
  const std::string message = " Error Reading time reversal symbols! ...please provide +1 or -1 for the first " +
                              Int_Text(n, 2) + " symmetry operators";
  int got = 0;
  while (got < n) {
    const int want = std::min(n - got, Time_Reversal_Fields);
    std::array<int, Time_Reversal_Fields> values{};
    std::vector<sys::Format_Target> targets;
    for (int i = 0; i < want; ++i) targets.emplace_back(values[i]);
    if (!Read_Data_Line(std::string(want, 'i'), targets)) {
      if (got == 0 || qs::FindFMT_Error_Code == 100) return false;
      Set_Reader_Error(message, Check_Line_Message());
      return false;
    }
    // A line ending early is continued on the next one.
    const int take = std::min(want, std::max(1, Field_Count(qs::Trim_Right(PCR_Decoder.Line))));
    for (int i = 1; i <= take; ++i) m.Time_Rev[got + i] = values[i - 1];
    got += take;
  }
  for (int i = 1; i <= n; ++i)
    if (m.Time_Rev[i] == 0) {
      Set_Reader_Error(message);
      return false;
    }
  return true;
}

// The entries of a phase's symmetry block to go through and the centring vectors NL that make
// operators equal (kept once), with the phase's first representation row among all phases'.
struct Symmetry_Counts {
  int nl = 1;
  int count = 0;
  int rep_base = 0;
};

// A phase whose group comes from its symbol: the counts from the built group.
bool Prepare_Group_Symmetry(int ph, std::string_view symbol, Symmetry_Counts& c) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  Magnetic_Phase_Model& m = f.Magnetic;
  c.count = m.SpG.Multiplicity;
  m.Laue = sg::Get_Laue_Class_Number(m.SpG.Laue_Class);
  m.Cen = std::max(1, m.SpG.Centre_Code);
  // A group read from a Hall symbol has its lattice letter after the word HALL (and a sign):
  // the letter is the one its record was built with.
  if (m.SpG_Input_Kind == 1) sg::Make_Centring_Vectors(std::string(1, m.SpG.Lattice_Type));
  else sg::Make_Centring_Vectors(symbol);
  if (sg::Symmetry_Error_Flag) {
    Set_Reader_Error(" " + std::string(qs::Trim_Right(sg::Symmetry_Error_Text)) + " in the space group of phase " +
                     Int_Text(ph, 2));
    sg::Reset_Error_Symmetry();
    return false;
  }
  c.nl = sg::Current_Num_Centrings;
  m.Lattice_Factor = static_cast<float>(c.nl * m.Cen);
  m.Lattice_Factor_Sq = (c.nl * m.Cen) * (c.nl * m.Cen);
  sg::Current_Hexagonal_Axes = m.SpG.Hexagonal_Axes;
  return true;
}

// A phase with its operators listed: the header line of the block (Nsym, Cen, Laue and the
// matrix counts) read and checked.
bool Read_Symmetry_Header(int ph, std::string_view symbol, int max_sets, Symmetry_Counts& c) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  Magnetic_Phase_Model& m = f.Magnetic;
  const int a = std::abs(f.Jbt);
  const bool displacement_mode = a == 15;
  const bool matrix_mode = a == 1 || a == 5 || a == 10 || a == 15;
  const bool basis_mode = matrix_mode && f.Isy == Isy_Basis_Functions;
  if (a == 15 && f.Isy == Isy_Basis_Functions) {
    Set_Reader_Error(" Basis functions (Isy = -2) are not available for a modulated phase. Phase: " + Int_Text(ph, 3));
    return false;
  }
  // The counts of the phase's symmetry are refused at their line.
  int count_line = 0;
  if (a == 15) {
    if (!Read_Data_Line("iiiii", m.Nsym, m.Cen, m.Laue, m.DepMat, m.MagMat)) return false;
    count_line = qs::FindFMT_Line_Number;
  } else if (f.Isy == Isy_Basis_Functions) {
    if (!Read_Data_Line("iiiii", m.Nsym, m.Cen, m.Laue, m.Ireps, m.N_Bas)) return false;
    count_line = qs::FindFMT_Line_Number;
    m.MagMat = m.Ireps;
    if (m.N_Bas < 1 || m.N_Bas > Max_Basis_Functions) {
      Set_Reader_Error(" Wrong number of basis functions (N_Bas) in phase " + Int_Text(ph, 2) +
                           " # limited to: " + Int_Text(Max_Basis_Functions, 2),
                       Check_Line_Message(count_line));
      return false;
    }
    // An atom carries nine mixing coefficients: basis functions 10 to 12 would have none.
    if (m.N_Bas > Max_Mixing_Coefficients) {
      Set_Reader_Error(
          " Too many basis functions (N_Bas) in phase " + Int_Text(ph, 2) +
              " for the nine coefficients of an atom # limited to: " + Int_Text(Max_Mixing_Coefficients, 2),
          Check_Line_Message(count_line));
      return false;
    }
    std::vector<sys::Format_Target> targets;
    for (int i = 1; i <= m.N_Bas; ++i) targets.emplace_back(m.Ci_Imag[i]);
    if (!Read_Data_Line("iiiiiiiiiiii", targets)) return false;
  } else {
    if (!Read_Data_Line("iiii", m.Nsym, m.Cen, m.Laue, m.MagMat)) return false;
    count_line = qs::FindFMT_Line_Number;
  }
  if (m.Nsym < 0 || m.Nsym > Max_Operators) {
    Set_Reader_Error(" Wrong number of symmetry operators (Nsym) in phase " + Int_Text(ph, 2) +
                         " # limited to: " + Int_Text(Max_Operators, 3),
                     Check_Line_Message(count_line));
    return false;
  }
  m.Cen = std::max(1, m.Cen);
  if (f.Isy == Isy_Shubnikov) m.MagMat = 1;
  int mm = m.MagMat;
  if (basis_mode) {
    for (int i = 1; i < ph; ++i) c.rep_base += std::abs(PCR_Phases[i].Magnetic.MagMat);
    Irrep_Basis.N_Irreps_Total = c.rep_base + std::abs(mm);
    if (Irrep_Basis.N_Irreps_Total > Max_Irreps) {
      Set_Reader_Error(" Too many irreducible representations. Phase: " + Int_Text(ph, 3),
                       Check_Line_Message(count_line));
      return false;
    }
  }
  if (!matrix_mode) {
    m.MagMat = 0;
    m.DepMat = 0;
    mm = 0;
  } else if (!displacement_mode) {
    m.DepMat = 0;
  }
  if (mm > max_sets) {
    Set_Reader_Error(" Too many magnetic rotation matrices in phase " + Int_Text(ph, 2),
                     Check_Line_Message(count_line));
    return false;
  }
  if (m.DepMat > max_sets) {
    Set_Reader_Error(" Too many atomic shifts rotation matrices in phase " + Int_Text(ph, 2),
                     Check_Line_Message(count_line));
    return false;
  }
  if (!basis_mode && mm < 0) m.MagMat = 0;
  if (m.DepMat < 0) m.DepMat = 0;
  c.count = m.Nsym;
  sg::Make_Centring_Vectors(symbol);
  if (sg::Symmetry_Error_Flag) {
    Set_Reader_Error(" " + std::string(qs::Trim_Right(sg::Symmetry_Error_Text)) + " in the space group of phase " +
                     Int_Text(ph, 2));
    sg::Reset_Error_Symmetry();
    return false;
  }
  c.nl = sg::Current_Num_Centrings;
  if (m.MagMat != 0) {
    m.Lattice_Factor = static_cast<float>(c.nl);
    m.Lattice_Factor_Sq = c.nl * c.nl;
  } else {
    m.Lattice_Factor = static_cast<float>(c.nl * m.Cen);
    m.Lattice_Factor_Sq = (c.nl * m.Cen) * (c.nl * m.Cen);
    c.nl = 1;
  }
  sg::Current_Hexagonal_Axes = m.Laue >= 8 && m.Laue <= 12;
  return true;
}

// Reads the Shubnikov operator j of phase ph's block: its text, rotation r, translation t and
// moment matrix m1, from the words after the line's first: "x,y,z,+1", "x,y,z +1" or
// "x,y,z mx,my,mz". A first line that starts with "gen" sets generators, and once a time
// inversion is read as a number every later one is. False on an error, set for the reader.
bool Read_Shubnikov_Operator(Block_State& b, int ph, int j, std::string& text, Mat3i& r, Vec3f& t, Mat3i& m1,
                             bool& generators, bool& numeric_time_inversion) {
  std::string line;
  if (!Next_Entry_Line(b, line, false) || !Keep_Line(b, line)) return false;
  if (j == 1 && (line.compare(0, 3, "gen") == 0 || line.compare(0, 3, "GEN") == 0)) generators = true;
  std::string body = line;
  if (const std::size_t bang = body.find('!', 1); bang != std::string::npos) body.resize(bang);
  std::vector<std::string> words(10);
  int n_words = 0;
  qs::Split_Into_Words(body, words, n_words);
  if (n_words < 2 || n_words > 4) {
    Count_Entry_Lines(b);
    Set_Reader_Error(" Error in Shubnikov operator: " + std::string(qs::Trim_Right(body)) +
                     ", for phase: " + Int_Text(ph, 2));
    return false;
  }
  const std::string word = std::string(qs::Trim_Right(words[1]));
  if (n_words == 2) {
    const std::size_t comma = word.rfind(',');
    text = word.substr(0, comma == std::string::npos ? word.size() : comma);
    int t_inv = 0;
    if (comma == std::string::npos || sys::Read_List(word.substr(comma + 1), t_inv) != 0) {
      Count_Entry_Lines(b);
      Set_Reader_Error(" Error Reading the time inversion part of the operator: " + word +
                       "  for phase: " + Int_Text(ph, 2));
      return false;
    }
    sg::Parse_Operator_Text(text, 0, r, &t);
    if (sg::Symmetry_Error_Flag) {
      Operator_Error(b, line);
      return false;
    }
    m1 = Scaled(r, quellix::math3d::Determinant_Int3(r) * t_inv);
  } else {
    text = word;
    sg::Parse_Operator_Text(text, 0, r, &t);
    if (sg::Symmetry_Error_Flag) {
      Operator_Error(b, line);
      return false;
    }
    const std::string third = std::string(qs::Trim_Right(words[2]));
    const bool moment_form = third.find_first_of("uU") != std::string::npos || third.find("mx") != std::string::npos ||
                             third.find("MX") != std::string::npos;
    if (!moment_form || numeric_time_inversion) {
      int t_inv = 0;
      if (sys::Read_List(third, t_inv) != 0) {
        Count_Entry_Lines(b);
        Set_Reader_Error(" Error Reading the time inversion part of the operator: " + third +
                         "  for phase: " + Int_Text(ph, 2));
        return false;
      }
      numeric_time_inversion = true;
      m1 = Scaled(r, quellix::math3d::Determinant_Int3(r) * t_inv);
    } else if (!Moment_Matrix(third, m1)) {
      Operator_Error(b, line);
      return false;
    }
  }
  return true;
}

// An operator kept from a block: the number of its rotation among the point operators and its
// translation.
struct Kept_Operator {
  int s;
  Vec3f t;
};

// Whether the operator of rotation s and translation t repeats a kept one shifted by one of the
// nl - 1 centring vectors after the origin.
bool Centring_Copy(const std::vector<Kept_Operator>& kept, int s, const Vec3f& t, int nl,
                   const std::array<Vec3f, sg::Max_Centring_Vectors>& centrings) {
  bool copy = false;
  for (auto it = kept.rbegin(); it != kept.rend() && !copy; ++it) {
    if (it->s != s) continue;
    for (int l = 1; l < nl && !copy; ++l) {
      float d = 0.0f;
      for (int c = 0; c < 3; ++c) {
        float u = it->t[c] + centrings[l][c];
        if (u >= 1.0f) u -= 1.0f;
        d += std::fabs(u - t[c]);
      }
      if (d < 0.0001f) copy = true;
    }
  }
  return copy;
}

}  // namespace

void Read_Symmetry_Block(int ph, std::string_view symbol, int max_matrices) {
  PCR_Phase_Type& f = PCR_Phases[ph];
  Magnetic_Phase_Model& m = f.Magnetic;
  Block_State b;
  b.ph = ph;
  b.m = &m;
  const int a = std::abs(f.Jbt);
  const bool displacement_mode = a == 15;
  const bool matrix_mode = a == 1 || a == 5 || a == 10 || a == 15;
  const bool basis_mode = matrix_mode && f.Isy == Isy_Basis_Functions;
  const int max_sets = std::min(max_matrices, Max_Rotation_Sets);

  // The preparation gives NL centring vectors; operators equal modulo them are kept once.
  Symmetry_Counts counts;
  if (f.Isy == Isy_Symbol ? !Prepare_Group_Symmetry(ph, symbol, counts)
                          : !Read_Symmetry_Header(ph, symbol, max_sets, counts))
    return;
  const int nl = counts.nl, count = counts.count, rep_base = counts.rep_base;
  const std::array<Vec3f, sg::Max_Centring_Vectors> centrings = sg::Current_Centring_Vectors;
  const int first_entry = sg::Current_Hexagonal_Axes ? 25 : 1;
  const int last_entry = sg::Current_Hexagonal_Axes ? 36 : 24;

  std::vector<std::string> op_texts(count);
  std::vector<Kept_Operator> kept;
  kept.reserve(std::min(count, Max_Operators));
  m.Mag_Group_Text.Resize(0);
  bool generators = false;
  bool numeric_time_inversion = false;
  // The matrices, phases and basis functions of the operator being read: they are stored at its
  // number among the kept operators once it is known not to be a centring copy.
  quellix::Slots<Mat3i, Max_Rotation_Sets> mag{}, dep{};
  quellix::Slots<float, Max_Rotation_Sets> mag_phase{}, dep_phase{};
  quellix::Slots<Basis_Function_Set, Max_Irreps> bas_real{}, bas_imag{};

  for (int j = 1; j <= count; ++j) {
    Mat3i r{};
    Vec3f t{};
    std::string& text = op_texts[j - 1];
    if (f.Isy == Isy_Symbol) {
      r = m.SpG.Operators[j - 1].Rotation;
      t = m.SpG.Operators[j - 1].Translation;
    } else if (f.Isy == Isy_Operators) {
      if (!Read_Data_Line("iiifiiifiiif", r[0][0], r[0][1], r[0][2], t[0], r[1][0], r[1][1], r[1][2], t[1], r[2][0],
                          r[2][1], r[2][2], t[2]))
        return;
      text = sg::Format_Operator_Text(r, t);
      if (displacement_mode)
        for (int k = 1; k <= m.DepMat; ++k)
          if (!Read_Numeric_Matrix(dep[k], dep_phase[k])) return;
      if (matrix_mode)
        for (int k = 1; k <= m.MagMat; ++k)
          if (!Read_Numeric_Matrix(mag[k], mag_phase[k])) return;
    } else if (f.Isy == Isy_Shubnikov) {
      Mat3i m1{};
      if (!Read_Shubnikov_Operator(b, ph, j, text, r, t, m1, generators, numeric_time_inversion)) return;
      mag[1] = m1;
      mag_phase[1] = 0.0f;
      Count_Entry_Lines(b);
    } else {
      std::string line;
      if (!Next_Entry_Line(b, line, false) || !Keep_Line(b, line)) return;
      if (j == 1 && (line.compare(0, 3, "gen") == 0 || line.compare(0, 3, "GEN") == 0)) generators = true;
      if (const std::string key = Entry_Keyword(line); key != "SYMM" && key.rfind("GEN", 0) != 0)
        return void(Operator_Error(b, line, " an operator line begins with SYMM (GEN for a generator)"));
      text = Cut(line.substr(5), 80);
      sg::Parse_Operator_Text(line, 5, r, &t);
      if (sg::Symmetry_Error_Flag) return void(Operator_Error(b, line));
      if (basis_mode) {
        for (int rep = 1; rep <= std::abs(m.Ireps); ++rep) {
          if (!Read_Basis_Line(b, bas_real[rep], false)) return;
          if (m.Ireps < 0 && !Read_Basis_Line(b, bas_imag[rep], true)) return;
        }
      } else {
        if (displacement_mode)
          for (int k = 1; k <= m.DepMat; ++k)
            if (!Read_Text_Matrix(b, dep[k], dep_phase[k], true, "DSYM")) return;
        if (matrix_mode)
          for (int k = 1; k <= m.MagMat; ++k)
            if (!Read_Text_Matrix(b, mag[k], mag_phase[k], false, "MSYM")) return;
      }
      Count_Entry_Lines(b);
    }

    int s = 0;
    sg::Search_Point_Operator(r, first_entry, last_entry, s);
    if (sg::Symmetry_Error_Flag) {
      Set_Reader_Error(" Error in symmetry operator: " + text + ", for phase: " + Int_Text(ph, 2),
                       sg::Symmetry_Error_Text);
      sg::Reset_Error_Symmetry();
      return;
    }
    const bool copy = j > 1 && nl > 1 && Centring_Copy(kept, s, t, nl, centrings);
    if (copy && f.Isy != Isy_Shubnikov) continue;
    if (static_cast<int>(kept.size()) >= Max_Operators) {
      Write_Screen_Message(" Warning!!, symmetry op. are possibly wrong!");
      Write_Screen_Message(" Please, supply your own symmetry operators");
      continue;
    }
    kept.push_back({s, t});
    const int slot = static_cast<int>(kept.size());
    if (displacement_mode)
      for (int k = 1; k <= m.DepMat; ++k) {
        sg::Search_Point_Operator(dep[k], 1, 36, m.DepMat_Index(k, slot));
        m.DepMat_Phase(k, slot) = dep_phase[k];
      }
    if (basis_mode) {
      for (int rep = 1; rep <= std::abs(m.Ireps); ++rep) {
        Irrep_Basis.Bas_Real(rep_base + rep, slot) = bas_real[rep];
        if (m.Ireps < 0) Irrep_Basis.Bas_Imag(rep_base + rep, slot) = bas_imag[rep];
      }
    } else if (matrix_mode) {
      for (int k = 1; k <= m.MagMat; ++k) {
        m.MagMat_Phase(k, slot) = mag_phase[k];
        sg::Search_Point_Operator(mag[k], 1, 36, m.MagMat_Index(k, slot));
        if (sg::Symmetry_Error_Flag) {
          Write_Screen_Message(sg::Symmetry_Error_Text);
          sg::Reset_Error_Symmetry();
        }
      }
    }
    if (sg::Symmetry_Error_Flag) sg::Reset_Error_Symmetry();
  }

  if (f.Isy != Isy_Symbol) {
    sg::Reset_Error_Symmetry();
    sg::Set_SpaceGroup(symbol, m.SpG, &op_texts, count, generators ? "GEN" : "FIX");
    m.Sym_Fixed = !generators;
    if (sg::Symmetry_Error_Flag) {
      Set_Reader_Error(" The symmetry operators of phase " + Int_Text(ph, 2) + " do not make a space group:",
                       sg::Symmetry_Error_Text);
      sg::Reset_Error_Symmetry();
      return;
    }
  }
  m.N_Mag_Group_Text = static_cast<int>(m.Mag_Group_Text.size()) - 1;

  int n = 0;
  for (const Kept_Operator& k : kept) {
    if (f.Isy == Isy_Symbol && m.SpG.Centre_Code == 2 && k.s < 0) continue;
    ++n;
    m.Sym_Index[n] = k.s;
    m.Sym_Trans[n] = k.t;
  }
  m.Nsym = n;

  if (f.Isy == Isy_Symbol && (a == 10 || a == 15) && m.Mag_Below == 1) {
    m.MagMat = 1;
    const int values = m.Nsym + (m.Cen != 1 ? 1 : 0);
    if (!Read_Time_Reversal(b, values)) return;
    m.Time_Reversal_Given = true;
    for (int i = 1; i <= m.Nsym; ++i) {
      m.MagMat_Index(1, i) = m.Time_Rev[i] * std::abs(m.Sym_Index[i]);
      m.MagMat_Phase(1, i) = 0.0f;
    }
    // A centre carrying time reversal doubles the list with the negated matrices.
    if (m.Cen != 1 && m.Time_Rev[values] == -1 && 2 * m.Nsym <= Max_Operators) {
      for (int i = m.Nsym + 1; i <= 2 * m.Nsym; ++i) {
        m.MagMat_Index(1, i) = -m.MagMat_Index(1, i - m.Nsym);
        m.MagMat_Phase(1, i) = 0.0f;
      }
    }
  }
}

void Copy_Magnetic_Group_Record(const mg::Magnetic_Space_Group_Type& mag_group, sg::Spg_Type& spg) {
  sg::Reset_Spg(spg);
  spg.Group_Number = mag_group.Parent_Number;
  spg.HM_Symbol = Cut(mag_group.Parent_Symbol, 20);
  spg.Hall_Symbol.clear();
  spg.Gen_Hall_Symbol.clear();
  spg.Crystal_System = Cut(mag_group.Crystal_System, 12);
  spg.Setting_Type = Cut(mag_group.Trn_From_Parent, 90);
  spg.Lattice_Symbol = Cut(mag_group.BNS_Symbol, 2);
  spg.Lattice_Type = spg.Lattice_Symbol.empty() ? ' ' : spg.Lattice_Symbol[0];
  spg.Num_Centrings = mag_group.Num_Lat + mag_group.Num_ALat;
  spg.Centring_Vectors.clear();
  spg.Centring_Vectors.insert(spg.Centring_Vectors.end(), mag_group.Latt.begin(), mag_group.Latt.end());
  spg.Centring_Vectors.insert(spg.Centring_Vectors.end(), mag_group.Anti_Latt.begin(), mag_group.Anti_Latt.end());
  spg.Centring_Vectors.resize(std::max(spg.Num_Centrings, 0));
  spg.Centring_Text = Cut(mag_group.BNS_Symbol, 51);
  spg.Centre_Text = Cut(mag_group.Centre_Text, 80);
  spg.Centre_Code = mag_group.Centred;
  spg.Centre_Coord = mag_group.Centre_Coord;
  spg.Num_Reduced_Ops = mag_group.Num_Ops;
  spg.Multiplicity = mag_group.Multip;
  spg.Operators = mag_group.Symop;
  spg.Operators.resize(std::max(mag_group.Multip, 0));
  spg.Operator_Texts.clear();
  for (const std::string& text : mag_group.Symop_Symb) spg.Operator_Texts.push_back(Cut(text, 40));
  spg.Operator_Texts.resize(std::max(mag_group.Multip, 0));
}

}  // namespace tarnvale
