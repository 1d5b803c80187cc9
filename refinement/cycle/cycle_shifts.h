// The shifts of one least-squares cycle applied to the model: the atoms, moments and domain
// populations of every phase, the profile and global parameters of each phase in each pattern
// and the pattern's global parameters, each through its limits, relaxation factor and guards;
// the values, shifts and deviations stored per refined parameter (VALX, SVALX, DVX); and the
// plain record of what was done, which the cycle listing reads to write its text.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "base/run_arrays.h"
#include "base/setup_state.h"
#include "cycle/r_factors.h"
#include "cycle/shift_limits.h"
#include "metrics/cell.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "system/one_based.h"

namespace tarnvale {

// Values, shifts and deviations of the 64 slots of an atom, as one step of the cycle left them.
struct Atom_Slot_Changes {
  quellix::Slots<float, PCR_Max_Atom_Parameters> Value{}, Shift{}, Sigma{};
};

// What the shifts did to one atom: the coordinate, displacement, occupancy, modulation and beta
// (or rigid-body) slots; the form-factor coefficients (slots 13..64, shifted after the betas) and
// the number of their shifts discarded as beyond 10; the moment slots.
struct Atom_Shifts {
  Atom_Slot_Changes Main;
  Atom_Slot_Changes Form_Factor;
  int Discarded_Form_Factor_Shifts = 0;
  Atom_Slot_Changes Moment;
  // The imaginary components of the moment are listed (the atom's propagation vector, before
  // the cycle moved it, is not equivalent to its opposite).
  bool Imaginary_Listed = false;
};

// One stored moment: components along a, b, c (Bohr magnetons), their deviations and a weight.
struct Stored_Moment {
  Vec3f M{};
  Vec3f Sigma{};
  float Weight = 0.0f;
};

// The moments stored by the last cycle for each phase (1..16), one per atom that carries a
// moment, in atom order; the store is sized from the phase's atoms.
using Moment_Store_Type = quellix::Slots<std::vector<Stored_Moment>, PCR_Max_Phases>;
inline Moment_Store_Type Moment_Store;

// What the shifts did to one phase's own parameters.
struct Phase_Shifts {
  // The phase's cell before its profile parameters moved, and the cosines of the cell angles of
  // the first refined pattern that holds the phase at that time: the atom and moment listings
  // are of that cell.
  quellix::metrics::Cell_Type Cell;
  float Cos_Alpha = 0.0f, Cos_Beta = 0.0f, Cos_Gamma = 0.0f;
  int Spherical = 0;          // moments in spherical form
  bool Betas = false;         // the beta (or rigid-body) slots were shifted
  bool Form_Factors = false;  // the form-factor coefficients were shifted
  // Domain populations: value (renormalised), shift and deviation of each (domain, chirality).
  quellix::Slots<Population_Slots, Max_Domains> Population{}, Population_Shift{}, Population_Sigma{};
};

// What the shifts did to a phase in a pattern.
struct Profile_Shifts {
  int Phase = 0, Pattern = 0;
  // Value, shift and deviation of every profile slot (1..1800), the value as the pair's shifts
  // and guards left it before the guards of the multi-axial preferred orientation.
  quellix::Slot_Vector<float> Value{PCR_Max_Profile_Parameters};
  quellix::Slot_Vector<float> PAR_SIG{PCR_Max_Profile_Parameters};
  quellix::Slot_Vector<float> PAR_SHIFT{PCR_Max_Profile_Parameters};
  // The cell from the refined metric and its deviations (the diagonal of CELL_COV).
  quellix::Slots<float, 6> NEW_CELL{};
  quellix::Slots<quellix::Slots<float, 6>, 6> CELL_COV{};
  // Shifts and deviations of the propagation-vector components, one row per vector slot.
  quellix::Slots<Vec3f, Max_Vector_Slots> Kvec_Shift{}, Kvec_Sigma{};
  // The multi-axial preferred orientation before its guards: r, its deviation, f, its deviation.
  quellix::Slots<std::array<float, 4>, Max_Preferred_Axes> PO_Table{};
  // Warning lines of the guards, in the order the listing writes them: those of the slots
  // (before the further parameters), of the scale, extinction, absorption and orientation (after
  // them), and of the multi-axial model (before its table).
  std::vector<std::string> Slot_Warnings, Pair_Warnings, Axis_Warnings;
};

// What the shifts did to a pattern's global parameters.
struct Pattern_Shifts {
  quellix::Slots<float, PCR_Max_Global_Parameters> Shift{}, Sigma{};
  bool P0_Above_One = false;               // P0 of the micro-absorption went back to its value
  bool Micro_Absorption_Negative = false;  // a micro-absorption parameter went back to its value
};

// The record of one cycle's shifts.
struct Cycle_Shift_Record {
  int Cycle = 0;
  bool Convergence_Pass = false;  // the pass after convergence: every shift zero
  // Set by the caller before the final pass when the pass recalculates the kept state of an
  // earlier, best cycle (a series' fit that ended worse than it) rather than a converged one:
  // the pass then says so instead of naming a convergence; 0 otherwise.
  int Kept_Cycle = 0;
  // The pass after the patterns were calculated again from the final parameters of cycles that
  // did not converge: every shift zero.
  bool Final_State_Pass = false;
  // Set by the cycles: the final parameters will be calculated again, the final blocks of the
  // listing wait for the pass after that calculation.
  bool Final_State_Follows = false;
  // Set by the cycles: a finish was asked for (the stop file, Exit in the window build), so this
  // cycle is the last one and its listing is the final one, as that of cycle NCY.
  bool Finish_Asked = false;
  int Phases = 0;
  quellix::Slots<Phase_Shifts, PCR_Max_Phases> Phase;
  quellix::Slot_Vector<Atom_Shifts> Atoms;  // by atom number, 1..the atoms of the phases
  std::vector<Profile_Shifts> Pairs;        // in the order they were shifted
  quellix::Slots<Pattern_Shifts, PCR_Max_Patterns> Pattern;
  int NPOUT = 0;  // parameters stopped at a limit (JPOUT(1..NPOUT))

  // The pair of phase in pattern, nullptr when it was not shifted.
  const Profile_Shifts* Pair(int phase, int pattern) const;
};

// The record of the run's last cycle of shifts, which the cycles list.
inline Cycle_Shift_Record Cycle_Shifts;

// The pass of the cycles' steps: the pass of a cycle, which applies the shifts its solution
// gives, or the final pass that follows the cycles (after convergence, or the model calculated
// without cycles, or the final parameters calculated again), whose shifts are zero.
enum class Cycle_Pass { Cycle, Convergence, Final_State };

// Applies the shifts of cycle `cycle` (VX, scaled by the relaxation factors) to the model and
// keeps the record of them in record; in the convergence pass the shifts are zero. The work lists
// of the cycle's shifts are those of work (started here, their NPOUT copied into the record).
// chi2_statistics: the caller has just made the statistics of the profile patterns its Chi2 sums
// (every refined pattern but those of integrated intensities), from the patterns as they are; the
// others are made here, into pattern_statistics.
//   reads   pcr; VX, RJAC, the codes and limits of every refined value (params, patterns,
//           phases, atoms, domains); the symmetry-mode tables modes; the observed and calculated
//           points (points) of the patterns whose statistics are made here
//   writes  the refined values of patterns, phases, atoms and domains and the multipliers the
//           guards halve; VALX, SVALX, DVX, IANA, SHF, JPOUT of params; the phases' cells and
//           their volumes in setup; moments; pattern_statistics; record, work; the screen
void Apply_Cycle_Shifts(int cycle, Cycle_Pass pass, bool chi2_statistics, const PCR_Control_Type& pcr,
                        PCR_Pattern_List& patterns, PCR_Phase_List& phases, PCR_Atom_List& atoms,
                        Refined_Params_Type& params, const Pattern_Arrays_Type& points, Magnetic_Domains_Type& domains,
                        const Mode_Tables_Type& modes, Setup_State_Type& setup,
                        Pattern_Statistics_Type& pattern_statistics, Moment_Store_Type& moments,
                        Cycle_Shift_Record& record, Cycle_Work_Type& work);

// What the cycles call after the shifts of each cycle: the listing of the record.
using Cycle_Lister = std::function<void(const Cycle_Shift_Record&)>;

// The lengths and the two conversion matrices of a cell, as the moment routines take them.
struct Moment_Cell {
  float a = 1, b = 1, c = 1;
  Mat3f Cr{}, Orth{};
};
Moment_Cell Moment_Cell_Of(const quellix::metrics::Cell_Type& cell);
// The covariance of the atom's slots s and t from the codes and the inverted matrix of params.
float Moment_Covariance(const PCR_Atom_Type& atom, int s, int t, const Refined_Params_Type& params);
// Components along a, b, c of a moment in spherical form (modulus, azimuth, polar angle in
// values[s..s+2]), with their deviations from the covariance of the atom's three slots.
void Spherical_Moment_Components(const Moment_Cell& cell, const PCR_Atom_Type& atom,
                                 const quellix::Slots<float, PCR_Max_Atom_Parameters>& values, int s,
                                 const Refined_Params_Type& params, Vec3f& mc, Vec3f& sigma);

// Phase p of phases contributes to pattern n.
bool Phase_In_Pattern(int p, int n, const PCR_Phase_List& phases);
// Pattern n is refined.
bool Pattern_Refined(int n, const PCR_Control_Type& pcr);

// ---- the steps of Apply_Cycle_Shifts, each in its place of the cycle's order

// Keeps the cell of phase and the cosines of its angles in the record (before its profile
// parameters move).
void Keep_Phase_Cell(int phase, const PCR_Control_Type& pcr, const PCR_Phase_List& phases, Cycle_Shift_Record& record);
// The moments, domain populations and moment store of phase (its Nat atoms after the first
// `first` atoms). spherical is 1 for moments in spherical form; the refined values go through the
// box limits of work.
//   reads   pcr, phases, modes, VX and RJAC of params
//   writes  the moment slots and mode-distorted positions of atoms, the populations of domains,
//           VALX, SVALX, DVX, IANA, SHF, JPOUT of params, moments[phase], record, work
void Apply_Moment_Shifts(int Nat, int phase, int first, int spherical, const PCR_Control_Type& pcr,
                         const PCR_Phase_List& phases, PCR_Atom_List& atoms, Refined_Params_Type& params,
                         Magnetic_Domains_Type& domains, const Mode_Tables_Type& modes, Moment_Store_Type& moments,
                         Cycle_Shift_Record& record, Cycle_Work_Type& work);
// The profile and global parameters of phase in pattern, with their guards, the propagation
// vectors (once per cycle) and the cell from the refined metric; the refined values go through
// the box limits of work.
//   reads   pcr, patterns, VX and RJAC of params
//   writes  the profile slots, multipliers, propagation vectors and cell of phases[phase],
//           VALX, SVALX, DVX, IANA, SHF, JPOUT of params, the phase's volume in setup, w, work
void Apply_Profile_Shifts(int pattern, int phase, const PCR_Control_Type& pcr, const PCR_Pattern_List& patterns,
                          PCR_Phase_List& phases, Refined_Params_Type& params, Setup_State_Type& setup,
                          Profile_Shifts& w, Cycle_Work_Type& work);
// Starts the profile shifts of a cycle: the propagation vectors of each phase move once in it.
void Next_Profile_Cycle();

}  // namespace tarnvale
