// Listing of the soft constraints of a phase.
#include "setup/soft_constraints.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>

#include "model/pcr_phase_model.h"
#include "base/setup_output.h"
#include "spacegroups/point_rotations.h"
#include "strings/fixed_text.h"
#include "system/format_engine.h"
#include "base/run_units.h"

namespace tarnvale {

namespace {

// Prints a phase's distance, angle and moment restraints in that order, each group only when its
// count is at least one. For distances and angles one sentence per restraint is built and sent to
// both units, while the operator lines from Restraint_Operator_Line go to the listing alone; the
// summary gets a closing pointer to them instead. Moments carry no operator. Nothing in the phase
// is changed.
constexpr std::string_view Operation_Head = " -> The following operation will be applied to the second atom:";
constexpr std::string_view Columns = "    ITnum  Rotation part       Associated Translation";

}  // namespace

// The sign of the code picks the half of the table: the operations with the inversion follow the
// proper rotations, 24 entries later in the cubic table and 12 later in the hexagonal one. Code -3
// gives number 27, read at index 26; code -30 gives 6 + 12 = 18, read at index 17. Hexagonal
// numbers start again at 1, so codes 1 and 25 print the same number and the rotation text has to
// tell them apart.
std::string Restraint_Operator_Line(int code, const quellix::Vec3f& t) {
  const int a = std::abs(code);
  int number = code;
  std::string_view text = "** no entry **";
  if (a >= 1 && a <= 24) {
    number = a + (code < 0 ? 24 : 0);
    text = quellix::spacegroups::Cubic_Operations[number - 1].Xyz;
  } else if (a >= 25 && a <= 36) {
    number = a - 24 + (code < 0 ? 12 : 0);
    text = quellix::spacegroups::Hexagonal_Operations[number - 1].Xyz;
  }
  return quellix::system::Write_Format("(a,i2,a,a14,a,3f8.4,a)", "     (", number, ") ", text, " + {", t[0], t[1], t[2],
                                       "}");
}

void List_Soft_Constraints(int k) {
  const PCR_Phase_Type& ph = PCR_Phases[k];
  const std::string see = "    (See output file *.OUT for symmetry details)";
  if (ph.Dis >= 1) {
    List_Line("(/,a,i3,/)", " => Constraints on distances for phase", k);
    Summary_Line("(a,i3)", " => Constraints on distances for phase", k);
    // The cap keeps the index within Max_Soft_Constraints even when the phase's count is larger;
    // restraints beyond it are not listed. Numbering starts at 1.
    for (int i = 1; i <= std::min(ph.Dis, Max_Soft_Constraints); ++i) {
      const std::size_t s = i;
      const auto line = [&](int unit) {
        quellix::system::Write_Format_To_Unit(unit, "(5a,f9.5,a,f9.5)", "    Distance between ",
                                              quellix::strings::Trim_Right(ph.Dist_Label(1, i)), " and ",
                                              quellix::strings::Trim_Right(ph.Dist_Label(2, i)), " is ",
                                              ph.Dist_Value[s], " with standard error: ", ph.Dist_Sigma[s]);
      };
      line(Listing_Unit);
      List_Line("(a,/,a)", Operation_Head, Columns);
      List_Line("(a)", Restraint_Operator_Line(ph.Dist_Symop[s], ph.Dist_Trans[s]));
      line(Summary_Unit);
    }
    Summary_Line("(a)", see);
  }
  if (ph.Ang >= 1) {
    List_Line("(/,a,i3,/)", " => Constraints on angles for phase", k);
    Summary_Line("(a,i3)", " => Constraints on angles for phase", k);
    for (int i = 1; i <= std::min(ph.Ang, Max_Soft_Constraints); ++i) {
      const std::size_t s = i;
      const auto line = [&](int unit) {
        quellix::system::Write_Format_To_Unit(unit, "(7a,f9.5,a,f9.5)", "    Angle between atoms ",
                                              quellix::strings::Trim_Right(ph.Ang_Label(1, i)), ", ",
                                              quellix::strings::Trim_Right(ph.Ang_Label(2, i)), " and ",
                                              quellix::strings::Trim_Right(ph.Ang_Label(3, i)), " is ", ph.Ang_Value[s],
                                              " with standard error: ", ph.Ang_Sigma[s]);
      };
      line(Listing_Unit);
      List_Line("(a,/,a)", " -> The following operation will be applied to the second and third atoms:", Columns);
      // The first atom is used as it stands, so operators 1 and 2 of an angle belong to its second
      // and third atoms.
      List_Line("(a)", Restraint_Operator_Line(ph.Ang_Symop(1, i), ph.Ang_Trans(1, i)));
      List_Line("(a)", Restraint_Operator_Line(ph.Ang_Symop(2, i), ph.Ang_Trans(2, i)));
      line(Summary_Unit);
    }
    Summary_Line("(a)", see);
  }
  if (ph.Mom >= 1) {
    List_Line("(/,a,i3,/)", " => Constraints on magnetic moments for phase", k);
    Summary_Line("(a,i3)", " => Constraints on magnetic moments for phase", k);
    for (int i = 1; i <= std::min(ph.Mom, Max_Soft_Constraints); ++i) {
      const std::size_t s = i;
      Both_Lines("(3a,f8.3,a,f8.5,/)", "    Moment of ", quellix::strings::Trim_Right(ph.Mom_Label[s]), " is ",
                 ph.Mom_Value[s], " with standard error: ", ph.Mom_Sigma[s]);
    }
  }
}

}  // namespace tarnvale
