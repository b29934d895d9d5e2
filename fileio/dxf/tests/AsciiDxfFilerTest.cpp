#include "fileio/dxf/OdDbAsciiDxfFilerImpl.h"

#include <gtest/gtest.h>

namespace {

TEST(AsciiDxfFiler, StartsWithFullPrecisionAndItsBuffers) {
  OdDbAsciiDxfFilerImplPtr filer = oddbCreateAsciiDxfFiler();
  EXPECT_EQ(filer->getReferenceCount(), 1);
  EXPECT_EQ(filer->precision(), 16);
  EXPECT_DOUBLE_EQ(filer->roundingValue(), 5e-17);
  EXPECT_GE(filer->lineBuffer().capacity(), 1024);
  EXPECT_GE(filer->wideBuffer().physicalLength(), 1024u);
  EXPECT_TRUE(filer->wideBuffer().isEmpty());
}

TEST(AsciiDxfFiler, PrecisionChoosesItsRoundingValue) {
  OdDbAsciiDxfFilerImplPtr filer = oddbCreateAsciiDxfFiler();
  filer->setPrecision(6);
  EXPECT_DOUBLE_EQ(filer->roundingValue(), 5e-7);
  filer->setPrecision(40);
  EXPECT_EQ(filer->precision(), 16);
  filer->setPrecision(-1);
  EXPECT_EQ(filer->precision(), 0);
  EXPECT_DOUBLE_EQ(filer->roundingValue(), 0.5);
}

} // namespace
