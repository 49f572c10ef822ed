// Temporary directories of the tests, under /tmp.
#pragma once
#include <string>

// A new directory /tmp/PREFIX-XXXXXX, kept until removed; "" when none could be made.
std::string MakeTempDirectory(const char* prefix);
// Removes a directory with everything in it.
void RemoveDirectory(const std::string& path);

// A fresh directory, removed with everything in it at the end of its scope; a test that
// could not make one fails.
struct TempDirectory {
  std::string path;  // without a trailing separator
  explicit TempDirectory(const char* prefix = "kestrane-test");
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  std::string File(const std::string& name) const { return path + "/" + name; }
};
