// A scratch folder for a whole fuzzing run, made on first use under the system's temporary
// folder; a target that cannot have one aborts at once.
#pragma once

#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>

// name: the folder's prefix, which tells the targets' folders apart.
inline const std::string& FuzzScratchFolder(const char* name) {
  static const std::string path = [name] {
    std::string pattern = (std::filesystem::temp_directory_path() / (std::string(name) + "_XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    return pattern;
  }();
  return path;
}
