// The option parser of an Ombrel instruction and the usage text.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "instrument/numor_paths.h"
#include "messages/console_messages.h"
#include "ombrel.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/words_and_numbers.h"
#include "system/format_engine.h"

namespace ombrel {

namespace {

using quellix::messages::Error_Message;
using quellix::system::Write_Format;

// Numbers at the start of a text, as GETNUM reads them (it stops at the first word that is not one).
struct Numbers {
  // Both vectors are filled by index, so they are sized beforehand: room for an exclusion list
  // that names every cell once, and ten more. The entries from `count` on carry no value read from
  // the text.
  std::vector<float> reals = std::vector<float>(Max_Excluded_Cells + 10);
  std::vector<int> ints = std::vector<int>(Max_Excluded_Cells + 10);
  int count = 0;
};

// The same words are delivered as reals and as whole numbers, and the caller takes the form its
// option needs. GETNUM also sets String_Error_Flag, which -num looks at right after this call,
// before another read can change it.
void Read_Numbers(std::string_view text, Numbers& n) { quellix::strings::GETNUM(text, n.reals, n.ints, n.count); }

// A double quote in the first and in the last position becomes a blank (each independently).
std::string Unquote(std::string text) {
  // Trimming comes first so that a quote really stands at an end, and again at the end to drop the
  // blanks that took the place of the quotes. Thus `"data/kl7"` becomes ` data/kl7 ` and then
  // `data/kl7`; a lone quote gives an empty text.
  text = std::string(quellix::strings::Trim_Blanks(text));
  if (!text.empty() && text.front() == '"') text.front() = ' ';
  if (!text.empty() && text.back() == '"') text.back() = ' ';
  return std::string(quellix::strings::Trim_Blanks(text));
}

// The fields copied here carry over from one instruction of a file to the next; the others go back
// to their defaults. An exclusion by -cex in the first instruction therefore still holds in the
// second. A new field of Run_Options is reset each time unless it is added to this list.
void Reset_Options(Run_Options& o) {
  Run_Options fresh;
  fresh.Numors_Per_File = o.Numors_Per_File;
  fresh.UB_File = o.UB_File;
  fresh.UB_Matrix = o.UB_Matrix;
  fresh.UB_From_File = o.UB_From_File;
  fresh.File_Wavelength = o.File_Wavelength;
  fresh.Wavelength_From_File = o.Wavelength_From_File;
  fresh.Excluded_Cells = o.Excluded_Cells;
  fresh.Excluded_Detectors = o.Excluded_Detectors;
  fresh.Two_Theta_Min = o.Two_Theta_Min;
  fresh.Min_Given = o.Min_Given;
  fresh.Two_Theta_Max = o.Two_Theta_Max;
  fresh.Max_Given = o.Max_Given;
  fresh.Zero_Shift = o.Zero_Shift;
  fresh.Use_Cal_Angles = o.Use_Cal_Angles;
  fresh.Permute_Alphas = o.Permute_Alphas;
  fresh.Vertical_Percentage = o.Vertical_Percentage;
  // The whole structure is replaced at once, so the fields that were not copied take the default
  // values of Run_Options.
  o = std::move(fresh);
}

// Reads three rows of three numbers and an optional fourth line with the wavelength. Problems are
// told by message and by UB_From_File, not by a return value; Single_Crystal_Volume looks at that
// flag to choose between this matrix and the one of the first numor.
void Read_UB_File(Run_Options& o) {
  if (!Is_File(o.UB_File)) {
    Error_Message("  The UB-matrix file does not exist!, Numor UB-matrix will be used ... ");
    return;
  }
  std::ifstream in(o.UB_File);
  std::string line;
  for (int i = 0; i < 3; ++i) {
    float v[3];
    // At least one blank or comma must stand between the numbers, so `0.1, 0.2 0.3` is accepted
    // and a row separated by tabs is not. The skipped separators do not count in the result of
    // sscanf, hence the 3.
    if (!std::getline(in, line) || std::sscanf(line.c_str(), "%f%*[ ,]%f%*[ ,]%f", &v[0], &v[1], &v[2]) != 3) {
      Error_Message("  Error reading the UB-matrix!, Numor UB-matrix will be used ... ");
      // The rows before the bad one are already stored in UB_Matrix; clearing the flag keeps such
      // a half-read matrix from being used.
      o.UB_From_File = false;
      return;
    }
    for (int j = 0; j < 3; ++j) o.UB_Matrix[i][j] = v[j];
  }
  float w = 0.0f;
  // A missing or unreadable fourth line is no error: the matrix is accepted all the same.
  if (std::getline(in, line) && std::sscanf(line.c_str(), "%f", &w) == 1) {
    o.File_Wavelength = w;
    o.Wavelength_From_File = true;
  }
  o.UB_From_File = true;
}

// The numor blocks of -num; `next` is the text of the following segment (empty when none).
bool Numor_Blocks(Run_Options& o, const Numbers& n, const std::string& next) {
  // One number is a single numor, two are a range, three are a range and its step. Four, six,
  // eight or ten numbers are pairs, each the ends of one block; five, seven or nine leave an end
  // without its partner and are refused.
  const int c = n.count;
  if (c == 0) return false;
  if (c == 5 || c == 7 || c == 9) {
    Error_Message("The number of blocks for Numors are wrong!");
    return false;
  }
  if (c <= 3) {
    o.Num_Blocks = 1;
    const int a = n.ints[0], b = c >= 2 ? n.ints[1] : n.ints[0];
    // The ends may be given in either order: `-num 12387 12341` means the same range as `-num
    // 12341 12387`. Read_Numors counts upwards and needs the lower end first.
    o.Block_First[0] = std::min(a, b);
    o.Block_Last[0] = std::max(a, b);
    o.Step = c == 3 ? n.ints[2] : 1;
    // A negative third number cannot arrive in `n`, because its hyphen starts a new segment. `-num
    // 100 200 -3` comes here as the two numbers 100 and 200 with `next` equal to `-3`; Skip_Period
    // becomes 3 and the step stays 1. If the next segment is a true option such as `-dir data`,
    // its first word gives no number and nothing is set.
    if (c == 2 && !next.empty()) {
      Numbers s;
      Read_Numbers(next.substr(0, next.find(' ')), s);
      if (s.count == 1) {
        o.Skip_Multiples = true;
        o.Skip_Period = std::abs(s.ints[0]);
      }
    }
  } else if (c <= 10) {
    o.Num_Blocks = c / 2;
    // Numbers 2b and 2b+1 are the ends of block b: `10 20 40 30` gives the blocks 10 to 20 and 30
    // to 40. Blocks may overlap or come in any order, since Read_Numors passes each number once
    // and asks whether some block holds it.
    for (int b = 0; b < o.Num_Blocks; ++b) {
      o.Block_First[b] = std::min(n.ints[2 * b], n.ints[2 * b + 1]);
      o.Block_Last[b] = std::max(n.ints[2 * b], n.ints[2 * b + 1]);
    }
  }
  for (int b = 0; b < o.Num_Blocks; ++b) {
    // Numor names have six digits: 1 to 999999.
    if (o.Block_First[b] < 1 || o.Block_Last[b] < 1 || o.Block_Last[b] > Max_Numor_Number) {
      Error_Message("Numors numbers are not valid!");
      return false;
    }
  }
  // A step of 0 would never advance the numor sequence.
  if (o.Step < 1) {
    Error_Message("The step between Numors should be a positive number!");
    return false;
  }
  return true;
}

// One option with its argument; false when it fails.
bool Apply_Option(Run_Options& o, const std::string& word, const std::string& arg, const std::string& segment,
                  const std::string& next) {
  // A fresh set for each option, so the counts tested below refer to this argument alone.
  Numbers n;
  if (word == "-inf") {
    o.Info_Mode = true;
  } else if (word == "-ins") {
    if (arg.empty()) return false;
    // The name is kept as typed, cut to four characters, because it also goes into file names;
    // comparisons use an upper-case copy. A name in neither list below leaves Powder_Mode
    // unchanged, and Run_Instruction answers it with "Not yet implemented" unless just the headers
    // are wanted.
    o.Instrument = std::string(quellix::strings::Trim_Blanks(arg.substr(0, 4)));
    const std::string up = quellix::strings::Make_Upper_Case(std::string(quellix::strings::Trim_Blanks(o.Instrument)));
    if (up == "KA7" || up == "KB7" || up == "KC7" || up == "KD7" || up == "KL7") o.Powder_Mode = true;
    if (up == "KE7" || up == "KF7" || up == "KJ7") o.Powder_Mode = false;
  } else if (word == "-num") {
    Read_Numbers(arg, n);
    // A word that is no number would leave its numors out without a word said.
    if (quellix::strings::String_Error_Flag) {
      Error_Message("The numors of -num must be whole numbers: " + std::string(quellix::strings::Trim_Blanks(arg)));
      return false;
    }
    return Numor_Blocks(o, n, next);
  } else if (word == "-dir") {
    std::string dir = Unquote(arg);
    // The closing slash lets Read_Numors append the numor name directly. `data\kb7` becomes
    // `data\kb7/` and then `data/kb7/`. An empty argument gets no slash, so it is refused below
    // and does not turn into the root directory.
    if (!dir.empty() && dir.back() != '/' && dir.back() != '\\') dir += '/';
    std::replace(dir.begin(), dir.end(), '\\', '/');
    if (dir.empty() || !Is_Directory(dir)) {
      Error_Message("  The Directory " + dir + "  doesn't exist!");
      return false;
    }
    o.Data_Directory = dir;
    // The library keeps its own data directory, so it is told of the new one as well.
    quellix::instrument::Set_Instrm_Data_Directory(&dir);
  } else if (word == "-mat") {
    // Quoted like the other file names, so that a path holding a hyphen can be given.
    o.UB_File = arg.empty() ? std::string("ubfrom.raf") : Unquote(arg);
    // Read_UB_File returns nothing, so an unreadable matrix file does not make the instruction
    // fail.
    Read_UB_File(o);
  } else if (word == "-ver") {
    o.Version_Flag = true;
  } else if (word == "-add") {
    // A bare -add sets just this flag; N adds a block size and T a temperature window.
    // Run_Instruction tests the block size first, then the window, and adds all numors together
    // when neither is set.
    o.Add_Numors = true;
    if (arg.empty()) return true;
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(arg[0])));
    // A blank at position 1 means that the first word is the single letter T or N, so `-add T 0.5`
    // is taken and `-add Temp 0.5` is refused. Without a blank `rest` is empty and the count test
    // refuses the option.
    const std::size_t blank = arg.find(' ');
    const std::string rest =
        blank == std::string::npos ? std::string() : std::string(quellix::strings::Trim_Blanks(arg.substr(blank)));
    Read_Numbers(rest, n);
    if (kind == 'T' && (blank == std::string::npos || blank == 1)) {
      if (n.count != 1) {
        Error_Message("The correct format for 'add' is: -add T dT ");
        return false;
      }
      // Run_Instruction takes a window of 0 to mean that none was given and would add all numors
      // into one file. The lower bound of 0.01 keeps the grouping by temperature in force, and its
      // loop, which moves on by twice the window, advancing.
      o.Temperature_Window = std::max(0.01f, n.reals[0]);
    } else if (kind == 'N' && (blank == std::string::npos || blank == 1)) {
      if (n.count != 1) {
        Error_Message("The correct format for 'add' is: -add N n ");
        return false;
      }
      // 0 counts as 1, because Run_Instruction reads a block size of 0 as no block size at all.
      o.Numors_Per_File = n.ints[0] > 0 ? n.ints[0] : 1;
    } else {
      Error_Message("The correct format for 'add' is: -add T dT  or -add N n");
      return false;
    }
  } else if (word == "-cal") {
    o.Calibration_File = Unquote(arg);
    // Looked up here, so that a wrong name stops the instruction before any numor is read; the
    // content is read later, when the patterns are built.
    if (o.Calibration_File.empty() || !Is_File(o.Calibration_File)) {
      Error_Message("  The calibration file is not found in " + o.Calibration_File);
      return false;
    }
  } else if (word == "-zer") {
    Read_Numbers(arg, n);
    if (n.count != 1) return false;
    o.Zero_Shift = n.reals[0];
  } else if (word == "-ang") {
    o.Use_Cal_Angles = true;
  } else if (word == "-prm") {
    o.Permute_Alphas = true;
  } else if (word == "-fmt") {
    Read_Numbers(arg, n);
    if (n.count != 1) {
      Error_Message("Code not valid for Output Format!");
      return false;
    }
    o.Format_Given = true;
    o.Output_Format = n.ints[0];
  } else if (word == "-yc") {
    Read_Numbers(arg, n);
    if (n.count != 2) return false;
    o.Year = n.ints[0];
    o.Cycle = n.ints[1];
    // Values out of range do not fail the instruction. With `-yc 2014 7` the flag stays false and
    // the information file gets the heading without year and cycle.
    o.Year_Cycle_Valid = o.Year >= 1973 && o.Cycle >= 1 && o.Cycle <= 6;
  } else if (word == "-dex" || word == "-cex") {
    Read_Numbers(arg, n);
    const bool detectors = word == "-dex";
    if (n.count < (detectors ? 2 : 1)) return false;
    const int limit = detectors ? Max_Excluded_Detectors : Max_Excluded_Cells;
    // The whole list is checked before the first flag is set. The flags carry over to later
    // instructions, so a refused list must not leave some of its numbers behind.
    for (int i = 0; i < n.count; ++i) {
      if (n.ints[i] < 1 || n.ints[i] > limit) {
        Error_Message(detectors ? "Detector numbers to exclude should lie between 1 and 128!"
                                : "Cell numbers to exclude should lie between 1 and 6400!");
        return false;
      }
    }
    auto& flags = detectors ? o.Excluded_Detectors : o.Excluded_Cells;
    // Numbers count from 1 and flags from 0: cell 867 sets flag 866. Flags are added to those
    // already set, and a number given twice changes nothing.
    for (int i = 0; i < n.count; ++i) flags[n.ints[i] - 1] = true;
  } else if (word == "-cod") {
    // The cut to 40 characters comes before the quotes are removed, so they count towards the
    // length. An argument of two quotes passes the test below, ends up empty and is replaced by
    // the instrument name in Get_Run_Options.
    std::string code = std::string(quellix::strings::Trim_Blanks(arg)).substr(0, 40);
    if (code.empty()) {
      Error_Message("The Codefile is empty!");
      return false;
    }
    o.Code = Unquote(code);
  } else if (word == "-nor" || word == "-tor") {
    Read_Numbers(arg, n);
    if (n.count != 1) {
      Error_Message(word == "-nor" ? "A value for Monitor normalization should be given!"
                                   : "A value for Time normalization should be given!");
      return false;
    }
    // The value is kept twice, and the sign of the second copy tells time from monitor: `-tor 60`
    // stores 60 and -60, `-nor 60` stores 60 and 60. Run_Instruction hands the signed copy to KB7
    // and KL7 and the plain one to the other instruments.
    o.Norm_Value = n.reals[0];
    o.Norm_Signed = word == "-nor" ? n.reals[0] : -n.reals[0];
  } else if (word == "-xmin" || word == "-xmax") {
    Read_Numbers(arg, n);
    // The limit is stored together with its flag, because Write_Group_Pattern replaces a limit
    // whose flag is not set by the end of the pattern's own range.
    const bool low = word == "-xmin";
    if (n.count != 1) {
      Error_Message(low ? "A value for minimum two-theta should be given!"
                        : "A value for maximum two-theta should be given!");
      return false;
    }
    (low ? o.Two_Theta_Min : o.Two_Theta_Max) = n.reals[0];
    (low ? o.Min_Given : o.Max_Given) = true;
    std::cout << Write_Format("(a,f8.3,a)",
                              low ? " => Minimum Twotheta output: " : " => Maximum Twotheta output: ", n.reals[0],
                              " degrees")
              << '\n';
  } else if (word == "-per") {
    Read_Numbers(arg, n);
    if (n.count != 1) {
      Error_Message("The instruction -per needs a value for percentage of contributing vertical cells for KC7!");
      return false;
    }
    o.Vertical_Percentage = n.reals[0];
  } else if (word == "-lab") {
    if (arg != "T" && arg != "t") {
      Error_Message("At the moment the only option is -label T");
      return false;
    }
    o.Label_Temperature = true;
  } else if (word == "-det") {
    Read_Numbers(arg, n);
    if (n.count != 1) {
      Error_Message("Need the number of detector!");
      return false;
    }
    // A value of 0 or less has no effect, since both the file name and the choice of the bank ask
    // for a number above 0.
    o.Detector = n.ints[0];
  } else {
    // Option words must match in full, so `-label` ends here just as an unknown word does. So does
    // -fil inside an instruction file: main alone handles it, from the command line.
    Error_Message(" Command line: " + std::string(quellix::strings::Trim_Blanks(segment)));
    return false;
  }
  return true;
}

}  // namespace

// Cuts the text into segments, gives each to Apply_Option and then checks that the mandatory
// values are there. `failed` is 1 from the start and cleared on the last line, so every early
// return reports a failure. Options is changed in place: the options before a refused one have
// already taken effect.
void Get_Run_Options(const std::string& text, int& failed) {
  Run_Options& o = Options;
  failed = 1;
  Reset_Options(o);

  // Every "-" outside double quotes starts a segment.
  std::vector<std::size_t> starts;
  // Quotes protect hyphens: `-dir "/data/run-12" -num 5` has two segments. Without the quotes the
  // path would end at `/data/run`, and `-12` would be passed over as a negative number. After a
  // quote that is not closed, no further segment starts.
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"') quoted = !quoted;
    else if (text[i] == '-' && !quoted) starts.push_back(i);
  }
  // Text before the first hyphen belongs to no segment and is ignored; a text without any option
  // is refused.
  if (starts.empty()) {
    Error_Message("Not valid arguments on the command line");
    return;
  }
  // Negative numbers start segments too and count towards this limit.
  if (starts.size() > Max_Separators) {
    Error_Message("Too many options in the instruction: at most 50 are allowed!");
    return;
  }
  for (std::size_t s = 0; s < starts.size(); ++s) {
    const std::size_t end = s + 1 < starts.size() ? starts[s + 1] : text.size();
    const std::string segment(quellix::strings::Trim_Blanks(text.substr(starts[s], end - starts[s])));
    // The text of the following segment is needed by -num alone, for a negative third number; the
    // last segment gets an empty one.
    const std::string next =
        s + 1 < starts.size()
            ? std::string(quellix::strings::Trim_Blanks(
                  text.substr(starts[s + 1], (s + 2 < starts.size() ? starts[s + 2] : text.size()) - starts[s + 1])))
            : std::string();
    // Reading stops at the first word that is no number, so `-num 100 200` counts 0 and is an
    // option, while `-3` counts 1.
    Numbers n;
    Read_Numbers(segment, n);
    if (n.count >= 1) continue;  // a negative number, read by the option before it
    const std::size_t blank = segment.find(' ');
    // The option word is put in lower case, so `-INS` works like `-ins`; the argument keeps its
    // case, which matters in file names. When there is no blank, `blank` is the largest possible
    // size and the word is held to ten characters.
    const std::string word = quellix::strings::Make_Lower_Case(segment.substr(0, std::min<std::size_t>(blank, 10)));
    const std::string arg =
        blank == std::string::npos ? std::string() : std::string(quellix::strings::Trim_Blanks(segment.substr(blank)));
    if (!Apply_Option(o, word, arg, segment, next)) return;
  }
  // These checks wait until all segments are read, because the options may come in any order.
  if (quellix::strings::Trim_Blanks(o.Instrument).empty()) {
    Error_Message("Instrument name was not provided!");
    return;
  }
  if (o.Num_Blocks == 0) {
    Error_Message("No numors were written!");
    return;
  }
  if (o.Data_Directory.empty()) {
    Error_Message("Directory Data for Numors for Windows System have to be written!");
    return;
  }
  // Done last, for -cod may stand before -ins or be missing; the instrument name is then used as
  // typed.
  if (o.Code.empty()) o.Code = std::string(quellix::strings::Trim_Blanks(o.Instrument));
  failed = 0;
}

// Written to the screen and not to the log: main calls it when there are no arguments, and
// Run_Instruction after an instruction that could not be parsed. The text is not derived from
// Apply_Option, so a change to an option has to be made in both places.
void Write_Usage_Text() {
  static const char* const lines[] = {
      "  ",
      "  OMBREL PROGRAM",
      "  ================",
      "  The program OMBREL can be used for retrieving information on the KVR DataBase or for",
      "  creating corrected files from powder diffraction instruments (KA7, KB7, KC7,...)",
      "  ",
      "  The invocation of the program without arguments produces this information.",
      "  The minimal information for running the program is to provide as arguments the name of",
      "  the instrument and the numors.",
      "  ",
      "  List of possible arguments",
      "  If '-fil myfile' is provided as argument, the arguments containing the instructions",
      "  are written in myfile. In such a case the list of arguments can be extended over",
      "  several lines if each line ends with an ampersand '&', which is considered as a",
      "  continuation character. The arguments then finish with the first line without &.",
      "  ",
      "  Mandatory arguments",
      "  ",
      "  -ins   instrument_name     : Instrument name (KB7, KA7,...)",
      "  -num   num1  [num2 [step]] : Numors from num1 to num2 every step numors. ",
      "                               If step < 0 the multiples of |nstep| are skipped",
      "         n1 n2 ... [n9 n10]  : Up to 5 blocks of range in Numors (2 blocks is the minimum)",
      "  ",
      "  -dir   pathdir             : The program search the data in directory 'pathdir' ",
      "  ",
      "  (Optionals):",
      "  -add                       : Adds all Numors",
      "  -add   [N n ]              : Adds blocks of n Numors between num1 and num2",
      "  -add   [T dT]              : Adds Numors with temperatures within a range of +/- dT ",
      "  -cal   filename            : File name of calibration data for the instrument (including path)",
      "  -zer   zero_shift          : Zero-shift to be applied before writing the data",
      "  -xmin  value               : Minimum 2theta angle for output",
      "  -xmax  value               : Maximum 2theta angle for output",
      "  -ang                       : Angular positions of calibration file are used for a banana detector",
      "  -prm                       : Permutation of alphas according to angular positions is used for a banana detector",
      "  -cod   Codefiles           : Prepends the content of 'codefiles' to the name of the files ",
      "                             : If not given, the instrument name is used for naming the files",
      "  -det   n                   : Create a file with the scan measured by detector n",
      "  -fil   file_instructions   : File containing the directives for run ombrel program",
      "  -fmt   0|1|2               : 0 Convert the Numors to INSTR=0 ",
      "                             : 1 Convert the Numors to XYSigma Format (this is the default value)",
      "                             : 2 Convert the Numors to INSTR=5 Format (appropriate for KB7/KL7)",
      "  -inf                       : The program reads only the headers and produces a file called ",
      "                             : 'info_data_inst.inf', listing relevant info on the given numors",
      "  -lab   T                   : Appends the Temperature(in 0.01K) to the name of the files ",
      "  -nor   value               : Normalization value for Monitor normalization",
      "  -tor   value               : Normalization value for Time normalization",
      "  -dex   n_1  n_2 ...nexcl   : Identification numbers of detectors to be excluded ",
      "  -cex   n_1  n_2 ...nexcel  : Identification numbers of cells to be excluded (banana detector)",
      "  -per   value               : Percentage of vertical cells to add for integration (KC7)",
      "                             : (if not given, Value=100, then all the 128 cells contribute)",
      "                             : Example: -per 31.25 means 128*0.3125=40 central cells contribute",
      "  -yc    year cycle          : Year (4 digits) and cycle(1-4) integer numbers (needs KVR DataBase)",
      "  -mat  file_name            : The UB matrix (SXtals) is read from file file_name instead of using",
      "                             : that of the NUMOR. If file_name is not given, 'ubfrom.raf' is assumed",
      "  ",
      "  ",
      "  Examples of use of this program:",
      "  ",
      "  ombrel  -ins kb7 -dir data/kb7 -num 12341 12387 -cod mykb7 -add -fmt 0",
      "  ",
      "  ombrel  -ins kc7 -dir \"/net/data/kc7\" -num 85544 85553 -cod test -add -fmt 1",
      "  ",
      "  ombrel  -fil run_kl7",
      "  ",
      "  The content of the file 'run_kl7' in the last example is formed by the four lines below:",
      "  -ins kl7 -dir \"data/kl7\" -num 897965 897972 -add &",
      "  -fmt 1 -cod \"kl7_sample\" -tor 60.0 -zer 2.53 &",
      "  -cal \"calibration/calib_kl7.cal\" &",
      "  -cex 867 868 869 870 871 872 2543 2544 2545 2546 2547 2548 2549 2550 2551 2552",
      "  ",
  };
  for (const char* line : lines) std::cout << line << '\n';
}

}  // namespace ombrel
