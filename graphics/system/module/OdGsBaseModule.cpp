/*
 * Wraps the factory hooks of a concrete module: each new device or view is bound to the module
 * before the caller gets it, and views are also announced to the reactors. All reactor calls go
 * through one walk over a snapshot, so a reactor may change the list while it is being notified.
 * The graphics module is held from initApp to uninitApp, with a flag that keeps acquire and
 * release paired.
 */
#include "graphics/system/module/OdGsBaseModule.h"

#include "graphics/system/device/OdGsBaseVectorizeDevice.h"
#include "graphics/system/module/OdGsModuleObject.h"
#include "graphics/system/view/OdGsViewImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxRootClasses.h"

OD_RX_DEFINE_SLOT_CLASS(OdGsModule, OdRxModule, odrxGsModuleClass)
OD_RX_DEFINE_CLASS(OdGsBaseModule, OdGsModule, nullptr)

void OdGsModuleReactor::onViewCreated(OdGsView*) {}
void OdGsModuleReactor::onViewDestroying(OdGsView*) {}
void OdGsModuleReactor::onModuleUnloading(OdGsModule*) {}

OdGsBaseModule::OdGsBaseModule() = default;
OdGsBaseModule::~OdGsBaseModule() = default;

void OdGsBaseModule::initApp() {
  // The flag makes a repeated initApp take a single reference, matching the single release in
  // uninitApp.
  if (!m_holdsGraphicsModule) {
    odgsAcquireModule();
    m_holdsGraphicsModule = true;
  }
}

void OdGsBaseModule::uninitApp() {
  // The reactors are told first, while the graphics module is still held.
  notifyReactors([this](OdGsModuleReactor& reactor) { reactor.onModuleUnloading(this); });
  if (m_holdsGraphicsModule) {
    m_holdsGraphicsModule = false;
    odgsReleaseModule();
  }
}

template <class Call>
void OdGsBaseModule::notifyReactors(Call call) {
  // A reactor removed by an earlier notification is skipped.
  const auto snapshot = m_reactors;
  // The snapshot's smart pointers keep every reactor alive through the walk, and a reactor added
  // meanwhile waits for the next notification. The index is only an output that find requires.
  for (const OdGsModuleReactorPtr& reactor : snapshot) {
    OdUInt32 index = 0;
    if (m_reactors.find(reactor, index))
      call(*reactor);
  }
}

OdSmartPtr<OdGsDevice> OdGsBaseModule::bindDevice(const OdRxObjectPtr& object) {
  if (object.isNull())
    return OdSmartPtr<OdGsDevice>();
  OdSmartPtr<OdGsDevice> device = OdGsDevice::castChecked(object.get());
  // Only devices derived from OdGsBaseVectorizeDevice can record their module; another kind is
  // returned unbound.
  if (auto* base = dynamic_cast<OdGsBaseVectorizeDevice*>(device.get()))
    base->setModule(this);
  return device;
}

OdGsDevicePtr OdGsBaseModule::createDevice() {
  OdSmartPtr<OdGsDevice> device = newDeviceObject();
  // A missing device is an error here, whereas createBitmapDevice passes null through to mean that
  // the module has none.
  if (device.isNull())
    throw OdError(eNullObjectPointer);
  return bindDevice(device);
}

OdGsDevicePtr OdGsBaseModule::createBitmapDevice() {
  return bindDevice(newBitmapDeviceObject());
}

void OdGsBaseModule::addReactor(OdGsModuleReactor* reactor) {
  const OdGsModuleReactorPtr entry(reactor);
  OdUInt32 index = 0;
  if (!m_reactors.find(entry, index))
    m_reactors.append(entry);
}

void OdGsBaseModule::removeReactor(OdGsModuleReactor* reactor) {
  const OdGsModuleReactorPtr entry(reactor);
  OdUInt32 index = 0;
  if (m_reactors.find(entry, index))
    m_reactors.removeAt(index);
}

void OdGsBaseModule::bindView(OdGsViewImpl* view) {
  if (view && view->module() != this)
    view->setModule(this);
}

OdSmartPtr<OdGsViewImpl> OdGsBaseModule::createViewObject() {
  OdSmartPtr<OdGsViewImpl> view = newViewObject();
  bindView(view.get());
  notifyReactors([&view](OdGsModuleReactor& reactor) { reactor.onViewCreated(view.get()); });
  return view;
}

OdSmartPtr<OdGsViewImpl> OdGsBaseModule::createBitmapViewObject() {
  OdSmartPtr<OdGsViewImpl> view = newBitmapViewObject();
  bindView(view.get());
  notifyReactors([&view](OdGsModuleReactor& reactor) { reactor.onViewCreated(view.get()); });
  return view;
}

void OdGsBaseModule::fireViewDestroying(OdGsView* view) {
  notifyReactors([view](OdGsModuleReactor& reactor) { reactor.onViewDestroying(view); });
}
