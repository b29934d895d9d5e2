/*
 * Checks the database colour object in its DWG and DXF forms, the extended data that carries a
 * full colour through older DWG saves, and two helpers: deferred DXF resolvers and the lookup of
 * DWG class types. Most cases write a named true colour through a recording filer or a save
 * conversion, then read it back and compare. The colour class has to be registered before an
 * object of it is created, so small scope types register it on entry and unregister it on exit.
 * The resolver and class type cases need no colour at all.
 */
#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/objects/tests/DbObjectTestSupport.h"
#include "database/core/objects/tests/ObjectDataTestSupport.h"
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
  // The member scope is built before this body runs and torn down after the destructor's body, so
  // the colour class is registered only while the object classes it rests on are up.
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
  // The scope has registered the class already, so a second registration is refused with an error
  // and not ignored.
  EXPECT_EQ(odTestCodeOf(&OdDbColor::registerClass), eExtendedError);
  const OdDbColorPtr object = namedTrueColor();
  // The low three bytes are the components: 0x0A, 0x14 and 0x1E are 10, 20 and 30.
  EXPECT_EQ(object->entityColor().color(), 0xC20A141Eu);
  // The key puts the book first, although setNames takes the colour's own name first.
  EXPECT_EQ(object->cmColor().bookAndNameKey(), OdString(u"Book$Sea"));
}

TEST(ColorObject, DwgFormByRelease) {
  ColorObjectScope scope;
  const OdDbColorPtr object = namedTrueColor();
  struct Row {
    OdDb::DwgVersion version;
    bool full;
  };
  // The two releases lie on either side of the change: the earlier record brings back the colour
  // index alone, the later one the whole colour with its names.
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
    // The copy starts with the full colour so that the older form, which holds no colour groups,
    // can be seen to reset it. A fresh object would not show whether the read did anything.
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

// The groups of a chain as code and text (strings) or number (integers).
std::vector<std::pair<int, std::string>> groupsOf(const OdResBufPtr& chain) {
  std::vector<std::pair<int, std::string>> groups;
  for (OdResBufPtr item = chain; !item.isNull(); item = item->next()) {
    const int code = item->groupCode();
    // The value is fetched by the type its group code implies. The 32-bit one is printed unsigned,
    // because a packed colour such as 0xC20A141E would be negative as a signed number and would
    // not match the expected text.
    if (code == 1070)
      groups.emplace_back(code, std::to_string(item->getInt16()));
    else if (code == 1071)
      groups.emplace_back(code, std::to_string(OdUInt32(item->getInt32())));
    else
      groups.emplace_back(code, std::string(item->getString().ansiChars()));
  }
  return groups;
}

// A database with a dictionary that holds one colour object with other "ACAD" data.
struct ColorEntryFixture : dbobjdata_test::ObjectDataFixture {
  // A member and not a base, so that registration happens after the database fixture is built and
  // before the members below and the constructor body create objects. On the way out the class is
  // unregistered before the fixture goes.
  struct ColorClass {
    ColorClass() { OdDbColor::registerClass(); }
    ~ColorClass() { OdDbColor::unregisterClass(); }
  } colorClass;
  OdDbObjectId dictionaryId = database->addObject(OdDbDictionary::createObject());
  OdDbObjectId colorId;

  ColorEntryFixture() {
    const OdDbColorPtr color = namedTrueColor();
    colorId = OdDbDictionary::cast(dictionaryId.openObjectOrThrow(OdDb::kForWrite))
                  ->setEntry(u"Book$Sea", color);
    // Foreign data under the same application name lets the cases see whether the conversion
    // appends to it and later removes no more than its own groups.
    color->setXData(dbobjdata_test::Chain().app(u"ACAD").text(1000, OdString(u"other")).head());
  }
  // Opens the object anew on each call, so a check sees what is stored in the database and not a
  // pointer kept from before the conversion.
  OdDbColorPtr color(OdDb::OpenMode mode = OdDb::kForRead) const {
    return OdDbColor::cast(colorId.openObjectOrThrow(mode));
  }
  // The dictionary's save or load conversion, which its entries follow.
  void convert(bool save, OdDb::SaveType format, OdDb::DwgVersion version) const {
    const OdDbObjectPtr dictionary = dictionaryId.openObjectOrThrow(OdDb::kForWrite);
    OdDbObjectImpl* impl = OdDbObjectImpl::getImpl(dictionary.get());
    if (save)
      impl->decomposeForSave(dictionary, format, version);
    else
      impl->composeForLoad(dictionary, format, version, nullptr);
  }
};

// A DWG save up to 2000 keeps only the index in the colour object's record: the whole colour and
// its key travel in "DBColXD" at the end of the "ACAD" data, and the load takes them back out.
// The dictionary holding the colour converts it with itself.
TEST(ColorObject, OlderDwgSavesKeepTheWholeColourInExtendedData) {
  ColorEntryFixture f;
  // The expected index is computed from the same components as the colour, so the case does not
  // depend on which palette entry happens to be nearest.
  const std::string index = std::to_string(OdCmPackedColor::nearestColorIndex(10, 20, 30));
  const std::vector<std::pair<int, std::string>> other = {{1001, "ACAD"}, {1000, "other"}};
  const std::vector<std::pair<int, std::string>> saved = {{1001, "ACAD"},
                                                          {1000, "other"},
                                                          {1000, "DBColXD"},
                                                          {1070, index},
                                                          {1071, std::to_string(0xC20A141Eu)},
                                                          {1000, "Book$Sea"}};
  // Only DWG saves up to 2000 add the data, and once however often the object is asked.
  f.convert(true, OdDb::kDwg, OdDb::kAC1018);
  f.convert(true, OdDb::kDxf, OdDb::kAC1015);
  EXPECT_EQ(groupsOf(f.color()->getXData(u"ACAD")), other);
  f.convert(true, OdDb::kDwg, OdDb::kAC1015);
  {
    // Asks the colour directly after the dictionary has already converted it; a second "DBColXD"
    // block would show in the comparison below. The braces release the pointer opened for writing
    // before the object is opened again.
    const OdDbColorPtr color = f.color(OdDb::kForWrite);
    OdDbObjectImpl::getImpl(color.get())->decomposeForSave(color, OdDb::kDwg, OdDb::kAC1015);
  }
  EXPECT_EQ(groupsOf(f.color()->getXData(u"ACAD")), saved);

  // Read from such a file, the object has the index alone until the load conversion.
  OdCmColor indexOnly;
  indexOnly.setColorIndex(OdUInt16(std::stoi(index)));
  // Overwriting the true colour with its index imitates what a 2000 record yields, so the next
  // check can pass only if the colour comes back from the extended data.
  f.color(OdDb::kForWrite)->setCmColor(indexOnly);
  f.convert(false, OdDb::kDwg, OdDb::kAC1015);
  EXPECT_EQ(f.color()->cmColor(), namedTrueColor()->cmColor());
  EXPECT_EQ(groupsOf(f.color()->getXData(u"ACAD")), other);

  EXPECT_EQ(f.color()->cmColor(), namedTrueColor()->cmColor());
}

// Damaged "DBColXD" data (a buffer missing or of another kind) leaves the colour and the extended
// data as they were read.
TEST(DbColor, DamagedRoundTripDataChangesNothing) {
  ColorEntryFixture f;
  using dbobjdata_test::Chain;
  // Starts a chain with the application name and the marker; the cases append what follows the
  // marker, damaged in different ways.
  const auto tag = [] { return Chain().app(u"ACAD").text(1000, OdString(u"DBColXD")); };
  // A whole block is index, packed colour and key. In turn the chains have nothing after the
  // marker, the index alone, no key, a text where the packed colour belongs, a text where the
  // index belongs, and a number where the key belongs.
  const OdResBufPtr cases[] = {
      tag().head(),
      tag().int16(1070, 5).head(),
      tag().int16(1070, 5).int32(1071, OdInt32(0xC20A141E)).head(),
      tag().int16(1070, 5).text(1000, OdString(u"next")).head(),
      tag().text(1000, OdString(u"x")).int32(1071, OdInt32(0xC20A141E)).text(1000, u"B$N").head(),
      tag().int16(1070, 5).int32(1071, OdInt32(0xC20A141E)).int16(1070, 1).head(),
  };
  // A plain index differs from the packed true colour in the chains, so a load that applied part
  // of a damaged block would change the colour and be noticed.
  OdCmColor indexOnly;
  indexOnly.setColorIndex(5);
  for (const OdResBufPtr& data : cases) {
    const std::vector<std::pair<int, std::string>> before = groupsOf(data);
    f.color(OdDb::kForWrite)->setXData(data);
    f.color(OdDb::kForWrite)->setCmColor(indexOnly);
    EXPECT_NO_THROW(f.convert(false, OdDb::kDwg, OdDb::kAC1015));
    EXPECT_EQ(f.color()->cmColor(), indexOnly) << before.size();
    EXPECT_EQ(groupsOf(f.color()->getXData(u"ACAD")), before);
  }
}

// Records its name in a shared log when resolved, with "+filer" added if it has a filer at that
// moment. Given a loader, it also adds one more resolver from inside its own resolve call, which
// tests a list that grows while it is being worked through.
class CountingResolver : public DxfLoadResolver {
public:
  CountingResolver(std::vector<std::string>& log, std::string name, OdDbDxfLoader* addTo = nullptr)
      : m_log(log), m_name(std::move(name)), m_pAddTo(addTo) {}
  void resolve() override {
    m_log.push_back(m_name + (filer() ? "+filer" : ""));
    if (m_pAddTo) {
      OdDbDxfLoader* loader = m_pAddTo;
      // Cleared before the loader is called, so that a resolver adds its follower once even if it
      // is resolved again.
      m_pAddTo = nullptr;
      loader->addLoadResolver(
          OdRxObjectImpl<CountingResolver, DxfLoadResolver>::createObject(m_log, "late").get());
    }
  }

private:
  // The log is held by reference and belongs to the test, so it has to outlive the resolvers.
  std::vector<std::string>& m_log;
  std::string m_name;
  OdDbDxfLoader* m_pAddTo;
};

TEST(DxfLoadResolvers, LoaderDefersNewestFirstOtherControllersResolveAtOnce) {
  std::vector<std::string> log;
  const OdDbDxfLoaderPtr loader = OdRxObjectImpl<OdDbDxfLoader>::createObject();
  const OdTestDxfFilerPtr filer = OdTestDxfFiler::create();
  filer->setController(loader);
  oddbAddDxfLoadResolver(filer, OdRxObjectImpl<CountingResolver, DxfLoadResolver>::createObject(
                                    log, "first", loader.get()));
  oddbAddDxfLoadResolver(
      filer, OdRxObjectImpl<CountingResolver, DxfLoadResolver>::createObject(log, "second"));
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(loader->numLoadResolvers(), 2u);
  loader->resolveLoadResolvers();
  // "second" runs before "first" because the newest goes first. "first" then adds "late" during
  // the run, and the same call still resolves it. None of them has a filer by then.
  EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "late"}));
  EXPECT_EQ(loader->numLoadResolvers(), 0u);

  log.clear();
  const OdTestFilerControllerPtr other = OdTestFilerController::create();
  EXPECT_TRUE(OdDbDxfLoader::cast(other.get()).isNull());
  // This controller is not a DXF loader and has nowhere to keep resolvers, so the helper resolves
  // at once, while the filer is still attached.
  filer->setController(other);
  oddbAddDxfLoadResolver(
      filer, OdRxObjectImpl<CountingResolver, DxfLoadResolver>::createObject(log, "now"));
  EXPECT_EQ(log, std::vector<std::string>{"now+filer"});
}

TEST(DwgClassType, AnswersZeroWithoutTheModulesLookup) {
  EXPECT_EQ(oddbDwgClassType(OdRxObject::classDescriptor()), 0);
  // The lookup is a process-wide setting. It answers 7 for whatever it is asked, so the 0 for a
  // null class below must come from the function itself, before the lookup is used.
  oddbSetDwgClassTypeLookup([](const OdRxClass*) { return OdUInt16(7); });
  EXPECT_EQ(oddbDwgClassType(OdRxObject::classDescriptor()), 7);
  EXPECT_EQ(oddbDwgClassType(nullptr), 0);
  // Takes the lookup away again, since it would otherwise stay in force for tests that run later
  // in the same process.
  oddbSetDwgClassTypeLookup(nullptr);
  EXPECT_EQ(oddbDwgClassType(OdRxObject::classDescriptor()), 0);
}

} // namespace
