// CIF input of any content: the block listing, the crystal reader on each block, the item
// readers over the whole file and the template written from what was read.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_lines.h"
#include "structures/cif_atoms.h"
#include "structures/cif_reader.h"
#include "structures/cif_syntax.h"
#include "structures/cif_template.h"

namespace qs = quellix::structures;

// Splits the input into lines, runs the crystal reader on up to three blocks and writes a template
// from each accepted one, then calls the item readers in turn over the same lines.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::string> lines = quellix::fuzzing::Input_Lines(data, size);
  const int n = static_cast<int>(lines.size());
  if (n == 0) return 0;
  const std::vector<qs::Cif_Block_Header> blocks = qs::Locate_CIF_Blocks(lines, n);
  // Phase 1 is tried even when no block is found; 5 blocks give 3 tries, which bounds the work for
  // one input.
  const int tries = blocks.empty() ? 1 : static_cast<int>(std::min<std::size_t>(blocks.size(), 3));
  for (int phase = 1; phase <= tries; ++phase) {
    // The error flag outlives each pass, so it is cleared here lest one block's failure be taken
    // for the next one's.
    qs::Reset_Error_Formats();
    quellix::metrics::Cell_Type cell;
    quellix::spacegroups::Spg_Type spg;
    quellix::atoms::Atom_List_Type atm;
    qs::Read_CIF_Crystal(lines, n, cell, spg, atm, std::nullopt, phase);
    if (!qs::Err_Formats) {
      const std::vector<std::string> written = qs::CIF_Template_Lines(2, "fuzz", cell, spg, atm);
      qs::Cif_Block_Data back;
      std::string message;
      qs::Parse_CIF_Lines(written, 0, static_cast<int>(written.size()) - 1, back, message);
    }
  }
  qs::Reset_Error_Formats();
  int n_ini = 0, count = 0;
  std::array<float, 6> values{}, sd{};
  qs::Read_CIF_Cell(lines, n_ini, n - 1, values, &sd);
  std::string text;
  std::vector<std::string> words;
  std::vector<float> counts;
  // Set back to 0 before each reader, so that the search starts at the first line whatever the
  // previous call did to it.
  n_ini = 0;
  qs::Read_CIF_Formula(lines, n_ini, n - 1, count, words, &counts);
  n_ini = 0;
  qs::Read_CIF_HM_Symbol(lines, n_ini, n - 1, text);
  n_ini = 0;
  qs::Read_CIF_Title(lines, n_ini, n - 1, text);
  n_ini = 0;
  quellix::atoms::Atom_List_Type atm;
  qs::Read_CIF_Atoms(lines, n_ini, n - 1, count, atm);
  qs::Reset_Error_Formats();
  return 0;
}
