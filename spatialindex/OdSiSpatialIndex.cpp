/*
 * Defines the runtime class of the index and a factory that returns the concrete OdSi::IndexImpl
 * behind the abstract interface.
 */
#include "spatialindex/OdSiSpatialIndex.h"

#include "spatialindex/internal/OdSiIndexImpl.h"

#include "runtime/objects/RxClass.h"

OD_RX_DEFINE_CLASS(OdSiSpatialIndex, OdRxObject, nullptr)

OdSiSpatialIndexPtr OdSiSpatialIndex::createObject(bool is2D, OdUInt32 reserve, int maxDepth,
                                                   int maxNodeSize, double tolerance) {
  // Attaching takes over the new object's first reference instead of adding one.
  return OdSiSpatialIndexPtr(static_cast<OdSiSpatialIndex*>(new OdSi::IndexImpl(
                                 is2D, reserve, maxDepth, maxNodeSize, tolerance)),
                             kOdRxObjAttach);
}
