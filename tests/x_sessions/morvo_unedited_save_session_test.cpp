// Every control file of docs/examples opened in morvo and saved with no edit, with real input;
// then the refinement run on the saved copy is the run on the original: the same summary (every
// number to its last printed digit, dates aside; a sequential run's results file likewise) and, in
// the listing, the same lines, the same number of refined parameters, the same parameter numbers
// and names and the same codes.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "run_results.h"
#include "x_session.h"

namespace x_sessions {
namespace {

namespace fs = std::filesystem;

const fs::path Examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples";

// The arguments of the run of an example after the program's name, as the examples are run
// everywhere: a code named here takes these, another one its data file code.dat, or the data file
// of the code without its suffix, or its code alone.
std::vector<std::string> Run_Arguments(const std::string& code) {
  static const std::vector<std::pair<std::string, std::vector<std::string>>> named = {
      {"fr_fe", {"fr_fe", "fr_fe"}},
      {"nacl_clusters_start", {"nacl_clusters_start", "nacl_clusters"}},
      {"nacl_sx_start", {"nacl_sx_start", "nacl_sx"}},
      {"nacl_tof_sx_start", {"nacl_tof_sx_start", "nacl_tof_sx"}},
      {"pnma_s", {"seq", "pnma_s", "pnma_s.dat", "1", "3", "nnnnn"}},
      {"sol_x_le", {"sol_x_le", "sol_x"}},
      {"sol_x_rb", {"sol_x_rb", "sol_x"}},
      {"sol_x_sa", {"sol_x_sa", "sol_x_le_cltr"}},
      // Debian's fityk examples hold the energy-dispersive pattern.
      {"nacl01_ed", {"nacl01_ed", "/usr/share/fityk/samples/nacl01.dat"}},
  };
  for (const auto& [name, arguments] : named)
    if (name == code) return arguments;
  if (fs::exists(Examples / (code + ".dat"))) return {code, code + ".dat"};
  for (const std::string suffix : {"_start", "_calc", "_sim", "_true", "_nm", "_mc"})
    if (code.size() > suffix.size() && code.ends_with(suffix)) {
      const std::string data = code.substr(0, code.size() - suffix.size()) + ".dat";
      if (fs::exists(Examples / data)) return {code, data};
    }
  return {code};
}

// The files of the examples (not their folders) copied into a folder of their own.
void Copy_Examples(const fs::path& to) {
  fs::create_directories(to);
  for (const fs::directory_entry& e : fs::directory_iterator(Examples))
    if (e.is_regular_file()) fs::copy_file(e.path(), to / e.path().filename());
}

// Runs the example in the folder (a copy of the examples) with the control file given.
int Run_Example(const fs::path& folder, const std::string& code, const fs::path& control_file) {
  Copy_Examples(folder);
  fs::copy_file(control_file, folder / (code + ".pcr"), fs::copy_options::overwrite_existing);
  std::vector<std::string> argv = {TARNCON_EXE};
  for (const std::string& a : Run_Arguments(code)) argv.push_back(a);
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  int status = -1;
  Run_Tool(argv, &status);
  fs::current_path(here);
  return status;
}

// The examples are shared out over a few sessions that run side by side, each in its own time
// limit: the examples whose place in the sorted list leaves the session's number over by Sessions.
constexpr int Sessions = 4;

class Morvo_Unedited_Save : public X_Session, public ::testing::WithParamInterface<int> {};

TEST_P(Morvo_Unedited_Save, Gives_The_Same_Run) {
  const auto start = std::chrono::steady_clock::now();
  const fs::path edited = Dir / "edited";
  Copy_Examples(edited);
  std::vector<std::string> all, codes;
  for (const fs::directory_entry& e : fs::directory_iterator(edited))
    if (e.path().extension() == ".pcr") all.push_back(e.path().stem().string());
  std::sort(all.begin(), all.end());
  ASSERT_GE(all.size(), 40u);
  for (std::size_t k = GetParam(); k < all.size(); k += Sessions) {
    codes.push_back(all[k]);
    // Older than any write of the session, so that the save shows in the file's time.
    const fs::path file = edited / (all[k] + ".pcr");
    fs::last_write_time(file, fs::last_write_time(file) - std::chrono::hours(24));
  }

  Start({MORVO_EXE});
  Wait_Window("Editor of PCR Files");
  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    const fs::path file = edited / (code + ".pcr");
    const auto before = fs::last_write_time(file);
    Choose_Menu({"File", "Open ..."}, "Editor of PCR Files");
    Choose_File(file.string());
    Wait_Window("Editor of PCR Files", 20, false);
    Choose_Menu({"File", "Save"}, "Editor of PCR Files");
    for (int i = 0; i < 200 && fs::last_write_time(file) == before; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_NE(fs::last_write_time(file), before) << "not saved";
    // Neither the opening nor the saving has anything to say.
    for (const Window& w : Windows())
      if (w.Title.find("Editor of PCR Files") == std::string::npos) ADD_FAILURE() << w.Title << ": " << Box_Text(w);
  }
  Choose_Menu({"File", "Exit"}, "Editor of PCR Files");
  EXPECT_EQ(Wait_Exit(), 0);
  std::printf("morvo: %zu files opened and saved in %.1f s\n", codes.size(),
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());

  for (const std::string& code : codes) {
    SCOPED_TRACE(code);
    const fs::path original = Dir / "runs" / code / "original", saved = Dir / "runs" / code / "saved";
    // (The Monte-Carlo searches, whose seed changes from run to run, run without their data and
    // stop once the control file is read, with status 1.)
    const int status = Run_Example(original, code, Examples / (code + ".pcr"));
    EXPECT_EQ(Run_Example(saved, code, edited / (code + ".pcr")), status) << Text_Of(saved / (code + ".sum"));
    // A sequential run keeps its results in a .seq file instead of .out and .sum.
    EXPECT_TRUE(fs::exists(original / (code + ".out")) || fs::exists(original / (code + ".seq")))
        << "the example did not run";
    for (const std::string ending : {".sum", ".seq", ".out"}) {
      const fs::path a = original / (code + ending), b = saved / (code + ending);
      EXPECT_EQ(fs::exists(a), fs::exists(b)) << ending;
      if (!fs::exists(a) || !fs::exists(b)) continue;
      EXPECT_EQ(ending == ".out" ? Listing_Difference(a, b) : Summary_Difference(a, b), "") << ending;
    }
    if (!HasFailure()) fs::remove_all(Dir / "runs" / code);
  }
  std::printf("with the runs: %.1f s\n",
              std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
}

INSTANTIATE_TEST_SUITE_P(X_Session, Morvo_Unedited_Save, ::testing::Range(0, Sessions),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "examples_" + std::to_string(info.param + 1) + "_of_" + std::to_string(Sessions);
                         });

}  // namespace
}  // namespace x_sessions
