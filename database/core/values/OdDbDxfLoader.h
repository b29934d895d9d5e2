#pragma once
// Deferred resolution of names a DXF file uses before the objects they name exist: a reader
// hands a DxfLoadResolver to the DXF loader driving its filer, and the loader resolves the list
// when loading ends. OdDbDxfLoader is the part of the loader that objects reach; the DXF reader
// derives from it.

#include "database/core/values/OdDbFilerController.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/RxClass.h"

class OdDbDxfFiler;

class DxfLoadResolver : public OdRxObject {
public:
  // Binds what the resolver stands for.
  virtual void resolve() = 0;

  // The filer of the read; set when the resolver is resolved at once (may be null otherwise).
  OdDbDxfFiler* filer() const { return m_pFiler; }
  void setFiler(OdDbDxfFiler* filer) { m_pFiler = filer; }

private:
  OdDbDxfFiler* m_pFiler = nullptr;
};
using DxfLoadResolverPtr = OdSmartPtr<DxfLoadResolver>;

class OdDbDxfLoader : public OdDbFilerController {
public:
  // The controller as a DXF loader; null for another controller or none.
  static OdSmartPtr<OdDbDxfLoader> cast(OdDbFilerController* controller);

  // The class "OdDbDxfLoader" (parent OdDbFilerController); null until the DXF module registers
  // it with the creating function of its full loader. rxInit reports OdError 312 when it is
  // registered already, rxUninit OdError 254 when it is not.
  static OdRxClass* classDescriptor();
  static void rxInit(OdPseudoConstructorType pseudoConstructor);
  static void rxUninit();
  OdRxObjectPtr queryProtocol(const OdRxClass* protocolClass) const override;
  OdRxClass* getRxClass() const override;

  // Keeps the resolver (counted) until loading ends.
  void addLoadResolver(DxfLoadResolver* resolver) override;
  OdUInt32 numLoadResolvers() const { return m_resolvers.length(); }
  // Resolves the resolvers, the newest first, and forgets them; a resolver added meanwhile is
  // resolved next.
  void resolveLoadResolvers();
  // The class registered under the DXF record name (ignoring case); null when there is none.
  virtual OdRxClass* classByDxfName(const OdString& dxfName) const;

private:
  OdArray<DxfLoadResolverPtr> m_resolvers;
};
using OdDbDxfLoaderPtr = OdSmartPtr<OdDbDxfLoader>;

// Hands the resolver to the filer's DXF loader, or, without one, resolves it at once with the
// filer stored in it.
void oddbAddDxfLoadResolver(OdDbDxfFiler* filer, DxfLoadResolver* resolver);
