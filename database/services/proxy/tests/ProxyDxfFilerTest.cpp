// The DXF filers over a proxy's data in the DXF form: groups encoded into a record and read back
// as the original object's groups, the position tests and push-back, copying the groups left
// into another filer or into an outgoing DWG stream, and their errors. Then the proxy-extension
// protocol the proxies answer through.

#include "database/services/proxy/OdProxyDxfFiler.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdBagFiler.h"
#include "database/services/OdDbModuleExtensions.h"
#include "database/services/OdDbProxy.h"
#include "database/services/tests/DatabaseTestSupport.h"
#include "geometry/values/OdGePoint2d.h"
#include "geometry/values/OdGePoint3d.h"
#include "runtime/objects/OdError.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using dbobject_test::DatabaseEngineScope;

// Runs the action and turns its outcome into a code, so that a test can compare errors like plain
// values. An action that throws nothing gives eOk; exceptions other than OdError pass through and
// fail the test.
OdResult codeOf(const std::function<void()>& action) {
  try {
    action();
  } catch (const OdError& error) {
    return error.code();
  }
  return eOk;
}

// Groups of every kind the encoding knows, written through the filer's writers.
void writeEveryKind(OdDbDxfFiler& filer, const OdDbObjectId& owner, const OdDbObjectId& layer,
                    const OdString& text) {
  // The reading half of the round-trip test expects the groups in exactly this order, so a group
  // added or moved here needs the same change there.
  filer.writeString(100, u"AcDbThing");
  filer.writeString(1, text);
  filer.writeInt16(70, -2);
  filer.writeInt32(90, 70000);
  // The value does not fit in 32 bits: an encoding that kept only the low half would read back 0.
  filer.writeInt64(160, OdInt64(1) << 40);
  // 200 lies above 127, so a byte wrongly taken as signed would come back as -56.
  filer.writeUInt8(280, 200);
  filer.writeBool(290, true);
  filer.writeDouble(40, 2.5);
  filer.writeAngle(50, 1.25);
  filer.writePoint3d(10, OdGePoint3d(1, 2, 3));
  filer.writePoint2d(11, OdGePoint2d(4, 5));
  filer.writeHandle(1005, OdDbHandle(0x2A));
  filer.writeHandle(320, OdDbHandle(0x2B));
  // Ids go out apart from the handles above. The three id groups 330, 340 and 360 each add a
  // reference to the record, while 1005 and 320 add none, which is why the test counts three.
  filer.writeObjectId(330, owner);
  filer.writeObjectId(340, layer);
  const OdUInt8 bytes[] = {1, 2, 3};
  filer.writeBinaryChunk(310, bytes, 3);
  filer.writeObjectId(360, owner);
}

class ProxyDxfFilerTest : public ::testing::Test {
protected:
  ProxyDxfFilerTest() : database(scope.host().createDatabase(true)) {}

  // Must stay declared before the database: members are built in this order and destroyed in
  // reverse, so the database is created from a running host and let go before the engine scope
  // ends.
  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

TEST_F(ProxyDxfFilerTest, GroupsWrittenIntoARecordReadBackAsTheOriginalObjectsGroups) {
  const OdDbObjectId owner = database->getModelSpaceId();
  const OdDbObjectId layer = database->getLayerZeroId();
  // Data of 2000 keeps its strings in the data, narrow in the drawing's code page; of 2007 apart,
  // in UTF-16.
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1021}) {
    SCOPED_TRACE(int(version));
    // The second character is used only where strings are held in UTF-16. A narrow Western code
    // page holds the accented letter but has no place for the Chinese one, so that text could not
    // come back whole from the older form.
    const OdString written =
        version >= OdDb::kAC701a ? OdString(u"Text \u00e9\u4e2d") : OdString(u"Text \u00e9");
    OdProxyStuff record;
    // Form and version are set by hand on the record before the filer starts. The reader later
    // reports this same version as its own.
    record.m_dataIsDxfFormat = 1;
    record.m_dataVersion = version;
    OdStaticRxObject<OdProxy2OrigDxfFiler> writer;
    writer.startWriting(database, &record);
    writeEveryKind(writer, owner, layer, written);
    writer.finish();
    EXPECT_GT(record.m_dataBits, 0u);
    // m_dataBits counts bits and m_data holds whole bytes, so the length is the bit count rounded
    // up: 13 bits would need (13 + 7) / 8 = 2 bytes.
    EXPECT_EQ(record.m_data.length(), (record.m_dataBits + 7) / 8);
    EXPECT_EQ(record.m_stringBits != 0, version >= OdDb::kAC701a);
    // References stand in the order written, with a kind that follows the group code: 330 gives 0,
    // 340 gives 1 and 360 gives 3.
    ASSERT_EQ(record.m_references.length(), 3u);
    EXPECT_EQ(record.m_references[0].kind, 0);
    EXPECT_EQ(record.m_references[1].kind, 1);
    EXPECT_EQ(record.m_references[2].kind, 3);
    EXPECT_EQ(record.m_references[1].id, layer);

    OdStaticRxObject<OdProxy2OrigDxfFiler> reader;
    reader.startReading(database, &record);
    EXPECT_EQ(reader.dwgVersion(), version);
    // A test for the wrong subclass must leave the position alone, or the right name on the next
    // line would not be found. A match steps past the marker, so the next item is group 1.
    EXPECT_FALSE(reader.atSubclassData(u"AcDbOther"));
    EXPECT_TRUE(reader.atSubclassData(u"AcDbThing"));
    EXPECT_EQ(reader.nextItem(), 1);
    OdString text;
    reader.readString(text);
    EXPECT_EQ(text, written);
    // A group pushed back is handed out again, with its value.
    EXPECT_EQ(reader.nextItem(), 70);
    reader.pushBackItem();
    EXPECT_EQ(reader.nextItem(), 70);
    EXPECT_EQ(reader.readInt16(), -2);
    EXPECT_EQ(reader.nextItem(), 90);
    EXPECT_EQ(reader.readInt32(), 70000);
    EXPECT_EQ(reader.nextItem(), 160);
    EXPECT_EQ(reader.readInt64(), OdInt64(1) << 40);
    EXPECT_EQ(reader.nextItem(), 280);
    EXPECT_EQ(reader.readUInt8(), 200);
    EXPECT_EQ(reader.nextItem(), 290);
    EXPECT_TRUE(reader.readBool());
    EXPECT_EQ(reader.nextItem(), 40);
    EXPECT_EQ(reader.readDouble(), 2.5);
    EXPECT_EQ(reader.nextItem(), 50);
    EXPECT_EQ(reader.readAngle(), 1.25) << "angles as held, not converted";
    EXPECT_EQ(reader.nextItem(), 10);
    OdGePoint3d point;
    reader.readPoint3d(point);
    EXPECT_EQ(point, OdGePoint3d(1, 2, 3));
    EXPECT_EQ(reader.nextItem(), 11);
    OdGePoint2d flat;
    reader.readPoint2d(flat);
    EXPECT_EQ(flat, OdGePoint2d(4, 5));
    EXPECT_EQ(reader.nextItem(), 1005);
    EXPECT_EQ(OdUInt64(reader.readHandle()), 0x2Au);
    EXPECT_EQ(reader.nextItem(), 320);
    EXPECT_EQ(OdUInt64(reader.readHandle()), 0x2Bu);
    EXPECT_EQ(reader.nextItem(), 330);
    EXPECT_EQ(reader.readObjectId(), owner);
    EXPECT_EQ(reader.nextItem(), 340);
    EXPECT_EQ(reader.readObjectId(), layer);
    // Groups 310 and 360 are still unread here, so the end must not be reported yet.
    EXPECT_FALSE(reader.atEndOfObject());
    EXPECT_EQ(reader.nextItem(), 310);
    OdBinaryData chunk;
    reader.readBinaryChunk(chunk);
    EXPECT_EQ(std::vector<OdUInt8>(chunk.begin(), chunk.end()), (std::vector<OdUInt8>{1, 2, 3}));
    EXPECT_FALSE(reader.atSubclassDataEnd());
    // readResBuf takes code and value together, with no nextItem before it. It reads the last
    // group here, after which both end tests turn true and a further call gives null instead of an
    // error.
    const OdResBufPtr last = reader.readResBuf();
    ASSERT_FALSE(last.isNull());
    EXPECT_EQ(last->groupCode(), 360);
    EXPECT_TRUE(reader.atEndOfObject());
    EXPECT_TRUE(reader.atSubclassDataEnd());
    EXPECT_FALSE(reader.atExtendedData());
    EXPECT_TRUE(reader.readResBuf().isNull());
    reader.finish();
  }
}

TEST_F(ProxyDxfFilerTest, CopyingTheGroupsLeftIntoAFilerOrAnOutgoingStream) {
  // The groups a DXF file gave, kept as they came (no encoded data yet).
  OdProxyStuff record;
  record.m_dataIsDxfFormat = 1;
  record.m_dataVersion = OdDb::kAC1015;
  record.m_dxfGroups.append(OdResBuf::newRbFromOdString(100, u"AcDbThing"));
  record.m_dxfGroups.append(OdResBuf::newRbInt16(70, 3));
  record.m_dxfGroups.append(OdResBuf::newRbObjectId(340, database->getLayerZeroId()));
  record.m_dxfGroups.append(OdResBuf::newRbFromOdString(1, u"last"));

  // Into a bag: after the subclass marker, the three groups left.
  {
    OdStaticRxObject<OdProxy2OrigDxfFiler> reader;
    reader.startReading(database, &record);
    // The match consumes the 100 group, which is why the copied codes begin at 70.
    ASSERT_TRUE(reader.atSubclassData(u"AcDbThing"));
    OdStaticRxObject<OdBagFiler> bag;
    bag.init(database, OdDb::kAC1015, nullptr);
    reader.copyRemainingItemsTo(&bag);
    std::vector<int> codes;
    for (OdResBufPtr group = bag.head(); !group.isNull(); group = group->next())
      codes.push_back(group->groupCode());
    EXPECT_EQ(codes, (std::vector<int>{70, 340, 1}));
    // At the end, nothing more.
    OdStaticRxObject<OdBagFiler> empty;
    empty.init(database, OdDb::kAC1015, nullptr);
    reader.copyRemainingItemsTo(&empty);
    EXPECT_TRUE(empty.head().isNull());
    reader.finish();
  }

  // Into an outgoing DWG stream: the same encoding the record gets when its groups are written
  // into it, the id left to the caller.
  OdBinaryData streamBytes;
  OdStaticRxObject<OdProxyDataStream> stream;
  stream.m_pDb = database;
  // The converter writes into this stream, so the stream is opened on its buffer first and bound
  // before any group is copied.
  stream.openForWrite(&streamBytes);
  OdStaticRxObject<OdProxy2OrigDxfFiler> reader;
  // Starting again puts the position back at the first group. The subclass marker is therefore
  // copied too, as it must be for the comparison with a record that receives all four groups.
  reader.startReading(database, &record);
  OdStaticRxObject<OdProxy2ProxyDxfFiler> converter;
  converter.bindToStream(&stream);
  reader.copyRemainingItemsTo(&converter);
  // Of the four groups only 340 holds an id. The converter collects it in its own list instead of
  // in the bytes of the stream.
  ASSERT_EQ(converter.references().length(), 1u);
  EXPECT_EQ(converter.references()[0].id, database->getLayerZeroId());
  EXPECT_EQ(converter.references()[0].kind, 1);
  converter.finish();
  reader.finish();

  // The yardstick: the same four groups written one by one into a fresh record of the same
  // version.
  OdProxyStuff encoded;
  encoded.m_dataIsDxfFormat = 1;
  encoded.m_dataVersion = OdDb::kAC1015;
  OdStaticRxObject<OdProxy2OrigDxfFiler> writer;
  writer.startWriting(database, &encoded);
  for (const OdResBufPtr& group : record.m_dxfGroups)
    writer.writeResBuf(*group);
  writer.finish();
  // The stream's position is counted in bits, like m_dataBits, so the two compare directly.
  EXPECT_EQ(stream.position(), encoded.m_dataBits);
  // The buffer is cut to the bytes in use, the bit position rounded up, so that any room beyond
  // them does not upset the comparison of the vectors.
  streamBytes.resize((stream.position() + 7) / 8);
  EXPECT_EQ(std::vector<OdUInt8>(streamBytes.begin(), streamBytes.end()),
            std::vector<OdUInt8>(encoded.m_data.begin(), encoded.m_data.end()));
}

TEST_F(ProxyDxfFilerTest, OutOfSequenceUseAndDataThatDoesNotDecodeAreErrors) {
  OdProxyStuff record;
  record.m_dataIsDxfFormat = 1;
  record.m_dataVersion = OdDb::kAC1015;
  OdStaticRxObject<OdProxy2OrigDxfFiler> writer;
  writer.startWriting(database, &record);
  // Values need a group read; a chunk longer than 65535 bytes has no encoding.
  EXPECT_EQ(codeOf([&] { writer.readInt16(); }), eBadDxfSequence);
  // One byte more than the longest chunk allowed, the smallest length that must be refused.
  const std::vector<OdUInt8> huge(65536, 0);
  EXPECT_EQ(codeOf([&] { writer.writeBinaryChunk(310, huge.data(), 65536); }), eInvalidInput);
  // The refused calls leave the writer usable: the two groups written now are the ones the reader
  // finds first.
  writer.writeObjectId(330, database->getModelSpaceId());
  writer.writeInt16(70, 1);
  writer.finish();

  OdStaticRxObject<OdProxy2OrigDxfFiler> reader;
  reader.startReading(database, &record);
  // No group has been read, so there is no value to give, and a filer started for reading refuses
  // writers as well. Neither error moves the position, as the next item is still the first group,
  // 330.
  EXPECT_EQ(codeOf([&] { reader.readInt16(); }), eBadDxfSequence);
  EXPECT_EQ(codeOf([&] { reader.writeInt16(70, 1); }), eBadDxfSequence);
  EXPECT_EQ(reader.nextItem(), 330);
  EXPECT_EQ(reader.readObjectId(), database->getModelSpaceId());
  reader.finish();

  // The id's reference lost: the data does not decode.
  record.m_references.clear();
  // The same reader is started anew after finish. The error comes from nextItem and not from
  // readObjectId, because the id is looked up among the references while its group is being read.
  reader.startReading(database, &record);
  EXPECT_EQ(codeOf([&] { reader.nextItem(); }), eInvalidIndex);
  reader.finish();
}

TEST_F(ProxyDxfFilerTest, ProxiesAnswerThroughTheProxyExtension) {
  const OdProxyClassPtr proxyClass = OdProxyClass::createObject();
  // The two class records differ in their last argument, true for an entity class and false for an
  // object class, so both kinds of proxy go through the loop below.
  proxyClass->setRecord(u"WallApp", u"AcDbWall", u"WALL", 0x81, true, true);
  const OdProxyClassPtr objectClass = OdProxyClass::createObject();
  objectClass->setRecord(u"DataApp", u"AcDbWallData", u"WALLDATA", 0x1, true, false);
  struct Case {
    OdRxObjectPtr proxy;
    const char16_t* name;
    const char16_t* dxfName;
    const char16_t* application;
    OdUInt32 flags;
  } cases[] = {
      {proxyClass->createInstance(), u"AcDbWall", u"WALL", u"WallApp", 0x81},
      {objectClass->createInstance(), u"AcDbWallData", u"WALLDATA", u"DataApp", 0x1},
  };
  for (const Case& c : cases) {
    const OdDbObjectPtr proxy = OdDbObject::cast(c.proxy.get());
    ASSERT_FALSE(proxy.isNull());
    SCOPED_TRACE(proxy->getRxClass()->name().ansiChars());
    // Gives the record of either kind of proxy. It is the proxy's own and not a copy: the
    // reference appended to it comes back through the extension's referencedIds.
    OdProxyStuff* stuff = oddbProxyStuff(proxy.get());
    ASSERT_NE(stuff, nullptr);
    stuff->m_references.append(OdProxyStuff::Reference{database->getLayerZeroId(), 1});
    // The proxy hands out its extension by protocol, and the extension asked for the same protocol
    // must return itself.
    const OdDbProxyExtPtr extension =
        OdDbProxyExt::cast(proxy->queryProtocol(OdDbProxyExt::classDescriptor()).get());
    ASSERT_FALSE(extension.isNull());
    EXPECT_EQ(
        OdDbProxyExt::cast(extension->queryProtocol(OdDbProxyExt::classDescriptor()).get()).get(),
        extension.get());
    EXPECT_EQ(extension->className(proxy), OdString(c.name));
    EXPECT_EQ(extension->dxfClassName(proxy), OdString(c.dxfName));
    EXPECT_EQ(extension->applicationName(proxy), OdString(c.application));
    EXPECT_EQ(extension->classFlags(proxy), c.flags);
    OdArray<OdDbObjectId> ids;
    extension->referencedIds(proxy, ids);
    ASSERT_EQ(ids.length(), 1u);
    EXPECT_EQ(ids[0], database->getLayerZeroId());
  }
  // Another object is refused.
  const OdDbProxyExtPtr entityExtension =
      OdDbProxyExt::cast(cases[0].proxy->queryProtocol(OdDbProxyExt::classDescriptor()).get());
  // A layer record is a database object but no proxy, so the extension has no proxy record to
  // answer from and throws.
  const OdDbObjectPtr layer = database->getLayerZeroId().openObjectOrThrow();
  EXPECT_EQ(codeOf([&] { entityExtension->className(layer); }), eNotThatKindOfClass);
}

} // namespace
