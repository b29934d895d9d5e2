#pragma once
// Implementations of OdRxClass, each level adding to the one before: protocol extensions, module
// and parent (with the overrule chain heads), pseudo-constructor, name, DXF data.
// Other libraries build their own descriptors on them (the database module's class map).

#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxOverrule.h"
#include "runtime/text/OdString.h"

class OdRxClassProtocolExtImpl : public OdRxClass {
public:
  constexpr OdRxClassProtocolExtImpl() noexcept = default;
  ~OdRxClassProtocolExtImpl() override;

  OdRxObjectPtr attachExtension(OdRxClass* protocolClass, OdRxObject* extension) override;
  OdRxObjectPtr extensionFor(const OdRxClass* protocolClass) const override;
  OdRxObjectPtr detachExtension(const OdRxClass* protocolClass) override;
  OdRxObjectPtr createInstance() const override;
  OdString applicationName() const override;
  OdString dxfClassName() const override;
  OdString name() const override;
  OdInt32 classVersion(OdInt32* maintVersion = nullptr) const override;
  OdUInt32 proxyFlags() const override;
  bool isDerivedFrom(const OdRxClass* other) const override;
  OdRxClass* parentClass() const override;
  OdRxModule* owningModule() const override;
  OdPseudoConstructorType pseudoConstructor() const override;
  // OdError 4: this level has no pseudo-constructor.
  void setPseudoConstructor(OdPseudoConstructorType pseudoConstructor) override;
  OdUInt32 customFlags() const override;

private:
  struct ExtensionNode;
  ExtensionNode* m_extensions = nullptr;
};

class OdRxBaseClassImpl : public OdRxClassProtocolExtImpl {
public:
  static constexpr int kOverruleKinds = OdRxOverrule::kKindCount;

  constexpr OdRxBaseClassImpl() noexcept = default;
  ~OdRxBaseClassImpl() override;

  OdRxClass* parentClass() const override;
  OdRxModule* owningModule() const override;

  void setParentClass(OdRxClass* parent) { m_pParent = parent; }
  void setOwningModule(OdRxModule* module) { m_pModule = module; }

  OdRxOverruleNode*& overruleChain(int kind) { return m_overrules[kind]; }
  // Frees the nodes of every overrule chain, releasing their overrules.
  void freeOverruleChains() noexcept;

private:
  OdRxModule* m_pModule = nullptr;
  OdRxClass* m_pParent = nullptr;
  OdRxOverruleNode* m_overrules[kOverruleKinds] = {};
};

class OdRxClassConsImpl : public OdRxBaseClassImpl {
public:
  OdPseudoConstructorType pseudoConstructor() const override;
  void setPseudoConstructor(OdPseudoConstructorType pseudoConstructor) override;

private:
  OdPseudoConstructorType m_pseudoConstructor = nullptr;
};

class OdRxNamedClassImpl : public OdRxClassConsImpl {
public:
  // OdError 4 when the pseudo-constructor pointer is null.
  OdRxObjectPtr createInstance() const override;
  OdString name() const override;
  void setName(const OdString& name) { m_name = name; }
  // The name shared with the literal's block.
  void shareName(OdSharedLiteral& name) noexcept { name.shareInto(m_name); }
  const OdString& nameText() const noexcept { return m_name; }

private:
  OdString m_name;
};

class OdDxfClassImpl : public OdRxNamedClassImpl {
public:
  OdString applicationName() const override;
  OdString dxfClassName() const override;
  OdInt32 classVersion(OdInt32* maintVersion = nullptr) const override;
  OdUInt32 proxyFlags() const override;
  OdUInt32 customFlags() const override;

  void setDxfData(const OdString& dxfName, const OdString& appName, OdUInt32 proxyFlags,
                  OdUInt32 customFlags, OdInt32 dwgVersion, OdInt32 maintVersion);
  void setDxfNames(const OdString& dxfName, const OdString& appName);
  // Versions truncated to 16 bits.
  void setDxfFlags(OdUInt32 proxyFlags, OdUInt32 customFlags, OdInt32 dwgVersion,
                   OdInt32 maintVersion);
  // The three names shared with the literals' blocks.
  void shareNames(OdSharedLiteral& name, OdSharedLiteral& dxfName,
                  OdSharedLiteral& appName) noexcept;

private:
  OdString m_dxfName;
  OdString m_appName;
  OdUInt32 m_proxyFlags = 0;
  OdUInt32 m_customFlags = 0;
  OdUInt16 m_maintVersion = 0;
  OdUInt16 m_dwgVersion = 0;
};
