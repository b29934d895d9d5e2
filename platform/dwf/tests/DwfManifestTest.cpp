// Manifests and section descriptors: sections by type, properties by name and category, resources
// completed by the descriptor, and XML that must not be parsed.

#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfPackage.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/tests/DwfPackageWriter.h"
#include "platform/dwf/tests/DwfTestData.h"

#include <gtest/gtest.h>

namespace {

using dwftest::thrownType;
using lumdex::dwf::test::bytesOf;
using lumdex::dwf::test::PackageEntry;
using lumdex::dwf::test::writeDwfPackage;

// A package read from memory, kept with its bytes.
struct Package {
  // The reader is built here too, so a package it refuses on opening makes this constructor throw
  // before a test can call anything.
  explicit Package(std::vector<PackageEntry> entries)
      : bytes(writeDwfPackage(entries)), stream(bytes.data(), bytes.size()), reader(stream) {}
  // Members are constructed in declaration order: the stream is given the data pointer of bytes
  // and the reader is given the stream. Moving bytes down would hand the stream a vector that does
  // not exist yet.
  std::vector<std::uint8_t> bytes;
  DWFBufferInputStream stream;
  DWFPackageReader reader;
};

// Puts the manifest in front of the other entries. The vector is taken by value, so the insertion
// leaves the caller's list alone.
std::vector<PackageEntry> withManifest(const std::string& manifest,
                                       std::vector<PackageEntry> others = {}) {
  others.insert(others.begin(), PackageEntry{"manifest.xml", bytesOf(manifest)});
  return others;
}

// Four sections in a fixed order, with the ePlot ones at the first and third place, so that
// filtering by type has to skip one. A is the one with a property and a table of contents of three
// resources.
const std::string kSections = lumdex::dwf::test::manifestXml(
    "<dwf:Section type=\"com.autodesk.dwf.ePlot\" name=\"A\" title=\"First\">"
    "<dwf:Properties><dwf:Property name=\"Layout Name\" value=\"Plan\"/></dwf:Properties>"
    "<dwf:Toc>"
    "<dwf:Resource role=\"descriptor\" mime=\"text/xml\" href=\"A\\descriptor.xml\"/>"
    "<dwf:Resource role=\"2d streaming graphics\" mime=\"application/x-w2d\" href=\"A\\1.w2d\"/>"
    "<dwf:Resource role=\"thumbnail\" mime=\"image/png\" href=\"A\\t.png\"/>"
    "</dwf:Toc></dwf:Section>"
    "<dwf:Section type=\"com.autodesk.dwf.eModel\" name=\"B\" title=\"Model\"/>"
    "<dwf:Section type=\"com.autodesk.dwf.ePlot\" name=\"C\" title=\"Second\"/>"
    "<dwf:Section type=\"com.example.other\" name=\"D\"/>");

// Describes section A again: two of its resources by the same href with more attributes, one new
// overlay, and a second Layout Name that differs from the manifest's by its category.
const std::string kDescriptor =
    "<ePlot:Page xmlns:ePlot=\"DWF-ePlot:1.2\" name=\"A\" plotOrder=\"2.5\" color=\"1 2 3\">"
    "<ePlot:Paper units=\"mm\" width=\"297\" height=\"210\" color=\"255 0 0\"/>"
    "<ePlot:Properties>"
    "<ePlot:Property name=\"Layout Name\" value=\"Sheet 1\" category=\"AutoCAD Drawing\"/>"
    "</ePlot:Properties>"
    "<ePlot:Resources>"
    "<ePlot:GraphicResource role=\"2d streaming graphics\" mime=\"application/x-w2d\" "
    "href=\"A\\1.w2d\" size=\"9\" objectId=\"W\" extents=\"0 0 10 20\" "
    "transform=\"2 0 0 0 0 2 0 0 0 0 1 0 5 6 0 1\">"
    "<ePlot:Relationships><ePlot:Relationship type=\"uses\" objectId=\"T\"/>"
    "</ePlot:Relationships></ePlot:GraphicResource>"
    "<ePlot:ImageResource role=\"thumbnail\" mime=\"image/png\" href=\"A\\t.png\" "
    "objectId=\"T\" parentObjectId=\"W\"/>"
    "<ePlot:Resource role=\"2d vector overlay\" mime=\"application/x-w2d\" href=\"A\\2.w2d\"/>"
    "</ePlot:Resources></ePlot:Page>";

TEST(DwfManifest, SectionsAreIteratedInOrderAndByType) {
  Package package(withManifest(kSections));
  DWFManifest& manifest = package.reader.getManifest();
  std::vector<std::u16string> names;
  // The iterator starts on the first section, so get comes before next.
  for (auto sections = manifest.getSections(); sections->valid(); sections->next())
    names.push_back(sections->get()->name().str());
  EXPECT_EQ(names, (std::vector<std::u16string>{u"A", u"B", u"C", u"D"}));
  auto sheets = manifest.findSectionsByType(lumdex::dwf::kEPlotSection);
  ASSERT_EQ(sheets->count(), 2u);
  // The type text decides the class of the section object: ePlot gives a DWFEPlotSection, and
  // eModel below does not.
  EXPECT_NE(dynamic_cast<DWFEPlotSection*>(sheets->get()), nullptr);
  sheets->next();
  EXPECT_EQ(sheets->get()->title(), u"Second");
  auto models = manifest.findSectionsByType(lumdex::dwf::kEModelSection);
  ASSERT_EQ(models->count(), 1u);
  EXPECT_EQ(dynamic_cast<DWFEPlotSection*>(models->get()), nullptr);
  // A name that is not there gives null rather than an exception, so callers have to check.
  EXPECT_EQ(manifest.findSectionByName(u"Z"), nullptr);

  // Properties by name and category; the manifest's own are found before the descriptor.
  DWFSection* sheet = manifest.findSectionByName(u"A");
  // The property in the manifest has no category, so a search without one finds it and the search
  // in a category below does not.
  EXPECT_EQ(sheet->findProperty(u"Layout Name")->value(), u"Plan");
  EXPECT_EQ(sheet->findProperty(u"Layout Name", u"AutoCAD Drawing"), nullptr);
  // A section without a descriptor resource cannot read one.
  EXPECT_EQ(thrownType([&] { manifest.findSectionByName(u"C")->readDescriptor(); }),
            u"DWFException");
  // Its descriptor entry is missing from the archive.
  EXPECT_EQ(thrownType([&] { sheet->readDescriptor(); }), u"DWFException");
}

TEST(DwfManifest, DescriptorCompletesTheSectionAndKeepsEarlierResources) {
  Package package(withManifest(kSections, {{"A\\descriptor.xml", bytesOf(kDescriptor)}}));
  DWFSection* sheet = package.reader.getManifest().findSectionByName(u"A");
  // Taken before the descriptor is read and used again at the end: the pointer has to stay valid
  // although the section then lists another object for this href.
  DWFResource* tocGraphics = sheet->findResourceByHREF(u"A\\1.w2d");
  ASSERT_NE(tocGraphics, nullptr);
  // The table of contents gives a plain resource. Extents and transform come with the graphic one
  // made from the descriptor.
  EXPECT_EQ(dynamic_cast<DWFGraphicResource*>(tocGraphics), nullptr);

  sheet->readDescriptor();
  sheet->readDescriptor(); // once is enough: the second call changes nothing
  auto* page = dynamic_cast<DWFEPlotSection*>(sheet);
  ASSERT_NE(page->paper(), nullptr);
  EXPECT_EQ(page->paper()->units(), DWFPaper::kMillimeters);
  EXPECT_EQ(page->paper()->width(), 297.0);
  // The three decimal parts are packed with red highest, so "255 0 0" becomes 0xFF0000.
  EXPECT_EQ(page->paper()->color(), 0xFF0000u);
  EXPECT_FALSE(page->paper()->hasClip());
  EXPECT_EQ(page->plotOrder(), 2.5);
  // Three different parts show their order: "1 2 3" becomes 0x010203.
  EXPECT_EQ(page->color(), 0x010203u);
  EXPECT_EQ(sheet->findProperty(u"Layout Name")->value(), u"Plan");
  EXPECT_EQ(sheet->findProperty(u"Layout Name", u"AutoCAD Drawing")->value(), u"Sheet 1");
  // One from the manifest and one from the descriptor. Adding the descriptor's again on the second
  // call would make three.
  EXPECT_EQ(sheet->properties().size(), 2u);

  // The described resources are graphic ones now, at their places, and one is new.
  auto all = sheet->getResources();
  // Three from the table of contents and three from the descriptor would be six, but two hrefs
  // occur in both and are replaced, which leaves 3 + 1.
  ASSERT_EQ(all->count(), 4u);
  auto* graphics = dynamic_cast<DWFGraphicResource*>(sheet->findResourceByHREF(u"A\\1.w2d"));
  ASSERT_NE(graphics, nullptr);
  EXPECT_EQ(graphics->role(), u"2d streaming graphics");
  EXPECT_EQ(graphics->size(), 9u);
  EXPECT_TRUE(graphics->hasExtents());
  EXPECT_EQ(graphics->extents()[3], 20.0);
  // The sixteen numbers are stored row by row, so row 3, column 1 is index 3 * 4 + 1 = 13, the 6
  // in "5 6 0 1".
  EXPECT_EQ(graphics->transform(3, 1), 6.0);
  ASSERT_EQ(graphics->relationships().size(), 1u);
  EXPECT_EQ(graphics->relationships()[0].objectId(), u"T");
  auto* thumbnail = dynamic_cast<DWFGraphicResource*>(sheet->findResourceByHREF(u"A\\t.png"));
  ASSERT_NE(thumbnail, nullptr);
  // The image element has no transform attribute, and the resource then has 1 on the diagonal
  // here, as an identity matrix would.
  EXPECT_EQ(thumbnail->transform(0, 0), 1.0);
  EXPECT_EQ(thumbnail->parentObjectId(), u"W");
  EXPECT_EQ(sheet->findResourcesByRole(lumdex::dwf::kRole2dVectorOverlay)->count(), 1u);
  // What the table of contents gave is still there to read.
  EXPECT_EQ(tocGraphics->href(), u"A\\1.w2d");
  EXPECT_EQ(tocGraphics->mime(), u"application/x-w2d");
}

TEST(DwfManifest, DescriptorsWithBadNumbersThrow) {
  // In order: a word, a number beyond the range of double, two colour parts instead of three, a
  // part above 255, three clip numbers, and a decimal comma.
  for (const char* paper : {"width=\"wide\"", "width=\"1e999\"", "color=\"255 255\"",
                            "color=\"256 0 0\"", "clip=\"1 2 3\"", "width=\"1,5\""}) {
    SCOPED_TRACE(paper);
    const std::string descriptor =
        std::string("<ePlot:Page><ePlot:Paper ") + paper + "/></ePlot:Page>";
    // A section reads its descriptor once, so each value gets a package of its own.
    Package package(withManifest(kSections, {{"A\\descriptor.xml", bytesOf(descriptor)}}));
    EXPECT_EQ(
        thrownType([&] { package.reader.getManifest().findSectionByName(u"A")->readDescriptor(); }),
        u"DWFException");
  }
}

TEST(DwfManifest, EntitiesAreRefusedQuickly) {
  // An external entity, and a chain of entities that would expand to gigabytes.
  std::string laughs = "<!DOCTYPE m [<!ENTITY a \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx\">";
  // Ten levels, b to k, each made of ten references to the level before, so k stands for 10^10
  // copies of the text of a.
  for (char name = 'b'; name <= 'k'; ++name) {
    laughs += std::string("<!ENTITY ") + name + " \"";
    // For c this writes "&b;" ten times.
    for (int i = 0; i < 10; ++i)
      laughs += std::string("&") + char(name - 1) + ";";
    laughs += "\">";
  }
  // The reference stands in an attribute, so reading the version would need the full expansion.
  laughs += "]><dwf:Manifest version=\"&k;\"/>";
  const std::string external =
      "<!DOCTYPE m [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><dwf:Manifest version=\"6\">&e;"
      "</dwf:Manifest>";
  // A parameter entity is used inside the document type itself, so a parser that follows it would
  // load it before it reaches the root element.
  const std::string parameter =
      "<!DOCTYPE m [<!ENTITY % p SYSTEM \"http://127.0.0.1:1/x.dtd\"> %p;]><dwf:Manifest/>";
  for (const std::string& manifest : {laughs, external, parameter}) {
    SCOPED_TRACE(manifest.substr(0, 40));
    // Opened outside the lambda: the refusal is expected from getManifest, not from the
    // constructor.
    Package package(withManifest(manifest));
    EXPECT_EQ(thrownType([&] { package.reader.getManifest(); }), u"DWFException");
  }
  // Elements nested without end are refused too.
  std::string deep;
  // The tags are opened and not closed, so each one lies a level deeper than the last.
  for (int i = 0; i < 5000; ++i)
    deep += "<a>";
  Package nested(withManifest("<dwf:Manifest>" + deep));
  EXPECT_EQ(thrownType([&] { nested.reader.getManifest(); }), u"DWFException");
}

} // namespace
