#include "util/units.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

namespace tarvo8 {

using namespace files;

namespace {

// Whether the regular file is the one the program's standard output or error writes to: the
// host's message lines would then land in it.
bool standard_stream(const FileIdentity& id) {
  return same_regular(id, identity_of_fd(1)) || same_regular(id, identity_of_fd(2));
}

}  // namespace

UnitTable::~UnitTable() { close_all(); }

void UnitTable::fail(int unit, UnitFailure::Kind kind, int32_t err, int64_t line) {
  Unit& x = u_[unit];
  x.err = err;
  if (failure_.kind != UnitFailure::None) return;
  failure_.kind = kind;
  failure_.unit = unit;
  failure_.err = err;
  failure_.line = line;
  failure_.name = x.name;
}

int32_t UnitTable::clash(int unit, const FileIdentity& id, const std::string& target, OutputGuard* guard) const {
  if (guard != nullptr) {
    for (int i = 0; i < guard->n_inputs; ++i) {
      if (!same_regular(id, guard->inputs[i])) continue;
      guard->clash_input = i;
      return kOpenClash;
    }
  }
  for (int j = 1; j <= kMaxUnit; ++j) {
    const Unit& o = u_[j];
    if (j == unit || (o.fd < 0 && !o.claim.active()) || !o.writing) continue;
    const std::string& other = o.claim.active() ? o.claim.target : o.target;
    // Another output's temporary file is no name of this run's either.
    const bool same = same_regular(id, o.id) || same_regular(id, o.claim.temp_id) ||
                      (!target.empty() && target == other);
    if (!same) continue;
    if (guard != nullptr) guard->clash_unit = j;
    return kOpenClash;
  }
  return standard_stream(id) ? kOpenStandard : 0;
}

// Either and InPlace: the file is opened without losing a byte, compared, locked, and only
// then emptied (Either) or left for the first write to empty (InPlace).
int32_t UnitTable::open_output_in_place(int unit, Unit& x, const char* path, OpenStatus status,
                                        OutputGuard* guard) {
  constexpr int kFlags = O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
  // A file this open creates is known as such, so that a refusal can take it away again.
  for (int attempt = 0; attempt < 100 && x.fd < 0; ++attempt) {
    x.fd = retry_open(path, kFlags);
    if (x.fd >= 0 || errno != ENOENT) break;
    std::string reached;
    if (const int32_t e = follow_links(path, reached); e != 0) return e;
    x.fd = retry_open(reached.c_str(), kFlags | O_CREAT | O_EXCL);
    x.created = x.fd >= 0;
    if (x.created && absolute_name(reached, x.target) != 0) x.target.clear();
    if (x.fd < 0 && errno != EEXIST) break;
  }
  if (x.fd < 0) return errno_or(EIO);
  struct stat st {};
  int32_t e = ::fstat(x.fd, &st) != 0 ? errno_or(EIO) : 0;
  if (e == 0 && S_ISREG(st.st_mode)) {
    x.id = identity_of(st);
    std::string reached;
    if (!x.created && follow_links(path, reached) == 0 && absolute_name(reached, x.target) != 0) x.target.clear();
    e = clash(unit, x.id, x.target, guard);
    if (e == 0) e = lock_now(x.fd);
    if (e == 0 && status == OpenStatus::Either && ::ftruncate(x.fd, 0) != 0) e = errno_or(EIO);
    x.empty_first = status == OpenStatus::InPlace;
  }
  if (e == 0) e = clear_nonblock(x.fd);
  return e;
}

// Result and NewResult: the name is claimed and an existing file locked; the bytes go to a
// new temporary file in the folder of the file the name reaches.
int32_t UnitTable::open_result(int unit, Unit& x, const char* path, OpenStatus status, OutputGuard* guard) {
  struct stat st {};
  if (status == OpenStatus::Result && ::stat(path, &st) == 0 && !S_ISREG(st.st_mode)) {
    if (S_ISDIR(st.st_mode)) return EISDIR;
    // A device or FIFO, also as /dev/stdout, is written as it is: there is no file to be cut.
    x.fd = retry_open(path, O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (x.fd < 0) return errno_or(EIO);
    return clear_nonblock(x.fd);
  }
  Claim& c = x.claim;
  if (const int32_t e = claim_name(c, path, status == OpenStatus::NewResult); e != 0) return e;
  x.id = c.found;
  int32_t e = clash(unit, c.found, c.target, guard);
  if (e == 0) e = hold_claim(c);
  if (e != 0) return e;
  const Claim* others[kMaxUnit];
  int n_others = 0;
  for (int j = 1; j <= kMaxUnit; ++j) {
    if (j != unit && u_[j].claim.active()) others[n_others++] = &u_[j].claim;
  }
  x.fd = make_temporary(c, others, n_others, &e);
  return e;
}

int32_t UnitTable::open_output(int unit, Unit& x, const char* path, OpenStatus status, OutputGuard* guard) {
  return status == OpenStatus::Either || status == OpenStatus::InPlace
             ? open_output_in_place(unit, x, path, status, guard)
             : open_result(unit, x, path, status, guard);
}

int32_t UnitTable::open(int unit, std::string_view name, OpenStatus status, bool carriage_control,
                        OutputGuard* guard) {
  if (!valid(unit)) return EBADF;
  close(unit);
  char path[PATH_MAX];
  if (const int32_t e = c_name(name, path); e != 0) return e;
  if (path[0] == '\0') return ENOENT;
  Unit& x = u_[unit];
  // Without its buffer the unit cannot work: the run stops as out of memory, not as a file
  // that cannot be opened.
  if (!x.buf) x.buf.reset(new char[kBufferSize]);
  x.status = status;
  int32_t e = 0;
  try {
    if (status == OpenStatus::Existing || status == OpenStatus::New) {
      // Non-blocking for the open alone: a FIFO without a writer or reader must not hold the run.
      int flags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
      flags |= status == OpenStatus::Existing ? O_RDONLY : O_WRONLY | O_CREAT | O_EXCL;
      x.fd = retry_open(path, flags);
      if (x.fd < 0) e = errno_or(EIO);
      struct stat st {};
      if (e == 0 && ::fstat(x.fd, &st) != 0) e = errno_or(EIO);
      // An input is a regular file: a folder, a FIFO or a device (/dev/zero) has no lines to read.
      if (e == 0 && status == OpenStatus::Existing && !S_ISREG(st.st_mode)) e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
      if (e == 0) e = clear_nonblock(x.fd);
    } else {
      e = open_output(unit, x, path, status, guard);
    }
  } catch (...) {
    // Whatever the open had made goes with it: no descriptor, lock or temporary file stays.
    undo_open(x);
    throw;
  }
  if (e != 0) {
    undo_open(x);
    return e;
  }
  x.cc = carriage_control;
  x.writing = status != OpenStatus::Existing;
  x.name.assign(rtrim(name));
  return 0;
}

int32_t UnitTable::read_line(int unit, char* buf, int cap, int& len) {
  len = 0;
  if (!valid(unit) || u_[unit].fd < 0 || u_[unit].writing) return EBADF;
  Unit& x = u_[unit];
  if (x.err != 0) return x.err;
  char* const b = x.buf.get();
  const std::size_t room = cap > 0 ? static_cast<std::size_t>(cap) : 0;
  std::size_t kept = 0;  // bytes copied into buf
  int64_t n = 0;         // bytes of the line so far, newline not counted
  char last = '\0';      // the line's last byte so far
  bool any = false;
  for (;;) {
    if (x.pos == x.end) {
      ssize_t r = 0;
      do {
        r = ::read(x.fd, b, kBufferSize);
      } while (r < 0 && errno == EINTR);
      if (r < 0) {
        fail(unit, UnitFailure::ReadError, errno_or(EIO), x.line + 1);
        return x.err;
      }
      if (r == 0) {
        if (!any) return kReadEof;
        break;  // a last line without its newline
      }
      x.pos = 0;
      x.end = static_cast<std::size_t>(r);
    }
    any = true;
    const char* p = b + x.pos;
    const std::size_t avail = x.end - x.pos;
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', avail));
    const std::size_t take = nl != nullptr ? static_cast<std::size_t>(nl - p) : avail;
    if (take > 0) {
      if (kept < room) {
        const std::size_t c = std::min(take, room - kept);
        std::memcpy(buf + kept, p, c);
        kept += c;
      }
      n += static_cast<int64_t>(take);
      last = p[take - 1];
    }
    x.pos += take + (nl != nullptr ? 1 : 0);
    if (n > kMaxLine) {
      fail(unit, UnitFailure::LongLine, EOVERFLOW, x.line + 1);
      return x.err;
    }
    if (nl != nullptr) break;
  }
  x.line += 1;
  // CRLF lines read like LF lines: the carriage return goes when it is the line's last byte.
  if (last == '\r' && static_cast<int64_t>(kept) == n) --kept;
  len = static_cast<int>(kept);
  return kReadOk;
}

int32_t UnitTable::empty_in_place(int unit) {
  Unit& x = u_[unit];
  x.empty_first = false;
  int r = 0;
  do {
    r = ::ftruncate(x.fd, 0);
  } while (r != 0 && errno == EINTR);
  if (r != 0) fail(unit, UnitFailure::WriteError, errno_or(EIO), 0);
  x.wrote = true;
  return x.err;
}

int32_t UnitTable::drain(int unit) {
  Unit& x = u_[unit];
  // An output opened in place loses its old bytes when the first new ones go out.
  if (x.empty_first && x.end > 0 && empty_in_place(unit) != 0) {
    x.end = 0;
    return x.err;
  }
  std::size_t done = 0;
  while (done < x.end && x.err == 0) {
    const ssize_t w = ::write(x.fd, x.buf.get() + done, x.end - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) {
      fail(unit, UnitFailure::WriteError, w < 0 ? errno_or(EIO) : EIO, 0);
      break;
    }
    done += static_cast<std::size_t>(w);
    x.wrote = true;
  }
  x.end = 0;
  return x.err;
}

int32_t UnitTable::put(int unit, const char* p, std::size_t n) {
  Unit& x = u_[unit];
  while (n > 0 && x.err == 0) {
    if (x.end == kBufferSize && drain(unit) != 0) break;
    const std::size_t c = std::min(n, kBufferSize - x.end);
    std::memcpy(x.buf.get() + x.end, p, c);
    x.end += c;
    p += c;
    n -= c;
  }
  return x.err;
}

int32_t UnitTable::write(int unit, std::string_view record) {
  if (!valid(unit) || u_[unit].fd < 0 || !u_[unit].writing) return EBADF;
  Unit& x = u_[unit];
  if (x.err != 0) return x.err;
  char lead = '\0';  // form feed or empty line in front of the text, '\0' for none
  std::string_view text = record;
  if (x.cc) {
    const char cc = record.empty() ? ' ' : record[0];
    text = record.empty() ? record : rtrim(record.substr(1));
    lead = cc == '1' ? '\f' : cc == '0' ? '\n' : '\0';
  }
  // The usual case: lead, text and newline fit into the buffer behind what it holds.
  if (text.size() + 2 <= kBufferSize - x.end) {
    char* d = x.buf.get() + x.end;
    if (lead != '\0') *d++ = lead;
    if (!text.empty()) std::memcpy(d, text.data(), text.size());
    d[text.size()] = '\n';
    x.end = static_cast<std::size_t>(d + text.size() + 1 - x.buf.get());
    return 0;
  }
  if (lead != '\0') put(unit, &lead, 1);
  put(unit, text.data(), text.size());
  return put(unit, "\n", 1);
}

int32_t UnitTable::flush(int unit) {
  if (!valid(unit) || u_[unit].fd < 0 || !u_[unit].writing) return 0;
  if (u_[unit].err != 0) return u_[unit].err;
  return drain(unit);
}

void UnitTable::rewind(int unit) {
  if (!valid(unit) || u_[unit].fd < 0) return;
  Unit& x = u_[unit];
  if (x.writing) {
    if (x.err == 0) drain(unit);
  } else {
    x.pos = 0;
    x.end = 0;
    x.line = 0;
  }
  ::lseek(x.fd, 0, SEEK_SET);
}

void UnitTable::undo_open(Unit& x) {
  // A file this open created and could not use is not left behind.
  if (x.created && x.fd >= 0 && !x.target.empty() &&
      same_regular(identity_of_fd(x.fd), identity_of_entry(x.target.c_str()))) {
    ::unlink(x.target.c_str());
  }
  reset(x);
}

void UnitTable::reset(Unit& x) {
  if (x.fd >= 0) ::close(x.fd);
  release_claim(x.claim);
  x.fd = -1;
  x.cc = false;
  x.writing = false;
  x.empty_first = false;
  x.created = false;
  x.wrote = false;
  x.status = OpenStatus::Existing;
  x.id = FileIdentity{};
  x.target.clear();
  x.err = 0;
  x.pos = 0;
  x.end = 0;
  x.line = 0;
  x.name.blank();
}

void UnitTable::finish(int unit) {
  if (!valid(unit) || u_[unit].fd < 0 || !u_[unit].writing) return;
  Unit& x = u_[unit];
  if (x.status != OpenStatus::Result && x.status != OpenStatus::NewResult) return;
  if (x.err == 0) drain(unit);
  // On the disk before it has its name, so that no crash leaves a name on a file still empty.
  const bool file = x.claim.active();
  if (file && x.err == 0 && ::fsync(x.fd) != 0) fail(unit, UnitFailure::WriteError, errno_or(EIO), 0);
  // A close can report a write that failed late (a full disk over the network).
  if (::close(x.fd) != 0 && x.err == 0 && errno != EINTR) fail(unit, UnitFailure::WriteError, errno_or(EIO), 0);
  x.fd = -1;
  if (!file) reset(x);  // a device: nothing to name
}

// A result file whose name no longer holds what the run found there: recorded, and left under
// its temporary name, which the message gives.
void UnitTable::name_taken_failure(int unit) {
  const bool first = failure_.kind == UnitFailure::None;
  fail(unit, u_[unit].claim.never_replace ? UnitFailure::NameTaken : UnitFailure::NameLost, EEXIST, 0);
  if (first) failure_.kept_in.assign(u_[unit].claim.temp_shown);
  release_claim(u_[unit].claim, true);
  reset(u_[unit]);
}

bool UnitTable::check_names(const int32_t* units, int n) {
  for (int i = 0; i < n; ++i) {
    const int unit = units[i];
    if (!valid(unit) || !u_[unit].claim.active() || u_[unit].fd >= 0) continue;
    if (claim_holds(u_[unit].claim)) continue;
    name_taken_failure(unit);
    return false;
  }
  return true;
}

bool UnitTable::publish(const int32_t* units, int n) {
  Claim* cs[kMaxUnit] = {};
  int32_t of[kMaxUnit] = {};
  int m = 0;
  for (int i = 0; i < n && m < kMaxUnit; ++i) {
    const int unit = units[i];
    if (!valid(unit)) continue;
    if (u_[unit].claim.active() && u_[unit].fd < 0 && u_[unit].err == 0) {
      cs[m] = &u_[unit].claim;
      of[m++] = unit;
    }
  }
  int failed = -1;
  if (give_names(cs, m, &failed) != 0) {
    const int unit = of[failed >= 0 ? failed : 0];
    name_taken_failure(unit);
    return false;
  }
  for (int i = 0; i < m; ++i) reset(u_[of[i]]);
  return true;
}

void UnitTable::close(int unit) {
  if (!valid(unit) || (u_[unit].fd < 0 && !u_[unit].claim.active())) return;
  Unit& x = u_[unit];
  const bool result = x.claim.active();
  const bool open = x.fd >= 0;  // not a result file already finished
  // A result file not published is removed: what it still holds need not go out first.
  if (open && x.writing && x.err == 0 && !result) drain(unit);
  // A close can report a write that failed late (a full disk over the network).
  if (open && ::close(x.fd) != 0 && x.writing && !result && x.err == 0 && errno != EINTR) {
    fail(unit, UnitFailure::WriteError, errno_or(EIO), 0);
  }
  // A listing that this open created and nothing was written to was never there.
  if (open && x.created && !x.wrote && x.status == OpenStatus::InPlace && !x.target.empty()) {
    const FileIdentity there = identity_of_entry(x.target.c_str());
    if (same_regular(there, x.id)) ::unlink(x.target.c_str());
  }
  x.fd = -1;
  reset(x);
}

void UnitTable::close_failed_result(int unit) {
  if (!valid(unit)) return;
  Unit& x = u_[unit];
  if (!x.claim.active()) {
    close(unit);
    return;
  }
  if (x.fd >= 0) ::close(x.fd);
  x.fd = -1;
  empty_name(x.claim);
  reset(x);
}

void UnitTable::close_all() {
  for (int i = 1; i <= kMaxUnit; ++i) close(i);
}

bool UnitTable::is_open(int unit) const { return valid(unit) && u_[unit].fd >= 0; }

bool UnitTable::is_output(int unit) const { return is_open(unit) && u_[unit].writing; }

FileIdentity UnitTable::identity(int unit) const {
  struct stat st {};
  if (!is_open(unit) || ::fstat(u_[unit].fd, &st) != 0) return FileIdentity{};
  return identity_of(st);
}

std::string_view UnitTable::temporary_name(int unit) const {
  return valid(unit) ? std::string_view(u_[unit].claim.temp_shown) : std::string_view();
}

}  // namespace tarvo8
