#include "model/model.h"

namespace tarvo8 {

void INIINI(const KAPAZ& kapaz, Points& pts, Sections& sec, Lines& lin, Nodes& nod, ConnPoints& ap,
            Loops& loops, KeySets& keys) {
  for (int i = 1; i <= kapaz.MAXAP; ++i) {
    ap.LAP(i) = 0;
    ap.GAP(i) = 0.0;
    ap.VAP(i) = 0.0;
  }
  for (int i = 1; i <= kapaz.MAXSCHL; ++i) {
    loops.KARTE(1, i) = 0;
    loops.KARTE(2, i) = 0;
  }
  for (int i = 1; i <= kapaz.MAXLIN; ++i) {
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
  for (int i = 1; i <= kapaz.MAXPKT; ++i) {
    pts.LPS(i) = 0;
    pts.DPHO(i) = 0.0;
    pts.CMARK(i).blank();
    pts.CNAM(i).blank();
    pts.KLJP(i) = 0;
    pts.KSTM(i) = 0;
  }
  for (int i = 1; i <= kapaz.MAXSTR; ++i) {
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
  for (int i = 1; i <= kapaz.MAXKNOT; ++i) {
    for (int r = 1; r <= 10; ++r) nod.IRIS(r, i) = 0;
    nod.PAPL(i) = 0.0;
  }
  for (int i = 1; i <= kapaz.MAXMST; ++i) {
    keys.MEST(i) = 0;
    keys.CMEST(i).blank();
  }
  for (int i = 1; i <= kapaz.MAXBEO; ++i) {
    keys.MBEO(i) = 0;
    keys.CBEO(i).blank();
  }
  for (int i = 1; i <= kapaz.MAXINS; ++i) {
    keys.MINS(i) = 0;
    keys.CINS(i).blank();
    keys.MLAT(i) = 0;
    keys.CLAT(i).blank();
  }
}

}  // namespace tarvo8
