// The unit table: unit numbers mapped to open sequential text files.
//
// Reading gives the bytes of one line up to its newline (a trailing carriage return is
// dropped, so CRLF files read the same). Writing appends one record and a newline; on a
// unit opened with carriage control (the listing) the first character of each record is
// turned into a form feed ('1'), an empty line ('0') or nothing, and trailing blanks are
// trimmed. Data files are written byte for byte.
//
// Both directions go through a buffer of kBufferSize bytes per unit and plain read/write
// calls. A unit that fails (a read error, a line longer than kMaxLine bytes, a write, flush
// or close error) keeps failing, and the table remembers the first such failure of the run
// with the file's name and, for input, the line: the run asks for it at its checks and ends
// with it, so that no failure passes for the end of a file or for a complete output.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "util/text.h"

namespace tarvo8 {

enum class OpenStatus {
  Existing,  // the file must exist and be a regular file; it is read
  New,       // the file must not exist; it is created exclusively and written
  Either,    // a missing file is created, an existing one is written from its start
};

// Result of read_line.
enum : int32_t { kReadOk = 0, kReadEof = -1 };

// Longest line an input may hold, in bytes before its newline (a record is at most a few
// hundred bytes; anything longer is not a file of this system).
inline constexpr int64_t kMaxLine = 65536;

// The first failure of a unit in a run.
struct UnitFailure {
  enum Kind { None, LongLine, ReadError, WriteError };
  Kind kind = None;
  int unit = 0;
  int32_t err = 0;    // errno of a read or write error
  int64_t line = 0;   // input: number of the line that failed (1 = first line)
  Text<256> name;     // the file's name as opened
};

// Identity of a file name for the check that no output overwrites another file of the run.
struct FileIdentity {
  bool exists = false;
  bool regular = false;
  dev_t dev = 0;
  ino_t ino = 0;
};
FileIdentity file_identity(std::string_view name);
// Whether two names of a run denote one file: the same regular file, or, where neither
// exists yet, the same name in the same folder. Devices (/dev/null) are never the same.
bool same_file(std::string_view a, std::string_view b);

class UnitTable {
 public:
  static constexpr int kMaxUnit = 99;
  static constexpr std::size_t kBufferSize = 1 << 17;

  UnitTable() = default;
  UnitTable(const UnitTable&) = delete;
  UnitTable& operator=(const UnitTable&) = delete;
  ~UnitTable();

  // Opens `name` (trailing blanks ignored) on `unit`. Returns 0, or a positive error number
  // (the IOSTAT of the failed open). A unit that is already open is closed first. An input
  // that is not a regular file is refused (EISDIR for a folder, EINVAL otherwise); no open
  // waits for a FIFO.
  int32_t open(int unit, std::string_view name, OpenStatus status, bool carriage_control = false);

  // Reads the next line into buf (at most cap bytes kept; the rest of a longer line is
  // skipped). len receives the number of bytes kept. Returns kReadOk, kReadEof, or a
  // positive error number (also for a unit that is not open for reading). A line longer
  // than kMaxLine gives EOVERFLOW; a failed read its errno.
  int32_t read_line(int unit, char* buf, int cap, int& len);

  // Writes one record. Returns 0 or a positive error number.
  int32_t write(int unit, std::string_view record);

  // Writes out what the unit holds in its buffer. Returns 0 or a positive error number.
  int32_t flush(int unit);

  void rewind(int unit);
  // Closing a unit that is not open does nothing. An output is flushed and closed; a failure
  // of either is recorded as the unit's failure.
  void close(int unit);
  void close_all();
  bool is_open(int unit) const;
  bool is_output(int unit) const;
  // The unit's own failure (0 when it has none or is not open).
  int32_t error(int unit) const { return valid(unit) ? u_[unit].err : 0; }

  // The first failure since the last clear_failure().
  const UnitFailure& failure() const { return failure_; }
  void clear_failure() { failure_ = UnitFailure{}; }

 private:
  struct Unit {
    int fd = -1;
    bool cc = false;
    bool writing = false;
    int32_t err = 0;            // the unit's own failure; it keeps failing
    std::size_t pos = 0;        // reading: next byte of the buffer
    std::size_t end = 0;        // reading: end of the bytes read; writing: bytes held
    int64_t line = 0;           // lines read so far
    Text<256> name;
    std::unique_ptr<char[]> buf;  // made on the unit's first open and kept
  };
  Unit u_[kMaxUnit + 1];
  UnitFailure failure_;

  bool valid(int unit) const { return unit >= 1 && unit <= kMaxUnit; }
  void fail(int unit, UnitFailure::Kind kind, int32_t err, int64_t line);
  int32_t put(int unit, const char* p, std::size_t n);
  int32_t drain(int unit);
};

}  // namespace tarvo8
