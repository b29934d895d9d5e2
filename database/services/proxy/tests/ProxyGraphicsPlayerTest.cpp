/*
 * Checks how GrDataDrawer plays proxy graphics streams back, using byte streams built by hand and
 * streams written by writeProxyGraphics. A small builder assembles records, deliberately malformed
 * ones included, and fills in the stream header when its bytes are asked for. The drawer reads
 * those bytes and draws into an OdTestGiRecorder, and the tests compare what was recorded, and
 * usually the drawer's faulty flag, with what they expect. The later tests put such a stream on a
 * proxy entity in a database and check when it is shown, how its extents follow from it and
 * whether a save keeps it or draws it again.
 */
#include "database/services/proxy/OdDbEntityWithGrDataPEImpl.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableLookup.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"
#include "database/services/OdDbProxy.h"
#include "database/services/tests/DatabaseTestSupport.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

using dbobject_test::DatabaseEngineScope;

// Builds a proxy graphics stream: the 8-byte header, then records whose size is filled in.
class Recording {
public:
  // Reserves the header as eight zero bytes, so record offsets count from the start of the stream;
  // bytes() overwrites them later.
  Recording() { m_bytes.assign(8, 0); }

  // Opens a record with a zero placeholder for its size, which end() fills in. Only one start
  // offset is held, so records can't nest: each begin() needs its end() before the next one.
  Recording& begin(OdInt32 kind) {
    m_start = m_bytes.size();
    int32(0);
    int32(kind);
    return *this;
  }
  // Ends the record with its true size plus `extra` (negative: a size short of the fields).
  Recording& end(OdInt32 extra = 0) {
    // The size counts the record's own 8 bytes of size and kind. A circle has 8 + 24 + 8 + 24 =
    // 64, so end(16) states 80 and end(-40) states 24.
    const OdInt32 size = OdInt32(m_bytes.size() - m_start) + extra;
    for (int i = 0; i < 4; ++i)
      m_bytes[m_start + i] = OdUInt8(OdUInt32(size) >> (8 * i));
    // A positive extra is backed by real zero bytes, so the next record still starts where the
    // stated size says. A negative extra removes nothing: the fields stay and only the stated size
    // is short.
    for (OdInt32 i = 0; i < extra; ++i)
      m_bytes.push_back(0);
    ++m_records;
    return *this;
  }
  // Writes the low byte first. The cast to unsigned comes before the shift so that negative values
  // give their plain bit pattern: -1 becomes four FF bytes.
  Recording& int32(OdInt32 value) {
    for (int i = 0; i < 4; ++i)
      m_bytes.push_back(OdUInt8(OdUInt32(value) >> (8 * i)));
    return *this;
  }
  Recording& int16(OdUInt16 value) {
    m_bytes.push_back(OdUInt8(value));
    m_bytes.push_back(OdUInt8(value >> 8));
    return *this;
  }
  // Copies the bit pattern instead of converting the value, so NaN and infinity reach the stream
  // as they are. For example, 1.0 gives six zero bytes, then F0 and 3F.
  Recording& real(double value) {
    OdUInt64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    for (int i = 0; i < 8; ++i)
      m_bytes.push_back(OdUInt8(bits >> (8 * i)));
    return *this;
  }
  Recording& point(double x, double y, double z = 0.0) { return real(x).real(y).real(z); }
  // Appends exactly count bytes, with no terminator and no padding, which lets a test leave a
  // string open or a record empty.
  Recording& raw(const char* text, std::size_t count) {
    m_bytes.insert(m_bytes.end(), text, text + count);
    return *this;
  }
  // A complete polyline record of two points: 8 + 4 + 48 = 60 bytes. Many cases put it after a bad
  // record to show whether the playback went on.
  Recording& line(double x0, double y0, double x1, double y1) {
    return begin(6).int32(2).point(x0, y0).point(x1, y1).end();
  }
  // The normal is (0, 0, nz), so passing 0 for nz gives a circle with a zero normal.
  Recording& circle(double x, double y, double radius, double nz = 1.0) {
    return begin(2).point(x, y).real(radius).point(0, 0, nz).end();
  }
  // Writes the total size and the record count into the header, so call it after the last end(). A
  // single line gives size 68 and count 1. Calling it again without new records writes the same
  // values. The result refers to the builder's own buffer, so adding records afterwards can
  // invalidate pointers taken from it.
  const std::vector<OdUInt8>& bytes() {
    const OdUInt32 size = OdUInt32(m_bytes.size());
    for (int i = 0; i < 4; ++i) {
      m_bytes[i] = OdUInt8(size >> (8 * i));
      m_bytes[4 + i] = OdUInt8(OdUInt32(m_records) >> (8 * i));
    }
    return m_bytes;
  }

private:
  std::vector<OdUInt8> m_bytes;
  // Offset of the record begun last; end() needs it to find the size placeholder.
  std::size_t m_start = 0;
  // Counts ended records only, since end() is what raises it.
  OdInt32 m_records = 0;
};

// What one playback left behind: the recorded primitives in order, and whether the drawer met a
// faulty record.
struct Played {
  std::vector<std::string> primitives;
  bool faulty = false;
};

// Plays a recording into a fresh recorder. The recording isn't const because bytes() writes its
// header. draw() is expected to return true even for faulty streams, so faults show only in the
// faulty flag, which is read after drawing.
Played play(Recording& recording, OdDbDatabase* database = nullptr) {
  OdTestGiRecorder recorder(database);
  const std::vector<OdUInt8>& bytes = recording.bytes();
  GrDataDrawer drawer(bytes.data(), bytes.size(), database);
  EXPECT_TRUE(drawer.draw(&recorder.worldDraw()));
  return {recorder.primitives(), drawer.faulty()};
}

// Runs a table of small streams. Where a bad record can be stepped over by its stated size, the
// trailing line still appears as "polyline(2)"; where the playback ends, it is missing.
TEST(ProxyGraphicsPlayer, FaultyRecordsAreSkippedOrEndThePlayback) {
  DatabaseEngineScope scope;
  using Strings = std::vector<std::string>;
  struct Case {
    const char* what;
    Recording recording;
    Strings primitives;
    bool faulty;
  };
  // The largest 32-bit signed value: a count that no short record can back with data, and one that
  // overflows when multiplied by an element size in 32 bits.
  const OdInt32 huge = 0x7FFFFFFF;
  std::vector<Case> cases;
  cases.push_back({"header only", Recording(), {}, false});
  // A circle with a zero normal is left out without counting as a fault, and the line after it is
  // drawn.
  cases.push_back({"zero normal", Recording().circle(0, 0, 1, 0.0).line(0, 0, 1, 1),
                   Strings{"polyline(2)"}, false});
  // All fields of the circle are present and 16 spare bytes follow. The circle is drawn and the
  // next record is found, yet the surplus sets the faulty flag.
  cases.push_back({"oversized record",
                   Recording().begin(2).point(1, 1).real(1).point(0, 0, 1).end(16).line(0, 0, 1, 1),
                   Strings{"circle", "polyline(2)"}, true});
  // The count of 0 makes raw() append nothing, so the record is its 8 leading bytes alone and the
  // 128 bytes of its matrix are absent. Nothing may be pushed.
  cases.push_back({"fields past the size",
                   Recording().begin(29).raw(std::string(128, '\0').data(), 0).end(), Strings{},
                   true});
  {
    // A pushed matrix, then a circle whose stated size is short of its fields: the playback
    // ends and the transform is popped.
    Recording recording;
    recording.begin(29);
    // Indexes 0, 5, 10 and 15 are the diagonal of a 4 by 4 matrix, so this writes the identity.
    for (int i = 0; i < 16; ++i)
      recording.real(i % 5 == 0 ? 1.0 : 0.0);
    recording.end();
    recording.begin(2).point(1, 1).real(1).point(0, 0, 1).end(-40).line(0, 0, 1, 1);
    cases.push_back({"overrun pops", recording,
                     Strings{"pushModelTransform", "circle", "popModelTransform"}, true});
  }
  // Each record stops right after its count, so neither a negative nor a huge count has data
  // behind it. The record must be dropped before anything is drawn or pushed.
  for (const auto& [kind, count] : {std::pair{6, -1},
                                    {6, huge},
                                    {7, -5},
                                    {7, huge},
                                    {32, huge},
                                    {33, huge},
                                    {33, -1},
                                    {27, huge}}) {
    Recording recording;
    // In kind 27 two points come before the count, so they must be written for the bad value to
    // land in the count's place.
    if (kind == 27)
      recording.begin(kind).point(0, 0, 1).point(0, 0).int32(count).end();
    else
      recording.begin(kind).int32(count).end();
    recording.line(0, 0, 1, 1);
    cases.push_back({"bad count", recording, Strings{"polyline(2)"}, true});
  }
  // 65536 times 65536 is 2 to the power 32, which becomes 0 in 32-bit arithmetic. A size check on
  // the wrapped product would find that no points are needed and let the record through.
  cases.push_back({"mesh overflow",
                   Recording().begin(8).int32(65536).int32(65536).end().line(0, 0, 1, 1),
                   Strings{"polyline(2)"}, true});
  // There are no vertices, and the face list claims a huge length with nothing behind it.
  cases.push_back({"shell face list",
                   Recording().begin(9).int32(0).int32(huge).end().line(0, 0, 1, 1),
                   Strings{"polyline(2)"}, true});
  // The list length of 2 is true to the data, but its first entry announces a face of 9 vertices
  // while only one entry remains.
  cases.push_back({"shell face count",
                   Recording().begin(9).int32(0).int32(2).int32(9).int32(0).end().line(0, 0, 1, 1),
                   Strings{"polyline(2)"}, true});
  // With three vertices the valid indexes are 0 to 2, so 3 is the first one past the end and -1
  // lies below the start.
  for (const OdInt32 index : {3, -1})
    cases.push_back({"shell vertex index",
                     Recording()
                         .begin(9)
                         .int32(3)
                         .point(0, 0, 0)
                         .point(1, 0, 0)
                         .point(0, 1, 0)
                         .int32(4)
                         .int32(3)
                         .int32(0)
                         .int32(1)
                         .int32(index)
                         .end()
                         .line(0, 0, 1, 1),
                     Strings{"polyline(2)"}, true});
  // A pop with nothing pushed is ignored: no pop reaches the recorder, the stream isn't faulty and
  // the line is drawn.
  cases.push_back({"pop without a push", Recording().begin(31).end().line(0, 0, 1, 1),
                   Strings{"polyline(2)"}, false});
  cases.push_back({"clip pop without a push", Recording().begin(28).end().line(0, 0, 1, 1),
                   Strings{"polyline(2)"}, false});
  {
    // A sound playback that leaves a transform and a clip boundary pushed: both are popped at
    // its end, the last pushed first; a transform pop takes the playback's transform only.
    const auto identity = [](Recording& recording) {
      recording.begin(29);
      for (int i = 0; i < 16; ++i)
        recording.real(i % 5 == 0 ? 1.0 : 0.0);
      recording.end();
    };
    // A clip boundary with no points, followed by two identity matrices and zero values. Unlike
    // the counts tested above, a count of 0 is accepted here.
    const auto clip = [](Recording& recording) {
      recording.begin(27).point(0, 0, 1).point(0, 0).int32(0);
      for (int m = 0; m < 2; ++m)
        for (int i = 0; i < 16; ++i)
          recording.real(i % 5 == 0 ? 1.0 : 0.0);
      recording.int32(0).int32(0).real(0).real(0).int32(0).end();
    };
    Recording leftOver;
    identity(leftOver);
    clip(leftOver);
    leftOver.line(0, 0, 1, 1);
    cases.push_back({"left pushed", leftOver,
                     Strings{"pushModelTransform", "pushClipBoundary(-1)", "polyline(2)",
                             "popClipBoundary", "popModelTransform"},
                     false});
    Recording crossed;
    identity(crossed);
    clip(crossed);
    // The first pop takes the transform although the clip was pushed after it. The second finds no
    // transform left and does nothing, so the clip stays in force for the line and is popped at
    // the end.
    crossed.begin(31).end().begin(31).end().line(0, 0, 1, 1);
    cases.push_back({"transform popped under a clip", crossed,
                     Strings{"pushModelTransform", "pushClipBoundary(-1)", "popModelTransform",
                             "polyline(2)", "popClipBoundary"},
                     false});
  }
  // The four letters fill the record to its end with no zero byte after them. The text must not be
  // drawn, and the search for its end must not run on into the next record.
  cases.push_back({"unterminated text",
                   Recording()
                       .begin(10)
                       .point(0, 0)
                       .point(0, 0, 1)
                       .point(1, 0)
                       .real(1)
                       .real(1)
                       .real(0)
                       .raw("ABCD", 4)
                       .end()
                       .line(0, 0, 1, 1),
                   Strings{"polyline(2)"}, true});
  // The kind isn't known, but the stated size of 12 bytes is sound, so the drawer can step over
  // the record.
  cases.push_back({"unknown kind", Recording().begin(50).int32(7).end().line(0, 0, 1, 1),
                   Strings{"polyline(2)"}, true});
  // The record is 8 bytes long but states 0. Such a size gives no way forward to the next record,
  // so the playback ends and the line isn't drawn.
  cases.push_back({"size below 8", Recording().begin(2).end(-8).line(0, 0, 1, 1), Strings{}, true});
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const Played played = play(c.recording);
    EXPECT_EQ(played.primitives, c.primitives);
    EXPECT_EQ(played.faulty, c.faulty);
  }
}

// A coordinate that isn't finite is drawn as 0, while the finite ones beside it keep their values:
// (NaN, 2) becomes (0, 2, 0). The replacement must not be written back into the stream, nor does
// it count as a fault.
TEST(ProxyGraphicsPlayer, NotANumberDrawsZeroAndTheStoredBytesStay) {
  DatabaseEngineScope scope;
  Recording recording;
  recording.begin(6)
      .int32(2)
      .point(std::numeric_limits<double>::quiet_NaN(), 2)
      .point(std::numeric_limits<double>::infinity(), 4)
      .end();
  // A copy, so the bytes the drawer was given can be compared afterwards with the builder's own.
  // The second call to bytes() changes no header value, so any difference would come from the
  // drawing.
  const std::vector<OdUInt8> before = recording.bytes();
  OdTestGiRecorder recorder;
  GrDataDrawer drawer(before.data(), before.size(), nullptr);
  drawer.draw(&recorder.worldDraw());
  ASSERT_EQ(recorder.lastPolyline().size(), 2u);
  EXPECT_EQ(recorder.lastPolyline()[0], OdGePoint3d(0, 2, 0));
  EXPECT_EQ(recorder.lastPolyline()[1], OdGePoint3d(0, 4, 0));
  EXPECT_EQ(before, recording.bytes());
  EXPECT_FALSE(drawer.faulty());
}

TEST(ProxyGraphicsPlayer, TraitRecordsNameTableRecordsByPosition) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  Recording recording;
  recording.begin(16).int32(0).end();      // layer "0"
  recording.begin(16).int32(999).end();    // none: unchanged
  recording.begin(18).int32(0x8000).end(); // (0x8000 & 0x7FFF) = 0: the first linetype
  recording.begin(18).int32(999).end();    // none: null
  recording.begin(22).int32(OdInt32(0xC2112233u)).end();
  recording.begin(23).int32(50).end();
  OdTestGiRecorder recorder(database.get());
  const std::vector<OdUInt8>& bytes = recording.bytes();
  GrDataDrawer drawer(bytes.data(), bytes.size(), database.get());
  drawer.draw(&recorder.worldDraw());
  EXPECT_FALSE(drawer.faulty());
  const std::vector<std::string> calls = recorder.traits().m_calls;
  // Two layer records were played but one call is expected, because position 999 names no layer
  // and leaves the current one alone. An unknown linetype does make a call, with null, hence two
  // calls below.
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "layer"), 1);
  EXPECT_EQ(std::count(calls.begin(), calls.end(), "lineType"), 2);
  EXPECT_EQ(OdDbObjectId(recorder.traits().m_layer), database->getLayerZeroId());
  EXPECT_EQ(recorder.traits().m_linetype, nullptr);
  EXPECT_EQ(recorder.traits().m_trueColor, 0xC2112233u);
  EXPECT_EQ(recorder.traits().m_lineWeight, 50);
}

// Uses values above 255 so that a reader taking single bytes would fail: 256 has the low byte 0
// and 258 has the low byte 2.
TEST(ProxyGraphicsPlayer, ShellFaceColoursAndLayersAreSixteenBitNumbers) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  // Adds enough layers for position 258 to exist in the table.
  for (int i = 1; i <= 300; ++i) {
    const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(u"L") + OdString().format(u"%03d", i));
    oddbSymbolTableAdd(database->getLayerTableId(), layer.get());
  }
  // The layer at position 258 of the table.
  OdDbObjectId layer258;
  {
    const OdDbSymbolTablePtr layers =
        OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow());
    int position = 0;
    for (OdDbSymbolTableIteratorPtr it = layers->newIterator(); !it->done(); it->step())
      if (position++ == 258)
        layer258 = it->getRecordId();
  }
  // Without this check a table that is too short would leave a null id to compare with.
  ASSERT_FALSE(layer258.isNull());

  // Two triangles; the faces carry colours 256 (ByLayer) and 7, layers 258 and 0: two 16-bit
  // numbers each, the pair filling its 4-byte word.
  Recording recording;
  recording.begin(9)
      .int32(4)
      .point(0, 0)
      .point(1, 0)
      .point(0, 1)
      .point(1, 1)
      .int32(8)
      .int32(3)
      .int32(0)
      .int32(1)
      .int32(2)
      .int32(3)
      .int32(1)
      .int32(3)
      .int32(2)
      .int32(0)   // edges: nothing
      .int32(0x3) // faces: colours and layers
      .int16(256)
      .int16(7)
      .int16(258)
      .int16(0)
      .int32(0) // vertexes: nothing
      .end();
  OdTestGiRecorder recorder(database.get());
  const std::vector<OdUInt8>& bytes = recording.bytes();
  GrDataDrawer drawer(bytes.data(), bytes.size(), database.get());
  drawer.draw(&recorder.worldDraw());
  EXPECT_FALSE(drawer.faulty());
  ASSERT_EQ(recorder.shells().size(), 1u);
  const OdTestGiShell& shell = recorder.shells()[0];
  EXPECT_EQ(shell.faceColors, (std::vector<OdUInt16>{256, 7}));
  ASSERT_EQ(shell.faceLayers.size(), 2u);
  EXPECT_EQ(OdDbObjectId(shell.faceLayers[0]), layer258);
  EXPECT_EQ(OdDbObjectId(shell.faceLayers[1]), database->getLayerZeroId());
}

// A proxy entity in the database's model space whose graphics are the given recording.
OdDbObjectId addProxy(OdDbDatabase* database, const std::vector<OdUInt8>& graphics) {
  const OdProxyClassPtr proxyClass = OdProxyClass::createObject();
  proxyClass->setRecord(u"App", u"AcDbWall", u"WALL", 0, true, true);
  const OdDbProxyEntityPtr proxy = OdDbProxyEntity::cast(proxyClass->createInstance().get());
  OdUInt8* bytes =
      OdDbEntityImpl::getImpl(proxy.get())->resizeGraphicsData(OdUInt32(graphics.size()));
  std::memcpy(bytes, graphics.data(), graphics.size());
  const OdDbBlockTableRecordPtr space =
      database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite);
  return space->appendEntity(proxy.get());
}

TEST(ProxyGraphicsPlayer, ProxyShowChoosesGraphicsBoxOrNothing) {
  // placeholder
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  Recording recording;
  recording.line(0, 0, 10, 5);
  const OdDbObjectId id = addProxy(database.get(), recording.bytes());
  const OdDbEntityPtr proxy = id.openObjectOrThrow();
  struct Case {
    OdInt32 show;
    OdGiRegenType regen;
    std::vector<std::string> primitives;
  };
  const Case cases[] = {
      {1, kOdGiRegenStandardDisplay, {"polyline(2)"}},
      {0, kOdGiRegenStandardDisplay, {}},
      {0, kOdGiRegenForExplode, {"polyline(2)"}},
      {0, kOdGiRegenForProxyGraphics, {"polyline(2)"}},
      {0, kOdGiRegenForExtents, {"polyline(2)"}},
      {2, kOdGiRegenStandardDisplay, {"text", "polyline(5)"}},
  };
  // The regeneration type must be set on the recorder before it draws. With PROXYSHOW 0 the
  // standard display shows nothing, while the explode, proxy graphics and extents types still get
  // the line. The draw answer is true even when nothing was drawn.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.show);
    database->appServices()->setPROXYSHOW(c.show);
    OdTestGiRecorder recorder(database.get());
    recorder.m_regenType = c.regen;
    recorder.draw(proxy.get());
    EXPECT_EQ(recorder.primitives(), c.primitives);
    EXPECT_TRUE(recorder.m_drawAnswer);
    if (c.show == 2) {
      // The box lies on the extents of the graphics.
      const std::vector<OdGePoint3d>& box = recorder.lastPolyline();
      // Five points go round a rectangle and back to its start, so points 0 and 2 are opposite
      // corners: (0, 0) and (10, 5), the ends of the recorded line.
      ASSERT_EQ(box.size(), 5u);
      EXPECT_EQ(box[0], OdGePoint3d(0, 0, 0));
      EXPECT_EQ(box[2], OdGePoint3d(10, 5, 0));
    }
  }
  database->appServices()->setPROXYSHOW(1);
  OdGeExtents3d extents;
  ASSERT_EQ(proxy->getGeomExtents(extents), eOk);
  EXPECT_EQ(extents.maxPoint(), OdGePoint3d(10, 5, 0));
}

// A proxy keeps the graphics its file gave for a save to a release that writes graphics in the
// same form (R14 and older; 2000 to 2004; 2007 on), and draws them again for any other.
TEST(ProxyGraphicsPlayer, AProxySavesItsOwnGraphicsOnlyToAReleaseOfTheirForm) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  // A layer record naming no layer (nothing changes, so a drawing again writes no record), then
  // a line.
  Recording recording;
  // This record tells the two outcomes apart. Kept graphics still contain it and match the stored
  // bytes; graphics drawn again lack it and so differ, even though the line is the same.
  recording.begin(16).int32(999).end();
  recording.line(0, 0, 4, 3);
  const std::vector<OdUInt8> stored = recording.bytes();
  const OdDbObjectId proxyId = addProxy(database.get(), stored);
  struct Case {
    OdDb::DwgVersion original, target;
    bool kept;
  } const cases[] = {
      {OdDb::kAC1012, OdDb::kAC1014, true},  {OdDb::kAC1014, OdDb::kAC1014, true},
      {OdDb::kAC1014, OdDb::kAC1015, false}, {OdDb::kAC1015, OdDb::kAC1018, true},
      {OdDb::kAC1015, OdDb::kAC1014, false}, {OdDb::kAC1018, OdDb::kAC1021, false},
      {OdDb::kAC1021, OdDb::kAC1027, true},  {OdDb::kAC1027, OdDb::kAC1018, false},
  };
  // All cases use the same proxy, so a save that draws the graphics again must leave the stored
  // ones untouched, or a later case that expects them kept would fail.
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << int(c.original) << " to " << int(c.target));
    // The form of the proxy's own graphics is judged by the release the database was loaded from,
    // so setting this field is enough to stand for a file of that release.
    OdDbDatabaseImpl::getImpl(database.get())->m_loadedFileVersion = c.original;
    const OdDbEntityPtr proxy = OdDbEntity::cast(proxyId.openObjectOrThrow());
    OdBinaryData graphics;
    OdDbEntityImpl::getImpl(proxy.get())->writeProxyGraphics(proxy.get(), graphics, c.target);
    const std::vector<OdUInt8> written(graphics.begin(), graphics.end());
    EXPECT_EQ(written == stored, c.kept);
    // Drawn again, the graphics still hold the line.
    OdTestGiRecorder played(database.get());
    GrDataDrawer drawer(graphics.asArrayPtr(), graphics.length(), database.get());
    drawer.draw(&played.worldDraw());
    EXPECT_FALSE(drawer.faulty());
    ASSERT_EQ(played.polylines().size(), 1u);
    EXPECT_TRUE(played.polylines()[0].back().isEqualTo(OdGePoint3d(4, 3, 0)));
  }
}

// A round trip: each entity is written as proxy graphics for three releases, one from each form,
// and the playback must give the same arcs and last polyline as drawing the entity directly.
TEST(ProxyGraphicsPlayer, PlaysWhatTheGraphicsWriterWrote) {
  DatabaseEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setDatabaseDefaults(database.get());
  circle->setCenter(OdGePoint3d(3, 4, 0));
  circle->setRadius(2.5);
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setDatabaseDefaults(database.get());
  line->setStartPoint(OdGePoint3d(1, 2, 0));
  line->setEndPoint(OdGePoint3d(7, -3, 0));
  for (const OdDbEntity* entity :
       {static_cast<OdDbEntity*>(circle.get()), static_cast<OdDbEntity*>(line.get())}) {
    for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1027}) {
      SCOPED_TRACE(int(version));
      OdBinaryData graphics;
      OdDbEntityImpl::getImpl(entity)->writeProxyGraphics(entity, graphics, version);
      OdTestGiRecorder direct(database.get());
      direct.draw(entity);
      OdTestGiRecorder played(database.get());
      GrDataDrawer drawer(graphics.asArrayPtr(), graphics.length(), database.get());
      drawer.draw(&played.worldDraw());
      EXPECT_FALSE(drawer.faulty());
      // The counts must agree before the loop indexes both lists. An entity that records no arcs
      // when drawn directly must give none when played.
      ASSERT_EQ(played.arcs().size(), direct.arcs().size());
      for (std::size_t i = 0; i < direct.arcs().size(); ++i) {
        EXPECT_TRUE(played.arcs()[i].center.isEqualTo(direct.arcs()[i].center));
        EXPECT_DOUBLE_EQ(played.arcs()[i].radius, direct.arcs()[i].radius);
      }
      EXPECT_EQ(played.lastPolyline(), direct.lastPolyline());
    }
  }
}

} // namespace
