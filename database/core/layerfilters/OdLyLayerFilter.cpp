/*
 * Keeps a tree of layer filters in memory and moves it between a database's layer table and its
 * callers. The manager builds the two built-in filters, then hangs the stored ones below the root:
 * an xrecord per filter, with the children in a dictionary under that xrecord's own extension
 * dictionary. Loading and saving walk this nesting by recursion and must agree on the order of
 * groups in a record. What getFilters reads is not kept by the manager; a tree is held, and the
 * drawing changed, once setFilters is called. The classes must be registered first, since stored
 * filters are created by class name.
 */
#include "database/core/layerfilters/OdLyLayerFilter.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/layerfilters/OdLyLayerFilterExpr.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecDxfFiler.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

#include <memory>

// State of a filter, owned through OdLyLayerFilter::m_pImpl. The destructor is virtual because a
// group's larger state is deleted through this base.
class OdLyLayerFilterImpl {
public:
  virtual ~OdLyLayerFilterImpl() = default;

  OdString m_name;
  // Plain back pointer: the parent's list holds the child by smart pointer, so a counted pointer
  // here would make a cycle that is never released.
  OdLyLayerFilter* m_pParent = nullptr;
  OdLyLayerFilterArray m_nested;
  OdString m_expression;
  // Parsed form of m_expression; null means no condition, and the filter passes every layer.
  // setFilterExpression changes the two together.
  std::unique_ptr<OdLyBoolExprImpl> m_pTree;
  OdDbDatabase* m_pDatabase = nullptr;
};

namespace {

class OdLyGroupFilterImpl : public OdLyLayerFilterImpl {
public:
  OdArray<OdDbObjectId> m_layerIds;
};

// Unchecked cast, valid just for the state that the OdLyLayerGroup constructor creates. Call it
// from group methods only.
OdLyGroupFilterImpl* groupImpl(OdLyLayerFilterImpl* impl) {
  return static_cast<OdLyGroupFilterImpl*>(impl);
}

const OdChar* const kFilterDictionary = u"ACLYDICTIONARY";
const OdChar* const kOldFilterDictionary = u"ACAD_LAYERFILTERS";

} // namespace

// clang-format off
OD_RX_DEFINE_CLASS(OdLyLayerFilterManager, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdLyLayerFilterManagerImpl, OdLyLayerFilterManager,
                   &OdLyLayerFilterManagerImpl::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdLyLayerFilter, OdRxObject, &OdLyLayerFilter::pseudoConstructor,
                   .dxfName = u"AcLyLayerFilter", .className = u"AcLyLayerFilter")
OD_RX_DEFINE_CLASS(OdLyRootFilter, OdLyLayerFilter, &OdLyRootFilter::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdLyLayerGroup, OdLyLayerFilter, &OdLyLayerGroup::pseudoConstructor,
                   .dxfName = u"AcLyLayerGroup", .className = u"AcLyLayerGroup")
OD_RX_DEFINE_CLASS(OdLyInUseFilter, OdLyLayerFilter, &OdLyInUseFilter::pseudoConstructor)
// clang-format on

OdLyLayerFilter::OdLyLayerFilter() : OdLyLayerFilter(new OdLyLayerFilterImpl) {}

// Takes ownership of the state, which the destructor deletes.
OdLyLayerFilter::OdLyLayerFilter(OdLyLayerFilterImpl* impl) : m_pImpl(impl) {}

OdLyLayerFilter::~OdLyLayerFilter() {
  // Nested filters that outlive this one must not reach it.
  for (const OdLyLayerFilterPtr& nested : m_pImpl->m_nested) {
    // A filter added to a second parent points to the later one, so the link is cleared only when
    // it still leads here.
    if (nested->m_pImpl->m_pParent == this)
      nested->m_pImpl->m_pParent = nullptr;
  }
  delete m_pImpl;
}

OdRxObjectPtr OdLyLayerFilter::pseudoConstructor() {
  return OdRxObjectImpl<OdLyLayerFilter>::createObject();
}

OdString OdLyLayerFilter::name() const {
  return m_pImpl->m_name;
}

bool OdLyLayerFilter::setName(const OdString& name) {
  // A negative index means that none of the three characters occurs. "Walls#1" is refused, for
  // example, and the earlier name stays.
  if (name.findAnyOf(u"$#*") >= 0)
    return false;
  m_pImpl->m_name = name;
  return true;
}

bool OdLyLayerFilter::allowRename() const {
  return true;
}

OdLyLayerFilter* OdLyLayerFilter::parent() const {
  return m_pImpl->m_pParent;
}

const OdLyLayerFilterArray& OdLyLayerFilter::nestedFilters() const {
  return m_pImpl->m_nested;
}

// The filter must not be null. It is not taken out of a list that already holds it; only its
// parent pointer moves to this filter.
void OdLyLayerFilter::addNested(OdLyLayerFilter* filter) {
  m_pImpl->m_nested.append(OdLyLayerFilterPtr(filter));
  filter->m_pImpl->m_pParent = this;
}

void OdLyLayerFilter::removeNested(OdLyLayerFilter* filter) {
  OdUInt32 index = 0;
  if (!m_pImpl->m_nested.find(OdLyLayerFilterPtr(filter), index))
    return;
  // The parent link is cleared before the entry goes, because the list may hold the last reference
  // and the filter could be gone after removeAt.
  if (filter->m_pImpl->m_pParent == this)
    filter->m_pImpl->m_pParent = nullptr;
  m_pImpl->m_nested.removeAt(index);
}

OdUInt32 OdLyLayerFilter::filterKind() const {
  return 0;
}

bool OdLyLayerFilter::isBuiltIn() const {
  return false;
}

bool OdLyLayerFilter::allowNested() const {
  return true;
}

bool OdLyLayerFilter::allowDelete() const {
  return true;
}

bool OdLyLayerFilter::isProxy() const {
  return false;
}

bool OdLyLayerFilter::isGroup() const {
  return false;
}

bool OdLyLayerFilter::filter(OdDbLayerTableRecord* layer) const {
  if (!m_pImpl->m_pTree)
    return true;
  // The filter's own database comes first; one built in memory has none and falls back to the
  // layer's.
  OdDbDatabase* database = m_pImpl->m_pDatabase ? m_pImpl->m_pDatabase : layer->database();
  return m_pImpl->m_pTree->evaluate(layer, database);
}

OdString OdLyLayerFilter::filterExpression() const {
  return m_pImpl->m_expression;
}

OdResult OdLyLayerFilter::setFilterExpression(const OdString& expression) {
  if (expression.isEmpty()) {
    m_pImpl->m_pTree.reset();
    m_pImpl->m_expression = expression;
    return eOk;
  }
  // Parsing goes into a local array first, so a failure returns before the tree or the text is
  // touched and the two stay in step.
  OdArray<OdLyAndExpr*> parsed;
  if (oddbLyParseExpression(expression, parsed) != eOk)
    return eInvalidInput;
  m_pImpl->m_pTree = std::make_unique<OdLyBoolExprImpl>(parsed);
  m_pImpl->m_expression = expression;
  return eOk;
}

bool OdLyLayerFilter::compareTo(const OdLyLayerFilter* other) const {
  // Compares state pointers. Each filter has its own state, so two filters with equal names and
  // expressions still count as different.
  return other && other->m_pImpl == m_pImpl;
}

OdResult OdLyLayerFilter::dxfIn(OdDbDxfFiler* filer) {
  while (!filer->atEndOfObject()) {
    const int code = filer->nextItem();
    if (code == 300) {
      setName(filer->readStringValue());
    } else if (code == 301) {
      // A failed parse would leave an earlier expression in place, so it is cleared explicitly.
      // The filter then stays in the tree and passes every layer.
      if (setFilterExpression(filer->readStringValue()) != eOk)
        setFilterExpression(OdString());
    }
  }
  m_pImpl->m_pDatabase = filer->database();
  return eOk;
}

void OdLyLayerFilter::dxfOut(OdDbDxfFiler* filer) const {
  filer->writeInt32(90, 1);
  filer->writeString(300, name());
  filer->writeString(301, filterExpression());
}

OdDbDatabase* OdLyLayerFilter::database() const {
  return m_pImpl->m_pDatabase;
}

OdLyLayerGroup::OdLyLayerGroup() : OdLyLayerFilter(new OdLyGroupFilterImpl) {}

OdRxObjectPtr OdLyLayerGroup::pseudoConstructor() {
  return OdRxObjectImpl<OdLyLayerGroup>::createObject();
}

bool OdLyLayerGroup::isGroup() const {
  return true;
}

bool OdLyLayerGroup::filter(OdDbLayerTableRecord* layer) const {
  const OdDbObjectId layerId = layer->objectId();
  // A linear search by id. An empty list passes no layer, unlike a plain filter without an
  // expression, which passes all of them.
  for (const OdDbObjectId& id : groupImpl(m_pImpl)->m_layerIds) {
    if (id == layerId)
      return true;
  }
  return false;
}

OdResult OdLyLayerGroup::dxfIn(OdDbDxfFiler* filer) {
  while (!filer->atEndOfObject()) {
    const int code = filer->nextItem();
    if (code == 300)
      setName(filer->readStringValue());
    else if (code == 330)
      addLayerId(filer->readObjectId());
  }
  return eOk;
}

void OdLyLayerGroup::dxfOut(OdDbDxfFiler* filer) const {
  filer->writeInt32(90, 1);
  filer->writeString(300, name());
  for (const OdDbObjectId& id : groupImpl(m_pImpl)->m_layerIds)
    filer->writeObjectId(330, id);
}

void OdLyLayerGroup::addLayerId(const OdDbObjectId& layerId) {
  groupImpl(m_pImpl)->m_layerIds.append(layerId);
}

void OdLyLayerGroup::removeLayerId(const OdDbObjectId& layerId) {
  OdArray<OdDbObjectId>& ids = groupImpl(m_pImpl)->m_layerIds;
  OdUInt32 index = 0;
  if (ids.find(layerId, index))
    ids.removeAt(index);
}

const OdArray<OdDbObjectId>& OdLyLayerGroup::layerIds() const {
  return groupImpl(m_pImpl)->m_layerIds;
}

OdLyRootFilter::OdLyRootFilter() {
  m_pImpl->m_name = u"All";
}

OdRxObjectPtr OdLyRootFilter::pseudoConstructor() {
  return OdRxObjectImpl<OdLyRootFilter>::createObject();
}

bool OdLyRootFilter::allowRename() const {
  return false;
}

bool OdLyRootFilter::isBuiltIn() const {
  return true;
}

bool OdLyRootFilter::allowDelete() const {
  return false;
}

bool OdLyRootFilter::filter(OdDbLayerTableRecord*) const {
  return true;
}

OdLyInUseFilter::OdLyInUseFilter() {
  m_pImpl->m_name = u"All Used Layers";
  // The text is there for callers that ask for the expression; filter() is overridden below and
  // asks the layer directly instead of evaluating it.
  setFilterExpression(OdString(u"USED == \"TRUE\""));
}

OdRxObjectPtr OdLyInUseFilter::pseudoConstructor() {
  return OdRxObjectImpl<OdLyInUseFilter>::createObject();
}

bool OdLyInUseFilter::allowRename() const {
  return false;
}

bool OdLyInUseFilter::isBuiltIn() const {
  return true;
}

bool OdLyInUseFilter::allowDelete() const {
  return false;
}

bool OdLyInUseFilter::filter(OdDbLayerTableRecord* layer) const {
  return layer->isInUse();
}

namespace {

// Throws when the id cannot be opened in the mode or the object is not a dictionary, so callers
// test for a null id first.
OdDbDictionaryPtr openDictionary(const OdDbObjectId& id, OdDb::OpenMode mode) {
  const OdDbObjectPtr object = id.openObjectOrThrow(mode);
  return OdDbDictionary::castChecked(object.get());
}

// The owner's "ACLYDICTIONARY", open in the mode; null when the owner has none.
OdDbDictionaryPtr filterDictionaryOf(const OdDbObject* owner, OdDb::OpenMode mode) {
  const OdDbObjectId extensionId = owner->extensionDictionary();
  if (extensionId.isNull())
    return OdDbDictionaryPtr();
  const OdDbDictionaryPtr extension = openDictionary(extensionId, OdDb::kForRead);
  const OdDbObjectId id = extension->getEntryId(OdString(kFilterDictionary));
  if (id.isNull())
    return OdDbDictionaryPtr();
  return openDictionary(id, mode);
}

// Reads the filters stored under the owner, adds them to the parent and descends into each. A
// record holds an optional 290 mark, then 1 with the class name, then the groups that the filter's
// own dxfIn reads. The current filter is replaced only by a marked record; if several are marked,
// the last one read wins.
void loadNested(const OdDbObject* owner, OdLyLayerFilter* parent, OdDbDatabase* database,
                OdLyLayerFilterPtr& current) {
  const OdDbDictionaryPtr filters = filterDictionaryOf(owner, OdDb::kForRead);
  if (filters.isNull())
    return;
  for (OdDbDictionaryIteratorPtr it = filters->newEntryIterator(OdDbDictionary::kDictCollated);
       !it->atEnd(); it->advance()) {
    const OdDbObjectPtr object = it->openObjectInMode(OdDb::kForRead);
    const OdDbXrecordPtr xrecord = OdDbXrecord::castChecked(object.get());
    const OdDbXrecDxfFilerPtr filer = OdDbXrecDxfFiler::createForRead(xrecord.get(), database);
    bool isCurrent = false;
    int code = filer->nextItem();
    // The mark is optional, so the code after it has to be fetched again before the class name is
    // tested.
    if (code == 290) {
      isCurrent = filer->readBool();
      code = filer->nextItem();
    }
    // Skipping a record here also skips the filters nested under it, because the recursion is at
    // the end of the loop body.
    if (code != 1)
      continue;
    const OdString className = filer->readStringValue();
    const OdRxObjectPtr found = odrxGetClassDictionary()->getByKey(className);
    // Gives null for a name that leads to no class, so a filter of an unregistered class is passed
    // over rather than failing the whole load.
    auto* filterClass = dynamic_cast<OdRxClass*>(found.get());
    if (!filterClass)
      continue;
    const OdRxObjectPtr instance = filterClass->createInstance();
    const OdLyLayerFilterPtr filter = OdLyLayerFilter::castChecked(instance.get());
    // The filer already stands behind the class name, so dxfIn sees just the filter's own groups
    // and reads them to the end.
    if (filter->dxfIn(filer.get()) != eOk)
      continue;
    parent->addNested(filter.get());
    if (isCurrent)
      current = filter;
    // The children hang on the record's own extension dictionary, so the record takes the owner's
    // role and the new filter the parent's.
    loadNested(xrecord.get(), filter.get(), database, current);
  }
}

// Replaces what is stored under the owner with the parent's nested filters, then does the same for
// each written record. The owner must be open for write, as its extension dictionary may be
// created or erased here.
void saveNested(OdDbObject* owner, const OdLyLayerFilter* parent, const OdLyLayerFilter* current,
                OdDbDatabase* database) {
  const OdDbObjectId extensionId = owner->extensionDictionary();
  if (!extensionId.isNull()) {
    const OdDbDictionaryPtr extension = openDictionary(extensionId, OdDb::kForWrite);
    if (extension->hasEntryNamed(OdString(kFilterDictionary))) {
      // The old tree goes with its entry.
      const OdDbObjectId oldId = extension->removeEntryByName(OdString(kFilterDictionary));
      if (const OdDbObjectPtr old = oldId.openObjectOrNull(OdDb::kForWrite))
        old->erase();
    }
  }
  OdDbDictionaryPtr filters;
  for (const OdLyLayerFilterPtr& filter : parent->nestedFilters()) {
    // Built-in filters are made anew by getFilters and would appear twice if stored. When the
    // current filter is built-in no mark is written, and the next load starts with the root as
    // current.
    if (filter->isBuiltIn())
      continue;
    // The dictionary is made at the first filter that needs storing, so a tree with built-in
    // filters alone leaves none behind.
    if (filters.isNull()) {
      filters = OdDbDictionary::createObject();
      if (owner->extensionDictionary().isNull())
        owner->createExtensionDictionary();
      openDictionary(owner->extensionDictionary(), OdDb::kForWrite)
          ->setEntry(OdString(kFilterDictionary), filters.get());
    }
    const OdDbXrecordPtr xrecord = OdDbXrecord::createObject();
    const OdDbXrecDxfFilerPtr filer = OdDbXrecDxfFiler::createForWrite(database);
    // The mark must come before the class name, the order in which loadNested looks for them.
    if (filter.get() == current)
      filer->writeBool(290, true);
    // This name is the key loadNested looks up in the class dictionary, "AcLyLayerGroup" for a
    // group, for instance.
    filer->writeString(1, filter->getRxClass()->name());
    filter->dxfOut(filer.get());
    filer->storeTo(xrecord.get());
    // By the usual convention "*A" asks the dictionary for a generated anonymous key, so siblings
    // do not replace one another. The record is entered before the recursion, which may give it an
    // extension dictionary of its own.
    filters->setEntry(OdString(u"*A"), xrecord.get());
    saveNested(xrecord.get(), filter.get(), current, database);
  }
  // Removing the old tree without writing a new one can leave the extension dictionary empty, and
  // it is then dropped.
  owner->eraseEmptyExtensionDictionary();
}

// The filters of the older format, one xrecord each: name, layer, colour and linetype lists,
// state flags, lineweight and plot style lists.
void convertOldFilters(const OdDbDictionary* oldFilters, OdLyLayerFilter* root,
                       OdDbDatabase* database) {
  for (OdDbDictionaryIteratorPtr it = oldFilters->newEntryIterator(OdDbDictionary::kDictCollated);
       !it->atEnd(); it->advance()) {
    const OdDbObjectPtr object = it->openObjectInMode(OdDb::kForRead);
    const OdDbXrecordPtr xrecord = OdDbXrecord::castChecked(object.get());
    // The group codes expected in order. Position 4 is the flags, so texts[4] stays empty and the
    // lineweights are in texts[5], the plot styles in texts[6].
    static const int kCodes[] = {1, 1, 1, 1, 70, 1, 1};
    OdResBufPtr item = xrecord->getResBufChain(database);
    OdString texts[7];
    OdUInt16 flags = 0;
    bool complete = true;
    for (int index = 0; index < 7; ++index, item = item->next()) {
      // A record that ends early or has another code in one of the seven places is skipped whole;
      // items after the seventh are not looked at. The null test comes first and leaves the loop
      // before next() could be called on a null item.
      if (item.isNull() || item->groupCode() != kCodes[index]) {
        complete = false;
        break;
      }
      if (kCodes[index] == 70)
        flags = static_cast<OdUInt16>(item->getInt16());
      else
        texts[index] = item->getString();
    }
    if (!complete)
      continue;
    OdString lineweights = oddbLyBuildOrList(texts[5], OdString(u"LINEWEIGHT=="));
    // The old lists carry the unit and the new condition does not: "0.25 mm" becomes "0.25".
    lineweights.replaceSubstring(u" mm", u"");
    OdString expression = oddbLyBuildOrList(texts[1], OdString(u"NAME=="));
    expression = oddbLyAppendAnd(expression, oddbLyBuildOrList(texts[2], OdString(u"COLOR==")));
    expression = oddbLyAppendAnd(expression, oddbLyBuildOrList(texts[3], OdString(u"LINETYPE==")));
    expression = oddbLyAppendAnd(expression, oddbLyBuildFlagConditions(flags));
    expression = oddbLyAppendAnd(expression, lineweights);
    expression =
        oddbLyAppendAnd(expression, oddbLyBuildOrList(texts[6], OdString(u"PLOTSTYLENAME==")));
    const OdLyLayerFilterPtr filter = OdLyLayerFilter::createObject();
    filter->setName(texts[0]);
    // A filter whose combined expression does not parse is left out. Converted filters get no
    // database of their own, so they are evaluated with the layer's.
    if (filter->setFilterExpression(expression) == eOk)
      root->addNested(filter.get());
  }
}

} // namespace

OdRxObjectPtr OdLyLayerFilterManagerImpl::pseudoConstructor() {
  return OdRxObjectImpl<OdLyLayerFilterManagerImpl>::createObject();
}

OdResult OdLyLayerFilterManagerImpl::getFilters(OdLyLayerFilterPtr& root,
                                                OdLyLayerFilterPtr& current) {
  // Only setFilters fills m_pRoot. Until then each call builds a separate tree, and changes to one
  // are not seen by the next call unless they are handed to setFilters.
  if (!m_pRoot.isNull()) {
    root = m_pRoot;
    current = m_pCurrent;
    return eOk;
  }
  root = OdLyRootFilter::createObject();
  const OdLyInUseFilterPtr inUse = OdLyInUseFilter::createObject();
  root->addNested(inUse.get());
  // The default, which loadNested overwrites when it meets a marked record.
  current = root;
  if (!m_pDatabase)
    return eOk;
  const OdDbObjectPtr table = m_pDatabase->getLayerTableId().openObjectOrThrow(OdDb::kForRead);
  const OdDbObjectId extensionId = table->extensionDictionary();
  if (extensionId.isNull())
    return eOk;
  const OdDbDictionaryPtr extension = openDictionary(extensionId, OdDb::kForRead);
  // The newer dictionary wins by its mere presence, even when empty. The older one is converted in
  // memory only, as everything here is opened for read.
  if (extension->hasEntryNamed(OdString(kFilterDictionary))) {
    loadNested(table.get(), root.get(), m_pDatabase, current);
  } else if (extension->hasEntryNamed(OdString(kOldFilterDictionary))) {
    const OdDbDictionaryPtr oldFilters =
        openDictionary(extension->getEntryId(OdString(kOldFilterDictionary)), OdDb::kForRead);
    convertOldFilters(oldFilters.get(), root.get(), m_pDatabase);
  }
  return eOk;
}

void OdLyLayerFilterManagerImpl::setFilters(OdLyLayerFilter* root, OdLyLayerFilter* current) {
  // The tree is kept before anything is stored, so it also holds for a manager without a database.
  // A null root stores nothing and empties the cache, and the next getFilters reads the drawing
  // again.
  m_pRoot = root;
  m_pCurrent = current;
  if (!m_pDatabase || !root)
    return;
  const OdDbObjectPtr table = m_pDatabase->getLayerTableId().openObjectOrThrow(OdDb::kForWrite);
  saveNested(table.get(), root, current, m_pDatabase);
}

OdLyLayerFilterManagerPtr oddbGetLayerFilterManager(OdDbDatabase* database) {
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  // Created once per database; later calls return the same manager, and with it the tree that
  // setFilters kept.
  if (impl->m_pLayerFilterManager.isNull()) {
    const OdSmartPtr<OdLyLayerFilterManagerImpl> manager =
        OdLyLayerFilterManagerImpl::createObject();
    // Must be set before the manager is used, since without a database getFilters returns just the
    // built-in filters and setFilters stores nothing.
    manager->setDatabase(database);
    impl->m_pLayerFilterManager = manager;
  }
  return OdLyLayerFilterManager::castChecked(impl->m_pLayerFilterManager.get());
}

void oddbRegisterLayerFilterClasses() {
  // Base classes come before the classes derived from them, and the unregistering below runs
  // backwards for the same reason.
  OdLyLayerFilterManager::rxInit();
  OdLyLayerFilterManagerImpl::rxInit();
  OdLyLayerFilter::rxInit();
  OdLyRootFilter::rxInit();
  OdLyLayerGroup::rxInit();
  OdLyInUseFilter::rxInit();
}

void oddbUnregisterLayerFilterClasses() {
  OdLyInUseFilter::rxUninit();
  OdLyLayerGroup::rxUninit();
  OdLyRootFilter::rxUninit();
  OdLyLayerFilter::rxUninit();
  OdLyLayerFilterManagerImpl::rxUninit();
  OdLyLayerFilterManager::rxUninit();
}
