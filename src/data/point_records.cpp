#include "data/point_records.h"

#include <string>

#include "data/point_tree.h"
#include "outside/coordinates.h"

namespace tarvo8 {

HeadLine point_list_header(std::string_view counter, const LABEL& label, bool sorted) {
  Rec r;
  r.A(counter).X(10).A("PKZ P AP A").X(2).A(label.Z6HO.sub(4, 6), 3);
  if (sorted) {
    r.A("-H\xD6HE HST   JB FESTLEGUNG UND NAME DES NIVP").X(8);
  } else {
    r.A("-H\xD6HE HST JAHR VM NAME").X(29);
  }
  r.A(label.Z6RW.view(), 6).X(6).A(label.Z6HW.view(), 6).X(5).A("LST").X(4).A("SCHWERE SST");
  return HeadLine(r.view());
}

Rec point_list_line(int32_t n, const PointRecord& r) {
  Rec out;
  out.A(" ").I(n, 6).A(":  ").A(r.view());
  return out;
}

namespace {

// Lines are read into this many bytes; the columns beyond 114 are never looked at.
constexpr int kLineBuffer = 256;

constexpr int32_t kNoInfo = -9;      // IPST, IHST without information
constexpr int32_t kNoYear = -99999;  // JANN without a year
constexpr int32_t kNoAp = -99;       // LPAP: not a connection point

// Error levels of a record; a formal error outranks a content error, which outranks a duplicate.
enum : int32_t { kLevelNone = 0, kLevelDuplicate = -1, kLevelFormal = 1, kLevelContent = 2 };

constexpr RuleText<123> kRule('-');

// The line just read (ZINP) with the marks of its faulty fields and its error level.
struct Record {
  PointRecord z;
  int32_t level = kLevelNone;

  std::string_view f(PointField fl) const { return field_text(z, fl); }
  bool blank(PointField fl) const { return all_blank(f(fl)); }
  bool star(int col) const { return z(col) == '*'; }
  int32_t kind(PointField fl) const {
    const std::string_view s = f(fl);
    const auto n = static_cast<int32_t>(s.size());
    return ITSZAL(s.data(), n);
  }
  // A field that ITSZAL calls a whole number, read as Iw.
  bool whole(PointField fl, int32_t& v) const { return kind(fl) == 2 && read_I(f(fl), v) == kFieldOk; }
  // A field that ITSZAL calls a number, read as Fw.d.
  bool number(PointField fl, double& v) const {
    return kind(fl) > 0 && read_F(f(fl), point_field(fl).decimals, v) == kFieldOk;
  }

  void formal(int col) {
    z(col) = '>';
    level = kLevelFormal;
  }
  void content(int col) {
    z(col) = '>';
    if (level == kLevelNone || level == kLevelDuplicate) level = kLevelContent;
  }
  void duplicate(int col) {
    z(col) = '>';
    if (level == kLevelNone) level = kLevelDuplicate;
  }
};

// The values of a record as far as its fields could be read.
struct Values {
  bool height_group = false;  // P, A, height, HST and year are given
  int32_t P = 0, A = 0;
  bool p_read = false, a_read = false;
  bool height_blank = true;
  double height = 0.0;
  int32_t year = 0;
  bool ap_given = false;  // primary only
  int32_t ap = 0;
  bool coords = false;  // both coordinate fields given (and, primary, no '*' marks)
  double easting = 0.0, northing = 0.0;
  bool gravity_given = false;
  double gravity = 0.0;
};

bool easting_in_range(int32_t ilsys, double e) {
  if (ilsys == 1) return e >= 2000000.0 && e < 6000000.0;
  if (ilsys == 2) return e >= 32000000.0 && e < 34000000.0;
  return true;
}

bool northing_in_range(int32_t ilsys, double n) {
  if (ilsys == 0) return true;
  return n >= 5000000.0 && n < 6200000.0;
}

class PointFileReader {
 public:
  PointFileReader(bool secondary, int32_t unit, Points& pts, ZAEHL& zaehl, PBAUM& pbaum,
                  const KAPAZ& kapaz, SCHALT& schalt, const BEZSYS& bezsys, const LABEL& label,
                  const FEHLW& fehlw, Listing& lst)
      : sec_(secondary), unit_(unit), p_(pts), zaehl_(zaehl), pbaum_(pbaum), kapaz_(kapaz),
        schalt_(schalt), bezsys_(bezsys), fehlw_(fehlw), lst_(lst) {
    heads_[0].assign(" ");
    heads_[1].assign(sec_ ? " 2. ABSCHNITT: C) LESEN SEKUND\xC4RPUNKTDATEI (AUS NACHWEIS)"
                          : " 2. ABSCHNITT: B) LESEN PRIM\xC4RPUNKTDATEI");
    heads_[2].assign(" ");
    heads_[3] = point_list_header("   SATZ", label, false);
    heads_[4].assign(kRule);
    heads_[5].assign(" ");
  }

  int32_t run() {
    const bool protocol = schalt_.LOP(24) == 1;
    if (protocol) lst_.seikon.LREST = 0;
    SEIWE2(lst_, 4, 2, 0, nullptr);
    lst_.write(heads_[0].view());
    lst_.write(heads_[1].view());

    Record r;
    if (!next(r.z)) {
      SEIWE2(lst_, 2, 2, 2, heads_);
      lst_.write(" ");
      lst_.write(sec_ ? " **** DIE SEKUND\xC4RPUNKTDATEI (AUS NACHWEIS) ENTH\xC4LT KEINE DATENZEILEN. ****"
                      : " **** DIE PRIM\xC4RPUNKTDATEI ENTH\xC4LT KEINE DATENZEILEN. ****");
    } else {
      do {
        if (is_end_mark(r.z)) break;
        line(r);
      } while (next(r.z));
    }

    if (!protocol) {
      SEIWE2(lst_, 2, 2, 2, heads_);
      lst_.write(" ");
      lst_.write(Rec().A(" ++++ ").I(count_, 5).A(" PUNKTDATENS\xC4TZE AUSGEWERTET ++++").view());
    }
    return status_;
  }

 private:
  // The next line as 114 columns; false at the end of the file or on a read failure.
  bool next(PointRecord& z) {
    char buf[kLineBuffer];
    int len = 0;
    if (lst_.units.read_line(unit_, buf, kLineBuffer, len) != kReadOk) return false;
    z = point_record_from_line(std::string_view(buf, static_cast<std::size_t>(len)));
    return true;
  }

  void line(Record& r) {
    ++line_no_;
    r.level = kLevelNone;
    if (is_comment(r.z)) {
      if (!sec_) echo(r);
      return;
    }

    // Identifier: both parts must be whole numbers.
    int32_t part[2] = {0, 0};
    const PointField parts[2] = {PointField::District, PointField::Number};
    for (int i = 0; i < 2; ++i) {
      if (!r.whole(parts[i], part[i])) {
        r.z(kIdentifierMark) = '<';
        r.level = kLevelFormal;
      }
    }
    if (r.level != kLevelNone) {
      status_ = 1;
      if (sec_) {
        // The message and its echo are asked for together.
        SEIERG(lst_, 2, 2, 6, heads_, 3, first_);
        lst_.write(" **** FORMELLER FEHLER IN DATENSATZ.");
        lst_.write(point_list_line(line_no_, r.z).view());
      } else {
        message(r);
        echo(r);
      }
      return;
    }
    if (part[0] == 0 || part[1] == 0) {  // no record at all
      if (!sec_) echo(r);
      return;
    }
    const long long ident = static_cast<long long>(part[0]) * 100000LL + part[1];
    int32_t K = 0;
    int32_t st = 0;
    IPSUCH(p_, zaehl_, pbaum_, kapaz_, static_cast<double>(ident), 2, K, st);
    if (st != 1 || K < 1) {
      if (sec_) return;
      SEIERG(lst_, 2, 1, 6, heads_, 3, first_);
      lst_.write(Rec().A(" **** PUNKT").I(ident, 12).A(" TRITT IN STRECKENDATEI NICHT AUF, \xDC" "BERLESEN ****").view());
      echo(r);
      return;
    }

    Values v;
    check(r, K, v);
    if (r.level == kLevelNone || r.level == kLevelDuplicate) {
      ++count_;
      schalt_.NPSATZ(sec_ ? 4 : 3) += 1;
      if (sec_) store_secondary(r, K, v);
      else store_primary(r, K, v);
    }
    if (r.level == kLevelDuplicate) {
      SEIERG(lst_, 3, 2, 6, heads_, 3, first_);
      lst_.write(Rec().A(" **** PUNKT").I(ident, 12).A(" MEHRFACH EINGELESEN. **** ").view());
      lst_.write("      VORHERGEHENDE EINGABE WIRD EVENTUELL \xDC" "BERSCHRIEBEN.");
    } else if (r.level == kLevelFormal || r.level == kLevelContent) {
      status_ = 1;
      message(r);
    }
    echo(r);
  }

  // The checks of steps 5 and 6; duplicates only in the primary point file.
  void check(Record& r, int32_t K, Values& v) {
    const bool dup = !sec_;
    v.height_group = sec_ ? !r.star(12) && !r.star(17)
                          : !r.star(12) && !r.star(17) && !r.star(19) && !r.star(29) && !r.star(33);
    if (v.height_group) {
      // P
      if (r.whole(PointField::P, v.P)) {
        v.p_read = true;
        if (v.P >= 2 && v.P <= 5) r.content(11);
      } else {
        r.formal(11);
      }
      if (dup && p_.IPST(K) != kNoInfo) r.duplicate(11);
      // A, and its relation to P (only against a P that could be read)
      if (r.whole(PointField::A, v.A)) {
        v.a_read = true;
        if (v.A != 0 && v.A != 1 && v.A != 8) r.content(16);
        if (v.p_read && ((v.A == 1 && v.P == 8) || (v.A == 8 && v.P < 8))) {
          r.content(11);
          r.content(16);
        }
      } else {
        r.formal(16);
      }
      if (dup && p_.IHST(K) != kNoInfo) r.duplicate(16);
      // Height: given exactly when A is not 8 (tested against an A that could be read)
      v.height_blank = r.blank(PointField::Height);
      if (v.height_blank) {
        if (v.a_read && v.A != 8) {
          r.content(16);
          r.content(18);
        }
      } else if (!r.number(PointField::Height, v.height)) {
        r.formal(18);
      } else if (v.a_read && v.A == 8) {
        r.content(16);
        r.content(18);
      }
      if (dup && p_.HPOE(K) != fehlw_.HMISS) r.duplicate(18);
      // Year: a whole number also where the height is blank. A blank year beside a blank
      // height is year 0: the writers give a point without a height that form, and their
      // files read back. Beside a height, a blank year is no year and a formal error.
      if (v.height_blank && r.blank(PointField::Year)) v.year = 0;
      else if (!r.whole(PointField::Year, v.year)) r.formal(32);
      if (dup && p_.JANN(K) != kNoYear) r.duplicate(32);
    }

    if (!sec_ && !r.blank(PointField::AP)) {
      if (r.whole(PointField::AP, v.ap)) {
        v.ap_given = true;
        if (p_.LPAP(K) != kNoAp) r.duplicate(13);
      } else {
        r.formal(13);
      }
    }
    if (dup && !r.star(38) && p_.CMARK(K) != "**") r.duplicate(37);
    if (dup && !r.star(41) && p_.CNAM(K) != "*****") r.duplicate(40);

    v.coords = !r.blank(PointField::Easting) && !r.blank(PointField::Northing);
    if (!sec_) v.coords = v.coords && !r.star(72) && !r.star(85) && !r.star(97);
    if (v.coords) {
      if (!r.number(PointField::Easting, v.easting)) r.formal(71);
      else if (!easting_in_range(bezsys_.ILSYS, v.easting)) r.content(71);
      if (!r.number(PointField::Northing, v.northing)) r.formal(84);
      else if (!northing_in_range(bezsys_.ILSYS, v.northing)) r.content(84);
      if (dup && p_.YPKO(K) != fehlw_.KMISS) {
        r.duplicate(71);
        r.duplicate(84);
      }
    }

    v.gravity_given = !r.blank(PointField::Gravity);
    if (!sec_) v.gravity_given = v.gravity_given && !r.star(101) && !r.star(112);
    if (v.gravity_given) {
      if (!r.number(PointField::Gravity, v.gravity)) r.formal(100);
      if (dup && p_.SW(K) != fehlw_.SMISS) r.duplicate(100);
    }
  }

  void store_primary(const Record& r, int32_t K, const Values& v) {
    if (v.height_group) {
      p_.IPST(K) = v.P;
      p_.IHST(K) = v.A;
      if (!v.height_blank) {
        p_.HPOE(K) = v.height;
        p_.HPON(K) = v.height;
        p_.ZPHS(K).assign(r.f(PointField::HST));
        p_.JANN(K) = v.year;
      }
    }
    if (v.ap_given && p_.LPAP(K) == kNoAp) p_.LPAP(K) = v.ap;  // the first AP given stays
    if (!r.star(38)) p_.CMARK(K).assign(r.f(PointField::VM));
    if (r.star(41)) p_.CNAM(K).assign("****");
    else p_.CNAM(K).assign(r.f(PointField::Name));
    if (v.coords) {
      p_.YPKO(K) = v.easting;
      p_.XPKO(K) = v.northing;
      p_.ZPLS(K).assign(r.f(PointField::LST));
    }
    if (v.gravity_given) {
      p_.SW(K) = v.gravity;
      p_.ZPSS(K).assign(r.f(PointField::SST));
    }
  }

  // Only what is still missing.
  void store_secondary(const Record& r, int32_t K, const Values& v) {
    if (v.height_group) {
      if (p_.IPST(K) == kNoInfo) p_.IPST(K) = v.P;
      if (p_.IHST(K) == kNoInfo) p_.IHST(K) = v.A;
      if (!v.height_blank && p_.HPOE(K) == fehlw_.HMISS) {
        p_.HPOE(K) = v.height;
        p_.HPON(K) = v.height;
        p_.ZPHS(K).assign(r.f(PointField::HST));
      }
      if (!v.height_blank && p_.JANN(K) == kNoYear) p_.JANN(K) = v.year;
    }
    if (!r.blank(PointField::VM) && p_.CMARK(K) == "**") p_.CMARK(K).assign(r.f(PointField::VM));
    const bool unnamed = p_.CNAM(K) == "*****" || p_.CNAM(K) == "****";
    if (!r.blank(PointField::Name)) {
      if (unnamed) p_.CNAM(K).assign(r.f(PointField::Name));
    } else if (p_.CNAM(K) == "*****") {
      p_.CNAM(K).assign("****");  // a record, but still no name
    }
    if (v.coords && p_.YPKO(K) == fehlw_.KMISS) {
      p_.YPKO(K) = v.easting;
      p_.XPKO(K) = v.northing;
      p_.ZPLS(K).assign(r.f(PointField::LST));
    }
    if (v.gravity_given && p_.SW(K) == fehlw_.SMISS) {
      p_.SW(K) = v.gravity;
      p_.ZPSS(K).assign(r.f(PointField::SST));
    }
  }

  // The formal or content message of the record's level.
  void message(const Record& r) {
    SEIERG(lst_, 2, 1, 6, heads_, 3, first_);
    if (r.level == kLevelFormal) {
      lst_.write(sec_ ? " **** FORMELLER FEHLER IN DATENSATZ." : " **** FORMELLER FEHLER IN DATENSATZ. ****");
    } else {
      lst_.write(sec_ ? " **** INHALTLICHER FEHLER IN DATENSATZ."
                      : " **** INHALTLICHER FEHLER IN DATENSATZ. ****");
    }
  }

  // The record with its marks, when protocolling or when it had a finding.
  void echo(const Record& r) {
    if (schalt_.LOP(24) != 1 && r.level == kLevelNone) return;
    SEIERG(lst_, 1, 1, 6, heads_, 3, first_);
    lst_.write(point_list_line(line_no_, r.z).view());
  }

  bool sec_;
  int32_t unit_;
  Points& p_;
  ZAEHL& zaehl_;
  PBAUM& pbaum_;
  const KAPAZ& kapaz_;
  SCHALT& schalt_;
  const BEZSYS& bezsys_;
  const FEHLW& fehlw_;
  Listing& lst_;
  HeadLine heads_[6];
  int32_t first_ = 0;    // SEIERG's first-output flag
  int32_t line_no_ = 4;  // the header took lines 1 to 4
  int32_t count_ = 0;
  int32_t status_ = 0;
};

}  // namespace

void NIPLI1(Points& pts, ZAEHL& zaehl, PBAUM& pbaum, const KAPAZ& kapaz, SCHALT& schalt,
            const BEZSYS& bezsys, const LABEL& label, const FEHLW& fehlw, Listing& lst, int32_t& status) {
  PointFileReader reader(false, lst.kanal.IPKTD, pts, zaehl, pbaum, kapaz, schalt, bezsys, label, fehlw, lst);
  status = reader.run();
}

void NIPLI2(Points& pts, ZAEHL& zaehl, PBAUM& pbaum, const KAPAZ& kapaz, SCHALT& schalt,
            const BEZSYS& bezsys, const LABEL& label, const FEHLW& fehlw, int32_t ISEKD, Listing& lst,
            int32_t& status) {
  PointFileReader reader(true, ISEKD, pts, zaehl, pbaum, kapaz, schalt, bezsys, label, fehlw, lst);
  status = reader.run();
}

}  // namespace tarvo8
