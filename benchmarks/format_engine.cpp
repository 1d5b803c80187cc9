// Format engine on the paths the readers and writers use per line: a cached format written
// into reused records, a decoder-built format read back, and a list-directed line.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "system/format_engine.h"
#include "system/list_directed.h"

namespace qs = quellix::system;

// The format is looked up once and the record vector outlives the passes, so the loop times
// writing alone, with storage that can be reused.
static void Write_Reflection_Line(benchmark::State& state) {
  std::vector<std::string> records;
  const qs::Parsed_Format& format = qs::Get_Format("(3i4,2f12.3,f8.3,1x,es12.4)");
  int h = 0;
  for (auto _ : state) {
    // The seven values follow the descriptors in order: three integers for 3i4, two reals for
    // 2f12.3, one for f8.3 and the double for es12.4; 1x takes none.
    const qs::Format_Value values[] = {h, -2, 7, 1234.5678f, 12.25f, 0.125f, 1.0e-5};
    benchmark::DoNotOptimize(qs::Write_Format_Records(records, format, values));
    benchmark::DoNotOptimize(records.data());
    h = (h + 1) % 50;
  }
}
BENCHMARK(Write_Reflection_Line);

static void Read_Decoded_Line(benchmark::State& state) {
  const std::string line = "  12 3.5  Fe  7  -0.25E+01";
  int i = 0, j = 0;
  float x = 0.0f, y = 0.0f;
  std::string symbol(4, ' ');
  for (auto _ : state) {
    // The columns split as "  12", " 3.5", two skipped, "Fe", "  7" and the rest. A written
    // decimal point overrides the .0 of f4.0, so x is 3.5. The last field reaches one column past
    // the 26-character line and gives -2.5.
    benchmark::DoNotOptimize(qs::Read_Format(line, "(i4,f4.0,tr2,a2,i3,f12.0)", i, x, symbol, j, y));
    benchmark::DoNotOptimize(y);
  }
}
BENCHMARK(Read_Decoded_Line);

static void Read_List_Line(benchmark::State& state) {
  // Blanks and commas both separate items here, and the quotes delimit the text: the values are 1,
  // 2, 3, 0.25, -150, Fe and true.
  const std::string line = "1 2 3, 0.25 -1.5e2 'Fe' T";
  int a = 0, b = 0, c = 0;
  double x = 0.0, y = 0.0;
  std::string symbol;
  bool flag = false;
  for (auto _ : state) {
    benchmark::DoNotOptimize(qs::Read_List(line, a, b, c, x, y, symbol, flag));
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(Read_List_Line);
