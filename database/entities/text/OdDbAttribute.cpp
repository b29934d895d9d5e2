// Attributes and attribute definitions: the data they add to single-line text, filling an
// attribute from its definition, the conversion between the single-line and the multi-line form,
// transformation with the embedded text, drawing under ATTMODE and close handling. Filing is in
// OdDbAttributeFiling.cpp, the file form of multi-line attributes in OdDbMultilineAttribute.cpp.

#include "database/entities/text/OdDbText.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/objects/OdDbObjectParts.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/tables/OdDbField.h"
#include "database/entities/text/OdDbMTextImpl.h"
#include "database/entities/text/OdDbTextImpl.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiContext.h"
#include "runtime/objects/OdError.h"

namespace {

// The field that holds the text is stored under this name on the single-line and on the embedded
// text alike, so conversion, closing and drawing find it in the same way.
const OdChar kTextFieldName[] = u"TEXT";
// Guards the walk to the outermost host drawing against a cycle.
constexpr int kMaxHostDepth = 64;

OdDbAttributeImpl* attributeImpl(const OdDbObject* object) {
  return OdDbAttributeImpl::getImpl(object);
}

// The attribute's current annotation context data as text context data (null when it has none).
OdDbTextObjectContextDataPtr currentTextContext(const OdDbText* text) {
  // A text without current annotation data gives null here, and convertToMultiline then works from
  // the attribute's own position.
  const OdDbObjectContextDataPtr data = OdDbEntityImpl::getImpl(text)->getCurrentContextData(text);
  if (data.isNull())
    return OdDbTextObjectContextDataPtr();
  return OdDbTextObjectContextData::castChecked(data.get());
}

// The text with "\P", "\L" and "\O" removed, unescaped braces dropped and "\\", "\{", "\}"
// unescaped.
OdString singleLineFromContents(const OdString& contents) {
  // The format codes are removed without a blank in their place, so two paragraphs A and B come
  // out as AB.
  OdString text = contents;
  text.replaceSubstring(u"\\P", u"");
  text.replaceSubstring(u"\\L", u"");
  text.replaceSubstring(u"\\O", u"");
  OdString kept;
  const OdChar* chars = text.wideChars();
  const int length = text.length();
  for (int index = 0; index < length; ++index) {
    const OdChar c = chars[index];
    // A brace counts as literal only when a backslash stands right before it, so the backslashes
    // must still be there during this pass; the escapes are undone after it. The contents {a\{b}
    // lose their outer braces, leave the loop as a\{b and end as a{b.
    if ((c == u'{' || c == u'}') && (index == 0 || chars[index - 1] != u'\\'))
      continue;
    kept += c;
  }
  kept.replaceSubstring(u"\\\\", u"\\");
  kept.replaceSubstring(u"\\{", u"{");
  kept.replaceSubstring(u"\\}", u"}");
  return kept;
}

// Whether the collection holds the data object.
bool holdsData(const OdDbContextDataSubManager* contexts, const OdDbObject* data) {
  // Objects are compared by identity, not by value, because the question is whether the very same
  // data object would be moved twice. A null collection holds nothing.
  for (OdUInt32 index = 0; contexts && index < contexts->contextCount(); ++index) {
    if (contexts->dataAt(index).get() == data)
      return true;
  }
  return false;
}

// ATTMODE of the database; 1 (normal) without one.
int attributeMode(const OdDbDatabase* database) {
  return database ? database->getATTMODE() : 1;
}

// The answer is false without a database or an owner, and for any owner other than the two blocks
// the database names. Definitions there show their tag, while those in other blocks follow
// ATTMODE.
bool isSpaceBlock(const OdDbDatabase* database, const OdDbObjectId& ownerId) {
  return database && !ownerId.isNull() &&
         (ownerId == database->getModelSpaceId() || ownerId == database->getPaperSpaceId());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// OdDbAttributeImpl

OdDbAttributeImpl::~OdDbAttributeImpl() {
  // The embedded text goes before the tag and the text data.
  m_pMText.release();
}

// The cast is unchecked, so the object has to be an attribute or a definition. The data comes back
// mutable even for a const object, which the drawing methods use to refresh it.
OdDbAttributeImpl* OdDbAttributeImpl::getImpl(const OdDbObject* attributeOrDefinition) {
  return static_cast<OdDbAttributeImpl*>(OdDbObjectImpl::getImpl(attributeOrDefinition));
}

// A null text drops the multi-line form without carrying its contents over to the single-line
// text; convertToMultiline(false) is the way that keeps them.
void OdDbAttributeImpl::setMText(OdDbMText* mtext) {
  if (m_pMText.get() == mtext)
    return;
  m_pMText = mtext;
}

// While the flag is set, OdDbAttribute::subWorldDraw returns false at once and draws nothing.
void OdDbAttributeImpl::setDrawDeferred(const OdDbObject* attribute, bool deferred) {
  getImpl(attribute)->m_bDrawDeferred = deferred;
}

void OdDbAttributeImpl::setTextStringFor(OdDbText* text, const OdString& string) {
  // Both forms receive the same string, so the embedded text, which is the one drawn when present,
  // does not fall behind the single-line text.
  OdDbTextImpl::setTextStringFor(text, string);
  if (!m_pMText.isNull())
    m_pMText->setContents(string);
}

void OdDbAttributeImpl::setFromContextData(OdDbObjectContextData* loaded,
                                           OdDbObjectContextData* other) {
  // The single-line part is taken from the data first. The embedded text follows only if the
  // loaded data is of the multi-line attribute kind and carries data for it; otherwise it keeps
  // its state.
  OdDbTextImpl::setFromContextData(loaded, other);
  if (m_pMText.isNull())
    return;
  const OdDbMTextAttributeObjectContextData* data =
      OdDbMTextAttributeObjectContextData::cast(loaded).get();
  const OdDbMTextObjectContextDataPtr mtextContext =
      data ? data->getMTextObjectContextData() : OdDbMTextObjectContextDataPtr();
  if (mtextContext.isNull())
    return;
  OdDbMTextImpl::getImpl(m_pMText.get())->copyFromContextData(mtextContext.get());
}

OdResult OdDbAttributeImpl::transformText(const OdGeMatrix3d& transform, bool mirrorText,
                                          bool mirrorInY) {
  // The single-line text goes first, and a refusal returns before the embedded text has moved, so
  // the two do not drift apart.
  const OdResult result = OdDbTextImpl::transformText(transform, mirrorText, mirrorInY);
  if (result != eOk)
    return result;
  // Contexts registered in the embedded text move with it; the others are moved below.
  const OdDbContextDataSubManager* movedWithText = nullptr;
  if (!m_pMText.isNull()) {
    OdDbMTextImpl* mtext = OdDbMTextImpl::getImpl(m_pMText.get());
    // A text in a drawing moves its own registered contexts along in transformBy. That collection
    // is remembered so that the loop below does not move the same data again.
    if (mtext->database()) {
      m_pMText->transformBy(transform);
      movedWithText = mtext->annotationScaleContexts();
    } else {
      // Without a drawing there is no MIRRTEXT to ask: the placement alone, kept readable.
      mtext->transformPlacement(transform, false);
      // The placement was changed without going through transformBy, so what the text had computed
      // for the old placement is discarded here.
      mtext->invalidate();
    }
  }
  OdDbContextDataSubManager* contexts = annotationScaleContexts();
  for (OdUInt32 index = 0; contexts && index < contexts->contextCount(); ++index) {
    const OdDbObjectPtr data = contexts->dataAt(index);
    const OdDbMTextAttributeObjectContextDataPtr attributeContext =
        OdDbMTextAttributeObjectContextData::castChecked(data.get());
    const OdDbMTextObjectContextDataPtr mtextContext =
        attributeContext->getMTextObjectContextData();
    // Data without a multi-line part has nothing to move, and data already moved with the embedded
    // text would otherwise be transformed twice.
    if (mtextContext.isNull() || holdsData(movedWithText, mtextContext.get()))
      continue;
    OdGePoint3d location = mtextContext->location();
    location.transformBy(transform);
    mtextContext->setLocation(location);
    OdGeVector3d direction = mtextContext->direction();
    direction.transformBy(transform);
    mtextContext->setDirection(direction);
    // A length cannot be transformed directly, so it is sent through as a vector along its axis
    // and measured again. A scale of 2 makes a width of 5 into 10; a rotation leaves it at 5, and
    // a translation does not act on vectors.
    OdGeVector3d width(mtextContext->width(), 0.0, 0.0);
    width.transformBy(transform);
    mtextContext->setWidth(width.length());
    OdGeVector3d height(0.0, mtextContext->definedHeight(), 0.0);
    height.transformBy(transform);
    mtextContext->setDefinedHeight(height.length());
  }
  return eOk;
}

int OdDbAttributeImpl::syncMTextContexts() {
  OdDbContextDataSubManager* contexts = annotationScaleContexts();
  // Without contexts or an embedded text there is nothing to register, and the answer is 0 before
  // a manager is created for nothing.
  if (!contexts || m_pMText.isNull())
    return 0;
  const OdUInt32 count = contexts->contextCount();
  if (count == 0)
    return 0;
  OdDbMTextImpl* mtext = OdDbMTextImpl::getImpl(m_pMText.get());
  // The embedded text may have no manager and no collection for annotation scales yet; both are
  // created on demand. The new collection is handed to the manager and then looked up there.
  if (!mtext->contextDataManager())
    mtext->createContextDataManager();
  OdDbContextDataManager* mtextManager = mtext->contextDataManager();
  OdDbContextDataSubManager* mtextContexts =
      mtextManager->findSubManager(OdString(kAnnotationScalesCollectionName));
  if (!mtextContexts) {
    mtextManager->addSubManager(
        new OdDbContextDataSubManager(OdString(kAnnotationScalesCollectionName)));
    mtextContexts = mtextManager->findSubManager(OdString(kAnnotationScalesCollectionName));
  }
  OdUInt32 index = 0;
  for (; index < count; ++index) {
    const OdDbObjectPtr data = contexts->dataAt(index);
    const OdDbMTextAttributeObjectContextDataPtr attributeContext =
        OdDbMTextAttributeObjectContextData::castChecked(data.get());
    const OdDbMTextObjectContextDataPtr mtextContext =
        attributeContext->getMTextObjectContextData();
    if (!mtextContext.isNull()) {
      // The nested data takes the scale of the attribute's data before it is added, so both
      // collections hold it under the same scale.
      mtextContext->setAnnotationScaleId(attributeContext->annotationScaleId());
      // The nested object itself is passed on, not a clone made here. That is why transformText
      // asks holdsData before it moves data reached through the attribute.
      mtextContexts->addContextData(mtextContext.get());
    }
  }
  // The count is that of the contexts visited, including those that had no multi-line data to
  // register.
  return int(index);
}

void OdDbAttributeImpl::createMTextFromText(OdDbTextObjectContextData* context, OdDbText* object) {
  const OdDbMTextPtr mtext = OdDbMText::createObject();
  m_pMText = mtext;
  OdDbMTextImpl* mtextImpl = OdDbMTextImpl::getImpl(mtext.get());
  // The general entity properties are copied before the placement and the text settings are set
  // one by one.
  mtextImpl->copyPropertiesFrom(this);
  mtext->setContents(m_text);

  // This is the upright direction of the text in the world: the y axis turned by the rotation
  // within the plane and then carried out of the plane of the normal.
  OdGeVector3d up = OdGeVector3d::kYAxis;
  up.rotateBy(m_rotation, OdGeVector3d::kZAxis);
  up.transformBy(OdGeMatrix3d::planeToWorld(m_normal));
  // With annotation data the position of the current scale counts, not the one in the attribute
  // itself. Both are plane coordinates and need the conversion to the world.
  const OdGePoint3d position = toWorld(context ? context->position() : m_position);
  mtext->setNormal(m_normal);
  // A single-line text sits on its baseline, while the new text hangs from its top left corner, so
  // the location is raised by one height. At (1, 1, 0) with height 2 it becomes (1, 3, 0); with a
  // quarter turn the upright is -x, and it becomes (-1, 1, 0).
  mtext->setLocation(position + up * m_height);
  mtext->setAttachment(OdDbMText::kTopLeft);
  mtext->setRotation(m_rotation);
  mtext->setTextHeight(m_height);

  // The standard style is stored in the attribute as well, so the single-line and the multi-line
  // form share it.
  if (m_textStyleId.isNull() && database())
    m_textStyleId = database()->getTextStyleStandardId();
  mtext->setTextStyle(m_textStyleId);

  // A field on the text is set on the new text too, under the same name. closeAfterChange looks
  // for it there to bring the contents up to date.
  if (object->hasFields()) {
    const OdDbObjectPtr field = object->openField(OdString(kTextFieldName), OdDb::kForRead);
    if (!field.isNull())
      mtext->setField(OdString(kTextFieldName), field.get());
  }

  // This comes last because the data of the current scale is meant to replace the placement worked
  // out above. The checked cast expects the context to be of the multi-line attribute kind.
  if (context) {
    const OdDbMTextAttributeObjectContextDataPtr attributeContext =
        OdDbMTextAttributeObjectContextData::castChecked(context);
    const OdDbMTextObjectContextDataPtr mtextContext =
        attributeContext->getMTextObjectContextData();
    if (!mtextContext.isNull())
      mtextImpl->copyFromContextData(mtextContext.get());
  }
}

void OdDbAttributeImpl::convertToMultiline(bool toMultiline, OdDbTextObjectContextData* context,
                                           OdDbText* object) {
  if (toMultiline) {
    // An attribute that is multi-line already keeps its embedded text, so asking twice does not
    // overwrite formatted contents with the plain string.
    if (m_pMText.isNull())
      createMTextFromText(context, object);
    return;
  }
  if (m_pMText.isNull())
    return;
  // The contents must be read before the release below lets the embedded text go. The formatting
  // is lost on the way, so converting there and back does not restore it.
  m_text = singleLineFromContents(m_pMText->contents());
  m_pMText.release();
}

void OdDbAttributeImpl::closeAfterChange(OdDbText* object) {
  // A close during undo leaves the mark alone; after any other change the position that was loaded
  // no longer counts as valid.
  if (!object->isUndoing())
    m_bLoadedPositionValid = false;
  if (m_pMText.isNull())
    return;
  OdDbMTextImpl* mtext = OdDbMTextImpl::getImpl(m_pMText.get());
  // The attribute's change may affect how the embedded text is laid out, so its computed state is
  // dropped even when it has no field.
  mtext->invalidate();
  if (!m_pMText->hasFields())
    return;
  const OdDbFieldPtr field =
      OdDbField::cast(m_pMText->openField(OdString(kTextFieldName), OdDb::kForRead).get());
  // The evaluated text of the field goes straight into the contents, past setContents. If the
  // object found is no field, the contents stay as they are.
  if (!field.isNull())
    mtext->m_contents = field->fieldCodeText(kOdFieldEvaluatedText);
}

const OdString& OdDbAttributeDefinitionImpl::textStringRef() const {
  // The value is returned only for a definition that is resident in a database and owned by a
  // block other than model or paper space. In every other case, such as a definition not yet added
  // to a drawing, the tag stands in its place.
  const OdDbDatabase* owningDatabase = database();
  if (owningDatabase && isResident() && !isSpaceBlock(owningDatabase, ownerId()))
    return m_text;
  return m_tag;
}

// ---------------------------------------------------------------------------------------------
// Shared accessors

#define OD_DB_DEFINE_ATTRIBUTE_ACCESSORS(ClassName)                                                \
  OdString ClassName::tag() const {                                                                \
    requireOpenForRead();                                                                          \
    return attributeImpl(this)->m_tag;                                                             \
  }                                                                                                \
  void ClassName::setTag(const OdString& tag) {                                                    \
    requireOpenForWrite();                                                                         \
    attributeImpl(this)->m_tag = tag;                                                              \
  }                                                                                                \
  bool ClassName::isInvisible() const {                                                            \
    requireOpenForRead();                                                                          \
    return attributeImpl(this)->hasFlag(OdDbAttributeImpl::kInvisible);                            \
  }                                                                                                \
  void ClassName::setInvisible(bool invisible) {                                                   \
    requireOpenForWrite();                                                                         \
    attributeImpl(this)->setFlag(OdDbAttributeImpl::kInvisible, invisible);                        \
  }                                                                                                \
  bool ClassName::isConstant() const {                                                             \
    requireOpenForRead();                                                                          \
    return attributeImpl(this)->hasFlag(OdDbAttributeImpl::kConstant);                             \
  }                                                                                                \
  void ClassName::setConstant(bool constant) {                                                     \
    requireOpenForWrite();                                                                         \
    attributeImpl(this)->setFlag(OdDbAttributeImpl::kConstant, constant);                          \
  }                                                                                                \
  bool ClassName::isVerify() const {                                                               \
    requireOpenForRead();                                                                          \
    return attributeImpl(this)->hasFlag(OdDbAttributeImpl::kVerify);                               \
  }                                                                                                \
  void ClassName::setVerify(bool verify) {                                                         \
    requireOpenForWrite();                                                                         \
    attributeImpl(this)->setFlag(OdDbAttributeImpl::kVerify, verify);                              \
  }                                                                                                \
  bool ClassName::isPreset() const {                                                               \
    requireOpenForRead();                                                                          \
    return attributeImpl(this)->hasFlag(OdDbAttributeImpl::kPreset);                               \
  }                                                                                                \
  void ClassName::setPreset(bool preset) {                                                         \
    requireOpenForWrite();                                                                         \
    attributeImpl(this)->setFlag(OdDbAttributeImpl::kPreset, preset);                              \
  }                                                                                                \
  OdUInt16 ClassName::fieldLength() const {                                                        \
    requireOpenForRead();                                                                          \
    return attributeImpl(this)->m_fieldLength;                                                     \
  }                                                                                                \
  void ClassName::setFieldLength(OdUInt16 fieldLength) {                                           \
    requireOpenForWrite();                                                                         \
    attributeImpl(this)->m_fieldLength = fieldLength;                                              \
  }                                                                                                \
  bool ClassName::isPositionLocked() const {                                                       \
    requireOpenForRead();                                                                          \
    return attributeImpl(this)->hasFlag(OdDbAttributeImpl::kLockPosition);                         \
  }                                                                                                \
  void ClassName::setPositionLocked(bool locked) {                                                 \
    requireOpenForWrite();                                                                         \
    attributeImpl(this)->setFlag(OdDbAttributeImpl::kLockPosition, locked);                        \
  }                                                                                                \
  bool ClassName::hasMText() const {                                                               \
    requireOpenForRead();                                                                          \
    return !attributeImpl(this)->m_pMText.isNull();                                                \
  }                                                                                                \
  OdDbMTextPtr ClassName::mtext() const {                                                          \
    requireOpenForRead();                                                                          \
    return attributeImpl(this)->m_pMText;                                                          \
  }                                                                                                \
  void ClassName::setMText(OdDbMText* mtext) {                                                     \
    requireOpenForWrite();                                                                         \
    attributeImpl(this)->setMText(mtext);                                                          \
  }                                                                                                \
  void ClassName::convertToMultiline(bool toMultiline) {                                           \
    requireOpenForWrite();                                                                         \
    const OdDbTextObjectContextDataPtr context = currentTextContext(this);                         \
    attributeImpl(this)->convertToMultiline(toMultiline, context.get(), this);                     \
  }                                                                                                \
  bool ClassName::isMTextAttribute() const {                                                       \
    return hasMText();                                                                             \
  }                                                                                                \
  OdDbMTextPtr ClassName::getMTextAttribute() const {                                              \
    return mtext();                                                                                \
  }                                                                                                \
  void ClassName::updateMTextAttribute(bool create) {                                              \
    if (create && !hasMText())                                                                     \
      convertToMultiline(true);                                                                    \
  }                                                                                                \
  void ClassName::handleClose() {                                                                  \
    OdDbText::handleClose();                                                                       \
    if (isModified() && isWriteEnabled())                                                          \
      attributeImpl(this)->closeAfterChange(this);                                                 \
  }

// Both classes get the same members from one macro, so a change there reaches attributes and
// definitions alike. Readers check for read access and setters for write access before they touch
// the data. convertToMultiline fetches the current annotation data first, updateMTextAttribute
// does nothing unless asked to create, and handleClose runs the text's own close before
// closeAfterChange.
OD_DB_DEFINE_ATTRIBUTE_ACCESSORS(OdDbAttribute)
OD_DB_DEFINE_ATTRIBUTE_ACCESSORS(OdDbAttributeDefinition)

#undef OD_DB_DEFINE_ATTRIBUTE_ACCESSORS

// ---------------------------------------------------------------------------------------------
// OdDbAttribute

void OdDbAttribute::setFromDefinition(const OdDbAttributeDefinition* definition,
                                      const OdGeMatrix3d& blockTransform) {
  requireOpenForWrite();
  definition->requireOpenForRead();
  // The steps below fill the attribute in the coordinates of the block definition; only the last
  // one moves it to its place in the drawing.
  setPropertiesFrom(definition);
  if (const OdResBufPtr xdata = definition->getXData(OdString()))
    setXData(xdata.get());

  setNormal(definition->normal());
  setPosition(definition->position());
  setAlignmentPoint(definition->alignmentPoint());
  setThickness(definition->thickness());
  setOblique(definition->oblique());
  setRotation(definition->rotation());
  setHeight(definition->height());
  setWidthFactor(definition->widthFactor());
  mirrorInX(definition->isMirroredInX());
  mirrorInY(definition->isMirroredInY());
  // If this attribute already has an embedded text, the string reaches that one too; a multi-line
  // definition replaces it further down.
  setTextString(definition->textString());
  setTextStyle(definition->textStyle());
  setHorizontalMode(definition->horizontalMode());
  setVerticalMode(definition->verticalMode());

  OdDbAttributeImpl* impl = attributeImpl(this);
  const OdDbAttributeImpl* source = attributeImpl(definition);
  impl->m_fieldLength = source->m_fieldLength;
  impl->m_tag = source->m_tag;
  // Only the bits in this mask come from the definition, and the attribute keeps its others. If
  // the mask were 0x1F, own flags of 0x40 and source flags of 0x21 would give 0x40 | 0x01 = 0x41.
  const OdUInt8 copied = OdDbAttributeImpl::kFlagsMask | OdDbAttributeImpl::kLockPosition;
  impl->m_attributeFlags =
      OdUInt8((impl->m_attributeFlags & ~copied) | (source->m_attributeFlags & copied));
  // The attribute gets a clone, because the transformation below moves the embedded text and would
  // otherwise move the definition's as well.
  if (!source->m_pMText.isNull())
    impl->m_pMText = OdDbMText::castChecked(source->m_pMText->cloneObject().get());

  // This has to come last: transformText moves the position, the alignment point's text data and
  // the embedded text together, so whatever is set after it would still be in block coordinates.
  impl->transformText(blockTransform, true, false);
}

OdUInt32 OdDbAttribute::subSetAttributes(OdGiDrawableTraits* traits) const {
  OdUInt32 flags = OdDbEntity::subSetAttributes(traits);
  // The entity base reads the attribute's own invisible flag; ATTMODE decides that one.
  if (!OdDbEntityImpl::getImpl(this)->isInvisible())
    flags &= ~OdUInt32(kDrawableInvisible);
  // Mode 0 hides all attributes, mode 1 those flagged invisible, and other modes hide none. An
  // entity that is itself invisible stays hidden in all of them, since its flag was not cleared
  // above. So a visible entity with the attribute's invisible flag is hidden in mode 1 and shown
  // in mode 2.
  switch (attributeMode(database())) {
  case 0:
    flags |= kDrawableInvisible;
    break;
  case 1:
    if (attributeImpl(this)->hasFlag(OdDbAttributeImpl::kInvisible))
      flags |= kDrawableInvisible;
    break;
  default:
    break;
  }
  return flags;
}

bool OdDbAttribute::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbAttributeImpl* impl = attributeImpl(this);
  if (impl->m_bDrawDeferred)
    return false;
  // The embedded text stands in for the single-line text completely, and its answer is passed on
  // unchanged.
  if (!impl->m_pMText.isNull())
    return impl->m_pMText->worldDraw(worldDraw);
  // For the regeneration types below explode, an attribute of a block reference is left out here
  // when the reference or the attribute is annotative. Explode and the types above it have no such
  // exception and draw the text at once.
  if (worldDraw->regenType() < kOdGiRegenForExplode) {
    const OdDbObjectPtr owner = ownerId().openObjectOrNull();
    const OdDbBlockReference* reference = OdDbBlockReference::cast(owner.get()).get();
    if (reference && (OdDbEntityImpl::getImpl(reference)->isAnnotative() ||
                      OdDbEntityImpl::getImpl(this)->isAnnotative()))
      return false;
  }
  // The text data is brought up to date with its style before it is drawn, as the style may have
  // changed since the last draw.
  impl->refreshForStyleChange(this);
  impl->draw(this, worldDraw, nullptr);
  return true;
}

void OdDbAttribute::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  const OdDbAttributeImpl* impl = attributeImpl(this);
  // The same choice as in subWorldDraw: the embedded text if there is one, else the single-line
  // text.
  if (!impl->m_pMText.isNull()) {
    impl->m_pMText->viewportDraw(viewportDraw);
    return;
  }
  OdDbText::subViewportDraw(viewportDraw);
}

// ---------------------------------------------------------------------------------------------
// OdDbAttributeDefinition

OdString OdDbAttributeDefinition::prompt() const {
  requireOpenForRead();
  // The prompt exists in the data of definitions alone, so the shared data pointer is cast further
  // down.
  return static_cast<OdDbAttributeDefinitionImpl*>(attributeImpl(this))->m_prompt;
}

void OdDbAttributeDefinition::setPrompt(const OdString& prompt) {
  requireOpenForWrite();
  static_cast<OdDbAttributeDefinitionImpl*>(attributeImpl(this))->m_prompt = prompt;
}

bool OdDbAttributeDefinition::tagOrValue(const OdDbAttributeDefinition* definition,
                                         OdDbDatabase* database, OdGiCommonDraw* draw,
                                         bool& drawValue) {
  // There are three answers: true asks for the tag, false with drawValue set asks for the value,
  // and false without it asks for nothing. Clearing drawValue first makes nothing the result
  // wherever no branch decides otherwise.
  drawValue = false;
  const OdDbAttributeImpl* impl = attributeImpl(definition);
  const OdDbObjectId ownerId = impl->ownerId();
  // A definition without an owner is in no block yet and shows its tag.
  if (ownerId.isNull())
    return true;
  // The database being drawn goes before the definition's own, so both the test for a space and
  // ATTMODE follow the drawing in which the definition appears.
  OdDbDatabase* owningDatabase = database ? database : impl->database();
  if (isSpaceBlock(owningDatabase, ownerId)) {
    // Without a drawing, or when extents are gathered, the tag is the answer before any field is
    // opened.
    if (!draw || draw->regenType() == kOdGiRegenForExtents)
      return true;
    if (definition->hasFields()) {
      const OdDbObjectPtr object = definition->openField(OdString(kTextFieldName), OdDb::kForRead);
      if (!object.isNull()) {
        const OdDbFieldPtr field = OdDbField::castChecked(object.get());
        OdInt32 showTag = 0;
        // The value takes the place of the tag when the field's entry is zero or cannot be read as
        // a number; only a readable value other than zero keeps the tag.
        if (!field->dataValue(OdString(u"ACFD_FIELDTEXT_ATTDEF")).getLong(showTag) ||
            showTag == 0) {
          drawValue = true;
          return false;
        }
      }
    }
    return true;
  }
  // Inside a block only constant definitions are drawn. Mode 1 shows those without the invisible
  // flag, mode 2 shows them all, and in other modes drawValue stays false.
  if (impl->hasFlag(OdDbAttributeImpl::kConstant)) {
    switch (attributeMode(owningDatabase)) {
    case 1:
      drawValue = !impl->hasFlag(OdDbAttributeImpl::kInvisible);
      break;
    case 2:
      drawValue = true;
      break;
    default:
      break;
    }
  }
  return false;
}

bool OdDbAttributeDefinition::subWorldDraw(OdGiWorldDraw* worldDraw) const {
  const OdDbAttributeDefinitionImpl* impl =
      static_cast<const OdDbAttributeDefinitionImpl*>(attributeImpl(this));
  OdGiContext* context = worldDraw->context();
  OdDbDatabase* drawDatabase = context ? OdDbDatabase::cast(context->database()).get() : nullptr;
  bool drawValue = false;
  // An annotative definition is not drawn here for the regeneration types below explode. The test
  // is made once and applies to the tag, the embedded text and the single-line value alike.
  const bool annotativeSkipped =
      impl->isAnnotative() && worldDraw->regenType() < kOdGiRegenForExplode;
  if (tagOrValue(this, drawDatabase, worldDraw, drawValue)) {
    if (annotativeSkipped)
      return false;
    // The tag is drawn without fields, because a field belongs to the value and would otherwise
    // replace the tag.
    impl->draw(this, worldDraw, nullptr, &impl->m_tag, /*withFields=*/false);
    return true;
  }
  // Nothing is to be shown, and true says that the definition is finished with.
  if (!drawValue)
    return true;
  if (!impl->m_pMText.isNull()) {
    if (annotativeSkipped)
      return false;
    return impl->m_pMText->subWorldDraw(worldDraw);
  }
  if (annotativeSkipped)
    return false;
  // Only the value path refreshes the text for a changed style; it then passes m_text explicitly,
  // so the choice made by tagOrValue stands.
  impl->refreshForStyleChange(this);
  impl->draw(this, worldDraw, nullptr, &impl->m_text);
  return true;
}

void OdDbAttributeDefinition::subViewportDraw(OdGiViewportDraw* viewportDraw) const {
  const OdDbAttributeDefinitionImpl* impl =
      static_cast<const OdDbAttributeDefinitionImpl*>(attributeImpl(this));
  OdGiContext* context = viewportDraw->context();
  OdDbDatabase* drawDatabase = context ? OdDbDatabase::cast(context->database()).get() : nullptr;
  bool drawValue = false;
  // The same decision as in subWorldDraw, but without the annotative test, so a definition that
  // was held back there can be drawn here with its viewport at hand.
  if (tagOrValue(this, drawDatabase, viewportDraw, drawValue)) {
    impl->draw(this, viewportDraw, viewportDraw, &impl->m_tag, /*withFields=*/false);
    return;
  }
  if (!drawValue)
    return;
  if (!impl->m_pMText.isNull()) {
    impl->m_pMText->subViewportDraw(viewportDraw);
    return;
  }
  impl->draw(this, viewportDraw, viewportDraw, &impl->m_text);
}

OdUInt32 OdDbAttributeDefinition::subSetAttributes(OdGiDrawableTraits* traits) const {
  OdUInt32 flags = OdDbEntity::subSetAttributes(traits);
  const OdDbAttributeImpl* impl = attributeImpl(this);
  // The entity base reads the definition's invisible flag, which only ATTMODE reads here.
  if (!impl->isInvisible())
    flags &= ~OdUInt32(kDrawableInvisible);
  // An entity hidden for another reason stays hidden, and ATTMODE has no say in it.
  if (flags & kDrawableInvisible)
    return flags;
  // A drawing attached to another one asks its host (up to the outermost one) for ATTMODE.
  OdDbDatabase* owningDatabase = impl->database();
  // Each step goes from a drawing to the one that holds its reference block. With A attached to B
  // and B attached to C, the walk ends at C, whose block id is null. A drawing that names itself
  // as host ends it too.
  for (int depth = 0; owningDatabase && depth < kMaxHostDepth; ++depth) {
    const OdDbObjectId hostBlockId = OdDbDatabaseImpl::getImpl(owningDatabase)->m_xrefBlockId;
    OdDbDatabase* host = hostBlockId.isNull() ? nullptr : hostBlockId.ownDatabase();
    if (!host || host == owningDatabase)
      break;
    owningDatabase = host;
  }
  const OdDbObjectId ownerId = impl->ownerId();
  // A definition placed directly in a space stays visible, because it shows its tag there. After
  // the walk the spaces compared are those of the outermost host, so a definition in the model
  // space of an attached drawing is treated as block content.
  if (ownerId.isNull() || isSpaceBlock(owningDatabase, ownerId))
    return flags;
  const int mode = attributeMode(owningDatabase);
  // This is the rule tagOrValue applies to definitions in blocks, and the two have to agree;
  // otherwise a definition would be marked visible and draw nothing, or the reverse.
  const bool shown = impl->hasFlag(OdDbAttributeImpl::kConstant) &&
                     ((mode == 1 && !impl->hasFlag(OdDbAttributeImpl::kInvisible)) || mode == 2);
  if (!shown)
    flags |= kDrawableInvisible;
  return flags;
}

void OdDbAttributeDefinition::appendToOwner(OdDbIdPair& idPair, OdDbObject* ownerObject,
                                            OdDbIdMapping& idMap) {
  OdDbEntity::appendToOwner(idPair, ownerObject, idMap);
  // An owner that is not a block record has no mark to set, and the base class has done all the
  // work by then.
  OdDbBlockTableRecord* block = OdDbBlockTableRecord::cast(ownerObject).get();
  if (!block)
    return;
  // The flags are written directly in the block's data, which makes no check of its own, so write
  // access is required here first.
  block->requireOpenForWrite();
  auto* blockImpl = static_cast<OdDbBlockTableRecordImpl*>(OdDbObjectImpl::getImpl(block));
  // A layout's block is not marked (as appendEntity does not mark it).
  if (!(blockImpl->m_flags & OdDbBlockTableRecordImpl::kHasAttributeDefinitions) &&
      blockImpl->m_layoutId.isNull())
    blockImpl->m_flags |= OdDbBlockTableRecordImpl::kHasAttributeDefinitions;
}
