#pragma once
// OdGsBaseModule: the base of every display-device module. It creates devices and views through
// four factory hooks, binds them to itself (they count it, so the module stays while they live)
// and tells its reactors about new and destroyed views and about its own unloading.

#include "graphics/system/module/OdGsModule.h"
#include "runtime/containers/OdArray.h"

class OdGsView;
class OdGsViewImpl;

// What a module tells about itself and its views.
class OdGsModuleReactor : public OdRxObject {
public:
  virtual void onViewCreated(OdGsView* view);
  virtual void onViewDestroying(OdGsView* view);
  virtual void onModuleUnloading(OdGsModule* module);
};

using OdGsModuleReactorPtr = OdSmartPtr<OdGsModuleReactor>;

class OdGsBaseModule : public OdGsModule {
  OD_RX_DECLARE_CLASS(OdGsBaseModule);

public:
  OdGsBaseModule();
  ~OdGsBaseModule() override;
  OdGsBaseModule(const OdGsBaseModule&) = delete;
  OdGsBaseModule& operator=(const OdGsBaseModule&) = delete;

  // Loads the graphics module "VO_Do.dll" and keeps a reference to it.
  void initApp() override;
  // Tells the reactors, then releases the graphics module.
  void uninitApp() override;

  OdGsDevicePtr createDevice() override;
  OdGsDevicePtr createBitmapDevice() override;
  void addReactor(OdGsModuleReactor* reactor) override;
  void removeReactor(OdGsModuleReactor* reactor) override;

  // The view of newViewObject, bound to this module; the reactors hear of it.
  OdSmartPtr<OdGsViewImpl> createViewObject();
  OdSmartPtr<OdGsViewImpl> createBitmapViewObject();
  void fireViewDestroying(OdGsView* view);

protected:
  virtual OdSmartPtr<OdGsDevice> newDeviceObject() = 0;
  virtual OdSmartPtr<OdGsViewImpl> newViewObject() = 0;
  virtual OdSmartPtr<OdGsDevice> newBitmapDeviceObject() = 0;
  virtual OdSmartPtr<OdGsViewImpl> newBitmapViewObject() = 0;

private:
  template <class Call>
  void notifyReactors(Call call);
  OdSmartPtr<OdGsDevice> bindDevice(const OdRxObjectPtr& device);
  void bindView(OdGsViewImpl* view);

  OdArray<OdGsModuleReactorPtr, OdObjectsAllocator<OdGsModuleReactorPtr>> m_reactors;
  bool m_holdsGraphicsModule = false;
};

using OdGsBaseModulePtr = OdSmartPtr<OdGsBaseModule>;
