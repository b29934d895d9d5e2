// Single-line text filing: DWG fields (the data-flags form of DWG streams from AC1500, the full
// form otherwise), DXF groups of AC1012 on and of R12 and older, the style by name, narrow text
// for old files and the strike-through round trip through older releases.

#include "database/entities/text/OdDbText.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbNotSavedReport.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/core/values/OdDbFiler.h"
#include "database/core/values/OdDwgStream.h"
#include "database/core/values/OdResBuf.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/internal/OdDbDxfExtrusion.h"
#include "database/entities/text/OdDbStrikeThroughRoundTrip.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "runtime/objects/OdError.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdCodePage.h"

#include <cmath>

namespace {

// Inclusive bound for isZero, in drawing units for lengths and radians for angles. An elevation of
// 5e-11 counts as zero, so the compact form leaves it out and it reads back as exactly 0.
constexpr double kTol = 1e-10;
constexpr double kMaxRotation = 1e16;
// The generation bits that are filed, 0x02 and 0x04. Writers drop other bits of the flags byte;
// readers leave those bits as the object holds them.
constexpr OdUInt8 kGenerationMask = 0x06;
const OdChar kTextMarker[] = u"AcDbText";
// Key of the extension dictionary record that decomposeForSave fills and restoreStrikeThrough
// looks up. Both must use the same key, or the strike-through codes removed at save are not put
// back at load.
const OdChar kRoundTripRecord[] = u"ACAD_XREC_ROUNDTRIP";
// Releases before AC1009 as filers report them.
constexpr OdInt32 kAC1005 = 12;
// The R12 writer tests the two numbers as thresholds: below 12 points are flat with a separate
// elevation group, from 12 on they carry z and the normal is filed, and from 14 on the vertical
// mode is filed too.
constexpr OdInt32 kAC1007 = 14;

// Data flags of the compact DWG form: set when the field is absent (holds its default).
enum : OdUInt8 {
  kNoElevation = 0x01,
  kNoAlignment = 0x02,
  kNoOblique = 0x04,
  kNoRotation = 0x08,
  // The one field whose default is 1 rather than 0, so the writer tests the factor minus 1 and the
  // reader starts from 1.0.
  kNoWidthFactor = 0x10,
  kNoGeneration = 0x20,
  kNoHorizontalMode = 0x40,
  kNoVerticalMode = 0x80,
};

// Applied wherever a rotation is read from a filer. The test is one-sided: 2e16 becomes 0, while
// 1e16 itself and negative angles pass unchanged.
double storedRotation(double rotation) {
  return rotation > kMaxRotation ? 0.0 : rotation;
}

bool isZero(double value) {
  return std::fabs(value) <= kTol;
}

// The DWG stream of a file filer from AC1500 on, which files the compact form; else null.
OdDwgStreamPtr compactStream(OdDbDwgFiler* filer) {
  // Reading and writing both choose their layout through this test, so a given filer type and
  // version gets the same form in both directions. Filers that are not file filers take the full
  // form whatever their version.
  if (filer->filerType() != OdDb::kFileFiler || filer->dwgVersion() < OdDb::kAC1500)
    return OdDwgStreamPtr();
  return OdDwgStream::cast(filer);
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Narrow text and the style by name

OdAnsiString OdDbTextImpl::ansiTextString() const {
  return oddbConvertToNarrowText(m_text, database(), m_textStyleId);
}

// For a file before AC1021 the text is converted to narrow characters and widened again, so the
// string handed to the filer holds just what the narrow form can carry. Other filers get the
// stored text unchanged.
OdString OdDbTextImpl::filedTextString(const OdDbFiler* filer) const {
  if (filer->filerType() != OdDb::kFileFiler || filer->dwgVersion() >= OdDb::kAC1021)
    return m_text;
  return OdString(ansiTextString());
}

void OdDbTextImpl::setTextStyleByName(const OdDbObject* object, const OdString& name,
                                      OdDbFiler* filer) {
  setTextStyleByName(database(), object, name, filer, m_textStyleId);
}

// Looks the name up in the text style table and sets styleId when it is found. An unknown name
// leaves styleId as it was, and without an audit nothing is reported. With an audit, a null
// styleId becomes the standard style, and the error is reported and counted as found and fixed.
void OdDbTextImpl::setTextStyleByName(OdDbDatabase* owningDatabase, const OdDbObject* object,
                                      const OdString& name, OdDbFiler* filer,
                                      OdDbObjectId& styleId) {
  // A text being read may not belong to a database yet, so the filer's serves instead. With
  // neither there is no table to search and OdError 122 is thrown.
  if (!owningDatabase)
    owningDatabase = filer->database();
  if (!owningDatabase)
    throw OdError(eNoDatabase);
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(owningDatabase->getTextStyleTableId().openObjectOrNull().get());
  const OdDbObjectId found = table ? table->getAt(name) : OdDbObjectId();
  if (!found.isNull()) {
    styleId = found;
    return;
  }
  OdAuditInfo* auditInfo = filer->getAuditInfo();
  if (!auditInfo)
    return;
  OdDbHostAppServices* host = owningDatabase->appServices();
  if (styleId.isNull())
    styleId = owningDatabase->getTextStyleStandardId();
  // The name of the style that stays in use, given to the audit as the replacement value. It stays
  // empty when that style does not open.
  OdString kept;
  if (const OdDbSymbolTableRecordPtr record =
          OdDbSymbolTableRecord::cast(styleId.openObjectOrNull().get()))
    kept = record->getName();
  auditInfo->printError(object, oddbFormatMessage(host, eTextStyle, name.wideChars()),
                        oddbFormatMessage(host, eInvalid), kept);
  auditInfo->addErrorsFound(1);
  auditInfo->addErrorsFixed(1);
}

// Runs after all groups are read, so it covers both a text without group 7 and one whose style
// name was not found. It acts for file filers alone and leaves a style that is already set.
// Without a database or a style table the style stays null.
void OdDbTextImpl::setDxfDefaultStyle(OdDbFiler* filer) {
  if (filer->filerType() != OdDb::kFileFiler || !m_textStyleId.isNull())
    return;
  OdDbDatabase* owningDatabase = database() ? database() : filer->database();
  if (!owningDatabase)
    return;
  const OdDbSymbolTablePtr table =
      OdDbSymbolTable::cast(owningDatabase->getTextStyleTableId().openObjectOrNull().get());
  if (table)
    m_textStyleId = table->getAt(OdString(u"Standard"));
}

// The name of the text's style (the standard one when none is set); empty when it does not open.
static OdString styleName(const OdDbTextImpl* impl) {
  OdDbObjectId styleId = impl->m_textStyleId;
  if (styleId.isNull() && impl->database())
    styleId = impl->database()->getTextStyleStandardId();
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(styleId.openObjectOrNull().get());
  return record ? record->getName() : OdString();
}

// Whether group 7 is written: always when the filer writes defaults (never in R12), else only
// for a style other than the standard one. OdError 122 when that test needs a database the text
// lacks.
static bool writesStyleName(const OdDbTextImpl* impl, OdDbDxfFiler* filer, bool r12) {
  if (!r12 && filer->includesDefaultValues())
    return true;
  OdDbDatabase* owningDatabase = impl->database();
  if (!owningDatabase)
    throw OdError(eNoDatabase);
  // A null style counts as the standard one and writes no group 7; when a file is read back,
  // setDxfDefaultStyle fills in the style named "Standard".
  return !impl->m_textStyleId.isNull() &&
         impl->m_textStyleId != owningDatabase->getTextStyleStandardId();
}

// ---------------------------------------------------------------------------------------------
// DWG

void OdDbText::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const OdDwgStreamPtr stream = compactStream(filer);
  const OdUInt8 generation = impl->m_generationFlags & kGenerationMask;
  // A narrow text (a file before 2007) ends at a NUL: the save names the text.
  if (filer->filerType() == OdDb::kFileFiler && filer->dwgVersion() < OdDb::kAC1021 &&
      oddbHoldsNul(impl->m_text))
    oddbNoteCutAtNul(this);
  if (stream) {
    // Each test sets a bit for a field that holds its default. A left, baseline text at elevation
    // 0 with a zero alignment point, no rotation, oblique or mirroring and width factor 1 gives
    // 0xFF, leaving position, normal, thickness, height and string. Rotating it by 0.5 clears
    // 0x08, giving 0xF7, and adds one double.
    OdUInt8 flags = 0;
    if (isZero(impl->m_elevation))
      flags |= kNoElevation;
    // The alignment point is compared with the origin, not with the position, and both coordinates
    // must be zero: (5, 0) is filed in full.
    if (isZero(impl->m_alignmentPoint.x) && isZero(impl->m_alignmentPoint.y))
      flags |= kNoAlignment;
    if (isZero(impl->m_oblique))
      flags |= kNoOblique;
    if (isZero(impl->m_rotation))
      flags |= kNoRotation;
    if (isZero(impl->m_widthFactor - 1.0))
      flags |= kNoWidthFactor;
    if (generation == 0)
      flags |= kNoGeneration;
    if (impl->m_horizontalMode == 0)
      flags |= kNoHorizontalMode;
    if (impl->m_verticalMode == 0)
      flags |= kNoVerticalMode;
    // The flags go ahead of the fields because the reader needs them to know which fields follow.
    // From here on the order must match the compact branch of readDwgFields.
    stream->writeUInt8(flags);
    if (!(flags & kNoElevation))
      stream->writeRawDouble(impl->m_elevation);
    stream->writeRawDouble(impl->m_position.x);
    stream->writeRawDouble(impl->m_position.y);
    if (!(flags & kNoAlignment)) {
      // Each alignment coordinate is coded with the position's coordinate as its default. The
      // position therefore has to be written, and read, before it.
      stream->writeDoubleWithDefault(impl->m_alignmentPoint.x, impl->m_position.x);
      stream->writeDoubleWithDefault(impl->m_alignmentPoint.y, impl->m_position.y);
    }
    oddbWriteExtrusion(filer, impl->m_normal);
    oddbWriteThickness(filer, impl->m_thickness);
    if (!(flags & kNoOblique))
      stream->writeRawDouble(impl->m_oblique);
    if (!(flags & kNoRotation))
      stream->writeRawDouble(impl->m_rotation);
    stream->writeRawDouble(impl->m_height);
    if (!(flags & kNoWidthFactor))
      stream->writeRawDouble(impl->m_widthFactor);
    stream->writeString(impl->filedTextString(filer));
    if (!(flags & kNoGeneration))
      stream->writeInt16(OdInt16(generation));
    if (!(flags & kNoHorizontalMode))
      stream->writeInt16(OdInt16(impl->m_horizontalMode));
    if (!(flags & kNoVerticalMode))
      stream->writeInt16(OdInt16(impl->m_verticalMode));
  } else {
    // Raw doubles where a DWG stream has them; other filers file plain doubles.
    const OdDwgStreamPtr raw =
        filer->filerType() == OdDb::kFileFiler ? OdDwgStream::cast(filer) : OdDwgStreamPtr();
    // Only the four point coordinates go through this helper. Elevation, angles, height and width
    // factor are plain doubles in the full form, and the reader makes the same split.
    auto writeRaw = [&](double value) {
      if (raw)
        raw->writeRawDouble(value);
      else
        filer->writeDouble(value);
    };
    // The full form has no flags byte and files each field even at its default. Its order differs
    // in kind from the compact form, so a change here must be made in the else branch of
    // readDwgFields as well.
    filer->writeDouble(impl->m_elevation);
    writeRaw(impl->m_position.x);
    writeRaw(impl->m_position.y);
    writeRaw(impl->m_alignmentPoint.x);
    writeRaw(impl->m_alignmentPoint.y);
    oddbWriteExtrusion(filer, impl->m_normal);
    oddbWriteThickness(filer, impl->m_thickness);
    filer->writeDouble(impl->m_oblique);
    filer->writeDouble(impl->m_rotation);
    filer->writeDouble(impl->m_height);
    filer->writeDouble(impl->m_widthFactor);
    filer->writeString(impl->filedTextString(filer));
    filer->writeInt16(OdInt16(generation));
    filer->writeInt16(OdInt16(impl->m_horizontalMode));
    filer->writeInt16(OdInt16(impl->m_verticalMode));
  }
  // Although the method is const, writing settles a null style on the text itself, so the filed
  // pointer and the object agree afterwards. A text without a database files the null id.
  if (impl->m_textStyleId.isNull() && impl->database())
    impl->m_textStyleId = impl->database()->getTextStyleStandardId();
  filer->writeHardPointerId(impl->m_textStyleId);
}

OdResult OdDbText::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  // If the entity part fails, its result is returned before any text field is touched.
  const OdResult result = OdDbEntity::readDwgFields(filer);
  if (result != eOk)
    return result;
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const OdDwgStreamPtr stream = compactStream(filer);
  // These starting values stand in for fields the flags mark as absent: width factor 1, the other
  // numbers 0. The fields are read into locals and stored after the last read, so the text's own
  // fields do not change while the record is still being read.
  OdUInt8 flags = 0;
  double elevation = 0.0;
  OdGePoint2d position;
  OdGePoint2d alignment;
  double oblique = 0.0;
  double rotation = 0.0;
  double widthFactor = 1.0;
  OdInt16 generation = 0;
  OdInt16 horizontal = 0;
  OdInt16 vertical = 0;
  OdGeVector3d normal;
  double thickness = 0.0;
  double height = 0.0;
  OdString text;
  if (stream) {
    flags = stream->readUInt8();
    if (!(flags & kNoElevation))
      elevation = stream->readRawDouble();
    position.x = stream->readRawDouble();
    position.y = stream->readRawDouble();
    if (!(flags & kNoAlignment)) {
      // The position read just above supplies the default, mirroring the writer. When the flag
      // marks the point absent, alignment keeps its initial value and does not take the position.
      alignment.x = stream->readDoubleWithDefault(position.x);
      alignment.y = stream->readDoubleWithDefault(position.y);
    }
    oddbReadExtrusion(filer, normal);
    thickness = oddbReadThickness(filer);
    if (!(flags & kNoOblique))
      oblique = stream->readRawDouble();
    if (!(flags & kNoRotation))
      rotation = stream->readRawDouble();
    height = stream->readRawDouble();
    if (!(flags & kNoWidthFactor))
      widthFactor = stream->readRawDouble();
    text = stream->readString();
    if (!(flags & kNoGeneration))
      generation = stream->readInt16();
    if (!(flags & kNoHorizontalMode))
      horizontal = stream->readInt16();
    if (!(flags & kNoVerticalMode))
      vertical = stream->readInt16();
  } else {
    const OdDwgStreamPtr raw =
        filer->filerType() == OdDb::kFileFiler ? OdDwgStream::cast(filer) : OdDwgStreamPtr();
    // The counterpart of writeRaw: raw doubles from a DWG file stream, plain doubles from other
    // filers, and again for the four point coordinates alone.
    auto readRaw = [&]() { return raw ? raw->readRawDouble() : filer->readDouble(); };
    elevation = filer->readDouble();
    position.x = readRaw();
    position.y = readRaw();
    alignment.x = readRaw();
    alignment.y = readRaw();
    oddbReadExtrusion(filer, normal);
    thickness = oddbReadThickness(filer);
    oblique = filer->readDouble();
    rotation = filer->readDouble();
    height = filer->readDouble();
    widthFactor = filer->readDouble();
    text = filer->readString();
    generation = filer->readInt16();
    horizontal = filer->readInt16();
    vertical = filer->readInt16();
  }
  // The style pointer closes both forms and is read once for them.
  const OdDbObjectId styleId = filer->readHardPointerId();

  impl->m_elevation = elevation;
  impl->m_position = position;
  impl->m_alignmentPoint = alignment;
  impl->m_normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
  impl->setThickness(thickness);
  impl->m_oblique = oblique;
  impl->m_rotation = storedRotation(rotation);
  impl->m_height = height;
  impl->m_widthFactor = widthFactor;
  impl->m_text = text;
  // Replaces the two filed bits and keeps the rest. With 0x05 held and 0x0A read, 0x05 without the
  // mask is 0x01, 0x0A within it is 0x02, and the result is 0x03.
  impl->m_generationFlags = OdUInt8((impl->m_generationFlags & ~kGenerationMask) |
                                    (OdUInt8(generation) & kGenerationMask));
  impl->m_horizontalMode = OdUInt8(horizontal);
  impl->m_verticalMode = OdUInt8(vertical);
  impl->m_textStyleId = styleId;
  // A text read before it belongs to a database takes the one its style lives in. One already set
  // is not replaced.
  if (!impl->m_pDatabase && !styleId.isNull())
    impl->m_pDatabase = styleId.ownDatabase();
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF from AC1012

void OdDbTextImpl::writeDxfTextGroups(OdDbDxfFiler* filer) const {
  // The two points share the text's single elevation as z, since both lie in the plane of the
  // text.
  const OdGePoint3d position(m_position.x, m_position.y, m_elevation);
  const OdGePoint3d alignment(m_alignmentPoint.x, m_alignmentPoint.y, m_elevation);
  const OdUInt8 generation = m_generationFlags & kGenerationMask;
  filer->writeSubclassMarker(OdString(kTextMarker));
  // A bag receives the groups without omission of defaults, the style name in every case and the
  // stored text without narrowing. The alignment point is included even for a left, baseline text.
  if (filer->filerType() == OdDb::kBagFiler) {
    filer->writeDouble(39, m_thickness);
    filer->writePoint3d(10, position);
    filer->writeDouble(40, m_height);
    filer->writeString(1, m_text);
    filer->writeAngle(50, m_rotation);
    filer->writeDouble(41, m_widthFactor);
    filer->writeAngle(51, m_oblique);
    filer->writeString(7, styleName(this));
    filer->writeInt16(71, OdInt16(generation));
    filer->writeInt16(72, OdInt16(m_horizontalMode));
    filer->writePoint3d(11, alignment);
    filer->writeVector3d(210, m_normal, 16);
    return;
  }
  // From here on, groups at their default are left out. Position, height and text string are
  // written regardless.
  filer->writeDoubleUnlessDefault(39, m_thickness, 0.0);
  filer->writePoint3d(10, position);
  filer->writeDouble(40, m_height);
  // A narrow text (a file before 2007) ends at a NUL: the save names the text.
  if (filer->filerType() == OdDb::kFileFiler && filer->dwgVersion() < OdDb::kAC1021 &&
      oddbHoldsNul(m_text)) {
    // The note needs the object, while this class holds its data only, so the object is opened
    // through its id. When it does not open, the text is still written but no note is made.
    if (const OdDbObjectPtr object = objectId().openObjectOrNull())
      oddbNoteCutAtNul(object.get());
  }
  filer->writeString(1, filedTextString(filer));
  filer->writeAngleUnlessDefault(50, m_rotation, 0.0);
  filer->writeDoubleUnlessDefault(41, m_widthFactor, 1.0);
  filer->writeAngleUnlessDefault(51, m_oblique, 0.0);
  if (writesStyleName(this, filer, false))
    filer->writeString(7, styleName(this));
  filer->writeInt16UnlessDefault(71, OdInt16(generation), 0);
  filer->writeInt16UnlessDefault(72, OdInt16(m_horizontalMode), 0);
  // A left, baseline text is placed by its position alone. Either mode being nonzero is enough to
  // file the point: horizontal 0 with vertical 2 writes group 11.
  if (m_horizontalMode != 0 || m_verticalMode != 0)
    filer->writePoint3d(11, alignment);
  filer->writeVector3dUnlessDefault(210, m_normal, OdGeVector3d::kZAxis, 16);
}

void OdDbText::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  impl->writeDxfTextGroups(filer);
  // The second section under the same marker holds just the vertical mode. readDxfFields expects
  // the two sections in this order.
  filer->writeSubclassMarker(OdString(kTextMarker));
  if (filer->filerType() == OdDb::kBagFiler)
    filer->writeInt16(73, OdInt16(impl->m_verticalMode));
  else
    filer->writeInt16UnlessDefault(73, OdInt16(impl->m_verticalMode), 0);
}

// Reads one "AcDbText" section, with groups in whatever order they come. Values start from what
// the text already holds, so an omitted group leaves its field unchanged. Codes not handled here
// go to readDxfGroup, which is given the same graphics buffer each time.
OdResult OdDbTextImpl::readDxfTextGroups(OdDbText* text, OdDbDxfFiler* filer) {
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdGePoint3d position(m_position.x, m_position.y, m_elevation);
  OdGePoint3d alignment(m_alignmentPoint.x, m_alignmentPoint.y, m_elevation);
  double elevation = m_elevation;
  bool positionRead = false;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 1:
      filer->readString(m_text);
      break;
    case 7: {
      OdString name;
      filer->readString(name);
      setTextStyleByName(text, name, filer);
      break;
    }
    case 10:
      filer->readPoint3d(position);
      alignment.z = position.z;
      // In a file the last of groups 10 and 11 sets the elevation; in a bag the first group 10
      // settles it. With z 2 in group 10 and then z 5 in group 11, a file gives 5 and a bag 2.
      if (!bag || !positionRead)
        elevation = position.z;
      positionRead = true;
      break;
    case 11:
      filer->readPoint3d(alignment);
      position.z = alignment.z;
      if (!bag || !positionRead)
        elevation = alignment.z;
      break;
    case 39:
      setThickness(filer->readDouble());
      break;
    case 40:
      m_height = filer->readDouble();
      break;
    case 41:
      m_widthFactor = filer->readDouble();
      break;
    case 50:
      m_rotation = storedRotation(filer->readAngle());
      break;
    case 51:
      m_oblique = filer->readAngle();
      break;
    case 71:
      m_generationFlags = OdUInt8((m_generationFlags & ~kGenerationMask) |
                                  (OdUInt8(filer->readInt16()) & kGenerationMask));
      break;
    case 72:
      m_horizontalMode = OdUInt8(filer->readInt16());
      break;
    // The vertical mode is also accepted in the first section, though the writer puts it in the
    // second.
    case 73:
      m_verticalMode = OdUInt8(filer->readInt16());
      break;
    case 210:
      m_normal = oddbReadDxfExtrusion(filer, text->objectId());
      break;
    default:
      readDxfGroup(text, filer, groupCode, graphics);
      break;
    }
  }
  // The points are stored once the loop has ended, because a later group may still change the
  // elevation.
  m_position.set(position.x, position.y);
  m_alignmentPoint.set(alignment.x, alignment.y);
  m_elevation = elevation;
  // Written as a negated comparison so that zero, negative and not-a-number heights from a file
  // all become the database's TEXTSIZE. Heights from a bag are kept as given.
  if (filer->filerType() == OdDb::kFileFiler && !(m_height > 0.0) && database())
    m_height = database()->getTEXTSIZE();
  setDxfDefaultStyle(filer);
  return eOk;
}

OdResult OdDbText::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  const OdResult result = OdDbEntity::readDxfFields(filer);
  if (result != eOk)
    return result;
  // An object without the text marker is not an error: the text keeps its values and the read
  // succeeds.
  if (!filer->atSubclassData(OdLiteralString(kTextMarker)))
    return eOk;
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  impl->readDxfTextGroups(this, filer);
  // The second section is optional; without it the vertical mode stays as it was.
  if (!filer->atSubclassData(OdLiteralString(kTextMarker)))
    return eOk;
  OdBinaryData graphics;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    if (groupCode == 73)
      impl->m_verticalMode = OdUInt8(filer->readInt16());
    else
      impl->readDxfGroup(this, filer, groupCode, graphics);
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// R12 DXF

void OdDbText::writeDxfFieldsR12(OdDbDxfFiler* filer) const {
  // The R12 form has no subclass markers. The layout depends on the release the filer reports, and
  // the string is handed over as stored, without filedTextString.
  OdDbEntity::writeDxfFieldsR12(filer);
  const OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const OdInt32 version = filer->dwgVersion();
  filer->writeDoubleUnlessDefault(39, impl->m_thickness, 0.0);
  // Below 12 the points are two-dimensional, so the elevation needs a group of its own and is left
  // out when 0. From 12 on it travels as the z of the point.
  if (version < kAC1005) {
    filer->writeDoubleUnlessDefault(38, impl->m_elevation, 0.0);
    filer->writePoint2d(10, impl->m_position);
  } else {
    filer->writePoint3d(10, OdGePoint3d(impl->m_position.x, impl->m_position.y, impl->m_elevation));
  }
  filer->writeDouble(40, impl->m_height);
  filer->writeString(1, impl->m_text);
  filer->writeAngleUnlessDefault(50, impl->m_rotation, 0.0);
  filer->writeDoubleUnlessDefault(41, impl->m_widthFactor, 1.0);
  filer->writeAngleUnlessDefault(51, impl->m_oblique, 0.0);
  if (writesStyleName(impl, filer, true))
    filer->writeString(7, styleName(impl));
  filer->writeInt16UnlessDefault(71, OdInt16(impl->m_generationFlags & kGenerationMask), 0);
  filer->writeInt16UnlessDefault(72, OdInt16(impl->m_horizontalMode), 0);
  const OdGePoint3d alignment(impl->m_alignmentPoint.x, impl->m_alignmentPoint.y,
                              impl->m_elevation);
  if (impl->m_horizontalMode != 0) {
    if (version < kAC1005)
      filer->writePoint2d(11, impl->m_alignmentPoint);
    else
      filer->writePoint3d(11, alignment);
  } else if (version >= kAC1007 && impl->m_verticalMode != 0) {
    filer->writePoint3d(11, alignment);
  }
  if (version >= kAC1005)
    filer->writeVector3dUnlessDefault(210, impl->m_normal, OdGeVector3d::kZAxis, 16);
  if (version >= kAC1007)
    filer->writeInt16UnlessDefault(73, OdInt16(impl->m_verticalMode), 0);
}

// Reads the text's groups and the common entity groups in one loop, since nothing separates them
// here. It stops at the end of the object or at its extended data, which is left unread.
OdResult OdDbText::readDxfFieldsR12(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  OdDbTextImpl* impl = OdDbTextImpl::getImpl(this);
  const bool bag = filer->filerType() == OdDb::kBagFiler;
  OdGePoint3d position(impl->m_position.x, impl->m_position.y, impl->m_elevation);
  OdGePoint3d alignment(impl->m_alignmentPoint.x, impl->m_alignmentPoint.y, impl->m_elevation);
  OdDbR12ExtrusionReader extrusion;
  bool positionZ = false;
  bool alignmentZ = false;
  double elevation = 0.0;
  OdBinaryData dropped;
  while (!filer->atEndOfObject() && !filer->atExtendedData()) {
    const int groupCode = filer->nextItem();
    // In a file z comes as its own group 30, while a bag delivers the whole point under 10. Either
    // way the alignment point takes the position's z, so a text without group 11 still ends with
    // the right elevation below.
    if (oddbReadR12PointGroup(filer, groupCode, 10, bag, position, positionZ)) {
      if (groupCode == 30 || (bag && groupCode == 10))
        alignment.z = position.z;
      continue;
    }
    if (oddbReadR12PointGroup(filer, groupCode, 11, bag, alignment, alignmentZ) ||
        extrusion.readGroup(filer, groupCode, bag))
      continue;
    switch (groupCode) {
    case 1:
      filer->readString(impl->m_text);
      break;
    case 7: {
      OdString name;
      filer->readString(name);
      impl->setTextStyleByName(this, name, filer);
      break;
    }
    case 38:
      elevation = filer->readDouble();
      break;
    case 40:
      impl->m_height = filer->readDouble();
      break;
    case 41:
      impl->m_widthFactor = filer->readDouble();
      break;
    case 50:
      impl->m_rotation = storedRotation(filer->readAngle());
      break;
    case 51:
      impl->m_oblique = filer->readAngle();
      break;
    case 71:
      impl->m_generationFlags = OdUInt8((impl->m_generationFlags & ~kGenerationMask) |
                                        (OdUInt8(filer->readInt16()) & kGenerationMask));
      break;
    case 72:
      impl->m_horizontalMode = OdUInt8(filer->readInt16());
      break;
    case 73:
      impl->m_verticalMode = OdUInt8(filer->readInt16());
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  // Group 38 may stand before or after the points, so it is weighed after the loop, and a z read
  // with the position takes precedence. Position (1, 2) without z and group 38 of 3 gives both
  // points z 3 and the text elevation 3. A zero group 38 changes nothing.
  if (!isZero(elevation) && !positionZ)
    position.z = alignment.z = elevation;
  // The normal may arrive spread over several groups, so it is applied once they have all been
  // read.
  extrusion.applyTo(impl->m_normal, filer, objectId());
  impl->m_position.set(position.x, position.y);
  impl->m_alignmentPoint.set(alignment.x, alignment.y);
  // The alignment point's z is the one to keep: it follows the position's z or group 38, and a z
  // of its own read later replaces it. Group 30 of 2 followed by group 31 of 5 gives elevation 5.
  impl->m_elevation = alignment.z;
  // Unlike the reader for later releases, this applies to bags as well as files.
  if (!(impl->m_height > 0.0) && impl->database())
    impl->m_height = impl->database()->getTEXTSIZE();
  impl->setDxfDefaultStyle(filer);
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Strike-through round trip

void OdDbTextImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                    OdDb::DwgVersion version) {
  OdDbEntityImpl::decomposeForSave(object, format, version);
  // Strike-through codes are taken out only for files up to AC1024; later versions keep the text
  // as it is.
  if (version > OdDb::kAC1024)
    return;
  if (m_text.findSubstring(u"%%K") < 0 && m_text.findSubstring(u"%%k") < 0)
    return;
  const OdString copy =
      oddbRemoveStrikeThroughCodes(m_text, u"%%%", u"\xFFFE\xEFFE\xEFFE", u"%%K", u"%%k");
  // The search above is a plain one and also hits the end of "%%%k". When the removal changes
  // nothing there is nothing to restore, so no record is made.
  if (copy == m_text)
    return;
  // The record must be made before the text is replaced: it takes the shortened text, to recognise
  // it at load, and the full text to put back.
  object->openOrCreateExtensionXrecord(OdString(kRoundTripRecord))
      ->setFromResBufChain(oddbStrikeThroughEntry(copy, m_text).get());
  m_text = copy;
}

void OdDbTextImpl::composeForLoad(OdDbObject* object, OdDb::SaveType format,
                                  OdDb::DwgVersion version, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::composeForLoad(object, format, version, auditInfo);
  // The codes come back before any realignment, because adjustAlignment places the text by
  // measuring it.
  restoreStrikeThrough(object, version);
  // Only a justified text from DXF can be realigned, and only if the host asks for it. DWG texts
  // and left, baseline texts keep the position they were read with.
  if (format == OdDb::kDwg || (m_horizontalMode == 0 && m_verticalMode == 0))
    return;
  OdDbDatabase* owningDatabase = database();
  OdDbHostAppServices* host = owningDatabase ? owningDatabase->appServices() : nullptr;
  if (!host || !host->getDxfTextAdjustAlignment())
    return;
  if (OdDbText* text = OdDbText::cast(object).get())
    text->adjustAlignment(owningDatabase);
}

// Puts back the text saved by decomposeForSave and clears away its record. The dictionary and the
// record are opened for write because the record is erased at the end. If either is missing the
// text stays as loaded.
void OdDbTextImpl::restoreStrikeThrough(OdDbObject* object, OdDb::DwgVersion version) {
  const OdDbObjectId dictionaryId = object->extensionDictionary();
  if (dictionaryId.isNull())
    return;
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::cast(dictionaryId.openObjectOrNull(OdDb::kForWrite).get());
  if (dictionary.isNull())
    return;
  const OdDbXrecordPtr record = OdDbXrecord::cast(
      dictionary->openEntryByName(OdString(kRoundTripRecord), OdDb::kForWrite).get());
  if (record.isNull())
    return;
  OdDbStrikeThroughData data;
  // Only the strike-through entry's items are read; those of other entries are passed over.
  for (OdResBufPtr item = record->getResBufChain(); item;) {
    if (oddbIsStrikeThroughEntry(item.get()))
      item = oddbReadStrikeThroughItems(item->next(), object, data);
    else
      item = item->next();
  }
  // The full text is restored only if the loaded text still matches the shortened one in the
  // record. A text changed in between keeps its new contents.
  if (data.hasText) {
    if (version >= OdDb::kAC1021) {
      if (data.matches(m_text))
        m_text = data.fullText;
    } else {
      // Files before AC1021 hold narrow text, so the match is made on a checksum of the text
      // converted to the drawing's code page, not on the wide characters.
      const OdInt32 codePage = oddbDrawingCodePage(database());
      const OdAnsiString narrow(m_text, codePage);
      if (data.matches(odrxStringChecksum(narrow)))
        m_text = data.fullText;
    }
  }
  // The record goes whether or not it matched. The next save to an older release makes a new one
  // if the text still has codes.
  record->erase(true);
  dictionary->downgradeToRead();
  // The erased record may have been the dictionary's last entry, in which case the empty
  // dictionary goes too. An object that has fields skips this step.
  if (!object->hasFields())
    object->eraseEmptyExtensionDictionary();
}
