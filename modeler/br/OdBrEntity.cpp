/*
 * Implements the brep, face, loop, edge and vertex handles by forwarding to the topology object
 * each one points to. Most queries go through impOf(), which turns a missing object or one of the
 * wrong kind into an exception; a few report a status or null instead. Handles obtained from
 * another handle take over its id path. setSubentIds() binds a handle from a path, type and index,
 * and getSubentIds() gives these back.
 */
#include "modeler/br/OdBrEntity.h"

#include "modeler/br/OdBrBrep.h"
#include "modeler/br/OdBrEdge.h"
#include "modeler/br/OdBrException.h"
#include "modeler/br/OdBrFace.h"

#include "modeler/acis/brep/OdIBrEntity.h"

#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGePoint3d.h"
#include "graphics/vectorise/traits/OdCmPackedColor.h"

namespace {

// The implementation as the interface of the handle's class: 3021 when there is none, 121 when
// it is of another kind (a handle bound through a sub-entity path of another type).
template <class I>
I* impOf(const OdBrEntity& entity) {
  OdIBrEntity* imp = entity.implementation();
  if (!imp)
    odbrThrow(brErrNotInitialised);
  // The handle's class alone proves nothing about the object, since setSubentIds() can bind, say,
  // an edge to a face handle. The run-time cast catches that.
  I* typed = dynamic_cast<I*>(imp);
  if (!typed)
    odbrThrow(brErrUnrecoverable);
  return typed;
}

// A handle of class H on the topology object, sharing the path of `from`.
template <class H>
H handleOf(OdIBrEntity* imp, const OdBrEntity& from) {
  H handle;
  handle.setImplementation(imp);
  handle.setIdPath(from.idPath());
  return handle;
}

// A colour index is reported only up to 256, read as unsigned.
constexpr OdUInt16 kLastReportedIndex = 256;

} // namespace

// The topology object belongs to the model and is not deleted here.
OdBrEntity::~OdBrEntity() = default;

OdIBrEntity* OdBrEntity::checkedImp() const {
  if (!m_pImp)
    odbrThrow(brErrNotInitialised);
  return m_pImp;
}

bool OdBrEntity::isNull() const {
  return !m_pImp || m_pImp->isNull();
}

bool OdBrEntity::isEqualTo(const OdBrEntity& other) const {
  // Without both objects there is nothing to compare: two empty handles are equal, an empty and a
  // bound one are not.
  if (!m_pImp || !other.m_pImp)
    return !m_pImp && !other.m_pImp;
  return m_pImp->isEqualTo(other.m_pImp);
}

OdResult OdBrEntity::getSubentIds(OdBrIdPath& ids, OdInt32& type, OdInt32& index) const {
  if (!m_pImp || m_path.isNull() || m_path->isEmpty())
    return brErrUnrecoverable;
  // The query fills locals first, so the caller's three outputs stay untouched when it fails.
  OdInt32 kind = 0;
  OdInt32 number = 0;
  if (m_pImp->getSubentityId(kind, number) != eOk)
    return eWrongObjectType;
  ids = *m_path;
  type = kind;
  index = number;
  return eOk;
}

OdResult OdBrEntity::setSubentIds(const OdBrBrep& brep, const OdBrIdPath& ids, OdInt32 type,
                                  OdInt32 index) {
  // The new path is kept whatever follows.
  m_path = OdBrIdPathPtr(new OdBrIdPath(ids));
  if (type == 0) {
    // Type 0 stands for the whole brep, so the index is not used and the handle points to the same
    // object as the brep.
    m_pImp = brep.implementation();
    return eOk;
  }
  if (type < 1 || type > 3)
    return eWrongSubentityType;
  OdIBrFile* file = brep.file();
  if (!file) {
    // A brep without model has nothing to look the entity up in.
    m_pImp = nullptr;
    return brErrNotInitialised;
  }
  // A failed lookup also clears the handle, whereas the refusal of a type outside 1 to 3 above
  // returns before m_pImp is touched.
  m_pImp = file->entityByListIndex(type, index);
  return m_pImp ? eOk : eWrongSubentityType;
}

// OdBrBrep

OdIBrFile* OdBrBrep::file() const {
  // Null covers both an unbound handle and one bound to something other than a file, and neither
  // throws.
  return dynamic_cast<OdIBrFile*>(m_pImp);
}

bool OdBrBrep::getTransformation(OdGeMatrix3d& matrix) const {
  OdIBrFile* modelFile = impOf<OdIBrFile>(*this);
  OdIBrBrep* body = nullptr;
  // A null start asks for the first body; body stays null when the file has none.
  modelFile->nextBody(nullptr, body);
  if (!body)
    return false;
  return body->getTransformation(matrix);
}

// OdBrFace

OdResult OdBrFace::getSurfaceType(OdInt32& kind) const {
  if (!m_pImp)
    return brErrNotInitialised;
  const OdIBrFace* face = dynamic_cast<const OdIBrFace*>(m_pImp);
  if (!face)
    return brErrUnrecoverable;
  // 60 is the kind for an unknown surface. It is set beforehand so that kind has a defined value
  // even when the query fails, and a face that reports 60 itself counts as a failure too.
  OdInt32 found = 60;
  const bool known = face->getSurfaceType(found);
  kind = found;
  return known && found != 60 ? eOk : brErrUnrecoverable;
}

OdGeSurface* OdBrFace::getSurface() const {
  return impOf<OdIBrFace>(*this)->getSurface();
}

OdResult OdBrFace::getSurfaceAsNurb(OdGeNurbSurface& surface) const {
  // Only a failed conversion becomes a status; an unbound handle still throws 3021 here, unlike in
  // getSurfaceType().
  return impOf<OdIBrFace>(*this)->getSurfaceAsNurb(surface) ? eOk : brErrUnrecoverable;
}

bool OdBrFace::getOrientToSurface() const {
  return impOf<OdIBrFace>(*this)->getOrientToSurface();
}

bool OdBrFace::getColor(OdCmPackedColor& color) const {
  const OdIBrFace* face = impOf<OdIBrFace>(*this);
  OdUInt32 word = 0;
  if (face->getTrueColor(word)) {
    color.setColor(word);
    return true;
  }
  OdUInt16 index = 0;
  // The true colour has been tried by now. An index of 256 is reported, 257 is not and leaves the
  // colour as it was.
  if (face->getColorIndex(index) && index <= kLastReportedIndex) {
    color.setColorIndex(index);
    return true;
  }
  return false;
}

bool OdBrFace::getMaterial(OdUInt64& materialId) const {
  return impOf<OdIBrFace>(*this)->getMaterial(materialId);
}

bool OdBrFace::getMaterialMapper(OdGeMatrix3d& matrix, OdInt32& projection, OdInt32& tiling,
                                 OdInt32& autoTransform) const {
  // The locals keep the caller's outputs unchanged when there is no mapper. They are also needed
  // because the model delivers the settings as bytes, which are widened to 32 bits below.
  OdGeMatrix3d transform;
  OdUInt8 projectionByte = 0;
  OdUInt8 tilingByte = 0;
  OdUInt8 autoByte = 0;
  if (!impOf<OdIBrFace>(*this)->getMaterialMapper(transform, projectionByte, tilingByte, autoByte))
    return false;
  matrix = transform;
  projection = projectionByte;
  tiling = tilingByte;
  autoTransform = autoByte;
  return true;
}

// OdBrLoop

OdBrFace OdBrLoop::getFace() const {
  // A loop without a face gives a handle that has the loop's path but no object, so isNull() is
  // true for it.
  return handleOf<OdBrFace>(impOf<OdIBrLoop>(*this)->getFace(), *this);
}

// OdBrVertex

OdGePoint3d OdBrVertex::getPoint() const {
  OdGePoint3d point;
  impOf<OdIBrVertex>(*this)->getPoint(point);
  return point;
}

// OdBrEdge

OdInt32 OdBrEdge::getCurveType() const {
  return impOf<OdIBrEdge>(*this)->getCurveType();
}

OdGeCurve3d* OdBrEdge::getCurve() const {
  return impOf<OdIBrEdge>(*this)->getCurve();
}

bool OdBrEdge::getOrientToCurve() const {
  return impOf<OdIBrEdge>(*this)->getOrientToCurve();
}

bool OdBrEdge::getVertex1(OdBrVertex& vertex) const {
  // The output is replaced only once a vertex is found, and then it shares the edge's path.
  OdIBrVertex* found = impOf<OdIBrEdge>(*this)->getVertex1();
  if (!found)
    return false;
  vertex = handleOf<OdBrVertex>(found, *this);
  return true;
}

bool OdBrEdge::getVertex2(OdBrVertex& vertex) const {
  OdIBrVertex* found = impOf<OdIBrEdge>(*this)->getVertex2();
  if (!found)
    return false;
  vertex = handleOf<OdBrVertex>(found, *this);
  return true;
}

bool OdBrEdge::getColor(OdCmPackedColor& color) const {
  const OdIBrEdge* edge = impOf<OdIBrEdge>(*this);
  // The edge is first asked which colours it has itself: 1 for an index, 2 for a true colour.
  // Without this an edge with only an index would get its face's true colour, because
  // getTrueColor() falls back to the face. For example, an edge with index 7 alone skips the first
  // block and reports 7.
  const bool hasIndex = edge->hasColor(1);
  const bool hasTrue = edge->hasColor(2);
  const bool neither = !hasIndex && !hasTrue;
  // With no colour of its own the edge tries both ways, which lets the face's colour through.
  if (hasTrue || neither) {
    OdUInt32 word = 0;
    if (edge->getTrueColor(word)) {
      color.setColor(word);
      return true;
    }
  }
  // Reached also when a true colour was announced but could not be read; the index is then tried
  // only if the edge has one.
  if (hasIndex || neither) {
    OdUInt16 index = 0;
    if (edge->getColorIndex(index) && index <= kLastReportedIndex) {
      color.setColorIndex(index);
      return true;
    }
  }
  return false;
}
