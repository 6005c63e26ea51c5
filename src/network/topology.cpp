#include "network/topology.h"

#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>

#include "control/error_codes.h"
#include "control/messages.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// Spur marks (KSTM) at the two ends of a parked spur section. They stand beside the degree
// KLJP, which keeps the number of section ends, so a point with 11, 33 or 100 and more section
// ends is a node like any other.
constexpr int8_t kSideMark = 1;  // the dead end
constexpr int8_t kFootMark = 3;  // the point with three section ends the spur hangs at
// The free ends of a foot right after the first line has reached it: its spur goes in next.
constexpr int32_t kFootFirstReached = 2;

// Node-free sections named one by one in the listing; the rest are counted.
constexpr int32_t kNodeFreeNamed = 20;

// Takes one of a point's free section ends.
void consume(int32_t& free_ends) { free_ends -= 1; }

// Listing record and message line 1 with the same text; STOLIN then leaves line 1 as it is.
void fail(int32_t& IERR, Cmeld& CMELD, Listing& lst, std::string_view text, int32_t code) {
  lst.write(text);
  set_meld(CMELD, 1, text);
  STOLIN(CMELD);
  IERR = code;
}

// The line entries would reach the parked spurs at the tail of LISQ with the next entry.
bool sequence_full(int32_t& IERR, Cmeld& CMELD, Listing& lst, const KAPAZ& kapaz, int32_t J,
                   int32_t NSTICH) {
  if (J + 1 <= kapaz.MAXSTR - NSTICH) return false;
  const Rec r = Rec()
                    .A(" **** LINIENFOLGE LISQ VOLL: LINIEN UND STICHSTRECKEN UEBERSCHREITEN ")
                    .I(kapaz.MAXSTR, 6)
                    .A(" EINTRAEGE ****");
  fail(IERR, CMELD, lst, r.view(), kLineSequenceFull);
  return true;
}

// Back from the working state of the line assembly: LSP1 of every walked or parked section
// positive again, the node identifiers positive. A section that no line took and that is not
// parked comes out with a negative LSP1, which marks it for the caller.
void restore(Points& pts, Sections& sec, const Nodes& nod, const ZAEHL& zaehl) {
  for (int32_t s = 1; s <= zaehl.NSTR; ++s) sec.LSP1(s) = -sec.LSP1(s);
  for (int32_t i = 1; i <= zaehl.NKNOT; ++i) pts.PPKZ(nod.LUP(i)) = -pts.PPKZ(nod.LUP(i));
}

// Clears the marks restore() leaves on sections outside every line.
void clear_marks(Sections& sec, const ZAEHL& zaehl) {
  for (int32_t s = 1; s <= zaehl.NSTR; ++s) sec.LSP1(s) = std::abs(sec.LSP1(s));
}

// Sections on no line lie in a part of the network without any node (a ring of points with two
// section ends, perhaps with its spur set aside): no walk reaches them, and every later step
// counts on each section being on exactly one line, so the run cannot go on.
void report_node_free(int32_t& IERR, Cmeld& CMELD, const Points& pts, Sections& sec, const ZAEHL& zaehl,
                      Listing& lst) {
  int32_t count = 0;
  for (int32_t s = 1; s <= zaehl.NSTR; ++s) {
    if (sec.LSP1(s) >= 0) continue;
    ++count;
    sec.LSP1(s) = -sec.LSP1(s);
    if (count > kNodeFreeNamed) continue;
    lst.write(Rec()
                  .A(" **** NETZTEIL OHNE KNOTENPUNKT: NIV-STRECKE")
                  .I(s, 6)
                  .A(" VON")
                  .F(pts.PPKZ(sec.LSP1(s)), 13, 0)
                  .A(" NACH")
                  .F(pts.PPKZ(sec.LSP2(s)), 13, 0)
                  .view());
  }
  if (count == 0) return;
  if (count > kNodeFreeNamed) {
    lst.write(Rec()
                  .A(" **** UND")
                  .I(count - kNodeFreeNamed, 6)
                  .A(" WEITERE NIV-STRECKEN OHNE KNOTENPUNKT")
                  .view());
  }
  fail(IERR, CMELD, lst, " **** NETZTEILE OHNE KNOTENPUNKT KOENNEN NICHT AUSGEGLICHEN WERDEN ****",
       kNodeFreePart);
}

// Selection sort of list(1..n) ascending by identifier; of equal keys the first one found
// wins, and every position is exchanged with the one chosen for it (also with itself).
template <int N>
void sort_by_identifier(Array1<int32_t, N>& list, int32_t n, const Points& pts, Array1<double, N>* along) {
  for (int32_t i = 1; i <= n - 1; ++i) {
    int32_t m = i;
    for (int32_t j = i + 1; j <= n; ++j) {
      if (pts.PPKZ(list(j)) < pts.PPKZ(list(m))) m = j;
    }
    std::swap(list(i), list(m));
    if (along != nullptr) std::swap((*along)(i), (*along)(m));
  }
}

}  // namespace

void LINZST(Points& pts, Sections& sec, const ZAEHL& zaehl, const KAPAZ& kapaz, int32_t& NSTICH,
            Listing& lst) {
  const int32_t MAXSTR = kapaz.MAXSTR;
  NSTICH = 0;
  lst.seikon.LREST = 0;
  HeadLine heads[2];
  heads[0].assign(" 3.ABSCHNITT: FOLGENDE STICHSTRECKEN WERDEN VOR DER AUSGLEICHUNG ELIMINIERT");
  heads[1].assign(" " + std::string(74, '-'));

  for (int32_t i = 1; i <= zaehl.NPKT; ++i) pts.KSTM(i) = 0;
  for (int32_t i = 1; i <= zaehl.NPKT; ++i) {
    if (pts.KLJP(i) != 1) continue;
    if (pts.LPS(i) == 0) {
      SEIWEC(lst, 1, 2, heads);
      lst.write(Rec().A(" **2026** ZEIGER LPS(").I(i, 6).A(") = NULL").view());
      return;
    }
    const int32_t L = std::abs(pts.LPS(i));
    // The spur entry runs from the foot to the dead end i.
    const bool i_is_second = pts.LPS(i) < 0;
    const int32_t F = i_is_second ? sec.LSP1(L) : sec.LSP2(L);
    const int32_t entry = i_is_second ? MAXSTR + L : -(MAXSTR + L);
    // A foot takes one spur: once marked it is no longer a point with three free section ends.
    if (F < 1 || F > zaehl.NPKT || pts.KLJP(F) != 3 || pts.KSTM(F) != 0) continue;
    // With no room left at the tail the section stays in the network; the line assembly then
    // reports the full line sequence.
    if (MAXSTR - NSTICH < 1) continue;
    sec.LISQ(MAXSTR - NSTICH) = entry;
    NSTICH += 1;
    sec.LSP1(L) = -sec.LSP1(L);
    pts.KSTM(F) = kFootMark;
    pts.KSTM(i) = kSideMark;
    SEIWEC(lst, 2, 2, heads);
    lst.write(Rec()
                  .A("0")
                  .I(NSTICH, 5)
                  .A(". STICHSTRECKE = NIV-STRECKE NR.")
                  .I(pts.LPS(i), 5)
                  .A(" VON FUSS- ")
                  .F(pts.PPKZ(F), 12, 0)
                  .A(" NACH SEITW.-PUNKT =")
                  .F(pts.PPKZ(i), 12, 0)
                  .view());
  }
  if (NSTICH == 0) {
    SEIWEC(lst, 2, 2, heads);
    lst.write("0   -- KEINE STICHSTRECKEN GEFUNDEN --");
  }
}

void KNOT(int32_t& IERR, Cmeld& CMELD, const Points& pts, Nodes& nod, ZAEHL& zaehl, const KAPAZ& kapaz,
          Listing& lst) {
  zaehl.NKNOT = 0;
  for (int32_t k = 1; k <= zaehl.NPKT; ++k) {
    const int32_t d = pts.KLJP(k);
    if (d == 0 || d == 2 || pts.KSTM(k) != 0) continue;
    zaehl.NKNOT += 1;
    if (zaehl.NKNOT > kapaz.MAXKNOT) {
      const Rec r = Rec()
                        .A(" **2021** PUNKT")
                        .F(pts.PPKZ(k), 15, 0)
                        .A(" IST DER")
                        .I(zaehl.NKNOT, 5)
                        .A(". KNOTENPUNKT.")
                        .A(" ES SIND JEDOCH NUR ")
                        .I(kapaz.MAXKNOT, 5)
                        .A(" ERLAUBT");
      // The count stays within the node table for anything that looks at it afterwards.
      zaehl.NKNOT = kapaz.MAXKNOT;
      fail(IERR, CMELD, lst, r.view(), kSectionsEnd);
      return;
    }
    nod.LUP(zaehl.NKNOT) = k;
  }
}

void SORTS(Nodes& nod, const Points& pts, const ZAEHL& zaehl) {
  sort_by_identifier<kMaxKnot>(nod.LUP, zaehl.NKNOT, pts, nullptr);
}

void SORTGA(ConnPoints& ap, const Points& pts, const ZAEHL& zaehl) {
  sort_by_identifier<kMaxAp>(ap.LAP, zaehl.NAP, pts, &ap.GAP);
}

void LINZUS(int32_t& IERR, Cmeld& CMELD, Points& pts, Sections& sec, const Nodes& nod, ZAEHL& zaehl,
            const KAPAZ& kapaz, int32_t NSTICH, Listing& lst) {
  const int32_t MAXSTR = kapaz.MAXSTR;
  auto& KFREI = pts.KFREI;
  auto& LISQ = sec.LISQ;
  zaehl.NLIN = 0;
  int32_t J = 0;

  // Node identifiers negative: a negative identifier ends a line. Every section end is free.
  for (int32_t i = 1; i <= zaehl.NKNOT; ++i) pts.PPKZ(nod.LUP(i)) = -pts.PPKZ(nod.LUP(i));
  for (int32_t k = 1; k <= zaehl.NPKT; ++k) KFREI(k) = std::abs(pts.KLJP(k));

  // Every failure leaves the tables as they were before the assembly.
  auto abort = [&] {
    restore(pts, sec, nod, zaehl);
    clear_marks(sec, zaehl);
  };

  for (int32_t i = 1; i <= zaehl.NKNOT; ++i) {
    const int32_t node = nod.LUP(i);
    while (KFREI(node) > 0) {
      zaehl.NLIN += 1;
      if (zaehl.NLIN > kapaz.MAXLIN) {
        const Rec r = Rec()
                          .A(" **2051** MIT ")
                          .I(zaehl.NLIN, 4)
                          .A(" NIV-LINIEN IST DIE ZULAESSIGE ")
                          .A("ANZAHL VON ")
                          .I(kapaz.MAXLIN, 4)
                          .A(" UEBERSCHRITTEN");
        zaehl.NLIN = kapaz.MAXLIN;  // the line tables are never indexed beyond their capacity
        abort();
        fail(IERR, CMELD, lst, r.view(), kTooManyLines);
        return;
      }
      int32_t K = node;
      int32_t last = 0;  // position of the line's last ordinary entry
      for (;;) {
        if (sequence_full(IERR, CMELD, lst, kapaz, J, NSTICH)) {
          abort();
          return;
        }
        J += 1;
        consume(KFREI(K));
        int32_t LS = 0;
        int32_t IR = 0;
        FPS(IERR, CMELD, pts, sec, K, LS, IR, lst);
        if (IERR != 0) {
          abort();
          return;
        }
        consume(KFREI(K));
        sec.LSP1(LS) = -sec.LSP1(LS);
        LISQ(J) = IR == 1 ? LS : -LS;
        last = J;
        if (pts.KSTM(K) == kFootMark && KFREI(K) == kFootFirstReached) {
          LINZSQ(IERR, CMELD, pts, sec, kapaz, K, J, NSTICH, lst);
          if (IERR != 0) {
            abort();
            return;
          }
        }
        if (!(pts.PPKZ(K) > 0)) break;  // a node ends the line
      }
      LISQ(last) += LISQ(last) > 0 ? 2 * MAXSTR : -2 * MAXSTR;
    }
  }

  restore(pts, sec, nod, zaehl);
  report_node_free(IERR, CMELD, pts, sec, zaehl, lst);
}

void FPS(int32_t& IERR, Cmeld& CMELD, const Points& pts, const Sections& sec, int32_t& K, int32_t& LS,
         int32_t& IR, Listing& lst) {
  LS = pts.LPS(K);
  // A section stands at most twice in one list, so a longer walk can only be a broken chain.
  for (int64_t hops = 0;; ++hops) {
    if (LS == 0 || std::abs(LS) > kMaxStr || hops > 2 * static_cast<int64_t>(kMaxStr)) {
      // A link outside the section table, or a chain without end, is as broken as the end of
      // the list.
      const Rec r = Rec().A(" **2022** R-ROHR , ZEIGER LPS (").I(K, 6).A(") = NULL");
      LS = 0;
      fail(IERR, CMELD, lst, r.view(), kNoFreeSection);
      return;
    }
    const int32_t s = std::abs(LS);
    const int32_t p1 = sec.LSP1(s);
    if (p1 == 0) {
      const Rec r = Rec().A(" **2023** IRRTUM , ZEIGER LSP1(").I(s, 6).A(") = NULL");
      LS = 0;
      fail(IERR, CMELD, lst, r.view(), kSectionWithoutStart);
      return;
    }
    if (LS > 0) {
      // K is the first point of LS.
      if (p1 > 0) {
        IR = 1;
        K = std::abs(sec.LSP2(LS));
        return;
      }
      LS = sec.LSS1(LS);
    } else {
      LS = s;
      if (p1 > 0) {
        IR = 2;
        K = p1;
        return;
      }
      LS = sec.LSS2(LS);
    }
  }
}

void LINZSQ(int32_t& IERR, Cmeld& CMELD, Points& pts, Sections& sec, const KAPAZ& kapaz, int32_t K,
            int32_t& J, int32_t NSTICH, Listing& lst) {
  const int32_t MAXSTR = kapaz.MAXSTR;
  for (int32_t i = 1; i <= NSTICH; ++i) {
    const int32_t e = sec.LISQ(MAXSTR + 1 - i);
    if (e == 0) {
      const Rec r = Rec().A(" **2028** IRRTUM :    LISQ(").I(MAXSTR, 4).A("-").I(i, 4).A("+1) = 0");
      fail(IERR, CMELD, lst, r.view(), kSpurEntryMissing);
      return;
    }
    const int32_t L = std::abs(e) - MAXSTR;
    if (L < 1 || L > MAXSTR || L > kMaxStr) continue;  // not a spur entry: not this foot's
    int32_t side = 0;
    if (e < 0) {
      if (sec.LSP2(L) != K) continue;
      side = std::abs(sec.LSP1(L));
    } else {
      if (sec.LSP1(L) != -K) continue;
      side = sec.LSP2(L);
    }
    if (sequence_full(IERR, CMELD, lst, kapaz, J, NSTICH)) return;
    J += 1;
    sec.LISQ(J) = e;
    consume(pts.KFREI(K));
    consume(pts.KFREI(side));
    return;
  }
  fail(IERR, CMELD, lst, " **2027** FEHLER: STICHSTRECKENFUSSPKT NICHT GEFUNDEN", kSpurFootMissing);
}

}  // namespace tarvo8
