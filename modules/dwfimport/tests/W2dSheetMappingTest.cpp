// The fit of a W2D sheet's extents to its paper, and the probe that tells DWF inputs apart.

#include "modules/dwfimport/import/DwfFileProbe.h"
#include "modules/dwfimport/w2d/W2dTables.h"

#include "platform/dwf/W2dTypes.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string_view>

using namespace TD_DWF_IMPORT;

namespace {

// The two ends of the 32-bit range serve both tests of the box: swapped, they make a box no point
// has extended yet; in order, the widest box there can be.
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();

// Takes the corners as given and does not sort them, so a case can build an inverted box.
WT_Logical_Box box(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
  return {{x0, y0}, {x1, y1}};
}

} // namespace

TEST(W2dSheetMapping, FitScaleOfTheExtentsOnThePaper) {
  struct Case {
    const char* what;
    WT_Logical_Box extents;
    double expected;
  };
  // The smaller of the two ratios wins, then 5% is left free: 1000 by 100 on 297 by 210 gives
  // 0.297 and 2.1, so 0.297 * 0.95 = 0.28215. A side without length drops out of the comparison,
  // which avoids a division by zero.
  const Case cases[] = {
      {"width decides", box(0, 0, 1000, 100), 297.0 / 1000 * 0.95},
      {"height decides", box(-50, -50, 50, 950), 210.0 / 1000 * 0.95},
      {"untouched box is 1 x 1", box(kMax, kMax, kMin, kMin), 210.0 * 0.95},
      {"no width: height alone", box(7, 0, 7, 100), 210.0 / 100 * 0.95},
      {"no height: width alone", box(0, 3, 100, 3), 297.0 / 100 * 0.95},
      {"one point counts as 1 x 1", box(5, 5, 5, 5), 210.0 * 0.95},
      {"wider than 2^31", box(kMin, 0, kMax, 10), 297.0 / 4294967295.0 * 0.95},
  };
  for (const Case& test : cases)
    EXPECT_DOUBLE_EQ(w2dFitScale(297.0, 210.0, test.extents), test.expected) << test.what;

  // The difference 2147483647 - (-2147483648) is 4294967295, which overflows 32 bits, so the size
  // has to be computed in 64.
  const W2dExtentSize wide = w2dExtentSize(box(kMin, kMin, kMax, kMax));
  EXPECT_EQ(wide.width, 4294967295LL);
  EXPECT_EQ(wide.height, 4294967295LL);
}

TEST(W2dSheetMapping, ProbeTellsInputsApartAndLeavesTheStreamInPlace) {
  OdTestStartedRuntime runtime;
  struct Case {
    std::string_view bytes;
    int code;
  };
  const Case cases[] = {
      {"(DWF V06.00)PK", 0},     {"(DWF V05.50)....", 3}, {"(W2D V06.00)", 2}, {"(W2D V05.99)", 5},
      {"PK\x03\x04........", 4}, {"(DWF V06.0)x", 5},     {"(DWF V", 5},       {"", 5},
  };
  for (const Case& test : cases) {
    const OdSmartPtr<OdStreamBuf> stream = OdMemoryStream::createWithPageSize(64);
    // Two bytes in front put the probe's start at offset 2. A probe that read from or returned to
    // the stream's beginning would fail here.
    stream->putBytes("ab", 2);
    if (!test.bytes.empty())
      stream->putBytes(test.bytes.data(), static_cast<OdUInt32>(test.bytes.size()));
    stream->seek(2, OdSeek::kFromStart);
    EXPECT_EQ(probeDwfFileType(*stream), test.code) << test.bytes;
    EXPECT_EQ(stream->tell(), 2u) << test.bytes;
  }
}
