// Single-crystal data reduction: settings, observation store, averaging of equivalents.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "metrics/cell.h"
#include "reflections/propagation_vector.h"
#include "sorbane_twin.h"
#include "spacegroups/spg_types.h"

namespace sorbane {

using quellix::Mat3f;
using quellix::Vec3f;

// The observation store grows as a file needs, up to this many reflections (about 250 bytes of
// memory each in a whole run).
inline constexpr int Max_Observations = 100000000;

// The edit descriptor of an integer field: Iw, widened when the largest value it takes has more
// digits (by one more column where it follows another number, so that the two stay apart).
std::string Integer_Field(int w, long long largest, bool after_number);

struct Reduction_Control_Type {
  bool control_mode = false;
  std::string control_file;
  std::string title = " Data reduction on the file: ";
  std::string input_file;
  std::string output_code;
  int format_code = 1;
  bool kvec_given = false;
  Vec3f k{};
  bool trans_given = false;
  Mat3f M{};
  bool scale_given = false;
  float scale = 1.0f;
  bool statistics = false;
  bool twin_given = false;
  Twin_Law_Type twin;  // the TWIN block, when twin_given
  bool epsilon_given = false;
  float epsilon = 0.01f;
  bool cell_given = false;
  quellix::metrics::Cell_Type cell;
  bool wave_given = false;
  float lambda = 0.0f;
  float warning = 0.25f;
  bool powder = false;
  bool domain_averaging = false;
  bool friedel = true;
  std::string spg_symbol;
};

// One array per field, positions 0..n-1 (the store is filled in reading order, then sorted).
struct Observation_List_Type {
  int n = 0;
  std::vector<Vec3f> hkl;
  std::vector<float> I, sigma, tth, ang2, ang3, ang4;
  std::vector<int> numor;
  // SXD files only: the star vector of the file's list, code, wavelength, 2theta, absorption
  // and mean path length as read (tth holds the sin(theta)/lambda there).
  std::vector<int> ivk;
  std::vector<float> cod, lam, tt, absorption, tbar;
  bool real_indices = false;
  void Reserve(int count);
  void Clear();
};

// An independent reflection: its members are the positions ini..fin owned by ini.
struct Independent_Reflection {
  int ini = 0, fin = 0, neqv = 0;
  float mean = 0.0f, sigma = 0.0f;
  double weight_sum = 0.0;
  bool dubious = false;
  int ivk = 0;         // with a propagation vector: the star vector of the leader (0 none)
  quellix::Vec3i H{};  // and the integer part of its indices
};

struct Averaging_Result {
  std::vector<int> owner;  // -1 unassigned, else the leader's position
  std::vector<Independent_Reflection> reflections;
  std::vector<int> absent;  // positions of absent observations
  std::vector<int> star;    // per observation: the star vector that matched it (0 none)
  int nobs = 0;
  float r_internal = 0.0f, r_weighted = 0.0f, mean_intensity = 0.0f, mean_sigma = 0.0f;
};

// Reads the control file <code>.red; false (and a message on the screen) when the run must stop.
bool Read_Control_File(const std::string& name, Reduction_Control_Type& ctl);

// Reads the reflection lines in the layout of ctl.format_code into the store. False when the run
// must stop (missing cell or wavelength, more reflections than `capacity`, too few reflections).
// An SXD file's header and comment lines are copied into `reduced` while reading; format_used is
// then the file's record format.
bool Read_Reflections(const std::vector<std::string>& lines, Reduction_Control_Type& ctl, Observation_List_Type& obs,
                      std::string& format_used, std::ostream* reduced = nullptr, int capacity = Max_Observations);

// Puts the store in ascending order of tth (stable).
void Sort_Observations(Observation_List_Type& obs);

// Absences, grouping within 0.2 of tth, weighted averages and agreement factors. With the group of
// a propagation vector, satellites are classified by the star vectors instead of absences.
void Average_Equivalents(const Observation_List_Type& obs, const quellix::spacegroups::Spg_Type& spg,
                         const Reduction_Control_Type& ctl, Averaging_Result& result,
                         const quellix::reflections::Group_K_Type* gk = nullptr);

// Scattering vector of a normal-beam geometry for wavelength lambda and gamma, omega, nu in degrees.
Vec3f Calc_Normal_Beam_Vector(float lambda, float gamma, float omega, float nu);

// The whole run; returns the exit status (0 success).
int Sorbane_Main(int argc, char** argv, std::istream& keyboard, std::ostream& screen);

}  // namespace sorbane
