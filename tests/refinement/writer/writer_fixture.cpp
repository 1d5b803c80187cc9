// The field listing of the control-file model and the round trip reader -> writer -> reader.
#include "writer_fixture.h"

#include <algorithm>
#include <iomanip>

namespace tarnvale::testing_support {
namespace {

// Collects the model as text, one "name value" line per field, so that two models can be compared
// line by line. The digits are significant digits: with 5 of them, 1.540560 is listed as 1.5406,
// and smaller differences vanish. Numbers passed through std::to_string are outside this setting
// and have six decimals.
struct Listing {
  std::ostringstream out;
  explicit Listing(int digits) { out << std::setprecision(digits); }
  template <class T>
  void operator()(const std::string& name, const T& value) {
    out << name << ' ' << value << '\n';
  }
  // Nonzero entries first..last of a 1-based table with its codes.
  template <class V, class C>
  void Slots(const std::string& name, const V& values, const C& codes, int first, int last) {
    // An entry is skipped when value and code are both zero, which keeps the listing short. A
    // value of 0 with code 21 is still listed, as "PAR(14) 0 21". The index in the name shows
    // which entry was lost when a line is missing.
    for (int k = first; k <= last; ++k)
      if (values(k) != 0.0f || codes(k) != 0.0f)
        out << name << '(' << k << ") " << values(k) << ' ' << codes(k) << '\n';
  }
};

// The control file's global switches and cycle values.
void List_Globals(Listing& l) {
  l("Title", PCR.Title);
  l("NPATT", PCR.NPATT);
  for (int p = 1; p <= PCR.NPATT; ++p) {
    l("Refined", PCR.Pattern_Refined[p]);
    l("W_PAT", PCR.W_PAT[p]);
  }
  // The loop runs over a braced list, whose elements must share one type, so members of another
  // type are cast to int. The lines share one name; their position in the list tells which switch
  // differs. Chi2_Previous is left out on purpose of comparison: the writer records the current
  // Chi2 in its place, so the two readings may differ there.
  for (int v : {PCR.Nph, PCR.Dum, PCR.Ias, PCR.Nre, PCR.Cry, int(PCR.Opt), int(PCR.Aut), PCR.Mat, PCR.NLI, PCR.Rpa,
                PCR.Sym, PCR.Sho, PCR.Pcr, PCR.NCY, PCR.Num_Refined, PCR.Pattern_to_plot})
    l("global", v);
  for (float v : {PCR.Eps, PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl}) l("cycle", v);
}

// Pattern n: its switches, values, weights, codes and files.
void List_Pattern(Listing& l, int n) {
  const PCR_Pattern_Type& p = PCR_Patterns[n];
  l("pattern", n);
  // Name and extension are joined, so a file that comes back with a different split but the same
  // full name counts as equal.
  l("Data", Data_File(n) + Data_Ext(n));
  for (int v : {p.Job,
                p.Npr,
                p.Nba,
                p.Nba_Sign,
                p.Nex,
                p.Nsc,
                p.Nor,
                p.Iwg,
                p.Ilo,
                p.Res,
                p.Ste,
                p.Uni,
                p.Cor,
                p.Anm,
                int(p.Int),
                p.Ipr,
                p.Ppl,
                p.Ioc,
                p.Ls1,
                p.Ls2,
                p.Ls3,
                p.Prf,
                p.Ins,
                p.Hkl,
                p.Fou,
                p.Ana,
                int(p.Has_Vary),
                int(p.Has_Fix),
                p.Ratio_Negative,
                p.Abs_Switch,
                p.Iabscor,
                p.MORE,
                p.Nprof_Back,
                p.Laue_Sets,
                p.Inc_Spect,
                p.Abs_Model,
                p.Det_Eff})
    l("switch", v);
  l("Vary", p.Vary_Line);
  l("Fix", p.Fix_Line);
  l("Spr", p.Spr_File);
  for (float v : {p.Lambda1,   p.Lambda2,    p.Ratio[1],   p.Ratio[2],     p.Bkpos,
                  p.Wdt,       p.Cthm,       p.muR[1],     p.muR[2],       p.AsyLim,
                  p.Rpolarz,   p.Thmin,      p.Step,       p.Thmax,        p.PSD,
                  p.Sent0,     p.Th1_TOF1,   p.Th2_TOF2,   p.TwoThetaBank, p.Fourier_Filter_Window,
                  p.Delta_Stl, p.Lambda_min, p.Lambda_max, p.Lambda_norm})
    l("real", v);
  // The weighting record is kept outside the pattern type, in a table of its own with the same
  // pattern number.
  const Weighting_Record_Type& w = WGHT(n);
  l("WGHT", w.Refine);
  for (int k = 1; k <= 6; ++k) l("W", w.W[k]);
  // Slots calls its tables with round brackets, while these arrays take square ones; the lambdas
  // bridge the two.
  l.Slots(
      "GLB", [&](int k) { return p.GLB[k]; }, [&](int k) { return p.GLB_Code[k]; }, 1, PCR_Max_Global_Parameters);
  for (int k = 1; k <= p.Nba; ++k) l("Bkg_Pos", p.Bkg_Pos[k]);
  // Both ends go into one number: a region from 10 to 20 is listed as 20010. The same packing is
  // used below for other pairs.
  for (int k = 1; k <= p.Nex; ++k) l("Excl", p.Excl_Low[k] + 1000.0f * p.Excl_High[k]);
  // Nsc can be negative, so its magnitude bounds the loop; the sign itself was listed among the
  // switches.
  for (int k = 1; k <= std::abs(p.Nsc); ++k) {
    const std::size_t s = k;
    l("Sc", p.Sc_Name[s] + " " + std::to_string(p.Sc_Type[s]));
    l("Sc_Value", p.Sc_Value1[s] + 1000.0f * p.Sc_Value2[s]);
    for (int c = 1; c <= 9; ++c) l("Sc_Coeff", p.Sc_Coeff[s][c]);
    // The count is listed ahead of its table, so a table that came back shorter differs first at
    // the count, not at some later value.
    l("Sc_Count", p.Sc_Count[s]);
    for (int i = 1; i <= p.Sc_Count[s]; ++i) l("Sc_Table", p.Sc_Table[s][i].First + 1000.0f * p.Sc_Table[s][i].Second);
    l("Sc_Pairs", p.Sc_Pair_Count[s]);
    for (int i = 1; i <= p.Sc_Pair_Count[s]; ++i)
      l("Sc_Pair", p.Sc_Pairs[s][i].First + 1000.0f * p.Sc_Pairs[s][i].Second);
  }
  for (int k = 1; k <= p.Nprof_Back; ++k) l("Bprof", p.Bprof_Code[k]);
  for (int k = 1; k <= p.Intensity_File.Last(); ++k) l("Laue_File", p.Intensity_File[k]);
  l("Flux_File", p.Flux_File);
  // A negative Inc_Spect lists nothing, and a large one stops at the size of the table.
  for (int k = 1; k <= std::max(p.Inc_Spect, 0) && k <= PCR_Max_Flux_Points; ++k) l("Flux_Lambda", p.Flux_Lambda[k]);
}

// Phase ph, whose atoms follow the offset atoms of the phases before it.
void List_Phase(Listing& l, int ph, int offset) {
  const PCR_Phase_Type& f = PCR_Phases[ph];
  const Magnetic_Phase_Model& m = f.Magnetic;
  l("phase", ph);
  l("Name", f.Phase_Name);
  for (int i = 1; i <= f.Ncommands; ++i) l("Command", f.Command_Text[i]);
  // Nvk_Negative holds a character, so its cast lists the character code: 'Y' becomes 89.
  for (int v : {f.Nat,
                f.Dis,
                f.Ang,
                f.Jbt,
                f.Isy,
                f.Str,
                f.Furth,
                f.Nvk,
                int(f.Nvk_Negative),
                f.More,
                f.Jvi,
                f.Jdi,
                f.Hel,
                f.Sol,
                f.Mom,
                f.Ter,
                f.N_Domains,
                f.Layer_Axis,
                f.Strain_Model,
                f.Size_Model,
                f.Ext_Model,
                f.ModS,
                f.N_cations,
                f.N_anions,
                f.N_vector_modes,
                f.N_magnetic_modes,
                f.N_scalar_modes,
                f.N_Amplitudes,
                f.N_Mag_Amplitudes,
                f.N_Occ_Amplitudes,
                int(f.Max_Amplitude_Given),
                f.PAR_Last_Used})
    l("phase switch", v);
  for (float v : {f.ATZ, f.Max_dst, f.Max_Ang, f.Tolerance, f.Max_Amplitude}) l("phase real", v);
  l("BV", f.BV_Calc);
  for (int i = 1; i <= f.N_cations; ++i) l("Cation", f.Cation_Name[i]);
  for (int i = 1; i <= f.N_anions; ++i) l("Anion", f.Anion_Name[i]);
  for (int i = 1; i <= f.N_Amplitudes; ++i) l("Amp_State", f.Amp_State[i]);
  // Furth may be larger than the table of names, so the smaller of the two bounds the loop.
  for (int i = 1; i <= std::min(f.Furth, f.Furth_Name.Last()); ++i) l("Furth_Name", f.Furth_Name[i]);
  l("SpG", m.SpG_Symbol);
  for (int v : {m.SpG_Input_Kind, m.Mag_Below, int(m.Shubnikov_Input), m.Nsym, m.Cen, m.Laue, m.DepMat, m.MagMat,
                m.Ireps, m.N_Bas, m.N_Mag_Group_Text, m.MagDom_Set, int(m.Chiral_Flag)})
    l("symmetry", v);
  for (int i = 1; i <= m.N_Mag_Group_Text; ++i) l("Sym_Text", m.Mag_Group_Text[i]);
  for (int i = 1; i <= m.Nsym; ++i) {
    l("Sym_Index", m.Sym_Index[i]);
    l("Time_Rev", m.Time_Rev[i]);
    // The matrices of each kept operator, numbered as the operator.
    for (int k = 1; k <= std::min(m.MagMat, Max_Rotation_Sets); ++k) {
      l("MagMat_Index", m.MagMat_Index(k, i));
      l("MagMat_Phase", m.MagMat_Phase(k, i));
    }
    for (int k = 1; k <= std::min(m.DepMat, Max_Rotation_Sets); ++k) {
      l("DepMat_Index", m.DepMat_Index(k, i));
      l("DepMat_Phase", m.DepMat_Phase(k, i));
    }
  }
  // Nvk counts the vectors as held in memory, with appended opposites included, so a file line of
  // -2 that expands to four vectors has four compared here.
  for (int i = 1; i <= f.Nvk; ++i)
    for (int c = 0; c < 3; ++c) l("Kvec", std::to_string(m.Kvec[i][c]) + " " + std::to_string(m.Kvec_Code[i][c]));
  for (int r = 0; r < 3; ++r) {
    // Each row of the matrix is listed with its origin component as the fourth number.
    l("Transformation", std::to_string(f.Cell_Transformation[r][0]) + " " +
                            std::to_string(f.Cell_Transformation[r][1]) + " " +
                            std::to_string(f.Cell_Transformation[r][2]) + " " + std::to_string(f.Cell_Origin[r]));
  }
  // Values that a phase holds separately for every pattern; the pattern number is the index in the
  // vectors and the second index in tables such as PAR and Cell_Pattern.
  for (int p = 1; p <= PCR.NPATT; ++p) {
    const std::size_t q = p;
    for (int v : {f.Contrib[q], f.Irf[q], f.Npr[q], f.Jtyp[q], f.Nsp_Ref[q], f.Ph_Shift[q], f.Num_ScaleFact[q],
                  f.naxes[q], f.N_Int_steps[q]})
      l("phase pattern", v);
    for (float v : {f.Brind[q], f.Rmua[q], f.Rmub[q], f.Rmuc[q]}) l("phase pattern real", v);
    // The axis slots are listed up to the maximum, whatever naxes says, so leftovers in unused
    // slots count as differences too.
    for (int i = 1; i <= Max_Preferred_Axes; ++i)
      for (int c = 1; c <= 3; ++c) l("Pref_hkl", f.Pref_hkl(i, p)[c]);
    for (int k = 1; k <= 6; ++k) l("Cell", f.Cell_Pattern(k, p));
    l.Slots(
        "PAR", [&](int k) { return f.PAR(k, p); }, [&](int k) { return f.PAR_Code(k, p); }, 1,
        PCR_Max_Profile_Parameters);
    // The table of special reflections can be empty, and the loop condition tests for that before
    // the body indexes it. The table is shared by the phases, hence the phase and pattern in its
    // index.
    for (int r = 1; r <= f.Nsp_Ref[q] && !Sp_Ref_Hkl.values.empty(); ++r) {
      auto& h = Sp_Ref_Hkl(r, ph, p);
      l("Special",
        std::to_string(h[0]) + " " + std::to_string(h[1]) + " " + std::to_string(h[2]) + " " + std::to_string(h[3]));
    }
  }
  for (int k = 1; k <= 3; ++k) {
    l("Shift_Axis", f.Shift_Axis[k]);
    l("Platelet", f.Platelet_Vector[k]);
    l("Axial", f.Axial_Vector[k]);
  }
  // A negative Size_Model gives the number of rows: -3 lists three. Zero, positive values and
  // those below -9 list none.
  for (int i = 1; f.Size_Model >= -9 && i <= -f.Size_Model; ++i)
    for (int c = 1; c <= 5; ++c)
      l("SelSize", f.SelSize_Coeff(c, i) + (c <= 3 ? 1000.0f * float(f.Hkl_Cond(c, i)) : 0.0f));
  // ModS works likewise: -2 lists two conditions, and the maximum caps the count.
  for (int i = 1; i <= std::max(-f.ModS, 0) && i <= Max_Shift_Conditions; ++i)
    for (int c = 1; c <= 5; ++c) l("Shift_Cond", f.Shift_Cond(c, i));
  for (int i = 1; i <= f.Dis; ++i) {
    const std::size_t q = i;
    l("Dist", f.Dist_Label(1, i) + " " + f.Dist_Label(2, i) + " " + std::to_string(f.Dist_Symop[q]));
    for (float v : {f.Dist_Trans[q][0], f.Dist_Trans[q][1], f.Dist_Trans[q][2], f.Dist_Value[q], f.Dist_Sigma[q]})
      l("Dist_Value", v);
  }
  for (int i = 1; i <= f.Ang; ++i) {
    const std::size_t q = i;
    l("Angle", f.Ang_Label(1, i) + f.Ang_Label(2, i) + f.Ang_Label(3, i));
    for (float v : {f.Ang_Value[q], f.Ang_Sigma[q], f.Ang_Trans(1, i)[0], f.Ang_Trans(2, i)[2]}) l("Angle_Value", v);
  }
  for (int i = 1; i <= f.Mom; ++i) {
    const std::size_t q = i;
    l("Moment", f.Mom_Label[q]);
    l("Moment_Value", f.Mom_Value[q] + 1000.0f * f.Mom_Sigma[q]);
  }
  // The atoms of all phases lie one after another in PCR_Atoms. With three atoms in phase 1, the
  // offset for phase 2 is 3 and its first atom is number 4.
  for (int a = offset + 1; a <= offset + f.Nat; ++a) {
    const PCR_Atom_Type& t = PCR_Atoms[a];
    l("Atom", t.Atom + " " + t.Typ + " " + t.Comment);
    for (int v : {t.Mag, t.Vek, t.In, t.Fin, t.N_t, t.Spc, t.Nki}) l("atom switch", v);
    // Two numbers in one: Dep 2 with Dvek 3 gives 203.
    for (int w = 1; w <= t.Nki; ++w) l("Wave", t.Dep[w] * 100 + t.Dvek[w]);
    l.Slots(
        "P", [&](int k) { return t.Atom_Par[k]; }, [&](int k) { return t.Atom_Codes[k]; }, 1, PCR_Max_Atom_Parameters);
  }
  // The mode tables are listed for Jbt 6 and -6 alone; they are stored apart from the phase and
  // take its number as second index.
  if (f.Jbt == 6 || f.Jbt == -6) {
    for (int i = 1; i <= f.N_vector_modes; ++i) {
      const Vector_Mode_Type& v = Mode_Tables.Vector_Modes(i, ph);
      l("V_Mode", std::to_string(v.Nm) + " " + v.Atm + " " + v.Irrep);
      for (float x : {v.Vx, v.Vy, v.Vz, v.Coeff}) l("V_Mode_Value", x);
    }
    for (int i = 1; i <= f.N_scalar_modes; ++i) {
      const Scalar_Mode_Type& v = Mode_Tables.Scalar_Modes(i, ph);
      l("O_Mode", std::to_string(v.No) + " " + v.Atm + " " + v.Irrep);
      l("O_Mode_Value", v.Occ_funct);
    }
  }
}

// The form-factor records and the magnetic domains.
void List_Form_Factors_And_Domains(Listing& l) {
  l("N_SASH", Form_Factor_Records.N_SASH);
  for (int i = 1; i <= Form_Factor_Records.N_SASH; ++i) {
    const SASH_Record& r = Form_Factor_Records.SASH_Records[i];
    l("SASH", r.SASH_Type + " " + std::to_string(r.N_Terms));
    for (int t = 1; t <= r.N_Terms; ++t)
      for (int c = 0; c < 3; ++c) l("SASH_Index", r.Indices[t][c]);
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) l("SASH_Rotation", r.Rotation[a][b]);
  }
  // Each set is visited even when it has no domains, so a set that appears or disappears in the
  // round trip shows up.
  for (int s = 1; s <= Max_Domain_Sets; ++s) {
    const MagDom_Set_Type& d = Magnetic_Domains.Sets[s];
    // The two flags add 0 to 3 and so never reach the tens: three domains with Dom_Twin alone set
    // give 32.
    l("MagDom", d.N_Dom * 10 + int(d.Dom_Chiral) + 2 * int(d.Dom_Twin));
    for (int i = 1; i <= d.N_Dom; ++i)
      for (int c = 1; c <= 2; ++c)
        l("Dom_Pop", std::to_string(d.Dom_Pop[i][c]) + " " + std::to_string(d.Dom_Pop_Code[i][c]));
  }
}

// The run's settings, restraints and limits.
void List_Settings(Listing& l) {
  const PCR_Run_Settings_Type& s = PCR_Settings;
  for (int v : {s.NCyclM, s.Nsolu, s.Num_Ref, s.Nscalef, s.NAlgor, s.NumTemps, s.NumThCyc, s.InitConf, s.Seed_Random[1],
                s.ISwap, s.Var_Real_Imag, s.itypd, s.ipow, int(s.Accept_Negative), int(s.UB_Given)})
    l("setting", v);
  for (float v : {s.T_ini, s.Anneal, s.Accept, s.SX_Lambda, s.Polarp, s.Polarm}) l("setting real", v);
  for (int i = 1; i <= PCR.NLI; ++i) {
    const std::size_t q = i;
    l("Restraint", s.LR_Name[q] + " " + std::to_string(s.LR_Ncoef[q]));
    l("Restraint_Value", s.LR_Value[q] + 1000.0f * s.LR_Sigma[q]);
    for (int j = 1; j <= s.LR_Ncoef[q]; ++j)
      l("Restraint_Term", std::to_string(s.LR_Coef(j, i)) + " " + std::to_string(s.LR_Par(j, i)));
  }
  const Refined_Params_Type& rp = Refined_Params;
  // The step and boundary condition of a limit are a search's: a refinement writes them 0.
  const bool search = std::abs(PCR.Cry) >= 2;
  for (int t = 1; t <= PCR.Nre; ++t) {
    // ILI turns the position t in the list of limits into a parameter number n. Names and bounds
    // are stored by n, but the step, boundary condition and VX by t, so the two indices must not
    // be exchanged.
    const int n = rp.ILI[t];
    l("Limit", std::to_string(n) + " " + rp.NAMPAR[n]);
    for (float v : {rp.VLIM1[n], rp.VLIM2[n]}) l("Limit_Value", v);
    if (search)
      for (float v : {rp.DVX[t], float(rp.JPOUT[t]), rp.VX[t]}) l("Limit_Value", v);
  }
}

}  // namespace

// The order of the parts is fixed, because the comparison goes by line position. The offset grows
// by each phase's Nat after that phase is listed, so phases must be visited in ascending order.
std::string Model_Listing(int digits) {
  Listing l(digits);
  List_Globals(l);
  for (int n = 1; n <= PCR.NPATT; ++n) List_Pattern(l, n);
  int offset = 0;
  for (int ph = 1; ph <= PCR.Nph; ++ph) {
    List_Phase(l, ph, offset);
    offset += PCR_Phases[ph].Nat;
  }
  List_Form_Factors_And_Domains(l);
  List_Settings(l);
  return l.out.str();
}

namespace {

// The first line in which two listings differ, or an empty text.
std::string First_Difference(const std::string& first, const std::string& second) {
  // Comparison ends at the first difference, since one lost line shifts those after it and would
  // make them differ as well. If the second text ends early, "<end>" stands for its missing line.
  std::istringstream a(first), b(second);
  std::string la, lb;
  int line = 0;
  while (std::getline(a, la)) {
    ++line;
    if (!std::getline(b, lb)) lb = "<end>";
    if (la != lb) return "field " + std::to_string(line) + ": held " + la + ", read back " + lb;
  }
  // Reached when the first text has run out without a difference; a remaining line in the second
  // is a field that appeared in the round trip.
  if (std::getline(b, lb)) return "read back has more: " + lb;
  return {};
}

}  // namespace

// Reads the text, applies the change to the model in memory, writes it and reads the result back.
// The checks are EXPECT because ASSERT needs a function returning void, so a failed reading does
// not stop the later steps.
std::string Writer_Round_Trip::Round_Trip_Changed(const std::string& code, const std::string& text,
                                                  const std::function<void()>& change) {
  EXPECT_EQ(Read_Control_File(code, text), 0) << Messages();
  change();
  // The listing has to be taken after the change and before the second reading, which replaces the
  // global model.
  const std::string held = Model_Listing();
  const std::string written = PCR_File_Text();
  EXPECT_EQ(Read_Control_File(code, written), 0) << Messages() << "\n" << written;
  const std::string difference = First_Difference(held, Model_Listing());
  EXPECT_TRUE(difference.empty()) << difference << "\n" << written;
  // Writing the model just read back must give the same text again, which also catches differences
  // in fields that the listing does not hold.
  EXPECT_EQ(written, PCR_File_Text()) << "a second write differs";
  return written;
}

// The same trip without a change in between: what the first reading produced is compared with what
// the second one did, and the written text is returned for further checks by the caller.
std::string Writer_Round_Trip::Round_Trip(const std::string& code, const std::string& text) {
  EXPECT_EQ(Read_Control_File(code, text), 0) << Messages();
  const std::string first_model = Model_Listing();
  const std::string written = PCR_File_Text();
  EXPECT_EQ(Read_Control_File(code, written), 0) << Messages() << "\n" << written;
  const std::string second_model = Model_Listing();
  // The first line that differs says which field the file lost.
  std::istringstream a(first_model), b(second_model);
  std::string la, lb;
  int line = 0;
  while (std::getline(a, la)) {
    ++line;
    if (!std::getline(b, lb)) lb = "<end>";
    if (la != lb) {
      ADD_FAILURE() << "field " << line << ": read " << la << ", read back " << lb << "\n" << written;
      // Later lines are skipped, as they may differ merely because a line above was lost.
      break;
    }
  }
  const std::string again = PCR_File_Text();
  EXPECT_EQ(written, again) << "a second write differs";
  return written;
}

}  // namespace tarnvale::testing_support
