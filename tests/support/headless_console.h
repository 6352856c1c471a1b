// A console over the headless platform, started the way the programs start theirs.
#pragma once

#include "screen/console.h"
#include "screen/cursor.h"
#include "platform/headless_platform.h"
#include "screen/screen_layer.h"

namespace dv {

struct HeadlessConsole {
  explicit HeadlessConsole(HeadlessConfig config = {}) : platform(config), con(platform) {
    StartConsole(con);
    InitScreenLayer(con);
    InitCursorLayer(con);
  }
  static HeadlessConfig ForAdapter(AdapterKind adapter) {
    HeadlessConfig config;
    config.adapter = adapter;
    return config;
  }

  HeadlessPlatform platform;
  Console con;
};

}  // namespace dv
