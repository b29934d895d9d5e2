// DWFx packages: the OPC parts down to each FixedPage, and a page's markup read into the W2D
// objects and actions.

#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfPackage.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/XamlFile.h"
#include "platform/dwf/tests/DwfPackageWriter.h"
#include "platform/dwf/tests/DwfTestData.h"
#include "platform/dwf/tests/W2dStreamWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {

using dwftest::Recorder;
using lumdex::dwf::test::bytesOf;
using lumdex::dwf::test::PackageEntry;
using lumdex::dwf::test::W2dStreamWriter;
using lumdex::dwf::test::writeDwfPackage;

// Its path alone marks the extension resource; the scheme and host play no part in the match.
constexpr const char* kExtensionType =
    "http://schemas.example.com/dwfx/2007/relationships/graphics2dextensionresource";

// A PNG header (signature and IHDR) of the given size; the reader looks no further.
std::vector<std::uint8_t> pngHeader(std::uint32_t width, std::uint32_t height) {
  // The four bytes before IHDR are the chunk length, 13: two sizes of four bytes and the five
  // bytes appended last.
  std::vector<std::uint8_t> bytes{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n',
                                  0,    0,   0,   13,  'I',  'H',  'D',  'R'};
  // PNG stores integers with the high byte first: a width of 3 becomes 0, 0, 0, 3.
  for (std::uint32_t value : {width, height})
    for (int shift = 24; shift >= 0; shift -= 8)
      bytes.push_back(std::uint8_t(value >> shift));
  // Bit depth 8, colour type 6 (RGB with alpha), then zero for compression, filter and interlace.
  // No checksum follows.
  bytes.insert(bytes.end(), {8, 6, 0, 0, 0});
  return bytes;
}

// A complete stream whose one object is a layer, so a page read with it reports layer 5 ahead of
// anything from its own markup.
std::vector<std::uint8_t> extensionStream() {
  W2dStreamWriter stream;
  stream.header().ascii("(Layer 5 'Walls')").endOfDwf();
  return stream.data();
}

// The canvas maps (x, y) to (2x + 10, 2y + 20): the path corner (10, 5) lands on (30, 30) and the
// glyph origin (5, 10) on (20, 40). The last path stands outside the canvas and keeps its own
// coordinates. The expected numbers of the page test are worked out from this markup, so the two
// must change together.
const char* const kPage1 =
    R"(<FixedPage xmlns="http://schemas.example.com/xps" Width="816" Height="1056">
  <Canvas RenderTransform="2,0,0,2,10,20" Clip="M 0,0 L 100,0 100,100 0,100 Z">
    <Path Data="M 0,0 L 10,0 10,5 Z" Fill="#FF0000"/>
    <Glyphs OriginX="5" OriginY="10" FontRenderingEmSize="12" FontUri="../Resources/Arial.ttf"
            UnicodeString="Hi &#x4E2D;" Indices=",50;,50;,25;,100" Fill="#80102030"/>
  </Canvas>
  <Path Data="M 1,1 L 2,2" Stroke="#0000FF" StrokeThickness="0.5"/>
</FixedPage>)";

// The package of the fixtures: one document of two pages, the first with a W2D extension
// resource and an image.
std::vector<PackageEntry> dwfxEntries() {
  // Several details here are what the tests look for. The default type is declared for FPAGE while
  // the parts end in .fpage. The relationship "O" climbs four folders from Documents/1/Pages,
  // which is three deep, and so leaves the package. The second page must stay the last entry: the
  // test that cuts the package counts on everything before its header being whole.
  return {
      {"[Content_Types].xml", bytesOf(R"(<Types xmlns="http://schemas.example.com/content-types">
  <Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
  <Default Extension="FPAGE" ContentType="application/vnd.ms-package.xps-fixedpage+xml"/>
  <Default Extension="w2d" ContentType="application/x-w2d"/>
  <Default Extension="png" ContentType="image/png"/>
  <Override PartName="/FixedDocumentSequence.fdseq" ContentType="application/vnd.ms-package.xps-fixeddocumentsequence+xml"/>
</Types>)")},
      {"_rels/.rels", bytesOf(R"(<Relationships>
  <Relationship Id="R1" Type="http://schemas.example.com/xps/2005/06/fixedrepresentation" Target="/FixedDocumentSequence.fdseq"/>
</Relationships>)")},
      {"FixedDocumentSequence.fdseq",
       bytesOf(
           R"(<FixedDocumentSequence><DocumentReference Source="Documents/1/FixedDocument.fdoc"/></FixedDocumentSequence>)")},
      {"Documents/1/FixedDocument.fdoc",
       bytesOf(
           R"(<FixedDocument><PageContent Source="Pages/1.fpage"/><PageContent Source="./Pages/2.fpage"/></FixedDocument>)")},
      {"Documents/1/Pages/1.fpage", bytesOf(kPage1)},
      {"Documents/1/Pages/_rels/1.fpage.rels", bytesOf(std::string(R"(<Relationships>
  <Relationship Id="E" Type=")") + kExtensionType + R"(" Target="../Resources/1.w2d"/>
  <Relationship Id="I" Type="http://schemas.example.com/xps/required-resource" Target="x.png"/>
  <Relationship Id="U" Type="http://schemas.example.com/xps/required-resource" Target="http://example.com/a.png" TargetMode="External"/>
  <Relationship Id="O" Type="http://schemas.example.com/xps/required-resource" Target="../../../../outside.png"/>
</Relationships>)")},
      {"Documents/1/Resources/1.w2d", extensionStream()},
      {"Documents/1/Pages/x.png", pngHeader(3, 2)},
      {"Documents/1/Pages/2.fpage", bytesOf(R"(<FixedPage Width="96" Height="192"/>)")},
  };
}

std::vector<std::uint8_t> dwfxBytes(const std::vector<PackageEntry>& entries) {
  return writeDwfPackage(entries, std::string(), "");
}

std::vector<std::uint8_t> streamBytes(DWFInputStream& stream) {
  // One read into a buffer of the size available() gives; trimming to the count read() returns
  // keeps a short read from leaving zeros at the end.
  std::vector<std::uint8_t> bytes(stream.available());
  bytes.resize(stream.read(bytes.data(), bytes.size()));
  return bytes;
}

// Walks from the package to its sections and on to their resources, checking at each level the
// names and roles the reader derives from the parts. The iterators start on their first element,
// so next() is called just before the second and third are looked at.
TEST(DwfxPackage, PagesBecomeSheetsWithTheirResourcesAndRelationships) {
  const std::vector<std::uint8_t> package = dwfxBytes(dwfxEntries());
  EXPECT_EQ(DWFPackageReader::probe(package.data(), package.size()), DWFPackageReader::kZipFile);
  DWFBufferInputStream input(package.data(), package.size());
  DWFPackageReader reader(input);
  ASSERT_TRUE(reader.isDwfx());
  const auto sections = reader.getManifest().getSections();
  ASSERT_EQ(sections->count(), 2u);

  auto* page1 = dynamic_cast<DWFEPlotSection*>(sections->get());
  ASSERT_NE(page1, nullptr);
  EXPECT_EQ(page1->type(), lumdex::dwf::kEPlotSection);
  EXPECT_EQ(page1->name(), u"/Documents/1/Pages/1.fpage");
  EXPECT_NO_THROW(page1->readDescriptor());
  ASSERT_NE(page1->paper(), nullptr);
  EXPECT_EQ(page1->paper()->units(), DWFPaper::kInches);
  // The page states 816 by 1056 units, and at 96 units to the inch that is 8.5 by 11.
  EXPECT_DOUBLE_EQ(page1->paper()->width(), 8.5);
  EXPECT_DOUBLE_EQ(page1->paper()->height(), 11.0);

  // The page, then the two parts its relationships name inside the package.
  const auto resources = page1->getResources();
  ASSERT_EQ(resources->count(), 3u);
  const DWFResource& page = *resources->get();
  EXPECT_NE(dynamic_cast<const DWFGraphicResource*>(&page), nullptr);
  EXPECT_EQ(page.role(), lumdex::dwf::kRole2dStreamingGraphics);
  EXPECT_EQ(page.mime(), lumdex::dwf::kMimeFixedPage); // the extension matched without case
  // The href has no leading slash, while the object identifier of the same part has one. Lookups
  // by href must use the first form.
  EXPECT_EQ(page.href(), u"Documents/1/Pages/1.fpage");
  EXPECT_EQ(page.objectId(), u"/Documents/1/Pages/1.fpage");
  ASSERT_EQ(page.relationships().size(), 2u); // the external and the escaping target are not
  EXPECT_TRUE(lumdex::dwf::relationshipTypeHasPath(
      page.relationships()[0].type(), lumdex::dwf::kGraphics2dExtensionRelationshipPath));
  // The target "../Resources/1.w2d" is resolved against the folder of the page, Documents/1/Pages,
  // which gives Documents/1/Resources/1.w2d.
  EXPECT_EQ(page.relationships()[0].objectId(), u"/Documents/1/Resources/1.w2d");
  EXPECT_EQ(page.relationships()[1].objectId(), u"/Documents/1/Pages/x.png");

  resources->next();
  const DWFResource& extension = *resources->get();
  EXPECT_EQ(extension.role(), lumdex::dwf::kRole2dGraphicsExtension);
  EXPECT_EQ(extension.mime(), lumdex::dwf::kMimeW2d);
  EXPECT_EQ(extension.objectId(), u"/Documents/1/Resources/1.w2d");
  EXPECT_EQ(streamBytes(*extension.getInputStream()), extensionStream());
  resources->next();
  EXPECT_EQ(resources->get()->role(), lumdex::dwf::kRoleRequiredResource);
  EXPECT_EQ(resources->get()->mime(), lumdex::dwf::kMimePng);
  // Compares addresses: the lookup must give the very object the iterator stands on, not an equal
  // one.
  EXPECT_EQ(page1->findResourceByHREF(u"Documents/1/Pages/x.png"), resources->get());

  sections->next();
  EXPECT_EQ(sections->get()->name(), u"/Documents/1/Pages/2.fpage");
  // The second page has no relationships part, so the page itself is its one resource.
  EXPECT_EQ(sections->get()->getResources()->count(), 1u);
  // 192 units at 96 to the inch make 2 inches.
  EXPECT_DOUBLE_EQ(static_cast<DWFEPlotSection*>(sections->get())->paper()->height(), 2.0);
}

TEST(DwfxPackage, RelationshipTypesAreMatchedByTheirPath) {
  // The path begins with a slash. The first row drops it with substr(1) because its host already
  // ends in one.
  const std::u16string path = lumdex::dwf::kGraphics2dExtensionRelationshipPath;
  struct Row {
    std::u16string type;
    bool matches;
  };
  // The whole path after the host must be equal. A port or a missing host does no harm, but one
  // more letter at the end, a folder in front or no path at all prevents the match.
  for (const Row& row : {Row{u"http://a.example/" + path.substr(1), true},
                         Row{u"https://b.example:8080" + path, true}, Row{path, true},
                         Row{u"http://a.example" + path + u"s", false},
                         Row{u"http://a.example/x" + path, false}, Row{u"http://a.example", false}})
    EXPECT_EQ(lumdex::dwf::relationshipTypeHasPath(row.type, path), row.matches)
        << std::string(row.type.begin(), row.type.end());
}

TEST(DwfxPackage, DamagedPackagesAreRefused) {
  // Gives the fixture's entries without the named one. A misspelt name would leave the package
  // whole, and its row would then fail for want of an exception.
  const auto without = [](const std::string& name) {
    std::vector<PackageEntry> entries = dwfxEntries();
    std::erase_if(entries, [&](const PackageEntry& entry) { return entry.name == name; });
    return entries;
  };
  // Gives the fixture's entries with the content of the named one exchanged; its place in the
  // package stays the same.
  const auto replaced = [](const std::string& name, const std::string& xml) {
    std::vector<PackageEntry> entries = dwfxEntries();
    for (PackageEntry& entry : entries)
      if (entry.name == name)
        entry.bytes = bytesOf(xml);
    return entries;
  };
  struct Row {
    const char* what;
    std::vector<PackageEntry> entries;
  };
  const std::vector<Row> rows{
      {"no content types", without("[Content_Types].xml")},
      {"no document sequence",
       [&] {
         // Both the content types and the root relationships name the document sequence, so both
         // mentions have to go before the reader has no way to find it.
         std::vector<PackageEntry> entries = replaced("[Content_Types].xml", "<Types/>");
         std::erase_if(entries,
                       [](const PackageEntry& entry) { return entry.name == "_rels/.rels"; });
         return entries;
       }()},
      {"a missing document", without("Documents/1/FixedDocument.fdoc")},
      {"every page missing",
       [&] {
         // Both pages have to go: a package that lacks just one still opens and reports the loss
         // as damage.
         std::vector<PackageEntry> entries = without("Documents/1/Pages/2.fpage");
         std::erase_if(entries, [](const PackageEntry& entry) {
           return entry.name == "Documents/1/Pages/1.fpage";
         });
         return entries;
       }()},
      {"malformed relationships", replaced("_rels/.rels", "<Relationships><Relationship")},
      {"an entity declaration",
       replaced("FixedDocumentSequence.fdseq",
                R"(<!DOCTYPE d [<!ENTITY e "x">]><FixedDocumentSequence/>)")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const std::vector<std::uint8_t> package = dwfxBytes(row.entries);
    DWFBufferInputStream input(package.data(), package.size());
    // The constructor and getManifest() share one block because a row passes whichever of the two
    // throws.
    EXPECT_THROW(
        {
          DWFPackageReader reader(input);
          reader.getManifest();
        },
        DWFException);
  }
}

// A page the package lacks is left out and named; a package cut short (every 64-byte cut) is
// refused until it holds a page whole, and from there reads the pages it holds, naming what it
// lost.
TEST(DwfxPackage, PackagesWithoutSomePagesReadThePagesTheyHold) {
  // Lists the page names in section order and passes the reader's damage out through the second
  // argument. That argument is assigned last, so when the reader throws it still holds the result
  // of an earlier call and must not be looked at.
  const auto pagesOf = [](const std::vector<std::uint8_t>& package,
                          std::vector<DWFString>& damage) {
    DWFBufferInputStream input(package.data(), package.size());
    DWFPackageReader reader(input);
    std::vector<std::u16string> pages;
    for (auto sections = reader.getManifest().getSections(); sections->valid(); sections->next())
      pages.push_back(sections->get()->name().str());
    damage = reader.damage();
    return pages;
  };
  std::vector<PackageEntry> entries = dwfxEntries();
  std::erase_if(
      entries, [](const PackageEntry& entry) { return entry.name == "Documents/1/Pages/2.fpage"; });
  std::vector<DWFString> damage;
  EXPECT_EQ(pagesOf(dwfxBytes(entries), damage),
            std::vector<std::u16string>{u"/Documents/1/Pages/1.fpage"});
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].str(),
            u"The DWFx package lacks the page /Documents/1/Pages/2.fpage: it is left out");

  // Entries with their sizes in the local header, or in a data descriptor after their data.
  for (const bool descriptor : {false, true}) {
    SCOPED_TRACE(descriptor ? "data descriptors" : "sizes in the local headers");
    entries = dwfxEntries();
    for (PackageEntry& entry : entries)
      entry.dataDescriptor = descriptor;
    const std::vector<std::uint8_t> whole = dwfxBytes(entries);
    // Where the second page's local header starts: every entry before it is whole.
    const std::size_t secondAt =
        lumdex::dwf::test::findLocalEntry(whole, "Documents/1/Pages/2.fpage").header;
    // The page is the last entry, so its header cannot stand at 0; with that offset the
    // comparisons with secondAt below would mean nothing.
    ASSERT_NE(secondAt, 0u);
    std::size_t opened = 0;
    // Starts with an empty package and stops short of the full size, so every package tried has
    // lost at least its last byte, and with it part of the zip directory's end.
    for (std::size_t cut = 0; cut < whole.size(); cut += 64) {
      SCOPED_TRACE(cut);
      std::vector<std::u16string> pages;
      try {
        pages = pagesOf({whole.begin(), whole.begin() + std::ptrdiff_t(cut)}, damage);
      } catch (const DWFException& error) {
        // Refusal is accepted just for cuts before the second page's header. From that offset on
        // the first page and all it needs are present, so the reader has to open the package.
        EXPECT_LT(cut, secondAt) << DWFString(error.message()).toUtf8();
        // Skips the checks below, since neither pages nor damage was filled for this cut.
        continue;
      }
      ++opened;
      ASSERT_FALSE(pages.empty());
      EXPECT_EQ(pages[0], u"/Documents/1/Pages/1.fpage");
      ASSERT_FALSE(damage.empty());
      // The lost directory is named first; a page that is left out is named after it.
      EXPECT_NE(damage[0].str().find(u"no readable zip directory"), std::u16string::npos);
      // Up to this offset not a byte of the second page is there, so the first must stand alone.
      // Beyond it the page may be partly or wholly present, and the number of pages is left open.
      if (cut <= secondAt) {
        EXPECT_EQ(pages.size(), 1u);
        EXPECT_EQ(damage.back().str(),
                  u"The DWFx package lacks the page /Documents/1/Pages/2.fpage: it is left out");
      }
    }
    // Shows that the checks on an opened package ran at least once for this kind of entry.
    EXPECT_GT(opened, 0u);
  }
}

// ---------------------------------------------------------------------------------------------
// Pages

// Answers part requests from a table and records every name asked for.
class TableMaterializer : public WT_OpcResourceMaterializer {
public:
  WT_Opc_Result getPartInputStream(const DWFString& partName,
                                   std::unique_ptr<DWFInputStream>* stream) override {
    // Recorded before the lookup, so names the table cannot answer appear in the list too. For
    // those the caller's stream pointer is left as it was.
    asked.push_back(partName.str());
    auto found = parts.find(partName.str());
    if (found == parts.end())
      return WT_Opc_Result::Part_Name_Not_Relative;
    *stream = std::make_unique<DWFBufferInputStream>(found->second);
    return WT_Opc_Result::Success;
  }

  // Keyed by the name exactly as the page writes it: "./x.png" and "x.png" would be two different
  // parts.
  std::map<std::u16string, std::vector<std::uint8_t>> parts;
  std::vector<std::u16string> asked;
};

struct PageRead {
  // One result per call in order, that of open() first. last() needs the vector not to be empty,
  // which readPage sees to when it creates the value.
  std::vector<WT_Result> results;
  WT_Result last() const { return results.back(); }
};

// Reads a page with its optional extension stream through a file of the factory.
PageRead readPage(const std::string& pageXml, Recorder& recorder,
                  const std::vector<std::uint8_t>* extension = nullptr,
                  WT_OpcResourceMaterializer* parts = nullptr) {
  WT_XAML_Class_Factory factory;
  WT_File* created = factory.Create_File();
  // The cast is unchecked and rests on this factory creating WT_XAML_File objects behind the base
  // pointer.
  auto& file = *static_cast<WT_XAML_File*>(created);
  // A named local, because the stream is built from a pointer to these bytes and they have to stay
  // valid until the reading is over.
  const std::vector<std::uint8_t> pageBytes = bytesOf(pageXml);
  DWFBufferInputStream page(pageBytes.data(), pageBytes.size());
  std::unique_ptr<DWFBufferInputStream> extensionStream;
  if (extension)
    extensionStream = std::make_unique<DWFBufferInputStream>(extension->data(), extension->size());
  recorder.install(file);
  file.set_file_mode(WT_File::File_Read);
  // The same setup serves every page read here, whatever Width and Height its markup states.
  file.set_page_setup(WT_Matrix2D(), 8.5, 11, 1.0);
  file.set_xaml_stream(&page);
  // Null when the caller gave no extension; the page is then read from its markup alone.
  file.set_w2d_extension_stream(extensionStream.get());
  file.set_opc_resource_materializer(parts);
  PageRead read{{file.open()}};
  // The limit ends a read that would go on succeeding for ever. The last result is then Success,
  // which tells it apart from a page that reached End_Of_DWF.
  for (int calls = 0; read.last() == WT_Result::Success && calls < 10000; ++calls)
    read.results.push_back(file.process_next_object());
  // The file is closed and then destroyed by its factory while the streams it points to are still
  // alive, as they are locals of this function.
  file.close();
  factory.Destroy(created);
  return read;
}

// A point of a page `height` units high, as the file turns it into a logical point.
WT_Logical_Point logicalOf(double x, double y, double height) {
  // A page unit is 1024 logical units, and y is turned over because a page counts it downward from
  // the top. For a height of 1056 the point (10, 20) gives 10 * 1024 = 10240 and (1056 - 20) *
  // 1024 = 1060864. Values are rounded to the nearest integer.
  return {std::int32_t(std::llround(x * 1024)), std::int32_t(std::llround((height - y) * 1024))};
}

std::vector<WT_Logical_Point> pointsOf(const WT_Point_Set& set) {
  return {set.points(), set.points() + set.count()};
}

TEST(XamlPage, CanvasPathAndGlyphsReachTheW2dActionsWithTheExtensionLayer) {
  // The page through the package, as a caller finds it.
  const std::vector<std::uint8_t> package = dwfxBytes(dwfxEntries());
  DWFBufferInputStream input(package.data(), package.size());
  DWFPackageReader reader(input);
  // The first resource of a section is the page part itself; its other resources follow.
  const DWFResource& page = *reader.getManifest().getSections()->get()->getResources()->get();
  const std::vector<std::uint8_t> extension =
      streamBytes(*reader.getManifest()
                       .getSections()
                       ->get()
                       ->findResourceByHREF(u"Documents/1/Resources/1.w2d")
                       ->getInputStream());
  Recorder seen;
  // The page is fetched once for its bytes and once for their number, so this relies on
  // getInputStream() starting at the beginning at each call. The string copies the bytes while
  // both temporary vectors are alive.
  const PageRead read = readPage(
      std::string(reinterpret_cast<const char*>(streamBytes(*page.getInputStream()).data()),
                  streamBytes(*page.getInputStream()).size()),
      seen, &extension);
  EXPECT_EQ(read.last(), WT_Result::End_Of_DWF);

  using ID = WT_Object::WT_ID;
  // The layer comes first because the extension stream is read before the markup. The clip of the
  // canvas gives the first viewport, and leaving the canvas gives the second, ahead of the path
  // that follows it. Colour, font and line weight each come just before the object drawn with
  // them.
  EXPECT_EQ(seen.ids(),
            (std::vector<ID>{ID::Layer_ID, ID::Viewport_ID, ID::Color_ID, ID::Polygon_ID,
                             ID::Color_ID, ID::Font_ID, ID::Text_ID, ID::Viewport_ID, ID::Color_ID,
                             ID::Line_Weight_ID, ID::Polyline_ID}));
  const WT_Layer& layer = *seen.all<WT_Layer>()[0];
  EXPECT_EQ(layer.layer_num(), 5);
  EXPECT_EQ(layer.layer_name(), WT_String(u"Walls"));

  // The canvas doubles and moves by (10, 20); the page is 1056 high.
  const auto viewports = seen.all<WT_Viewport>();
  ASSERT_NE(viewports[0]->contour(), nullptr);
  EXPECT_EQ(viewports[0]->contour()->total_points(), 4);
  // The corner (100, 100), doubled and moved by (10, 20).
  EXPECT_EQ(viewports[0]->contour()->points()[2], logicalOf(210, 220, 1056));
  // A viewport without a contour lifts the clip once the canvas ends.
  EXPECT_EQ(viewports[1]->contour(), nullptr);

  const auto colors = seen.all<WT_Color>();
  EXPECT_EQ(colors[0]->rgba(), (WT_RGBA32{255, 0, 0, 255}));
  // The markup writes #80102030 with alpha first, while WT_RGBA32 takes it last. A colour of six
  // digits, as in the lines around this one, is opaque.
  EXPECT_EQ(colors[1]->rgba(), (WT_RGBA32{0x10, 0x20, 0x30, 0x80}));
  EXPECT_EQ(colors[2]->rgba(), (WT_RGBA32{0, 0, 255, 255}));
  // (0, 0), (10, 0) and (10, 5) become (10, 20), (30, 20) and (30, 30). The closing Z adds no
  // fourth point to a filled figure, whereas a stroked one repeats its start.
  EXPECT_EQ(pointsOf(*seen.all<WT_Polygon>()[0]),
            (std::vector<WT_Logical_Point>{logicalOf(10, 20, 1056), logicalOf(30, 20, 1056),
                                           logicalOf(30, 30, 1056)}));

  const WT_Font& font = *seen.all<WT_Font>()[0];
  // The name is taken from FontUri, without its folders and its extension.
  EXPECT_EQ(font.font_name().font_name(), WT_String(u"Arial"));
  // Size 12, doubled by the canvas, in units of 1/1024.
  EXPECT_EQ(font.height().value(), 12 * 2 * 1024);
  EXPECT_EQ(font.rotation().value(), 0);
  EXPECT_EQ(font.width_scale().value(), 1024);
  const WT_Text& text = *seen.all<WT_Text>()[0];
  EXPECT_EQ(text.string(), WT_String(u"Hi \u4E2D"));
  EXPECT_EQ(text.position(), logicalOf(20, 40, 1056));
  // Advances of 225 hundredths of 12 units, doubled: 54 page units along the base line.
  ASSERT_TRUE(text.has_text_bounds());
  // The indices add up to 50 + 50 + 25 + 100 = 225, so 2.25 * 12 = 27, doubled 54, and the line
  // starting at 20 ends at 74.
  EXPECT_EQ(text.text_bounds()[1], logicalOf(74, 40, 1056));
  // The box rises from the base line by the doubled size, 24: on the page, where y grows downward,
  // 40 - 24 = 16.
  EXPECT_EQ(text.text_bounds()[2], logicalOf(74, 16, 1056));

  // A thickness of 0.5 times 1024; the path lies outside the canvas, so nothing doubles it.
  EXPECT_EQ(seen.all<WT_Line_Weight>()[0]->weight_value(), 512);
  EXPECT_EQ(pointsOf(*seen.all<WT_Polyline>()[0]),
            (std::vector<WT_Logical_Point>{logicalOf(1, 1, 1056), logicalOf(2, 2, 1056)}));
}

// With the default height of 0 the logical y is simply -1024 times the page's y, so (4, -4)
// becomes (4096, 4096).
std::string pageWith(const std::string& elements, int height = 0) {
  return "<FixedPage Width=\"100\" Height=\"" + std::to_string(height) + "\">" + elements +
         "</FixedPage>";
}

TEST(XamlPage, PathDataCommandsGiveTheHandComputedPoints) {
  using Points = std::vector<std::vector<WT_Point2D>>;
  // Works out a cubic curve independently of the reader: the start point and eight more at t = 1/8
  // to 1, nine in all. The comparison is exact after rounding, so the number of steps must equal
  // the reader's. For the third row, k = 4 gives t = 0.5 and the point (4, 6).
  const auto cubic = [](WT_Point2D p0, WT_Point2D c1, WT_Point2D c2, WT_Point2D p3) {
    std::vector<WT_Point2D> points{p0};
    for (int k = 1; k <= 8; ++k) {
      const double t = k / 8.0, u = 1 - t;
      points.push_back(
          {u * u * u * p0.x + 3 * u * u * t * c1.x + 3 * u * t * t * c2.x + t * t * t * p3.x,
           u * u * u * p0.y + 3 * u * u * t * c1.y + 3 * u * t * t * c2.y + t * t * t * p3.y});
    }
    return points;
  };
  struct Row {
    const char* data;
    Points figures;
  };
  // Capital letters give absolute coordinates, small ones offsets from the current point. In the
  // first row l 1,1 leads from (3, 4) to (4, 5), H and h change x alone, V and v y alone, and Z
  // repeats the start. In the second, the pairs after m go on as relative lines: (1, 1), (3, 1),
  // (3, 3). In the last, Z returns the current point to (1, 1), where the next L begins a new
  // figure.
  const std::vector<Row> rows{
      {"M 1,2 L 3,4 l 1,1 H 10 h -2 V 0 v 3 Z",
       {{{1, 2}, {3, 4}, {4, 5}, {10, 5}, {8, 5}, {8, 0}, {8, 3}, {1, 2}}}},
      {"m 1 1 2 0 0 2 z M 5 5 L 6 6", {{{1, 1}, {3, 1}, {3, 3}, {1, 1}}, {{5, 5}, {6, 6}}}},
      {"F1 M0,0 C 0,8 8,8 8,0", {cubic({0, 0}, {0, 8}, {8, 8}, {8, 0})}},
      {"M2,2 c 0,8 8,8 8,0", {cubic({2, 2}, {2, 10}, {10, 10}, {10, 2})}},
      {"M 1,1 L 2,2 Z L 3,3", {{{1, 1}, {2, 2}, {1, 1}}, {{1, 1}, {3, 3}}}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.data);
    Recorder seen;
    EXPECT_EQ(
        readPage(pageWith(std::string("<Path Stroke=\"#000000\" Data=\"") + row.data + "\"/>"),
                 seen)
            .last(),
        WT_Result::End_Of_DWF);
    const auto polylines = seen.all<WT_Polyline>();
    // Fatal, because the loop uses the index of a polyline to pick the row's figure.
    ASSERT_EQ(polylines.size(), row.figures.size());
    for (std::size_t i = 0; i < polylines.size(); ++i) {
      std::vector<WT_Logical_Point> expected;
      for (const WT_Point2D& p : row.figures[i])
        expected.push_back(logicalOf(p.x, p.y, 0));
      EXPECT_EQ(pointsOf(*polylines[i]), expected) << "figure " << i;
    }
  }

  // A half circle of radius 4 in eight steps, through (4, -4).
  Recorder arc;
  readPage(pageWith(R"(<Path Stroke="#000000" Data="M 0 0 A 4 4 0 0 1 8 0"/>)"), arc);
  const std::vector<WT_Logical_Point> points = pointsOf(*arc.all<WT_Polyline>().at(0));
  ASSERT_EQ(points.size(), 9u);
  // The ends are 8 apart, twice the radius, so the centre is (4, 0). The fourth of eight steps is
  // the top of the arc, and the sweep flag 1 takes it through negative y.
  EXPECT_EQ(points[4], logicalOf(4, -4, 0));
  EXPECT_EQ(points[8], logicalOf(8, 0, 0));
  // With a height of 0 the logical centre is (4096, 0). Each point must lie 4096 units from it,
  // give or take one unit for rounding.
  for (const WT_Logical_Point& p : points)
    EXPECT_NEAR(std::hypot(p.x - 4 * 1024.0, p.y), 4 * 1024.0, 1.0);
}

TEST(XamlPage, ImagesAreAskedForByTheNameThePageWrites) {
  TableMaterializer parts;
  // The single part the table can answer; "/x" and "a/b" are asked for in vain.
  parts.parts[u"./x.png"] = pngHeader(3, 2);
  Recorder seen;
  // The rectangle is filled by an image whose viewport begins at (1, 1) and is 2 wide and 1 high;
  // the image corners come from that viewport, not from the path.
  const auto brush = [](const char* source) {
    return std::string(
               R"(<Path Data="M 0,0 L 4,0 4,2 0,2 Z"><Path.Fill><ImageBrush ImageSource=")") +
           source + R"(" Viewport="1,1,2,1"/></Path.Fill></Path>)";
  };
  const PageRead read =
      readPage(pageWith(brush("./x.png") + brush("/x") + brush("a/b") + brush("./x.png"), 10), seen,
               nullptr, &parts);
  EXPECT_EQ(read.last(), WT_Result::End_Of_DWF);
  // Names arrive unresolved, and the part used twice is asked for twice.
  EXPECT_EQ(parts.asked, (std::vector<std::u16string>{u"./x.png", u"/x", u"a/b", u"./x.png"}));
  // Parts the materializer does not give are left out; the same part keeps its identifier.
  const auto images = seen.all<WT_PNG_Group4_Image>();
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(images[0]->format(), WT_PNG_Group4_Image::PNG);
  EXPECT_EQ(images[0]->columns(), 3);
  EXPECT_EQ(images[0]->rows(), 2);
  EXPECT_EQ(images[0]->identifier(), 0);
  EXPECT_EQ(images[1]->identifier(), 0);
  // The viewport covers x from 1 to 3 and y from 1 to 2. Turning y over makes the page's lower
  // edge the minimum: on a page 10 high the corners are (1024, 8192) and (3072, 9216).
  EXPECT_EQ(images[0]->min_corner(), logicalOf(1, 2, 10));
  EXPECT_EQ(images[0]->max_corner(), logicalOf(3, 1, 10));
  // The object carries the bytes of the part unchanged, not decoded pixels.
  EXPECT_EQ(
      std::vector<std::uint8_t>(images[0]->data(), images[0]->data() + images[0]->data_size()),
      pngHeader(3, 2));

  // Without a materializer the image is left out as well.
  Recorder none;
  EXPECT_EQ(readPage(pageWith(brush("./x.png")), none).last(), WT_Result::End_Of_DWF);
  EXPECT_TRUE(none.all<WT_PNG_Group4_Image>().empty());
}

TEST(XamlPage, DamagedPagesEndWithAnError) {
  struct Row {
    const char* what;
    std::string page;
    WT_Result result;
  };
  // Two rows about numbers differ in kind: 1e999 does not fit a double at all, while 1e7 does but
  // becomes 1.024e10 logical units, beyond the 32-bit range of about 2.1e9. The rows for a missing
  // number and an unknown command break off after a valid M, so an error late in the data must
  // still end the page.
  const std::vector<Row> rows{
      {"malformed", "<FixedPage><Path", WT_Result::Corrupt_Input},
      {"not a page", "<Canvas/>", WT_Result::Corrupt_Input},
      {"entity", R"(<!DOCTYPE p [<!ENTITY e "x">]><FixedPage/>)", WT_Result::Corrupt_Input},
      {"missing number", pageWith(R"(<Path Stroke="#000000" Data="M 0 0 L 1"/>)"),
       WT_Result::Corrupt_Input},
      {"unknown command", pageWith(R"(<Path Stroke="#000000" Data="M 0 0 X 1 1"/>)"),
       WT_Result::Corrupt_Input},
      {"number before any command", pageWith(R"(<Path Stroke="#000000" Data="1 1"/>)"),
       WT_Result::Corrupt_Input},
      {"infinite number", pageWith(R"(<Path Stroke="#000000" Data="M 1e999 0 L 1 1"/>)"),
       WT_Result::Corrupt_Input},
      {"outside the logical range", pageWith(R"(<Path Stroke="#000000" Data="M 0 0 L 1e7 0"/>)"),
       WT_Result::Corrupt_Input},
      {"bad colour", pageWith(R"(<Path Fill="#12" Data="M 0 0 L 1 1"/>)"),
       WT_Result::Corrupt_Input},
      {"bad transform", pageWith(R"(<Canvas RenderTransform="1,0,0"/>)"), WT_Result::Corrupt_Input},
      {"glyphs without a size", pageWith(R"(<Glyphs UnicodeString="a"/>)"),
       WT_Result::Corrupt_Input},
      {"bad indices",
       pageWith(R"(<Glyphs FontRenderingEmSize="1" UnicodeString="a" Indices=",x"/>)"),
       WT_Result::Corrupt_Input},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    Recorder seen;
    EXPECT_EQ(readPage(row.page, seen).last(), row.result);
  }

  // A damaged extension stream ends the page with its error before the markup is read.
  Recorder seen;
  W2dStreamWriter cut;
  // The closing parenthesis is missing, so the layer runs into the end of the stream. That gives
  // End_Of_Input, not the Corrupt_Input of damaged markup.
  cut.header().ascii("(Layer 5 'Walls'");
  EXPECT_EQ(readPage(pageWith(R"(<Path Stroke="#000000" Data="M 0 0 L 1 1"/>)"), seen, &cut.data())
                .last(),
            WT_Result::End_Of_Input);
  // The markup is valid and would draw a line; finding none shows that it was not reached.
  EXPECT_TRUE(seen.all<WT_Polyline>().empty());

  // Every cut of a page ends with an error, never a crash.
  const std::string page = kPage1;
  // Runs from an empty page to one that lacks just its final ">".
  for (std::size_t cut = 0; cut < page.size(); ++cut) {
    Recorder cutSeen;
    const WT_Result result = readPage(page.substr(0, cut), cutSeen).last();
    EXPECT_NE(result, WT_Result::End_Of_DWF) << "cut at " << cut;
  }
  // Radii too small to reach the end point grow to a half circle; radii too small to scale
  // draw the chord.
  for (const char* radius : {"1e-200", "1e-320"}) {
    Recorder arc;
    EXPECT_EQ(readPage(pageWith(std::string(R"(<Path Stroke="#000000" Data="M 0 0 A )") + radius +
                                " " + radius + R"( 0 0 1 8 0"/>)"),
                       arc)
                  .last(),
              WT_Result::End_Of_DWF);
    const std::vector<WT_Logical_Point> points = pointsOf(*arc.all<WT_Polyline>().at(0));
    // The end point is 8 away, so a radius has to grow to 4. From 1e-200 that is a factor of
    // 4e200, which a double holds; from 1e-320 it would be 4e320, above the largest double of
    // about 1.8e308. So the first radius gives the nine points of a half circle and the second a
    // straight line.
    if (std::string(radius) == "1e-200") {
      ASSERT_EQ(points.size(), 9u);
      EXPECT_EQ(points[4], logicalOf(4, -4, 0));
    } else {
      EXPECT_EQ(points, (std::vector<WT_Logical_Point>{logicalOf(0, 0, 0), logicalOf(8, 0, 0)}));
    }
  }

  // Without a page stream the file does not open.
  WT_XAML_File file;
  // The mode is set so that the absent stream is what makes open() fail.
  file.set_file_mode(WT_File::File_Read);
  EXPECT_EQ(file.open(), WT_Result::Stream_Error);
}

} // namespace
