// A power cut at any moment of a run that changes a file. The test traces
// a real run's calls that make bytes and names durable (strace), replays
// them over a model of the folder, and builds every state a cut allows as
// real files:
//
//   - a write to a file after that file's last sync may be lost whole, kept
//     whole, or kept in part, by 512-byte sectors of the file;
//   - a create, link, rename or unlink in the folder that no sync of the
//     folder followed may be lost.
//
// On each state it lists the file, then runs the next run that changes
// nothing of its own (--apply of a plan with no rows), which finishes a
// change that a journal holds. The file must then hold its old bytes or
// exactly what the uninterrupted run left, the new ones whenever the
// journal was whole; the listing before that run must show the file as
// the run leaves it; no file under a backup's name may hold anything but
// the whole original, and nothing of the journal or a partial file may be
// left.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "io/journal.h"
#include "tests/app/program_run.h"
#include "tests/support/test_support.h"

namespace rfretune {
namespace {

using testing::Bytes;
using testing::DemoBytes;
using testing::Finished;
using testing::Launch;
using testing::ReadFileBytes;
using testing::RunLaunch;
using testing::RunPiped;
using testing::TempDir;

constexpr std::int64_t kSector = 512;

// ---------------------------------------------------------------------------
// The trace: strace -f -y -xx, one call a line, every string and every
// descriptor's path written as \xNN escapes.

struct Argument {
  std::string text = {};   // as strace wrote it
  std::string value = {};  // a string argument, decoded
  std::string path = {};   // a descriptor's path (-y), decoded
  bool is_string = false;
  bool has_path = false;
};

struct Call {
  std::string name = {};
  std::vector<Argument> arguments = {};
  long long result = -1;
  std::string result_path = {};  // a descriptor returned, with its path
  std::string line = {};
};

std::string Decode(const std::string& text, std::size_t from, std::size_t to) {
  std::string out;
  for (std::size_t at = from; at < to; ++at) {
    if (text[at] != '\\' || at + 1 >= to) {
      out += text[at];
      continue;
    }
    const char next = text[++at];
    if (next == 'x' && at + 2 < to) {
      out += static_cast<char>(std::stoi(text.substr(at + 1, 2), nullptr, 16));
      at += 2;
    } else if (next == 'n') {
      out += '\n';
    } else if (next == 't') {
      out += '\t';
    } else if (next == 'r') {
      out += '\r';
    } else {
      out += next;
    }
  }
  return out;
}

Argument ParseArgument(const std::string& text) {
  Argument argument{.text = text};
  if (!text.empty() && text[0] == '"') {
    const std::size_t end = text.rfind('"');
    argument.is_string = true;
    argument.value = Decode(text, 1, end);
    // A string strace cut short ends in "...": its bytes are not all known.
    if (text.compare(end + 1, std::string::npos, "...") == 0) argument.is_string = false;
    return argument;
  }
  const std::size_t open = text.find('<');
  if (open != std::string::npos && text.back() == '>') {
    argument.has_path = true;
    argument.path = Decode(text, open + 1, text.size() - 1);
  }
  return argument;
}

// False for what is no finished call: a signal, the end of a process, or a
// call that strace shows in two halves.
bool ParseCall(const std::string& line, Call& call) {
  call = Call{.line = line};
  std::size_t at = line.find(' ');
  if (at == std::string::npos) return false;
  at = line.find_first_not_of(' ', at);
  if (at == std::string::npos) return false;
  const std::size_t open = line.find('(', at);
  if (open == std::string::npos) return false;
  call.name = line.substr(at, open - at);
  if (call.name.empty() || !std::all_of(call.name.begin(), call.name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
      })) {
    return false;
  }
  int depth = 0;
  bool in_string = false;
  std::size_t start = open + 1;
  std::size_t close = std::string::npos;
  for (std::size_t i = open + 1; i < line.size() && close == std::string::npos; ++i) {
    const char c = line[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '(' || c == '[' || c == '{' || c == '<') {
      ++depth;
    } else if (c == ']' || c == '}' || c == '>') {
      --depth;
    } else if (c == ')') {
      if (depth == 0) {
        close = i;
      } else {
        --depth;
      }
    } else if (c == ',' && depth == 0) {
      std::string piece = line.substr(start, i - start);
      piece.erase(0, piece.find_first_not_of(' '));
      call.arguments.push_back(ParseArgument(piece));
      start = i + 1;
    }
  }
  if (close == std::string::npos) return false;  // <unfinished ...>
  std::string piece = line.substr(start, close - start);
  piece.erase(0, piece.find_first_not_of(' '));
  if (!piece.empty()) call.arguments.push_back(ParseArgument(piece));
  const std::size_t equals = line.find(" = ", close);
  if (equals == std::string::npos) return false;
  const std::string result = line.substr(equals + 3);
  call.result = std::strtoll(result.c_str(), nullptr, 10);
  const std::size_t path_open = result.find('<');
  const std::size_t space = result.find(' ');
  if (path_open != std::string::npos && (space == std::string::npos || path_open < space)) {
    call.result_path = Decode(result, path_open + 1, result.find('>', path_open));
  }
  return true;
}

// ---------------------------------------------------------------------------
// What the run did to the folder, in order.

struct Step {
  enum Kind { kWrite, kTruncate, kSync, kFolderSync, kCreate, kRename, kLink, kUnlink } kind;
  std::string name;         // the file (or the name the step takes away)
  std::string to;           // kRename and kLink: the new name
  std::int64_t offset = 0;  // kWrite: where; kTruncate: the new size
  Bytes bytes = {};
  std::string shown;  // for messages
};

// Reads the trace into steps on the folder's files; a call on the folder
// that the model does not know fails the test.
std::vector<Step> StepsOf(const std::string& trace, const std::string& folder) {
  std::vector<Step> steps;
  const auto in_folder = [&](const std::string& path, std::string& name) {
    std::string full = path;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    const std::size_t slash = full.rfind('/');
    if (slash == std::string::npos || full.substr(0, slash) != folder) return false;
    name = full.substr(slash + 1);
    return true;
  };
  const auto is_folder = [&](const std::string& path) {
    std::string full = path;
    while (full.size() > 1 && full.back() == '/') full.pop_back();
    return full == folder;
  };
  // A name argument, whole, from the folder argument before it.
  const auto full_name = [](const Call& call, std::size_t folder_at, std::size_t name_at) {
    const std::string& name = call.arguments[name_at].value;
    if (!name.empty() && name[0] == '/') return name;
    return call.arguments[folder_at].path + "/" + name;
  };
  std::ifstream lines(trace);
  for (std::string line; std::getline(lines, line);) {
    Call call;
    if (!ParseCall(line, call)) {
      EXPECT_EQ(line.find("unfinished"), std::string::npos) << "a call in two halves: " << line;
      continue;
    }
    if (call.result < 0) continue;  // a failed call changed nothing
    const std::string& c = call.name;
    std::string name;
    std::string to;
    const auto fd_in_folder = [&](std::size_t at) {
      if (call.arguments.size() <= at || !call.arguments[at].has_path ||
          !in_folder(call.arguments[at].path, name)) {
        return false;
      }
      EXPECT_EQ(name.find(" (deleted)"), std::string::npos)
          << "a call on a file whose name is gone: " << line;
      return true;
    };
    if (c == "openat" || c == "open" || c == "creat") {
      const bool at = c == "openat";
      // The file the call opened, as -y names it.
      if (!in_folder(call.result_path, name)) continue;
      const std::string flags = c == "creat" ? "O_CREAT|O_TRUNC" : call.arguments[at ? 2 : 1].text;
      if (flags.find("O_CREAT") != std::string::npos) {
        steps.push_back({Step::kCreate, name, "", 0, {}, "create " + name});
      }
      if (flags.find("O_TRUNC") != std::string::npos) {
        steps.push_back({Step::kTruncate, name, "", 0, {}, "truncate " + name + " to 0"});
      }
    } else if (c == "pwrite64") {
      if (!fd_in_folder(0)) continue;
      EXPECT_TRUE(call.arguments[1].is_string) << "bytes cut short in the trace: " << line;
      const std::string& data = call.arguments[1].value;
      const std::int64_t offset = std::stoll(call.arguments[3].text);
      Bytes bytes(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(call.result));
      steps.push_back(
          {Step::kWrite, name, "", offset, bytes,
           "write " + name + " " + std::to_string(offset) + " " + std::to_string(call.result)});
    } else if (c == "ftruncate") {
      if (!fd_in_folder(0)) continue;
      const std::int64_t size = std::stoll(call.arguments[1].text);
      steps.push_back({Step::kTruncate,
                       name,
                       "",
                       size,
                       {},
                       "truncate " + name + " to " + std::to_string(size)});
    } else if (c == "fsync" || c == "fdatasync") {
      if (!call.arguments[0].has_path) continue;
      if (is_folder(call.arguments[0].path)) {
        steps.push_back({Step::kFolderSync, "", "", 0, {}, "sync the folder"});
      } else if (fd_in_folder(0)) {
        steps.push_back({Step::kSync, name, "", 0, {}, "sync " + name});
      }
    } else if (c == "rename" || c == "renameat" || c == "renameat2" || c == "link" ||
               c == "linkat") {
      const bool at = c == "renameat" || c == "renameat2" || c == "linkat";
      const std::string from = at ? full_name(call, 0, 1) : call.arguments[0].value;
      const std::string into = at ? full_name(call, 2, 3) : call.arguments[1].value;
      const bool from_here = in_folder(from, name);
      const bool into_here = in_folder(into, to);
      if (!from_here && !into_here) continue;
      EXPECT_TRUE(from_here && into_here) << "a name moved across folders: " << line;
      const bool link = c.rfind("link", 0) == 0;
      steps.push_back({link ? Step::kLink : Step::kRename,
                       name,
                       to,
                       0,
                       {},
                       std::string(link ? "link " : "rename ") + name + " to " + to});
    } else if (c == "unlink" || c == "unlinkat") {
      const std::string path = c == "unlinkat" ? full_name(call, 0, 1) : call.arguments[0].value;
      if (!in_folder(path, name)) continue;
      steps.push_back({Step::kUnlink, name, "", 0, {}, "unlink " + name});
    } else if (c == "sync" || c == "syncfs") {
      ADD_FAILURE() << "a call the model does not know: " << line;
    } else {
      // write, writev, pwritev, fallocate, truncate, copy_file_range...:
      // nothing of the run's files goes through them.
      bool touches = c == "truncate" && in_folder(call.arguments[0].value, name);
      for (std::size_t i = 0; i < call.arguments.size(); ++i) touches = touches || fd_in_folder(i);
      EXPECT_FALSE(touches) << "a call the model does not know: " << line;
    }
  }
  return steps;
}

// ---------------------------------------------------------------------------
// The folder as the disk holds it: each file's durable bytes and the writes
// since its last sync, the durable names and the name changes since the
// folder's last sync.

struct Inode {
  Bytes durable;
  std::vector<const Step*> pending;  // kWrite and kTruncate
};

struct NameChange {
  std::string from;  // the name taken away, or empty
  std::string to;    // the name given, or empty
  int inode = -1;
  std::string shown;
};

using Names = std::map<std::string, int>;

Names WithChanges(Names names, const std::vector<NameChange>& changes) {
  for (const NameChange& change : changes) {
    if (!change.from.empty()) {
      const auto found = names.find(change.from);
      if (found != names.end() && (change.inode < 0 || found->second == change.inode)) {
        names.erase(found);
      }
    }
    if (!change.to.empty()) names[change.to] = change.inode;
  }
  return names;
}

void Put(Bytes& bytes, std::int64_t offset, const Bytes& data, std::size_t from, std::size_t to) {
  const std::size_t end = static_cast<std::size_t>(offset) + to;
  if (bytes.size() < end) bytes.resize(end, 0);
  std::copy(data.begin() + static_cast<std::ptrdiff_t>(from),
            data.begin() + static_cast<std::ptrdiff_t>(to),
            bytes.begin() + static_cast<std::ptrdiff_t>(static_cast<std::size_t>(offset) + from));
}

Bytes Applied(Bytes bytes, const std::vector<const Step*>& steps) {
  for (const Step* step : steps) {
    if (step->kind == Step::kTruncate) {
      bytes.resize(static_cast<std::size_t>(step->offset), 0);
    } else {
      Put(bytes, step->offset, step->bytes, 0, step->bytes.size());
    }
  }
  return bytes;
}

struct Model {
  std::vector<Inode> inodes;
  Names durable_names;
  std::vector<NameChange> pending_names;

  Names Live() const { return WithChanges(durable_names, pending_names); }
  int InodeOf(const std::string& name) const {
    const Names live = Live();
    const auto found = live.find(name);
    return found == live.end() ? -1 : found->second;
  }
  Bytes LiveBytes(int inode) const {
    return Applied(inodes[static_cast<std::size_t>(inode)].durable,
                   inodes[static_cast<std::size_t>(inode)].pending);
  }

  // False when the step names a file the folder does not hold.
  bool Take(const Step& step) {
    switch (step.kind) {
      case Step::kCreate:
        if (InodeOf(step.name) >= 0) return true;  // opened, not made
        inodes.push_back({});
        pending_names.push_back({"", step.name, static_cast<int>(inodes.size()) - 1, step.shown});
        return true;
      case Step::kWrite:
      case Step::kTruncate:
      case Step::kSync: {
        const int inode = InodeOf(step.name);
        if (inode < 0) return false;
        Inode& file = inodes[static_cast<std::size_t>(inode)];
        if (step.kind == Step::kSync) {
          file.durable = Applied(file.durable, file.pending);
          file.pending.clear();
        } else {
          file.pending.push_back(&step);
        }
        return true;
      }
      case Step::kFolderSync:
        durable_names = Live();
        pending_names.clear();
        return true;
      case Step::kRename:
      case Step::kLink: {
        const int inode = InodeOf(step.name);
        if (inode < 0) return false;
        pending_names.push_back(
            {step.kind == Step::kRename ? step.name : "", step.to, inode, step.shown});
        return true;
      }
      case Step::kUnlink:
        pending_names.push_back({step.name, "", -1, step.shown});
        return true;
    }
    return false;
  }
};

// What one pending write or truncation may leave: a list of the parts
// kept, each a byte range of the write; a truncation is one part.
struct Outcome {
  std::vector<std::pair<std::size_t, std::size_t>> parts;
  std::string shown;
};

std::vector<Outcome> OutcomesOf(const Step& step) {
  if (step.kind == Step::kTruncate) return {{{}, "lost"}, {{{0, 0}}, "kept"}};
  // The write's pieces, one per sector of the file it touches.
  std::vector<std::pair<std::size_t, std::size_t>> pieces;
  for (std::int64_t at = step.offset;
       at < step.offset + static_cast<std::int64_t>(step.bytes.size());) {
    const std::int64_t end = std::min<std::int64_t>(
        (at / kSector + 1) * kSector, step.offset + static_cast<std::int64_t>(step.bytes.size()));
    pieces.push_back(
        {static_cast<std::size_t>(at - step.offset), static_cast<std::size_t>(end - step.offset)});
    at = end;
  }
  std::vector<Outcome> outcomes;
  const auto add = [&](const std::vector<bool>& kept) {
    Outcome outcome;
    std::string which;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
      if (!kept[i]) continue;
      outcome.parts.push_back(pieces[i]);
      which += (which.empty() ? "" : ",") + std::to_string(i);
    }
    outcome.shown = outcome.parts.empty()                   ? "lost"
                    : outcome.parts.size() == pieces.size() ? "kept"
                                                            : "sectors " + which + " kept";
    outcomes.push_back(outcome);
  };
  if (pieces.size() <= 4) {
    // Every set of its sectors.
    for (unsigned mask = 0; mask < (1u << pieces.size()); ++mask) {
      std::vector<bool> kept(pieces.size());
      for (std::size_t i = 0; i < pieces.size(); ++i) kept[i] = (mask >> i & 1u) != 0;
      add(kept);
    }
  } else {
    // Lost, kept, and every first or last run of its sectors.
    for (std::size_t n = 0; n <= pieces.size(); ++n) {
      std::vector<bool> first(pieces.size()), last(pieces.size());
      for (std::size_t i = 0; i < pieces.size(); ++i) {
        first[i] = i < n;
        last[i] = i >= pieces.size() - n;
      }
      add(first);
      if (n > 0 && n < pieces.size()) add(last);
    }
  }
  return outcomes;
}

// Every set of bytes a file with pending writes may hold after a cut,
// each with what was kept. With few outcomes every combination of its
// writes' outcomes; with many, its writes kept in order, the first one not
// kept whole in each of its outcomes and the rest lost.
std::vector<std::pair<Bytes, std::string>> VersionsOf(const Inode& file) {
  std::vector<std::vector<Outcome>> each;
  std::size_t product = 1;
  for (const Step* step : file.pending) {
    each.push_back(OutcomesOf(*step));
    product *= each.back().size();
  }
  std::vector<std::vector<std::size_t>> choices;
  if (product <= 64) {
    std::vector<std::size_t> choice(each.size(), 0);
    for (std::size_t n = 0; n < product; ++n) {
      std::size_t rest = n;
      for (std::size_t i = 0; i < each.size(); ++i) {
        choice[i] = rest % each[i].size();
        rest /= each[i].size();
      }
      choices.push_back(choice);
    }
  } else {
    for (std::size_t cut = 0; cut < each.size(); ++cut) {
      for (std::size_t outcome = 0; outcome < each[cut].size(); ++outcome) {
        std::vector<std::size_t> choice(each.size(), 0);                       // outcome 0: lost
        for (std::size_t i = 0; i < cut; ++i) choice[i] = each[i].size() - 1;  // kept
        choice[cut] = outcome;
        choices.push_back(choice);
      }
    }
  }
  std::vector<std::pair<Bytes, std::string>> versions;
  for (const std::vector<std::size_t>& choice : choices) {
    Bytes bytes = file.durable;
    std::string shown;
    for (std::size_t i = 0; i < each.size(); ++i) {
      const Step& step = *file.pending[i];
      const Outcome& outcome = each[i][choice[i]];
      shown += (shown.empty() ? "" : "; ") + step.shown + ": " + outcome.shown;
      for (const auto& [from, to] : outcome.parts) {
        if (step.kind == Step::kTruncate) {
          bytes.resize(static_cast<std::size_t>(step.offset), 0);
        } else {
          Put(bytes, step.offset, step.bytes, from, to);
        }
      }
    }
    versions.push_back({bytes, shown});
  }
  return versions;
}

// A state of the folder after a cut: each name with its file's bytes,
// names of one file grouped (hard links).
struct State {
  std::vector<std::vector<std::string>> files;  // names of each file
  std::vector<Bytes> bytes;
  std::string shown;

  std::string Key() const {
    std::map<std::string, std::string> by_name;
    for (std::size_t i = 0; i < files.size(); ++i) {
      std::string names;
      for (const std::string& name : files[i]) names += name + "\n";
      by_name[files[i].front()] = names + std::string(bytes[i].begin(), bytes[i].end());
    }
    std::string key;
    for (const auto& [name, value] : by_name) key += std::to_string(value.size()) + ":" + value;
    return key;
  }
  const Bytes* Find(const std::string& name) const {
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (std::find(files[i].begin(), files[i].end(), name) != files[i].end()) return &bytes[i];
    }
    return nullptr;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> all;
    for (const auto& names : files) all.insert(all.end(), names.begin(), names.end());
    std::sort(all.begin(), all.end());
    return all;
  }
};

// Every state a cut right now allows.
std::vector<State> StatesAfterACut(const Model& model, const std::string& where) {
  // The name changes the folder may keep: every set of them when few, else
  // the first ones in order.
  const std::vector<NameChange>& pending = model.pending_names;
  std::vector<std::pair<Names, std::string>> name_sets;
  const auto add_names = [&](const std::vector<bool>& kept) {
    std::vector<NameChange> changes;
    std::string shown;
    for (std::size_t i = 0; i < pending.size(); ++i) {
      if (kept[i]) changes.push_back(pending[i]);
      shown += (shown.empty() ? "" : "; ") + pending[i].shown + (kept[i] ? ": kept" : ": lost");
    }
    name_sets.push_back({WithChanges(model.durable_names, changes), shown});
  };
  if (pending.size() <= 4) {
    for (unsigned mask = 0; mask < (1u << pending.size()); ++mask) {
      std::vector<bool> kept(pending.size());
      for (std::size_t i = 0; i < pending.size(); ++i) kept[i] = (mask >> i & 1u) != 0;
      add_names(kept);
    }
  } else {
    for (std::size_t n = 0; n <= pending.size(); ++n) {
      std::vector<bool> kept(pending.size());
      for (std::size_t i = 0; i < n; ++i) kept[i] = true;
      add_names(kept);
    }
  }

  std::vector<State> states;
  for (const auto& [names, names_shown] : name_sets) {
    // The files these names lead to, each in every version it may hold.
    std::map<int, std::vector<std::string>> files;
    for (const auto& [name, inode] : names) files[inode].push_back(name);
    std::vector<int> inodes;
    std::vector<std::vector<std::pair<Bytes, std::string>>> versions;
    for (const auto& [inode, file_names] : files) {
      inodes.push_back(inode);
      const Inode& file = model.inodes[static_cast<std::size_t>(inode)];
      versions.push_back(file.pending.empty()
                             ? std::vector<std::pair<Bytes, std::string>>{{file.durable, ""}}
                             : VersionsOf(file));
    }
    std::vector<std::size_t> choice(inodes.size(), 0);
    for (bool more = true; more;) {
      State state;
      state.shown = where + (names_shown.empty() ? "" : "; " + names_shown);
      for (std::size_t i = 0; i < inodes.size(); ++i) {
        state.files.push_back(files[inodes[i]]);
        state.bytes.push_back(versions[i][choice[i]].first);
        if (!versions[i][choice[i]].second.empty()) {
          state.shown += "; " + versions[i][choice[i]].second;
        }
      }
      states.push_back(state);
      more = false;
      for (std::size_t i = 0; i < choice.size() && !more; ++i) {
        if (++choice[i] < versions[i].size()) {
          more = true;
        } else {
          choice[i] = 0;
        }
      }
    }
  }
  return states;
}

// ---------------------------------------------------------------------------
// The states as real files.

// Lays the state out in the folder, the data file rewritten in place so
// that it stays the file the journal names.
void Materialize(const State& state, const std::string& folder, const std::string& data_name) {
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().filename().string() != data_name) std::filesystem::remove(entry.path());
  }
  for (std::size_t i = 0; i < state.files.size(); ++i) {
    const std::vector<std::string>& names = state.files[i];
    const Bytes& bytes = state.bytes[i];
    const std::string first = folder + "/" + names.front();
    const bool data = names.front() == data_name;
    const bool partial = names.front().size() > 8 &&
                         names.front().compare(names.front().size() - 8, 8, ".partial") == 0;
    const int fd =
        data ? open(first.c_str(), O_WRONLY | O_CLOEXEC)
             : open(first.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, partial ? 0600 : 0644);
    ASSERT_GE(fd, 0) << first;
    // The umask may have taken bits away.
    if (!data) {
      ASSERT_EQ(fchmod(fd, partial ? 0600 : 0644), 0);
    }
    ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(ftruncate(fd, static_cast<off_t>(bytes.size())), 0);
    close(fd);
    for (std::size_t n = 1; n < names.size(); ++n) {
      ASSERT_EQ(link(first.c_str(), (folder + "/" + names[n]).c_str()), 0);
    }
  }
}

// ---------------------------------------------------------------------------

std::string FindStrace() {
  const char* path = std::getenv("PATH");
  std::stringstream folders(path == nullptr ? "/usr/bin:/bin" : path);
  for (std::string folder; std::getline(folders, folder, ':');) {
    const std::string candidate = folder + "/strace";
    if (access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return "";
}

bool OnCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::string(ci) == "true";
}

// The sanitizer build runs each program many times slower: there a sample
// of the states is run, drawn with a seed the output names.
#if defined(RFRETUNE_SANITIZE)
constexpr std::size_t kMostStatesPerRun = 8;
#else
constexpr std::size_t kMostStatesPerRun = 0;  // every state
#endif

struct TracedRun {
  const char* what;
  const char* demo;
  std::string answers;
  std::string plan = {};  // --apply's plan, when the run takes one
};

bool IsBackupName(const std::string& name, const std::string& data_name) {
  if (name == data_name + ".bak") return true;
  const std::string stem = data_name + ".";
  if (name.size() <= stem.size() + 4 || name.compare(0, stem.size(), stem) != 0 ||
      name.compare(name.size() - 4, 4, ".bak") != 0) {
    return false;
  }
  const std::string number = name.substr(stem.size(), name.size() - stem.size() - 4);
  return std::all_of(number.begin(), number.end(), [](char c) { return c >= '0' && c <= '9'; });
}

TEST(PowerCutTest, TheNextRunLeavesEveryStateOfACutAsItWasOrAsTheRunLeftIt) {
  const std::string strace = FindStrace();
  if (strace.empty()) {
    if (OnCi()) FAIL() << "strace is missing; CI installs it";
    GTEST_SKIP() << "strace is not installed";
  }
  const TracedRun runs[] = {
      {"batch with backup", "radio.910", ""},
      {"--apply of a plan", "kpg35d.dat", "", "location,receive_mhz\r\nsystem 1 group 3,920.5\r\n"},
      {".910 Spotedit, one store", "radio.910", "E\n1\n1\n920.1\n0\n0\n"},
      {".DAT Spotedit, one store", "kpg35d.dat", "E\n1\n2\nR\n920.5\nQ\n0\n"},
  };
  // RFRETUNE_TEST_SEED draws a sample again.
  const std::uint32_t seed = testing::TestSeed();
  if (kMostStatesPerRun > 0) {
    std::cout << "Power cut states sampled, at most " << kMostStatesPerRun << " a run, with seed "
              << seed << " (RFRETUNE_TEST_SEED=" << seed << " draws the same)\n";
  }
  std::string checked;
  const auto started = std::chrono::steady_clock::now();
  for (const TracedRun& r : runs) {
    SCOPED_TRACE(r.what);
    TempDir dir;
    TempDir plans;  // kept out of the data file's folder
    char resolved[PATH_MAX];
    ASSERT_NE(realpath(dir.Path().c_str(), resolved), nullptr);
    const std::string folder = resolved;
    const std::string data_name = r.demo;
    const std::string name = folder + "/" + data_name;
    const std::string journal_name = data_name + ".journal";
    ASSERT_EQ(JournalNameOf(name), folder + "/" + journal_name);
    const std::string empty_plan =
        plans.Write("nothing.csv", Bytes{'l', 'o', 'c', 'a', 't', 'i', 'o', 'n', '\r', '\n'});

    const Bytes before = DemoBytes(r.demo);
    dir.Write(data_name, before);
    const std::string listing_before = RunPiped({"--list", name}, "").output;

    std::vector<std::string> arguments = {"-f",
                                          "-y",
                                          "-xx",
                                          "-s",
                                          "4194304",
                                          "-o",
                                          plans.Path() + "/trace",
                                          "-e",
                                          "trace=openat,open,creat,pwrite64,write,writev,pwritev,"
                                          "pwritev2,fsync,fdatasync,sync,syncfs,sync_file_range,"
                                          "ftruncate,truncate,fallocate,copy_file_range,sendfile,"
                                          "rename,renameat,renameat2,link,linkat,unlink,unlinkat",
                                          "--",
                                          RFRETUNE_BINARY};
    if (!r.plan.empty()) {
      arguments.push_back("--apply");
      arguments.push_back(plans.Write("plan.csv", Bytes(r.plan.begin(), r.plan.end())));
    }
    arguments.push_back(name);
    // LeakSanitizer stops the world by ptrace, which a traced program
    // cannot.
    const char* sanitizer_options = std::getenv("ASAN_OPTIONS");
    const std::string no_leak_check =
        "ASAN_OPTIONS=" +
        (sanitizer_options == nullptr ? std::string() : std::string(sanitizer_options) + ":") +
        "detect_leaks=0";
    const Finished traced =
        RunLaunch(Launch{.arguments = arguments, .program = strace, .environment = {no_leak_check}},
                  r.answers);
    if (traced.status != 0 && traced.errors.find("ptrace") != std::string::npos) {
      if (OnCi()) FAIL() << traced.errors;
      GTEST_SKIP() << "strace cannot trace here: " << traced.errors;
    }
    ASSERT_EQ(traced.status, 0) << traced.errors;
    const Bytes normal = ReadFileBytes(name);
    ASSERT_NE(normal, before) << "the run changed nothing";
    const std::string listing_normal = RunPiped({"--list", name}, "").output;

    const std::vector<Step> steps = StepsOf(plans.Path() + "/trace", folder);
    ASSERT_FALSE(HasFailure());
    // The run's files, each synced: a trace without them traced nothing.
    ASSERT_TRUE(std::any_of(steps.begin(), steps.end(), [&](const Step& s) {
      return s.kind == Step::kSync && s.name == data_name;
    }));

    // Every state of every cut, each once.
    Model model;
    model.inodes.push_back({before, {}});
    model.durable_names[data_name] = 0;
    Bytes whole_journal;
    std::vector<State> states;
    std::set<std::string> seen;
    for (std::size_t at = 0; at <= steps.size(); ++at) {
      const std::string where =
          at == 0 ? "cut before the first step"
                  : "cut after step " + std::to_string(at) + " (" + steps[at - 1].shown + ")";
      for (State& state : StatesAfterACut(model, where)) {
        if (seen.insert(state.Key()).second) states.push_back(std::move(state));
      }
      if (at == steps.size()) break;
      const Step& step = steps[at];
      ASSERT_TRUE(model.Take(step)) << "a step on a file the folder does not hold: " << step.shown;
      if (step.kind == Step::kRename && step.to == journal_name) {
        whole_journal = model.LiveBytes(model.InodeOf(journal_name));
      }
    }
    ASSERT_FALSE(whole_journal.empty()) << "the run wrote no journal";

    const std::size_t found = states.size();
    if (kMostStatesPerRun > 0 && states.size() > kMostStatesPerRun) {
      std::mt19937 random(seed);
      std::shuffle(states.begin(), states.end(), random);
      states.resize(kMostStatesPerRun);
    }
    checked += std::string(checked.empty() ? "" : ", ") + r.what + ": " +
               std::to_string(states.size()) + " of " + std::to_string(found) + " states after " +
               std::to_string(steps.size()) + " steps";
    for (const State& state : states) {
      SCOPED_TRACE(state.shown);
      Materialize(state, folder, data_name);
      if (HasFatalFailure()) return;
      const Bytes* data = state.Find(data_name);
      ASSERT_NE(data, nullptr);
      ASSERT_EQ(data->size(), before.size());
      // No file under a backup's name is cut short.
      for (const std::string& entry : state.Names()) {
        if (IsBackupName(entry, data_name)) {
          EXPECT_EQ(*state.Find(entry), before) << entry << " is not the whole original";
        }
      }
      const Bytes* journal = state.Find(journal_name);
      const bool journal_whole = journal != nullptr && *journal == whole_journal;

      const Finished listed = RunPiped({"--list", name}, "");
      EXPECT_EQ(listed.status, 0) << listed.errors;
      EXPECT_EQ(ReadFileBytes(name), *data) << "the listing wrote to the file";
      const Finished next = RunPiped({"--no-backup", "--apply", empty_plan, name}, "");
      EXPECT_EQ(next.status, 0) << next.errors;
      const Bytes after = ReadFileBytes(name);
      EXPECT_TRUE(after == before || after == normal)
          << "the file is neither as it was nor as the run left it";
      if (journal_whole) {
        EXPECT_EQ(after, normal) << "a whole journal's change was not finished";
      }
      const bool finished = next.errors.find("Finished an interrupted change to " + name +
                                             "\r\n") != std::string::npos;
      EXPECT_EQ(finished, journal_whole) << next.errors;
      EXPECT_EQ(listed.output, after == normal ? listing_normal : listing_before)
          << "the listing shows the file otherwise than the next run leaves it";
      EXPECT_FALSE(testing::FileExists(folder + "/" + journal_name));
      EXPECT_EQ(testing::PartialFilesIn(folder), std::vector<std::string>{});
      for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string entry_name = entry.path().filename().string();
        if (IsBackupName(entry_name, data_name)) {
          EXPECT_EQ(ReadFileBytes(entry.path().string()), before) << entry_name;
        }
      }
      if (HasFailure()) return;  // the first state that fails, alone
    }
  }
  std::cout << "Power cut states checked: " << checked << "; in "
            << std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now() - started)
                   .count()
            << " ms\n";
}

}  // namespace
}  // namespace rfretune
