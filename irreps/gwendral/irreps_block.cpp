// The irreps block from the database of physically irreducible representations, and its
// console dialogue.
#include "irreps_block.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <istream>
#include <ostream>

#include "math/comparisons.h"
#include "pir_database.h"
#include "reflections/propagation_vector.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/one_based.h"
#include "system/checked_files.h"

namespace gwendral {

namespace sy = quellix::system;
namespace st = quellix::strings;

// Blanks split the symbol into parts, and each part gets at most one '_' between its first two
// neighbouring digits from 1 to 6, so "P 21/c" gives "P2_1/c" and "P 21 21 21" gives "P2_12_12_1".
// The blanks matter: "P 3 2 1" gives "P321", but "P321" in one piece gives "P3_21".
std::string Compact_SG_Symbol(std::string_view symbol) {
  const std::string_view text = st::Trim_Right(symbol);
  std::string out;
  std::size_t start = 0;
  // An empty text still makes one pass with an empty part, then start exceeds the size and the
  // loop ends. Repeated blanks give empty parts that add nothing.
  while (start <= text.size()) {
    std::size_t end = text.find(' ', start);
    if (end == std::string_view::npos) end = text.size();
    std::string part(text.substr(start, end - start));
    // Written as i + 1 < size because size - 1 would wrap around for an empty part.
    for (std::size_t i = 0; i + 1 < part.size(); ++i) {
      if (part[i] >= '1' && part[i] <= '6' && part[i + 1] >= '1' && part[i + 1] <= '6') {
        part.insert(part.begin() + static_cast<std::ptrdiff_t>(i) + 1, '_');
        break;
      }
    }
    out += part;
    start = end + 1;
  }
  std::string compact = st::Remove_Blanks(out);
  compact.resize(st::Len_Trim(compact));
  return compact;
}

// A number in the text wins; otherwise, or when it reads as 0, the compacted symbol is looked up
// in the table, and 0 means no match. A number is returned without a range check, so 500 comes
// back as 500 and Find_Group has to reject it.
int PIR_SG_Number(std::string_view text) {
  int number = 0;
  std::string copy(text);
  if (sy::Read_List(copy, number) != 0) number = 0;
  if (number == 0) {
    const std::string compact = Compact_SG_Symbol(text);
    for (int n = 1; n <= 230; ++n)
      if (PIR_SG_Table[n].Symbol == compact) return n;
  }
  return number;
}

namespace {

// Tables of the last block: accepted records with their dimensions, operator texts and the
// matrices (accepted irrep, operator) of the irreps, d x d each.
struct Block_Tables {
  // Parallel lists with one entry per accepted record. They count from 0, whereas Matrices counts
  // irreps and operators from 1, hence the o - 1 in the code below.
  std::vector<int> Records, Dimensions;
  quellix::Slots<std::string, PIR_Max_Ops> Op_Text;
  quellix::Table2<std::vector<float>> Matrices;  // (m, o): operator m of accepted record o
  std::vector<PIR_Parameters> K_First_Arm;
  // Star size and whether -k is equivalent to k, both taken from the group of k. Accept_Records
  // sets them, and Header_Line derives the divisor of the extended little group from them.
  int Star = 0;
  bool Minus_K = false;
};

// The label followed by the values through one descriptor ("i3", "f10.5"), all on one line
// (the format engine repeats a descriptor at most 1000 times, so the values go in chunks).
template <class T>
std::string Values_Line(const std::string& label, const std::vector<T>& values, std::string_view edit) {
  std::string line = label;
  std::vector<T> chunk;
  const std::string format = "(1000" + std::string(edit) + ")";
  // A 48 x 48 matrix has 2304 values and goes out as chunks of 1000, 1000 and 304, joined without
  // a break. With no values the line is the label alone.
  for (std::size_t i = 0; i < values.size(); i += 1000) {
    chunk.assign(values.begin() + static_cast<std::ptrdiff_t>(i),
                 values.begin() + static_cast<std::ptrdiff_t>(std::min(values.size(), i + 1000)));
    line += sy::Write_Format(format, chunk);
  }
  return line;
}

// The constant false lets a caller set the error and leave in one statement, return
// Block_Error(...).
bool Block_Error(std::string message) {
  PIR_Error_Flag = true;
  PIR_Error_Message = std::move(message);
  return false;
}

// Steps shared with the console dialogue: the group of k and the records accepted for k.
bool Accept_Records(int number, const quellix::spacegroups::Spg_Type& group, const quellix::Vec3f& k,
                    Block_Tables& tables) {
  quellix::reflections::Group_K_Type gk;
  quellix::reflections::Set_Group_K(k, group, gk);
  tables.Star = gk.Nk;
  tables.Minus_K = gk.K_Equiv_Minus_K;
  tables.Records.clear();
  tables.Dimensions.clear();
  tables.K_First_Arm.clear();
  // The components of k serve as the free parameters of each record. A record fits when its first
  // arm, evaluated at them, gives k back.
  const PIR_Parameters p = {k[0], k[1], k[2]};
  for (int i = PIR_SG_Table[number].First_Record; i <= PIR_SG_Table[number].Last_Record; ++i) {
    if (PIR_Database.K_Count[i] < 1) continue;
    const auto kr = PIR_Arm_K_Vector(i, 1, p, true);
    const double distance = std::fabs(kr[0] - k[0]) + std::fabs(kr[1] - k[1]) + std::fabs(kr[2] - k[2]);
    // The distance alone is not enough: a record whose first arm is simply its three parameters
    // reproduces every k, special points included. Comparing the star sizes rejects it where k has
    // fewer arms. The 0.001 bounds the sum of the three differences, not each one.
    if (PIR_Database.Star_Size[i] == tables.Star && distance <= static_cast<double>(0.001f)) {
      tables.Records.push_back(i);
      tables.Dimensions.push_back(PIR_Database.Dimension[i]);
      tables.K_First_Arm.push_back(kr);
    }
  }
  // No match returns false without setting the error flag, so callers can tell an empty result
  // from a failure.
  return !tables.Records.empty();
}

// Operator texts and matrices of every accepted record (step before the block is written).
bool Fill_Matrices(Block_Tables& tables, int first_ops) {
  const int count = static_cast<int>(tables.Records.size());
  // The limit is the repeat count of 48I3 in Header_Line. The header text is built before this
  // test, but callers add it to their lines only after this function succeeds.
  if (count > 48) return Block_Error("More than 48 irreps of the database match the propagation vector");
  tables.Op_Text.Fill(std::string());
  tables.Matrices.Resize(PIR_Max_Ops, count);
  std::vector<double> matrix;
  for (int o = 1; o <= count; ++o) {
    const int i = tables.Records[o - 1];
    const int d = PIR_Database.Dimension[i];
    // The header states one operator count and each operator gets one line per irrep, so every
    // record must have the same number of operators.
    if (PIR_Database.Op_Count[i] != first_ops)
      return Block_Error("The records of the group in the database list different operators");
    matrix.assign(static_cast<std::size_t>(d) * d, 0.0);
    for (int m = 1; m <= first_ops; ++m) {
      PIR_Op_Matrix op{};
      pir_data_unpack_operatormatrix(i, m, op);
      if (PIR_Error_Flag) return false;
      quellix::Mat3i r{};
      quellix::Vec3f t{};
      for (int a = 0; a < 3; ++a) {
        // op holds integers over the common denominator op[3][3]. With a denominator of 2, a
        // rotation entry 2 becomes 1 and a translation entry 1 becomes 0.5; the translation is
        // divided as float because integer division would drop the fraction.
        for (int b = 0; b < 3; ++b) r[a][b] = op[a][b] / op[3][3];
        t[a] = static_cast<float>(op[a][3]) / static_cast<float>(op[3][3]);
      }
      tables.Op_Text[m] = quellix::spacegroups::Format_Operator_Text(r, t);
      // Takes op as unpacked, still with its denominator, and the first arm stored by
      // Accept_Records as the parameters.
      pir_data_get_irmatrix(i, tables.K_First_Arm[o - 1], op, matrix.data(), d);
      if (PIR_Error_Flag) return false;
      auto& stored = tables.Matrices(m, o);
      // Narrows the doubles to float and keeps the order row * d + column, which Operator_Lines
      // relies on.
      stored.assign(matrix.begin(), matrix.end());
    }
  }
  return true;
}

// The keyword line and its dimensions; false when the extended little group has no divisor.
bool Header_Line(const Block_Tables& tables, bool extended, int first_ops, std::vector<int>& written_dims,
                 std::string& line) {
  // A copy, since tables.Dimensions must keep the full dimension as the row length of the stored
  // matrices.
  written_dims = tables.Dimensions;
  if (extended) {
    // When -k is not equivalent to k, only half of the star counts. For a star of 4 and dimension
    // 8, the written dimension is 8 / 4 = 2 if -k is equivalent and 8 / 2 = 4 if not. A star of 1
    // in the second case gives 0, which must be caught before the division.
    const int divisor = tables.Minus_K ? tables.Star : tables.Star / 2;
    if (divisor == 0)
      return Block_Error(
          "The extended little group is not defined for a star of one arm whose -k is not equivalent to k");
    for (int& d : written_dims) d /= divisor;
  }
  line = sy::Write_Format("(A,2I4,48I3)", extended ? "EXTENDED_LITTLE_GROUP " : "FULL_GROUP_IR ", first_ops,
                          static_cast<int>(tables.Records.size()), written_dims);
  return true;
}

// Writes operator by operator: one SG_SYMM line, then one matrix line per irrep in record order.
// It needs the tables from Fill_Matrices and the dimensions from Header_Line.
void Operator_Lines(const Block_Tables& tables, const std::vector<int>& written_dims, int first_ops,
                    std::vector<std::string>& lines) {
  std::vector<int> ints;
  std::vector<float> reals;
  for (int m = 1; m <= first_ops; ++m) {
    lines.push_back("SG_SYMM: " + std::string(st::Trim_Right(tables.Op_Text[m])));
    for (std::size_t o = 1; o <= tables.Records.size(); ++o) {
      const int i = tables.Records[o - 1];
      // I2 pads a single digit with a blank, so blanks are removed from the whole head; the two
      // blanks before the values are added afterwards.
      const std::string head = st::Remove_Blanks(
          sy::Write_Format("(A,I2,A)", "IRREPR#", static_cast<int>(o), " (" + PIR_Database.Irrep_Label[i] + "):"));
      const std::string label = std::string(st::Trim_Right(head)) + "  ";
      const auto& matrix = tables.Matrices(m, static_cast<int>(o));
      // d is the row length in storage and e the size written. For the full irreps they are equal;
      // for the extended little group only the leading e x e corner goes out, so d = 4 and e = 2
      // pick elements 0, 1, 4 and 5.
      const int d = tables.Dimensions[o - 1];
      const int e = written_dims[o - 1];
      bool integral = true;
      // Tests the whole d x d matrix, not just the corner written, so one fractional element
      // anywhere switches the line to f10.5.
      for (float v : matrix) integral = integral && quellix::math::Is_Integer(v);
      if (integral) {
        ints.clear();
        // Rounds because a plain cast would turn a value just below 1 into 0.
        for (int r = 0; r < e; ++r)
          for (int c = 0; c < e; ++c) ints.push_back(static_cast<int>(std::lround(matrix[r * d + c])));
        lines.push_back(Values_Line(label, ints, "i3"));
      } else {
        reals.clear();
        for (int r = 0; r < e; ++r)
          for (int c = 0; c < e; ++c) reals.push_back(matrix[r * d + c]);
        lines.push_back(Values_Line(label, reals, "f10.5"));
      }
    }
  }
}

// The group number of a text and the group Set_SpaceGroup builds from it; 0 with an error when
// the two disagree.
int Find_Group(std::string_view spg_text, quellix::spacegroups::Spg_Type& group) {
  const int number = PIR_SG_Number(spg_text);
  // Returns 0 without an error for a text that names no group. The callers tell this from the
  // mismatch below by PIR_Error_Flag, so they reset that flag before calling.
  if (number < 1 || number > 230) return 0;
  quellix::spacegroups::Set_SpaceGroup(st::Trim_Right(spg_text), group);
  if (quellix::spacegroups::Symmetry_Error_Flag || group.Group_Number != number) {
    Block_Error("The space group " + std::string(st::Trim_Right(spg_text)) + " is not group " + std::to_string(number) +
                " (" + std::string(PIR_SG_Table[number].Symbol) + ") of the database");
    return 0;
  }
  return number;
}

}  // namespace

// Lines are appended only after every check has passed, so on an early return the caller's list is
// unchanged and written is false. PIR_Error_Flag then separates a failure from a block that was
// merely left out. Only the presence of option counts, not its text.
void Write_Irreps_Block(std::vector<std::string>& lines, std::string_view directory, std::string_view spg_text,
                        const quellix::Vec3f& k, bool& loaded, bool& written, std::optional<std::string_view> option) {
  Reset_PIR_Error();
  written = false;
  // The caller keeps loaded between calls, so the database is read once. After a failed read it
  // stays false and the next call tries again.
  if (!loaded) {
    Read_PIR_Data(directory);
    if (PIR_Error_Flag) return;
    loaded = true;
  }
  if (st::Len_Trim(spg_text) == 0) return;
  quellix::spacegroups::Spg_Type group;
  const int number = Find_Group(spg_text, group);
  if (number == 0) return;
  Block_Tables tables;
  if (!Accept_Records(number, group, k, tables)) return;
  const int first_ops = PIR_Database.Op_Count[PIR_SG_Table[number].First_Record];
  // Op_Text and Matrices have room for PIR_Max_Ops operators; a group with more gets no block and
  // no error.
  if (first_ops > PIR_Max_Ops) return;
  std::vector<int> written_dims;
  std::string header;
  if (!Header_Line(tables, option.has_value(), first_ops, written_dims, header)) return;
  if (!Fill_Matrices(tables, first_ops)) return;
  lines.push_back("! Put the number of operators, irreps and dimensions of each irrep   " +
                  std::string(st::Trim_Right(spg_text)));
  lines.push_back(header);
  Operator_Lines(tables, written_dims, first_ops, lines);
  written = true;
}

namespace {

// The irreps of the group's records, each with its dimension and the k vector of its first arm
// at a trial point of its parameters.
void List_Group_Irreps(int number, std::ostream& screen) {
  // Three different values, so that in the printed k vectors a free coordinate can be told from a
  // fixed one such as 0.5, and one parameter from another.
  const PIR_Parameters trial = {0.123f, 0.456f, 0.321f};
  int running = 0;
  for (int i = PIR_SG_Table[number].First_Record; i <= PIR_SG_Table[number].Last_Record; ++i) {
    if (PIR_Database.K_Count[i] < 1) continue;
    const auto kr = PIR_Arm_K_Vector(i, 1, trial, true);
    // running counts only the records printed, so it differs from the database index i.
    screen << sy::Write_Format("(A,I5,A,I2,A,3F8.4)", " Irrep#", ++running,
                               ": " + PIR_Database.Irrep_Label[i] + " Dimension: ", PIR_Database.Dimension[i],
                               " k-vector: ", kr[0], kr[1], kr[2])
           << '\n';
  }
}

// The propagation vector and whether the irreps of the extended little group are asked for;
// false, with the message, when the vector cannot be read.
bool Ask_K_And_Irreps(std::istream& input, std::ostream& screen, quellix::Vec3f& k, bool& extended) {
  screen << " => Enter the propagation vector: " << std::flush;
  std::string kline;
  if (!std::getline(input, kline) || sy::Read_List(kline, k[0], k[1], k[2]) != 0) {
    screen << " => Error reading the propagation vector\n";
    return false;
  }
  // A '/' ends the numbers in free format: "0 0 1/2" was the vector 0 0 1.
  if (sy::Slash_Hides_Values(kline)) {
    screen << " => Error reading the propagation vector: a '/' ends its numbers: " << kline << '\n';
    return false;
  }
  // NaN or an infinity matched no irrep of the database: the group's block was left out with
  // status 0.
  if (!std::isfinite(k[0]) || !std::isfinite(k[1]) || !std::isfinite(k[2])) {
    screen << " => Error reading the propagation vector: its numbers must be finite: " << kline << '\n';
    return false;
  }
  screen << " => Extended Little Group (ELG) or Full Irreps (FI): " << std::flush;
  std::string choice;
  std::getline(input, choice);
  // Three characters are enough and drop a trailing carriage return. Anything but "ELG" or "elg"
  // selects the full irreps, as does an empty line or the end of the input.
  choice = choice.substr(0, 3);
  extended = choice == "ELG" || choice == "elg";
  return true;
}

// The star of k, then for each irrep of the block the point-operator matrix P(R) and the matrix
// D(g) of every operator.
void List_Block_Matrices(const Block_Tables& tables, const quellix::Vec3f& k, int first_ops, std::ostream& screen) {
  std::vector<double> point(PIR_Max_Dim * PIR_Max_Dim);
  std::vector<double> values;
  for (std::size_t o = 1; o <= tables.Records.size(); ++o) {
    const int i = tables.Records[o - 1];
    const int d = PIR_Database.Dimension[i];
    // The arms are printed once, from the first accepted record, with the components of k as
    // parameters.
    if (o == 1) {
      screen << " => Star of +/-K : \n";
      const PIR_Parameters p = {k[0], k[1], k[2]};
      for (int j = 1; j <= PIR_Database.K_Count[i]; ++j) {
        const auto kj = PIR_Arm_K_Vector(i, j, p, true);
        screen << sy::Write_Format("(A,I2,A,3F8.4)", "    k", j, ": ", kj[0], kj[1], kj[2]) << '\n';
      }
    }
    screen << " =>  Irrep(" << PIR_Database.Irrep_Label[i] << ")\n";
    for (int m = 1; m <= first_ops; ++m) {
      irr_data_unpack_irmatrix_pointoperator(i, m, point.data(), PIR_Max_Dim);
      screen << sy::Write_Format("(I3,A)", m, "  " + tables.Op_Text[m]) << '\n';
      values.clear();
      // point has rows of PIR_Max_Dim whatever d is. The values go out column by column: for d = 2
      // the order is (0,0), (1,0), (0,1), (1,1).
      for (int c = 0; c < d; ++c)
        for (int r = 0; r < d; ++r) values.push_back(point[r * PIR_Max_Dim + c]);
      screen << Values_Line("        P(R)-matrix:", values, "F10.5") << '\n';
      const auto& matrix = tables.Matrices(m, static_cast<int>(o));
      values.assign(matrix.begin(), matrix.end());
      screen << Values_Line("  D(g={R|v})-matrix:", values, "F10.5") << '\n';
    }
  }
}

}  // namespace

// Returns 0 when the dialogue ends on a blank line, the end of the input or a text that names no
// group, and 1 after an error.
int Irreps_Block_Console(std::istream& input, std::ostream& screen) {
  const char* suite = std::getenv("TARNVALE");
  std::string directory = suite ? std::string(suite) : std::string();
  directory = std::string(st::Trim_Right(directory)) + "/";
  Read_PIR_Data(directory);
  if (PIR_Error_Flag) {
    screen << ' ' << PIR_Error_Message << '\n';
    return 1;
  }
  // Opened only after the database has been read, so a failed read leaves an existing file as it
  // was.
  quellix::system::Checked_Ofstream file("smb_file.smb", std::ios::trunc);
  std::vector<std::string> lines;
  // Writes out and empties the collected lines, so what was finished before a later error return
  // is already in the file.
  const auto flush = [&]() {
    for (const auto& l : lines) file << l << '\n';
    file.flush();
    lines.clear();
  };
  for (;;) {
    screen << " => Enter the space Group (HM-symbol or number): " << std::flush;
    std::string answer;
    if (!std::getline(input, answer)) break;
    // Without this, an empty line ending in CR LF might not count as blank and end the dialogue.
    if (!answer.empty() && answer.back() == '\r') answer.pop_back();
    answer = answer.substr(0, 20);
    if (st::Len_Trim(answer) == 0) break;
    quellix::spacegroups::Spg_Type group;
    Reset_PIR_Error();
    const int number = Find_Group(answer, group);
    if (number == 0) {
      if (PIR_Error_Flag) {
        screen << ' ' << PIR_Error_Message << '\n';
        return 1;
      }
      break;
    }
    const std::string title = "  SPACE GROUP SYMBOL: " + std::string(PIR_SG_Table[number].Symbol);
    screen << title << '\n';
    lines.push_back(title);
    flush();
    List_Group_Irreps(number, screen);
    quellix::Vec3f k{};
    bool extended = false;
    if (!Ask_K_And_Irreps(input, screen, k, extended)) return 1;
    Block_Tables tables;
    // With no matching irrep the title stays in the file without a block, and the dialogue asks
    // for the next group.
    if (!Accept_Records(number, group, k, tables)) continue;
    const int first_ops = PIR_Database.Op_Count[PIR_SG_Table[number].First_Record];
    std::vector<int> written_dims;
    std::string header;
    // The order counts: Header_Line fails before any matrix is computed, and either failure leaves
    // its message in PIR_Error_Message.
    if (!Header_Line(tables, extended, first_ops, written_dims, header) || !Fill_Matrices(tables, first_ops)) {
      screen << ' ' << PIR_Error_Message << '\n';
      return 1;
    }
    lines.push_back("! Put the number of operators, irreps and dimensions of each irrep   " +
                    std::string(st::Trim_Right(answer)));
    lines.push_back(header);
    flush();
    List_Block_Matrices(tables, k, first_ops, screen);
    Operator_Lines(tables, written_dims, first_ops, lines);
    flush();
  }
  return 0;
}

}  // namespace gwendral
