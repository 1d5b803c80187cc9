// The VESTA writer shared by the programs of the suite, against files written by hand from the
// layout, and the item values that the CIF report puts into the publication template.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "exchange/cif_report.h"
#include "exchange/vesta_file.h"
#include "exchange_fixture.h"
#include "spacegroups/set_spacegroup.h"
#include "structures/cif_reader.h"
#include "structures/cif_syntax.h"
#include "structures/structure_file_frame.h"

namespace {

namespace ex = tarnvale::exchange;
namespace qs = quellix::structures;

// Gives the end of a file whose spec has no vectors: the zero row that closes the SBOND list, then
// the style block. The row stands here and not in a case, so a case's middle stops at its last
// bond and an empty list needs no special handling. Only the POLYS number varies. With vectors,
// other blocks come between the zero row and STYLE, so this tail does not fit.
std::vector<std::string> Fixed_Blocks_After_SBOND(int polys) {
  return {"  0 0 0 0",
          " ",
          "STYLE",
          "MODEL   2  1  0",
          "SURFS   0  1  1",
          "SECTS  96  0",
          "POLYS  " + std::to_string(polys)};
}

// Each case goes through Read_VESTA_Commands into a spec and through VESTA_Lines into text. The
// whole vector is compared, so block order, blank lines and the spacing inside a line all count.
TEST(VESTA_File, ViewerCommandsGiveTheBoxBondsAndPolyhedra) {
  struct Case {
    const char* name;
    std::vector<std::string> commands;
    std::vector<std::string> middle;  // from BOUND to the last SBOND entry
    // The number expected after POLYS: 1 when a POLY command was given, 0 otherwise.
    int polys;
  };
  // In the second case the Ti-O bond ends in "0  1  1  0  1" and the Ca-O bond in "0  1  0  0  1";
  // the middle digit is 1 because Ti is named by POLY. That command comes after both CONN commands
  // and in another text, so the digit is not yet known when the bond is read. Numbers keep the
  // spelling of the command, "1.5 2.3" staying as typed, bonds are numbered from 1 in reading
  // order, and "conn" works like "CONN".
  const std::vector<Case> cases = {
      {"no commands", {}, {"BOUND", ex::Default_VESTA_Bound, "  0   0   0   0  0", "SBOND"}, 0},
      {"box, a bond to a polyhedron centre and one to another species, in one text split at ';'",
       {"BOX -0.5 1.5 -0.5 1.5 0 1 ; CONN Ti O 1.5 2.3", "conn Ca O 2.0 2.9;POLY Ti"},
       {"BOUND", " -0.5 1.5 -0.5 1.5 0 1", "  0   0   0   0  0", "SBOND", "  1  Ti  O   1.5 2.3  0  1  1  0  1",
        "  2  Ca  O   2.0 2.9  0  1  0  0  1"},
       1},
      {"only the first box counts; a long species name gives its first two characters",
       {"BOX 0 1 0 1 0 1", "BOX 0 2 0 2 0 2", "CONN Fe1 O 1.8 2.2"},
       {"BOUND", " 0 1 0 1 0 1", "  0   0   0   0  0", "SBOND", "  1  Fe  O   1.8 2.2  0  1  0  0  1"},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ex::VESTA_File_Spec spec;
    // The blanks at both ends are dropped and the writer puts two of its own in front, which gives
    // "  run title". Had the leading blanks been kept, the line would start with four.
    spec.Title = "  run title ";
    spec.Imports = {"run_gen.cif"};
    const std::vector<std::string> before = c.commands;
    ex::Read_VESTA_Commands(c.commands, spec);
    std::vector<std::string> expected = {"#VESTA_FORMAT_VERSION 3.1.9",
                                         " ",
                                         " ",
                                         "CRYSTAL",
                                         "TITLE",
                                         "  run title",
                                         " ",
                                         "IMPORT_STRUCTURE",
                                         "run_gen.cif",
                                         " "};
    expected.insert(expected.end(), c.middle.begin(), c.middle.end());
    // Appended after the middle because the style block follows the bond list; polys is passed on
    // so that the last line matches the case.
    const std::vector<std::string> tail = Fixed_Blocks_After_SBOND(c.polys);
    expected.insert(expected.end(), tail.begin(), tail.end());
    EXPECT_EQ(ex::VESTA_Lines(spec), expected);
    // The commands are read, not consumed: a second reading gives the same file.
    EXPECT_EQ(c.commands, before);
    // A fresh spec, so the bonds and the box gathered by the first reading cannot take part in the
    // second result. Title and imports do not come from the commands and have to be copied over.
    ex::VESTA_File_Spec again;
    again.Title = spec.Title;
    again.Imports = spec.Imports;
    ex::Read_VESTA_Commands(c.commands, again);
    EXPECT_EQ(ex::VESTA_Lines(again), expected);
  }
}

// The spec is filled by hand and no commands are read, so the default box, an empty bond list and
// POLYS 0 are expected next to the optional blocks.
TEST(VESTA_File, DensityAndVectorsOfTheModeFilesAndAFailedOpenIsReported) {
  ex::VESTA_File_Spec spec;
  spec.Title = "Symmetry Modes: m";
  spec.Imports = {"m_parent.cif"};
  // Adds the line "IMPORT_DENSITY 1" and a blank line between the structure import and BOUND. The
  // cases without it show neither.
  spec.Import_Density = true;
  // Brings in three pieces at two places: VECTR and VECTT between the bond list and STYLE, and
  // VECTS as the very last line, after POLYS.
  spec.Vectors = true;
  // The last entry is a zero row belonging to the vector itself, which ends its list of atoms. The
  // writer adds another zero row to end the VECTR block, so two equal rows follow each other in
  // the expected text and neither is a duplicate to be removed.
  spec.Vector_Lines = {"  1   0.10000   0.00000   0.00000  1  1", "  1  0  0  0  0", "  0  0  0  0  0"};
  // This list carries no zero row of its own; the single one under VECTT comes from the writer.
  spec.Vector_Types = {"  1  0.300 255   0   0  2"};
  // Written with five decimals, so 2.5 becomes "2.50000".
  spec.Vector_Scale = 2.5;
  const std::vector<std::string> lines = ex::VESTA_Lines(spec);
  const std::vector<std::string> expected = {"#VESTA_FORMAT_VERSION 3.1.9",
                                             " ",
                                             " ",
                                             "CRYSTAL",
                                             "TITLE",
                                             "  Symmetry Modes: m",
                                             " ",
                                             "IMPORT_STRUCTURE",
                                             "m_parent.cif",
                                             " ",
                                             "IMPORT_DENSITY 1",
                                             " ",
                                             "BOUND",
                                             ex::Default_VESTA_Bound,
                                             "  0   0   0   0  0",
                                             "SBOND",
                                             "  0 0 0 0",
                                             " ",
                                             "VECTR",
                                             "  1   0.10000   0.00000   0.00000  1  1",
                                             "  1  0  0  0  0",
                                             "  0  0  0  0  0",
                                             "  0  0  0  0  0",
                                             " ",
                                             "VECTT",
                                             "  1  0.300 255   0   0  2",
                                             "  0  0  0  0  0",
                                             " ",
                                             "STYLE",
                                             "MODEL   2  1  0",
                                             "SURFS   0  1  1",
                                             "SECTS  96  0",
                                             "POLYS  0",
                                             "VECTS     2.50000"};
  EXPECT_EQ(lines, expected);
  // The folder does not exist, so the open fails, and the writer answers with a nonzero code
  // instead of throwing. Zero means success, as the ASSERT below relies on.
  EXPECT_NE(ex::Write_VESTA("/nonexistent_folder_for_vesta/x.vesta", spec), 0);
  // The process number in the name keeps test programs that run at the same time from writing to
  // one file.
  const std::string name =
      (std::filesystem::temp_directory_path() / ("vesta_" + std::to_string(::getpid()) + ".vesta")).string();
  ASSERT_EQ(ex::Write_VESTA(name, spec), 0);
  // What is on disk must equal the lines built in memory, so Write_VESTA may neither add nor drop
  // a line.
  EXPECT_EQ(exchange_test::File_Lines(name), expected);
  std::filesystem::remove(name);
}

// Checks the naming functions first, on plain strings without touching the disk, then writes one
// real file through Write_Viewer_VESTA.
TEST(VESTA_File, EachProgramNamesItsFileAndTheStructureItImports) {
  struct Case {
    const char* program;
    // Vesta is the file to write, Structure the file it refers to under IMPORT_STRUCTURE.
    ex::VESTA_Names names, expected;
  };
  // For stacking faults the flag picks the stem: true takes the first argument and gives
  // "base_flts", false takes the second and gives "code_flts", with the trailing blanks of "code
  // " removed before the ending is added. The optimizer is the one whose two stems differ, "opt"
  // against "opt_gen", so its import cannot be derived by swapping the extension.
  const std::vector<Case> cases = {
      {"stacking faults, replacing",
       ex::Stacking_VESTA_Names("base", "code", true),
       {"base_flts.vesta", "base_flts.cif"}},
      {"stacking faults", ex::Stacking_VESTA_Names("base", "code  ", false), {"code_flts.vesta", "code_flts.cif"}},
      {"optimizer", ex::Optimizer_VESTA_Names("opt"), {"opt.vesta", "opt_gen.cif"}},
      {"molecular PDF", ex::PDF_VESTA_Names("mol"), {"mol.vesta", "mol.cif"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    EXPECT_EQ(c.names.Vesta, c.expected.Vesta);
    EXPECT_EQ(c.names.Structure, c.expected.Structure);
  }
  // Written twice from the same viewer commands: the same file both times.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("vesta_programs_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  // The stem holds a full path, which the naming function keeps in both names. The import line is
  // therefore compared with names.Structure and not with a bare file name. No structure file is
  // created here: the writer only mentions it.
  const ex::VESTA_Names names = ex::Optimizer_VESTA_Names((dir / "opt").string());
  // Three commands in one text. Splitting at ';' leaves a blank before CONN and POLY, which must
  // not hide the keyword.
  const std::vector<std::string> commands = {"BOX -0.2 1.2 -0.2 1.2 -0.2 1.2; CONN Si O 1.4 1.8; POLY Si"};
  const std::vector<std::string> expected = {"#VESTA_FORMAT_VERSION 3.1.9",
                                             " ",
                                             " ",
                                             "CRYSTAL",
                                             "TITLE",
                                             "  optimizer run",
                                             " ",
                                             "IMPORT_STRUCTURE",
                                             names.Structure,
                                             " ",
                                             "BOUND",
                                             " -0.2 1.2 -0.2 1.2 -0.2 1.2",
                                             "  0   0   0   0  0",
                                             "SBOND",
                                             "  1  Si  O   1.4 1.8  0  1  1  0  1",
                                             "  0 0 0 0",
                                             " ",
                                             "STYLE",
                                             "MODEL   2  1  0",
                                             "SURFS   0  1  1",
                                             "SECTS  96  0",
                                             "POLYS  1"};
  // The second call finds the file already there and has to replace it. Appending would give 44
  // lines instead of 22.
  for (int call = 1; call <= 2; ++call) {
    SCOPED_TRACE(call);
    ASSERT_EQ(ex::Write_Viewer_VESTA(names, "optimizer run", commands), 0);
    EXPECT_EQ(exchange_test::File_Lines(names.Vesta), expected);
  }
  std::filesystem::remove_all(dir);
  // A file that cannot be opened is a failure the caller can report.
  EXPECT_NE(ex::Write_Viewer_VESTA(ex::PDF_VESTA_Names("/nonexistent_folder_for_vesta/mol"), "t", commands), 0);
}

// Two phases that differ in name, cell and space group are written as one CIF, which is checked as
// text, then for syntax, then by reading the second block back.
TEST(CIF_Report, SimpleCIFHoldsOneStructuralBlockPerPhase) {
  ex::CIF_Report_Phase a;
  a.Name = "parent";
  quellix::metrics::Set_Cell_From_Parameters({4.0f, 4.0f, 4.0f}, {90, 90, 90}, a.Cell);
  quellix::spacegroups::Set_SpaceGroup("P m -3 m", a.SpG);
  quellix::atoms::Allocate_Atom_List(1, a.Atoms);
  a.Atoms.Atom[0].Label = "Ba";
  a.Atoms.Atom[0].Sfac_Symbol = "Ba";
  a.Atoms.Atom[0].Mult = 1;
  // Occupancies are held as site multiplicity over the number of operators of the group. A full
  // site of multiplicity 1 among the 48 operators of P m -3 m is 1/48.
  a.Atoms.Atom[0].Occ = 1.0f / 48;
  // The copy takes over the atom list as well, so only what depends on the new cell and group is
  // set again below.
  ex::CIF_Report_Phase b = a;
  b.Name = "distorted phase";
  quellix::metrics::Set_Cell_From_Parameters({4.0f, 4.0f, 4.1f}, {90, 90, 90}, b.Cell);
  quellix::spacegroups::Set_SpaceGroup("P 4/m m m", b.SpG);
  // P 4/m m m has 16 operators, so the same full site is now 1/16. Keeping 1/48 would describe a
  // site that is one third occupied.
  b.Atoms.Atom[0].Occ = 1.0f / 16;
  const std::vector<std::string> lines = ex::Simple_CIF_Lines({a, b});
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "data_parent"), 1);
  // The blank in "distorted phase" becomes an underscore, because a CIF block name ends at the
  // first blank.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "data_distorted_phase"), 1);
  qs::Cif_Block_Data data;
  std::string message;
  // The last argument is the index of the last line, not the number of lines, hence the minus one.
  EXPECT_TRUE(qs::Parse_CIF_Lines(lines, 0, static_cast<int>(lines.size()) - 1, data, message)) << message;
  const std::string name =
      (std::filesystem::temp_directory_path() / ("simple_" + std::to_string(::getpid()) + ".cif")).string();
  ASSERT_EQ(ex::Write_Text_Lines(name, lines), 0);
  // The second block reads back as the second phase.
  qs::Reset_Error_Formats();
  qs::File_Lines_Type file;
  qs::Load_File_Lines(name, file);
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atm;
  // The final 2 asks for the second block. The checks below use values that differ between the
  // phases: c is 4.1 against 4.0 and the group number 123 against 221, so reading the first block
  // would show.
  qs::Read_CIF_Crystal(file.Line, file.NLines, cell, spg, atm, std::nullopt, 2);
  ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  EXPECT_NEAR(cell.Lengths[2], 4.1f, 1e-4);
  EXPECT_EQ(spg.Group_Number, 123);
  ASSERT_EQ(atm.Natoms, 1);
  // 1/16 times 16 gives 1. An occupancy left at the first phase's 1/48 would give 0.33.
  EXPECT_NEAR(atm.Atom[0].Occ * 16.0f, 1.0f, 1e-4);
  std::filesystem::remove(name);
}

// Follows values from the phase and pattern records into the template lines, then parses the whole
// result, since quoting and text fields can break the syntax without any single line looking
// wrong.
TEST(CIF_Report, ValuesTakeThePlaceholdersAndTheFileStaysValidCIF) {
  ex::CIF_Report_Phase ph;
  ph.Name = "Si phase";
  quellix::metrics::Set_Cell_From_Parameters({5.431f, 5.431f, 5.431f}, {90, 90, 90}, ph.Cell);
  quellix::spacegroups::Set_SpaceGroup("F d -3 m", ph.SpG);
  quellix::atoms::Allocate_Atom_List(1, ph.Atoms);
  ph.Atoms.Atom[0].Label = "Si";
  ph.Atoms.Atom[0].Sfac_Symbol = "Si";
  ph.Atoms.Atom[0].Mult = 8;
  // A full site again: multiplicity 8 over the 192 operators of F d -3 m.
  ph.Atoms.Atom[0].Occ = 8.0f / 192;
  ph.Z = 8;
  ph.Formula_Sum = "Si";
  ph.Pref_Orient = "none";
  ex::CIF_Report_Pattern pat;
  pat.Radiation = "neutron";
  pat.Profile_Function = "Pseudo-Voigt";
  pat.Program = "Tarnvale";
  pat.Date = "2026-12-19";
  pat.Block_Id = 2;
  // Three decimals on purpose, so the expected 7.13 shows rounding to two and not cutting, which
  // would give 7.12.
  pat.Rwp = 7.126;
  // An exact copy, name included, to force two equal block names; the second one gets the suffix
  // "_2".
  ex::CIF_Report_Phase second = ph;
  const std::vector<std::string> lines = ex::CIF_Report_Lines({ph, second}, pat);
  // Finds the first line that starts with the item name and a blank. The blank stops a longer name
  // with the same beginning from matching. With two phases the first block that holds the item
  // answers. An item alone on its line has no blank after it and comes back as "missing", so the
  // text field below is looked up by its whole line.
  auto line_of = [&lines](const std::string& item) {
    for (const std::string& l : lines)
      if (l.rfind(item + " ", 0) == 0) return l;
    return std::string("missing");
  };
  // The block line comes first, the same name twice is made unique.
  EXPECT_EQ(lines[0], "data_Si_phase");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "data_Si_phase_2"), 1);
  EXPECT_EQ(line_of("_pd_proc_ls_prof_wR_factor"), "_pd_proc_ls_prof_wR_factor        7.13");
  EXPECT_EQ(line_of("_pd_proc_ls_profile_function"), "_pd_proc_ls_profile_function      Pseudo-Voigt");
  // The comment after the placeholder stays.
  EXPECT_EQ(line_of("_pd_block_diffractogram_id"),
            "_pd_block_diffractogram_id        2  # The id used for the block containing");
  // An item the form does not hold is added to the block; a value with blanks is quoted.
  EXPECT_EQ(line_of("_audit_creation_method"),
            "_audit_creation_method               'Refinement CIF report written by Tarnvale'");
  // A text field takes its value on the line after its name.
  for (std::size_t i = 0; i + 1 < lines.size(); ++i)
    if (lines[i] == "_pd_proc_ls_pref_orient_corr") {
      // A semicolon in the first column opens a CIF text field, so this value cannot share the
      // line with its name.
      EXPECT_EQ(lines[i + 1], "; none");
    }
  qs::Cif_Block_Data data;
  std::string message;
  EXPECT_TRUE(qs::Parse_CIF_Lines(lines, 0, static_cast<int>(lines.size()) - 1, data, message)) << message;
}

// Looks at the item values before they are laid out, then at the finished lines, because the null
// value could still be changed on the way into the file.
TEST(CIF_Report, TimeOfFlightRangesGoToTheDetailsAndTheAngleItemsAreInapplicable) {
  ex::CIF_Report_Phase ph;
  ex::CIF_Report_Pattern pat;
  // This setting moves the ranges from the angle items into the details text.
  pat.Scan_Method = "tof";
  pat.Detector_Angle = 145.0;
  pat.Meas_Min = 5000.0;
  pat.Meas_Max = 20000.0;
  pat.Proc_Min = 6000.0;
  pat.Proc_Max = 19000.0;
  pat.Proc_Step = 4.5;
  // The phase is still empty here; its cell and group are filled in before the complete report is
  // built.
  const qs::CIF_Item_Values values = ex::CIF_Report_Values(ph, pat);
  // Compares whole names, as values are still separate from names at this stage.
  auto value_of = [&values](const std::string& item) {
    for (const auto& [name, value] : values)
      if (name == item) return value;
    return std::string("missing");
  };
  for (const char* item : {"_diffrn_radiation_wavelength", "_pd_meas_2theta_range_min", "_pd_meas_2theta_range_inc",
                           "_pd_proc_2theta_range_max", "_pd_proc_wavelength"})
    EXPECT_EQ(value_of(item), ".") << item;
  EXPECT_EQ(value_of("_pd_meas_2theta_fixed"), "145.0000");
  // Limits have four decimals and the step has five, so 4.5 appears as "4.50000". The measured
  // range comes first and the refined one after it.
  EXPECT_EQ(value_of("_pd_meas_special_details"),
            "Time of flight measured from 5000.0000 to 20000.0000 microseconds, refined from 6000.0000 to 19000.0000 "
            "microseconds, step 4.50000");
  // In the file the inapplicable value is the CIF null ".", not a quoted text.
  quellix::metrics::Set_Cell_From_Parameters({4.0f, 4.0f, 4.0f}, {90, 90, 90}, ph.Cell);
  quellix::spacegroups::Set_SpaceGroup("P m -3 m", ph.SpG);
  const std::vector<std::string> lines = ex::CIF_Report_Lines({ph}, pat);
  // Searches for the complete line, so the padding between name and value has to match too.
  EXPECT_NE(std::find(lines.begin(), lines.end(), "_pd_meas_2theta_range_min         ."), lines.end());
  EXPECT_NE(std::find(lines.begin(), lines.end(), "_pd_meas_2theta_fixed             145.0000"), lines.end());
}

}  // namespace
