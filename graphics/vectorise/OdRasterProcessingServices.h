#pragma once
// OdRasterProcessingServices: what the module "RasterProcessor" offers: images adjusted in
// brightness, contrast and fade. The run time registers its descriptor at start-up; the module
// also attaches the conversion extension OdRasterConvertPE to the image class.

#include "graphics/vectorise/OdGiRasterImage.h"
#include "graphics/vectorise/raster/OdGiRasterImageParam.h"
#include "runtime/system/RxModule.h"

class OdRasterProcessingServices : public OdRxModule {
  OD_RX_DECLARE_CLASS(OdRasterProcessingServices);

public:
  // A new image laid out as `target` from `source` with the brightness, contrast and fade
  // applied (50, 50 and 0 change nothing); `backgroundColor` is the drawing context's. Null when
  // the source's or the target's layout cannot be converted.
  virtual OdGiRasterImagePtr adjustedImage(const OdGiRasterImage& source, double brightness,
                                           double contrast, double fade,
                                           const OdGiRasterImageDesc& target,
                                           OdUInt32 backgroundColor) = 0;
};
using OdRasterProcessingServicesPtr = OdSmartPtr<OdRasterProcessingServices>;

// The module's static entry point, for a program's table of linked modules; defined by the raster
// processing module that supplies the interface.
OdRxModule* odrxCreateRasterProcessorModule(const OdString& moduleName);
