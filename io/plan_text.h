// Reads the text of an edit plan: a file named on the command line, or
// standard input for "-".
#ifndef RFRETUNE_IO_PLAN_TEXT_H_
#define RFRETUNE_IO_PLAN_TEXT_H_

#include <cstddef>
#include <optional>
#include <string>

namespace rfretune {

// Reads the whole text into `text`, at most `limit` bytes; more is an
// error, found without holding more than limit + one read's bytes. Only a
// regular file is read: a folder, a FIFO or a device is refused rather
// than waited on. Returns the reason, in one line, when it cannot be read.
std::optional<std::string> ReadPlanText(const std::string& name, std::size_t limit,
                                        std::string& text);

}  // namespace rfretune

#endif  // RFRETUNE_IO_PLAN_TEXT_H_
