#pragma once
// The mapper items and the two texture projectors that the vectorisation module registers (the
// other texture classes are in graphics/vectorise/textures/). Here they carry their names,
// parents and the implementations their descriptors create.

#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiMapper.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObject.h"

#define OD_GI_MATERIAL_INTERFACE(ClassName, ParentClass)                                           \
  class ClassName : public ParentClass {                                                           \
    OD_RX_DECLARE_CLASS(ClassName);                                                                \
  };                                                                                               \
  using ClassName##Ptr = OdSmartPtr<ClassName>;

// The texture mapping of one object: the mapper laid for a material, with the object's extents
// or a model transform where the mapper's auto transform follows the object (code 2) or a model
// matrix (code 4). Copying takes another item's state (OdError 4 from anything else).
class OdGiMapperItem : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGiMapperItem);

public:
  // Lays the mapper for the material, with the object's extents when given.
  virtual void setMapper(const OdGiMapper& mapper, OdDbStub* materialId,
                         const OdGeExtents3d* extents) = 0;
  // Whether the mapper was laid for the material with these extents (null: without).
  virtual bool isSame(OdDbStub* materialId, const OdGeExtents3d* extents) const = 0;
  // A mapper is laid.
  virtual bool hasMapper() const = 0;
  virtual const OdGiMapper& mapper() const = 0;
  virtual bool isObjectAutoTransform() const = 0;
  virtual bool isModelAutoTransform() const = 0;
  virtual void setObjectExtents(const OdGeExtents3d& extents) = 0;
  // False while none was given.
  virtual bool objectExtents(OdGeExtents3d& extents) const = 0;
  virtual void setModelTransform(const OdGeMatrix3d& transform) = 0;
  // A model transform was given.
  virtual bool hasModelTransform() const = 0;
};
using OdGiMapperItemPtr = OdSmartPtr<OdGiMapperItem>;
OD_GI_MATERIAL_INTERFACE(OdGiMapperRenderItem, OdGiMapperItem)
OD_GI_MATERIAL_INTERFACE(OdGiXYProjector, OdGiConveyorNode)
OD_GI_MATERIAL_INTERFACE(OdGiPlaneProjector, OdGiConveyorNode)

#undef OD_GI_MATERIAL_INTERFACE

// The implementations the descriptors create.

// The mapper item's state; the render item keeps the same for its channels together.
template <class Base>
class OdGiMapperItemOf : public Base {
public:
  void setMapper(const OdGiMapper& mapper, OdDbStub* materialId,
                 const OdGeExtents3d* extents) override {
    m_mapper = mapper;
    m_hasMapper = true;
    m_materialId = materialId;
    m_laidWithExtents = extents != nullptr;
    m_laidExtents = extents ? *extents : OdGeExtents3d();
    m_hasExtents = m_laidWithExtents;
    m_extents = m_laidExtents;
  }
  bool isSame(OdDbStub* materialId, const OdGeExtents3d* extents) const override {
    if (!m_hasMapper || materialId != m_materialId || (extents != nullptr) != m_laidWithExtents)
      return false;
    return !extents || (extents->minPoint() == m_laidExtents.minPoint() &&
                        extents->maxPoint() == m_laidExtents.maxPoint());
  }
  bool hasMapper() const override { return m_hasMapper; }
  const OdGiMapper& mapper() const override { return m_mapper; }
  bool isObjectAutoTransform() const override {
    return m_hasMapper && m_mapper.m_autoTransform == 2;
  }
  bool isModelAutoTransform() const override {
    return m_hasMapper && m_mapper.m_autoTransform == 4;
  }
  void setObjectExtents(const OdGeExtents3d& extents) override {
    m_extents = extents;
    m_hasExtents = true;
  }
  bool objectExtents(OdGeExtents3d& extents) const override {
    extents = m_extents;
    return m_hasExtents;
  }
  void setModelTransform(const OdGeMatrix3d& transform) override {
    m_modelTransform = transform;
    m_hasModelTransform = true;
  }
  bool hasModelTransform() const override { return m_hasModelTransform; }
  void copyFromObject(const OdRxObject* source) override {
    const auto* other = dynamic_cast<const OdGiMapperItemOf*>(source);
    if (!other)
      throw OdError(eNotApplicable);
    if (other == this)
      return;
    m_mapper = other->m_mapper;
    m_hasMapper = other->m_hasMapper;
    m_materialId = other->m_materialId;
    m_laidWithExtents = other->m_laidWithExtents;
    m_laidExtents = other->m_laidExtents;
    m_extents = other->m_extents;
    m_hasExtents = other->m_hasExtents;
    m_modelTransform = other->m_modelTransform;
    m_hasModelTransform = other->m_hasModelTransform;
  }

private:
  OdGiMapper m_mapper;
  bool m_hasMapper = false;
  OdDbStub* m_materialId = nullptr;
  bool m_laidWithExtents = false;
  OdGeExtents3d m_laidExtents;
  OdGeExtents3d m_extents;
  bool m_hasExtents = false;
  OdGeMatrix3d m_modelTransform;
  bool m_hasModelTransform = false;
};
class OdGiMapperItemImpl : public OdGiMapperItemOf<OdGiMapperItem> {};
class OdGiMapperRenderItemImpl : public OdGiMapperItemOf<OdGiMapperRenderItem> {};

// The projectors map texture coordinates of the geometry passing them; until the legacy-render
// subsystem gives them their mapping they take themselves out of the conveyor: their sources
// draw straight into their destination.
template <class TNode, class TInterface>
class OdGiTransparentProjectorImpl : public OdGiConveyorNodeImpl<TNode, TInterface> {
public:
  OdGiConveyorGeometry& inputGeometry() { return this->destGeometry(); }
};
class OdGiXYProjectorImpl
    : public OdGiTransparentProjectorImpl<OdGiXYProjectorImpl, OdGiXYProjector> {};
class OdGiPlaneProjectorImpl
    : public OdGiTransparentProjectorImpl<OdGiPlaneProjectorImpl, OdGiPlaneProjector> {};
