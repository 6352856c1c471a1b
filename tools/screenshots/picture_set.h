// The pictures of the README: which program, which colours and adapter, which keys, and the
// screen each one shows, made by running the program on the headless platform.
#pragma once

#include <string>
#include <vector>

#include "tools/screenshots/svg_screen.h"

namespace dv::screenshots {

enum class Program { Docview, Advert };

struct PictureScript {
  std::string name;  // the file is docs/<name>.svg
  Program program = Program::Docview;
  std::vector<std::string> arguments;  // the command line after the program's name
  bool monoAdapter = false;
  std::string keys;  // key bytes, an extended key as 0 and its scan code
  std::string title;
  std::string description;
};

std::vector<PictureScript> Pictures();

// Runs the program with the picture's keys until they are used up (or it ends) and returns the
// screen as it was last shown, with the picture's title and description.
ScreenPicture MakeScreen(const PictureScript& script);

}  // namespace dv::screenshots
