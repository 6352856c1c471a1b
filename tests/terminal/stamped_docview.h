// Terminal-test fixture: a scratch folder holding a docview stamped with the test's own document
// by the built mkdocview.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "tests/support/scratch_folder.h"

namespace dv::test {

class StampedDocviewTest : public ::testing::Test {
 protected:
  // Writes the raw document bytes to dir_/document.txt and stamps them into dir_/docview
  // (program_). Call through ASSERT_NO_FATAL_FAILURE.
  void Stamp(std::string_view rawDocument);

  ScratchFolder folder_;
  const std::string dir_ = folder_.Path();
  std::string program_;
};

}  // namespace dv::test
