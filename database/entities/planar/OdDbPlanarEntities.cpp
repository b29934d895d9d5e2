#include "database/entities/planar/OdDbPlanarEntities.h"

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"
#include "geometry/curves/OdGeCurve2d.h"
#include "runtime/objects/OdError.h"

OD_DB_DEFINE_CONCRETE_CLASS(OdDbPoint, OdDbEntity, OdDbPointImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbFace, OdDbEntity, OdDbFaceImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbSolid, OdDbEntity, OdDbSolidImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbTrace, OdDbEntity, OdDbTraceImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbShape, OdDbEntity, OdDbShapeImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbFcf, OdDbEntity, OdDbFcfImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbMline, OdDbEntity, OdDbMlineImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbHatch, OdDbEntity, OdDbHatchImpl)

bool OdDbHatch::rebuildFromR14Data(const OdResBuf* /*xdata*/, const OdDbEntity* /*reference*/) {
  return false;
}

OdGeVector3d OdDbHatch::normal() const {
  requireOpenForRead();
  return static_cast<const OdDbHatchImpl*>(m_pImpl)->m_normal;
}

void OdDbHatch::setNormal(const OdGeVector3d& normal) {
  requireOpenForWrite();
  static_cast<OdDbHatchImpl*>(m_pImpl)->m_normal =
      normal.isZeroLength() ? OdGeVector3d::kZAxis : normal.normal();
}

OdString OdDbHatch::patternName() const {
  requireOpenForRead();
  return static_cast<const OdDbHatchImpl*>(m_pImpl)->m_patternName;
}

void OdDbHatch::setPattern(OdInt32 patternType, const OdString& name) {
  requireOpenForWrite();
  auto* impl = static_cast<OdDbHatchImpl*>(m_pImpl);
  impl->m_patternType = patternType;
  impl->m_patternName = name;
}

bool OdDbHatch::isSolidFill() const {
  return patternName().compareIgnoringCase(u"SOLID") == 0;
}

OdInt32 OdDbHatch::numLoops() const {
  requireOpenForRead();
  return OdInt32(static_cast<const OdDbHatchImpl*>(m_pImpl)->m_loops.size());
}

OdInt32 OdDbHatch::loopTypeAt(OdInt32 index) const {
  requireOpenForRead();
  const auto& loops = static_cast<const OdDbHatchImpl*>(m_pImpl)->m_loops;
  if (index < 0 || std::size_t(index) >= loops.size())
    throw OdError_InvalidIndex();
  return loops[std::size_t(index)].type;
}

void OdDbHatch::getLoopAt(OdInt32 index, OdArray<OdGeCurve2d*>& edges) const {
  requireOpenForRead();
  const auto& loops = static_cast<const OdDbHatchImpl*>(m_pImpl)->m_loops;
  if (index < 0 || std::size_t(index) >= loops.size())
    throw OdError_InvalidIndex();
  edges.clear();
  for (const auto& edge : loops[std::size_t(index)].edges)
    edges.append(static_cast<OdGeCurve2d*>(edge->copy()));
}

void OdDbHatch::appendLoop(OdInt32 loopType, const OdArray<OdGeCurve2d*>& edges) {
  requireOpenForWrite();
  OdDbHatchImpl::Loop loop;
  loop.type = loopType;
  for (const OdGeCurve2d* edge : edges)
    if (edge)
      loop.edges.emplace_back(static_cast<OdGeCurve2d*>(edge->copy()));
  static_cast<OdDbHatchImpl*>(m_pImpl)->m_loops.push_back(std::move(loop));
}
