// The type-ahead queue: its bound, and an Esc that overtakes a paste.
#include "platform/terminal/key_queue.h"

#include "screen/pc_keys.h"

namespace dv {

KeyQueue::Added KeyQueue::Add(PcKey key) {
  Added added;
  if (key == PcKey{pc_key::kEsc, false} && keys_.size() >= kEscOverPasteKeys) {
    added.dropped = keys_.size();
    keys_.clear();
    added.escOvertook = true;
  }
  if (keys_.size() >= kTypeAheadKeys) {
    ++added.dropped;
    return added;
  }
  keys_.push_back(key);
  return added;
}

PcKey KeyQueue::Pop() {
  const PcKey key = keys_.front();
  keys_.pop_front();
  return key;
}

}  // namespace dv
