// Listing the data blocks of CIF files and the phases of control files.
#include "structures/block_location.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../common/temp_path.h"
#include "structures/structure_file_frame.h"

namespace qs = quellix::structures;
using quellix::testing_support::Unique_Temp_Path;

namespace {

// The stream is a temporary that dies at the end of its statement, so the text is flushed and the
// file closed before the name is returned to a reader. The caller removes the file.
std::string Write_File(const std::string& stem, const std::string& extension, const std::string& text) {
  const std::string name = Unique_Temp_Path(stem, extension);
  std::ofstream(name) << text;
  return name;
}

struct Listing {
  // Starts at a value no count can have, so an expected 0 shows that the call wrote it.
  int n = -1;
  std::vector<std::string> names;
  // First and last line of each phase, counted from 0, both included.
  std::vector<std::array<int, 2>> ranges;
};

// Err_Formats and its message are globals that stay outside the Listing, and nothing here resets
// them. A test that expects no error after an earlier failing one relies on the call itself to
// clear them.
Listing List(const std::string& name) {
  // A new Listing for each call keeps results of one file from passing for those of the next where
  // a test assigns to the same variable.
  Listing l;
  qs::Find_Phase_Blocks(name, l.n, l.names, l.ranges);
  return l;
}

}  // namespace

TEST(FindCifBlocks, HeadersOutsideCommentsAndTextFields) {
  struct Case {
    std::string text;
    std::vector<std::string> names;
    std::vector<std::array<int, 2>> ranges;
  };
  const std::vector<Case> cases = {
      {"data_global\n_a 1\ndata_a\n_b 1\ndata_b\n_c 2\n", {"a", "b"}, {{2, 3}, {4, 5}}},
      // A comment, a text field and a quoted value are not headers; an indented or
      // capitalised header is one (CIF reserved words ignore case).
      {"#data_x\n  data_one\n_t\n;\ndata_in_text\n;\n_v 'data_q'\nDATA_two\n", {"one", "two"}, {{1, 6}, {7, 7}}},
      // A global block after the first block ends that block.
      {"data_a\n_x 1\ndata_GLOBAL\n_y 2\ndata_b\n", {"a", "b"}, {{0, 1}, {4, 4}}},
      {"_cell_length_a 5\n", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string name = Write_File("blocks", ".cif", c.text);
    const Listing l = List(name);
    EXPECT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    EXPECT_EQ(l.n, static_cast<int>(c.names.size()));
    EXPECT_EQ(l.names, c.names);
    EXPECT_EQ(l.ranges, c.ranges);
    std::remove(name.c_str());
  }
}

TEST(FindPhaseBlocks, ExtensionsAndMissingFiles) {
  const std::string cif = Write_File("ext", ".CIF", "data_a\n");
  const std::string cifx = Write_File("ext", ".cifx", "data_a\n");
  // The extension is matched in capitals too, and .cifx is read as CIF: one header gives one
  // phase.
  for (const std::string& name : {cif, cifx}) {
    SCOPED_TRACE(name);
    EXPECT_EQ(List(name).n, 1);
    EXPECT_FALSE(qs::Err_Formats);
  }
  struct Case {
    std::string name, message;
  };
  // Each name fails at a different point: no extension, an extension not accepted, and an accepted
  // one whose file yields no lines. The last path must not exist on the machine running the test.
  const std::vector<Case> cases = {
      {"/tmp/no_extension_here", "No extension was found in the name of the file!"},
      {"/tmp/x.c", "Extension for this file not valid!"},
      {"/tmp/missing_file_for_blocks.cif", "No lines were readen for /tmp/missing_file_for_blocks.cif !!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Listing l = List(c.name);
    EXPECT_TRUE(qs::Err_Formats);
    EXPECT_EQ(qs::Err_Formats_Mess, c.message);
    EXPECT_EQ(l.n, 0);
  }
  std::remove(cif.c_str());
  std::remove(cifx.c_str());
}

TEST(FindPcrPhases, SingleAndMultiPatternFiles) {
  const std::string single =
      "COMM corundum and rutile\n"
      "! Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut\n"
      "   0   5   2   0   0   0   1   0   0   0   0   0   0   0   0   0   0   0   1\n"
      "!-------------------------------------------------------------------------------\n"
      "!  Data for PHASE number:   1  ==> Current R_Bragg for Pattern#  1:     2.34\n"
      "!-------------------------------------------------------------------------------\n"
      "Corundum\n"
      "!\n"
      "   2   0   0 0.0 0.0 1.0   0   0   0   0   0       0.000   0   0   0\n"
      "!  Data for PHASE number:   2\n"
      "!\n"
      "  Rutile  \n"
      "   2   0   0\n";
  const std::string name = Write_File("single", ".pcr", single);
  Listing l = List(name);
  EXPECT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  ASSERT_EQ(l.n, 2);
  EXPECT_EQ(l.names, (std::vector<std::string>{"Corundum", "Rutile"}));
  EXPECT_EQ(l.ranges, (std::vector<std::array<int, 2>>{{6, 10}, {11, 12}}));

  // Here Nph is the first column, not the third as in the single-pattern file, so the count must
  // be found for this layout too.
  const std::string multi =
      "COMM two patterns\n"
      "NPATT 2 1 1\n"
      "!Nph Dum Ias Nre Cry Opt Aut\n"
      "   1   0   0   0   0   0   1\n"
      "!  Data for PHASE number:   1\n"
      "Silicon\n";
  const std::string multi_name = Write_File("multi", ".pcr", multi);
  l = List(multi_name);
  EXPECT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  // Stops the test on a wrong count, since the next lines index element 0.
  ASSERT_EQ(l.n, 1);
  EXPECT_EQ(l.names[0], "Silicon");
  EXPECT_EQ(l.ranges[0], (std::array<int, 2>{5, 5}));

  // Two phases announced, one marker: the phase found is kept with the error.
  std::string short_file = single.substr(0, single.find("!  Data for PHASE number:   2"));
  const std::string short_name = Write_File("short", ".pcr", short_file);
  l = List(short_name);
  EXPECT_TRUE(qs::Err_Formats);
  EXPECT_EQ(qs::Err_Formats_Mess, " Locating Phases failed in this PCR. Please, check it!");
  EXPECT_EQ(l.n, 1);

  // With neither a phase count nor a marker the message differs from that of a file with too few
  // markers.
  const std::string none = Write_File("none", ".pcr", "COMM\n! nothing\n");
  l = List(none);
  EXPECT_TRUE(qs::Err_Formats);
  EXPECT_EQ(qs::Err_Formats_Mess, " No Phase information was found in this PCR file. Please, check it!");
  for (const std::string& n : {name, multi_name, short_name, none}) std::remove(n.c_str());
}
