// The records written here read back through the point-file readers unchanged: every field
// sits in its columns with ';' in the thirteen separator columns, a field without a value is
// left blank. A point without a given height goes into a file of old heights as a height new
// point (A = 8, blank height and year), the form the readers accept for it.
#include "data/point_file_writers.h"

#include <algorithm>
#include <string>

#include "data/point_file_format.h"
#include "data/point_records.h"
#include "data/point_tree.h"
#include "util/conversions.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

constexpr int32_t kNoAp = -99;
constexpr int32_t kNoYear = -99999;

// The nine columns of a height in the height format (F8.3 and a blank, or F9.4).
Text<9> height_text(const HFORM& hform, double h) {
  Text<9> t;
  const int w = std::clamp<int>(hform.FMTH_W, 1, Text<9>::size);
  edit_F(h, w, hform.FMTH_D, t.data());
  return t;
}

// Identifier, P, AP and A: columns 1 to 17.
void put_head(PointRecord& z, const Points& pts, int32_t K, int32_t A) {
  put_identifier(z, pts.PPKZ(K));
  put_whole(z, PointField::P, pts.IPST(K));
  if (pts.LPAP(K) != kNoAp) put_whole(z, PointField::AP, pts.LPAP(K));
  put_whole(z, PointField::A, A);
}

// The status number of the heights by switch 40.
int32_t status_number(int32_t lop40) {
  switch (lop40) {
    case 0: return 100;
    case 1: return 140;
    case 2: return 160;
    case 4: return 170;
    default: return 999;
  }
}

std::string system_line(std::string_view keyword, int32_t code, const std::string_view* names, int32_t n) {
  std::string s(keyword);
  if (code >= 1 && code <= n) {
    s += ' ';
    s += names[code - 1];
  }
  return s;
}

}  // namespace

int32_t procedure_year(const TITEL& titel) {
  int32_t y = 0;
  if (read_I(titel.CARB.sub(1, 2), y) != kFieldOk) y = 0;
  return y < 45 ? y + 2000 : y + 1900;
}

void NIPZUS(const Points& pts, const ZAEHL& zaehl, const SCHALT& schalt, const BEZSYS& bezsys,
            const HFORM& hform, const FEHLW& fehlw, const TITEL& titel, const KANAL& kanal, UnitTable& units) {
  // 1.
  const int32_t mode = schalt.LOP(7);
  if (!(mode == 1 || (mode == 2 && schalt.LOP(2) != 1))) return;
  const bool fresh = mode == 2;
  const int32_t u = kanal.IDATN;
  // 2. Header.
  units.write(u, kFormatKeywordWritten);
  units.write(u, system_line(kPositionKeyword, bezsys.ILSYS, kPositionSystems, 2));
  units.write(u, system_line(kHeightKeyword, bezsys.IHSYS, kHeightSystems, 4));
  units.write(u, system_line(kGravityKeyword, bezsys.ISSYS, kGravitySystems, 2));
  const std::string stars(kPointRecordWidth, '*');
  units.write(u, stars);
  units.write(u, Rec()
                     .A(fresh ? "* DATEI ERSTELLT MIT TARVO: (NEUE HOEHEN) IM SYSTEM "
                              : "* DATEI ERSTELLT MIT TARVO: (ALTE HOEHEN) IM SYSTEM ")
                     .I(status_number(schalt.LOP(40)), 4)
                     .view());
  units.write(u, std::string("* VERFAHREN: ") + std::string(titel.CARB.view()));
  units.write(u, stars);
  // 3.
  const int32_t year = procedure_year(titel);
  // 4.
  for (int32_t K = IPSORT(0, pts, zaehl); K != 0; K = IPSORT(K, pts, zaehl)) {
    PointRecord z = point_record_template();
    const bool given = pts.HPOE(K) != fehlw.HMISS;
    int32_t A = pts.IHST(K);
    int32_t y = pts.JANN(K);
    if (fresh) {
      if (A == 8) A = 0;
      y = year;
    } else if (!given) {
      A = 8;  // a height new point: no height, no year
      y = 0;
    }
    put_head(z, pts, K, A);
    if (fresh) put_text(z, PointField::Height, height_text(hform, pts.HPON(K)).view());
    else if (given) put_text(z, PointField::Height, height_text(hform, pts.HPOE(K)).view());
    put_text(z, PointField::HST, pts.ZPHS(K).view());
    if (y > 0) put_whole(z, PointField::Year, y);
    put_text(z, PointField::VM, pts.CMARK(K).view());
    put_text(z, PointField::Name, pts.CNAM(K).view());
    put_position_and_gravity(z, pts, K, fehlw);
    // Columns 115 to 118 stay blank.
    Text<kProcedureRecordWidth> line;
    line.put(1, z.view());
    units.write(u, line.view());
  }
  // 5.
  units.write(u, "       -99");
}

void NIPSWE(const Points& pts, const ZAEHL& zaehl, const SCHALT& schalt, const HFORM& hform,
            const FEHLW& fehlw, const TITEL& titel, const LABEL& label, const PKOPF& pkopf, Listing& lst) {
  // 1. The listing block opens a new page.
  HeadLine heads[6];
  heads[0].assign(" ");
  heads[1].assign(" DATEI DER NIVP ZUR SCHWEREINTERPOLATION");
  heads[2].assign(" ");
  heads[3] = point_list_header("   SATZ", label, false);
  heads[4].assign(" " + std::string(123, '-'));
  heads[5].assign(" ");
  lst.seikon.LREST = 0;
  SEIWE2(lst, 4, 4, 6, heads);
  const int32_t u = lst.kanal.IDATL;
  // 2. The header records of the primary point file, trimmed.
  const Text<kPointRecordWidth>* zi[4] = {&pkopf.ZI11, &pkopf.ZI12, &pkopf.ZI13, &pkopf.ZI14};
  for (int32_t i = 0; i < 4; ++i) {
    lst.write(point_list_line(i + 1, *zi[i]).view());
    Text<kPointRecordWidth> t;
    int32_t len = 0;
    ELIBLA(zi[i]->data(), kPointRecordWidth, t.data(), kPointRecordWidth, len);
    lst.units.write(u, zi[i]->is_blank() ? std::string_view() : t.sub(1, len));
  }
  // 3. The points, numbered on behind the four header records.
  static constexpr const char* kStatus[5] = {"100", "140", "160", "000", "170"};
  const int32_t lop40 = schalt.LOP(40);
  const int32_t year = procedure_year(titel);
  int32_t n = 4;
  for (int32_t K = IPSORT(0, pts, zaehl); K != 0; K = IPSORT(K, pts, zaehl)) {
    SEIWE2(lst, 1, 1, 6, heads);
    PointRecord z = point_record_template();
    put_head(z, pts, K, pts.IHST(K) == 8 ? 0 : pts.IHST(K));
    put_text(z, PointField::Height, height_text(hform, pts.HPON(K)).view());
    if (pts.ZPHS(K).is_blank()) put_text(z, PointField::HST, lop40 >= 0 && lop40 <= 4 ? kStatus[lop40] : "   ");
    else put_text(z, PointField::HST, pts.ZPHS(K).view());
    put_whole(z, PointField::Year, pts.JANN(K) == kNoYear ? year : pts.JANN(K));
    put_text(z, PointField::VM, pts.CMARK(K).view());
    put_text(z, PointField::Name, pts.CNAM(K).view());
    put_position_and_gravity(z, pts, K, fehlw, PositionColumns::Always);
    ++n;
    lst.write(point_list_line(n, z).view());
    lst.units.write(u, z.view());
  }
}

}  // namespace tarvo8
