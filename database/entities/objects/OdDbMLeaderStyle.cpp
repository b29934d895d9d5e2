// Multileader styles: their settings, names, defaults, copies, audit and version extended data.

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbAuditHelpers.h"
#include "database/entities/objects/OdDbMLeaderStyleImpl.h"
#include "database/entities/objects/OdDbNamedStyle.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/text/OdDbMText.h"
#include "runtime/objects/OdError.h"

// Keeps the settings of a multileader style in an impl object and hands them out through
// accessors, most of them generated by two macros near the end. The name is not among those
// settings: it is the key of the style's entry in its owner dictionary, so the style must be
// posted before it can be read or changed. setDatabaseDefaults fills a style from a database,
// postMLeaderStyleToDb files it, and closing a new style adds version extended data. The naming
// and posting helpers take a plain object and so do not depend on this class.
OD_RX_DEFINE_CLASS(OdDbMLeaderStyle, OdDbObject, &OdDbMLeaderStyle::pseudoConstructor,
                   .dwgVersion = 27, .maintVersion = 25, .proxyFlags = 0xFFF,
                   .dxfName = u"MLEADERSTYLE", .appName = u"ACDB_MLEADERSTYLE_CLASS",
                   .customFlags = 0x80, .className = u"AcDbMLeaderStyle")

void OdDbMLeaderStyle::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMLeaderStyle, OdDbMLeaderStyleImpl)

namespace {

// Serves both as the registered application name and as the key the data is looked up by, so the
// two uses must keep the same text.
const OdChar kVersionApp[] = u"ACAD_MLEADERVER";

// The cast is unchecked. It holds because the pseudo-constructor above pairs this class with
// OdDbMLeaderStyleImpl.
OdDbMLeaderStyleImpl* leaderImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMLeaderStyleImpl*>(impl);
}

// The owner dictionary of a named style: 188 without an owner, 187 when it is no dictionary.
OdDbDictionaryPtr ownerDictionary(const OdDbObject* style, OdDb::OpenMode mode) {
  const OdDbObjectId ownerId = style->ownerId();
  if (ownerId.isNull())
    throw OdError(eOwnerNotSet);
  // A failed open and a failed cast both end in null, so an owner that cannot be opened gives the
  // same error as one that is no dictionary.
  const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(ownerId.openObjectOrNull(mode));
  if (dictionary.isNull())
    throw OdError(eInvalidOwnerObject);
  return dictionary;
}

} // namespace

// Names of up to 254 characters can pass, 255 to 65534 give false, and anything longer throws. An
// empty name passes as valid, so the renaming callers test for it themselves.
bool oddbIsValidStyleName(const OdString& name) {
  if (name.length() > 65534)
    throw OdError(eInvalidInput);
  if (name.length() > 254)
    return false;
  // One of these characters anywhere is enough to refuse a name: "Door/Left" fails on the slash.
  static constexpr OdChar kRefused[] = u"<>/\\\":;*+?|,";
  for (const OdChar* c = kRefused; *c; ++c) {
    if (name.findChar(*c) >= 0)
      return false;
  }
  return true;
}

// Looks the style up by its object id in the owner, so it throws when the style has no owner
// dictionary.
OdString oddbStyleNameInOwner(const OdDbObject* style) {
  return ownerDictionary(style, OdDb::kForRead)->nameOfEntry(style->objectId());
}

void oddbRenameStyleInOwner(OdDbObject* style, const OdString& name) {
  // The name is checked before the owner is opened for writing, so a bad name does not touch the
  // dictionary.
  if (name.isEmpty() || !oddbIsValidStyleName(name))
    throw OdError(eInvalidInput);
  const OdDbDictionaryPtr dictionary = ownerDictionary(style, OdDb::kForWrite);
  // An entry already under that name is refused even when it is this style's own, so renaming a
  // style to its present name throws.
  if (dictionary->hasEntryNamed(name))
    throw OdError(eInvalidInput);
  if (!dictionary->renameEntry(dictionary->nameOfEntry(style->objectId()), name))
    throw OdError(eInvalidInput);
}

OdDbObjectId oddbPostStyleToDictionary(OdDbObject* style, const OdDbObjectId& dictionaryId,
                                       const OdString& name) {
  if (name.isEmpty())
    throw OdError(eInvalidInput);
  // A style that already has an object id is returned as it stands: it is neither filed again nor
  // renamed. The empty name was refused before this, so it throws for such a style too.
  if (!style->objectId().isNull())
    return style->objectId();
  const OdDbDictionaryPtr dictionary =
      OdDbDictionary::castChecked(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
  return dictionary->setEntry(name, style);
}

void oddbEnsureMLeaderVersionXData(OdDbObject* style) {
  const OdString app(kVersionApp);
  OdResBufPtr xdata = style->getXData(app);
  if (!xdata.isNull()) {
    // The first item of the chain is the application name, so the version is the one after it.
    OdResBufPtr version = xdata->next();
    // A version of 1 is raised to 2 and the changed chain is stored again. Other existing data,
    // whatever its version, is left alone, which makes repeated calls harmless.
    if (!version.isNull() && version->groupCode() == 1070 && version->getInt16() == 1) {
      version->setInt16(2);
      style->setXData(xdata.get());
    }
    return;
  }
  // Extended data has to belong to a registered application, so the name is registered before the
  // data is attached. A style outside a database has nowhere to register it.
  if (OdDbDatabase* database = style->database())
    database->newRegApp(app);
  // The chain built is the application name under group 1001, then the 16-bit integer 2 under
  // group 1070, the same layout the test above looks for.
  xdata = OdResBuf::newRbFromOdString(1001, app);
  OdResBufPtr version = OdResBuf::newRb(1070);
  version->setInt16(2);
  xdata->setNext(version);
  style->setXData(xdata.get());
}

void oddbDxfInPackedColor(OdUInt32 packed, OdCmColor& color) {
  // The top byte decides. 0xC1000000 gives 0xC1 and is taken over whole, while 0x000000FF gives 0
  // and falls to ByLayer, as do bytes within the range that are not listed, such as 0xC4.
  switch (packed >> 24) {
  case 0xC0:
  case 0xC1:
  case 0xC2:
  case 0xC3:
  case 0xC5:
  case 0xC8:
    color.setColor(packed);
    break;
  default:
    color.setColorMethod(OdCmColor::ColorMethod::kByLayer);
    break;
  }
}

// Leaves the style version, the description, the default text and the object ids as they are.
// setDatabaseDefaults supplies the ids, so this call alone does not make a style complete.
void OdDbMLeaderStyleImpl::applyDefaults(bool metric) {
  // The metric figures are values of their own and not conversions: 0.18 goes with 4.0, although
  // 0.18 times 25.4 would be 4.572. A changed size therefore needs both numbers.
  const auto sized = [metric](double imperial, double metricValue) {
    return metric ? metricValue : imperial;
  };
  m_drawMLeaderOrder = 1;
  m_drawLeaderOrder = 0;
  m_contentType = 2;
  // The slots belong to leader directions 1 to 4, so textAttachmentType gives 1, 6, 9 and 9 after
  // this.
  m_textAttachment[0] = 1;
  m_textAttachment[1] = 6;
  m_textAttachment[2] = 9;
  m_textAttachment[3] = 9;
  m_textAngleType = 1;
  m_textAlignmentType = 0;
  m_blockConnectionType = 0;
  m_firstSegmentAngle = 0.0;
  m_secondSegmentAngle = 0.0;
  // Must stay within the 1 to 5000 that audit accepts; audit uses the same 2 as its repair value.
  m_maxLeaderPoints = 2;
  m_unfiledFlags = 0;
  m_leaderLineType = 1;
  m_leaderLineColor.setColorMethod(OdCmColor::ColorMethod::kByBlock);
  // -2 is ByBlock among the lineweights, in line with the ByBlock colour of the leader line.
  m_leaderLineWeight = -2;
  m_enableDogleg = true;
  m_landingGap = sized(0.09, 2.0);
  m_enableLanding = true;
  m_doglegLength = sized(0.36, 8.0);
  m_arrowSize = sized(0.18, 4.0);
  m_textAlignAlwaysLeft = false;
  m_textColor.setColorMethod(OdCmColor::ColorMethod::kByBlock);
  m_textHeight = sized(0.18, 4.0);
  m_enableFrameText = false;
  m_alignSpace = sized(0.18, 4.0);
  m_unfiledByte = 1;
  m_blockColor.setColorMethod(OdCmColor::ColorMethod::kByBlock);
  m_blockScale[0] = m_blockScale[1] = m_blockScale[2] = 1.0;
  m_enableBlockScale = true;
  m_blockRotation = 0.0;
  m_enableBlockRotation = true;
  m_scale = 1.0;
  m_propertyOverwritten = false;
  m_annotative = false;
  m_breakGapSize = sized(0.125, 3.75);
  m_textAttachmentDirection = 0;
  m_option2012 = false;
}

// Copies member by member, so the object's own identity, such as its id and owner, stays out of
// it. A setting added to the impl has to be added here as well or copies will lack it. The
// linetype, arrow, text style and block ids are taken over unchanged, without translation to
// another database.
void OdDbMLeaderStyleImpl::copyFrom(const OdDbMLeaderStyleImpl& other) {
  m_styleVersion = other.m_styleVersion;
  m_description = other.m_description;
  m_drawMLeaderOrder = other.m_drawMLeaderOrder;
  m_drawLeaderOrder = other.m_drawLeaderOrder;
  m_contentType = other.m_contentType;
  for (int i = 0; i < 4; ++i)
    m_textAttachment[i] = other.m_textAttachment[i];
  m_textAngleType = other.m_textAngleType;
  m_textAlignmentType = other.m_textAlignmentType;
  m_blockConnectionType = other.m_blockConnectionType;
  m_firstSegmentAngle = other.m_firstSegmentAngle;
  m_secondSegmentAngle = other.m_secondSegmentAngle;
  m_maxLeaderPoints = other.m_maxLeaderPoints;
  m_unfiledFlags = other.m_unfiledFlags;
  m_leaderLineType = other.m_leaderLineType;
  m_leaderLinetypeId = other.m_leaderLinetypeId;
  m_leaderLineColor = other.m_leaderLineColor;
  m_leaderLineWeight = other.m_leaderLineWeight;
  m_enableDogleg = other.m_enableDogleg;
  m_landingGap = other.m_landingGap;
  m_enableLanding = other.m_enableLanding;
  m_doglegLength = other.m_doglegLength;
  m_arrowBlockId = other.m_arrowBlockId;
  m_arrowSize = other.m_arrowSize;
  m_defaultText = other.m_defaultText;
  m_textStyleId = other.m_textStyleId;
  m_textAlignAlwaysLeft = other.m_textAlignAlwaysLeft;
  m_textColor = other.m_textColor;
  m_textHeight = other.m_textHeight;
  m_enableFrameText = other.m_enableFrameText;
  m_alignSpace = other.m_alignSpace;
  m_unfiledByte = other.m_unfiledByte;
  m_blockId = other.m_blockId;
  m_blockColor = other.m_blockColor;
  for (int i = 0; i < 3; ++i)
    m_blockScale[i] = other.m_blockScale[i];
  m_enableBlockScale = other.m_enableBlockScale;
  m_blockRotation = other.m_blockRotation;
  m_enableBlockRotation = other.m_enableBlockRotation;
  m_scale = other.m_scale;
  m_propertyOverwritten = other.m_propertyOverwritten;
  m_annotative = other.m_annotative;
  m_breakGapSize = other.m_breakGapSize;
  m_textAttachmentDirection = other.m_textAttachmentDirection;
  m_option2012 = other.m_option2012;
}

// Throws eOwnerNotSet for a style that has not been given an owner yet.
OdString OdDbMLeaderStyle::getName() const {
  requireOpenForRead();
  return oddbStyleNameInOwner(this);
}

void OdDbMLeaderStyle::setName(const OdString& name) {
  if (name.isEmpty() || !oddbIsValidStyleName(name))
    throw OdError(eInvalidInput);
  // Read access to the style is enough, because the change is made in the owner dictionary, which
  // the helper opens for writing.
  requireOpenForRead();
  oddbRenameStyleInOwner(this, name);
}

void OdDbMLeaderStyle::setDatabaseDefaults(OdDbDatabase* database) {
  // A null argument means the style's own database, so a style that is in none needs one passed
  // in.
  if (!database)
    database = this->database();
  if (!database)
    throw OdError(eNoDatabase);
  requireOpenForWrite();
  OdDbMLeaderStyleImpl* impl = leaderImpl(m_pImpl);
  // The text style and linetype come from the database's current settings, while the arrow and
  // content block ids are cleared. applyDefaults does not touch any of these four.
  impl->m_textStyleId = database->getTEXTSTYLE();
  impl->m_leaderLinetypeId = database->getCELTYPE();
  impl->m_arrowBlockId = OdDbObjectId();
  impl->m_blockId = OdDbObjectId();
  // A nonzero MEASUREMENT selects the metric sizes.
  impl->applyDefaults(database->getMEASUREMENT() != 0);
}

OdDbObjectId OdDbMLeaderStyle::postMLeaderStyleToDb(OdDbDatabase* database, const OdString& name) {
  if (name.isEmpty())
    throw OdError(eInvalidInput);
  // Tested here as well as in the helper, so that for a style already in a database the dictionary
  // is not fetched and the database argument is not used.
  if (!objectId().isNull())
    return objectId();
  return oddbPostStyleToDictionary(this, database->getMLeaderStyleDictionaryId(true), name);
}

void OdDbMLeaderStyle::copyFrom(const OdDbMLeaderStyle* other) {
  // Read access to the source is settled before write access to this style is asked for, so a
  // source that cannot be read leaves this style untouched.
  const OdDbMLeaderStyleImpl* source = leaderImpl(other->requireOpenForRead());
  requireOpenForWrite();
  leaderImpl(m_pImpl)->copyFrom(*source);
}

void OdDbMLeaderStyle::handleClose() {
  OdDbObject::handleClose();
  // Not while a file is read: its load completion does it once every handle is known.
  OdDbDatabase* database = this->database();
  // The data is written just when a new style closes with write access. One outside a database is
  // passed over, as its application name could not be registered.
  if (isNewObject() && isWriteEnabled() && database && !OdDbDatabaseImpl::isLoading(database))
    oddbEnsureMLeaderVersionXData(this);
}

void OdDbMLeaderStyle::audit(OdAuditInfo* auditInfo) {
  OdDbObject::audit(auditInfo);
  OdDbMLeaderStyleImpl* impl = leaderImpl(m_pImpl);
  OdDbDatabase* database = this->database();
  OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  const bool fix = auditInfo->isFixMode();
  // A run that merely checks does not need write access; one that fixes asks for it before any
  // member is changed.
  if (fix)
    requireOpenForWrite();
  OdInt32 errors = 0;
  // The colours are passed by pointer so that the audit call works on the style's own members and
  // not on copies. Each one that fails counts as a separate error.
  for (OdCmColor* color : {&impl->m_textColor, &impl->m_leaderLineColor, &impl->m_blockColor}) {
    if (!oddbAuditColor(*color, auditInfo, services)) {
      auditInfo->printError(this, oddbFormatMessage(services, eColorValue), OdString(), OdString());
      ++errors;
    }
  }
  // Both ends are allowed: 1 and 5000 pass, 0 and 5001 are reported. The message names the value 2
  // in either mode, but the member changes in fix mode alone.
  if (impl->m_maxLeaderPoints < 1 || impl->m_maxLeaderPoints > 5000) {
    auditInfo->printError(
        this, oddbFormatMessage(services, eSegmentsAmount, impl->m_maxLeaderPoints),
        oddbFormatMessage(services, eNot_492, 1, 5000), oddbFormatMessage(services, eSetTo_503, 2));
    ++errors;
    if (fix)
      impl->m_maxLeaderPoints = 2;
  }
  // The totals are handed over once. Two bad colours and a point limit of 0 add 3 errors found,
  // and 3 fixed in fix mode.
  if (errors) {
    auditInfo->addErrorsFound(errors);
    if (fix)
      auditInfo->addErrorsFixed(errors);
  }
}

// Builds a new text object on each call from five of the settings, so changing the result does not
// change the style. Of the four attachments the one for direction 1 is used.
OdSmartPtr<OdDbMText> OdDbMLeaderStyle::defaultMText() const {
  const OdDbMLeaderStyleImpl* impl = leaderImpl(requireOpenForRead());
  const OdDbMTextPtr text = OdDbMText::createObject();
  text->setAttachment(OdDbMText::AttachmentPoint(impl->m_textAttachment[0]));
  text->setTextStyle(impl->m_textStyleId);
  text->setColor(impl->m_textColor);
  text->setTextHeight(impl->m_textHeight);
  text->setContents(impl->m_defaultText);
  return text;
}

// The reverse of defaultMText: it takes back the same five properties and leaves the other
// settings alone, including the attachments of directions 2 to 4. The text is read without a null
// test, so it must be a valid object.
void OdDbMLeaderStyle::setDefaultMText(const OdDbMText* text) {
  requireOpenForWrite();
  OdDbMLeaderStyleImpl* impl = leaderImpl(m_pImpl);
  impl->m_textAttachment[0] = OdUInt16(text->attachment());
  impl->m_textStyleId = text->textStyle();
  impl->m_textColor = text->color();
  impl->m_textHeight = text->textHeight();
  impl->m_defaultText = text->contents();
}

OdUInt16 OdDbMLeaderStyle::textAttachmentType(OdInt32 leaderDirection) const {
  const OdDbMLeaderStyleImpl* impl = leaderImpl(requireOpenForRead());
  // Directions count from 1 and the array from 0: direction 4 reads slot 3, while 0 and 5 throw
  // instead of reading outside the array.
  if (leaderDirection < 1 || leaderDirection > 4)
    throw OdError(eInvalidInput);
  return impl->m_textAttachment[leaderDirection - 1];
}

void OdDbMLeaderStyle::setTextAttachmentType(OdUInt16 attachment, OdInt32 leaderDirection) {
  // The direction is checked before write access is asked for, so a wrong one leaves the style as
  // it was.
  if (leaderDirection < 1 || leaderDirection > 4)
    throw OdError(eInvalidInput);
  requireOpenForWrite();
  leaderImpl(m_pImpl)->m_textAttachment[leaderDirection - 1] = attachment;
}

OdCmColor OdDbMLeaderStyle::textColor() const {
  return leaderImpl(m_pImpl)->m_textColor;
}

void OdDbMLeaderStyle::blockScale(double& x, double& y, double& z) const {
  const OdDbMLeaderStyleImpl* impl = leaderImpl(requireOpenForRead());
  x = impl->m_blockScale[0];
  y = impl->m_blockScale[1];
  z = impl->m_blockScale[2];
}

void OdDbMLeaderStyle::setBlockScale(double x, double y, double z) {
  requireOpenForWrite();
  OdDbMLeaderStyleImpl* impl = leaderImpl(m_pImpl);
  impl->m_blockScale[0] = x;
  impl->m_blockScale[1] = y;
  impl->m_blockScale[2] = z;
}

// There is no setter beside this getter; within this code the value changes through copyFrom.
OdInt16 OdDbMLeaderStyle::styleVersion() const {
  return leaderImpl(requireOpenForRead())->m_styleVersion;
}

// The plain members: a read-gated getter and a write-gated setter each.
#define OD_MLEADERSTYLE_MEMBER(Type, getter, setter, member)                                       \
  Type OdDbMLeaderStyle::getter() const {                                                          \
    return leaderImpl(requireOpenForRead())->member;                                               \
  }                                                                                                \
  void OdDbMLeaderStyle::setter(Type value) {                                                      \
    requireOpenForWrite();                                                                         \
    leaderImpl(m_pImpl)->member = value;                                                           \
  }
// The variant for strings, ids and colours, whose setter takes a reference to spare a copy.
// Neither variant checks a value's range: a maxLeaderSegmentsPoints of 0 is stored as given and
// reported later by audit.
#define OD_MLEADERSTYLE_REF_MEMBER(Type, getter, setter, member)                                   \
  Type OdDbMLeaderStyle::getter() const {                                                          \
    return leaderImpl(requireOpenForRead())->member;                                               \
  }                                                                                                \
  void OdDbMLeaderStyle::setter(const Type& value) {                                               \
    requireOpenForWrite();                                                                         \
    leaderImpl(m_pImpl)->member = value;                                                           \
  }

// Some accessors differ in name from the member behind them: arrowSymbolId uses m_arrowBlockId,
// breakSize uses m_breakGapSize, and overwritePropChanged uses m_propertyOverwritten. Search by
// member when tracing a value into applyDefaults or copyFrom.
OD_MLEADERSTYLE_REF_MEMBER(OdString, description, setDescription, m_description)
OD_MLEADERSTYLE_MEMBER(OdInt32, unfiledFlags, setUnfiledFlags, m_unfiledFlags)
OD_MLEADERSTYLE_MEMBER(OdInt16, drawMLeaderOrder, setDrawMLeaderOrder, m_drawMLeaderOrder)
OD_MLEADERSTYLE_MEMBER(OdInt16, drawLeaderOrder, setDrawLeaderOrder, m_drawLeaderOrder)
OD_MLEADERSTYLE_MEMBER(OdUInt16, contentType, setContentType, m_contentType)
OD_MLEADERSTYLE_MEMBER(OdUInt16, textAngleType, setTextAngleType, m_textAngleType)
OD_MLEADERSTYLE_MEMBER(OdInt16, textAlignmentType, setTextAlignmentType, m_textAlignmentType)
OD_MLEADERSTYLE_MEMBER(OdUInt16, blockConnectionType, setBlockConnectionType, m_blockConnectionType)
OD_MLEADERSTYLE_MEMBER(double, firstSegmentAngleConstraint, setFirstSegmentAngleConstraint,
                       m_firstSegmentAngle)
OD_MLEADERSTYLE_MEMBER(double, secondSegmentAngleConstraint, setSecondSegmentAngleConstraint,
                       m_secondSegmentAngle)
OD_MLEADERSTYLE_MEMBER(OdInt32, maxLeaderSegmentsPoints, setMaxLeaderSegmentsPoints,
                       m_maxLeaderPoints)
OD_MLEADERSTYLE_MEMBER(OdInt16, leaderLineType, setLeaderLineType, m_leaderLineType)
OD_MLEADERSTYLE_REF_MEMBER(OdDbObjectId, leaderLinetypeId, setLeaderLinetypeId, m_leaderLinetypeId)
OD_MLEADERSTYLE_REF_MEMBER(OdCmColor, leaderLineColor, setLeaderLineColor, m_leaderLineColor)
OD_MLEADERSTYLE_MEMBER(OdInt32, leaderLineWeight, setLeaderLineWeight, m_leaderLineWeight)
OD_MLEADERSTYLE_MEMBER(bool, enableDogleg, setEnableDogleg, m_enableDogleg)
OD_MLEADERSTYLE_MEMBER(double, landingGap, setLandingGap, m_landingGap)
OD_MLEADERSTYLE_MEMBER(bool, enableLanding, setEnableLanding, m_enableLanding)
OD_MLEADERSTYLE_MEMBER(double, doglegLength, setDoglegLength, m_doglegLength)
OD_MLEADERSTYLE_REF_MEMBER(OdDbObjectId, arrowSymbolId, setArrowSymbolId, m_arrowBlockId)
OD_MLEADERSTYLE_MEMBER(double, arrowSize, setArrowSize, m_arrowSize)
OD_MLEADERSTYLE_REF_MEMBER(OdString, defaultText, setDefaultText, m_defaultText)
OD_MLEADERSTYLE_REF_MEMBER(OdDbObjectId, textStyleId, setTextStyleId, m_textStyleId)
OD_MLEADERSTYLE_MEMBER(bool, textAlignAlwaysLeft, setTextAlignAlwaysLeft, m_textAlignAlwaysLeft)
OD_MLEADERSTYLE_MEMBER(double, textHeight, setTextHeight, m_textHeight)
OD_MLEADERSTYLE_MEMBER(bool, enableFrameText, setEnableFrameText, m_enableFrameText)
OD_MLEADERSTYLE_MEMBER(double, alignSpace, setAlignSpace, m_alignSpace)
OD_MLEADERSTYLE_REF_MEMBER(OdDbObjectId, blockId, setBlockId, m_blockId)
OD_MLEADERSTYLE_REF_MEMBER(OdCmColor, blockColor, setBlockColor, m_blockColor)
OD_MLEADERSTYLE_MEMBER(bool, enableBlockScale, setEnableBlockScale, m_enableBlockScale)
OD_MLEADERSTYLE_MEMBER(double, blockRotation, setBlockRotation, m_blockRotation)
OD_MLEADERSTYLE_MEMBER(bool, enableBlockRotation, setEnableBlockRotation, m_enableBlockRotation)
OD_MLEADERSTYLE_MEMBER(double, scale, setScale, m_scale)
OD_MLEADERSTYLE_MEMBER(bool, overwritePropChanged, setOverwritePropChanged, m_propertyOverwritten)
OD_MLEADERSTYLE_MEMBER(bool, annotative, setAnnotative, m_annotative)
OD_MLEADERSTYLE_MEMBER(double, breakSize, setBreakSize, m_breakGapSize)
OD_MLEADERSTYLE_MEMBER(OdInt16, textAttachmentDirection, setTextAttachmentDirection,
                       m_textAttachmentDirection)
OD_MLEADERSTYLE_MEMBER(bool, option2012, setOption2012, m_option2012)

void OdDbMLeaderStyle::setTextColor(const OdCmColor& color) {
  // setDefaultMText writes the same member, so whichever ran last decides the colour of the text
  // defaultMText creates.
  requireOpenForWrite();
  leaderImpl(m_pImpl)->m_textColor = color;
}
