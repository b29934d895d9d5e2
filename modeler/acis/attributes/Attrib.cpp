/*
 * Carries an attribute's chain references through reading, writing and resolving, and searches an
 * owner's chain. After read the references hold only what the stream gave; next, previous and
 * owner return null until resolvePointers has tied them to records of the file.
 */
#include "modeler/acis/attributes/Attrib.h"

#include "modeler/acis/file/File.h"
#include "modeler/acis/internal/AcisWalk.h"
#include "modeler/acis/streams/AUXStreamIn.h"
#include "modeler/acis/streams/AUXStreamOut.h"

namespace ACIS {

namespace {

template <class T>
T* resolvedAs(const AUXPointer& pointer) {
  return pointer.isResolved() ? acisRecordAs<T>(pointer) : nullptr;
}

} // namespace

Attrib::Attrib(File* file) : ENTITY(file) {}

void Attrib::read(AUXStreamIn& in) {
  ENTITY::read(in);
  // The order next, previous, owner must match write, since the fields are told apart only by
  // position.
  in.readPointer(m_next);
  in.readPointer(m_previous);
  in.readPointer(m_owner);
}

void Attrib::write(AUXStreamOut& out) {
  ENTITY::write(out);
  out.writePointer(m_next);
  out.writePointer(m_previous);
  out.writePointer(m_owner);
}

OdAnsiString Attrib::typeName(OdInt32 version) const {
  return joinTypeName("attrib", ENTITY::typeName(version));
}

void Attrib::resolvePointers(bool collect) {
  ENTITY::resolvePointers(collect);
  m_next.resolve(file(), collect);
  m_previous.resolve(file(), collect);
  m_owner.resolve(file(), collect);
}

Attrib* Attrib::next() const {
  return resolvedAs<Attrib>(m_next);
}

Attrib* Attrib::previous() const {
  return resolvedAs<Attrib>(m_previous);
}

ENTITY* Attrib::owner() const {
  // An owner may be a record of any class, so there is no class test as in next and previous.
  return m_owner.isResolved() ? m_owner.get() : nullptr;
}

Attrib* acisFindAttrib(const ENTITY& owner, bool (*accept)(const Attrib*, const void*),
                       const void* context) {
  Attrib* found = nullptr;
  const File* file = owner.file();
  const std::size_t limit = file ? static_cast<std::size_t>(file->entityCount()) : 0;
  acisWalkChain(
      owner.firstAttrib(), [](Attrib* item) { return item->next(); }, limit,
      [&](Attrib* item) {
        // The visitor cannot stop the walk, so the null test keeps the first match and spares
        // later items the call to accept.
        if (found == nullptr && accept(item, context))
          found = item;
      });
  return found;
}

OdAnsiString Attrib_Generic::typeName(OdInt32 version) const {
  return joinTypeName("gen", Attrib::typeName(version));
}

OdAnsiString Attrib_Sys::typeName(OdInt32 version) const {
  return joinTypeName("sys", Attrib::typeName(version));
}

} // namespace ACIS
