#pragma once
// The DWF importer: turns a DWF 6 package, a DWFx package, a single-stream DWF or a bare W2D
// stream into content of the database given as its "Database" property. Each 2D sheet of a
// package fills one layout; its W2D streams are read twice, once to measure and once to import.

#include "modules/dwfimport/OdDwfImport.h"
#include "modules/dwfimport/w2d/W2dImages.h"
#include "modules/dwfimport/w2d/W2dImportState.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "platform/dwf/DwfPackage.h"

#include <cstdint>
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

// The object opened as a T; OdError eNotThatKindOfClass when it is another kind.
template <class T>
OdSmartPtr<T> openAs(const OdDbObjectId& id, OdDb::OpenMode mode) {
  OdSmartPtr<T> object = T::cast(id.openObjectOrThrow(mode));
  if (object.isNull())
    throw OdError(eNotThatKindOfClass);
  return object;
}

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
  OdInt32 readW2dStream(DWFInputStream& stream, bool extentsPass, double paperWidth,
                        double paperHeight, bool millimeters);
  OdInt32 readW2dObjects(DWFInputStream* stream, WT_File& file);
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
};

} // namespace TD_DWF_IMPORT
