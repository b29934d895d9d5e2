// The R12 writer: the file layout (header, sections, table area, auxiliary header) with its CRCs,
// table records cut to their fixed fields, entity records read back, and the drawings of the
// corpus saved as R12 and read again.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dwg/r12/tests/R12TestSupport.h"
#include "fileio/dwg/recover/tests/RecoverTestSupport.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace r12_test;
using dwg_writer_test::savedDrawing;

constexpr std::size_t kEntitiesSectionAt = 0x6BF;

OdDbBlockTableRecordPtr modelSpace(OdDbDatabase* database) {
  return OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull(OdDb::kForWrite));
}

OdDbObjectId addRecord(const OdDbObjectId& tableId, OdDbSymbolTableRecord* record,
                       const OdString& name) {
  record->setName(name);
  return OdDbSymbolTable::cast(tableId.openObjectOrNull(OdDb::kForWrite))->add(record);
}

OdDbDatabasePtr reread(FileIoEngineScope& scope, const Bytes& file) {
  return scope.host().readDrawingStream(memoryStream(file).get());
}

// The entities of a block in order, with their sub-entities.
std::vector<OdDbEntityPtr> entitiesOf(const OdDbObjectId& blockId) {
  std::vector<OdDbEntityPtr> entities;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull());
  if (block.isNull())
    return entities;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    if (const OdDbEntityPtr entity = OdDbEntity::cast(it->objectId().openObjectOrNull()))
      entities.push_back(entity);
  }
  return entities;
}

template <class T>
OdSmartPtr<T> onlyOf(const OdDbObjectId& blockId) {
  OdSmartPtr<T> found;
  for (const OdDbEntityPtr& entity : entitiesOf(blockId)) {
    if (const OdSmartPtr<T> cast = T::cast(entity)) {
      EXPECT_TRUE(found.isNull()) << "more than one";
      found = cast;
    }
  }
  return found;
}

std::string r12Name(OdString name);

// The records of a table by name, as R12 keeps them.
std::set<std::string> recordNames(const OdDbObjectId& tableId) {
  std::set<std::string> names;
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    names.insert(r12Name(OdDbSymbolTableRecord::cast(it->getRecord())->getName()));
  }
  return names;
}

// The file's entity records from the section start to its end: (offset, kind, flags, length).
struct RecordHead {
  std::size_t at;
  int kind;
  int flags;
  int length;
};
std::vector<RecordHead> entityRecords(const Bytes& file) {
  std::vector<RecordHead> heads;
  const std::size_t end = getLong(file, 0x18);
  for (std::size_t at = getLong(file, 0x14); at < end;) {
    const RecordHead head{at, file[at], file[at + 1], getShort(file, at + 2)};
    heads.push_back(head);
    if (head.length <= 0)
      break;
    at += std::size_t(head.length);
  }
  return heads;
}

bool entityCrcsHold(const Bytes& file) {
  for (const RecordHead& head : entityRecords(file)) {
    if (oddwgCrc16(0xC0C1, file.data() + head.at, std::size_t(head.length)) != 0)
      return false;
  }
  return true;
}

// --- the layout ---

TEST(R12DwgFile, LayoutOfASmallDrawing) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setEndPoint(OdGePoint3d(4, 4, 0));
  const OdDbObjectId lineId = modelSpace(database)->appendEntity(line);
  line->downgradeToRead();
  database->setMENUNAME(OdString(u"ABCDEFGHIJKLMNOPQRST"));
  const Bytes file = savedDrawing(database, OdDb::kAC1009);
  ASSERT_GT(file.size(), kHeaderLength);

  EXPECT_EQ(std::string(file.begin(), file.begin() + 6), "AC1009");
  EXPECT_EQ(Bytes(file.begin() + 6, file.begin() + 17), (Bytes{0, 0, 0, 0, 0, 0, 1, 3, 0, 5, 0}));
  EXPECT_EQ(getShort(file, kLevelAt), 205);
  EXPECT_EQ(OdUInt16(oddwgCrc16(0, file.data(), kHeaderCrcAt) ^ 0x6718),
            getShort(file, kHeaderCrcAt));
  // Sections: entities after their sentinel, blocks with the flag, an empty extra entities
  // section after the blocks' end sentinel and its own begin sentinel.
  EXPECT_TRUE(std::equal(kEntitiesBegin, kEntitiesBegin + 16, file.begin() + kEntitiesSectionAt));
  EXPECT_EQ(getLong(file, 0x14), kEntitiesSectionAt + 16);
  EXPECT_TRUE(std::equal(kEntitiesEnd, kEntitiesEnd + 32, file.begin() + getLong(file, 0x18)));
  EXPECT_EQ(getLong(file, 0x20) & 0xC0000000u, 0x40000000u);
  EXPECT_EQ(getLong(file, 0x24), getLong(file, 0x1C) + (getLong(file, 0x20) & 0x3FFFFFFF) + 32);
  EXPECT_EQ(getLong(file, 0x28), 0x80000000u);
  // MENUNAME split 15/45; CELTYPE BYLAYER; no UCS; the three fixed words; the handle seed.
  EXPECT_EQ(std::string(file.begin() + 0x194, file.begin() + 0x194 + 15), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(file.data() + 0x1FC)), "PQRST");
  EXPECT_EQ(getShort(file, kLinetypeIndexAt), 32767);
  EXPECT_EQ(getShort(file, kUcsIndexAt), 0xFFFF);
  EXPECT_EQ(getShort(file, kPaperUcsIndexAt), 0xFFFF);
  EXPECT_EQ(getShort(file, 0x51C), 1);
  EXPECT_EQ(getShort(file, 0x51E), 5);
  EXPECT_EQ(getShort(file, 0x520), 1);
  EXPECT_EQ(getShort(file, 0x4EC), 1);
  OdUInt64 seed = 0;
  for (int i = 0; i < 8; ++i)
    seed = (seed << 8) | file[0x4EE + i];
  EXPECT_GT(seed, OdUInt64(lineId.getHandle()));

  // Each table: records of the table's size whose CRCs hold, then its sentinel. The UCS table
  // has none: count 0 and its sentinel at its address.
  for (int table = 1; table <= 10; ++table) {
    SCOPED_TRACE(table);
    const OdDwgR12RecordKind& kind = oddwgR12RecordKinds[table];
    const std::size_t at = kDescriptorAt[table];
    const OdUInt16 size = getShort(file, at);
    const OdUInt32 count = getLong(file, at + 2);
    const OdUInt32 address = getLong(file, at + 6);
    EXPECT_EQ(size, kRecordSize[table]);
    ASSERT_LE(address + std::size_t(count) * size, file.size());
    EXPECT_TRUE(std::equal(kind.data, kind.data + 32, file.begin() + address + count * size));
    for (OdUInt32 i = 0; i < count; ++i) {
      const OdUInt8* record = file.data() + address + i * size;
      EXPECT_EQ(OdUInt16(oddwgCrc16(0, record, size - 2u) ^ oddwgR12RecordCrcMask(kind)),
                OdUInt16(record[size - 2] | (record[size - 1] << 8)));
    }
    if (table == 6)
      EXPECT_EQ(count, 0u);
    // The drawing's own "Standard" dimension style and no second one.
    if (table == 9)
      EXPECT_EQ(count, 1u);
  }

  // The one LINE record: flat, with its handle; 43 bytes and the handle's.
  const std::vector<RecordHead> heads = entityRecords(file);
  ASSERT_EQ(heads.size(), 1u);
  EXPECT_EQ(heads[0].kind, 1);
  EXPECT_EQ(heads[0].flags, 0x24);
  const int handleBytes = file[heads[0].at + 8];
  EXPECT_EQ(heads[0].length, 43 + handleBytes);
  EXPECT_TRUE(entityCrcsHold(file));

  // Auxiliary header: the end sentinel closes the file; its CRC holds.
  constexpr OdUInt8 kAuxEnd[16] = {0xD6, 0x72, 0x2E, 0xB6, 0x56, 0x8C, 0xE0, 0x15,
                                   0x66, 0x21, 0xCD, 0x06, 0xB2, 0xF5, 0x1F, 0xE6};
  EXPECT_TRUE(std::equal(kAuxEnd, kAuxEnd + 16, file.end() - 16));
  const std::size_t auxData = file.size() - 16 - 2 - (2 + 2 + 16 + 2 + 8 + 2 + 100 + 4);
  EXPECT_TRUE(
      std::equal(kSecondHeaderSentinel, kSecondHeaderSentinel + 64, file.begin() + auxData - 64));
  EXPECT_EQ(OdUInt16(oddwgCrc16(0, file.data() + auxData, file.size() - 18 - auxData) ^ 0xA904),
            getShort(file, file.size() - 18));
  EXPECT_EQ(getShort(file, auxData), 16);
  EXPECT_EQ(getShort(file, auxData + 2), 138);
  // The handle seed as the file header holds it; the tables listed in the order of the table
  // area (block, layer, text style, linetype, ...) with their codes.
  EXPECT_TRUE(std::equal(file.begin() + 0x4EC, file.begin() + 0x4F6, file.begin() + auxData + 20));
  EXPECT_EQ(getShort(file, auxData + 30), 10);
  EXPECT_EQ(getShort(file, auxData + 32 + 1 * 10), 2); // the layer table's code
  EXPECT_EQ(getShort(file, auxData + 32 + 1 * 10 + 2), kRecordSize[3]);
  EXPECT_EQ(getShort(file, auxData + 32 + 3 * 10), 5); // the linetype table's code
  EXPECT_EQ(getShort(file, auxData + 32 + 3 * 10 + 2), kRecordSize[2]);

  // The engine reads it back, strictly: every CRC verified, the line as written.
  std::string finding;
  const OdDbDatabasePtr back = strictlyRead(scope.host(), memoryStream(file).get(), finding);
  ASSERT_FALSE(back.isNull()) << finding;
  const OdDbLinePtr read =
      OdDbLine::cast(back->getObjectIdByHandle(lineId.getHandle()).openObjectOrNull());
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->endPoint(), OdGePoint3d(4, 4, 0));
  EXPECT_EQ(back->getMENUNAME(), OdString(u"ABCDEFGHIJKLMNOPQRST"));
}

// --- table records ---

TEST(R12DwgTables, LongTextsAndDashesAreCut) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  OdDbDatabaseImpl::getImpl(database)->m_header.m_DWGCODEPAGE = CP_ANSI_936;
  // The conversion for R12 gives names the length R12 holds.
  const OdString longName(u"L23456789012345678901234567890123");
  addRecord(database->getLayerTableId(), OdDbLayerTableRecord::createObject(), longName);
  // 14 dashes are written as 12; a description of 61 GBK bytes ("癪" is B0 5E) is cut to its
  // 48-byte field at the last whole character, with one warning.
  const OdDbLinetypeTableRecordPtr dashed = OdDbLinetypeTableRecord::createObject();
  dashed->setNumDashes(14);
  for (int i = 0; i < 14; ++i)
    dashed->setDashLengthAt(i, i % 2 ? -0.5 : 1.0 + i);
  dashed->setPatternLength(20.0);
  OdString description(u"A");
  for (int i = 0; i < 30; ++i)
    description += OdString(u"癪");
  dashed->setComments(description);
  addRecord(database->getLinetypeTableId(), dashed, OdString(u"DASHES14"));

  scope.host().m_warnings.clear();
  const Bytes file = savedDrawing(database, OdDb::kAC1009);
  EXPECT_EQ(
      std::count(scope.host().m_warnings.begin(), scope.host().m_warnings.end(), eStringTooLong),
      1);
  const OdDbDatabasePtr back = reread(scope, file);
  bool cutLayer = false;
  for (const std::string& name : recordNames(back->getLayerTableId()))
    cutLayer = cutLayer || (name.size() < 32 && name.rfind("L2345678901", 0) == 0);
  EXPECT_TRUE(cutLayer);
  const OdDbLinetypeTableRecordPtr read = OdDbLinetypeTableRecord::cast(
      OdDbSymbolTable::cast(back->getLinetypeTableId().openObjectOrNull())
          ->getAt(OdString(u"DASHES14"))
          .openObjectOrNull());
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read->numDashes(), 12);
  EXPECT_EQ(read->dashLengthAt(11), -0.5);
  EXPECT_EQ(read->patternLength(), 20.0);
  EXPECT_EQ(read->comments(), description.leftPart(24));
}

// Names and texts take the drawing's code page both ways (R12 names are upper case).
TEST(R12DwgTables, TextsInTheDrawingsCodePage) {
  struct Case {
    int codePage;
    const char16_t* layer;
    const char16_t* layerRead;
    const char16_t* text;
  };
  for (const Case& row : {Case{CP_ANSI_936, u"图层一", u"图层一", u"中文"},
                          Case{CP_ANSI_1252, u"Zürich", u"ZÜRICH", u"Größe"}}) {
    SCOPED_TRACE(row.codePage);
    FileIoEngineScope scope;
    const OdDbDatabasePtr database = scope.host().createDatabase(true);
    OdDbDatabaseImpl::getImpl(database)->m_header.m_DWGCODEPAGE = row.codePage;
    const OdDbObjectId layerId = addRecord(
        database->getLayerTableId(), OdDbLayerTableRecord::createObject(), OdString(row.layer));
    const OdDbTextPtr text = OdDbText::createObject();
    text->setTextString(OdString(row.text));
    text->setHeight(2.5);
    text->setLayerId(layerId);
    const OdDbObjectId textId = modelSpace(database)->appendEntity(text);
    text->downgradeToRead();

    const OdDbDatabasePtr back = reread(scope, savedDrawing(database, OdDb::kAC1009));
    EXPECT_EQ(back->getDWGCODEPAGE(), row.codePage);
    const OdDbTextPtr read =
        OdDbText::cast(back->getObjectIdByHandle(textId.getHandle()).openObjectOrNull());
    ASSERT_FALSE(read.isNull());
    EXPECT_EQ(read->textString(), OdString(row.text));
    EXPECT_EQ(read->layer(), OdString(row.layerRead));
  }
}

// --- entity records ---

TEST(R12Entities, BuiltDrawingReadsBack) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  OdDbBlockTableRecordPtr space = modelSpace(database);

  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setCenter(OdGePoint3d(3, 4, 5));
  circle->setRadius(2);
  circle->setNormal(OdGeVector3d(0, 0, -1));
  circle->setColorIndex(1);
  const OdDbObjectId circleId = space->appendEntity(circle);
  circle->downgradeToRead();
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(OdGePoint3d(1, 2, 3));
  line->setEndPoint(OdGePoint3d(4, 5, 6));
  const OdDbObjectId lineId = space->appendEntity(line);
  // Extended data travels in the record's item encoding.
  database->newRegApp(OdString(u"APP1"));
  const OdResBufPtr xdata = OdResBuf::newRbFromOdString(1001, OdString(u"APP1"));
  xdata->setNext(OdResBuf::newRbFromOdString(1000, OdString(u"note")))
      ->setNext(OdResBuf::newRbInt16(1070, 7));
  line->setXData(xdata);
  line->downgradeToRead();

  // A block with an attribute definition, referenced with and without attributes, and as a
  // 3 x 2 array.
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  const OdDbObjectId blockId = addRecord(database->getBlockTableId(), block, OdString(u"PART"));
  const OdDbLinePtr inner = OdDbLine::createObject();
  inner->setEndPoint(OdGePoint3d(1, 0, 0));
  block->appendEntity(inner);
  inner->downgradeToRead();
  block->downgradeToRead();
  const OdDbBlockReferencePtr plain = OdDbBlockReference::createObject();
  plain->setBlockTableRecord(blockId);
  const OdDbObjectId plainId = space->appendEntity(plain);
  plain->downgradeToRead();
  const OdDbBlockReferencePtr tagged = OdDbBlockReference::createObject();
  tagged->setBlockTableRecord(blockId);
  tagged->setPosition(OdGePoint3d(10, 0, 0));
  const OdDbObjectId taggedId = space->appendEntity(tagged);
  const OdDbAttributePtr attribute = OdDbAttribute::createObject();
  attribute->setTag(OdString(u"NO"));
  attribute->setTextString(OdString(u"42"));
  attribute->setHeight(1);
  tagged->appendAttribute(attribute);
  attribute->downgradeToRead();
  tagged->downgradeToRead();
  const OdDbMInsertBlockPtr array = OdDbMInsertBlock::createObject();
  array->setBlockTableRecord(blockId);
  array->setColumns(3);
  array->setRows(2);
  array->setColumnSpacing(10);
  array->setRowSpacing(5);
  const OdDbObjectId arrayId = space->appendEntity(array);
  array->downgradeToRead();
  // A 2D polyline with two vertices, and one without any.
  const OdDb2dPolylinePtr polyline = OdDb2dPolyline::createObject();
  const OdDbObjectId polylineId = space->appendEntity(polyline);
  for (const OdGePoint3d& point : {OdGePoint3d(0, 0, 0), OdGePoint3d(5, 5, 0)}) {
    const OdDb2dVertexPtr vertex = OdDb2dVertex::createObject();
    vertex->setPosition(point);
    polyline->appendVertex(vertex);
  }
  polyline->downgradeToRead();
  const OdDb2dPolylinePtr empty = OdDb2dPolyline::createObject();
  space->appendEntity(empty);
  empty->downgradeToRead();
  space.release();

  scope.host().setPLINETYPE(0);
  const Bytes file = savedDrawing(database, OdDb::kAC1009);
  EXPECT_TRUE(entityCrcsHold(file));
  // Kinds in order: CIRCLE, LINE, INSERT, INSERT ATTRIB SEQEND, INSERT (array),
  // POLYLINE VERTEX VERTEX SEQEND, POLYLINE without vertices and so without SEQEND.
  std::vector<int> kinds;
  for (const RecordHead& head : entityRecords(file))
    kinds.push_back(head.kind);
  EXPECT_EQ(kinds, (std::vector<int>{3, 1, 14, 14, 16, 17, 14, 19, 20, 20, 17, 19}));
  const std::vector<RecordHead> heads = entityRecords(file);
  EXPECT_EQ(heads[2].flags & 0x80, 0);
  EXPECT_EQ(heads[3].flags & 0x80, 0x80);
  // The SEQEND carries the address of its INSERT.
  EXPECT_EQ(getLong(file, heads[5].at + heads[5].length - 6), heads[3].at);
  // The LINE with z keeps its z: flag 0x04 clear.
  EXPECT_EQ(heads[1].flags & 0x04, 0);

  const OdDbDatabasePtr back = reread(scope, file);
  const auto open = [&](const OdDbObjectId& id) {
    return back->getObjectIdByHandle(id.getHandle()).openObjectOrNull();
  };
  const OdDbCirclePtr readCircle = OdDbCircle::cast(open(circleId));
  ASSERT_FALSE(readCircle.isNull());
  EXPECT_TRUE(readCircle->center().isEqualTo(OdGePoint3d(3, 4, 5), OdGeTol(1e-9)));
  EXPECT_EQ(readCircle->normal(), OdGeVector3d(0, 0, -1));
  EXPECT_EQ(readCircle->colorIndex(), 1);
  const OdDbLinePtr readLine = OdDbLine::cast(open(lineId));
  ASSERT_FALSE(readLine.isNull());
  EXPECT_EQ(readLine->startPoint(), OdGePoint3d(1, 2, 3));
  EXPECT_EQ(readLine->endPoint(), OdGePoint3d(4, 5, 6));
  const OdResBufPtr readXData = readLine->getXData(OdString(u"APP1"));
  ASSERT_FALSE(readXData.isNull());
  ASSERT_FALSE(readXData->next().isNull());
  EXPECT_EQ(readXData->next()->getString(), OdString(u"note"));
  EXPECT_EQ(readXData->next()->next()->getInt16(), 7);
  const OdDbBlockReferencePtr readPlain = OdDbBlockReference::cast(open(plainId));
  ASSERT_FALSE(readPlain.isNull());
  EXPECT_TRUE(readPlain->attributeIterator()->done());
  const OdDbBlockReferencePtr readTagged = OdDbBlockReference::cast(open(taggedId));
  ASSERT_FALSE(readTagged.isNull());
  const OdDbObjectIteratorPtr attributes = readTagged->attributeIterator();
  ASSERT_FALSE(attributes->done());
  const OdDbAttributePtr readAttribute =
      OdDbAttribute::cast(attributes->objectId().openObjectOrNull());
  EXPECT_EQ(readAttribute->tag(), OdString(u"NO"));
  EXPECT_EQ(readAttribute->textString(), OdString(u"42"));
  const OdDbMInsertBlockPtr readArray = OdDbMInsertBlock::cast(open(arrayId));
  ASSERT_FALSE(readArray.isNull());
  EXPECT_EQ(readArray->columns(), 3);
  EXPECT_EQ(readArray->rows(), 2);
  EXPECT_EQ(readArray->columnSpacing(), 10.0);
  EXPECT_EQ(readArray->rowSpacing(), 5.0);
  EXPECT_EQ(OdDbBlockTableRecord::cast(readArray->blockTableRecord().openObjectOrNull())->getName(),
            OdString(u"PART"));
  const OdDb2dPolylinePtr readPolyline = OdDb2dPolyline::cast(open(polylineId));
  ASSERT_FALSE(readPolyline.isNull());
  int vertices = 0;
  for (OdDbObjectIteratorPtr it = readPolyline->vertexIterator(); !it->done(); it->step())
    ++vertices;
  EXPECT_EQ(vertices, 2);

  // Saved again, the file is the same but for the update time and the CRC over it.
  const Bytes again = savedDrawing(back, OdDb::kAC1009);
  ASSERT_EQ(again.size(), file.size());
  std::vector<std::size_t> differing;
  for (std::size_t i = 0; i < file.size(); ++i) {
    if (file[i] != again[i] && !(i >= 0x327 && i < 0x32F) && i != kHeaderCrcAt &&
        i != kHeaderCrcAt + 1)
      differing.push_back(i);
  }
  EXPECT_TRUE(differing.empty()) << "first at " << std::hex << differing.front();
}

// An external reference's block is written as its BLOCK and ENDBLK only, its record still
// pointing at the BLOCK; an entity on a layer that is not written cannot be.
// An annotative leader draws per viewport: R12, which has no leaders, keeps what it draws under
// its handle (the spline leader of the corpus drawing, as a polyline) instead of nothing.
TEST(R12Entities, AnnotativeLeaderKeepsItsDrawing) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr source =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/Leader.dwg").get());
  const OdDbHandle leader(0x72E);
  ASSERT_FALSE(OdDbLeader::cast(source->getObjectIdByHandle(leader).openObjectOrNull()).isNull());
  const OdDbDatabasePtr back = reread(scope, savedDrawing(source, OdDb::kAC1009));
  // Read back as a lightweight polyline (PLINETYPE).
  const OdDbPolylinePtr drawn =
      OdDbPolyline::cast(back->getObjectIdByHandle(leader).openObjectOrNull());
  ASSERT_FALSE(drawn.isNull());
  EXPECT_GT(drawn->numVerts(), 3u);
}

TEST(R12Entities, ExternalBlocksAndMissingLayers) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  addRecord(database->getBlockTableId(), block, OdString(u"XREF"));
  const OdDbLinePtr inner = OdDbLine::createObject();
  inner->setEndPoint(OdGePoint3d(1, 0, 0));
  block->appendEntity(inner);
  inner->downgradeToRead();
  block->setPathName(OdString(u"elsewhere.dwg"));
  OdDbBlockTableRecordImpl::getImpl(block)->m_flags |= OdDbBlockTableRecordImpl::kXref;
  block->downgradeToRead();

  const Bytes file = savedDrawing(database, OdDb::kAC1009);
  const std::size_t blocksStart = getLong(file, 0x1C);
  const std::size_t blocksEnd = blocksStart + (getLong(file, 0x20) & 0x3FFFFFFFu);
  std::vector<int> kinds;
  for (std::size_t at = blocksStart; at < blocksEnd; at += getShort(file, at + 2))
    kinds.push_back(file[at]);
  EXPECT_EQ(std::count(kinds.begin(), kinds.end(), 1), 0);
  // The block's record holds the address of its BLOCK, which its ENDBLK follows.
  const std::size_t records = getLong(file, kDescriptorAt[1] + 6);
  bool found = false;
  for (OdUInt32 i = 0; i < getLong(file, kDescriptorAt[1] + 2); ++i) {
    const std::size_t record = records + i * kRecordSize[1];
    if (std::string(reinterpret_cast<const char*>(file.data() + record + 1)) != "XREF")
      continue;
    found = true;
    const OdUInt32 address = getLong(file, record + 35);
    EXPECT_EQ(address & 0xC0000000u, 0x40000000u);
    const std::size_t begin = blocksStart + (address & 0x03FFFFFFu);
    EXPECT_EQ(file[begin], 12);
    EXPECT_EQ(file[begin + getShort(file, begin + 2)], 13);
  }
  EXPECT_TRUE(found);

  // A layer erased under its entity.
  const OdDbObjectId layerId = addRecord(database->getLayerTableId(),
                                         OdDbLayerTableRecord::createObject(), OdString(u"GONE"));
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setLayerId(layerId);
  modelSpace(database)->appendEntity(line);
  line->downgradeToRead();
  layerId.openObjectOrThrow(OdDb::kForWrite)->erase();
  try {
    savedDrawing(database, OdDb::kAC1009);
    ADD_FAILURE() << "saved";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidIndex);
  }
}

// An anonymous block's name carries the place it is written at, as a reader numbers it: an
// erased block between two others leaves no gap, and the drawing read back saves to the same
// bytes.
TEST(R12DwgTables, AnonymousBlocksNumberedByWrittenPlace) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  OdDbObjectId blockIds[3];
  for (OdDbObjectId& blockId : blockIds) {
    const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    blockId = addRecord(database->getBlockTableId(), block, OdString(u"*U"));
    const OdDbLinePtr line = OdDbLine::createObject();
    block->appendEntity(line);
  }
  blockIds[1].openObjectOrThrow(OdDb::kForWrite)->erase();

  const Bytes file = savedDrawing(database, OdDb::kAC1009);
  const std::size_t records = getLong(file, kDescriptorAt[1] + 6);
  int anonymous = 0;
  for (OdUInt32 i = 0; i < getShort(file, kDescriptorAt[1] + 2); ++i) {
    const std::string name(
        reinterpret_cast<const char*>(file.data() + records + i * kRecordSize[1] + 1));
    if (name.rfind("*U", 0) == 0) {
      ++anonymous;
      EXPECT_EQ(name, "*U" + std::to_string(i));
    }
  }
  EXPECT_EQ(anonymous, 2);

  const Bytes again = savedDrawing(reread(scope, file), OdDb::kAC1009);
  ASSERT_EQ(again.size(), file.size());
  for (std::size_t i = kEntitiesSectionAt; i < file.size(); ++i)
    ASSERT_EQ(file[i], again[i]) << "at " << std::hex << i;
}

// A 1005 handle keeps an entity the file holds; a handle of a table record (R12 records have
// none), of an entity of an external reference's block or of no object is written null, so the
// read drawing has no handle pointing elsewhere and its audit finds nothing.
TEST(R12Entities, XDataHandlesOfObjectsTheFileHolds) {
  FileIoEngineScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);
  const OdDbBlockTableRecordPtr xref = OdDbBlockTableRecord::createObject();
  addRecord(database->getBlockTableId(), xref, OdString(u"XREF"));
  const OdDbLinePtr inXref = OdDbLine::createObject();
  xref->appendEntity(inXref);
  xref->setPathName(OdString(u"elsewhere.dwg"));
  OdDbBlockTableRecordImpl::getImpl(xref)->m_flags |= OdDbBlockTableRecordImpl::kXref;
  xref->downgradeToRead();

  const OdDbBlockTableRecordPtr space = modelSpace(database);
  const OdDbLinePtr target = OdDbLine::createObject();
  const OdDbObjectId targetId = space->appendEntity(target);
  const OdDbLinePtr holder = OdDbLine::createObject();
  const OdDbObjectId holderId = space->appendEntity(holder);
  database->newRegApp(OdString(u"APP1"));
  const OdDbHandle handles[] = {targetId.getHandle(), database->getLayerZeroId().getHandle(),
                                inXref->objectId().getHandle(), OdDbHandle(0x7FFF0)};
  OdResBufPtr xdata = OdResBuf::newRbFromOdString(1001, OdString(u"APP1"));
  OdResBufPtr tail = xdata;
  for (const OdDbHandle& handle : handles) {
    const OdResBufPtr item = OdResBuf::newRb(1005);
    item->setHandle(handle);
    tail = tail->setNext(item);
  }
  holder->setXData(xdata);
  holder->downgradeToRead();
  space->downgradeToRead();
  inXref->downgradeToRead();
  target->downgradeToRead();

  const Bytes file = savedDrawing(database, OdDb::kAC1009);
  recover_test::Recovered recovered;
  recover_test::recoverInto(recovered, scope.host(), file);
  ASSERT_EQ(recovered.error, eOk);
  for (const std::string& line : recovered.log.m_lines)
    EXPECT_NE(line.rfind("error: ", 0), 0u) << line;

  const OdDbDatabasePtr back = reread(scope, file);
  const OdDbEntityPtr read =
      OdDbEntity::cast(back->getObjectIdByHandle(holderId.getHandle()).openObjectOrNull());
  ASSERT_FALSE(read.isNull());
  std::vector<std::string> readHandles;
  for (OdResBufPtr item = read->getXData(); !item.isNull(); item = item->next()) {
    if (item->groupCode() == 1005)
      readHandles.push_back(odTestPrintable(item->getHandle().toHexString()));
  }
  EXPECT_EQ(readHandles, (std::vector<std::string>{
                             odTestPrintable(targetId.getHandle().toHexString()), "0", "0", "0"}));
  // The drawing keeps its own handles.
  EXPECT_EQ(OdUInt64(holder->getXData()->next()->next()->getHandle()),
            OdUInt64(database->getLayerZeroId().getHandle()));
}

// --- the corpus ---

// Entities of the kinds the R12 conversion leaves as they are.
bool keptByConversion(const OdDbEntity* entity) {
  static const std::set<std::string> kKept = {
      "AcDbLine",  "AcDbCircle",         "AcDbArc",          "AcDbPoint",
      "AcDbText",  "AcDbSolid",          "AcDbTrace",        "AcDbFace",
      "AcDbShape", "AcDbBlockReference", "AcDbMInsertBlock", "AcDbAttributeDefinition"};
  return kKept.count(odTestPrintable(entity->getRxClass()->name())) != 0;
}

struct EntityFacts {
  std::string kind;
  std::string layer;
  std::string linetype;
  int color;
  bool operator==(const EntityFacts&) const = default;
};

void PrintTo(const EntityFacts& facts, std::ostream* out) {
  *out << facts.kind << " on " << facts.layer << ", " << facts.linetype << ", colour "
       << facts.color;
}

// A name as R12 keeps it: upper case, characters other than letters, digits, "$", "-" and "_"
// as "_", at most 31.
std::string r12Name(OdString name) {
  name.convertToUpper();
  name = name.leftPart(31);
  for (int i = 0; i < name.length(); ++i) {
    const OdChar c = name.charAt(i);
    if (c < 0x80 && !((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'$' ||
                      c == u'-' || c == u'_'))
      name.setCharAt(i, u'_');
  }
  return odTestPrintable(name);
}

EntityFacts factsOf(const OdDbEntity* entity) {
  return {odTestPrintable(entity->getRxClass()->name()), r12Name(entity->layer()),
          r12Name(entity->linetype()), int(entity->colorIndex())};
}

// Every block's entities with their facts, by handle.
std::map<OdUInt64, EntityFacts> entityFacts(OdDbDatabase* database, bool keptOnly) {
  std::map<OdUInt64, EntityFacts> facts;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    for (const OdDbEntityPtr& entity : entitiesOf(it->getRecordId())) {
      if (!keptOnly || keptByConversion(entity))
        facts[OdUInt64(entity->objectId().getHandle())] = factsOf(entity);
    }
  }
  return facts;
}

// The offsets where two written files differ, but for the update time and the header's CRC.
std::vector<std::size_t> differing(const Bytes& first, const Bytes& second) {
  std::vector<std::size_t> offsets;
  for (std::size_t i = 0; i < std::min(first.size(), second.size()); ++i) {
    if (first[i] != second[i] && !(i >= 0x327 && i < 0x32F) && i != kHeaderCrcAt &&
        i != kHeaderCrcAt + 1)
      offsets.push_back(i);
  }
  return offsets;
}

// The first few of them as text ("" when the files are equal), sizes included.
std::string differingOffsets(const Bytes& first, const Bytes& second) {
  std::ostringstream text;
  if (first.size() != second.size())
    text << "sizes " << first.size() << " " << second.size() << " ";
  const std::vector<std::size_t> offsets = differing(first, second);
  for (std::size_t i = 0; i < std::min<std::size_t>(offsets.size(), 4); ++i)
    text << std::hex << offsets[i] << " ";
  return text.str();
}

// Each VX record holds -1 or the address of a VIEWPORT record.
bool vxAddressesHold(const Bytes& file) {
  const std::size_t records = getLong(file, kDescriptorAt[10] + 6);
  for (OdUInt16 i = 0; i < getShort(file, kDescriptorAt[10] + 2); ++i) {
    const OdUInt32 address = getLong(file, records + i * kRecordSize[10] + 35);
    if (address != 0xFFFFFFFFu && (address >= file.size() || file[address] != 24))
      return false;
  }
  return true;
}

// Drawings saved as R12 read back cleanly through the strict reader, the reader and the recover,
// keep their entities with layer, linetype and colour and their table record names; an R12
// drawing saved again gives the same bytes but the update time.
TEST(R12DwgCorpus, RoundTrip) {
  struct Case {
    const char* path;
    bool r12;
    // Saved again from the file read back, the bytes are the same.
    bool sameAgain = true;
  };
  // Hatches read back from an R12 file are made into blocks of their drawing again when saved:
  // the new blocks' entities take new handles (and the handle seed grows), so only the entities
  // by class and the drawing's records compare, not the bytes.
  for (const Case& row :
       {Case{"libredwg/r11/entities-2d.dwg", true}, Case{"libredwg/r10/entities.dwg", true},
        Case{"libredwg/r10/tmp_line.dwg", true}, Case{"libredwg/r9/entities.dwg", true},
        Case{"libredwg/r2.6/entities.dwg", true}, Case{"libredwg/r2.6/dim.dwg", true},
        Case{"libredwg/r11/ACEB10.dwg", true},
        // It lacks the "Standard" dimension style an R12 load completes: the file holds it.
        Case{"libredwg/example_2000.dwg", false, false}, Case{"libredwg/sample_2000.dwg", false},
        Case{"acadsharp/sample_AC1015.dwg", false, false},
        // Files of 2004 and later have no viewport-entity table: the R12 file's is empty. The
        // text an MText of the 2013 drawing becomes keeps its "\U+00B0"; read back, it is the
        // character, which the next save writes in the drawing's code page.
        Case{"libredwg/example_2004.dwg", false, false},
        Case{"libredwg/example_2013.dwg", false, false},
        Case{"libredwg/2000/TS1.dwg", false, false}}) {
    SCOPED_TRACE(row.path);
    FileIoEngineScope scope;
    // 2D polylines stay what they are, so that their vertices keep their handles.
    scope.host().setPLINETYPE(0);
    const OdDbDatabasePtr source = scope.host().readDrawingStream(corpusStream(row.path).get());
    const Bytes file = savedDrawing(source, OdDb::kAC1009);
    // Laid out as its release lays it out: a strict read takes it.
    std::string finding;
    EXPECT_FALSE(strictlyRead(scope.host(), memoryStream(file).get(), finding).isNull()) << finding;
    EXPECT_TRUE(entityCrcsHold(file));
    EXPECT_TRUE(vxAddressesHold(file));
    // ACEB10's one paper-space viewport is the current one, with id number 1.
    if (std::string(row.path) == "libredwg/r11/ACEB10.dwg")
      EXPECT_EQ(getShort(file, 0x635), 1);

    recover_test::Recovered recovered;
    recover_test::recoverInto(recovered, scope.host(), file);
    EXPECT_EQ(recovered.error, eOk);
    EXPECT_TRUE(recovered.log.findings().empty()) << recovered.log.findings().front();
    // Nor does the audit of the recovered drawing find anything.
    for (const std::string& line : recovered.log.m_lines)
      EXPECT_NE(line.rfind("error: ", 0), 0u) << line;
    const OdDbDatabasePtr back = reread(scope, file);

    const auto sourceFacts = entityFacts(source, !row.r12);
    const auto backFacts = entityFacts(back, false);
    int missing = 0;
    for (const auto& [handle, facts] : sourceFacts) {
      const auto found = backFacts.find(handle);
      if (found == backFacts.end()) {
        ADD_FAILURE_AT(__FILE__, __LINE__) << std::hex << handle << " " << facts.kind << " lost";
        if (++missing > 3)
          break;
        continue;
      }
      EXPECT_EQ(found->second, facts) << std::hex << handle << " " << facts.kind;
    }
    for (const auto getTable :
         {&OdDbDatabase::getLayerTableId, &OdDbDatabase::getTextStyleTableId,
          &OdDbDatabase::getRegAppTableId, &OdDbDatabase::getDimStyleTableId}) {
      const std::set<std::string> names = recordNames(((*source).*getTable)());
      const std::set<std::string> read = recordNames(((*back).*getTable)());
      // A name the conversion for R12 had to change is made unique within 26 characters.
      std::set<std::string> readShort;
      for (const std::string& name : read)
        readShort.insert(name.substr(0, 26));
      std::string missing;
      for (const std::string& name : names) {
        if (!read.count(name) && !readShort.count(name.substr(0, 26)))
          missing += name + " ";
      }
      EXPECT_EQ(missing, "");
    }

    const Bytes again = savedDrawing(back, OdDb::kAC1009);
    if (row.sameAgain) {
      EXPECT_EQ(differingOffsets(file, again), "");
    } else {
      // Nothing is added or lost by the second save: no second block of a hatch's drawing.
      const auto countsOf = [](OdDbDatabase* database) {
        std::map<std::string, int> counts;
        for (const auto& [handle, facts] : entityFacts(database, false))
          ++counts[facts.kind];
        return counts;
      };
      EXPECT_EQ(countsOf(reread(scope, again)), countsOf(back));
    }
  }
}

} // namespace
