// Adjustment results against a dense least-squares solution computed here, and the three
// listing blocks against layouts written out column by column.
#include "network/adjustment_results.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"
#include "util/text.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;
using Vec = std::vector<double>;
using Mat = std::vector<Vec>;

// Inverse of a small symmetric positive matrix by Gauss-Jordan elimination with partial
// pivoting (0-based).
Mat inverse(Mat a) {
  // Turns the by-value copy of the matrix into the unit matrix and applies the same row operations
  // to inv, which starts as the unit matrix and ends as the inverse. The matrix must be regular,
  // since a zero pivot is not tested for. Example: [[2,-1],[-1,2]] becomes [[1,-0.5],[0,1.5]]
  // after the first column and gives [[2,1],[1,2]]/3 after the second.
  const std::size_t n = a.size();
  Mat inv(n, Vec(n, 0.0));
  for (std::size_t i = 0; i < n; ++i) inv[i][i] = 1.0;
  for (std::size_t c = 0; c < n; ++c) {
    std::size_t piv = c;
    for (std::size_t r = c + 1; r < n; ++r) {
      if (std::fabs(a[r][c]) > std::fabs(a[piv][c])) piv = r;
    }
    // Both matrices swap the same rows; swapping only one would return the inverse with its
    // columns permuted.
    std::swap(a[c], a[piv]);
    std::swap(inv[c], inv[piv]);
    // Copied first, because the loop sets a[c][c] itself to 1 at k = c and later columns would
    // then be divided by 1. The factor f below is copied for the same reason.
    const double d = a[c][c];
    for (std::size_t k = 0; k < n; ++k) {
      a[c][k] /= d;
      inv[c][k] /= d;
    }
    for (std::size_t r = 0; r < n; ++r) {
      if (r == c || a[r][c] == 0.0) continue;
      const double f = a[r][c];
      for (std::size_t k = 0; k < n; ++k) {
        a[r][k] -= f * a[c][k];
        inv[r][k] -= f * inv[c][k];
      }
    }
  }
  return inv;
}

std::string blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// A record (carriage control first) as the listing file shows it.
std::vector<std::string> as_file(const std::vector<std::string>& records) {
  // Carriage control "1" becomes a form feed in front of the text, "0" an empty line before it,
  // and other characters just disappear. Trailing blanks are cut, so the record "1" gives a line
  // holding only the form feed and " " gives an empty line. A record must have at least its
  // control character.
  std::vector<std::string> out;
  for (const std::string& r : records) {
    const std::string text(rtrim(std::string_view(r).substr(1)));
    if (r[0] == '1') {
      out.push_back("\f" + text);
    } else {
      if (r[0] == '0') out.emplace_back();
      out.push_back(text);
    }
  }
  return out;
}

// Columns a to b of a record (column 1 = carriage control), blank-padded.
std::string cols(const std::string& rec, int a, int b) {
  // Column a sits at index a - 1. A record that ends before column a yields blanks only, and one
  // that ends inside the range is padded, so a missing field compares as blanks instead of
  // throwing.
  std::string s = rec.size() >= static_cast<std::size_t>(a) ? rec.substr(static_cast<std::size_t>(a - 1)) : "";
  s.resize(static_cast<std::size_t>(b - a + 1), ' ');
  return s;
}

// Node k of a test network is point 10 + k with identifier 345600000 + k.
class Net {
 public:
  // Opens the listing file and sets what the adjustment step reads besides the observations. Tests
  // may change these settings any time before run().
  Net(const ScratchDir& dir, const std::string& name) : path_(dir.file(name)) {
    m->titel.CARB.assign("19/07 TESTNETZ");
    EXPECT_EQ(units.open(m->kanal.IOUT, path_, OpenStatus::Either, true), 0);
    m->ausgl.GFSUCH = 0.003;
    m->ausgl.GEWF = 1.0;
    m->label.Z6HO.assign("   NHN");
    // The presets of the point-file step.
    for (int K = 1; K <= 60; ++K) {
      // A test that still finds -99, -99 and -9999 after the run knows that the point's results
      // were not written. The 60 points cover the largest network here, whose node 15 is point 25.
      m->pts.SPII(K) = -99.0;
      m->pts.IPGA(K) = -99;
      m->pts.IPGS(K) = -9999;
      m->pts.YPTR(K) = 3500000.0;
    }
  }
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Node and point numbers never coincide, so a result filed under the node number instead of the
  // point number fails its check: node 2 must report at point 12.
  static int K(int k) { return 10 + k; }

  void node(int k, const std::string& name, bool coords = true) {
    // The highest node number is the size of the normal matrix, so nodes have to be numbered from
    // 1 without gaps.
    n_ = std::max(n_, k);
    m->nod.LUP(k) = K(k);
    m->pts.PPKZ(K(k)) = 345600000.0 + k;
    m->pts.CNAM(K(k)).assign(name);
    // The missing-value mark in YPTR is how a node without coordinates is expressed; it replaces
    // the value preset by the constructor.
    if (!coords) m->pts.YPTR(K(k)) = m->fehlw.KMISS;
  }
  // d is the observed height of b minus the height of a, p its weight and km the length. Both ends
  // are node numbers with a <= b, because the profile written later keeps the upper triangle only.
  // Lines and connections are numbered in the order they are added.
  void line(int a, int b, double p, double d, double km = 1.0) { lines_.push_back({a, b, p, d, km}); }
  void conn(int k, double g, double h) { conns_.push_back({k, g, h}); }

  // Dense weighted least squares: N = A^T P A, rhs = A^T P l, Q = N^-1, x = Q rhs.
  void solve() {
    // Each line adds the coefficients -1 at a and +1 at b, each connection point +1 at its node.
    // At least one connection point is needed: lines alone fix only height differences and leave N
    // singular.
    const auto n = static_cast<std::size_t>(n_);
    Mat N(n, Vec(n, 0.0));
    Vec rhs(n, 0.0);
    pll = 0.0;
    for (const L& l : lines_) {
      const std::size_t a = static_cast<std::size_t>(l.a - 1), b = static_cast<std::size_t>(l.b - 1);
      // On a closed line the two coefficients cancel, so it adds nothing to N or the right-hand
      // side. Its observation still counts in pll, and its residual becomes -d.
      if (a != b) {
        N[a][a] += l.p;
        N[b][b] += l.p;
        N[a][b] -= l.p;
        N[b][a] -= l.p;
        rhs[a] -= l.p * l.d;
        rhs[b] += l.p * l.d;
      }
      pll += l.p * l.d * l.d;
    }
    for (const C& c : conns_) {
      const std::size_t k = static_cast<std::size_t>(c.k - 1);
      N[k][k] += c.g;
      rhs[k] += c.g * c.h;
      pll += c.g * c.h * c.h;
    }
    Q = inverse(N);
    x.assign(n, 0.0);
    for (std::size_t i = 0; i < n; ++i) {
      for (std::size_t j = 0; j < n; ++j) x[i] += Q[i][j] * rhs[j];
    }
    // Residuals v = A x - l and [pvv].
    pvv = 0.0;
    // Emptied so that solving again does not append to the residuals of an earlier call.
    v_line.clear();
    v_conn.clear();
    for (const L& l : lines_) {
      v_line.push_back(x[static_cast<std::size_t>(l.b - 1)] - x[static_cast<std::size_t>(l.a - 1)] - l.d);
      pvv += l.p * v_line.back() * v_line.back();
    }
    for (const C& c : conns_) {
      v_conn.push_back(x[static_cast<std::size_t>(c.k - 1)] - c.h);
      pvv += c.g * v_conn.back() * v_conn.back();
    }
    // Has to come last, because write_solution also stores the pvv summed just above.
    write_solution(x, Q, rhs, pll);
  }

  // Puts the tables and the solution where the profile solver leaves them: column c of the
  // upper triangle holds its rows from the smallest first end of the lines ending at c.
  void write_solution(const Vec& xs, const Mat& q, const Vec& rhs, double pll_value) {
    // Can also be called directly with an invented solution. In that case pvv keeps its present
    // value, which is 0 unless solve() ran before.
    Model& md = *m;
    const int n = n_;
    md.zaehl.NKNOT = n;
    md.zaehl.NLIN = static_cast<int32_t>(lines_.size());
    md.zaehl.NAP = static_cast<int32_t>(conns_.size());
    for (std::size_t i = 0; i < lines_.size(); ++i) {
      // The tables count from 1, the vectors from 0. LLU1 and LLU2 take node numbers, LLP1 and
      // LLP2 the point numbers of the same ends.
      const int l = static_cast<int>(i) + 1;
      md.lin.LLU1(l) = lines_[i].a;
      md.lin.LLU2(l) = lines_[i].b;
      md.lin.LLP1(l) = K(lines_[i].a);
      md.lin.LLP2(l) = K(lines_[i].b);
      md.lin.PL(l) = lines_[i].p;
      md.lin.OEUL(l) = lines_[i].d;
      md.lin.WEGL(l) = lines_[i].km;
    }
    for (std::size_t i = 0; i < conns_.size(); ++i) {
      const int j = static_cast<int>(i) + 1;
      md.ap.LAP(j) = K(conns_[i].k);
      md.ap.GAP(j) = conns_[i].g;
      md.ap.LAU(j) = conns_[i].k;
      md.pts.HPOE(K(conns_[i].k)) = conns_[i].h;
    }
    // first[c] is the topmost stored row of column c; index 0 is unused. A column without lines
    // from above holds its diagonal only. Column n + 1 carries the solution and always starts at
    // row 1.
    std::vector<int> first(static_cast<std::size_t>(n + 2), 0);
    for (int c = 1; c <= n; ++c) first[static_cast<std::size_t>(c)] = c;
    first[static_cast<std::size_t>(n + 1)] = 1;
    for (const L& l : lines_) {
      int& f = first[static_cast<std::size_t>(l.b)];
      f = std::min(f, l.a);
    }
    md.nod.K1I(1) = 0;
    for (int c = 2; c <= n + 1; ++c) {
      // K1I(c) is an offset: row i of column c lies at K1I(c) + i. It is chosen so that the first
      // stored row follows directly on the diagonal of the column before. With first rows 1, 1, 1,
      // 2 for four nodes the offsets are 0, 1, 3, 5, and 9 for the solution column; row 2 of
      // column 4 lies at 7, right after the diagonal of column 3 at 6.
      md.nod.K1I(c) = md.nod.K1I(c - 1) + (c - 1) - (first[static_cast<std::size_t>(c)] - 1);
    }
    const int K1RS = md.nod.K1I(n + 1);
    // Clears through the last position used, K1RS + n + 1, which later takes pvv.
    for (int i = 1; i <= K1RS + n + 1; ++i) md.nm.AMA(i) = 0.0;
    for (int c = 1; c <= n; ++c) {
      for (int i = first[static_cast<std::size_t>(c)]; i <= c; ++i) {
        // Only elements inside the profile are stored. The element for the two ends of a line is
        // among them, since first[b] is never greater than a.
        md.nm.AMA(md.nod.K1I(c) + i) = q[static_cast<std::size_t>(i - 1)][static_cast<std::size_t>(c - 1)];
      }
    }
    for (int k = 1; k <= n; ++k) {
      md.nm.AMA(K1RS + k) = xs[static_cast<std::size_t>(k - 1)];
      // The right-hand side goes to PAPL; its product with the solution is the sum APL*X of the
      // third listing block.
      md.nod.PAPL(k) = rhs[static_cast<std::size_t>(k - 1)];
    }
    md.zaehl.K1RS = K1RS;
    md.zaehl.KPLL = K1RS + n + 1;
    // The square sum of the residuals follows directly after the n unknowns. With four nodes and
    // K1RS = 9 the unknowns fill 10 to 13 and pvv stands at 14.
    md.nm.AMA(md.zaehl.KPLL) = pvv;
    // run() hands this value to AGLERG separately; it is not part of the tables.
    pll = pll_value;
  }

  void run() {
    Model& md = *m;
    AGLERG(md.pts, md.lin, md.nod, md.nm, md.ap, md.zaehl, md.ausgl, md.schalt, md.hform, md.label, md.fehlw, pll,
           lst);
    // The unit is closed before the file is read back, so that the whole listing is on disk. A Net
    // is therefore good for one run.
    units.close(md.kanal.IOUT);
    file = read_lines(path_);
  }

  // Rows of listing block 1 or 2 by their running number, as records (carriage control first).
  std::map<int, std::string> rows(int block) const {
    // Picks rows by the number in their first four characters, starting at the block's title and
    // stopping at its sum line, so rows of the other block with the same numbers stay out. An
    // absent title gives an empty map, and a test's at() then throws.
    const std::string title = block == 1 ? "AUSGLEICHUNGSERGEBNIS: 1. LINIENLISTE"
                                         : "AUSGLEICHUNGSERGEBNIS: 2. KNOTEN UND ANSCHLUSSPUNKTE";
    std::map<int, std::string> out;
    std::size_t i = 0;
    while (i < file.size() && file[i] != title) ++i;
    for (; i < file.size() && file[i].find("SUMME DER TEILREDUNDANZEN") == std::string::npos; ++i) {
      const std::string& s = file[i];
      if (s.size() < 4) continue;
      const std::string head = s.substr(0, 4);
      // Drops header lines, rules and page titles: "LFDZ", "----" and "19/0" hold characters other
      // than digits and blanks, and continuation headers have four blanks here.
      if (head.find_first_not_of(" 0123456789") != std::string::npos || rtrim(head).empty()) continue;
      // The blank put in front stands for the carriage control the file no longer has, so column
      // numbers agree with those of the records.
      out[std::atoi(head.c_str())] = " " + s;
    }
    return out;
  }
  // The file line that starts with `prefix` (after the carriage control), or "".
  std::string find(const std::string& prefix) const {
    // Returns the first match only, with the same blank in front for column counting. A line
    // printed with carriage control "0" is found too, since its empty line is a separate entry.
    for (const std::string& s : file) {
      if (s.compare(0, prefix.size(), prefix) == 0) return " " + s;
    }
    return "";
  }

  // The declaration order matters: lst is built from units and from parts of *m, so both must
  // exist before it.
  std::unique_ptr<Model> m = std::make_unique<Model>();
  UnitTable units;
  Listing lst{units, m->kanal, m->seikon, m->titel};
  std::vector<std::string> file;
  Vec x, v_line, v_conn;
  Mat Q;
  double pll = 0.0, pvv = 0.0;

 private:
  struct L {
    int a, b;
    double p, d, km;
  };
  struct C {
    int k;
    double g, h;
  };
  std::string path_;
  int n_ = 0;
  std::vector<L> lines_;
  std::vector<C> conns_;
};

std::vector<std::string> page_head(int page) {
  // Four records. The title is padded to 101 columns, then 12 blanks, "SEITE:" and five digits
  // bring it to 124, the width of the rule with its control character.
  const std::string rule = " " + std::string(123, '-');
  char num[8];
  std::snprintf(num, sizeof num, "%5d", page);
  std::string title = " 19/07 TESTNETZ";
  title.resize(101, ' ');
  return {"1", rule, title + blanks(12) + "SEITE:" + num, rule};
}

void append(std::vector<std::string>& to, const std::vector<std::string>& more) {
  to.insert(to.end(), more.begin(), more.end());
}

// Six lines here and five in the second block; the paging tests count on these numbers when they
// expect header tokens.
const std::vector<std::string> kBlock1Heads = {
    " AUSGLEICHUNGSERGEBNIS: 1. LINIENLISTE",
    " -------------------------------------",
    " LFDZ          PKZ1           PKZ2     LINIEN-    GEWICHT HOEHENUNTER-                    WJ       RJ    GROBER",
    "                                       LAENGE                  SCHIED       VERB.  NORM.VERB   QVVPLL    FEHLER",
    "                                                            OHNE RED.",
    "                                         (KM)                     (M)        (MM)                           (M) ",
};
// The column label "NHN-HOEHE" holds for the label text set by the Net constructor; another Z6HO
// changes it.
const std::vector<std::string> kBlock2Heads = {
    " AUSGLEICHUNGSERGEBNIS: 2. KNOTEN UND ANSCHLUSSPUNKTE",
    " ----------------------------------------------------",
    " LFDZ            PKZ            NAME                NHN-HOEHE   MF KLAFFUNG     WJ       RJ   GEWICHT    GROBER",
    "                                                         (M)  (MM)     (MM)          QVVPLL              FEHLER",
    " " + blanks(107) + "(M)",
};

TEST(AdjustmentAccuracyClass, BoundsTestedFromTheTop) {
  struct Case {
    double mf;
    int32_t cls, code;
  };
  // Values sit on and just beside the bounds. An upper bound belongs to its step: 0.1 is still
  // class 5, 0.1000001 is class 6. Class and code do not change together: 0.003 and 0.004 share
  // code 1100 but are classes 1 and 2, while 0.015 and 0.016 share class 4 with codes 1300 and
  // 2000.
  const Case cases[] = {
      {0.0, 1, 900},      {0.0009, 1, 900},   {0.001, 1, 1000},   {0.002, 1, 1000},   {0.0021, 1, 1100},
      {0.003, 1, 1100},   {0.004, 2, 1100},   {0.005, 2, 1100},   {0.0051, 3, 1200},  {0.010, 3, 1200},
      {0.015, 4, 1300},   {0.016, 4, 2000},   {0.020, 4, 2000},   {0.025, 4, 2050},   {0.030, 4, 2100},
      {0.031, 5, 2200},   {0.060, 5, 2200},   {0.1, 5, 2300},     {0.1000001, 6, 3000}, {0.2, 6, 3000},
      // 3200 (1 m) and 3300 (5 m) stand behind the 6 m test and are never reached.
      {1.0, 6, 3000},     {3.0, 6, 3000},     {3.5, 6, 3100},     {5.0, 6, 3100},     {6.0, 6, 3100},
      {7.0, 6, 5000},     {1e6, 6, 5000},
  };
  for (const Case& c : cases) {
    // Starts at values that are no valid result, so an output left unset is noticed.
    int32_t cls = -1, code = -1;
    GSTKNP(c.mf, cls, code);
    EXPECT_EQ(cls, c.cls) << c.mf;
    EXPECT_EQ(code, c.code) << c.mf;
  }
}

// Two connection points (weight 1, heights 10 and 12.01) joined by one line (weight 1, +2.0):
// N = [[2,-1],[-1,2]], Q = [[2,1],[1,2]]/3, rhs = (8, 14.01), x = (30.01, 36.02)/3 =
// (10.003333, 12.006667). Every residual is 0.01/3 in size: VOE = +, VAP1 = +, VAP2 = -.
// [pvv] = 3 (0.01/3)^2 = 0.0001/3, f = 1, s0 = 5.7735 mm; every r = 1/3, NV = (0.01/3/0.003)*3
// = 3.33 >= 3.3, GE = -v/r = -0.010, -0.010, +0.010. MF = s0 sqrt(2/3) = 4.714 mm.
// [pll] = 4 + 100 + 144.2401 = 248.2401, [apl x] = [pll] - [pvv] = 248.2400667.
class AdjustmentTwoConnectionPoints : public ::testing::Test {
 protected:
  // Solves the network but does not run it, so that each test can decide on the settings first.
  AdjustmentTwoConnectionPoints() {
    net.node(1, "ANFANG");
    net.node(2, "ENDE");
    net.line(1, 2, 1.0, 2.0, 1.0);
    net.conn(1, 1.0, 10.0);
    net.conn(2, 1.0, 12.01);
    net.solve();
  }
  // Declared before net, whose constructor opens a file in this directory. Destruction goes the
  // other way round, so the net is gone before the directory.
  ScratchDir dir;
  Net net{dir, "list.txt"};
};

TEST_F(AdjustmentTwoConnectionPoints, ResultsOfTheObservations) {
  net.run();
  const Model& m = *net.m;
  EXPECT_NEAR(m.lin.VOE(1), 0.01 / 3, 1e-12);
  EXPECT_NEAR(m.ap.VAP(1), 0.01 / 3, 1e-12);
  EXPECT_NEAR(m.ap.VAP(2), -0.01 / 3, 1e-12);
  EXPECT_EQ(m.ausgl.NFG, 1);
  // Three observations with r = 1/3 each, which equals the one degree of freedom.
  EXPECT_NEAR(m.ausgl.SUMRJ, 1.0, 1e-12);
  const double s0 = std::sqrt(0.0001 / 3);
  for (int k = 1; k <= 2; ++k) {
    EXPECT_NEAR(m.pts.SPII(Net::K(k)), s0 * std::sqrt(2.0 / 3), 1e-12);
    // Connection points get a mean error but no accuracy class; both class fields become 0 instead
    // of keeping their presets.
    EXPECT_EQ(m.pts.IPGA(Net::K(k)), 0);
    EXPECT_EQ(m.pts.IPGS(Net::K(k)), 0);
  }
  EXPECT_EQ(m.pts.SPII(Net::K(3)), -99.0);  // not a node
}

TEST_F(AdjustmentTwoConnectionPoints, WholeListing) {
  net.run();
  // The expected listing is written as records, one string piece per printed field, and converted
  // by as_file at the end. That compares every line of the file, including page breaks and empty
  // lines.
  std::vector<std::string> want = page_head(1);
  append(want, kBlock1Heads);
  append(want, {
                   " ",
                   //  l   PKZ1 (to col 19)   PKZ2 (20-34)       km          PL        OEUL        VOE mm
                   " " "   1" "     345600001" "      345600002" "       1.00" "     1.00000" "     2.00000"
                   "        3.33" "       3.33" "     0.33" "   -0.010",
                   " " + blanks(58) + "SUMME DER TEILREDUNDANZEN RJ =" + "        0.33",
                   " ",
               });
  append(want, kBlock2Heads);
  const std::string name1 = "ANFANG" + blanks(24), name2 = "ENDE" + blanks(26);
  // Both rows reach the limit of 3.3 and so end with an estimate. The residual of 0.01/3 m prints
  // as 3.3 mm with its sign, the normalised one without, and the estimate has the opposite sign of
  // the residual.
  append(want, {
                   " " "   1" " " "     345600001" "  " + name1 + "  10.003 " "  4.7" " " "KL=" "  3.3" " "
                   "   3.3" " " "    0.33" " " "  1.00000" "    -0.010",
                   " " "   2" " " "     345600002" "  " + name2 + "  12.007 " "  4.7" " " "KL=" " -3.3" " "
                   "   3.3" " " "    0.33" " " "  1.00000" "     0.010",
                   "0" + blanks(48) + "SUMME DER TEILREDUNDANZEN RJ =" + "        1.00",
               });
  append(want, page_head(2));
  // The line contributes 0.33 and the two connection points 0.67 to the redundancy, together 1.00
  // = 3 observations - 2 unknowns. The difference 248.240100 - 248.240067 agrees with the
  // separately printed sum PVV of 0.000033.
  append(want, {
                   " ",
                   " AUSGLEICHUNGSERGEBNIS: 3. STATISTISCHE ANGABEN",
                   " ----------------------------------------------",
                   " ",
                   " REDUNDANZ (HOEHENUNTERSCHIEDE)" + blanks(17) + "    0.33" + blanks(10) +
                       "S0 (HOEHENUNTERSCHIEDE)" + "    5.77" + " MM PRO" + "  1.0" + " KM",
                   " REDUNDANZ (ANSCHLUSSHOEHEN)" + blanks(20) + "    0.67",
                   " ",
                   " ANZAHL DER BEOBACHTUNGEN",
                   "      1. HOEHENUNTERSCHIEDE                    +    1",
                   "      2. ANSCHLUSSHOEHEN                       +    2",
                   " ANZAHL DER UNBEKANNTEN                        -    2",
                   "                                               -------",
                   " ANZAHL DER UEBERBESTIMMUNGEN          " "             1" "    PROBE",
                   "                                       " + blanks(14) + "    PROBE",
                   " REDUNDANZ (GESAMT)                    " "             1.00" " PROBE" "    " "S0 (GESAMT)" +
                       blanks(12) + "    5.77",
                   " ",
                   " ",
                   " SUMME PLL                  " "               248.240100",
                   " SUMME APL*X                " "               248.240067",
                   "                            " + std::string(25, '-'),
                   "0DIFFERENZ DER BEIDEN VORANGEHENDEN WERTE " "   0.000033" "    PROBE",
                   "                                          " + blanks(11) + "    PROBE",
                   " SUMME PVV                                " "   0.000033" "    PROBE",
                   "0" + std::string(110, '-'),
               });
  EXPECT_EQ(net.file, as_file(want));
}

TEST_F(AdjustmentTwoConnectionPoints, HeaderTextsFollowSwitchesAndLabels) {
  struct Case {
    int lop3, lop45;
    const char* z6ho;
    int fmth_w, fmth_d;
    const char* red;
    const char* label;
    const char* h1;
  };
  // LOP(3) picks the reduction text: 0 gives "OHNE RED.", 1 and 2 give "REDUZIERT". The height
  // label follows Z6HO. LOP(45) does not affect it: the first and last cases differ in nothing
  // else and expect the same texts. A height of width 8 is followed by a blank, so it takes the
  // same nine columns as one of width 9.
  const Case cases[] = {
      {0, 1, "   NHN", 8, 3, "OHNE RED.", "  NHN-HOEHE", "  10.003 "},
      {1, 0, "    NN", 9, 4, "OHNE RED.", "   NN-HOEHE", "  10.0033"},
      {1, 1, "   NHN", 8, 3, "REDUZIERT", "  NHN-HOEHE", "  10.003 "},
      {2, 3, "   NHN", 9, 4, "REDUZIERT", "  NHN-HOEHE", "  10.0033"},
      {0, 0, "   NHN", 8, 3, "OHNE RED.", "  NHN-HOEHE", "  10.003 "},
  };
  int i = 0;
  for (const Case& c : cases) {
    Net n(dir, "list" + std::to_string(++i) + ".txt");
    n.node(1, "ANFANG");
    n.node(2, "ENDE");
    n.line(1, 2, 1.0, 2.0, 1.0);
    n.conn(1, 1.0, 10.0);
    n.conn(2, 1.0, 12.01);
    n.solve();
    n.m->schalt.LOP(3) = c.lop3;
    n.m->schalt.LOP(45) = c.lop45;
    n.m->label.Z6HO.assign(c.z6ho);
    n.m->hform.FMTH_W = c.fmth_w;
    n.m->hform.FMTH_D = c.fmth_d;
    n.run();
    ASSERT_GT(n.file.size(), 12u);
    // Entries 0 to 3 are the page head and 4 to 9 the header lines of block 1, so entry 8 is the
    // fifth header line. The assertion above keeps the index in range.
    EXPECT_EQ(n.file[8], blanks(45) + "              " + c.red) << i;
    // Block 1 starts almost alike, but has fewer blanks before "PKZ1", so this prefix fits only
    // the header of block 2.
    const std::string head3 = n.find("LFDZ            PKZ");
    EXPECT_EQ(cols(head3, 51, 61), c.label) << i;
    EXPECT_EQ(cols(n.rows(2).at(1), 53, 61), c.h1) << i;
  }
}

// Four nodes, six lines (one of them closed), two connection points: f = 4. Column 4 of the
// profile stores rows 2 to 4 only, so a wrong position of Q(a,b) shows in the sums.
TEST(AdjustmentStatistics, IdentitiesOfTheAdjustment) {
  ScratchDir dir;
  Net net(dir, "list.txt");
  for (int k = 1; k <= 4; ++k) net.node(k, "P" + std::to_string(k));
  net.line(1, 2, 0.8, 1.2034, 1.25);
  net.line(2, 3, 0.5, -0.4521, 2.0);
  net.line(3, 4, 1.25, 2.7512, 0.8);
  net.line(2, 4, 0.4, 2.3040, 2.5);
  net.line(1, 3, 0.3, 0.7460, 3.3);
  // Both ends are node 3. The line cannot influence any height, which makes its residual the
  // negative observation.
  net.line(3, 3, 2.0, 0.0031, 0.5);
  net.conn(1, 10.0, 100.0);
  net.conn(4, 2.0, 103.4500);
  net.solve();
  net.run();
  const Model& m = *net.m;
  // Guards the premise of the test: the first stored element of column 4, row 2, follows directly
  // on the diagonal of column 3. In numbers, 5 + 2 = 3 + 3 + 1.
  ASSERT_EQ(m.nod.K1I(4) + 2, m.nod.K1I(3) + 3 + 1);  // column 4 begins at row 2

  for (int l = 1; l <= 6; ++l) EXPECT_NEAR(m.lin.VOE(l), net.v_line[static_cast<std::size_t>(l - 1)], 1e-12) << l;
  EXPECT_NEAR(m.lin.VOE(6), -0.0031, 1e-15);
  EXPECT_NEAR(m.ap.VAP(1), net.v_conn[0], 1e-12);
  EXPECT_NEAR(m.ap.VAP(2), net.v_conn[1], 1e-12);
  EXPECT_EQ(m.ausgl.NFG, 4);
  // The partial redundancies of all observations sum to the degrees of freedom.
  EXPECT_NEAR(m.ausgl.SUMRJ, 4.0, 1e-9);

  const double s0 = std::sqrt(net.pvv / 4);
  for (int k = 1; k <= 4; ++k) {
    const double mf = s0 * std::sqrt(net.Q[static_cast<std::size_t>(k - 1)][static_cast<std::size_t>(k - 1)]);
    EXPECT_NEAR(m.pts.SPII(Net::K(k)), mf, 1e-12) << k;
  }
  // Nodes 2 and 3 are free, so they must carry the class that GSTKNP gives for their own mean
  // error; the connection points 1 and 4 are checked for 0 below.
  for (int k : {2, 3}) {
    int32_t cls = 0, code = 0;
    GSTKNP(m.pts.SPII(Net::K(k)), cls, code);
    EXPECT_EQ(m.pts.IPGA(Net::K(k)), cls);
    EXPECT_EQ(m.pts.IPGS(Net::K(k)), code);
    EXPECT_GT(cls, 0);
  }
  for (int k : {1, 4}) {
    EXPECT_EQ(m.pts.IPGA(Net::K(k)), 0);
    EXPECT_EQ(m.pts.IPGS(Net::K(k)), 0);
  }
  EXPECT_EQ(m.pts.SPII(Net::K(5)), -99.0);

  // The listing's check values: [pll] - [apl x] = [pvv], and s0 from the residuals.
  const std::string diff = net.find("DIFFERENZ DER BEIDEN");
  const std::string spvv = net.find("SUMME PVV");
  const std::string total = net.find("REDUNDANZ (GESAMT)");
  ASSERT_FALSE(diff.empty());
  ASSERT_FALSE(spvv.empty());
  ASSERT_FALSE(total.empty());
  // Without this the next comparisons could pass on a printed zero, since their tolerance is 1e-6.
  ASSERT_GT(net.pvv, 1e-5);
  EXPECT_NEAR(std::atof(cols(diff, 43, 53).c_str()), net.pvv, 1e-6);
  EXPECT_NEAR(std::atof(cols(spvv, 43, 53).c_str()), net.pvv, 1e-6);
  EXPECT_NEAR(std::atof(cols(total, 40, 56).c_str()), 4.0, 0.005);
  EXPECT_NEAR(std::atof(cols(total, 90, 97).c_str()), s0 * 1000, 0.005);
  // The closed line is fully controlled: r = 1.
  EXPECT_EQ(cols(net.rows(1).at(6), 93, 101), "     1.00");
  // Free nodes' rows end after MF.
  EXPECT_EQ(rtrim(net.rows(2).at(2)).size(), 66u);
  EXPECT_EQ(cols(net.rows(2).at(4), 68, 70), "KL=");
}

TEST(AdjustmentStatistics, NoRedundancyPrintsAsterisksAndClassesNothing) {
  // One connection point and a line to a free node: N = [[2,-1],[-1,1]], Q = [[1,1],[1,2]],
  // x = (10, 12) exactly, every residual 0, f = 0, every r = 0.
  ScratchDir dir;
  Net net(dir, "list.txt");
  net.node(1, "ANFANG");
  net.node(2, "FREI");
  net.line(1, 2, 1.0, 2.0, 1.0);
  net.conn(1, 1.0, 10.0);
  net.solve();
  net.run();
  const Model& m = *net.m;
  EXPECT_EQ(m.ausgl.NFG, 0);
  // With f = 0 there is no s0, hence no mean error: the presets stay. The class fields of the free
  // node keep theirs too, but the connection point is still set to 0.
  EXPECT_EQ(m.pts.SPII(Net::K(1)), -99.0);
  EXPECT_EQ(m.pts.SPII(Net::K(2)), -99.0);
  EXPECT_EQ(m.pts.IPGA(Net::K(1)), 0);
  EXPECT_EQ(m.pts.IPGS(Net::K(1)), 0);
  EXPECT_EQ(m.pts.IPGA(Net::K(2)), -99);
  EXPECT_EQ(m.pts.IPGS(Net::K(2)), -9999);
  for (const std::string& s : net.file) {
    // Lowered first, because formatted output may spell these words in either case. A division by
    // the zero redundancy or zero degrees of freedom would surface here.
    std::string low = s;
    for (char& c : low) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_EQ(low.find("nan"), std::string::npos) << s;
    EXPECT_EQ(low.find("inf"), std::string::npos) << s;
  }
  const auto b1 = net.rows(1);
  EXPECT_EQ(b1.at(1), " " "   1" "     345600001" "      345600002" "       1.00" "     1.00000" "     2.00000"
                      "        0.00" "       0.00" "     0.00");
  const auto b2 = net.rows(2);
  EXPECT_EQ(b2.at(1), " " "   1" " " "     345600001" "  " "ANFANG" + blanks(24) + "  10.000 " "*****" " " "KL=" "  0.0"
                      " " "   0.0" " " "    0.00" " " "  1.00000");
  // The mean error is shown as asterisks where it is undefined, and the row still has its full
  // length of 66.
  EXPECT_EQ(b2.at(2), " " "   2" " " "     345600002" "  " "FREI" + blanks(26) + "  12.000 " "*****");
  EXPECT_EQ(net.find("REDUNDANZ (HOEHENUNTERSCHIEDE)"), " REDUNDANZ (HOEHENUNTERSCHIEDE)" + blanks(17) + "    0.00" +
                                                            blanks(10) + "S0 (HOEHENUNTERSCHIEDE)" + "    0.00" +
                                                            " MM PRO" + "  1.0" + " KM");
  EXPECT_EQ(net.find("ANZAHL DER UEBERBESTIMMUNGEN"),
            " ANZAHL DER UEBERBESTIMMUNGEN          " "             0" "    PROBE");
  EXPECT_EQ(net.find("REDUNDANZ (GESAMT)"), " REDUNDANZ (GESAMT)                    " "             0.00" " PROBE"
                                            "    " "S0 (GESAMT)" + blanks(12) + "********");
}

TEST(AdjustmentStatistics, NegativeDegreesOfFreedomAndTinyNegativeDiagonal) {
  ScratchDir dir;
  {
    // Three unknowns, two observations (a state no solved network reaches): f = -1, s0 undefined.
    Net net(dir, "under.txt");
    for (int k = 1; k <= 3; ++k) net.node(k, "P" + std::to_string(k));
    net.line(1, 2, 1.0, 2.0);
    net.conn(1, 1.0, 10.0);
    // Written directly, because solve() cannot handle this network: node 3 has no observation, its
    // row of N is zero and the inversion would divide by 0. The first two nodes carry the exact
    // solution, with pll = 1*4 + 1*100 = 104.
    net.write_solution({10.0, 12.0, 7.0}, {{1, 1, 0}, {1, 2, 0}, {0, 0, 0.5}}, {8.0, 2.0, 0.0}, 104.0);
    net.run();
    const Model& m = *net.m;
    EXPECT_EQ(m.ausgl.NFG, -1);
    EXPECT_EQ(m.pts.SPII(Net::K(3)), -99.0);
    EXPECT_EQ(m.pts.IPGA(Net::K(3)), -99);
    EXPECT_EQ(m.pts.IPGS(Net::K(3)), -9999);
    EXPECT_EQ(cols(net.rows(2).at(3), 62, 66), "*****");
    EXPECT_EQ(cols(net.find("ANZAHL DER UEBERBESTIMMUNGEN"), 40, 53), "            -1");
    EXPECT_EQ(cols(net.find("REDUNDANZ (GESAMT)"), 90, 97), "********");
  }
  {
    // Rounding left Q(2,2) of a free node a hair below 0: its mean error is 0, class 1 / 900.
    Net net(dir, "tiny.txt");
    net.node(1, "A");
    net.node(2, "B");
    net.node(3, "C");
    net.line(1, 2, 1.0, 2.0);
    net.line(2, 3, 1.0, 1.0);
    net.conn(1, 1.0, 10.0);
    net.conn(3, 1.0, 13.01);
    net.solve();
    Mat q = net.Q;
    // The square root of this value would be NaN. There are four observations for three unknowns,
    // so s0 is defined and the node is classed from a mean error of 0.
    q[1][1] = -1e-18;
    // Replaces the tables that solve() wrote. Its pvv is kept and stored again, which s0 depends
    // on.
    net.write_solution(net.x, q, {0, 0, 0}, net.pll);
    net.run();
    const Model& m = *net.m;
    EXPECT_EQ(m.pts.SPII(Net::K(2)), 0.0);
    EXPECT_EQ(m.pts.IPGA(Net::K(2)), 1);
    EXPECT_EQ(m.pts.IPGS(Net::K(2)), 900);
    EXPECT_EQ(cols(net.rows(2).at(2), 62, 66), "  0.0");
  }
}

TEST(AdjustmentListing, GrossErrorEstimateFromTheSinglePrecisionLimit) {
  // Closed lines on one node with weight 1 and GFSUCH = 1: r = 1 and NV = |OEUL| exactly;
  // GE = -VOE / r = OEUL.
  ScratchDir dir;
  Net net(dir, "list.txt");
  net.node(1, "A");
  // The single-precision value of 3.3 is about 3.29999995. The first entry lies below it and gets
  // no estimate; the second lies above it although it is less than 3.3 in double precision, and
  // gets one.
  const double d[] = {3.2999999, 3.29999996, 3.3, -4.0, static_cast<double>(3.3f)};
  for (double v : d) net.line(1, 1, 1.0, v);
  net.conn(1, 1.0, 50.0);
  net.solve();
  net.m->ausgl.GFSUCH = 1.0;
  net.run();
  const auto b1 = net.rows(1);
  EXPECT_EQ(rtrim(b1.at(1)).size(), 101u);  // no estimate: the row ends after r
  // The printed 3.30 is rounded from a value below the limit, so the listing alone does not show
  // why the estimate is absent.
  EXPECT_EQ(cols(b1.at(1), 82, 101), "       3.30     1.00");
  EXPECT_EQ(cols(b1.at(2), 102, 110), "    3.300");
  EXPECT_EQ(cols(b1.at(3), 102, 110), "    3.300");
  // The residual is +4 m, printed as 4000.00 mm; the estimate turns the sign back to -4.000 m.
  EXPECT_EQ(cols(b1.at(4), 70, 110), "     4000.00       4.00     1.00   -4.000");
  EXPECT_EQ(cols(b1.at(5), 102, 110), "    3.300");  // exactly at the limit

  // Connection points with weight 1: r = 1 - Q, NV = |VAP| / r. A redundancy below 1e-10
  // counts as 0, and then so does NV.
  struct Case {
    double vap, q, sum_r;
    const char* r_nv;  // columns 77 to 91
    const char* ge;
  };
  // With r = 0.5 the residual is doubled: 1.64999995 gives 3.2999999, below the limit, and
  // 1.64999998 gives 3.29999996, above it. In the last two cases r = 5e-11 counts as 0 and
  // suppresses the estimate, while r = 2e-10 counts, giving 1e-9 / 2e-10 = 5 even though r prints
  // as 0.00.
  const Case cases[] = {
      {1.64999995, 0.5, 0.5, "   3.3     0.50", "          "},
      {1.64999998, 0.5, 0.5, "   3.3     0.50", "    -3.300"},
      {static_cast<double>(3.3f) / 2, 0.5, 0.5, "   3.3     0.50", "    -3.300"},  // at the limit
      {-1.7, 0.5, 0.5, "   3.4     0.50", "     3.400"},
      {0.001, 1.0 - 5e-11, 0.0, "   0.0     0.00", "          "},
      {1e-9, 1.0 - 2e-10, 2e-10, "   5.0     0.00", "    -5.000"},
  };
  int i = 0;
  for (const Case& c : cases) {
    Net n(dir, "ap" + std::to_string(++i) + ".txt");
    n.node(1, "A");
    // The given height is 0, so the unknown written below is itself the residual VAP.
    n.conn(1, 1.0, 0.0);
    n.m->ausgl.GFSUCH = 1.0;
    n.write_solution({c.vap}, {{c.q}}, {0.0}, 0.0);
    n.run();
    const std::string row = n.rows(2).at(1);
    EXPECT_EQ(cols(row, 77, 91), c.r_nv) << i;
    EXPECT_EQ(cols(row, 102, 111), c.ge) << i;
    EXPECT_NEAR(n.m->ausgl.SUMRJ, c.sum_r, 1e-15) << i;
  }

  // A line whose redundancy is rounding noise below 0: r = 1 - (1 + 1 - 2 (0.5 - 5e-14)) < 0 counts
  // as 0 (no "-0.00"), and so do the two connection points' r = 1 - 1.
  Net n(dir, "line.txt");
  n.node(1, "A");
  n.node(2, "B");
  n.line(1, 2, 1.0, 0.999);
  n.conn(1, 1.0, 0.0);
  n.conn(2, 1.0, 1.0);
  // The residual is 1.0 - 0.0 - 0.999 = 0.001 m, printed as 1.00 mm. The normalised residual is
  // still 0.00, because a redundancy counted as 0 is not used as a divisor.
  n.write_solution({0.0, 1.0}, {{1.0, 0.5 - 5e-14}, {0.5 - 5e-14, 1.0}}, {0.0, 0.0}, 0.0);
  n.run();
  EXPECT_EQ(rtrim(n.rows(1).at(1)).substr(69), "        1.00       0.00     0.00");
  EXPECT_EQ(n.m->ausgl.SUMRJ, 0.0);
}

TEST(AdjustmentListing, WeightFormats) {
  // A chain of seven connection points; the lines and connection weights cover every format.
  ScratchDir dir;
  Net net(dir, "list.txt");
  // Line weights from 0.00001 to 1000, both included, print with five decimals. A smaller one gets
  // nine decimals and a larger one a single decimal, in the same 12 columns.
  const double pl[] = {5.0, 0.000005, 2000.0, 1000.0, 0.00001, 0.00002};
  const char* pl_text[] = {"     5.00000", " 0.000005000", "      2000.0", "  1000.00000", "     0.00001",
                           "     0.00002"};
  // Connection weights change format at other bounds: five decimals from 0.001 to 10, both
  // included, seven below and three above, in 10 columns.
  const double gap[] = {1e-7, 0.0009, 0.001, 1.0, 10.0, 10.5, 1e4};
  const char* gap_text[] = {" 0.0000001", " 0.0009000", "   0.00100", "   1.00000", "  10.00000", "    10.500",
                            " 10000.000"};
  for (int k = 1; k <= 7; ++k) {
    net.node(k, "P" + std::to_string(k));
    // Heights rise by 1 per node, just as the lines observe, so the network has no contradictions
    // and only the weights matter.
    net.conn(k, gap[k - 1], 100.0 + k);
  }
  for (int l = 1; l <= 6; ++l) net.line(l, l + 1, pl[l - 1], 1.0);
  net.solve();
  net.run();
  const auto b1 = net.rows(1);
  const auto b2 = net.rows(2);
  for (int l = 1; l <= 6; ++l) EXPECT_EQ(cols(b1.at(l), 46, 57), pl_text[l - 1]) << l;
  for (int k = 1; k <= 7; ++k) EXPECT_EQ(cols(b2.at(k), 92, 101), gap_text[k - 1]) << k;
}

TEST(AdjustmentListing, NodesWithoutCoordinates) {
  ScratchDir dir;
  Net net(dir, "list.txt");
  net.node(1, "OHNE LAGE", false);
  net.node(2, "AUCH OHNE", false);
  net.node(3, "MIT LAGE");
  net.line(1, 2, 1.0, 1.0);
  net.line(2, 3, 1.0, 1.0);
  net.line(1, 3, 1.0, 2.0);
  // The observations agree exactly with heights 10, 11 and 12, so no row carries an estimate and
  // the end of each row depends on the coordinate marker alone.
  net.conn(1, 1e4, 10.0);
  net.conn(3, 1e4, 12.0);
  net.solve();
  net.run();
  const auto b2 = net.rows(2);
  EXPECT_EQ(cols(b2.at(1), 1, 22), "    1 **   345600001  ");
  // A connection point without coordinates is marked twice: by asterisks before its identifier and
  // by this text behind the estimate column.
  EXPECT_EQ(cols(b2.at(1), 112, 132), " ** KEINE KOORD. **  ");
  // A new point without coordinates: the marker only, the row ends after MF.
  EXPECT_EQ(b2.at(2).substr(0, 61), " " "   2" " " "**" "   345600002" "  " "AUCH OHNE" + blanks(21) + "  11.000 ");
  EXPECT_EQ(rtrim(b2.at(2)).size(), 66u);
  EXPECT_EQ(cols(b2.at(3), 1, 22), "    3      345600003  ");
  EXPECT_EQ(rtrim(b2.at(3)).size(), 101u);  // weight last, no estimate, no marker
}

// Thirteen lines between two connection points: groups of 5, 5 and 3. The third group asks
// for 4 lines; with 25-line pages 4 are left after two groups, with 24 only 3.
TEST(AdjustmentListing, GroupsOfFiveNeverSplit) {
  ScratchDir dir;
  for (int lpage : {24, 25}) {
    Net net(dir, "list" + std::to_string(lpage) + ".txt");
    net.node(1, "A");
    net.node(2, "B");
    // The differences cycle through 1.001, 1.002 and 1.000; only the number of lines matters for
    // the paging.
    for (int l = 1; l <= 13; ++l) net.line(1, 2, 1.0, 1.0 + 0.001 * (l % 3));
    net.conn(1, 1.0, 10.0);
    net.conn(2, 1.0, 11.0);
    net.solve();
    // The counts fit if the page head takes three lines: 3 + 6 header lines + 2 groups of 6 make
    // 21, leaving 3 or 4. The third group needs its blank line and three rows.
    net.m->seikon.LPAGE = lpage;
    net.run();
    // Block 1 in tokens: P page head, H header lines, B blank, R rows, S the sum line.
    std::vector<std::string> got;
    const auto heads = as_file(kBlock1Heads);
    for (std::size_t i = 0; i < net.file.size(); ++i) {
      const std::string& s = net.file[i];
      if (s == "\f") {
        got.push_back("P");
        // Skips the rule, title and second rule of the page head; the loop's own step then moves
        // to the line after them.
        i += 3;
      } else if (std::find(heads.begin(), heads.end(), s) != heads.end()) {
        got.push_back("H");
      } else if (s.empty()) {
        got.push_back("B");
      } else if (s.find("SUMME DER TEILREDUNDANZEN") != std::string::npos) {
        got.push_back("S");
        break;
      } else {
        got.push_back("R" + std::to_string(std::atoi(s.substr(0, 4).c_str())));
      }
    }
    std::vector<std::string> want = {"P", "H", "H", "H", "H", "H", "H", "B", "R1", "R2", "R3", "R4", "R5",
                                     "B", "R6", "R7", "R8", "R9", "R10"};
    // The header lines are repeated on the new page. The sum line gets no page of its own: with 25
    // lines it follows row 13 directly although the page is full.
    if (lpage == 24) append(want, {"P", "H", "H", "H", "H", "H", "H"});
    append(want, {"B", "R11", "R12", "R13", "S"});
    EXPECT_EQ(got, want) << lpage;
  }
}

// Fifteen nodes in a chain from one connection point, 20-line pages. Block 1: groups 5, 5, 4,
// the second on a new page, the third fills page 2 exactly (5 lines left). Block 2 starts a new
// page (0 left); 12 rows fill it, rows 13 to 15 follow under the repeated header lines.
TEST(AdjustmentListing, BlockTwoRepeatsItsHeaderOnNewPages) {
  ScratchDir dir;
  Net net(dir, "list.txt");
  for (int k = 1; k <= 15; ++k) net.node(k, "P" + std::to_string(k));
  for (int l = 1; l <= 14; ++l) net.line(l, l + 1, 1.0, 0.5);
  net.conn(1, 1.0, 10.0);
  net.solve();
  net.m->seikon.LPAGE = 20;
  net.run();
  const auto h1 = as_file(kBlock1Heads);
  const auto h2 = as_file(kBlock2Heads);
  std::vector<std::string> got;
  int block = 1;
  for (std::size_t i = 0; i < net.file.size(); ++i) {
    const std::string& s = net.file[i];
    // Header lines are recognised against the block being read, which changes when a sum line is
    // met.
    const auto& heads = block == 1 ? h1 : h2;
    if (s == "\f") {
      got.push_back("P");
      i += 3;
    } else if (std::find(heads.begin(), heads.end(), s) != heads.end()) {
      got.push_back("H");
    } else if (s.empty()) {
      got.push_back("B");
    } else if (s.find("SUMME DER TEILREDUNDANZEN") != std::string::npos) {
      got.push_back("S");
      // The first sum line ends block 1, the second ends block 2 and the scan.
      if (++block == 3) break;
    } else if (s == rtrim(kBlock2Heads[0].substr(1))) {
      block = 2;
      got.push_back("H");
    } else {
      got.push_back("R" + std::to_string(std::atoi(s.substr(0, 4).c_str())));
    }
  }
  std::vector<std::string> want;
  auto head = [&want](int n) {
    want.push_back("P");
    for (int i = 0; i < n; ++i) want.push_back("H");
  };
  auto rows = [&want](int a, int b) {
    for (int r = a; r <= b; ++r) want.push_back("R" + std::to_string(r));
  };
  head(6);
  want.push_back("B");
  rows(1, 5);
  head(6);
  want.push_back("B");
  rows(6, 10);
  want.push_back("B");
  rows(11, 14);
  // The sum line and the empty line after it stay on the full second page; only the header of
  // block 2 moves to the next one.
  append(want, {"S", "B"});
  head(5);
  rows(1, 12);
  head(5);
  rows(13, 15);
  // Block 2 has no groups, hence no empty lines between its rows. The single one here comes from
  // the carriage control "0" of its sum line.
  append(want, {"B", "S"});
  EXPECT_EQ(got, want);
  // Block 3 starts on a page of its own.
  const auto it = std::find(net.file.begin(), net.file.end(), "AUSGLEICHUNGSERGEBNIS: 3. STATISTISCHE ANGABEN");
  ASSERT_NE(it, net.file.end());
  // Going back from the title: an empty line, a rule, the page title, a rule, and then the form
  // feed.
  EXPECT_EQ(*(it - 5), "\f");
  // Two pages for each of the first two blocks and one for the third.
  EXPECT_EQ(net.m->seikon.NSEITE, 5);
}

}  // namespace
}  // namespace tarvo8
