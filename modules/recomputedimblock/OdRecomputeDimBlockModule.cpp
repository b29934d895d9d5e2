/*
 * Rebuilds the block that draws a dimension, and measures and formats its value, through extension
 * objects attached to the dimension classes. The kinds differ in the recomputor they create; the
 * shared base copies the dimension's variables into a temporary style record, loads the recomputor
 * from the dimension, lets it measure and lay out, and writes the results back. A rebuild for an
 * annotation scale adds that scale's overrides to the record and draws into the scale's own block,
 * which scaleBlock finds or creates. The module registers the extension classes and attaches one
 * extension per dimension class at its start, and undoes this in the opposite order at its stop.
 */
#include "modules/recomputedimblock/OdRecomputeDimBlockModule.h"

#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/dimensions/OdDbDimensionImpl.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "modules/recomputedimblock/angular/OdAngularDimRecomputor.h"
#include "modules/recomputedimblock/arc/OdArcDimRecomputor.h"
#include "modules/recomputedimblock/linear/OdAlignedDimRecomputor.h"
#include "modules/recomputedimblock/ordinate/OdOrdinateDimRecomputor.h"
#include "modules/recomputedimblock/radial/OdRadialDimLargeRecomputor.h"
#include "modules/recomputedimblock/radial/OdRadialDimRecomputor.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <cmath>
#include <iterator>
#include <vector>

const OdChar* const OdRecomputeDimBlockModule::kModuleName = u"RecomputeDimBlock";

OD_RX_DEFINE_CLASS(OdDbDimRecomputePEImpl, OdDbDimensionRecomputePE, nullptr)
OD_RX_DEFINE_CLASS(OdDbAlignedDimRecomputePEImpl, OdDbDimRecomputePEImpl, nullptr)
OD_RX_DEFINE_CLASS(OdDbRotatedDimRecomputePEImpl, OdDbDimRecomputePEImpl, nullptr)
OD_RX_DEFINE_CLASS(OdDb2LineAngularDimRecomputePEImpl, OdDbDimRecomputePEImpl, nullptr)
OD_RX_DEFINE_CLASS(OdDb3PointAngularDimRecomputePEImpl, OdDbDimRecomputePEImpl, nullptr)
OD_RX_DEFINE_CLASS(OdDbRadialDimRecomputePEImpl, OdDbDimRecomputePEImpl, nullptr)
OD_RX_DEFINE_CLASS(OdDbDiametricDimRecomputePEImpl, OdDbDimRecomputePEImpl, nullptr)
OD_RX_DEFINE_CLASS(OdDbOrdinateDimRecomputePEImpl, OdDbDimRecomputePEImpl, nullptr)
OD_RX_DEFINE_CLASS(OdDbArcDimRecomputePEImpl, OdDbDimRecomputePEImpl, nullptr)
OD_RX_DEFINE_CLASS(OdDbRadialDimLargeRecomputePEImpl, OdDbDimRecomputePEImpl, nullptr)

namespace {

// Gives null for a name that is not registered, which both callers take as a reason to skip the
// row.
OdRxClass* registeredClass(const OdChar* name) {
  return OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(name)).get()).get();
}

// The extension classes, base first, with their registration.
struct ExtensionClass {
  // Also tells whether the class is registered: initApp calls init while this gives null,
  // uninitApp calls uninit while it does not.
  OdRxClass* (*descriptor)();
  void (*init)();
  void (*uninit)();
};
#define OD_EXTENSION_CLASS(name)                                                                   \
  { &name::classDescriptor, &name::rxInit, &name::rxUninit }
// The order matters: the later classes name OdDbDimRecomputePEImpl as their parent, so it has to
// be registered before them. uninitApp walks the same table backwards.
const ExtensionClass kExtensionClasses[] = {
    OD_EXTENSION_CLASS(OdDbDimRecomputePEImpl),
    OD_EXTENSION_CLASS(OdDbAlignedDimRecomputePEImpl),
    OD_EXTENSION_CLASS(OdDbRotatedDimRecomputePEImpl),
    OD_EXTENSION_CLASS(OdDb2LineAngularDimRecomputePEImpl),
    OD_EXTENSION_CLASS(OdDb3PointAngularDimRecomputePEImpl),
    OD_EXTENSION_CLASS(OdDbRadialDimRecomputePEImpl),
    OD_EXTENSION_CLASS(OdDbDiametricDimRecomputePEImpl),
    OD_EXTENSION_CLASS(OdDbOrdinateDimRecomputePEImpl),
    OD_EXTENSION_CLASS(OdDbArcDimRecomputePEImpl),
    OD_EXTENSION_CLASS(OdDbRadialDimLargeRecomputePEImpl),
};
#undef OD_EXTENSION_CLASS

// The record is new for each call, so the overrides and the DIMSCALE correction that a rebuild
// writes into it stay out of the drawing's dimension styles.
OdDbDimStyleTableRecordPtr effectiveVariables(const OdDbDimension* dimension) {
  const OdDbDimStyleTableRecordPtr record = OdDbDimStyleTableRecord::createObject();
  dimension->getDimstyleData(record.get());
  return record;
}

// The fit variables the scale overrides, and DIMSCALE = 1 / the scale (1 for a scale of 0 from
// a damaged file, which would put the block at infinity).
void applyContextOverrides(OdDbDimStyleTableRecord* record,
                           const OdDbDimensionObjectContextData* context) {
  using Data = OdDbDimensionObjectContextData;
  // A variable without the override flag keeps the value that effectiveVariables took from the
  // dimension; this holds for all five.
  if (context->hasOverride(Data::kDimtofl))
    record->setDimtofl(context->dimtofl());
  if (context->hasOverride(Data::kDimsoxd))
    record->setDimsoxd(context->dimsoxd());
  if (context->hasOverride(Data::kDimatfit))
    record->setDimatfit(context->dimatfit());
  if (context->hasOverride(Data::kDimtix))
    record->setDimtix(context->dimtix());
  if (context->hasOverride(Data::kDimtmove))
    record->setDimtmove(context->dimtmove());
  double scale = 0.0;
  // A drawing scale of 1:50 is stored as 0.02 and gives DIMSCALE 50, so text and arrowheads grow
  // to stay readable on paper. If the context has no scale to give, DIMSCALE stays as the
  // dimension has it.
  if (context->getScale(scale) == eOk)
    record->setDimscale(std::fabs(scale) <= 1e-10 ? 1.0 : 1.0 / scale);
}

// Whether another scale of the dimension holds the block.
bool heldByOtherScale(const OdDbDimension* dimension, const OdDbDimensionObjectContextData* context,
                      const OdDbObjectId& blockId) {
  const OdDbContextDataSubManager* scales =
      OdDbEntityImpl::getImpl(dimension)->annotationScaleContexts();
  // A null id must not count as held, or scales that have no block yet would seem to share one.
  if (!scales || blockId.isNull())
    return false;
  for (OdUInt32 i = 0; i < scales->contextCount(); ++i) {
    // The list may hold data of other types, which the cast turns to null and the test below
    // skips. The context itself is left out because its own claim on the block is no conflict.
    const OdDbDimensionObjectContextDataPtr other =
        OdDbDimensionObjectContextData::cast(scales->dataAt(i).get());
    if (!other.isNull() && other.get() != context && other->blockId() == blockId)
      return true;
  }
  return false;
}

// The block of one annotation scale, opened for write: its own block while the dimension owns
// its blocks; else the dimension's block unless another scale holds it, else a new "*D".
OdDbBlockTableRecordPtr scaleBlock(OdDbDimension* dimension,
                                   OdDbDimensionObjectContextData* context) {
  OdDbDatabase* db = dimension->database();
  // Without a database the block cannot be found by id, so the context keeps the block itself and
  // the next rebuild gets the same one back.
  if (!db) {
    OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::cast(context->cachedBlock().get());
    if (block.isNull()) {
      block = OdDbBlockTableRecord::createObject();
      block->setName(OdString(u"*D"));
      context->setCachedBlock(block.get());
    }
    return block;
  }
  OdDbBlockTableRecordPtr block;
  // An id whose object cannot be opened leaves the block null, and the search goes on below.
  if (context->blockId().isValid() && dimension->dimBlockOwn())
    block = OdDbBlockTableRecord::cast(context->blockId().openObjectOrNull(OdDb::kForWrite).get());
  if (!block.isNull())
    return block;
  // The dimension's own block is opened by its id: making one through the dimension would
  // record it in the current scale's data, which may be another scale's.
  const OdDbObjectId own = OdDbDimensionImpl::getImpl(dimension)->dimBlockId();
  // If another scale already draws into this block, taking it would replace that scale's picture
  // with this one's.
  if (own.isValid() && !heldByOtherScale(dimension, context, own))
    block = OdDbBlockTableRecord::cast(own.openObjectOrNull(OdDb::kForWrite).get());
  if (block.isNull()) {
    // The table is opened for write just in this branch, where a record is added. An error from
    // here reaches the caller of recomputeDimBlock, whose try block has ended by then.
    const OdDbSymbolTablePtr table =
        OdDbSymbolTable::cast(db->getBlockTableId().openObjectOrThrow(OdDb::kForWrite));
    block = OdDbBlockTableRecord::createObject();
    block->setName(OdString(u"*D"));
    // The record has to be in the table before its object id is read below.
    table->add(block.get());
    block->openBlockBegin(OdDb::kForRead);
    block->openBlockEnd(OdDb::kForRead);
  }
  // Remembered so that the next rebuild of this scale finds its block at once while the dimension
  // owns its blocks, and so that heldByOtherScale sees the claim when another scale is rebuilt.
  context->setBlockId(block->objectId());
  return block;
}

} // namespace

// --- The rebuild ---------------------------------------------------------------------------------

void OdDbDimRecomputePEImpl::createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) {
  // Null is the signal on which the three methods below return before they change the dimension or
  // the formatted text.
  recomputor.release();
}

void OdDbAlignedDimRecomputePEImpl::createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) {
  recomputor = OdRxObjectImpl<OdAlignedDimRecomputor, OdDimRecomputor>::createObject();
}

void OdDbRotatedDimRecomputePEImpl::createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) {
  recomputor = OdRxObjectImpl<OdRotatedDimRecomputor, OdDimRecomputor>::createObject();
}

void OdDb2LineAngularDimRecomputePEImpl::createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) {
  recomputor = OdRxObjectImpl<Od2LineAngularDimRecomputor, OdDimRecomputor>::createObject();
}

void OdDb3PointAngularDimRecomputePEImpl::createRecomputor(
    OdSmartPtr<OdDimRecomputor>& recomputor) {
  recomputor = OdRxObjectImpl<Od3PointAngularDimRecomputor, OdDimRecomputor>::createObject();
}

void OdDbRadialDimRecomputePEImpl::createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) {
  recomputor = OdRxObjectImpl<OdRadialDimRecomputor, OdDimRecomputor>::createObject();
}

void OdDbDiametricDimRecomputePEImpl::createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) {
  recomputor = OdRxObjectImpl<OdDiametricDimRecomputor, OdDimRecomputor>::createObject();
}

void OdDbOrdinateDimRecomputePEImpl::createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) {
  recomputor = OdRxObjectImpl<OdOrdinateDimRecomputor, OdDimRecomputor>::createObject();
}

void OdDbArcDimRecomputePEImpl::createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) {
  recomputor = OdRxObjectImpl<OdArcDimRecomputor, OdDimRecomputor>::createObject();
}

void OdDbRadialDimLargeRecomputePEImpl::createRecomputor(OdSmartPtr<OdDimRecomputor>& recomputor) {
  recomputor = OdRxObjectImpl<OdRadialDimLargeRecomputor, OdDimRecomputor>::createObject();
}

// Measures without a layout, so the block keeps its old picture. The null context makes the
// recomputor work on the dimension's own data, and setDimParams stores the points again because
// preprocessDimPoints may have adjusted them.
void OdDbDimRecomputePEImpl::updateMeasurement(OdDbDimension* dimension) {
  const OdDbDimStyleTableRecordPtr record = effectiveVariables(dimension);
  OdDimRecomputorPtr recomputor;
  createRecomputor(recomputor);
  if (recomputor.isNull())
    return;
  recomputor->getDimParams(dimension, nullptr);
  // Replaces whatever getDimParams may have loaded, so the steps below do not start from an old
  // result.
  recomputor->measurement = -1.0;
  recomputor->preprocessDimPoints(record.get());
  recomputor->calculateMeasurement(record.get());
  dimension->setMeasurement(recomputor->measurement);
  recomputor->setDimParams(dimension, nullptr);
}

// Formats a value and text chosen by the caller, without measuring, and writes nothing back to the
// dimension.
void OdDbDimRecomputePEImpl::formatMeasurement(OdDbDimension* dimension, OdString& formatted,
                                               double measurement, const OdString& dimensionText) {
  const OdDbDimStyleTableRecordPtr record = effectiveVariables(dimension);
  OdDimRecomputorPtr recomputor;
  createRecomputor(recomputor);
  if (recomputor.isNull())
    return;
  recomputor->getDimParams(dimension, nullptr);
  // These two assignments have to follow getDimParams, which could otherwise replace the caller's
  // values with the dimension's own.
  recomputor->measurement = measurement;
  recomputor->dimensionText = dimensionText;
  recomputor->formatMeasurementText(formatted, record.get());
}

// Works in two phases. The layout collects new entities in a list in memory, and the block is
// opened and changed after that has succeeded. Errors of the second phase are not caught here,
// apart from those of the text field copy.
void OdDbDimRecomputePEImpl::recomputeDimBlock(OdDbDimension* dimension,
                                               OdDbDimensionObjectContextData* contextData) {
  const OdDbDimStyleTableRecordPtr record = effectiveVariables(dimension);
  if (contextData)
    applyContextOverrides(record.get(), contextData);
  OdDbEntityPtrList entities;
  try {
    if (!dimension->isWriteEnabled())
      dimension->upgradeToWrite();
    OdDimRecomputorPtr recomputor;
    createRecomputor(recomputor);
    if (recomputor.isNull())
      return;
    // A style may hold DIMSCALE 0, but sizes multiplied by 0 would vanish, so it is laid out as 1.
    // The test comes after the context overrides and so covers them as well.
    if (std::fabs(record->dimscale()) <= 1e-10)
      record->setDimscale(1.0);
    recomputor->getDimParams(dimension, contextData);
    recomputor->measurement = -1.0;
    recomputor->preprocessDimPoints(record.get());
    recomputor->calculateMeasurement(record.get());
    // Needs the measurement from the step before, since the dimension text is made from it.
    recomputor->buildDimension(entities, record.get());
    recomputor->setDimParams(dimension, contextData);
    dimension->setMeasurement(recomputor->measurement);
  } catch (const OdError&) {
    return;
  }

  const OdDbBlockTableRecordPtr block =
      contextData ? scaleBlock(dimension, contextData)
                  : OdDbBlockTableRecord::cast(dimension->dimBlock(OdDb::kForWrite).get());
  // Thrown outside the try, so unlike a layout error this one reaches the caller.
  if (block.isNull())
    throw OdError(eNotThatKindOfClass);

  // Points are left on the layer the recomputor gave them, such as the one for definition points;
  // the other entities move to the dimension's layer.
  const OdDbObjectId layerId = dimension->layerId();
  if (!layerId.isNull())
    for (const OdSmartPtr<OdDbEntity>& entity : entities)
      if (OdDbPoint::cast(entity.get()).isNull())
        entity->setLayerId(layerId, true, true);

  // The existing entities hand their identities to the new ones pairwise, in order.
  std::vector<OdDbObjectId> existing;
  // The ids are collected before anything changes, because the transfers and appends below alter
  // the block being walked. A block without a database gives no ids, so its new entities are
  // appended.
  if (block->database())
    for (OdDbObjectIteratorPtr it = block->newIterator(true, true); !it->done(); it->step())
      existing.push_back(it->objectId());
  // used counts the old ids consumed, placed the new entities that are in the block. With 5 old
  // and 7 new entities, five are handed over and two appended; with 7 old and 5 new, the last two
  // old ones are erased further down.
  std::size_t used = 0;
  std::size_t placed = 0;
  const std::size_t count = entities.length();
  while (used < existing.size() && placed < count) {
    const OdDbObjectPtr old = existing[used].openObjectOrNull(OdDb::kForWrite);
    ++used;
    // An old entity that cannot be opened uses up its id but no new entity. With three old ones,
    // the second unopenable, and three new ones, the first two new ones take the first and third
    // identity and the last is appended.
    if (old.isNull())
      continue;
    old->transferIdentityTo(entities[placed].get());
    ++placed;
  }
  if (used >= existing.size())
    for (; placed < count; ++placed)
      block->appendEntity(entities[placed].get());

  // The "TEXT" field goes to the first MText; a dimension without one keeps nothing to give.
  for (const OdSmartPtr<OdDbEntity>& entity : entities)
    if (!OdDbMText::cast(entity.get()).isNull()) {
      // The block is already filled at this point, so a field that cannot be copied costs the
      // field, not the rebuild.
      try {
        dimension->copyTextFieldTo(entity.get());
      } catch (const OdError&) {
      }
      break;
    }

  if (placed >= count)
    for (; used < existing.size(); ++used) {
      // Left over are the old entities for which no new one remained; those already erased or not
      // openable are passed over.
      const OdDbObjectPtr old = existing[used].openObjectOrNull(OdDb::kForWrite);
      if (!old.isNull())
        old->erase(true);
    }

  dimension->resetBlockInsertion();
}

// --- The module ----------------------------------------------------------------------------------

void OdRecomputeDimBlockModule::rows(Row (&table)[9]) {
  // Pairs the runtime name of a dimension class with the member that extends it. initApp and
  // uninitApp both build their table here, so what is detached matches what was attached. The
  // shared base class has no row, hence nine rows for ten extension classes.
  table[0] = {u"AcDbAlignedDimension", &m_aligned};
  table[1] = {u"AcDbRotatedDimension", &m_rotated};
  table[2] = {u"AcDb2LineAngularDimension", &m_twoLineAngular};
  table[3] = {u"AcDb3PointAngularDimension", &m_threePointAngular};
  table[4] = {u"AcDbRadialDimension", &m_radial};
  table[5] = {u"AcDbDiametricDimension", &m_diametric};
  table[6] = {u"AcDbOrdinateDimension", &m_ordinate};
  table[7] = {u"AcDbArcDimension", &m_arc};
  table[8] = {u"AcDbRadialDimensionLarge", &m_radialLarge};
}

void OdRecomputeDimBlockModule::initApp() {
  // Both descriptors are checked before anything is registered or attached, so the throw leaves
  // nothing to undo.
  OdRxClass* dimensionClass = OdDbDimension::classDescriptor();
  OdRxClass* extensionClass = OdDbDimensionRecomputePE::classDescriptor();
  if (!dimensionClass || !extensionClass)
    throw OdError(eNotInitializedYet);
  // A class that already has a descriptor is left alone, so it is not registered twice.
  for (const ExtensionClass& extension : kExtensionClasses)
    if (!extension.descriptor())
      extension.init();
  // The reference keeps the dimension classes' module in place while extensions hang on them. A
  // class without an owning module needs none.
  m_dimensionModule = dimensionClass->owningModule();
  if (m_dimensionModule)
    m_dimensionModule->addReference();
  Row table[9];
  rows(table);
  for (const Row& row : table)
    if (OdRxClass* dimension = registeredClass(row.className))
      dimension->attachExtension(extensionClass, row.extension);
}

// The order is the reverse of initApp: extensions are detached while their classes still exist,
// then the classes are unregistered, and the dimension module is released last.
void OdRecomputeDimBlockModule::uninitApp() {
  if (OdRxClass* extensionClass = OdDbDimensionRecomputePE::classDescriptor()) {
    Row table[9];
    rows(table);
    // The comparison makes sure that an extension attached by someone else in the meantime stays
    // in place.
    for (const Row& row : table)
      if (OdRxClass* dimension = registeredClass(row.className))
        if (dimension->extensionFor(extensionClass).get() == row.extension)
          dimension->detachExtension(extensionClass);
  }
  // Backwards, so the derived classes are gone before the base they name as parent.
  for (auto it = std::rbegin(kExtensionClasses); it != std::rend(kExtensionClasses); ++it)
    if (it->descriptor())
      it->uninit();
  if (m_dimensionModule)
    m_dimensionModule->releaseReference();
  // Cleared so that a second stop does not release the reference again.
  m_dimensionModule = nullptr;
}

OdRxModule* OdRecomputeDimBlockModule::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdRecomputeDimBlockModule>::createModule(moduleName);
}
