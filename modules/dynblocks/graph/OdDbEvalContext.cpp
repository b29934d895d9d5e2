/*
 * Keeps name-to-object entries in one sorted array, so adding, removing and looking up all start
 * from the same binary search. The position that search returns may be the array's end or another
 * name's entry, so each caller checks it before use. An iterator is built from the entry array and
 * walks it by index.
 */
#include "modules/dynblocks/graph/OdDbEvalContext.h"

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

OD_RX_DEFINE_CLASS(OdDbEvalContext, OdRxObject, nullptr)

void OdDbEvalContext::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_RX_DEFINE_CLASS(OdDbEvalContextIterator, OdRxObject, nullptr)

void OdDbEvalContextIterator::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

// With the names A, C, E and D wanted, half is 1 and C sorts before D, so first becomes 2 and
// count 1; E does not, so count drops to 0 and the result is 2, where D belongs. An empty array
// gives 0.
OdUInt32 OdDbEvalContext::lowerBound(const OdString& name) const {
  OdUInt32 first = 0;
  OdUInt32 count = m_entries.length();
  while (count > 0) {
    const OdUInt32 half = count / 2;
    if (m_entries[first + half].name().compare(name) < 0) {
      first += half + 1;
      count -= half + 1;
    } else {
      count = half;
    }
  }
  return first;
}

void OdDbEvalContext::putEntry(const OdDbEvalContextPair& pair) {
  const OdUInt32 position = lowerBound(pair.name());
  if (position < m_entries.length() && m_entries[position].name() == pair.name())
    return;
  m_entries.insertAt(position, OdDbEvalContextPair(pair.name(), pair.object()));
}

void OdDbEvalContext::dropEntry(const OdString& name) {
  const OdUInt32 position = lowerBound(name);
  if (position < m_entries.length() && m_entries[position].name() == name)
    m_entries.removeAt(position);
}

bool OdDbEvalContext::lookUpEntry(OdDbEvalContextPair& pair) const {
  const OdUInt32 position = lowerBound(pair.name());
  if (position >= m_entries.length() || m_entries[position].name() != pair.name())
    return false;
  pair.setObject(m_entries[position].object());
  return true;
}

OdDbEvalContextIteratorPtr OdDbEvalContext::createIterator() const {
  return OdRxObjectImpl<OdDbEvalContextIterator>::createObject(m_entries);
}

void OdDbEvalContextIterator::toFirst() {
  m_position = 0;
}

bool OdDbEvalContextIterator::advance() {
  if (atEnd())
    return false;
  ++m_position;
  return true;
}

bool OdDbEvalContextIterator::atEnd() const {
  return m_position >= m_entries.length();
}

OdDbEvalContextPair OdDbEvalContextIterator::currentPair() const {
  return atEnd() ? OdDbEvalContextPair() : m_entries[m_position];
}
