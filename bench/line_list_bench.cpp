// Cost of the line list on generated networks up to the run's capacity (65000 points, 66368
// sections): the whole run against the same run stopped after the adjustment (switch 10 = 1,
// no line list), the whole run against reading its input files and writing a listing of the
// same size, the reading steps as the yardstick of the passes, and one pass of LVZ alone at
// three network sizes, per section, to show that it grows linearly.
//
// Whole runs go through the run sequence on a model of the benchmark's own (what T8GROS does
// with its static one). The LVZ pass is timed on the tables as a run stopped after the
// adjustment leaves them, restored before every iteration; an iterating pass computes the
// heights only, the final pass prints the line list as well. Ratios of one run are printed at
// the end; absolute times depend on the machine and are not the figures to quote.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "control/control_step.h"
#include "data/key_file.h"
#include "data/point_files.h"
#include "data/sections_file.h"
#include "model/model.h"
#include "network/line_list.h"
#include "network_generator.h"
#include "ratio_reporter.h"
#include "run_support.h"
#include "scratch_folder.h"
#include "run/run_sequence.h"
#include "util/units.h"

namespace tarvo8::bench {
namespace {

// Scratch folder of the generated networks, removed at exit.
ScratchFolder& scratch() {
  static ScratchFolder s("tarvo8_lvz");
  return s;
}

struct Network {
  NetworkFiles files;
  bool ok = false;
};

// The network of a size and course (switch 10), written once.
const Network& network(int32_t points, int32_t course) {
  static std::map<std::pair<int32_t, int32_t>, std::unique_ptr<Network>> cache;
  auto& slot = cache[{points, course}];
  if (!slot) {
    slot = std::make_unique<Network>();
    const std::string& root = scratch().root();
    if (root.empty()) return *slot;
    const std::string dir = root + "/p" + std::to_string(points) + "_c" + std::to_string(course);
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    NetworkShape shape;
    shape.points = points;
    shape.sections = 68000;
    shape.order = IdOrder::Ascending;
    shape.control_extra = "10=" + std::to_string(course);
    slot->ok = !ec && write_network(dir, shape, slot->files);
  }
  return *slot;
}

bool contains(const std::string& name, const char* text) {
  std::FILE* f = std::fopen(name.c_str(), "rb");
  if (f == nullptr) return false;
  std::string all;
  char buf[65536];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) all.append(buf, n);
  std::fclose(f);
  return all.find(text) != std::string::npos;
}

// A whole run of the given course on the capacity-size network.
void WholeRun(benchmark::State& state, int32_t course) {
  const Network& net = network(65000, course);
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  const Text<256> ini = ini_text(net.files.ini);
  UnitTable units;
  for (auto _ : state) {
    Cmeld cmeld;
    int32_t ierr = -1;
    run(ierr, cmeld, ini, work_model(), units);
    if (ierr != 0) {
      state.SkipWithError(failure(ierr, cmeld).c_str());
      return;
    }
  }
  const bool listed = contains(net.files.listing, "LINIENVERZEICHNIS\n");
  if (listed != (course == 0)) {
    state.SkipWithError(course == 0 ? "the run printed no line list" : "the run printed a line list");
    return;
  }
  std::error_code ec;
  state.counters["listing_MB"] = static_cast<double>(std::filesystem::file_size(net.files.listing, ec)) / 1e6;
  state.counters["passes"] = work_model().itera.ITNR;
}

// The reading part of a run: reset, control step and the three readers.
void ReadingSteps(benchmark::State& state) {
  const Network& net = network(65000, 0);
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  const Text<256> ini = ini_text(net.files.ini);
  UnitTable units;
  Model& m = work_model();
  for (auto _ : state) {
    Cmeld CMELD;
    int32_t IERR = 0;
    m.kanal = KANAL{};
    m.seikon = SEIKON{};
    m.kapaz = KAPAZ{};
    INIINI(m.kapaz, m.pts, m.sec, m.lin, m.nod, m.ap, m.loops, m.keys);
    ControlBlocks cb{units, m.kanal, m.titel, m.schalt, m.hform, m.hfakt, m.ausgl, m.seikon};
    STEUER(IERR, CMELD, ini, kUnitSecondary, kUnitIni, cb, system_clock_now());
    Listing lst{units, m.kanal, m.seikon, m.titel};
    if (IERR == 0) BEOLIS(IERR, CMELD, m.pts, m.sec, m.keys, m.zaehl, m.schalt, m.pbaum, m.kapaz, lst);
    if (IERR == 0) KEYLIS(m.keys, m.zaehl, m.schalt, lst);
    if (IERR == 0) {
      NIPLIS(IERR, CMELD, kUnitSecondary, m.pts, m.ap, m.zaehl, m.schalt, m.bezsys, m.label, m.fehlw, m.pkopf,
             m.hform, m.kapaz, m.pbaum, lst);
    }
    units.close_all();
    if (IERR != 0) {
      state.SkipWithError(failure(IERR, CMELD).c_str());
      return;
    }
  }
}

// Reading the four input files line by line and writing as many bytes of listing lines as the
// whole run's listing holds: the input and output a run cannot do without.
void InputAndOutput(benchmark::State& state) {
  const Network& net = network(65000, 0);
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  // The size of the whole run's listing, from one run made here.
  static std::uintmax_t listing_bytes = 0;
  if (listing_bytes == 0) {
    UnitTable units;
    Cmeld cmeld;
    int32_t ierr = -1;
    run(ierr, cmeld, ini_text(net.files.ini), work_model(), units);
    std::error_code ec;
    listing_bytes = ierr == 0 ? std::filesystem::file_size(net.files.listing, ec) : 0;
    if (listing_bytes == 0) {
      state.SkipWithError(failure(ierr, cmeld).c_str());
      return;
    }
  }
  const std::string out = net.files.listing + ".io";
  const std::vector<std::string> names = {net.files.ini, net.files.sections_file, net.files.key_file,
                                          net.files.primary};
  std::string line(119, 'X');
  line += '\n';
  char buf[512];
  for (auto _ : state) {
    int64_t lines = 0;
    for (const auto& name : names) {
      std::FILE* f = std::fopen(name.c_str(), "rb");
      if (f == nullptr) {
        state.SkipWithError("cannot open an input file");
        return;
      }
      while (std::fgets(buf, sizeof buf, f) != nullptr) ++lines;
      std::fclose(f);
    }
    std::FILE* o = std::fopen(out.c_str(), "wb");
    if (o == nullptr) {
      state.SkipWithError("cannot write the listing");
      return;
    }
    for (std::uintmax_t written = 0; written < listing_bytes; written += line.size()) {
      std::fwrite(line.data(), 1, line.size(), o);
    }
    std::fclose(o);
    benchmark::DoNotOptimize(lines);
  }
  state.counters["listing_MB"] = static_cast<double>(listing_bytes) / 1e6;
}

// The tables after a run stopped behind the adjustment, per network size.
const Model* after_adjustment(int32_t points, std::string& error) {
  static std::map<int32_t, std::unique_ptr<Model>> cache;
  auto& slot = cache[points];
  if (slot) return slot.get();
  const Network& net = network(points, 1);
  if (!net.ok) {
    error = "cannot write the network";
    return nullptr;
  }
  auto m = std::make_unique<Model>();
  UnitTable units;
  Cmeld cmeld;
  int32_t ierr = -1;
  run(ierr, cmeld, ini_text(net.files.ini), *m, units);
  if (ierr != 0) {
    error = failure(ierr, cmeld);
    return nullptr;
  }
  slot = std::move(m);
  return slot.get();
}

// One pass of LVZ: an iterating pass (heights only) or the final pass with the printed list.
void LvzPass(benchmark::State& state, int32_t points, bool final_pass) {
  std::string error;
  const Model* base = after_adjustment(points, error);
  if (base == nullptr) {
    state.SkipWithError(error.c_str());
    return;
  }
  Model& m = work_model();
  UnitTable units;
  const std::string listing = scratch().root() + "/lvz.ber";
  for (auto _ : state) {
    state.PauseTiming();
    m = *base;
    m.schalt.LOP(10) = 0;
    m.itera.ITZUST = final_pass ? 1 : 0;
    const bool opened = units.open(m.kanal.IOUT, listing, OpenStatus::Either, true) == 0;
    state.ResumeTiming();
    if (!opened) {
      state.SkipWithError("cannot open the listing");
      return;
    }
    Listing lst{units, m.kanal, m.seikon, m.titel};
    LVZ(m.pts, m.sec, m.nod, m.nm, m.keys, m.zaehl, m.kapaz, m.schalt, m.itera, m.hform, m.label, m.bezsys,
        m.fehlw, m.messl, lst);
    units.close(m.kanal.IOUT);
  }
  state.counters["sections"] = base->zaehl.NSTR;
  state.counters["lines"] = base->zaehl.NLIN;
  state.counters["sections_per_s"] =
      benchmark::Counter(static_cast<double>(base->zaehl.NSTR), benchmark::Counter::kIsIterationInvariantRate);
}

constexpr int32_t kSizes[] = {16000, 32000, 65000};

std::string pass_name(int32_t points, bool final_pass) {
  return std::string(final_pass ? "LvzFinalPass/" : "LvzPass/") + std::to_string(points);
}

std::vector<RatioReporter::Ratio> ratios() {
  std::vector<RatioReporter::Ratio> r = {
      {"Run/lines", "Run/adjustment", "run with line list / run with switch 10 = 1"},
      {"Run/lines", "InputAndOutput", "whole run / reading inputs and writing its listing"},
      {"LvzFinalPass/65000", "ReadingSteps", "final LVZ pass / reading steps"},
      {"LvzPass/65000", "ReadingSteps", "iterating LVZ pass / reading steps"},
      {"LvzPass/65000", "LvzPass/32000", "LVZ pass, 65000 / 32000 points"},
      {"LvzPass/32000", "LvzPass/16000", "LVZ pass, 32000 / 16000 points"},
      {"LvzFinalPass/65000", "LvzFinalPass/16000", "final LVZ pass, 65000 / 16000 points"},
  };
  return r;
}

void register_all() {
  benchmark::RegisterBenchmark("Run/lines", WholeRun, 0)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Run/adjustment", WholeRun, 1)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("ReadingSteps", ReadingSteps)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("InputAndOutput", InputAndOutput)->Unit(benchmark::kMillisecond)->UseRealTime();
  for (int32_t n : kSizes) {
    for (bool f : {false, true}) {
      benchmark::RegisterBenchmark(pass_name(n, f).c_str(), LvzPass, n, f)->Unit(benchmark::kMillisecond)->UseRealTime();
    }
  }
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
