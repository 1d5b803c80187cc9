/*
 * Runs an editing session on the relations between coded values, writing each accepted change
 * straight into the codes. Open_Constraints has to come first: it brings the codes up to date,
 * takes a copy of the parameter names and fills four pages with relations and value lists. An
 * operation then finds a line by its identifier, resolves the name in its text to a code through
 * Parameter_Code, checks the typed factor, and only after that changes code and page together. The
 * line texts are therefore the link back to the model and not mere display. Close_Constraints ends
 * the session.
 */
#include "constraints_dialog.h"

#include <algorithm>
#include <cmath>

#include "code_cells.h"
#include "code_groups.h"
#include "codes/parameter_names.h"
#include "codes/refinement_codes.h"
#include "dialog_fields.h"
#include "file_commands.h"
#include "relation_lists.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "strings/fixed_text.h"
#include "strings/trimming.h"
#include "system/format_engine.h"

namespace tarnvale::editor {

namespace {

constexpr const char* No_Parent = "Not found the Parent";
constexpr const char* Factor_Format = "(f10.4)";

bool Valid_Page(int page) { return page >= 0 && page < Constraint_Pages; }

// The name of a line: its text before "Factor:".
std::string Line_Name(const std::string& text) {
  // Without "Factor:" find returns npos and substr keeps the whole text, so a bare name passes
  // through as well.
  return std::string(quellix::strings::Trim_Blanks(text.substr(0, text.find("Factor:"))));
}

// name in the first `column - 1` columns, the factor text from `column`, cut at 60.
std::string Operation_Line(const std::string& name, int column, float factor) {
  // Column 30 leaves 29 columns for the name; "Factor: " and a 12-wide number then end at column
  // 49.
  std::string line = name.substr(0, column - 1);
  line.resize(column - 1, ' ');
  line += Factor_Text(factor);
  if (line.size() > Constraint_Line_Length) line.resize(Constraint_Line_Length);
  return line;
}
std::string Stored_Line(const std::string& line) {
  // Brings an edited line to the same 50 columns as the lines Build_Constraint_Relations makes.
  std::string s = line.substr(0, Relation_Line_Length);
  s.resize(Relation_Line_Length, ' ');
  return s;
}

// The text of the line with that identifier, or none.
const std::string* Line_Of(const Relation_Page& p, int id, int& g, int& m) {
  // 3002 splits into relation 3 and member 2, while 3 alone is the title of relation 3, reported
  // as m = 0. The pointer returned leads into the page, so it holds only until the page's
  // relations are resized or removed.
  g = id > 1000 ? id / 1000 : id;
  m = id > 1000 ? id % 1000 : 0;
  if (g < 1 || g > p.Count) return nullptr;
  const Constraint_Relation& r = p.Relations[g];
  if (m == 0) return &r.Title;
  if (m > r.Members || m > Relation_Max_Members) return nullptr;
  return &r.Lines[m];
}

// The factor typed: the value shown while the text is as shown; a factor of 10 or more in
// magnitude would change the parameter number the code carries.
std::string Read_Factor(const std::string& text, float shown, float& factor) {
  // The caller passes the code's present multiplier as shown, so a text left as it was keeps that
  // multiplier beyond the four decimals displayed.
  double v = shown;
  if (!Field_Real_Value(text, shown, Factor_Format, v)) return "The factor is not a number";
  // With number 12 a factor of 10 would compose to 130, which is number 13. The negated test
  // refuses NaN too, and factor is written only once both checks have passed.
  if (!(std::fabs(v) < 10.0)) return "The factor must be smaller than 10 in magnitude";
  factor = static_cast<float>(v);
  return {};
}

float Multiplier(float code) {
  int n = 0;
  float m = 1.0f;
  Split_Refinement_Code(code, n, m);
  return m;
}
int Number(float code) {
  int n = 0;
  float m = 1.0f;
  Split_Refinement_Code(code, n, m);
  return n;
}

// Gives the address of the code itself, so the operations change the value by writing through it.
// Null stands for a bad page, an entry outside the list or a name that resolves to no code.
float* Entry_Code(const Constraints_Session& s, int page, int entry) {
  if (!Valid_Page(page)) return nullptr;
  const quellix::Slot_Vector<std::string>& list = s.Lists[page];
  if (entry < 1 || entry > list.Last()) return nullptr;
  return Parameter_Code(list[entry]);
}

}  // namespace

std::vector<Tree_Line> Page_Tree(const Relation_Page& page) {
  std::vector<Tree_Line> lines;
  for (int r = 1; r <= page.Count; ++r) {
    const Constraint_Relation& rel = page.Relations[r];
    lines.push_back({0, rel.Identifier, rel.Title});
    const int parent = static_cast<int>(lines.size());
    for (int m = 1; m <= std::min(rel.Members, Relation_Max_Members); ++m)
      lines.push_back({parent, rel.Member_Id[m], rel.Lines[m]});
  }
  return lines;
}

void Rederive_Codes() {
  // The codes are derived first, because composing works on what the derivation leaves.
  Derive_Model_Codes();
  Compose_Refinement_Codes();
}

std::string Open_Constraints(Constraints_Session& s) {
  s = Constraints_Session{};
  Rederive_Codes();
  int highest = 0;
  Get_Maximum_Lcode(highest);
  quellix::Slot_Vector<std::string>& nampar = Refined_Params.NAMPAR;
  // Slot 0 holds no parameter, hence the size less one; the number of refined parameters is then
  // held to what the name array has room for.
  const int room = Exists(nampar) ? static_cast<int>(nampar.size()) - 1 : 0;
  s.N_Refined = std::min(highest, room);
  if (s.N_Refined < 1) return "Nor refinable parameters were found!";
  // The names of the numbering; the names the limits lines carry are the model's and stay.
  const std::vector<std::string> kept(nampar.begin(), nampar.begin() + s.N_Refined + 1);
  // Set_Parameter_Names works on the shared NAMPAR array. Its names are copied into the session
  // and the saved ones put back right after, so the array leaves this step as it entered.
  Set_Parameter_Names(s.N_Refined);
  s.Names.Resize(s.N_Refined);
  for (int k = 0; k <= s.N_Refined; ++k) s.Names[k] = nampar[k];
  std::copy(kept.begin(), kept.end(), nampar.begin());
  for (int p = 0; p < Constraint_Pages; ++p) {
    const std::string word = Constraint_Page_Words[p];
    // The counting comes before the list is fetched for the same word, and both come after the
    // codes are derived anew; keep this order.
    Count_Codes_In_Group(word);
    s.Lists[p] = Group_Parameter_List(word);
    Build_Constraint_Relations(word, s.Names, s.Pages[p]);
  }
  for (int j = 1; j <= std::min(PCR.Nph, PCR_Max_Phases); ++j)
    if (PCR_Phases[j].Nvk > 0) s.Vectors_Tab = true;
  return {};
}

std::string Factor_Text(float factor) {
  return "Factor: " + std::string(quellix::strings::Trim_Right(quellix::system::Write_Format("(f12.4)", factor)));
}

float Entry_Factor(const Constraints_Session& s, int page, int entry) {
  // Reads the code now in the model, so a factor changed earlier in the session shows at once.
  const float* code = Entry_Code(s, page, entry);
  return code == nullptr ? 1.0f : Multiplier(*code);
}

int Modify_Entry(const Constraints_Session& s, int page, int identifier) {
  if (!Valid_Page(page)) return 0;
  const quellix::Slot_Vector<std::string>& list = s.Lists[page];
  const int last = list.Last();
  if (last < 1) return 0;
  int g = 0, m = 0;
  const std::string* text = Line_Of(s.Pages[page], identifier, g, m);
  const std::string name = text == nullptr ? std::string() : Line_Name(*text);
  // An unknown identifier leaves name empty; the loop is then skipped and the last entry is
  // returned. Blank entries are passed over because an empty text occurs in every name.
  for (int e = 1; e <= last && !name.empty(); ++e) {
    const std::string entry(quellix::strings::Trim_Blanks(list[e]));
    if (!entry.empty() && name.find(entry) != std::string::npos) return e;
  }
  return last;
}

float Line_Factor(const Constraints_Session& s, int page, int identifier) {
  if (!Valid_Page(page)) return 1.0f;
  int g = 0, m = 0;
  const std::string* text = Line_Of(s.Pages[page], identifier, g, m);
  // The factor comes from the code the line's name resolves to, not from the digits printed in the
  // line.
  const float* code = text == nullptr ? nullptr : Parameter_Code(*text);
  return code == nullptr ? 1.0f : Multiplier(*code);
}

std::string New_Constraint_Relation(Constraints_Session& s, int page, int entry, const std::string& factor_text) {
  if (!Valid_Page(page)) return {};
  Relation_Page& p = s.Pages[page];
  // All checks come before the first write, so a refused entry or factor leaves both the code and
  // the page as they were.
  if (p.Count >= s.N_Refined) return "Exceed limits on List Constraints";
  if (p.Count >= Max_Relations_Per_Page) return "Exceed limits on List Constraints: at most 999 relations on a page";
  float* code = Entry_Code(s, page, entry);
  if (code == nullptr) return "No parameter chosen";
  float factor = 1.0f;
  if (std::string m = Read_Factor(factor_text, Multiplier(*code), factor); !m.empty()) return m;
  const std::string name(quellix::strings::Trim_Blanks(s.Lists[page][entry]));
  // The entry keeps its own parameter number and only its multiplier changes: 120.5 with a factor
  // of 2 becomes 122.
  const std::string line = Operation_Line(name, 30, factor);
  *code = Make_Refinement_Code(Number(*code), factor);
  Constraint_Relation rel;
  rel.Identifier = ++p.Count;
  rel.Title = Stored_Line(line);
  for (int m = 1; m <= Relation_Max_Members; ++m) rel.Lines[m] = std::string(Relation_Line_Length, ' ');
  // Cut to the slots before the new one, so that Push_Back places the relation at index Count,
  // where Line_Of looks for it. It starts with no members; Add_Constraint supplies them.
  p.Relations.Resize_Keeping(p.Count - 1);
  p.Relations.Push_Back(std::move(rel));
  s.Changed = true;
  return {};
}

std::string Modify_Constraint(Constraints_Session& s, int page, int identifier, const std::string& factor_text) {
  if (!Valid_Page(page)) return {};
  Relation_Page& p = s.Pages[page];
  int g = 0, m = 0;
  const std::string* text = Line_Of(p, identifier, g, m);
  // A line that is not on the page, or whose name resolves to no code, ends quietly: nothing
  // changes and no message is given.
  if (text == nullptr) return {};
  float* code = Parameter_Code(*text);
  if (code == nullptr) return {};
  float factor = 1.0f;
  if (std::string e = Read_Factor(factor_text, Multiplier(*code), factor); !e.empty()) return e;
  // Member lines carry the factor from column 28 and titles from column 30, the columns
  // Build_Constraint_Relations uses. The name is taken from the old text before that text is
  // replaced.
  const std::string line = Operation_Line(Line_Name(*text), m > 0 ? 28 : 30, factor);
  *code = Make_Refinement_Code(Number(*code), factor);
  Constraint_Relation& rel = p.Relations[g];
  (m > 0 ? rel.Lines[m] : rel.Title) = Stored_Line(line);
  s.Changed = true;
  return {};
}

std::string Add_Constraint(Constraints_Session& s, int page, int identifier, int entry,
                           const std::string& factor_text) {
  if (!Valid_Page(page)) return {};
  Relation_Page& p = s.Pages[page];
  // A member line may be selected too: 3002 leads to relation 3, and the new member joins that
  // relation.
  const int g = identifier > 1000 ? identifier / 1000 : identifier;
  if (g < 1 || g > p.Count) return No_Parent;
  Constraint_Relation& rel = p.Relations[g];
  const float* title_code = Parameter_Code(rel.Title);
  // The relation's number is read from the code its title names, so a title whose value no longer
  // has a number cannot take members.
  if (title_code == nullptr || Number(*title_code) < 1) return No_Parent;
  const int n = Number(*title_code);
  if (rel.Members >= Relation_Max_Members) return "A relation holds at most 50 members";
  float* code = Entry_Code(s, page, entry);
  if (code == nullptr) return "No parameter chosen";
  float factor = 1.0f;
  if (std::string e = Read_Factor(factor_text, Multiplier(*code), factor); !e.empty()) return e;
  const std::string name(quellix::strings::Trim_Blanks(s.Lists[page][entry]));
  // The page is changed first because this step can still fail; the code is written only when the
  // line has found its place. The value gives up its old number for the relation's: with n = 12
  // and factor -1, a code of 251 becomes -121.
  if (!Add_Relation_Entry(Operation_Line(name, 28, factor), g, p)) return "A relation holds at most 50 members";
  *code = Make_Refinement_Code(n, factor);
  s.Changed = true;
  return {};
}

std::string Delete_Constraint(Constraints_Session& s, int page, int identifier) {
  if (!Valid_Page(page)) return {};
  Relation_Page& p = s.Pages[page];
  int g = 0, c = 0;
  const std::string* text = Line_Of(p, identifier, g, c);
  if (text == nullptr) return No_Parent;
  // A code of 1.0 holds number 0 and multiplier 1, which takes the value out of the relation. This
  // comes before the removal because text points into the page.
  if (float* code = Parameter_Code(*text)) *code = 1.0f;
  // A member line goes with its entry; the title line takes its relation with it.
  if (c > 0) Remove_Relation_Entry(g, c, p);
  else Remove_Relation(g, p);
  s.Changed = true;
  return {};
}

void Close_Constraints(Constraints_Session& s, bool ok) {
  // Deriving again after changes lets the codes be composed afresh from the edited ones. Clearing
  // Changed keeps a second close from repeating it.
  if (ok && s.Changed) Rederive_Codes();
  s.Changed = false;
  Free_Group_Parameter_Lists();
}

}  // namespace tarnvale::editor
