// Control-file writer.
#include "flts_writer.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "calculation_section.h"
#include "control_file.h"
#include "engine_state.h"
#include "experimental_section.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace stavel {

namespace {
using quellix::system::Write_Format;

// Writes the current model and run settings back out as a control file that a later run can read.
// Write_Flts_File first composes the refinement codes, then calls one function per section in file
// order, all sharing one Writer. Values come partly from the model passed in and partly from the
// globals Eng, Codes, Run, Average and Experimental, so these must describe the same model. Many
// numeric lines are followed by a line with the codes of the same quantities. A section that meets
// an unknown type ends the writing with false.
struct Writer {
  std::ostream& out;
  void Line(const std::string& s) { out << s << '\n'; }
  // Ends its line. Where more text must follow on the same line, callers send Write_Format
  // straight to out instead.
  template <class... Args>
  void Fmt(std::string_view format, const Args&... v) {
    out << Write_Format(format, v...) << '\n';
  }
  // Values in rows of at most `per_line`, each through the one-value format.
  template <class T>
  void Rows(const std::vector<T>& values, int per_line, const std::string& each) {
    // With 60 values and 25 per line the rows hold 25, 25 and 10; an empty vector writes no line.
    // per_line must be above zero or the loop would not advance.
    for (std::size_t i = 0; i < values.size(); i += per_line) {
      std::vector<T> row(values.begin() + i, values.begin() + std::min(values.size(), i + per_line));
      // The repeat count is the real row length: three values with "i3" use the format "(3i3)".
      Fmt("(" + std::to_string(row.size()) + each + ")", row);
    }
  }
};

// Slots are shared by position: 1 is the scale factor, 2 to 4 the aberrations, 5 to 10 the
// profile, 11 to 14 the cell, 15 and 16 the layer widths, 17 the number of layers. From 18 come
// the Chebychev coefficients and right after them the background pattern scales.
// Compose_Faults_Codes must have run before this is read.
float Code(int slot) { return Codes.glb_mult[slot]; }

// Values in fields of w.d as before, each one those decimals would round with the few more that
// give it back, so that a step of 0.00125 or a wavelength of 1.540560 is read by the next run as
// given instead of as 0.0013 or 1.5406 (and a step of 0.00004 is not refused as 0).
std::string Kept(std::initializer_list<float> values, int width, int decimals) {
  std::string text;
  // Nothing is put between the values, so the field width has to supply the blanks that separate
  // them.
  for (const float v : values) text += quellix::system::Write_Fixed_Within_A_Millionth(v, width, decimals);
  return text;
}

// Returns false for a broadening type other than 3, 4 or 5. The radiation, wavelength and
// aberration lines are in the stream by then.
bool Write_Instrumental(const Layer_Stack_Model& m, Writer& w) {
  w.Line("INSTRUMENTAL  AND  SIZE  BROADENING");
  w.Line("!type of radiation");
  // 0 is X-ray and 1 neutron; any other code is written as electron.
  w.Line(m.radiation_code == 0   ? " Radiation      X-RAY"
         : m.radiation_code == 1 ? " Radiation      NEUTRON"
                                 : " Radiation      ELECTRON");
  w.Line("!               lambda1    lambda2   ratio ");
  w.Line(" Wavelength  " + Kept({m.lambda1, m.lambda2, m.ratio}, 10, 4));
  w.Line("!instrumental aberrations      zero      sycos     sysin");
  w.Fmt("(a,3f10.4)", " Aberrations               ", m.zero_shift, m.sycos, m.sysin);
  w.Fmt("(25x,3f10.2)", Code(2), Code(3), Code(4));
  // The profile numbers are taken from the engine, while the profile type and the TRIM flag come
  // from the model.
  const double U = Eng.pv_u, V = Eng.pv_v, W = Eng.pv_w;
  const float x = Eng.pv_x, Dg = Eng.pv_dg, Dl = Eng.pv_dl;
  switch (m.broad_type) {
    case 3:
      w.Line("!instr. broadening       u           v           w           x         Dg         Dl");
      w.out << Write_Format("(a,4f12.6,2f11.2)", " Pseudo-Voigt   ", U, V, W, x, Dg, Dl)
            << (m.skip_origin ? " TRIM" : "") << '\n';
      // The 16 blanks equal the length of the profile name above, so each code stands under its
      // value.
      w.Fmt("(16x,4f12.2,2f11.2)", Code(5), Code(6), Code(7), Code(8), Code(9), Code(10));
      return true;
    case 4:
      w.Line("!instr. broadening       u           v           w           x         Dg");
      // TRIM after a blank: glued to the size it would make that number unreadable.
      w.out << Write_Format("(a,4f12.6,f11.2)", "    Gaussian    ", U, V, W, x, Dg) << (m.skip_origin ? " TRIM" : "")
            << '\n';
      // Slots 5 to 9: the Gaussian size Dg is the last, and slot 10 (Dl) is not written.
      w.Fmt("(16x,4f12.2,f11.2)", Code(5), Code(6), Code(7), Code(8), Code(9));
      return true;
    case 5:
      w.Line("!instr. broadening       u           v           w           x         Dl");
      w.out << Write_Format("(a,4f12.6,f11.2)", "   Lorentzian   ", U, V, W, x, Dl) << (m.skip_origin ? " TRIM" : "")
            << '\n';
      // Jumps from slot 8 to 10, because slot 9 belongs to Dg, which this profile does not write.
      // Numbering straight on would attach the wrong code to Dl.
      w.Fmt("(16x,4f12.2,f11.2)", Code(5), Code(6), Code(7), Code(8), Code(10));
      return true;
    default: Screen_Line(" ERROR writing *.ftls file: Problem with instrumental parameters!"); return false;
  }
}

// The average-cell, space-group and ORX blocks appear when their flags are set; the cell,
// symmetry, layer count and layer width are written each time.
void Write_Structural(const Layer_Stack_Model& m, Writer& w) {
  w.Line("  ");
  w.Line(" STRUCTURAL  ");
  if (Average.calc_aver_cell) {
    w.Line("");
    w.Line("!    Layers to be stacked to calculate the average cell ");
    // Entries count from 1, so element 0 is skipped. The clamp keeps the copied range inside the
    // table: a count of 5 copies entries 1 to 5, a negative one copies none.
    std::vector<int> seq(Average.aver_seq.begin() + 1,
                         Average.aver_seq.begin() + 1 + std::clamp(Average.n_aver_seq, 0, Max_Average_Steps));
    w.Fmt("(a,i2)", "CalcAverCell ", Average.n_aver_seq);
    w.Rows(seq, 25, "i3");
  }
  if (Average.aver_cell_given) {
    w.Line("");
    w.Line("!    Average cell parameters (for Bragg positions in PRF file) ");
    w.Fmt("(a,6f12.5)", "AverCell ", Average.aver_cell_par[0], Average.aver_cell_par[1], Average.aver_cell_par[2],
          Average.aver_cell_ang[0], Average.aver_cell_ang[1], Average.aver_cell_ang[2]);
  }
  if (Average.aver_spg_given) {
    w.Line("");
    w.Line("!    Average Space Group (for Bragg positions in PRF file) ");
    w.Line("SpGR " + std::string(quellix::strings::Trim_Right(Average.aver_spg_symbol)));
    w.Line("");
  }
  if (Average.orx_seq) {
    w.Line("");
    w.Line("!    Orrimex commands ");
    w.Line("");
    for (int c = 1; c <= Average.n_orx_cmd; ++c)
      w.Line("ORX_CMD  " + std::string(quellix::strings::Trim_Right(Average.orx_cmd[c])));
    w.Line(" ");
  }
  w.Line("!         a            b            c          gamma ");
  // The engine holds gamma in radians and the file wants degrees: 2.0943951 is written as 120.00.
  // The lengths have a fixed six decimals; the angle goes through Kept, which adds decimals when
  // two are too few.
  w.Line(Write_Format("(a,3f12.6)", " Cell  ", Eng.cell_a, Eng.cell_b, Eng.cell_c) +
         Kept({static_cast<float>(Eng.cell_gamma * Eng.rad2deg)}, 12, 2));
  w.Fmt("(7x,4f12.2)", Code(11), Code(12), Code(13), Code(14));
  w.Line("!Laue symmetry");
  // The tolerance of the symmetry tests (percent) follows the name, as the reader takes it.
  w.out << " Symm  " << quellix::strings::Pad_Right(Eng.symm_label, 12)
        << Write_Format("(f10.4)", static_cast<float>(m.tolerance) * 100.0f) << '\n';
  w.Line("!number of layer types");
  w.Fmt("(a,i2)", " NLAYERS  ", Eng.n_layers);
  w.Line("!layer width");
  // Finite widths are followed by their two codes. Infinite layers have no width to refine, so no
  // code line follows.
  if (m.finite_lateral) {
    w.Fmt("(a,2f10.2)", " Lwidth", Eng.diameter_a, Eng.diameter_b);
    w.Fmt("(2f10.2)", Code(15), Code(16));
  } else {
    w.Line(" Lwidth  Infinite");
  }
}

// Unique layers are written with their atoms, the others as a reference to the layer they equal.
// Atom data are stored per unique layer, not per layer number.
void Write_Layers(const Layer_Stack_Model& m, Writer& w) {
  // Once the engine has turned positions into phases they carry a factor of two pi, which is
  // divided out again: a stored 3.14159 is written as 0.50000. Without this the next run would
  // read phases as fractions.
  const double scale = Eng.positions_scaled ? Eng.two_pi : 1.0;
  int unique = 0;
  for (int j = 1; j <= m.n_layers; ++j) {
    w.Line("  ");
    if (m.l_unique[j]) {
      // With layers 1 and 3 unique and layer 2 equal to 1, layer 3 has u = 2. The counter must
      // advance on unique layers alone or the atoms would come from the wrong layer.
      const int u = ++unique;
      w.Fmt("(a,i6)", " LAYER", j);
      w.Line("!Layer symmetry   ");
      w.Line(" LSYM   " +
             quellix::strings::Pad_Right(Eng.layer_sym_code[u] == Centrosym ? "CentroSymmetric" : "None", 80));
      w.Line("");
      w.Line("!Atom name   number   x         y         z         Biso      Occ  ");
      for (int a = 1; a <= m.layer_atom_count[u]; ++a) {
        // The label is cut and padded to exactly four characters, which keeps the numbers in fixed
        // columns.
        w.out << " Atom " << quellix::strings::Pad_Right(m.atom_label[u][a].substr(0, 4), 4)
              << Write_Format("(i9,5f10.5)", Eng.atom_no[u][a], Eng.atom_x[u][a] / scale, Eng.atom_y[u][a] / scale,
                              Eng.atom_z[u][a] / scale, Eng.atom_biso[u][a], Eng.atom_occ[u][a])
              << '\n';
        // The first index follows the columns above: 1 to 3 for x, y, z, 4 for Biso and 5 for the
        // occupancy.
        w.Fmt("(19x,5f10.2)", Codes.atom_mult[1][u][a], Codes.atom_mult[2][u][a], Codes.atom_mult[3][u][a],
              Codes.atom_mult[4][u][a], Codes.atom_mult[5][u][a]);
      }
    } else {
      // The field grows with the layer number so that a blank remains before it: 9 fits i2 with
      // one, 10 needs i3.
      const char* format = j <= 9 ? "(a,i2,a,i2)" : j <= 99 ? "(a,i3,a,i3)" : "(a,i6,a,i6)";
      w.Fmt(format, " LAYER", j, " =", m.l_equal_to[j]);
    }
  }
}

void Write_Stacking(const Layer_Stack_Model& m, Writer& w) {
  w.Line("  ");
  w.Line(" STACKING");
  w.Line("!stacking type");
  // Explicit stacking is tested as semirandom, then specific, then random, and the first flag set
  // wins.
  if (m.explicit_seq) {
    w.Line(" EXPLICIT ");
    if (m.semirandom_stack) {
      w.Line("!number of layers");
      w.Fmt("(a,f6.1)", " SEMIRANDOM ", Eng.l_cnt);
      w.Fmt("(a,4i5)", " SEQ", m.seq_last[1], m.seq_last[2], m.seq_last[3], m.seq_last[4]);
    } else if (m.specific_stack) {
      w.Line(" SPECIFIC");
      // The length is held as a real number, so it is rounded and then limited to the table. A
      // length of 3 copies entries 1 to 3.
      const int n = static_cast<int>(std::clamp<long long>(Nint(m.l_cnt), 0, Model_Max_Sequence));
      w.Rows(std::vector<int>(m.stack_sequence.begin() + 1, m.stack_sequence.begin() + 1 + n), 25, "i3");
    } else if (m.random_stack) {
      w.Line("!number of layers");
      w.Fmt("(a,f6.1)", " RANDOM ", Eng.l_cnt);
    }
  } else {
    w.Line(" RECURSIVE");
    w.Line("!number of layers");
    // A finite recursive stack has its layer count refinable, so the count is followed by code 17;
    // an infinite one has neither.
    if (m.infinite_stack) {
      w.Line(" INFINITE");
    } else {
      w.Fmt("(f6.1)", Eng.l_cnt);
      w.Fmt("(f6.1)", Code(17));
    }
  }
}

// Writes an LT and an FW line, each with its codes, for every ordered pair of layers, then repeats
// as tables those quantities that were given as tables.
void Write_Transitions(const Layer_Stack_Model& m, Writer& w) {
  const int n = m.n_layers;
  w.Line("  ");
  w.Line(" TRANSITIONS");
  for (int i = 1; i <= n; ++i) {
    w.Line("  ");
    w.Line("  ");
    for (int j = 1; j <= n; ++j) {
      w.Fmt("(a,i2,a,i2)", "!layer ", i, " to layer ", j);
      // The tables are indexed [to][from], so the transition from i to j is [j][i]. Swapping the
      // two would write the probability of the reverse step.
      w.Fmt("(a,4f12.6)", "LT ", Eng.alpha_ij[j][i], Eng.Rx[j][i], Eng.Ry[j][i], Eng.Rz[j][i]);
      // Codes 1 to 4 follow the LT line: probability first, then Rx, Ry and Rz.
      w.Fmt("(f15.2,3f12.2)", Codes.trans_mult[1][j][i], Codes.trans_mult[2][j][i], Codes.trans_mult[3][j][i],
            Codes.trans_mult[4][j][i]);
      w.Fmt("(a,6f12.6)", "FW ", Eng.FW11[j][i], Eng.FW22[j][i], Eng.FW33[j][i], Eng.FW12[j][i], Eng.FW13[j][i],
            Eng.FW23[j][i]);
      // Codes 5 to 10 follow the FW line: 11, 22, 33, 12, 13, 23.
      w.Fmt("(f15.2,5f12.2)", Codes.trans_mult[5][j][i], Codes.trans_mult[6][j][i], Codes.trans_mult[7][j][i],
            Codes.trans_mult[8][j][i], Codes.trans_mult[9][j][i], Codes.trans_mult[10][j][i]);
    }
  }
  w.Line("  ");
  static const char* const names[11] = {"", "A", "B", "C", "ALPHA", "FW11", "FW22", "FW33", "FW12", "FW13", "FW23"};
  // Must stay in step with names and with table_given. The order differs from that of trans_mult
  // in the first four places: here 1 to 3 are the shifts and 4 is the probability, there the
  // probability is 1.
  const Transition_Table<double>* tables[11] = {nullptr,   &Eng.Rx,   &Eng.Ry,   &Eng.Rz,   &Eng.alpha_ij, &Eng.FW11,
                                                &Eng.FW22, &Eng.FW33, &Eng.FW12, &Eng.FW13, &Eng.FW23};
  for (int t = 1; t <= 10; ++t) {
    // Tables not marked as given are left out, since the LT and FW lines already hold their
    // values.
    if (!m.table_given[t]) continue;
    w.Line(std::string(" TABLE ") + names[t]);
    std::string head = "! \\TO" + Write_Format("(i3)", 1);
    for (int j = 2; j <= n; ++j) head += Write_Format("(i8)", j);
    w.Line(head);
    w.Line(t <= 3 ? "!FROM\\ " : "!FROM\\");
    // The values at the precision of the LT lines, which the table overrides on reading.
    for (int i = 1; i <= n; ++i) {
      std::vector<double> row;
      // A row keeps the starting layer i and runs over the destinations j. With two layers, row 1
      // of ALPHA holds the probabilities 1 to 1 and 1 to 2.
      for (int j = 1; j <= n; ++j) row.push_back((*tables[t])[j][i]);
      w.Fmt("(" + std::to_string(n) + "f12.6)", row);
    }
  }
}

// Writes the keyword and settings that match Run.calc_type: 0 simulation, 3 local optimizer, 4
// LMA. Any other type returns false, with the section heading already in the stream.
bool Write_Calculation(const Layer_Stack_Model& m, Writer& w) {
  w.Line(" CALCULATION  ");
  switch (Run.calc_type) {
    case 0:
      w.Line(" SIMULATION");
      if (Run.sim_type == 1) {
        w.Line(" !Streak calculation: adapt_quad, h_streak, k_streak, l0_streak, l1_streak, dl_streak");
        // Just the first streak goes here, its limits in the order start, end, step; the pattern
        // file has the step in the middle.
        w.Line(Write_Format("(a,i2,2i3)", "STREAK", Run.adapt_quad, Run.h_streak[1], Run.k_streak[1]) +
               Kept({Run.l0_streak[1], Run.l1_streak[1], static_cast<float>(Run.dl_streak[1])}, 10, 4));
      } else if (Run.sim_type == 3) {
        w.Line(" ! Range of powder pattern:th2_min, th2_max, d_theta;   Scale_Factor and Background Level");
        // The angles and the background go through Kept so that a fine step survives; the scale
        // factor uses a g field because its size can vary widely.
        w.Line("POWDER" + Kept({Run.th2_min_deg, Run.th2_max_deg, Run.d_theta_deg}, 10, 4) +
               Write_Format("(a,g14.5,a)", "    ScaleF ", m.ScaleF, "   Bckg_Level ") + Kept({m.Bckg_Level}, 10, 4));
      } else if (Run.sim_type == 4) {
        w.Line(" !Selected Area Diffraction Pattern: i_plane, l_upper, loglin, brightness");
        w.Line(Write_Format("(a,i2)", "SADP", Run.i_plane) + Kept({static_cast<float>(Run.l_upper)}, 10, 4) +
               Write_Format("(i2)", Run.loglin) + Kept({static_cast<float>(Run.brightness)}, 10, 4));
      } else {
        w.Line("Rureve cannot found what to write here. Please, provide CALCULATION section by yourself");
      }
      break;
    case 3:
      w.Line(" LOCAL_OPTIMIZER   " + quellix::strings::Pad_Right(Run.opt_method, 20));
      w.Fmt("(a,i4)", " MXFUN  ", Run.mxfun);
      w.Line(" EPS  " + Kept({Run.eps}, 10, 4));
      w.Fmt("(a,i2)", " IOUT  ", Run.iout);
      // Seven decimals here against four for EPS.
      w.Line(" ACC  " + Kept({Run.acc}, 10, 7));
      break;
    case 4:
      w.Line(" LMA");
      w.Fmt("(a,i4)", " Corrmax    ", Run.corrmax);
      w.Fmt("(a,i4)", " Maxfun     ", Run.maxfun);
      w.Fmt("(a,g14.6)", " Tol     ", Run.tol);
      w.Fmt("(a,i2)", " Nprint     ", Run.nprint);
      break;
    default: Screen_Line(" ERROR writing *.ftls file: Problem with calculation section"); return false;
  }
  // Run-wide options follow the settings of any valid calculation type, so they survive into the
  // next run.
  if (Run.replace_files) {
    w.Line("");
    w.Line(" Replace_Files");
  }
  if (Run.unbroaden) w.Line(" Unbroaden");
  return true;
}

// Called for calculation types 3 and 4, which fit observed data. Scale factor and code 1 stand on
// the first data line, whether that names one file or announces a set of streaks.
void Write_Experimental(const Layer_Stack_Model& m, Writer& w) {
  w.Line("  ");
  w.Line(" EXPERIMENTAL");
  w.Line("!Filename                    Scale factor     code");
  if (Experimental.exp_streak) {
    w.Fmt("(a,i4,f30.10,f12.5)", "EXPSTREAK", Run.n_streaks, m.ScaleF, Code(1));
    // Each streak has a line with its own file and its h and k, as many lines as the count just
    // written.
    for (int s = 1; s <= Run.n_streaks; ++s)
      w.out << quellix::strings::Pad_Right(Experimental.streak_file[s], 31)
            << Write_Format("(i4,i3)", Run.h_streak[s], Run.k_streak[s]) << '\n';
  } else {
    w.out << " File  " << quellix::strings::Pad_Right(Experimental.data_file, 20)
          << Write_Format("(g14.6,f9.2)", m.ScaleF, Code(1)) << '\n';
  }
  // The count precedes the limits, one low and high pair per line; with no regions the keyword is
  // left out too.
  if (Experimental.n_excl != 0) {
    w.Fmt("(a,i2)", " Excluded_Regions  ", Experimental.n_excl);
    for (int k = 1; k <= Experimental.n_excl; ++k)
      w.Fmt("(2f10.4)", Experimental.excl_low[k], Experimental.excl_high[k]);
  }
  w.Line(" Fformat  " + quellix::strings::Pad_Right(Experimental.data_format, 20));
  if (m.bgr_inter) {
    w.Line("!Linear interpolation");
    w.Line(" BgrInter    " + quellix::strings::Pad_Right(Experimental.bgr_inter_file, 20));
  }
  if (m.bgr_cheb) {
    w.Line("!Polynomial  Number of coefficients");
    w.Fmt("(a,i2)", " BgrCheb          ", m.n_cheb);
    w.Line("!Chebychev Polynomial coefficients");
    const int nc = std::clamp(m.n_cheb, 0, Max_Chebyshev);
    // Both lists are cut to the same nc, so each coefficient row has a code row of equal length.
    // The coefficients start at entry 1 and their codes at slot 18: with nc = 6 the codes are
    // slots 18 to 23.
    w.Rows(std::vector<float>(m.cheb_coeff.begin() + 1, m.cheb_coeff.begin() + 1 + nc), 24, "f12.5");
    w.Rows(std::vector<float>(Codes.glb_mult.begin() + 18, Codes.glb_mult.begin() + 18 + nc), 24, "f12.2");
  }
  w.Line("!Number of background patterns");
  w.Fmt("(a,i2)", " BgrNum ", m.n_bgr_patt);
  if (m.bgr_patt) {
    bool any_hkl = false;
    // One pattern with an hkl file is enough to add that column to the heading.
    for (int k = 1; k <= m.n_bgr_patt; ++k) any_hkl = any_hkl || !quellix::strings::Trim_Right(m.hkl_file[k]).empty();
    w.Line(any_hkl ? "!Pattern file           Filename      Scale factor     code        hkl-file"
                   : "!Pattern file           Filename      Scale factor     code");
    // Pattern codes follow the Chebychev ones, at slot 17 + n_cheb + k. With six coefficients,
    // pattern 1 uses slot 24, the first one after 18 to 23.
    for (int k = 1; k <= m.n_bgr_patt && k <= Max_Background_Patterns; ++k)
      w.out << " BgrPatt    " << quellix::strings::Pad_Right(m.bgr_file[k], 20)
            << Write_Format("(g18.5,f10.2)", m.bgr_scale[k], Code(17 + m.n_cheb + k)) << "    "
            << std::string(quellix::strings::Trim_Right(m.hkl_file[k])) << '\n';
  }
}
}  // namespace

// Returns false when a section cannot be written or the stream has failed. After false the stream
// may hold the first sections of a file, so the caller must not take it for a complete one.
bool Write_Flts_File(const Layer_Stack_Model& m, std::ostream& out) {
  // Comes first because the sections read their codes from Codes while they write.
  Compose_Faults_Codes();
  Writer w{out};
  w.Line("TITLE");
  w.Line(quellix::strings::Pad_Right(m.title, Control_Line_Length));
  w.Line("  ");
  if (!Write_Instrumental(m, w)) return false;
  Write_Structural(m, w);
  Write_Layers(m, w);
  Write_Stacking(m, w);
  Write_Transitions(m, w);
  if (!Write_Calculation(m, w)) return false;
  // A simulation has no observed data to describe, so its file ends with the calculation section.
  if (Run.calc_type == 3 || Run.calc_type == 4) Write_Experimental(m, w);
  // A failed stream stays failed, so this one test covers the writes of all sections. Text still
  // in the buffer is not covered; that shows when the caller closes the file.
  return static_cast<bool>(out);
}

}  // namespace stavel
