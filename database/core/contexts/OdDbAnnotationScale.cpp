#include "database/core/contexts/OdDbAnnotationScale.h"

#include "database/core/contexts/OdDbScale.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObject.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <cmath>
#include <map>

namespace {

constexpr double kZeroUnits = 1e-10;

using ContextMap = std::map<OdString, OdDbAnnotationScalePtr>;

class ContextIterator : public OdDbObjectContextCollectionIterator {
public:
  explicit ContextIterator(const ContextMap& contexts)
      : m_pContexts(&contexts), m_position(contexts.begin()) {}

  OdResult start() override {
    m_position = m_pContexts->begin();
    return eOk;
  }
  bool next() override {
    if (m_position == m_pContexts->end())
      return false;
    ++m_position;
    return true;
  }
  bool done() const override { return m_position == m_pContexts->end(); }
  OdDbObjectContextPtr getContext() const override {
    if (done())
      return OdDbObjectContextPtr();
    return OdDbObjectContextPtr(m_position->second.get());
  }

private:
  // Not counted: an iterator must not outlive its collection.
  const ContextMap* m_pContexts;
  ContextMap::const_iterator m_position;
};

// The scale object behind a context's id, open for read; null when the id has no object.
OdDbScalePtr openScale(const OdDbObjectId& scaleId) {
  if (!scaleId.isValid())
    return OdDbScalePtr();
  const OdDbObjectPtr object = scaleId.openObjectOrNull(OdDb::kForRead, true);
  if (object.isNull())
    return OdDbScalePtr();
  return OdDbScale::castChecked(object.get());
}

OdRxObjectPtr newAnnotationScale() {
  return OdRxObjectImpl<OdDbAnnotationScale>::createObject();
}

OdRxObjectPtr newAnnotationScaleCollection() {
  return OdRxObjectImpl<OdDbAnnotationScaleCollection>::createObject();
}

OdRxObjectPtr newAnnotationScaleViewCollection() {
  return OdRxObjectImpl<OdDbAnnotationScaleViewCollection>::createObject();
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
  return reinterpret_cast<OdIntPtr>(m_scaleId.stub());
}

OdString OdDbAnnotationScale::collectionName() const {
  return OdString(kAnnotationScalesCollectionName);
}

double OdDbAnnotationScale::getPaperUnits() const {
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
  if (!(units > 0.0))
    return eInvalidInput;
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
  if (std::fabs(m_drawingUnits) <= kZeroUnits)
    return eAnArithmeticOverflow;
  value = m_paperUnits / m_drawingUnits;
  return eOk;
}

void OdDbAnnotationScale::setFromScale(const OdDbScale* scale) {
  m_name = scale->scaleName();
  m_paperUnits = scale->paperUnits();
  m_drawingUnits = scale->drawingUnits();
  m_unitScale = scale->isUnitScale();
  m_temporary = scale->isTemporary();
  m_scaleId = scale->objectId();
}

struct OdDbAnnotationScaleCollection::Data {
  OdDbDatabase* m_pDatabase = nullptr;
  mutable OdDbObjectContextPtr m_pCurrent;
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
  if (m_pData->m_pCurrent.isNull() && requestingObject) {
    if (OdDbDatabase* database = requestingObject->database())
      m_pData->m_pCurrent = OdDbObjectContextPtr(database->getCANNOSCALE().get());
  }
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
  m_pData->m_pCurrent = OdDbObjectContextPtr(found->second.get());
  return eOk;
}

OdDbObjectContextPtr OdDbAnnotationScaleCollection::getContext(const OdString& name) const {
  const auto found = m_pData->m_contexts.find(name);
  if (found == m_pData->m_contexts.end())
    return OdDbObjectContextPtr();
  return OdDbObjectContextPtr(found->second.get());
}

bool OdDbAnnotationScaleCollection::hasContext(const OdString& name) const {
  return m_pData->m_contexts.count(name) != 0;
}

OdDbObjectContextCollectionIteratorPtr OdDbAnnotationScaleCollection::newIterator() const {
  return OdRxObjectImpl<ContextIterator, OdDbObjectContextCollectionIterator>::createObject(
      m_pData->m_contexts);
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
  const OdDbAnnotationScalePtr context = OdRxObjectImpl<OdDbAnnotationScale>::createObject();
  context->setFromScale(scale);
  m_pData->m_contexts[context->getName()] = context;
  return context;
}

// Registered under the context collection, as the scale collection is: the view collection does
// not answer to the scale collection's class.
OD_RX_DEFINE_CLASS(OdDbAnnotationScaleViewCollection, OdDbObjectContextCollection,
                   newAnnotationScaleViewCollection)

OdString OdDbAnnotationScaleViewCollection::name() const {
  return OdString(kAnnotationScaleViewCollectionName);
}
