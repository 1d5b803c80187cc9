// Moves of search parameters through the cross-reference, domain compensation, and the best
// list's storing and restoring of configurations.
#include <gtest/gtest.h>

#include "search/annealing_moves.h"
#include "base/run_arrays.h"

namespace {

using namespace tarnvale;

template <class T>
void Make_Array(quellix::Slot_Vector<T>& a, int n) {
  a.Resize(n);
}
template <class T>
void Make_Array(quellix::Table2<T>& a, int n1, int n2) {
  a.Resize(n1, n2);
}

// The model and the parameter tables are global, so SetUp has to clear whatever a test may have
// touched: 40 atoms, the largest number used here, the phase parameters and the domain switch.
class Annealing_Moves_Model : public ::testing::Test {
 protected:
  static constexpr int Params = 6;
  void SetUp() override {
    for (int a = 1; a <= 40; ++a) PCR_Atoms[a] = PCR_Atom_Type{};
    PCR_Phases[1].PAR.Fill(0.0f);
    PCR_Phases[1].PAR_Code.Fill(0.0f);
    PCR_Phases[1].PAR_Aux.Fill(0.0f);
    PCR_Phases[1].Magnetic.MagDom_Set = 0;
    Make_Array(Refined_Params.ILI, Params);
    Make_Array(Refined_Params.NUMPAR, Params);
    Make_Array(Refined_Params.IANA, Params);
    Make_Array(Refined_Params.SHF, Params);
    // One row per search parameter, one column per entry of the best list.
    Make_Array(Refined_Params.SOLUC, Params, SA_Max_Solutions);
  }
  // Search parameter i is parameter number np.
  static void Search(int i, int np) {
    Refined_Params.ILI[i] = np;
    Refined_Params.NUMPAR[np] = 1;
  }
  // Ties an atom slot to parameter np: a move of the parameter by step shifts the slot by mult
  // times step, so -1 moves it the opposite way.
  static void Carry_Atom(int atom, int slot, int np, float mult, float value) {
    PCR_Atom_Type& a = PCR_Atoms[atom];
    a.Atom_Par[slot] = value;
    a.Atom_Codes[slot] = mult;
    a.Atom_Aux[slot] = static_cast<float>(np);
  }
  static float& X(int atom, int slot) { return PCR_Atoms[atom].Atom_Par[slot]; }
  // The populations get a multiplier but no parameter number; a test sets Dom_Pop_Par itself for
  // the domain it wants to move.
  static MagDom_Set_Type& Two_Domains(float p1, float p2) {
    PCR_Phases[1].Magnetic.MagDom_Set = 1;
    MagDom_Set_Type& d = Magnetic_Domains.Sets[1];
    d = MagDom_Set_Type{};
    d.N_Dom = 2;
    d.Dom_Pop[1][1] = p1;
    d.Dom_Pop[2][1] = p2;
    d.Dom_Pop_Code[1][1] = 1.0f;
    d.Dom_Pop_Code[2][1] = 1.0f;
    return d;
  }
  SA_Cross_Reference x;
};

TEST_F(Annealing_Moves_Model, AParameterOfThreeAtomSlotsMovesThemAllAndAdvancesTheListPosition) {
  Search(1, 1);
  Search(2, 2);
  Search(3, 3);
  Carry_Atom(1, 1, 1, 1.0f, 0.10f);
  Carry_Atom(2, 2, 1, 1.0f, 0.20f);
  Carry_Atom(2, 3, 2, 1.0f, 0.40f);  // parameter 2: a single item
  Carry_Atom(3, 1, 1, -1.0f, 0.30f);
  PCR_Phases[1].PAR(7, 1) = 2.0f;  // parameter 3: one phase parameter
  PCR_Phases[1].PAR_Code(7, 1) = 1.0f;
  PCR_Phases[1].PAR_Aux(7, 1) = 3.0f;
  // Count gives the number of atom items of a parameter; the phase parameter is marked by -1.
  ASSERT_EQ(Map_SA_Parameter_Items(1, 1, 0, 3, 3, x), "");
  EXPECT_EQ(x.Count[1], 3);
  EXPECT_EQ(x.Count[2], 1);
  EXPECT_EQ(x.Count[3], -1);
  // next starts at the number of search parameters. The move of parameter 1 advances it by its two
  // items beyond the first, 3 to 5, while a single-item parameter leaves it alone. The 9 shows
  // that corrected is really written.
  int next = 3, corrected = 9;
  float step = 0.1f;
  Apply_SA_Move(1, 1, 1, next, x, step, corrected);
  EXPECT_EQ(next, 5);
  EXPECT_EQ(corrected, 0);
  EXPECT_NEAR(X(1, 1), 0.2f, 1e-6f);
  EXPECT_NEAR(X(2, 2), 0.3f, 1e-6f);
  EXPECT_NEAR(X(3, 1), 0.2f, 1e-6f);
  EXPECT_NEAR(X(2, 3), 0.4f, 1e-6f);
  Apply_SA_Move(1, 1, 3, next, x, step, corrected);
  EXPECT_EQ(next, 5);
  EXPECT_NEAR(PCR_Phases[1].PAR(7, 1), 2.1f, 1e-6f);
  // The reverse move with the same start restores every item.
  next = 3;
  // next has to go back to 3 as well, or the move would not find the further items of parameter 1.
  step = -0.1f;
  Apply_SA_Move(1, 1, 1, next, x, step, corrected);
  EXPECT_NEAR(X(1, 1), 0.1f, 1e-6f);
  EXPECT_NEAR(X(3, 1), 0.3f, 1e-6f);
}

TEST_F(Annealing_Moves_Model, DomainPopulationsKeepTheirSum) {
  struct Case {
    const char* what;
    float p1, p2;
    int moved_domain;
    float step;
    int corrected;
    float e1, e2, final_step;
  };
  // Halved once: a step of 0.5 would leave domain 2 at -0.2, so 0.25 is taken, giving 0.95 and
  // 0.05. Refused: 1.3 - 0.1 is still above 1 and so is 1.3 - 0.05, so the step comes back as 0.
  // The sum is kept even where it is 1.5.
  const Case cases[] = {
      {"halved once", 0.7f, 0.3f, 1, 0.5f, -1, 0.95f, 0.05f, 0.25f},
      {"fits", 0.7f, 0.3f, 1, 0.1f, 0, 0.8f, 0.2f, 0.1f},
      {"the compensating population itself", 0.7f, 0.3f, 2, 0.1f, 0, 0.7f, 0.3f, 0.1f},
      {"compensation already out of range: refused", 0.2f, 1.3f, 1, 0.1f, -1, 0.2f, 1.3f, 0.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // All cases share one fixture object, so the store is cleared by hand for each of them.
    SetUp();
    MagDom_Set_Type& d = Two_Domains(c.p1, c.p2);
    d.Dom_Pop_Par[c.moved_domain][1] = 1.0f;
    Search(1, 1);
    ASSERT_EQ(Map_SA_Parameter_Items(1, 1, 0, 0, 1, x), "");
    int next = 1, corrected = 9;
    float step = c.step;
    Apply_SA_Move(1, 1, 1, next, x, step, corrected);
    EXPECT_EQ(corrected, c.corrected);
    EXPECT_NEAR(step, c.final_step, 1e-6f);
    EXPECT_NEAR(d.Dom_Pop[1][1], c.e1, 1e-6f);
    EXPECT_NEAR(d.Dom_Pop[2][1], c.e2, 1e-6f);
  }
}

// One divisor serves plain and chiral populations together: 0.6 + 0.6 + 0.3 + 0.5 = 2, so each
// value is halved.
TEST_F(Annealing_Moves_Model, DomainPopulationsAreRenormalisedToSumOne) {
  MagDom_Set_Type& d = Two_Domains(0.6f, 0.6f);
  d.Dom_Pop[1][2] = 0.3f;
  d.Dom_Pop[2][2] = 0.5f;
  Normalise_Domain_Populations(1);
  EXPECT_NEAR(d.Dom_Pop[1][1], 0.3f, 1e-6f);
  EXPECT_NEAR(d.Dom_Pop[2][1], 0.3f, 1e-6f);
  EXPECT_NEAR(d.Dom_Pop[1][2], 0.15f, 1e-6f);
  EXPECT_NEAR(d.Dom_Pop[2][2], 0.25f, 1e-6f);
  // All zero: left alone, no NaN.
  Two_Domains(0.0f, 0.0f);
  Normalise_Domain_Populations(1);
  EXPECT_EQ(Magnetic_Domains.Sets[1].Dom_Pop[1][1], 0.0f);
}

TEST_F(Annealing_Moves_Model, ItemsBeyondTheListsAreRefused) {
  Search(1, 1);
  for (int a = 1; a <= 40; ++a)
    for (int k = 1; k <= PCR_Max_Atom_Parameters; ++k) Carry_Atom(a, k, 1, 1.0f, 0.0f);  // 2560 items
  EXPECT_NE(Map_SA_Parameter_Items(1, 1, 0, 40, 1, x).find("more than 2490 atom items"), std::string::npos);
  // Atoms 39 and 40 still carry the parameter, but the atom range ends at 38 and they are not
  // counted: 38 x 64 = 2432.
  EXPECT_EQ(Map_SA_Parameter_Items(1, 1, 0, 38, 1, x), "");  // 2432 fit
}

// Only the first item's value of each parameter is stored. Restoring entry 2 gives parameter 1 the
// shift 0.10 - 0.30 = -0.20, and the later item follows as 0.70 + (-1)(-0.20) = 0.90.
TEST_F(Annealing_Moves_Model, StoredConfigurationsComeBackWithTheirSharedItems) {
  Search(1, 1);
  Search(2, 2);
  Carry_Atom(1, 1, 1, 1.0f, 0.10f);
  Carry_Atom(2, 1, 1, -1.0f, 0.90f);  // a later item: moves by -1 times the first's shift
  Carry_Atom(2, 2, 2, 1.0f, 0.25f);
  SA_Best_List list;
  list.Clear(3);
  Store_SA_Configuration(list, 1, 1, 1, 0, 2, 12.5f);
  EXPECT_EQ(list.Cost[1], 12.5f);
  EXPECT_EQ(Refined_Params.SOLUC(1, 1), 0.10f);
  EXPECT_EQ(Refined_Params.SOLUC(2, 1), 0.25f);
  X(1, 1) = 0.30f;
  X(2, 1) = 0.70f;
  X(2, 2) = 0.60f;
  Store_SA_Configuration(list, 1, 1, 1, 0, 2, 8.0f);  // a better one: the first moves to entry 2
  EXPECT_EQ(Refined_Params.SOLUC(1, 2), 0.10f);
  EXPECT_EQ(list.Filled(), 2);
  Set_SA_Configuration(1, 1, 0, 2, 2);
  EXPECT_NEAR(X(1, 1), 0.10f, 1e-6f);
  EXPECT_NEAR(X(2, 1), 0.90f, 1e-6f);
  EXPECT_NEAR(X(2, 2), 0.25f, 1e-6f);
  // The shift of the first item stays in SHF, the quantity from which the shared items are moved.
  EXPECT_NEAR(Refined_Params.SHF[1], -0.20f, 1e-6f);
}

}  // namespace
