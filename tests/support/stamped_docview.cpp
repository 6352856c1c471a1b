// The stamped-docview fixture.
#include "tests/support/stamped_docview.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {

// Gives each test its own folder and runs mkdocview there to make a docview from the test's
// document. SetUp must have set dir_ before Stamp runs; Stamp leaves the path of the result in
// program_, and TearDown deletes the folder.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void StampedDocviewTest::SetUp() {
  std::string pattern = ::testing::TempDir() + "docview_test_XXXXXX";
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  dir_ = pattern;
}

void StampedDocviewTest::TearDown() {
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void StampedDocviewTest::Stamp(std::string_view rawDocument) {
  const std::string source = dir_ + "/document.txt";
  {
    // The inner scope closes the stream, so the whole document is written out before mkdocview
    // reads it.
    std::ofstream out(source, std::ios::binary);
    out << rawDocument;
  }
  program_ = dir_ + "/docview";
  const std::string tool = BinPath("mkdocview");
  struct stat st {};
  ASSERT_EQ(::stat(tool.c_str(), &st), 0) << "mkdocview is not built: " << tool;
  const std::string command = "'" + tool + "' --raw '" + source + "' -o '" + program_ + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace dv::test
