/*
 * Creates, registers, looks up and frees the run-time descriptors of classes, and answers an
 * object's questions about its class. A class's rxInit reaches registerClass, which builds a
 * descriptor for the module being initialised, takes references on its parent and enters it by
 * name in the class dictionary; rxUninit undoes this through odrxUnregisterClass. A parent class
 * has to be registered before its children, because the parent's descriptor pointer is read at
 * that moment and is null until then. Protocol queries climb from the object's own class to the
 * root, trying at each level the class itself and then the extensions attached to it.
 */
#include "runtime/objects/RxClass.h"

#include "runtime/containers/RxDictionary.h"
#include "runtime/containers/RxDictionaryImpl.h"
#include "runtime/internal/RxInit.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClassImpl.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/RxModule.h"

#include <atomic>
#include <new>
#include <thread>
#include <utility>

OD_RX_DEFINE_CLASS(OdRxClass, OdRxObject, nullptr)

namespace {

// The descriptor of OdRxObject: static, inert counting, never in the class dictionary.
class RxClass : public OdRxBaseClassImpl {
public:
  // Has to stay constexpr: g_rootClass is constinit and would not compile with a constructor that
  // needs run-time code.
  constexpr RxClass() noexcept = default;
  OdString name() const override { return OdString(u"OdRxObject"); }
};

// Constant data: valid before any dynamic initialiser of any library runs, and destroyed after
// all of them.
constinit OdStaticRxObject<RxClass> g_rootClass;

// The class dictionary, cached from start-up on (not counted).
constinit std::atomic<OdRxDictionary*> g_classDictionary{nullptr};

// Unregistrations so far.
constinit std::atomic<OdUInt32> g_classRemovals{0};

// Stands in for a null pseudo-constructor, so that createInstance of an interface returns null
// instead of throwing.
OdRxObjectPtr createNothing() {
  return OdRxObjectPtr();
}

} // namespace

// Root operations that involve descriptors.

OdRxClass* OdRxObject::classDescriptor() {
  // Not null even before any class is registered, unlike the s_pDesc pointers of the classes
  // defined by the macro.
  return &g_rootClass;
}

// Needs no class test, since the argument's type already proves the result; the macro's casts for
// derived classes do test.
OdRxObjectPtr OdRxObject::cast(const OdRxObject* object) {
  return OdRxObjectPtr(const_cast<OdRxObject*>(object));
}

// The end of the climb: the overrides made by OD_RX_DEFINE_CLASS call their parent's version until
// this one is reached, so a null from here means that no level answered.
OdRxObjectPtr OdRxObject::queryProtocol(const OdRxClass* protocolClass) const {
  return OdRxClassMembers::queryOwnLevel(this, &g_rootClass, protocolClass);
}

// Null is refused before the query, because queryOwnLevel answers a null class with null and the
// caller would then get the misleading "not that kind of class" error.
OdRxObjectPtr OdRxObject::requireProtocol(const OdRxClass* protocolClass) const {
  if (!protocolClass)
    throw OdError(eInvalidInput);
  OdRxObjectPtr found = queryProtocol(protocolClass);
  if (!found)
    throw OdError_NotThatKindOfClass(getRxClass(), protocolClass);
  return found;
}

OdRxClass* OdRxObject::getRxClass() const {
  return &g_rootClass;
}

OdRxObjectPtr OdRxObject::cloneObject() const {
  // Null for a class whose rxInit has not run or whose rxUninit has; the clone is then null rather
  // than an error.
  const OdRxClass* descriptor = getRxClass();
  if (!descriptor)
    return OdRxObjectPtr();
  // The copy is made by the pseudo-constructor and filled afterwards, so a class that creates
  // nothing, such as an interface, clones to null.
  OdRxObjectPtr copy = descriptor->createInstance();
  if (copy)
    copy->copyFromObject(this);
  return copy;
}

bool OdRxObject::supportsProtocol(const OdRxClass* protocolClass) const {
  return !queryProtocol(protocolClass).isNull();
}

// Descriptor levels.

struct OdRxClassProtocolExtImpl::ExtensionNode {
  OD_RX_HEAP_OPERATORS()
  OdSmartPtr<OdRxClass> m_protocolClass;
  OdRxObjectPtr m_extension;
  ExtensionNode* m_next = nullptr;
};

// Frees the list in a loop, moving the head on before each delete, so that whatever runs when the
// node drops its references finds a list without that node.
OdRxClassProtocolExtImpl::~OdRxClassProtocolExtImpl() {
  while (ExtensionNode* node = m_extensions) {
    m_extensions = node->m_next;
    delete node;
  }
}

// Keeps at most one node per protocol class: an existing node has its extension replaced in place,
// which lets extensionFor and detachExtension stop at the first match.
OdRxObjectPtr OdRxClassProtocolExtImpl::attachExtension(OdRxClass* protocolClass,
                                                        OdRxObject* extension) {
  if (!extension)
    return detachExtension(protocolClass);
  // A node for no class would answer queries for a null class.
  if (!protocolClass)
    throw OdError(eInvalidInput);
  for (ExtensionNode* node = m_extensions; node; node = node->m_next) {
    if (node->m_protocolClass.get() != protocolClass)
      continue;
    // Holds a reference to the old extension before the next line overwrites it; otherwise the
    // object to be returned could be freed there.
    OdRxObjectPtr previous = node->m_extension;
    node->m_extension = extension;
    return previous;
  }
  ExtensionNode* node = new ExtensionNode;
  node->m_protocolClass = protocolClass;
  node->m_extension = extension;
  node->m_next = m_extensions;
  // Linked in last, once the node is complete: if the allocation throws, the list is unchanged.
  m_extensions = node;
  return OdRxObjectPtr();
}

// Compares descriptors by address, so an extension attached for a base of protocolClass is not
// found.
OdRxObjectPtr OdRxClassProtocolExtImpl::extensionFor(const OdRxClass* protocolClass) const {
  for (const ExtensionNode* node = m_extensions; node; node = node->m_next) {
    if (node->m_protocolClass.get() == protocolClass)
      return node->m_extension;
  }
  return OdRxObjectPtr();
}

OdRxObjectPtr OdRxClassProtocolExtImpl::detachExtension(const OdRxClass* protocolClass) {
  // Walks the links rather than the nodes, so that removing the first node updates m_extensions by
  // the same assignment that unlinks a later one.
  for (ExtensionNode** link = &m_extensions; *link; link = &(*link)->m_next) {
    ExtensionNode* node = *link;
    if (node->m_protocolClass.get() != protocolClass)
      continue;
    *link = node->m_next;
    // Taken before the delete, which drops the node's own reference to the extension.
    OdRxObjectPtr extension = node->m_extension;
    delete node;
    return extension;
  }
  return OdRxObjectPtr();
}

OdRxObjectPtr OdRxClassProtocolExtImpl::createInstance() const {
  return OdRxObjectPtr();
}

OdString OdRxClassProtocolExtImpl::applicationName() const {
  return OdString();
}

OdString OdRxClassProtocolExtImpl::dxfClassName() const {
  return OdString();
}

OdString OdRxClassProtocolExtImpl::name() const {
  return OdString();
}

OdInt32 OdRxClassProtocolExtImpl::classVersion(OdInt32* maintVersion) const {
  if (maintVersion)
    *maintVersion = 0;
  return 0;
}

OdUInt32 OdRxClassProtocolExtImpl::proxyFlags() const {
  return 0;
}

// Starts at this descriptor, so a class counts as derived from itself. A null argument gives
// false, because the loop ends on a null level before comparing it.
bool OdRxClassProtocolExtImpl::isDerivedFrom(const OdRxClass* other) const {
  for (const OdRxClass* level = this; level; level = level->parentClass()) {
    if (level == other)
      return true;
  }
  return false;
}

OdRxClass* OdRxClassProtocolExtImpl::parentClass() const {
  return nullptr;
}

OdRxModule* OdRxClassProtocolExtImpl::owningModule() const {
  return nullptr;
}

OdPseudoConstructorType OdRxClassProtocolExtImpl::pseudoConstructor() const {
  return nullptr;
}

void OdRxClassProtocolExtImpl::setPseudoConstructor(OdPseudoConstructorType) {
  odrxThrowNotApplicable();
}

OdUInt32 OdRxClassProtocolExtImpl::customFlags() const {
  return 0;
}

// Releases the overrules but not the parent or module: those are plain pointers here, and the
// references that registration takes on them are given back by odrxUnregisterClass.
OdRxBaseClassImpl::~OdRxBaseClassImpl() {
  freeOverruleChains();
}

OdRxClass* OdRxBaseClassImpl::parentClass() const {
  return m_pParent;
}

OdRxModule* OdRxBaseClassImpl::owningModule() const {
  return m_pModule;
}

// Leaves every head null, so a second call, such as the destructor's after an explicit one, finds
// nothing to do. Each node is unlinked and deleted before its overrule is released, so the chain
// is consistent if that release destroys the overrule.
void OdRxBaseClassImpl::freeOverruleChains() noexcept {
  for (OdRxOverruleNode*& head : m_overrules) {
    while (OdRxOverruleNode* node = head) {
      head = node->m_next;
      OdRxOverrule* overrule = node->m_overrule;
      delete node;
      if (overrule)
        overrule->releaseReference();
    }
  }
}

OdPseudoConstructorType OdRxClassConsImpl::pseudoConstructor() const {
  return m_pseudoConstructor;
}

void OdRxClassConsImpl::setPseudoConstructor(OdPseudoConstructorType pseudoConstructor) {
  // After this call the pointer is never null, so the exception in createInstance is left for
  // descriptors on which no pseudo-constructor was ever set.
  m_pseudoConstructor = pseudoConstructor ? pseudoConstructor : &createNothing;
}

OdRxObjectPtr OdRxNamedClassImpl::createInstance() const {
  const OdPseudoConstructorType construct = pseudoConstructor();
  if (!construct)
    odrxThrowNotApplicable();
  return construct();
}

OdString OdRxNamedClassImpl::name() const {
  return m_name;
}

OdString OdDxfClassImpl::applicationName() const {
  return m_appName;
}

OdString OdDxfClassImpl::dxfClassName() const {
  return m_dxfName;
}

OdInt32 OdDxfClassImpl::classVersion(OdInt32* maintVersion) const {
  if (maintVersion)
    *maintVersion = m_maintVersion;
  return m_dwgVersion;
}

OdUInt32 OdDxfClassImpl::proxyFlags() const {
  return m_proxyFlags;
}

OdUInt32 OdDxfClassImpl::customFlags() const {
  return m_customFlags;
}

void OdDxfClassImpl::setDxfData(const OdString& dxfName, const OdString& appName,
                                OdUInt32 proxyFlags, OdUInt32 customFlags, OdInt32 dwgVersion,
                                OdInt32 maintVersion) {
  setDxfNames(dxfName, appName);
  setDxfFlags(proxyFlags, customFlags, dwgVersion, maintVersion);
}

void OdDxfClassImpl::setDxfNames(const OdString& dxfName, const OdString& appName) {
  m_dxfName = dxfName;
  m_appName = appName;
}

void OdDxfClassImpl::setDxfFlags(OdUInt32 proxyFlags, OdUInt32 customFlags, OdInt32 dwgVersion,
                                 OdInt32 maintVersion) {
  // The flags keep all their bits, while the versions wrap modulo 65536: 65537 is stored as 1, and
  // -1 as 65535, which classVersion then returns as 65535.
  m_proxyFlags = proxyFlags;
  m_customFlags = customFlags;
  // Both versions are kept in 16 bits.
  m_dwgVersion = static_cast<OdUInt16>(dwgVersion);
  m_maintVersion = static_cast<OdUInt16>(maintVersion);
}

// The names refer to the literals' storage instead of owning a copy, so those literals must
// outlive the descriptor and every string taken from it.
void OdDxfClassImpl::shareNames(OdSharedLiteral& name, OdSharedLiteral& dxfName,
                                OdSharedLiteral& appName) noexcept {
  shareName(name);
  dxfName.shareInto(m_dxfName);
  appName.shareInto(m_appName);
}

// Registration.

void odrxSetClassDictionary(OdRxDictionary* classDictionary) {
  // Takes no reference, so the owner must keep the dictionary alive until another pointer or null
  // is stored. It must be a ClassDictionary, because registration casts it to that type unchecked.
  // Descriptors registered earlier are not entered by this call.
  g_classDictionary.store(classDictionary);
}

OdRxDictionaryPtr odrxGetClassDictionary() {
  OdRxDictionary* classDictionary = g_classDictionary.load();
  if (!classDictionary)
    throw OdError(eNotInitializedYet);
  return OdRxDictionaryPtr(classDictionary);
}

namespace {

// The run time's class dictionary is a synchronised case-insensitive one
// (odrxCreateSyncDictionary).
using ClassDictionary = OdRxDictionaryImpl<lessnocase<OdString>, OdMutex>;

// A registered class's descriptor, in a slot of blocks kept for the program's life: the engine's
// hundreds of classes cost one allocation per block of slots instead of one each.
class RegisteredClass : public OdDxfClassImpl {
public:
  // Replaces the heap for this class: slots come from and go back to the free list shared by all
  // registered descriptors.
  static void* operator new(std::size_t size);
  static void operator delete(void* slot) noexcept;
  // Declared because the class's own operator new hides the global placement form. The matching
  // delete below does nothing, as the memory belongs to whoever supplied the place.
  static void* operator new(std::size_t, void* place) noexcept { return place; }
  static void operator delete(void*, void*) noexcept {}
};

// Rounds up to a multiple of 16, so that every slot lies at a multiple of 16 bytes from the start
// of its block. A size of 200 would give 215 / 16 = 13, times 16 = 208.
constexpr std::size_t kSlotSize = (sizeof(OdRxObjectImpl<RegisteredClass>) + 15) / 16 * 16;
constexpr std::size_t kSlotsPerBlock = 64;

// Lives inside the unused slot itself, so the free list needs no memory of its own; the link is
// overwritten once a descriptor is built there.
struct FreeSlot {
  FreeSlot* next;
};
// Guards g_freeSlots. Both are constant-initialised, so a class can be registered while other
// static objects are still being constructed.
constinit std::atomic_flag g_slotsLock;
constinit FreeSlot* g_freeSlots = nullptr;

class SlotsLock {
public:
  // Held for a few instructions: a waiter yields until it is free.
  SlotsLock() {
    // The acquire here pairs with the release in the destructor, so the next holder sees the list
    // as the last one left it.
    while (g_slotsLock.test_and_set(std::memory_order_acquire))
      std::this_thread::yield();
  }
  ~SlotsLock() { g_slotsLock.clear(std::memory_order_release); }
  SlotsLock(const SlotsLock&) = delete;
  SlotsLock& operator=(const SlotsLock&) = delete;
};

void* RegisteredClass::operator new(std::size_t size) {
  // Checked at run time because kSlotSize is measured on OdRxObjectImpl<RegisteredClass>, while
  // newDescriptor creates OdRxObjectImpl<RegisteredClass, OdDxfClassImpl>; a larger object would
  // run into the next slot.
  if (size > kSlotSize)
    throw OdError(eOutOfMemory);
  const SlotsLock lock;
  if (!g_freeSlots) {
    auto* block = static_cast<char*>(odrxAllocOrThrow(kSlotSize * kSlotsPerBlock));
    // Runs from slot 63 down to slot 0, each pushed in front of the last, so slot 0 ends up at the
    // head and a fresh block is handed out in ascending address order.
    for (std::size_t i = kSlotsPerBlock; i-- > 0;)
      g_freeSlots = new (block + i * kSlotSize) FreeSlot{g_freeSlots};
  }
  FreeSlot* slot = g_freeSlots;
  g_freeSlots = slot->next;
  return slot;
}

void RegisteredClass::operator delete(void* slot) noexcept {
  if (!slot)
    return;
  const SlotsLock lock;
  // Goes back to the head of the list, so the next descriptor created takes this same address.
  // That is why anything remembered by descriptor address has to be checked against
  // odrxClassRemovals.
  g_freeSlots = new (slot) FreeSlot{g_freeSlots};
}

// A descriptor of the current module without its names.
OdSmartPtr<OdDxfClassImpl> newDescriptor(OdRxClass* parent,
                                         OdPseudoConstructorType pseudoConstructor,
                                         OdInt32 dwgVersion, OdInt32 maintVersion,
                                         OdUInt32 proxyFlags, OdUInt32 customFlags) {
  OdSmartPtr<OdDxfClassImpl> descriptor =
      OdRxObjectImpl<RegisteredClass, OdDxfClassImpl>::createObject();
  // The module and parent are stored without references; enterDescriptor takes them, so a
  // descriptor made here has to pass through it before odrxUnregisterClass may be used on it.
  descriptor->setOwningModule(odrxCurrentModule());
  descriptor->setParentClass(parent);
  descriptor->setPseudoConstructor(pseudoConstructor);
  descriptor->setDxfFlags(proxyFlags, customFlags, dwgVersion, maintVersion);
  return descriptor;
}

// Enters the named descriptor under its name (whose hash is computed when `nameHash` is null) and
// returns it with the caller's reference.
OdRxClass* enterDescriptor(OdSmartPtr<OdDxfClassImpl>&& descriptor, const OdUInt32* nameHash) {
  // A class of a module keeps its parent class, and the parent's module, alive.
  OdRxModule* module = descriptor->owningModule();
  if (OdRxClass* parent = descriptor->parentClass(); module && parent) {
    // A parent in the same module adds no reference to that module, which would otherwise be kept
    // alive by its own classes.
    OdRxModule* parentModule = parent->owningModule();
    if (parentModule && parentModule != module)
      parentModule->addReference();
    parent->addReference();
  }

  // Without a dictionary the descriptor is still valid and returned, but cannot be found by name
  // until something enters it.
  if (OdRxDictionary* classDictionary = g_classDictionary.load()) {
    const OdString& name = descriptor->nameText();
    const OdUInt32 hash = nameHash ? *nameHash : OdRxKeyHashIndex::hashOf(name);
    // The hash must be the one hashOf gives for this name, or later lookups by name would miss the
    // entry.
    static_cast<ClassDictionary*>(classDictionary)->putByKeyHashed(name, hash, descriptor.get());
  }
  // Hands the creating reference to the caller, who gives it back through odrxUnregisterClass; the
  // dictionary entry is separate from it.
  return descriptor.detach();
}

// odrxRegisterNewClass with the name's hash, or null to compute it.
OdRxClass* registerDescriptor(const OdString& name, const OdUInt32* nameHash, OdRxClass* parent,
                              OdPseudoConstructorType pseudoConstructor, OdInt32 dwgVersion,
                              OdInt32 maintVersion, OdUInt32 proxyFlags, const OdString& dxfName,
                              const OdString& appName, OdUInt32 customFlags) {
  OdSmartPtr<OdDxfClassImpl> descriptor =
      newDescriptor(parent, pseudoConstructor, dwgVersion, maintVersion, proxyFlags, customFlags);
  descriptor->setName(name);
  descriptor->setDxfNames(dxfName, appName);
  return enterDescriptor(std::move(descriptor), nameHash);
}

} // namespace

OdRxClass* odrxRegisterNewClass(const OdString& name, OdRxClass* parent,
                                OdPseudoConstructorType pseudoConstructor, OdInt32 dwgVersion,
                                OdInt32 maintVersion, OdUInt32 proxyFlags, const OdString& dxfName,
                                const OdString& appName, OdUInt32 customFlags) {
  return registerDescriptor(name, nullptr, parent, pseudoConstructor, dwgVersion, maintVersion,
                            proxyFlags, dxfName, appName, customFlags);
}

void odrxUnregisterClass(OdRxClass* descriptor) {
  if (!descriptor)
    throw OdError(eInvalidInput);
  // Counted before anything is released, so the number has already changed when the descriptor's
  // slot can be reused.
  g_classRemovals.fetch_add(1, std::memory_order_relaxed);
  if (OdRxDictionary* classDictionary = g_classDictionary.load()) {
    // Only this descriptor's own entry goes: a later class of the same name may have replaced it.
    const OdString name = descriptor->name();
    if (classDictionary->getByKey(name).get() == descriptor)
      classDictionary->removeByKey(name);
  }
  // Mirrors the conditions in enterDescriptor exactly: a reference is given back just where one
  // was taken. Change both together, or parents and modules will leak or be freed early.
  if (descriptor->owningModule()) {
    if (OdRxClass* parent = descriptor->parentClass()) {
      OdRxModule* parentModule = parent->owningModule();
      if (parentModule && parentModule != descriptor->owningModule())
        parentModule->releaseReference();
      parent->releaseReference();
    }
  }
  // Comes last because the steps above still read the descriptor, and this may destroy it.
  descriptor->releaseReference();
}

OdUInt32 odrxClassRemovals() noexcept {
  return g_classRemovals.load(std::memory_order_relaxed);
}

OdRxObjectPtr odrxCreateObjectByClassName(const OdString& className) {
  // Throws when there is no class dictionary yet, whereas a name that is not registered gives null
  // below.
  const OdRxDictionaryPtr classDictionary = odrxGetClassDictionary();
  const OdSmartPtr<OdRxClass> descriptor = OdRxClass::cast(classDictionary->getByKey(className));
  if (!descriptor)
    return OdRxObjectPtr();
  return descriptor->createInstance();
}

namespace OdRxClassMembers {

OdRxObjectPtr queryOwnLevel(const OdRxObject* object, const OdRxClass* own,
                            const OdRxClass* protocolClass) {
  // A null own means that this level's class is not registered; returning null lets the caller go
  // on to the parent class instead of failing.
  if (!own || !protocolClass)
    return OdRxObjectPtr();
  if (protocolClass == own)
    return OdRxObjectPtr(const_cast<OdRxObject*>(object));
  return own->extensionFor(protocolClass);
}

OdRxObjectPtr createInstanceOf(const OdRxClass* descriptor) {
  if (!descriptor)
    throw OdError(eNotInitializedYet);
  return descriptor->createInstance();
}

OdRxClass* registerClass(OdRxClass* current, const OdChar* defaultName, OdRxClass* parent,
                         OdPseudoConstructorType pseudoConstructor, const OdRxClassInfo& info) {
  // A descriptor that is already set means rxInit ran twice without rxUninit between; registering
  // again would lose the pointer to the first one and with it the caller's reference.
  if (current)
    throw OdError(eExtendedError);
  return odrxRegisterNewClass(OdString(info.className ? info.className : defaultName), parent,
                              pseudoConstructor, info.dwgVersion, info.maintVersion,
                              info.proxyFlags, OdString(info.dxfName), OdString(info.appName),
                              info.customFlags);
}

OdRxClass* registerClass(OdRxClass* current, OdRxClassTexts& texts, OdRxClass* parent,
                         OdPseudoConstructorType pseudoConstructor, const OdRxClassInfo& info) {
  if (current)
    throw OdError(eExtendedError);
  // A loaded library's static storage goes with its handle; the program's stays to its end.
  const OdUInt32* nameHash = texts.nameHashed ? &texts.nameHash : nullptr;
  OdRxModule* module = odrxCurrentModule();
  // A module with a library handle gets copies of the names, because the literals vanish when the
  // library is unloaded while strings taken from the descriptor may live on.
  if (module && module->sysData())
    return registerDescriptor(OdString(texts.name.text()), nameHash, parent, pseudoConstructor,
                              info.dwgVersion, info.maintVersion, info.proxyFlags,
                              OdString(texts.dxfName.text()), OdString(texts.appName.text()),
                              info.customFlags);
  OdSmartPtr<OdDxfClassImpl> descriptor =
      newDescriptor(parent, pseudoConstructor, info.dwgVersion, info.maintVersion, info.proxyFlags,
                    info.customFlags);
  // The remaining case, no module or one linked into the program: the literals last as long as the
  // program, so sharing them saves three string copies per class.
  descriptor->shareNames(texts.name, texts.dxfName, texts.appName);
  return enterDescriptor(std::move(descriptor), nameHash);
}

OdRxClass* registerNewClass(const OdString& name, OdUInt32 nameHash, OdRxClass* parent,
                            OdPseudoConstructorType pseudoConstructor, OdInt32 dwgVersion,
                            OdInt32 maintVersion, OdUInt32 proxyFlags, const OdString& dxfName,
                            const OdString& appName, OdUInt32 customFlags) {
  // Pointing at the parameter is enough, since the hash is read before the call returns.
  return registerDescriptor(name, &nameHash, parent, pseudoConstructor, dwgVersion, maintVersion,
                            proxyFlags, dxfName, appName, customFlags);
}

void unregisterClass(OdRxClass* descriptor) {
  // Reported as "not initialised" here, before odrxUnregisterClass would call it invalid input: a
  // null s_pDesc means the class was never registered or is already unregistered.
  if (!descriptor)
    throw OdError(eNotInitializedYet);
  odrxUnregisterClass(descriptor);
}

// Because no parent or module reference is taken here, a caller who means to use
// odrxUnregisterClass on a descriptor with a module and a parent must have taken them itself, as
// that function releases them.
void enterClass(const OdString& name, OdUInt32 nameHash, OdRxClass* descriptor) {
  if (OdRxDictionary* classDictionary = g_classDictionary.load())
    static_cast<ClassDictionary*>(classDictionary)->putByKeyHashed(name, nameHash, descriptor);
}

} // namespace OdRxClassMembers
