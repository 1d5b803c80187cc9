// Listings of refinable parameters and relations.
#include "refinement_codes/listings.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "refinement_codes/code_names.h"
#include "refinement_codes/parameter_list.h"
#include "refinement_codes/restraints.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace quellix::refinement_codes {

namespace {

using system::Write_Format_To_Unit;

// The arguments must follow this order: entry name, parameter number, parameter name, then four
// reals (value, lower bound, upper bound, step), condition, multiplier and owner. The t columns
// line up with the header texts written above the rows, so the two have to be changed together.
constexpr const char* Parameter_Row = "(t5,a,t16,i3,t27,a,t33,4(tr6,f8.4),tr8,i2,tr6,f8.3,i9)";
// Takes the running row number, the name of the tied entry, the name of the parameter it follows
// and the entry's multiplier.
constexpr const char* Relation_Row = "(t10,i3,t21,a,t31,a,t39,f8.4)";

// Code-name numbers of the eleven quantities in the order the parameter rows list them:
// x, y, z, occupancy, Biso, beta11 ... beta23.
constexpr std::array<int, 11> Row_Order = {1, 2, 3, 5, 4, 6, 7, 8, 9, 10, 11};

// q is a code-name number from 1 to 11 and must stay in that range, because the last return
// indexes with whatever is left. Number 4 is Biso and 5 is occupancy; q = 9 reads U_Code[3].
int Code_Of(const atoms::Atom_Type& a, int q) {
  if (q <= 3) return a.X_Code[q - 1];
  if (q == 4) return a.Biso_Code;
  if (q == 5) return a.Occ_Code;
  return a.U_Code[q - 6];
}

// The mapping from q has to stay the same as in Code_Of, or a row would show the multiplier of one
// quantity beside the code of another.
float Multiplier_Of(const atoms::Atom_Type& a, int q) {
  if (q <= 3) return a.X_Multiplier[q - 1];
  if (q == 4) return a.Biso_Multiplier;
  if (q == 5) return a.Occ_Multiplier;
  return a.U_Multiplier[q - 6];
}

// Joins the quantity's code name and the atom's label and cuts the result to 20 characters. The
// relation listing compares this text with the parameter's stored name to find the owner, so a
// change in how it is built would make owners appear as relations.
std::string Entry_Name(const atoms::Atom_Type& a, int q) {
  std::string name = std::string(Code_Name_Table[q - 1]) + std::string(strings::Trim_Right(a.Label));
  if (name.size() > 20) name.resize(20);
  return std::string(strings::Trim_Right(name));
}

// The list is indexed by the parameter number itself, with no offset. Trailing blanks are dropped
// so that the result can be compared with entry names, which are trimmed too.
std::string List_Name(int n) { return std::string(strings::Trim_Right(Refinable_Parameter_List.Param_Name[n])); }

// The column of a restraint atom after the first: its label and ": " with the operator that its
// symmetry code names (the operator's own translation plus the code's lattice translation).
std::string Restraint_Atom(const atoms::Atom_List_Type& atoms, int atom, const std::string& code,
                           const spacegroups::Spg_Type& spg) {
  // Stays empty when the code is blank or names an operator outside the group's list. The column
  // then shows the label followed by a bare colon, since the blank after the colon is trimmed:
  // "C1" gives "C1:".
  std::string sym;
  if (!strings::Trim_Right(code).empty()) {
    int k = 0;
    Vec3f t{};
    spacegroups::Parse_Symmetry_Code(code, k, t);
    if (k >= 1 && k <= static_cast<int>(spg.Operators.size())) {
      const auto& op = spg.Operators[k - 1];
      // t already holds the lattice translation read from the code, so the operator's part is
      // added to it: a code shift of 1 and an operator translation of 0.5 print as 1.5.
      for (int i = 0; i < 3; ++i) t[i] += op.Translation[i];
      sym = spacegroups::Format_Operator_Text(op.Rotation, t);
    }
  }
  // The operator text is limited to 25 characters, colon included, to bound the width of the
  // column.
  sym = strings::Fit_Text(": " + sym, 25);
  return std::string(strings::Trim_Right(atoms.Atom[atom - 1].Label)) + std::string(strings::Trim_Right(sym));
}

// Restraints number atoms from 1, hence the subtraction. The first atom has no symmetry code, so
// only its label is shown.
std::string First_Atom(const atoms::Atom_List_Type& atoms, int atom) {
  return std::string(strings::Trim_Right(atoms.Atom[atom - 1].Label));
}

// Writes one table for each kind of restraint that has entries, in the order distances, angles,
// torsions; a kind with a count of 0 leaves no heading behind. The restraint lists are read from
// element 1 up to their count.
void Write_Restraint_Sections(const atoms::Atom_List_Type& atoms, const spacegroups::Spg_Type& spg, int unit) {
  const auto& r = Restraint_Lists;
  if (r.N_Dist_Restr >= 1) {
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(unit, "(a,i5)", " => Distance Restraints relations: ", r.N_Dist_Restr);
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(unit, "(a)", "   N.Rest  Distance    Sigma    Atom1     Atom2: Symmetry_Op");
    Write_Format_To_Unit(unit, "(a)", " " + std::string(63, '='));
    for (int i = 1; i <= r.N_Dist_Restr; ++i) {
      // Symmetry codes start with the second atom, so they run one index behind the atoms:
      // Atoms[1] goes with Sym_Codes[0].
      const auto& d = r.Dist_Restraints[i];
      Write_Format_To_Unit(unit, "(i7,tr3,f8.4,tr4,f6.3,t34,a,t43,a)", i, d.Target, d.Sigma,
                           First_Atom(atoms, d.Atoms[0]), Restraint_Atom(atoms, d.Atoms[1], d.Sym_Codes[0], spg));
    }
  }
  if (r.N_Angle_Restr >= 1) {
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(unit, "(a,i5)", " => Angle Restraints relations: ", r.N_Angle_Restr);
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(
        unit, "(a)", "   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op              Angle   Sigma");
    Write_Format_To_Unit(unit, "(a)", " " + std::string(94, '='));
    for (int i = 1; i <= r.N_Angle_Restr; ++i) {
      const auto& a = r.Angle_Restraints[i];
      // The same offset holds for three atoms: Atoms[2] is paired with Sym_Codes[1]. The target
      // angle and its sigma come last, under the two right-hand headings.
      Write_Format_To_Unit(unit, "(i7,tr5,a,t22,a,t50,a,t75,f12.4,tr3,f7.4)", i, First_Atom(atoms, a.Atoms[0]),
                           Restraint_Atom(atoms, a.Atoms[1], a.Sym_Codes[0], spg),
                           Restraint_Atom(atoms, a.Atoms[2], a.Sym_Codes[1], spg), a.Target, a.Sigma);
    }
  }
  if (r.N_Torsion_Restr >= 1) {
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(unit, "(a,i5)", " => Torsion Angle Restraints relations: ", r.N_Torsion_Restr);
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(unit, "(a)",
                         "   N.Rest   Atom1        Atom2: Symmetry_Op      Atom3: Symmetry_Op      Atom4: Symmetry_Op  "
                         "            Angle   Sigma");
    Write_Format_To_Unit(unit, "(a)", " " + std::string(118, '='));
    for (int i = 1; i <= r.N_Torsion_Restr; ++i) {
      const auto& t = r.Torsion_Restraints[i];
      // Four atoms need three symmetry codes, the last pair being Atoms[3] with Sym_Codes[2].
      Write_Format_To_Unit(unit, "(i7,tr5,a,t26,a,t34,a,t52,a,t75,f12.4,tr3,f7.4)", i, First_Atom(atoms, t.Atoms[0]),
                           Restraint_Atom(atoms, t.Atoms[1], t.Sym_Codes[0], spg),
                           Restraint_Atom(atoms, t.Atoms[2], t.Sym_Codes[1], spg),
                           Restraint_Atom(atoms, t.Atoms[3], t.Sym_Codes[2], spg), t.Target, t.Sigma);
    }
  }
}

}  // namespace

// Writes up to three independent parts: the parameter table, the constraint relations and the
// restraints. Each depends on its own counter, so restraints are listed even when nothing is
// refined. Without a unit argument the text goes to unit 6.
void Write_Refinement_Info_Atoms(const atoms::Atom_List_Type& atoms, const spacegroups::Spg_Type& spg,
                                 std::optional<int> unit_arg) {
  const int unit = unit_arg.value_or(6);
  const auto& l = Refinable_Parameter_List;
  if (l.Param_Count >= 1) {
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(unit, "(a,i5)", " => Refinable Parameters: ", l.Param_Count);
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(unit, "(a)",
                         "    Name      N.Param   Code-Name       Value        L.Bound       "
                         "U.Bound         Step    Condition   Multiplier    N.Atom");
    Write_Format_To_Unit(unit, "(a)",
                         " =================================================================="
                         "=========================================================");
    for (int i = 0; i < atoms.Natoms; ++i) {
      const auto& a = atoms.Atom[i];
      // Row_Order puts occupancy (5) before Biso (4), so the rows do not follow the numerical
      // order of the code names.
      for (int q : Row_Order) {
        const int n = Code_Of(a, q);
        // Quantities that are not refined have no parameter to look up, so they must be skipped
        // before n is used as an index.
        if (n <= 0) continue;
        const auto& b = l.Param_Bounds[n];
        // Value, bounds, step and condition belong to the parameter, the multiplier to this entry.
        // A parameter shared by two quantities therefore fills two rows with the same number and
        // value, each with its own multiplier.
        Write_Format_To_Unit(unit, Parameter_Row, Entry_Name(a, q), n, List_Name(n), l.Param_Value[n], b[0], b[1], b[2],
                             l.Param_Condition[n], Multiplier_Of(a, q), l.Param_Owner[n]);
      }
    }
  }
  if (l.Equal_Count >= 1) {
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(unit, "(a,i5)", " => Constraints relations: ", l.Equal_Count);
    Write_Format_To_Unit(unit, "(a)", " ");
    Write_Format_To_Unit(unit, "(a)", "       N.Constr     Name      Father    Factor");
    Write_Format_To_Unit(unit, "(a)", "    =============================================");
    // Rows get their own running number across all parameters, while the heading above shows
    // Equal_Count, which is raised each time a follower is tied.
    int row = 0;
    for (int n = 1; n <= l.Param_Count; ++n) {
      // Counts the quantities that carry code n, each comparison adding 0 or 1. Below two there is
      // nothing to relate; three entries on one parameter, one of them the owner, give two rows.
      int sharing = 0;
      for (int i = 0; i < atoms.Natoms; ++i)
        for (int q = 1; q <= 11; ++q) sharing += Code_Of(atoms.Atom[i], q) == n;
      if (sharing < 2) continue;
      // Every entry of the parameter except the one that owns it (the one whose name the list
      // gives) is a relation.
      for (int i = 0; i < atoms.Natoms; ++i) {
        const auto& a = atoms.Atom[i];
        for (int q = 1; q <= 11; ++q) {
          if (Code_Of(a, q) != n) continue;
          const std::string name = Entry_Name(a, q);
          // The owner is recognised by its name alone, not by its position, so it may come
          // anywhere among the atoms.
          if (name == List_Name(n)) continue;
          Write_Format_To_Unit(unit, Relation_Row, ++row, name, List_Name(n), Multiplier_Of(a, q));
        }
      }
    }
  }
  Write_Restraint_Sections(atoms, spg, unit);
}

namespace {

// A parameter row for a model entry with code n.
void Parameter_Row_Of(int unit, const std::string& name, int n, float multiplier) {
  // n must be a parameter number in 1 to Param_Count, because it indexes the lists unchecked; the
  // callers skip entries whose code is 0. The multiplier is passed in since it belongs to the
  // entry and not to the parameter.
  const auto& l = Refinable_Parameter_List;
  const std::size_t k = n;
  const auto& b = l.Param_Bounds[k];
  Write_Format_To_Unit(unit, Parameter_Row, name, n, List_Name(n), l.Param_Value[k], b[0], b[1], b[2],
                       l.Param_Condition[k], multiplier, l.Param_Owner[k]);
}

// Trailing blanks of both parts are removed before joining, so a padded code name leaves no gap in
// front of the label. The final trim handles a cut that falls just after a blank within the label.
std::string Cut_Name(std::string_view code_name, std::string_view label) {
  std::string name = std::string(strings::Trim_Right(code_name)) + std::string(strings::Trim_Right(label));
  if (name.size() > 20) name.resize(20);
  return std::string(strings::Trim_Right(name));
}

}  // namespace

void Write_Refinement_Info_NonAtomic(const NonAtomic_Parameter_List_Type& list, std::optional<int> unit_arg) {
  const int unit = unit_arg.value_or(6);
  // With no parameters in the list not even the heading is written.
  if (Refinable_Parameter_List.Param_Count < 1) return;
  Write_Format_To_Unit(unit, "(a)", " ");
  // The number in the heading is the count of members in the list, refined or not; the rows below
  // show only those with a positive code.
  Write_Format_To_Unit(unit, "(a,i5)", " => Non-atomic refinable Parameters: ", list.NPar);
  Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a)",
                       "    Name      N.Param   Code-Name       Value        L.Bound       "
                       "U.Bound         Step    Condition   Multiplier   Order in Model");
  Write_Format_To_Unit(unit, "(a)",
                       " =================================================================="
                       "===========================================================");
  // The smaller of the two counts keeps the loop inside the array, and a negative NPar simply
  // yields no rows.
  const int n = std::min(list.NPar, static_cast<int>(list.Par.size()));
  for (int i = 0; i < n; ++i) {
    const auto& p = list.Par[i];
    if (p.Code > 0) Parameter_Row_Of(unit, Cut_Name("", p.Name), p.Code, p.Multiplier);
  }
}

// Lists in three passes: moment components and phases of all atoms, then the basis-function
// coefficients of all atoms, then the domain populations. Each atom contributes only the vector
// numbered N_Sk, the same one that Vector_To_Magnetic_Atoms updates.
void Write_Refinement_Info_Magnetic(const atoms::Mag_Atom_List_Type& atoms, const magnetic::Magnetic_Domain_Type& d,
                                    const magnetic::Magnetic_Symmetry_K_Type& symmetry, std::optional<int> unit_arg) {
  const int unit = unit_arg.value_or(6);
  const auto& l = Refinable_Parameter_List;
  if (l.Param_Count < 1) return;
  Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a,i5)", " => Refinable Parameters: ", l.Param_Count);
  Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a)",
                       "    Name      N.Param   Code-Name       Value        L.Bound       "
                       "U.Bound         Step    Condition   Multiplier    N.Atom");
  Write_Format_To_Unit(unit, "(a)",
                       " =================================================================="
                       "=========================================================");
  const bool spherical = strings::Trim_Right(symmetry.Moment_Frame) == "Spherical_Frame";
  // Code-name numbers of the real and imaginary components in the frame of the moments.
  const int real_first = spherical ? 7 : 1, imaginary_first = spherical ? 10 : 4;
  const int count = std::min(atoms.Natoms, static_cast<int>(atoms.Atom.size()));
  // name_number counts from 1 in the table of magnetic code names, hence the subtraction. The code
  // is tested here, so the loops below can pass every quantity without checking it first.
  auto row = [&](int code, float multiplier, int name_number, const std::string& label) {
    if (code != 0) Parameter_Row_Of(unit, Cut_Name(Magnetic_Code_Name_Table[name_number - 1], label), code, multiplier);
  };
  for (int i = 0; i < count; ++i) {
    const auto& a = atoms.Atom[i];
    if (a.N_Sk < 1 || a.N_Sk > 12) continue;
    const std::size_t k = a.N_Sk - 1;
    // In the spherical frame c = 2 gives name 7 + 2 = 9, otherwise 1 + 2 = 3. The codes come from
    // the same array in both frames; only the names differ.
    for (int c = 0; c < 3; ++c) row(a.Rk_Code[k][c], a.Rk_Multiplier[k][c], real_first + c, a.Label);
    for (int c = 0; c < 3; ++c) row(a.Ik_Code[k][c], a.Ik_Multiplier[k][c], imaginary_first + c, a.Label);
    row(a.Mphask_Code[k], a.Mphask_Multiplier[k], 13, a.Label);
  }
  // A second walk over the same atoms keeps all coefficients together after the last phase,
  // instead of mixing them into each atom's moment rows.
  for (int i = 0; i < count; ++i) {
    const auto& a = atoms.Atom[i];
    if (a.N_Sk < 1 || a.N_Sk > 12) continue;
    const std::size_t k = a.N_Sk - 1;
    // The twelve coefficients use names 14 to 25, directly after the phase at 13. The coefficient
    // is the first index of these arrays and the propagation vector the second.
    for (std::size_t j = 0; j < 12; ++j)
      row(a.Coef_BasF_Code[j][k], a.Coef_BasF_Multiplier[j][k], 14 + static_cast<int>(j), a.Label);
  }
  // Without chirality the second entry of a domain is not in use, so a code left there is not
  // listed.
  const int entries = d.Chirality ? 2 : 1;
  for (int i = 0; i < std::clamp(d.Num_Domains, 0, magnetic::Max_Magnetic_Domains); ++i)
    for (int e = 0; e < entries; ++e) {
      const std::size_t ii = i, ee = e;
      if (d.Pop_Code[ii][ee] != 0)
        Parameter_Row_Of(unit, Cut_Name("", d.Label[ii][ee]), d.Pop_Code[ii][ee], d.Pop_Multiplier[ii][ee]);
    }
}

namespace {

// One refinable entry of a molecular model: the name its rows show, and the names its reader may
// have given the parameter it owns.
struct Entry {
  std::string name;
  int code;
  float multiplier;
  // Relations treats the entry as the owner when the parameter's stored name equals any of these,
  // so an entry whose parameter may be stored under several names lists them all.
  std::vector<std::string> owner_names;
};

// An entry given no owner names is its own only candidate, which suits atoms, whose rows and
// parameters are named alike.
void Add_Entry(std::vector<Entry>& v, const std::string& name, int code, float multiplier,
               std::vector<std::string> owner_names = {}) {
  if (owner_names.empty()) owner_names.push_back(name);
  v.push_back({name, code, multiplier, std::move(owner_names)});
}

// Keeps the number within two characters: 7 gives "7", while 100 and above all give "**".
std::string Suffix(int m) {
  if (m > 99) return "**";
  return std::to_string(m);
}

// The caller chooses the order: Row_Order for the parameter table and Relation_Order for the
// relations, which differ only in whether occupancy or Biso comes first.
void Free_Atom_Entries(std::vector<Entry>& v, const atoms::Atom_Type& a, const std::array<int, 11>& order) {
  for (int q : order) Add_Entry(v, Entry_Name(a, q), Code_Of(a, q), Multiplier_Of(a, q));
}

// x, y, z, then Biso and occupancy in the order given (4 Biso, 5 occupancy).
void Molecule_Atom_Entries(std::vector<Entry>& v, const molecules::Molecule_Type& m, std::initializer_list<int> order) {
  const std::size_t n = std::min({static_cast<std::size_t>(std::max(m.N_Atoms, 0)), m.Atom_Label.size(),
                                  m.Atom_Coord_Code.size(), m.Atom_Biso_Code.size(), m.Atom_Occ_Code.size()});
  for (std::size_t k = 0; k < n; ++k)
    for (int q : order) {
      // Atoms of a molecule use the same table of code names as free atoms, but only numbers 1 to
      // 5 may be asked for, since there is no branch for anisotropic terms.
      const std::string name = Cut_Name(Code_Name_Table[q - 1], m.Atom_Label[k]);
      if (q <= 3) Add_Entry(v, name, m.Atom_Coord_Code[k][q - 1], m.Atom_Coord_Mult[k][q - 1]);
      else if (q == 4) Add_Entry(v, name, m.Atom_Biso_Code[k], m.Atom_Biso_Mult[k]);
      else Add_Entry(v, name, m.Atom_Occ_Code[k], m.Atom_Occ_Mult[k]);
    }
}

// Centre, orientation, T ("Th_T_"), L ("Th_L_") and S ("Th_S_", row by row) of a molecule; `mol`
// is its number in a crystal, 0 for a single molecule (whose parameters are named without it).
void Molecule_Entries(std::vector<Entry>& v, const molecules::Molecule_Type& m, int mol) {
  static constexpr std::array<std::string_view, 3> centre = {"Xc_", "Yc_", "Zc_"};
  static constexpr std::array<std::string_view, 3> angle = {"Theta_", "Phi_", "Chi_"};
  const std::string number = mol > 0 ? Suffix(mol) : "";
  for (int c = 0; c < 3; ++c) {
    const std::string code(centre[c]);
    // The row shows a name without the molecule number, while the parameter may carry either of
    // two numbered names. For the first component of molecule 3 the row reads "Xc_entre" and the
    // accepted names are "Xc_entre_Mol3" and "Xc_Mol3".
    Add_Entry(v, code + "entre", m.Centre_Code[c], m.Centre_Mult[c],
              {code + "entre_Mol" + number, code + "Mol" + number});
  }
  for (int c = 0; c < 3; ++c) {
    const std::string code(angle[c]);
    // Built the same way: the first angle of molecule 3 shows as "Theta_Orient" and is matched by
    // "Theta_Orient_Mol3" or "Theta_Mol3".
    Add_Entry(v, code + "Orient", m.Orient_Code[c], m.Orient_Mult[c],
              {code + "Orient_Mol" + number, code + "Mol" + number});
  }
  for (int c = 0; c < 6; ++c) Add_Entry(v, "Th_T_", m.T_Code[c], m.T_Mult[c], {""});
  for (int c = 0; c < 6; ++c) Add_Entry(v, "Th_L_", m.L_Code[c], m.L_Mult[c], {""});
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j) Add_Entry(v, "Th_S_", m.S_Code[i][j], m.S_Mult[i][j], {""});
}

// Entries are collected whether refined or not, and this is where those with code 0 drop out,
// before their code is used as an index.
void Rows(int unit, const std::vector<Entry>& v) {
  for (const Entry& e : v)
    if (e.code != 0) Parameter_Row_Of(unit, e.name, e.code, e.multiplier);
}

// Relation rows of parameter n within one group: every entry sharing it except its owner.
void Relations(int unit, const std::vector<Entry>& v, int n, int& row) {
  // Only the entries in v are counted, so a parameter held once in each of two groups gives no row
  // in either. row is a reference, which lets the numbering run on from one group to the next.
  int sharing = 0;
  for (const Entry& e : v) sharing += e.code == n;
  if (sharing < 2) return;
  const std::string father = List_Name(n);
  for (const Entry& e : v) {
    if (e.code != n) continue;
    // An entry that could have given the parameter its name is taken as its owner and is not
    // listed as tied to itself.
    if (std::find(e.owner_names.begin(), e.owner_names.end(), father) != e.owner_names.end()) continue;
    Write_Format_To_Unit(unit, Relation_Row, ++row, e.name, father, e.multiplier);
  }
}

// The count is that of the whole parameter list, not of the rows that follow. The title and the
// extra blank line are the only things that vary between the callers.
void Header(int unit, const char* title, bool second_blank) {
  Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a,i5)", title, Refinable_Parameter_List.Param_Count);
  Write_Format_To_Unit(unit, "(a)", " ");
  if (second_blank) Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a)",
                       "    Name      N.Param   Code-Name       Value        L.Bound       "
                       "U.Bound         Step    Condition   Multiplier    N.Atom");
  Write_Format_To_Unit(unit, "(a)",
                       " =================================================================="
                       "=========================================================");
}

void Relations_Header(int unit) {
  Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a,i5)", " => Constraints relations: ", Refinable_Parameter_List.Equal_Count);
  Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a)", "       N.Constr     Name      Father    Factor");
  Write_Format_To_Unit(unit, "(a)", "    =============================================");
}

constexpr std::array<int, 11> Relation_Order = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};

}  // namespace

// The table lists the free atoms first and then, molecule by molecule, the atoms and the
// quantities of the molecule as a whole. The relations follow only when Equal_Count is positive,
// whether or not a table was written.
void Write_Refinement_Info_Molcrys(const molecules::Molecular_Crystal_Type& c, std::optional<int> unit_arg) {
  const int unit = unit_arg.value_or(6);
  const auto& l = Refinable_Parameter_List;
  // Both counts are clamped once and used in both halves, so the table and the relations cover the
  // same atoms and molecules.
  const int free_atoms = std::clamp(c.N_Free, 0, static_cast<int>(c.Atm.size()));
  const int mols = std::clamp(c.N_Mol, 0, static_cast<int>(c.Mol.size()));
  if (l.Param_Count >= 1) {
    Header(unit, " =>  Refinable Parameters: ", false);
    std::vector<Entry> v;
    for (int i = 0; i < free_atoms; ++i) Free_Atom_Entries(v, c.Atm[i], Row_Order);
    Rows(unit, v);
    for (int m = 0; m < mols; ++m) {
      const auto& mol = c.Mol[m];
      std::vector<Entry> atoms, whole;
      // Occupancy comes before Biso here as well, to match the order of the free-atom rows.
      Molecule_Atom_Entries(atoms, mol, {1, 2, 3, 5, 4});
      Rows(unit, atoms);
      Write_Format_To_Unit(unit, "(a)", " ");
      // Molecules are numbered from 1 in parameter names, and 0 would mean a single molecule
      // outside a crystal, so the index is raised by one.
      Molecule_Entries(whole, mol, m + 1);
      Rows(unit, whole);
    }
  }
  if (l.Equal_Count < 1) return;
  Relations_Header(unit);
  int row = 0;
  std::vector<Entry> free_entries;
  for (int i = 0; i < free_atoms; ++i) Free_Atom_Entries(free_entries, c.Atm[i], Relation_Order);
  // Going by parameter number first keeps all the entries tied to one parameter on consecutive
  // rows.
  for (int n = 1; n <= l.Param_Count; ++n) Relations(unit, free_entries, n, row);
  // The entries of every molecule are built once before the loop over parameters, instead of being
  // rebuilt for each n.
  std::vector<std::vector<Entry>> whole(mols);
  for (int m = 0; m < mols; ++m) Molecule_Entries(whole[m], c.Mol[m], m + 1);
  // Each molecule is a group of its own, so a relation is listed only between quantities of the
  // same molecule. For one parameter the rows follow the order of the molecules.
  for (int n = 1; n <= l.Param_Count; ++n)
    for (const auto& g : whole) Relations(unit, g, n, row);
}

void Write_Refinement_Info_Molecule(const molecules::Molecule_Type& m, std::optional<int> unit_arg) {
  const int unit = unit_arg.value_or(6);
  const auto& l = Refinable_Parameter_List;
  std::vector<Entry> whole;
  // Built before either part because the table and the relations both use it; the number 0 marks a
  // molecule that does not belong to a crystal.
  Molecule_Entries(whole, m, 0);
  if (l.Param_Count >= 1) {
    Header(unit, " => Refinable Parameters: ", true);
    std::vector<Entry> atoms;
    Molecule_Atom_Entries(atoms, m, {1, 2, 3, 5, 4});
    Rows(unit, atoms);
    Write_Format_To_Unit(unit, "(a)", " ");
    Rows(unit, whole);
  }
  if (l.Equal_Count < 1) return;
  Relations_Header(unit);
  int row = 0;
  std::vector<Entry> atoms;
  // The relations need a fresh list because here Biso precedes occupancy, the reverse of the table
  // above.
  Molecule_Atom_Entries(atoms, m, {1, 2, 3, 4, 5});
  for (int n = 1; n <= l.Param_Count; ++n) Relations(unit, atoms, n, row);
  // A second loop keeps the relations of the whole molecule after all those of its atoms, while
  // row carries on the numbering.
  for (int n = 1; n <= l.Param_Count; ++n) Relations(unit, whole, n, row);
}

// Lists the parameters themselves rather than the model entries that use them, so each appears
// exactly once however many quantities share it, and no multiplier is shown.
void Write_Number_Refinable(std::optional<int> unit_arg) {
  const int unit = unit_arg.value_or(6);
  const auto& l = Refinable_Parameter_List;
  if (l.Param_Count < 1) return;
  Write_Format_To_Unit(unit, "(a)", " ");
  Write_Format_To_Unit(unit, "(a,i5)", " => Number of Refinable Parameters: ", l.Param_Count);
  Write_Format_To_Unit(unit, "(a)", " ");
  // Parameter numbers start at 1 and index the lists directly, so element 0 is never printed and
  // the last one is Param_Count itself.
  for (int i = 1; i <= l.Param_Count; ++i) {
    const std::size_t k = i;
    // The group of four reals takes the value and then the lower bound, upper bound and step, the
    // order in which the bounds are stored.
    Write_Format_To_Unit(unit, "(i6,5x,a20,4f14.5,i4,i6)", i, l.Param_Name[k], l.Param_Value[k], l.Param_Bounds[k][0],
                         l.Param_Bounds[k][1], l.Param_Bounds[k][2], l.Param_Condition[k], l.Param_Owner[k]);
  }
}

}  // namespace quellix::refinement_codes
