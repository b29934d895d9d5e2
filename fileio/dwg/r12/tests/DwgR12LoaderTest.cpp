// The R12 loader on small files built in memory: the release check, the header and its CRC, the
// tables with their names, the standard records and the header's indices, the entity lists with
// jumps, deleted records and sub-lists, the table finish, and the damaged structures it refuses.

#include "fileio/dwg/r12/tests/R12TestSupport.h"

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTableRecordImpl.h"
#include "database/core/symboltables/OdDbVXTableRecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace r12_test;

// The names of a table's records in table order (erased ones left out).
std::vector<std::string> recordNames(const OdDbObjectId& tableId) {
  // The table is used without a null check, so the id passed in must open to a symbol table.
  std::vector<std::string> names;
  const OdDbSymbolTablePtr table = OdDbSymbolTable::cast(tableId.openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = table->newIterator(); !it->done(); it->step()) {
    const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(it->getRecord());
    names.push_back(odTestPrintable(record->getName()));
  }
  return names;
}

// An id that opens to nothing, or to something that is not a table record, gives an empty string.
// A header variable left unset therefore shows up as a failed name comparison and not as a crash.
std::string recordName(const OdDbObjectId& id) {
  const OdDbSymbolTableRecordPtr record = OdDbSymbolTableRecord::cast(id.openObjectOrNull());
  return record.isNull() ? std::string() : odTestPrintable(record->getName());
}

// Read with PLINETYPE 0, so that the lists' 2D polylines stay as they were written.
OdDbDatabasePtr readBytesAsDrawing(FileIoEngineScope& scope, const Bytes& bytes) {
  // The setting is made on the scope's host and stays there after the read. A test that wants
  // lightweight polylines has to set it again before its next read.
  scope.host().setPLINETYPE(0);
  try {
    return scope.host().readDrawingStream(memoryStream(bytes).get());
  } catch (const OdError& error) {
    // The error is reported with its code and text and then thrown on, so the calling test stops
    // here and does not go on with a database that was not read.
    ADD_FAILURE() << "OdError " << int(error.code()) << " " << odTestPrintable(error.description());
    throw;
  }
}

// Calls startDbLoading directly on a stream that holds just the release string. The accepted cases
// succeed with those six bytes, so the release check must not depend on the rest of the header
// being present.
TEST(DwgR12Loader, ReleaseStringsAreChecked) {
  FileIoEngineScope scope;
  struct Case {
    const char* head;
    OdResult code;
    OdInt32 version;
  };
  // The cases fall into three outcomes: a release that is read, with its version number; an older
  // release that is recognised but refused as unsupported; and a string that is not this loader's
  // at all. The last group includes AC1012, a valid DWG release of a later format, and a stream
  // shorter than the release string.
  const Case cases[] = {{"AC1009", eOk, 16},
                        {"AC1001", eOk, 8},
                        {"AC2.10", eUnsupportedEarlyDwgFileVersion, 0},
                        {"AC1.40", eUnsupportedEarlyDwgFileVersion, 0},
                        {"AC1012", eBadDwgFile, 0},
                        {"XC1009", eBadDwgFile, 0},
                        {"A", eBadDwgFile, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.head);
    // The loader is made by its registered class name. The assertion below stops the test if the
    // class is not registered or does not cast to a filer controller.
    const OdDbFilerControllerPtr loader =
        OdDbFilerController::cast(odrxCreateObjectByClassName(OdString(u"OdDwgR12Loader")));
    ASSERT_FALSE(loader.isNull());
    const std::string head = c.head;
    loader->setStream(memoryStream(Bytes(head.begin(), head.end())));
    // Each case gets a database of its own, so the original file version checked below cannot be
    // left over from the case before.
    const OdDbDatabasePtr database = scope.host().createDatabase(false);
    EXPECT_EQ(errorCodeOf([&] { loader->startDbLoading(database); }), c.code);
    if (c.code == eOk) {
      EXPECT_EQ(loader->dwgVersion(), c.version);
      EXPECT_EQ(database->originalFileVersion(), c.version);
    }
  }
}

TEST(DwgR12Loader, TablesStandardRecordsAndHeaderIndicesAreRead) {
  FileIoEngineScope scope;
  R12File file;
  file.addRecord(3, 0, "0");
  file.addRecord(3, 0, "WALL");
  file.addRecord(2, 0, "DASHED");
  // Indices count the file's own records from 0. Layer 1 is WALL, and linetype 0 is DASHED,
  // although the loaded linetype table lists ByBlock and ByLayer ahead of it.
  file.setShort(kLayerIndexAt, 1);
  file.setShort(kLinetypeIndexAt, 0);
  file.setDouble(kTextSizeAt, 0.35);
  const OdDbDatabasePtr db = readBytesAsDrawing(scope, file.build());
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(db);
  EXPECT_EQ(recordNames(db->getLayerTableId()), (std::vector<std::string>{"0", "WALL"}));
  EXPECT_EQ(recordName(impl->m_header.m_CLAYER), "WALL");
  EXPECT_EQ(recordName(impl->m_header.m_CELTYPE), "DASHED");
  EXPECT_DOUBLE_EQ(impl->m_header.m_TEXTSIZE, 0.35);
  // The file holds no text style or dimension style record, so both Standard records, and the
  // header ids that point at them, come from the loader's completion of the tables.
  EXPECT_EQ(recordName(impl->m_header.m_TEXTSTYLE), "Standard");
  EXPECT_EQ(recordName(impl->m_header.m_DIMSTYLE), "Standard");
  // The order matters here: ByBlock and ByLayer come before the file's records, while Continuous,
  // which the file lacks, is added after them.
  EXPECT_EQ(recordNames(db->getLinetypeTableId()),
            (std::vector<std::string>{"ByBlock", "ByLayer", "DASHED", "Continuous"}));
  // No viewport or application record was written either, so *Active and ACAD show that the
  // missing standard records are supplied.
  EXPECT_EQ(recordNames(db->getViewportTableId()), (std::vector<std::string>{"*Active"}));
  EXPECT_EQ(recordNames(db->getRegAppTableId()), (std::vector<std::string>{"ACAD"}));
}

// --- test readers: real entities, their layer by index, a handle from the first 8 body bytes;
// the second header word tells paper space (bit 0) and attributes that follow (bit 1) ---

template <class Entity>
void makeEntity(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdSmartPtr<OdDbEntity>& result) {
  const OdSmartPtr<Entity> entity = Entity::createObject();
  // A body shorter than 8 bytes yields a default handle, so records written without a body can use
  // this reader and nothing is read past their end.
  const OdDbHandle handle = filer.bitsLeft() >= 64 ? filer.readDbHandle() : OdDbHandle();
  loader.addR12Object(entity, handle);
  OdDbObjectId layer;
  // 3 is the layer table's number, the same one addRecord takes. When the index gives no record,
  // the entity keeps the layer it already has.
  if (loader.getR12RecordId(3, loader.m_entityLayer, layer))
    entity->setLayerId(layer);
  // These two members tell the loader where the entity goes and whether a sub-list follows. Both
  // are assigned for each entity made here, so a value from the record before cannot carry over. A
  // second word of 2 on an INSERT announces attributes; a word of 1 on a LINE sends it to paper
  // space.
  loader.m_paperSpace = (loader.m_entityWord & 1) != 0;
  loader.m_attributesFollow = (loader.m_entityWord & 2) != 0;
  result = entity;
}

// Block begin and end are made but stay outside the database.
template <class Entity>
void makeLooseEntity(OdDwgR12FileLoader&, OdR12DwgFiler&, OdSmartPtr<OdDbEntity>& result) {
  result = Entity::createObject();
}

// The block record's own field: its offset in the blocks section.
void readBlockOffset(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer, OdDbSymbolTableRecord*) {
  // The mask drops the top six bits, which are not part of the offset. A stored 0x40000123 gives
  // 0x123, and the bytes 0, 0, 0, 0x40 give 0.
  loader.keepR12BlockOffset(static_cast<OdUInt32>(filer.readInt32()) & 0x03FFFFFFu);
}

// Maps the type numbers used in the lists to test readers, and table 1 to the block offset reader.
// It has to run before the file is read. Types 2 and 5 get no reader: one test places a type 2
// record where a jump must pass over it, another uses type 5 as the unknown type.
void installEntityReaders(ReaderScope& readers) {
  readers.entity(1, &makeEntity<OdDbLine>);
  readers.entity(12, &makeLooseEntity<OdDbBlockBegin>);
  readers.entity(13, &makeLooseEntity<OdDbBlockEnd>);
  readers.entity(14, &makeEntity<OdDbBlockReference>);
  readers.entity(15, &makeEntity<OdDbAttributeDefinition>);
  readers.entity(16, &makeEntity<OdDbAttribute>);
  readers.entity(17, &makeEntity<OdDbSequenceEnd>);
  readers.entity(19, &makeEntity<OdDb2dPolyline>);
  readers.entity(20, &makeEntity<OdDb2dVertex>);
  readers.record(1, &readBlockOffset);
}

// The entities of a block record: class names in list order.
std::vector<std::string> entityClasses(const OdDbObjectId& blockId) {
  // Vertices, attributes and sequence ends do not appear in this list, since they belong to their
  // polyline or block reference and not directly to the block.
  std::vector<std::string> classes;
  const OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(blockId.openObjectOrNull());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
    classes.push_back(odTestPrintable(it->objectId().openObjectOrNull()->getRxClass()->name()));
  return classes;
}

// Builds one entity list that mixes the cases, then checks what landed in model space, in paper
// space and in the sub-lists. The expected class names are in file order, so a record that is
// wrongly kept, dropped or misplaced changes one of the two lists.
TEST(DwgR12Loader, EntityListsFollowTheirRules) {
  FileIoEngineScope scope;
  ReaderScope readers;
  installEntityReaders(readers);
  R12File file;
  file.addRecord(3, 0, "0");
  file.addRecord(3, 0x80, "TEMP");
  file.addRecord(3, 0x80, "USED");
  Bytes& list = file.m_entities;
  // This LINE has handle 0x400 and layer index 2, which is USED. That reference is what saves the
  // layer from removal, while TEMP, flagged the same way, has no entity on it.
  append(list, file.entity(1, handleBytes(0x400), 2));
  // The POLYLINE opens a sub-list: the two vertices that follow go to it until the SEQEND of type
  // 17 closes it.
  append(list, file.entity(19));
  append(list, file.entity(20));
  append(list, file.entity(20));
  append(list, file.entity(17));
  // The last argument, 2, sets the bit for following attributes. It makes the loader take the next
  // ATTRIB into this INSERT; the same kind of record further down, without an INSERT before it, is
  // dropped.
  append(list, file.entity(14, {}, 0, 2));
  append(list, file.entity(16));
  append(list, file.entity(17));
  // Bit 0x80 in the type marks a deleted record. It is passed over, which is why model space ends
  // up with a single AcDbLine.
  append(list, file.entity(1 | 0x80));
  append(list, file.entity(15));
  append(list, file.entity(1, {}, 0, 1));
  append(list, file.entity(15, {}, 0, 1));
  // Stray records outside an INSERT or POLYLINE go nowhere.
  append(list, file.entity(16));
  append(list, file.entity(20));
  // A 0xFF byte in the place of a type ends the list, so the LINE after it must not appear in
  // model space.
  list.push_back(0xFF);
  append(list, file.entity(1));
  const OdDbDatabasePtr db = readBytesAsDrawing(scope, file.build());

  EXPECT_EQ(entityClasses(db->getModelSpaceId()),
            (std::vector<std::string>{"AcDbLine", "AcDb2dPolyline", "AcDbBlockReference",
                                      "AcDbAttributeDefinition"}));
  EXPECT_EQ(entityClasses(db->getPaperSpaceId()),
            (std::vector<std::string>{"AcDbLine", "AcDbAttributeDefinition"}));
  // The line keeps the handle of its record and its layer.
  const OdDbEntityPtr line =
      OdDbEntity::cast(db->getObjectIdByHandle(OdDbHandle(0x400)).openObjectOrNull());
  ASSERT_FALSE(line.isNull());
  EXPECT_EQ(recordName(line->layerId()), "USED");
  // The unused layer flagged 0x80 is gone; the used one stays without the flag.
  EXPECT_EQ(recordNames(db->getLayerTableId()), (std::vector<std::string>{"0", "USED"}));
  EXPECT_EQ(OdDbSymbolTableRecordImpl::getImpl(
                OdDbSymbolTableRecord::cast(line->layerId().openObjectOrNull()))
                    ->getFlags() &
                0x80,
            0);
  // The sub-lists: two vertices closed by their SEQEND, one attribute.
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(db->getModelSpaceId().openObjectOrNull());
  // Walks by position and relies on the order checked above: one step passes the LINE and reaches
  // the polyline, the next reaches the block reference.
  OdDbObjectIteratorPtr it = modelSpace->newIterator();
  it->step();
  const OdDb2dPolylinePtr polyline = OdDb2dPolyline::cast(it->objectId().openObjectOrNull());
  ASSERT_FALSE(polyline.isNull());
  int vertices = 0;
  for (OdDbObjectIteratorPtr v = polyline->vertexIterator(); !v->done(); v->step())
    ++vertices;
  EXPECT_EQ(vertices, 2);
  it->step();
  const OdDbBlockReferencePtr insert = OdDbBlockReference::cast(it->objectId().openObjectOrNull());
  ASSERT_FALSE(insert.isNull());
  int attributes = 0;
  for (OdDbObjectIteratorPtr a = insert->attributeIterator(); !a->done(); a->step())
    ++attributes;
  EXPECT_EQ(attributes, 1);
  // Model space is flagged by its attribute definition; paper space, a layout block, is not.
  EXPECT_TRUE(modelSpace->hasAttributeDefinitions());
  EXPECT_FALSE(OdDbBlockTableRecord::cast(db->getPaperSpaceId().openObjectOrNull())
                   ->hasAttributeDefinitions());
}

// A VIEWPORT names the viewport entity header record it belongs to.
void makeViewport(OdDwgR12FileLoader& loader, OdR12DwgFiler& filer,
                  OdSmartPtr<OdDbEntity>& result) {
  // The shared reader does the common work first: it creates and adds the entity and sets its
  // layer and space. The header name is then left in the loader, which uses it to find the record
  // to tie the viewport to.
  makeEntity<OdDbViewport>(loader, filer, result);
  loader.m_viewportHeaderName = u"1";
}

TEST(DwgR12Loader, AViewportIsTiedToItsHeaderRecord) {
  FileIoEngineScope scope;
  ReaderScope readers;
  installEntityReaders(readers);
  readers.entity(24, &makeViewport);
  R12File file;
  file.addRecord(3, 0, "0");
  // The table names its second record "1".
  file.addRecord(10, 0, "A");
  // The names written here are not the ones looked up. The second record is found under "1", its
  // index counted from 0, and that is the name makeViewport hands over.
  file.addRecord(10, 0, "B");
  // The second word of 1 puts the viewport into paper space, where the test then expects it as the
  // first entity.
  append(file.m_entities, file.entity(24, {}, 0, 1));
  const OdDbDatabasePtr db = readBytesAsDrawing(scope, file.build());
  const OdDbSymbolTablePtr vxTable =
      OdDbSymbolTable::cast(OdDbDatabaseImpl::getImpl(db)->m_vxTableId.openObjectOrNull());
  const OdDbVXTableRecordPtr header =
      OdDbVXTableRecord::cast(vxTable->getAt(OdString(u"1"), OdDb::kForRead));
  ASSERT_FALSE(header.isNull());
  const OdDbBlockTableRecordPtr paperSpace =
      OdDbBlockTableRecord::cast(db->getPaperSpaceId().openObjectOrNull());
  const OdDbObjectIteratorPtr it = paperSpace->newIterator();
  ASSERT_FALSE(it->done());
  EXPECT_EQ(header->viewportId(), it->objectId());
}

// The polyline has no SEQEND, so the 0xFF is met while its sub-list is still open. That must end
// the outer list too: the polyline is kept, the LINE behind it is not read, and the load reports
// no error.
TEST(DwgR12Loader, AnOpenSubListEndsItsWholeList) {
  FileIoEngineScope scope;
  ReaderScope readers;
  installEntityReaders(readers);
  R12File file;
  append(file.m_entities, file.entity(19));
  append(file.m_entities, file.entity(20));
  file.m_entities.push_back(0xFF);
  append(file.m_entities, file.entity(1));
  const OdDbDatabasePtr db = readBytesAsDrawing(scope, file.build());
  EXPECT_EQ(entityClasses(db->getModelSpaceId()), (std::vector<std::string>{"AcDb2dPolyline"}));
  // Under PLINETYPE 2 (the host's default) the same polyline loads as a lightweight one.
  scope.host().setPLINETYPE(2);
  // The same file is built and read a second time with the readers still installed, so the host
  // setting is the one thing that differs between the two results.
  const OdDbDatabasePtr converted =
      scope.host().readDrawingStream(memoryStream(file.build()).get());
  EXPECT_EQ(entityClasses(converted->getModelSpaceId()),
            (std::vector<std::string>{"AcDbPolyline"}));
}

TEST(DwgR12Loader, BlockListsEndAtEndblkOrAtTheirRangeAndFollowJumps) {
  FileIoEngineScope scope;
  ReaderScope readers;
  installEntityReaders(readers);
  R12File file;
  // The last four bytes hold a block offset of 0 for now. The real offsets are known once the file
  // is built and are patched into the records afterwards.
  file.addRecord(1, 0, "FIRST", {0, 0, 0, 0x40});
  file.addRecord(1, 0, "SECOND", {0, 0, 0, 0x40});
  // FIRST: a LINE, then a jump with bit 31 to a LINE further on, then its ENDBLK; SECOND ends at
  // the end of the blocks section without an ENDBLK.
  Bytes first;
  append(first, file.entity(12));
  append(first, file.entity(1));
  // The positions of the jump and its target are noted relative to the start of this block,
  // because the block's place in the section is not known yet.
  const std::size_t jumpAt = first.size();
  append(first, R12File::jump(0));
  // This record lies between the jump and its target and has no reader. If the jump were not
  // followed, the load would run into it and FIRST would not come out as two lines.
  append(first, file.entity(2));
  const std::size_t targetAt = first.size();
  append(first, file.entity(1));
  append(first, file.entity(13));
  Bytes second;
  append(second, file.entity(12));
  append(second, file.entity(1));
  append(second, file.entity(1));
  file.m_blocks = {first, second};
  // The extra section does not follow the blocks: the jump keeps the blocks' end.
  file.setLong(0x24, 0x6CF);
  file.setLong(0x28, 0x80000001u);
  Bytes bytes = file.build();
  // The block offsets in the records, the jump's target relative to the blocks start.
  for (int i = 0; i < 2; ++i) {
    // Adds a high bit to the offset, as the records carry it; readBlockOffset masks it off again.
    putLong(bytes, file.m_tableAt[1] + i * kRecordSize[1] + 35,
            OdUInt32(file.m_blockOffsets[i]) | 0x40000000u);
    // Each table record carries its own CRC, so it has to be recomputed after the offset has been
    // patched in.
    R12File::fixRecordCrc(bytes, file.m_tableAt[1] + i * kRecordSize[1], 1, kRecordSize[1]);
  }
  // The target sits 4 bytes into the jump record. With bit 31 set it counts from the start of the
  // blocks section, so it is the offset of FIRST plus the target's place inside it. The self-jump
  // in the damage test below, without that bit, stores a position in the whole file.
  putLong(bytes, file.m_blocksStart + jumpAt + 4,
          OdUInt32(file.m_blockOffsets[0] + targetAt) | 0x80000000u);
  R12File::fixHeaderCrc(bytes);
  const OdDbDatabasePtr db = readBytesAsDrawing(scope, bytes);
  const OdDbSymbolTablePtr blocks = OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrNull());
  // The LINE before the jump and the one at its target make two, and the ENDBLK stops the list
  // there. Reading on would add the lines of SECOND.
  EXPECT_EQ(entityClasses(blocks->getAt(OdString(u"FIRST"))),
            (std::vector<std::string>{"AcDbLine", "AcDbLine"}));
  EXPECT_EQ(entityClasses(blocks->getAt(OdString(u"SECOND"))),
            (std::vector<std::string>{"AcDbLine", "AcDbLine"}));
}

// Damaged structures: each case changes a clean file and names the error a plain load meets. A
// CRC that fails is that error; any other ends the read with "needs recovery", which names it.
TEST(DwgR12Loader, DamagedFilesEndInTheirErrors) {
  FileIoEngineScope scope;
  ReaderScope readers;
  installEntityReaders(readers);
  struct Case {
    const char* what;
    std::function<void(R12File&)> prepare;
    std::function<void(R12File&, Bytes&)> damage;
    OdResult code;
  };
  // Turns a list of records into a prepare step that appends them to the entities section. The
  // records are captured by value, so the step can run long after the list passed in is gone.
  const auto entities = [](std::vector<Bytes> records) {
    return [records](R12File& file) {
      for (const Bytes& record : records)
        append(file.m_entities, record);
    };
  };
  // Serves to encode records for the cases and is never built itself. One case captures it by
  // reference, so it has to be declared before the table and outlive the loop.
  const R12File plain;
  const Case cases[] = {
      {"header byte changed", nullptr, [](R12File&, Bytes& b) { b[0x100] ^= 1; }, eCRCDoesNotMatch},
      {"unknown entity type", entities({plain.entity(1), plain.entity(5)}), nullptr,
       eIllegalEntityType},
      {"record shorter than its head", entities({plain.entity(1)}),
       [](R12File& f, Bytes& b) { putShort(b, f.m_entitiesStart + 2, 3); }, eInvalidInput},
      {"deleted record with a wrong CRC", entities({plain.entity(1 | 0x80, handleBytes(1))}),
       [](R12File& f, Bytes& b) { b[f.m_entitiesStart + 10] ^= 1; }, eCRCDoesNotMatch},
      {"jump onto itself", entities({plain.entity(1), R12File::jump(0)}),
       [&plain](R12File& f, Bytes& b) {
         // The jump follows one LINE, so its position is the section start plus that record's
         // length. Writing this same position as the target makes a loop that the loader must
         // detect.
         const std::size_t jumpAt = f.m_entitiesStart + plain.entity(1).size();
         putLong(b, jumpAt + 4, OdUInt32(jumpAt));
       },
       eBadDwgFile},
      {"record size below the record head",
       [](R12File& f) {
         f.addRecord(3, 0, "0");
         f.setRecordSize(3, 10);
       },
       nullptr, eBadDwgFile},
      {"records beyond the file", [](R12File& f) { f.addRecord(3, 0, "0"); },
       [](R12File&, Bytes& b) { putLong(b, kDescriptorAt[3] + 2, 0x7FFFFFFF); }, eBadDwgFile},
      {"negative layer index", entities({plain.entity(1, {}, -1)}), nullptr, eInvalidIndex},
      {"extended data beyond its record",
       entities({plain.entity(1, {0x02, 0xC8, 0x00, 1, 2, 3}, 0, 0, 0x40)}), nullptr,
       eInvalidInput},
      {"layer index beyond the layers read",
       [&](R12File& f) {
         // One layer is read, so 0 is the sole valid index and 7 lies beyond the table.
         f.addRecord(3, 0, "0");
         append(f.m_entities, f.entity(1, {}, 7));
       },
       nullptr, eInvalidIndex},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    R12File file;
    // Either step may be absent: prepare changes the description before the bytes are made, damage
    // changes the finished bytes.
    if (c.prepare)
      c.prepare(file);
    Bytes bytes = file.build();
    if (c.damage) {
      c.damage(file, bytes);
      // Damage done after the build would otherwise be reported as a header CRC failure before the
      // intended error is met. The case that tests the header CRC itself has to keep the wrong
      // value.
      if (std::string(c.what) != "header byte changed")
        R12File::fixHeaderCrc(bytes);
    }
    try {
      // The host is called directly because readBytesAsDrawing would record the expected error as
      // a test failure.
      scope.host().readDrawingStream(memoryStream(bytes).get());
      ADD_FAILURE() << "read";
    } catch (const OdError& error) {
      // For errors other than a CRC failure the thrown code is the general recovery one. The
      // specific cause is visible just in the description, so its text is searched for there.
      const std::string met = OdError(c.code).description().ansiChars();
      EXPECT_EQ(error.code(), c.code == eCRCDoesNotMatch ? c.code : eDwgFileNeedsRecovery);
      EXPECT_NE(std::string(error.description().ansiChars()).find(met), std::string::npos)
          << error.description().ansiChars();
    }
  }
}

TEST(DwgR12Loader, TheHeaderCrcIsCheckedOnlyForLevel205) {
  FileIoEngineScope scope;
  R12File file;
  // At level 204 the changed header byte must go unnoticed. The same change to a file with the
  // default level ends in a CRC error in the test above.
  file.m_level = 204;
  file.setShort(kVisRetainAt, 0);
  Bytes bytes = file.build();
  bytes[0x100] ^= 1;
  const OdDbDatabasePtr db = readBytesAsDrawing(scope, bytes);
  // VISRETAIN is read only from level 205: it keeps its default.
  EXPECT_EQ(OdDbDatabaseImpl::getImpl(db)->m_header.m_VISRETAIN, 1);
}

TEST(DwgR12Loader, CurrentLinetypeIndices) {
  FileIoEngineScope scope;
  struct Case {
    int version;
    OdUInt16 index;
    const char* expected;
    OdResult code;
  };
  // Version 16 uses 32766 for ByBlock and 32767 for ByLayer. Version 13 also takes 255 and 256 for
  // them. In version 16, 255 is an ordinary index, and with one linetype in the file it is out of
  // range.
  const Case cases[] = {{16, 0, "DASHED", eOk},
                        {16, 32766, "ByBlock", eOk},
                        {16, 32767, "ByLayer", eOk},
                        {13, 255, "ByBlock", eOk},
                        {13, 256, "ByLayer", eOk},
                        {13, 32766, "ByBlock", eOk},
                        {16, 255, "", eDwgFileNeedsRecovery}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.version) + " " + std::to_string(c.index));
    R12File file(c.version);
    file.addRecord(2, 0, "DASHED");
    file.setShort(kLinetypeIndexAt, c.index);
    // Declared outside the lambda so that the header can be inspected after a read that succeeded;
    // for the failing case it is not touched.
    OdDbDatabasePtr db;
    EXPECT_EQ(
        errorCodeOf([&] { db = scope.host().readDrawingStream(memoryStream(file.build()).get()); }),
        c.code);
    if (c.code == eOk)
      EXPECT_EQ(recordName(OdDbDatabaseImpl::getImpl(db)->m_header.m_CELTYPE), c.expected);
  }
}

TEST(DwgR12Loader, RecordNamesAreFixedUp) {
  FileIoEngineScope scope;
  OdStaticRxObject<R12WarningHost> host;
  R12File file;
  // Counts the layers as they are added, so the flag 0x80 goes to the one at index 3, the first
  // KEEP. The linetype bytes 0xFF, 0x7F are 32767 in little-endian order.
  int layer = 0;
  // Colour 7, linetype ByLayer.
  for (const char* name : {"0", "WALL", "DOOR", "KEEP", "GLASS", "WALL", "KEEP"})
    file.addRecord(3, layer++ == 3 ? 0x80 : 0, name, {7, 0, 0xFF, 0x7F});
  // The layer flagged 0x80 stays only because it is current.
  file.setShort(kLayerIndexAt, 3);
  // Empty text style names are replaced by $TEMP_REC and the record's index, so the first and
  // third styles become 0 and 2 and ROMANS between them keeps its name.
  file.addRecord(4, 0, "");
  file.addRecord(4, 0, "ROMANS");
  file.addRecord(4, 0, "");
  file.addRecord(1, 0, "", {0, 0, 0, 0x40});
  file.addRecord(1, 0, "", {0, 0, 0, 0x40});
  // Two viewport records with one name are legitimate, since a split screen uses several. Both
  // keep the name, and no warning is raised for them.
  file.addRecord(7, 0, "*ACTIVE");
  file.addRecord(7, 0, "*ACTIVE");
  const OdDbDatabasePtr db = host.readDrawingStream(memoryStream(file.build()).get());
  // The later WALL is renamed and reported; the earlier KEEP, flagged 0x80, takes the new name
  // without a report.
  EXPECT_EQ(recordNames(db->getLayerTableId()),
            (std::vector<std::string>{"0", "WALL", "DOOR", "KEEP_6", "GLASS", "WALL_5", "KEEP"}));
  // The suffix is the index of the later record of the pair. WALL at 5 clashes with the one at 1
  // and becomes WALL_5; KEEP at 6 clashes with the flagged one at 3, which becomes KEEP_6 while
  // the later keeps its name. The single message is the one for WALL.
  ASSERT_EQ(host.m_texts.size(), 1u);
  EXPECT_NE(host.m_texts[0].find(": Duplicate record name \"WALL\" - Repaired"), std::string::npos)
      << host.m_texts[0];
  EXPECT_EQ(recordNames(db->getTextStyleTableId()),
            (std::vector<std::string>{"$TEMP_REC0", "ROMANS", "$TEMP_REC2", "Standard"}));
  const std::vector<std::string> blocks = recordNames(db->getBlockTableId());
  ASSERT_EQ(blocks.size(), 4u);
  // The first two blocks are not from the file's records, so the loop starts at index 2. Searching
  // backwards from position 0 tests for a prefix: the names must begin with *U, whatever follows.
  for (int i = 2; i < 4; ++i) {
    EXPECT_EQ(blocks[i].rfind("*U", 0), 0u) << blocks[i];
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrNull());
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(table->getAt(OdString(blocks[i].c_str())).openObjectOrNull());
    ASSERT_FALSE(block.isNull());
    EXPECT_TRUE(block->isAnonymous());
  }
  EXPECT_EQ(recordNames(db->getViewportTableId()),
            (std::vector<std::string>{"*ACTIVE", "*ACTIVE"}));
}

// With no viewport record in the file, the active viewport has to take its centre, height and icon
// setting from the header variables.
TEST(DwgR12Loader, TheActiveViewportIsMadeFromTheHeaderWhenMissing) {
  FileIoEngineScope scope;
  R12File file;
  file.setDouble(kViewCenterAt, 4.0);
  file.setDouble(kViewCenterAt + 8, 3.0);
  file.setDouble(kViewSizeAt, 12.5);
  file.setShort(kIconModeAt, 1);
  const OdDbDatabasePtr db = readBytesAsDrawing(scope, file.build());
  const OdDbViewportTablePtr viewports =
      OdDbViewportTable::cast(db->getViewportTableId().openObjectOrNull());
  const OdDbViewportTableRecordPtr active =
      OdDbViewportTableRecord::cast(viewports->getActiveViewportId().openObjectOrNull());
  ASSERT_FALSE(active.isNull());
  EXPECT_EQ(active->centerPoint(), OdGePoint2d(4.0, 3.0));
  EXPECT_DOUBLE_EQ(active->height(), 12.5);
  // The header's word there is the UCS icon setting, not clipping.
  EXPECT_TRUE(active->iconEnabled());
  // A header value of 1 turns the icon on without placing it at the origin, so the two settings
  // are checked apart.
  EXPECT_FALSE(active->iconAtOrigin());
  EXPECT_FALSE(active->frontClipEnabled());
  EXPECT_FALSE(active->backClipEnabled());
}

} // namespace
