// Networks for the loop steps, built through the topology and line-quantity steps of a run:
// points with plane coordinates, sections with measured height differences, connection points.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/point_tree.h"
#include "data/sections_file.h"
#include "model/model.h"
#include "network/line_quantities.h"
#include "network/loop_preparation.h"
#include "network/loop_tracing.h"
#include "network/topology.h"
#include "test_support.h"

namespace tarvo8::testing_support {

class LoopNet : public ::testing::Test {
 protected:
  LoopNet() : m(std::make_unique<Model>()) {
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    m->seikon.LPAGE = 66;
    m->seikon.IFORM = 0;
  }

  // A point's plane coordinates (easting, northing), taken when the network is analysed.
  void at(double id, double y, double x) { coords[id] = {y, x}; }

  // A section from point a to point b: height difference dh (m), distance km.
  int32_t section(double a, double b, double dh = 0.0, double km = 1.0) {
    ZAEHL& z = m->zaehl;
    const int32_t L = ++z.NSTR;
    m->sec.LSP1(L) = enter(a, L, 1);
    m->sec.LSP2(L) = enter(b, L, 2);
    m->sec.OEUS(L) = dh;
    m->sec.OK(L) = 0.0;
    m->sec.WEGS(L) = km;
    m->sec.ITRU(4, L) = 1010101;
    return L;
  }
  // A chain of sections through the points given, each with its height difference.
  void chain(const std::vector<double>& ids, const std::vector<double>& dh) {
    for (std::size_t k = 0; k + 1 < ids.size(); ++k) section(ids[k], ids[k + 1], dh[k]);
  }

  void connect(double id) {
    const int32_t K = pk(id);
    m->pts.KLJP(K) = -m->pts.KLJP(K);
    m->zaehl.NAP += 1;
    m->ap.LAP(m->zaehl.NAP) = K;
    m->ap.GAP(m->zaehl.NAP) = 1000.0;
  }

  int32_t pk(double id) {
    int32_t K = 0;
    int32_t status = 0;
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, id, 2, K, status);
    EXPECT_EQ(status, 1) << id;
    return K;
  }
  // The node (unknown number) of a point.
  int32_t node(double id) {
    const int32_t K = pk(id);
    for (int32_t k = 1; k <= m->zaehl.NKNOT; ++k) {
      if (m->nod.LUP(k) == K) return k;
    }
    ADD_FAILURE() << id << " is no node";
    return 0;
  }

  // Spurs, nodes, lines, coordinates, line lengths and height differences, as a run does.
  void analyse(bool spurs = true) {
    if (spurs) LINZST(m->pts, m->sec, m->zaehl, m->kapaz, NSTICH, lst);
    KNOT(IERR, CMELD, m->pts, m->nod, m->zaehl, m->kapaz, lst);
    ASSERT_EQ(IERR, 0);
    SORTS(m->nod, m->pts, m->zaehl);
    SORTGA(m->ap, m->pts, m->zaehl);
    LINZUS(IERR, CMELD, m->pts, m->sec, m->nod, m->zaehl, m->kapaz, NSTICH, lst);
    ASSERT_EQ(IERR, 0);
    for (int32_t k = 1; k <= m->zaehl.NPKT; ++k) {
      auto it = coords.find(m->pts.PPKZ(k));
      m->pts.YPTR(k) = it == coords.end() ? m->fehlw.KMISS : it->second.first;
      m->pts.XPTR(k) = it == coords.end() ? m->fehlw.KMISS : it->second.second;
    }
    LINMAC(IERR, CMELD, m->sec, m->lin, m->zaehl, m->kapaz, m->ausgl, lst);
    ASSERT_EQ(IERR, 0);
    LLU(m->lin, m->nod, m->zaehl, m->pts.KPUN);
    ADDNOK(m->sec, m->lin, m->zaehl, m->kapaz);
  }

  // The three preparation steps as the run calls them; IFSCHL afterwards.
  int32_t prepare() {
    SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
    SCHLPR(m->pts, m->sec, m->lin, m->zaehl, IFSCHL, lst);
    if (IFSCHL == 0) SLKOVR(m->pts, m->lin, m->nod, m->zaehl, IFSCHL, lst);
    return IFSCHL;
  }
  // Preparation and tracing; IERR afterwards.
  int32_t loops() {
    if (prepare() != 0) {
      ADD_FAILURE() << "planarity flag set";
      return -1;
    }
    SLKORG(m->pts, m->sec, m->lin, m->nod, m->loops, m->zaehl, m->kapaz, m->schalt, NUMF, IERR, CMELD, lst);
    return IERR;
  }

  // The line of the network between two points (as its end points), or 0.
  int32_t line(double a, double b) {
    const int32_t A = pk(a), B = pk(b);
    for (int32_t l = 1; l <= m->zaehl.NLIN; ++l) {
      if ((m->lin.LLP1(l) == A && m->lin.LLP2(l) == B) || (m->lin.LLP1(l) == B && m->lin.LLP2(l) == A)) return l;
    }
    return 0;
  }

  std::vector<std::string> listing() {
    units.close(m->kanal.IOUT);
    return read_lines(dir.file("list.txt"));
  }

  std::unique_ptr<Model> m;
  ScratchDir dir;
  UnitTable units;
  Listing lst{units, m->kanal, m->seikon, m->titel};
  int32_t IERR = 0;
  int32_t IFSCHL = 0;
  int32_t NUMF = 0;
  int32_t NSTICH = 0;
  Cmeld CMELD;
  std::map<double, std::pair<double, double>> coords;

 private:
  int32_t enter(double id, int32_t L, int32_t direction) {
    int32_t K = 0;
    int32_t status = 0;
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, id, 1, K, status);
    EXPECT_NE(status, 3);
    if (status == 2) {
      m->pts.LPS(K) = direction == 1 ? L : -L;
      m->pts.KLJP(K) = 0;
    } else {
      LSS(m->sec.LSS1, m->sec.LSS2, m->pts.LPS, K, L, direction);
    }
    m->pts.KLJP(K) += 1;
    return K;
  }
};

// Index of the first listing line from `from` on that equals `what`, or -1; and the number of
// lines that begin with `prefix`.
inline int find_line(const std::vector<std::string>& lines, const std::string& what, int from = 0) {
  for (int i = from; i < static_cast<int>(lines.size()); ++i) {
    if (lines[i] == what) return i;
  }
  return -1;
}
inline int count_prefix(const std::vector<std::string>& lines, const std::string& prefix) {
  int n = 0;
  for (const auto& l : lines) n += l.rfind(prefix, 0) == 0 ? 1 : 0;
  return n;
}

}  // namespace tarvo8::testing_support
