// The structure of each PDF phase: thermal conversions, the super-cell atoms, the formula, the
// mean scattering weights and the densities.
#include "phase_structure.h"

#include <cmath>
#include <string>
#include <vector>

#include "metrics/cell_io.h"
#include "metrics/displacements.h"
#include "pdf_model.h"
#include "pdf_weights.h"
#include "run_state.h"
#include "scattering/element_table.h"
#include "settings/group_reports.h"
#include "spacegroups/orbits.h"
#include "strings/trimming.h"
#include "structures/structure_dispatch.h"
#include "structures/xtd_writer.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "text_utilities.h"

namespace pelgrin {

namespace sys = quellix::system;
namespace st = quellix::structures;
namespace mt = quellix::metrics;
namespace at = quellix::atoms;
namespace sg = quellix::spacegroups;

namespace {

using Mat3d = std::array<std::array<double, 3>, 3>;

// Expands the six stored values, ordered 11, 22, 33, 12, 13, 23, into the full symmetric matrix
// needed for the matrix products.
Mat3d U_Matrix(const std::array<float, 6>& u) { return {{{u[0], u[3], u[4]}, {u[3], u[1], u[5]}, {u[4], u[5], u[2]}}}; }

}  // namespace

// ok is only ever lowered here, never set to true, so the caller must initialise it. The
// occupancies left in the phase's atoms are scaled so that multiplicity times occupancy is a
// number of atoms per unit cell, and Complete_Phase counts on this for the formula and the
// densities.
void Read_Phase_Structure(std::string_view file_name, std::string_view mode, int phase, bool& ok) {
  const std::size_t p = phase;
  mt::Cell_Type& cell = Phase_Cell[p];
  at::Atom_List_Type& atm = Phase_Atoms[p];
  st::Reset_Error_Formats();
  st::Read_Structure_File(file_name, cell, Phase_SpG[p], atm, mode, phase, nullptr, &XTD_Lines);
  // The volume test is negated so that NaN fails too. The volume is later a divisor in
  // Complete_Phase.
  if (st::Err_Formats || Phase_SpG[p].Multiplicity < 1 || !(cell.Volume > 0.0f)) {
    // A phase without a usable cell or group cannot be computed.
    Screen(" => Error reading the structure of phase " + std::to_string(phase) + ": " + st::Err_Formats_Mess);
    if (!st::Err_Formats) st::Set_Error_Formats(" The phase has no usable cell or space group");
    ok = false;
    return;
  }
  // Keeps the unit cell before Set_Supercell_Metric replaces Phase_Cell. The conversions below
  // also use the unit cell, as Phase_Cell has not been replaced yet.
  PDF_Phases[p].Unit_Cell = cell;
  for (at::Atom_Type& a : atm.Atom) {
    if (a.Thermal_Type == "isotr") {
      // A zero displacement would give the atom's pairs no width of their own, so the value is
      // raised before U is derived from it.
      if (a.Biso <= 0.001f) {
        Screen(" => Warning! Atom " + std::string(quellix::strings::Trim_Blanks(a.Label)) +
               " has a zero or negative Biso -> changed to Biso=0.1");
        a.Biso = 0.1f;
      }
      // The isotropic value goes through the betas of this cell, which gives all six U elements,
      // including those a non-orthogonal cell needs. Biso itself stays in the atom for the
      // listing.
      a.U = mt::Convert_Beta_to_U(mt::Get_Betas_From_Biso(a.Biso, cell), cell);
      a.U_Type = "u_ij";
    } else if (a.Thermal_Type == "aniso" && a.U_Type != "u_ij") {
      if (a.U_Type == "beta") {
        a.U = mt::Convert_Beta_to_U(a.U, cell);
      } else if (a.U_Type == "b_ij") {
        a.U = mt::Convert_B_to_U(a.U);
      }
      a.U_Type = "u_ij";
    }
  }
  if (atm.Natoms > 0) {
    const at::Atom_Type& first = atm.Atom[0];
    // The occupancy is a divisor in the scale below, so zero, negative and NaN values end the run
    // here.
    if (!(first.Occ > 0.0f)) {
      ok = false;
      st::Set_Error_Formats(" The first atom of a phase defines the occupancy scale and needs an occupancy above 0");
      Stop_Program("The first atom (" + std::string(quellix::strings::Trim_Blanks(first.Label)) + ") of phase " +
                   std::to_string(phase) +
                   " has occupancy 0: it defines the occupancy scale and needs an occupancy above 0");
    }
    // With Mult 4, a multiplicity of 192 and an occupancy of 1 the factor is 4 / 192 = 0.02083,
    // and 192 times that gives back 4 atoms per cell. It is computed before the loop, since the
    // loop also rescales the first atom.
    const float f = (static_cast<float>(first.Mult) / static_cast<float>(Phase_SpG[p].Multiplicity)) / first.Occ;
    for (at::Atom_Type& a : atm.Atom) a.Occ *= f;
  }
}

// Always starts from the stored Unit_Cell and not from Phase_Cell, so calling it again does not
// multiply the lengths twice. An edge of 3.5 with a multiplier of 2 gives 7.0, and the angles
// carry over.
void Set_Supercell_Metric(int phase) {
  const std::size_t p = phase;
  const PDF_Phase_Type& ph = PDF_Phases[p];
  const mt::Cell_Type& unit = ph.Unit_Cell;
  const quellix::Vec3f lengths{unit.Lengths[0] * static_cast<float>(ph.Supcel[0]),
                               unit.Lengths[1] * static_cast<float>(ph.Supcel[1]),
                               unit.Lengths[2] * static_cast<float>(ph.Supcel[2])};
  mt::Set_Cell_From_Parameters(lengths, unit.Angles, Phase_Cell[p]);
}

// Works in two stages: the group operators first expand the asymmetric unit into one unit cell,
// and that cell is then copied along the three axes. The asymmetric-unit atoms are only read, so
// the expansion can be repeated after their parameters change.
void Generate_Supercell_Atoms(int phase) {
  const std::size_t p = phase;
  const at::Atom_List_Type& asym = Phase_Atoms[p];
  const sg::Spg_Type& g = Phase_SpG[p];
  const PDF_Phase_Type& ph = PDF_Phases[p];
  const mt::Cell_Type& unit = ph.Unit_Cell;
  const float multip = static_cast<float>(g.Multiplicity);
  at::Atom_List_Type& out = Supercell_Atoms[p];
  // Cleared first, so nothing of an earlier expansion survives when the new one holds fewer atoms.
  out = at::Atom_List_Type{};

  // Unit-cell atoms first.
  struct Cell_Atom {
    quellix::Vec3f x;
    std::string label;
    int op = 1;
    int parent = 1;
    float q = 0;
    std::array<float, 6> u{};
  };
  std::vector<Cell_Atom> cell_atoms;
  // An orbit has at most as many positions as the group has operators, so this length is enough
  // for every atom. The same buffers are reused, and count tells how many entries belong to the
  // current atom.
  std::vector<quellix::Vec3f> orbit(std::max(g.Multiplicity, 1));
  std::vector<int> ops(orbit.size());
  const double n[3] = {unit.Rec_Lengths[0], unit.Rec_Lengths[1], unit.Rec_Lengths[2]};
  for (int j = 0; j < asym.Natoms; ++j) {
    const at::Atom_Type& a = asym.Atom[j];
    // Undoes the Mult / Multip part of the scaled occupancy, since each generated copy is now
    // listed on its own. An occupancy of 0.02083 with Mult 4 in a group of 192 gives 0.02083 / (4
    // / 192) = 1. An atom without a multiplicity keeps its occupancy as it is.
    const float q = a.Mult > 0 ? a.Occ / (static_cast<float>(a.Mult) / multip) : a.Occ;
    const Mat3d U = U_Matrix(a.U);
    int count = 0;
    sg::Generate_Orbit(a.X, g, count, orbit, ops, false, false, true);
    for (int k = 0; k < count; ++k) {
      Cell_Atom c;
      c.x = orbit[k];
      c.label = sys::Write_Format("(a,i3.3)", std::string(quellix::strings::Trim_Blanks(a.Label)) + "_", k + 1);
      // The orbit returns operator indices from 0, used directly to fetch the rotation below; the
      // stored operator and parent numbers run from 1.
      c.op = ops[k] + 1;
      c.parent = j + 1;
      c.q = q;
      // The fractional displacement covariance N U N maps as R (N U N) R^T; in U_ij form
      // U' = N^-1 R N U N R^T N^-1, which is R U R^T whenever R mixes only axes of equal length.
      const auto& R = g.Operators[ops[k]].Rotation;
      Mat3d B{}, C{};
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) B[r][s] = n[r] * U[r][s] * n[s];
      // Example with a* = b* and a fourfold rotation about c: diagonal U values 0.01, 0.02, 0.03
      // become 0.02, 0.01, 0.03. The product stays symmetric, so storing the upper triangle loses
      // nothing.
      for (int r = 0; r < 3; ++r)
        for (int s = 0; s < 3; ++s) {
          double sum = 0.0;
          for (int t = 0; t < 3; ++t)
            for (int w = 0; w < 3; ++w) sum += R[r][t] * B[t][w] * R[s][w];
          C[r][s] = sum / (n[r] * n[s]);
        }
      c.u = {static_cast<float>(C[0][0]), static_cast<float>(C[1][1]), static_cast<float>(C[2][2]),
             static_cast<float>(C[0][1]), static_cast<float>(C[0][2]), static_cast<float>(C[1][2])};
      cell_atoms.push_back(std::move(c));
    }
  }
  const int na = ph.Supcel[0], nb = ph.Supcel[1], nc = ph.Supcel[2];
  // Multiplied in 64 bits so that large multipliers do not overflow int before the limit is
  // tested. A cell of 56 atoms passes as 2 x 2 x 2 with 448 atoms, but stops as 3 x 3 x 3 with
  // 1512.
  const long long wanted = static_cast<long long>(cell_atoms.size()) * na * nb * nc;
  // The pair keys of the computation number the cell atoms in ten bits.
  if (wanted > 1023)
    Stop_Program("Phase " + std::to_string(phase) + " would have " + std::to_string(wanted) +
                 " atoms in its (super-)cell: at most 1023 can be computed");
  const int total = static_cast<int>(wanted);
  if (total > 0) at::Allocate_Atom_List(total, out);
  out.Natoms = total;
  quellix::Slot_Vector<int>& op_column = Supercell_Op[p];
  quellix::Slot_Vector<int>& parent_column = Supercell_Parent[p];
  op_column.Resize(total, 0);
  parent_column.Resize(total, 0);
  int m = 0;
  // The atoms of one cell stay together and the c index runs faster than b and a. The operator and
  // parent columns are filled in the same loop, so entry m of each describes atom m of the list,
  // counted from 1.
  for (int ia = 0; ia < na; ++ia)
    for (int ib = 0; ib < nb; ++ib)
      for (int ic = 0; ic < nc; ++ic)
        for (const Cell_Atom& c : cell_atoms) {
          at::Atom_Type& g_atom = out.Atom[m];
          const at::Atom_Type& parent = asym.Atom[c.parent - 1];
          // Copy 1 of Ni1 in cell (1, 0, 0) is named Ni1_001_010000. The suffixes take 11
          // characters, so a label longer than 9 loses the last digits of its cell indices and may
          // no longer be unique.
          std::string label = c.label + "_" + sys::Write_Format("(3i2.2)", ia, ib, ic);
          if (label.size() > 20) label.resize(20);
          g_atom.Label = label;
          g_atom.Chem = parent.Chem;
          g_atom.Sfac_Symbol = parent.Sfac_Symbol;
          g_atom.Thermal_Type = parent.Thermal_Type;
          g_atom.Biso = parent.Biso;
          // The occupancy per copy goes with Mult = 1 below. The two have to change together, or
          // later counts would apply the multiplicity twice.
          g_atom.Occ = c.q;
          g_atom.U = c.u;
          g_atom.U_Type = "u_ij";
          g_atom.Mult = 1;
          g_atom.X = {(static_cast<float>(ia) + c.x[0]) / static_cast<float>(na),
                      (static_cast<float>(ib) + c.x[1]) / static_cast<float>(nb),
                      (static_cast<float>(ic) + c.x[2]) / static_cast<float>(nc)};
          ++m;
          op_column[m] = c.op;
          parent_column[m] = c.parent;
        }
}

// Expects the atoms already scaled by Read_Phase_Structure, and prepares the mean weights that
// Set_Radiation_Type divides by. A species mismatch lowers ok and returns before the densities and
// the pair count are set; an unusable formula ends the run.
void Complete_Phase(int phase, bool& ok) {
  const std::size_t p = phase;
  PDF_Phase_Type& ph = PDF_Phases[p];
  const at::Atom_List_Type& atm = Phase_Atoms[p];
  const sg::Spg_Type& g = Phase_SpG[p];
  const float multip = static_cast<float>(g.Multiplicity);

  // 1-3. Super-cell atoms and the phase listing.
  Generate_Supercell_Atoms(phase);
  Listing("");
  Listing(sys::Write_Format("(a,i2,a)", " ==============> Phase ", phase, " :"));
  Listing("");
  const std::string conc = " => Concentration of the phase '" + std::string(quellix::strings::Trim_Blanks(ph.Title)) +
                           "' is " + sys::Write_Format("(f5.2)", ph.Conc);
  Listing(conc);
  Screen(conc);
  mt::Write_Cell_Info(Phase_Cell[p], &Lun_Out);
  quellix::settings::Report_SpaceGroup(g, Lun_Out);
  st::Write_XTD_Atoms(atm, Lun_Out);
  if (List_Supercell) {
    Listing("");
    Listing(" => List of atom positions in the generated super-cell:");
    Listing("");
    Listing(
        "           Label       ScattFact          X           Y           Z         Biso         Occ         "
        "U(11)       U(22)       U(33)       U(12)       U(13)       U(23)");
    const at::Atom_List_Type& sc = Supercell_Atoms[p];
    for (int k = 0; k < sc.Natoms; ++k) {
      const at::Atom_Type& a = sc.Atom[k];
      Listing(sys::Write_Format("(5x,a,a20,a4,2x,4f12.6,7f12.5)", "Atom ", a.Label, a.Sfac_Symbol, a.X[0], a.X[1],
                                a.X[2], a.Biso, a.Occ, a.U[0], a.U[1], a.U[2], a.U[3], a.U[4], a.U[5]));
    }
  }
  // Flushed here because the steps below can end the run, and the listing so far helps to find the
  // reason.
  sys::Flush_Unit(Lun_Out);

  // 4. Formula, built from the atoms when none was given: the symbol, then the count without
  // blanks between them.
  if (quellix::strings::Trim_Blanks(ph.Formula).empty()) {
    std::vector<std::string> symbols;
    std::vector<double> counts;
    for (const at::Atom_Type& a : atm.Atom) {
      const std::string s(quellix::strings::Trim_Blanks(a.Chem));
      std::size_t k = 0;
      while (k < symbols.size() && symbols[k] != s) ++k;
      if (k == symbols.size()) {
        symbols.push_back(s);
        counts.push_back(0.0);
      }
      // Atoms per unit cell: 192 * 0.02083 = 4 for the nickel example, which appears in the
      // formula as Ni4.000. The formula built here is then decoded in step 5 just like one that
      // was entered.
      counts[k] += static_cast<double>(multip) * a.Occ;
    }
    std::string f;
    for (std::size_t k = 0; k < symbols.size(); ++k)
      f += symbols[k] +
           std::string(quellix::strings::Trim_Blanks(sys::Write_Format("(f10.3)", static_cast<float>(counts[k]))));
    ph.Formula = f.substr(0, 140);
    Screen(" => The calculated formula is: " + std::string(quellix::strings::Trim_Blanks(ph.Formula)));
  } else {
    Screen(" => The formula you've entered is: " + std::string(quellix::strings::Trim_Blanks(ph.Formula)));
  }

  // 5. Composition.
  std::vector<std::string> symbols;
  std::vector<float> counts;
  int distinct = 0;
  if (!Decode_Chemical_Formula(ph.Formula, symbols, counts, &distinct, 20)) {
    Stop_Program("The chemical formula of phase " + std::to_string(phase) +
                 " cannot be decoded: " + std::string(quellix::strings::Trim_Blanks(ph.Formula)));
  }
  double total = 0.0;
  for (float c : counts) total += c;
  // The total is the divisor of the fractions below, so it must be positive.
  if (!(total > 0.0))
    Stop_Program("The chemical formula of phase " + std::to_string(phase) +
                 " holds no atom: " + std::string(quellix::strings::Trim_Blanks(ph.Formula)));
  std::vector<double> conc_k(counts.size());
  // Number fractions, independent of the scale of the formula: C1 O2 and C2 O4 both give 1/3 and
  // 2/3.
  for (std::size_t k = 0; k < counts.size(); ++k) conc_k[k] = counts[k] / total;

  // 6. Mean scattering weights per pattern, and the cut-off of the correlated broadening.
  ph.Mean_Scatt.Resize(N_Patterns, 0.0f);
  for (int pat = 1; pat <= N_Patterns; ++pat) {
    const PDF_Pattern_Type& pt = PDF_Patterns[pat];
    // Tested inside the loop because Qbroad belongs to the pattern while Rcut belongs to the
    // phase. A cut-off the user gave, above 0.0001, is left alone.
    if ((pt.Qbroad > 0.0f || ph.Delta1 > 0.0f || ph.Delta2 > 0.0f) && ph.Rcut <= 0.0001f) ph.Rcut = R_Max_All;
    // Weighted by the number fractions of the formula: for C1 O2 with X-rays, 6 / 3 + 8 * 2 / 3 =
    // 7.33. Every pattern gets its own mean, since the radiation may differ.
    double mean = 0.0;
    for (std::size_t k = 0; k < symbols.size(); ++k)
      mean += conc_k[k] * Get_Scattering_Weight(pt.Radiation, symbols[k]);
    ph.Mean_Scatt[pat] = static_cast<float>(mean);
  }

  // 7. Species check.
  std::vector<std::string> species;
  // Counts the distinct symbols among the atoms for comparison with the number the formula decoder
  // reported. Several atoms of one element count once.
  for (const at::Atom_Type& a : atm.Atom) {
    bool seen = false;
    for (const std::string& s : species) seen = seen || s == quellix::strings::Trim_Blanks(a.Chem);
    if (!seen) species.push_back(std::string(quellix::strings::Trim_Blanks(a.Chem)));
  }
  if (static_cast<int>(species.size()) != distinct) {
    st::Set_Error_Formats("Error: There is a discrepancy in the number of different chemical species.");
    Screen(" => Error: There is a discrepancy in the number of different chemical species.");
    Screen(sys::Write_Format("(a,i2,a,i2,a)", "       I've found ", distinct, " in chemical formula and ",
                             static_cast<int>(species.size()), " on the list in the xtd file."));
    ok = false;
    return;
  }

  // 8. Densities, from one unit cell (a super-cell has as many atoms per volume).
  float mass_density = 0.0f;
  // Taken from the unit cell because the atom sums below are per unit cell, whereas Phase_Cell may
  // already hold the super-cell.
  const float volume = ph.Unit_Cell.Volume;
  // A density of 0 or more is taken as given by the user; a negative one asks for the value
  // computed from the atoms.
  if (ph.Dns >= 0.0f) {
    double w = 0.0;
    for (std::size_t k = 0; k < symbols.size(); ++k) {
      float aw = 0.0f;
      quellix::scattering::Lookup_Atomic_Weight(symbols[k], aw);
      w += conc_k[k] * aw;
    }
    // Converts g/cm^3 into atoms per A^3 through the mean atomic weight: 8.9 with a weight of
    // 58.69 gives 8.9 * 6.0221 / 586.9 = 0.0913. Without a positive weight the result is 0 instead
    // of a division by zero.
    ph.Num_Dens = w > 0.0 ? static_cast<float>(ph.Dns * 6.0221 / (w * 10.0)) : 0.0f;
    mass_density = ph.Dns;
  } else {
    double count = 0.0, mass = 0.0;
    for (const at::Atom_Type& a : atm.Atom) {
      const double m = static_cast<double>(multip) * a.Occ;
      float aw = 0.0f;
      quellix::scattering::Lookup_Atomic_Weight(std::string(quellix::strings::Trim_Blanks(a.Chem)), aw);
      count += m;
      mass += m * aw;
    }
    // Four nickel atoms in 43.76 A^3 give 4 / 43.76 = 0.0914 atoms per A^3, and the next line
    // gives 8.91 g/cm^3.
    ph.Num_Dens = static_cast<float>(count / volume);
    mass_density = static_cast<float>(mass * 1.66058 / volume);
  }
  Screen(sys::Write_Format("(a,f9.6)", " => The Number Density of the compound is ", ph.Num_Dens));
  Screen(sys::Write_Format("(a,f9.6,a)", " => The Mass Density of the compound is ", mass_density, " g/cm^3"));

  // 9-10.
  ph.N_Pairs = atm.Natoms * (atm.Natoms + 1) / 2;
  if (g.Centre_Code == 1) {
    Screen("");
    Screen("     Warning! Acentric SPG, for refinement don't forget to fix the appropriate coordinates of one atom");
    Screen("");
  }
}

}  // namespace pelgrin
