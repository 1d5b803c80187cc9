// Every tabulated setting with its origin moved, written as the plain list of its operators, read
// on the generator road, the CIF road and the editor's import: each is the group it lists or is
// refused naming an operator, never another group. The settings and the moves are made with
// gemmi's Hall-symbol reader, and gemmi reads the texts back as the oracle of the group listed.
#include <gemmi/symmetry.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "../../common/operator_lists.h"
#include "../../common/temp_path.h"
#include "group_sets.h"
#include "model/pcr_phase_model.h"
#include "pcr/structure_import.h"
#include "sgtables/space_group_info.h"
#include "spacegroups/set_spacegroup.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "structures/cif_reader.h"
#include "structures/structure_file_frame.h"

namespace fs = std::filesystem;
namespace qg = quellix::spacegroups;

namespace {

using import_test::Control_File_Group;
using import_test::Op48;
using import_test::Operators_Of;
using import_test::Wrap;

// The operators of a table setting by gemmi, its origin moved by s (48ths): x' = x + s takes
// (R, t) to (R, t + (I - R) s).
std::vector<Op48> Moved_Group(const std::string& hall, const std::array<int, 3>& s) {
  std::vector<Op48> ops;
  for (const gemmi::Op& g : gemmi::symops_from_hall(hall.c_str()).all_ops_sorted()) {
    Op48 op;
    for (int i = 0; i < 3; ++i) {
      int t = 2 * g.tran[i] * 24 / gemmi::Op::DEN + s[i];
      for (int j = 0; j < 3; ++j) {
        op.rot[i][j] = g.rot[i][j] / gemmi::Op::DEN;
        t -= op.rot[i][j] * s[j];
      }
      op.tran[i] = Wrap(t, 48);
    }
    ops.push_back(op);
  }
  return ops;
}

bool Off_The_24ths(const Op48& op) {
  return std::any_of(op.tran.begin(), op.tran.end(), [](int t) { return t % 2 != 0; });
}

// The text of an operator: "-y+7/8,x+1/16,z".
std::string Text_Of(const Op48& op) { return quellix::testing_support::Triplet_Text(op.rot, op.tran, 48); }

// The group the texts list, as gemmi reads them: every operator once, the list closed.
std::set<Op48> Gemmi_Listed(const std::vector<std::string>& texts) {
  std::vector<gemmi::Op> ops;
  for (const std::string& t : texts) ops.push_back(gemmi::parse_triplet(t));
  std::set<Op48> listed;
  for (const gemmi::Op& g : gemmi::split_centering_vectors(ops).all_ops_sorted()) {
    Op48 op;
    for (int i = 0; i < 3; ++i) {
      for (int j = 0; j < 3; ++j) op.rot[i][j] = g.rot[i][j] / gemmi::Op::DEN;
      op.tran[i] = Wrap(2 * g.tran[i] * 24 / gemmi::Op::DEN, 48);
    }
    listed.insert(op);
  }
  return listed;
}

// A cell that suits the setting's axes (the reader takes rhombohedral axes from an R symbol on a
// rhombohedral cell).
std::string Cell_For(const qg::Spg_Type& g, const std::string& hm) {
  if (hm.ends_with(":R")) return "5 5 5 80 80 80";
  if (g.Hexagonal_Axes) return "5 5 7 90 90 120";
  return "5 6 7 90 97 90";
}

std::string Cif_Text(const std::string& cell, const std::string& hm, const std::vector<std::string>& texts) {
  static constexpr const char* names[6] = {"_cell_length_a",    "_cell_length_b",   "_cell_length_c",
                                           "_cell_angle_alpha", "_cell_angle_beta", "_cell_angle_gamma"};
  std::istringstream values(cell);
  std::string text = "data_moved\n";
  for (const char* name : names) {
    std::string v;
    values >> v;
    text += std::string(name) + " " + v + "\n";
  }
  if (!hm.empty()) text += "_symmetry_space_group_name_H-M '" + hm + "'\n";
  text += "loop_\n_space_group_symop_operation_xyz\n";
  for (const std::string& t : texts) text += "'" + t + "'\n";
  text +=
      "loop_\n_atom_site_label\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
      "_atom_site_fract_z\nO1 O 0.1234 0.2345 0.3456\n";
  return text;
}

// Whether a refusal names one of the operators off the grid of 24ths.
bool Names_An_Operator_Off_The_Grid(const std::string& message, const std::vector<Op48>& ops) {
  return std::any_of(ops.begin(), ops.end(), [&](const Op48& op) {
    return Off_The_24ths(op) && message.find(Text_Of(op)) != std::string::npos;
  });
}

}  // namespace

TEST(ShiftedOriginLists, EveryTableSettingIsTheGroupItListsOrRefusedNamingAnOperator) {
  if (quellix::sgtables::Space_Group_Info_Table.empty()) quellix::sgtables::Load_Space_Group_Info_Table();
  const auto& table = quellix::sgtables::Space_Group_Info_Table;
  ASSERT_EQ(table.size(), 612u);
  const fs::path dir = quellix::testing_support::Unique_Temp_Path("shifted_origin_lists", "");
  fs::create_directories(dir);
  const std::string code = (dir / "moved").string();
  std::mt19937 random(161);
  std::uniform_int_distribution<int> any48(0, 47), any24(0, 23);
  int read = 0, refused = 0, written = 0;
  for (std::size_t row = 0; row < table.size(); ++row) {
    const std::string hall(quellix::strings::Trim_Blanks(table[row].Hall_Symbol));
    std::string hm(quellix::strings::Trim_Blanks(table[row].HM_Symbol));
    qg::Spg_Type tabulated;
    qg::Set_SpaceGroup(hall, tabulated, nullptr, -1, "HAL");
    const std::array<std::array<int, 3>, 4> moves = {{{any48(random), any48(random), any48(random)},
                                                      {2 * any24(random), 2 * any24(random), 2 * any24(random)},
                                                      {6, 0, 0},
                                                      {3, 0, 0}}};
    for (const std::array<int, 3>& s : moves) {
      const std::vector<Op48> ops = Moved_Group(hall, s);
      std::vector<std::string> texts;
      for (const Op48& op : ops) texts.push_back(Text_Of(op));
      const bool on_grid = std::none_of(ops.begin(), ops.end(), Off_The_24ths);
      SCOPED_TRACE(hall + " moved by (" + std::to_string(s[0]) + " " + std::to_string(s[1]) + " " +
                   std::to_string(s[2]) + ")/48: " + texts[std::min<std::size_t>(1, texts.size() - 1)]);
      const std::set<Op48> listed(ops.begin(), ops.end());
      ASSERT_EQ(listed.size(), ops.size());
      if (on_grid) {
        ASSERT_EQ(Gemmi_Listed(texts), listed);
      }

      // The generator road.
      qg::Spg_Type g;
      qg::Reset_Error_Symmetry();
      qg::Set_SpaceGroup(" ", g, &texts, static_cast<int>(texts.size()), "GEN");
      if (on_grid) {
        ASSERT_FALSE(qg::Symmetry_Error_Flag) << qg::Symmetry_Error_Text;
        EXPECT_EQ(Operators_Of(g), listed);
      } else {
        EXPECT_TRUE(qg::Symmetry_Error_Flag);
        EXPECT_TRUE(Names_An_Operator_Off_The_Grid(qg::Symmetry_Error_Text, ops)) << qg::Symmetry_Error_Text;
      }
      qg::Reset_Error_Symmetry();

      // The CIF road: the loop with the setting's symbol beside it, or alone when the loop gives
      // no group (the symbol would then name the group).
      const std::string cif = Cif_Text(Cell_For(tabulated, hm), on_grid ? hm : "", texts);
      {
        std::vector<std::string> lines;
        std::istringstream in(cif);
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        quellix::metrics::Cell_Type cell;
        qg::Spg_Type spg;
        quellix::atoms::Atom_List_Type atm;
        quellix::structures::Reset_Error_Formats();
        quellix::structures::Read_CIF_Crystal(lines, static_cast<int>(lines.size()), cell, spg, atm);
        if (on_grid) {
          ASSERT_FALSE(quellix::structures::Err_Formats) << quellix::structures::Err_Formats_Mess;
          EXPECT_EQ(Operators_Of(spg), listed) << spg.HM_Symbol << " " << spg.Hall_Symbol;
        } else {
          EXPECT_TRUE(quellix::structures::Err_Formats);
          EXPECT_TRUE(Names_An_Operator_Off_The_Grid(quellix::structures::Err_Formats_Mess, ops))
              << quellix::structures::Err_Formats_Mess;
        }
        quellix::structures::Reset_Error_Formats();
      }

      // The import, as felvarin takes the file too: the control file's symbol rebuilds the
      // operators listed, or the group is refused with a word.
      std::ofstream(code + ".cif", std::ios::binary) << cif;
      std::string name = code;
      if (tarnvale::Import_CIF_File(name)) {
        EXPECT_TRUE(on_grid);
        const std::string symbol = tarnvale::PCR_Phases[1].Magnetic.SpG_Symbol;
        EXPECT_LE(symbol.size(), 20u) << symbol;
        EXPECT_EQ(Operators_Of(Control_File_Group(symbol)), listed) << symbol;
        ++written;
      } else if (on_grid) {
        EXPECT_NE(tarnvale::Import_Error_Message.find("has no symbol a control file can hold"), std::string::npos)
            << tarnvale::Import_Error_Message;
      } else {
        EXPECT_TRUE(Names_An_Operator_Off_The_Grid(tarnvale::Import_Error_Message, ops))
            << tarnvale::Import_Error_Message;
      }
      (on_grid ? read : refused) += 1;
    }
  }
  fs::remove_all(dir);
  // Every setting moved by (1/8, 0, 0) has its translations on the grid; both ends of the import
  // are met.
  EXPECT_GE(read, 612);
  EXPECT_GT(refused, 0);
  EXPECT_GT(written, 0);
}
