/*
 * Walks one line of the section sequence with GIBSTR, adding up length and signed height
 * difference, and on request prints the line's header block. During the walk every section is fed
 * to sets of limited size in LineHeadSets, and the block is printed from them only after the last
 * entry. A set's counter is its next free 1-based position, so N - 1 entries are held and N = 1
 * means empty. The walk has to follow line order, because runs of observer and order are built by
 * comparing a section with the run before it.
 */
#include "network/line_list_header.h"

#include <algorithm>
#include <string>

#include "network/topology.h"
#include "util/conversions.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// Reading-sequence texts by digit; digit 0 takes the tenth text.
constexpr const char* kCabl[10] = {"RVVR", "VRRV", "RRVV", "VVRR", "RVRV", "VRVR", "RV  ", "VR  ", "N.V.", "UNBK"};

const char* digit_text(int32_t d) {
  // The remainder keeps the sign of d, so it is made positive before it serves as an index: -13
  // gives -3 and then 3, the third text.
  d %= 10;
  if (d < 0) d = -d;
  return kCabl[d == 0 ? 9 : d - 1];
}

// Position of key in a key set, kept inside the table (an empty set still names entry 1).
template <class A>
int32_t key_pos(const A& keys, int32_t n, int32_t key) {
  int32_t pos = 0;
  ENTKEY(&keys(1), std::clamp<int32_t>(n, 0, A::capacity), key, pos);
  // The result is used directly as a table index, so any position ENTKEY leaves outside the table
  // is pulled back to its nearest end.
  return std::clamp<int32_t>(pos, 1, A::capacity);
}

// Order text of the runs: the first 20 characters of CORD(order + 1).
std::string_view order_text(const KeySets& keys, int32_t order) {
  const int32_t i = order + 1;
  // Orders 0 to 9 reach entries 1 to 10 of CORD; any other order prints as blanks instead of
  // reading outside the table.
  if (i < 1 || i > 10) return "";
  return keys.CORD(i).sub(1, 20);
}

// Day, month and year of a date YYYYMMDD.
Rec& put_date(Rec& r, int32_t date) {
  // For 19870305 the divisions give day 5, month 3 and year 1987.
  return r.I(date % 100, 2, 2).A(".").I(date / 100 % 100, 2, 2).A(".").I(date / 10000, 4);
}

void print_designations(const LineHeadSets& s, const HeadLine& head, Listing& lst) {
  for (int32_t i = 0; i < s.NBEZ - 1; ++i) {
    SEIWEC(lst, 1, 1, &head);
    const Text<12>& b = s.CKBEZ[i];
    const Text<12>& a = s.CKBZA[i];
    Rec r;
    // Character 6 of the second designation selects the layout; only with a point there is that
    // designation printed as the data source.
    if (a(6) == '.') {
      if (b(7) == '3') {
        r.A(" SCHLEIFE").X(6).A(b.sub(8, 12), 5).X(4).A("DATEN AUS: ").A(a.view(), 12);
      } else {
        r.A(" LINIE").X(5).A("(").A(b.sub(7, 7), 1).A(")").A(b.sub(8, 11), 4).X(1).A(b.sub(12, 12), 1);
        r.X(9).A("DATEN AUS: ").A(a.view(), 12);
      }
    } else {
      r.A(" LINIE(DHHN)").X(3).A(b.sub(7, 12), 6);
    }
    lst.write(r.view());
  }
}

void print_runs(const LineHeadSets& s, const KeySets& keys, const ZAEHL& zaehl, const HeadLine& head,
                Listing& lst) {
  const int32_t runs = s.NBEO - 1;
  // The number requested matches what follows: one blank record, one heading and one record per
  // run.
  SEIWEC(lst, runs + 2, 1, &head);
  lst.write(" ");
  lst.write(std::string(" AUFTRAGGEBER:                    VERMESSUNGSSTELLE:") +
            "               BEOBACHTER:      ZUL. WIDERSPRUCH ZS" + ": GEMESSEN BIS");
  for (int32_t i = 0; i < runs; ++i) {
    Rec r;
    r.A(" ").A(keys.CMEST(key_pos(keys.MEST, zaehl.NMEST, s.KAUFT[i])).view(), 32).X(1);
    r.A(keys.CMEST(key_pos(keys.MEST, zaehl.NMEST, s.KVERM[i])).view(), 32).X(1);
    r.A(keys.CBEO(key_pos(keys.MBEO, zaehl.NBEO, s.KBEOB[i])).view(), 16).X(1);
    r.A(order_text(keys, s.KFEHL[i]), 20).X(1).A("STRECKE").I(s.KBELZ[i], 5);
    lst.write(r.view());
  }
}

void print_dates_and_instruments(const LineHeadSets& s, const KeySets& keys, const ZAEHL& zaehl,
                                 int32_t first, int32_t last, const HeadLine& head, Listing& lst) {
  // Slots beyond the held entries stay blank, so the loops below can print fixed groups of four
  // and keep the columns aligned.
  Text<8> ins[kHeadCap];
  Text<8> abl[kHeadCap];
  for (int32_t i = 0; i < s.NINST - 1; ++i) ins[i] = keys.CINS(key_pos(keys.MINS, zaehl.NINS, s.KINST[i]));
  for (int32_t i = 0; i < s.NABL - 1; ++i) abl[i] = reading_sequence_text(s.KABLE[i]);
  const int32_t ni = s.NINST - 1;
  const int32_t na = s.NABL - 1;
  // Entries a..b of both sets in one record of instruments and reading sequences.
  auto pairs = [&](Rec& r, int32_t a, int32_t b, int32_t gap) {
    for (int32_t i = a; i <= b; ++i) r.X(1).A(ins[i - 1].view(), 8);
    r.X(gap);
    for (int32_t i = a; i <= b; ++i) r.X(2).A(abl[i - 1].sub(1, 4), 4).X(1).A(abl[i - 1].sub(5, 8), 4);
  };
  // The longer of the two sets decides, at four entries a record: 3 instruments with 5 reading
  // sequences need 2 records, and 9 of either need 3.
  const int32_t records = ni <= 4 && na <= 4 ? 1 : ni <= 8 && na <= 8 ? 2 : 3;
  SEIWEC(lst, records + 2, 1, &head);
  lst.write(" ");
  Rec d;
  d.A(" MESSUNGEN BEGONNEN AM: ");
  put_date(d, first).X(15).A("BEENDET AM:   ");
  put_date(d, last);
  lst.write(d.view());
  Rec r1;
  r1.A(" INSTRUMENT:").T(13);
  for (int32_t i = 1; i <= 4; ++i) r1.X(1).A(ins[i - 1].view(), 8);
  r1.A(" ABLESEFOLGE:");
  for (int32_t i = 1; i <= 4; ++i) r1.X(2).A(abl[i - 1].sub(1, 4), 4).X(1).A(abl[i - 1].sub(5, 8), 4);
  lst.write(r1.view());
  if (records >= 2) {
    Rec r2;
    r2.A(" ").T(13);
    pairs(r2, 5, 8, 13);
    lst.write(r2.view());
  }
  if (records >= 3) {
    Rec r3;
    r3.A(" ").T(13);
    pairs(r3, 9, 10, 13);
    lst.write(r3.view());
  }
}

void print_rods(const LineHeadSets& s, const KeySets& keys, const ZAEHL& zaehl, const HeadLine& head,
                Listing& lst) {
  Text<8> lat[kHeadCap];
  Text<12> kor[kHeadCap];
  for (int32_t i = 0; i < s.NLATT - 1; ++i) lat[i] = keys.CLAT(key_pos(keys.MLAT, zaehl.NLAT, s.ILATT[i]));
  for (int32_t i = 0; i < s.NKOR - 1; ++i) kor[i] = rod_correction_text(s.CORRZ[i](1));
  const int32_t nl = s.NLATT - 1;
  const int32_t nk = s.NKOR - 1;
  // Prints corrections a and a + 1; the largest a used is 9, which reaches the tenth and last slot
  // of kor.
  auto corrections = [&](Rec& r, int32_t a) {
    r.X(13);
    for (int32_t i = a; i <= a + 1; ++i) r.X(2).A(kor[i - 1].view(), 12);
  };
  SEIWEC(lst, 1, 1, &head);
  Rec r1;
  r1.A(" LATTEN:    ");
  for (int32_t i = 1; i <= 4; ++i) r1.X(1).A(lat[i - 1].view(), 8);
  r1.A(" LATTENVERB.:");
  for (int32_t i = 1; i <= 2; ++i) r1.X(2).A(kor[i - 1].view(), 12);
  lst.write(r1.view());
  // A record takes four rods but only two corrections, so either set can force a continuation: 2
  // rods with 3 corrections already need this one.
  if (nl > 4 || nk > 2) {
    SEIWEC(lst, 1, 1, &head);
    Rec r;
    r.A(" ").X(11);
    for (int32_t i = 5; i <= 8; ++i) r.X(1).A(lat[i - 1].view(), 8);
    corrections(r, 3);
    lst.write(r.view());
  }
  if (nl > 8 || nk > 4) {
    SEIWEC(lst, 1, 1, &head);
    Rec r;
    r.A(" ").X(11);
    // Two rods with nine extra blanks each fill 36 columns, the same as four rods, which keeps the
    // corrections in their column.
    for (int32_t i = 9; i <= 10; ++i) r.X(1).A(lat[i - 1].view(), 8).X(9);
    corrections(r, 5);
    lst.write(r.view());
  }
  // Rods are finished after three records, so corrections 7 to 10 continue alone behind 36 blanks
  // in place of the rods.
  for (int32_t a : {7, 9}) {
    if (nk > a - 1) {
      SEIWEC(lst, 1, 1, &head);
      Rec r;
      r.A(" ").X(11).X(36);
      corrections(r, a);
      lst.write(r.view());
    }
  }
}

// The collections of one section; the flags of the last section report an overflow.
struct Flags {
  int32_t bez = 0, beo = 0, abl = 0, ins = 0, lat = 0, kor = 0;
};

// Feeds one section to the six sets and widens the date range. The sets carry over from call to
// call, while the flags describe this call alone.
Flags collect(const Sections& sec, int32_t L, int32_t p, LineHeadSets& s, int32_t& first, int32_t& last) {
  Flags f;
  SETBEZ(sec.CBEZ(L), sec.CBEZA(L), s.CKBEZ, s.CKBZA, s.NBEZ, kHeadCap, f.bez);
  SETBEO(sec, L, s.KAUFT, s.KVERM, s.KBEOB, s.KFEHL, s.KBELZ, p, s.NBEO, kHeadCap, f.beo);
  const int32_t code = sec.ITRU(4, L);
  const int32_t F = error_limit_order(code);
  // The code holds order, reading sequence, instrument and rods as decimal groups. With F = 8,
  // code 8271405 gives AA = 827 - 800 = 27, II = 82714 - 82700 = 14 and LL = 5.
  const int32_t AA = code / 10000 - 100 * F;
  const int32_t II = code / 100 - 100 * (code / 10000);
  const int32_t LL = code - 100 * (code / 100);
  SETINT(AA, s.KABLE, s.NABL, kHeadCap, f.abl);
  SETINT(II, s.KINST, s.NINST, kHeadCap, f.ins);
  SETINT(LL, s.ILATT, s.NLATT, kHeadCap, f.lat);
  // Dates in the form YYYYMMDD sort as plain integers, so minimum and maximum are the earliest and
  // latest day.
  first = std::min(first, sec.MDAT(L));
  last = std::max(last, sec.MDAT(L));
  // The smaller cap lets this set hold nine codes at most.
  SETKOR(sec, L, s.CORRZ, s.NKOR, kHeadCap - 1, f.kor);
  return f;
}

void overflow(Listing& lst, const char* text) {
  SEIWEC(lst, 1, 0, nullptr);
  lst.write(text);
}

}  // namespace

Text<12> rod_correction_text(char code) {
  switch (code) {
    case 'R': return Text<12>("KEINE VERB.");
    case 'D': return Text<12>("DURCHSCHNITT");
    case 'E': return Text<12>("D+TEMP(P)");
    case 'F': return Text<12>("D+TEMP(I)");
    case 'G': return Text<12>("TEMP(P)");
    case 'H': return Text<12>("TEMP(I)");
    case 'M': return Text<12>("MITTLERE");
    case 'N': return Text<12>("MIT+TEMP(P)");
    case 'O': return Text<12>("MIT+TEMP(I)");
    case 'S': return Text<12>("TEILSTRICH");
    case 'T': return Text<12>("TEIL+TEMP(P)");
    case 'U': return Text<12>("TEIL+TEMP(I)");
    default: return Text<12>();
  }
}

Text<8> reading_sequence_text(int32_t code) {
  Text<8> t;
  // Two texts of four characters fill positions 1 to 4 and 5 to 8: code 27 gives VRRV followed by
  // RV and two blanks.
  t.put(1, digit_text(code / 10));
  t.put(5, digit_text(code));
  return t;
}

namespace {

// The rule the set builders share: an empty set takes the entry; a set whose next free position
// lies outside 1 to cap refuses it (tested before the search); an entry held already is not
// stored again; anything else is appended.
template <class Held, class Store>
void add_to_set(int32_t& N, int32_t cap, int32_t& IERR, Held held, Store store) {
  IERR = 0;
  if (N != 1) {
    if (N < 1 || N > cap) {
      IERR = 1;
      return;
    }
    for (int32_t i = 0; i < N - 1; ++i) {
      if (held(i)) return;
    }
  }
  // N counts from 1 and the arrays from 0, so the free position N is index N - 1.
  store(N - 1);
  N += 1;
}

}  // namespace

void SETBEZ(const Text<12>& CBEZ, const Text<12>& CBEZA, Text<12>* CKBEZ, Text<12>* CKBZA, int32_t& N,
            int32_t cap, int32_t& IERR) {
  // A designation that is already held keeps the CBEZA of the section that brought it in first.
  add_to_set(
      N, cap, IERR, [&](int32_t i) { return CKBEZ[i].sub(7, 12) == CBEZ.sub(7, 12); },
      [&](int32_t i) {
        CKBEZ[i] = CBEZ;
        CKBZA[i] = CBEZA;
      });
}

void SETBEO(const Sections& sec, int32_t L, int32_t* KAUFT, int32_t* KVERM, int32_t* KBEOB, int32_t* KFEHL,
            int32_t* KBELZ, int32_t p, int32_t& N, int32_t cap, int32_t& IERR) {
  IERR = 0;
  const int32_t office = sec.ITRU(2, L);
  // A section without a client number is listed with its office as client.
  const int32_t client = sec.ITRU(1, L) == 0 ? office : sec.ITRU(1, L);
  const int32_t observer = sec.ITRU(3, L);
  const int32_t order = error_limit_order(sec.ITRU(4, L));
  auto store = [&](int32_t i) {
    KAUFT[i] = client;
    KVERM[i] = office;
    KBEOB[i] = observer;
    KFEHL[i] = order;
    KBELZ[i] = p;
  };
  if (N == 1) {
    store(0);
    N = 2;
    return;
  }
  if (N < 1 || N > cap) {
    IERR = 1;
    return;
  }
  // Client and office do not break a run.
  if (KBEOB[N - 2] == observer && KFEHL[N - 2] == order) {
    KBELZ[N - 2] = p;
    return;
  }
  store(N - 1);
  N += 1;
}

void SETKOR(const Sections& sec, int32_t L, Text<1>* CORRZ, int32_t& N, int32_t cap, int32_t& IERR) {
  const Text<1>& c = sec.CRRZ(L);
  add_to_set(
      N, cap, IERR, [&](int32_t i) { return CORRZ[i] == c; }, [&](int32_t i) { CORRZ[i] = c; });
}

void LVZK(const Sections& sec, const KeySets& keys, const ZAEHL& zaehl, const KAPAZ& kapaz, int32_t JS,
          bool print, LineValues& out, Listing& lst) {
  // The collections are rebuilt for every printed line.
  LineHeadSets s;
  HeadLine head;
  head.assign(" FORTSETZUNG DES LINIENVERZEICHNIS");

  // 1. The line's first entry, walked on a copy of the caller's position.
  int32_t js = JS - 1;
  int32_t IR = 0, NS = 0, KA = 0, KE = 0, LS = 0, ISP = 0;
  GIBSTR(sec, zaehl, kapaz, js, IR, NS, KA, KE, LS, ISP);
  out = LineValues{};
  out.LA = KA;
  if (NS == 0) return;  // no entry at that position

  // 2. The header block opens a new page.
  if (print) {
    // With no lines left on the page, the next SEIWEC has to start a new one.
    lst.seikon.LREST = 0;
    SEIWEC(lst, 2, 0, nullptr);
    lst.write(" LINIENVERZEICHNIS");
    lst.write(" -----------------");
  }
  // 3. Reset.
  s = LineHeadSets{};
  // Both start values lie beyond any real date, so the first section replaces them.
  int32_t first = 99999999;
  int32_t last = 0;

  auto add = [&]() {
    // Spur entries add neither length nor height but still count in NENT. A section with OEUS + OK
    // = 1.25 walked with IR = -1 contributes -1.25.
    if (ISP == 0) {
      out.SL += sec.WEGS(LS);
      out.HL += IR * (sec.OEUS(LS) + sec.OK(LS));
    }
  };
  // 4. Every entry but the last.
  while (NS > 0) {
    add();
    if (print) (void)collect(sec, LS, NS, s, first, last);
    GIBSTR(sec, zaehl, kapaz, js, IR, NS, KA, KE, LS, ISP);
  }
  if (NS == 0) {  // the sequence ended without closing the line
    // The sums reached so far stay in out, but NENT remains 0 and the collected sets are not
    // printed.
    out.LE = KA;
    return;
  }
  // 5. The last entry.
  out.NENT = -NS;
  out.LE = KE;
  add();
  if (!print) return;

  // 6. The last section's collections report what no longer fitted.
  const Flags f = collect(sec, LS, out.NENT, s, first, last);
  if (f.bez != 0) overflow(lst, " **** MEHR ALS 10 LINIENUMMERN PRO LINIE. ****");
  if (f.beo != 0) overflow(lst, " **** MEHR ALS 10 BEOBACHTER PRO LINIE. ****");
  if (f.abl != 0) overflow(lst, " **** MEHR ALS 10 ABLESEFOLGEN PRO LINIE. ****");
  if (f.lat != 0) overflow(lst, " **** MEHR ALS 10 LATTEN  PRO LINIE. ****");

  // 7. to 11. The block.
  print_designations(s, head, lst);
  print_runs(s, keys, zaehl, head, lst);
  print_dates_and_instruments(s, keys, zaehl, first, last, head, lst);
  print_rods(s, keys, zaehl, head, lst);
  lst.write(" ");
  SEIWEC(lst, 1, 1, &head);
}

}  // namespace tarvo8
