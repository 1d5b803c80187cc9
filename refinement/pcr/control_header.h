// The head of a control file as the shell reads it before a run, to know whether a data file
// must be found: the multi-pattern form and the job code.
#pragma once

#include <functional>
#include <string>

namespace tarnvale {

// Gives the next line of the file; false at its end or on a read error.
using Header_Line_Source = std::function<bool(std::string& line)>;

struct Control_Header {
  bool title_read = false;
  bool multi_pattern = false;  // an "NPATT" line was met
  bool job_read = false;       // a job code was read
  int job = 0;
};

// The reading of the Load command: line 1 is the title; lines beginning with "!", or whose first
// five characters are "NPATT" (the multi-pattern form) or "W_PAT", are passed over; the first
// other line begins with the job code, an integer read in free format.
Control_Header Read_Control_Header(const Header_Line_Source& next);

// The probe of a command-line start, over at most ten lines: a line holding "NPATT" anywhere
// sets the multi-pattern form and ends it; after a line holding "!Job" the next line's first
// integer is the job code, and a code of magnitude 2 or 3 ends it. An unreadable code is passed.
Control_Header Probe_Control_Header(const Header_Line_Source& next);

}  // namespace tarnvale
