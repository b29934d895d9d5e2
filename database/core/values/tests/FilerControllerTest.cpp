#include "database/core/values/OdDbFilerController.h"

#include "database/core/values/OdAuditInfo.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

OdDbFilerControllerPtr newController() {
  return OdRxObjectImpl<OdDbFilerController>::createObject();
}

TEST(FilerController, StartsAsAnUnboundControllerOfTheNewestRelease) {
  const OdDbFilerControllerPtr controller = newController();
  OdDb::MaintReleaseVer maintenance = 0;
  EXPECT_EQ(controller->dwgVersion(&maintenance), 31);
  EXPECT_EQ(maintenance, 8);
  EXPECT_EQ(controller->loadingThreadCount(), 1);
  EXPECT_FALSE(controller->isMultiThreadedLoading());
  EXPECT_TRUE(controller->typedIds().empty());
  EXPECT_EQ(controller->stream(), nullptr);
  EXPECT_EQ(controller->database(), nullptr);
  EXPECT_EQ(controller->getAuditInfo(), nullptr);
  const OdInt32* values = controller->loaderValues();
  EXPECT_EQ((std::vector<OdInt32>(values, values + 5)), (std::vector<OdInt32>{0, 0, 0, 16, 0}));
  EXPECT_EQ(controller->loadObjectThreaded(nullptr, nullptr, 0), eUnsupportedMethod);
}

TEST(FilerController, AttachingAStreamCountsEachStreamOnce) {
  const OdDbFilerControllerPtr controller = newController();
  const OdSmartPtr<OdMemoryStream> first = OdMemoryStream::createWithPageSize(64);
  const OdSmartPtr<OdMemoryStream> second = OdMemoryStream::createWithPageSize(64);
  const OdInt32 before = first->getReferenceCount();
  controller->attachStream(first, 7);
  EXPECT_EQ(first->getReferenceCount(), before + 1);
  controller->attachStream(first, 9);
  EXPECT_EQ(first->getReferenceCount(), before + 1);
  EXPECT_EQ(controller->streamValue(), 9u);
  controller->attachStream(second, 11);
  EXPECT_EQ(first->getReferenceCount(), before);
  EXPECT_EQ(controller->stream(), second.get());
  EXPECT_EQ(controller->streamValue(), 11u);
  controller->setStream(nullptr);
  EXPECT_EQ(controller->stream(), nullptr);
}

TEST(FilerController, KeepsItsAuditInfoAndQueuedObjects) {
  const OdDbFilerControllerPtr controller = newController();
  OdAuditInfo auditInfo;
  controller->setAuditInfo(&auditInfo);
  EXPECT_EQ(controller->getAuditInfo(), &auditInfo);
  controller->appendTypedId(OdDbObjectId(), 2);
  controller->appendTypedId(OdDbObjectId(), 2);
  EXPECT_EQ(controller->typedIds().size(), 2u);
  EXPECT_EQ(controller->typedIds().front().m_type, 2);
  controller->setDwgVersion(OdDb::kAC1015, 1);
  EXPECT_EQ(controller->dwgVersion(), OdDb::kAC1015);
}

} // namespace
