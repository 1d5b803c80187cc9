// The listing of the operators and irreps read from an irreps block of the input file.
#include <cstdlib>

#include "little_group.h"
#include "spacegroups/spg_types.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"
#include "wendral.h"

namespace wendral {

namespace sys = quellix::system;

// Writes a heading with the wave vector and its label to the given unit, then repeats the irreps
// block of the input, line by line. The space group is built first, and an error there stops the
// run before the heading. The block is found by its keyword. The operator and irrep counts in
// State, with the dimensions on the keyword line, decide how many of the following lines belong to
// it.
void List_Read_Irreps(int unit, const quellix::Vec3f& k, std::string_view label, std::string_view symbol,
                      const std::vector<std::string>& lines) {
  auto& s = State;
  int number = 0, n_gen = 0, error = 0;
  Seitz_Table generators;
  Get_SpaceGroup_Generators(unit, symbol, number, n_gen, generators, error, false);
  if (error != 0) Stop_Run(" => The space group cannot be built: " + quellix::spacegroups::Symmetry_Error_Text);
  sys::Write_Record(unit, "");
  sys::Write_Record(unit, "  ------------------------------------------------------");
  if (s.Full_Group_Irreps) {
    sys::Write_Record(unit, "    LIST OF READ GROUP OPERATORS AND PHYSICALLY IRREPS");
  } else if (s.Extended_Group_Irreps) {
    sys::Write_Record(unit, "  EXTENDED LITTLE GROUP OPERATORS AND PHYSICALLY IRREPS");
  } else {
    sys::Write_Record(unit, "    LIST  OF  READ  LITTLE GROUP  OPERATORS AND IRREPS");
  }
  sys::Write_Record(unit, "  ------------------------------------------------------");
  sys::Write_Record(unit, "");
  const auto last = label.find_last_not_of(' ');
  const std::string trimmed_label =
      last == std::string_view::npos ? std::string() : std::string(label.substr(0, last + 1));
  sys::Write_Record(unit, sys::Write_Format("(a,3f9.5,a)", " => The conventional k-vector is: (", k[0], k[1], k[2],
                                            " )  with label: ") +
                              trimmed_label);
  sys::Write_Record(unit, " ");
  std::size_t j = 0;
  for (; j < lines.size(); ++j) {
    const std::string& line = lines[j];
    if (line.rfind("LITTLE_GROUP", 0) == 0 || line.rfind("FULL_GROUP_IR", 0) == 0 ||
        line.rfind("EXTENDED_LITTLE_GROUP", 0) == 0) {
      break;
    }
  }
  // Without a keyword line there is no block to repeat, and the listing ends after the k-vector.
  if (j == lines.size()) return;
  // Positions past the end are skipped, so a block shorter than the counts demand is repeated as
  // far as it goes.
  auto echo = [&](std::size_t at) {
    if (at >= lines.size()) return;
    const std::string& line = lines[at];
    const auto end = line.find_last_not_of(' ');
    sys::Write_Record(unit, end == std::string::npos ? std::string() : line.substr(0, end + 1));
  };
  // The dimensions as declared in the header: a negative one has a phase line per amplitude line.
  std::vector<int> header(2 + static_cast<std::size_t>(std::max(s.Num_Irreps, 0)), 0);
  // Irrep y has its dimension in header[1 + y], after two leading integers. With two irreps and 4
  // 2 1 -2 after the keyword, header[3] is -2, so irrep 2 takes two lines per operator. A line
  // without a blank leaves zeros, which means no phase lines.
  const auto blank = lines[j].find(' ');
  if (blank != std::string::npos) sys::Read_List(std::string_view(lines[j]).substr(blank), header);
  echo(j);
  std::size_t next = j;
  for (int x = 1; x <= s.Num_Ops; ++x) {
    echo(++next);
    for (int y = 1; y <= s.Num_Irreps; ++y) {
      echo(++next);
      if (header[1 + y] < 0) echo(++next);
    }
  }
}

}  // namespace wendral
