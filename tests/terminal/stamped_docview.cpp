// The stamped-docview fixture.
#include "tests/terminal/stamped_docview.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "tools/pty_driver/pty_terminal.h"

namespace dv::test {

// Saves the document to the scratch folder and runs mkdocview on it through the shell; a missing
// tool or non-zero exit is a fatal failure.
void StampedDocviewTest::Stamp(std::string_view rawDocument) {
  const std::string source = dir_ + "/document.txt";
  {
    // The block's end closes the stream, flushing the bytes before mkdocview reads them.
    std::ofstream out(source, std::ios::binary);
    out << rawDocument;
  }
  // Set before the checks, so a non-empty program_ doesn't prove stamping succeeded.
  program_ = dir_ + "/docview";
  const std::string tool = BinPath("mkdocview");
  struct stat st {};
  ASSERT_EQ(::stat(tool.c_str(), &st), 0) << "mkdocview is not built: " << tool;
  const std::string command = ShellCommandFor(tool) + " --raw '" + source + "' -o '" + program_ + "'";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

}  // namespace dv::test
