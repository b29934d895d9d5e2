// Block references of real drawings: every INSERT of the corpus files loads as a block
// reference of a block that opens, with valid placement, listed by its block, and owning its
// attributes and their SEQEND.

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/blocks/OdDbBlockReferenceImpl.h"
#include "fileio/dwg/tests/DwgTestSupport.h"

#include <cmath>
#include <numbers>

namespace {

using namespace dwg_test;

// A negative factor passes, since only its magnitude is tested, so mirrored inserts are accepted.
// Magnitudes of 1e-15 or less and of 1e99 or more fail, and so does NaN, for which both
// comparisons are false.
bool validFactor(double factor) {
  return std::fabs(factor) > 1e-15 && std::fabs(factor) < 1e99;
}

TEST(DwgCorpusBlockReference, InsertsLoadWithTheirBlocksAndAttributes) {
  CorpusScope scope;
  struct Case {
    const char* file;
    int references;     // in every block of the drawing
    int withAttributes; // references that own attributes
    int attributes;     // attributes they own
  };
  // clang-format off
  const Case cases[] = {
      {"acadsharp/sample_AC1014.dwg", 14, 2, 4},   // attributes chained (R13-R15 form)
      {"acadsharp/sample_AC1015.dwg", 14, 2, 4},
      {"acadsharp/sample_AC1018.dwg", 14, 2, 4},   // attributes listed with their count
      {"libredwg/example_2000.dwg", 10, 2, 2},
      {"libredwg/example_2007.dwg", 10, 2, 2},
  };
  // clang-format on
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    OdDbDatabasePtr database;
    ASSERT_EQ(errorCodeOf([&] { database = scope.host().readDrawingStream(corpusStream(c.file)); }),
              eOk);
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
    ASSERT_FALSE(blocks.isNull());
    int references = 0;
    int withAttributes = 0;
    int allAttributes = 0;
    // The walk takes in the whole block table, not just model space, so inserts nested in block
    // definitions count towards the expected totals.
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
      const OdDbBlockTableRecordPtr owner =
          OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
      for (OdDbObjectIteratorPtr entities = owner->newIterator(); !entities->done();
           entities->step()) {
        const OdDbObjectPtr object = entities->objectId().openObjectOrNull();
        ASSERT_FALSE(object.isNull());
        const OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(object);
        // A proxied INSERT would fail the cast below and be skipped, showing up only as a total
        // that is too low. Testing the original class first names the cause.
        const OdRxClass* original = impl->proxyOriginalClass();
        ASSERT_FALSE(original && original->name() == u"AcDbBlockReference")
            << "an INSERT loaded as a proxy";
        // The cast also accepts derived classes, so the exact class is compared too. Without that,
        // derived references would raise the totals.
        const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(object.get());
        // Array inserts and tables are read elsewhere.
        if (reference.isNull() || object->getRxClass() != OdDbBlockReference::classDescriptor())
          continue;
        ++references;
        // The block is dereferenced below, so a reference to a block that does not open ends the
        // test here.
        const OdDbBlockTableRecordPtr block =
            OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrNull());
        ASSERT_FALSE(block.isNull());
        EXPECT_FALSE(block->getName().isEmpty());
        const OdGeScale3d scale = reference->scaleFactors();
        EXPECT_TRUE(validFactor(scale.sx) && validFactor(scale.sy) && validFactor(scale.sz));
        EXPECT_GE(reference->rotation(), 0.0);
        EXPECT_LE(reference->rotation(), 2 * std::numbers::pi);
        EXPECT_NEAR(reference->normal().length(), 1.0, 1e-9);
        // Checks the link in the other direction: the block must list this reference. The index is
        // only an output that find asks for.
        OdArray<OdDbObjectId> listed;
        block->getBlockReferenceIds(listed);
        OdUInt32 index = 0;
        EXPECT_TRUE(listed.find(reference->objectId(), index)) << block->getName().ansiChars();
        int attributes = 0;
        for (OdDbObjectIteratorPtr attribute = reference->attributeIterator(); !attribute->done();
             attribute->step()) {
          const OdDbObjectPtr item = attribute->objectId().openObjectOrNull();
          ASSERT_FALSE(item.isNull());
          // The owner must be the reference itself, not the block that holds the reference.
          EXPECT_EQ(item->ownerId(), reference->objectId());
          ++attributes;
        }
        allAttributes += attributes;
        // A reference without attributes is done here; nothing is asked of its sequence end.
        if (attributes == 0)
          continue;
        ++withAttributes;
        const OdDbObjectId sequenceEnd =
            OdDbBlockReferenceImpl::getImpl(reference.get())->sequenceEndId();
        const OdDbObjectPtr end = sequenceEnd.openObjectOrNull();
        ASSERT_FALSE(end.isNull());
        EXPECT_TRUE(OdDbSequenceEnd::cast(end.get()));
        EXPECT_EQ(end->ownerId(), reference->objectId());
      }
    }
    // Compared once the whole drawing is walked. In the libredwg rows, 2 references share 2
    // attributes, and as a counted reference owns at least one, each owns exactly one. The sample
    // rows have 4 attributes over 2 references.
    EXPECT_EQ(references, c.references);
    EXPECT_EQ(withAttributes, c.withAttributes);
    EXPECT_EQ(allAttributes, c.attributes);
  }
}

} // namespace
