// Argument vectors of the suite's program starts.
#include "system/program_commands.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <string_view>

#include "strings/trimming.h"
#include "system/paths.h"

namespace quellix::system {

// Builds the word lists that start programs, without a shell in between. Program_Argv cleans the
// name, has Program_Words decide whether to split it, places a suite program in the suite
// directory and adds the non-blank arguments. For the console form, Console_Argv then splits the
// settings' prefix and sets it in front. Suite_Program_Run takes that route only for a visible
// run. The functions keep no state between calls.
std::vector<std::string> Split_Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false;
  char quote = 0;
  for (const char c : text) {
    if (quote != 0) {
      if (c == quote) quote = 0;
      else word += c;
    } else if (c == '"' || c == '\'') {
      quote = c;
      // An opening quote alone begins a word, so a quoted empty text still counts: -T "" gives two
      // words, the second empty.
      in_word = true;
    } else if (c == ' ' || c == '\t') {
      // Testing in_word rather than the word's length makes a run of blanks end one word only,
      // while quoted empty words are kept.
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word += c;
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

bool Is_Suite_Program(const std::string& name) {
  static constexpr std::array<std::string_view, 21> programs = {
      "tarnwin",  "tarncon",  "morvo",    "vistrell-2006", "orrimex",  "lunmaris", "fourier",
      "wdraskel", "gwendral", "wsorbane", "quendel",       "pravik06", "sombrix",  "stavel",
      "pelgrin",  "varcosin", "trelvik",  "felvarin",      "brennic",  "nmorvo",   "launcher"};
  // The match is exact, including case: "morvo" is found, "Morvo" or "/opt/morvo" is not.
  for (std::string_view program : programs)
    if (name == program) return true;
  return false;
}

std::vector<std::string> Program_Words(const std::string& text) {
  const std::string trimmed = std::string(strings::Trim_Blanks_Tabs_CR_LF(text));
  if (trimmed.empty()) return {};
  // Without a quote the setting stays one word, blanks included, so /opt/my tools/edit is a single
  // path. Options need quotes somewhere: "/opt/my tools/edit" -n gives two words.
  if (trimmed.find_first_of("\"'") != std::string::npos) return Split_Words(trimmed);
  return {trimmed};
}

namespace {

std::string Base_Name(const std::string& path) {
  const std::size_t cut = path.find_last_of("/\\");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// The title of a terminal of the xterm family, given before its last "-e" unless it has one.
void Title_Terminal(std::vector<std::string>& prefix, const std::string& title) {
  static constexpr std::array<std::string_view, 6> family = {"xterm", "uxterm", "lxterm", "rxvt", "urxvt", "aterm"};
  // The prefix must hold at least one word, which Console_Argv checks before calling. Comparing
  // the base name lets /usr/bin/xterm match as well.
  const std::string terminal = Base_Name(prefix.front());
  if (std::find(family.begin(), family.end(), terminal) == family.end() || title.empty()) return;
  if (std::find_if(prefix.begin(), prefix.end(), [](const std::string& w) { return w == "-T" || w == "-title"; }) !=
      prefix.end())
    return;
  const auto e = std::find(prefix.rbegin(), prefix.rend(), "-e");
  if (e == prefix.rend()) return;
  // e.base() lies one past the "-e" found, so std::prev steps back onto it and the title goes in
  // before: xterm -bg black -e becomes xterm -bg black -T morvo -e.
  prefix.insert(std::prev(e.base()), {"-T", title});
}

}  // namespace

std::vector<std::string> Console_Argv(const std::string& system, const std::string& prefix,
                                      const std::vector<std::string>& program) {
  std::vector<std::string> argv = Split_Words(prefix);
  if (!argv.empty() && program.size() == 1 && system != "WIND") {
    Title_Terminal(argv, Base_Name(program.front()));
    // The "--" ends nice's own options, so a program word beginning with "-" is not read as one of
    // them.
    argv.insert(argv.end(), {"nice", "-n", "0", "--"});
  }
  argv.insert(argv.end(), program.begin(), program.end());
  return argv;
}

std::vector<std::string> Program_Argv(const Toolbar_Settings_Type& settings, const std::string& raw_name,
                                      const std::vector<std::string>& args, bool console) {
  const std::string name = std::string(strings::Trim_Blanks_Tabs_CR_LF(raw_name));
  std::vector<std::string> words = Program_Words(name);
  if (words.empty()) return {};
  const std::string& suite = settings.Suite_Directory;
  // The console form resolves whatever first word it gets; the plain form resolves listed names
  // only, leaving a browser or editor as written. Further words from a quoted setting stay in
  // front of args.
  if (console || (Is_Suite_Program(words[0]) && !suite.empty())) words[0] = Suite_Program_Path(suite, words[0]);
  for (const std::string& arg : args)
    if (!strings::Trim_Blanks_Tabs_CR_LF(arg).empty())
      words.push_back(std::string(strings::Trim_Blanks_Tabs_CR_LF(arg)));
  return console ? Console_Argv(settings.System, settings.Prefix, words) : words;
}

std::vector<std::string> Suite_Program_Run(const Toolbar_Settings_Type& settings, const std::string& name,
                                           const std::vector<std::string>& args, bool visible) {
  if (visible) return Program_Argv(settings, name, args, true);
  std::vector<std::string> argv = {Suite_Program_Path(settings.Suite_Directory, name)};
  argv.insert(argv.end(), args.begin(), args.end());
  return argv;
}

}  // namespace quellix::system
