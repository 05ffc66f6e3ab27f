// Runs two builds of mixcalc on the same standard inputs and compares what they do, byte for byte:
// standard output, standard error with its code addresses masked (they depend on the build), and
// the exit code. The inputs are the files of the given corpus folders and dialogues generated from
// a seed. Exit code 0 when every input gave the same outcome, 1 when one did not, 2 on misuse:
// a program that cannot be run, the same file as both, an option without its value or with a bad
// one, an empty corpus folder, or no input at all, each of which would make the runs agree on
// nothing. With --launcher the candidate is started through that program (a WASI runner for a
// .wasm).
//
//   differential_run REFERENCE CANDIDATE [--seed N] [--dialogues N] [--corpus FOLDER]...
//                    [--launcher PROGRAM]
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/differential/dialogue_generator.h"

namespace mixcalc::differential {
namespace {

// A whole run bounded in time: no input here can make the program wait, so a run this long hangs.
constexpr unsigned kRunSeconds = 30;
constexpr int kDifferencesShown = 5;

struct Outcome {
  std::string output;
  std::string error;
  int status;  // the exit code, or 1000 + the signal that ended the run
  bool operator==(const Outcome&) const = default;
};

struct Input {
  std::string name;
  std::string bytes;
};

std::string read_all(int fd) {
  std::string text;
  lseek(fd, 0, SEEK_SET);
  char buffer[4096];
  for (ssize_t count; (count = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, count);
  return text;
}

// Each standard handle a file in memory: the program sees disk files, the same for both builds.
Outcome run(const char* launcher, const char* program, const std::string& input) {
  const int in = memfd_create("stdin", 0);
  const int out = memfd_create("stdout", 0);
  const int err = memfd_create("stderr", 0);
  if (in < 0 || out < 0 || err < 0 ||
      write(in, input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
    std::perror("differential_run: memfd");
    std::exit(2);
  }
  lseek(in, 0, SEEK_SET);
  const pid_t child = fork();
  if (child < 0) {
    std::perror("differential_run: fork");
    std::exit(2);
  }
  if (child == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    alarm(kRunSeconds);  // survives the exec; its default action ends the run
    char* const direct[] = {const_cast<char*>(program), nullptr};
    char* const launched[] = {const_cast<char*>(launcher), const_cast<char*>(program), nullptr};
    char* const environment[] = {nullptr};
    execve(launcher != nullptr ? launcher : program, launcher != nullptr ? launched : direct,
           environment);
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      std::perror("differential_run: waitpid");
      std::exit(2);
    }
  }
  Outcome outcome{read_all(out), read_all(err),
                  WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status)};
  ::close(in);
  ::close(out);
  ::close(err);
  return outcome;
}

// Code addresses differ between builds: eight or more hex digits after "at " or "address " become
// '#'. A fault code ("External exception C0000091") stays as it is.
std::string mask_addresses(std::string text) {
  for (const std::string_view lead : {std::string_view("at "), std::string_view("address ")}) {
    for (std::size_t at = text.find(lead); at != std::string::npos; at = text.find(lead, at + 1)) {
      std::size_t end = at + lead.size();
      while (end < text.size() && std::isxdigit(static_cast<unsigned char>(text[end]))) ++end;
      if (end - (at + lead.size()) >= 8) {
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(at + lead.size()),
                  text.begin() + static_cast<std::ptrdiff_t>(end), '#');
      }
    }
  }
  return text;
}

// How a run ended, for the tally: the answer, or the report's class.
std::string ending_of(const Outcome& outcome) {
  if (outcome.status == 0) return "answer";
  const std::size_t start = outcome.error.find("Exception ");
  if (start == std::string::npos) return "exit " + std::to_string(outcome.status);
  const std::size_t name = start + 10;
  return outcome.error.substr(name, outcome.error.find(' ', name) - name);
}

std::string escaped(std::string_view bytes) {
  std::string text;
  for (const unsigned char c : bytes) {
    if (c >= 0x20 && c < 0x7F && c != '\\') {
      text += static_cast<char>(c);
    } else {
      char code[8];
      std::snprintf(code, sizeof code, "\\x%02X", c);
      text += code;
    }
  }
  return text;
}

void show(const char* label, const Outcome& outcome) {
  std::printf("  %s: exit %d\n    stdout \"%s\"\n    stderr \"%s\"\n", label, outcome.status,
              escaped(outcome.output).c_str(), escaped(outcome.error).c_str());
}

// Why the file cannot serve as `role`, with `access_mode` (X_OK to run it, R_OK to hand it to a
// launcher); empty when it can.
std::string unusable(const char* path, const char* role, int access_mode) {
  struct stat status {};
  if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode) || ::access(path, access_mode) != 0) {
    return std::string(role) + " " + path +
           (access_mode == X_OK ? " cannot be run" : " cannot be read");
  }
  return {};
}

bool same_file(const char* first, const char* second) {
  struct stat one {
  }, other{};
  return ::stat(first, &one) == 0 && ::stat(second, &other) == 0 && one.st_dev == other.st_dev &&
         one.st_ino == other.st_ino;
}

// A whole decimal number, or nothing.
std::optional<std::uint64_t> count_of(const char* text) {
  if (*text < '0' || *text > '9') return std::nullopt;
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text, &end, 10);
  if (*end != '\0' || errno != 0) return std::nullopt;
  return value;
}

std::vector<Input> corpus_inputs(const std::string& folder) {
  std::vector<std::filesystem::path> paths;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.is_regular_file()) paths.push_back(entry.path());
  }
  std::sort(paths.begin(), paths.end());
  std::vector<Input> inputs;
  for (const auto& path : paths) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    inputs.push_back({path.string(), bytes.str()});
  }
  return inputs;
}

int run_main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: %s REFERENCE CANDIDATE [--seed N] [--dialogues N] [--corpus FOLDER]... "
                 "[--launcher PROGRAM]\n",
                 argv[0]);
    return 2;
  }
  const char* reference = argv[1];
  const char* candidate = argv[2];
  std::uint64_t seed = 1;
  long dialogues = 0;
  const char* launcher = nullptr;
  std::vector<Input> inputs;
  const auto misuse = [&](const std::string& problem) {
    std::fprintf(stderr, "%s: %s\n", argv[0], problem.c_str());
    return 2;
  };
  for (int i = 3; i < argc; i += 2) {
    const std::string_view option = argv[i];
    if (i + 1 == argc) return misuse("option " + std::string(option) + " without its value");
    const char* value = argv[i + 1];
    if (option == "--seed" || option == "--dialogues") {
      const std::optional<std::uint64_t> number = count_of(value);
      if (!number || (option == "--dialogues" && *number > 10'000'000)) {
        return misuse(std::string(option) + " takes a count, not " + value);
      }
      if (option == "--seed") {
        seed = *number;
      } else {
        dialogues = static_cast<long>(*number);
      }
    } else if (option == "--launcher") {
      launcher = value;
    } else if (option == "--corpus") {
      const std::vector<Input> more = corpus_inputs(value);
      if (more.empty()) return misuse("the corpus folder " + std::string(value) + " holds no file");
      inputs.insert(inputs.end(), more.begin(), more.end());
    } else {
      return misuse("unknown option " + std::string(option));
    }
  }
  for (const std::string& problem :
       {unusable(reference, "the reference", X_OK),
        launcher != nullptr ? unusable(launcher, "the launcher", X_OK) : std::string(),
        unusable(candidate, "the candidate", launcher != nullptr ? R_OK : X_OK)}) {
    if (!problem.empty()) return misuse(problem);
  }
  if (same_file(reference, candidate))
    return misuse("the reference and the candidate are one file");
  DialogueGenerator generator(seed);
  for (long i = 0; i < dialogues; ++i) {
    inputs.push_back({"dialogue " + std::to_string(i), generator.next_dialogue()});
  }

  if (inputs.empty()) return misuse("no inputs: name a corpus folder or a number of dialogues");

  std::map<std::string, long> endings;
  long differing = 0;
  for (const Input& input : inputs) {
    Outcome expected = run(nullptr, reference, input.bytes);
    Outcome actual = run(launcher, candidate, input.bytes);
    expected.error = mask_addresses(expected.error);
    actual.error = mask_addresses(actual.error);
    ++endings[ending_of(expected)];
    if (expected == actual) continue;
    if (++differing <= kDifferencesShown) {
      std::printf("DIFFERENT: %s, input \"%s\"\n", input.name.c_str(),
                  escaped(input.bytes).c_str());
      show("reference", expected);
      show("candidate", actual);
    }
  }
  std::printf("Endings of the reference runs:\n");
  for (const auto& [ending, count] : endings) std::printf("  %-18s %ld\n", ending.c_str(), count);
  std::printf("Inputs: %zu (seed %llu, %ld generated); identical: %zu; different: %ld\n",
              inputs.size(), static_cast<unsigned long long>(seed), dialogues,
              inputs.size() - static_cast<std::size_t>(differing), differing);
  return differing == 0 ? 0 : 1;
}

}  // namespace
}  // namespace mixcalc::differential

int main(int argc, char** argv) { return mixcalc::differential::run_main(argc, argv); }
