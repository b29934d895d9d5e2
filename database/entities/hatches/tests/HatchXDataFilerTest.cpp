// The hatch's extended-data filer: values as 1070, 1071, 1040 and 1005 groups, reads that check
// the group, writes that cut the chain, and the hatch edge records through it.

#include "database/entities/hatches/HatchXDataFiler.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/entities/hatches/OdDbHatchEdges.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve2d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// A code returned by the operation is dropped; eOk means only that no OdError was thrown.
OdResult errorOf(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// The group codes of the chain after the start.
std::vector<int> codesAfter(const OdResBuf* start) {
  // Begins behind the head, so the 5000 group that each test starts its chain with is not in the
  // list.
  std::vector<int> codes;
  for (OdResBufPtr item = start->next(); !item.isNull(); item = item->next())
    codes.push_back(item->groupCode());
  return codes;
}

// The entity classes and the filer's class for the life of a test.
class XDataFilerScope {
public:
  // m_scope is constructed before this body and destroyed after the destructor's, so the entity
  // classes surround the filer's class at both ends.
  XDataFilerScope() { HatchXDataFiler::rxInit(); }
  ~XDataFilerScope() { HatchXDataFiler::rxUninit(); }
  XDataFilerScope(const XDataFilerScope&) = delete;
  XDataFilerScope& operator=(const XDataFilerScope&) = delete;

private:
  OdTestEntityScope m_scope;
};

} // namespace

TEST(HatchXDataFiler, WritesGroupsAndReadsThemBack) {
  const XDataFilerScope scope;
  // The head only gives the filer a position to start from: the first write goes behind it, and
  // the first read takes the group behind it.
  const OdResBufPtr start = OdResBuf::newRb(5000);
  const HatchXDataFilerPtr writer = HatchXDataFiler::createObject(start.get());
  // A point takes two 1040 groups, x then y, so two writes leave three groups.
  writer->writePoint2d(OdGePoint2d(1, 2));
  writer->writeInt32(7);
  ASSERT_EQ(codesAfter(start.get()), (std::vector<int>{1040, 1040, 1071}));
  EXPECT_EQ(start->next()->getDouble(), 1.0);
  EXPECT_EQ(start->next()->next()->getDouble(), 2.0);
  EXPECT_EQ(start->next()->next()->next()->getInt32(), 7);

  // The writer now stands on the last group; a new filer on the same head starts from the front
  // again.
  const HatchXDataFilerPtr reader = HatchXDataFiler::createObject(start.get());
  EXPECT_EQ(reader->readPoint2d(), OdGePoint2d(1, 2));
  EXPECT_EQ(reader->readInt32(), 7);
  // The three groups are used up, so a further read finds nothing and throws.
  EXPECT_EQ(errorOf([&] { reader->readDouble(); }), eInvalidResBuf);
  // A 32-bit group also answers a 16-bit read.
  const HatchXDataFilerPtr again = HatchXDataFiler::createObject(start.get());
  // Steps over both 1040 groups, which puts the 1071 group next.
  again->readPoint2d();
  EXPECT_EQ(again->readInt16(), 7);
}

TEST(HatchXDataFiler, AFailedReadMovesOntoTheGroup) {
  const XDataFilerScope scope;
  const OdResBufPtr start = OdResBuf::newRb(5000);
  const HatchXDataFilerPtr writer = HatchXDataFiler::createObject(start.get());
  writer->writeInt32(3);
  writer->writeBool(true);
  writer->writeDouble(0.5);
  const HatchXDataFilerPtr reader = HatchXDataFiler::createObject(start.get());
  // The read moves from the head onto the 1071 group, rejects it and stays there. The next
  // readBool therefore looks at the group behind it and succeeds; the integer 3 is passed over,
  // not offered again.
  EXPECT_EQ(errorOf([&] { reader->readBool(); }), eInvalidResBuf);
  EXPECT_EQ(reader->current()->groupCode(), 1071);
  EXPECT_TRUE(reader->readBool());
  EXPECT_EQ(reader->readDouble(), 0.5);
  // At the end the position stays on the last group.
  EXPECT_EQ(errorOf([&] { reader->readDouble(); }), eInvalidResBuf);
  EXPECT_EQ(reader->current()->groupCode(), 1040);
}

TEST(HatchXDataFiler, DropsWhatItCannotKeep) {
  const XDataFilerScope scope;
  const OdResBufPtr start = OdResBuf::newRb(5000);
  const HatchXDataFilerPtr writer = HatchXDataFiler::createObject(start.get());
  // The string and the byte leave no group behind, so the double is the only one in the chain.
  writer->writeString(OdString(u"gone"));
  writer->writeUInt8(9);
  writer->writeDouble(4.25);
  ASSERT_EQ(codesAfter(start.get()), (std::vector<int>{1040}));
  const HatchXDataFilerPtr reader = HatchXDataFiler::createObject(start.get());
  // These two reads return an empty string and 0 without moving. If they took a group, the double
  // would be gone before readDouble asked for it.
  EXPECT_TRUE(reader->readString().isEmpty());
  EXPECT_EQ(reader->readUInt8(), 0);
  EXPECT_EQ(reader->readDouble(), 4.25);
  // Unlike strings and bytes, 64-bit integers are not dropped silently: both directions throw.
  EXPECT_EQ(errorOf([&] { writer->writeInt64(1); }), eNotApplicable);
  EXPECT_EQ(errorOf([&] { reader->readInt64(); }), eNotApplicable);
  EXPECT_EQ(reader->filerType(), OdDb::kCopyFiler);
  OdDb::MaintReleaseVer maintenance = 0;
  EXPECT_EQ(reader->dwgVersion(&maintenance), OdDb::kAC1027);
  EXPECT_EQ(maintenance, 8);
  EXPECT_EQ(reader->database(), nullptr);
}

TEST(HatchXDataFiler, WritingCutsTheChainAfterThePosition) {
  const XDataFilerScope scope;
  const OdResBufPtr start = OdResBuf::newRb(5000);
  const HatchXDataFilerPtr writer = HatchXDataFiler::createObject(start.get());
  for (int value : {1, 2, 3})
    writer->writeInt32(value);
  const HatchXDataFilerPtr middle = HatchXDataFiler::createObject(start.get());
  // Reading one value puts the filer on the first of the three groups. The write then replaces
  // everything behind that position, so 2 and 3 are lost and the chain holds 1 and 9.0.
  middle->readInt32();
  middle->writeDouble(9.0);
  EXPECT_EQ(codesAfter(start.get()), (std::vector<int>{1071, 1040}));
}

TEST(HatchXDataFiler, HandlesAndIds) {
  const XDataFilerScope scope;
  const OdResBufPtr start = OdResBuf::newRb(5000);
  const HatchXDataFilerPtr writer = HatchXDataFiler::createObject(start.get());
  // The handle is written without a database, and reading it back as a handle needs none either;
  // only turning it into an id does.
  writer->writeDbHandle(OdDbHandle(0x2F));
  ASSERT_EQ(codesAfter(start.get()), (std::vector<int>{1005}));
  const HatchXDataFilerPtr reader = HatchXDataFiler::createObject(start.get());
  EXPECT_EQ(OdUInt64(reader->readDbHandle()), 0x2Fu);
  // A handle group gives no id without a database.
  const HatchXDataFilerPtr ids = HatchXDataFiler::createObject(start.get());
  EXPECT_EQ(errorOf([&] { ids->readSoftPointerId(); }), eNoDatabase);
}

TEST(HatchXDataFiler, EdgeRecordsGoThroughIt) {
  const XDataFilerScope scope;
  const OdResBufPtr start = OdResBuf::newRb(5000);
  // The temporary filer lives until the end of this statement, so the raw pointer is compared here
  // and not kept.
  ASSERT_FALSE(oddbHatchXDataFilerOf(HatchXDataFiler::createObject(start.get()).get()) == nullptr);
  // A spline: 16-bit degree, no fit data even with fit points.
  OdGeKnotVector knots;
  // Three control points of degree 2 need 3 + 2 + 1 = 6 knots.
  const double values[] = {0, 0, 0, 1, 1, 1};
  knots.set(6, values);
  OdGePoint2dArray points;
  for (const OdGePoint2d& point : {OdGePoint2d(0, 0), OdGePoint2d(1, 1), OdGePoint2d(2, 0)})
    points.append(point);
  OdGeNurbCurve2d spline(2, knots, points);
  const HatchXDataFilerPtr writer = HatchXDataFiler::createObject(start.get());
  oddbWriteHatchSplineEdge(writer.get(), spline);
  const std::vector<int> codes = codesAfter(start.get());
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.front(), 1070);
  // Degree, two flags, two counts, six knots, three points of two values.
  EXPECT_EQ(codes.size(), 1u + 2u + 2u + 6u + 6u);
  OdGeNurbCurve2d read;
  // Reads through a second filer from the head, since the writer is at the end of the chain. The
  // temporary lasts for the whole call.
  oddbReadHatchSplineEdge(HatchXDataFiler::createObject(start.get()).get(), read);
  EXPECT_EQ(read.degree(), 2);
  EXPECT_EQ(read.numControlPoints(), 3);

  // A damaged count that the chain cannot hold is refused before anything is sized.
  const OdResBufPtr damaged = OdResBuf::newRb(5000);
  const HatchXDataFilerPtr loopWriter = HatchXDataFiler::createObject(damaged.get());
  // Two flags and then a count of 2147483647, with no vertex group behind it. The reader has to
  // compare the count with what the chain still holds before it reserves room.
  loopWriter->writeBool(false);
  loopWriter->writeBool(true);
  loopWriter->writeInt32(0x7FFFFFFF);
  OdGeSegmentChain2d loop;
  EXPECT_EQ(errorOf([&] {
              oddbReadHatchPolylineLoop(HatchXDataFiler::createObject(damaged.get()).get(), loop);
            }),
            eObjectImproperlyRead);
}
