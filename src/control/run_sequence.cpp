#include "control/run_sequence.h"

#include <cmath>
#include <cstring>
#include <string>

#include "control/control_step.h"
#include "control/error_codes.h"
#include "control/messages.h"
#include "tarvo8/t8gros.h"

namespace tarvo8 {

int32_t max_unknowns(int32_t MAXA) {
  const double root = std::sqrt(8.0 * static_cast<double>(MAXA) + 1.0);
  return static_cast<int32_t>(root - 3.0) / 2;
}

namespace {

void closing_block(Listing& lst) {
  const std::string rule = " " + std::string(111, '*');
  lst.write(" ");
  lst.write(rule);
  lst.write(" ");
  lst.write(std::string(" ") + std::string(lst.titel.CARB.view()));
  lst.write(" ");
  lst.write(rule);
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
  INIINI(m.kapaz, m.pts, m.sec, m.lin, m.nod, m.ap, m.loops, m.keys);
  ControlBlocks cb{units, m.kanal, m.titel, m.schalt, m.hform, m.hfakt, m.ausgl, m.seikon};
  STEUER(IERR, CMELD, CINI, kUnitSecondary, kUnitIni, cb, system_clock_now());
  Listing lst{units, m.kanal, m.seikon, m.titel};

  if (IERR == 0) {
    const int32_t course = m.schalt.LOP(10);
    // 4 to 6. Reading, analysis and adjustment run for courses 0, 1 and 3.
    // 7. Outputs by course.
    if (course == 2) {
      set_meld(CMELD, 1, std::string("VORWEG ** ZUSATZDATEN NUNMEHR UEBER") + " WOLMA **");
      IERR = kSupplementaryOnly;
    }
  }

  // 8. End.
  if (IERR == 0) closing_block(lst);
  STOLIN(CMELD);
  const KANAL& k = m.kanal;
  for (int32_t unit : {k.ISTRD, k.IPKTD, k.ISCHD, k.IDATU, k.IDATN, k.IDATL, k.IOUT, k.IDATZ,
                       kUnitSecondary, kUnitIni}) {
    units.close(unit);
  }
}

}  // namespace tarvo8

extern "C" void T8GROS(int32_t* IERR, char* CMELD, const int32_t* /*LCMELD*/, const char* CINI,
                       const int32_t* /*LCINI*/) {
  using namespace tarvo8;
  // The tables live for the life of the library; they are made on the first call.
  static Model model;
  static UnitTable units;
  Cmeld meld;
  Text<256> ini;
  ini.put(1, std::string_view(CINI, 256));
  int32_t ierr = 0;
  run(ierr, meld, ini, model, units);
  *IERR = ierr;
  for (int i = 1; i <= 4; ++i) std::memcpy(CMELD + 132 * (i - 1), meld(i).data(), 132);
}
