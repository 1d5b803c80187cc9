// The head of a control file.
#include "pcr/control_header.h"

#include "system/list_directed.h"
#include "model/pcr_codes.h"

namespace tarnvale {

Control_Header Read_Control_Header(const Header_Line_Source& next) {
  Control_Header h;
  std::string line;
  // An empty source leaves title_read false; the title's own text is never examined.
  if (!next(line)) return h;
  h.title_read = true;
  while (next(line)) {
    const std::string head = line.substr(0, 5);
    if (!line.empty() && line[0] == '!') continue;
    if (head == "NPATT") {
      h.multi_pattern = true;
      continue;
    }
    if (head == "W_PAT") continue;
    h.job_read = quellix::system::Read_List(line, h.job) == 0;
    // An unreadable code resets job to 0 and still ends the search, since the first line not
    // passed over is the job line.
    if (!h.job_read) h.job = 0;
    break;
  }
  return h;
}

Control_Header Probe_Control_Header(const Header_Line_Source& next) {
  Control_Header h;
  std::string line;
  for (int i = 0; i < 10 && next(line); ++i) {
    // The title line also goes through the keyword tests below.
    if (i == 0) h.title_read = true;
    if (line.find("NPATT") != std::string::npos) {
      h.multi_pattern = true;
      break;
    }
    if (line.find("!Job") == std::string::npos) continue;
    // The line read for the job code counts towards the limit.
    ++i;
    if (!next(line)) break;
    int job = 0;
    if (quellix::system::Read_List(line, job) != 0) continue;
    h.job_read = true;
    h.job = job;
    // After any other code the probe goes on, and a later "!Job" line replaces the job.
    if (job == Job_Xray_Calc || job == -Job_Xray_Calc || job == Job_Neutron_Calc || job == Job_Neutron_TOF_Calc) break;
  }
  return h;
}

}  // namespace tarnvale
