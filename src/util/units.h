// The unit table: unit numbers mapped to open sequential text files.
//
// Reading gives the bytes of one line up to its newline (a trailing carriage return is
// dropped, so CRLF files read the same). Writing appends one record and a newline; on a
// unit opened with carriage control (the listing) the first character of each record is
// turned into a form feed ('1'), an empty line ('0') or nothing, and trailing blanks are
// trimmed. Data files are written byte for byte.
//
// Outputs never destroy what they must not: an output opened in place is compared, as the
// file it reaches, with the run's inputs and with every output already open, and is locked
// (an exclusive advisory lock, never waited for) before its old bytes go. A result file is
// written under a temporary name in its folder and gets its name only when the run keeps it
// and it closes without error; a result file not kept is removed when it closes, so a failed
// or stopped run leaves none cut under its name.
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
#include <string>
#include <string_view>

#include "util/text.h"

namespace tarvo8 {

enum class OpenStatus {
  Existing,   // the file must exist and be a regular file; it is read
  New,        // the file must not exist; it is created exclusively and written
  Either,     // a missing file is created, an existing one is locked and written from its start
  InPlace,    // as Either, but an existing file keeps its bytes until the unit's first write
  Result,     // a result file: written under a temporary name, which replaces the file of its
              // name (or the file a symbolic link of that name points to) when kept
  NewResult,  // a result file whose name must not exist: it is never replaced, not even by a
              // file that appears under the name while the run writes
};

// Result of read_line.
enum : int32_t { kReadOk = 0, kReadEof = -1 };

// Results of open beyond 0 and the positive error numbers.
enum : int32_t {
  kOpenLocked = -2,  // another run holds the output locked; nothing of it was touched
  kOpenClash = -3,   // the output is an input or an output already open (OutputGuard says which)
};

// Longest line an input may hold, in bytes before its newline (a record is at most a few
// hundred bytes; anything longer is not a file of this system).
inline constexpr int64_t kMaxLine = 65536;

// The first failure of a unit in a run.
struct UnitFailure {
  // NameTaken: a result file that must not replace a file could not be given its name;
  // `name` is then the temporary name it stays under.
  enum Kind { None, LongLine, ReadError, WriteError, NameTaken };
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
// exists yet, the same name in the same folder once symbolic links are followed. Devices
// (/dev/null) are never the same.
bool same_file(std::string_view a, std::string_view b);

// Whether anything has that name (trailing blanks ignored): a file, a folder, or a symbolic
// link, dangling or not.
bool name_taken(std::string_view name);

// Whether a name (trailing blanks ignored) holds a byte below 0x20, a NUL above all: no open
// takes such a name.
bool has_control_byte(std::string_view name);

// What an output opened in place or a result file must not be. On kOpenClash, clash_input
// is the index of the input it is, or clash_unit the open output unit it is.
struct OutputGuard {
  const FileIdentity* inputs = nullptr;
  int n_inputs = 0;
  int clash_input = -1;
  int clash_unit = 0;
};

class UnitTable {
 public:
  static constexpr int kMaxUnit = 99;
  static constexpr std::size_t kBufferSize = 1 << 17;

  UnitTable() = default;
  UnitTable(const UnitTable&) = delete;
  UnitTable& operator=(const UnitTable&) = delete;
  ~UnitTable();

  // Opens `name` (trailing blanks ignored) on `unit`. Returns 0, or a positive error number
  // (the IOSTAT of the failed open), or for an output kOpenLocked or kOpenClash. A unit that
  // is already open is closed first. A name with a control byte gives EINVAL. An input that
  // is not a regular file is refused (EISDIR for a folder, EINVAL otherwise); no open waits
  // for a FIFO. An output that is no regular file (/dev/null) is written as it is: it is
  // neither locked, compared, emptied nor written under a temporary name.
  //
  // Outputs opened Either, InPlace, Result or NewResult are compared, as the regular file
  // their name reaches, with guard's inputs and with every output unit open (kOpenClash),
  // and an existing one is locked (kOpenLocked when another open file holds the lock). A
  // result file's existing file stays locked until the unit closes; where it does not exist
  // yet, its name must not reach the name of another open result file. The temporary file
  // is created with mode 0666 less the umask, or with the permission bits of the file it
  // will replace. NewResult also fails with EEXIST when the name exists at its open.
  int32_t open(int unit, std::string_view name, OpenStatus status, bool carriage_control = false,
               OutputGuard* guard = nullptr);

  // Marks a result file as whole: its close gives it its name. Other units ignore it.
  void keep(int unit);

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
  // of either is recorded as the unit's failure. A result file marked by keep() is written
  // through to the disk and given its name; one not kept, or failed, is removed (a NewResult
  // whose name was taken meanwhile stays under its temporary name, as a NameTaken failure).
  void close(int unit);
  // Closes every unit: result files not kept are removed. The destructor does the same.
  void close_all();
  bool is_open(int unit) const;
  bool is_output(int unit) const;
  // Identity of the file open on the unit (not exists when it is not open).
  FileIdentity identity(int unit) const;
  // The temporary name a result file is written under (empty for other units).
  std::string_view temporary_name(int unit) const;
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
    bool empty_first = false;   // InPlace: the first write empties the file
    OpenStatus status = OpenStatus::Existing;
    bool kept = false;          // a result file marked whole
    int guard_fd = -1;          // a result file: the locked file it will replace
    FileIdentity id;            // the file reached: the open one, or the one to be replaced
    std::string target;         // a result file: absolute name it gets, links followed
    std::string temp;           // a result file: absolute temporary name, empty for none
    std::string temp_shown;     // the temporary name as messages show it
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
  int32_t empty_in_place(int unit);
  int32_t open_output_in_place(int unit, Unit& x, const char* path, OpenStatus status, OutputGuard* guard);
  int32_t open_result(int unit, Unit& x, const char* path, OpenStatus status, OutputGuard* guard);
  int32_t clash(int unit, const FileIdentity& id, const std::string& target, OutputGuard* guard) const;
  void give_name(int unit);
};

}  // namespace tarvo8
