// The shipped two-phase example (scripts/examples/make_mixture_example.py: 70 % rock salt and 30 % silicon by
// weight, the pattern calculated independently of the suite) refines from its perturbed start
// control file to the weight fractions, cells and displacement parameters it was made with.
#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <string>

#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

struct Phase_Truth {
  const char* name;
  double fraction, a;
  std::array<const char*, 2> atoms;
  std::array<double, 2> b;
};
// The values of scripts/examples/make_mixture_example.py.
const std::array<Phase_Truth, 2> Truth{{{"Rock salt", 70.0, 5.64020, {"Na", "Cl"}, {1.20, 0.95}},
                                        {"Silicon", 30.0, 5.43102, {"Si", nullptr}, {0.50, 0.0}}}};

// Text of the summary from the block of phase n on.
std::string Phase_Block(const std::string& sum, int n) {
  const std::size_t at = sum.find(" => Phase No.  " + std::to_string(n));
  return at == std::string::npos ? std::string() : sum.substr(at);
}

TEST(Mixture_Example, RefinesToTheWeightFractionsItWasMadeWith) {
  const fs::path dir = fs::temp_directory_path() / ("tarncon_mixture_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path examples = e2e::Examples_Folder();
  const std::string start = e2e::Read(examples / "mix_x_start.pcr");
  ASSERT_FALSE(start.empty());
  e2e::Write(dir / "mix_x.pcr", start);
  fs::copy_file(examples / "mix_x.dat", dir / "mix_x.dat");

  ASSERT_EQ(e2e::Run_Tarncon(dir, {"mix_x", "mix_x.dat"}), 0) << e2e::Read(dir / "screen.txt");
  const std::string screen = e2e::Read(dir / "screen.txt");
  EXPECT_NE(screen.find("Convergence reached at this CYCLE"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("W A R N I N G"), std::string::npos) << screen;
  const std::string sum = e2e::Read(dir / "mix_x.sum");

  for (int n = 1; n <= 2; ++n) {
    const Phase_Truth& t = Truth[n - 1];
    SCOPED_TRACE(t.name);
    const std::string block = Phase_Block(sum, n);
    ASSERT_FALSE(block.empty()) << sum;
    // The cell: its first value after the heading, with its sigma.
    std::istringstream cell(block.substr(block.find(':', block.find(" => Cell parameters")) + 1));
    double a = 0, sa = 0;
    ASSERT_TRUE(cell >> a >> sa);
    EXPECT_NEAR(a, t.a, 0.0003);
    // B of each atom: the fourth value(sigma) of its line.
    for (std::size_t i = 0; i < 2 && t.atoms[i] != nullptr; ++i) {
      const std::size_t line = block.find("\n " + std::string(t.atoms[i]) + " ");
      ASSERT_NE(line, std::string::npos) << t.atoms[i];
      std::istringstream in(block.substr(line + 1));
      std::string name, x, y, z, b;
      in >> name >> x;
      std::getline(in, x, ')');
      std::getline(in, y, ')');
      std::getline(in, z, ')');
      in >> b;
      EXPECT_NEAR(std::stod(b), t.b[i], 0.1) << t.atoms[i];
    }
    // The weight fraction of the pattern summary: "Fract(%):   70.01( 0.22)".
    const std::size_t phase_line = sum.find(" => Phase:  " + std::to_string(n));
    ASSERT_NE(phase_line, std::string::npos) << sum;
    const std::size_t fract = sum.find("Fract(%):", phase_line);
    ASSERT_NE(fract, std::string::npos) << sum;
    std::istringstream in(sum.substr(fract + 9));
    double f = 0, sf = 0;
    std::string sigma;
    in >> f;
    in.ignore(1, '(');
    std::getline(in, sigma, ')');
    sf = std::stod(sigma);
    EXPECT_GT(sf, 0.0);
    EXPECT_NEAR(f, t.fraction, std::max(3.0 * sf, 0.5));
  }
  const std::size_t rp = sum.find(" => Rp:");
  ASSERT_NE(rp, std::string::npos) << sum;
  const double chi2 = std::stod(sum.substr(sum.find("Chi2:", rp) + 5, 12));
  EXPECT_GT(chi2, 0.8);
  EXPECT_LT(chi2, 1.21);
  fs::remove_all(dir);
}

}  // namespace
