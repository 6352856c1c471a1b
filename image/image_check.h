// The requirements the reader puts on a document, checked before an image is made: length,
// header line, number and width of the lines, the title; and link targets that go nowhere.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace dv {

constexpr std::size_t kMaxDocumentBytes = 9999;
constexpr int kMaxLineColumns = 80;
constexpr int kMaxTitleColumns = 79;

struct ImageDiagnostic {
  std::uint32_t position = 0;  // 1-based document position it concerns; 0 for the whole document
  bool warning = false;        // warnings do not stop an image from being made
  std::string message;
};

// Every violation (errors) and every link or menu marker whose target is not a body line
// (warnings), in document order.
std::vector<ImageDiagnostic> CheckDocument(std::span<const std::uint8_t> doc,
                                           std::uint8_t leftMargin);

bool HasErrors(const std::vector<ImageDiagnostic>& diagnostics);

}  // namespace dv
