// Audit of the common entity data and the checks entity audits share: colour indices, colours
// and normals.

#include "database/entities/base/OdDbAuditHelpers.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/base/OdDbEntityImpl.h"
#include "database/entities/objects/OdDbMaterial.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Checks an entity's common data during an audit, reports what is wrong and, in fix mode, puts a
// valid value in its place. The entity audit runs the object-level audit first, then its own
// checks in turn: plot style, colour, linetype scale, linetype, layer and material. Findings are
// tallied locally and added to the audit info at the end, except for the colour index, which its
// own check counts. The normal check stands apart: it reports for itself and hands back the vector
// to use.
constexpr double kScaleTolerance = 1e-8;
// Serves two tests: how far the squared length may stray from 1, and the shortest length that
// still gives a direction.
constexpr double kLengthTolerance = 2e-8;

} // namespace

OdGeVector3d oddbValidateNormal(const OdGeVector3d& normal, OdAuditInfo* auditInfo,
                                const OdDbObjectId& objectId) {
  double length = 0.0;
  // A component that is not finite (a damaged file) leaves no direction: it counts as zero.
  if (std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z)) {
    // Scaled down first, so that the squares stay in range.
    OdGeVector3d scaled = normal;
    // Collects the divisors so that the true length can be rebuilt. For (3, 4, 0) the loop divides
    // by 3 and then by 4/3, which leaves scale at 4 and scaled at (0.75, 1, 0); the length is then
    // 1.25 * 4 = 5.
    double scale = 1.0;
    for (const double* component : {&scaled.x, &scaled.y, &scaled.z}) {
      const double magnitude = std::fabs(*component);
      if (magnitude > 1.0) {
        scaled /= magnitude;
        scale *= magnitude;
      }
    }
    const double squared = scaled.lengthSqrd();
    // Both conditions are needed: (0, 0, 5) scales down to a squared length of exactly 1, and only
    // its scale of 5 shows that it is not a unit vector. A normal that passes is returned as
    // given, with no rounding added.
    if (scale - 1.0 <= kScaleTolerance && std::fabs(squared - 1.0) <= kLengthTolerance)
      return normal;
    length = std::sqrt(squared) * scale;
  }
  // Also true for a normal that is not finite, whose length stayed 0. It keeps the division at the
  // end away from lengths near zero.
  const bool collapsed = !(length >= kLengthTolerance);

  // A null id keeps the correction silent: nothing is reported or counted, but the returned vector
  // is the same.
  if (!objectId.isNull()) {
    OdDbDatabase* database = objectId.database();
    OdDbHostAppServices* host = database ? database->appServices() : nullptr;
    // Erased objects are opened too, so that the message can describe them; if the open fails, the
    // id alone is printed.
    const OdDbObjectPtr object = objectId.openObjectOrNull(OdDb::kForRead, /*openErased=*/true);
    const OdString value = oddbFormatMessage(host, eNormalDirection, normal.x, normal.y, normal.z);
    if (auditInfo) {
      auditInfo->addErrorsFound(1);
      // Only the count changes here. The corrected vector is returned in either mode, and storing
      // it is up to the caller.
      if (auditInfo->isFixMode())
        auditInfo->addErrorsFixed(1);
      const OdString validation = oddbFormatMessage(host, eInvalid);
      const OdString action = oddbFormatMessage(host, collapsed ? eSetTo001 : eNormalized);
      if (object.isNull())
        auditInfo->printError(oddbFormatObjectId(objectId), value, validation, action);
      else
        auditInfo->printError(object.get(), value, validation, action);
    } else if (host) {
      // With no audit running, the finding goes to the host as a plain warning.
      OdString text = object.isNull() ? oddbFormatObjectId(objectId) : oddbFormatObject(object);
      text += u":\n";
      text += value;
      host->warning(text);
    }
  }
  if (collapsed)
    return OdGeVector3d::kZAxis;
  return normal / length;
}

void OdDbEntity::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  // Taken after the base audit, so that the comparison below sees only the repairs made by the
  // entity's own checks.
  const OdInt32 fixedBefore = auditInfo->numErrorsFixed();
  entityImpl()->audit(this, auditInfo);
  // The base has settled the modified flag for its own repairs; the entity's repairs count too.
  if (auditInfo->isFixMode() && auditInfo->numErrorsFixed() != fixedBefore)
    requireOpenForWrite();
}

void OdDbEntityImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbDatabase* database = m_pDatabase;
  OdDbHostAppServices* host = database ? database->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  OdInt32 errors = 0;
  const OdString invalid = oddbFormatMessage(host, eInvalid);

  // Plot style by id: the id must be an entry of the plot-style name dictionary.
  if (m_plotStyleNameType == OdDb::kPlotStyleNameById) {
    const OdDbObjectId id = plotStyleNameIdResolved();
    const OdDbDictionaryPtr names =
        database ? OdDbDictionary::cast(
                       database->getPlotStyleNameDictionaryId().openObjectOrNull().get())
                 : OdDbDictionaryPtr();
    // Without a database the dictionary is null, so a plot style held by id is then reported
    // whatever the id is.
    if (id.openObjectOrNull().isNull() || names.isNull() || !names->hasEntryWithId(id)) {
      errors = 1;
      auditInfo->printError(entity,
                            oddbFormatMessage(host, ePlotStyleNameId, oddbFormatObjectId(id)),
                            invalid, oddbFormatMessage(host, eSetToByLayer_549));
      if (fix) {
        // Type and id change together, so that no stale id stays behind a by-layer style.
        m_plotStyleNameType = OdDb::kPlotStyleNameByLayer;
        m_plotStyleNameId = OdDbObjectId();
      }
    }
  }

  // Colour index of the methods that keep one (counted by the index check itself). Outside fix
  // mode the colour stays as it is.
  if (m_entityColor.colorMethod() > OdCmPackedColor::kByColor) {
    // The check works on this copy, which lets the stored colour stay untouched outside fix mode.
    OdInt16 index = OdInt16(m_entityColor.colorIndex());
    if (!oddbAuditColorIndex(index, auditInfo, host)) {
      auditInfo->printError(entity, oddbFormatMessage(host, eColorValue), OdString(), OdString());
      if (fix)
        m_entityColor.setColorIndex(OdUInt16(index));
    }
  }

  // Linetype scale: negative or not a number is repaired, 0 passes.
  if (!(m_linetypeScale >= 0.0) || std::isinf(m_linetypeScale)) {
    // The negated comparison is what catches a NaN, since NaN >= 0.0 is false.
    ++errors;
    auditInfo->printError(
        entity, oddbFormatMessage(host, eCode_528, OdString(u"LinetypeScale"), m_linetypeScale),
        oddbFormatMessage(host, eNot0), oddbFormatMessage(host, eSetTo, 1.0));
    if (fix)
      m_linetypeScale = 1.0;
  }

  // References resolve only within a database.
  if (!database) {
    // The early return needs its own tally, because the one at the end of the method is not
    // reached.
    if (errors) {
      auditInfo->addErrorsFound(errors);
      if (fix)
        auditInfo->addErrorsFixed(errors);
    }
    return;
  }

  const OdDbObjectId linetype = linetypeId();
  // The cast is null both when the id does not open and when it opens an object of another class,
  // so one test covers both.
  if (OdDbLinetypeTableRecord::cast(linetype.openObjectOrNull().get()).isNull()) {
    ++errors;
    auditInfo->printError(
        entity, oddbFormatMessage(host, eLineTypeId, oddbFormatObjectId(linetype)), invalid,
        oddbFormatMessage(host, eSetToDefaultLineType, OdString(u"ByLayer")));
    if (fix)
      setLinetypeId(database->getLinetypeByLayerId(), true);
  }

  const OdDbObjectId layer = layerId();
  if (OdDbLayerTableRecord::cast(layer.openObjectOrNull().get()).isNull()) {
    ++errors;
    auditInfo->printError(entity, oddbFormatMessage(host, eLayerId, oddbFormatObjectId(layer)),
                          invalid, oddbFormatMessage(host, eSetToDefaultLayer, OdString(u"0")));
    if (fix)
      setLayerId(database->getLayerZeroId(), true);
  }

  const OdDbObjectId material = materialId();
  // A null id is accepted. A set id must open a material or a proxy of one, and must also be an
  // entry of the material dictionary.
  if (!material.isNull()) {
    const OdDbDictionaryPtr materials =
        OdDbDictionary::cast(database->getMaterialDictionaryId().openObjectOrNull().get());
    if (!oddbIsKindOrProxyOf(material.openObjectOrNull().get(), OdDbMaterial::classDescriptor()) ||
        materials.isNull() || !materials->hasEntryWithId(material)) {
      ++errors;
      auditInfo->printError(entity,
                            oddbFormatMessage(host, eMaterialId, oddbFormatObjectId(material)),
                            invalid, oddbFormatMessage(host, eSetToByLayer_551));
      if (fix) {
        // Id and kind have to agree, so both are set to by-layer.
        m_materialId = database->getMaterialByLayerId();
        setMaterialKind(kMaterialByLayer);
      }
    }
  }

  if (errors) {
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}
