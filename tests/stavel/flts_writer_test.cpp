// The control-file writer read back by the reader: every section and stacking kind gives back the
// same model, values and codes, and a file written from a file read back is the same text.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "calculation_section.h"
#include "control_file.h"
#include "control_reader.h"
#include "engine_fixture.h"
#include "experimental_section.h"
#include "flts_writer.h"
#include "layer_stack_model.h"
#include "process_fixture.h"

using namespace stavel;

namespace {
// Five significant digits make 1/3 and its written form 0.333333 the same text, 0.33333.
// Magnitudes below 5e-7 become 0, which also removes the sign of a negative zero; a difference
// between two values that small doesn't show here.
std::string Num(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.5g", std::fabs(v) < 5e-7 ? 0.0 : v);
  return b;
}

// What the reader leaves of a control file, as text lines to compare.
std::vector<std::string> Snapshot() {
  // Entries are matched by position, and many names repeat ("fw", "tc"), so the order of the adds
  // is what identifies an item. The loops take their bounds from the state just read, so a wrong
  // count changes the number of lines as well as the count's own entry.
  std::vector<std::string> s;
  auto add = [&](const std::string& name, double v) { s.push_back(name + "=" + Num(v)); };
  auto text = [&](const std::string& name, const std::string& v) {
    // Trailing blanks are dropped so that a name padded to a fixed width equals the same name
    // without padding. Leading blanks still count as a difference.
    std::string t = v;
    while (!t.empty() && t.back() == ' ') t.pop_back();
    s.push_back(name + "=" + t);
  };
  const Layer_Stack_Model& m = Model;
  text("title", m.title);
  add("rad", m.radiation_code), add("l1", m.lambda1), add("l2", m.lambda2), add("ratio", m.ratio);
  add("broad", m.broad_type), add("U", m.U), add("V", m.V), add("W", m.W), add("x", m.x), add("Dg", m.Dg),
      add("Dl", m.Dl);
  add("zero", m.zero_shift), add("sycos", m.sycos), add("sysin", m.sysin), add("trim", m.skip_origin);
  add("a", m.cell_a), add("b", m.cell_b), add("c", m.cell_c), add("g", m.cell_gamma), add("tol", m.tolerance);
  add("symm", m.symm_code), add("nl", m.n_layers), add("fin", m.finite_lateral), add("da", m.diameter_a),
      add("db", m.diameter_b);
  add("nu", m.n_unique_layers), add("lcnt", m.l_cnt), add("inf", m.infinite_stack), add("rec", m.recursive_stack);
  add("expl", m.explicit_seq), add("rnd", m.random_stack), add("semi", m.semirandom_stack),
      add("spec", m.specific_stack);
  for (int k = 1; k <= 4; ++k) add("seq_last", m.seq_last[k]);
  // The sequence is compared for explicit stacking alone, and the cap at Model_Max_Sequence keeps
  // the index inside the table when l_cnt is larger than the stored sequence.
  for (int k = 1; k <= static_cast<int>(m.l_cnt) && m.explicit_seq && k <= Model_Max_Sequence; ++k)
    add("sq", m.stack_sequence[k]);
  for (int j = 1; j <= m.n_layers; ++j)
    add("uniq", m.l_unique[j]), add("eq", m.l_equal_to[j]), add("fund", m.fundamental_of[j]);
  // Atoms belong to unique layers, not to all layers: with "LAYER 2 = 1" there are two layers but
  // one set of atoms. The l_equal_to entries above cover the link between them.
  for (int l = 1; l <= m.n_unique_layers; ++l) {
    add("sym", m.layer_sym_code[l]);
    for (int a = 1; a <= m.layer_atom_count[l]; ++a) {
      text("lab", m.atom_label[l][a]);
      add("no", m.atom_no[l][a]), add("ax", m.atom_x[l][a]), add("ay", m.atom_y[l][a]), add("az", m.atom_z[l][a]);
      add("ab", m.atom_biso[l][a]), add("ao", m.atom_occ[l][a]);
      // Five codes for each atom, as many as the numbers on the line under ATOM. Code and
      // multiplier are compared separately, so two parameters tied with opposite signs must come
      // back tied the same way.
      for (int v = 1; v <= 5; ++v) add("ac", Codes.atom_code[v][l][a]), add("am", Codes.atom_mult[v][l][a]);
    }
  }
  // All n_layers by n_layers pairs are visited, not just the unique layers, because equal layers
  // still have their own transitions: three layers give nine.
  for (int i = 1; i <= m.n_layers; ++i)
    for (int j = 1; j <= m.n_layers; ++j) {
      add("alpha", m.alpha_ij[j][i]), add("rx", m.Rx[j][i]), add("ry", m.Ry[j][i]), add("rz", m.Rz[j][i]);
      add("fw", m.FW11[j][i]), add("fw", m.FW22[j][i]), add("fw", m.FW33[j][i]);
      add("fw", m.FW12[j][i]), add("fw", m.FW13[j][i]), add("fw", m.FW23[j][i]);
      // Ten codes for each transition: four as on the line under LT and six as on the line under
      // FW.
      for (int v = 1; v <= 10; ++v) add("tc", Codes.trans_code[v][j][i]), add("tm", Codes.trans_mult[v][j][i]);
    }
  add("nglob", Codes.n_glob), add("npar", Codes.n_par);
  for (int g = 1; g <= Codes.n_glob; ++g)
    add("gc", Codes.glb_code[g]), add("gm", Codes.glb_mult[g]), add("gv", Codes.glb_val[g]);
  add("calc", Run.calc_type), add("sim", Run.sim_type), add("t0", Run.th2_min_deg), add("t1", Run.th2_max_deg);
  add("dt", Run.d_theta_deg), add("np", Run.n_points), add("scale", m.ScaleF), add("bck", m.Bckg_Level);
  add("ns", Run.n_streaks), add("quad", Run.adapt_quad);
  for (int k = 1; k <= Run.n_streaks; ++k) add("h", Run.h_streak[k]), add("k", Run.k_streak[k]);
  // The l range is compared only for calc_type 0 with sim_type 1; in the other modes a change in
  // these three values would not show in the snapshot.
  if (Run.calc_type == 0 && Run.sim_type == 1)
    add("l0", Run.l0_streak[1]), add("l1", Run.l1_streak[1]), add("dl", Run.dl_streak[1]);
  add("plane", Run.i_plane), add("lup", Run.l_upper), add("loglin", Run.loglin), add("bright", Run.brightness);
  add("corr", Run.corrmax), add("maxfun", Run.maxfun), add("rtol", Run.tol), add("nprint", Run.nprint);
  text("opt", Run.opt_method), add("mxfun", Run.mxfun), add("eps", Run.eps), add("iout", Run.iout), add("acc", Run.acc);
  add("replace", Run.replace_files), add("unbr", Run.unbroaden);
  text("file", Experimental.data_file), text("fmt", Experimental.data_format), add("nexcl", Experimental.n_excl);
  for (int k = 1; k <= Experimental.n_excl; ++k)
    add("lo", Experimental.excl_low[k]), add("hi", Experimental.excl_high[k]);
  add("xs", Experimental.exp_streak);
  for (int k = 1; k <= Experimental.streak_file.Last(); ++k) text("sf", Experimental.streak_file[k]);
  add("binter", m.bgr_inter), text("bfile", Experimental.bgr_inter_file), add("bcheb", m.bgr_cheb),
      add("ncheb", m.n_cheb);
  for (int k = 1; k <= m.n_cheb; ++k) add("cheb", m.cheb_coeff[k]);
  add("bpatt", m.bgr_patt), add("nbp", m.n_bgr_patt);
  for (int k = 1; k <= m.n_bgr_patt; ++k)
    text("bp", m.bgr_file[k]), text("hkl", m.hkl_file[k]), add("bs", m.bgr_scale[k]);
  add("calcav", Average.calc_aver_cell), add("nav", Average.n_aver_seq);
  // One entry past the count is compared too, so the first entry is looked at even when n_aver_seq
  // is 0.
  for (int k = 1; k <= Average.n_aver_seq + 1; ++k) add("avs", Average.aver_seq[k]);
  add("avgiven", Average.aver_cell_given);
  // These two arrays count from 0, unlike the 1-based tables around them.
  for (int k = 0; k < 3; ++k) add("avp", Average.aver_cell_par[k]), add("ava", Average.aver_cell_ang[k]);
  add("spg", Average.aver_spg_given), text("spgs", Average.aver_spg_symbol), add("orx", Average.orx_seq);
  for (int k = 1; k <= Average.n_orx_cmd; ++k) text("cmd", Average.orx_cmd[k]);
  for (int k = 1; k <= 10; ++k) add("table", m.table_given[k]);
  add("nocc", m.n_occ);
  for (int c = 1; c <= m.n_occ; ++c)
    text("occ", m.occ_name[c]), add("ocode", m.occ_code[c]), add("omult", m.occ_mult[c]);
  return s;
}

// Model, Run, Codes and the other state are globals, so the reset comes first: without it, a value
// that the writer left out could survive from the previous read and hide the loss. The engine is
// filled from the model only after a successful read; on failure the callers print
// Reader.err_flts_mess.
bool Read(const std::filesystem::path& p) {
  Reset_Engine();
  Set_Engine_Constants();
  const bool ok = Read_Control_File(p.string());
  if (ok) Model_To_Engine();
  return ok;
}

// Writes whatever the global Model holds at the moment, so a successful Read has to come first.
// EXPECT is used because the ASSERT macros return without a value and can't stand in a function
// that returns a string.
std::string Write(const std::filesystem::path& p) {
  {
    // The inner block closes the stream, which flushes it, before the file is read back below.
    std::ofstream out(p);
    EXPECT_TRUE(Write_Flts_File(Model, out));
  }
  return stavel_test::Read_File(p);
}

// Everything before the LAYER sections, with %KEY% marks that Fill replaces. A value may span
// several lines: PROFILE brings its own code line and can put an ABERRATIONS line in front, while
// an empty AVERAGE leaves a blank line.
const char* const Head = R"(TITLE
  %TITLE%
INSTRUMENTAL
RADIATION  %RADIATION%
WAVELENGTH  %WAVE%
%PROFILE%
STRUCTURAL
CELL  2.5 2.6 2.0412 118.5
   %CELLCODES%
SYMM  %SYMM%
NLAYERS %NL%
%WIDTH%
%AVERAGE%
)";

std::string Fill(std::string text, const std::vector<std::pair<std::string, std::string>>& keys) {
  for (const auto& [k, v] : keys) {
    const std::string key = "%" + k + "%";
    // The search restarts from the beginning after each replacement, so repeated marks are all
    // filled. A value must not contain its own mark, or the loop would not end. A mark with no key
    // in the list stays in the text.
    for (std::size_t at; (at = text.find(key)) != std::string::npos;) text.replace(at, key.size(), v);
  }
  return text;
}
}  // namespace

// Each case goes round once: read the original, take a snapshot, write, read the result, take a
// second snapshot and compare. A second write must then repeat the first text exactly.
TEST(StavelFltsWriter, WrittenControlFilesReadBackToTheSameModel) {
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> keys;
    std::string rest;  // from the LAYER sections on
  };
  const std::string two_layers = R"(LAYER 1
LSYM  CENTROSYMMETRIC
ATOM  NI 1  0.0 0.0 0.0  0.4 1.0
   0 0 0 0 0
LAYER 2 = 1
)";
  // Codes 31 and -31 tie the x and y of one atom to the same parameter with multipliers 1 and -1,
  // so the writer has to keep both the number and the sign. Coordinates are given as fractions,
  // negatives and decimals.
  const std::string three_layers = R"(LAYER 1
LSYM  NONE
ATOM  C1 1  1/3 2/3 0.0  0.5 1.0
   0 0 0 21 0
ATOM  O2 2  -0.1 0.25 0.125  0.7 0.5
   31 -31 0 0 11
LAYER 2
LSYM  CENTROSYMMETRIC
ATOM  FE 1  0.0 0.0 0.0  0.3 1.0
   0 0 0 1.0 0
LAYER 3 = 1
)";
  // Nine transitions in groups of three whose probabilities sum to 1, such as 0.2 + 0.3 + 0.5.
  // Codes 41 and -41 move two probabilities of the first group in opposite directions, which keeps
  // their sum. The TABLE ALPHA and TABLE A blocks that follow in the refinement case repeat these
  // same numbers, so the two forms agree.
  const std::string three_transitions = R"(TRANSITIONS
LT  1/3  1/3 2/3 1
   41 0 0 0
FW  0.01 0.02 0.0 0.0 0.0 0.0
   0 0 0 0 0 0
LT  1/3  2/3 1/3 1
   -41 0 0 51
LT  1/3  0 0 1
   0 0 0 0
LT  0.5  0 0 1
   0 0 0 0
LT  0.5  0 0.5 1
   0 0 0 0
LT  0  0 0 1
   0 0 0 0
LT  0.2  0 0 1
   0 0 0 0
LT  0.3  0 0 1
   0 0 0 0
LT  0.5  0 0 1
   0 0 0 0
)";
  // Together the cases cover recursive stacking, infinite and finite, and explicit stacking, given
  // as specific, semi-random and random, along with powder, streak and selected-area simulation
  // and both optimisers. The first three have zero codes throughout; the last two carry refined
  // parameters and an EXPERIMENTAL section.
  const std::vector<Case> cases = {
      {"recursive infinite powder",
       {{"TITLE", "Close-packed layers"},
        {"RADIATION", "NEUTRON"},
        {"WAVE", "1.5406"},
        {"PROFILE", "PSEUDO-VOIGT  0.02 -0.01 0.01 0.0 10000 10000 TRIM\n   0 0 0 0 0 0"},
        {"CELLCODES", "0 0 0 0"},
        {"SYMM", "UNKNOWN"},
        {"NL", "2"},
        {"WIDTH", "LWIDTH  INFINITE"},
        {"AVERAGE", ""}},
       two_layers +
           "STACKING\nRECURSIVE\nINFINITE\nTRANSITIONS\nLT  0.9  1/3 2/3 1\n   0 0 0 0\nLT  0.1  2/3 1/3 1\n   0 0 0 0\n"
           "LT  1.0  1/3 2/3 1\n   0 0 0 0\nLT  0.0  0 0 1\n   0 0 0 0\nCALCULATION\nSIMULATION\n"
           "POWDER  20 100 0.02  BCKG_LEVEL 10 SCALEF 1000\nREPLACE_FILES\n"},
      {"specific sequence streak",
       {{"TITLE", "Sixty layers along a streak"},
        {"RADIATION", "X-RAY"},
        {"WAVE", "1.5406 1.5444 0.5"},
        {"PROFILE", "GAUSSIAN  0.02 -0.01 0.01 0.001 3000 TRIM\n   0 0 0 0 0"},
        {"CELLCODES", "0 0 0 0"},
        {"SYMM", "-3M 2"},
        {"NL", "2"},
        {"WIDTH", "LWIDTH  500 600\n  0 0"},
        {"AVERAGE", ""}},
       two_layers + "STACKING\nEXPLICIT\nSPECIFIC\n" +
           [] {
             std::string s;
             // Gives 1 1 2 repeated to 60 layers, broken into lines of 20, so the sequence has to
             // be gathered over several lines and written out again without losing a layer.
             for (int i = 1; i <= 60; ++i) s += (i % 3 == 0 ? "2 " : "1 ") + std::string(i % 20 == 0 ? "\n" : "");
             return s;
           }() +
           "\nTRANSITIONS\nLT  0.9  1/3 2/3 1\n   0 0 0 0\nLT  0.1  2/3 1/3 1\n   0 0 0 0\n"
           "LT  1.0  1/3 2/3 1\n   0 0 0 0\nLT  0.0  0 0 1\n   0 0 0 0\nCALCULATION\nSIMULATION\nSTREAK 1 1 0 0.0 5.0 0.01\nUNBROADEN\n"},
      {"semi-random selected area",
       {{"TITLE", "Semi-random stacking"},
        {"RADIATION", "ELECTRON"},
        {"WAVE", "0.0251"},
        {"PROFILE", "LORENTZIAN  0.02 -0.01 0.01 0.0 2000\n   0 0 0 0 0"},
        {"CELLCODES", "0 0 0 0"},
        {"SYMM", "UNKNOWN"},
        {"NL", "2"},
        {"WIDTH", "LWIDTH  INFINITE"},
        {"AVERAGE", ""}},
       two_layers + "STACKING\nEXPLICIT\nSEMIRANDOM 30\nSEQ 1 4 1 2\nTRANSITIONS\nLT  0.9  1/3 2/3 1\n   0 0 0 0\n"
                    "LT  0.1  2/3 1/3 1\n   0 0 0 0\nLT  1.0  1/3 2/3 1\n   0 0 0 0\nLT  0.0  0 0 1\n   0 0 0 0\n"
                    "CALCULATION\nSIMULATION\nSADP 2 5.0 1 0.5\n"},
      {"random stacking refinement with every background",
       {{"TITLE", "A refinement with all its parts"},
        {"RADIATION", "X-RAY"},
        {"WAVE", "1.5406"},
        {"PROFILE",
         "ABERRATIONS 0.01 0.02 -0.03\n  61 71 0\nPSEUDO-VOIGT  0.02 -0.01 0.01 0.2 1000 2000\n   81 -81 0 91 0 0"},
        {"CELLCODES", "101 101 0 0"},
        {"SYMM", "-1 0.5"},
        {"NL", "3"},
        {"WIDTH", "LWIDTH  500 600\n  111 0"},
        {"AVERAGE",
         "SPGR  P 63/m m c\nAVERCELL 2.5 2.5 4.08 90 90 120\nCALCAVERCELL 2\n1 2\nORX_CMD BOX -0.1 1.1 -0.1 1.1 -0.1 1.1\n"
         "ORX_CMD CONN NI NI 0.0 2.6\nORX_CMD SEQ 1 3\n"}},
       three_layers + "STACKING\nEXPLICIT\nRANDOM 200\n" + three_transitions +
           "TABLE ALPHA\n1/3 1/3 1/3\n0.5 0.5 0\n0.2 0.3 0.5\nTABLE A\n1/3 2/3 0\n0 0 0\n0 0 0\n"
           "CALCULATION\nLMA\nCORRMAX 30\nMAXFUN 200\nTOL 0.0001\nNPRINT 2\nREPLACE_FILES\nEXPERIMENTAL\nFILE obs.dat 1000 121\n"
           "FFORMAT XYSIGMA\nEXCLUDED_REGIONS 2\n10 12\n50.5 51.25\nBGRINTER Bg_File.bgr\nBGRCHEB 3\n10 2.5 -1\n131 0 1\n"
           "BGRNUM 2\nBGRPATT other.pat 0.5 141 other.hkl\nBGRPATT third.pat 0.25 0\n"},
      {"finite recursive crystal with streaks and the local optimiser",
       {{"TITLE", "Finite crystal"},
        {"RADIATION", "NEUTRON"},
        {"WAVE", "2.0"},
        {"PROFILE", "PSEUDO-VOIGT  0.02 -0.01 0.01 0.0 10000 10000\n   0 0 0 0 0 0"},
        {"CELLCODES", "0 0 0 0"},
        {"SYMM", "UNKNOWN"},
        {"NL", "2"},
        {"WIDTH", "LWIDTH  INFINITE"},
        {"AVERAGE", ""}},
       two_layers +
           "STACKING\nRECURSIVE\n1000\n  11\nTRANSITIONS\nLT  0.9  1/3 2/3 1\n   -21 0 0 0\nLT  0.1  2/3 1/3 1\n   21 0 0 0\n"
           "LT  1.0  1/3 2/3 1\n   0 0 0 0\nLT  0.0  0 0 1\n   0 0 0 0\nCALCULATION\nLOCAL_OPTIMIZER SIMPLEX\nMXFUN 100\n"
           "EPS 0.1\nIOUT 1\nACC 0.001\nEXPERIMENTAL\nEXPSTREAK 2 1.5 31\nstreak_1_0.dat 1 0\nstreak_2_1.dat 2 1\n"
           "FFORMAT FREE\n"},
  };
  stavel_test::Screen_Capture screen;
  // Each test uses a folder name of its own, so the files of one can't be picked up by another.
  const auto dir = stavel_test::Fresh_Folder("writer");
  for (const auto& c : cases) {
    const auto original = dir / "original.flts";
    // The unnamed stream is destroyed at the end of this statement, so the file is complete on
    // disk before Read opens it.
    std::ofstream(original) << Fill(Head, c.keys) << c.rest;
    ASSERT_TRUE(Read(original)) << c.name << "\n" << Reader.err_flts_mess << "\n" << screen.All();
    // Has to be taken before the next Read, which resets the globals it is copied from.
    const std::vector<std::string> first = Snapshot();
    const std::string written = Write(dir / "written.flts");
    ASSERT_TRUE(Read(dir / "written.flts")) << c.name << "\n"
                                            << Reader.err_flts_mess << "\n"
                                            << written << screen.All();
    const std::vector<std::string> second = Snapshot();
    // Equal sizes are required before the loop below may index both lists with the same k.
    ASSERT_EQ(first.size(), second.size()) << c.name << "\n" << written;
    for (std::size_t k = 0; k < first.size(); ++k)
      EXPECT_EQ(first[k], second[k]) << c.name << " item " << k << "\n" << written;
    // Model now comes from written.flts, so equal text means that writing has settled: digits that
    // drift on each pass would show here even where the five digits of the snapshot hide them.
    EXPECT_EQ(Write(dir / "again.flts"), written) << c.name;
  }
}

// Looks at the written text itself, which a round trip alone does not check: the column layout, a
// code put together again from parameter number and multiplier, and a probability table of thirds.
TEST(StavelFltsWriter, CodesAreComposedBackAndTablesKeepTheirDigits) {
  stavel_test::Screen_Capture screen;
  const auto dir = stavel_test::Fresh_Folder("writer_codes");
  std::ofstream(dir / "t.flts") << R"(TITLE
 t
INSTRUMENTAL
RADIATION  X-RAY
WAVELENGTH  1.5406
GAUSSIAN  0.02 -0.01 0.01 0.0 3000 TRIM
   0 0 0 0 0
STRUCTURAL
CELL  2.5 2.5 2.0412 120
   0 0 0 0
SYMM  UNKNOWN
NLAYERS 3
LWIDTH  INFINITE
LAYER 1
LSYM  NONE
ATOM  NI 1  0.0 0.0 0.0  0.4 1.0
   0 0 0 -31 0
LAYER 2 = 1
LAYER 3 = 1
STACKING
RECURSIVE
INFINITE
TRANSITIONS
TABLE ALPHA
1/3 1/3 1/3
1/3 1/3 1/3
1/3 1/3 1/3
CALCULATION
SIMULATION
POWDER  20 100 0.02  BCKG_LEVEL 10 SCALEF 1000
)";
  ASSERT_TRUE(Read(dir / "t.flts")) << Reader.err_flts_mess << screen.All();
  const std::string text = Write(dir / "w.flts");
  // The match is on the whole line, blanks included, so changing a field width or a number of
  // decimals in the writer breaks it.
  EXPECT_NE(text.find("    Gaussian        0.020000   -0.010000    0.010000    0.000000    3000.00 TRIM\n"),
            std::string::npos)
      << text;
  // The Biso code of parameter 1 with multiplier -1 (numbered 1 after the gaps are closed).
  EXPECT_NE(text.find("\n                         0.00      0.00      0.00    -11.00      0.00\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("    0.333333    0.333333    0.333333\n"), std::string::npos) << text;
  // Read back, the three thirds still pass the probability sums.
  ASSERT_TRUE(Read(dir / "w.flts")) << Reader.err_flts_mess << screen.All();
  // A third written as 0.333333 is off by about 3.3e-7, inside this tolerance; three of them sum
  // to 0.999999, and the read above has to accept that.
  EXPECT_NEAR(Model.alpha_ij[2][1], 1.0 / 3.0, 1e-6);
}

// Covers what the five-digit snapshot can't: an ACC of 0.00000002 is printed there as 0, so losing
// it would go unnoticed. Here the numbers are compared directly with those in the input.
TEST(StavelFltsWriter, ValuesWithMoreDecimalsThanTheirFieldsReadBackAsGiven) {
  struct Value {
    const char* name;
    // A plain function pointer that looks up the global when called, so the same entry serves
    // after the first read and again after the second.
    double (*read)();
    double given;
  };
  struct Case {
    const char* name;
    std::string wave, cell, calculation;
    std::vector<Value> values;
  };
  // Ends with the CALCULATION heading, so the calculation text of each case starts directly with
  // its mode.
  const std::string layers_and_stacking = R"(LAYER 1
LSYM  CENTROSYMMETRIC
ATOM  NI 1  0.0 0.0 0.0  0.4 1.0
   0 0 0 0 0
LAYER 2 = 1
STACKING
RECURSIVE
INFINITE
TRANSITIONS
LT  0.9  1/3 2/3 1
   0 0 0 0
LT  0.1  2/3 1/3 1
   0 0 0 0
LT  1.0  1/3 2/3 1
   0 0 0 0
LT  0.0  0 0 1
   0 0 0 0
CALCULATION
)";
  // The point counts include both ends: (30 - 20) / 0.00125 + 1 = 8001 and 0.5 / 0.00005 + 1 =
  // 10001, so a rounded step would show in them too. The cell angle is held in radians and turned
  // back to degrees. Run is written stavel::Run because inside a test body the plain name finds
  // the Run member of testing::Test.
  const std::vector<Case> cases = {
      {"a powder step below the last decimal, a fine range and wavelengths",
       "1.540560 1.544390 0.5",
       "2.5 2.6 2.0412 119.987",
       "SIMULATION\nPOWDER  20.00005 20.5 0.00004  BCKG_LEVEL 0.00025 SCALEF 1000\n",
       {{"lambda1", [] { return static_cast<double>(Model.lambda1); }, 1.540560},
        {"lambda2", [] { return static_cast<double>(Model.lambda2); }, 1.544390},
        {"gamma", [] { return static_cast<double>(Model.cell_gamma) * 180.0 / 3.141592653589793; }, 119.987},
        {"2theta min", [] { return static_cast<double>(stavel::Run.th2_min_deg); }, 20.00005},
        {"2theta step", [] { return static_cast<double>(stavel::Run.d_theta_deg); }, 0.00004},
        {"background level", [] { return static_cast<double>(Model.Bckg_Level); }, 0.00025}}},
      {"a powder step that rounds",
       "1.5406",
       "2.5 2.6 2.0412 120",
       "SIMULATION\nPOWDER  20 30 0.00125  BCKG_LEVEL 10 SCALEF 1000\n",
       {{"2theta step", [] { return static_cast<double>(stavel::Run.d_theta_deg); }, 0.00125},
        {"points", [] { return static_cast<double>(stavel::Run.n_points); }, 8001}}},
      {"a streak step below the last decimal",
       "1.5406",
       "2.5 2.6 2.0412 120",
       "SIMULATION\nSTREAK 1 1 0 0.0 0.5 0.00005\n",
       {{"l step", [] { return stavel::Run.dl_streak[1]; }, 0.00005},
        {"points", [] { return static_cast<double>(stavel::Run.n_points); }, 10001}}},
      {"a faint selected area pattern",
       "1.5406",
       "2.5 2.6 2.0412 120",
       "SIMULATION\nSADP 2 5.00125 1 0.00005\n",
       {{"l upper", [] { return stavel::Run.l_upper; }, 5.00125},
        {"brightness", [] { return stavel::Run.brightness; }, 0.00005}}},
      {"the stopping criteria of the local optimiser",
       "1.5406",
       "2.5 2.6 2.0412 120",
       "LOCAL_OPTIMIZER SIMPLEX\nMXFUN 100\nEPS 0.00001\nIOUT 1\nACC 0.00000002\nEXPERIMENTAL\nFILE obs.dat 1000 0\n"
       "FFORMAT XYSIGMA\nBGRINTER bg.bgr\n",
       {{"eps", [] { return static_cast<double>(stavel::Run.eps); }, 0.00001},
        {"acc", [] { return static_cast<double>(stavel::Run.acc); }, 0.00000002}}},
  };
  stavel_test::Screen_Capture screen;
  const auto dir = stavel_test::Fresh_Folder("writer_decimals");
  for (const auto& c : cases) {
    const std::string head = "TITLE\n t\nINSTRUMENTAL\nRADIATION  X-RAY\nWAVELENGTH  " + c.wave +
                             "\nGAUSSIAN  0.02 -0.01 0.01 0.0 3000\n   0 0 0 0 0\nSTRUCTURAL\nCELL  " + c.cell +
                             "\n   0 0 0 0\nSYMM  UNKNOWN\nNLAYERS 2\nLWIDTH  INFINITE\n";
    std::ofstream(dir / "given.flts") << head << layers_and_stacking << c.calculation;
    ASSERT_TRUE(Read(dir / "given.flts")) << c.name << "\n" << Reader.err_flts_mess << "\n" << screen.All();
    // Checked before anything is written, so that a failure here points to the reader and one
    // after the second read to the writer. The tolerance is relative: a step of 0.00004 may be off
    // by 4e-11, and a count of 8001 has to be exact.
    for (const Value& v : c.values) EXPECT_NEAR(v.read(), v.given, 1e-6 * v.given) << c.name << ": " << v.name;
    const std::string written = Write(dir / "written.flts");
    ASSERT_TRUE(Read(dir / "written.flts")) << c.name << "\n"
                                            << Reader.err_flts_mess << "\n"
                                            << written << screen.All();
    for (const Value& v : c.values)
      EXPECT_NEAR(v.read(), v.given, 1e-6 * v.given) << c.name << ": " << v.name << "\n" << written;
    EXPECT_EQ(Write(dir / "again.flts"), written) << c.name;
  }
}
