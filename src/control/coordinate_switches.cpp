/*
 * Tests a fixed table of switch rules and turns the matches into one code and two message lines.
 * The first match fixes IERR and the switch text; the loop still runs on, because a later match
 * rewords the lines around that text.
 */
#include "control/coordinate_switches.h"

#include <string_view>

#include "util/conversions.h"

namespace tarvo8 {

void ANALOP(int32_t& IERR, Cmeld& CMELD, const SCHALT& schalt) {
  enum class When { NotZero, Zero, One };
  struct Rule {
    int32_t sw;
    When when;
    std::string_view what;
    int32_t code;
  };
  // In this order: the first rule that holds gives the code.
  static constexpr Rule kRules[] = {
      {3, When::NotZero, "KORREKTIONEN", 29},
      {4, When::Zero, "LUFTLINIENVERGLEICH", 30},
      {9, When::NotZero, "NETZBILDKARTIERUNG", 31},
      {26, When::Zero, "PUNKTLAGEN\xDC" "BERSICHT", 32},
      {30, When::Zero, "SCHLEIFEN\xDC" "BERSICHT", 33},
      {31, When::Zero, "SCHLEIFENBERECHNUNG", 34},
      {32, When::One, "KOORDINATENLISTE", 35},
  };
  static constexpr std::string_view kHead = " LAGEKOORDINATEN WERDEN BEN\xD6" "TIGT F\xDC" "R ";

  IERR = 0;
  // Outlives the loop pass because a later match reuses it; 17 + 2 + 3 + 2 characters fill it,
  // with no terminator.
  char first_line2[24];
  bool found = false;
  for (const Rule& r : kRules) {
    const int32_t v = schalt.LOP(r.sw);
    const bool holds = r.when == When::Zero ? v == 0 : r.when == When::One ? v == 1 : v != 0;
    if (!holds) continue;
    if (!found) {
      found = true;
      IERR = r.code;
      // " STEUERPARAMETER " I2 " = " I2
      COPYF(" STEUERPARAMETER ", first_line2, 17);
      INTLOG(r.sw, first_line2 + 17, 2, " ");
      COPYF(" = ", first_line2 + 19, 3);
      INTLOG(v, first_line2 + 22, 2, " ");
      CMELD(1).assign(kHead);
      CMELD(1).put(static_cast<int>(kHead.size()) + 1, r.what);
      CMELD(2).assign(std::string_view(first_line2, 24));
    } else {
      CMELD(1).assign(" LAGEKOORDINATEN WERDEN BEN\xD6" "TIGT F\xDC" "R VERSCHIEDENE FUNKTIONEN");
      CMELD(2).assign("      AB ");
      // Drops the leading blank and joins on at column 10, after the nine characters above. With
      // switches 4 and 30 both 0, IERR stays 30 and this line names switch 4.
      CMELD(2).put(10, std::string_view(first_line2 + 1, 23));
    }
  }
}

}  // namespace tarvo8
