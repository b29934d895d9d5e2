/*
 * Routes primitives from two transform nodes, one for model points and one for eye points, into
 * the same destination, through a linked list of clip stages when boundaries are pushed. The
 * newest stage receives both nodes, each older stage receives the one above it, and the oldest
 * feeds the destination. Pushing or popping a model transform or boundary, or changing the view,
 * ends in fresh matrices for the two nodes, which aim at the newest stage's clip space or, without
 * stages, at output space. Inverses are worked out on first request and cached behind validity
 * flags, so code that changes a matrix must also clear or refill its flag.
 */
#include "graphics/vectorise/modeltoview/OdGiModelToViewProc.h"

#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeExtents2d.h"
#include "graphics/vectorise/OdGiClipBoundary.h"
#include "graphics/vectorise/clip/OdGiOrthoClipper.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"

#include <algorithm>
#include <cmath>
#include <memory>

OD_RX_DEFINE_CLASS(OdGiModelToViewProc, OdRxObject, OdGiModelToViewProcImpl::pseudoConstructor)

// One pushed boundary: a clipper in the boundary's clip space and the transform node that carries
// what it lets through on towards the destination.
class OdGiModelToViewProcImpl::ClipStage : public OdGiConveyorInput,
                                           public OdGiConveyorOutput,
                                           public OdGiDeviation {
public:
  // The clipper and the transform node are joined for the stage's whole life; the links to
  // neighbouring stages are made and removed by the process.
  explicit ClipStage(ClipStage* previous) : m_pPrevious(previous) {
    m_xform.input().addSourceNode(m_clipper.output());
  }
  ~ClipStage() { m_xform.input().removeSourceNode(m_clipper.output()); }
  ClipStage(const ClipStage&) = delete;
  ClipStage& operator=(const ClipStage&) = delete;

  // Seen from outside, the stage is one node: sources attach to the clipper, while the destination
  // hangs on the transform node behind it.
  void addSourceNode(OdGiConveyorOutput& sourceNode) override {
    m_clipper.input().addSourceNode(sourceNode);
  }
  void removeSourceNode(OdGiConveyorOutput& sourceNode) override {
    m_clipper.input().removeSourceNode(sourceNode);
  }
  void setDestGeometry(OdGiConveyorGeometry& destGeometry) override {
    m_xform.output().setDestGeometry(destGeometry);
  }
  OdGiConveyorGeometry& destGeometry() const override {
    return const_cast<OdStaticRxObject<OdGiXformImpl>&>(m_xform).output().destGeometry();
  }
  // The forward deviation at the point in world coordinates, in clip-space units.
  double deviation(OdInt32 deviationKind, const OdGePoint3d& point) const override {
    // A length in clip space grows by the scale of m_clipToWorld on its way to world space, so the
    // world deviation is divided by it: with a scale of 2, a world deviation of 0.1 becomes 0.05
    // in clip units.
    return m_pForward->deviation(deviationKind, m_clipToWorld * point) / m_clipToWorld.scale();
  }

  OdStaticRxObject<OdGiOrthoClipperImpl> m_clipper;
  // The inverse of m_clipToWorld; both are fixed when the boundary is pushed, so later model
  // transforms do not move the boundary.
  OdGeMatrix3d m_worldToClip;
  OdStaticRxObject<OdGiXformImpl> m_xform;
  OdGeMatrix3d m_clipToWorld;
  // Set only when a deviation object is in force at the push; otherwise the clipper holds plain
  // values and does not ask the stage.
  const OdGiDeviation* m_pForward = nullptr;
  // The next older stage, not owned here: the process deletes stages from the newest down.
  ClipStage* m_pPrevious;
  // 0 for a stage linked into the conveyor. Otherwise the stage is empty and this counts the
  // pushes it stands for: a one-point boundary followed by two more pushes gives 3, and three pops
  // remove it.
  OdInt32 m_emptyCount = 0;
};

OdGiModelToViewProcImpl::OdGiModelToViewProcImpl() : m_deviations(5, 1), m_modelStack(4, 4) {
  // Five zeros make kinds 0 to 4 answerable before any deviation is set.
  m_deviations.resize(5, 0.0);
}

OdGiModelToViewProcImpl::~OdGiModelToViewProcImpl() {
  // Newest first, each unlinked from the stage below before it goes.
  while (ClipStage* stage = m_pNewest) {
    ClipStage* previous = stage->m_pPrevious;
    // Empty stages were never linked, so there is nothing to undo for them.
    if (stage->m_emptyCount == 0) {
      stage->removeSourceNode(m_modelXform.output());
      stage->removeSourceNode(m_eyeXform.output());
      if (previous)
        previous->removeSourceNode(*stage);
    }
    m_pNewest = previous;
    delete stage;
  }
  m_pOldest = nullptr;
}

OdRxObjectPtr OdGiModelToViewProcImpl::pseudoConstructor() {
  // Attaching hands the new object's first reference to the smart pointer instead of adding
  // another.
  return OdRxObjectPtr(static_cast<OdGiModelToViewProc*>(
                           new OdRxObjectImpl<OdGiModelToViewProcImpl, OdGiModelToViewProcImpl>()),
                       kOdRxObjAttach);
}

void OdGiModelToViewProcImpl::setDrawContext(OdGiConveyorContext* drawContext) {
  m_pDrawCtx = drawContext;
  m_modelXform.setDrawContext(drawContext);
  m_eyeXform.setDrawContext(drawContext);
  for (ClipStage* stage = m_pNewest; stage; stage = stage->m_pPrevious)
    if (stage->m_emptyCount == 0)
      stage->m_clipper.setDrawContext(drawContext);
}

OdInt32 OdGiModelToViewProcImpl::clipStageCount() const {
  OdInt32 count = 0;
  for (const ClipStage* stage = m_pNewest; stage; stage = stage->m_pPrevious)
    ++count;
  return count;
}

// --- matrices ---

void OdGiModelToViewProcImpl::updateTransforms() {
  // The cases avoid multiplying by a matrix known to be the identity. m_modelToEye must be ready
  // before the nodes are set, because the branch without stages builds on it.
  const bool transformed = !m_modelStack.isEmpty();
  const OdGeMatrix3d& top = modelToWorldTransform();
  if (m_worldToEyeNotIdentity && transformed)
    m_modelToEye = m_worldToEye * top;
  else if (m_worldToEyeNotIdentity)
    m_modelToEye = m_worldToEye;
  else if (transformed)
    m_modelToEye = top;
  else
    m_modelToEye.setToIdentity();
  if (ClipStage* stage = m_pNewest) {
    // World coordinates are the meeting point of both inputs: model points reach them through the
    // top of the stack, eye points through the inverse view, and m_worldToClip takes over from
    // there.
    m_modelXform.setTransform(transformed ? stage->m_worldToClip * top : stage->m_worldToClip);
    m_eyeXform.setTransform(stage->m_worldToClip * eyeToWorldTransform());
  } else {
    m_modelXform.setTransform(m_eyeToOutput * m_modelToEye);
    m_eyeXform.setTransform(m_eyeToOutput);
  }
}

void OdGiModelToViewProcImpl::setEyeToOutputTransform(const OdGeMatrix3d& transform) {
  m_eyeToOutput = transform;
  ++m_eyeToOutputStamp;
  updateTransforms();
}

const OdGeMatrix3d& OdGiModelToViewProcImpl::eyeToWorldTransform() const {
  if (!m_eyeToWorldValid) {
    m_eyeToWorld = m_worldToEye.inverse();
    m_eyeToWorldValid = true;
  }
  return m_eyeToWorld;
}

const OdGeMatrix3d& OdGiModelToViewProcImpl::eyeToModelTransform() const {
  if (!m_eyeToModelValid) {
    m_eyeToModel = m_modelToEye.inverse();
    m_eyeToModelValid = true;
  }
  return m_eyeToModel;
}

void OdGiModelToViewProcImpl::setEyeCoordinateSystem(const OdGePoint3d& origin,
                                                     const OdGeVector3d& xAxis,
                                                     const OdGeVector3d& yAxis,
                                                     const OdGeVector3d& zAxis) {
  // The origin and axes are given in world coordinates, so they form the eye-to-world matrix
  // directly and the world-to-eye matrix is its inverse.
  m_eyeToWorld.setCoordSystem(origin, xAxis, yAxis, zAxis);
  m_eyeToWorldValid = true;
  m_worldToEye = m_eyeToWorld.inverse();
  const bool identity = m_worldToEye.isEqualTo(OdGeMatrix3d::kIdentity);
  // Going from identity to identity, within the tolerance of isEqualTo, leaves the dependent
  // matrices as they are.
  if (identity && !m_worldToEyeNotIdentity)
    return;
  m_worldToEyeNotIdentity = !identity;
  viewChanged();
}

void OdGiModelToViewProcImpl::setWorldToEyeTransform(const OdGeMatrix3d& transform) {
  m_worldToEye = transform;
  const bool identity = m_worldToEye.isEqualTo(OdGeMatrix3d::kIdentity);
  if (identity && !m_worldToEyeNotIdentity)
    return;
  // The inverse of an identity is known, so the cache is filled here; any other view leaves it to
  // be inverted on demand.
  if (identity) {
    m_eyeToWorld.setToIdentity();
    m_eyeToWorldValid = true;
  } else {
    m_eyeToWorldValid = false;
  }
  m_worldToEyeNotIdentity = !identity;
  viewChanged();
}

void OdGiModelToViewProcImpl::viewChanged() {
  // With no model transform, model space is world space, so eye-to-model is simply eye-to-world.
  if (!m_modelStack.isEmpty()) {
    m_eyeToModelValid = false;
  } else {
    m_eyeToModel = eyeToWorldTransform();
    m_eyeToModelValid = true;
  }
  updateTransforms();
}

void OdGiModelToViewProcImpl::pushModelTransform(const OdGeMatrix3d& transform) {
  // The top is taken before the array grows: growing may move the elements.
  const OdGeMatrix3d top = m_modelStack.isEmpty() ? transform : m_modelStack.last() * transform;
  // Each entry is the full product down to world space, so a pop needs no recomputation of the
  // entries below. The new transform acts first: over a scale by 2, a shift by 5 takes x = 1 to 6
  // and then to 12.
  m_modelStack.append(top);
  m_worldToModelValid = false;
  m_eyeToModelValid = false;
  updateTransforms();
}

void OdGiModelToViewProcImpl::popModelTransform() {
  // Checked before anything changes, so a failed pop leaves the stack and the caches as they were.
  if (m_modelStack.isEmpty())
    throw OdError(eInvalidIndex);
  m_modelStack.removeAt(m_modelStack.length() - 1);
  m_worldToModelValid = false;
  m_eyeToModelValid = false;
  updateTransforms();
}

const OdGeMatrix3d& OdGiModelToViewProcImpl::modelToWorldTransform() const {
  return m_modelStack.isEmpty() ? OdGeMatrix3d::kIdentity : m_modelStack.last();
}

const OdGeMatrix3d& OdGiModelToViewProcImpl::worldToModelTransform() const {
  if (!m_worldToModelValid) {
    m_worldToModel =
        m_modelStack.isEmpty() ? OdGeMatrix3d::kIdentity : m_modelStack.last().inverse();
    m_worldToModelValid = true;
  }
  return m_worldToModel;
}

// --- clip stages ---

bool OdGiModelToViewProcImpl::isEverythingClipped() const {
  // Only the newest stage can be empty, since pushes over an empty stage raise its count instead
  // of adding a stage.
  return m_pNewest && m_pNewest->m_emptyCount > 0;
}

namespace {

using Ring = OdArray<OdGePoint2d, OdMemoryAllocator<OdGePoint2d>>;

// How far beyond an inverted boundary its frame lies, in sizes of the boundary.
constexpr double kInvertedFrameReach = 1e6;

// The region outside the hole within a frame far around it, as one ring: the frame, a bridge to
// the hole's vertex nearest the frame's first corner, the hole the other way round, and back
// along the bridge. Crossing parity and even-odd filling both read it as the frame less the hole.
Ring invertedRing(Ring hole) {
  // Two points are opposite corners of a rectangle, so the missing corners are filled in. The hole
  // is taken by value, which keeps the caller's points unchanged.
  if (hole.length() == 2) {
    const OdGePoint2d a = hole[0];
    const OdGePoint2d b = hole[1];
    hole.clear();
    hole.append(a);
    hole.append(OdGePoint2d(b.x, a.y));
    hole.append(b);
    hole.append(OdGePoint2d(a.x, b.y));
  }
  // A repeated closing point is dropped, because the walk below closes the hole itself and would
  // otherwise visit that point twice.
  if (hole.length() > 3 && hole[0].isEqualTo(hole.last()))
    hole.removeAt(hole.length() - 1);
  OdGeExtents2d box;
  for (const OdGePoint2d& point : hole)
    box.addPoint(point);
  const OdGeVector2d size = box.maxPoint() - box.minPoint();
  // The floor of 1.0 keeps the frame well away from very small holes. A hole of 10 by 4 gives a
  // reach of 1e7 on every side.
  const double reach = std::max({size.x, size.y, 1.0}) * kInvertedFrameReach;
  const OdGePoint2d low = box.minPoint() - OdGeVector2d(reach, reach);
  const OdGePoint2d high = box.maxPoint() + OdGeVector2d(reach, reach);
  OdUInt32 nearest = 0;
  for (OdUInt32 i = 1; i < hole.length(); ++i)
    if (hole[i].distanceTo(low) < hole[nearest].distanceTo(low))
      nearest = i;
  Ring ring;
  ring.append(low);
  ring.append(OdGePoint2d(high.x, low.y));
  ring.append(high);
  ring.append(OdGePoint2d(low.x, high.y));
  ring.append(low);
  // Walks backwards from the nearest vertex and ends on it again. With n = 4 and nearest = 1 the
  // indices are 1, 0, 3, 2, 1; adding n before subtracting keeps the unsigned arithmetic from
  // wrapping below zero.
  const OdUInt32 n = hole.length();
  for (OdUInt32 k = 0; k <= n; ++k)
    ring.append(hole[(nearest + n - k % n) % n]);
  // The first corner is not appended again: the ring's implicit closing edge, from the nearest
  // vertex to that corner, is the way back along the bridge.
  return ring;
}

} // namespace

void OdGiModelToViewProcImpl::pushClipBoundary(OdGiClipBoundary* boundary,
                                               OdGiAbstractClipBoundary* extension) {
  if (boundary && extension && extension->type() == OdGiAbstractClipBoundary::kInverted) {
    // An extension with fewer than two points falls back on the boundary's own points. If those
    // are too few as well, the boundary is pushed as an ordinary one.
    const auto& hole = static_cast<const OdGiInvertedClipBoundary&>(*extension).points();
    const Ring& points = hole.length() >= 2 ? hole : boundary->m_Points;
    if (points.length() >= 2) {
      // What lies outside the hole is kept, at every depth.
      OdGiClipBoundary outside = *boundary;
      outside.m_Points = invertedRing(points);
      outside.m_bClippingFront = false;
      outside.m_bClippingBack = false;
      pushClipBoundary(&outside);
      return;
    }
  }
  pushClipBoundary(boundary);
}

// Needs a previous stage, and the new stage's matrices already set. False means only that
// emptiness was not shown, in which case the stage is linked and clips normally.
bool OdGiModelToViewProcImpl::isEmptyOver(const ClipStage& stage,
                                          const OdGiClipBoundary& boundary) const {
  const ClipStage& previous = *stage.m_pPrevious;
  // Takes the new clip space through world space into the previous one, where both boxes are
  // compared.
  const OdGeMatrix3d relative = previous.m_worldToClip * stage.m_clipToWorld;
  const auto& points = boundary.m_Points;
  if (points.length() <= 1)
    return false;
  OdGiClip::Point2dArray previousPoints;
  bool lowerEnabled = false;
  bool upperEnabled = false;
  double lowerZ = 0.0;
  double upperZ = 0.0;
  // The depth limits come along with the points but play no part in the test.
  previous.m_clipper.get(previousPoints, lowerEnabled, lowerZ, upperEnabled, upperZ);
  if (previousPoints.length() <= 1)
    return false;
  OdGeVector3d direction = OdGeVector3d::kZAxis;
  direction.transformBy(relative);
  const double length = direction.length();
  if (length > 1e-300)
    direction /= length;
  // Opposite directions count as parallel too. Only along a common direction can depth be ignored,
  // since moving along it leaves x and y in the previous clip space unchanged. The negated
  // comparison also rejects a NaN length.
  if (!(length > 1e-10) || std::fabs(std::fabs(direction.z) - 1.0) > 1e-10)
    return false;
  OdGeExtents2d previousBox;
  for (const OdGePoint2d& point : previousPoints)
    previousBox.addPoint(point);
  OdGeExtents2d box;
  auto add = [&](double x, double y) {
    const OdGePoint3d mapped = relative * OdGePoint3d(x, y, 0.0);
    box.addPoint(OdGePoint2d(mapped.x, mapped.y));
  };
  for (const OdGePoint2d& point : points)
    add(point.x, point.y);
  // A rotation can make the other two corners the extreme ones: turned by 45 degrees, corners
  // (0,0) and (1,1) both land on x = 0, while the other two reach about 0.71 to either side.
  if (points.length() == 2) {
    add(points[0].x, points[1].y);
    add(points[1].x, points[0].y);
  }
  const OdGePoint2d& a0 = previousBox.minPoint();
  const OdGePoint2d& a1 = previousBox.maxPoint();
  const OdGePoint2d& b0 = box.minPoint();
  const OdGePoint2d& b1 = box.maxPoint();
  // The comparisons are strict, so boxes that merely touch are not treated as disjoint.
  return a1.x < b0.x || a1.y < b0.y || b1.x < a0.x || b1.y < a0.y;
}

void OdGiModelToViewProcImpl::pushClipBoundary(OdGiClipBoundary* boundary) {
  // Nothing can become visible again above an empty stage, so the boundary is not even read here,
  // only counted for the matching pop.
  if (m_pNewest && m_pNewest->m_emptyCount != 0) {
    ++m_pNewest->m_emptyCount;
    return;
  }
  if (!boundary)
    throw OdError(eNullObjectPointer);
  const OdGeMatrix3d invBlock = boundary->m_xInverseBlockRefXForm.inverse();
  const OdGeMatrix3d invClip = boundary->m_xToClipSpace.inverse();
  ClipStage* previous = m_pNewest;
  // Held by the smart pointer until it joins the list, so an exception during the setup releases
  // it.
  auto stage = std::make_unique<ClipStage>(previous);
  // A boundary of one point bounds no region: the stage clips everything away.
  const bool degenerate = boundary->m_Points.length() == 1;
  if (!degenerate)
    stage->m_clipper.set(boundary->m_Points, boundary->m_bClippingBack, boundary->m_dBackClipZ,
                         boundary->m_bClippingFront, boundary->m_dFrontClipZ);
  // Takes coordinates of the current model space to clip space. Going through
  // worldToModelTransform then ties the boundary to the model transform in force at this push.
  const OdGeMatrix3d toClip = boundary->m_xToClipSpace * invBlock;
  stage->m_worldToClip = toClip * worldToModelTransform();
  stage->m_clipToWorld = m_modelStack.isEmpty()
                             ? boundary->m_xInverseBlockRefXForm * invClip
                             : m_modelStack.last() * boundary->m_xInverseBlockRefXForm * invClip;
  // An empty stage enters the list but not the conveyor: both transform nodes keep their links and
  // matrices, and isEverythingClipped reports the state.
  if (degenerate || (previous && isEmptyOver(*stage, *boundary))) {
    stage->m_emptyCount = 1;
    m_pNewest = stage.release();
    if (!m_pOldest)
      m_pOldest = m_pNewest;
    return;
  }
  ClipStage& s = *stage;
  m_pNewest = stage.release();
  if (!m_pOldest)
    m_pOldest = m_pNewest;

  // Equal to m_worldToClip times the top of the stack, because the world-to-model factor in
  // m_worldToClip cancels that top.
  m_modelXform.setTransform(toClip);
  if (previous) {
    // Both nodes must leave the previous stage, or their primitives would also reach it without
    // passing the new clipper.
    previous->removeSourceNode(m_modelXform.output());
    previous->removeSourceNode(m_eyeXform.output());
  }
  s.addSourceNode(m_modelXform.output());
  s.addSourceNode(m_eyeXform.output());
  m_eyeXform.setTransform(s.m_worldToClip * eyeToWorldTransform());
  if (previous) {
    // What passes the new clipper continues in the previous stage's clip space, where it is
    // clipped again; the visible region is thus the intersection of the boundaries.
    s.m_xform.setTransform(previous->m_worldToClip * s.m_clipToWorld);
    previous->addSourceNode(s);
  } else {
    s.m_xform.setTransform(m_eyeToOutput * m_worldToEye * s.m_clipToWorld);
    s.setDestGeometry(*m_pDestGeom);
  }
  s.m_clipper.setDrawContext(m_pDrawCtx);
  if (m_pCurrent != this) {
    s.m_pForward = m_pCurrent;
    s.m_clipper.setDeviation(static_cast<const OdGiDeviation*>(&s));
  } else {
    // Plain values are converted once, on a copy, so m_deviations itself is not rescaled by each
    // push. With a scale of 0.5, a value of 0.1 becomes 0.2 in clip units.
    OdGeDoubleArray values = m_deviations;
    const double scale = s.m_clipToWorld.scale();
    if (scale != 1.0)
      for (OdUInt32 i = 0; i < values.length(); ++i)
        values[i] /= scale;
    s.m_clipper.setDeviation(values);
  }
}

void OdGiModelToViewProcImpl::popClipBoundary() {
  ClipStage* stage = m_pNewest;
  if (!stage)
    throw OdError(eNotApplicable);
  // Takes back one counted push; the stage itself goes with the last of them.
  if (stage->m_emptyCount > 1) {
    --stage->m_emptyCount;
    return;
  }
  ClipStage* previous = stage->m_pPrevious;
  if (stage->m_emptyCount == 0) {
    // The stage is detached from the context and from its neighbours while it still exists, since
    // the nodes must not keep links to a deleted stage.
    stage->m_clipper.setDrawContext(nullptr);
    stage->removeSourceNode(m_eyeXform.output());
    stage->removeSourceNode(m_modelXform.output());
    if (previous) {
      previous->removeSourceNode(*stage);
      previous->addSourceNode(m_modelXform.output());
      previous->addSourceNode(m_eyeXform.output());
      m_eyeXform.setTransform(previous->m_worldToClip * eyeToWorldTransform());
    } else {
      m_modelXform.output().setDestGeometry(*m_pDestGeom);
      m_eyeXform.output().setDestGeometry(*m_pDestGeom);
    }
  }
  // The list has to be shortened before updateTransforms, which aims the nodes at whatever
  // m_pNewest then is. This also takes in model transforms changed since the push.
  m_pNewest = previous;
  delete stage;
  if (!m_pNewest)
    m_pOldest = nullptr;
  updateTransforms();
}

void OdGiModelToViewProcImpl::setDestGeometry(OdGiConveyorGeometry& destGeometry) {
  m_pDestGeom = &destGeometry;
  if (m_pOldest) {
    m_pOldest->setDestGeometry(destGeometry);
  } else {
    m_modelXform.output().setDestGeometry(destGeometry);
    m_eyeXform.output().setDestGeometry(destGeometry);
  }
}

// --- deviations ---

void OdGiModelToViewProcImpl::setDeviation(const OdGeDoubleArray& deviations) {
  m_deviations = deviations;
  // Both pointers change together: the adapters look at m_pSource, while a push looks at
  // m_pCurrent.
  m_pSource = nullptr;
  m_pCurrent = this;
}

void OdGiModelToViewProcImpl::setDeviation(const OdGiDeviation* deviation) {
  m_pSource = deviation;
  // Null returns to the stored values, which are not cleared while an object is set.
  m_pCurrent = deviation ? deviation : static_cast<const OdGiDeviation*>(this);
}

double OdGiModelToViewProcImpl::deviation(OdInt32, const OdGePoint3d&) const {
  return 0.0;
}

double OdGiModelToViewProcImpl::valueOf(OdInt32 deviationKind) const {
  // The sign is tested before the cast, which would turn a negative kind into a huge index. An
  // array shorter than the kind asked for ends here too.
  if (deviationKind < 0 || OdUInt32(deviationKind) >= m_deviations.length())
    throw OdError(eInvalidIndex);
  return m_deviations[OdUInt32(deviationKind)];
}

double OdGiModelToViewProcImpl::ModelDeviation::deviation(OdInt32 deviationKind,
                                                          const OdGePoint3d& point) const {
  const bool transformed = !m_owner.m_modelStack.isEmpty();
  const OdGeMatrix3d& top = m_owner.modelToWorldTransform();
  if (m_owner.m_pSource) {
    // The deviation object is asked at world points, so a model point passes through the top of
    // the stack first, unless the stack is empty and the two spaces coincide.
    if (!transformed)
      return m_owner.m_pSource->deviation(deviationKind, point);
    return m_owner.m_pSource->deviation(deviationKind, top * point) * top.scale();
  }
  const double value = m_owner.valueOf(deviationKind);
  return transformed ? value * top.scale() : value;
}

double OdGiModelToViewProcImpl::EyeDeviation::deviation(OdInt32 deviationKind,
                                                        const OdGePoint3d& point) const {
  if (m_owner.m_pSource)
    return m_owner.m_pSource->deviation(deviationKind, m_owner.eyeToWorldTransform() * point);
  return m_owner.valueOf(deviationKind);
}
