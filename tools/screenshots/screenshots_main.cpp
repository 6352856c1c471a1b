// screenshots: makes the README's pictures from the programs' own screens, run headless, and
// writes them as FOLDER/<name>.svg (make screenshots writes them into docs/).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/screenshots/picture_set.h"
#include "tools/screenshots/svg_screen.h"

int main(int argc, char** argv) {
  using namespace dv::screenshots;
  if (argc != 2) {
    std::fprintf(stderr, "usage: screenshots FOLDER\n");
    return 2;
  }
  const std::string folder = argv[1];
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  for (const PictureScript& script : Pictures()) {
    const std::string path = folder + "/" + script.name + ".svg";
    const std::string svg = RenderSvg(MakeScreen(script));
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << svg;
    out.close();
    if (!out) {
      std::fprintf(stderr, "screenshots: cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("%s\n", path.c_str());
  }
  return 0;
}
