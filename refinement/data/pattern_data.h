// The observed-profile reader of the refinement: Read_Pattern_Data with its table of data-format
// codes, the common tail, the point-limit check and the .rpa record, and the format readers it
// dispatches to.
//
// Points keep the refinement's 1-based numbering: point i of pattern n is Y(i, n) of the run
// arrays, i = 1..NPTS(n).
#pragma once

#include <string_view>

#include "base/step_status.h"

namespace tarnvale {

// Module data of the reader, kept for the whole run.
struct Pattern_Reader_State_Type {
  bool Keep_Data_File_Open = false;  // pattern n left its data file open for pattern n + 1
  int Bank_Number = 0;               // bank or set number of the block last read
  float fac_x = 1.0f;                // x multiplier of the free X-Y-sigma format
  float fac_y = 1.0f;                // intensity multiplier (X-Y-sigma; 1000 by default for ISIS banks)
  // What the reader of the current pattern knew when it stopped: the points its header announced
  // and the points it had read (-1: not known). Cleared when a pattern's reading starts.
  int Points_Announced = -1;
  int Points_Read = -1;
};

inline Pattern_Reader_State_Type Pattern_Reader;
// The unit of the observed-data file (the run file catalogue's option 5), the listing, the
// summary and the .rpa results file.

// Reads the observed profile of pattern n in the format its Ins code names. Reads PCR_Patterns[n]
// (Ins, Job, Ste, the thinning and the units), the data file's name (Data_File(n), Data_Ext(n))
// and Run_Dimensions.MaxPOINT; writes the columns n of Pattern_Arrays (TXV, Y, VAR, IWW),
// PCR_Patterns[n] (NPTS, the range and step, Tsamp, Numor, Cnorm) and the reader's module data
// below. Stopped: the file could not be read; the reason is listed and on the stop box, and the
// caller ends the run.
[[nodiscard]] Read_Status Read_Pattern_Data(int n);

// The vendor readers (the file open at its first line), called by Read_Pattern_Data only: each
// fills pattern n or stops the reading through Stop_Data_Reading.
void Read_UXD_Data(int n);
void Read_GSAS_Data(int n);
void Read_XRDML_Data(int n);
void Read_UDF_Data(int n);
void Read_Xcelerator_CSV_Data(int n);
void Read_JCP_Data(int n);

// The failure of a profile reader: the message, the data file with the line where reading
// stopped, and the points announced and read, on the screen's stop box and in the listing; then
// back to Read_Pattern_Data, which returns Stopped. Called within Read_Pattern_Data only.
[[noreturn]] void Stop_Data_Reading(std::string_view message);
// The same, naming line `line` of the data file (one already read) as where reading stopped.
[[noreturn]] void Stop_Data_Reading(std::string_view message, int line);
// The point-limit check: NPTS above MaxPOINT is listed, shown and stops the reading.
void Check_Point_Limit(int npts);
// The .rpa data record of pattern n ("DATT ", Numor, Bank_Number, Tsamp), when Rpa > 0.
void Write_Rpa_Record(int n);

}  // namespace tarnvale
