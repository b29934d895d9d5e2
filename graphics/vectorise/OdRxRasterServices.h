#pragma once
// The raster-services module ("RxRasterServices"): it reads picture files into raster images and
// writes raster images back. Callers load the module by name through the dynamic linker and take
// it as this interface; the run time registers its descriptor at start-up.

#include "graphics/vectorise/OdGiRasterImage.h"
#include "runtime/system/RxModule.h"

class OdStreamBuf;

class OdRxRasterServices : public OdRxModule {
  OD_RX_DECLARE_CLASS(OdRxRasterServices);

public:
  // Format codes: four ASCII letters read as a little-endian 32-bit value.
  static constexpr OdUInt32 kBMP = 0x20504D42; // "BMP "
  static constexpr OdUInt32 kPNG = 0x20474E50; // "PNG "

  // An image read from the stream's position; null when it cannot be read. `options` is a list
  // of option words (null for none).
  virtual OdGiRasterImagePtr loadRasterImage(OdStreamBuf* stream,
                                             const OdUInt32* options = nullptr) = 0;
  // Writes the image in the format into the stream; false when it cannot.
  virtual bool saveRasterImage(const OdGiRasterImage* image, OdUInt32 type, OdStreamBuf* stream,
                               const OdUInt32* options = nullptr) = 0;
  virtual bool isRasterImageTypeSupported(OdUInt32 type) const = 0;
};

using OdRxRasterServicesPtr = OdSmartPtr<OdRxRasterServices>;
