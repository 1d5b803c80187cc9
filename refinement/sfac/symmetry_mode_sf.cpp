// Symmetry-mode structure factors: positions, occupancies and moments built from the modes once
// per phase and cycle, with the derivative of each with respect to the refined amplitudes kept
// as short lists per atom (amplitude, component, factor) for the chain rule.
#include "sfac/symmetry_mode_sf.h"

#include <cmath>

#include "sfac/nuclear_sf.h"

namespace tarnvale {
namespace {

// Builds a phase's positions, occupancies and moments from its atom parameters and symmetry-mode
// records, then hands them to the Shubnikov or the nuclear structure-factor sum. Cycle, annealing
// and displacement calls have separate cached structures, and the set-up flags together with Valid
// decide when one is rebuilt. While building, refined amplitudes leave their factors in per-atom
// chain lists. During a sum with derivatives, a sink function finds those lists through the shared
// Sinks record and passes the parameter derivatives on to the amplitudes. Sinks must therefore be
// set before a sum starts, and two sums cannot run at the same time.
struct Chain_Entry {
  int amplitude;  // 1-based amplitude number in the phase's list
  int component;  // 1..3 (coordinate or moment component), 0 for the occupancy
  float factor;   // d(parameter) / d(amplitude)
};

// Mode-built structure of one twin: positions, occupancies, moments and the chain lists.
struct Mode_Structure {
  quellix::Slot_Vector<Vec3f> Positions;  // atoms 1..SF_Max_Atoms
  quellix::Slot_Vector<float> Occupancies;
  Moment_Table Moments;
  quellix::Slot_Vector<std::vector<Chain_Entry>> Position_Chain, Occupancy_Chain, Moment_Chain;
  quellix::Slots<bool, SF_Max_Phases> Valid{}, Moments_Valid{};
  void Size() {
    // Positions stands for all five vectors here, since they are resized together. Resizing has to
    // come before references to elements are taken, which is why both build functions call Size
    // first.
    if (Positions.Last() < SF_Max_Atoms) {
      Positions.Resize(SF_Max_Atoms);
      Occupancies.Resize(SF_Max_Atoms);
      Position_Chain.Resize(SF_Max_Atoms);
      Occupancy_Chain.Resize(SF_Max_Atoms);
      Moment_Chain.Resize(SF_Max_Atoms);
    }
    Moments.Size();
  }
};

// The mode structures of the cycle, of the global search and of the displacements.
struct Mode_Structures {
  Mode_Structure Cycle_Modes, Annealing_Modes, Displacement_Modes;
};
Mode_Structures Modes;

// Trailing blanks do not count, so "Fe1  " matches "Fe1"; leading blanks and letter case do.
bool Same_Label(const std::string& a, const std::string& b) {
  auto trimmed = [](const std::string& s) {
    const auto end = s.find_last_not_of(' ');
    return end == std::string::npos ? std::string() : s.substr(0, end + 1);
  };
  return trimmed(a) == trimmed(b);
}

// The list holds the displacement amplitudes first, then the magnetic, then the occupational ones,
// and n counts through the whole list. A number outside it gives null, and callers then skip the
// record.
const SF_Amplitude* Amplitude(const SF_Phase_Type& ph, int n) {
  return n >= 1 && n <= ph.Amplitudes.Last() ? &ph.Amplitudes[n] : nullptr;
}

void Build_Positions(Mode_Structure& ms, int phase, int nat, int offset, bool occupancies) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  ms.Size();
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    Vec3f p{atom.Atom_Par[apar::X], atom.Atom_Par[apar::Y], atom.Atom_Par[apar::Z]};
    auto& pc = ms.Position_Chain[iat];
    pc.clear();
    for (const SF_Mode_Record& r : ph.V_MODES) {
      if (!Same_Label(r.Atm, atom.Atom) || r.Nm < 1 || r.Nm > ph.N_Disp_Amplitudes) continue;
      const SF_Amplitude* a = Amplitude(ph, r.Nm);
      if (!a) continue;
      for (int c = 0; c < 3; ++c) {
        // The coordinate is linear in the amplitude, so the chain factor is V times Coeff without
        // the value. With Value 0.1, V[c] 0.5 and Coeff 2 the coordinate moves by 0.1 and the
        // factor is 1. An amplitude with Npar 0 still moves the atom but gets no entry.
        p[c] += a->Value * r.V[c] * r.Coeff;
        if (a->Npar != 0 && r.V[c] != 0.0f) pc.push_back({r.Nm, c + 1, r.V[c] * r.Coeff});
      }
    }
    ms.Positions[iat] = p;
    float occ = atom.Atom_Par[apar::Occ];
    auto& oc = ms.Occupancy_Chain[iat];
    oc.clear();
    if (occupancies)
      for (const SF_Mode_Record& r : ph.O_MODES) {
        if (!Same_Label(r.Atm, atom.Atom) || r.Nm < 1 || r.Nm > ph.N_Occ_Amplitudes) continue;
        // Record numbers restart at 1 for each kind of mode, so they are shifted past the two
        // kinds before: with 3 displacement and 2 magnetic amplitudes, occupational record 1 is
        // amplitude 6.
        const int n = ph.N_Disp_Amplitudes + ph.N_Mag_Amplitudes + r.Nm;
        const SF_Amplitude* a = Amplitude(ph, n);
        if (!a) continue;
        occ += a->Value * r.V[0];
        if (a->Npar != 0) oc.push_back({n, 0, r.V[0]});
      }
    ms.Occupancies[iat] = occ;
  }
  ms.Valid[phase] = true;
}

void Build_Moments(Mode_Structure& ms, int phase, int pattern, int nat, int offset) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  ms.Size();
  Moment_Table& t = ms.Moments;
  const Vec3f L = ph.Cell[pattern].Lengths;
  t.Lengths = L;
  for (int j = 1; j <= nat; ++j) {
    const int iat = offset + j;
    const PCR_Atom_Type& atom = PCR_Atoms[iat];
    auto& mu = t.Mu[iat];
    auto& d = t.dMu[iat];
    auto& mc = ms.Moment_Chain[iat];
    // Cleared before the test on N_t, so an atom skipped there does not keep the moment or chain
    // entries of an earlier build.
    mu = Vec3f{};
    d.fill(Vec3f{});
    mc.clear();
    if (atom.N_t != 1 && atom.N_t != 3) continue;
    const auto& x = atom.Atom_Par;
    if (x[apar::Mode_Spherical] > 1.0f) {
      // Spherical moment; no magnetic mode acts on it.
      const float p = x[apar::RPhi] * Deg_To_Rad, th = x[apar::RThet] * Deg_To_Rad, m = x[apar::Rmom];
      const Vec3f dir{std::sin(th) * std::cos(p), std::sin(th) * std::sin(p), std::cos(th)};
      mu = Cartesian_To_Cell_Axes(ph.Orth_Cr_cel, L, {m * dir[0], m * dir[1], m * dir[2]});
      // d[0], d[1] and d[2] are the derivatives by moment size, azimuth and polar angle. The
      // angles are held in degrees, so k carries Deg_To_Rad: for m 2, polar angle 90 and azimuth
      // 0, d[1] is about (0, 0.035, 0) before the change of axes.
      d[0] = Cartesian_To_Cell_Axes(ph.Orth_Cr_cel, L, dir);
      const float k = m * Deg_To_Rad;
      d[1] = Cartesian_To_Cell_Axes(ph.Orth_Cr_cel, L,
                                    {-k * std::sin(th) * std::sin(p), k * std::sin(th) * std::cos(p), 0.0f});
      d[2] = Cartesian_To_Cell_Axes(
          ph.Orth_Cr_cel, L, {k * std::cos(th) * std::cos(p), k * std::cos(th) * std::sin(p), -k * std::sin(th)});
      continue;
    }
    mu = {x[apar::Rx], x[apar::Ry], x[apar::Rz]};
    for (int c = 0; c < 3; ++c) d[c][c] = 1.0f;
    for (const SF_Mode_Record& r : ph.M_MODES) {
      if (!Same_Label(r.Atm, atom.Atom) || r.Nm < 1 || r.Nm > ph.N_Mag_Amplitudes) continue;
      const int n = ph.N_Disp_Amplitudes + r.Nm;
      const SF_Amplitude* a = Amplitude(ph, n);
      if (!a) continue;
      for (int c = 0; c < 3; ++c) {
        // The cell lengths enter both the moment and its chain factor, so moments built here go
        // out of date when the cell changes, even if the amplitudes stay the same.
        mu[c] += a->Value * L[c] * r.V[c] * r.Coeff;
        if (a->Npar != 0 && r.V[c] != 0.0f) mc.push_back({n, c + 1, L[c] * r.V[c] * r.Coeff});
      }
    }
  }
  ms.Moments_Valid[phase] = true;
}

// The structure and phase whose chain lists the sinks read.
struct Sink_Source {
  Mode_Structure* Structure = nullptr;
  int Phase = 0;
};
Sink_Source Sinks;

// Applies the chain rule for one parameter of one atom. Contributions are added up, so an
// amplitude that acts on several atoms or components collects the share of each.
void Pass_To_Amplitudes(const std::vector<Chain_Entry>& chain, int component, float value) {
  const SF_Phase_Type& ph = SF_Data.Phases[Sinks.Phase];
  for (const Chain_Entry& e : chain) {
    if (e.component != component) continue;
    const SF_Amplitude* a = Amplitude(ph, e.amplitude);
    if (a && a->Npar != 0) Add_Derivative(a->Npar, Code_Sign(a->Mult) * e.factor * value);
  }
}

// k is the parameter number given by the sum: 1 to 3 are coordinates, 5 the occupancy and 6 to 8
// the moment components, so k 7 becomes component 2. Other numbers are dropped. A moment changes
// only the magnetic part, so dfn is left out there.
void Shubnikov_Mode_Sink(int iat, int k, float dfn, float dfm) {
  const SF_Phase_Type& ph = SF_Data.Phases[Sinks.Phase];
  if (k >= 1 && k <= 3) Pass_To_Amplitudes(Sinks.Structure->Position_Chain[iat], k, dfn + dfm);
  else if (k == 5 && ph.Has_Occupational_Modes) Pass_To_Amplitudes(Sinks.Structure->Occupancy_Chain[iat], 0, dfn + dfm);
  else if (k >= 6 && k <= 8) Pass_To_Amplitudes(Sinks.Structure->Moment_Chain[iat], k - 5, dfm);
}

void Nuclear_Mode_Sink(int iat, int c, float value) {
  Pass_To_Amplitudes(Sinks.Structure->Position_Chain[iat], c, value);
}

void Mode_Call(bool annealing, int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h,
               float s2, float& fn, float& fm, const Mat3i* dm, const Vec3f* dt, const char* dcode) {
  Mode_Structure& mine = annealing ? Modes.Annealing_Modes : Modes.Cycle_Modes;
  Mode_Structure& other = annealing ? Modes.Cycle_Modes : Modes.Annealing_Modes;
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  // The cycle and annealing structures share this flag. The call that finds it 0 rebuilds its own
  // structure, sets the flag and marks the other invalid, so that one is rebuilt at its next call;
  // otherwise it would go on with old amplitudes.
  auto& modes_flag = SF_Setup_Done.Modes[phase];
  if (modes_flag == 0 || !mine.Valid[phase]) {
    Build_Positions(mine, phase, nat, offset, ph.Has_Occupational_Modes || !ph.O_MODES.empty());
    if (modes_flag == 0) other.Valid[phase] = false;
    modes_flag = 1;
  }
  // Moments have their own flag and validity, so they can be rebuilt while the positions are kept.
  auto& mag_flag = SF_Setup_Done.Magnetic[phase];
  if (mag_flag == 0 || !mine.Moments_Valid[phase]) {
    Build_Moments(mine, phase, pattern, nat, offset);
    if (mag_flag == 0) other.Moments_Valid[phase] = false;
    mag_flag = 1;
  }
  Sinks.Structure = &mine;
  Sinks.Phase = phase;
  Shubnikov_Source source;
  source.Positions = &mine.Positions;
  source.Occupancies = &mine.Occupancies;
  source.Sink = annealing ? nullptr : Shubnikov_Mode_Sink;
  Shubnikov_Sum(!annealing, !annealing, mine.Moments, source, pattern, reflection, phase, nat, offset, cen, h, s2, fn,
                fm, dm, dt, dcode);
}

}  // namespace

void Calc_Symmetry_Mode_SF(int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h,
                           float s2, float& fn, float& fm, const Mat3i* dm, const Vec3f* dt, const char* dcode) {
  Mode_Call(false, pattern, reflection, phase, nat, offset, cen, h, s2, fn, fm, dm, dt, dcode);
}

void Calc_Symmetry_Mode_SF_SA(int pattern, int reflection, int phase, int nat, int offset, int cen, const Vec3f& h,
                              float s2, float& fn, float& fm, const Mat3i* dm, const Vec3f* dt, const char* dcode) {
  Mode_Call(true, pattern, reflection, phase, nat, offset, cen, h, s2, fn, fm, dm, dt, dcode);
}

void Calc_Displacement_Mode_SF(int pattern, int reflection, int phase, int nsym, int nat, int offset, int cen,
                               const Vec3f& h, float s2, float& result) {
  auto& flag = SF_Setup_Done.Modes[phase];
  if (flag == 0 || !Modes.Displacement_Modes.Valid[phase]) {
    Build_Positions(Modes.Displacement_Modes, phase, nat, offset, false);
    flag = 1;
  }
  // Set on every call, not just after a rebuild, because the previous sum may have left another
  // phase or structure here.
  Sinks.Structure = &Modes.Displacement_Modes;
  Sinks.Phase = phase;
  Nuclear_Structure_Factor_Sum(pattern, reflection, phase, nsym, nat, offset, cen, h, s2, result,
                               &Modes.Displacement_Modes.Positions, Nuclear_Mode_Sink);
}

// Stops at the first record whose number lies outside its kind's range. The build loops skip such
// records silently, so a wrong number shows up only through this check: with 3 displacement
// amplitudes, a V_MODES record numbered 4 is reported.
std::string Check_Mode_Records(int phase) {
  const SF_Phase_Type& ph = SF_Data.Phases[phase];
  struct Kind {
    const std::vector<SF_Mode_Record>* records;
    int count;
    const char* name;
  };
  for (const Kind k :
       {Kind{&ph.V_MODES, ph.N_Disp_Amplitudes, "V_MODES"}, Kind{&ph.M_MODES, ph.N_Mag_Amplitudes, "M_MODES"},
        Kind{&ph.O_MODES, ph.N_Occ_Amplitudes, "O_MODES"}})
    for (const SF_Mode_Record& r : *k.records)
      if (r.Nm < 1 || r.Nm > k.count)
        return std::string(" Mode number ") + std::to_string(r.Nm) + " of " + k.name + " has no amplitude (" +
               std::to_string(k.count) + " given) ";
  return {};
}

}  // namespace tarnvale
