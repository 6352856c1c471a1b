// The running program's own file (/proc/self/exe), opened read-only and mapped on demand.
#pragma once

#include <memory>
#include <string>

#include "screen/program_file.h"

namespace dv {

// The program's own file, or nothing with `error` set to the system's message.
std::unique_ptr<ProgramFile> OpenOwnProgramFile(std::string& error);
// Another program's file the same way, by its path: for the benchmark of the document's check.
std::unique_ptr<ProgramFile> OpenProgramFile(const char* path, std::string& error);

}  // namespace dv
