/*
 * Implements the records of a file, the references between them and their attribute chains. A
 * record enters its file's table when constructed and gives up its slot when destroyed. References
 * are read as raw indices, and get throws on them until resolvePointers has looked them up. The
 * owner refers to the first attribute and each attribute to the next; addAttrib sets no previous
 * links, so removeAttrib rebuilds them when it needs them.
 */
#include "modeler/acis/entities/Entity.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/attributes/Attrib.h"
#include "modeler/acis/entities/UnknownPart.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

#include <cstring>

namespace ACIS {

namespace {

constexpr OdInt32 kHistoryVersion = 700;

} // namespace

OdInt32 AUXPointer::index() const {
  if (!m_resolved)
    return m_rawIndex;
  if (m_entity == nullptr)
    return -1;
  // A record index has meaning only within a file's table, so a target without a file cannot be
  // written as a reference.
  if (m_entity->file() == nullptr)
    throw ABException(ABException::kUnresolved);
  return m_entity->recordIndex();
}

ENTITY* AUXPointer::get() const {
  if (!m_resolved)
    throw ABException(ABException::kUnresolved);
  return m_entity;
}

void AUXPointer::set(ENTITY* entity) {
  m_entity = entity;
  m_rawIndex = -1;
  m_resolved = true;
}

void AUXPointer::setRawIndex(OdInt32 index) {
  m_entity = nullptr;
  m_rawIndex = index;
  m_resolved = false;
}

void AUXPointer::resolve(File* file, bool collect) {
  if (file == nullptr)
    throw ABException(ABException::kUnresolved);
  // A reference is looked up once. The call that resolves it does not collect its target; that
  // takes a further call with collect set.
  if (m_resolved) {
    // Collecting: the target joins the file's selection.
    if (collect && m_entity != nullptr)
      file->collectForWrite(m_entity);
    return;
  }
  set(m_rawIndex < 0 ? nullptr : file->entityForReference(m_rawIndex));
}

ENTITY::ENTITY(File* file) : BASE_OBJECT(file) {
  if (file == nullptr)
    throw ABException(ABException::kCannotCreate);
  // The derived constructors have not run yet, so a virtual call on the record from addEntity
  // would reach ENTITY's version.
  m_recordIndex = file->addEntity(this);
}

ENTITY::~ENTITY() {
  delete m_unrecognisedPart;
  if (m_file)
    m_file->clearEntitySlot(m_recordIndex, this);
}

void ENTITY::read(AUXStreamIn& in) {
  in.readPointer(m_attributes);
  if (in.version() >= kHistoryVersion)
    in.readLong(m_historyIndex);
}

void ENTITY::write(AUXStreamOut& out) {
  out.writePointer(m_attributes);
  if (out.version() >= kHistoryVersion)
    out.writeLong(m_historyIndex);
}

bool ENTITY::recordEndHint() const {
  return false;
}

OdAnsiString ENTITY::typeName(OdInt32) const {
  return OdAnsiString();
}

void ENTITY::resolvePointers(bool collect) {
  m_attributes.resolve(m_file, collect);
  if (m_unrecognisedPart)
    m_unrecognisedPart->resolve(collect);
}

void ENTITY::setUnrecognisedPart(UnknownPart* part) {
  if (part == m_unrecognisedPart)
    return;
  delete m_unrecognisedPart;
  m_unrecognisedPart = part;
}

OdAnsiString ENTITY::writtenTypeName(OdInt32 version) const {
  // The spelling is tied to its version. An "asmheader" record read as "AsmHeader" at version
  // 21800 is written as "AsmHeader" at 21800 and as "asmheader" at any other version.
  if (!m_readTypeName.isEmpty() && version == m_readTypeNameVersion)
    return m_readTypeName;
  return typeName(version);
}

void ENTITY::keepReadTypeName(const OdAnsiString& name, OdInt32 version) {
  const OdAnsiString own = typeName(version);
  // The comparison respects letter case, so a name differing only in case is kept. An equal name
  // clears any spelling kept earlier.
  if (name.length() == own.length() && std::memcmp(name.chars(), own.chars(), own.length()) == 0) {
    m_readTypeName.makeEmpty();
    return;
  }
  m_readTypeName = name;
  m_readTypeNameVersion = version;
}

Attrib* ENTITY::firstAttrib() const {
  // get would throw on an unresolved reference, so the chain counts as empty until the references
  // are resolved.
  return m_attributes.isResolved() ? acisRecordAs<Attrib>(m_attributes) : nullptr;
}

void ENTITY::addAttrib(Attrib* attribute) {
  if (attribute == nullptr || attribute->next() != nullptr || attribute->previous() != nullptr ||
      attribute->owner() != nullptr)
    throw ABException(ABException::kAttribMisuse);
  Attrib* last = nullptr;
  // A chain has no more links than the file has records, so the entity count serves as the limit
  // of the walk.
  const std::size_t limit = m_file ? static_cast<std::size_t>(m_file->entityCount()) : 0;
  acisWalkChain(
      firstAttrib(), [](Attrib* item) { return item->next(); }, limit,
      [&last](Attrib* item) { last = item; });
  if (last == nullptr)
    m_attributes.set(attribute);
  else
    last->setNext(attribute);
  attribute->setOwner(this);
}

void ENTITY::removeAttrib(Attrib* attribute) {
  if (attribute == nullptr)
    throw ABException(ABException::kAttribMisuse);
  // The head changes with each pass, and removeAndDestroyAttrib comes back to this method, so
  // nested chains are emptied from the inside out.
  while (Attrib* own = attribute->firstAttrib())
    attribute->removeAndDestroyAttrib(own);
  if (attribute->owner() != this)
    throw ABException(ABException::kAttribMisuse);
  Attrib* next = attribute->next();
  if ((next && next->owner() != this) ||
      (attribute->previous() && attribute->previous()->owner() != this))
    throw ABException(ABException::kUnresolved);
  const std::size_t limit = m_file ? static_cast<std::size_t>(m_file->entityCount()) : 0;
  Attrib* first = firstAttrib();
  // A missing previous link means either the head of the chain or an attribute that addAttrib
  // appended. For A, B, C added in turn, removing C walks from A, sets B's previous to A and C's
  // to B, and can then end the chain at B.
  if (attribute->previous() == nullptr && attribute != first) {
    // Appended attributes carry no previous link: the links are rebuilt along the chain.
    Attrib* before = nullptr;
    acisWalkChain(
        first, [](Attrib* item) { return item->next(); }, limit,
        [&before](Attrib* item) {
          if (before)
            item->setPrevious(before);
          before = item;
        });
    // Still no previous link: the walk from the head never reached this attribute, so it is not on
    // the chain although it names this record as owner.
    if (attribute->previous() == nullptr)
      throw ABException(ABException::kUnresolved);
  }
  // Without a previous attribute this one is the head, and the record's own reference has to move
  // on to the next.
  if (Attrib* previous = attribute->previous())
    previous->setNext(next);
  else
    m_attributes.set(next);
  if (next)
    next->setPrevious(attribute->previous());
  // With all three links cleared the attribute passes the checks of addAttrib and can be chained
  // again.
  attribute->setNext(nullptr);
  attribute->setPrevious(nullptr);
  attribute->setOwner(nullptr);
}

void ENTITY::removeAndDestroyAttrib(Attrib* attribute) {
  // This throws for an attribute of another owner, so the delete below is reached only after a
  // successful unlinking.
  removeAttrib(attribute);
  if (File* owner = attribute->file())
    owner->clearEntitySlot(attribute->recordIndex(), attribute);
  delete attribute;
}

OdAnsiString ENTITY::joinTypeName(const char* own, const OdAnsiString& base) {
  OdAnsiString name(own);
  if (name.isEmpty())
    return base;
  // The dash is added only between two non-empty parts, so a class without a base name is written
  // without a trailing dash.
  if (!base.isEmpty()) {
    name += '-';
    name += base;
  }
  return name;
}

} // namespace ACIS
