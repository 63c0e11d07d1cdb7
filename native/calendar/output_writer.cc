#include "calendar/output_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvik::calendar {
namespace {

bool writeAll(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string serialize(const nlohmann::json& value) {
  // nlohmann's objects are ordered maps, so keys already come out ascending.
  const std::string compact = value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  std::string result;
  result.reserve(compact.size() + 8);
  // Outside strings compact JSON has no "/", so every one found is inside a string.
  std::size_t at = 0;
  for (std::size_t slash; (slash = compact.find('/', at)) != std::string::npos; at = slash + 1) {
    result.append(compact, at, slash - at);
    result += "\\/";
  }
  result.append(compact, at, std::string::npos);
  result += '\n';
  return result;
}

std::optional<std::string> writeOutput(const std::string& bytes, const std::optional<std::string>& outFile) {
  auto failed = [](const std::string& what) { return what + ": " + std::strerror(errno); };
  if (!outFile) {
    if (!writeAll(STDOUT_FILENO, bytes)) return failed("cannot write standard output");
    return std::nullopt;
  }

  const std::string part = *outFile + ".part";
  // A stale part file (or a link planted in its place) goes first; O_EXCL|O_NOFOLLOW then
  // guarantees the bytes land in a file this run created.
  ::unlink(part.c_str());
  const int fd = ::open(part.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return failed("cannot create " + part);
  std::optional<std::string> error;
  if (::fchmod(fd, 0600) != 0 || !writeAll(fd, bytes)) error = failed("cannot write " + part);
  if (::close(fd) != 0 && !error) error = failed("cannot write " + part);
  // rename replaces the old file in one step; on any failure the old file is left alone.
  if (!error && ::rename(part.c_str(), outFile->c_str()) != 0) error = failed("cannot move " + part + " to " + *outFile);
  if (error) ::unlink(part.c_str());
  return error;
}

}  // namespace orvik::calendar
