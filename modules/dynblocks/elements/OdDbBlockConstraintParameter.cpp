/*
 * Holds the data of constraint-driven parameters and moves it through DWG and DXF for the linear,
 * diametric, radial and angular kinds. In DXF the object id stands in a subclass common to all
 * kinds, while the remaining data stands in a second subclass whose marker depends on the kind;
 * one pair of helpers reads and writes that second part for every kind. The helpers ask the impl
 * object whether it is angular before touching the two extra points and the flag. In DWG the
 * angular kind has its own field sequence and the others share the base's.
 */
#include "modules/dynblocks/elements/OdDbBlockConstraintParameter.h"

#include "modules/dynblocks/elements/OdDbBlock2PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockParamValueSet.h"

#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/RxObjectImpl.h"

class OdDbBlockConstraintParameterImpl : public OdDbBlock2PtParameterImpl {
public:
  static OdDbBlockConstraintParameterImpl* getImpl(const OdDbBlockConstraintParameter* parameter) {
    return static_cast<OdDbBlockConstraintParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // Whether the angular fields are there.
  virtual bool isAngular() const { return false; }

  // A reference by id, stored as a soft pointer: it neither owns the object nor keeps it from
  // being purged.
  OdDbObjectId m_constraintObjectId;
  OdString m_expressionDescription;
  double m_expressionValue = 0.0;
  // The value set is embedded in the impl and lives exactly as long as it does, with no separate
  // allocation or reference count to manage.
  OdStaticRxObject<OdDbBlockParamValueSet> m_valueSet;
};

// Adds no data. The diametric and radial kinds use it as well as the horizontal, vertical and
// aligned ones, although their public classes do not derive from the linear one.
class OdDbBlockLinearConstraintParameterImpl : public OdDbBlockConstraintParameterImpl {};

// The only impl that answers true to isAngular, which is what lets the shared helpers reach its
// three extra fields.
class OdDbBlockAngularConstraintParameterImpl : public OdDbBlockConstraintParameterImpl {
public:
  static OdDbBlockAngularConstraintParameterImpl*
  getImpl(const OdDbBlockAngularConstraintParameter* parameter) {
    return static_cast<OdDbBlockAngularConstraintParameterImpl*>(
        OdDbObjectImpl::getImpl(parameter));
  }

  bool isAngular() const override { return true; }

  OdGePoint3d m_anglePoint1;
  OdGePoint3d m_anglePoint2;
  bool m_angleFlag = false;
};

namespace {

const OdChar kConstraintMarker[] = u"AcDbBlockConstraintParameter";
const OdChar kLinearMarker[] = u"AcDbBlockLinearConstraintParameter";
const OdChar kAngularMarker[] = u"AcDbBlockAngularConstraintParameter";

OdDbBlockConstraintParameterImpl* constraintImpl(const OdDbBlockConstraintParameter* parameter) {
  return OdDbBlockConstraintParameterImpl::getImpl(parameter);
}

OdDbBlockAngularConstraintParameterImpl*
angularImpl(const OdDbBlockAngularConstraintParameter* parameter) {
  return OdDbBlockAngularConstraintParameterImpl::getImpl(parameter);
}

} // namespace

// These two are defined without an impl class because they are abstract; their pseudoConstructor
// bodies are written by hand below.
OD_DB_DEFINE_CLASS(OdDbBlockConstraintParameter, OdDbBlock2PtParameter)
OD_DB_DEFINE_CLASS(OdDbBlockLinearConstraintParameter, OdDbBlockConstraintParameter)

OdRxObjectPtr OdDbBlockConstraintParameter::pseudoConstructor() {
  // A null pointer, since no object of an abstract class can be created from its class
  // description.
  return OdRxObjectPtr();
}

OdRxObjectPtr OdDbBlockLinearConstraintParameter::pseudoConstructor() {
  return OdRxObjectPtr();
}

// --- constraint base ---

OdDbObjectId OdDbBlockConstraintParameter::constraintObjectId() const {
  requireOpenForRead();
  return constraintImpl(this)->m_constraintObjectId;
}

void OdDbBlockConstraintParameter::setConstraintObjectId(const OdDbObjectId& id) {
  requireOpenForWrite();
  constraintImpl(this)->m_constraintObjectId = id;
}

OdString OdDbBlockConstraintParameter::expressionDescription() const {
  requireOpenForRead();
  return constraintImpl(this)->m_expressionDescription;
}

void OdDbBlockConstraintParameter::setExpressionDescription(const OdString& description) {
  requireOpenForWrite();
  constraintImpl(this)->m_expressionDescription = description;
}

double OdDbBlockConstraintParameter::expressionValue() const {
  requireOpenForRead();
  return constraintImpl(this)->m_expressionValue;
}

void OdDbBlockConstraintParameter::setExpressionValue(double value) {
  requireOpenForWrite();
  constraintImpl(this)->m_expressionValue = value;
}

const OdDbBlockParamValueSet& OdDbBlockConstraintParameter::valueSet() const {
  requireOpenForRead();
  // The reference points into the impl: it shows later changes made through setValueSet and must
  // not outlive the parameter. The gate is passed once, at the call, and not on later use of the
  // reference.
  return constraintImpl(this)->m_valueSet;
}

void OdDbBlockConstraintParameter::setValueSet(const OdDbBlockParamValueSet& valueSet) {
  requireOpenForWrite();
  // The member's type is the static wrapper around the value set. Casting to the value set class
  // selects that class's own assignment and leaves the wrapper out of it.
  static_cast<OdDbBlockParamValueSet&>(constraintImpl(this)->m_valueSet) = valueSet;
}

OdResult OdDbBlockConstraintParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock2PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockConstraintParameterImpl* impl = constraintImpl(this);
  // Position alone identifies these fields. The angular class repeats the sequence with its own
  // fields in between, so a change here has to be made in both readers and both writers.
  impl->m_constraintObjectId = filer->readSoftPointerId();
  // There is no separate field for the expression's name: this sets the inherited m_name, so the
  // name stored here is the one that stands after reading.
  impl->m_name = filer->readString();
  impl->m_expressionDescription = filer->readString();
  impl->m_expressionValue = filer->readDouble();
  impl->m_valueSet.readDwg(filer);
  return eOk;
}

void OdDbBlockConstraintParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock2PtParameter::writeDwgFields(filer);
  const OdDbBlockConstraintParameterImpl* impl = constraintImpl(this);
  // Mirrors the reader field for field; a difference in order or type would shift everything read
  // after it.
  filer->writeSoftPointerId(impl->m_constraintObjectId);
  filer->writeString(impl->m_name);
  filer->writeString(impl->m_expressionDescription);
  filer->writeDouble(impl->m_expressionValue);
  impl->m_valueSet.writeDwg(filer);
}

OdResult OdDbBlockConstraintParameter::readDxfFields(OdDbDxfFiler* filer) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock2PtParameter::readDxfFields(filer), filer, kConstraintMarker))
    return result;
  OdDbBlockConstraintParameterImpl* impl = constraintImpl(this);
  // Only the object id belongs to this subclass. The loop stops at the subclass end, leaving the
  // next marker for readDataDxf or the derived reader.
  while (!filer->atSubclassDataEnd()) {
    if (filer->nextItem() == 330)
      impl->m_constraintObjectId = filer->readObjectId();
  }
  return eOk;
}

void OdDbBlockConstraintParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock2PtParameter::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kConstraintMarker));
  filer->writeObjectId(330, constraintImpl(this)->m_constraintObjectId);
}

// Callers first read the base subclass and check its result, which is why eOk is passed on here as
// the preceding state. The marker names the kind's data subclass and has to be the one given to
// writeDataDxf.
OdResult OdDbBlockConstraintParameter::readDataDxf(OdDbDxfFiler* filer, const OdChar* marker) {
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(eOk, filer, marker))
    return result;
  OdDbBlockConstraintParameterImpl* impl = constraintImpl(this);
  // Null for the kinds that are not angular, so the codes 1011, 1012 and 280 are skipped for them
  // instead of being written into fields their impl does not have.
  auto* angular =
      impl->isAngular() ? static_cast<OdDbBlockAngularConstraintParameterImpl*>(impl) : nullptr;
  while (!filer->atSubclassDataEnd()) {
    const int code = filer->nextItem();
    if (code == 305) {
      impl->m_name = filer->readStringValue();
    } else if (code == 306) {
      impl->m_expressionDescription = filer->readStringValue();
    } else if (code == 140) {
      impl->m_expressionValue = filer->readDouble();
    } else if (code == 307) {
      // Code 307 is itself the first item of the value set, so it is put back for the set's reader
      // to find. Without this the set would start reading one item late. The loop then goes on
      // with whatever follows the set.
      filer->pushBackItem();
      impl->m_valueSet.readDxf(filer, 96, 141, 175, 307);
    } else if (angular && code == 1011) {
      filer->readPoint3d(angular->m_anglePoint1);
    } else if (angular && code == 1012) {
      filer->readPoint3d(angular->m_anglePoint2);
    } else if (angular && code == 280) {
      // Any nonzero number counts as true; the writer produces just 1 or 0.
      angular->m_angleFlag = filer->readInt8() != 0;
    }
  }
  return eOk;
}

void OdDbBlockConstraintParameter::writeDataDxf(OdDbDxfFiler* filer, const OdChar* marker) const {
  const OdDbBlockConstraintParameterImpl* impl = constraintImpl(this);
  const auto* angular = impl->isAngular()
                            ? static_cast<const OdDbBlockAngularConstraintParameterImpl*>(impl)
                            : nullptr;
  // Items go out in the order of the DWG fields: name, description, the angular points, value, the
  // angular flag, then the value set. The angular check is made twice because the value stands
  // between the points and the flag.
  filer->writeSubclassMarker(OdString(marker));
  filer->writeString(305, impl->m_name);
  filer->writeString(306, impl->m_expressionDescription);
  if (angular) {
    filer->writePoint3d(1011, angular->m_anglePoint1);
    filer->writePoint3d(1012, angular->m_anglePoint2);
  }
  filer->writeDouble(140, impl->m_expressionValue);
  if (angular)
    filer->writeInt8(280, angular->m_angleFlag ? 1 : 0);
  impl->m_valueSet.writeDxf(filer, 96, 141, 175, 307);
}

// --- linear constraint base ---

OdResult OdDbBlockLinearConstraintParameter::readDxfFields(OdDbDxfFiler* filer) {
  const OdResult result = OdDbBlockConstraintParameter::readDxfFields(filer);
  // Two subclasses are read in sequence, the common one with the object id and then the linear
  // data. An error in the first one is returned before the second marker is looked for.
  return result != eOk ? result : readDataDxf(filer, kLinearMarker);
}

void OdDbBlockLinearConstraintParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockConstraintParameter::writeDxfFields(filer);
  writeDataDxf(filer, kLinearMarker);
}

// --- kinds ---

// Horizontal, vertical and aligned: the linear data, then their own marker with nothing after it.
#define ODDB_DEFINE_LINEAR_CONSTRAINT_KIND(ClassName, Marker)                                      \
  OD_DB_DEFINE_CONCRETE_CLASS(ClassName, OdDbBlockLinearConstraintParameter,                       \
                              OdDbBlockLinearConstraintParameterImpl)                              \
  OdResult ClassName::readDxfFields(OdDbDxfFiler* filer) {                                         \
    return OdDbEvalExprImpl::readSubclassStart(                                                    \
        OdDbBlockLinearConstraintParameter::readDxfFields(filer), filer, Marker);                  \
  }                                                                                                \
  void ClassName::writeDxfFields(OdDbDxfFiler* filer) const {                                      \
    OdDbBlockLinearConstraintParameter::writeDxfFields(filer);                                     \
    filer->writeSubclassMarker(OdString(Marker));                                                  \
  }

// Diametric and radial: the data under their own marker.
#define ODDB_DEFINE_OWN_CONSTRAINT_KIND(ClassName, Marker)                                         \
  OD_DB_DEFINE_CONCRETE_CLASS(ClassName, OdDbBlockConstraintParameter,                             \
                              OdDbBlockLinearConstraintParameterImpl)                              \
  OdResult ClassName::readDxfFields(OdDbDxfFiler* filer) {                                         \
    const OdResult result = OdDbBlockConstraintParameter::readDxfFields(filer);                    \
    return result != eOk ? result : readDataDxf(filer, Marker);                                    \
  }                                                                                                \
  void ClassName::writeDxfFields(OdDbDxfFiler* filer) const {                                      \
    OdDbBlockConstraintParameter::writeDxfFields(filer);                                           \
    writeDataDxf(filer, Marker);                                                                   \
  }

// The macro chosen decides the DXF layout. A horizontal parameter writes the constraint marker
// with the object id, the linear marker with the data, then its own empty marker; a diametric one
// writes the constraint marker and then its own marker with the data, with no linear marker at
// all. None of the five overrides the DWG methods, so they all use the constraint base's sequence.
ODDB_DEFINE_LINEAR_CONSTRAINT_KIND(OdDbBlockHorizontalConstraintParameter,
                                   u"AcDbBlockHorizontalConstraintParameter")
ODDB_DEFINE_LINEAR_CONSTRAINT_KIND(OdDbBlockVerticalConstraintParameter,
                                   u"AcDbBlockVerticalConstraintParameter")
ODDB_DEFINE_LINEAR_CONSTRAINT_KIND(OdDbBlockAlignedConstraintParameter,
                                   u"AcDbBlockAlignedConstraintParameter")
ODDB_DEFINE_OWN_CONSTRAINT_KIND(OdDbBlockDiametricConstraintParameter,
                                u"AcDbBlockDiametricConstraintParameter")
ODDB_DEFINE_OWN_CONSTRAINT_KIND(OdDbBlockRadialConstraintParameter,
                                u"AcDbBlockRadialConstraintParameter")

#undef ODDB_DEFINE_LINEAR_CONSTRAINT_KIND
#undef ODDB_DEFINE_OWN_CONSTRAINT_KIND

// --- angular ---

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockAngularConstraintParameter, OdDbBlockConstraintParameter,
                            OdDbBlockAngularConstraintParameterImpl)

OdGePoint3d OdDbBlockAngularConstraintParameter::anglePoint1() const {
  requireOpenForRead();
  return angularImpl(this)->m_anglePoint1;
}

OdGePoint3d OdDbBlockAngularConstraintParameter::anglePoint2() const {
  requireOpenForRead();
  return angularImpl(this)->m_anglePoint2;
}

void OdDbBlockAngularConstraintParameter::setAnglePoints(const OdGePoint3d& first,
                                                         const OdGePoint3d& second) {
  requireOpenForWrite();
  // Both points are replaced under one write gate, as there is no setter for a single one.
  angularImpl(this)->m_anglePoint1 = first;
  angularImpl(this)->m_anglePoint2 = second;
}

bool OdDbBlockAngularConstraintParameter::angleFlag() const {
  requireOpenForRead();
  return angularImpl(this)->m_angleFlag;
}

void OdDbBlockAngularConstraintParameter::setAngleFlag(bool flag) {
  requireOpenForWrite();
  angularImpl(this)->m_angleFlag = flag;
}

OdResult OdDbBlockAngularConstraintParameter::readDwgFields(OdDbDwgFiler* filer) {
  // Goes past the constraint base straight to the two-point fields. The angle points lie between
  // the description and the value, so the base's reader would take the first point's data for the
  // expression value.
  const OdResult result = OdDbBlock2PtParameter::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbBlockAngularConstraintParameterImpl* impl = angularImpl(this);
  impl->m_constraintObjectId = filer->readSoftPointerId();
  impl->m_name = filer->readString();
  impl->m_expressionDescription = filer->readString();
  impl->m_anglePoint1 = filer->readPoint3d();
  impl->m_anglePoint2 = filer->readPoint3d();
  impl->m_expressionValue = filer->readDouble();
  // The flag sits between the value and the value set, the second place where this sequence
  // departs from the constraint base's.
  impl->m_angleFlag = filer->readBool();
  impl->m_valueSet.readDwg(filer);
  return eOk;
}

void OdDbBlockAngularConstraintParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  // Skips the constraint base for the same reason as the reader, and so has to write the object
  // id, name and description itself.
  OdDbBlock2PtParameter::writeDwgFields(filer);
  const OdDbBlockAngularConstraintParameterImpl* impl = angularImpl(this);
  filer->writeSoftPointerId(impl->m_constraintObjectId);
  filer->writeString(impl->m_name);
  filer->writeString(impl->m_expressionDescription);
  filer->writePoint3d(impl->m_anglePoint1);
  filer->writePoint3d(impl->m_anglePoint2);
  filer->writeDouble(impl->m_expressionValue);
  filer->writeBool(impl->m_angleFlag);
  impl->m_valueSet.writeDwg(filer);
}

OdResult OdDbBlockAngularConstraintParameter::readDxfFields(OdDbDxfFiler* filer) {
  // Unlike in DWG, the constraint base can be used here: it reads just the object id, and the
  // codes let readDataDxf pick out the angular items.
  const OdResult result = OdDbBlockConstraintParameter::readDxfFields(filer);
  return result != eOk ? result : readDataDxf(filer, kAngularMarker);
}

void OdDbBlockAngularConstraintParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockConstraintParameter::writeDxfFields(filer);
  // The same marker constant as in the reader; the impl's isAngular makes the helper add the
  // points and the flag.
  writeDataDxf(filer, kAngularMarker);
}
