// The control-file guide against the shipped examples: every kind of line of every example
// control file is named in docs/control-file.md. A line's kind is what says what it holds: the
// comment headers directly above it (the writer heads its lines with their field names), its
// keyword (NPATT, W_PAT, SYMM ...), or a note it carries after "!" or "<--"; a line under no
// header of its own (a phase name after the separator lines) takes the last header above it.
// The guide names a kind in a `code span`, written as the file writes it.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "docs_tree.h"
#include "../common/tool_process.h"
#include "strings/trimming.h"

namespace fs = std::filesystem;
using docs_tree::Lines;
using docs_tree::Read_Text;
using docs_tree::Source;

namespace {

bool Is_Number(const std::string& word) {
  static const std::regex number(R"([-+]?[0-9]+(\.[0-9]*)?:?)");
  return std::regex_match(word, number);
}

// A header or note as a kind: without its comment mark, without what the writer adds for one
// pattern or one phase ("-> Patt# 2", "for Pattern# 2", "==> Current R_Bragg ...") and without
// the numbers that stand alone (counts, pattern numbers), blanks collapsed. The writer's line
// "! Files => DAT-file: x, PCR-file: x" is the kind "Files =>".
std::string Kind_Of(std::string_view text) {
  std::string s(quellix::strings::Trim_Blanks_Tabs(text));
  while (!s.empty() && (s.front() == '!' || s.front() == '#')) s.erase(0, 1);
  if (s.rfind("<-", 0) == 0) s.erase(0, s.find_first_not_of('-', 1));
  s = std::string(quellix::strings::Trim_Blanks_Tabs(s));
  if (s.rfind("Files =>", 0) == 0) return "Files =>";
  static const std::regex tail(R"(\s*(->|==>|for Pattern ?#).*$)");
  s = std::regex_replace(s, tail, "");
  std::string kind;
  std::istringstream words(s);
  for (std::string word; words >> word;) {
    if (Is_Number(word)) continue;
    if (!kind.empty()) kind += ' ';
    kind += word;
  }
  while (!kind.empty() && (kind.back() == ':' || kind.back() == ' ')) kind.pop_back();
  return kind;
}

bool Is_Comment(const std::string& line) {
  const std::string t(quellix::strings::Trim_Blanks_Tabs(line));
  return !t.empty() && (t[0] == '!' || t[0] == '#');
}

// A comment that ends a group of headers: a bare "!", or a separator of dashes (also the
// "!-------> Profile Parameters" line that opens a block).
bool Is_Separator(const std::string& kind) { return kind.empty() || kind[0] == '-'; }

// The keyword a data line starts with: a word of four or more capitals and underscores.
std::string Keyword_Of(const std::string& line) {
  static const std::regex keyword(R"(^\s*([A-Z][A-Z_]{3,})\b)");
  std::smatch m;
  return std::regex_search(line, m, keyword) ? std::string(m[1]) : std::string();
}

// The note a data line carries: the text after its "!" or "<--".
std::string Note_Of(const std::string& line) {
  const auto mark = std::min(line.find('!'), line.find("<-"));
  return mark == std::string::npos ? std::string() : Kind_Of(line.substr(mark));
}

// The kinds of the lines of one control file (its title, the first line, is a kind of its own
// and named by the guide's section on it).
std::set<std::string> Line_Kinds(const std::string& text) {
  std::set<std::string> kinds;
  std::vector<std::string> group;  // the headers directly above the current line
  std::string last_header;
  const std::vector<std::string> lines = Lines(text);
  for (size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (quellix::strings::Trim_Blanks_Tabs(line).empty()) continue;
    if (Is_Comment(line)) {
      const std::string kind = Kind_Of(line);
      if (Is_Separator(kind)) {
        group.clear();
      } else {
        // Free remarks above the writer's "Files =>" line are no headers of the line below.
        if (kind == "Files =>") group.clear();
        group.push_back(kind);
        last_header = kind;
      }
      continue;
    }
    // Atom labels and phase names are no keywords, whatever their letters.
    const std::string& above = group.empty() ? last_header : group.front();
    const bool named_line = above.rfind("Atom ", 0) == 0 || (group.empty() && above == "Data for PHASE number");
    const std::string keyword = named_line ? std::string() : Keyword_Of(line);
    if (!keyword.empty()) {
      kinds.insert(keyword);
    } else {
      if (group.empty() && !last_header.empty()) kinds.insert(last_header);
      kinds.insert(group.begin(), group.end());
      if (const std::string note = Note_Of(line); !note.empty()) kinds.insert(note);
    }
    group.clear();
  }
  return kinds;
}

// The kinds a guide names: its code spans, read as kinds.
std::set<std::string> Named_Kinds(const std::string& guide) {
  std::set<std::string> named;
  static const std::regex span("`([^`\n]+)`");
  for (auto it = std::sregex_iterator(guide.begin(), guide.end(), span); it != std::sregex_iterator(); ++it)
    named.insert(Kind_Of((*it)[1].str()));
  return named;
}

std::vector<std::string> Unnamed_Kinds(const std::string& control_file, const std::set<std::string>& named) {
  std::vector<std::string> missing;
  for (const std::string& kind : Line_Kinds(control_file))
    if (!named.count(kind)) missing.push_back(kind);
  return missing;
}

// A small control file with a header of each sort: a group of two headers, headers for one
// pattern, a keyword line with its note, a note after "!" and after "<--", and a phase name
// under the separators.
const char* const Sample = R"(COMM A title
! A remark of the user
! Files => DAT-file: one,  PCR-file: one
!Job Npr Nph
   0   5   1
!
!  Zero    Code    SyCos    Code MORE ->Patt# 2
  0.0 0.0 0.0 0.0 0
NPATT  2  1  1 <- Flags for patterns (1:refined, 0: excluded)
      0    !Number of refined parameters
!   Background coefficients/codes  for Pattern#  2  (Polynomial of 6th degree)
    80.000   -20.000    15.000     0.000     0.000     0.000
!-------------------------------------------------------------------------------
!  Data for PHASE number:   3  ==> Current R_Bragg for Pattern#  1:     0.00
!-------------------------------------------------------------------------------
NACL
P n m a                  <--Space group symbol
!Atom   Typ       X        Y        Z
MNOX   MMN2  0.0 0.0 0.0
!-------> Profile Parameters for Pattern #  1
!  Scale Factors
! Sc1 Sc2 Num_ScaleFact
  1.0 0.0 2
)";

}  // namespace

TEST(Control_File_Guide, LineKindsOfASmallFile) {
  const std::set<std::string> expected = {"Files =>",
                                          "Job Npr Nph",
                                          "Zero Code SyCos Code MORE",
                                          "NPATT",
                                          "Number of refined parameters",
                                          "Background coefficients/codes",
                                          "Data for PHASE number",
                                          "Space group symbol",
                                          "Atom Typ X Y Z",
                                          "Scale Factors",
                                          "Sc1 Sc2 Num_ScaleFact"};
  EXPECT_EQ(Line_Kinds(Sample), expected);
}

TEST(Control_File_Guide, AKindTheGuideDoesNotNameIsReported) {
  // The guide quotes the headers as the writer puts them, with their pattern and phase numbers;
  // each unnamed kind is reported once, and only those.
  const std::string guide =
      "`! Files => DAT-file: pnma_x, PCR-file: pnma_x` `!Job  Npr  Nph` `!  Zero Code SyCos Code MORE ->Patt# 1`\n"
      "`NPATT` `!Number of refined parameters` `! Background coefficients/codes for Pattern# 1 (Polynomial of 6th degree)`\n"
      "`! Data for PHASE number: 1 ==> Current R_Bragg for Pattern# 1: 0.00` `<--Space group symbol`\n"
      "`!Atom Typ X Y Z` `! Sc1 Sc2 Num_ScaleFact`\n";
  EXPECT_EQ(Unnamed_Kinds(Sample, Named_Kinds(guide)), std::vector<std::string>{"Scale Factors"});
  EXPECT_EQ(Unnamed_Kinds(Sample, Named_Kinds(guide + "`! Scale Factors`")), std::vector<std::string>{});
  // A longer header does not name a shorter one.
  EXPECT_EQ(Unnamed_Kinds("T\n!NCY Eps\n 5 0.1\n", Named_Kinds("`!NCY Eps R_at`")),
            std::vector<std::string>{"NCY Eps"});
}

TEST(Control_File_Guide, NamesEveryLineKindOfEveryExample) {
  const fs::path guide_path = Source / "docs" / "control-file.md";
  ASSERT_TRUE(fs::is_regular_file(guide_path));
  const std::string guide = Read_Text(guide_path);
  const std::set<std::string> named = Named_Kinds(guide);
  EXPECT_NE(guide.find("\n## The global section"), std::string::npos);
  EXPECT_NE(guide.find("the title"), std::string::npos) << "the guide does not describe the title line";
  int examples = 0;
  std::set<std::string> all;
  for (const auto& entry : fs::directory_iterator(Source / "docs" / "examples")) {
    if (entry.path().extension() != ".pcr") continue;
    ++examples;
    const std::string text = Read_Text(entry.path());
    for (const std::string& kind : Unnamed_Kinds(text, named))
      ADD_FAILURE() << entry.path().filename() << ": the line kind \"" << kind
                    << "\" is not named in docs/control-file.md";
    const std::set<std::string> kinds = Line_Kinds(text);
    all.insert(kinds.begin(), kinds.end());
  }
  EXPECT_GE(examples, 40);
  // Single- and multi-pattern files, phases, atoms, profiles and searches are all among them.
  for (const char* kind :
       {"Job Npr Nph Nba Nex Nsc Nor Dum Iwg Ilo Ias Res Ste Nre Cry Uni Cor Opt Aut", "NPATT",
        "Nph Dum Ias Nre Cry Opt Aut", "Atom Typ X Y Z Biso Occ In Fin N_t Spc /Codes",
        "Scale Shape1 Bov Str1 Str2 Str3 Strain-Model", "T_ini Anneal Accept NumTemps NumThCyc InitConf Seed_Random"})
    EXPECT_TRUE(all.count(kind)) << kind;
  EXPECT_GT(all.size(), 70u);
}

TEST(Control_File_Guide, TheReadmeAndTheRefinementPageLinkToIt) {
  EXPECT_NE(Read_Text(Source / "README.md").find("](docs/control-file.md)"), std::string::npos);
  EXPECT_NE(Read_Text(Source / "docs" / "programs" / "tarncon.md").find("](../control-file.md)"), std::string::npos);
}

namespace {

// The final Chi2 a refinement run shows on its screen (0 when it shows none).
double Final_Chi2(const std::string& screen) {
  static const std::regex chi2(R"(Chi2 \(Bragg contrib\.\): *([0-9.]+))");
  double last = 0;
  for (std::sregex_iterator m(screen.begin(), screen.end(), chi2), end; m != end; ++m) last = std::stod((*m)[1]);
  return last;
}

// The guide's one line that turns a constant-wavelength bank of GSAS's x-y-sigma layout (FXYE)
// into the x, y, sigma columns of data-format code 10, run as the guide gives it (awk, from an
// argument vector) on the shipped silicon pattern written as GSAS-II writes such a file (its
// BANK line as line 22, positions in centidegrees): one point a line in degrees, which the
// refinement reads with Ins 10 to the fit the free-format pattern gives.
TEST(Control_File_Guide, TheFxyeConversionGivesTheColumnsThatCode10Reads) {
  std::string command;
  for (const std::string& line : Lines(Read_Text(Source / "docs" / "control-file.md")))
    if (line.rfind("    $ awk '", 0) == 0) command = line.substr(6);
  ASSERT_FALSE(command.empty()) << "no conversion line in the guide";
  const std::size_t open = command.find('\''), close = command.rfind('\'');
  ASSERT_LT(open, close);
  const std::string program = command.substr(open + 1, close - open - 1);
  std::istringstream rest(command.substr(close + 1));
  std::string input, redirect, output;
  rest >> input >> redirect >> output;
  ASSERT_EQ(redirect, ">") << command;

  const fs::path dir = quellix::testing_support::Fresh_Tool_Folder("docs", "fxye");
  std::istringstream si(Read_Text(Source / "docs" / "examples" / "si.dat"));
  double first = 0, step = 0, last = 0;
  si >> first >> step >> last;
  std::vector<double> counts;
  for (double y; si >> y;) counts.push_back(y);
  const int n = static_cast<int>(std::lround((last - first) / step)) + 1;
  ASSERT_EQ(static_cast<int>(counts.size()), n);
  {
    std::ofstream out(dir / input);
    out << "Silicon standard, constant-wavelength X-rays\nInstrument parameter file:si.instprm\n";
    for (int k = 0; k < 19; ++k) out << "# exported pattern\n";
    out << "BANK 1 " << n << " " << n << " CONS " << first * 100 << " " << step * 100 << " 0 0 FXYE\n";
    char text[80];
    for (int i = 0; i < n; ++i) {
      std::snprintf(text, sizeof text, "%12.3f %12.2f %10.4f\n", (first + i * step) * 100, counts[i],
                    std::sqrt(counts[i]));
      out << text;
    }
  }
  ASSERT_EQ(quellix::testing_support::Run_Tool(dir, "/usr/bin/awk", {program, input}), 0);
  fs::rename(dir / "screen.txt", dir / output);
  const std::vector<std::string> points = Lines(Read_Text(dir / output));
  ASSERT_EQ(static_cast<int>(points.size()), n);
  for (const int i : {0, n / 2, n - 1}) {
    std::istringstream words(points[i]);
    double x = 0, y = 0, sigma = 0;
    ASSERT_TRUE(words >> x >> y >> sigma) << points[i];
    EXPECT_NEAR(x, first + i * step, 1e-6) << points[i];
    EXPECT_DOUBLE_EQ(y, counts[i]);
    EXPECT_NEAR(sigma, std::sqrt(counts[i]), 1e-4);
  }

  // The same refinement of the free-format pattern (Ins 0) and of the converted columns (Ins 10).
  const std::string pcr = Read_Text(Source / "docs" / "examples" / "si.pcr");
  const std::string switches = "\n   0   0   1   0   1   0   4   0   0   1   0   0";
  ASSERT_NE(pcr.find(switches), std::string::npos);
  std::string columns = pcr;
  columns.replace(columns.find(switches), switches.size(), "\n   0   0   1   0   1   0   4   0   0   1  10   0");
  double chi2[2] = {0, 0};
  for (int run = 0; run < 2; ++run) {
    const fs::path at = dir / (run == 0 ? "free" : "columns");
    fs::create_directories(at);
    std::ofstream(at / "si.pcr") << (run == 0 ? pcr : columns);
    if (run == 0) fs::copy_file(Source / "docs" / "examples" / "si.dat", at / "si.dat");
    else fs::copy_file(dir / output, at / output);
    ASSERT_EQ(quellix::testing_support::Run_Tool(at, TARNCON_EXE, {"si", run == 0 ? "si.dat" : output}), 0)
        << Read_Text(at / "screen.txt");
    chi2[run] = Final_Chi2(Read_Text(at / "screen.txt"));
  }
  EXPECT_GT(chi2[0], 0.5);
  EXPECT_NEAR(chi2[1], chi2[0], 0.02 * chi2[0]);
}

}  // namespace
