/*
 * Fills the message lines and copies them to the listing on request; a null listing limits
 * stop_message to the message line.
 */
#include "control/messages.h"

#include <string>

namespace tarvo8 {

void STOLIN(Cmeld& CMELD) {
  if (!CMELD(1).is_blank()) return;
  CMELD(1).assign("TARVO-Berechnungsablauf beendet");
  CMELD(2).assign("Programmablauf ohne Fehler");
}

void set_meld(Cmeld& CMELD, int i, std::string_view text) { CMELD(i).assign(text); }

void list_meld(Listing& lst, const Cmeld& CMELD, int first, int last) {
  for (int i = first; i <= last; ++i) {
    // The leading blank is the carriage control, which makes the record 133 characters long.
    std::string rec = " ";
    rec += CMELD(i).view();
    lst.write(rec);
  }
}

void stop_message(Cmeld& CMELD, Listing* lst, std::string_view text) {
  CMELD(1).assign(text);
  if (lst == nullptr) return;
  lst->write(" ");
  list_meld(*lst, CMELD, 1, 1);
}

}  // namespace tarvo8
