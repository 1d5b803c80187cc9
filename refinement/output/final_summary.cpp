// Phase summaries of the final output: weight fractions, R-factors, the summary block of each
// pattern with the BRAG records of the results file, the .sav and .seq results files.
#include <cmath>
#include <string>

#include "output/final_output.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "base/run_arrays.h"
#include "base/run_files.h"
#include "base/run_statistics.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "system/units.h"
#include "model/pcr_codes.h"
#include "base/run_units.h"

namespace tarnvale {

using quellix::system::Write_Format_To_Unit;

namespace {

// The sign of jbt is dropped before the test, so a negative code counts the same as its positive
// one.
bool Purely_Magnetic(int jbt) { return std::abs(jbt) == Jbt_Magnetic || std::abs(jbt) == Jbt_Conical; }

// A pattern calculated from the model, not refined against data.
bool Calculated_Pattern(int p) {
  // The size of Job decides, so -2 counts as 2, but the exemption for Job_Electron compares the
  // signed value.
  const int job = PCR_Patterns[p].Job;
  return std::abs(job) >= 2 && job != Job_Electron;
}

// Gives at most 150 characters. A leading COMM is cut off and the limit drops to 146, so both
// branches read no further than character 150 of the stored title. Shorter titles come back whole.
std::string Title_Text() {
  const std::string& t = PCR.Title;
  if (t.compare(0, 4, "COMM") == 0) return t.substr(4, 146);
  return t.substr(0, 150);
}

}  // namespace

// Fills f with weight percentages and sf with their uncertainties for pattern p. Each phase's
// weight is scale times volume times ATZ over the Brindley factor, and the weights are then
// normalised to 100. Phases without a refined pattern keep whatever f and sf held on entry, while
// other phases that carry no weight get zeros.
void Calc_Weight_Fractions(int p, const quellix::Slots<Phase_Fraction_Data, Final_Max_Phases>& data,
                           quellix::Slots<float, Final_Max_Phases>& f, quellix::Slots<float, Final_Max_Phases>& sf) {
  quellix::Slots<double, Final_Max_Phases> w{}, v{};
  quellix::Slots<bool, Final_Max_Phases> skipped{};
  // The work arrays have Final_Max_Phases slots, so phases beyond that limit are left out of the
  // total as well.
  const int nph = PCR.Nph < Final_Max_Phases ? PCR.Nph : Final_Max_Phases;
  for (int k = 1; k <= nph; ++k) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    if (ph.Phase_Without_Refined_Pattern) {
      skipped[k] = true;
      continue;
    }
    if (Purely_Magnetic(ph.Jbt)) continue;
    // The default is stored in the model itself, not in a local copy. It keeps the division below
    // away from zero, and Write_Pattern_Summary later prints the same value.
    if (ph.Brind[p] < 1.0e-4f) ph.Brind[p] = 1.0f;
    const int a = std::abs(ph.Jbt);
    // Jbt_Crystal must match with its sign, while the other four codes are accepted with either
    // sign.
    const bool kind = ph.Jbt == Jbt_Crystal || a == 3 || a == 4 || a == 6 || a == 10;
    if (!kind || ph.Contrib[p] == 0) continue;
    const Phase_Fraction_Data& d = data[k];
    // The first factor is cast so that the whole product is worked out in double precision.
    const double wk = static_cast<double>(d.Scale) * d.Volume * ph.ATZ / ph.Brind[p];
    w[k] = wk;
    // A phase of no weight adds nothing to the variance (its relative variances are undefined).
    if (wk != 0.0) {
      // This is a relative variance: the squared relative errors of scale and volume added
      // together.
      v[k] = static_cast<double>(d.Scale_Variance) / (static_cast<double>(d.Scale) * d.Scale) +
             static_cast<double>(d.Volume_Variance) / (static_cast<double>(d.Volume) * d.Volume);
    }
  }
  double W = 0.0;
  for (int k = 1; k <= nph; ++k) W += w[k];
  // With no contributing phase the total is zero. Dividing by 1 instead gives fractions of 0
  // rather than NaN.
  if (W < 1.0e-11) W = 1.0;
  double T = 0.0;
  for (int k = 1; k <= nph; ++k) T += v[k] * w[k] * w[k];
  // T is the relative variance of the total weight. For weights 30 and 70 with relative variances
  // 0.0004 and 0.0001, it is (0.36 + 0.49) / 10000 = 0.000085.
  T /= W * W;
  for (int k = 1; k <= nph; ++k) {
    if (skipped[k]) continue;
    const double fk = 100.0 * w[k] / W;
    f[k] = static_cast<float>(fk);
    // The phase's own relative variance and that of the total are added. In the example above the
    // first phase gets 30 * sqrt(0.000485), about 0.66 percent.
    sf[k] = static_cast<float>(fk * std::sqrt(std::fabs(v[k] + T)));
  }
}

// Adds one reflection to the running sums. With iobs 100, icalc 90 and sigma 5, Sum_Delta_I grows
// by 10 and Chi by 4.
void Phase_R_Sums::Add(double iobs, double icalc, double sigma, double fobs, double fcalc) {
  Sum_Iobs += iobs;
  Sum_Delta_I += std::fabs(iobs - icalc);
  Sum_Fobs += fobs;
  Sum_Delta_F += std::fabs(fobs - fcalc);
  // A reflection with a vanishing sigma still counts in the R-factor sums; only its Chi term is
  // dropped, since the division would blow up.
  if (sigma > 1.0e-6) {
    const double r = (iobs - icalc) / sigma;
    Chi += r * r;
  }
}

// Turns the finished sums of phase k into table entries, so it has to run after the last Add and
// before Write_Pattern_Summary or Write_Seq_File reads the tables.
void Finish_Phase_R_Factors(int k, int p, const Phase_R_Sums& sums) {
  const std::size_t ks = k, ps = p;
  auto& S = Final_Output.Phase_Pattern_Summary;
  // These two are stored before the early return, so they are set even when no R-factor can be
  // given.
  S.Sum_Iobs[ks][ps] = static_cast<float>(sums.Sum_Iobs);
  S.Chi[ks][ps] = static_cast<float>(sums.Chi);
  // A calculated pattern observes nothing: there is no agreement to report.
  const bool calculated = Calculated_Pattern(p);
  const bool nothing = std::fabs(sums.Sum_Iobs) < 1.0e-6;
  if (nothing && !calculated)
    Write_Message_Value("Sum(Iobs)=0 for one of the phases: have you really reflections?", 0, 0.0f, 0);
  S.Observed[ks][ps] = !calculated && !nothing;
  if (!S.Observed[ks][ps]) {
    // Zeros replace any earlier values, because the BRAG and .seq records print these entries
    // without looking at Observed.
    S.R_Bragg[ks][ps] = 0.0f;
    S.R_F[ks][ps] = 0.0f;
    Run_Statistics.Bragg_R_Table[ks][ps] = 0.0f;
    return;
  }
  // Sums below 1 are divided by themselves: a floor of 1 would shrink the R-factors of weak phases.
  const double fo = std::fabs(sums.Sum_Fobs) < 1.0e-6 ? 1.0 : sums.Sum_Fobs;
  // The early return has already ruled out a Sum_Iobs near zero, so this divisor needs no
  // substitute, unlike fo.
  S.R_Bragg[ks][ps] = static_cast<float>(100.0 * sums.Sum_Delta_I / sums.Sum_Iobs);
  S.R_F[ks][ps] = static_cast<float>(100.0 * sums.Sum_Delta_F / fo);
  Run_Statistics.Bragg_R_Table[ks][ps] = S.R_Bragg[ks][ps];
}

// Writes the same block to the listing and the summary, then one BRAG record per phase if Rpa asks
// for it. The R-factors come from the tables set by Finish_Phase_R_Factors, the volumes and
// fractions from the caller.
void Write_Pattern_Summary(int p, const quellix::Slots<float, Final_Max_Phases>& volume,
                           const quellix::Slots<float, Final_Max_Phases>& volume_sigma,
                           const quellix::Slots<float, Final_Max_Phases>& f,
                           const quellix::Slots<float, Final_Max_Phases>& sf) {
  const std::string rule = "     " + std::string(53, '-');
  for (int unit : {Listing_Unit, Summary_Unit}) {
    Write_Format_To_Unit(unit, "(/,a)", rule);
    Write_Format_To_Unit(unit, "(a,i3)", "     BRAGG R-Factors and weight fractions for Pattern #", p);
    Write_Format_To_Unit(unit, "(a)", rule);
  }
  const int nph = PCR.Nph < Final_Max_Phases ? PCR.Nph : Final_Max_Phases;
  const auto& S = Final_Output.Phase_Pattern_Summary;
  for (int k = 1; k <= nph; ++k) {
    PCR_Phase_Type& ph = PCR_Phases[k];
    // Skips the whole phase, its BRAG record included.
    if (std::abs(ph.Irf[p]) == Irf_Integrated) continue;
    const std::size_t ks = k, ps = p;
    const std::string name(quellix::strings::Trim_Right(ph.Phase_Name));
    const float rb = S.R_Bragg[ks][ps];
    for (int unit : {Listing_Unit, Summary_Unit}) {
      if (!S.Observed[ks][ps]) {
        // Nothing observed: the phase's volume and fraction without R-factors.
        Write_Format_To_Unit(unit, "(/,' => Phase:',i3,5x,a,/,a)", k, name,
                             Calculated_Pattern(p) ? " => Calculated pattern: no observed intensities, no R-factors"
                                                   : " => No observed intensities: no R-factors");
        // A purely magnetic phase takes no part in the weight fractions, so it gets no volume or
        // fraction line.
        if (!Purely_Magnetic(ph.Jbt))
          Write_Format_To_Unit(
              unit, "(' => Vol:',f9.3,'(',f6.3,')  Fract(%): ',f7.2,'(',f5.2,')   ATZ:',f16.3,'   Brindley: ',f7.4)",
              volume[ks], volume_sigma[ks], f[ks], sf[ks], ph.ATZ, ph.Brind[ps]);
      } else if (Purely_Magnetic(ph.Jbt)) {
        Write_Format_To_Unit(unit, "(/,' => Phase:',i3,5x,a,/,' => Magnetic R-factor: ',g10.3)", k, name, rb);
      } else {
        Write_Format_To_Unit(unit,
                             "(/,' => Phase:',i3,5x,a,/,' => Bragg R-factor: ',g10.3,'   Vol:',f9.3,'(',f6.3,')  "
                             "Fract(%): ',f7.2,'(',f5.2,')',/,' => Rf-factor=',g10.3,'         ATZ:',f16.3,'   "
                             "Brindley: ',f7.4)",
                             k, name, rb, volume[ks], volume_sigma[ks], f[ks], sf[ks], S.R_F[ks][ps], ph.ATZ,
                             ph.Brind[ps]);
      }
    }
    // Unlike the text block, this record has one layout for every phase, so a phase with nothing
    // observed appears with zero R-factors.
    if (PCR.Rpa >= 1) {
      // Phases 10 to 16 keep both digits of their number.
      Write_Format_To_Unit(Rpa_Unit, k < 10 ? "('BRAG',i1,2f9.3,4f12.3)" : "('BRAG',i2,2f9.3,4f12.3)", k, rb,
                           S.R_F[ks][ps], volume[ks], f[ks], ph.ATZ, ph.Brind[ps]);
    }
  }
}

// Begins the .sav output: this head comes first, then the Write_Sav_Record lines, then
// Write_Sav_End, which closes the unit.
void Write_Sav_Head(int p) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  Write_Format_To_Unit(Saved_Reflections_Unit, "(a)", Title_Text());
  Write_Format_To_Unit(Saved_Reflections_Unit, "(2i8,f8.2)", PCR.Nph, pat.Numor, pat.Tsamp);
}

void Write_Sav_Record(int p, int h, int k, int l, int mult, float iobs, float position, float d) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  // Both limits are inclusive; reflections outside the pattern's range leave no record.
  if (position < pat.Th1_TOF1 || position > pat.Th2_TOF2) return;
  // Intensities are raised to at least 0.001, the smallest positive value that three decimals can
  // show. An iobs of -2.5 is written as 0.001.
  Write_Format_To_Unit(Saved_Reflections_Unit, "(4i4,f14.3,f12.4,f12.6)", h, k, l, mult, iobs > 0.001f ? iobs : 0.001f,
                       position, d);
}

void Write_Sav_End() {
  // The end mark sits in the column of h and fills its four characters exactly.
  Write_Format_To_Unit(Saved_Reflections_Unit, "(i4)", -100);
  quellix::system::Close_Unit(Saved_Reflections_Unit);
}

// Writes one refinement block to the .seq file, either starting the file anew or adding to it. The
// n parameters are read from slots 1 to n of Refined_Params.
void Write_Seq_File(int n, float chi2, int run_counter, const quellix::Slots<float, Final_Max_Phases>& volume,
                    const quellix::Slots<float, Final_Max_Phases>& volume_sigma,
                    const quellix::Slots<float, Final_Max_Phases>& f,
                    const quellix::Slots<float, Final_Max_Phases>& sf) {
  const int rpa = PCR.Rpa;
  // Only Rpa values from -5 to -2 produce this file, so a run never writes both it and the BRAG
  // records, which need Rpa of 1 or more.
  if (rpa > -2 || rpa < -5) return;
  const std::string name = std::string(quellix::strings::Trim_Right(Shell_Files.Names[1])) + ".seq";
  quellix::system::Open_Options options;
  options.action = quellix::system::File_Action::Write;
  // The two "new" modes discard an existing file; the other two append, so blocks of successive
  // runs collect in one file.
  if (rpa == Rpa_Sequence_New || rpa == Rpa_Sequence_New_CIF) {
    options.status = quellix::system::File_Status::Replace;
    options.position = quellix::system::File_Position::Rewind;
  } else {
    options.status = quellix::system::File_Status::Unknown;
    options.position = quellix::system::File_Position::Append;
  }
  if (quellix::system::Open_Unit(Sequential_Unit, name, options) != 0) {
    // The name is stored before the error is reported, and the function then leaves without
    // writing a block.
    Shell_Files.Open_Names[0] = name;
    Report_Open_Error(Sequential_Unit);
    Show_Stop_Warning(Run_Error_Message, 1);
    return;
  }
  Write_Format_To_Unit(Sequential_Unit, "(a)",
                       "NEW_REFINEMENT       " + std::string(quellix::strings::Trim_Right(Data_File(1))));
  Write_Format_To_Unit(Sequential_Unit, "(a,i5)", "NUMPAR ", n);
  Write_Format_To_Unit(Sequential_Unit, "(a,i5)", "N_PATT ", PCR.NPATT);
  Write_Format_To_Unit(Sequential_Unit, "(a,i5)", "NPHASE ", PCR.Nph);
  std::vector<quellix::system::Format_Value> values;
  values.emplace_back("PARVAL ");
  values.emplace_back(run_counter);
  for (int p = 1; p <= PCR.NPATT; ++p) {
    // Temperature goes before run number because the repeated format group expects a real and then
    // an integer.
    values.emplace_back(PCR_Patterns[p].Tsamp);
    values.emplace_back(PCR_Patterns[p].Numor);
  }
  quellix::system::Write_Format_Unit(Sequential_Unit, "(a,i5,2x,25(f10.4,i9))", values);
  Write_Format_To_Unit(Sequential_Unit, "(a,g17.6)", "GLOBAL_CHI_2 ", chi2);
  const auto& S = Final_Output.Phase_Pattern_Summary;
  for (int k = 1; k <= PCR.Nph && k <= Final_Max_Phases; ++k) {
    const std::size_t ks = k;
    // The R-factors are those of pattern 1, whatever the number of patterns.
    Write_Format_To_Unit(Sequential_Unit, "(i6,a,2g18.8)", k, "         R_Bragg(%):", S.R_Bragg[ks][1], S.R_F[ks][1]);
    Write_Format_To_Unit(Sequential_Unit, "(i6,a,2g18.8)", k, "   Unit_Cell_Volume:", volume[ks], volume_sigma[ks]);
    Write_Format_To_Unit(Sequential_Unit, "(i6,a,2g18.8)", k, "    Weight_Fraction:", f[ks], sf[ks]);
  }
  for (int j = 1; j <= n; ++j) {
    // Local copies are used, so the adjustment below changes the printed values and not the
    // refined ones.
    float x = Refined_Params.VALX[j];
    float s = Refined_Params.SVALX[j];
    // A value smaller than half its uncertainty is printed as zero, with its old size as the
    // uncertainty. For x = 0.01 and s = 0.05 the record shows 0 and 0.01; x = 0.03 with the same s
    // stays as it is. s must be set first, since x is then cleared.
    if (2.0f * std::fabs(x) < s) {
      s = std::fabs(x);
      x = 0.0f;
    }
    Write_Format_To_Unit(Sequential_Unit, "(i6,a,2g18.8)", j, Right_Justified_Name(Refined_Params.NAMPAR[j]), x, s);
  }
  quellix::system::Close_Unit(Sequential_Unit);
}

}  // namespace tarnvale
