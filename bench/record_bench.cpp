// The record writer on listing lines: a line of the sorted list of points (identifier F11.0,
// codes I1 and I2, height F9.3, year I4, date I6, mark and name, easting F12.3, northing
// F11.3, line membership, gravity F10.3) built through Rec, against the same line written with
// snprintf, the C library's formatting (which rounds ties to even, so a few of its lines differ:
// it is the yardstick of the cost, not of the bytes). Then single fields of the widths the
// listings use most, each against snprintf. The ratios of one run are printed at the end.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "ratio_reporter.h"
#include "util/record.h"

namespace tarvo8::bench {
namespace {

// Values of the kind one point row of a capacity network holds.
struct Row {
  double id, height, easting, northing, gravity;
  int status, ap, kind, year, date;
};

const std::vector<Row>& rows() {
  static const std::vector<Row> r = [] {
    std::mt19937_64 rng(4711);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    std::vector<Row> v(4096);
    for (Row& x : v) {
      x.id = static_cast<double>(100000000 + rng() % 900000000);
      x.height = std::round((50.0 + 900.0 * u(rng)) * 1e4) / 1e4;
      x.easting = std::round((3400000.0 + 200000.0 * u(rng)) * 1e3) / 1e3;
      x.northing = std::round((5400000.0 + 200000.0 * u(rng)) * 1e3) / 1e3;
      x.gravity = std::round((980900.0 + 300.0 * u(rng)) * 1e3) / 1e3;
      x.status = static_cast<int>(rng() % 10);
      x.ap = static_cast<int>(rng() % 4);
      x.kind = static_cast<int>(rng() % 2);
      x.year = 2019;
      x.date = static_cast<int>(198001 + rng() % 4000);
    }
    return v;
  }();
  return r;
}

constexpr const char* kMark = "MAUERBOLZEN";
constexpr const char* kName = "KIRCHE ST. MARIEN NORDSEITE   ";

void LineRecordWriter(benchmark::State& state) {
  const auto& v = rows();
  std::size_t i = 0;
  long bytes = 0;
  for (auto _ : state) {
    const Row& x = v[i++ & 4095];
    Rec z;
    z.A(" ").I(static_cast<long long>(i & 8191), 4).A(" ");
    z.F(x.id, 11, 0).T(17).A(" ").I(x.status, 1).T(20).I(x.ap, 2).T(23).I(x.kind, 1).X(1);
    z.F(x.height, 9, 3).X(1).I(x.year, 4).X(1).I(x.date, 6).X(1).A(kMark).X(1).A(kName);
    z.T(82).F(x.easting, 12, 3).X(1).F(x.northing, 11, 3).T(107).A("*  L12");
    z.T(115).F(x.gravity, 10, 3).pad_to(124);
    bytes += z.length();
    benchmark::DoNotOptimize(z);
  }
  benchmark::DoNotOptimize(bytes);
}

void LineSnprintf(benchmark::State& state) {
  const auto& v = rows();
  std::size_t i = 0;
  long bytes = 0;
  char buf[256];
  for (auto _ : state) {
    const Row& x = v[i++ & 4095];
    const int n = std::snprintf(buf, sizeof buf, " %4d %11.0f %1d %2d %1d %9.3f %4d %6d %-11s %-30s %12.3f %11.3f %-6s %10.3f  ",
                                static_cast<int>(i & 8191), x.id, x.status, x.ap, x.kind, x.height, x.year, x.date, kMark,
                                kName, x.easting, x.northing, "*  L12", x.gravity);
    bytes += n;
    benchmark::DoNotOptimize(buf);
  }
  benchmark::DoNotOptimize(bytes);
}

// One field of each row by `edit` (the row and a buffer of 32 bytes).
template <class Edit>
void Field(benchmark::State& state, Edit edit) {
  const auto& v = rows();
  std::size_t i = 0;
  char buf[32];
  for (auto _ : state) {
    edit(v[i++ & 4095], buf);
    benchmark::DoNotOptimize(buf);
  }
}

BENCHMARK(LineRecordWriter);
BENCHMARK(LineSnprintf);
BENCHMARK_CAPTURE(Field, F12_3_edit_F, [](const Row& x, char* b) { edit_F(x.easting, 12, 3, b); });
BENCHMARK_CAPTURE(Field, F12_3_snprintf, [](const Row& x, char* b) { std::snprintf(b, 32, "%12.3f", x.easting); });
BENCHMARK_CAPTURE(Field, F13_0_edit_F, [](const Row& x, char* b) { edit_F(x.id, 13, 0, b); });
BENCHMARK_CAPTURE(Field, F13_0_snprintf, [](const Row& x, char* b) { std::snprintf(b, 32, "%13.0f", x.id); });
BENCHMARK_CAPTURE(Field, F10_5_edit_F, [](const Row& x, char* b) { edit_F(x.height, 10, 5, b); });
BENCHMARK_CAPTURE(Field, F10_5_snprintf, [](const Row& x, char* b) { std::snprintf(b, 32, "%10.5f", x.height); });
BENCHMARK_CAPTURE(Field, I6_edit_I, [](const Row& x, char* b) { edit_I(x.date, 6, -1, b); });
BENCHMARK_CAPTURE(Field, I6_snprintf, [](const Row& x, char* b) { std::snprintf(b, 32, "%6d", x.date); });

}  // namespace
}  // namespace tarvo8::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tarvo8::bench::RatioReporter reporter({
      {"LineRecordWriter", "LineSnprintf", "point list line: record writer / snprintf"},
      {"Field/F12_3_edit_F", "Field/F12_3_snprintf", "F12.3 easting: edit_F / snprintf"},
      {"Field/F13_0_edit_F", "Field/F13_0_snprintf", "F13.0 identifier: edit_F / snprintf"},
      {"Field/F10_5_edit_F", "Field/F10_5_snprintf", "F10.5 height: edit_F / snprintf"},
      {"Field/I6_edit_I", "Field/I6_snprintf", "I6 date: edit_I / snprintf"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
