#include "modeler/acis/entities/Entity.h"

#include "modeler/acis/ABException.h"
#include "modeler/acis/entities/UnknownPart.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

constexpr OdInt32 kHistoryVersion = 700;

} // namespace

OdInt32 AUXPointer::index() const {
  if (!m_resolved)
    return m_rawIndex;
  if (m_entity == nullptr)
    return -1;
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

void AUXPointer::resolve(File* file, bool /*collect*/) {
  if (file == nullptr)
    throw ABException(ABException::kUnresolved);
  if (m_resolved)
    return;
  set(m_rawIndex < 0 ? nullptr : file->entityForReference(m_rawIndex));
}

ENTITY::ENTITY(File* file) : BASE_OBJECT(file) {
  if (file == nullptr)
    throw ABException(ABException::kCannotCreate);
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

OdAnsiString ENTITY::joinTypeName(const char* own, const OdAnsiString& base) {
  OdAnsiString name(own);
  if (name.isEmpty())
    return base;
  if (!base.isEmpty()) {
    name += '-';
    name += base;
  }
  return name;
}

} // namespace ACIS
