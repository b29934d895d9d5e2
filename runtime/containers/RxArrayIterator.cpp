/*
 * Steps a position through its array copy, never beyond the length, so a finished iterator stays
 * finished and keeps returning null.
 */
#include "runtime/containers/RxArrayIterator.h"

#include "runtime/objects/RxObjectImpl.h"

bool OdRxArrayIterator::advance() {
  if (isDone())
    return false;
  ++m_position;
  return !isDone();
}

OdRxObjectPtr OdRxArrayIterator::object() const {
  return isDone() ? OdRxObjectPtr() : m_objects[m_position];
}

OdRxIteratorPtr odrxCreateArrayIterator(const OdRxObjectPtrArray& objects) {
  return OdRxObjectImpl<OdRxArrayIterator, OdRxIterator>::createObject(objects);
}
