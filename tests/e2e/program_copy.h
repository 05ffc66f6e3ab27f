// A copy of the built program in folders of its own, for runs that depend on the program's own
// path: a long one, an odd name, a file deleted while it runs.
#ifndef MIXCALC_TESTS_E2E_PROGRAM_COPY_H_
#define MIXCALC_TESTS_E2E_PROGRAM_COPY_H_

#include <string>
#include <vector>

namespace mixcalc::e2e {

// The folders below a fresh temporary one are made one component at a time, so that the whole
// path may be longer than the system's path limit; everything is removed again at destruction.
//
//   ProgramCopy copy({"a", "b"}, "calc");   // <temporary>/a/b/calc
//   Program program({.spawn = {.command = {copy.path()}}});
class ProgramCopy {
 public:
  ProgramCopy(std::vector<std::string> folders, std::string name);
  ProgramCopy(const ProgramCopy&) = delete;
  ProgramCopy& operator=(const ProgramCopy&) = delete;
  ~ProgramCopy();

  // Empty when the copy is in place; otherwise why it is not.
  const std::string& problem() const { return problem_; }
  // Absolute paths of the innermost folder and of the copy.
  std::string folder() const;
  std::string path() const { return folder() + "/" + name_; }
  // Deletes the copy; a program started from it runs on.
  bool remove_file();

 private:
  std::string base_;
  std::vector<std::string> folders_;
  std::string name_;
  std::vector<int> folder_descriptors_;  // the temporary folder, then each one below it
  bool file_present_ = false;
  std::string problem_;
};

}  // namespace mixcalc::e2e

#endif  // MIXCALC_TESTS_E2E_PROGRAM_COPY_H_
