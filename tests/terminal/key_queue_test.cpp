// The type-ahead queue: its bound, an Esc that overtakes a paste, and whole keys throughout.
#include "platform/terminal/key_queue.h"

#include <gtest/gtest.h>

#include <string>

#include "screen/pc_keys.h"

namespace dv {
namespace {

// Every key the queue gives, in order, an extended key as 0 and its scan code.
std::string Drain(KeyQueue& q) {
  std::string out;
  while (!q.Empty()) {
    const PcKey key = q.Pop();
    if (key.extended) out.push_back('\0');
    out.push_back(static_cast<char>(key.code));
  }
  return out;
}

TEST(KeyQueue, KeysBeyondTheBoundAreDroppedAndTheQueuedOnesKept) {
  KeyQueue q;
  std::size_t dropped = 0;
  for (std::size_t i = 0; i < kTypeAheadKeys; ++i) dropped += q.AddChar('a').dropped;
  EXPECT_EQ(dropped, 0u);
  EXPECT_EQ(q.AddChar('b').dropped, 1u);
  EXPECT_EQ(q.AddExtended(pc_key::kDown).dropped, 1u);
  EXPECT_EQ(q.Keys(), kTypeAheadKeys);
  EXPECT_EQ(Drain(q), std::string(kTypeAheadKeys, 'a'));
}

TEST(KeyQueue, AnExtendedKeyCountsAsOneKey) {
  KeyQueue q;
  for (std::size_t i = 0; i < kTypeAheadKeys; ++i)
    ASSERT_EQ(q.AddExtended(pc_key::kDown).dropped, 0u);
  EXPECT_EQ(q.AddChar('x').dropped, 1u);
}

// A typist's Esc keeps its place: it may be meant for a field typed ahead of it.
TEST(KeyQueue, AnEscBehindAFewKeysKeepsItsPlace) {
  KeyQueue q;
  for (char c : std::string("fabc")) q.AddChar(static_cast<std::uint8_t>(c));
  const KeyQueue::Added added = q.AddChar(pc_key::kEsc);
  EXPECT_FALSE(added.escOvertook);
  EXPECT_EQ(added.dropped, 0u);
  EXPECT_EQ(Drain(q), "fabc\x1b");
}

TEST(KeyQueue, AnEscBehindAPasteOvertakesIt) {
  KeyQueue q;
  for (std::size_t i = 0; i < kEscOverPasteKeys; ++i) q.AddChar('p');
  const KeyQueue::Added added = q.AddChar(pc_key::kEsc);
  EXPECT_TRUE(added.escOvertook);
  EXPECT_EQ(added.dropped, kEscOverPasteKeys);
  q.AddChar('n');
  EXPECT_EQ(Drain(q), "\x1bn");
}

// The queue hands out whole keys: an extended key taken before the paste behind it is not
// touched by an Esc overtaking the paste, and every key comes whole.
TEST(KeyQueue, AnEscOvertakingDropsOnlyTheKeysStillQueued) {
  KeyQueue q;
  q.AddExtended(pc_key::kPgDn);
  q.AddExtended(pc_key::kUp);
  for (std::size_t i = 0; i < kEscOverPasteKeys; ++i) q.AddChar('p');
  ASSERT_EQ(q.Pop(), (PcKey{pc_key::kPgDn, true}));
  const KeyQueue::Added added = q.AddChar(pc_key::kEsc);
  EXPECT_TRUE(added.escOvertook);
  EXPECT_EQ(added.dropped, kEscOverPasteKeys + 1);
  EXPECT_EQ(Drain(q), "\x1b");
}

// Even a full queue takes an Esc behind it.
TEST(KeyQueue, AnEscIsTakenByAFullQueue) {
  KeyQueue q;
  for (std::size_t i = 0; i < kTypeAheadKeys; ++i) q.AddChar('p');
  EXPECT_TRUE(q.AddChar(pc_key::kEsc).escOvertook);
  EXPECT_EQ(Drain(q), "\x1b");
}

}  // namespace
}  // namespace dv
