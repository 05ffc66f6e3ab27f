/*
 * Builds a chain of nested folders, writes an executable copy of the program into the innermost
 * one and takes it all down again. The constructor stops at its first failure and leaves the
 * reason in problem_, so callers check that before using the path. Folders are made, entered and
 * removed through the open descriptor of their parent, so the system calls get one component at a
 * time and never the full path.
 */
#include "program_copy.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <utility>

#include "descriptors.h"
#include "program_under_test.h"

namespace mixcalc::e2e {

ProgramCopy::ProgramCopy(std::vector<std::string> folders, std::string name)
    : folders_(std::move(folders)), name_(std::move(name)) {
  std::string pattern = ::testing::TempDir() + "mixcalc-copy.XXXXXX";
  if (::mkdtemp(pattern.data()) == nullptr) {
    problem_ = system_error("mkdtemp");
    return;
  }
  // Set only once the folder exists, so that after a failed mkdtemp the destructor has nothing to
  // remove.
  base_ = pattern;
  int folder = ::open(base_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    problem_ = system_error("opening the temporary folder");
    return;
  }
  folder_descriptors_.push_back(folder);
  for (const std::string& below : folders_) {
    if (::mkdirat(folder, below.c_str(), 0700) != 0) {
      problem_ = system_error("mkdirat");
      return;
    }
    folder = ::openat(folder, below.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
      problem_ = system_error("openat");
      return;
    }
    folder_descriptors_.push_back(folder);
  }

  std::ifstream source(program_file(), std::ios::binary);
  const std::string image{std::istreambuf_iterator<char>(source), std::istreambuf_iterator<char>()};
  if (image.empty()) {
    problem_ = "cannot read " + program_file();
    return;
  }
  int file = ::openat(folder, name_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0700);
  if (file < 0) {
    problem_ = system_error("creating the copy");
    return;
  }
  // Set before the first byte is written, so that a copy cut short by a failed write is still
  // deleted.
  file_present_ = true;
  std::size_t done = 0;
  while (done < image.size()) {
    const ssize_t count = ::write(file, image.data() + done, image.size() - done);
    if (count <= 0) {
      problem_ = system_error("writing the copy");
      break;
    }
    done += static_cast<std::size_t>(count);
  }
  // Closed before any run: a file still open for writing cannot be executed.
  close_fd(file);
}

// The order matters, since a folder must be empty to be removed: the file first, then the folders
// from the innermost outwards, then the temporary one.
ProgramCopy::~ProgramCopy() {
  remove_file();
  // Descriptor i belongs to folder i - 1, whose parent is descriptor i - 1. For folders a/b there
  // are three descriptors, and the body runs with i = 2, removing b through a, then i = 1,
  // removing a through the temporary folder.
  for (std::size_t i = folder_descriptors_.size(); i-- > 1;) {
    ::unlinkat(folder_descriptors_[i - 1], folders_[i - 1].c_str(), AT_REMOVEDIR);
  }
  for (int& folder : folder_descriptors_) close_fd(folder);
  if (!base_.empty()) ::rmdir(base_.c_str());
}

std::string ProgramCopy::folder() const {
  std::string path = base_;
  for (const std::string& below : folders_) path += "/" + below;
  return path;
}

bool ProgramCopy::remove_file() {
  if (!file_present_ || folder_descriptors_.empty()) return false;
  // Cleared before the attempt, so the file is unlinked at most once: after a test has deleted it,
  // the destructor's call does nothing.
  file_present_ = false;
  return ::unlinkat(folder_descriptors_.back(), name_.c_str(), 0) == 0;
}

}  // namespace mixcalc::e2e
