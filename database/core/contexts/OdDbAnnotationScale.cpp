/*
 * Implements annotation scales as named contexts, the collections that file them by name, and the
 * iterators over those collections. A context can carry the id of a scale object in the drawing;
 * while that object opens, units are read from it, otherwise from the context's own copy. Adding
 * or removing a context also writes the database's scale list, so a collection needs its database
 * set first, while filing a context for an existing scale object touches only the collection. The
 * view variants supply their own names, context class and iterator and reuse the rest.
 */
#include "database/core/contexts/OdDbAnnotationScale.h"

#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObject.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <map>
#include <mutex>

namespace {

// Drawing units no larger than this in magnitude count as zero when getScale divides by them.
constexpr double kZeroUnits = 1e-10;

// OdString::compare's order (code units), compared in place.
struct NameLess {
  // Letter case matters. A prefix sorts first, because its terminating zero is compared with the
  // other name's next unit: "1:1" comes before "1:10".
  bool operator()(const OdString& left, const OdString& right) const {
    const OdChar* l = left.wideChars();
    const OdChar* r = right.wideChars();
    while (*l && *l == *r) {
      ++l;
      ++r;
    }
    return *l < *r;
  }
};

using ContextMap = std::map<OdString, OdDbAnnotationScalePtr, NameLess>;

// The scale object behind a context's id, open for read; null when the id has no object.
OdDbScalePtr openScale(const OdDbObjectId& scaleId) {
  if (!scaleId.isValid())
    return OdDbScalePtr();
  // Erased scale objects are opened too, so a context still reads the units of a scale that has
  // been erased.
  const OdDbObjectPtr object = scaleId.openObjectOrNull(OdDb::kForRead, true);
  if (object.isNull())
    return OdDbScalePtr();
  return OdDbScale::castChecked(object.get());
}

// These creators are handed to the class definitions below, which use them to make an object from
// its class description.
OdRxObjectPtr newAnnotationScale() {
  return OdRxObjectImpl<OdDbAnnotationScale>::createObject();
}

OdRxObjectPtr newAnnotationScaleView() {
  return OdRxObjectImpl<OdDbAnnotationScaleView>::createObject();
}

OdRxObjectPtr newAnnotationScaleCollection() {
  return OdRxObjectImpl<OdDbAnnotationScaleCollection>::createObject();
}

OdRxObjectPtr newAnnotationScaleViewCollection() {
  return OdRxObjectImpl<OdDbAnnotationScaleViewCollection>::createObject();
}

OdRxObjectPtr newCollectionIterator() {
  return OdRxObjectImpl<OdDbAnnotationScaleCollectionIterator>::createObject();
}

OdRxObjectPtr newViewCollectionIterator() {
  return OdRxObjectImpl<OdDbAnnotationScaleViewCollectionIterator>::createObject();
}

// The scale list of the database, made with the default scales when missing or empty, open for
// write.
OdDbDictionaryPtr openScaleListForWrite(OdDbDatabase* database) {
  const OdDbObjectId listId = database->getScaleListDictionaryId(/*createIfNotFound=*/true);
  return OdDbDictionary::castChecked(listId.openObjectOrThrow(OdDb::kForWrite).get());
}

} // namespace

OD_RX_DEFINE_CLASS(OdDbAnnotationScale, OdDbObjectContext, newAnnotationScale)

OdString OdDbAnnotationScale::getName() const {
  return m_name;
}

OdResult OdDbAnnotationScale::setName(const OdString& name) {
  m_name = name;
  return eOk;
}

OdIntPtr OdDbAnnotationScale::uniqueIdentifier() const {
  // The address of the id's stub serves as the identifier; removeContext turns it back into an
  // object id, so the two conversions must stay matched.
  return reinterpret_cast<OdIntPtr>(m_scaleId.stub());
}

OdString OdDbAnnotationScale::collectionName() const {
  return OdString(kAnnotationScalesCollectionName);
}

double OdDbAnnotationScale::getPaperUnits() const {
  // The drawing's scale object takes precedence, so edits to it show here without refreshing the
  // context.
  if (const OdDbScalePtr scale = openScale(m_scaleId))
    return scale->paperUnits();
  return m_paperUnits;
}

double OdDbAnnotationScale::getDrawingUnits() const {
  if (const OdDbScalePtr scale = openScale(m_scaleId))
    return scale->drawingUnits();
  return m_drawingUnits;
}

OdResult OdDbAnnotationScale::setPaperUnits(double units) {
  // Written as a negated comparison so that NaN is refused along with zero and negative values.
  if (!(units > 0.0))
    return eInvalidInput;
  // Changes only the context's own copy; while the scale object opens, getPaperUnits keeps
  // answering from that object.
  m_paperUnits = units;
  return eOk;
}

OdResult OdDbAnnotationScale::setDrawingUnits(double units) {
  if (!(units > 0.0))
    return eInvalidInput;
  m_drawingUnits = units;
  return eOk;
}

OdResult OdDbAnnotationScale::getScale(double& value) const {
  if (const OdDbScalePtr scale = openScale(m_scaleId)) {
    value = scale->scale();
    return eOk;
  }
  // Without a scale object the factor comes from the stored units: 1 paper unit to 50 drawing
  // units gives 0.02. On overflow the caller's value is left unchanged.
  if (std::fabs(m_drawingUnits) <= kZeroUnits)
    return eAnArithmeticOverflow;
  value = m_paperUnits / m_drawingUnits;
  return eOk;
}

bool OdDbAnnotationScale::isTemporary() const {
  return m_temporary;
}

bool OdDbAnnotationScale::matchScaleId(const OdDbObjectId& id) const {
  // A context not tied to a scale object holds the null id, so a null argument matches it.
  return id == m_scaleId;
}

void OdDbAnnotationScale::copyFromObject(const OdRxObject* source) {
  // Copying another context also copies its scale id, so both then read their units from the same
  // scale object.
  if (const auto* context = dynamic_cast<const OdDbAnnotationScale*>(source)) {
    m_name = context->m_name;
    m_paperUnits = context->m_paperUnits;
    m_drawingUnits = context->m_drawingUnits;
    m_unitScale = context->m_unitScale;
    m_temporary = context->m_temporary;
    m_scaleId = context->m_scaleId;
    return;
  }
  // Exactly the scale class: a class derived from it may keep another record.
  if (!source || source->getRxClass() != OdDbScale::classDescriptor() ||
      !OdDbScale::classDescriptor())
    return;
  // The exact class test above is what makes this static cast valid.
  const auto* scale = static_cast<const OdDbScale*>(source);
  m_name = scale->scaleName();
  m_paperUnits = scale->paperUnits();
  m_drawingUnits = scale->drawingUnits();
  m_unitScale = scale->isUnitScale();
  m_temporary = scale->isTemporary();
  // The copy is deliberately left untied: it keeps the values just read and does not follow later
  // changes to the scale object, in contrast to setFromScale.
  m_scaleId = OdDbObjectId();
}

void OdDbAnnotationScale::setFromScale(const OdDbScale* scale) {
  m_name = scale->scaleName();
  m_paperUnits = scale->paperUnits();
  m_drawingUnits = scale->drawingUnits();
  m_unitScale = scale->isUnitScale();
  m_temporary = scale->isTemporary();
  // Recording the id ties the context to the scale object, which then supplies its units whenever
  // it opens. The scale must not be null.
  m_scaleId = scale->objectId();
}

OD_RX_DEFINE_CLASS(OdDbAnnotationScaleView, OdDbAnnotationScale, newAnnotationScaleView)

OdString OdDbAnnotationScaleView::collectionName() const {
  return OdString(kAnnotationScaleViewCollectionName);
}

// Shared state of a collection. The mutex covers only the current context; the map and the
// database pointer are used without it, so changes to the contexts must not run alongside other
// uses of them. The database is not owned.
struct OdDbAnnotationScaleCollection::Data {
  OdDbDatabase* m_pDatabase = nullptr;
  // The current scale is set on first asking, which threads of one regeneration may do at once.
  mutable std::mutex m_currentMutex;
  mutable OdDbObjectContextPtr m_pCurrent;
  // Keyed by the name a context had when filed; renaming the context afterwards does not move its
  // entry.
  ContextMap m_contexts;
};

OD_RX_DEFINE_CLASS(OdDbAnnotationScaleCollection, OdDbObjectContextCollection,
                   newAnnotationScaleCollection)

OdDbAnnotationScaleCollection::OdDbAnnotationScaleCollection() : m_pData(new Data) {}

OdDbAnnotationScaleCollection::~OdDbAnnotationScaleCollection() {
  delete m_pData;
}

OdString OdDbAnnotationScaleCollection::name() const {
  return OdString(kAnnotationScalesCollectionName);
}

OdDbObjectContextPtr
OdDbAnnotationScaleCollection::currentContext(const OdDbObject* requestingObject) const {
  {
    const std::lock_guard<std::mutex> lock(m_pData->m_currentMutex);
    // With no requesting object there is no database to ask, so the answer is whatever is held,
    // possibly null.
    if (!m_pData->m_pCurrent.isNull() || !requestingObject)
      return m_pData->m_pCurrent;
  }
  OdDbDatabase* database = requestingObject->database();
  if (!database)
    return OdDbObjectContextPtr();
  // Asked outside the lock: the database's scale may look at this collection.
  const OdDbObjectContextPtr fallback(database->getCANNOSCALE().get());
  // The lock was released meanwhile, so another thread may have set the current scale; the first
  // one stored wins and is what every later caller gets. If the database gave null, nothing is
  // settled and the next call asks again.
  const std::lock_guard<std::mutex> lock(m_pData->m_currentMutex);
  if (m_pData->m_pCurrent.isNull())
    m_pData->m_pCurrent = fallback;
  return m_pData->m_pCurrent;
}

OdResult OdDbAnnotationScaleCollection::setCurrentContext(const OdDbObjectContext* context) {
  if (!context)
    return eInvalidInput;
  const OdString contextName = context->getName();
  if (contextName.isEmpty())
    return eInvalidInput;
  const auto found = m_pData->m_contexts.find(contextName);
  if (found == m_pData->m_contexts.end())
    return eKeyNotFound;
  const std::lock_guard<std::mutex> lock(m_pData->m_currentMutex);
  // The argument serves only to give a name; the context filed under that name becomes current,
  // even when the argument is a different object.
  m_pData->m_pCurrent = OdDbObjectContextPtr(found->second.get());
  return eOk;
}

OdResult OdDbAnnotationScaleCollection::addContext(const OdDbObjectContext* context) {
  OdRxClass* expected = contextClass();
  // This class test also justifies the unchecked downcast below. The expected class comes from
  // contextClass, which the view collection defines for itself.
  if (!context || !expected || !context->getRxClass() ||
      !context->getRxClass()->isDerivedFrom(expected))
    return eInvalidInput;
  // The context itself is held, and learns the id of the scale object made for it.
  auto* scaleContext = const_cast<OdDbAnnotationScale*>(
      static_cast<const OdDbAnnotationScale*>(static_cast<const OdRxObject*>(context)));
  const OdString contextName = scaleContext->getName();
  if (contextName.isEmpty())
    return eInvalidInput;
  // A name already filed counts as success: the existing context stays, and neither the scale list
  // nor the given context is touched.
  if (m_pData->m_contexts.count(contextName) != 0)
    return eOk;
  if (!m_pData->m_pDatabase)
    return eNoDatabase;
  const OdDbDictionaryPtr scaleList = openScaleListForWrite(m_pData->m_pDatabase);
  const OdDbScalePtr scale = OdDbScale::createObject();
  // The units are read through the getters, so a context already tied to a scale object passes on
  // that object's values.
  scale->setDrawingUnits(scaleContext->getDrawingUnits());
  scale->setPaperUnits(scaleContext->getPaperUnits());
  scale->setIsTemporary(false);
  scale->setIsUnitScale(false);
  scale->setScaleName(contextName);
  const OdDbObjectId scaleId = scaleList->setEntry(oddbNextScaleListKey(scaleList), scale.get());
  // From here the context reads its units from the new scale object instead of its own copy.
  scaleContext->setScaleId(scaleId);
  m_pData->m_contexts[contextName] = OdDbAnnotationScalePtr(scaleContext);
  return eOk;
}

OdResult OdDbAnnotationScaleCollection::removeContext(const OdString& contextName) {
  {
    const std::lock_guard<std::mutex> lock(m_pData->m_currentMutex);
    // Dropping the current context makes the next currentContext call ask the database again. This
    // happens before the lookups below, so it stands even when the call then returns eKeyNotFound
    // or eNoDatabase.
    if (!m_pData->m_pCurrent.isNull() && m_pData->m_pCurrent->getName() == contextName)
      m_pData->m_pCurrent.release();
  }
  const auto found = m_pData->m_contexts.find(contextName);
  if (found == m_pData->m_contexts.end())
    return eKeyNotFound;
  if (!m_pData->m_pDatabase)
    return eNoDatabase;
  const OdDbDictionaryPtr scaleList = openScaleListForWrite(m_pData->m_pDatabase);
  // The list entry must go before the map entry, because the context's identifier is what finds it
  // in the list.
  scaleList->removeEntryById(OdDbObjectId(reinterpret_cast<OdDbStub*>(
      m_pData->m_contexts.find(contextName)->second->uniqueIdentifier())));
  m_pData->m_contexts.erase(contextName);
  return eOk;
}

OdResult OdDbAnnotationScaleCollection::lockContext(const OdDbObjectContext*) {
  return eNotImplementedYet;
}

OdResult OdDbAnnotationScaleCollection::unlockContext() {
  return eNotImplementedYet;
}

bool OdDbAnnotationScaleCollection::locked() const {
  return true;
}

OdDbObjectContextPtr OdDbAnnotationScaleCollection::getContext(const OdString& name) const {
  // The name must match exactly, including letter case. The context returned is the filed object
  // itself, not a copy.
  const auto found = m_pData->m_contexts.find(name);
  if (found == m_pData->m_contexts.end())
    return OdDbObjectContextPtr();
  return OdDbObjectContextPtr(found->second.get());
}

bool OdDbAnnotationScaleCollection::hasContext(const OdString& name) const {
  return m_pData->m_contexts.count(name) != 0;
}

OdDbObjectContextCollectionIteratorPtr OdDbAnnotationScaleCollection::newIterator() const {
  const OdSmartPtr<OdDbAnnotationScaleCollectionIterator> iterator = newIteratorObject();
  // The iterator object comes from newIteratorObject so that the view collection can supply its
  // own kind; it has nothing to walk until attached.
  iterator->attach(this);
  return OdDbObjectContextCollectionIteratorPtr(iterator.get());
}

OdDbDatabase* OdDbAnnotationScaleCollection::database() const {
  return m_pData->m_pDatabase;
}

void OdDbAnnotationScaleCollection::setDatabase(OdDbDatabase* database) {
  m_pData->m_pDatabase = database;
}

bool OdDbAnnotationScaleCollection::isEmpty() const {
  return m_pData->m_contexts.empty();
}

OdDbAnnotationScalePtr OdDbAnnotationScaleCollection::setScaleContext(const OdDbScale* scale) {
  const OdDbAnnotationScalePtr context = newContext();
  context->setFromScale(scale);
  // A context already filed under the name is replaced, where addContext would keep it. The scale
  // list is not written, as the scale object exists already.
  m_pData->m_contexts.insert_or_assign(context->getName(), context);
  return context;
}

OdRxClass* OdDbAnnotationScaleCollection::contextClass() const {
  return OdDbAnnotationScale::classDescriptor();
}

OdDbAnnotationScalePtr OdDbAnnotationScaleCollection::newContext() const {
  // setScaleContext gets its empty contexts from here; the view collection has its own version
  // that makes view contexts.
  return OdRxObjectImpl<OdDbAnnotationScale>::createObject();
}

OdSmartPtr<OdDbAnnotationScaleCollectionIterator>
OdDbAnnotationScaleCollection::newIteratorObject() const {
  return OdRxObjectImpl<OdDbAnnotationScaleCollectionIterator>::createObject();
}

// Registered under the context collection, as the scale collection is: the view collection does
// not answer to the scale collection's class.
OD_RX_DEFINE_CLASS(OdDbAnnotationScaleViewCollection, OdDbObjectContextCollection,
                   newAnnotationScaleViewCollection)

OdString OdDbAnnotationScaleViewCollection::name() const {
  return OdString(kAnnotationScaleViewCollectionName);
}

OdRxClass* OdDbAnnotationScaleViewCollection::contextClass() const {
  return OdDbAnnotationScaleView::classDescriptor();
}

OdDbAnnotationScalePtr OdDbAnnotationScaleViewCollection::newContext() const {
  return OdDbAnnotationScalePtr(OdRxObjectImpl<OdDbAnnotationScaleView>::createObject().get());
}

OdSmartPtr<OdDbAnnotationScaleCollectionIterator>
OdDbAnnotationScaleViewCollection::newIteratorObject() const {
  return OdSmartPtr<OdDbAnnotationScaleCollectionIterator>(
      OdRxObjectImpl<OdDbAnnotationScaleViewCollectionIterator>::createObject().get());
}

// Points into the collection's live map instead of a snapshot, so the collection must outlive the
// iterator. Adding contexts or removing others leaves the position valid, but removing the context
// it stands on does not.
struct OdDbAnnotationScaleCollectionIterator::Position {
  const ContextMap* m_pContexts = nullptr;
  ContextMap::const_iterator m_position;
};

OD_RX_DEFINE_CLASS(OdDbAnnotationScaleCollectionIterator, OdDbObjectContextCollectionIterator,
                   newCollectionIterator)

OdDbAnnotationScaleCollectionIterator::OdDbAnnotationScaleCollectionIterator()
    : m_pPosition(new Position) {}

OdDbAnnotationScaleCollectionIterator::~OdDbAnnotationScaleCollectionIterator() {
  delete m_pPosition;
}

void OdDbAnnotationScaleCollectionIterator::attach(
    const OdDbAnnotationScaleCollection* collection) {
  // A null collection detaches the iterator, which then reports done.
  m_pPosition->m_pContexts = collection ? &collection->m_pData->m_contexts : nullptr;
  start();
}

OdResult OdDbAnnotationScaleCollectionIterator::start() {
  // With no collection attached there is nothing to rewind, and the call still succeeds.
  if (m_pPosition->m_pContexts)
    m_pPosition->m_position = m_pPosition->m_pContexts->begin();
  return eOk;
}

bool OdDbAnnotationScaleCollectionIterator::next() {
  if (done())
    return false;
  ++m_pPosition->m_position;
  // True means the position moved, not that a context is there: with a single context the first
  // call returns true and done() is then true as well. Loops should therefore test done().
  return true;
}

bool OdDbAnnotationScaleCollectionIterator::done() const {
  // The null test comes first because an unattached position must not be compared with anything.
  return !m_pPosition->m_pContexts || m_pPosition->m_position == m_pPosition->m_pContexts->end();
}

OdDbObjectContextPtr OdDbAnnotationScaleCollectionIterator::getContext() const {
  // Past the end there is no element to read, so the answer is a null context.
  if (done())
    return OdDbObjectContextPtr();
  return OdDbObjectContextPtr(m_pPosition->m_position->second.get());
}

OD_RX_DEFINE_CLASS(OdDbAnnotationScaleViewCollectionIterator, OdDbObjectContextCollectionIterator,
                   newViewCollectionIterator)

OdString oddbNextScaleListKey(const OdDbDictionary* scaleList) {
  // The key names the number of entries before the addition; after removals that key can be in
  // use, and storing under it would replace another scale.
  for (OdUInt32 count = scaleList->numEntries();; ++count) {
    // The letter counts tens and the digit counts units: an empty list gives "A0", and 23 entries
    // give 65 + 2, "C", and 3, so "C3".
    const OdString letter(OdChar(65 + count / 10), 1);
    OdString key;
    key.formatPrintf(u"%ls%d", letter, int(count % 10));
    // With A0, A1 and A2 stored and A1 removed, two entries remain; "A2" is tried, found in use,
    // and "A3" is returned.
    if (!scaleList->hasEntryNamed(key))
      return key;
  }
}
