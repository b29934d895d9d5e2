// The importer on the corpus package and on packages written by the tests: what a sheet becomes
// (layout, views, clipped viewport block, entities, summary information, progress), the same
// content from the bare W2D stream, passwords and cut packages, result codes and sheet layouts.

#include "modules/dwfimport/tests/DwfImportFixture.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/objects/OdDbLayout.h"
#include "database/entities/objects/OdDbViewport.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/planar/OdDbSpatialFilter.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/raster/OdDbRasterImage.h"
#include "database/entities/text/OdDbMText.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "platform/dwf/DwfException.h"
#include "platform/dwf/tests/DwfPackageWriter.h"
#include "platform/dwf/tests/W2dStreamWriter.h"

#include <algorithm>
#include <string>

using namespace dwfimport_test;
using lumdex::dwf::test::bytesOf;
using lumdex::dwf::test::PackageEntry;

namespace {

constexpr double kViewTolerance = 0.01;

OdSmartPtr<OdDbSpatialFilter> spatialFilterOf(const OdDbBlockReference& reference) {
  OdDbDictionaryPtr extension =
      OdDbDictionary::cast(reference.extensionDictionary().openObjectOrThrow());
  if (extension.isNull())
    return OdSmartPtr<OdDbSpatialFilter>();
  OdDbDictionaryPtr filters = OdDbDictionary::cast(extension->openEntryByName(u"ACAD_FILTER"));
  if (filters.isNull())
    return OdSmartPtr<OdDbSpatialFilter>();
  return OdDbSpatialFilter::cast(filters->openEntryByName(u"SPATIAL"));
}

class DwfImporter : public DwfImportFixture {
protected:
  // The references of model space to the block.
  std::vector<OdDbBlockReferencePtr> referencesTo(const OdDbObjectId& blockId) const {
    std::vector<OdDbBlockReferencePtr> found;
    for (const OdDbObjectId& id : entitiesOf(database->getModelSpaceId())) {
      OdDbBlockReferencePtr reference = OdDbBlockReference::cast(id.openObjectOrThrow());
      if (!reference.isNull() && reference->blockTableRecord() == blockId)
        found.push_back(reference);
    }
    return found;
  }

  // What a sheet of the corpus package gives in both imports: the active view, the named view,
  // and the clipped viewport block with the stream's rectangle.
  void expectUnderlaySheet() {
    OdDbViewportTablePtr viewports =
        OdDbViewportTable::cast(database->getViewportTableId().openObjectOrThrow());
    OdDbViewportTableRecordPtr active =
        OdDbViewportTableRecord::cast(viewports->getActiveViewportId().openObjectOrThrow());
    EXPECT_NEAR(active->centerPoint().x, 44.15, kViewTolerance);
    EXPECT_NEAR(active->centerPoint().y, 12.65, kViewTolerance);
    EXPECT_NEAR(active->height(), 60.83, kViewTolerance);
    EXPECT_NEAR(active->width(), 98.30, kViewTolerance);

    OdDbViewTablePtr views = OdDbViewTable::cast(database->getViewTableId().openObjectOrThrow());
    const OdDbObjectId initialId = views->getAt(u"INITIAL");
    ASSERT_FALSE(initialId.isNull());
    OdDbViewTableRecordPtr initial = OdDbViewTableRecord::cast(initialId.openObjectOrThrow());
    EXPECT_NEAR(initial->centerPoint().x, 44.15, kViewTolerance);
    EXPECT_NEAR(initial->centerPoint().y, 12.65, kViewTolerance);
    EXPECT_NEAR(initial->height(), 60.83, kViewTolerance);
    EXPECT_NEAR(initial->width(), 98.30, kViewTolerance);
    EXPECT_DOUBLE_EQ(initial->lensLength(), 50.0);

    const OdDbObjectId blockId = blockNamed(u"Viewport1");
    ASSERT_FALSE(blockId.isNull());
    const auto references = referencesTo(blockId);
    ASSERT_EQ(references.size(), 1u);
    EXPECT_EQ(references[0]->colorIndex(), 7);
    OdSmartPtr<OdDbSpatialFilter> filter = spatialFilterOf(*references[0]);
    ASSERT_FALSE(filter.isNull());
    OdDbSpatialFilter::Points points;
    OdGeVector3d normal;
    double elevation = 0.0;
    double front = 0.0;
    double back = 0.0;
    bool enabled = false;
    filter->getBoundary(points, normal, elevation, front, back, enabled);
    const OdGePoint2d expected[] = {
        {93.30, -17.76}, {93.30, 43.07}, {-5.00, 43.07}, {-5.00, -17.76}};
    ASSERT_EQ(points.length(), 4u);
    for (unsigned i = 0; i < 4; ++i) {
      EXPECT_NEAR(points[i].x, expected[i].x, kViewTolerance) << i;
      EXPECT_NEAR(points[i].y, expected[i].y, kViewTolerance) << i;
    }
    EXPECT_TRUE(enabled);
    EXPECT_EQ(front, OdDbSpatialFilter::kClipOff);

    // The one W2D polyline: the closed rectangle around the embedded image.
    int polylines = 0;
    for (const OdDbObjectId& id : entitiesOf(blockId)) {
      OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrThrow());
      OdGeExtents3d extents;
      if (entity->getGeomExtents(extents) == eOk) {
        EXPECT_EQ(extents.minPoint().z, 0.0);
        EXPECT_EQ(extents.maxPoint().z, 0.0);
      }
      OdDbPolylinePtr polyline = OdDbPolyline::cast(entity);
      if (polyline.isNull())
        continue;
      ++polylines;
      double minX = 1e300, minY = 1e300, maxX = -1e300, maxY = -1e300;
      for (OdUInt32 v = 0; v < polyline->numVerts(); ++v) {
        OdGePoint2d point;
        polyline->getPointAt(v, point);
        minX = std::min(minX, point.x);
        minY = std::min(minY, point.y);
        maxX = std::max(maxX, point.x);
        maxY = std::max(maxY, point.y);
      }
      EXPECT_NEAR(minX, 0.00, 0.02);
      EXPECT_NEAR(minY, -0.01, 0.02);
      EXPECT_NEAR(maxX, 41.35, 0.02);
      EXPECT_NEAR(maxY, 29.23, 0.02);
    }
    EXPECT_EQ(polylines, 1);
  }
};

} // namespace

TEST_F(DwfImporter, CorpusPackageFillsTheModelLayout) {
  const OdUInt32 layouts = database->countLayouts();
  properties().setDwfPath(OdString(underlayPath().c_str(), 0));
  ASSERT_EQ(importer->import(), OdDwfImport::success);

  EXPECT_EQ(properties().background(), 16777215);
  // The sheet's "Layout Name" is "Model": no layout is made.
  EXPECT_EQ(database->countLayouts(), layouts);
  EXPECT_EQ(database->getINSUNITS(), 0);
  expectUnderlaySheet();

  OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database.get());
  EXPECT_EQ(info->getTitle(), OdString(u"Model"));
  EXPECT_EQ(info->getLastSavedBy(), OdString(u"AutoCAD 2015 - English 2015 (20.0s (LMS Tech))"));
  int sourceNames = 0;
  for (OdInt32 i = 0; i < info->customCount(); ++i) {
    OdString key;
    OdString value;
    info->getCustomAt(i, key, value);
    if (key == u"Source file name") {
      ++sourceNames;
      EXPECT_EQ(value, OdString(u"Underlay_R2013.dxf"));
    }
  }
  EXPECT_EQ(sourceNames, 1);

  EXPECT_EQ(host.meter.limit, 100);
  EXPECT_GE(host.meter.steps, 1);
  EXPECT_LE(host.meter.steps, 100);
  EXPECT_EQ(host.lent, host.returned);
}

TEST_F(DwfImporter, CorpusSheetIsTheSameWhateverTheModelAndGradientSwitches) {
  // The package holds neither a 3D model nor Gouraud shading.
  for (const bool models : {false, true}) {
    for (const bool gradients : {false, true}) {
      SCOPED_TRACE(std::to_string(models) + " " + std::to_string(gradients));
      SetUp();
      properties().setImportW3d(models);
      properties().setProcessGradients(gradients);
      ASSERT_EQ(importBytes(underlayBytes()), OdDwfImport::success);
      expectUnderlaySheet();
    }
  }
}

TEST_F(DwfImporter, BareW2dStreamGivesTheSameSheet) {
  ASSERT_FALSE(underlayW2d().empty());
  database->setTILEMODE(true);
  ASSERT_EQ(importBytes(underlayW2d()), OdDwfImport::success);
  expectUnderlaySheet();
  EXPECT_EQ(host.lent, host.returned);
}

namespace {

std::vector<std::uint8_t> packageOf(const std::string& sectionsXml,
                                    std::vector<PackageEntry> entries = {},
                                    const std::string& password = std::string()) {
  entries.insert(
      entries.begin(),
      PackageEntry{"manifest.xml", bytesOf(lumdex::dwf::test::manifestXml(sectionsXml))});
  return lumdex::dwf::test::writeDwfPackage(entries, password);
}

std::string sheetXml(const std::string& name, const std::string& title,
                     const std::string& layoutName, const std::string& toc = std::string()) {
  std::string xml =
      "<dwf:Section type=\"com.autodesk.dwf.ePlot\" name=\"" + name + "\" title=\"" + title + "\">";
  if (!layoutName.empty())
    xml += "<dwf:Properties><dwf:Property name=\"Layout Name\" value=\"" + layoutName +
           "\"/></dwf:Properties>";
  if (!toc.empty())
    xml += "<dwf:Toc>" + toc + "</dwf:Toc>";
  return xml + "</dwf:Section>";
}

} // namespace

TEST_F(DwfImporter, PasswordsAndCutPackages) {
  // The corpus package re-zipped with its entries encrypted.
  const std::vector<std::uint8_t> locked = lumdex::dwf::test::writeDwfPackage(
      lumdex::dwf::test::readPackageEntries(underlayBytes()), "secret");
  EXPECT_EQ(importBytes(locked), OdDwfImport::fail);
  properties().setPassword(u"wrong");
  EXPECT_EQ(importBytes(locked), OdDwfImport::fail);
  properties().setPassword(u"secret");
  EXPECT_EQ(importBytes(locked), OdDwfImport::success);
  EXPECT_FALSE(blockNamed(u"Viewport1").isNull());

  // Every 1 KB prefix fails cleanly: a result code or a caught exception.
  properties().setPassword(OdString());
  for (std::size_t size = 1024; size < underlayBytes().size(); size += 1024) {
    SetUp();
    const std::vector<std::uint8_t> cut(underlayBytes().begin(),
                                        underlayBytes().begin() + std::ptrdiff_t(size));
    try {
      const OdInt32 result = importBytes(cut);
      EXPECT_TRUE(result == 0 || result == 1 || result == 3) << size << ": " << result;
    } catch (const OdError&) {
    } catch (const DWFException&) {
    }
  }
}

namespace {

// The entry of a package by its local header.
lumdex::dwf::test::LocalEntry localEntry(const std::vector<std::uint8_t>& package,
                                         const std::string& name) {
  const lumdex::dwf::test::LocalEntry entry = lumdex::dwf::test::findLocalEntry(package, name);
  if (entry.header == 0)
    ADD_FAILURE() << "no entry " << name;
  return entry;
}

// The offset of an entry's data in a package: after its local header, name and extra field.
std::size_t entryDataOffset(const std::vector<std::uint8_t>& package, const std::string& name) {
  return localEntry(package, name).data;
}

} // namespace

TEST_F(DwfImporter, DamagedPackagesAnswerInsteadOfThrowing) {
  // The corpus package encrypted, its stream's password check byte damaged: the package opens,
  // the stream refuses the password.
  std::vector<PackageEntry> entries = lumdex::dwf::test::readPackageEntries(underlayBytes());
  const auto stream = std::find_if(entries.begin(), entries.end(), [](const PackageEntry& entry) {
    return entry.name.ends_with(".w2d");
  });
  ASSERT_NE(stream, entries.end());
  std::vector<std::uint8_t> refusing = lumdex::dwf::test::writeDwfPackage(entries, "secret");
  refusing[entryDataOffset(refusing, stream->name) + 11] ^= 0x5A;

  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
    const char16_t* password;
    OdInt32 result;
  };
  const Row rows[] = {
      {"a manifest that is no XML", packageOf("<dwf:Section"), u"", OdDwfImport::fail},
      {"a manifest of another root",
       lumdex::dwf::test::writeDwfPackage({{"manifest.xml", bytesOf("<Page/>")}}), u"",
       OdDwfImport::fail},
      {"a stream that refuses the password", refusing, u"secret", OdDwfImport::bad_password},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    properties().setPassword(row.password);
    OdInt32 result = -1;
    EXPECT_NO_THROW(result = importBytes(row.bytes));
    EXPECT_EQ(result, row.result);
    EXPECT_EQ(host.lent, host.returned);
  }
}

TEST_F(DwfImporter, ABadSheetCostsOnlyItsSheet) {
  const std::string toc = "<dwf:Resource role=\"2d streaming graphics\" "
                          "mime=\"application/x-w2d\" href=\"";
  // The second sheet's stream is stored, and one of its bytes changed after its CRC.
  std::vector<std::uint8_t> package =
      packageOf(sheetXml("Good", "Good", "Good", toc + "good.w2d\"/>") +
                    sheetXml("Bad", "Bad", "Bad", toc + "bad.w2d\"/>"),
                {{"good.w2d", underlayW2d()}, {"bad.w2d", underlayW2d(), true}});
  package[entryDataOffset(package, "bad.w2d") + 1000] ^= 0xFF;

  ASSERT_EQ(importBytes(package), OdDwfImport::success);
  EXPECT_FALSE(database->findLayoutNamed(u"Good").isNull());
  EXPECT_TRUE(database->findLayoutNamed(u"Bad").isNull());
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_NE(host.warnings[0].findSubstring(u"\"Bad\""), -1) << host.warnings[0].ansiChars();
  EXPECT_NE(host.warnings[0].findSubstring(u"bad.w2d"), -1) << host.warnings[0].ansiChars();
  EXPECT_EQ(host.lent, host.returned);
}

TEST_F(DwfImporter, EachPartIsInflatedOncePerImport) {
  // Two passes read the sheet's stream; the package inflates it once.
  std::uint64_t whole = 0;
  for (const PackageEntry& entry : lumdex::dwf::test::readPackageEntries(underlayBytes()))
    whole += entry.bytes.size();
  ASSERT_EQ(importBytes(underlayBytes()), OdDwfImport::success);
  EXPECT_GT(importer->inflatedBytes(), underlayW2d().size());
  EXPECT_LE(importer->inflatedBytes(), whole);
}

TEST_F(DwfImporter, ResultCodesOfInputs) {
  const std::string twoSheets = sheetXml("A", "First", "") + sheetXml("B", "Second", "");
  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
    OdInt32 layoutNumber;
    OdInt32 result;
    OdUInt32 newLayouts;
  };
  const Row rows[] = {
      {"unknown bytes", bytesOf("not a DWF file at all"), -1, 3, 0},
      {"old W2D stream", bytesOf("(W2D V05.00)(EndOfDWF)"), -1, 3, 0},
      {"single-stream DWF", bytesOf("(DWF V00.55)(EndOfDWF)"), -1, 0, 0},
      {"encrypted stream",
       packageOf(sheetXml("A", "First", "",
                          "<dwf:Resource role=\"2d streaming graphics\" "
                          "mime=\"application/x-w2d-s\" href=\"A\\1.w2d\"/>")),
       -1, 5, 1},
      {"every sheet", packageOf(twoSheets), -1, 0, 2},
      {"the second sheet", packageOf(twoSheets), 1, 0, 1},
      {"LayoutNumber equal to the sheets", packageOf(twoSheets), 2, 0, 0},
      {"LayoutNumber past the sheets", packageOf(twoSheets), 3, 1, 0},
      {"LayoutNumber below -1", packageOf(twoSheets), -2, 0, 0},
  };
  for (const Row& row : rows) {
    SetUp();
    properties().setLayoutNumber(row.layoutNumber);
    const OdUInt32 layouts = database->countLayouts();
    EXPECT_EQ(importBytes(row.bytes), row.result) << row.what;
    EXPECT_EQ(database->countLayouts() - layouts, row.newLayouts) << row.what;
  }

  SetUp();
  properties().setDatabase(nullptr);
  EXPECT_EQ(importBytes(packageOf(twoSheets)), OdDwfImport::no_database);
  // No stream, and a path that names no file: no usable input, and no exception.
  for (const char16_t* path : {u"", u"/nonexistent/folder/missing.dwf"}) {
    SetUp();
    properties().setDwfPath(path);
    OdInt32 result = -1;
    EXPECT_NO_THROW(result = importer->import());
    EXPECT_EQ(result, OdDwfImport::bad_input);
  }
}

TEST_F(DwfImporter, SheetsChooseTheirLayouts) {
  const std::vector<std::uint8_t> package =
      packageOf(sheetXml("A", "First", "Plan") + sheetXml("B", "Second", "Plan") +
                sheetXml("B", "Third", "Plan") + sheetXml("C", "Fourth", "") +
                sheetXml("D", "Fifth", "Model"));
  ASSERT_EQ(importBytes(package), OdDwfImport::success);
  const OdUInt32 layouts = database->countLayouts();
  // "Plan", then the second sheet's section name, then (its section name taken too) the first
  // free "Layout<n>" (the drawing has "Layout1" and "Layout2"), as for a sheet without a
  // "Layout Name"; "Model" is model space.
  for (const char16_t* name : {u"Plan", u"B", u"Layout3", u"Layout4"})
    EXPECT_FALSE(database->findLayoutNamed(name).isNull()) << OdString(name).ansiChars();
  EXPECT_TRUE(database->findLayoutNamed(u"D").isNull());
  EXPECT_EQ(database->getActiveLayoutId(), database->findLayoutNamed(u"Model"));

  // The same importer again avoids the names it used.
  ASSERT_EQ(importBytes(packageOf(sheetXml("E", "Again", "Plan"))), OdDwfImport::success);
  EXPECT_EQ(database->countLayouts(), layouts + 1);
  EXPECT_FALSE(database->findLayoutNamed(u"E").isNull());
}

TEST_F(DwfImporter, DwfxPagesImportThroughTheirMarkupAndExtension) {
  lumdex::dwf::test::W2dStreamWriter extension;
  extension.header().ascii("(Layer 5 'Walls')").endOfDwf();
  const std::vector<PackageEntry> entries = {
      {"[Content_Types].xml", bytesOf(R"(<Types xmlns="http://schemas.example.com/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
  <Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>
  <Default Extension="w2d" ContentType="application/x-w2d"/>
  <Override PartName="/FixedDocumentSequence.fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>
</Types>)")},
      {"_rels/.rels", bytesOf(R"(<Relationships>
  <Relationship Id="R1" Type="http://schemas.example.com/xps/2005/06/fixedrepresentation" Target="/FixedDocumentSequence.fdseq"/>
</Relationships>)")},
      {"FixedDocumentSequence.fdseq",
       bytesOf(
           R"(<FixedDocumentSequence><DocumentReference Source="Documents/1/FixedDocument.fdoc"/></FixedDocumentSequence>)")},
      {"Documents/1/FixedDocument.fdoc",
       bytesOf(R"(<FixedDocument><PageContent Source="Pages/1.fpage"/></FixedDocument>)")},
      {"Documents/1/Pages/1.fpage",
       bytesOf(R"(<FixedPage xmlns="http://schemas.example.com/xps" Width="816" Height="1056">
  <Path Data="M 0,0 L 100,0 100,50 0,50 Z" Stroke="#0000FF" StrokeThickness="1"/>
  <Glyphs OriginX="10" OriginY="80" FontRenderingEmSize="12" UnicodeString="Plan &#x4E2D;" Fill="#FF000000"/>
</FixedPage>)")},
      {"Documents/1/Pages/_rels/1.fpage.rels", bytesOf(R"(<Relationships>
  <Relationship Id="E" Type="http://schemas.example.com/dwfx/2007/relationships/graphics2dextensionresource" Target="../Resources/1.w2d"/>
</Relationships>)")},
      {"Documents/1/Resources/1.w2d", extension.data()},
  };
  const std::vector<std::uint8_t> package =
      lumdex::dwf::test::writeDwfPackage(entries, std::string(), "");
  const OdUInt32 layouts = database->countLayouts();
  ASSERT_EQ(importBytes(package), OdDwfImport::success);
  // The page is a sheet of its own layout; its markup's path and the extension's layer arrive.
  EXPECT_EQ(database->countLayouts(), layouts + 1);
  OdDbLayerTablePtr layers = OdDbLayerTable::cast(database->getLayerTableId().openObjectOrThrow());
  EXPECT_FALSE(layers->getAt(u"Walls").isNull());
  const OdDbObjectId layoutId = database->findLayoutNamed(u"Layout3");
  ASSERT_FALSE(layoutId.isNull());
  OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObjectOrThrow());
  // The path (a polyline or a hatch) on the extension's layer, and the glyphs as one MText.
  int outlines = 0;
  std::vector<OdString> texts;
  for (const OdDbObjectId& id : entitiesOf(layout->getBlockTableRecordId())) {
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrThrow());
    if (!OdDbPolyline::cast(entity).isNull() || !OdDbHatch::cast(entity).isNull()) {
      ++outlines;
      EXPECT_EQ(entity->layer(), OdString(u"Walls"));
    }
    if (OdDbMTextPtr mtext = OdDbMText::cast(entity); !mtext.isNull())
      texts.push_back(mtext->contents());
  }
  EXPECT_GE(outlines, 1);
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_NE(texts[0].findSubstring(u"Plan"), -1) << texts[0].ansiChars();
}

namespace {

// A DWFx package of the given pages ("Documents/1/Pages/<n>.fpage") and other entries, the
// pages listed in one fixed document.
std::vector<PackageEntry> dwfxEntries(const std::vector<PackageEntry>& pages,
                                      const std::vector<PackageEntry>& others = {}) {
  std::string document = "<FixedDocument>";
  for (const PackageEntry& page : pages)
    document += "<PageContent Source=\"/" + page.name + "\"/>";
  document += "</FixedDocument>";
  std::vector<PackageEntry> entries = {
      {"[Content_Types].xml", bytesOf(R"(<Types xmlns="http://schemas.example.com/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
  <Default Extension="fpage" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>
  <Default Extension="png" ContentType="image/png"/>
  <Override PartName="/FixedDocumentSequence.fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>
</Types>)")},
      {"_rels/.rels", bytesOf(R"(<Relationships>
  <Relationship Id="R1" Type="http://schemas.example.com/xps/2005/06/fixedrepresentation" Target="/FixedDocumentSequence.fdseq"/>
</Relationships>)")},
      {"FixedDocumentSequence.fdseq",
       bytesOf(
           R"(<FixedDocumentSequence><DocumentReference Source="Documents/1/FixedDocument.fdoc"/></FixedDocumentSequence>)")},
      {"Documents/1/FixedDocument.fdoc", bytesOf(document)},
  };
  entries.insert(entries.end(), pages.begin(), pages.end());
  entries.insert(entries.end(), others.begin(), others.end());
  return entries;
}

// The corpus package's thumbnail, a PNG.
std::vector<std::uint8_t> underlayPng() {
  for (const PackageEntry& entry : lumdex::dwf::test::readPackageEntries(underlayBytes()))
    if (entry.name.ends_with(".png"))
      return entry.bytes;
  ADD_FAILURE() << "the corpus package has no PNG";
  return {};
}

} // namespace

TEST_F(DwfImporter, AHugeCommentPageCostsOnlyItsHead) {
  const char* const kPage =
      R"(<FixedPage xmlns="http://schemas.example.com/xps" Width="816" Height="1056">
  <Path Data="M 0,0 L 100,0 100,50 0,50 Z" Stroke="#0000FF" StrokeThickness="1"/>
</FixedPage>)";
  // The second page: a 250 MiB comment inside the page.
  PackageEntry comment{"Documents/1/Pages/2.fpage", bytesOf(std::string(kPage))};
  comment.padding =
      PackageEntry::Padding{std::string(kPage).find("<Path"), std::uint64_t(250) << 20, ' '};
  comment.bytes.insert(comment.bytes.begin() + std::ptrdiff_t(comment.padding->offset),
                       {'<', '!', '-', '-'});
  comment.padding->offset += 4;
  const std::string close = "-->";
  comment.bytes.insert(comment.bytes.begin() + std::ptrdiff_t(comment.padding->offset),
                       close.begin(), close.end());
  const std::vector<std::uint8_t> package = lumdex::dwf::test::writeDwfPackage(
      dwfxEntries({{"Documents/1/Pages/1.fpage", bytesOf(kPage)}, comment}), std::string(), "");
  ASSERT_LT(package.size(), std::size_t(1) << 20);

  const OdUInt32 layouts = database->countLayouts();
  ASSERT_EQ(importBytes(package), OdDwfImport::success);
  // The first page is a sheet; the second costs its head (for its size) and a warning.
  EXPECT_EQ(database->countLayouts(), layouts + 1);
  EXPECT_LT(importer->inflatedBytes(), std::uint64_t(1) << 20);
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_NE(host.warnings[0].findSubstring(u"/Documents/1/Pages/2.fpage"), -1)
      << host.warnings[0].ansiChars();
}

TEST_F(DwfImporter, ADwfxPageWithADamagedExtensionIsReadWithoutIt) {
  lumdex::dwf::test::W2dStreamWriter extension;
  extension.header().ascii("(Layer 5 'Walls')").endOfDwf();
  std::vector<std::uint8_t> package = lumdex::dwf::test::writeDwfPackage(
      dwfxEntries({{"Documents/1/Pages/1.fpage", bytesOf(R"(<FixedPage Width="816" Height="1056">
  <Path Data="M 0,0 L 100,0 100,50 0,50 Z" Stroke="#0000FF" StrokeThickness="1"/>
</FixedPage>)")}},
                  {{"Documents/1/Pages/_rels/1.fpage.rels", bytesOf(R"(<Relationships>
  <Relationship Id="E" Type="http://schemas.example.com/dwfx/2007/relationships/graphics2dextensionresource" Target="../Resources/1.w2d"/>
</Relationships>)")},
                   {"Documents/1/Resources/1.w2d", extension.data(), true}}),
      std::string(), "");
  package[entryDataOffset(package, "Documents/1/Resources/1.w2d") + 2] ^= 0xFF;

  const OdUInt32 layouts = database->countLayouts();
  ASSERT_EQ(importBytes(package), OdDwfImport::success);
  ASSERT_EQ(database->countLayouts(), layouts + 1);
  // The page's path arrives; the extension's layer does not.
  const OdDbObjectId layoutId = database->findLayoutNamed(u"Layout3");
  ASSERT_FALSE(layoutId.isNull());
  EXPECT_FALSE(
      entitiesOf(OdDbLayout::cast(layoutId.openObjectOrThrow())->getBlockTableRecordId()).empty());
  OdDbLayerTablePtr layers = OdDbLayerTable::cast(database->getLayerTableId().openObjectOrThrow());
  EXPECT_TRUE(layers->getAt(u"Walls").isNull());
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_NE(host.warnings[0].findSubstring(u"W2D extension"), -1) << host.warnings[0].ansiChars();
}

TEST_F(DwfImporter, StreamsThatStopShortAreNamedWithHowFarTheyWereRead) {
  // The corpus package with its W2D entry changed and zipped again.
  const auto withW2d = [](const auto& change) {
    std::vector<PackageEntry> entries = lumdex::dwf::test::readPackageEntries(underlayBytes());
    for (PackageEntry& entry : entries)
      if (entry.name.ends_with(".w2d"))
        change(entry.bytes);
    return lumdex::dwf::test::writeDwfPackage(entries);
  };
  const std::vector<std::uint8_t> inserted =
      withW2d([](std::vector<std::uint8_t>& bytes) { bytes.insert(bytes.begin() + 2000, 0xFF); });
  // Cut inside the end mark "(EndOfDWF)".
  const std::vector<std::uint8_t> cut =
      withW2d([](std::vector<std::uint8_t>& bytes) { bytes.resize(bytes.size() - 4); });
  const std::vector<std::uint8_t> cutStream(underlayW2d().begin(), underlayW2d().end() - 4);
  // A DWFx page whose markup ends inside an element.
  const std::string page = R"(<FixedPage Width="816" Height="1056">
  <Path Data="M 0,0 L 100,0 100,50 0,50 Z" Stroke="#0000FF" StrokeThickness="1"/>
  <Path Data="M 0,0 L 50,50" Stroke="#0000FF")";
  const std::vector<std::uint8_t> damagedPage = lumdex::dwf::test::writeDwfPackage(
      dwfxEntries({{"Documents/1/Pages/1.fpage", bytesOf(page)}}), std::string(), "");

  struct Row {
    const char* what;
    const std::vector<std::uint8_t>& bytes;
    // The texts the one warning holds; none: no warning.
    std::vector<const char16_t*> texts;
  };
  const Row rows[] = {
      {"the corpus package", underlayBytes(), {}},
      {"a byte inserted at 2,000 of its W2D entry",
       inserted,
       {u"The sheet \"Underlay_R2013-Model\" is cut short after ", u" objects: \"",
        u".w2d\" is damaged there"}},
      {"its W2D entry cut before the end mark",
       cut,
       {u"The sheet \"Underlay_R2013-Model\" is cut short after ", u" objects: \"",
        u".w2d\" ends before its end mark"}},
      {"the bare W2D stream cut before the end mark",
       cutStream,
       {u"The sheet \"Model\" is cut short after ", u" objects: its stream ends before"}},
      {"a DWFx page of damaged markup",
       damagedPage,
       {u"The sheet \"", u"\" is cut short after 0 objects: \"Documents/1/Pages/1.fpage\" is "
                         u"damaged there"}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    host.warnings.clear();
    database->setTILEMODE(true);
    ASSERT_EQ(importBytes(row.bytes), OdDwfImport::success);
    if (row.texts.empty()) {
      EXPECT_TRUE(host.warnings.empty());
      continue;
    }
    ASSERT_EQ(host.warnings.size(), 1u);
    for (const char16_t* text : row.texts)
      EXPECT_NE(host.warnings[0].findSubstring(text), -1)
          << host.warnings[0].ansiChars() << " lacks " << OdString(text).ansiChars();
  }
}

namespace {

// A W2D stream of `lines` equal lines in one compressed run: a few hundred bytes once deflated.
std::vector<std::uint8_t> manyLines(int lines) {
  lumdex::dwf::test::W2dStreamWriter inner;
  for (int i = 0; i < lines; ++i)
    inner.line16({10, 10}, {100, 0});
  lumdex::dwf::test::W2dStreamWriter stream;
  stream.header().compressed(inner).endOfDwf();
  return stream.data();
}

// A W2D stream of `lines` equal lines, not compressed by the stream itself (the package's entry
// deflates them).
std::vector<std::uint8_t> plainLines(int lines) {
  lumdex::dwf::test::W2dStreamWriter stream;
  stream.header();
  for (int i = 0; i < lines; ++i)
    stream.line16({10, 10}, {100, 0});
  stream.endOfDwf();
  return stream.data();
}

// A W2D stream of `lines` lines between points of a fixed pseudo-random walk, which the package's
// entry cannot deflate to little.
std::vector<std::uint8_t> scatteredLines(int lines) {
  lumdex::dwf::test::W2dStreamWriter stream;
  stream.header();
  std::uint32_t state = 1;
  const auto next = [&state] {
    state = state * 1103515245u + 12345u;
    return std::int32_t((state >> 16) % 2000) - 1000;
  };
  for (int i = 0; i < lines; ++i) {
    const std::int32_t x = next(), y = next(), dx = next(), dy = next();
    stream.line16({x, y}, {dx, dy});
  }
  stream.endOfDwf();
  return stream.data();
}

} // namespace

TEST_F(DwfImporter, AnImportMakesNoMoreObjectsThanItsPackageMayHold) {
  constexpr int kLines = 3000;
  const std::string toc = "<dwf:Resource role=\"2d streaming graphics\" "
                          "mime=\"application/x-w2d\" href=\"";
  const std::vector<std::uint8_t> package = packageOf(
      sheetXml("A", "First", "First", toc + "a.w2d\"/>") +
          sheetXml("B", "Second", "Second", toc + "b.w2d\"/>") +
          sheetXml("C", "Third", "Third", toc + "c.w2d\"/>"),
      {{"a.w2d", plainLines(kLines)}, {"b.w2d", plainLines(kLines)}, {"c.w2d", plainLines(10)}});
  ASSERT_LT(package.size(), std::size_t(kLines) / 2);
  // Each line becomes a polyline.
  const auto linesOf = [&](const char16_t* layout) {
    const OdDbObjectId id = database->findLayoutNamed(layout);
    return id.isNull() ? 0
                       : classCounts(OdDbLayout::cast(id.openObjectOrThrow())
                                         ->getBlockTableRecordId())["AcDbPolyline"];
  };

  // Within the budget (at least 100,000 objects) every line arrives.
  ASSERT_EQ(importBytes(package), OdDwfImport::success);
  EXPECT_EQ(linesOf(u"First"), kLines);
  EXPECT_EQ(linesOf(u"Second"), kLines);
  EXPECT_EQ(linesOf(u"Third"), 10);
  EXPECT_TRUE(host.warnings.empty());

  // With a floor of 1,000 objects the budget is the floor and one object per byte of the
  // package, and each sheet may make the floor and one object per stored byte of its streams
  // more than the sheets before it: the first sheet stops at its own bound, the second where
  // the package's is spent, and the third is left out; each is named.
  SetUp();
  host.warnings.clear();
  importer->setObjectBudgetFloor(1000);
  ASSERT_EQ(importBytes(package), OdDwfImport::success);
  const std::uint64_t stored = localEntry(package, "a.w2d").stored;
  EXPECT_GT(linesOf(u"First"), 0);
  EXPECT_LE(std::uint64_t(linesOf(u"First")), 1000 + stored);
  EXPECT_GT(linesOf(u"Second"), 0);
  EXPECT_LE(importer->objectsCreated(), 1000 + package.size() + 1);
  EXPECT_EQ(linesOf(u"Third"), 0);
  ASSERT_EQ(host.warnings.size(), 3u);
  EXPECT_NE(host.warnings[0].findSubstring(u"\"First\" stops after "), -1)
      << host.warnings[0].ansiChars();
  EXPECT_NE(host.warnings[0].findSubstring(u"more objects than its streams of "), -1)
      << host.warnings[0].ansiChars();
  EXPECT_NE(host.warnings[1].findSubstring(u"\"Second\" stops after "), -1)
      << host.warnings[1].ansiChars();
  EXPECT_NE(host.warnings[1].findSubstring(u"more than a package of its size may"), -1)
      << host.warnings[1].ansiChars();
  EXPECT_NE(host.warnings[2].findSubstring(u"\"Third\" is left out"), -1)
      << host.warnings[2].ansiChars();
}

// A later sheet is bounded by its own streams: the floor and one object per stored byte of them
// more than the sheets before it, whatever those sheets' streams held and however much room the
// package leaves (a large entry no sheet draws).
TEST_F(DwfImporter, ALaterSheetIsBoundedByItsOwnStreams) {
  constexpr int kFloor = 1000;
  constexpr int kFirstLines = 500;
  constexpr int kSecondLines = 3000;
  std::vector<std::uint8_t> filler(64 * 1024);
  std::uint32_t state = 7;
  for (std::uint8_t& byte : filler) {
    state = state * 1103515245u + 12345u;
    byte = std::uint8_t(state >> 24);
  }
  const std::string toc = "<dwf:Resource role=\"2d streaming graphics\" "
                          "mime=\"application/x-w2d\" href=\"";
  const std::vector<std::uint8_t> package =
      packageOf(sheetXml("A", "First", "First", toc + "a.w2d\"/>") +
                    sheetXml("B", "Second", "Second", toc + "b.w2d\"/>"),
                {{"a.w2d", plainLines(kFirstLines)},
                 {"b.w2d", plainLines(kSecondLines)},
                 {"filler.bin", filler}});
  const std::uint64_t first = localEntry(package, "a.w2d").stored;
  const std::uint64_t second = localEntry(package, "b.w2d").stored;
  // The second sheet's own bound cuts it short; one that counted the first sheet's streams too
  // would not, nor would the package's budget.
  ASSERT_LT(kFirstLines + kFloor + second, std::uint64_t(kSecondLines));
  ASSERT_GE(first, 32u);
  ASSERT_GT(kFloor + package.size(), std::uint64_t(kFirstLines + kSecondLines));
  importer->setObjectBudgetFloor(kFloor);
  ASSERT_EQ(importBytes(package), OdDwfImport::success);
  const auto linesOf = [&](const char16_t* layout) {
    const OdDbObjectId id = database->findLayoutNamed(layout);
    return id.isNull() ? 0
                       : classCounts(OdDbLayout::cast(id.openObjectOrThrow())
                                         ->getBlockTableRecordId())["AcDbPolyline"];
  };
  EXPECT_EQ(linesOf(u"First"), kFirstLines);
  EXPECT_GT(linesOf(u"Second"), 0);
  EXPECT_LE(std::uint64_t(linesOf(u"Second")), kFloor + second + 1);
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_NE(host.warnings[0].findSubstring(u"\"Second\" stops after "), -1)
      << host.warnings[0].ansiChars();
}

// A sheet whose stream holds many lines in a few hundred stored bytes, beside 20,000 stored
// random bytes that make the package large: the sheet makes no more objects than the bytes the
// package stores for its stream (not what they inflate to), and says so. The lines are
// compressed by the stream itself, or only by the package's entry.
TEST_F(DwfImporter, ASheetMakesNoMoreObjectsThanItsStreamsMayHold) {
  constexpr int kLines = 30000;
  std::vector<std::uint8_t> random(20000);
  std::uint32_t state = 12345;
  for (std::uint8_t& byte : random) {
    state = state * 1103515245u + 12345u;
    byte = std::uint8_t(state >> 24);
  }
  struct Row {
    const char* what;
    std::vector<std::uint8_t> stream;
  };
  const Row rows[] = {{"compressed by the stream", manyLines(kLines)},
                      {"deflated by the package", plainLines(kLines)}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    SetUp();
    host.warnings.clear();
    const std::vector<std::uint8_t> package =
        packageOf(sheetXml("A", "First", "First",
                           "<dwf:Resource role=\"2d streaming graphics\" "
                           "mime=\"application/x-w2d\" href=\"a.w2d\"/>"),
                  {{"a.w2d", row.stream}, {"noise.bin", random, true}});
    const std::uint64_t stored = localEntry(package, "a.w2d").stored;
    ASSERT_LT(stored, std::uint64_t(kLines) / 20);
    ASSERT_GT(package.size(), std::size_t(stored) * 20);
    importer->setObjectBudgetFloor(0);
    ASSERT_EQ(importBytes(package), OdDwfImport::success);
    const OdDbObjectId id = database->findLayoutNamed(u"First");
    ASSERT_FALSE(id.isNull());
    const int made = classCounts(
        OdDbLayout::cast(id.openObjectOrThrow())->getBlockTableRecordId())["AcDbPolyline"];
    EXPECT_GT(made, 0);
    EXPECT_LE(std::uint64_t(made), stored);
    ASSERT_EQ(host.warnings.size(), 1u);
    OdString expected;
    expected.format(u"more objects than its streams of %llu bytes may",
                    static_cast<unsigned long long>(stored));
    EXPECT_NE(host.warnings[0].findSubstring(u"\"First\" stops after "), -1)
        << host.warnings[0].ansiChars();
    EXPECT_NE(host.warnings[0].findSubstring(expected.wideChars()), -1)
        << host.warnings[0].ansiChars();
  }
}

// A package cut short (an interrupted copy) imports what it holds: the corpus package cut at 5 to
// 95 % succeeds, names its missing directory, the entry it cuts and the sheet it cuts short (or
// leaves out, when its stream is not there at all) and draws the rectangle its stream starts
// with; a package of 3,000 lines draws more lines the more of it there is; a DWFx package cut
// inside its second page imports the first.
TEST_F(DwfImporter, ACutPackageImportsWhatItHolds) {
  const auto warned = [&](const char16_t* text) {
    return std::any_of(host.warnings.begin(), host.warnings.end(),
                       [&](const OdString& warning) { return warning.findSubstring(text) != -1; });
  };
  const auto all = [&] {
    std::string lines;
    for (const OdString& warning : host.warnings)
      lines += std::string(warning.ansiChars()) + "\n";
    return lines;
  };
  // The entities of every layout.
  const auto drawn = [&] {
    std::size_t count = 0;
    const OdDbDictionaryPtr layouts =
        OdDbDictionary::cast(database->getLayoutDictionaryId().openObjectOrThrow());
    for (OdDbDictionaryIteratorPtr it = layouts->newEntryIterator(); !it->atEnd(); it->advance())
      count +=
          entitiesOf(OdDbLayout::cast(it->entryId().openObjectOrThrow())->getBlockTableRecordId())
              .size();
    return count;
  };
  std::size_t before = 0;
  for (const int percent : {5, 25, 50, 75, 95}) {
    SCOPED_TRACE(percent);
    SetUp();
    host.warnings.clear();
    const std::vector<std::uint8_t> cut(
        underlayBytes().begin(),
        underlayBytes().begin() +
            std::ptrdiff_t(underlayBytes().size() * std::size_t(percent) / 100));
    ASSERT_EQ(importBytes(cut), OdDwfImport::success) << all();
    EXPECT_TRUE(warned(u"The package has no readable zip directory")) << all();
    const std::size_t made = drawn();
    if (percent == 5) {
      // The stream's entry lies after the cut.
      EXPECT_TRUE(warned(u"\"Underlay_R2013-Model\" is left out: The package has no entry "))
          << all();
      continue;
    }
    EXPECT_TRUE(warned(u".w2d is cut short")) << all();
    EXPECT_TRUE(warned(u"\"Underlay_R2013-Model\" is cut short after ")) << all();
    EXPECT_GE(made, 1u);
  }
  const std::vector<std::uint8_t> lines =
      packageOf(sheetXml("A", "Lines", "Lines",
                         "<dwf:Resource role=\"2d streaming graphics\" "
                         "mime=\"application/x-w2d\" href=\"a.w2d\"/>"),
                {{"a.w2d", scatteredLines(3000)}});
  for (const int percent : {50, 75, 95}) {
    SCOPED_TRACE(percent);
    SetUp();
    host.warnings.clear();
    ASSERT_EQ(
        importBytes({lines.begin(),
                     lines.begin() + std::ptrdiff_t(lines.size() * std::size_t(percent) / 100)}),
        OdDwfImport::success)
        << all();
    EXPECT_TRUE(warned(u"a.w2d is cut short")) << all();
    const std::size_t made = drawn();
    EXPECT_GT(made, before);
    EXPECT_LT(made, 3000u);
    before = made;
  }

  const char* const kPage = R"(<FixedPage Width="816" Height="1056">
  <Path Data="M 0,0 L 100,0 100,50 0,50 Z" Stroke="#0000FF" StrokeThickness="1"/>
</FixedPage>)";
  const std::vector<std::uint8_t> dwfx = lumdex::dwf::test::writeDwfPackage(
      dwfxEntries({{"Documents/1/Pages/1.fpage", bytesOf(kPage)},
                   {"Documents/1/Pages/2.fpage", bytesOf(kPage)}}),
      std::string(), "");
  // Cut 10 bytes into the second page's stored bytes.
  const std::size_t cut = localEntry(dwfx, "Documents/1/Pages/2.fpage").data + 10;
  SetUp();
  host.warnings.clear();
  ASSERT_EQ(importBytes({dwfx.begin(), dwfx.begin() + std::ptrdiff_t(cut)}), OdDwfImport::success)
      << all();
  EXPECT_TRUE(warned(u"The package has no readable zip directory")) << all();
  EXPECT_TRUE(warned(u"Documents/1/Pages/2.fpage is cut short")) << all();
  EXPECT_GT(drawn(), 0u);
}

TEST_F(DwfImporter, DwfxSheetsTakeTheirManifestNamesStrokeWeightsImagesAndAView) {
  // Strokes of 1/96 inch (0.26 mm) and of 3.78/96 inch (1.0 mm); images named by an absolute
  // and by a relative part name.
  const char* const kPage =
      R"(<FixedPage xmlns="http://schemas.example.com/xps" Width="816" Height="1056">
  <Path Data="M 100,100 L 300,100" Stroke="#0000FF" StrokeThickness="1"/>
  <Path Data="M 100,200 L 300,300" Stroke="#0000FF" StrokeThickness="3.78"/>
  <Path Data="M 150,150 L 200,150 200,200 150,200 Z">
    <Path.Fill><ImageBrush ImageSource="/Documents/1/Resources/a.png" Viewport="150,150,50,50"/></Path.Fill>
  </Path>
  <Path Data="M 220,150 L 270,150 270,200 220,200 Z">
    <Path.Fill><ImageBrush ImageSource="../Resources/b.png" Viewport="220,150,50,50"/></Path.Fill>
  </Path>
</FixedPage>)";
  const std::vector<PackageEntry> others = {
      {"Documents/1/Pages/_rels/1.fpage.rels", bytesOf(R"(<Relationships>
  <Relationship Id="A" Type="http://schemas.example.com/xps/required-resource" Target="../Resources/a.png"/>
  <Relationship Id="B" Type="http://schemas.example.com/xps/required-resource" Target="/Documents/1/Resources/b.png"/>
</Relationships>)")},
      {"Documents/1/Resources/a.png", underlayPng()},
      {"Documents/1/Resources/b.png", underlayPng()},
      {"dwf/documents/1/manifest.xml",
       bytesOf(lumdex::dwf::test::manifestXml(
           "<dwf:Section type=\"com.autodesk.dwf.ePlot\" name=\"S1\" title=\"Ground Floor\">"
           "<dwf:Toc><dwf:GraphicResource role=\"2d streaming graphics\" "
           "mime=\"application/vnd.ms-package.xps-fixedpage+xml\" "
           "href=\"/Documents/1/Pages/1.fpage\"/></dwf:Toc></dwf:Section>"))},
  };
  const std::vector<std::uint8_t> package = lumdex::dwf::test::writeDwfPackage(
      dwfxEntries({{"Documents/1/Pages/1.fpage", bytesOf(kPage)}}, others), std::string(), "");
  ASSERT_EQ(importBytes(package), OdDwfImport::success);

  const OdDbObjectId layoutId = database->findLayoutNamed(u"Ground Floor");
  ASSERT_FALSE(layoutId.isNull());
  OdDbLayoutPtr layout = OdDbLayout::cast(layoutId.openObjectOrThrow());
  std::vector<OdDb::LineWeight> weights;
  OdGeExtents3d drawn;
  int images = 0;
  for (const OdDbObjectId& id : entitiesOf(layout->getBlockTableRecordId())) {
    OdDbEntityPtr entity = OdDbEntity::cast(id.openObjectOrThrow());
    if (!OdDbPolyline::cast(entity).isNull() || !OdDbLine::cast(entity).isNull()) {
      weights.push_back(entity->lineWeight());
      OdGeExtents3d extents;
      if (entity->getGeomExtents(extents) == eOk)
        drawn.addExt(extents);
    }
    if (!OdDbRasterImage::cast(entity).isNull())
      ++images;
  }
  std::sort(weights.begin(), weights.end());
  EXPECT_EQ(weights, (std::vector<OdDb::LineWeight>{OdDb::kLnWt025, OdDb::kLnWt100}));
  EXPECT_EQ(images, 2);

  // No view in the page: the sheet is viewed centred on what it holds.
  const OdDbObjectIdArray viewports = layout->getViewportArray();
  ASSERT_FALSE(viewports.isEmpty());
  OdDbViewportPtr viewport = OdDbViewport::cast(viewports[0].openObjectOrThrow());
  ASSERT_FALSE(viewport.isNull());
  ASSERT_TRUE(drawn.isValidExtents());
  const OdGePoint3d centre = drawn.minPoint() + (drawn.maxPoint() - drawn.minPoint()) / 2.0;
  EXPECT_NEAR(viewport->viewCenter().x, centre.x, 1.0);
  EXPECT_NEAR(viewport->viewCenter().y, centre.y, 1.0);
}
