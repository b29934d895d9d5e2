/*
 * Stores hyperlinks in an object's extended data under one application name and turns that data
 * back into collections. Writing chains result buffers behind an application-name head, and
 * reading walks the same chain with a cursor that each read moves on to the next link. The layout
 * is positional, so the writer and the reader must be changed together. Collections are detached
 * copies: editing one changes nothing in the drawing until it is set on an object again. The
 * queries reach objects through a protocol extension, which has to be attached to the entity,
 * field and block table record classes first.
 */
#include "database/services/hyperlinks/OdDbHyperlink.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/tables/OdDbField.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbHyperlinkCollection, OdRxObject, &OdDbHyperlinkCollection::pseudoConstructor)
OD_RX_DEFINE_CLASS(OdDbEntityHyperlinkPE, OdRxObject, nullptr)

namespace {

constexpr OdChar kAppName[] = u"PE_URL";
constexpr int kRegApp = 1001;
constexpr int kText = 1000;
constexpr int kBrace = 1002;

OdDbHyperlinkCollectionPtr newCollection() {
  return OdRxObjectImpl<OdDbHyperlinkCollection>::createObject();
}

// Appends a new buffer after `last` and returns it.
OdResBuf* append(OdResBuf* last, int code, const OdString& text) {
  // The previous buffer holds the reference to the new one, so the raw pointer returned stays
  // valid only while the head of the chain is kept alive.
  return last->setNext(OdResBuf::newRbFromOdString(code, text).get());
}

// The items of one hyperlink after `last`; returns the new last buffer.
OdResBuf* oddbWriteHyperlink(OdResBuf* last, const OdDbHyperlink& link) {
  last = append(last, kText, link.name());
  const OdString description = link.description();
  // A link without a description is just its name, with no braces. Its sub-location is left out
  // too, because the reader takes the first string inside the braces as the description. The
  // second test also catches a string that has a length but starts with a terminator.
  if (description.isEmpty() || description.wideChars()[0] == 0)
    return last;
  last = append(last, kBrace, OdString(u"{"));
  last = append(last, kText, description);
  const OdString subLocation = link.subLocation();
  if (!subLocation.isEmpty())
    last = append(last, kText, subLocation);
  return append(last, kBrace, OdString(u"}"));
}

void oddbCollectHyperlinks(const OdDbObject* object, OdDbHyperlinkCollection* collection,
                           bool oneOnly) {
  const OdResBufPtr data = object->getXData(OdString(kAppName));
  if (data.isNull())
    return;
  // The first buffer carries the application name, so the links begin at the one after it.
  OdResBufPtr cursor = data->next();
  // The loop ends because a successful read moves the cursor at least one buffer on, and a failed
  // read leaves it null.
  while (!cursor.isNull()) {
    OdString name, description, subLocation;
    OdInt32 flags = 0;
    if (oddbReadHyperlink(cursor, name, description, subLocation, flags)) {
      collection->addTail(name, description, subLocation);
      // addTail takes no flags, so they are set on the element it has just put at the end.
      collection->item(collection->count() - 1)->setFlags(flags);
    }
    if (oneOnly)
      break;
  }
}

OdStaticRxObject<OdDbEntityHyperlinkPEImpl> s_extension;

} // namespace

// --- one hyperlink ---

OdDbHyperlinkImpl::OdDbHyperlinkImpl(const OdString& name, const OdString& description,
                                     const OdString& subLocation)
    : m_name(name), m_description(description), m_subLocation(subLocation) {}

OdString OdDbHyperlinkImpl::displayString() const {
  // The description wins over everything else. Without one, the name "a.dwg" and the sub-location
  // "View1" give "a.dwg - View1".
  if (!m_description.isEmpty())
    return m_description;
  if (!m_subLocation.isEmpty())
    return m_name + OdString(u" - ") + m_subLocation;
  return m_name;
}

bool OdDbHyperlinkImpl::reservedA() const {
  throw OdError(eNotImplementedYet);
}

void OdDbHyperlinkImpl::reservedB(bool) {
  throw OdError(eNotImplementedYet);
}

// Reads one link at the cursor and leaves the cursor behind it. For the chain "a", "b", "{", "B",
// "}" the first call takes the name "a", sees a string instead of a brace and returns true with
// the cursor on "b". The second call takes "b" and the description "B", steps over "}" and returns
// true with a null cursor. False means that the data did not start with a string or ended inside
// the braces. Outputs already filled keep their values then, so callers must go by the result.
bool oddbReadHyperlink(OdResBufPtr& cursor, OdString& name, OdString& description,
                       OdString& subLocation, OdInt32& flags) {
  if (cursor.isNull())
    return false;
  if (cursor->groupCode() != kText) {
    cursor = nullptr;
    return false;
  }
  name = cursor->getString();
  cursor = cursor->next();
  // No brace after the name means that the link is complete, and the cursor already stands on the
  // next link or at the end.
  if (cursor.isNull() || cursor->groupCode() != kBrace)
    return true;
  cursor = cursor->next();
  if (cursor.isNull())
    return false;
  // Braces that do not start with a string hold no description. For "{" followed by "}" this steps
  // over the closing brace, and the link counts with its name alone.
  if (cursor->groupCode() != kText) {
    cursor = cursor->next();
    return true;
  }
  description = cursor->getString();
  cursor = cursor->next();
  if (cursor.isNull())
    return false;
  if (cursor->groupCode() == kText) {
    subLocation = cursor->getString();
    cursor = cursor->next();
    if (cursor.isNull())
      return false;
  }
  if (cursor->groupCode() == kBrace && cursor->getString() == OdString(u"{")) {
    cursor = cursor->next();
    if (cursor.isNull())
      return false;
    flags = cursor->getInt32();
    cursor = cursor->next();
  }
  if (!cursor.isNull())
    cursor = cursor->next();
  return true;
}

// --- the collection ---

OdRxObjectPtr OdDbHyperlinkCollection::pseudoConstructor() {
  return newCollection();
}

void OdDbHyperlinkCollection::addHead(const OdString& name, const OdString& description,
                                      const OdString& subLocation) {
  m_links.insertAt(0, OdDbHyperlinkImpl(name, description, subLocation));
}

void OdDbHyperlinkCollection::addTail(const OdString& name, const OdString& description,
                                      const OdString& subLocation) {
  m_links.append(OdDbHyperlinkImpl(name, description, subLocation));
}

void OdDbHyperlinkCollection::insertAt(int index, const OdString& name, const OdString& description,
                                       const OdString& subLocation) {
  if (index < 0)
    throw OdError(eInvalidIndex);
  // An index equal to the length appends. A larger one is ignored without an error, unlike a
  // negative one, so callers that need to know must compare the count.
  if (static_cast<unsigned>(index) > m_links.length())
    return;
  m_links.insertAt(static_cast<unsigned>(index), OdDbHyperlinkImpl(name, description, subLocation));
}

void OdDbHyperlinkCollection::removeHead() {
  removeAt(0);
}

void OdDbHyperlinkCollection::removeTail() {
  removeAt(count() - 1);
}

void OdDbHyperlinkCollection::removeAt(int index) {
  // The cast lets one comparison cover both ends: removeTail on an empty collection passes -1,
  // which becomes the largest unsigned value and so throws.
  if (static_cast<unsigned>(index) >= m_links.length())
    throw OdError(eInvalidIndex);
  m_links.removeAt(static_cast<unsigned>(index));
}

int OdDbHyperlinkCollection::count() const {
  return static_cast<int>(m_links.length());
}

OdDbHyperlink* OdDbHyperlinkCollection::item(int index) const {
  if (static_cast<unsigned>(index) >= m_links.length())
    throw OdError(eInvalidIndex);
  // The pointer leads into the array's own storage, so it should not be kept across an insertion
  // or removal.
  return &m_links[static_cast<unsigned>(index)];
}

// --- the protocol extension ---

OdDbHyperlinkCollectionPtr
OdDbEntityHyperlinkPEImpl::getHyperlinkCollection(const OdArray<OdDbObjectId>& path, bool oneOnly,
                                                  bool) {
  OdDbHyperlinkCollectionPtr collection = newCollection();
  for (const OdDbObjectId& id : path) {
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead);
    oddbCollectHyperlinks(object.get(), collection.get(), oneOnly);
    // With oneOnly set, the walk stops at the first object on the path that yields a link, and the
    // objects after it are not opened.
    if (oneOnly && collection->count() != 0)
      break;
  }
  return collection;
}

OdDbHyperlinkCollectionPtr OdDbEntityHyperlinkPEImpl::getHyperlinkCollection(OdDbObject* object,
                                                                             bool oneOnly, bool) {
  OdDbHyperlinkCollectionPtr collection = newCollection();
  oddbCollectHyperlinks(object, collection.get(), oneOnly);
  return collection;
}

void OdDbEntityHyperlinkPEImpl::setHyperlinkCollection(OdDbObject* object,
                                                       const OdDbHyperlinkCollection* collection) {
  // The write check comes before any change, ahead of the application name being registered in the
  // database.
  object->requireOpenForWrite();
  // Extended data needs its application name in the database's table of registered applications,
  // so the name goes in before the data is set. An object outside a database skips this.
  if (OdDbDatabase* database = object->database())
    database->newRegApp(OdString(kAppName));
  const OdResBufPtr head = OdResBuf::newRbFromOdString(kRegApp, OdString(kAppName));
  OdResBuf* last = head.get();
  // A null collection is treated like an empty one: the chain then consists of the application
  // name alone, with no links behind it.
  const int count = collection ? collection->count() : 0;
  for (int i = 0; i < count; ++i)
    last = oddbWriteHyperlink(last, *collection->item(i));
  object->setXData(head.get());
}

unsigned OdDbEntityHyperlinkPEImpl::getHyperlinkCount(const OdArray<OdDbObjectId>& path,
                                                      bool ignored) {
  unsigned total = 0;
  for (const OdDbObjectId& id : path) {
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead);
    // Adds up the links of each object on the path, so objects with 2, 0 and 1 links give 3. An id
    // listed twice is counted twice.
    total += getHyperlinkCount(object.get(), ignored);
  }
  return total;
}

unsigned OdDbEntityHyperlinkPEImpl::getHyperlinkCount(OdDbObject* object, bool) {
  // Reads all the links into a temporary collection, so hasHyperlink is the cheaper call when only
  // their presence matters.
  return static_cast<unsigned>(getHyperlinkCollection(object, false, false)->count());
}

bool OdDbEntityHyperlinkPEImpl::hasHyperlink(const OdArray<OdDbObjectId>& path, bool ignored) {
  for (const OdDbObjectId& id : path) {
    const OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForRead);
    if (hasHyperlink(object.get(), ignored))
      return true;
  }
  return false;
}

bool OdDbEntityHyperlinkPEImpl::hasHyperlink(OdDbObject* object, bool) {
  const OdResBufPtr data = object->getXData(OdString(kAppName));
  if (data.isNull())
    return false;
  OdResBufPtr cursor = data->next();
  OdString name, description, subLocation;
  OdInt32 flags = 0;
  // Reading the first link is enough for the answer, and the values read are dropped.
  return oddbReadHyperlink(cursor, name, description, subLocation, flags);
}

void oddbRegisterHyperlinkClasses() {
  // Registration comes first because attaching needs the extension's class descriptor. The
  // descriptors of the three owner classes are used without a null test, so those classes must be
  // registered before this call.
  OdDbHyperlinkCollection::registerClass();
  OdDbEntityHyperlinkPE::registerClass();
  OdRxClass* extension = OdDbEntityHyperlinkPE::classDescriptor();
  // One static object serves all three classes, so any state added to it would be shared by every
  // entity, field and block.
  OdDbEntity::classDescriptor()->attachExtension(extension, &s_extension);
  OdDbField::classDescriptor()->attachExtension(extension, &s_extension);
  OdDbBlockTableRecord::classDescriptor()->attachExtension(extension, &s_extension);
}

void oddbUnregisterHyperlinkClasses() {
  // The extension is detached while its descriptor still exists, since that descriptor is the key
  // for detaching. Owners whose descriptor is already null are passed over, and the rest are still
  // detached.
  if (OdRxClass* extension = OdDbEntityHyperlinkPE::classDescriptor()) {
    for (OdRxClass* owner : {OdDbEntity::classDescriptor(), OdDbField::classDescriptor(),
                             OdDbBlockTableRecord::classDescriptor()})
      if (owner)
        owner->detachExtension(extension);
  }
  OdDbEntityHyperlinkPE::unregisterClass();
  OdDbHyperlinkCollection::unregisterClass();
}
