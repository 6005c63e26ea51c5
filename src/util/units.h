// The unit table: unit numbers mapped to open sequential text files.
//
// Reading gives the bytes of one line up to its newline (a trailing carriage return is
// dropped, so CRLF files read the same). Writing appends one record and a newline; on a
// unit opened with carriage control (the listing) the first character of each record is
// turned into a form feed ('1'), an empty line ('0') or nothing, and trailing blanks are
// trimmed. Data files are written byte for byte.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace tarvo8 {

enum class OpenStatus {
  Existing,  // the file must exist; it is read
  New,       // the file must not exist; it is created exclusively and written
  Either,    // a missing file is created, an existing one is written from its start
};

// Result of read_line.
enum : int32_t { kReadOk = 0, kReadEof = -1 };

class UnitTable {
 public:
  static constexpr int kMaxUnit = 99;

  UnitTable() = default;
  UnitTable(const UnitTable&) = delete;
  UnitTable& operator=(const UnitTable&) = delete;
  ~UnitTable();

  // Opens `name` (trailing blanks ignored) on `unit`. Returns 0, or a positive error number
  // (the IOSTAT of the failed open). A unit that is already open is closed first.
  int32_t open(int unit, std::string_view name, OpenStatus status, bool carriage_control = false);

  // Reads the next line into buf (at most cap bytes kept; the rest of a longer line is
  // skipped). len receives the number of bytes kept. Returns kReadOk, kReadEof, or a
  // positive error number (also for a unit that is not open for reading).
  int32_t read_line(int unit, char* buf, int cap, int& len);

  // Writes one record. Returns 0 or a positive error number.
  int32_t write(int unit, std::string_view record);

  void rewind(int unit);
  // Closing a unit that is not open does nothing; failures are ignored.
  void close(int unit);
  void close_all();
  bool is_open(int unit) const;

 private:
  struct Unit {
    std::FILE* f = nullptr;
    bool cc = false;
    bool writing = false;
  };
  Unit u_[kMaxUnit + 1];
  bool valid(int unit) const { return unit >= 1 && unit <= kMaxUnit; }
};

}  // namespace tarvo8
