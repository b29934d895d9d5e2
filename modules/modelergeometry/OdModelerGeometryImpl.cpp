/*
 * Holds one body as an ACIS::File, answers questions about it, edits it and draws it. The base
 * class owns the file and reaches faces, edges and vertices either by their 1-based list numbers
 * or through an OdBrBrep that brep() binds to the file. The derived class adds a renderer and
 * keeps a bound m_brep for it from the first draw on. The virtual clearCache joins the two:
 * setFile calls it before the old file goes, and the next draw binds again. Faces leave as
 * entities by way of a stream and the registered creator, edges and vertices by direct conversion.
 */
#include "modules/modelergeometry/OdModelerGeometryImpl.h"

#include "modules/modelergeometry/ModelerModule.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbSurfaces.h"
#include "geometry/curves/OdGeEllipArc3d.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/nurbs/OdGeKnotVector.h"
#include "geometry/nurbs/OdGeNurbCurve3d.h"
#include "geometry/surfaces/OdGeExternalBoundedSurface.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Coedge.h"
#include "modeler/acis/topology/Edge.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Loop.h"
#include "modeler/br/OdBrEdge.h"
#include "modeler/br/OdBrFace.h"
#include "modeler/br/OdBrTraverser.h"
#include "modeler/brrender/OdBrepRendererImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/RxModule.h"

#include <cmath>
#include <vector>

namespace {

OdRxObjectPtr newNRImpl() {
  return OdRxObjectImpl<OdModelerGeometryNRImpl>::createObject();
}

OdRxObjectPtr newImpl() {
  return OdRxObjectImpl<OdModelerGeometryImpl>::createObject();
}

// The values serve as list kinds, as subentity types and as the low part of a graphics marker
// (type + 4 * number), so they cannot be renumbered for one use alone.
constexpr OdInt32 kFaceKind = 1;
constexpr OdInt32 kEdgeKind = 2;
constexpr OdInt32 kVertexKind = 3;
constexpr OdUInt32 kTrueColorMethod = 0xC2;

// The listed face, edge or vertex of a 1-based number; null without a file or such a member.
OdIBrEntity* listed(const ACIS::File* file, OdInt32 kind, OdInt32 number) {
  return file ? file->entityByListIndex(kind, number) : nullptr;
}

// The first face when it is the only one; null otherwise.
ACIS::Face* onlyFace(const ACIS::File* file) {
  // Asking for face 2 is enough to rule out a single face, without counting the list.
  if (!file || listed(file, kFaceKind, 2))
    return nullptr;
  return dynamic_cast<ACIS::Face*>(listed(file, kFaceKind, 1));
}

// Unlike onlyFace, this also answers for a body with several faces; the rest of them are then
// ignored.
ACIS::Face* firstFace(const ACIS::File* file) {
  return dynamic_cast<ACIS::Face*>(listed(file, kFaceKind, 1));
}

// The angle of a point about the centre in the plane of the normal, from that plane's x axis.
double angleInPlane(const OdGePoint3d& center, const OdGeVector3d& normal,
                    const OdGePoint3d& point) {
  // The inverse matrix brings the point into the plane's own axes, where atan2 can read the angle.
  // With centre (1, 1, 0), normal z and point (1, 3, 0) the local vector is (0, 2, 0) and the
  // angle pi/2. Results lie between -pi and pi.
  const OdGeMatrix3d toPlane = OdGeMatrix3d::planeToWorld(normal).invert();
  const OdGeVector3d local = (point - center).transformBy(toPlane);
  return std::atan2(local.y, local.x);
}

// The entity of an edge curve: an ellipse, arc or circle, a line or a spline; null for others.
OdDbEntityPtr entityOfCurve(const OdGeCurve3d& curve) {
  switch (curve.type()) {
  case kEllipArc3d: {
    const auto& arc = static_cast<const OdGeEllipArc3d&>(curve);
    const double major = arc.majorRadius();
    const double minor = arc.minorRadius();
    // One curve class covers three entities: radii that differ by more than the tolerance make an
    // ellipse, and otherwise a closed curve makes a circle and an open one an arc.
    if (std::fabs(major - minor) > OdGeContext::tol.equalPoint()) {
      const double ratio = minor / major;
      // Eccentric parameters to the angles of their points.
      const auto angleOf = [ratio](double t) {
        // For a ratio of 0.5 the parameter pi/4 becomes atan2(0.3536, 0.7071), about 0.4636,
        // because the flattened ellipse has that point below 45 degrees. At 0 and pi/2 parameter
        // and angle agree.
        return std::atan2(ratio * std::sin(t), std::cos(t));
      };
      OdDbEllipsePtr ellipse = OdDbEllipse::createObject();
      ellipse->set(arc.center(), arc.normal(), arc.majorAxis() * major, ratio,
                   angleOf(arc.startAng()), angleOf(arc.endAng()));
      return ellipse;
    }
    if (arc.isClosed()) {
      OdDbCirclePtr circle = OdDbCircle::createObject();
      circle->setCenter(arc.center());
      circle->setNormal(arc.normal());
      circle->setRadius(major);
      return circle;
    }
    OdDbArcPtr result = OdDbArc::createObject();
    result->setCenter(arc.center());
    result->setNormal(arc.normal());
    result->setRadius(major);
    // An arc entity measures its angles from the x axis of its plane, while the curve counts from
    // its own major axis. The angles are therefore worked out anew from the two end points.
    result->setStartAngle(angleInPlane(arc.center(), arc.normal(), arc.startPoint()));
    result->setEndAngle(angleInPlane(arc.center(), arc.normal(), arc.endPoint()));
    return result;
  }
  case kLineSeg3d: {
    const auto& segment = static_cast<const OdGeLineSeg3d&>(curve);
    OdDbLinePtr line = OdDbLine::createObject();
    line->setStartPoint(segment.startPoint());
    line->setEndPoint(segment.endPoint());
    return line;
  }
  case kNurbCurve3d: {
    const auto& nurbs = static_cast<const OdGeNurbCurve3d&>(curve);
    int degree = 0;
    bool rational = false;
    bool periodic = false;
    OdGePoint3dArray points;
    OdGeKnotVector knots;
    OdGeDoubleArray weights;
    nurbs.getDefinitionData(degree, rational, periodic, knots, points, weights);
    knots.setTolerance(1e-9);
    OdDbSplinePtr spline = OdDbSpline::createObject();
    spline->setNurbsData(degree, rational, nurbs.isClosed(), periodic, points, knots, weights,
                         1e-10);
    return spline;
  }
  default:
    return OdDbEntityPtr();
  }
}

OdDbEntityPtr entityOfCurveOrNull(const OdGeCurve3d* curve) {
  // An edge without a curve and a curve that fails to convert are treated alike: explode leaves
  // the null out, and createSubentityEntity reports it as eInvalidInput.
  if (!curve)
    return OdDbEntityPtr();
  try {
    return entityOfCurve(*curve);
  } catch (...) {
    return OdDbEntityPtr();
  }
}

// The 1-based number of a listed topology object; 0 when it has none.
OdInt32 listNumberOf(const OdBrEntity& entity) {
  // List numbers begin at 1, so 0 cannot be mistaken for a member; getGsMarkersAtSubentPath turns
  // it into eInvalidObjectId.
  OdInt32 kind = 0;
  OdInt32 number = 0;
  if (!entity.implementation() || entity.implementation()->getSubentityId(kind, number) != eOk)
    return 0;
  return number;
}

bool isIdentity(const OdGeMatrix3d& matrix) {
  return matrix == OdGeMatrix3d::kIdentity;
}

// The entity of a single-face file: a region, a surface for a sheet (a body when the exploded
// body's sheets are bodies), or a body. Null when no geometry can be read from it.
OdDbEntityPtr entityOfPart(ACIS::File& part, bool sheetsAreBodies) {
  // The part goes through a stream because the registered creator reads streams. The entity thus
  // gets a geometry of the class which that creator makes, and not one chosen here.
  const OdMemoryStreamPtr stream = OdMemoryStream::createWithPageSize(2048);
  part.write(stream.get(), 0, true);
  stream->rewind();
  const OdRxClass* creatorClass = getModelerGeometryCreator();
  if (!creatorClass)
    return OdDbEntityPtr();
  const OdModelerGeometryCreatorPtr creator =
      OdModelerGeometryCreator::castChecked(creatorClass->createInstance().get());
  OdArray<OdModelerGeometryPtr> geometries;
  // The status is set aside on purpose of the test that follows: readModelers can add a geometry
  // and still return eInvalidInput, so the array decides.
  creator->readModelers(geometries, stream.get(), true);
  if (geometries.isEmpty())
    return OdDbEntityPtr();
  // Both variables refer to the same object: made keeps it alive, and entity gives one common type
  // on which setModelerGeometry can be called after the branches.
  OdDbModelerEntity* entity = nullptr;
  OdDbEntityPtr made;
  const OdUInt32 kind = geometries[0]->bodyKind();
  if (kind == 3) {
    OdDbRegionPtr region = OdDbRegion::createObject();
    entity = region.get();
    made = region;
  } else if (kind == 4 && !sheetsAreBodies) {
    OdDbSurfacePtr surface = OdDbSurface::createObject();
    entity = surface.get();
    made = surface;
  } else {
    OdDbBodyPtr body = OdDbBody::createObject();
    entity = body.get();
    made = body;
  }
  entity->setModelerGeometry(geometries[0].get());
  return made;
}

// Whether the body is a sheet whose first face lies on a sphere or a torus (the base surface of
// a bounded one).
bool sheetsExplodeIntoBodies(OdModelerGeometryNRImpl& geometry, const ACIS::File& file) {
  if (file.bodyKind() != 4)
    return false;
  OdBrBrep bound;
  if (!geometry.brep(bound) || bound.isNull())
    return false;
  OdBrBrepFaceTraverser faces;
  if (faces.setBrep(bound) != eOk || faces.done())
    return false;
  const OdBrFace face = faces.getFace();
  OdInt32 kind = 0;
  // The type code often settles the question without building a surface. When it does not, the
  // surface is built, and a bounded one is judged by the surface beneath it.
  if (face.getSurfaceType(kind) == eOk && (kind == kSphere || kind == kTorus))
    return true;
  const std::unique_ptr<OdGeSurface> surface(face.getSurface());
  if (!surface)
    return false;
  const OdGeSurface* tested = surface.get();
  std::unique_ptr<OdGeSurface> base;
  if (surface->type() == kExternalBoundedSurface) {
    OdGeSurface* baseRaw = nullptr;
    // The base surface arrives as a raw pointer that base takes over. From then on tested points
    // into base, which has to live until the return.
    static_cast<const OdGeExternalBoundedSurface&>(*surface).getBaseSurface(baseRaw);
    base.reset(baseRaw);
    tested = base.get();
  }
  return tested && (tested->type() == kSphere || tested->type() == kTorus);
}

OdDbEntityPtr entityOfPartOrNull(ACIS::File& part, bool sheetsAreBodies) {
  try {
    return entityOfPart(part, sheetsAreBodies);
  } catch (const OdError& error) {
    // A wrong class concerns the whole setup and not one part, so it is passed on: explode then
    // gives false and createSubentityEntity eGeneralModelingFailure. Other errors cost just this
    // one part.
    if (error.code() == eNotThatKindOfClass)
      throw;
    return OdDbEntityPtr();
  } catch (...) {
    return OdDbEntityPtr();
  }
}

// The body colour of an entity colour: (true colour word, index, kinds); false for none.
bool colourWords(const OdCmColor& color, OdUInt32& trueColor, OdUInt16& index, OdUInt32& kinds) {
  // By layer travels as index 256 and by block as 0, values that getSubentColor accepts back. When
  // the result is false the index is not set, and setBodyColor leaves the body as it is.
  trueColor = 0;
  if (color.isByColor()) {
    trueColor = color.color();
    index = color.colorIndex();
    kinds = ACIS::ColoredEntity::kColorIndex | ACIS::ColoredEntity::kTrueColor;
    return true;
  }
  kinds = ACIS::ColoredEntity::kColorIndex;
  if (color.isByLayer())
    index = 256;
  else if (color.isByBlock())
    index = 0;
  else if (color.isByACI() || color.isForeground())
    index = color.colorIndex();
  else
    return false;
  return true;
}

} // namespace

OD_RX_DEFINE_CLASS(OdModelerGeometryNRImpl, OdModelerGeometry, newNRImpl)
OD_RX_DEFINE_CLASS(OdModelerGeometryImpl, OdModelerGeometryNRImpl, newImpl)

// ---------------------------------------------------------------------------------------------
// OdModelerGeometryNRImpl

OdModelerGeometryNRImpl::OdModelerGeometryNRImpl() = default;
OdModelerGeometryNRImpl::~OdModelerGeometryNRImpl() = default;

// Switching the cache off with true frees it, and switching it on again keeps the state the
// geometry was in. The three calls are virtual: they do nothing in this class and reach the
// renderer in OdModelerGeometryImpl.
void OdModelerGeometryNRImpl::clearCache() {
  if (isRenderCacheEnabled()) {
    disableRenderCache(true);
    enableRenderCache();
  }
}

bool OdModelerGeometryNRImpl::isNull() const {
  return !m_pFile;
}

// Takes ownership of the file; null leaves the geometry empty. The caches go first, while the old
// file is still alive, because a bound brep refers to it. The argument must not be the file
// already held, since the first reset deletes that one.
void OdModelerGeometryNRImpl::setFile(ACIS::File* file) {
  if (m_pFile) {
    clearCache();
    m_pFile.reset();
  }
  m_pFile.reset(file);
}

void OdModelerGeometryNRImpl::enableRenderCache() {}
void OdModelerGeometryNRImpl::disableRenderCache(bool) {}
bool OdModelerGeometryNRImpl::isRenderCacheEnabled() const {
  return false;
}

OdResult OdModelerGeometryNRImpl::in(OdStreamBuf* stream, AcisFormatWord* format,
                                     bool standardSave) {
  clearCache();
  try {
    // Without a stream nothing is loaded: the held file is asked for its format word if the caller
    // wants it. With neither stream nor format the call does no more than drop the caches.
    if (!stream) {
      if (format) {
        OdUInt32 word = 0;
        if (!m_pFile || !m_pFile->read(nullptr, &word, standardSave, true))
          return eGeneralModelingFailure;
        *format = word;
      }
      return eOk;
    }
    // The data goes into a separate file first, so a failed read leaves the present body in place
    // and setFile swaps in a file that was read to the end.
    auto file = std::make_unique<ACIS::File>();
    OdUInt32 word = 0;
    if (!file->read(stream, &word, standardSave, true))
      return eInvalidInput;
    if (format)
      *format = word;
    setFile(file.release());
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::out(OdStreamBuf* stream, AcisFormatWord wanted,
                                      bool standardSave) {
  // An empty geometry writes nothing and still reports eOk, so the status alone does not tell a
  // caller that there are bytes in the stream.
  if (!m_pFile || !stream)
    return eOk;
  try {
    return m_pFile->write(stream, wanted, standardSave) ? eOk : eGeneralModelingFailure;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

bool OdModelerGeometryNRImpl::brep(OdBrBrep& brep) {
  try {
    // An empty geometry gives true as well, with a brep that has no implementation. Callers that
    // need a body therefore test isNull() besides the result.
    brep.setImplementation(m_pFile ? m_pFile->brFile() : nullptr);
    return true;
  } catch (...) {
    return false;
  }
}

OdResult OdModelerGeometryNRImpl::setSubentPath(OdBrEntity& entity, const OdDbSubentityPath& path) {
  // The class of the object to be filled fixes the type that the path has to carry: 0 for the
  // whole body, 1 for a face, 2 for an edge and 3 for a vertex.
  OdInt32 wantedType = -1;
  if (dynamic_cast<OdBrBrep*>(&entity))
    wantedType = 0;
  else if (dynamic_cast<OdBrFace*>(&entity))
    wantedType = 1;
  else if (dynamic_cast<OdBrEdge*>(&entity))
    wantedType = 2;
  else if (dynamic_cast<OdBrVertex*>(&entity))
    wantedType = 3;
  else
    return eNotApplicable;
  if (path.objectIds().isEmpty())
    return eNullObjectId;
  const OdDbObjectPtr object = path.objectIds().last().openObjectOrNull();
  if (object.isNull())
    return eInvalidInput;
  // This check stands outside the try block, so a path whose last object is not an entity throws
  // to the caller instead of giving a status.
  OdDbEntity::castChecked(object.get());
  if (wantedType == 0) {
    if (path.type() != 0)
      return eWrongSubentityType;
  } else {
    // Members are numbered from 1, so index 0 names none. A path to the whole body is not tested
    // for its index.
    if (path.index() == 0)
      return eInvalidIndex;
    if (OdInt32(path.type()) != wantedType)
      return eWrongSubentityType;
  }
  try {
    OdBrBrep bound;
    if (!brep(bound))
      return eInvalidInput;
    OdDbSubentityPath copy = path;
    return entity.setSubentPath(bound, copy) == eOk ? eOk : eInvalidInput;
  } catch (...) {
    return eInvalidInput;
  }
}

bool OdModelerGeometryNRImpl::getTransformation(OdGeMatrix3d& transform) {
  try {
    OdBrBrep bound;
    brep(bound);
    return bound.getTransformation(transform);
  } catch (...) {
    return false;
  }
}

void OdModelerGeometryNRImpl::transformBy(const OdGeMatrix3d& transform) {
  if (!m_pFile)
    return;
  try {
    // The transform is kept on the body. getPlane, createSubentityEntity and explode read it back
    // through getTransformation and apply it to what they hand out.
    if (ACIS::Body* body = m_pFile->firstBody())
      body->setTransform(transform);
  } catch (...) {
  }
}

namespace {

template <class Build>
void rebuildFile(OdModelerGeometryNRImpl& geometry, Build build) {
  // The geometry owns the new file before build fills it, which is why build works through a raw
  // pointer. The create methods return no status, so an exception ends here.
  geometry.clearCache();
  geometry.setFile(nullptr);
  try {
    auto file = std::make_unique<ACIS::File>();
    ACIS::File* raw = file.get();
    geometry.setFile(file.release());
    build(*raw);
  } catch (...) {
  }
}

} // namespace

void OdModelerGeometryNRImpl::createBox(double xLength, double yLength, double zLength) {
  rebuildFile(*this, [&](ACIS::File& file) { file.createBox(xLength, yLength, zLength); });
}

void OdModelerGeometryNRImpl::createFrustum(double height, double xRadius, double yRadius,
                                            double topXRadius) {
  rebuildFile(*this,
              [&](ACIS::File& file) { file.createFrustum(height, xRadius, yRadius, topXRadius); });
}

void OdModelerGeometryNRImpl::createSphere(double radius) {
  rebuildFile(*this, [&](ACIS::File& file) { file.createSphere(radius); });
}

void OdModelerGeometryNRImpl::createTorus(double majorRadius, double minorRadius) {
  rebuildFile(*this, [&](ACIS::File& file) { file.createTorus(majorRadius, minorRadius); });
}

void OdModelerGeometryNRImpl::createWedge(double xLength, double yLength, double zLength) {
  rebuildFile(*this, [&](ACIS::File& file) { file.createWedge(xLength, yLength, zLength); });
}

bool OdModelerGeometryNRImpl::hasTrueColorAttributes() {
  try {
    for (OdInt32 kind : {kFaceKind, kEdgeKind}) {
      // The walk needs no count: the first number without a member ends the list of that kind.
      for (OdInt32 number = 1;; ++number) {
        OdIBrEntity* entity = listed(m_pFile.get(), kind, number);
        if (!entity)
          break;
        OdUInt32 word = 0;
        bool found = false;
        if (auto* face = dynamic_cast<ACIS::Face*>(entity))
          found = face->getTrueColor(word);
        else if (auto* edge = dynamic_cast<ACIS::Edge*>(entity))
          found = edge->getTrueColor(word);
        // The top byte has to match as well: 0xC2FF0000 counts, while a word with another top byte
        // does not.
        if (found && (word >> 24) == kTrueColorMethod)
          return true;
      }
    }
  } catch (...) {
  }
  return false;
}

OdResult OdModelerGeometryNRImpl::getPlane(OdGePlane& plane) {
  // Reset at once, so that a call that fails leaves a default plane and not the caller's old one.
  plane = OdGePlane();
  try {
    OdBrBrep bound;
    if (!brep(bound) || bound.isNull())
      return eDegenerateGeometry;
    OdBrBrepFaceTraverser faces;
    if (faces.setBrep(bound) != eOk || faces.done())
      return eDegenerateGeometry;
    const OdBrFace face = faces.getFace();
    OdInt32 kind = 0;
    if (face.getSurfaceType(kind) != eOk || kind != kPlane)
      return eDegenerateGeometry;
    const std::unique_ptr<OdGeSurface> surface(face.getSurface());
    // The throw goes no farther than the catch at the end of this method, so the caller receives
    // eGeneralModelingFailure.
    if (!surface || surface->type() != kExternalBoundedSurface)
      throw OdError(eWrongObjectType);
    OdGeSurface* baseRaw = nullptr;
    static_cast<const OdGeExternalBoundedSurface&>(*surface).getBaseSurface(baseRaw);
    const std::unique_ptr<OdGeSurface> base(baseRaw);
    if (!base || base->type() != kPlane)
      return eDegenerateGeometry;
    OdGePlane result = static_cast<const OdGePlane&>(*base);
    // Re-based at a vertex of the first edge of the first loop.
    OdBrFaceLoopTraverser loops;
    if (loops.setFace(face) == eOk && !loops.done()) {
      OdBrLoopEdgeTraverser edges;
      if (edges.setLoop(loops.getLoop()) == eOk && !edges.done()) {
        const OdBrEdge edge = edges.getEdge();
        OdBrVertex vertex;
        // An edge that runs with the loop starts at vertex 1 and one that runs against it at
        // vertex 2, so the point is the one where the loop enters the edge. Without a loop, edge
        // or vertex the plane keeps the origin of its surface.
        if (edges.getEdgeOrientToLoop() ? edge.getVertex1(vertex) : edge.getVertex2(vertex))
          result.set(vertex.getPoint(), result.normal());
      }
    }
    // The re-basing above sets the surface's normal again, so the reversal for a face turned
    // against its surface has to follow it. The body's transform comes last and carries both point
    // and normal.
    if (!face.getOrientToSurface())
      result.reverseNormal();
    OdGeMatrix3d transform;
    if (bound.getTransformation(transform))
      result.transformBy(transform);
    plane = result;
    return eOk;
  } catch (...) {
    plane = OdGePlane();
    return eGeneralModelingFailure;
  }
}

bool OdModelerGeometryNRImpl::setMmPerUnit(double mmPerUnit) {
  // Accepts positive values and exactly -1.0. The condition is written as a negation so that a
  // NaN, which fails both comparisons, is refused too.
  if (!m_pFile || !(mmPerUnit > 0.0 || mmPerUnit == -1.0))
    return false;
  m_pFile->setUnits(mmPerUnit);
  return true;
}

bool OdModelerGeometryNRImpl::getMmPerUnit(double& mmPerUnit) {
  if (!m_pFile)
    return false;
  mmPerUnit = m_pFile->units();
  return true;
}

OdUInt32 OdModelerGeometryNRImpl::bodyKind() {
  try {
    return m_pFile ? OdUInt32(m_pFile->bodyKind()) : 0;
  } catch (...) {
    return 0;
  }
}

OdResult OdModelerGeometryNRImpl::getPerimeter(double& perimeter) {
  perimeter = 0.0;
  try {
    OdBrBrep bound;
    if (!m_pFile || !brep(bound))
      return eOk;
    OdBrBrepEdgeTraverser edges;
    if (edges.setBrep(bound) != eOk)
      return eOk;
    // The sum runs over all edges of the body, inner boundaries included: a square of side 10 with
    // a square hole of side 2 gives 40 + 8 = 48. Edges without a curve or with an unbounded one
    // add nothing.
    for (; !edges.done(); edges.next()) {
      const std::unique_ptr<OdGeCurve3d> curve(edges.getEdge().getCurve());
      if (!curve)
        continue;
      OdGeInterval interval;
      curve->getInterval(interval);
      if (interval.isBounded())
        perimeter += curve->length(interval.lowerBound(), interval.upperBound(), OdGeTol(1e-10));
    }
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::clearBody() {
  clearCache();
  setFile(nullptr);
  return eOk;
}

OdResult OdModelerGeometryNRImpl::createSubentityEntity(const OdDbSubentityId& subentity,
                                                        OdDbEntityPtr& entity) {
  if (!m_pFile)
    return eInvalidInput;
  try {
    OdDbEntityPtr made;
    const OdInt32 type = subentity.m_type;
    if (type == kFaceKind) {
      std::unique_ptr<ACIS::File> part;
      if (!m_pFile->extractFaceByIndex(subentity.m_index, part) || !part)
        return eInvalidInput;
      // A single face takes the same way as the parts of explode, with the same test for spheres
      // and tori, so both give the same kind of entity for it.
      made = entityOfPartOrNull(*part, sheetsExplodeIntoBodies(*this, *m_pFile));
    } else if (type == kEdgeKind || type == kVertexKind) {
      OdBrBrep bound;
      brep(bound);
      if (type == kEdgeKind) {
        OdBrEdge edge;
        if (edge.setSubentIds(bound, OdBrIdPath(), type, subentity.m_index) != eOk)
          return eInvalidIndex;
        const std::unique_ptr<OdGeCurve3d> curve(edge.getCurve());
        made = entityOfCurveOrNull(curve.get());
      } else {
        OdBrVertex vertex;
        if (vertex.setSubentIds(bound, OdBrIdPath(), type, subentity.m_index) != eOk)
          return eInvalidIndex;
        OdDbPointPtr point = OdDbPoint::createObject();
        point->setPosition(vertex.getPoint());
        made = point;
      }
    }
    // Null stands for a failed conversion and also for a subentity type that none of the branches
    // handles. The caller's entity is written only once everything has worked.
    if (made.isNull())
      return eInvalidInput;
    OdGeMatrix3d transform;
    if (getTransformation(transform) && !isIdentity(transform))
      made->transformBy(transform);
    entity = made;
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::getSubentPathsAtGsMarker(OdDb::SubentType type, OdGsMarker marker,
                                                           const OdGePoint3d&, const OdGeMatrix3d&,
                                                           OdDbSubentityPathArray& paths,
                                                           const OdDbObjectIdArray* entityPath) {
  const OdInt32 wanted = type;
  if (wanted < kFaceKind || wanted > kVertexKind)
    return eWrongSubentityType;
  // A marker is type + 4 * number: face 1 is 5, edge 1 is 6, vertex 1 is 7 and face 2 is 9. The
  // lowest is therefore 5, and multiples of 4 belong to no type.
  if (marker < 5 || marker % 4 == 0 || !entityPath || entityPath->isEmpty())
    return eInvalidInput;
  // Here a face is wanted but the marker is that of an edge: 10 is edge (10 - 2) / 4 = 2. The
  // answer is one path for each loop that the edge lies in, so an edge between two faces gives
  // both.
  if (wanted == kFaceKind && marker >= 6 && (marker - 6) % 4 == 0) {
    try {
      OdBrBrep bound;
      brep(bound);
      OdBrEdge edge;
      if (edge.setSubentIds(bound, OdBrIdPath(), kEdgeKind, OdInt32((marker - 2) / 4)) != eOk)
        return eInvalidIndex;
      OdBrEdgeLoopTraverser loops;
      if (loops.setEdge(edge) != eOk)
        return eOk;
      for (; !loops.done(); loops.next()) {
        const OdBrLoop loop = loops.getLoop();
        if (loop.isNull())
          return eWrongSubentityType;
        const OdBrFace face = loop.getFace();
        OdBrBrepFaceTraverser faces;
        // The loop gives the face itself but not its number, so the number is found by counting
        // through the body's faces from 1 until one is equal.
        OdInt32 position = 0;
        if (faces.setBrep(bound) == eOk)
          for (OdInt32 k = 1; !faces.done(); faces.next(), ++k)
            if (faces.getFace().isEqualTo(face)) {
              position = k;
              break;
            }
        paths.append(OdDbSubentityPath(*entityPath, OdDb::kFaceSubentType, position));
      }
      return eOk;
    } catch (...) {
      return eGeneralModelingFailure;
    }
  }
  // The marker formula turned round: marker 9 with a face wanted gives (9 - 1) / 4 = 2.
  paths.append(OdDbSubentityPath(*entityPath, type, OdInt32((marker - wanted) / 4)));
  return eOk;
}

OdResult OdModelerGeometryNRImpl::getGsMarkersAtSubentPath(const OdDbSubentityPath& path,
                                                           OdGsMarkerArray& markers) {
  const OdInt32 type = path.type();
  if (type != kFaceKind && type != kEdgeKind)
    return eWrongSubentityType;
  if (!listed(m_pFile.get(), type, path.index()))
    return eInvalidIndex;
  try {
    OdGsMarkerArray found;
    // The reverse of getSubentPathsAtGsMarker: edge 5 gives 2 + 4 * 5 = 22. A face puts its own
    // marker first and those of its edges after it.
    found.append(OdGsMarker(type) + 4 * OdGsMarker(path.index()));
    if (type == kFaceKind) {
      OdBrBrep bound;
      brep(bound);
      OdBrFace face;
      if (face.setSubentIds(bound, OdBrIdPath(), type, path.index()) != eOk)
        return eInvalidIndex;
      OdBrFaceLoopTraverser loops;
      if (loops.setFace(face) == eOk) {
        for (; !loops.done(); loops.next()) {
          const OdBrLoop loop = loops.getLoop();
          if (loop.isNull())
            return eWrongSubentityType;
          OdBrLoopEdgeTraverser edges;
          if (edges.setLoop(loop) != eOk)
            continue;
          for (; !edges.done(); edges.next()) {
            const OdInt32 number = listNumberOf(edges.getEdge());
            if (number < 1)
              return eInvalidObjectId;
            // Repeats are not removed, so an edge that the loops of the face pass twice is listed
            // twice.
            found.append(4 * OdGsMarker(number) + kEdgeKind);
          }
        }
      }
    }
    // Assigned at the very end, so an error on the way leaves the caller's array as it was.
    markers = found;
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

bool OdModelerGeometryNRImpl::getEdgeCurves(OdGeCurve3dSharedPtrArray& curves) {
  if (!m_pFile)
    return true;
  try {
    OdBrBrep bound;
    if (!brep(bound))
      return false;
    OdBrBrepEdgeTraverser edges;
    if (edges.setBrep(bound) != eOk)
      return true;
    // Curves are added behind those already in the array, and each one belongs to its shared
    // pointer. An edge without a curve is passed over, so positions in the array need not match
    // edge numbers.
    for (; !edges.done(); edges.next())
      if (OdGeCurve3d* curve = edges.getEdge().getCurve())
        curves.append(OdSharedPtr<OdGeCurve3d>(curve));
    return true;
  } catch (...) {
    return false;
  }
}

OdResult OdModelerGeometryNRImpl::getSubentColor(const OdDbSubentityId& subentity,
                                                 OdCmColor& color) {
  const OdInt32 type = subentity.m_type;
  OdIBrEntity* entity = listed(m_pFile.get(), type, subentity.m_index);
  if (!entity)
    return eInvalidInput;
  if (type != kFaceKind && type != kEdgeKind)
    return eInvalidInput;
  try {
    OdUInt32 word = 0;
    OdUInt16 index = 0;
    bool hasTrue = false;
    bool hasIndex = false;
    if (auto* face = dynamic_cast<ACIS::Face*>(entity)) {
      hasTrue = face->getTrueColor(word);
      hasIndex = face->getColorIndex(index);
    } else if (auto* edge = dynamic_cast<ACIS::Edge*>(entity)) {
      hasTrue = edge->getTrueColor(word);
      hasIndex = edge->getColorIndex(index);
    }
    // A true colour wins over an index. Indexes up to 256 are taken, so by block (0) and by layer
    // (256) come back as such. With neither, the result is eNotApplicable and the caller's colour
    // stays untouched.
    if (hasTrue) {
      color.setColor(word);
      return eOk;
    }
    if (hasIndex && index <= 256) {
      color.setColorIndex(index);
      return eOk;
    }
    return eNotApplicable;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::getSubentMaterial(const OdDbSubentityId& subentity,
                                                    OdUInt64& materialHandle) {
  if (!m_pFile)
    return eInvalidInput;
  try {
    // An edge or a vertex fails the cast and gives eDeletedEntry, the same answer as a face that
    // has no material.
    auto* face =
        dynamic_cast<ACIS::Face*>(listed(m_pFile.get(), subentity.m_type, subentity.m_index));
    if (!face || !face->getMaterial(materialHandle))
      return eDeletedEntry;
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::getSubentMaterialMapper(const OdDbSubentityId& subentity,
                                                          OdGeMatrix3d& transform,
                                                          OdUInt8& projection, OdUInt8& tiling,
                                                          OdUInt8& autoTransform) {
  if (!m_pFile)
    return eInvalidInput;
  try {
    auto* face =
        dynamic_cast<ACIS::Face*>(listed(m_pFile.get(), subentity.m_type, subentity.m_index));
    if (!face || !face->getMaterialMapper(transform, projection, tiling, autoTransform))
      return eDeletedEntry;
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::setFacesDoubleSided(OdModelerWord flag) {
  if (!m_pFile)
    return eGeneralModelingFailure;
  try {
    clearCache();
    m_pFile->setAllFacesDoubleSided(flag != 0);
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

// NURB surface queries: the first face answers; most of them only when it is the only face.

OdResult OdModelerGeometryNRImpl::getNurbSurfaceData(int& degreeInU, int& degreeInV, bool& rational,
                                                     int& controlPointsInU, int& controlPointsInV,
                                                     OdGePoint3dArray& controlPoints,
                                                     OdGeDoubleArray&, OdGeKnotVector& knotsInU,
                                                     OdGeKnotVector& knotsInV) {
  try {
    const ACIS::Face* face = onlyFace(m_pFile.get());
    if (!face)
      return eInvalidInput;
    OdInt32 degreeU = 0;
    OdInt32 degreeV = 0;
    OdInt32 countU = 0;
    OdInt32 countV = 0;
    OdGeDoubleArray dropped;
    const OdResult status = face->getNurbSurfaceData(degreeU, degreeV, rational, countU, countV,
                                                     controlPoints, dropped, knotsInU, knotsInV);
    // The numbers are copied whatever the status is, so a caller has to check the status before
    // using them.
    degreeInU = degreeU;
    degreeInV = degreeV;
    controlPointsInU = countU;
    controlPointsInV = countV;
    return status;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

namespace {

// The face's property of the index; 5 without the face.
OdResult propertyOf(const ACIS::Face* face, OdInt32 index, int& value) {
  if (!face)
    return eInvalidInput;
  try {
    // The queries built on this differ in the property number and in the face they ask: onlyFace
    // refuses a body with several faces, firstFace does not. Without a face, or after an
    // exception, value keeps what the caller had in it.
    OdInt32 answer = 0;
    const OdResult status = face->getNurbSurfaceProperty(index, answer);
    value = answer;
    return status;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult flagOf(const ACIS::Face* face, OdInt32 index, bool& value) {
  // The answer starts at 0, so without a face the flag becomes false, whereas propertyOf leaves
  // its output alone.
  int answer = 0;
  const OdResult status = propertyOf(face, index, answer);
  value = answer != 0;
  return status;
}

OdResult knotsOf(const ACIS::Face* face, OdGeKnotVector& knots, bool inU) {
  if (!face)
    return eInvalidInput;
  try {
    return face->getNurbSurfaceKnots(knots, inU);
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult periodOf(const ACIS::Face* face, bool inU, bool* periodic, double* period) {
  if (!face)
    return eInvalidInput;
  try {
    // Both outputs are optional because each caller wants one of them. A surface that is not
    // periodic reports the period 0.0, whatever length the face gave.
    bool flag = false;
    double length = 0.0;
    const OdResult status = face->getNurbSurfacePeriod(flag, length, inU);
    if (periodic)
      *periodic = flag;
    if (period)
      *period = flag ? length : 0.0;
    return status;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

} // namespace

OdResult OdModelerGeometryNRImpl::nurbSurfaceQueryA(int& count) {
  return propertyOf(onlyFace(m_pFile.get()), 0, count);
}
OdResult OdModelerGeometryNRImpl::nurbSurfaceQueryB(int& count) {
  return propertyOf(onlyFace(m_pFile.get()), 1, count);
}
OdResult OdModelerGeometryNRImpl::nurbSurfaceQueryC(int& count) {
  return propertyOf(onlyFace(m_pFile.get()), 2, count);
}
OdResult OdModelerGeometryNRImpl::nurbSurfaceQueryD(int& count) {
  return propertyOf(onlyFace(m_pFile.get()), 3, count);
}
OdResult OdModelerGeometryNRImpl::getUKnots(OdGeKnotVector& knots) {
  return knotsOf(firstFace(m_pFile.get()), knots, true);
}
OdResult OdModelerGeometryNRImpl::getVKnots(OdGeKnotVector& knots) {
  return knotsOf(firstFace(m_pFile.get()), knots, false);
}
OdResult OdModelerGeometryNRImpl::nurbSurfaceQueryE(int& degree) {
  return propertyOf(onlyFace(m_pFile.get()), 4, degree);
}
OdResult OdModelerGeometryNRImpl::nurbSurfaceQueryF(int& degree) {
  return propertyOf(onlyFace(m_pFile.get()), 5, degree);
}
OdResult OdModelerGeometryNRImpl::nurbSurfaceQueryG(bool& closed) {
  return flagOf(firstFace(m_pFile.get()), 6, closed);
}
OdResult OdModelerGeometryNRImpl::nurbSurfaceQueryH(bool& closed) {
  return flagOf(firstFace(m_pFile.get()), 7, closed);
}
OdResult OdModelerGeometryNRImpl::isPeriodicInU(bool& periodic) {
  return periodOf(onlyFace(m_pFile.get()), true, &periodic, nullptr);
}
OdResult OdModelerGeometryNRImpl::isPeriodicInV(bool& periodic) {
  return periodOf(onlyFace(m_pFile.get()), false, &periodic, nullptr);
}
OdResult OdModelerGeometryNRImpl::getPeriodInU(double& period) {
  return periodOf(onlyFace(m_pFile.get()), true, nullptr, &period);
}
OdResult OdModelerGeometryNRImpl::getPeriodInV(double& period) {
  return periodOf(onlyFace(m_pFile.get()), false, nullptr, &period);
}
OdResult OdModelerGeometryNRImpl::nurbSurfaceQueryI(bool& closed) {
  return flagOf(firstFace(m_pFile.get()), 6, closed);
}

OdResult OdModelerGeometryNRImpl::getControlPoints(int& countInU, int& countInV,
                                                   OdGePoint3dArray& points) {
  const ACIS::Face* face = onlyFace(m_pFile.get());
  if (!face)
    return eInvalidInput;
  try {
    OdInt32 countU = 0;
    OdInt32 countV = 0;
    OdGeDoubleArray dropped;
    const OdResult status = face->getNurbSurfacePoles(countU, countV, points, dropped);
    countInU = countU;
    countInV = countV;
    return status;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::getControlPointAt(int indexInU, int indexInV, OdGePoint3d& point,
                                                    double& weight, bool& flag) {
  const ACIS::Face* face = onlyFace(m_pFile.get());
  if (!face)
    return eInvalidInput;
  OdInt32 countU = 0;
  OdInt32 countV = 0;
  OdGePoint3dArray points;
  OdGeDoubleArray weights;
  OdResult status = eOk;
  try {
    status = face->getNurbSurfacePoles(countU, countV, points, weights);
  } catch (...) {
    return eGeneralModelingFailure;
  }
  // A face that cannot supply its points gives a status, but a bad index throws, so callers have
  // both to deal with.
  if (status != eOk)
    return status;
  // Points run with v fastest: (i, j) is number i x countV + j.
  if (indexInU < 0 || indexInV < 0 || indexInV >= countV)
    throw OdError(eInvalidIndex);
  // With countV 4, (2, 1) is number 9. The test on v above is needed because (0, 4) would
  // otherwise read the point of (1, 0). An index too large in u runs past the last point and is
  // caught by the length. The product is taken in 64 bits so that large indexes do not overflow.
  const OdInt64 number = OdInt64(indexInU) * countV + indexInV;
  if (number >= OdInt64(points.length()))
    throw OdError(eInvalidIndex);
  point = points[OdUInt32(number)];
  // A point for which the face supplied no weight reports 0.0.
  weight = number < OdInt64(weights.length()) ? weights[OdUInt32(number)] : 0.0;
  return nurbSurfaceQueryI(flag);
}

bool OdModelerGeometryNRImpl::explode(OdDbEntityPtrArray& entities) {
  if (!m_pFile)
    return false;
  // Remembers where the new entities begin, so that the transform at the end leaves the caller's
  // earlier entries alone.
  const OdUInt32 first = entities.length();
  try {
    std::vector<std::unique_ptr<ACIS::File>> parts;
    std::vector<std::unique_ptr<OdGeCurve3d>> curves;
    std::vector<OdGePoint3d> points;
    m_pFile->explodeToCurvesAndFaces(parts, curves, points);
    entities.setCapacity(OdUInt32(first + parts.size() + curves.size() + points.size()));
    // A sheet whose first face lies on a sphere or torus explodes into bodies; other sheets into
    // surfaces.
    const bool sheetsAreBodies = sheetsExplodeIntoBodies(*this, *m_pFile);
    for (auto& part : parts) {
      OdDbEntityPtr entity = entityOfPartOrNull(*part, sheetsAreBodies);
      // The part is no longer needed once its entity exists; freeing it here keeps a body with
      // many faces from being held twice until the end.
      part.reset();
      if (!entity.isNull())
        entities.append(entity);
    }
    for (const auto& curve : curves) {
      OdDbEntityPtr entity = entityOfCurveOrNull(curve.get());
      if (!entity.isNull())
        entities.append(entity);
    }
    for (const OdGePoint3d& position : points) {
      OdDbPointPtr point = OdDbPoint::createObject();
      point->setPosition(position);
      entities.append(OdDbEntity::cast(point.get()));
    }
    OdGeMatrix3d transform;
    // Faces, curves and points are gathered without the body's transform, so one pass at the end
    // places all the new entities.
    if (getTransformation(transform) && !isIdentity(transform))
      for (OdUInt32 i = first; i < entities.length(); ++i)
        entities[i]->transformBy(transform);
    return true;
  } catch (...) {
    return false;
  }
}

void OdModelerGeometryNRImpl::clearColorAttributes() {
  clearCache();
  try {
    if (m_pFile)
      m_pFile->removeColors();
  } catch (...) {
  }
}

void OdModelerGeometryNRImpl::clearMaterialAttributes() {
  clearCache();
  try {
    if (m_pFile)
      m_pFile->removeMaterials();
  } catch (...) {
  }
}

void OdModelerGeometryNRImpl::clearMaterialMapperAttributes() {
  clearCache();
  try {
    if (m_pFile)
      m_pFile->removeMaterialMappers();
  } catch (...) {
  }
}

OdResult OdModelerGeometryNRImpl::setBodyColor(const OdCmColor& color) {
  if (!m_pFile)
    return eInvalidInput;
  try {
    OdUInt32 trueColor = 0;
    OdUInt16 index = 0;
    OdUInt32 kinds = 0;
    if (colourWords(color, trueColor, index, kinds))
      m_pFile->setColorAll(trueColor, index, kinds, true);
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::setBodyMaterial(OdDbObjectId materialId) {
  if (!m_pFile)
    return eInvalidInput;
  try {
    // A null id changes nothing and still gives eOk. The file stores the material by its handle,
    // which is also what getSubentMaterial hands back.
    if (!materialId.isNull())
      m_pFile->setMaterialAll(OdUInt64(materialId.getHandle()), true);
    return eOk;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::setBodyMaterialMapper(const OdGeMatrix3d& transform,
                                                        const OdUInt8* projection,
                                                        const OdUInt8* tiling,
                                                        const OdUInt8* autoTransform) {
  if (!m_pFile)
    return eInvalidInput;
  try {
    // The three settings are optional; a null pointer is passed on as 0.
    m_pFile->setMapperAll(projection ? *projection : 0, tiling ? *tiling : 0,
                          autoTransform ? *autoTransform : 0, transform, true);
  } catch (...) {
  }
  return eOk;
}

OdResult OdModelerGeometryNRImpl::setSubentColor(const OdDbSubentityId& subentity,
                                                 const OdCmColor& color) {
  const OdInt32 type = subentity.m_type;
  OdIBrEntity* target = listed(m_pFile.get(), type, subentity.m_index);
  if (!target)
    return eInvalidInput;
  try {
    // Both colour kinds, from the packed value and the index.
    const OdUInt32 kinds = ACIS::ColoredEntity::kColorIndex | ACIS::ColoredEntity::kTrueColor;
    const OdUInt32 word = color.color();
    const OdUInt16 index = color.colorIndex();
    if (type == kEdgeKind) {
      m_pFile->setEntityColor(dynamic_cast<ACIS::ENTITY*>(target), word, index, kinds, false);
      return eOk;
    }
    if (type != kFaceKind)
      return eInvalidInput;
    clearCache();
    auto* face = dynamic_cast<ACIS::Face*>(target);
    if (!face)
      return eInvalidInput;
    face->setColor(word, index, false, false, kinds);
    // Every edge of every loop of the face takes the colour too; the walks are bounded by the
    // size of the table, so a damaged chain cannot hold them.
    const OdInt32 limit = m_pFile->entityCount();
    bool anyLoop = false;
    OdInt32 loops = 0;
    // A chain can end in null or lead back to its first member, and both stop the walk; the
    // coedges of a loop are followed by the same rule.
    for (ACIS::Loop* loop = face->loop(); loop && loops < limit; ++loops) {
      anyLoop = true;
      ACIS::Coedge* first = loop->coedge();
      OdInt32 steps = 0;
      for (ACIS::Coedge* coedge = first; coedge && steps < limit; ++steps) {
        if (ACIS::Edge* edge = coedge->edge())
          edge->setColor(word, index, false, false, kinds);
        coedge = coedge->next();
        if (coedge == first)
          break;
      }
      loop = loop->next();
      if (loop == face->loop())
        break;
    }
    m_pFile->compactTable();
    // A face without loops has taken the colour itself, but with no boundary to colour the answer
    // is eInvalidInput.
    return anyLoop ? eOk : eInvalidInput;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::setSubentMaterial(const OdDbSubentityId& subentity,
                                                    OdDbObjectId materialId) {
  // The arguments are checked before clearCache, so a refused call does not cost the geometry its
  // drawing data.
  if (!m_pFile || subentity.m_type != kFaceKind || subentity.m_index < 1)
    return eInvalidInput;
  clearCache();
  try {
    return m_pFile->setFaceMaterial(subentity.m_index, OdUInt64(materialId.getHandle()))
               ? eOk
               : eDeletedEntry;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

OdResult OdModelerGeometryNRImpl::setSubentMaterialMapper(const OdDbSubentityId& subentity,
                                                          const OdGeMatrix3d& transform,
                                                          const OdUInt8* projection,
                                                          const OdUInt8* tiling,
                                                          const OdUInt8* autoTransform) {
  if (!m_pFile || subentity.m_type != kFaceKind || subentity.m_index < 1)
    return eInvalidInput;
  clearCache();
  try {
    return m_pFile->setFaceMapper(subentity.m_index, projection ? *projection : 0,
                                  tiling ? *tiling : 0, autoTransform ? *autoTransform : 0,
                                  transform)
               ? eOk
               : eDeletedEntry;
  } catch (...) {
    return eGeneralModelingFailure;
  }
}

// ---------------------------------------------------------------------------------------------
// OdModelerGeometryImpl

OdModelerGeometryImpl::OdModelerGeometryImpl() : m_pRenderer(new OdBrepRendererImpl) {
  m_pRenderer->setRenderParams(&ModelerModule::tessellationParams());
  // The reference keeps the module loaded while this geometry lives. Without a registered class
  // there is no module to hold, and the destructor tests the same pointer.
  if (OdRxClass* own = classDescriptor())
    m_pModule = own->owningModule();
  if (m_pModule)
    m_pModule->addReference();
}

OdModelerGeometryImpl::~OdModelerGeometryImpl() {
  // The renderer goes first because it was given the address of m_brep, and the brep goes before
  // the file it is bound to. setFile may call clearCache here, which finds no renderer and passes
  // over it. The module reference is released after all three are gone.
  m_pRenderer.reset();
  m_brep = OdBrBrep();
  setFile(nullptr);
  if (m_pModule)
    m_pModule->releaseReference();
}

bool OdModelerGeometryImpl::normalToleranceOfResolution(double resolution, double& degrees) {
  // Written as a negated range so that a NaN is refused along with values outside 0.01 to 10.
  if (!(resolution >= 0.01 && resolution <= 10.0))
    return false;
  // The scale is logarithmic: 0.01 gives about 30 degrees, 1 gives 12.342 and 10 gives about
  // 3.513. A tenfold resolution takes 8.8289 degrees off.
  degrees = 12.342 - 8.8289 * std::log10(resolution);
  return true;
}

bool OdModelerGeometryImpl::setFacetResolution(double resolution) {
  wrRenderParams& params = ModelerModule::tessellationParams();
  if (!m_pRenderer || !params.flagParamA)
    return false;
  double degrees = 0.0;
  if (!normalToleranceOfResolution(resolution, degrees))
    return false;
  // The value lands in the block shared by the whole process, while only this geometry's cache is
  // dropped. A difference of 1e-10 or less counts as no change, so setting the same resolution
  // again keeps the tessellation.
  if (std::fabs(degrees - params.realParamB) > 1e-10) {
    params.realParamB = degrees;
    clearCache();
  }
  return true;
}

bool OdModelerGeometryImpl::prepareRenderer() {
  if (!m_pRenderer) {
    m_brep = OdBrBrep();
    return false;
  }
  // Binding happens once and lasts until clearCache resets m_brep. An empty geometry leaves the
  // brep null, so the next call tries again, and the result is still true because the renderer
  // exists. The renderer receives the member's address, so m_brep has to stay in place while it is
  // attached.
  if (m_brep.isNull() && brep(m_brep) && !m_brep.isNull()) {
    OdDbSubentityPath empty;
    m_brep.setSubentPath(m_brep, empty);
    m_pRenderer->attachBrep(&m_brep);
  }
  return true;
}

bool OdModelerGeometryImpl::worldDraw(OdGiCommonDraw* draw, OdUInt32 geometryFlags,
                                      const OdUInt32* isolineCounts) {
  if (!m_pRenderer)
    return true;
  try {
    prepareRenderer();
    m_pRenderer->enableCache();
    if (isolineCounts) {
      // The renderer takes the two counts in the opposite order: {4, 8} from the caller goes on as
      // {8, 4}.
      const OdInt32 counts[2] = {OdInt32(isolineCounts[1]), OdInt32(isolineCounts[0])};
      return m_pRenderer->drawBrep(draw, geometryFlags, counts);
    }
    return m_pRenderer->drawBrep(draw, geometryFlags, nullptr);
  } catch (...) {
    return false;
  }
}

OdString OdModelerGeometryImpl::lastDrawLoss() const {
  return m_pRenderer ? m_pRenderer->damageReport() : OdString();
}

bool OdModelerGeometryImpl::drawSilhouettes(OdGiViewportDraw* draw) {
  try {
    // Unlike worldDraw, which reports true when there is no renderer, this gives false.
    if (!prepareRenderer())
      return false;
    m_pRenderer->enableCache();
    return m_pRenderer->drawViewSilhouettes(draw);
  } catch (...) {
    return false;
  }
}

void OdModelerGeometryImpl::transformBy(const OdGeMatrix3d& transform) {
  OdModelerGeometryNRImpl::transformBy(transform);
  if (!file())
    return;
  try {
    // The cached drawing is moved along with the body instead of being dropped, so a move does not
    // call for a new tessellation.
    if (m_pRenderer)
      m_pRenderer->transformCache(transform);
  } catch (...) {
  }
}

void OdModelerGeometryImpl::clearCache() {
  // The renderer has to let go of the brep as well, or it would go on with one that is now empty;
  // the next prepareRenderer attaches it again. The base call comes last and, when the cache is
  // on, frees it through the overrides below and switches it back on.
  m_brep = OdBrBrep();
  if (m_pRenderer)
    m_pRenderer->attachBrep(nullptr);
  OdModelerGeometryNRImpl::clearCache();
}

void OdModelerGeometryImpl::enableRenderCache() {
  if (m_pRenderer)
    m_pRenderer->enableCache();
}

void OdModelerGeometryImpl::disableRenderCache(bool free) {
  if (m_pRenderer)
    m_pRenderer->disableCache(free);
}

bool OdModelerGeometryImpl::isRenderCacheEnabled() const {
  return m_pRenderer && m_pRenderer->isCacheEnabled();
}
