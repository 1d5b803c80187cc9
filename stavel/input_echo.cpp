// Input echo.
#include "input_echo.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "calculation_section.h"
#include "engine_routines.h"
#include "engine_state.h"
#include "experimental_section.h"
#include "layer_stack_model.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"

namespace stavel {

namespace {
using quellix::system::Write_Format;

// Composition of unique layer k by atom type (occupancies, doubled for a centrosymmetric layer).
quellix::Slot_Vector<double> Composition(int k, int types) {
  // Slots are numbered by atom type from 1. A type the layer does not hold keeps its 0.0, so
  // vectors of the same length from different layers can be added slot by slot.
  quellix::Slot_Vector<double> c(types, 0.0);
  for (int j = 1; j <= Eng.layer_atom_count[k]; ++j) {
    const int t = Eng.atom_type_of[k][j];
    // A type number outside 1..types is passed over, since it would index outside the vector. Two
    // atoms of type 1 with occupancies 0.5 and 0.25 give c[1] = 0.75.
    if (t >= 1 && t <= types) c[t] += Eng.atom_occ[k][j];
  }
  // The atom list of such a layer stands for half its content, the inversion partners being
  // implied. Calc_Layer_Form_Factors doubles the same layers, so echo and intensity agree; 0.75
  // listed becomes 1.5.
  if (Eng.layer_sym_code[k] == Centrosym)
    for (double& v : c) v *= 2.0;
  return c;
}
}  // namespace

// Works from the global Eng, Model, Run and Experimental and assigns to none of them. Values must
// be final before the call: layer_prob is printed for every stacking kind (GET_G fills it) and
// stack_sequence for a sequence that is not recursive.
void DUMP(std::string_view input_file, std::ostream& out) {
  auto line = [&](const std::string& s) { out << s << '\n'; };
  const std::string rule = " ---------------------------------------------------------------------";
  // With positions_scaled set, coordinates are held multiplied by two pi, ready for the phase z *
  // l of the form factors. This factor turns them back into cell fractions: a stored 3.14159 is
  // echoed as 0.5.
  const double unit = Eng.positions_scaled ? 1.0 / Eng.two_pi : 1.0;
  line("");
  line(rule);
  line(" Writing input data parameter read in file " +
       std::string(quellix::strings::Trim_Right(std::string(input_file))));
  line(rule);
  line("");
  line("TITLE:");
  line(Model.title);
  line(Write_Format("(1x,a40,i4)", "Number of layers = ", Eng.n_layers));
  line(Write_Format("(1x,a40,i4)", "Number of unique layers = ", Eng.n_fundamental));
  line(Write_Format("(1x,a40,i4)", "Number of different atom types = ", Eng.n_atom_types));
  // The angle is held in radians and converted to degrees for the listing.
  line(Write_Format("(a,3f12.6,f12.2)", " cell_a,      cell_b,      cell_c,      cell_gamma ", Eng.cell_a, Eng.cell_b,
                    Eng.cell_c, Eng.cell_gamma * Eng.rad2deg));
  // The infinite width is the one statement that goes to the screen as well as to the listing. A
  // finite diameter_a of 10000 or more matches neither branch, and no width is printed.
  if (!Eng.finite_lateral) {
    Screen_Line(" => Layers are to be treated as having infinite lateral width.");
    line(" Layers are to be treated as having infinite lateral width.");
  } else if (Eng.diameter_a < 10000) {
    line(Write_Format("(1x,3a,f9.2,a)", "layer characteristic ", "width along a", " = ", Eng.diameter_a, " Angstroms"));
    if (Eng.diameter_b < 10000)
      line(Write_Format("(1x,3a,f9.2,a)", "layer characteristic ", "width along b", " = ", Eng.diameter_b,
                        " Angstroms"));
  }
  // ELECTRON is the fallback: a code that is neither X_Ray nor Neutron is echoed under that name.
  const char* radiation = Eng.radiation_code == X_Ray     ? "X-RAY"
                          : Eng.radiation_code == Neutron ? "NEUTRON"
                                                          : "ELECTRON";
  line(std::string(quellix::strings::Trim_Right(" radiation type = " + quellix::strings::Pad_Right(radiation, 80))));
  line(Write_Format("(a,3g12.5)", " Wavelength lambda = ", Eng.lambda, Eng.lambda2, Eng.ratio_lambda2));
  line(" Diffraction point group symmetry specified = " + Eng.symm_label);
  // Codes 4 and 5 name the two pure profiles; every other code is echoed as pseudo-Voigt, and the
  // parameter block below splits the cases the same way.
  const char* broad = Eng.broad_type == 4 ? "GAUSSIAN" : Eng.broad_type == 5 ? "LORENTZIAN" : "PSEUDO-VOIGT";
  line(std::string(quellix::strings::Trim_Right(" Instrumental broadening to be simulated = " +
                                                quellix::strings::Pad_Right(broad, 80))));
  // The pure profiles show three width parameters, the pseudo-Voigt six, so the heading and the
  // format have to change together to keep the columns aligned.
  if (Eng.broad_type == 4 || Eng.broad_type == 5) {
    line(Eng.broad_type == 4 ? " Gaussian parameters:      u,       v,       w"
                             : " Lorentzian parameters:    u,       v,       w");
    line(Write_Format("(21x,3(2x,f7.3))", Eng.pv_u, Eng.pv_v, Eng.pv_w));
  } else {
    line(" Pseudo-Voigt parameters:   u,       v,       w,       x,      Dg,          Dl");
    line(Write_Format("(21x,4(2x,f7.3),2(4x,f9.3))", Eng.pv_u, Eng.pv_v, Eng.pv_w, Eng.pv_x, Eng.pv_dg, Eng.pv_dl));
  }
  line(Eng.trim_origin ? "   Intensity near origin will be ignored" : "   Intensity near origin will be included");
  line("  ");
  for (int i = 1; i <= Eng.n_layers; ++i) {
    line(Write_Format("(a,i4,a,i4)", " LAYER ", i, " is equivalent to fundamental LAYER ", Eng.fundamental_of[i]));
    line(Write_Format("(a,g12.5)", "    Existence probability = ", Eng.layer_prob[i]));
  }
  line("  ");
  int types_all = 0;
  for (int k = 1; k <= Eng.n_fundamental; ++k) {
    int types = 0;
    // This finds the highest type number in the layer, not how many types it holds. A layer with
    // types 1 and 3 gives 3, and type 2 is then listed with 0.00. A layer without atoms gives 0
    // and an empty composition.
    for (int j = 1; j <= Eng.layer_atom_count[k]; ++j) types = std::max(types, Eng.atom_type_of[k][j]);
    types_all = std::max(types_all, types);
    line(Write_Format("(a,i4)", " fundamental LAYER ", k));
    line(std::string(quellix::strings::Trim_Right(
        " symmetry = " +
        quellix::strings::Pad_Right(Eng.layer_sym_code[k] == Centrosym ? "CENTROSYMMETRIC" : "NONE", 80))));
    line(" LAYER composition is:");
    const quellix::Slot_Vector<double> c = Composition(k, types);
    for (int t = 1; t <= types; ++t) line(Write_Format("(23x,a4,a,f7.2)", Eng.atom_type_name[t], ":", c[t]));
    line("  ");
    for (int j = 1; j <= Eng.layer_atom_count[k]; ++j) {
      const int t = Eng.atom_type_of[k][j];
      line("  ");
      // Padding comes before the cut so that the label fills exactly four characters, whether it
      // was shorter or longer.
      line(Write_Format("(a,i3,a,i2,a)", " ATOM number", Eng.atom_no[k][j], " in layer", k,
                        " is '" + quellix::strings::Pad_Right(Eng.atom_label[k][j], 4).substr(0, 4) + "'"));
      line("    x_rel        y_rel        z_rel          DW          Occ");
      line(Write_Format("(1x,5g13.5)", Eng.atom_x[k][j] * unit, Eng.atom_y[k][j] * unit, Eng.atom_z[k][j] * unit,
                        Eng.atom_biso[k][j], Eng.atom_occ[k][j]));
      // The position of the atom is already printed at this point; a type number outside the
      // tables has no scattering data to look up, so the rest is skipped.
      if (t < 1 || t > Max_Atom_Types) continue;
      const auto& a = Eng.xray_coef[t];
      if (Eng.radiation_code == Neutron) {
        line(" Neutron scattering factor data");
        line(Write_Format("(g13.5)", Eng.neutron_length[t]));
      } else {
        line(Eng.radiation_code == X_Ray ? " X-ray scattering factor data Ai, Bi"
                                         : " Electron scattering factor data Ai, Bi and Z");
        // The coefficients alternate Ai and Bi in a[0] to a[7], and a[8] is the constant that
        // Calc_Layer_Form_Factors adds. The row break after five values therefore falls between A3
        // and B3.
        line(Write_Format("(5g13.5)", a[0], a[1], a[2], a[3], a[4]));
        if (Eng.radiation_code == X_Ray) {
          line(Write_Format("(4g13.5)", a[5], a[6], a[7], a[8]));
        } else {
          // The atomic number is shown for electrons because their scattering factor is derived
          // from the X-ray one with Z as an extra input.
          line(Write_Format("(4g13.5,i4)", a[5], a[6], a[7], a[8], static_cast<int>(Eng.atomic_number[t])));
        }
      }
    }
    line("  ");
  }
  // The average rests on the existence probabilities, which describe a recursive stacking; a given
  // or drawn sequence gets no such table.
  if (Eng.recursive) {
    // Each unique layer weighs the summed existence probabilities of the layer types that use it.
    quellix::Slot_Vector<double> c(types_all, 0.0);
    for (int k = 1; k <= Eng.n_fundamental; ++k) {
      double weight = 0.0;
      for (int i = 1; i <= Eng.n_layers; ++i)
        if (Eng.fundamental_of[i] == k) weight += Eng.layer_prob[i];
      // Asking for types_all slots rather than the layer's own highest type gives every vector the
      // same length, so the sum below can run over all types.
      const quellix::Slot_Vector<double> ck = Composition(k, types_all);
      for (int t = 1; t <= types_all; ++t) c[t] += weight * ck[t];
    }
    // The totals are scaled to fractions that add up to one: totals of 1.0 and 3.0 print as 0.2500
    // and 0.7500. Should nothing be present, the test on sum avoids a division by zero and prints
    // zeros.
    double sum = 0.0;
    for (int t = 1; t <= types_all; ++t) sum += c[t];
    line("  ");
    line(" Average crystal composition is:");
    for (int t = 1; t <= types_all; ++t)
      line(Write_Format("(23x,a4,a,f7.4)", Eng.atom_type_name[t], ":", sum > 0 ? c[t] / sum : 0.0));
    line("  ");
  }
  line("  ");
  line(" STACKING");
  // The floating layer count is bounded before it is rounded, so that a huge value cannot overflow
  // the int.
  const int count = static_cast<int>(Nint(std::clamp<double>(Eng.l_cnt, -1.0, 1.0e7)));
  if (Eng.recursive) {
    line(" Stacking is to be treated RECURSIVELY by STAVEL.");
    if (Eng.infinite_stack) {
      line(" Number of layers along the fault direction is INFINITE");
    } else {
      line(Write_Format("(1x,a,i5,a)", "There are ", count, " layers along the fault direction"));
    }
  } else {
    // random_stack is tested first and wins if both flags are set; with neither set the sequence
    // counts as the user's own.
    line(Model.random_stack       ? " Sequencing is defined RANDOMLY by STAVEL."
         : Model.semirandom_stack ? " Sequencing is defined SEMIRANDOMLY by STAVEL."
                                  : " Sequencing is defined EXPLICITLY by the user.");
    line(Write_Format("(a,i4,a)", " Sequence for ", count, " layers is:"));
    // The heading above shows count as it is, while the rows stop at the capacity of
    // stack_sequence; a negative count prints no rows.
    const int n = std::clamp(count, 0, Max_Sequence);
    // Rows hold up to 25 layers. For n = 60 they start at 1, 26 and 51, and the last one has 10
    // entries.
    for (int p = 1; p <= n; p += 25) {
      std::vector<int> row;
      for (int q = p; q < p + 25 && q <= n; ++q) row.push_back(Eng.stack_sequence[q]);
      line(Write_Format("(1x,25i3)", row));
    }
  }
  line("  ");
  line("  ");
  line(" TRANSITIONS");
  line(" Layer stacking probabilities and stacking vectors.");
  line("   i  j |   alpha_ij      Rx_ij        Ry_ij        Rz_ij");
  line("   -----|-------------------------------------------------");
  // The tables are stored with the following layer as first subscript: alpha_ij[j][i] is the
  // probability that j comes after i. Printed rows are therefore grouped by the layer i that is
  // left, and the alpha column of one group holds the choices open after i.
  for (int i = 1; i <= Eng.n_layers; ++i) {
    line("        |");
    for (int j = 1; j <= Eng.n_layers; ++j)
      line(Write_Format("(1x,2i3,a,4(1x,g12.5))", i, j, " |", Eng.alpha_ij[j][i], Eng.Rx[j][i], Eng.Ry[j][i],
                        Eng.Rz[j][i]));
  }
  line("  ");
  line(" Anisotropic Layer stacking 'UNCERTAINTY' FACTORS.");
  line("   i  j |     C11      C22      C33      C12      C13      C23");
  line("   -----|-------------------------------------------------------");
  // Same grouping and subscript order as the table above, so the two can be read side by side.
  for (int i = 1; i <= Eng.n_layers; ++i) {
    line("        |");
    for (int j = 1; j <= Eng.n_layers; ++j)
      line(Write_Format("(1x,2i3,a,6(1x,f8.3))", i, j, " |", Eng.FW11[j][i], Eng.FW22[j][i], Eng.FW33[j][i],
                        Eng.FW12[j][i], Eng.FW13[j][i], Eng.FW23[j][i]));
  }
  line("  ");
  line("  ");
  line(" CALCULATION  ");
  // Kinds 0, 3 and 4 have a block here; with another value the heading stands alone. The same
  // holds for a sim_type other than 3 or 4 within a simulation.
  if (Run.calc_type == 0) {
    line(" SIMULATION");
    if (Run.sim_type == 3) {
      line(" ! Range of powder pattern:th2_min, th2_max, d_theta;   Scale_Factor and Background Level");
      line(Write_Format("(a,3f10.4,a,g14.5,a,f10.4)", "POWDER", Run.th2_min_deg, Run.th2_max_deg, Run.d_theta_deg,
                        "    ScaleF ", Model.ScaleF, "   Bckg_Level ", Model.Bckg_Level));
    } else if (Run.sim_type == 4) {
      line(" !Selected Area Diffraction Pattern:: i_plane, l_upper, loglin, brightness");
      line(Write_Format("(a,i7,f11.4,i7,f10.4)", "SADP", Run.i_plane, Run.l_upper, Run.loglin, Run.brightness));
    }
  } else if (Run.calc_type == 3) {
    line(" LOCAL_OPTIMIZER   " + quellix::strings::Pad_Right(Run.opt_method, 20));
    line(Write_Format("(a,i4)", " MXFUN  ", Run.mxfun));
    line(Write_Format("(a,f10.4)", " EPS  ", Run.eps));
    line(Write_Format("(a,i2)", " IOUT  ", Run.iout));
    line(Write_Format("(a,f10.7)", " ACC  ", Run.acc));
  } else if (Run.calc_type == 4) {
    line(" LMA");
    line(Write_Format("(a,i4)", " CORRMAX    ", Run.corrmax));
    line(Write_Format("(a,i4)", " MAXFUN     ", Run.maxfun));
    line(Write_Format("(a,f10.4)", " TOL     ", Run.tol));
    line(Write_Format("(a,i2)", " Nprint     ", Run.nprint));
  }
  line("  ");
  line("  ");
  // A fit names the observed data it is compared with.
  if (Run.calc_type == 3 || Run.calc_type == 4) {
    line("  ");
    line(" EXPERIMENTAL");
    line(" FILE  " + quellix::strings::Pad_Right(Experimental.data_file, 20));
    // The count line appears only when there are regions, followed by one line with the low and
    // high limit of each.
    if (Experimental.n_excl > 0) {
      line(Write_Format("(a,i2)", " EXCLUDED_REGIONS  ", Experimental.n_excl));
      for (int r = 1; r <= Experimental.n_excl; ++r)
        line(Write_Format("(2f10.4)", Experimental.excl_low[r], Experimental.excl_high[r]));
    }
    line(" FFORMAT  " + quellix::strings::Pad_Right(Experimental.data_format, 20));
  }
}

}  // namespace stavel
