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
  const std::string_view s = strings::Trim_Right(symbol);
  return std::string(s.size() < 4 ? 4 - s.size() : 0, ' ').append(s);
}

bool Transition_Or_Rare_Earth(int z) {
  return (z >= 21 && z <= 30) || (z >= 39 && z <= 48) || (z >= 57 && z <= 80) || z >= 89;
}

// The solutions of all valence combinations (odometer, last element fastest) that make the cell
// neutral; `mixed` >= 0 lets that element take the real valence that makes it neutral.
void Collect_Solutions(const std::vector<std::vector<int>>& valences, const std::vector<double>& weight, int mixed,
                       std::vector<Solution>& solutions) {
  const std::size_t n = valences.size();
  std::vector<std::size_t> digit(n, 0);
  for (;;) {
    Solution s;
    s.valence.resize(n);
    double q = 0.0, q_mixed = 0.0;
    for (std::size_t e = 0; e < n; ++e) {
      s.valence[e] = static_cast<float>(valences[e][digit[e]]);
      if (static_cast<int>(e) == mixed) q_mixed += weight[e];
      else q += s.valence[e] * weight[e];
    }
    if (mixed < 0) {
      if (std::fabs(q) < 1.0e-4) solutions.push_back(std::move(s));
    } else if (q_mixed > 0.0) {
      s.valence[mixed] = static_cast<float>(-q / q_mixed);
      solutions.push_back(std::move(s));
    }
    std::size_t e = n;
    while (e > 0) {
      --e;
      if (++digit[e] < valences[e].size()) break;
      digit[e] = 0;
      if (e == 0) return;
    }
    if (n == 0) return;
  }
}

}  // namespace

void Set_Formal_Charges(const spacegroups::Spg_Type& spg, const metrics::Cell_Type& cell, atoms::Atom_List_Type& a,
                        std::optional<float> tol, std::optional<int> lun) {
  Clear_Error(FC_Error, FC_Error_Message);
  const int unit = lun.value_or(system::Standard_Output_Unit);
  const float saved_tolerance = math::Math_Tolerance;
  math::Set_Math_Tolerance(tol.value_or(0.01f));
  struct Restore {
    float value;
    ~Restore() { math::Set_Math_Tolerance(value); }
  } restore{saved_tolerance};

  const int n_atoms = std::min<int>(a.Natoms, static_cast<int>(a.Atom.size()));
  auto line = [&](std::string_view text) { Write_Record(unit, text); };
  line(" ");
  line(" ");
  line("             ============================");
  line("             ====== FORMAL CHARGES ======");
  line("             ============================");
  line("    ***********************************************");
  line("    *  Formal charges from  *.xtd or *.cif files  *");
  line("    ***********************************************");
  line("     Quellix library, bond-valence module: formal charges by the Quellix team");
  line(" ");
  line(Write_Format("(a,i3)", "    Space Group Number: ", spg.Group_Number));
  line("    Space Group Symbol: " + std::string(strings::Trim_Right(spg.HM_Symbol)));

  // Cell sites: the distinct positions of all images, with the occupancy they carry.
  std::vector<Vec3f> sites;
  std::vector<float> site_occ;
  std::vector<std::vector<int>> atom_sites(n_atoms);
  std::vector<Vec3f> orbit(std::max(spg.Multiplicity, 1));
  for (int i = 0; i < n_atoms; ++i) {
    const atoms::Atom_Type& atom = a.Atom[i];
    int n = 0;
    spacegroups::Generate_Orbit(atom.X, spg, n, orbit);
    if (n != atom.Mult) {
      Fail("Error in multiplicities. Check space group (or increase epsg)");
      return;
    }
    for (int m = 0; m < n; ++m) {
      const Vec3f& x = orbit[m];
      int found = -1;
      for (std::size_t s = 0; s < sites.size() && found < 0; ++s)
        if (std::fabs(sites[s][0] - x[0]) < 0.01f && std::fabs(sites[s][1] - x[1]) < 0.01f &&
            std::fabs(sites[s][2] - x[2]) < 0.01f)
          found = static_cast<int>(s);
      if (found < 0) {
        found = static_cast<int>(sites.size());
        sites.push_back(x);
        site_occ.push_back(0.0f);
      }
      site_occ[found] += atom.Occ;
      atom_sites[i].push_back(found);
    }
  }

  // Elements and anion candidates.
  scattering::Load_Element_Table();
  Load_Usual_Oxidation_States();
  Load_Reported_Oxidation_States();
  std::vector<std::string> element_symbol;
  std::vector<int> element_z, element_first_atom, atom_element(n_atoms), atom_z(static_cast<std::size_t>(n_atoms));
  std::vector<bool> anion_candidate(n_atoms);
  for (int i = 0; i < n_atoms; ++i) {
    const atoms::Atom_Type& atom = a.Atom[i];
    std::string symbol;
    int z = 0;
    scattering::Lookup_Element_Symbol(atom.Chem, symbol, &z);
    atom_z[i] = z;
    const std::string key = strings::Fit_Text(atom.Chem, 2);
    int e = -1;
    for (std::size_t k = 0; k < element_symbol.size() && e < 0; ++k)
      if (element_symbol[k] == key) e = static_cast<int>(k);
    if (e < 0) {
      e = static_cast<int>(element_symbol.size());
      element_symbol.push_back(key);
      element_z.push_back(z);
      element_first_atom.push_back(i);
    }
    atom_element[i] = e;
    bool negative = false;
    if (z >= 1 && z <= static_cast<int>(Reported_Oxidation_States.size()))
      for (int state : Reported_Oxidation_States[z - 1]) negative = negative || state < 0;
    anion_candidate[i] = negative;
  }
  const int n_elements = static_cast<int>(element_symbol.size());
  line(Write_Format("(a,i2)", " => Number of elements found: ", n_elements));
  line(" ");
  line(" => Searching ions that can be anions....");
  line(" ");
  line("    ----------------");
  line("    Anion candidates");
  line("    ----------------");
  for (int i = 0; i < n_atoms; ++i)
    line("    " + Label4(a.Atom[i]) + "         " + (anion_candidate[i] ? "YES" : " NO"));
  line("    ----------------");
  line(" ");

  const bool any_anion = std::find(anion_candidate.begin(), anion_candidate.end(), true) != anion_candidate.end();
  if (n_elements == 1 || !any_anion) {
    for (int i = 0; i < n_atoms; ++i) {
      a.Atom[i].Z = atom_z[i];
      a.Atom[i].Charge = 0.0f;
    }
    line(" ");
    if (n_elements == 1) {
      line(" => This is an element. All charges are have been set to zero");
    } else {
      line(" => No anions candidates have been found");
      line("    All charges have been set to zero");
    }
    return;
  }

  // First neighbours.
  geometry::List_Distances_Angles(4.0f, 0.0f, cell, spg, a);
  if (geometry::Err_Geometry) {
    Fail(geometry::Err_Geometry_Mess);
    return;
  }
  line(" => Computing first neighbor distance, needed to define cations and anions...");
  line(" ");
  line("    -----------------------");
  line("    First neighbor distance");
  line("    -----------------------");
  const geometry::Coordination_Info_Type& ci = geometry::Coordination_Info;
  std::vector<int> first(n_atoms, -1);
  for (int i = 0; i < n_atoms; ++i) {
    const int n = i < ci.Atom_Count ? ci.Coordination_Number[i] : 0;
    int best = -1;
    for (int j = 0; j < n; ++j)
      if (best < 0 || ci.Neighbour_Distance(i, j) < ci.Neighbour_Distance(i, best)) best = j;
    if (best < 0) {
      Fail(" => Error! Coordination for atom: " + a.Atom[i].Chem + " is zero. Increase Dmax!");
      return;
    }
    first[i] = ci.Neighbour_Atom(i, best);
    line(Write_Format("(4x,a4,2x,a4,7x,f6.3)", Label4(a.Atom[i]), Label4(a.Atom[first[i]]),
                      ci.Neighbour_Distance(i, best)));
  }
  line("    -----------------------");
  line(" ");

  // Roles.
  Load_Electronegativity_Table();
  auto electronegativity = [&](int i) {
    const int z = atom_z[i];
    return z >= 1 && z <= static_cast<int>(Electronegativity_Table.size()) ? Electronegativity_Table[z - 1] : 0.0;
  };
  std::vector<int> role(n_atoms);
  for (int i = 0; i < n_atoms; ++i) {
    const int k = first[i];
    const bool cation = !anion_candidate[i] || (anion_candidate[k] && electronegativity(i) < electronegativity(k));
    role[i] = cation ? 1 : -1;
  }
  line(" => Anion / Cation assignment....");
  line(" ");
  line("    ----------------");
  line("    Anions / Cations");
  line("    ----------------");
  for (int i = 0; i < n_atoms; ++i) line("    " + Label4(a.Atom[i]) + "      " + (role[i] > 0 ? "CATION" : " ANION"));
  line("    ----------------");
  line(" ");

  // Checks.
  bool bad_pair = false;
  for (int i = 0; i < n_atoms; ++i) {
    const int k = first[i];
    if (role[i] != role[k]) continue;
    bad_pair = true;
    line(" => Error! The pair " + std::string(strings::Trim_Right(a.Atom[i].Label)) + "-" +
         std::string(strings::Trim_Right(a.Atom[k].Label)) +
         (role[i] > 0 ? " is a CATION-CATION pair" : " is an ANION-ANION pair"));
  }
  if (bad_pair) {
    Fail(" => Error in first-neighbor:  Cation-Cation or Anion-Anion first-neighbor pairs have been found");
    return;
  }
  std::vector<int> element_role(n_elements);
  bool bad_element = false;
  for (int e = 0; e < n_elements; ++e) {
    const int first_atom = element_first_atom[e];
    element_role[e] = role[first_atom];
    for (int i = first_atom + 1; i < n_atoms; ++i) {
      if (atom_element[i] != e) continue;
      if (role[i] == element_role[e]) continue;
      bad_element = true;
      line(Write_Format("(a,i4,a,i4,a)", " => Error! Atom ", first_atom + 1, " and Atom ", i + 1,
                        " must be both cations or anions"));
    }
  }
  if (bad_element) {
    Fail(" => Error in element:  Cations and anions found for an element");
    return;
  }

  // Valence lists.
  auto is_usual = [&](int e, float v) {
    const int z = element_z[e];
    if (z < 1 || z > static_cast<int>(Usual_Oxidation_States.size())) return false;
    for (int u : Usual_Oxidation_States[z - 1])
      if (static_cast<float>(u) == v) return true;
    return false;
  };
  std::vector<std::vector<int>> valences(n_elements);
  for (int e = 0; e < n_elements; ++e) {
    const int z = element_z[e];
    std::vector<int>& list = valences[e];
    if (z >= 1 && z <= static_cast<int>(Reported_Oxidation_States.size()))
      for (int state : Reported_Oxidation_States[z - 1])
        if (state * element_role[e] > 0) list.push_back(state);
    if (z == 8 && list.size() > 1) list.erase(list.begin() + 1, list.end());  // oxygen: only its first state
    if (list.empty()) list.push_back(0);
  }
  const std::string dashes46(46, '-');
  line(" => Extracting valences from Oxidation States Table....");
  line(" ");
  line("    " + dashes46);
  line("    Ion, Usual / (Reported) valences");
  line("    " + dashes46);
  for (int e = 0; e < n_elements; ++e) {
    std::string text = "    " + Symbol4(element_symbol[e]);
    for (int v : valences[e])
      text.append(is_usual(e, static_cast<float>(v)) ? Write_Format("(3x,i2)", v).append(" ")
                                                     : Write_Format("(2x,a,i2,a)", "(", v, ")"));
    line(text);
  }
  line("    " + dashes46);
  line(" ");

  // Neutral combinations; every atom counts with its multiplicity and occupancy.
  std::vector<double> weight(n_elements, 0.0);
  for (int i = 0; i < n_atoms; ++i) {
    const atoms::Atom_Type& atom = a.Atom[i];
    weight[atom_element[i]] += static_cast<double>(atom.Occ) * atom.Mult;
  }
  line(" => Searching for combinations that fulfill the electroneutrality rule...");
  line(" ");
  std::vector<Solution> solutions;
  Collect_Solutions(valences, weight, -1, solutions);
  if (solutions.empty()) {
    line("    No solution found with integer valences ");
    line("    Trying solutions with non-integer valences (mixed valence)");
    line(" ");
    bool any_transition = false;
    for (int e = 0; e < n_elements; ++e) {
      if (!Transition_Or_Rare_Earth(element_z[e])) continue;
      any_transition = true;
      Collect_Solutions(valences, weight, e, solutions);
    }
    if (!any_transition) {
      Fail(" => No transition / earth-rare ion found. Unable to set charges");
      return;
    }
    if (solutions.empty()) {
      Fail(" => No solution found. Unable to set charges");
      return;
    }
  }

  // Penalties for unusual valences.
  int n_usual = 0;
  for (Solution& s : solutions) {
    for (int e = 0; e < n_elements; ++e) {
      const float v = s.valence[e];
      if (is_usual(e, v)) continue;
      ++s.unusual;
      int best = 100;
      bool found = false;
      const int z = element_z[e];
      if (z >= 1 && z <= static_cast<int>(Usual_Oxidation_States.size()))
        for (int u : Usual_Oxidation_States[z - 1]) {
          if (u * element_role[e] <= 0) continue;
          const int distance = static_cast<int>(std::fabs(v - static_cast<float>(u)));
          best = found ? std::min(best, distance) : distance;
          found = true;
        }
      s.penalty += best;
    }
    if (s.unusual == 0) ++n_usual;
  }
  line(Write_Format("(4x,i10,a)", static_cast<int>(solutions.size()), " solutions found"));
  line(Write_Format("(4x,i10,a)", n_usual, " solutions with usual formal charges (penalty = 0)"));
  line(" ");
  if (solutions.size() > 100) {
    line("    number of solutions too large");
    line("    work only with solutions with the minimum penalty");
    int min_penalty = solutions.front().penalty;
    for (const Solution& s : solutions) min_penalty = std::min(min_penalty, s.penalty);
    std::erase_if(solutions, [&](const Solution& s) { return s.penalty != min_penalty; });
  }

  // Ordering by penalty, then by Ewald energy of the cell sites' charges.
  std::stable_sort(solutions.begin(), solutions.end(),
                   [](const Solution& l, const Solution& r) { return l.penalty < r.penalty; });
  line(" => Computing energies...");
  line(" ");
  Point_Charge_List charges;
  charges.Num_Charges = static_cast<int>(sites.size());
  charges.X = sites;
  charges.Q.assign(sites.size(), 0.0f);
  for (Solution& s : solutions) {
    std::fill(charges.Q.begin(), charges.Q.end(), 0.0f);
    for (int i = 0; i < n_atoms; ++i) {
      const float q = s.valence[atom_element[i]] * a.Atom[i].Occ;
      for (int site : atom_sites[i]) charges.Q[site] += q;
    }
    for (std::size_t k = 0; k < sites.size(); ++k)
      if (site_occ[k] > 0.0f) charges.Q[k] /= site_occ[k];
    Calc_Ewald_Energy(cell.Cr_Orth_cel, cell.Volume, charges, s.energy);
  }
  std::stable_sort(solutions.begin(), solutions.end(), [](const Solution& l, const Solution& r) {
    return l.penalty < r.penalty || (l.penalty == r.penalty && l.energy < r.energy);
  });

  // Table of solutions.
  const std::string rule = "     " + std::string(9 * n_elements + 21, '-');
  line(rule);
  std::string head;
  for (int e = 0; e < n_elements; ++e) head.append("     ").append(Symbol4(element_symbol[e]));
  line(head + "  Energy (eV/atom) Penalty");
  line(rule);
  for (const Solution& s : solutions) {
    std::string text = "    ";
    for (float v : s.valence) text.append(Write_Format("(f5.2)", v)).append("    ");
    text.append(Write_Format("(5x,f8.3,i9)", s.energy, s.penalty));
    line(text);
  }
  line(rule);
  line(" ");

  // The best solution, averaged over those equivalent to it.
  const Solution& best = solutions.front();
  std::size_t n_equivalent = 0;
  while (n_equivalent < solutions.size() && solutions[n_equivalent].penalty == best.penalty &&
         std::fabs(solutions[n_equivalent].energy - best.energy) < 0.001)
    ++n_equivalent;
  if (n_equivalent > 1) {
    line(Write_Format("(5x,i2,a)", static_cast<int>(n_equivalent), " equivalent solutions found."));
    line("        final solution = average of equivalent solutions");
  }
  bool non_integer = false;
  for (int i = 0; i < n_atoms; ++i) {
    const std::size_t e = atom_element[i];
    double sum = 0.0;
    for (std::size_t k = 0; k < n_equivalent; ++k) sum += solutions[k].valence[e];
    atoms::Atom_Type& atom = a.Atom[i];
    atom.Z = atom_z[i];
    atom.Charge = static_cast<float>(sum / static_cast<double>(n_equivalent));
    non_integer = non_integer || std::fabs(atom.Charge - std::round(atom.Charge)) > 0.001f;
  }
  if (non_integer) {
    line(" => WARNING: Non-integer valences found");
    line(" ");
  }
}

}  // namespace quellix::bondvalence
