// Reader start-up: header, line table, title bar, colour arguments; and shutdown.
#include <gtest/gtest.h>

#include "tests/support/reader_harness.h"

namespace dv::test {
namespace {

TEST(StartUp, ShowsTitleStatusBarAndFirstPage) {
  HeadlessReader r(Document().Header('f', "My Title").Lines(30).Text());
  EXPECT_EQ(r.RowTrimmed(1), "My Title");
  EXPECT_EQ(r.AttrAt(1, 1), 0x70);
  EXPECT_EQ(r.RowTrimmed(2), "line 1");
  EXPECT_EQ(r.AttrAt(1, 2), 0x1F);
  EXPECT_EQ(r.RowTrimmed(24), "line 23");
  EXPECT_EQ(r.View().vs.bottomLine, 23);
  EXPECT_EQ(r.View().vs.lineCount, 30);
  EXPECT_EQ(r.RowText(25, 9, 17), "<P>rint, ");
}

}  // namespace
}  // namespace dv::test
