// The run's CIF report and its profile block, the structural and magnetic CIF of its phases and
// the VESTA files that open them: the model's values handed to the exchange writers.
#pragma once

#include <string>
#include <string_view>

#include "data/mem_data_file.h"
#include "exchange/cif_report.h"

namespace tarnvale {

// Phase k as refined in pattern p (cell and atoms with their deviations, content, R_Bragg).
exchange::CIF_Report_Phase Report_Phase(int k, int p);
// Pattern p with the run's figures of merit.
exchange::CIF_Report_Pattern Report_Pattern(int p);

// The CIF report of the first `phases` phases in pattern p, written to `name`.
void Write_CIF_Report(const std::string& name, int phases, int pattern, int length);
// The profile block of pattern p: its points and reflections, with the report's block id.
void Write_CIF_Instrument(const std::string& name, int pattern, int length);
// The structural CIF of the first `phases` phases, one data block each.
void Write_Simple_CIF(const std::string& name, int phases, int mode, int length);
// The magnetic CIF of a phase described by a magnetic space group.
void Write_Magnetic_CIF(const std::string& name, int phase, int mode, int length);

// The VESTA file <code>.vesta that opens the CIF report of the run.
void Write_VESTA_File();
// ("p", n, 1): the VESTA file <code><n>.vesta that opens the magnetic CIF <code><n>.mcif.
void Write_VESTA_File(const std::string& kind, int phase, int mode);

// The name of the CIF report of pattern p as the final output writes it.
std::string CIF_Report_Name(int p);

// The clusters of overlapped reflections of phase `phase` in pattern p, written as an
// integrated-intensity file of powder clusters (the name from Cluster_File_Name).
void Regroup_Overlapped_Reflections(int pattern, int phase);
// <code>_cltr.int for phase 1, <code>_<phase>_cltr.int for the others, with "_pat<p>" before
// "_cltr" when the run has several patterns.
std::string Cluster_File_Name(int pattern, int phase);

}  // namespace tarnvale
