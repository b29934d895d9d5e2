#pragma once
// OdRxArrayIterator: an iterator over a shared copy of an array of objects.

#include "runtime/containers/OdArray.h"
#include "runtime/containers/RxIterator.h"

using OdRxObjectPtrArray = OdArray<OdRxObjectPtr, OdObjectsAllocator<OdRxObjectPtr>>;

class OdRxArrayIterator : public OdRxIterator {
public:
  explicit OdRxArrayIterator(const OdRxObjectPtrArray& objects = OdRxObjectPtrArray())
      : m_objects(objects) {}

  // At the end: always for an empty array.
  bool isDone() const override { return m_position >= m_objects.length(); }
  // Moves on unless at the end; whether the new position lies inside the array.
  bool advance() override;
  // The object at the position; null at the end.
  OdRxObjectPtr object() const override;

private:
  OdRxObjectPtrArray m_objects;
  OdUInt32 m_position = 0;
};

// An iterator over a shared copy of the array, starting at its first object.
OdRxIteratorPtr odrxCreateArrayIterator(const OdRxObjectPtrArray& objects);
