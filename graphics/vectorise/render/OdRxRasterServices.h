#pragma once
// OdRxRasterServices: the interface of the module registered under the application name
// "RxRasterServices", which decodes image files. The run time registers its descriptor; the
// raster subsystem supplies the module.

#include "graphics/vectorise/OdGiRasterImage.h"
#include "runtime/system/RxModule.h"

class OdRxRasterServices : public OdRxModule {
  OD_RX_DECLARE_CLASS(OdRxRasterServices);

public:
  // The decoded image, or null when the file cannot be read. `options` is a list of (key,
  // value) pairs ended by a 0 key ("FMT " selects the format), or null.
  virtual OdGiRasterImagePtr loadRasterImage(const OdString& fileName,
                                             const OdUInt32* options = nullptr) = 0;
};
using OdRxRasterServicesPtr = OdSmartPtr<OdRxRasterServices>;
