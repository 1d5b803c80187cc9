// Group building from symbols and generators over every tabulated setting, as a program that
// reads many phases or scans settings does.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "sgtables/space_group_info.h"
#include "spacegroups/group_closure.h"
#include "spacegroups/hall_symbol.h"
#include "strings/fixed_text.h"

namespace qs = quellix::spacegroups;
using quellix::Mat3i;
using quellix::Vec3f;

namespace {

// Both benchmarks take their settings from Hall_Symbols, which loads the table and drops trailing
// blanks, outside the timed loops. One parses each symbol straight into work arrays. The other
// parses each symbol once beforehand, stores the resulting operators as a list and times only the
// closure of those lists. Parsing leaves the centrings of the latest symbol in shared variables,
// so a list has to be completed before the next symbol is parsed. Throughput is reported in
// settings per second.
std::vector<std::string> Hall_Symbols() {
  quellix::sgtables::Load_Space_Group_Info_Table();
  std::vector<std::string> symbols;
  for (const auto& e : quellix::sgtables::Space_Group_Info_Table)
    symbols.emplace_back(quellix::strings::Trim_Right(e.Hall_Symbol));
  return symbols;
}

// Every Hall symbol of the table read and closed.
void BM_Parse_All_Hall_Symbols(benchmark::State& state) {
  const auto symbols = Hall_Symbols();
  // The work arrays and the string are made once and reused for every symbol, which keeps their
  // allocation out of the timing.
  std::vector<Mat3i> rot(qs::Max_Work_Operators);
  std::vector<Vec3f> tra(qs::Max_Work_Operators);
  std::string lattice_symbol;
  lattice_symbol.reserve(8);
  for (auto _ : state) {
    for (const auto& hall : symbols) {
      int system = 0, centre_code = 0, index = 0, count = 0, generators = 0;
      Vec3f centre{};
      qs::Parse_Hall_Symbol(system, centre_code, index, count, rot, tra, lattice_symbol, centre, generators, hall);
      benchmark::DoNotOptimize(count);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(symbols.size()));
}
BENCHMARK(BM_Parse_All_Hall_Symbols);

// The reduced lists of every setting closed again from their generators, inversion and
// centrings included, as a build from generator texts does.
void BM_Close_All_Generator_Lists(benchmark::State& state) {
  const auto symbols = Hall_Symbols();
  struct List {
    std::vector<Mat3i> rot;
    std::vector<Vec3f> tra;
  };
  std::vector<List> lists;
  for (const auto& hall : symbols) {
    List l;
    // The parser writes into arrays of the full work size; they are cut down to the operators it
    // reports only afterwards.
    l.rot.assign(qs::Max_Work_Operators, Mat3i{});
    l.tra.assign(qs::Max_Work_Operators, Vec3f{});
    int system = 0, centre_code = 0, index = 0, count = 0, generators = 0;
    std::string symbol;
    Vec3f centre{};
    qs::Parse_Hall_Symbol(system, centre_code, index, count, l.rot, l.tra, symbol, centre, generators, hall);
    l.rot.resize(count);
    l.tra.resize(count);
    // Counting from 1 leaves out entry 0, so four centring vectors add three pure translations to
    // the list.
    for (int k = 1; k < qs::Current_Num_Centrings; ++k) {
      l.rot.push_back(Mat3i{{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}});
      l.tra.push_back(qs::Current_Centring_Vectors[k]);
    }
    if (centre_code != 1) {
      l.rot.push_back(Mat3i{{{-1, 0, 0}, {0, -1, 0}, {0, 0, -1}}});
      // Inversion through a point c takes x to 2c - x, hence the doubled centre: a centre at 1/4
      // gives a translation of 1/2.
      l.tra.push_back({2 * centre[0], 2 * centre[1], 2 * centre[2]});
    }
    lists.push_back(std::move(l));
  }
  std::vector<Mat3i> rot(qs::Max_Work_Operators);
  std::vector<Vec3f> tra(qs::Max_Work_Operators);
  std::string lattice_symbol, letter;
  lattice_symbol.reserve(8);
  letter.reserve(8);
  for (auto _ : state) {
    for (const auto& l : lists) {
      // Copying into separate work arrays leaves the stored list intact for the next iteration.
      // Entries beyond the list still hold operators of earlier settings, so count below must give
      // the exact number copied.
      std::copy(l.rot.begin(), l.rot.end(), rot.begin());
      std::copy(l.tra.begin(), l.tra.end(), tra.begin());
      int system = 0, centre_code = 0, index = 0, generators = 0;
      int count = static_cast<int>(l.rot.size());
      Vec3f centre{};
      qs::Generate_Group_From_Generators(system, centre_code, index, count, rot, tra, lattice_symbol, centre,
                                         generators, letter);
      benchmark::DoNotOptimize(count);
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<long>(lists.size()));
}
BENCHMARK(BM_Close_All_Generator_Lists);

}  // namespace
