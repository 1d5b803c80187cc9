// The shipped magnetic example (scripts/examples/make_magnetic_example.py: cubic MnX with the antiferromagnetic
// order k = (1/2 0 0), the pattern calculated independently of the suite with the Mn2+ form factor)
// refines from its perturbed start control file back to the moment, the scale and the cell it was
// made with, the nuclear and magnetic phases sharing one scale.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// "3.820( 12)" as 3.820 and 0.012.
bool Value_Sigma(std::istringstream& in, double& value, double& sigma) {
  std::string v, s;
  if (!std::getline(in >> std::ws, v, '(') || !std::getline(in >> std::ws, s, ')')) return false;
  value = std::stod(v);
  const std::size_t point = v.find('.');
  sigma = std::stod(s) * std::pow(10.0, -(point == std::string::npos ? 0 : static_cast<int>(v.size() - point - 1)));
  return true;
}

TEST(Magnetic_Example, RefinesTheMomentOfTheHalfZeroZeroOrder) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_magnetic_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  const std::string start = e2e::Read(examples / "mag_k_start.pcr");
  ASSERT_FALSE(start.empty());
  e2e::Write(dir / "mag_k.pcr", start);
  fs::copy_file(examples / "mag_k.dat", dir / "mag_k.dat");

  ASSERT_EQ(e2e::Run_Tarncon(dir, {"mag_k", "mag_k.dat"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("W A R N I N G"), std::string::npos) << screen;
  const std::string sum = e2e::Read(dir / "mag_k.sum");
  // The listing gives the magnetic atom's initial parameters under the Cartesian moment heading.
  const std::string out = e2e::Read(dir / "mag_k.out");
  const std::size_t heading = out.find(
      " Atom    Ntyp   R-Mag          x         y         z         B      occ.      Mxr       Myr       Mzr\n");
  ASSERT_NE(heading, std::string::npos) << out;
  EXPECT_NE(out.find("\n Mn     MMN2      1   0    0.00000   0.00000   0.00000", heading), std::string::npos);

  // The moment of Mn: Mx, My, Mz and |M| of the moment table (true: 0, 0, 3.8 along c).
  const std::size_t table = sum.find(" ==> MAGNETIC MOMENT PARAMETERS:");
  ASSERT_NE(table, std::string::npos) << sum;
  const std::size_t row = sum.find("\n Mn ", table);
  ASSERT_NE(row, std::string::npos) << sum;
  std::istringstream in(sum.substr(row + 4));
  double m[4] = {}, sm[4] = {};
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(Value_Sigma(in, m[i], sm[i])) << i;
  EXPECT_EQ(m[0], 0.0);
  EXPECT_EQ(m[1], 0.0);
  EXPECT_GT(sm[2], 0.0);
  EXPECT_NEAR(m[2], 3.8, std::max(3.0 * sm[2], 0.03));
  EXPECT_NEAR(m[3], m[2], 1e-3);

  // One scale for both phases, the calculation's 40.
  const std::size_t scale_at = sum.find(" => overall scale factor :");
  ASSERT_NE(scale_at, std::string::npos) << sum;
  std::istringstream scale_in(sum.substr(scale_at + 26));
  double scale = 0, scale_sigma = 0;
  ASSERT_TRUE(scale_in >> scale >> scale_sigma);
  EXPECT_NEAR(scale, 40.0, std::max(3.0 * scale_sigma, 0.4));
  const std::size_t second = sum.find(" => overall scale factor :", scale_at + 1);
  ASSERT_NE(second, std::string::npos) << sum;
  std::istringstream second_in(sum.substr(second + 26));
  double scale2 = 0;
  ASSERT_TRUE(second_in >> scale2);
  EXPECT_DOUBLE_EQ(scale2, scale);

  const std::size_t cell = sum.find(" => Cell parameters");
  ASSERT_NE(cell, std::string::npos) << sum;
  std::istringstream cell_in(sum.substr(sum.find(':', cell) + 1));
  double a = 0;
  ASSERT_TRUE(cell_in >> a);
  EXPECT_NEAR(a, 4.0, 0.0005);

  const std::size_t rp = sum.find(" => Rp:");
  ASSERT_NE(rp, std::string::npos) << sum;
  const double chi2 = std::stod(sum.substr(sum.find("Chi2:", rp) + 5, 12));
  EXPECT_GT(chi2, 0.8);
  EXPECT_LT(chi2, 1.21);
  fs::remove_all(dir);
}

}  // namespace
