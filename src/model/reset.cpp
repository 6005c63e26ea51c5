#include <algorithm>
#include <cstring>
#include <new>

#include "model/model.h"

namespace tarvo8 {

namespace {

template <int N, int M>
void blank_all(Array1<Text<N>, M>& texts) {
  for (int i = 1; i <= M; ++i) texts(i).blank();
}

// Elements 1 to n of each reset group; the tail of LISQ from index tail to MAXSTR.
struct Bounds {
  int32_t ap, schl, lin, pkt, str, lisq_tail, knot, mst, beo, ins;
};

void reset_up_to(const Bounds& b, const KAPAZ& kapaz, Points& pts, Sections& sec, Lines& lin, Nodes& nod,
                 ConnPoints& ap, Loops& loops, KeySets& keys) {
  for (int i = 1; i <= b.ap; ++i) {
    ap.LAP(i) = 0;
    ap.GAP(i) = 0.0;
    ap.VAP(i) = 0.0;
  }
  for (int i = 1; i <= b.schl; ++i) {
    loops.KARTE(1, i) = 0;
    loops.KARTE(2, i) = 0;
  }
  for (int i = 1; i <= b.lin; ++i) {
    lin.LLP1(i) = 0;
    lin.LLP2(i) = 0;
    lin.LLU1(i) = 0;
    lin.LLU2(i) = 0;
    lin.WEGL(i) = 0.0;
    lin.ANGL(1, i) = 0.0;
    lin.ANGL(2, i) = 0.0;
    lin.PL(i) = 0.0;
    lin.VOE(i) = 0.0;
    lin.WEGLP(i) = 0.0;
  }
  for (int i = 1; i <= b.pkt; ++i) {
    pts.LPS(i) = 0;
    pts.DPHO(i) = 0.0;
    pts.CMARK(i).blank();
    pts.CNAM(i).blank();
    pts.KLJP(i) = 0;
    pts.KSTM(i) = 0;
  }
  for (int i = 1; i <= b.str; ++i) {
    sec.LSP1(i) = 0;
    sec.LSP2(i) = 0;
    sec.LSS1(i) = 0;
    sec.LSS2(i) = 0;
    for (int r = 1; r <= 4; ++r) sec.ITRU(r, i) = 0;
    sec.CBEZ(i).blank();
    sec.CBEZA(i).blank();
    sec.MDAT(i) = 0;
    sec.MDJH(i) = 0;
    sec.WEGS(i) = 0.0;
    sec.DIFF(i) = 0.0;
    sec.LISQ(i) = 0;
    sec.CRRZ(i).blank();
    sec.CMA(i).blank();
  }
  for (int i = std::max(b.lisq_tail, b.str + 1); i <= kapaz.MAXSTR; ++i) sec.LISQ(i) = 0;
  for (int i = 1; i <= b.knot; ++i) {
    for (int r = 1; r <= 10; ++r) nod.IRIS(r, i) = 0;
    nod.PAPL(i) = 0.0;
  }
  for (int i = 1; i <= b.mst; ++i) {
    keys.MEST(i) = 0;
    keys.CMEST(i).blank();
  }
  for (int i = 1; i <= b.beo; ++i) {
    keys.MBEO(i) = 0;
    keys.CBEO(i).blank();
  }
  for (int i = 1; i <= b.ins; ++i) {
    keys.MINS(i) = 0;
    keys.CINS(i).blank();
    keys.MLAT(i) = 0;
    keys.CLAT(i).blank();
  }
}

}  // namespace

void INIINI(const KAPAZ& kapaz, Points& pts, Sections& sec, Lines& lin, Nodes& nod, ConnPoints& ap,
            Loops& loops, KeySets& keys) {
  const KAPAZ& k = kapaz;
  const Bounds all{k.MAXAP, k.MAXSCHL, k.MAXLIN, k.MAXPKT, k.MAXSTR, k.MAXSTR + 1, k.MAXKNOT, k.MAXMST, k.MAXBEO,
                   k.MAXINS};
  reset_up_to(all, kapaz, pts, sec, lin, nod, ap, loops, keys);
}

void INIINI(const KAPAZ& kapaz, const ResetExtent& upto, Points& pts, Sections& sec, Lines& lin, Nodes& nod,
            ConnPoints& ap, Loops& loops, KeySets& keys) {
  // Each bound: the count that numbers the group's elements, plus one for a step that stores
  // the element after its count before it finds the table full; within the capacity.
  const KAPAZ& k = kapaz;
  const auto cap = [](int32_t mark, int32_t capacity) { return std::clamp(mark + 1, 0, capacity); };
  Bounds b{};
  b.ap = cap(upto.NAP, k.MAXAP);             // LAP, GAP, VAP: connection points 1 to NAP
  b.schl = cap(upto.NSCHL, k.MAXSCHL);       // KARTE: loops 1 to NSCHL
  b.lin = cap(upto.NLIN, k.MAXLIN);          // line arrays: lines 1 to NLIN
  b.pkt = cap(upto.NPKT, k.MAXPKT);          // LPS, DPHO, CMARK, CNAM, KLJP: points 1 to NPKT
  b.str = cap(upto.NSTR, k.MAXSTR);          // section arrays, LISQ from its head: sections
  b.lisq_tail = k.MAXSTR + 1 - cap(upto.NSTICH, k.MAXSTR);  // LISQ's tail: parked spur sections
  b.knot = cap(upto.NKNOT, k.MAXKNOT);       // IRIS, PAPL: nodes 1 to NKNOT
  b.mst = cap(upto.NMEST, k.MAXMST);         // MEST, CMEST: client and office keys
  b.beo = cap(upto.NBEO, k.MAXBEO);          // MBEO, CBEO: observer keys
  b.ins = cap(upto.NINS, k.MAXINS);          // MINS, CINS, MLAT, CLAT: instrument and rod keys
  reset_up_to(b, kapaz, pts, sec, lin, nod, ap, loops, keys);
}

void note_extent(ResetExtent& e, const ZAEHL& z, int32_t NSTICH) {
  e.NAP = std::max(e.NAP, z.NAP);
  e.NSCHL = std::max(e.NSCHL, z.NSCHL);
  e.NLIN = std::max(e.NLIN, z.NLIN);
  e.NPKT = std::max(e.NPKT, z.NPKT);
  e.NSTR = std::max(e.NSTR, z.NSTR);
  e.NSTICH = std::max(e.NSTICH, NSTICH);
  e.NKNOT = std::max(e.NKNOT, z.NKNOT);
  e.NMEST = std::max(e.NMEST, z.NMEST);
  e.NBEO = std::max(e.NBEO, z.NBEO);
  e.NINS = std::max({e.NINS, z.NINS, z.NLAT});
}

void note_all(ResetExtent& e) {
  e = ResetExtent{.NAP = kMaxAp,
                  .NSCHL = kMaxSchl,
                  .NLIN = kMaxLin,
                  .NPKT = kMaxPkt,
                  .NSTR = kMaxStr,
                  .NSTICH = kMaxStr,
                  .NKNOT = kMaxKnot,
                  .NMEST = kMaxMst,
                  .NBEO = kMaxBeo,
                  .NINS = kMaxIns};
}

Model& entry_model() {
  // Zero-filled static storage of a Model's size: a Model is an aggregate, so the storage
  // holds one, every table element zero. The system maps its pages as a run first touches
  // them, so a small run touches little of the ~40 MB, where constructing a Model would
  // write all of it.
  alignas(Model) static unsigned char storage[sizeof(Model)];
  static Model* const m = [] {
    auto* p = std::launder(reinterpret_cast<Model*>(storage));
    // The shared blocks and the small tables get the values a constructed Model has.
    p->kapaz = KAPAZ{};
    p->zaehl = ZAEHL{};
    p->schalt = SCHALT{};
    p->titel = TITEL{};
    p->kanal = KANAL{};
    p->seikon = SEIKON{};
    p->hform = HFORM{};
    p->hfakt = HFAKT{};
    p->ausgl = AUSGL{};
    p->randk = RANDK{};
    p->itera = ITERA{};
    p->messl = MESSL{};
    p->pbaum = PBAUM{};
    p->bezsys = BEZSYS{};
    p->label = LABEL{};
    p->fehlw = FEHLW{};
    p->pkopf = PKOPF{};
    p->extent = ResetExtent{};
    for (int i = 1; i <= 10; ++i) {
      p->keys.CART(i).blank();
      p->keys.CORD(i).blank();
    }
    // The key texts with a reset value blank, as the reset leaves them (zero bytes are no
    // blanks): a key set's texts are read for keys the key file has no text for. The point
    // and section texts (CMARK, CNAM, CBEZ, CBEZA, CRRZ, CMA, 4 MB) stay zero beyond the
    // reach of the runs: the point-file step presets CMARK and CNAM of every point and the
    // sections reader assigns the section texts of every section before any step reads them,
    // and each run's reset blanks them as far as the runs before it reached.
    blank_all(p->keys.CMEST);
    blank_all(p->keys.CBEO);
    blank_all(p->keys.CINS);
    blank_all(p->keys.CLAT);
    return p;
  }();
  return *m;
}

}  // namespace tarvo8
