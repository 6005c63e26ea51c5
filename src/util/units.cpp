#include "util/units.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <string>

#include "util/text.h"

namespace tarvo8 {

UnitTable::~UnitTable() { close_all(); }

int32_t UnitTable::open(int unit, std::string_view name, OpenStatus status, bool carriage_control) {
  if (!valid(unit)) return EBADF;
  close(unit);
  const std::string path(rtrim(name));
  if (path.empty()) return ENOENT;
  const char* mode = "rb";
  if (status == OpenStatus::New) mode = "wbx";
  if (status == OpenStatus::Either) mode = "wb";
  errno = 0;
  std::FILE* f = std::fopen(path.c_str(), mode);
  if (f == nullptr) return errno > 0 ? errno : EIO;
  u_[unit].f = f;
  u_[unit].cc = carriage_control;
  u_[unit].writing = status != OpenStatus::Existing;
  return 0;
}

int32_t UnitTable::read_line(int unit, char* buf, int cap, int& len) {
  len = 0;
  if (!valid(unit) || u_[unit].f == nullptr || u_[unit].writing) return EBADF;
  std::FILE* f = u_[unit].f;
  // A unit belongs to one run on one thread: the stream needs no lock per byte.
  int ch = getc_unlocked(f);
  if (ch == EOF) return std::ferror(f) ? EIO : kReadEof;
  while (ch != EOF && ch != '\n') {
    if (len < cap) buf[len] = static_cast<char>(ch);
    ++len;
    ch = getc_unlocked(f);
  }
  if (len > cap) len = cap;
  // CRLF lines read like LF lines (only when the CR was kept).
  if (len > 0 && len <= cap && buf[len - 1] == '\r') --len;
  return kReadOk;
}

int32_t UnitTable::write(int unit, std::string_view record) {
  if (!valid(unit) || u_[unit].f == nullptr || !u_[unit].writing) return EBADF;
  std::FILE* f = u_[unit].f;
  if (u_[unit].cc) {
    const char cc = record.empty() ? ' ' : record[0];
    std::string_view text = record.empty() ? record : rtrim(record.substr(1));
    if (cc == '1') std::fputc('\f', f);
    if (cc == '0') std::fputc('\n', f);
    std::fwrite(text.data(), 1, text.size(), f);
  } else {
    std::fwrite(record.data(), 1, record.size(), f);
  }
  std::fputc('\n', f);
  return std::ferror(f) ? EIO : 0;
}

void UnitTable::rewind(int unit) {
  if (valid(unit) && u_[unit].f != nullptr) std::rewind(u_[unit].f);
}

void UnitTable::close(int unit) {
  if (!valid(unit) || u_[unit].f == nullptr) return;
  std::fclose(u_[unit].f);
  u_[unit] = Unit{};
}

void UnitTable::close_all() {
  for (int i = 1; i <= kMaxUnit; ++i) close(i);
}

bool UnitTable::is_open(int unit) const { return valid(unit) && u_[unit].f != nullptr; }

}  // namespace tarvo8
