// The one-line input field: a text of at most maxLength characters edited in maxLength cells,
// with insert and overwrite modes, ended by Enter (outcome 1) or Esc (outcome 0).
#include "dialogue/input_field.h"

#include <algorithm>
#include <array>

#include "dialogue/key_input.h"
#include "screen/cursor.h"
#include "screen/pc_keys.h"
#include "screen/screen_layer.h"

namespace dv {

namespace {

constexpr std::uint8_t kFieldAttr = Attr(15, 1);  // white on blue on every adapter

// The field ends on the code alone, extended or not: an extended 1Bh (Alt-]) ends it as Esc does
// (outcome 0) but keeps the edited text, for only the character Esc gives back the offered text.
constexpr bool IsFieldEndKey(std::uint8_t c) { return c == pc_key::kEnter || c == pc_key::kEsc; }

// The working state of one open field.
struct Field {
  Viewer& v;
  std::string initialText;
  std::string fieldText;
  int maxLength = 1;
  int startColumn = 1;
  int cursorIndex = 1;  // 1-based index of the cell under the cursor
  bool firstKey = true;
};

void RedrawField(Field& f) {
  std::string line = f.fieldText.substr(0, static_cast<std::size_t>(f.maxLength));
  line.resize(static_cast<std::size_t>(f.maxLength), ' ');
  FastWrite(f.v.con, f.startColumn, CursorRow(f.v.con), f.v.con.currentAttr, line);
}

// Moves the cursor by delta columns on its row.
void StepCursor(Field& f, int delta) {
  Console& con = f.v.con;
  MoveCursor(con, CursorColumn(con) + delta, CursorRow(con));
}

void PlaceCursor(Field& f, int index) {
  f.cursorIndex = index;
  MoveCursor(f.v.con, f.startColumn + index - 1, CursorRow(f.v.con));
}

void TypeChar(Field& f, std::uint8_t c) {
  const auto length = static_cast<int>(f.fieldText.size());
  if (f.v.globals.insertMode && length >= f.maxLength) return;
  const auto at = static_cast<std::size_t>(f.cursorIndex - 1);
  if (f.v.globals.insertMode) {
    f.fieldText.insert(at, 1, static_cast<char>(c));
  } else {
    if (f.cursorIndex > length) f.fieldText.push_back(' ');
    f.fieldText[at] = static_cast<char>(c);
  }
  if (f.cursorIndex < f.maxLength) {
    ++f.cursorIndex;
    StepCursor(f, 1);
  }
  RedrawField(f);
}

void DeleteAtCursor(Field& f) {
  const auto at = static_cast<std::size_t>(f.cursorIndex - 1);
  if (at < f.fieldText.size()) f.fieldText.erase(at, 1);
  RedrawField(f);
}

void Backspace(Field& f) {
  if (f.cursorIndex <= 1) return;
  --f.cursorIndex;
  StepCursor(f, -1);
  DeleteAtCursor(f);
}

void Escape(Field& f) { f.fieldText = f.initialText; }

void Enter(Field&) {}

void Home(Field& f) {
  PlaceCursor(f, 1);
  RedrawField(f);
}

void Left(Field& f) {
  if (f.cursorIndex <= 1) return;
  --f.cursorIndex;
  StepCursor(f, -1);
  RedrawField(f);
}

void Right(Field& f) {
  if (f.cursorIndex >= f.maxLength || f.cursorIndex > static_cast<int>(f.fieldText.size())) return;
  ++f.cursorIndex;
  StepCursor(f, 1);
  RedrawField(f);
}

void End(Field& f) {
  const auto length = static_cast<int>(f.fieldText.size());
  PlaceCursor(f, length < f.maxLength ? length + 1 : length);
  RedrawField(f);
}

void ToggleInsert(Field& f) { f.v.globals.insertMode = !f.v.globals.insertMode; }

using FieldAction = void (*)(Field&);

struct FieldKey {
  std::uint8_t code;
  FieldAction action;
};

// Ordinary control keys; typeable characters go to TypeChar, every other code is ignored.
constexpr std::array<FieldKey, 3> kPlainKeys = {{
    {pc_key::kBackspace, Backspace},
    {pc_key::kEsc, Escape},
    {pc_key::kEnter, Enter},
}};

// Extended keys by scan code; the rest are ignored.
constexpr std::array<FieldKey, 6> kExtendedKeys = {{
    {pc_key::kHome, Home},
    {pc_key::kLeft, Left},
    {pc_key::kRight, Right},
    {pc_key::kEnd, End},
    {pc_key::kIns, ToggleInsert},
    {pc_key::kDel, DeleteAtCursor},
}};

template <std::size_t N>
FieldAction Lookup(const std::array<FieldKey, N>& table, std::uint8_t code) {
  for (const FieldKey& k : table)
    if (k.code == code) return k.action;
  return nullptr;
}

void ActOnKey(Field& f, std::uint8_t code, bool extended) {
  if (!extended && IsInputChar(code)) {
    TypeChar(f, code);
    return;
  }
  const FieldAction action = extended ? Lookup(kExtendedKeys, code) : Lookup(kPlainKeys, code);
  if (action != nullptr) action(f);
}

}  // namespace

std::string EditField(Viewer& v, int fieldColumn, int fieldRow, std::string_view offeredText,
                      int maxLength, std::uint16_t& outcome) {
  Console& con = v.con;
  Field f{v, std::string(offeredText.substr(0, kMaxString)), {}};
  f.maxLength = std::clamp(maxLength, 1, std::max(1, kScreenColumns + 1 - fieldColumn));
  con.currentAttr = kFieldAttr;
  CursorOn(con);
  f.firstKey = true;
  f.fieldText = f.initialText;
  MoveCursor(con, fieldColumn, fieldRow);
  f.startColumn = CursorColumn(con);
  RedrawField(f);
  const auto length = static_cast<int>(f.fieldText.size());
  PlaceCursor(f, length < f.maxLength ? length + 1 : f.maxLength);

  std::uint8_t code = 0;
  do {
    code = ReadKeyCode(v);
    const bool extended = v.globals.extendedKey;
    // A character typed as the very first key replaces the offered text.
    if (f.firstKey && !extended && IsInputChar(code)) {
      f.fieldText.clear();
      PlaceCursor(f, 1);
      RedrawField(f);
    }
    f.firstKey = false;
    ActOnKey(f, code, extended);
  } while (!IsFieldEndKey(code));

  outcome = code == pc_key::kEnter ? 1 : 0;
  CursorOff(con);
  con.currentAttr = v.globals.normalAttr;
  return f.fieldText;
}

}  // namespace dv
