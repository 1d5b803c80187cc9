// The model's values for the exchange writers: phases with their deviations and content, the
// pattern and the figures of merit of the run, the points and reflections of the profile block.
#include "output/exchange_files.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <map>

#include "exchange/vesta_file.h"
#include "magnetic/magnetic_cif_writer.h"
#include "output/cycle_listing.h"
#include "output/final_output.h"
#include "output/orx_scene.h"
#include "output/prf_file.h"
#include "cycle/r_factors.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"
#include "setup/pattern_background.h"
#include "setup/phase_content.h"
#include "base/reflection_code.h"
#include "base/setup_state.h"
#include "base/run_arrays.h"
#include "base/screen_messages.h"
#include "base/shell_state.h"
#include "strings/fixed_text.h"
#include "strings/string_utilities.h"
#include "strings/trimming.h"
#include "system/format_engine.h"
#include "structures/cif_template.h"
#include "model/pcr_codes.h"
#include "base/parameter_slots.h"

namespace tarnvale {

namespace qs = quellix::strings;
namespace qst = quellix::structures;

namespace {

// Collects the model's phases, patterns, points and reflections into the plain records of the
// exchange writers and has them written as CIF, magnetic CIF and VESTA files. Report_Phase and
// Report_Pattern do the collecting from the global model and run arrays; the Write functions
// choose phases and pattern, call them and report a failed write on the screen. The magnetic
// writer starts from the nuclear record of the same phase and adds the moments. The model's arrays
// count from 1 and the record lists from 0, so indices shift by one on the way. The deviations and
// figures of merit are those left by the last cycle.
std::string Code() { return std::string(qs::Trim_Right(Shell_Files.Names[1])); }

// Standard deviation of atom parameter slot k after the last cycle: the one the final listing
// gives for its refined parameter.
float Slot_Sigma(const PCR_Atom_Type& a, int k) {
  const int i = static_cast<int>(std::lround(a.Atom_Aux[k]));
  // A slot that is not refined has number 0 and gets deviation 0, which the code below reads as a
  // fixed value.
  if (i < 1 || i >= Refined_Params.SVALX.Last() || i > PCR.Num_Refined) return 0.0f;
  return Refined_Params.SVALX[i];
}

// The element of an atom's species as the CIF type symbol: "Ca", "O".
std::string Element_Of(const PCR_Atom_Type& a) {
  std::string s(qs::Trim_Blanks(Atom_Element_Symbol(a)));
  // Starts at the second letter, so CA becomes Ca. The cast matters because tolower is undefined
  // for negative char values.
  for (std::size_t i = 1; i < s.size(); ++i) s[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(s[i])));
  return s;
}

void Report_Failure(const std::string& name) { Write_Screen_Message(" => Error opening the file: " + name); }

std::string Today() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm tm{};
  // The date is in UTC, so around midnight it can differ from the local day.
  gmtime_r(&now, &tm);
  char text[16];
  std::strftime(text, sizeof text, "%Y-%m-%d", &tm);
  return text;
}

std::string Profile_Function_Name(int npr) {
  switch (npr) {
    case Npr_Gaussian: return "Gaussian";
    case Npr_Lorentzian: return "Lorentzian";
    case Npr_Triple_PV: return "Tripled pseudo-Voigt";
    case Npr_Pseudo_Voigt: return "Pseudo-Voigt";
    case Npr_Pearson_VII: return "Pearson VII";
    case Npr_TCH: return "Thompson-Cox-Hastings pseudo-Voigt";
    case Npr_Numerical: return "Numerical profile";
    case Npr_Split_PV: return "Split pseudo-Voigt";
    default: return "Profile function";
  }
}

// The crystal-axis moment of a magnetic atom, from its components or spherical form.
Vec3f Crystal_Moment(const PCR_Phase_Type& ph, const PCR_Atom_Type& a) {
  const auto& p = a.Atom_Par;
  // A negative Jbt means the three moment slots hold modulus, phi and theta, which must be turned
  // into components along the crystal axes; otherwise they already are components.
  if (ph.Jbt < 0)
    return Spherical_To_Crystal_Moment(p[apar::Rmom], p[apar::RPhi], p[apar::RThet], ph.Phase_Cell.Orth_Cr_cel,
                                       ph.Phase_Cell.Lengths);
  return {p[apar::Rx], p[apar::Ry], p[apar::Rz]};
}

// Formula of the cell content: counts per element, divided by the largest whole number Z that
// leaves whole counts.
void Formula_Of(int k, exchange::CIF_Report_Phase& out) {
  PCR_Phase_Type& ph = PCR_Phases[k];
  float content = 0.0f, atz = 0.0f;
  // Also yields the mass of the whole cell, from which the density and, divided by Z, the formula
  // weight follow.
  Calc_Cell_Content(k, content, atz, false);
  out.Density = Phase_Density(content, ph.Phase_Cell.Volume);
  std::map<std::string, double> counts;
  // The map sorts by element, so this list keeps the order in which the elements first appear
  // among the atoms; the formula is written in that order.
  std::vector<std::string> order;
  const int offset = Atom_Offset(k);
  for (int i = 1; i <= ph.Nat; ++i) {
    const std::size_t index = offset + i;
    const std::string e = Element_Of(PCR_Atoms[index]);
    if (counts.find(e) == counts.end()) order.push_back(e);
    // Atoms of one element on several sites add up, each as multiplicity times occupation.
    counts[e] += static_cast<double>(Setup_State.Site_Multiplicity[index]) * Setup_State.Site_Occupation[index];
  }
  int z = 1;
  const int general = std::max(ph.Magnetic.SpG.Multiplicity, 1);
  // Trying from the group's multiplicity downwards makes the first divisor that fits the largest.
  // Counts Ca 4 and O 8 with multiplicity 8 fail at 8 to 5 and fit at 4, giving Z = 4 and the
  // formula Ca O2. If none fits, Z stays 1; with no atoms the first trial passes and Z is the
  // multiplicity.
  for (int t = general; t >= 1; --t) {
    bool whole = true;
    for (const auto& [e, c] : counts) {
      const double q = c / t;
      // The lower bound rejects a quotient near 0, which rounding alone would accept as a whole
      // number.
      if (q < 0.999 || std::fabs(q - std::round(q)) > 0.01) whole = false;
    }
    if (whole) {
      z = t;
      break;
    }
  }
  out.Z = z;
  out.Formula_Weight = content / z;
  std::string formula;
  for (const std::string& e : order) {
    const double c = counts[e] / z;
    if (!formula.empty()) formula += " ";
    formula += e;
    // A count of 1 is left out. The tolerance is tighter than the one for Z, so a quotient of
    // 1.008 passes as whole there but is printed as 1.008.
    if (std::fabs(c - 1.0) > 0.005) {
      std::string n =
          std::fabs(c - std::round(c)) < 0.005
              ? std::to_string(static_cast<long>(std::lround(c)))
              : std::string(qs::Trim_Blanks(quellix::system::Write_Format("(f8.3)", static_cast<float>(c))));
      formula += n;
    }
  }
  out.Formula_Sum = formula;
}

}  // namespace

exchange::CIF_Report_Phase Report_Phase(int k, int p) {
  PCR_Phase_Type& ph = PCR_Phases[k];
  // The structure is filled in for any pattern number; agreement, reflections and preferred
  // orientation only when p and k lie inside the tables of the final output. Otherwise those
  // fields keep their initial values.
  exchange::CIF_Report_Phase out;
  out.Name = ph.Phase_Name;
  out.Cell = ph.Phase_Cell;
  out.SpG = ph.Magnetic.SpG;
  Formula_Of(k, out);
  const int offset = Atom_Offset(k);
  quellix::atoms::Allocate_Atom_List(std::max(ph.Nat, 0), out.Atoms);
  for (int i = 1; i <= ph.Nat; ++i) {
    const std::size_t index = offset + i;
    const PCR_Atom_Type& a = PCR_Atoms[index];
    quellix::atoms::Atom_Type& t = out.Atoms.Atom[i - 1];
    t.Label = std::string(qs::Trim_Blanks(a.Atom));
    t.Chem = Element_Of(a);
    t.Sfac_Symbol = t.Chem;
    for (int c = 0; c < 3; ++c) {
      // Relies on x, y and z lying in consecutive slots, as the six beta terms below must too.
      t.X[c] = a.Atom_Par[apar::X + c];
      t.X_Std[c] = Slot_Sigma(a, apar::X + c);
    }
    t.Biso = a.Atom_Par[apar::Biso];
    t.Biso_Std = Slot_Sigma(a, apar::Biso);
    t.Occ = a.Atom_Par[apar::Occ];
    t.Occ_Std = Slot_Sigma(a, apar::Occ);
    t.Mult = Setup_State.Site_Multiplicity[index];
    // These atom types carry anisotropic beta terms. Type 3 is also magnetic in
    // Write_Magnetic_CIF, so the two tests must agree on it.
    if (a.N_t == 2 || a.N_t == 3 || a.N_t == 5) {
      t.Thermal_Type = "aniso";
      t.U_Type = "beta";
      for (int c = 0; c < 6; ++c) {
        t.U[c] = a.Atom_Par[apar::bet11 + c];
        t.U_Std[c] = Slot_Sigma(a, apar::bet11 + c);
      }
    } else {
      t.Thermal_Type = "isotr";
    }
  }
  if (p >= 1 && p <= Final_Max_Patterns && k <= Final_Max_Phases) {
    out.R_Bragg = Final_Output.Phase_Pattern_Summary.R_Bragg[k][p];
    // The stored count is the starting value; it stands for integrated data and outside profile
    // refinement, and is replaced below otherwise.
    out.Reflections = PCR.Phase_Pattern_Count[p][k];
    if (std::abs(ph.Irf[p]) != Irf_Integrated && PCR.Cry == Cry_Profile) {
      // A profile's list holds each reflection once per wavelength component: count the first.
      int slots = 0;
      // The reflections of all phases of a pattern share one list, so the whole list has to be
      // searched for those of phase k. The clamp keeps the search inside the array.
      for (int m = 1; m <= PCR_Max_Phases; ++m) slots += PCR.Phase_Pattern_Count[p][m];
      slots = static_cast<int>(std::clamp<std::int64_t>(slots, 0, Refl_Arrays.IREFS.n1));
      int n = 0;
      for (int j = 1; j <= slots; ++j) {
        const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(j, p));
        if (c.phase == k && c.iw == 1) ++n;
      }
      out.Reflections = n;
    }
    const float g1 = PAR(k, par::Pref1, p), g2 = PAR(k, par::Pref2, p);
    const int nor = PCR_Patterns[p].Nor;
    const char* model = nor == Nor_Exponential     ? "exponential function"
                        : nor == Nor_March_Dollase ? "March-Dollase function"
                        : nor == Nor_Multi_Axial   ? "multi-axial March-Dollase function"
                                                   : "March-Dollase-Wright function";
    out.Pref_Orient = std::string(model) + " (Nor = " + std::to_string(nor) +
                      "), G1 = " + std::string(qs::Trim_Blanks(quellix::system::Write_Format("(f10.5)", g1))) +
                      ", G2 = " + std::string(qs::Trim_Blanks(quellix::system::Write_Format("(f10.5)", g2)));
  }
  return out;
}

exchange::CIF_Report_Pattern Report_Pattern(int p) {
  const PCR_Pattern_Type& pat = PCR_Patterns[p];
  exchange::CIF_Report_Pattern out;
  out.Program = "Tarnvale";
  out.Date = Today();
  // Time of flight always counts as neutron; for the other kinds an odd Job means neutron and an
  // even one X-ray.
  out.Radiation = pat.Uni == Uni_TOF || (pat.Job % 2) != 0 ? "neutron" : "X-ray";
  out.Scan_Method = pat.Uni == Uni_TOF ? "tof" : pat.Uni == Uni_Energy ? "disp" : "step";
  out.Wavelength = pat.Lambda1;
  out.Detector_Angle = pat.TwoThetaBank;
  out.Temperature = pat.Tsamp;
  const auto& pa = Pattern_Arrays;
  // The stated number of points may exceed what the array holds, so the smaller of the two is
  // used.
  const int npts = static_cast<int>(std::min<std::int64_t>(pat.NPTS, pa.TXV.n1));
  out.Points = npts;
  if (npts >= 1) {
    out.Meas_Min = pa.TXV(1, p);
    out.Meas_Max = pa.TXV(npts, p);
    // The mean step over the intervals: 10 to 110 in 1001 points gives 0.1. A single point has no
    // interval and gives 0.
    out.Meas_Step = npts >= 2 ? (out.Meas_Max - out.Meas_Min) / (npts - 1) : 0.0;
  }
  // The processed range is cut to the measured one; without points the upper end falls back to the
  // pattern's own limit.
  out.Proc_Min = std::max<double>(pat.Thmin, out.Meas_Min);
  out.Proc_Max = npts >= 1 ? std::min<double>(pat.Thmax, out.Meas_Max) : pat.Thmax;
  out.Proc_Step = pat.Step;
  // The profile function is taken from the first phase, whatever the others use.
  const int npr = PCR_Phases[1].Npr[p];
  out.Profile_Function = Profile_Function_Name(npr) + " (Npr = " + std::to_string(npr) + ")";
  std::string back = Background_Model_Line(p);
  const std::size_t arrow = back.find("=>");
  // Only the text after the arrow is kept; a line without an arrow is used whole.
  out.Background_Function = std::string(qs::Trim_Blanks(arrow == std::string::npos ? back : back.substr(arrow + 2)));
  const Agreement_Factors& f = Pattern_Statistics.All[p];
  out.Rp = f.Rp;
  out.Rwp = f.Rwp;
  out.Rexp = f.Rexp;
  // The goodness of fit is the square root of Chi2, so 4 gives 2; a zero or negative Chi2 gives 0.
  out.Goodness_Of_Fit = f.Chi2 > 0.0f ? std::sqrt(f.Chi2) : 0.0;
  out.Parameters = PCR.Num_Refined;
  int restraints = PCR.NLI;
  for (int k = 1; k <= PCR.Nph; ++k) restraints += PCR_Phases[k].Dis + PCR_Phases[k].Ang;
  out.Restraints = restraints;
  double max_shift = 0.0, sum_shift = 0.0;
  int counted = 0;
  for (int i = 1; i <= PCR.Num_Refined && i < Refined_Params.SVALX.Last(); ++i) {
    const double s = Refined_Params.SVALX[i];
    // Written as a negated test so that a NaN deviation is skipped as well as a zero one. Skipped
    // parameters do not enter the mean, which divides by the number counted.
    if (!(s > 0.0)) continue;
    const double r = std::fabs(Refined_Params.DVX[i]) / s;
    max_shift = std::max(max_shift, r);
    sum_shift += r;
    ++counted;
  }
  out.Shift_Max = max_shift;
  out.Shift_Mean = counted > 0 ? sum_shift / counted : 0.0;
  out.Block_Id = pat.Int ? 0 : p;
  return out;
}

std::string CIF_Report_Name(int p) {
  // Outside profile refinement there is one file named after the code. With one pattern the name
  // is the code when Rpa asks for a CIF, else the data file's name; with several, the pattern
  // number is added, as in run_2.cif for code run and pattern 2. Write_VESTA_File imports this
  // name, so a change here changes that reference too.
  const std::string code = Code();
  const int npatt = std::min(PCR.NPATT, Final_Max_Patterns);
  if (PCR.Cry != Cry_Profile) return code + ".cif";
  const std::string data(qs::Trim_Right(Data_File(p)));
  if (npatt == 1) return PCR.Rpa == Rpa_CIF ? code + ".cif" : data + ".cif";
  return (PCR.Rpa == Rpa_CIF ? code : data) + "_" + std::to_string(p) + ".cif";
}

void Write_CIF_Report(const std::string& name, int phases, int pattern, int length) {
  (void)length;
  std::vector<exchange::CIF_Report_Phase> list;
  // A request for more phases than the model has is cut to the number present.
  for (int k = 1; k <= std::min(phases, PCR.Nph); ++k) list.push_back(Report_Phase(k, pattern));
  if (exchange::Write_Text_Lines(name, exchange::CIF_Report_Lines(list, Report_Pattern(pattern))) != 0)
    Report_Failure(name);
}

void Write_CIF_Instrument(const std::string& name, int pattern, int length) {
  (void)length;
  const PCR_Pattern_Type& pat = PCR_Patterns[pattern];
  const auto& pa = Pattern_Arrays;
  qst::CIF_Profile_Data data;
  // The item name states what the x values are, so it must follow the pattern's units.
  data.X_Item = pat.Uni == Uni_TOF      ? "_pd_meas_time_of_flight"
                : pat.Uni == Uni_Energy ? "_pd_proc_energy_incident"
                                        : "_pd_proc_2theta_corrected";
  const int npts = static_cast<int>(std::min<std::int64_t>(pat.NPTS, pa.TXV.n1));
  data.Points.reserve(std::max(npts, 0));
  for (int i = 1; i <= npts; ++i) {
    const double var = pa.VAR(i, pattern);
    data.Points.push_back(
        {pa.TXV(i, pattern), pa.Y(i, pattern), pa.YC(i, pattern), pa.BK(i, pattern), var > 0.0 ? 1.0 / var : 0.0});
  }
  int q = 0;
  // The list length is the sum over the phases, limited to the size of the array, as in
  // Report_Phase.
  for (int k = 1; k <= PCR_Max_Phases; ++k) q += PCR.Phase_Pattern_Count[pattern][k];
  q = static_cast<int>(std::clamp<std::int64_t>(q, 0, Refl_Arrays.IREFS.n1));
  for (int j = 1; j <= q; ++j) {
    const Reflection_Code_Parts c = Decode_Reflection_Code(Refl_Arrays.IREFS(j, pattern));
    // Keeps one entry per reflection by taking the first wavelength component, and drops codes
    // whose phase does not exist, since the phase is used as an index next.
    if (c.iw != 1 || c.phase < 1 || c.phase > PCR.Nph) continue;
    const auto& g = PCR_Phases[c.phase].Phase_Cell.GR;
    const double h[3] = {static_cast<double>(c.h), static_cast<double>(c.k), static_cast<double>(c.l)};
    double s2 = 0.0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) s2 += h[a] * g[a][b] * h[b];
    data.Reflections.push_back(
        {c.h, c.k, c.l, c.phase, s2 > 0.0 ? 1.0 / std::sqrt(s2) : 0.0, Plot_Reflection_Position(j, pattern)});
  }
  if (qst::Write_CIF_Powder_Profile(name, pat.Int ? 0 : pattern, &data) != 0) Report_Failure(name);
}

void Write_Simple_CIF(const std::string& name, int phases, int mode, int length) {
  (void)mode;
  (void)length;
  std::vector<exchange::CIF_Report_Phase> list;
  // No pattern is asked for, so the pattern-dependent fields come from pattern 1.
  for (int k = 1; k <= std::min(phases, PCR.Nph); ++k) list.push_back(Report_Phase(k, 1));
  if (exchange::Write_Text_Lines(name, exchange::Simple_CIF_Lines(list)) != 0) Report_Failure(name);
}

void Write_Magnetic_CIF(const std::string& name, int phase, int mode, int length) {
  (void)mode;
  (void)length;
  PCR_Phase_Type& ph = PCR_Phases[phase];
  // Labels, positions and occupancies come from the nuclear record, so both kinds of CIF agree on
  // them.
  const exchange::CIF_Report_Phase nuclear = Report_Phase(phase, 1);
  quellix::atoms::Mag_Atom_List_Type atoms;
  atoms.Natoms = ph.Nat;
  atoms.Atom.resize(std::max(ph.Nat, 0));
  const int offset = Atom_Offset(phase);
  for (int i = 1; i <= ph.Nat; ++i) {
    const PCR_Atom_Type& a = PCR_Atoms[offset + i];
    const quellix::atoms::Atom_Type& n = nuclear.Atoms.Atom[i - 1];
    quellix::atoms::Mag_Atom_Type& m = atoms.Atom[i - 1];
    m.Label = n.Label;
    m.Chem = n.Chem;
    m.Sfac_Symbol = n.Sfac_Symbol;
    m.X = n.X;
    m.X_Std = n.X_Std;
    m.Mult = n.Mult;
    m.Occ = n.Occ;
    m.Occ_Std = n.Occ_Std;
    // The file gives the site's occupancy, Occ M/m. The control file's Occ (m/M for a full site)
    // has five decimals, which hold 1/6 only as 0.16667: an occupancy within their precision of a
    // value of four decimals is written as that value (1.0000, not the 1.00002 that a reader
    // takes for an overfull site).
    const int multip = ph.Magnetic.Mag_Group.Multip;
    // Only an occupancy that was not refined is snapped; a refined one has a deviation and is left
    // as it is.
    if (m.Mult > 0 && multip > 0 && !(m.Occ_Std > 0.0f)) {
      const double ratio = static_cast<double>(multip) / m.Mult;
      const double site = m.Occ * ratio;
      const double rounded = std::round(site * 1.0e4) / 1.0e4;
      // The allowed difference is half a unit of the fifth decimal, scaled like the occupancy. For
      // M = 48 and m = 8 the ratio is 6: 0.16667 gives 1.00002, which is 0.00002 from 1 and within
      // 0.00003, so Occ becomes 1/6.
      if (std::fabs(site - rounded) <= 0.5e-5 * ratio + 1.0e-7) m.Occ = static_cast<float>(rounded / ratio);
    }
    m.Biso = n.Biso;
    m.Biso_Std = n.Biso_Std;
    // Masking out the 2 leaves 1 for types 1 and 3, the isotropic and the anisotropic magnetic
    // atom.
    const bool magnetic = (a.N_t & ~2) == 1;
    if (magnetic) {
      const Vec3f r = Crystal_Moment(ph, a);
      m.N_Sk = 1;
      m.Rk[0] = r;
      // In the spherical form the deviations belong to modulus and angles, not to components, so
      // none are copied.
      if (ph.Jbt >= 0) {
        for (int c = 0; c < 3; ++c) m.Rk_Std[0][c] = Slot_Sigma(a, apar::Rx + c);
      }
      // The largest absolute component, not the length of the vector: (1, -3, 2) gives 3.
      m.Moment = std::max({std::fabs(r[0]), std::fabs(r[1]), std::fabs(r[2])});
    }
  }
  // The block is named after the run's code, without its folder.
  const std::vector<std::string> lines = quellix::magnetic::MCIF_Lines(
      ph.Phase_Cell, ph.Magnetic.Mag_Group, atoms, &ph.Phase_Cell, std::filesystem::path(Code()).filename().string());
  if (exchange::Write_Text_Lines(name, lines) != 0) Report_Failure(name);
}

namespace {

// The viewer commands of a phase: the directive text of its cell line (BOX) and the instruction
// texts of its atoms (CONN, POLY).
std::vector<std::string> Phase_Viewer_Commands(int k) {
  const PCR_Phase_Type& ph = PCR_Phases[k];
  std::vector<std::string> commands;
  std::string cell = ph.Cell_Info;
  // The search is done on an upper-case copy while the text is cut from the original, so the
  // directive is found in any case; it and all that follows it are dropped.
  const std::size_t multcell = qs::Make_Upper_Case(cell).find("MULTCELL");
  if (multcell != std::string::npos) cell = cell.substr(0, multcell);
  commands.push_back(cell);
  const int offset = Atom_Offset(k);
  for (int i = 1; i <= ph.Nat; ++i) commands.push_back(PCR_Atoms[offset + i].Comment);
  return commands;
}

// Instruction texts hold the keywords after their "#"; a CONN text may end in another keyword.
std::vector<std::string> Keyword_Commands(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) {
    const std::string u = qs::Make_Upper_Case(t);
    std::vector<std::size_t> starts;
    for (const char* key : {"BOX", "CONN", "POLY", "BOND", "COLOR", "BKG", "DISPLAY"}) {
      // Collects each occurrence of each keyword, so one text can give several commands.
      for (std::size_t at = u.find(key); at != std::string::npos; at = u.find(key, at + 1)) starts.push_back(at);
    }
    // The positions were found keyword by keyword, so they must be put in text order before each
    // command can end where the next begins. In "CONN Fe O 0 2.5 POLY Fe" the starts are 0 and 16,
    // giving two commands; text before the first keyword is dropped.
    std::sort(starts.begin(), starts.end());
    for (std::size_t s = 0; s < starts.size(); ++s) {
      const std::size_t end = s + 1 < starts.size() ? starts[s + 1] : t.size();
      out.push_back(t.substr(starts[s], end - starts[s]));
    }
  }
  return out;
}

void Write_Phase_VESTA(const std::string& name, const std::string& import, int k) {
  exchange::VESTA_File_Spec spec;
  spec.Title = PCR_Phases[k].Phase_Name;
  // The structure is not copied into the file but referred to by name, so the imported CIF has to
  // lie where this name points.
  spec.Imports.push_back(import);
  exchange::Read_VESTA_Commands(Keyword_Commands(Phase_Viewer_Commands(k)), spec);
  if (exchange::Write_VESTA(name, spec) != 0) Report_Failure(name);
}

}  // namespace

void Write_VESTA_File() {
  // With no phase there is no title or structure to refer to, so no file is written.
  if (PCR.Nph < 1) return;
  Write_Phase_VESTA(Code() + ".vesta", CIF_Report_Name(1), 1);
}

void Write_VESTA_File(const std::string& kind, int phase, int mode) {
  (void)kind;
  (void)mode;
  // The field width follows the number of digits, so that phase 3 gives 3 and phase 12 gives 12
  // without a blank inside the file name. The same number selects the .mcif file to import.
  const std::string number = quellix::system::Write_Format(phase < 10 ? "(i1)" : "(i2)", phase);
  Write_Phase_VESTA(Code() + number + ".vesta", Code() + number + ".mcif", phase);
}

}  // namespace tarnvale
