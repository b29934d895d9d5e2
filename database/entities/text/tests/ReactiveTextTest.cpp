// Reactive text: its contents from an expression or a file, layout and drawing, DXF and DWG
// records, transformation and the conversion for older releases.

#include "database/entities/text/OdDbRText.h"

#include "database/core/objects/OdDbObjectImpl.h"
#include "database/core/symboltables/OdDbSymbolTableRecord.h"
#include "database/core/testsupport/OdTestDbClasses.h"
#include "database/core/testsupport/OdTestFilers.h"
#include "database/entities/base/OdGiContextForDbDatabase.h"
#include "database/entities/blocks/OdDbBlockReference.h"
#include "database/entities/fonts/OdFontModule.h"
#include "database/entities/testsupport/OdTestEntityDatabase.h"
#include "database/entities/text/OdDbMText.h"
#include "database/entities/text/OdDbRTextImpl.h"
#include "database/entities/text/OdMTextLayout.h"
#include "geometry/values/OdGeExtents3d.h"
#include "geometry/values/OdGeMatrix3d.h"
#include "geometry/values/OdGeScale3d.h"
#include "graphics/vectorise/testsupport/OdTestRasterizer.h"
#include "graphics/vectorise/testsupport/OdTestRecordingSimplifier.h"
#include "runtime/objects/OdError.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/system/ExSystemServices.h"

#include "LumdexTestPaths.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <string>
#include <vector>

namespace {

using Kind = OdTestFilerValueKind;
constexpr double kPi = std::numbers::pi;

// Built on first use and kept until the program ends, so the pointer handed to OdTestServicesScope
// stays valid through each fixture's teardown.
ExSystemServices& fileServices() {
  static ExSystemServices services;
  return services;
}

OdString wide(const std::string& text) {
  OdString result;
  result = text.c_str();
  return result;
}

// A folder of its own for the files a test reads, removed afterwards.
class TemporaryFolder {
public:
  // mkdtemp overwrites the X's in place with a unique suffix, so the pattern has to be a writable
  // array and not a pointer to a literal.
  TemporaryFolder() {
    char pattern[] = "/tmp/rtext-test-XXXXXX";
    m_path = ::mkdtemp(pattern);
  }
  // The error_code overload reports a failed removal instead of throwing, since an exception must
  // not leave a destructor.
  ~TemporaryFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
  }
  // Two copies would own the same folder, and the first one destroyed would delete it under the
  // other.
  TemporaryFolder(const TemporaryFolder&) = delete;
  TemporaryFolder& operator=(const TemporaryFolder&) = delete;
  // An empty name gives the folder itself with a trailing slash, which the "a folder" row relies
  // on.
  std::string path(const char* name) const { return m_path + "/" + name; }

private:
  std::string m_path;
};

// A vectoriser bound to the drawing, drawing one entity at a time.
class EntityVectorizer {
public:
  // The vectoriser keeps the address of the context, so m_context has to be declared before it: it
  // is then built first and destroyed last. The database is set in the body, before a draw can
  // need it.
  explicit EntityVectorizer(OdDbDatabase* database) : m_vectorizer(&m_context) {
    m_context.setDatabase(database);
  }
  // The returned reference points into the simplifier's own list, so the caller has to keep this
  // object alive while using the primitives.
  const std::vector<OdTestSimplifiedPrimitive>& draw(const OdDbEntity* entity) {
    m_vectorizer.drawPass(entity);
    return m_vectorizer.simplifier().primitives();
  }

private:
  OdStaticRxObject<OdGiContextForDbDatabase> m_context;
  OdTestVectorizer m_vectorizer;
};

// Fonts started, the class registered, a drawing whose "Standard" style uses an SHX font of the
// corpus.
class ReactiveText : public ::testing::Test {
protected:
  // The member scopes and the drawing already exist when this body runs. Fonts and classes are set
  // up before the style table is added, and the tests find the style again through standardId.
  ReactiveText() {
    odInitFontModule();
    // The block of an older release's save holds the MText pieces of the drawing: the class as
    // the database module registers it, with its pseudo-constructor.
    OdDbMText::setClassDescriptor(odTestRegisterCoreClass(
        u"OdDbMText", OdDbEntity::classDescriptor(), &OdDbMText::pseudoConstructor));
    RText::registerClass();
    standardId = drawing.addTextStyleTable();
    const OdDbTextStyleTableRecordPtr standard =
        OdDbTextStyleTableRecord::cast(standardId.openObjectOrThrow(OdDb::kForWrite).get());
    standard->setFileName(
        wide(std::string(LUMDEX_CORPUS_DIR) + "/ezdxf/fonts/strokefonts/iso3098.shx"));
    // A text of height 0 is expected to take this value. It differs from the 0.2 a new reactive
    // text starts with, so a test can tell which of the two was used.
    standard->setLastHeightUsed(3.0);
  }
  // Undoes the setup in reverse: RText, then OdDbMText, then the fonts. The OdDbMText descriptor
  // is fetched before it is set to null, because unregistering still needs the class. The member
  // drawing is destroyed only after this body.
  ~ReactiveText() override {
    RText::unregisterClass();
    OdRxClass* mtextClass = OdDbMText::classDescriptor();
    OdDbMText::setClassDescriptor(nullptr);
    odrxUnregisterClass(mtextClass);
    // Destructors are noexcept by default, so an escaping OdError would end the whole test
    // program; it is turned into a test failure instead.
    try {
      odUninitFontModule();
    } catch (const OdError&) {
      ADD_FAILURE() << "odUninitFontModule failed";
    }
  }

  OdDbDatabase* database() { return drawing.database.get(); }
  static RTextImpl* impl(const RText* text) { return RTextImpl::getImpl(text); }

  // A reactive text in model space, open for write.
  RTextPtr addText(const OdString& contents, OdInt16 flags) {
    // Contents and flags are written straight into the implementation object. Flags 0 makes the
    // contents a file path, 1 makes them an expression, and 3 is an expression whose format codes
    // are shown as written. The returned pointer keeps the text open, so release it before opening
    // the same id again.
    const RTextPtr text = RText::createObject();
    database()->addObject(text.get(), drawing.modelSpaceId);
    impl(text)->contents = contents;
    impl(text)->flags = flags;
    return text;
  }

  // Members are built in this order and destroyed in reverse, so the entity scope and the file
  // services are in place before the drawing exists and go only after it.
  OdTestEntityScope scope;
  OdTestServicesScope files{&fileServices()};
  OdTestEntityDatabase drawing;
  OdDbObjectId standardId;
};

TEST_F(ReactiveText, ShowsAnExpressionOrAFilesText) {
  TemporaryFolder folder;
  const std::string notes = folder.path("notes.txt");
  std::ofstream(notes) << "first line\nsecond";
  const std::string pipe = folder.path("pipe");
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);

  struct Row {
    const char* name;
    OdString contents;
    OdInt16 flags;
    OdString shown;
  };
  // A missing file, a FIFO and a folder share this one text: resolvedText reports the failure as
  // contents to show and does not throw.
  const OdString error(u"RTEXT: file open error");
  const Row rows[] = {
      {"an expression", u"$(+,1,2) of $(strlen,abcd)", 1, u"3 of 4"},
      {"a failing expression", u"$(nosuch)", 1, u" $(NOSUCH)?? "},
      {"a file", wide(notes), 0, u"first line\nsecond"},
      {"a file the host cannot find", wide(folder.path("missing.txt")), 0, error},
      // A FIFO would block the reader: only regular files are read.
      {"a FIFO", wide(pipe), 0, error},
      {"a folder", wide(folder.path("")), 0, error},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const RTextPtr text = addText(row.contents, row.flags);
    EXPECT_EQ(impl(text)->resolvedText(), row.shown);
  }
}

TEST_F(ReactiveText, LaysOutOnceAndDrawsInsideItsBox) {
  // The contents hold the format code \P, a paragraph break, so ONE and TWO land on separate
  // lines.
  const RTextPtr text = addText(u"ONE\\PTWO", 1);
  impl(text)->insertionPoint = OdGePoint3d(10, 20, 0);
  impl(text)->height = 2.0;
  impl(text)->rotation = kPi / 2.0;
  EntityVectorizer vectorizer(database());
  // The layout happens during this draw. The measured width and height and the fragment cache read
  // below are its results, so the draw has to come first.
  const std::vector<OdTestSimplifiedPrimitive> primitives = vectorizer.draw(text);
  ASSERT_FALSE(primitives.empty());
  const double width = impl(text)->measuredWidth;
  const double height = impl(text)->measuredHeight;
  EXPECT_GT(height, 3.0); // two lines
  EXPECT_GT(width, 2.0);
  EXPECT_FALSE(impl(text)->fragmentCache.isEmpty());

  // Turned by 90°: the text runs up from the insertion point and its lines go to the right.
  OdTestRasterizer raster(200, 200);
  // The window spans 20 by 20 units around the insertion point, which leaves room on each side for
  // strokes outside the box to show up.
  raster.fitExtents(OdGeExtents3d(OdGePoint3d(5, 15, 0), OdGePoint3d(25, 35, 0)));
  raster.draw(primitives);
  // After the quarter turn the text's width runs along +Y and its height along +X, so the box
  // reaches from (10, 20) to (10 + height, 20 + width). Both corners go through toPixel, which
  // keeps the check independent of how the raster fits the window.
  const OdGePoint3d low = raster.toPixel(OdGePoint3d(10, 20, 0));
  const OdGePoint3d high = raster.toPixel(OdGePoint3d(10 + height, 20 + width, 0));
  const auto lit = raster.litPixels();
  // Without a minimum of lit pixels the loop below would pass on an empty picture.
  ASSERT_GT(lit.size(), 30u);
  // Adding 0.5 takes the pixel's centre, and one pixel of slack allows for rounding. Pixel rows
  // count downwards, so low.y is the larger number and the two y comparisons are the other way
  // round from those for x.
  for (const auto& [x, y] : lit) {
    EXPECT_GE(x + 0.5, low.x - 1.0) << x << ", " << y;
    EXPECT_LE(x + 0.5, high.x + 1.0) << x << ", " << y;
    EXPECT_LE(y + 0.5, low.y + 1.0) << x << ", " << y;
    EXPECT_GE(y + 0.5, high.y - 1.0) << x << ", " << y;
  }

  // Extents come from the measured box.
  OdGeExtents3d extents;
  ASSERT_EQ(text->getGeomExtents(extents), eOk);
  EXPECT_TRUE(extents.minPoint().isEqualTo(OdGePoint3d(10, 20, 0), OdGeTol(1e-9)));
  EXPECT_TRUE(extents.maxPoint().isEqualTo(OdGePoint3d(10 + height, 20 + width, 0), OdGeTol(1e-9)));

  // Format codes shown as written: one line.
  const RTextPtr literal = addText(u"ONE\\PTWO", 3);
  // Flags 3 leaves \P as two visible characters. The single line therefore stays under the 3.0
  // that two lines exceeded, and it is wider than the broken text because both words and the code
  // stand side by side.
  impl(literal)->height = 2.0;
  EntityVectorizer other(database());
  other.draw(literal);
  EXPECT_LT(impl(literal)->measuredHeight, 3.0);
  EXPECT_GT(impl(literal)->measuredWidth, width);

  // Height 0 takes the style's last height (3).
  const RTextPtr zero = addText(u"ONE", 1);
  impl(zero)->height = 0.0;
  EntityVectorizer third(database());
  third.draw(zero);
  EXPECT_GT(impl(zero)->measuredHeight, 2.5);
  EXPECT_LE(impl(zero)->measuredHeight, 3.0 + 1e-9);

  // A zero normal cannot be laid out.
  impl(zero)->fragmentCache.clear();
  // The draw above left its fragments in the cache; with that emptied, prepareLayout has to lay
  // the text out again and so meets the zero normal.
  impl(zero)->normal = OdGeVector3d(0, 0, 0);
  try {
    OdMTextRendererData data;
    impl(zero)->prepareLayout(data);
    ADD_FAILURE() << "a zero normal was laid out";
  } catch (const OdError& error) {
    EXPECT_EQ(error.code(), eInvalidInput);
  }
}

TEST_F(ReactiveText, DxfGroupsLongContentsInPiecesAndBack) {
  const RTextPtr text = addText(OdString(), 0);
  const OdTestDxfFilerPtr filer =
      OdTestDxfFiler::create(OdDb::kFileFiler, OdDb::kCurrentVersion, database());
  text->writeDxfFields(filer);
  // The groups of the base classes come first and are not of interest, so the codes are collected
  // from the 100 "RText" marker on. The marker's index goes back through own, and later checks
  // count from it.
  auto ownCodes = [&](const OdTestDxfFiler* written, std::size_t& own) {
    const std::vector<OdTestFilerValue>& items = written->items();
    for (std::size_t k = 0; k < items.size(); ++k)
      if (items[k].groupCode == 100 && items[k].text == OdString(u"RText"))
        own = k;
    std::vector<int> codes;
    for (std::size_t k = own; k < items.size(); ++k)
      codes.push_back(items[k].groupCode);
    return codes;
  };
  std::size_t own = 0;
  EXPECT_EQ(ownCodes(filer, own), (std::vector<int>{100, 10, 50, 40, 7, 70, 1}));
  // Counting from the marker at 0, the codes 100, 10, 50, 40, 7, 70, 1 put the height at own + 3
  // and the style name at own + 4.
  EXPECT_EQ(filer->items()[own + 3].reals[0], 0.2);
  EXPECT_EQ(filer->items()[own + 4].text, OdString(u"Standard"));
  const OdTestDxfFilerPtr bag = OdTestDxfFiler::create(OdDb::kBagFiler);
  text->writeDxfFields(bag);
  std::size_t bagOwn = 0;
  // A bag filer gets the normal (210) even at its default value, whereas the file filer above left
  // it out.
  EXPECT_EQ(ownCodes(bag, bagOwn), (std::vector<int>{100, 10, 210, 50, 40, 7, 70, 1}));

  // A wide character's escape at the cut stays whole.
  const OdString escaped = OdString(u'x', 248) + OdString(u"\\U+4E2D") + OdString(u'y', 100);
  struct Row {
    const char* name;
    OdString contents;
    std::vector<int> codes;
    std::vector<int> lengths;
  };
  // Full pieces of 250 go out in group 3 and the remainder in group 1, so 600 gives 250, 250 and
  // 100. The escape case has 248 + 7 + 100 = 355 characters. A cut at 250 would fall inside
  // \U+4E2D, so the first piece stops at 248 and 107 remain.
  const Row rows[] = {
      {"249 characters", OdString(u'a', 249), {1}, {249}},
      {"600 characters", OdString(u'b', 600), {3, 3, 1}, {250, 250, 100}},
      {"an escape at the cut", escaped, {3, 1}, {248, 107}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    impl(text)->contents = row.contents;
    filer->clear();
    text->writeDxfFields(filer);
    std::vector<int> codes, lengths;
    const std::vector<OdTestFilerValue>& items = filer->items();
    // Six groups (100, 10, 50, 40, 7, 70) stand before the text, and own is still right after
    // clear() because the base groups in front of the marker are written again in the same number.
    for (std::size_t k = own + 6; k < items.size(); ++k) {
      codes.push_back(items[k].groupCode);
      lengths.push_back(items[k].text.length());
    }
    EXPECT_EQ(codes, row.codes);
    EXPECT_EQ(lengths, row.lengths);
    filer->rewind();
    const RTextPtr copy = RText::createObject();
    database()->addObject(copy.get(), drawing.modelSpaceId);
    ASSERT_EQ(copy->readDxfFields(filer), eOk);
    EXPECT_EQ(impl(copy)->contents, row.contents);
    // Group 7 carries the style by name, so reading has to look that name up to arrive at the same
    // record id.
    EXPECT_EQ(impl(copy)->textStyleId, standardId);
  }
}

TEST_F(ReactiveText, DwgFieldsInOrderAndBack) {
  const RTextPtr text = addText(u"$(getvar,clayer)", 1);
  impl(text)->insertionPoint = OdGePoint3d(1, 2, 3);
  impl(text)->rotation = 0.5;
  impl(text)->height = 1.5;
  const OdTestDwgFilerPtr filer = OdTestDwgFiler::create(OdDb::kFileFiler);
  filer->setDatabase(database());
  text->writeDwgFields(filer);
  const std::vector<OdTestFilerValue>& values = filer->values();
  ASSERT_GE(values.size(), 7u);
  std::vector<Kind> kinds;
  // The base class values come first and are not checked here, so the seven of the reactive text
  // are taken from the end.
  for (std::size_t k = values.size() - 7; k < values.size(); ++k)
    kinds.push_back(values[k].kind);
  // Rotation and height are both doubles and look alike in this list. Their different values, 0.5
  // and 1.5, show after reading back that the two were not swapped.
  EXPECT_EQ(kinds, (std::vector<Kind>{Kind::Point3d, Kind::Vector3d, Kind::Double, Kind::Double,
                                      Kind::Int16, Kind::String, Kind::HardPointerId}));
  EXPECT_EQ(values.back().id, standardId);
  filer->rewind();
  // The copy is not added to a drawing; the database set on the filer is enough to read it.
  const RTextPtr copy = RText::createObject();
  ASSERT_EQ(copy->readDwgFields(filer), eOk);
  EXPECT_EQ(impl(copy)->insertionPoint, OdGePoint3d(1, 2, 3));
  EXPECT_EQ(impl(copy)->rotation, 0.5);
  EXPECT_EQ(impl(copy)->height, 1.5);
  EXPECT_EQ(impl(copy)->flags, 1);
  EXPECT_EQ(impl(copy)->contents, OdString(u"$(getvar,clayer)"));
  EXPECT_EQ(impl(copy)->textStyleId, standardId);
}

TEST_F(ReactiveText, TransformScalesTheHeightAndKeepsTheRotation) {
  const RTextPtr text = addText(u"T", 1);
  impl(text)->insertionPoint = OdGePoint3d(2, 0, 0);
  impl(text)->rotation = 0.25;
  // A dummy fragment makes the cache non-empty, so the check below can see that transformBy throws
  // the old layout away.
  impl(text)->fragmentCache.append(OdMTextPlacedFragment());
  ASSERT_EQ(text->transformBy(OdGeMatrix3d::scaling(2.0)), eOk);
  // A new text has height 0.2, and the scale of 2 doubles it.
  EXPECT_NEAR(impl(text)->height, 0.4, 1e-12);
  EXPECT_EQ(impl(text)->rotation, 0.25);
  EXPECT_EQ(impl(text)->insertionPoint, OdGePoint3d(4, 0, 0));
  EXPECT_TRUE(impl(text)->fragmentCache.isEmpty());
  // The quarter turn carries the insertion point from (4, 0, 0) to (0, 4, 0), but the stored
  // rotation stays at 0.25 and does not grow by 90°.
  ASSERT_EQ(text->transformBy(OdGeMatrix3d::rotation(kPi / 2.0, OdGeVector3d::kZAxis)), eOk);
  EXPECT_TRUE(impl(text)->insertionPoint.isEqualTo(OdGePoint3d(0, 4, 0)));
  EXPECT_EQ(impl(text)->rotation, 0.25);

  OdDbEntityPtr copy;
  // One height cannot follow a scale that differs between X and Y, so the copy is refused with an
  // error.
  EXPECT_EQ(text->getTransformedCopy(OdGeMatrix3d::scaling(OdGeScale3d(1, 2, 1)), copy),
            eCannotTransformByNonUniformScalingMatrix);
  ASSERT_EQ(text->getTransformedCopy(OdGeMatrix3d::scaling(3.0), copy), eOk);
  // The source was already scaled to 0.4, and the copy is three times that.
  EXPECT_NEAR(impl(RText::cast(copy.get()).get())->height, 1.2, 1e-12);
}

// Saved for R14 and earlier a reactive text becomes what it draws: its one text piece.
TEST_F(ReactiveText, OlderReleasesGetWhatItDraws) {
  RTextPtr text = addText(u"SAVED", 1);
  const OdDbObjectId id = text->objectId();
  // The text has to be closed here, or opening it for write by its id in the loop would clash with
  // this pointer.
  text.release();
  // The order matters: the AC1015 pass must leave the text as it is, while the AC1014 pass
  // replaces the object behind the id, so it has to come last.
  for (const OdDb::DwgVersion version : {OdDb::kAC1015, OdDb::kAC1014}) {
    SCOPED_TRACE(int(version));
    OdDbObjectPtr object = id.openObjectOrThrow(OdDb::kForWrite);
    OdDbObjectImpl::getImpl(object.get())->decomposeForSave(object.get(), OdDb::kDwg, version);
    // Released so that the id can be opened again and shows what now stands behind it.
    object.release();
    // For AC1014 the same id is expected to open an OdDbMText. Comparing just its last five
    // characters lets format codes stand before the word.
    const OdDbObjectPtr after = id.openObjectOrThrow();
    if (version == OdDb::kAC1015)
      EXPECT_FALSE(RText::cast(after.get()).isNull());
    else if (const OdDbMTextPtr piece = OdDbMText::cast(after.get()); !piece.isNull())
      EXPECT_EQ(piece->contents().rightPart(5), OdString(u"SAVED"));
    else
      ADD_FAILURE() << "not the text it draws";
  }
}

} // namespace
