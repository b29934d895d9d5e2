/*
 * Finds an image for a file name by trying two sources in a fixed order, and gives the raster
 * services interface its default answers. The loader asks for an extension on itself, then on the
 * caller's context; the first one found decides the result, so a null image from it is returned
 * without trying the services module. The module is loaded by name when neither object has an
 * extension.
 */
#include "graphics/vectorise/render/OdGiRasterImageLoader.h"

#include "graphics/vectorise/OdGiContext.h"
#include "graphics/vectorise/render/OdRxRasterServices.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/objects/RxRootClasses.h"
#include "runtime/system/RxDynamicLinker.h"

OD_RX_DEFINE_SLOT_CLASS(OdRxRasterServices, OdRxModule, odrxRxRasterServicesClass)

OdGiRasterImagePtr OdRxRasterServices::loadRasterImage(OdStreamBuf*, const OdUInt32*) {
  return OdGiRasterImagePtr();
}

bool OdRxRasterServices::saveRasterImage(const OdGiRasterImage*, OdUInt32, OdStreamBuf*,
                                         const OdUInt32*) {
  return false;
}

bool OdRxRasterServices::saveRasterImage(const OdGiRasterImage*, const OdString&, OdUInt32,
                                         const OdUInt32*) {
  return false;
}

bool OdRxRasterServices::saveRasterImage(const OdGiRasterImage*, const OdString&, const OdUInt32*) {
  return false;
}

bool OdRxRasterServices::convertRasterImage(OdStreamBuf*, OdStreamBuf*, OdUInt32, const OdUInt32*,
                                            const OdUInt32*) {
  return false;
}

OdArray<OdUInt32> OdRxRasterServices::getRasterImageTypes() const {
  return OdArray<OdUInt32>();
}

// A caller's filter is emptied too, so text left in it from an earlier call is not taken for an
// answer.
OdString OdRxRasterServices::mapTypeToExtension(OdUInt32, OdString* filter) const {
  if (filter)
    *filter = OdString();
  return OdString();
}

OdUInt32 OdRxRasterServices::mapExtensionToType(const OdString&) const {
  return 0xFFFFFFFF;
}

OdUInt32 OdRxRasterServices::getImageFormat(OdStreamBuf*) const {
  return 0xFFFFFFFF;
}

OdUInt32 OdRxRasterServices::getImageFormat(const OdString&) const {
  return 0xFFFFFFFF;
}

bool OdRxRasterServices::isRasterImageTypeSupported(OdUInt32) const {
  return false;
}
// The null constructor fits an abstract protocol: an extension is attached to a class, not created
// by name.
OD_RX_DEFINE_CLASS(OdGiRasterImageLoaderPE, OdRxObject, nullptr)
OD_RX_DEFINE_CLASS(OdGiRasterImageLoader, OdRxObject, OdGiRasterImageLoader::pseudoConstructor)

OdRxObjectPtr OdGiRasterImageLoader::pseudoConstructor() {
  // Attaching takes over the reference the new object starts with; adding another would leave the
  // count at 2 and the object would outlive its last pointer.
  return OdRxObjectPtr(new OdRxObjectImpl<OdGiRasterImageLoader, OdGiRasterImageLoader>(),
                       kOdRxObjAttach);
}

OdGiRasterImagePtr OdGiRasterImageLoader::loadRasterImage(const OdString& fileName,
                                                          OdRxObject* context, OdUInt32 flags) {
  OdGiRasterImageLoaderPEPtr extension = OdGiRasterImageLoaderPE::cast(this);
  if (extension.isNull() && context)
    extension = OdGiRasterImageLoaderPE::cast(context);
  if (!extension.isNull()) {
    // A context found through the extension need not be an OdGiContext; the extension then gets a
    // null database.
    const OdGiContextPtr drawingContext = OdGiContext::cast(context);
    OdRxObject* database = drawingContext.isNull() ? nullptr : drawingContext->database();
    return extension->loadRasterImage(fileName, database, flags);
  }

  OdRxModulePtr module = odrxGetDynamicLinker()->loadApp(u"RxRasterServices", true);
  if (module.isNull())
    return OdGiRasterImagePtr();
  const OdRxRasterServicesPtr services = OdRxRasterServices::cast(module);
  if (services.isNull())
    throw OdError_NotThatKindOfClass(module->getRxClass(), OdRxRasterServices::classDescriptor());
  // `services` holds its own reference, so the module stays alive for the call. The release comes
  // after the cast check because the error reads the module's class.
  module.release();
  return services->loadRasterImage(fileName, nullptr);
}
