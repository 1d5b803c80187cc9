// Merging of equivalent integrated-intensity observations: weighted means, internal agreement,
// the data-reduction report (.mrg), the rewritten Fourier reflection file and the merged .int
// file of a magnetic phase.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace tarnvale {

// One observation: indices, observed value, its sigma, sin(theta)/lambda, the two carried
// columns of a Fourier record, and for a phase's own list the vector index, domain code and
// calculated intensity on the observed scale.
struct Merge_Item {
  int h = 0, k = 0, l = 0;
  float Iobs = 0.0f, Sigma = 0.0f, S = 0.0f;
  float C1 = 0.0f, C2 = 0.0f;
  int Ivk = 0, Cod = 0;
  float Ical = 0.0f;
};

// A unique reflection: head position, last member, number of members (positions 1-based in
// the sorted list), weighted mean and its sigma.
struct Merge_Group {
  int Ini = 0, Fin = 0, NEqv = 0;
  float Mean = 0.0f, Sigma = 0.0f;
};

struct Merge_Summary {
  int Read = 0, Unique = 0, Equivalent = 0;
  int Without_Sigma = 0;  // observations without a sigma (0): no weight in their group's mean
  float R_Internal = 0.0f, R_Weighted = 0.0f, Average_Sigma = 0.0f;
};

using Merge_Equivalence = std::function<bool(const Merge_Item& head, const Merge_Item& other)>;

// Sorts the items by sin(theta)/lambda (stable) and groups each with the equivalents of the
// first unassigned item found within 1e-5 of its sin(theta)/lambda. Every item belongs to one
// group; mark[p-1] is the head position of item p's group. A group's mean is weighted by
// 1/sigma^2 (an observation without a sigma, 0, has no weight; a group of such observations
// takes their plain mean); its sigma is max(sum of the members' sigmas / max(1, NEqv - 1),
// sqrt(V)).
void Merge_Equivalents(std::vector<Merge_Item>& items, const Merge_Equivalence& equivalent, std::vector<int>& mark,
                       std::vector<Merge_Group>& groups, Merge_Summary& summary);

// Reduces the open Fourier reflection file on `unit` (records 3I4,5F14.6): equivalence by the
// phase's space group, with Friedel's law unless the pattern is an X-ray one (Job 0). Writes
// <code>.mrg and rewrites the file with one record per unique reflection; the unit stays open.
void Merge_Fourier_Reflections(int unit, int phase, int pattern);

// Reduces the observations of a phase in a pattern (its block of the reflection arrays):
// equivalence by equal sin(theta)/lambda and calculated intensity. Writes <code>_<phase>_<pattern>.mrg
// and the integrated-intensity file <code>_<phase>_<pattern>_merged.int; returns RF in percent.
float Merge_Mag_Reflections(int pattern, int phase);

// The base name of a phase's merged files: the file code, "_", phase, "_", pattern.
std::string Merge_Base_Name(int phase, int pattern);

}  // namespace tarnvale
