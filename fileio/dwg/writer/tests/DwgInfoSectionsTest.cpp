// The information sections of 2004 and 2007 files: the application record, the file dependency
// list of a drawing without dependencies and the summary information, byte for byte.

#include "database/core/dbimpl/OdDbDatabaseImpl.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/core/values/OdDbPreviewData.h"
#include "database/core/values/OdFileDependencyManager.h"
#include "database/services/OdDbSummaryInfoImpl.h"
#include "fileio/dwg/writer/OdDwgR21FileWriter.h"
#include "fileio/dwg/writer/tests/DwgWriterTestSupport.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace dwg_test;
using namespace dwg_writer_test;

// The expected bytes of a section, built item by item.
struct Expected {
  bool wide; // 2007 strings: UTF-16
  Bytes bytes;

  Expected& rl(OdUInt32 value) {
    for (int i = 0; i < 4; ++i)
      bytes.push_back(OdUInt8(value >> (8 * i)));
    return *this;
  }
  Expected& rs(OdUInt16 value) {
    bytes.push_back(OdUInt8(value));
    bytes.push_back(OdUInt8(value >> 8));
    return *this;
  }
  Expected& zeros(std::size_t count) {
    bytes.insert(bytes.end(), count, 0);
    return *this;
  }
  Expected& units(const std::string& text) {
    for (const char c : text) {
      bytes.push_back(OdUInt8(c));
      if (wide)
        bytes.push_back(0);
    }
    return *this;
  }
  // Count with the terminator, the text, the terminator.
  Expected& string16(const std::string& text) {
    rs(OdUInt16(text.size() + 1));
    return units(text).zeros(wide ? 2 : 1);
  }
  // Size in bytes, the text without terminator.
  Expected& string32(const std::string& text) {
    rl(OdUInt32(text.size() * (wide ? 2 : 1)));
    return units(text);
  }
};

const std::string kProductInformation =
    "<ProductInformation name =\"Reroru(R).NET for .dwg files\" build_version=\"1.0\" "
    "registry_version=\"3.8\" install_id_string=\"ZOZ\" registry_localeID=\"1033\"/>";

TEST(DwgInfoSections, AppInfoAndFileDependenciesByRelease) {
  CorpusScope scope;
  const OdDbDatabasePtr database = scope.host().createDatabase(true);

  const Bytes file2004 = savedDrawing(database.get(), OdDb::kAC1018b);
  Expected appInfo2004{false, {}};
  appInfo2004.string16("AppInfoDataList")
      .rl(2)
      .string16("4001")
      .string16(kProductInformation)
      .string16("3.8.1.0");
  EXPECT_EQ(pagedSection(file2004, u"AcDb:AppInfo"), appInfo2004.bytes);
  // Without dependencies a 2004 file names the text font.
  Expected dependencies2004{false, {}};
  dependencies2004.rl(1).string32("Acad:Text").rl(1).string32("txt.shx");
  dependencies2004.string32("").string32("").string32("").rl(0).rl(0xFFFFFFFF).rl(0).rs(0).rl(1);
  EXPECT_EQ(pagedSection(file2004, u"AcDb:FileDepList"), dependencies2004.bytes);

  const Bytes file2007 = savedDrawing(database.get(), OdDb::kAC1021);
  Expected appInfo2007{true, {}};
  appInfo2007.rl(2)
      .string16("AppInfoDataList")
      .rl(3)
      .zeros(16)
      .string16("3.8.1.0")
      .zeros(16)
      .string16("")
      .zeros(16)
      .string16(kProductInformation);
  const Bytes section = pagedSection(file2007, u"AcDb:AppInfo");
  const Bytes start = {0x02, 0x00, 0x00, 0x00, 0x10, 0x00, 'A', 0x00};
  EXPECT_TRUE(section.size() > start.size() &&
              std::equal(start.begin(), start.end(), section.begin()));
  EXPECT_EQ(section, appInfo2007.bytes);
  EXPECT_EQ(pagedSection(file2007, u"AcDb:FileDepList"), Bytes(8, 0));
}

// The template section as each release's own program writes it: its description (empty: a zero
// count before 2007; from 2007 on, whose texts are wide, a count of 1 and the terminator) and
// MEASUREMENT. From 2010 on a reader finds its page for an imperial drawing too.
TEST(DwgInfoSections, TemplateAsTheReleaseWritesIt) {
  CorpusScope scope;
  for (const auto& [release, own] : {std::pair{OdDb::kAC1018b, "libredwg/example_2004.dwg"},
                                     std::pair{OdDb::kAC1021, "libredwg/example_2007.dwg"},
                                     std::pair{OdDb::kAC1024, "libredwg/example_2010.dwg"},
                                     std::pair{OdDb::kAC1027, "libredwg/example_2013.dwg"}}) {
    SCOPED_TRACE(own);
    // The example drawing is metric.
    const Bytes ownFile = readBytes(corpusPath(own));
    const OdDbDatabasePtr source = scope.host().readDrawingStream(memoryStream(ownFile));
    EXPECT_EQ(pagedSection(savedDrawing(source.get(), release), u"AcDb:Template"),
              pagedSection(ownFile, u"AcDb:Template"));
    if (release < OdDb::kAC1024)
      continue;
    const OdDbDatabasePtr imperial = scope.host().createDatabase(true);
    OdDbDatabaseImpl::getImpl(imperial)->m_header.m_MEASUREMENT = 0;
    const Bytes file = savedDrawing(imperial.get(), release);
    const OdStreamBufPtr stream =
        OdFlatMemStream::createNew(const_cast<OdUInt8*>(file.data()), file.size());
    OdDwgR18FileController controller;
    readR18Maps(controller, stream.get(), file);
    const OdDwgR18FileSection* section = controller.findSection(OdString(u"AcDb:Template"));
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(const_cast<OdDwgR18FileSection*>(section)->records().size(), 1u);
    EXPECT_EQ(pagedSection(file, u"AcDb:Template"), (Bytes{1, 0, 0, 0, 0, 0}));
  }
}

// Texts, the two dates and the custom properties; a drawing without custom properties ends with
// RS 0 and the two closing longs.
TEST(DwgInfoSections, SummaryInfo) {
  CorpusScope scope;
  for (const bool custom : {true, false}) {
    for (const OdDb::DwgVersion version : {OdDb::kAC1018b, OdDb::kAC1021}) {
      SCOPED_TRACE(testing::Message() << custom << " " << version);
      const OdDbDatabasePtr database = scope.host().createDatabase(true);
      const OdDbDatabaseSummaryInfoPtr info = oddbGetSummaryInfo(database.get());
      info->setTitle(OdString(u"Plan"));
      info->setAuthor(OdString(u"Ann"));
      info->setHyperlinkBase(OdString(u"base"));
      if (custom) {
        info->appendCustom(OdString(u"Sheet"), OdString(u"A1"));
        info->appendCustom(OdString(u"Scale"), OdString(u""));
      }
      oddbPutSummaryInfo(info.get());

      const Bytes section =
          pagedSection(savedDrawing(database.get(), version), u"AcDb:SummaryInfo");
      Expected texts{version == OdDb::kAC1021, {}};
      texts.string16("Plan").string16("").string16("Ann").string16("").string16("");
      texts.string16("").string16("").string16("base").rl(0).rl(0);
      ASSERT_GT(section.size(), texts.bytes.size() + 16);
      EXPECT_EQ(Bytes(section.begin(), section.begin() + std::ptrdiff_t(texts.bytes.size())),
                texts.bytes);
      // The creation and update dates: Julian days and milliseconds.
      const std::size_t dates = texts.bytes.size();
      EXPECT_GT(littleLong(section, dates), 2400000u);
      EXPECT_LE(littleLong(section, dates), littleLong(section, dates + 8));
      EXPECT_LT(littleLong(section, dates + 12), 86400000u);

      Expected tail{version == OdDb::kAC1021, {}};
      if (custom)
        tail.rs(2).string16("Sheet").string16("A1").string16("Scale").string16("");
      else
        tail.rs(0);
      tail.rl(0).rl(0);
      EXPECT_EQ(Bytes(section.begin() + std::ptrdiff_t(dates + 16), section.end()), tail.bytes);
    }
  }
}

// Finds every font: the search answers a shape file of the corpus.
class FontHost : public WarningHost {
public:
  OdString findFile(const OdString& fileName, OdRxObject* database, OdInt32 hint) override {
    if (hint == kFontFile || hint == kCompiledShapeFile || hint == kTrueTypeFontFile)
      return OdString(OdAnsiString(corpusPath("acadsharp/test_shape.shx").c_str()));
    return WarningHost::findFile(fileName, database, hint);
  }
};

// The "Acad:Text" entries of the drawing's file dependency manager.
std::set<std::string> textDependencies(OdDbDatabase* database) {
  std::set<std::string> names;
  const OdFileDependencyManagerPtr manager = oddbGetFileDependencyManager(database);
  manager->startIteration(OdString(u"Acad:Text"));
  for (OdInt32 index = manager->nextEntry(); index != 0; index = manager->nextEntry()) {
    OdFileDependencyInfoPtr entry;
    if (manager->getEntryAt(index, entry, true) == eOk)
      names.insert(entry->m_fullFileName.ansiChars());
  }
  return names;
}

// The "Acad:Text" file names of a 2004 file dependency section.
std::set<std::string> textDependencies(const Bytes& section) {
  std::size_t at = 0;
  const auto rl = [&] {
    const OdUInt32 value = at + 4 <= section.size() ? littleLong(section, at) : 0;
    at += 4;
    return value;
  };
  const auto string32 = [&] {
    const OdUInt32 size = rl();
    const std::size_t end = std::min(section.size(), at + size);
    std::string text(section.begin() + std::ptrdiff_t(std::min(at, end)),
                     section.begin() + std::ptrdiff_t(end));
    at += size;
    return text;
  };
  std::vector<std::string> features(rl());
  for (std::string& feature : features)
    feature = string32();
  std::set<std::string> names;
  for (OdUInt32 count = rl(); count > 0 && at < section.size(); --count) {
    const std::string name = string32();
    for (int i = 0; i < 3; ++i)
      string32();
    const OdUInt32 feature = rl();
    at += 4 + 4 + 2 + 4; // time, size, affects graphics, reference count
    if (feature < features.size() && features[feature] == "Acad:Text")
      names.insert(name);
  }
  return names;
}

// The named section of a 2007 file read by the controller, which keeps the file's bytes.
OdDwgR21FileSectionPtr r21Section(OdDwgR21FileController& controller, const Bytes& file,
                                  const OdChar* name) {
  controller.setFileStream(
      OdFlatMemStream::createNew(const_cast<OdUInt8*>(file.data()), file.size()).get());
  controller.setVersions(27, file[11]);
  controller.readFileHeaderBlock();
  controller.reseedFromHeader();
  controller.readPageMap();
  controller.readSectionMap();
  return controller.section(OdString(name));
}

// The bytes a 2004 file dependency list takes when read by its counts and sizes: the feature
// names, then the records; 0 when a count or size runs past the end.
std::size_t fileDepListExtent(const Bytes& section) {
  std::size_t at = 0;
  bool inside = true;
  const auto skip = [&](std::size_t count) {
    inside = inside && count <= section.size() - std::min(at, section.size());
    at += inside ? count : 0;
  };
  const auto rl = [&] {
    const OdUInt32 value = at + 4 <= section.size() ? littleLong(section, at) : 0;
    skip(4);
    return value;
  };
  for (OdUInt32 features = rl(); inside && features > 0; --features)
    skip(rl());
  for (OdUInt32 files = rl(); inside && files > 0; --files) {
    for (int i = 0; i < 4; ++i)
      skip(rl());
    skip(4 + 4 + 4 + 2 + 4); // feature, time, size, affects graphics, reference count
  }
  return inside ? at : 0;
}

// A real drawing lists the fonts of its text styles; a 2004 save writes that list (not the
// stand-in for a drawing without one) and the drawing read back lists the same fonts.
TEST(DwgInfoSections, CorpusFileDependenciesAreWrittenAndReadBack) {
  CorpusScope scope;
  OdStaticRxObject<FontHost> host;
  const OdDbDatabasePtr source = host.readDrawingStream(corpusStream("libredwg/example_2000.dwg"));
  const std::set<std::string> fonts = textDependencies(source.get());
  ASSERT_FALSE(fonts.empty());
  for (const std::string& font : fonts)
    EXPECT_NE(font.find('.'), std::string::npos) << font;

  const Bytes saved = savedDrawing(source.get(), OdDb::kAC1018b);
  const Bytes section = pagedSection(saved, u"AcDb:FileDepList");
  EXPECT_EQ(textDependencies(section), fonts);
  // Not the stand-in: the entries carry the found file's time and size.
  Expected standIn{false, {}};
  standIn.rl(1).string32("Acad:Text").rl(1).string32("txt.shx");
  standIn.string32("").string32("").string32("").rl(0).rl(0xFFFFFFFF).rl(0).rs(0).rl(1);
  EXPECT_NE(section, standIn.bytes);
  const OdDbDatabasePtr back = host.readDrawingStream(memoryStream(saved));
  EXPECT_EQ(textDependencies(back.get()), fonts);
}

// A list longer than 0x80 bytes (the shape file's long name) goes in one page of the size it
// needs in steps of 0x80 bytes, as the drawings' own program writes it, and its counts read
// exactly the bytes it holds.
TEST(DwgInfoSections, FileDependencyListIsOnePage) {
  CorpusScope scope;
  OdStaticRxObject<FontHost> host;
  const OdDbDatabasePtr source =
      host.readDrawingStream(corpusStream("acadsharp/sample_AC1018.dwg"));
  {
    // 2007: the same in its own container (pages of at least 0x100 bytes).
    const Bytes saved = savedDrawing(source.get(), OdDb::kAC1021);
    OdDwgR21FileController controller;
    const OdDwgR21FileSectionPtr section = r21Section(controller, saved, u"AcDb:FileDepList");
    ASSERT_FALSE(section.isNull());
    const OdUInt64 size = section->length();
    EXPECT_GT(size, 0x100u);
    EXPECT_EQ(section->pages().size(), 1u);
    EXPECT_EQ(section->pageSize() % 0x80, 0u);
    EXPECT_GE(section->pageSize(), size);
    EXPECT_LT(section->pageSize(), size + 0x80);
  }
  for (const OdDb::DwgVersion version : {OdDb::kAC1018b, OdDb::kAC1027}) {
    SCOPED_TRACE(int(version));
    const Bytes saved = savedDrawing(source.get(), version);
    const OdStreamBufPtr stream =
        OdFlatMemStream::createNew(const_cast<OdUInt8*>(saved.data()), saved.size());
    OdDwgR18FileController controller;
    readR18Maps(controller, stream.get(), saved);
    OdDwgR18FileSection* section = controller.findSection(OdString(u"AcDb:FileDepList"));
    ASSERT_NE(section, nullptr);
    const OdUInt64 size = section->length();
    EXPECT_GT(size, 0x80u);
    EXPECT_EQ(section->records().size(), 1u);
    EXPECT_EQ(section->pageSize() % 0x80, 0u);
    EXPECT_GE(section->pageSize(), size);
    EXPECT_LT(section->pageSize(), size + 0x80);
    const Bytes bytes = pagedSection(saved, u"AcDb:FileDepList");
    EXPECT_EQ(fileDepListExtent(bytes), bytes.size());
  }
}

// The list a save writes is made from the drawing's styles, not from the history of the
// registrations (a read on several threads registers the fonts in the order its threads meet the
// styles): entries registered again in another order, one with an extra reference, give the same
// section, in the handle order of the styles, each counted once per style that names it.
TEST(DwgInfoSections, FileDependencyListFollowsTheDrawingNotItsRegistrations) {
  CorpusScope scope;
  OdStaticRxObject<FontHost> host;
  const OdDbDatabasePtr source =
      host.readDrawingStream(corpusStream("acadsharp/sample_AC1018.dwg"));
  const Bytes before =
      pagedSection(savedDrawing(source.get(), OdDb::kAC1018b), u"AcDb:FileDepList");
  const OdFileDependencyManagerPtr manager = oddbGetFileDependencyManager(source.get());
  std::vector<std::pair<OdString, OdString>> keys;
  manager->startIteration();
  for (OdInt32 index = manager->nextEntry(); index != 0; index = manager->nextEntry()) {
    OdFileDependencyInfoPtr entry;
    if (manager->getEntryAt(index, entry, true) == eOk)
      keys.emplace_back(entry->m_feature, entry->m_fullFileName);
  }
  ASSERT_GE(keys.size(), 2u);
  for (const auto& [feature, name] : keys)
    ASSERT_EQ(manager->releaseEntry(feature, name, true), eOk);
  for (auto key = keys.rbegin(); key != keys.rend(); ++key)
    manager->addEntry(key->first, key->second);
  manager->addEntry(keys.front().first, keys.front().second);
  EXPECT_EQ(pagedSection(savedDrawing(source.get(), OdDb::kAC1018b), u"AcDb:FileDepList"), before);
}

// A preview of all four images (header, BMP, WMF, PNG) goes in one page of a 2007 file, whose
// size is a multiple of 0x400 bytes as the drawings' own program writes it; its overall size and
// every image lie inside the section. Images of 1536 bytes in all fill the former page, sized from
// the images and 0x40 bytes, with no room for the last nine bytes.
TEST(DwgInfoSections, PreviewOfFourImagesIsOnePageIn2007) {
  CorpusScope scope;
  OdStaticRxObject<WarningHost> host;
  const OdDbDatabasePtr database = host.readDrawingStream(corpusStream("libredwg/2000/Line.dwg"));
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->m_flags |= OdDbDatabaseImpl::kReadPreview;
  OdDbPreviewData& preview = impl->m_previewData;
  const auto fill = [](OdBinaryData& image, OdUInt32 size, OdUInt8 value) {
    image.resize(size);
    std::fill(image.begin(), image.end(), value);
  };
  fill(preview.m_header, 80, 1);
  fill(preview.m_bmp, 1000, 2);
  fill(preview.m_wmf, 200, 3);
  fill(preview.m_png, 256, 4);
  const OdStreamBufPtr stream = memoryStream({});
  database->writeDrawing(stream, OdDb::kDwg, OdDb::kAC1021, true);
  const Bytes saved = streamBytes(stream.get());

  OdDwgR21FileController controller;
  const OdDwgR21FileSectionPtr section = r21Section(controller, saved, u"AcDb:Preview");
  ASSERT_FALSE(section.isNull());
  EXPECT_EQ(section->pages().size(), 1u);
  EXPECT_EQ(section->pageSize() % 0x400, 0u);
  EXPECT_GE(section->pageSize(), section->length());
  const Bytes bytes = pagedSection(saved, u"AcDb:Preview");
  ASSERT_EQ(bytes.size(), 16 + 4 + 1 + 4 * 9 + 1536 + 16u);
  EXPECT_EQ(littleLong(bytes, 16) + 36, bytes.size());
  ASSERT_EQ(bytes[20], 4);
  // Image addresses count from the file header's preview address, which the section starts at.
  const OdUInt32 seeker = littleLong(saved, 0x0D);
  OdUInt32 end = 16 + 4 + 1 + 4 * 9;
  for (int i = 0; i < 4; ++i) {
    const std::size_t entry = 21 + 9 * std::size_t(i);
    EXPECT_EQ(littleLong(bytes, entry + 1), seeker + end) << i;
    end += littleLong(bytes, entry + 5);
  }
  EXPECT_EQ(end + 16, bytes.size());
}

// Whatever the images' size, the preview fits the one page planned for it: the plan over every
// length up to five steps of 0x400 bytes, and saves whose section ends a byte short of a step, on
// it and a byte past it.
TEST(DwgInfoSections, PreviewOfEverySizeIsOnePageIn2007) {
  for (OdUInt64 bytes = 1; bytes <= 5 * 0x400; ++bytes) {
    const OdUInt64 page = oddbR21PreviewPageSize(bytes);
    ASSERT_TRUE(page >= bytes && page - bytes < 0x400 && page % 0x400 == 0)
        << bytes << " bytes in a page of " << page;
  }
  CorpusScope scope;
  OdStaticRxObject<WarningHost> host;
  const OdDbDatabasePtr database = host.readDrawingStream(corpusStream("libredwg/2000/Line.dwg"));
  OdDbDatabaseImpl* impl = OdDbDatabaseImpl::getImpl(database);
  impl->m_flags |= OdDbDatabaseImpl::kReadPreview;
  OdDbPreviewData& preview = impl->m_previewData;
  preview.m_header.resize(80);
  std::fill(preview.m_header.begin(), preview.m_header.end(), OdUInt8(1));
  preview.m_bmp.resize(1);
  const OdUInt64 overhead = oddbR21PreviewBytes(&preview) - 1;
  for (const OdUInt64 length : {3 * 0x400 - 1, 3 * 0x400, 3 * 0x400 + 1}) {
    preview.m_bmp.resize(OdUInt32(length - overhead));
    std::fill(preview.m_bmp.begin(), preview.m_bmp.end(), OdUInt8(2));
    ASSERT_EQ(oddbR21PreviewBytes(&preview), length);
    const OdStreamBufPtr stream = memoryStream({});
    database->writeDrawing(stream, OdDb::kDwg, OdDb::kAC1021, true);
    const Bytes saved = streamBytes(stream.get());
    OdDwgR21FileController controller;
    const OdDwgR21FileSectionPtr section = r21Section(controller, saved, u"AcDb:Preview");
    ASSERT_FALSE(section.isNull()) << length;
    EXPECT_EQ(section->pages().size(), 1u) << length;
    // Sentinels, size, count, two images of nine bytes each and their bytes.
    EXPECT_EQ(section->length(), 16 + 4 + 1 + 2 * 9 + 80 + preview.m_bmp.length() + 16u);
    EXPECT_EQ(section->length(), length);
    EXPECT_EQ(section->pageSize(), oddbR21PreviewPageSize(length));
  }
}

} // namespace
