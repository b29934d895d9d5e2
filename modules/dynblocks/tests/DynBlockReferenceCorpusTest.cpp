// References of the dynamic blocks of drawings written by other programs: their properties as the
// engine lists them, changed through the engine, kept through saves, reset and made static; and
// their pictures before and after.

#include "DynBlocksCorpusSupport.h"

#include "modules/dynblocks/commands/DynBlockCommands.h"
#include "modules/dynblocks/elements/OdDbBlockMoveAction.h"
#include "modules/dynblocks/reference/OdDbBlockRepresentationContext.h"
#include "modules/dynblocks/reference/OdDbDynBlockReference.h"

#include "modules/testsupport/OdScriptedUserIO.h"

#include "database/core/dbimpl/OdDbHandle.h"
#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/objects/OdDbObjectIterator.h"
#include "database/core/symboltables/OdDbBlockTableRecord.h"
#include "database/core/xrecords/OdDbXrecord.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/curves/OdDbCurves.h"
#include "database/entities/polylines/OdDbPolylines.h"
#include "display/bridge/selection/OdDbSelectionSet.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "runtime/text/OdAnsiString.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>
#include <sstream>

namespace dynblocks_corpus {
namespace {

using DynBlockReferenceCorpus = DynBlocksCorpus;

// Writes a value as its group code, a colon and the content: a real 7.5 under code 40 gives
// "40:7.5", a point under code 10 gives "10:(1,2,3)". Codes without a case give a question mark,
// as in "70:?", and a null pointer gives "null". Reals are printed with the stream's default six
// significant digits, so tests that need more compare the number itself.
std::string valueText(const OdResBuf* value) {
  if (!value)
    return "null";
  std::ostringstream text;
  text << value->groupCode() << ":";
  switch (value->groupCode()) {
  case 1:
    text << narrow(value->getString());
    break;
  case 40:
    text << value->getDouble();
    break;
  case 10:
  case 11: {
    const OdGePoint3d& point = value->getPoint3d();
    text << "(" << point.x << "," << point.y << "," << point.z << ")";
    break;
  }
  default:
    text << "?";
  }
  return text.str();
}

// Puts everything a property tells about itself on one line, so that a single string comparison
// covers it all. The allowed values follow in the order the engine gives them, each after a bar,
// so their order is compared as well.
std::string describe(const OdDbDynBlockReferenceProperty* property) {
  std::ostringstream text;
  text << narrow(property->propertyName()) << " [" << narrow(property->connectionName()) << "]"
       << (property->show() ? " shown" : " hidden")
       << (property->readOnly() ? " read-only" : " writable") << " units " << property->unitsType()
       << " type " << property->valueType() << (property->listRestricted() ? " list" : "") << " \""
       << narrow(property->description()) << "\" value " << valueText(property->value());
  OdArray<OdResBufPtr> allowed;
  property->getAllowedValues(allowed);
  for (const OdResBufPtr& value : allowed)
    text << " | " << valueText(value);
  return text.str();
}

// Looks the property up by name at each call and hands on what setValue answers, so the caller can
// tell whether the value was taken. The name must exist, as the result of the lookup is used
// without a check.
bool setText(const OdDbObjectId& referenceId, const char* name, const OdChar* text) {
  return propertyNamed(referenceId, name)->setValue(OdResBuf::newRbFromWideChars(1, text));
}

// The same for reals, under group code 40. Angles go through here as well, in radians.
bool setReal(const OdDbObjectId& referenceId, const char* name, double value) {
  return propertyNamed(referenceId, name)->setValue(OdResBuf::newRbDouble(40, value));
}

// The circles of a block, in order.
std::vector<OdDbCirclePtr> circlesOf(const OdDbObjectId& blockId) {
  std::vector<OdDbCirclePtr> circles;
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(blockId.openObjectOrThrow().get());
  // Hidden circles are collected too, since the visibility is not looked at; the tests rely on
  // this to find a circle again after hiding it. The order is that of the block, so index 0 means
  // the same circle from one call to the next.
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    if (const OdDbCirclePtr circle = OdDbCircle::cast(it->entity().get()))
      circles.push_back(circle);
  }
  return circles;
}

// The instance state the reference keeps for the node.
OdResBufPtr instanceState(const OdDbObjectId& referenceId, const OdChar* nodeKey) {
  const OdDbObjectPtr reference = referenceId.openObjectOrThrow();
  // Each round opens the current id as a dictionary and moves on to the entry with the next key,
  // so after the last round the id is that of the node's own record. A step that is missing or is
  // not a dictionary ends the walk with a null chain instead of an exception.
  OdDbObjectId id = reference->extensionDictionary();
  for (const OdChar* key :
       {u"AcDbBlockRepresentation", u"AppDataCache", u"ACAD_ENHANCEDBLOCKDATA", nodeKey}) {
    const OdDbDictionaryPtr dictionary = OdDbDictionary::cast(id.openObjectOrNull().get());
    if (dictionary.isNull())
      return OdResBufPtr();
    id = dictionary->getEntryId(OdString(key));
  }
  const OdDbXrecordPtr state = OdDbXrecord::cast(id.openObjectOrNull().get());
  return state.isNull() ? OdResBufPtr() : state->getResBufChain();
}

// The same expectations are held against each of the four files, so the properties must read alike
// whatever release the drawing was saved in.
TEST_F(DynBlockReferenceCorpus, ReferencesOfTheSampleListTheirProperties) {
  for (const char* file :
       {"sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1024.dwg", "sample_AC1027.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = read(corpus(std::string("acadsharp/") + file));
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    // In the order in which dynamicReferences lists the two references.
    const double diameters[] = {1.9998, 14.6998};
    for (std::size_t i = 0; i < references.size(); ++i) {
      const OdDbDynBlockReferencePropertyArray properties = propertiesOf(references[i]);
      ASSERT_EQ(properties.length(), 3u);
      // Searching backwards from position 0 can match only at the very start, so a result of 0
      // means that the text begins with this prefix. The prefix stops before the number, which is
      // compared with a tolerance below.
      EXPECT_EQ(
          describe(properties[0])
              .rfind("dynamic-diameter [UpdatedDistance] shown writable units 2 type 40 \"dinamic "
                     "parameter for the circle diameter\" value 40:",
                     0),
          0u);
      EXPECT_NEAR(properties[0]->value()->getDouble(), diameters[i], 1e-4);
      EXPECT_EQ(
          describe(properties[1]).rfind("Origin [Origin] hidden writable units 0 type 11 \"\"", 0),
          0u);
      EXPECT_TRUE(properties[1]->value()->getPoint3d().isEqualTo(OdGePoint3d(-1, 0, 0)));
      EXPECT_EQ(describe(properties[2]),
                "custom_visibility [VisibilityState] shown writable units 0 type 1 list "
                "\"description_visibility\" value 1:visibility_state_default"
                " | 1:visibility_state_default | 1:visibility_state_hide_all"
                " | 1:visibility_state_show_all | 1:visibility_state_unchanged");
    }
  }
}

// Changes two properties of the first reference, looks at the effect in its block, and then checks
// that the second reference still has the block and the values it started with.
TEST_F(DynBlockReferenceCorpus, ChangesReachTheRepresentationOfTheFirstReferenceOnly) {
  for (const char* file :
       {"sample_AC1015.dwg", "sample_AC1018.dwg", "sample_AC1024.dwg", "sample_AC1027.dwg"}) {
    SCOPED_TRACE(file);
    const OdDbDatabasePtr database = read(corpus(std::string("acadsharp/") + file));
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    const OdDbObjectId firstBlock = blockOf(references[0]);
    const OdDbObjectId otherBlock = blockOf(references[1]);
    // Read before any change, so that it can be compared exactly at the end: a circle nobody
    // touched keeps its radius to the last bit.
    const double otherRadius = circlesOf(otherBlock).at(0)->radius();

    EXPECT_TRUE(setText(references[0], "custom_visibility", u"visibility_state_hide_all"));
    // The change is made inside the block the reference already shows, so its id stays the same
    // and firstBlock can be used for the checks that follow.
    EXPECT_EQ(blockOf(references[0]), firstBlock);
    ASSERT_EQ(circlesOf(firstBlock).size(), 1u);
    EXPECT_EQ(circlesOf(firstBlock)[0]->visibility(), OdDb::kInvisible);
    EXPECT_EQ(textValue(references[0], "custom_visibility"), "visibility_state_hide_all");

    // The parameter is a diameter and the circle holds a radius: 1.9998 gives 0.9999, and 4.0
    // below gives 2.0. The circle is hidden all this while, so the size must follow even for an
    // invisible entity.
    EXPECT_NEAR(circlesOf(firstBlock)[0]->radius(), 0.9999, 1e-6);
    EXPECT_TRUE(setReal(references[0], "dynamic-diameter", 4.0));
    EXPECT_NEAR(circlesOf(firstBlock)[0]->radius(), 2.0, 1e-6);
    EXPECT_NEAR(realValue(references[0], "dynamic-diameter"), 4.0, 1e-9);

    // The visibility parameter's state ends with its current state's name.
    const OdResBufPtr state = instanceState(references[0], u"23");
    ASSERT_FALSE(state.isNull());
    const OdResBufPtr last = OdResBuf::lastInChain(state);
    EXPECT_EQ(last->groupCode(), 1);
    EXPECT_EQ(narrow(last->getString()), "visibility_state_hide_all");

    // From here on the second reference is checked: same block, circle still visible, same radius,
    // and both property values as they were read.
    EXPECT_EQ(blockOf(references[1]), otherBlock);
    EXPECT_EQ(circlesOf(otherBlock).at(0)->visibility(), OdDb::kVisible);
    EXPECT_EQ(circlesOf(otherBlock).at(0)->radius(), otherRadius);
    EXPECT_NEAR(realValue(references[1], "dynamic-diameter"), 14.6998, 1e-4);
    EXPECT_EQ(textValue(references[1], "custom_visibility"), "visibility_state_default");
  }
}

// One changed database is written in six forms, and each file is then read back on its own,
// checked, reset and made static. What is done to one copy in memory does not reach the others, so
// each round starts from the saved values.
TEST_F(DynBlockReferenceCorpus, ChangedValuesSurviveSavesThenResetAndStaticBlock) {
  struct Release {
    const char* name;
    OdDb::SaveType type;
    OdDb::DwgVersion version;
  };
  // The suffix names the scratch file. Both loops build the path from it, so the second loop finds
  // exactly what the first one wrote.
  const Release releases[] = {
      {".2000.dwg", OdDb::kDwg, OdDb::kAC1015}, {".2004.dwg", OdDb::kDwg, OdDb::kAC1018b},
      {".2007.dwg", OdDb::kDwg, OdDb::kAC1021}, {".2010.dwg", OdDb::kDwg, OdDb::kAC1024},
      {".2013.dwg", OdDb::kDwg, OdDb::kAC1027}, {".dxf", OdDb::kDxf, OdDb::kAC1027}};
  const std::string source = corpus("acadsharp/sample_AC1018.dwg");
  {
    // This database lives only within the braces, so the checks below work on what the files hold
    // and not on objects still in memory.
    const OdDbDatabasePtr database = read(source);
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    ASSERT_TRUE(setText(references[0], "custom_visibility", u"visibility_state_hide_all"));
    ASSERT_TRUE(setReal(references[0], "dynamic-diameter", 4.0));
    // All the files come from the same database, so writing one form must not disturb what the
    // next one gets.
    for (const Release& release : releases)
      writeDrawing(database, scratchCopy(source, release.name), release.type, release.version);
  }
  for (const Release& release : releases) {
    SCOPED_TRACE(release.name);
    const OdDbDatabasePtr database = read(scratchCopy(source, release.name));
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    EXPECT_NEAR(realValue(references[0], "dynamic-diameter"), 4.0, 1e-9);
    EXPECT_EQ(textValue(references[0], "custom_visibility"), "visibility_state_hide_all");
    // The reference that was not changed must come through the save with its own value, not with
    // that of its neighbour.
    EXPECT_NEAR(realValue(references[1], "dynamic-diameter"), 14.6998, 1e-4);
    EXPECT_EQ(circlesOf(blockOf(references[0])).at(0)->visibility(), OdDb::kInvisible);

    const OdDbBlockReferencePtr reference =
        OdDbBlockReference::cast(references[0].openObjectOrThrow().get());
    // The definition's id is taken while the reference still shows its changed block, so the
    // comparison after the reset has something independent to go by.
    const OdDbObjectId definition = OdDbDynBlockReference(reference).dynamicBlockTableRecord();
    // After a reset the reference points at the definition itself, and its properties read as the
    // definition has them. The diameter is then 2.0, not the 1.9998 which the source drawing held
    // for this reference.
    OdDbDynBlockReference(reference).resetBlock();
    EXPECT_EQ(blockOf(references[0]), definition);
    // The definition's values.
    EXPECT_NEAR(realValue(references[0], "dynamic-diameter"), 2.0, 1e-9);
    EXPECT_EQ(textValue(references[0], "custom_visibility"), "visibility_state_default");

    // This wrapper is kept in a variable because it is asked again after the conversion. Both it
    // and one made afresh must then say that the reference is no longer dynamic.
    OdDbDynBlockReference dynamicReference(reference);
    ASSERT_TRUE(dynamicReference.convertToStaticBlock(OdString(u"*U")));
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockOf(references[0]).openObjectOrThrow().get());
    // The reference stood on the definition after the reset, so the conversion has to give it a
    // block of its own. A block equal to the definition would mean that the definition itself had
    // been made static.
    EXPECT_NE(block->objectId(), definition);
    EXPECT_TRUE(block->isAnonymous());
    // None of these four marks may stay on the static block. The application's name is printed on
    // failure to tell which one did.
    for (const OdChar* application : {u"AcDbBlockRepBTag", u"AcDbBlockRepETag",
                                      u"AcDbDynamicBlockGUID", u"AcDbDynamicBlockTrueName"})
      EXPECT_TRUE(block->getXData(OdString(application)).isNull()) << narrow(OdString(application));
    EXPECT_FALSE(OdDbDynBlockReference(reference).isDynamicBlock());
    EXPECT_FALSE(dynamicReference.isDynamicBlock());
  }
}

// Two references changed in one run each get a new anonymous block; DXF files name them apart,
// so that each reads back with its own circle.
TEST_F(DynBlockReferenceCorpus, TwoReferencesChangedInOneRunKeepTheirBlocksThroughDxf) {
  const struct {
    const char* suffix;
    OdDb::DwgVersion version;
  } releases[] = {{".two-changed.2000.dxf", OdDb::kAC1015},
                  {".two-changed.2013.dxf", OdDb::kAC1027}};
  const std::string source = corpus("acadsharp/sample_AC1018.dwg");
  {
    const OdDbDatabasePtr database = read(source);
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    // Both references are put back on the definition first, so that neither has a block of its own
    // left and each change below has to make one.
    for (const OdDbObjectId& id : references) {
      const OdDbBlockReferencePtr reference =
          OdDbBlockReference::cast(id.openObjectOrThrow().get());
      OdDbDynBlockReference(reference).resetBlock();
    }
    // The two diameters differ so that blocks mixed up on the way through the file show up as
    // wrong radii.
    ASSERT_TRUE(setReal(references[0], "dynamic-diameter", 4.0));
    ASSERT_TRUE(setReal(references[1], "dynamic-diameter", 6.0));
    // The blocks must already be apart in memory; without that the check after reading would tell
    // nothing about the DXF names.
    ASSERT_NE(blockOf(references[0]), blockOf(references[1]));
    for (const auto& release : releases)
      writeDrawing(database, scratchCopy(source, release.suffix), OdDb::kDxf, release.version);
  }
  for (const auto& release : releases) {
    SCOPED_TRACE(release.suffix);
    const OdDbDatabasePtr database = read(scratchCopy(source, release.suffix));
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    EXPECT_NE(blockOf(references[0]), blockOf(references[1]));
    // Half of the diameters 4.0 and 6.0 set above, in the same order of references.
    const double radii[] = {2.0, 3.0};
    for (std::size_t i = 0; i < references.size(); ++i) {
      const std::vector<OdDbCirclePtr> circles = circlesOf(blockOf(references[i]));
      // Exactly one circle is expected: two blocks run together under one name could show up here
      // as a second circle.
      ASSERT_EQ(circles.size(), 1u) << i;
      EXPECT_NEAR(circles[0]->radius(), radii[i], 1e-6) << i;
    }
  }
}

// lumdex-dwgconvert keeps the dynamic blocks of a 2000 drawing as themselves in 2013 DWG and DXF
// files: read back, the references list their properties.
TEST_F(DynBlockReferenceCorpus, ConversionTo2013KeepsTheDynamicBlocks) {
  const std::string source = corpus("acadsharp/sample_AC1015.dwg");
  for (const char* suffix : {".converted.2013.dwg", ".converted.2013.dxf"}) {
    SCOPED_TRACE(suffix);
    const std::string output = scratchCopy(source, suffix);
    // The single quotes keep a path with spaces in one piece. Sending the error output into the
    // same pipe puts the program's messages into the text shown when the exit status is not zero.
    const std::string command =
        std::string(LUMDEX_DWGCONVERT) + " '" + source + "' '" + output + "' --release 2013 2>&1";
    std::string printed;
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char buffer[512];
    // The output is read to its end before the pipe is closed, so the program cannot get stuck on
    // a full pipe while the test waits for it.
    while (std::fgets(buffer, sizeof buffer, pipe))
      printed += buffer;
    // Zero means that the program ended normally with exit code 0. The output is looked at only
    // after this, since a failed run may have left no usable file.
    ASSERT_EQ(::pclose(pipe), 0) << printed;
    const OdDbDatabasePtr database = read(output);
    // An object whose name begins with "proxy:" was not read as its own class. The search from
    // position 0 gives npos when the name does not begin that way.
    for (const auto& [handle, name] : dynamicBlockObjects(database))
      EXPECT_EQ(name.rfind("proxy:", 0), std::string::npos) << std::hex << handle << " " << name;
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 2u);
    for (const OdDbObjectId& id : references)
      EXPECT_EQ(propertiesOf(id).length(), 3u);
    EXPECT_NEAR(realValue(references[1], "dynamic-diameter"), 14.6998, 1e-4);
  }
}

// A circle of a reference's block in device pixels.
struct DeviceCircle {
  // Kept as a fraction of a pixel, since distances are measured from it; rounding happens only
  // where the pixels to visit are chosen.
  OdGePoint3d centre;
  double radius = 0.0;
};

// The circles of the reference's block as the view maps them.
std::vector<DeviceCircle> deviceCircles(const OdDbObjectId& referenceId,
                                        const OdGeMatrix3d& toDevice) {
  std::vector<DeviceCircle> circles;
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(referenceId.openObjectOrThrow().get());
  // Carries points from the block's coordinates into the drawing's. It has to be applied before
  // the view's matrix, which expects drawing coordinates.
  const OdGeMatrix3d xform = reference->blockTransform();
  for (const OdDbCirclePtr& circle : circlesOf(reference->blockTableRecord())) {
    OdGePoint3d centre = circle->center();
    centre.transformBy(xform);
    centre.transformBy(toDevice);
    // The radius is multiplied by both scales: 2 units in a reference of scale 1, at 10 pixels to
    // the unit, give 20 pixels. This holds as long as both matrices scale x and y alike.
    circles.push_back({centre, circle->radius() * xform.scale() * toDevice.scale()});
  }
  return circles;
}

// The pixels within two pixels of the circle's outline.
std::vector<std::pair<OdUInt32, OdUInt32>> pixelsNear(const ExRenderedImage& image,
                                                      const DeviceCircle& circle) {
  std::vector<std::pair<OdUInt32, OdUInt32>> pixels;
  // The square searched must hold the whole band around a centre that is rounded. With a radius of
  // 10.4 the band ends 12.4 pixels out and the rounding adds at most 0.5, while the reach is 11 +
  // 3 = 14.
  const long reach = long(std::ceil(circle.radius)) + 3;
  for (long y = std::lround(circle.centre.y) - reach; y <= std::lround(circle.centre.y) + reach;
       ++y) {
    for (long x = std::lround(circle.centre.x) - reach; x <= std::lround(circle.centre.x) + reach;
         ++x) {
      // The coordinates are signed so that a circle over the edge gives negative values which can
      // be skipped here, before the cast to unsigned would turn them into huge ones.
      if (x < 0 || y < 0 || x >= long(image.width) || y >= long(image.height))
        continue;
      const double distance = std::hypot(x - circle.centre.x, y - circle.centre.y);
      // The band lies on both sides of the outline: for a radius of 10 it takes distances from 8
      // to 12.
      if (std::fabs(distance - circle.radius) <= 2.0)
        pixels.emplace_back(OdUInt32(x), OdUInt32(y));
    }
  }
  return pixels;
}

// Whether ink lies within two pixels of each of 32 points of the circle's outline.
bool outlineInked(const ExRenderedImage& image, const DeviceCircle& circle) {
  // The points are 11.25 degrees apart, and one without ink is enough for false, so an outline
  // drawn in part does not pass.
  for (int step = 0; step < 32; ++step) {
    const double angle = 2 * std::numbers::pi * step / 32;
    if (!inkNear(image, circle.centre.x + std::cos(angle) * circle.radius,
                 circle.centre.y + std::sin(angle) * circle.radius))
      return false;
  }
  return true;
}

// Sets the visibility of the circles of the reference's block directly, as other geometry is
// told from the circle's own.
void setCirclesVisible(const OdDbObjectId& referenceId, bool visible) {
  // The circles come opened for reading and have to be upgraded before they are set. This goes
  // past the dynamic properties, so the visibility state the reference reports is not set by it.
  for (const OdDbCirclePtr& circle : circlesOf(blockOf(referenceId))) {
    circle->upgradeToWrite();
    circle->setVisibility(visible ? OdDb::kVisible : OdDb::kInvisible);
  }
}

// Renders the same view at each stage and compares pixels: as read, with the first circle hidden
// by hand, with the state that hides it, grown and saved, and reset. The picture without the
// circle tells which pixels are its own, and those around the second reference show whether the
// change spread.
TEST_F(DynBlockReferenceCorpus, PicturesFollowTheChangesOfTheFirstReference) {
  const std::string source = corpus("acadsharp/sample_AC1015.dwg");
  ExDrawingRenderer original(OdString(OdAnsiString(source.c_str())), 800, 600);
  OdGeMatrix3d toDevice;
  // All positions below are worked out with this one matrix, so it must hold for each picture they
  // are used on.
  original.worldToDeviceMatrix(toDevice);
  const std::vector<OdDbObjectId> references = dynamicReferences(original.database());
  ASSERT_EQ(references.size(), 2u);
  // Taken before any change: these are the old outlines, to which the later pictures are compared.
  const DeviceCircle first = deviceCircles(references[0], toDevice).at(0);
  const DeviceCircle second = deviceCircles(references[1], toDevice).at(0);

  const ExRenderedImage before = original.render();
  // The unchanged drawing saved as the changed one will be: the pictures of the saved copies are
  // compared with it.
  const std::string plain = scratchCopy(source, ".plain-2010.dwg");
  writeDrawing(original.database(), plain, OdDb::kDwg, OdDb::kAC1024);
  const ExRenderedImage plainCopy =
      ExDrawingRenderer(OdString(OdAnsiString(plain.c_str())), 800, 600).render();
  EXPECT_TRUE(outlineInked(before, first));
  EXPECT_TRUE(outlineInked(before, second));
  // What the other geometry draws there: the first circle hidden directly.
  setCirclesVisible(references[0], false);
  // Rendered while the first circle is hidden and before it is shown again on the next line, so
  // its ink is that of everything else.
  const ExRenderedImage others = original.render();
  setCirclesVisible(references[0], true);
  // The second reference's pixels that the first circle does not reach.
  std::vector<std::pair<OdUInt32, OdUInt32>> secondArea;
  for (const auto& [x, y] : pixelsNear(before, second)) {
    // The whole disc of the first circle is left out, with a margin of 3 pixels, so that a change
    // of that circle cannot pass for a change of the second reference.
    if (std::hypot(x - first.centre.x, y - first.centre.y) > first.radius + 3.0)
      secondArea.emplace_back(x, y);
  }
  // With an empty area the loops over it would pass without comparing a pixel.
  ASSERT_FALSE(secondArea.empty());

  ASSERT_TRUE(setText(references[0], "custom_visibility", u"visibility_state_hide_all"));
  const ExRenderedImage hidden = original.render();
  int cleared = 0;
  for (const auto& [x, y] : pixelsNear(before, first)) {
    // Only pixels that the first circle alone had inked are of use: those blank before prove
    // nothing, and those which other geometry also inks stay inked.
    if (before.pixel(x, y) == 0 || others.pixel(x, y) != 0)
      continue;
    EXPECT_EQ(hidden.pixel(x, y), 0u) << x << "," << y;
    ++cleared;
  }
  // At least one pixel must have been tested, or the loop above has shown nothing.
  EXPECT_GT(cleared, 0);
  for (const auto& [x, y] : secondArea)
    EXPECT_EQ(hidden.pixel(x, y), before.pixel(x, y)) << x << "," << y;

  // Shown again at diameter 4, then saved and read again with the same view.
  ASSERT_TRUE(setText(references[0], "custom_visibility", u"visibility_state_default"));
  ASSERT_TRUE(setReal(references[0], "dynamic-diameter", 4.0));
  const std::string saved = scratchCopy(source, ".changed-2010.dwg");
  writeDrawing(original.database(), saved, OdDb::kDwg, OdDb::kAC1024);
  // A second renderer on the saved file, so the picture comes from what was written and read again
  // and not from the objects changed above.
  ExDrawingRenderer changed(OdString(OdAnsiString(saved.c_str())), 800, 600);
  OdGeMatrix3d changedToDevice;
  changed.worldToDeviceMatrix(changedToDevice);
  // A different view would shift each pixel, and the comparisons with the earlier pictures would
  // mean nothing.
  ASSERT_TRUE(changedToDevice.isEqualTo(toDevice));
  const std::vector<OdDbObjectId> changedReferences = dynamicReferences(changed.database());
  ASSERT_EQ(changedReferences.size(), 2u);
  const DeviceCircle grown = deviceCircles(changedReferences[0], toDevice).at(0);
  // A diameter of 4 is a radius of 2 drawing units. The reference's own scale is left out, so the
  // check holds for one inserted at scale 1.
  EXPECT_NEAR(grown.radius, 2.0 * toDevice.scale(), 1e-6);
  const ExRenderedImage after = changed.render();
  EXPECT_TRUE(outlineInked(after, grown));
  for (const auto& [x, y] : pixelsNear(before, first)) {
    // A pixel of the old outline may hold ink for two reasons: other geometry draws there, or the
    // grown outline passes within two pixels. Anywhere else it must now be blank, which shows that
    // the old circle is gone.
    const bool covered =
        others.pixel(x, y) != 0 ||
        std::fabs(std::hypot(x - grown.centre.x, y - grown.centre.y) - grown.radius) <= 2.0;
    if (!covered) {
      EXPECT_EQ(after.pixel(x, y), 0u) << x << "," << y;
    }
  }
  // Compared with the unchanged drawing's saved copy and not with the first picture, because both
  // have been through the same save.
  for (const auto& [x, y] : secondArea)
    EXPECT_EQ(after.pixel(x, y), plainCopy.pixel(x, y)) << x << "," << y;

  // Reset: the picture of the unchanged drawing.
  OdDbDynBlockReference(
      OdDbBlockReference::cast(changedReferences[0].openObjectOrThrow(OdDb::kForWrite).get()))
      .resetBlock();
  const ExRenderedImage reset = changed.render();
  // Here the whole bitmap must be equal, not just chosen pixels.
  EXPECT_TRUE(reset.bits == plainCopy.bits);
}

// Finds an object by the handle it has in the file. It works for objects of other kinds too: the
// move actions below are opened through it.
OdDbObjectId referenceByHandle(OdDbDatabase* database, OdUInt64 handle) {
  return database->getObjectIdByHandle(OdDbHandle(handle));
}

// Three drawings, each in a block of its own with its own database: one lists visibility states,
// one stretches along a line, one moves a point. The last two compare the boxes of the entities
// before and after a change.
TEST_F(DynBlockReferenceCorpus, RelabelledCopiesListAndChangeTheirReferences) {
  {
    SCOPED_TRACE("visibility");
    const OdDbDatabasePtr database = read(relabelled("BLOCKVISIBILITYPARAMETER.dxf"));
    const std::vector<OdDbObjectId> references = dynamicReferences(database);
    ASSERT_EQ(references.size(), 4u);
    // The state of each reference in the order they are listed. It is not the order of the allowed
    // values, which is the same for all four.
    const char* const states[] = {"VisibilityState0", "HideAll", "VisibilityState1", "ShowAll"};
    for (std::size_t i = 0; i < references.size(); ++i) {
      const OdDbDynBlockReferencePropertyArray properties = propertiesOf(references[i]);
      ASSERT_EQ(properties.length(), 1u);
      EXPECT_EQ(describe(properties[0]),
                std::string("Test visibility [VisibilityState] shown writable units 0 type 1 list "
                            "\"Visibility description here\" value 1:") +
                    states[i] +
                    " | 1:VisibilityState0 | 1:VisibilityState1 | 1:HideAll | 1:ShowAll");
    }
  }
  {
    SCOPED_TRACE("linear");
    const OdDbDatabasePtr database = read(relabelled("BLOCKLINEARPARAMETER.dxf"));
    const OdDbObjectId reference = referenceByHandle(database, 0x284);
    EXPECT_NEAR(realValue(reference, "my_distance_param"), 7.5, 1e-9);
    // Boxes are matched by index, so the entities must keep their order through the change.
    const std::vector<OdGeExtents3d> before = entityExtents(reference);
    ASSERT_TRUE(setReal(reference, "my_distance_param", 15.0));
    EXPECT_NEAR(realValue(reference, "my_distance_param"), 15.0, 1e-9);
    const std::vector<OdGeExtents3d> after = entityExtents(reference);
    ASSERT_EQ(after.size(), before.size());
    int doubled = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const OdGeVector3d size = before[i].maxPoint() - before[i].minPoint();
      const OdGeVector3d grown = after[i].maxPoint() - after[i].minPoint();
      // Going from 7.5 to 15 doubles the one entity whose whole length follows the distance. A box
      // of no size equals its own double, so it is kept out of the count and checked as unchanged
      // instead.
      if (grown.isEqualTo(size * 2.0) && !size.isZeroLength())
        ++doubled;
      else
        EXPECT_TRUE(grown.isEqualTo(size)) << i;
    }
    // Exactly one entity stretches; the others passed the check for an unchanged size.
    EXPECT_EQ(doubled, 1);
  }
  {
    SCOPED_TRACE("point");
    const OdDbDatabasePtr database = read(relabelled("BLOCKPOINTPARAMETER.dxf"));
    const OdDbObjectId moved = referenceByHandle(database, 0x281);
    const OdDbObjectId other = referenceByHandle(database, 0x294);
    // The point is listed as two properties, one for each coordinate, and the two references have
    // different positions so that they can be told apart.
    EXPECT_NEAR(realValue(moved, "dynamic_pos X"), 0.0, 1e-9);
    EXPECT_NEAR(realValue(moved, "dynamic_pos Y"), 5.0, 1e-9);
    EXPECT_NEAR(realValue(other, "dynamic_pos X"), 5.0, 1e-9);
    EXPECT_NEAR(realValue(other, "dynamic_pos Y"), 0.0, 1e-9);
    const std::vector<OdGeExtents3d> before = entityExtents(moved);
    const std::vector<OdGeExtents3d> otherBefore = entityExtents(other);
    ASSERT_TRUE(setReal(moved, "dynamic_pos X", 3.0));
    const std::vector<OdGeExtents3d> after = entityExtents(moved);
    ASSERT_EQ(after.size(), before.size());
    int shifted = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
      const OdGeVector3d offset = after[i].minPoint() - before[i].minPoint();
      // X goes from 0 to 3 and Y is not set, so what moves must move by (3,0,0) and by nothing in
      // y.
      if (offset.isEqualTo(OdGeVector3d(3, 0, 0)))
        ++shifted;
      else
        EXPECT_TRUE(offset.isZeroLength()) << i;
    }
    // The move action's entities (its selection holds the parameter too, moved with them).
    OdDbObjectIdArray selected;
    // Gathers the selections of all move actions in the drawing into one array by adding to it at
    // each call.
    for (const auto& [handle, name] : dynamicBlockObjects(database)) {
      if (name == "AcDbBlockMoveAction")
        OdDbBlockMoveAction::cast(referenceByHandle(database, handle).openObjectOrThrow().get())
            ->selectedEntities(selected);
    }
    EXPECT_EQ(selected.length(), 2u);
    // Ties the movement to the action: as many entities have shifted as it selects, no more and no
    // fewer.
    EXPECT_EQ(shifted, int(selected.length()));
    EXPECT_NEAR(realValue(moved, "dynamic_pos X"), 3.0, 1e-9);
    // The other reference's entities are compared by their lower corners, which would change if
    // the move had reached its block.
    const std::vector<OdGeExtents3d> otherAfter = entityExtents(other);
    for (std::size_t i = 0; i < otherBefore.size(); ++i)
      EXPECT_TRUE(otherAfter.at(i).minPoint().isEqualTo(otherBefore[i].minPoint())) << i;
  }
}

// The segments of the visible polylines of the reference's block, in device pixels.
std::vector<std::pair<OdGePoint3d, OdGePoint3d>>
visiblePolylineSegments(const OdDbObjectId& referenceId, const OdGeMatrix3d& toDevice) {
  std::vector<std::pair<OdGePoint3d, OdGePoint3d>> segments;
  const OdDbBlockReferencePtr reference =
      OdDbBlockReference::cast(referenceId.openObjectOrThrow().get());
  // The factor on the right acts first, so a vertex goes through the block transform and then to
  // the screen, as in deviceCircles.
  const OdGeMatrix3d xform = toDevice * reference->blockTransform();
  const OdDbBlockTableRecordPtr block =
      OdDbBlockTableRecord::cast(reference->blockTableRecord().openObjectOrThrow().get());
  for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step()) {
    const OdDbPolylinePtr polyline = OdDbPolyline::cast(it->entity().get());
    // Leaving out the hidden polylines makes the result follow the visibility state the reference
    // has at the moment of the call.
    if (polyline.isNull() || polyline->visibility() != OdDb::kVisible)
      continue;
    const OdUInt32 count = polyline->numVerts();
    for (OdUInt32 i = 0; i < count; ++i) {
      // An open polyline has no segment from its last vertex: four vertices give three segments,
      // or four when it is closed, where the remainder leads the last one back to vertex 0.
      // Vertices are joined by straight lines, so arcs are not followed.
      if (i + 1 == count && !polyline->isClosed())
        break;
      OdGePoint3d from;
      OdGePoint3d to;
      polyline->getPointAt(i, from);
      polyline->getPointAt((i + 1) % count, to);
      from.transformBy(xform);
      to.transformBy(xform);
      segments.emplace_back(from, to);
    }
  }
  return segments;
}

// The distance of a pixel from the nearest segment.
double distanceToSegments(double x, double y,
                          const std::vector<std::pair<OdGePoint3d, OdGePoint3d>>& segments) {
  // The value returned for an empty list, larger than any distance on the screen, so that each
  // pixel then counts as far from the drawing.
  double nearest = 1e300;
  for (const auto& [from, to] : segments) {
    const double dx = to.x - from.x;
    const double dy = to.y - from.y;
    const double lengthSquared = dx * dx + dy * dy;
    // The pixel's foot on the line as a fraction of the segment, held between the two ends. For
    // the segment (0,0) to (10,0) and the pixel (13,4) the fraction 1.3 becomes 1, and the
    // distance is 5, to the end point. A segment of no length takes 0, which avoids a division by
    // zero and measures to its one point.
    const double t =
        lengthSquared > 0.0
            ? std::clamp(((x - from.x) * dx + (y - from.y) * dy) / lengthSquared, 0.0, 1.0)
            : 0.0;
    nearest = std::min(nearest, std::hypot(x - (from.x + t * dx), y - (from.y + t * dy)));
  }
  return nearest;
}

// The state the file's "HideAll" shows is two of its polylines: after it the reference's area
// holds their ink alone, as the file's own reference in that state shows; and back in "ShowAll"
// the picture is the one before.
TEST_F(DynBlockReferenceCorpus, HiddenStateLeavesOnlyItsEntitiesInTheBlockArea) {
  const std::string file = relabelled("BLOCKVISIBILITYPARAMETER.dxf");
  ExDrawingRenderer renderer(OdString(OdAnsiString(file.c_str())), 800, 600);
  OdGeMatrix3d toDevice;
  renderer.worldToDeviceMatrix(toDevice);
  const std::vector<OdDbObjectId> references = dynamicReferences(renderer.database());
  ASSERT_EQ(references.size(), 4u);
  // The references are picked by position, so the two checks below make sure that they really are
  // in the states this test needs.
  const OdDbObjectId shown = references[3];
  ASSERT_EQ(textValue(shown, "Test visibility"), "ShowAll");
  ASSERT_EQ(textValue(references[1], "Test visibility"), "HideAll");
  OdGeExtents3d extents;
  // The box is taken in the "ShowAll" state, so it covers the entities that are about to disappear
  // as well.
  ASSERT_EQ(OdDbEntity::cast(shown.openObjectOrThrow().get())->getGeomExtents(extents), eOk);
  OdGePoint3d low = extents.minPoint();
  OdGePoint3d high = extents.maxPoint();
  low.transformBy(toDevice);
  high.transformBy(toDevice);
  // The view may turn y over, so the smaller and the larger value are sorted out again after the
  // transform. The lower bounds are held at 0 here and the upper ones by the image size in the
  // loops, which keeps the pixel coordinates valid.
  const long left = std::max(0L, std::lround(std::min(low.x, high.x)));
  const long right = std::lround(std::max(low.x, high.x));
  const long top = std::max(0L, std::lround(std::min(low.y, high.y)));
  const long bottom = std::lround(std::max(low.y, high.y));
  // Lists the visibility of each entity in block order. Two references of the same definition can
  // then be compared entity by entity, although their blocks hold different objects.
  const auto visibilities = [](const OdDbObjectId& referenceId) {
    std::vector<OdDb::Visibility> found;
    const OdDbBlockTableRecordPtr block =
        OdDbBlockTableRecord::cast(blockOf(referenceId).openObjectOrThrow().get());
    for (OdDbObjectIteratorPtr it = block->newIterator(); !it->done(); it->step())
      found.push_back(OdDbEntity::cast(it->entity().get())->visibility());
    return found;
  };

  const ExRenderedImage before = renderer.render();
  ASSERT_TRUE(setText(shown, "Test visibility", u"HideAll"));
  // The state set through the property must hide the same entities as the state which the file
  // itself holds for another reference.
  EXPECT_EQ(visibilities(shown), visibilities(references[1]));
  const ExRenderedImage hidden = renderer.render();
  const auto segments = visiblePolylineSegments(shown, toDevice);
  // Guards the loop below, which would ask for the wrong pixels to be blank if a shown polyline
  // were missing from the list.
  EXPECT_EQ(segments.size(), 8u);
  int cleared = 0;
  for (long y = top; y <= bottom && y < long(hidden.height); ++y) {
    for (long x = left; x <= right && x < long(hidden.width); ++x) {
      // Ink is allowed within two pixels of a shown line, for the width and smoothing of the
      // stroke.
      if (distanceToSegments(double(x), double(y), segments) <= 2.0)
        continue;
      EXPECT_EQ(hidden.pixel(OdUInt32(x), OdUInt32(y)), 0u) << x << "," << y;
      // Counts the pixels that had ink before and must have none now; the check after the loops
      // needs at least one, or hiding would not have been tested.
      cleared += before.pixel(OdUInt32(x), OdUInt32(y)) != 0;
    }
  }
  EXPECT_GT(cleared, 0);

  ASSERT_TRUE(setText(shown, "Test visibility", u"ShowAll"));
  // Going back to the first state has to give the very same bitmap, so nothing of the hidden state
  // may stay behind.
  EXPECT_TRUE(renderer.render().bits == before.bits);
}

// A parameter that could not be read as its class would be listed under its proxy name. The loop
// refuses that name, and the count makes sure that none has simply dropped out of the list.
TEST_F(DynBlockReferenceCorpus, VisibilityParametersOfADamagedDrawingReadAsThemselves) {
  const OdDbDatabasePtr database = read(corpus("libredwg/2013/gh44-error.dwg"));
  int parameters = 0;
  for (const auto& [handle, name] : dynamicBlockObjects(database)) {
    EXPECT_NE(name, "proxy:AcDbBlockVisibilityParameter") << std::hex << handle;
    // The comparison counts as 1 or 0.
    parameters += name == "AcDbBlockVisibilityParameter";
  }
  EXPECT_EQ(parameters, 14);
}

TEST_F(DynBlockReferenceCorpus, RotationTurnsTheRotateActionsSelection) {
  const OdDbDatabasePtr database = read(relabelled("BLOCKROTATIONPARAMETER.dxf"));
  const std::vector<OdDbObjectId> references = dynamicReferences(database);
  ASSERT_EQ(references.size(), 4u);
  // The turned line of each reference, from the centre at 7.5 at the reference's angle; the
  // circle and the two axes are not selected.
  for (const OdDbObjectId& reference : references) {
    // Names the reference in a failure message by its handle, which can be looked up in the file.
    SCOPED_TRACE(narrow(reference.getHandle().toHexString()));
    const std::vector<OdGeExtents3d> before = entityExtents(reference);
    ASSERT_EQ(before.size(), 4u);
    // The value is an angle to stand at, not an amount to turn by. All four references therefore
    // end with the same box whatever angle they began with.
    ASSERT_TRUE(setReal(reference, "Angle parameter", std::numbers::pi / 2));
    EXPECT_NEAR(realValue(reference, "Angle parameter"), std::numbers::pi / 2, 1e-9);
    const std::vector<OdGeExtents3d> after = entityExtents(reference);
    ASSERT_EQ(after.size(), 4u);
    // The line now runs straight up from the origin to 7.5, so its box has no width. The tolerance
    // is needed because the cosine of a quarter turn does not come out as exactly zero.
    EXPECT_TRUE(after[1].minPoint().isEqualTo(OdGePoint3d(0, 0, 0), OdGeTol(1e-9)));
    EXPECT_TRUE(after[1].maxPoint().isEqualTo(OdGePoint3d(0, 7.5, 0), OdGeTol(1e-9)));
    // The other three entities must not move at all.
    for (const std::size_t i : {0u, 2u, 3u}) {
      EXPECT_TRUE(after[i].minPoint().isEqualTo(before[i].minPoint())) << i;
      EXPECT_TRUE(after[i].maxPoint().isEqualTo(before[i].maxPoint())) << i;
    }
  }
}

TEST_F(DynBlockReferenceCorpus, FlipMirrorsTheFirstReferencesSelectionOnly) {
  const OdDbDatabasePtr database = read(relabelled("BLOCKFLIPPARAMETER.dxf"));
  const std::vector<OdDbObjectId> references = dynamicReferences(database);
  ASSERT_EQ(references.size(), 2u);
  const std::vector<OdGeExtents3d> before = entityExtents(references[0]);
  const std::vector<OdGeExtents3d> otherBefore = entityExtents(references[1]);
  ASSERT_EQ(before.size(), 2u);
  const OdDbDynBlockReferencePropertyPtr flip = propertyNamed(references[0], "Flip state1");
  ASSERT_FALSE(flip.isNull());
  // The flip state goes in as a 16-bit integer under code 70, so neither setText nor setReal will
  // do.
  ASSERT_TRUE(flip->setValue(OdResBuf::newRbInt16(70, 1)));
  EXPECT_EQ(flip->value()->getInt16(), 1);
  // The half on the right of the flip line (the y axis) goes to the left; the circle stays.
  const std::vector<OdGeExtents3d> after = entityExtents(references[0]);
  ASSERT_EQ(after.size(), 2u);
  EXPECT_TRUE(after[0].minPoint().isEqualTo(before[0].minPoint()));
  EXPECT_TRUE(after[0].maxPoint().isEqualTo(before[0].maxPoint()));
  // Mirroring at the y axis turns each x into -x, which swaps the two sides of the box: x from 2
  // to 5 becomes -5 to -2. The new lower x is therefore the negative of the old upper one, while y
  // stays.
  EXPECT_TRUE(after[1].minPoint().isEqualTo(
      OdGePoint3d(-before[1].maxPoint().x, before[1].minPoint().y, 0)));
  EXPECT_TRUE(after[1].maxPoint().isEqualTo(
      OdGePoint3d(-before[1].minPoint().x, before[1].maxPoint().y, 0)));
  const std::vector<OdGeExtents3d> otherAfter = entityExtents(references[1]);
  // The second reference shares the definition but must keep its own, unflipped entities.
  for (std::size_t i = 0; i < otherBefore.size(); ++i)
    EXPECT_TRUE(otherAfter.at(i).maxPoint().isEqualTo(otherBefore[i].maxPoint())) << i;
}

TEST_F(DynBlockReferenceCorpus, PolarStretchFollowsDistanceAndAngle) {
  const OdDbDatabasePtr database = read(relabelled("BLOCKPOLARPARAMETER.dxf"));
  const OdDbObjectId first = dynamicReferences(database).at(0);
  // The point about which the angle turns, in the block's coordinates. It is read before the
  // changes, together with the angle and the distance, so that the expected boxes are worked out
  // from the starting values.
  const OdGePoint3d base = propertyNamed(first, "Origin")->value()->getPoint3d();
  const double angle = realValue(first, "Angle1");
  const double distance = realValue(first, "Distance1");
  const std::vector<OdGeExtents3d> before = entityExtents(first);
  ASSERT_EQ(before.size(), 2u);

  // A quarter turn more turns the line's box about the base point; the circle stays.
  ASSERT_TRUE(setReal(first, "Angle1", angle + std::numbers::pi / 2));
  EXPECT_NEAR(realValue(first, "Angle1"), angle + std::numbers::pi / 2, 1e-9);
  // Setting the angle alone must not disturb the distance.
  EXPECT_NEAR(realValue(first, "Distance1"), distance, 1e-9);
  const std::vector<OdGeExtents3d> turned = entityExtents(first);
  const OdGePoint3d& min = before[1].minPoint();
  const OdGePoint3d& max = before[1].maxPoint();
  const OdGeTol tolerance(1e-9);
  // A quarter turn takes an offset (x,y) from the base to (-y,x), so the new lower x comes from
  // the old upper y. About the origin, a box from (1,2) to (3,5) becomes one from (-5,1) to
  // (-2,3).
  EXPECT_TRUE(turned[1].minPoint().isEqualTo(
      OdGePoint3d(base.x - (max.y - base.y), base.y + (min.x - base.x), 0), tolerance));
  EXPECT_TRUE(turned[1].maxPoint().isEqualTo(
      OdGePoint3d(base.x - (min.y - base.y), base.y + (max.x - base.x), 0), tolerance));
  EXPECT_TRUE(turned[0].maxPoint().isEqualTo(before[0].maxPoint()));

  // One more unit of distance moves it along the new direction.
  ASSERT_TRUE(setReal(first, "Distance1", distance + 1));
  EXPECT_NEAR(realValue(first, "Distance1"), distance + 1, 1e-9);
  // A vector of length 1 at the new angle, since the distance grows by 1.
  const OdGeVector3d along =
      OdGeVector3d(1, 0, 0).rotateBy(angle + std::numbers::pi / 2, OdGeVector3d::kZAxis);
  const std::vector<OdGeExtents3d> stretched = entityExtents(first);
  // Both corners move by the same vector, so the line is carried along as a whole and keeps its
  // length. The comparison is with the turned boxes, as this change comes on top of the first.
  EXPECT_TRUE(stretched[1].minPoint().isEqualTo(turned[1].minPoint() + along, tolerance));
  EXPECT_TRUE(stretched[1].maxPoint().isEqualTo(turned[1].maxPoint() + along, tolerance));
}

// The selection classes are registered by the rendering engine of the fixture.
TEST_F(DynBlockReferenceCorpus, CommandsListAndNameTheBlocksOfDrawings) {
  // Runs two commands against scripted input: one lists the properties of a selected reference,
  // the other prints the names of dynamic blocks.
  const OdDbDatabasePtr linear = read(relabelled("BLOCKLINEARPARAMETER.dxf"));
  const OdDbSelectionSetPtr selection = OdDbSelectionSet::createObject(linear);
  for (const OdDbObjectId& reference : dynamicReferences(linear)) {
    const OdDbBlockTableRecordPtr shown =
        OdDbBlockTableRecord::cast(blockOf(reference).openObjectOrThrow().get());
    // The reference is picked by the name of the block it shows, and the count below makes sure
    // that just one was found.
    if (shown->getName() == u"*U2")
      selection->append(reference);
  }
  ASSERT_EQ(selection->numEntities(), 1u);
  OdStaticRxObject<OdScriptedUserIO> user;
  // The selection is queued before the command runs, since the scripted user has to have it ready
  // when the command asks.
  user.addSelection(selection);
  OdStaticRxObject<OdTestDbCommandContext> listContext(linear, &user);
  OdStaticRxObject<ListPropertiesCmd> list;
  list.execute(&listContext);
  std::vector<std::string> lines;
  for (const OdString& line : user.lines())
    lines.push_back(narrow(line));
  // The whole output is compared, so an extra line fails too. Origin has an empty description,
  // which leaves two spaces before its equals sign.
  EXPECT_EQ(lines, (std::vector<std::string>{"my_distance_param (v,w), distance_description = 7.5",
                                             "Origin (h,w),  = {0,0,0}"}));

  const OdDbDatabasePtr sample = read(corpus("acadsharp/sample_AC1015.dwg"));
  // A new scripted user, so that the lines of the first command are not counted with those of the
  // second.
  OdStaticRxObject<OdScriptedUserIO> names;
  OdStaticRxObject<OdTestDbCommandContext> namesContext(sample, &names);
  OdStaticRxObject<PrintDynamicBlockNamesCmd> print;
  print.execute(&namesContext);
  // Its only dynamic definition carries its true name as its record name, "my-dynamic-block":
  // only anonymous definitions are listed.
  EXPECT_TRUE(names.lines().empty());
}

} // namespace
} // namespace dynblocks_corpus
