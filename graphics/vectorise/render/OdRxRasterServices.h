#pragma once
// OdRxRasterServices: the interface of the module registered under the application name
// "RxRasterServices", which decodes image files and writes raster images back. The run time
// registers its descriptor; the raster subsystem supplies the module, which callers load by name.

#include "graphics/vectorise/OdGiRasterImage.h"
#include "runtime/containers/OdArray.h"
#include "runtime/system/RxModule.h"
#include "runtime/text/OdString.h"

class OdStreamBuf;

class OdRxRasterServices : public OdRxModule {
  OD_RX_DECLARE_CLASS(OdRxRasterServices);

public:
  // Format codes: four ASCII letters read as a little-endian 32-bit value.
  static constexpr OdUInt32 kBMP = 0x20504D42; // "BMP "
  static constexpr OdUInt32 kPNG = 0x20474E50; // "PNG "

  // The decoded image, or null when the file cannot be read. `options` is a list of (key,
  // value) pairs ended by a 0 key ("FMT " selects the format), or null.
  virtual OdGiRasterImagePtr loadRasterImage(const OdString& fileName,
                                             const OdUInt32* options = nullptr) = 0;
  // An image read from the stream's position; null when it cannot be read (by default).
  virtual OdGiRasterImagePtr loadRasterImage(OdStreamBuf* stream,
                                             const OdUInt32* options = nullptr);
  // Writes the image in the format into the stream; false when it cannot (by default).
  virtual bool saveRasterImage(const OdGiRasterImage* image, OdUInt32 type, OdStreamBuf* stream,
                               const OdUInt32* options = nullptr);
  // Whether the format can be read and written; none by default.
  virtual bool isRasterImageTypeSupported(OdUInt32 type) const;
  // Writes the image to a file in the format, or in the format its name gives; false when it
  // cannot (by default).
  virtual bool saveRasterImage(const OdGiRasterImage* image, const OdString& fileName,
                               OdUInt32 type, const OdUInt32* options = nullptr);
  virtual bool saveRasterImage(const OdGiRasterImage* image, const OdString& fileName,
                               const OdUInt32* options);
  // The picture read from `source` written to `destination` in the format; false when it cannot
  // (by default).
  virtual bool convertRasterImage(OdStreamBuf* source, OdStreamBuf* destination, OdUInt32 type,
                                  const OdUInt32* sourceOptions = nullptr,
                                  const OdUInt32* destinationOptions = nullptr);
  // The formats that can be read and written; none by default.
  virtual OdArray<OdUInt32> getRasterImageTypes() const;
  // The default extension (".jpg") of a format and its file-dialog filter; empty by default.
  virtual OdString mapTypeToExtension(OdUInt32 type, OdString* filter) const;
  // The format of an extension or file name; 0xFFFFFFFF (unknown) by default.
  virtual OdUInt32 mapExtensionToType(const OdString& extension) const;
  // The format of the data at the stream's position (kept) or of a file; unknown by default.
  virtual OdUInt32 getImageFormat(OdStreamBuf* stream) const;
  virtual OdUInt32 getImageFormat(const OdString& fileName) const;
};
using OdRxRasterServicesPtr = OdSmartPtr<OdRxRasterServices>;

// The module's static entry point, for a program's table of linked modules; defined by the raster
// services module that supplies the interface.
OdRxModule* odrxCreateRasterServicesModule(const OdString& moduleName);
