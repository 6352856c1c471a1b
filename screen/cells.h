// The in-memory 80x25 text screen: cells of a code page 437 character and an attribute byte.
#pragma once

#include <array>
#include <cstdint>

namespace dv {

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kScreenCells = kScreenColumns * kScreenRows;

struct ScreenCell {
  std::uint8_t ch = ' ';
  std::uint8_t attr = 0x07;
  bool operator==(const ScreenCell&) const = default;
};

// Row-major, 1-based columns and rows at the accessors; cell index = (row-1)*80 + (col-1).
struct ScreenBuffer {
  std::array<ScreenCell, kScreenCells> cells{};

  ScreenCell& At(int column, int row) { return cells[(row - 1) * kScreenColumns + (column - 1)]; }
  const ScreenCell& At(int column, int row) const {
    return cells[(row - 1) * kScreenColumns + (column - 1)];
  }
};

}  // namespace dv
