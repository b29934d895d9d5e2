#include "database/core/values/OdDwgStream.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "geometry/values/OdGePoint3d.h"
#include "geometry/values/OdGeVector3d.h"

#include "runtime/testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// The run time with the filer and stream classes registered, and a recording filer.
class DwgStreamTest : public ::testing::Test {
protected:
  DwgStreamTest() {
    OdDbFiler::rxInit();
    OdDwgStream::rxInit();
  }
  ~DwgStreamTest() override {
    OdDwgStream::rxUninit();
    OdDbFiler::rxUninit();
  }

  static OdTestDwgFilerPtr newFiler(OdDb::DwgVersion version, bool bitStream) {
    OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, version);
    filer->setBitStream(bitStream);
    return filer;
  }

  OdTestRuntimeScope runtime;
};

TEST_F(DwgStreamTest, OnlyABitStreamAnswersTheCast) {
  EXPECT_TRUE(OdDwgStream::cast(newFiler(OdDb::kAC1015, false).get()).isNull());
  const OdTestDwgFilerPtr stream = newFiler(OdDb::kAC1015, true);
  EXPECT_EQ(OdDwgStream::cast(stream.get()).get(), stream.get());
  EXPECT_EQ(OdDbFiler::cast(stream.get()).get(), stream.get());
}

TEST_F(DwgStreamTest, DefaultDoubleTakesTheShortestForm) {
  struct Row {
    double value;
    double defaultValue;
    OdDwgStream::DefaultDoubleCode code;
  };
  // clang-format off
  const Row rows[] = {
      {1.5, 1.5, OdDwgStream::kDefaultUnchanged},
      {1.5, -1.5, OdDwgStream::kRawDouble},
      {1.0, 1.0 + 1e-15, OdDwgStream::kLow4Bytes},
      {1.0, 1.01, OdDwgStream::kLow6Bytes},
      {4.0, 5.0, OdDwgStream::kRawDouble},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(OdDwgStream::defaultDoubleCode(row.value, row.defaultValue), row.code);
  }
}

TEST_F(DwgStreamTest, ThicknessAndExtrusionShortcutsFromAC1500) {
  struct Row {
    OdDb::DwgVersion version;
    bool bitStream;
    double thickness;
    OdGeVector3d normal;
    std::vector<Kind> kinds;
  };
  const OdGeVector3d tilted(0.0, 0.6, 0.8);
  // clang-format off
  const Row rows[] = {
      {OdDb::kAC1015, true, 0.0, OdGeVector3d::kZAxis, {Kind::Bool, Kind::Bool}},
      {OdDb::kAC1015, true, 2.0, tilted,
       {Kind::Bool, Kind::Double, Kind::Bool, Kind::Double, Kind::Double, Kind::Double}},
      {OdDb::kAC1015, false, 0.0, OdGeVector3d::kZAxis, {Kind::Bool, Kind::Bool}},
      {OdDb::kAC1014, true, 0.0, OdGeVector3d::kZAxis,
       {Kind::Double, Kind::Double, Kind::Double, Kind::Double}},
  };
  // clang-format on
  for (const Row& row : rows) {
    SCOPED_TRACE(int(row.version) * 10 + int(row.bitStream));
    const OdTestDwgFilerPtr filer = newFiler(row.version, row.bitStream);
    oddbWriteThickness(filer.get(), row.thickness);
    oddbWriteExtrusion(filer.get(), row.normal);
    EXPECT_EQ(filer->kinds(), row.kinds);
    filer->rewind();
    EXPECT_DOUBLE_EQ(oddbReadThickness(filer.get()), row.thickness);
    OdGeVector3d normal;
    oddbReadExtrusion(filer.get(), normal);
    EXPECT_TRUE(normal.isEqualTo(row.normal));
  }
}

TEST_F(DwgStreamTest, ThicknessNearZeroIsWrittenAsZero) {
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kAC1018, true);
  oddbWriteThickness(filer.get(), 1e-11);
  ASSERT_EQ(filer->kinds(), std::vector<Kind>{Kind::Bool});
  filer->rewind();
  EXPECT_EQ(oddbReadThickness(filer.get()), 0.0);
}

TEST_F(DwgStreamTest, AxisNormalsAreExactlyUnit) {
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kAC1014, false);
  filer->writeDouble(0.0);
  filer->writeDouble(0.0);
  filer->writeDouble(-0.999999);
  oddbWriteNormal(filer.get(), OdGeVector3d(0.0, 0.0, 0.5));
  filer->rewind();
  OdGeVector3d normal;
  oddbReadNormal(filer.get(), normal);
  EXPECT_EQ(normal, OdGeVector3d(0.0, 0.0, -1.0));
  EXPECT_EQ(filer->values()[5].reals[0], 1.0);
  oddbReadNormal(filer.get(), normal);
  EXPECT_EQ(normal.z, 1.0);
}

TEST_F(DwgStreamTest, LinePointsSkipZeroZ) {
  const OdTestDwgFilerPtr filer = newFiler(OdDb::kAC1015, true);
  filer->writeLinePoints(OdGePoint3d(1, 2, 0), OdGePoint3d(1, 5, 0));
  EXPECT_EQ(filer->kinds(), (std::vector<Kind>{Kind::Bool, Kind::RawDouble, Kind::DefaultDouble,
                                               Kind::RawDouble, Kind::DefaultDouble}));
  EXPECT_EQ(filer->values()[0].integer, 1);
  EXPECT_EQ(filer->values()[2].integer, OdDwgStream::kDefaultUnchanged);
  filer->rewind();
  OdGePoint3d start;
  OdGePoint3d end;
  filer->readLinePoints(start, end);
  EXPECT_EQ(start, OdGePoint3d(1, 2, 0));
  EXPECT_EQ(end, OdGePoint3d(1, 5, 0));

  filer->clear();
  filer->writeLinePoints(OdGePoint3d(1, 2, 3), OdGePoint3d(4, 5, 0));
  EXPECT_EQ(filer->kinds().size(), 7u);
  EXPECT_EQ(filer->values()[0].integer, 0);
  filer->rewind();
  filer->readLinePoints(start, end);
  EXPECT_EQ(start, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(end, OdGePoint3d(4, 5, 0));
}

} // namespace
