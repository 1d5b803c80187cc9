// Resetting the editor's model: a reset writes the same file whatever the model held before and
// however often it is run, and a control file read into a model that held another file gives
// the model (the written file) that the same file read after a small one gives.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "editor_fixture.h"
#include "file_commands.h"
#include "model/pcr_model.h"
#include "model/pcr_phase_model.h"

namespace tarnvale::editor {
namespace {

// Files that fill much of the model: three patterns, magnetic and symmetry-mode phases,
// commands, single-crystal and electron-diffraction data, rigid bodies.
const char* const Used_Models[] = {"pnma_s",      "mag_mnx", "modes_pto", "mix_x", "mag_k",
                                   "nacl_sx_two", "ed_nacl", "rigid_n",   "fr_fe"};

class Model_Reset : public testing_support::Editor_Examples {};

TEST_F(Model_Reset, AResetModelWritesTheSameFileWhateverItHeld) {
  Load("pnma_x_start");
  Reset_PCR_Model();
  const std::string once = Written("reset_once");
  ASSERT_FALSE(once.empty());
  EXPECT_EQ(PCR.Nph, 1);
  EXPECT_EQ(PCR.NCY, 1);
  EXPECT_EQ(PCR_Patterns[1].Lambda1, 1.54056f);
  Reset_PCR_Model();
  Reset_PCR_Model();
  EXPECT_EQ(Written("reset_twice"), once);
  for (const char* used : Used_Models) {
    Load(used);
    Reset_PCR_Model();
    EXPECT_EQ(Written(std::string("reset_after_") + used), once) << used;
    // Nothing of the phases, atoms or later patterns stays behind.
    EXPECT_EQ(PCR_Phases[2].Nat, 0) << used;
    EXPECT_TRUE(PCR_Phases[1].Phase_Name.find_first_not_of(' ') == std::string::npos) << used;
    EXPECT_TRUE(PCR_Atoms[1].Atom.find_first_not_of(' ') == std::string::npos) << used;
    EXPECT_EQ(PCR_Patterns[2].Lambda1, 0.0f) << used;
    EXPECT_EQ(PCR_Phases[1].PAR(1, 1), 0.001f) << used;
    EXPECT_EQ(PCR_Phases[1].PAR(3, 1), 0.004133f) << used;
  }
}

TEST_F(Model_Reset, AFileReadIntoAUsedModelEqualsItReadAfterASmallOne) {
  for (const char* file : {"pnma_x", "pnma_n", "mix_x", "mag_k", "pnma_s", "modes_pto"}) {
    Load("pnma_x_start");
    Load(file);
    const std::string after_small = Written(std::string("small_") + file);
    for (const char* used : Used_Models) {
      Load(used);
      Load(file);
      EXPECT_EQ(Written(std::string("used_") + used + "_" + file), after_small) << file << " after " << used;
    }
  }
}

// After a used model is reset, each of the seven pattern slots and sixteen phases holds the
// defaults of a fresh control file: the copper doublet and the starting profile of phase 1 in
// slot 1 alone, the same settings in every slot and phase, and no modes, domains or basis
// functions left behind.
TEST_F(Model_Reset, EverySlotOfAResetModelHoldsTheDefaults) {
  for (const char* used : Used_Models) {
    SCOPED_TRACE(used);
    Load(used);
    Reset_PCR_Model();
    EXPECT_EQ(PCR.Nph, 1);
    EXPECT_EQ(PCR.NCY, 1);
    EXPECT_EQ(PCR.Pcr, 1);
    EXPECT_EQ(PCR.Pattern_to_plot, 1);
    EXPECT_FLOAT_EQ(PCR.Eps, 0.1f);
    for (float r : {PCR.R_at, PCR.R_an, PCR.R_pr, PCR.R_gl}) EXPECT_FLOAT_EQ(r, 1.0f);
    EXPECT_EQ(PCR.Mat + PCR.NLI + PCR.Rpa + PCR.Sho + PCR.Dum + PCR.Ias + PCR.Nre + PCR.Cry, 0);
    for (int p = 1; p <= 7; ++p) {
      SCOPED_TRACE("pattern slot " + std::to_string(p));
      const PCR_Pattern_Type& t = PCR_Patterns[p];
      EXPECT_EQ(t.Job, 2);
      EXPECT_EQ(t.Npr, 7);
      EXPECT_EQ(t.Ioc, 1);
      EXPECT_EQ(t.Prf, 1);
      EXPECT_EQ(t.Iabscor, 2);
      EXPECT_EQ(t.Nba + t.Nex + t.Nsc + t.Nor + t.Iwg + t.Ilo + t.Res + t.Ste + t.Uni + t.Cor, 0);
      EXPECT_EQ(t.Ipr + t.Ppl + t.Ls1 + t.Ls2 + t.Ls3 + t.Ins + t.Hkl + t.Fou + t.Ana, 0);
      EXPECT_FLOAT_EQ(t.Thmin, 1.0f);
      EXPECT_FLOAT_EQ(t.Step, 0.02f);
      EXPECT_FLOAT_EQ(t.Thmax, 150.0f);
      EXPECT_FLOAT_EQ(t.Bkpos, 40.0f);
      EXPECT_FLOAT_EQ(t.Wdt, 8.0f);
      EXPECT_FLOAT_EQ(t.Cthm, 0.91f);
      EXPECT_FLOAT_EQ(t.Lambda1, p == 1 ? 1.54056f : 0.0f);
      EXPECT_FLOAT_EQ(t.Lambda2, p == 1 ? 1.54439f : 0.0f);
      EXPECT_FLOAT_EQ(t.Ratio[1], p == 1 ? 1.0f : 0.0f);
      EXPECT_FLOAT_EQ(t.Ratio[2], p == 1 ? 0.5f : 0.0f);
      EXPECT_FLOAT_EQ(t.PSD + t.Sent0 + t.muR[1] + t.AsyLim + t.Th1_TOF1 + t.Th2_TOF2, 0.0f);
      EXPECT_TRUE(std::all_of(t.GLB.begin(), t.GLB.end(), [](float v) { return v == 0.0f; }));
      EXPECT_TRUE(std::all_of(t.GLB_Code.begin(), t.GLB_Code.end(), [](float v) { return v == 0.0f; }));
      EXPECT_TRUE(std::all_of(t.Excl_Low.begin(), t.Excl_Low.end(), [](float v) { return v == 0.0f; }));
      EXPECT_TRUE(std::all_of(t.Bkg_Pos.begin(), t.Bkg_Pos.end(), [](float v) { return v == 0.0f; }));
      EXPECT_TRUE(std::all_of(t.Sc_Name.begin(), t.Sc_Name.end(), [](const std::string& v) { return v.empty(); }));
    }
    for (int ph = 1; ph <= PCR_Max_Phases; ++ph) {
      SCOPED_TRACE("phase " + std::to_string(ph));
      const PCR_Phase_Type& f = PCR_Phases[ph];
      EXPECT_FLOAT_EQ(f.Max_dst, 2.5f);
      EXPECT_FLOAT_EQ(f.Max_Amplitude, 2.0f);
      EXPECT_FALSE(f.Max_Amplitude_Given);
      EXPECT_EQ(f.Nat + f.Dis + f.Ang + f.Jbt + f.Isy + f.Str + f.Furth + f.Nvk + f.More + f.Jvi + f.Jdi + f.Sol, 0);
      EXPECT_EQ(f.Strain_Model + f.Size_Model + f.ModS + f.Ncommands + f.N_vector_modes + f.N_Amplitudes, 0);
      EXPECT_EQ(f.Magnetic.MagDom_Set + f.Magnetic.N_Mag_Group_Text + f.Magnetic.Nsym + f.Magnetic.MagMat, 0);
      EXPECT_FALSE(f.Magnetic.Shubnikov_Input || f.Magnetic.Mag_Only || f.Magnetic.Mag_Merge ||
                   f.Magnetic.Save_Mag_Strf);
      EXPECT_TRUE(f.Phase_Name.empty());
      EXPECT_TRUE(f.Command_Text[1].empty());
      for (int p = 1; p <= 7; ++p) {
        EXPECT_EQ(f.Jtyp[p], ph == 1 && p == 1 ? 2 : 0) << p;
        EXPECT_EQ(f.Contrib[p] + f.Irf[p] + f.Npr[p] + f.Nsp_Ref[p] + f.Ph_Shift[p], 0) << p;
        int set = 0;
        for (int k = 1; k <= PCR_Max_Profile_Parameters; ++k)
          if (f.PAR(k, p) != 0.0f || f.PAR_Code(k, p) != 0.0f) ++set;
        EXPECT_EQ(set, ph == 1 && p == 1 ? 5 : 0) << p;
      }
    }
    EXPECT_FLOAT_EQ(PAR(1, 1, 1), 0.001f);
    EXPECT_FLOAT_EQ(PAR(1, 3, 1), 0.004133f);
    EXPECT_FLOAT_EQ(PAR(1, 4, 1), -0.007618f);
    EXPECT_FLOAT_EQ(PAR(1, 5, 1), 0.006255f);
    EXPECT_FLOAT_EQ(PAR(1, 15, 1), 0.018961f);
    for (int a = 1; a <= PCR_Max_Atoms; ++a) {
      const PCR_Atom_Type& atom = PCR_Atoms[a];
      ASSERT_TRUE(atom.Atom.empty() && atom.Typ.empty() && atom.Comment.empty()) << a;
      ASSERT_TRUE(std::all_of(atom.Atom_Par.begin(), atom.Atom_Par.end(), [](float v) { return v == 0.0f; })) << a;
      ASSERT_TRUE(std::all_of(atom.Atom_Codes.begin(), atom.Atom_Codes.end(), [](float v) { return v == 0.0f; })) << a;
    }
    for (std::size_t d = 1; d < Magnetic_Domains.Sets.size(); ++d) EXPECT_EQ(Magnetic_Domains.Sets[d].N_Dom, 0) << d;
    EXPECT_TRUE(Mode_Tables.Vector_Modes.values.empty() && Mode_Tables.Magnetic_Modes.values.empty() &&
                Mode_Tables.Scalar_Modes.values.empty());
    EXPECT_FALSE(Mode_Tables.Sym_Modes_Used || Mode_Tables.Occ_Modes_Used);
    EXPECT_EQ(Irrep_Basis.N_Irreps_Total + Phase_Contents.N_Entries + Form_Factor_Records.N_SASH +
                  Form_Factor_Records.N_Multipole,
              0);
  }
}

}  // namespace
}  // namespace tarnvale::editor
