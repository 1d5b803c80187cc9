// Single-crystal diffractometer geometry: circle matrices, scattering vectors in the phi-axis,
// omega-axis and laboratory frames, bisecting angles and the orientation matrix UB built from
// reflections.
//
// Angles in degrees. Laboratory frame: y along the incident beam, z up, x horizontal. The
// phi-axis vector of a reflection is UB times its Miller indices; the laboratory vector is
// Omega(omega) Chi(chi) Phi(phi) times it. Error codes: 0 is success.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "math/small_types.h"
#include "metrics/cell.h"
#include "metrics/frames.h"

namespace quellix::diffractometer {

// Circle matrices. Phi(a), also used as Omega(a): [[c, s, 0], [-s, c, 0], [0, 0, 1]].
Mat3f Calc_Phi_Matrix(float a);
// Chi(a): [[c, 0, s], [0, 1, 0], [-s, 0, c]].
Mat3f Calc_Chi_Matrix(float a);
// Psi(a): [[1, 0, 0], [0, c, -s], [0, s, c]].
Mat3f Calc_Psi_Matrix(float a);

Vec3f Rotate_Vector_Z(const Vec3f& v, float a);                      // Phi(a) v
Vec3f Rotate_Vector_Z_Inverse(const Vec3f& v, float a);              // Phi(a)^T v
Vec3f Rotate_Vector_Z_Then_Y(const Vec3f& v, float chi, float phi);  // Chi(chi) Phi(phi) v
Vec3f Rotate_Vector_Y_Then_Z(const Vec3f& v, float chi, float phi);  // Phi(phi)^T Chi(chi)^T v

// v divided by its length in place; error -1 (v unchanged) for a null vector.
void Normalize_Vector3(Vec3f& v, int& ierr);
// The angle brought into [-180, 180] by steps of 360.
float Reduce_Angle_180(float angle);
// Reduction to about one turn: maps 180 to -180 and -180 to 180.
float Reduce_Angle_Turn(float angle);

// M gets the columns e1 = a/|a|, e3 = (e1 x b)/|e1 x b|, e2 = e3 x e1; a becomes e1, b becomes e2.
// Error -1 (nothing changed) when a is null or parallel to b.
void Calc_Orthonormal_Triple(Vec3f& a, Vec3f& b, Mat3f& m, int& ierr);

// Laboratory vector of a diffracted beam at horizontal angle gamma and elevation nu.
Vec3f Calc_Lab_Vector(float lambda, float gamma, float nu);
Vec3f Calc_Omega_Frame_Vector(float lambda, float gamma, float omega, float nu);
Vec3f Calc_Phi_Vector_From_Angles(float lambda, float two_theta, float omega, float chi, float phi);
Vec3f Calc_Phi_Vector_From_Angles_Nu(float lambda, float chi, float phi, float gamma, float omega, float nu);
Vec3f Calc_Phi_Vector_From_Four_Circle(float lambda, float two_theta, float omega, float chi, float phi);
Vec3f Calc_Phi_Vector_From_Lab(const Vec3f& lab, float omega, float chi, float phi);
Vec3f Calc_Lab_Vector_From_Phi_Vector(const Vec3f& v, float omega, float chi, float phi);

// Scattering vectors of measured reflections in the rotation matrices Rz, Ry of the geometry
// module (Rz(a) = [[c, -s, 0], [s, c, 0], [0, 0, 1]], Ry(a) = [[c, 0, s], [0, 1, 0], [-s, 0, c]]):
// four-circle v = Rz(phi) Ry(chi)^T Rz(omega) (sin 2theta, cos 2theta - 1, 0) / lambda, and
// normal-beam v = Rz(omega) (sin gamma cos nu, cos gamma cos nu - 1, sin nu) / lambda.
Vec3f Get_Scattering_Vector_4C(float lambda, float two_theta, float omega, float chi, float phi);
Vec3f Get_Scattering_Vector_NB(float lambda, float gamma, float omega, float nu);

// chi and phi of a vector (phi 0 and chi +-90 when x and y are both 0).
void Calc_Vector_Chi_Phi(const Vec3f& v, float& chi, float& phi);
// d = 1/|v| and theta; error 1 for a length at most 1e-4, 2 beyond the limiting sphere.
void Calc_D_Spacing_Theta(float lambda, const Vec3f& v, float& d, float& theta, int& ierr);
// Bisecting four-circle angles of a phi-axis vector; on error 1 (null) or 2 (beyond 2/lambda)
// all four results are 0.
void Calc_Bisecting_Angles(float lambda, const Vec3f& v, float& two_theta, float& omega, float& chi, float& phi,
                           int& ierr);

// Busing-Levy B of a cell: [[a*, b* cos gamma*, c* cos beta*], [0, b* sin gamma*,
// -c* sin beta* cos alpha], [0, 0, 1/c]].
Mat3f Calc_Busing_Levy_B_Matrix(const metrics::Cell_Type& cell);

// UB = U B with U = Tp Tc^T from the orthonormal triples of (B h1, B h2) and (u1, u2). The error
// of a failed triple (-1) comes back with a zero UB.
void Calc_Reflection_Triples(const Mat3f& b, const Vec3f& h1, const Vec3f& h2, const Vec3f& u1, const Vec3f& u2,
                             Mat3f& ub, int& ierr);

// UB from two reflections taken in the horizontal plane (chi = phi = 0), h2 measured at omega2.
// On failure ok is false and message tells why; UB is untouched unless the triple failed (then zero).
void Calc_UB_From_Two_Reflections(float lambda, const metrics::Cell_Type& cell, const Vec3f& h1, const Vec3f& h2,
                                  float omega2, Mat3f& ub, bool& ok, std::string& message);

// UB from one reflection h measured at omega1 and the zone axis plane.Direction perpendicular to the
// scattering plane; the plane's lattice basis is written to plane.Basis_1 and Basis_2.
void Calc_UB_From_Zone_Axis(float lambda, const metrics::Cell_Type& cell, metrics::Zone_Basis_Type& plane,
                            const Vec3f& h, float omega1, Mat3f& ub, bool& ok, std::string& message);

}  // namespace quellix::diffractometer

namespace quellix::diffractometer {

// Four-circle angles of the Miller indices hkl for the orientation UB: v = UB hkl, omega = theta.
// Mode 1 bisecting, 2 bisecting with chi beyond 90 (upper chi limit 200), 3 chi = -90, 4 chi = 90.
// 2theta limits 0 and 180. Errors: 1 beyond the limiting sphere or outside the 2theta limits
// (omega and 2theta stay written in the latter case), 5 an unknown mode.
void Calc_Angles_From_Hkl(const Vec3f& hkl, float lambda, const Mat3f& ub, int mode, float& two_theta, float& omega,
                          float& chi, float& phi, int& ierr);
// The same for the current orientation (its UB and wavelength) and instrument: 2theta limits of
// its first motor, the upper chi limit of its third, the mode given or else its geometry code.
void Calc_Angles_From_Hkl(const Vec3f& hkl, float& two_theta, float& omega, float& chi, float& phi, int& ierr,
                          const int* mode = nullptr);

// Normal-beam angles of a vector rotated about the vertical axis onto the Ewald sphere:
// Phi(phi) v is the laboratory vector of (gamma, nu).
void Calc_Normal_Beam_Angles(float lambda, const Vec3f& v, float& gamma, float& phi, float& nu, int& ierr);
// The same for Chi(chi) Phi(phi) v, the rotation being omega.
void Calc_Normal_Beam_Omega_Angles(float lambda, const Vec3f& v, float chi, float phi, float& gamma, float& omega,
                                   float& nu, int& ierr);
// Angles that bring v into diffraction with the detector at elevation nu.
void Calc_Angles_Fixed_Nu(float lambda, const Vec3f& v, float nu, float& chi, float& phi, float& gamma, float& omega,
                          int& ierr);
// Normal-beam angles (gamma, omega, nu, theta) of hkl; side 1 or -1 (0 becomes 1 and is written
// back), optional offsets added to the first three, vertical sign of the detector (default 1).
void Calc_Normal_Beam_Angles_From_Hkl(float lambda, const Mat3f& ub, const Vec3f& hkl, int& side,
                                      std::array<float, 4>& angles, int& ierr, const Vec3f* offsets = nullptr,
                                      int vertical_sign = 1);
// Wavelength and detector angles of a laboratory vector on the Ewald sphere.
void Calc_Gamma_Nu_From_Lab_Vector(const Vec3f& lab, float& lambda, float& gamma, float& nu, int& ierr);

// Conversions between a bisecting four-circle setting and a normal-beam one.
void Convert_Four_Circle_To_Normal_Beam(float two_theta, float omega, float chi, float phi, float& gamma,
                                        float& omega_nb, float& nu, int& ierr);
void Convert_Normal_Beam_To_Four_Circle(float gamma, float omega_nb, float nu, float& two_theta, float& omega,
                                        float& chi, float& phi);

}  // namespace quellix::diffractometer

namespace quellix::diffractometer {

// Reference vectors of the azimuth: m r with r = (0, 0, 1), or (0, 1, 0) when hkl lies along c*,
// and the laboratory reference (0, 0, 1). Error -1 for null indices.
void Get_Psi_Reference_Vectors(const Vec3f& hkl, const Mat3f& m, Vec3f& reference, Vec3f& lab_reference, int& ierr);
// The four-circle angles that turn the crystal by psi about the scattering vector v of hkl,
// starting from the incoming omega, chi, phi (which must already bring v into diffraction).
void Calc_Psi_Angles(const Vec3f& hkl, const Vec3f& v, float psi, const Mat3f& ub, float& omega, float& chi, float& phi,
                     int& ierr);
// The azimuth psi of a setting.
void Calc_Psi_From_Angles(const Vec3f& hkl, const Vec3f& v, float omega, float chi, float phi, const Mat3f& ub,
                          float& psi, int& ierr);

}  // namespace quellix::diffractometer

namespace quellix::diffractometer {

// d-spacing and Bragg angle of hkl from the six cell parameters (triclinic formula). Errors: -1
// degenerate cell angles, 1 a non-positive quadratic form (d then holds it), 2 beyond 2/lambda.
void Calc_D_Spacing_From_Cell(float lambda, const Vec3f& hkl, const Vec3f& lengths, const Vec3f& angles, float& d,
                              float& theta, int& ierr);

// Settings that hold the vector v along the axis (0, sin tilt, cos tilt) while the crystal turns
// about that axis from first to last angle in n points. limits: two rows (lower, upper) by three
// columns (omega, chi, phi). A setting outside them is replaced by its equivalent (omega + 180,
// -chi, phi + 180) when that one is inside; a point with neither keeps the first solution with
// scan angle 0 and flag false. The rotation turning v onto the axis goes to rotation when given.
void Calc_Axis_Scan_Angles(const Vec3f& v, float tilt, float first, float last, int n, const Matrix<float>& limits,
                           std::vector<float>& scan, std::vector<float>& omegas, std::vector<float>& chis,
                           std::vector<float>& phis, std::vector<bool>& within, Mat3f* rotation = nullptr);

}  // namespace quellix::diffractometer

namespace quellix::diffractometer {

// Settings that bring v into diffraction while the direct-lattice direction d keeps its normal
// fixed; d is negated in place when its normal points away from v. On any error all six results are 0.
void Calc_Angles_Fixed_Normal(float lambda, const Vec3f& v, const Mat3f& ub, Vec3f& d, float& psi, float& chi,
                              float& phi, float& gamma, float& omega, float& nu, int& ierr);

}  // namespace quellix::diffractometer
