/*
 * Turns the drawing state of a W2D stream into database objects for one importer. The mapper first
 * gathers extents, then computeFitScale settles either a units transform or a scale with offsets,
 * and mapPoint applies the result to each point. Entities go through addEntity, which appends them
 * to the current block and copies the rendition's properties to them, so a block has to be set
 * beforehand. Layers, groups, fonts and linetypes are created on first use and remembered. Text
 * sizes and dash lengths use the mapper's scale, so they must come after the fit.
 */
#include "modules/dwfimport/w2d/W2dImportState.h"

#include "modules/dwfimport/import/DwfImporter.h"
#include "modules/dwfimport/module/DwfProperties.h"
#include "modules/dwfimport/w2d/W2dTables.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/host/OdDbPlotSettingsValidator.h"
#include "database/core/objects/OdDbObject.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/services/OdDbSmallObjects.h"
#include "database/services/hyperlinks/OdDbHyperlink.h"
#include "geometry/values/OdGePoint2d.h"
#include "graphics/vectorise/OdFont.h"
#include "graphics/vectorise/OdGiTextStyle.h"
#include "platform/dwf/W2dFile.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <span>
#include <utility>

namespace TD_DWF_IMPORT {

namespace {

constexpr double kPaperTolerance = 1e-10;
constexpr double kFontAngleUnits = 65636.0;
// Hatch pattern type of the predefined patterns.
constexpr OdInt32 kPredefinedPattern = 1;
constexpr OdUInt16 kColorByLayer = 256;

// A box whose four coordinates are all 0 stands for no clip at all, so addToExtents then measures
// without a limit.
bool clipSet(const WT_Logical_Box& box) {
  return box.minpt.x != 0 || box.minpt.y != 0 || box.maxpt.x != 0 || box.maxpt.y != 0;
}

} // namespace

// The stream's user data must already hold the importer when a handler runs; the cast checks
// nothing.
DwfImporter& importerOf(WT_File& file) {
  return *static_cast<DwfImporter*>(file.heuristics().user_data());
}

void setImportDefaults(DwfImporter& importer, OdDbEntity* entity) {
  entity->setDatabaseDefaults(importer.database());
}

// ---------------------------------------------------------------------------------------------
// W2dCoordinateMapper

void W2dCoordinateMapper::reset() {
  // Brings the mapper back to its state before a sheet. The paper size and the transform matrix
  // keep their old values, but kNoPaper and the cleared flag keep them from being used.
  m_scale = 1.0;
  // The box starts inside out, with its minimum at the largest integer and its maximum at the
  // smallest, so the first drawable measured sets all four sides.
  m_extents.minpt = {std::numeric_limits<std::int32_t>::max(),
                     std::numeric_limits<std::int32_t>::max()};
  m_extents.maxpt = {std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::min()};
  m_offsetX = 0.0;
  m_offsetY = 0.0;
  m_paperUnits = kNoPaper;
  m_clip = WT_Logical_Box();
  m_useTransform = false;
}

bool W2dCoordinateMapper::hasExtents() const {
  // Both comparisons are strict: untouched extents fail, and so does a sheet whose content has no
  // width or no height, such as a single horizontal line.
  return m_extents.minpt.x < m_extents.maxpt.x && m_extents.minpt.y < m_extents.maxpt.y;
}

void W2dCoordinateMapper::setPaperFromPlotInfo(double width, double height, OdInt32 unitsCode) {
  // A size stored here takes precedence over the one passed to setUpPaper later, because the units
  // no longer read kNoPaper.
  m_paperWidth = width;
  m_paperHeight = height;
  m_paperUnits = unitsCode;
}

void W2dCoordinateMapper::setUnitsTransform(const WT_Matrix& matrix) {
  OdGeMatrix3d transform;
  for (unsigned row = 0; row < 4; ++row) {
    for (unsigned column = 0; column < 4; ++column)
      transform(row, column) = matrix(int(row), int(column));
  }
  // A singular matrix has no inverse, so it is ignored and the mapper goes on with scale and
  // offsets.
  if (transform.isSingular(OdGeTol(1e-10)))
    return;
  // Transposing moves a translation from the last row to the last column, where OdGeMatrix3d
  // expects it. The inverse then leads from W2D coordinates back to drawing units: for a scale of
  // 100 and an x translation of 50, the W2D value 150 becomes (150 - 50) / 100 = 1.
  transform.transposeIt();
  m_transform = transform.inverse();
  m_useTransform = true;
}

void W2dCoordinateMapper::setUpPaper(double width, double height, OdInt32 unitsCode) {
  // The first size known for the sheet wins: a size from the plot info replaces the arguments, and
  // without one the arguments are kept for later calls until reset.
  if (m_paperUnits == kNoPaper) {
    m_paperWidth = width;
    m_paperHeight = height;
    m_paperUnits = unitsCode;
  } else {
    width = m_paperWidth;
    height = m_paperHeight;
    unitsCode = m_paperUnits;
  }
  OdDbDatabase* database = m_importer.database();
  OdDbLayoutPtr layout = m_importer.tables().openCurrentLayout(OdDb::kForWrite);
  OdDbHostAppServices* services = database->appServices();
  OdDbPlotSettingsValidator* validator =
      services ? services->defaultPlotSettingsValidator() : nullptr;
  if (validator) {
    // The device is chosen before the media, since the closest media is looked up among the sizes
    // that the device offers.
    validator->setPlotDevice(layout.get(), u"DWF6 ePlot.pc3", OdString());
    validator->setPlotRotation(layout.get(), OdDbPlotSettings::k0degrees);
    double mediaWidth = width;
    double mediaHeight = height;
    OdInt16 units = static_cast<OdInt16>(unitsCode);
    validator->setClosestMedia(layout.get(), mediaWidth, mediaHeight, units, true);
    double paperWidth = 0.0;
    double paperHeight = 0.0;
    layout->getPlotPaperSize(paperWidth, paperHeight);
    // When neither dimension matches, the sheet is taken to lie the other way. A request for 297 x
    // 210 answered by paper of 210 x 297 is off by 87 in both, so the plot is turned by 90 degrees
    // and the media is looked up again as 210 x 297. A difference in one dimension alone does not
    // turn it.
    if (std::abs(paperWidth - width) > kPaperTolerance &&
        std::abs(paperHeight - height) > kPaperTolerance) {
      validator->setPlotRotation(layout.get(), OdDbPlotSettings::k90degrees);
      mediaWidth = height;
      mediaHeight = width;
      units = static_cast<OdInt16>(unitsCode);
      validator->setClosestMedia(layout.get(), mediaWidth, mediaHeight, units, true);
    }
    validator->setPaperUnits(layout.get(), database->getMEASUREMENT() != 0
                                               ? OdDbPlotSettings::kMillimeters
                                               : OdDbPlotSettings::kInches);
  }
  // The limits are in the drawing's own units: 11 x 8.5 inches in a metric drawing become 279.4 x
  // 215.9. A units code other than the two tested leaves the numbers unchanged.
  const bool metric = database->getMEASUREMENT() != 0;
  if (unitsCode == kMillimeters && !metric) {
    width /= 25.4;
    height /= 25.4;
  } else if (unitsCode == kInches && metric) {
    width *= 25.4;
    height *= 25.4;
  }
  layout->setLimitsMin(OdGePoint2d(0.0, 0.0));
  layout->setLimitsMax(OdGePoint2d(width, height));
}

// Chooses between the units transform and a plain fit. The transform stays only if it keeps the
// sheet flat and, on a paper layout, the content fits the paper at its scale; otherwise
// w2dFitScale supplies a scale and the content is centred. The extents must be complete by now,
// and mapPoint gives final positions only afterwards.
void W2dCoordinateMapper::computeFitScale() {
  double width = 0.0;
  double height = 0.0;
  bool modelLayout = false;
  {
    OdDbLayoutPtr layout = m_importer.tables().openCurrentLayout(OdDb::kForRead);
    layout->getPlotPaperSize(width, height);
    const auto rotation = layout->plotRotation();
    // The stored paper size does not include the plot rotation, so a quarter turn exchanges width
    // and height.
    if (rotation == OdDbPlotSettings::k90degrees || rotation == OdDbPlotSettings::k270degrees)
      std::swap(width, height);
    modelLayout = layout->modelType();
  }
  // The layout reports its paper size in millimetres, while an imperial drawing is laid out in
  // inches.
  if (m_importer.database()->getMEASUREMENT() == 0) {
    width /= 25.4;
    height /= 25.4;
  }
  const W2dExtentSize size = w2dExtentSize(m_extents);
  if (m_useTransform) {
    const OdGePoint3d unitX = OdGePoint3d(1.0, 0.0, 0.0).transformBy(m_transform);
    const OdGePoint3d origin = OdGePoint3d(0.0, 0.0, 0.0).transformBy(m_transform);
    const OdGePoint3d unitY = OdGePoint3d(0.0, 1.0, 0.0).transformBy(m_transform);
    // Equal z values at the origin and at both unit points mean that the transform keeps the sheet
    // parallel to the drawing's xy plane; a tilted one is given up for the fit below.
    if (std::abs(unitX.z - origin.z) <= 1e-10 && std::abs(unitX.z - unitY.z) <= 1e-10) {
      // The scale is the length that one W2D unit along x has after the transform. It is set even
      // though mapPoint uses the matrix, because text heights and dash lengths are multiplied by
      // it.
      m_scale = origin.distanceTo(unitX);
      // Model space has no paper to fit, so the transform is kept without centring.
      if (modelLayout)
        return;
      if (width >= double(size.width) * m_scale && height >= double(size.height) * m_scale) {
        centreOnPaper(width, height, double(size.height), double(size.width));
        return;
      }
    }
  }
  m_useTransform = false;
  m_scale = w2dFitScale(width, height, m_extents);
  centreOnPaper(width, height, double(size.height), double(size.width));
}

void W2dCoordinateMapper::centreOnPaper(double width, double height, double extentsHeight,
                                        double extentsWidth) {
  // Works on each axis alone: an axis whose content starts below 0 or ends beyond the width passed
  // is centred, and the transform is dropped in favour of scale and offsets. An axis that passes
  // the test keeps its offset.
  if (m_extents.minpt.x < 0 || width < m_extents.maxpt.x) {
    m_useTransform = false;
    // The offset is in W2D units, as mapPoint adds it before scaling. For a width of 10, a scale
    // of 0.01 and content from 0 to 800, it is (1000 - 800) * 0.5 = 100, so the content runs from
    // 1 to 9 on the paper.
    m_offsetX = (width / m_scale - extentsWidth) * 0.5 - m_extents.minpt.x;
  }
  if (m_extents.minpt.y < 0 || height < m_extents.maxpt.y) {
    m_useTransform = false;
    m_offsetY = (height / m_scale - extentsHeight) * 0.5 - m_extents.minpt.y;
  }
}

OdGePoint3d W2dCoordinateMapper::mapPoint(const WT_Logical_Point& point) const {
  // The transform and the pair of scale and offsets exclude each other; with the transform in use,
  // the offsets are not applied.
  if (m_useTransform)
    return OdGePoint3d(point.x, point.y, 0.0).transformBy(m_transform);
  return OdGePoint3d((point.x + m_offsetX) * m_scale, (point.y + m_offsetY) * m_scale, 0.0);
}

void W2dCoordinateMapper::addToExtents(const WT_Drawable& drawable, WT_File& file) {
  // Hidden content does not influence the fit, although addEntity still imports it as invisible.
  if (!file.rendition().visibility().visible())
    return;
  const WT_Logical_Box bounds = drawable.bounds(&file);
  // A drawable counts whole or not at all: one that reaches past the clip box on a single side
  // adds nothing to the extents, not even its inner part.
  if (clipSet(m_clip) && (bounds.minpt.x < m_clip.minpt.x || bounds.minpt.y < m_clip.minpt.y ||
                          bounds.maxpt.x > m_clip.maxpt.x || bounds.maxpt.y > m_clip.maxpt.y))
    return;
  m_extents.minpt.x = std::min(m_extents.minpt.x, bounds.minpt.x);
  m_extents.minpt.y = std::min(m_extents.minpt.y, bounds.minpt.y);
  m_extents.maxpt.x = std::max(m_extents.maxpt.x, bounds.maxpt.x);
  m_extents.maxpt.y = std::max(m_extents.maxpt.y, bounds.maxpt.y);
}

// ---------------------------------------------------------------------------------------------
// W2dTablesHelper

void W2dTablesHelper::resetSheet() {
  // Forgets what belongs to a single sheet: the open block, the current group and the node
  // numbers, which name new groups on the next sheet. The layer numbers and the current layout are
  // left alone.
  m_block.release();
  m_group = OdDbObjectId();
  m_nodes.clear();
}

OdDbLayoutPtr W2dTablesHelper::openCurrentLayout(OdDb::OpenMode mode) const {
  return openAs<OdDbLayout>(m_layoutId, mode);
}

void W2dTablesHelper::setCurrentLayout(const OdDbObjectId& layoutId) {
  m_importer.database()->setCurrentLayout(layoutId);
  m_layoutId = layoutId;
}

void W2dTablesHelper::setCurrentBlock(const OdDbObjectId& blockId) {
  // The block remains open for write as long as m_block refers to it; resetSheet or another block
  // ends that.
  setCurrentBlock(openAs<OdDbBlockTableRecord>(blockId, OdDb::kForWrite).get());
}

void W2dTablesHelper::setCurrentBlock(OdDbBlockTableRecord* block) {
  m_block = block;
}

void W2dTablesHelper::addEntity(OdDbEntity* entity, WT_File& file) {
  if (m_block.isNull())
    throw OdError(eNullObjectPointer);
  const WT_Rendition& rendition = file.rendition();
  // Appending comes first because it yields the id that the group needs.
  const OdDbObjectId id = m_block->appendEntity(entity);
  if (!m_group.isNull())
    openAs<OdDbGroup>(m_group, OdDb::kForWrite)->append(id);

  if (!rendition.url().empty()) {
    // Hyperlinks go through a protocol extension of the entity; when none is available, the links
    // are skipped and the entity is imported without them.
    OdDbEntityHyperlinkPEPtr links = OdDbEntityHyperlinkPE::cast(entity);
    if (!links.isNull()) {
      OdDbHyperlinkCollectionPtr collection = links->getHyperlinkCollection(entity);
      for (const WT_URL_Item& item : rendition.url().items()) {
        collection->addTail(OdString(item.address().unicode()),
                            OdString(item.friendly_name().unicode()), OdString());
      }
      links->setHyperlinkCollection(entity, collection.get());
    }
  }

  const WT_Color& color = rendition.color();
  // A colour the stream never set leaves the entity with the colour of its layer. Otherwise an
  // index is kept only when the importer is asked to preserve indices and the value is usable: 7
  // is stored as index 7, while -1 or 300 falls through to the red, green and blue values.
  if (!color.materialized()) {
    entity->setColorIndex(kColorByLayer);
  } else if (m_importer.dwfProperties().preserveColorIndices() && color.index() != -1 &&
             color.index() < 258) {
    entity->setColorIndex(static_cast<OdUInt16>(color.index()));
  } else {
    OdCmColor trueColor;
    trueColor.setRGB(color.rgba().red, color.rgba().green, color.rgba().blue);
    entity->setColor(trueColor);
  }
  if (!rendition.visibility().visible())
    entity->setVisibility(OdDb::kInvisible);
  entity->setLinetypeId(m_importer.builder().linetypeFor(file));
  entity->setLineWeight(static_cast<OdDb::LineWeight>(m_importer.builder().lineWeightFor(file)));
  // A layer number no layer object named keeps the layer the database gave the entity.
  const auto layer = m_layers.find(rendition.layer().layer_num());
  if (layer != m_layers.end())
    entity->setLayerId(layer->second, true, false);
}

// Makes the layer current in the database and ties its number to a record for addEntity. A number
// already seen only changes the current layer, whatever name comes with it.
void W2dTablesHelper::selectLayer(const WT_Layer& layer) {
  OdDbDatabase* database = m_importer.database();
  const auto known = m_layers.find(layer.layer_num());
  if (known != m_layers.end()) {
    database->setCLAYER(known->second);
    return;
  }
  OdString name = sanitizedName(layer.layer_name());
  // Layer 0 exists in every drawing, so its number is tied to the existing record and none is
  // created.
  if (name == u"0") {
    m_layers[layer.layer_num()] = database->getLayerZeroId();
    return;
  }
  OdDbLayerTableRecordPtr record = OdDbLayerTableRecord::createObject();
  try {
    // The database refuses invalid names by throwing; a name generated from the layer number then
    // takes over.
    record->setName(name);
  } catch (const OdError&) {
    name = oddbAuditGeneratedNameForIndex(layer.layer_num(), database->appServices());
    record->setName(name);
  }
  OdDbLayerTablePtr table = openAs<OdDbLayerTable>(database->getLayerTableId(), OdDb::kForWrite);
  // A layer of this name may exist already, for instance under another number; it is then shared,
  // and the new record is dropped without being added.
  OdDbObjectId id = table->getAt(name);
  if (id.isNull())
    id = table->add(record.get());
  table.release();
  database->setCLAYER(id);
  m_layers[layer.layer_num()] = id;
}

void W2dTablesHelper::selectObjectNode(OdInt32 number, const OdString& name) {
  // The number -1 ends the current node: entities added from then on belong to no group.
  if (number == -1) {
    m_group = OdDbObjectId();
    return;
  }
  const auto known = m_nodes.find(number);
  if (known != m_nodes.end()) {
    m_group = known->second;
    return;
  }
  OdDbDictionaryPtr groups =
      openAs<OdDbDictionary>(m_importer.database()->getGroupDictionaryId(true), OdDb::kForWrite);
  OdDbGroupPtr group = OdDbGroup::createObject();
  OdString groupName = name;
  // An empty name or one already taken is replaced by a unique one starting with "Node" and based
  // on the node number, so that setEntry does not replace an existing group.
  if (groupName.isEmpty() || groups->hasEntryNamed(groupName))
    groupName = makeUniqueDictionaryName(u"Node", groups.get(), number);
  // addEntity reopens the group by this id for each entity, so the group must be closed by then;
  // the local pointer lets go of it when this method returns.
  m_group = groups->setEntry(groupName, group.get());
  group->setSelectable(true);
  m_nodes[number] = m_group;
}

OdDbObjectId W2dTablesHelper::createPaperViewport(OdDbLayout* layout) {
  OdDbViewportPtr viewport = newImportEntity<OdDbViewport>(m_importer);
  // The viewport goes straight into the layout's own block, not through addEntity, so it needs no
  // current block and takes nothing from the rendition.
  OdDbBlockTableRecordPtr block =
      openAs<OdDbBlockTableRecord>(layout->getBlockTableRecordId(), OdDb::kForWrite);
  return block->appendEntity(viewport.get());
}

// ---------------------------------------------------------------------------------------------
// W2dFontTable

void W2dFontTable::selectFont(const WT_Font& font) {
  // Finds or creates the text style of a font and makes it current. Name, bold, italic and flags
  // decide whether two fonts are the same; height, width scale and oblique angle are not compared,
  // so a font that differs only in those reuses the first one's style.
  OdDbDatabase* database = m_importer.database();
  for (std::size_t i = 0; i < m_entries.size(); ++i) {
    const WT_Font& known = m_entries[i].font;
    if (known.font_name().font_name() == font.font_name().font_name() &&
        known.style().bold() == font.style().bold() &&
        known.style().italic() == font.style().italic() &&
        known.flags().value() == font.flags().value()) {
      m_current = static_cast<int>(i);
      database->setTEXTSTYLE(m_entries[i].style);
      return;
    }
  }
  OdDbTextStyleTableRecordPtr record = OdDbTextStyleTableRecord::createObject();
  {
    OdDbTextStyleTablePtr table =
        openAs<OdDbTextStyleTable>(database->getTextStyleTableId(), OdDb::kForWrite);
    record->setName(
        makeUniqueRecordName(u"style", table.get(), static_cast<OdInt32>(m_entries.size())));
    record->setIsShapeFile(false);
    table->add(record.get());
  }
  // The entry must be in the list before updateTextSize runs, as that method works on the list;
  // the ratio of 1.0 holds only until then.
  m_entries.push_back(Entry{font, record->objectId(), 1.0});
  m_current = static_cast<int>(m_entries.size() - 1);

  record->setFont(OdString(font.font_name().font_name().unicode()), font.style().bold(),
                  font.style().italic(), font.charset().value(),
                  font.pitch().value() | font.family().value());
  // Closes the record, because updateTextSize opens the same style for write again.
  record.release();
  updateTextSize(m_current);
  if ((font.flags().value() & 0x2000) == 0) {
    OdDbTextStyleTableRecordPtr style =
        openAs<OdDbTextStyleTableRecord>(m_entries[std::size_t(m_current)].style, OdDb::kForWrite);
    // A width scale of 1024 means normal width, so 512 gives a factor of 0.5.
    style->setXScale(font.width_scale().value() / 1024.0);
    style->setObliquingAngle(font.oblique().value() * 2.0 * std::numbers::pi / kFontAngleUnits);
    style->setIsVertical((font.flags().value() & 0x1) != 0);
    style->setIsBackwards((font.flags().value() & 0x2) != 0);
    style->setIsUpsideDown((font.flags().value() & 0x4) != 0);
  }
  database->setTEXTSTYLE(m_entries[std::size_t(m_current)].style);
}

// Converts the font's W2D height into the style's text size. The two measure different parts of a
// letter, so the ratio between them is taken from the font itself and kept for textHeight.
void W2dFontTable::updateTextSize(int entry) {
  Entry& current = m_entries[std::size_t(entry)];
  const double height = current.font.height().value() * m_importer.mapper().scale();
  OdDbTextStyleTableRecordPtr record =
      openAs<OdDbTextStyleTableRecord>(current.style, OdDb::kForWrite);
  // A size of 100 serves only for measuring; the final size replaces it at the end.
  record->setTextSize(100.0);
  OdGiTextStyle style;
  oddbFillGiTextStyle(record.get(), style);
  double ratio = 1.0;
  if (const OdFont* font = style.font()) {
    const double above = font->getAbove();
    if (above > 0.0) {
      // A font height of 120 with an internal leading of 20 and 80 above the baseline gives 1.25.
      // A W2D height of 500 at a scale of 0.01 is 5, so the text size becomes 4. Without a font or
      // with unusable metrics the ratio stays 1.
      const double cell = (font->getHeight() - font->getInternalLeading()) / above;
      if (cell > 0.0 && std::isfinite(cell))
        ratio = cell;
    }
  }
  current.ratio = ratio;
  record->setTextSize(height / ratio);
}

double W2dFontTable::textHeight(double height) const {
  // Uses the current font's ratio, so text entities agree with their style; before any font is
  // selected the height is only scaled.
  const double scaled = m_importer.mapper().scale() * height;
  return m_current >= 0 ? scaled / m_entries[std::size_t(m_current)].ratio : scaled;
}

// ---------------------------------------------------------------------------------------------
// W2dEntityBuilder

OdDbObjectId W2dEntityBuilder::linetypeFor(WT_File& file) {
  // Resolves the rendition's pattern to a linetype id. A dash pattern of the stream takes
  // precedence over the named line pattern, and numbers from 36 up are built from the stream's
  // dashes, lower ones from the table of named patterns.
  const WT_Rendition& rendition = file.rendition();
  OdInt32 number = rendition.line_pattern().pattern_id();
  const WT_Dash_Pattern& dashes = rendition.dash_pattern();
  if (!dashes.is_null())
    number = dashes.number();
  const double length =
      rendition.line_style().pattern_scale().value() * m_importer.mapper().scale();
  // Written as a negation so that a length that is not a number also ends up continuous, like zero
  // and negative ones.
  if (!(length > 0.0))
    number = 1;
  // Named pattern numbers outside the table (32 .. 35, negative ones) are continuous.
  if (number < 36 && (number < 0 || number > 31))
    number = 1;

  // The number alone is the key: the first use fixes the dash length, and a later use with another
  // pattern scale gets the same linetype.
  const auto known = m_linetypes.find(number);
  if (known != m_linetypes.end())
    return known->second;

  OdDbDatabase* database = m_importer.database();
  OdDbLinetypeTablePtr table =
      openAs<OdDbLinetypeTable>(database->getLinetypeTableId(), OdDb::kForWrite);
  OdDbLinetypeTableRecordPtr record = OdDbLinetypeTableRecord::createObject();
  OdDbObjectId id;
  if (number >= 36) {
    setW2dDashes(record.get(),
                 std::span<const std::int16_t>(dashes.pattern(), std::size_t(dashes.length())),
                 length);
    record->setName(makeUniqueRecordName(u"LineType", table.get(), 1));
    id = table->add(record.get());
  } else {
    const W2dLinePattern& pattern = w2dLinePattern(number);
    id = table->getAt(pattern.name);
    // A linetype of this name that the drawing already has is used as it stands, without changing
    // its dashes.
    if (id.isNull()) {
      setW2dDashes(record.get(), pattern.values, length);
      record->setName(pattern.name);
      id = table->add(record.get());
    }
  }
  m_linetypes[number] = id;
  return id;
}

OdInt32 W2dEntityBuilder::lineWeightFor(WT_File& file) const {
  // The weight is converted by different rules for DWFx and for W2D streams, so the importer's
  // file kind picks the function.
  const double weight = file.rendition().line_weight().weight_value();
  return m_importer.isDwfx() ? xamlLineWeight(weight) : w2dLineWeight(weight);
}

void W2dEntityBuilder::addPolyline(const WT_Point_Set& points, WT_File& file) {
  addPolyline(points.points(), points.count(), file);
}

void W2dEntityBuilder::addPolyline(const WT_Logical_Point* points, int count, WT_File& file) {
  if (count <= 0 || !points)
    return;
  OdDbPolylinePtr polyline = newImportEntity<OdDbPolyline>(m_importer);
  m_importer.tables().addEntity(polyline.get(), file);
  const W2dCoordinateMapper& mapper = m_importer.mapper();
  for (int i = 0; i < count; ++i) {
    const OdGePoint3d point = mapper.mapPoint(points[i]);
    polyline->addVertexAt(OdUInt32(i), OdGePoint2d(point.x, point.y), 0.0, -1.0, -1.0);
  }
  // A single point is entered twice, which gives the polyline a segment of zero length to stand
  // for the dot.
  if (count == 1) {
    const OdGePoint3d point = mapper.mapPoint(points[0]);
    polyline->addVertexAt(1, OdGePoint2d(point.x, point.y), 0.0, -1.0, -1.0);
  }
}

// Returns a hatch that is already in the current block, with the rendition's properties and fill
// pattern but no boundary; the caller still has to append the loops.
OdDbHatchPtr createFillHatch(DwfImporter& importer, WT_File& file) {
  OdDbHatchPtr hatch = newImportEntity<OdDbHatch>(importer);
  importer.tables().addEntity(hatch.get(), file);
  hatch->setAssociative(false);
  hatch->setHatchStyle(0);
  const WT_Fill_Pattern& fill = file.rendition().fill_pattern();
  const W2dHatchPattern pattern = w2dHatchPattern(fill.pattern_id());
  const bool solid = OdString(pattern.name) == u"SOLID";
  hatch->setPattern(kPredefinedPattern, pattern.name);
  // Angle and scale mean nothing for a solid fill. For the others they are set after the pattern
  // they belong to.
  if (!solid) {
    hatch->setPatternAngle(pattern.angle);
    if (pattern.scaleStep && !(fill.pattern_scale().value() < 0.0))
      hatch->setPatternScale(1.0);
  }
  return hatch;
}

} // namespace TD_DWF_IMPORT
