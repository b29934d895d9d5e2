/*
 * Checks the state a filer controller keeps: release, stream, preview, audit info and a queue of
 * typed ids. Each test gets a fresh controller from newController, so no state passes from one
 * test to the next. Ownership of the stream is proved by reading its reference count around each
 * attachment, while the preview and audit info are plain addresses that must come back unchanged.
 */
#include "database/core/values/OdDbFilerController.h"

#include "database/core/objects/OdDbObject.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbPreviewData.h"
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
  // Started at 0, so the 8 can only come from the call writing through the pointer.
  EXPECT_EQ(maintenance, 8);
  EXPECT_EQ(controller->loadingThreadCount(), 1);
  EXPECT_FALSE(controller->isMultiThreadedLoading());
  EXPECT_TRUE(controller->typedIds().empty());
  EXPECT_EQ(controller->stream(), nullptr);
  EXPECT_EQ(controller->database(), nullptr);
  EXPECT_EQ(controller->getAuditInfo(), nullptr);
  EXPECT_FALSE(controller->isPartialLoading());
  EXPECT_TRUE(controller->supportsPartialLoading());
  OdSmartPtr<OdDbObject> object;
  EXPECT_EQ(controller->loadObjectInThread(object, nullptr, 0), eUnsupportedMethod);
}

TEST(FilerController, AttachingAStreamCountsEachStreamOnce) {
  const OdDbFilerControllerPtr controller = newController();
  const OdSmartPtr<OdMemoryStream> first = OdMemoryStream::createWithPageSize(64);
  const OdSmartPtr<OdMemoryStream> second = OdMemoryStream::createWithPageSize(64);
  // Taken as a baseline because the local pointer already holds a count.
  const OdInt32 before = first->getReferenceCount();
  OdDbPreviewData preview;
  controller->setStreamAndPreview(first, &preview);
  EXPECT_EQ(first->getReferenceCount(), before + 1);
  // Attaching the same stream again must not add a second count, and the null preview replaces the
  // earlier one.
  controller->setStreamAndPreview(first, nullptr);
  EXPECT_EQ(first->getReferenceCount(), before + 1);
  EXPECT_EQ(controller->previewData(), nullptr);
  controller->setStreamAndPreview(second, &preview);
  // Switching to another stream gives back the count held on the first.
  EXPECT_EQ(first->getReferenceCount(), before);
  EXPECT_EQ(controller->stream(), second.get());
  EXPECT_EQ(controller->previewData(), &preview);
  controller->setStream(nullptr);
  EXPECT_EQ(controller->stream(), nullptr);
}

TEST(FilerController, KeepsItsAuditInfoAndQueuedObjects) {
  const OdDbFilerControllerPtr controller = newController();
  OdAuditInfo auditInfo;
  controller->setAuditInfo(&auditInfo);
  EXPECT_EQ(controller->getAuditInfo(), &auditInfo);
  controller->appendTypedId(OdDbObjectId(), 2);
  controller->appendTypedId(OdDbObjectId(), 3);
  EXPECT_EQ(controller->typedIds().size(), 2u);
  OdDbTypedId first;
  ASSERT_TRUE(controller->popTypedId(first));
  // The queue is first in, first out: 2 was appended before 3.
  EXPECT_EQ(first.m_type, 2);
  controller->clearTypedIds();
  // The entry with type 3 was still queued, so the failed pop shows that clearing removed it.
  EXPECT_FALSE(controller->popTypedId(first));
  controller->setDwgVersion(OdDb::kAC1015, 1);
  EXPECT_EQ(controller->dwgVersion(), OdDb::kAC1015);
}

} // namespace
