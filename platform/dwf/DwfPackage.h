#pragma once
// DWF 6 packages, read only: the 12-byte header "(DWF V06.00)" and the zip archive behind it, the
// manifest with its interfaces, properties and sections, each section's descriptor (properties,
// resources and, for a 2D sheet, its paper), and the resources' bytes.
//
// DWFx packages (OPC: a zip archive with "[Content_Types].xml" and "_rels/.rels") are read from
// their fixed document sequence: every FixedPage of every document, in order, becomes a 2D sheet
// section named by the page's part name, without a descriptor. Its paper is the page's Width
// and Height (1/96 inch) in inches; its resources are the page (role "2d streaming graphics",
// the MIME type its content type) and the parts its relationships name, each resource's href
// the part's zip entry and its object id the part name ("/" + entry). A page's relationships
// keep their type and name their target by that object id.
//
// Entry names and resource hrefs are compared exactly as written: a "\" in a name stays a "\".
// A package cut short (or whose zip directory is damaged) is read from the local headers of its
// entries, and says what it lost. Every failure throws DWFException (DWFIOException for the input
// stream's, and DWFInvalidPasswordException when an encrypted package is opened without its
// password).

#include "platform/dwf/DwfString.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class DWFInputStream;
class DWFPackageReader;
class DWFSection;

namespace lumdex::dwf {
struct PackageAccess;
} // namespace lumdex::dwf

// Section types and resource roles and kinds of the callers.
namespace lumdex::dwf {
inline constexpr const char16_t* kEPlotSection = u"com.autodesk.dwf.ePlot";
inline constexpr const char16_t* kEModelSection = u"com.autodesk.dwf.eModel";
inline constexpr const char16_t* kEPlotGlobalSection = u"com.autodesk.dwf.ePlotGlobal";
inline constexpr const char16_t* kRole2dStreamingGraphics = u"2d streaming graphics";
inline constexpr const char16_t* kRole2dVectorOverlay = u"2d vector overlay";
inline constexpr const char16_t* kRole2dVectorMarkup = u"2d vector markup";
inline constexpr const char16_t* kRole3dStreamingGraphics = u"3d streaming graphics";
inline constexpr const char16_t* kRoleDescriptor = u"descriptor";
inline constexpr const char16_t* kRoleThumbnail = u"thumbnail";
inline constexpr const char16_t* kMimeW2d = u"application/x-w2d";
inline constexpr const char16_t* kMimeW2dEncrypted = u"application/x-w2d-s";
inline constexpr const char16_t* kMimeW3d = u"application/x-w3d";
inline constexpr const char16_t* kMimeW3dEncrypted = u"application/x-w3d-s";
inline constexpr const char16_t* kMimePng = u"image/png";

// DWFx packages: the parts a page's relationships name become resources of its section, the W2D
// extension resource with this role, any other part with the second.
inline constexpr const char16_t* kRole2dGraphicsExtension = u"2d graphics extension";
inline constexpr const char16_t* kRoleRequiredResource = u"required resource";
inline constexpr const char16_t* kMimeFixedPage = u"application/vnd.ms-package.xps-fixedpage+xml";
// The path of the relationship type that ties a DWFx page to its W2D extension resource.
inline constexpr const char16_t* kGraphics2dExtensionRelationshipPath =
    u"/dwfx/2007/relationships/graphics2dextensionresource";
// Whether the relationship type (a URI) has exactly that path; its scheme and host are not
// compared.
bool relationshipTypeHasPath(std::u16string_view type, std::u16string_view path);
} // namespace lumdex::dwf

// A walk over items the container keeps; the pointers live as long as the container.
template <class Item>
class DWFIterator {
public:
  explicit DWFIterator(std::vector<Item*> items) : m_items(std::move(items)) {}
  bool valid() const { return m_index < m_items.size(); }
  void next() {
    if (valid())
      ++m_index;
  }
  void reset() { m_index = 0; }
  Item* get() const { return valid() ? m_items[m_index] : nullptr; }
  std::size_t count() const { return m_items.size(); }

private:
  std::vector<Item*> m_items;
  std::size_t m_index = 0;
};

class DWFProperty {
public:
  DWFProperty(DWFString name, DWFString value, DWFString category, DWFString type)
      : m_name(std::move(name)), m_value(std::move(value)), m_category(std::move(category)),
        m_type(std::move(type)) {}
  const DWFString& name() const { return m_name; }
  const DWFString& value() const { return m_value; }
  // Empty when the property names none.
  const DWFString& category() const { return m_category; }
  const DWFString& type() const { return m_type; }

private:
  DWFString m_name, m_value, m_category, m_type;
};

class DWFPropertyContainer {
public:
  // The first property of that name and category; an empty category finds only properties
  // without one.
  const DWFProperty* findProperty(const DWFString& name,
                                  const DWFString& category = DWFString()) const;
  const std::vector<DWFProperty>& properties() const { return m_properties; }

private:
  friend struct lumdex::dwf::PackageAccess;
  std::vector<DWFProperty> m_properties;
};

// A relationship of a resource to another object of the package.
class DWFRelationship {
public:
  DWFRelationship(DWFString type, DWFString objectId)
      : m_type(std::move(type)), m_objectId(std::move(objectId)) {}
  const DWFString& type() const { return m_type; }
  const DWFString& objectId() const { return m_objectId; }

private:
  DWFString m_type, m_objectId;
};

class DWFResource {
public:
  virtual ~DWFResource();
  const DWFString& role() const { return m_role; }
  const DWFString& mime() const { return m_mime; }
  const DWFString& href() const { return m_href; }
  const DWFString& title() const { return m_title; }
  const DWFString& objectId() const { return m_objectId; }
  const DWFString& parentObjectId() const { return m_parentObjectId; }
  // Bytes as the descriptor gives them (0 when it does not).
  std::uint64_t size() const { return m_size; }
  const std::vector<DWFRelationship>& relationships() const { return m_relationships; }
  // The resource's bytes, from the package entry its href names.
  std::unique_ptr<DWFInputStream> getInputStream() const;
  // The bytes the package stores for that entry (compressed), as far as it holds them.
  std::uint64_t storedSize() const;

private:
  friend struct lumdex::dwf::PackageAccess;
  DWFPackageReader* m_package = nullptr;
  DWFString m_role, m_mime, m_href, m_title, m_objectId, m_parentObjectId;
  std::uint64_t m_size = 0;
  std::vector<DWFRelationship> m_relationships;
};

// A resource that is drawn: its extents and its 4 x 4 transform, elements in the order written
// (row by row; the translation is in row 3).
class DWFGraphicResource : public DWFResource {
public:
  bool hasExtents() const { return m_hasExtents; }
  // Minimum x, minimum y, maximum x, maximum y.
  const std::array<double, 4>& extents() const { return m_extents; }
  const std::array<double, 16>& transform() const { return m_transform; }
  double transform(int row, int column) const { return m_transform[row * 4 + column]; }

private:
  friend struct lumdex::dwf::PackageAccess;
  bool m_hasExtents = false;
  std::array<double, 4> m_extents{};
  std::array<double, 16> m_transform{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
};

using DWFSectionIterator = DWFIterator<DWFSection>;
using DWFResourceIterator = DWFIterator<DWFResource>;

// Where a section's content came from.
class DWFSource {
public:
  const DWFString& provider() const { return m_provider; }
  const DWFString& href() const { return m_href; }
  const DWFString& objectId() const { return m_objectId; }

private:
  friend struct lumdex::dwf::PackageAccess;
  DWFString m_provider, m_href, m_objectId;
};

class DWFSection : public DWFPropertyContainer {
public:
  DWFSection();
  virtual ~DWFSection();
  DWFSection(const DWFSection&) = delete;
  DWFSection& operator=(const DWFSection&) = delete;

  const DWFString& type() const { return m_type; }
  const DWFString& name() const { return m_name; }
  const DWFString& title() const { return m_title; }
  const DWFString& objectId() const { return m_objectId; }
  const DWFString& version() const { return m_version; }
  const DWFSource& source() const { return m_source; }

  // Reads the resource of role "descriptor" (once): the section's properties, its resources with
  // their full descriptions, and what the section's kind adds. Resources got before stay valid.
  void readDescriptor();

  std::unique_ptr<DWFResourceIterator> getResources() const;
  std::unique_ptr<DWFResourceIterator> findResourcesByRole(const DWFString& role) const;
  // The resource of exactly that href, or null.
  DWFResource* findResourceByHREF(const DWFString& href) const;

private:
  friend struct lumdex::dwf::PackageAccess;
  DWFPackageReader* m_package = nullptr;
  DWFString m_type, m_name, m_title, m_objectId, m_version;
  DWFSource m_source;
  bool m_descriptorRead = false;
  std::vector<std::unique_ptr<DWFResource>> m_resources;
  // Resources replaced by a fuller description, kept for the pointers handed out.
  std::vector<std::unique_ptr<DWFResource>> m_replaced;
};

// The paper of a 2D sheet.
class DWFPaper {
public:
  enum Units { kUnknownUnits, kInches, kMillimeters };
  Units units() const { return m_units; }
  double width() const { return m_width; }
  double height() const { return m_height; }
  // 0x00RRGGBB.
  std::uint32_t color() const { return m_color; }
  bool hasClip() const { return m_hasClip; }
  // Minimum x, minimum y, maximum x, maximum y in the paper's units.
  const std::array<double, 4>& clip() const { return m_clip; }

private:
  friend struct lumdex::dwf::PackageAccess;
  Units m_units = kUnknownUnits;
  double m_width = 0;
  double m_height = 0;
  std::uint32_t m_color = 0xFFFFFF;
  bool m_hasClip = false;
  std::array<double, 4> m_clip{};
};

// A 2D sheet ("com.autodesk.dwf.ePlot"); its page values come with its descriptor.
class DWFEPlotSection : public DWFSection {
public:
  // Null until a descriptor with a paper was read.
  const DWFPaper* paper() const { return m_hasPaper ? &m_paper : nullptr; }
  double plotOrder() const { return m_plotOrder; }
  // The page colour, 0x00RRGGBB.
  std::uint32_t color() const { return m_color; }

private:
  friend struct lumdex::dwf::PackageAccess;
  bool m_hasPaper = false;
  DWFPaper m_paper;
  double m_plotOrder = 0;
  std::uint32_t m_color = 0xFFFFFF;
};

class DWFInterface {
public:
  DWFInterface(DWFString name, DWFString href, DWFString objectId)
      : m_name(std::move(name)), m_href(std::move(href)), m_objectId(std::move(objectId)) {}
  const DWFString& name() const { return m_name; }
  const DWFString& href() const { return m_href; }
  const DWFString& objectId() const { return m_objectId; }

private:
  DWFString m_name, m_href, m_objectId;
};

class DWFManifest : public DWFPropertyContainer {
public:
  DWFManifest();
  ~DWFManifest();
  DWFManifest(const DWFManifest&) = delete;
  DWFManifest& operator=(const DWFManifest&) = delete;

  const DWFString& version() const { return m_version; }
  const DWFString& objectId() const { return m_objectId; }
  const std::vector<DWFInterface>& interfaces() const { return m_interfaces; }
  // The sections in manifest order, all or those of one type.
  std::unique_ptr<DWFSectionIterator> getSections() const;
  std::unique_ptr<DWFSectionIterator> findSectionsByType(const DWFString& type) const;
  DWFSection* findSectionByName(const DWFString& name) const;

private:
  friend struct lumdex::dwf::PackageAccess;
  DWFString m_version, m_objectId;
  std::vector<DWFInterface> m_interfaces;
  std::vector<std::unique_ptr<DWFSection>> m_sections;
};

class DWFPackageReader {
public:
  // What the first 12 bytes of an input show.
  enum PackageType {
    kDwfPackage = 0,
    kDwfPackageEncrypted = 1,
    kW2dStream = 2,
    kDwfStream = 3,
    kZipFile = 4,
    kUnknown = 5,
    kDwfxPackage = 6,
    kDwfxPackageEncrypted = 7,
  };
  // "(DWF V" NN "." NN ")": a package from version 6.00 on, else a single-stream DWF; "(W2D V"
  // with the same digits: a W2D stream from 6.00 on, else unknown; "PK\3\4": a zip file (a DWFx
  // package is one); anything else, or fewer than 12 bytes, unknown. `version` gets the digits
  // as major * 100 + minor when they were read.
  static PackageType probe(const void* header, std::size_t size, int* version = nullptr);

  // Reads the header and the zip directory behind it and opens "manifest.xml" with the password,
  // which must be given and right when the entries are encrypted; or reads a DWFx package's zip
  // directory. The stream is read from its
  // current position and must outlive the reader.
  explicit DWFPackageReader(DWFInputStream& stream, const DWFString& password = DWFString());
  ~DWFPackageReader();
  DWFPackageReader(const DWFPackageReader&) = delete;
  DWFPackageReader& operator=(const DWFPackageReader&) = delete;

  // The header's version, major * 100 + minor (600 for "(DWF V06.00)"); 0 for DWFx.
  int version() const;
  // Whether the package is a DWFx (OPC) package.
  bool isDwfx() const;
  // Parsed on the first call.
  DWFManifest& getManifest();
  // The bytes of the entry named exactly `href`, inflated on the first call and kept (a failure
  // too). An entry larger than 256 MiB (an XML part: 64 MiB) is refused, and so is one that
  // would take what the package's entries inflate past its budget (256 bytes per byte of the
  // package, at least 64 MiB).
  std::unique_ptr<DWFInputStream> extract(const DWFString& href);
  // Lets go of the kept bytes of that entry (a later extract inflates it again); a failure
  // stays known.
  void release(const DWFString& href);
  // The bytes this reader has inflated so far.
  std::uint64_t bytesInflated() const;
  // The archive's entry names in directory order.
  std::vector<DWFString> entryNames() const;
  // The bytes the archive stores for the entry named exactly `href` (compressed), as far as the
  // stream holds them; 0 for a name it lacks.
  std::uint64_t storedSize(const DWFString& href) const;
  // What the package has lost, a sentence each: a zip directory that is missing (the package is
  // cut short) or damaged, whose entries are read from their local headers; entries the stream
  // cuts short, which give what it holds; pages of a DWFx package that it lacks, left out (once
  // the manifest is read). Empty for a whole package.
  std::vector<DWFString> damage() const;

private:
  friend struct lumdex::dwf::PackageAccess;
  struct Impl;
  std::unique_ptr<Impl> m_impl;
};

namespace lumdex::dwf {

// The PNG bytes of the first 2D sheet's resource of role "thumbnail" of the package at the
// UTF-16 path; false (and `bytes` empty) when there is none or the file is no readable package.
bool packageThumbnail(const std::u16string& path, std::vector<std::uint8_t>& bytes);

} // namespace lumdex::dwf
