// Clusters of overlapped powder reflections and the integrated-intensity file that carries them
// (.int layout, powder clusters): each cluster is one observation group whose members before the
// last are marked by a negative intensity and whose last member holds the summed intensity of the
// cluster and its sigma.
#pragma once

#include <string>
#include <vector>

namespace tarnvale::exchange {

// One reflection of a phase as the profile left it.
struct Cluster_Reflection {
  int H = 0, K = 0, L = 0;
  double Position = 0.0;  // 2theta, time of flight or energy
  double FWHM = 0.0;      // full width at half maximum at that position
  double Iobs = 0.0, Sigma = 0.0;
};

// The overlap rule: two neighbours (in order of position) overlap when their positions differ by
// at most this fraction of the mean of their widths.
inline constexpr double Overlap_Fraction = 0.5;

// The cluster number (0, 1, ...) of each reflection, the reflections taken in order of position:
// a reflection joins the cluster of the one before it when the two overlap.
std::vector<int> Overlap_Clusters(const std::vector<Cluster_Reflection>& sorted, double fraction = Overlap_Fraction);

// What the header of the file holds: the title, the wavelength (or sin(theta) of the bank for time
// of flight) and, for X-ray data, cos^2(2theta) of the monochromator, the polarisation constant
// and muR.
struct Cluster_File_Header {
  std::string Title;
  double Lambda = 0.0;
  bool Time_Of_Flight = false;
  bool Xray = false;
  double Cos2_Mono = 0.0, K_Polar = 0.0, MuR = 0.0;
};

// The format line of the records.
inline constexpr const char* Cluster_Record_Format = "(3i4,2f16.4,i5,4f8.4)";

// The lines of the file: header, then per reflection h k l, intensity, sigma, domain 1 and the
// unused reals; members of a cluster before its last carry -1 and sigma 1, the last the sums
// (sigma the root of the summed variances); a record of zeros ends the list.
std::vector<std::string> Cluster_Int_Lines(const Cluster_File_Header& header,
                                           const std::vector<Cluster_Reflection>& sorted,
                                           const std::vector<int>& clusters);

}  // namespace tarnvale::exchange
