// The audit of a hatch: associativity with its boundary objects, the pattern definition and the
// loops.

#include "database/entities/planar/OdDbPlanarEntitiesImpl.h"

#include "database/core/OdDbObjectId.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "geometry/curves/OdGeSegmentChain2d.h"
#include "runtime/objects/OdError.h"
#include "runtime/text/OdAnsiString.h"

#include <string>

namespace {

// The object of the id described for an audit line, or the id when it cannot be opened.
OdString describe(const OdDbObject* object, const OdDbObjectId& id) {
  return object ? oddbFormatObject(object) : oddbFormatObjectId(id);
}

// Linear search of the persistent reactors. The object is dereferenced at once, so callers rule
// out null first.
bool hasReactor(const OdDbObject* object, const OdDbObjectId& reactor) {
  for (const OdDbObjectId& id : object->getPersistentReactors())
    if (id == reactor)
      return true;
  return false;
}

} // namespace

// Lets 0, 1 and 2 through untouched and silently; for another value it reports and returns the
// fallback. No member is written here, so the caller decides whether the result is stored. With an
// audit info the finding is counted and printed there; without one it becomes a host warning,
// provided the hatch has a database with services.
OdInt16 OdDbHatchImpl::repairedKind(OdInt16 value, OdInt16 fallback, const OdChar* key,
                                    OdAuditInfo* auditInfo, const OdDbObject* hatch) {
  if (value >= 0 && value <= 2)
    return value;
  const OdDbDatabase* db = hatch ? hatch->database() : nullptr;
  const OdString what =
      OdString(key) + OdString(u" ") + OdString(OdAnsiString(std::to_string(value).c_str()));
  const OdString action = oddbAuditText(db, eSetTo_503, int(fallback));
  if (auditInfo) {
    auditInfo->addErrorsFound(1);
    if (auditInfo->isFixMode())
      auditInfo->addErrorsFixed(1);
    auditInfo->printError(hatch, what, oddbAuditText(db, eInvalid), action);
  } else if (OdDbHostAppServices* host = db ? db->appServices() : nullptr) {
    host->warning((hatch ? oddbFormatObject(hatch) : OdString()) + OdString(u": ") + what +
                  OdString(u" - ") + action);
  }
  return fallback;
}

// Runs in stages: source ids, style and pattern type, pattern definition, loop count, then
// duplicate vertices. Findings are reported in either mode, while members change just in fix mode,
// after oddbOpenForRepair.
void OdDbHatchImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
  const OdDbDatabase* db = database();
  OdDbAuditReport report(entity, auditInfo, db);
  const bool fix = report.fix();
  const OdDbObjectId self = entity->objectId();

  if (m_associative) {
    OdUInt32 idsLeft = 0;
    for (Loop& loop : m_loops) {
      // The index moves on just when an id stays in the list. Removing entry i brings its
      // successor to i, which is then examined in the next round.
      for (OdUInt32 i = 0; i < loop.sourceIds.length();) {
        const OdDbObjectId id = loop.sourceIds[i];
        OdDbObjectPtr object;
        // An id that fails to open with an error leaves the pointer null and is reported like one
        // that opens to nothing, so the audit carries on.
        try {
          object = id.openObjectOrNull();
        } catch (const OdError&) {
        }
        // The null test has to come first, because the class and reactor tests dereference the
        // object. Code 0 means the id passed.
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
      // Counts what is still listed, so the mode matters: with two bad ids in the sole loop, fix
      // mode reaches 0 and goes on to clear the flag, while report mode counts 2 and leaves the
      // flag unmentioned.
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

  if (m_hatchStyle < 0 || m_hatchStyle > 2 || m_patternType < 0 || m_patternType > 2) {
    if (fix)
      oddbOpenForRepair(entity);
    // Both values go through the check even if just one is out of range; the valid one comes back
    // unchanged and without a report. The fallbacks are 0 for the style and 1 for the pattern
    // type.
    const OdInt16 style = repairedKind(OdInt16(m_hatchStyle), 0, u"HatchStyle", auditInfo, entity);
    const OdInt16 type = repairedKind(OdInt16(m_patternType), 1, u"PatternType", auditInfo, entity);
    if (fix) {
      m_hatchStyle = style;
      m_patternType = type;
    }
  }
  if (!m_solidFill && m_patternLines.isEmpty()) {
    report.error(report.text(eNoHatchPatternDefinition), report.text(eInvalid),
                 report.text(eRemoved));
    if (fix) {
      oddbOpenForRepair(entity);
      entity->erase();
    }
    // Leaves in report mode too, so the loop checks below do not run on a hatch that is, or would
    // be, erased.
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
    // Finds the first vertex equal to its predecessor before anything is opened for writing. A
    // loop therefore gets one report however many duplicates it has, and a loop without them is
    // left alone.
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
        // Drops the earlier vertex of the pair with its bulge, which belonged to the zero-length
        // segment between the two. Vertices A, A, B with bulges 0, 0.5, 0 become A, B with 0.5, 0,
        // so the arc to B survives. The index stays put to compare the new neighbours.
        vertices.removeAt(i - 1);
        // The bulge list may be shorter than the vertex list; a vertex past its end has no bulge
        // to remove.
        if (i - 1 < bulges.length())
          bulges.removeAt(i - 1);
      } else {
        ++i;
      }
    }
  }
}
