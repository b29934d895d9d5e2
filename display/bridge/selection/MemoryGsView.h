#pragma once
// A graphics view without a device, made for selecting in a drawing that is not displayed: a
// view of the graphics module's own class ("OdGsViewImpl" of "VO_Do.dll", kept loaded while the
// view lives) with a drawing context of its own, showing the space of a viewport object.

#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdGiContextForDbDatabase;
class OdGsViewImpl;
class OdRxModule;

class MemoryGsView : public OdRxObject {
public:
  static OdSmartPtr<MemoryGsView> create();
  ~MemoryGsView() override;

  // Binds the context to the database, makes the view for the viewport object (its space block,
  // its view copied, the device rectangle 1280 × 1024) and returns it. OdError 122 without a
  // database, 254 while "OdGsViewImpl" is not registered, 63 for a view of another class.
  OdGsViewImpl* setup(OdDbDatabase* database, const OdRxObject* viewportObject);
  OdGsViewImpl* view() const;

protected:
  MemoryGsView();

private:
  OdSmartPtr<OdRxModule> m_pModule;
  OdSmartPtr<OdGiContextForDbDatabase> m_pContext;
  OdSmartPtr<OdRxObject> m_pView;
};
using MemoryGsViewPtr = OdSmartPtr<MemoryGsView>;
