#pragma once
// Culling volumes: the region of model space a view can show, as an orthographic rectangle
// unbounded in depth or a frustum of up to six planes, and the primitives they classify (boxes,
// spheres, oriented boxes). Tests err only on the side of visibility.

#include "geometry/entities/OdGeBoundBlock3d.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/surfaces/OdGeSphere.h"
#include "geometry/values/OdGeExtents3d.h"
#include "runtime/objects/RxObject.h"
#include "runtime/objects/SmartPtr.h"

class OdGeMatrix3d;

class OdGsCullingPrimitive {
public:
  enum PrimitiveType : OdInt32 { kPrimBox = 0, kPrimSphere = 1, kPrimOrientedBox = 2 };

  virtual ~OdGsCullingPrimitive() = default;
  virtual OdInt32 primitiveType() const = 0;
};

class OdGsCullingBox : public OdGsCullingPrimitive {
public:
  explicit OdGsCullingBox(const OdGeExtents3d& extents) : m_extents(extents) {}
  OdInt32 primitiveType() const override { return kPrimBox; }
  const OdGeExtents3d& extents() const { return m_extents; }

private:
  OdGeExtents3d m_extents;
};

class OdGsCullingSphere : public OdGsCullingPrimitive {
public:
  explicit OdGsCullingSphere(const OdGeSphere& sphere) : m_sphere(sphere) {}
  OdInt32 primitiveType() const override { return kPrimSphere; }
  const OdGeSphere& sphere() const { return m_sphere; }

private:
  OdGeSphere m_sphere;
};

class OdGsCullingOrientedBox : public OdGsCullingPrimitive {
public:
  explicit OdGsCullingOrientedBox(const OdGeBoundBlock3d& block) : m_block(block) {}
  OdInt32 primitiveType() const override { return kPrimOrientedBox; }
  const OdGeBoundBlock3d& block() const { return m_block; }

private:
  OdGeBoundBlock3d m_block;
};

class OdGsCullingVolume : public OdRxObject {
  OD_RX_DECLARE_CLASS(OdGsCullingVolume);

public:
  enum VolumeType : OdInt32 { kOrtho = 0, kFrustum = 1 };
  enum IntersectionStatus : OdInt32 { kCullOutside = 0, kCullCrossing = 1, kCullInside = 2 };

  virtual OdInt32 volumeType() const = 0;
  // True when the primitive may be visible (crossing or inside); false for an unknown type.
  virtual bool intersects(const OdGsCullingPrimitive& primitive) const = 0;
  // 0 outside, 1 crossing, 2 inside; 0 for an unknown type.
  virtual OdInt32 classify(const OdGsCullingPrimitive& primitive) const = 0;
  virtual void transformBy(const OdGeMatrix3d& matrix) = 0;
};
using OdGsCullingVolumePtr = OdSmartPtr<OdGsCullingVolume>;

class OdGsOrthoCullingVolume : public OdGsCullingVolume {
  OD_RX_DECLARE_CLASS(OdGsOrthoCullingVolume);

public:
  virtual void init(const OdGePoint3d& centre, const OdGeVector3d& direction,
                    const OdGeVector3d& upVector, double width, double height) = 0;
};
using OdGsOrthoCullingVolumePtr = OdSmartPtr<OdGsOrthoCullingVolume>;

class OdGsFrustumCullingVolume : public OdGsCullingVolume {
  OD_RX_DECLARE_CLASS(OdGsFrustumCullingVolume);

public:
  // Angles are full opening angles in radians. The value is the aspect when heightByAspect is
  // true, else the vertical angle.
  virtual void initByAngles(const OdGePoint3d& eye, const OdGeVector3d& direction,
                            const OdGeVector3d& upVector, double horizontalAngle,
                            bool heightByAspect, double value, OdUInt32 planeCount,
                            double nearDistance, double farDistance) = 0;
  virtual void init(const OdGePoint3d& eye, const OdGeVector3d& direction,
                    const OdGeVector3d& upVector, double verticalAngle, double aspect,
                    OdUInt32 planeCount, double nearDistance, double farDistance) = 0;
};
using OdGsFrustumCullingVolumePtr = OdSmartPtr<OdGsFrustumCullingVolume>;

class OdGsOrthoCullingVolumeImpl : public OdGsOrthoCullingVolume {
public:
  enum Form : OdInt32 { kPlan = 0, kOriented = 1 };

  static OdRxObjectPtr pseudoConstructor();
  OdInt32 volumeType() const override { return kOrtho; }
  bool intersects(const OdGsCullingPrimitive& primitive) const override;
  OdInt32 classify(const OdGsCullingPrimitive& primitive) const override;
  void transformBy(const OdGeMatrix3d& matrix) override;
  // OdError 4 unless the source is an orthographic volume.
  void copyFromObject(const OdRxObject* source) override;
  void init(const OdGePoint3d& centre, const OdGeVector3d& direction, const OdGeVector3d& upVector,
            double width, double height) override;

  OdInt32 form() const { return m_form; }
  // Plan form: the rectangle as minimum and maximum x, y, and its elevation.
  void rectangle(OdGePoint2d& minPoint, OdGePoint2d& maxPoint) const;
  double elevation() const { return m_elevation; }
  const OdGeBoundBlock3d& block() const { return m_block; }

private:
  OdInt32 m_form = kPlan;
  double m_rect[4] = {1e20, 1e20, -1e20, -1e20};
  double m_elevation = 0.0;
  OdGeBoundBlock3d m_block;
};

class OdGsFrustumCullingVolumeImpl : public OdGsFrustumCullingVolume {
public:
  static OdRxObjectPtr pseudoConstructor();
  OdInt32 volumeType() const override { return kFrustum; }
  bool intersects(const OdGsCullingPrimitive& primitive) const override;
  OdInt32 classify(const OdGsCullingPrimitive& primitive) const override;
  void transformBy(const OdGeMatrix3d& matrix) override;
  // OdError 4 unless the source is a frustum volume.
  void copyFromObject(const OdRxObject* source) override;
  void initByAngles(const OdGePoint3d& eye, const OdGeVector3d& direction,
                    const OdGeVector3d& upVector, double horizontalAngle, bool heightByAspect,
                    double value, OdUInt32 planeCount, double nearDistance,
                    double farDistance) override;
  void init(const OdGePoint3d& eye, const OdGeVector3d& direction, const OdGeVector3d& upVector,
            double verticalAngle, double aspect, OdUInt32 planeCount, double nearDistance,
            double farDistance) override;

  OdUInt32 planeCount() const { return m_planeCount; }
  bool isPlaneEnabled(int index) const { return m_enabled[index]; }
  const OdGePlane& plane(int index) const { return m_planes[index]; }

private:
  // Planes from the eye, the near-plane half width and half height.
  void build(const OdGePoint3d& eye, const OdGeVector3d& direction, const OdGeVector3d& upVector,
             double halfWidth, double halfHeight, OdUInt32 planeCount, double nearDistance,
             double farDistance);

  OdUInt32 m_planeCount = 0;
  OdGePlane m_planes[6];
  bool m_enabled[6] = {false, false, false, false, false, false};
};
