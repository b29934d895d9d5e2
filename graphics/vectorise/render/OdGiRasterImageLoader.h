#pragma once
// OdGiRasterImageLoader turns an image file name into a raster image for texture loading. It asks
// for a loading extension (OdGiRasterImageLoaderPE) on itself, then on the caller's drawing
// context (the database module attaches one to its context class), and falls back to the raster
// services module "RxRasterServices".

#include "graphics/vectorise/OdGiRasterImage.h"
#include "runtime/objects/RxObject.h"

class OdString;

// The loading protocol extension: attached to a class and found through queryProtocol.
class OdGiRasterImageLoaderPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiRasterImageLoaderPE);

public:
  // The image, or null. `database` is the drawing's database (an OdDbDatabase), or null.
  virtual OdGiRasterImagePtr loadRasterImage(const OdString& fileName, OdRxObject* database,
                                             OdUInt32 flags) = 0;
};
using OdGiRasterImageLoaderPEPtr = OdSmartPtr<OdGiRasterImageLoaderPE>;

class OdGiRasterImageLoader : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiRasterImageLoader);

public:
  static OdRxObjectPtr pseudoConstructor();

  // Through an extension (with the context's database and the flags unchanged), else through
  // "RxRasterServices" (without options; the flags are not passed on), else null.
  // OdError_NotThatKindOfClass when "RxRasterServices" is another kind of module.
  virtual OdGiRasterImagePtr loadRasterImage(const OdString& fileName, OdRxObject* context,
                                             OdUInt32 flags);
};
using OdGiRasterImageLoaderPtr = OdSmartPtr<OdGiRasterImageLoader>;
