// Files the refinement reads besides the control file and the observed data that cannot be used
// (a resolution file, a background file, an intensity-correction file, a reflection file, a
// numerical profile): the run stops with status 1 and the reader's message on standard error and
// in the listing, writes no profile plot and no updated control file, and leaves its inputs as
// they were.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "run_process.h"

namespace run_failures {
namespace {

void Copy_Example(const fs::path& dir, const std::string& name) {
  fs::copy_file(Examples() / name, dir / fs::path(name).filename());
}

// The silicon example with switch k (0 Job, 1 Npr, 3 Nba, 16 Cor) of its pattern line set to
// the value, and its data file.
void Silicon_With_Switch(const fs::path& dir, int k, int value) {
  const std::string pcr = Read(Examples() / "si.pcr");
  const std::size_t head = pcr.find("!Job Npr");
  const std::size_t first = pcr.find('\n', head) + 1;
  const std::size_t last = pcr.find('\n', first);
  std::istringstream in(pcr.substr(first, last - first));
  std::vector<std::string> words{std::istream_iterator<std::string>(in), std::istream_iterator<std::string>()};
  words.at(k) = std::to_string(value);
  std::string line;
  for (const std::string& w : words) line += std::string(4 - std::min<std::size_t>(w.size(), 3), ' ') + w;
  Write(dir / "si.pcr", pcr.substr(0, first) + line + pcr.substr(last));
  Copy_Example(dir, "si.dat");
}

struct Input_Case {
  const char* name;
  std::function<void(const fs::path&)> prepare;  // the inputs, in the run's folder
  std::string code;                              // the control file's code, the run's argument
  std::vector<std::string> args;                 // the arguments after the code
  std::vector<std::string> err;                  // parts of standard error
  std::vector<std::string> listed;               // lines of the listing
};

TEST(Input_File_Errors, EachStopSaysWhyAndWritesNoResults) {
  const std::vector<Input_Case> cases = {
      {"a lookup table of the resolution file cut short",
       [](const fs::path& d) {
         Copy_Example(d, "tof_banks.pcr");
         for (const char* f : {"tof_banks1.dat", "tof_banks2.dat", "tof_banks3.dat"}) Copy_Example(d, f);
         // The last bank's table ends with the file, two of its three rows missing.
         const std::string irf = Read(Examples() / "tof_banks.irf");
         Write(d / "tof_banks.irf",
               irf.substr(0, irf.rfind("END\n")) + "LIST_SIG_GAM_ALF_BET 3\n 1.0 0.1 0.01 0.2 0.03\n");
       },
       "tof_banks",
       {},
       {" => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta (resolution file, line 29)\n"},
       {" => Error reading the LOOKUP table with items: d-spacing, sigma^2, gamma, alpha & beta"}},
      {"a cell so small that no reflection falls within the pattern",
       [](const fs::path& d) {
         std::string pcr = Read(Examples() / "si.pcr");
         const std::string cell = "   5.431000   5.431000   5.431000";
         ASSERT_NE(pcr.find(cell), std::string::npos);
         pcr.replace(pcr.find(cell), cell.size(), "   0.000500   5.431000   5.431000");
         Write(d / "si.pcr", pcr);
         Copy_Example(d, "si.dat");
       },
       "si",
       {"si.dat"},
       {" NO REFLECTIONS FOUND -> Check your input data\n"},
       {" => NO REFLECTIONS FOUND -> Check your input data: no reflection of pattern 1 lies within its points"}},
      {"a background file that is not there",
       [](const fs::path& d) { Silicon_With_Switch(d, 3, 1); },
       "si",
       {"si.dat"},
       {" => Error opening a BAC-file: si.bac"},
       {" => Error opening a BAC-file: si.bac   - or - si.bac ()"}},
      {"a background file of too few values",
       [](const fs::path& d) {
         Silicon_With_Switch(d, 3, 1);
         Write(d / "si.bac", "background\n 1.0 2.0 3.0\n");
       },
       "si",
       {"si.dat"},
       {" End of file *.BAC\n"},
       {}},
      {"an intensity-correction file that is not there",
       [](const fs::path& d) { Silicon_With_Switch(d, 16, 1); },
       "si",
       {"si.dat"},
       {" => Error opening file: cor.cor"},
       {" => Error opening file: cor.cor Unit:25 (No such file or directory)"}},
      {"an intensity-correction file of too many pairs",
       [](const fs::path& d) {
         Silicon_With_Switch(d, 16, 1);
         std::string pairs = "corrections\n";
         for (int i = 0; i < 151; ++i) pairs += std::to_string(10 + i) + " 1.0\n";
         Write(d / "si.cor", pairs);
       },
       "si",
       {"si.dat"},
       {" => More than 150 pairs in the intensity-correction file: si.cor\n"},
       {" => More than 150 pairs in the intensity-correction file: si.cor"}},
      {"a reflection file (Irf 2) that is not there",
       [](const fs::path& d) {
         std::string pcr = Read(Examples() / "sol_x_le.pcr");
         const std::string phase = "Chloro-aminophenol\n!\n";
         const std::string irf = "   0   0   0 0.0 0.0 1.0   2   0";
         ASSERT_NE(pcr.find(phase), std::string::npos);
         ASSERT_NE(pcr.find(irf), std::string::npos);
         pcr.replace(pcr.find(phase), phase.size(), phase + "COMMANDS\nFILE_HKL 1 1 gone1.hkl\nEND COMMANDS\n");
         pcr.replace(pcr.find(irf), irf.size(), "   0   0   0 0.0 0.0 1.0   2   2");
         Write(d / "sol_x_le.pcr", pcr);
         Copy_Example(d, "sol_x.dat");
       },
       "sol_x_le",
       {"sol_x"},
       {" => Error opening the file gone1.hkl"},
       {" => Error opening the file gone1.hkl"}},
      {"a numerical profile file that is not there",
       [](const fs::path& d) { Silicon_With_Switch(d, 1, 8); },
       "si",
       {"si.dat"},
       {" => Error opening file: global.shp"},
       {" => Error opening file: global.shp Unit:24 (No such file or directory)"}},
  };
  for (const Input_Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path dir = Fresh_Folder("input");
    c.prepare(dir);
    std::vector<std::pair<fs::path, std::string>> before;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.path().filename() != "stdin.txt") before.emplace_back(entry.path(), Read(entry.path()));
    std::vector<std::string> args{c.code};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const Process_Result r = Run_Program(dir, TARNCON_EXE, args);
    EXPECT_EQ(r.status, 1) << r.out << r.err;
    for (const std::string& part : c.err) EXPECT_TRUE(Contains(r.err, part)) << part << "\n" << r.err;
    const std::string listing = Read(dir / (c.code + ".out"));
    for (const std::string& line : c.listed) EXPECT_TRUE(Contains(listing, line + "\n")) << line << "\n" << listing;
    for (const auto& [path, text] : before) EXPECT_EQ(Read(path), text) << path;
    for (const char* ext : {".prf", ".new"}) EXPECT_FALSE(fs::exists(dir / (c.code + ext))) << ext;
  }
}

}  // namespace
}  // namespace run_failures
