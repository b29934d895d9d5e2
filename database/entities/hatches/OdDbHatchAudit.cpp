// The audit of a hatch: associativity with its boundary objects, the pattern definition and the
// loops.

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "runtime/objects/OdError.h"

namespace {

// The object of the id described for an audit line, or the id when it cannot be opened.
OdString describe(const OdDbObject* object, const OdDbObjectId& id) {
  return object ? oddbFormatObject(object) : oddbFormatObjectId(id);
}

bool hasReactor(const OdDbObject* object, const OdDbObjectId& reactor) {
  for (const OdDbObjectId& id : object->getPersistentReactors())
    if (id == reactor)
      return true;
  return false;
}

} // namespace

void OdDbHatchImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  const OdDbDatabase* db = database();
  OdDbAuditReport report(entity, auditInfo, db);
  const bool fix = report.fix();
  const OdDbObjectId self = entity->objectId();

  if (m_associative) {
    OdUInt32 idsLeft = 0;
    for (Loop& loop : m_loops) {
      for (OdUInt32 i = 0; i < loop.sourceIds.length();) {
        const OdDbObjectId id = loop.sourceIds[i];
        OdDbObjectPtr object;
        try {
          object = id.openObjectOrNull();
        } catch (const OdError&) {
        }
        OdUInt32 code = 0;
        if (object.isNull())
          code = eAssociativeEntity;
        else if (object->getRxClass() == OdDbHatch::classDescriptor())
          code = eAssociativeEntityIsHatch;
        else if (!hasReactor(object.get(), self))
          code = eAssociativeEntityMissingHatchAsReactor;
        if (code == 0) {
          ++i;
          continue;
        }
        report.error(report.text(code, describe(object.get(), id)), report.text(eInvalid),
                     report.text(eAssociativityRemoved));
        if (fix) {
          oddbOpenForRepair(entity);
          loop.sourceIds.removeAt(i);
        } else {
          ++i;
        }
      }
      idsLeft += loop.sourceIds.length();
    }
    if (idsLeft == 0) {
      report.error(report.text(eAssociativeFlagIsTrueButAssociativeEntitiesA),
                   report.text(eInvalid), report.text(eSetToFalse));
      if (fix) {
        oddbOpenForRepair(entity);
        m_associative = false;
      }
    }
  }

  if (!m_solidFill && m_patternLines.isEmpty()) {
    report.error(report.text(eNoHatchPatternDefinition), report.text(eInvalid),
                 report.text(eRemoved));
    if (fix) {
      oddbOpenForRepair(entity);
      entity->erase();
    }
    return;
  }
  if (m_loops.empty()) {
    report.error(report.text(eNoClosedHatchBoundaryLoops), report.text(eInvalid),
                 report.text(eRemoved));
    if (fix) {
      oddbOpenForRepair(entity);
      entity->erase();
    }
    return;
  }
  for (Loop& loop : m_loops) {
    if (!loop.isPolyline() || !loop.polyline)
      continue;
    OdGePoint2dArray& vertices = loop.polyline->vertices();
    OdUInt32 first = 1;
    while (first < vertices.length() && !vertices[first].isEqualTo(vertices[first - 1]))
      ++first;
    if (first >= vertices.length())
      continue;
    report.error(report.text(eHatchHasInvalidBoundaryData),
                 report.text(ePolylineHatchBoundaryHasDuplicatedVertices), report.text(eRemoved));
    if (!fix)
      continue;
    oddbOpenForRepair(entity);
    OdGeDoubleArray& bulges = loop.polyline->bulges();
    for (OdUInt32 i = first; i < vertices.length();) {
      if (vertices[i].isEqualTo(vertices[i - 1])) {
        vertices.removeAt(i - 1);
        if (i - 1 < bulges.length())
          bulges.removeAt(i - 1);
      } else {
        ++i;
      }
    }
  }
}
