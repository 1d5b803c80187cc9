// Occurrence lists, parameter names and the transfer of parameter values.
#include <gtest/gtest.h>

#include "control_file.h"
#include "engine_fixture.h"
#include "parameter_lists.h"

using namespace stavel;
using namespace stavel_test;

TEST(ParameterLists, NamesOrderAndValues) {
  Reset_Layer_Stack_Model();
  Reader = Reader_State();
  Model.n_layers = 3;
  Model.n_unique_layers = 3;
  Model.layer_atom_count[3] = 12;
  Codes.glb_val[11] = 3.1f, Codes.glb_mult[11] = 11.0f;  // cell_a and cell_b share parameter 1
  Codes.glb_val[12] = 3.2f, Codes.glb_mult[12] = 11.0f;
  Codes.atom_val[2][3][12] = 0.25f, Codes.atom_mult[2][3][12] = 1.0f;  // y of atom 12 of layer 3
  Codes.trans_val[4][1][2] = 1.1f, Codes.trans_mult[4][1][2] = -1.0f;  // Rz of 2 -> 1
  Codes.trans_val[8][3][1] = 0.02f, Codes.trans_mult[8][3][1] = 1.0f;  // FW12 of 1 -> 3
  Decode_Refinement_Codes();
  ASSERT_EQ(Codes.n_par, 4);
  ASSERT_TRUE(Build_Occurrence_Lists(Codes.n_par));
  ASSERT_EQ(Model.n_occ, 5);
  // Own parameters are numbered in the visiting order: transitions from type 1 before type 2.
  const std::vector<std::string> names = {"", "cell_a", "cell_b", "pos_y1203", "FW_120103", "tz0201"};
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(Model.occ_name[c], names[c]) << c;
  EXPECT_EQ(Model.occ_code[2], 1);
  EXPECT_FLOAT_EQ(Model.par_val[1], 3.2f);
  EXPECT_EQ(Model.par_name[1], "cell_b");
  EXPECT_FLOAT_EQ(Model.occ_mult[5], -1.0f);
  // Values into the engine: positions as phases, gamma in radians, the named tables only.
  Begin_Model(3, 3, 3, 90);
  Eng.n_layers = 3;
  Eng.n_atom_types = 1;
  Eng.FW11[3][1] = 0.5;
  Apply_Parameter_Values(std::vector<float>{0.0f, 3.5f, 3.6f, 0.25f, 0.04f, 0.9f});
  EXPECT_FLOAT_EQ(static_cast<float>(Eng.cell_a), 3.5f);
  EXPECT_NEAR(Eng.atom_y[3][12], 0.25 * 2 * M_PI, 1e-6);
  EXPECT_NEAR(Eng.Rz[1][2], 0.9, 1e-7);
  EXPECT_NEAR(Eng.FW12[3][1], 0.04, 1e-7);
  EXPECT_EQ(Eng.FW11[3][1], 0.5);
  // The final update: a multiplier of -1 and a shift of 0.01 lower the value by 0.01.
  quellix::Slot_Vector<float> final_values(4);
  for (int k = 1; k <= 4; ++k) final_values[k] = Model.par_val[k];
  final_values[4] += 0.01f;
  const float before = Model.occ_val[5];
  Apply_Final_Parameters(final_values);
  EXPECT_NEAR(Model.occ_val[5], before - 0.01f, 1e-6);
  EXPECT_NEAR(Eng.Rz[1][2], before - 0.01, 1e-6);
}

TEST(ParameterLists, MoreValuesThanTheListsHoldAreRefused) {
  Reset_Layer_Stack_Model();
  Reader = Reader_State();
  Model.n_layers = 20;
  for (int i = 1; i <= 20; ++i)
    for (int j = 1; j <= 20; ++j) Codes.trans_mult[1][j][i] = 1.0f;  // 400 own parameters
  Decode_Refinement_Codes();
  EXPECT_FALSE(Build_Occurrence_Lists(Codes.n_par));
  EXPECT_EQ(Reader.err_flts_mess, "ERROR: more than 300 refined values in the control file");
  Reset_Layer_Stack_Model();
  Decode_Refinement_Codes();
  EXPECT_TRUE(Build_Occurrence_Lists(Codes.n_par));
  EXPECT_EQ(Model.n_occ, 0);
}

TEST(ParameterLists, RefinedQuantityFlagsFollowTheNamesBeginnings) {
  struct Case {
    std::vector<std::string> names;
    bool trans, cell, alpha, num, biso, structure, width;
  };
  const std::vector<Case> cases = {
      {{}, false, false, false, false, false, false, false},
      {{"Scale_Factor", "U", "zero_shift", "Bkg_Scale_01", "ChebCoeff_01"},
       false,
       false,
       false,
       false,
       false,
       false,
       false},
      {{"cell_gamma"}, false, true, false, false, false, true, false},
      {{"alpha0102"}, true, false, true, false, false, true, false},
      {{"tz0201"}, true, false, false, false, false, true, false},
      {{"num_layers"}, false, false, false, true, false, true, false},
      {{"Biso0302"}, false, false, false, false, true, true, false},
      {{"pos_x0101", "Occ0101"}, false, false, false, false, false, true, false},
      {{"Occ0101", "Biso0101", "cell_a"}, false, true, false, false, true, true, false},
      // Occupancies, uncertainty factors and layer widths change the unbroadened spectrum too;
      // the last two enter the tables of the model checks.
      {{"Occ0101"}, false, false, false, false, false, true, false},
      {{"FW_110102"}, false, false, false, false, false, true, true},
      {{"diameter_a"}, false, false, false, false, false, true, true},
  };
  for (std::size_t n = 0; n < cases.size(); ++n) {
    const Case& c = cases[n];
    Reset_Layer_Stack_Model();
    Reset_Engine();
    Model.n_occ = static_cast<int>(c.names.size());
    for (std::size_t i = 0; i < c.names.size(); ++i) Model.occ_name[i + 1] = c.names[i];
    Set_Refined_Quantity_Flags();
    EXPECT_EQ(Eng.ref_trans, c.trans) << n;
    EXPECT_EQ(Eng.ref_cell, c.cell) << n;
    EXPECT_EQ(Eng.ref_alpha, c.alpha) << n;
    EXPECT_EQ(Eng.ref_num, c.num) << n;
    EXPECT_EQ(Eng.ref_biso, c.biso) << n;
    EXPECT_EQ(Eng.ref_struct, c.structure) << n;
    EXPECT_EQ(Eng.ref_width, c.width) << n;
  }
  // A flag once set stays set; names past n_occ are not looked at.
  Reset_Layer_Stack_Model();
  Reset_Engine();
  Model.n_occ = 1;
  Model.occ_name[1] = "cell_a";
  Model.occ_name[2] = "Biso0101";
  Set_Refined_Quantity_Flags();
  Model.occ_name[1] = "Occ0101";
  Set_Refined_Quantity_Flags();
  EXPECT_TRUE(Eng.ref_cell);
  EXPECT_FALSE(Eng.ref_biso);
}
