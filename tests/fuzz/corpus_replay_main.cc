// Replays every input of a seed corpus folder through one fuzz target's
// checks in the ordinary build, without libFuzzer, so that each input that
// once showed a fault keeps guarding its fix in ctest:
//   fuzz_replay_TARGET FOLDER
// A broken promise aborts with the harness' message; an empty or missing
// folder fails too, so that a moved corpus is not taken for a clean one, and
// so does a work folder the harness left behind.
#if defined(_WIN32)
#include <process.h>
#define getpid _getpid
#else
#include <unistd.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

int main(int argc, char** argv) {
  namespace fs = std::filesystem;
  if (argc != 2) {
    std::cerr << "usage: fuzz_replay_TARGET FOLDER\n";
    return 2;
  }
  std::vector<fs::path> inputs;
  std::error_code error;
  for (const fs::directory_entry& entry : fs::directory_iterator(argv[1], error)) {
    if (entry.is_regular_file()) inputs.push_back(entry.path());
  }
  if (error || inputs.empty()) {
    std::cerr << "no inputs in " << argv[1] << "\n";
    return 1;
  }
  std::sort(inputs.begin(), inputs.end());
  for (const fs::path& input : inputs) {
    std::ifstream in(input, std::ios::binary);
    const std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    std::cout << input.filename().string() << "\n" << std::flush;
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  // The harness works in a folder of its own, named after the process, and
  // removes it after each input.
#if defined(_WIN32)
  const fs::path bases[] = {fs::temp_directory_path()};
#else
  const fs::path bases[] = {"/dev/shm", "/tmp"};
#endif
  for (const fs::path& base : bases) {
    const fs::path folder = base / ("rfretune-fuzz-" + std::to_string(getpid()));
    if (fs::exists(folder, error)) {
      std::cerr << "the harness left " << folder.string() << " behind\n";
      fs::remove_all(folder, error);
      return 1;
    }
  }
  std::cout << "replayed " << inputs.size() << " inputs\n";
  return 0;
}
