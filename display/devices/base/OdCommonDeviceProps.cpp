/*
 * Binds the common device flags to named Bool properties, each descriptor pairing a getter with a
 * setter. The flags stay in the device; the map holds the descriptors.
 */
#include "display/devices/base/OdCommonDeviceProps.h"

#include "runtime/objects/OdRxPropDesc.h"
#include "runtime/objects/RxObjectImpl.h"

namespace {

OD_DEVICE_PROP_DESC(DoubleBufferEnabled, OdCommonDeviceProps, Bool, doubleBufferEnabled,
                    setDoubleBufferEnabled);
OD_DEVICE_PROP_DESC(DrawSelection, OdCommonDeviceProps, Bool, drawSelection, setDrawSelection);
OD_DEVICE_PROP_DESC(DrawDragging, OdCommonDeviceProps, Bool, drawDragging, setDrawDragging);
OD_DEVICE_PROP_DESC(BlocksCache, OdCommonDeviceProps, Bool, blocksCache, setBlocksCache);
OD_DEVICE_PROP_DESC(EnableMultithread, OdCommonDeviceProps, Bool, multithreadEnabled,
                    setMultithreadEnabled);

} // namespace

OdRxDictionaryPtr OdCommonDeviceProps::propertyMap() const {
  // Separate from the map of a derived class that overrides propertyMap, so properties added there
  // do not appear here.
  static OdRxDictionaryPtr map;
  return propertyMapOf(map);
}

void OdCommonDeviceProps::fillPropertyMap(OdRxDictionary* map) const {
  // Ids follow the order of registration: DoubleBufferEnabled gets 0 and EnableMultithread 4.
  OdRxDispatchImpl<OdRxDictionary>::fillPropertyMap(map);
  odrxAddProperty<_DoubleBufferEnabled_PropDesc>(map);
  odrxAddProperty<_DrawSelection_PropDesc>(map);
  odrxAddProperty<_DrawDragging_PropDesc>(map);
  odrxAddProperty<_BlocksCache_PropDesc>(map);
  odrxAddProperty<_EnableMultithread_PropDesc>(map);
}
