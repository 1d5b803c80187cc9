// The switch codes of a refinement control file's pattern block that the programs writing such
// files share: Job, the radiation; Npr, the peak-profile function; Ilo, the geometry. Each keeps
// the integer the file holds. The remaining fields are named with the refinement program's
// control-file model.
#pragma once

namespace quellix::structures::pcr_codes {

// Job, the radiation and kind of job of a pattern (line "!Job Npr ... Nor ... Iwg Ilo ...").
inline constexpr int Job_Xray = 0;
inline constexpr int Job_Neutron = 1;            // constant-wavelength neutrons
inline constexpr int Job_Neutron_TOF = -1;       // time-of-flight neutrons
inline constexpr int Job_Xray_Calc = 2;          // X-ray pattern calculation
inline constexpr int Job_Neutron_Calc = 3;       // neutron pattern calculation
inline constexpr int Job_Neutron_TOF_Calc = -3;  // time-of-flight pattern calculation
inline constexpr int Job_Electron = 4;           // electrons
inline constexpr int Job_Electron_SF = -4;       // electrons, also the electron structure factors

// Whether a pattern of the job is refined against observed data, read from its data file; the
// other jobs calculate their pattern from the model alone.
constexpr bool Job_Reads_Data(int job) {
  return job == Job_Xray || job == Job_Neutron || job == Job_Neutron_TOF || job == Job_Electron;
}

// Npr, the peak-profile function of a pattern or of a phase in a pattern (0 for a phase: the
// pattern's function).
inline constexpr int Npr_Of_Pattern = 0;  // a phase's Npr: the function of the pattern
inline constexpr int Npr_Gaussian = 0;
inline constexpr int Npr_Lorentzian = 1;
inline constexpr int Npr_Modified_Lorentzian = 2;      // Lorentzian squared
inline constexpr int Npr_Intermediate_Lorentzian = 3;  // Lorentzian to the power 3/2
inline constexpr int Npr_Triple_PV = 4;                // tripled pseudo-Voigt
inline constexpr int Npr_Pseudo_Voigt = 5;             // pseudo-Voigt, eta variable
inline constexpr int Npr_Pearson_VII = 6;              // normalised Pearson VII
inline constexpr int Npr_TCH = 7;                      // Thompson-Cox-Hastings pseudo-Voigt
inline constexpr int Npr_Numerical = 8;                // numerical profile read from a file
inline constexpr int Npr_TOF_Exp_PV = 9;               // time of flight: double exponential (x) pV
inline constexpr int Npr_TOF_Epithermal = 10;          // the same with epithermal neutrons
inline constexpr int Npr_Split_PV = 11;                // split pseudo-Voigt
inline constexpr int Npr_PV_Axial = 12;                // pseudo-Voigt with axial-divergence asymmetry
inline constexpr int Npr_TOF_Ikeda_Carpenter = 13;     // time of flight: Ikeda-Carpenter (x) pV

// Ilo, the geometry and Lorentz-polarisation kind of a pattern (the same line).
inline constexpr int Ilo_Bragg_Brentano = 0;
inline constexpr int Ilo_Corrected = -1;                  // data already corrected: no Lorentz term
inline constexpr int Ilo_Flat_Plate_PSD = 1;              // flat plate with a position-sensitive detector
inline constexpr int Ilo_Transmission = 2;                // transmission geometry
inline constexpr int Ilo_Debye_Scherrer_Xray = -2;        // Debye-Scherrer with X-rays
inline constexpr int Ilo_Synchrotron_Debye_Scherrer = 3;  // synchrotron, Debye-Scherrer
// Three forms known only by what the Lorentz-polarisation factor does with them:
// a flat plate in transmission turned by the PSD angle (absorption over the tilted path, the
// polarisation of transmission); the phases as layers over each other, each attenuating the
// beam for those below it (X-rays), without a polarisation term; and the same layers with the
// Bragg-Brentano polarisation and the illuminated-length factor of the Sent0 angle.
inline constexpr int Ilo_Tilted_Transmission = 4;
inline constexpr int Ilo_Layers = 5;
inline constexpr int Ilo_Layers_Bragg_Brentano = 6;

}  // namespace quellix::structures::pcr_codes
