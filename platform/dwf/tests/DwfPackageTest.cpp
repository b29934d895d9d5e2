// DWF 6 packages: the header probe, the zip archive, passwords, entry names and sizes, the
// corpus package's sheet, paper and resources, and damaged packages.

#include "platform/dwf/DwfPackage.h"
#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/tests/DwfPackageWriter.h"
#include "platform/dwf/tests/DwfTestData.h"

#include <FreeImage.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <optional>

#include <zlib.h>

#include <gtest/gtest.h>

namespace {

using dwftest::thrownType;
namespace fs = std::filesystem;
using dwftest::underlayBytes;
using lumdex::dwf::test::bytesOf;
using lumdex::dwf::test::PackageEntry;
using lumdex::dwf::test::writeDwfPackage;

// Reads in one call what the stream says is available, then shrinks the buffer to the count
// returned, so a short read leaves no zero bytes at the end to be compared.
std::vector<std::uint8_t> streamBytes(DWFInputStream& stream) {
  std::vector<std::uint8_t> bytes(stream.available());
  bytes.resize(stream.read(bytes.data(), bytes.size()));
  return bytes;
}

// The first byte after an entry's stored bytes in a package, by its local header.
std::size_t entryEnd(const std::vector<std::uint8_t>& package, const std::string& name) {
  // A header offset of 0 stands for an entry that was not found. It cannot be a real one, because
  // a package starts with its twelve-byte DWF header and the first local header comes after that.
  const lumdex::dwf::test::LocalEntry entry = lumdex::dwf::test::findLocalEntry(package, name);
  // An ASSERT cannot be used in a function that returns a value, so a missing name is reported
  // here and the sum below is still returned.
  EXPECT_NE(entry.header, 0u) << "no entry " << name;
  return entry.data + entry.stored;
}

// The name serves as title too. The resources go in as raw XML, so the caller has to pass complete
// elements.
std::string sectionXml(const std::string& name, const std::string& resources) {
  return "<dwf:Section type=\"com.autodesk.dwf.ePlot\" name=\"" + name + "\" title=\"" + name +
         "\"><dwf:Toc>" + resources + "</dwf:Toc></dwf:Section>";
}

TEST(DwfPackage, ProbeTellsTheKindOfInputFromTwelveBytes) {
  struct Row {
    const char* header;
    // The length is kept apart from the text because the zip row contains zero bytes, where strlen
    // would stop, and because two rows pass fewer than twelve bytes.
    std::size_t size;
    DWFPackageReader::PackageType type;
    int version;
  };
  // The digits around the point are read as one number: "06.00" is 600 and "00.55" is 55. A DWF
  // header is a stream up to 599 and a package from 600. The W2D header at 500 is of unknown kind
  // but still reports its version. Letter case, the closing parenthesis and two digits before the
  // point all have to match, and a zip signature too needs the full twelve bytes.
  const Row rows[] = {
      {"(DWF V06.00)", 12, DWFPackageReader::kDwfPackage, 600},
      {"(DWF V07.21)", 12, DWFPackageReader::kDwfPackage, 721},
      {"(DWF V00.55)", 12, DWFPackageReader::kDwfStream, 55},
      {"(DWF V05.99)", 12, DWFPackageReader::kDwfStream, 599},
      {"(W2D V06.00)", 12, DWFPackageReader::kW2dStream, 600},
      {"(W2D V05.00)", 12, DWFPackageReader::kUnknown, 500},
      {"PK\x03\x04\x14\0\0\0\x08\0\0\0", 12, DWFPackageReader::kZipFile, -1},
      {"(DWF V6.000)", 12, DWFPackageReader::kUnknown, -1},
      {"(DWF V06.00]", 12, DWFPackageReader::kUnknown, -1},
      {"(dwf V06.00)", 12, DWFPackageReader::kUnknown, -1},
      {"(DWF V06.00)", 11, DWFPackageReader::kUnknown, -1},
      {"PK\x03\x04", 4, DWFPackageReader::kUnknown, -1},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.header);
    // Starts at -1, the value expected in the rows whose header gives no version.
    int version = -1;
    EXPECT_EQ(DWFPackageReader::probe(row.header, row.size, &version), row.type);
    EXPECT_EQ(version, row.version);
  }
}

TEST(DwfPackage, CorpusPackageListsItsEntriesAndSheet) {
  // Checks the test data first, so that a wrong file is not mistaken for a reader that fails.
  ASSERT_EQ(std::string(underlayBytes().begin(), underlayBytes().begin() + 12), "(DWF V06.00)");
  DWFBufferInputStream stream(underlayBytes().data(), underlayBytes().size());
  DWFPackageReader reader(stream);
  EXPECT_EQ(reader.version(), 600);
  const std::vector<DWFString> names = reader.entryNames();
  ASSERT_EQ(names.size(), 7u);
  EXPECT_EQ(names[0], u"manifest.xml");
  // Six of the seven names have a backslash and manifest.xml has none: the names are reported as
  // the archive spells them, not turned into slashes.
  EXPECT_EQ(std::count_if(names.begin(), names.end(),
                          [](const DWFString& name) {
                            return name.str().find(u'\\') != std::u16string::npos;
                          }),
            6);

  DWFManifest& manifest = reader.getManifest();
  EXPECT_EQ(manifest.version(), u"6.0");
  ASSERT_EQ(manifest.interfaces().size(), 1u);
  EXPECT_EQ(manifest.interfaces()[0].name(), u"ePlot");
  ASSERT_NE(manifest.findProperty(u"SourceProductName"), nullptr);
  EXPECT_EQ(manifest.findProperty(u"SourceProductName")->value(), u"AutoCAD");
  const auto sections = manifest.getSections();
  ASSERT_EQ(sections->count(), 2u);
  EXPECT_EQ(sections->get()->type(), lumdex::dwf::kEPlotGlobalSection);
  sections->next();
  DWFSection* sheet = sections->get();
  EXPECT_EQ(sheet->type(), lumdex::dwf::kEPlotSection);
  EXPECT_EQ(sheet->title(), u"Underlay_R2013-Model");
  EXPECT_EQ(sheet->name(), u"com.autodesk.dwf.ePlot_0ADEAD8E-9DFB-4B02-9A31-ECD7707D8F4B");
  EXPECT_EQ(sheet->source().href(), u"Underlay_R2013.dxf");
  sections->next();
  EXPECT_FALSE(sections->valid());
  // Past the last section get returns null instead of failing, and reset goes back to the first
  // one.
  EXPECT_EQ(sections->get(), nullptr);
  sections->reset();
  EXPECT_EQ(sections->get()->type(), lumdex::dwf::kEPlotGlobalSection);
  // Filtered by type.
  EXPECT_EQ(manifest.findSectionsByType(lumdex::dwf::kEPlotSection)->count(), 1u);
  EXPECT_EQ(manifest.findSectionsByType(lumdex::dwf::kEModelSection)->count(), 0u);

  // The global section gives its resources.
  DWFSection* global = manifest.findSectionByName(u"com.autodesk.dwf.ePlotGlobal");
  ASSERT_NE(global, nullptr);
  // These two come from the table of contents, since the descriptor is read on the next line.
  EXPECT_EQ(global->getResources()->count(), 2u);
  global->readDescriptor();
  const auto dsd = global->findResourcesByRole(u"AutoCAD Drawing Set Data");
  ASSERT_TRUE(dsd->valid());
  EXPECT_EQ(dsd->get()->size(), 1006u);
  // The size stated for the resource has to agree with the number of bytes its stream really
  // gives.
  EXPECT_EQ(streamBytes(*dsd->get()->getInputStream()).size(), 1006u);
}

TEST(DwfPackage, CorpusSheetDescriptorGivesPaperPropertiesAndResources) {
  DWFBufferInputStream stream(underlayBytes().data(), underlayBytes().size());
  DWFPackageReader reader(stream);
  auto sheets = reader.getManifest().findSectionsByType(lumdex::dwf::kEPlotSection);
  auto* sheet = dynamic_cast<DWFEPlotSection*>(sheets->get());
  ASSERT_NE(sheet, nullptr);
  // The table of contents names the thumbnail before the descriptor is read.
  const auto tocThumbnails = sheet->findResourcesByRole(lumdex::dwf::kRoleThumbnail);
  ASSERT_TRUE(tocThumbnails->valid());
  // Held across readDescriptor, to show at the end that a resource handed out earlier can still be
  // used.
  DWFResource* tocThumbnail = tocThumbnails->get();
  // The paper comes from the descriptor, so it is null until that is read.
  EXPECT_EQ(sheet->paper(), nullptr);

  sheet->readDescriptor();
  const DWFPaper* paper = sheet->paper();
  ASSERT_NE(paper, nullptr);
  EXPECT_EQ(paper->units(), DWFPaper::kInches);
  // EXPECT_EQ compares doubles exactly, so a conversion from text that is wrong in the last binary
  // digit fails here.
  EXPECT_EQ(paper->width(), 10.999999759704108);
  EXPECT_EQ(paper->height(), 8.4999997597041084);
  EXPECT_EQ(paper->color(), 0xFFFFFFu);
  ASSERT_TRUE(paper->hasClip());
  EXPECT_EQ(paper->clip()[0], 0.74999951940821852);
  EXPECT_EQ(sheet->plotOrder(), 1.0);
  EXPECT_EQ(sheet->color(), 0x808080u);

  const DWFProperty* layout = sheet->findProperty(u"Layout Name", u"AutoCAD Drawing");
  ASSERT_NE(layout, nullptr);
  EXPECT_EQ(layout->value(), u"Model");
  // A search without a category does not fall back to properties that have one, although Layout
  // Name was just found in its category.
  EXPECT_EQ(sheet->findProperty(u"Layout Name"), nullptr);
  // The same name in two categories: each is found in its own.
  EXPECT_EQ(sheet->findProperty(u"Author")->value(), u"manfred");
  EXPECT_EQ(sheet->findProperty(u"Author", u"AutoCAD Drawing")->value(), u"");

  const auto graphics = sheet->findResourcesByRole(lumdex::dwf::kRole2dStreamingGraphics);
  ASSERT_EQ(graphics->count(), 1u);
  auto* w2d = dynamic_cast<DWFGraphicResource*>(graphics->get());
  ASSERT_NE(w2d, nullptr);
  EXPECT_EQ(w2d->mime(), lumdex::dwf::kMimeW2d);
  EXPECT_EQ(w2d->size(), 66537u);
  EXPECT_EQ(w2d->transform()[0], 0.00083333333333333339);
  // Row 3 holds the translation, here a large negative shift next to a scale of about 0.0008, so
  // both ends of the number range are read.
  EXPECT_EQ(w2d->transform(3, 0), -1789559.4558335438);
  // The whole stream is compared with the reference bytes, not just its length.
  EXPECT_EQ(streamBytes(*w2d->getInputStream()), dwftest::underlayW2d());

  const auto thumbnails = sheet->findResourcesByRole(lumdex::dwf::kRoleThumbnail);
  ASSERT_EQ(thumbnails->count(), 1u);
  auto* thumbnail = dynamic_cast<DWFGraphicResource*>(thumbnails->get());
  ASSERT_NE(thumbnail, nullptr);
  EXPECT_EQ(thumbnail->mime(), lumdex::dwf::kMimePng);
  EXPECT_EQ(thumbnail->size(), 1881u);
  // The thumbnail refers to its drawing by object id, which ties the two resources of the sheet
  // together.
  EXPECT_EQ(thumbnail->parentObjectId(), w2d->objectId());
  // This agrees with the width of the decoded picture below, 219 pixels.
  EXPECT_EQ(thumbnail->extents()[2], 219.0);
  // The resource got from the table of contents is still readable.
  EXPECT_EQ(tocThumbnail->href(), thumbnail->href());

  std::vector<std::uint8_t> png = streamBytes(*thumbnail->getInputStream());
  ASSERT_EQ(png.size(), 1881u);
  // FreeImage reads from this buffer without copying it, so png has to live, unchanged, until the
  // memory handle is closed.
  FIMEMORY* memory = FreeImage_OpenMemory(png.data(), DWORD(png.size()));
  FIBITMAP* picture = FreeImage_LoadFromMemory(FIF_PNG, memory);
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(FreeImage_GetWidth(picture), 219u);
  EXPECT_EQ(FreeImage_GetHeight(picture), 170u);
  // The bitmap and the memory handle are separate objects in FreeImage, and each needs its own
  // release.
  FreeImage_Unload(picture);
  FreeImage_CloseMemory(memory);

  // The same thumbnail, found by path for the browser.
  std::vector<std::uint8_t> shellBytes;
  EXPECT_TRUE(
      lumdex::dwf::packageThumbnail(DWFString::fromUtf8(dwftest::kUnderlay).str(), shellBytes));
  EXPECT_EQ(shellBytes, png);
  // shellBytes still holds the picture from the call above, so finding it empty afterwards shows
  // that a failure clears the output.
  EXPECT_FALSE(lumdex::dwf::packageThumbnail(u"/no/such/file.dwf", shellBytes));
  EXPECT_TRUE(shellBytes.empty());
}

TEST(DwfPackage, NumbersReadTheSameUnderADecimalCommaLocale) {
  locale_t comma = newlocale(LC_ALL_MASK, "de_DE.UTF-8", nullptr);
  // scripts/install-deps.sh generates de_DE.UTF-8.
  ASSERT_NE(comma, nullptr);
  // uselocale changes the locale of this thread alone and returns the one before, which is needed
  // to go back.
  const locale_t previous = uselocale(comma);
  DWFBufferInputStream stream(underlayBytes().data(), underlayBytes().size());
  DWFPackageReader reader(stream);
  auto sheets = reader.getManifest().findSectionsByType(lumdex::dwf::kEPlotSection);
  sheets->get()->readDescriptor();
  const DWFPaper* paper = dynamic_cast<DWFEPlotSection*>(sheets->get())->paper();
  // The old locale is restored before the assertions, because a failing ASSERT returns at once and
  // would leave later tests in the comma locale. The order of the two calls matters as well: a
  // locale must not be freed while a thread uses it.
  uselocale(previous);
  freelocale(comma);
  ASSERT_NE(paper, nullptr);
  // With a decimal comma in force, strtod would stop at the point and give 10.
  EXPECT_EQ(paper->width(), 10.999999759704108);
}

TEST(DwfPackage, PasswordProtectedEntriesNeedTheRightPassword) {
  const std::vector<std::uint8_t> package =
      writeDwfPackage(lumdex::dwf::test::readPackageEntries(underlayBytes()), "geheim");
  // Does nothing but construct the reader, so the exceptions below show that the password is
  // checked on opening, before an entry is asked for.
  const auto open = [&](const char16_t* password) {
    DWFBufferInputStream stream(package.data(), package.size());
    DWFPackageReader reader(stream, password);
  };
  // No password and a wrong one give the same exception type, which differs from the DWFException
  // of a damaged package. An empty name from thrownType means that nothing was thrown.
  EXPECT_EQ(thrownType([&] { open(u""); }), u"DWFInvalidPasswordException");
  EXPECT_EQ(thrownType([&] { open(u"falsch"); }), u"DWFInvalidPasswordException");
  EXPECT_EQ(thrownType([&] { open(u"geheim"); }), u"");

  DWFBufferInputStream stream(package.data(), package.size());
  // Opened once more to go past the manifest: the password also has to serve the descriptor and
  // the graphics, which are read later.
  DWFPackageReader reader(stream, u"geheim");
  auto sheets = reader.getManifest().findSectionsByType(lumdex::dwf::kEPlotSection);
  ASSERT_TRUE(sheets->valid());
  EXPECT_EQ(sheets->get()->title(), u"Underlay_R2013-Model");
  sheets->get()->readDescriptor();
  EXPECT_EQ(sheets->get()->findProperty(u"Layout Name", u"AutoCAD Drawing")->value(), u"Model");
  const auto graphics = sheets->get()->findResourcesByRole(lumdex::dwf::kRole2dStreamingGraphics);
  EXPECT_EQ(streamBytes(*graphics->get()->getInputStream()), dwftest::underlayW2d());
}

TEST(DwfPackage, EncryptedEntriesWithADataDescriptorCheckTheirTime) {
  std::vector<PackageEntry> entries = lumdex::dwf::test::readPackageEntries(underlayBytes());
  for (PackageEntry& entry : entries) {
    // In zip encryption the header ends with a check byte. It is normally the top byte of the CRC,
    // but with a data descriptor the CRC follows the data, so the high byte of the entry's time is
    // used instead.
    entry.dataDescriptor = true;
    // The check byte tells the time from the CRC only when the two differ.
    ASSERT_NE(crc32(0, entry.bytes.data(), uInt(entry.bytes.size())) >> 24,
              (lumdex::dwf::test::kEntryDosDate >> 8) & 0xFFu)
        << entry.name;
  }
  const std::vector<std::uint8_t> package = writeDwfPackage(entries, "geheim");
  const auto open = [&](const char16_t* password) {
    DWFBufferInputStream stream(package.data(), package.size());
    DWFPackageReader reader(stream, password);
  };
  EXPECT_EQ(thrownType([&] { open(u"falsch"); }), u"DWFInvalidPasswordException");
  // The loop made sure that the two possible check bytes differ in each entry, so a reader that
  // compared with the CRC would refuse the right password here.
  EXPECT_EQ(thrownType([&] { open(u"geheim"); }), u"");

  DWFBufferInputStream stream(package.data(), package.size());
  DWFPackageReader reader(stream, u"geheim");
  auto sheets = reader.getManifest().findSectionsByType(lumdex::dwf::kEPlotSection);
  ASSERT_TRUE(sheets->valid());
  const auto graphics = sheets->get()->findResourcesByRole(lumdex::dwf::kRole2dStreamingGraphics);
  // Decryption has to give the exact bytes, which the check byte alone would not show.
  EXPECT_EQ(streamBytes(*graphics->get()->getInputStream()), dwftest::underlayW2d());
}

TEST(DwfPackage, EntriesAreNamedLiterallyAndReadUpToTheirDeclaredSize) {
  const std::string manifest = lumdex::dwf::test::manifestXml(
      sectionXml("Sheet", "<dwf:Resource role=\"2d streaming graphics\" "
                          "mime=\"application/x-w2d\" href=\"Sheet\\page.w2d\"/>"));
  // Sixteen bytes are deflated, but the entry declares ten.
  PackageEntry cut{"cut.bin", bytesOf("0123456789ABCDEF"), false, 10};
  const std::vector<std::uint8_t> package =
      writeDwfPackage({{"manifest.xml", bytesOf(manifest)},
                       {"Sheet\\page.w2d", bytesOf("backslash")},
                       {"stored.bin", bytesOf("as it is"), true},
                       cut});
  DWFBufferInputStream stream(package.data(), package.size());
  DWFPackageReader reader(stream);
  DWFSection* sheet = reader.getManifest().getSections()->get();
  EXPECT_NE(sheet->findResourceByHREF(u"Sheet\\page.w2d"), nullptr);
  // The href is compared as it is written: a slash does not match a backslash.
  EXPECT_EQ(sheet->findResourceByHREF(u"Sheet/page.w2d"), nullptr);
  EXPECT_EQ(streamBytes(*reader.extract(u"Sheet\\page.w2d")), bytesOf("backslash"));
  // Unlike the search by href, which returns null, extract throws for a name the archive does not
  // have. The next line shows that letter case counts too.
  EXPECT_EQ(thrownType([&] { reader.extract(u"Sheet/page.w2d"); }), u"DWFException");
  EXPECT_EQ(thrownType([&] { reader.extract(u"sheet\\PAGE.w2d"); }), u"DWFException");
  EXPECT_EQ(streamBytes(*reader.extract(u"stored.bin")), bytesOf("as it is"));
  // More deflated data than declared: the reading stops at the declared size.
  EXPECT_EQ(streamBytes(*reader.extract(u"cut.bin")), bytesOf("0123456789"));
}

TEST(DwfPackage, HugeDeclaredSizesAreRefusedBeforeReading) {
  const std::string manifest = lumdex::dwf::test::manifestXml("");
  // One byte above the cap of 256 MiB. The entry really holds five bytes, so it can be refused by
  // its declared size alone.
  PackageEntry huge{"huge.bin", bytesOf("small"), false, (std::uint64_t(256) << 20) + 1};
  PackageEntry limit{"limit.bin", bytesOf("small"), false, std::uint64_t(256) << 20};
  const std::vector<std::uint8_t> package =
      writeDwfPackage({{"manifest.xml", bytesOf(manifest)}, huge, limit});
  DWFBufferInputStream stream(package.data(), package.size());
  // Opening succeeds although two entries declare huge sizes, because the refusal comes when an
  // entry is extracted.
  DWFPackageReader reader(stream);
  try {
    reader.extract(u"huge.bin");
    // Reached when extract returns normally. Without it the test would pass in silence if nothing
    // were thrown.
    ADD_FAILURE() << "a 256 MiB + 1 entry was read";
  } catch (const DWFException& error) {
    EXPECT_NE(std::u16string(error.message()).find(u"256 MiB"), std::u16string::npos);
  }
  // At the limit the entry passes its cap, and then the package's budget refuses it.
  EXPECT_EQ(thrownType([&] { reader.extract(u"limit.bin"); }), u"DWFException");
}

TEST(DwfPackage, WhatEntriesInflateIsBoundedAndCountedOnce) {
  const std::string manifest = lumdex::dwf::test::manifestXml("");
  // Equal bytes deflate to very little, so the package stays small and its budget stays at 64 MiB.
  const std::vector<std::uint8_t> data(200000, 'd');
  // Under the 256 MiB cap, but past what a small package may inflate.
  PackageEntry over{"over.bin", bytesOf("small"), false, std::uint64_t(100) << 20};
  // An XML part has the lower cap.
  PackageEntry xml{"big.xml", bytesOf("<a/>"), false, (std::uint64_t(64) << 20) + 1};
  const std::vector<std::uint8_t> package =
      writeDwfPackage({{"manifest.xml", bytesOf(manifest)}, {"data.bin", data}, over, xml});
  DWFBufferInputStream stream(package.data(), package.size());
  DWFPackageReader reader(stream);
  const std::uint64_t opened = reader.bytesInflated();
  // Opening has already inflated the manifest, and its length is counted before getManifest is
  // called.
  EXPECT_EQ(opened, manifest.size());

  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(streamBytes(*reader.extract(u"data.bin")), data);
  // Three extractions add 200000 once: the inflated bytes are kept and handed out again.
  EXPECT_EQ(reader.bytesInflated(), opened + data.size());

  // Gives the text of the exception, or an empty one if nothing was thrown, in which the searches
  // below find nothing and so fail.
  const auto message = [&](const char16_t* href) {
    try {
      reader.extract(href);
    } catch (const DWFException& error) {
      return std::u16string(error.message());
    }
    return std::u16string();
  };
  // 100 MiB is below the cap for one entry and above the budget of the package. The word "past"
  // marks the budget and "larger than" the cap, so the test can tell which limit refused.
  EXPECT_NE(message(u"over.bin").find(u"past 64 MiB"), std::u16string::npos);
  EXPECT_NE(message(u"big.xml").find(u"larger than 64 MiB"), std::u16string::npos);
  // Refused before anything was read, and a refusal is not tried again.
  EXPECT_NE(message(u"over.bin").find(u"past 64 MiB"), std::u16string::npos);
  EXPECT_EQ(reader.bytesInflated(), opened + data.size());
  // Let go of, an entry is inflated again when asked for.
  reader.release(u"data.bin");
  EXPECT_EQ(streamBytes(*reader.extract(u"data.bin")), data);
  // Releasing an entry does not take its bytes off the count, so inflating it again adds another
  // 200000.
  EXPECT_EQ(reader.bytesInflated(), opened + 2 * data.size());
}

TEST(DwfPackage, TheBudgetCountsWhatEarlierEntriesInflated) {
  // Two entries of 40 MiB each in a package of a few dozen kilobytes (a budget of 64 MiB): each
  // fits the budget alone, the second no longer once the first was inflated.
  const std::uint64_t size = std::uint64_t(40) << 20;
  PackageEntry first{"first.bin", bytesOf("head")};
  // The four bytes of "head" and the padding of size - 4 make exactly 40 MiB.
  first.padding = PackageEntry::Padding{0, size - 4, 0};
  PackageEntry second = first;
  second.name = "second.bin";
  const std::vector<std::uint8_t> package = writeDwfPackage(
      {{"manifest.xml", bytesOf(lumdex::dwf::test::manifestXml(""))}, first, second});
  // The budget depends on the size of the package, so the limit of 64 MiB expected below holds for
  // a small one only. This fails first if the padding stops deflating well.
  ASSERT_LT(package.size(), std::size_t(256) << 10);
  DWFBufferInputStream stream(package.data(), package.size());
  DWFPackageReader reader(stream);
  EXPECT_EQ(reader.extract(u"first.bin")->available(), size);
  try {
    reader.extract(u"second.bin");
    ADD_FAILURE() << "the second entry was inflated past the budget";
  } catch (const DWFException& error) {
    EXPECT_NE(std::u16string(error.message()).find(u"past 64 MiB"), std::u16string::npos);
  }
  // 40 MiB and the manifest were counted. With the second entry it would be more than 80 MiB.
  EXPECT_LT(reader.bytesInflated(), std::uint64_t(64) << 20);

  // With a stored entry of 1 MiB of random bytes the package's budget is 256 MiB: both inflate,
  // and so they do read from their local headers, the package cut after them.
  std::vector<std::uint8_t> random(std::size_t(1) << 20);
  // A fixed seed gives the same bytes in each run. The top byte is taken because the low bits of
  // such a generator repeat after a short period.
  std::uint32_t state = 7;
  for (std::uint8_t& byte : random) {
    state = state * 1103515245u + 12345u;
    byte = std::uint8_t(state >> 24);
  }
  const std::vector<std::uint8_t> large =
      writeDwfPackage({{"manifest.xml", bytesOf(lumdex::dwf::test::manifestXml(""))},
                       first,
                       second,
                       {"noise.bin", random, true}});
  // noise.bin is written last, so a cut at its end keeps each entry whole and loses just the zip
  // directory behind them.
  const std::size_t noiseEnd = entryEnd(large, "noise.bin");
  for (const std::size_t length : {large.size(), noiseEnd}) {
    SCOPED_TRACE(length);
    DWFBufferInputStream input(large.data(), length);
    DWFPackageReader opened(input);
    // The full package reports no damage and the cut one does, yet both have to give the same
    // entries.
    EXPECT_EQ(opened.damage().empty(), length == large.size());
    EXPECT_EQ(opened.extract(u"first.bin")->available(), size);
    EXPECT_EQ(opened.extract(u"second.bin")->available(), size);
  }
}

TEST(DwfPackage, InputsThatAreNoPackageThrow) {
  const std::string manifest = lumdex::dwf::test::manifestXml("");
  struct Row {
    const char* what;
    std::vector<std::uint8_t> bytes;
  };
  // Each row fails at another stage: no bytes, the wrong kind of header, no archive behind the
  // right header, no manifest in the archive, or a manifest that is cut off or has the wrong root.
  const Row rows[] = {
      {"empty", {}},
      {"a W2D stream", bytesOf("(W2D V06.00)(EndOfDWF)")},
      {"a single-stream DWF", bytesOf("(DWF V00.55)(EndOfDWF)")},
      {"a header and no archive", bytesOf("(DWF V06.00)not a zip archive at all")},
      {"an archive without manifest", writeDwfPackage({{"other.xml", bytesOf("<a/>")}})},
      {"a manifest that is no XML", writeDwfPackage({{"manifest.xml", bytesOf("<dwf:Manifest")}})},
      {"a manifest of another root", writeDwfPackage({{"manifest.xml", bytesOf("<Page/>")}})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    EXPECT_EQ(thrownType([&] {
                // For the empty row data() may be null, with a size of 0.
                DWFBufferInputStream stream(row.bytes.data(), row.bytes.size());
                DWFPackageReader reader(stream);
                // Opening and reading the manifest share one lambda, so a row may be refused at
                // either step.
                reader.getManifest();
              }),
              u"DWFException");
  }
}

// A package cut anywhere (an interrupted copy) reads what it holds: cut inside its manifest it is
// refused; after that its entries are known by their local headers, every entry it holds whole
// reads as in the whole package, the entry it cuts gives the start of its bytes, its stored size
// counts what it holds, and the reader says what the package lost.
TEST(DwfPackage, EveryPrefixOfTheCorpusPackageReadsWhatItHolds) {
  const std::vector<std::uint8_t>& whole = underlayBytes();
  // The contents of the undamaged package by entry name, against which each shortened one is
  // compared.
  std::map<std::string, std::vector<std::uint8_t>> entries;
  for (const PackageEntry& entry : lumdex::dwf::test::readPackageEntries(whole))
    entries[entry.name] = entry.bytes;
  // The shortest length that still holds the whole manifest. It splits the loop below: shorter
  // prefixes have to throw, and this length or more has to open.
  const std::size_t manifestEnd = entryEnd(whole, "manifest.xml");
  {
    DWFBufferInputStream stream(whole.data(), whole.size());
    DWFPackageReader reader(stream);
    EXPECT_TRUE(reader.damage().empty());
    // The stored size is the compressed one: 63979 bytes here, for a stream that inflates to
    // 66537.
    EXPECT_EQ(reader.storedSize(DWFString::fromUtf8(dwftest::kUnderlayW2d)), 63979u);
  }
  for (std::size_t size = 0; size < whole.size(); size += 1024) {
    SCOPED_TRACE(size);
    DWFBufferInputStream stream(whole.data(), size);
    // The optional lets the reader be built inside the try block and still be used after it.
    std::optional<DWFPackageReader> reader;
    try {
      reader.emplace(stream);
      reader->getManifest();
    } catch (const DWFException&) {
      // A refusal is right just while the manifest is incomplete. The check after the try block
      // covers the other direction.
      EXPECT_LT(size, manifestEnd);
      continue;
    }
    EXPECT_GE(size, manifestEnd);
    // Taken before an entry is extracted, so the cut has to be known from opening the package.
    const std::vector<DWFString> damage = reader->damage();
    ASSERT_FALSE(damage.empty());
    EXPECT_NE(damage[0].str().find(u"no readable zip directory"), std::u16string::npos);
    for (const DWFString& name : reader->entryNames()) {
      const std::string entry = name.toUtf8();
      SCOPED_TRACE(entry);
      // at throws for a name the whole package does not have, so an entry made up from damaged
      // data fails the test.
      const std::vector<std::uint8_t>& expected = entries.at(entry);
      const std::vector<std::uint8_t> bytes = streamBytes(*reader->extract(name));
      // An entry is cut when its stored bytes would end behind the prefix. With an end at 5000, a
      // prefix of 4096 cuts it and one of 5120 does not.
      const bool cut = entryEnd(whole, entry) > size;
      // Compares two truths: the damage list has to name this entry if it is cut, and must not
      // name it if it is whole.
      EXPECT_EQ(cut, std::any_of(damage.begin(), damage.end(), [&](const DWFString& sentence) {
                  return sentence.str().find(name.str() + u" is cut short") != std::u16string::npos;
                }));
      if (!cut) {
        EXPECT_EQ(bytes, expected);
        continue;
      }
      EXPECT_LE(reader->storedSize(name), size);
      // Has to come before std::equal, which reads as many bytes from expected as bytes has and
      // would run past its end if bytes were longer.
      ASSERT_LE(bytes.size(), expected.size());
      EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), expected.begin()));
    }
  }
  // Garbage over every part of the package: each read either works or throws.
  for (std::size_t offset = 0; offset < whole.size(); offset += 2048) {
    SCOPED_TRACE(offset);
    // A new copy for each offset, so that the damage does not add up.
    std::vector<std::uint8_t> damaged = whole;
    // The minimum keeps the last fill inside the vector: with 20 bytes left, 20 are overwritten
    // instead of 48.
    std::fill_n(damaged.begin() + std::ptrdiff_t(offset),
                std::min<std::size_t>(48, damaged.size() - offset), 0xA5);
    DWFBufferInputStream stream(damaged.data(), damaged.size());
    // DWFException is the one accepted way to fail. An exception of another type leaves the loop
    // and fails the test.
    try {
      DWFPackageReader reader(stream);
      for (auto sections = reader.getManifest().getSections(); sections->valid();
           sections->next()) {
        sections->get()->readDescriptor();
        // Listed after readDescriptor, so the streams of resources known from the descriptor alone
        // are opened as well.
        for (auto resources = sections->get()->getResources(); resources->valid();
             resources->next())
          resources->get()->getInputStream();
      }
    } catch (const DWFException&) {
    }
  }
}

} // namespace
