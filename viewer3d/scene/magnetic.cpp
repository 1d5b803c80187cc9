/*
 * Expands an atom with Fourier components into its symmetry images, then evaluates moments from
 * the stored result. The setup must come first: adding an atom reads its operators, centrings and
 * propagation vectors, and stores every image's position and transformed components with the atom.
 * The moment functions then only combine those components with a phase factor for the requested
 * cell, or for a free angle in the envelope. Moments stay along the crystal axes until
 * Moment_To_Cartesian, while envelope points come back already converted.
 */
#include "magnetic.h"

#include <cmath>

#include "math/vector_matrix.h"
#include "scene_geometry.h"
#include "spacegroups/operator_text.h"
#include "strings/fixed_text.h"

namespace orrimex {

namespace {

constexpr float Two_Pi = 6.28318530717958647692f;

// The exponent is negative: a quarter cycle gives -i and half a cycle gives -1. Stored components
// and later cell factors both use this sign, so their phases add up.
std::complex<float> Phase_Factor(double cycles) {
  const double a = -2.0 * M_PI * cycles;
  return {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
}

// Reads the present setup, not the one the atom was added under. The zero vector returned without
// a setup drops the cell term, so a line then has the same moment in every cell.
Vec3f K_Vector_Of(int k_index) {
  if (!Magnetic_Setup) return {0, 0, 0};
  const auto& v = Magnetic_Setup->propagation_vectors;
  if (k_index < 1 || k_index > static_cast<int>(v.size())) return {0, 0, 0};
  return v[k_index - 1];
}

}  // namespace

void Set_Magnetic_Description(char lattice, const std::vector<Vec3f>& propagation_vectors,
                              const std::vector<std::string>& operator_texts,
                              const std::vector<std::vector<std::string>>& magnetic_operator_texts, int nk, int nsym,
                              int nset) {
  nk = std::max(nk, 0);
  nsym = std::max(nsym, 0);
  nset = std::max(nset, 0);
  Magnetic_Setup_Type setup;
  setup.lattice_symbol = lattice;
  for (int i = 0; i < nk && i < static_cast<int>(propagation_vectors.size()); ++i)
    setup.propagation_vectors.push_back(propagation_vectors[i]);
  // Missing texts become blanks, so each operator ends up with exactly nset magnetic texts.
  // Add_Magnetic_Atom takes that count from the first operator and indexes the others by it.
  for (int s = 0; s < nsym; ++s) {
    const std::string text = s < static_cast<int>(operator_texts.size()) ? operator_texts[s] : "";
    setup.symmetry_operator_texts.push_back(quellix::strings::Fit_Text(text, 80));
    std::vector<std::string> sets;
    for (int q = 0; q < nset; ++q) {
      std::string m;
      if (s < static_cast<int>(magnetic_operator_texts.size()) &&
          q < static_cast<int>(magnetic_operator_texts[s].size()))
        m = magnetic_operator_texts[s][q];
      sets.push_back(quellix::strings::Fit_Text(m, 80));
    }
    setup.magnetic_operator_texts.push_back(std::move(sets));
  }
  // Atoms already in the scene are not recomputed; they keep the images and transformed components
  // of the setup they were added under.
  Magnetic_Setup = std::move(setup);
}

void Clear_Magnetic_Description() { Magnetic_Setup.reset(); }

std::vector<Vec3f> Lattice_Centrings(char lattice) {
  const float h = 0.5f, t1 = 1.0f / 3.0f, t2 = 2.0f / 3.0f;
  switch (lattice) {
    case 'A':
    case 'a': return {{0, 0, 0}, {0, h, h}};
    case 'B':
    case 'b': return {{0, 0, 0}, {h, 0, h}};
    case 'C':
    case 'c': return {{0, 0, 0}, {h, h, 0}};
    case 'I':
    case 'i': return {{0, 0, 0}, {h, h, h}};
    case 'R':
    case 'r': return {{0, 0, 0}, {t2, t1, t1}, {t1, t2, t2}};
    case 'F':
    case 'f': return {{0, 0, 0}, {0, h, h}, {h, 0, h}, {h, h, 0}};
    default: return {{0, 0, 0}};
  }
}

bool Add_Magnetic_Atom(std::string_view label, std::string_view species, const Vec3f& position,
                       const std::vector<Fourier_Component>& components, float scale, bool hidden, bool group,
                       const Envelope_Options& envelope) {
  if (!Magnetic_Setup) return false;
  const auto& setup = *Magnetic_Setup;
  Scene_Mag_Atom_Type atom;
  atom.label = std::string(quellix::strings::Trim_Right(label.substr(0, std::min<std::size_t>(label.size(), 10))));
  atom.species = std::string(quellix::strings::Trim_Right(species.substr(0, std::min<std::size_t>(species.size(), 2))));
  const Vec3f p = position;
  const Vec3f reduced = quellix::math::Reduce_Vector_Modulo_One(p);
  // The whole-cell shift made by the reduction has to be paid back in each line's phase. For x =
  // 1.25 reduced to 0.25, d is -1; with k = 0.5 the phase drops by 0.5, and the cell term for R =
  // 1 adds 0.5 again, so the atom at its given place keeps the given phase.
  const Vec3f d{reduced[0] - p[0], reduced[1] - p[1], reduced[2] - p[2]};
  atom.position = reduced;
  atom.scale = scale;
  atom.hidden = hidden;
  atom.group = group;

  const std::vector<Vec3f> centrings = Lattice_Centrings(setup.lattice_symbol);
  const int nsym = static_cast<int>(setup.symmetry_operator_texts.size());
  const int nset = nsym > 0 ? static_cast<int>(setup.magnetic_operator_texts[0].size()) : 0;
  const int n = static_cast<int>(centrings.size()) * nsym;
  atom.images.resize(n);
  for (const auto& given : components) {
    // Lines that pass these two checks are indexed into the vectors and operator texts below
    // without further tests.
    if (given.k_index < 1 || given.k_index > static_cast<int>(setup.propagation_vectors.size())) continue;
    if (given.operator_set < 1 || given.operator_set > nset) continue;
    Scene_Skp_Type line;
    line.k_index = given.k_index;
    line.operator_set = given.operator_set;
    line.Sk = given.Sk;
    line.colour = given.colour;
    const Vec3f k = setup.propagation_vectors[given.k_index - 1];
    line.phase = given.phase + (k[0] * d[0] + k[1] * d[1] + k[2] * d[2]);
    line.transformed.resize(n);
    atom.fourier.push_back(std::move(line));
  }

  for (std::size_t L = 0; L < centrings.size(); ++L) {
    for (int s = 0; s < nsym; ++s) {
      // Operators run fastest within a centring: with 4 operators, L = 1 and s = 2 give slot 6,
      // which callers address as image 7. Images that coincide are not merged.
      const std::size_t c = L * nsym + s;
      quellix::Mat3i R{};
      Vec3f t{};
      quellix::spacegroups::Parse_Operator_Text(setup.symmetry_operator_texts[s], 0, R, &t, false);
      Vec3f y{};
      for (int i = 0; i < 3; ++i)
        y[i] = static_cast<float>(R[i][0]) * reduced[0] + static_cast<float>(R[i][1]) * reduced[1] +
               static_cast<float>(R[i][2]) * reduced[2] + t[i];
      const Vec3f image = quellix::math::Reduce_Vector_Modulo_One(
          Vec3f{y[0] + centrings[L][0], y[1] + centrings[L][1], y[2] + centrings[L][2]});
      atom.images[c] = image;
      // T holds the centring plus the whole cells removed by the reduction, but not the operator's
      // own translation. For y = 1.2 and a centring of 0.5 the image is at 0.7 and T is -0.5; with
      // k = 0.5 that is -0.25 cycles, a factor of i.
      const Vec3f T{image[0] - y[0], image[1] - y[1], image[2] - y[2]};
      for (auto& line : atom.fourier) {
        quellix::Mat3i M{};
        float psi = 0;
        quellix::spacegroups::Parse_Magnetic_Operator_Text(setup.magnetic_operator_texts[s][line.operator_set - 1], M,
                                                           psi);
        const Vec3f k = setup.propagation_vectors[line.k_index - 1];
        const std::complex<float> f =
            Phase_Factor(psi) * Phase_Factor(double(k[0]) * T[0] + double(k[1]) * T[1] + double(k[2]) * T[2]);
        // The matrix acts on the components along the crystal axes; the phase of the operator and
        // of T is then applied to all three alike. The line's own phase is left for evaluation.
        for (int i = 0; i < 3; ++i) {
          std::complex<float> sum = 0;
          for (int j = 0; j < 3; ++j) sum += static_cast<float>(M[i][j]) * line.Sk[j];
          line.transformed[c][i] = sum * f;
        }
      }
    }
  }

  // A given colour wins, then the first accepted line's colour at half opacity, then a fixed one.
  // The edge width is kept in radius. Without an envelope the other options are ignored.
  if (envelope.envelope) {
    atom.envelope = true;
    if (envelope.envelope_colour) {
      atom.envelope_colour = *envelope.envelope_colour;
    } else if (!atom.fourier.empty()) {
      atom.envelope_colour = atom.fourier.front().colour;
      atom.envelope_colour[3] = 0.5f;
    } else {
      atom.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
    }
    atom.edge = envelope.edge.value_or(false);
    atom.edge_colour = envelope.edge_colour.value_or(Colour{0, 0, 0, 1});
    atom.radius = envelope.edge_width.value_or(2.0f);
  } else {
    atom.envelope = false;
    atom.envelope_colour = {0.4f, 0.4f, 0.0f, 0.5f};
    atom.edge = false;
    atom.edge_colour = {0.0f, 0.4f, 0.0f, 1.0f};
    atom.radius = 1.0f;
  }
  if (!Scene_Box) Set_Default_Box();
  Scene_Mag_Atoms.push_back(std::move(atom));
  ++Scene_Revision;
  return true;
}

// Multiplies the stored components by the factor for k.R plus the line's phase and keeps the real
// part. With k = (0.5, 0, 0) and zero phase, the cell R = (1, 0, 0) gives a factor of -1, so the
// moment is reversed there.
Vec3f Compute_Image_Moment(const Scene_Mag_Atom_Type& atom, int c, const quellix::Vec3i& R, int j) {
  if (j < 1 || j > static_cast<int>(atom.fourier.size())) return {0, 0, 0};
  const auto& line = atom.fourier[j - 1];
  if (c < 1 || c > static_cast<int>(line.transformed.size())) return {0, 0, 0};
  const Vec3f k = K_Vector_Of(line.k_index);
  const std::complex<float> f =
      Phase_Factor(double(k[0]) * R[0] + double(k[1]) * R[1] + double(k[2]) * R[2] + double(line.phase));
  const auto& S = line.transformed[c - 1];
  return {(S[0] * f).real(), (S[1] * f).real(), (S[2] * f).real()};
}

Vec3f Total_Image_Moment(const Scene_Mag_Atom_Type& atom, int c, const quellix::Vec3i& R) {
  Vec3f sum{0, 0, 0};
  for (int j = 1; j <= static_cast<int>(atom.fourier.size()); ++j) {
    const Vec3f m = Compute_Image_Moment(atom, c, R, j);
    for (int i = 0; i < 3; ++i) sum[i] += m[i];
  }
  return sum;
}

Vec3f Moment_To_Cartesian(const Vec3f& m) {
  if (!Scene_Cell) return m;
  return Multiply_Column_Major(Scene_Cell->U, m);
}

// Theta stands in for the cell term and is shared by all lines, so a full turn traces a closed
// curve. The result carries half the atom's scale.
Vec3f Envelope_Point(const Scene_Mag_Atom_Type& atom, int c, float theta) {
  Vec3f e{0, 0, 0};
  if (c < 1) return e;
  for (const auto& line : atom.fourier) {
    if (c > static_cast<int>(line.transformed.size())) continue;
    const double a = double(theta) - double(Two_Pi) * line.phase;
    const std::complex<float> f{static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a))};
    const auto& S = line.transformed[c - 1];
    for (int i = 0; i < 3; ++i) e[i] += (S[i] * f).real();
  }
  for (int i = 0; i < 3; ++i) e[i] *= 0.5f * atom.scale;
  return Moment_To_Cartesian(e);
}

// The envelope is tested first, so an edge alone adds nothing. Four images give 1, 5 or 9.
int Magnetic_List_Count(const Scene_Mag_Atom_Type& atom) {
  const int n = static_cast<int>(atom.images.size());
  if (!atom.envelope) return 1;
  return atom.edge ? 2 * n + 1 : n + 1;
}

}  // namespace orrimex
