/*
 * Makes and removes the tests' temporary directories, and ties one to a TempDirectory's scope.
 */
#include "support/temp_dir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

std::string MakeTempDirectory(const char* prefix) {
  std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
  // mkdtemp fills in the XXXXXX in place, so the changed pattern is the new path.
  return mkdtemp(pattern.data()) ? pattern : std::string();
}

void RemoveDirectory(const std::string& path) {
  std::error_code error;
  // A failed removal is ignored, and an empty path from a failed creation removes nothing.
  if (!path.empty()) std::filesystem::remove_all(path, error);
}

TempDirectory::TempDirectory(const char* prefix) : path(MakeTempDirectory(prefix)) {
  EXPECT_FALSE(path.empty()) << "no temporary directory";
}

TempDirectory::~TempDirectory() { RemoveDirectory(path); }
