#pragma once
// The transient manager (its implementation comes with the graphics system) and the protocol
// extension through which a client reaches the manager of a device. Transient drawables are filed
// by drawing mode (0 to 5), sub-mode and viewport number and shown over the persistent ones.

#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxObject.h"

class OdGiDrawable;
class OdGsDevice;

using OdGiViewportNumbers = OdArray<OdUInt32, OdMemoryAllocator<OdUInt32>>;

class OdGiTransientManager : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiTransientManager);

public:
  // An empty list of viewport numbers means every view of the device, each once (-1 left out).
  // False for a null drawable or a mode outside 0 to 5.
  virtual bool addTransientDrawable(OdGiDrawable* drawable, OdInt32 mode, OdInt32 subMode,
                                    const OdGiViewportNumbers& viewports) = 0;
  // False for a null drawable.
  virtual bool eraseTransientDrawable(OdGiDrawable* drawable,
                                      const OdGiViewportNumbers& viewports) = 0;
  // False for a mode outside 0 to 5.
  virtual bool eraseTransientGroup(OdInt32 mode, OdInt32 subMode,
                                   const OdGiViewportNumbers& viewports) = 0;
  virtual void updateTransientDrawable(OdGiDrawable* drawable,
                                       const OdGiViewportNumbers& viewports) = 0;
  virtual bool addChildDrawable(OdGiDrawable* child, OdGiDrawable* parent) = 0;
  virtual bool eraseChildDrawable(OdGiDrawable* child, OdGiDrawable* parent) = 0;
  virtual void updateChildDrawable(OdGiDrawable* child, OdGiDrawable* parent) = 0;
  // 0: bad mode or no free sub-mode; 1: subMode is free in every viewport (unchanged); 2: it was
  // taken and subMode now holds the lowest sub-mode free in all of them.
  virtual OdUInt32 findFreeSubMode(OdInt32 mode, OdInt32& subMode,
                                   const OdGiViewportNumbers& viewports) = 0;
};
using OdGiTransientManagerPtr = OdSmartPtr<OdGiTransientManager>;

class OdGiTransientManagerPE : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiTransientManagerPE);

public:
  // The device's manager (no reference added), null for a device that keeps none.
  virtual OdGiTransientManager* transientManager(OdGsDevice* device) const = 0;
  // The device keeps the given manager instead of its own.
  virtual void setTransientManager(OdGsDevice* device, OdGiTransientManager* manager) = 0;
};
using OdGiTransientManagerPEPtr = OdSmartPtr<OdGiTransientManagerPE>;
