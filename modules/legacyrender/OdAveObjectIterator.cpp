/*
 * Builds iterators over legacy lights and materials: the database functions first load all objects
 * into a local array, and odaveNewIterator wraps that array in an OdAveObjectIteratorImpl returned
 * as a plain OdRxIterator.
 */
#include "modules/legacyrender/OdAveObjectIterator.h"

#include "modules/legacyrender/OdAveLight.h"
#include "modules/legacyrender/OdAveMaterial.h"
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

OdRxIteratorPtr odaveMaterialIterator(OdDbDatabase* database) {
  OdRxObjectPtrArray materials;
  odaveLoadMaterials(database, materials);
  return odaveNewIterator(materials);
}
