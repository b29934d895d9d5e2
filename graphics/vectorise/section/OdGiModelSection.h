#pragma once
// OdGiModelSection: a conveyor node that cuts model geometry with a prism along a section normal.
// Primitives pass a transform node into the plane system of the normal, an ortho clipper there
// (the boundary's 2D points and the limits along the normal), and the inverse transform back to
// the destination. The enabled flag only reports the state to the owner: a disabled section
// still clips with the last boundary it was given.

#include "graphics/vectorise/clip/OdGiOrthoClipper.h"
#include "graphics/vectorise/conveyor/OdGiConveyorNode.h"
#include "graphics/vectorise/xform/OdGiXformImpl.h"

struct OdGiClipBoundary;

class OdGiModelSection : public OdGiConveyorNode {
  OD_RX_DECLARE_CLASS(OdGiModelSection);

public:
  // Handed to the section transform, the clipper and the back transform, in that order.
  virtual void setDrawContext(OdGiConveyorContext* drawContext) = 0;
  // Null disables the section and nothing else. Otherwise the normal, the boundary points and
  // limits of the record go to the clipper and the transform is reset to the identity.
  virtual void setClipBoundary(const OdGiClipBoundary* boundary) = 0;
  // The model transform, preceded by the world-to-plane matrix of a normal other than (0, 0, 1);
  // the back transform gets its inverse. Enables the section.
  virtual void setTransform(const OdGeMatrix3d& transform) = 0;
  virtual bool isEnabled() const = 0;
  virtual void setEnabled(OdInt32 enabled) = 0;
  // Stored only: primitives keep going to the back transform's destination.
  virtual void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) = 0;
};
using OdGiModelSectionPtr = OdSmartPtr<OdGiModelSection>;

class OdGiModelSectionImpl : public OdGiConveyorNodeImpl<OdGiModelSectionImpl, OdGiModelSection> {
public:
  // OdError 254 when the clipper's inner classes are not registered.
  OdGiModelSectionImpl();
  ~OdGiModelSectionImpl() override;

  static OdRxObjectPtr pseudoConstructor();

  // The input is the section transform's, the output the back transform's.
  void addSourceNode(OdGiConveyorOutput& sourceNode) override;
  void removeSourceNode(OdGiConveyorOutput& sourceNode) override;
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override;
  OdGiConveyorGeometry& destGeometry() const override;
  // Where the section transform's sources draw.
  OdGiConveyorGeometry& inputGeometry() { return m_sectionXform.inputGeometry(); }

  void setDrawContext(OdGiConveyorContext* drawContext) override;
  void setClipBoundary(const OdGiClipBoundary* boundary) override;
  void setTransform(const OdGeMatrix3d& transform) override;
  bool isEnabled() const override { return m_enabled != 0; }
  void setEnabled(OdInt32 enabled) override { m_enabled = enabled; }
  void replaceDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    OdGiConveyorNodeImpl::replaceDestGeometry(destGeometry);
  }

  const OdGeVector3d& normal() const { return m_normal; }
  const OdGiOrthoClipperImpl& clipper() const { return m_clipper; }
  OdGeMatrix3d sectionTransform() const { return m_sectionXform.transform(); }
  OdGeMatrix3d backTransform() const { return m_backXform.transform(); }

private:
  OdInt32 m_enabled = 0;
  OdGeVector3d m_normal = OdGeVector3d::kZAxis;
  OdStaticRxObject<OdGiXformImpl> m_sectionXform;
  OdStaticRxObject<OdGiOrthoClipperImpl> m_clipper;
  OdStaticRxObject<OdGiXformImpl> m_backXform;
};
