#include "platform/base/bounded_line.h"

#include <istream>

namespace platform {

LineRead readBoundedLine(std::istream& in, std::string& line, size_t maxBytes) {
  line.clear();
  bool any = false;
  bool tooLong = false;
  char block[65536];
  while (true) {
    // Stops before a line feed, after a full block, or at the end of input.
    in.get(block, sizeof block, '\n');
    const auto n = static_cast<size_t>(in.gcount());
    if (n > 0) {
      any = true;
      const size_t room = tooLong ? 0 : maxBytes - line.size();
      if (n > room) {
        line.append(block, room);
        tooLong = true;
      } else {
        line.append(block, n);
      }
    }
    if (in.eof()) break;
    in.clear();  // nothing read only when a line feed is next
    if (in.peek() == '\n') {
      in.ignore();
      return tooLong ? LineRead::tooLong : LineRead::line;
    }
    if (in.eof()) break;
  }
  if (!any) return LineRead::end;
  return tooLong ? LineRead::tooLong : LineRead::line;
}

}  // namespace platform
