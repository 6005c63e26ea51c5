/*
 * Compares each section's measured length with the straight distance between its end points and
 * lists the conspicuous ones, followed by a box with both totals. SERPEN derives the two lengths
 * in km and path_finding alone judges them, so the limits can be changed without touching the
 * printing. Sections without a finding leave no trace in the listing.
 */
#include "output/path_against_air_line.h"

#include <cmath>
#include <string>

#include "output/result_fields.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// The thresholds in km, single-precision constants used in double arithmetic.
constexpr double k005 = static_cast<double>(0.05f);
constexpr double k007 = static_cast<double>(0.07f);
constexpr double k010 = static_cast<double>(0.1f);
// Serves twice, as the limit between three and four stars and as the factor of W squared in
// path_finding.
constexpr double k015 = static_cast<double>(0.15f);
constexpr double k047 = static_cast<double>(0.47f);
constexpr double k050 = 0.5;
constexpr double k200 = 2.0;

// The first part of both entries: identifiers and the air line.
Rec& entry_start(Rec& r, double id1, double id2, double S) {
  // T(17) and T(29) step back onto the decimal points of the identifiers, which the following
  // blanks overwrite.
  return r.A(" ").X(4).F(id1, 12, 0).T(17).A(" ").F(id2, 12, 0).T(29).A("    LUFTLINIE").F(S, 8, 2);
}

}  // namespace

PathFinding path_finding(double W, double S) {
  const double D = W - S;
  PathFinding f;
  if (D <= -k005) {
    f.kind = 2024;
    // The limits are tested from the mildest up, so their order matters: W = 1.00 and S = 1.12
    // give D = -0.12 and three stars.
    f.stars = D > -k007 ? 1 : D > -k010 ? 2 : D > -k015 ? 3 : 4;
    return f;
  }
  bool flagged = false;
  if (W >= k200) {
    flagged = D >= k050;
  } else if (W > k010) {
    // The limit grows with the path: at W = 1 it is 0.62, so an air line of 0.60 is flagged and
    // one of 0.70 is not. Paths up to 0.1 km are not flagged as too long.
    flagged = S <= k015 * W * W + k047 * W;
  }
  if (flagged) f.kind = 2025;
  return f;
}

void SERPEN(const Points& pts, const Sections& sec, const ZAEHL& zaehl, Listing& lst) {
  lst.seikon.LREST = 0;
  HeadLine heads[3];
  heads[0].assign(" 5. ABSCHNITT: VERGLEICH VON LUFTLINIE UND MESSWEG");
  heads[1].assign(" " + std::string(49, '-'));
  heads[2].assign("            PKZ1        PKZ2");
  static constexpr const char* kMarks[5] = {"", "     *", "    **", "   ***", "  ****"};

  int32_t n2024 = 0;
  int32_t n2025 = 0;
  for (int32_t i = 1; i <= zaehl.NSTR; ++i) {
    // The point numbers may carry a sign, which must go before they index the tables.
    const int32_t p1 = std::abs(sec.LSP1(i));
    const int32_t p2 = std::abs(sec.LSP2(i));
    // Metres to km, the unit of W and of the thresholds.
    const double dX = (pts.XPTR(p2) - pts.XPTR(p1)) / 1000.0;
    const double dY = (pts.YPTR(p2) - pts.YPTR(p1)) / 1000.0;
    const double S = std::sqrt(dY * dY + dX * dX);
    const double W = sec.WEGS(i);
    const PathFinding f = path_finding(W, S);
    if (f.kind == 0) continue;
    SEIWEC(lst, 2, 3, heads);
    Rec r;
    entry_start(r, pts.PPKZ(p1), pts.PPKZ(p2), S);
    if (f.kind == 2024) {
      ++n2024;
      lst.write(r.A("  MESSWEG ODER KOORD. FALSCH").A(kMarks[f.stars]).view());
      // Starts in column 33 like LUFTLINIE above it, so the two lengths stand one below the other.
      lst.write(Rec().A(" ").X(31).A("MESSWEG  ").F(W, 8, 2).view());
    } else {
      ++n2025;
      lst.write(r.A("  SERPENTINE ? ").view());
      lst.write(Rec().A(" ").T(29).A("    MESSWEG  ").F(W, 8, 2).view());
    }
  }

  // Seven records follow, but the leading 0 is the print control for double spacing, which makes
  // eight lines.
  SEIWEC(lst, 8, 3, heads);
  const std::string box = " |" + std::string(54, ' ') + "|";
  lst.write("0 " + std::string(54, '-') + " ");
  lst.write(box);
  lst.write(Rec().A(" |   ").I(n2024, 6).A(" FEHLER **2024**  (MESSWEG  <  LUFTLINIE)    |").view());
  lst.write(box);
  lst.write(Rec().A(" |   ").I(n2025, 6).A(" FEHLER **2025**  (MESSWEG  >> LUFTLINIE)    |").view());
  lst.write(box);
  lst.write("  " + std::string(54, '-') + " ");
}

}  // namespace tarvo8
