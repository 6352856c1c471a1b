// The README's pictures as key scripts, and the headless runs that make their screens.
#include "tools/screenshots/picture_set.h"

#include "advert/advert.h"
#include "image/document_image.h"
#include "printing/print_dialog.h"
#include "reader/startup.h"
#include "screen/console.h"
#include "screen/cursor.h"
#include "screen/pc_keys.h"
#include "platform/headless_platform.h"
#include "screen/screen_layer.h"

namespace dv::screenshots {

namespace {

// The zero byte is built by count because a "\0" literal converted to a string would end at once
// and lose it.
std::string Extended(std::uint8_t scan) { return std::string(1, '\0') + static_cast<char>(scan); }

}  // namespace

// The entries are positional and follow the field order of PictureScript. Each name becomes a file
// name and must be unique, or a later picture overwrites an earlier one. Empty keys give the
// screen as it stands when the program first waits for a key.
std::vector<PictureScript> Pictures() {
  const std::string firstPage = "The first page of the manual built into docview";
  return {
      {"docview-manual", Program::Docview, {}, false, "", "docview: the first page of its manual",
       firstPage + ", in the default colours: the title bar, the contents with its links, and "
                   "the status bar with the keys and the position."},
      {"docview-help", Program::Docview, {}, false, Extended(pc_key::kF1),
       "docview: the help window", "The help window that F1 opens over the page: the keys and "
                                   "the menu entries of the document."},
      {"docview-find", Program::Docview, {}, false, "FRepeat" + std::string(1, pc_key::kEnter),
       "docview: Find with its highlight",
       "The page after a Find for the word Repeat: the page placed at the match, the matched "
       "characters repainted in the match colour."},
      {"docview-print", Program::Docview, {}, false, "P", "docview: the print dialog",
       "The first question of the print dialog on the status bar: to the printer or to a "
       "file."},
      {"docview-menu", Program::Docview, {}, false, Extended(pc_key::kAlt0),
       "docview: the menu after Alt-0", "The page that Alt-0 shows: the document's menu of "
                                        "links, reached from anywhere."},
      {"docview-scheme-0", Program::Docview, {"0"}, false, "", "docview: colour scheme 0",
       firstPage + " in colour scheme 0 (docview 0)."},
      {"docview-scheme-12", Program::Docview, {"12"}, false, "", "docview: colour scheme 12",
       firstPage + " in colour scheme 12 (docview 12)."},
      {"docview-scheme-16", Program::Docview, {"16"}, false, "", "docview: colour scheme 16",
       firstPage + " in colour scheme 16 (docview 16)."},
      {"docview-mono", Program::Docview, {}, true, "", "docview on a monochrome adapter",
       firstPage + " on a monochrome adapter (DOCVIEW_ADAPTER=mono): normal, bright, "
                   "underlined and reverse text."},
      {"advert", Program::Advert, {}, false, "", "advert: its final frame",
       "The last frame of advert: the text-art logo and the distribution notice with the site "
       "name picked out."},
  };
}

namespace {

// Runs the reader on the built-in document until ProgramExit ends it. The console is started with
// the script's arguments before the screen and cursor layers are set up on it, and the reader
// comes last.
void RunDocview(Console& con, HeadlessPlatform& platform, const PictureScript& script) {
  PrintSettings print;
  Viewer viewer(con, BuiltInImage(), PrintActionFor(print));
  std::vector<const char*> argv{"docview"};
  for (const std::string& a : script.arguments) argv.push_back(a.c_str());
  // All keys are queued before the start, since nothing can add more while RunReader holds
  // control. For "FRepeat" and Enter, the reader takes the whole search first and stops at the
  // next key it asks for.
  platform.AddKeys(script.keys);
  try {
    StartConsole(con, static_cast<int>(argv.size()), argv.data());
    InitScreenLayer(con);
    InitCursorLayer(con);
    RunReader(viewer);
  } catch (const ProgramExit&) {
    // The key script ran out while the reader waited for a key: the picture is that screen.
  }
}

// The script's keys are not used here, only its arguments. failedStatus is needed for the call,
// but its value does not reach the picture.
void RunAdvertProgram(Console& con, const PictureScript& script) {
  std::vector<const char*> argv{"advert"};
  for (const std::string& a : script.arguments) argv.push_back(a.c_str());
  int failedStatus = 0;
  try {
    StartConsole(con, static_cast<int>(argv.size()), argv.data());
    RunAdvert(con, failedStatus);
  } catch (const ProgramExit&) {
    // advert ends by itself; its last frame is the picture.
  }
}

}  // namespace

// Each picture gets a platform and a console of its own, so no state carries over from one script
// to the next.
ScreenPicture MakeScreen(const PictureScript& script) {
  HeadlessConfig config;
  config.adapter = script.monoAdapter ? AdapterKind::Mono : AdapterKind::Vga;
  HeadlessPlatform platform(config);
  {
    // The inner block ends the console before the frame is read, while the platform it refers to
    // lives on. Anything the console still does to the platform on its way out has happened by
    // then.
    Console con(platform);
    if (script.program == Program::Docview) {
      RunDocview(con, platform, script);
    } else {
      RunAdvertProgram(con, script);
    }
  }
  // The reference points into the platform, which is destroyed on return, so what the picture
  // needs is taken from it here.
  const auto& shown = platform.NewestFrame();
  ScreenPicture p;
  p.screen = shown.screen;
  p.cursorVisible = shown.cursorVisible;
  p.cursorColumn = shown.cursorColumn;
  p.cursorRow = shown.cursorRow;
  // The mode is asked of the platform after the run, not taken from script.monoAdapter, so the
  // picture follows the state the program left behind.
  p.mono = platform.Bios().IsMono();
  p.brightBackground = platform.Bios().BrightBackground();
  p.title = script.title;
  p.description = script.description;
  return p;
}

}  // namespace dv::screenshots
