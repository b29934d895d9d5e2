#pragma once
// Texture coordinates of one primitive by one texture mapper: the primary mapper resolved
// against a fallback, the chain of transforms into projection space and from (u, v) into
// texture space, and the mapping of shells, triangles, index lists and loose points.

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "runtime/objects/RxObject.h"

class OdGePoint2d;
class OdGiMappingIterator;

class OdGiMapperItemEntry;
using OdGiMapperItemEntryPtr = OdSmartPtr<OdGiMapperItemEntry>;

class OdGiMapperItemEntry : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMapperItemEntry);

public:
  enum Projection : OdInt32 {
    kMapPlanar = 1,
    kMapBox = 2,
    kMapCylinder = 3,
    kMapSphere = 4,
    kMapFaceAlignedVertex = 50,
    kMapFaceAligned = 51,
    kMapUnrolledCylinder = 52,
    kMapUnrolledCylinderCapped = 53,
    kMapUnrolledSphere = 54
  };
  enum AutoTransform : OdInt32 { kAutoInherit = 0, kAutoNone = 1, kAutoObject = 2, kAutoModel = 4 };
  // mapCoords list kinds.
  enum ListKind : OdInt32 { kShellFaceList = 0, kTriangleList = 1, kIndexList = 2 };

  virtual const OdGiMapperSettings& mapper() const = 0;
  virtual void setMapper(const OdGiMapperSettings& settings,
                         const OdGeMatrix3d& objectTransform) = 0;
  // The record as primary and fallback; no fallback is kept.
  virtual void setMapper(const OdGiMapperSettings& settings) = 0;
  virtual void setMapper(const OdGiMapperSettings& primary, const OdGiMapperSettings& fallback,
                         const OdGeMatrix3d& objectTransform) = 0;
  // Codes of 0 in the primary take the fallback's; the fallback's transform becomes the output's.
  virtual void setMapper(const OdGiMapperSettings& primary, const OdGiMapperSettings& fallback) = 0;
  virtual const OdGeMatrix3d& inputTransform() const = 0;
  virtual void setInputTransform(const OdGeMatrix3d& m) = 0;
  virtual const OdGeMatrix3d& vertexTransform() const = 0;
  virtual void setVertexTransform(const OdGeMatrix3d& m) = 0;
  virtual const OdGeMatrix3d& objectTransform() const = 0;
  // Takes effect at the next updateTransforms.
  virtual void setObjectTransform(const OdGeMatrix3d& m) = 0;
  // Unit cube onto the extents; a size of at most 1e-10 counts as 1.
  virtual void setObjectExtents(const OdGeExtents3d& extents) = 0;
  virtual void setObjectPoints(OdUInt32 count, const OdGePoint3d* points) = 0;
  virtual const OdGeMatrix3d& outputTransform() const = 0;
  virtual void setOutputTransform(const OdGeMatrix3d& m) = 0;
  virtual void updateTransforms() = 0;
  // One coordinate per vertex, indexed like `points`. `kind` is a ListKind; `list` null maps the
  // points by position (triples for kTriangleList). Normals may be null. OdError 5 when an index
  // lies outside the points.
  virtual void mapCoords(OdUInt32 pointCount, const OdGePoint3d* points, OdGePoint2d* coords,
                         OdUInt32 listSize, const OdInt32* list, OdInt32 kind,
                         const OdGeVector3d* normal = nullptr,
                         const OdGeVector3d* faceNormals = nullptr,
                         const OdGeVector3d* vertexNormals = nullptr) = 0;
  virtual void mapTriangle(const OdGePoint3d* points, const OdGeVector3d& normal,
                           OdGePoint2d* coords) = 0;
  // The negated normal of the three points stands for the face normal.
  virtual void mapTriangle(const OdGePoint3d* points, OdGePoint2d* coords) = 0;
  virtual bool hasFallbackMapper() const = 0;
  virtual bool isObjectAutoTransform() const = 0;
  virtual bool isModelAutoTransform() const = 0;
  virtual bool acceptsObjectData() const = 0;
  virtual bool acceptsInputOrigin() const = 0;
  virtual void setInputOrigin(const OdGeExtents3d& extents) = 0;
  // Identity for no points.
  virtual void setInputOrigin(OdUInt32 count, const OdGePoint3d* points) = 0;
};

class OdGiMapperItemEntryImpl : public OdGiMapperItemEntry {
public:
  const OdGiMapperSettings& mapper() const override { return m_settings; }
  void setMapper(const OdGiMapperSettings& settings, const OdGeMatrix3d& objectTransform) override;
  void setMapper(const OdGiMapperSettings& settings) override;
  void setMapper(const OdGiMapperSettings& primary, const OdGiMapperSettings& fallback,
                 const OdGeMatrix3d& objectTransform) override;
  void setMapper(const OdGiMapperSettings& primary, const OdGiMapperSettings& fallback) override;
  const OdGeMatrix3d& inputTransform() const override { return m_inputTransform; }
  void setInputTransform(const OdGeMatrix3d& m) override;
  const OdGeMatrix3d& vertexTransform() const override { return m_vertexTransform; }
  void setVertexTransform(const OdGeMatrix3d& m) override;
  const OdGeMatrix3d& objectTransform() const override { return m_objectTransform; }
  void setObjectTransform(const OdGeMatrix3d& m) override { m_objectTransform = m; }
  void setObjectExtents(const OdGeExtents3d& extents) override;
  void setObjectPoints(OdUInt32 count, const OdGePoint3d* points) override;
  const OdGeMatrix3d& outputTransform() const override { return m_outputTransform; }
  void setOutputTransform(const OdGeMatrix3d& m) override { m_outputTransform = m; }
  void updateTransforms() override;
  void mapCoords(OdUInt32 pointCount, const OdGePoint3d* points, OdGePoint2d* coords,
                 OdUInt32 listSize, const OdInt32* list, OdInt32 kind,
                 const OdGeVector3d* normal = nullptr, const OdGeVector3d* faceNormals = nullptr,
                 const OdGeVector3d* vertexNormals = nullptr) override;
  void mapTriangle(const OdGePoint3d* points, const OdGeVector3d& normal,
                   OdGePoint2d* coords) override;
  void mapTriangle(const OdGePoint3d* points, OdGePoint2d* coords) override;
  bool hasFallbackMapper() const override { return m_hasFallback; }
  bool isObjectAutoTransform() const override { return m_settings.m_autoTransform == kAutoObject; }
  bool isModelAutoTransform() const override { return m_settings.m_autoTransform == kAutoModel; }
  bool acceptsObjectData() const override {
    return isObjectAutoTransform() || acceptsInputOrigin();
  }
  bool acceptsInputOrigin() const override {
    return !(hasFallbackMapper() || isModelAutoTransform() || isObjectAutoTransform());
  }
  void setInputOrigin(const OdGeExtents3d& extents) override;
  void setInputOrigin(OdUInt32 count, const OdGePoint3d* points) override;
  // OdError 4 unless `source` is a mapper item entry.
  void copyFromObject(const OdRxObject* source) override;

  // The right-handed normal of the iterator's vertices taken as a fan (zero when they span no
  // area); the iterator is left at its end.
  static OdGeVector3d fanNormal(OdGiMappingIterator& iterator);

private:
  void refreshCombined();
  void walk(OdGiMappingIterator& iterator, bool seamCorrection) const;

  OdGiMapperSettings m_settings;
  OdGeMatrix3d m_inputTransform;
  OdGeMatrix3d m_vertexTransform;
  OdGeMatrix3d m_objectTransform;
  OdGeMatrix3d m_outputTransform;
  OdGeMatrix3d m_overrideTransform;
  OdGeMatrix3d m_combinedTransform;
  bool m_hasFallback = false;
  bool m_cacheValid = false;
};
