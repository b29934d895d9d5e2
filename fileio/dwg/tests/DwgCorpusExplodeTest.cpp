// Explode and proxy graphics on real drawings: block references and polylines explode into the
// entities their kinds make, and every entity's proxy graphics parse back as records.

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "geometry/values/OdGeMatrix3d.h"

#include <algorithm>
#include <set>

namespace {

using namespace dwg_test;

// Puts four bytes together with the lowest first, so 08 01 00 00 gives 264. The shifts are done on
// unsigned values, because a top byte of 0x80 or more would not fit a signed one. The caller must
// make sure that offset + 3 lies inside the data.
OdInt32 int32At(const OdBinaryData& bytes, OdUInt32 offset) {
  return OdInt32(OdUInt32(bytes[offset]) | OdUInt32(bytes[offset + 1]) << 8 |
                 OdUInt32(bytes[offset + 2]) << 16 | OdUInt32(bytes[offset + 3]) << 24);
}

// Every entity of every block of the drawing.
std::vector<OdDbEntityPtr> entitiesOf(OdDbDatabase* database) {
  std::vector<OdDbEntityPtr> entities;
  // Going through the block table reaches the model and paper spaces as well as the named blocks,
  // since each of them is a block record. Objects that do not open, or are not entities, are left
  // out.
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    for (OdDbObjectIteratorPtr each = block->newIterator(); !each->done(); each->step())
      if (const OdDbEntityPtr entity = OdDbEntity::cast(each->objectId().openObjectOrNull()))
        entities.push_back(entity);
  }
  return entities;
}

TEST(DwgCorpusExplode, ProxyGraphicsOfEveryEntityParseBack) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
  const std::vector<OdDbEntityPtr> entities = entitiesOf(database.get());
  // Without this an almost empty drawing would pass, as the loops below would have nothing to
  // check.
  ASSERT_GT(entities.size(), 10u);
  // The record types a stream may hold. 15, 17, 21 and 37 are not among them, so meeting one of
  // these fails the test.
  const std::set<OdInt32> types = {1,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12,
                                   13, 14, 16, 18, 19, 20, 22, 23, 24, 25, 26, 27,
                                   28, 29, 30, 31, 32, 33, 34, 35, 36, 38};
  int streams = 0;
  // The same entities are written for several versions because the text and transform records
  // allowed in a stream depend on the version asked for.
  for (const OdDb::DwgVersion version : {OdDb::kAC1014, OdDb::kAC1015, OdDb::kAC1021}) {
    for (const OdDbEntityPtr& entity : entities) {
      SCOPED_TRACE(std::string(entity->getRxClass()->name().ansiChars()) + " " +
                   std::to_string(int(version)));
      OdBinaryData bytes;
      ASSERT_EQ(
          errorCodeOf([&] {
            OdDbEntityImpl::getImpl(entity.get())->writeProxyGraphics(entity.get(), bytes, version);
          }),
          eOk);
      if (bytes.isEmpty())
        continue; // entities that keep no graphics of their own
      // Graphics the file gave an unchanged entity are written back as read: other writers'.
      OdUInt32 keptSize = 0;
      const OdUInt8* kept = OdDbEntityImpl::getImpl(entity.get())->graphicsData(keptSize);
      // The lengths are compared first, so std::equal cannot run past the end of the written
      // bytes.
      if (kept && keptSize == bytes.length() && std::equal(kept, kept + keptSize, bytes.begin()))
        continue;
      ++streams;
      // A stream opens with two 4-byte numbers, its whole length and its record count. Both must
      // be there before int32At may read them.
      ASSERT_GE(bytes.length(), 8u);
      EXPECT_EQ(OdUInt32(int32At(bytes, 0)), bytes.length());
      OdUInt32 offset = 8;
      OdInt32 count = 0;
      // Each record starts with its size and type, 8 bytes in all, so the loop goes on only while
      // that much is left. A shorter tail stops it and is caught by the offset check after the
      // loop.
      while (offset + 8 <= bytes.length()) {
        const OdInt32 size = int32At(bytes, offset);
        const OdInt32 type = int32At(bytes, offset + 4);
        // The size counts the record's own 8-byte head. This check has to be fatal: a size of 0
        // would leave the offset where it is and the loop would never end.
        ASSERT_GE(size, 8);
        EXPECT_TRUE(types.contains(type)) << type;
        // Texts: narrow below AC701A, UTF-16 from it on; no transforms in the R14 form.
        if (version < OdDb::kAC701a)
          EXPECT_TRUE(type != 36 && type != 38) << type;
        else
          EXPECT_TRUE(type != 10 && type != 11) << type;
        if (version <= OdDb::kAC1014)
          EXPECT_TRUE(type < 29 || type > 33) << type;
        // The sizes lead from record to record. With records of 32 and 16 bytes the offset goes 8,
        // 40, 56, so the stream must be 56 bytes long and its header must give a count of 2.
        offset += OdUInt32(size);
        ++count;
      }
      // Equality catches both a last record that claims more bytes than there are and bytes left
      // over after it.
      EXPECT_EQ(offset, bytes.length());
      EXPECT_EQ(int32At(bytes, 4), count);
    }
  }
  // Entities with no graphics or with kept ones are skipped above, so this makes sure enough
  // streams were really parsed.
  EXPECT_GT(streams, 10);
}

TEST(DwgCorpusExplode, BlockReferenceAndPolylineKinds) {
  CorpusScope scope;
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/entities-2d.dwg"));
  const std::vector<OdDbEntityPtr> entities = entitiesOf(database.get());
  bool sawReference = false;
  bool sawPolyline = false;
  for (const OdDbEntityPtr& entity : entities) {
    if (const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(entity.get())) {
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull());
      // The drawing may refer to other blocks too. Only references to BLOCK1 are checked, because
      // the expectations below are for a block that explodes into one line.
      if (block.isNull() || block->getName() != OdString(u"BLOCK1"))
        continue;
      sawReference = true;
      OdDbLinePtr source;
      // The source line is looked up in the block itself, so the expected ends come from the
      // drawing and not from fixed numbers. If there were several lines the last would be taken,
      // but the piece count below allows just one.
      for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
        if (const OdDbLinePtr line = OdDbLine::cast(it->objectId().openObjectOrNull()))
          source = line;
      ASSERT_FALSE(source.isNull());
      OdRxObjectPtrArray pieces;
      ASSERT_EQ(reference->explodeGeometry(pieces), eOk);
      ASSERT_EQ(pieces.length(), 1u);
      const OdDbLinePtr line = OdDbLine::cast(pieces[0].get());
      ASSERT_FALSE(line.isNull());
      // Exploding must give the block's line as the reference shows it, so each end is the
      // source's end moved by the reference's block transform.
      const OdGeMatrix3d transform = reference->blockTransform();
      EXPECT_TRUE(line->startPoint().isEqualTo(
          OdGePoint3d(source->startPoint()).transformBy(transform), OdGeTol(1e-9)));
      EXPECT_TRUE(line->endPoint().isEqualTo(OdGePoint3d(source->endPoint()).transformBy(transform),
                                             OdGeTol(1e-9)));
    }
    if (const OdDbPolylinePtr polyline = OdDbPolyline::cast(entity.get())) {
      // Three vertices on an open polyline make two segments, hence the two pieces below. A closed
      // one would make three.
      if (polyline->numVerts() != 3)
        continue;
      sawPolyline = true;
      OdRxObjectPtrArray pieces;
      ASSERT_EQ(polyline->explodeGeometry(pieces), eOk);
      ASSERT_EQ(pieces.length(), 2u);
      // Each piece must be a line, which also means that neither segment is an arc.
      for (const OdRxObjectPtr& piece : pieces)
        EXPECT_FALSE(OdDbLine::cast(piece.get()).isNull());
    }
  }
  // The checks above run only for entities that match, so these flags fail the test if none did.
  EXPECT_TRUE(sawReference);
  EXPECT_TRUE(sawPolyline);
}

} // namespace
