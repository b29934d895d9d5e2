/*
 * Drives the bag filer, a DXF-style filer that reads and writes a linked chain of result buffers
 * instead of a file. A scope object registers the needed classes, and small helpers build a sample
 * chain, wrap it in a filer and list its group codes. The tests follow one position along the
 * chain: reading skips the head, seeking counts buffers from the head, and writing extends the
 * chain after the position.
 */
#include "database/core/values/OdBagFiler.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/testsupport/OdTestResult.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The run time with result buffers and the bag filer's classes.
class BagFilerScope {
public:
  // The bag filer is registered last and unregistered first, the destructor being the exact
  // reverse of this order.
  BagFilerScope() {
    OdResBuf::rxInit();
    OdDbFiler::rxInit();
    OdDbDxfFiler::rxInit();
    OdBagFiler::rxInit();
  }
  ~BagFilerScope() {
    OdBagFiler::rxUninit();
    OdDbDxfFiler::rxUninit();
    OdDbFiler::rxUninit();
    OdResBuf::rxUninit();
  }
  BagFilerScope(const BagFilerScope&) = delete;
  BagFilerScope& operator=(const BagFilerScope&) = delete;

private:
  // As a member it is built before the constructor body and destroyed after the destructor body,
  // so the run time is up during registration and unregistration alike. Tests declare the scope
  // first so that their filers and buffers are gone before it ends.
  OdTestRuntimeScope m_runtime;
};

// (-1 id), (0 "LINE"), (100 "AcDbEntity"), (8 "0").
OdResBufPtr lineChain() {
  OdResBufPtr head = OdResBuf::newRbObjectId(-1, OdDbObjectId());
  // setNext hands back the buffer just linked, which lets the chain grow from its tail while head
  // keeps the start.
  OdResBufPtr last = head->setNext(OdResBuf::newRbFromOdString(0, u"LINE"));
  last = last->setNext(OdResBuf::newRbFromOdString(100, u"AcDbEntity"));
  last->setNext(OdResBuf::newRbFromOdString(8, u"0"));
  return head;
}

OdBagFilerPtr filerOver(const OdResBufPtr& chain) {
  OdBagFilerPtr filer = OdBagFiler::createObject();
  filer->init(nullptr, OdDb::kAC1027, chain);
  return filer;
}

std::vector<int> codesOf(const OdResBuf* chain) {
  std::vector<int> codes;
  for (OdResBufPtr buffer(const_cast<OdResBuf*>(chain)); buffer; buffer = buffer->next())
    codes.push_back(buffer->groupCode());
  return codes;
}

TEST(BagFiler, AnswersAsABagFiler) {
  BagFilerScope scope;
  const OdBagFilerPtr filer = OdBagFiler::createObject();
  EXPECT_EQ(filer->filerType(), OdDb::kBagFiler);
  EXPECT_EQ(filer->dwgVersion(), OdDb::kAC1027);
  EXPECT_FALSE(filer->includesDefaultValues());
  EXPECT_EQ(filer->database(), nullptr);
  EXPECT_EQ(filer->nextItem(), OdBagFiler::kEndOfChain);
  // The scope has already registered the class, so a second registration is refused.
  EXPECT_EQ(odTestCodeOf([] { OdBagFiler::rxInit(); }), eExtendedError);
}

TEST(BagFiler, ReadsTheChainSkippingItsHead) {
  BagFilerScope scope;
  const OdBagFilerPtr filer = filerOver(lineChain());
  // The head (-1) is position 0 and is passed over, so the first group read is the 0 group at
  // position 1.
  EXPECT_EQ(filer->nextItem(), 0);
  EXPECT_EQ(odTestPrintable(filer->readStringValue()), "LINE");
  // At the 0 group the entity's subclass follows.
  EXPECT_FALSE(filer->atSubclassData(OdString(u"AcDbLine")));
  // The failed question above did not move the filer. A match consumes the 100 group, which takes
  // the position from 1 to 2 and leaves group 8 next.
  EXPECT_TRUE(filer->atSubclassData(OdString(u"AcDbEntity")));
  EXPECT_EQ(filer->tell(), 2u);
  EXPECT_EQ(filer->nextItem(), 8);
  filer->pushBackItem();
  EXPECT_EQ(filer->nextItem(), 8);
  EXPECT_TRUE(filer->atEndOfObject());
  EXPECT_TRUE(filer->atSubclassDataEnd());
  EXPECT_EQ(filer->nextItem(), OdBagFiler::kEndOfChain);
  EXPECT_TRUE(filer->readResBuf().isNull());

  // Past the chain the value readers have nothing to give.
  OdString kept(u"kept");
  filer->readString(kept);
  EXPECT_EQ(odTestPrintable(kept), "kept");
  OdGePoint3d point(1, 2, 3);
  filer->readPoint3d(point);
  EXPECT_EQ(point, OdGePoint3d(1, 2, 3));
  // Readers that fill a caller's variable can leave it as it was, but these return a value and
  // have none to return, so they raise an error.
  EXPECT_EQ(odTestCodeOf([&] { filer->readInt16(); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { filer->readDouble(); }), eInvalidInput);

  // At the head a push back does nothing.
  filer->seek(0, OdDb::kSeekFromStart);
  filer->pushBackItem();
  EXPECT_EQ(filer->tell(), 0u);
}

TEST(BagFiler, SeekRules) {
  BagFilerScope scope;
  OdResBufPtr chain = lineChain();
  OdResBuf::lastInChain(chain)->setNext(OdResBuf::newRbInt16(70, 1));
  const OdBagFilerPtr filer = filerOver(chain);
  // The chain now has five buffers, so the end is the last buffer's position, 4, and not the
  // count. Seeking to 40 stops at the same place instead of failing.
  filer->seek(0, OdDb::kSeekFromEnd);
  EXPECT_EQ(filer->tell(), 4u);
  filer->seek(2, OdDb::kSeekFromStart);
  EXPECT_EQ(filer->tell(), 2u);
  filer->seek(40, OdDb::kSeekFromStart);
  EXPECT_EQ(filer->tell(), 4u);
  EXPECT_EQ(odTestCodeOf([&] { filer->seek(1, OdDb::kSeekFromCurrent); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { filer->seek(-1, OdDb::kSeekFromStart); }), eInvalidInput);
  EXPECT_EQ(odTestCodeOf([&] { filer->seek(1, OdDb::kSeekFromEnd); }), eInvalidInput);
}

TEST(BagFiler, WritersBuildTheChain) {
  BagFilerScope scope;
  // With no chain to start from, the first buffer written becomes the head, which is why code 0
  // leads the list below.
  const OdBagFilerPtr filer = filerOver(OdResBufPtr());
  filer->writeString(0, OdString(u"LINE"));
  filer->writePoint2d(10, OdGePoint2d(1, 2));
  filer->writeAngle(50, 1.5);
  filer->writeUInt8(280, 200);
  filer->writeHandle(5, OdDbHandle(0x2A));
  const OdUInt8 bytes[] = {1, 2, 3};
  filer->writeBinaryChunk(310, bytes, 3);
  // This call adds the -3 group that stands between 310 and 1001 in the expected codes.
  filer->dxfHookB();
  filer->writeResBuf(*OdResBuf::newRbFromOdString(1001, u"APP"));
  const OdResBufPtr head = filer->head();
  EXPECT_EQ(codesOf(head), (std::vector<int>{0, 10, 50, 280, 5, 310, -3, 1001}));
  OdResBufPtr item = head->next();
  // A 2D point is stored as a 3D one with z set to 0.
  EXPECT_EQ(item->getPoint3d(), OdGePoint3d(1, 2, 0));
  item = item->next();
  EXPECT_EQ(item->getDouble(), 1.5);
  item = item->next();
  // 200 does not fit a signed byte and is held as -56; the cast brings back the original value.
  EXPECT_EQ(static_cast<OdUInt8>(item->getInt8()), 200);
  // Two steps pass over the handle (5) to reach the binary chunk (310).
  item = item->next()->next();
  EXPECT_EQ(item->getBinaryChunk().length(), 3u);

  // Writing in the middle cuts off what followed.
  filer->seek(1, OdDb::kSeekFromStart);
  // Position 1 is the 10 group. The new buffer is linked after it, and the six buffers from 50 to
  // 1001 drop off the chain.
  filer->writeInt16(70, 4);
  EXPECT_EQ(codesOf(filer->head()), (std::vector<int>{0, 10, 70}));
}

} // namespace
