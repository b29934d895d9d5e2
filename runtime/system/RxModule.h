#pragma once
// OdRxModule: a unit of engine code that registers its classes, extensions and services when it
// initialises; OdRxStaticModule wraps a module linked into the program (found by name in the static
// module table, runtime/system/RxStaticModuleTable.h).

#include "runtime/objects/RxObject.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxStaticModuleTable.h"
#include "runtime/text/OdString.h"

class OdRxModule : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdRxModule);

public:
  // The module's system handle; 0 for modules linked into the program.
  virtual void* sysData() = 0;
  // The module destroys itself.
  virtual void deleteModule() = 0;
  // Registers the module's classes, protocol extensions, commands and services.
  virtual void initApp() = 0;
  virtual void uninitApp() = 0;
  // The name under which the module was created.
  virtual OdString moduleName() const = 0;
};

using OdRxModulePtr = OdSmartPtr<OdRxModule>;

// The module whose initialisation runs, or null.
OdRxModule* odrxCurrentModule();

// A module class T linked into the program, with its name and a lock count. The count starts at 0
// and only counts: a module goes only through deleteModule, while the linker's registry holds it
// and nobody references it.
template <class T>
class OdRxStaticModule : public T {
public:
  explicit OdRxStaticModule(const OdString& name) : m_name(name) {}

  void addReference() override { m_lockCount.increment(); }
  void releaseReference() override { m_lockCount.decrement(); }
  OdInt32 getReferenceCount() const override { return m_lockCount.value(); }

  void* sysData() override { return nullptr; }
  void deleteModule() override { delete this; }
  OdString moduleName() const override { return m_name; }

  // The entry point of the module: a new module holding the name, uncounted.
  static OdRxModule* createModule(const OdString& name) { return new OdRxStaticModule(name); }

private:
  OdAtomicCounter m_lockCount{0};
  OdString m_name;
};
