// A heap-allocated model with a listing and result files in a scratch folder, and helpers that
// fill the point and section tables as the readers would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "control/page_control.h"
#include "data/point_tree.h"
#include "model/model.h"
#include "test_support.h"
#include "util/units.h"

namespace tarvo8::testing_support {

class OutputFixture : public ::testing::Test {
 protected:
  OutputFixture() {
    m->titel.CARB.assign("19/07 TESTVERFAHREN");
    m->schalt.LOP.fill(0);
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
  }

  // A point as the point-file step leaves it: presets, then the values given.
  int32_t point(double id, double y = 3500000.0, double x = 5800000.0) {
    int32_t k = 0, status = 0;
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, id, 1, k, status);
    EXPECT_EQ(status, 2) << id;
    Points& p = m->pts;
    p.IPST(k) = 0;
    p.IHST(k) = 1;
    p.HPOE(k) = 100.0;
    p.HPON(k) = 100.0;
    p.JANN(k) = 2010;
    p.YPKO(k) = p.YPTR(k) = y;
    p.XPKO(k) = p.XPTR(k) = x;
    p.SW(k) = m->fehlw.SMISS;
    p.LPAP(k) = -99;
    p.CMARK(k).assign("VM");
    p.CNAM(k).assign("PUNKT");
    p.SPII(k) = -99.0;
    p.IPGA(k) = -99;
    p.IPGS(k) = -9999;
    p.DPHO(k) = 0.0;
    return k;
  }

  // Appends entry e (+L or -L) to the section list of point k.
  void append(int32_t k, int32_t e) {
    Points& p = m->pts;
    Sections& s = m->sec;
    if (p.LPS(k) == 0) {
      p.LPS(k) = e;
      return;
    }
    int32_t cur = p.LPS(k);
    for (;;) {
      int32_t& next = cur > 0 ? s.LSS1(cur) : s.LSS2(-cur);
      if (next == 0) {
        next = e;
        return;
      }
      cur = next;
    }
  }

  // A section from point a to point b; keys client, office, observer and the code F AA II LL.
  int32_t section(int32_t a, int32_t b, double km = 1.0, const std::string& bez = "36281 000001",
                  int32_t date = 20190305, int32_t client = 1, int32_t office = 2, int32_t observer = 3,
                  int32_t code = 1010101, double diff = 1.0) {
    const int32_t L = ++m->zaehl.NSTR;
    Sections& s = m->sec;
    s.LSP1(L) = a;
    s.LSP2(L) = b;
    s.WEGS(L) = km;
    s.DIFF(L) = diff;
    s.CBEZ(L).assign(bez);
    s.MDAT(L) = date;
    s.ITRU(1, L) = client;
    s.ITRU(2, L) = office;
    s.ITRU(3, L) = observer;
    s.ITRU(4, L) = code;
    s.CMA(L).assign("1");
    append(a, L);
    append(b, -L);
    return L;
  }

  Listing lst() { return Listing{units, m->kanal, m->seikon, m->titel}; }

  std::vector<std::string> listing() {
    units.close(m->kanal.IOUT);
    return read_lines(dir.file("list.txt"));
  }

  // The listing without its page heads (page advance, rule, title line, rule).
  std::vector<std::string> body() {
    std::vector<std::string> out;
    const std::vector<std::string> all = listing();
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i] == "\f") {
        i += 3;
        continue;
      }
      out.push_back(all[i]);
    }
    return out;
  }

  // Number of pages begun in the listing.
  int pages() {
    int n = 0;
    for (const std::string& l : listing()) n += l == "\f" ? 1 : 0;
    return n;
  }

  std::unique_ptr<Model> m = std::make_unique<Model>();
  ScratchDir dir;
  UnitTable units;
};

}  // namespace tarvo8::testing_support
