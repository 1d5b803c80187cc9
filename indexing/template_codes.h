// The refinement program's switch codes that the control files of the solutions are written
// with (the Job, Npr and Ilo fields of the template and of the resolution file read for it).
// The indexing program links the library alone, so it keeps these few of its own; the numbers
// are those a control file holds.
#pragma once

namespace pravik {

// Job, the radiation.
inline constexpr int Job_Xray = 0;
inline constexpr int Job_Neutron = 1;

// Npr, the peak-profile function.
inline constexpr int Npr_Gaussian = 0;
inline constexpr int Npr_Pseudo_Voigt = 5;
inline constexpr int Npr_Pearson_VII = 6;
inline constexpr int Npr_TCH = 7;        // Thompson-Cox-Hastings pseudo-Voigt
inline constexpr int Npr_PV_Axial = 12;  // pseudo-Voigt with axial-divergence asymmetry

// Ilo, the geometry (the resolution file's GEOM keyword).
inline constexpr int Ilo_Bragg_Brentano = 0;  // also Debye-Scherrer
inline constexpr int Ilo_Flat_Plate_PSD = 1;
inline constexpr int Ilo_Transmission = 2;
inline constexpr int Ilo_Synchrotron_Debye_Scherrer = 3;
inline constexpr int Ilo_Tilted_Transmission = 4;  // transmission turned by the PSD angle

}  // namespace pravik
