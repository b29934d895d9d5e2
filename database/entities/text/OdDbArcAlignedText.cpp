// Arc-aligned text: registration, filing, the link to its arc, transformation, explode and the
// character-by-character layout along the arc.

#include "database/entities/text/OdDbArcAlignedText.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/explode/OdGiDrawObjectForExplode.h"
#include "database/entities/text/OdDbArcAlignedTextImpl.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "graphics/vectorise/OdTextIterator.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/text/OdCodePage.h"
#include "runtime/text/OdDToStr.h"
#include "runtime/text/OdFormatDouble.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace {

constexpr double kTwoPi = 2.0 * std::numbers::pi;
// Text sizes of this magnitude or less count as unset; draw then takes the last height used with
// the text style, if the style record opens.
constexpr double kZeroHeight = 1e-10;
const OdChar kSubclass[] = u"AcDbArcAlignedText";

// The arc sine of a value clamped into [-1, 1], so that a character too wide for its circle
// still gets a finite angle.
double clampedAsin(double value) {
  // The ink width alone cannot push the ratio past 1, because the corner radius sqrt(r*r + w*w/4)
  // is at least half the width. Added spacing can: with r = 3 and ink width 8 the corner radius is
  // 5 and the ratio 0.8, but with spacing 4 the ratio becomes 12 / 10 = 1.2, which is clamped to 1
  // and gives pi / 2.
  return std::asin(std::clamp(value, -1.0, 1.0));
}

// The characters of the text, a surrogate pair kept whole.
std::vector<OdString> charactersOf(const OdString& text) {
  std::vector<OdString> result;
  const OdChar* chars = text.wideChars();
  const int length = text.length();
  for (int i = 0; i < length; ++i) {
    int count = 1;
    // A high surrogate joins the next unit only when that unit is a low surrogate; an unpaired one
    // becomes a character of its own. The length test has to come before chars[i + 1] is read.
    if (chars[i] >= 0xD800 && chars[i] < 0xDC00 && i + 1 < length && chars[i + 1] >= 0xDC00 &&
        chars[i + 1] < 0xE000)
      count = 2;
    result.emplace_back(chars + i, count);
    // The loop header already steps over one unit, so this adds a step just for the second half of
    // a pair.
    i += count - 1;
  }
  return result;
}

// Text for the reals that DWG files keep as text.
OdString realText(double value) {
  // readDwgFields turns this text back with odrxStringToDouble, so a real filed this way returns
  // with the precision kept here, not with that of a double.
  return odrxFormatDouble(value, 'g', 7);
}

// Only the low 16 bits count as the index, and an index above 257 falls back to 256, by layer. So
// 0x10007 gives colour 7, while 300 and -1 (low word 0xFFFF) both give 256.
OdUInt32 colorFromIndex(OdUInt32 word) {
  const OdUInt16 index = OdUInt16(word & 0xFFFF);
  return index > 257 ? OdCmColor::valueOfColorIndex(256) : OdCmColor::valueOfColorIndex(index);
}

// Pops the model transform when the drawing leaves, an error included.
class ModelTransformScope {
public:
  // The geometry is kept by reference and must outlive the scope. If the push itself throws, the
  // destructor does not run, so no transform is popped that was never pushed.
  ModelTransformScope(OdGiGeometry& geometry, const OdGeMatrix3d& transform)
      : m_geometry(geometry) {
    m_geometry.pushModelTransform(transform);
  }
  ~ModelTransformScope() { m_geometry.popModelTransform(); }
  // A copy would pop the same transform a second time.
  ModelTransformScope(const ModelTransformScope&) = delete;
  ModelTransformScope& operator=(const ModelTransformScope&) = delete;

private:
  OdGiGeometry& m_geometry;
};

// The angle of a world point about the centre in the plane system of the normal.
double angleInPlane(const OdGePoint3d& point, const OdGePoint3d& center,
                    const OdGeVector3d& normal) {
  const OdGeVector3d local = OdGeMatrix3d::worldToPlane(normal) * (point - center);
  double angle = std::atan2(local.y, local.x);
  // atan2 answers between -pi and pi; negative angles are raised by a full turn to match arc
  // angles counted from 0. A point straight below the centre gives -pi / 2 and leaves as 3 pi / 2.
  if (angle < 0.0)
    angle += kTwoPi;
  return angle;
}

} // namespace

// The class name given here is the same text as kSubclass, the marker that DXF filing writes and
// looks for, so the two have to stay equal.
OD_RX_DEFINE_CLASS(OdDbArcAlignedText, OdDbEntity, &OdDbArcAlignedText::pseudoConstructor,
                   .dwgVersion = 21, .maintVersion = 0, .proxyFlags = 0,
                   .dxfName = u"ARCALIGNEDTEXT",
                   .appName = u"ATEXT|AutoCAD Express Tool|lumdex-support@lumdex.example",
                   .customFlags = 131, .className = u"AcDbArcAlignedText")

void OdDbArcAlignedText::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbArcAlignedText, OdDbArcAlignedTextImpl)

void OdDbArcAlignedText::registerClass() {
  rxInit();
}

void OdDbArcAlignedText::unregisterClass() {
  rxUninit();
}

// The cast is unchecked and relies on the pseudo constructor pairing this entity with this data
// class. It takes a const entity and hands out mutable data, which is how the const drawing and
// filing methods can store the layouts and the fallback style.
OdDbArcAlignedTextImpl* OdDbArcAlignedTextImpl::getImpl(const OdDbArcAlignedText* text) {
  return static_cast<OdDbArcAlignedTextImpl*>(OdDbObjectImpl::getImpl(text));
}

void OdDbArcAlignedTextImpl::audit(OdDbEntity* entity, OdAuditInfo* auditInfo) {
  OdDbEntityImpl::audit(entity, auditInfo);
}

void OdDbArcAlignedTextImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                              OdDb::DwgVersion version) {
  OdDbEntityImpl::decomposeForSave(object, format, version);
  // Releases after R14 keep the entity as it is. An object without an id is not in a drawing, so
  // there is nothing to put a block in place of.
  if (version > OdDb::kAC1014 || object->objectId().isNull())
    return;
  if (OdDbEntity* entity = OdDbEntity::cast(object).get())
    oddbExplodeIntoAnonymousBlock(entity, version, true);
}

// ---------------------------------------------------------------------------------------------
// The arc

void OdDbArcAlignedTextImpl::copyArcGeometry(const OdDbObject* object) {
  // An object that is no arc changes nothing, so the text keeps the geometry it had. The layouts
  // are not emptied here: onModifiedGraphics does that itself, and otherwise handleClose does it
  // for a modified text.
  const OdDbArc* arc = OdDbArc::cast(object).get();
  if (!arc)
    return;
  center = arc->center();
  radius = arc->radius();
  startAngle = arc->startAngle();
  endAngle = arc->endAngle();
  normal = arc->normal();
}

void OdDbArcAlignedTextImpl::setArcId(const OdDbObjectId& newArcId) {
  // Setting the same arc again returns before anything is opened, so it does not refresh the
  // copied geometry either.
  if (newArcId == arcId)
    return;
  OdDbArcPtr newArc;
  // The new arc is opened and checked before the old link is touched. If the id does not open or
  // is no arc, the error leaves the text attached to its former arc with its geometry unchanged.
  if (!newArcId.isNull()) {
    const OdDbObjectPtr object = newArcId.openObjectOrThrow(OdDb::kForWrite);
    newArc = OdDbArc::cast(object.get());
    if (newArc.isNull())
      throw OdError(eNotThatKindOfClass);
  }
  // The old arc has to lose its reactor before arcId is overwritten, since that id is the only way
  // back to it.
  if (!arcId.isNull()) {
    try {
      if (const OdDbObjectPtr oldArc = arcId.openObjectOrNull(OdDb::kForWrite))
        oldArc->removePersistentReactor(objectId());
    } catch (const OdError&) {
      // An arc that cannot be opened keeps its list; the text forgets it all the same.
    }
  }
  arcId = newArcId;
  // The reactor is what brings the arc's later changes to onModifiedGraphics and its erasing to
  // onErased. When detaching, this part is skipped and the last copied geometry stays, so the text
  // can still be laid out.
  if (!newArc.isNull()) {
    newArc->addPersistentReactor(objectId());
    copyArcGeometry(newArc.get());
  }
}

void OdDbArcAlignedText::onErased(const OdDbObject* object, bool erasing) {
  requireOpenForNotify();
  if (!object || object->isUndoing())
    return;
  requireOpenForWrite();
  OdDbArcAlignedTextImpl* impl = OdDbArcAlignedTextImpl::getImpl(this);
  // Only the erasing of the attached arc counts. Once detached, the text does not find its way
  // back when the arc is unerased, because arcId is null by then.
  if (erasing && !impl->arcId.isNull() && object->objectId() == impl->arcId)
    impl->setArcId(OdDbObjectId());
}

void OdDbArcAlignedText::onModifiedGraphics(const OdDbObject* object) {
  requireOpenForNotify();
  if (!object || object->isUndoing())
    return;
  requireOpenForWrite();
  OdDbArcAlignedTextImpl* impl = OdDbArcAlignedTextImpl::getImpl(this);
  if (impl->arcId.isNull() || object->objectId() != impl->arcId)
    return;
  // Draw reuses the layouts as long as the list is not empty, so they must go together with the
  // old radius and angles; otherwise the characters would stay on the former circle.
  impl->copyArcGeometry(object);
  impl->charLayouts.clear();
}

void OdDbArcAlignedText::handleClose() {
  // The fields that shape the layout are changed in several places, subTransformBy among them,
  // without touching the cache. Emptying it at the close of a modified text covers them together,
  // and the next draw lays the text out again.
  OdDbEntity::handleClose();
  if (isModified() || isModifiedGraphics())
    OdDbArcAlignedTextImpl::getImpl(this)->charLayouts.clear();
}

// ---------------------------------------------------------------------------------------------
// Style and text

OdDbObjectId OdDbArcAlignedTextImpl::effectiveStyleId() {
  // The fallback is stored in textStyleId, not just returned, so filing, drawing and exploding
  // agree on one style afterwards. Without a database the id stays null.
  if (textStyleId.isNull() && database())
    textStyleId = database()->getTextStyleStandardId();
  return textStyleId;
}

void OdDbArcAlignedTextImpl::setStyleByName(const OdDbObject* object, const OdString& name,
                                            OdDbFiler* filer) {
  OdDbTextImpl::setTextStyleByName(database(), object, name, filer, textStyleId);
}

OdString OdDbArcAlignedTextImpl::styleName() {
  const OdDbSymbolTableRecordPtr record =
      OdDbSymbolTableRecord::cast(effectiveStyleId().openObjectOrNull().get());
  return record.isNull() ? OdString() : record->getName();
}

OdString OdDbArcAlignedTextImpl::narrowText() const {
  const OdInt32 codePage = oddbDrawingCodePage(database());
  OdInt32 target = codePage;
  // The big font decides just the target of the conversion; the iterator still reads the text with
  // the drawing's code page. A code page of 0 means that the font names none, and the drawing's
  // stays in force.
  if (!bigFontName.isEmpty()) {
    if (const auto bigFontCodePage = OdInt32(odrxCodePageFromBigFont(bigFontName.wideChars())))
      target = bigFontCodePage;
  }
  const OdTextIterator iterator(textString.wideChars(), textString.length(), true, codePage,
                                nullptr, nullptr);
  return OdString(iterator.convertToCodePage(target));
}

namespace {

// The text as a file of the filer's release holds it.
OdString filedText(const OdDbArcAlignedTextImpl* impl, const OdDbFiler* filer) {
  // Only a file older than AC1021 gets the narrow form. A filer that does not write a file takes
  // the string unchanged whatever its release, so nothing is lost in the conversion.
  if (filer->filerType() != OdDb::kFileFiler || filer->dwgVersion() >= OdDb::kAC1021)
    return impl->textString;
  return impl->narrowText();
}

} // namespace

// ---------------------------------------------------------------------------------------------
// DWG filing

void OdDbArcAlignedText::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  OdDbArcAlignedTextImpl* impl = OdDbArcAlignedTextImpl::getImpl(this);
  // DWG fields carry no tags, so the order of these 28 calls is the format and must match
  // readDwgFields one for one. The sizes, spacing and offsets go out as text, while the centre,
  // radius and angles go out as binary values.
  filer->writeString(realText(impl->textSize));
  filer->writeString(realText(impl->widthFactor));
  filer->writeString(realText(impl->charSpacing));
  // The style is filed by name, not by id; reading looks the name up again through setStyleByName.
  filer->writeString(impl->styleName());
  filer->writeString(impl->fontName);
  filer->writeString(impl->bigFontName);
  filer->writeString(filedText(impl, filer));
  filer->writeString(realText(impl->offsetFromArc));
  filer->writeString(realText(impl->rightOffset));
  filer->writeString(realText(impl->leftOffset));
  filer->writePoint3d(impl->center);
  filer->writeDouble(impl->radius);
  filer->writeDouble(impl->startAngle);
  filer->writeDouble(impl->endAngle);
  filer->writeVector3d(impl->normal);
  // The packed colour value is filed as its colour index, which colorFromIndex turns back on
  // reading.
  filer->writeInt32(OdInt32(OdCmColor::colorIndexOfValue(impl->color)));
  filer->writeInt16(impl->charset);
  filer->writeInt16(impl->pitchAndFamily);
  filer->writeInt16(impl->shxFont ? 1 : 0);
  filer->writeInt16(impl->bold ? 1 : 0);
  filer->writeInt16(impl->italic ? 1 : 0);
  filer->writeInt16(impl->underline ? 1 : 0);
  filer->writeInt16(impl->alignment);
  filer->writeInt16(impl->reversedCharOrder);
  filer->writeInt16(impl->wizardFlag);
  filer->writeInt16(impl->side);
  filer->writeInt16(impl->direction);
  // A soft pointer refers to the arc without owning it.
  filer->writeSoftPointerId(impl->arcId);
}

OdResult OdDbArcAlignedText::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  OdDbArcAlignedTextImpl* impl = OdDbArcAlignedTextImpl::getImpl(this);
  // Layouts from before the read belong to the old text and geometry and would otherwise be drawn
  // again.
  impl->charLayouts.clear();
  impl->textSize = odrxStringToDouble(filer->readString());
  const double widthFactor = odrxStringToDouble(filer->readString());
  // A width factor of zero or less, as unreadable text may give, becomes 1 so that the characters
  // keep a width.
  impl->widthFactor = widthFactor > 0.0 ? widthFactor : 1.0;
  impl->charSpacing = odrxStringToDouble(filer->readString());
  const OdString style = filer->readString();
  impl->setStyleByName(this, style, filer);
  impl->fontName = filer->readString();
  impl->bigFontName = filer->readString();
  if (!impl->bigFontName.isEmpty())
    impl->shxFont = true;
  impl->textString = filer->readString();
  impl->offsetFromArc = odrxStringToDouble(filer->readString());
  impl->rightOffset = odrxStringToDouble(filer->readString());
  impl->leftOffset = odrxStringToDouble(filer->readString());
  impl->center = filer->readPoint3d();
  impl->radius = filer->readDouble();
  impl->startAngle = filer->readDouble();
  impl->endAngle = filer->readDouble();
  impl->normal = filer->readVector3d();
  impl->color = colorFromIndex(OdUInt32(filer->readInt32()));
  impl->charset = filer->readInt16();
  impl->pitchAndFamily = filer->readInt16();
  impl->shxFont = filer->readInt16() == 1;
  impl->bold = filer->readInt16() != 0;
  impl->italic = filer->readInt16() != 0;
  impl->underline = filer->readInt16() != 0;
  impl->alignment = filer->readInt16();
  impl->reversedCharOrder = filer->readInt16();
  impl->wizardFlag = filer->readInt16();
  impl->side = filer->readInt16();
  impl->direction = filer->readInt16();
  // The id is stored directly and not through setArcId. The geometry has just been read, so the
  // arc is neither opened nor given another reactor while the file is being read.
  impl->arcId = filer->readSoftPointerId();
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF filing

void OdDbArcAlignedText::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  OdDbArcAlignedTextImpl* impl = OdDbArcAlignedTextImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kSubclass));
  // Group codes mark the fields here, so readDxfFields accepts them in another order than this
  // one. The string takes the same narrow or full form as in DWG.
  filer->writeString(1, filedText(impl, filer));
  filer->writeString(2, impl->fontName);
  filer->writeString(3, impl->bigFontName);
  filer->writeString(7, impl->styleName());
  filer->writePoint3d(10, impl->center);
  filer->writeDouble(40, impl->radius);
  filer->writeDouble(41, impl->widthFactor);
  filer->writeDouble(42, impl->textSize);
  filer->writeDouble(43, impl->charSpacing);
  filer->writeDouble(44, impl->offsetFromArc);
  filer->writeDouble(45, impl->rightOffset);
  filer->writeDouble(46, impl->leftOffset);
  filer->writeAngle(50, impl->startAngle);
  filer->writeAngle(51, impl->endAngle);
  filer->writeInt16(70, impl->reversedCharOrder);
  filer->writeInt16(71, impl->direction);
  filer->writeInt16(72, impl->alignment);
  filer->writeInt16(73, impl->side);
  filer->writeInt16(74, impl->bold ? 1 : 0);
  filer->writeInt16(75, impl->italic ? 1 : 0);
  filer->writeInt16(76, impl->underline ? 1 : 0);
  filer->writeInt16(77, impl->charset);
  filer->writeInt16(78, impl->pitchAndFamily);
  filer->writeInt16(79, impl->shxFont ? 1 : 0);
  filer->writeInt32(90, OdInt32(OdCmColor::colorIndexOfValue(impl->color)));
  filer->writeVector3d(210, impl->normal);
  filer->writeInt8(280, OdInt8(impl->wizardFlag));
  filer->writeObjectId(330, impl->arcId);
}

OdResult OdDbArcAlignedText::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  // Without this subclass marker the fields keep the values they have, and the read still counts
  // as successful.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  OdDbArcAlignedTextImpl* impl = OdDbArcAlignedTextImpl::getImpl(this);
  impl->charLayouts.clear();
  // Declared outside the loop so that it is handed on from one unknown group to the next.
  OdBinaryData dropped;
  while (!filer->atSubclassDataEnd()) {
    const int groupCode = filer->nextItem();
    switch (groupCode) {
    case 1:
      impl->textString = filer->readStringValue();
      break;
    case 2:
      impl->fontName = filer->readStringValue();
      break;
    case 3:
      impl->bigFontName = filer->readStringValue();
      // A big font goes with shape fonts, so its group sets the flag. Where group 79 follows, as
      // in the order of writeDxfFields, its value replaces this one.
      impl->shxFont = true;
      break;
    case 7:
      impl->setStyleByName(this, filer->readStringValue(), filer);
      break;
    case 10:
      filer->readPoint3d(impl->center);
      break;
    case 40:
      impl->radius = filer->readDouble();
      break;
    case 41: {
      const double factor = filer->readDouble();
      impl->widthFactor = factor > 0.0 ? factor : 1.0;
      break;
    }
    case 42:
      impl->textSize = filer->readDouble();
      break;
    case 43:
      impl->charSpacing = filer->readDouble();
      break;
    case 44:
      impl->offsetFromArc = filer->readDouble();
      break;
    case 45:
      impl->rightOffset = filer->readDouble();
      break;
    case 46:
      impl->leftOffset = filer->readDouble();
      break;
    case 50:
      impl->startAngle = filer->readAngle();
      break;
    case 51:
      impl->endAngle = filer->readAngle();
      break;
    case 70:
      impl->reversedCharOrder = filer->readInt16();
      break;
    case 71:
      impl->direction = filer->readInt16();
      break;
    case 72:
      impl->alignment = filer->readInt16();
      break;
    case 73:
      impl->side = filer->readInt16();
      break;
    case 74:
      impl->bold = filer->readInt16() != 0;
      break;
    case 75:
      impl->italic = filer->readInt16() != 0;
      break;
    case 76:
      impl->underline = filer->readInt16() != 0;
      break;
    case 77:
      impl->charset = filer->readInt16();
      break;
    case 78:
      impl->pitchAndFamily = filer->readInt16();
      break;
    case 79:
      impl->shxFont = filer->readInt16() != 0;
      break;
    case 90:
      impl->color = colorFromIndex(filer->readUInt32());
      break;
    case 210: {
      // The normal is checked with the filer's audit info before it is stored, because drawing and
      // transformation both build the plane system from it.
      OdGeVector3d normal;
      filer->readVector3d(normal);
      impl->normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
      break;
    }
    case 280:
      impl->wizardFlag = OdInt16(filer->readInt8());
      break;
    case 330:
      impl->arcId = filer->readObjectId();
      break;
    default:
      impl->readDxfGroup(this, filer, groupCode, dropped);
      break;
    }
  }
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// Transformation and explode

OdResult OdDbArcAlignedText::subTransformBy(const OdGeMatrix3d& transform) {
  // Any other matrix could turn the circle into an ellipse, which one radius cannot describe. The
  // test comes before the write check, so a refused matrix leaves the text untouched.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  requireOpenForWrite();
  OdDbArcAlignedTextImpl* impl = OdDbArcAlignedTextImpl::getImpl(this);
  // Without an arc nothing else brings the angles: they follow the arc's transformed ends.
  const bool detached = impl->arcId.isNull();
  const OdGeMatrix3d planeToWorld = OdGeMatrix3d::planeToWorld(impl->normal);
  // The ends are worked out in world space from the old centre, radius and normal, so this has to
  // happen before those three are changed below.
  OdGePoint3d ends[2];
  if (detached) {
    const double angles[2] = {impl->startAngle, impl->endAngle};
    for (int k = 0; k < 2; ++k) {
      ends[k] = impl->center + planeToWorld * OdGeVector3d(impl->radius * std::cos(angles[k]),
                                                           impl->radius * std::sin(angles[k]), 0.0);
      ends[k].transformBy(transform);
    }
  }
  impl->radius *= transform.scale();
  impl->center.transformBy(transform);
  impl->normal.transformBy(transform);
  // A scaling matrix also scales the normal, and the plane system needs a unit vector.
  impl->normal.normalize();
  if (detached && impl->radius > 0.0) {
    double start = angleInPlane(ends[0], impl->center, impl->normal);
    double end = angleInPlane(ends[1], impl->center, impl->normal);
    // A mirror reverses the sense of the arc, which runs counterclockwise from start to end.
    // Mirroring x on an arc from 0 to pi / 2 moves its ends to pi and pi / 2; swapped, they give
    // the arc from pi / 2 to pi again, not the three quarters left over.
    if (transform.determinant() < 0.0)
      std::swap(start, end);
    impl->startAngle = start;
    impl->endAngle = end;
  }
  transformXDataBy(transform);
  return eOk;
}

OdResult OdDbArcAlignedText::subExplode(OdRxObjectPtrArray& entities) const {
  requireOpenForRead();
  OdGiDrawObjectForExplodeMText drawer;
  // The drawer receives the effective style so that the text entities it makes have one even when
  // the text itself had none set.
  drawer.setTextStyleId(OdDbArcAlignedTextImpl::getImpl(this)->effectiveStyleId());
  try {
    // A result other than eOk and a thrown error both end in the one failure code below.
    if (drawer.explode(this, entities) == eOk)
      return eOk;
  } catch (const OdError&) {
    // Reported as the explode failure below.
  }
  return eCanNotExplodeEntity;
}

// ---------------------------------------------------------------------------------------------
// Drawing

bool OdDbArcAlignedText::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  OdDbArcAlignedTextImpl* impl = OdDbArcAlignedTextImpl::getImpl(this);
  // Drawing fills charLayouts and may store the fallback style although this method is const, so
  // the lock is held for the whole draw.
  OdDbObjectMutexLock lock(impl, database());
  impl->draw(worldDraw);
  return true;
}

void OdDbArcAlignedTextImpl::buildDrawingStyle(OdGiTextStyle& style, double height,
                                               const OdDbObject* object,
                                               OdRxObject* drawingDatabase) const {
  const OdDbTextStyleTableRecord* record = OdDbTextStyleTableRecord::cast(object).get();
  // The fonts are chosen in order: the entity's own names come first, and the style record helps
  // out only where fontName is empty. Height and width factor are the ones of the text, not of the
  // record.
  style.set(fontName, bigFontName, height, widthFactor, 0.0, 0.0, false, false, false, false,
            false);
  if (!shxFont) {
    if (!fontName.isEmpty()) {
      style.setTypeface(fontName, bold, italic, charset, pitchAndFamily);
    } else if (record) {
      OdString typeface;
      bool recordBold = false, recordItalic = false;
      int recordCharset = 0, recordPitch = 0;
      record->font(typeface, recordBold, recordItalic, recordCharset, recordPitch);
      // A record without a typeface names a font file instead, which is taken even though the text
      // is not marked as using a shape font.
      if (!typeface.isEmpty())
        style.setTypeface(typeface, recordBold, recordItalic, recordCharset, recordPitch);
      else
        style.setFontFileName(record->fileName());
    }
  } else if (fontName.isEmpty() && record) {
    style.setFontFileName(record->fileName());
  }
  if (record)
    style.setStyleName(record->getName());
  // Loading comes last, once the typeface or file name is settled.
  style.loadFonts(drawingDatabase);
}

void OdDbArcAlignedTextImpl::draw(OdGiWorldDraw* worldDraw) {
  const OdDbObjectPtr record = effectiveStyleId().openObjectOrNull();
  const OdDbTextStyleTableRecord* styleRecord = OdDbTextStyleTableRecord::cast(record).get();
  double height = textSize;
  if (std::fabs(height) <= kZeroHeight && styleRecord)
    height = styleRecord->lastHeightUsed();
  OdGiGeometry& geometry = worldDraw->geometry();
  // The plane is turned into the world first and then moved to the centre. From here on the
  // characters are placed around the origin in the plane, and the scope takes the transform off
  // again when draw ends.
  const ModelTransformScope transformScope(geometry, OdGeMatrix3d::translation(center.asVector()) *
                                                         OdGeMatrix3d::planeToWorld(normal));
  OdGiTextStyle style;
  OdGiContext* context = worldDraw->context();
  buildDrawingStyle(style, height, record.get(), context ? context->database() : nullptr);
  // layOut draws the characters as it places them, so the cached ones are drawn only in the other
  // branch; doing both would draw the text twice.
  if (charLayouts.isEmpty())
    layOut(worldDraw, style, height);
  else
    for (const ArcTextCharLayout& layout : charLayouts)
      drawCharacter(worldDraw, layout, style);
}

void OdDbArcAlignedTextImpl::layOut(OdGiWorldDraw* worldDraw, const OdGiTextStyle& style,
                                    double height) {
  std::vector<OdString> characters = charactersOf(textString);
  if (characters.empty())
    return;
  // Fitted text spreads its characters over the arc by an even step, so the filed spacing plays no
  // part in it.
  const double spacing = alignment == 1 ? 0.0 : charSpacing;
  int aligned = alignment;
  // Text of direction 2 runs the other way along the arc, which exchanges the ends: 5 - 2 = 3 and
  // 5 - 3 = 2.
  if (direction == 2 && (aligned == 2 || aligned == 3))
    aligned = 5 - aligned;
  const double start = startAngle;
  double end = endAngle;
  // An arc may cross the zero angle, so the end is raised by whole turns until it is not below the
  // start. From 3 pi / 2 to pi / 2 the gap is half a turn, rounded up to one, and the end becomes
  // 5 pi / 2.
  if (std::isfinite(end) && std::isfinite(start) && end < start)
    end += std::ceil((start - end) / kTwoPi) * kTwoPi;
  // This is the radius of the baseline. With radius 10, offset 1 and height 2 it is 11 outside and
  // 10 - 1 - 2 = 7 inside, where the tops reach 9. Direction 2 has its tops toward the centre, so
  // the baseline lies one height further out, at 13 or 9.
  double r = side == 1 ? radius + offsetFromArc : radius - offsetFromArc - height;
  if (direction == 2)
    r += height;
  // A baseline circle without a positive radius has no place for the characters.
  if (!(r > 0.0) || !std::isfinite(r))
    return;
  // Reversing before the measuring keeps the layouts in the order in which they are drawn.
  if (reversedCharOrder != 0)
    std::reverse(characters.begin(), characters.end());

  OdStaticRxObject<OdGiContextForDbDatabase> measuring;
  measuring.setDatabase(database(), false);
  double total = 0.0;
  for (const OdString& character : characters) {
    OdGePoint3d low, high, endPoint;
    measuring.textExtentsByVectorizing(style, character.wideChars(), character.length(),
                                       OdGiContext::kTextRaw, low, high, &endPoint);
    ArcTextCharLayout layout;
    layout.character = character;
    layout.inkWidth = high.x - low.x;
    layout.advance = endPoint.x;
    layout.inkLeft = low.x;
    // The ink stands on a chord at distance r from the centre, so its two lower corners lie
    // further out than r. With r = 12 and ink width 10 they lie at sqrt(144 + 25) = 13, and the
    // chord spans 2 asin(5 / 13), about 0.79 radians.
    layout.cornerRadius = std::sqrt(r * r + layout.inkWidth * layout.inkWidth / 4.0);
    layout.chordAngle = 2.0 * clampedAsin(layout.inkWidth / (2.0 * layout.cornerRadius));
    charLayouts.append(layout);
    total += 2.0 * clampedAsin((layout.inkWidth + spacing) / (2.0 * layout.cornerRadius));
  }

  // The total counts a spacing after the last character too; sigma is the angle of that one and is
  // taken off the span below.
  const double sigma = 2.0 * clampedAsin(spacing / (2.0 * r));
  double first = 0.0;
  double last = 0.0;
  switch (aligned) {
  case 1:
    // The offsets are lengths along the baseline circle, and dividing by r makes angles of them.
    // The right offset is counted from the start angle and the left one from the end angle.
    first = start + rightOffset / r;
    last = end - leftOffset / r;
    if (endAngle < startAngle)
      first = start + (rightOffset + leftOffset) / r;
    break;
  case 2: {
    double span = total - sigma;
    if (direction == 2)
      span -= charLayouts.last().chordAngle;
    last = end - leftOffset / r;
    first = last - span;
    break;
  }
  case 3:
    first = start + rightOffset / r;
    last = first + total - sigma;
    break;
  case 4: {
    const double span = total - sigma;
    // What the text leaves free is halved on both sides, and the offsets are not used: on an arc
    // from 0 to 2 a span of 1 runs from 0.5 to 1.5.
    first = start + (end - start - span) / 2.0;
    last = first + span;
    break;
  }
  default:
    break;
  }

  // Direction 2 walks counterclockwise from the first angle; otherwise the walk goes clockwise
  // from the last one. Each rotation below takes its sign from turn.
  const double turn = direction == 2 ? 1.0 : -1.0;
  const double from = direction == 2 ? first : last;
  OdGeVector3d v(std::cos(from), std::sin(from), 0.0);
  const OdUInt32 count = charLayouts.length();
  // The step is the angle between the middles of neighbouring characters in fitted text. Three
  // characters of 0.2 each between 0 and 1 get (1 - 0.2) / 2 = 0.4, so they begin at 0, 0.4 and
  // 0.8 and the last one ends at 1. A single character needs no step.
  const double step =
      count >= 2 ? (last - first - charLayouts[0].chordAngle) / double(count - 1) : 0.0;
  const double underlinePosition = style.font() ? style.font()->getUnderlinePos(height) : 0.0;
  for (OdUInt32 i = 0; i < count; ++i) {
    ArcTextCharLayout& layout = charLayouts[i];
    const double halfAngle = std::atan((layout.inkWidth / 2.0) / r);
    // v points at the corner where the character begins, and this is the tangent there in the
    // walking direction: for v along x it is -y clockwise and +y counterclockwise. Turning it by
    // half the chord angle lays it along the chord.
    OdGeVector3d baseline = v.crossProduct(OdGeVector3d::kZAxis) * -turn;
    baseline.rotateBy(turn * halfAngle, OdGeVector3d::kZAxis);
    layout.direction = baseline;
    layout.position = OdGePoint3d::kOrigin + v * layout.cornerRadius;
    if (underline) {
      // The cross product points away from the centre when walking clockwise and toward it for
      // direction 2, so the underline position is measured along the character's own upright.
      OdGeVector3d up = baseline.crossProduct(-OdGeVector3d::kZAxis);
      up.normalize();
      OdGeVector3d along = baseline;
      along.normalize();
      const OdGePoint3d base = layout.position + up * underlinePosition;
      // A shape font is underlined over its ink alone. Other fonts are underlined over the full
      // advance, from the origin or from the ink if that begins further left.
      if (style.isShxFont()) {
        layout.underlineStart = base + along * layout.inkLeft;
        layout.underlineEnd = layout.underlineStart + along * layout.inkWidth;
      } else {
        layout.underlineStart = base + along * std::min(layout.inkLeft, 0.0);
        layout.underlineEnd = layout.underlineStart + along * layout.advance;
      }
      layout.underlined = 1;
    }
    drawCharacter(worldDraw, layout, style);
    double delta = 0.0;
    // From one beginning corner to the next is the step between the middles, plus half of this
    // chord, less half of the next. The last character has no successor to reach.
    if (aligned == 1)
      delta = i + 1 < count ? layout.chordAngle / 2.0 - charLayouts[i + 1].chordAngle / 2.0 + step
                            : 0.0;
    else
      delta = 2.0 * clampedAsin((layout.inkWidth + spacing) / (2.0 * layout.cornerRadius));
    v.rotateBy(turn * delta, OdGeVector3d::kZAxis);
  }
}

void OdDbArcAlignedTextImpl::drawCharacter(OdGiWorldDraw* worldDraw,
                                           const ArcTextCharLayout& layout,
                                           const OdGiTextStyle& style) const {
  OdGiGeometry& geometry = worldDraw->geometry();
  // The text goes out raw, as it was measured, and the normal is the z axis because the model
  // transform already holds the plane of the arc.
  geometry.text(layout.position, OdGeVector3d::kZAxis, layout.direction,
                layout.character.wideChars(), layout.character.length(), true, &style);
  if (layout.underlined) {
    const OdGePoint3d points[2] = {layout.underlineStart, layout.underlineEnd};
    geometry.polyline(2, points, nullptr, -1);
  }
}
