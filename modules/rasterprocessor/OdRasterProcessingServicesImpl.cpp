/*
 * One converter object serves two routes. Starting the module attaches it to the OdGiRasterImage
 * class, and adjustedImage calls the same object directly through m_converter. Before initApp and
 * after uninitApp that pointer is null, so adjustedImage returns null instead of converting.
 */
#include "modules/rasterprocessor/OdRasterProcessingServicesImpl.h"

#include "modules/rasterprocessor/OdRasterConvertPEImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"

const OdChar* const OdRasterProcessingServicesImpl::kModuleName = u"RasterProcessor";

OdRxModule* OdRasterProcessingServicesImpl::createModule(const OdString& moduleName) {
  return OdRxStaticModule<OdRasterProcessingServicesImpl>::createModule(moduleName);
}

void OdRasterProcessingServicesImpl::initApp() {
  // The class is registered first because the checked cast below works on an instance of it.
  OdRasterConvertPEImpl::rxInit();
  m_converter =
      OdRasterConvertPE::castChecked(OdRxObjectImpl<OdRasterConvertPEImpl>::createObject().get());
  OdGiRasterImage::classDescriptor()->attachExtension(OdRasterConvertPE::classDescriptor(),
                                                      m_converter.get());
}

void OdRasterProcessingServicesImpl::uninitApp() {
  // The extension comes off before its class is unregistered, so no image can look up a converter
  // whose class is gone.
  OdGiRasterImage::classDescriptor()->detachExtension(OdRasterConvertPE::classDescriptor());
  OdRasterConvertPEImpl::rxUninit();
  m_converter.release();
}

OdGiRasterImagePtr OdRasterProcessingServicesImpl::adjustedImage(const OdGiRasterImage& source,
                                                                 double brightness, double contrast,
                                                                 double fade,
                                                                 const OdGiRasterImageDesc& target,
                                                                 OdUInt32 backgroundColor) {
  if (m_converter.isNull())
    return OdGiRasterImagePtr();
  try {
    // The first false keeps palette images indexed, so the adjustment goes into the palette. The
    // others turn off flips, rotation and premultiplied alpha.
    return m_converter->convertImage(&source, false, brightness, contrast, fade, backgroundColor,
                                     false, false, false, &target, false);
  } catch (const OdError&) {
    // A layout the conversion does not read or write: the caller draws the source as it is.
    return OdGiRasterImagePtr();
  }
}

OdRxModule* odrxCreateRasterProcessorModule(const OdString& moduleName) {
  return OdRasterProcessingServicesImpl::createModule(moduleName);
}
