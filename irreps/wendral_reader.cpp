// Wendral's input file: keyword lines, irreps blocks and the propagation vector.
#include <algorithm>
#include <cmath>
#include <iostream>

#include "math/math_state.h"
#include "sgtables/generator_table.h"
#include "spacegroups/operator_text.h"
#include "spacegroups/set_spacegroup.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "little_group.h"
#include "wendral.h"

namespace wendral {

namespace sys = quellix::system;

namespace {

// Turns the input file into the run's shared State, writing what it understood to the listing as
// it goes. Read_Input_File loads the whole file into memory and then takes the lines in order, so
// the sequence of keywords matters: the space group must come before KVEC, an irreps block has
// effect only before KVEC, and ATOM or SUBL lines need KVEC first. Process_Kvec is the turning
// point, where the irreps are listed or calculated, brought to standard form and followed by the
// group of k. Input errors leave through Stop_With as a thrown Run_Stop, which the main routine
// turns into the exit status.
void Listing(std::string_view line) { sys::Write_Record(Listing_Unit, line); }

// A message on the console and in the listing, then the end of the run with status 1.
[[noreturn]] void Stop_With(std::string_view message) {
  // The listing is written without asking whether its unit is open, so this may be called only
  // once the main routine has opened it. The throw unwinds to that routine, which closes the
  // units.
  std::cout << message << '\n';
  Listing(message);
  throw Run_Stop{1};
}

// The text after the keyword (the first word) of an adjusted line, left-adjusted.
std::string After_Keyword(std::string_view line) {
  // The line must be left-adjusted, or the first blank would stand before the keyword. A line of
  // one word gives an empty string.
  const auto blank = line.find(' ');
  if (blank == std::string_view::npos) return {};
  return std::string(quellix::strings::Trim_Blanks(line.substr(blank)));
}

// Columns from `column` (1-based) on; empty when the line is shorter.
std::string_view From_Column(std::string_view line, std::size_t column) {
  // The view points into the caller's line and must not outlive it. Column 6 of "KVEC 0 0 0" is
  // index 5, the first number; a line of five characters or fewer gives an empty view.
  return column - 1 < line.size() ? line.substr(column - 1) : std::string_view{};
}

void Banner() {
  Listing("  ");
  Listing("");
  Listing("   +++++++++++++++++++++++++++++++++++++++++++++++++++++");
  Listing("   +++ PROGRAM:Wendral (Version 5.00, July 2016)    +++");
  Listing("   +++ Tarnvale suite: representation analysis      +++");
  Listing("   +++++++++++++++++++++++++++++++++++++++++++++++++++++");
  Listing("");
  Listing("    The irreducible representations of the little group of k are calculated");
  Listing("    by the method of Zak: J. Zak, Phys. Rev. 123, 1230 (1960), and");
  Listing("    J. Zak, A. Casher, M. Gluck and Y. Gur, The irreducible representations");
  Listing("    of space groups (Benjamin, New York, 1969); the basis functions follow");
  Listing("    from projection operators (E. F. Bertaut, Acta Cryst. A24, 217 (1968)).");
  Listing(" ");
}

// Reads an irreps block whose header is lines[j]; returns the index of its last line.
std::size_t Read_Irreps_Block(const std::vector<std::string>& lines, std::size_t j, const std::string& keyword) {
  auto& s = State;
  s.Irreps_Read = true;
  // LITTLE_GROUP sets neither flag, and Process_Kvec then lists the block as representations of
  // Gk.
  if (keyword == "FULL_GROUP_IR") s.Full_Group_Irreps = true;
  if (keyword == "EXTENDED_LITTLE_GROUP") s.Extended_Group_Irreps = true;
  const std::string header = After_Keyword(lines[j]);
  int nops = 0, nirr = 0;
  // A '/' ends the numbers in free format: "1/2" was one operator.
  if (sys::Slash_Hides_Values(header))
    Stop_With(" => Error reading the irreps block header: a '/' ends its numbers: " +
              std::string(quellix::strings::Trim_Blanks(lines[j])));
  // The header is read twice: first the two counts alone, because the number of dimensions that
  // follow is known only from nirr, then the whole list into header_values.
  if (sys::Read_List(header, nops, nirr) != 0)
    Stop_With(" => Error reading the irreps block header: " + std::string(quellix::strings::Trim_Blanks(lines[j])));
  if (nops > Max_Ops) Stop_With(" => Too many operators in the irreps block (at most 48): " + std::to_string(nops));
  if (nirr > Max_Irreps) Stop_With(" => Too many irreps in the irreps block (at most 24): " + std::to_string(nirr));
  // A negative count must be refused before it is used in the size of header_values.
  if (nirr < 0)
    Stop_With(" => Error reading the irreps block header: " + std::string(quellix::strings::Trim_Blanks(lines[j])));
  std::vector<int> header_values(2 + nirr, 0);
  if (sys::Read_List(header, header_values) != 0)
    Stop_With(" => Error reading the irreps block header: " + std::string(quellix::strings::Trim_Blanks(lines[j])));
  s.Num_Ops = nops;
  s.Num_Irreps = nirr;
  for (int y = 1; y <= nirr; ++y) {
    // Entries 0 and 1 hold the two counts, so irrep y has its dimension at 1 + y. The header "4 3
    // 1 1 -2" gives irrep 3 the entry 4, which is -2.
    const int d = header_values[1 + y];
    if (d == 0)
      Stop_With(" => An irrep of dimension 0 in the irreps block: " +
                std::string(quellix::strings::Trim_Blanks(lines[j])));
    if (std::abs(d) > Max_Irrep_Dim) {
      Stop_With(" => Irrep dimension above the limit of 48 in the irreps block: " + std::to_string(d));
    }
    // The sign is stored with the dimension: a negative value means that each amplitude line of
    // this irrep is followed by a line of phases. It is dropped only after the last operator.
    s.Irrep_Dim[y] = d;
  }
  // Without operators there are no matrices to read. The block still counts as read, so a
  // following KVEC line ends the run.
  if (nops < 1) return j;
  std::size_t next = j;
  auto take_line = [&]() -> const std::string& {
    // The index is advanced before it is used, so the first call gives the line after the header.
    // The reference stays valid because the lines are not changed while the block is read.
    if (++next >= lines.size())
      Stop_With(" => The irreps block ends before its last operator: " +
                std::string(quellix::strings::Trim_Blanks(lines[j])));
    return lines[next];
  };
  std::vector<float> values;
  for (int x = 1; x <= nops; ++x) {
    const std::string& op_line = take_line();
    s.Op_Label[x] = "SYMM_K(  )";
    // The operator text starts at column 10 of the left-adjusted line, and at most 20 characters
    // of it are kept after trimming.
    const std::string op_text = std::string(quellix::strings::Trim_Blanks(From_Column(op_line, 10))).substr(0, 20);
    quellix::spacegroups::Parse_Operator_Text(op_text, 0, s.Op_Rot[x], &s.Op_Trans[x]);
    // Failure of the parse is reported through a global flag, so it must be looked at before
    // another operator is parsed.
    if (quellix::spacegroups::Symmetry_Error_Flag)
      Stop_With(" => Error reading the operator " + std::string(quellix::strings::Trim_Blanks(op_line)));
    for (int y = 1; y <= nirr; ++y) {
      const int d = std::abs(s.Irrep_Dim[y]);
      const std::string& amp_line = take_line();
      const auto colon = amp_line.find(':');
      // The numbers start after the first colon, or at the start of the line when there is none.
      // The same offset p serves the phase line below, whose own colon is not looked for.
      const std::size_t p = colon == std::string::npos ? 0 : colon + 1;
      values.assign(static_cast<std::size_t>(d) * d, 0.0f);
      if (sys::Slash_Hides_Values(std::string_view(amp_line).substr(p)))
        Stop_With(" => Error reading " + std::string(quellix::strings::Trim_Blanks(amp_line)) +
                  ": a '/' ends its numbers");
      // Non-finite values are refused as well as unreadable ones, so that none gets into the
      // matrices and the characters recomputed from them.
      if (sys::Read_List(std::string_view(amp_line).substr(p), values) != 0 ||
          !std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); })) {
        Stop_With(" => Error reading " + std::string(quellix::strings::Trim_Blanks(amp_line)));
      }
      // The numbers come row by row. For d = 2 the element (2,1) is values[2], the third number of
      // the line.
      for (int r = 1; r <= d; ++r)
        for (int c = 1; c <= d; ++c) s.Irrep_Amp(r, c, y, x) = values[(r - 1) * d + (c - 1)];
      if (s.Irrep_Dim[y] < 0) {
        const std::string& phase_line = take_line();
        values.assign(static_cast<std::size_t>(d) * d, 0.0f);
        // The phase line can be shorter than the offset taken from the amplitude line; substr
        // would then throw, so an empty view is used instead.
        const std::string_view rest =
            p < phase_line.size() ? std::string_view(phase_line).substr(p) : std::string_view{};
        if (sys::Slash_Hides_Values(rest))
          Stop_With(" => Error reading " + std::string(quellix::strings::Trim_Blanks(phase_line)) +
                    ": a '/' ends its numbers");
        if (sys::Read_List(rest, values) != 0 ||
            !std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); }))
          Stop_With(" => Error reading " + std::string(quellix::strings::Trim_Blanks(phase_line)));
        for (int r = 1; r <= d; ++r)
          for (int c = 1; c <= d; ++c) s.Irrep_Phase(r, c, y, x) = values[(r - 1) * d + (c - 1)];
      }
    }
  }
  // From here on the dimensions serve as plain sizes. This must wait until all operators are read,
  // since the sign is asked for again at each of them.
  for (int y = 1; y <= nirr; ++y) s.Irrep_Dim[y] = std::abs(s.Irrep_Dim[y]);
  // The keyword scan goes on after the header; the block lines are no keywords.
  return j;
}

// Reads k, fixes the irreps for it and prepares the operators and the group of k for the sites. It
// uses whatever SPGR, GEN and irreps block came earlier, and can succeed only once in a run.
void Process_Kvec(const std::string& line, const std::vector<std::string>& lines) {
  auto& s = State;
  if (s.Kvec_Given) Stop_With(" => A second KVEC line is not allowed: the file holds one propagation vector!");
  float k[3] = {0.0f, 0.0f, 0.0f};
  // A '/' ends the numbers in free format: "0 0 1/2" was the vector 0 0 1.
  if (sys::Slash_Hides_Values(From_Column(line, 6)))
    Stop_With(" => Error reading the propagation vector: a '/' ends its numbers: " +
              std::string(quellix::strings::Trim_Blanks(line)));
  if (sys::Read_List(From_Column(line, 6), k[0], k[1], k[2]) != 0 || !std::isfinite(k[0]) || !std::isfinite(k[1]) ||
      !std::isfinite(k[2])) {
    Stop_With(" => Error reading the propagation vector: " + std::string(quellix::strings::Trim_Blanks(line)));
  }
  s.Kvec = {k[0], k[1], k[2]};
  // Snapping comes before any use of k, so that a typed 0.333 stands for 1/3 in the listing and in
  // all the group calculations.
  Snap_Kvec(s.Kvec);
  const std::string trimmed(quellix::strings::Trim_Blanks(line));
  // The label is simply the last two characters of the line: "KVEC 0 0 0.5 GM" gives "GM", and a
  // one-letter label keeps the blank before it.
  s.K_Label = trimmed.size() >= 2 ? trimmed.substr(trimmed.size() - 2) : " " + trimmed;
  Listing(sys::Write_Format("(a,3f8.4)", " => Propagation vector: ", s.Kvec[0], s.Kvec[1], s.Kvec[2]));
  Listing(" => BZ-point labelled as " + s.K_Label);
  if (!s.Generators_Given && !s.Spgr_Given) {
    Listing(" => No information on space group is given, please provide SPGR/GEN before KVEC !");
    std::cout << " => No information on space group is given, please provide SPGR/GEN before KVEC !\n";
    throw Run_Stop{1};
  }
  if (s.Irreps_Read) {
    if (s.Full_Group_Irreps) {
      Listing(" => The full representations of the space group are read from the input file ");
    } else if (s.Extended_Group_Irreps) {
      Listing(" => The representations of the extended little group, G_(k,-k) are read from the input file ");
    } else {
      Listing(" => The representations of Gk are read from the input file ");
    }
    if (s.Full_Group_Irreps || s.Extended_Group_Irreps) {
      Listing(
          "    Normally they have been read from the Physically Irreducible Representations database: PIR_data.txt");
      Listing("    (tables of physically irreducible representations of the space groups)");
    }
  }
  // The standardisation and the site analysis work from the operators of the block, so an empty
  // one ends the run here.
  if (s.Irreps_Read && s.Num_Ops < 1) Stop_With(" => The irreps block holds no operator: no analysis is possible!");
  if (s.Irreps_Read) {
    List_Read_Irreps(Listing_Unit, s.Kvec, s.K_Label, s.Spg_Symbol, lines);
  } else {
    Listing(" => The representations of Gk will be calculated ");
    // A symbol found in the tables sets both flags, and the symbol is then passed. With GEN alone
    // the generator list takes its place and the last flag is true; a symbol missing from the
    // tables is passed by itself.
    if (s.Generators_Given && s.Spgr_Given) {
      Little_Group_Irreps(Listing_Unit, s.Kvec, 0, s.K_Label, s.Spg_Symbol, 0, false, s.Spg_Symbol);
    } else if (s.Generators_Given) {
      Little_Group_Irreps(Listing_Unit, s.Kvec, 0, s.K_Label, s.Generator_List, 0, true);
    } else {
      Little_Group_Irreps(Listing_Unit, s.Kvec, 0, s.K_Label, s.Spg_Symbol, 0, false);
    }
  }
  s.Lattice_Symbol = s.Space_Group.Lattice_Type;
  for (auto& text : s.Site_Atom_Generator.values) text.clear();
  for (auto& text : s.Site_Atom_Symm.values) text.clear();
  Standardise_And_List_Irreps();
  Listing("");
  Listing("");
  Listing(" => Alternative evaluation of the propagation vector group. ");
  Listing("    The ordering of the symmetry operators may be different ");
  Listing("    than the sequence numbering given above                 ");
  Listing("    --------------------------------------------------------");
  quellix::reflections::Set_Group_K(s.Kvec, s.Space_Group, s.Group_K, true);
  quellix::reflections::Write_Group_K(s.Group_K, Listing_Unit);
  s.K_Equiv_Minus_K = s.Group_K.K_Equiv_Minus_K;
  // Set last, when the irreps and the group of k are complete. The flag admits ATOM and SUBL
  // lines, bars a second KVEC and makes later irreps blocks ignored.
  s.Kvec_Given = true;
}

}  // namespace

void Snap_Kvec(quellix::Vec3f& k) {
  static constexpr float fractions[] = {1.0f / 2, 1.0f / 3, 2.0f / 3, 1.0f / 4, 3.0f / 4, 1.0f / 6,
                                        5.0f / 6, 1.0f / 8, 3.0f / 8, 5.0f / 8, 7.0f / 8};
  // The fractions lie at least 1/24 apart, far more than twice the tolerance, so at most one can
  // match and their order does not matter. For example -0.6667 becomes -2/3, while 0.34 is left as
  // it is, being 0.0067 from 1/3.
  for (int i = 0; i < 3; ++i) {
    for (const float f : fractions) {
      if (std::fabs(std::fabs(k[i]) - f) <= 0.001f) {
        k[i] = k[i] < 0.0f ? -f : f;
        break;
      }
    }
  }
}

// Reads at most n records, fewer if reading fails earlier, then interprets them from memory. The
// listing must already be open, and State must have been reset.
void Read_Input_File(int n) {
  auto& s = State;
  Banner();
  std::vector<std::string> lines;
  lines.reserve(std::max(n, 0));
  std::string record;
  for (int i = 0; i < n && sys::Read_Record(Input_Unit, record) == 0; ++i) {
    // Long records are cut before their leading blanks are removed, so those blanks count towards
    // the limit.
    if (record.size() > Max_Line_Length) record.resize(Max_Line_Length);
    const auto first = record.find_first_not_of(' ');
    lines.push_back(first == std::string::npos ? std::string() : record.substr(first));
  }
  sys::Close_Unit(Input_Unit);
  s.Num_Sites = 0;
  Clear_Split_Messages();
  s.Polar_Vectors = 1;
  s.Cell_Mode = false;
  quellix::math::Set_Math_Tolerance(0.001f);

  for (std::size_t j = 0; j < lines.size(); ++j) {
    const std::string& line = lines[j];
    // When the line has no blank, find gives npos and the minimum falls to 25, enough for the
    // longest keyword of 21 characters. Capitals are made only of this word; the rest of the line
    // keeps its case.
    const std::string keyword =
        quellix::strings::Make_Upper_Case(line.substr(0, std::min(line.find(' '), std::size_t{25})));
    if (keyword.empty() || keyword[0] == '!' || keyword[0] == '#') continue;
    if (keyword == "TITLE") {
      s.Title = std::string(quellix::strings::Trim_Blanks(From_Column(line, 6))).substr(0, 132);
      Listing(" => Title:" + s.Title);
    } else if (keyword == "SHORT_OUTPUT") {
      Listing(" => Short output selected. ");
      s.Long_Output = false;
    } else if (keyword == "SPGR") {
      // The symbol is the text after the keyword, whatever the spacing.
      s.Spg_Symbol = After_Keyword(line).substr(0, 20);
      Listing(" => Symbol of the space group: " + s.Spg_Symbol);
      s.Spgr_Given = true;
      // A new symbol cancels generators given earlier; they count again only if the tables know
      // the symbol or a GEN line follows.
      s.Generators_Given = false;
      std::string generators(120, ' ');
      quellix::sgtables::Space_Group_Tables_Error_Flag = false;
      quellix::sgtables::Get_Generators_From_Table(s.Spg_Symbol, generators);
      // A symbol missing from the tables is no error here: Spgr_Given stays set and KVEC works
      // from the symbol alone.
      if (quellix::sgtables::Space_Group_Tables_Error_Flag) continue;
      s.Generator_List = std::string(quellix::strings::Trim_Blanks(generators));
      Listing(" => The given space group " + s.Spg_Symbol + " is standard, IT generators will be used ");
      Listing(" => List of space group generators: " + s.Generator_List);
      s.Generators_Given = true;
    } else if (keyword == "GEN") {
      s.Generator_List = After_Keyword(line).substr(0, 120);
      Listing(" => List of space group generators: " + s.Generator_List);
      s.Generators_Given = true;
    } else if (keyword == "LITTLE_GROUP" || keyword == "FULL_GROUP_IR" || keyword == "EXTENDED_LITTLE_GROUP") {
      // A block after KVEC is not used: the irreps were fixed there.
      if (!s.Kvec_Given) j = Read_Irreps_Block(lines, j, keyword);
    } else if (keyword == "KVEC") {
      Process_Kvec(line, lines);
    } else if (keyword == "BASIR") {
      // Both words are looked for anywhere in the line, in capitals, and may appear together.
      // Without them the values set before the loop stay: polar vectors and no cell mode.
      if (line.find("AXI") != std::string::npos) s.Polar_Vectors = 0;
      if (line.find("CEL") != std::string::npos) s.Cell_Mode = true;
      s.Basir_Given = true;
    } else if (keyword == "ATOM" || keyword == "SUBL") {
      if (!s.Kvec_Given) {
        Stop_With(" => The " + keyword + " line comes before KVEC: sites need the group of k, give KVEC first!");
      }
      if (keyword == "ATOM") {
        Process_Atom_Line(line);
      } else {
        Process_Subl_Line(lines, j);
      }
    }
  }
  if (s.Sites_Given || s.Too_Many_Sites) Write_Site_Summary();
}

}  // namespace wendral
