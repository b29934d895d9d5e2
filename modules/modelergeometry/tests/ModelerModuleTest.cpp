// The module "ModelerGeometry": its classes and service, the tessellation block, the creators'
// reading and writing of ACIS streams, and the real geometry that takes a raw body's place in an
// entity when the module is in the module table.
#include "modules/modelergeometry/ModelerModule.h"
#include "modules/modelergeometry/OdModelerGeometryCreatorImpl.h"
#include "modules/modelergeometry/OdModelerGeometryImpl.h"

#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/values/OdCmColor.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "database/entities/solids/OdDbModelerGeometry.h"
#include "database/entities/solids/OdDbModelerGeometryImpl.h"
#include "database/entities/solids/OdDbSurfaceCurves.h"
#include "database/entities/solids/OdModelerGeometryOnDemand.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "geometry/curves/OdGeLineSeg3d.h"
#include "geometry/values/OdGeInterval.h"
#include "geometry/values/OdGePoint2d.h"
#include "modeler/acis/entities/ColoredEntity.h"
#include "modeler/acis/file/File.h"
#include "modeler/acis/topology/Body.h"
#include "modeler/acis/topology/Face.h"
#include "modeler/acis/topology/Vertex.h"
#include "runtime/containers/RxDictionary.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxClass.h"
#include "runtime/streams/MemoryStream.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/system/RxInit.h"
#include "runtime/system/RxStaticModuleTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

namespace {

// Gives null when the name is not in the class dictionary, which is how the start and stop test
// sees that a class is gone. The raw pointer stays usable only while the class is registered.
OdRxClass* registeredClass(const OdChar* name) {
  return OdRxClass::cast(odrxGetClassDictionary()->getByKey(OdString(name)).get()).get();
}

// Bytes of a stream, from its start.
std::string contentOf(OdStreamBuf* stream) {
  // The string is sized from the stream length first, so getBytes can fill it in one call. The
  // rewind matters because a stream that has just been written stands at its end.
  std::string bytes(std::size_t(stream->length()), '\0');
  stream->rewind();
  if (!bytes.empty())
    stream->getBytes(bytes.data(), OdUInt32(bytes.size()));
  return bytes;
}

// The counterpart of contentOf: the bytes go into a fresh memory stream, which is rewound so that
// a reader starts at the first byte instead of after the last one. Empty input gives an empty
// stream.
OdStreamBufPtr streamOf(const std::string& bytes) {
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(1024);
  if (!bytes.empty())
    stream->putBytes(bytes.data(), OdUInt32(bytes.size()));
  stream->rewind();
  return stream;
}

// SAT text of a box (half lengths as given) from the primitive templates.
std::string boxSat(double x, double y, double z) {
  // The box passes through the file writer, so the readers under test get real SAT text and not a
  // hand-made sample. A write that fails is reported here, but the function still returns whatever
  // reached the stream.
  ACIS::File file;
  file.createBox(x, y, z);
  const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(1024);
  EXPECT_TRUE(file.write(stream.get(), ACIS::File::kSatWord, true));
  return contentOf(stream.get());
}

// Counts by reading the bytes back into a fresh file and testing the type of each entity. Bytes
// that cannot be read give -1, so an expected 0 also proves that the file was readable.
int bodiesOf(const std::string& bytes) {
  ACIS::File file;
  const OdStreamBufPtr stream = streamOf(bytes);
  if (!file.read(stream.get(), nullptr, true, false))
    return -1;
  int count = 0;
  for (OdInt32 i = 0; i < file.entityCount(); ++i)
    count += dynamic_cast<ACIS::Body*>(file.entityAt(i)) ? 1 : 0;
  return count;
}

// The table ends with an entry of null pointers, as does the one below.
const OdRxStaticModuleEntry kWithModeler[] = {
    {ModelerModule::kModuleName, &ModelerModule::createModule}, {nullptr, nullptr}};
// Holds just the end entry, so a lookup by module name finds nothing.
const OdRxStaticModuleEntry kWithoutModeler[] = {{nullptr, nullptr}};

// The tests swap the process-wide static module table and load the module through the linker. The
// fixture remembers the table it found and puts it back, so one test's choice of table does not
// reach the next.
class ModelerModuleTest : public ::testing::Test {
protected:
  // Runs after the test body has returned, when its local geometries and creators are already
  // released, and before the members below are destroyed. The module is therefore unloaded while
  // the entity scope still exists.
  ~ModelerModuleTest() override {
    odrxGetDynamicLinker()->unloadModule(ModelerModule::kModuleName);
    odrxSetStaticModuleTable(m_previous);
  }

  // The table has to be in place before getModelerGeometryCreator is called, because that call
  // depends on finding the module. It returns a class and not an object, so each call here makes
  // its own creator instance.
  OdModelerGeometryCreatorPtr newCreator() {
    odrxSetStaticModuleTable(kWithModeler);
    OdRxClass* creatorClass = getModelerGeometryCreator();
    EXPECT_NE(creatorClass, nullptr);
    return OdModelerGeometryCreator::castChecked(creatorClass->createInstance().get());
  }

  // Taken during construction, before a test body can replace the table.
  const OdRxStaticModuleEntry* m_previous = odrxStaticModuleTable();
  OdTestEntityScope scope;
};

// Drives the module by hand, without the linker, so the test itself has to call initApp, uninitApp
// and deleteModule in that order.
TEST_F(ModelerModuleTest, StartRegistersTheClassesAndTheCreatorServiceAndStopRemovesThem) {
  OdRxModule* module = ModelerModule::createModule(ModelerModule::kModuleName);
  module->initApp();
  // Each class is listed with its direct parent. The same rows are used twice: after the start
  // each name must be found, and after the stop none may be.
  const struct {
    const OdChar* name;
    const OdChar* parent;
  } rows[] = {{u"OdModelerGeometryNRImpl", u"OdModelerGeometry"},
              {u"OdModelerGeometryImpl", u"OdModelerGeometryNRImpl"},
              {u"OdModelerGeometryCreatorImpl", u"OdModelerGeometryCreator"},
              {u"OdModelerGeometryCreatorABImpl", u"OdModelerGeometryCreatorImpl"}};
  for (const auto& row : rows) {
    OdRxClass* found = registeredClass(row.name);
    ASSERT_NE(found, nullptr);
    ASSERT_NE(found->parentClass(), nullptr);
    EXPECT_EQ(found->parentClass()->name(), OdString(row.parent));
  }
  // The service is the creator's class, not an instance.
  const OdRxObjectPtr service =
      odrxGetServiceDictionary()->getByKey(OdString(u"OdModelerGeometryCreator"));
  EXPECT_EQ(service.get(), OdModelerGeometryCreatorABImpl::classDescriptor());
  // The plain creator makes no geometry; the other one makes the real geometry.
  EXPECT_TRUE(OdModelerGeometryCreatorImpl::createObject()->createModeler().isNull());
  const OdModelerGeometryPtr made = OdModelerGeometryCreatorABImpl::createObject()->createModeler();
  EXPECT_FALSE(OdModelerGeometryImpl::cast(made.get()).isNull());
  // A second start without a stop in between throws. The module remains started after that, so the
  // single uninitApp below still has to remove everything.
  EXPECT_THROW(module->initApp(), OdError);

  module->uninitApp();
  for (const auto& row : rows)
    EXPECT_EQ(registeredClass(row.name), nullptr);
  // The service entry has to go together with the classes, since it refers to one of them.
  EXPECT_FALSE(odrxGetServiceDictionary()->hasKey(OdString(u"OdModelerGeometryCreator")));
  module->deleteModule();
}

// The block is reached through a static accessor, so it is shared by the whole process and not
// held per module object. That is why the test takes a copy first and writes it back at the end.
TEST_F(ModelerModuleTest, TessellationBlockHasItsDefaultsAndIsCopiedWhole) {
  const wrRenderParams saved = ModelerModule::tessellationParams();
  OdRxModule* raw = ModelerModule::createModule(ModelerModule::kModuleName);
  auto* module = static_cast<ModelerModule*>(raw);
  wrRenderParams block;
  // Set to something other than the default, so that the 10000 expected below can only come from
  // getTessellationParams overwriting it.
  block.limitParam = 1;
  module->getTessellationParams(&block);
  EXPECT_EQ(block.limitParam, 10000u);
  EXPECT_EQ(block.realParamA, 0.0);
  EXPECT_EQ(block.realParamB, 15.0);
  EXPECT_EQ(block.realParamC, 0.0);
  EXPECT_EQ(block.realParamD, 0.0);
  EXPECT_EQ(block.shortParam, 2);
  EXPECT_EQ(block.intParam, 0);
  EXPECT_FALSE(block.flagParamA);
  EXPECT_FALSE(block.flagParamB);

  block.realParamB = 20.0;
  block.flagParamB = true;
  EXPECT_EQ(module->setTessellationParams(&block), eOk);
  // A null block is accepted and changes nothing: the copy read next still has the 20.0 and the
  // flag set by the call before.
  EXPECT_EQ(module->setTessellationParams(nullptr), eOk);
  wrRenderParams copy;
  module->getTessellationParams(&copy);
  EXPECT_EQ(copy.realParamB, 20.0);
  EXPECT_TRUE(copy.flagParamB);

  // The interval is newly allocated for the caller, hence the unique_ptr.
  const std::unique_ptr<OdGeInterval> interval(module->newDefaultInterval());
  ASSERT_TRUE(interval);
  EXPECT_FALSE(interval->isBounded());
  EXPECT_EQ(interval->tolerance(), 1e-12);
  // Without this the 20.0 and the flag would remain for later users of the block in the same
  // process, including a repeat of this test, which expects the defaults.
  ModelerModule::tessellationParams() = saved;
  raw->deleteModule();
}

// Also covers input that holds no usable body, where the result code and the number of geometries
// have to be looked at separately.
TEST_F(ModelerModuleTest, ReadModelersGivesOneGeometryPerBody) {
  const OdModelerGeometryCreatorPtr creator = newCreator();
  struct Case {
    const char* name;
    std::string bytes;
    OdResult result;
    unsigned geometries;
  };
  // A data set without a body is refused by the body reader and taken whole (5).
  const std::string noBody = "700 0 1 0\n12 Lumdex Tests 12 ACIS 7.0 NT 24 Wed May 02 09:40:07 "
                             "2007\n1 9.9999999999999995e-007 1e-010\nEnd-of-ACIS-data\n";
  // Code and count do not follow each other. The data set without a body reports eInvalidInput and
  // still leaves one geometry, while text that is no ACIS data reports eOk and leaves none.
  const Case cases[] = {
      {"one body", boxSat(1, 2, 3), eOk, 1},
      {"two data sets", boxSat(1, 2, 3) + boxSat(4, 5, 6), eOk, 2},
      {"no body", noBody, eInvalidInput, 1},
      {"no ACIS data", "not ACIS data at all\n", eOk, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new array per case, so the expected count is that of this case alone.
    OdArray<OdModelerGeometryPtr> geometries;
    EXPECT_EQ(creator->readModelers(geometries, streamOf(c.bytes).get(), true), c.result);
    // An assertion and not an expectation, because the loop after it makes sense only for the
    // right number of geometries.
    ASSERT_EQ(geometries.length(), c.geometries);
    for (const OdModelerGeometryPtr& geometry : geometries)
      EXPECT_FALSE(OdModelerGeometryImpl::cast(geometry.get()).isNull());
  }
  // The two data sets in order: the second box is the larger one.
  OdArray<OdModelerGeometryPtr> boxes;
  creator->readModelers(boxes, streamOf(boxSat(1, 2, 3) + boxSat(4, 5, 6)).get(), true);
  ASSERT_EQ(boxes.length(), 2u);
  double first = 0.0;
  double second = 0.0;
  boxes[0]->getPerimeter(first);
  boxes[1]->getPerimeter(second);
  // A box has four edges in each direction, so the perimeter is 4 * (1 + 2 + 3) = 24, and 4 * (4 +
  // 5 + 6) = 60 for the second. The arguments of createBox therefore act as full edge lengths.
  EXPECT_NEAR(first, 24.0, 1e-9);
  EXPECT_NEAR(second, 60.0, 1e-9);
  // A null stream is an error, unlike a stream without ACIS data, which gives eOk.
  EXPECT_EQ(creator->readModelers(boxes, nullptr, true), eInvalidInput);
}

// Goes the opposite way to the reading test: two geometries read from two data sets are written to
// one stream, and a single read of that stream has to find both bodies.
TEST_F(ModelerModuleTest, WriteModelersMergesTheBodies) {
  const OdModelerGeometryCreatorPtr creator = newCreator();
  OdArray<OdModelerGeometryPtr> geometries;
  creator->readModelers(geometries, streamOf(boxSat(1, 2, 3) + boxSat(4, 5, 6)).get(), true);
  ASSERT_EQ(geometries.length(), 2u);
  const OdStreamBufPtr merged = OdMemoryStream::createWithPageSize(1024);
  ASSERT_EQ(creator->writeModelers(geometries, merged.get(), ACIS::File::kSatWord, true), eOk);
  EXPECT_EQ(bodiesOf(contentOf(merged.get())), 2);

  // An empty array still writes a merged, empty file; a null stream is refused.
  const OdStreamBufPtr empty = OdMemoryStream::createWithPageSize(1024);
  ASSERT_EQ(creator->writeModelers(OdArray<OdModelerGeometryPtr>(), empty.get(),
                                   ACIS::File::kSatWord, true),
            eOk);
  // Something must be written even for no geometries. The count of 0 on the next line then shows
  // that it is a readable file, as unreadable bytes would count as -1.
  EXPECT_GT(empty->length(), 0u);
  EXPECT_EQ(bodiesOf(contentOf(empty.get())), 0);
  EXPECT_EQ(creator->writeModelers(geometries, nullptr, 0, true), eInvalidInput);
}

// The array mixes a line with a region, so the test covers both the choice of entities and the
// colour that the written faces receive.
TEST_F(ModelerModuleTest, WriteEntitiesTakesSolidsBodiesAndRegionsInTheirColours) {
  const OdModelerGeometryCreatorPtr creator = newCreator();
  // A region without colour attributes of its own, in a true colour.
  const OdGePoint3d corners[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0)};
  OdGeLineSeg3d sides[3];
  const OdGeCurve3d* pointers[3];
  for (int i = 0; i < 3; ++i) {
    // Each side runs from one corner to the next. The remainder brings the third side back to
    // corner 0, which closes the loop.
    sides[i].set(corners[i], corners[(i + 1) % 3]);
    pointers[i] = &sides[i];
  }
  // Nothing here deletes the file once setFile has handed it to the geometry.
  auto* file = new ACIS::File;
  ASSERT_TRUE(file->createRegion(pointers, 3));
  const OdModelerGeometryPtr body = creator->createModeler();
  static_cast<OdModelerGeometryNRImpl*>(body.get())->setFile(file);
  OdDbRegionPtr region = OdDbRegion::createObject();
  region->setModelerGeometry(body.get());
  OdCmColor red;
  red.setRGB(255, 0, 0);
  region->setColor(red);
  OdDbEntityPtrArray entities;
  // The line has no ACIS body. It must be passed over without turning the result into an error, so
  // one body is expected from two entities.
  entities.append(OdDbLine::createObject());
  entities.append(region);
  const OdStreamBufPtr out = OdMemoryStream::createWithPageSize(1024);
  ASSERT_EQ(creator->writeEntities(entities, out.get(), ACIS::File::kSatWord, true), eOk);
  const std::string text = contentOf(out.get());
  EXPECT_EQ(bodiesOf(text), 1);
  // The face carries the true colour and its explicit RGB form.
  EXPECT_NE(text.find("truecolor"), std::string::npos) << text;
  EXPECT_NE(text.find("rgb_color"), std::string::npos) << text;

  // No solid, body or region: an empty merged file.
  OdDbEntityPtrArray lines;
  // Entities that cannot be written are no error even when nothing else is left: the call gives
  // eOk and a readable file with 0 bodies.
  lines.append(OdDbLine::createObject());
  const OdStreamBufPtr none = OdMemoryStream::createWithPageSize(1024);
  ASSERT_EQ(creator->writeEntities(lines, none.get(), ACIS::File::kSatWord, true), eOk);
  EXPECT_EQ(bodiesOf(contentOf(none.get())), 0);
}

// A geometry of the module holding the file.
OdModelerGeometryPtr geometryOf(OdModelerGeometryCreator& creator, ACIS::File* file) {
  const OdModelerGeometryPtr geometry = creator.createModeler();
  // The static cast is unchecked. It relies on createModeler returning OdModelerGeometryImpl,
  // whose parent is OdModelerGeometryNRImpl, as the first test verifies.
  static_cast<OdModelerGeometryNRImpl*>(geometry.get())->setFile(file);
  return geometry;
}

// A right triangle in the plane z = 0 with sides 4, 3 and 5, so its outline is 12 long. The caller
// receives a newly allocated file and has to pass it on, as geometryOf does.
ACIS::File* triangleRegion() {
  const OdGePoint3d corners[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(4, 0, 0), OdGePoint3d(4, 3, 0)};
  OdGeLineSeg3d sides[3];
  const OdGeCurve3d* pointers[3];
  for (int i = 0; i < 3; ++i) {
    sides[i].set(corners[i], corners[(i + 1) % 3]);
    pointers[i] = &sides[i];
  }
  auto* file = new ACIS::File;
  EXPECT_TRUE(file->createRegion(pointers, 3));
  return file;
}

// A region on a layer of colour 3 in ByLayer, beside one in ByBlock: the first one's face takes
// the layer's RGB, the other's keeps index 0 and gets no RGB of its own.
TEST_F(ModelerModuleTest, WriteEntitiesGivesByLayerFacesTheLayersRgb) {
  const OdModelerGeometryCreatorPtr creator = newCreator();
  OdTestEntityDatabase drawing;
  const OdDbObjectId green = drawing.addLayer(u"Green");
  {
    // The inner block limits how long the layer is open for writing: the pointer is released
    // before the regions are put on the layer and their colour is looked up through it.
    const OdDbLayerTableRecordPtr layer =
        OdDbLayerTableRecord::cast(green.openObjectOrNull(OdDb::kForWrite).get());
    ASSERT_FALSE(layer.isNull());
    layer->setColorIndex(3);
  }
  // Colour index 256 is ByLayer, 0 ByBlock.
  const auto regionIn = [&](OdUInt16 colorIndex, const OdDbObjectId& layer) {
    // The defaults are applied first, because they set layer and colour themselves and would
    // otherwise replace the values given below.
    OdDbRegionPtr region = OdDbRegion::createObject();
    region->setDatabaseDefaults(drawing.database.get());
    region->setModelerGeometry(geometryOf(*creator, triangleRegion()).get());
    EXPECT_EQ(region->setLayerId(layer), eOk);
    EXPECT_EQ(region->setColorIndex(colorIndex), eOk);
    return region;
  };
  OdDbEntityPtrArray entities;
  entities.append(regionIn(256, green));
  entities.append(regionIn(0, green));
  const OdStreamBufPtr out = OdMemoryStream::createWithPageSize(1024);
  ASSERT_EQ(creator->writeEntities(entities, out.get(), ACIS::File::kSatWord, true), eOk);
  ACIS::File merged;
  // The writer leaves the stream at its end, so reading has to start over from the beginning.
  out->rewind();
  ASSERT_TRUE(merged.read(out.get(), nullptr, true, false));
  int byLayer = 0;
  int byBlock = 0;
  for (OdInt32 index = 0; index < merged.entityCount(); ++index) {
    const auto* face = dynamic_cast<const ACIS::Face*>(merged.entityAt(index));
    if (face == nullptr)
      continue;
    // Values that no real colour has, so a getter that reports success without filling them in
    // fails the comparisons below.
    double red = -1.0;
    double greenPart = -1.0;
    double blue = -1.0;
    OdUInt16 colorIndex = 999;
    // Colour index 3 is pure green, which in channels from 0 to 1 is (0, 1, 0). A face with any
    // other RGB fails here, and so does a ByBlock face that was given one.
    if (face->getRgbColor(red, greenPart, blue)) {
      EXPECT_NEAR(red, 0.0, 1e-9);
      EXPECT_NEAR(greenPart, 1.0, 1e-9);
      EXPECT_NEAR(blue, 0.0, 1e-9);
      ++byLayer;
    } else if (face->getColorIndex(colorIndex) && colorIndex == 0) {
      ++byBlock;
    }
  }
  // The counts are needed because the comparisons in the loop run only for faces that are found.
  // With no faces at all they would pass unnoticed.
  EXPECT_EQ(byLayer, 1);
  EXPECT_EQ(byBlock, 1);
}

TEST_F(ModelerModuleTest, ExplodeGivesRegionsAndCurvesInTheBodysPlace) {
  const OdModelerGeometryCreatorPtr creator = newCreator();
  const OdModelerGeometryPtr box = creator->createModeler();
  box->createBox(1, 2, 3);
  OdDbEntityPtrArray pieces;
  // The array is not empty on purpose: explode has to append. One line and the six faces of the
  // box make 7, and the check of the pieces starts at index 1.
  pieces.append(OdDbLine::createObject());
  ASSERT_TRUE(box->explode(pieces));
  ASSERT_EQ(pieces.length(), 7u);
  for (OdUInt32 i = 1; i < pieces.length(); ++i)
    EXPECT_FALSE(OdDbRegion::cast(pieces[i].get()).isNull()) << i;

  // A moved region explodes into its three sides where the region is.
  const OdModelerGeometryPtr region = geometryOf(*creator, triangleRegion());
  // The triangle spans x from 0 to 4, so after the move its sides have to lie between 10 and 14.
  // Sides starting below 10 would mean that explode dropped the transform.
  region->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  OdDbEntityPtrArray sides;
  ASSERT_TRUE(region->explode(sides));
  ASSERT_EQ(sides.length(), 3u);
  double length = 0.0;
  for (const OdDbEntityPtr& side : sides) {
    const OdDbLinePtr line = OdDbLine::cast(side.get());
    ASSERT_FALSE(line.isNull());
    EXPECT_GE(line->startPoint().x, 10.0 - 1e-9);
    length += line->startPoint().distanceTo(line->endPoint());
  }
  // The sides 4, 3 and 5 add up to 12, which shows that the lines are the whole outline and none
  // of them appears twice.
  EXPECT_NEAR(length, 12.0, 1e-9);

  // A face as an entity of its own.
  OdDbEntityPtr face;
  // Face indices start at 1. A box has six faces, so 7 is the first index past the end and is
  // refused below.
  ASSERT_EQ(box->createSubentityEntity({OdDb::kFaceSubentType, 1}, face), eOk);
  EXPECT_FALSE(OdDbRegion::cast(face.get()).isNull());
  EXPECT_EQ(box->createSubentityEntity({OdDb::kFaceSubentType, 7}, face), eInvalidInput);
  // An object made directly through createObject has no body yet, so there is nothing to explode
  // and the call returns false.
  EXPECT_FALSE(OdModelerGeometryImpl::createObject()->explode(sides));
}

// A face of a moved box extracted as a region lies where the face is: each of its corners, placed
// by the region's transform, is a corner of the moved box.
TEST_F(ModelerModuleTest, FaceOfAMovedBoxBecomesARegionWhereTheFaceIs) {
  const OdModelerGeometryCreatorPtr creator = newCreator();
  const OdModelerGeometryPtr box = creator->createModeler();
  box->createBox(1, 2, 3);
  box->transformBy(OdGeMatrix3d::translation(OdGeVector3d(10, 0, 0)));
  // Several faces are taken because a transform could be right for one orientation and wrong for
  // another.
  for (const OdInt32 index : {1, 2, 5}) {
    SCOPED_TRACE(index);
    OdDbEntityPtr entity;
    ASSERT_EQ(box->createSubentityEntity({OdDb::kFaceSubentType, index}, entity), eOk);
    const OdDbRegionPtr region = OdDbRegion::cast(entity.get());
    ASSERT_FALSE(region.isNull());
    const OdModelerGeometryPtr face = region->modelerGeometry();
    ASSERT_FALSE(face.isNull());
    // A region may report no transform of its own. Identity then stands in, and the written
    // corners have to be in their final place already.
    OdGeMatrix3d placement;
    if (!face->getTransformation(placement))
      placement = OdGeMatrix3d::kIdentity;
    // The region is written and read back as a plain file to reach its vertices. The test then
    // applies the transform to each corner itself before comparing.
    const OdStreamBufPtr text = OdMemoryStream::createWithPageSize(1024);
    ASSERT_EQ(face->out(text.get(), ACIS::File::kSatWord, true), eOk);
    ACIS::File file;
    text->rewind();
    ASSERT_TRUE(file.read(text.get(), nullptr, true, false));
    EXPECT_EQ(file.faceList().size(), 1u);
    // One side of a box is a rectangle. Four vertices show that the other corners of the box were
    // not carried along.
    ASSERT_EQ(file.vertexList().size(), 4u);
    // The list holds entity indices and not pointers, so each vertex is fetched from the file by
    // its index.
    for (const OdInt32 vertex : file.vertexList()) {
      OdGePoint3d corner;
      static_cast<ACIS::Vertex*>(file.entityAt(vertex))->getPoint(corner);
      corner.transformBy(placement);
      // The box is centred on the origin before the move, so its half lengths are 0.5, 1 and 1.5.
      // After the move x is 9.5 or 10.5, and both are 0.5 away from 10. The absolute values accept
      // the corners on either side.
      EXPECT_NEAR(std::fabs(corner.x - 10.0), 0.5, 1e-9) << corner.x;
      EXPECT_NEAR(std::fabs(corner.y), 1.0, 1e-9) << corner.y;
      EXPECT_NEAR(std::fabs(corner.z), 1.5, 1e-9) << corner.z;
    }
  }
}

// Follows one box from a single coloured face to cleared attributes and then to one colour for the
// whole body, with what the getters report at each stage.
TEST_F(ModelerModuleTest, SubentityAndBodyColours) {
  const OdModelerGeometryCreatorPtr creator = newCreator();
  const OdModelerGeometryPtr box = creator->createModeler();
  box->createBox(1, 2, 3);
  OdCmColor red;
  red.setRGB(255, 0, 0);
  ASSERT_EQ(box->setSubentColor({OdDb::kFaceSubentType, 1}, red), eOk);
  EXPECT_TRUE(box->hasTrueColorAttributes());
  OdCmColor found;
  ASSERT_EQ(box->getSubentColor({OdDb::kFaceSubentType, 1}, found), eOk);
  EXPECT_EQ(found.color(), red.color());
  // The edges of the face take it too, the other faces keep theirs.
  OdGsMarkerArray markers;
  ASSERT_EQ(box->getGsMarkersAtSubentPath(
                OdDbSubentityPath(OdDbObjectIdArray(), OdDb::kFaceSubentType, 1), markers),
            eOk);
  // One marker for the face itself and one for each of its four edges.
  ASSERT_EQ(markers.length(), 5u);
  for (OdUInt32 i = 1; i < markers.length(); ++i) {
    // The loop skips the face marker at position 0. For the others, whole division by 4 gives the
    // edge index, so for instance a marker from 28 to 31 belongs to edge 7.
    ASSERT_EQ(box->getSubentColor({OdDb::kEdgeSubentType, OdInt32(markers[i] / 4)}, found), eOk);
    EXPECT_EQ(found.color(), red.color());
  }
  ASSERT_EQ(box->getSubentColor({OdDb::kFaceSubentType, 2}, found), eOk);
  // A face without a colour of its own answers with eOk and ByLayer as long as the body has
  // colours somewhere. After clearColorAttributes the same question gives eNotApplicable.
  EXPECT_TRUE(found.isByLayer());
  // Faces and edges can be coloured, a vertex cannot.
  EXPECT_EQ(box->setSubentColor({OdDb::kVertexSubentType, 1}, red), eInvalidInput);

  // Cleared, then the body's colour index on every face.
  box->clearColorAttributes();
  EXPECT_FALSE(box->hasTrueColorAttributes());
  EXPECT_EQ(box->getSubentColor({OdDb::kFaceSubentType, 1}, found), eNotApplicable);
  OdCmColor green;
  green.setColorIndex(3);
  ASSERT_EQ(box->setBodyColor(green), eOk);
  // Face 6 is the last of the box and was not coloured before, so finding index 3 there shows that
  // setBodyColor reaches beyond the face used above.
  ASSERT_EQ(box->getSubentColor({OdDb::kFaceSubentType, 6}, found), eOk);
  EXPECT_EQ(found.colorIndex(), 3);
  // Without a body there is nothing to colour, and the call reports that instead of ignoring it.
  EXPECT_EQ(OdModelerGeometryImpl::createObject()->setBodyColor(green), eInvalidInput);
}

// A raw body in an entity becomes the real geometry only when something beyond reading and
// writing is asked, and only with the module in the table.
TEST_F(ModelerModuleTest, RawBodyBecomesRealOnFirstUseOnlyWithTheModule) {
  for (const bool withModule : {false, true}) {
    SCOPED_TRACE(withModule);
    // A module that is still loaded could serve the request even with the empty table, so it is
    // unloaded before the table is chosen.
    odrxGetDynamicLinker()->unloadModule(ModelerModule::kModuleName);
    odrxSetStaticModuleTable(withModule ? kWithModeler : kWithoutModeler);
    OdDb3dSolidPtr solid = OdDb3dSolid::createObject();
    OdDbModelerGeometryImpl* impl = OdDbModelerGeometryImpl::getImpl(solid.get());
    // The on-demand body gets the address of the pointer that holds it, so that it can put the
    // real geometry in its own place. For that reason the body is reached through m_pBody each
    // time below and not through a saved pointer.
    impl->m_pBody = OdModelerGeometryOnDemand::createForOwner(&impl->m_pBody);
    const std::string sat = boxSat(1, 2, 3);
    ASSERT_EQ(impl->m_pBody->in(streamOf(sat).get(), nullptr, true), eOk);
    const OdStreamBufPtr copy = OdMemoryStream::createWithPageSize(1024);
    impl->m_pBody->out(copy.get(), ACIS::File::kSatWord, true);
    // The text has to come out byte for byte as it went in, and the next check shows that neither
    // reading nor writing has triggered the exchange.
    EXPECT_EQ(contentOf(copy.get()), sat);
    EXPECT_FALSE(OdModelerGeometryOnDemand::cast(impl->m_pBody.get()).isNull());

    // This is the first question that needs real geometry. With the module the body is replaced
    // and answers 2; without it the on-demand body stays in place and answers 0.
    EXPECT_EQ(impl->m_pBody->bodyKind(), withModule ? 2u : 0u);
    EXPECT_EQ(OdModelerGeometryImpl::cast(impl->m_pBody.get()).isNull(), !withModule);
  }
}

} // namespace

namespace {

using RegionsFromCurves = ModelerModuleTest;

OdDbEntityPtr lineEntity(const OdGePoint3d& start, const OdGePoint3d& end) {
  const OdDbLinePtr line = OdDbLine::createObject();
  line->setStartPoint(start);
  line->setEndPoint(end);
  return line;
}

// The sides of the unit square in order, the last corner optionally lifted.
OdDbEntityPtrArray squareOf(double lift = 0.0) {
  // The lift moves just the third corner, (1, 1), out of the plane z = 0. The loop still closes,
  // because both sides that meet there use the same raised point, but the four sides are no longer
  // planar.
  const OdGePoint3d corners[] = {OdGePoint3d(0, 0, 0), OdGePoint3d(1, 0, 0),
                                 OdGePoint3d(1, 1, lift), OdGePoint3d(0, 1, 0)};
  OdDbEntityPtrArray sides;
  for (int i = 0; i < 4; ++i)
    sides.append(lineEntity(corners[i], corners[(i + 1) % 4]));
  return sides;
}

// Separates two kinds of failure: curves that form no closed loop give eOk and no region, while a
// closed loop that is not planar is an error.
TEST_F(RegionsFromCurves, ClosedPlanarLoopsBecomeRegions) {
  const OdModelerGeometryCreatorPtr creator = newCreator();
  struct Case {
    const char* name;
    OdDbEntityPtrArray curves;
    OdResult result;
    OdUInt32 regions;
  };
  const OdDbEntityPtrArray sides = squareOf();
  OdDbEntityPtrArray gap;
  // All four sides are present but in the wrong order. Side 0 ends at (1, 0) and side 2 starts at
  // (1, 1), so neighbours in the array do not meet and no region may result.
  for (const int i : {0, 2, 1, 3})
    gap.append(sides[i]);
  // A circle, then a closed lightweight polyline with a bulge.
  OdDbEntityPtrArray two;
  const OdDbCirclePtr circle = OdDbCircle::createObject();
  circle->setRadius(2.0);
  two.append(circle);
  const OdDbPolylinePtr polyline = OdDbPolyline::createObject();
  polyline->addVertexAt(0, OdGePoint2d(5, 0));
  // The bulge is the tangent of a quarter of the arc's angle. The segment from (7, 0) to (7, 2) is
  // thus an arc of 4 * atan(0.5), about 106 degrees.
  polyline->addVertexAt(1, OdGePoint2d(7, 0), 0.5);
  polyline->addVertexAt(2, OdGePoint2d(7, 2));
  polyline->setClosed(true);
  two.append(polyline);
  const Case cases[] = {
      {"square", squareOf(), eOk, 1},
      {"gap", gap, eOk, 0},
      {"circle and polyline", two, eOk, 2},
      {"empty", OdDbEntityPtrArray(), eOk, 0},
      {"lifted corner", squareOf(0.5), eInvalidInput, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OdArray<OdModelerGeometryPtr> regions;
    EXPECT_EQ(creator->createRegionsFromCurves(c.curves, regions), c.result);
    ASSERT_EQ(regions.length(), c.regions);
    for (const OdModelerGeometryPtr& region : regions) {
      // Each region is written on its own, so the count of 1 holds for every result and not just
      // for their sum.
      const OdStreamBufPtr stream = OdMemoryStream::createWithPageSize(1024);
      ASSERT_EQ(region->out(stream.get(), ACIS::File::kSatWord, true), eOk);
      EXPECT_EQ(bodiesOf(contentOf(stream.get())), 1);
    }
  }
}

using AcisWirePolyline = ModelerModuleTest;

// A closed 3D polyline square becomes a wire body and comes back as a closed polyline of its
// corners (the first repeated at the end), as a 3D polyline or a lightweight one.
TEST_F(AcisWirePolyline, WireBodiesComeBackAsPolylines) {
  const OdModelerGeometryCreatorPtr creator = newCreator();
  const OdDb3dPolylinePtr square = OdDb3dPolyline::createObject();
  // The corners lie at z = 2 and not at 0, so that the height can be checked after the way through
  // the wire body.
  for (const OdGePoint3d& corner :
       {OdGePoint3d(0, 0, 2), OdGePoint3d(4, 0, 2), OdGePoint3d(4, 3, 2), OdGePoint3d(0, 3, 2)}) {
    const OdDb3dPolylineVertexPtr vertex = OdDb3dPolylineVertex::createObject();
    vertex->setPosition(corner);
    square->appendVertex(vertex.get());
  }
  square->makeClosed();
  const OdModelerGeometryPtr body = creator->createModeler();
  ASSERT_EQ(oddbAcisFromPolyline3d(square.get(), body.get()), eOk);

  OdDbEntityPtr entity;
  // The number selects the kind of polyline that comes back: 16 gives an OdDb3dPolyline here, and
  // 15 gives an OdDbPolyline further down.
  oddbPolylineFromAcis(body.get(), 16, entity);
  const OdDb3dPolylinePtr back = OdDb3dPolyline::cast(entity.get());
  ASSERT_FALSE(back.isNull());
  EXPECT_TRUE(back->isClosed());
  int vertices = 0;
  for (OdDbObjectIteratorPtr it = back->vertexIterator(); !it->done(); it->step())
    ++vertices;
  // Four corners and the first one again. The closed flag is set as well, so code that walks this
  // polyline meets the start point twice.
  EXPECT_EQ(vertices, 5);

  oddbPolylineFromAcis(body.get(), 15, entity);
  const OdDbPolylinePtr light = OdDbPolyline::cast(entity.get());
  ASSERT_FALSE(light.isNull());
  EXPECT_EQ(light->numVerts(), 5u);
  EXPECT_TRUE(light->isClosed());
  // The sign of the elevation depends on which way the polyline's normal points, so a height of 2
  // may appear as 2 or -2.
  EXPECT_DOUBLE_EQ(std::fabs(light->elevation()), 2.0);
}

} // namespace
