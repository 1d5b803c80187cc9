// Basis functions of sites over a table of groups, propagation vectors and sites: per irrep
// n_ν·d_ν functions and, checked by an independent numpy script with the
// operations of spglib, every function of an irrep carried by every operation of G_k into the
// span of that irrep's functions on a super-cell, and 3 functions per atom of each site.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "../common/tool_process.h"

namespace {

namespace fs = std::filesystem;
using quellix::testing_support::Fresh_Tool_Folder;
using quellix::testing_support::Read_Text_File;
using quellix::testing_support::Run_Tool;

struct Site_Case {
  const char* name;
  const char* group;
  int number;
  const char* k;
  const char* x;
  bool axial;
  bool oracle = true;  // false: the counts only (the script takes long on the largest sites)
};

class WendralBasisFunctions : public ::testing::TestWithParam<Site_Case> {};

TEST_P(WendralBasisFunctions, CountsAndInvarianceOfTheSpans) {
  const auto& c = GetParam();
  const fs::path dir = Fresh_Tool_Folder("wendral_basis", c.name);
  std::ofstream(dir / "site.smb") << "SPGR " << c.group << "\nKVEC " << c.k << " XX\nBASIR" << (c.axial ? " AXIAL" : "")
                                  << "\nATOM A1 A " << c.x << "\n";
  ASSERT_EQ(Run_Tool(dir, WENDRAL_EXE, {"site"}), 0);
  const std::string screen = Read_Text_File(dir / "screen.txt");
  EXPECT_EQ(screen.find("Warning"), std::string::npos) << screen;
  const std::string listing = Read_Text_File(dir / "site.bsr"), block = Read_Text_File(dir / "site.tv");
  // Per irrep: dimension d and multiplicity n in the listing, m functions in the block.
  const std::regex irrep(R"(Representation IRrep\( *(\d+)\) of dimension +(\d+) contained *(\d+) times)");
  const std::regex count(R"(Number of basis functions: *(\d+))");
  std::vector<int> expected, found;
  for (std::sregex_iterator i(listing.begin(), listing.end(), irrep), e; i != e; ++i) {
    expected.push_back(std::stoi((*i)[2]) * std::stoi((*i)[3]));
  }
  for (std::sregex_iterator i(block.begin(), block.end(), count), e; i != e; ++i) found.push_back(std::stoi((*i)[1]));
  ASSERT_FALSE(expected.empty());
  EXPECT_EQ(found, expected);
  if (!c.oracle) return;
  std::vector<std::string> args{std::string(TARNVALE_SOURCE_DIR) + "/scripts/oracles/check_wendral_basis_functions.py",
                                "site.tv", "site.bsr", std::to_string(c.number)};
  std::istringstream words(c.k);
  for (std::string w; words >> w;) args.push_back(w);
  args.push_back(c.axial ? "axial" : "polar");
  // The oracle's report replaces the program's screen, read above.
  const int status = Run_Tool(dir, "/usr/bin/python3", args);
  const std::string check = Read_Text_File(dir / "screen.txt");
  EXPECT_EQ(status, 0) << check;
  EXPECT_NE(check.find("ok\n"), std::string::npos);
}

const Site_Case cases[] = {
    {"pnma_4b_gamma", "P n m a", 62, "0 0 0", "0 0 0.5", true},
    {"pnma_4c_x", "P n m a", 62, "0.5 0 0", "0.1 0.25 0.3", true},
    {"pnma_general_line", "P n m a", 62, "0.25 0 0", "0.1 0.2 0.3", false},
    {"p21c_general", "P 21/c", 14, "0.5 0.25 0", "0.1 0.2 0.3", false},
    {"p42mnm_2a_z", "P 42/m n m", 136, "0 0 0.5", "0 0 0", false},
    {"p42mnm_4f_a", "P 42/m n m", 136, "0.5 0.5 0.5", "0.3 0.3 0", true},
    {"p61_third", "P 61", 169, "0 0 0.3333333", "0.1 0.2 0.3", true},
    {"r3c_z", "R -3 c", 167, "0 0 0.5", "0 0 0", true},
    {"i41amd_z", "I 41/a m d", 141, "0 0 1", "0 0 0", true},
    {"fd3m_16c_x", "F d -3 m", 227, "0 1 0", "0 0 0", true},
    {"fm3m_l", "F m -3 m", 225, "0.5 0.5 0.5", "0.25 0.25 0.25", true},
    {"ia3d_24c_h", "I a -3 d", 230, "0 0 1", "0.125 0 0.25", true},
    {"pm3m_m", "P m -3 m", 221, "0.5 0.5 0", "0.5 0 0", false},
    // A general position of the six-dimensional irrep: 18 x 6 = 108 functions.
    {"ia3d_general_h", "I a -3 d", 230, "0 0 1", "0.1 0.2 0.3", false, false},
};

INSTANTIATE_TEST_SUITE_P(Sites, WendralBasisFunctions, ::testing::ValuesIn(cases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
