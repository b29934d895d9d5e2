/*
 * Tests indexes and filters: the date logic of the base index, class registration, attaching
 * filters to a block reference, walking a layer index through a layer filter, and stored spatial
 * indexes that discard themselves. IndexFixture supplies the database and the helpers for filling
 * a layer index; SpatialIndexFixture adds a dictionary that owns a spatial index. An index has to
 * be dated no earlier than the drawing before it gives an iterator, so the layer tests start from
 * upToDateIndex. Filing tests write into a test filer, rewind it and read into an object.
 */
#include "database/services/tests/DatabaseTestSupport.h"

#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/planar/OdDbFilter.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/services/index/OdDbFilterAttach.h"
#include "database/services/index/OdDbIdBuffer.h"
#include "database/services/index/OdDbLayerIndex.h"
#include "database/services/index/OdDbPlaceHolder.h"
#include "database/services/index/OdDbSpatialIndex.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

namespace {

using namespace dbobject_test;

struct IndexFixture {
  IndexFixture() : database(scope.host().createDatabase(true)) {}

  // Returns its argument, so that an object can be created, added and kept in one expression.
  template <class T>
  OdSmartPtr<T> add(const OdSmartPtr<T>& object) const {
    database->addObject(object.get());
    return object;
  }
  // An index dated like the drawing's last update.
  OdDbLayerIndexPtr upToDateIndex() const {
    const OdDbLayerIndexPtr index = add(OdDbLayerIndex::createObject());
    // Without this date newIterator would take the index for outdated and return null.
    index->setLastUpdatedAt(database->getTDUPDATE());
    return index;
  }
  // A buffer of `count` new objects, entered in the index under the name.
  std::vector<OdDbObjectId> addLayer(OdDbLayerIndex* index, const OdChar* name, int count) const {
    std::vector<OdDbObjectId> ids;
    const OdDbIdBufferPtr buffer = add(OdDbIdBuffer::createObject());
    for (int i = 0; i < count; ++i) {
      // Placeholders serve as the entities of the layer, since the index deals in ids only.
      ids.push_back(database->addObject(OdDbPlaceHolder::createObject()));
      buffer->addId(ids.back());
    }
    // The entry holds the buffer's id and the number of ids in it. The buffer is already filled at
    // this point, so the two agree.
    index->addEntry(OdString(name), buffer->objectId(), count);
    const OdDbLayerTableRecordPtr layer = OdDbLayerTableRecord::createObject();
    layer->setName(OdString(name));
    // The layer must also exist in the drawing, because a filter that names a layer the drawing
    // lacks gets no iterator at all. It is added only when the table does not have the name yet.
    if (!OdDbSymbolTable::cast(database->getLayerTableId().openObjectOrThrow().get())
             ->has(OdString(name)))
      oddbSymbolTableAdd(database->getLayerTableId(), layer.get());
    return ids;
  }
  static std::vector<OdDbObjectId> walk(OdDbFilteredBlockIterator* it) {
    std::vector<OdDbObjectId> ids;
    // A null id marks the end. The return value of next is not needed here, and an iterator
    // without any ids ends the loop before its first pass.
    for (it->start(); !it->id().isNull(); it->next())
      ids.push_back(it->id());
    return ids;
  }

  DatabaseEngineScope scope;
  OdDbDatabasePtr database;
};

// The filter is not put into a database; tests that need it there pass it through add.
OdDbLayerFilterPtr filterOf(std::initializer_list<const OdChar*> names) {
  const OdDbLayerFilterPtr filter = OdDbLayerFilter::createObject();
  for (const OdChar* name : names)
    filter->add(OdString(name));
  return filter;
}

// Index and filter bases

TEST(IndexFilterBase, IndexDateFilingAndUpToDate) {
  IndexFixture f;
  const OdDbIndexPtr index = f.add(OdDbIndex::createObject());
  OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  // The base part is filed first because readDwgFields of the index reads it before the date.
  index->OdDbObject::writeDwgFields(dwg);
  dwg->writeInt32(2460000);
  // More than a day has, which is 86400000 milliseconds. The read must limit it to the last one,
  // 86399999, and leave the day number alone.
  dwg->writeInt32(90000000);
  dwg->rewind();
  ASSERT_EQ(index->readDwgFields(dwg), eOk);
  EXPECT_EQ(index->lastUpdatedAt().julianDay(), 2460000u);
  EXPECT_EQ(index->lastUpdatedAt().msecsPastMidnight(), 86399999u);

  // DXF: a negative date is ignored.
  for (const double value : {2460001.5, -1.0}) {
    OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
    dxf->writeSubclassMarker(u"AcDbIndex");
    dxf->writeDouble(40, value);
    dxf->rewind();
    ASSERT_EQ(index->OdDbIndex::readDxfFields(dxf), eOk);
    EXPECT_EQ(index->lastUpdatedAt().julianDay(), 2460001u);
    EXPECT_EQ(index->lastUpdatedAt().msecsPastMidnight(), 43200000u);
  }

  // An index with the same date as the drawing counts as up to date; one millisecond less does
  // not.
  const OdJulianDateTime updated = f.database->localUpdateTime();
  index->setLastUpdatedAt(updated);
  EXPECT_TRUE(index->isUpToDate());
  OdJulianDateTime earlier = updated;
  // Exactly at midnight there is no millisecond to take away, so the step goes to the last one of
  // the day before.
  if (updated.msecsPastMidnight() > 0)
    earlier.setJulianDate(updated.julianDay(), updated.msecsPastMidnight() - 1);
  else
    earlier.setJulianDate(updated.julianDay() - 1, 86399999);
  index->setLastUpdatedAt(earlier);
  EXPECT_FALSE(index->isUpToDate());
  EXPECT_FALSE(OdDbIndex::createObject()->isUpToDate()); // in no database
  // The base class has no iteration of its own and refuses the call, whatever the filter.
  EXPECT_EQ(odTestCodeOf([&] { index->newIterator(nullptr); }), eNotApplicable);
}

TEST(IndexFilterBase, ClassesAreRegistered) {
  IndexFixture f;
  struct Row {
    const OdChar* name;
    const OdChar* dxfName;
    const OdChar* appName;
    OdUInt32 proxyFlags;
    OdUInt32 customFlags;
    bool creatable;
  };
  // The three classes that cannot be created also have empty DXF and application names: the filter
  // base and the two iterator bases.
  const Row rows[] = {
      {u"AcDbIndex", u"INDEX", u"AutoCAD 2000", 0, 0x80, true},
      {u"AcDbFilter", u"", u"", 0, 0, false},
      {u"AcDbSpatialFilter", u"SPATIAL_FILTER", u"ObjectDBX Classes", 0, 0x80, true},
      {u"AcDbLayerFilter", u"LAYER_FILTER", u"ObjectDBX Classes", 0x8000, 0x80, true},
      {u"AcDbLayerIndex", u"LAYER_INDEX", u"ObjectDBX Classes", 0x8000, 0x80, true},
      {u"OdDbBlockIterator", u"", u"", 0, 0, false},
      {u"OdDbFilteredBlockIterator", u"", u"", 0, 0, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(narrow(OdString(row.name)));
    const OdSmartPtr<OdRxClass> descriptor =
        OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(row.name)).get());
    ASSERT_FALSE(descriptor.isNull());
    EXPECT_EQ(descriptor->dxfClassName(), OdString(row.dxfName));
    EXPECT_EQ(descriptor->applicationName(), OdString(row.appName));
    EXPECT_EQ(descriptor->proxyFlags(), row.proxyFlags);
    EXPECT_EQ(descriptor->customFlags(), row.customFlags);
    // Compared with the negated flag: a class that is not creatable must give a null instance.
    EXPECT_EQ(descriptor->createInstance().isNull(), !row.creatable);
  }
}

TEST(IndexFilterBase, AttachedFiltersAreKeptUnderAcadFilter) {
  IndexFixture f;
  const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  // The reference goes into model space before any filter is attached, so it belongs to the
  // database when its extension dictionary is needed.
  OdDbBlockTableRecord::cast(f.database->getModelSpaceId().openObjectOrThrow(OdDb::kForWrite))
      ->appendEntity(reference.get());
  oddbAttachFilter(reference.get(), filterOf({u"0"}).get());
  oddbAttachFilter(reference.get(), filterOf({u"0"}).get());
  const OdDbSpatialFilterPtr first = OdDbSpatialFilter::createObject();
  oddbAttachFilter(reference.get(), first.get());
  const OdDbSpatialFilterPtr second = OdDbSpatialFilter::createObject();
  oddbAttachFilter(reference.get(), second.get());

  const OdDbDictionaryPtr extension =
      OdDbDictionary::cast(reference->extensionDictionary().openObjectOrThrow());
  const OdDbDictionaryPtr filters =
      OdDbDictionary::cast(extension->getEntryId(u"ACAD_FILTER").openObjectOrThrow());
  ASSERT_FALSE(filters.isNull());
  EXPECT_TRUE(filters->isTreatElementsAsHard());
  // Four filters were attached and three entries remain: both layer filters, and one spatial
  // filter. The second spatial filter has taken the "SPATIAL" entry from the first.
  EXPECT_EQ(filters->numEntries(), 3u);
  EXPECT_EQ(filters->getEntryId(u"SPATIAL"), second->objectId());
}

// Layer index and layer filter

TEST(LayerIndex, FilterWalksTheBuffersOfItsLayersIgnoringCase) {
  IndexFixture f;
  const OdDbLayerIndexPtr index = f.upToDateIndex();
  // Index and filter spell the layer names in different cases on purpose, as in "walls" here and
  // "WALLS" in the rows below.
  const std::vector<OdDbObjectId> walls = f.addLayer(index, u"walls", 2);
  f.addLayer(index, u"EMPTY", 0);
  const std::vector<OdDbObjectId> doors = f.addLayer(index, u"DOORS", 1);
  f.addLayer(index, u"other", 3);
  struct Row {
    const char* name;
    OdDbLayerFilterPtr filter;
    std::vector<OdDbObjectId> expected;
  };
  // A layer of the drawing without an entry in the index.
  const OdDbLayerTableRecordPtr unindexed = OdDbLayerTableRecord::createObject();
  unindexed->setName(OdString(u"Unindexed"));
  oddbSymbolTableAdd(f.database->getLayerTableId(), unindexed.get());
  const Row rows[] = {
      {"WALLS, doors", filterOf({u"WALLS", u"doors"}), {walls[0], walls[1], doors[0]}},
      {"empty buffers passed over", filterOf({u"empty", u"Doors", u"EMPTY"}), {doors[0]}},
      {"no layers", filterOf({}), {}},
      {"a layer without an entry passed over", filterOf({u"unindexed", u"doors"}), {doors[0]}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbFilteredBlockIteratorPtr it = index->newIterator(f.add(row.filter).get());
    // A filter without layers gives an iterator too, one that is done from the start. Null is kept
    // for the cases at the end of this test.
    ASSERT_FALSE(it.isNull());
    EXPECT_EQ(IndexFixture::walk(it.get()), row.expected);
    // The walk has reached the end, and a further step must neither fail nor start over.
    EXPECT_TRUE(it->next().isNull()); // done stays done
    EXPECT_TRUE(it->id().isNull());
  }
  const OdDbFilteredBlockIteratorPtr it = index->newIterator(filterOf({u"walls", u"doors"}).get());
  EXPECT_TRUE(it->seek(doors[0]));
  EXPECT_EQ(it->id(), doors[0]);
  // A failed seek leaves the iterator without a current id, although it stood on a valid one
  // before.
  EXPECT_FALSE(it->seek(OdDbObjectId()));
  EXPECT_TRUE(it->id().isNull());

  // A layer the drawing lacks, and an index older than the drawing, give no iterator.
  EXPECT_TRUE(index->newIterator(filterOf({u"missing"}).get()).isNull());
  OdJulianDateTime stale;
  // Day 1 lies far before the date of any drawing, so the index counts as outdated.
  stale.setJulianDate(1, 0);
  index->setLastUpdatedAt(stale);
  EXPECT_TRUE(index->newIterator(filterOf({u"walls"}).get()).isNull());
  // The index still has the old date here, yet the call raises an error and does not return null:
  // the kind of filter is checked before the date.
  EXPECT_EQ(odTestCodeOf([&] { index->newIterator(OdDbSpatialFilter::createObject().get()); }),
            eNotThatKindOfClass);
}

TEST(LayerIndex, FilingByFilerType) {
  IndexFixture f;
  const OdDbLayerIndexPtr index = f.upToDateIndex();
  f.addLayer(index, u"walls", 2);
  struct Row {
    OdDb::FilerType type;
    int entries;
  };
  // Each type is used for writing and reading alike. The one entry comes through with a file or id
  // filer, while the copy and undo filers leave the new index without entries.
  for (const Row row : {Row{OdDb::kFileFiler, 1}, Row{OdDb::kIdFiler, 1}, Row{OdDb::kCopyFiler, 0},
                        Row{OdDb::kUndoFiler, 0}}) {
    SCOPED_TRACE(static_cast<int>(row.type));
    OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(row.type, OdDb::kAC1027, f.database);
    index->writeDwgFields(dwg);
    dwg->rewind();
    const OdDbLayerIndexPtr copy = f.add(OdDbLayerIndex::createObject());
    ASSERT_EQ(copy->readDwgFields(dwg), eOk);
    EXPECT_EQ(copy->entryCount(), row.entries);
  }

  // DXF: 90 appends an entry of the name and id held at that moment.
  OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
  dxf->writeSubclassMarker(u"AcDbLayerIndex");
  dxf->writeString(8, u"A");
  // Any valid id will do, since reading only stores it and does not open the buffer it should lead
  // to.
  dxf->writeObjectId(360, index->objectId());
  dxf->writeInt32(90, 3);
  // The second 90 has no new 8 or 360 before it, so it adds another entry with the same name and
  // id. That is why two entries are expected below.
  dxf->writeInt32(90, 5);
  dxf->rewind();
  const OdDbLayerIndexPtr fromDxf = f.add(OdDbLayerIndex::createObject());
  ASSERT_EQ(fromDxf->OdDbLayerIndex::readDxfFields(dxf), eOk);
  EXPECT_EQ(fromDxf->entryCount(), 2);

  // The layer filter's names travel in both forms.
  const OdDbLayerFilterPtr filter = f.add(filterOf({u"walls", u"doors"}));
  OdTestDwgFilerPtr filterDwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  filter->writeDwgFields(filterDwg);
  filterDwg->rewind();
  const OdDbLayerFilterPtr filterCopy = f.add(OdDbLayerFilter::createObject());
  ASSERT_EQ(filterCopy->readDwgFields(filterDwg), eOk);
  EXPECT_EQ(filterCopy->layerCount(), 2);
  // The last of the two names, which shows that the order is kept as well. Index 2 is then the
  // first one out of range.
  EXPECT_EQ(filterCopy->layerAt(1), OdString(u"doors"));
  EXPECT_EQ(odTestCodeOf([&] { filterCopy->layerAt(2); }), eInvalidIndex);
  OdTestDxfFilerPtr filterDxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  filter->writeDxfFields(filterDxf);
  filterDxf->rewind();
  const OdDbLayerFilterPtr fromFilterDxf = f.add(OdDbLayerFilter::createObject());
  ASSERT_EQ(fromFilterDxf->readDxfFields(filterDxf), eOk);
  EXPECT_EQ(fromFilterDxf->layerCount(), 2);
}

// Stored spatial indexes

struct SpatialIndexFixture : IndexFixture {
  // A new index stored under "SI" in a dictionary of the named objects, open for write.
  OdDbSpatialIndexPtr storedIndex() {
    // All pointers opened here except the returned one are released on return, so the read under
    // test can open the dictionary for write when it removes the entry.
    const OdDbDictionaryPtr named = OdDbDictionary::cast(
        database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite));
    const OdDbDictionaryPtr dictionary = OdDbDictionary::createObject();
    // The dictionary enters the database before it takes the index, so it has an id to hand on.
    named->setEntry(u"INDEXES", dictionary.get());
    const OdDbSpatialIndexPtr index = OdDbSpatialIndex::createObject();
    dictionary->setEntry(u"SI", index.get());
    // Kept as an id and not as an open pointer. Each call makes a new dictionary and moves this id
    // to it, so stillStored speaks of the latest index only.
    dictionaryId = dictionary->objectId();
    return index;
  }
  bool stillStored() const {
    return !OdDbDictionary::cast(dictionaryId.openObjectOrThrow())->getEntryId(u"SI").isNull();
  }
  OdDbObjectId dictionaryId;
};

TEST(SpatialIndexObject, ReadFromADxfFileItDiscardsItself) {
  SpatialIndexFixture f;
  struct Row {
    const char* name;
    // The levels add up: level 2 also writes what level 1 does.
    int groups; // how much of the data: 0 none, 1 up to the ids, 2 the binary section too
    bool endText;
    bool stray; // an unexpected group in the binary section
    OdResult result;
    bool discarded;
  };
  // Only the stray group keeps the object. The first four rows reach the discard by different
  // ways: no data at all, no binary section, the end text, and the end of the subclass.
  const Row rows[] = {
      {"data end after the marker", 0, false, false, eOk, true},
      {"reals and ids", 1, false, false, eOk, true},
      {"binary data with end text", 2, true, false, eOk, true},
      {"binary data up to the subclass end", 2, false, false, eOk, true},
      {"a stray group", 2, false, true, eBadDxfSequence, false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbSpatialIndexPtr index = f.storedIndex();
    OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, f.database);
    dxf->writeSubclassMarker(u"AcDbSpatialIndex");
    if (row.groups >= 1) {
      for (int i = 0; i < 6; ++i)
        dxf->writeDouble(40, i);
      // The number of ids, here one. The id itself can be any valid one, because the reader stores
      // it without opening it.
      dxf->writeInt32(90, 1);
      dxf->writeObjectId(330, f.dictionaryId);
    }
    if (row.groups >= 2) {
      // The second 90 gives the size of the binary data, three bytes, and opens the binary
      // section.
      dxf->writeInt32(90, 3);
      const OdUInt8 bytes[] = {1, 2, 3};
      dxf->writeBinaryChunk(310, bytes, 3);
      // Comes after a good chunk, so the reader is already in its loop and returns the error from
      // there, before it would discard the object.
      if (row.stray)
        dxf->writeInt16(70, 1);
      if (row.endText)
        dxf->writeString(1, u"END ACDBSPATIALINDEX BINARY DATA");
    }
    // Ends the subclass. In the first row it follows the marker directly, which leaves the reader
    // with no data to read.
    dxf->writeInt16(0, 0);
    dxf->rewind();
    EXPECT_EQ(index->OdDbSpatialIndex::readDxfFields(dxf), row.result);
    // Erased without undo, the object leaves the database.
    EXPECT_EQ(index->isErased() || index->objectId().isNull(), row.discarded);
    EXPECT_EQ(f.stillStored(), !row.discarded);
  }
}

TEST(SpatialIndexObject, CopiesKeepTheData) {
  SpatialIndexFixture f;
  const OdDbSpatialIndexPtr index = f.storedIndex();
  OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, f.database);
  index->writeDxfFields(dxf);
  const std::vector<int> codes = dxf->groupCodes();
  ASSERT_FALSE(codes.empty());
  // The index holds no data, yet the end text is still written as the last group.
  EXPECT_EQ(codes.back(), 1);
  EXPECT_EQ(dxf->items().back().text, OdString(u"END ACDBSPATIALINDEX BINARY DATA"));

  OdTestDwgFilerPtr copy = OdTestDwgFiler::create(OdDb::kCopyFiler, OdDb::kAC1027, f.database);
  index->writeDwgFields(copy);
  copy->rewind();
  // The result is eOk and not eObjectWasErased because a copy filer returns before the discard.
  // Reading the index into itself is enough to show that it stays in its dictionary.
  ASSERT_EQ(index->readDwgFields(copy), eOk);
  EXPECT_FALSE(index->isErased());
  EXPECT_TRUE(f.stillStored());
  EXPECT_TRUE(index->newIterator(nullptr).isNull());

  // A file's index drops itself: see the drawings read in the file tests.
}

} // namespace
