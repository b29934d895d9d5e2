#include "database/core/objects/tests/DbObjectTestSupport.h"
#include "database/core/scheme/OdDbDwgClassType.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/core/testsupport/OdTestResult.h"
#include "database/core/values/OdDbColor.h"
#include "database/core/values/OdDbDxfLoader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;

class ColorObjectScope {
public:
  ColorObjectScope() { OdDbColor::registerClass(); }
  ~ColorObjectScope() { OdDbColor::unregisterClass(); }

private:
  dbobjects_test::DbObjectsScope m_objects;
};

OdDbColorPtr namedTrueColor() {
  const OdDbColorPtr object = OdDbColor::createInstance();
  OdCmColor color;
  color.setRGB(10, 20, 30);
  color.setNames(u"Sea", u"Book");
  object->setCmColor(color);
  return object;
}

TEST(ColorObject, RegistrationAndValue) {
  ColorObjectScope scope;
  EXPECT_EQ(odTestCodeOf(&OdDbColor::registerClass), eExtendedError);
  const OdDbColorPtr object = namedTrueColor();
  EXPECT_EQ(object->entityColor().color(), 0xC20A141Eu);
  EXPECT_EQ(object->cmColor().bookAndNameKey(), OdString(u"Book$Sea"));
}

TEST(ColorObject, DwgFormByRelease) {
  ColorObjectScope scope;
  const OdDbColorPtr object = namedTrueColor();
  struct Row {
    OdDb::DwgVersion version;
    bool full;
  };
  for (const Row& row : {Row{OdDb::kAC1015, false}, Row{OdDb::kAC1018, true}}) {
    SCOPED_TRACE(int(row.version));
    const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kCopyFiler, row.version);
    object->writeDwgFields(filer);
    const OdDbColorPtr copy = OdDbColor::createInstance();
    filer->rewind();
    ASSERT_EQ(copy->readDwgFields(filer), eOk);
    if (row.full) {
      EXPECT_EQ(copy->cmColor(), object->cmColor());
    } else {
      EXPECT_EQ(copy->cmColor().colorIndex(), object->cmColor().colorIndex());
    }
  }
}

TEST(ColorObject, DxfFormCarriesTheColourFrom2004) {
  ColorObjectScope scope;
  const OdDbColorPtr object = namedTrueColor();
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1018}) {
    SCOPED_TRACE(int(version));
    const OdTestDxfFilerPtr filer = OdTestDxfFiler::create(OdDb::kFileFiler, version);
    object->writeDxfFields(filer);
    const std::vector<int> codes = filer->groupCodes();
    const std::vector<int> expected =
        version == OdDb::kAC1015 ? std::vector<int>{100} : std::vector<int>{100, 62, 420, 430};
    EXPECT_EQ(codes, expected);

    const OdDbColorPtr copy = OdDbColor::createInstance();
    copy->setCmColor(object->cmColor());
    filer->rewind();
    ASSERT_EQ(copy->readDxfFields(filer), eOk);
    // The marker alone resets the colour to ByLayer.
    if (version == OdDb::kAC1015) {
      EXPECT_TRUE(copy->cmColor().isByLayer());
    } else {
      EXPECT_EQ(copy->cmColor(), object->cmColor());
    }
  }
}

class CountingResolver : public DxfLoadResolver {
public:
  CountingResolver(std::vector<std::string>& log, std::string name, OdDbDxfLoader* addTo = nullptr)
      : m_log(log), m_name(std::move(name)), m_pAddTo(addTo) {}
  void resolve() override {
    m_log.push_back(m_name + (filer() ? "+filer" : ""));
    if (m_pAddTo) {
      OdDbDxfLoader* loader = m_pAddTo;
      m_pAddTo = nullptr;
      loader->addLoadResolver(
          OdRxObjectImpl<CountingResolver, DxfLoadResolver>::createObject(m_log, "late").get());
    }
  }

private:
  std::vector<std::string>& m_log;
  std::string m_name;
  OdDbDxfLoader* m_pAddTo;
};

TEST(DxfLoadResolvers, LoaderDefersNewestFirstOtherControllersResolveAtOnce) {
  std::vector<std::string> log;
  const OdDbDxfLoaderPtr loader = OdRxObjectImpl<OdDbDxfLoader>::createObject();
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  filer->setController(loader);
  oddbRegisterDxfLoadResolver(
      filer,
      OdRxObjectImpl<CountingResolver, DxfLoadResolver>::createObject(log, "first", loader.get()));
  oddbRegisterDxfLoadResolver(
      filer, OdRxObjectImpl<CountingResolver, DxfLoadResolver>::createObject(log, "second"));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(loader->numLoadResolvers(), 2u);
  loader->resolveLoadResolvers();
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "late"}));
  EXPECT_EQ(loader->numLoadResolvers(), 0u);

  log.clear();
  const OdTestFilerControllerPtr other = OdTestFilerController::create();
  EXPECT_TRUE(OdDbDxfLoader::cast(other.get()).isNull());
  filer->setController(other);
  oddbRegisterDxfLoadResolver(
      filer, OdRxObjectImpl<CountingResolver, DxfLoadResolver>::createObject(log, "now"));
  EXPECT_EQ(log, std::vector<std::string>{"now+filer"});
}

TEST(DwgClassType, AnswersZeroWithoutTheModulesLookup) {
  EXPECT_EQ(oddbDwgClassType(OdRxObject::classDescriptor()), 0);
  oddbSetDwgClassTypeLookup([](const OdRxClass*) { return OdUInt16(7); });
  EXPECT_EQ(oddbDwgClassType(OdRxObject::classDescriptor()), 7);
  EXPECT_EQ(oddbDwgClassType(nullptr), 0);
  oddbSetDwgClassTypeLookup(nullptr);
  EXPECT_EQ(oddbDwgClassType(OdRxObject::classDescriptor()), 0);
}

} // namespace
