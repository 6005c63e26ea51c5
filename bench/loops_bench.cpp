// The loop computation on the capacity-size generated network: whole runs with and without it
// (switches 30 = 31 = 1), the planarity check through its grid of section boxes against the
// comparison of every pair, and the rotation system and the tracing on their own.
//
// The runs stop after the adjustment (switch 10 = 1), whose final pass holds the loops. The
// step benchmarks work on the tables a run with loops leaves behind in a model of their own.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "model/model.h"
#include "network/loop_preparation.h"
#include "network/loop_tracing.h"
#include "network_generator.h"
#include "ratio_reporter.h"
#include "scratch_folder.h"
#include "run/run_sequence.h"

namespace tarvo8::bench {
namespace {

struct Network {
  std::string dir;
  NetworkFiles files;
  bool ok = false;
};

// Scratch folder of the generated networks, removed at exit.
ScratchFolder& scratch() {
  static ScratchFolder s("tarvo8_loops");
  return s;
}

std::string scratch_root() { return scratch().root(); }

// The generator puts the east of the grid into strip 4 by a plain shift of its eastings, which
// the strip conversion does not undo: the sections along the seam then cross. The loops need a
// plane network, so every point goes into strip 3 at the easting it has in the grid
// (3430000 + x; the east part was written as 4300000 + x - 170000).
bool single_strip(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::string out, line;
  int n = 0;
  while (std::getline(in, line)) {
    ++n;
    if (n > 4 && line.size() >= 83 && line[0] != '*') {
      const double e = std::atof(line.substr(71, 12).c_str());
      if (e >= 4000000.0) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "%12.3f", e - 4300000.0 + 170000.0 + 3430000.0);
        line.replace(71, 12, buf);
      }
    }
    out += line;
    out += '\n';
  }
  in.close();
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << out;
  return static_cast<bool>(f);
}

const Network& network(bool loops) {
  static std::unique_ptr<Network> nets[2];
  auto& slot = nets[loops ? 1 : 0];
  if (!slot) {
    slot = std::make_unique<Network>();
    const std::string root = scratch_root();
    if (root.empty()) return *slot;
    slot->dir = root + (loops ? "/loops" : "/noloops");
    std::error_code ec;
    std::filesystem::create_directories(slot->dir, ec);
    NetworkShape shape;
    shape.order = IdOrder::Ascending;
    shape.control_extra = loops ? "10=1" : "10=1 30=1 31=1";
    slot->ok = !ec && write_network(slot->dir, shape, slot->files) && single_strip(slot->files.primary);
  }
  return *slot;
}

Text<256> ini_text(const Network& net) {
  Text<256> ini;
  ini.put(1, net.files.ini);
  return ini;
}

bool listing_has(const std::string& path, const std::string& text) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str().find(text) != std::string::npos;
}

// One model for all runs, about 40 MB.
Model& model() {
  static const auto m = std::make_unique<Model>();
  return *m;
}
UnitTable& units() {
  static UnitTable u;
  return u;
}

void Run(benchmark::State& state, bool loops) {
  const Network& net = network(loops);
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  const Text<256> ini = ini_text(net);
  for (auto _ : state) {
    int32_t ierr = -1;
    Cmeld meld;
    run(ierr, meld, ini, model(), units());
    if (ierr != 0) {
      const std::string msg = "run ended with code " + std::to_string(ierr) + ": " + std::string(meld(1).view());
      state.SkipWithError(msg.c_str());
      return;
    }
  }
  const bool traced = listing_has(net.files.listing, "BERECHNUNG DER SCHLEIFENSCHLUSSFEHLER");
  if (traced != loops) {
    state.SkipWithError(loops ? "the run traced no loops" : "the run traced loops");
    return;
  }
  if (loops) state.counters["loops"] = model().zaehl.NSCHL;
  state.counters["sections"] = model().zaehl.NSTR;
}

// The tables of a run with loops, made once.
bool prepared() {
  static int state = 0;
  if (state == 0) {
    const Network& net = network(true);
    state = 2;
    if (net.ok) {
      int32_t ierr = -1;
      Cmeld meld;
      run(ierr, meld, ini_text(net), model(), units());
      if (ierr == 0 && model().zaehl.NSCHL > 0) state = 1;
    }
  }
  return state == 1;
}

// A listing of its own for the step benchmarks.
Listing open_listing() {
  Model& m = model();
  units().open(m.kanal.IOUT, scratch_root() + "/steps.ber", OpenStatus::Either, true);
  return Listing{units(), m.kanal, m.seikon, m.titel};
}

void Planarity(benchmark::State& state, bool indexed) {
  if (!prepared()) {
    state.SkipWithError("the run with loops failed");
    return;
  }
  Model& m = model();
  Listing lst = open_listing();
  int32_t IFSCHL = -1;
  for (auto _ : state) {
    if (indexed) {
      SCHLPR(m.pts, m.sec, m.lin, m.zaehl, IFSCHL, lst);
    } else {
      SCHLPR_SCAN(m.pts, m.sec, m.lin, m.zaehl, IFSCHL, lst);
    }
    benchmark::DoNotOptimize(IFSCHL);
  }
  units().close(m.kanal.IOUT);
  if (IFSCHL != 0) state.SkipWithError("the generated network is not plane");
  state.counters["sections"] = m.zaehl.NSTR;
}

void clear_iris(Model& m) {
  for (int32_t k = 1; k <= m.zaehl.NKNOT; ++k) {
    for (int r = 1; r <= 10; ++r) m.nod.IRIS(r, k) = 0;
  }
}

// SLKOVR alone (trace false) or SLKORG on the rotation system SLKOVR builds untimed.
void LoopSteps(benchmark::State& state, bool trace) {
  if (!prepared()) {
    state.SkipWithError("the run with loops failed");
    return;
  }
  Model& m = model();
  Listing lst = open_listing();
  int32_t IFSCHL = -1, NUMF = 0, IERR = 0;
  Cmeld meld;
  for (auto _ : state) {
    state.PauseTiming();
    clear_iris(m);
    if (trace) SLKOVR(m.pts, m.lin, m.nod, m.zaehl, IFSCHL, lst);
    state.ResumeTiming();
    if (trace) {
      SLKORG(m.pts, m.sec, m.lin, m.nod, m.loops, m.zaehl, m.kapaz, m.schalt, NUMF, IERR, meld, lst);
    } else {
      SLKOVR(m.pts, m.lin, m.nod, m.zaehl, IFSCHL, lst);
    }
  }
  units().close(m.kanal.IOUT);
  if (IFSCHL != 0 || IERR != 0) state.SkipWithError("the rotation system or the tracing failed");
  if (trace) state.counters["loops"] = m.zaehl.NSCHL;
}

std::vector<RatioReporter::Ratio> ratios() {
  return {
      {"Run/loops", "Run/noloops", "run with loops / run with switches 30 = 31 = 1"},
      {"Planarity/scan", "Planarity/grid", "SCHLPR pairwise scan / grid of section boxes"},
      {"Planarity/grid", "Run/loops", "SCHLPR grid / run with loops"},
      {"Rotation/SLKOVR", "Run/loops", "SLKOVR / run with loops"},
      {"Tracing/SLKORG", "Run/loops", "SLKORG with its protocol / run with loops"},
  };
}

void register_all() {
  benchmark::RegisterBenchmark("Run/loops", Run, true)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Run/noloops", Run, false)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Planarity/grid", Planarity, true)->Unit(benchmark::kMillisecond)->UseRealTime();
  // Two thousand million pairs: one iteration per repetition is enough.
  benchmark::RegisterBenchmark("Planarity/scan", Planarity, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(1);
  benchmark::RegisterBenchmark("Rotation/SLKOVR", LoopSteps, false)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Tracing/SLKORG", LoopSteps, true)->Unit(benchmark::kMillisecond)->UseRealTime();
}

}  // namespace
}  // namespace tarvo8::bench

int main(int argc, char** argv) {
  tarvo8::bench::register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tarvo8::bench::RatioReporter reporter(tarvo8::bench::ratios());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
