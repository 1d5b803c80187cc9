// A value the control file gives with more digits than its field shows is part of the model: the
// writer gives it back with those digits (in a wider field where its own is too narrow), so that
// the file written from a model that nobody changed is the model read, to every digit, and reads
// and writes again as the same text. The examples with such values, and every control file of the
// real and found data the suite was tried on.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "writer_fixture.h"

namespace tarnvale {
namespace {

namespace fs = std::filesystem;

fs::path Examples() { return fs::path(TARNVALE_TEST_DATA) / ".." / ".." / "docs" / "examples"; }

std::string Example(const std::string& name) { return testing_support::Work_Directory::Read(Examples() / name); }

class Kept_Digits : public testing_support::Writer_Round_Trip {
 protected:
  // Reads the text as the control file, writes the model and reads that again: the two models
  // must agree to the last digit of every value, and the model read back must write the same
  // text. Returns the text written.
  std::string Written_To_Every_Digit(const std::string& code, const std::string& text) {
    Data_File(1).clear();
    EXPECT_EQ(Read_Control_File(code, text), 0) << Messages();
    const std::string held = testing_support::Model_Listing(9);
    const std::string written = PCR_File_Text();
    Data_File(1).clear();
    EXPECT_EQ(Read_Control_File(code, written), 0) << Messages() << written;
    EXPECT_EQ(testing_support::Model_Listing(9), held) << written;
    EXPECT_EQ(PCR_File_Text(), written) << "a second write differs";
    return written;
  }
};

// Each value given with more digits than its field shows, in an example: the line changed, the
// head of the data line that holds it in the written file, its place among the words of that line
// and the word it must be written as.
TEST_F(Kept_Digits, AValueGivenWithMoreDigitsThanItsFieldKeepsThem) {
  struct Case {
    const char* what;
    std::string code;
    std::vector<std::string> files;
    std::string from, to;
    std::string head;
    int below;  // the data line under the head (0 the first)
    std::size_t word;
    std::string written;
  };
  const std::vector<Case> cases = {
      {"Cthm and muR of the wavelength line",
       "si",
       {"si.dat"},
       "  0.9100  0.0000   40.00",
       "  0.42857  0.000149   40.00",
       "! Lambda1  Lambda2",
       0,
       5,
       "0.42857"},
      {"a muR above the 1e-4 that corrects nothing",
       "si",
       {"si.dat"},
       "  0.9100  0.0000   40.00",
       "  0.42857  0.000149   40.00",
       "! Lambda1  Lambda2",
       0,
       6,
       "0.000149"},
      {"an occupation", "si", {"si.dat"}, "0.45000   0.04167", "0.45000   0.020833", "!Atom   Typ", 0, 6, "0.020833"},
      {"a scale factor of an exponent field",
       "si",
       {"si.dat"},
       " 0.10000E-01   0.50000",
       " 0.1234567E-01   0.50000",
       "!  Scale",
       0,
       0,
       "0.1234567E-01"},
      {"a Brindley coefficient that three decimals would make the default",
       "tof_sharp",
       {"tof_sharp.gsa"},
       "  0.000  0.000  1.000  1.000  0.000",
       "  0.000  0.000  1.000  0.00049  0.000",
       "! Pr1    Pr2",
       0,
       3,
       "0.00049"},
      {"a code whose multiplier two decimals would carry into the next parameter",
       "tof_sharp",
       {"tof_sharp.gsa"},
       "0.00     0.00     0.00     31.00      0.00",
       "0.00     0.00     0.00     39.9951      0.00",
       "!Atom   Typ",
       1,
       3,
       "39.9951"},
      {"the cooling factor of an annealing, which the search refuses at 0",
       "sa_p21",
       {"sa_p21.int"},
       " 40.00000   0.9300",
       " 40.00000  0.00005",
       "!  T_ini    Anneal",
       0,
       1,
       "0.00005"},
      {"the step and the boundary code of a refinement's limit line, which a search takes",
       "tof_sharp",
       {"tof_sharp.gsa"},
       "20.0000      0.0000   0  Alpha1",
       "20.0000      0.25   1  Alpha1",
       "! Limits for selected parameters",
       0,
       3,
       "0.2500"},
      {"the weights of the patterns, normalised as they are read",
       "pnma_xn",
       {"pnma_x.dat", "pnma_n.dat"},
       "W_PAT   1.000   1.000",
       "W_PAT   1.000   0.1",
       "NPATT",
       0,
       2,
       "0.100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& f : c.files) Write(f, Example(f));
    std::string text = Example(c.code + ".pcr");
    const std::size_t at = text.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.from;
    text.replace(at, c.from.size(), c.to);
    const std::string written = Written_To_Every_Digit(c.code, text);
    // The head line itself is a data line for the NPATT case: its next line is the weights.
    std::size_t line = written.find("\n" + c.head);
    ASSERT_NE(line, std::string::npos) << written;
    line = written.find('\n', line + 1);
    for (int k = 0; k < c.below; ++k) {
      do line = written.find('\n', line + 1);
      while (line != std::string::npos && written.compare(line + 1, 1, "!") == 0);
    }
    ++line;
    std::istringstream words(written.substr(line, written.find('\n', line) - line));
    std::vector<std::string> w;
    for (std::string word; words >> word;) w.push_back(word);
    ASSERT_GT(w.size(), c.word) << written;
    EXPECT_EQ(w[c.word], c.written) << written;
  }
}

// Every control file of the data the suite was tried on (../shared/data: the real patterns and
// the files found faulty, copied with their folders, and the real ones kept beside their data
// here), as the editor saves it unedited: read and written, it reads back to the same model to the
// last digit of every value, and writes the same text again. A file found faulty that the reader
// refuses is passed over.
TEST_F(Kept_Digits, EveryControlFileOfTheRealAndFoundDataIsWrittenWithEveryDigitOfItsModel) {
  const fs::path data(TARNVALE_TEST_DATA);
  std::vector<fs::path> files;
  for (const fs::path& folder :
       {data / "refinement_writer" / "shared_data", data / "round_robin", data / "tof_alph1_real"})
    for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder))
      if (e.path().extension() == ".pcr") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  ASSERT_GE(files.size(), 45u);
  // The data files they name: the examples' and those beside them.
  const auto copy_files_of = [](const fs::path& folder) {
    for (const fs::directory_entry& e : fs::directory_iterator(folder))
      if (e.is_regular_file() && e.path().extension() != ".pcr")
        fs::copy_file(e.path(), e.path().filename(), fs::copy_options::overwrite_existing);
  };
  copy_files_of(Examples());
  std::vector<std::string> refused;
  for (const fs::path& file : files) {
    SCOPED_TRACE(file.string());
    copy_files_of(file.parent_path());
    const std::string code = file.stem().string();
    const std::string given = Read(file);
    Data_File(1).clear();
    Run_Error = false;
    if (Read_Control_File(code, given) != 0 || Run_Error) {
      refused.push_back(code);
      continue;
    }
    Written_To_Every_Digit(code, given);
  }
  // Those refused are the files found faulty for their values (counts beyond their tables,
  // ranges that hold nothing, an operator typed as a matrix, a restraint of no term).
  const std::vector<std::string> faulty = {"garnet_count10",
                                           "garnet_count19",
                                           "laue_nacl_stlmax_1000",
                                           "mag_k_npar_501",
                                           "mag_mnx_thmax_below_thmin",
                                           "modes_pto_vector_1e30",
                                           "mag_mnx_msym_typed_for_symm",
                                           "tof_sharp_restraint_0_terms"};
  EXPECT_EQ(refused, faulty);
}

}  // namespace
}  // namespace tarnvale
