#pragma once
// The module "RasterProcessor": at its start it registers OdRasterConvertPEImpl and attaches one
// to the OdGiRasterImage class as its OdRasterConvertPE extension, so that
// OdGiRasterImage::convert works; at its stop it takes the extension off again.

#include "graphics/vectorise/OdRasterProcessingServices.h"
#include "graphics/vectorise/raster/OdRasterConvertPE.h"

class OdRasterProcessingServicesImpl : public OdRasterProcessingServices {
public:
  static const OdChar* const kModuleName;

  void initApp() override;
  void uninitApp() override;

  // The conversion to `target`'s size, depth, pixel format and alignment with the adjustment;
  // null when either layout cannot be converted.
  OdGiRasterImagePtr adjustedImage(const OdGiRasterImage& source, double brightness,
                                   double contrast, double fade, const OdGiRasterImageDesc& target,
                                   OdUInt32 backgroundColor) override;

  // The entry of the static module tables.
  static OdRxModule* createModule(const OdString& moduleName);

private:
  OdRasterConvertPEPtr m_converter;
};
