/*
 * Turns a DWFx package, an OPC container of XPS parts, into the sections of a DWF manifest. The
 * walk goes from the content types to the fixed document sequence, then to the documents and their
 * pages; at each step a small XML handler collects names and resolves them against the part that
 * wrote them. A page that is present becomes one section, with the page as its first resource and
 * the parts its relationships name after it. A DWF manifest found in the package lends titles and
 * properties. Part names start with a slash and entry names do not, so entryOf stands between the
 * two.
 */
#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfPackage.h"
#include "platform/dwf/internal/PackageAccess.h"
#include "platform/dwf/internal/XmlReader.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace lumdex::dwf {

namespace {

// An entry name, already without the leading slash, so it goes to entryBytes directly and not
// through entryOf.
constexpr const char* kContentTypesEntry = "[Content_Types].xml";
// The bytes of a page read for its root element.
constexpr std::size_t kPageHeadBytes = 16384;
constexpr std::string_view kFixedDocumentSequenceType =
    "application/vnd.ms-package.xps-fixeddocumentsequence+xml";

// Lowers ASCII letters only; the bytes of longer UTF-8 sequences pass through unchanged.
std::string lowered(std::string_view text) {
  std::string result(text);
  for (char& c : result)
    if (c >= 'A' && c <= 'Z')
      c = char(c - 'A' + 'a');
  return result;
}

DWFString utf16(std::string_view utf8) {
  return DWFString::fromUtf8(utf8);
}

// The path of a URI: what follows "scheme://host", or the whole text when it has no scheme.
std::u16string_view uriPath(std::u16string_view uri) {
  const std::size_t scheme = uri.find(u"://");
  if (scheme == std::u16string_view::npos)
    return uri;
  const std::size_t path = uri.find(u'/', scheme + 3);
  return path == std::u16string_view::npos ? std::u16string_view() : uri.substr(path);
}

// A part name ("/a/b.xml") for a target written in the part `base`; empty when the target lies
// outside the package (a URI with a scheme, or ".." above the root).
std::string resolvePart(const std::string& base, std::string_view target) {
  // A query or fragment is cut off first, so a target that is only "#name" becomes empty and
  // resolves to nothing.
  target = target.substr(0, target.find_first_of("#?"));
  if (target.empty() || target.find("://") != std::string_view::npos)
    return {};
  // A relative target starts in the folder of `base`. With base "/Documents/1/FixedDocument.fdoc",
  // "../Pages/1.fpage" becomes "/Documents/1/../Pages/1.fpage" here and "/Documents/Pages/1.fpage"
  // after the loop.
  const std::string path = target.front() == '/'
                               ? std::string(target)
                               : base.substr(0, base.rfind('/') + 1) + std::string(target);
  // The segments are views into `path`, which must stay unchanged until the part name has been put
  // together.
  std::vector<std::string_view> segments;
  std::string_view rest(path);
  while (!rest.empty()) {
    const std::size_t slash = rest.find('/');
    const std::string_view segment = rest.substr(0, slash);
    rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
    if (segment.empty() || segment == ".")
      continue;
    if (segment == "..") {
      if (segments.empty())
        return {};
      segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::string part;
  for (std::string_view segment : segments)
    part.append("/").append(segment);
  return part;
}

// Expects a name as resolvePart builds it, with a leading slash; an empty name stays empty, and
// "/" becomes empty too.
std::string entryOf(const std::string& part) {
  return part.empty() ? part : part.substr(1);
}

// Holds the content types by extension and by part name. Both kinds of key are stored in lower
// case and looked up the same way, so letter case does not matter. Of two entries with the same
// key the first one stays, because emplace does not overwrite.
class ContentTypes : public XmlHandler {
public:
  void start(std::string_view name, const XmlAttributes& attributes) override {
    const char* type = attributes.find("ContentType");
    if (!type)
      return;
    if (name == "Default") {
      if (const char* extension = attributes.find("Extension"))
        m_defaults.emplace(lowered(extension), type);
    } else if (name == "Override") {
      if (const char* part = attributes.find("PartName"))
        m_overrides.emplace(lowered(part), type);
    }
  }
  void end(std::string_view) override {}

  // The override for the exact part goes before the default of its extension; an empty string
  // means that the package declares neither.
  std::string of(const std::string& part) const {
    if (auto found = m_overrides.find(lowered(part)); found != m_overrides.end())
      return found->second;
    const std::size_t slash = part.rfind('/');
    const std::size_t dot = part.rfind('.');
    // A dot counts only behind the last slash: "/a.b/c" has no extension, although its folder name
    // holds a dot.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash))
      if (auto found = m_defaults.find(lowered(part.substr(dot + 1))); found != m_defaults.end())
        return found->second;
    return {};
  }
  // The name comes back in lower case, as the key was stored. If several parts have the type, the
  // first in name order is given, not the first in the markup.
  std::string firstOverrideOf(std::string_view type) const {
    for (const auto& [part, partType] : m_overrides)
      if (partType == type)
        return part;
    return {};
  }

private:
  std::map<std::string, std::string> m_defaults;
  std::map<std::string, std::string> m_overrides;
};

struct Relationship {
  std::string type;
  std::string target;
};

// Collects the relationships that lead to a part inside the package, with targets already resolved
// to part names. External ones, incomplete ones and those that resolve to nothing are dropped.
// `base` is the part that owns the relationships, or "/" for the package itself.
class Relationships : public XmlHandler {
public:
  explicit Relationships(std::string base) : m_base(std::move(base)) {}
  void start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != "Relationship")
      return;
    const char* mode = attributes.find("TargetMode");
    const char* type = attributes.find("Type");
    const char* target = attributes.find("Target");
    if ((mode && std::string_view(mode) == "External") || !type || !target)
      return;
    std::string part = resolvePart(m_base, target);
    if (!part.empty())
      list.push_back({type, std::move(part)});
  }
  void end(std::string_view) override {}

  std::vector<Relationship> list;

private:
  std::string m_base;
};

// The parts that the elements `element` of a part name in their attribute `attribute`.
class References : public XmlHandler {
public:
  References(std::string base, std::string_view element, std::string_view attribute)
      : m_base(std::move(base)), m_element(element), m_attribute(attribute) {}
  void start(std::string_view name, const XmlAttributes& attributes) override {
    if (name != m_element)
      return;
    if (const char* source = attributes.find(m_attribute)) {
      std::string part = resolvePart(m_base, source);
      if (!part.empty())
        parts.push_back(std::move(part));
    }
  }
  void end(std::string_view) override {}

  std::vector<std::string> parts;

private:
  std::string m_base;
  // These are views, so the element and attribute names passed in must outlive the handler; string
  // literals do.
  std::string_view m_element;
  std::string_view m_attribute;
};

// The size of a FixedPage from its root element; the rest of the page is not parsed.
class PageSize : public XmlHandler {
public:
  struct Done {};
  // Throws Done at the first element, whatever its name, to stop the parser there. The caller has
  // to catch it as the normal end of the parse, then look at `known`.
  void start(std::string_view name, const XmlAttributes& attributes) override {
    if (name == "FixedPage")
      known = number(attributes.find("Width"), width) && number(attributes.find("Height"), height);
    throw Done{};
  }
  void end(std::string_view) override {}

  bool known = false;
  double width = 0;
  double height = 0;

private:
  // The whole text must be one finite number above zero, so "816" is taken and "816px" is not.
  static bool number(const char* text, double& value) {
    if (!text)
      return false;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    return error == std::errc() && end == view.data() + view.size() && std::isfinite(value) &&
           value > 0;
  }
};

} // namespace

// Compares the path alone, so two relationship types that differ in scheme or host still match.
bool relationshipTypeHasPath(std::u16string_view type, std::u16string_view path) {
  return uriPath(type) == path;
}

void PackageAccess::readDwfxPages(DWFManifest& manifest, DWFPackageReader& package) {
  const auto partXml = [&](const std::string& part, XmlHandler& handler, const char16_t* what) {
    parseXml(entryBytes(package, utf16(entryOf(part)).str()), handler, what);
  };
  // The relationships of a part lie in a "_rels" folder beside it: "/a/1.fpage" has
  // "/a/_rels/1.fpage.rels", and "/" gives "/_rels/.rels". A part without such an entry has an
  // empty list, which is no error.
  const auto relationshipsOf = [&](const std::string& part) {
    const std::size_t slash = part.rfind('/');
    const std::string relsPart =
        part.substr(0, slash + 1) + "_rels/" + part.substr(slash + 1) + ".rels";
    Relationships relationships(part);
    if (hasEntry(package, entryOf(relsPart)))
      partXml(relsPart, relationships, u"A relationships part");
    return relationships.list;
  };

  ContentTypes types;
  parseXml(entryBytes(package, utf16(kContentTypesEntry).str()), types, u"[Content_Types].xml");

  // The fixed document sequence: the package's relationship to it, else the part of its type.
  std::string sequence;
  for (const Relationship& relationship : relationshipsOf("/")) {
    const std::u16string type = utf16(relationship.type).str();
    // Only the end of the path is compared, since the beginning may vary from one schema to
    // another.
    if (uriPath(type).ends_with(u"/fixedrepresentation")) {
      sequence = relationship.target;
      break;
    }
  }
  if (sequence.empty())
    sequence = types.firstOverrideOf(kFixedDocumentSequenceType);
  if (sequence.empty() || !hasEntry(package, entryOf(sequence)))
    throw DWFException(u"The DWFx package has no fixed document sequence");

  References documents(sequence, "DocumentReference", "Source");
  partXml(sequence, documents, u"The fixed document sequence");
  // A document or page the package lacks (a package cut short) is left out, and said.
  std::vector<std::string> pages;
  // Keeps the latest missing document or page, which becomes the error text if no section can be
  // made at all.
  std::u16string lacking;
  for (const std::string& document : documents.parts) {
    if (!hasEntry(package, entryOf(document))) {
      lacking = u"The DWFx package lacks the document " + utf16(document).str();
      noteDamage(package, lacking + u": its pages are left out");
      continue;
    }
    References pageParts(document, "PageContent", "Source");
    partXml(document, pageParts, u"A fixed document");
    pages.insert(pages.end(), pageParts.parts.begin(), pageParts.parts.end());
  }

  // The DWF manifest the package carries (a part named "manifest.xml", or of a manifest content
  // type): its sections give the pages their titles and properties. One that cannot be read
  // gives nothing.
  DWFManifest described;
  // The sections are borrowed from `described`, which must stay alive and keep its sections while
  // this map is in use.
  std::map<std::string, const DWFSection*> describedPages;
  for (const DWFString& name : package.entryNames()) {
    const std::string entry = name.toUtf8();
    const std::string part = "/" + entry;
    const std::size_t slash = entry.rfind('/');
    const std::string file = lowered(slash == std::string::npos ? entry : entry.substr(slash + 1));
    if (file != "manifest.xml" && lowered(types.of(part)).find("manifest") == std::string::npos)
      continue;
    try {
      parseManifest(described, entryBytes(package, name.str()), &package);
    } catch (const DWFException&) {
      // A failed parse may have left some sections behind. They are removed before the next
      // candidate is tried; the map holds none of them yet, as it is filled only after a parse
      // that succeeds.
      described.m_sections.clear();
      continue;
    }
    for (const auto& section : described.m_sections)
      for (const auto& resource : section->m_resources) {
        // A reference relative to the manifest's folder, or to the package's root.
        const std::string href = resource->m_href.toUtf8();
        describedPages.emplace(resolvePart(part, href), section.get());
        describedPages.emplace(resolvePart("/", href), section.get());
      }
    // The first manifest that can be read is used, and later candidates are not looked at.
    break;
  }

  for (const std::string& page : pages) {
    if (!hasEntry(package, entryOf(page))) {
      lacking = u"The DWFx package lacks the page " + utf16(page).str();
      noteDamage(package, lacking + u": it is left out");
      continue;
    }
    auto section = std::make_unique<DWFEPlotSection>();
    section->m_package = &package;
    section->m_type = kEPlotSection;
    section->m_name = utf16(page);
    section->m_objectId = utf16(page);
    section->m_descriptorRead = true;
    if (const auto found = describedPages.find(page); found != describedPages.end()) {
      section->m_title = found->second->m_title;
      section->m_properties = found->second->m_properties;
    }

    // The size comes from the page's root element, in its head: the page is not inflated
    // whole for it.
    PageSize size;
    try {
      parseXml(entryHead(package, utf16(entryOf(page)).str(), kPageHeadBytes), size,
               u"A fixed page", false);
    } catch (const PageSize::Done&) {
    } catch (const DWFException&) {
      // A page whose head cannot be read keeps the paper defaults; reading it fails later.
    }
    if (size.known) {
      section->m_hasPaper = true;
      section->m_paper.m_units = DWFPaper::kInches;
      // Page units are 1/96 inch, so a page of 816 by 1056 becomes 8.5 by 11 inches.
      section->m_paper.m_width = size.width / 96;
      section->m_paper.m_height = size.height / 96;
    }

    auto resource = std::make_unique<DWFGraphicResource>();
    resource->m_package = &package;
    resource->m_role = kRole2dStreamingGraphics;
    resource->m_mime = utf16(types.of(page));
    resource->m_href = utf16(entryOf(page));
    resource->m_objectId = utf16(page);
    // The targets wait here so that the page's own resource can be finished and go into the
    // section ahead of them.
    std::vector<std::unique_ptr<DWFResource>> targets;
    // Starts with the page itself, so a relationship back to it adds no second resource, and a
    // target named twice is added once.
    std::set<std::string> named{page};
    for (const Relationship& relationship : relationshipsOf(page)) {
      const DWFString type = utf16(relationship.type);
      // Recorded before the checks below: the page keeps its repeated relationships and those to
      // absent parts, though neither makes a resource.
      resource->m_relationships.emplace_back(type, utf16(relationship.target));
      if (!named.insert(relationship.target).second ||
          !hasEntry(package, entryOf(relationship.target)))
        continue;
      auto target = std::make_unique<DWFResource>();
      target->m_package = &package;
      target->m_role = relationshipTypeHasPath(type, kGraphics2dExtensionRelationshipPath)
                           ? kRole2dGraphicsExtension
                           : kRoleRequiredResource;
      target->m_mime = utf16(types.of(relationship.target));
      target->m_href = utf16(entryOf(relationship.target));
      target->m_objectId = utf16(relationship.target);
      targets.push_back(std::move(target));
    }
    section->m_resources.push_back(std::move(resource));
    for (auto& target : targets)
      section->m_resources.push_back(std::move(target));
    manifest.m_sections.push_back(std::move(section));
  }
  // Throws only when something was missing. A sequence that names no documents leaves the manifest
  // without sections and raises no error here.
  if (manifest.m_sections.empty() && !lacking.empty())
    throw DWFException(lacking);
}

} // namespace lumdex::dwf
