#pragma once
// How the graphics system reaches entities drawn indirectly (through layouts, blocks and
// references) without knowing the database: what kind of database object a drawable is, the
// data of that kind, the layout blocks of a database, live sections, the unloading of databases
// and their multithreaded mode. The drawing's bridge implements it. Ids are id stubs, databases
// the objects OdGiContext::database answers; section objects are passed by id. Every operation
// answers none (false, 0, null; out arguments cleared) and every notification does nothing
// unless an implementation says otherwise.

#include "graphics/vectorise/contextual/OdGiSectionGeometryMap.h"
#include "runtime/OdTypes.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"

class OdDbStub;
class OdGeExtents3d;
class OdGeMatrix3d;
class OdGiDrawable;

// The data of one kind of database object (OdGiIndirectEntityAccessor::kindData).
class OdGiIndirectEntityDataBase : public OdRxObject {};
using OdGiIndirectEntityDataBasePtr = OdSmartPtr<OdGiIndirectEntityDataBase>;

// Kind 0.
class OdGiIndirectEntityDataForLayout : public OdGiIndirectEntityDataBase {
public:
  virtual OdDbStub* blockId() const = 0;
  virtual bool isModelLayout() const = 0;
  // Bit 0 of the layout's flag byte.
  virtual bool layoutFlagA() const = 0;
};

// Kind 1.
class OdGiIndirectEntityDataForBlock : public OdGiIndirectEntityDataBase {
public:
  // Bit 4 of the record's status byte.
  virtual bool blockFlagA() const = 0;
  virtual bool isXref() const = 0;
  virtual OdRxObject* xrefDatabase() const = 0;
};

// Kind 2.
class OdGiIndirectEntityDataForBlockRef : public OdGiIndirectEntityDataBase {
public:
  virtual OdGeMatrix3d blockTransform() const = 0;
  // The reference's attributes: start, then step until done.
  virtual void startAttributes() = 0;
  virtual bool attributesDone() const = 0;
  virtual void stepAttribute() = 0;
  virtual OdDbStub* attributeId() const = 0;
};

// Kind 3.
class OdGiIndirectEntityDataForSortents : public OdGiIndirectEntityDataBase {
public:
  // The block the table orders.
  virtual OdDbStub* owner() const = 0;
};

// Kind 4.
class OdGiIndirectEntityDataForLongTransaction : public OdGiIndirectEntityDataBase {
public:
  // The id of the database's long transaction, or null.
  virtual OdDbStub* transactionOf(OdRxObject* database) const = 0;
  // The block edited in place.
  virtual OdDbStub* block() const = 0;
  virtual bool holds(const OdGiDrawable* transaction, OdDbStub* entityId) const = 0;
  // The ids of the work set: start, then step until done.
  virtual void startWorkSet() = 0;
  virtual bool workSetDone() const = 0;
  virtual void stepWorkSet() = 0;
  virtual OdDbStub* workSetId() const = 0;
};

class OdGiIndirectEntityAccessor : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiIndirectEntityAccessor);

public:
  enum Kind : OdInt32 {
    kLayout = 0,
    kBlock = 1,
    kBlockReference = 2,
    kSortents = 3,
    kLongTransaction = 4,
    kAttribute = 5, // an attribute of the reference being drawn
    kOtherKind = 6,
  };

  // Told when a database whose objects a model caches is unloaded. Not counted.
  class DatabaseUnloadReactor {
  public:
    virtual ~DatabaseUnloadReactor() = default;
    virtual void databaseUnloaded(OdRxObject* database) = 0;
  };

  // Block references and multiple inserts; *isMInsert (when given) says multiple insert.
  virtual bool isBlockReference(const OdGiDrawable* drawable, OdUInt8* isMInsert = nullptr) const;
  virtual bool isProxyObject(const OdGiDrawable* drawable) const;
  // -2 when the section does not open or is not live; else -1 or 1 when every corner of the
  // extents lies on one side of the section plane (the negated sign of that side), 0 otherwise.
  virtual OdInt32 classifyBySection(OdDbStub* sectionId, const OdGeExtents3d& extents) const;
  virtual bool isKind(const OdGiDrawable* drawable, Kind kind) const;
  // Null when the drawable is not of the kind.
  virtual OdGiIndirectEntityDataBasePtr kindData(const OdGiDrawable* drawable, Kind kind) const;
  virtual OdDbStub* modelSpaceBlockId(OdRxObject* database) const;
  virtual OdDbStub* paperSpaceBlockId(OdRxObject* database) const;
  virtual OdDbStub* activeLayoutId(OdRxObject* database) const;
  // The live section reported for the drawable, or null; *outValue (when given) takes the id
  // that came with it.
  virtual OdDbStub* liveSectionFor(OdDbStub* drawableId, OdDbStub** outValue) const;
  virtual bool isLiveSection(const OdGiDrawable* drawable) const;
  // Registers the reactor with the database; answers the registration to keep (shared by all
  // registrations of one reactor, `current` the one held so far).
  virtual OdRxObjectPtr addUnloadReactor(OdRxObject* database, OdRxObject* current,
                                         DatabaseUnloadReactor* reactor);
  virtual void removeUnloadReactor(OdRxObject* database, OdRxObject* registration);
  virtual void setMultithreadedMode(OdRxObject* database, bool on);
  // Called on each regeneration thread when it starts and when it ends.
  virtual bool beginThread();
  virtual bool endThread();
  virtual OdGiSectionGeometryMapPtr newSectionGeometryMap();
  // The section geometry of one drawable; false when none was produced.
  virtual bool sectionGeometry(OdDbStub* sectionId, const OdGiDrawable* drawable,
                               const OdGeMatrix3d& modelToWorld, OdRxObjectPtr& geometry,
                               bool* pending = nullptr);
};
using OdGiIndirectEntityAccessorPtr = OdSmartPtr<OdGiIndirectEntityAccessor>;
