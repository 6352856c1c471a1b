// mkdocview's command line: the options, reading the document, the checks with their messages,
// and writing the stamped program (or the build's image source).
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace dv {

// Runs mkdocview with the arguments after the program name. toolDir is the folder mkdocview
// lies in, where the docview to copy is looked for by default. Returns the exit code: 0 done
// (warnings allowed), 1 the document or a file failed, 2 a usage error.
int RunMkdocview(const std::vector<std::string>& args, const std::string& toolDir,
                 std::ostream& out, std::ostream& err);

// The text of mkdocview --help.
std::string MkdocviewHelp();

}  // namespace dv
