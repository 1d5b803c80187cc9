// Parameter names: the builders' names of each family, NAMPAR, the list of all names, and the
// parsing of every name the builders give back into what it names.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "codes/parameter_name_list.h"
#include "codes/parameter_name_parsing.h"
#include "codes/parameter_names.h"
#include "base/parameter_slots.h"
#include "model/pcr_codes.h"
#include "model_fixture.h"

using namespace codes_test;

namespace {

// Checks parameter names in both directions: the builders turn a numbered slot into a name such as
// Biso_O2_ph1, and Parse_Parameter_Name turns a name back into family, index, atom, vector, phase
// and pattern. Both depend on the shared model tables, so SetUp rebuilds these before each test,
// and the tests then set the fields that decide between names. The last tests use the builders
// through Set_Parameter_Names, which fills NAMPAR from the refinement codes, and
// Build_Parameter_Name_List, which lists global, atom, vector and profile names in that order.
class Names : public ::testing::Test {
 protected:
  void SetUp() override { Reset_Model(); }
};

// The atom is given by its number among all atoms, as Add_Atom returns it, not by its place within
// the phase.
std::string Atom_Name(int atom, int k, int phase) {
  std::string s;
  Get_Atom_Parameter_Name(atom, k, phase, s);
  return s;
}
std::string Profile_Name(int phase, int index, int pattern) {
  std::string s;
  Get_Profile_Parameter_Name(phase, index, pattern, s);
  return s;
}
std::string Global_Name(int index, int pattern) {
  std::string s;
  Get_Global_Parameter_Name(index, pattern, s);
  return s;
}

}  // namespace

namespace tarnvale {
// A failed comparison shows the fields of the parsed names.
inline void PrintTo(const Parsed_Parameter_Name& p, std::ostream* os) {
  *os << "{family " << p.Family << ", index " << p.Index << ", atom " << p.Atom << ", vector " << p.Vector << ", phase "
      << p.Phase << ", pattern " << p.Pattern << "}";
}
}  // namespace tarnvale

TEST_F(Names, AtomParameterNames) {
  struct Case {
    int jbt, isy, hel;
    float par12;
    int k;
    int phase;
    std::string name;
  };
  // One slot changes its name with the phase: k 8 is C3 for Jbt 1 with Isy -2 but HChi for Jbt 1
  // with Hel 2, and k 7 is ThRGB for Jbt -5 but RPhi for Jbt 5. The FF names start at slot 19, so
  // slot 28 gives FF10 and slot 64 gives FF46. Slot 0 gives an empty name.
  const std::vector<Case> cases = {
      {0, 0, 0, 0, 4, 1, "Biso_O2_ph1"},   {0, 0, 0, 0, 4, 12, "Biso_O2_ph12"},   {1, -2, 0, 0, 8, 1, "C3_O2_ph1"},
      {1, 0, 2, 0, 8, 1, "HChi_O2_ph1"},   {0, 0, 2, 0, 11, 1, "PhiIn_O2_ph1"},   {-5, 0, 0, 0, 7, 1, "ThRGB_O2_ph1"},
      {5, 0, 0, 0, 7, 1, "RPhi_O2_ph1"},   {0, 0, 0, 0, 19, 1, "FF1_O2_ph1"},     {3, 0, 0, 0, 28, 1, "FF10_O2_ph1"},
      {0, 0, 0, 0, 64, 1, "FF46_O2_ph1"},  {-6, 0, 0, 1.5f, 6, 1, "Rmom_O2_ph1"}, {-6, 0, 0, 1.0f, 6, 1, "Rx_O2_ph1"},
      {-1, 0, 0, 0, 10, 1, "IPhi_O2_ph1"}, {10, 0, 0, 0, 12, 1, "Mphas_O2_ph1"},  {4, 0, 0, 0, 15, 1, "ChRGB_O2_ph1"},
      {0, 0, 0, 0, 18, 1, "bet23_O2_ph1"}, {5, 0, 0, 0, 9, 1, "PhCon_O2_ph1"},    {0, 0, 0, 0, 0, 1, ""},
  };
  for (const Case& c : cases) {
    // A fresh model for each case keeps the Jbt, Isy and Hel of an earlier case from leaking in.
    // Sixteen phases leave room for phase 12, whose number takes two digits.
    Reset_Model(60, 1, 16);
    PCR_Phases[c.phase].Jbt = c.jbt, PCR_Phases[c.phase].Isy = c.isy, PCR_Phases[c.phase].Hel = c.hel;
    const int a = Add_Atom(c.phase, "O2", "O", 0, 0, 0, 0);
    // Set after Add_Atom, which clears the atom. For Jbt -6 this value decides the name of slot 6:
    // 1.5 gives Rmom, 1.0 gives Rx.
    PCR_Atoms[a].Atom_Par[12] = c.par12;
    EXPECT_EQ(Atom_Name(a, c.k, c.phase), c.name) << "k " << c.k << " Jbt " << c.jbt;
  }
}

TEST_F(Names, VectorAndDomainNamesWithTheOverflowMark) {
  std::string s;
  // The arguments are phase, vector and component. Components 1 to 3 are Kx, Ky and Kz; 4 is out
  // of range and gives a name marked unknown instead of an empty one.
  Get_Kvector_Parameter_Name(1, 2, 3, s);
  EXPECT_EQ(s, "Kz_2_ph1");
  Get_Kvector_Parameter_Name(1, 2, 4, s);
  EXPECT_EQ(s, "PVK_unknown2_ph1");
  Get_Domain_Parameter_Name(12, 1, 3, s);
  EXPECT_EQ(s, "Pop_MagD_3_ph12");
  Get_Domain_Parameter_Name(10, 2, 10, s);  // 21 characters
  // The full name does not fit the default field of 20, so its first 16 characters are kept and
  // the four characters of the mark fill the rest.
  EXPECT_EQ(s, "Pop_Chir_MagD_10 ..?");
  EXPECT_EQ(s.size(), 20u);
  // The last argument widens the field to 30, and the same name now comes out whole.
  Get_Domain_Parameter_Name(10, 2, 10, s, 30);
  EXPECT_EQ(s, "Pop_Chir_MagD_10_ph10");
}

TEST_F(Names, GlobalNamesAndTheirFormats) {
  Reset_Model(60, 12, 1);
  struct Case {
    int uni, index, pattern;
    std::string name;
  };
  // Uni decides how an index is read. For Uni 0 the backgrounds start at index 14, so 23 is Bck_9
  // and 114 is Bck_100. For Uni 10 the Laue_Abs names start at 12 and the Laue_flux names at 40,
  // so 39 is Laue_Abs_27 and 150 is Laue_flux_110. Index 0 is empty for Uni 10 but GLB_unknown for
  // Uni 0.
  const std::vector<Case> cases = {
      {0, 1, 1, "Zero_pat1"},
      {0, 2, 1, "SyCos_pat1"},
      {0, 3, 1, "SySin_pat1"},
      {0, 9, 1, "Lambda_pat1"},
      {0, 13, 1, "Lambda_rat_pat1"},
      {0, 14, 1, "Bck_0_pat1"},
      {0, 23, 1, "Bck_9_pat1"},
      {0, 24, 1, "Bck_10_pat1"},
      {0, 114, 1, "Bck_100_pat1"},
      {1, 2, 1, "Dtt1_pat1"},
      {1, 3, 1, "Dtt2_pat1"},
      // Energy dispersive: E = Zero + StE1 / d + StE2 / d^2.
      {2, 2, 1, "StE1_pat1"},
      {2, 3, 1, "StE2_pat1"},
      {1, 9, 1, "TOF_2Theta_pat1"},
      {0, 1, 12, "Zero_pat12"},
      {0, 19, 12, "Bck_5_pat12"},
      {10, 1, 1, "Laue_DEff_1_pat1"},
      {10, 11, 1, "Laue_DEff_11_pat1"},
      {10, 12, 1, "Laue_Abs_0_pat1"},
      {10, 39, 1, "Laue_Abs_27_pat1"},
      {10, 40, 1, "Laue_flux_0_pat1"},
      {10, 150, 1, "Laue_flux_110_pat1"},
      {10, 0, 1, ""},
      {0, 0, 1, "GLB_unknown_pat1"},
      {0, 0, 10, "GLB_unknown_pat10"},
  };
  for (const Case& c : cases) {
    PCR_Patterns[c.pattern].Uni = c.uni;
    EXPECT_EQ(Global_Name(c.index, c.pattern), c.name) << c.index;
  }
  std::string f;
  // The result is a Fortran-style format with one integer width for each of the two numbers, taken
  // from their digits: 57 and 10 need i2 twice, 100 and 1 need i3 and i1.
  Format_Index_Suffix(0, 3, f);
  EXPECT_EQ(f, "(a,i1,a,i1)");
  Format_Index_Suffix(57, 10, f);
  EXPECT_EQ(f, "(a,i2,a,i2)");
  Format_Index_Suffix(100, 1, f);
  EXPECT_EQ(f, "(a,i3,a,i1)");
}

TEST_F(Names, ProfileNames) {
  Reset_Model(60, 10, 12);
  // The defaults describe phase 1 and pattern 1 with every switch 0, so a case lists only what
  // differs from that.
  struct Case {
    int irf = 0, uni = 0, npr = 0, domains = 0, mods = 0;
    int phase = 1, index = 0, pattern = 1;
    std::string name;
  };
  // With Irf 4 and no domains the scales are numbered from 1; with domains index 1 stays Scale and
  // the others become Dom_x with a number one lower. Index 12 is thus Scale6 or Dom_x5, and index
  // 38 is Scale24 or Dom_x23. ModS of 100 or -100 renames the shifts, so index 70 is D4_Shf1
  // instead of Shf7. The PO names come in pairs from 85 on: 93 is the fifth PO_MDol, 94 the fifth
  // PO_Frac.
  const std::vector<Case> cases = {
      {.index = 1, .name = "Scale_ph1_pat1"},
      {.index = 2, .name = "Bover_ph1_pat1"},
      {.index = 6, .name = "Cell_A_ph1_pat1"},
      {.uni = 1, .index = 3, .name = "Sig-2_ph1_pat1"},
      {.npr = 11, .index = 3, .name = "U-left_ph1_pat1"},
      {.npr = 7, .index = 3, .name = "U-Cagl_ph1_pat1"},
      // Energy dispersive: Gaussian FWHM^2 = U E^2 + V E + W, Lorentzian X E + Y (or the mixing).
      {.uni = 2, .npr = 5, .index = 3, .name = "U-Ener_ph1_pat1"},
      {.uni = 2, .npr = 5, .index = 5, .name = "W-Ener_ph1_pat1"},
      {.uni = 2, .npr = 5, .index = 15, .name = "X-Ener_ph1_pat1"},
      {.uni = 2, .npr = 7, .index = 16, .name = "Y-Ener_ph1_pat1"},
      {.uni = 2, .npr = 5, .index = 17, .name = "EtaPV_ph1_pat1"},
      {.uni = 10, .index = 3, .name = ""},
      {.npr = 5, .index = 17, .name = "EtaPV_ph1_pat1"},
      {.npr = 12, .index = 17, .name = "EtaPV_ph1_pat1"},
      {.npr = 6, .index = 17, .name = "MPears_ph1_pat1"},
      {.npr = 7, .index = 17, .name = ""},
      {.irf = 4, .domains = 2, .index = 1, .name = "Scale_ph1_pat1"},
      {.irf = 4, .domains = 2, .index = 2, .name = "Dom_x1_ph1_pat1"},
      {.irf = 4, .domains = 2, .index = 12, .name = "Dom_x5_ph1_pat1"},
      {.irf = 4, .domains = 2, .index = 22, .name = "Dom_x8_ph1_pat1"},
      {.irf = 4, .domains = 2, .index = 38, .name = "Dom_x23_ph1_pat1"},
      {.irf = 4, .index = 1, .name = "Scale1_ph1_pat1"},
      {.irf = 4, .index = 12, .name = "Scale6_ph1_pat1"},
      {.irf = 4, .index = 24, .name = "Scale11_ph1_pat1"},
      {.irf = 4, .index = 38, .name = "Scale24_ph1_pat1"},
      {.irf = 4, .uni = 1, .index = 35, .name = "Beta0_ph1_pat1"},
      {.irf = 4, .uni = 1, .index = 41, .name = "TOF_Abs1_ph1_pat1"},
      {.irf = 4, .index = 40, .name = ""},
      {.mods = 100, .index = 70, .name = "D4_Shf1_ph1_pat1"},
      {.mods = -100, .index = 70, .name = "D4_Shf1_ph1_pat1"},
      {.index = 70, .name = "Shf7_ph1_pat1"},
      {.mods = 100, .index = 69, .name = "D2_Shf6_ph1_pat1"},
      {.index = 85, .name = "PO_MDol_1_ph1_pat1"},
      {.index = 86, .name = "PO_Frac_1_ph1_pat1"},
      {.index = 93, .name = "PO_MDol_5_ph1_pat1"},
      {.index = 94, .name = "PO_Frac_5_ph1_pat1"},
      {.index = 95, .name = "phZero_ph1_pat1"},
      {.index = 0, .name = "PAR_unknown_ph1_pat1"},
      {.phase = 12, .index = 0, .name = "PAR_unknown_ph12 ..?"},
      {.phase = 12, .index = 1, .pattern = 10, .name = "Scale_ph12_pat10"},
  };
  for (const Case& c : cases) {
    // The model is not reset between these cases. All five switches are therefore written each
    // time, zeros included, or a value from an earlier case would choose the name.
    PCR_Phases[c.phase].Irf[c.pattern] = c.irf;
    PCR_Phases[c.phase].Npr[c.pattern] = c.npr;
    PCR_Phases[c.phase].N_Domains = c.domains;
    PCR_Phases[c.phase].ModS = c.mods;
    PCR_Patterns[c.pattern].Uni = c.uni;
    EXPECT_EQ(Profile_Name(c.phase, c.index, c.pattern), c.name) << "index " << c.index;
  }
}

// Each slot name of the PAR and GLB tables is the listed name of its slot in the context it is
// written for, with '-' written '_'.
TEST_F(Names, SlotNamesAreTheListedNames) {
  Reset_Model(60, 1, 1);
  struct Context {
    int irf, uni, npr;
  };
  // A slot number alone does not fix a name: index 3 is U-Cagl for Npr 7 but Sig-2 for Uni 1. Each
  // context holds the Irf, Uni and Npr under which the slots paired with it carry the expected
  // name.
  const Context cw{0, Uni_Angle, Npr_Pseudo_Voigt}, tch{0, Uni_Angle, Npr_TCH}, axial{0, Uni_Angle, Npr_PV_Axial},
      split{0, Uni_Angle, Npr_Split_PV}, tof{0, Uni_TOF, Npr_TCH}, epithermal{0, Uni_TOF, Npr_TOF_Epithermal},
      integrated{Irf_Integrated, Uni_Angle, 0}, laue{0, Uni_Laue, 0}, energy{0, Uni_Energy, Npr_Pseudo_Voigt};
  struct Case {
    Context context;
    int slot;
    bool global;
    std::string name;
  };
  // The expected name is the enumerator's own spelling.
  // clang-format off
#define PHASE(context, slot) {context, par::slot, false, #slot}
// The # operator turns the enumerator's spelling into the expected text, so slot and name come
// from one word. Renaming an enumerator without changing the builder makes the test fail.
#define GLOBAL(context, slot) {context, glb::slot, true, #slot}
  std::vector<Case> cases = {
      PHASE(cw, Scale),             PHASE(cw, Bover),             PHASE(cw, Cell_A),            PHASE(cw, Cell_F),
      PHASE(cw, EtaPV),             PHASE(cw, Shift1),            PHASE(cw, Shift3),            PHASE(cw, phZero),
      PHASE(cw, phSySin),           PHASE(tch, LorStr),           PHASE(tch, G_Size),           PHASE(tch, L_Size),
      PHASE(tch, SL_asym),          PHASE(axial, DL_asym),        PHASE(split, Shp1),           PHASE(split, Shp2),
      PHASE(split, U_Lam2),         PHASE(split, W_Lam2),         PHASE(split, U_Rght),         PHASE(split, EtaRght0),
      PHASE(split, X_Rght),         PHASE(tof, ExtTOF),           PHASE(tof, Sig_2),            PHASE(tof, Sig_0),
      PHASE(tof, Z1),               PHASE(tof, Z0),               PHASE(tof, Alpha0),           PHASE(tof, Beta0),
      PHASE(tof, Alpha1),           PHASE(tof, Beta1),            PHASE(tof, TOF_Abs1),         PHASE(tof, TOF_Abs2),
      PHASE(tof, Gam_2),            PHASE(tof, Gam_0),            PHASE(tof, LStr),             PHASE(tof, LSiz),
      PHASE(epithermal, Alph0t),    PHASE(epithermal, Beta1t),    PHASE(integrated, Ext1),
      PHASE(integrated, Chir_frac), PHASE(integrated, x_Lamb1_2),
      GLOBAL(cw, Zero),             GLOBAL(cw, SyCos),            GLOBAL(cw, SySin),            GLOBAL(cw, Lambda),
      GLOBAL(cw, P0_mabs),          GLOBAL(cw, Tau_mabs),         GLOBAL(cw, Lambda_rat),       GLOBAL(cw, Bck_0),
      GLOBAL(tof, Dtt1),            GLOBAL(tof, Dtt2),            GLOBAL(tof, TOF_2Theta),      GLOBAL(energy, StE1),
      GLOBAL(energy, StE2),
      GLOBAL(laue, Laue_DEff_1),    GLOBAL(laue, Laue_Abs_0),     GLOBAL(laue, Laue_flux_0),
  };
#undef PHASE
#undef GLOBAL
  // clang-format on
  // The numbered slots: extinction parameters, preferred-orientation directions, backgrounds.
  for (int k = 1; k <= par::Extinction_Count; ++k)
    cases.push_back({integrated, par::Ext1 - 1 + k, false, "Ext" + std::to_string(k)});
  for (int k = 1; k <= par::Pref_Orientation_Count; ++k) {
    // Each direction k owns two slots, one for each name, so both are added with the same number.
    cases.push_back({cw, par::PO_MDol(k), false, "PO_MDol_" + std::to_string(k)});
    cases.push_back({cw, par::PO_Frac(k), false, "PO_Frac_" + std::to_string(k)});
  }
  // Background counts coefficients from 1 while the names count from 0, so Background(377) must be
  // listed as Bck_376.
  for (int j : {1, 2, 24, 377}) cases.push_back({cw, glb::Background(j), true, "Bck_" + std::to_string(j - 1)});
  for (const Case& c : cases) {
    PCR_Phases[1].Irf[1] = c.context.irf;
    PCR_Phases[1].Npr[1] = c.context.npr;
    PCR_Patterns[1].Uni = c.context.uni;
    std::string listed = c.global ? Global_Name(c.slot, 1) : Profile_Name(1, c.slot, 1);
    // An enumerator cannot contain '-', so a built name such as Sig-2_ph1_pat1 is compared as
    // Sig_2_ph1_pat1.
    std::replace(listed.begin(), listed.end(), '-', '_');
    // Global names carry only a pattern suffix, profile names a phase and a pattern.
    EXPECT_EQ(listed, c.name + (c.global ? "_pat1" : "_ph1_pat1")) << "slot " << c.slot;
  }
}

TEST_F(Names, FurtherParametersAndSpecialReflections) {
  Reset_Model(60, 1, 3);
  PCR_Phase_Type& ph = PCR_Phases[3];
  ph.Furth = 3;
  // The further parameters end at this index: three names ending at 100 take 98, 99 and 100, so
  // index 99 is the second, T22. Index 101 has no name as long as there are no special
  // reflections.
  ph.PAR_Last_Used = 100;
  ph.Furth_Name[1] = "T11", ph.Furth_Name[2] = "T22", ph.Furth_Name[3] = "T33";
  EXPECT_EQ(Profile_Name(3, 99, 1), "T22_ph3_pat1");
  EXPECT_EQ(Profile_Name(3, 100, 1), "T33_ph3_pat1");
  EXPECT_EQ(Profile_Name(3, 101, 1), "");
  // Special reflections follow the last further parameter with five slots each: the first takes
  // 101 to 105, and the second starts at 106.
  ph.Nsp_Ref[1] = 2;
  EXPECT_EQ(Profile_Name(3, 101, 1), "DHG2_ref1_ph3_pat1");
  EXPECT_EQ(Profile_Name(3, 103, 1), "Shft_ref1_ph3_pat1");
  EXPECT_EQ(Profile_Name(3, 105, 1), "DYG2_ref1_ph3_pat1");
  EXPECT_EQ(Profile_Name(3, 106, 1), "DHG2_ref2_ph3_pat1");
  // A long further name is cut at the field without a mark.
  ph.Furth_Name[1] = "Amplitude_1234";
  // The whole name, Amplitude_1234_ph3_pat1, has 23 characters, of which the first 20 remain.
  EXPECT_EQ(Profile_Name(3, 98, 1), "Amplitude_1234_ph3_p");
}

TEST_F(Names, ParsingOfTheListedNames) {
  // Three phases and three patterns set the limits that the names with ph4, pat4 and pat9 must be
  // refused for.
  Reset_Model(60, 3, 3);
  // O1 is the beginning of O11, so X_O11_ph1 resolves to atom 4 only if the whole label is
  // compared.
  Add_Atom(1, "Ox", "O", 0, 0, 0, 0);
  Add_Atom(1, "Fe1", "FE", 0, 0, 0, 0);
  Add_Atom(1, "O1", "O", 0, 0, 0, 0);
  Add_Atom(1, "O11", "O", 0, 0, 0, 0);
  PCR_Phases[2].Furth = 3;
  PCR_Phases[2].PAR_Last_Used = 100;
  PCR_Phases[2].Furth_Name[1] = "T11", PCR_Phases[2].Furth_Name[2] = "T22", PCR_Phases[2].Furth_Name[3] = "T33";
  PCR_Phases[2].Nsp_Ref[1] = 2;
  struct Case {
    std::string name;
    Parsed_Parameter_Name result;
    int status;
  };
  // Results are family, index, atom, vector, phase and pattern, with 0 for what a name does not
  // carry; the families are 1 global, 2 atom, 3 profile and 4 vector. Bck_12 is index 14 + 12 =
  // 26, and FF3 is 18 + 3 = 21. Shft_ref2 in phase 2 is 108, the third slot of the block starting
  // at 106. Upper and lower case are treated alike, and leading blanks are skipped.
  const std::vector<Case> cases = {
      {"Scale_ph1_pat1", {3, 1, 0, 0, 1, 1}, 0},
      {"Scale2_ph1_pat1", {3, 2, 0, 0, 1, 1}, 0},
      {"Scale10_ph1_pat1", {3, 23, 0, 0, 1, 1}, 0},
      {"Strain12_ph1_pat1", {3, 29, 0, 0, 1, 1}, 0},
      {"U-Cagl_ph2_pat1", {3, 3, 0, 0, 2, 1}, 0},
      {"u-cAGL_ph2_pat1", {3, 3, 0, 0, 2, 1}, 0},
      {"Dtt1t_pat2", {1, 5, 0, 0, 0, 2}, 0},
      // The energy-dispersive names read back as their slots.
      {"StE1_pat1", {1, 2, 0, 0, 0, 1}, 0},
      {"W-Ener_ph2_pat1", {3, 5, 0, 0, 2, 1}, 0},
      {"X-Ener_ph1_pat1", {3, 15, 0, 0, 1, 1}, 0},
      {"Lambda_rat_pat1", {1, 13, 0, 0, 0, 1}, 0},
      {"Bck_0_pat1", {1, 14, 0, 0, 0, 1}, 0},
      {"Bck_12_pat3", {1, 26, 0, 0, 0, 3}, 0},
      {"Biso_Ox_ph1", {2, 4, 1, 0, 1, 0}, 0},
      {"Y_RGB_Fe1_ph1", {2, 13, 2, 0, 1, 0}, 0},
      {"FF3_Fe1_ph1", {2, 21, 2, 0, 1, 0}, 0},
      {"X_O11_ph1", {2, 1, 4, 0, 1, 0}, 0},
      {"Kz_2_ph3", {4, 3, 0, 2, 3, 0}, 0},
      {"T22_ph2_pat1", {3, 99, 0, 0, 2, 1}, 0},
      {"Shft_ref2_ph2_pat1", {3, 108, 0, 0, 2, 1}, 0},
      {"DYG2_ref1_ph2_pat1", {3, 105, 0, 0, 2, 1}, 0},
      {"phZero_ph1_pat1", {3, 95, 0, 0, 1, 1}, 0},
      {"  Scale_ph1_pat1", {3, 1, 0, 0, 1, 1}, 0},
      // Members of the numbered families name their own index.
      {"Shf7_ph1_pat1", {3, 70, 0, 0, 1, 1}, 0},
      {"D2_Shf3_ph1_pat1", {3, 66, 0, 0, 1, 1}, 0},
      {"D4_Shf15_ph1_pat1", {3, 84, 0, 0, 1, 1}, 0},
      {"PO_MDol_3_ph1_pat1", {3, 89, 0, 0, 1, 1}, 0},
      {"PO_Frac_2_ph1_pat1", {3, 88, 0, 0, 1, 1}, 0},
      // Not resolved.
      {"DHG2_ref1_ph1_pat1", {}, 1},
      {"Dom_x3_ph1_pat1", {}, 1},
      {"Chir_frac_ph1_pat1", {}, 1},
      {"x-Lamb1_2_ph1_pat1", {}, 1},
      {"Laue_DEff_1_pat1", {}, 1},
      {"ThCon_Fe1_ph1", {}, 1},
      {"X_Fe9_ph1", {}, 1},
      {"Scale_ph4_pat1", {}, 1},
      {"Scale_ph1_pat4", {}, 1},
      {"Zero_pat9", {}, 1},
      {"Shf30_ph1_pat1", {}, 1},
  };
  for (const Case& c : cases) {
    // The nines make stale fields visible: for an unresolved name the parser must have set every
    // field back to its default.
    Parsed_Parameter_Name r{9, 9, 9, 9, 9, 9};
    const int status = Parse_Parameter_Name(c.name, r);
    EXPECT_EQ(status, c.status) << c.name;
    EXPECT_EQ(r, c.result) << c.name;
  }
  // A number field that cannot be read passes on its status, the results found so far kept.
  Parsed_Parameter_Name r;
  const int status = Parse_Parameter_Name("Bck_x_pat1", r);
  EXPECT_NE(status, 0);
  // Status 1 is kept for names that are not resolved, so an unreadable number has to give some
  // other value.
  EXPECT_NE(status, 1);
  EXPECT_EQ(r.Family, Family_Global);
  EXPECT_EQ(r.Pattern, 1);
}

// Every name the builders give over a table of models parses back to what it names; the names
// the parser does not know are the ones its tables leave out.
TEST_F(Names, EveryBuiltNameParsesBack) {
  struct Model {
    int jbt, isy, hel, uni, npr, irf, mods, domains;
  };
  // The rows vary Jbt with both signs, the pattern kinds, the profile functions, Irf 4 with and
  // without domains, and ModS, so that the builders take their different naming branches.
  const std::vector<Model> models = {
      {0, 0, 0, 0, 7, 0, 0, 0},    {1, 0, 0, 0, 11, 0, 0, 0}, {-1, 0, 1, 1, 5, 0, 100, 0}, {10, 0, 0, 2, 6, 0, 0, 0},
      {-10, 0, 0, 0, 12, 4, 0, 2}, {1, -2, 0, 0, 7, 4, 0, 0}, {0, 0, 2, 1, 7, 4, 0, 0},    {4, 0, 0, 0, 7, 0, -150, 0},
      {-4, 0, 0, 10, 7, 0, 0, 0},  {5, 0, 0, 0, 7, 0, 0, 0},  {-5, 0, 0, 0, 7, 0, 0, 0},   {6, 0, 0, 0, 7, 0, 0, 0},
      {-6, 0, 0, 0, 7, 0, 0, 0},   {2, 0, 0, 0, 7, 0, 0, 0},  {15, 0, 0, 1, 7, 4, 0, 3},
  };
  // Names that begin with one of these must be refused with status 1. A prefix has to leave this
  // set when the parser learns its names, or the test fails.
  const std::set<std::string> unresolved_bases = {"Dom_x",  "x-Lamb1_2", "Chir_frac", "ThCon_",
                                                  "PhCon_", "Laue_",     "Pop_"};
  auto unresolved = [&](const std::string& name) {
    // rfind with position 0 can match only at the start of the name, so a prefix found further
    // inside does not count.
    for (const std::string& b : unresolved_bases)
      if (name.rfind(b, 0) == 0) return true;
    return false;
  };
  int checked = 0;
  for (const Model& m : models) {
    Reset_Model(60, 2, 2);
    for (int ph = 1; ph <= 2; ++ph) {
      PCR_Phase_Type& p = PCR_Phases[ph];
      p.Jbt = m.jbt, p.Isy = m.isy, p.Hel = m.hel, p.ModS = m.mods, p.N_Domains = m.domains;
      p.Nvk = 2;
      for (int q = 1; q <= 2; ++q) p.Npr[q] = m.npr, p.Irf[q] = m.irf, p.Nsp_Ref[q] = 2;
    }
    // Only phase 2 gets further parameters. Its two names end at index 99 and so take 98 and 99,
    // which moves its special reflections to start at 100.
    PCR_Phases[2].Furth = 2;
    PCR_Phases[2].PAR_Last_Used = 99;
    PCR_Phases[2].Furth_Name[1] = "T11", PCR_Phases[2].Furth_Name[2] = "G22";
    for (int q = 1; q <= 2; ++q) PCR_Patterns[q].Uni = m.uni;
    // Atoms must be added phase by phase: numbers 1 and 2 then belong to phase 1 and 3 and 4 to
    // phase 2, which the loop over atoms below relies on.
    Add_Atom(1, "Fe1", "FE", 0, 0, 0, 0);
    Add_Atom(1, "O1", "O", 0, 0, 0, 0);
    Add_Atom(2, "O11", "O", 0, 0, 0, 0);
    Add_Atom(2, "Nb1", "NB", 0, 0, 0, 0);
    auto expect = [&](const std::string& name, Parsed_Parameter_Name want) {
      // An empty name means that the slot is unused in this model; it is neither parsed nor
      // counted.
      if (name.empty()) return;
      Parsed_Parameter_Name got{9, 9, 9, 9, 9, 9};
      const int status = Parse_Parameter_Name(name, got);
      ++checked;
      // Only the status is compared for these names, so the expected result passed in has no
      // effect on them.
      if (unresolved(name)) {
        EXPECT_EQ(status, 1) << name;
        return;
      }
      EXPECT_EQ(status, 0) << name << " Jbt " << m.jbt;
      EXPECT_EQ(got, want) << name << " Jbt " << m.jbt;
    };
    for (int a = 1; a <= 4; ++a) {
      const int ph = a <= 2 ? 1 : 2;
      for (int k = 1; k <= 64; ++k) {
        // An atom name carries no pattern, hence the 0 at the end, and the atom keeps its number
        // among all atoms.
        Parsed_Parameter_Name want{Family_Atom, k, a, 0, ph, 0};
        // Mphas_ at index 8 of a conical phase stands for the magnetic phase of index 12.
        if (m.jbt == 5 && k == 8) want.Index = 12;
        expect(Atom_Name(a, k, ph), want);
      }
    }
    for (int ph = 1; ph <= 2; ++ph)
      for (int v = 1; v <= 2; ++v)
        for (int c = 1; c <= 3; ++c) {
          std::string s;
          Get_Kvector_Parameter_Name(ph, v, c, s);
          expect(s, {Family_Kvector, c, 0, v, ph, 0});
        }
    for (int q = 1; q <= 2; ++q) {
      for (int i = 1; i <= 400; ++i) expect(Global_Name(i, q), {Family_Global, i, 0, 0, 0, q});
      for (int ph = 1; ph <= 2; ++ph)
        for (int i = 1; i <= 125; ++i) {
          Parsed_Parameter_Name want{Family_Profile, i, 0, 0, ph, q};
          // Irf = 4 without domains gives index 1 the name Scale1; with domains index 1 is Scale.
          expect(Profile_Name(ph, i, q), want);
        }
    }
    std::string s;
    // Domain names begin with Pop_, so this call checks only that the parser refuses them.
    Get_Domain_Parameter_Name(1, 1, 2, s);
    expect(s, {});
  }
  // Guards the loops themselves: if the builders began to return empty names, the comparisons
  // would be skipped and the test would otherwise still pass.
  EXPECT_GT(checked, 10000);
}

TEST_F(Names, NamesOfTheRefinedParameters) {
  Reset_Model(60, 1, 2);
  PCR_Phases[1].Nvk = 2;
  // A composed code holds the parameter number in its tens: 71 is parameter 7, 81 is 8 and 121 is
  // 12. The component counts from 0 here, so the last index 2 means z, and the expected name is
  // Kz_2.
  PCR_Phases[1].Magnetic.Kvec_Code[2][2] = 71.0f;
  // Phase 1 refers to domain set 1 by this number, and through it parameter 8 is named after the
  // phase and not after the set.
  PCR_Phases[1].Magnetic.MagDom_Set = 1;
  Magnetic_Domains.Sets[1].N_Dom = 3;
  Magnetic_Domains.Sets[1].Dom_Chiral = true;
  Magnetic_Domains.Sets[1].Dom_Pop_Code[2][2] = 81.0f;
  Add_Atom(1, "Fe1", "FE", 0, 0, 0, 0);
  const int x2 = Add_Atom(2, "Mn2", "MN", 0, 0, 0, 0);
  PCR_Atoms[x2].Atom_Codes[1] = 51.0f;
  PCR_Patterns[1].GLB_Code[1] = 51.0f;  // shared with the atom: named after the atom
  PCR_Patterns[1].GLB_Code[2] = 21.0f;
  PCR_Phases[2].PAR_Code(6, 1) = 31.0f;
  PCR_Patterns[1].GLB_Code[20] = 121.0f;  // above the count: not named
  // Composed codes: numbers read from the codes.
  Set_Parameter_Names(9);
  // The call stops at parameter 9, so number 12 gets its name only from the later call with 12.
  // The code 51 stands in an atom and in a global slot, and the atom's name is the one kept.
  EXPECT_EQ(Refined_Params.NAMPAR[5], "X_Mn2_ph2");
  EXPECT_EQ(Refined_Params.NAMPAR[2], "SyCos_pat1");
  EXPECT_EQ(Refined_Params.NAMPAR[3], "Cell_A_ph2_pat1");
  EXPECT_EQ(Refined_Params.NAMPAR[7], "Kz_2_ph1");
  EXPECT_EQ(Refined_Params.NAMPAR[8], "Pop_Chir_MagD_2_ph1");
  // No code refers to parameter 1, so its name stays empty.
  EXPECT_EQ(Refined_Params.NAMPAR[1], "");
  // Decoded codes give the same names from the number slots.
  Refined_Params.NAMPAR[5].clear();
  // The name of parameter 5 was cleared just before, so finding it again shows that it was rebuilt
  // from the decoded numbers.
  Decode_Refinement_Codes();
  Set_Parameter_Names(12);
  EXPECT_EQ(Refined_Params.NAMPAR[5], "X_Mn2_ph2");
  // Slot 20 of the global codes is the background with number 20 - 14 = 6.
  EXPECT_EQ(Refined_Params.NAMPAR[12], "Bck_6_pat1");
}

TEST_F(Names, ListOfAllNames) {
  // Two isotropic atoms, background Nba 0, no vectors, no further parameters.
  Add_Atom(1, "Fe1", "FE", 0, 0, 0, 0);
  Add_Atom(1, "O1", "O", 0, 0, 0, 0);
  int count = 0;
  ASSERT_TRUE(Build_Parameter_Name_List(count));
  // The sum is 19 global names, 2 x 5 atom names and 1800 profile entries, which makes 1829.
  EXPECT_EQ(count, 1829);
  // The list is longer than the count, so a reader has to stop at count and not at the size.
  EXPECT_EQ(Parameter_Name_List.size(), 1884u);
  // Thirteen names come before the backgrounds and Nba 0 adds six of them, Bck_0 to Bck_5.
  EXPECT_EQ(Global_Name_Count[1], 19);
  EXPECT_EQ(Parameter_Name_List[1], "Zero_pat1");
  EXPECT_EQ(Parameter_Name_List[13], "Lambda_rat_pat1");
  EXPECT_EQ(Parameter_Name_List[19], "Bck_5_pat1");
  EXPECT_EQ(Parameter_Name_List[20], "X_Fe1_ph1");
  // The first atom fills entries 20 to 24 and the second 25 to 29, so its occupancy closes the
  // atom block.
  EXPECT_EQ(Parameter_Name_List[29], "Occ_O1_ph1");
  EXPECT_EQ(Parameter_Name_List[30], "Scale_ph1_pat1");
  EXPECT_EQ(Parameter_Name_List[1829], "");  // index 1800 has no name

  // Integrated intensities: atoms, then profile names 1..19 of pattern 1.
  PCR.Cry = 1;
  ASSERT_TRUE(Build_Parameter_Name_List(count));
  // The global names are left out in this mode, so the atoms move up to entry 1 and the profile
  // names begin at 11.
  EXPECT_EQ(count, 10 + 19);
  EXPECT_EQ(Parameter_Name_List[1], "X_Fe1_ph1");
  EXPECT_EQ(Parameter_Name_List[11], "Scale_ph1_pat1");

  // Background counts by Nba.
  PCR.Cry = 0;
  PCR_Patterns[1].Nba = 1, PCR_Patterns[1].Nba_Sign = -1;
  ASSERT_TRUE(Build_Parameter_Name_List(count));
  // Nba 1 with a negative sign adds eighteen backgrounds to the thirteen leading names.
  EXPECT_EQ(Global_Name_Count[1], 31);
  // Nba_Sign is still -1 here. With Nba 2 no background is listed, and only the thirteen leading
  // names remain.
  PCR_Patterns[1].Nba = 2;
  ASSERT_TRUE(Build_Parameter_Name_List(count));
  EXPECT_EQ(Global_Name_Count[1], 13);
}

TEST_F(Names, ListHoldsTheOppositeVectorsOfANegativeCount) {
  // Nvk written -2: the opposite vectors were appended, four vectors in all.
  PCR_Phases[1].Nvk = 4;
  PCR_Phases[1].Nvk_Negative = 'Y';
  Add_Atom(1, "Fe1", "FE", 0, 0, 0, 0);
  int count = 0;
  ASSERT_TRUE(Build_Parameter_Name_List(count));
  // The terms are 19 global names, 5 for the single atom, 4 vectors x 3 components and 1800
  // profile entries, 1836 in all.
  EXPECT_EQ(count, 19 + 5 + 12 + 1800);
  EXPECT_EQ(Parameter_Name_List[25], "Kx_1_ph1");
  // The vectors start after entry 24 and run component by component within each vector, so the
  // twelfth, Kz of vector 4, is entry 36.
  EXPECT_EQ(Parameter_Name_List[36], "Kz_4_ph1");
  EXPECT_EQ(Parameter_Name_List[37], "Scale_ph1_pat1");
  EXPECT_EQ(Parameter_Name_List[count], "");
}
