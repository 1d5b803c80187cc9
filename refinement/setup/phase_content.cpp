// Chemical content of a phase's cell.
#include "setup/phase_content.h"

#include <cmath>
#include <string>

#include "model/pcr_codes.h"
#include "model/pcr_phase_model.h"
#include "scattering/element_table.h"
#include "base/setup_state.h"
#include "setup/site_symmetry.h"
#include "spacegroups/orbits.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

quellix::Vec3f Position_Of(const PCR_Atom_Type& a) {
  return {a.Atom_Par[apar::X], a.Atom_Par[apar::Y], a.Atom_Par[apar::Z]};
}

}  // namespace

std::string Atom_Element_Symbol(const PCR_Atom_Type& a) {
  std::string text;
  if (a.N_t == 1 || a.N_t == 3) text = a.Typ.size() > 1 ? a.Typ.substr(1, 2) : std::string();
  else if (std::abs(a.N_t) == 4) text = a.Atom.substr(0, 2);
  else text = a.Typ.substr(0, 2);
  text.resize(2, ' ');
  for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (text[1] < 'A' || text[1] > 'Z') text[1] = ' ';
  return text;
}

namespace {

// The first-site factor f and the content sum of the phase's cell; with `store` the factor and
// every atom's site multiplicity and normalised occupation go to the set-up state, with
// `listing` one line per atom to unit 7.
struct Cell_Content {
  float f = 0.0f;
  float sum = 0.0f;
};

Cell_Content Content_Of(int phase, bool store, bool listing) {
  PCR_Phase_Type& ph = PCR_Phases[phase];
  const auto& group = ph.Magnetic.SpG;
  const int offset = Atom_Offset(phase);
  const int nat = ph.Nat;
  const float general = static_cast<float>(group.Multiplicity);
  Cell_Content c;
  if (nat < 1) {
    if (store) Setup_State.First_Site_Factor[phase] = 0.0f;
    return c;
  }
  const PCR_Atom_Type& first = PCR_Atoms[offset + 1];
  const int m1 = Phase_Site_Multiplicity(ph, Position_Of(first));
  float occupation = first.Atom_Par[apar::Occ];
  if (nat >= 2) {
    const PCR_Atom_Type& second = PCR_Atoms[offset + 2];
    const float dx = std::fabs(first.Atom_Par[apar::X] - second.Atom_Par[apar::X]) +
                     std::fabs(first.Atom_Par[apar::Y] - second.Atom_Par[apar::Y]) +
                     std::fabs(first.Atom_Par[apar::Z] - second.Atom_Par[apar::Z]);
    if (dx < 0.001f) occupation += second.Atom_Par[apar::Occ];
  }
  float f = m1 > 0 ? general * occupation / static_cast<float>(m1) : 0.0f;
  // An empty first site gives nothing to normalise by: keep the occupations as given. So does one
  // occupied to less than a millionth, by which the others would leave the numbers (a first
  // occupancy of 1e-40 gave a content of Infinity and an ATZ of NaN).
  if (!(f > 1.0e-6f)) f = 1.0f;
  c.f = f;
  if (store) Setup_State.First_Site_Factor[phase] = f;

  for (int i = 1; i <= nat; ++i) {
    const int index = offset + i;
    const PCR_Atom_Type& a = PCR_Atoms[index];
    const int m = Phase_Site_Multiplicity(ph, Position_Of(a));
    const float n = m > 0 ? a.Atom_Par[apar::Occ] * general / static_cast<float>(m) / f : 0.0f;
    if (store) {
      Setup_State.Site_Multiplicity[index] = m;
      Setup_State.Site_Occupation[index] = n;
    }
    const std::string symbol = Atom_Element_Symbol(a);
    float weight = 0.0f;
    quellix::scattering::Lookup_Atomic_Weight(symbol, weight);
    const float w = std::abs(a.N_t) == 4 && a.Typ != "MULT" ? a.Atom_Par[apar::FF(2)] : 1.0f;
    const float mass = w * weight;
    c.sum += static_cast<float>(m) * n * mass;
    if (listing)
      quellix::system::Write_Format_To_Unit(Listing_Unit, "(5a,f10.4)",
                                            "      -> Atom: ", quellix::strings::Fit_Text(a.Typ, 4),
                                            ",  Chemical element: ", symbol, "  Atomic Mass: ", mass);
  }
  return c;
}

}  // namespace

void Calc_Cell_Content(int phase, float& content_sum, float& atz, bool listing) {
  const Cell_Content c = Content_Of(phase, true, listing);
  content_sum = c.sum;
  atz = c.f * c.f * c.sum;
}

float Phase_ATZ(int phase) {
  const Cell_Content c = Content_Of(phase, false, false);
  return c.f * c.f * c.sum;
}

bool ATZ_From_Content(const PCR_Phase_Type& ph) {
  const int ajbt = std::abs(ph.Jbt);
  return ph.Jbt == Jbt_Crystal || ajbt == Jbt_Magnetic || ajbt == Jbt_Rigid_Bodies || ajbt == Jbt_Modes ||
         ajbt == Jbt_Nuclear_Magnetic;
}

}  // namespace tarnvale
