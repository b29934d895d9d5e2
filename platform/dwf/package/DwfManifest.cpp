/*
 * Builds a DWF package's object model from its XML and answers lookups on it. parseManifest
 * creates the sections and the resources their tables of contents list; DWFSection::readDescriptor
 * later has parseDescriptor add properties, page, paper and fuller resource data from the
 * section's own descriptor. Both parsers keep the path of open elements, so that an element can be
 * judged by its parent, and read attributes through shared helpers that throw DWFException on
 * malformed numbers. Sections and resources point back to the package reader, through which their
 * bytes are fetched.
 */
#include "platform/dwf/DwfPackage.h"

#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/internal/PackageAccess.h"
#include "platform/dwf/internal/XmlReader.h"

#include <charconv>
#include <cmath>
#include <string>
#include <string_view>

namespace lumdex::dwf {

namespace {

DWFString textOf(const XmlAttributes& attributes, std::string_view name) {
  const char* value = attributes.find(name);
  return value ? DWFString::fromUtf8(value) : DWFString();
}

[[noreturn]] void badNumber(std::string_view name) {
  throw DWFException(u"The attribute " + DWFString::fromUtf8(name).str() +
                     u" holds no valid number");
}

// Numbers separated by blanks, read with "." whatever the locale; exactly `count` of them.
template <class Number, std::size_t Count>
bool numbersOf(const XmlAttributes& attributes, std::string_view name,
               std::array<Number, Count>& numbers) {
  // A missing attribute returns false and leaves `numbers` alone, while one that is present must
  // be right in full: blank text, too few or too many numbers throw. With Count 3, "255 128 0"
  // passes and "255 128" throws at the end, index being 2.
  const char* value = attributes.find(name);
  if (!value)
    return false;
  std::string_view text(value);
  std::size_t index = 0;
  for (;;) {
    const std::size_t start = text.find_first_not_of(" \t\r\n");
    if (start == std::string_view::npos)
      break;
    text.remove_prefix(start);
    // Text is left after the last number wanted; stopping here also keeps the write below inside
    // the array.
    if (index == Count)
      badNumber(name);
    Number number{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    // from_chars reports overflow as an error but accepts "inf" and "nan" for floating-point
    // types, hence the isfinite test.
    if (error != std::errc() || (std::is_floating_point_v<Number> && !std::isfinite(number)))
      badNumber(name);
    numbers[index++] = number;
    text.remove_prefix(std::size_t(end - text.data()));
    // A number must end at a blank or at the end of the text: "12mm" stops at "m", "1.5" read as
    // an int stops at ".", and both are refused.
    if (!text.empty() && text.find_first_of(" \t\r\n") != 0)
      badNumber(name);
  }
  if (index != Count)
    badNumber(name);
  return true;
}

// One number by the rules of numbersOf; `number` keeps its earlier value when the attribute is
// missing or bad.
template <class Number>
bool numberOf(const XmlAttributes& attributes, std::string_view name, Number& number) {
  std::array<Number, 1> numbers{};
  if (!numbersOf(attributes, name, numbers))
    return false;
  number = numbers[0];
  return true;
}

// "R G B" to 0x00RRGGBB.
bool colorOf(const XmlAttributes& attributes, std::string_view name, std::uint32_t& color) {
  // Read as int so that 256 or -1 reaches the range check below. "255 128 0" gives 0xFF8000;
  // `color` changes only once all three channels have passed.
  std::array<int, 3> channels{};
  if (!numbersOf(attributes, name, channels))
    return false;
  for (int channel : channels)
    if (channel < 0 || channel > 255)
      badNumber(name);
  color = std::uint32_t(channels[0]) << 16 | std::uint32_t(channels[1]) << 8 |
          std::uint32_t(channels[2]);
  return true;
}

// A walk over the items that the predicate keeps, in order.
template <class Item, class Keep>
std::unique_ptr<DWFIterator<Item>> selected(const std::vector<std::unique_ptr<Item>>& items,
                                            Keep keep) {
  // The walk holds plain pointers gathered now: items added later are not in it, and the items
  // must outlive it.
  std::vector<Item*> kept;
  for (const auto& item : items)
    if (keep(*item))
      kept.push_back(item.get());
  return std::make_unique<DWFIterator<Item>>(std::move(kept));
}

template <class Item, class Keep>
Item* firstOf(const std::vector<std::unique_ptr<Item>>& items, Keep keep) {
  for (const auto& item : items)
    if (keep(*item))
      return item.get();
  return nullptr;
}

// Matches by suffix, so "Resource", "GraphicResource" and any other name with that ending count;
// the length test keeps substr's start from wrapping below zero.
bool isResourceElement(std::string_view name) {
  return name.size() >= 8 && name.substr(name.size() - 8) == "Resource";
}

bool isGraphicResourceElement(std::string_view name) {
  return name == "GraphicResource" || name == "ImageResource";
}

} // namespace

} // namespace lumdex::dwf

using lumdex::dwf::firstOf;
using lumdex::dwf::PackageAccess;
using lumdex::dwf::selected;

// Name and category must both match exactly, so a property that has a category is not found with
// an empty one. The first of duplicates wins, and the result points into this container.
const DWFProperty* DWFPropertyContainer::findProperty(const DWFString& name,
                                                      const DWFString& category) const {
  for (const DWFProperty& property : m_properties)
    if (property.name() == name && property.category() == category)
      return &property;
  return nullptr;
}

DWFResource::~DWFResource() = default;

// Goes through the reader's cache: until the entry is released, repeated calls share one inflated
// copy.
std::unique_ptr<DWFInputStream> DWFResource::getInputStream() const {
  if (!m_package)
    throw DWFException(u"The resource belongs to no package");
  return m_package->extract(m_href);
}

std::uint64_t DWFResource::storedSize() const {
  return m_package ? m_package->storedSize(m_href) : 0;
}

DWFSection::DWFSection() = default;
DWFSection::~DWFSection() = default;

std::unique_ptr<DWFResourceIterator> DWFSection::getResources() const {
  return selected(m_resources, [](const DWFResource&) { return true; });
}

std::unique_ptr<DWFResourceIterator> DWFSection::findResourcesByRole(const DWFString& role) const {
  return selected(m_resources,
                  [&](const DWFResource& resource) { return resource.role() == role; });
}

DWFResource* DWFSection::findResourceByHREF(const DWFString& href) const {
  return firstOf(m_resources, [&](const DWFResource& resource) { return resource.href() == href; });
}

// Fills in the section from the first resource with the descriptor role, fetched by its href.
// Parsing can put a new object in a known resource's place, so walks made before the call may
// still show the old one.
void DWFSection::readDescriptor() {
  if (m_descriptorRead)
    return;
  const auto descriptors = findResourcesByRole(lumdex::dwf::kRoleDescriptor);
  if (!descriptors->valid())
    throw DWFException(u"The section " + m_name.str() + u" has no descriptor");
  if (!m_package)
    throw DWFException(u"The section belongs to no package");
  const std::vector<std::uint8_t> xml =
      PackageAccess::entryBytes(*m_package, descriptors->get()->href().str());
  PackageAccess::parseDescriptor(*this, xml);
  // Set last, so a call that threw does not count as read and the next one tries again.
  m_descriptorRead = true;
}

DWFManifest::DWFManifest() = default;
DWFManifest::~DWFManifest() = default;

std::unique_ptr<DWFSectionIterator> DWFManifest::getSections() const {
  return selected(m_sections, [](const DWFSection&) { return true; });
}

std::unique_ptr<DWFSectionIterator> DWFManifest::findSectionsByType(const DWFString& type) const {
  return selected(m_sections, [&](const DWFSection& section) { return section.type() == type; });
}

DWFSection* DWFManifest::findSectionByName(const DWFString& name) const {
  return firstOf(m_sections, [&](const DWFSection& section) { return section.name() == name; });
}

namespace lumdex::dwf {

// Copies the attributes that are present and leaves other fields as they were. The object's
// dynamic type decides whether extents and transform are looked at, so callers must create the
// right class first.
void PackageAccess::fillResource(DWFResource& resource, const XmlAttributes& attributes) {
  using Field = DWFString DWFResource::*;
  const std::pair<Field, const char*> texts[] = {
      {&DWFResource::m_role, "role"},         {&DWFResource::m_mime, "mime"},
      {&DWFResource::m_href, "href"},         {&DWFResource::m_title, "title"},
      {&DWFResource::m_objectId, "objectId"}, {&DWFResource::m_parentObjectId, "parentObjectId"}};
  for (const auto& [field, name] : texts)
    if (attributes.find(name))
      resource.*field = textOf(attributes, name);
  numberOf(attributes, "size", resource.m_size);
  if (auto* graphic = dynamic_cast<DWFGraphicResource*>(&resource)) {
    if (numbersOf(attributes, "extents", graphic->m_extents))
      graphic->m_hasExtents = true;
    numbersOf(attributes, "transform", graphic->m_transform);
  }
}

// Fills the manifest in a single pass. `package` is handed on to each section and resource as a
// plain pointer, so it must outlive their use of it; getManifest passes the reader that owns the
// manifest.
void PackageAccess::parseManifest(DWFManifest& manifest, const std::vector<std::uint8_t>& xml,
                                  DWFPackageReader* package) {
  class Handler : public XmlHandler {
  public:
    Handler(DWFManifest& manifest, DWFPackageReader* package)
        : m_manifest(manifest), m_package(package) {}

    void start(std::string_view name, const XmlAttributes& attributes) override {
      // The element itself joins the path only at the end of start(), so back() is its parent
      // here. The view points into m_path and must not be used after the emplace_back below.
      const std::string_view parent = m_path.empty() ? std::string_view() : m_path.back();
      if (m_path.empty()) {
        if (name != "Manifest")
          throw DWFException(u"manifest.xml holds no package manifest");
        m_manifest.m_version = textOf(attributes, "version");
        m_manifest.m_objectId = textOf(attributes, "objectId");
      } else if (name == "Interface" && parent == "Interfaces") {
        m_manifest.m_interfaces.emplace_back(textOf(attributes, "name"), textOf(attributes, "href"),
                                             textOf(attributes, "objectId"));
      } else if (name == "Property" && parent == "Properties") {
        DWFPropertyContainer& owner = m_section ? static_cast<DWFPropertyContainer&>(*m_section)
                                                : static_cast<DWFPropertyContainer&>(m_manifest);
        owner.m_properties.emplace_back(textOf(attributes, "name"), textOf(attributes, "value"),
                                        textOf(attributes, "category"), textOf(attributes, "type"));
      } else if (name == "Section" && parent == "Sections") {
        const DWFString type = textOf(attributes, "type");
        std::unique_ptr<DWFSection> section;
        // The class must be settled here, since parseDescriptor reads page and paper only for a
        // DWFEPlotSection.
        if (type == kEPlotSection)
          section = std::make_unique<DWFEPlotSection>();
        else
          section = std::make_unique<DWFSection>();
        section->m_package = m_package;
        section->m_type = type;
        section->m_name = textOf(attributes, "name");
        section->m_title = textOf(attributes, "title");
        section->m_objectId = textOf(attributes, "objectId");
        section->m_version = textOf(attributes, "version");
        // Taken before the move: the object stays where it is on the heap, so the pointer holds
        // until the closing tag, however m_sections grows.
        m_section = section.get();
        m_manifest.m_sections.push_back(std::move(section));
      } else if (m_section && name == "Source" && parent == "Section") {
        m_section->m_source.m_provider = textOf(attributes, "provider");
        m_section->m_source.m_href = textOf(attributes, "href");
        m_section->m_source.m_objectId = textOf(attributes, "objectId");
      } else if (m_section && parent == "Toc" && isResourceElement(name)) {
        std::unique_ptr<DWFResource> resource;
        if (isGraphicResourceElement(name))
          resource = std::make_unique<DWFGraphicResource>();
        else
          resource = std::make_unique<DWFResource>();
        resource->m_package = m_package;
        fillResource(*resource, attributes);
        m_resource = resource.get();
        m_section->m_resources.push_back(std::move(resource));
      } else if (m_resource && name == "Relationship") {
        m_resource->m_relationships.emplace_back(textOf(attributes, "type"),
                                                 textOf(attributes, "objectId"));
      }
      m_path.emplace_back(name);
    }

    void end(std::string_view name) override {
      m_path.pop_back();
      if (name == "Section")
        m_section = nullptr;
      else if (isResourceElement(name))
        m_resource = nullptr;
    }

  private:
    DWFManifest& m_manifest;
    DWFPackageReader* m_package;
    std::vector<std::string> m_path;
    DWFSection* m_section = nullptr;
    DWFResource* m_resource = nullptr;
  };

  Handler handler(manifest, package);
  parseXml(xml, handler, u"The package manifest");
}

// Adds to what parseManifest made. Any section gets properties and resources, but page and paper
// are read only for a DWFEPlotSection, for which m_page is non-null. Unlike the manifest's, the
// root's name is not enforced.
void PackageAccess::parseDescriptor(DWFSection& section, const std::vector<std::uint8_t>& xml) {
  class Handler : public XmlHandler {
  public:
    explicit Handler(DWFSection& section)
        : m_section(section), m_page(dynamic_cast<DWFEPlotSection*>(&section)) {}

    void start(std::string_view name, const XmlAttributes& attributes) override {
      const std::string_view parent = m_path.empty() ? std::string_view() : m_path.back();
      if (m_path.empty()) {
        if (m_page && name == "Page") {
          numberOf(attributes, "plotOrder", m_page->m_plotOrder);
          colorOf(attributes, "color", m_page->m_color);
        }
      } else if (m_page && name == "Paper" && m_path.size() == 1) {
        DWFPaper& paper = m_page->m_paper;
        const char* units = attributes.find("units");
        const std::string_view unitsName = units ? units : "";
        paper.m_units = unitsName == "in"   ? DWFPaper::kInches
                        : unitsName == "mm" ? DWFPaper::kMillimeters
                                            : DWFPaper::kUnknownUnits;
        numberOf(attributes, "width", paper.m_width);
        numberOf(attributes, "height", paper.m_height);
        colorOf(attributes, "color", paper.m_color);
        paper.m_hasClip = numbersOf(attributes, "clip", paper.m_clip);
        m_page->m_hasPaper = true;
      } else if (name == "Property" && parent == "Properties") {
        m_section.m_properties.emplace_back(textOf(attributes, "name"), textOf(attributes, "value"),
                                            textOf(attributes, "category"),
                                            textOf(attributes, "type"));
      } else if (parent == "Resources" && isResourceElement(name)) {
        if (isGraphicResourceElement(name))
          m_resource = std::make_unique<DWFGraphicResource>();
        else
          m_resource = std::make_unique<DWFResource>();
        m_resource->m_package = m_section.m_package;
        fillResource(*m_resource, attributes);
        // The depth before this element is pushed, matched in end() after the pop. In
        // Page/Resources/ImageResource it is 2: a closing Relationship child leaves the path at 3,
        // the resource's own end leaves 2 and triggers the merge.
        m_resourceDepth = m_path.size();
      } else if (m_resource && name == "Relationship") {
        m_resource->m_relationships.emplace_back(textOf(attributes, "type"),
                                                 textOf(attributes, "objectId"));
      }
      m_path.emplace_back(name);
    }

    void end(std::string_view) override {
      m_path.pop_back();
      // The resource is held back until its element closes, so that its relationships are in it
      // when it is merged. Moving it out empties m_resource for the next one.
      if (m_resource && m_path.size() == m_resourceDepth)
        merge(std::move(m_resource));
    }

  private:
    // The table of contents named the resource already: the description completes it, in place
    // when it is of the same kind, else in a new object at the same position.
    void merge(std::unique_ptr<DWFResource> described) {
      // Resources are matched by href, and only the first match is completed; one that the table
      // of contents lacks is appended.
      auto& resources = m_section.m_resources;
      for (auto& known : resources) {
        if (known->m_href != described->m_href)
          continue;
        const bool graphic = dynamic_cast<DWFGraphicResource*>(described.get()) != nullptr;
        if (graphic == (dynamic_cast<DWFGraphicResource*>(known.get()) != nullptr)) {
          completeFrom(*known, *described);
          if (graphic)
            completeGraphicFrom(static_cast<DWFGraphicResource&>(*known),
                                static_cast<DWFGraphicResource&>(*described));
        } else {
          // The known fields are completed first, then the whole base part is copied into the new
          // object, which keeps its own graphic fields if it has any. The old object moves to
          // m_replaced instead of being destroyed, so pointers handed out earlier stay valid.
          completeFrom(*known, *described);
          described->DWFResource::operator=(*known);
          m_section.m_replaced.push_back(std::move(known));
          known = std::move(described);
        }
        return;
      }
      resources.push_back(std::move(described));
    }

    // Fields of `from` that are given replace those of `into`.
    static void completeFrom(DWFResource& into, const DWFResource& from) {
      using Field = DWFString DWFResource::*;
      // Here empty means not given, so a description cannot blank a field. m_href is left out
      // because merge found it equal.
      const Field texts[] = {&DWFResource::m_role, &DWFResource::m_mime, &DWFResource::m_title,
                             &DWFResource::m_objectId, &DWFResource::m_parentObjectId};
      for (Field field : texts)
        if (!(from.*field).empty())
          into.*field = from.*field;
      if (from.m_size != 0)
        into.m_size = from.m_size;
      // A list that is given replaces the known relationships; the two are not joined.
      if (!from.m_relationships.empty())
        into.m_relationships = from.m_relationships;
    }

    static void completeGraphicFrom(DWFGraphicResource& into, const DWFGraphicResource& from) {
      into.m_hasExtents = from.m_hasExtents;
      into.m_extents = from.m_extents;
      into.m_transform = from.m_transform;
    }

    DWFSection& m_section;
    DWFEPlotSection* m_page;
    std::vector<std::string> m_path;
    std::unique_ptr<DWFResource> m_resource;
    std::size_t m_resourceDepth = 0;
  };

  Handler handler(section);
  parseXml(xml, handler, u"The section descriptor");
}

} // namespace lumdex::dwf
