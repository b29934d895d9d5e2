#pragma once
// A graphics device: draws its views into its output (a window, a bitmap).

#include "graphics/vectorise/OdGsDeviceRect.h"

#include "runtime/objects/RxObject.h"

class OdGsView;
class OdRxDictionary;

class OdGsDevice : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsDevice);

public:
  // The device's named properties (counted); empty for a device without any.
  virtual OdSmartPtr<OdRxDictionary> properties() = 0;

  // Resizes the output. Either axis may run backwards.
  virtual void onSize(const OdGsDeviceRect& outputRect) = 0;
  // Rounds the coordinates with odrxRoundRect and calls the form above.
  virtual void onSize(const OdGsDeviceRectDouble& outputRect);

  // Brings the views' geometry up to date and draws them into the output. The updated area goes
  // to `updatedRect` when it is not null.
  virtual void update(OdGsDeviceRect* updatedRect = nullptr) = 0;

  virtual OdInt32 numViews() const = 0;
  // The view at the index (the device keeps it, no reference is added); null for an index not
  // below numViews().
  virtual OdGsView* viewAt(OdInt32 viewIndex) = 0;
};

using OdGsDevicePtr = OdSmartPtr<OdGsDevice>;
