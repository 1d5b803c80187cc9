// Automatic symmetry constraints of the phases of the control-file model.
#include "codes/symmetry_constraints.h"

#include <cmath>
#include <string>

#include "codes/code_arithmetic.h"
#include "codes/code_items.h"
#include "codes/constraint_directives.h"
#include "codes/refinement_codes.h"
#include "magnetic/magnetic_orbits.h"
#include "math/comparisons.h"
#include "math/math_state.h"
#include "math/vector_matrix.h"
#include "metrics/cell.h"
#include "reflections/asymmetric_units.h"
#include "base/screen_messages.h"
#include "spacegroups/lattice_centring.h"
#include "spacegroups/orbits.h"
#include "strings/fixed_text.h"
#include "system/list_directed.h"
#include "model/pcr_codes.h"

namespace tarnvale {
namespace {

// A code smaller than 0.001 in size counts as empty. A real code such as 360.0001 is far above
// that, however small its multiplier.
bool Zero(float code) { return std::fabs(code) < 0.001f; }

// A new parameter of multiplier +1 for the code.
void Number_Code(float& code) { code = Compose_Code(++Maximum_Lcode, 1.0f); }

// Trailing blanks are ignored on both sides, so a blank-padded atom label still matches; letter
// case has to agree.
bool In_List(const std::vector<std::string>& list, std::string_view label) {
  const std::string_view l = quellix::strings::Trim_Right(label);
  for (const std::string& s : list)
    if (quellix::strings::Trim_Right(s) == l) return true;
  return false;
}

// Only positive kinds qualify. The kinds -2, -3 and -5 still hold an isotropic B and become
// positive in Turn_Biso_Into_Betas, which therefore has to run before this test is used on an
// atom.
bool Carries_Betas(int n_t) { return n_t == 2 || n_t == 3 || n_t == 5; }
bool Carries_Moment(int n_t) { return n_t == 1 || n_t == 3; }

// The magnetic symmetry of the phase is a Shubnikov group.
bool Shubnikov_Phase(const PCR_Phase_Type& ph) {
  return (std::abs(ph.Jbt) == Jbt_Nuclear_Magnetic && ph.Isy == Isy_Shubnikov) || ph.Jbt == -Jbt_Modes;
}

// Step 3a: vectors given with a negative count get their opposites, refined with the same
// parameters and the opposite multipliers.
void Add_Opposite_Vectors(int phase) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  if (ph.Nvk_Negative != 'Y' || ph.Nvk <= 0) return;
  const int nvk = ph.Nvk;
  // Tested before anything is written, so a phase whose doubled list does not fit keeps its
  // vectors, codes and count unchanged.
  if (2 * nvk > Max_Vector_Slots) {
    Write_Screen_Message(" => W A R N I N G: the opposite propagation vectors of phase " + std::to_string(phase) +
                         " do not fit the " + std::to_string(Max_Vector_Slots) + " vectors of a phase: not added");
    return;
  }
  Magnetic_Phase_Model& m = ph.Magnetic;
  for (int i = 1; i <= nvk; ++i) {
    for (int c = 0; c < 3; ++c) {
      float& code = m.Kvec_Code[i][c];
      // `code` is a reference: the number goes into the original vector's slot first, and the
      // negated copy below then carries the same parameter. Negating a bare mark would let the two
      // be numbered apart.
      if (Marks_For_Numbering(code) && PCR.Aut) code = Compose_Code(++Maximum_Lcode, Marked_Multiplier(code));
      m.Kvec[i + nvk][c] = -m.Kvec[i][c];
      m.Kvec_Code[i + nvk][c] = -code;
    }
  }
  // Raised only after the loop. With two vectors given, 1 and 2 are copied to slots 3 and 4 and
  // the count becomes 4.
  ph.Nvk = 2 * nvk;
}

// Step 3e: the six cell codes of the phase in every pattern.
void Constrain_Cell_Codes(int phase, const Phase_Directives& d) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const int laue = ph.Magnetic.Laue;
  const char axis = quellix::reflections::Monoclinic_Axis_Letter(ph.Magnetic.SpG.Setting_Choice);
  // Each pattern has its own six codes, so a marked cell gets separate parameters in every
  // pattern.
  for (int p = 1; p <= Patterns_In_Use(); ++p) {
    float* c[6];
    for (int k = 0; k < 6; ++k) c[k] = &ph.PAR_Code(par::Cell_A + k, p);
    // References into the phase's code slots: the chained assignments below write straight into
    // the model.
    float &a = *c[0], &b = *c[1], &cc = *c[2], &alpha = *c[3], &beta = *c[4], &gamma = *c[5];
    // Only empty codes are marked, so numbers already given survive. Fixing comes second and wins
    // when both are asked for.
    if (d.Vary_Cell)
      for (float* code : c)
        if (Zero(*code)) *code = 1.0f;
    if (d.Fix_Cell)
      for (float* code : c) *code = 0.0f;
    // The code of a is numbered before the switch copies it. With 12 as the highest number, a mark
    // of 1.0 becomes 131, and b = a then shares parameter 13; copying the bare mark would end in a
    // separate parameter for each edge.
    if (Marks_For_Numbering(a)) a = Compose_Code(++Maximum_Lcode, Marked_Multiplier(a));
    switch (laue) {
      // Only the angle belonging to the unique axis keeps its code; the edges stay independent,
      // and marks left on b and c are not numbered here.
      case 2:
        if (axis == 'b') alpha = gamma = 0.0f;
        if (axis == 'c') alpha = beta = 0.0f;
        if (axis == 'a') beta = gamma = 0.0f;
        break;
      case 3: alpha = beta = gamma = 0.0f; break;
      case 4:
      case 5:
        b = a;
        alpha = beta = gamma = 0.0f;
        break;
      case 6:
      case 7:
        // alpha is a parameter of its own beside a, and like a it needs its number before beta and
        // gamma copy it.
        if (Marks_For_Numbering(alpha)) alpha = Compose_Code(++Maximum_Lcode, Marked_Multiplier(alpha));
        b = cc = a;
        beta = gamma = alpha;
        break;
      case 8:
      case 9:
      case 10:
      case 11:
      case 12:
        // The refinement of a hexagonal cell ties gamma's code to that of a.
        b = gamma = a;
        alpha = beta = 0.0f;
        break;
      case 13:
      case 14:
        b = cc = a;
        alpha = beta = gamma = 0.0f;
        break;
      // With any other Laue number all six codes stay as they are, apart from the numbering of a.
      default: break;
    }
  }
}

// The site's operators as indices of the magnetic group's operator list; false when one has no
// match there (the magnetic routine then finds the stabiliser itself).
bool Magnetic_Site(const quellix::spacegroups::Spg_Type& group, const quellix::magnetic::Magnetic_Space_Group_Type& mag,
                   int order, const std::array<int, Max_Site_Order>& ops, std::array<int, Max_Site_Order>& mag_ops) {
  // Every operator of the site must find a partner. The first one without a match ends the search,
  // and `mag_ops` is then only partly filled and must not be used.
  for (int k = 0; k < order; ++k) {
    const int index = ops[k];
    if (index < 0 || index >= static_cast<int>(group.Operators.size())) return false;
    const auto& op = group.Operators[index];
    int found = -1;
    // Bounded by both the list's size and Multip, so entries beyond the group's multiplicity are
    // not matched.
    for (int j = 0; j < static_cast<int>(mag.Symop.size()) && j < mag.Multip && found < 0; ++j) {
      const auto& s = mag.Symop[j];
      if (s.Rotation != op.Rotation) continue;
      bool same = true;
      for (int i = 0; i < 3; ++i) {
        const float d = s.Translation[i] - op.Translation[i];
        // Translations are compared modulo whole cells: 0.5 against -0.5 differs by 1.0, which
        // rounds away, while 0.5 against 0 does not match.
        same = same && std::fabs(d - std::round(d)) < 0.001f;
      }
      if (same) found = j;
    }
    if (found < 0) return false;
    mag_ops[k] = found;
  }
  return true;
}

// The phases whose atoms the constraints reach: crystal structures, symmetry modes and
// nuclear-and-magnetic phases.
bool Atoms_Constrained(int jbt) {
  return jbt == Jbt_Crystal || jbt == Jbt_Modes || jbt == -Jbt_Modes || jbt == Jbt_Nuclear_Magnetic ||
         jbt == -Jbt_Nuclear_Magnetic;
}

// Step 3f: every atom of the phase.
void Constrain_Atoms(int phase, int offset, const Phase_Directives& d) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const quellix::spacegroups::Spg_Type& group = ph.Magnetic.SpG;
  quellix::spacegroups::Make_Centring_Vectors(group.Lattice_Symbol);
  // Clipped to the atom table, so a count that runs past its end cannot index outside it.
  const int last = std::min(offset + Atoms_Of(phase), PCR_Max_Atoms);
  // Ascending order matters: step 4 copies codes from earlier atoms, which must already have been
  // through all their steps.
  for (int ia = offset + 1; ia <= last; ++ia) {
    PCR_Atom_Type& at = PCR_Atoms[ia];
    auto& value = at.Atom_Par;
    auto& code = at.Atom_Codes;

    // 1. Betas asked for from Biso.
    Turn_Biso_Into_Betas(phase, at);
    // 2, 3. vary-b for the phase or the atom.
    auto vary_b = [&] {
      // Fills empty codes only, so a second call for the same atom changes nothing. All six betas
      // get a number here; step 13 ties or drops those the site does not leave free, and the gaps
      // close when the numbering is compacted.
      if (Carries_Betas(at.N_t)) {
        for (int k = apar::bet11; k <= apar::bet23; ++k)
          if (Zero(code[k])) Number_Code(code[k]);
      } else if (Zero(code[apar::Biso])) {
        Number_Code(code[apar::Biso]);
      }
    };
    if (d.Vary_B) vary_b();
    if (In_List(d.Vary_Labels[List_b], at.Atom)) vary_b();

    // 4. An earlier atom of the phase on the same site with the same kind: this one shares its
    // position and displacement parameters.
    bool shared = false;
    // Searches backwards and stops above `offset`, so the nearest earlier match is taken and atoms
    // of other phases are never reached.
    for (int j = ia - 1; j > offset && !shared; --j) {
      PCR_Atom_Type& other = PCR_Atoms[j];
      if (other.N_t != at.N_t) continue;
      const std::array<float, 3> u{value[apar::X], value[apar::Y], value[apar::Z]};
      const std::array<float, 3> v{other.Atom_Par[apar::X], other.Atom_Par[apar::Y], other.Atom_Par[apar::Z]};
      if (!quellix::math::Equal_Real_Vectors(u, v, 3)) continue;
      // The coordinates are copied along with their codes, so two positions equal only within the
      // tolerance become identical. For the displacement parameters just the codes are taken over.
      for (int k = apar::X; k <= apar::Z; ++k) value[k] = other.Atom_Par[k], code[k] = other.Atom_Codes[k];
      if (at.N_t != 0)
        for (int k = apar::bet11; k <= apar::bet23; ++k) code[k] = other.Atom_Codes[k];
      else code[apar::Biso] = other.Atom_Codes[apar::Biso];
      shared = true;
    }
    // The copied codes already follow the site symmetry, so the remaining steps are skipped for
    // this atom.
    if (shared) continue;

    // 5. Site symmetry of the position reduced into the cell.
    const Vec3f x{value[apar::X], value[apar::Y], value[apar::Z]};
    int order = 0;
    std::array<int, Max_Site_Order> ops{};
    std::array<Vec3f, Max_Site_Order> translations{};
    // Found once and handed to the position, beta and moment steps, so all three work from the
    // same operator list.
    quellix::spacegroups::Find_Site_Symmetry(quellix::math::Reduce_Vector_Modulo_One(x), group, order, ops,
                                             translations);

    // 6, 7. Positions and moments switched on.
    if (In_List(d.Vary_Labels[List_xyz], at.Atom))
      for (int k = apar::X; k <= apar::Z; ++k)
        if (Zero(code[k])) code[k] = 1.0f;
    // The lists for single coordinates are reached by adding the parameter index to List_xyz, so
    // their order must stay in step with X, Y, Z.
    for (int k = apar::X; k <= apar::Z; ++k)
      if (In_List(d.Vary_Labels[List_xyz + k], at.Atom) && Zero(code[k])) code[k] = 1.0f;
    if (d.Vary_xyz)
      for (int k = apar::X; k <= apar::Z; ++k)
        if (Zero(code[k])) code[k] = d.M_xyz;
    // Codes already present are kept; only empty ones take the phase's multiplier.
    if (d.Vary_Moments && Carries_Moment(at.N_t))
      for (int k = apar::Rx; k <= apar::Rz; ++k)
        if (Zero(code[k])) code[k] = d.M_Moments;

    // 8. Types whose atoms are all fixed.
    const std::string_view type = quellix::strings::Trim_Right(at.Typ);
    for (const std::string& t : d.Fix_Types)
      if (quellix::strings::Trim_Right(t) == type) {
        // Clears every parameter of the atom, not just its position. Step 9 comes later and can
        // still give such an atom a B code.
        for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k) code[k] = 0.0f;
        break;
      }

    // 9. One isotropic B per type: the first pair whose type is the atom's.
    const std::string type4(quellix::strings::Trim_Right(quellix::strings::Fit_Text(at.Typ, 4)));
    // Words come in pairs of type and value, with one parameter number per pair: at j = 2 the type
    // is word 2, the value word 3 and the number entry 1.
    for (std::size_t j = 0; j + 1 < d.Same_Words.size() && j / 2 < d.Same_Numbers.size(); j += 2) {
      if (quellix::strings::Trim_Right(quellix::strings::Fit_Text(d.Same_Words[j], 4)) != type4) continue;
      float b = 0.0f;
      // Only a negative value replaces the atom's B, by its size: "-0.5" sets 0.5. A positive or
      // unreadable word leaves the B as it is.
      if (quellix::system::Read_List(d.Same_Words[j + 1], b) == 0 && b < 0.0f) value[apar::Biso] = std::fabs(b);
      // All atoms of the type that reach this step receive the same number, which makes their B
      // one parameter.
      code[apar::Biso] = Compose_Code(d.Same_Numbers[j / 2], 1.0f);
      break;
    }

    // 10, 11. Fixed by label or for the whole phase.
    if (In_List(d.Fix_Labels[List_xyz], at.Atom))
      for (int k = apar::X; k <= apar::Z; ++k) code[k] = 0.0f;
    // Fixing follows all the switching on, so it prevails over the vary directives and over marks
    // read with the model.
    for (int k = apar::X; k <= apar::Z; ++k)
      if (In_List(d.Fix_Labels[List_xyz + k], at.Atom)) code[k] = 0.0f;
    if (In_List(d.Fix_Labels[List_b], at.Atom)) {
      if (Carries_Betas(std::abs(at.N_t)))
        for (int k = apar::bet11; k <= apar::bet23; ++k) code[k] = 0.0f;
      else code[apar::Biso] = 0.0f;
    }
    if (d.Fix_xyz)
      for (int k = apar::X; k <= apar::Z; ++k) code[k] = 0.0f;
    if (d.Fix_Moments)
      for (int k = apar::Rx; k <= apar::Rz; ++k) code[k] = 0.0f;
    // Also removes a code that step 9 has just given.
    if (d.Fix_B) {
      code[apar::Biso] = 0.0f;
      if (Carries_Betas(at.N_t))
        for (int k = apar::bet11; k <= apar::bet23; ++k) code[k] = 0.0f;
    }

    // 12-14. The site symmetry on positions, betas and moments.
    const std::span<const int> site_ops(ops.data(), ops.size());
    // The spans cover the whole arrays; `order` tells how many leading entries count.
    const std::span<const Vec3f> site_tr(translations.data(), translations.size());
    Vec3f pcodes{code[apar::X], code[apar::Y], code[apar::Z]};
    // Numbers the remaining marks from Maximum_Lcode, then ties them. On a site x,x,z with 20 in
    // use, three marks of 1.0 become 211, 221 and 231, and y then follows x: 211, 211, 231.
    Get_atompos_ctr(x, group, Maximum_Lcode, pcodes, order, site_ops, site_tr);
    for (int k = 0; k < 3; ++k) code[apar::X + k] = pcodes[k];
    if (Carries_Betas(at.N_t)) {
      Beta_Vector betas{}, bcodes{};
      // Values travel with the codes because the site may force a beta to 0 or to a multiple of
      // another. With all six codes empty the routine returns early and the values stay untouched.
      for (int k = 0; k < 6; ++k) betas[k] = value[apar::bet11 + k], bcodes[k] = code[apar::bet11 + k];
      get_atombet_ctr(x, betas, group, Maximum_Lcode, bcodes, order, site_ops, site_tr);
      for (int k = 0; k < 6; ++k) value[apar::bet11 + k] = betas[k], code[apar::bet11 + k] = bcodes[k];
    }
    // Shubnikov_Phase ignores the sign of the nuclear-and-magnetic type, so the negative one has
    // to be excluded here.
    if (Carries_Moment(at.N_t) && Shubnikov_Phase(ph) && ph.Jbt != -Jbt_Nuclear_Magnetic) {
      Vec3f moment{value[apar::Rx], value[apar::Ry], value[apar::Rz]};
      Vec3f mcodes{code[apar::Rx], code[apar::Ry], code[apar::Rz]};
      std::array<int, Max_Site_Order> mag_ops{};
      // The site's indices refer to the nuclear operator list and have to be translated for the
      // magnetic one.
      if (Magnetic_Site(group, ph.Magnetic.Mag_Group, order, ops, mag_ops))
        quellix::magnetic::Derive_Moment_Codes(x, moment, ph.Magnetic.Mag_Group, Maximum_Lcode, mcodes, order,
                                               std::span<const int>(mag_ops.data(), mag_ops.size()), site_tr);
      else quellix::magnetic::Derive_Moment_Codes(x, moment, ph.Magnetic.Mag_Group, Maximum_Lcode, mcodes);
      for (int k = 0; k < 3; ++k) value[apar::Rx + k] = moment[k], code[apar::Rx + k] = mcodes[k];
    }
  }
}

}  // namespace

void Turn_Biso_Into_Betas_Asked() {
  int offset = 0;
  for (int phase = 1; phase <= Phases_In_Use(); ++phase) {
    if (Atoms_Constrained(PCR_Phases[phase].Jbt))
      for (int a = offset + 1; a <= std::min(offset + Atoms_Of(phase), PCR_Max_Atoms); ++a)
        Turn_Biso_Into_Betas(phase, PCR_Atoms[a]);
    // Advanced for skipped phases too, since their atoms still occupy places in the common table.
    offset += Atoms_Of(phase);
  }
}

void Turn_Biso_Into_Betas(int phase, PCR_Atom_Type& atom) {
  // Converted atoms have a positive kind, so calling this again for the same atom does nothing.
  if (atom.N_t != -2 && atom.N_t != -3 && atom.N_t != -5) return;
  auto& value = atom.Atom_Par;
  auto& code = atom.Atom_Codes;
  Beta_Vector betas{}, bcodes{};
  Biso_To_Betas(phase, value[apar::Biso], code[apar::Biso], betas, bcodes);
  // A B code of 361 leaves beta11 with 361 and the other five with the bare mark 1.0, still to be
  // numbered.
  for (int k = 0; k < 6; ++k) value[apar::bet11 + k] = betas[k], code[apar::bet11 + k] = bcodes[k];
  atom.N_t = -atom.N_t;
  // Cleared only after the conversion has read them; from here the betas alone hold the
  // displacement.
  value[apar::Biso] = 0.0f;
  code[apar::Biso] = 0.0f;
}

void Biso_To_Betas(int phase, float b, float b_code, Beta_Vector& betas, Beta_Vector& codes) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  if (ph.Phase_Cell_Set) {
    // Selects the overload taking a cell, which does the actual conversion.
    Biso_To_Betas(ph.Phase_Cell, b, b_code, betas, codes);
    return;
  }
  // The cell as the first pattern gives it, before the set-up has built the phase's record.
  quellix::metrics::Cell_Type cell;
  quellix::metrics::Set_Cell_From_Parameters({ph.PAR(par::Cell_A, 1), ph.PAR(par::Cell_B, 1), ph.PAR(par::Cell_C, 1)},
                                             {ph.PAR(par::Cell_D, 1), ph.PAR(par::Cell_E, 1), ph.PAR(par::Cell_F, 1)},
                                             cell);
  Biso_To_Betas(cell, b, b_code, betas, codes);
}

void Apply_Symmetry_Constraints() {
  // Runs first so that new numbers start above all those in use: a highest code of 361 gives 36,
  // and the next new code is 371. The slots must hold composed codes, not multipliers.
  Get_Maximum_Lcode(Maximum_Lcode);
  // Leaves before the tolerance is changed, so nothing needs resetting.
  if (Phases_In_Use() == 0) return;
  quellix::math::Set_Math_Tolerance(0.001f);
  int offset = 0;
  for (int phase = 1; phase <= Phases_In_Use(); ++phase) {
    PCR_Phase_Type& ph = PCR_Phases[phase];
    // Opposite vectors and the DLIM directives are handled even when Aut is off; the constraints
    // on cell and atoms need it on.
    Add_Opposite_Vectors(phase);
    Apply_DLIM_Directives(phase, ph.Phase_Name);
    if (PCR.Aut) {
      // Fresh for each phase, so directives do not carry over to the next one.
      Phase_Directives d;
      Read_Phase_Directives(phase, d);
      Constrain_Cell_Codes(phase, d);
      if (Atoms_Constrained(ph.Jbt)) Constrain_Atoms(phase, offset, d);
    }
    offset += Atoms_Of(phase);
  }
  quellix::math::Reset_Math_Tolerance();
}

}  // namespace tarnvale
