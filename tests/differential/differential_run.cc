// Runs two builds of mixcalc on the same standard inputs and compares what they do, byte for byte:
// standard output, standard error with its code addresses masked (they depend on the build), and
// the exit code. The inputs are the files of the given corpus folders and dialogues generated from
// a seed. Exit code 0 when every input gave the same outcome, 1 when one did not, 2 on misuse.
// With --launcher the candidate is started through that program (a WASI runner for a .wasm).
//
//   differential_run REFERENCE CANDIDATE [--seed N] [--dialogues N] [--corpus FOLDER]...
//                    [--launcher PROGRAM]
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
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
  for (int i = 3; i + 1 < argc; i += 2) {
    const std::string_view option = argv[i];
    if (option == "--seed") {
      seed = std::strtoull(argv[i + 1], nullptr, 0);
    } else if (option == "--dialogues") {
      dialogues = std::strtol(argv[i + 1], nullptr, 10);
    } else if (option == "--launcher") {
      launcher = argv[i + 1];
    } else if (option == "--corpus") {
      const std::vector<Input> more = corpus_inputs(argv[i + 1]);
      inputs.insert(inputs.end(), more.begin(), more.end());
    } else {
      std::fprintf(stderr, "%s: unknown option %s\n", argv[0], argv[i]);
      return 2;
    }
  }
  DialogueGenerator generator(seed);
  for (long i = 0; i < dialogues; ++i) {
    inputs.push_back({"dialogue " + std::to_string(i), generator.next_dialogue()});
  }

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
