// Cost of the result files and final listings (step 7 of a run) on a network of the run's
// capacity, against the reading steps of the same network.
//
// The network is run once through the whole entry routine, with the register update file
// (switch 7 = 3) and the net-map file; the tables after that run are kept. Output/step7 then
// times the writers of step 7 in the run's order (net map, statistics of measuring performance,
// register update file, procedure point file, sorted list of new heights) on a copy of those
// tables restored before every iteration, with fresh result files; Output/<writer> times each
// writer alone, and Output/FEBER_by_scan the statistics by the scan of all sections for every
// key, which the per-key chains replace. Reading times reset, control step, sections file, key
// file and point files. The figures to quote are the ratios printed at the end.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "control/control_step.h"
#include "data/key_file.h"
#include "data/point_file_writers.h"
#include "data/point_files.h"
#include "data/sections_file.h"
#include "model/model.h"
#include "network_generator.h"
#include "output/measuring_statistics.h"
#include "output/net_map_file.h"
#include "output/new_heights_list.h"
#include "output/register_update_file.h"
#include "ratio_reporter.h"
#include "scratch_folder.h"
#include "run/run_sequence.h"
#include "util/units.h"

namespace tarvo8::bench {
namespace {

enum Writer { kStep7, kPaint, kFeber, kFeberScan, kNippfi, kNippri };

struct Setup {
  std::string dir, ini, upr, zei, listing;
  NetworkFiles files;
  std::unique_ptr<Model> after_run;  // the tables after a whole run
  std::string error;
};

Setup& setup() {
  static Setup s;
  if (s.after_run || !s.error.empty()) return s;
  static ScratchFolder scratch("tarvo8_results");  // removed at exit
  s.dir = scratch.root();
  if (s.dir.empty()) {
    s.error = "no scratch folder";
    return s;
  }
  NetworkShape shape;
  shape.control_extra = "7=3 2=0";
  if (!write_network(s.dir, shape, s.files)) {
    s.error = "cannot write the network";
    return s;
  }
  s.ini = s.files.ini;
  s.upr = s.dir + "/bench.upr";
  s.zei = s.dir + "/bench.zei";
  s.listing = s.dir + "/step7.ber";
  std::FILE* f = std::fopen(s.ini.c_str(), "ab");
  if (f == nullptr) {
    s.error = "cannot extend the INI file";
    return s;
  }
  std::fprintf(f, "NAME ERGEBNIS UPR=%s\nNAME ERGEBNIS ZEI=%s\n", s.upr.c_str(), s.zei.c_str());
  std::fclose(f);
  auto m = std::make_unique<Model>();
  UnitTable units;
  Text<256> ini;
  ini.assign(s.ini);
  Cmeld meld;
  int32_t ierr = -1;
  run(ierr, meld, ini, *m, units);
  if (ierr != 0) {
    s.error = "the run ended with code " + std::to_string(ierr) + ": " + std::string(meld(1).trimmed());
    return s;
  }
  s.after_run = std::move(m);
  return s;
}

// The writers of step 7 on m, with the run's switches.
void write(Writer w, Model& m, UnitTable& units, Listing& lst) {
  switch (w) {
    case kStep7:
      PAINT(m.pts, m.sec, m.zaehl, m.schalt, m.hform, m.titel, units, m.kanal);
      FEBER(m.sec, m.keys, m.zaehl, m.schalt, m.messl, lst);
      NIPPFI(m.pts, m.sec, m.zaehl, m.schalt, m.hfakt, m.hform, m.titel, units, m.kanal);
      NIPZUS(m.pts, m.zaehl, m.schalt, m.bezsys, m.hform, m.fehlw, m.titel, m.kanal, units);
      NIPPRI(m.pts, m.sec, m.zaehl, m.schalt, m.label, m.hform, m.fehlw, lst);
      break;
    case kPaint: PAINT(m.pts, m.sec, m.zaehl, m.schalt, m.hform, m.titel, units, m.kanal); break;
    case kFeber: FEBER(m.sec, m.keys, m.zaehl, m.schalt, m.messl, lst); break;
    case kFeberScan: FEBER_by_scan(m.sec, m.keys, m.zaehl, m.schalt, m.messl, lst); break;
    case kNippfi: NIPPFI(m.pts, m.sec, m.zaehl, m.schalt, m.hfakt, m.hform, m.titel, units, m.kanal); break;
    case kNippri: NIPPRI(m.pts, m.sec, m.zaehl, m.schalt, m.label, m.hform, m.fehlw, lst); break;
  }
}

void Output(benchmark::State& state, Writer w) {
  Setup& s = setup();
  if (!s.after_run) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  static const auto work = std::make_unique<Model>();
  static UnitTable units;
  for (auto _ : state) {
    state.PauseTiming();
    *work = *s.after_run;
    std::remove(s.upr.c_str());
    const KANAL& k = work->kanal;
    if (units.open(k.IOUT, s.listing, OpenStatus::Either, true) != 0 ||
        units.open(k.IDATZ, s.zei, OpenStatus::Either) != 0 || units.open(k.IDATU, s.upr, OpenStatus::New) != 0) {
      state.SkipWithError("cannot open the result files");
      return;
    }
    work->seikon.LREST = 0;
    state.ResumeTiming();
    Listing lst{units, work->kanal, work->seikon, work->titel};
    write(w, *work, units, lst);
    units.close_all();
  }
  std::error_code ec;
  state.counters["points"] = work->zaehl.NPKT;
  state.counters["sections"] = work->zaehl.NSTR;
  state.counters["listing_MB"] = static_cast<double>(std::filesystem::file_size(s.listing, ec)) / 1e6;
  state.counters["upr_MB"] = static_cast<double>(std::filesystem::file_size(s.upr, ec)) / 1e6;
}

// Reset, control step and the three readers, as the run begins.
void Reading(benchmark::State& state) {
  Setup& s = setup();
  if (!s.after_run) {
    state.SkipWithError(s.error.c_str());
    return;
  }
  static const auto m = std::make_unique<Model>();
  static UnitTable units;
  Text<256> ini;
  ini.assign(s.ini);
  for (auto _ : state) {
    state.PauseTiming();
    std::remove(s.upr.c_str());
    state.ResumeTiming();
    Cmeld meld;
    int32_t ierr = 0;
    m->kanal = KANAL{};
    m->seikon = SEIKON{};
    m->kapaz = KAPAZ{};
    m->randk = RANDK{};
    INIINI(m->kapaz, m->pts, m->sec, m->lin, m->nod, m->ap, m->loops, m->keys);
    ControlBlocks cb{units, m->kanal, m->titel, m->schalt, m->hform, m->hfakt, m->ausgl, m->seikon};
    STEUER(ierr, meld, ini, kUnitSecondary, kUnitIni, cb, system_clock_now());
    Listing lst{units, m->kanal, m->seikon, m->titel};
    if (ierr == 0) BEOLIS(ierr, meld, m->pts, m->sec, m->keys, m->zaehl, m->schalt, m->pbaum, m->kapaz, lst);
    if (ierr == 0) KEYLIS(m->keys, m->zaehl, m->schalt, lst);
    if (ierr == 0) {
      NIPLIS(ierr, meld, kUnitSecondary, m->pts, m->ap, m->zaehl, m->schalt, m->bezsys, m->label, m->fehlw,
             m->pkopf, m->hform, m->kapaz, m->pbaum, lst);
    }
    units.close_all();
    if (ierr != 0) {
      state.SkipWithError(("reading ended with code " + std::to_string(ierr)).c_str());
      return;
    }
  }
  state.counters["points"] = m->zaehl.NPKT;
  state.counters["sections"] = m->zaehl.NSTR;
}

// The statistics on tables of the run's capacity for keys: 68000 sections spread over 500
// client and office keys, 500 observers and 50 instrument types; by chains or by the scan.
void ManyKeys(benchmark::State& state, bool scan) {
  static const auto m = [] {
    auto t = std::make_unique<Model>();
    Model& x = *t;
    x.zaehl.NSTR = kMaxStr;
    x.zaehl.NMEST = kMaxMst;
    x.zaehl.NBEO = kMaxBeo;
    x.zaehl.NINS = kMaxIns;
    for (int32_t i = 1; i <= kMaxMst; ++i) x.keys.MEST(i) = i == 1 ? 0 : 10 + i;
    for (int32_t i = 1; i <= kMaxBeo; ++i) x.keys.MBEO(i) = i;
    for (int32_t i = 1; i <= kMaxIns; ++i) x.keys.MINS(i) = i - 1;
    for (int32_t f = 1; f <= 10; ++f) x.keys.CORD(f).assign("ORDNUNG");
    uint32_t r = 12345;
    auto next = [&r](uint32_t n) {
      r = r * 1664525u + 1013904223u;
      return static_cast<int32_t>((r >> 8) % n);
    };
    for (int32_t L = 1; L <= kMaxStr; ++L) {
      x.sec.ITRU(1, L) = next(3) == 0 ? 0 : x.keys.MEST(1 + next(kMaxMst));
      x.sec.ITRU(2, L) = x.keys.MEST(1 + next(kMaxMst));
      x.sec.ITRU(3, L) = 1 + next(kMaxBeo);
      x.sec.ITRU(4, L) = next(10) * 1000000 + 10000 + next(kMaxIns) * 100 + 1;
      x.sec.WEGS(L) = 0.1 + next(200) / 100.0;
      x.sec.DIFF(L) = next(40) / 10.0 - 2.0;
    }
    return t;
  }();
  const std::string listing = setup().dir + "/statistics.ber";
  static UnitTable units;
  for (auto _ : state) {
    state.PauseTiming();
    if (units.open(m->kanal.IOUT, listing, OpenStatus::Either, true) != 0) {
      state.SkipWithError("cannot open the listing");
      return;
    }
    m->seikon = SEIKON{};
    state.ResumeTiming();
    Listing lst{units, m->kanal, m->seikon, m->titel};
    if (scan) {
      FEBER_by_scan(m->sec, m->keys, m->zaehl, m->schalt, m->messl, lst);
    } else {
      FEBER(m->sec, m->keys, m->zaehl, m->schalt, m->messl, lst);
    }
    units.close(m->kanal.IOUT);
  }
}

}  // namespace
}  // namespace tarvo8::bench

int main(int argc, char** argv) {
  using namespace tarvo8::bench;
  benchmark::RegisterBenchmark("Reading", Reading)->Unit(benchmark::kMillisecond)->UseRealTime();
  const std::pair<const char*, Writer> writers[] = {{"Output/step7", kStep7},   {"Output/PAINT", kPaint},
                                                     {"Output/FEBER", kFeber},   {"Output/FEBER_by_scan", kFeberScan},
                                                     {"Output/NIPPFI", kNippfi}, {"Output/NIPPRI", kNippri}};
  for (const auto& [name, w] : writers) {
    benchmark::RegisterBenchmark(name, Output, w)->Unit(benchmark::kMillisecond)->UseRealTime();
  }
  benchmark::RegisterBenchmark("Statistics/many_keys/chains", ManyKeys, false)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::RegisterBenchmark("Statistics/many_keys/scan", ManyKeys, true)->Unit(benchmark::kMillisecond)->UseRealTime();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter({
      {"Output/step7", "Reading", "step 7 (all result files and final listings) / reading steps"},
      {"Output/PAINT", "Reading", "net-map file / reading steps"},
      {"Output/FEBER", "Reading", "statistics of measuring performance / reading steps"},
      {"Output/NIPPFI", "Reading", "register update file / reading steps"},
      {"Output/NIPPRI", "Reading", "sorted list of new heights / reading steps"},
      {"Output/FEBER_by_scan", "Output/FEBER", "statistics by scan of all sections / by chains"},
      {"Statistics/many_keys/scan", "Statistics/many_keys/chains", "statistics, 500 keys: scan / chains"},
      {"Statistics/many_keys/chains", "Reading", "statistics, 500 keys, by chains / reading steps"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
