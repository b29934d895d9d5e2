// The grips of dynamic block references of drawings written by other programs, with "GripPoints"
// and "ExDynamicBlocks" loaded as the program loads them: which grips are offered, moving one,
// the lookup menu, and the glyphs and a flip as a bitmap shows them.

#include "DynBlocksCorpusSupport.h"

#include "modules/dynblocks/elements/OdDbBlockFlipParameter.h"
#include "modules/dynblocks/elements/OdDbBlockLinearParameter.h"
#include "modules/dynblocks/elements/OdDbBlockLookupAction.h"
#include "modules/dynblocks/grips/OdDbDynBlockReferenceGripPointsPE.h"
#include "modules/dynblocks/module/ExDynamicBlocksModule.h"
#include "modules/grippoints/OdGripPointsModule.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/values/OdResBuf.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "graphics/vectorise/OdGsView.h"
#include "graphics/vectorise/testsupport/OdTestGiFakes.h"
#include "platform/user/WinMenu.h"
#include "runtime/system/RxDynamicLinker.h"
#include "runtime/text/OdAnsiString.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>

namespace dynblocks_corpus {
namespace {

using Grip = OdDbDynBlockReferenceGripPointsPE;

class DynBlockGripsCorpus : public DynBlocksCorpus {
protected:
  void SetUp() override {
    DynBlocksCorpus::SetUp();
    // GripPoints is loaded first and ExDynamicBlocks after it; TearDown unloads them the other way
    // round. An assertion that fails here ends SetUp, and the test body is not run.
    for (const OdChar* name : {OdGripPointsModule::kModuleName, ExDynamicBlocksModule::kModuleName})
      ASSERT_FALSE(odrxGetDynamicLinker()->loadModule(OdString(name), false).isNull());
  }
  void TearDown() override {
    odrxGetDynamicLinker()->unloadModule(OdString(ExDynamicBlocksModule::kModuleName));
    odrxGetDynamicLinker()->unloadModule(OdString(OdGripPointsModule::kModuleName));
  }

  static OdDbGripDataPtrArray gripsOf(const OdDbObjectId& referenceId) {
    OdDbGripDataPtrArray grips;
    const OdDbEntityPtr reference = OdDbEntity::cast(referenceId.openObjectOrThrow().get());
    // A failed call is reported but does not stop the test, because an ASSERT cannot be used in a
    // function that returns a value. The callers check the number of grips or look for the one
    // they need.
    EXPECT_EQ(reference->getGripPointsWithInfo(grips, 1.0, 5, OdGeVector3d::kZAxis, 0), eOk);
    return grips;
  }
  static OdDbSBAppData* appDataOf(const OdDbGripInfoPtr& grip) {
    // Gives null when the grip carries application data of another type or none, so a caller that
    // cannot be sure of the grip has to test the result.
    return dynamic_cast<OdDbSBAppData*>(grip->appDataObject());
  }
  static OdResult move(const OdDbObjectId& referenceId, const OdDbGripInfoPtr& grip,
                       const OdGeVector3d& offset) {
    OdDbVoidPtrArray appData;
    // The application data tells the reference which grip is meant; the grip record itself is not
    // passed. The array holds one entry, so only that grip moves.
    appData.append(grip->appData());
    const OdDbEntityPtr reference =
        OdDbEntity::cast(referenceId.openObjectOrThrow(OdDb::kForWrite).get());
    return reference->moveGripPointsWithInfo(appData, offset, 0);
  }
  // The reference that shows "*U26" in the file (its anonymous blocks are renamed on reading).
  static OdDbObjectId lookupReference(OdDbDatabase* database) {
    // The handle stays fixed while the block's name does not. A missing object gives a null id,
    // and the tests assert on that before they use it.
    return database->getObjectIdByHandle(OdDbHandle(0x254));
  }
};

// The sample must offer three grips: one for the insertion, known by its flags 0x80, and two
// linear ones with flags 0x5 that lead back to their grip nodes.
TEST_F(DynBlockGripsCorpus, SampleReferenceOffersItsInsertionAndLinearGripsAndMovesOne) {
  const OdDbDatabasePtr database = read(corpus("acadsharp/sample_AC1015.dwg"));
  const OdDbObjectId first = dynamicReferences(database).at(0);
  const OdDbGripDataPtrArray grips = gripsOf(first);
  ASSERT_EQ(grips.length(), 3u);
  std::vector<OdDbGripInfoPtr> linear;
  OdDbGripInfoPtr insertion;
  for (const OdDbGripInfoPtr& grip : grips) {
    if (grip->flags() == 0x80) {
      insertion = grip;
      // The insertion grip leaves the loop here, ahead of the checks that expect a linear grip
      // node behind the record.
      continue;
    }
    EXPECT_EQ(grip->flags(), 0x5u);
    ASSERT_NE(appDataOf(grip), nullptr);
    EXPECT_FALSE(OdDbBlockLinearGrip::cast(appDataOf(grip)->gripNode).isNull());
    linear.push_back(grip);
  }
  ASSERT_FALSE(insertion.isNull());
  EXPECT_TRUE(insertion->gripPoint().isEqualTo(
      OdDbBlockReference::cast(first.openObjectOrThrow().get())->position()));
  ASSERT_EQ(linear.size(), 2u);
  EXPECT_NEAR(linear[0]->gripPoint().distanceTo(linear[1]->gripPoint()), 1.9998, 1e-4);

  // The end grip one unit further out: the diameter grows by one, and no transaction is left.
  const double diameter = realValue(first, "dynamic-diameter");
  // The order of the two grips in the array is not relied on. Slot 1 of the linear parameter is
  // its end, and whichever grip holds it is the one to pull.
  const OdDbGripInfoPtr end =
      appDataOf(linear[0])->gripNode->slotInParameter() == 1 ? linear[0] : linear[1];
  const OdDbGripInfoPtr base = end.get() == linear[0].get() ? linear[1] : linear[0];
  // The vector from base to end, cut to length 1, points outwards however the reference is turned.
  // Moving by it lengthens the parameter by exactly one unit, where a fixed axis could shorten it
  // or change nothing.
  const OdGeVector3d outwards = (end->gripPoint() - base->gripPoint()).normal();
  ASSERT_EQ(move(first, end, outwards), eOk);
  // Moving a grip must close whatever transaction it opened; one left active would enclose the
  // edits that follow.
  EXPECT_EQ(database->numActiveTransactions(), 0);
  EXPECT_NEAR(realValue(first, "dynamic-diameter"), diameter + 1.0, 1e-6);
}

// Reads the same drawing twice, sets the lookup through its property in one copy and through the
// grip's menu in the other, and then holds both to the same results. Separate databases keep the
// first change from helping the second.
TEST_F(DynBlockGripsCorpus, LookupMenuChoiceDoesWhatThePropertyDoes) {
  const OdDbDatabasePtr byProperty = read(relabelled("BLOCKLOOKUPPARAMETER.dxf"));
  const OdDbObjectId referenceA = lookupReference(byProperty);
  ASSERT_FALSE(referenceA.isNull());
  EXPECT_EQ(textValue(referenceA, "Lookup Label Name"), "my_custom");
  OdArray<OdResBufPtr> allowed;
  propertyNamed(referenceA, "Lookup Label Name")->getAllowedValues(allowed);
  std::vector<std::string> offered;
  for (const OdResBufPtr& value : allowed)
    offered.push_back(narrow(value->getString()));
  // The file writes the second one with a space after it.
  EXPECT_EQ(offered, (std::vector<std::string>{"Size 5", "Size 6 ", "Size 8"}));
  // The starting length is 8, so the 6 expected at the end is a real change and not the value the
  // file came with.
  EXPECT_NEAR(realValue(referenceA, "my_distance_label"), 8.0, 1e-9);
  // The text has to match the allowed value to the letter, including the space at its end.
  ASSERT_TRUE(propertyNamed(referenceA, "Lookup Label Name")
                  ->setValue(OdResBuf::newRbFromWideChars(1, u"Size 6 ")));

  const OdDbDatabasePtr byMenu = read(relabelled("BLOCKLOOKUPPARAMETER.dxf"));
  const OdDbObjectId referenceB = lookupReference(byMenu);
  ASSERT_FALSE(referenceB.isNull());
  const OdDbGripDataPtrArray grips = gripsOf(referenceB);
  OdDbGripDataPtrArray lookupGrips;
  for (const OdDbGripInfoPtr& grip : grips) {
    // Flags 0x47 pick out the lookup grips. There are two of them, one for each lookup parameter
    // of the block.
    if (grip->flags() == 0x47)
      lookupGrips.append(grip);
  }
  ASSERT_EQ(lookupGrips.length(), 2u);
  OdDbGripInfoPtr labelGrip;
  for (const OdDbGripInfoPtr& grip : lookupGrips) {
    const OdDbBlockLookUpParameterPtr parameter =
        OdDbBlockLookUpParameter::cast(appDataOf(grip)->parameter);
    ASSERT_FALSE(parameter.isNull());
    // The two grips have the same flags, so the property name of the parameter behind them decides
    // which one is clicked.
    if (parameter->propertyName() == u"Lookup Label Name")
      labelGrip = grip;
  }
  ASSERT_FALSE(labelGrip.isNull());
  OdDbGripDataPtrArray clicked;
  clicked.append(labelGrip);
  HMENU__* menu = nullptr;
  OdDbGripMenuCallback callback = nullptr;
  // The right-click function fills in both the menu and the callback that carries out a choice.
  // Nothing is changed in the drawing until the callback is called with an item's number.
  ASSERT_EQ(labelGrip->rightClick()(clicked, referenceB, menu, callback), eOk);
  ASSERT_NE(menu, nullptr);
  std::vector<std::string> items;
  for (int i = 0; i < GetMenuItemCount(menu); ++i) {
    // Room for 63 characters and the closing zero, cleared for each item so that a failed call
    // leaves an empty string and not the text of the item before.
    OdChar text[64] = {};
    // MF_BYPOSITION makes the index a place counted from 0. Without it the number would be taken
    // as a command identifier.
    GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
    items.push_back(narrow(OdString(text)));
  }
  // The three allowed values come first, in the property's own order, and the current value
  // "my_custom", which is not among them, follows as the last item.
  EXPECT_EQ(items, (std::vector<std::string>{"Size 5", "Size 6 ", "Size 8", "my_custom"}));
  // The menu belongs to the caller, who has to destroy it. The callback does not need it any more
  // and is called afterwards.
  DestroyMenu(menu);
  // The callback counts from 1, so 2 means "Size 6 ", which stands at position 1 in the menu.
  callback(2);
  EXPECT_EQ(byMenu->numActiveTransactions(), 0);

  // One choice reaches further than its own label: the distance goes from 8 to 6, the point moves
  // to (3,3), and the other lookup property follows with its own text for the same row.
  for (const OdDbObjectId& reference : {referenceA, referenceB}) {
    EXPECT_NEAR(realValue(reference, "my_distance_label"), 6.0, 1e-9);
    EXPECT_NEAR(realValue(reference, "Position1 X"), 3.0, 1e-9);
    EXPECT_NEAR(realValue(reference, "Position1 Y"), 3.0, 1e-9);
    EXPECT_EQ(textValue(reference, "Lookup1"), "Alt size 6");
    EXPECT_EQ(textValue(reference, "Lookup Label Name"), "Size 6 ");
  }
}

// The pixels that differ between two pictures.
std::vector<std::pair<OdUInt32, OdUInt32>> changedPixels(const ExRenderedImage& before,
                                                         const ExRenderedImage& after) {
  std::vector<std::pair<OdUInt32, OdUInt32>> pixels;
  // Both pictures must have the same size, as the loops take their limits from the second one
  // alone. Pixels are collected row by row.
  for (OdUInt32 y = 0; y < after.height; ++y) {
    for (OdUInt32 x = 0; x < after.width; ++x) {
      if (before.pixel(x, y) != after.pixel(x, y))
        pixels.emplace_back(x, y);
    }
  }
  return pixels;
}

// A host's drawable that draws the glyphs of grip records in a draw type.
class GlyphLayer {
public:
  GlyphLayer(OdGsView* view, const OdDbGripDataPtrArray& grips, const OdDbObjectId& entityId,
             OdInt32 drawType, OdInt32 gripSize)
      : m_view(view), m_drawable(odTestNewDrawable()) {
    // Returning false from the world drawing says that the picture depends on the viewport, which
    // makes the view go on to the viewport drawing below.
    m_drawable->m_worldDraw = [](OdGiWorldDraw*) { return false; };
    // The grips and the other arguments are captured by value, because the function runs later, at
    // each rendering, when the constructor's arguments may be gone.
    m_drawable->m_viewportDraw = [grips, entityId, drawType, gripSize](OdGiViewportDraw* draw) {
      for (const OdDbGripInfoPtr& grip : grips)
        grip->viewportDraw()(grip.get(), draw, entityId, drawType, nullptr, gripSize);
    };
    m_view->add(m_drawable, nullptr);
  }
  // Taking the drawable out again ties the glyphs to the layer's scope: a rendering made after the
  // layer is gone shows the drawing without them.
  ~GlyphLayer() { m_view->erase(m_drawable); }
  // A copy would erase the same drawable from the view a second time.
  GlyphLayer(const GlyphLayer&) = delete;
  GlyphLayer& operator=(const GlyphLayer&) = delete;

private:
  // Not owned. The view has to outlive the layer, since the destructor still uses it.
  OdGsView* m_view;
  OdTestDrawablePtr m_drawable;
};

TEST_F(DynBlockGripsCorpus, GlyphsOfTheSampleReferenceOnTheBitmap) {
  const std::string source = corpus("acadsharp/sample_AC1015.dwg");
  ExDrawingRenderer renderer(OdString(OdAnsiString(source.c_str())), 800, 600);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  const OdDbObjectId first = dynamicReferences(renderer.database()).at(0);
  const OdDbGripDataPtrArray grips = gripsOf(first);
  ASSERT_EQ(grips.length(), 3u);
  // Rendered before a glyph is added; the glyph's pixels are later found as the differences from
  // this picture.
  const ExRenderedImage plain = renderer.render();

  constexpr OdInt32 kGripSize = 5;
  constexpr OdUInt32 kBlue = 0x0000FF; // index 5 on black
  constexpr OdUInt32 kCyan = 0x00FFFF; // index 4 on black
  // The glyphs lie within a pixel of each other at this zoom: each is drawn alone. Draw type 0:
  // dynamic grips in colour 4; draw type 3: every grip in colour 5.
  for (const OdInt32 drawType : {0, 3}) {
    for (const OdDbGripInfoPtr& grip : grips) {
      // The insertion grip is drawn as a square and the linear grips as triangles, and the colour
      // and shape checks below depend on it.
      const bool square = grip->flags() == 0x80;
      SCOPED_TRACE(testing::Message()
                   << "draw type " << drawType << (square ? " square" : " triangle"));
      OdDbGripDataPtrArray alone;
      alone.append(grip);
      ExRenderedImage drawn;
      {
        // The inner scope removes the glyph as soon as it is rendered, so the next grip is again
        // drawn alone.
        GlyphLayer layer(renderer.activeView(), alone, first, drawType, kGripSize);
        drawn = renderer.render();
      }
      const std::vector<std::pair<OdUInt32, OdUInt32>> changed = changedPixels(plain, drawn);
      ASSERT_FALSE(changed.empty());
      OdGePoint3d at = grip->gripPoint();
      at.transformBy(toDevice);
      // The mean of the changed pixels is compared with the grip point mapped to the device, with
      // two pixels of slack for rounding and for the triangle's uneven shape.
      double sumX = 0.0, sumY = 0.0;
      // The minima start at the largest unsigned value and the maxima at 0, so the first pixel
      // sets all four. The list was checked not to be empty, so these starting values do not
      // survive.
      OdUInt32 minX = ~0u, minY = ~0u, maxX = 0, maxY = 0;
      // The square is blue in both draw types. A triangle is cyan in type 0 and blue in type 3.
      const OdUInt32 expected = square || drawType == 3 ? kBlue : kCyan;
      for (const auto& [x, y] : changed) {
        sumX += x;
        sumY += y;
        minX = std::min(minX, x);
        maxX = std::max(maxX, x);
        minY = std::min(minY, y);
        maxY = std::max(maxY, y);
        EXPECT_EQ(drawn.pixel(x, y), expected) << x << "," << y;
      }
      // Centred on the mapped grip point; nothing changed beyond the glyph.
      EXPECT_NEAR(sumX / changed.size(), at.x, 2.0);
      EXPECT_NEAR(sumY / changed.size(), at.y, 2.0);
      // With a grip size of 5 the outermost pixels may lie 2 * 5 + 2 = 12 apart, which allows a
      // glyph 13 pixels wide.
      EXPECT_LE(maxX - minX, OdUInt32(2 * kGripSize + 2));
      EXPECT_LE(maxY - minY, OdUInt32(2 * kGripSize + 2));
      // A filled square fills its box; a triangle about half of it.
      const double fill = double(changed.size()) / double((maxX - minX + 1) * (maxY - minY + 1));
      if (square) {
        EXPECT_GT(fill, 0.9);
        // The expected width is 2 * 5 + 1 = 11 pixels: five to each side and the one in the
        // middle.
        EXPECT_NEAR(maxX - minX + 1.0, 2.0 * kGripSize + 1.0, 2.0);
      } else {
        EXPECT_LT(fill, 0.75);
        EXPECT_GT(fill, 0.3);
      }
    }
  }
}

// The device box of the reference's extents, two pixels wider on every side.
struct DeviceBox {
  double minX, minY, maxX, maxY;
  bool contains(double x, double y) const {
    // The edges count as inside.
    return x >= minX && x <= maxX && y >= minY && y <= maxY;
  }
  // Grows this box until it holds the other one too. The flip test uses it to cover the reference
  // both where it was and where it went.
  void add(const DeviceBox& other) {
    minX = std::min(minX, other.minX);
    minY = std::min(minY, other.minY);
    maxX = std::max(maxX, other.maxX);
    maxY = std::max(maxY, other.maxY);
  }
};

DeviceBox deviceBox(const OdDbObjectId& referenceId, const OdGeMatrix3d& toDevice) {
  OdGeExtents3d extents;
  OdDbEntity::cast(referenceId.openObjectOrThrow().get())->getGeomExtents(extents);
  OdGePoint3d a = extents.minPoint(), b = extents.maxPoint();
  a.transformBy(toDevice);
  b.transformBy(toDevice);
  // The device matrix may turn an axis round, so the smaller and larger coordinates are picked
  // again after the mapping. Two opposite corners describe the box only as long as the matrix
  // keeps the axes parallel to the screen, as in a plan view without twist.
  return {std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2, std::max(a.x, b.x) + 2,
          std::max(a.y, b.y) + 2};
}

// The point mirrored about the line through the two points.
OdGePoint3d mirrored(const OdGePoint3d& point, const OdGePoint3d& on, const OdGePoint3d& other) {
  // The offset from the line is split into a part along it and a part across it, and the part
  // across is subtracted twice. For (3,2) and the X axis the part across is (0,2), which gives
  // (3,-2). The two points must differ, or the line has no direction.
  const OdGeVector3d along = (other - on).normal();
  const OdGeVector3d offset = point - on;
  const OdGeVector3d across = offset - along * offset.dotProduct(along);
  return point - across * 2.0;
}

// Clicks the flip grip of one reference and compares the pictures before and after: its ink has to
// be mirrored about the flip line, and the second reference must look the same.
TEST_F(DynBlockGripsCorpus, AFlipClickMirrorsTheFirstReferenceOnTheBitmap) {
  const std::string source = relabelled("BLOCKFLIPPARAMETER.dxf");
  ExDrawingRenderer renderer(OdString(OdAnsiString(source.c_str())), 800, 600);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  const std::vector<OdDbObjectId> references = dynamicReferences(renderer.database());
  ASSERT_EQ(references.size(), 2u);
  const OdDbObjectId first = references[0];
  // Not constant, because the box is widened after the flip.
  DeviceBox firstBox = deviceBox(first, toDevice);
  const DeviceBox otherBox = deviceBox(references[1], toDevice);
  const ExRenderedImage before = renderer.render();

  const OdDbGripDataPtrArray grips = gripsOf(first);
  OdDbGripInfoPtr flipGrip;
  for (const OdDbGripInfoPtr& grip : grips) {
    // The flip grip is recognised by having a hot-grip function, which acts on the click itself
    // and needs no drag.
    if (grip->hotGrip())
      flipGrip = grip;
  }
  ASSERT_FALSE(flipGrip.isNull());
  // The flip line in device pixels.
  const OdDbBlockFlipParameterPtr parameter =
      OdDbBlockFlipParameter::cast(appDataOf(flipGrip)->gripNode->ownerParameter());
  ASSERT_FALSE(parameter.isNull());
  // The parameter's points are in the block's coordinates. They go through the reference's
  // transform into the world and from there to the device.
  const OdGeMatrix3d toWorld =
      OdDbBlockReference::cast(first.openObjectOrThrow().get())->blockTransform();
  OdGePoint3d lineBase = parameter->updatedBasePoint(), lineEnd = parameter->updatedEndPoint();
  // The product applies its right-hand matrix first: block to world, then world to device.
  lineBase.transformBy(toDevice * toWorld);
  lineEnd.transformBy(toDevice * toWorld);

  // This result tells the host to ask for the grips again, as those fetched before the flip no
  // longer fit the reference.
  ASSERT_EQ(flipGrip->hotGrip()(flipGrip.get(), first, 0), eGetNewGripPoints);
  const ExRenderedImage after = renderer.render();
  // The reference may now lie on the other side of the line. Without its new box the mirrored ink
  // would fall outside the area that is checked.
  firstBox.add(deviceBox(first, toDevice));

  int mirroredInk = 0;
  for (OdUInt32 y = 0; y < after.height; ++y) {
    for (OdUInt32 x = 0; x < after.width; ++x) {
      // Outside the first reference's area only the second one's pixels are compared, and they
      // must be identical. Where the two boxes overlap, the mirror check applies instead.
      if (!firstBox.contains(x, y)) {
        if (otherBox.contains(x, y))
          EXPECT_EQ(after.pixel(x, y), before.pixel(x, y)) << x << "," << y;
        continue;
      }
      // Ink on either side is the other side's ink mirrored.
      const OdGePoint3d image = mirrored(OdGePoint3d(x, y, 0), lineBase, lineEnd);
      // A pixel value of 0 is background. The check runs both ways: this one finds ink that has no
      // source in the old picture, the one below finds old ink that was lost in the flip.
      if (after.pixel(x, y) != 0) {
        EXPECT_TRUE(inkNear(before, image.x, image.y)) << x << "," << y;
        ++mirroredInk;
      }
      if (before.pixel(x, y) != 0)
        EXPECT_TRUE(inkNear(after, image.x, image.y)) << x << "," << y;
    }
  }
  // Guards against passing on an almost empty picture, where the checks in the loop would hardly
  // run.
  EXPECT_GT(mirroredInk, 20);
  // A figure symmetric about the line would meet the mirror checks without being flipped, so the
  // pictures must also differ.
  EXPECT_TRUE(after.bits != before.bits);
}

// Finds the pixels drawn by the rotated entity alone, turns them a quarter about the base point by
// calculation, and expects ink there once the angle property has been set.
TEST_F(DynBlockGripsCorpus, AQuarterTurnTurnsTheRotateActionsSelectionOnTheBitmap) {
  const std::string source = relabelled("BLOCKROTATIONPARAMETER.dxf");
  ExDrawingRenderer renderer(OdString(OdAnsiString(source.c_str())), 800, 600);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  // The reference whose angle is 0 (the first one stands at a quarter turn already).
  OdDbObjectId first;
  for (const OdDbObjectId& reference : dynamicReferences(renderer.database())) {
    // Keeps the first match only: once an id is set, the remaining references are not looked at.
    if (first.isNull() && std::fabs(realValue(reference, "Angle parameter")) < 1e-9)
      first = reference;
  }
  ASSERT_FALSE(first.isNull());
  const ExRenderedImage before = renderer.render();
  // The selection (the block's second entity, a line from the base point) hidden: what the rest
  // draws.
  const auto selection = [&] {
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockOf(first).openObjectOrThrow().get());
    OdDbObjectIteratorPtr it = block->newIterator();
    // The iterator starts at the first entity, and one step brings it to the second.
    it->step();
    return OdDbEntity::cast(it->entity(OdDb::kForWrite).get());
  };
  selection()->setVisibility(OdDb::kInvisible);
  const ExRenderedImage others = renderer.render();
  // Made visible again before the angle is set, or the turned picture would lack the very line it
  // is tested for.
  selection()->setVisibility(OdDb::kVisible);

  const OdGeMatrix3d toWorld =
      OdDbBlockReference::cast(first.openObjectOrThrow().get())->blockTransform();
  // The base point is the block's origin, brought into the world by the reference's transform; it
  // serves as the centre of the turn.
  OdGePoint3d base = OdGePoint3d::kOrigin;
  base.transformBy(toWorld);
  ASSERT_TRUE(propertyNamed(first, "Angle parameter")
                  ->setValue(OdResBuf::newRbDouble(40, std::numbers::pi / 2)));
  const ExRenderedImage after = renderer.render();

  // Each pixel the selection drew, turned about the base point in the world, is inked again.
  const OdGeMatrix3d turn =
      toDevice * OdGeMatrix3d::rotation(std::numbers::pi / 2, OdGeVector3d::kZAxis, base) *
      toDevice.inverse();
  int turned = 0;
  for (OdUInt32 y = 0; y < before.height; ++y) {
    for (OdUInt32 x = 0; x < before.width; ++x) {
      // Background is skipped, and so are pixels that stay inked with the selection hidden, since
      // they cannot be put down to the selection alone.
      if (before.pixel(x, y) == 0 || others.pixel(x, y) != 0)
        continue;
      OdGePoint3d point(x, y, 0);
      point.transformBy(turn);
      // Ink near the calculated place is enough, because the turned point seldom falls on a whole
      // pixel.
      EXPECT_TRUE(inkNear(after, point.x, point.y)) << x << "," << y;
      ++turned;
    }
  }
  // More than 20 pixels must have been checked; a selection that drew nothing would otherwise pass
  // unnoticed.
  EXPECT_GT(turned, 20);
}

} // namespace
} // namespace dynblocks_corpus
