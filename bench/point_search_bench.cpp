// The point search (IPSUCH) at the run's capacity, against a std::map given the same work.
//
// Sections: the calls a sections file makes, two per section along lines of points, each point
// new when a line first names it and named again as the start of the next section; 65000
// points. PointFile: a search alone (mode 2) for every point, in the order the sections named
// them, as the point file lists them. Both in ascending and in mixed (random) order of the
// identifiers. The yardstick inserts into and finds in a std::map<double, int32_t> the same
// identifiers in the same order. At the end the ratios of one and the same run are printed.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <memory>
#include <numeric>
#include <random>
#include <string>
#include <vector>

#include "data/point_tree.h"
#include "model/model.h"
#include "ratio_reporter.h"

namespace tarvo8::bench {
namespace {

enum class Order { Ascending, Mixed };

// The identifiers in the order the sections name them for the first time.
const std::vector<double>& identifiers(Order order) {
  static std::map<Order, std::vector<double>> cache;
  std::vector<double>& ids = cache[order];
  if (ids.empty()) {
    for (int i = 0; i < kMaxPkt; ++i) ids.push_back(3400000000.0 + 7.0 * i);
    if (order == Order::Mixed) std::shuffle(ids.begin(), ids.end(), std::mt19937(2026));
  }
  return ids;
}

// The call sequence of the sections: every section names its start and its end point.
std::vector<double> section_calls(Order order) {
  const std::vector<double>& ids = identifiers(order);
  std::vector<double> calls;
  for (std::size_t i = 1; i < ids.size(); ++i) {
    calls.push_back(ids[i - 1]);
    calls.push_back(ids[i]);
  }
  return calls;
}

Model& model() {
  static const auto m = std::make_unique<Model>();
  return *m;
}

void Sections(benchmark::State& state, Order order) {
  const std::vector<double> calls = section_calls(order);
  Model& m = model();
  for (auto _ : state) {
    m.zaehl.NPKT = 0;
    int32_t K = 0;
    int32_t status = 0;
    for (double x : calls) IPSUCH(m.pts, m.zaehl, m.pbaum, m.kapaz, x, 1, K, status);
    benchmark::DoNotOptimize(K);
  }
  if (m.zaehl.NPKT != kMaxPkt) state.SkipWithError("the tree does not hold every point");
}

void PointFile(benchmark::State& state, Order order) {
  const std::vector<double>& ids = identifiers(order);
  const std::vector<double> calls = section_calls(order);
  Model& m = model();
  m.zaehl.NPKT = 0;
  int32_t K = 0;
  int32_t status = 0;
  for (double x : calls) IPSUCH(m.pts, m.zaehl, m.pbaum, m.kapaz, x, 1, K, status);
  int32_t found = 0;
  for (auto _ : state) {
    found = 0;
    for (double x : ids) {
      IPSUCH(m.pts, m.zaehl, m.pbaum, m.kapaz, x, 2, K, status);
      found += status == 1 ? 1 : 0;
    }
    benchmark::DoNotOptimize(found);
  }
  if (found != kMaxPkt) state.SkipWithError("a search missed a point");
}

void MapSections(benchmark::State& state, Order order) {
  const std::vector<double> calls = section_calls(order);
  for (auto _ : state) {
    std::map<double, int32_t> map;
    int32_t n = 0;
    for (double x : calls) {
      if (map.try_emplace(x, n + 1).second) ++n;
    }
    benchmark::DoNotOptimize(n);
  }
}

void MapPointFile(benchmark::State& state, Order order) {
  const std::vector<double>& ids = identifiers(order);
  std::map<double, int32_t> map;
  for (std::size_t i = 0; i < ids.size(); ++i) map.emplace(ids[i], static_cast<int32_t>(i + 1));
  for (auto _ : state) {
    int64_t sum = 0;
    for (double x : ids) sum += map.find(x)->second;
    benchmark::DoNotOptimize(sum);
  }
}

const char* name(Order o) { return o == Order::Mixed ? "mixed" : "ascending"; }

void register_all() {
  for (Order o : {Order::Ascending, Order::Mixed}) {
    const std::string n = name(o);
    benchmark::RegisterBenchmark(("PointSearch/sections/" + n).c_str(), Sections, o)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("PointSearch/point_file/" + n).c_str(), PointFile, o)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("StdMap/sections/" + n).c_str(), MapSections, o)->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark(("StdMap/point_file/" + n).c_str(), MapPointFile, o)->Unit(benchmark::kMillisecond);
  }
}

std::vector<RatioReporter::Ratio> ratios() {
  std::vector<RatioReporter::Ratio> r;
  for (const char* o : {"mixed", "ascending"}) {
    const std::string n = o;
    r.push_back({"PointSearch/sections/" + n, "StdMap/sections/" + n, "point search / std::map, sections, " + n});
    r.push_back({"PointSearch/point_file/" + n, "StdMap/point_file/" + n,
                 "point search / std::map, point file, " + n});
  }
  return r;
}

}  // namespace
}  // namespace tarvo8::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  tarvo8::bench::register_all();
  tarvo8::bench::RatioReporter reporter(tarvo8::bench::ratios());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
