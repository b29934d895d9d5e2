#include "modules/legacyrender/OdAveObjectIterator.h"

#include "modules/legacyrender/OdAveLight.h"
#include "runtime/objects/RxObjectImpl.h"

OdRxIteratorPtr odaveNewIterator(const OdRxObjectPtrArray& objects) {
  return OdRxIteratorPtr(
      OdRxObjectImpl<OdAveObjectIteratorImpl, OdRxIterator>::createObject(objects));
}

OdRxIteratorPtr odaveLightIterator(OdDbDatabase* database) {
  OdRxObjectPtrArray lights;
  odaveLoadLights(database, lights);
  return odaveNewIterator(lights);
}
