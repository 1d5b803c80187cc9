// Formal-charge assignment: anion candidates from the reported oxidation states, cation and
// anion roles from the first neighbours and the electronegativities, electroneutral valence
// combinations (or one mixed-valence transition element), penalties for unusual valences and
// Ewald energies.
#include "bondvalence/formal_charges.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

#include "bondvalence/bv_energies.h"
#include "bondvalence/bv_tables.h"
#include "geometry/coordination.h"
#include "geometry/distance_listings.h"
#include "geometry/geometry_error.h"
#include "math/math_state.h"
#include "scattering/element_table.h"
#include "spacegroups/orbits.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace quellix::bondvalence {

namespace {

using system::Write_Format;
using system::Write_Record;

// One candidate assignment of valences. Collect_Solutions fills valence, Score_Penalties adds to
// unusual and penalty, and Rank_By_Energy sets energy. The counters start at 0 and are only added
// to, so a solution must be scored once.
struct Solution {
  std::vector<float> valence;  // per element
  int unusual = 0;
  int penalty = 0;
  double energy = 0;
};

void Fail(std::string_view text) { Set_Error(FC_Error, FC_Error_Message, text); }

std::string Label4(const atoms::Atom_Type& atom) { return strings::Fit_Text(atom.Label, 4); }

// An element symbol right-aligned in four columns.
std::string Symbol4(const std::string& symbol) {
  // Blanks are trimmed from the right first, so "O " becomes three blanks and "O". The size test
  // keeps the unsigned subtraction from wrapping when a symbol has four or more characters.
  const std::string_view s = strings::Trim_Right(symbol);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ').append(s);
}

bool Transition_Or_Rare_Earth(int z) {
  // By atomic number the ranges are Sc to Zn, Y to Cd, La to Hg, and everything from Ac upwards.
  // Zn, Cd and Hg therefore count too, and may take a mixed valence in Find_Neutral_Combinations.
  return (z >= 21 && z <= 30) || (z >= 39 && z <= 48) || (z >= 57 && z <= 80) || z >= 89;
}

// The solutions of all valence combinations (odometer, last element fastest) that make the cell
// neutral; `mixed` >= 0 lets that element take the real valence that makes it neutral.
void Collect_Solutions(const std::vector<std::vector<int>>& valences, const std::vector<double>& weight, int mixed,
                       std::vector<Solution>& solutions) {
  const std::size_t n = valences.size();
  // digit[e] is the index of the valence now tried for element e. Every inner list must hold at
  // least one value, which Extract_Valences ensures by storing a 0 when it finds nothing.
  std::vector<std::size_t> digit(n, 0);
  for (;;) {
    Solution s;
    s.valence.resize(n);
    double q = 0.0, q_mixed = 0.0;
    for (std::size_t e = 0; e < n; ++e) {
      s.valence[e] = static_cast<float>(valences[e][digit[e]]);
      // The mixed element contributes only its weight here. Its charge is the unknown, solved
      // below from the charge q of all the other elements.
      if (static_cast<int>(e) == mixed) q_mixed += weight[e];
      else q += s.valence[e] * weight[e];
    }
    if (mixed < 0) {
      // The charge is a sum of products with fractional occupancies, so it is compared with a
      // small margin and not with exact zero. With weights 2 for Ti and 4 for O, the valences +4
      // and -2 give 8 - 8 = 0 and are kept.
      if (std::fabs(q) < 1.0e-4) solutions.push_back(std::move(s));
    } else if (q_mixed > 0.0) {
      // Solves q + v * q_mixed = 0 for v. With weights Fe 24 and O 32 and oxygen at -2, q is -64
      // and v is 64 / 24 = 2.667. The enclosing test avoids a division by zero when the element
      // has no occupancy.
      s.valence[mixed] = static_cast<float>(-q / q_mixed);
      solutions.push_back(std::move(s));
    }
    // Steps the odometer: the last digit advances, and a digit that runs past its list returns to
    // 0 and carries to the element before it. A carry out of element 0 means all combinations have
    // been tried.
    std::size_t e = n;
    while (e > 0) {
      --e;
      if (++digit[e] < valences[e].size()) break;
      digit[e] = 0;
      if (e == 0) return;
    }
    // With no elements there is no digit to carry out of, so without this exit the outer loop
    // would never end.
    if (n == 0) return;
  }
}

bool Is_Usual_Valence(int z, float v) {
  if (z < 1 || z > static_cast<int>(Usual_Oxidation_States.size())) return false;
  // The comparison is exact, which suits valences that came from integer lists. A fractional mixed
  // valence such as 2.667 matches no entry and counts as unusual.
  for (int u : Usual_Oxidation_States[z - 1])
    if (static_cast<float>(u) == v) return true;
  return false;
}

// What the steps of the assignment find, atom by atom (index i) and element by element (e).
struct Charge_Search {
  // A reference to the caller's list, so charges written through it reach the caller directly.
  // Only Set_Neutral_When_No_Anion and Set_Best_Charges write to it, and neither is followed by a
  // step that can fail.
  atoms::Atom_List_Type& A;
  int N_Atoms;
  int Unit;
  // Cell sites: the distinct positions of all images, with the occupancy they carry.
  std::vector<Vec3f> Sites{};
  // Site_Occ runs parallel to Sites. Atom_Sites holds, for each atom, the indices into Sites of
  // its images; atoms that share a position share an index.
  std::vector<float> Site_Occ{};
  std::vector<std::vector<int>> Atom_Sites{};
  // Elements in the order met, and each atom's element, atomic number and anion candidacy.
  std::vector<std::string> Element_Symbol{};
  // Element_Role is filled by Check_Roles, after the roles of the atoms are known;
  // Extract_Valences and Score_Penalties depend on it to choose the sign of the valences.
  std::vector<int> Element_Z{}, Element_First_Atom{}, Element_Role{};
  std::vector<int> Atom_Element{}, Atom_Z{};
  std::vector<bool> Anion_Candidate{};
  // Each atom's first neighbour and role (1 cation, -1 anion).
  std::vector<int> First{}, Role{};
  // The valences to try, per element; Collect_Solutions walks through every combination of them.
  std::vector<std::vector<int>> Valences{};

  int N_Elements() const { return static_cast<int>(Element_Symbol.size()); }
  void Line(std::string_view text) const { Write_Record(Unit, text); }
};

void Write_Banner(const Charge_Search& c, const spacegroups::Spg_Type& spg) {
  for (const char* text :
       {" ", " ", "             ============================", "             ====== FORMAL CHARGES ======",
        "             ============================", "    ***********************************************",
        "    *  Formal charges from  *.xtd or *.cif files  *", "    ***********************************************",
        "     Quellix library, bond-valence module: formal charges by the Quellix team", " "})
    c.Line(text);
  c.Line(Write_Format("(a,i3)", "    Space Group Number: ", spg.Group_Number));
  c.Line("    Space Group Symbol: " + std::string(strings::Trim_Right(spg.HM_Symbol)));
}

// The cell sites of all images of the atoms; false when an orbit disagrees with the multiplicity.
bool Find_Cell_Sites(Charge_Search& c, const spacegroups::Spg_Type& spg) {
  c.Atom_Sites.assign(c.N_Atoms, {});
  std::vector<Vec3f> orbit(std::max(spg.Multiplicity, 1));
  for (int i = 0; i < c.N_Atoms; ++i) {
    const atoms::Atom_Type& atom = c.A.Atom[i];
    int n = 0;
    spacegroups::Generate_Orbit(atom.X, spg, n, orbit);
    // The multiplicity stored with the atom is the weight used later for neutrality, so it has to
    // agree with the number of images that the Ewald sum will be given.
    if (n != atom.Mult) {
      Fail("Error in multiplicities. Check space group (or increase epsg)");
      return false;
    }
    for (int m = 0; m < n; ++m) {
      const Vec3f& x = orbit[m];
      // Looks for a site already stored within 0.01 of x in each fractional coordinate. Atoms that
      // share a position are merged into one charge this way, since two point charges at zero
      // distance would make the Coulomb energy diverge.
      int found = -1;
      for (std::size_t s = 0; s < c.Sites.size() && found < 0; ++s)
        if (std::fabs(c.Sites[s][0] - x[0]) < 0.01f && std::fabs(c.Sites[s][1] - x[1]) < 0.01f &&
            std::fabs(c.Sites[s][2] - x[2]) < 0.01f)
          found = static_cast<int>(s);
      if (found < 0) {
        found = static_cast<int>(c.Sites.size());
        c.Sites.push_back(x);
        c.Site_Occ.push_back(0.0f);
      }
      // Two atoms on one position with occupancies 0.7 and 0.3 leave a single site of occupancy
      // 1.0, which Rank_By_Energy later uses as the divisor.
      c.Site_Occ[found] += atom.Occ;
      c.Atom_Sites[i].push_back(found);
    }
  }
  return true;
}

// Elements and anion candidates (an atom whose element has a negative reported state), listed.
void Find_Elements(Charge_Search& c) {
  // The three tables must be loaded before the loop below, which looks up symbols and reported
  // states. The usual states are first needed in Extract_Valences.
  scattering::Load_Element_Table();
  Load_Usual_Oxidation_States();
  Load_Reported_Oxidation_States();
  c.Atom_Element.assign(c.N_Atoms, 0);
  c.Atom_Z.assign(c.N_Atoms, 0);
  c.Anion_Candidate.assign(c.N_Atoms, false);
  for (int i = 0; i < c.N_Atoms; ++i) {
    const atoms::Atom_Type& atom = c.A.Atom[i];
    std::string symbol;
    int z = 0;
    scattering::Lookup_Element_Symbol(atom.Chem, symbol, &z);
    c.Atom_Z[i] = z;
    // Atoms are grouped by this two-character text, not by atomic number, so differing texts make
    // separate elements, each with its own valence.
    const std::string key = strings::Fit_Text(atom.Chem, 2);
    int e = -1;
    for (std::size_t k = 0; k < c.Element_Symbol.size() && e < 0; ++k)
      if (c.Element_Symbol[k] == key) e = static_cast<int>(k);
    if (e < 0) {
      e = static_cast<int>(c.Element_Symbol.size());
      c.Element_Symbol.push_back(key);
      c.Element_Z.push_back(z);
      c.Element_First_Atom.push_back(i);
    }
    c.Atom_Element[i] = e;
    bool negative = false;
    // The table is indexed by z - 1, so a z outside it is skipped; such an atom has no known
    // states and cannot be an anion candidate.
    if (z >= 1 && z <= static_cast<int>(Reported_Oxidation_States.size()))
      for (int state : Reported_Oxidation_States[z - 1]) negative = negative || state < 0;
    c.Anion_Candidate[i] = negative;
  }
  c.Line(Write_Format("(a,i2)", " => Number of elements found: ", c.N_Elements()));
  for (const char* text : {" ", " => Searching ions that can be anions....", " ", "    ----------------",
                           "    Anion candidates", "    ----------------"})
    c.Line(text);
  for (int i = 0; i < c.N_Atoms; ++i)
    c.Line("    " + Label4(c.A.Atom[i]) + "         " + (c.Anion_Candidate[i] ? "YES" : " NO"));
  c.Line("    ----------------");
  c.Line(" ");
}

// A single element, or no anion candidate: every charge is zero. Returns true when so.
bool Set_Neutral_When_No_Anion(Charge_Search& c) {
  const bool any_anion = std::find(c.Anion_Candidate.begin(), c.Anion_Candidate.end(), true) != c.Anion_Candidate.end();
  // Tests both conditions that make a search pointless: neutrality needs charges of both signs,
  // and a single element gets one valence for all its atoms. An empty atom list also ends here, as
  // it has no candidate.
  if (c.N_Elements() != 1 && any_anion) return false;
  for (int i = 0; i < c.N_Atoms; ++i) {
    c.A.Atom[i].Z = c.Atom_Z[i];
    c.A.Atom[i].Charge = 0.0f;
  }
  c.Line(" ");
  if (c.N_Elements() == 1) {
    c.Line(" => This is an element. All charges are have been set to zero");
  } else {
    c.Line(" => No anions candidates have been found");
    c.Line("    All charges have been set to zero");
  }
  return true;
}

// The first neighbour of each atom, listed; false when an atom has none within the distance.
bool Find_First_Neighbours(Charge_Search& c, const metrics::Cell_Type& cell, const spacegroups::Spg_Type& spg) {
  // Fills the shared geometry::Coordination_Info, which is read below, so the listing has to come
  // first. Neighbours are sought up to 4.0 angstrom.
  geometry::List_Distances_Angles(4.0f, 0.0f, cell, spg, c.A);
  if (geometry::Err_Geometry) {
    Fail(geometry::Err_Geometry_Mess);
    return false;
  }
  for (const char* text : {" => Computing first neighbor distance, needed to define cations and anions...", " ",
                           "    -----------------------", "    First neighbor distance", "    -----------------------"})
    c.Line(text);
  const geometry::Coordination_Info_Type& ci = geometry::Coordination_Info;
  c.First.assign(c.N_Atoms, -1);
  for (int i = 0; i < c.N_Atoms; ++i) {
    // An atom beyond the listed count is treated as having no neighbours and ends in the error
    // below.
    const int n = i < ci.Atom_Count ? ci.Coordination_Number[i] : 0;
    int best = -1;
    for (int j = 0; j < n; ++j)
      if (best < 0 || ci.Neighbour_Distance(i, j) < ci.Neighbour_Distance(i, best)) best = j;
    if (best < 0) {
      Fail(" => Error! Coordination for atom: " + c.A.Atom[i].Chem + " is zero. Increase Dmax!");
      return false;
    }
    c.First[i] = ci.Neighbour_Atom(i, best);
    c.Line(Write_Format("(4x,a4,2x,a4,7x,f6.3)", Label4(c.A.Atom[i]), Label4(c.A.Atom[c.First[i]]),
                        ci.Neighbour_Distance(i, best)));
  }
  c.Line("    -----------------------");
  c.Line(" ");
  return true;
}

// Roles: an atom is a cation unless it can be an anion and its first neighbour is an anion
// candidate of lower electronegativity.
void Assign_Roles(Charge_Search& c) {
  Load_Electronegativity_Table();
  auto electronegativity = [&](int i) {
    const int z = c.Atom_Z[i];
    return z >= 1 && z <= static_cast<int>(Electronegativity_Table.size()) ? Electronegativity_Table[z - 1] : 0.0;
  };
  c.Role.assign(c.N_Atoms, 0);
  for (int i = 0; i < c.N_Atoms; ++i) {
    const int k = c.First[i];
    // A candidate gives way and becomes a cation when its neighbour is also a candidate and more
    // electronegative. In a sulfate, S (2.58) next to O (3.44) becomes the cation, while O next to
    // S stays an anion. Equal values, as in an O-O pair, leave both as anions, and Check_Roles
    // then rejects the pair. A missing electronegativity counts as 0 and so yields to any
    // tabulated value.
    const bool cation = !c.Anion_Candidate[i] || (c.Anion_Candidate[k] && electronegativity(i) < electronegativity(k));
    c.Role[i] = cation ? 1 : -1;
  }
  for (const char* text : {" => Anion / Cation assignment....", " ", "    ----------------", "    Anions / Cations",
                           "    ----------------"})
    c.Line(text);
  for (int i = 0; i < c.N_Atoms; ++i)
    c.Line("    " + Label4(c.A.Atom[i]) + "      " + (c.Role[i] > 0 ? "CATION" : " ANION"));
  c.Line("    ----------------");
  c.Line(" ");
}

// First neighbours of opposite roles, one role per element; false (each fault listed) otherwise.
bool Check_Roles(Charge_Search& c) {
  bool bad_pair = false;
  for (int i = 0; i < c.N_Atoms; ++i) {
    const int k = c.First[i];
    // Roles are only 1 or -1, so unequal means opposite. The loop goes on after a fault so that
    // the report names every bad pair; two atoms that are each other's first neighbour appear
    // twice.
    if (c.Role[i] != c.Role[k]) continue;
    bad_pair = true;
    c.Line(" => Error! The pair " + std::string(strings::Trim_Right(c.A.Atom[i].Label)) + "-" +
           std::string(strings::Trim_Right(c.A.Atom[k].Label)) +
           (c.Role[i] > 0 ? " is a CATION-CATION pair" : " is an ANION-ANION pair"));
  }
  if (bad_pair) {
    Fail(" => Error in first-neighbor:  Cation-Cation or Anion-Anion first-neighbor pairs have been found");
    return false;
  }
  c.Element_Role.assign(c.N_Elements(), 0);
  bool bad_element = false;
  for (int e = 0; e < c.N_Elements(); ++e) {
    const int first_atom = c.Element_First_Atom[e];
    // The first atom met sets the role of the element and the later ones are checked against it.
    // One role is required because a solution holds a single valence per element.
    c.Element_Role[e] = c.Role[first_atom];
    for (int i = first_atom + 1; i < c.N_Atoms; ++i) {
      if (c.Atom_Element[i] != e) continue;
      if (c.Role[i] == c.Element_Role[e]) continue;
      bad_element = true;
      c.Line(Write_Format("(a,i4,a,i4,a)", " => Error! Atom ", first_atom + 1, " and Atom ", i + 1,
                          " must be both cations or anions"));
    }
  }
  if (bad_element) {
    Fail(" => Error in element:  Cations and anions found for an element");
    return false;
  }
  return true;
}

// Each element's reported valences of its role's sign (oxygen only its first), listed with the
// unusual ones in parentheses.
void Extract_Valences(Charge_Search& c) {
  const int n_elements = c.N_Elements();
  c.Valences.assign(n_elements, {});
  for (int e = 0; e < n_elements; ++e) {
    const int z = c.Element_Z[e];
    std::vector<int>& list = c.Valences[e];
    if (z >= 1 && z <= static_cast<int>(Reported_Oxidation_States.size()))
      for (int state : Reported_Oxidation_States[z - 1])
        if (state * c.Element_Role[e] > 0) list.push_back(state);
    // The reported states are in ascending order, so for an anion the one kept is the most
    // negative, -2.
    if (z == 8 && list.size() > 1) list.erase(list.begin() + 1, list.end());  // oxygen: only its first state
    // Keeps the list non-empty, as Collect_Solutions reads an entry of every list. The element
    // then takes part with charge 0.
    if (list.empty()) list.push_back(0);
  }
  const std::string dashes46(46, '-');
  c.Line(" => Extracting valences from Oxidation States Table....");
  c.Line(" ");
  c.Line("    " + dashes46);
  c.Line("    Ion, Usual / (Reported) valences");
  c.Line("    " + dashes46);
  for (int e = 0; e < n_elements; ++e) {
    std::string text = "    " + Symbol4(c.Element_Symbol[e]);
    for (int v : c.Valences[e])
      text.append(Is_Usual_Valence(c.Element_Z[e], static_cast<float>(v)) ? Write_Format("(3x,i2)", v).append(" ")
                                                                          : Write_Format("(2x,a,i2,a)", "(", v, ")"));
    c.Line(text);
  }
  c.Line("    " + dashes46);
  c.Line(" ");
}

// Neutral combinations; every atom counts with its multiplicity and occupancy. Without an integer
// one, one transition or rare-earth element at a time takes a mixed valence. False when none.
bool Find_Neutral_Combinations(const Charge_Search& c, std::vector<Solution>& solutions) {
  std::vector<double> weight(c.N_Elements(), 0.0);
  for (int i = 0; i < c.N_Atoms; ++i) {
    const atoms::Atom_Type& atom = c.A.Atom[i];
    weight[c.Atom_Element[i]] += static_cast<double>(atom.Occ) * atom.Mult;
  }
  c.Line(" => Searching for combinations that fulfill the electroneutrality rule...");
  c.Line(" ");
  // Collect_Solutions appends, so the vector must arrive empty. Mixed valences are tried only if
  // this integer search yields nothing.
  Collect_Solutions(c.Valences, weight, -1, solutions);
  if (!solutions.empty()) return true;
  c.Line("    No solution found with integer valences ");
  c.Line("    Trying solutions with non-integer valences (mixed valence)");
  c.Line(" ");
  bool any_transition = false;
  for (int e = 0; e < c.N_Elements(); ++e) {
    if (!Transition_Or_Rare_Earth(c.Element_Z[e])) continue;
    any_transition = true;
    Collect_Solutions(c.Valences, weight, e, solutions);
  }
  if (!any_transition) {
    Fail(" => No transition / earth-rare ion found. Unable to set charges");
    return false;
  }
  // A mixed valence can be solved for every combination as long as the element has weight, so this
  // is reached only when the transition elements carry zero occupancy.
  if (solutions.empty()) {
    Fail(" => No solution found. Unable to set charges");
    return false;
  }
  return true;
}

// Penalties for unusual valences: each unusual one costs its distance to the nearest usual
// valence of its sign. Over 100 solutions only those of the least penalty stay.
void Score_Penalties(const Charge_Search& c, std::vector<Solution>& solutions) {
  int n_usual = 0;
  for (Solution& s : solutions) {
    for (int e = 0; e < c.N_Elements(); ++e) {
      const float v = s.valence[e];
      const int z = c.Element_Z[e];
      if (Is_Usual_Valence(z, v)) continue;
      ++s.unusual;
      // The penalty that stays when the table has no usual valence of the element's sign; the
      // first match replaces it, whatever its distance.
      int best = 100;
      bool found = false;
      if (z >= 1 && z <= static_cast<int>(Usual_Oxidation_States.size()))
        for (int u : Usual_Oxidation_States[z - 1]) {
          if (u * c.Element_Role[e] <= 0) continue;
          // The distance is cut to a whole number. A valence of 6 with usual states 2 and 3 costs
          // 3, while 2.667 lies less than 1 from both and costs 0, although it still counts as
          // unusual.
          const int distance = static_cast<int>(std::fabs(v - static_cast<float>(u)));
          best = found ? std::min(best, distance) : distance;
          found = true;
        }
      s.penalty += best;
    }
    if (s.unusual == 0) ++n_usual;
  }
  c.Line(Write_Format("(4x,i10,a)", static_cast<int>(solutions.size()), " solutions found"));
  c.Line(Write_Format("(4x,i10,a)", n_usual, " solutions with usual formal charges (penalty = 0)"));
  c.Line(" ");
  // An Ewald energy is computed for every solution left, so a long list is cut first. More than
  // 100 may remain when many share the least penalty.
  if (solutions.size() > 100) {
    c.Line("    number of solutions too large");
    c.Line("    work only with solutions with the minimum penalty");
    int min_penalty = solutions.front().penalty;
    for (const Solution& s : solutions) min_penalty = std::min(min_penalty, s.penalty);
    std::erase_if(solutions, [&](const Solution& s) { return s.penalty != min_penalty; });
  }
}

// Ordering by penalty, then by Ewald energy of the cell sites' charges.
void Rank_By_Energy(const Charge_Search& c, const metrics::Cell_Type& cell, std::vector<Solution>& solutions) {
  std::stable_sort(solutions.begin(), solutions.end(),
                   [](const Solution& l, const Solution& r) { return l.penalty < r.penalty; });
  c.Line(" => Computing energies...");
  c.Line(" ");
  Point_Charge_List charges;
  charges.Num_Charges = static_cast<int>(c.Sites.size());
  // The positions are the same for all solutions and are copied once; only the charges are
  // refilled in the loop.
  charges.X = c.Sites;
  charges.Q.assign(c.Sites.size(), 0.0f);
  for (Solution& s : solutions) {
    std::fill(charges.Q.begin(), charges.Q.end(), 0.0f);
    for (int i = 0; i < c.N_Atoms; ++i) {
      const float q = s.valence[c.Atom_Element[i]] * c.A.Atom[i].Occ;
      for (int site : c.Atom_Sites[i]) charges.Q[site] += q;
    }
    for (std::size_t k = 0; k < c.Sites.size(); ++k)
      if (c.Site_Occ[k] > 0.0f) charges.Q[k] /= c.Site_Occ[k];
    Calc_Ewald_Energy(cell.Cr_Orth_cel, cell.Volume, charges, s.energy);
  }
  std::stable_sort(solutions.begin(), solutions.end(), [](const Solution& l, const Solution& r) {
    return l.penalty < r.penalty || (l.penalty == r.penalty && l.energy < r.energy);
  });
}

void Write_Solution_Table(const Charge_Search& c, const std::vector<Solution>& solutions) {
  // The width matches the rows: nine columns per element plus 26 for the margin, energy and
  // penalty, so 44 for two elements.
  const std::string rule = "     " + std::string(9 * c.N_Elements() + 21, '-');
  c.Line(rule);
  std::string head;
  for (int e = 0; e < c.N_Elements(); ++e) head.append("     ").append(Symbol4(c.Element_Symbol[e]));
  c.Line(head + "  Energy (eV/atom) Penalty");
  c.Line(rule);
  for (const Solution& s : solutions) {
    std::string text = "    ";
    for (float v : s.valence) text.append(Write_Format("(f5.2)", v)).append("    ");
    text.append(Write_Format("(5x,f8.3,i9)", s.energy, s.penalty));
    c.Line(text);
  }
  c.Line(rule);
  c.Line(" ");
}

// The best solution, averaged over those equivalent to it, set as the atoms' charges.
void Set_Best_Charges(Charge_Search& c, const std::vector<Solution>& solutions) {
  const Solution& best = solutions.front();
  std::size_t n_equivalent = 0;
  // Relies on the order left by Rank_By_Energy: the solutions equivalent to the best stand
  // together at the front. Each energy is compared with that of the best, not with its
  // predecessor, so small steps cannot add up. The list must not be empty, which
  // Find_Neutral_Combinations guarantees.
  while (n_equivalent < solutions.size() && solutions[n_equivalent].penalty == best.penalty &&
         std::fabs(solutions[n_equivalent].energy - best.energy) < 0.001)
    ++n_equivalent;
  if (n_equivalent > 1) {
    c.Line(Write_Format("(5x,i2,a)", static_cast<int>(n_equivalent), " equivalent solutions found."));
    c.Line("        final solution = average of equivalent solutions");
  }
  bool non_integer = false;
  for (int i = 0; i < c.N_Atoms; ++i) {
    const std::size_t e = c.Atom_Element[i];
    double sum = 0.0;
    // The mean of neutral combinations is neutral too, since the weights are the same in each.
    // Equivalent solutions (+2, +4) and (+4, +2) for two cations give +3 for both.
    for (std::size_t k = 0; k < n_equivalent; ++k) sum += solutions[k].valence[e];
    atoms::Atom_Type& atom = c.A.Atom[i];
    atom.Z = c.Atom_Z[i];
    atom.Charge = static_cast<float>(sum / static_cast<double>(n_equivalent));
    non_integer = non_integer || std::fabs(atom.Charge - std::round(atom.Charge)) > 0.001f;
  }
  if (non_integer) {
    c.Line(" => WARNING: Non-integer valences found");
    c.Line(" ");
  }
}

}  // namespace

void Set_Formal_Charges(const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell, atoms::Atom_List_Type& a,
                        std::optional<float> tol, std::optional<int> lun) {
  Clear_Error(FC_Error, FC_Error_Message);
  const float saved_tolerance = math::Math_Tolerance;
  math::Set_Math_Tolerance(tol.value_or(0.01f));
  // The destructor puts the caller's tolerance back on every path out, including the early returns
  // below.
  struct Restore {
    float value;
    ~Restore() { math::Set_Math_Tolerance(value); }
  } restore{saved_tolerance};

  Charge_Search c{.A = a,
                  .N_Atoms = std::min<int>(a.Natoms, static_cast<int>(a.Atom.size())),
                  .Unit = lun.value_or(system::Standard_Output_Unit)};
  Write_Banner(c, spg);
  // The order matters, since each step reads what earlier ones stored in c: neighbours need the
  // sites' atoms, roles need neighbours and candidates, and valences need the element roles set by
  // Check_Roles. A step that returns false has already set the error, and the atoms are still
  // untouched.
  if (!Find_Cell_Sites(c, spg)) return;
  Find_Elements(c);
  if (Set_Neutral_When_No_Anion(c)) return;
  if (!Find_First_Neighbours(c, cell, spg)) return;
  Assign_Roles(c);
  if (!Check_Roles(c)) return;
  Extract_Valences(c);
  std::vector<Solution> solutions;
  if (!Find_Neutral_Combinations(c, solutions)) return;
  Score_Penalties(c, solutions);
  Rank_By_Energy(c, cell, solutions);
  Write_Solution_Table(c, solutions);
  Set_Best_Charges(c, solutions);
}

}  // namespace quellix::bondvalence
