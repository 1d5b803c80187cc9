// The reflection listing and files of a Laue phase at the end of a run, written as the final
// agreement factors walk the entries (one block per phase and pattern; the bad-reflection and
// correction files hold every block of the run).
#include "output/laue_final_files.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <vector>

#include "base/parameter_slots.h"
#include "base/reflection_code.h"
#include "base/run_arrays.h"
#include "base/run_files.h"
#include "base/run_units.h"
#include "base/setup_output.h"
#include "cycle/laue_r_factors.h"
#include "data/integrated_intensities.h"
#include "data/laue_data.h"
#include "data/mem_data_file.h"
#include "data/reflection_merging.h"
#include "model/pcr_codes.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "output/sx_final_files.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "system/format_engine.h"
#include "system/units.h"

namespace tarnvale {
namespace {

namespace qs = quellix::system;

// Opens one of the run's Laue files: replaced by the first block of the run, appended to by the
// later ones.
bool Open_Block_File(int unit, const std::string& name, bool& started) {
  const qs::Open_Options options{started ? qs::File_Status::Unknown : qs::File_Status::Replace, qs::File_Action::Write,
                                 started ? qs::File_Position::Append : qs::File_Position::Rewind};
  if (qs::Open_Unit(unit, name, options) != 0) return false;
  started = true;
  return true;
}

// Two blanks and the entry's extra text of its data line.
std::string Extra_Text(int r, int n) {
  const auto& t = Refl_Arrays.extraSXinfo(r, n).Text;
  std::string text(t.data(), t.size());
  const std::size_t end = text.find('\0');
  if (end != std::string::npos) text.resize(end);
  return "  " + std::string(quellix::strings::Trim_Right(text));
}

// One record of the profile list: s, Fo, Gcal, sigma, Delta_W, the indices and the text.
struct Profile_Record {
  float s, fo, gcal, sigma, delta_w;
  int h, k, l, v;
  std::string text;
};

// The Fourier records of one observation: its entries from the group's first member down to
// the completing entry, the observed amplitude shared out in proportion to the calculated ones;
// for |Fou| 6 as the single-crystal pass writes them, also into the maximum-entropy data file
// (mem_unit > 0), each with `tail`.
void Write_Fourier_Records(int n, int p, int from, int to, float icalc_sum, int mem_unit, std::string_view tail) {
  const Refl_Arrays_Type& ra = Refl_Arrays;
  const int fou = std::abs(PCR_Patterns[n].Fou);
  const float fobs = ra.FOBS(to, n);
  const float share = icalc_sum > 0.0f && fobs > 0.0f ? std::sqrt(fobs / icalc_sum) : 1.0f;
  // An observation of zero has no amplitude sigma of its own: the floor below takes over.
  const float sF = fobs > 0.0f ? ra.SIGM(to, n) / (2.0f * fobs) * share : 0.0f;
  for (int j = from; j >= to; --j) {
    const int c = ra.ICOD(j, n);
    if (c == 0) continue;
    const Reflection_Code_Parts hc = Decode_Reflection_Code(ra.IREFS(j, n));
    const float phi = 57.29578f * ra.FHASEN(j, n);
    const float fc = std::sqrt(std::max(ra.FF(j, n), 0.0f));
    const float fo = fc * share;
    const float scale = PAR(p, par::Scale_Slots[std::min(std::abs(c), 24)], n);
    const float sc = scale * ra.CORR(j, n);
    const float sigma = std::max(0.001f * fo, sc > 0.0f ? sF / sc : 0.0f);
    const float s = ra.REFS(j, 4, n);
    switch (fou) {
      case Single_Crystal_Fou_Fc_Phi_Fo_Sigma:
        Write_Fourier_Record("(3i5,4f10.4)", hc.h, hc.k, hc.l, fc, phi, fo, sigma);
        break;
      case Fou_SHELX: qs::Write_Format_To_Unit(Fourier_Unit, "(3i4,2f8.2)", hc.h, hc.k, hc.l, fo, sigma); break;
      case Single_Crystal_Fou_AB_Fo_Stl:
        Write_Fourier_Record("(3i4,3f10.4,f8.5)", hc.h, hc.k, hc.l, ra.ASFA(j, n), ra.BSFA(j, n), fo, s);
        break;
      case Single_Crystal_Fou_Fo_Fc_Phi: Write_Fourier_Record("(3i4,3f12.4)", hc.h, hc.k, hc.l, fo, fc, phi); break;
      case Fou_Merged: Write_Fourier_Record("(3i4,5f14.6)", hc.h, hc.k, hc.l, fc, phi, fo, sigma, s); break;
      case Fou_Maximum_Entropy:
        Write_Fou6_Records(PCR_Patterns[n].Fou, mem_unit, hc.h, hc.k, hc.l, fo, fc, phi, sigma, false, tail);
        break;
      default: break;
    }
  }
}

// Opens the bad-reflection file of the run (code without its suffix) with its heading; 0 when it
// does not open.
int Open_Bad_Reflection_File(const std::string& code) {
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (!Open_Block_File(unit, code + "_bad_refl.hkl", Bad_Reflection_File_Started)) return 0;
  qs::Write_Record(unit, "  LIST OF REFLECTIONS WITH DELTA/SIGMA > 0.60*max(DELTA/SIGMA)");
  qs::Write_Record(unit, "  ------------------------------------------------------------");
  qs::Write_Record(unit, "  => PCR-file:" + code + ".pcr");
  qs::Write_Record(unit, "  => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
  qs::Write_Record(unit, "   h   k   l ivk   cod       Iobs          Ical       Dif/sig   ");
  return unit;
}

// Adds the correction records of phase p among those of a pattern to the correction file, by
// increasing wavelength.
void Write_Correction_Records(const Laue_Correction_Records& rec, int p) {
  std::vector<int> order;
  for (int m = 1; m <= rec.N && m <= rec.Phase.Last(); ++m)
    if (rec.Phase[m] == p) order.push_back(m);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return rec.Lambda[a] < rec.Lambda[b]; });
  int unit = 0;
  quellix::strings::Get_Free_Logical_Unit(unit);
  if (!Open_Block_File(unit, "correction_file.inf", Laue_State.Correction_File_Started)) return;
  qs::Write_Record(unit, "   h   k   l      Lambda        Flux   Absorption   Efficiency   Extinction");
  for (int m : order)
    qs::Write_Format_To_Unit(unit, "(3i4,5f12.5)", rec.Hkl[m][0], rec.Hkl[m][1], rec.Hkl[m][2], rec.Lambda[m],
                             rec.Flux[m], rec.Absorption[m], rec.Efficiency[m], rec.Extinction[m]);
  qs::Close_Unit(unit);
}

// The listing and files of one Laue phase on one pattern, as Calc_Laue_R_Factors hands it the
// entries of its final walk.
class Final_Files final : public Laue_Final_Files {
 public:
  void Open(int n, int p) override {
    const PCR_Pattern_Type& pat = PCR_Patterns[n];
    const int fou = std::abs(pat.Fou);
    fourier_ = fou >= 1 && fou <= Fou_Maximum_Entropy && PCR.Cry != Cry_Profile && qs::Is_Unit_Connected(Fourier_Unit);
    // |Fou| 6: the map's A and B (the file the control file names "h k l a b sfo") and the
    // maximum-entropy data, as of single-crystal data.
    if (fourier_ && fou == Fou_Maximum_Entropy) Write_MEM_Data(p, n, mem_unit_);
    two_lines_ = Integrated_Data[p][n].iPow == 1;
    List_Line("(a)", " => Ical= scale*Corr*F2=scale*Lp*Flux*Abs*Eff*Ext*F2");
    List_Line("(a,a)", "   h   k   l ivk   cod      Iobs         Ical       Ical(mag)",
              "     Dif/sig  Flux.Ext.Abs.Eff    Sinthet/lamb     Lambda ");
    const std::string code(quellix::strings::Trim_Right(Data_File(0)));
    bad_unit_ = PCR.Cry != Cry_All_Integrated ? Open_Bad_Reflection_File(code) : 0;
    if ((fou == Single_Crystal_Fou_Fc_Phi_Fo_Sigma || fou == Fou_SHELX) && qs::Is_Unit_Connected(Fourier_Unit))
      qs::Write_Format_To_Unit(Fourier_Unit, "(a,i3,1x,a30)", " Phase No.: ", p,
                               quellix::strings::Fit_Text(PCR_Phases[p].Phase_Name, 30));
    // The profile file of the phase and pattern.
    if (pat.Prf != Prf_None) {
      Open_Run_File(run_file::Prf, n, -p);
      Stop_On_Open_Error();
      std::string_view title = quellix::strings::Trim_Right(PCR.Title);
      if (title.substr(0, 4) == "COMM") title.remove_prefix(4);
      qs::Write_Record(Profile_Unit, title);
      qs::Write_Record(Profile_Unit,
                       std::string(" Sinthet/lamb       Gobs        Gcal      Sigma     DIF/Sigma  h   k   l   iv") +
                           "        Additional information            ");
    }
  }
  void Group_Member(int n, int /*p*/, const Laue_Listed_Entry& e) override {
    const Refl_Arrays_Type& ra = Refl_Arrays;
    const int r = e.r;
    const Reflection_Code_Parts hc = Decode_Reflection_Code(ra.IREFS(r, n));
    qs::Write_Format_To_Unit(Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5,a)", hc.h, hc.k, hc.l, e.v, e.c,
                             e.icalc, e.icalc_mag, ra.CORR(r, n), std::string(e.flag), ra.REFS(r, 4, n),
                             ra.REFS(r, 5, n), Extra_Text(r, n));
  }
  void Observation(int n, int p, const Laue_Listed_Entry& e, int first, float Fc, float delta_w, bool counted,
                   float max_difsig) override {
    const Refl_Arrays_Type& ra = Refl_Arrays;
    const int r = e.r, v = e.v, c = e.c;
    const Reflection_Code_Parts hc = Decode_Reflection_Code(ra.IREFS(r, n));
    const float s = ra.REFS(r, 4, n), lambda = ra.REFS(r, 5, n);
    const float Fo = ra.FOBS(r, n), sigma = ra.SIGM(r, n);
    const std::string flag(e.flag);
    if (fourier_) Write_Fourier_Records(n, p, first, r, Fc, mem_unit_, "    " + flag);
    if (two_lines_) {
      // Observations of several entries (iPow 1): the completing entry as a member, then
      // the observation under "Iobs", the group's total and the weighted difference.
      qs::Write_Format_To_Unit(Listing_Unit, "(4i4,i6,13x,f13.4,f14.4,14x,f12.5,a,2f14.5)", hc.h, hc.k, hc.l, v, c,
                               e.icalc, e.icalc_mag, ra.CORR(r, n), flag, s, lambda);
      qs::Write_Format_To_Unit(Listing_Unit, "(22x,2f13.4,14x,f14.4)", Fo, Fc, delta_w);
    } else {
      qs::Write_Format_To_Unit(Listing_Unit, "(4i4,i6,2f13.4,2f14.4,f12.5,a,2f14.5)", hc.h, hc.k, hc.l, v, c, Fo,
                               e.icalc, e.icalc_mag, delta_w, ra.CORR(r, n), flag, s, lambda);
    }
    if (counted && PCR_Patterns[n].Prf != Prf_None)
      profile_.push_back({s, Fo, Fc, sigma, delta_w, hc.h, hc.k, hc.l, v, Extra_Text(r, n).substr(0, 60)});
    if (bad_unit_ != 0 && counted && std::fabs(delta_w) > 0.6f * max_difsig)
      qs::Write_Format_To_Unit(bad_unit_, "(4i4,i6,2f13.4,f14.4)", hc.h, hc.k, hc.l, v, c, Fo, e.icalc, delta_w);
  }
  void Close(int n, int p) override {
    const PCR_Pattern_Type& pat = PCR_Patterns[n];
    const PCR_Phase_Type& ph = PCR_Phases[p];
    if (pat.Prf != Prf_None) {
      std::stable_sort(profile_.begin(), profile_.end(),
                       [](const Profile_Record& a, const Profile_Record& b) { return a.s < b.s; });
      for (const Profile_Record& q : profile_)
        qs::Write_Format_To_Unit(Profile_Unit, "(f12.5,4f12.2,3i4,i5,a)", q.s, q.fo, q.gcal, q.sigma, q.delta_w, q.h,
                                 q.k, q.l, q.v, q.text);
    }
    // The Fourier file of the pattern is reduced to unique reflections after the last phase.
    if (pat.Fou == Fou_Merged && PCR.Cry != Cry_Profile && p == PCR.Nph && qs::Is_Unit_Connected(Fourier_Unit)) {
      qs::Flush_Unit(Fourier_Unit);
      Merge_Fourier_Reflections(Fourier_Unit, p, n);
      qs::Close_Unit(Fourier_Unit);
    }
    if (bad_unit_ != 0) qs::Close_Unit(bad_unit_);
    if (pat.Prf != Prf_None) qs::Close_Unit(Profile_Unit);
    const int a = std::abs(ph.Jbt);
    if ((a == 1 || a == 5) && ph.Magnetic.Mag_Merge) Merge_Mag_Reflections(n, p);
  }
  void After_Agreement(int n, int p) override { Write_Correction_Records(Laue_State.Records[n], p); }

 private:
  static constexpr int Profile_Unit = Prf_Unit;
  bool fourier_ = false, two_lines_ = false;
  int bad_unit_ = 0;  // 0: no bad-reflection file
  int mem_unit_ = 0;  // 0: no maximum-entropy data file
  std::vector<Profile_Record> profile_;
};

}  // namespace

void List_Laue_Final_Agreement(int n, int p) {
  Final_Files files;
  Calc_Laue_R_Factors(n, p, 1, PCR, PCR_Patterns, PCR_Phases, PCR_Atoms, Refl_Arrays, Pattern_Arrays, Run_Dimensions,
                      Run_Statistics, Integrated_Data, SX_Statistics, &files);
}

}  // namespace tarnvale
