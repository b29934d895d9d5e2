#pragma once
// What the package reader's parts see of each other: the parsers fill the manifest, sections and
// resources, and sections and resources read their entries through their package.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class DWFManifest;
class DWFPackageReader;
class DWFResource;
class DWFSection;

namespace lumdex::dwf {

class XmlAttributes;

struct PackageAccess {
  // Fills a resource from its element's attributes; what the element does not give stays.
  static void fillResource(DWFResource& resource, const XmlAttributes& attributes);
  // Fills the manifest from manifest.xml; its sections and resources read from `package`.
  static void parseManifest(DWFManifest& manifest, const std::vector<std::uint8_t>& xml,
                            DWFPackageReader* package);
  // Adds what a section descriptor holds to the section.
  static void parseDescriptor(DWFSection& section, const std::vector<std::uint8_t>& xml);
  // Fills the manifest of a DWFx package from its fixed document sequence.
  static void readDwfxPages(DWFManifest& manifest, DWFPackageReader& package);
  static bool hasEntry(const DWFPackageReader& package, const std::string& name);
  // The bytes of the package entry named `href`.
  static std::vector<std::uint8_t> entryBytes(DWFPackageReader& package,
                                              const std::u16string& href);
  // At most the first `size` bytes of that entry.
  static std::vector<std::uint8_t> entryHead(DWFPackageReader& package, const std::u16string& href,
                                             std::size_t size);
  // Adds a sentence to what the package says it has lost.
  static void noteDamage(DWFPackageReader& package, std::u16string sentence);
};

} // namespace lumdex::dwf
