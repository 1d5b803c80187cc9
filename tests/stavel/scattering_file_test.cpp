// The scattering-factor file shipped with the program and its reader.
#include <gtest/gtest.h>

#include "engine_fixture.h"
#include "scattering_factor_file.h"

using namespace stavel;
using namespace stavel_test;

namespace {
// Copies the 0-based lists into the engine's tables, which count layers and atoms from 1, and sets
// no positions or transitions, since the reader is tested on labels alone.
void Labels(const std::vector<std::vector<std::string>>& layers, int radiation) {
  Begin_Model(3, 3, 3, 90, radiation);
  Eng.sfc_path = std::string(TARNVALE_SOURCE_DIR) + "/stavel/data.sfc";
  Eng.n_fundamental = static_cast<int>(layers.size());
  for (std::size_t i = 0; i < layers.size(); ++i) {
    Eng.layer_atom_count[i + 1] = static_cast<int>(layers[i].size());
    for (std::size_t j = 0; j < layers[i].size(); ++j) Eng.atom_label[i + 1][j + 1] = layers[i][j];
  }
}
}  // namespace

TEST(ScatteringFactorFile, TypesByNameInUpperCaseWithTheirData) {
  Screen_Capture screen;
  Labels({{"o", "Ni"}, {"O", "ni", "H"}}, X_Ray);
  ASSERT_TRUE(Read_Scattering_Factor_File()) << screen.All();
  EXPECT_EQ(Eng.n_atom_types, 3);
  // Types are numbered by first appearance across the layers, ignoring case: layer 1 makes "o"
  // type 1 and "Ni" type 2, so layer 2's "O" and "ni" reuse them and only "H" adds type 3.
  EXPECT_EQ(Eng.atom_type_of[2][1], 1);
  EXPECT_EQ(Eng.atom_type_of[2][2], 2);
  EXPECT_EQ(Eng.atom_type_of[2][3], 3);
  // Oxygen's IT92 coefficients, a1 b1 ... c.
  const double o[9] = {3.0485, 13.2771, 2.2868, 5.7011, 1.5463, 0.3239, 0.867, 32.9089, 0.2508};
  // The type index starts at 1 but the coefficient index at 0, so c sits at index 8.
  for (int c = 0; c < 9; ++c) EXPECT_NEAR(Eng.xray_coef[1][c], o[c], 1e-6) << c;
  EXPECT_TRUE(screen.Has(" => Scattering factor data read in."));
  Labels({{"Ni", "D"}}, Neutron);
  ASSERT_TRUE(Read_Scattering_Factor_File());
  EXPECT_NEAR(Eng.neutron_length[1], 1.03, 1e-9);
  EXPECT_NEAR(Eng.neutron_length[2], 0.6671, 1e-9);
  Labels({{"Ni"}}, Electron);
  ASSERT_TRUE(Read_Scattering_Factor_File());
  EXPECT_EQ(Eng.atomic_number[1], 28);
}

TEST(ScatteringFactorFile, MissingAndTooManyTypes) {
  Screen_Capture screen;
  Labels({{"Ni", "Qq"}}, X_Ray);
  EXPECT_FALSE(Read_Scattering_Factor_File());
  // The label is reported as it is looked up, in upper case and padded to four characters.
  EXPECT_TRUE(screen.Has(" => ERROR: Data for atom 'QQ  ' NOT FOUND IN FILE '"));
  EXPECT_TRUE(screen.Has(" Legal atom types are: "));
  EXPECT_TRUE(screen.Has("  'H   ' 'HE  ' 'LI  '"));
  std::vector<std::string> many;
  // A0 to A20 are 21 distinct labels, one more than the limit.
  for (int i = 0; i < 21; ++i) many.push_back("A" + std::to_string(i));
  screen.lines.clear();
  Labels({many}, X_Ray);
  EXPECT_FALSE(Read_Scattering_Factor_File());
  EXPECT_TRUE(screen.Has(" => Maximum number of types allowed is 20"));
}

TEST(ScatteringFactorFile, FixedFields) {
  double v = -1;
  EXPECT_TRUE(Read_Fixed_Real("   1.500000", v));
  EXPECT_DOUBLE_EQ(v, 1.5);
  // Without a decimal point the last six digits are decimals, as in a Fortran F11.6 field: 1500000
  // reads as 1.5. A blank field overwrites v with zero.
  EXPECT_TRUE(Read_Fixed_Real("    1500000", v));
  EXPECT_DOUBLE_EQ(v, 1.5);
  EXPECT_TRUE(Read_Fixed_Real("           ", v));
  EXPECT_EQ(v, 0.0);
  EXPECT_FALSE(Read_Fixed_Real("   1.5abc  ", v));
}
