// The control-file reader: lines, sections, title, the shared line grammar, the INSTRUMENTAL
// and STRUCTURAL sections and the decoding of refinement codes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <utility>

#include "control_file.h"
#include "engine_fixture.h"
#include "section_readers.h"
#include "system/units.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// Loads the lines as if they came from a file and locates the sections, but runs no section
// reader: each test calls the one it needs. The global model, reader state and average-cell
// settings are cleared first, so a table of cases can call this repeatedly without one case seeing
// the values of another.
void Lines(const std::vector<std::string>& lines) {
  Reset_Layer_Stack_Model();
  Reader = Reader_State();
  Average = Average_Settings();
  Set_Control_Lines(lines);
  Find_Sections();
}

// Mixes indentation, lower case and a trailing comment, all of which the reader must accept. The
// line of zeros holds the refinement codes that belong to the six numbers above it, and STRUCTURAL
// marks where the section ends.
const std::vector<std::string> Instrumental_Good = {"TITLE",
                                                    "  faulted close packing",
                                                    "INSTRUMENTAL",
                                                    "  Radiation  neutron",
                                                    "WAVELENGTH 1.5406  ! Cu",
                                                    "PSEUDO-VOIGT 0.1 -0.036 0.009 0.0 100000 100000 TRIM",
                                                    "  0 0 0 0 0 0",
                                                    "STRUCTURAL"};
}  // namespace

TEST(ControlFile, SectionsTitleAndMissingFiles) {
  Lines({"! comment", "TITLE", "first", "! skipped", "second title", "INSTRUMENTAL more words", "x", "STRUCTURAL",
         "LAYER 1", "LAYER 2", "STACKING", "TRANSITIONS", "CALCULATION", "EXPERIMENTAL"});
  EXPECT_EQ(Reader.sect_line[Title_Section], 2);
  EXPECT_EQ(Reader.sect_line[Instrumental_Section], 6);
  EXPECT_EQ(Reader.sect_line[Layer_Section], 9);
  EXPECT_EQ(Reader.sect_line[Experimental_Section], 14);
  EXPECT_EQ(Reader.n_layers_eng, 1);
  Read_Title();
  // Comments are passed over and the last remaining line of the section wins, so "first" is
  // replaced.
  EXPECT_EQ(Model.title, "second title");
  int first, last;
  Section_Range(Instrumental_Section, first, last);
  EXPECT_EQ(first, 7);
  EXPECT_EQ(last, 7);
  // No TITLE line: no section is found, and the instrumental reader reports its missing lines.
  Lines({"INSTRUMENTAL", "RADIATION X-RAY"});
  // Zero stands for a section that was not found.
  EXPECT_EQ(Reader.sect_line[Instrumental_Section], 0);
  EXPECT_FALSE(Read_Instrumental_Section());
  EXPECT_EQ(Reader.err_flts_mess, "ERROR: Radiation type, wavelength or UVW parameters missing!");
  // Missing and empty files.
  Reader = Reader_State();
  EXPECT_FALSE(Load_Control_Lines("/nonexistent/x.flts"));
  EXPECT_EQ(Reader.err_flts_mess, "ERROR :  The file /nonexistent/x.flts doesn't exist");
  const auto path = std::filesystem::temp_directory_path() / "stavel_empty.flts";
  std::fclose(std::fopen(path.c_str(), "w"));
  EXPECT_FALSE(Load_Control_Lines(path.string()));
  // The reader keeps 120 characters of its message, which a deep temporary folder can fill.
  EXPECT_EQ(Reader.err_flts_mess, ("ERROR :  The file " + path.string() + " contains nothing").substr(0, 120));
  std::filesystem::remove(path);
  // A line beyond the record length (a file without line ends, a device that never ends) is
  // refused with its number instead of being taken whole into memory.
  const auto long_path = std::filesystem::temp_directory_path() / "stavel_long.flts";
  std::ofstream(long_path) << "TITLE\n" << std::string(quellix::system::Max_Record_Length + 1, 'x');
  EXPECT_FALSE(Load_Control_Lines(long_path.string()));
  EXPECT_EQ(Reader.err_flts_mess,
            ("ERROR :  Line 2 of " + long_path.string() + " is longer than 1048576 characters").substr(0, 120));
  std::filesystem::remove(long_path);
  EXPECT_FALSE(Load_Control_Lines("/dev/zero"));
  EXPECT_EQ(Reader.err_flts_mess, "ERROR :  Line 1 of /dev/zero is longer than 1048576 characters");
}

TEST(ControlFile, InstrumentalSectionTable) {
  Lines(Instrumental_Good);
  ASSERT_TRUE(Read_Instrumental_Section()) << Reader.err_flts_mess;
  EXPECT_EQ(Model.radiation_code, 1);
  EXPECT_FLOAT_EQ(Model.lambda1, 1.5406f);
  EXPECT_EQ(Model.broad_type, 3);
  // Set by the word TRIM at the end of the broadening line.
  EXPECT_TRUE(Model.skip_origin);
  // The slots of glb_val hold the numbers as read; this is the second number of the PSEUDO-VOIGT
  // line.
  EXPECT_FLOAT_EQ(Codes.glb_val[6], -0.036f);
  struct Case {
    std::vector<std::string> lines;  // after INSTRUMENTAL
    const char* message;             // nullptr: read
  };
  // A wavelength line takes one number or three: a second wavelength without its ratio is refused.
  // A misspelt keyword such as WAVLENGTH is not reported itself; it shows up as a missing entry,
  // with the same message as a section that has no broadening line. A size parameter of 0 or -5 is
  // refused although it reads as a number.
  const std::vector<Case> cases = {
      {{"RADIATION GAMMA", "WAVELENGTH 1.5", "GAUSSIAN 1 1 1 500", "0 0 0 0 0"}, "ERROR reading radiation type"},
      {{"RADIATION X-RAY", "WAVELENGTH 1.54 1.544", "GAUSSIAN 1 1 1 500", "0 0 0 0 0"}, "ERROR reading ratio"},
      {{"RADIATION X-RAY", "WAVELENGTH abc", "GAUSSIAN 1 1 1 500", "0 0 0 0 0"},
       "ERROR reading wavelength instruction"},
      {{"RADIATION X-RAY", "WAVELENGTH 1.54 1.544 0.5", "GAUSSIAN 1 1 1 500", "0 0 0 0 0"}, nullptr},
      // A '/' ends the numbers: "1.544/2 0.5" was a second wavelength of 1.544 and no ratio.
      {{"RADIATION X-RAY", "WAVELENGTH 1.54 1.544/2 0.5", "GAUSSIAN 1 1 1 500", "0 0 0 0 0"},
       "ERROR reading wavelength instruction: a '/' ends the numbers of \"1.54 1.544/2 0.5\""},
      {{"RADIATION X-RAY", "WAVELENGTH 1.54", "GAUSSIAN 1 1 1 500", "0 0 0 0 1/2"},
       "ERROR reading the refinement codes of the Gaussian/Lorentzian instruction: a '/' ends the numbers of \"0 0 0 0 "
       "1/2\""},
      {{"RADIATION X-RAY", "WAVELENGTH 1.54", "GAUSSIAN 1 1 1 500", "! no codes"},
       "ERROR reading the refinement codes of the Gaussian/Lorentzian instruction"},
      {{"RADIATION X-RAY", "WAVELENGTH 1.54", "GAUSSIAN 1 1 1 0", "0 0 0 0 0"},
       "ERROR reading Gaussian/Lorentzian instruction: the size parameter must be positive"},
      {{"RADIATION X-RAY", "WAVELENGTH 1.54", "PSEUDO-VOIGT 1 1 1 0 -5 100", "0 0 0 0 0 0"},
       "ERROR reading Pseudo-Voigt instruction: Dg and Dl must be positive"},
      {{"RADIATION X-RAY", "WAVLENGTH 1.54", "GAUSSIAN 1 1 1 500", "0 0 0 0 0"},
       "ERROR: Radiation type, wavelength or UVW parameters missing!"},
      {{"RADIATION X-RAY", "WAVELENGTH 1.54"}, "ERROR: Radiation type, wavelength or UVW parameters missing!"},
      {{"RADIATION X-RAY", "WAVELENGTH 1.54", "ABERRATIONS 0 0", "0 0 0", "GAUSSIAN 1 1 1 500", "0 0 0 0 0"},
       "ERROR reading instrumental aberrations"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"TITLE", "INSTRUMENTAL"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    // Closes the section, so the reader meets its end where a real control file has the next
    // header.
    lines.push_back("STRUCTURAL");
    Lines(lines);
    const bool ok = Read_Instrumental_Section();
    if (c.message) {
      // The second line labels a failure; every case has at least two, so the index holds.
      EXPECT_FALSE(ok) << c.lines[1];
      EXPECT_EQ(Reader.err_flts_mess, c.message);
      EXPECT_TRUE(Reader.err_flts);
    } else {
      EXPECT_TRUE(ok) << Reader.err_flts_mess;
    }
  }
}

TEST(ControlFile, GaussianAndLorentzianLinesOfFourOrFiveNumbers) {
  // The last number is the size in both forms. With five numbers the fourth is x, so 800 must
  // reach Dg from either line.
  for (const char* line : {"GAUSSIAN 0.1 0.2 0.3 800", "GAUSSIAN 0.1 0.2 0.3 0.05 800"}) {
    // The line of codes has five entries even when only four numbers stand above it; the fifth
    // belongs to the size.
    Lines({"TITLE", "INSTRUMENTAL", "RADIATION X-RAY", "WAVELENGTH 1.54", line, "0 0 0 0 21.0", "STRUCTURAL"});
    ASSERT_TRUE(Read_Instrumental_Section()) << Reader.err_flts_mess;
    EXPECT_FLOAT_EQ(Model.Dg, 800.0f) << line;
    // The size that the line does not give is set to 100000, here Dl and for the Lorentzian line
    // below Dg.
    EXPECT_FLOAT_EQ(Model.Dl, 100000.0f);
    // The code is still as written, because Decode_Refinement_Codes has not run. Slot 9 belongs to
    // Dg and slot 10 to Dl.
    EXPECT_FLOAT_EQ(Codes.glb_mult[9], 21.0f);
  }
  // Holds for the last line of the loop only, the one with five numbers, so the order of the two
  // lines matters.
  EXPECT_FLOAT_EQ(Model.x, 0.05f);
  Lines({"TITLE", "INSTRUMENTAL", "RADIATION X-RAY", "WAVELENGTH 1.54", "LORENTZIAN 0.1 0.2 0.3 700", "0 0 0 0 31.0",
         "ABERRATIONS 0 0 0", "0 0 0.5", "STRUCTURAL"});
  ASSERT_TRUE(Read_Instrumental_Section());
  EXPECT_FLOAT_EQ(Model.Dl, 700.0f);
  EXPECT_FLOAT_EQ(Model.Dg, 100000.0f);
  EXPECT_FLOAT_EQ(Codes.glb_mult[10], 31.0f);
  EXPECT_FLOAT_EQ(Codes.glb_mult[9], 0.0f);
  EXPECT_TRUE(Average.aberrations);  // a code alone sets it
}

TEST(ControlFile, StructuralSectionTable) {
  Lines({"TITLE", "INSTRUMENTAL", "STRUCTURAL", "CELL 2.5 2.5 2.04 120", "0 0 0 0", "SYMM 6/MMM 2", "NLAYERS 2",
         "LWIDTH 300 400", "0 0", "SPGR P 63/m m c", "AVERCELL 2.5 2.5 4.08 90 90 120", "CALCAVERCELL 4",
         "! the sequence", "1 2 1 2", "ORX_CMD Box  -0.1 1.1", "FOO 1", "LAYER 1"});
  ASSERT_TRUE(Read_Structural_Section()) << Reader.err_flts_mess;
  // The model keeps the angle in radians, while glb_val below keeps the 120 degrees as they were
  // written.
  EXPECT_NEAR(Model.cell_gamma, 2.0944, 1e-4);
  EXPECT_FLOAT_EQ(Codes.glb_val[14], 120.0f);
  EXPECT_EQ(Model.symm_code, 10);
  // The tolerance is written in percent and stored as a fraction: 2 becomes 0.02.
  EXPECT_FLOAT_EQ(Model.tolerance, 0.02f);
  EXPECT_EQ(Model.n_layers, 2);
  EXPECT_TRUE(Model.finite_lateral);
  EXPECT_TRUE(Average.aver_spg_given);
  EXPECT_EQ(Average.aver_spg_symbol, "P 63/m m c");
  EXPECT_TRUE(Average.aver_cell_given);
  // The sequence is read from the next line that is not a comment. Its four layers fill entries 1
  // to 4, and entry 5 repeats the first layer, so that four transitions lead back to the start.
  EXPECT_EQ(Average.n_aver_seq, 4);
  EXPECT_EQ(Average.aver_seq[4], 2);
  EXPECT_EQ(Average.aver_seq[5], 1);
  // The command keeps its case and its double blank, unlike keywords, which are matched in any
  // case. The unknown FOO line after it does not stop the reader.
  EXPECT_EQ(Average.orx_cmd[1], "Box  -0.1 1.1");
  struct Case {
    std::vector<std::string> lines;
    const char* message;
  };
  // The smallest section that reads without error. Each case adds to it or takes from it, so a
  // refusal can be put down to that change.
  const std::vector<std::string> base = {"CELL 3 3 5 90", "0 0 0 0", "SYMM -1", "NLAYERS 1", "LWIDTH INFINITE"};
  auto with = [&](std::vector<std::string> extra, int drop = -1) {
    std::vector<std::string> l;
    for (int i = 0; i < static_cast<int>(base.size()); ++i)
      if (i != drop && !(drop == 0 && i == 1)) l.push_back(base[i]);
    l.insert(l.end(), extra.begin(), extra.end());
    return l;
  };
  // A count of zero has its own message, while -2 and 21 share the one that gives the range. One
  // lateral width alone is refused because the other would be zero. The faulty CELL cases spell
  // out all lines, as appending to the base would leave the good CELL line in place.
  const std::vector<Case> cases = {
      {with({}), nullptr},
      {with({"SYMM 2/M(2)"}), nullptr},
      {with({}, 0), "ERROR: cell parameters, Laue symmetry, number of layer types, or layers width missing!"},
      {with({"NLAYERS 0"}), "ERROR reading number of layer types. It can not be zero."},
      {with({"NLAYERS 1.5"}), "ERROR reading number of layer types"},
      {with({"NLAYERS 21"}), "ERROR reading number of layer types. It must lie between 1 and 20."},
      {with({"NLAYERS -2"}), "ERROR reading number of layer types. It must lie between 1 and 20."},
      {with({"LWIDTH 300"}), "ERROR reading layer width parameters: width along a or b cannot be zero"},
      {with({"SYMM"}), "ERROR reading the SYMM instruction"},
      {with({"SPGR Q 99"}), "Error in space group symbol: Q 99"},
      {with({"CALCAVERCELL 32", "1"}),
       "ERROR reading the number of transition vectors for calculating the average cell: 1 to 31"},
      {{"CELL 3 3 5", "0 0 0 0", "SYMM -1", "NLAYERS 1", "LWIDTH INFINITE"}, "ERROR reading cell parameters"},
      // "120/2" was a gamma of 120.
      {{"CELL 3 3 5 120/2", "0 0 0 0", "SYMM -1", "NLAYERS 1", "LWIDTH INFINITE"},
       "ERROR reading cell parameters: a '/' ends the numbers of \"3 3 5 120/2\""},
  };
  for (const auto& c : cases) {
    std::vector<std::string> lines = {"TITLE", "INSTRUMENTAL", "STRUCTURAL"};
    lines.insert(lines.end(), c.lines.begin(), c.lines.end());
    // Ends the structural section, as STRUCTURAL does for the instrumental one.
    lines.push_back("LAYER 1");
    Lines(lines);
    const bool ok = Read_Structural_Section();
    if (c.message) {
      EXPECT_FALSE(ok) << c.lines.back();
      EXPECT_EQ(Reader.err_flts_mess, c.message) << c.lines.back();
    } else {
      EXPECT_TRUE(ok) << Reader.err_flts_mess;
    }
  }
  // A SYMM tolerance that a '/' ends is 1, as one that cannot be read ("2/3" was 2).
  Lines({"TITLE", "INSTRUMENTAL", "STRUCTURAL", "CELL 3 3 5 90", "0 0 0 0", "SYMM -1 2/3", "NLAYERS 1",
         "LWIDTH INFINITE", "LAYER 1"});
  ASSERT_TRUE(Read_Structural_Section()) << Reader.err_flts_mess;
  EXPECT_FLOAT_EQ(Model.tolerance, 0.01f);
  // One written but unreadable is 1 as well, and the screen says so (nan was 1 in silence); one
  // not written is 1 without a word.
  const std::pair<const char*, const char*> unreadable[] = {{"nan", "NAN"}, {"wide", "WIDE"}};
  // A nan would pass through an ordinary conversion to a number, so it is tested beside a plain
  // word.
  for (const auto& [written, named] : unreadable) {
    Screen_Capture screen;
    Lines({"TITLE", "INSTRUMENTAL", "STRUCTURAL", "CELL 3 3 5 90", "0 0 0 0", std::string("SYMM -1 ") + written,
           "NLAYERS 1", "LWIDTH INFINITE", "LAYER 1"});
    ASSERT_TRUE(Read_Structural_Section()) << Reader.err_flts_mess;
    EXPECT_FLOAT_EQ(Model.tolerance, 0.01f);
    const std::string note = std::string(" => The SYMM tolerance \"") + named + "\" cannot be read: the tolerance is 1";
    EXPECT_TRUE(screen.Has(note)) << screen.All();
  }
  {
    Screen_Capture screen;
    Lines({"TITLE", "INSTRUMENTAL", "STRUCTURAL", "CELL 3 3 5 90", "0 0 0 0", "SYMM -1", "NLAYERS 1", "LWIDTH INFINITE",
           "LAYER 1"});
    ASSERT_TRUE(Read_Structural_Section()) << Reader.err_flts_mess;
    EXPECT_FALSE(screen.Has("SYMM tolerance")) << screen.All();
  }
  // 41 viewer commands are refused.
  std::vector<std::string> lines = {"TITLE", "INSTRUMENTAL", "STRUCTURAL"};
  // With the complete base in front, the viewer commands are all that is left to refuse.
  for (const auto& l : base) lines.push_back(l);
  for (int i = 0; i < 41; ++i) lines.push_back("ORX_CMD box");
  Lines(lines);
  EXPECT_FALSE(Read_Structural_Section());
}

// A '/' ends the numbers of a free-format read, the values after it kept; one with a number after
// it is refused, the values left as they were ("20/3 120" was 20 and the 120 lost), and the
// reader's next error names the text.
TEST(ControlFile, FreeFormatReadsStopAtASlash) {
  // The nines make an untouched entry visible: v[3] must still be 9 after a read that ends at the
  // slash.
  float v[4] = {9, 9, 9, 9};
  EXPECT_TRUE(Read_Reals("5.0 5.0 20 /", v, 4));
  EXPECT_FLOAT_EQ(v[2], 20.0f);
  EXPECT_FLOAT_EQ(v[3], 9.0f);
  Reader = Reader_State();
  // Values unlike those in the text, so that a partial store of 5.0 5.0 20 ahead of the refusal
  // would be noticed.
  const float kept[4] = {1, 2, 3, 4};
  std::copy(kept, kept + 4, v);
  EXPECT_FALSE(Read_Reals("5.0 5.0 20/3 120", v, 4));
  EXPECT_TRUE(std::equal(v, v + 4, kept));
  // Returns false, which lets a section reader report an error and fail in one statement. The note
  // about the slash was left by the refused read just before.
  EXPECT_FALSE(Reader_Error("ERROR reading cell parameters"));
  EXPECT_EQ(Reader.err_flts_mess, "ERROR reading cell parameters: a '/' ends the numbers of \"5.0 5.0 20/3 120\"");
  // The note is used up by the first error; the same call now gives the bare message, so an old
  // slash cannot be blamed for a later fault.
  EXPECT_FALSE(Reader_Error("ERROR reading cell parameters"));
  EXPECT_EQ(Reader.err_flts_mess, "ERROR reading cell parameters");
  // Too few numbers without a closing slash are a failure, unlike the first read of this test.
  EXPECT_FALSE(Read_Reals("1.0 2.0", v, 3));
  int k = 0;
  // A fraction is refused, not cut down to 2.
  EXPECT_FALSE(Read_Integers("2.5", &k, 1));
}

TEST(RefinementCodes, DecodingNumbersAndClosesGaps) {
  struct Case {
    std::vector<std::pair<int, float>> codes;  // global slot, code
    std::vector<std::pair<int, int>> numbers;  // slot, parameter number
    // The multipliers left in glb_mult after decoding; an empty list means that they are not
    // checked.
    std::vector<std::pair<int, float>> mults;
    int n_par;
  };
  // A code of 10 or more carries a parameter number in its tens and a multiplier in the rest: 51
  // is parameter 5 times 1. Smaller codes take the lowest free number. In the first row 11 holds
  // 1, so 0.5 and 1.0 get 2 and 3, and 5 moves down to 4 to close the gap. Equal codes of 21 share
  // one parameter, whereas two codes of 1.0 stay separate. In -31 the sign goes to the multiplier.
  const std::vector<Case> cases = {
      {{{1, 11.0f}, {5, 51.0f}, {6, 0.5f}, {7, 1.0f}}, {{1, 1}, {6, 2}, {7, 3}, {5, 4}}, {{6, 0.5f}, {7, 1.0f}}, 4},
      {{{1, 21.0f}, {2, 21.0f}}, {{1, 1}, {2, 1}}, {}, 1},
      {{{1, 1.0f}, {2, 1.0f}}, {{1, 1}, {2, 2}}, {}, 2},
      {{{1, 11.0f}, {2, 31.0f}}, {{1, 1}, {2, 2}}, {}, 2},
      {{{1, 11.0f}, {2, 0.5f}, {3, 0.5f}}, {{1, 1}, {2, 2}, {3, 3}}, {}, 3},
      {{{1, -31.0f}, {2, 1.5f}}, {{1, 2}, {2, 1}}, {{1, -1.0f}, {2, 0.5f}}, 2},
  };
  for (const auto& c : cases) {
    // Clears the slots of the previous case, which would otherwise be counted as further
    // parameters.
    Reset_Layer_Stack_Model();
    // The codes enter through glb_mult. Decoding replaces them there by the multipliers and puts
    // the parameter numbers into glb_code, so the written codes are gone afterwards.
    for (auto [slot, code] : c.codes) Codes.glb_mult[slot] = code;
    Decode_Refinement_Codes();
    EXPECT_EQ(Codes.n_par, c.n_par);
    for (auto [slot, number] : c.numbers) EXPECT_EQ(Codes.glb_code[slot], number) << slot;
    for (auto [slot, mult] : c.mults) EXPECT_FLOAT_EQ(Codes.glb_mult[slot], mult) << slot;
  }
}
