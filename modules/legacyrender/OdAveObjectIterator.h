#pragma once
// OdAveObjectIteratorImpl: the iterator over legacy render objects that the module hands out.

#include "runtime/containers/RxArrayIterator.h"

class OdDbDatabase;

class OdAveObjectIteratorImpl : public OdRxArrayIterator {
public:
  explicit OdAveObjectIteratorImpl(const OdRxObjectPtrArray& objects)
      : OdRxArrayIterator(objects) {}

  bool done() const { return isDone(); }
  // Moves on unless done; whether an object is current afterwards.
  bool next() { return advance(); }
};

// A new iterator over the objects.
OdRxIteratorPtr odaveNewIterator(const OdRxObjectPtrArray& objects);
// Iterators over the legacy lights, and the legacy materials, of the database, read whole first.
OdRxIteratorPtr odaveLightIterator(OdDbDatabase* database);
OdRxIteratorPtr odaveMaterialIterator(OdDbDatabase* database);
