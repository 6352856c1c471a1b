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

// The one cell addressing: row-major, 1-based columns and rows. A cell takes two bytes of video
// memory (character, attribute), so its byte offset is twice its index.
constexpr int CellIndex(int column, int row) { return (row - 1) * kScreenColumns + (column - 1); }

struct ScreenBuffer {
  std::array<ScreenCell, kScreenCells> cells{};

  ScreenCell& At(int column, int row) { return cells[CellIndex(column, row)]; }
  const ScreenCell& At(int column, int row) const { return cells[CellIndex(column, row)]; }
};

}  // namespace dv
