// The type-ahead queue: its bound, and an Esc that overtakes a paste.
#include "screen/platform/terminal/key_queue.h"

#include "screen/pc_keys.h"

namespace dv {

KeyQueue::Added KeyQueue::AddChar(std::uint8_t code) {
  Added added;
  if (code == pc_key::kEsc && keys_ >= kEscOverPasteKeys) {
    added.dropped = DropQueued();
    added.escOvertook = true;
  }
  if (keys_ >= kTypeAheadKeys) {
    ++added.dropped;
    return added;
  }
  bytes_.push_back(code);
  ++keys_;
  return added;
}

KeyQueue::Added KeyQueue::AddExtended(std::uint8_t scan) {
  Added added;
  if (keys_ >= kTypeAheadKeys) {
    added.dropped = 1;
    return added;
  }
  bytes_.push_back(pc_key::kExtendedPrefix);
  bytes_.push_back(scan);
  ++keys_;
  return added;
}

std::uint8_t KeyQueue::Pop() {
  const std::uint8_t b = bytes_.front();
  bytes_.pop_front();
  // A 0 is always the first byte of an extended key: characters never have the code 0.
  if (!scanCodeNext_ && b == pc_key::kExtendedPrefix) {
    scanCodeNext_ = true;
  } else {
    scanCodeNext_ = false;
    --keys_;
  }
  return b;
}

std::size_t KeyQueue::DropQueued() {
  std::size_t dropped = keys_;
  std::uint8_t scan = 0;
  if (scanCodeNext_) {
    scan = bytes_.front();
    --dropped;
  }
  bytes_.clear();
  keys_ = 0;
  if (scanCodeNext_) {
    bytes_.push_back(scan);
    keys_ = 1;
  }
  return dropped;
}

}  // namespace dv
