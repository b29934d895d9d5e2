// Multileaders: the data model, the style, the context that applies, and the properties.

#include "database/entities/leaders/OdDbMLeader.h"

#include "database/core/contexts/OdDbAnnotationScale.h"
#include "database/core/contexts/OdDbContextDataSubManager.h"
#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbObjectContextManager.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdDbAuditReport.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/context/OdDbMLeaderContextDataImpl.h"
#include "database/entities/context/OdDbObjectContextData.h"
#include "database/entities/context/OdDbObjectContextPE.h"
#include "database/entities/leaders/OdDbMLeaderImpl.h"
#include "database/entities/objects/OdDbStyles.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/surfaces/OdGePlane.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "runtime/objects/OdError.h"

#include <cmath>

// Implements the multileader entity: roots that own leader lines, a text or block content, and the
// style that feeds them. Values live partly on the implementation object and partly in a context,
// which is either the embedded one or, for an annotative leader, the data found for a scale.
// Public methods first check the open mode, and those that need geometry then let currentContext
// choose the context. applyStyle copies the style's values into the implementation and the
// embedded context, except where an override bit marks a value as the leader's own. Edits do not
// refit the leader lines themselves; handleClose does that once, when the changed object closes.
OD_RX_DEFINE_CLASS(OdDbMLeader, OdDbEntity, &OdDbMLeader::pseudoConstructor, .dwgVersion = 27,
                   .maintVersion = 25, .proxyFlags = 1025, .dxfName = u"MULTILEADER",
                   .appName = u"ACDB_MLEADER_CLASS", .customFlags = 131,
                   .className = u"AcDbMLeader")

void OdDbMLeader::setClassDescriptor(OdRxClass* descriptor) {
  s_pDesc = descriptor;
}

OD_DB_DEFINE_PSEUDO_CONSTRUCTOR(OdDbMLeader, OdDbMLeaderImpl)

void OdDbMLeader::registerClass() {
  rxInit();
}

void OdDbMLeader::unregisterClass() {
  rxUninit();
}

OdCmColor oddbMLeaderColor(OdCmColor::ColorMethod method) {
  OdCmColor color;
  color.setColorMethod(method);
  return color;
}

// --- Contents ---

void CMLContent::copyCommon(const CMLContent& other) {
  // Takes over only the placement that both content kinds share; anything specific to text or
  // block has to be copied separately.
  location = other.location;
  normal = other.normal;
  rotation = other.rotation;
}

// Copies through the concrete type, so a caller holding only a CMLContent pointer still gets a
// full block content rather than a sliced base.
std::unique_ptr<CMLContent> MLContent_Block::clone() const {
  return std::make_unique<MLContent_Block>(*this);
}

std::unique_ptr<CMLContent> MLContent_Text::clone() const {
  return std::make_unique<MLContent_Text>(*this);
}

// --- Context ---

OdDbMLeaderAnnotContextImpl::~OdDbMLeaderAnnotContextImpl() = default;

// Switches the content to the given kind and returns it, or null when there is none. Asking for
// the kind already present keeps the existing object with its data, so a repeated applyStyle does
// not wipe it. A real change discards the old content and starts from a default one.
CMLContent* OdDbMLeaderAnnotContextImpl::setContent(OdInt16 kind) {
  if (kind == contentKind && (content || kind == 0))
    return content.get();
  content.reset();
  hasText = false;
  hasBlock = false;
  if (kind == 1) {
    content = std::make_unique<MLContent_Block>();
    hasBlock = true;
  } else if (kind == 2) {
    content = std::make_unique<MLContent_Text>();
    hasText = true;
  } else {
    // Kinds other than 1 and 2 are stored as 0, so setContent(3) leaves no content and a
    // contentKind of 0.
    kind = 0;
  }
  contentKind = kind;
  return content.get();
}

// Replaces the content with a deep copy of the source, so the two contexts never share one object.
// A null source leaves kind 0 and both flags false.
void OdDbMLeaderAnnotContextImpl::copyContentFrom(const CMLContent* source) {
  content.reset();
  hasText = false;
  hasBlock = false;
  contentKind = 0;
  if (!source)
    return;
  // Unlike setContent, this keeps a kind other than 1 or 2 as it is, with no content object behind
  // it; readers must therefore test the pointer as well as the kind.
  contentKind = source->contentType;
  if (source->contentType == 1 || source->contentType == 2) {
    content = source->clone();
    hasBlock = source->contentType == 1;
    hasText = source->contentType == 2;
  }
}

// Copies field by field because the content has to be cloned; a field added to the context must be
// added here too, or copies will silently lose it.
void OdDbMLeaderAnnotContextImpl::copyFrom(const OdDbMLeaderAnnotContextImpl& other) {
  // Needed for correctness, not only speed: copyContentFrom resets the target's content before it
  // reads the source, which on a self-copy would be the same object.
  if (&other == this)
    return;
  m_classVersion = other.m_classVersion;
  m_bDefault = other.m_bDefault;
  m_bTransient = other.m_bTransient;
  m_pCachedContext = other.m_pCachedContext;
  leaderRoots = other.leaderRoots;
  overallScale = other.overallScale;
  contentBasePoint = other.contentBasePoint;
  textHeight = other.textHeight;
  arrowSize = other.arrowSize;
  landingGap = other.landingGap;
  textLeftAttachment = other.textLeftAttachment;
  textRightAttachment = other.textRightAttachment;
  textAlignmentType = other.textAlignmentType;
  blockConnectionType = other.blockConnectionType;
  planeOrigin = other.planeOrigin;
  planeXAxis = other.planeXAxis;
  planeYAxis = other.planeYAxis;
  planeNormalReversed = other.planeNormalReversed;
  textTopAttachment = other.textTopAttachment;
  textBottomAttachment = other.textBottomAttachment;
  copyContentFrom(other.content.get());
}

// Builds the plane from the stored origin and axes. Parallel or zero axes have no cross product to
// give a normal, so the result is then the plane through the origin with the Z axis as normal.
OdGePlane OdDbMLeaderAnnotContextImpl::plane() const {
  const OdGeVector3d normal = planeXAxis.crossProduct(planeYAxis);
  if (normal.isZeroLength())
    return OdGePlane(planeOrigin, OdGeVector3d::kZAxis);
  // The three points are the tip of the X axis, the origin and the tip of the Y axis, so the
  // origin must stay in the middle. Axes (1,0,0) and (0,1,0) give a normal along +Z.
  return OdGePlane(planeOrigin + planeXAxis, planeOrigin, planeOrigin + planeYAxis);
}

// The static cast relies on contentKind matching the object's real type, which setContent and
// copyContentFrom maintain together. Null means the content is not text.
MLContent_Text* OdDbMLeaderAnnotContextImpl::textContent() const {
  return contentKind == 2 ? static_cast<MLContent_Text*>(content.get()) : nullptr;
}

MLContent_Block* OdDbMLeaderAnnotContextImpl::blockContent() const {
  return contentKind == 1 ? static_cast<MLContent_Block*>(content.get()) : nullptr;
}

// Matches the stored leaderIndex, not the position in the array, so indexes may have gaps. The
// pointer refers into leaderRoots and must not be kept across a change to that array.
MLeaderRoot* OdDbMLeaderAnnotContextImpl::findRoot(OdInt32 leaderIndex) {
  for (MLeaderRoot& root : leaderRoots) {
    if (root.leaderIndex == leaderIndex)
      return &root;
  }
  return nullptr;
}

const MLeaderRoot* OdDbMLeaderAnnotContextImpl::findRoot(OdInt32 leaderIndex) const {
  for (const MLeaderRoot& root : leaderRoots) {
    if (root.leaderIndex == leaderIndex)
      return &root;
  }
  return nullptr;
}

// Searches the lines of every root, since a line index is looked up without knowing its root. When
// nothing matches, *root is left unwritten, so callers must test the returned line first.
MLeaderLine* OdDbMLeaderAnnotContextImpl::findLine(OdInt32 leaderLineIndex, MLeaderRoot** root) {
  for (MLeaderRoot& candidate : leaderRoots) {
    for (MLeaderLine& line : candidate.leaderLines) {
      if (line.leaderLineIndex == leaderLineIndex) {
        if (root)
          *root = &candidate;
        return &line;
      }
    }
  }
  return nullptr;
}

const MLeaderLine* OdDbMLeaderAnnotContextImpl::findLine(OdInt32 leaderLineIndex,
                                                         const MLeaderRoot** root) const {
  for (const MLeaderRoot& candidate : leaderRoots) {
    for (const MLeaderLine& line : candidate.leaderLines) {
      if (line.leaderLineIndex == leaderLineIndex) {
        if (root)
          *root = &candidate;
        return &line;
      }
    }
  }
  return nullptr;
}

// --- Entity implementation ---

OdDbMLeaderImpl::OdDbMLeaderImpl() {
  // Gives the embedded context a valid plane from the start, so that plane() works before any
  // style or file data arrives.
  context.arrowSize = 4.0;
  context.planeXAxis = OdGeVector3d::kXAxis;
  context.planeYAxis = OdGeVector3d::kYAxis;
  createContextDataManager();
}

OdDbMLeaderImpl* OdDbMLeaderImpl::getImpl(const OdDbMLeader* leader) {
  return static_cast<OdDbMLeaderImpl*>(OdDbObjectImpl::getImpl(leader));
}

// Chooses the context that reads and edits act on. The embedded one serves a leader that is not
// annotative, or one with no scale collection or no data in it. Otherwise the data for the draw's
// scale is used, then the collection's default data. The result is never null, which is why
// callers dereference it unchecked, but contextOf may throw.
OdDbMLeaderAnnotContextImpl* OdDbMLeaderImpl::currentContext(const OdDbMLeader* leader,
                                                             const OdGiCommonDraw* drawContext) {
  if (!enableAnnotationScale)
    return &context;
  OdDbContextDataSubManager* scales = annotationScaleContexts();
  if (!scales)
    return &context;
  const OdDbObjectContextPtr scale = oddbAnnotationScaleForDraw(drawContext, database(), leader);
  OdDbObjectContextDataPtr data;
  if (!scale.isNull())
    data = scales->getContextData(scale.get());
  // Reached both when no scale applies and when the scale has no data of its own for this leader.
  if (data.isNull())
    data = scales->getDefaultContextData();
  if (data.isNull())
    return &context;
  return contextOf(data.get());
}

const OdDbMLeaderAnnotContextImpl*
OdDbMLeaderImpl::currentContext(const OdDbMLeader* leader,
                                const OdGiCommonDraw* drawContext) const {
  return const_cast<OdDbMLeaderImpl*>(this)->currentContext(leader, drawContext);
}

// Maps context data to the leader's context. Null gives null, and a leader that is not annotative
// gets its embedded context whatever data was passed.
OdDbMLeaderAnnotContextImpl* OdDbMLeaderImpl::contextOf(const OdDbObjectContextData* data) {
  if (!data)
    return nullptr;
  if (!enableAnnotationScale)
    return &context;
  // The class must be checked before the static cast below, which would otherwise reinterpret data
  // belonging to another kind of entity.
  if (!OdDbMLeaderObjectContextData::cast(data).get())
    throw OdError(eNotThatKindOfClass);
  return static_cast<OdDbMLeaderObjectContextDataImpl*>(OdDbObjectImpl::getImpl(data));
}

// Copies the style's values into the leader. A set override bit means the leader keeps its own
// value, so with 0x80 set doglegLength stays while the rest follows the style. A null style id
// changes nothing, and one that does not open throws before any value is touched.
void OdDbMLeaderImpl::applyStyle() {
  if (styleId.isNull())
    return;
  const OdDbMLeaderStylePtr style =
      OdDbMLeaderStyle::castChecked(styleId.openObjectOrThrow(OdDb::kForRead));
  // Has no override bit: the style alone decides this, and through it which context currentContext
  // returns afterwards.
  enableAnnotationScale = style->annotative();
  if (!isOverride(0x4))
    leaderLineTypeId = style->leaderLinetypeId();
  if (!isOverride(0x8))
    leaderLineWeight = style->leaderLineWeight();
  if (!isOverride(0x2))
    leaderLineColor = style->leaderLineColor();
  if (!isOverride(0x10))
    enableLanding = style->enableLanding();
  if (!isOverride(0x40))
    enableDogleg = style->enableDogleg();
  if (!isOverride(0x80))
    doglegLength = style->doglegLength();
  if (!isOverride(0x200))
    context.arrowSize = style->arrowSize();
  // Mirrors the context's arrow size on the implementation, whether it has just come from the
  // style or was kept by bit 0x200.
  arrowheadSize = context.arrowSize;
  if (!isOverride(0x100))
    arrowheadId = style->arrowSymbolId();
  if (!isOverride(0x800))
    textStyleId = style->textStyleId();
  if (!isOverride(0x2000))
    textAngleType = OdInt16(style->textAngleType());
  if (!isOverride(0x8000))
    textColor = style->textColor();
  if (!isOverride(0x20000))
    enableFrameText = style->enableFrameText();
  if (!isOverride(0x80000))
    blockContentId = style->blockId();
  if (!isOverride(0x200000))
    style->blockScale(blockScale[0], blockScale[1], blockScale[2]);
  if (!isOverride(0x100000))
    blockColor = style->blockColor();
  if (!isOverride(0x400000))
    blockRotation = style->blockRotation();
  if (!isOverride(0x8000000))
    textAttachmentDirection = style->textAttachmentDirection();
  // Must follow the block id, scale and color steps above, because a new block content is filled
  // from those members. The values are the effective ones, so an overridden blockScale reaches the
  // content too.
  if (!isOverride(0x400)) {
    contentType = style->contentType();
    context.setContent(OdInt16(contentType));
    // Puts the base point one landing gap to the left of the origin: a gap of 2 gives (-2, 0, 0).
    context.contentBasePoint = OdGePoint3d(-style->landingGap(), 0.0, 0.0);
    if (contentType == 1) {
      rebuildBlockLabels(blockContentId);
      if (MLContent_Block* block = context.blockContent()) {
        for (int i = 0; i < 3; ++i)
          block->scale[i] = blockScale[i];
        block->color = blockColor;
        block->blockRecordId = blockContentId;
      }
    }
  }
  // The argument of textAttachmentType picks the side: 1 left, 2 right, 3 top and 4 bottom, each
  // guarded by its own bit.
  if (!isOverride(0x1000))
    context.textLeftAttachment = OdInt16(style->textAttachmentType(1));
  if (!isOverride(0x2000000))
    context.textRightAttachment = OdInt16(style->textAttachmentType(2));
  if (!isOverride(0x10000000))
    context.textTopAttachment = OdInt16(style->textAttachmentType(3));
  if (!isOverride(0x20000000))
    context.textBottomAttachment = OdInt16(style->textAttachmentType(4));
  if (!isOverride(0x4000))
    context.textAlignmentType = style->textAlignmentType();
  if (!isOverride(0x800000))
    context.blockConnectionType = OdInt16(style->blockConnectionType());
  if (!isOverride(0x10000))
    context.textHeight = style->textHeight();
  if (!isOverride(0x1000000))
    context.overallScale = style->scale();
  if (!isOverride(0x20))
    context.landingGap = style->landingGap();
  if (!isOverride(0x40000000))
    extendLeaderToText = style->option2012();
  // Comes after the content type step, which may only just have created the text content that is
  // filled here. Block and empty contents skip it.
  if (!isOverride(0x40000) && context.textContent()) {
    OdDbMTextPtr text;
    try {
      text = style->defaultMText();
    } catch (const OdError&) {
      // A style whose text height is not positive has no default text.
    }
    if (!text.isNull()) {
      MLContent_Text* content = context.textContent();
      content->textStyleId = text->textStyle();
      textStyleId = content->textStyleId;
      content->color = text->color();
      // The attachment is one-based while the horizontal mode is not, so mode 0 becomes attachment
      // 1 and mode 2 becomes 3.
      content->attachment = OdInt16(text->horizontalMode() + 1);
      content->text = text->contents();
      context.textHeight = text->textHeight();
    }
  }
}

// Rebuilds the labels from the block's attribute definitions, using each definition's own text as
// the label's starting value. Earlier label texts are dropped first, so a block that does not open
// or has no definitions leaves the list empty.
void OdDbMLeaderImpl::rebuildBlockLabels(const OdDbObjectId& blockId) {
  blockLabels.clear();
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrNull(OdDb::kForRead));
  if (block.isNull() || !block->hasAttributeDefinitions())
    return;
  OdInt16 index = 0;
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbAttributeDefinitionPtr definition =
        OdDbAttributeDefinition::cast(it->objectId().openObjectOrNull(OdDb::kForRead));
    if (definition.isNull())
      continue;
    MLeaderBlockLabel label;
    label.attributeDefinitionId = definition->objectId();
    label.text = definition->textString();
    // Counts attribute definitions only, from 1: in a block holding a line, a definition, a circle
    // and a definition, the two labels get 1 and 2.
    label.uiIndex = ++index;
    blockLabels.append(label);
  }
}

// --- Entity ---

namespace {

OdDbMLeaderImpl* leaderImpl(OdDbObjectImpl* impl) {
  return static_cast<OdDbMLeaderImpl*>(impl);
}

// Checks the open mode and fetches the implementation in one step, so an accessor built on it
// cannot skip the check.
const OdDbMLeaderImpl* readImpl(const OdDbMLeader* leader) {
  return static_cast<const OdDbMLeaderImpl*>(leader->requireOpenForRead());
}

const OdDbMLeaderAnnotContextImpl& current(const OdDbMLeader* leader) {
  return *readImpl(leader)->currentContext(leader);
}

} // namespace

// Brings the leader lines into line with the content when a new or changed leader closes. A leader
// being loaded is left exactly as the file gave it, and so is a changed one that is being undone
// or is erased.
void OdDbMLeader::handleClose() {
  OdDbDatabase* database = this->database();
  const bool loading = database && OdDbDatabaseImpl::isLoading(database);
  bool update = false;
  if (isNewObject() && isWriteEnabled() && database && !loading) {
    // Only a new leader gets the version data; one that was merely modified keeps what it has.
    oddbEnsureMLeaderVersionXData(this);
    update = true;
  } else if (isModified() && isWriteEnabled() && !isUndoing() && !isErased() && !hasStateFlag2() &&
             !loading) {
    update = true;
  }
  if (update) {
    OdDbMLeaderImpl* impl = leaderImpl(m_pImpl);
    // Graphics the file gave no longer show a changed multileader.
    impl->m_graphicsData.clear();
    try {
      // Fits only the context that applies now; an annotative leader's data for other scales is
      // not touched here.
      impl->updateLeadersToContent(this, *impl->currentContext(this));
    } catch (const OdError&) {
      // A content that cannot be measured keeps the roots as they are.
    }
  }
  // The base class runs last, so the changes above are made while the object is still open for
  // writing.
  OdDbEntity::handleClose();
}

OdResult OdDbMLeader::getPlane(OdGePlane& plane, OdInt32& planarity) const {
  plane = current(this).plane();
  planarity = 1;
  return eOk;
}

// Gives the leader the database's current multileader style and applies it. Without a database
// there is no style to look up, so only the base class defaults are set.
void OdDbMLeader::subSetDatabaseDefaults(OdDbDatabase* database, bool doSubents) {
  OdDbEntity::subSetDatabaseDefaults(database, doSubents);
  if (!database)
    return;
  OdDbObjectId current = database->getCMLEADERSTYLE();
  if (current.isNull()) {
    const OdDbDictionaryPtr dictionary = OdDbDictionary::castChecked(
        database->getMLeaderStyleDictionaryId(true).openObjectOrThrow(OdDb::kForWrite));
    const OdDbDictionaryIteratorPtr it =
        dictionary->newEntryIterator(OdDbDictionary::kDictCollated);
    // With no current style recorded, the first dictionary entry in collated order is taken, and a
    // style named Standard is created only if the dictionary is empty.
    if (it->atEnd()) {
      const OdDbMLeaderStylePtr style = OdDbMLeaderStyle::createObject();
      style->setDatabaseDefaults(database);
      current = style->postMLeaderStyleToDb(database, OdString(u"Standard"));
    } else {
      current = it->entryId();
    }
    // Recording the choice lets the next leader find it directly instead of searching again.
    database->setCMLEADERSTYLE(current);
  }
  OdDbMLeaderImpl* impl = leaderImpl(m_pImpl);
  impl->styleId = current;
  impl->applyStyle();
}

OdDbObjectId OdDbMLeader::mleaderStyle() const {
  return readImpl(this)->styleId;
}

// Keeps the override bits, so values marked as the leader's own survive the change of style. A
// null id clears the link but leaves the present values.
void OdDbMLeader::setMLeaderStyle(const OdDbObjectId& styleId) {
  requireOpenForWrite();
  OdDbMLeaderImpl* impl = leaderImpl(m_pImpl);
  impl->styleId = styleId;
  impl->applyStyle();
}

OdUInt32 OdDbMLeader::overrideFlags() const {
  return readImpl(this)->overrideFlags;
}

bool OdDbMLeader::isOverride(OdUInt32 bit) const {
  return readImpl(this)->isOverride(bit);
}

// Changes only the flags: clearing 0x80 in 0x280 leaves 0x200, but the style's value arrives only
// with the next applyStyle.
void OdDbMLeader::setOverride(OdUInt32 bit, bool isOverride) {
  requireOpenForWrite();
  OdDbMLeaderImpl* impl = leaderImpl(m_pImpl);
  impl->overrideFlags = isOverride ? impl->overrideFlags | bit : impl->overrideFlags & ~bit;
}

void OdDbMLeader::applyStyle() {
  requireOpenForWrite();
  leaderImpl(m_pImpl)->applyStyle();
}

OdInt16 OdDbMLeader::leaderLineType() const {
  return readImpl(this)->leaderLineType;
}

OdCmColor OdDbMLeader::leaderLineColor() const {
  return readImpl(this)->leaderLineColor;
}

OdCmColor OdDbMLeader::textColor() const {
  return readImpl(this)->textColor;
}

OdInt16 OdDbMLeader::textAttachmentDirection() const {
  return readImpl(this)->textAttachmentDirection;
}

double OdDbMLeader::arrowSize() const {
  return current(this).arrowSize;
}

bool OdDbMLeader::enableLanding() const {
  return readImpl(this)->enableLanding;
}

// A dogleg without a positive length counts as switched off, even when the flag itself is set.
bool OdDbMLeader::enableDogleg() const {
  const OdDbMLeaderImpl* impl = readImpl(this);
  return impl->enableDogleg && impl->doglegLength > 0.0;
}

bool OdDbMLeader::enableAnnotationScale() const {
  return readImpl(this)->enableAnnotationScale;
}

OdInt16 OdDbMLeader::contentType() const {
  return current(this).contentKind;
}

// Prefers the color held by the current context's block, and falls back to the implementation's
// value when the content is not a block. The scale and rotation accessors follow the same order.
OdCmColor OdDbMLeader::blockColor() const {
  const OdDbMLeaderImpl* impl = readImpl(this);
  const MLContent_Block* block = impl->currentContext(this)->blockContent();
  return block ? block->color : impl->blockColor;
}

void OdDbMLeader::blockScale(double& x, double& y, double& z) const {
  const OdDbMLeaderImpl* impl = readImpl(this);
  const MLContent_Block* block = impl->currentContext(this)->blockContent();
  const double* scale = block ? block->scale : impl->blockScale;
  x = scale[0];
  y = scale[1];
  z = scale[2];
}

double OdDbMLeader::blockRotation() const {
  const OdDbMLeaderImpl* impl = readImpl(this);
  const MLContent_Block* block = impl->currentContext(this)->blockContent();
  return block ? block->rotation : impl->blockRotation;
}

OdGePoint3d OdDbMLeader::textLocation() const {
  const MLContent_Text* text = current(this).textContent();
  if (!text)
    throw OdError(eInvalidContextOfExecution);
  return text->location;
}

OdDbMTextPtr OdDbMLeader::mtext() const {
  const OdDbMLeaderImpl* impl = readImpl(this);
  return impl->buildMText(this, *impl->currentContext(this));
}

// Measures the content alone, without leader lines. When there is nothing to measure, or measuring
// fails, the caller's extents stay as they were; otherwise they are replaced, not extended.
void OdDbMLeader::contentExtents(OdGeExtents3d& extents) const {
  const OdDbMLeaderImpl* impl = readImpl(this);
  const OdDbMLeaderAnnotContextImpl& embedded = impl->context;
  if (embedded.contentKind == 1) {
    const MLContent_Block* block = embedded.blockContent();
    if (!block || block->blockRecordId.isNull())
      return;
    const OdDbMLeaderStylePtr style =
        OdDbMLeaderStyle::cast(impl->styleId.openObjectOrNull(OdDb::kForRead));
    double scale[3] = {block->scale[0], block->scale[1], block->scale[2]};
    // The style's scale wins unless bit 0x200000 marks the block's own as an override; without a
    // style that opens, the block's own scale is used.
    if (!impl->isOverride(0x200000) && !style.isNull())
      style->blockScale(scale[0], scale[1], scale[2]);
    const double rotation =
        impl->isOverride(0x400000) || style.isNull() ? block->rotation : style->blockRotation();
    // A temporary reference that is never added to a database; it exists only to have the block
    // measured with this position, scale and rotation.
    const OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    if (OdDbDatabase* db = database())
      reference->setDatabaseDefaults(db);
    reference->setBlockTableRecord(block->blockRecordId);
    reference->setNormal(block->normal);
    reference->setPosition(block->location);
    reference->setScaleFactors(OdGeScale3d(scale[0], scale[1], scale[2]));
    reference->setRotation(rotation);
    OdGeExtents3d measured;
    if (reference->getGeomExtents(measured) == eOk)
      extents = measured;
    return;
  }
  if (embedded.contentKind != 2)
    return;
  const OdDbMTextPtr text = mtext();
  if (text.isNull())
    return;
  OdGeExtents3d measured;
  if (text->getGeomExtents(measured) != eOk || !measured.isValidExtents())
    return;
  extents = measured;
  // Widened by the landing gap both ways along the text's direction.
  OdGeVector3d direction = text->direction();
  // A direction of almost no length is not normalized, which would divide by nearly zero; the
  // widening then stays negligible.
  if (direction.length() > 1e-10)
    direction.normalize();
  const double gap = impl->currentContext(this)->landingGap;
  // Absolute values make the box grow outwards whichever way the text runs. With a gap of 2,
  // directions (1,0,0) and (-1,0,0) both add 2 at each end in x and nothing in y.
  const OdGeVector3d widen(std::fabs(direction.x) * gap, std::fabs(direction.y) * gap,
                           std::fabs(direction.z) * gap);
  extents.addPoint(measured.minPoint() - widen);
  extents.addPoint(measured.maxPoint() + widen);
}

OdResult OdDbMLeader::subGetGeomExtents(OdGeExtents3d& extents) const {
  const OdDbMLeaderImpl* impl = readImpl(this);
  // Must come before the leader lines, because contentExtents overwrites the box while the next
  // call adds to it.
  contentExtents(extents);
  impl->addLeaderExtents(this, *impl->currentContext(this), extents, true);
  return eOk;
}

// Appends to the array without clearing it, so a caller reusing one gets the new indexes after the
// old.
void OdDbMLeader::getLeaderIndexes(OdArray<int>& indexes) const {
  for (const MLeaderRoot& root : current(this).leaderRoots)
    indexes.append(root.leaderIndex);
}

void OdDbMLeader::getLeaderLineIndexes(int leaderIndex, OdArray<int>& indexes) const {
  const MLeaderRoot* root = current(this).findRoot(leaderIndex);
  if (!root)
    throw OdError(eInvalidIndex);
  for (const MLeaderLine& line : root->leaderLines)
    indexes.append(line.leaderLineIndex);
}

OdResult OdDbMLeader::numVertices(int leaderLineIndex, int& count) const {
  const MLeaderLine* line = current(this).findLine(leaderLineIndex);
  if (!line)
    return eInvalidIndex;
  // Counts the root's connection point as the line's last vertex, although it is not stored with
  // the line: two stored vertices give 3.
  count = int(line->vertices.length()) + 1;
  return eOk;
}

OdResult OdDbMLeader::setVertex(int leaderLineIndex, int position, const OdGePoint3d& point) {
  requireOpenForWrite();
  MLeaderLine* line = leaderImpl(m_pImpl)->currentContext(this)->findLine(leaderLineIndex);
  if (!line)
    return eInvalidIndex;
  // Only stored vertices can be set. With two of them, positions 0 and 1 are accepted, while 2 is
  // the connection point, which getVertex can read but this method refuses.
  if (position < 0 || position >= int(line->vertices.length()))
    return eInvalidVertexIndex;
  line->vertices[unsigned(position)] = point;
  return eOk;
}

void OdDbMLeader::getVertex(int leaderLineIndex, int position, OdGePoint3d& point) const {
  const OdDbMLeaderAnnotContextImpl& context = current(this);
  const MLeaderLine* line = context.findLine(leaderLineIndex);
  if (!line)
    throw OdError(eInvalidIndex);
  const int stored = int(line->vertices.length());
  if (position < 0 || position > stored)
    throw OdError(eInvalidVertexIndex);
  if (position < stored) {
    point = line->vertices[unsigned(position)];
    return;
  }
  // The position just past the stored vertices stands for the connection point, which belongs to
  // the root and is shared by all its lines.
  const MLeaderRoot* root = context.findRoot(line->leaderIndex);
  if (!root)
    throw OdError(eInvalidIndex);
  point = root->connectionPoint;
}

void OdDbMLeader::getDoglegDirection(int leaderIndex, OdGeVector3d& direction) const {
  const MLeaderRoot* root = current(this).findRoot(leaderIndex);
  if (!root)
    throw OdError(eInvalidIndex);
  direction = root->direction;
}

void OdDbMLeader::setDoglegLength(int leaderIndex, double length) {
  requireOpenForWrite();
  OdDbMLeaderImpl* impl = leaderImpl(m_pImpl);
  MLeaderRoot* root = impl->currentContext(this)->findRoot(leaderIndex);
  // An unknown index is ignored without an error, whereas the matching getter throws.
  if (!root)
    return;
  root->landingDistance = length;
  // Marks the length as the leader's own, so a later applyStyle does not take doglegLength from
  // the style.
  impl->overrideFlags |= 0x80;
}

double OdDbMLeader::doglegLength(int leaderIndex) const {
  const MLeaderRoot* root = current(this).findRoot(leaderIndex);
  if (!root)
    throw OdError(eInvalidInput);
  return root->landingDistance;
}

// Shifts the current context by the vector. Type 0 moves every line vertex, type 1 leaves each
// line's first vertex in place, and type 2 moves no line vertices. Connection points, content and
// plane origin move in all three cases; any other type does nothing and still returns eOk.
OdResult OdDbMLeader::moveMLeader(const OdGeVector3d& vector, int moveType) {
  requireOpenForWrite();
  if (moveType < 0 || moveType > 2)
    return eOk;
  OdDbMLeaderAnnotContextImpl& context = *leaderImpl(m_pImpl)->currentContext(this);
  for (MLeaderRoot& root : context.leaderRoots) {
    if (moveType != 2) {
      // For a line of three vertices, type 1 moves indexes 1 and 2; a line with a single vertex is
      // left alone.
      for (MLeaderLine& line : root.leaderLines)
        for (unsigned i = moveType == 1 ? 1u : 0u; i < line.vertices.length(); ++i)
          line.vertices[i] += vector;
    }
    root.connectionPoint += vector;
  }
  if (context.content)
    context.content->location += vector;
  context.planeOrigin += vector;
  return eOk;
}

// --- Audit ---

namespace {

// An exception while opening counts as not opening, so one bad id is reported as an error instead
// of ending the audit.
bool opensAs(const OdDbObjectId& id, OdRxClass* rxClass) {
  try {
    const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead);
    return !object.isNull() && object->getRxClass()->isDerivedFrom(rxClass);
  } catch (const OdError&) {
    return false;
  }
}

} // namespace

// Checks the line type and, for text content, the text style. Each bad id is reported and counted
// in any mode, but replaced and counted as fixed only in fix mode and with a database to take the
// replacement from.
void OdDbMLeader::audit(OdAuditInfo* auditInfo) {
  OdDbEntity::audit(auditInfo);
  OdDbMLeaderImpl* impl = OdDbMLeaderImpl::getImpl(this);
  OdDbDatabase* owningDatabase = database();
  if (!opensAs(impl->leaderLineTypeId, OdDbLinetypeTableRecord::classDescriptor())) {
    auditInfo->printError(
        this,
        oddbAuditText(owningDatabase, eLineTypeId, oddbFormatObjectId(impl->leaderLineTypeId)),
        oddbAuditText(owningDatabase, eInvalid),
        oddbAuditText(owningDatabase, eSetToDefaultLineType, OdString(u"ByLayer")));
    auditInfo->addErrorsFound(1);
    if (auditInfo->isFixMode() && owningDatabase) {
      // The leader has to be opened for repair before its data is changed.
      oddbOpenForRepair(this);
      impl->leaderLineTypeId = owningDatabase->getLinetypeByLayerId();
      auditInfo->addErrorsFixed(1);
    }
  }
  MLContent_Text* text =
      impl->contentType == 2 ? impl->currentContext(this)->textContent() : nullptr;
  if (text && !opensAs(text->textStyleId, OdDbTextStyleTableRecord::classDescriptor())) {
    auditInfo->printError(
        this, oddbAuditText(owningDatabase, eTextStyle, oddbFormatObjectId(text->textStyleId)),
        oddbAuditText(owningDatabase, eInvalid), oddbAuditText(owningDatabase, eSetToDefault));
    auditInfo->addErrorsFound(1);
    if (auditInfo->isFixMode() && owningDatabase) {
      // The replacement is the first record that the text style table's iterator yields.
      const OdDbSymbolTablePtr styles = OdDbSymbolTable::cast(
          owningDatabase->getTextStyleTableId().openObjectOrNull(OdDb::kForRead));
      OdDbObjectId first;
      if (!styles.isNull()) {
        const OdDbSymbolTableIteratorPtr it = styles->newIterator();
        if (!it->done())
          first = it->getRecordId();
      }
      oddbOpenForRepair(this);
      text->textStyleId = first;
      auditInfo->addErrorsFixed(1);
    }
  }
}
