#pragma once
// A graphics device: draws its views into its output (a window, a bitmap).

#include "graphics/vectorise/OdGsDeviceRect.h"

#include "runtime/objects/RxObject.h"

class OdGiContext;
class OdGsModel;
class OdGsView;
class OdRxDictionary;
struct OdGsClientViewInfo;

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

  // The drawing context the views get.
  virtual OdGiContext* userGiContext() const = 0;
  virtual void setUserGiContext(OdGiContext* context) = 0;
  // Marks the whole output, or a part of it, for redrawing.
  virtual void invalidate() = 0;
  virtual void invalidate(const OdGsDeviceRect& screenRect) = 0;
  // A view bound to this device and not added to it.
  virtual OdSmartPtr<OdGsView> createView(const OdGsClientViewInfo* clientInfo = nullptr,
                                          bool perViewLayers = false) = 0;
  virtual void addView(OdGsView* view) = 0;
  virtual void insertView(OdInt32 index, OdGsView* view) = 0;
  // False when there is no such view.
  virtual bool eraseView(OdInt32 index) = 0;
  virtual bool eraseView(OdGsView* view) = 0;
  virtual void eraseAllViews() = 0;
  // A graphics model for this device's views, and whether a model made elsewhere suits them.
  virtual OdSmartPtr<OdRxObject> createModel() = 0;
  virtual bool isModelCompatible(OdGsModel* model) const = 0;
};

using OdGsDevicePtr = OdSmartPtr<OdGsDevice>;
