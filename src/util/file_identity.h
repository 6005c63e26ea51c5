// Names and identities of files: what a name reaches, whether two names are one file, and the
// small system calls the unit table and the publication of result files share.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <climits>
#include <cstdint>
#include <string>
#include <string_view>

namespace tarvo8 {

// Results of an output's open beyond 0 and the positive error numbers.
enum : int32_t {
  kOpenLocked = -2,    // another run holds the output locked; nothing of it was touched
  kOpenClash = -3,     // the output is an input or an output already open (OutputGuard says which)
  kOpenStandard = -4,  // the output is the file the program's standard output or error writes to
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

namespace files {

// The name without trailing blanks as a C string: 0, ENAMETOOLONG when it does not fit, or
// EINVAL when it holds a control byte (a NUL would end the name early, and two names that
// differ behind it would be one file).
int32_t c_name(std::string_view name, char (&out)[PATH_MAX]);

// errno when it is set, else the fallback.
int errno_or(int fallback);

// The folder part of a name, with its last '/', or "" for a name in the working folder.
std::string folder_of(const std::string& path);

// Follows the symbolic links of the name's last part (at most 40, as the kernel does). `out`
// is the name of the file they end at, which need not exist. 0, ELOOP, or the error of a
// look-up other than a missing file.
int32_t follow_links(const std::string& path, std::string& out);

// The absolute name of a file (existing or not) whose folder exists: the folder's real path
// and the last part. 0 or the error of the folder's look-up (ENOENT for a missing folder).
int32_t absolute_name(const std::string& path, std::string& out);

// open(2) with mode 0666, retried on EINTR.
int retry_open(const char* path, int flags);

// Takes the exclusive lock without waiting: 0, kOpenLocked, or the error of the call.
int32_t lock_now(int fd);

// Back to blocking reads and writes once the open has not waited.
int32_t clear_nonblock(int fd);

FileIdentity identity_of(const struct stat& st);
// The identity of an open file (not exists when fstat fails).
FileIdentity identity_of_fd(int fd);
// The identity of what stands under a name itself, a link not followed.
FileIdentity identity_of_entry(const char* path);
bool same_regular(const FileIdentity& a, const FileIdentity& b);

}  // namespace files
}  // namespace tarvo8
