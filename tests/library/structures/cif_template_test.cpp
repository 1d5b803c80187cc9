// The CIF publication template and the powder-profile block: layout, and every structure
// written reads back through the CIF reader with the same content.
#include "structures/cif_template.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../../common/temp_path.h"
#include "metrics/displacements.h"
#include "spacegroups/set_spacegroup.h"
#include "structures/block_location.h"
#include "structures/cif_reader.h"
#include "structures/cif_syntax.h"
#include "structures/structure_file_frame.h"
#include "system/units.h"

namespace qs = quellix::structures;
namespace qa = quellix::atoms;
namespace qm = quellix::metrics;
namespace qg = quellix::spacegroups;
using quellix::testing_support::Unique_Temp_Path;

namespace {

// TARNVALE_TEST_DATA has to be supplied as a string by the build. The folder keeps its trailing
// slash because the tests append bare file names to it.
const std::string Data_Folder = std::string(TARNVALE_TEST_DATA) + "/structures/cif/";

// Holds the three results that Read_CIF_Crystal fills, so that a source and its written copy can
// be compared field by field.
struct Crystal {
  qm::Cell_Type cell;
  qg::Spg_Type spg;
  qa::Atom_List_Type atm;
};

// The outcome is left in the shared flag qs::Err_Formats, which is cleared here first. A caller
// has to look at it before the next Read_File, because that call clears it again. Blocks count
// from 1, as the three reads of multi_block.cif show.
Crystal Read_File(const std::string& name, int block = 1) {
  Crystal c;
  qs::Reset_Error_Formats();
  qs::File_Lines_Type file;
  qs::Load_File_Lines(name, file);
  // After a failed load there is nothing to parse. Skipping the reader keeps the load's own
  // message for the assertion that prints Err_Formats_Mess.
  if (!qs::Err_Formats) qs::Read_CIF_Crystal(file.Line, file.NLines, c.cell, c.spg, c.atm, std::nullopt, block);
  return c;
}

// The lines come back without their newline characters. A file that cannot be opened gives an
// empty vector, which then fails the caller's size check.
std::vector<std::string> File_Lines(const std::string& name) {
  std::ifstream in(name);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);
  return lines;
}

// A triclinic phase with an isotropic atom, an anisotropic one given as betas and a negative
// coordinate.
Crystal Small_Phase() {
  Crystal c;
  qm::Reset_Metrics_Error();
  // The uncertainties decide how each value is printed: 0.0003 on a gives 5.4307(3) and 0.05 on
  // beta gives 100.00(5). A zero uncertainty gives no parentheses, as with b, printed as 6.00000.
  const quellix::Vec3f lengths{5.4307f, 6.0f, 7.0f}, angles{90, 100, 90}, lsu{0.0003f, 0, 0}, asu{0, 0.05f, 0};
  qm::Set_Cell_From_Parameters(lengths, angles, c.cell, "A", &lsu, &asu);
  qg::Reset_Error_Symmetry();
  qg::Set_SpaceGroup("P -1", c.spg);
  qa::Allocate_Atom_List(2, c.atm);
  qa::Atom_Type& o = c.atm.Atom[0];
  o.Label = "O1";
  o.Sfac_Symbol = "O2-";
  o.Chem = "O";
  o.X = {0.1f, -0.25f, 0.5f};
  o.X_Std = {0.0003f, 0, 0};
  // P -1 has two operators, so multiplicity 2 is the general position and an occupancy of 1.0
  // fills the site: 1.0 x 2 / 2 = 1. This first site sets the scale for the printed occupancies,
  // so Fe1's value stays unchanged by it.
  o.Mult = 2;
  o.Occ = 1.0f;
  o.Biso = 1.0f;
  qa::Atom_Type& fe = c.atm.Atom[1];
  fe.Label = "Fe1";
  fe.Sfac_Symbol = "Fe";
  fe.Chem = "Fe";
  fe.X = {0, 0, 0};
  fe.Mult = 1;
  fe.Occ = 0.25f;  // half a site of multiplicity 1 in a group of 2 positions
  fe.Thermal_Type = "aniso";
  // With this type the tensor is printed as it stands: 0.01 with an uncertainty of 0.001 becomes
  // 0.0100(10) in the aniso row, with no conversion through the cell.
  fe.U_Type = "u_ij";
  fe.U = {0.01f, 0.02f, 0.03f, 0.001f, 0.002f, 0.003f};
  fe.U_Std = {0.001f, 0.001f, 0.001f, 0, 0, 0};
  return c;
}

}  // namespace

// Each source is read, written in each form and read again. The comparison is between two results
// of the same reader, so it tests that writer and reader agree, and not that the first reading was
// right.
TEST(WriteCifTemplate, EveryFormReadsBackWithTheSameStructure) {
  struct Source {
    std::string file;
    int block;
  };
  const std::vector<Source> sources = {{"cod_monoclinic.cif", 1}, {"icsd_spinel.cif", 1},        {"hall_only.cif", 1},
                                       {"operators_only.cif", 1}, {"refinement_program.cif", 1}, {"multi_block.cif", 1},
                                       {"multi_block.cif", 2},    {"multi_block.cif", 3}};
  for (const Source& source : sources) {
    const Crystal in = Read_File(Data_Folder + source.file, source.block);
    ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
    // The structure has to survive in each form, whatever publication sections surround it. The
    // trace names file, block and kind, since the assertions below are shared by all combinations.
    for (const int kind : {0, 1, 2, 3, -1}) {
      SCOPED_TRACE(source.file + " block " + std::to_string(source.block) + " kind " + std::to_string(kind));
      const std::string name = Unique_Temp_Path("template", ".cif");
      ASSERT_EQ(qs::Write_CIF_Template(name, kind, "phase of " + source.file, in.cell, in.spg, in.atm), 0);
      // The written structure is expected in block 1 whichever block it came from. That holds for
      // kind 0 too, although that form also contains a data_global line.
      const Crystal out = Read_File(name);
      ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
      for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(out.cell.Lengths[k], in.cell.Lengths[k], 1e-4);
        EXPECT_NEAR(out.cell.Angles[k], in.cell.Angles[k], 1e-4);
        // The uncertainties need a tighter bound than the values: 0.0003 coming back as 0.00035
        // would pass a tolerance of 1e-4 but fails 1e-6.
        EXPECT_NEAR(out.cell.Lengths_Sigma[k], in.cell.Lengths_Sigma[k], 1e-6);
        EXPECT_NEAR(out.cell.Angles_Sigma[k], in.cell.Angles_Sigma[k], 1e-6);
      }
      EXPECT_EQ(out.spg.Multiplicity, in.spg.Multiplicity);
      EXPECT_EQ(out.spg.Group_Number, in.spg.Group_Number);
      // This has to stop the test on a mismatch, because the loop below indexes both atom lists
      // with the source's count.
      ASSERT_EQ(out.atm.Natoms, in.atm.Natoms);
      for (int i = 0; i < in.atm.Natoms; ++i) {
        const qa::Atom_Type& a = in.atm.Atom[i];
        const qa::Atom_Type& b = out.atm.Atom[i];
        SCOPED_TRACE(a.Label);
        EXPECT_EQ(b.Label, a.Label);
        EXPECT_EQ(b.Chem, a.Chem);
        EXPECT_EQ(b.Mult, a.Mult);
        for (int k = 0; k < 3; ++k) {
          EXPECT_NEAR(b.X[k], a.X[k], 1e-5);
          EXPECT_NEAR(b.X_Std[k], a.X_Std[k], 1e-7);
        }
        // The file prints the occupancy of the site, while Occ holds its share of the general
        // position. Equality here means that the reader undoes the conversion made by the writer.
        EXPECT_NEAR(b.Occ, a.Occ, 1e-5);
        EXPECT_EQ(b.Thermal_Type, a.Thermal_Type);
        if (a.Thermal_Type == "aniso") {
          // The reader delivers betas, which depend on the cell edges as well as on the
          // displacements. Converting each tensor with its own cell lets one tolerance in square
          // angstroms serve for all sources.
          const qm::Aniso ua = qm::Convert_Beta_to_U(a.U, in.cell), ub = qm::Convert_Beta_to_U(b.U, out.cell);
          for (std::size_t k = 0; k < 6; ++k) EXPECT_NEAR(ub[k], ua[k], 1e-6);
          // The expected value is worked out from the source tensor instead of a.Ueq, so the check
          // does not depend on what the source said about Ueq.
          EXPECT_NEAR(b.Ueq, qm::Get_U_Equiv(in.cell, ua), 1e-4);
        } else {
          // B is written as U rounded to the precision of its s.u., so it comes back within
          // that s.u., and the s.u. within the rounding of its last digit.
          EXPECT_NEAR(b.Biso, a.Biso, std::max(1e-3f, a.Biso_Std));
          // With a Biso_Std of 0.08, B may move by 0.08 and its s.u. by 0.02. Without an s.u. both
          // bounds fall back to 1e-3.
          EXPECT_NEAR(b.Biso_Std, a.Biso_Std, std::max(1e-3f, 0.25f * a.Biso_Std));
        }
      }
      std::remove(name.c_str());
    }
  }
}

TEST(WriteCifTemplate, StructuralDataLayout) {
  const Crystal c = Small_Phase();
  // The blanks around the title are dropped and the inner run of two becomes a single underscore,
  // giving data_my_phase.
  const std::vector<std::string> lines = qs::CIF_Template_Lines(2, "  my  phase ", c.cell, c.spg, c.atm);
  const std::vector<std::string> head = {
      std::string(66, '#'),
      "###    CIF file from Quellix, contains only structural data    ###",
      std::string(66, '#'),
      " ",
      "data_my_phase",
      " ",
      " ",
      "#" + std::string(77, '='),
      " ",
      "# 6. CRYSTAL DATA",
      " ",
      "_symmetry_cell_setting               ?",
      "_symmetry_space_group_name_H-M       'P -1'",
      "_symmetry_space_group_name_Hall      '-P 1'",
      " ",
      "loop_",
      "    _symmetry_equiv_pos_as_xyz",
      "'x,y,z'",
      "'-x,-y,-z'",
      " ",
      "_cell_length_a                       5.4307(3)",
      "_cell_length_b                       6.00000",
  };
  // Guards the indexing below: a shorter result would be read past its end.
  ASSERT_GE(lines.size(), head.size());
  for (std::size_t k = 0; k < head.size(); ++k) EXPECT_EQ(lines[k], head[k]) << k;
  // Gives the index of the first line with this beginning, or -1 when there is none.
  const auto find = [&lines](const std::string& start) {
    for (std::size_t k = 0; k < lines.size(); ++k)
      if (lines[k].rfind(start, 0) == 0) return static_cast<int>(k);
    return -1;
  };
  EXPECT_EQ(lines[find("_cell_angle_beta")], "_cell_angle_beta                     100.00(5)");
  // The volume is computed from the cell, 5.4307 x 6 x 7 x sin 100 degrees or about 224.62, so it
  // is compared as a number. The line length of 45 fixes where the field ends, and std::stod skips
  // the blanks before the digits.
  const std::string volume = lines[find("_cell_volume")];
  EXPECT_EQ(volume.size(), 45u);
  EXPECT_NEAR(std::stod(volume.substr(31)), c.cell.Volume, 1e-3);

  // The adp type is the last column name of the atom loop, so the next line is the first atom. A
  // missing header gives -1 + 1 = 0, which the assertion below turns into a failure.
  const int rows = find("    _atom_site_adp_type") + 1;
  ASSERT_GT(rows, 0);
  // B = 1 gives U = 1/(8 pi^2); a negative coordinate has one blank before it, others two.
  EXPECT_EQ(lines[rows].substr(0, 27), " O1                    O2- ");
  // 1/(8 pi^2) is 0.012665, printed to five places as 0.01267. The x coordinate is cut to the
  // digits of its uncertainty, 0.1000(3), while z has none and keeps five places.
  EXPECT_NE(lines[rows].find("  0.1000(3) -0.2500  0.50000  0.01267  1.00000 Uiso"), std::string::npos) << lines[rows];
  // The first site is scaled to full occupancy; Fe1 holds a quarter of the general position
  // on a site of half of it: a half-occupied site.
  EXPECT_NE(lines[rows + 1].find(" 0.50000 Uani"), std::string::npos) << lines[rows + 1];
  const int aniso = find("    _atom_site_aniso_type_symbol");
  ASSERT_GT(aniso, 0);
  // Seven lines up from the type symbol is the label, which leaves room for exactly six tensor
  // columns between them.
  EXPECT_EQ(lines[aniso - 7], "    _atom_site_aniso_label ");
  EXPECT_EQ(lines[aniso + 1].substr(0, 29), " Fe1  0.0100(10)  0.0200(10) ");
  EXPECT_EQ(lines.back().substr(lines.back().size() - 6), "  Fe  ");
  // O1 is isotropic and gets no row here, so the single Fe1 row directly after the header ends the
  // file.
  EXPECT_EQ(std::ssize(lines), aniso + 2);

  // A data name without blanks; an empty title gives data_?.
  EXPECT_EQ(qs::CIF_Template_Lines(2, "   ", c.cell, c.spg, c.atm)[4], "data_?");

  // A first site holding less than a millionth of a site is no scale: the occupancies are the
  // sites' own (scaled to 1e-40, Fe1's was written INF).
  Crystal tiny = Small_Phase();
  // Dividing Fe1's 0.5 by 1e-40 would give 5e39, above the largest float of about 3.4e38. That is
  // how an infinite occupancy would arise.
  tiny.atm.Atom[0].Occ = 1.0e-40f;
  const std::vector<std::string> unscaled = qs::CIF_Template_Lines(2, "t", tiny.cell, tiny.spg, tiny.atm);
  // The aniso row starts with the same label, but the atom loop comes earlier, so the first match
  // is the row with the occupancy.
  const auto row =
      std::find_if(unscaled.begin(), unscaled.end(), [](const std::string& l) { return l.rfind(" Fe1 ", 0) == 0; });
  ASSERT_NE(row, unscaled.end());
  EXPECT_NE(row->find(" 0.50000 Uani"), std::string::npos) << *row;
  for (const std::string& l : unscaled) EXPECT_EQ(l.find("INF"), std::string::npos) << l;
}

TEST(WriteCifTemplate, FormsDifferInTheirSections) {
  const Crystal c = Small_Phase();
  struct Case {
    int kind;
    std::vector<std::string> present, absent;
  };
  const std::vector<Case> cases = {
      {0,
       {"data_global", "# 6. CRYSTAL DATA", "_exptl_crystal_description", "loop_"},
       {"_pd_spec_size_axial", "# 6. POWDER SPECIMEN AND CRYSTAL DATA"}},
      {1,
       {"# 6. POWDER SPECIMEN AND CRYSTAL DATA", "_pd_spec_size_axial", "_pd_block_diffractogram_id"},
       {"data_global", "_exptl_crystal_description", "_diffrn_reflns_number"}},
      {-1,
       {"_journal_year", "_refine_ls_matrix_type"},
       {"data_global", "# 6. CRYSTAL DATA", "# 6. POWDER SPECIMEN AND CRYSTAL DATA", "_pd_spec_size_axial",
        "_exptl_crystal_description", std::string(78, '#')}},
      {3, {"# 9. ATOMIC COORDINATES AND DISPLACEMENT PARAMETERS"}, {"# 6. CRYSTAL DATA", "_journal_year"}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.kind);
    const std::vector<std::string> lines = qs::CIF_Template_Lines(k.kind, "x", c.cell, c.spg, c.atm);
    // Matching from the start of the line keeps the two section 6 headings apart, although both
    // end in CRYSTAL DATA.
    const auto has = [&lines](const std::string& start) {
      for (const std::string& line : lines)
        if (line.rfind(start, 0) == 0) return true;
      return false;
    };
    for (const std::string& p : k.present) EXPECT_TRUE(has(p)) << p;
    for (const std::string& a : k.absent) EXPECT_FALSE(has(a)) << a;
    // Placeholder items put "?" in column 38, and the whole file is valid CIF.
    for (const std::string& line : lines)
      if (line.rfind("_journal_year", 0) == 0) {
        EXPECT_EQ(line, "_journal_year                        ?");
      }
    // The last argument is the index of the final line, not a count, hence size - 1.
    qs::Cif_Block_Data data;
    std::string message;
    EXPECT_TRUE(qs::Parse_CIF_Lines(lines, 0, static_cast<int>(lines.size()) - 1, data, message)) << message;
    // Kinds 0, 1 and -1 close with this line. Kinds 2 and 3 are left out of the check, and kind 2
    // ends with its atom data.
    if (k.kind < 2) {
      EXPECT_EQ(lines.back(), "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    }
  }
}

TEST(WriteCifTemplate, ItemValuesReplaceThePlaceholders) {
  const Crystal c = Small_Phase();
  // The first five names occur in form 1 and are replaced where they stand. The last one does not,
  // and so tests the insertion.
  const qs::CIF_Item_Values values = {{"_cell_formula_units_Z", "2"},
                                      {"_pd_block_diffractogram_id", "7"},
                                      {"_pd_proc_ls_profile_function", "pseudo-Voigt function"},
                                      {"_pd_proc_ls_pref_orient_corr", "none"},
                                      {"_diffrn_radiation_wavelength", "."},
                                      {"_audit_creation_date", "2026-12-19"}};
  const std::vector<std::string> lines = qs::CIF_Template_Lines(1, "x", c.cell, c.spg, c.atm, &values);
  struct Expected {
    std::string line;
    std::string next;  // the line after it, when it matters
  };
  const std::vector<Expected> expected = {
      {"_cell_formula_units_Z                2", ""},
      // A comment after the placeholder stays.
      {"_pd_block_diffractogram_id        7  # The id used for the block containing", ""},
      // Blanks make a quoted value.
      {"_pd_proc_ls_profile_function      'pseudo-Voigt function'", ""},
      // A text field takes the value on its own line.
      {"_pd_proc_ls_pref_orient_corr", "; none"},
      // "." is the null value, unquoted.
      {"_diffrn_radiation_wavelength         .", ""},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.line);
    const auto at = std::find(lines.begin(), lines.end(), e.line);
    ASSERT_NE(at, lines.end());
    // Only the text field sets a following line, because its value stands below the item name
    // after the semicolon.
    if (!e.next.empty()) {
      ASSERT_NE(at + 1, lines.end());
      EXPECT_EQ(*(at + 1), e.next);
    }
  }
  // An item the form does not hold follows the data-block line.
  const auto block = std::find(lines.begin(), lines.end(), "data_x");
  ASSERT_NE(block, lines.end());
  ASSERT_NE(block + 1, lines.end());
  EXPECT_EQ(*(block + 1), "_audit_creation_date                 2026-12-19");
  // Without values the form is unchanged.
  const std::vector<std::string> plain = qs::CIF_Template_Lines(1, "x", c.cell, c.spg, c.atm);
  // The one extra line is the inserted audit date. The other five values, the text field included,
  // reuse lines that the form already has.
  EXPECT_EQ(lines.size(), plain.size() + 1);
  EXPECT_NE(std::find(plain.begin(), plain.end(), "_cell_formula_units_Z                ?"), plain.end());
  qs::Cif_Block_Data data;
  std::string message;
  EXPECT_TRUE(qs::Parse_CIF_Lines(lines, 0, static_cast<int>(lines.size()) - 1, data, message)) << message;
}

TEST(WriteCifPowderProfile, BlockIdentifierAndOverwrite) {
  const std::string name = Unique_Temp_Path("profile", ".cif");
  {
    std::ofstream old(name);
    // Forty lines are more than the 18 of a profile block, so any old text left behind would show
    // in the line count.
    for (int k = 0; k < 40; ++k) old << "old line " << k << "\n";
  }
  struct Case {
    int id;
    std::string line;
  };
  // The number is right-aligned in three columns: 7 ends in column 22, and 1000 does not fit and
  // is shown as three asterisks. Zero stands for no identifier and gives the CIF placeholder.
  for (const Case& c :
       std::vector<Case>{{0, "_pd_block_id      ?"}, {7, "_pd_block_id         7"}, {1000, "_pd_block_id       ***"}}) {
    SCOPED_TRACE(c.id);
    ASSERT_EQ(qs::Write_CIF_Powder_Profile(name, c.id), 0);
    const std::vector<std::string> lines = File_Lines(name);
    ASSERT_EQ(lines.size(), 18u);
    EXPECT_EQ(lines[0], "data_profile");
    EXPECT_EQ(lines[1], " ");
    EXPECT_EQ(lines[2], c.line);
    EXPECT_EQ(lines[12], "?     ?     ?     ?     ?     ?     ?");
    EXPECT_EQ(lines[14].size(), 78u);
    EXPECT_EQ(lines[17], "# !@#$%^&*()_+{}:\"~<>?|\\-=[];'`,./ ");
    qs::Cif_Block_Data data;
    std::string message;
    ASSERT_TRUE(qs::Parse_CIF_Lines(lines, 0, 17, data, message)) << message;
    ASSERT_EQ(data.Loops.size(), 1u);
    // Seven column names and the seven question marks of the data line make exactly one row.
    EXPECT_EQ(data.Loops[0].Names.size(), 7u);
    EXPECT_EQ(data.Loops[0].Rows(), 1);
  }
  // A unit still connected to the file is closed and the file rewritten from its start.
  namespace sys = quellix::system;
  sys::Open_Options append;
  append.position = sys::File_Position::Append;
  append.action = sys::File_Action::Write;
  // The unit is opened for appending, so writing through it would add to the 18 lines already
  // there. The unchanged count below shows that the file was started afresh.
  ASSERT_EQ(sys::Open_Unit(77, name, append), 0);
  ASSERT_EQ(qs::Write_CIF_Powder_Profile(name, 3), 0);
  EXPECT_FALSE(sys::Is_Unit_Connected(77));
  EXPECT_EQ(File_Lines(name).size(), 18u);
  std::remove(name.c_str());
}

TEST(WriteCifTemplate, LabelsThatAreNotPlainWordsAreQuoted) {
  Crystal c = Small_Phase();
  // Unquoted, the blank in the first label would split it into two values, and the leading # of
  // the second would turn the rest of its row into a comment. The aniso loop repeats the second
  // label, so it needs the quotes there too.
  const std::vector<std::string> labels = {"O 1", "#Fe"};
  for (std::size_t k = 0; k < labels.size(); ++k) c.atm.Atom[k].Label = labels[k];
  const std::string name = Unique_Temp_Path("labels", ".cif");
  ASSERT_EQ(qs::Write_CIF_Template(name, 2, "quoted labels", c.cell, c.spg, c.atm), 0);
  const Crystal back = Read_File(name);
  ASSERT_FALSE(qs::Err_Formats) << qs::Err_Formats_Mess;
  ASSERT_EQ(back.atm.Natoms, 2);
  for (std::size_t k = 0; k < labels.size(); ++k) EXPECT_EQ(back.atm.Atom[k].Label, labels[k]);
  EXPECT_EQ(back.atm.Atom[1].Thermal_Type, "aniso");
  std::remove(name.c_str());
}
