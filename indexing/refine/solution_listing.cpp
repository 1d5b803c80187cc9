// The listing block of a solution, its screen line and its row of the solution table.
#include <cmath>

#include "refinement.h"

namespace pravik::refinement {

namespace {
// Writes one solution in its printed forms. Write_Solution_Block drives the rest on the global
// state R: cell and deviations first, then the reduced cell for monoclinic and triclinic, the
// table of lines and the figures of merit. Outside an All_Lines review it goes on to the screen
// line and, unless told not to, the table row. The meaning of a parameter slot depends on the
// system number, so the formats, the volume and the table row must agree on it.
constexpr float Pi_180 = 0.017453292f;
constexpr float Deg_Per_Rad = 57.295776f;

// With wl the half wavelength and q equal to 1/d², sqrt(q) * wl is sin(theta). For q = 0.04 and wl
// = 0.77 the sine is 0.154 and the result about 17.72 degrees.
float Two_Theta_Of(float q, float wl) { return 2.0f * std::asin(std::sqrt(q) * wl) * Deg_Per_Rad; }

// Slots are packed per system: d[2] is C for systems 2 and 3 but B from system 4 on, and d[4] is
// BETA for system 5 but ALP for the triclinic default. A review leaves out the heading of the
// system.
void Write_Cell(const State& r, float V, bool review) {
  const auto& d = r.direct;
  switch (r.system) {
    case 1:
      if (!review) Write_Listing("(/,20X,' C U B I C    S Y S T E M ')");
      Write_Listing("(6X,'DIRECT PARAMETERS :',4X,'A=',F9.5,4X,'VOLUME=',F9.2)", d[1], V);
      break;
    case 2:
    case 3:
      if (!review) {
        if (r.system == 2) Write_Listing("(/,20X,'T E T R A G O N A L   S Y S T E M  ')");
        else Write_Listing("(/,20X,'H E X A G O N A L    S Y S T E M ')");
      }
      Write_Listing("(6X,'DIRECT PARAMETERS :',4X,'A=',F9.5,2X,'C=',F9.5,4X,'VOLUME=',F9.2)", d[1], d[2], V);
      break;
    case 4:
      if (!review) Write_Listing("(/,20X,'O R T H O R H O M B I C    S Y S T E M ')");
      Write_Listing("(2X,'DIRECT PARAMETERS :',4X,'A=',F9.5,2X,'B=',F9.5,2X,'C=',F9.5,3X,'VOLUME=',F8.2)", d[1], d[2],
                    d[3], V);
      break;
    case 5:
      if (!review) {
        Write_Listing("(/,20X,'M O N O C L I N I C    S Y S T E M ')");
        Write_Listing("(1X,'DIRECT PARAMETERS :',1X,'A=',F7.4,' B=',F7.4,' C=',F7.4,1X,'BETA=',F7.3,1X,'VOLUME=',F7.2)",
                      d[1], d[2], d[3], d[4], V);
      } else {
        Write_Listing("(1X,'DIRECT PARAMETERS :',1X,'A=',F7.4,' B=',F7.4,' C=',F7.4,1X,'BETA=',F7.3,1X,'VOLUME=',F8.2)",
                      d[1], d[2], d[3], d[4], V);
      }
      break;
    default:
      if (!review) {
        Write_Listing(
            "(/,20X,'T R I C L I N I C    S Y S T E M ',/,1X,'DIRECT PARAMETERS AND THEIR STANDARD DEVIATIONS :',/,"
            "1X,'A=',F7.4,' B=',F7.4,' C=',F7.4,2X,'ALP=',F7.3,1X,'BET=',F7.3,' GAM=',F7.3,1X,'VOL=',F7.2)",
            d[1], d[2], d[3], d[4], d[5], d[6], V);
      } else {
        Write_Listing(
            "(/,1X,'DIRECT PARAMETERS AND THEIR STANDARD DEVIATIONS :',/,"
            "1X,'A=',F7.4,' B=',F7.4,' C=',F7.4,2X,'ALP=',F7.3,1X,'BET=',F7.3,' GAM=',F7.3,1X,'VOL=',F8.2)",
            d[1], d[2], d[3], d[4], d[5], d[6], V);
      }
      break;
  }
}

// Must follow Write_Cell directly: the values stand under its columns in the same slot order, and
// the triclinic row has no label of its own because the cell's heading already announces the
// deviations.
void Write_Deviations(const State& r) {
  const auto& s = r.sd;
  switch (r.system) {
    case 1: Write_Listing("(6X,'STANDARD DEVIATIONS :',5X,F8.5)", s[1]); break;
    case 2: Write_Listing("(6X,'STANDARD DEVIATIONS :',5X,F8.5,5X,F8.5)", s[1], s[2]); break;
    case 3: Write_Listing("(6X,'STANDARD DEVIATIONS :',7X,F8.5,7X,F8.5)", s[1], s[2]); break;
    case 4: Write_Listing("(2X,'STANDARD DEVIATIONS :',5X,3(F8.5,2X))", s[1], s[2], s[3]); break;
    case 5: Write_Listing("(1X,'STANDARD DEVIATIONS:',2X,F7.4,4X,F7.4,4X,F7.4,7X,F7.3)", s[1], s[2], s[3], s[4]); break;
    default:
      Write_Listing("(4X,F7.4,4X,F7.4,4X,F7.4,7X,F6.3,6X,F6.3,6X,F6.3)", s[1], s[2], s[3], s[4], s[5], s[6]);
      break;
  }
}

// The reference reflection of the line at a position: its nearest miss, its single candidate, or none.
bool Reference_Of(int position, Triple& t) {
  // Positions 0 and N_c + 1 are legal arguments, so the caller can ask for both neighbours of the
  // first and last line without a test. On false, t is left untouched.
  if (position < 1 || position > R.N_c) return false;
  const int j = Line_At(position);
  const int count = Work.count(j, 8);
  if (count == 0) {
    t = R.miss[j];
    return true;
  }
  if (count == 1) {
    t = Work.list(j, 8)[0];
    return true;
  }
  return false;
}

void Write_Line_Rows(const State& r) {
  const Powder_Lines_Type& lines = Lines;
  const float wl = Half_Wave();
  // r.z is a theta shift in radians, doubled and turned into degrees here: z = 0.0005 gives about
  // 0.0573 degrees.
  const float shift = 2.0f * r.z * Deg_Per_Rad;
  Write_Listing(
      "(/,4X,'H',3X,'K',3X,'L',4X,'DOBS',5X,'DCAL',4X,'DOBS-DCAL',1X,'2TH.OBS',2X,'2TH.CAL',2X,'DIF.2TH.',/)");
  // Neighbours are taken by position in the listing and not by the index j, which Line_At
  // supplies.
  for (int position = 1; position <= r.N_c; ++position) {
    const int j = Line_At(position);
    const std::vector<Triple>& list = Work.list(j, 8);
    const float d_obs = lines.d[j], tt_obs = lines.two_theta[j];
    // An unindexed line shows its nearest miss: the 16 stars cover the DCAL and difference
    // columns, and 2TH.CAL stays blank. The row is starred when a neighbouring line refers to the
    // same reflection. Reference_Of reads the global R, so r must be that same state for the
    // comparison to hold.
    if (list.empty()) {
      const Triple& m = r.miss[j];
      Triple before, after;
      const bool starred =
          (Reference_Of(position - 1, before) && before == m) || (Reference_Of(position + 1, after) && after == m);
      Write_Listing(starred ? "('*(',I3,2I4,')',F9.5,2X,16('*'),F10.3,9X,F8.3,'*')"
                            : "(1X,'(',I3,2I4,')',F9.5,2X,16('*'),F10.3,9X,F8.3)",
                    m.h, m.k, m.l, d_obs, tt_obs, r.miss_delta[j]);
      continue;
    }
    bool first = true;
    for (const Triple& t : list) {
      // The zero shift is taken off the calculated angle, and the observed values are used as
      // stored. The spacing below is derived from this shifted angle, so with a nonzero z it
      // differs from 1/sqrt(Q).
      const float tt = Two_Theta_Of(Q_Calc(r.system, r.p, t), wl) - shift;
      const float d_c = wl / std::sin(tt / 2.0f * Pi_180);
      const float ed = d_obs - d_c, e2t = tt_obs - tt;
      if (first) {
        const bool starred = list.size() == 1 && r.marker[j] == -808;
        Write_Listing(starred ? "(1X,'*',I3,2I4,F10.5,F9.5,F10.5,F9.3,F9.3,F8.3,' *')"
                              : "(2X,I3,2I4,F10.5,F9.5,F10.5,F9.3,F9.3,F8.3)",
                      t.h, t.k, t.l, d_obs, d_c, ed, tt_obs, tt, e2t);
        first = false;
      } else {
        // Further candidates of the same line leave the observed columns blank, so each observed
        // spacing and angle is printed once.
        Write_Listing("(2X,I3,2I4,11X,F8.5,F10.5,5X,5X,F8.3,F8.3)", t.h, t.k, t.l, d_c, ed, tt, e2t);
      }
    }
  }
}

}  // namespace

// Angles are in degrees. The hexagonal factor is sin(120°): a = 5 and c = 7 give about 151.55.
float Cell_Volume(int system, const Parameter_Slots& d) {
  switch (system) {
    case 1: return d[1] * d[1] * d[1];
    case 2: return d[1] * d[1] * d[2];
    case 3: return 0.8660254f * d[1] * d[1] * d[2];
    case 4: return d[1] * d[2] * d[3];
    case 5: return d[1] * d[2] * d[3] * std::sin(d[4] * Pi_180);
    default: {
      const float ca = std::cos(d[4] * Pi_180), cb = std::cos(d[5] * Pi_180), cg = std::cos(d[6] * Pi_180);
      // The clamp keeps the root real when rounding or impossible angles make the term negative.
      // Three angles of 130° give about -0.77, hence a volume of 0 and not a NaN.
      return d[1] * d[2] * d[3] * std::sqrt(std::max(0.0f, 1.0f - ca * ca - cb * cb - cg * cg + 2.0f * ca * cb * cg));
    }
  }
}

// Meant for systems 5 and 6 only, as lower systems do not fill the slots in this order. The
// monoclinic d[4] is beta, so it goes in the middle between two right angles. The result holds the
// edges in 0 to 2, the angles in 3 to 5 and the volume in 6.
std::array<float, 7> Reduced_Of(int system, const Parameter_Slots& d) {
  std::array<float, 7> out{};
  if (system == 5)
    Reduce_Cell(d[1], d[2], d[3], 90.0f, d[4], 90.0f, out[0], out[1], out[2], out[3], out[4], out[5], out[6]);
  else Reduce_Cell(d[1], d[2], d[3], d[4], d[5], d[6], out[0], out[1], out[2], out[3], out[4], out[5], out[6]);
  return out;
}

void Write_Solution_Block(const Merit& merit, bool no_row) {
  const State& r = R;
  const bool review = r.mode == Mode::All_Lines;
  const float V = Cell_Volume(r.system, r.direct);
  const float two_z = 2.0f * r.z * Deg_Per_Rad;
  // Tied to a count of exactly 1, so the blocks of later accepted solutions do not repeat the
  // warning.
  if (!review && unrefined_flag && accepted_solutions == 1)
    Write_Listing("(/,10X,'WARNING ! THE FOLLOWING SOLUTION IS NOT REFINED !',/)");
  Write_Cell(r, V, review);
  Write_Deviations(r);
  if (r.zero_refined) {
    // The indents are those of the cell and deviation lines above, to keep the block aligned.
    const char* indent = r.system <= 3 ? "6X" : (r.system == 4 ? "2X" : "1X");
    Write_Listing(std::string("(") + indent + ",'REFINED ZERO-POINT SHIFT :',F7.4,' deg. 2-theta')", two_z);
  }
  // Stays all zero for systems 1 to 4, and the table row below reads it for systems 5 and 6 only.
  std::array<float, 7> reduced{};
  if (r.system >= 5) {
    reduced = Reduced_Of(r.system, r.direct);
    if (r.system == 5)
      Write_Listing("(/,1X,'REDUCED CELL :',1X,'A=',F7.4,' B=',F7.4,' C=',F7.4,1X,'BETA=',F7.3,1X,'VOLUME=',F7.2)",
                    reduced[0], reduced[1], reduced[2], reduced[4], reduced[6]);
    else
      Write_Listing(
          "(/,1X,'REDUCED CELL :',/,1X,'A=',F7.4,' B=',F7.4,' C=',F7.4,2X,'ALP=',F7.3,1X,'BET=',F7.3,' GAM=',F7.3,"
          "1X,'VOL=',F7.2)",
          reduced[0], reduced[1], reduced[2], reduced[3], reduced[4], reduced[5], reduced[6]);
  }
  if (Options.density_mode == 2)
    Write_Listing("(/,6X,'NUMBER OF MOLECULES IN THE UNIT CELL :  ',7X,'Z=',I3)", Options.Z);
  Write_Line_Rows(r);
  Write_Listing(
      "(/,10X,'* NUMBER OF LINES',/,15X,'.- LINES INPUT      =',I5,/,15X,'.- LINES INDEXED    =',I5,/,"
      "15X,'.- LINES CALCULATED =',I5)",
      r.N_c, merit.n, merit.N_calc);
  const float tol = Lines.max_two_theta_error;
  if (!review) {
    Write_Listing(
        "(10X,'* MEAN ABSOLUTE DISCREPANCIES',/,46X,'<Q> =',E11.4,/,33X,'<DELTA(2-THETA)> =',E11.4,/,"
        "15X,'MAX. ERROR ACCEPTED (DEG. 2-THETA) =',E11.4)",
        merit.mean_Q, merit.mean_2t, tol);
  } else {
    Write_Listing(
        "(10X,'* AVERAGE 2-Theta DIFFERENCE FOR INDEXED LINES =',F7.4,/,10X,'* MEAN ABSOLUTE DISCREPANCIES',/,"
        "46X,'<Q> =',E11.4,/,33X,'<DELTA(2-THETA)> =',E11.4,/,15X,'MAX. ERROR ACCEPTED (DEG. 2-THETA) =',E11.4)",
        merit.mean_signed, merit.mean_Q, merit.mean_2t, tol);
  }
  // With 20 lines available, a review gives M and F at 20 and then F over all n indexed lines; for
  // n = 35 that is M(20), F(20) and F(35). Otherwise M and F are both given at n.
  if (review && merit.has_20) {
    Write_Listing(
        "(10X,'* FIGURES OF MERIT',/,17X,'1.- M(',I3,') =',F7.1,/,17X,'2.- F(',I3,') =',F7.1,'(',F7.4,',',I5,')',/,"
        "17X,'3.- F(',I3,') =',F7.1,'(',F7.4,',',I5,')',/)",
        20, merit.M20, 20, merit.F20, merit.mean_2t_20, merit.N20, merit.n, merit.F, merit.mean_2t, merit.N_calc);
  } else {
    Write_Listing(
        "(/,/,10X,'* FIGURES OF MERIT',/,17X,'1.- M(',I3,') =',F7.1,/,17X,'2.- F(',I3,') =',F7.1,'(',F7.4,',',I5,')',/)",
        merit.n, merit.M, merit.n, merit.F, merit.mean_2t, merit.N_calc);
  }
  // A review ends in the listing, without a second screen line or table row for the solution.
  // no_row drops the row alone.
  if (review) return;
  Print_Solution_Line(V, merit.n, merit.M, merit.F, merit.mean_2t, merit.N_calc);
  if (no_row) return;
  const auto& d = r.direct;
  // Starts as a cubic cell, and each case replaces only what its system frees: tetragonal gives a,
  // a, c with right angles.
  float cell[6] = {d[1], d[1], d[1], 90.0f, 90.0f, 90.0f};
  float volume = V;
  switch (r.system) {
    case 2: cell[2] = d[2]; break;
    case 3:
      cell[2] = d[2];
      cell[5] = 120.0f;
      break;
    case 4:
      cell[1] = d[2];
      cell[2] = d[3];
      break;
    case 5:
      cell[1] = d[2];
      cell[2] = d[3];
      cell[4] = d[4];
      // The row takes the volume of the reduced cell, while its edges and angle remain those of
      // the refined cell.
      volume = reduced[6];
      break;
    case 6:
      for (int i = 0; i < 6; ++i) cell[i] = d[i + 1];
      volume = reduced[6];
      break;
    default: break;
  }
  // IMP: the lines of the figures of merit left unindexed. The lines the harmonic check moved to
  // the end of the pass are among them, so M, the lines of the pass, would count them twice.
  Write_Table_Row(cell, System_Words[r.system], volume, two_z, merit.M, merit.F, merit.n, r.N_c - merit.n);
}

}  // namespace pravik::refinement
