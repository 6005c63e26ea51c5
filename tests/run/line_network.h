// Generated leveling networks for whole runs of the line list: junction points joined by lines
// of several sections through intermediate points, spur sections hung on some intermediate
// points, and connection points with a height; plus the dense weighted least-squares solution
// over all points of such a network.
#pragma once

#include <cmath>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "run/run_fixture.h"
#include "run/run_sequence.h"

#ifdef TARVO8_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace tarvo8::testing_support {

struct NetSection {
  int from = 0, to = 0;  // point numbers in district 1
  long long dh = 0;      // 0.01 mm
  int dist = 0;          // 0.01 km
  int ws = 0;            // 0.1 mm
};

struct NetPoint {
  int number = 0;
  double truth = 0.0;  // m
  bool connection = false;
  int ap = 3;          // weight 10^ap
  double given = 0.0;  // m, the file height of a connection point
};

struct LineNetwork {
  std::vector<NetPoint> points;
  std::vector<NetSection> sections;
  int north_step = 53;  // northing per point number, m (from 5000000)

  // Junctions 1..nodes, lines between them as listed; each line 1..4 sections, about one
  // intermediate point in three carries a spur section. Connection points as listed.
  static LineNetwork make(unsigned seed, int nodes, const std::vector<std::pair<int, int>>& lines,
                          const std::vector<int>& connections, double blunder_m = 0.0) {
    LineNetwork net;
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> height(80.0, 120.0);
    std::uniform_int_distribution<int> nsec(1, 4);
    std::uniform_int_distribution<int> dist(30, 150);
    std::normal_distribution<double> noise(0.0, 0.002);
    std::uniform_int_distribution<int> ws(-30, 30);
    for (int k = 1; k <= nodes; ++k) net.points.push_back({k, height(rng)});
    for (int c : connections) {
      NetPoint& p = net.points[static_cast<std::size_t>(c - 1)];
      p.connection = true;
      p.given = std::round(p.truth * 1000.0) / 1000.0;
    }
    int next = 100;
    auto section = [&](int a, int b) {
      const double d = net.truth(b) - net.truth(a) + noise(rng);
      net.sections.push_back({a, b, std::llround(d * 1e5), dist(rng), ws(rng)});
    };
    for (const auto& [a, b] : lines) {
      const int n = nsec(rng);
      int prev = a;
      for (int i = 1; i < n; ++i) {
        const int mid = next++;
        net.points.push_back({mid, height(rng)});
        section(prev, mid);
        if (rng() % 3 == 0) {
          const int dead = next++;
          net.points.push_back({dead, height(rng)});
          section(mid, dead);
        }
        prev = mid;
      }
      section(prev, b);
    }
    if (blunder_m != 0.0) net.sections[0].dh += std::llround(blunder_m * 1e5);
    return net;
  }

  // Points named by a single section.
  int dead_ends() const {
    std::map<int, int> degree;
    for (const auto& s : sections) {
      ++degree[s.from];
      ++degree[s.to];
    }
    int n = 0;
    for (const auto& [num, d] : degree) n += d == 1 ? 1 : 0;
    return n;
  }

  double truth(int number) const {
    for (const auto& p : points) {
      if (p.number == number) return p.truth;
    }
    return 0.0;
  }

  // Writes the sections and the primary point file into the fixture.
  void apply(RunFixture& f) const {
    f.section_records.clear();
    for (const auto& s : sections) f.section_records.push_back(section_record(1, s.from, 1, s.to, s.dh, s.dist, s.ws));
    f.section_records.push_back(end_record());
    f.points.clear();
    for (const auto& p : points) {
      PRec r;
      r.id = "    1" + right(p.number, 5);
      r.name = "PUNKT " + std::to_string(p.number);
      r.E = right(3500000 + 37 * p.number, 9) + ".00";
      r.N = right(5000000 + north_step * p.number, 7) + ".000";
      r.G = right(981000 + 7 * p.number, 6) + ".000";
      if (p.connection) {
        r.AP = right(p.ap, 2);
        char h[16];
        std::snprintf(h, sizeof h, "%9.3f", p.given);
        r.H = h;
      } else {
        r.new_point();
      }
      f.points.push_back(r);
    }
  }

#ifdef TARVO8_HAVE_EIGEN
  // Every point an unknown, every section an observation of weight 1/length, every
  // connection height an observation of weight 10^AP; ok[i], when given, is added to the
  // measured difference of section i. Heights by point number.
  std::map<int, double> dense_solution(const std::vector<double>& ok = {}) const {
    std::map<int, int> index;
    for (const auto& p : points) index.emplace(p.number, static_cast<int>(index.size()));
    const int n = static_cast<int>(index.size());
    Eigen::MatrixXd N = Eigen::MatrixXd::Zero(n, n);
    Eigen::VectorXd b = Eigen::VectorXd::Zero(n);
    for (std::size_t j = 0; j < sections.size(); ++j) {
      const NetSection& s = sections[j];
      const int i = index.at(s.from);
      const int k = index.at(s.to);
      const double p = 1.0 / (s.dist / 100.0);
      const double l = static_cast<double>(s.dh) / 1e5 + (ok.empty() ? 0.0 : ok[j]);
      N(i, i) += p;
      N(k, k) += p;
      N(i, k) -= p;
      N(k, i) -= p;
      b(k) += p * l;
      b(i) -= p * l;
    }
    for (const auto& p : points) {
      if (!p.connection) continue;
      const int i = index.at(p.number);
      const double g = std::pow(10.0, p.ap);
      N(i, i) += g;
      b(i) += g * p.given;
    }
    const Eigen::VectorXd x = N.ldlt().solve(b);
    std::map<int, double> out;
    for (const auto& [num, i] : index) out[num] = x(i);
    return out;
  }
#endif
};

// Whole runs on a model of the test's own, so that the tables can be looked at afterwards.
class OwnModelRun : public RunFixture {
 protected:
  int32_t run_own() {
    write_inputs();
    Text<256> ini;
    ini.assign(dir.file("run.ini"));
    Cmeld meld;
    int32_t ierr = -1;
    tarvo8::run(ierr, meld, ini, *model, units);
    meld1 = std::string(meld(1).view());
    return ierr;
  }
  // Point number of the point with identifier 100000 + n, 0 when there is none.
  int32_t point(int n) const {
    for (int32_t k = 1; k <= model->zaehl.NPKT; ++k) {
      if (std::fabs(model->pts.PPKZ(k) - (100000.0 + n)) < 0.1) return k;
    }
    return 0;
  }
  // Working heights by identifier.
  std::map<long long, double> heights() const {
    std::map<long long, double> h;
    for (int32_t k = 1; k <= model->zaehl.NPKT; ++k) h[std::llround(model->pts.PPKZ(k))] = model->pts.HPON(k);
    return h;
  }

  std::unique_ptr<Model> model = std::make_unique<Model>();
  UnitTable units;
  std::string meld1;
};

}  // namespace tarvo8::testing_support
