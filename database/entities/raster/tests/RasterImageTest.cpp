#include "database/entities/raster/OdDbRasterImage.h"
#include "database/entities/raster/OdDbRasterImageDef.h"
#include "database/entities/raster/OdDbWipeoutVariables.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/objects/OdDbRasterVariables.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/OdGiCommonDraw.h"
#include "graphics/vectorise/OdGiGeometry.h"
#include "graphics/vectorise/OdGiTextStyle.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/testsupport/OdTestGiRecorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

// Registers the raster classes for one test (the database module does it in the program).
class RasterClassesScope {
public:
  // Base classes are registered before the classes derived from them, and the destructor goes the
  // opposite way. The raster variables class may already be registered, so the flag records
  // whether this scope did it; unregistering it regardless would take it away from its other user.
  RasterClassesScope() {
    OdDbImage::registerClass();
    OdDbRasterImage::registerClass();
    OdDbRasterImageDef::registerClass();
    OdDbRasterImageDefReactor::registerClass();
    OdDbWipeout::registerClass();
    OdDbWipeoutVariables::registerClass();
    if (!OdDbRasterVariables::classDescriptor()) {
      OdDbRasterVariables::registerClass();
      m_rasterVariables = true;
    }
  }
  ~RasterClassesScope() {
    if (m_rasterVariables)
      OdDbRasterVariables::unregisterClass();
    OdDbWipeoutVariables::unregisterClass();
    OdDbWipeout::unregisterClass();
    OdDbRasterImageDefReactor::unregisterClass();
    OdDbRasterImageDef::unregisterClass();
    OdDbRasterImage::unregisterClass();
    OdDbImage::unregisterClass();
  }
  // A copy would unregister the classes a second time when destroyed.
  RasterClassesScope(const RasterClassesScope&) = delete;
  RasterClassesScope& operator=(const RasterClassesScope&) = delete;

private:
  bool m_rasterVariables = false;
};

// An image of the given size and no pixels.
class SizedImage : public OdGiRasterImage {
public:
  OdUInt32 pixelWidth() const override { return m_width; }
  OdUInt32 pixelHeight() const override { return m_height; }
  // The same resolution goes to both axes, and the returned number is its unit code. The default,
  // resolution 0 with unit 0, stands for a picture that carries no resolution.
  OdInt32 defaultResolution(double& x, double& y) const override {
    x = m_resolution;
    y = m_resolution;
    return m_units;
  }
  OdUInt32 m_width = 1;
  OdUInt32 m_height = 1;
  double m_resolution = 0.0;
  OdInt32 m_units = 0;
};

// Builds the picture through the concrete type, since the fields set here do not exist on the
// returned base pointer.
OdGiRasterImagePtr sizedImage(OdUInt32 width, OdUInt32 height, double resolution = 0.0,
                              OdInt32 units = 0) {
  OdSmartPtr<SizedImage> image = OdRxObjectImpl<SizedImage>::createObject();
  image->m_width = width;
  image->m_height = height;
  image->m_resolution = resolution;
  image->m_units = units;
  return image;
}

// The arguments of one rasterImageDc call. The boundary is copied because the caller's array may
// be gone afterwards. The image is a plain pointer for identity checks, so the test has to keep
// the picture alive if it wants to use it.
struct RasterCall {
  OdGePoint3d origin;
  OdGeVector3d u;
  OdGeVector3d v;
  const OdGiRasterImage* image = nullptr;
  std::vector<OdGePoint2d> boundary;
  bool transparency = false;
  double brightness = 0.0;
  double contrast = 0.0;
  double fade = 0.0;
};

// World and viewport drawing into one log, with a drawing context of the database.
class DrawRecorder {
public:
  // The default identity matrix gives a view whose axes match the model's, so an unrotated image
  // counts as aligned.
  DrawRecorder(OdDbDatabase* database, const OdGeMatrix3d& eyeToModel = OdGeMatrix3d()) {
    m_context.setDatabase(database);
    m_viewport.m_eyeToModel = eyeToModel;
  }
  // World drawing; viewport drawing when it answers false.
  void draw(const OdDbEntity* entity) {
    // Switched off before each entity, so a recorded fill is one the entity turned on itself and
    // not a leftover from an earlier draw.
    m_traits.setFillType(kOdGiFillNever);
    if (!entity->worldDraw(&m_world))
      entity->viewportDraw(&m_viewportDraw);
  }
  OdGiContextForDbDatabase& context() { return m_context; }
  void setRegenType(OdGiRegenType type) { m_regenType = type; }

  // One name per primitive across the logged kinds, which is what shows that a frame lies above or
  // below a picture. The lists below hold the details for each kind in call order.
  std::vector<std::string> primitives;
  std::vector<std::vector<OdGePoint3d>> polylines;
  std::vector<std::vector<OdGePoint3d>> polygons;
  std::vector<OdTestGiShell> shells;
  std::vector<OdTestGiText> texts;
  std::vector<RasterCall> rasters;
  // Runs in step with fillDrawFlags: noteFill adds one entry to both for a polygon or shell drawn
  // with fill on.
  std::vector<OdCmPackedColor> fillColors;
  std::vector<OdUInt32> fillDrawFlags;

private:
  // Written once over the base class so that world and viewport geometry share the same overrides
  // and log through the same owner.
  template <class Base>
  class Geometry : public Base {
  public:
    explicit Geometry(DrawRecorder& owner) : m_owner(owner) {}
    void circle(const OdGePoint3d&, double, const OdGeVector3d&) override {}
    void circularArc(const OdGePoint3d&, double, const OdGeVector3d&, const OdGeVector3d&, double,
                     OdGiArcType) override {}
    void polyline(OdInt32 count, const OdGePoint3d* points, const OdGeVector3d*,
                  OdGsMarker) override {
      m_owner.primitives.push_back("polyline");
      // The points are copied, as the entity's array ends with its draw call.
      m_owner.polylines.emplace_back(points, points + count);
    }
    void polygon(OdInt32 count, const OdGePoint3d* points) override {
      m_owner.primitives.push_back("polygon");
      m_owner.polygons.emplace_back(points, points + count);
      // Called at the moment of drawing, since a wipeout changes the colour for its frame right
      // after the fill.
      m_owner.noteFill();
    }
    void shell(OdInt32 numVertices, const OdGePoint3d* vertexList, OdInt32 faceListSize,
               const OdInt32* faceList, const OdGiEdgeData*, const OdGiFaceData*,
               const OdGiVertexData*) override {
      m_owner.primitives.push_back("shell");
      OdTestGiShell shell;
      shell.vertices.assign(vertexList, vertexList + numVertices);
      shell.faceList.assign(faceList, faceList + faceListSize);
      m_owner.shells.push_back(shell);
      m_owner.noteFill();
    }
    void ray(const OdGePoint3d&, const OdGePoint3d&) override {}
    void xline(const OdGePoint3d&, const OdGePoint3d&) override {}
    void draw(const OdGiDrawable*) override {}
    void pushModelTransform(const OdGeMatrix3d&) override {}
    void popModelTransform() override {}
    void text(const OdGePoint3d& position, const OdGeVector3d& normal,
              const OdGeVector3d& direction, const OdChar* text, OdInt32 length, bool raw,
              const OdGiTextStyle* style) override {
      m_owner.primitives.push_back("text");
      OdTestGiText drawn;
      drawn.position = position;
      drawn.normal = normal;
      drawn.direction = direction;
      // Built from the pointer and the length, so the text need not end in a null character.
      drawn.text = OdString(text, length);
      drawn.raw = raw;
      // A call without a style is logged with size 0.
      drawn.textSize = style ? style->textSize() : 0.0;
      m_owner.texts.push_back(drawn);
    }

  protected:
    DrawRecorder& m_owner;
  };
  class WorldGeometry : public Geometry<OdGiWorldGeometry> {
  public:
    using Geometry::Geometry;
    void setExtents(const OdGeExtents3d&) override {}
    void beginAttributeSegment() override {}
  };
  class ViewportGeometry : public Geometry<OdGiViewportGeometry> {
  public:
    using Geometry::Geometry;
    void rasterImageDc(const OdGePoint3d& origin, const OdGeVector3d& u, const OdGeVector3d& v,
                       const OdGiRasterImage* image, const OdGePoint2d* boundary,
                       OdUInt32 numBoundary, bool transparency, double brightness, double contrast,
                       double fade) override {
      m_owner.primitives.push_back("raster");
      RasterCall call{origin, u, v, image, {}, transparency, brightness, contrast, fade};
      // A null boundary leaves the logged list empty, so an unclipped picture can be recognised by
      // an empty list.
      if (boundary)
        call.boundary.assign(boundary, boundary + numBoundary);
      m_owner.rasters.push_back(call);
    }
  };
  class Viewport : public OdGiViewport {
  public:
    // World and model space coincide here, so both transforms to the eye are the inverse of one
    // matrix. That matrix has to be invertible.
    OdGeMatrix3d getModelToEyeTransform() const override { return m_eyeToModel.inverse(); }
    OdGeMatrix3d getEyeToModelTransform() const override { return m_eyeToModel; }
    OdGeMatrix3d getWorldToEyeTransform() const override { return m_eyeToModel.inverse(); }
    OdGeMatrix3d m_eyeToModel;
  };
  class WorldDraw : public OdGiWorldDraw {
  public:
    // Keeps a reference to the recorder and hands out its members. The viewport pass below returns
    // the same traits and context, so state set in one pass is visible in the other.
    explicit WorldDraw(DrawRecorder& owner) : m_owner(owner) {}
    OdGiWorldGeometry& geometry() const override { return m_owner.m_worldGeometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.m_traits; }
    OdGiRegenType regenType() const override { return m_owner.m_regenType; }
    bool regenAbort() const override { return false; }
    OdGiContext* context() const override { return &m_owner.m_context; }

  private:
    DrawRecorder& m_owner;
  };
  class ViewportDraw : public OdGiViewportDraw {
  public:
    explicit ViewportDraw(DrawRecorder& owner) : m_owner(owner) {}
    OdGiViewportGeometry& geometry() const override { return m_owner.m_viewportGeometry; }
    OdGiSubEntityTraits& subEntityTraits() const override { return m_owner.m_traits; }
    OdGiRegenType regenType() const override { return m_owner.m_regenType; }
    bool regenAbort() const override { return false; }
    OdGiContext* context() const override { return &m_owner.m_context; }
    const OdGiViewport& viewport() const override { return m_owner.m_viewport; }

  private:
    DrawRecorder& m_owner;
  };

  // Takes the colour and draw flags from the traits as they stand now; unfilled primitives leave
  // no entry.
  void noteFill() {
    if (m_traits.m_fillType == kOdGiFillAlways) {
      fillColors.push_back(OdCmPackedColor(m_traits.m_trueColor));
      fillDrawFlags.push_back(m_traits.drawFlags());
    }
  }

  // The standard display type is what lets an image without a picture draw its file name. A test
  // can choose another type through setRegenType.
  OdGiRegenType m_regenType = kOdGiRegenStandardDisplay;
  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdStaticRxObject<Viewport> m_viewport;
  OdStaticRxObject<OdTestSubEntityTraits> m_traits;
  // The parts receive a reference to a recorder that is still being built. That works because
  // their constructors just store it.
  OdStaticRxObject<WorldGeometry> m_worldGeometry{*this};
  OdStaticRxObject<ViewportGeometry> m_viewportGeometry{*this};
  OdStaticRxObject<WorldDraw> m_world{*this};
  OdStaticRxObject<ViewportDraw> m_viewportDraw{*this};
};

OdGePoint2dArray points2d(std::initializer_list<OdGePoint2d> points) {
  OdGePoint2dArray array;
  for (const OdGePoint2d& point : points)
    array.append(point);
  return array;
}

std::vector<OdGePoint2d> asVector(const OdGePoint2dArray& points) {
  return std::vector<OdGePoint2d>(points.begin(), points.end());
}

// The test services that also tell whether a file can be read.
class FileServices : public OdTestSystemServices {
public:
  // The access mode is ignored and existence decides. The name is rebuilt as a UTF-16 string so
  // the file system library converts it for the platform.
  bool accessFile(const OdString& fileName, OdUInt32) override {
    return std::filesystem::exists(
        std::filesystem::path(std::u16string(fileName.wideChars(), fileName.length())));
  }
};

// The member order matters: classes are registered and services installed before the drawing is
// made, and destruction in reverse removes the drawing while its classes are still registered.
class RasterTest : public ::testing::Test {
protected:
  OdTestEntityScope scope;
  RasterClassesScope rasterClasses;
  OdStaticRxObject<FileServices> fileServices;
  OdTestServicesScope installed{&fileServices};
  OdTestEntityDatabase drawing;

  // A definition stored in the image dictionary, with the image (or the source name) given.
  OdDbObjectId addDefinition(OdGiRasterImage* image, const OdString& name = u"pic.png") {
    // The dictionary is created on first use and found again on later calls.
    const OdDbObjectId dictionaryId =
        OdDbRasterImageDef::createImageDictionary(drawing.database.get());
    const OdDbRasterImageDefPtr definition = OdDbRasterImageDef::createObject();
    const OdDbDictionaryPtr dictionary =
        OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForWrite));
    const OdDbObjectId id = dictionary->setEntry(u"pic", definition);
    // The result is ignored: the default name usually refers to no file, and the picture, if
    // given, is set directly below.
    definition->setSourceFileName(name);
    if (image)
      definition->setImage(image);
    return id;
  }

  // An image of the definition placed at the origin with pixels of the given size, in model
  // space, closed.
  OdDbObjectId addImage(const OdDbObjectId& definitionId, double pixel = 1.0,
                        OdInt32 options = OdDbRasterImage::kShow) {
    const OdDbRasterImagePtr image = OdDbRasterImage::createObject();
    image->setDatabaseDefaults(drawing.database.get());
    image->setImageDefId(definitionId);
    // Taken after the definition is assigned, because the size comes from it. setOrientation
    // expects the full edges, so a 40 × 20 picture with pixel 1.0 gets vectors 40 and 20 units
    // long.
    const OdGeVector2d size = image->imageSize(true);
    image->setOrientation(OdGePoint3d::kOrigin, OdGeVector3d(size.x * pixel, 0, 0),
                          OdGeVector3d(0, size.y * pixel, 0));
    image->setDisplayOpt(options, true);
    return drawing.database->addObject(image, drawing.modelSpaceId);
  }

  // The cast gives null for an object of another class, while an id that cannot be opened throws.
  OdDbRasterImagePtr openImage(const OdDbObjectId& id, OdDb::OpenMode mode = OdDb::kForRead) {
    return OdDbRasterImage::cast(id.openObjectOrThrow(mode));
  }
};

// ---------------------------------------------------------------------------------------------
// RasterImageDef

TEST_F(RasterTest, RasterImageDefDefaultsAndMissingFile) {
  // A new definition reports itself loaded although it has no picture, with a size of 1 × 1 pixel.
  // The drawing code relies on such a state when it shows the file name.
  const OdDbRasterImageDefPtr fresh = OdDbRasterImageDef::createObject();
  EXPECT_TRUE(fresh->isLoaded());
  EXPECT_EQ(fresh->size(), OdGeVector2d(1, 1));
  EXPECT_EQ(fresh->resolutionMMPerPixel(), OdGeVector2d(1, 1));
  EXPECT_EQ(fresh->resolutionUnits(), 0);

  const OdDbObjectId id = addDefinition(nullptr, u"no such picture.png");
  const OdDbRasterImageDefPtr definition =
      OdDbRasterImageDef::cast(id.openObjectOrThrow(OdDb::kForWrite));
  // The missing file is reported, yet the new name is kept; the active name stays empty because no
  // file was found for it.
  EXPECT_EQ(definition->setSourceFileName(u"still missing.png"), eFileAccessError);
  EXPECT_EQ(definition->sourceFileName(), OdString(u"still missing.png"));
  EXPECT_TRUE(definition->activeFileName().isEmpty());
  // Loading on demand fails once and is not tried again.
  EXPECT_TRUE(definition->image(true).isNull());
  // A failed load leaves the definition both failed and loaded. The explicit load that follows
  // reports an error as well.
  EXPECT_TRUE(definition->isLoadFailed());
  EXPECT_TRUE(definition->isLoaded());
  EXPECT_EQ(definition->load(), eInvalidInput);
  // Unloading clears both flags, and asking for the picture again still gives null while the file
  // is missing.
  definition->unload();
  EXPECT_FALSE(definition->isLoaded());
  EXPECT_FALSE(definition->isLoadFailed());
  EXPECT_TRUE(definition->image(true).isNull());

  // Creating the dictionary twice returns the same id, which the plain lookup finds too. The
  // lookup without a database throws instead of returning a null id.
  const OdDbObjectId dictionary = OdDbRasterImageDef::createImageDictionary(drawing.database);
  EXPECT_EQ(OdDbRasterImageDef::createImageDictionary(drawing.database), dictionary);
  EXPECT_EQ(OdDbRasterImageDef::imageDictionary(drawing.database), dictionary);
  EXPECT_THROW(OdDbRasterImageDef::imageDictionary(nullptr), OdError);
}

TEST_F(RasterTest, RasterImageDefTakesSizeAndResolutionFromImage) {
  const OdDbRasterImageDefPtr definition = OdDbRasterImageDef::createObject();
  // 72 dpi as 2835 pixels per metre.
  definition->setImage(sizedImage(300, 168, 2835.0, 3));
  // The size and resolution come from the picture, not from earlier values. Unit 3 is 1000 mm, so
  // 2835 pixels per unit make 1000 / 2835, about 0.353 mm per pixel.
  EXPECT_EQ(definition->size(), OdGeVector2d(300, 168));
  EXPECT_EQ(definition->resolutionUnits(), 3);
  EXPECT_DOUBLE_EQ(definition->resolutionMMPerPixel().x, 1000.0 / 2835.0);
  // Without a resolution the whole picture is one unit wide.
  definition->setImage(sizedImage(400, 100));
  EXPECT_EQ(definition->resolutionUnits(), 0);
  // Both axes use the width: 1 / 400 each, which makes the 100 pixel height a quarter of a unit.
  EXPECT_EQ(definition->resolutionMMPerPixel(), OdGeVector2d(1.0 / 400, 1.0 / 400));

  struct Row {
    OdInt32 units;
    double millimetres;
  };
  // The odd last digits, as in 304.79999999999995, are deliberate parts of the expected values:
  // the comparison is exact, so a change in how the factors are multiplied would show. Code 99
  // falls back to factor 1, while code 0 throws.
  const Row rows[] = {{1, 1.0},
                      {3, 1000.0},
                      {5, 25.4},
                      {6, 304.79999999999995},
                      {7, 914.3999999999999},
                      {8, 1609343.9999999998},
                      {9, 2.5399999999999997e-05},
                      {11, 1.0000000000000001e-07},
                      {99, 1.0}};
  for (const Row& row : rows)
    EXPECT_EQ(oddbUnitsToMillimetres(row.units), row.millimetres) << row.units;
  EXPECT_THROW(oddbUnitsToMillimetres(0), OdError);
}

TEST_F(RasterTest, RasterImageDefFilingAndAudit) {
  const OdDbRasterImageDefPtr definition = OdDbRasterImageDef::createObject();
  // Width and height differ, so swapped axes would be noticed after reading. Unit 5 is 25.4 mm,
  // which gives 0.254 mm per pixel at 100 pixels per unit.
  definition->setImage(sizedImage(10, 20, 100.0, 5));
  definition->setSourceFileName(u"C:\\pics\\a.png");

  const OdTestDwgFilerPtr dwg =
      OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  definition->writeDwgFields(dwg.get());
  // Writing leaves the filer at its end; it has to go back to the start before the copy can read.
  dwg->rewind();
  const OdDbRasterImageDefPtr copy = OdDbRasterImageDef::createObject();
  ASSERT_EQ(copy->readDwgFields(dwg.get()), eOk);
  EXPECT_EQ(copy->size(), OdGeVector2d(10, 20));
  EXPECT_EQ(copy->sourceFileName(), OdString(u"C:\\pics\\a.png"));
  // After reading, the active name is the same as the source name.
  EXPECT_EQ(copy->activeFileName(), copy->sourceFileName());
  EXPECT_EQ(copy->resolutionUnits(), 5);
  EXPECT_EQ(copy->resolutionMMPerPixel(), definition->resolutionMMPerPixel());

  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  // A new definition counts as loaded, so the unloaded state found in the DXF copy below can have
  // come from nowhere but the file.
  definition->unload();
  definition->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // The last seven groups belong to the definition itself; the groups before them are written by
  // its base classes and are left out of the check.
  EXPECT_EQ(std::vector<int>(codes.end() - 7, codes.end()),
            (std::vector<int>{100, 90, 1, 10, 11, 280, 281}));
  dxf->rewind();
  const OdDbRasterImageDefPtr fromDxf = OdDbRasterImageDef::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  EXPECT_FALSE(fromDxf->isLoaded());
  EXPECT_EQ(fromDxf->size(), OdGeVector2d(10, 20));

  // A class version above 127 is one error, repaired to 0 in fix mode.
  for (const OdInt32 version : {127, 200}) {
    // 127 is the highest version accepted and has to pass unchanged; 200 is counted once and
    // becomes 0.
    const OdDbObjectId id = addDefinition(nullptr);
    OdDbRasterImageDef::cast(id.openObjectOrThrow(OdDb::kForWrite))->setClassVersion(version);
    OdAuditInfo audit;
    audit.setFixMode(true);
    const OdDbRasterImageDefPtr audited =
        OdDbRasterImageDef::cast(id.openObjectOrThrow(OdDb::kForWrite));
    audited->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), version > 127 ? 1 : 0);
    EXPECT_EQ(audited->classVersion(), version > 127 ? 0 : 127);
  }
}

// ---------------------------------------------------------------------------------------------
// WipeoutVariables

TEST_F(RasterTest, WipeoutVariablesOpenAndFile) {
  // The missing database is checked before the mode, so even an open for write gives null.
  EXPECT_TRUE(OdDbWipeoutVariables::openWipeoutVariables(nullptr, OdDb::kForWrite).isNull());
  EXPECT_TRUE(
      OdDbWipeoutVariables::openWipeoutVariables(drawing.database, OdDb::kForRead).isNull());
  // The read above created nothing; this open for write makes the object and enters it in the
  // dictionary.
  const OdDbWipeoutVariablesPtr created =
      OdDbWipeoutVariables::openWipeoutVariables(drawing.database, OdDb::kForWrite);
  ASSERT_FALSE(created.isNull());
  EXPECT_TRUE(created->displayFrame());
  EXPECT_EQ(created->frameSetting(), 1);

  const OdTestDxfFilerPtr dxf =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027, drawing.database);
  created->writeDxfFields(dxf.get());
  const std::vector<int> codes = dxf->groupCodes();
  // The class adds two groups, its marker and the setting, and the last item is the default 1.
  EXPECT_EQ(std::vector<int>(codes.end() - 2, codes.end()), (std::vector<int>{100, 70}));
  EXPECT_EQ(dxf->items().back().integer, 1);

  // A setting of 2 is kept and hides the frame.
  const OdDbWipeoutVariablesPtr loose = OdDbWipeoutVariables::createObject();
  loose->setFrameSetting(2);
  // This filer has no drawing attached, as the loose object belongs to none.
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  loose->writeDwgFields(dwg.get());
  dwg->rewind();
  const OdDbWipeoutVariablesPtr copy = OdDbWipeoutVariables::createObject();
  ASSERT_EQ(copy->readDwgFields(dwg.get()), eOk);
  // The copy started at 1, so a 2 here was read from the filer.
  EXPECT_EQ(copy->frameSetting(), 2);
  EXPECT_FALSE(copy->displayFrame());
}

// ---------------------------------------------------------------------------------------------
// RasterImageEntity

TEST_F(RasterTest, RasterImageEntityDefaultsClipKindsAndOrientation) {
  const OdDbRasterImagePtr image = OdDbRasterImage::createObject();
  EXPECT_EQ(image->brightness(), 50);
  EXPECT_EQ(image->contrast(), 50);
  EXPECT_EQ(image->fade(), 0);
  // The mask asks for the four lowest display options together; a new image has none of them.
  EXPECT_FALSE(image->isSetDisplayOpt(0xF));
  EXPECT_FALSE(image->isClipped());
  EXPECT_EQ(image->imageSize(true), OdGeVector2d(1, 1));
  EXPECT_EQ(image->clipBoundaryType(), OdDbRasterImage::kInvalid);

  // One point makes neither a rectangle nor a polygon and is refused. Two points become a
  // rectangle, here given from the larger corner to the smaller, and three or more a polygon.
  EXPECT_THROW(image->setClipBoundary(points2d({{1, 1}})), OdError);
  image->setClipBoundary(points2d({{5, 5}, {1, 1}}));
  EXPECT_EQ(image->clipBoundaryType(), OdDbRasterImage::kRect);
  EXPECT_TRUE(image->isClipped());
  image->setClipBoundary(points2d({{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
  EXPECT_EQ(image->clipBoundaryType(), OdDbRasterImage::kPoly);

  // The picture of a 300 × 168 definition two units per pixel, turned by 90°.
  const OdDbObjectId definitionId = addDefinition(sizedImage(300, 168));
  const OdDbRasterImagePtr placed = OdDbRasterImage::createObject();
  placed->setImageDefId(definitionId);
  EXPECT_EQ(placed->imageSize(true), OdGeVector2d(300, 168));
  // The vectors are whole edges: 300 pixels × 2 = 600 along y and 168 × 2 = 336 along negative x,
  // which is the picture turned a quarter to the left.
  ASSERT_TRUE(placed->setOrientation(OdGePoint3d(10, 20, 0), OdGeVector3d(0, 600, 0),
                                     OdGeVector3d(-336, 0, 0)));
  OdGePoint3d origin;
  OdGeVector3d u;
  OdGeVector3d v;
  placed->getOrientation(origin, u, v);
  EXPECT_TRUE(u.isEqualTo(OdGeVector3d(0, 600, 0)));
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(-336, 0, 0)));
  OdGeMatrix3d toModel;
  placed->getPixelToModelTransform(toModel);
  // (-0.5, h - 0.5) is the origin; (-0.5, -0.5) the top left corner.
  EXPECT_TRUE((toModel * OdGePoint3d(-0.5, 167.5, 0)).isEqualTo(OdGePoint3d(10, 20, 0)));
  // Pixel rows count down from the top, so row -0.5 is the far end of v: (10 - 336, 20) = (-326,
  // 20). The next check goes along u instead and reaches (10, 20 + 600).
  EXPECT_TRUE((toModel * OdGePoint3d(-0.5, -0.5, 0)).isEqualTo(OdGePoint3d(-326, 20, 0)));
  EXPECT_TRUE((toModel * OdGePoint3d(299.5, 167.5, 0)).isEqualTo(OdGePoint3d(10, 620, 0)));

  // Any matrix is taken: a mirror changes the sense of u.
  placed->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(-1, 1, 1)));
  // Negating x moves the origin from 10 to -10 and turns v from -336 to 336; u runs along y and
  // has no x part to change.
  placed->getOrientation(origin, u, v);
  EXPECT_TRUE(origin.isEqualTo(OdGePoint3d(-10, 20, 0)));
  EXPECT_TRUE(v.isEqualTo(OdGeVector3d(336, 0, 0)));

  // An image without a definition has the size 1 × 1, so unit vectors are a valid orientation for
  // it.
  const OdDbRasterImagePtr tiny = OdDbRasterImage::createObject();
  EXPECT_TRUE(
      tiny->setOrientation(OdGePoint3d::kOrigin, OdGeVector3d::kXAxis, OdGeVector3d::kYAxis));
  const OdDbWipeoutPtr wipeout = OdDbWipeout::createObject();
  OdDbEntityPtr copy;
  // Unlike the image above, a wipeout refuses unequal scale factors; scaling by 2 in the three
  // directions works.
  EXPECT_EQ(wipeout->getTransformedCopy(OdGeMatrix3d::scaling(OdGeScale3d(2, 1, 1)), copy),
            eCannotTransformByNonUniformScalingMatrix);
  EXPECT_EQ(wipeout->getTransformedCopy(OdGeMatrix3d::scaling(2.0), copy), eOk);
}

TEST_F(RasterTest, RasterImageEntityDwgAndDxfClipBoundary) {
  const OdDbRasterImagePtr image = OdDbRasterImage::createObject();
  // Five points with the first repeated. Although it describes a rectangle, the point count makes
  // it a polygon.
  const OdGePoint2dArray polygon = points2d({{0, 0}, {10, 0}, {10, 5}, {0, 5}, {0, 0}});
  image->setClipBoundary(polygon);
  image->setClipInverted(true);
  struct Row {
    OdDb::DwgVersion version;
    bool inverted;
  };
  // The inverted flag survives in the AC1027 data and is lost in AC1021, while the polygon itself
  // has to come back in both.
  for (const Row& row : {Row{OdDb::kAC1021, false}, Row{OdDb::kAC1027, true}}) {
    SCOPED_TRACE(int(row.version));
    const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, row.version);
    image->writeDwgFields(dwg.get());
    // The polygon count leaves the closing point out.
    const std::vector<OdTestFilerValue>& values = dwg->values();
    bool countFound = false;
    // Finds the boundary by its pattern, a 16-bit 2 followed directly by a 32-bit count. The count
    // is 4 although the image stores 5 points.
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
      if (values[i].kind == Kind::Int16 && values[i].integer == 2 &&
          values[i + 1].kind == Kind::Int32) {
        EXPECT_EQ(values[i + 1].integer, 4);
        countFound = true;
      }
    // Without this the test would pass silently if the pattern had not been found.
    EXPECT_TRUE(countFound);
    dwg->rewind();
    const OdDbRasterImagePtr copy = OdDbRasterImage::createObject();
    ASSERT_EQ(copy->readDwgFields(dwg.get()), eOk);
    // Five points again: the reader puts the closing point back.
    EXPECT_EQ(asVector(copy->clipBoundary()), asVector(polygon));
    EXPECT_EQ(copy->isClipInverted(), row.inverted);
  }

  // A count that the data cannot hold is refused, not allocated.
  {
    const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
    image->writeDwgFields(dwg.get());
    dwg->rewind();
    // The filer exposes its values as const, so the cast is what allows the count to be falsified
    // in place.
    std::vector<OdTestFilerValue>& values =
        const_cast<std::vector<OdTestFilerValue>&>(dwg->values());
    for (std::size_t i = 0; i + 1 < values.size(); ++i)
      if (values[i].kind == Kind::Int16 && values[i].integer == 2 &&
          values[i + 1].kind == Kind::Int32)
        values[i + 1].integer = 0x7FFFFFFF;
    dwg->setBitStream(true);
    const OdDbRasterImagePtr copy = OdDbRasterImage::createObject();
    EXPECT_THROW(copy->readDwgFields(dwg.get()), OdError);
  }

  // DXF: every point with 91 = 5; 71 ignored, 91 only reserves.
  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  image->writeDxfFields(dxf.get());
  std::vector<int> codes = dxf->groupCodes();
  // Unlike DWG, DXF writes the closing point too: 91 is followed by five 14 groups. The inverted
  // flag is the final 290.
  const std::vector<int> ownCodes = {100, 90,  10, 11, 12, 13, 340, 70, 280, 281, 282,
                                     283, 360, 71, 91, 14, 14, 14,  14, 14,  290};
  // Guards the subtraction below, which would reach before the start of a shorter list.
  ASSERT_GE(codes.size(), ownCodes.size());
  EXPECT_EQ(std::vector<int>(codes.end() - std::ptrdiff_t(ownCodes.size()), codes.end()), ownCodes);
  dxf->rewind();
  const OdDbRasterImagePtr fromDxf = OdDbRasterImage::createObject();
  ASSERT_EQ(fromDxf->readDxfFields(dxf.get()), eOk);
  EXPECT_EQ(asVector(fromDxf->clipBoundary()), asVector(polygon));
  EXPECT_TRUE(fromDxf->isClipInverted());

  // The same inverted image, written for a release that has no group for the flag.
  const OdTestDxfFilerPtr older = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  image->writeDxfFields(older.get());
  codes = older->groupCodes();
  EXPECT_EQ(std::count(codes.begin(), codes.end(), 290), 0);

  // A wipeout files behind its own marker and reads a size below half a pixel as 1.
  const OdDbWipeoutPtr wipeout = OdDbWipeout::createObject();
  const OdTestDxfFilerPtr wipeoutDxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1027);
  // The record is put together by hand: a size of 0.2, an announced count of 1000000 with no
  // points behind it, and a boundary kind of 7.
  wipeoutDxf->writeSubclassMarker(OdString(u"AcDbWipeout"));
  wipeoutDxf->writeVector2d(13, OdGeVector2d(0.2, 0.2));
  wipeoutDxf->writeInt32(91, 1000000);
  wipeoutDxf->writeInt16(71, 7);
  wipeoutDxf->rewind();
  ASSERT_EQ(wipeout->readDxfFields(wipeoutDxf.get()), eOk);
  EXPECT_EQ(wipeout->imageSize(true), OdGeVector2d(1, 1));
  // Neither the announced count nor the kind produces a boundary; with no 14 groups it stays
  // empty.
  EXPECT_TRUE(wipeout->clipBoundary().isEmpty());
}

TEST_F(RasterTest, RasterImageEntityKeyholeOfInvertedClip) {
  const OdDbObjectId definitionId = addDefinition(sizedImage(100, 50));
  const OdDbRasterImagePtr image = OdDbRasterImage::createObject();
  image->setImageDefId(definitionId);
  // Two corners of a rectangle well inside the 100 × 50 picture, so the hole touches no edge.
  image->setClipBoundary(points2d({{10, 10}, {20, 20}}));
  OdGePoint2dArray keyhole;
  image->invertedClipBoundary(keyhole);
  // The bridge point: the first clip corner (10, 10) carried straight across to the left image
  // edge at -0.5.
  const OdGePoint2d f(-0.5, 10);
  // The path crosses the bridge, runs round the image edge, returns over the same bridge and then
  // follows the clip rectangle in the opposite sense. The two bridge runs cancel out, so the
  // enclosed area is the image minus the rectangle.
  const std::vector<OdGePoint2d> expected = {
      {10, 10}, f,        {-0.5, -0.5}, {99.5, -0.5}, {99.5, 49.5}, {-0.5, 49.5},
      f,        {10, 10}, {10, 20},     {20, 20},     {20, 10},     {10, 10}};
  EXPECT_EQ(asVector(keyhole), expected);
}

TEST_F(RasterTest, RasterImageEntityCloseAttachesReactorAndAuditRepairs) {
  const OdDbObjectId definitionId = addDefinition(sizedImage(30, 20));
  // addImage lets go of the image before returning, and it is that close which attaches the
  // reactor checked below.
  const OdDbObjectId imageId = addImage(definitionId);
  const OdDbRasterImagePtr image = openImage(imageId);
  ASSERT_FALSE(image->reactorId().isNull());
  const OdDbObjectPtr reactor = image->reactorId().openObjectOrThrow();
  // The link goes both ways: the image owns the reactor and stores its id, and the definition
  // lists the reactor as persistent so that it is told of changes.
  EXPECT_EQ(reactor->ownerId(), imageId);
  EXPECT_EQ(OdDbRasterImageDefReactor::cast(reactor)->classVersion(), 2);
  EXPECT_TRUE(definitionId.openObjectOrThrow()->hasPersistentReactor(image->reactorId()));
  // The whole image as clip boundary.
  EXPECT_EQ(asVector(image->clipBoundary()),
            (std::vector<OdGePoint2d>{{-0.5, -0.5}, {29.5, 19.5}}));
  image->downgradeToRead();

  // A lost reactor and a boundary of one point: two errors, both repaired.
  const OdDbRasterImagePtr damaged = openImage(imageId, OdDb::kForWrite);
  // The definition's id is a valid object but not a reactor, which the audit has to notice by
  // class and not by a null id.
  damaged->setReactorId(definitionId);
  // Removes one of the two corners directly in the stored array, because setClipBoundary throws
  // for a single point.
  const_cast<OdGePoint2dArray&>(damaged->clipBoundary()).removeAt(1);
  OdAuditInfo audit;
  audit.setFixMode(true);
  damaged->audit(&audit);
  EXPECT_EQ(audit.errorsFound(), 2);
  EXPECT_EQ(audit.errorsFixed(), 2);
  // The repair clears the wrong id and does not make a new reactor. The boundary gets its two
  // corners back.
  EXPECT_TRUE(damaged->reactorId().isNull());
  EXPECT_EQ(damaged->clipBoundary().length(), 2u);
}

// ---------------------------------------------------------------------------------------------
// RasterImageDisplay

TEST_F(RasterTest, RasterImageDisplayPictureFrameAndAlignment) {
  const OdGiRasterImagePtr picture = sizedImage(40, 20);
  const OdDbObjectId definitionId = addDefinition(picture);
  const OdDbObjectId imageId =
      addImage(definitionId, 1.0, OdDbRasterImage::kShow | OdDbRasterImage::kClip);
  {
    const OdDbRasterImagePtr image = openImage(imageId, OdDb::kForWrite);
    image->setClipBoundary(points2d({{5, 5}, {15, 10}}));
    // A value other than the default 50, so the raster call below proves that the image's own
    // brightness is passed on.
    image->setBrightness(70);
  }
  const OdDbRasterImagePtr image = openImage(imageId);
  DrawRecorder recorder(drawing.database);
  recorder.draw(image.get());
  // The picture, then the frame of the clip rectangle above it.
  ASSERT_EQ(recorder.primitives, (std::vector<std::string>{"raster", "polyline"}));
  const RasterCall& call = recorder.rasters[0];
  // The recorder received the very object stored in the definition, not a copy.
  EXPECT_EQ(call.image, picture.get());
  EXPECT_EQ(call.origin, OdGePoint3d::kOrigin);
  // The call takes the vector of a single pixel, 1 unit long, not the whole 40 unit edge.
  EXPECT_EQ(call.u, OdGeVector3d(1, 0, 0));
  EXPECT_EQ(call.boundary, (std::vector<OdGePoint2d>{{5, 5}, {15, 10}}));
  EXPECT_EQ(call.brightness, 70.0);
  EXPECT_EQ(call.contrast, 50.0);
  // The picture is clipped by two corners, but the frame needs the closed rectangle of five
  // points. Its first point is traced next: x = 5 + 0.5 and y = 20 - 5.5.
  EXPECT_EQ(recorder.polylines[0].size(), 5u);
  // Pixel (5, 5) lies 5.5 units right of and 14.5 above the origin.
  EXPECT_TRUE(recorder.polylines[0][0].isEqualTo(OdGePoint3d(5.5, 14.5, 0)));

  // Turned in the view: 30° shows the frame only, 90° the picture again.
  struct Row {
    double degrees;
    bool picture;
  };
  // The angle turns the eye, not the image. At 90° the image axes swap places and at 180° they
  // point backwards, and both still count as parallel to the view.
  for (const Row row : {Row{30, false}, Row{90, true}, Row{180, true}}) {
    DrawRecorder turned(
        drawing.database,
        OdGeMatrix3d::rotation(row.degrees * std::numbers::pi / 180.0, OdGeVector3d::kZAxis));
    turned.draw(image.get());
    EXPECT_EQ(turned.rasters.size(), row.picture ? 1u : 0u) << row.degrees;
    // The frame does not depend on the alignment and appears in each view.
    EXPECT_EQ(turned.polylines.size(), 1u) << row.degrees;
  }

  // Frame setting 0 hides the frame, 2 draws it below the picture.
  OdDbRasterVariablesPtr variables =
      OdDbRasterVariables::openRasterVariables(drawing.database, OdDb::kForWrite, true);
  variables->setImageFrame(0);
  // Back to read before drawing, because the draw code looks the same object up in the dictionary.
  variables->downgradeToRead();
  DrawRecorder hidden(drawing.database);
  hidden.draw(image.get());
  EXPECT_EQ(hidden.primitives, (std::vector<std::string>{"raster"}));
  variables->upgradeToWrite();
  variables->setImageFrame(2);
  variables->downgradeToRead();
  DrawRecorder below(drawing.database);
  below.draw(image.get());
  // The same two primitives as in the first drawing, in the opposite order.
  EXPECT_EQ(below.primitives, (std::vector<std::string>{"polyline", "raster"}));

  // Extents: the clip outline with option 4.
  OdGeExtents3d extents;
  ASSERT_EQ(image->getGeomExtents(extents), eOk);
  // Row 10 gives the lower edge, 20 - 10.5 = 9.5, and row 5 the upper, 14.5. The columns 5 and 15
  // give 5.5 and 15.5, so the box follows the clip and not the 40 × 20 picture.
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint3d(5.5, 9.5, 0)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(15.5, 14.5, 0)));
}

// A picture file of twice the stored pixel size fills the same frame and keeps the clip polygon
// on the same part of it.
TEST_F(RasterTest, RasterImageDisplayPictureOfAnotherSizeKeepsFrameAndClip) {
  const OdDbObjectId definitionId = addDefinition(sizedImage(40, 20));
  const OdDbObjectId imageId =
      addImage(definitionId, 1.0, OdDbRasterImage::kShow | OdDbRasterImage::kClip);
  {
    const OdDbRasterImagePtr image = openImage(imageId, OdDb::kForWrite);
    image->setClipBoundary(points2d({{4.5, 4.5}, {14.5, 9.5}, {4.5, 9.5}, {4.5, 4.5}}));
  }
  // Taken while the picture still has the stored size, so this outline is free of rescaling.
  OdGePoint3dArray before;
  openImage(imageId)->getVertices(before);
  const OdGiRasterImagePtr larger = sizedImage(80, 40);
  {
    const OdDbRasterImageDefPtr definition =
        OdDbRasterImageDef::cast(definitionId.openObjectOrThrow(OdDb::kForWrite));
    // Replaces the picture in the definition and leaves the image untouched; the image adapts when
    // it is next drawn.
    definition->setImage(larger);
  }
  const OdDbRasterImagePtr image = openImage(imageId);
  DrawRecorder recorder(drawing.database);
  recorder.draw(image.get());
  ASSERT_EQ(recorder.rasters.size(), 1u);
  const RasterCall& call = recorder.rasters[0];
  EXPECT_EQ(call.image, larger.get());
  // Twice the pixels at half the size cover the same 40 × 20 units.
  EXPECT_TRUE(call.u.isEqualTo(OdGeVector3d(0.5, 0, 0)));
  EXPECT_TRUE(call.v.isEqualTo(OdGeVector3d(0, 0.5, 0)));
  // Traced for the second point: (14.5 + 0.5) × 2 - 0.5 = 29.5 and (9.5 + 0.5) × 2 - 0.5 = 19.5.
  // Scaling without the half-pixel shift would give 29 and 19 and move the clip.
  EXPECT_EQ(call.boundary,
            (std::vector<OdGePoint2d>{{9.5, 9.5}, {29.5, 19.5}, {9.5, 19.5}, {9.5, 9.5}}));
  ASSERT_EQ(recorder.polylines.size(), 1u);
  // The frame has to match the earlier outline point by point, which fails if the vectors and the
  // clip are not rescaled together.
  ASSERT_EQ(recorder.polylines[0].size(), std::size_t(before.length()));
  for (std::size_t i = 0; i < std::size_t(before.length()); ++i)
    EXPECT_TRUE(recorder.polylines[0][i].isEqualTo(before[unsigned(i)])) << i;
}

TEST_F(RasterTest, RasterImageDisplayFileNameWithoutPicture) {
  // Measuring the text needs the font module. As a local object it is shut down even when a failed
  // ASSERT leaves the test early.
  struct Fonts {
    Fonts() { odInitFontModule(); }
    ~Fonts() { odUninitFontModule(); }
  } fonts;
  // Supplies the table whose first record serves as the style of the file name.
  drawing.addTextStyleTable();
  const OdDbObjectId definitionId = addDefinition(nullptr, u"your name.jpeg");
  {
    const OdDbRasterImageDefPtr definition =
        OdDbRasterImageDef::cast(definitionId.openObjectOrThrow(OdDb::kForWrite));
    definition->setResolutionMMPerPixel(OdGeVector2d(1, 1));
  }
  const OdDbRasterImagePtr image = OdDbRasterImage::createObject();
  image->setDatabaseDefaults(drawing.database);
  image->setImageDefId(definitionId);
  image->setOrientation(OdGePoint3d(0, 0, 0), OdGeVector3d(1, 0, 0), OdGeVector3d(0, 1, 0));
  image->setDisplayOpt(OdDbRasterImage::kShow, true);
  // The definition size is 1 × 1 pixel; the picture spans 140 × 60 units.
  image->transformBy(OdGeMatrix3d::scaling(OdGeScale3d(140, 60, 1)));
  const OdDbObjectId imageId = drawing.database->addObject(image, drawing.modelSpaceId);
  // Ends the writing on the new image before it is drawn.
  image->downgradeToRead();

  DrawRecorder recorder(drawing.database);
  recorder.draw(image.get());
  ASSERT_EQ(recorder.texts.size(), 1u);
  const OdTestGiText& text = recorder.texts[0];
  EXPECT_EQ(text.text, OdString(u"your name.jpeg"));
  // The name has 14 characters and the image is 140 units wide, so the text is 10 high.
  EXPECT_DOUBLE_EQ(text.textSize, 140.0 / 14.0);
  EXPECT_TRUE(text.direction.isEqualTo(OdGeVector3d::kXAxis));
  // Centred: half the height below the middle line.
  EXPECT_NEAR(text.position.y, 30.0 - 5.0, 1e-9);
  // The exact x depends on the widths in the font, so the test asks just that the text starts left
  // of the image centre at 70.
  EXPECT_LT(text.position.x, 70.0);
  // The frame is drawn along with the name, and no raster call is made.
  EXPECT_EQ(recorder.polylines.size(), 1u);
  EXPECT_TRUE(recorder.rasters.empty());
  (void)imageId;
}

TEST_F(RasterTest, RasterImageDisplayWipeoutFills) {
  struct Row {
    const char* name;
    OdGePoint2dArray boundary;
    const char* fill;
  };
  // Both outlines have the same four corners; the bow tie visits them in an order that makes two
  // sides cross, which calls for triangles instead of a single polygon.
  const Row rows[] = {
      {"square", points2d({{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}), "polygon"},
      {"bow tie", points2d({{0, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}), "shell"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const OdDbWipeoutPtr wipeout = OdDbWipeout::createObject();
    wipeout->setDatabaseDefaults(drawing.database);
    // The wipeout keeps its size of 1 × 1 pixel, so one pixel covers 10 × 10 units.
    wipeout->setOrientation(OdGePoint3d::kOrigin, OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0));
    wipeout->setClipBoundary(row.boundary);
    wipeout->setDisplayOpt(OdDbRasterImage::kClip, true);
    drawing.database->addObject(wipeout, drawing.modelSpaceId);
    wipeout->downgradeToRead();

    DrawRecorder recorder(drawing.database);
    recorder.context().setBackgroundColor(0x00332211); // blue 0x33, green 0x22, red 0x11
    recorder.draw(wipeout.get());
    ASSERT_GE(recorder.primitives.size(), 1u);
    // The fill comes first, since a fill drawn later would cover the frame.
    EXPECT_EQ(recorder.primitives[0], row.fill);
    // One entry, so the frame polyline was not counted as a fill.
    ASSERT_EQ(recorder.fillColors.size(), 1u);
    // A true colour with red in bits 16 to 23.
    EXPECT_EQ(recorder.fillColors[0].color(), 0xC2112233u);
    // Recorded during the fill, so the flag was set before the primitive was drawn.
    EXPECT_NE(recorder.fillDrawFlags[0] & 0x10000, 0u);
    // The frame follows while the wipeout variables are missing.
    EXPECT_EQ(recorder.primitives.back(), "polyline");
  }
  // Made after the loop, whose drawings depend on the variables being absent.
  const OdDbWipeoutVariablesPtr variables =
      OdDbWipeoutVariables::openWipeoutVariables(drawing.database, OdDb::kForWrite);
  variables->setDisplayFrame(false);
  variables->downgradeToRead();
  const OdDbWipeoutPtr wipeout = OdDbWipeout::createObject();
  wipeout->setOrientation(OdGePoint3d::kOrigin, OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0));
  wipeout->setClipBoundary(points2d({{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
  drawing.database->addObject(wipeout, drawing.modelSpaceId);
  wipeout->downgradeToRead();
  DrawRecorder recorder(drawing.database);
  recorder.draw(wipeout.get());
  // With the frame off the fill still has to appear, and nothing follows it.
  EXPECT_EQ(recorder.primitives, (std::vector<std::string>{"polygon"}));
}

// A damaged drawing may hold an object of another class under "ACAD_IMAGE_VARS" or
// "ACAD_WIPEOUT_VARS" (a record a read kept as a proxy): it sets nothing, and images and wipeouts
// draw their frames as without the entry.
TEST_F(RasterTest, FrameSettingsOfAnotherClassAreNone) {
  {
    const OdDbDictionaryPtr named = OdDbDictionary::cast(
        drawing.database->getNamedObjectsDictionaryId().openObjectOrThrow(OdDb::kForWrite));
    // A plain dictionary stands under both names. The image code then gets null from its cast,
    // while the wipeout code catches the exception of the checked cast; the results have to be the
    // same.
    for (const OdChar* key : {u"ACAD_IMAGE_VARS", u"ACAD_WIPEOUT_VARS"})
      named->setEntry(OdString(key), OdDbDictionary::createObject().get());
  }
  const OdDbObjectId imageId = addImage(addDefinition(sizedImage(40, 20)), 1.0,
                                        OdDbRasterImage::kShow | OdDbRasterImage::kClip);
  DrawRecorder images(drawing.database);
  ASSERT_NO_THROW(images.draw(openImage(imageId).get()));
  // The same primitives and order as for setting 1.
  EXPECT_EQ(images.primitives, (std::vector<std::string>{"raster", "polyline"}));

  const OdDbWipeoutPtr wipeout = OdDbWipeout::createObject();
  wipeout->setOrientation(OdGePoint3d::kOrigin, OdGeVector3d(10, 0, 0), OdGeVector3d(0, 10, 0));
  wipeout->setClipBoundary(points2d({{0, 0}, {1, 0}, {1, 1}, {0, 0}}));
  drawing.database->addObject(wipeout, drawing.modelSpaceId);
  wipeout->downgradeToRead();
  DrawRecorder wipeouts(drawing.database);
  ASSERT_NO_THROW(wipeouts.draw(wipeout.get()));
  // Fill and frame, as when no wipeout variables exist.
  EXPECT_EQ(wipeouts.primitives, (std::vector<std::string>{"polygon", "polyline"}));
}

} // namespace

// The class row is the one the class sections of the corpus DWG files carry (R14 to 2013: proxy
// flags 0; 2004 to 2013: release 20, maintenance 0), which a save writes back.
TEST_F(RasterTest, RasterVariablesClassRowIsTheFilesOne) {
  const OdRxClass* descriptor = OdDbRasterVariables::classDescriptor();
  ASSERT_NE(descriptor, nullptr);
  // Starts at -1 so that the 0 expected below must have been written by the call.
  OdInt32 maintenance = -1;
  EXPECT_EQ(descriptor->classVersion(&maintenance), 20);
  EXPECT_EQ(maintenance, 0);
  EXPECT_EQ(descriptor->proxyFlags(), 0u);
  EXPECT_EQ(descriptor->dxfClassName(), OdString(u"RASTERVARIABLES"));
  EXPECT_EQ(descriptor->applicationName(), OdString(u"ISM"));
}

TEST_F(RasterTest, RasterVariablesUnitsFollowTheInsertionUnits) {
  struct Row {
    OdInt32 insunits;
    OdInt16 units;
  };
  // The codes are translated, not copied: 1 becomes 5, 2 becomes 6 and 4 becomes 1, while 14 and
  // 20 keep their value. 21 lies past the last code listed here and gives 0, as does 0 itself.
  for (const Row row : {Row{0, 0}, Row{1, 5}, Row{2, 6}, Row{4, 1}, Row{6, 3}, Row{10, 7},
                        Row{14, 14}, Row{20, 20}, Row{21, 0}})
    EXPECT_EQ(OdDbRasterVariables::unitsOfInsunits(row.insunits), row.units) << row.insunits;

  // Without a database the result is null even though creation is requested.
  EXPECT_TRUE(OdDbRasterVariables::openRasterVariables(nullptr, OdDb::kForRead, true).isNull());
  // Set before the variables are made, because a new object takes its units from here: 2 becomes
  // 6.
  drawing.database->setINSUNITS(2);
  OdDbObjectId id;
  {
    const OdDbRasterVariablesPtr variables =
        OdDbRasterVariables::openRasterVariables(drawing.database, OdDb::kForWrite, true);
    ASSERT_FALSE(variables.isNull());
    id = variables->objectId();
    EXPECT_EQ(variables->units(), 6);
    EXPECT_EQ(variables->imageQuality(), 1);
    // A negative frame setting throws and leaves the earlier value of 1 in place.
    EXPECT_THROW(variables->setImageFrame(-1), OdError);
    EXPECT_EQ(variables->imageFrame(), 1);
    // Differs from the 6 derived at creation, so finding 11 later shows that the stored object was
    // opened and not a fresh one. The block ends here to release the object before it is opened
    // again.
    variables->setUnits(11);
  }
  // The second call finds the object made by the first.
  const OdDbRasterVariablesPtr found =
      OdDbRasterVariables::openRasterVariables(drawing.database, OdDb::kForRead, true);
  EXPECT_EQ(found->objectId(), id);
  EXPECT_EQ(found->units(), 11);
}
