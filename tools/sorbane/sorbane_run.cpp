// The reduction run: settings, reading, averaging, the listing, the reject file and the reduced file.
#include <algorithm>
#include <cmath>
#include <fstream>
#include <istream>
#include <ostream>

#include "math/math_state.h"
#include "messages/console_messages.h"
#include "metrics/cell_io.h"
#include "reflections/asymmetric_units.h"
#include "reflections/propagation_vector.h"
#include "reflections/reflection_types.h"
#include "settings/group_reports.h"
#include "sorbane.h"
#include "strings/string_utilities.h"
#include "system/unit_stream.h"
#include "system/checked_files.h"
#include "system/stream_lines.h"
#include "system/units.h"
#include "spacegroups/set_spacegroup.h"
#include "system/format_engine.h"
#include "system/list_directed.h"

namespace sorbane {

using quellix::Vec3i;
using quellix::system::Read_List;
using quellix::system::Write_Format;

namespace {

// The same lines go to the message window at the start of a run and to the head of the listing, so
// an edit here changes both.
const char* const Banner[] = {"       ===============================", "       DATA REDUCTION PROGRAM: Sorbane",
                              "       ===============================",
                              "          Tarnvale crystallographic suite, version 30-5-2006", "       "};

// Puts the question on a line of its own and takes one whole line as the answer. At end of input
// the answer is an empty string, the same as for a bare Enter, so callers cannot tell the two
// apart. A trailing carriage return is removed, since it would otherwise become part of a file
// name built from the answer.
std::string Ask_Line(std::istream& keyboard, std::ostream& screen, std::string_view question) {
  screen << question << '\n';
  std::string line;
  if (!std::getline(keyboard, line)) line.clear();
  while (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

// Only the first non-blank character decides: "  yes" and "Y" are true, while an empty or
// all-blank answer counts as no.
bool Yes(const std::string& answer) {
  const auto first = answer.find_first_not_of(' ');
  return first != std::string::npos && (answer[first] == 'y' || answer[first] == 'Y');
}

// Reads n reals from the next lines of the keyboard (free form, as many lines as needed).
bool Read_Reals(std::istream& keyboard, float* values, int n) {
  // A token that is not a number ends the reading at once. The values before it are already stored
  // and the stream stays in its failed state, so a caller has to give up rather than ask again on
  // the same stream.
  for (int i = 0; i < n; ++i)
    if (!(keyboard >> values[i])) return false;
  // The extraction stops right after the last number and leaves the end of that line unread.
  // Taking the rest here makes the next Ask_Line start on a fresh line; without it, the following
  // question would be answered by the leftover, usually an empty string.
  std::string rest;
  std::getline(keyboard, rest);
  return true;
}

// Goes to the nearest integer because indices held as floats can sit just beside a whole number,
// above all after a matrix transformation. An index of 1.9999 becomes 2 and -0.9998 becomes -1,
// where a plain cast would give 1 and 0.
Vec3i Rounded(const Vec3f& h) {
  return {static_cast<int>(std::lround(h[0])), static_cast<int>(std::lround(h[1])),
          static_cast<int>(std::lround(h[2]))};
}

// The text ends a record, so it needs a closing character field in the format that prints it.
// Records that are not dubious pass an empty string to the same field.
std::string Dubious(bool d) { return d ? " <- Dubious reflection" : ""; }

// Code 7 has no case here: it leaves through the default without even the blank line, because
// Write_Listing_Header describes that layout itself from the format found while reading. A new
// format code needs its own case, or the listing stays silent about it.
void Write_Format_Description(std::ostream& out, int code) {
  switch (code) {
    case 0: out << " Format of the reflections file =>  ShelX-like format h k l intens sigma (3i4,2f8.2)\n"; break;
    case 1: out << " Format of the reflections file =>  FREE format:  h k l intens sigma \n"; break;
    case 2:
      out << " Data from TRES5 (two lines per reflection) *.fsq           \n"
          << " Format of the reflections file =>  (i6,3f7.3,2f10.2,3f8.2) \n"
          << " For reading the items: Numor, h k l Int Sigma gamma nu phi\n";
      break;
    case 3:
      out << " Data in Tarnvale *.int format           \n Format of the reflections read in the file \n"
          << " For reading the items:  h k l Int Sigma angles(1:4)\n";
      break;
    case 4:
      out << " Data from TRES5 (1 line per reflection) *.col (hkl-integer)      \n"
          << " Format of the reflections file =>  (i6,3i4,2f10.2,4f8.2) \n"
          << " For reading the items: Numor, h k l Int Sigma theta omega chi phi\n";
      break;
    case 5:
      out << " Data from TRES5 (1 line per reflection) *.col (hkl-real)\n"
          << " Format of the reflections file =>  (i6,3f6.2,f8.0,f4.0,4f8.2) \n"
          << " For reading the items: Numor, h k l Int Sigma theta omega chi phi\n";
      break;
    case 6:
      out << " Data from TRES5 (1 line per reflection) *.col (hkl-real) PD5-NDQ\n"
          << " Format of the reflections file =>  (i4,3f6.2,2f10.2,4f8.2) \n"
          << " For reading the items: Numor, h k l Int Sigma theta omega chi phi\n";
      break;
    case 8:
      out << " Data from KM7 file (1 line per reflection) *.bpbres (hkl-real) KM7-KVR\n"
          << " (Warning: if the orientation of the crytal is not in a  \n"
          << "  symmetry direction, use 'P 1' as space group)\n"
          << " Format of the Flipping Ratio reflections file =>  (i8,6f8.3,2f10.2) \n"
          << " For reading the items: Numor, h k l omega gamma nu R Sigma(R) \n";
      break;
    case 9:
      out << " Data from Modified TRES5 (1 line per reflection) *.col (hkl-real)\n"
          << " Format of the reflections file =>  (i6,3f10.4,2f10.2,4f8.2) \n"
          << " For reading the items: Numor, h k l Int Sigma theta omega chi phi\n";
      break;
    default: return;
  }
  out << '\n';
}

// The reduced file with a propagation vector: H, the star vector and the averages, or with domain
// averaging the mean over the k-domains of each satellite.
void Write_Satellites(std::ostream& red, const Reduction_Control_Type& ctl, const Observation_List_Type& obs,
                      const Averaging_Result& avg, const quellix::reflections::Group_K_Type& gk,
                      const std::string& sxd_format) {
  // With code 7 neither the format line nor the wavelength line is written, and each record
  // carries its own wavelength from obs.lam instead. Both loops below test this flag to choose
  // between the two record layouts.
  const bool sxd = ctl.format_code == 7;
  if (!sxd) {
    red << "(3i4,i5,2F14.4,i5,4f8.2)\n";
    red << Write_Format("(f9.5,a)", ctl.lambda, ctl.format_code == 8 ? "   2   0" : "   0   0") << '\n';
  }
  const int nk = gk.Nk;
  if (!ctl.domain_averaging) {
    red << Write_Format("(i6,a)", nk, "  ! Number of Propagation vectors (star_k)") << '\n';
    for (int i = 0; i < nk; ++i)
      red << Write_Format("(i4,3f10.4)", i + 1, gk.Stark[i][0], gk.Stark[i][1], gk.Stark[i][2]) << '\n';
    for (const auto& v : avg.reflections) {
      // The averaged reflection has no angles of its own: those printed, and for code 7 the other
      // per-observation values, come from the observation at position ini, which stands for its
      // whole group.
      const int g = v.ini;
      if (sxd) {
        red << Write_Format(sxd_format, v.H[0], v.H[1], v.H[2], v.ivk, v.mean, v.sigma, obs.cod[g], obs.lam[g],
                            obs.tt[g], obs.absorption[g], obs.tbar[g], Dubious(v.dubious))
            << '\n';
        continue;
      }
      red << Write_Format("(3i4,i5,2f14.4,i5,4f8.2,a)", v.H[0], v.H[1], v.H[2], v.ivk, v.mean, v.sigma, 1, obs.tth[g],
                          obs.ang2[g], obs.ang3[g], obs.ang4[g], Dubious(v.dubious))
          << '\n';
    }
    return;
  }
  // From here the star is reduced to its first vector. When k and -k are equivalent one vector is
  // listed and Nk stays the full star; otherwise k and -k are both listed and Nk becomes half the
  // star, the number of k-domains.
  const Vec3f& k1 = gk.Stark[0];
  int Nk = nk;
  if (gk.K_Equiv_Minus_K) {
    red << Write_Format("(i6,a)", 1, "  ! Number of Propagation vectors (Domain averaged for all k in the star)")
        << '\n';
    red << Write_Format("(i4,3f10.4)", 1, k1[0], k1[1], k1[2]) << '\n';
  } else {
    red << Write_Format("(i6,a)", 2, "  ! Number of Propagation vectors (Domain averaged: only k,-k)") << '\n';
    red << Write_Format("(i4,3f10.4)", 1, k1[0], k1[1], k1[2]) << '\n';
    red << Write_Format("(i4,3f10.4)", 2, 0.0f - k1[0], 0.0f - k1[1], 0.0f - k1[2]) << '\n';
    // A star of one vector would give no k-domain at all: it stays one domain.
    Nk = std::max(1, nk / 2);
  }
  const int N = static_cast<int>(avg.reflections.size());
  std::vector<int> recoded(N);
  for (int j = 0; j < N; ++j) {
    // ivk is folded onto the one or two vectors just listed: 0 stays 0, numbers up to Nk become 1
    // and higher ones 2. With a star of four and k not equivalent to -k, Nk is 2, so 1 and 2
    // become 1 while 3 and 4 become 2. This relies on the second half of the star holding the
    // negatives of the first.
    const int i = avg.reflections[j].ivk;
    recoded[j] = i == 0 ? 0 : (i > Nk ? 2 : 1);
  }
  // Marks the averages already merged into an earlier one, so that each is counted once and does
  // not start a record of its own.
  std::vector<char> joined(N, 0);
  int written = 0;
  for (int j = 0; j < N; ++j) {
    if (joined[j]) continue;
    const auto& g = avg.reflections[j];
    const float tth_g = obs.tth[g.ini];
    int count = 1;
    double sum_i = g.mean, sum_s = g.sigma, spread = 0.0;
    for (int m = j + 1; m < N; ++m) {
      const auto& r = avg.reflections[m];
      // Leaving the loop instead of skipping is right only while the averages run in ascending
      // two-theta, as Sort_Observations leaves the observations: once one lies more than 0.4 above
      // the leader, so do the rest. If that order changes, partners would be missed without any
      // message.
      if (std::fabs(obs.tth[r.ini] - tth_g) > 0.4f) break;
      // Partners need the same H and the same recoded vector number. Comparing the original ivk
      // here would keep the k-domains apart, which is just what this pass has to merge.
      if (joined[m] || r.H != g.H || recoded[m] != recoded[j]) continue;
      joined[m] = 1;
      ++count;
      sum_i += r.mean;
      sum_s += r.sigma;
      spread += std::fabs(g.mean - r.mean);
    }
    // The mean over the domains found is multiplied by the number of domains, for the intensity
    // and the sigma alike. For Nk = 2 and two partners of 10 and 12, the sum is 22 and the result
    // 2 * 22 / 2 = 22. If only the first were present, it would be 2 * 10 / 1 = 20.
    const double i_avg = Nk * sum_i / count, s_avg = Nk * sum_s / count;
    // Spread of the partners about the first one, as a percentage of the averaged intensity. In
    // the example of 10 and 12 the spread is 2, which gives 100 * 2 * 2 / 2 / 22 = 9.09. A lone
    // reflection has no spread and gives 0, and a zero average is kept out of the division.
    const double percent = i_avg != 0.0 ? 100.0 * spread * Nk / count / i_avg : 0.0;
    const int p = g.ini;
    ++written;
    if (sxd) {
      red << Write_Format(sxd_format, g.H[0], g.H[1], g.H[2], recoded[j], static_cast<float>(i_avg),
                          static_cast<float>(s_avg), obs.cod[p], obs.lam[p], obs.tt[p], obs.absorption[p], obs.tbar[p],
                          Dubious(g.dubious))
          << '\n';
      continue;
    }
    red << Write_Format("(3i4,i5,2f14.4,i5,4f8.2,a,f8.2,i5,a)", g.H[0], g.H[1], g.H[2], recoded[j],
                        static_cast<float>(i_avg), static_cast<float>(s_avg), 1, obs.tth[p], obs.ang2[p], obs.ang3[p],
                        obs.ang4[p], "     ", static_cast<float>(percent), count, Dubious(g.dubious))
        << '\n';
  }
  quellix::messages::Write_Info_Window(Write_Format("(a," + Integer_Field(6, written, false) + ")",
                                                    " => Number of domain-averaged reflections    : ", written));
}

// The lines of a reflection file; false, with the line named, for a line longer than any record.
bool Read_All_Lines(std::istream& in, const std::string& name, std::vector<std::string>& lines) {
  lines.clear();
  const int status = quellix::system::Read_Stream_Lines(in, lines);
  for (std::string& line : lines)
    while (!line.empty() && line.back() == '\r') line.pop_back();
  if (status != quellix::system::IO_Record_Too_Long) return true;
  quellix::messages::Write_Info_Window(" => Line " + std::to_string(lines.size() + 1) + " of the file " + name +
                                       " is longer than " + std::to_string(quellix::system::Max_Record_Length) +
                                       " characters");
  return false;
}

// The questions of an interactive run: input file, output code, propagation vector, index
// transformation and data format. False, with the message shown, when an answer does not read.
bool Ask_Control(std::istream& keyboard, std::ostream& screen, Reduction_Control_Type& ctl) {
  // The answers come in a fixed order from one stream, so input prepared in a file must follow it.
  // The space group and the Friedel question are asked later by Sorbane_Main, from the same
  // stream, after the data have been read and sorted.
  ctl.input_file = Ask_Line(keyboard, screen, " => Give the name of the input file: ");
  ctl.output_code = Ask_Line(keyboard, screen, " => Give the code of the output file (xx for xx.out,xx.int): ");
  if (Yes(Ask_Line(keyboard, screen, " => Is there a propagation vector?:"))) {
    screen << " => Give the propagation vector: \n";
    if (!Read_Reals(keyboard, ctl.k.data(), 3)) {
      quellix::messages::Write_Info_Window(" => Error reading the propagation vector");
      return false;
    }
    ctl.kvec_given = true;
  }
  if (Yes(Ask_Line(keyboard, screen, " => Do you want to change the indexation?:"))) {
    screen << " => Give the transformation matrix (by rows):\n";
    float m[9];
    if (!Read_Reals(keyboard, m, 9)) {
      quellix::messages::Write_Info_Window(" => Error reading the transformation matrix");
      return false;
    }
    // The nine values fill the matrix row by row: the sixth, m[5], goes to M[1][2]. Each row gives
    // one new index from the old h, k and l.
    for (int i = 0; i < 9; ++i) ctl.M[i / 3][i % 3] = m[i];
    ctl.trans_given = true;
  }
  const std::string code = Ask_Line(
      keyboard, screen, " => Raw data (hkl F2 sigma - 1) or angles also given ( hkl F2 sigma twotheta, .. -2): ");
  if (Read_List(code, ctl.format_code) != 0) {
    quellix::messages::Write_Info_Window(" => Error reading the format code");
    return false;
  }
  return true;
}

// The tolerance of integer/real comparisons: the one given, else 0.01.
void Set_Epsilon(Reduction_Control_Type& ctl) {
  // The tolerance is held by the math library and not passed as an argument, so it has to be set
  // before the reflections are read and compared. The default is also stored in ctl, which keeps
  // the settings and the library in agreement.
  if (ctl.epsilon_given) {
    quellix::math::Set_Math_Tolerance(ctl.epsilon);
    quellix::messages::Write_Info_Window(
        Write_Format("(a,f8.4)", " => Epsilon for integer/real comparisons set to: ", ctl.epsilon));
  } else {
    ctl.epsilon = 0.01f;
    quellix::math::Set_Math_Tolerance(0.01f);
    quellix::messages::Write_Info_Window(
        Write_Format("(a,f8.4)", " => Default value of Epsilon for integer/real comparisons : ", 0.01f));
  }
}

// The listing's header: files, data format, reflections read, propagation vector and index
// transformation (the vector transformed with the indices); the intensities scaled.
void Write_Listing_Header(std::ostream& lst, Reduction_Control_Type& ctl, Observation_List_Type& obs,
                          const std::string& out_name, const std::string& int_name, const std::string& rej_name,
                          const std::string& format_used) {
  // This routine also changes its arguments, so it is part of the calculation: it transforms ctl.k
  // and scales obs. It must run exactly once, after the reading and before Set_Group_K and
  // Average_Equivalents. A second call would apply the matrix and the scale again.
  for (const char* line : Banner) lst << line << '\n';
  lst << " Control file: " << (ctl.control_mode ? ctl.control_file : std::string("interactive")) << '\n';
  lst << " Input   file: " << ctl.input_file << '\n';
  lst << " Output  file: " << out_name << "\n Reflex  file: " << int_name << "\n Reject  file: " << rej_name
      << "\n\n\n";
  Write_Format_Description(lst, ctl.format_code);
  if (ctl.format_code == 7)
    lst << " Data from SXD in format adequate for Tarnvale\n Format of the reflections file => " << format_used << '\n'
        << (ctl.kvec_given ? " For reading:  h k l ivk Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar "
                           : " For reading:  h k l Fsqr s(Fsqr) Cod  Lambda Twotheta Absorpt. Tbar ")
        << "\n\n";
  lst << Write_Format("(a," + Integer_Field(6, obs.n, false) + ")", " => Number of reflections read: ", obs.n) << '\n';
  if (ctl.scale_given)
    lst << Write_Format("(a,f8.4,a)", " => A scale factor ", ctl.scale, " has been applied to intensities and sigmas ")
        << '\n';
  if (obs.real_indices) {
    lst << " => hkl indices will be treated as real numbers \n";
    quellix::messages::Info_Message("hkl indices will be treated as real numbers ");
  }
  if (ctl.kvec_given)
    lst << Write_Format("(a,3f8.4)", " => Input propagation vector: ", ctl.k[0], ctl.k[1], ctl.k[2]) << '\n';
  const char* stat_text =
      ctl.statistics
          ? " => Statistical errors are considered for sigmas of average intensisites (propagation error formula)"
          : " => Statistics is NOT considered for sigmas of average intensities: exp. variance weighted with 1/sigmas^2";
  lst << stat_text << '\n';
  quellix::messages::Write_Info_Window(stat_text);
  if (ctl.trans_given) {
    lst << " => Input indices trasformed with matrix: \n";
    const char* left[] = {"         (Hnew)     (", "         (Knew)  =  (", "         (Lnew)     ("};
    const char* right[] = {" )   (Hold)", " )   (Kold)", " )   (Lold)"};
    for (int i = 0; i < 3; ++i)
      lst << Write_Format("(a,3f7.2,a)", left[i], ctl.M[i][0], ctl.M[i][1], ctl.M[i][2], right[i]) << '\n';
    if (ctl.kvec_given) {
      // The product is built in a separate vector because each component needs all three old ones;
      // writing into ctl.k directly would mix new and old values. With rows (0 1 0), (1 0 0), (0 0
      // 1), the vector (0.5, 0, 0.25) becomes (0, 0.5, 0.25).
      Vec3f k{};
      for (int i = 0; i < 3; ++i) k[i] = ctl.M[i][0] * ctl.k[0] + ctl.M[i][1] * ctl.k[1] + ctl.M[i][2] * ctl.k[2];
      ctl.k = k;
      lst << Write_Format("(a,3f8.4)", " => Transformed propagation vector: ", k[0], k[1], k[2]) << '\n';
    }
  }
  // Intensity and sigma take the same factor, so for a positive scale their ratio is unchanged.
  // The loop needs no test for a given scale because Sorbane_Main sets it to 1 when none was read.
  for (int i = 0; i < obs.n; ++i) {
    obs.I[i] *= ctl.scale;
    obs.sigma[i] *= ctl.scale;
  }
}

// The detailed treatment: every observation of each independent reflection, then its average.
void Write_Detailed_Treatment(std::ostream& lst, const Reduction_Control_Type& ctl, const Observation_List_Type& obs,
                              const Averaging_Result& avg) {
  if (ctl.trans_given)
    lst << "\n    DETAILED TREATMENT OF REFLECTIONS USING TRANSFORMED INDICES AS GIVEN ABOVE\n"
           "    ==========================================================================\n\n";
  else
    lst << "\n    DETAILED TREATMENT OF REFLECTIONS USING INDICES AS IN DATA COLLECTION\n"
           "    =====================================================================\n\n";
  const bool real = obs.real_indices;
  // The three headings match the three line layouts below. A propagation vector takes precedence
  // over real indices, in the same order as the tests inside the loop, so heading and lines must
  // be changed together.
  lst << (ctl.kvec_given
              ? "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma      h   k   l   iv       Numor    2Theta"
          : real ? "  No      hr      kr      lr    NEqv   Ini   Fin     <Inten>      Sigma       Numor    2Theta"
                 : "      No   h   k   l  NEqv   Ini   Fin     <Inten>       Sigma       Numor    2Theta")
      << '\n';
  std::string blanks18(18, ' ');
  // Positions of more than six digits widen their fields.
  const std::string at = Integer_Field(8, obs.n, false), ends = Integer_Field(7, obs.n, true);
  const std::string kvec_line = "(" + at + ",3f8.4,a,2f12.3,a,3i4,i5,i12,f10.4)";
  const std::string real_line = "(" + at + ",3f8.4,a,2f12.3,i12,f10.4)";
  const std::string whole_line = "(" + at + ",3i4,a,2f12.3,i12,f10.4)";
  const std::string real_close = "(a,3f8.4," + Integer_Field(7, obs.n, true) + ",2" + ends + ",2f12.3,a)";
  const std::string whole_close = "(a,3i4,i4,2" + ends + ",2f12.3,a)";
  for (const auto& v : avg.reflections) {
    for (int i = v.ini; i <= v.fin; ++i) {
      // The range from ini to fin can also contain observations of other reflections, since the
      // list is ordered by two-theta and not by index. The owner tells them apart: with ini 4 and
      // fin 7, an observation at 5 whose owner is 5 is skipped here and listed under its own
      // reflection.
      if (avg.owner[i] != v.ini) continue;
      const Vec3f& x = obs.hkl[i];
      if (ctl.kvec_given) {
        // Positions are stored from 0 and printed from 1, here and in the Ini and Fin columns. The
        // fractional indices come from the observation, while the integer H comes from the average
        // and the vector number from avg.star.
        lst << Write_Format(kvec_line, i + 1, x[0], x[1], x[2], blanks18, obs.I[i], obs.sigma[i], "   ", v.H[0], v.H[1],
                            v.H[2], avg.star[i], obs.numor[i], obs.tth[i])
            << '\n';
        continue;
      }
      if (real) {
        lst << Write_Format(real_line, i + 1, x[0], x[1], x[2], blanks18, obs.I[i], obs.sigma[i], obs.numor[i],
                            obs.tth[i])
            << '\n';
        continue;
      }
      const Vec3i h = Rounded(obs.hkl[i]);
      lst << Write_Format(whole_line, i + 1, h[0], h[1], h[2], blanks18, obs.I[i], obs.sigma[i], obs.numor[i],
                          obs.tth[i])
          << '\n';
    }
    if (ctl.kvec_given || real) {
      const Vec3f& x = obs.hkl[v.ini];
      lst << Write_Format(real_close, "   =>", x[0], x[1], x[2], v.neqv, v.ini + 1, v.fin + 1, v.mean, v.sigma,
                          Dubious(v.dubious))
          << "\n\n";
      continue;
    }
    const Vec3i h = Rounded(obs.hkl[v.ini]);
    lst << Write_Format(whole_close, "   =>   ", h[0], h[1], h[2], v.neqv, v.ini + 1, v.fin + 1, v.mean, v.sigma,
                        Dubious(v.dubious))
        << "\n\n";
  }
}

// What the twin pass leaves: the lines of the reduced file and the reflections no domain explains.
struct Twin_Pass {
  // Records are collected as text because the pass runs before the reduced file is written;
  // Write_Reduced_File later copies them out unchanged below its own header.
  std::string lines;
  int rejected = 0;
  double rejected_sum = 0.0;
};

// Twin pass: every independent reflection written with the indices of its first contributing
// domain, the other contributing domains on lines of their own; reflections no domain explains
// go to the reject file.
Twin_Pass Run_Twin_Pass(std::ostream& lst, std::ostream& rej, const Reduction_Control_Type& ctl,
                        const Observation_List_Type& obs, const Averaging_Result& avg,
                        const quellix::spacegroups::Spg_Type* domain_spg) {
  Twin_Pass pass;
  std::vector<Vec3f> hn;
  std::vector<int> flags;
  for (const auto& v : avg.reflections) {
    const int g = v.ini;
    const float angles[4] = {obs.tth[g], obs.ang2[g], obs.ang3[g], obs.ang4[g]};
    // Fills hn with the indices in each domain and flags with the verdict: 1 means the domain
    // contributes, and -1 is reported below as forbidden by the domains' space group. The measured
    // angles and that group, which may be null, go into the decision.
    Get_Domain_Indices(ctl.twin, obs.hkl[g], hn, flags, angles, domain_spg);
    int first = -1;
    for (int n = 0; n < ctl.twin.N; ++n)
      if (flags[n] == 1) {
        first = n;
        break;
      }
    if (first >= 0) {
      // The other contributing domains are written before the first one, from the highest number
      // down, each with intensity -1 and sigma 0. The measured mean then closes the set. With
      // flags 0, 1, 1 the output is a -1 line for domain 3, followed by the line for domain 2 with
      // the mean, so the lines of one reflection must stay together and in this order.
      for (int n = ctl.twin.N - 1; n > first; --n) {
        if (flags[n] != 1) continue;
        const Vec3i h = Rounded(hn[n]);
        pass.lines += Write_Format("(3i4,2f14.4,i5)", h[0], h[1], h[2], -1.0f, 0.0f, n + 1) + '\n';
      }
      const Vec3i h = Rounded(hn[first]);
      pass.lines += Write_Format("(3i4,2f14.4,i5,4f8.2,a)", h[0], h[1], h[2], v.mean, v.sigma, first + 1, obs.tth[g],
                                 obs.ang2[g], obs.ang3[g], obs.ang4[g], Dubious(v.dubious)) +
                    '\n';
      continue;
    }
    // The heading waits for the first rejection, so the reject file has no empty section when
    // every reflection is explained. The test must come before the counter is raised.
    if (pass.rejected == 0) rej << "\n => LIST OF REJECTED REFLECTIONS FOR DOMAIN CONTRIBUTION:\n\n";
    ++pass.rejected;
    pass.rejected_sum += v.mean;
    const Vec3f& h = obs.hkl[g];
    rej << '\n'
        << Write_Format("(a,3f6.2,2f10.2,a)", " => Reflection:", h[0], h[1], h[2], v.mean, v.sigma,
                        " has been rejected for the present TWIN LAW")
        << '\n';
    // The indices are listed for every domain, printed as real numbers, so a user can see how far
    // each one lies from a whole reflection and which were excluded by the symmetry.
    for (int n = 0; n < ctl.twin.N; ++n) {
      rej << Write_Format("(a,i3,a,3f6.2)", "                Domain:", n + 1, "    -> ", hn[n][0], hn[n][1], hn[n][2]);
      if (flags[n] == -1) rej << " Forbidden in " << ctl.twin.spg_symbol;
      rej << '\n';
    }
  }
  lst << "\n => Indices have been transformed according to TWIN commands \n";
  quellix::messages::Write_Info_Window("");
  quellix::messages::Info_Message("Indices have been transformed according to TWIN commands ");
  return pass;
}

// The counts and agreement factors, in the listing and on the screen.
void Write_Summary(std::ostream& lst, const Reduction_Control_Type& ctl, const Observation_List_Type& obs,
                   const Averaging_Result& avg, const Twin_Pass& twin) {
  // The text is built once and used twice, which keeps the listing and the screen identical.
  std::string summary;
  summary += Write_Format("(a,i10)", " => Number of reflections read               : ", obs.n) + '\n';
  summary += Write_Format("(a,i10)",
                          " => Number of valid independent   reflections: ", static_cast<int>(avg.reflections.size())) +
             '\n';
  summary += Write_Format("(a,i10)", " => Number of obs. with equival.  reflections: ", avg.nobs) + '\n';
  summary +=
      Write_Format("(a,i10)", " => Number of rejected (absences) reflections: ", static_cast<int>(avg.absent.size())) +
      '\n';
  summary += Write_Format("(a,f10.2)", " => R-internal for equivalent reflections (%): ", avg.r_internal) + '\n';
  summary += Write_Format("(a,f10.2)", " => R-weighted for equivalent reflections (%): ", avg.r_weighted) + '\n';
  summary += Write_Format("(a,f10.2)", " => Average Intensity of reflections         : ", avg.mean_intensity) + '\n';
  summary += Write_Format("(a,f10.2)", " => Average sigma for equivalent reflections : ", avg.mean_sigma) + '\n';
  // This is the same condition under which Sorbane_Main runs the twin pass; otherwise the two
  // counts would be zeros for a pass that never took place. The average is given as 0 when nothing
  // was rejected, which avoids dividing by zero.
  if (ctl.twin_given && !ctl.kvec_given) {
    summary += Write_Format("(a,i10)", " => Number of domain rejected reflections    : ", twin.rejected) + '\n';
    summary += Write_Format("(a,f10.2)", " => Average intensity of domain rejected ref.: ",
                            twin.rejected == 0 ? 0.0f : static_cast<float>(twin.rejected_sum / twin.rejected)) +
               '\n';
  }
  lst << '\n' << summary;
  // The message window takes one line at a time, so the text is cut at its newlines. Each piece
  // added above ends with a newline; a last line without one would make find return npos, and the
  // step to end + 1 would wrap to the start of the text.
  for (std::size_t at = 0; at < summary.size();) {
    const std::size_t end = summary.find('\n', at);
    quellix::messages::Write_Info_Window(std::string_view(summary).substr(at, end - at));
    at = end + 1;
  }
}

// The reduced file in the layout the run asks for.
void Write_Reduced_File(std::ostream& red, const Reduction_Control_Type& ctl, const Observation_List_Type& obs,
                        const Averaging_Result& avg, const quellix::reflections::Group_K_Type& gk,
                        const quellix::spacegroups::Spg_Type& spg, const std::string& sxd_format,
                        const Twin_Pass& twin) {
  const std::string title = ctl.title.substr(0, 132);
  const quellix::reflections::Asym_Unit_Rule rule = quellix::reflections::Asym_Unit_Rule_Of(spg);
  if (ctl.format_code != 7) red << title << '\n';
  // The order of these tests sets the precedence. Satellites come first unless powder output is
  // asked for, powder goes before the twin law, and the twin law before the layouts of codes 8 and
  // 7. The twin branch is therefore reached only without a propagation vector, which is when its
  // lines exist.
  if (ctl.kvec_given && !ctl.powder) {
    Write_Satellites(red, ctl, obs, avg, gk, sxd_format);
  } else if (ctl.powder) {
    red << "Intensities to be read from Tarnvale JBT=-3, IRF=2\n";
    for (const auto& v : avg.reflections) {
      // The indices are moved to the asymmetric unit before the multiplicity is taken. The
      // multiplicity depends on ctl.friedel, so the answer to the Friedel question changes this
      // file.
      const Vec3i h = quellix::reflections::Get_Equiv_Hkl_In_Asym_Unit(Rounded(obs.hkl[v.ini]), spg, rule);
      const int mult = quellix::reflections::Get_Hkl_Multiplicity(h, spg, ctl.friedel);
      // Powder output holds amplitudes, not intensities. As F is the square root of I, its sigma
      // is sigma(I) / (2F): an intensity of 100 with sigma 4 gives F = 10 and 4 * 0.5 / 10 = 0.2.
      const float F = std::sqrt(v.mean);
      red << Write_Format("(3i4,i6,2f14.4)", h[0], h[1], h[2], mult, F, v.sigma * 0.5f / F) << '\n';
    }
  } else if (ctl.twin_given) {
    // The format line describes the twin-layout lines that follow, for flipping ratios too.
    if (ctl.format_code != 7) {
      red << "(3i4,2F14.4,i5,4f8.2)\n";
      red << Write_Format("(f9.5,a)", ctl.lambda, "   0   1") << '\n';
    }
    red << twin.lines;
  } else if (ctl.format_code == 8) {
    red << "(3i4,2f10.6,i5,f8.5,3f8.2,a)\n";
    red << "! Lambda   itypd    ipow    Polarp    Polarm  UB_mat  Ext  read_strf\n";
    red << Write_Format("(f9.5,a)", ctl.lambda, "    2       0      0.9400    0.9400    0      0       0") << '\n';
    for (const auto& v : avg.reflections) {
      const int g = v.ini;
      const Vec3i h = Rounded(obs.hkl[g]);
      // The angles are passed as ang4, ang2, ang3, which is not the order in which they are
      // stored. Swapping them would still compile and would change q without any message.
      const Vec3f z = Calc_Normal_Beam_Vector(ctl.lambda, obs.ang4[g], obs.ang2[g], obs.ang3[g]);
      // q is the squared sine of the angle between z and its third axis, and the length of z
      // cancels out. For z = (3, 0, 4), zz is 25 and q = 1 - 16 / 25 = 0.36. A zero vector has no
      // direction and gives 0 instead of a division by zero.
      const float zz = z[0] * z[0] + z[1] * z[1] + z[2] * z[2];
      const float q = zz > 0.0f ? 1.0f - z[2] * z[2] / zz : 0.0f;
      red << Write_Format("(3i4,2f10.6,i5,f8.5,3f8.2,a)", h[0], h[1], h[2], v.mean, v.sigma, 1, q, 0.0f, 0.0f, 0.0f,
                          Dubious(v.dubious))
          << '\n';
    }
  } else if (ctl.format_code == 7) {
    // Indices stay as they are in the observation list, unlike in the general layout below, which
    // moves them to the asymmetric unit. There is no format or wavelength line either.
    for (const auto& v : avg.reflections) {
      const int g = v.ini;
      const Vec3i h = Rounded(obs.hkl[g]);
      red << Write_Format(sxd_format, h[0], h[1], h[2], v.mean, v.sigma, obs.cod[g], obs.lam[g], obs.tt[g],
                          obs.absorption[g], obs.tbar[g], Dubious(v.dubious))
          << '\n';
    }
  } else {
    red << "(3i4,2F14.4,i5,4f8.2)\n";
    red << Write_Format("(f9.5,a)", ctl.lambda, "   0   0") << '\n';
    for (const auto& v : avg.reflections) {
      const int g = v.ini;
      // Only the indices are replaced by their equivalent in the asymmetric unit; the angles
      // remain those of the observation at position ini.
      const Vec3i h = quellix::reflections::Get_Equiv_Hkl_In_Asym_Unit(Rounded(obs.hkl[g]), spg, rule);
      red << Write_Format("(3i4,2f14.4,i5,4f8.2,a)", h[0], h[1], h[2], v.mean, v.sigma, 1, obs.tth[g], obs.ang2[g],
                          obs.ang3[g], obs.ang4[g], Dubious(v.dubious))
          << '\n';
    }
  }
}

}  // namespace

int Sorbane_Main(int argc, char** argv, std::istream& keyboard, std::ostream& screen) {
  Reduction_Control_Type ctl;
  // A first argument that is not blank selects the control file mode, and the text up to its first
  // space is the name without extension: "run1" reads run1.red. With no argument, or a blank one,
  // the settings are asked for at the keyboard.
  if (argc > 1 && std::string_view(argv[1]).find_first_not_of(' ') != std::string_view::npos) {
    std::string code(argv[1]);
    code = code.substr(0, code.find(' '));
    ctl.control_mode = true;
    ctl.control_file = code + ".red";
    std::ifstream probe(ctl.control_file);
    if (!probe) {
      quellix::messages::Write_Info_Window(
          Write_Format("(3a,i5,a)", " => (1)File: ", ctl.control_file, " not found! (Err:", 2, ")"));
      return 1;
    }
  }
  for (const char* line : Banner) quellix::messages::Write_Info_Window(line);

  if (ctl.control_mode) {
    if (!Read_Control_File(ctl.control_file, ctl)) return 1;
  } else if (!Ask_Control(keyboard, screen, ctl)) {
    return 1;
  }

  Set_Epsilon(ctl);

  std::ifstream hkl_file(ctl.input_file);
  if (!hkl_file) {
    quellix::messages::Write_Info_Window(
        Write_Format("(3a,i5,a)", " => (2)File: ", ctl.input_file, " not found! (err:", 2, ")"));
    return 1;
  }
  // Makes the scaling in Write_Listing_Header a multiplication by one, whatever ctl.scale held
  // before.
  if (!ctl.scale_given) ctl.scale = 1.0f;
  const std::string out_name = ctl.output_code + ".out", int_name = ctl.output_code + ".int",
                    rej_name = ctl.output_code + ".rej";
  // The three outputs are written under temporary names and put in place only when the run has
  // finished: a run that stops on an error leaves the files of an earlier run as they were.
  quellix::system::Pending_Outputs outputs;
  const std::string out_temporary = quellix::system::Add_Pending_Output(outputs, out_name);
  const std::string int_temporary = quellix::system::Add_Pending_Output(outputs, int_name);
  const std::string rej_temporary = quellix::system::Add_Pending_Output(outputs, rej_name);
  // The listing is a unit, so that the library's reports of the group, the cell and the group of k
  // are written into it between the program's own lines.
  int lst_unit = 0;
  quellix::strings::Get_Free_Logical_Unit(lst_unit);
  quellix::system::Open_Options lst_options;
  lst_options.status = quellix::system::File_Status::Replace;
  lst_options.action = quellix::system::File_Action::Write;
  const bool lst_open = lst_unit > 0 && quellix::system::Open_Unit(lst_unit, out_temporary, lst_options) == 0;
  // Closes the unit on every early return below. It is declared before the buffer and the stream
  // that write to the unit, and locals are destroyed in reverse order, so those two are gone
  // before the unit is closed.
  struct Unit_Closer {
    int unit;
    bool open;
    ~Unit_Closer() {
      if (open) quellix::system::Close_Unit(unit);
    }
  } lst_closer{lst_unit, lst_open};
  quellix::system::Unit_Line_Buffer lst_buffer(lst_unit);
  std::ostream lst(&lst_buffer);
  // A stream over a unit that did not open would still test as good. Setting the bit by hand lets
  // the checks below treat the listing like the two file streams.
  if (!lst_open) lst.setstate(std::ios::badbit);
  std::ofstream red, rej;
  if (lst) red.open(int_temporary);
  if (lst && red) rej.open(rej_temporary);
  if (!lst || !red || !rej) {
    // The first failure is the one named. A file stream that was never opened still tests as good,
    // so the order matters: if the listing fails, red and rej are untouched and their state says
    // nothing. The message gives the final name, not the temporary one.
    const char* which = !lst ? " (3)File (replace): " : !red ? " (4)File (replace): " : " (5)File (replace): ";
    const std::string& name = !lst ? out_name : !red ? int_name : rej_name;
    quellix::messages::Write_Info_Window(Write_Format("(a,i5,2a)", " ==> Error:", 10, which, name));
    return 1;
  }

  Observation_List_Type obs;
  std::string format_used;
  std::vector<std::string> lines;
  if (!Read_All_Lines(hkl_file, ctl.input_file, lines)) return 1;
  if (!Read_Reflections(lines, ctl, obs, format_used, &red)) return 1;
  // Must come before the averaging: ini, fin, owner and the list of absences are positions in the
  // sorted list, so sorting again later would make them point at other observations.
  Sort_Observations(obs);
  quellix::messages::Write_Info_Window(" => Reflections ordered by ascending two-theta O.K.!");

  Write_Listing_Header(lst, ctl, obs, out_name, int_name, rej_name, format_used);
  // SXD lines of the reduced file: the file's own record format with the dubious text added.
  std::string sxd_format = format_used;
  // The last closing bracket is the one replaced, so nested groups inside the format are left
  // alone: "(3i4,2f12.4)" becomes "(3i4,2f12.4,a)". The added field takes the text of Dubious, the
  // last value of each record printed with this format.
  if (const auto close = sxd_format.rfind(')'); close != std::string::npos) sxd_format.replace(close, 1, ",a)");

  // Space group: a blank symbol or one the library cannot build stops the run.
  if (!ctl.control_mode) {
    screen << " => Give the symbol (H-M,Hall,number) of the space group: ";
    std::string symbol;
    std::getline(keyboard, symbol);
    const auto first = symbol.find_first_not_of(' ');
    ctl.spg_symbol = first == std::string::npos ? std::string() : symbol.substr(first, 20);
  }
  while (!ctl.spg_symbol.empty() && ctl.spg_symbol.back() == ' ') ctl.spg_symbol.pop_back();
  lst << "\n => Input Space Group Symbol: " << ctl.spg_symbol << '\n';
  quellix::spacegroups::Spg_Type spg;
  if (ctl.spg_symbol.empty()) {
    quellix::messages::Write_Info_Window(" => No space group given: give its symbol with SPGR");
    lst << " => No space group given: give its symbol with SPGR\n";
    return 1;
  }
  // The error flag is shared state of the symmetry library, so it is cleared before each group is
  // built. Otherwise an earlier error could be taken for a failure of this symbol. The domains'
  // group below follows the same sequence.
  quellix::spacegroups::Reset_Error_Symmetry();
  quellix::spacegroups::Set_SpaceGroup(ctl.spg_symbol, spg);
  if (quellix::spacegroups::Symmetry_Error_Flag || spg.Multiplicity <= 0) {
    quellix::messages::Write_Info_Window(std::string(" => The space group symbol ") + ctl.spg_symbol +
                                         " cannot be interpreted: " + quellix::spacegroups::Symmetry_Error_Text);
    lst << " => The space group symbol " << ctl.spg_symbol << " cannot be interpreted\n";
    return 1;
  }
  // The reports write to the unit directly, while the program's own lines pass through the stream.
  // Flushing first keeps the two in order, so each report that follows text written to lst needs a
  // flush before it.
  lst.flush();
  quellix::settings::Report_SpaceGroup(spg, lst_unit);
  if (ctl.cell_given) quellix::metrics::Write_Cell_Info(ctl.cell, &lst_unit);
  quellix::spacegroups::Spg_Type domain_spg;
  const bool has_domain_spg = ctl.twin_given && ctl.twin.has_spg;
  if (ctl.twin_given) {
    // A null cell pointer tells the report that no cell was given.
    Report_Twin_Law(lst, ctl.cell_given ? &ctl.cell : nullptr, ctl.twin);
    if (has_domain_spg) {
      lst << "     SPACE GROUP FOR DOMAINS OF A TWINNED CRYSTAL: USED FOR SYSTEMATIC ABSENCES\n"
             "     ==========================================================================\n";
      quellix::spacegroups::Reset_Error_Symmetry();
      quellix::spacegroups::Set_SpaceGroup(ctl.twin.spg_symbol, domain_spg);
      if (ctl.twin.spg_symbol.empty() || quellix::spacegroups::Symmetry_Error_Flag || domain_spg.Multiplicity <= 0) {
        quellix::messages::Write_Info_Window(" => The domains' space group symbol " + ctl.twin.spg_symbol +
                                             " cannot be interpreted");
        return 1;
      }
      lst.flush();
      quellix::settings::Report_SpaceGroup(domain_spg, lst_unit);
    }
  }
  // Asked only in an interactive run and only for centre code 1. An answer that begins with n or N
  // switches the law off; an empty one or end of input leaves the setting as it was. The choice
  // must be made before the averaging, which receives ctl.
  if (!ctl.control_mode && spg.Centre_Code == 1) {
    screen << " => Non-centrosymmetric group, is the Friedel law obeyed? (y/n): ";
    std::string answer;
    std::getline(keyboard, answer);
    if (!answer.empty() && (answer[0] == 'n' || answer[0] == 'N')) ctl.friedel = false;
  }

  // Filled only when there is a propagation vector; otherwise the averaging gets a null pointer,
  // and Write_Reduced_File does not reach the branch that uses the group. ctl.k is by now the
  // transformed vector, in the same indexing as the reflections.
  quellix::reflections::Group_K_Type gk;
  if (ctl.kvec_given) {
    quellix::reflections::Set_Group_K(ctl.k, spg, gk);
    lst.flush();
    quellix::reflections::Write_Group_K(gk, lst_unit);
  }

  Averaging_Result avg;
  Average_Equivalents(obs, spg, ctl, avg, ctl.kvec_given ? &gk : nullptr);

  Write_Detailed_Treatment(lst, ctl, obs, avg);

  // Reject file: the systematic absences.
  for (int i : avg.absent) {
    const Vec3i h = Rounded(obs.hkl[i]);
    rej << Write_Format("(3i4,2f12.3,4f8.2,i12)", h[0], h[1], h[2], obs.I[i], obs.sigma[i], obs.tth[i], obs.ang2[i],
                        obs.ang3[i], obs.ang4[i], obs.numor[i])
        << '\n';
  }

  // Stays empty, with zero counts, when the pass is skipped, so the summary and the reduced file
  // can take it in every case.
  Twin_Pass twin;
  if (ctl.twin_given && !ctl.kvec_given)
    twin = Run_Twin_Pass(lst, rej, ctl, obs, avg, has_domain_spg ? &domain_spg : nullptr);

  Write_Summary(lst, ctl, obs, avg, twin);

  Write_Reduced_File(red, ctl, obs, avg, gk, spg, sxd_format, twin);
  lst.flush();
  // The unit is closed by hand next, because the result of closing is needed and a destructor
  // could not report it. Clearing the flag first keeps the guard from closing the same unit a
  // second time.
  lst_closer.open = false;
  const bool lst_written = quellix::system::Close_Unit(lst_unit) == 0 && lst;
  const bool red_written = quellix::system::Close_Written_Stream(red, int_temporary);
  const bool rej_written = quellix::system::Close_Written_Stream(rej, rej_temporary);
  // The test stops at the first failure, so the temporary files are put in place only after all
  // three were closed without error. A failed write to one of them thus keeps the other two from
  // replacing earlier results.
  if (!lst_written || !red_written || !rej_written || !quellix::system::Commit_Pending_Outputs(outputs)) {
    quellix::messages::Write_Info_Window(std::string(" => Error writing the output files of ") + ctl.output_code +
                                         ": the files of an earlier run are left as they were");
    return 1;
  }

  quellix::messages::Write_Info_Window(" => Program finished O.K.!, look in output files!");
  quellix::messages::Write_Info_Window(std::string("           Output  file: ") + out_name);
  quellix::messages::Write_Info_Window(std::string("           Reflex  file: ") + int_name);
  quellix::messages::Write_Info_Window(std::string("           Reject  file: ") + rej_name);
  quellix::messages::Write_Info_Window("   => Press <cr> to finish ....");
  std::string any;
  std::getline(keyboard, any);
  return 0;
}

}  // namespace sorbane
