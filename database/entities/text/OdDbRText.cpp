// Reactive text: registration, resolution of the contents, layout and drawing, filing and
// transformation.

#include "database/entities/text/OdDbRText.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectMutexLock.h"
#include "database/core/diesel/OdDieselEvaluator.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbFiler.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbRTextImpl.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "database/entities/text/OdMTextLayout.h"
#include "geometry/values/OdGeContext.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "runtime/objects/OdError.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdRxSystemServices.h"
#include "runtime/text/OdCodePage.h"

#include <sys/stat.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Heights up to this size, of either sign, count as unset; prepareLayout then asks the text style
// for one.
constexpr double kZeroHeight = 1e-10;
const OdChar kSubclass[] = u"RText";
// Failures come back as this text instead of as an error, so the drawing shows it where the
// contents would stand.
const OdChar kFileOpenError[] = u"RTEXT: file open error";

// Whether the path names a regular file: a FIFO or a device would block the reader.
bool isRegularFile(const OdString& path) {
  OdAnsiCharArray utf8;
  // stat takes a narrow path, hence the conversion to UTF-8.
  odrxWideToUtf8(path.wideChars(), path.length(), utf8);
  const std::string name(utf8.begin(), utf8.end());
  struct stat status {};
  // stat follows symbolic links, so a link to a regular file passes, while a missing path or a
  // directory does not.
  return ::stat(name.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

// The text of the file, read whole as narrow text in the system's code page.
OdString fileText(const OdString& path) {
  // The test has to come before createFile, because opening a FIFO can already block.
  if (!isRegularFile(path))
    return OdString(kFileOpenError);
  OdRxSystemServices* services = odrxSystemServices();
  if (!services)
    return OdString(kFileOpenError);
  OdStreamBufPtr stream;
  // An OdError from opening ends here as the error text; a null stream below is treated the same
  // way.
  try {
    stream = services->createFile(path, 0x80000000u, 0x40u, 3u);
  } catch (const OdError&) {
    return OdString(kFileOpenError);
  }
  if (stream.isNull())
    return OdString(kFileOpenError);
  const OdUInt64 length = stream->length();
  // The length is later passed as an int, and one spare byte is added to the buffer: 0x7FFFFFFE
  // bytes still pass, 0x7FFFFFFF are refused.
  if (length + 1 > 0x7FFFFFFFu)
    return OdString(kFileOpenError);
  // The extra zero byte keeps the buffer non-empty and terminated, even for an empty file.
  std::vector<char> bytes(std::size_t(length) + 1, '\0');
  if (length > 0)
    stream->getBytes(bytes.data(), OdUInt32(length));
  return OdString(bytes.data(), int(length), int(services->systemCodePage()));
}

// Backslashes and braces escaped, so that the layout shows the text as written.
OdString withoutFormatCodes(const OdString& text) {
  // Each backslash or brace gains a backslash in front: a\P{b} becomes a\\P\{b\}. Percent codes
  // pass unchanged.
  OdString result;
  for (int i = 0; i < text.length(); ++i) {
    const OdChar unit = text.charAt(i);
    if (unit == u'\\' || unit == u'{' || unit == u'}')
      result += u'\\';
    result += unit;
  }
  return result;
}

bool isHexDigit(OdChar unit) {
  return (unit >= u'0' && unit <= u'9') || (unit >= u'a' && unit <= u'f') ||
         (unit >= u'A' && unit <= u'F');
}

// The length of the code or character that starts at `index`.
int tokenLength(const OdString& text, int index) {
  // The result is at least 1 and never reaches past the end of the text, which lets
  // oddbRTextDxfPieces add it to its index without further checks. The index must lie inside the
  // text.
  const int length = text.length();
  const OdChar unit = text.charAt(index);
  auto hexRun = [&](int from, int count) {
    // A run cut off by the end of the text does not count, so the charAt calls below stay in
    // range.
    if (from + count > length)
      return false;
    for (int k = from; k < from + count; ++k)
      if (!isHexDigit(text.charAt(k)))
        return false;
    return true;
  };
  if (unit == u'\\' && index + 1 < length) {
    const OdChar next = text.charAt(index + 1);
    // \U+00B0 is one token of 7: three units of prefix and four hex digits. With fewer digits the
    // code falls through to the plain escape of 2, which covers just the backslash and the letter.
    if ((next == u'U' || next == u'u') && index + 2 < length && text.charAt(index + 2) == u'+' &&
        hexRun(index + 3, 4))
      return 7;
    // The same form with five hex digits after the prefix, 8 units in all.
    if ((next == u'M' || next == u'm') && index + 2 < length && text.charAt(index + 2) == u'+' &&
        hexRun(index + 3, 5))
      return 8;
    return 2;
  }
  // Up to three digits belong to the code: %%176 gives 5 and %%65x gives 4. Without a digit the
  // one character after the signs is taken, so %%c gives 3.
  if (unit == u'%' && index + 2 < length && text.charAt(index + 1) == u'%') {
    int end = index + 2;
    while (end < length && end < index + 5 && text.charAt(end) >= u'0' && text.charAt(end) <= u'9')
      ++end;
    return end > index + 2 ? end - index : 3;
  }
  // A high surrogate keeps the unit after it, so a pair is not split between two pieces; at the
  // very end of the text it counts as 1.
  if (unit >= 0xD800 && unit < 0xDC00 && index + 1 < length)
    return 2;
  return 1;
}

} // namespace

// Fills pieces greedily, token by token, and cuts in front of the token that would overflow. With
// a limit of 250, a 7-unit code at offset 247 would end at 254, so the first piece stops at 247
// units and the code opens the next one. Joining the pieces in order gives the text back.
OdArray<OdString> oddbRTextDxfPieces(const OdString& text, int limit) {
  OdArray<OdString> pieces;
  int start = 0;
  int index = 0;
  const int length = text.length();
  while (index < length) {
    const int token = tokenLength(text, index);
    // The second condition prevents an empty piece when a single token is longer than the limit;
    // such a token goes out whole, over the limit.
    if (index + token - start > limit && index > start) {
      pieces.append(text.midPart(start, index - start));
      start = index;
    }
    index += token;
  }
  // Appended unconditionally, so empty text yields one empty piece and the DXF writer has a last
  // piece for group 1.
  pieces.append(text.midPart(start, length - start));
  return pieces;
}

OD_RX_DEFINE_CLASS(RText, OdDbEntity, &RText::pseudoConstructor, .dwgVersion = 23,
                   .maintVersion = 0, .proxyFlags = 0, .dxfName = u"RTEXT",
                   .appName = u"RText|AutoCAD Express Tool|lumdex-support@lumdex.example",
                   .customFlags = 131, .className = u"RText")

void RText::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(RText, RTextImpl)

void RText::registerClass() {
  rxInit();
}

void RText::unregisterClass() {
  rxUninit();
}

RTextImpl* RTextImpl::getImpl(const RText* text) {
  // The cast is unchecked: it relies on the RText having been built around an RTextImpl.
  return static_cast<RTextImpl*>(OdDbObjectImpl::getImpl(text));
}

void RTextImpl::decomposeForSave(OdDbObject* object, OdDb::SaveType format,
                                 OdDb::DwgVersion version) {
  OdDbEntityImpl::decomposeForSave(object, format, version);
  // Versions after R14 keep the entity itself. An object without an id is not in a database, so
  // there is nothing to put a block in place of.
  if (version > OdDb::kAC1014 || object->objectId().isNull())
    return;
  if (OdDbEntity* entity = OdDbEntity::cast(object).get())
    oddbExplodeIntoAnonymousBlock(entity, version, true);
}

OdDbObjectId RTextImpl::effectiveStyleId() {
  // The standard style is stored in the field, not just returned, so this changes the object even
  // when a const method of RText calls it. Outside a database the id stays null and is tried again
  // on the next call.
  if (textStyleId.isNull() && database())
    textStyleId = database()->getTextStyleStandardId();
  return textStyleId;
}

// ---------------------------------------------------------------------------------------------
// Contents and layout

OdString RTextImpl::resolvedText() const {
  OdDbDatabase* owningDatabase = database();
  // An expression is evaluated even without a database, while a file name needs the database's
  // host services to be found. Nothing is cached here: each call evaluates or reads anew.
  if (flags & kExpression) {
    OdChar output[260] = {};
    odDieselEvaluate(contents.wideChars(), output, owningDatabase);
    return OdString(output);
  }
  if (!owningDatabase || !owningDatabase->appServices())
    return OdString(kFileOpenError);
  const OdString path = owningDatabase->appServices()->findFile(contents, owningDatabase, kDefault);
  if (path.isEmpty())
    return OdString(kFileOpenError);
  return fileText(path);
}

void RTextImpl::prepareLayout(OdMTextRendererData& data, bool withContents) {
  // A zero normal spans no plane and cannot be normalised, so it is refused before any of the data
  // is filled.
  if (normal.length() <= OdGeContext::tol.equalVector())
    throw OdError(eInvalidInput);
  data.m_location = insertionPoint;
  data.m_attachment = 1;
  data.m_normal = normal.normal();
  // The text direction is the normal's perpendicular turned by the rotation about the unit normal.
  // subWorldDraw builds the box for the extents in the same way, so the two must change together.
  OdGeVector3d direction = normal.perpVector();
  direction.rotateBy(rotation, data.m_normal);
  data.m_direction = direction;
  double textHeight = height;
  // The fallback goes into the local value only. The stored height stays zero, so the text keeps
  // following its style; if the style does not open, the height passed on is 0.
  if (std::fabs(textHeight) <= kZeroHeight) {
    textHeight = 0.0;
    const OdDbTextStyleTableRecordPtr style =
        OdDbTextStyleTableRecord::cast(effectiveStyleId().openObjectOrNull().get());
    if (!style.isNull())
      textHeight = style->lastHeightUsed();
  }
  data.m_textHeight = textHeight;
  data.m_referenceWidth = 0.0;
  // Drawing from a filled cache needs the placement but not the contents, and stopping here spares
  // reading the file or evaluating the expression.
  if (!withContents)
    return;
  const OdString text = resolvedText();
  data.m_contents = (flags & kNoFormatCodes) ? withoutFormatCodes(text) : text;
}

bool RText::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  requireOpenForRead();
  RTextImpl* impl = RTextImpl::getImpl(this);
  // Drawing is const for the caller but writes the cache, the measured box and perhaps the style
  // id, so the lock must be held before the first of these.
  OdDbObjectMutexLock lock(impl, database());
  const OdDbObjectId styleId = impl->effectiveStyleId();
  // An empty cache stands for "not laid out yet". Text that produces no fragments leaves it empty,
  // so its contents are resolved again on the next draw.
  if (impl->fragmentCache.isEmpty()) {
    OdMTextRendererData data;
    impl->prepareLayout(data);
    oddbMTextDrawRenderData(worldDraw, data, styleId, entityColor().color(), false,
                            &impl->fragmentCache, false);
    // Kept beside the cache because a later extents pass with a filled cache skips the layout and
    // has no other source for the box.
    impl->measuredHeight = data.m_actualHeight;
    impl->measuredWidth = data.m_actualWidth;
  }
  if (worldDraw->regenType() == kOdGiRegenForExtents) {
    const OdGeVector3d normal = impl->normal.normal();
    OdGeVector3d x = impl->normal.perpVector();
    x.rotateBy(impl->rotation, normal);
    // For a normal along Z and x along X the product is (0, -1, 0), so the box grows downwards
    // from the insertion point.
    const OdGeVector3d down = x.crossProduct(normal);
    const OdGePoint3d& corner = impl->insertionPoint;
    // All four corners are needed, since a rotated box is not bounded by two opposite ones.
    // Unrotated in the XY plane, width 10 and height 2 at the origin give (0,0), (10,0), (0,-2)
    // and (10,-2).
    OdGeExtents3d extents;
    extents.addPoint(corner);
    extents.addPoint(corner + x * impl->measuredWidth);
    extents.addPoint(corner + down * impl->measuredHeight);
    extents.addPoint(corner + x * impl->measuredWidth + down * impl->measuredHeight);
    worldDraw->geometry().setExtents(extents);
    return true;
  }
  // A filled cache holds the laid-out contents: the file or expression is not read again.
  OdMTextRendererData data;
  impl->prepareLayout(data, impl->fragmentCache.isEmpty());
  oddbMTextDrawRenderData(worldDraw, data, styleId, entityColor().color(), false,
                          &impl->fragmentCache, true);
  return true;
}

void RText::handleClose() {
  OdDbEntity::handleClose();
  // An unmodified text keeps its layout when closed, so a change in the file alone does not empty
  // the cache here.
  if (isModified() || isModifiedGraphics())
    RTextImpl::getImpl(this)->fragmentCache.clear();
}

// ---------------------------------------------------------------------------------------------
// Transformation

OdResult RText::subTransformBy(const OdGeMatrix3d& transform) {
  requireOpenForWrite();
  RTextImpl* impl = RTextImpl::getImpl(this);
  // The cached fragments were laid out for the old placement and height.
  impl->fragmentCache.clear();
  impl->normal.transformBy(transform);
  // Scaling in the matrix also stretches the normal; only its direction is wanted.
  impl->normal.normalize();
  impl->insertionPoint.transformBy(transform);
  // A height of zero stays zero and goes on being taken from the style.
  impl->height *= transform.scale();
  transformXDataBy(transform);
  return eOk;
}

OdResult RText::subGetTransformedCopy(const OdGeMatrix3d& transform,
                                      OdSmartPtr<OdDbEntity>& copy) const {
  // One height can carry a uniform scale, but not a different one along each axis.
  if (!transform.isUniformOrthogonal())
    return eCannotTransformByNonUniformScalingMatrix;
  return OdDbEntity::subGetTransformedCopy(transform, copy);
}

// ---------------------------------------------------------------------------------------------
// DWG filing

void RText::writeDwgFields(OdDbDwgFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDwgFields(filer);
  RTextImpl* impl = RTextImpl::getImpl(this);
  // The order of the values is the format: readDwgFields must take them in exactly this sequence.
  filer->writePoint3d(impl->insertionPoint);
  filer->writeVector3d(impl->normal);
  filer->writeDouble(impl->rotation);
  filer->writeDouble(impl->height);
  filer->writeInt16(impl->flags);
  filer->writeString(impl->contents);
  // Writes the style in effect, so a text without one is filed with the database's standard style.
  filer->writeHardPointerId(impl->effectiveStyleId());
}

OdResult RText::readDwgFields(OdDbDwgFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbEntity::readDwgFields(filer); result != eOk)
    return result;
  RTextImpl* impl = RTextImpl::getImpl(this);
  impl->fragmentCache.clear();
  impl->insertionPoint = filer->readPoint3d();
  impl->normal = filer->readVector3d();
  impl->rotation = filer->readDouble();
  impl->height = filer->readDouble();
  impl->flags = filer->readInt16();
  impl->contents = filer->readString();
  impl->textStyleId = filer->readHardPointerId();
  return eOk;
}

// ---------------------------------------------------------------------------------------------
// DXF filing

void RText::writeDxfFields(OdDbDxfFiler* filer) const {
  requireOpenForRead();
  OdDbEntity::writeDxfFields(filer);
  RTextImpl* impl = RTextImpl::getImpl(this);
  filer->writeSubclassMarker(OdString(kSubclass));
  filer->writePoint3d(10, impl->insertionPoint);
  // A bag filer receives the normal even when it is the Z axis; other filers leave that default
  // out.
  if (filer->filerType() == OdDb::kBagFiler)
    filer->writeVector3d(210, impl->normal);
  else
    filer->writeVector3dUnlessDefault(210, impl->normal, OdGeVector3d::kZAxis);
  filer->writeAngle(50, impl->rotation);
  filer->writeDouble(40, impl->height);
  const OdDbSymbolTableRecordPtr style =
      OdDbSymbolTableRecord::cast(impl->effectiveStyleId().openObjectOrNull().get());
  filer->writeString(7, style.isNull() ? OdString() : style->getName());
  filer->writeInt16(70, impl->flags);
  // Exactly 250 units already take the path through the pieces, but without a code across the
  // limit they still give one piece, and so a single group 1.
  if (impl->contents.length() < 250) {
    filer->writeString(1, impl->contents);
    return;
  }
  const OdArray<OdString> pieces = oddbRTextDxfPieces(impl->contents);
  // Group 1 goes last because it tells the reader that the contents are complete: 600 plain
  // characters become 250 and 250 in group 3, then 100 in group 1.
  for (OdUInt32 k = 0; k < pieces.length(); ++k)
    filer->writeString(k + 1 < pieces.length() ? 3 : 1, pieces[k]);
}

OdResult RText::readDxfFields(OdDbDxfFiler* filer) {
  requireOpenForWrite();
  if (const OdResult result = OdDbEntity::readDxfFields(filer); result != eOk)
    return result;
  // Without the subclass data the text keeps the values it had, and that is not an error.
  if (!filer->atSubclassData(OdString(kSubclass)))
    return eOk;
  RTextImpl* impl = RTextImpl::getImpl(this);
  impl->fragmentCache.clear();
  OdString collected;
  while (!filer->atSubclassDataEnd()) {
    switch (filer->nextItem()) {
    case 3:
      collected += filer->readStringValue();
      break;
    case 1:
      // Group 1 closes the contents, so the group 3 pieces must come before it. Pieces with no
      // group 1 after them are dropped, and the reset keeps them out of a second group 1.
      impl->contents = collected + filer->readStringValue();
      collected = OdString();
      break;
    case 7:
      OdDbTextImpl::setTextStyleByName(impl->database(), this, filer->readStringValue(), filer,
                                       impl->textStyleId);
      break;
    case 10:
      filer->readPoint3d(impl->insertionPoint);
      break;
    case 40:
      impl->height = filer->readDouble();
      break;
    case 50:
      impl->rotation = filer->readAngle();
      break;
    case 70:
      impl->flags = filer->readInt16();
      break;
    case 210: {
      OdGeVector3d normal;
      filer->readVector3d(normal);
      impl->normal = oddbValidateNormal(normal, filer->getAuditInfo(), objectId());
      break;
    }
    default:
      break;
    }
  }
  return eOk;
}
