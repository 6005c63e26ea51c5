/*
 * Checks how values are put into the 114-column point record and what a value that is missing or
 * too wide leaves behind. Each test starts from the template, which holds the separators and
 * otherwise blanks, fills fields through the put functions and compares parts of the resulting
 * string. String offsets are zero-based, so column 72 of the record is offset 71.
 */
#include "data/point_file_format.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "model/model.h"

namespace tarvo8 {
namespace {

// The written record as a string: the 114 columns.
std::string str(const PointRecord& z) { return std::string(z.view()); }

// ---- fields by the table ----

TEST(WrittenFields, NumbersWholesAndTextsSitInTheirColumns) {
  PointRecord z = point_record_template();
  put_identifier(z, 362800048.0);
  put_whole(z, PointField::P, 9);
  put_whole(z, PointField::AP, -2);
  put_whole(z, PointField::A, 8);
  // Rounded to four decimals and set right in columns 19-27: 72.41249 gives two blanks and
  // 72.4125.
  put_number(z, PointField::Height, 72.41249, 4);
  put_text(z, PointField::HST, "100");
  put_whole(z, PointField::Year, 1985);
  put_text(z, PointField::VM, "MBX");  // cut at the field's two columns
  put_text(z, PointField::Name, "KIRCHE");
  const std::string s = str(z);
  EXPECT_EQ(s.substr(0, 41), " 362800048;9;-2;8;  72.4125;100;1985;MB;K");
  EXPECT_EQ(s.substr(41, 6), "IRCHE ");
  EXPECT_EQ(s[70], ';');
}

TEST(WrittenFields, IdentifierBelowAMillionKeepsItsLeadingBlanks) {
  PointRecord z = point_record_template();
  put_identifier(z, 100004.0);
  EXPECT_EQ(str(z).substr(0, 13), "    100004; ;");
}

TEST(WrittenFields, ValuesThatDoNotFitAreAsterisks) {
  PointRecord z = point_record_template();
  put_whole(z, PointField::P, 12);
  put_number(z, PointField::Gravity, 12345678.9);  // F10.3 needs 12 columns
  const std::string s = str(z);
  EXPECT_EQ(s.substr(11, 1), "*");
  EXPECT_EQ(s.substr(100, 10), "**********");
  // The overflow stays inside its field: the separator in column 111 is still there.
  EXPECT_EQ(s[110], ';');
}

// ---- position and gravity of a point ----

class PositionAndGravity : public ::testing::Test {
 protected:
  PositionAndGravity() {
    m->pts.YPKO(1) = 3597966.1234;
    m->pts.XPKO(1) = 5799548.0006;
    m->pts.ZPLS(1).assign("LS");
    m->pts.SW(1) = 981260.94;
    m->pts.ZPSS(1).assign("SS");
  }
  std::string columns_72_to_114(PositionColumns pos = PositionColumns::WhenGiven) const {
    PointRecord z = point_record_template();
    put_position_and_gravity(z, m->pts, 1, m->fehlw, pos);
    const std::string s = str(z);
    EXPECT_EQ(s.substr(0, 71), str(point_record_template()).substr(0, 71));  // nothing before column 72
    return s.substr(71);
  }
  std::unique_ptr<Model> m = std::make_unique<Model>();
};

TEST_F(PositionAndGravity, BothGivenWithThreeDecimals) {
  // F12.3, F11.3, LST; F10.3, SST.
  EXPECT_EQ(columns_72_to_114(), " 3597966.123;5799548.001;LS ;981260.940;SS ");
}

TEST_F(PositionAndGravity, ValuesNotGivenStayBlank) {
  // Only the easting is missing, yet northing and LST go blank with it; gravity is judged on its
  // own.
  m->pts.YPKO(1) = m->fehlw.KMISS;
  EXPECT_EQ(columns_72_to_114(), "            ;           ;   ;981260.940;SS ");
  m->pts.SW(1) = m->fehlw.SMISS;
  EXPECT_EQ(columns_72_to_114(), "            ;           ;   ;          ;   ");
}

TEST_F(PositionAndGravity, AlwaysWritesThePositionEvenWithoutCoordinates) {
  EXPECT_EQ(columns_72_to_114(PositionColumns::Always), " 3597966.123;5799548.001;LS ;981260.940;SS ");
  m->pts.YPKO(1) = m->fehlw.KMISS;
  m->pts.XPKO(1) = m->fehlw.KMISS;
  m->pts.SW(1) = m->fehlw.SMISS;
  // KMISS is -999999999.999, which takes 14 characters with three decimals, so both coordinate
  // fields overflow to asterisks. LST is still written, and gravity stays blank by its own missing
  // value.
  EXPECT_EQ(columns_72_to_114(PositionColumns::Always), "************;***********;LS ;          ;   ");
}

}  // namespace
}  // namespace tarvo8
