#pragma once
// Display devices: the property dictionary of devices, the Windows device part with the screen
// and bitmap templates, the DIB section holder and the wide-polyline generator; the GDI geometry,
// screen device, bitmap device and view, and the module "WinGDI.txv".
// Umbrella header: includes every public header of the library.

#include "display/devices/base/ExGsBitmapDevice.h"
#include "display/devices/base/ExGsCompositeClientDevice.h"
#include "display/devices/base/ExGsScreenDevice.h"
#include "display/devices/base/ExGsWin32Device.h"
#include "display/devices/base/GsDIBSection.h"
#include "display/devices/base/OdCommonDeviceProps.h"
#include "display/devices/base/OdExExtendedLineWeightStyleClient.h"
#include "display/devices/gdi/ExGDIVectorizeView.h"
#include "display/devices/gdi/ExGiGDIGeometry.h"
#include "display/devices/gdi/ExGsGDIBitmapVectorizeDevice.h"
#include "display/devices/gdi/ExGsGDIVectorizeDevice.h"
#include "display/devices/gdi/WinGDIModule.h"
#include "runtime/objects/OdRxDispatchImpl.h"
#include "runtime/objects/OdRxPropDesc.h"
