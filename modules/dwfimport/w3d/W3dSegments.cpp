/*
 * Turns a W3D model stream into blocks, block references, views and entity properties of the
 * database being filled. importW3dSection finds the section's graphics resource, gives a toolkit
 * its opcode handlers and feeds it buffers, so the handlers run in stream order. They share the
 * importer's current segment state: opening a segment makes a copy of it current, attributes
 * change it, closing returns to the parent, and appendW3dEntity applies it to what it adds. States
 * also stay in a map under the raw segment name until clearW3dSegments, so that a later reference
 * finds the block. A spent object budget leaves the handlers as an exception and ends the model.
 */
#include "modules/dwfimport/w3d/W3dHandlers.h"

#include "modules/dwfimport/import/DwfImporter.h"
#include "modules/dwfimport/module/DwfStreamAdaptors.h"

#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/symboltables/OdAbstractViewPE.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/W2dObjects.h"
#include "runtime/text/OdCodePage.h"

#include <cmath>
#include <type_traits>
#include <vector>

namespace TD_DWF_IMPORT {

namespace {

using lumdex::dwf::kMimeW3dEncrypted;
using lumdex::dwf::kRole3dStreamingGraphics;

// Segment names are stored and looked up through this one conversion; the map keys match only
// while both sides use it.
OdString narrowText(const std::string& text) {
  return OdString(text.data(), static_cast<int>(text.size()), CP_CNT);
}

// The length is compared first, so the view built on the text never reaches past its end.
bool startsWith(const OdString& text, const char16_t* prefix) {
  const std::u16string_view head(prefix);
  return static_cast<std::size_t>(text.length()) >= head.size() &&
         std::u16string_view(text.wideChars(), head.size()) == head;
}

// trunc(value) when it fits 32 bits, else nothing.
bool truncated(double value, std::int32_t& result) {
  // The bounds are open and one wider than the type: -2147483648.5 still truncates to -2147483648.
  // The negated test also turns away NaN, for which both comparisons are false. On failure the
  // result is left untouched.
  if (!(value > -2147483649.0 && value < 2147483648.0))
    return false;
  result = static_cast<std::int32_t>(value);
  return true;
}

// Truncates rather than rounds: 0.5 gives 127.5 and so 127, and 1.0 gives 255. A component that is
// NaN or too large for 32 bits leaves the initial 0.
OdUInt8 colorChannel(float component) {
  std::int32_t value = 0;
  truncated(double(component) * 255.0, value);
  return static_cast<OdUInt8>(value & 0xFF);
}

// The name as a symbol table takes it: every unit a record name may not hold becomes "_", and a
// name too long is cut.
OdString repairedRecordName(OdString name) {
  constexpr int kMaxLength = 2048;
  if (name.length() > kMaxLength)
    name = name.leftPart(kMaxLength);
  // Each pass replaces one bad unit, so the search ends as long as "_" itself is a valid one. An
  // empty name comes back empty, and the caller has to deal with that.
  for (int at = oddbFindInvalidNameChar(name, false); at >= 0;
       at = oddbFindInvalidNameChar(name, false))
    name.setCharAt(at, u'_');
  return name;
}

// The block reference or view record a handler sets up belongs to the database being filled.
OdDbDatabase& databaseOf(DwfImporter& importer) {
  OdDbDatabase* database = importer.database();
  if (!database)
    throw OdError(eNoDatabase);
  return *database;
}

} // namespace

// Null is a valid state and means that no segment is open. The previous state lives on if the
// segment map or a child still holds it.
void DwfImporter::setCurrentSegment(std::shared_ptr<W3dSegmentState> state) {
  m_currentSegment = std::move(state);
}

void DwfImporter::clearW3dSegments() {
  // A chain of nested states is released from the inside out, one state at a time, so that a
  // deeply nested stream does not release it recursively.
  const auto unchain = [](std::shared_ptr<W3dSegmentState> state) {
    // A use count of one means that nobody else needs this state. The walk stops at the first
    // shared one, which is released later through its other holder.
    while (state && state.use_count() == 1) {
      // The parent is moved out first, so the old state dies with an empty parent pointer and its
      // destructor has no chain to follow.
      std::shared_ptr<W3dSegmentState> parent = std::move(state->parent);
      state = std::move(parent);
    }
  };
  unchain(std::move(m_currentSegment));
  for (auto& entry : m_segments)
    unchain(std::move(entry.second));
  m_segments.clear();
  m_blockNameCounts.clear();
}

// The kind is a bit mask tested against the segment's channels. With visibility channels 5 and
// values 1, faces (1) become visible, lines (4) invisible, and text (16) is left alone. A segment
// reference has kind 0, so it takes neither colour nor visibility. The result is that of the
// transformation: on a refusal the entity is already in the block, and the caller must explode it
// or let it stand.
OdResult DwfImporter::appendW3dEntity(OdDbEntity* entity, OdUInt32 kind, bool transform) {
  W3dSegmentState* state = currentSegment();
  if (!state || !entity)
    return eNullObjectPointer;
  // Checked before anything is appended, so a spent budget leaves no half-configured entity
  // behind.
  checkObjectBudget();
  {
    // The inner scope closes the block before the entity is changed, and lets the caller open it
    // for write again. The recorded id is how a later matrix opcode reaches the entity.
    OdDbBlockTableRecordPtr block = openAs<OdDbBlockTableRecord>(state->block, OdDb::kForWrite);
    state->entities.append(block->appendEntity(entity));
  }
  if ((kind & state->colorChannels) != 0)
    entity->setColor(state->color, true);
  if ((kind & state->visibilityChannels) != 0)
    entity->setVisibility((kind & static_cast<OdUInt32>(state->visibilityValues)) != 0
                              ? OdDb::kVisible
                              : OdDb::kInvisible,
                          true);
  return transform ? entity->transformBy(state->matrix) : eOk;
}

// Returns success for a model that was read only in part: what was made stays, and the host gets a
// warning. The error codes are for a section whose stream could not be started at all.
OdInt32 DwfImporter::importW3dSection(DWFSection* section, DwfProgressHolder& progress,
                                      OdInt32 sections) {
  if (!section)
    return bad_input;
  try {
    section->readDescriptor();
  } catch (const DWFException&) {
    // A model takes nothing from its descriptor: one that cannot be read is passed over.
  }
  std::unique_ptr<DWFResourceIterator> resources =
      section->findResourcesByRole(kRole3dStreamingGraphics);
  if (!resources || !resources->valid())
    return bad_input;
  const auto* resource = dynamic_cast<const DWFGraphicResource*>(resources->get());
  if (!resource)
    return bad_input;
  if (resource->mime() == kMimeW3dEncrypted)
    return encrypted;

  std::unique_ptr<DWFInputStream> stream;
  try {
    stream = resource->getInputStream();
  } catch (const DWFException&) {
    return bad_input;
  }
  BStreamFileToolkit toolkit;
  registerW3dHandlers(toolkit, *this);
  // Denormal operands raise nothing and stay as they are in the default x86-64 environment.
  ProgressMonitor monitor(progress, stream->available(), 100.0 / std::max<OdInt32>(sections, 1));
  // The stream belongs to the unique_ptr above and the monitor is a local, so neither may be
  // handed over to the monitored stream.
  DWFMonitoredInputStream monitored(stream.get(), false);
  monitored.attach(&monitor, false);
  toolkit.SetInputStream(&monitored);
  std::vector<char> buffer(BStreamFileToolkit::kBufferSize, 0);
  const OdString model = sectionLabel(*section);
  OdDbHostAppServices* host = database() ? database()->appServices() : nullptr;
  const auto warn = [host](const OdString& text) {
    if (host)
      host->warning(text);
  };
  // The bytes parsed before the last buffer, and that buffer's size.
  std::uint64_t parsed = 0;
  // If reads return 1000, 1000 and 300 bytes and the third fails to parse, parsed is 2000 and last
  // is 300, so the damage is reported between 2000 and 2300. At the end of the stream last is 0
  // and parsed is the whole length.
  std::size_t last = 0;
  TK_Status status = TK_Normal;
  try {
    // Inside the try block, so a budget already spent by earlier models is reported the same way
    // as one that runs out midway.
    checkObjectBudget();
    for (;;) {
      parsed += last;
      last = monitored.read(buffer.data(), buffer.size());
      if (last == 0)
        break;
      // Any status other than complete or error asks for the next buffer, since an opcode may be
      // split between two reads.
      status = toolkit.ParseBuffer(buffer.data(), static_cast<int>(last));
      if (status == TK_Complete || status == TK_Error)
        break;
    }
  } catch (const DwfObjectBudgetSpent&) {
    toolkit.SetInputStream(nullptr);
    // The exception skipped the closing opcodes. Without this, the next segment opened would
    // become a child of the abandoned one.
    setCurrentSegment(nullptr);
    OdString text;
    text.format(u"The model \"%ls\" stops: the import has made %llu objects, more than a package "
                u"of its size may",
                model.wideChars(), static_cast<unsigned long long>(objectsCreated()));
    warn(text);
    return success;
  }
  // The toolkit is declared before the monitored stream and so outlives it; it must not keep the
  // pointer.
  toolkit.SetInputStream(nullptr);
  if (status != TK_Complete) {
    const OdString href = toOdString(resource->href());
    OdString text;
    if (status == TK_Error)
      text.format(u"The model \"%ls\" is read only in part: its stream \"%ls\" is damaged "
                  u"between bytes %llu and %llu",
                  model.wideChars(), href.wideChars(), static_cast<unsigned long long>(parsed),
                  static_cast<unsigned long long>(parsed + last));
    else
      text.format(u"The model \"%ls\" is read only in part: its stream \"%ls\" ends at byte "
                  u"%llu, before its end mark",
                  model.wideChars(), href.wideChars(), static_cast<unsigned long long>(parsed));
    warn(text);
  }
  return success;
}

void explodeIntoBlock(OdDbBlockTableRecord* block, OdDbEntity* entity, const OdGeMatrix3d& matrix) {
  // Parts that refuse the matrix are exploded in turn, from a list rather than by recursion.
  std::vector<OdDbEntityPtr> pending{OdDbEntityPtr(entity)};
  while (!pending.empty()) {
    const OdDbEntityPtr exploded = pending.back();
    pending.pop_back();
    OdDbObjectIdArray parts;
    if (exploded->explodeToBlock(block, &parts) != eOk)
      continue;
    for (const OdDbObjectId& id : parts) {
      OdDbEntityPtr part = OdDbEntity::cast(id.openObjectOrNull(OdDb::kForWrite));
      if (!part.isNull() && part->transformBy(matrix) != eOk)
        pending.push_back(part);
    }
    // Erased only once its parts exist, so a failed explosion loses no geometry.
    exploded->erase(true);
  }
}

TK_Status DD_TK_Open_Segment::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Open_Segment::Execute(toolkit);
  DwfImporter& owner = importer();
  owner.checkObjectBudget();
  OdDbDatabase& database = databaseOf(owner);
  const OdString name = narrowText(GetSegment());
  // Two names are kept. The raw one is the map key that references use; this one is made fit for
  // the block table, so "?Include Library/bolt" becomes "_Include Library_bolt", the form the
  // library test below expects.
  OdString blockName = name;
  blockName.replaceChar(u'/', u'_');
  blockName.replaceChar(u'\\', u'_');
  blockName.replaceChar(u'?', u'_');
  // A damaged name is repaired rather than refused; a leading star would name a space or an
  // anonymous block, which a segment is not.
  blockName = repairedRecordName(blockName);
  if (startsWith(blockName, u"*"))
    blockName.setCharAt(0, u'_');

  OdDbBlockTableRecordPtr block = OdDbBlockTableRecord::createObject();
  {
    OdDbBlockTablePtr table = openAs<OdDbBlockTable>(database.getBlockTableId(), OdDb::kForWrite);
    if (blockName.isEmpty())
      blockName = u"*U";
    else if (table->has(blockName)) {
      // Numbered on from the last number this name was given.
      OdInt32& count = owner.w3dBlockNameCount(blockName);
      OdString numbered;
      do
        numbered.format(u"%ls%d", blockName.wideChars(), ++count);
      while (table->has(numbered));
      blockName = numbered;
    }
    block->setName(blockName);
    table->add(block.get());
  }

  // Bound by reference, so it is used only before setCurrentSegment makes the new state current.
  const std::shared_ptr<W3dSegmentState>& parent = owner.currentSegmentRef();
  auto state =
      parent ? std::make_shared<W3dSegmentState>(*parent) : std::make_shared<W3dSegmentState>();
  // The copy brought along the parent's own parent, so the link has to be set after copying.
  state->parent = parent;
  // An unnamed segment takes the name its anonymous block has after being added to the table.
  state->name = name.isEmpty() ? block->getName() : name;
  state->block = block->objectId();
  // The id has been taken, and the block is closed before a reference to it is inserted.
  block.release();
  // If a name is opened twice, later references find the newer segment.
  owner.w3dSegments()[state->name] = state;

  if (!startsWith(blockName, u"_Include Library_") && !startsWith(blockName, u"_Style Library_")) {
    // The insertion gets no matrix: the child's state starts with the parent's matrix, so the
    // geometry in its block is already placed by it.
    OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
    reference->setBlockTableRecord(state->block);
    const OdDbObjectId ownerId = parent ? parent->block : database.getModelSpaceId();
    openAs<OdDbBlockTableRecord>(ownerId, OdDb::kForWrite)->appendEntity(reference.get());
  }
  owner.setCurrentSegment(std::move(state));
  toolkit.LogEntry(GetSegment());
  return status;
}

TK_Status DD_TK_Close_Segment::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Close_Segment::Execute(toolkit);
  W3dSegmentState* state = importer().currentSegment();
  if (!state)
    return status;
  // A nonzero nesting absorbs this close and the segment stays current.
  if (state->nesting != 0)
    --state->nesting;
  else
    importer().setCurrentSegment(state->parent);
  return status;
}

TK_Status DD_TK_Referenced_Segment::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Referenced_Segment::Execute(toolkit);
  DwfImporter& owner = importer();
  W3dSegmentState* state = owner.currentSegment();
  if (!state)
    return status;
  // A name not opened so far is skipped without a warning.
  const auto found = owner.w3dSegments().find(narrowText(GetSegment()));
  if (found == owner.w3dSegments().end())
    return status;
  // A segment still open (this one or one around it) would contain itself.
  for (const W3dSegmentState* open = state; open; open = open->parent.get())
    if (open->block == found->second->block)
      return status;
  OdDbBlockReferencePtr reference = OdDbBlockReference::createObject();
  reference->setBlockTableRecord(found->second->block);
  // Unlike an insertion at opening, this one takes the current matrix. If the reference refuses
  // it, the block's contents are exploded into the current block and transformed one by one.
  if (owner.appendW3dEntity(reference.get(), kW3dSegmentReference) != eOk) {
    OdDbBlockTableRecordPtr block = openAs<OdDbBlockTableRecord>(state->block, OdDb::kForWrite);
    explodeIntoBlock(block.get(), reference.get(), state->matrix);
  }
  return status;
}

TK_Status DD_TK_Matrix::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Matrix::Execute(toolkit);
  W3dSegmentState* state = importer().currentSegment();
  if (!state || Opcode() != TKE_Modelling_Matrix)
    return status;
  const std::array<float, 16>& f = GetMatrix();
  // The stream holds the matrix column by column, so the translation in f[12] to f[14] ends up in
  // the last column, entry[0][3] to entry[2][3].
  OdGeMatrix3d matrix;
  for (int i = 0; i < 4; ++i)
    for (int j = 0; j < 4; ++j)
      matrix.entry[i][j] = f[std::size_t(4 * j + i)];
  // The new matrix goes on the right: points pass through it first and then through what the
  // segment had or inherited.
  state->matrix = state->matrix * matrix;
  for (const OdDbObjectId& id : state->entities) {
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrNull(OdDb::kForWrite));
    if (!entity.isNull())
      entity->transformBy(state->matrix);
  }
  return status;
}

TK_Status DD_TK_Color_RGB::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Color_RGB::Execute(toolkit);
  W3dSegmentState* state = importer().currentSegment();
  if (!state)
    return status;
  const std::array<float, 3>& rgb = GetRGB();
  state->color.setRGB(colorChannel(rgb[0]), colorChannel(rgb[1]), colorChannel(rgb[2]));
  // Channels add up over several opcodes while the one colour is overwritten. Entities already
  // appended keep theirs.
  state->colorChannels |= static_cast<OdUInt32>(GetChannels());
  return status;
}

TK_Status DD_TK_Visibility::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Visibility::Execute(toolkit);
  W3dSegmentState* state = importer().currentSegment();
  if (!state)
    return status;
  // Both words are replaced as a whole, unlike the colour channels, so nothing inherited from the
  // parent remains in them.
  state->visibilityChannels = static_cast<OdUInt32>(GetMask());
  state->visibilityValues = GetValue();
  return status;
}

TK_Status DD_TK_Text_Font::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Text_Font::Execute(toolkit);
  W3dSegmentState* state = importer().currentSegment();
  if (!state)
    return status;
  const std::int32_t mask = GetMask();
  // Starts from a fresh font, and only the fields named by the mask are set on it.
  WT_Font font;
  std::int32_t value = 0;
  if ((mask & Names) != 0)
    font.font_name().set(WT_String(std::u16string(narrowText(GetNames()).wideChars())));
  // Each value in the font's 16-bit field, from a truncation checked to fit 32 bits first.
  if ((mask & Rotation) != 0 && truncated(GetRotation() / 360.0 * 65636.0, value))
    font.rotation().set(static_cast<std::uint16_t>(value));
  // Fixed point with 1024 as one: a scale of 0.75 is stored as 768.
  if ((mask & Width_Scale) != 0 && truncated(GetWidthScale() * 1024.0, value))
    font.width_scale().set(static_cast<std::uint16_t>(value));
  if ((mask & Spacing) != 0 && truncated(GetExtraSpace() * 1024.0 + 1.0, value))
    font.spacing().set(static_cast<std::uint16_t>(value));
  // Built from zero, so an option missing from the mask is off; a mask of 0x2400 gives 0x4010.
  std::int32_t flags = 0;
  if ((mask & 0x800) != 0)
    flags |= 0x8;
  if ((mask & 0x400) != 0)
    flags |= 0x4000;
  if ((mask & 0x2000) != 0)
    flags |= 0x10;
  font.flags().set(flags);
  // The font is held by the importer and not by the segment state; only the text height below is
  // part of the state that child segments copy.
  importer().fonts().selectFont(font);
  if ((mask & Size) != 0)
    state->textHeight = GetSize();
  return status;
}

// A view opcode changes the active viewport, and any other camera opcode a named view. Both are
// opened as the abstract view record, so one setView call serves the two. No segment has to be
// open.
TK_Status DD_TK_Camera::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_Camera::Execute(toolkit);
  OdDbDatabase& database = databaseOf(importer());
  const auto point = [](const TK_Point& p) { return OdGePoint3d(p[0], p[1], p[2]); };
  const OdGePoint3d position = point(GetPosition());
  const OdGePoint3d target = point(GetTarget());
  const OdGeVector3d up = point(GetUpVector()).asVector();
  OdDbAbstractViewTableRecordPtr record;
  if (Opcode() == TKE_View) {
    OdDbViewportTablePtr viewports =
        openAs<OdDbViewportTable>(database.getViewportTableId(), OdDb::kForRead);
    const OdDbObjectId activeId = viewports->getAt(u"*Active");
    if (activeId.isNull())
      return status;
    record = openAs<OdDbAbstractViewTableRecord>(activeId, OdDb::kForWrite);
  } else {
    const OdString name = repairedRecordName(narrowText(GetName()));
    OdDbViewTablePtr views = openAs<OdDbViewTable>(database.getViewTableId(), OdDb::kForWrite);
    // The lookup uses the repaired name, so a second camera with the same name updates the first
    // view instead of adding another.
    const OdDbObjectId existing = views->getAt(name);
    if (!existing.isNull()) {
      record = openAs<OdDbAbstractViewTableRecord>(existing, OdDb::kForWrite);
    } else {
      OdDbViewTableRecordPtr view = OdDbViewTableRecord::createObject();
      view->setName(name);
      views->add(view.get());
      record = view;
    }
  }
  // The direction runs from the target to the eye: position (0,0,10) and target (0,0,2) give
  // (0,0,8).
  OdAbstractViewPE::castChecked(record.get())
      ->setView(record.get(), target, position - target, up, GetField()[0], GetField()[1],
                GetProjection() == 1, OdGeVector2d());
  return status;
}

// The options are only logged and change nothing in the segment state.
TK_Status DD_TK_User_Options::Execute(BStreamFileToolkit& toolkit) {
  const TK_Status status = TK_User_Options::Execute(toolkit);
  toolkit.LogEntry(GetOptions());
  return status;
}

namespace {

template <class Handler>
BBaseOpcodeHandler* makeHandler(DwfImporter& importer, unsigned char opcode) {
  // This test is reliable because the handler's constructor is constrained to what its base
  // accepts; unconstrained, it would claim to take the opcode for every handler and fail inside
  // the constructor.
  if constexpr (std::is_constructible_v<Handler, DwfImporter&, unsigned char>)
    return new Handler(importer, opcode);
  else
    return new Handler(importer);
}

struct HandlerEntry {
  unsigned char opcode;
  BBaseOpcodeHandler* (*make)(DwfImporter&, unsigned char);
};

constexpr HandlerEntry kHandlers[] = {
#define TD_W3D_OPCODE(opcode, Handler) {opcode, makeHandler<Handler>},
#include "modules/dwfimport/w3d/W3dHandlers.def"
};

} // namespace

// Creates new handlers for each toolkit, and so for each model, even where opcodes share a class.
// The importer must outlive them, since they keep a plain pointer to it.
void registerW3dHandlers(BStreamFileToolkit& toolkit, DwfImporter& importer) {
  for (const HandlerEntry& entry : kHandlers)
    toolkit.SetOpcodeHandler(entry.opcode, entry.make(importer, entry.opcode));
}

} // namespace TD_DWF_IMPORT
