/*
 * Stores and files one flag for the alignment parameter and one direction vector for the alignment
 * grip. Each public class reaches its data through an implementation object, which the class
 * definition macros tie to it. Every read and write lets the base class handle its fields first
 * and then adds its own, so the order in a reader and its writer must stay the same. No evaluation
 * takes place here.
 */
#include "modules/dynblocks/elements/OdDbBlockAlignmentParameter.h"

#include "modules/dynblocks/elements/OdDbBlock2PtParameterImpl.h"
#include "modules/dynblocks/elements/OdDbBlockGripImpl.h"

#include "database/core/values/OdDbFiler.h"

class OdDbBlockAlignmentParameterImpl : public OdDbBlock2PtParameterImpl {
public:
  static OdDbBlockAlignmentParameterImpl* getImpl(const OdDbBlockAlignmentParameter* parameter) {
    return static_cast<OdDbBlockAlignmentParameterImpl*>(OdDbObjectImpl::getImpl(parameter));
  }

  // False until a read sets it, and it stays false when a DXF record has no group 280.
  bool m_alignmentFlag = false;
};

class OdDbBlockAlignmentGripImpl : public OdDbBlockGripImpl {
public:
  static OdDbBlockAlignmentGripImpl* getImpl(const OdDbBlockAlignmentGrip* grip) {
    return static_cast<OdDbBlockAlignmentGripImpl*>(OdDbObjectImpl::getImpl(grip));
  }

  // The accessor returns it as filed; no code here scales it to unit length.
  OdGeVector3d m_orientation;
};

namespace {

const OdChar kAlignmentMarker[] = u"AcDbBlockAlignmentParameter";
const OdChar kAlignmentGripMarker[] = u"AcDbBlockAlignmentGrip";

OdDbBlockAlignmentParameterImpl* alignmentImpl(const OdDbBlockAlignmentParameter* parameter) {
  return OdDbBlockAlignmentParameterImpl::getImpl(parameter);
}

OdDbBlockAlignmentGripImpl* alignmentGripImpl(const OdDbBlockAlignmentGrip* grip) {
  return OdDbBlockAlignmentGripImpl::getImpl(grip);
}

} // namespace

OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockAlignmentParameter, OdDbBlock2PtParameter,
                            OdDbBlockAlignmentParameterImpl)
OD_DB_DEFINE_CONCRETE_CLASS(OdDbBlockAlignmentGrip, OdDbBlockGrip, OdDbBlockAlignmentGripImpl)

// --- parameter ---

bool OdDbBlockAlignmentParameter::alignmentFlag() const {
  requireOpenForRead();
  return alignmentImpl(this)->m_alignmentFlag;
}

OdResult OdDbBlockAlignmentParameter::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlock2PtParameter::readDwgFields(filer);
  // A failed base read leaves the filer at an unknown place, so the flag is not read and keeps its
  // value.
  if (result != eOk)
    return result;
  alignmentImpl(this)->m_alignmentFlag = filer->readBool();
  return eOk;
}

void OdDbBlockAlignmentParameter::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlock2PtParameter::writeDwgFields(filer);
  filer->writeBool(alignmentImpl(this)->m_alignmentFlag);
}

OdResult OdDbBlockAlignmentParameter::readDxfFields(OdDbDxfFiler* filer) {
  // The base read is an argument of this call, so it runs before the marker is looked for; a
  // nonzero result ends the read with the flag untouched.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlock2PtParameter::readDxfFields(filer), filer, kAlignmentMarker))
    return result;
  // Tested before nextItem, which would otherwise step beyond this subclass's data when nothing
  // follows the marker.
  if (filer->atSubclassDataEnd())
    return eOk;
  if (filer->nextItem() == 280)
    alignmentImpl(this)->m_alignmentFlag = filer->readInt8() != 0;
  else
    filer->pushBackItem();
  return eOk;
}

void OdDbBlockAlignmentParameter::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlock2PtParameter::writeDxfFields(filer);
  filer->writeSubclassMarker(OdString(kAlignmentMarker));
  filer->writeInt8(280, alignmentImpl(this)->m_alignmentFlag ? 1 : 0);
}

// --- grip ---

OdGeVector3d OdDbBlockAlignmentGrip::orientation() const {
  requireOpenForRead();
  return alignmentGripImpl(this)->m_orientation;
}

OdResult OdDbBlockAlignmentGrip::readDwgFields(OdDbDwgFiler* filer) {
  const OdResult result = OdDbBlockGrip::readDwgFields(filer);
  if (result != eOk)
    return result;
  // The grip base's helpers do the filing in both formats, so a change to the layout belongs there
  // and affects whatever else uses them.
  OdDbBlockGripImpl::readOrientationDwg(filer, alignmentGripImpl(this)->m_orientation);
  return eOk;
}

void OdDbBlockAlignmentGrip::writeDwgFields(OdDbDwgFiler* filer) const {
  OdDbBlockGrip::writeDwgFields(filer);
  OdDbBlockGripImpl::writeOrientationDwg(filer, alignmentGripImpl(this)->m_orientation);
}

OdResult OdDbBlockAlignmentGrip::readDxfFields(OdDbDxfFiler* filer) {
  // As for the parameter, the base's groups are read before this class's marker, and a failure
  // leaves the orientation unchanged.
  if (const OdResult result = OdDbEvalExprImpl::readSubclassStart(
          OdDbBlockGrip::readDxfFields(filer), filer, kAlignmentGripMarker))
    return result;
  OdDbBlockGripImpl::readOrientationDxf(filer, alignmentGripImpl(this)->m_orientation);
  return eOk;
}

void OdDbBlockAlignmentGrip::writeDxfFields(OdDbDxfFiler* filer) const {
  OdDbBlockGrip::writeDxfFields(filer);
  // The marker has to stand between the base's groups and the orientation, because readDxfFields
  // looks for it there.
  filer->writeSubclassMarker(OdString(kAlignmentGripMarker));
  OdDbBlockGripImpl::writeOrientationDxf(filer, alignmentGripImpl(this)->m_orientation);
}
