#include "run/run_sequence.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "control/control_step.h"
#include "control/error_codes.h"
#include "control/file_checks.h"
#include "control/messages.h"
#include "data/key_file.h"
#include "data/point_file_writers.h"
#include "data/point_files.h"
#include "data/sections_file.h"
#include "network/adjustment_results.h"
#include "network/approximate_heights.h"
#include "network/gravity_reduction.h"
#include "network/iteration.h"
#include "network/line_list.h"
#include "network/line_quantities.h"
#include "network/loop_chart.h"
#include "network/loop_preparation.h"
#include "network/loop_tracing.h"
#include "network/normal_equations.h"
#include "network/run_statistics.h"
#include "network/topology.h"
#include "output/measuring_statistics.h"
#include "output/net_map_file.h"
#include "output/new_heights_list.h"
#include "output/path_against_air_line.h"
#include "output/point_position_chart.h"
#include "output/register_update_file.h"
#include "tarvo8/t8gros.h"
#include "util/parallel.h"

namespace tarvo8 {

int32_t max_unknowns(int32_t MAXA) {
  const double root = std::sqrt(8.0 * static_cast<double>(MAXA) + 1.0);
  return static_cast<int32_t>(root - 3.0) / 2;
}

bool compares_path_and_air_line(const SCHALT& schalt) { return schalt.LOP(4) == 0 && schalt.LOP(41) > 1; }

namespace {

RunHook run_hook = nullptr;

void after(RunStep step) {
  if (run_hook != nullptr) run_hook(step);
}

void closing_block(Listing& lst) {
  const std::string rule = " " + std::string(111, '*');
  lst.write(" ");
  lst.write(rule);
  lst.write(" ");
  lst.write(std::string(" ") + std::string(lst.titel.CARB.view()));
  lst.write(" ");
  lst.write(rule);
}

// Values the run holds itself and hands from step to step.
struct RunValues {
  int32_t NSTICH = 0;  // spur sections parked at the tail of LISQ
  int32_t NMERZ = 0;   // common meridian strip or UTM zone
  int32_t IBW = 0;     // bandwidth of the normal matrix
  double PLL = 0.0;    // weighted sum of the squared observations
  int32_t IFSCHL = 0;  // 0: the loop computation may go on
  int32_t NUMF = 0;    // perimeter loops
};

// Step 4: reading and analysis. Returns with IERR set when a tested step fails.
void read_and_analyse(int32_t& IERR, Cmeld& CMELD, Model& m, Listing& lst, RunValues& v) {
  const SCHALT& s = m.schalt;
  BEOLIS(IERR, CMELD, m.pts, m.sec, m.keys, m.zaehl, m.schalt, m.pbaum, m.kapaz, lst);
  after(RunStep::BEOLIS);
  if (IERR != 0) return;
  KEYLIS(m.keys, m.zaehl, m.schalt, lst);
  NIPLIS(IERR, CMELD, kUnitSecondary, m.pts, m.ap, m.zaehl, m.schalt, m.bezsys, m.label, m.fehlw, m.pkopf,
         m.hform, m.kapaz, m.pbaum, lst);
  if (IERR != 0) return;
  if (s.LOP(5) == 0) LINZST(m.pts, m.sec, m.zaehl, m.kapaz, v.NSTICH, lst);
  KNOT(IERR, CMELD, m.pts, m.nod, m.zaehl, m.kapaz, lst);
  if (IERR != 0) return;
  SORTS(m.nod, m.pts, m.zaehl);
  SORTGA(m.ap, m.pts, m.zaehl);
  LINZUS(IERR, CMELD, m.pts, m.sec, m.nod, m.zaehl, m.kapaz, v.NSTICH, lst);
  if (IERR != 0) return;
  NAEHOE(m.sec, m.pts, m.zaehl, m.fehlw, lst);
  KOOANA(m.pts, m.nod, m.zaehl, m.kapaz, m.schalt, m.bezsys, m.fehlw, v.NMERZ, lst);
  KOOUMF(m.pts, m.zaehl, m.schalt, m.fehlw, v.NMERZ, lst);
  if (compares_path_and_air_line(s)) SERPEN(m.pts, m.sec, m.zaehl, lst);
  if (s.LOP(43) == 1) RAND(m.pts, m.zaehl, m.fehlw, m.randk);
  if (s.LOP(26) == 0 && s.LOP(42) > 0) PUEB(m.pts, m.zaehl, m.fehlw, m.randk, lst);
}

// Step 7: the result files and final listings of a run through the adjustment (course 0) or
// of the analysis alone (course 3); each writer decides by its own switches.
void outputs(int32_t course, Model& m, UnitTable& units, Listing& lst) {
  if (course == 3) {
    PAINT(m.pts, m.sec, m.zaehl, m.schalt, m.hform, m.titel, units, m.kanal);
    return;
  }
  if (m.schalt.LOP(9) != 0) PAINT(m.pts, m.sec, m.zaehl, m.schalt, m.hform, m.titel, units, m.kanal);
  FEBER(m.sec, m.keys, m.zaehl, m.schalt, m.messl, lst);
  NIPPFI(m.pts, m.sec, m.zaehl, m.schalt, m.hfakt, m.hform, m.titel, units, m.kanal);
  after(RunStep::NIPPFI);
  NIPZUS(m.pts, m.zaehl, m.schalt, m.bezsys, m.hform, m.fehlw, m.titel, m.kanal, units);
  NIPPRI(m.pts, m.sec, m.zaehl, m.schalt, m.label, m.hform, m.fehlw, lst);
}

// Stored values of the normal matrix from which its inverse is worth a thread of its own.
constexpr int32_t kProfileWorthAThread = 20000;

// Step 5: the adjustment, pass by pass; step 6: the gravity stop.
void adjust(int32_t& IERR, Cmeld& CMELD, Model& m, Listing& lst, RunValues& v) {
  const SCHALT& s = m.schalt;
  // 1. and 2. A reduction needs every approximate height and coordinate.
  if (s.LOP(3) > 0 && s.LOP(45) == 0) {
    stop_message(CMELD, &lst, "**** STOP WEGEN FEHLENDER, NICHT BERECHENBARER NAEHRUNGSHOEHEN ****");
    IERR = kGravityStop;
    return;
  }
  if (s.LOP(3) > 0 && s.LOP(45) == 1) {
    stop_message(CMELD, &lst, "**** STOP WEGEN FEHLENDER ODER FEHLERHAFTER PUNKTDATEN ****");
    IERR = kGravityStop;
    return;
  }
  // 3. Line quantities and the profile, once.
  LINMAC(IERR, CMELD, m.sec, m.lin, m.zaehl, m.kapaz, m.ausgl, lst);
  if (IERR != 0) return;
  LLU(m.lin, m.nod, m.zaehl, m.pts.KPUN);
  NPR(m.nod, m.lin, m.zaehl, v.IBW);
  // 4. Without a reduction the first pass is the final pass.
  ITERA& it = m.itera;
  it.MAXIT = 10;
  it.DHGRENZ = 0.001;
  it.G10I(1) = 0.0;
  it.K10I(1) = 1;
  it.ITNR = 1;
  it.ITZUST = s.LOP(3) == 0 || s.LOP(45) < 2 ? 1 : 0;
  // 5. Passes.
  while (it.ITZUST != 2) {
    NORKOR(m.pts, m.sec, m.zaehl, m.schalt, m.itera, m.hform, lst);
    ADDNOK(m.sec, m.lin, m.zaehl, m.kapaz);
    NORM(m.nm, m.nod, m.lin, m.ap, m.pts, m.zaehl, v.PLL);
    const double EPS = 1e-10;
    int32_t IFSING = 0;
    // Only the final pass lists what the inverse gives; the passes before it need the heights.
    const bool final_pass = it.ITZUST == 1;
    const int32_t n = m.zaehl.NKNOT;
    INVPRO(m.nm, m.nod, n, EPS, v.IBW, IFSING, final_pass ? Solution::FactorOnly : Solution::HeightsOnly);
    if (IFSING < 0) {
      stop_message(CMELD, &lst, "**** MATRIX SINGULAER, KEINE ERGEBNISSE ****");
      IERR = kSingularMatrix;
      return;
    }
    // 3. The loops, in the final pass, when every node has coordinates and a loop listing is
    // asked for.
    const bool loops = final_pass && s.LOP(43) == 1 && (s.LOP(30) == 0 || s.LOP(31) == 0);
    // The loop steps touch neither the matrix nor the solver's work vectors; the heights and
    // the inverse, first read by AGLERG, are computed beside them, unless the profile is too
    // small to be worth a thread. The caller then keeps a processor busy with the loop steps.
    auto solution = [&nm = m.nm, &nod = m.nod, n, ibw = v.IBW] { complete_inverse(nm, nod, n, ibw, 1); };
    std::optional<Beside<decltype(solution)>> inverse;
    if (loops && m.nod.K1I(n + 1) >= kProfileWorthAThread) {
      inverse.emplace(solution);
    } else if (final_pass) {
      complete_inverse(m.nm, m.nod, n, v.IBW);
    }
    if (final_pass) after(RunStep::INVPRO);
    if (loops) {
      SCHLVR(m.sec, m.pts, m.lin, m.zaehl, m.kapaz);
      SCHLPR(m.pts, m.sec, m.lin, m.zaehl, v.IFSCHL, lst);
      if (v.IFSCHL == 0) SLKOVR(m.pts, m.lin, m.nod, m.zaehl, v.IFSCHL, lst);
      if (v.IFSCHL == 0) {
        SLKORG(m.pts, m.sec, m.lin, m.nod, m.loops, m.zaehl, m.kapaz, m.schalt, v.NUMF, IERR, CMELD, lst);
        if (IERR != 0) return;
        if (s.LOP(30) == 0) SLUEB(m.pts, m.nod, m.loops, m.zaehl, m.randk, m.fehlw, v.NUMF, lst);
      }
    }
    if (final_pass) {
      if (inverse) inverse->wait();
      AGLERG(m.pts, m.lin, m.nod, m.nm, m.ap, m.zaehl, m.ausgl, m.schalt, m.hform, m.label, m.fehlw, v.PLL, lst);
    }
    LVZ(m.pts, m.sec, m.nod, m.nm, m.keys, m.zaehl, m.kapaz, m.schalt, m.itera, m.hform, m.label, m.bezsys,
        m.fehlw, m.messl, lst);
    PRUDELH(m.pts, m.schalt, m.itera, lst);
  }
  // 6. Normal heights without all gravity values.
  if (s.LOP(3) == 2 && s.LOP(45) == 2) {
    stop_message(CMELD, &lst, "**** STOP WEGEN FEHLENDER SCHWEREWERTE ****");
    IERR = kGravityMissing;
    // The missing values can be interpolated: the file for it, and the request.
    if (s.LOP(46) == 2) {
      NIPSWE(m.pts, m.zaehl, m.schalt, m.hform, m.fehlw, m.titel, m.label, m.pkopf, lst);
      set_meld(CMELD, 1, "**** BITTE FEHLENDE SCHWEREWERTE BEIBRINGEN ****");
      IERR = kGravityFileWritten;
    }
  }
}

}  // namespace

void run(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, Model& m, UnitTable& units) {
  // 1. Start.
  CMELD.blank();
  m.kanal = KANAL{};
  IERR = 0;
  m.seikon.NSEITE = 0;
  m.seikon.LREST = 0;
  m.kapaz = KAPAZ{};
  const int32_t MAXA = kMaxA;
  m.randk = RANDK{};

  // 2. The normal matrix bounds the number of unknowns.
  const int32_t NMAX = max_unknowns(MAXA);
  if (NMAX < m.kapaz.MAXKNOT) m.kapaz.MAXKNOT = NMAX;

  // 3. Reset and control step.
  INIINI(m.kapaz, m.extent, m.pts, m.sec, m.lin, m.nod, m.ap, m.loops, m.keys);
  ControlBlocks cb{units, m.kanal, m.titel, m.schalt, m.hform, m.hfakt, m.ausgl, m.seikon};
  units.clear_failure();
  STEUER(IERR, CMELD, CINI, kUnitSecondary, kUnitIni, cb, system_clock_now());
  after(RunStep::STEUER);
  Listing lst{units, m.kanal, m.seikon, m.titel};
  // A file that failed after its open (a line beyond the bound, a read or write error) ends
  // the run at the next of these checks, whatever the step made of it.
  end_on_file_failure(IERR, CMELD, units, &lst);

  RunValues v;
  if (IERR == 0) {
    const int32_t course = m.schalt.LOP(10);
    // 4. Reading and analysis, and 5. the adjustment, for courses other than 2.
    if (course != 2) read_and_analyse(IERR, CMELD, m, lst, v);
    end_on_file_failure(IERR, CMELD, units, &lst);
    if (IERR == 0 && (course == 0 || course == 1)) adjust(IERR, CMELD, m, lst, v);
    end_on_file_failure(IERR, CMELD, units, &lst);
    // 7. Outputs by course.
    if (IERR == 0 && (course == 0 || course == 3)) outputs(course, m, units, lst);
    if (IERR == 0 && course == 2) {
      set_meld(CMELD, 1, std::string("VORWEG ** ZUSATZDATEN NUNMEHR UEBER") + " WOLMA **");
      IERR = kSupplementaryOnly;
    }
  }

  // 8. End. The result files get their names only when the run has succeeded: when every
  // writer of the course has run to its end (the code is still 0), or, at code 40, the
  // gravity-interpolation file that NIPSWE finished; and only once every output, the listing
  // included, is written, flushed and closed without error. The result files are finished
  // first and their names checked, so that a failure of one of them still reaches the
  // listing; what fails after the listing's close reaches the message lines only. A run that
  // does not name them leaves no earlier run's result under their names.
  note_extent(m.extent, m.zaehl, v.NSTICH);
  const KANAL& k = m.kanal;
  const int32_t results[4] = {k.IDATU, k.IDATN, k.IDATL, k.IDATZ};
  for (const int32_t unit : results) units.finish(unit);
  end_on_file_failure(IERR, CMELD, units, &lst);
  const int32_t* named = IERR == 0 ? results : IERR == kGravityFileWritten ? &k.IDATL : nullptr;
  const int n_named = IERR == 0 ? 4 : IERR == kGravityFileWritten ? 1 : 0;
  if (n_named > 0 && !units.check_names(named, n_named)) end_on_file_failure(IERR, CMELD, units, &lst);
  after(RunStep::CLOSING);
  if (IERR == 0) closing_block(lst);
  units.close(k.IOUT);
  end_on_file_failure(IERR, CMELD, units, nullptr);
  if ((IERR == 0 || IERR == kGravityFileWritten) && n_named > 0 && !units.publish(named, n_named)) {
    end_on_file_failure(IERR, CMELD, units, nullptr);
  }
  for (const int32_t unit : results) units.close_failed_result(unit);
  STOLIN(CMELD);
  for (int32_t unit : {k.ISTRD, k.IPKTD, k.ISCHD, k.IDATU, k.IDATN, k.IDATL, k.IOUT, k.IDATZ,
                       kUnitSecondary, kUnitIni}) {
    units.close(unit);
  }
}

RunHook set_run_hook(RunHook hook) {
  const RunHook before = run_hook;
  run_hook = hook;
  return before;
}

namespace {

// A run stopped by an exception: its message in line 1 alone, and in the listing when the
// listing is open and can still be written; then every unit closed, as after any failure.
// The next call must find the tables as a reset leaves them, so its reset covers them all.
void stopped_run(int32_t& IERR, Cmeld& CMELD, Model* m, UnitTable& units, int32_t code, const char* text) {
  IERR = code;
  CMELD.blank();
  set_meld(CMELD, 1, text);
  if (m != nullptr) {
    try {
      if (units.is_output(m->kanal.IOUT)) {
        Listing lst{units, m->kanal, m->seikon, m->titel};
        stop_message(CMELD, &lst, text);
      }
    } catch (...) {
      // The message lines hold it all the same.
    }
    note_all(m->extent);
    // A stopped run names no result file, and leaves no earlier one under the names.
    for (const int32_t unit : {m->kanal.IDATU, m->kanal.IDATN, m->kanal.IDATL, m->kanal.IDATZ}) {
      units.close_failed_result(unit);
    }
  }
  units.close_all();
}

}  // namespace

}  // namespace tarvo8

extern "C" void T8GROS(int32_t* IERR, char* CMELD, const int32_t* LCMELD, const char* CINI,
                       const int32_t* LCINI) {
  using namespace tarvo8;
  // One run at a time: the tables and the units are the library's own.
  static std::mutex serial;
  const std::lock_guard<std::mutex> lock(serial);
  static UnitTable units;
  Cmeld meld;
  // Only the bytes the caller vouches for are read: a C caller's path may end well before
  // 256 bytes, and the message buffer may be shorter than 4 x 132.
  Text<256> ini;
  const int32_t lini = CINI == nullptr ? 0 : LCINI == nullptr ? 256 : std::clamp<int32_t>(*LCINI, 0, 256);
  if (lini > 0) ini.put(1, std::string_view(CINI, static_cast<std::size_t>(lini)));
  int32_t ierr = 0;
  // No exception leaves the entry routine: a failed allocation (the unit buffers, the strings
  // of the listing, the tables' first use) or any other one ends the run with a code.
  Model* model = nullptr;
  try {
    // The tables live for the life of the library; they are made on the first call.
    model = &entry_model();
    run(ierr, meld, ini, *model, units);
  } catch (const std::bad_alloc&) {
    stopped_run(ierr, meld, model, units, kOutOfMemory, "**** SPEICHER ERSCHOEPFT, LAUF ABGEBROCHEN ****");
  } catch (...) {
    stopped_run(ierr, meld, model, units, kInternalError, "**** INTERNER FEHLER, LAUF ABGEBROCHEN ****");
  }
  if (IERR != nullptr) *IERR = ierr;
  if (CMELD == nullptr) return;
  const int32_t w = LCMELD == nullptr || *LCMELD >= 132 ? 132 : std::max<int32_t>(*LCMELD, 0);
  for (int i = 1; i <= 4; ++i) std::memcpy(CMELD + w * (i - 1), meld(i).data(), static_cast<std::size_t>(w));
}
