#include "fileio/dwg/ds/OdDsFileController.h"

#include "runtime/streams/OdFlatMemStream.h"
#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

TEST(DwgDataStorage, ControllerIsMadeByNameAndReadsNothing) {
  OdTestRuntimeScope runtime;
  OdDs::FileController::rxInit();
  const OdRxObjectPtr made = odrxCreateObjectByClassName(u"OdDs::FileController");
  ASSERT_FALSE(made.isNull());
  OdDs::FileControllerPtr controller = OdDs::FileController::cast(made.get());
  ASSERT_FALSE(controller.isNull());
  OdUInt8 bytes[4] = {1, 2, 3, 4};
  OdFlatMemStreamPtr section = OdFlatMemStream::createNew(bytes, sizeof bytes);
  controller->read(nullptr, section.get());
  EXPECT_EQ(section->tell(), 0u);
  controller.release();
  OdDs::FileController::rxUninit();
}

} // namespace
