// Walking the document text by the page view's rules: hidden link markers and their digits.
#pragma once

#include <cstdint>

#include "image/document_image.h"
#include "viewer/viewer_state.h"

namespace dv {

// The first position at or after p that is not part of a link marker: passes over every marker
// (code 15 and the digits right after it) that starts at p, markers side by side included.
// Never goes beyond docEnd + 1.
inline DocPosition PastMarkers(const DocPositions& doc, DocPosition p, DocPosition docEnd) {
  while (p <= docEnd && doc[p] == kCodeLinkMarker) {
    ++p;
    while (p <= docEnd && IsDigit(doc[p])) ++p;
  }
  return p;
}

}  // namespace dv
