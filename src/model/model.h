// The tables of a run: fixed-capacity arrays indexed from 1, grouped by what they
// describe, and one aggregate that holds them with the shared blocks.
#pragma once

#include <cstdint>

#include "model/blocks.h"
#include "util/array.h"
#include "util/text.h"

namespace tarvo8 {

// Points, indexed by point number (order of first appearance in the sections file).
struct Points {
  Array1<double, kMaxPkt> PPKZ;   // identifier: district * 100000 + point number
  Array1<int32_t, kMaxPkt> KPBL;  // left link of the point tree
  Array1<int32_t, kMaxPkt> KPBG;  // right link of the point tree
  Array1<int32_t, kMaxPkt> LPS;   // head of the point's section list
  Array1<int32_t, kMaxPkt> KLJP;  // degree and marks
  Array1<int32_t, kMaxPkt> IPST;  // point status
  Array1<int32_t, kMaxPkt> IHST;  // kind of height
  Array1<double, kMaxPkt> HPOE;   // given height, m
  Array1<double, kMaxPkt> HPON;   // working height, m
  Array1<int32_t, kMaxPkt> JANN;  // year of the height
  Array1<double, kMaxPkt> YPKO;   // easting as read, m
  Array1<double, kMaxPkt> XPKO;   // northing as read, m
  Array1<double, kMaxPkt> YPTR;   // easting in the common strip, m
  Array1<double, kMaxPkt> XPTR;   // northing in the common strip, m
  Array1<double, kMaxPkt> SW;     // gravity, mGal
  Array1<int32_t, kMaxPkt> LPAP;  // connection code (exponent of the weight)
  Array1<Text<2>, kMaxPkt> CMARK;
  Array1<Text<30>, kMaxPkt> CNAM;
  Array1<Text<3>, kMaxPkt> ZPLS;
  Array1<Text<3>, kMaxPkt> ZPHS;
  Array1<Text<3>, kMaxPkt> ZPSS;
  Array1<double, kMaxPkt> SPII;   // mean error of the adjusted height, m
  Array1<int32_t, kMaxPkt> IPGA;  // accuracy class
  Array1<int32_t, kMaxPkt> IPGS;  // status code of the accuracy class
  Array1<double, kMaxPkt> DPHO;   // height change, mm

  // Work tables of the point search (IPSUCH), written by nothing else. Ascending identifiers,
  // the usual order of a sections file, make the point tree about half as deep as it has
  // points, so the search finds the tree's end point through a height-balanced index over the
  // same identifiers instead of walking the tree, and keeps each point's parent for the
  // folding of three-point chains. Valid while KPIOK holds and the index still counts NPKT
  // points under the root KPIT = KPWURZ; the first insert of a run starts them afresh.
  Array1<int32_t, kMaxPkt> KPAR;  // parent in the point tree, 0 for the root
  Array1<int32_t, kMaxPkt> KPIL;  // left child in the index, 0 for none
  Array1<int32_t, kMaxPkt> KPIR;  // right child in the index, 0 for none
  Array1<int8_t, kMaxPkt> KPIH;   // height of the index subtree under the point
  int32_t KPIW = 0;               // root of the index
  int32_t KPIN = 0;               // points in the index
  int32_t KPIT = 0;               // root of the point tree the index belongs to
  bool KPIOK = false;             // index and parents in step with the tree
};

// Sections, indexed by section number in file order.
struct Sections {
  Array1<int32_t, kMaxStr> LSP1;
  Array1<int32_t, kMaxStr> LSP2;
  Array1<int32_t, kMaxStr> LSS1;
  Array1<int32_t, kMaxStr> LSS2;
  Array2<int32_t, 4, kMaxStr> ITRU;  // client, office, observer, code F AA II LL
  Array1<int32_t, kMaxStr> MDAT;
  Array1<int32_t, kMaxStr> MDJH;
  Array1<double, kMaxStr> OEUS;  // measured height difference, m
  Array1<double, kMaxStr> WEGS;  // distance, km
  Array1<double, kMaxStr> DIFF;  // forward/backward difference, mm
  Array1<double, kMaxStr> OK;    // gravity reduction, m
  Array1<Text<12>, kMaxStr> CBEZ;
  Array1<Text<12>, kMaxStr> CBEZA;
  Array1<Text<1>, kMaxStr> CRRZ;
  Array1<Text<1>, kMaxStr> CMA;
  Array1<int32_t, kMaxStr> LSLI;
  Array1<int32_t, kMaxStr> LISQ;
  Array1<int32_t, kMaxStr> LSNX;  // work list of the measuring statistics: next section of a row
};

// Lines, indexed by line number in the order of the line assembly.
struct Lines {
  Array1<int32_t, kMaxLin> LLP1;
  Array1<int32_t, kMaxLin> LLP2;
  Array1<int32_t, kMaxLin> LLU1;
  Array1<int32_t, kMaxLin> LLU2;
  Array1<double, kMaxLin> WEGL;
  Array1<double, kMaxLin> WEGLP;
  Array1<double, kMaxLin> PL;
  Array1<double, kMaxLin> OEUL;
  Array1<double, kMaxLin> VOE;
  Array2<double, 2, kMaxLin> ANGL;
  Array1<double, kMaxLin> YLSP;
  Array1<double, kMaxLin> XLSP;
  Array1<int32_t, kMaxLin> KLSP;
};

// Nodes, indexed by unknown number (ascending by identifier).
struct Nodes {
  Array1<int32_t, kMaxKnot> LUP;
  Array2<int32_t, 10, kMaxKnot> IRIS;
  Array1<int32_t, kMaxKnot> LUN;
  Array1<int32_t, kMaxKnot + 1> K1I;
  Array1<int32_t, kMaxKnot + 1> K1N;
  Array1<int32_t, kMaxKnot + 1> K1H;
  Array1<double, kMaxKnot + 1> A1H;
  Array1<double, kMaxKnot + 1> A1F;  // work vector of the solution, by list position
  Array1<double, kMaxKnot> PAPL;
};

// Connection points (every one is a node).
struct ConnPoints {
  Array1<int32_t, kMaxAp> LAP;
  Array1<double, kMaxAp> GAP;
  Array1<int32_t, kMaxAp> LAU;
  Array1<double, kMaxAp> VAP;
};

struct NormalMatrix {
  Array1<double, kMaxA> AMA;
};

struct Loops {
  Array1<double, kMaxSchl> FBSL;
  Array1<double, kMaxSchl> YBKO;
  Array1<double, kMaxSchl> XBKO;
  Array2<int32_t, 2, kMaxSchl> KARTE;
};

// Key sets (keys that occur in the sections file) and their texts.
struct KeySets {
  Array1<int32_t, kMaxMst> MEST;
  Array1<Text<32>, kMaxMst> CMEST;
  Array1<int32_t, kMaxBeo> MBEO;
  Array1<Text<16>, kMaxBeo> CBEO;
  Array1<int32_t, kMaxIns> MINS;
  Array1<Text<8>, kMaxIns> CINS;
  Array1<int32_t, kMaxIns> MLAT;
  Array1<Text<8>, kMaxIns> CLAT;
  Array1<int32_t, 10> MART;
  Array1<Text<50>, 10> CART;
  Array1<int32_t, 10> MORD;
  Array1<Text<50>, 10> CORD;
};

struct Model {
  Points pts;
  Sections sec;
  Lines lin;
  Nodes nod;
  ConnPoints ap;
  NormalMatrix nm;
  Loops loops;
  KeySets keys;

  KAPAZ kapaz;
  ZAEHL zaehl;
  SCHALT schalt;
  TITEL titel;
  KANAL kanal;
  SEIKON seikon;
  HFORM hform;
  HFAKT hfakt;
  AUSGL ausgl;
  RANDK randk;
  ITERA itera;
  MESSL messl;
  PBAUM pbaum;
  BEZSYS bezsys;
  LABEL label;
  FEHLW fehlw;
  PKOPF pkopf;
};

// Resets the tables that carry a reset value, each up to its own capacity in KAPAZ.
void INIINI(const KAPAZ& kapaz, Points& pts, Sections& sec, Lines& lin, Nodes& nod, ConnPoints& ap,
            Loops& loops, KeySets& keys);

}  // namespace tarvo8
