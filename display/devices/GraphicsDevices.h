#pragma once
// Display devices: the property dictionary of devices, the Windows device part with the screen
// and bitmap templates, the DIB section holder and the wide-polyline generator; the GDI geometry,
// screen device, bitmap device and view, and the module "WinGDI.txv".
// Umbrella header: includes every public header of the library.

#include "graphics/devices/base/ExGsBitmapDevice.h"
#include "graphics/devices/base/ExGsCompositeClientDevice.h"
#include "graphics/devices/base/ExGsScreenDevice.h"
#include "graphics/devices/base/ExGsWin32Device.h"
#include "graphics/devices/base/GsDIBSection.h"
#include "graphics/devices/base/OdCommonDeviceProps.h"
#include "graphics/devices/base/OdExExtendedLineWeightStyleClient.h"
#include "graphics/devices/base/OdRxDispatchImpl.h"
#include "graphics/devices/base/OdRxPropDesc.h"
#include "graphics/devices/gdi/ExGDIVectorizeView.h"
#include "graphics/devices/gdi/ExGiGDIGeometry.h"
#include "graphics/devices/gdi/ExGsGDIBitmapVectorizeDevice.h"
#include "graphics/devices/gdi/ExGsGDIVectorizeDevice.h"
#include "graphics/devices/gdi/WinGDIModule.h"
