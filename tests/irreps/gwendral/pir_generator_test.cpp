// The database generator as a process: its records multiply like their operators, the
// characters at Gamma are those of the point-group character tables, stars at the zone boundary
// have the published dimensions, and the shipped data/PIR_data.txt is what the generator writes.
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
#include "system/one_based.h"
#include "../../common/tool_process.h"

using namespace gwendral;

namespace {

class PIR_Generator_Test : public gwendral_test::Working_Directory {};

// A class key of a rotation: determinant, trace and, for a diagonal matrix, its diagonal.
std::string Rotation_Key(const PIR_Op_Matrix& op) {
  int r[3][3];
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) r[i][j] = op[i][j] / op[3][3];
  const int det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                  r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) + r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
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
    if (!fresh) {
      EXPECT_NEAR(it->second, trace, 1e-6) << "record " << n << " class " << key;
    }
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
  ASSERT_EQ(
      quellix::testing_support::Run_Tool(dir_, MAKE_PIR_DATA_EXE, {"PIR_data.txt", "2", "16", "143", "168", "227"}), 0);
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
      const int count = PIR_Database.Special[n] ? PIR_Database.K_Count[n] : 0;  // the points' records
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
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, MAKE_PIR_DATA_EXE, {"PIR_data.txt", "1", "14", "62", "166"}), 0);
  const std::string shipped = gwendral_test::Read_Text(std::string(TARNVALE_SOURCE_DIR) + "/data/PIR_data.txt");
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
    EXPECT_NE(shipped.find("\n" + r), std::string::npos) << "not in data/PIR_data.txt (regenerate it):\n" << r;
  Reset_PIR_Error();
  Read_PIR_Data(std::string(TARNVALE_SOURCE_DIR) + "/data/");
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

namespace {

// The lattice translations in sixths: the three axes and the centring vectors of the letter.
std::vector<std::array<int, 3>> Lattice_Sixths(char letter) {
  std::vector<std::array<int, 3>> sixths = {{6, 0, 0}, {0, 6, 0}, {0, 0, 6}};
  switch (letter) {
    case 'A': sixths.push_back({0, 3, 3}); break;
    case 'B': sixths.push_back({3, 0, 3}); break;
    case 'C': sixths.push_back({3, 3, 0}); break;
    case 'I': sixths.push_back({3, 3, 3}); break;
    case 'F': sixths.insert(sixths.end(), {{0, 3, 3}, {3, 0, 3}, {3, 3, 0}}); break;
    case 'R': sixths.insert(sixths.end(), {{4, 2, 2}, {2, 4, 4}}); break;
    default: break;
  }
  return sixths;
}

// The dimension of the space of real matrices X with D(g) X = X D(g) for the record's operators
// and the lattice translations (the three axes and the centring vectors): 1 for a real-type
// irreducible real representation, 2 for the real form of a complex pair, 4 for the real form of
// a pseudoreal irrep.
int Commutant_Dimension(int n) {
  const int d = PIR_Database.Dimension[n];
  std::vector<PIR_Op_Matrix> ops;
  for (int m = 1; m <= PIR_Database.Op_Count[n]; ++m) {
    PIR_Op_Matrix op{};
    pir_data_unpack_operatormatrix(n, m, op);
    ops.push_back(op);
  }
  for (const auto& t : Lattice_Sixths(PIR_Database.SG_Symbol[n][0])) {
    PIR_Op_Matrix op{};
    for (int i = 0; i < 3; ++i) {
      op[i][i] = 6;
      op[i][3] = t[i];
    }
    op[3][3] = 6;
    ops.push_back(op);
  }
  const int unknowns = d * d;
  std::vector<std::vector<double>> rows;
  std::vector<double> matrix(unknowns);
  for (const auto& op : ops) {
    pir_data_get_irmatrix(n, {0.11, 0.12, 0.13}, op, matrix.data(), d);
    for (int r = 0; r < d; ++r)
      for (int c = 0; c < d; ++c) {
        // (D X - X D)(r, c) = sum_l D(r, l) X(l, c) - X(r, l) D(l, c)
        std::vector<double> row(unknowns, 0.0);
        for (int l = 0; l < d; ++l) {
          row[l * d + c] += matrix[r * d + l];
          row[r * d + l] -= matrix[l * d + c];
        }
        rows.push_back(std::move(row));
      }
  }
  int rank = 0;
  for (int col = 0; col < unknowns && rank < static_cast<int>(rows.size()); ++col) {
    std::size_t pivot = rank;
    for (std::size_t r = rank; r < rows.size(); ++r)
      if (std::fabs(rows[r][col]) > std::fabs(rows[pivot][col])) pivot = r;
    if (std::fabs(rows[pivot][col]) < 1e-8) continue;
    std::swap(rows[pivot], rows[rank]);
    for (std::size_t r = rank + 1; r < rows.size(); ++r) {
      const double f = rows[r][col] / rows[rank][col];
      if (f == 0) continue;
      for (int c = col; c < unknowns; ++c) rows[r][c] -= f * rows[rank][c];
    }
    ++rank;
  }
  return unknowns - rank;
}

}  // namespace

// The real forms: every record of a few groups (among them stars whose arms are not their own
// -k, whose irreps join the arms k and -k in one block) is irreducible over the reals with
// the commutant of its type, and the small irreps behind the records of each star of a special
// point have squared dimensions adding up to the order of the little co-group of k, with the star
// size, as counted from spglib's operations by scripts/reference/gen_little_cogroup_orders.py.
TEST_F(PIR_Generator_Test, RealFormsAreIrreducibleAndFillEveryStar) {
  // "group 6kx 6ky 6kz" -> |P_k|, star, -k in star, special point
  std::map<std::string, std::array<int, 4>> cogroups;
  std::vector<std::string> groups;
  {
    std::ifstream in(std::string(TARNVALE_SOURCE_DIR) + "/tests/data/gwendral/little_cogroup_orders.txt");
    for (std::string line; std::getline(in, line);) {
      if (line.empty() || line[0] == '#') continue;
      std::istringstream fields(line);
      std::string group, x, y, z;
      std::array<int, 4> v{};
      fields >> group >> x >> y >> z >> v[0] >> v[1] >> v[2] >> v[3];
      cogroups[group + " " + x + " " + y + " " + z] = v;
      if (groups.empty() || groups.back() != group) groups.push_back(group);
    }
  }
  ASSERT_GE(groups.size(), 10u);
  std::vector<std::string> args = {"PIR_data.txt"};
  args.insert(args.end(), groups.begin(), groups.end());
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir_, MAKE_PIR_DATA_EXE, args), 0);
  Reset_PIR_Error();
  Read_PIR_Data((dir_ / "").string());
  ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  std::map<std::string, int> squares;
  int joined_arms = 0, commutants = 0, with_parameters = 0;
  for (int n = 1; n <= PIR_Max_Records; ++n) {
    if (PIR_Database.K_Count[n] < 1) continue;
    const int d = PIR_Database.Dimension[n], type = PIR_Database.Type_Code[n];
    if (d <= 12) {
      EXPECT_EQ(Commutant_Dimension(n), type == 3 ? 4 : type) << "record " << n << " " << PIR_Database.Irrep_Label[n];
      ++commutants;
    }
    if (!PIR_Database.Special[n]) {
      ++with_parameters;
      continue;  // lines, planes and general points: counted in FreeParameterStars...
    }
    const auto k = PIR_Arm_K_Vector(n, 1, {0, 0, 0}, false);
    std::string key = std::to_string(PIR_Database.Second_Integer[n]);
    for (double x : k) key += " " + std::to_string(static_cast<int>(std::lround(6 * x)));
    const auto found = cogroups.find(key);
    ASSERT_NE(found, cogroups.end()) << "record " << n << " k " << key;
    const auto [order, star, minus, special] = found->second;
    EXPECT_EQ(PIR_Database.Star_Size[n], star) << "record " << n << " k " << key;
    const int small = type == 1 ? d / star : d / (2 * star);
    squares[key] += (type == 2 && minus ? 2 : 1) * small * small;
    if (PIR_Database.K_Count[n] != star) {
      // Arms joined with their -k in one block: half the arms listed.
      ++joined_arms;
      EXPECT_EQ(2 * PIR_Database.K_Count[n], star) << n;
      EXPECT_FALSE(minus == 0) << n;
    }
  }
  // Every point record is at a special point, which has all its irreps.
  for (const auto& [key, sum] : squares) {
    EXPECT_EQ(cogroups[key][3], 1) << "group and 6k: " << key;
    EXPECT_EQ(sum, cogroups[key][0]) << "group and 6k: " << key;
  }
  EXPECT_GT(squares.size(), 80u);
  EXPECT_GT(joined_arms, 10);
  EXPECT_GT(commutants, 300);
  EXPECT_GT(with_parameters, 100);
}

// The records with free parameters (lines, planes, general points) of the shipped database: at a
// generic value of the parameters the first arm's little co-group, counted here from the record's
// own operators, gives the star size and the order that the squared dimensions of the small
// irreps behind the records of the subspace add up to (in every group that has all its
// published records); the arms listed are the star, or half of it when the arms are joined with
// their -k. Every group has exactly the published number of records.
// The irreps block of Pm-3m on the line
// (u, 0, 0) has the five irreps of C4v (Bradley and Cracknell, 1972) times the six arms, and the
// general point of P-1 one irrep joining k and -k.
TEST_F(PIR_Generator_Test, FreeParameterStarsFillTheirLittleCoGroups) {
  Reset_PIR_Error();
  Read_PIR_Data(std::string(TARNVALE_SOURCE_DIR) + "/data/");
  ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  const PIR_Parameters p = {0.1173, 0.2291, 0.0637};
  std::map<std::string, std::pair<int, int>> squares;  // group and arm bytes -> sum, order
  quellix::Slot_Vector<bool> full(230);                // groups 1..230
  int records = 0, groups_full = 0, total = 0;
  for (int group = 1; group <= 230; ++group) {
    const auto& range = PIR_SG_Table[group];
    int in_group = 0;
    for (int n = range.First_Record; n <= range.Last_Record; ++n) {
      if (PIR_Database.K_Count[n] < 1) continue;
      ++in_group;
      if (PIR_Database.Special[n]) continue;
      ++records;
      const auto k = PIR_Arm_K_Vector(n, 1, p, false);
      const auto lattice = Lattice_Sixths(PIR_Database.SG_Symbol[n][0]);
      auto reciprocal = [&](const std::array<double, 3>& g) {
        for (const auto& t : lattice) {
          const double x = (g[0] * t[0] + g[1] * t[1] + g[2] * t[2]) / 6;
          if (std::fabs(x - std::round(x)) > 1e-6) return false;
        }
        return true;
      };
      int order = 0;
      bool minus = false;
      const int ops = PIR_Database.Op_Count[n];
      for (int m = 1; m <= ops; ++m) {
        PIR_Op_Matrix op{};
        pir_data_unpack_operatormatrix(n, m, op);
        std::array<double, 3> kr{}, plus{}, less{};
        for (int j = 0; j < 3; ++j)
          for (int i = 0; i < 3; ++i) kr[j] += k[i] * op[i][j] / op[3][3];
        for (int j = 0; j < 3; ++j) {
          less[j] = kr[j] - k[j];
          plus[j] = kr[j] + k[j];
        }
        if (reciprocal(less)) ++order;
        if (reciprocal(plus)) minus = true;
      }
      ASSERT_GT(order, 0) << n;
      const int star = ops / order, d = PIR_Database.Dimension[n], type = PIR_Database.Type_Code[n];
      EXPECT_EQ(PIR_Database.Star_Size[n], star) << "record " << n;
      // All arms, or one of each pair k, -k.
      EXPECT_TRUE(PIR_Database.K_Count[n] == star || 2 * PIR_Database.K_Count[n] == star) << "record " << n;
      EXPECT_TRUE(PIR_Database.K_Count[n] == star || minus) << "record " << n;
      const int small = type == 1 ? d / star : d / (2 * star);
      std::string key = std::to_string(group);
      const std::int8_t* bytes = &PIR_Database.K_Pool[PIR_Database.K_Offset[n] - 1];
      for (int i = 0; i < 16; ++i) key += " " + std::to_string(bytes[i]);
      auto& [sum, expected] = squares[key];
      sum += (type == 2 && minus ? 2 : 1) * small * small;
      expected = order;
    }
    EXPECT_LE(in_group, range.Last_Record - range.First_Record + 1) << "group " << group;
    full[group] = in_group == range.Last_Record - range.First_Record + 1;
    if (full[group]) ++groups_full;
    total += in_group;
  }
  // A group with all its published records has every irrep of each of its subspaces; the others
  // lack the irreps that the generator leaves out (entries outside the constants).
  int complete = 0;
  for (const auto& [key, value] : squares) {
    if (full[std::stoi(key)]) {
      EXPECT_EQ(value.first, value.second) << "group and arm: " << key;
      ++complete;
    } else {
      EXPECT_LE(value.first, value.second) << "group and arm: " << key;
    }
  }
  EXPECT_GT(complete, 1000);
  EXPECT_GT(records, 4000);
  EXPECT_EQ(groups_full, 230);
  EXPECT_EQ(total, 10294);
  std::vector<std::string> lines;
  bool loaded = true, written = false;
  Write_Irreps_Block(lines, "", "221", {0.3f, 0, 0}, loaded, written);
  ASSERT_TRUE(written) << PIR_Error_Message;
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[1].rfind("FULL_GROUP_IR   48   5  6  6  6  6 12", 0), 0u) << lines[1];
  lines.clear();
  Write_Irreps_Block(lines, "", "2", {0.1f, 0.2f, 0.3f}, loaded, written);
  ASSERT_TRUE(written) << PIR_Error_Message;
  EXPECT_EQ(lines[1].rfind("FULL_GROUP_IR    2   1  2", 0), 0u) << lines[1];
}

// The lines (0, 0, u) along the 6-fold screw axes of P6_1, P6_5, P6_2, P6_4 and P6_3 in the
// shipped database: the little group is the whole group, whose six small irreps give the screw
// (6|0,0,n/6) the six values exp(2 pi i (n u + m) / 6), m = 0..5 (its sixth power is the
// translation (0,0,n)). Each is a record of its own (-k is not in the star), the real form of
// dimension 2 with the trace 2 cos(2 pi (n u + m) / 6) at a generic u: the roots near a half
// turn were once conjugated by the irreps engine, and their records left out.
TEST_F(PIR_Generator_Test, SixFoldScrewLinesHaveEverySixthRoot) {
  Reset_PIR_Error();
  Read_PIR_Data(std::string(TARNVALE_SOURCE_DIR) + "/data/");
  ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  const PIR_Parameters p = {0.1173, 0.2291, 0.0637};
  const double two_pi = 6.283185307179586;
  const struct { int group, screw; } cases[] = {{169, 1}, {170, 5}, {171, 2}, {172, 4}, {173, 3}};
  for (const auto& c : cases) {
    const auto& range = PIR_SG_Table[c.group];
    std::vector<double> traces, expected;
    double u = 0;
    for (int n = range.First_Record; n <= range.Last_Record; ++n) {
      if (PIR_Database.K_Count[n] < 1 || PIR_Database.Special[n]) continue;
      const auto k = PIR_Arm_K_Vector(n, 1, p, false);
      if (std::fabs(k[0]) + std::fabs(k[1]) > 1e-9 || std::fabs(k[2]) < 1e-3) continue;
      u = k[2];
      EXPECT_EQ(PIR_Database.Dimension[n], 2) << "record " << n;
      EXPECT_EQ(PIR_Database.Star_Size[n], 1) << "record " << n;
      PIR_Op_Matrix op{};
      op[0] = {6, -6, 0, 0};
      op[1] = {6, 0, 0, 0};
      op[2] = {0, 0, 6, c.screw};
      op[3] = {0, 0, 0, 6};
      double matrix[4] = {};
      pir_data_get_irmatrix(n, p, op, matrix, 2);
      ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
      traces.push_back(matrix[0] + matrix[3]);
    }
    for (int m = 0; m < 6; ++m) expected.push_back(2 * std::cos(two_pi * (c.screw * u + m) / 6));
    std::sort(traces.begin(), traces.end());
    std::sort(expected.begin(), expected.end());
    ASSERT_EQ(traces.size(), expected.size()) << "group " << c.group;
    for (std::size_t i = 0; i < traces.size(); ++i)
      EXPECT_NEAR(traces[i], expected[i], 1e-5) << "group " << c.group << " root " << i;
  }
}
