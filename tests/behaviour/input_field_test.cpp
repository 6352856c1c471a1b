// The line input field: the first-key rule, editing keys and their limits, insert and overwrite,
// how a field ends, the cursor while it is open, and the mode carried from field to field.
#include "dialogue/input_field.h"

#include <gtest/gtest.h>

#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

constexpr int kColumn = 15;  // where the print dialog's file name field stands
const std::string kBackspace = "\b";

// Opens a field at (kColumn, 25) and feeds it the keys. When they run out while the field is
// open, the field is left as it stood at its last key read.
struct FieldRun {
  std::string text;
  // EditField sets this through a reference. The endings tested here give 0 or 1, so a leftover 99
  // shows that no outcome was stored.
  std::uint16_t outcome = 99;
  bool closed = false;
};

FieldRun Edit(HeadlessReader& r, std::string_view offered, int width, std::string_view keys) {
  r.Platform().AddKeys(keys);
  FieldRun run;
  // When the keys run out, the platform throws ProgramExit out of the field's key read. EditField
  // then returns nothing, so text stays empty and closed stays false, and tests of an open field
  // have to look at the screen instead.
  try {
    run.text = EditField(r.View(), kColumn, 25, offered, width, run.outcome);
    run.closed = true;
  } catch (const ProgramExit&) {
  }
  return run;
}

HeadlessReader NewReader(RunOptions options = {}) {
  return HeadlessReader(Document().Lines(30).Text(), options);
}

// The field covers columns kColumn to kColumn + width - 1, so a width of 28 means 15..42. Trimming
// makes a typed trailing blank look the same as an unused cell, so cases that depend on one can't
// be checked this way.
std::string FieldCells(const HeadlessReader& r, int width) {
  std::string s = r.RowText(25, kColumn, kColumn + width - 1);
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string Times(const std::string& key, int n) {
  std::string keys;
  for (int i = 0; i < n; ++i) keys += key;
  return keys;
}

struct EditCase {
  const char* name;
  std::string offered;
  int width;
  std::string keys;
  std::string cells;  // the field's cells, trailing blanks left out
  // With "OUTFILE" offered, the cursor stands after the seventh letter, on cell 8, which is screen
  // column 15 + 8 - 1 = 22.
  int cursorIndex;    // 1-based cell under the cursor
};

void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

class FieldEditing : public ::testing::TestWithParam<EditCase> {};

TEST_P(FieldEditing, ShowsTextAndCursor) {
  const EditCase& c = GetParam();
  HeadlessReader r = NewReader();
  const FieldRun run = Edit(r, c.offered, c.width, c.keys);
  // The keys of a case must leave the field open. An Enter or Esc among them would close it, and
  // the cursor checks below would no longer describe a field being edited.
  ASSERT_FALSE(run.closed);
  EXPECT_EQ(FieldCells(r, c.width), c.cells);
  EXPECT_EQ(r.RowText(25, kColumn, kColumn + c.width - 1).size(), static_cast<size_t>(c.width));
  EXPECT_EQ(r.Con().cursorRow, 25);
  EXPECT_EQ(r.Con().cursorColumn, kColumn + c.cursorIndex - 1);
}

// A letter as the first key replaces the offered text; an editing key, or a character the field
// does not take such as the tilde, keeps it. Inserting is the starting mode and Ins switches to
// overwriting. The cursor can't pass the last cell: in a full field of 5, overwriting with "xy"
// puts x on cell 5 and then y on the same cell, giving "abcdy", while inserting there drops both
// letters.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldEditing,
    ::testing::Values(
        EditCase{"OfferedTextKept", "OUTFILE", 28, "", "OUTFILE", 8},
        EditCase{"FirstLetterReplaces", "OUTFILE", 28, "x", "x", 2},
        EditCase{"EndThenLetterAppends", "OUTFILE", 28, kEnd + "x", "OUTFILEx", 9},
        EditCase{"TildeFirstKeepsText", "abc", 28, "~x", "abcx", 5},
        EditCase{"ArrowFirstKeepsText", "abc", 28, kUp + "x", "abcx", 5},
        EditCase{"TabIgnored", "abc", 28, kEnd + "\t" + "\x7f" + "\xc4", "abc", 4},
        EditCase{"InsertInMiddle", "OUTFILE", 28, kHome + "ab", "abOUTFILE", 3},
        EditCase{"OverwriteInMiddle", "OUTFILE", 28, kIns + kHome + "ab", "abTFILE", 3},
        EditCase{"OverwriteAtEndAppends", "OUTFILE", 28, kIns + "ab", "OUTFILEab", 10},
        EditCase{"FullFieldStartsOnLastCell", "abcde", 5, "", "abcde", 5},
        EditCase{"FullFieldInsertDrops", "abcde", 5, kEnd + "xy", "abcde", 5},
        EditCase{"FullFieldOverwriteReplacesLast", "abcde", 5, kEnd + kIns + "xy", "abcdy", 5},
        EditCase{"InsertFillsThenDrops", "abcd", 5, kEnd + "xyz", "abcdx", 5},
        EditCase{"InsertInMiddleOfFullFieldDrops", "abcde", 5, kHome + "x", "abcde", 1},
        EditCase{"RightStopsAfterLastChar", "ab", 28, kHome + Times(kRight, 4), "ab", 3},
        EditCase{"RightStopsOnLastCell", "abcde", 5, kHome + Times(kRight, 6), "abcde", 5},
        EditCase{"LeftStopsOnFirstCell", "ab", 28, Times(kLeft, 4), "ab", 1},
        EditCase{"BackspaceAtEnd", "abc", 28, kBackspace, "ab", 3},
        EditCase{"BackspaceInMiddle", "abc", 28, kLeft + kBackspace, "ac", 2},
        EditCase{"BackspaceStopsOnFirstCell", "abc", 28, kHome + kBackspace, "abc", 1},
        EditCase{"DelUnderCursor", "abc", 28, kHome + kDel, "bc", 1},
        EditCase{"DelAfterLastChar", "abc", 28, kDel, "abc", 4},
        EditCase{"EndOnFullField", "abcde", 5, kHome + kEnd, "abcde", 5},
        EditCase{"HomeThenEnd", "abc", 28, kHome + kEnd + "d", "abcd", 5}),
    [](const auto& info) { return std::string(info.param.name); });

struct EndCase {
  const char* name;
  std::string keys;
  std::string text;
  // Enter gives 1 and Esc gives 0, whether they come as characters or as extended codes.
  std::uint16_t outcome;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class FieldEnding : public ::testing::TestWithParam<EndCase> {};

// Offered "abc": how each ending key leaves the text and the outcome.
TEST_P(FieldEnding, ReturnsTextAndOutcome) {
  const EndCase& c = GetParam();
  HeadlessReader r = NewReader();
  const FieldRun run = Edit(r, "abc", 28, c.keys);
  // The text and outcome mean something only if EditField returned, so a field that is still open
  // stops the case here.
  ASSERT_TRUE(run.closed);
  EXPECT_EQ(run.text, c.text);
  EXPECT_EQ(run.outcome, c.outcome);
}

// A plain Esc gives back the offered text, but the extended code 27 gives outcome 0 with the
// edited text "abcQ", so outcome 0 alone does not mean the text is unchanged. Backspace as the
// first key removes one character and does not clear the field, which is why emptying "abc" takes
// three.
INSTANTIATE_TEST_SUITE_P(
    Keys, FieldEnding,
    ::testing::Values(EndCase{"EnterKeepsOffered", kEnter, "abc", 1},
                      EndCase{"EnterAfterEdit", kEnd + "Xy" + kEnter, "abcXy", 1},
                      EndCase{"EscRestoresOffered", kEnd + "xy" + kEsc, "abc", 0},
                      EndCase{"EscAfterReplace", "zz" + kEsc, "abc", 0},
                      EndCase{"EnterOnEmptyField", kBackspace + kBackspace + kBackspace + kEnter,
                              "", 1},
                      EndCase{"ExtendedEscEndsAsEdited", kEnd + "Q" + Ext(27), "abcQ", 0},
                      EndCase{"ExtendedEnterEndsAsEdited", kEnd + "q" + Ext(13), "abcq", 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InputField, EscLeavesTheEditedTextOnScreen) {
  HeadlessReader r = NewReader();
  const FieldRun run = Edit(r, "abc", 28, "xy" + kEsc);
  EXPECT_EQ(run.text, "abc");
  // Esc restores the returned text but does not redraw the field, so the caller gets "abc" while
  // the cells still show "xy".
  EXPECT_EQ(FieldCells(r, 28), "xy");
}

TEST(InputField, DrawsInWhiteOnBlueOnEveryAdapterAndEndsInNormalAttr) {
  for (AdapterKind adapter : {AdapterKind::Vga, AdapterKind::Mono}) {
    RunOptions options;
    options.platform.adapter = adapter;
    HeadlessReader r = NewReader(options);
    // An odd attribute is planted so that the field has to set its own colours and can't pass by
    // inheriting the right one.
    r.Con().currentAttr = 0x4E;
    const FieldRun open = Edit(r, "ab", 5, "");
    for (int col = kColumn; col < kColumn + 5; ++col) EXPECT_EQ(r.AttrAt(col, 25), 0x1F);
    // The cells just outside the field, columns 20 and 14 for a width of 5, must keep the bar's
    // colour, so the field paints no wider than it is.
    EXPECT_EQ(r.AttrAt(kColumn + 5, 25), r.View().globals.barAttr);
    EXPECT_EQ(r.AttrAt(kColumn - 1, 25), r.View().globals.barAttr);
    // The attribute is spoiled again, so that the normal attribute found after Enter must have
    // been set by the second field as it closed.
    r.Con().currentAttr = 0x4E;
    Edit(r, "ab", 5, kEnter);
    EXPECT_EQ(r.Con().currentAttr, r.View().globals.normalAttr);
  }
}

TEST(InputField, CursorIsVisibleOnlyWhileTheFieldIsOpen) {
  HeadlessReader r = NewReader();
  EXPECT_FALSE(r.Platform().Bios().CursorVisible());
  Edit(r, "abc", 28, kLeft);
  // The frame shown while the field waits for its next key.
  const Frame& shown = r.Platform().NewestFrame();
  EXPECT_TRUE(shown.cursorVisible);
  // The field opens with the cursor after "abc", at kColumn + 3, and Left moves it back one column
  // to kColumn + 2.
  EXPECT_EQ(shown.cursorColumn, kColumn + 2);
  EXPECT_EQ(shown.cursorRow, 25);
  Edit(r, "abc", 28, kEnter);
  EXPECT_FALSE(r.Platform().Bios().CursorVisible());
}

TEST(InputField, LowerCaseStaysLowerCase) {
  HeadlessReader r = NewReader();
  // The braces must be accepted although the tilde, close after them in ASCII, is not.
  EXPECT_EQ(Edit(r, "", 28, "Mixed case{}" + kEnter).text, "Mixed case{}");
}

TEST(InputField, InsertModeIsCarriedIntoTheNextField) {
  HeadlessReader r = NewReader();
  // Ins in the Find field switches to overwrite; the next field overwrites.
  r.Keys("f" + kIns + "abc" + kEnter);
  EXPECT_FALSE(r.View().globals.insertMode);
  // The mode lives in the viewer's globals, so the Ins pressed in the Find field still counts
  // here: Q replaces the x, where inserting would give "Qxyz".
  EXPECT_EQ(Edit(r, "xyz", 28, kHome + "Q" + kEnter).text, "Qyz");
  // Ins again, in this field: the Find field inserts once more.
  Edit(r, "xyz", 28, kIns + kEnter);
  // The Find field offers its last text, and Home keeps it and moves to its start. Inserting Z
  // gives "Zabc"; had the overwrite mode remained, the result would be "Zbc".
  r.Keys("f" + kHome + "Z" + kEnter);
  EXPECT_EQ(r.View().globals.searchText, "Zabc");
}

}  // namespace
}  // namespace dv::test
