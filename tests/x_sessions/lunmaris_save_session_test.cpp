// lunmaris's File > Save with no edit after the run of its control file, with real input: the
// shipped example and the Fourier input tarncon writes for the main job (Fou 3). fourier run on
// the saved file takes every reflection of the original run (160 of 160, 196 of 196) and gives
// the same map: the same extremes, mean and deviation, and the same peaks at the same heights.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "x_session.h"

namespace x_sessions {
namespace {

namespace fs = std::filesystem;

// What fourier's listing says of the map: the reflections used, the density's extremes, mean
// and deviation, and each peak found (its place and height, without its label).
std::vector<std::string> Map_Figures(const fs::path& listing) {
  std::istringstream lines(Text_Of(listing));
  std::vector<std::string> figures;
  // 0 before the peak table, 1 in its head, 2 in its rows, 3 after it.
  int peaks = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.find("Reflections used:") != std::string::npos || line.find("Density Max:") != std::string::npos ||
        line.find("Average Den:") != std::string::npos)
      figures.push_back(line);
    const bool blank = line.find_first_not_of(' ') == std::string::npos;
    if (peaks == 0 && line.find("Peak    x/a") != std::string::npos) peaks = 1;
    else if (peaks == 1 && !blank) peaks = 2;
    else if (peaks == 2 && blank) peaks = 3;
    std::istringstream words(line);
    std::string label, rest;
    if (peaks == 2 && words >> label && std::getline(words, rest)) figures.push_back(rest);
  }
  return figures;
}

// The count after "Reflections used:" in a listing (-1 without one).
int Reflections_Used(const fs::path& listing) {
  const std::string text = Text_Of(listing);
  const std::size_t at = text.find("Reflections used:");
  return at == std::string::npos ? -1 : std::stoi(text.substr(at + 17));
}

// fourier run on code.inp in the folder; its status.
int Run_Fourier(const fs::path& folder, const std::string& code) {
  const fs::path here = fs::current_path();
  fs::current_path(folder);
  int status = -1;
  Run_Tool({FOURIER_EXE, code}, &status);
  fs::current_path(here);
  return status;
}

class Lunmaris_Save : public X_Session {
 protected:
  // lunmaris started on folder/code.inp (which it runs at once with the fourier of the suite
  // folder), the map view left, File > Save to folder/saved.inp without an edit, Exit.
  void Save_Without_Edit(const fs::path& suite, const fs::path& folder, const std::string& code,
                         const std::string& title) {
    Start({LUNMARIS_EXE, (folder / (code + ".inp")).string()}, {"TARNVALE=" + suite.string()});
    Click_Control(Wait_Window("Lunmaris Program: " + title, 60), "Exit");
    Choose_Menu({"File", "Save"}, "Lunmaris Program");
    Choose_File((folder / "saved.inp").string());
    ASSERT_TRUE(Wait_File(folder / "saved.inp"));
    Choose_Menu({"File", "Exit"}, "Lunmaris Program");
    EXPECT_EQ(Wait_Exit(), 0);
  }
};

TEST_F(Lunmaris_Save, A_Save_Without_Edit_Runs_Every_Reflection_And_Gives_The_Same_Map) {
  // The main job with its Fourier file: tarncon writes main.inp and main.fou beside its control file.
  const fs::path main = Dir / "main";
  fs::create_directories(main);
  const fs::path examples = fs::path(TARNVALE_SOURCE_DIR) / "docs" / "examples";
  std::string pcr = Text_Of(examples / "pnma_x_start.pcr");
  const std::string flags = "   0   0   1   0   1   0   4   0   0   1  10   0   0   0   0   0   0\n";
  ASSERT_NE(pcr.find(flags), std::string::npos);
  pcr.replace(pcr.find(flags), flags.size(), "   0   0   1   0   1   0   4   0   0   1  10   0   0   0   3   0   0\n");
  std::ofstream(main / "main.pcr") << pcr;
  fs::copy_file(examples / "pnma_x.dat", main / "pnma_x.dat");
  {
    const fs::path here = fs::current_path();
    fs::current_path(main);
    int status = -1;
    Run_Tool({TARNCON_EXE, "main", "pnma_x.dat"}, &status);
    fs::current_path(here);
    ASSERT_EQ(status, 0);
  }
  ASSERT_TRUE(fs::exists(main / "main.inp") && fs::exists(main / "main.fou"));
  const fs::path example = Dir / "example";
  fs::create_directories(example);
  for (const char* file : {"p212121.inp", "p212121.fou"}) fs::copy_file(examples / "fourier" / file, example / file);

  struct Case {
    fs::path folder;
    std::string code, title;
    int reflections;
  };
  const Case cases[] = {{example, "p212121", "Fe-O test structure", 160},
                        {main, "main", "CaTiO3-like Pnma perovskite", 196}};
  const fs::path suite = Suite({FOURIER_EXE});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // The original run, in a folder of its own.
    const fs::path original = c.folder / "original";
    fs::create_directories(original);
    for (const std::string ending : {".inp", ".fou"})
      fs::copy_file(c.folder / (c.code + ending), original / (c.code + ending));
    ASSERT_EQ(Run_Fourier(original, c.code), 0);
    EXPECT_EQ(Reflections_Used(original / (c.code + ".fout")), c.reflections);

    Save_Without_Edit(suite, c.folder, c.code, c.title);
    const std::string saved = Text_Of(c.folder / "saved.inp");
    EXPECT_NE(saved.find(" Title  " + c.title), std::string::npos) << saved;
    EXPECT_EQ(saved.find("Reflec"), std::string::npos) << saved;
    ASSERT_EQ(Run_Fourier(c.folder, "saved"), 0) << Text_Of(c.folder / "saved.fout");
    EXPECT_EQ(Reflections_Used(c.folder / "saved.fout"), c.reflections);
    const std::vector<std::string> figures = Map_Figures(original / (c.code + ".fout"));
    EXPECT_GE(figures.size(), 4u);
    EXPECT_EQ(Map_Figures(c.folder / "saved.fout"), figures);
  }
}

}  // namespace
}  // namespace x_sessions
