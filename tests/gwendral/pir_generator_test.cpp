// The database generator as a process: its records multiply like their operators, the
// characters at Gamma are those of the point-group character tables, stars at the zone boundary
// have the published dimensions, and the shipped Docs/PIR_data.txt is what the generator writes.
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <fstream>
#include <sstream>
#include <map>
#include <string>
#include <vector>

#include "gwendral_fixtures.h"
#include "irreps_block.h"
#include "pir_database.h"
#include "../common/tool_process.h"

using namespace gwendral;

namespace {

class PIR_Generator_Test : public gwendral_test::Working_Directory {};

// A class key of a rotation: determinant, trace and, for a diagonal matrix, its diagonal.
std::string Rotation_Key(const PIR_Op_Matrix& op) {
  int r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = op[i][j] / op[3][3];
  const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) - r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                  r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
  bool diagonal = true;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) diagonal = diagonal && (i == j || r[i][j] == 0);
  std::string key = std::to_string(det) + ":" + std::to_string(r[0][0] + r[1][1] + r[2][2]) + ":";
  if (diagonal)
    for (int i = 0; i < 3; ++i) key += std::to_string(r[i][i]);
  return key;
}

using Characters = std::map<std::string, double>;

// Characters of a record by class key; the keys of one record must agree.
Characters Record_Characters(int n) {
  Characters chi;
  const int d = PIR_Database.Dimension[n];
  for (int m = 1; m <= PIR_Database.Op_Count[n]; ++m) {
    PIR_Op_Matrix op{};
    pir_data_unpack_operatormatrix(n, m, op);
    std::vector<double> matrix(static_cast<std::size_t>(d) * d, 0.0);
    pir_data_get_irmatrix(n, {0, 0, 0}, op, matrix.data(), d);
    double trace = 0;
    for (int i = 0; i < d; ++i) trace += matrix[i * d + i];
    const std::string key = Rotation_Key(op);
    const auto [it, fresh] = chi.emplace(key, trace);
    if (!fresh) EXPECT_NEAR(it->second, trace, 1e-6) << "record " << n << " class " << key;
  }
  return chi;
}

}  // namespace

// Character tables of Bradley and Cracknell (1972), Table 2.2: Ci, D2, C3 and C6; a complex pair
// of one-dimensional irreps joined into one real irrep has the character 2 cos(2 pi m / n).
TEST_F(PIR_Generator_Test, GammaCharactersAndMultiplicationTables) {
  const std::string e = "1:3:111", i = "-1:-3:-1-1-1", c2z = "1:-1:-1-11", c2y = "1:-1:-11-1", c2x = "1:-1:1-1-1";
  const std::string c3 = "1:0:", c6 = "1:2:";
  const std::map<int, std::vector<Characters>> published = {
      {2, {{{e, 1}, {i, 1}}, {{e, 1}, {i, -1}}}},
      {16,
       {{{e, 1}, {c2z, 1}, {c2y, 1}, {c2x, 1}},
        {{e, 1}, {c2z, 1}, {c2y, -1}, {c2x, -1}},
        {{e, 1}, {c2z, -1}, {c2y, 1}, {c2x, -1}},
        {{e, 1}, {c2z, -1}, {c2y, -1}, {c2x, 1}}}},
      {143, {{{e, 1}, {c3, 1}}, {{e, 2}, {c3, -1}}}},
      {168,
       {{{e, 1}, {c6, 1}, {c3, 1}, {c2z, 1}},
        {{e, 1}, {c6, -1}, {c3, 1}, {c2z, -1}},
        {{e, 2}, {c6, 1}, {c3, -1}, {c2z, -2}},
        {{e, 2}, {c6, -1}, {c3, -1}, {c2z, 2}}}},
  };
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, MAKE_PIR_DATA_EXE, {"PIR_data.txt", "2", "16", "143", "168", "227"}),
            0);
  Reset_PIR_Error();
  Read_PIR_Data((dir_ / "").string());
  ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  int records = 0;
  for (const auto& [group, table] : published) {
    std::vector<int> matched(table.size(), 0);
    const auto& range = PIR_SG_Table[group];
    // The first record of the group's range is its identity representation at Gamma.
    EXPECT_EQ(PIR_Database.Irrep_Label[range.First_Record].substr(0, 3), "GM1") << group;
    std::vector<std::pair<Characters, int>> gamma;
    for (int n = range.First_Record; n <= range.Last_Record; ++n) {
      if (PIR_Database.K_Count[n] < 1) continue;
      ++records;
      EXPECT_EQ(PIR_Database.SG_Symbol[n].substr(0, range.Symbol.size()), range.Symbol) << n;
      Reset_PIR_Error();
      pir_data_test_multiplication_table(n);
      EXPECT_FALSE(PIR_Error_Flag) << n << ": " << PIR_Error_Message;
      if (PIR_Database.Irrep_Label[n].rfind("GM", 0) != 0) continue;
      const Characters chi = Record_Characters(n);
      gamma.emplace_back(chi, PIR_Database.Type_Code[n]);
      bool found = false;
      for (std::size_t r = 0; r < table.size(); ++r) {
        bool same = chi.size() >= table[r].size();
        for (const auto& [key, value] : chi) {
          const auto ref = table[r].find(key);
          same = same && ref != table[r].end() && std::fabs(ref->second - value) < 1e-6;
        }
        if (same) {
          ++matched[r];
          found = true;
        }
      }
      EXPECT_TRUE(found) << "group " << group << " record " << n << " " << PIR_Database.Irrep_Label[n];
    }
    for (std::size_t r = 0; r < table.size(); ++r) EXPECT_EQ(matched[r], 1) << "group " << group << " row " << r;
    // Orthogonality over the operators: sum chi_a chi_b is 0 between irreps, and the order
    // times 1 for a real irrep, times 2 for a joined pair.
    const int order = PIR_Database.Op_Count[range.First_Record];
    for (std::size_t a = 0; a < gamma.size(); ++a)
      for (std::size_t b = a; b < gamma.size(); ++b) {
        double sum = 0;
        for (int m = 1; m <= order; ++m) {
          PIR_Op_Matrix op{};
          pir_data_unpack_operatormatrix(range.First_Record, m, op);
          const std::string key = Rotation_Key(op);
          sum += gamma[a].first.at(key) * gamma[b].first.at(key);
        }
        const double expected = a != b ? 0.0 : gamma[a].second == 1 ? order : 2.0 * order;
        EXPECT_NEAR(sum, expected, 1e-6) << "group " << group << " irreps " << a << "," << b;
      }
  }
  EXPECT_GT(records, 20);
  // Every irrep at Gamma once: the squared dimensions of the complex irreps behind the records
  // (d^2 for a real irrep, d^2/2 for a joined pair, d^2/4 for a pseudoreal one) add up to the
  // order of the point group, also for the cubic group Fd-3m.
  for (int group : {2, 16, 143, 168, 227}) {
    const auto& range = PIR_SG_Table[group];
    double sum = 0;
    for (int n = range.First_Record; n <= range.Last_Record; ++n) {
      if (PIR_Database.K_Count[n] < 1 || PIR_Database.Irrep_Label[n].rfind("GM", 0) != 0) continue;
      const double d = PIR_Database.Dimension[n];
      sum += PIR_Database.Type_Code[n] == 1 ? d * d : PIR_Database.Type_Code[n] == 2 ? d * d / 2 : d * d / 4;
    }
    EXPECT_DOUBLE_EQ(sum, PIR_Database.Op_Count[range.First_Record]) << "group " << group;
  }
  // A generated file with a group number outside the tables is refused.
  EXPECT_EQ(quellix::testing_support::Run_Tool(dir_, MAKE_PIR_DATA_EXE, {"PIR_data.txt", "231"}), 2);
}

// Zone-boundary points of non-symmorphic groups (Bradley and Cracknell, 1972, as held by the
// tests of wendral): the records whose star holds k have the published small-irrep dimensions
// times the number of arms.
TEST_F(PIR_Generator_Test, ZoneBoundaryStarsOfPublishedTables) {
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, MAKE_PIR_DATA_EXE, {"PIR_data.txt", "62", "227"}), 0);
  Reset_PIR_Error();
  Read_PIR_Data((dir_ / "").string());
  ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  std::ifstream in(std::string(TARNVALE_SOURCE_DIR) + "/tests/data/wendral/zone_boundary_dimensions.txt");
  int rows = 0;
  for (std::string line; std::getline(in, line);) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int group = 0;
    std::array<double, 3> k{};
    fields >> group >> k[0] >> k[1] >> k[2];
    std::vector<int> published;
    for (int d; fields >> d;) published.push_back(d);
    std::vector<int> dims;
    int arms = 0;
    for (int n = PIR_SG_Table[group].First_Record; n <= PIR_SG_Table[group].Last_Record; ++n) {
      const int count = PIR_Database.K_Count[n];
      bool holds = false;
      for (int a = 1; a <= count; ++a) {
        const auto arm = PIR_Arm_K_Vector(n, a, {0, 0, 0}, false);
        // Arms as the generator writes them, k·R^-1, without a reciprocal lattice vector added
        // (the conventional cell of a centred lattice has non-lattice integral vectors).
        bool same = true, opposite = true;
        for (int i = 0; i < 3; ++i) {
          same = same && std::fabs(arm[i] - k[i]) < 1e-6;
          opposite = opposite && std::fabs(arm[i] + k[i]) < 1e-6;
        }
        holds = holds || same || opposite;
      }
      if (!holds) continue;
      arms = count;
      EXPECT_EQ(PIR_Database.Type_Code[n], 1) << line;
      dims.push_back(PIR_Database.Dimension[n]);
    }
    ASSERT_GT(arms, 0) << line;
    for (int& d : published) d *= arms;
    std::sort(dims.begin(), dims.end());
    EXPECT_EQ(dims, published) << line;
    ++rows;
  }
  EXPECT_EQ(rows, 2);
}

// Every record of a few groups as the generator writes them is in the shipped database, which
// reads back with the identity representation first in the range of every group.
TEST_F(PIR_Generator_Test, ShippedDatabaseIsTheGeneratorsOutput) {
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, MAKE_PIR_DATA_EXE, {"PIR_data.txt", "1", "14", "62", "166"}),
            0);
  const std::string shipped = gwendral_test::Read_Text(std::string(TARNVALE_SOURCE_DIR) + "/Docs/PIR_data.txt");
  ASSERT_FALSE(shipped.empty());
  std::istringstream subset(gwendral_test::Read_Text(dir_ / "PIR_data.txt"));
  std::vector<std::string> records;
  std::string line;
  // The header lines say what the file holds: the shipped file has the generator's.
  std::istringstream shipped_lines(shipped);
  for (int i = 0; i < 3; ++i) {
    std::string shipped_line;
    std::getline(subset, line);
    std::getline(shipped_lines, shipped_line);
    EXPECT_EQ(shipped_line, line);
  }
  while (std::getline(subset, line)) {
    if (line.find('"') != std::string::npos) records.emplace_back();
    ASSERT_FALSE(records.empty()) << line;
    records.back() += line + '\n';
  }
  EXPECT_GT(records.size(), 50u);
  for (const auto& r : records)
    EXPECT_NE(shipped.find("\n" + r), std::string::npos) << "not in Docs/PIR_data.txt (regenerate it):\n" << r;
  Reset_PIR_Error();
  Read_PIR_Data(std::string(TARNVALE_SOURCE_DIR) + "/Docs/");
  ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  for (int group = 1; group <= 230; ++group) {
    const int first = PIR_SG_Table[group].First_Record;
    EXPECT_EQ(PIR_Database.Irrep_Label[first], "GM1     ") << group;
    EXPECT_EQ(PIR_Database.Dimension[first], 1) << group;
  }
  // The irreps block of a hexagonal group at Gamma from the shipped file.
  std::vector<std::string> lines;
  bool loaded = true, written = false;
  Write_Irreps_Block(lines, "", "P 63/m m c", {0, 0, 0}, loaded, written);
  EXPECT_TRUE(written) << PIR_Error_Message;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("FULL_GROUP_IR   24", 0), 0u) << lines[1];
}
