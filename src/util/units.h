// The unit table: unit numbers mapped to open sequential text files.
//
// Reading gives the bytes of one line up to its newline (a trailing carriage return is
// dropped, so CRLF files read the same). Writing appends one record and a newline; on a
// unit opened with carriage control (the listing) the first character of each record is
// turned into a form feed ('1'), an empty line ('0') or nothing, and trailing blanks are
// trimmed. Data files are written byte for byte.
//
// Outputs never destroy what they must not: an output opened in place is compared, as the
// file it reaches, with the run's inputs, with every output already open and with the files
// the program's standard output and error write to, and is locked (an exclusive advisory
// lock, never waited for) before its old bytes go. A result file is written under a
// temporary name and gets its name only by publish() (util/publication.h has the rules).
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

#include "util/file_identity.h"
#include "util/publication.h"
#include "util/text.h"

namespace tarvo8 {

enum class OpenStatus {
  Existing,   // the file must exist and be a regular file; it is read
  New,        // the file must not exist; it is created exclusively and written
  Either,     // a missing file is created, an existing one is locked and written from its start
  InPlace,    // as Either, but an existing file keeps its bytes until the unit's first write
  Result,     // a result file: written under a temporary name, which replaces the file of its
              // name (or the file a symbolic link of that name points to) when published
  NewResult,  // a result file whose name must not exist: it is never replaced, not even by a
              // file that appears under the name while the run writes
};

// Result of read_line.
enum : int32_t { kReadOk = 0, kReadEof = -1 };

// Longest line an input may hold, in bytes before its newline (a record is at most a few
// hundred bytes; anything longer is not a file of this system).
inline constexpr int64_t kMaxLine = 65536;

// The first failure of a unit in a run.
struct UnitFailure {
  // NameTaken: a result file that never replaces a file found its name taken; NameLost: a
  // result file's name no longer holds what the run found there. Either way `kept_in` is the
  // temporary name the new file stays under.
  enum Kind { None, LongLine, ReadError, WriteError, NameTaken, NameLost };
  Kind kind = None;
  int unit = 0;
  int32_t err = 0;    // errno of a read or write error
  int64_t line = 0;   // input: number of the line that failed (1 = first line)
  Text<256> name;     // the file's name as opened
  Text<256> kept_in;  // NameTaken, NameLost: the temporary file that keeps the result
};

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
  // (the IOSTAT of the failed open), or for an output kOpenLocked, kOpenClash or
  // kOpenStandard. A unit that is already open is closed first. A name with a control byte
  // gives EINVAL. An input that is not a regular file is refused (EISDIR for a folder, EINVAL
  // otherwise); no open waits for a FIFO. An output that is no regular file (/dev/null, a
  // pipe, also reached as /dev/stdout) is written as it is: it is neither locked, compared,
  // emptied nor written under a temporary name. A unit's buffer that cannot be had throws
  // std::bad_alloc, as any other allocation of the open; the unit then holds nothing.
  //
  // Outputs opened Either, InPlace, Result or NewResult are compared, as the regular file
  // their name reaches, with guard's inputs and with every output unit open (kOpenClash),
  // and with the files of descriptors 1 and 2 (kOpenStandard); an existing one is locked
  // (kOpenLocked when another open file holds the lock). A result file's name is claimed
  // (util/publication.h); where it does not exist yet, it must not reach the name of another
  // result file open. NewResult also fails with EEXIST when the name exists at its open.
  // An InPlace output that this open created is removed again by a close before anything
  // was written to it.
  int32_t open(int unit, std::string_view name, OpenStatus status, bool carriage_control = false,
               OutputGuard* guard = nullptr);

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

  // A result file whose bytes are all written: flushed, written through to the disk and
  // closed, a failure of any of these recorded as the unit's failure. Its claim stays, and
  // its file under the temporary name, until publish() or a close. Other units: nothing.
  void finish(int unit);
  // Whether every finished result file among `units` could still be given its name (the
  // names still hold what the run found there). The first that could not is recorded as a
  // NameTaken or NameLost failure.
  bool check_names(const int32_t* units, int n);
  // Gives the finished result files among `units` their names together (all or none, as
  // far as the file system allows) and closes them. False when a name no longer holds what
  // the run found: that failure is recorded as NameTaken or NameLost, the new file stays under its
  // temporary name, and the other units stay finished for a close.
  bool publish(const int32_t* units, int n);
  // Closing a unit that is not open does nothing. An output is flushed and closed; a failure
  // of either is recorded as the unit's failure. A result file not published is removed,
  // and its name left as it is.
  void close(int unit);
  // The close of a result file of a run that failed: the name gets an empty file where it
  // held one (as an output opened for writing would have been left), and none where it was
  // free, so that no earlier run's result stands beside the failed run's listing.
  void close_failed_result(int unit);
  // Closes every unit as close() does. The destructor does the same.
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
    bool created = false;       // InPlace: this open created the file
    bool wrote = false;         // a byte went out (or the file was emptied)
    OpenStatus status = OpenStatus::Existing;
    FileIdentity id;            // the file reached: the open one, or the one to be replaced
    std::string target;         // in place: absolute name reached, links followed
    Claim claim;                // a result file: its name and temporary file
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
  void name_taken_failure(int unit);
  int32_t put(int unit, const char* p, std::size_t n);
  int32_t drain(int unit);
  int32_t empty_in_place(int unit);
  int32_t open_output(int unit, Unit& x, const char* path, OpenStatus status, OutputGuard* guard);
  int32_t open_output_in_place(int unit, Unit& x, const char* path, OpenStatus status, OutputGuard* guard);
  int32_t open_result(int unit, Unit& x, const char* path, OpenStatus status, OutputGuard* guard);
  int32_t clash(int unit, const FileIdentity& id, const std::string& target, OutputGuard* guard) const;
  void reset(Unit& x);
  void undo_open(Unit& x);
};

}  // namespace tarvo8
