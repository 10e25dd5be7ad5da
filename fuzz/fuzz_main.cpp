// A driver for the graphics fuzz target that needs no libFuzzer: it replays
// the given input files (or every file in the given directories), then feeds
// the target random inputs from a seeded generator until a number of library
// calls has been made. A run is reproducible from its seed; a failing input
// is printed by the target itself.
//
//   graph_fuzz [--calls N] [--seed S] [--expect-screens CRC] [FILE | DIR]...
//
// It prints the checksum of the screens drawn (GraphFuzzScreens) by the
// files and the first ScreensInputs random inputs, a prefix that does not
// depend on --calls; --expect-screens fails the run when it differs, so the
// checksum pinned for the seeds and seed 1 holds every drawing routine to
// the pixels it drew before.
#include <algorithm>   // sort
#include <chrono>      // the run's duration
#include <cstdint>     // input bytes
#include <cstdio>      // the summary
#include <cstdlib>     // strtoull
#include <cstring>     // strcmp
#include <filesystem>  // seed directories
#include <fstream>     // seed files
#include <iterator>    // istreambuf_iterator
#include <random>      // the input generator
#include <string>      // paths
#include <vector>      // inputs

#include "graph_fuzz.h"  // the target

namespace {

constexpr uint64_t ScreensInputs = 1000;

std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

int Usage() {
  std::fprintf(stderr, "usage: graph_fuzz [--calls N] [--seed S] [--expect-screens CRC] [FILE | DIR]...\n");
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  uint64_t calls = 0, seed = 1;
  const char* expectScreens = nullptr;
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    if (std::strcmp(argv[i], "--calls") == 0 && i + 1 < argc) {
      calls = std::strtoull(argv[++i], nullptr, 10);
    } else if (std::strcmp(argv[i], "--expect-screens") == 0 && i + 1 < argc) {
      expectScreens = argv[++i];
    } else if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
      seed = std::strtoull(argv[++i], nullptr, 10);
    } else if (argv[i][0] == '-') {
      return Usage();
    } else if (std::filesystem::is_directory(argv[i])) {
      std::vector<std::filesystem::path> inDir;
      for (const auto& entry : std::filesystem::directory_iterator(argv[i]))
        if (entry.is_regular_file()) inDir.push_back(entry.path());
      std::sort(inDir.begin(), inDir.end());
      files.insert(files.end(), inDir.begin(), inDir.end());
    } else if (std::filesystem::is_regular_file(argv[i])) {
      files.emplace_back(argv[i]);
    } else {
      std::fprintf(stderr, "graph_fuzz: no such file: %s\n", argv[i]);
      return 2;
    }
  }

  const auto start = std::chrono::steady_clock::now();
  for (const auto& path : files) {
    const std::vector<uint8_t> input = ReadFile(path);
    LLVMFuzzerTestOneInput(input.data(), input.size());
  }
  const uint64_t replayedCalls = GraphFuzzCalls;

  // Inputs of a few bytes to 16 kB: short ones probe the first calls on a
  // fresh screen, long ones build up state (some hundreds of calls).
  std::mt19937_64 random(seed);
  uint64_t generated = 0;
  uint32_t screens = GraphFuzzScreens;
  std::vector<uint8_t> input;
  while (GraphFuzzCalls - replayedCalls < calls || (expectScreens != nullptr && generated < ScreensInputs)) {
    const size_t length = random() % 4 == 0 ? random() % 64 : random() % 16384;
    input.resize(length);
    for (uint8_t& b : input) b = static_cast<uint8_t>(random());
    LLVMFuzzerTestOneInput(input.data(), input.size());
    if (++generated == ScreensInputs) screens = GraphFuzzScreens;
  }

  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::printf(
      "graph_fuzz: %zu files replayed (%llu calls), %llu random inputs (seed %llu), %llu calls in all, %.1f "
      "s\n",
      files.size(), static_cast<unsigned long long>(replayedCalls),
      static_cast<unsigned long long>(generated), static_cast<unsigned long long>(seed),
      static_cast<unsigned long long>(GraphFuzzCalls), seconds);
  if (generated < ScreensInputs) return 0;
  std::printf("graph_fuzz: screens drawn by the files and the first %llu random inputs: %08x\n",
              static_cast<unsigned long long>(ScreensInputs), screens);
  if (expectScreens != nullptr && std::strtoul(expectScreens, nullptr, 16) != screens) {
    std::printf("graph_fuzz: FAILED: the screens' checksum is %08x, pinned at %s: the drawing changed\n",
                screens, expectScreens);
    return 1;
  }
  return 0;
}
