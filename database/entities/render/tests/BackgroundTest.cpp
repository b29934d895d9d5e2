// Backgrounds: their classes, DWG records with the class version, the strict DXF group order, the
// traits they hand on and the sky's audit.

#include "database/entities/render/OdDbBackground.h"

#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/values/OdAuditInfo.h"
#include "database/entities/render/OdDbSun.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "graphics/vectorise/traits/OdGiRenderTraits.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The top byte of a packed colour is its method and the rest its value: 0xC2 with the RGB value
// FF0000 here, 0xC3 with the index 5 below.
constexpr OdCmPackedColor kRed(0xC2FF0000u);
constexpr OdCmPackedColor kIndex5(0xC3000005u);

class Backgrounds : public ::testing::Test {
protected:
  // Members are destroyed in reverse order, so the drawing goes before the scope.
  OdTestEntityScope scope;
  OdTestEntityDatabase drawing;

  Backgrounds() {
    oddbRegisterBackgroundClasses();
    OdDbSun::registerClass();
  }
  ~Backgrounds() override {
    // The objects in the database are instances of the classes unregistered below, so it has to go
    // first. Leaving it to the member's own destruction would be too late, as that runs after this
    // body.
    drawing.database.release();
    OdDbSun::unregisterClass();
    oddbUnregisterBackgroundClasses();
  }

  // Writes the source to a test filer, rewinds it and reads the values into a fresh object, so a
  // field that is not filed shows up as its default in the copy.
  template <class T>
  static OdSmartPtr<T> roundTripDwg(const T* source, OdDb::FilerType type = OdDb::kFileFiler) {
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(type, OdDb::kAC1021);
    source->writeDwgFields(filer.get());
    filer->rewind();
    const OdSmartPtr<T> copy = T::createObject();
    EXPECT_EQ(copy->readDwgFields(filer.get()), eOk);
    // Reading must end exactly behind the last value written. A reader that takes one value too
    // few or too many fails here even if the fields compare equal.
    EXPECT_EQ(filer->readPosition(), filer->values().size());
    return copy;
  }

  // The same trip by group codes. There is no position check here, so only the field comparisons
  // of the caller show a lost group.
  template <class T>
  static OdSmartPtr<T> roundTripDxf(const T* source) {
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    source->writeDxfFields(filer.get());
    filer->rewind();
    const OdSmartPtr<T> copy = T::createObject();
    EXPECT_EQ(copy->readDxfFields(filer.get()), eOk);
    return copy;
  }
};

TEST_F(Backgrounds, ClassesDrawableTypesAndDxfNames) {
  struct Row {
    OdRxClass* descriptor;
    int drawableType;
    const OdChar* dxfName;
    OdInt32 version;
  };
  const Row rows[] = {
      {OdDbSolidBackground::classDescriptor(), 5, u"SOLID_BACKGROUND", 25},
      {OdDbGradientBackground::classDescriptor(), 6, u"GRADIENT_BACKGROUND", 25},
      {OdDbImageBackground::classDescriptor(), 7, u"IMAGE_BACKGROUND", 25},
      {OdDbGroundPlaneBackground::classDescriptor(), 8, u"GROUNDPLANE_BACKGROUND", 25},
      {OdDbSkyBackground::classDescriptor(), 11, u"SKYLIGHT_BACKGROUND", 27},
  };
  // The trace names the class in a failure message, since the expectations are shared by the five
  // rows.
  for (const Row& row : rows) {
    SCOPED_TRACE(row.descriptor->name().ansiChars());
    EXPECT_EQ(row.descriptor->dxfClassName(), OdString(row.dxfName));
    EXPECT_EQ(row.descriptor->classVersion(), row.version);
    EXPECT_EQ(row.descriptor->proxyFlags(), 0xFFFu);
    EXPECT_EQ(row.descriptor->parentClass(), OdDbBackground::classDescriptor());
    const OdDbObjectPtr object = OdDbObject::cast(row.descriptor->createInstance());
    // Ends the test on null, before the pointer is used below.
    ASSERT_FALSE(object.isNull());
    EXPECT_EQ(int(object->drawableType()), row.drawableType);
    EXPECT_EQ(object->getDrawable(), object.get());
  }
  // The base class has a descriptor but makes no instances. The fixture has registered the classes
  // already, so registering them again must throw.
  EXPECT_TRUE(OdDbBackground::classDescriptor()->createInstance().isNull());
  EXPECT_THROW(oddbRegisterBackgroundClasses(), OdError);
}

TEST_F(Backgrounds, EveryKindKeepsItsFieldsThroughDwgAndDxf) {
  const OdDbSolidBackgroundPtr solid = OdDbSolidBackground::createObject();
  EXPECT_EQ(solid->colorSolid(), OdCmPackedColor(0xC2000000u));
  solid->setColorSolid(kRed);

  // Entry 1 stays unset, so that the round trip also covers a default colour between two changed
  // ones.
  const OdDbGradientBackgroundPtr gradient = OdDbGradientBackground::createObject();
  gradient->setColor(0, kRed);
  gradient->setColor(2, kIndex5);
  gradient->setHorizon(0.5);
  gradient->setHeight(0.25);
  gradient->setRotation(30.0);

  const OdDbImageBackgroundPtr image = OdDbImageBackground::createObject();
  EXPECT_EQ(image->xScale(), 1.0);
  image->setImageFileName(u"sky.png");
  image->setMaintainAspectRatio(true);
  image->setOffset(1.5, -2.0);
  image->setScale(2.0, 3.0);

  const OdDbGroundPlaneBackgroundPtr ground = OdDbGroundPlaneBackground::createObject();
  ground->setColor(5, kIndex5);
  // The valid indices end at 5, set just above; 6 is the first one refused.
  EXPECT_THROW(ground->setColor(6, kRed), OdError);

  // Both formats have to meet the same expectations, so each kind is sent through DWG first and
  // then through DXF.
  for (const bool dxf : {false, true}) {
    SCOPED_TRACE(dxf);
    const auto s = dxf ? roundTripDxf(solid.get()) : roundTripDwg(solid.get());
    EXPECT_EQ(s->colorSolid(), kRed);
    const auto g = dxf ? roundTripDxf(gradient.get()) : roundTripDwg(gradient.get());
    EXPECT_EQ(g->color(0), kRed);
    EXPECT_EQ(g->color(1), OdCmPackedColor(0xC2000000u));
    EXPECT_EQ(g->color(2), kIndex5);
    EXPECT_EQ(g->horizon(), 0.5);
    EXPECT_EQ(g->height(), 0.25);
    EXPECT_EQ(g->rotation(), 30.0);
    const auto i = dxf ? roundTripDxf(image.get()) : roundTripDwg(image.get());
    EXPECT_EQ(i->imageFileName(), OdString(u"sky.png"));
    // Not set above, so this holds the default against the neighbouring flag, which was set to
    // true.
    EXPECT_FALSE(i->fitToScreen());
    EXPECT_TRUE(i->maintainAspectRatio());
    EXPECT_EQ(i->xOffset(), 1.5);
    EXPECT_EQ(i->yOffset(), -2.0);
    EXPECT_EQ(i->yScale(), 3.0);
    const auto p = dxf ? roundTripDxf(ground.get()) : roundTripDwg(ground.get());
    EXPECT_EQ(p->color(5), kIndex5);
  }

  // DWG: the class version before the colour; DXF: the colour alone, as a signed word.
  const OdTestDwgFilerPtr dwg = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  solid->writeDwgFields(dwg.get());
  ASSERT_GE(dwg->values().size(), 2u);
  // Counted from the end, because the fields of the base class come first and their number does
  // not matter here.
  EXPECT_EQ(dwg->values()[dwg->values().size() - 2].integer, 1);
  const OdTestDxfFilerPtr dxf = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  solid->writeDxfFields(dxf.get());
  EXPECT_EQ(dxf->groupCodes().back(), 90);
  // The top bit of 0xC2FF0000 is set, so as a signed number it is 3271491584 - 4294967296 =
  // -1023475712.
  EXPECT_EQ(dxf->items().back().integer, OdInt32(0xC2FF0000u));
}

TEST_F(Backgrounds, DamagedRecordsStopReading) {
  // DWG: a later class version asks for a proxy; a colour of method 0xC6 is refused.
  const OdDbSolidBackgroundPtr source = OdDbSolidBackground::createObject();
  {
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    // The qualified call bypasses the override and writes the base class's fields alone, so the
    // test can append a version and colour of its own. The DXF records below are built the same
    // way.
    source->OdDbObject::writeDwgFields(filer.get());
    // One above the version 1 that the class itself writes.
    filer->writeInt32(2);
    filer->writeInt32(OdInt32(0xC2FF0000u));
    filer->rewind();
    EXPECT_EQ(OdDbSkyBackground::createObject()->readDwgFields(filer.get()), eMakeMeProxy);
    // The first reader has moved the position; the second class must meet the same record from its
    // start.
    filer->rewind();
    EXPECT_EQ(OdDbSolidBackground::createObject()->readDwgFields(filer.get()), eMakeMeProxy);
  }
  {
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
    source->OdDbObject::writeDwgFields(filer.get());
    filer->writeInt32(1);
    // The version is valid this time, so the read gets as far as the colour. The refusal comes as
    // an exception and not as a result code, and a read that returns is counted as a failure.
    filer->writeInt32(OdInt32(0xC6000000u));
    filer->rewind();
    try {
      OdDbSolidBackground::createObject()->readDwgFields(filer.get());
      ADD_FAILURE() << "method 0xC6 taken";
    } catch (const OdError& error) {
      EXPECT_EQ(error.code(), eInvalidInput);
    }
  }
  // DXF: the first group out of order ends the record, keeping what came before.
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  source->OdDbObject::writeDxfFields(filer.get());
  filer->writeSubclassMarker(u"AcDbGradientBackground");
  filer->writeInt32(90, OdInt32(kRed.color()));
  filer->writeInt32(91, OdInt32(kIndex5.color()));
  filer->writeUInt32(92, kRed.color()); // unsigned text is taken too
  // After the groups 90 to 92 this one is out of order. The three colours before it stay in the
  // object, while the height remains 0.0 and does not take the 1.0.
  filer->writeDouble(141, 1.0);
  filer->rewind();
  const OdDbGradientBackgroundPtr gradient = OdDbGradientBackground::createObject();
  EXPECT_EQ(gradient->readDxfFields(filer.get()), eBadDxfSequence);
  EXPECT_EQ(gradient->color(0), kRed);
  EXPECT_EQ(gradient->color(1), kIndex5);
  EXPECT_EQ(gradient->color(2), kRed);
  EXPECT_EQ(gradient->height(), 0.0);

  // Without its subclass marker a record reads as the defaults.
  const OdTestDxfFilerPtr bare = OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021);
  // Only the base class's part is written, so the image finds no subclass data. That is no error:
  // the result is eOk.
  source->OdDbObject::writeDxfFields(bare.get());
  bare->rewind();
  const OdDbImageBackgroundPtr image = OdDbImageBackground::createObject();
  EXPECT_EQ(image->readDxfFields(bare.get()), eOk);
  EXPECT_TRUE(image->imageFileName().isEmpty());
  EXPECT_EQ(image->xScale(), 1.0);
}

TEST_F(Backgrounds, TraitsOfTheirKindGetTheirValues) {
  // The traits classes have to be registered before instances of them are created. The inner block
  // makes the smart pointers let go of the instances before the classes are unregistered, in
  // reverse order, at the end.
  OdGiSolidBackgroundTraitsImpl::rxInit();
  OdGiSkyBackgroundTraitsImpl::rxInit();
  {
    const OdDbSolidBackgroundPtr solid = OdDbSolidBackground::createObject();
    solid->setColorSolid(kRed);
    const auto solidTraits = OdRxObjectImpl<OdGiSolidBackgroundTraitsImpl>::createObject();
    EXPECT_EQ(solid->setAttributes(solidTraits.get()), 0u);
    OdCmPackedColor color;
    solidTraits->color(color);
    EXPECT_EQ(color, kRed);
    // Traits of another kind are left alone.
    const auto skyTraits = OdRxObjectImpl<OdGiSkyBackgroundTraitsImpl>::createObject();
    EXPECT_EQ(solid->setAttributes(skyTraits.get()), 0u);

    // The sky hands on its sun's sky parameters; without a sun, nothing.
    const OdDbSkyBackgroundPtr sky = OdDbSkyBackground::createObject();
    OdGiSkyParametersRecord before;
    skyTraits->skyParameters(before);
    // No sun is set yet, so the traits must still equal the copy taken before the call.
    sky->setAttributes(skyTraits.get());
    OdGiSkyParametersRecord after;
    skyTraits->skyParameters(after);
    EXPECT_EQ(after, before);
    const OdDbSunPtr sun = OdDbSun::createObject();
    // The sun needs a database twice: for the id that the sky refers to, and because handing out
    // sky parameters computes its position, which gives OdError 122 without one.
    drawing.database->addObject(sun.get());
    sky->setSunId(sun->objectId());
    sky->setAttributes(skyTraits.get());
    skyTraits->skyParameters(after);
    // This sun has no stored sky xrecord, so the values are those of oddbDefaultSkyParameters:
    // 10000.0 and 8.
    EXPECT_EQ(after.m_secondValues[0], 10000.0);
    EXPECT_EQ(after.m_count, 8);
  }
  OdGiSkyBackgroundTraitsImpl::rxUninit();
  OdGiSolidBackgroundTraitsImpl::rxUninit();
}

TEST_F(Backgrounds, ASkyWithoutASunIsRemovedByTheAudit) {
  const OdDbSunPtr sun = OdDbSun::createObject();
  drawing.database->addObject(sun.get());
  const OdDbSkyBackgroundPtr source = OdDbSkyBackground::createObject();
  source->setSunId(sun->objectId());
  // Erased only after the sky has taken its id, so the source still holds a reference when it is
  // written.
  sun->erase();
  // The reference to an erased sun reads as null.
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kAC1021, drawing.database);
  source->writeDxfFields(filer.get());
  filer->rewind();
  const OdDbSkyBackgroundPtr sky = OdDbSkyBackground::createObject();
  ASSERT_EQ(sky->readDxfFields(filer.get()), eOk);
  EXPECT_TRUE(sky->sunId().isNull());

  // A sky of the drawing without a sun.
  const OdDbSkyBackgroundPtr unlit = OdDbSkyBackground::createObject();
  const OdDbObjectId unlitId = drawing.database->addObject(unlit.get());
  // The pass without fixing has to come first: it reports the error but keeps the sky, so the
  // second pass finds the same error again and erases it. In the other order the sky would be gone
  // before the reporting pass.
  for (const bool fix : {false, true}) {
    SCOPED_TRACE(fix);
    // A new audit for each pass starts its counts afresh, so one error is expected both times and
    // not two in the second.
    OdAuditInfo audit;
    audit.setFixMode(fix);
    unlit->audit(&audit);
    EXPECT_EQ(audit.errorsFound(), 1);
    EXPECT_EQ(audit.errorsFixed(), fix ? 1 : 0);
    // Asked through the id, which tells whether the object was erased from the drawing.
    EXPECT_EQ(unlitId.isErased(), fix);
  }
}

} // namespace
