// The CIF report of a refinement: per phase the powder form of the publication template with the
// refined values in place of its placeholders, and the structural CIF of the phases. The records
// hold plain values, so that any program of the suite can write a report from its own state.
#pragma once

#include <string>
#include <vector>

#include "atoms/atom_types.h"
#include "metrics/cell.h"
#include "spacegroups/spg_types.h"
#include "structures/cif_template.h"

namespace tarnvale::exchange {

// One phase as refined, with its figures of merit in the pattern of the report.
struct CIF_Report_Phase {
  std::string Name;
  quellix::metrics::Cell_Type Cell;
  quellix::spacegroups::Spg_Type SpG;
  quellix::atoms::Atom_List_Type Atoms;
  int Z = 0;                    // formula units in the cell
  std::string Formula_Sum;      // "Ca Ti O3"
  double Formula_Weight = 0.0;  // of one formula unit
  double Density = 0.0;         // g/cm3, from the cell content
  double R_Bragg = 0.0;         // percent
  int Reflections = 0;
  std::string Pref_Orient;  // preferred-orientation function and its parameters
};

// The pattern of the report and the run's figures of merit.
struct CIF_Report_Pattern {
  std::string Radiation;  // "X-ray", "neutron"
  double Wavelength = 0.0;
  double Temperature = 0.0;          // K
  std::string Scan_Method = "step";  // "step", "tof" (time of flight), "disp" (energy dispersive)
  double Detector_Angle = 0.0;       // 2theta of the bank or detector, tof and disp
  int Points = 0;
  // x range measured and refined: 2theta (degrees), time of flight (microseconds) or energy (keV).
  double Meas_Min = 0.0, Meas_Max = 0.0, Meas_Step = 0.0;
  double Proc_Min = 0.0, Proc_Max = 0.0, Proc_Step = 0.0;
  std::string Profile_Function;
  std::string Background_Function;
  double Rp = 0.0, Rwp = 0.0, Rexp = 0.0;  // percent
  double Goodness_Of_Fit = 0.0;
  int Parameters = 0, Restraints = 0;
  double Shift_Max = 0.0, Shift_Mean = 0.0;  // shift/sigma of the last cycle
  int Block_Id = 0;                          // the profile block's identifier; 0 for integrated data
  std::string Program;                       // "Tarnvale"
  std::string Date;                          // yyyy-mm-dd
};

// The item values of the powder template for one phase of the report. The template's 2theta
// items hold the ranges of angle-dispersive data; for time-of-flight and energy-dispersive data
// they are inapplicable ("."), the fixed detector angle is given and the ranges are told in the
// measurement details.
quellix::structures::CIF_Item_Values CIF_Report_Values(const CIF_Report_Phase& phase,
                                                       const CIF_Report_Pattern& pattern);

// The report: one data block per phase (block names from the phase names, made unique), the
// first opening with the template's publication items.
std::vector<std::string> CIF_Report_Lines(const std::vector<CIF_Report_Phase>& phases,
                                          const CIF_Report_Pattern& pattern);

// The structural CIF of the phases, one data block each (the template's structural form).
std::vector<std::string> Simple_CIF_Lines(const std::vector<CIF_Report_Phase>& phases);

// Writes lines to a file, replacing it; returns the I/O status (0 when written).
int Write_Text_Lines(const std::string& file_name, const std::vector<std::string>& lines);

}  // namespace tarnvale::exchange
