#pragma once
// The wrappers of the DXF record names that stand for several entity classes: POLYLINE (2D or 3D
// polyline, polygon or polyface mesh), VERTEX (their vertices and the face records), INSERT
// (block reference or multiple insert) and DIMENSION (the seven dimension kinds). The loader
// makes a wrapper for such a record; the wrapper reads the record once to learn the kind (from
// subclass markers from release 17 on, from group 70 before), creates the real entity, hands it
// the record's id and lets it read the same record again (INSERT and DIMENSION records of release
// 13 on are read at once by the likely kind, see their wrappers; the loader reads such an INSERT
// by a block reference without a wrapper). A wrapper never stays in a drawing.

#include "database/entities/base/OdDbEntity.h"

class OdDbBlockReference;
class OdDbDxfBaseImpl;

class OdDbDxfBase : public OdDbEntity {
  OD_DB_DECLARE_CLASS(OdDbDxfBase)

public:
  // Learns the kind, creates the real entity, hands it the id and returns what its own reading
  // of the record returns; 69 when the kind names no class.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  // The common part of the later form: the owner (330), else the model or paper space block by
  // group 67; then the "AcDbEntity" subclass is passed over.
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // Files up to release 16: the first group 70 of the record is the kind.
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  // Creates the real entity for the kind; false when the kind names none.
  virtual bool createEntity() = 0;

  OdInt16 kind() const;
  void setKind(OdInt16 kind);
  // The real entity once created; null before.
  OdDbEntity* target() const;

protected:
  explicit OdDbDxfBase(OdDbObjectImpl* impl) noexcept : OdDbEntity(impl) {}

  // Makes a new object of the class the target.
  void createTarget(OdRxClass* targetClass);
  OdDbDxfBaseImpl* wrapperImpl() const;
};
using OdDbDxfBasePtr = OdSmartPtr<OdDbDxfBase>;

// POLYLINE: bit 64 a polyface mesh, else bit 16 a polygon mesh, else bit 8 a 3D polyline, else a
// 2D polyline. After reading the kind, the loader's "VERTEX" records become the vertex class of
// that kind (the wrapper of vertices for polyface meshes) until the next polyline.
class OdDbDxfPolyline : public OdDbDxfBase {
  OD_DB_DECLARE_CLASS(OdDbDxfPolyline)

public:
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // Every group 70 of the record sets the kind; the last one counts.
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  bool createEntity() override;

protected:
  explicit OdDbDxfPolyline(OdDbObjectImpl* impl) noexcept : OdDbDxfBase(impl) {}

private:
  void mapVertexRecords(OdDbDxfFiler* filer) const;
};

// VERTEX: bits 128 and 64 a polyface mesh vertex, 128 alone a face record, else 64 a polygon mesh
// vertex, else 32 a 3D polyline vertex, else a 2D vertex.
class OdDbDxfVertex : public OdDbDxfBase {
  OD_DB_DECLARE_CLASS(OdDbDxfVertex)

public:
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  bool createEntity() override;

protected:
  explicit OdDbDxfVertex(OdDbObjectImpl* impl) noexcept : OdDbDxfBase(impl) {}
};

// INSERT: a multiple insert for a non-zero kind ("AcDbMInsertBlock", or a column or row count in
// old files), else a block reference.
class OdDbDxfInsert : public OdDbDxfBase {
  OD_DB_DECLARE_CLASS(OdDbDxfInsert)

public:
  // From release 13 on a block reference reads the record at once; a multiple insert stops that
  // read at its subclass marker and is read again as one. Older files as the base reads them.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  // Kind 1 at the first group 70 or 71.
  OdResult readDxfFieldsR12(OdDbDxfFiler* filer) override;
  bool createEntity() override;

  // The block reference a loader makes for an INSERT record of release 13 on, read by a filer
  // that is no bag filer, in place of the wrapper: bound to `id` as the wrapper would have handed
  // it the id. Null when the block reference class makes objects of another class (the wrapper
  // reads the record then).
  static OdDbEntityPtr createReference(const OdDbObjectId& id);
  // The reading of the record by such a block reference, as the wrapper reads it once it handed
  // the reference its id: a multiple insert takes the id when the record proves to be one, and
  // is kept in `insert` (the caller's hold keeps it open as the reader left it).
  static OdResult readReference(OdDbBlockReference* reference, OdDbDxfFiler* filer,
                                OdDbEntityPtr& insert);

protected:
  explicit OdDbDxfInsert(OdDbObjectImpl* impl) noexcept : OdDbDxfBase(impl) {}
};

// DIMENSION: the dimension type of group 70 without its flag bits: 0 rotated, 1 aligned, 2 angular
// by two lines, 3 diametric, 4 radial, 5 angular by three points, 6 ordinate; 7 to 15 name none.
class OdDbDxfDimension : public OdDbDxfBase {
  OD_DB_DECLARE_CLASS(OdDbDxfDimension)

public:
  // From release 13 on the dimension of the kind the loader read last reads the record at once;
  // a record of another kind stops that read after its "AcDbDimension" subclass and is read
  // again by its own kind. Older files as the base reads them.
  OdResult readDxf(OdDbDxfFiler* filer) override;
  OdResult readDxfFields(OdDbDxfFiler* filer) override;
  bool createEntity() override;

protected:
  explicit OdDbDxfDimension(OdDbObjectImpl* impl) noexcept : OdDbDxfBase(impl) {}
};
