// Shared set-up of the point-file tests: a heap model whose points exist as the sections reader
// leaves them, point files on units 16 and 14, the listing on unit 7, and builders for point
// records and the listing lines expected from them.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "control/page_control.h"
#include "data/point_tree.h"
#include "model/model.h"
#include "test_support.h"
#include "util/units.h"

namespace tarvo8::testing_support {

using Lines = std::vector<std::string>;

// The separator columns of a point record, as the format lays them out.
inline constexpr int kSepCols[13] = {11, 13, 16, 18, 28, 32, 37, 40, 71, 84, 96, 100, 111};

// A point record given field by field; each text goes to the first column of its field, cut or
// blank-filled to the field's width. The defaults make a sound record for point 100001.
struct PRec {
  std::string id = "    1    1";  // columns 1-10
  std::string P = "0";            // 12
  std::string AP = "  ";          // 14-15
  std::string A = "1";            // 17
  std::string H = "  123.456";    // 19-27
  std::string HST = "AB ";        // 29-31
  std::string year = "1998";      // 33-36
  std::string VM = "VM";          // 38-39
  std::string name = "NAME EINS"; // 41-70
  std::string E = "  3500000.00"; // 72-83
  std::string N = "5800000.000";  // 85-95
  std::string LST = "LS ";        // 97-99
  std::string G = "981234.567";   // 101-110
  std::string SST = "SS ";        // 112-114
  char sep = ';';

  // A height new point as the fixtures' point files hold it: P 9, A 8, no height, no status, year 0.
  PRec& new_point() {
    P = "9";
    A = "8";
    H = "";
    HST = "";
    year = "   0";
    return *this;
  }

  std::string str() const {
    std::string r(114, ' ');
    for (int c : kSepCols) r[static_cast<std::size_t>(c - 1)] = sep;
    put(r, 1, 10, id);
    put(r, 12, 12, P);
    put(r, 14, 15, AP);
    put(r, 17, 17, A);
    put(r, 19, 27, H);
    put(r, 29, 31, HST);
    put(r, 33, 36, year);
    put(r, 38, 39, VM);
    put(r, 41, 70, name);
    put(r, 72, 83, E);
    put(r, 85, 95, N);
    put(r, 97, 99, LST);
    put(r, 101, 110, G);
    put(r, 112, 114, SST);
    return r;
  }

 private:
  static void put(std::string& r, int a, int b, const std::string& t) {
    std::string f = t.substr(0, static_cast<std::size_t>(b - a + 1));
    f.resize(static_cast<std::size_t>(b - a + 1), ' ');
    r.replace(static_cast<std::size_t>(a - 1), f.size(), f);
  }
};

// rec with the mark character in the given columns.
inline std::string marked(std::string rec, std::initializer_list<int> cols, char c = '>') {
  rec.resize(114, ' ');
  for (int col : cols) rec[static_cast<std::size_t>(col - 1)] = c;
  return rec;
}

inline std::string rtrimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// A listing line of a point list as printed (carriage control gone, trailing blanks trimmed):
// the number in six columns, ":  " and the record.
inline std::string list_line(int n, const std::string& rec) {
  char num[16];
  std::snprintf(num, sizeof num, "%6d", n);
  return rtrimmed(std::string(num) + ":  " + rec.substr(0, 114));
}

inline const std::string kRule123(123, '-');

class PointFileTest : public ::testing::Test {
 protected:
  PointFileTest() : m(std::make_unique<Model>()), lst{units, m->kanal, m->seikon, m->titel} {
    m->titel.CARB.assign("19/07 TESTNETZ");
    // 66-line pages, as the control step leaves them by default.
    m->seikon.IFORM = 0;
    m->seikon.LPAGE = 66;
    m->seikon.LPAGEV = 66;
    m->seikon.NSEITE = 0;
    m->seikon.LREST = 0;
    m->hform.FMTH_W = 8;
    m->hform.FMTH_D = 3;
    m->schalt.LOP(40) = 0;
    m->schalt.LOP(3) = 1;
  }

  // Creates a point as the sections reader does (search-and-insert) with its degree.
  int32_t add_point(double id, int32_t degree = 2) {
    int32_t K = 0;
    int32_t st = 0;
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, id, 1, K, st);
    EXPECT_EQ(st, 2) << "point " << id << " should be new";
    m->pts.KLJP(K) = degree;
    m->schalt.NPSATZ(1) = m->zaehl.NPKT;
    return K;
  }

  // The point attributes as the input driver presets them before any record is read.
  void preset() {
    m->fehlw = FEHLW{};
    for (int32_t k = 1; k <= m->zaehl.NPKT; ++k) {
      auto& p = m->pts;
      p.IPST(k) = -9;
      p.IHST(k) = -9;
      p.HPOE(k) = -999999.999;
      p.HPON(k) = -999999.999;
      p.JANN(k) = -99999;
      p.LPAP(k) = -99;
      p.CMARK(k).assign("**");
      p.CNAM(k).assign("*****");
      p.YPKO(k) = -999999999.999;
      p.XPKO(k) = -999999999.999;
      p.SW(k) = -9999999.999;
      p.ZPLS(k).blank();
      p.ZPHS(k).blank();
      p.ZPSS(k).blank();
    }
    m->zaehl.NAP = 0;
  }

  // Writes the files (a null pointer: no file, unit left closed) and opens the units.
  void open_files(const std::string* primary, const std::string* secondary = nullptr) {
    if (primary != nullptr) {
      write_file(dir.file("prim.txt"), *primary);
      ASSERT_EQ(units.open(16, dir.file("prim.txt"), OpenStatus::Existing), 0);
    }
    if (secondary != nullptr) {
      write_file(dir.file("sek.txt"), *secondary);
      ASSERT_EQ(units.open(14, dir.file("sek.txt"), OpenStatus::Existing), 0);
    }
    ASSERT_EQ(units.open(7, dir.file("list.txt"), OpenStatus::Either, true), 0);
  }

  // Closes the listing and returns its lines.
  Lines listing() {
    units.close(7);
    return read_lines(dir.file("list.txt"));
  }

  // The page head as the listing shows it.
  Lines head(int page) const {
    char num[8];
    std::snprintf(num, sizeof num, "%5d", page);
    return {"\f", kRule123, std::string(m->titel.CARB.view()) + std::string(12, ' ') + "SEITE:" + num, kRule123};
  }

  std::unique_ptr<Model> m;
  ScratchDir dir;
  UnitTable units;
  Listing lst;
};

// Appends b to a.
inline void append(Lines& a, const Lines& b) { a.insert(a.end(), b.begin(), b.end()); }

// The header of a point file.
inline std::string header(const std::string& lage = "LAGE DHDN90", const std::string& hoehe = "H\xD6HE DHHN12",
                          const std::string& schwere = "SCHWERE DHSN82") {
  return "TARVO-Punktdateiformat 20080901\n" + lage + "\n" + hoehe + "\n" + schwere + "\n";
}

// The column header of the point lists as printed, for the labels of DHDN90 / NN heights or of
// ETRS89 / NHN heights.
inline std::string column_header(const std::string& counter, bool gk_nn, bool sorted = false) {
  std::string s = counter + std::string(10, ' ') + "PKZ P AP A  " + (gk_nn ? " NN" : "NHN");
  s += sorted ? "-H\xD6HE HST   JB FESTLEGUNG UND NAME DES NIVP" + std::string(8, ' ')
              : "-H\xD6HE HST JAHR VM NAME" + std::string(29, ' ');
  s += gk_nn ? "RECHTS" : "  EAST";
  s += std::string(6, ' ');
  s += gk_nn ? "  HOCH" : " NORTH";
  s += std::string(5, ' ') + "LST" + std::string(4, ' ') + "SCHWERE SST";
  return s;
}

}  // namespace tarvo8::testing_support
