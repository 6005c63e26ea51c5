// Cost of the reading steps on networks of the run's capacity (65000 points, 66368 sections),
// against merely reading the same input bytes line by line.
//
// ReadingSteps runs the start of the run sequence on an INI file: reset, control step, sections
// file, key file and point files, with their listing sections. Run calls the entry routine
// with switch 10 = 1, which goes on through the network analysis and the adjustment and stops
// before the line lists. LineRead reads the four input files line by line, once with fgets and
// once through the unit table the run itself reads with. Both identifier orders are measured:
// Ascending names the points in rising order, as real files often do; Mixed names the same
// identifiers in random order. At the end the ratios of one and the same run are printed;
// absolute times depend on the machine and are not the figure to quote.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "control/control_step.h"
#include "control/run_sequence.h"
#include "data/key_file.h"
#include "data/point_files.h"
#include "data/sections_file.h"
#include "model/model.h"
#include "network_generator.h"
#include "tarvo8/t8gros.h"
#include "util/units.h"

namespace tarvo8::bench {
namespace {

struct Network {
  std::string dir;
  NetworkFiles files;
  bool ok = false;
};

// Scratch folder of all generated networks, removed at exit.
class Scratch {
 public:
  ~Scratch() {
    if (!root_.empty()) {
      std::error_code ec;
      std::filesystem::remove_all(root_, ec);
    }
  }
  const std::string& root() {
    if (root_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "tarvo8_bench_XXXXXX").string();
      std::vector<char> buf(pattern.begin(), pattern.end());
      buf.push_back('\0');
      if (mkdtemp(buf.data()) != nullptr) root_ = buf.data();
    }
    return root_;
  }

 private:
  std::string root_;
};

Scratch& scratch() {
  static Scratch s;
  return s;
}

const char* order_name(IdOrder order) { return order == IdOrder::Mixed ? "mixed" : "ascending"; }

// The capacity-size network of one identifier order and listing choice, written once.
const Network& network(IdOrder order, bool listings) {
  static std::map<std::pair<int, bool>, std::unique_ptr<Network>> cache;
  auto& slot = cache[{static_cast<int>(order), listings}];
  if (!slot) {
    slot = std::make_unique<Network>();
    const std::string& root = scratch().root();
    if (root.empty()) return *slot;
    slot->dir = root + "/" + order_name(order) + (listings ? "_list" : "_quiet");
    std::error_code ec;
    std::filesystem::create_directories(slot->dir, ec);
    NetworkShape shape;
    shape.order = order;
    shape.listings = listings;
    shape.control_extra = "10=1";  // the entry routine stops after the adjustment
    slot->ok = !ec && write_network(slot->dir, shape, slot->files);
  }
  return *slot;
}

std::vector<std::string> inputs(const NetworkFiles& f) {
  return {f.ini, f.sections_file, f.key_file, f.primary};
}

void LineReadFgets(benchmark::State& state, IdOrder order) {
  const Network& net = network(order, true);
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  const auto names = inputs(net.files);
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
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * net.files.bytes);
}

void LineReadUnits(benchmark::State& state, IdOrder order) {
  const Network& net = network(order, true);
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  const auto names = inputs(net.files);
  UnitTable units;
  char buf[256];
  for (auto _ : state) {
    int64_t lines = 0;
    for (const auto& name : names) {
      if (units.open(16, name, OpenStatus::Existing) != 0) {
        state.SkipWithError("cannot open an input file");
        return;
      }
      int len = 0;
      while (units.read_line(16, buf, sizeof buf, len) == kReadOk) ++lines;
      units.close(16);
    }
    benchmark::DoNotOptimize(lines);
  }
  state.SetBytesProcessed(state.iterations() * net.files.bytes);
}

// The reading part of the run sequence: the same start as a run, then the three readers.
void reading_steps(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, Model& m, UnitTable& units) {
  CMELD.blank();
  m.kanal = KANAL{};
  IERR = 0;
  m.seikon.NSEITE = 0;
  m.seikon.LREST = 0;
  m.kapaz = KAPAZ{};
  INIINI(m.kapaz, m.pts, m.sec, m.lin, m.nod, m.ap, m.loops, m.keys);
  ControlBlocks cb{units, m.kanal, m.titel, m.schalt, m.hform, m.hfakt, m.ausgl, m.seikon};
  STEUER(IERR, CMELD, CINI, kUnitSecondary, kUnitIni, cb, system_clock_now());
  Listing lst{units, m.kanal, m.seikon, m.titel};
  if (IERR == 0) BEOLIS(IERR, CMELD, m.pts, m.sec, m.keys, m.zaehl, m.schalt, m.pbaum, m.kapaz, lst);
  if (IERR == 0) KEYLIS(m.keys, m.zaehl, m.schalt, lst);
  if (IERR == 0) {
    NIPLIS(IERR, CMELD, kUnitSecondary, m.pts, m.ap, m.zaehl, m.schalt, m.bezsys, m.label, m.fehlw,
           m.pkopf, m.hform, m.kapaz, m.pbaum, lst);
  }
  units.close_all();
}

// Whether the file holds the text (the listing is small enough to read whole).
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

// One run per iteration: the reading steps alone (steps = true) or the entry routine.
void Reading(benchmark::State& state, IdOrder order, bool listings, bool steps) {
  const Network& net = network(order, listings);
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  char cini[256];
  std::memset(cini, ' ', sizeof cini);
  std::memcpy(cini, net.files.ini.data(), std::min<std::size_t>(net.files.ini.size(), sizeof cini));
  Text<256> ini;
  ini.put(1, std::string_view(cini, sizeof cini));
  char meld[4 * 132];
  const int32_t lmeld = 132;
  const int32_t lini = 256;
  // The tables are made once, as the entry routine does; about 40 MB, so on the heap.
  static const auto model = std::make_unique<Model>();
  static UnitTable units;
  for (auto _ : state) {
    int32_t ierr = -1;
    if (steps) {
      Cmeld cmeld;
      reading_steps(ierr, cmeld, ini, *model, units);
      for (int i = 1; i <= 4; ++i) std::memcpy(meld + 132 * (i - 1), cmeld(i).data(), 132);
    } else {
      T8GROS(&ierr, meld, &lmeld, cini, &lini);
    }
    if (ierr != 0) {
      std::string msg = "run ended with code " + std::to_string(ierr) + ": " + std::string(meld, 132);
      state.SkipWithError(msg.c_str());
      return;
    }
  }
  // The run must have read the sections file and the primary point file, or the figures
  // measure nothing but the control step.
  if (!contains(net.files.listing, "1. ABSCHNITT:") || !contains(net.files.listing, "2. ABSCHNITT: B)")) {
    state.SkipWithError("the run did not read the sections file and the point file");
    return;
  }
  state.SetBytesProcessed(state.iterations() * net.files.bytes);
  state.counters["points"] = net.files.points;
  state.counters["sections"] = net.files.sections;
  std::error_code ec;
  state.counters["listing_MB"] =
      static_cast<double>(std::filesystem::file_size(net.files.listing, ec)) / 1e6;
}

// Console output as usual, then the ratios of the seconds per iteration of this run.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  // Colours only on a terminal, so that a log file stays plain text.
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& r : runs) {
      if (r.run_type != Run::RT_Iteration || r.error_occurred || r.iterations == 0) continue;
      seconds_[r.run_name.function_name].push_back(r.real_accumulated_time /
                                                   static_cast<double>(r.iterations));
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\nRatios of this run (real time per iteration; medians over repetitions):\n");
    for (const char* order : {"mixed", "ascending"}) {
      const std::string o = order;
      ratio("ReadingSteps/" + o + "/listings", "LineRead/fgets/" + o, "reading steps / fgets, " + o);
      ratio("ReadingSteps/" + o + "/listings", "LineRead/units/" + o, "reading steps / unit table, " + o);
      ratio("ReadingSteps/" + o + "/quiet", "LineRead/fgets/" + o, "reading steps without lists / fgets, " + o);
      ratio("LineRead/units/" + o, "LineRead/fgets/" + o, "unit table / fgets, " + o);
      ratio("Run/" + o + "/listings", "ReadingSteps/" + o + "/listings", "run to the adjustment / reading steps, " + o);
      ratio("Run/" + o + "/listings", "LineRead/fgets/" + o, "run to the adjustment / fgets, " + o);
    }
    ratio("ReadingSteps/mixed/listings", "ReadingSteps/ascending/listings", "reading steps, mixed / ascending");
    ratio("ReadingSteps/mixed/quiet", "ReadingSteps/ascending/quiet", "reading steps without lists, mixed / ascending");
    ratio("Run/mixed/listings", "Run/ascending/listings", "run to the adjustment, mixed / ascending");
    std::fflush(stdout);
  }

 private:
  double median(const std::string& name) const {
    auto it = seconds_.find(name);
    if (it == seconds_.end() || it->second.empty()) return 0.0;
    std::vector<double> v = it->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
  }
  void ratio(const std::string& num, const std::string& den, const std::string& label) const {
    const double a = median(num);
    const double b = median(den);
    if (a > 0.0 && b > 0.0) std::printf("  %-48s %8.2f\n", label.c_str(), a / b);
  }
  std::map<std::string, std::vector<double>> seconds_;
};

void register_all() {
  for (IdOrder order : {IdOrder::Mixed, IdOrder::Ascending}) {
    const std::string o = order_name(order);
    benchmark::RegisterBenchmark(("LineRead/fgets/" + o).c_str(), LineReadFgets, order)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("LineRead/units/" + o).c_str(), LineReadUnits, order)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    for (bool listings : {true, false}) {
      const std::string l = listings ? "/listings" : "/quiet";
      benchmark::RegisterBenchmark(("ReadingSteps/" + o + l).c_str(), Reading, order, listings, true)
          ->Unit(benchmark::kMillisecond)
          ->UseRealTime();
    }
    benchmark::RegisterBenchmark(("Run/" + o + "/listings").c_str(), Reading, order, true, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace
}  // namespace tarvo8::bench

int main(int argc, char** argv) {
  tarvo8::bench::register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tarvo8::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
