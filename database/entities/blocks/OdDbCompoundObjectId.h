#pragma once
// Compound object ids: an object as seen through a chain of block references. The handle
// OdDbCompoundObjectId owns one implementation; OdDbImpBlockRefPathObjectId, the only one, keeps
// the path {spare, location, id}: the block references first, the object last.

#include "database/core/OdDbObjectId.h"
#include "runtime/containers/OdArray.h"
#include "runtime/objects/OdResult.h"
#include "runtime/objects/RxObject.h"

class OdDbDatabase;
class OdDbDwgFiler;
class OdDbDxfFiler;
class OdDbIdMapping;
class OdGeMatrix3d;
class OdDbCompoundObjectIdImpl;

class OdDbCompoundObjectId : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbCompoundObjectId);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
  // A handle without implementation.
  static OdRxObjectPtr pseudoConstructor();

  ~OdDbCompoundObjectId() override;
  OdDbCompoundObjectIdImpl* impl() const noexcept { return m_pImpl; }
  // Takes the implementation (ownership passes to the handle, which deletes the one it had).
  void setImpl(OdDbCompoundObjectIdImpl* impl) noexcept;

protected:
  OdDbCompoundObjectId() noexcept = default;

private:
  OdDbCompoundObjectIdImpl* m_pImpl = nullptr;
};
using OdDbCompoundObjectIdPtr = OdSmartPtr<OdDbCompoundObjectId>;

// The abstract implementation, registered as "AcDbImpCompoundObjectId".
class OdDbCompoundObjectIdImpl : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdDbCompoundObjectIdImpl);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }

  virtual bool isEqualTo(const OdDbCompoundObjectIdImpl* other) const = 0;
  // The first and last element's id; OdError eInvalidIndex on an empty path.
  virtual OdDbObjectId firstId() const = 0;
  virtual OdDbObjectId lastId() const = 0;
  // Fewer than two elements.
  virtual bool isSimple() const = 0;
  // int16 0, int32 n, then per element int8 spare, int8 location and a soft pointer; the elements
  // read are appended. Returns eOk.
  virtual OdResult dwgIn(OdDbDwgFiler* filer) = 0;
  virtual void dwgOut(OdDbDwgFiler* filer) const = 0;
  // 90 0, 91 n, then 281, 280, 332 per element; eBadDxfSequence at the first unexpected group.
  virtual OdResult dxfIn(OdDbDxfFiler* filer) = 0;
  virtual void dxfOut(OdDbDxfFiler* filer) const = 0;
  virtual void copyFrom(const OdDbCompoundObjectIdImpl* other, OdDbDatabase* database) = 0;
  // The path becomes the one element {0, 1, id}.
  virtual void setSimple(const OdDbObjectId& id) = 0;
  // References then the object; location 1 for ids of `database` (by default the object's), 2 for
  // others; the object's element always 1.
  virtual void setPath(const OdDbObjectId& id, const OdArray<OdDbObjectId>& references,
                       OdDbDatabase* database) = 0;
  // The ids of all elements, and of all but the last; OdError eInvalidIndex on an empty path.
  virtual void getFullPath(OdArray<OdDbObjectId>& ids) const = 0;
  virtual void getPath(OdArray<OdDbObjectId>& ids) const = 0;
  // The path becomes the ids (location against `database`, by default the first id's); returns
  // their number.
  virtual int setFullPath(const OdArray<OdDbObjectId>& ids, OdDbDatabase* database) = 0;
  // Ids mapped to another value take it; true when any element changed.
  virtual bool remap(const OdDbIdMapping& mapping) = 0;
  // The product of the block transforms of the references, the first applied first.
  virtual void getTransform(OdGeMatrix3d& transform) const = 0;
};

// The block-reference path, registered as "AcDbImpBlockRefPathObjectId".
class OdDbImpBlockRefPathObjectId : public OdDbCompoundObjectIdImpl {
  OD_RX_DECLARE_CLASS(OdDbImpBlockRefPathObjectId);

public:
  static void registerClass() { rxInit(); }
  static void unregisterClass() { rxUninit(); }
  static OdRxObjectPtr pseudoConstructor();

  struct Element {
    OdUInt8 spare = 0;
    OdUInt8 location = 1; // 1 the path's database, 2 another (an xref drawing)
    OdDbObjectId id;
  };
  const OdArray<Element>& path() const noexcept { return m_path; }

  bool isEqualTo(const OdDbCompoundObjectIdImpl* other) const override;
  OdDbObjectId firstId() const override;
  OdDbObjectId lastId() const override;
  bool isSimple() const override;
  OdResult dwgIn(OdDbDwgFiler* filer) override;
  void dwgOut(OdDbDwgFiler* filer) const override;
  OdResult dxfIn(OdDbDxfFiler* filer) override;
  void dxfOut(OdDbDxfFiler* filer) const override;
  void copyFrom(const OdDbCompoundObjectIdImpl* other, OdDbDatabase* database) override;
  void setSimple(const OdDbObjectId& id) override;
  void setPath(const OdDbObjectId& id, const OdArray<OdDbObjectId>& references,
               OdDbDatabase* database) override;
  void getFullPath(OdArray<OdDbObjectId>& ids) const override;
  void getPath(OdArray<OdDbObjectId>& ids) const override;
  int setFullPath(const OdArray<OdDbObjectId>& ids, OdDbDatabase* database) override;
  bool remap(const OdDbIdMapping& mapping) override;
  void getTransform(OdGeMatrix3d& transform) const override;

protected:
  OdDbImpBlockRefPathObjectId() noexcept = default;

private:
  OdArray<Element> m_path;
};
using OdDbImpBlockRefPathObjectIdPtr = OdSmartPtr<OdDbImpBlockRefPathObjectId>;
