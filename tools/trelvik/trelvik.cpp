/*
 * Runs a console menu over the magnetic space-group database and copies each group description to
 * a results file. Trelvik_Main loads the database, opens the file and then loops: a menu answer
 * leads to a group question, a family listing or the transformation list. Group questions go
 * through the Find functions, which return a table index or 0 for not found, and Show_Group prints
 * the group found. All answers come through one reader that records the end of standard input in a
 * shared flag; from then on answers are blank, which ends each question loop and the menu. The
 * database must be loaded before a look-up or listing is called.
 */
#include "trelvik.h"

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "magnetic/magnetic_database.h"
#include "magnetic/magnetic_database_listing.h"
#include "math/small_types.h"
#include "math3d/primitives.h"
#include "spacegroups/magnetic_operator_text.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/setting_transformations.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "system/list_directed.h"
#include "system/units.h"

namespace trelvik {

using namespace quellix;
namespace mdb = quellix::magnetic;

namespace {

constexpr int Screen = system::Standard_Output_Unit;

// Set once standard input has ended: every later answer is empty and the menu loop stops.
bool Input_Ended = false;

void Line(std::string_view text) { system::Write_Record(Screen, text); }

// Written straight to standard output and not as a record, so the cursor stays behind the
// question. The flush is needed because a text without a line end could otherwise wait in the
// buffer while the program already reads the answer.
void Prompt(std::string_view text, bool empty_line_first = false) {
  if (empty_line_first) Line("");
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fflush(stdout);
}

// One answer as a blank-padded text of `length` characters; empty at end of input.
std::string Answer(std::size_t length) {
  // The flag is tested before the read, so once a read has failed standard input is not touched
  // again. The caller still gets a text of full length, made of blanks, and can index or compare
  // it without a special case.
  std::string record;
  if (Input_Ended || system::Read_Record(system::Standard_Input_Unit, record) != 0) {
    Input_Ended = true;
    record.clear();
  }
  return strings::Fit_Text(record, length);
}

// Clears the screen when it is a terminal (an escape sequence; nothing runs a command).
void Clear_Screen() {
  if (isatty(STDOUT_FILENO)) {
    std::fputs("\033[H\033[2J", stdout);
    std::fflush(stdout);
  }
}

// Waits for one line of standard input.
void Pause() {
  if (Input_Ended) return;
  Prompt("Press <enter> to continue . . . ");
  Answer(1);
}

// Leaves n untouched and returns false for a blank or unreadable text. The blank test comes first
// so that an empty answer is not handed to the list reader.
bool Read_Integer(const std::string& text, int& n) {
  if (quellix::strings::Trim_Blanks(text).empty()) return false;
  int value = 0;
  if (system::Read_List(text, value) != 0) return false;
  n = value;
  return true;
}

void Heading() {
  for (const char* t :
       {" --------------------------------------------", " ----  MAGNETIC SPACE GROUPS INFORMATION ----",
        " --------------------------------------------", "  Program to get information about magnetic groups ",
        "  The program uses following database:  ", "  Magnetic Space Groups",
        "  Tables of the 1651 Shubnikov groups in the BNS and OG settings,",
        "  compiled from the published magnetic space-group tables", "  June 2010",
        "  These data are based on data from:", "  N.V. Belov, N.N. Neronova and T.S. Smirnova, Shubnikov groups,",
        "  Kristallografiya 2, 315-325 (1957), Nauka, Moscow", "  D.B. Litvin, Magnetic space-group types,",
        "  Acta Crystallographica A57, 729-730 (2001), International Union of Crystallography", "",
        "  Tarnvale crystallographic suite: magnetic space-group information program, 2010", ""})
    Line(t);
}

void Menu() {
  for (const char* t :
       {" ", "     Main Menu ", " ======================", " ", " ", " [0] Exit", " ",
        " [1] Get Full Information from the Litvin final number", " [2] Get Full Information from the OG symbol",
        " [3] Get Full Information from the OG full number label", " [4] Get Full Information from the BNS symbol",
        " [5] Get Full Information from the BNS full number label",
        " [6] List of Shubnikov groups from the family of a Space Group (OG)",
        " [7] List of Shubnikov groups from the family of a Space Group (BNS)",
        " [8] List of OG-BNS transformations for Type 4 groups", " "})
    Line(t);
  Prompt(" OPTION: ");
}

// Options 1 to 5: the prompts repeat until a group is found or the answer is empty.
int Ask_Group(int option) {
  while (true) {
    std::string answer;
    int g = 0;
    switch (option) {
      case 1: {
        Prompt(" => Enter the number of the Shubnikov group (Litvin last number): ", true);
        answer = Answer(14);
        if (quellix::strings::Trim_Blanks(answer).empty()) return 0;
        int n = 0;
        // Text that is not an integer ends the question with 0, while a number out of range, such
        // as 1652, is refused with a message and asked for again.
        if (!Read_Integer(answer, n)) return 0;
        if (n < 1 || n > mdb::MagDB_Num_Groups) {
          Line(" => The number of the Shubnikov group should be between 1 and 1651!");
          continue;
        }
        g = Find_By_Serial_Number(n);
        if (g == 0) {
          Line(system::Write_Format("(a,i4,a,2i5)", std::string(" => The Shubnikov group number n_OG="), n,
                                    std::string("    is outside the range: "), 1, mdb::MagDB_Num_Groups));
          continue;
        }
        return g;
      }
      case 2:
      case 4: {
        Prompt(option == 2 ? " => Enter the symbol of the Shubnikov group (OG setting): "
                           : " => Enter the symbol of the Shubnikov group (BNS setting): ",
               true);
        answer = Answer(14);
        const std::string t(quellix::strings::Trim_Blanks(answer));
        if (t.empty()) return 0;
        // Only the right side is trimmed: the answer is padded to 14 characters and the look-up
        // compares exactly, so blanks typed before the symbol count as part of it.
        g = option == 2 ? Find_By_OG_Symbol(std::string(strings::Trim_Right(answer)))
                        : Find_By_BNS_Symbol(std::string(strings::Trim_Right(answer)));
        if (g != 0) return g;
        Line((option == 2 ? " => The OG symbol: " : " => The BNS symbol: ") + std::string(strings::Trim_Right(answer)) +
             " is illegal! ");
        continue;
      }
      default: {
        Prompt(option == 3 ? " => Enter the full label number of the group (OG setting, eg: 55.4.444): "
                           : " => Enter the full label number of the group (BNS setting, eg: 45.237): ",
               true);
        answer = Answer(14);
        if (quellix::strings::Trim_Blanks(answer).empty()) return 0;
        const std::string t(strings::Trim_Right(answer));
        g = option == 3 ? Find_By_OG_Label(t) : Find_By_BNS_Label(t);
        if (g != 0) return g;
        Line((option == 3 ? " => The Litvin (OG) number: " : " => The BNS number: ") + t + " is not correct! ");
        continue;
      }
    }
  }
}

// Lists group g on the screen and into the results file, then offers another setting.
void Show_Group(int g, int option) {
  // Space groups 143 to 194 are the trigonal and hexagonal ones. The flag is set before the data
  // are written, and Trelvik_Main clears it on each pass of the menu, so it does not carry over to
  // the next group.
  if (mdb::MagDB.Groups[g].OG_Parts[0] >= 143 && mdb::MagDB.Groups[g].OG_Parts[0] <= 194)
    spacegroups::Current_Hexagonal_Axes = true;
  // Each listing is written twice, to the screen without a unit and then to the results file; the
  // second setting below follows the same pattern.
  mdb::write_magnetic_data(g);
  mdb::write_magnetic_data(g, Results_Unit);
  Line(" . . . ");
  const bool og = option == 2 || option == 3;
  Prompt(og ? " => Enter a new OG setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): "
            : " => Enter a new BNS setting (e.g.: -b,c,a;0,0,1/2) (<cr>=none): ");
  const std::string setting = Answer(80);
  // A text of ten characters or fewer counts as no setting. The shortest complete one, such as
  // "a,b,c;0,0,0", has eleven and passes.
  if (strings::Len_Trim(setting) <= 10) return;
  Mat3f matrix{};
  Vec3f origin{};
  strings::Parse_Setting_Transformation(strings::Trim_Right(setting), matrix, origin);
  const float det = math3d::Determinant_Real3(matrix);
  // The matrix starts as zeros, so if parsing leaves it unset its determinant is 0 and it is
  // refused here. The finite test comes first because rounding a NaN or an infinity gives no
  // defined integer. Rounding allows for small float errors: 0.9999 passes as 1.
  if (!std::isfinite(det) || std::lround(det) != 1) {
    Line(" => The transformation matrix should have a determinant equal to ONE!");
    return;
  }
  Prompt(" => Is this a direct transform (d) or the inverse (i)?: ");
  const std::string way = Answer(80);
  // An empty answer means direct, as does one whose first character is a small d; every other
  // answer, "D" included, selects the inverse. The index is valid because Answer pads to 80
  // characters.
  const bool direct = strings::Len_Trim(way) == 0 || way[0] == 'd';
  const std::string_view kind = og ? "OG" : "BNS";
  mdb::write_magnetic_data(g, std::nullopt, matrix, origin, direct, kind);
  mdb::write_magnetic_data(g, Results_Unit, matrix, origin, direct, kind);
}

// Asks until the answer is empty, then goes back to the menu without a pause.
void Family_Option(bool by_bns) {
  while (true) {
    Prompt(
        " => Enter the symbol (or the number) of the crystallographic space group "
        "(eg: P2_12_12_1,P6_3/mmc,...): ",
        true);
    const std::string answer = Answer(14);
    if (quellix::strings::Trim_Blanks(answer).empty()) return;
    int number = 0;
    // An answer that reads as an integer is taken as the space-group number. Otherwise it is
    // looked up as a BNS symbol, and the first part of that group's BNS number becomes the parent,
    // for the OG listing as well. An unknown symbol repeats the question without a message.
    if (!Read_Integer(answer, number)) {
      const int g = Find_By_BNS_Symbol(std::string(strings::Trim_Right(answer)));
      if (g == 0) continue;
      number = mdb::MagDB.Groups[g].BNS_Parts[0];
    }
    const std::string listing = Family_Listing(number, by_bns);
    if (!listing.empty()) std::fwrite(listing.data(), 1, listing.size(), stdout);
  }
}

// Option 6: the family of a space group in the OG numbering (option 7 is the BNS one).
void List_OG_Family_Groups() { Family_Option(false); }

}  // namespace

// The whole table is searched: the serial OG number of a group may lie more than 180 places
// from its index (group 353 is index 587), where a window around the number misses it.
int Find_By_Serial_Number(int n) {
  // Index 0 means not found, so the table is searched from 1, here and in the other look-ups.
  if (n < 1 || n > mdb::MagDB_Num_Groups) return 0;
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g)
    if (mdb::MagDB.Groups[g].OG_Parts[2] == n) return g;
  return 0;
}

// Both sides are trimmed on the right because stored symbols may be padded. When several entries
// share a symbol, the one with the lowest index is returned.
int Find_By_OG_Symbol(std::string_view symbol) {
  const std::string_view s = strings::Trim_Right(symbol);
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g)
    if (strings::Trim_Right(mdb::MagDB.Groups[g].OG_Symbol) == s) return g;
  return 0;
}

int Find_By_BNS_Symbol(std::string_view symbol) {
  const std::string_view s = strings::Trim_Right(symbol);
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g)
    if (strings::Trim_Right(mdb::MagDB.Groups[g].BNS_Symbol) == s) return g;
  return 0;
}

// The parts are written in fixed widths and the blanks then removed: 55, 4 and 444 give " 55.  4.
// 444", which becomes "55.4.444".
std::string OG_Label_Text(int g) {
  const auto& p = mdb::MagDB.Groups[g].OG_Parts;
  return std::string(strings::Trim_Right(strings::Remove_Blanks(
      system::Write_Format("(i3,a,i3,a,i4)", p[0], std::string("."), p[1], std::string("."), p[2]))));
}

std::string BNS_Label_Text(int g) {
  const auto& p = mdb::MagDB.Groups[g].BNS_Parts;
  return std::string(
      strings::Trim_Right(strings::Remove_Blanks(system::Write_Format("(i3,a,i3)", p[0], std::string("."), p[1]))));
}

// Compares texts, not numbers, so the label must be typed just as it is rebuilt: "055.4.444" does
// not match "55.4.444".
int Find_By_OG_Label(std::string_view label) {
  const std::string_view s = strings::Trim_Right(label);
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g)
    if (OG_Label_Text(g) == s) return g;
  return 0;
}

int Find_By_BNS_Label(std::string_view label) {
  const std::string_view s = strings::Trim_Right(label);
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g)
    if (BNS_Label_Text(g) == s) return g;
  return 0;
}

// "(0,0,0; a,b,2c)" has 15 characters, so with a length of 30 it gets 15 blanks behind it. The
// listings trim the padding off again.
std::string OG_BNS_Transformation_Text(int g, std::size_t length) {
  const std::string text = mdb::OG_BNS_Transformation_Text(mdb::MagDB.Groups[g], false);
  return text.size() >= length ? text : strings::Fit_Text(text, length);
}

// `k` numbers the members within the family, while `g` is the index in the whole table. A number
// that is no group's parent gives an empty text, which the caller uses to print nothing.
std::string Family_Listing(int space_group, bool by_bns) {
  std::string out;
  int k = 0;
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g) {
    const auto& e = mdb::MagDB.Groups[g];
    const int parent = by_bns ? e.BNS_Parts[0] : e.OG_Parts[0];
    if (parent != space_group) continue;
    ++k;
    const std::string bns = " BNS: " + strings::Fit_Text(e.BNS_Number, 12) + " " + strings::Fit_Text(e.BNS_Symbol, 14);
    const std::string og = "  OG: " + strings::Fit_Text(e.OG_Number, 12) + " " + strings::Fit_Text(e.OG_Symbol, 14) +
                           "     Magnetic Group type:";
    out += system::Write_Format("(2(a,i4),a,a,i1)", std::string("  #"), k, std::string(" -> Group Number: "), g, bns,
                                og, e.Mag_Type);
    out += '\n';
    // Type 4 groups get a second line with their transformation; the other types have just the
    // one.
    if (e.Mag_Type == 4) {
      out += "           OG-BNS transformation: " + std::string(strings::Trim_Right(OG_BNS_Transformation_Text(g, 30)));
      out += '\n';
    }
  }
  return out;
}

std::string Transformation_Listing() {
  std::string out;
  for (int g = 1; g <= mdb::MagDB_Num_Groups; ++g) {
    const auto& e = mdb::MagDB.Groups[g];
    if (e.Mag_Type != 4) continue;
    // Both symbol columns are 34 wide, so the transformations line up. In the first, "  BNS:"
    // takes 6, the number 12 and the blank 1, which leaves 15 for the symbol.
    const std::string text =
        strings::Fit_Text(
            "  BNS:" + strings::Fit_Text(e.BNS_Number, 12) + " " + std::string(strings::Trim_Right(e.BNS_Symbol)), 34) +
        strings::Fit_Text(
            " OG:" + strings::Fit_Text(e.OG_Number, 12) + " " + std::string(strings::Trim_Right(e.OG_Symbol)), 34) +
        "  " + std::string(strings::Trim_Right(OG_BNS_Transformation_Text(g, 50)));
    out += system::Write_Format("(i5,a)", g, text);
    out += '\n';
  }
  return out;
}

// Returns 1 when the database cannot be loaded or the results file cannot be opened, and 0 when
// the menu is left.
int Trelvik_Main() {
  Input_Ended = false;
  Line(" ... Reading database ....");
  mdb::Load_Magnetic_Database_Text();
  if (mdb::Err_MagDB || !mdb::MagDB_Loaded) {
    Line(" ... Error reading the database ....");
    Line(strings::Trim_Right(mdb::Err_MagDB_Mess));
    Prompt(" ... Press <cr> to finish");
    Answer(1);
    return 1;
  }
  Line(" ... done ....");
  // The file is replaced at each start of the program and stays open through the menu loop, so the
  // groups of one session follow each other in it.
  if (system::Open_Unit(Results_Unit, Results_File, {system::File_Status::Replace, system::File_Action::Write}) != 0) {
    Line(" => Error opening the results file: " + std::string(Results_File));
    return 1;
  }

  bool first_pass = true;
  while (!Input_Ended) {
    Clear_Screen();
    Heading();
    if (first_pass) {
      first_pass = false;
      Prompt(" => Please entre the option: (1) use uvw-like operators (2) use mxmymz operators: ");
      // Asked once per run, since the choice is a global of the database listing and holds for
      // every later group. The answer is padded to four characters, which is why it is compared
      // with "2   "; anything else selects the first form.
      mdb::MxMyMz_Listing = Answer(4) == "2   ";
    }
    Menu();
    std::string answer = Answer(4);
    // Blanks typed before the option are moved behind it and trimmed off, so " 3" works like "3".
    strings::Adjust_Left(answer);
    spacegroups::Current_Hexagonal_Axes = false;
    const std::string option(strings::Trim_Right(answer));
    // An empty answer leaves the program just as 0 does, and this is also the way out when input
    // has ended at the menu.
    if (option.empty() || option == "0") break;
    if (option == "6" || option == "7") {
      if (option == "6") List_OG_Family_Groups();
      else Family_Option(true);
      continue;
    }
    if (option == "8") {
      const std::string listing = Transformation_Listing();
      std::fwrite(listing.data(), 1, listing.size(), stdout);
      Line(" ");
      Pause();
      continue;
    }
    int g = 0;
    // Only a single digit from 1 to 5 gets a question. Others, such as "12" or "x", leave g at 0
    // and fall into the error line below.
    if (option.size() == 1 && option[0] >= '1' && option[0] <= '5') g = Ask_Group(option[0] - '0');
    if (g == 0) {
      Line(" => Error in the previous command ...");
    } else {
      Show_Group(g, option[0] - '0');
    }
    Line(" ");
    Pause();
  }
  system::Close_Unit(Results_Unit);
  return 0;
}

}  // namespace trelvik
