// Cost of the reading steps on networks of the run's capacity (65000 points, 66368 sections),
// against merely reading the same input bytes line by line, and the cost of the network
// analysis that follows them.
//
// ReadingSteps runs the start of the run sequence on an INI file: reset, control step, sections
// file, key file and point files, with their listing sections. AnalysisSteps times the steps
// after them (spur sections, nodes, lines, approximate heights, run statistics, coordinates)
// on the tables as the reading left them, restored from a saved copy before every iteration.
// Run calls the entry routine with switch 10 = 1, which goes on through the network analysis
// and the adjustment and stops before the line lists. LineRead reads the four input files line
// by line, once with fgets and once through the unit table the run itself reads with. Both
// identifier orders are measured: Ascending names the points in rising order, as real files
// often do; Mixed names the same identifiers in random order. At the end the ratios of one and
// the same run are printed; absolute times depend on the machine and are not the figure to quote.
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

#include "control/control_step.h"
#include "run/run_sequence.h"
#include "data/key_file.h"
#include "data/point_files.h"
#include "data/sections_file.h"
#include "model/model.h"
#include "network/approximate_heights.h"
#include "network/run_statistics.h"
#include "network/topology.h"
#include "network_generator.h"
#include "ratio_reporter.h"
#include "run_support.h"
#include "scratch_folder.h"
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
ScratchFolder& scratch() {
  static ScratchFolder s("tarvo8_bench");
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

// The start of the run sequence and its reading part: reset, control step and the three
// readers. The units stay open, the listing among them, so the analysis can go on.
void start_and_read(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, Model& m, UnitTable& units) {
  CMELD.blank();
  m.kanal = KANAL{};
  IERR = 0;
  m.seikon.NSEITE = 0;
  m.seikon.LREST = 0;
  m.kapaz = KAPAZ{};
  m.randk = RANDK{};
  const int32_t NMAX = max_unknowns(kMaxA);
  if (NMAX < m.kapaz.MAXKNOT) m.kapaz.MAXKNOT = NMAX;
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
}

// The reading part as one step, with the files closed as the run closes them at its end.
void reading_steps(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, Model& m, UnitTable& units) {
  start_and_read(IERR, CMELD, CINI, m, units);
  units.close_all();
}

// The network analysis after the reading, in the order and with the switches of the run.
void analysis_steps(int32_t& IERR, Cmeld& CMELD, Model& m, Listing& lst, int32_t& NSTICH, int32_t& NMERZ) {
  const SCHALT& s = m.schalt;
  NSTICH = 0;
  NMERZ = 0;
  if (s.LOP(5) == 0) LINZST(m.pts, m.sec, m.zaehl, m.kapaz, NSTICH, lst);
  KNOT(IERR, CMELD, m.pts, m.nod, m.zaehl, m.kapaz, lst);
  if (IERR != 0) return;
  SORTS(m.nod, m.pts, m.zaehl);
  SORTGA(m.ap, m.pts, m.zaehl);
  LINZUS(IERR, CMELD, m.pts, m.sec, m.nod, m.zaehl, m.kapaz, NSTICH, lst);
  if (IERR != 0) return;
  NAEHOE(m.sec, m.pts, m.zaehl, m.fehlw, lst);
  KOOANA(m.pts, m.nod, m.zaehl, m.kapaz, m.schalt, m.bezsys, m.fehlw, NMERZ, lst);
  KOOUMF(m.pts, m.zaehl, m.schalt, m.fehlw, NMERZ, lst);
  if (s.LOP(43) == 1) RAND(m.pts, m.zaehl, m.fehlw, m.randk);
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


// The tables as the reading left them, per identifier order; made once and kept for the
// repetitions, which restore the working copy from them. About 40 MB each, so on the heap.
struct AfterReading {
  std::unique_ptr<Model> model;
  std::string error;  // empty when the reading went through
};

const AfterReading& after_reading(IdOrder order, const Network& net) {
  static std::map<int, AfterReading> cache;
  AfterReading& slot = cache[static_cast<int>(order)];
  if (slot.model || !slot.error.empty()) return slot;
  auto m = std::make_unique<Model>();
  UnitTable units;
  Cmeld cmeld;
  int32_t ierr = -1;
  start_and_read(ierr, cmeld, ini_text(net.files.ini), *m, units);
  units.close_all();
  if (ierr != 0) {
    slot.error = failure(ierr, cmeld);
  } else {
    slot.model = std::move(m);
  }
  return slot;
}

// The analysis steps alone. Before every iteration, outside the timing, the working tables
// are copied back from the state after the reading and the listing is opened afresh on its
// unit (in a file of its own, so the reading's listing stays as it is); the timed part is the
// analysis and the closing of its listing.
void Analysis(benchmark::State& state, IdOrder order) {
  const Network& net = network(order, true);
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  const AfterReading& read = after_reading(order, net);
  if (!read.model) {
    state.SkipWithError(read.error.c_str());
    return;
  }
  static const auto work = std::make_unique<Model>();
  static UnitTable units;
  const std::string listing = net.dir + "/analysis.ber";
  int32_t NSTICH = 0;
  for (auto _ : state) {
    state.PauseTiming();
    *work = *read.model;
    if (units.open(work->kanal.IOUT, listing, OpenStatus::Either, true) != 0) {
      state.SkipWithError("cannot open the analysis listing");
      return;
    }
    state.ResumeTiming();
    Cmeld cmeld;
    int32_t ierr = 0;
    int32_t NMERZ = 0;
    Listing lst{units, work->kanal, work->seikon, work->titel};
    analysis_steps(ierr, cmeld, *work, lst, NSTICH, NMERZ);
    units.close(work->kanal.IOUT);
    if (ierr != 0) {
      state.SkipWithError(failure(ierr, cmeld).c_str());
      return;
    }
  }
  // The analysis must have found the generated network: its spur sections, and its grid lines
  // and junction points, less one of each at every grid corner without a spur (two section
  // ends there, so the corner is no node and its two grid lines are one line).
  const ZAEHL& z = work->zaehl;
  const int32_t merged = net.files.lines - z.NLIN;
  if (merged < 0 || merged > 4 || z.NKNOT != net.files.nodes - merged ||
      (work->schalt.LOP(5) == 0 && NSTICH != net.files.spurs)) {
    const std::string msg = "analysis found " + std::to_string(z.NKNOT) + " nodes, " + std::to_string(z.NLIN) +
                            " lines and " + std::to_string(NSTICH) + " spur sections; the grid has " +
                            std::to_string(net.files.nodes) + ", " + std::to_string(net.files.lines) +
                            " and " + std::to_string(net.files.spurs);
    state.SkipWithError(msg.c_str());
    return;
  }
  if (!contains(listing, "4. ABSCHNITT:")) {
    state.SkipWithError("the analysis did not print the run statistics");
    return;
  }
  state.counters["points"] = z.NPKT;
  state.counters["sections"] = z.NSTR;
  state.counters["nodes"] = z.NKNOT;
  state.counters["lines"] = z.NLIN;
  state.counters["spurs"] = NSTICH;
}

std::vector<RatioReporter::Ratio> ratios() {
  std::vector<RatioReporter::Ratio> r;
  for (const char* order : {"mixed", "ascending"}) {
    const std::string o = order;
    r.push_back({"ReadingSteps/" + o + "/listings", "LineRead/fgets/" + o, "reading steps / fgets, " + o});
    r.push_back({"ReadingSteps/" + o + "/listings", "LineRead/units/" + o, "reading steps / unit table, " + o});
    r.push_back({"ReadingSteps/" + o + "/quiet", "LineRead/fgets/" + o, "reading steps without lists / fgets, " + o});
    r.push_back({"LineRead/units/" + o, "LineRead/fgets/" + o, "unit table / fgets, " + o});
    r.push_back({"AnalysisSteps/" + o, "ReadingSteps/" + o + "/listings", "analysis steps / reading steps, " + o});
    r.push_back({"Run/" + o + "/listings", "ReadingSteps/" + o + "/listings", "run to the adjustment / reading steps, " + o});
    r.push_back({"Run/" + o + "/listings", "LineRead/fgets/" + o, "run to the adjustment / fgets, " + o});
  }
  r.push_back({"ReadingSteps/mixed/listings", "ReadingSteps/ascending/listings", "reading steps, mixed / ascending"});
  r.push_back({"ReadingSteps/mixed/quiet", "ReadingSteps/ascending/quiet", "reading steps without lists, mixed / ascending"});
  r.push_back({"AnalysisSteps/mixed", "AnalysisSteps/ascending", "analysis steps, mixed / ascending"});
  r.push_back({"Run/mixed/listings", "Run/ascending/listings", "run to the adjustment, mixed / ascending"});
  return r;
}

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
    benchmark::RegisterBenchmark(("AnalysisSteps/" + o).c_str(), Analysis, order)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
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
  tarvo8::bench::RatioReporter reporter(tarvo8::bench::ratios());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
