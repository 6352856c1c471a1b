// mkdocview: builds a docview around a document of one's own (see mkdocview --help).
#include <unistd.h>

#include <filesystem>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "image/mkdocview_cli.h"

namespace {

// The folder this program lies in, where the docview to copy is looked for.
std::string ToolDir(const char* argv0) {
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (!ec) return self.parent_path().string();
  return std::filesystem::absolute(argv0, ec).parent_path().string();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  return dv::RunMkdocview(args, ToolDir(argv[0]), std::cout, std::cerr);
}
