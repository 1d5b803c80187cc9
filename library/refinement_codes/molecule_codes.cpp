// FIX, VARY and EQUAL on molecular crystals and single molecules.
#include "refinement_codes/molecule_codes.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "refinement_codes/atom_codes.h"
#include "refinement_codes/code_names.h"
#include "refinement_codes/instruction_lines.h"
#include "refinement_codes/instruction_text.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/site_constraints.h"
#include "strings/string_utilities.h"

namespace quellix::refinement_codes {

namespace {

using atoms::Atom_Type;
using molecules::Molecular_Crystal_Type;
using molecules::Molecule_Type;

// Sets the size of the word buffer in Split_Words and is the limit both FIX/VARY readers test.
// Their error texts spell out 30, so a change here has to be made in those texts as well.
constexpr int Max_Words = 30;

// Pointers straight into a model's arrays, so writing through them changes the model and they last
// only while those arrays are not resized. A value-initialised Quantity holds null pointers;
// Read_EQUAL_Molcrys returns one on error and tests Refcodes_Error before using it.
struct Quantity {
  int* code;
  float* multiplier;
  float* value;
};

// Looks up the text up to and including the first underscore, ignoring case, and gives its 1-based
// place in the table; 0 means no underscore or no such name. The callers read 1 to 3 as
// coordinates, 4 as Biso, 5 as occupancy, 6 to 11 as single U components, 12 as all six together,
// 13 to 15 as a centre and 16 to 18 as an orientation.
int Code_Number(std::string_view word) {
  const std::size_t bar = word.find('_');
  if (bar == std::string_view::npos) return 0;
  const std::string name = strings::Make_Upper_Case(word.substr(0, bar + 1));
  for (std::size_t i = 0; i < Code_Name_Table.size(); ++i)
    if (strings::Make_Upper_Case(Code_Name_Table[i]) == name) return static_cast<int>(i) + 1;
  return 0;
}

// There is no range check, so q must lie between 1 and the table size. For centres and
// orientations the callers add 13 or 16 to a component from 0 to 2.
std::string Code_Name(int q) { return std::string(Code_Name_Table[q - 1]); }

// Cuts at the first underscore, as Code_Number does, so a label may itself contain underscores
// once a code-name stands before it. A word without one is taken whole as a label.
std::string Label_Part(const std::string& word) {
  const std::size_t bar = word.find('_');
  return bar == std::string::npos ? word : word.substr(bar + 1);
}

// An empty label matches nothing, not even another empty one, so an unlabelled atom cannot be
// picked by a word that ends at its underscore.
bool Same_Label(std::string_view a, std::string_view b) {
  const std::string x = strings::Make_Upper_Case(std::string(strings::Trim_Blanks(a)));
  return !x.empty() && x == strings::Make_Upper_Case(std::string(strings::Trim_Blanks(b)));
}

// Atoms of a molecule whose per-atom arrays are all in place.
int Atoms_Of(const Molecule_Type& m) {
  // The shortest per-atom array limits the count: N_Atoms of 8 with one array of length 6 gives 6.
  // The global atom numbers are built from this count too, so code that walks the molecules must
  // use it and not N_Atoms, or the numbers would disagree between routines.
  const std::size_t n =
      std::min({m.Atom_Label.size(), m.Atom_Coord.size(), m.Atom_Coord_Code.size(), m.Atom_Coord_Mult.size(),
                m.Atom_Biso.size(), m.Atom_Biso_Code.size(), m.Atom_Biso_Mult.size(), m.Atom_Occ.size(),
                m.Atom_Occ_Code.size(), m.Atom_Occ_Mult.size()});
  return std::clamp(m.N_Atoms, 0, static_cast<int>(n));
}

// Global atom numbers run through the free atoms first and then through the atoms of molecule 1,
// molecule 2 and so on. With 3 free atoms and molecules of 4 and 5 atoms, the second atom of
// molecule 2 is 3 + 4 + 2 = 9.
int Free_Count(const Molecular_Crystal_Type& c) { return std::clamp(c.N_Free, 0, static_cast<int>(c.Atm.size())); }
int Molecule_Count(const Molecular_Crystal_Type& c) { return std::clamp(c.N_Mol, 0, static_cast<int>(c.Mol.size())); }

// Quantity q (code-name numbers 1 to 11) of a free atom.
Quantity Atom_Quantity(Atom_Type& a, int q) {
  if (q <= 3) return {&a.X_Code[q - 1], &a.X_Multiplier[q - 1], &a.X[q - 1]};
  if (q == 4) return {&a.Biso_Code, &a.Biso_Multiplier, &a.Biso};
  if (q == 5) return {&a.Occ_Code, &a.Occ_Multiplier, &a.Occ};
  // Numbers 6 to 11 become components 0 to 5. Number 12, which stands for all six, must be
  // expanded or refused by the caller, since it would index past the last component.
  return {&a.U_Code[q - 6], &a.U_Multiplier[q - 6], &a.U[q - 6]};
}

// Quantity q (1 to 5: coordinates, Biso, occupancy) of atom k (0-based) of a molecule.
Quantity Molecule_Atom_Quantity(Molecule_Type& m, std::size_t k, int q) {
  if (q <= 3) return {&m.Atom_Coord_Code[k][q - 1], &m.Atom_Coord_Mult[k][q - 1], &m.Atom_Coord[k][q - 1]};
  if (q == 4) return {&m.Atom_Biso_Code[k], &m.Atom_Biso_Mult[k], &m.Atom_Biso[k]};
  return {&m.Atom_Occ_Code[k], &m.Atom_Occ_Mult[k], &m.Atom_Occ[k]};
}

Quantity Centre(Molecule_Type& m, int c) { return {&m.Centre_Code[c], &m.Centre_Mult[c], &m.Centre[c]}; }
Quantity Orientation(Molecule_Type& m, int c) { return {&m.Orient_Code[c], &m.Orient_Mult[c], &m.Orient_Angles[c]}; }

// The defaults are what a quantity gets when the instruction gives no numbers: zero limits, zero
// step and condition 0.
struct Bounds {
  float lower = 0, upper = 0, step = 0;
  int condition = 0;
};

// A new entry for a quantity with code 0, which follows it with multiplier 1.
void Plain(Quantity v, const std::string& name, int owner, const Bounds& b) {
  // A quantity that already has a code keeps it, so varying it twice adds no second entry to the
  // list.
  if (*v.code != 0) return;
  const int n = Add_Refinable_Parameter(*v.value, name, b.lower, b.upper, b.step, b.condition, owner);
  // On a refused entry the code stays 0, which keeps the model from pointing at a parameter that
  // is not in the list.
  if (n == 0) return;
  *v.code = n;
  *v.multiplier = 1;
}

// Coordinate c freed under the site symmetry of the position x.
void Coordinate(Vec3f& x, Vec3i& codes, Vec3f& multipliers, int c, const std::string& name, int owner, const Bounds& b,
                const spacegroups::Spg_Type& spg) {
  if (codes[c] != 0) return;
  auto& list = Refinable_Parameter_List;
  // The room is tested before the constraint routine runs, because that routine writes codes into
  // the model; with a full list they would name an entry that can never be added.
  if (list.Param_Count >= list.Param_Max) {
    Add_Refinable_Parameter(0, name, 0, 0, 0, 0, owner);  // reports the full list
    return;
  }
  multipliers[c] = 1;
  Set_Position_Constraints(x, spg, list.Param_Count, codes, multipliers);
  // Relies on the constraint routine having raised the count by one for the new code. The count is
  // put back because Add_Refinable_Parameter counts the entry itself. With 7 parameters n is 8,
  // the count returns to 7 and the entry is then added as number 8; if symmetry left coordinate c
  // without code n, nothing is added and the list stays at 7.
  const int n = list.Param_Count--;
  if (codes[c] == n) Add_Refinable_Parameter(x[c], name, b.lower, b.upper, b.step, b.condition, owner);
  // Keeps the rule that a coordinate with code 0 has multiplier 0, also undoing the 1 set above
  // when symmetry does not let the coordinate move.
  for (int k = 0; k < 3; ++k)
    if (codes[k] == 0) multipliers[k] = 0;
}

// Anisotropic component k of a free atom freed under its site symmetry.
void Component(Atom_Type& a, int k, const std::string& name, int owner, const Bounds& b,
               const spacegroups::Spg_Type& spg) {
  if (a.U_Code[k] != 0) return;
  auto& list = Refinable_Parameter_List;
  if (list.Param_Count >= list.Param_Max) {
    Add_Refinable_Parameter(0, name, 0, 0, 0, 0, owner);
    return;
  }
  // Among the components without a code, only k goes into the constraint routine with a non-zero
  // multiplier. Components that already follow a parameter keep theirs.
  for (int j = 0; j < 6; ++j)
    if (a.U_Code[j] == 0) a.U_Multiplier[j] = 0;
  a.U_Multiplier[k] = 1;
  Set_Beta_Constraints(a.X, a.U, spg, list.Param_Count, a.U_Code, a.U_Multiplier);
  // The same step back of the count as in Coordinate: the entry is counted by
  // Add_Refinable_Parameter, and only if component k really received the new code.
  const int n = list.Param_Count--;
  if (a.U_Code[k] == n) Add_Refinable_Parameter(a.U[k], name, b.lower, b.upper, b.step, b.condition, owner);
  for (int j = 0; j < 6; ++j)
    if (a.U_Code[j] == 0) a.U_Multiplier[j] = 0;
}

// Molecule number in a two-character field, placed without blanks.
std::string Molecule_Suffix(int m) {
  // Two characters hold -9 to 99 and anything outside becomes two asterisks, so molecules from 100
  // upwards share one suffix in their parameter names. Molecule 7 gives "7", without the padding
  // blank.
  if (m > 99 || m < -9) return "**";
  char text[8];
  std::snprintf(text, sizeof text, "%2d", m);
  return std::string(strings::Trim_Blanks(text));
}

// Fractional coordinates are the only ones the space group's site symmetry applies to.
bool Fractional(const Molecule_Type& m) {
  return strings::Make_Upper_Case(std::string(strings::Trim_Blanks(m.Coordinates_Type))) == "F";
}

// ---- what one call of Set_Code_Molcrys or Set_Code_Molecule treats ------------------------------

enum class Kind { Free_Atom, Molecule_Atom, Centre, Orientation };

// One quantity to fix or free. Set_Code_Molcrys builds the whole list of items before anything
// changes, and their order in it decides the order in which new parameters enter the list.
struct Item {
  Kind kind;
  int q;              // code-name number of an atom quantity, component 0-2 of a centre or orientation
  int mol;            // 1-based molecule
  int name_form = 0;  // centre: 0 "entre_Mol", 1 "Mol"; orientation: 0 "Orient_Mol"
};

// Returns the number of words found. Above Max_Words it returns early with number and any_label
// not filled in, so a caller has to test the result before it looks at them.
int Split_Words(const std::string& text, std::vector<std::string>& words, std::vector<bool>& number, bool& any_label) {
  words.assign(Max_Words, std::string());
  int nw = 0;
  strings::Split_Into_Words(text, words, nw);
  if (nw > Max_Words) return nw;
  words.resize(std::max(nw, 0));
  number.assign(words.size(), false);
  any_label = false;
  for (std::size_t k = 0; k < words.size(); ++k) {
    words[k] = std::string(strings::Trim_Blanks(words[k]));
    number[k] = detail::Is_Number(words[k]);
    any_label = any_label || !number[k];
  }
  return nw;
}

// The words of an EQUAL line, as the atom and magnetic readers split theirs, and which of them
// are numbers; false with the error set.
bool Split_EQUAL_Line(const std::string& text, std::vector<std::string>& words, std::vector<bool>& number) {
  if (!detail::Split_EQUAL_Words(text, words)) return false;
  number.assign(words.size(), false);
  for (std::size_t k = 0; k < words.size(); ++k) number[k] = detail::Is_Number(words[k]);
  return true;
}

// The numbers after word k, up to the next label.
Bounds Numbers_After(const std::vector<std::string>& words, const std::vector<bool>& number, std::size_t k) {
  detail::Group_Numbers g;
  int taken = 0;
  // Stops at the next label, so for the words label, 0, 1, label, 5 the first label gets 0 and 1
  // and the second gets 5. Take is told the position of each number in its own group, counted from
  // 0.
  for (std::size_t j = k + 1; j < words.size() && number[j]; ++j, ++taken) {
    float value = 0;
    int integer = 0;
    detail::Is_Number(words[j], &value, &integer);
    g.Take(taken, value, integer);
  }
  return {g.lower, g.upper, g.step, g.condition};
}

// Accepts one to four numbers for a group that names no label. On refusal b is left as it was.
bool Only_Numbers(const std::string& text, Bounds& b) {
  std::vector<float> v(5);
  std::vector<int> iv(5);
  int n = 0;
  strings::GETNUM(text, v, iv, n);
  if (n < 1 || n > 4) return false;
  detail::Group_Numbers g;
  for (int k = 0; k < n; ++k) g.Take(k, v[k], iv[k]);
  b = {g.lower, g.upper, g.step, g.condition};
  return true;
}

// The directive number of a group key (first four characters, lower case).
int Directive_Number(const std::string& group) {
  // The position in this table plus one is the directive number that the switches in
  // Set_Code_Molcrys and Set_Code_Molecule test, so the order must not change. Three-letter keys
  // carry a blank because four characters are compared: "occ" followed by a blank gives 2, while a
  // word starting "occ_" gives 0 and is read as a code-name.
  static constexpr std::array<std::string_view, 8> keys = {"xyz ", "occ ", "biso", "bani",
                                                           "all ", "cent", "orie", "ther"};
  const std::string key = strings::Make_Lower_Case(strings::Fit_Text(std::string(strings::Trim_Blanks(group)), 4));
  for (std::size_t i = 0; i < keys.size(); ++i)
    if (key == keys[i]) return static_cast<int>(i) + 1;
  return 0;
}

}  // namespace

// ================================================================================================
// Molecular crystals
// ================================================================================================

void Delete_Code_Molcrys(int n, Molecular_Crystal_Type& crystal) {
  // The crystal is renumbered first and then named as the holder, so that it is passed over when
  // the other bound models are renumbered; otherwise its codes would drop twice. Deleting 4 from
  // codes 3, 4, 5, 4 leaves 3, 0, 4, 0. A code the crystal does not hold changes nothing.
  if (Renumber_Codes(n, crystal)) Remove_Parameter_From_Models(n, &crystal);
}

namespace {

// Each item fixed (its code deleted) or refined with bounds b: a free atom's quantity, one of atom
// k of a molecule (both named by the global atom number), or a molecule's centre or orientation.
void Apply_Items(const std::vector<Item>& items, bool fixing, int atom_number, int k, const Bounds& b,
                 Molecular_Crystal_Type& crystal) {
  for (const Item& it : items) {
    // Molecule 0 marks a free atom. The pointer is then null, and the free-atom branches below do
    // not use it.
    Molecule_Type* mm = it.mol >= 1 ? &crystal.Mol[it.mol - 1] : nullptr;
    Quantity v{};
    switch (it.kind) {
      case Kind::Free_Atom: v = Atom_Quantity(crystal.Atm[atom_number - 1], it.q); break;
      case Kind::Molecule_Atom: v = Molecule_Atom_Quantity(*mm, k, it.q); break;
      case Kind::Centre: v = Centre(*mm, it.q); break;
      case Kind::Orientation: v = Orientation(*mm, it.q); break;
    }
    if (fixing) {
      // The code is read afresh for each item because the deletion before it has renumbered the
      // rest. Fixing three quantities with codes 4, 5 and 6 deletes number 4 three times, as the
      // next code has dropped to 4 each time.
      if (*v.code != 0) Delete_Code_Molcrys(*v.code, crystal);
      continue;
    }
    // Besides quantities refined earlier, this passes over those that a previous item of the same
    // call has just coded through the site symmetry, such as a second coordinate tied to the
    // first.
    if (*v.code != 0) continue;
    switch (it.kind) {
      case Kind::Free_Atom: {
        Atom_Type& a = crystal.Atm[atom_number - 1];
        const std::string name = Code_Name(it.q) + std::string(strings::Trim_Blanks(a.Label));
        // Coordinates and U components go through the site symmetry, which may tie or hold them.
        // Biso and occupancy are single numbers without such ties and get an entry of their own.
        if (it.q <= 3) Coordinate(a.X, a.X_Code, a.X_Multiplier, it.q - 1, name, atom_number, b, crystal.SpG);
        else if (it.q <= 5) Plain(v, name, atom_number, b);
        else Component(a, it.q - 6, name, atom_number, b, crystal.SpG);
        break;
      }
      case Kind::Molecule_Atom: {
        const std::size_t kk = k;
        const std::string name = Code_Name(it.q) + std::string(strings::Trim_Blanks(mm->Atom_Label[kk]));
        if (it.q <= 3 && Fractional(*mm))
          Coordinate(mm->Atom_Coord[kk], mm->Atom_Coord_Code[kk], mm->Atom_Coord_Mult[kk], it.q - 1, name, atom_number,
                     b, crystal.SpG);
        else Plain(v, name, atom_number, b);
        break;
      }
      case Kind::Centre:
        // A molecule's own parameters are entered with the negative molecule number as owner,
        // which keeps them apart from atom parameters, whose owner is a positive global atom
        // number.
        Plain(v, Code_Name(13 + it.q) + (it.name_form == 1 ? "Mol" : "entre_Mol") + Molecule_Suffix(it.mol), -it.mol,
              b);
        break;
      case Kind::Orientation:
        Plain(v, Code_Name(16 + it.q) + "Orient_Mol" + Molecule_Suffix(it.mol), -it.mol, b);
        break;
    }
    // Stops at the first refusal. Items treated before it stay refined; nothing is rolled back.
    if (Refcodes_Error) return;
  }
}

}  // namespace

// Checks the request, turns it into a list of items and hands that to Apply_Items. A
// directive_number from 1 to 8 picks a group of quantities, and 0 means the single one in
// code_name_number. The selector is -1 for the free atoms, 0 for all molecules, or the number of
// one molecule; it governs the molecule part, while atom_number alone decides which atom is
// treated.
void Set_Code_Molcrys(int directive_number, std::string_view directive, int atom_number, int code_name_number,
                      float lower, float upper, float step, int condition, Molecular_Crystal_Type& crystal,
                      int selector) {
  Reset_Refcodes_Error();
  if (atom_number < 1) return Set_Refcodes_Error("Number of atom no defined");
  const std::string dir(strings::Trim_Right(directive));
  const bool fixing = dir == "fix";
  // Any other directive leaves quietly, with the error state just cleared. The comparison is
  // case-sensitive, so the word must arrive in lower case.
  if (!fixing && dir != "var") return;
  if (directive_number < 0 || directive_number > 8) return;
  // A code-name counts only without a group directive. Forcing it to 0 otherwise keeps the range
  // tests on cn below from matching a leftover value.
  const int cn = directive_number == 0 ? code_name_number : 0;
  if (directive_number == 0 && (cn < 0 || cn > 21)) return;
  if (directive_number == 0 && cn == 0) return Set_Refcodes_Error("Option Not defined");

  const int free_atoms = Free_Count(crystal);
  const bool free = atom_number <= free_atoms;
  // The atom of a molecule that the global number names: molecule `mol`, atom `k` (0-based).
  int mol = 0, k = -1;
  if (!free) {
    // Takes off the size of each molecule until the remainder fits. With 3 free atoms and
    // molecules of 4 and 5, number 9 leaves 6, then 2, which is molecule 2 with k = 1. A number
    // beyond the last atom leaves k at -1, and no atom item is made.
    int rest = atom_number - free_atoms;
    for (int m = 1; m <= Molecule_Count(crystal); ++m) {
      const int na = Atoms_Of(crystal.Mol[m - 1]);
      if (na >= rest) {
        mol = m;
        k = rest - 1;
        break;
      }
      rest -= na;
    }
  }
  const bool anisotropic = directive_number == 4 || (cn >= 6 && cn <= 12);
  // An explicit request for anisotropic terms is refused for an atom in a molecule, whereas
  // directive 5 is accepted and simply leaves those terms out.
  if (!free && anisotropic) return Set_Refcodes_Error("Option Not defined");
  const bool molecule_only = directive_number == 6 || directive_number == 7 || (cn >= 13 && cn <= 18);
  if (selector == -1 && molecule_only) return Set_Refcodes_Error("Option Not defined");

  // Atom part.
  std::vector<int> qs;
  switch (directive_number) {
    case 1: qs = {1, 2, 3}; break;
    case 2: qs = {5}; break;
    case 3: qs = {4}; break;
    case 4: qs = {6, 7, 8, 9, 10, 11}; break;
    case 5:
      // Occupancy comes before Biso here, unlike in the code-name numbers, and this order sets the
      // numbers the new parameters get.
      qs = {1, 2, 3, 5, 4};
      if (free) qs.insert(qs.end(), {6, 7, 8, 9, 10, 11});
      break;
    case 0:
      if (cn <= 11) qs = {cn};
      else if (cn == 12) qs = {6, 7, 8, 9, 10, 11};
      break;
    default: break;
  }
  std::vector<Item> items;
  if (free || k >= 0)
    for (int q : qs) items.push_back({free ? Kind::Free_Atom : Kind::Molecule_Atom, q, mol});

  // Molecule part: the molecules of the selector (none for the free atoms, so that "all" on the
  // free atoms stops after their own quantities).
  std::vector<int> mols;
  const bool molecule_part = directive_number == 5 || molecule_only;
  if (molecule_part && selector >= 0) {
    if (selector > Molecule_Count(crystal))
      return Set_Refcodes_Error("No molecule numbered " + std::to_string(selector));
    if (selector == 0)
      for (int m = 1; m <= Molecule_Count(crystal); ++m) mols.push_back(m);
    else mols.push_back(selector);
  }
  auto centre = [&](int m, int c, int form) { items.push_back({Kind::Centre, c, m, form}); };
  auto orientation = [&](int m, int c) { items.push_back({Kind::Orientation, c, m, 0}); };
  if (directive_number == 5) {
    // Freeing everything in all molecules lists all centres before all orientations; otherwise
    // each molecule's centre and orientation stay together. For two molecules the new entries run
    // centre 1, centre 2, orientation 1, orientation 2, so merging the two branches would change
    // parameter numbers.
    if (!fixing && selector == 0) {
      for (int m : mols)
        for (int c = 0; c < 3; ++c) centre(m, c, 0);
      for (int m : mols)
        for (int c = 0; c < 3; ++c) orientation(m, c);
    } else {
      for (int m : mols) {
        for (int c = 0; c < 3; ++c) centre(m, c, 0);
        for (int c = 0; c < 3; ++c) orientation(m, c);
      }
    }
  } else if (directive_number == 6) {
    for (int m : mols)
      for (int c = 0; c < 3; ++c) centre(m, c, 0);
  } else if (directive_number == 7) {
    for (int m : mols)
      for (int c = 0; c < 3; ++c) orientation(m, c);
  } else if (cn >= 13 && cn <= 15) {
    // Only a single component asked for in all molecules gets the short name form. The same
    // component in one chosen molecule is named as under directives 5 and 6.
    for (int m : mols) centre(m, cn - 13, selector == 0 ? 1 : 0);
  } else if (cn >= 16 && cn <= 18) {
    for (int m : mols) orientation(m, cn - 16);
  }

  Apply_Items(items, fixing, atom_number, k, Bounds{lower, upper, step, condition}, crystal);
}

namespace {

// Global numbers of the atoms a selector addresses.
std::vector<int> Selection(const Molecular_Crystal_Type& c, int selector) {
  std::vector<int> atoms;
  const int free_atoms = Free_Count(c);
  if (selector == -1)
    for (int i = 1; i <= free_atoms; ++i) atoms.push_back(i);
  int offset = free_atoms;
  for (int m = 1; m <= Molecule_Count(c); ++m) {
    const int na = Atoms_Of(c.Mol[m - 1]);
    if (selector == 0 || selector == m)
      for (int j = 1; j <= na; ++j) atoms.push_back(offset + j);
    // The offset also grows for molecules that are passed over, which keeps the numbers global.
    // With 3 free atoms and molecules of 4 and 5, selector 2 gives 8 to 12.
    offset += na;
  }
  return atoms;
}

// Global number of the atom labelled `label` among the molecules (the last molecule with a match
// when `only` is 0, molecule `only` otherwise), 0 when none.
int Find_Molecule_Atom(const Molecular_Crystal_Type& c, const std::string& label, int only) {
  int found = 0, offset = Free_Count(c);
  for (int m = 1; m <= Molecule_Count(c); ++m) {
    const Molecule_Type& mol = c.Mol[m - 1];
    const int na = Atoms_Of(mol);
    if (only == 0 || only == m)
      for (int j = 0; j < na; ++j)
        if (Same_Label(label, mol.Atom_Label[j])) {
          found = offset + j + 1;
          // Leaves only the loop over atoms: within a molecule the first match counts, but a later
          // molecule can still replace it.
          break;
        }
    offset += na;
  }
  return found;
}

// The first match wins here, unlike the search over the molecules. Numbers start at 1 so that 0
// can mean that no atom was found.
int Find_Free_Atom(const Molecular_Crystal_Type& c, const std::string& label) {
  for (int i = 0; i < Free_Count(c); ++i)
    if (Same_Label(label, c.Atm[i].Label)) return i + 1;
  return 0;
}

// Molecule and atom (0-based) of a global number above the free atoms; false when none.
bool Locate(Molecular_Crystal_Type& c, int atom, int& mol, int& k) {
  // The reverse of the numbering that Find_Molecule_Atom produces. The molecule comes back 1-based
  // and the atom 0-based, and both are left untouched when the result is false.
  int rest = atom - Free_Count(c);
  if (rest < 1) return false;
  for (int m = 1; m <= Molecule_Count(c); ++m) {
    const int na = Atoms_Of(c.Mol[m - 1]);
    if (na >= rest) {
      mol = m;
      k = rest - 1;
      return true;
    }
    rest -= na;
  }
  return false;
}

// Molecule number written after MOL in a name: -1 without MOL, 0 for MOL alone, -2 when the text
// after MOL is no number.
int Molecule_Number(const std::string& word) {
  const std::string upper = strings::Make_Upper_Case(word);
  const std::size_t p = upper.find("MOL");
  if (p == std::string::npos) return -1;
  // At most two characters after MOL are read, matching the width Molecule_Suffix writes: MOL12
  // gives 12, and so does MOL123. A negative number also ends as -2, so it cannot be mistaken for
  // the -1 that means no MOL.
  const std::string field = std::string(strings::Trim_Blanks(upper.substr(p + 3))).substr(0, 2);
  if (field.empty()) return 0;
  char* end = nullptr;
  const long n = std::strtol(field.c_str(), &end, 10);
  if (end == field.c_str() || n < 0) return -2;
  return static_cast<int>(n);
}

}  // namespace

// A group takes one of three forms: empty, which treats all atoms of the selector without bounds;
// numbers only, which gives them all the same bounds; or labels and code-names, each followed by
// its own numbers. Words are applied one by one, so an error in a later word leaves the earlier
// ones in force.
void Apply_Fix_Vary_Molcrys(int directive_number, std::string_view directive, std::string_view group_in,
                            Molecular_Crystal_Type& crystal, int selector) {
  Reset_Refcodes_Error();
  if (selector > Molecule_Count(crystal)) return Set_Refcodes_Error("No molecule numbered " + std::to_string(selector));
  const std::string group = std::string(strings::Trim_Blanks(group_in));
  auto every_atom = [&](const Bounds& b) {
    // With directives that reach the molecules, each atom's call lists the same centres and
    // orientations again. This does no harm: after the first call they are already coded, or
    // already fixed, and are passed over.
    for (int atom : Selection(crystal, selector)) {
      Set_Code_Molcrys(directive_number, directive, atom, 0, b.lower, b.upper, b.step, b.condition, crystal, selector);
      if (Refcodes_Error) return;  // the first refusal stays visible
    }
  };
  if (group.empty()) return every_atom({});
  std::vector<std::string> words;
  std::vector<bool> number;
  bool any_label = false;
  if (Split_Words(group, words, number, any_label) > Max_Words)
    return Set_Refcodes_Error("More than 30 words in " + group);
  if (!any_label) {
    Bounds b;
    if (!Only_Numbers(group, b)) return Set_Refcodes_Error("Only numbers in " + group);
    return every_atom(b);
  }
  for (std::size_t k = 0; k < words.size(); ++k) {
    // Numbers behind a label have already been collected by Numbers_After for that label.
    if (number[k]) continue;
    const std::string& word = words[k];
    int code_name = 0;
    // The prefix must be known even when a group directive makes the code-name irrelevant. A label
    // that contains an underscore therefore has to be written behind a code-name.
    if (word.find('_') != std::string::npos) {
      code_name = Code_Number(word);
      if (code_name == 0) return Set_Refcodes_Error("Code-name not found for " + word);
    }
    const std::string label = Label_Part(word);
    int atom = 0;
    if (selector == -1) atom = Find_Free_Atom(crystal, label);
    else if (selector >= 0) atom = Find_Molecule_Atom(crystal, label, selector);
    // An atom label is needed even when the code-name selects a centre or an orientation, because
    // Set_Code_Molcrys works from an atom number.
    if (atom == 0) return Set_Refcodes_Error(" Atom label not found for " + group);
    const Bounds b = Numbers_After(words, number, k);
    Set_Code_Molcrys(directive_number, directive, atom, code_name, b.lower, b.upper, b.step, b.condition, crystal,
                     selector);
    if (Refcodes_Error) return;
  }
}

// The first word is the father, which must already be refined. Each later name becomes a follower,
// sharing the father's code with its own factor, and any parameter it had before is deleted.
// Followers are tied in turn, so those before a faulty name stay tied.
void Read_EQUAL_Molcrys(std::string_view text_in, Molecular_Crystal_Type& crystal) {
  Reset_Refcodes_Error();
  const std::string text = std::string(strings::Trim_Blanks(text_in));
  std::vector<std::string> words;
  std::vector<bool> number;
  if (!Split_EQUAL_Line(text, words, number)) return;

  // Free atoms take precedence over atoms of molecules with the same label, and among the
  // molecules the last one with a match is used.
  auto atom_of = [&](const std::string& word) {
    const std::string label = Label_Part(word);
    const int free = Find_Free_Atom(crystal, label);
    return free != 0 ? free : Find_Molecule_Atom(crystal, label, 0);
  };
  const int nmol = Molecule_Count(crystal);
  // The quantity a name selects in atom `atom` or molecule `mol`; nullptr with a message set.
  auto quantity = [&](int q, int atom, int mol, const std::string& word, bool father) -> Quantity {
    if (q <= 12) {
      if (atom <= Free_Count(crystal)) {
        Atom_Type& a = crystal.Atm[atom - 1];
        // Number 12 stands for six components, so it cannot be one quantity and is refused as a
        // father. As a follower it is dealt with in the loop below and does not get here.
        if (q == 12) {
          Set_Refcodes_Error("No refinable parameter was selected for " + word);
          return {};
        }
        return Atom_Quantity(a, q);
      }
      int m = 0, k = -1;
      if (q >= 6 || !Locate(crystal, atom, m, k)) {
        Set_Refcodes_Error("Option no valid");
        return {};
      }
      return Molecule_Atom_Quantity(crystal.Mol[m - 1], k, q);
    }
    if (mol == -1 || mol == -2 || mol > nmol || (father && mol == 0 && nmol == 0)) {
      Set_Refcodes_Error("Option no valid");
      return {};
    }
    if (mol < -2) {
      Set_Refcodes_Error("No refinable parameter was selected for " + word);
      return {};
    }
    // A father written with MOL but no number stands for molecule 1.
    Molecule_Type& m = crystal.Mol[std::max(mol, 1) - 1];
    return q <= 15 ? Centre(m, q - 13) : Orientation(m, q - 16);
  };

  const std::string& father = words[0];
  if (father.find('_') == std::string::npos)
    return Set_Refcodes_Error("The name " + father + " does not fit any known code-name of Quellix ");
  const int fq = Code_Number(father);
  if (fq == 0) return Set_Refcodes_Error("Code-name not found for parameter name: " + father);
  if (fq >= 19) return Set_Refcodes_Error("Code-name not found for parameter name: " + father);
  const int fatom = atom_of(father);
  if (fq <= 12 && fatom == 0) return Set_Refcodes_Error("Incompatible option for parameter name: " + father);
  const Quantity fv = quantity(fq, fatom, Molecule_Number(father), father, true);
  // Must come before the next line, since a refused name returns null pointers.
  if (Refcodes_Error) return;
  if (*fv.code == 0) return Set_Refcodes_Error("No refinable parameter was selected for " + father);

  // The father's code is passed as a pointer and read on demand, because deleting the follower's
  // old parameter can lower it. If the follower holds 3 and the father 7, removing 3 turns the
  // father's code into 6, and a copy taken earlier would point at the wrong entry.
  auto merge = [&](Quantity v, const int* father_code, float factor) {
    detail::Tie_EQUAL_Follower(
        *v.code, *v.multiplier, [&] { return *father_code; }, factor,
        [&](int code) { Delete_Code_Molcrys(code, crystal); });
  };
  for (std::size_t p = 1; p < words.size(); ++p) {
    const std::string& w = words[p];
    if (w.find('_') == std::string::npos) return Set_Refcodes_Error("No Quellix code-name was found for " + w);
    const int q = Code_Number(w);
    if (q == 0 || q >= 19) return Set_Refcodes_Error("Code-name not found for " + w);
    const int atom = atom_of(w);
    if (q <= 12 && atom == 0) return Set_Refcodes_Error("Incompatible option for parameter name: " + w);
    // Without a number after the name the follower takes the father's own multiplier. A number
    // that is given is consumed here, so the next turn starts at a name.
    float factor = *fv.multiplier;
    if (p + 1 < words.size() && number[p + 1]) detail::Is_Number(words[++p], &factor);
    if (q == 12) {
      // Six components one to one with those of the father's atom.
      if (atom > Free_Count(crystal) || fatom < 1 || fatom > Free_Count(crystal))
        return Set_Refcodes_Error("Option no valid");
      Atom_Type& a = crystal.Atm[atom - 1];
      Atom_Type& fa = crystal.Atm[fatom - 1];
      // Each component follows the same component of the father's atom, not the one the father's
      // name selected; all six share one factor.
      for (int c = 6; c <= 11; ++c) merge(Atom_Quantity(a, c), Atom_Quantity(fa, c).code, factor);
      continue;
    }
    const int mol = Molecule_Number(w);
    // For a follower, MOL without a number means this component in all molecules, whereas for the
    // father it means the first one.
    if (q >= 13 && mol == 0) {
      for (int m = 1; m <= nmol; ++m) {
        Molecule_Type& mm = crystal.Mol[m - 1];
        merge(q <= 15 ? Centre(mm, q - 13) : Orientation(mm, q - 16), fv.code, factor);
      }
      continue;
    }
    const Quantity v = quantity(q, atom, mol, w, false);
    if (Refcodes_Error) return;
    merge(v, fv.code, factor);
  }
}

void Read_Refinement_Codes_Molcrys(const structures::File_Lines_Type& lines, int first, int last,
                                   Molecular_Crystal_Type& crystal) {
  Reset_Refcodes_Error();
  // Bound before any instruction is read, so that a deletion made through another model also
  // renumbers the codes set here.
  Bind_Model(crystal);
  int selector = -1;
  detail::Instruction_Readers readers;
  readers.Split = Get_Code_Words;
  // A leading MOL or MOLn word picks the molecules the line speaks of.
  readers.Before_Groups = [&](std::string& rest) {
    // Reset for each call, so a MOL word holds for its own line only; a line without one speaks of
    // the free atoms.
    selector = -1;
    if (strings::Make_Upper_Case(rest.substr(0, 3)) != "MOL") return;
    const std::string word =
        rest.substr(3, rest.find(' ') == std::string::npos ? std::string::npos : rest.find(' ') - 3);
    std::vector<float> v(5);
    std::vector<int> iv(5);
    int n = 0;
    strings::GETNUM(word, v, iv, n);
    // For a line starting "MOL2 xyz" the text between MOL and the blank is "2", giving selector 2.
    // A bare MOL has no number and gives 0, all molecules.
    selector = n == 1 ? iv[0] : 0;
    strings::Cut_First_Word(rest);
  };
  readers.Group = [&](const std::string& dir, std::string& group) {
    const int number = Directive_Number(group);
    // With number 0 the first word is itself a label or code-name and has to stay in the group.
    if (number > 0) strings::Cut_First_Word(group);
    Apply_Fix_Vary_Molcrys(number, dir, group, crystal, selector);
    return true;
  };
  readers.Keywords = {"equa"};
  // The selector plays no part in EQUAL lines; there the molecule is written inside each name.
  readers.Keyword_Line = [&](const std::string&, const std::string& rest) { Read_EQUAL_Molcrys(rest, crystal); };
  detail::Read_Instruction_Lines(lines, first, last, readers);
}

// ================================================================================================
// Single molecules
// ================================================================================================

void Delete_Code_Molecule(int n, Molecule_Type& molecule) {
  // Works in the same order as Delete_Code_Molcrys, with the molecule as the holder that is not
  // renumbered a second time.
  if (Renumber_Codes(n, molecule)) Remove_Parameter_From_Models(n, &molecule);
}

// The counterpart of Set_Code_Molcrys for one molecule. Atom numbers are local, from 1 to the atom
// count, and the space group is passed in because it is needed to constrain fractional
// coordinates. Centre and orientation requests also need a valid atom number, although the atom
// has no influence on them.
void Set_Code_Molecule(int directive_number, std::string_view directive, int atom_number, int code_name_number,
                       float lower, float upper, float step, int condition, Molecule_Type& m,
                       const spacegroups::Spg_Type& spg) {
  Reset_Refcodes_Error();
  if (atom_number <= 0) return;
  const std::string dir = std::string(strings::Trim_Blanks(directive));
  const bool fixing = dir == "fix";
  if (!fixing && dir != "var") return;
  if (directive_number < 0 || directive_number > 8) return;
  const int cn = directive_number == 0 ? code_name_number : 0;
  if (directive_number == 0 && (cn < 0 || cn > 21)) return;
  if (directive_number == 4 || (directive_number == 0 && (cn == 0 || (cn >= 6 && cn <= 12))))
    return Set_Refcodes_Error("Option not defined");
  if (atom_number > Atoms_Of(m)) return Set_Refcodes_Error("Number of atom no defined");
  const std::size_t k = atom_number - 1;

  // (kind, component or quantity, name suffix, condition kept)
  struct Pick {
    Kind kind;
    int q;
    const char* suffix;
    // False for orientation angles reached through directive 5 or a code-name from 16 to 18: these
    // are entered with condition 0 whatever the caller gave. Directive 7 passes the condition on.
    bool keeps_condition;
  };
  std::vector<Pick> picks;
  auto atom_q = [&](std::initializer_list<int> qs) {
    for (int q : qs) picks.push_back({Kind::Molecule_Atom, q, "", true});
  };
  switch (directive_number) {
    case 1: atom_q({1, 2, 3}); break;
    case 2: atom_q({5}); break;
    case 3: atom_q({4}); break;
    case 5:
      atom_q({1, 2, 3, 5, 4});
      // A centre freed here gets a different parameter name from one freed by directive 6 or by
      // its code-name, so the name depends on the instruction that came first.
      for (int c = 0; c < 3; ++c) picks.push_back({Kind::Centre, c, "entre_Mol", true});
      for (int c = 0; c < 3; ++c) picks.push_back({Kind::Orientation, c, "Orient_Mol", false});
      break;
    case 6:
      for (int c = 0; c < 3; ++c) picks.push_back({Kind::Centre, c, "Mol", true});
      break;
    case 7:
      for (int c = 0; c < 3; ++c) picks.push_back({Kind::Orientation, c, "Mol", true});
      break;
    case 0:
      if (cn <= 5) atom_q({cn});
      else if (cn <= 15) picks.push_back({Kind::Centre, cn - 13, "Mol", true});
      else if (cn <= 18) picks.push_back({Kind::Orientation, cn - 16, "Mol", false});
      break;
    default: break;
  }
  for (const Pick& p : picks) {
    Quantity v = p.kind == Kind::Molecule_Atom ? Molecule_Atom_Quantity(m, k, p.q)
                 : p.kind == Kind::Centre      ? Centre(m, p.q)
                                               : Orientation(m, p.q);
    if (fixing) {
      // As in Apply_Items, the code is read again for each pick because the previous deletion may
      // have lowered it.
      if (*v.code != 0) Delete_Code_Molecule(*v.code, m);
      continue;
    }
    if (*v.code != 0) continue;
    const Bounds b{lower, upper, step, p.keeps_condition ? condition : 0};
    if (p.kind == Kind::Molecule_Atom) {
      const std::string name = Code_Name(p.q) + std::string(strings::Trim_Blanks(m.Atom_Label[k]));
      if (p.q <= 3 && Fractional(m))
        Coordinate(m.Atom_Coord[k], m.Atom_Coord_Code[k], m.Atom_Coord_Mult[k], p.q - 1, name, atom_number, b, spg);
      else Plain(v, name, atom_number, b);
    } else {
      // Owner 0 marks a parameter that belongs to the molecule itself and not to one of its atoms;
      // there is no molecule number to record here.
      Plain(v, Code_Name(p.kind == Kind::Centre ? 13 + p.q : 16 + p.q) + p.suffix, 0, b);
    }
    if (Refcodes_Error) return;
  }
}

// Reads a group in the same three forms as Apply_Fix_Vary_Molcrys, but without a selector: an
// empty or purely numeric group covers all atoms of the molecule.
void Apply_Fix_Vary_Molecule(int directive_number, std::string_view directive, std::string_view group_in,
                             Molecule_Type& m, const spacegroups::Spg_Type& spg) {
  Reset_Refcodes_Error();
  const std::string group = std::string(strings::Trim_Blanks(group_in));
  auto every_atom = [&](const Bounds& b) {
    for (int i = 1; i <= Atoms_Of(m); ++i) {
      Set_Code_Molecule(directive_number, directive, i, 0, b.lower, b.upper, b.step, b.condition, m, spg);
      if (Refcodes_Error) return;
    }
  };
  if (group.empty()) return every_atom({});
  std::vector<std::string> words;
  std::vector<bool> number;
  bool any_label = false;
  if (Split_Words(group, words, number, any_label) > Max_Words)
    return Set_Refcodes_Error("More than 30 words in " + group);
  if (!any_label) {
    Bounds b;
    if (!Only_Numbers(group, b)) return Set_Refcodes_Error("Only numbers in " + group);
    return every_atom(b);
  }
  for (std::size_t k = 0; k < words.size(); ++k) {
    if (number[k]) continue;
    const std::string& word = words[k];
    int code_name = 0;
    if (word.find('_') != std::string::npos) {
      code_name = Code_Number(word);
      if (code_name == 0) return Set_Refcodes_Error("Code-name not found for " + word);
    }
    int atom = 0;
    // The test on atom ends the loop at the first matching label, so of two atoms with the same
    // label the earlier one is treated.
    for (int i = 0; i < Atoms_Of(m) && atom == 0; ++i)
      if (Same_Label(Label_Part(word), m.Atom_Label[i])) atom = i + 1;
    if (atom == 0) return Set_Refcodes_Error(" Atom label not found for " + group);
    const Bounds b = Numbers_After(words, number, k);
    Set_Code_Molecule(directive_number, directive, atom, code_name, b.lower, b.upper, b.step, b.condition, m, spg);
    if (Refcodes_Error) return;
  }
}

// Works like Read_EQUAL_Molcrys with one molecule to choose from. For a centre or an orientation
// only the code-name matters, and the text behind the underscore is not examined.
void Read_EQUAL_Molecule(std::string_view text_in, Molecule_Type& m) {
  Reset_Refcodes_Error();
  const std::string text = std::string(strings::Trim_Blanks(text_in));
  std::vector<std::string> words;
  std::vector<bool> number;
  if (!Split_EQUAL_Line(text, words, number)) return;
  auto atom_of = [&](const std::string& word) {
    for (int i = 0; i < Atoms_Of(m); ++i)
      if (Same_Label(Label_Part(word), m.Atom_Label[i])) return i + 1;
    return 0;
  };
  // Has no error path of its own. Callers must first refuse numbers 6 to 12, and an atom of 0 for
  // numbers up to 5, which would otherwise index before the first atom.
  auto quantity = [&](int q, int atom) {
    if (q <= 5) return Molecule_Atom_Quantity(m, atom - 1, q);
    return q <= 15 ? Centre(m, q - 13) : Orientation(m, q - 16);
  };
  const std::string& father = words[0];
  if (father.find('_') == std::string::npos)
    return Set_Refcodes_Error("The name " + father + " does not fit any known code-name of Quellix ");
  const int fq = Code_Number(father);
  if (fq == 0 || fq >= 19) return Set_Refcodes_Error("Code-name not found for parameter name: " + father);
  const int fatom = atom_of(father);
  if (fq <= 5 && fatom == 0) return Set_Refcodes_Error("Incompatible relation: " + father);
  if (fq >= 6 && fq <= 12) return Set_Refcodes_Error("Incompatible Code-name for parameter name: " + father);
  const Quantity fv = quantity(fq, fatom);
  if (*fv.code == 0) return Set_Refcodes_Error("No refinable parameter was selected for " + father);
  for (std::size_t p = 1; p < words.size(); ++p) {
    const std::string& w = words[p];
    if (w.find('_') == std::string::npos) return Set_Refcodes_Error("No Quellix code-name was found for " + w);
    const int q = Code_Number(w);
    if (q == 0 || q >= 19) return Set_Refcodes_Error("Code-name not found for " + w);
    float factor = *fv.multiplier;
    if (p + 1 < words.size() && number[p + 1]) detail::Is_Number(words[p + 1], &factor);
    const bool factor_given = p + 1 < words.size() && number[p + 1];
    const int atom = atom_of(w);
    if (q <= 5 && atom == 0) return Set_Refcodes_Error("Incompatible relation: " + w);
    if (q >= 6 && q <= 12) return Set_Refcodes_Error("Incompatible Code-name for " + w);
    // Steps over the factor only after the name has passed its checks, so that the next turn
    // starts at a name.
    if (factor_given) ++p;
    Quantity v = quantity(q, atom);
    // The father's code is fetched through a function for the same reason as in
    // Read_EQUAL_Molcrys: deleting the follower's old parameter may have lowered it.
    detail::Tie_EQUAL_Follower(
        *v.code, *v.multiplier, [&] { return *fv.code; }, factor, [&](int code) { Delete_Code_Molecule(code, m); });
  }
}

void Read_Refinement_Codes_Molecule(const structures::File_Lines_Type& lines, int first, int last,
                                    Molecule_Type& molecule, const spacegroups::Spg_Type& spg) {
  Reset_Refcodes_Error();
  // Binding comes first, so the codes set by the lines below are renumbered when another model's
  // parameter is deleted.
  Bind_Model(molecule);
  detail::Instruction_Readers readers;
  readers.Split = Get_Code_Words;
  readers.Group = [&](const std::string& dir, std::string& group) {
    // bani reaches Set_Code_Molecule, which refuses it: a molecule has no anisotropic terms.
    const int number = Directive_Number(group);
    if (number > 0) strings::Cut_First_Word(group);
    Apply_Fix_Vary_Molecule(number, dir, group, molecule, spg);
    return true;
  };
  readers.Keywords = {"equa"};
  readers.Keyword_Line = [&](const std::string&, const std::string& rest) { Read_EQUAL_Molecule(rest, molecule); };
  detail::Read_Instruction_Lines(lines, first, last, readers);
}

}  // namespace quellix::refinement_codes
