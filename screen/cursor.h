// Cursor control: placing, showing and hiding the hardware cursor.
#pragma once

#include <cstdint>

#include "screen/console.h"

namespace dv {

void InitCursorLayer(Console& con);
void MoveCursor(Console& con, int column, int row);  // window-relative; outside: ignored
std::uint8_t CursorColumn(const Console& con);
std::uint8_t CursorRow(const Console& con);
void SetCursorShape(Console& con, std::uint8_t start, std::uint8_t end);
void CursorOn(Console& con);
void CursorOff(Console& con);

}  // namespace dv
