// 3D model sections: W3D streams written by the tests, packed as DWF packages with one model
// section, imported; segments become blocks, attributes follow their channels, geometry becomes
// entities, large shells split into meshes whose indices never wrap.

#include "modules/dwfimport/tests/DwfImportFixture.h"
#include "modules/dwfimport/tests/W3dModelFixture.h"
#include "modules/dwfimport/w3d/W3dHandlers.h"

#include "database/core/symboltables/OdDbAbstractViewTableRecord.h"
#include "database/core/symboltables/OdDbSymbolTable.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/entities/base/OdDbEntity.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/planar/OdDbPlanarEntities.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/text/OdDbText.h"
#include "geometry/values/OdGeExtents3d.h"
#include "platform/dwf/tests/DwfPackageWriter.h"
#include "platform/dwf/tests/W3dStreamWriter.h"

#include <cmath>
#include <numbers>
#include <set>
#include <typeinfo>

using namespace dwfimport_test;
using lumdex::dwf::test::bytesOf;
using lumdex::dwf::test::PackageEntry;
using lumdex::dwf::test::W3dFaceAttributes;
using lumdex::dwf::test::W3dPoint;
using lumdex::dwf::test::W3dStreamWriter;

namespace {

// Absolute and per coordinate. The largest coordinate compared with it is 11000, a whole number
// that float holds exactly.
constexpr double kTolerance = 1e-6;

OdGePoint3d pointOf(const W3dPoint& p) {
  return OdGePoint3d(p[0], p[1], p[2]);
}

// Expectations rather than assertions, so one call reports all three coordinates of a wrong point
// and the test goes on.
void expectPoint(const OdGePoint3d& actual, const OdGePoint3d& expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, kTolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, kTolerance) << what;
  EXPECT_NEAR(actual.z, expected.z, kTolerance) << what;
}

// Opens the ids in order and keeps the objects that cast to T. Objects of other classes are
// skipped without a failure, so callers check the size before they index the result.
template <class T>
std::vector<OdSmartPtr<T>> openAll(const std::vector<OdDbObjectId>& ids) {
  std::vector<OdSmartPtr<T>> found;
  for (const OdDbObjectId& id : ids) {
    OdSmartPtr<T> object = T::cast(id.openObjectOrThrow());
    if (!object.isNull())
      found.push_back(object);
  }
  return found;
}

// The indices stay as the face record holds them: 1-based, with their sign. Vertex n is
// Mesh::points[n - 1].
struct Face {
  std::vector<OdInt16> vertices;
  OdCmColor color;
};

struct Mesh {
  std::vector<OdGePoint3d> points;
  std::vector<Face> faces;
};

Mesh meshOf(const OdDbPolyFaceMesh& mesh) {
  Mesh result;
  // One iterator walks both the vertices and the face records, and the cast decides which is
  // which. The points must keep the iterator's order, because the face indices count along it.
  for (OdDbObjectIteratorPtr it = mesh.vertexIterator(); !it->done(); it->step()) {
    OdDbObjectPtr object = it->objectId().openObjectOrThrow();
    if (auto vertex = OdDbPolyFaceMeshVertex::cast(object); !vertex.isNull()) {
      result.points.push_back(vertex->position());
    } else if (auto record = OdDbFaceRecord::cast(object); !record.isNull()) {
      Face face{{}, record->color()};
      // A face record has four slots and 0 marks an unused one, so a triangle comes out with three
      // vertices and a quad with four.
      for (OdUInt16 k = 0; k < 4; ++k)
        if (const OdInt16 index = record->getVertexAt(k); index != 0)
          face.vertices.push_back(index);
      result.faces.push_back(face);
    }
  }
  return result;
}

// Needs a face with at least three positive indices and looks at the first three. The area is
// positive whatever the winding, so triangles that overlap or cover a hole raise a sum of areas
// instead of cancelling out.
double triangleArea(const Mesh& mesh, const Face& face) {
  const OdGePoint3d& a = mesh.points[std::size_t(face.vertices[0] - 1)];
  const OdGePoint3d& b = mesh.points[std::size_t(face.vertices[1] - 1)];
  const OdGePoint3d& c = mesh.points[std::size_t(face.vertices[2] - 1)];
  return 0.5 * (b - a).crossProduct(c - a).length();
}

// False also for an entity whose colour is not set explicitly, whatever its components hold. The
// tests rely on that to show that a colour did not reach an entity.
bool hasRgb(const OdDbEntity& entity, int r, int g, int b) {
  const OdCmColor color = entity.color();
  return color.isByColor() && color.red() == r && color.green() == g && color.blue() == b;
}

class W3dImport : public DwfImportFixture {
protected:
  // Wraps the stream in a package with one model section and runs the whole import on it. The
  // result code is returned unchecked, so each test asserts it itself.
  OdInt32 importModel(const W3dStreamWriter& body) {
    return importBytes(modelPackage(streamOf(body)));
  }

  // A missing block is reported here by name, but the null id is still returned. Callers that
  // cannot go on without the block need their own assertion.
  OdDbObjectId block(const char16_t* name) const {
    const OdDbObjectId id = blockNamed(name);
    EXPECT_FALSE(id.isNull()) << OdString(name).ansiChars();
    return id;
  }

  // The blocks referenced from a block, by name, in order.
  std::vector<std::string> referencedBlocks(const OdDbObjectId& blockId) const {
    std::vector<std::string> names;
    // A block referenced twice is listed twice, so the tests can check the number and the order of
    // insertions as well as the names.
    for (const auto& reference : openAll<OdDbBlockReference>(entitiesOf(blockId))) {
      OdDbBlockTableRecordPtr record =
          OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrThrow());
      names.emplace_back(record->getName().ansiChars());
    }
    return names;
  }
};

using W3dSegments = W3dImport;
using W3dGeometry = W3dImport;

} // namespace

TEST_F(W3dSegments, HandlersAreRegisteredForEveryConvertedOpcode) {
  BStreamFileToolkit toolkit;
  TD_DWF_IMPORT::registerW3dHandlers(toolkit, *importer);
  using namespace TD_DWF_IMPORT;
  // The table is expanded from the same .def list of opcode and handler pairs, with the macro
  // redefined to yield the type. The using directive above lets the bare handler names resolve.
  const std::pair<unsigned char, const std::type_info*> expected[] = {
#define TD_W3D_OPCODE(opcode, Handler) {opcode, &typeid(Handler)},
#include "modules/dwfimport/w3d/W3dHandlers.def"
  };
  // The fixed count catches an entry that drops out of the list, which the loop below could not
  // notice because it walks that same list.
  EXPECT_EQ(std::size(expected), 42u);
  std::set<unsigned char> opcodes;
  for (const auto& [opcode, type] : expected) {
    EXPECT_TRUE(opcodes.insert(opcode).second) << "twice: " << int(opcode);
    const BBaseOpcodeHandler* handler = toolkit.GetOpcodeHandler(opcode);
    ASSERT_NE(handler, nullptr) << int(opcode);
    // typeid of the dereferenced pointer gives the dynamic type, and it would throw on null, hence
    // the assertion before it.
    EXPECT_EQ(typeid(*handler), *type) << int(opcode);
    EXPECT_EQ(handler->Opcode(), opcode) << int(opcode);
  }
  // Others keep the toolkit's reader.
  EXPECT_EQ(typeid(*toolkit.GetOpcodeHandler(TKE_Edge_Weight + 1)), typeid(TK_Default));
}

TEST_F(W3dSegments, SegmentsBecomeBlocksInsertedWhereTheyOpen) {
  W3dStreamWriter w;
  // Opcodes before any segment opens, and after the top one closed, are read and ignored.
  w.line({0, 0, 0}, {1, 0, 0}).closeSegment().color(TKE_Color_RGB, 4, {1, 0, 0});
  // No segment is open and "top" does not exist yet, so this reference must leave no insert in
  // model space.
  w.referencedSegment(TKE_Include_Segment, "top");
  w.openSegment("top");
  // A segment never contains itself, nor one around it.
  w.openSegment("a/b?c\\d").line({0, 0, 0}, {1, 0, 0});
  // Both references would close a cycle of blocks: the segment inside itself, then "top" inside
  // its own child. They are dropped, and the child's block is left with its line alone.
  w.referencedSegment(TKE_Include_Segment, "a/b?c\\d");
  w.referencedSegment(TKE_Include_Segment, "top").closeSegment();
  // Opening a library segment makes its block but inserts nothing. The include further down is
  // what puts "_Include Library_x" into "top", after the anonymous block. The style library is not
  // referenced and so stays a block without an insert.
  w.openSegment("_Include Library_x").line({0, 0, 0}, {2, 0, 0}).closeSegment();
  w.openSegment("_Style Library_y").closeSegment();
  // Two segments of one name must not share a block: the first keeps "dup" and the second becomes
  // "dup1". Their lines differ in length so that the blocks can be told apart.
  w.openSegment("dup").line({0, 0, 0}, {3, 0, 0}).closeSegment();
  w.openSegment("dup").line({0, 0, 0}, {4, 0, 0}).closeSegment();
  // A segment without a name still gets a block of its own, an anonymous one. Its number is not
  // fixed, so the check below compares just the "*U" prefix.
  w.openSegment("").closeSegment();
  w.referencedSegment(TKE_Include_Segment, "_Include Library_x");
  w.referencedSegment(TKE_Style_Segment, "dup");
  // A reference to a name that was never opened is skipped, which is why "top" ends with six
  // inserts and not seven.
  w.referencedSegment(TKE_Include_Segment, "missing");
  w.line({0, 0, 0}, {0, 5, 0});
  // The line to (0, 6, 0) and the circle come after "top" has closed. "top" therefore counts one
  // line, the one to (0, 5, 0), and model space holds nothing but the insert of "top".
  w.reopenSegment(0)
      .closeSegment()
      .line({0, 0, 0}, {0, 6, 0})
      .circle(TKE_Circle, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  ASSERT_EQ(importModel(w), OdDwfImport::success);

  EXPECT_EQ(referencedBlocks(database->getModelSpaceId()), std::vector<std::string>{"top"});
  EXPECT_EQ(entitiesOf(database->getModelSpaceId()).size(), 1u);
  const OdDbObjectId top = block(u"top");
  ASSERT_FALSE(top.isNull());
  // Reopen_Segment changes nothing, so its Close_Segment left "top": what follows is ignored.
  const std::vector<std::string> references = referencedBlocks(top);
  ASSERT_EQ(references.size(), 6u);
  EXPECT_EQ(references[0], "a_b_c_d");
  EXPECT_EQ(references[1], "dup");
  EXPECT_EQ(references[2], "dup1");
  EXPECT_EQ(references[3].substr(0, 2), "*U");
  EXPECT_EQ(references[4], "_Include Library_x");
  // The second segment of the name is the one referenced later.
  EXPECT_EQ(references[5], "dup1");
  EXPECT_EQ(classCounts(top)["AcDbLine"], 1);
  EXPECT_FALSE(block(u"_Style Library_y").isNull());
  // Comparing the whole map proves that the block has no insert at all, neither of itself nor of
  // "top".
  EXPECT_EQ(classCounts(block(u"a_b_c_d")), (std::map<std::string, int>{{"AcDbLine", 1}}));
  for (const auto& [name, length] : {std::pair{u"dup", 3.0}, std::pair{u"dup1", 4.0}}) {
    const auto lines = openAll<OdDbLine>(entitiesOf(block(name)));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_DOUBLE_EQ(lines[0]->endPoint().x, length);
  }
}

TEST_F(W3dSegments, DamagedSegmentNamesAreRepaired) {
  // Units a block name may not hold become "_", and so does a leading star, which would name a
  // space or an anonymous block; the model imports whole.
  const std::pair<const char*, const char16_t*> names[] = {
      {"a<b>:c|d", u"a_b__c_d"},
      {" lead ", u"_lead_"},
      {"st*ar", u"st_ar"},
      {"ctl\x01x", u"ctl_x"},
      {"q\"=;,`", u"q_____"},
      {"*Model_Space", u"_Model_Space"},
      {"*PAPER_SPACE", u"_PAPER_SPACE"},
      {"*U5", u"_U5"},
  };
  W3dStreamWriter w;
  w.openSegment("top");
  // Each bad character gives one underscore and runs are not merged, so ">:" becomes "__". The
  // repaired names all differ, so none of them gets a number appended as "dup1" does.
  for (const auto& [name, repaired] : names)
    w.openSegment(name).line({0, 0, 0}, {1, 0, 0}).closeSegment();
  w.closeSegment();
  ASSERT_EQ(importModel(w), OdDwfImport::success);
  for (const auto& [name, repaired] : names)
    EXPECT_EQ(classCounts(block(repaired)), (std::map<std::string, int>{{"AcDbLine", 1}})) << name;
}

TEST_F(W3dSegments, DeepChainsOfStatesAreReleasedWithoutRecursion) {
  // As a stream of that many nested segments leaves them: each state holds the one around it.
  std::shared_ptr<TD_DWF_IMPORT::W3dSegmentState> state;
  // With the default destruction of shared pointers, each state would release its parent from
  // inside its own destructor. A chain of 200000 such nested calls would exhaust the stack.
  for (int i = 0; i < 200000; ++i) {
    auto child = std::make_shared<TD_DWF_IMPORT::W3dSegmentState>();
    // Moving leaves the child as the sole owner of the state around it, so releasing the innermost
    // state releases the whole chain.
    child->parent = std::move(state);
    state = std::move(child);
  }
  // The importer holds the innermost state twice, by name and as the current segment, and the move
  // below leaves the test without a reference. The chain therefore ends with the importer, not
  // with a local variable.
  importer->w3dSegments()[u"s"] = state;
  importer->setCurrentSegment(std::move(state));
  // No expectation follows, since the test passes by getting past this release.
  importer.release();
}

TEST_F(W3dSegments, ModellingMatrixTransformsTheSegmentsEntitiesAndItsParents) {
  // Row by row as the stream writes it: a quarter turn about z, then a move by (10, 0, 0).
  const std::array<float, 16> turnAndMove = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 10, 0, 0, 1};
  W3dStreamWriter w;
  w.openSegment("top").line({1, 0, 0}, {2, 0, 0});
  // The matrix comes after the line on purpose: it has to move entities that already exist,
  // including the parent's line, as well as those that follow.
  w.openSegment("child").line({0, 1, 0}, {0, 2, 0}).matrix(turnAndMove);
  // After the matrix: the ellipse is placed by it, and its fill lies on it (moved once).
  w.ellipse(TKE_Ellipse, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}).closeSegment();
  w.line({3, 0, 0}, {4, 0, 0});
  w.closeSegment();
  ASSERT_EQ(importModel(w), OdDwfImport::success);

  const auto parent = openAll<OdDbLine>(entitiesOf(block(u"top")));
  ASSERT_EQ(parent.size(), 2u);
  // The parent's line was in the child's list; the line after the child keeps its place.
  expectPoint(parent[0]->startPoint(), {10, 1, 0}, "parent line");
  expectPoint(parent[1]->startPoint(), {3, 0, 0}, "later line");
  const auto child = openAll<OdDbLine>(entitiesOf(block(u"child")));
  ASSERT_EQ(child.size(), 1u);
  expectPoint(child[0]->startPoint(), {9, 0, 0}, "child line");
  expectPoint(child[0]->endPoint(), {8, 0, 0}, "child line");
  const auto ellipse = openAll<OdDbEllipse>(entitiesOf(block(u"child")));
  ASSERT_EQ(ellipse.size(), 1u);
  expectPoint(ellipse[0]->center(), {10, 0, 0}, "ellipse");
  const auto hatch = openAll<OdDbHatch>(entitiesOf(block(u"child")));
  ASSERT_EQ(hatch.size(), 1u);
  OdGeExtents3d filled;
  ASSERT_EQ(hatch[0]->getGeomExtents(filled), eOk);
  // The half axis of 2 along x now points along y, and the half axis of 1 along x, around the
  // centre (10, 0, 0). A fill moved twice would be centred on (10, 10, 0) instead.
  expectPoint(filled.minPoint(), {9, -2, 0}, "fill");
  expectPoint(filled.maxPoint(), {11, 2, 0}, "fill");
}

TEST_F(W3dSegments, ColourAndVisibilityFollowTheirChannels) {
  W3dStreamWriter w;
  // Both calls begin with a channel mask. As the expectations show, 4 reaches the line and the
  // polyline but no filled shape or text, and 16 reaches the text.
  w.openSegment("top").color(TKE_Color_RGB, 4, {1.0f, 0.5f, 0.0f}).visibility(16, 0);
  w.line({0, 0, 0}, {1, 0, 0});
  w.polypoint(TKE_Polygon, {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
  // The face list gives a count and then that many 0-based point indices, so 3, 0, 1, 2 is one
  // triangle.
  w.shell({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {3, 0, 1, 2});
  w.text(TKE_Text, {0, 0, 0}, 0, "abc");
  w.openSegment("child").visibility(4, 0).line({0, 0, 0}, {2, 0, 0}).closeSegment();
  w.closeSegment();
  ASSERT_EQ(importModel(w), OdDwfImport::success);

  struct Expected {
    const char* className;
    bool coloured;
    OdDb::Visibility visibility;
  };
  // In the order of the stream. The polygon stands for two entries, since it gives an outline,
  // which takes the line colour, and a fill, which does not.
  const Expected expected[] = {{"AcDbLine", true, OdDb::kVisible},
                               {"AcDb3dPolyline", true, OdDb::kVisible},
                               {"AcDbSolid", false, OdDb::kVisible},
                               {"AcDbPolyFaceMesh", false, OdDb::kVisible},
                               {"AcDbText", false, OdDb::kInvisible}};
  const std::vector<OdDbObjectId> ids = entitiesOf(block(u"top"));
  // Five entities and the insert of "child", which comes last and is left out of the loop below.
  ASSERT_EQ(ids.size(), 6u);
  for (std::size_t i = 0; i < 5; ++i) {
    OdDbEntityPtr entity = OdDbEntity::cast(ids[i].openObjectOrThrow());
    EXPECT_STREQ(entity->getRxClass()->name().ansiChars(), expected[i].className);
    // The components are cut off, not rounded: 0.5 * 255 = 127.5 is stored as 127.
    EXPECT_EQ(hasRgb(*entity, 255, 127, 0), expected[i].coloured) << expected[i].className;
    EXPECT_EQ(entity->visibility(), expected[i].visibility) << expected[i].className;
  }
  // The child takes the colour and hides lines.
  const auto childLines = openAll<OdDbLine>(entitiesOf(block(u"child")));
  ASSERT_EQ(childLines.size(), 1u);
  EXPECT_TRUE(hasRgb(*childLines[0], 255, 127, 0));
  EXPECT_EQ(childLines[0]->visibility(), OdDb::kInvisible);
}

TEST_F(W3dSegments, CamerasAndTextFontsSetViewsAndStyles) {
  W3dStreamWriter w;
  w.openSegment("top");
  w.camera(TKE_Camera, {0, -10, 0}, {0, 0, 0}, {0, 0, 1}, 20, 10, 0, "Front");
  // The same name again, with another field size. The later camera wins, so the view must end up
  // 40 by 30 and not 20 by 10.
  w.camera(TKE_Camera, {0, -10, 0}, {0, 0, 0}, {0, 0, 1}, 40, 30, 0, "Front");
  // A view without a name goes to the active viewport instead of the view table. The 1 before the
  // name asks for perspective, where the cameras above pass 0.
  w.camera(TKE_View, {5, 5, 5}, {1, 1, 1}, {0, 0, 1}, 8, 6, 1, "");
  // Names, size, rotation, width scale, underline.
  w.textFont(0x1 | 0x2 | 0x10 | 0x40 | 0x800, 0, "Arial", 2.5f, 90.0f, 0.5f, 0.0f);
  w.text(TKE_Text, {1, 2, 3}, 0, "abc");
  w.closeSegment();
  ASSERT_EQ(importModel(w), OdDwfImport::success);

  OdDbViewTablePtr views = OdDbViewTable::cast(database->getViewTableId().openObjectOrThrow());
  OdDbViewTableRecordPtr front =
      OdDbViewTableRecord::cast(views->getAt(u"Front").openObjectOrThrow());
  expectPoint(front->target(), {0, 0, 0}, "target");
  // The view direction runs from the target back to the camera: (0, -10, 0) - (0, 0, 0),
  // normalized to (0, -1, 0). Adding it to the origin turns the vector into a point that
  // expectPoint can compare.
  expectPoint(OdGePoint3d::kOrigin + front->viewDirection().normal(), {0, -1, 0}, "direction");
  EXPECT_NEAR(front->width(), 40.0, kTolerance);
  EXPECT_NEAR(front->height(), 30.0, kTolerance);
  EXPECT_FALSE(front->perspectiveEnabled());
  OdDbViewportTablePtr viewports =
      OdDbViewportTable::cast(database->getViewportTableId().openObjectOrThrow());
  OdDbViewportTableRecordPtr active =
      OdDbViewportTableRecord::cast(viewports->getAt(u"*Active").openObjectOrThrow());
  expectPoint(active->target(), {1, 1, 1}, "active target");
  EXPECT_TRUE(active->perspectiveEnabled());

  const auto texts = openAll<OdDbText>(entitiesOf(block(u"top")));
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_DOUBLE_EQ(texts[0]->height(), 2.5);
  expectPoint(texts[0]->position(), {1, 2, 3}, "text");
  // The style is reached through the database's current text style, so this also shows that the
  // font was applied to that one.
  OdDbTextStyleTableRecordPtr style =
      OdDbTextStyleTableRecord::cast(database->getTEXTSTYLE().openObjectOrThrow());
  OdString typeface;
  bool bold = false, italic = false;
  int charset = 0, pitch = 0;
  style->font(typeface, bold, italic, charset, pitch);
  EXPECT_EQ(typeface, OdString(u"Arial"));
  EXPECT_DOUBLE_EQ(style->xScale(), 0.5);
}

TEST_F(W3dSegments, SectionResults) {
  W3dStreamWriter w;
  w.openSegment("top").line({0, 0, 0}, {1, 0, 0}).closeSegment();
  const std::vector<std::uint8_t> stream = streamOf(w);
  struct Case {
    const char* what;
    std::vector<std::uint8_t> package;
    bool importW3d;
    OdInt32 result;
  };
  // A model section that is well formed but lists just its descriptor, so the import finds the
  // section and no stream to read in it.
  const std::string noStream =
      "<dwf:Section type=\"com.autodesk.dwf.eModel\" name=\"M\" title=\"Model\"><dwf:Toc>"
      "<dwf:Resource role=\"descriptor\" mime=\"text/xml\" href=\"d.xml\"/></dwf:Toc>"
      "</dwf:Section>";
  // An entry whose stored size and checksum promise more than its data holds.
  std::vector<PackageEntry> damaged = lumdex::dwf::test::readPackageEntries(modelPackage(stream));
  // The name must match the entry that modelPackage writes. If it did not, the package would stay
  // intact and the case would fail by importing successfully.
  for (PackageEntry& entry : damaged)
    if (entry.name == "M\\model.w3d")
      entry.declaredSize = entry.bytes.size() + 4000;
  const Case cases[] = {
      {"imported", modelPackage(stream), true, OdDwfImport::success},
      {"not wanted", modelPackage(stream), false, OdDwfImport::success},
      {"encrypted", modelPackage(stream, "application/x-w3d-s"), true, OdDwfImport::encrypted},
      {"damaged W3D entry", lumdex::dwf::test::writeDwfPackage(damaged), true,
       OdDwfImport::bad_input},
      {"no W3D resource",
       lumdex::dwf::test::writeDwfPackage(
           {{"manifest.xml", bytesOf(lumdex::dwf::test::manifestXml(noStream))},
            {"d.xml", bytesOf("<x/>")}}),
       true, OdDwfImport::bad_input},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new database for each case, handed to the importer's properties before the run. Otherwise
    // the "top" of the first case would still be found in the later ones.
    database = host.createDatabase(true);
    properties().setDatabase(database.get());
    properties().setImportW3d(c.importW3d);
    EXPECT_EQ(importBytes(c.package), c.result);
    // "top" may exist only after a successful import that wanted W3D. The "not wanted" case is a
    // success as well, but it leaves the database without the block.
    EXPECT_EQ(blockNamed(u"top").isNull(), c.result != OdDwfImport::success || !c.importW3d);
    EXPECT_EQ(entitiesOf(database->getModelSpaceId()).size(),
              c.result == OdDwfImport::success && c.importW3d ? 1u : 0u);
  }
}

TEST_F(W3dSegments, TruncatedStreamsImportWhatTheyHoldAndSaySo) {
  // The warnings about the model (the fixture's text also warns of its font).
  const auto modelWarnings = [this] {
    // Keeps the warnings that start with the prefix, as position 0 means a match at the very
    // beginning.
    std::vector<OdString> found;
    for (const OdString& warning : host.warnings)
      if (warning.findSubstring(u"The model ") == 0)
        found.push_back(warning);
    return found;
  };
  const std::vector<std::uint8_t> whole = streamOf(modelFixture());
  ASSERT_EQ(importBytes(modelPackage(whole)), OdDwfImport::success);
  EXPECT_TRUE(modelWarnings().empty());
  // Steps of 37 bytes let the cuts fall at many different places, inside opcodes as well as
  // between them. The cut stays below the full size, so each part really is incomplete.
  for (std::size_t cut = 1; cut < whole.size(); cut += 37) {
    SCOPED_TRACE(cut);
    database = host.createDatabase(true);
    properties().setDatabase(database.get());
    // The host outlives the rounds and collects warnings, so without this the count of one would
    // fail from the second round on.
    host.warnings.clear();
    const std::vector<std::uint8_t> part(whole.begin(), whole.begin() + std::ptrdiff_t(cut));
    EXPECT_EQ(importBytes(modelPackage(part)), OdDwfImport::success);
    const std::vector<OdString> warnings = modelWarnings();
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].findSubstring(u"The model \"Model\" is read only in part"), 0)
        << warnings[0].ansiChars();
  }
}

TEST_F(W3dSegments, AModelStopsWhereTheImportsObjectBudgetIsSpent) {
  W3dStreamWriter w;
  w.openSegment("top");
  // The repeated name makes the stream compress well and makes the blocks count up: "s", "s1" and
  // so on, up to "s1999" for the last of the 2,000 segments.
  for (int i = 0; i < 2000; ++i)
    w.openSegment("s").line({0, 0, 0}, {1, 0, 0}).closeSegment();
  w.closeSegment();
  const std::vector<std::uint8_t> package = modelPackage(streamOf(w));
  // The premise of the test: with fewer than 1000 bytes and one object per byte, 2,000 segments
  // cannot fit into the budget.
  ASSERT_LT(package.size(), std::size_t(1000));
  // One object per byte of the package: the segments stop short of their 2,000 blocks.
  importer->setObjectBudgetFloor(0);
  ASSERT_EQ(importBytes(package), OdDwfImport::success);
  // The limit may be overrun by a few objects, at most four, but not by an amount that grows with
  // the number of segments.
  EXPECT_LE(importer->objectsCreated(), package.size() + 4);
  EXPECT_FALSE(blockNamed(u"top").isNull());
  EXPECT_TRUE(blockNamed(u"s1999").isNull());
  // Exactly one warning: the stop is reported once, not again for each segment that follows.
  ASSERT_EQ(host.warnings.size(), 1u);
  EXPECT_EQ(host.warnings[0].findSubstring(u"The model \"Model\" stops: the import has made "), 0)
      << host.warnings[0].ansiChars();
}

TEST_F(W3dGeometry, ModelFixtureGivesItsEntities) {
  ASSERT_EQ(importModel(modelFixture()), OdDwfImport::success);

  // Model space holds the top segment; the top holds the child, the library reference once.
  EXPECT_EQ(referencedBlocks(database->getModelSpaceId()), std::vector<std::string>{"top"});
  EXPECT_EQ(referencedBlocks(block(u"top")),
            (std::vector<std::string>{"child", "_Include Library__part"}));
  const OdDbObjectId child = block(u"child");
  std::map<std::string, int> counts = classCounts(child);
  // The map is compared as a whole, so an extra entity of another class fails the test just as a
  // missing one does.
  EXPECT_EQ(counts, (std::map<std::string, int>{{"AcDbArc", 1},
                                                {"AcDbCircle", 1},
                                                {"AcDbEllipse", 1},
                                                {"AcDbHatch", 1},
                                                {"AcDbLine", 1},
                                                {"AcDb3dPolyline", 1},
                                                {"AcDbSolid", 1},
                                                {"AcDbPolyFaceMesh", 1},
                                                {"AcDbSpline", 1},
                                                {"AcDbText", 1}}));
  const std::vector<OdDbObjectId> ids = entitiesOf(child);
  for (const auto& entity : openAll<OdDbEntity>(ids)) {
    const std::string name = entity->getRxClass()->name().ansiChars();
    // The fixture's colour belongs to line work. The fill, the solid, the mesh as a whole and the
    // text must stay without it, while the mesh carries colours on its faces.
    const bool line = name != "AcDbHatch" && name != "AcDbSolid" && name != "AcDbPolyFaceMesh" &&
                      name != "AcDbText";
    EXPECT_EQ(hasRgb(*entity, 255, 127, 0), line) << name;
  }

  const auto circle = openAll<OdDbCircle>(ids);
  ASSERT_EQ(circle.size(), 1u);
  expectPoint(circle[0]->center(), {0, 0, 0}, "circle");
  EXPECT_NEAR(circle[0]->radius(), 1.0, kTolerance);
  const auto arc = openAll<OdDbArc>(ids);
  ASSERT_EQ(arc.size(), 1u);
  expectPoint(arc[0]->center(), {2, 0, 0}, "arc");
  OdGePoint3d start, end;
  arc[0]->getStartPoint(start);
  arc[0]->getEndPoint(end);
  // From the first point through the middle one to the last, whichever way the normal points.
  const bool forward = arc[0]->normal().z > 0;
  expectPoint(forward ? start : end, {3, 0, 0}, "arc start");
  expectPoint(forward ? end : start, {1, 0, 0}, "arc end");
  // Three points on one line have no circle through them, so that arc is kept as a line from its
  // first point to its last.
  const auto line = openAll<OdDbLine>(ids);
  ASSERT_EQ(line.size(), 1u);
  expectPoint(line[0]->startPoint(), {0, 0, 0}, "collinear arc");
  expectPoint(line[0]->endPoint(), {2, 2, 2}, "collinear arc");

  const auto ellipse = openAll<OdDbEllipse>(ids);
  ASSERT_EQ(ellipse.size(), 1u);
  expectPoint(OdGePoint3d::kOrigin + ellipse[0]->normal(), {0, 0, 1}, "ellipse normal");
  EXPECT_NEAR(ellipse[0]->radiusRatio(), 0.5, kTolerance);
  const auto hatch = openAll<OdDbHatch>(ids);
  ASSERT_EQ(hatch.size(), 1u);
  EXPECT_EQ(hatch[0]->patternName(), OdString(u"SOLID"));
  EXPECT_EQ(hatch[0]->numLoops(), 1);
  OdGeExtents3d filled;
  ASSERT_EQ(hatch[0]->getGeomExtents(filled), eOk);
  // The hatch has to lie at the ellipse's own height, z = 5, and not on the ground plane. The half
  // sizes 2 and 1 agree with the radius ratio of 0.5.
  expectPoint(filled.minPoint(), {-2, -1, 5}, "hatch extents");
  expectPoint(filled.maxPoint(), {2, 1, 5}, "hatch extents");

  const auto polyline = openAll<OdDb3dPolyline>(ids);
  ASSERT_EQ(polyline.size(), 1u);
  EXPECT_FALSE(polyline[0]->isClosed());
  const auto solid = openAll<OdDbSolid>(ids);
  ASSERT_EQ(solid.size(), 1u);
  OdGePoint3d corner;
  solid[0]->getPointAt(2, corner);
  expectPoint(corner, {0, 1, 0}, "solid corner 2");

  const auto spline = openAll<OdDbSpline>(ids);
  ASSERT_EQ(spline.size(), 1u);
  int degree = 0;
  // The flag starts as true so that the check for a non-rational curve cannot pass on a value that
  // was never written.
  bool rational = true, closed = true, periodic = true;
  OdGePoint3dArray points;
  OdGeDoubleArray knots, weights;
  double pointTolerance = 0, knotTolerance = 0;
  spline[0]->getNurbsData(degree, rational, closed, periodic, points, knots, weights,
                          pointTolerance, knotTolerance);
  EXPECT_EQ(degree, 3);
  EXPECT_FALSE(rational);
  EXPECT_EQ(points.length(), 4u);
  // A spline has control points + degree + 1 knots: 4 + 3 + 1 = 8.
  EXPECT_EQ(knots.length(), 8u);

  const auto text = openAll<OdDbText>(ids);
  ASSERT_EQ(text.size(), 1u);
  EXPECT_EQ(text[0]->textString(), OdString(u"\u4E2D\u6587"));

  const auto mesh = openAll<OdDbPolyFaceMesh>(ids);
  ASSERT_EQ(mesh.size(), 1u);
  const Mesh shell = meshOf(*mesh[0]);
  EXPECT_EQ(shell.points.size(), 14u);
  // 4 triangles for the hexagon (coloured), 8 for the ring around the hole.
  ASSERT_EQ(shell.faces.size(), 12u);
  double hexagon = 0, ring = 0;
  // The faces are expected in the order of the shell: the hexagon's triangles at 0 to 3, then the
  // ring's.
  for (std::size_t i = 0; i < shell.faces.size(); ++i) {
    ASSERT_EQ(shell.faces[i].vertices.size(), 3u) << i;
    const bool first = i < 4;
    EXPECT_EQ(shell.faces[i].color.isByColor(), first) << i;
    if (first) {
      EXPECT_EQ(shell.faces[i].color.green(), 127);
    }
    (first ? hexagon : ring) += triangleArea(shell, shell.faces[i]);
    // The hexagon uses points 1 to 6 and the ring those from 7 on. An index on the wrong side
    // means that a triangle joins the two faces.
    for (OdInt16 index : shell.faces[i].vertices)
      EXPECT_EQ(index > 6, !first) << i;
  }
  EXPECT_NEAR(hexagon, 4 * 1.7 + 2 * 1.7, 1e-5);
  // The area shows that the hole stays open, because triangles laid across it would add to the
  // sum. The tolerance is wider than kTolerance, as float coordinates are multiplied and added up.
  EXPECT_NEAR(ring, 12.0, 1e-5);

  const auto library = openAll<OdDbLine>(entitiesOf(block(u"_Include Library__part")));
  EXPECT_EQ(library.size(), 1u);
  OdDbViewTablePtr views = OdDbViewTable::cast(database->getViewTableId().openObjectOrThrow());
  EXPECT_FALSE(views->getAt(u"Front").isNull());
}

TEST_F(W3dGeometry, ChordsWedgesAndShapesWithoutFill) {
  W3dStreamWriter w;
  w.openSegment("top");
  // No arc or circle is expected below, so this chord and the wedge after it leave nothing. The
  // second wedge has collinear points and accounts for the one line.
  w.circle(TKE_Circular_Chord, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  w.circle(TKE_Circular_Wedge, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0});
  w.circle(TKE_Circular_Wedge, {0, 0, 0}, {1, 0, 0}, {2, 0, 0});
  w.ellipse(TKE_Elliptical_Arc, {0, 0, 0}, {2, 0, 0}, {0, 1, 0}, 0.0f, 0.25f);
  // Five corners are more than the four an AcDbSolid can hold, so the polygon keeps its outline
  // and gets no fill.
  w.polypoint(TKE_Polygon, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0.5f, 2, 0}, {0, 1, 0}});
  // A quad face with its colour: one record with 1-based indices. A coloured square in the
  // XZ plane around an uncoloured hole: every triangle of the ring takes the square's colour.
  w.shell({{0, 0, 0},
           {1, 0, 0},
           {1, 1, 0},
           {0, 1, 0},
           {0, 0, 0},
           {4, 0, 0},
           {4, 0, 4},
           {0, 0, 4},
           {1, 0, 1},
           {1, 0, 3},
           {3, 0, 3},
           {3, 0, 1}},
          {4, 3, 2, 1, 0, 4, 4, 5, 6, 7, -4, 8, 9, 10, 11},
          {{1, {1.0f, 0.5f, 0.0f}}, {1, {0.0f, 0.0f, 1.0f}}, {0, {}}});
  w.closeSegment();
  ASSERT_EQ(importModel(w), OdDwfImport::success);

  const OdDbObjectId top = block(u"top");
  EXPECT_EQ(
      classCounts(top),
      (std::map<std::string, int>{
          {"AcDbLine", 1}, {"AcDbEllipse", 1}, {"AcDb3dPolyline", 1}, {"AcDbPolyFaceMesh", 1}}));
  const auto ellipse = openAll<OdDbEllipse>(entitiesOf(top));
  ASSERT_EQ(ellipse.size(), 1u);
  // The ends are given as fractions of a full turn, so 0.25 becomes pi / 2. An open arc encloses
  // no area, and the counts above include no hatch.
  EXPECT_NEAR(ellipse[0]->endAngle(), std::numbers::pi / 2, kTolerance);
  const auto mesh = openAll<OdDbPolyFaceMesh>(entitiesOf(top));
  ASSERT_EQ(mesh.size(), 1u);
  const Mesh quad = meshOf(*mesh[0]);
  // One record for the quad and eight triangles for the ring, whose border has 4 outer and 4 hole
  // corners. The -4 in the face list marks the hole that belongs to the square before it.
  ASSERT_EQ(quad.faces.size(), 9u);
  double ring = 0;
  // Starts at 1 because face 0 is the quad, which is checked on its own below.
  for (std::size_t i = 1; i < quad.faces.size(); ++i) {
    EXPECT_TRUE(quad.faces[i].color.isByColor()) << i;
    EXPECT_EQ(quad.faces[i].color.blue(), 255) << i;
    ring += triangleArea(quad, quad.faces[i]);
  }
  // The square of 4 by 4 less the hole of 2 by 2: 16 - 4 = 12. With the hole filled it would be
  // 16.
  EXPECT_NEAR(ring, 12.0, 1e-5);
  // The stream's 3, 2, 1, 0, each raised by one. The order has to survive, since reversing it
  // would turn the face over.
  EXPECT_EQ(quad.faces[0].vertices, (std::vector<OdInt16>{4, 3, 2, 1}));
  EXPECT_TRUE(quad.faces[0].color.isByColor());
  EXPECT_EQ(quad.faces[0].color.red(), 255);
  EXPECT_EQ(quad.faces[0].color.green(), 127);
  EXPECT_EQ(quad.faces[0].color.blue(), 0);
}

TEST_F(W3dGeometry, LargeShellsSplitIntoMeshesWithoutWrappedIndices) {
  // 11000 separate triangles over 33000 points: more than one mesh can index.
  constexpr int kTriangles = 11000;
  std::vector<W3dPoint> points;
  std::vector<std::int32_t> faces;
  // No two triangles share a point, so triangle t owns points 3t to 3t + 2 and the loop below can
  // find its source from a running number.
  for (int t = 0; t < kTriangles; ++t) {
    const float x = float(t);
    points.insert(points.end(), {{x, 0, 0}, {x + 1, 0, 0}, {x, 1, 0}});
    faces.insert(faces.end(), {3, 3 * t, 3 * t + 1, 3 * t + 2});
  }
  W3dStreamWriter w;
  w.openSegment("top").shell(points, faces).closeSegment();
  ASSERT_EQ(importModel(w), OdDwfImport::success);

  const auto meshes = openAll<OdDbPolyFaceMesh>(entitiesOf(block(u"top")));
  // Face indices are signed 16-bit, so a mesh can address 32767 points, or 10922 whole triangles
  // of this kind. The 11000 need a second mesh.
  ASSERT_EQ(meshes.size(), 2u);
  // Counts across both meshes and is not reset between them, so the split must also keep the
  // triangles in the order of the stream.
  int triangle = 0;
  for (const auto& entity : meshes) {
    const Mesh mesh = meshOf(*entity);
    EXPECT_LE(mesh.points.size(), 32767u);
    for (const Face& face : mesh.faces) {
      ASSERT_EQ(face.vertices.size(), 3u);
      for (std::size_t k = 0; k < 3; ++k) {
        // A wrapped index would show up as negative, 32768 becoming -32768. This has to be an
        // assertion, because the index is used to read the points next.
        ASSERT_GE(face.vertices[k], 1);
        ASSERT_LE(std::size_t(face.vertices[k]), mesh.points.size());
        // Comparing positions also catches an index that is in range but still counts from the
        // first mesh's points.
        expectPoint(mesh.points[std::size_t(face.vertices[k] - 1)],
                    pointOf(points[std::size_t(3 * triangle) + k]), "split vertex");
      }
      ++triangle;
    }
  }
  // No triangle may be lost or doubled where one mesh ends and the next begins.
  EXPECT_EQ(triangle, kTriangles);
}
