// The refined structure of a phase as a keyword structure file <code>_<n>.xtd, read back through
// the library's reader, with the distances, angles and bond-valence sums of the geometry and
// bond-valence modules in <code>_<n>.dis (and the restraints template, the geometry CIF and the
// bond-valence summary when asked for).
#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "atoms/atom_listing.h"
#include "atoms/atom_types.h"
#include "bondvalence/bv_atom_list.h"
#include "bondvalence/bv_pair_tables.h"
#include "bondvalence/bv_sums.h"
#include "geometry/distance_listings.h"
#include "geometry/geometry_error.h"
#include "math/math_state.h"
#include "metrics/cell.h"
#include "metrics/cell_io.h"
#include "output/final_writers.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "settings/group_reports.h"
#include "base/run_arrays.h"
#include "base/run_files.h"
#include "base/screen_messages.h"
#include "base/series_state.h"
#include "base/shell_state.h"
#include "spacegroups/spg_types.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "strings/value_sigma_format.h"
#include "structures/structure_dispatch.h"
#include "structures/structure_file_frame.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

namespace qy = quellix::system;
namespace qs = quellix::strings;
namespace qbv = quellix::bondvalence;

// Writes a phase as a keyword file, reads it back and computes distances, angles and bond-valence
// sums from what was read. Write_XTD_Distances_BVS runs the steps in order, each needing the one
// before: the file is closed before the reader opens it, and the listing opens only after a clean
// read. Failures before that point are reported in the main listing, later ones in the .dis file.
// A Distance_Run object owns the units and the bond-valence list, so an early return releases them
// too.
int Free_Unit() {
  int u = -1;
  qs::Get_Free_Logical_Unit(u);
  return u;
}

// Replaces an existing file. The result is the open unit, or -1 both when no unit is free and when
// the open fails, so callers test only the sign.
int Open_For_Writing(const std::string& name) {
  const int u = Free_Unit();
  if (u < 0) return -1;
  qy::Open_Options o;
  o.status = qy::File_Status::Replace;
  o.action = qy::File_Action::Write;
  return qy::Open_Unit(u, name, o) == 0 ? u : -1;
}

// The parameter number is stored as a float, hence the rounding: 12.0 picks SVALX[12]. Numbers
// below 1, as for a value that is not refined, and numbers past the refined count or the array
// give 0.
float Parameter_Sigma(float number) {
  const int i = static_cast<int>(std::lround(number));
  if (i < 1 || i > PCR.Num_Refined || i >= Refined_Params.SVALX.Last()) return 0.0f;
  return Refined_Params.SVALX[i];
}

// Everything a way out of the call has to undo.
struct Distance_Run {
  // A unit of -1 means not opened, and the destructor leaves it alone.
  int dis = -1, cif = -1;
  qbv::BV_Atom_List_Type bv;
  // Runs on each return of the calling function, so the changed math tolerance does not leak into
  // later calculations.
  ~Distance_Run() {
    if (dis >= 0) qy::Close_Unit(dis);
    if (cif >= 0) qy::Close_Unit(cif);
    qbv::Deallocate_BV_Atom_List(bv);
    quellix::math::Reset_Math_Tolerance();
  }
};

void Report_No_Calculation(const std::string& name) {
  qy::Write_Format_To_Unit(Listing_Unit, "(a)",
                           " => Error opening the file: " + name + " (" + qy::Open_Failure_Reason() + ")");
  qy::Write_Format_To_Unit(Listing_Unit, "(a)", " => No calculation of distances/angles/BVS have been performed ");
}

}  // namespace

// Columns count from 1, and column must be at least 1 because column - 1 is unsigned. With column
// 17 a shorter line is padded to 16 characters and the text starts at the 17th; a longer line is
// never cut, and the text follows after one blank.
std::string Place_Field(std::string line, std::size_t column, std::string_view text) {
  const std::string t(qs::Trim_Right(text));
  if (line.size() > column - 1) {
    // The field before ran past this column: keep it whole and keep the words apart.
    line = std::string(qs::Trim_Right(line)) + " ";
    return line + std::string(qs::Trim_Blanks(t));
  }
  line.resize(column - 1, ' ');
  // A line that fills its columns exactly would touch the new text, so a blank goes between and
  // the text starts one column later.
  if (!line.empty() && line.back() != ' ' && !t.empty() && t.front() != ' ') line += ' ';
  return line + t;
}

std::string Structure_Atom_Record(std::string_view label, std::string_view species) {
  // Label and species stay two words whatever their lengths; the values follow from column 17
  // on, or after one blank when a long label and species reach that far.
  std::string line = "Atom " + qs::Fit_Text(label, 6) + " " + qs::Fit_Text(species, 4);
  return std::string(qs::Trim_Right(line));
}

// The common stem of the files of phase n, for example run_2 for code run and phase 2. The writing
// and the reading back both build on it, so they must keep using the same stem.
std::string XTD_Structure_Name(int n) {
  return std::string(qs::Trim_Right(Shell_Files.Names[1])) + "_" + std::to_string(n);
}

void Write_XTD_Distances_BVS(int n) {
  // Declared before the tolerance is changed, so that leaving the function always restores it.
  Distance_Run run;
  quellix::math::Set_Math_Tolerance(0.001f);
  const PCR_Phase_Type& ph = PCR_Phases[n];
  const std::string name1 = XTD_Structure_Name(n);
  // The template goes beside the run's other files (in the folder of the file code).
  const std::size_t slash = name1.rfind('/');
  // The slash stays with the folder: data/run_2 gives data/QXLM_Restraints_2, and a name without a
  // slash gives the bare file name.
  const std::string name2 = (slash == std::string::npos ? std::string() : name1.substr(0, slash + 1)) +
                            "QXLM_Restraints_" + std::to_string(n);
  const bool bvs = ph.BV_Calc == "BVS";

  // 1. The keyword structure file (a symmetry-mode phase has had its own written already).
  if (std::abs(ph.Jbt) != Jbt_Modes) {
    const int u = Open_For_Writing(name1 + ".xtd");
    if (u < 0) {
      Report_No_Calculation(name1 + ".xtd");
      return;
    }
    const auto w = [u](const std::string& s) { qy::Write_Format_To_Unit(u, "(a)", std::string(qs::Trim_Right(s))); };
    w("!");
    w("Title  XTD-file generated from Tarnvale for phase: " + std::string(qs::Trim_Right(ph.Phase_Name)));
    w("!");
    const auto& cell = ph.Phase_Cell;
    std::string line;
    for (int i = 0; i < 3; ++i)
      line += " " + std::string(qs::Trim_Blanks(qs::Format_Value_Sigma(cell.Lengths[i], cell.Lengths_Sigma[i], 20)));
    for (int i = 0; i < 3; ++i)
      line += " " + std::string(qs::Trim_Blanks(qs::Format_Value_Sigma(cell.Angles[i], cell.Angles_Sigma[i], 20)));
    w("Cell  " + line);
    const auto& g = ph.Magnetic.SpG;
    const std::string symbol(qs::Trim_Right(g.HM_Symbol));
    // Without a usable symbol the group is given by its operators, one Symm line each, so that the
    // reader can still build it.
    if (symbol.empty() || symbol.find("unknown") != std::string::npos) {
      for (int i = 0; i < g.Multiplicity && i < static_cast<int>(g.Operator_Texts.size()); ++i)
        w("Symm  " + std::string(qs::Trim_Right(g.Operator_Texts[i])));
    } else {
      w("SpGR  " + symbol);
    }
    w("!");
    if (ph.Nat > 0) {
      w("!  Atom-strings in the order: Label, Species, x, y, z, Biso, Occ [,2*Spin, charge]");
      // PCR_Atoms holds the atoms of the phases one after another, so atom i of this phase sits at
      // the phase's offset plus i, with i from 1.
      const int s = Atom_Offset(n);
      for (int i = 1; i <= ph.Nat; ++i) {
        const PCR_Atom_Type& a = PCR_Atoms[s + i];
        std::string species = a.Typ;
        if (bvs) {
          // Species numbers run through the cations first and then the anions: with 2 cations, Spc
          // 3 is Anion_Name[1]. A number outside both ranges leaves the atom's own type as the
          // species.
          if (a.Spc >= 1 && a.Spc <= ph.N_cations) species = ph.Cation_Name[a.Spc];
          else if (a.Spc > ph.N_cations && a.Spc - ph.N_cations <= Max_Bond_Valence_Ions)
            species = ph.Anion_Name[a.Spc - ph.N_cations];
        }
        std::string rec = Structure_Atom_Record(a.Atom, species);
        // Start columns of the five values, 14 apart. They are indexed by slot number minus one,
        // so the slots from X to Occ must stay within 1 to 5.
        constexpr std::size_t columns[5] = {17, 31, 45, 59, 73};
        for (int k = apar::X; k <= apar::Occ; ++k) {
          const float sigma = Parameter_Sigma(a.Atom_Aux[k]);
          rec = Place_Field(rec, columns[k - 1], qs::Format_Value_Sigma(a.Atom_Par[k], sigma, 20));
        }
        w(rec);
      }
      w("!");
    }
    qy::Write_Format_To_Unit(u, "(a)", "!   Draskel instructions ");
    // Jdi 4 asks for the sums alone; the same test in step 5 decides whether the distances are
    // listed.
    if (ph.Jdi != 4) {
      qy::Write_Format_To_Unit(u, "(a)", "DISTANCE ");
      qy::Write_Format_To_Unit(u, "(a)", "RESTRAINTS ");
    }
    qy::Write_Format_To_Unit(u, "(a,2f8.4)", "DMAX ", ph.Max_dst, ph.Max_Ang);
    qy::Write_Format_To_Unit(u, "(a,f8.4)", "TOL  ", ph.Tolerance);
    // The reader opens this file by name, so its content must be on disk and the unit released
    // first.
    qy::Flush_Unit(u);
    qy::Close_Unit(u);
  }

  // 2. Read back.
  quellix::metrics::Cell_Type cell;
  quellix::spacegroups::Spg_Type spg;
  quellix::atoms::Atom_List_Type atoms;
  quellix::structures::File_Lines_Type lines;
  // Clears an error left by an earlier read, which would otherwise end this call at the test
  // below.
  quellix::structures::Reset_Error_Formats();
  quellix::structures::Read_Structure_File(name1 + ".xtd", cell, spg, atoms, "XTD", std::nullopt, nullptr, &lines);
  if (quellix::structures::Err_Formats) {
    const std::string message(qs::Trim_Right(quellix::structures::Err_Formats_Mess));
    Write_Screen_Message(message);
    qy::Write_Format_To_Unit(Listing_Unit, "(/,a)", " => " + message);
    qy::Write_Format_To_Unit(Listing_Unit, "(a,/)", " => PROGRAM DRASKEL finished in error!");
    return;
  }

  // 3. The listing and the geometry CIF.
  run.dis = Open_For_Writing(name1 + ".dis");
  if (run.dis < 0) {
    Report_No_Calculation(name1 + ".dis");
    return;
  }
  // If the CIF cannot be opened the unit stays -1; step 5 then passes no CIF unit and the rest
  // goes on.
  if (PCR.Rpa == Rpa_CIF || PCR.Rpa == Rpa_Sequence_Append_CIF || PCR.Rpa == Rpa_Sequence_New_CIF)
    run.cif = Open_For_Writing(name1 + "_dis.cif");
  const int dis = run.dis;
  qy::Write_Format_To_Unit(
      dis, "(/,/,6(a,/))", "                      ==============================",
      "                      ====== PROGRAM DRASKEL ======", "                      ==============================",
      "    ***********************************************************************",
      "    * Distances, angles and Bond-Valence Sums from  *.xtd or *.cif files  *",
      "    ***********************************************************************",
      "                    (Version: February 2010, bound to Tarnvale)");
  qy::Write_Format_To_Unit(dis, "(/,a,/)", " => Content of the Tarnvale generated XTD file: ");
  for (int i = 0; i < lines.NLines && i < static_cast<int>(lines.Line.size()); ++i)
    qy::Write_Format_To_Unit(dis, "(a)", "         " + std::string(qs::Trim_Right(lines.Line[i])));
  // The number printed is one more than the count of files processed: after 4 files of a series it
  // is 5, and outside a series it is 1.
  const int numfile = Shell_Modes.Sequential != 0 ? Series_State.Processed_File_Count : 0;
  qy::Write_Format_To_Unit(dis, "(/,a,i9,f10.3,/)", " => PARVAL (Numfile/Temperature): ", numfile + 1,
                           PCR_Patterns[1].Tsamp);
  quellix::metrics::Write_Cell_Info(cell, &dis);
  quellix::settings::Report_SpaceGroup(spg, dis, true);
  quellix::atoms::Write_Atom_List(atoms, 0, dis);

  // 4. Bond-valence species.
  if (bvs) {
    qbv::Reset_BV_Error();
    qbv::Allocate_BV_Atom_List(atoms.Natoms, run.bv);
    for (int i = 0; i < atoms.Natoms; ++i) run.bv.Atom[i] = atoms.Atom[i];
    // The species must be assigned before the table of pairs is built from them, so the table is
    // skipped when the assignment fails.
    qbv::Set_BV_Species_List(run.bv, spg.Multiplicity, ph.Tolerance);
    if (!qbv::BV_Error) qbv::Set_BV_Table(run.bv);
    // Missing pairs only warn, on the screen and in the listing, and the calculation continues.
    if (const std::string warning = qbv::BV_Missing_Pairs_Warning(run.bv); !qbv::BV_Error && !warning.empty()) {
      Write_Screen_Message(warning);
      qy::Write_Format_To_Unit(dis, "(a)", warning);
    }
    // A bond-valence error ends the call here, before any distance is computed.
    if (qbv::BV_Error) {
      qy::Write_Format_To_Unit(dis, "(a)", std::string(qs::Trim_Right(qbv::BV_Error_Message)));
      qy::Write_Format_To_Unit(dis, "(/,a)", " => PROGRAM DRASKEL finished in error!");
      return;
    }
  }

  // 5. Distances and angles (computed but not listed for the sums alone).
  quellix::geometry::Reset_Error_Geometry();
  if (ph.Jdi != 4) {
    // The unit is only reserved here, not opened; it goes to the library together with the
    // template's name. Without a free unit the library gets none.
    const int restraints = Free_Unit();
    quellix::geometry::List_Distances_Angles_Restraints(
        ph.Max_dst, ph.Max_Ang, cell, spg, atoms, dis, restraints >= 0 ? std::optional<int>(restraints) : std::nullopt,
        run.cif >= 0 ? std::optional<int>(run.cif) : std::nullopt, name2 + ".tpcr");
  } else {
    quellix::geometry::List_Distances_Angles_Restraints(ph.Max_dst, ph.Max_Ang, cell, spg, atoms);
  }
  // A geometry error is reported but does not return, so the bond-valence sums are still
  // attempted.
  if (quellix::geometry::Err_Geometry) {
    qy::Write_Format_To_Unit(dis, "(/,a)", std::string(qs::Trim_Right(quellix::geometry::Err_Geometry_Mess)));
    Write_Screen_Message(std::string(qs::Trim_Right(quellix::geometry::Err_Geometry_Mess)));
  }

  // 6. Bond-valence sums.
  if (bvs) {
    // Works on the list filled in step 4, so it depends on that step having ended without error.
    qbv::Calc_BVS(run.bv, dis, std::nullopt, nullptr, name1);
    if (qbv::BV_Error) qy::Write_Format_To_Unit(dis, "(/,a)", std::string(qs::Trim_Right(qbv::BV_Error_Message)));
  }
}

}  // namespace tarnvale
