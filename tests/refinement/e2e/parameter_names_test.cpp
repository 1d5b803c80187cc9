// Every refined parameter of every shipped example is named in its listing: in the table of the
// parameters to vary and in the table of their final values and sigmas, whatever the pattern's
// kind (an energy-dispersive pattern's widths and conversion terms too).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "../../common/installed.h"
#include "tarncon_process.h"

namespace {

namespace fs = std::filesystem;

// The command line of an example, as the results comparison runs it: the named ones, else the
// code with code.dat, or with the data of the code without its suffix, or the code alone.
std::vector<std::string> Arguments(const fs::path& examples, const std::string& code) {
  static const std::map<std::string, std::vector<std::string>> named = {
      {"fr_fe", {"fr_fe", "fr_fe"}},
      {"nacl_clusters_start", {"nacl_clusters_start", "nacl_clusters"}},
      {"nacl_sx_start", {"nacl_sx_start", "nacl_sx"}},
      {"nacl_tof_sx_start", {"nacl_tof_sx_start", "nacl_tof_sx"}},
      {"nacl01_ed", {"nacl01_ed", "/usr/share/fityk/samples/nacl01.dat"}},
  };
  if (const auto it = named.find(code); it != named.end()) return it->second;
  if (fs::exists(examples / (code + ".dat"))) return {code, code + ".dat"};
  for (const std::string suffix : {"_start", "_calc", "_sim", "_true", "_nm", "_mc"}) {
    if (code.size() <= suffix.size() || code.compare(code.size() - suffix.size(), suffix.size(), suffix) != 0) continue;
    const std::string base = code.substr(0, code.size() - suffix.size());
    if (fs::exists(examples / (base + ".dat"))) return {code, base + ".dat"};
  }
  return {code};
}

// The lines of the two tables of refined parameters whose name is blank: the name stands
// right-adjusted in 20 characters before the value.
std::vector<std::string> Unnamed_Lines(const std::string& listing, int& named) {
  static const std::regex entry(R"(->  Parameter number +\d+ (:|  -> Symbolic Name:) (.{20}) )");
  std::vector<std::string> unnamed;
  std::istringstream in(listing);
  for (std::string line; std::getline(in, line);) {
    std::smatch m;
    if (!std::regex_search(line, m, entry)) continue;
    if (m[2].str().find_first_not_of(' ') == std::string::npos) unnamed.push_back(line);
    else ++named;
  }
  return unnamed;
}

TEST(Parameter_Names, EveryRefinedParameterOfEveryExampleIsNamedInItsListing) {
  const fs::path examples = e2e::Examples_Folder();
  const fs::path dir = fs::temp_directory_path() / ("tarncon_names_" + std::to_string(::getpid()));
  fs::remove_all(dir);
  fs::copy(examples, dir, fs::copy_options::recursive);
  std::vector<std::string> codes;
  for (const auto& entry : fs::directory_iterator(examples))
    // The series runs each pattern under its own code (its names are those of its first run).
    if (entry.path().extension() == ".pcr" && entry.path().stem() != "pnma_s")
      codes.push_back(entry.path().stem().string());
  ASSERT_GT(codes.size(), 40u);
  int refining = 0;
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    const std::vector<std::string> args = Arguments(examples, code);
    // A measured pattern of a Debian package (fityk's samples) is read where the package keeps it.
    if (args.size() > 1 && args[1].front() == '/') {
      ASSERT_TRUE(quellix::testing_support::Installed(args[1], "fityk"));
    }
    e2e::Run_Tarncon(dir, args);
    int named = 0;
    const std::vector<std::string> unnamed = Unnamed_Lines(e2e::Read(dir / (code + ".out")), named);
    for (const std::string& line : unnamed) ADD_FAILURE() << line;
    refining += named > 0;
    EXPECT_EQ(e2e::Read(dir / "screen.txt").find("problem with  no."), std::string::npos);
  }
  // The tables were found: most examples refine something.
  EXPECT_GT(refining, 25);
  fs::remove_all(dir);
}

}  // namespace
