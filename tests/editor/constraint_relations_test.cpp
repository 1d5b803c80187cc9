// Codes of the constraint relations: the code composed from a number and a multiplier, and the
// count of the model's values sharing a code's number (every family, background points of the
// last global slots included), against a direct count over the codes placed.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "constraint_relations.h"
#include "editor_fixture.h"
#include "file_commands.h"
#include "pcr/pcr_model.h"
#include "pcr/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

class Constraint_Codes : public testing_support::Editor_Directory {};

TEST(Refinement_Code, Number_And_Multiplier) {
  const struct {
    int N;
    float M, Code;
  } cases[] = {{2, 1.0f, 21.0f}, {2, 0.5f, 20.5f}, {3, -1.0f, -31.0f}, {7, 0.0f, 70.0f}, {12, -0.25f, -120.25f}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(Make_Refinement_Code(c.N, c.M), c.Code) << c.N << " " << c.M;
}

TEST_F(Constraint_Codes, Shared_Counts_Equal_A_Direct_Count) {
  New_Control_File();
  PCR.NPATT = 2;
  PCR.Nph = 2;
  PCR_Phases[1].Nat = 2;
  PCR_Phases[2].Nat = 1;
  PCR_Phases[2].Nvk = 1;
  std::mt19937 random(74);
  std::uniform_int_distribution<int> number(0, 12), where(0, 4);
  std::uniform_real_distribution<float> multiplier(-2.0f, 2.0f);
  std::vector<float> placed;
  for (int t = 0; t < 200; ++t) {
    const float code = Make_Refinement_Code(number(random), std::round(multiplier(random) * 4.0f) / 4.0f);
    float* slot = nullptr;
    switch (where(random)) {
      case 0: slot = &PCR_Patterns[1 + t % 2].GLB_Code[static_cast<std::size_t>(1 + t % 400)]; break;  // up to 400
      case 1: slot = &PCR_Atoms[static_cast<std::size_t>(1 + t % 3)].Atom_Codes[static_cast<std::size_t>(1 + t % 64)]; break;
      case 2: slot = &PCR_Phases[static_cast<std::size_t>(1 + t % 2)].PAR_Code(1 + t % 1800, 1 + t % 2); break;
      default: slot = &PCR_Phases[2].Magnetic.Kvec_Code[1][static_cast<std::size_t>(t % 3)]; break;
    }
    *slot = code;
  }
  // The codes as the model holds them now (later placements overwrite earlier ones).
  for (int i = 1; i <= 2; ++i) {
    for (int k = 1; k <= 400; ++k) placed.push_back(PCR_Patterns[static_cast<std::size_t>(i)].GLB_Code[static_cast<std::size_t>(k)]);
    for (int j = 1; j <= 2; ++j)
      for (int k = 1; k <= 1800; ++k) placed.push_back(PCR_Phases[static_cast<std::size_t>(j)].PAR_Code(k, i));
  }
  for (int a = 1; a <= 3; ++a)
    for (int k = 1; k <= 64; ++k) placed.push_back(PCR_Atoms[static_cast<std::size_t>(a)].Atom_Codes[static_cast<std::size_t>(k)]);
  for (int c = 0; c < 3; ++c) placed.push_back(PCR_Phases[2].Magnetic.Kvec_Code[1][static_cast<std::size_t>(c)]);
  // Codes outside the values in use do not count.
  PCR_Atoms[4].Atom_Codes[1] = 21.0f;
  PCR_Phases[3].PAR_Code(1, 1) = 21.0f;
  PCR_Patterns[3].GLB_Code[1] = 21.0f;
  PCR_Phases[2].Magnetic.Kvec_Code[2][0] = 21.0f;

  const Shared_Code_Counts counts = Count_Model_Codes();
  for (const float asked : {21.0f, 20.5f, -31.0f, 45.75f, 120.0f, 1.0f, 0.0f, 9.4f, 9.6f, 19.5f}) {
    const long e = std::lround(std::fabs(asked)) / 10;
    int direct = 0;
    for (const float c : placed)
      if (static_cast<long>(std::fabs(static_cast<double>(c)) / 10.0) == e) ++direct;
    EXPECT_EQ(Count_Shared_Codes(counts, asked), e == 0 ? -1 : direct - 1) << asked;
    EXPECT_EQ(Count_Shared_Codes(asked), Count_Shared_Codes(counts, asked)) << asked;
  }
}

}  // namespace
}  // namespace tarnvale::editor
