// Scattering data of the chemical species of every phase in every pattern.
#include "setup/scattering_coefficients.h"

#include <array>
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "scattering/anomalous_table.h"
#include "scattering/element_table.h"
#include "scattering/magnetic_form_tables.h"
#include "scattering/xray_form_table.h"
#include "base/setup_output.h"
#include "base/setup_state.h"
#include "base/screen_messages.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

namespace qsc = quellix::scattering;
using quellix::strings::Fit_Text;
using quellix::strings::Make_Lower_Case;
using quellix::strings::Make_Upper_Case;
using quellix::strings::Trim_Right;

// The order is part of the meaning, since Object_Keyword_Number returns the place counted from 1.
// Places 1 to 8 (SPHS to ANOM) are the objects Xray_Species accepts, MPOL is 9, and 10 to 15 (DIPO
// to MULT) are those Magnetic_Species leaves to the atom's own model. Moving or inserting a
// keyword shifts these limits.
constexpr std::array<std::string_view, 15> Object_Keywords = {"SPHS", "PARA", "ELLI", "CYLI", "SASH",
                                                              "TORE", "SPHE", "ANOM", "MPOL", "DIPO",
                                                              "QUAD", "HXAP", "OCTU", "DISP", "MULT"};

// A 4-character key: the text left-adjusted, cut or padded.
std::string Key4(std::string_view text) { return Fit_Text(std::string(quellix::strings::Trim_Left(text)), 4); }

// Trailing blanks do not count but letter case does: "FE" equals "FE  " and differs from "fe".
// Keys must be brought to one case before a search.
bool Same_Name(std::string_view a, std::string_view b) { return Trim_Right(a) == Trim_Right(b); }

// Characters 2 and 3 of a magnetic ion label, then two blanks, a digit in second place blanked:
// "mfe3" gives "fe  ", "mv3 " gives "v   ".
std::string Ion_Key(const std::string& key) {
  // The min keeps substr within range for an empty key, which then gives four blanks.
  std::string k = Fit_Text(key.substr(std::min<std::size_t>(1, key.size())), 2) + "  ";
  if (std::isdigit(static_cast<unsigned char>(k[1]))) k[1] = ' ';
  return k;
}

// A view of one pattern's species list, which lives in the setup state. What Add enters stays
// there for the following phases, so a species shared by phases is stored once.
struct Species_Search {
  int pattern;
  Species_List_Type& list;

  // The place (1-based) of a species named key, 0 when the list has none.
  int Find(std::string_view key) const {
    for (int i = 1; i <= list.N; ++i)
      if (Same_Name(list.Species[i].Name, key)) return i;
    return 0;
  }
  // A new species at the end of the list; more than the list holds stops the run.
  Species_Type& Add() {
    // The test comes before the count goes up, so the list can be filled to exactly Max_Species.
    if (list.N >= Max_Species) {
      Write_Screen_Message(
          quellix::system::Write_Format("(a,i2)", " => Maximum number of chemical species: ", Max_Species));
      Stop_Setup(" Too many chemical species");
    }
    // The new species sits at place N, which is why callers read list.N right after Add to get an
    // atom's index. The slot is cleared because resetting N for a new run of phases leaves old
    // values in it.
    ++list.N;
    Species_Type& s = list.Species[list.N];
    s = Species_Type{};
    return s;
  }
};

// The X-ray coefficients a1 b1 ... c, f(0), Z of a table entry into a species record (1..11).
void Fill_Xray_Record(const qsc::Xray_Form_Factor_Type& e, quellix::Slots<float, 60>& c) {
  // At zero angle each exponential is 1, so f(0) is c plus the four a: 2, 1, 1, 1 and c = 0.5 give
  // 5.5. The a go to places 1, 3, 5, 7 and the b to 2, 4, 6, 8.
  float f0 = e.c;
  for (int i = 0; i < 4; ++i) {
    c[1 + 2 * i] = e.a[i];
    c[2 + 2 * i] = e.b[i];
    f0 += e.a[i];
  }
  c[9] = e.c;
  c[10] = f0;
  c[11] = static_cast<float>(e.Z);
}

// f' and f'' of atomic number z at the anode (1..5), 0 without an anode.
void Anomalous_Terms(int z, int anode, float& fp, float& fpp) {
  // Both terms are zeroed first, so an anode outside 1..5 leaves defined values. The table look-up
  // counts anodes from 0, hence the minus one.
  fp = fpp = 0.0f;
  if (anode >= 1 && anode <= 5) qsc::Get_Anomalous_Terms(z, anode - 1, fp, fpp);
}

// Eleven coefficients and the two anomalous terms make the 13 numbers of the format.
void List_Xray_Species(std::string_view name, const Species_Type& s) {
  std::vector<float> values;
  for (int i = 1; i <= 11; ++i) values.push_back(s.Coeff[i]);
  values.push_back(s.Fp);
  values.push_back(s.Fpp);
  List_Line("(1x,a,1x,13f9.4)", Make_Upper_Case(Fit_Text(name, 4)), values);
}

// Callers rely on this not returning: Magnetic_Species uses its record number as a table index
// right after the call that rules out a negative one.
[[noreturn]] void Not_Found(std::string_view species, bool length) {
  std::string line = length ? " => Scattering length NOT FOUND for *" : " => Scattering coefficients NOT FOUND for * ";
  line.append(species).append(" *");
  List_Line("(a)", Trim_Right(line));
  Write_Screen_Message(Trim_Right(line));
  Stop_Setup(length ? " Some scattering length NOT FOUND" : " Some scattering coefficients NOT FOUND");
}

// The user's sets are the first places of the list: their names and values as given.
void Enter_User_Sets(int pattern, int user_sets, Species_List_Type& list) {
  // This runs for every phase, rewriting places 1..n with the same sets. Nothing the searches
  // added behind them is touched.
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const int n = std::min(user_sets, Max_Species);
  for (int j = 1; j <= n; ++j) {
    const std::size_t e = j;
    Species_Type& s = list.Species[e];
    s = Species_Type{};
    s.Name = Fit_Text(pat.Sc_Name[e], 4);
    s.Fp = pat.Sc_Value1[e];
    s.Fpp = pat.Sc_Value2[e];
    // The sum starts from c in place 9 and adds the a in places 1, 3, 5, 7, giving f(0) as in
    // Fill_Xray_Record.
    float f0 = pat.Sc_Coeff[e][9];
    for (int i = 1; i <= 9; ++i) s.Coeff[i] = pat.Sc_Coeff[e][i];
    for (int i = 1; i <= 7; i += 2) f0 += pat.Sc_Coeff[e][i];
    s.Coeff[10] = f0;
    // The atomic number of a set named after a table species; a neutral atom otherwise.
    const int entry = qsc::Find_Xray_Form_Factor(Fit_Text(Make_Lower_Case(pat.Sc_Name[e]), 4));
    // For a neutral atom f(0) equals the number of electrons, so a set with an unknown name and
    // f(0) = 26 is given Z = 26.
    s.Coeff[11] = entry >= 0 ? static_cast<float>(qsc::Xray_Form_Table[entry].Z) : f0;
  }
  // N is raised but never lowered. With 2 user sets and 5 species after the first phase, the
  // second phase keeps N at 5, where setting it to 2 would drop three species that atoms already
  // point to.
  if (list.N < n) list.N = n;
}

// Each atom is tried in turn against the species list, the X-ray table and the object keywords,
// and the run stops if none fits. The atom's index is the place in the list, positive for an
// ordinary species and negative for an object.
void Xray_Species(int pattern, int phase, int offset, int atoms, int anode, bool electrons, Species_Search& search) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const bool magnetic =
      std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic || std::abs(ph.Jbt) == Jbt_Modulated || ph.Magnetic.Shubnikov_Input;
  List_Line("(/,a,/)", " => X-ray scattering coeff. (A1, B1, A2,...C, f(0), Z, Dfp,Dfpp)");
  if (electrons) {
    List_Line(
        "(a)",
        "    These coefficients are used together with the Mott-Bethe formula { fe(s) = 0.023934 * (Z-fx(s))/s^2 } ");
    List_Line("(a)", "    for calculating Electron Diffraction Scattering Factors.");
    List_Line(
        "(a,/)",
        "    The coefficients {a(i), b(i)} below correspond to the calculation of fx(s)= Sum{a(i)exp(-b(i)*s^2)}+c  ");
  }
  for (int i = 1; i <= atoms; ++i) {
    const int atom = offset + i;
    const PCR_Atom_Type& a = PCR_Atoms[atom];
    std::string key = Key4(Make_Lower_Case(a.Typ));
    // Atoms of type 1 or 3 in such a phase carry a magnetic ion label. Ion_Key reduces it to the
    // element, so "mfe3" is looked up as "fe".
    if (magnetic && (a.N_t == 1 || a.N_t == 3)) key = Ion_Key(key);
    // A reference into the stored table, so assigning to index below records the result for this
    // atom and pattern.
    int& index = Species_Of_Atom(atom, pattern);
    // A species met before, or supplied by the user, is reused and not listed again. Find returns
    // 0 for no match, which the condition takes as false.
    if (const int place = search.Find(key)) {
      index = place;
      continue;
    }
    const int entry = qsc::Find_Xray_Form_Factor(key);
    if (entry >= 0) {
      const auto& e = qsc::Xray_Form_Table[entry];
      Species_Type& s = search.Add();
      s.Name = e.Label;
      Fill_Xray_Record(e, s.Coeff);
      // Electron runs skip the anode terms, and both stay as the cleared record left them.
      if (!electrons) Anomalous_Terms(e.Z, anode, s.Fp, s.Fpp);
      index = search.list.N;
      List_Xray_Species(s.Name, s);
      continue;
    }
    const int object = Object_Keyword_Number(Trim_Right(a.Typ));
    if (object >= 1 && object <= 8) {
      ++Setup_State.Object_Atoms[phase];
      // An object takes its chemical species from the first two characters of the atom's name:
      // "Fe1" gives "fe  ".
      const std::string associated =
          Fit_Text(Make_Lower_Case(a.Atom.substr(0, std::min<std::size_t>(2, a.Atom.size()))), 2) + "  ";
      List_Line("(1x,a,1x,a)", Fit_Text(a.Typ, 4), "  Form-factor of an user-supplied object");
      int place = search.Find(associated);
      if (place == 0) {
        Species_Type& s = search.Add();
        s.Name = associated;
        // These values stand when the table does not know the name. Otherwise the branch below
        // replaces them, with zeros for electrons or with the anode's terms.
        s.Fp = 1.0f;
        s.Fpp = 0.0f;
        const int table = qsc::Find_Xray_Form_Factor(associated);
        if (table >= 0) {
          const auto& e = qsc::Xray_Form_Table[table];
          s.Name = e.Label;
          Fill_Xray_Record(e, s.Coeff);
          if (electrons) s.Fp = s.Fpp = 0.0f;
          else Anomalous_Terms(e.Z, anode, s.Fp, s.Fpp);
        }
        place = search.list.N;
      }
      // The minus sign marks the atom as an object, and its magnitude is still the species place.
      // Places start at 1, so the two kinds cannot be confused.
      index = -place;
      const Species_Type& s = search.list.Species[place];
      // f(0) is nonzero when coefficients were found, so an object without a table species gets no
      // coefficient line.
      if (s.Coeff[10] != 0.0f) {
        List_Line("(a)", " => X-ray chemical Species form-factor associated to the object:");
        List_Xray_Species(associated, s);
      }
      continue;
    }
    Not_Found(Fit_Text(a.Typ, 4), false);
  }
}

// The first element of the table whose symbol equals the first two characters of the key
// upper-cased; -1 when none does.
// The element row of a species key: its element part as the library's symbol look-up takes it
// (a digit, sign or point in second place is no letter of the symbol: "O-2" is oxygen).
int Element_Of(std::string_view key) {
  // The table has to be loaded before the symbol look-up and the loop over its rows.
  qsc::Load_Element_Table();
  std::string element;
  qsc::Lookup_Element_Symbol(key, element);
  // A one-letter symbol is padded to two characters to match the table's form: "O-2" is compared
  // as "O ". Without a match the result is -1, as row 0 is a valid answer.
  const std::string symbol = Make_Upper_Case(Fit_Text(element, 2));
  for (std::size_t r = 0; r < qsc::Element_Table.size(); ++r)
    if (qsc::Element_Table[r].Symbol == symbol) return static_cast<int>(r);
  return -1;
}

void Neutron_Species(int pattern, int phase, int offset, int atoms, Species_Search& search) {
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  // This must stay in step with the test at the end of Set_Scattering_Coefficients, which decides
  // whether magnetic form factors follow. Jbt_Modes counts here with its minus sign alone.
  const bool magnetic =
      std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic || std::abs(ph.Jbt) == Jbt_Modulated || ph.Jbt == -Jbt_Modes;
  List_Line("(a,/)", " => Scattering lengths:");
  for (int i = 1; i <= atoms; ++i) {
    const int atom = offset + i;
    const PCR_Atom_Type& a = PCR_Atoms[atom];
    // The key keeps the case in which the atom's type was written, unlike the lower-case keys of
    // Xray_Species.
    std::string key = Key4(a.Typ);
    if (magnetic && (a.N_t == 1 || a.N_t == 3)) key = Ion_Key(key);
    int& index = Species_Of_Atom(atom, pattern);
    if (const int place = search.Find(key)) {
      index = place;
      continue;
    }
    const int element = Element_Of(key);
    if (element >= 0) {
      Species_Type& s = search.Add();
      s.Name = key;
      // For neutrons Fp holds the scattering length, and the form-factor coefficients are not
      // filled.
      s.Fp = qsc::Element_Table[element].Scattering_Length;
      index = search.list.N;
      List_Line("(1x,a,1x,f8.4)", key, s.Fp);
      continue;
    }
    const int object = Object_Keyword_Number(Trim_Right(a.Typ));
    // Each of the 15 keywords is accepted here, and numbers above 8 change just the wording of the
    // listing.
    if (object >= 1) {
      ++Setup_State.Object_Atoms[phase];
      std::string associated = Fit_Text(a.Atom.substr(0, std::min<std::size_t>(2, a.Atom.size())), 2) + "  ";
      // A digit in second place belongs to the atom's number, not its element: "O1" becomes "O
      // ", and "Fe1" becomes "FE  ".
      if (std::isdigit(static_cast<unsigned char>(associated[1]))) associated[1] = ' ';
      associated = Make_Upper_Case(associated);
      int place = search.Find(associated);
      if (place == 0) {
        Species_Type& s = search.Add();
        const int e = Element_Of(associated);
        // An unknown element does not stop the run here: the object is entered under its two
        // characters with length 0, and the length line below is left out.
        s.Name = e >= 0 ? qsc::Element_Table[e].Symbol : associated.substr(0, 2);
        s.Fp = e >= 0 ? qsc::Element_Table[e].Scattering_Length : 0.0f;
        place = search.list.N;
      }
      index = -place;
      List_Line("(1x,a,3x,a,1x,a)", Fit_Text(a.Atom, 6), Fit_Text(a.Typ, 4),
                object <= 8 ? "  Form-factor of an user-supplied object"
                            : "  User-supplied Refinable Magnetic Form-factor  ");
      const Species_Type& s = search.list.Species[place];
      if (s.Fp != 0.0f)
        List_Line(
            "(a,a,1x,f9.4)",
            object <= 8 ? " => Fermi length of the Chemical Species of the object: " : " => Associated Fermi length: ",
            associated, s.Fp);
      continue;
    }
    Not_Found(key, true);
  }
}

// The seven-number sets lie one after another: <j0> in places 1 to 7, <j2> in 8 to 14, <j4> in 15
// to 21, <j6> in 22 to 28. Ordinary magnetic atoms need the first set, and MPOL asks for the rest.
void Fill_Magnetic_Record(int j0, Species_Type& s, bool all_functions) {
  auto copy = [&](const qsc::Magnetic_Form_Factor_Type& r, int first) {
    for (int k = 0; k < 7; ++k) s.Coeff[first + k] = r.Coeff[k];
  };
  copy(qsc::Magnetic_J0_Table[j0], 1);
  // Stored counting from 1, so table row 0 becomes 1.
  s.J0_Entry = j0 + 1;
  if (!all_functions) return;
  // One record number serves both the <j2> and the <j4> table, so their rows must stay in the same
  // order. With no record, places 8 to 21 remain as Add left them.
  const int j2 = qsc::Magnetic_J2_Record(j0);
  if (j2 >= 0) {
    copy(qsc::Magnetic_J2_Table[j2], 8);
    copy(qsc::Magnetic_J4_Table[j2], 15);
  }
  const int j6 = qsc::Magnetic_J6_Record(j0);
  if (j6 >= 0) copy(qsc::Magnetic_J6_Table[j6], 22);
}

void Magnetic_Species(int pattern, int phase, int offset, int atoms, Species_Search& search) {
  List_Line("(/,a,/)", " => Magnetic form-factor coeff. (A,a,B,b,C,c,D)");
  for (int i = 1; i <= atoms; ++i) {
    const int atom = offset + i;
    const PCR_Atom_Type& a = PCR_Atoms[atom];
    const std::string key = Fit_Text(a.Typ, 4);
    // Magnetic places are kept apart from the nuclear ones, so a phase that runs Neutron_Species
    // first keeps both for each atom.
    int& index = Mag_Species_Of_Atom(atom, pattern);
    if (const int place = search.Find(key)) {
      index = place;
      continue;
    }
    const int j0 = qsc::Find_Magnetic_Form_Factor(key);
    if (j0 >= 0) {
      Species_Type& s = search.Add();
      s.Name = qsc::Magnetic_J0_Table[j0].Label;
      Fill_Magnetic_Record(j0, s, false);
      index = search.list.N;
      // The second pointer is one past the end, so this copies places 1 to 7.
      List_Line("(1x,a,1x,7f9.4)", s.Name, std::vector<float>(&s.Coeff[1], &s.Coeff[8]));
      continue;
    }
    // The key of the ion named by the label: "M" and its first three characters, or its first
    // two and a blank when the second is a digit.
    const std::string label = Fit_Text(a.Atom, 6);
    std::string magnetic_key("M");
    if (std::isdigit(static_cast<unsigned char>(label[1]))) magnetic_key.append(label, 0, 2).append(" ");
    else magnetic_key.append(label, 0, 3);
    magnetic_key = Make_Upper_Case(magnetic_key);
    const std::string field(Trim_Right(a.Typ));
    // MPOL is handled by name before the keyword number is asked for, because it needs tabulated
    // functions while keywords from 10 up do not.
    if (field == "MPOL") {
      ++Setup_State.Object_Atoms[phase];
      if (const int place = search.Find(magnetic_key)) {
        index = -place;
        const Species_Type& s = search.list.Species[place];
        List_Line("(a)", " => Spin component of the magnetic moment <j0> :");
        List_Line("(1x,a,1x,11f9.4)", s.Name, std::vector<float>(&s.Coeff[1], &s.Coeff[8]));
        continue;
      }
      const int record = qsc::Find_Magnetic_Form_Factor(magnetic_key);
      if (record < 0) Not_Found(key, false);
      Species_Type& s = search.Add();
      s.Name = qsc::Magnetic_J0_Table[record].Label;
      Fill_Magnetic_Record(record, s, true);
      index = -search.list.N;
      List_Line("(1x,a,1x,a)", "MPOL", "  Magnetic Form-factor of an user-supplied object");
      static constexpr std::array<std::string_view, 4> names = {"<j0>: ", "<j2>: ", "<j4>: ", "<j6>: "};
      const bool has_j2 = qsc::Magnetic_J2_Record(record) >= 0, has_j6 = qsc::Magnetic_J6_Record(record) >= 0;
      for (int f = 0; f < 4; ++f) {
        // The <j2> flag also governs <j4>, since both come from the same record number. For f = 3
        // the slice is places 22 to 28.
        if ((f == 1 || f == 2) && !has_j2) continue;
        if (f == 3 && !has_j6) continue;
        List_Line("(1x,a,1x,a,7f9.4)", s.Name, names[f], std::vector<float>(&s.Coeff[1 + 7 * f], &s.Coeff[8 + 7 * f]));
      }
      continue;
    }
    const int object = Object_Keyword_Number(field);
    // These atoms are counted but get no species, and their index is left unchanged. Keywords 1 to
    // 8 have no magnetic form factor and go on to the stop below.
    if (object >= 10) {
      // The form factor comes from the atom's own model.
      ++Setup_State.Object_Atoms[phase];
      continue;
    }
    Not_Found(key, false);
  }
}

}  // namespace

// The comparison is exact and in capitals, so "sphs" gives 0, the answer for a type that is no
// object.
int Object_Keyword_Number(std::string_view species) {
  const std::string_view s = Trim_Right(species);
  for (std::size_t k = 0; k < Object_Keywords.size(); ++k)
    if (s == Object_Keywords[k]) return static_cast<int>(k) + 1;
  return 0;
}

// Call it for the phases of a pattern in order, starting with 1: phase 1 empties the pattern's
// list, and later phases add to it. Skipping phase 1 would leave species from an earlier setup in
// place.
void Set_Scattering_Coefficients(int pattern, int phase, int atoms, int user_sets, int anode, int radiation) {
  Species_List_Type& list = Setup_State.Species_Lists[pattern];
  if (phase == 1) list.N = 0;
  List_Line("(a,/)", " => Scattering coefficients from internal table");
  // The user's sets go in before the search, and each species routine looks in the list before its
  // table. A user set therefore takes the place of the table entry of the same name.
  Enter_User_Sets(pattern, user_sets, list);
  Species_Search search{pattern, list};
  const int offset = Atom_Offset(phase);
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  // Radiation 1 and 3 take the scattering-length and magnetic path below. Any other value uses
  // X-ray coefficients, and 4 marks them as the basis for electron scattering.
  if (radiation != 1 && radiation != 3) {
    Xray_Species(pattern, phase, offset, atoms, anode, radiation == 4, search);
    return;
  }
  const int jbt = std::abs(ph.Jbt);
  // A purely magnetic phase needs no scattering lengths, so it returns before Neutron_Species.
  if (jbt == Jbt_Magnetic || jbt == Jbt_Conical) {
    Magnetic_Species(pattern, phase, offset, atoms, search);
    return;
  }
  Neutron_Species(pattern, phase, offset, atoms, search);
  // Such phases get both kinds in one list, where the "M" in front of magnetic labels keeps "MFE3"
  // apart from "FE".
  if (jbt == Jbt_Nuclear_Magnetic || jbt == Jbt_Modulated || ph.Jbt == -Jbt_Modes)
    Magnetic_Species(pattern, phase, offset, atoms, search);
}

// Fills the nine coefficients of a user set that was given by name. f(0) and Z are not set here
// but derived in Enter_User_Sets, so this has to run before Set_Scattering_Coefficients for the
// pattern.
void Set_Xray_Coefficients_By_Name(int set, int pattern) {
  PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const std::size_t e = set;
  // The name is stored back in lower case, the case of the keys in Xray_Species, so the set is
  // found once Enter_User_Sets has copied it to the list.
  pat.Sc_Name[e] = Make_Lower_Case(pat.Sc_Name[e]);
  const int entry = qsc::Find_Xray_Form_Factor(Fit_Text(pat.Sc_Name[e], 4));
  if (entry < 0) Not_Found(Fit_Text(pat.Sc_Name[e], 4), false);
  const auto& t = qsc::Xray_Form_Table[entry];
  auto& c = pat.Sc_Coeff[e];
  for (int i = 0; i < 4; ++i) {
    c[1 + 2 * i] = t.a[i];
    c[2 + 2 * i] = t.b[i];
  }
  c[9] = t.c;
}

}  // namespace tarnvale
