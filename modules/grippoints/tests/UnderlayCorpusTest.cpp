// The PDF underlays of a drawing written by another program: they load as underlay references of
// a definition that, without the PDF module, stays unloaded; they draw their placeholder, write
// their groups back unchanged, and snap to nothing.

#include "modules/grippoints/OdGripPointsModule.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/entities/underlays/OdDbUnderlayReference.h"
#include "database/services/ExHostAppServices.h"
#include "display/devices/tools/ExDrawingRenderer.h"
#include "geometry/values/OdGeExtents2d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/MemoryStream.h"

#include "database/entities/testsupport/OdTestGiRecorder.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// Reads a drawing with three PDF underlays and checks what they keep through loading, drawing,
// snapping and saving while their definition cannot be loaded. The host, which hands out the
// default progress meter, reads the files, while the render engine and the grip points module are
// started once for the suite. One helper gathers the underlay references from model space in
// order, and another cuts DXF text into groups so that input and output can be compared. The tests
// go from the loaded objects over file round trips to rendered pixels.
struct QuietHost : ExHostAppServices {
  OdDbHostAppProgressMeter* newProgressMeter() override { return odrxDefaultProgressMeter(); }
};

using Groups = std::vector<std::pair<int, std::string>>;

// Line feeds need no handling because getline has removed them, but a carriage return can remain.
// For a text of blanks alone first is npos, and substr would throw, so that case returns an empty
// string.
std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \r\t");
  const auto last = text.find_last_not_of(" \r\t");
  return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// The groups of every subclass `marker` in a DXF text, in order, handles left out.
std::vector<Groups> subclassGroups(const std::string& dxf, const std::string& marker) {
  std::istringstream in(dxf);
  std::string code;
  std::string value;
  std::vector<Groups> found;
  bool inside = false;
  // DXF text is pairs of lines, a code and its value, so both are read in one step. Code 100 with
  // the marker opens a list; another 100, a 0 (next object) or a 1001 (extended data) closes it.
  // From 100/marker, 10/1.5, 340/2F, 0/ENDSEC comes one list holding only (10, "1.5").
  while (std::getline(in, code) && std::getline(in, value)) {
    // stoi throws on a line that does not start with a number, so a text whose pairs are out of
    // step stops the test instead of giving odd groups.
    const int number = std::stoi(trim(code));
    const std::string text = trim(value);
    if (number == 100 || number == 0 || number == 1001) {
      inside = number == 100 && text == marker;
      if (inside)
        found.emplace_back();
      continue;
    }
    // Code 340 carries a handle, which a written file may number differently. found.back() exists
    // here because inside becomes true only together with a new list.
    if (inside && number != 340)
      found.back().emplace_back(number, text);
  }
  return found;
}

class UnderlayCorpus : public ::testing::Test {
protected:
  // The engine starts before the module, and TearDownTestSuite goes the other way. Both are shared
  // by the tests of the suite, so a test must not stop or replace them.
  static void SetUpTestSuite() {
    s_engine = new ExRenderEngineScope();
    s_module = OdGripPointsModule::createModule(OdGripPointsModule::kModuleName);
    s_module->initApp();
  }
  static void TearDownTestSuite() {
    s_module->uninitApp();
    s_module->deleteModule();
    s_module = nullptr;
    delete s_engine;
    s_engine = nullptr;
  }

  static OdString corpus(const char* file) {
    return OdString((std::string(LUMDEX_CORPUS_DIR) + "/" + file).c_str(), 0);
  }

  // Keeps the order of model space, which the tests rely on to match references before and after a
  // save. Entities of other classes cast to null and are passed over.
  std::vector<OdDbUnderlayReferencePtr> references(const OdDbDatabasePtr& database) {
    std::vector<OdDbUnderlayReferencePtr> found;
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrThrow());
    for (OdDbObjectIteratorPtr it = space->newIterator(); !it->done(); it->step())
      if (const OdDbUnderlayReferencePtr reference = OdDbUnderlayReference::cast(it->entity());
          !reference.isNull())
        found.push_back(reference);
    return found;
  }

  static inline ExRenderEngineScope* s_engine = nullptr;
  static inline OdRxModule* s_module = nullptr;
  // Not static, so each test gets its own host; the databases read through it are locals of the
  // test and go out of scope before it is destroyed.
  OdStaticRxObject<QuietHost> host;
};

TEST_F(UnderlayCorpus, UnderlayReferencesOfTheCorpusLoadDrawAndStayUnloaded) {
  // The DWG and the DXF form have to meet the same expectations; SCOPED_TRACE names the file in a
  // failure.
  for (const char* file : {"libredwg/2004/Underlay.dwg", "libredwg/2004/Underlay.dxf"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = host.readDrawing(corpus(file));
    const std::vector<OdDbUnderlayReferencePtr> found = references(database);
    ASSERT_EQ(found.size(), 3u);
    for (const OdDbUnderlayReferencePtr& reference : found) {
      EXPECT_FALSE(OdDbPdfReference::cast(reference).isNull());
      const OdDbUnderlayDefinitionPtr definition =
          OdDbUnderlayDefinition::cast(reference->definitionId().openObjectOrThrow());
      ASSERT_FALSE(OdDbPdfDefinition::cast(definition).isNull());
      EXPECT_EQ(definition->sourceFileName(), OdString(u"../../../dxf.pdf"));
      // The attempt reports its failure as a return code and leaves the definition unloaded.
      EXPECT_EQ(definition->load(OdString()), eProtocolExtensionObjectIsBad);
      EXPECT_FALSE(definition->isLoaded());

      // The placeholder: three lines of text in the underlay's coordinates.
      OdTestGiRecorder recorder(database.get());
      recorder.draw(reference.get());
      ASSERT_EQ(recorder.texts().size(), 3u);
      EXPECT_EQ(recorder.texts()[0].text, OdString(u"File: ../../../dxf.pdf"));
      EXPECT_EQ(recorder.texts()[2].text, OdString(u"Missing or invalid reference"));

      // End-point snaps: the PDF module is missing.
      OdGePoint3dArray snaps;
      EXPECT_EQ(reference->getOsnapPoints(OdDb::kOsnapEnd, 0, OdGePoint3d(), OdGePoint3d(),
                                          OdGeMatrix3d::kIdentity, snaps, OdGeMatrix3d::kIdentity),
                eTxApplicationError);
      EXPECT_TRUE(snaps.isEmpty());
    }
    const OdDbDictionaryPtr named =
        OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrThrow());
    EXPECT_FALSE(named->getEntryId(u"ACAD_PDFDEFINITIONS").isNull());
  }
}

TEST_F(UnderlayCorpus, UnderlayGroupsWriteBackUnchanged) {
  const OdString path = corpus("libredwg/2004/Underlay.dxf");
  // Binary mode keeps the text as stored; trim drops the carriage returns later, so line ends do
  // not count as differences.
  std::ifstream in(std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2004/Underlay.dxf",
                   std::ios::binary);
  const std::string input((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const OdDbDatabasePtr database = host.readDrawing(path);
  // The round-trip records of the inverted clips are taken in on load: the two inverted
  // clipped references get back their defining outlines (a rectangle and four points); the
  // first, inverted with clipping off, has no record.
  std::vector<OdUInt32> invertedOutlines;
  for (const OdDbUnderlayReferencePtr& reference : references(database)) {
    if (reference->isClipInverted())
      invertedOutlines.push_back(reference->clipBoundary().length());
    const OdDbObjectId dictionaryId = reference->extensionDictionary();
    if (dictionaryId.isNull())
      continue;
    // A dictionary that cannot be opened is passed over, like a reference without one; where there
    // is one, the round-trip record must be gone after loading.
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(dictionaryId.openObjectOrNull().get());
    if (!dictionary.isNull())
      EXPECT_TRUE(dictionary->getEntryId(u"ACAD_XREC_ROUNDTRIP").isNull());
  }
  EXPECT_EQ(invertedOutlines, (std::vector<OdUInt32>{6u, 2u, 4u}));

  const OdSmartPtr<OdMemoryStream> stream = OdMemoryStream::createWithPageSize(65536);
  // AC1018 is the 2004 format, the version named by the input's folder.
  database->writeDrawing(stream.get(), OdDb::kDxf, OdDb::kAC1018);
  // Writing leaves the position at the end, so the stream is rewound before its bytes are copied
  // into a string already sized to hold them.
  stream->rewind();
  std::string output(std::size_t(stream->length()), '\0');
  stream->getBytes(output.data(), OdUInt32(output.size()));

  for (const char* marker : {"AcDbUnderlayReference", "AcDbUnderlayDefinition"}) {
    SCOPED_TRACE(marker);
    const std::vector<Groups> before = subclassGroups(input, marker);
    const std::vector<Groups> after = subclassGroups(output, marker);
    // Fixed counts keep two empty results from passing as equal: three references and one
    // definition are expected.
    ASSERT_EQ(before.size(), std::string(marker) == "AcDbUnderlayReference" ? 3u : 1u);
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
      ASSERT_EQ(after[i].size(), before[i].size()) << i;
      for (std::size_t k = 0; k < before[i].size(); ++k) {
        EXPECT_EQ(after[i][k].first, before[i][k].first) << i << " " << k;
        // Codes 10 to 59 carry floating-point numbers, whose text may differ while the value is
        // the same: 1.0 and 1.00 pass. Other groups have to match as text.
        if (after[i][k].first >= 10 && after[i][k].first < 60)
          EXPECT_NEAR(std::stod(after[i][k].second), std::stod(before[i][k].second), 1e-9)
              << i << " " << k;
        else
          EXPECT_EQ(after[i][k].second, before[i][k].second) << i << " " << k;
      }
    }
  }
}

TEST_F(UnderlayCorpus, UnderlaysSurviveOlderSavesAndReadBackFromDwg) {
  const OdDbDatabasePtr database = host.readDrawing(corpus("libredwg/2004/Underlay.dwg"));
  // Flags and outline length stand for the clip state of a reference; comparing the vectors also
  // checks count and order.
  std::vector<std::pair<OdUInt8, OdUInt32>> kept;
  for (const OdDbUnderlayReferencePtr& reference : references(database))
    kept.emplace_back(reference->flags(), reference->clipBoundary().length());
  ASSERT_EQ(kept.size(), 3u);
  // R12 has no form for them: left out of that file, still in the drawing afterwards.
  const OdSmartPtr<OdMemoryStream> r12 = OdMemoryStream::createWithPageSize(65536);
  database->writeDrawing(r12.get(), OdDb::kDwg, OdDb::kAC1009);
  r12->rewind();
  EXPECT_TRUE(references(host.readDrawingStream(r12.get())).empty());
  EXPECT_EQ(references(database).size(), 3u);
  // AC1021 keeps the inverted clips as round-trip records; the drawing is unchanged after.
  const OdSmartPtr<OdMemoryStream> r2007 = OdMemoryStream::createWithPageSize(65536);
  database->writeDrawing(r2007.get(), OdDb::kDwg, OdDb::kAC1021);
  std::vector<std::pair<OdUInt8, OdUInt32>> after;
  for (const OdDbUnderlayReferencePtr& reference : references(database))
    after.emplace_back(reference->flags(), reference->clipBoundary().length());
  EXPECT_EQ(after, kept);
  r2007->rewind();
  std::vector<std::pair<OdUInt8, OdUInt32>> reread;
  for (const OdDbUnderlayReferencePtr& reference : references(host.readDrawingStream(r2007.get())))
    reread.emplace_back(reference->flags(), reference->clipBoundary().length());
  EXPECT_EQ(reread, kept);
  // AC1024 writes them as they are.
  const OdSmartPtr<OdMemoryStream> r2010 = OdMemoryStream::createWithPageSize(65536);
  database->writeDrawing(r2010.get(), OdDb::kDwg, OdDb::kAC1024);
  r2010->rewind();
  // The list is used again for the second file; without clearing it would hold six entries and
  // never equal the three in kept.
  reread.clear();
  for (const OdDbUnderlayReferencePtr& reference : references(host.readDrawingStream(r2010.get())))
    reread.emplace_back(reference->flags(), reference->clipBoundary().length());
  EXPECT_EQ(reread, kept);
}

TEST_F(UnderlayCorpus, UnderlayPlaceholdersLightPixelsWhereTheirReferencesPlaceThem) {
  ExDrawingRenderer renderer(corpus("libredwg/2004/Underlay.dxf"), 800, 600);
  const ExRenderedImage image = renderer.render();
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  // The device boxes of the placeholders: without an item a reference has no frame of its own,
  // and its three lines (height 0.2, at most 28 characters, descenders) lie within (0, -0.1)-(6, 1)
  // of the underlay's coordinates, placed by the reference.
  std::vector<OdGeExtents2d> frames;
  const OdDbDatabasePtr database(renderer.database());
  for (const OdDbUnderlayReferencePtr& reference : references(database)) {
    OdGeExtents2d box;
    // The reference's placement is applied first, then the step to the device. All four corners
    // are transformed because two opposite ones would not bound a rotated rectangle; the box
    // itself stays upright, so it may be larger than the text.
    const OdGeMatrix3d placement = toDevice * reference->transform();
    for (const OdGePoint2d& point :
         {OdGePoint2d(0, -0.1), OdGePoint2d(6, -0.1), OdGePoint2d(6, 1), OdGePoint2d(0, 1)}) {
      const OdGePoint3d device = placement * OdGePoint3d(point.x, point.y, 0.0);
      box.addPoint(OdGePoint2d(device.x, device.y));
    }
    frames.push_back(box);
  }
  ASSERT_EQ(frames.size(), 3u);
  // A pixel where boxes overlap counts for each of them, while litOutside takes only pixels that
  // lie in none.
  std::vector<int> litInside(frames.size(), 0);
  int litOutside = 0;
  // Slack in pixels on each side of a box, which allows for stroke width and rounding at its edge.
  const double tolerance = 2.0;
  for (OdUInt32 y = 0; y < image.height; ++y)
    for (OdUInt32 x = 0; x < image.width; ++x) {
      if (image.pixel(x, y) == 0)
        continue;
      // Device rows run downwards, as the picture's.
      const OdGePoint2d at(double(x) + 0.5, double(y) + 0.5);
      bool inside = false;
      for (std::size_t i = 0; i < frames.size(); ++i) {
        const OdGeExtents2d& box = frames[i];
        const bool here =
            at.x >= box.minPoint().x - tolerance && at.x <= box.maxPoint().x + tolerance &&
            at.y >= box.minPoint().y - tolerance && at.y <= box.maxPoint().y + tolerance;
        litInside[i] += here;
        inside |= here;
      }
      litOutside += !inside;
    }
  // Both checks are needed: lit pixels in each box show that no placeholder is missing, and none
  // outside shows that nothing was drawn in a wrong place.
  for (std::size_t i = 0; i < frames.size(); ++i)
    EXPECT_GT(litInside[i], 0) << "placeholder " << i;
  EXPECT_EQ(litOutside, 0);
}

} // namespace
