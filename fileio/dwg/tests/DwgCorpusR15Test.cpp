// The readers on real drawings of other programs: every R13 to 2000 file of the corpus opens,
// its objects read without warnings where their classes have readers, the dumps' entities have
// the dumps' values, and the files of other releases are refused with an error.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dbimpl/OdDbHandleTree.h"
#include "database/core/dictionary/OdDbDictionaryWithDefault.h"
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/objects/OdDbStub.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/symboltables/OdDbBlockTableRecordImpl.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbText.h"
#include "fileio/dwg/OdDwgFileLoader.h"
#include "fileio/dwg/tests/DwgCheckTable.h"
#include "fileio/dwg/tests/DwgTestSupport.h"
#include "fileio/dwg/tools/OdDwgInfo.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>

namespace {

using namespace dwg_test;

// The R13 to 2000 drawings of the corpus (dwg-check.tsv).
const char* const kR15Files[] = {
    "libredwg/example_r13.dwg",
    "libredwg/example_r14.dwg",
    "libredwg/r14/Leader.dwg",
    "libredwg/r14/Constraints.dwg",
    "libredwg/example_2000.dwg",
    "libredwg/sample_2000.dwg",
    "acadsharp/sample_AC1014.dwg",
    "acadsharp/sample_AC1015.dwg",
    "libredwg/2000/Arc.dwg",
    "libredwg/2000/Constraints.dwg",
    "libredwg/2000/ConstructionLine.dwg",
    "libredwg/2000/Donut.dwg",
    "libredwg/2000/Ellipse.dwg",
    "libredwg/2000/Helix.dwg",
    "libredwg/2000/Leader.dwg",
    "libredwg/2000/Line.dwg",
    "libredwg/2000/Multiline.dwg",
    "libredwg/2000/Point.dwg",
    "libredwg/2000/PolyLine2D.dwg",
    "libredwg/2000/PolyLine3D.dwg",
    "libredwg/2000/Polygon.dwg",
    "libredwg/2000/Polyline.dwg",
    "libredwg/2000/RAY.dwg",
    "libredwg/2000/Spline.dwg",
    "libredwg/2000/TS1.dwg",
    "libredwg/2000/Text.dwg",
    "libredwg/2000/circle.dwg",
    "libredwg/2000/entities-2d.dwg",
    "libredwg/2000/entities-3d.dwg",
};

// The class an object's data stands for: a proxy's original class, else its own.
std::string dataClassName(const OdDbObject* object) {
  // The original class is null for an object that is no proxy, and then its runtime class counts.
  // A proxy thus appears under the class its data was written for, which lets counts match a
  // checker that knows nothing of proxies.
  OdRxClass* original = OdDbObjectImpl::getImpl(object)->proxyOriginalClass();
  return (original ? original : object->getRxClass())->name().ansiChars();
}

// Takes the ids from the stubs of the database's handle map without opening an object, so it can
// be used on a partly loaded drawing without causing reads. A database without a map gives an
// empty list.
std::vector<OdDbObjectId> allIds(OdDbDatabase* database) {
  std::vector<OdDbObjectId> ids;
  if (const OdDbHandleTree* map = OdDbDatabaseImpl::getImpl(database)->objectMap()) {
    for (OdDbHandleTreeIterator it(*map); !it.done(); it.next())
      ids.emplace_back(it.stub());
  }
  return ids;
}

// Entities per class over every block record, and the number of block records.
std::map<std::string, int> entitiesPerClass(OdDbDatabase* database, int& blockRecords) {
  std::map<std::string, int> counts;
  // An output parameter: set to zero here, so a value left by the caller does not add to the
  // count.
  blockRecords = 0;
  const OdDbSymbolTablePtr blocks =
      OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
  for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
    if (block.isNull())
      continue;
    ++blockRecords;
    // The begin and end of a block are counted apart from the entities its iterator yields,
    // because the checker's list holds them as entities too.
    for (const OdDbObjectPtr& marker : {block->openBlockBegin(), block->openBlockEnd()}) {
      if (!marker.isNull())
        ++counts[dataClassName(marker.get())];
    }
    for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
         entities->step()) {
      const OdDbObjectPtr entity = entities->objectId().openObjectOrNull();
      if (!entity.isNull())
        ++counts[dataClassName(entity.get())];
    }
  }
  return counts;
}

// The number of objects in the file's object map: a partial load reads the map and no object.
OdUInt32 objectMapCountOf(OdDbHostAppServices& host, const char* file) {
  // The last argument asks for the partial load. The loader then stays attached to the database as
  // its filer controller, where its count can be read; finishing a load releases the controller.
  const OdDbDatabasePtr database = host.readDrawingStream(corpusStream(file), false, true);
  const OdDwgFileLoaderPtr loader =
      OdDwgFileLoader::cast(OdDbDatabaseImpl::getImpl(database)->m_pFilerController.get());
  // Zero stands for a controller that is missing or of another kind, and so fails the comparison
  // with the checker's count.
  return loader.isNull() ? 0 : loader->objectMapCount();
}

TEST(DwgCorpusR15, EveryFileOpensAndEveryIdOpensOrIsNull) {
  CorpusScope scope;
  // The objects as written: older 2D polylines stay what they are.
  scope.host().setPLINETYPE(0);
  // Maps a class name to the files where it was read badly. Collected over the whole corpus and
  // reported at the end, a broken reader gives one failure with its list of files instead of one
  // for each object.
  std::map<std::string, std::set<std::string>> offenders;
  for (const char* file : kR15Files) {
    SCOPED_TRACE(file);
    // The warnings examined at the end of this loop body have to be those of the current file, as
    // their ids belong to its database.
    scope.host().m_warnings.clear();
    OdDbDatabasePtr database;
    ASSERT_EQ(errorCodeOf([&] { database = scope.host().readDrawingStream(corpusStream(file)); }),
              eOk);
    // Objects per class over the map, proxies under the class they stand for.
    std::map<std::string, int> perClass;
    // Goes through the handle map and not through owners, so objects that no block or dictionary
    // leads to are opened as well.
    for (const OdDbObjectId& id : allIds(database.get())) {
      OdDbObjectPtr object;
      // Two outcomes are accepted: an object, or a null pointer with the result eOk. The last
      // argument lets erased objects open too.
      EXPECT_EQ(errorCodeOf([&] { id.openObjectWithResult(object, OdDb::kForRead, true); }), eOk);
      if (object.isNull())
        continue;
      const std::string name = dataClassName(object.get());
      ++perClass[name];
      // A proxy is expected for a class without a reader. For a class listed in kReadingClasses it
      // means that the reader was not used or gave up, so it is recorded apart from the improper
      // reads below.
      if (OdDbObjectImpl::getImpl(object)->isProxy() && kReadingClasses.count(name))
        offenders[name + " (proxy)"].insert(file);
    }
    const DwgCheckRow& checked = dwgCheckRow(file);
    // Makes sure the row found is this file's before its numbers are trusted as the expected ones.
    ASSERT_EQ(checked.file, file);
    // Opens the file a second time, as a partial load, to compare the size of the map itself. The
    // counts by class above cover just the objects that opened.
    EXPECT_EQ(objectMapCountOf(scope.host(), file), checked.objects);
    // Runs over the checker's classes, so a class found in the drawing but absent from its list
    // does not fail. A listed class with no object counts as 0 rather than throwing from at().
    for (const auto& [name, count] : checked.entities) {
      SCOPED_TRACE(name);
      EXPECT_EQ(perClass.count(name) ? perClass.at(name) : 0, count);
    }
    for (const auto& [code, id] : scope.host().m_warnings) {
      if (code != eObjectImproperlyRead)
        continue;
      // The warning gives an id only, so the object is opened again to learn its class, even if it
      // is erased.
      const OdDbObjectPtr object = id.openObjectOrNull(OdDb::kForRead, true);
      OdRxClass* objectClass = object.isNull() ? nullptr : object->getRxClass();
      if (OdRxClass* original =
              object.isNull() ? nullptr : OdDbObjectImpl::getImpl(object)->proxyOriginalClass())
        objectClass = original;
      // An object that cannot be opened is filed under "?", so its warning still leads to a
      // failure.
      const std::string name = objectClass ? objectClass->name().ansiChars() : "?";
      offenders[name].insert(file);
    }
  }
  // A failure names the class whose reader is at fault, and the files.
  for (const auto& [name, files] : offenders) {
    std::string list;
    for (const std::string& file : files)
      list += " " + file;
    ADD_FAILURE() << name << " read improperly in" << list;
  }
}

TEST(DwgCorpusR15, EntityCountsPerBlockMatchTheIndependentReader) {
  CorpusScope scope;
  struct Case {
    const char* file;
    int blockRecords;
  };
  const Case cases[] = {{"libredwg/example_2000.dwg", 16},    {"libredwg/example_r14.dwg", 16},
                        {"acadsharp/sample_AC1014.dwg", 27},  {"acadsharp/sample_AC1015.dwg", 27},
                        {"libredwg/2000/entities-2d.dwg", 6}, {"libredwg/2000/TS1.dwg", 11}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(c.file));
    int blockRecords = 0;
    const std::map<std::string, int> counts = entitiesPerClass(database.get(), blockRecords);
    EXPECT_EQ(blockRecords, c.blockRecords);
    // Every class of the checker's list that block records own (vertices belong to their
    // polylines, not to a block).
    for (const auto& [name, count] : dwgCheckRow(c.file).entities) {
      // Matches the word anywhere in the name, so AcDb2dVertex and AcDb3dPolylineVertex are both
      // passed over. Left in, they would be compared with counts that do not include them.
      if (name.find("Vertex") != std::string::npos)
        continue;
      SCOPED_TRACE(name);
      EXPECT_EQ(counts.count(name) ? counts.at(name) : 0, count);
    }
  }
}

// Steps the given iterator to its end and keeps the order of the vertices. Anything that is not a
// 3D polyline vertex is left out, so the result can be shorter than the sequence; the caller
// checks its size before indexing.
std::vector<OdGePoint3d> vertexPositions(OdDbObjectIteratorPtr vertices) {
  std::vector<OdGePoint3d> points;
  for (; !vertices->done(); vertices->step()) {
    const OdDbObjectPtr vertex = vertices->objectId().openObjectOrNull();
    if (const OdDb3dPolylineVertexPtr v3d = OdDb3dPolylineVertex::cast(vertex))
      points.push_back(v3d->position());
  }
  return points;
}

// Every entity of the 2000 dumps: the entity under its handle has the dump's class; one that
// reads has the dump's values (dumps print 6 significant digits).
TEST(DwgCorpusR15, DumpedEntitiesHaveTheDumpsValues) {
  CorpusScope scope;
  // Absolute near zero and relative for large values, with the dump's value as the second
  // argument: 1e-4 is allowed around 0, and about 5.9e-3 around 57.7467. A fixed tolerance would
  // be too tight for large coordinates printed with few digits.
  const auto near = [](double a, double b) {
    return std::fabs(a - b) <= 1e-4 * (1 + std::fabs(b));
  };
  const auto nearPoint = [&](const OdGePoint3d& a, const OdGePoint3d& b) {
    return near(a.x, b.x) && near(a.y, b.y) && near(a.z, b.z);
  };
  // Classes whose values were compared at least once. The dumps decide which branches below run,
  // so the list at the end proves that no branch was left out unnoticed.
  std::set<std::string> checked;
  const std::string folder = std::string(LUMDEX_CORPUS_DIR) + "/libredwg/2000";
  std::vector<std::filesystem::path> dumps;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    if (entry.path().extension() == ".txt")
      dumps.push_back(entry.path());
  }
  // A directory is listed in no defined order; sorting makes runs and their failure output
  // comparable.
  std::sort(dumps.begin(), dumps.end());
  // An empty or incomplete corpus folder would otherwise let the loop pass with little or nothing
  // compared.
  ASSERT_GE(dumps.size(), 16u);
  for (const std::filesystem::path& dumpPath : dumps) {
    std::filesystem::path drawing = dumpPath;
    drawing.replace_extension(".dwg");
    SCOPED_TRACE(drawing.filename().string());
    const OdDbDatabasePtr database = scope.host().readDrawingStream(
        corpusStream("libredwg/2000/" + drawing.filename().string()));
    for (const DumpEntity& dump : parseDumpEntities(dumpPath.string())) {
      // Without a handle there is nothing to look up, and without a class name nothing to compare.
      if (!dump.count("Handle") || !dump.count("ObjectName"))
        continue;
      const std::string handleText = unquoted(dump.at("Handle"));
      SCOPED_TRACE(handleText);
      const OdDbObjectPtr object =
          database->getObjectIdByHandle(OdDbHandle(std::stoull(handleText, nullptr, 16)))
              .openObjectOrNull();
      ASSERT_FALSE(object.isNull());
      const std::string objectName = unquoted(dump.at("ObjectName"));
      EXPECT_EQ(dataClassName(object.get()), objectName);
      // A proxy has had its class name checked, but it offers no typed values. It is skipped
      // before its name enters the checked set, so proxies cannot satisfy the final list.
      if (OdDbObjectImpl::getImpl(object)->isProxy())
        continue;
      // The entity is made in the condition's first part because its second part tests it; an
      // object that is no entity has no layer to compare.
      if (const OdDbEntityPtr entity = OdDbEntity::cast(object); dump.count("Layer") && entity) {
        EXPECT_EQ(entity->layer().ansiChars(), unquoted(dump.at("Layer")));
      }
      checked.insert(objectName);
      // The casts are tried in turn and the first that fits decides, so a class has to be tried
      // before or inside the branch of a class it derives from.
      if (const OdDbLinePtr line = OdDbLine::cast(object)) {
        EXPECT_TRUE(nearPoint(line->startPoint(), pointOf(dump.at("StartPoint"))));
        EXPECT_TRUE(nearPoint(line->endPoint(), pointOf(dump.at("EndPoint"))));
      } else if (const OdDbCirclePtr circle = OdDbCircle::cast(object)) {
        EXPECT_TRUE(nearPoint(circle->center(), pointOf(dump.at("Center"))));
        EXPECT_NEAR(circle->radius(), std::stod(dump.at("Radius")), 1e-4);
        // An arc also casts to a circle and has just passed the center and radius checks; its
        // angles are the addition. A separate arc branch after the circle's would not be reached.
        if (const OdDbArcPtr arc = OdDbArc::cast(object)) {
          EXPECT_NEAR(arc->startAngle(), std::stod(dump.at("StartAngle")), 1e-4);
          EXPECT_NEAR(arc->endAngle(), std::stod(dump.at("EndAngle")), 1e-4);
        }
      } else if (const OdDbPointPtr point = OdDbPoint::cast(object)) {
        EXPECT_TRUE(nearPoint(point->position(), pointOf(dump.at("Coordinates"))));
      } else if (const OdDbEllipsePtr ellipse = OdDbEllipse::cast(object)) {
        EXPECT_TRUE(nearPoint(ellipse->center(), pointOf(dump.at("Center"))));
        // The axis is a vector from the center; adding it to the origin gives a point with the
        // same three numbers, so the point comparison can be used.
        EXPECT_TRUE(
            nearPoint(OdGePoint3d::kOrigin + ellipse->majorAxis(), pointOf(dump.at("MajorAxis"))));
        EXPECT_NEAR(ellipse->radiusRatio(), std::stod(dump.at("RadiusRatio")), 1e-4);
      } else if (const OdDbMTextPtr mtext = OdDbMText::cast(object)) {
        EXPECT_TRUE(nearPoint(mtext->location(), pointOf(dump.at("InsertionPoint"))));
        EXPECT_NEAR(mtext->textHeight(), std::stod(dump.at("Height")), 1e-4);
        EXPECT_NEAR(mtext->width(), std::stod(dump.at("Width")), 1e-4);
        EXPECT_EQ(mtext->contents().ansiChars(), unquoted(dump.at("TextString")));
      } else if (const OdDbTextPtr text = OdDbText::cast(object)) {
        EXPECT_TRUE(nearPoint(text->position(), pointOf(dump.at("InsertionPoint"))));
        EXPECT_NEAR(text->height(), std::stod(dump.at("Height")), 1e-4);
        EXPECT_EQ(text->textString().ansiChars(), unquoted(dump.at("TextString")));
      } else if (const OdDbFacePtr face = OdDbFace::cast(object)) {
        const std::vector<OdGePoint3d> corners = pointsOf(dump.at("Coordinates"));
        ASSERT_FALSE(corners.empty());
        // A face has four corners at most, and the dump may list fewer; both bounds keep the index
        // valid.
        for (std::size_t i = 0; i < corners.size() && i < 4; ++i) {
          OdGePoint3d corner;
          face->getVertexAt(static_cast<OdUInt16>(i), corner);
          EXPECT_TRUE(nearPoint(corner, corners[i])) << "corner " << i;
        }
      } else if (const OdDb3dPolylinePtr polyline = OdDb3dPolyline::cast(object)) {
        const std::vector<OdGePoint3d> expected = pointsOf(dump.at("Coordinates"));
        const std::vector<OdGePoint3d> vertices = vertexPositions(polyline->vertexIterator());
        // The drawing may hold more vertices than the dump lists, and then the leading ones are
        // compared. Fewer would make the index below run past the end.
        ASSERT_GE(vertices.size(), expected.size());
        // An empty list in the dump would make the loop do nothing and the polyline pass
        // unchecked.
        ASSERT_FALSE(expected.empty());
        for (std::size_t i = 0; i < expected.size(); ++i)
          EXPECT_TRUE(nearPoint(vertices[i], expected[i])) << "vertex " << i;
      } else if (const OdDbPolylinePtr lwpolyline = OdDbPolyline::cast(object)) {
        // The dump lists two numbers for each vertex here, hence the 2; the points come with z 0,
        // which is what the 2D vertex is given below before the comparison.
        const std::vector<OdGePoint3d> expected = pointsOf(dump.at("Coordinates"), 2);
        ASSERT_FALSE(expected.empty());
        ASSERT_GE(lwpolyline->numVerts(), expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
          OdGePoint2d vertex;
          lwpolyline->getPointAt(static_cast<OdUInt32>(i), vertex);
          EXPECT_TRUE(nearPoint(OdGePoint3d(vertex.x, vertex.y, 0.0), expected[i]))
              << "vertex " << i;
        }
      } else if (const OdDbBlockReferencePtr reference = OdDbBlockReference::cast(object)) {
        EXPECT_TRUE(nearPoint(reference->position(), pointOf(dump.at("InsertionPoint"))));
        // A table's dump gives its insertion point only.
        if (dump.count("XScaleFactor"))
          EXPECT_NEAR(reference->scaleFactors().sx, std::stod(dump.at("XScaleFactor")), 1e-4);
        // Checked only where the dump has it, since at() would throw for a missing key.
        if (dump.count("Rotation"))
          EXPECT_NEAR(reference->rotation(), std::stod(dump.at("Rotation")), 1e-4);
      }
    }
  }
  // The readers these dumps check.
  for (const char* name :
       {"AcDbLine", "AcDbCircle", "AcDbArc", "AcDbPoint", "AcDbEllipse", "AcDbMText", "AcDbText",
        "AcDbFace", "AcDb3dPolyline", "AcDbPolyline", "AcDbBlockReference"})
    EXPECT_TRUE(checked.count(name)) << name;
}

TEST(DwgCorpusR15, TextsHaveTheDumpsValues) {
  CorpusScope scope;
  constexpr double kTolerance = 1e-4;
  // The same multi-line text saved by three releases: narrow contents (2000, 2004) and wide.
  for (const char* folder : {"2000", "2004", "2007"}) {
    SCOPED_TRACE(folder);
    const std::string base = std::string("libredwg/") + folder + "/Text";
    const std::vector<DumpEntity> entities = parseDumpEntities(corpusPath(base + ".txt"));
    // The drawing's dump describes a single entity, the text, so the first one can be taken
    // without looking at its class.
    ASSERT_EQ(entities.size(), 1u);
    const DumpEntity& dump = entities.front();
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(base + ".dwg"));
    const OdDbHandle handle(std::stoull(unquoted(dump.at("Handle")), nullptr, 16));
    const OdDbMTextPtr mtext =
        OdDbMText::cast(database->getObjectIdByHandle(handle).openObjectOrNull());
    ASSERT_FALSE(mtext.isNull());
    // A distance joins the rounding of several printed coordinates, so it gets twice the tolerance
    // of a single number.
    EXPECT_LE(mtext->location().distanceTo(pointOf(dump.at("InsertionPoint"))), kTolerance * 2);
    EXPECT_NEAR(mtext->textHeight(), std::stod(dump.at("Height")), kTolerance);
    EXPECT_NEAR(mtext->width(), std::stod(dump.at("Width")), kTolerance);
    // The dump prints the enumeration as its number, so the values are compared as integers.
    EXPECT_EQ(int(mtext->attachment()), std::stoi(dump.at("AttachmentPoint")));
    EXPECT_EQ(int(mtext->drawingDirection()), std::stoi(dump.at("DrawingDirection")));
    EXPECT_EQ(mtext->lineSpacingStyle(), std::stoi(dump.at("LineSpacingStyle")));
    EXPECT_STREQ(mtext->contents().ansiChars(), unquoted(dump.at("TextString")).c_str());
    const OdDbSymbolTableRecordPtr style =
        OdDbSymbolTableRecord::cast(mtext->textStyle().openObjectOrNull());
    ASSERT_FALSE(style.isNull());
    EXPECT_EQ(style->getName().ansiChars(), unquoted(dump.at("StyleName")));
  }

  // A single-line text among the entities of a larger drawing.
  const OdDbDatabasePtr database =
      scope.host().readDrawingStream(corpusStream("libredwg/2000/TS1.dwg"));
  // The handle names this one text directly; the expected values below are written out here and
  // not taken from a dump.
  const OdDbTextPtr text =
      OdDbText::cast(database->getObjectIdByHandle(OdDbHandle(0x22A)).openObjectOrNull());
  ASSERT_FALSE(text.isNull());
  EXPECT_STREQ(text->textString().ansiChars(), "some text");
  EXPECT_LE(text->position().distanceTo(OdGePoint3d(24.826, 57.7467, 0.0)), kTolerance * 2);
  EXPECT_NEAR(text->height(), 0.2, kTolerance);
  EXPECT_EQ(text->rotation(), 0.0);
  EXPECT_EQ(text->horizontalMode(), OdDb::kTextLeft);
}

// The plot style name dictionary of R13 and R14 files is filed in its class's own release: it
// reads whole, with "Normal" as its default.
TEST(DwgCorpusR15, PlotStyleNameDictionaryReadsItsDefault) {
  CorpusScope scope;
  for (const char* file :
       {"libredwg/example_r13.dwg", "libredwg/example_r14.dwg", "libredwg/r14/Leader.dwg",
        "acadsharp/sample_AC1014.dwg", "libredwg/example_2000.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    const OdDbDictionaryPtr named =
        OdDbDictionary::cast(database->getNamedObjectsDictionaryId().openObjectOrNull());
    ASSERT_FALSE(named.isNull());
    const OdDbObjectPtr object = named->getEntryId(u"ACAD_PLOTSTYLENAME").openObjectOrNull();
    ASSERT_FALSE(object.isNull());
    // As a proxy the dictionary would still open, but neither its entries nor its default could be
    // asked for.
    EXPECT_FALSE(OdDbObjectImpl::getImpl(object)->isProxy());
    const OdDbDictionaryWithDefaultPtr names = OdDbDictionaryWithDefault::cast(object);
    ASSERT_FALSE(names.isNull());
    // Needed beside the next check: if the default and the "Normal" entry were both missing, two
    // null ids would compare equal there.
    EXPECT_FALSE(names->defaultId().isNull());
    EXPECT_EQ(names->defaultId(), names->getEntryId(u"Normal"));
  }
}

TEST(DwgCorpusR15, OtherReleasesAreRefused) {
  CorpusScope scope;
  int refused = 0;
  for (const auto& entry :
       std::filesystem::recursive_directory_iterator(std::string(LUMDEX_CORPUS_DIR))) {
    if (!entry.is_regular_file() || entry.path().extension() != ".dwg")
      continue;
    const std::vector<OdUInt8> head = readBytes(entry.path().string());
    // A file shorter than six bytes gives a shorter string and no read past the end; it then falls
    // to the comparison below like any other unknown start.
    const std::string magic(head.begin(), head.begin() + std::min<std::size_t>(6, head.size()));
    // These releases are covered by other tests, so only the remaining files are opened here.
    if (magic == "AC1012" || magic == "AC1014" || magic == "AC1015" || magic == "AC1018" ||
        magic == "AC1021" || magic == "AC1024" || magic == "AC1027")
      continue;
    SCOPED_TRACE(entry.path().string());
    // The bytes already in memory are read, so the release was chosen from exactly the data the
    // loader sees.
    const OdResult code = errorCodeOf([&] { scope.host().readDrawingStream(memoryStream(head)); });
    // The R12 family reads; releases before it are refused by its loader.
    OdResult expected = eOk;
    // The first bytes decide the result: AC1032 expects eInvalidFileVersion, and a start of "AC1."
    // or "AC2." the error for early releases. Any other start keeps eOk, so AC1009 has to read.
    if (magic == "AC1032")
      expected = eInvalidFileVersion;
    else if (magic.rfind("AC1.", 0) == 0 || magic.rfind("AC2.", 0) == 0)
      expected = eUnsupportedEarlyDwgFileVersion;
    EXPECT_EQ(code, expected);
    // Counts each file that came to the comparison, including those expected to read.
    ++refused;
  }
  // Guards against a corpus folder that is missing most of its files, where the loop would compare
  // next to nothing.
  EXPECT_GT(refused, 25);
}

// A partial load reads the header, the classes, the object map, the tables and the
// named-objects dictionary, and no entity until it is opened; finishing it reads every object
// that ownership reaches.
TEST(DwgCorpusR15, PartialLoadReadsEntitiesWhenOpened) {
  CorpusScope scope;
  for (const char* file : {"libredwg/example_2000.dwg", "libredwg/example_2004.dwg",
                           "libredwg/example_2007.dwg", "libredwg/example_2010.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database =
        scope.host().readDrawingStream(corpusStream(file), false, true);
    OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
    // While the load is partial the database keeps its loader as filer controller. Holding it here
    // also keeps its counters readable for the checks below.
    const OdDwgFileLoaderPtr loader = OdDwgFileLoader::cast(impl->m_pFilerController.get());
    ASSERT_FALSE(loader.isNull());
    // Entities read so far (with `owner`: only those it owns), from the stubs that hold their
    // object (opening a stub's resolver would read it); a block's begin and end do not count.
    const auto loadedEntities = [&](const OdDbObjectId& owner = OdDbObjectId()) {
      int count = 0;
      for (const OdDbObjectId& id : allIds(database.get())) {
        // The pending flag is tested first, so a stub still waiting for its object counts as not
        // loaded and its resolver is left alone.
        const OdRxObject* object =
            id.stub()->hasFlag(OdDbStub::kLoadPending) ? nullptr : id.stub()->object();
        // The casts run on the plain pointer; a null one fails the first cast and is not counted.
        if (dynamic_cast<const OdDbEntity*>(object) &&
            !dynamic_cast<const OdDbBlockBegin*>(object) &&
            !dynamic_cast<const OdDbBlockEnd*>(object) &&
            (owner.isNull() || id.stub()->owner() == owner))
          ++count;
      }
      return count;
    };
    EXPECT_EQ(loadedEntities(), 0);
    EXPECT_FALSE(database->getNamedObjectsDictionaryId().stub()->hasFlag(OdDbStub::kLoadPending));
    // Taken as the base for the check after the first entity is opened; the tables and
    // dictionaries read at opening make it greater than zero.
    const OdUInt32 readAtOpen = loader->objectsRead();
    EXPECT_GT(readAtOpen, 0u);
    // Bounds the cost of a partial load: if it quietly read the whole drawing, the count would
    // come close to the map's.
    EXPECT_LT(readAtOpen, loader->objectMapCount() / 2);

    // Opening one entity reads that entity (and what it owns: vertices, attributes).
    const OdDbBlockTableRecordPtr modelSpace =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
    ASSERT_FALSE(modelSpace.isNull());
    const OdDbObjectIteratorPtr entities = modelSpace->newIterator();
    ASSERT_FALSE(entities->done());
    const OdDbObjectId first = entities->objectId();
    // Stepping the block's iterator gives ids without opening what they name, so the first entity
    // must still be waiting.
    EXPECT_TRUE(first.stub()->hasFlag(OdDbStub::kLoadPending));
    EXPECT_FALSE(OdDbEntity::cast(first.openObjectOrNull()).isNull());
    EXPECT_FALSE(first.stub()->hasFlag(OdDbStub::kLoadPending));
    // Restricted to owner model space, because vertices or attributes read along with the entity
    // have the entity as their owner and would raise an unrestricted count.
    EXPECT_EQ(loadedEntities(database->getModelSpaceId()), 1);
    // Greater and not exactly one more, since the entity may bring objects it owns.
    EXPECT_GT(loader->objectsRead(), readAtOpen);

    database->finishLoading();
    // With loading finished the database lets go of its controller, so a stub still pending has no
    // source left to read from.
    EXPECT_TRUE(impl->m_pFilerController.isNull());
    EXPECT_GT(loadedEntities(), 1);
    // Whatever no owner reached stays in the file: it opens as null now.
    for (const OdDbObjectId& id : allIds(database.get())) {
      // Stubs that did load are passed over; the check is for those that stay pending.
      if (id.stub()->hasFlag(OdDbStub::kLoadPending)) {
        EXPECT_TRUE(id.openObjectOrNull().isNull());
      }
    }
  }
}

// Files up to 2000 name a block's star name (with its number) on its block begin, which keeps it
// while the file loads: once the load is complete the block record has it as its full name.
TEST(DwgCorpusR15, StarBlocksTakeTheNamesTheirBlockBeginsCarry) {
  CorpusScope scope;
  for (const char* file :
       {"libredwg/example_r13.dwg", "libredwg/example_r14.dwg", "libredwg/example_2000.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(file));
    // Block names by handle, because the R13 checks below name the records by the handles they
    // have in that file.
    std::map<OdUInt64, std::string> names;
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
      ASSERT_FALSE(block.isNull());
      // Opened even if erased, so that the begin of every record in the table can be examined.
      const OdDbObjectPtr begin =
          OdDbBlockTableRecordImpl::getImpl(block)->m_blockBeginId.openObjectOrNull(OdDb::kForRead,
                                                                                    true);
      ASSERT_FALSE(begin.isNull());
      const OdString kept = OdDbObjectImpl::getImpl(begin)->blockBeginName();
      // A plain name needs no restoring and is skipped. The test for empty comes first, so
      // charAt(0) has a character to look at.
      if (kept.isEmpty() || kept.charAt(0) != u'*')
        continue;
      EXPECT_EQ(block->getName(), kept);
      names[OdUInt64(block->objectId().getHandle())] = block->getName().ansiChars();
    }
    // Shows that enough star blocks were met; if the begins had lost their names, every record
    // would have been skipped and nothing compared.
    EXPECT_GE(names.size(), 14u);
    if (std::string(file) == "libredwg/example_r13.dwg") {
      // A missing handle makes the index operator add an empty name, which then fails the
      // comparison instead of throwing.
      EXPECT_EQ(names[0x1F], "*MODEL_SPACE");
      EXPECT_EQ(names[0x55], "*PAPER_SPACE");
      EXPECT_EQ(names[0x50], "*PAPER_SPACE0");
    }
  }
}

} // namespace

// The attribute definitions of two drawings, with the multi-line one composed again from its
// file form.
TEST(DwgCorpusR15, AttributeDefinitionsReadTheirDataAndMultilineForm) {
  CorpusScope scope;
  // What one definition should read as. The texts are plain pointers, so the entries gathered from
  // the drawing can leave them null.
  struct Expected {
    const char* block;
    const char* tag;
    const char* prompt;
    const char* value;
    bool constant;
    bool verify;
    bool preset;
    bool multiline;
  };
  struct Case {
    const char* file;
    std::vector<Expected> definitions;
  };
  const Case cases[] = {
      {"libredwg/example_2000.dwg",
       {{"*Model_Space", "ATRIBUTO", "atrib", "at", false, false, false, false},
        {"*Model_Space", "ETIKEDO", "invitilo", "valoro", false, false, false, false},
        {"bloko", "ETIKEDO", "invitilo", "valoro", false, false, false, false}}},
      {"acadsharp/sample_AC1015.dwg",
       {{"MyBlock", "ATTINFO", "Enter number:", "1", false, false, false, false},
        {"my_block_v2", "MULTI_LINE_ATT", "this is an example of prompt", "", false, false, false,
         true},
        {"my_block_v2", "PRESET_ATT", "a preset prompt", "", false, false, true, false},
        {"my_block_v2", "CONSTANT_ATT", "", "", true, false, false, false},
        {"my_block_v2", "VERIFY_ATT", "verify_prompt", "", false, true, false, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(c.file));
    const OdDbSymbolTablePtr blocks =
        OdDbSymbolTable::cast(database->getBlockTableId().openObjectOrNull());
    std::vector<Expected> found;
    std::vector<std::string> names;
    for (OdDbSymbolTableIteratorPtr it = blocks->newIterator(); !it->done(); it->step()) {
      const OdDbBlockTableRecordPtr block =
          OdDbBlockTableRecord::cast(it->getRecordId().openObjectOrNull());
      names.push_back(block->getName().ansiChars());
      for (OdDbObjectIteratorPtr entities = block->newIterator(); !entities->done();
           entities->step()) {
        const OdDbAttributeDefinitionPtr definition =
            OdDbAttributeDefinition::cast(entities->objectId().openObjectOrNull());
        if (definition.isNull())
          continue;
        SCOPED_TRACE(definition->tag().ansiChars());
        // The entry serves to count the definitions; its texts stay null because they are compared
        // straight from the drawing below, and keeping pointers to them would need their strings
        // to outlive this step.
        found.push_back({nullptr, nullptr, nullptr, nullptr, definition->isConstant(),
                         definition->isVerify(), definition->isPreset(), definition->hasMText()});
        const std::size_t index = found.size() - 1;
        // Ends the test at the first definition too many, before it indexes past the expected
        // ones.
        ASSERT_LT(index, c.definitions.size());
        // Matched by position, so the cases must be listed in the order of the block table and,
        // within a block, of its entities: in example_2000.dwg the two of *Model_Space come before
        // the one of bloko.
        const Expected& expected = c.definitions[index];
        EXPECT_EQ(names.back(), expected.block);
        EXPECT_EQ(std::string(definition->tag().ansiChars()), expected.tag);
        EXPECT_EQ(std::string(definition->prompt().ansiChars()), expected.prompt);
        EXPECT_EQ(std::string(definition->textString().ansiChars()), expected.value);
        EXPECT_EQ(definition->isConstant(), expected.constant);
        EXPECT_EQ(definition->isVerify(), expected.verify);
        EXPECT_EQ(definition->isPreset(), expected.preset);
        EXPECT_EQ(definition->hasMText(), expected.multiline);
        // The file form's record is gone after the load.
        EXPECT_TRUE(definition->extensionDictionary().isNull());
      }
    }
    // Catches definitions that were not found; too many have already stopped the test inside the
    // loop.
    EXPECT_EQ(found.size(), c.definitions.size());
  }
}

// The attributes of the block references in model space: values, the position lock of an
// R2000 file (kept as extended data there) and a multi-line attribute joined from its lines.
TEST(DwgCorpusR15, BlockReferenceAttributesReadTheirValuesAndLocks) {
  CorpusScope scope;
  struct Expected {
    const char* tag;
    const char* value;
    bool locked;
    bool multiline;
  };
  struct Case {
    const char* file;
    std::vector<Expected> attributes;
  };
  const Case cases[] = {
      {"libredwg/example_2000.dwg",
       {{"ETIKEDO", "valoro de la teksto en bloko", false, false},
        {"ETIKEDO", "valoro", false, false}}},
      {"acadsharp/sample_AC1015.dwg",
       {{"ATTINFO", "17", true, false},
        {"MULTI_LINE_ATT", "my multi line text for the attrrib", true, true},
        {"PRESET_ATT", "hello", true, false},
        {"VERIFY_ATT", "bla bla", true, false}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(corpusStream(c.file));
    const OdDbBlockTableRecordPtr space =
        OdDbBlockTableRecord::cast(database->getModelSpaceId().openObjectOrNull());
    // Runs on over all block references of the drawing, so the expected attributes form one list
    // in the order of the references and then of their attributes.
    std::size_t index = 0;
    for (OdDbObjectIteratorPtr entities = space->newIterator(); !entities->done();
         entities->step()) {
      const OdDbBlockReferencePtr reference =
          OdDbBlockReference::cast(entities->objectId().openObjectOrNull());
      if (reference.isNull())
        continue;
      for (OdDbObjectIteratorPtr it = reference->attributeIterator(); !it->done(); it->step()) {
        const OdDbAttributePtr attribute = OdDbAttribute::cast(it->objectId().openObjectOrNull());
        ASSERT_FALSE(attribute.isNull());
        ASSERT_LT(index, c.attributes.size());
        const Expected& expected = c.attributes[index++];
        SCOPED_TRACE(expected.tag);
        EXPECT_EQ(std::string(attribute->tag().ansiChars()), expected.tag);
        EXPECT_EQ(std::string(attribute->textString().ansiChars()), expected.value);
        EXPECT_EQ(attribute->isPositionLocked(), expected.locked);
        EXPECT_EQ(attribute->hasMText(), expected.multiline);
        // The lock has moved to the attribute itself at this point, so the extended data that
        // carried it in the file must be gone; left there, the same fact would be kept in two
        // places.
        EXPECT_TRUE(attribute->getXData(u"AcDbAttr").isNull());
        // The multi-line text is asked for only where one is expected; its contents must equal the
        // attribute's plain text string.
        if (expected.multiline) {
          EXPECT_EQ(std::string(attribute->mtext()->contents().ansiChars()), expected.value);
        }
      }
    }
    // Too few attributes, or a model space without references, would otherwise pass, as the checks
    // above run only for what is found.
    EXPECT_EQ(index, c.attributes.size());
  }
}

TEST(DwgCorpusR15, Polyline3dReadsWithItsVertices) {
  CorpusScope scope;
  for (const char* release : {"2000", "2004", "2007"}) {
    SCOPED_TRACE(release);
    const OdDbDatabasePtr database = scope.host().readDrawingStream(
        corpusStream(std::string("libredwg/") + release + "/PolyLine3D.dwg"));
    // The three releases hold the same drawing, so one handle finds the polyline in each.
    const OdDb3dPolylinePtr polyline =
        OdDb3dPolyline::cast(database->getObjectIdByHandle(OdDbHandle(0x1C1)).openObjectOrNull());
    ASSERT_FALSE(polyline.isNull());
    EXPECT_FALSE(polyline->isClosed());
    EXPECT_EQ(polyline->polyType(), OdDb::k3dSimplePoly);
    int vertices = 0;
    // An entry that is no 3D polyline vertex adds nothing, so the total confirms both the number
    // and the class of the vertices.
    for (OdDbObjectIteratorPtr it = polyline->vertexIterator(); !it->done(); it->step())
      vertices += OdDb3dPolylineVertex::cast(it->entity()).isNull() ? 0 : 1;
    EXPECT_EQ(vertices, 6);
    OdGePoint3d start;
    ASSERT_EQ(polyline->getStartPoint(start), eOk);
    EXPECT_LT(start.distanceTo(OdGePoint3d(21.4409, 14.6498, 0.0)), 1e-3);
    double end = 0.0;
    double length = 0.0;
    ASSERT_EQ(polyline->getEndParam(end), eOk);
    // The distance at the end parameter is measured along the curve from its start, so it is the
    // polyline's whole length. It depends on every vertex position, although only the start point
    // is compared directly.
    ASSERT_EQ(polyline->getDistAtParam(end, length), eOk);
    EXPECT_NEAR(length, 38.6446, 1e-3);
  }
}
