// MText filing: the DWG fields and the "AcDbMText" DXF groups by release, the direction check and
// the zero-height repair of both readers, and the narrow contents of files before AC1021.

#include "database/entities/text/OdDbMText.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "database/entities/text/OdMTextCodePages.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/objects/OdError.h"

#include <cmath>

namespace {

// Moves the fields of a multi-line text to and from DWG and DXF filers, choosing them by release
// and by kind of filer. DWG has no tags, so its reader must take the fields in the order and under
// the release tests of its writer; DXF tags each value with a group code, and its reader loops
// over the groups in whatever order they come. Both readers drop the cached layout first, pass a
// stored direction through setDirectionChecked and end with repairZeroHeight where it applies.
// Contents for files before AC1021 pass through filedContents, which may also fill in a missing
// style.
const OdChar kMTextMarker[] = u"AcDbMText";
// Contents of up to 249 characters go out as a single group; from 250 on they are split.
constexpr int kPieceLength = 250;

bool isFileFiler(const OdDbFiler* filer) {
  return filer->filerType() == OdDb::kFileFiler;
}

// The style's name (the standard style when none is set); empty when it does not open.
OdString styleName(const OdDbMTextImpl* impl) {
  OdDbObjectId styleId = impl->m_textStyleId;
  if (styleId.isNull() && impl->database())
    styleId = impl->database()->getTextStyleStandardId();
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(styleId.openObjectOrNull().get());
  return record ? record->getName() : OdString();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Shared reader steps

void OdDbMTextImpl::setDirectionChecked(const OdGeVector3d& vector, OdAuditInfo* auditInfo,
                                        const OdDbObject* object) {
  // The vector is stored as it came, and replaced below only when its length is off.
  m_direction = vector;
  constexpr double kTolerance = 1e-10;
  const double squareTolerance = kTolerance * kTolerance;
  const double squared = vector.lengthSqrd();
  // This first test spares the square root. Doubles next to 1.0 differ from it by far more than
  // 1e-20, so in effect only an exact 1.0 passes; the test on the length allows the real tolerance
  // of 1e-10.
  if (std::fabs(squared - 1.0) <= squareTolerance)
    return;
  const double length = std::sqrt(squared);
  if (std::fabs(length - 1.0) <= kTolerance)
    return;
  OdDbHostAppServices* host = database() ? database()->appServices() : nullptr;
  OdString fix;
  // A vector of practically no length has no direction to keep, and dividing by its length would
  // give no usable result, so the X axis takes its place. Other vectors are scaled: (3, 4, 0) has
  // length 5 and becomes (0.6, 0.8, 0).
  if (length < squareTolerance) {
    m_direction = OdGeVector3d::kXAxis;
    fix = OdString(u"1.0 0.0 0.0");
  } else {
    m_direction = vector / length;
    fix = oddbFormatMessage(host, eNormalized);
  }
  // The direction is already corrected here; without audit info the correction just goes
  // unreported.
  if (!auditInfo)
    return;
  auditInfo->addErrorsFound(1);
  auditInfo->addErrorsFixed(1);
  auditInfo->printError(object, oddbFormatMessage(host, eXAxisDirection),
                        oddbFormatMessage(host, eInvalid), fix);
}

void OdDbMTextImpl::repairZeroHeight(OdAuditInfo* auditInfo, const OdDbObject* object) {
  // Only an exact zero is replaced, by the database's TEXTSIZE or by 0.2 without a database.
  if (m_textHeight != 0.0)
    return;
  OdDbDatabase* owningDatabase = database();
  const double textSize = owningDatabase ? owningDatabase->getTEXTSIZE() : 0.2;
  if (auditInfo) {
    OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
    // Reported before the assignment below, because the message shows the old height.
    auditInfo->printError(object, oddbFormatMessage(host, eHeight_660, m_textHeight),
                          oddbFormatMessage(host, eNot0),
                          oddbFormatMessage(host, eSetTo, textSize));
    auditInfo->addErrorsFound(1);
    auditInfo->addErrorsFixed(1);
  }
  m_textHeight = textSize;
}

OdString OdDbMTextImpl::filedContents(const OdDbFiler* filer, OdAnsiString* narrow) {
  // On this path the narrow output is left untouched, so a caller may rely on it only for a file
  // before AC1021.
  if (!isFileFiler(filer) || filer->dwgVersion() >= OdDb::kAC1021)
    return m_contents;
  OdDbDatabase* owningDatabase = database();
  // The conversion works with a text style, so a missing one is set to the standard style. This
  // changes the object even though the caller is writing it.
  if (m_textStyleId.isNull() && owningDatabase)
    m_textStyleId = owningDatabase->getTextStyleStandardId();
  const OdAnsiString converted =
      oddbConvertMTextToNarrow(m_contents, owningDatabase, m_textStyleId);
  if (narrow)
    *narrow = converted;
  return OdString(converted);
}

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbMText::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdInt32 version = filer->dwgVersion();
  filer->writePoint3d(impl->m_location);
  oddbWriteNormal(filer, impl->m_normal);
  filer->writeVector3d(impl->m_direction);
  filer->writeDouble(impl->m_referenceWidth);
  // The reader repeats this release test. If the two differed, every later field would be read
  // from the wrong place.
  if (version > OdDb::kAC1018b)
    filer->writeDouble(impl->m_definedHeight);
  filer->writeDouble(impl->m_textHeight);
  filer->writeInt16(OdInt16(impl->m_attachment));
  filer->writeInt16(OdInt16(impl->m_drawingDirection));
  filer->writeDouble(impl->m_actualHeight);
  filer->writeDouble(impl->m_actualWidth);
  // A narrow text (a file before 2007) ends at a NUL: the save names the text.
  if (isFileFiler(filer) && version < OdDb::kAC1021 && oddbHoldsNul(impl->m_contents))
    oddbNoteCutAtNul(this);
  // Comes before the style id on purpose: for a file before AC1021 filedContents may set a null
  // style to the standard one, and the next line then writes that id.
  filer->writeString(impl->filedContents(filer, nullptr));
  filer->writeHardPointerId(impl->m_textStyleId);
  if (version > OdDb::kAC1014) {
    filer->writeInt16(impl->m_lineSpacingStyle);
    filer->writeDouble(impl->m_lineSpacingFactor);
    // Carries no setting; the reader reads it and throws it away to stay in step.
    filer->writeBool(false);
  }
  if (version > OdDb::kAC1015) {
    const OdMTextBackgroundSettings& background = impl->m_background;
    filer->writeInt32(OdInt32(background.m_flags));
    // Scale, colour and transparency follow only when bit 1 is set, and the reader tests the same
    // bit of the flags it has just read.
    if (background.m_flags & 1) {
      filer->writeDouble(background.m_scaleFactor);
      background.m_fillColor.dwgOutColor(filer);
      filer->writeInt32(OdInt32(background.m_transparency));
    }
  }
  if (isFileFiler(filer))
    return;
  const OdMTextColumnSettings& columns = impl->m_columns;
  // A single flag comes first, so a text without columns costs the other filers one value.
  filer->writeBool(columns.m_columnType != 0);
  if (columns.m_columnType == 0)
    return;
  filer->writeInt16(OdInt16(columns.m_columnType));
  filer->writeBool(columns.m_autoHeight);
  filer->writeInt32(columns.m_columnCount);
  filer->writeBool(columns.m_flowReversed);
  filer->writeDouble(columns.m_columnWidth);
  filer->writeDouble(columns.m_gutter);
  // Heights are stored only for columns without automatic height. The reader knows this from
  // m_autoHeight, which it has read by then.
  if (columns.m_autoHeight)
    return;
  const OdInt16 count = OdInt16(columns.m_columnHeights.length());
  filer->writeInt16(count);
  for (OdInt16 i = 0; i < count; ++i)
    filer->writeDouble(columns.m_columnHeights[i]);
}

OdResult OdDbMText::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  // The placed fragments were built from the former fields, so they are dropped before new values
  // arrive.
  impl->invalidate();
  const OdInt32 version = filer->dwgVersion();
  OdAuditInfo* auditInfo = filer->getAuditInfo();
  impl->m_location = filer->readPoint3d();
  OdGeVector3d normal;
  oddbReadNormal(filer, normal);
  impl->m_normal = oddbValidateNormal(normal, auditInfo, objectId());
  // The vector is read as an argument of the check, so a bad direction is corrected before it is
  // used.
  impl->setDirectionChecked(filer->readVector3d(), auditInfo, this);
  impl->m_referenceWidth = filer->readDouble();
  if (version > OdDb::kAC1018b)
    impl->m_definedHeight = filer->readDouble();
  impl->m_textHeight = filer->readDouble();
  impl->m_attachment = OdUInt8(filer->readInt16());
  impl->m_drawingDirection = OdUInt8(filer->readInt16());
  impl->m_actualHeight = filer->readDouble();
  impl->m_actualWidth = filer->readDouble();
  impl->m_contents = filer->readString();
  impl->m_textStyleId = filer->readHardPointerId();
  if (version > OdDb::kAC1014) {
    impl->m_lineSpacingStyle = filer->readInt16();
    impl->m_lineSpacingFactor = filer->readDouble();
    filer->readBool();
  }
  if (version > OdDb::kAC1015) {
    OdMTextBackgroundSettings& background = impl->m_background;
    background.m_flags = OdUInt8(filer->readInt32());
    if (background.m_flags & 1) {
      background.m_scaleFactor = filer->readDouble();
      background.m_fillColor.dwgInColor(filer);
      background.m_transparency = OdUInt32(filer->readInt32());
    }
  }
  // Files end here, and only they get the height repair; another filer gets back the height
  // exactly as it was written.
  if (isFileFiler(filer)) {
    impl->repairZeroHeight(auditInfo, this);
    return eOk;
  }
  OdMTextColumnSettings& columns = impl->m_columns;
  if (!filer->readBool()) {
    columns.m_columnType = 0;
    return eOk;
  }
  columns.m_columnType = filer->readInt16();
  columns.m_autoHeight = filer->readBool();
  columns.m_columnCount = filer->readInt32();
  columns.m_flowReversed = filer->readBool();
  columns.m_columnWidth = filer->readDouble();
  columns.m_gutter = filer->readDouble();
  if (!columns.m_autoHeight) {
    const OdUInt16 count = OdUInt16(filer->readInt16());
    // The array takes the stored count first, as the loop writes into existing elements.
    columns.m_columnHeights.resize(count);
    for (OdUInt16 i = 0; i < count; ++i)
      columns.m_columnHeights[i] = filer->readDouble();
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF

void OdDbMTextImpl::writeDxfContents(OdDbDxfFiler* filer) {
  // Wide text is for AC1021 files and for filers that are not files; older files take the narrow
  // path below.
  if (!isFileFiler(filer) || filer->dwgVersion() >= OdDb::kAC1021) {
    if (m_contents.length() < kPieceLength) {
      filer->writeString(1, m_contents);
      return;
    }
    // The pieces end at a NUL: the save names the text.
    if (isFileFiler(filer) && oddbHoldsNul(m_contents)) {
      if (const OdDbObjectPtr object = objectId().openObjectOrNull())
        oddbNoteCutAtNul(object.get());
    }
    OdDbDatabase* owningDatabase = database();
    OdTextIterator iterator(m_contents.wideChars(), m_contents.length(), false,
                            owningDatabase ? OdInt32(owningDatabase->getDWGCODEPAGE()) : 0, nullptr,
                            nullptr);
    OdString piece;
    // nextChunk returns the group code to write with the piece. 1 marks the last piece and ends
    // the loop, and 0 means there is nothing to write. The reader joins groups 1 and 3 in the
    // order they come.
    for (int code = iterator.nextChunk(kPieceLength, piece); code != 0;
         code = iterator.nextChunk(kPieceLength, piece)) {
      filer->writeString(code, piece);
      if (code == 1)
        break;
    }
    return;
  }
  OdAnsiString narrow;
  // Called for the narrow bytes, so the returned string is not used. The test at the top has ruled
  // out the case that leaves them unset.
  filedContents(filer, &narrow);
  // The narrow text ends at a NUL: the save names the text.
  if (oddbHoldsNul(m_contents)) {
    if (const OdDbObjectPtr object = objectId().openObjectOrNull())
      oddbNoteCutAtNul(object.get());
  }
  // The limit applies to the narrow form, whose length can differ from that of m_contents.
  if (narrow.length() < kPieceLength) {
    filer->writeString(1, OdString(narrow));
    return;
  }
  OdAnsiTextIterator iterator(narrow, narrow.codePage());
  OdAnsiString piece;
  for (int code = iterator.nextChunk(kPieceLength, piece); code != 0;
       code = iterator.nextChunk(kPieceLength, piece)) {
    filer->writeString(code, OdString(piece));
    if (code == 1)
      break;
  }
}

void OdDbMText::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  const OdInt32 version = filer->dwgVersion();
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  const bool defaults = filer->includesDefaultValues();
  filer->writeSubclassMarker(OdString(kMTextMarker));
  filer->writePoint3d(10, impl->m_location);
  // Heights below 1e-16, negative ones included, go out as a plain 0.0, which the reader then
  // replaces.
  filer->writeDouble(40, impl->m_textHeight < 1e-16 ? 0.0 : impl->m_textHeight);
  filer->writeDouble(41, impl->m_referenceWidth);
  if (version > OdDb::kAC1018b)
    filer->writeDouble(46, impl->m_definedHeight);
  filer->writeInt16(71, OdInt16(impl->m_attachment));
  filer->writeInt16(72, OdInt16(impl->m_drawingDirection));
  impl->writeDxfContents(filer);
  bool writeStyle = defaults;
  // Without default values the style is left out when it is null or the standard one. Telling that
  // takes a database, hence the error without one.
  if (!writeStyle) {
    OdDbDatabase* owningDatabase = impl->database();
    if (!owningDatabase)
      throw OdError(eNoDatabase);
    writeStyle = !impl->m_textStyleId.isNull() &&
                 impl->m_textStyleId != owningDatabase->getTextStyleStandardId();
  }
  if (writeStyle)
    filer->writeString(7, styleName(impl));
  // Written ahead of the angle in group 50, which the reader turns into a direction with the
  // normal it holds at that moment. Files may omit the Z axis, and a bag gets the normal
  // regardless.
  if (bag || defaults || !impl->m_normal.isEqualTo(OdGeVector3d::kZAxis))
    filer->writeVector3d(210, impl->m_normal, 16);
  if (bag || defaults || !impl->m_direction.isEqualTo(OdGeVector3d::kXAxis))
    filer->writeVector3d(11, impl->m_direction);
  if (bag) {
    // The width and height that follow are results of the layout, so it is brought up to date
    // first.
    impl->ensureLayout(nullptr);
    filer->writeDouble(42, impl->m_actualWidth);
    filer->writeDouble(43, impl->m_actualHeight);
    filer->writeAngle(50, impl->angleInTextPlane(impl->m_direction));
  }
  if (version > OdDb::kAC1014) {
    filer->writeInt16(73, impl->m_lineSpacingStyle);
    filer->writeDouble(44, impl->m_lineSpacingFactor);
  }
  const OdMTextBackgroundSettings& background = impl->m_background;
  // Unlike the DWG writer, this tests for any flag and not just bit 1, and then writes all four
  // settings.
  if (version > OdDb::kAC1015 && background.m_flags != 0) {
    filer->writeUInt32(90, background.m_flags);
    background.m_fillColor.dxfOutColor(filer, 1);
    filer->writeDouble(45, background.m_scaleFactor);
    filer->writeInt32(441, OdInt32(background.m_transparency));
  }
}

OdResult OdDbMText::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // Without the text's own marker there is nothing to read, and the fields stay as they are.
  if (!filer->atSubclassData(OdLiteralString(kMTextMarker)))
    return eOk;
  OdDbMTextImpl* impl = OdDbMTextImpl::getImpl(this);
  impl->invalidate();
  OdAuditInfo* auditInfo = filer->getAuditInfo();
  // Emptied because the pieces below are appended; otherwise they would join the former contents.
  impl->m_contents = OdString();
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 1:
    case 3: {
      OdString piece;
      filer->readString(piece);
      impl->m_contents += piece;
      break;
    }
    case 7: {
      OdString name;
      filer->readString(name);
      impl->setTextStyleByName(this, name, filer);
      break;
    }
    case 10:
      filer->readPoint3d(impl->m_location);
      break;
    case 11: {
      OdGeVector3d direction;
      filer->readVector3d(direction);
      impl->setDirectionChecked(direction, auditInfo, this);
      break;
    }
    case 40:
      impl->m_textHeight = filer->readDouble();
      break;
    case 41:
      impl->m_referenceWidth = filer->readDouble();
      break;
    case 42:
      impl->m_actualWidth = filer->readDouble();
      break;
    case 43:
      impl->m_actualHeight = filer->readDouble();
      break;
    case 44:
      impl->m_lineSpacingFactor = filer->readDouble();
      break;
    case 45:
      impl->m_background.m_scaleFactor = filer->readDouble();
      break;
    case 46:
      impl->m_definedHeight = filer->readDouble();
      break;
    case 50: {
      const double angle = filer->readAngle();
      OdGeVector3d direction(std::cos(angle), std::sin(angle), 0.0);
      // The angle lies in the plane of the text, so the vector is carried to world space by the
      // normal read so far. With the Z axis as normal, a quarter turn gives (0, 1, 0). It has unit
      // length already and skips the direction check. When group 11 is present too, the later of
      // the two wins.
      direction.transformBy(OdGeMatrix3d::planeToWorld(impl->m_normal));
      impl->m_direction = direction;
      break;
    }
    case 63:
      // The item is handed back so that the colour can read its own groups from the first one on.
      filer->pushBackItem();
      impl->m_background.m_fillColor.dxfInColor(filer, 1);
      break;
    case 71:
      impl->m_attachment = OdUInt8(filer->readInt16());
      break;
    case 72: {
      const OdInt16 direction = filer->readInt16();
      // 0 and values above 5 become 5, so 6 is read as 5, while 1 to 5 stay as they are.
      impl->m_drawingDirection = OdUInt8(direction == 0 || direction > 5 ? 5 : direction);
      break;
    }
    case 73:
      impl->m_lineSpacingStyle = filer->readInt16();
      break;
    case 90:
      impl->m_background.m_flags = OdUInt8(filer->readUInt32() & 0xFF);
      break;
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      impl->m_normal = oddbValidateNormal(normal, auditInfo, objectId());
      break;
    }
    case 441:
      impl->m_background.m_transparency = OdUInt32(filer->readInt32());
      break;
    default:
      // The buffer is declared outside the loop, so what it holds lasts from one such group to the
      // next.
      impl->readDxfGroup(this, filer, groupCode, graphics);
      break;
    }
  }
  // Done after the loop, since group 40 may come anywhere or be absent. Filers other than files
  // get the repair too, but without a report.
  impl->repairZeroHeight(isFileFiler(filer) ? auditInfo : nullptr, this);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// The style by name (shared with single-line text)

void OdDbMTextImpl::setTextStyleByName(const OdDbObject* object, const OdString& name,
                                       OdDbFiler* filer) {
  // The style id member is handed over for the shared lookup to work on.
  OdDbTextImpl::setTextStyleByName(database(), object, name, filer, m_textStyleId);
}
