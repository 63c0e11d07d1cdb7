#include "sonveil/tts/frontend/file_contents.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "sonveil/text/unicode_text.h"

namespace sonveil {

std::string readFileContents(const std::filesystem::path& file) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "open " + file.string());
  struct stat st {};
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    const int err = S_ISDIR(st.st_mode) ? EISDIR : errno;
    ::close(fd);
    throw std::system_error(err, std::generic_category(), "read " + file.string());
  }
  std::string out;
  out.reserve(static_cast<std::size_t>(st.st_size));
  char buffer[1 << 16];
  for (;;) {
    const ssize_t r = ::read(fd, buffer, sizeof buffer);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {
      const int err = errno;
      ::close(fd);
      throw std::system_error(err, std::generic_category(), "read " + file.string());
    }
    if (r == 0) break;
    out.append(buffer, static_cast<std::size_t>(r));
  }
  ::close(fd);
  return out;
}

std::string readUtf8FileContents(const std::filesystem::path& file) {
  std::string text = readFileContents(file);
  if (!unicode::isValidUtf8(text)) {
    throw std::system_error(std::make_error_code(std::errc::illegal_byte_sequence), "decode " + file.string());
  }
  return text;
}

}  // namespace sonveil
