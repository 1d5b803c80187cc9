/*
 * Groups neighbouring reflections into clusters and lays out an intensity file in which each
 * cluster is one observation. Both functions expect the same reflections in the same order of
 * position, and the cluster numbers from the first feed the second.
 */
#include "exchange/overlap_clusters.h"

#include <cmath>

#include "system/format_engine.h"

namespace tarnvale::exchange {

std::vector<int> Overlap_Clusters(const std::vector<Cluster_Reflection>& sorted, double fraction) {
  std::vector<int> cluster(sorted.size(), 0);
  int n = 0;
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    const double width = 0.5 * (sorted[i].FWHM + sorted[i - 1].FWHM);
    // Widths of 0.10 and 0.14 with fraction 0.5 allow a gap of 0.06. Only neighbours are compared,
    // so a chain of overlaps can span far more than that. The negated test also makes a NaN start
    // a new cluster.
    if (!(std::fabs(sorted[i].Position - sorted[i - 1].Position) <= fraction * width)) ++n;
    cluster[i] = n;
  }
  return cluster;
}

std::vector<std::string> Cluster_Int_Lines(const Cluster_File_Header& header,
                                           const std::vector<Cluster_Reflection>& sorted,
                                           const std::vector<int>& clusters) {
  using quellix::system::Write_Format;
  std::vector<std::string> out;
  out.push_back(header.Title.empty() ? std::string("Clusters of overlapped reflections") : header.Title);
  out.push_back("! Clusters of overlapped reflections: the last reflection of a cluster carries its intensity");
  out.push_back(Cluster_Record_Format);
  out.push_back("!  Lambda  Itypdata  iPow ");
  out.push_back(Write_Format("(f10.5,2i5)", static_cast<float>(header.Lambda), 0, header.Time_Of_Flight ? -2 : 2));
  if (header.Xray && !header.Time_Of_Flight) {
    out.push_back("!  cos2(2theta_monok)  K  muR");
    out.push_back(Write_Format("(3f10.5)", static_cast<float>(header.Cos2_Mono), static_cast<float>(header.K_Polar),
                               static_cast<float>(header.MuR)));
  }
  double sum = 0.0, variance = 0.0;
  for (std::size_t i = 0; i < sorted.size(); ++i) {
    const Cluster_Reflection& r = sorted[i];
    sum += r.Iobs;
    variance += r.Sigma * r.Sigma;
    // The end of the list is tested first, so clusters[i + 1] is not read past the last element.
    const bool last = i + 1 == sorted.size() || clusters[i + 1] != clusters[i];
    // Two members with intensities 100 and 50 and sigmas 3 and 4 give -1 with sigma 1, then 150
    // with sigma 5.
    const float value = last ? static_cast<float>(sum) : -1.0f;
    const float sigma = last ? static_cast<float>(std::sqrt(variance)) : 1.0f;
    out.push_back(Write_Format(Cluster_Record_Format, r.H, r.K, r.L, value, sigma, 1, 0.0f, 0.0f, 0.0f, 0.0f));
    if (last) sum = variance = 0.0;
  }
  out.push_back(Write_Format(Cluster_Record_Format, 0, 0, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f, 0.0f, 0.0f));
  return out;
}

}  // namespace tarnvale::exchange
