#pragma once
// The DWF importer: turns a DWF 6 package, a DWFx package, a single-stream DWF or a bare W2D
// stream into content of the database given as its "Database" property. Each 2D sheet of a
// package fills one layout; its W2D streams are read twice, once to measure and once to import.

#include "modules/dwfimport/OdDwfImport.h"
#include "modules/dwfimport/w2d/W2dImages.h"
#include "modules/dwfimport/w2d/W2dImportState.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "platform/dwf/DwfPackage.h"
#include "platform/dwf/W2dTypes.h"

#include <cstdint>
#include <limits>
#include <map>
#include <memory>

class DWFInputStream;
class OdDbEntity;
class OdStreamBuf;
class WT_File;

namespace TD_DWF_IMPORT {

class DwfProgressHolder;
class DwfProperties;
struct W3dSegmentState;

// W3D segment states by the segment's name as the stream writes it.
using W3dSegmentMap = std::map<OdString, std::shared_ptr<W3dSegmentState>>;

// How the reading of one W2D stream or DWFx page ended: the file's last result (End_Of_DWF when
// it was read to its end mark), the objects read before it, and whether the import's object budget
// stopped it.
struct W2dStreamEnd {
  WT_Result result = WT_Result::End_Of_DWF;
  std::uint64_t objects = 0;
  bool budgetSpent = false;
};

// Thrown where an import would create objects past its budget; the import ends the sheet or model
// it was reading.
struct DwfObjectBudgetSpent {};

// The object opened as a T; OdError eNotThatKindOfClass when it is another kind.
template <class T>
OdSmartPtr<T> openAs(const OdDbObjectId& id, OdDb::OpenMode mode) {
  OdSmartPtr<T> object = T::cast(id.openObjectOrThrow(mode));
  if (object.isNull())
    throw OdError(eNotThatKindOfClass);
  return object;
}

OdString toOdString(const DWFString& text);
// A sheet or model as warnings name it: its title, else its section name.
OdString sectionLabel(const DWFSection& section);

// The layout name a sheet asks for: its "Layout Name" property (without category, else in
// "AutoCAD Drawing"), its title when that value is empty, its section name when the name is
// used already; empty when nothing fits.
OdString resolveSheetLayoutName(const OdArray<OdString>& usedNames, const DWFSection& section);

class DwfImporter : public OdDwfImport {
public:
  DwfImporter();
  ~DwfImporter() override;
  DwfImporter(const DwfImporter&) = delete;
  DwfImporter& operator=(const DwfImporter&) = delete;

  ImportResult import() override;
  OdRxDictionaryPtr properties() override;

  // What one call of importW2dResources or importXamlResources reads.
  struct ResourceRequest {
    DWFPackageReader* reader;
    DWFSection* section;
    const OdChar* role;
    double paperWidth;
    double paperHeight;
    bool millimeters;
    DwfProgressHolder* progress;
    OdInt32 sections;
    bool extentsPass;
  };

  // The import of the stream by its kind; the reader's exceptions leave through here.
  ImportResult importStream(OdStreamBuf& stream);
  OdInt32 importPackage(DWFInputStream& stream, const OdString& password);
  // Inflates every part a 2D sheet reads (its pages, overlays and markups; not an encrypted W2D
  // resource): 0, 2 when a part refuses the password, or 1
  // with the reader's message in `failure` when a part cannot be read.
  OdInt32 fetchSheetParts(DWFSection& section, OdString& failure);
  // The bytes the last package import inflated.
  std::uint64_t inflatedBytes() const { return m_inflatedBytes; }
  OdInt32 importW2dResources(const ResourceRequest& request);
  OdInt32 importXamlResources(const ResourceRequest& request);
  W2dStreamEnd readW2dStream(DWFInputStream& stream, bool extentsPass, double paperWidth,
                             double paperHeight, bool millimeters);
  W2dStreamEnd readW2dObjects(DWFInputStream* stream, WT_File& file);
  // A warning for a stream of the sheet that did not end on its end mark (the part is the
  // stream's name in the package); nothing for one that did.
  void warnStreamEnd(const W2dStreamEnd& end, const OdString& sheet, const OdString& part) const;

  // What one import may create: kObjectBudgetFloor objects, and kObjectsPerPackageByte more for
  // each byte of the package or stream (far more than real packages hold: a few kilobytes of
  // deflated opcodes could otherwise make millions of entities). A sheet of a package may create
  // as many for each byte of its streams as the package gives them (before a stream inflates
  // what it holds compressed): bytes stored beside them do not raise what it makes.
  static constexpr std::uint64_t kObjectBudgetFloor = 100000;
  static constexpr std::uint64_t kObjectsPerPackageByte = 1;
  // The floor of the imports that follow.
  void setObjectBudgetFloor(std::uint64_t floor) { m_objectBudgetFloor = floor; }
  // The objects this import has added to the database so far, and whether they passed its budget
  // or the sheet's.
  std::uint64_t objectsCreated() const;
  bool objectBudgetSpent() const {
    const std::uint64_t objects = objectsCreated();
    return objects > m_objectBudget || objects > m_sheetObjectLimit;
  }
  // Throws DwfObjectBudgetSpent when the budget is spent.
  void checkObjectBudget() const;
  void resetW2dState();
  // Makes the logical box the current layout's view: the active viewport of the model layout,
  // else the layout's first viewport (made when it has none).
  void setSheetView(const WT_Logical_Box& box);
  // A sheet that gave no view of its own is viewed over its measured extents.
  void viewSheetWithoutView();
  void beginSheetLayout(OdString name);

  // Reads one 3D model section's W3D stream into blocks of model space: 0, or 3 when the
  // section has no W3D resource, 5 when it is encrypted.
  OdInt32 importW3dSection(DWFSection* section, DwfProgressHolder& progress, OdInt32 sections);
  // Appends the entity to the current segment's block with the segment's colour and visibility
  // for its kind, then transforms it by the segment's matrix and gives that result.
  OdResult appendW3dEntity(OdDbEntity* entity, OdUInt32 kind, bool transform = true);
  W3dSegmentMap& w3dSegments() { return m_segments; }
  // Null while no segment is open.
  W3dSegmentState* currentSegment() const { return m_currentSegment.get(); }
  const std::shared_ptr<W3dSegmentState>& currentSegmentRef() const { return m_currentSegment; }
  void setCurrentSegment(std::shared_ptr<W3dSegmentState> state);
  // Forgets every segment state and the current one.
  void clearW3dSegments();
  // The last number given to a block named after a segment whose name was taken.
  OdInt32& w3dBlockNameCount(const OdString& name) { return m_blockNameCounts[name]; }

  OdDbDatabase* database() const { return m_database.get(); }
  DwfProperties& dwfProperties() const;
  bool extentsPass() const { return m_extentsPass; }
  // Whether the package being imported is a DWFx package.
  bool isDwfx() const { return m_dwfx; }
  bool metadataOff() const { return m_metadataOff; }
  W2dCoordinateMapper& mapper() { return m_mapper; }
  W2dTablesHelper& tables() { return m_tables; }
  W2dFontTable& fonts() { return m_fonts; }
  W2dEntityBuilder& builder() { return m_builder; }
  W2dImageCache& images() { return m_images; }

private:
  OdDbDatabasePtr m_database;
  OdRxDictionaryPtr m_properties;
  OdArray<OdString> m_usedLayoutNames;
  bool m_dwfx = false;
  W2dCoordinateMapper m_mapper;
  bool m_extentsPass = true;
  W2dTablesHelper m_tables;
  W2dFontTable m_fonts;
  W2dEntityBuilder m_builder;
  W2dImageCache m_images;
  bool m_metadataOff = true;
  W3dSegmentMap m_segments;
  std::shared_ptr<W3dSegmentState> m_currentSegment;
  std::map<OdString, OdInt32> m_blockNameCounts;
  std::uint64_t m_inflatedBytes = 0;
  bool m_sheetViewSet = false;
  std::uint64_t m_objectBudgetFloor = kObjectBudgetFloor;
  std::uint64_t m_objectBudget = 0;
  // The count of created objects past which the current sheet stops; no limit between sheets.
  std::uint64_t m_sheetObjectLimit = std::numeric_limits<std::uint64_t>::max();
  // The bytes of the current sheet's streams.
  std::uint64_t m_sheetBytes = 0;
  std::uint64_t m_firstHandle = 0;
};

} // namespace TD_DWF_IMPORT
