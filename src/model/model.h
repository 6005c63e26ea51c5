// The tables of a run: fixed-capacity arrays indexed from 1, grouped by what they
// describe, and one aggregate that holds them with the shared blocks.
#pragma once

#include <cstdint>

#include "model/blocks.h"
#include "util/array.h"
#include "util/text.h"

namespace tarvo8 {

// A block of the point search's index: up to kIndexBlockSize identifiers in ascending order
// with their points, so that the search reads a few neighbouring places in memory.
inline constexpr int kIndexBlockSize = 128;
struct PointIndexBlock {
  double key[kIndexBlockSize];
  int32_t point[kIndexBlockSize];
};
// A full block splits into two halves and no block shrinks, so every block but a lone first
// one holds half a block at least.
inline constexpr int kIndexBlocks = kMaxPkt / (kIndexBlockSize / 2) + 2;

// A slot of the point search's hash table: a point, and the run that entered it.
struct PointHashSlot {
  int32_t point = 0;
  uint32_t run = 0;
};
// Twice the points at least, so that a search probes few slots; a power of two.
inline constexpr int kPointHashSize = 1 << 17;
static_assert(kPointHashSize >= 2 * kMaxPkt && (kPointHashSize & (kPointHashSize - 1)) == 0);

// The grid of the planarity check (SCHLPR) over the small section boxes. Buckets per section:
// with four, most cells of a query find their bucket empty or holding only their own boxes.
inline constexpr int kCellBucketsPerSection = 4;
// A small box in the grid, kept with its section so that a query reads its buckets in one
// sweep instead of fetching four coordinates per candidate from the section tables.
struct CellBox {
  double y1, y2, x1, x2;
  int32_t s;
};
// The boxes by bucket, the run of bucket k from start(k) to start(k + 1) - 1, and the last
// section whose query read each bucket.
struct CellTable {
  Array1<int32_t, kCellBucketsPerSection * kMaxStr + 1> start;
  Array1<int32_t, kCellBucketsPerSection * kMaxStr> read_by;
  Array1<CellBox, kMaxStr> boxes;
};

// Points, indexed by point number (order of first appearance in the sections file).
struct Points {
  Array1<double, kMaxPkt> PPKZ;   // identifier: district * 100000 + point number
  Array1<int32_t, kMaxPkt> KPBL;  // left link of the point tree
  Array1<int32_t, kMaxPkt> KPBG;  // right link of the point tree
  Array1<int32_t, kMaxPkt> LPS;   // head of the point's section list
  Array1<int32_t, kMaxPkt> KLJP;  // degree (section ends at the point), negative for a connection point
  Array1<int32_t, kMaxPkt> IPST;  // point status P (0, 1, 6, 7, 8, 9; -9 none)
  Array1<int32_t, kMaxPkt> IHST;  // kind of height A (0, 1, 8; -9 none)
  Array1<double, kMaxPkt> HPOE;   // given height, m
  Array1<double, kMaxPkt> HPON;   // working height, m
  Array1<int32_t, kMaxPkt> JANN;  // year of the height
  Array1<double, kMaxPkt> YPKO;   // easting as read, m
  Array1<double, kMaxPkt> XPKO;   // northing as read, m
  Array1<double, kMaxPkt> YPTR;   // easting in the common strip, m
  Array1<double, kMaxPkt> XPTR;   // northing in the common strip, m
  Array1<double, kMaxPkt> SW;     // gravity, mGal
  Array1<int32_t, kMaxPkt> LPAP;  // connection code (exponent of the weight)
  Array1<Text<2>, kMaxPkt> CMARK;  // marking VM; "**" while no record was read
  Array1<Text<30>, kMaxPkt> CNAM;  // point name; "*****" no record, "****" record without name
  Array1<Text<3>, kMaxPkt> ZPLS;   // position status LST
  Array1<Text<3>, kMaxPkt> ZPHS;   // height status HST
  Array1<Text<3>, kMaxPkt> ZPSS;   // gravity status SST
  Array1<double, kMaxPkt> SPII;   // mean error of the adjusted height, m
  Array1<int32_t, kMaxPkt> IPGA;  // accuracy class 1 to 6 of the new height, 0 connection point
  Array1<int32_t, kMaxPkt> IPGS;  // status code belonging to IPGA
  Array1<double, kMaxPkt> DPHO;   // height change 1000 (HPON - HPOE), mm

  // Work tables of the point search (IPSUCH), written by nothing else. Ascending identifiers,
  // the usual order of a sections file, make the point tree about half as deep as it has
  // points, so the search finds the tree's end point through an index over the same
  // identifiers instead of walking the tree: sorted blocks, found through their smallest
  // identifiers. It keeps each point's parent for the folding of three-point chains. Valid
  // while KPIOK holds and the index still counts NPKT points under the root KPIT = KPWURZ;
  // the first insert of a run starts them afresh.
  // A search alone (no insert) finds an identifier by its bits in a hash table, which takes
  // the points 1 to KPHN; a slot belongs to the run whose number KPHR it carries, so a new
  // run needs no clearing.
  Array1<int32_t, kMaxPkt> KPAR;             // parent in the point tree, 0 for the root
  Array1<PointIndexBlock, kIndexBlocks> KPIX;  // blocks of the index
  Array1<int32_t, kIndexBlocks> KPIZ;        // identifiers in each block
  Array1<int32_t, kIndexBlocks> KPIO;        // the blocks in ascending order: block at place j
  Array1<double, kIndexBlocks> KPIM;         // smallest identifier of the block at place j
  Array1<PointHashSlot, kPointHashSize> KPHT;  // hash table from identifier to point
  int32_t KPIW = 0;               // blocks of the index, at places 1 to KPIW
  int32_t KPIN = 0;               // points in the index
  int32_t KPIT = 0;               // root of the point tree the index belongs to
  bool KPIOK = false;             // index and parents in step with the tree
  int32_t KPIC = 0;               // point the last search found or inserted, 0 for none
  uint32_t KPHR = 0;              // number of the run the hash table's live slots carry
  int32_t KPHN = 0;               // points entered into the hash table, 1 to KPHN

  // Work table of LLU and LVZ: the unknown number of each node point during the step, else 0.
  Array1<int32_t, kMaxPkt> KPUN;
  // Work table of NORKOR: latitude of each point, degrees, from the first pass of the run.
  Array1<double, kMaxPkt> BPKT;

  // Spur marks beside the degree, so that no degree can pass for a mark: 1 the dead end,
  // 3 the foot of a spur section set aside (LINZST), else 0.
  Array1<int8_t, kMaxPkt> KSTM;
  Array1<int32_t, kMaxPkt> KFREI;  // section ends no line has taken yet (LINZUS only)
};

// Sections, indexed by section number in file order.
struct Sections {
  Array1<int32_t, kMaxStr> LSP1;  // start point; negative while the section is consumed
  Array1<int32_t, kMaxStr> LSP2;  // end point
  Array1<int32_t, kMaxStr> LSS1;  // next entry of the start point's section list
  Array1<int32_t, kMaxStr> LSS2;  // next entry of the end point's section list
  Array2<int32_t, 4, kMaxStr> ITRU;  // keys of client, office, observer; code F AA II LL
  Array1<int32_t, kMaxStr> MDAT;  // date of measurement YYYYMMDD
  Array1<int32_t, kMaxStr> MDJH;  // century digits of the date
  Array1<double, kMaxStr> OEUS;  // measured height difference, m
  Array1<double, kMaxStr> WEGS;  // distance, km
  Array1<double, kMaxStr> DIFF;  // forward/backward difference, mm
  Array1<double, kMaxStr> OK;    // gravity reduction, m
  Array1<Text<12>, kMaxStr> CBEZ;   // designation, normalised
  Array1<Text<12>, kMaxStr> CBEZA;  // designation as read
  Array1<Text<1>, kMaxStr> CRRZ;    // rod-correction code
  Array1<Text<1>, kMaxStr> CMA;     // kind of measurement
  // Line number of the section, negative for a spur section.
  Array1<int32_t, kMaxStr> LSLI;
  // Line sequence: the sections line by line, spur sections parked at the tail.
  Array1<int32_t, kMaxStr> LISQ;

  // Work tables of the planarity check (SCHLPR), written by nothing else: each section's
  // bounding box widened by the check's margin (m), the sections the grid does not hold, and
  // the candidate partners of one section.
  Array1<double, kMaxStr> SBY1;        // least easting of the box, m
  Array1<double, kMaxStr> SBY2;        // largest easting of the box, m
  Array1<double, kMaxStr> SBX1;        // least northing of the box, m
  Array1<double, kMaxStr> SBX2;        // largest northing of the box, m
  Array1<double, kMaxStr> SBEXT;       // box extents, for the choice of the cell size, m
  Array1<int32_t, kMaxStr> SBBIG;      // sections too far out for the grid, ascending
  Array1<int32_t, kMaxStr> SBBGY;      // sections too large for its cells, by lower y edge
  Array1<int32_t, kMaxStr> SBKND;      // candidate partners j > i of one section i
  CellTable SBGRD;                     // the grid over the small boxes

  Array1<int32_t, kMaxStr> LSNX;  // work list of the measuring statistics: next section of a row
};

// Error-limit order F (0 to 9) of a section code F AA II LL (ITRU row 4): the integer quotient
// by 1000000, so the codes below 1000000, negative ones included, give order 0.
inline constexpr int32_t error_limit_order(int32_t code) { return code / 1000000; }

// Lines, indexed by line number in the order of the line assembly.
struct Lines {
  Array1<int32_t, kMaxLin> LLP1;   // point number of the first point
  Array1<int32_t, kMaxLin> LLP2;   // point number of the last point
  Array1<int32_t, kMaxLin> LLU1;   // unknown number of the first point (LLU1 <= LLU2)
  Array1<int32_t, kMaxLin> LLU2;   // unknown number of the last point
  Array1<double, kMaxLin> WEGL;    // length, km
  Array1<double, kMaxLin> WEGLP;   // weighting length, km
  Array1<double, kMaxLin> PL;      // weight
  Array1<double, kMaxLin> OEUL;    // height difference of the pass, m
  Array1<double, kMaxLin> VOE;     // correction of the height difference, m
  Array2<double, 2, kMaxLin> ANGL; // bearing at the start (row 1) and at the end (row 2), gon
  Array1<double, kMaxLin> YLSP;    // easting of the line's centroid, m
  Array1<double, kMaxLin> XLSP;    // northing of the line's centroid, m
  Array1<int32_t, kMaxLin> KLSP;   // points averaged into the centroid

  // Work list of the twin-line separation of SCHLVR: the lines ordered by their end points.
  Array1<int32_t, kMaxLin> LTWIN;
};

// Nodes, indexed by unknown number (ascending by identifier).
struct Nodes {
  Array1<int32_t, kMaxKnot> LUP;        // point number of the node
  Array2<int32_t, 10, kMaxKnot> IRIS;  // 1-9: signed line numbers by bearing, 10: their count
  Array1<int32_t, kMaxKnot> LUN;        // number of the connected network part
  Array1<int32_t, kMaxKnot + 1> K1I;    // column offsets of the profile storage in AMA
  Array1<int32_t, kMaxKnot + 1> K1N;    // work array of the profile set-up
  Array1<int32_t, kMaxKnot + 1> K1H;    // work list of the solution
  Array1<double, kMaxKnot + 1> A1H;     // work vector of the solution
  Array1<double, kMaxKnot + 1> A1F;  // work vector of the solution, by list position
  Array1<double, kMaxKnot> PAPL;        // copy of the right-hand side of the normal equations
};

// Connection points (every one is a node).
struct ConnPoints {
  Array1<int32_t, kMaxAp> LAP;  // point number
  Array1<double, kMaxAp> GAP;   // weight of the connection height
  Array1<int32_t, kMaxAp> LAU;  // unknown number
  Array1<double, kMaxAp> VAP;   // correction of the connection height, m
};

// A factor kept from one solution for the next: the passes of a run rebuild the same matrix
// (only the right-hand side changes with the reductions), so its factor is made once.
struct KeptFactor {
  Array1<double, kMaxA> AMS;          // matrix part of AMA as built, before the reduction
  Array1<double, kMaxA> AMF;          // its factor: multipliers above, 1/d on the diagonal
  Array1<int32_t, kMaxKnot + 1> K1S;  // the column offsets it was built with
  // Row by row, the non-zero multipliers of the factor, for the passes that only substitute:
  // pivot p's columns, ascending, at KRP(p) to KRP(p + 1) - 1 of KRC, their multipliers in AMR.
  Array1<int32_t, kMaxKnot + 1> KRP;
  Array1<int32_t, kMaxA> KRC;
  Array1<double, kMaxA> AMR;
  int32_t NK = 0;                     // unknowns; 0 when no factor is kept
  int32_t IBW = 0;                    // bandwidth it was reduced with
  double EPS = 0.0;                   // pivot tolerance it was reduced with
};

// The normal matrix.
struct NormalMatrix {
  Array1<double, kMaxA> AMA;  // bordered normal matrix in column profile storage (K1I)
  KeptFactor kept;            // factor of the last matrix reduced
};

// Loops, indexed by loop number (inner loops first, then the perimeter loops).
struct Loops {
  Array1<double, kMaxSchl> FBSL;      // misclosure, m
  Array1<double, kMaxSchl> YBKO;      // easting of the loop centroid, m
  Array1<double, kMaxSchl> XBKO;      // northing of the loop centroid, m
  Array2<int32_t, 2, kMaxSchl> KARTE; // column and row of the loop label in the loop chart
};

// Key sets (keys that occur in the sections file) and their texts.
struct KeySets {
  Array1<int32_t, kMaxMst> MEST;     // client and office keys
  Array1<Text<32>, kMaxMst> CMEST;  // their texts
  Array1<int32_t, kMaxBeo> MBEO;     // observer keys
  Array1<Text<16>, kMaxBeo> CBEO;   // their texts
  Array1<int32_t, kMaxIns> MINS;     // instrument keys
  Array1<Text<8>, kMaxIns> CINS;    // their texts
  Array1<int32_t, kMaxIns> MLAT;     // rod keys
  Array1<Text<8>, kMaxIns> CLAT;    // their texts
  Array1<int32_t, 10> MART;          // kind of measurement key + 1 occurs (1) or not (0)
  Array1<Text<50>, 10> CART;        // texts of the kinds of measurement
  Array1<int32_t, 10> MORD;          // error-limit order key + 1 occurs (1) or not (0)
  Array1<Text<50>, 10> CORD;        // texts of the error-limit orders
};

// How far the runs in this process have filled the reset groups: the counts at the end of
// each run, the largest so far. Beyond them (plus one) every reset array still holds its
// reset value, so the run's reset need not go further.
struct ResetExtent {
  int32_t NAP = 0;     // connection points
  int32_t NSCHL = 0;   // loops
  int32_t NLIN = 0;    // lines
  int32_t NPKT = 0;    // points
  int32_t NSTR = 0;    // sections, and the head of LISQ
  int32_t NSTICH = 0;  // spur sections parked at the tail of LISQ
  int32_t NKNOT = 0;   // nodes
  int32_t NMEST = 0;   // client and office keys
  int32_t NBEO = 0;    // observer keys
  int32_t NINS = 0;    // instrument keys and rod keys
};

// Every table and block of a run. A block added here gets its first values in entry_model()
// too (reset.cpp), which makes the entry routine's Model without constructing it.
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
  ResetExtent extent;  // reach of the earlier runs, for the reset
};

// Resets the tables that carry a reset value, each up to its own capacity in KAPAZ.
void INIINI(const KAPAZ& kapaz, Points& pts, Sections& sec, Lines& lin, Nodes& nod, ConnPoints& ap,
            Loops& loops, KeySets& keys);

// The same with the same result on tables that only runs noted in `upto` have written since
// they were made (or fully reset): each group up to its count there plus one, within its
// capacity in KAPAZ; the tail of LISQ over the spur sections parked there.
void INIINI(const KAPAZ& kapaz, const ResetExtent& upto, Points& pts, Sections& sec, Lines& lin, Nodes& nod,
            ConnPoints& ap, Loops& loops, KeySets& keys);

// Widens the extent by the counts a run leaves (and the spur sections it parked in LISQ).
void note_extent(ResetExtent& e, const ZAEHL& z, int32_t NSTICH);
// Widens the extent to every element, for a run that stopped before it could note its counts:
// the next reset then clears whatever that run may have written.
void note_all(ResetExtent& e);

// The entry routine's Model, in static storage, made on the first call: its tables are zero
// and its key texts blank (the reset values), its blocks as a constructed Model has them; its
// point and section texts hold zero bytes until a run's steps or its reset reach them.
Model& entry_model();

}  // namespace tarvo8
