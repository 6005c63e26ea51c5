#include "output/register_update_file.h"

#include <cmath>
#include <string>
#include <string_view>

#include "data/sorted_walk.h"
#include "output/result_fields.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

constexpr int32_t kClasses = 5;
constexpr int32_t L5PA[kClasses + 1] = {0, 9, 9, 9, 8, 0};  // district digit of class c
constexpr int32_t L5NU[kClasses + 1] = {0, 0, 1, 7, 0, 0};  // sub-kind digit of class c
constexpr const char* Z5AR[kClasses + 2] = {
    "",
    "amtliche Nivellementpunkte, neue H\xF6hen:",
    "st\344dtische Nivellementpunkte, neue H\xF6hen:",
    "NivP der Bergbauinstitutionen, neue H\xF6hen:",
    "Schwerefestpunkte, neue H\xF6hen:",
    "Trigonometrische Punkte, neue H\xF6hen:",
    "Anschlussh\xF6hen:",
};
constexpr const char* kCountText[kClasses + 1] = {
    "",
    "* Anzahl neuer H\xF6hen amtlicher Nivellementpunkte:  ",
    "* Anzahl neuer H\xF6hen st\344dtischer Nivellementpunkte:",
    "* Anzahl neuer H\xF6hen NivP der Bergbauinstitutionen:",
    "* Anzahl neuer H\xF6hen Schwerefestpunkte:            ",
    "* Anzahl neuer H\xF6hen Trigonometrischer Punkte:     ",
};

constexpr int32_t kNoKey = 9999;       // a key 0 counts as this in MESSTELLE
constexpr int32_t kNoSortKey = 999999999;  // BEZIID's start: larger than every designation

// Visits the sections at point K through its section list.
template <class Visit>
void for_each_section_at(const Sections& sec, const Points& pts, int32_t K, Visit&& visit) {
  int32_t e = pts.LPS(K);
  // Each section stands once in the list of each of its points; the bound stops a damaged list.
  for (int32_t n = 0; e != 0 && n <= 2 * kMaxStr; ++n) {
    const int32_t L = e > 0 ? e : -e;
    if (L > kMaxStr) break;
    visit(L);
    e = e > 0 ? sec.LSS1(L) : sec.LSS2(L);
  }
}

int32_t read_int(std::string_view field) {
  int32_t v = 0;
  if (read_I(field, v) != kFieldOk) v = 0;
  return v;
}

// Position of each byte in the alphabet of line letters kCA2T, 22 for a byte that is none.
struct LetterIndex {
  int8_t of[256];
  constexpr LetterIndex() : of() {
    for (int8_t& i : of) i = 22;
    for (int j = 0; kCA2T[j] != '\0'; ++j) of[static_cast<unsigned char>(kCA2T[j])] = static_cast<int8_t>(j);
  }
};
constexpr LetterIndex kLetterIndex;

// Sort key of one designation: the plain form by its number (below 1e8), line and loop
// designations from 1e8 on by the digit D, the number and the letter.
int32_t designation_key(const Text<12>& CBEZ) {
  if (CBEZ(6) != '.') return read_int(CBEZ.sub(7, 12));
  const int32_t D = read_int(CBEZ.sub(7, 7));
  if (D == 3) return 100000000 + 3 * 10000000 + read_int(CBEZ.sub(8, 12)) * 100;
  const int32_t N = read_int(CBEZ.sub(8, 11));
  const int32_t I = kLetterIndex.of[static_cast<unsigned char>(CBEZ(12))];
  return 100000000 + D * 10000000 + N * 100 + I;
}

struct OfficeRow {
  int32_t lo, hi;
  const char* code;
};

// The rows of the office table, exceptions before the ranges that hold them: the first row
// that holds a key gives its code. The codes are neutral abbreviations of the stated lengths.
constexpr OfficeRow kOffices[] = {
    {51, 51, "XLAA"},     {52, 52, "XKA"},      {53, 53, "XKB"},      {54, 54, "XLAB"},
    {1001, 1001, "XLAC"}, {1002, 1002, "XKC"},  {1421, 1421, "XKE"},  {1400, 1599, "XKD"},
    {1901, 1901, "XLAD"}, {1902, 1902, "XLAE"}, {2001, 2009, "XC"},   {2300, 2415, "XKF"},
    {2950, 2950, "XKG"},  {2960, 2960, "XKH"},  {4023, 4023, "XD"},   {4033, 4033, "XKJ"},
    {4001, 4200, "XKI"},  {4204, 4204, "XE"},   {4212, 4212, "XKL"},  {4201, 4500, "XKK"},
    {4501, 5000, "XKM"},  {5001, 6000, "XLAF"}, {6001, 6001, "XLAG"}, {6005, 6005, "XF"},
    {6006, 6006, "XLAH"}, {6007, 6007, "XKN"},  {6008, 6008, "XKO"},  {6009, 6009, "XG"},
    {6601, 6601, "XKP"},  {6611, 6611, "XKP"},  {6602, 6602, "XLAI"}, {6603, 6603, "XLAJ"},
    {6604, 6604, "XH"},   {6605, 6605, "XI"},   {6606, 6606, "XKQ"},  {6607, 6607, "XJ"},
    {6608, 6608, "XKR"},
};

}  // namespace

int32_t point_class(double PPKZ) {
  const long long id = static_cast<long long>(std::trunc(std::fabs(PPKZ) < 1e15 ? PPKZ : 0.0));
  const long long d1 = (id / 100000) % 10;
  long long d2 = (id / 10000) % 10;
  if (d1 == 0 || d1 == 8) d2 = 0;
  if (d1 == 9 && d2 == 2) d2 = 1;
  for (int32_t c = 1; c <= kClasses; ++c) {
    if (d1 == L5PA[c] && d2 == L5NU[c]) return c;
  }
  return 0;
}

void BEZIID(const Sections& sec, const Points& pts, int32_t K, const TITEL& titel, int32_t& date,
            Text<12>& CJJ) {
  int32_t key = kNoSortKey;
  date = 0;
  for_each_section_at(sec, pts, K, [&](int32_t L) {
    const int32_t k = designation_key(sec.CBEZ(L));
    if (k < key) key = k;
    if (sec.MDAT(L) > date) date = sec.MDAT(L);
  });
  CJJ.blank();
  CJJ.put(1, titel.CARB.sub(1, 5));
  char f[6];
  if (key / 100000000 == 1) {
    const int32_t D = (key / 10000000) % 10;
    const int32_t N = (key / 100) % 100000;
    CJJ(6) = '.';
    edit_I(D, 1, -1, f);
    CJJ(7) = f[0];
    if (D < 3) {
      edit_I(N, 4, -1, f);
      CJJ.put(8, std::string_view(f, 4));
      const int32_t I = key % 100;
      // A letter outside the alphabet (the reader admits none) stays blank.
      CJJ(12) = I >= 0 && I <= 20 ? kCA2T[I] : ' ';
    } else {
      edit_I(N, 5, -1, f);
      CJJ.put(8, std::string_view(f, 5));
    }
  } else if (key / 100000000 == 0) {
    edit_I(key, 6, -1, f);
    CJJ.put(7, std::string_view(f, 6));
  }
}

Text<4> office_code(int32_t key) {
  if (key <= 50) return Text<4>("KOB");
  if (key >= 100 && key <= 1000) return Text<4>(key == 401 || key % 100 == 0 ? "XB" : "XA");
  for (const OfficeRow& r : kOffices) {
    if (key >= r.lo && key <= r.hi) return Text<4>(r.code);
  }
  return Text<4>();
}

void MESSTELLE(const Sections& sec, const Points& pts, int32_t K, Text<4>& CMS) {
  int32_t client = kNoKey;
  int32_t office = kNoKey;
  for_each_section_at(sec, pts, K, [&](int32_t L) {
    const int32_t c = sec.ITRU(1, L) == 0 ? kNoKey : sec.ITRU(1, L);
    const int32_t o = sec.ITRU(2, L) == 0 ? kNoKey : sec.ITRU(2, L);
    if (c < client) client = c;
    if (o < office) office = o;
  });
  const int32_t deciding = client != kNoKey ? client : office;
  // No section with a client or office key: no row holds 9999, so the code stays blank.
  CMS = deciding == kNoKey ? Text<4>() : office_code(deciding);
}

void NIPPFI(const Points& pts, const Sections& sec, const ZAEHL& zaehl, const SCHALT& schalt,
            const HFAKT& hfakt, HFORM& hform, const TITEL& titel, UnitTable& units, const KANAL& kanal) {
  const int32_t unit = kanal.IDATU;
  // Without a name in the INI file the control step opens no file: nothing to write.
  if (schalt.LOP(7) != 3 || !units.is_open(unit)) return;
  auto put = [&](std::string_view line) { units.write(unit, line); };

  // Height-status number by switch 40.
  int32_t status = 999;
  switch (schalt.LOP(40)) {
    case 0: status = 100; break;
    case 1: status = 140; break;
    case 2: status = 160; break;
    case 4: status = 170; break;
    default: break;
  }
  const int32_t century = procedure_century(titel);

  put("************* DATEI ZUR FORTF. NACHWEIS (NIV) ***");
  put(std::string("*") + std::string(titel.CARB.view()));
  put("*");
  put("* PKZ        H\xF6he   Arch-Nr.O Lin  Me.Datum  VST HST HGA  GST Bemerkung");
  put("* " + std::string(79, '-'));

  int32_t I0SA[2 * kClasses + 1] = {};
  Text<12> CJJ;
  Text<4> CMS;
  auto point_line = [&](int32_t K, int32_t pass) {
    int32_t date = 0;
    BEZIID(sec, pts, K, titel, date, CJJ);
    MESSTELLE(sec, pts, K, CMS);
    integer_height_text(pts.HPON(K), hfakt.HFAK, hform, hform.CHOEI);
    Rec r;
    r.F(pts.PPKZ(K), 11, 0).A(hform.CHOEI.view(), 9).I(century, 2).A(CJJ.view(), 12).X(1).I(date, 8).X(1);
    r.A(CMS.view(), 4).X(1).I(status, 3).A("   ");
    if (pass == 1) {
      r.I(pts.IPGA(K), 1).A(" ").I(pts.IPGS(K), 4, 4);
    } else {
      r.A("A").A(" ").A("    ");
    }
    put(r.view());
  };

  for (int32_t pass = 1; pass <= 2; ++pass) {
    if (pass == 2) {
      put("*");
      put(Rec().A("* ").A(Text<50>(Z5AR[kClasses + 1]).view()).view());
    }
    for (int32_t c = 1; c <= kClasses; ++c) {
      if (pass == 1) {
        put("*");
        put(Rec().A("* ").A(Text<50>(Z5AR[c]).view()).view());
      }
      const int32_t counter = pass == 1 ? c : 2 * kClasses;
      for_each_point_sorted(pts, zaehl, [&](int32_t K) {
        if (pts.IPST(K) == 9 || (pts.LPAP(K) == -99) != (pass == 1) || point_class(pts.PPKZ(K)) != c) return;
        point_line(K, pass);
        ++I0SA[counter];
      });
    }
  }

  int32_t in_procedure = 0;
  for (int32_t K = 1; K <= zaehl.NPKT; ++K) {
    if (pts.IPST(K) != 9) ++in_procedure;
  }
  put("*");
  for (int32_t c = 1; c <= kClasses; ++c) put(Rec().A(kCountText[c]).I(I0SA[c], 6).view());
  put(Rec().A("* Anzahl Anschlussh\xF6hen:                           ").I(I0SA[2 * kClasses], 6).view());
  put(Rec().A("* Anzahl Nachweis-Punkte insgesamt im Verfahren:   ").I(in_procedure, 6).view());
}

}  // namespace tarvo8
