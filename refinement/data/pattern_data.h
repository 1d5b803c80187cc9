// The observed-profile reader of the refinement: Read_Pattern_Data with its table of data-format
// codes, the common tail, the point-limit check and the .rpa record, and the format readers it
// dispatches to.
//
// Points keep the refinement's 1-based numbering: point i of pattern n is Y(i, n) of the run
// arrays, i = 1..NPTS(n).
#pragma once

#include <string_view>

namespace tarnvale {

// Module data of the reader, kept for the whole run.
inline bool Keep_Data_File_Open = false;  // pattern n left its data file open for pattern n + 1
inline int Bank_Number = 0;               // bank or set number of the block last read
inline float fac_x = 1.0f;                // x multiplier of the free X-Y-sigma format
inline float fac_y = 1.0f;                // intensity multiplier (X-Y-sigma; 1000 by default for ISIS banks)
// The unit of the observed-data file (the run file catalogue's option 5), the listing, the
// summary and the .rpa results file.

// Reads the observed profile of pattern n in the format its Ins code names, or stops the run.
void Read_Pattern_Data(int n);

// The vendor readers (the file open at its first line); each fills pattern n or stops the run.
void Read_UXD_Data(int n);
void Read_GSAS_Data(int n);
void Read_XRDML_Data(int n);
void Read_UDF_Data(int n);
void Read_Xcelerator_CSV_Data(int n);
void Read_JCP_Data(int n);

// What the reader of the current pattern knew when it stopped: the points its header announced
// and the points it had read (-1: not known). Cleared when a pattern's reading starts.
inline int Points_Announced = -1;
inline int Points_Read = -1;

// The failure of a profile reader: the message, the data file with the line where reading
// stopped, and the points announced and read, on the screen's stop box and in the listing; the
// run ends.
[[noreturn]] void Stop_Data_Reading(std::string_view message);
// The point-limit check: NPTS above MaxPOINT is listed, shown and stops the run.
void Check_Point_Limit(int npts);
// The .rpa data record of pattern n ("DATT ", Numor, Bank_Number, Tsamp), when Rpa > 0.
void Write_Rpa_Record(int n);

}  // namespace tarnvale
