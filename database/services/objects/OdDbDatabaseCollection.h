#pragma once
// OdDbDatabaseCollection: the list of the drawing databases alive in the process, published in
// the system registry under "OdDbDatabaseCollection". It learns of databases from the engine's
// event object (databaseCreated, databaseDestroying). An iterator holds the list's lock for its
// whole life and must be destroyed on the thread that made it.

#include "runtime/containers/RxIterator.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabaseCollection : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbDatabaseCollection);

public:
  // The list holds at most this many entries; one more throws std::length_error.
  static constexpr unsigned kMaxCount = 1073741822u;

  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
  // A new collection, listening to the event object.
  static OdRxObjectPtr pseudoConstructor();

  // Placed on the first database (at the end for an empty list).
  virtual OdRxIteratorPtr newIterator() = 0;
  virtual int count() const = 0;
};
using OdDbDatabaseCollectionPtr = OdSmartPtr<OdDbDatabaseCollection>;

// Registers the class and publishes one collection in the system registry (and the reverse).
void oddbStartDatabaseCollection();
void oddbStopDatabaseCollection();
