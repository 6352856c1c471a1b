// Terminal-test fixture: a scratch folder holding a docview stamped with the test's own document
// by the built mkdocview.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace dv::test {

std::string ReadAll(const std::string& path);

class StampedDocviewTest : public ::testing::Test {
 protected:
  // Makes the scratch folder dir_.
  void SetUp() override;
  // Removes dir_ with everything in it.
  void TearDown() override;
  // Writes the raw document bytes to dir_/document.txt and stamps them into dir_/docview
  // (program_). Call through ASSERT_NO_FATAL_FAILURE.
  void Stamp(std::string_view rawDocument);

  std::string dir_;
  std::string program_;
};

}  // namespace dv::test
