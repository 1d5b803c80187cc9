// Closing listings of the final output: the cell-content masses of a phase and the sizes of the
// refinement's arrays.
#include <cstdint>

#include "output/final_writers.h"
#include "setup/phase_content.h"
#include "base/run_arrays.h"
#include "base/run_dimensions.h"
#include "system/format_engine.h"

namespace tarnvale {

namespace {

// One row of the second block of the listing. Both pointers refer to string literals, so a row
// owns nothing and can be built at compile time.
struct Fixed_Limit {
  // At most eight characters: the loop in Report_Array_Dimensions cuts a longer name when it pads
  // the label.
  const char* Key;
  int Value;
  // Starts with a blank, which is the only gap between the number and the description, since the
  // format puts none there.
  const char* Text;
};

using D = Run_Dimensions_Type;
// Rows are printed in the order given here, and a new row is listed without any other change.
// Being constexpr, the table accepts only limits that are compile-time constants; sizes chosen at
// run time are read from the Run_Dimensions object instead.
constexpr Fixed_Limit Fixed_Limits[] = {
    {"NPATT", D::NPATT, " Max.num. of powder diffraction patterns                    "},
    {"NATS", D::NATS, " Max.num. of atoms (all kind) in asymmetric unit            "},
    {"MPAR", D::MPAR, " Max.num. of non atomic parameters/phase                    "},
    {"IEXCL", D::IEXCL, " Max.num. of excluded regions                               "},
    {"IBACP", D::IBACP, " Max.num. of background points for interpolation            "},
    {"NPHT", D::NPHT, " Max.num. of phases                                         "},
    {"NMAGM", D::NMAGM, " Max.num. of rotation-matrices sets for magnetic structure  "},
    {"NBASIS", D::NBASIS, " Max.num. of basis functions associated to a single atom    "},
    {"NIREPS", D::NIREPS, " Max.num. of irreducible representations to be combined     "},
    {"N_EQ", D::N_EQ, " Max.num. of user-supplied symmetry operators/propagation vectors"},
    {"NGL", D::NGL, " Max.num. of global parameters/diffraction pattern          "},
    {"N_LINC", D::N_LINC, " Max.num. of global linear restraints                        "},
    {"NAT_P", D::NAT_P, " Max.num. of atomic parameters per atom                     "},
    {"NCONST", D::NCONST, " Max.num. of slack constraints per phase                    "},
    {"N_SPE", D::N_SPE, " Max.num. of different chemical species                     "},
    {"N_FORM", D::N_FORM, " Max.num. of scattering factor values in a table            "},
    {"NPR", D::NPR, " Max.num. of points defining a numerical profile            "},
    {"INPR", D::INPR, " Max.num. of different numerical peak shapes                "},
    {"NPRC", D::NPRC, " Max.num. of terms in the table for correcting intensities  "},
    {"NSOL", D::NSOL, " Max.num. of solutions to be stored in Montecarlo searchs   "},
};

}  // namespace

void Write_Atomic_Masses(int phase, float& total, float& atz, bool list) { Calc_Cell_Content(phase, total, atz, list); }

// Prints two blocks: the sizes and byte counter held in the run's global state, then the
// compile-time table. It only reads that state, so the figures are those at the moment of the
// call.
void Report_Array_Dimensions(int unit) {
  namespace qy = quellix::system;
  const char* rule = " ------------------------------------------------------------------";
  const char* short_rule = " ----------------------------------------------------------";
  qy::Write_Format_To_Unit(unit, "(/,a)", rule);
  // The 4 is a literal here and in the second block, not derived from the element type of the
  // arrays.
  qy::Write_Format_To_Unit(unit, "(a,i2)", " => Number of bytes for floating point variables:", 4);
  qy::Write_Format_To_Unit(unit, "(a)", " => Dimensions of dynamic allocated arrays in this run of Tarnvale:");
  qy::Write_Format_To_Unit(unit, "(a,/)", rule);
  // A counter beyond nine digits is written in full rather than as a field of asterisks.
  const long long bytes = Run_Array_State.Allocated_Bytes;
  // 999999999 just fills i9, while 1000000000 needs ten columns and takes i12, which leaves two
  // blanks before it.
  qy::Write_Format_To_Unit(unit, bytes <= 999999999LL ? "(a,i9,a,/)" : "(a,i12,a,/)",
                           " => Total approximate array memory (dynamic + static): ", bytes, " bytes");
  const Run_Dimensions_Type& d = Run_Dimensions;
  // The i8 field holds values up to 99999999.
  qy::Write_Format_To_Unit(unit, "(a,i8,a)", "    MaxPOINT= ", d.MaxPOINT,
                           " Max.num. of points(+int. Inten.)/diffraction pattern       ");
  // The listing shows this value under the label MaxREFLT, though the member is MaxREFLX.
  qy::Write_Format_To_Unit(unit, "(a,i8,a)", "    MaxREFLT= ", d.MaxREFLX,
                           " Max.num. of reflections/diffraction pattern               ");
  qy::Write_Format_To_Unit(unit, "(a,i8,a)", "    MaxPARAM= ", d.MaxPARAM,
                           " Max.num. of refinable parameters                          ");
  qy::Write_Format_To_Unit(unit, "(a,i8,a)", "    MaxOVERL= ", d.MaxOVERL,
                           " Max.num. of overlapping reflections                       ");
  qy::Write_Format_To_Unit(unit, "(/,a)", short_rule);
  qy::Write_Format_To_Unit(unit, "(a,i2)", " => Number of bytes for floating point arrays:", 4);
  qy::Write_Format_To_Unit(unit, "(a)", " => Dimensions of fixed arrays in this release of Tarnvale:");
  qy::Write_Format_To_Unit(unit, "(a,/)", short_rule);
  for (const Fixed_Limit& f : Fixed_Limits) {
    std::string key = "    ";
    key += f.Key;
    // Pads the label so that the equals signs line up with those of the first block: NGL gives 4 +
    // 3 = 7 characters, five blanks bring it to 12, and "= " makes 14, the length of the MaxPOINT
    // label.
    key.resize(12, ' ');
    key += "= ";
    qy::Write_Format_To_Unit(unit, "(a,i8,a)", key, f.Value, f.Text);
  }
}

}  // namespace tarnvale
