// The network steps after the solution on the capacity network of the whole-run benchmark
// (65000 points, mixed identifiers, every default listing), against the whole run on the same
// network: the planarity check (which reports the seam of crossing sections), the line bearings
// with the twin lines, and the line list in an iterating and in the final pass. Each ratio is
// about the share of the step in one pass of the run.
//
// The steps work on the tables the whole run leaves, restored before every iteration outside
// the timing where the step changes them. Ratios of one run are printed at the end; absolute
// times depend on the machine and are not the figures to quote.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "model/model.h"
#include "network/line_list.h"
#include "network/loop_preparation.h"
#include "network_generator.h"
#include "ratio_reporter.h"
#include "run_support.h"
#include "run/run_sequence.h"
#include "scratch_folder.h"
#include "util/units.h"

namespace tarvo8::bench {
namespace {

ScratchFolder& scratch() {
  static ScratchFolder s("tarvo8_netsteps");
  return s;
}

struct Network {
  NetworkFiles files;
  bool ok = false;
};

const Network& network() {
  static std::unique_ptr<Network> net;
  if (!net) {
    net = std::make_unique<Network>();
    const std::string& root = scratch().root();
    if (root.empty()) return *net;
    const NetworkShape shape;  // 65000 points, mixed identifiers, every default listing
    net->ok = write_network(root, shape, net->files);
  }
  return *net;
}

// The tables after the whole run, made once.
const Model* after_run(std::string& error) {
  static std::unique_ptr<Model> base;
  static std::string base_error;
  if (base || !base_error.empty()) {
    error = base_error;
    return base.get();
  }
  const Network& net = network();
  if (!net.ok) {
    base_error = error = "cannot write the network";
    return nullptr;
  }
  auto m = std::make_unique<Model>();
  UnitTable units;
  Cmeld cmeld;
  int32_t ierr = -1;
  run(ierr, cmeld, ini_text(net.files.ini), *m, units);
  if (ierr != 0) {
    base_error = error = failure(ierr, cmeld);
    return nullptr;
  }
  base = std::move(m);
  return base.get();
}

// The whole run, as the host calls it (the result files it makes are removed first).
void WholeRun(benchmark::State& state) {
  const Network& net = network();
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  const Text<256> ini = ini_text(net.files.ini);
  UnitTable units;
  for (auto _ : state) {
    state.PauseTiming();
    std::error_code ec;
    std::filesystem::remove(net.files.listing, ec);
    state.ResumeTiming();
    Cmeld cmeld;
    int32_t ierr = -1;
    run(ierr, cmeld, ini, work_model(), units);
    if (ierr != 0) {
      state.SkipWithError(failure(ierr, cmeld).c_str());
      return;
    }
  }
}

enum class Step { Planarity, Bearings, LineListIterating, LineListFinal };

void NetworkStep(benchmark::State& state, Step step) {
  std::string error;
  const Model* base = after_run(error);
  if (base == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  Model& m = work_model();
  m = *base;
  UnitTable units;
  const std::string listing = scratch().root() + "/step.ber";
  int32_t IFSCHL = -1;
  for (auto _ : state) {
    state.PauseTiming();
    // The steps change bearings, heights and classes: each iteration starts from the run's.
    if (step != Step::Planarity) m = *base;
    m.schalt.LOP(10) = 0;
    m.itera.ITZUST = step == Step::LineListIterating ? 0 : 1;
    const bool opened = units.open(m.kanal.IOUT, listing, OpenStatus::Either, true) == 0;
    state.ResumeTiming();
    if (!opened) {
      state.SkipWithError("cannot open the listing");
      return;
    }
    Listing lst{units, m.kanal, m.seikon, m.titel};
    switch (step) {
      case Step::Planarity: SCHLPR(m.pts, m.sec, m.lin, m.zaehl, IFSCHL, lst); break;
      case Step::Bearings: SCHLVR(m.sec, m.pts, m.lin, m.zaehl, m.kapaz); break;
      case Step::LineListIterating:
      case Step::LineListFinal:
        LVZ(m.pts, m.sec, m.nod, m.nm, m.keys, m.zaehl, m.kapaz, m.schalt, m.itera, m.hform, m.label, m.bezsys,
            m.fehlw, m.messl, lst);
        break;
    }
    units.close(m.kanal.IOUT);
  }
  // The generated network crosses itself along the seam of its two strips.
  if (step == Step::Planarity && IFSCHL != 1) state.SkipWithError("the planarity check found no crossing");
  state.counters["sections"] = base->zaehl.NSTR;
  state.counters["lines"] = base->zaehl.NLIN;
}

std::vector<RatioReporter::Ratio> ratios() {
  return {
      {"Planarity/SCHLPR", "WholeRun", "SCHLPR / whole run"},
      {"Bearings/SCHLVR", "WholeRun", "SCHLVR / whole run"},
      {"LineList/iterating", "WholeRun", "iterating LVZ pass / whole run"},
      {"LineList/final", "WholeRun", "final LVZ pass / whole run"},
  };
}

void register_all() {
  benchmark::RegisterBenchmark("WholeRun", WholeRun)->Unit(benchmark::kMillisecond)->UseRealTime();
  const std::pair<const char*, Step> steps[] = {{"Planarity/SCHLPR", Step::Planarity},
                                                {"Bearings/SCHLVR", Step::Bearings},
                                                {"LineList/iterating", Step::LineListIterating},
                                                {"LineList/final", Step::LineListFinal}};
  for (const auto& [name, step] : steps) benchmark::RegisterBenchmark(name, NetworkStep, step)->Unit(benchmark::kMillisecond)->UseRealTime();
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
