// The part of docview's start-up that a document stored after the program adds, inside one
// process: the program file opened and the document checked (trailer, length, the one pass of
// sums and line ends over a fresh mapping), the line table built, the pages given back. Every
// run maps the file anew, so its pages are mapped again as at docview's start; the file itself
// stays in the page cache. Medians in milliseconds.
//
//   stored_document_load_bench PROGRAM [--runs N]
//
// PROGRAM is a docview made by mkdocview with a stored document. For comparison the line
// table is also built by counting the line ends in the text (as for a document in the block).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "image/document_image.h"
#include "image/extended_image.h"
#include "platform/own_program_file.h"
#include "viewer/line_table.h"
#include "viewer/viewer_state.h"

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n == 0 ? 0 : (n % 2 == 1 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2);
}

}  // namespace

int main(int argc, char** argv) {
  int runs = 41;
  const char* path = nullptr;
  for (int i = 1; i < argc; ++i) {
    const std::string o = argv[i];
    if (i + 1 < argc && o == "--runs") {
      runs = std::max(1, std::atoi(argv[++i]));
    } else if (path == nullptr && o.rfind("--", 0) != 0) {
      path = argv[i];
    } else {
      path = nullptr;
      break;
    }
  }
  if (path == nullptr) {
    std::fprintf(stderr, "usage: stored_document_load_bench PROGRAM [--runs N]\n");
    return 2;
  }
  std::map<std::string, std::vector<double>> figures;
  std::uint64_t length = 0;
  for (int run = 0; run < runs; ++run) {
    const auto start = Clock::now();
    std::string error;
    const std::unique_ptr<dv::ProgramFile> file = dv::OpenProgramFile(path, error);
    if (!file) {
      std::fprintf(stderr, "stored_document_load_bench: %s: %s\n", path, error.c_str());
      return 1;
    }
    const dv::ExtendedDocument doc = dv::LoadExtendedDocument(*file);
    const auto checked = Clock::now();
    if (doc.text.empty()) {
      std::fprintf(stderr, "stored_document_load_bench: the document %s\n", doc.problem.c_str());
      return 1;
    }
    length = doc.text.size();
    auto docEnd = static_cast<std::uint32_t>(doc.text.size());
    // The body starts after a header line, as the reader finds it.
    std::uint32_t bodyStart = 1;
    if (dv::IsHeaderFlag(doc.text[0]))
      bodyStart = static_cast<std::uint32_t>(std::find(doc.text.begin(), doc.text.end(), dv::kCodeLineEnd) -
                                             doc.text.begin()) + 2;
    dv::LineTable table;
    table.Build(doc.text.data(), bodyStart, docEnd, 0xFFFFFFFFu - 3, dv::kExtendedLineTableSentinel, doc.lineEnds);
    const auto built = Clock::now();
    file->Forget(doc.text);
    const auto forgotten = Clock::now();
    dv::LineTable counted;
    docEnd = static_cast<std::uint32_t>(doc.text.size());
    counted.Build(doc.text.data(), bodyStart, docEnd, 0xFFFFFFFFu - 3, dv::kExtendedLineTableSentinel);
    const auto countedAt = Clock::now();
    if (counted.Count() != table.Count()) {
      std::fprintf(stderr, "stored_document_load_bench: the two line tables differ\n");
      return 1;
    }
    figures["open and check"].push_back(Ms(start, checked));
    figures["line table from the noted line ends"].push_back(Ms(checked, built));
    figures["pages given back"].push_back(Ms(built, forgotten));
    figures["line table counted from the text, read again (for comparison)"].push_back(Ms(forgotten, countedAt));
  }
  std::printf("stored_document_load_bench: %s, %llu bytes of document, %d runs\n\n", path,
              static_cast<unsigned long long>(length), runs);
  std::printf("| step | median ms |\n|---|---:|\n");
  for (const char* step : {"open and check", "line table from the noted line ends", "pages given back",
                           "line table counted from the text, read again (for comparison)"})
    std::printf("| %s | %.3f |\n", step, Median(figures[step]));
  return 0;
}
