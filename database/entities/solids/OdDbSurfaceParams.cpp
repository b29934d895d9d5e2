/*
 * Files the sweep settings and 4 by 4 matrices in DWG and DXF form. The DWG side carries no tags,
 * so writeDwg and readDwg must name the same fields in the same order; a field added to one needs
 * the same place in the other. The DXF side puts a group code on each value, and readDxf
 * dispatches on the codes until the subclass data run out. The matrix helpers serve the settings
 * here as well as the surface classes, which call them for their own transforms.
 */
#include "database/entities/solids/OdDbSurfaceParams.h"

#include "database/core/values/OdDbFiler.h"
#include "runtime/objects/OdError.h"

void oddbWriteMatrixDwg(OdDbDwgFiler* filer, const OdGeMatrix3d& matrix) {
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      filer->writeDouble(matrix(row, column));
}

void oddbReadMatrixDwg(OdDbDwgFiler* filer, OdGeMatrix3d& matrix) {
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      matrix(row, column) = filer->readDouble();
}

void oddbWriteMatrixDxf(OdDbDxfFiler* filer, int groupCode, const OdGeMatrix3d& matrix) {
  for (unsigned row = 0; row < 4; ++row)
    for (unsigned column = 0; column < 4; ++column)
      filer->writeDouble(groupCode, matrix(row, column));
}

OdResult oddbReadMatrixDxf(OdDbDxfFiler* filer, int groupCode, OdGeMatrix3d& matrix) {
  for (unsigned index = 0; index < 16; ++index) {
    // The end is tested ahead of each nextItem, so a matrix that stops with the subclass does not
    // take a group belonging to what follows.
    if (filer->atSubclassDataEnd())
      return eBadDxfSequence;
    if (filer->nextItem() != groupCode) {
      // The foreign group becomes the next one the caller's loop sees. With five values under 46
      // and then a 47, elements (0,0) to (1,0) are new, the other eleven keep their old values,
      // and 47 still starts its own matrix.
      filer->pushBackItem();
      return eBadDxfSequence;
    }
    // Row by row: index 6 lands in row 1, column 2.
    matrix(index / 4, index % 4) = filer->readDouble();
  }
  return eOk;
}

void OdDbSweepParams::writeDwg(OdDbDwgFiler* filer) const {
  filer->writeDouble(draftAngle);
  filer->writeDouble(startDraftDistance);
  filer->writeDouble(endDraftDistance);
  filer->writeDouble(twistAngle);
  filer->writeDouble(scaleFactor);
  filer->writeDouble(alignAngle);
  filer->writeBool(solid);
  // Both options are 32 bits wide in memory, so just the values from -32768 to 32767 come back
  // unchanged.
  filer->writeInt16(static_cast<OdInt16>(align));
  filer->writeInt16(static_cast<OdInt16>(miterOption));
  filer->writeBool(alignStart);
  filer->writeBool(bank);
  filer->writeBool(basePointSet);
  filer->writeVector3d(referenceVector);
  filer->writeBool(sweepEntityTransformComputed);
  filer->writeBool(pathEntityTransformComputed);
  oddbWriteMatrixDwg(filer, sweepEntityTransform);
  oddbWriteMatrixDwg(filer, pathEntityTransform);
}

void OdDbSweepParams::readDwg(OdDbDwgFiler* filer) {
  draftAngle = filer->readDouble();
  startDraftDistance = filer->readDouble();
  endDraftDistance = filer->readDouble();
  twistAngle = filer->readDouble();
  scaleFactor = filer->readDouble();
  alignAngle = filer->readDouble();
  solid = filer->readBool();
  align = filer->readInt16();
  miterOption = filer->readInt16();
  alignStart = filer->readBool();
  bank = filer->readBool();
  basePointSet = filer->readBool();
  referenceVector = filer->readVector3d();
  sweepEntityTransformComputed = filer->readBool();
  pathEntityTransformComputed = filer->readBool();
  oddbReadMatrixDwg(filer, sweepEntityTransform);
  oddbReadMatrixDwg(filer, pathEntityTransform);
}

void OdDbSweepParams::writeDxf(OdDbDxfFiler* filer) const {
  // Group 42 has to lead: the extruded and swept readers hand over to readDxf when they meet it,
  // and a settings group ahead of it would fall to the default case of their own switch.
  filer->writeDouble(42, draftAngle);
  filer->writeDouble(43, startDraftDistance);
  filer->writeDouble(44, endDraftDistance);
  filer->writeDouble(45, twistAngle);
  filer->writeDouble(48, scaleFactor);
  filer->writeDouble(49, alignAngle);
  oddbWriteMatrixDxf(filer, 46, sweepEntityTransform);
  oddbWriteMatrixDxf(filer, 47, pathEntityTransform);
  filer->writeBool(290, solid);
  filer->writeInt16(70, static_cast<OdInt16>(align));
  filer->writeInt16(71, static_cast<OdInt16>(miterOption));
  filer->writeBool(292, alignStart);
  filer->writeBool(293, bank);
  filer->writeBool(294, basePointSet);
  filer->writeBool(295, sweepEntityTransformComputed);
  filer->writeBool(296, pathEntityTransformComputed);
  filer->writeVector3d(11, referenceVector);
}

OdResult OdDbSweepParams::readDxf(OdDbDxfFiler* filer) {
  // The loop leaves nothing of the subclass to its caller, so a surface has to write its own
  // groups before the settings.
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 42:
      draftAngle = filer->readDouble();
      break;
    case 43:
      startDraftDistance = filer->readDouble();
      break;
    case 44:
      endDraftDistance = filer->readDouble();
      break;
    case 45:
      twistAngle = filer->readDouble();
      break;
    case 48:
      scaleFactor = filer->readDouble();
      break;
    case 49:
      alignAngle = filer->readDouble();
      break;
    case 70:
      align = filer->readInt16();
      break;
    case 71:
      miterOption = filer->readInt16();
      break;
    case 290:
      solid = filer->readBool();
      break;
    case 292:
      alignStart = filer->readBool();
      break;
    case 293:
      bank = filer->readBool();
      break;
    case 294:
      basePointSet = filer->readBool();
      break;
    case 295:
      sweepEntityTransformComputed = filer->readBool();
      break;
    case 296:
      pathEntityTransformComputed = filer->readBool();
      break;
    case 11:
      filer->readVector3d(referenceVector);
      break;
    case 46:
      // The matrix reader fetches all sixteen groups itself, so the first one must go back before
      // it starts.
      filer->pushBackItem();
      // A matrix cut short by another group ends early, without error.
      (void)oddbReadMatrixDxf(filer, 46, sweepEntityTransform);
      break;
    case 47:
      filer->pushBackItem();
      (void)oddbReadMatrixDxf(filer, 47, pathEntityTransform);
      break;
    default:
      break;
    }
  }
  return eOk;
}
