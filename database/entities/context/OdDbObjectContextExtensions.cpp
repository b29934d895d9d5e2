// The object-context extensions of the annotative classes: their context data made, added,
// removed and made default through the object's context-data manager.

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/dimensions/OdDbDimension.h"
#include "database/entities/leaders/OdDbFcf.h"
#include "database/entities/leaders/OdDbLeader.h"
#include "database/entities/leaders/OdDbMLeader.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <vector>

namespace {

// Gives annotative entities their per-scale context data: it builds a data object for a context,
// puts it in the list kept for the context's collection and answers queries from that list. Adding
// a context finds or makes the entity's manager, then the collection's list, lets the extension
// copy the entity into new data, marks the first data of a list as default and saves the result.
// Block references pass additions, removals and default changes on to their attributes.
// Registration sets up the extension classes before attaching instances to entity classes;
// unregistration detaches first and then takes the classes down.
template <class T>
OdRxObjectPtr newExtension() {
  return OdRxObjectImpl<T>::createObject();
}

// Compared by text with a context's collection name when a hatch makes its data, so a different
// spelling would leave view contexts without data.
const OdChar kViewCollectionName[] = u"ACDB_ANNOTATIONSCALE_VIEW_COLLECTION";

// The object's manager; null without one.
OdDbContextDataManager* managerOf(const OdDbObject* object) {
  // A null object is answered like an object without a manager, so the queries below need no null
  // test of their own.
  return object ? OdDbObjectImpl::getImpl(object)->contextDataManager() : nullptr;
}

// The manager of an annotative entity, made when the entity has none yet.
OdDbContextDataManager* managerFor(OdDbObject* object) {
  // An existing manager is returned as it is; creating comes only after this test, so lists
  // already held are kept.
  if (OdDbContextDataManager* manager = managerOf(object))
    return manager;
  if (OdDbEntity* entity = OdDbEntity::cast(object).get()) {
    OdDbEntityImpl::getImpl(entity)->createContextDataManager();
    // Asks the object again instead of assuming success, so the result is null if the entity still
    // has no manager. A null object or one that is no entity gets null too, which the addContext
    // functions report as eNotImplementedYet.
    return managerOf(object);
  }
  return nullptr;
}

// Never creates anything: null means either no manager or no list for the collection. The queries,
// removal and default change go through here, so asking about a context does not make an object
// annotative; listFor is the counterpart that creates.
OdDbContextDataSubManager* listOf(const OdDbObject* object, const OdString& collectionName) {
  OdDbContextDataManager* manager = managerOf(object);
  return manager ? manager->findSubManager(collectionName) : nullptr;
}

// True as soon as the collection has a list, even an empty one; it tells nothing about whether a
// particular context is in it.
bool supportsCollection(const OdDbObject* object, const OdString& collectionName) {
  return listOf(object, collectionName) != nullptr;
}

bool hasContext(const OdDbObject* object, const OdDbObjectContext& context) {
  const OdDbContextDataSubManager* list = listOf(object, context.collectionName());
  // The list is looked up by the context's own collection name, so a context is only searched for
  // among contexts of its kind.
  return list && list->hasContext(&context);
}

OdDbObjectContextDataPtr getContextData(const OdDbObject* object,
                                        const OdDbObjectContext& context) {
  const OdDbContextDataSubManager* list = listOf(object, context.collectionName());
  return list ? list->getContextData(&context) : OdDbObjectContextDataPtr();
}

OdDbObjectContextDataPtr getDefaultContextData(const OdDbObject* object,
                                               const OdString& collectionName) {
  const OdDbContextDataSubManager* list = listOf(object, collectionName);
  if (!list)
    return OdDbObjectContextDataPtr();
  // The data flagged as default wins. When none is flagged, the first entry stands in for it, so a
  // caller still gets values for a list that has lost its default; an empty list gives null.
  if (OdDbObjectContextDataPtr data = list->getDefaultContextData())
    return data;
  return list->contextCount() != 0 ? list->dataAt(0) : OdDbObjectContextDataPtr();
}

OdResult removeContext(OdDbObject* object, const OdDbObjectContext& context) {
  OdDbContextDataSubManager* list = listOf(object, context.collectionName());
  // Without a list there is nothing to remove from, and the caller gets an error. This differs
  // from setDefaultContext, where a missing list still counts as success.
  if (!list)
    return eNotImplementedYet;
  return list->removeContextData(&context);
}

OdResult setDefaultContext(OdDbObject* object, const OdDbObjectContext& context) {
  if (!managerOf(object))
    return eNotImplementedYet;
  // Only a missing manager is an error. An object that has a manager but no list for this
  // collection is left as it is and eOk is returned, so eOk does not prove that a default was set.
  if (OdDbContextDataSubManager* list = listOf(object, context.collectionName()))
    list->setDefaultContext(&context);
  return eOk;
}

// The list of the context's collection, made when missing.
OdDbContextDataSubManager* listFor(OdDbContextDataManager* manager,
                                   const OdDbObjectContext& context) {
  const OdString name = context.collectionName();
  if (OdDbContextDataSubManager* list = manager->findSubManager(name))
    return list;
  // The new list is looked up again by name, so callers work with the list the manager itself
  // returns and later calls for the same collection find that one too.
  manager->addSubManager(new OdDbContextDataSubManager(name));
  return manager->findSubManager(name);
}

// Only a manager of the extension-dictionary kind has something to store; for another kind this
// does nothing and the data stays in the manager's list.
void saveData(OdDbContextDataManager* manager, OdDbObject* object) {
  if (auto* objectManager = dynamic_cast<OdDbObjectContextDataManager*>(manager))
    objectManager->saveToExtensionDictionary(object);
}

// The common addContext: the data made by the extension, default when it is the list's first,
// appended and stored with a resident object.
OdResult addCommon(const OdDbObjectContextPE* extension, OdDbObject* object,
                   const OdDbObjectContext& context) {
  // The manager is made here if needed, so adding a first context is what gives an entity its
  // manager.
  OdDbContextDataManager* manager = managerFor(object);
  if (!manager)
    return eNotImplementedYet;
  OdDbContextDataSubManager* list = listFor(manager, context);
  // Goes through the extension passed in, so each class supplies its own kind of data while the
  // list handling stays shared. Null data is refused with an exception before anything is added to
  // the list.
  const OdDbObjectContextDataPtr data = extension->createContextData(object, context);
  if (data.isNull())
    throw OdError(eNotThatKindOfClass);
  // Must be tested before the data is added, as the count would no longer be zero afterwards. The
  // first context becomes the default; later ones leave the present default alone.
  if (list->contextCount() == 0)
    data->setIsDefaultContext(true);
  list->addContextData(data.get());
  object->requireOpenForRead();
  // An object without an id is not in a database yet, so its data stays in the manager only and
  // nothing is written to its extension dictionary.
  if (!object->objectId().isNull())
    saveData(manager, object);
  return eOk;
}

// Makes the data object of the class, binds it to the context and copies the object into it.
template <class T>
OdSmartPtr<T> makeData(const OdDbObject* object, const OdDbObjectContext& context) {
  // The descriptor is null until the data class is registered, and no object can be made before
  // that; the exception names this state instead of failing inside createObject.
  if (!T::classDescriptor())
    throw OdError(eNotInitializedYet);
  const OdSmartPtr<T> data = T::createObject();
  // The context has to be set before the copy: a hatch's copy derives its pattern scale from the
  // scale of the data, which it reaches through this context.
  data->setContext(&context);
  data->copyFromObject(object);
  return data;
}

// Scales the pattern lines by the factor about the first line's base point.
void scalePatternLines(OdHatchPattern& lines, double factor) {
  if (lines.isEmpty())
    return;
  // The first line's base point is the fixed point of the scaling. With factor 2 and base points
  // (1,1) and (1,3), the first stays and the second goes to (1,5); an offset of (0,4) becomes
  // (0,8) and a dash of 0.5 becomes 1. Angles need no change because the scaling is uniform.
  const OdGePoint2d origin = lines[0].basePoint;
  for (OdHatchPatternLine& line : lines) {
    line.basePoint = origin + (line.basePoint - origin) * factor;
    line.patternOffset *= factor;
    for (double& dash : line.dashes)
      dash *= factor;
  }
}

// Opens the reference's attributes for write and returns them together, so they stay open while
// the caller works through the vector. All are opened and checked before the caller changes the
// first one. An object that is no block reference is refused with an exception.
std::vector<OdDbAttributePtr> attributesOf(OdDbObject* object) {
  const OdDbBlockReference* reference = OdDbBlockReference::cast(object).get();
  if (!reference)
    throw OdError(eNotThatKindOfClass);
  std::vector<OdDbAttributePtr> attributes;
  for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
    // An attribute that cannot be opened is passed over and does not stop the others; one that
    // opens as another class is an error.
    const OdDbObjectPtr entry = it->objectId().openObjectOrNull(OdDb::kForWrite);
    if (entry.isNull())
      continue;
    const OdDbAttributePtr attribute = OdDbAttribute::cast(entry.get());
    if (attribute.isNull())
      throw OdError(eNotThatKindOfClass);
    attributes.push_back(attribute);
  }
  return attributes;
}

} // namespace

// The second argument is the base class, which has to be registered before the class itself: the
// attribute extension builds on the text one and the large radial extension on the radial one. The
// order of kInits follows from this.
OD_RX_DEFINE_CLASS(OdDbObjectContextHatchPE, OdDbObjectContextPE,
                   newExtension<OdDbObjectContextHatchPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextMTextPE, OdDbObjectContextPE,
                   newExtension<OdDbObjectContextMTextPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextTextPE, OdDbObjectContextPE,
                   newExtension<OdDbObjectContextTextPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextAttributePE, OdDbObjectContextTextPE,
                   newExtension<OdDbObjectContextAttributePE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextLeaderPE, OdDbObjectContextPE,
                   newExtension<OdDbObjectContextLeaderPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextMLeaderPE, OdDbObjectContextPE,
                   newExtension<OdDbObjectContextMLeaderPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextFcfPE, OdDbObjectContextPE,
                   newExtension<OdDbObjectContextFcfPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextBlkRefPE, OdDbObjectContextPE,
                   newExtension<OdDbObjectContextBlkRefPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextAlDimPE, OdDbObjectContextDimPE,
                   newExtension<OdDbObjectContextAlDimPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextAngDimPE, OdDbObjectContextDimPE,
                   newExtension<OdDbObjectContextAngDimPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextDmDimPE, OdDbObjectContextDimPE,
                   newExtension<OdDbObjectContextDmDimPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextOrdDimPE, OdDbObjectContextDimPE,
                   newExtension<OdDbObjectContextOrdDimPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextRaDimPE, OdDbObjectContextDimPE,
                   newExtension<OdDbObjectContextRaDimPE>)
OD_RX_DEFINE_CLASS(OdDbObjectContextRaDimLrgPE, OdDbObjectContextRaDimPE,
                   newExtension<OdDbObjectContextRaDimLrgPE>)

// ---------------------------------------------------------------------------------------------
// The common queries

#define ODDB_CONTEXT_QUERIES(ClassName)                                                            \
  bool ClassName::supportsCollection(const OdDbObject* object, const OdString& name) const {       \
    return ::supportsCollection(object, name);                                                     \
  }                                                                                                \
  bool ClassName::hasContext(const OdDbObject* object, const OdDbObjectContext& context) const {   \
    return ::hasContext(object, context);                                                          \
  }                                                                                                \
  OdResult ClassName::removeContext(OdDbObject* object, const OdDbObjectContext& context) const {  \
    return ::removeContext(object, context);                                                       \
  }                                                                                                \
  OdResult ClassName::setDefaultContext(OdDbObject* object, const OdDbObjectContext& context)      \
      const {                                                                                      \
    return ::setDefaultContext(object, context);                                                   \
  }                                                                                                \
  OdDbObjectContextDataPtr ClassName::getDefaultContextData(const OdDbObject* object,              \
                                                            const OdString& name) const {          \
    return ::getDefaultContextData(object, name);                                                  \
  }                                                                                                \
  OdDbObjectContextDataPtr ClassName::getContextData(const OdDbObject* object,                     \
                                                     const OdDbObjectContext& context) const {     \
    return ::getContextData(object, context);                                                      \
  }
ODDB_CONTEXT_QUERIES(OdDbObjectContextAnnotPE)
ODDB_CONTEXT_QUERIES(OdDbObjectContextDimAnnotPE)
#undef ODDB_CONTEXT_QUERIES

OdResult OdDbObjectContextAnnotPE::addContext(OdDbObject* object,
                                              const OdDbObjectContext& context) const {
  // Passing this lets the shared function call the createContextData of the actual extension
  // class.
  return addCommon(this, object, context);
}

// ---------------------------------------------------------------------------------------------
// Per class

OdDbObjectContextDataPtr
OdDbObjectContextHatchPE::createContextData(const OdDbObject* object,
                                            const OdDbObjectContext& context) const {
  // The collection decides the class: annotation scales get scale data, the view collection gets
  // view data. Another collection gives null, which addContext turns into an exception.
  const OdString name = context.collectionName();
  if (name == OdString(kAnnotationScalesCollectionName))
    return makeData<OdDbHatchScaleContextData>(object, context);
  if (name == OdString(kViewCollectionName))
    return makeData<OdDbHatchViewContextData>(object, context);
  return OdDbObjectContextDataPtr();
}

OdResult OdDbObjectContextHatchPE::addContext(OdDbObject* object,
                                              const OdDbObjectContext& context) const {
  OdDbContextDataManager* manager = managerFor(object);
  if (!manager)
    return eNotImplementedYet;
  OdDbContextDataSubManager* list = listFor(manager, context);
  // View data passes this cast as well, since its class derives from the scale data; the steps
  // below therefore serve both collections.
  const OdDbHatchScaleContextDataPtr data =
      OdDbHatchScaleContextData::cast(createContextData(object, context).get());
  // A context of another collection makes no data: refused as the data's read would be.
  if (data.isNull())
    throw OdError(eNotOpenedForRead);
  // patternLines returns a copy, so the scaled lines must be handed back with setPatternLines or
  // the change would be lost.
  OdHatchPattern lines = data->patternLines();
  double factor = 0.0;
  // Dividing by the factor brings the copied pattern to the context's scale: with factor 0.5 the
  // lines are scaled by 2. A factor that cannot be read or lies within 1e-10 of zero leaves the
  // lines as copied, which avoids a division by zero.
  if (!lines.isEmpty() && data->getScale(factor) == eOk && std::fabs(factor) > 1e-10) {
    scalePatternLines(lines, 1.0 / factor);
    data->setPatternLines(lines);
  }
  if (list->contextCount() == 0)
    data->setIsDefaultContext(true);
  list->addContextData(data.get());
  saveData(manager, object);
  return eOk;
}

OdDbObjectContextDataPtr
OdDbObjectContextMTextPE::createContextData(const OdDbObject* object,
                                            const OdDbObjectContext& context) const {
  const OdDbMTextObjectContextDataPtr data = makeData<OdDbMTextObjectContextData>(object, context);
  // The copy brings over the text's defined sizes, which are then divided by the scale factor.
  // With factor 0.02 a width of 100 is stored as 5000, and paperDefinedWidth, which multiplies by
  // the factor, gives 100 again. Only the width and the defined height are converted; the other
  // copied values stay.
  double factor = 0.0;
  const OdDbAnnotationScale* scale = OdDbAnnotationScale::cast(&context).get();
  // The factor comes from the context passed in. A context that is no annotation scale, or a
  // factor near zero, leaves both sizes as copied.
  if (scale && scale->getScale(factor) == eOk && std::fabs(factor) > 1e-10) {
    data->setDefinedHeight(data->definedHeight() / factor);
    data->setWidth(data->width() / factor);
  }
  return data;
}

OdResult OdDbObjectContextMTextPE::addContext(OdDbObject* object,
                                              const OdDbObjectContext& context) const {
  return addCommon(this, object, context);
}

OdDbObjectContextDataPtr
OdDbObjectContextTextPE::createContextData(const OdDbObject* object,
                                           const OdDbObjectContext& context) const {
  // Attributes and attribute definitions are tested first because they are texts too and would
  // otherwise get the plain text data, which has no room for an embedded multi-line text.
  if (OdDbAttribute::cast(object).get() || OdDbAttributeDefinition::cast(object).get()) {
    const OdDbMTextAttributeObjectContextDataPtr data =
        makeData<OdDbMTextAttributeObjectContextData>(object, context);
    // The embedded data exists only for a multi-line attribute and holds a context of its own. It
    // has to be set to the same one, because the DWG writer files the embedded data only when its
    // context resolves.
    if (const OdDbMTextObjectContextDataPtr embedded = data->mtextContextData(); !embedded.isNull())
      embedded->setContext(&context);
    return data;
  }
  return makeData<OdDbTextObjectContextData>(object, context);
}

OdResult OdDbObjectContextTextPE::addContext(OdDbObject* object,
                                             const OdDbObjectContext& context) const {
  return addCommon(this, object, context);
}

OdDbObjectContextDataPtr
OdDbObjectContextAttributePE::createContextData(const OdDbObject* object,
                                                const OdDbObjectContext& context) const {
  return OdDbObjectContextTextPE::createContextData(object, context);
}

OdResult OdDbObjectContextAttributePE::addContext(OdDbObject* object,
                                                  const OdDbObjectContext& context) const {
  // Stricter than the text extension this class derives from: the object must be an attribute and
  // must yield a multi-line text that has an extension of its own, else an exception is thrown
  // before the attribute's list is touched.
  OdDbAttribute* attribute = OdDbAttribute::cast(object).get();
  if (!attribute)
    throw OdError(eNotThatKindOfClass);
  // Called before the multi-line text is fetched. That text gets the context first and the
  // attribute second, so the attribute's data is copied after its text has been dealt with.
  attribute->updateMTextAttribute(true);
  const OdDbMTextPtr text = attribute->getMTextAttribute();
  const OdDbObjectContextPEPtr extension = oddbObjectContextPE(text.get());
  if (text.isNull() || extension.isNull())
    throw OdError(eNotThatKindOfClass);
  extension->addContext(text.get(), context);
  return addCommon(this, object, context);
}

// For classes whose data needs nothing beyond its own copyFromObject: the macro pairs a plain
// makeData with the shared addContext.
#define ODDB_PLAIN_CONTEXT_PE(ClassName, DataClass)                                                \
  OdDbObjectContextDataPtr ClassName::createContextData(const OdDbObject* object,                  \
                                                        const OdDbObjectContext& context) const {  \
    return makeData<DataClass>(object, context);                                                   \
  }                                                                                                \
  OdResult ClassName::addContext(OdDbObject* object, const OdDbObjectContext& context) const {     \
    return addCommon(this, object, context);                                                       \
  }
ODDB_PLAIN_CONTEXT_PE(OdDbObjectContextLeaderPE, OdDbLeaderObjectContextData)
ODDB_PLAIN_CONTEXT_PE(OdDbObjectContextMLeaderPE, OdDbMLeaderObjectContextData)
#undef ODDB_PLAIN_CONTEXT_PE

// The frame's and the block reference's data take their placement here.
OdDbObjectContextDataPtr
OdDbObjectContextFcfPE::createContextData(const OdDbObject* object,
                                          const OdDbObjectContext& context) const {
  // For a frame the location and direction are set by hand, because the data class has no
  // copyFromObject of its own that would read them. An object that is no frame goes through
  // makeData and the inherited copy.
  const OdDbFcf* frame = OdDbFcf::cast(object).get();
  if (!frame)
    return makeData<OdDbFcfObjectContextData>(object, context);
  // This path bypasses makeData, so it repeats the registration test made there.
  if (!OdDbFcfObjectContextData::classDescriptor())
    throw OdError(eNotInitializedYet);
  const OdDbFcfObjectContextDataPtr data = OdDbFcfObjectContextData::createObject();
  data->setContext(&context);
  data->setLocation(frame->location());
  data->setDirection(frame->direction());
  return data;
}

OdResult OdDbObjectContextFcfPE::addContext(OdDbObject* object,
                                            const OdDbObjectContext& context) const {
  return addCommon(this, object, context);
}

OdDbObjectContextDataPtr
OdDbObjectContextBlkRefPE::createContextData(const OdDbObject* object,
                                             const OdDbObjectContext& context) const {
  const OdDbBlockReference* reference = OdDbBlockReference::cast(object).get();
  // Another object gets the inherited copy; the placement below can only be read from a block
  // reference.
  if (!reference)
    return makeData<OdDbBlkRefObjectContextData>(object, context);
  if (!OdDbBlkRefObjectContextData::classDescriptor())
    throw OdError(eNotInitializedYet);
  const OdDbBlkRefObjectContextDataPtr data = OdDbBlkRefObjectContextData::createObject();
  data->setContext(&context);
  // The reference gives its position in world coordinates, while the data keeps it in the
  // coordinate system of the normal. For normal (0,0,1) both agree; for (0,0,-1) the x axis is
  // reversed, so (10,5,2) is stored as (-10,5,-2).
  OdGePoint3d position = reference->position();
  position.transformBy(OdGeMatrix3d::worldToPlane(reference->normal()));
  data->setPositionInEcs(position);
  data->setRotation(reference->rotation());
  data->setScaleFactors(reference->scaleFactors());
  return data;
}

OdResult OdDbObjectContextBlkRefPE::addContext(OdDbObject* object,
                                               const OdDbObjectContext& context) const {
  // The reference comes first, and if it cannot take the context its attributes are left
  // untouched.
  if (const OdResult result = addCommon(this, object, context); result != eOk)
    return result;
  for (const OdDbAttributePtr& attribute : attributesOf(object)) {
    // Each attribute is added through its own extension, so that it also handles its multi-line
    // text. An attribute without an extension stops the loop with an exception.
    const OdDbObjectContextPEPtr extension = oddbObjectContextPE(attribute.get());
    if (extension.isNull())
      throw OdError(eNotThatKindOfClass);
    extension->addContext(attribute.get(), context);
  }
  return eOk;
}

OdResult OdDbObjectContextBlkRefPE::removeContext(OdDbObject* object,
                                                  const OdDbObjectContext& context) const {
  // An error here, such as a missing list, ends the call before any attribute is opened.
  if (const OdResult result = ::removeContext(object, context); result != eOk)
    return result;
  for (const OdDbAttributePtr& attribute : attributesOf(object)) {
    // Attributes keep lists of their own, so one that never received this collection is simply
    // passed over.
    if (OdDbContextDataSubManager* list = listOf(attribute.get(), context.collectionName()))
      list->removeContextData(&context);
  }
  return eOk;
}

OdResult OdDbObjectContextBlkRefPE::setDefaultContext(OdDbObject* object,
                                                      const OdDbObjectContext& context) const {
  // Keeps the attributes in step with the reference: without the loop they could go on using the
  // values of another scale. The loop also runs when the reference has a manager but no list,
  // since that counts as success.
  if (const OdResult result = ::setDefaultContext(object, context); result != eOk)
    return result;
  for (const OdDbAttributePtr& attribute : attributesOf(object)) {
    if (OdDbContextDataSubManager* list = listOf(attribute.get(), context.collectionName()))
      list->setDefaultContext(&context);
  }
  return eOk;
}

namespace {

// The dimension addContext: a second scale's data has no block of its own yet.
OdResult addDimensionContext(const OdDbObjectContextPE* extension, OdDbObject* object,
                             const OdDbObjectContext& context) {
  OdDbContextDataManager* manager = managerFor(object);
  if (!manager)
    return eNotImplementedYet;
  OdDbContextDataSubManager* list = listFor(manager, context);
  const OdDbDimensionObjectContextDataPtr data =
      OdDbDimensionObjectContextData::cast(extension->createContextData(object, context).get());
  // Refuses null data and also data of a class that is not dimension data, because the block
  // handling below needs the dimension interface.
  if (data.isNull())
    throw OdError(eNotThatKindOfClass);
  // The first data keeps the block copied from the dimension, as it describes the dimension as it
  // stands. Data for a further scale starts without one, or two scales would refer to the same
  // block.
  if (list->contextCount() == 0) {
    data->setIsDefaultContext(true);
  } else {
    data->setBlockId(OdDbObjectId());
    // Needed besides the line above: setBlockId releases the cached block only for a non-null id,
    // so a null id alone would leave it in place.
    data->setCachedBlock(nullptr);
  }
  list->addContextData(data.get());
  saveData(manager, object);
  return eOk;
}

} // namespace

// Ties a dimension extension to its data class, whose copy takes the points of the dimension kind
// it serves. Adding goes through addDimensionContext, not addCommon, because of the block.
#define ODDB_DIMENSION_CONTEXT_PE(ClassName, DataClass)                                            \
  OdDbObjectContextDataPtr ClassName::createContextData(const OdDbObject* object,                  \
                                                        const OdDbObjectContext& context) const {  \
    return makeData<DataClass>(object, context);                                                   \
  }                                                                                                \
  OdResult ClassName::addContext(OdDbObject* object, const OdDbObjectContext& context) const {     \
    return addDimensionContext(this, object, context);                                             \
  }
ODDB_DIMENSION_CONTEXT_PE(OdDbObjectContextAlDimPE, OdDbAlignedDimensionObjectContextData)
ODDB_DIMENSION_CONTEXT_PE(OdDbObjectContextAngDimPE, OdDbAngularDimensionObjectContextData)
ODDB_DIMENSION_CONTEXT_PE(OdDbObjectContextDmDimPE, OdDbDiametricDimensionObjectContextData)
ODDB_DIMENSION_CONTEXT_PE(OdDbObjectContextOrdDimPE, OdDbOrdinateDimensionObjectContextData)
ODDB_DIMENSION_CONTEXT_PE(OdDbObjectContextRaDimPE, OdDbRadialDimensionObjectContextData)
ODDB_DIMENSION_CONTEXT_PE(OdDbObjectContextRaDimLrgPE, OdDbRadialDimensionLargeObjectContextData)
#undef ODDB_DIMENSION_CONTEXT_PE

// ---------------------------------------------------------------------------------------------
// Registration

namespace {

// Holds functions instead of class pointers, because descriptors are null until registration and
// this table is built earlier. They are called anew on each registration and removal.
struct Attachment {
  OdRxClass* (*entityClass)();
  OdRxClass* (*extensionClass)();
};

// The entity classes that have an extension, in the order of registration.
const Attachment kAttachments[] = {
    {&OdDbHatch::classDescriptor, &OdDbObjectContextHatchPE::classDescriptor},
    {&OdDbMText::classDescriptor, &OdDbObjectContextMTextPE::classDescriptor},
    {&OdDbText::classDescriptor, &OdDbObjectContextTextPE::classDescriptor},
    {&OdDbAttributeDefinition::classDescriptor, &OdDbObjectContextTextPE::classDescriptor},
    {&OdDbAttribute::classDescriptor, &OdDbObjectContextAttributePE::classDescriptor},
    {&OdDbLeader::classDescriptor, &OdDbObjectContextLeaderPE::classDescriptor},
    {&OdDbMLeader::classDescriptor, &OdDbObjectContextMLeaderPE::classDescriptor},
    {&OdDbFcf::classDescriptor, &OdDbObjectContextFcfPE::classDescriptor},
    {&OdDbBlockReference::classDescriptor, &OdDbObjectContextBlkRefPE::classDescriptor},
    {&OdDbAlignedDimension::classDescriptor, &OdDbObjectContextAlDimPE::classDescriptor},
    {&OdDb2LineAngularDimension::classDescriptor, &OdDbObjectContextAngDimPE::classDescriptor},
    {&OdDb3PointAngularDimension::classDescriptor, &OdDbObjectContextAngDimPE::classDescriptor},
    {&OdDbDiametricDimension::classDescriptor, &OdDbObjectContextDmDimPE::classDescriptor},
    {&OdDbOrdinateDimension::classDescriptor, &OdDbObjectContextOrdDimPE::classDescriptor},
    {&OdDbRadialDimension::classDescriptor, &OdDbObjectContextRaDimPE::classDescriptor},
    {&OdDbRotatedDimension::classDescriptor, &OdDbObjectContextAlDimPE::classDescriptor},
};

using RxInit = void (*)();
// Bases stand before the classes derived from them: text before attribute, radial before large
// radial. A new extension class needs an entry here and one in kUninits.
const RxInit kInits[] = {
    &OdDbObjectContextHatchPE::rxInit,  &OdDbObjectContextMTextPE::rxInit,
    &OdDbObjectContextTextPE::rxInit,   &OdDbObjectContextAttributePE::rxInit,
    &OdDbObjectContextLeaderPE::rxInit, &OdDbObjectContextMLeaderPE::rxInit,
    &OdDbObjectContextFcfPE::rxInit,    &OdDbObjectContextBlkRefPE::rxInit,
    &OdDbObjectContextAlDimPE::rxInit,  &OdDbObjectContextAngDimPE::rxInit,
    &OdDbObjectContextDmDimPE::rxInit,  &OdDbObjectContextOrdDimPE::rxInit,
    &OdDbObjectContextRaDimPE::rxInit,  &OdDbObjectContextRaDimLrgPE::rxInit,
};
// The exact reverse of kInits, so that no class is taken down while one derived from it is still
// registered.
const RxInit kUninits[] = {
    &OdDbObjectContextRaDimLrgPE::rxUninit,  &OdDbObjectContextRaDimPE::rxUninit,
    &OdDbObjectContextOrdDimPE::rxUninit,    &OdDbObjectContextDmDimPE::rxUninit,
    &OdDbObjectContextAngDimPE::rxUninit,    &OdDbObjectContextAlDimPE::rxUninit,
    &OdDbObjectContextBlkRefPE::rxUninit,    &OdDbObjectContextFcfPE::rxUninit,
    &OdDbObjectContextMLeaderPE::rxUninit,   &OdDbObjectContextLeaderPE::rxUninit,
    &OdDbObjectContextAttributePE::rxUninit, &OdDbObjectContextTextPE::rxUninit,
    &OdDbObjectContextMTextPE::rxUninit,     &OdDbObjectContextHatchPE::rxUninit,
};

// Undoes the attachments one by one, skipping entity or extension classes that are not registered.
// Without the interface class nothing can be looked up, so it returns at once.
void detachAll() {
  OdRxClass* interfaceClass = OdDbObjectContextInterface::classDescriptor();
  if (!interfaceClass)
    return;
  for (const Attachment& attachment : kAttachments) {
    OdRxClass* entityClass = attachment.entityClass();
    OdRxClass* extensionClass = attachment.extensionClass();
    if (!entityClass || !extensionClass)
      continue;
    // Detaches only when the extension found is of the class listed in the table; one that other
    // code attached in its place stays. The smart pointer keeps the extension alive through the
    // comparison and the detaching.
    const OdRxObjectPtr attached = entityClass->extensionFor(interfaceClass);
    if (!attached.isNull() && attached->getRxClass() == extensionClass)
      entityClass->detachExtension(interfaceClass);
  }
}

} // namespace

void oddbRegisterObjectContextExtensions() {
  // All classes are set up before the first attachment, since the loop below calls createInstance
  // on their descriptors.
  for (const RxInit init : kInits)
    init();
  OdRxClass* interfaceClass = OdDbObjectContextInterface::classDescriptor();
  for (const Attachment& attachment : kAttachments) {
    OdRxClass* entityClass = attachment.entityClass();
    // An entity class that is not registered is skipped and simply stays without an extension.
    if (!entityClass)
      continue;
    // Each row gets an instance of its own, even where two entity classes share an extension
    // class, as the aligned and rotated dimensions do. It is attached under the interface class,
    // the same key detachAll looks it up by.
    const OdRxObjectPtr extension = attachment.extensionClass()->createInstance();
    entityClass->attachExtension(interfaceClass, extension.get());
  }
}

void oddbUnregisterObjectContextExtensions() {
  // Must come before the classes are taken down: detachAll compares descriptors to recognise its
  // extensions, and no instance should stay attached once its class is gone.
  detachAll();
  for (const RxInit uninit : kUninits)
    uninit();
}
