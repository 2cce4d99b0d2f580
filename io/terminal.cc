// What the standard streams do alike on every system; the rest is in
// terminal_posix.cc and terminal_windows.cc.
#include "io/terminal.h"

#include <algorithm>

namespace rfretune {

void FdOutput::Write(std::string_view text) {
  buffer_ += text;
  if (buffer_.size() >= 64 * 1024) Flush();
}

bool FdInput::NextText() {
  for (;;) {
    if (Fill()) {
      raw_.swap(buffer_);
      buffer_.clear();
      decoder_.Decode(raw_, buffer_);
    } else if (!decoder_finished_) {
      decoder_finished_ = true;
      buffer_.clear();
      decoder_.Finish(buffer_);
    } else {
      return false;
    }
    position_ = 0;
    // What was read may all be held back: half a mark or a code unit.
    if (!buffer_.empty()) return true;
  }
}

bool FdInput::ReadLine(std::string& line) {
  line.clear();
  bool any = false;
  for (;;) {
    if (position_ >= buffer_.size() && !NextText()) return any;
    any = true;
    const std::size_t end = buffer_.find('\n', position_);
    const std::size_t stop = end == std::string::npos ? buffer_.size() : end;
    if (line.size() < kMaxLineLength) {
      line.append(buffer_, position_, std::min(stop - position_, kMaxLineLength - line.size()));
    }
    position_ = stop;
    if (end != std::string::npos) {
      ++position_;
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return true;
    }
  }
}

}  // namespace rfretune
