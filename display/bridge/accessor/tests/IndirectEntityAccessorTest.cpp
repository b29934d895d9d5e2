// The graphics cache's view of drawing objects: kinds by class, the data of layouts, blocks and
// block references, the space blocks, and the notice of a database's destruction.

#include "display/bridge/accessor/OdGsIndirectEntityAccessorForDbDatabase.h"
#include "display/bridge/tests/OdTestBridgeEngine.h"

#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSortentsTable.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/sections/OdDbSection.h"
#include "database/entities/sections/OdGiSectionGeometryMapImpl.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiPathNode.h"
#include "runtime/objects/OdError.h"

#include <vector>

namespace {

// The accessor is fetched from the drawing context by cast, not constructed, so every test here
// also depends on the extension having been attached to the context class.
class IndirectEntityAccessor : public OdTestBridgeEngine {
protected:
  IndirectEntityAccessor() : m_accessor(OdGiIndirectEntityAccessor::cast(m_context.get())) {}

  // The block is opened for write only for the length of this statement. The temporary pointer
  // lets go of it at the end, so later calls can open the same block again.
  OdDbObjectId append(const OdDbObjectId& blockId, OdDbEntity* entity) {
    return OdDbBlockTableRecord::cast(blockId.openObjectOrThrow(OdDb::kForWrite).get())
        ->appendEntity(entity);
  }
  // A block "B" holding a line, and a reference to it with two attributes.
  OdDbObjectId referenceWithAttributes() {
    OdDbBlockTablePtr blocks = OdDbBlockTable::cast(
        m_database->getBlockTableId().openObjectOrThrow(OdDb::kForWrite).get());
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
    block->setName(u"B");
    const OdDbObjectId blockId = blocks->add(block.get());
    block->appendEntity(OdDbLine::createObject().get());
    // The block and the table are let go before the reference is made, so neither is still held
    // open for write when the reference looks the block up by its id.
    block.release();
    blocks.release();
    OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(blockId);
    reference->setPosition(OdGePoint3d(5, 6, 0));
    // The reference joins model space before it receives attributes, so they are added to an
    // object that already lives in the database.
    const OdDbObjectId id = append(m_database->getModelSpaceId(), reference.get());
    for (const OdChar* tag : {u"A", u"C"}) {
      OdDbAttributePtr attribute = OdDbAttribute::createObject();
      attribute->setTag(tag);
      reference->appendAttribute(attribute.get());
    }
    return id;
  }

  // Null when the context carries no such extension; the first test asserts this before using it.
  OdGiIndirectEntityAccessorPtr m_accessor;
};

TEST_F(IndirectEntityAccessor, IsTheDrawingContextsAccessorAndSortsObjectsByKind) {
  ASSERT_FALSE(m_accessor.isNull());
  // These pointers are kept for the whole test because the rows below hold only raw pointers to
  // the same objects.
  const OdDbObjectPtr reference = referenceWithAttributes().openObjectOrThrow();
  const OdDbObjectPtr modelSpace = m_database->getModelSpaceId().openObjectOrThrow();
  const OdDbObjectPtr layout =
      OdDbBlockTableRecord::cast(modelSpace.get())->getLayoutId().openObjectOrThrow();
  const OdDbObjectPtr attribute =
      OdDbBlockReference::cast(reference.get())->attributeIterator()->entity();
  using Kind = OdGiIndirectEntityAccessor::Kind;
  struct Row {
    const OdDbObject* object;
    Kind kind;
  };
  const Row rows[] = {{layout.get(), Kind::kLayout},
                      {modelSpace.get(), Kind::kBlock},
                      {reference.get(), Kind::kBlockReference},
                      {attribute.get(), Kind::kAttribute}};
  for (const Row& row : rows) {
    // Four objects against seven kinds make 28 checks, and each row expects exactly one true
    // answer. The sort-order, long-transaction and other kinds have no row of their own, so they
    // must be false for all four objects.
    for (const Kind kind : {Kind::kLayout, Kind::kBlock, Kind::kBlockReference, Kind::kSortents,
                            Kind::kLongTransaction, Kind::kAttribute, Kind::kOtherKind})
      EXPECT_EQ(m_accessor->isKind(row.object, kind), kind == row.kind) << row.kind << " " << kind;
  }
  // No data for attributes and the kinds beyond; none for an object of another kind.
  EXPECT_TRUE(m_accessor->kindData(attribute.get(), Kind::kAttribute).isNull());
  // The kind asked for decides the cast: a reference queried as a layout gives no data, although
  // it would have data as a block reference.
  EXPECT_TRUE(m_accessor->kindData(reference.get(), Kind::kLayout).isNull());
  // The start value 9 is neither possible answer, so the check for 0 proves that the call wrote
  // the flag.
  OdUInt8 multiple = 9;
  EXPECT_TRUE(m_accessor->isBlockReference(reference.get(), &multiple));
  EXPECT_EQ(multiple, 0);
  // The second argument is left out here, which covers the path where the flag pointer is null.
  EXPECT_FALSE(m_accessor->isBlockReference(attribute.get()));
}

TEST_F(IndirectEntityAccessor, DataOfLayoutsBlocksAndReferences) {
  const OdDbObjectId referenceId = referenceWithAttributes();
  const OdDbObjectPtr modelSpace = m_database->getModelSpaceId().openObjectOrThrow();
  const OdDbObjectPtr layout =
      OdDbBlockTableRecord::cast(modelSpace.get())->getLayoutId().openObjectOrThrow();
  // The static downcast relies on kindData returning the layout wrapper for this kind. The null
  // check must come before its methods are used.
  const auto layoutData =
      OdSmartPtr<OdGiIndirectEntityDataForLayout>(static_cast<OdGiIndirectEntityDataForLayout*>(
          m_accessor->kindData(layout.get(), OdGiIndirectEntityAccessor::kLayout).get()));
  ASSERT_FALSE(layoutData.isNull());
  EXPECT_EQ(layoutData->blockId(), m_database->getModelSpaceId().stub());
  // The layout was reached through the model space block, so its own block id has to equal the
  // database's model space id.
  EXPECT_TRUE(layoutData->isModelLayout());

  const OdGiIndirectEntityDataBasePtr blockData =
      m_accessor->kindData(modelSpace.get(), OdGiIndirectEntityAccessor::kBlock);
  ASSERT_FALSE(blockData.isNull());
  EXPECT_FALSE(static_cast<OdGiIndirectEntityDataForBlock*>(blockData.get())->isXref());

  const OdDbObjectPtr reference = referenceId.openObjectOrThrow();
  const OdGiIndirectEntityDataBasePtr referenceData =
      m_accessor->kindData(reference.get(), OdGiIndirectEntityAccessor::kBlockReference);
  ASSERT_FALSE(referenceData.isNull());
  auto& data = static_cast<OdGiIndirectEntityDataForBlockRef&>(*referenceData);
  // The reference stands at (5, 6, 0) with no rotation or scale set, so its transform must carry
  // the origin (0, 0, 0) to exactly that point.
  EXPECT_TRUE(OdGePoint3d(OdGePoint3d::kOrigin)
                  .transformBy(data.blockTransform())
                  .isEqualTo(OdGePoint3d(5, 6, 0)));
  std::vector<OdDbStub*> attributes;
  // The cursor must be started first: without startAttributes the data reports that it is done at
  // once and the loop would collect nothing. Tags A and C give the two expected ids.
  for (data.startAttributes(); !data.attributesDone(); data.stepAttribute())
    attributes.push_back(data.attributeId());
  EXPECT_EQ(attributes.size(), 2u);

  EXPECT_EQ(m_accessor->modelSpaceBlockId(m_database.get()), m_database->getModelSpaceId().stub());
  EXPECT_EQ(m_accessor->paperSpaceBlockId(m_database.get()), m_database->getPaperSpaceId().stub());
  EXPECT_EQ(m_accessor->activeLayoutId(m_database.get()), m_database->getActiveLayoutId().stub());
  // A null database is answered with a null id, not an exception, unlike the unload reactor calls.
  EXPECT_EQ(m_accessor->modelSpaceBlockId(nullptr), nullptr);
}

TEST_F(IndirectEntityAccessor, DrawOrderTablesNameTheirBlock) {
  const OdDbBlockTableRecordPtr modelSpace =
      OdDbBlockTableRecord::cast(m_database->getModelSpaceId().openObjectOrThrow());
  // The final argument asks for the table to be made if the block has none yet, as a new model
  // space may not.
  const OdDbSortentsTablePtr table = modelSpace->getSortentsTable(OdDb::kForRead, true);
  ASSERT_FALSE(table.isNull());
  using Kind = OdGiIndirectEntityAccessor::Kind;
  for (const Kind kind : {Kind::kLayout, Kind::kBlock, Kind::kBlockReference, Kind::kSortents,
                          Kind::kLongTransaction, Kind::kAttribute, Kind::kOtherKind})
    EXPECT_EQ(m_accessor->isKind(table.get(), kind), kind == Kind::kSortents) << kind;
  // The reverse direction: the block that owns the table is not taken for a table itself.
  EXPECT_FALSE(m_accessor->isKind(modelSpace.get(), Kind::kSortents));
  const OdGiIndirectEntityDataBasePtr data = m_accessor->kindData(table.get(), Kind::kSortents);
  ASSERT_FALSE(data.isNull());
  EXPECT_EQ(static_cast<OdGiIndirectEntityDataForSortents&>(*data).owner(),
            m_database->getModelSpaceId().stub());
  EXPECT_TRUE(m_accessor->kindData(modelSpace.get(), Kind::kSortents).isNull());
}

TEST_F(IndirectEntityAccessor, UnloadReactorsHearOfTheDatabasesEnd) {
  // Records each database it is told about, in order. It is declared before the databases so that
  // it is destroyed after them, since the registration keeps only a raw pointer to it.
  struct Target : OdGiIndirectEntityAccessor::DatabaseUnloadReactor {
    void databaseUnloaded(OdRxObject* database) override { unloaded.push_back(database); }
    std::vector<OdRxObject*> unloaded;
  } target;
  OdDbDatabasePtr first = m_host.createDatabase(true);
  OdDbDatabasePtr second = m_host.createDatabase(true);
  OdDbDatabasePtr third = m_host.createDatabase(true);
  // Kept to compare addresses after the database is gone; it is not dereferenced after the
  // release.
  OdDbDatabase* raw = first.get();
  // No current registration is passed, so this call makes one and ties it to the target. The later
  // calls hand it back in.
  const OdRxObjectPtr registration = m_accessor->addUnloadReactor(raw, nullptr, &target);
  ASSERT_FALSE(registration.isNull());
  // One registration serves every database it is added to.
  EXPECT_EQ(m_accessor->addUnloadReactor(second.get(), registration.get(), &target).get(),
            registration.get());
  m_accessor->addUnloadReactor(third.get(), registration.get(), &target);
  // Added and removed again, so the end of the third database must go unnoticed while the other
  // two still report.
  m_accessor->removeUnloadReactor(third.get(), registration.get());
  // A drawing context is an object but not a database, so the checked cast refuses it before any
  // reactor is made.
  EXPECT_THROW(m_accessor->addUnloadReactor(m_context.get(), nullptr, &target),
               OdError_NotThatKindOfClass);
  // The only reference is dropped here, which destroys the database and sends the notice within
  // this statement.
  first.release();
  EXPECT_EQ(target.unloaded, std::vector<OdRxObject*>{raw});
  third.release();
  // Still one entry after the third database is gone, which shows that removal affected that
  // database alone; the second one is reported below.
  EXPECT_EQ(target.unloaded.size(), 1u);
  second.release();
  EXPECT_EQ(target.unloaded.size(), 2u);
}

// Sections cut nothing without a solid modeler: the accessor answers no geometry, and the map it
// makes remembers that.
TEST_F(IndirectEntityAccessor, MakesTheSectionCacheAndCutsThroughSections) {
  OdDbSectionPtr section = OdDbSection::createObject();
  const OdDbObjectId sectionId = append(m_database->getModelSpaceId(), section.get());
  // The section is let go so that the accessor can open it again through its id.
  section.release();
  const OdDbObjectId lineId = append(m_database->getModelSpaceId(), OdDbLine::createObject().get());
  const OdDbObjectPtr line = lineId.openObjectOrThrow();

  // The geometry starts non-null and the flag starts true, so the checks after the call show that
  // a failed cut resets both.
  OdRxObjectPtr geometry = OdRxObjectImpl<OdGiSectionGeometry>::createObject();
  bool pending = true;
  // The translation is not the identity, so the call takes the path that first makes a moved copy
  // of the line.
  EXPECT_FALSE(m_accessor->sectionGeometry(sectionId.stub(), line.get(),
                                           OdGeMatrix3d::translation(OdGeVector3d(1, 0, 0)),
                                           geometry, &pending));
  EXPECT_TRUE(geometry.isNull());
  EXPECT_FALSE(pending);
  // Not a section.
  EXPECT_FALSE(m_accessor->sectionGeometry(lineId.stub(), line.get(), OdGeMatrix3d(), geometry));

  const OdGiSectionGeometryMapPtr map = m_accessor->newSectionGeometryMap();
  const auto* cache = dynamic_cast<OdGiSectionGeometryMapImpl*>(map.get());
  ASSERT_NE(cache, nullptr);
  EXPECT_EQ(cache->accessor(), m_accessor.get());
  // A path of a single level: no parent, and the line named by its database id, with no transient
  // drawable.
  class Node : public OdGiPathNode {
  public:
    explicit Node(OdDbStub* id) : m_id(id) {}
    const OdGiPathNode* parent() const override { return nullptr; }
    OdDbStub* persistentDrawableId() const override { return m_id; }
    const OdGiDrawable* transientDrawable() const override { return nullptr; }
    OdGsMarker selectionMarker() const override { return 0; }

  private:
    OdDbStub* m_id;
  } node(lineId.stub());
  EXPECT_TRUE(map->findGeometry(sectionId.stub(), node, OdGeMatrix3d()).isNull());
}

} // namespace
