#pragma once
// ExGsBitmapDevice<T>: a device that draws into an image of its own and is itself that image:
// its first base is OdGiRasterImage, then the device class T (with ExGsWin32Device among its
// bases). The image's colour depth is the device's colour depth field, not a window's.

#include "graphics/vectorise/OdGiRasterImage.h"

template <class T>
class ExGsBitmapDevice : public OdGiRasterImage, public T {
public:
  OD_RX_HEAP_OPERATORS()

  // One object of several counted bases, counted by its wrapper (OdRxObjectImpl).
  void addReference() override = 0;
  void releaseReference() override = 0;
  OdInt32 getReferenceCount() const override = 0;
  // The device answers for every base, the raster image among them.
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override {
    if (OdRxObjectPtr found = T::queryProtocol(protocolClass))
      return found;
    return OdGiRasterImage::queryProtocol(protocolClass);
  }
  OdRxClass* getRxClass() const override { return T::getRxClass(); }

  // The device's colour depth field ("BitPerPixel").
  int colorDepth() override { return this->m_colorDepth; }
  using OdGiRasterImage::colorDepth;
  bool isScreenDevice() const override { return false; }
};
