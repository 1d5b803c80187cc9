// Writer of the calculated intensities of a phase as an integrated-intensity file.
#include "data/calc_intensities_file.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <initializer_list>
#include <string>

#include "data/int_file_format.h"
#include "data/integrated_intensities.h"
#include "data/laue_data.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_units.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"

namespace tarnvale {

namespace {

// The record layout (<indices>,F13.4,F13.4,I3,F8.d,...) with the observed value and the
// trailing reals in the decimals their columns keep them with (Int_Record_Real_Descriptor; at
// most `decimals` for the trailing reals): the correction factor of a powder cluster reaches
// thousands, and a calculated intensity of 0.00001 is data as much as one of 1000.
std::string Record_Format(const char* indices, float value, std::initializer_list<float> trailing, int decimals = 4) {
  std::string format = "(";
  format += indices;
  format += ',';
  format += Int_Record_Real_Descriptor(value, 13, 4, Int_Real_Kind::Observation);
  format += ",f13.4,i3";
  for (const float e : trailing) {
    format += ',';
    format += Int_Record_Real_Descriptor(e, 8, decimals, Int_Real_Kind::Value);
  }
  format += ')';
  return format;
}

}  // namespace

std::string Calc_Intensities_File_Name(int phase, int pattern) {
  const std::string code(quellix::strings::Trim_Right(Data_File(0)));
  int blocks = 0;
  for (int n = 1; n <= PCR.NPATT; ++n)
    for (int p = 1; p <= PCR.Nph; ++p)
      if (Integrated_Data[p][n].Read) ++blocks;
  if (blocks <= 1) return code + ".int";
  return code + "_" + std::to_string(phase) + "_" + std::to_string(pattern) + ".int";
}

void Write_Calc_Intensities_File(int phase, int pattern) {
  namespace qs = quellix::system;
  const PCR_Phase_Type& ph = PCR_Phases[phase];
  const Integrated_Data_Type& d = Integrated_Data[phase][pattern];
  const Refl_Arrays_Type& ra = Refl_Arrays;
  // The reader's unit is let go first: the file written may be the one it read.
  constexpr int Reader_Unit = Reflection_Input_Unit;
  if (qs::Is_Unit_Connected(Reader_Unit)) qs::Close_Unit(Reader_Unit);
  const std::string name = Calc_Intensities_File_Name(phase, pattern);
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (qs::Open_Unit(unit, name, {qs::File_Status::Replace, qs::File_Action::Write, qs::File_Position::Rewind}) != 0)
    return;
  const bool vectors = ph.Nvk != 0;
  qs::Write_Record(unit, quellix::strings::Trim_Right(PCR.Title));
  qs::Write_Record(unit, vectors ? Int_Written_Format_Vectors : Int_Written_Format);
  // The header of the phase in this pattern; a run that simulates without a file takes the
  // run's single-crystal settings.
  const float lambda = d.Read ? d.Lambda : PCR_Settings.SX_Lambda;
  const int ipow = d.Read ? d.iPow : PCR_Settings.ipow;
  // The values held are F^2 (F data are squared when read), so they are written as F^2.
  int itypdata = d.Read ? d.Itypdata : PCR_Settings.itypd;
  if (itypdata == 1) itypdata = 0;
  const bool ub = d.Read ? d.UB_mat == 1 : (phase == 1 && PCR_Settings.UB_Given);
  const bool ratios = itypdata == 2;
  // Powder clusters keep their absorption muR (header field 4) and, for X-rays, the line of the
  // monochromator and polarisation that the reader expects after the header.
  const bool clusters = std::abs(ipow) >= 2;
  const int jtyp = ph.Jtyp[pattern];
  const bool xray_line = clusters && (jtyp == 0 || jtyp == 2);  // X-rays, refined or simulated
  // The records carry the correction factor and q where the reader takes the extinction values.
  // Under a Becker-Coppens model the header asks the reader to compute those values again from
  // the geometry (as they were computed for the calculation), so that the file reads back with them.
  const int ext_kind = ratios || vectors || std::abs(ipow) >= 2 || ph.Jtyp[pattern] == -1 ? 0
                       : ph.Ext_Model == 2                                                ? 1
                       : ph.Ext_Model == 3                                                ? 2
                                                                                          : 0;
  // Flipping ratios keep their beam polarisations in the header also without a UB matrix: read
  // back without them, the ratios would be calculated for a fully polarised beam.
  const float polarp = d.Read ? d.polarp : PCR_Settings.Polarp;
  const float polarm = d.Read ? d.polarm : PCR_Settings.Polarm;
  if (ext_kind != 0) {
    qs::Write_Record(unit, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat  Ext_Kind  Nuc_SF");
    qs::Write_Format_To_Unit(unit, "(f8.4,2i8,2f10.5,3i5)", lambda, itypdata, ipow, polarp, polarm, ub ? 1 : 0,
                             ext_kind, 0);
  } else if (ub || ratios || clusters) {
    qs::Write_Record(unit, "!  Lambda  Itypdata  iPow  polarp  polarm  UB_mat ");
    qs::Write_Format_To_Unit(unit, "(f8.4,2i8,2f10.5,i5)", lambda, itypdata, ipow, polarp, polarm, ub ? 1 : 0);
  }
  if (xray_line) qs::Write_Format_To_Unit(unit, "(3f10.5)", d.Cos2_Mono, d.K_Polar, d.muR);
  if (ub) {
    for (int i = 0; i < 3; ++i) {
      const auto& row = d.Read ? d.UB[i] : PCR_Settings.UB_matrix[i];
      qs::Write_Format_To_Unit(unit, "(3f9.4)", row[0], row[1], row[2]);
    }
  } else if (!ratios && !clusters && ext_kind == 0) {
    qs::Write_Record(unit, "!  Lambda  Itypdata  iPow ");
    qs::Write_Format_To_Unit(unit, "(f8.4,2i8)", lambda, itypdata, ipow);
  }
  int first = 0, last = 0;
  Laue_Phase_Block(pattern, phase, first, last);
  // A phase whose partial structure factors are given (Irf -4) has them read back from the first
  // two reals of each record, so they are written there in place of the correction factor and q:
  // written otherwise, the file would give the phase the correction factor and q as its partial
  // structure factor. Flipping ratios without a UB matrix keep q first, which the reader takes
  // for them before anything else.
  const bool given_sf = ph.Irf[pattern] == -Irf_Integrated && !(ratios && !ub);
  if (vectors) {
    qs::Write_Format_To_Unit(unit, "(i5)", ph.Nvk);
    for (int i = 1; i <= ph.Nvk; ++i) {
      const auto& k = ph.Magnetic.Kvec[i];
      qs::Write_Format_To_Unit(unit, "(i5,3f10.5)", i, k[0], k[1], k[2]);
    }
    // The reader takes the three reals after the domain of a record with a vector as the
    // reflection's extinction values and computes none itself: under a Becker-Coppens model they
    // are written (with as many decimals as the columns hold) and the correction factor after them.
    const bool bc_values = !given_sf && jtyp != -1 && (ph.Ext_Model == 2 || ph.Ext_Model == 3);
    qs::Write_Record(unit, given_sf ? "!  h   k   l nvk      Gcalc   pseudo-sig  Cod  A(Fp)   B(Fp)"
                           : bc_values
                               ? "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Ext-arg    A       B     Extinction(y)"
                               : "!  h   k   l nvk      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
    for (int r = last; r >= first; --r) {
      const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(r, pattern));
      const float fobs = ra.FOBS(r, pattern), corr = ra.CORR(r, pattern);
      if (given_sf) {
        const float a = ra.ASFA(r, pattern), b = ra.BSFA(r, pattern);
        qs::Write_Format_To_Unit(unit, Record_Format("4i4", fobs, {a, b}), c.h, c.k, c.l, ra.IHKL(r, pattern), fobs,
                                 0.1f, 1, a, b);
      } else if (bc_values) {
        const float x = ra.REFS(r, 1, pattern), a = ra.REFS(r, 2, pattern), b = ra.REFS(r, 3, pattern);
        qs::Write_Format_To_Unit(unit, Record_Format("4i4", fobs, {x, a, b, corr}, 6), c.h, c.k, c.l,
                                 ra.IHKL(r, pattern), fobs, 0.1f, 1, x, a, b, corr);
      } else {
        qs::Write_Format_To_Unit(unit, Record_Format("4i4", fobs, {corr, ra.GAM(r, pattern)}), c.h, c.k, c.l,
                                 ra.IHKL(r, pattern), fobs, 0.1f, 1, corr, ra.GAM(r, pattern));
      }
    }
  } else {
    qs::Write_Record(unit, given_sf ? "!  h   k   l      Gcalc   pseudo-sig  Cod  A(Fp)   B(Fp)"
                                    : "!  h   k   l      Gcalc   pseudo-sig  Cod Extinction(y) q(=sin^2(gam)");
    // Every reflection is written: integrated intensities carry no q (it is 0), and a flipping
    // ratio of q 0 is still an observation. A flipping-ratio record without a UB matrix starts
    // with q, the reader's first value for such data; otherwise the correction factor comes first.
    const bool q_first = ratios && !ub;
    for (int r = last; r >= first; --r) {
      const float q = ra.GAM(r, pattern);
      const float corr = ra.CORR(r, pattern);
      const Reflection_Code_Parts c = Decode_Reflection_Code(ra.IREFS(r, pattern));
      const float e1 = given_sf ? ra.ASFA(r, pattern) : q_first ? q : corr;
      const float e2 = given_sf ? ra.BSFA(r, pattern) : q_first ? corr : q;
      const std::string record = Record_Format("3i4", ra.FOBS(r, pattern), {e1, e2});
      qs::Write_Format_To_Unit(unit, record, c.h, c.k, c.l, ra.FOBS(r, pattern), 0.1f, 1, e1, e2);
    }
  }
  qs::Close_Unit(unit);
}

}  // namespace tarnvale
