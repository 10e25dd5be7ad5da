// A driver for the graphics fuzz target that needs no libFuzzer: it replays
// the given input files (or every file in the given directories), then feeds
// the target random inputs from a seeded generator until a number of library
// calls has been made. A run is reproducible from its seed; a failing input
// is printed by the target itself.
//
//   graph_fuzz [--calls N] [--seed S] [--expect-screens CRC] [--each] [FILE | DIR]...
//   graph_fuzz --input K [--seed S] [--save FILE]
//
// It prints the checksum of the screens drawn (GraphFuzzScreens) by the
// files and the first ScreensInputs random inputs, a prefix that does not
// depend on --calls; --expect-screens fails the run when it differs, so the
// checksum pinned for the seeds and seed 1 holds every drawing routine to
// the pixels it drew before.
//
// When that checksum moves, --each finds the input that moved it: it prints
// a line per input (its file's name or "random K", its size, the calls it
// made and the checksum of what it alone drew), the same for the same input
// whatever ran before it. Two builds' lines, diffed, start to differ at the first input
// the change draws differently (fuzz/README.md):
//
//   old/fuzz/graph_fuzz --each --calls 300000 fuzz/seeds >old.txt
//   new/fuzz/graph_fuzz --each --calls 300000 fuzz/seeds >new.txt
//   diff old.txt new.txt | head
//
// --input K then runs random input K of the seed alone and prints its line,
// and --save writes its bytes, to replay as a FILE or to keep in fuzz/seeds.
#include <algorithm>   // sort
#include <cerrno>      // the numbers' range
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
  std::fprintf(stderr,
               "usage: graph_fuzz [--calls N] [--seed S] [--expect-screens CRC] [--each] [FILE | DIR]...\n"
               "       graph_fuzz --input K [--seed S] [--save FILE]\n");
  return 2;
}

// Random input k (from 1) of a generator: inputs of a few bytes to 16 kB,
// short ones probe the first calls on a fresh screen, long ones build up
// state (some hundreds of calls).
void NextInput(std::mt19937_64& random, std::vector<uint8_t>& input) {
  const size_t length = random() % 4 == 0 ? random() % 64 : random() % 16384;
  input.resize(length);
  for (uint8_t& b : input) b = static_cast<uint8_t>(random());
}

// Runs one input; with --each, says what it alone drew.
bool each = false;
void Run(const std::string& name, const std::vector<uint8_t>& input) {
  const uint64_t before = GraphFuzzCalls;
  LLVMFuzzerTestOneInput(input.data(), input.size());
  if (each)
    std::printf("%s: %zu bytes, %llu calls, screens %08x\n", name.c_str(), input.size(),
                static_cast<unsigned long long>(GraphFuzzCalls - before), GraphFuzzInputScreens);
}

// Whether text is a whole number, read into value.
bool ReadNumber(const char* text, uint64_t& value, int base = 10) {
  char* end = nullptr;
  errno = 0;
  value = std::strtoull(text, &end, base);
  return errno == 0 && end != text && *end == '\0' && text[0] != '-';
}

// What the command line asks for.
struct Options {
  uint64_t calls = 0, seed = 1, only = 0;
  const char* expectScreens = nullptr;
  const char* save = nullptr;
  std::vector<std::filesystem::path> files;
};

// Adds a FILE or every file of a DIR to the inputs; false if it is neither.
bool AddInputs(const char* path, std::vector<std::filesystem::path>& files) {
  if (std::filesystem::is_directory(path)) {
    std::vector<std::filesystem::path> inDir;
    for (const auto& entry : std::filesystem::directory_iterator(path))
      if (entry.is_regular_file()) inDir.push_back(entry.path());
    std::sort(inDir.begin(), inDir.end());
    files.insert(files.end(), inDir.begin(), inDir.end());
    return true;
  }
  if (!std::filesystem::is_regular_file(path)) return false;
  files.emplace_back(path);
  return true;
}

// Reads the arguments; 0 when they make sense, else the exit code.
int ReadOptions(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    // The option's value, taken by the options that have one.
    const char* value = i + 1 < argc ? argv[i + 1] : "";
    uint64_t crc = 0;
    bool valueOk = true;
    if (std::strcmp(arg, "--each") == 0) {
      each = true;
      continue;
    }
    if (arg[0] != '-') {
      if (AddInputs(arg, o.files)) continue;
      std::fprintf(stderr, "graph_fuzz: no such file: %s\n", arg);
      return 2;
    }
    if (std::strcmp(arg, "--calls") == 0) {
      valueOk = ReadNumber(value, o.calls);
    } else if (std::strcmp(arg, "--expect-screens") == 0) {
      o.expectScreens = value;
      valueOk = ReadNumber(value, crc, 16) && crc <= 0xFFFFFFFFu;
    } else if (std::strcmp(arg, "--seed") == 0) {
      valueOk = ReadNumber(value, o.seed);
    } else if (std::strcmp(arg, "--input") == 0) {
      valueOk = ReadNumber(value, o.only) && o.only != 0;
    } else if (std::strcmp(arg, "--save") == 0) {
      o.save = value;
      valueOk = *value != '\0';
    } else {
      valueOk = false;
    }
    if (!valueOk) return Usage();
    ++i;
  }
  // One input runs alone: files, a call count or a checksum would mean a run.
  if (o.only == 0 && o.save != nullptr) return Usage();
  if (o.only != 0 && (!o.files.empty() || o.calls != 0 || o.expectScreens != nullptr)) return Usage();
  return 0;
}

// --input K [--save FILE]: random input K alone, and its line.
int RunOne(const Options& o) {
  std::mt19937_64 random(o.seed);
  std::vector<uint8_t> input;
  for (uint64_t k = 1; k <= o.only; ++k) NextInput(random, input);
  if (o.save != nullptr) {
    std::ofstream out(o.save, std::ios::binary);
    out.write(reinterpret_cast<const char*>(input.data()), static_cast<std::streamsize>(input.size()));
    if (!out.flush()) {
      std::fprintf(stderr, "graph_fuzz: cannot write %s\n", o.save);
      return 1;
    }
  }
  each = true;
  Run("random " + std::to_string(o.only), input);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (const int refused = ReadOptions(argc, argv, o)) return refused;
  if (o.only != 0) return RunOne(o);
  const uint64_t calls = o.calls, seed = o.seed;
  const char* expectScreens = o.expectScreens;
  const std::vector<std::filesystem::path>& files = o.files;

  std::mt19937_64 random(seed);
  std::vector<uint8_t> input;
  const auto start = std::chrono::steady_clock::now();
  for (const auto& path : files) Run(path.filename().string(), ReadFile(path));
  const uint64_t replayedCalls = GraphFuzzCalls;

  uint64_t generated = 0;
  uint32_t screens = GraphFuzzScreens;
  while (GraphFuzzCalls - replayedCalls < calls || (expectScreens != nullptr && generated < ScreensInputs)) {
    NextInput(random, input);
    ++generated;
    Run("random " + std::to_string(generated), input);
    if (generated == ScreensInputs) screens = GraphFuzzScreens;
  }

  // With --each, standard output is the inputs' lines alone, to diff.
  FILE* summary = each ? stderr : stdout;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  std::fprintf(
      summary,
      "graph_fuzz: %zu files replayed (%llu calls), %llu random inputs (seed %llu), %llu calls in all, %.1f "
      "s\n",
      files.size(), static_cast<unsigned long long>(replayedCalls),
      static_cast<unsigned long long>(generated), static_cast<unsigned long long>(seed),
      static_cast<unsigned long long>(GraphFuzzCalls), seconds);
  if (generated < ScreensInputs) return 0;
  std::fprintf(summary, "graph_fuzz: screens drawn by the files and the first %llu random inputs: %08x\n",
               static_cast<unsigned long long>(ScreensInputs), screens);
  if (expectScreens != nullptr && std::strtoul(expectScreens, nullptr, 16) != screens) {
    std::fprintf(summary,
                 "graph_fuzz: FAILED: the screens' checksum is %08x, pinned at %s: the drawing changed\n",
                 screens, expectScreens);
    return 1;
  }
  return 0;
}
