// The database of physically irreducible representations: reading, export and read-back,
// matrix access with translation phases and centring, the multiplication table and the
// characters at Gamma.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "gwendral_fixtures.h"
#include "pir_database.h"

using namespace gwendral;
using gwendral_test::Fixture_Directory;

namespace {

constexpr PIR_Op_Matrix Identity_Op = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};

std::vector<double> Matrix_Of(int record, const PIR_Op_Matrix& op, const PIR_Parameters& p = {0, 0, 0}) {
  const int d = PIR_Database.Dimension[record];
  std::vector<double> m(static_cast<std::size_t>(d) * d, 99.0);
  pir_data_get_irmatrix(record, p, op, m.data(), d);
  return m;
}

class PIR_Database_Test : public gwendral_test::Working_Directory {};

}  // namespace

TEST_F(PIR_Database_Test, ReadsHeadersPoolsAndSpecialFlags) {
  gwendral_test::Load_Fixture_Database();
  struct Row {
    int n;
    const char* symbol;
    const char* label;
    int d, star, k_count, ops;
    bool special;
  };
  const Row rows[] = {
      {1, "P1", "GM1", 1, 1, 1, 1, true},  // only denominators in the parameter groups
      {2, "P1", "GP1", 2, 1, 1, 1, false},  {10, "P-1", "GM1+", 1, 1, 1, 2, true},
      {12, "P-1", "X1+", 1, 1, 1, 2, true},  // quoted with apostrophes
      {27, "P2", "GP1", 4, 2, 2, 2, false}, {6856, "P3", "GM2GM3", 2, 1, 1, 3, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.n);
    EXPECT_EQ(PIR_Database.SG_Symbol[r.n], std::string(r.symbol) + std::string(10 - std::strlen(r.symbol), ' '));
    EXPECT_EQ(PIR_Database.Irrep_Label[r.n], std::string(r.label) + std::string(8 - std::strlen(r.label), ' '));
    EXPECT_EQ(PIR_Database.Dimension[r.n], r.d);
    EXPECT_EQ(PIR_Database.Star_Size[r.n], r.star);
    EXPECT_EQ(PIR_Database.K_Count[r.n], r.k_count);
    EXPECT_EQ(PIR_Database.Op_Count[r.n], r.ops);
    EXPECT_EQ(PIR_Database.Special[r.n] != 0, r.special);
  }
  // Numbers no record carries keep the cleared values.
  EXPECT_EQ(PIR_Database.Dimension[3], 0);
  EXPECT_EQ(PIR_Database.Op_Count[3], 0);
  // 0.86603 is stored as the code of sqrt(3)/2, -0.5 as that of -1/2.
  double m[4];
  irr_data_unpack_irmatrix_pointoperator(6856, 2, m, 2);
  EXPECT_DOUBLE_EQ(m[0], -0.5);
  EXPECT_DOUBLE_EQ(m[1], -0.8660253882408142);
  EXPECT_DOUBLE_EQ(m[2], 0.8660253882408142);
  // The extra translation of a general irrep is kept per operator.
  const auto& e = PIR_Database.Extra_Translation(2, 27);
  EXPECT_EQ(e, (PIR_Translation{0, 0, 0, 1}));
}

TEST(PIR_Constants, EncodingAndDecoding) {
  struct Row {
    double x;
    int code;
  };
  const Row rows[] = {{0.00009, 1}, {0.50009, 4}, {-1.0, 3}, {0.86603, 8}, {-0.68301, 15}, {0.18301, 16}};
  for (const Row& r : rows) {
    Reset_PIR_Error();
    std::uint8_t code = 0;
    double x = r.x;
    pir_data_constant(2, code, x);
    EXPECT_FALSE(PIR_Error_Flag);
    EXPECT_EQ(code, r.code) << r.x;
    double back = 0;
    pir_data_constant(1, code, back);
    EXPECT_NEAR(back, r.x, 1e-4);
  }
  Reset_PIR_Error();
  std::uint8_t code = 0;
  double x = 0.8662;
  pir_data_constant(2, code, x);
  EXPECT_TRUE(PIR_Error_Flag);
  EXPECT_EQ(PIR_Error_Message, "Error in pir_data_constant: value of x not found.");
}

TEST_F(PIR_Database_Test, RejectsFilesTheTablesCannotHold) {
  const std::string head = "h\nh\nh\n";
  const std::string ok_k = "0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n";
  const std::string op = "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
  struct Row {
    std::string body;
    std::string message_part;
  };
  const Row rows[] = {
      {"10295 1 \"P1\" \"GM1\" 1 1 1 1 1\n" + ok_k + op + "1\n", "Record number 10295 outside 1..10294"},
      {"0 1 \"P1\" \"GM1\" 1 1 1 1 1\n" + ok_k + op + "1\n", "Record number 0"},
      {"1 1 \"P1\" \"GM1\" 1 1 1 1 49\n" + ok_k, "More than 48 operators"},
      {"1 1 \"P1\" \"GM1\" 49 1 1 1 1\n" + ok_k, "Dimension outside 1..48"},
      {"1 1 \"P1\" \"GM1\" 1 1 1 0 1\n", "Invalid number of k-vector arms"},
      {"1 1 \"P1\" \"GM1\" 1 1 1 1 1\n0 0 0 0 0 0 0 0 0 0 0 0 0 0 0 0\n" + op + "1\n",
       "Zero denominator of a k-vector (constant part of arm 1) in record 1"},
      // g0_d = 0 in a later arm, free-parameter denominators set: the second arm is refused too.
      {"1 1 \"P1\" \"X1\" 2 1 2 2 1\n1 0 0 2 0 1 0 1 0 0 0 0 0 0 0 0\n-1 0 0 0 0 1 0 1 0 0 0 0 0 0 0 0\n" + op +
           "0 0 0 1\n1 0 0 1\n",
       "Zero denominator of a k-vector (constant part of arm 2) in record 1"},
      {"1 1 \"P1\" \"GM1\" 1 1 1 1 1\n" + ok_k + "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 0\n1\n",
       "Zero denominator of an operator in record 1"},
      {"1 1 \"P1\" \"GM1\" 1 1 1 1 1\n" + ok_k + op + "0.8662\n", "Error in pir_data_constant: value of x not found."},
      {"1 1 \"P1\" \"GM1\" 1 1 1 1 1\n" + ok_k + op, "Read error in record 1"},
      {"1 1 \"P1\" \"GM1\" 1 1 1 1 1\n" + ok_k + "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 200\n1\n", "Read error in record 1"},
  };
  for (const Row& r : rows) {
    gwendral_test::Write_Text("PIR_data.txt", head + r.body);
    Read_PIR_Data();
    EXPECT_TRUE(PIR_Error_Flag) << r.body;
    EXPECT_NE(PIR_Error_Message.find(r.message_part), std::string::npos) << PIR_Error_Message;
    EXPECT_EQ(PIR_Database.Dimension[1], 0) << "nothing stays loaded";
  }
  // A missing file names the file; an unreadable header ends the load normally.
  std::filesystem::remove("PIR_data.txt");
  Read_PIR_Data();
  EXPECT_TRUE(PIR_Error_Flag);
  EXPECT_NE(PIR_Error_Message.find("PIR_data.txt"), std::string::npos);
  gwendral_test::Write_Text("PIR_data.txt", head + "1 1 \"P1\" \"GM1\" 1 1 1 1 0\n" + ok_k + "end of the records\n");
  Read_PIR_Data();
  EXPECT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  EXPECT_EQ(PIR_Database.Dimension[1], 1);
  EXPECT_EQ(PIR_Database.Op_Count[1], 0);
}

TEST_F(PIR_Database_Test, ExportReadsBackToTheSameTables) {
  gwendral_test::Load_Fixture_Database();
  const PIR_Database_Type first = PIR_Database;
  Write_PIR_Data2();
  ASSERT_FALSE(PIR_Error_Flag);
  const std::string text = gwendral_test::Read_Text("PIR_data2.txt");
  EXPECT_EQ(text.substr(0, text.find('\n')),
            "Physically Irreducible Representations of the 230 Crystallographic Space Groups");
  EXPECT_NE(text.find(" 6856   1 \"P3        \" \"GM2GM3  \"  2  2  1  1  3\n"), std::string::npos);
  EXPECT_NE(text.find("\n -0.50000 -0.86603 0.86603 -0.50000\n"), std::string::npos);
  std::filesystem::rename("PIR_data2.txt", "PIR_data.txt");
  Read_PIR_Data();
  ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  EXPECT_EQ(PIR_Database.SG_Symbol, first.SG_Symbol);
  EXPECT_EQ(PIR_Database.Irrep_Label, first.Irrep_Label);
  EXPECT_EQ(PIR_Database.Dimension, first.Dimension);
  EXPECT_EQ(PIR_Database.Special, first.Special);
  EXPECT_EQ(PIR_Database.K_Pool, first.K_Pool);
  EXPECT_EQ(PIR_Database.Op_Pool, first.Op_Pool);
  EXPECT_EQ(PIR_Database.Code_Pool, first.Code_Pool);
  EXPECT_EQ(PIR_Database.Extra_Translation.values, first.Extra_Translation.values);
}

TEST_F(PIR_Database_Test, LongMatricesAreCutBeforeABlank) {
  // A 6 x 6 matrix of sqrt(3)/4 entries: 36 entries of 8 characters, cut into lines of at most
  // 80 characters that read back to the same codes.
  std::string body =
      "h\nh\nh\n1 1 \"P1\" \"GM1\" 6 1 1 1 1\n0 0 0 1 0 0 0 0 0 0 0 0 0 0 0 0\n"
      "1 0 0 0 0 1 0 0 0 0 1 0 0 0 0 1\n";
  for (int i = 0; i < 36; ++i) body += "0.43301 ";
  gwendral_test::Write_Text("PIR_data.txt", body + "\n");
  Read_PIR_Data();
  ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  Write_PIR_Data2();
  const std::string text = gwendral_test::Read_Text("PIR_data2.txt");
  std::size_t start = 0;
  int matrix_lines = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    const std::string line = text.substr(start, end - start);
    if (line.find("0.43301") != std::string::npos) {
      ++matrix_lines;
      EXPECT_LE(line.size(), 80u);
      EXPECT_EQ(line[0], ' ');
    }
    start = end + 1;
  }
  EXPECT_EQ(matrix_lines, 4);
  std::filesystem::rename("PIR_data2.txt", "PIR_data.txt");
  Read_PIR_Data();
  ASSERT_FALSE(PIR_Error_Flag) << PIR_Error_Message;
  EXPECT_EQ(std::count(PIR_Database.Code_Pool.begin(), PIR_Database.Code_Pool.end(), 12), 36);
}

TEST_F(PIR_Database_Test, TranslationPhasesWithArmBlocks) {
  gwendral_test::Load_Fixture_Database();
  // Record 27 (P2, general k, two arms of blocks 2 x 2): k1 = (p1, p2, p3), k2 = (-p1, p2, -p3).
  const PIR_Parameters p = {0.1, 0.2, 0.05};
  double t[16];
  pir_data_get_irmatrix_translation(27, p, {1, 1, 0, 1}, t, 4);
  ASSERT_FALSE(PIR_Error_Flag);
  const double phi1 = 2 * M_PI * (0.1 + 0.2), phi2 = 2 * M_PI * (-0.1 + 0.2);
  const double expected[16] = {std::cos(phi1), std::sin(phi1), 0, 0, -std::sin(phi1), std::cos(phi1), 0, 0, 0, 0,
                               std::cos(phi2), std::sin(phi2), 0, 0, -std::sin(phi2), std::cos(phi2)};
  for (int i = 0; i < 16; ++i) EXPECT_NEAR(t[i], expected[i], 1e-12) << i;
  // A phase of pi: minus the identity, no off-diagonal entries.
  double x[1];
  pir_data_get_irmatrix_translation(12, p, {1, 0, 0, 1}, x, 1);
  EXPECT_DOUBLE_EQ(x[0], -1.0);
  // Odd block: the last diagonal entry alone (6 x 6 record of the test above is not loaded
  // here; record 2 has a block of 2).
  struct Bad {
    int n;
    PIR_Translation t;
    int nr;
    const char* message;
  };
  const Bad bad[] = {
      {0, {0, 0, 0, 1}, 2, "Error in pir_data_get_irmatrix_translation: invalid value of irnumber"},
      {10295, {0, 0, 0, 1}, 2, "Error in pir_data_get_irmatrix_translation: invalid value of irnumber"},
      {2, {0, 0, 0, 0}, 2, "Error in pir_data_get_irmatrix_translation: invalid value of tvector(4)"},
      {2, {0, 0, 0, 1}, 1, "Error in pir_data_get_irmatrix_translation: invalid value of nr"},
  };
  for (const Bad& b : bad) {
    Reset_PIR_Error();
    double m[4];
    pir_data_get_irmatrix_translation(b.n, p, b.t, m, b.nr);
    EXPECT_TRUE(PIR_Error_Flag);
    EXPECT_EQ(PIR_Error_Message, b.message);
  }
}

TEST_F(PIR_Database_Test, IrrepMatricesOfAnyOperatorWithCentring) {
  gwendral_test::Load_Fixture_Database();
  // Special irrep, the stored operator itself: the stored matrix.
  const PIR_Op_Matrix c3 = {{{0, -1, 0, 0}, {1, -1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}};
  auto m = Matrix_Of(6856, c3);
  EXPECT_DOUBLE_EQ(m[1], -0.8660253882408142);
  // Parameters do not change a special irrep; the lattice translation (1,0,0) at X gives -1.
  const PIR_Op_Matrix inversion_shifted = {{{-2, 0, 0, 2}, {0, -2, 0, 0}, {0, 0, -2, 0}, {0, 0, 0, 2}}};
  EXPECT_DOUBLE_EQ(Matrix_Of(13, inversion_shifted, {0.3, 0.1, 0.7})[0], 1.0);  // X1-: -1 . -1
  EXPECT_DOUBLE_EQ(Matrix_Of(12, inversion_shifted)[0], -1.0);
  // I-centred: a shift by (1/2,1/2,1/2) is a lattice vector, by (1/2,0,0) it is not.
  const PIR_Op_Matrix body_centre = {{{2, 0, 0, 1}, {0, 2, 0, 1}, {0, 0, 2, 1}, {0, 0, 0, 2}}};
  EXPECT_DOUBLE_EQ(Matrix_Of(641, body_centre)[0], 1.0);
  struct Bad {
    int n;
    PIR_Op_Matrix op;
    const char* message;
  };
  const Bad bad[] = {
      {641,
       {{{2, 0, 0, 1}, {0, 2, 0, 0}, {0, 0, 2, 0}, {0, 0, 0, 2}}},
       "Error in pir_data_get_irmatrix: translational part of operator is invalid"},
      {641,
       {{{0, 1, 0, 0}, {1, 0, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}}},
       "Error in pir_data_get_irmatrix: operator not found"},
      {3, Identity_Op, "Error in pir_data_get_irmatrix: centering type not found"},
      {0, Identity_Op, "Error in pir_data_unpack_operatormatrix: invalid value of irnumber"},
  };
  for (const Bad& b : bad) {
    Reset_PIR_Error();
    double out[4];
    pir_data_get_irmatrix(b.n, {0, 0, 0}, b.op, out, 2);
    EXPECT_TRUE(PIR_Error_Flag);
    EXPECT_EQ(PIR_Error_Message, b.message);
  }
  Reset_PIR_Error();
  PIR_Op_Matrix op{};
  pir_data_unpack_operatormatrix(10, 3, op);
  EXPECT_EQ(PIR_Error_Message, "Error in pir_data_unpack_operatormatrix: invalid value of opnumber");
  Reset_PIR_Error();
  double small[1];
  irr_data_unpack_irmatrix_pointoperator(6856, 1, small, 1);
  EXPECT_EQ(PIR_Error_Message, "Error in irr_data_unpack_irmatrix_pointoperator: invalid value of nr");
}

TEST_F(PIR_Database_Test, MatricesMultiplyLikeTheOperators) {
  gwendral_test::Load_Fixture_Database();
  for (int n : {1, 2, 10, 11, 12, 13, 27, 167, 640, 641, 642, 643, 6855, 6856}) {
    Reset_PIR_Error();
    pir_data_test_multiplication_table(n);
    EXPECT_FALSE(PIR_Error_Flag) << n << ": " << PIR_Error_Message;
  }
  // A matrix that breaks the table: GM2 of I222 with the sign of the 2-fold x axis flipped.
  PIR_Database.Code_Pool[PIR_Database.Code_Offset(4, 641) - 1] = 2;
  Reset_PIR_Error();
  pir_data_test_multiplication_table(641);
  EXPECT_EQ(PIR_Error_Message,
            "Error in pir_data_test_multiplication_table: IR matrices do not have the same multiplication table "
            "as the operators");
}

// Characters at Gamma against the point-group character tables of Bradley and Cracknell (1972),
// Table 2.2: Ci (E, I), D2 (E, C2z, C2y, C2x), C3 (E, C3+, C3-) with the complex pair E joined
// into one real irrep of character 2 cos(2 pi m / 3). The orthogonality relations follow.
TEST_F(PIR_Database_Test, CharactersAtGammaAreThoseOfThePointGroups) {
  gwendral_test::Load_Fixture_Database();
  struct Row {
    int n;
    std::vector<double> characters;
    int frobenius;  // sum of chi^2 over the group divided by its order: 1 real, 2 a complex pair
  };
  const Row rows[] = {
      {10, {1, 1}, 1},          {11, {1, -1}, 1},         {640, {1, 1, 1, 1}, 1}, {641, {1, 1, -1, -1}, 1},
      {642, {1, -1, 1, -1}, 1}, {643, {1, -1, -1, 1}, 1}, {6855, {1, 1, 1}, 1},   {6856, {2, -1, -1}, 2},
  };
  std::vector<std::vector<double>> computed;
  for (const Row& r : rows) {
    std::vector<double> chi;
    for (int m = 1; m <= PIR_Database.Op_Count[r.n]; ++m) {
      PIR_Op_Matrix op{};
      pir_data_unpack_operatormatrix(r.n, m, op);
      const auto matrix = Matrix_Of(r.n, op);
      const int d = PIR_Database.Dimension[r.n];
      double trace = 0;
      for (int i = 0; i < d; ++i) trace += matrix[i * d + i];
      chi.push_back(trace);
    }
    ASSERT_EQ(chi.size(), r.characters.size()) << r.n;
    for (std::size_t i = 0; i < chi.size(); ++i) EXPECT_NEAR(chi[i], r.characters[i], 1e-6) << r.n;
    double norm = 0;
    for (double c : chi) norm += c * c;
    EXPECT_NEAR(norm / static_cast<double>(chi.size()), r.frobenius, 1e-6) << r.n;
    computed.push_back(chi);
  }
  // Irreps of one group are orthogonal.
  for (std::size_t a = 0; a < computed.size(); ++a)
    for (std::size_t b = a + 1; b < computed.size(); ++b) {
      if (computed[a].size() != computed[b].size() ||
          PIR_Database.SG_Symbol[rows[a].n] != PIR_Database.SG_Symbol[rows[b].n])
        continue;
      double s = 0;
      for (std::size_t i = 0; i < computed[a].size(); ++i) s += computed[a][i] * computed[b][i];
      EXPECT_NEAR(s, 0.0, 1e-6) << rows[a].n << " " << rows[b].n;
    }
}
