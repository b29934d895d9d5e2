/*
 * Imports a DWF input into a database: a bare W2D stream fills the layout of the active space,
 * while a package gives each ePlot sheet a layout and passes eModel sections on when W3D import is
 * wanted. import() picks the stream and turns exceptions into results, importStream() branches on
 * the probed kind, and importPackage() walks the sections. Extents passes must come before drawing
 * passes, because computeFitScale() runs at the start of drawing. Handles taken from the database
 * measure the objects made, against one budget for the package and one limit for each sheet.
 * resetW2dState() separates one sheet from the next.
 */
#include "modules/dwfimport/import/DwfImporter.h"

#include "modules/dwfimport/import/DwfFileProbe.h"
#include "modules/dwfimport/module/DwfProperties.h"
#include "modules/dwfimport/module/DwfStreamAdaptors.h"
#include "modules/dwfimport/w2d/W2dTables.h"

#include "database/core/dictionary/OdDbDictionary.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "database/entities/objects/OdDbLayout.h"
#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/W2dFile.h"
#include "platform/dwf/XamlFile.h"
#include "runtime/objects/RxObjectImpl.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdRxSystemServices.h"

#include <algorithm>
#include <limits>

namespace TD_DWF_IMPORT {

namespace {

using namespace lumdex::dwf;

// A letter sheet in millimetres, as doubles of exactly these decimal values.
constexpr double kDefaultPaperWidth = 215.89999389648;
constexpr double kDefaultPaperHeight = 279.39999389648;

bool containsName(const OdArray<OdString>& names, const OdString& name) {
  for (const OdString& used : names) {
    if (used == name)
      return true;
  }
  return false;
}

// The initial values stand for a sheet that describes no paper, or whose description cannot be
// read: white, in millimetres.
struct SheetPaper {
  double width = kDefaultPaperWidth;
  double height = kDefaultPaperHeight;
  std::uint32_t color = 0xFFFFFF;
  bool millimeters = true;
};

// Widens the value to unsigned long long because %llu expects exactly that type, whatever
// std::uint64_t is on the platform.
OdString decimal(std::uint64_t value) {
  OdString text;
  text.format(u"%llu", static_cast<unsigned long long>(value));
  return text;
}

SheetPaper paperOf(const DWFEPlotSection& section) {
  SheetPaper paper;
  if (const DWFPaper* described = section.paper()) {
    paper.width = described->width();
    paper.height = described->height();
    paper.color = described->color();
    // Units other than millimetres come out as false here, and the drawing passes then set the
    // paper up in inches.
    paper.millimeters = described->units() == DWFPaper::kMillimeters;
  }
  return paper;
}

} // namespace

OdString toOdString(const DWFString& text) {
  return OdString(text.c_str(), static_cast<int>(text.chars()));
}

// Names a sheet in warnings: by its title, or by the section's name when the title is empty.
OdString sectionLabel(const DWFSection& section) {
  const OdString title = toOdString(section.title());
  return title.isEmpty() ? toOdString(section.name()) : title;
}

// Tries the "Layout Name" property's value, then the title if that value is empty, and the
// section's name if the result is already taken. With "A" in use, a section named "B" whose
// property says "A" gets "B". An empty result means that no usable name was found, and
// beginSheetLayout() then makes one up; a section without the property ends there at once, without
// a look at its title.
OdString resolveSheetLayoutName(const OdArray<OdString>& usedNames, const DWFSection& section) {
  const DWFProperty* property = section.findProperty(u"Layout Name");
  if (!property)
    property = section.findProperty(u"Layout Name", u"AutoCAD Drawing");
  if (!property)
    return OdString();
  OdString name = toOdString(property->value());
  if (name.isEmpty())
    name = toOdString(section.title());
  if (containsName(usedNames, name)) {
    name = toOdString(section.name());
    if (containsName(usedNames, name))
      name = OdString();
  }
  return name;
}

// Ends with resetW2dState(), so that the first sheet starts from the same state as those after it.
DwfImporter::DwfImporter() : m_mapper(*this), m_tables(*this), m_fonts(*this), m_builder(*this) {
  m_properties = OdRxObjectImpl<DwfProperties>::createObject();
  resetW2dState();
}

DwfImporter::~DwfImporter() {
  clearW3dSegments();
}

DwfProperties& DwfImporter::dwfProperties() const {
  // The cast holds because the constructor puts a DwfProperties object into m_properties.
  return static_cast<DwfProperties&>(*m_properties);
}

OdRxDictionaryPtr DwfImporter::properties() {
  return m_properties;
}

// Puts back what belongs to one sheet: view flag, pass flags, coordinate mapping, fonts, tables
// and images. The database, m_dwfx, the used layout names and the W3D segments outlast a sheet and
// are left alone.
void DwfImporter::resetW2dState() {
  m_sheetViewSet = false;
  m_metadataOff = true;
  m_extentsPass = true;
  m_mapper.reset();
  m_fonts.resetSheet();
  m_tables.resetSheet();
  m_images.clear();
}

// Checks the target first, then finds a stream, and leaves the reading to importStream(). The
// counters and flags of an earlier call are cleared before anything is read, so an importer can be
// used again.
OdDwfImport::ImportResult DwfImporter::import() {
  DwfProperties& properties = dwfProperties();
  OdDbDatabasePtr target = properties.database();
  if (target.isNull())
    return no_database;
  // Segment states name blocks of the database they were read into (the one held until now):
  // another database starts without them. A segment left open by an earlier import stays shut.
  if (target.get() != m_database.get())
    clearW3dSegments();
  m_currentSegment.reset();
  // Held beyond this call, so that the next import can tell whether its target is a different
  // database.
  m_database = target;
  m_database->finishLoading();
  m_metadataOff = true;
  m_dwfx = false;
  m_inflatedBytes = 0;

  // A stream set in the properties wins; the path is opened only when there is none.
  OdStreamBufPtr stream = properties.stream();
  if (stream.isNull()) {
    // A path that names no file that can be read gives no stream.
    try {
      stream = odrxSystemServices()->createFile(properties.dwfPath(), OdFile::kRead,
                                                OdFile::kDenyNo, OdFile::kOpenExisting);
    } catch (const OdError&) {
      return bad_input;
    }
    if (stream.isNull())
      return bad_input;
  }

  // Failures are answers, never exceptions: a damaged package fails, an entry that refuses the
  // password is a wrong password, and an engine error that content provoked ends the import with
  // a warning.
  try {
    // The handlers below are tried in order, so a wrong password gets its own result before the
    // general package failure is considered.
    return importStream(*stream);
  } catch (const DWFInvalidPasswordException&) {
    resetW2dState();
    return bad_password;
  } catch (const DWFException& error) {
    resetW2dState();
    if (OdDbHostAppServices* host = m_database->appServices())
      host->warning(u"The DWF package cannot be imported: " + OdString(error.message()));
    return fail;
  } catch (const OdError& error) {
    resetW2dState();
    // resetW2dState() does not cover the W3D segment, so a segment left open by the error is
    // dropped separately.
    m_currentSegment.reset();
    if (OdDbHostAppServices* host = m_database->appServices())
      host->warning(u"The DWF import stopped: " + error.description());
    return fail;
  }
}

// Counts the handles given out since importStream() noted the seed: from 0x100 to 0x130 makes 48.
// Without a database, or with a seed that has not grown, the answer is 0, so the unsigned
// subtraction cannot wrap.
std::uint64_t DwfImporter::objectsCreated() const {
  if (m_database.isNull())
    return 0;
  const std::uint64_t next = m_database->handseed();
  return next > m_firstHandle ? next - m_firstHandle : 0;
}

// Gives up by exception, so that code deep inside the creation of objects can stop without passing
// a result up through each caller.
void DwfImporter::checkObjectBudget() const {
  if (objectBudgetSpent())
    throw DwfObjectBudgetSpent{};
}

// Says why a drawing pass ended early. A stream that reached its end mark within the budget is
// passed over in silence, and so is any end when there is no host to tell. An empty part means
// that the stream has no name of its own to quote.
void DwfImporter::warnStreamEnd(const W2dStreamEnd& end, const OdString& sheet,
                                const OdString& part) const {
  if (end.result == WT_Result::End_Of_DWF && !end.budgetSpent)
    return;
  OdDbHostAppServices* host = m_database.isNull() ? nullptr : m_database->appServices();
  if (!host)
    return;
  const OdString stream = part.isEmpty() ? OdString(u"its stream") : u"\"" + part + u"\"";
  if (end.budgetSpent) {
    const OdString made = u"The sheet \"" + sheet + u"\" stops after " + decimal(end.objects) +
                          u" objects of " + stream + u": ";
    // Both limits set the same budgetSpent flag, so the package's budget is compared again here to
    // name the right one; otherwise the sheet's own limit was the cause.
    if (objectsCreated() > m_objectBudget)
      host->warning(made + u"the import has made " + decimal(objectsCreated()) +
                    u" objects, more than a package of its size may");
    else
      host->warning(made + u"it has made more objects than its streams of " +
                    decimal(m_sheetBytes) + u" bytes may");
    return;
  }
  // This wording stays for results that the switch does not list.
  const char16_t* reason = u"cannot be read further";
  switch (end.result) {
  case WT_Result::End_Of_Input:
    reason = u"ends before its end mark";
    break;
  case WT_Result::Corrupt_Input:
    reason = u"is damaged there";
    break;
  case WT_Result::Unsupported_Input:
    reason = u"holds an object that cannot be read there";
    break;
  default:
    break;
  }
  host->warning(u"The sheet \"" + sheet + u"\" is cut short after " + decimal(end.objects) +
                u" objects: " + stream + u" " + reason);
}

// Sets the object budget, probes the input and sends it down one of two ways: a package goes to
// importPackage(), a bare stream is read twice right here. It relies on import() having set
// m_database and on its handlers for whatever is thrown.
OdDwfImport::ImportResult DwfImporter::importStream(OdStreamBuf& stream) {
  DwfProperties& properties = dwfProperties();
  // The objects this import may create follow the size of what it reads.
  const OdUInt64 length = stream.length();
  const OdUInt64 at = stream.tell();
  // Counts only what lies ahead of the position: 1000 bytes with the position at 200 give 800. A
  // position past the end gives 0 instead of a wrapped value.
  const std::uint64_t size = length > at ? length - at : 0;
  m_firstHandle = m_database->handseed();
  constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
  // Dividing the room above the floor tests for overflow without causing it. A size too large for
  // the formula gets the greatest value, which amounts to no limit.
  m_objectBudget = size > (kMost - m_objectBudgetFloor) / kObjectsPerPackageByte
                       ? kMost
                       : m_objectBudgetFloor + size * kObjectsPerPackageByte;
  const int type = probeDwfFileType(stream);
  switch (type) {
  case DWFPackageReader::kDwfPackage:
  case DWFPackageReader::kDwfPackageEncrypted: {
    DWFInputStreamWrapper wrapper(&stream);
    return ImportResult(importPackage(wrapper, properties.password()));
  }
  case DWFPackageReader::kW2dStream:
  case DWFPackageReader::kDwfStream: {
    // TILEMODE tells which space is active: model space when it is on, paper space when it is off.
    const OdDbObjectId blockId =
        m_database->getTILEMODE() ? m_database->getModelSpaceId() : m_database->getPaperSpaceId();
    m_tables.setCurrentBlock(blockId);
    // Needs the current block set just before, since the layout is taken from it.
    m_tables.setCurrentLayout(m_tables.currentBlock()->getLayoutId());
    const OdUInt64 start = stream.tell();
    DWFInputStreamWrapper wrapper(&stream);
    // The extents pass consumes the stream, so the start is noted beforehand and sought again for
    // the drawing pass.
    readW2dStream(wrapper, true, properties.paperWidth(), properties.paperHeight(), true);
    stream.seek(static_cast<OdInt64>(start), OdSeek::kFromStart);
    DwfProgressHolder progress(m_database.get());
    // Attached after the extents pass, so only the drawing pass reports progress.
    wrapper.setProgressHolder(&progress);
    const W2dStreamEnd end =
        readW2dStream(wrapper, false, properties.paperWidth(), properties.paperHeight(), true);
    // The stream is the sheet of the layout it fills.
    OdString sheet = m_tables.openCurrentLayout(OdDb::kForRead)->getLayoutName();
    OdString part = properties.stream() ? OdString() : properties.dwfPath();
    // Keeps what follows the last slash of either kind: "a/b.dwf" becomes "b.dwf". Without a slash
    // both searches give -1, and adding 1 keeps the whole text.
    part = part.midPart(std::max(part.findLastChar(u'/'), part.findLastChar(u'\\')) + 1);
    warnStreamEnd(end, sheet, part);
    resetW2dState();
    return success;
  }
  case DWFPackageReader::kZipFile:
  case DWFPackageReader::kDwfxPackage:
  case DWFPackageReader::kDwfxPackageEncrypted: {
    // Chooses the XAML reader over the W2D one in importPackage() and leaves out the markup pass.
    m_dwfx = true;
    DWFInputStreamWrapper wrapper(&stream);
    return ImportResult(importPackage(wrapper, properties.password()));
  }
  default:
    return bad_input;
  }
}

// Reads ahead all the streams the passes will need and adds up their stored sizes in m_sheetBytes,
// from which the sheet's object limit follows. Returns success, bad_password, or fail with the
// reason in failure; the caller leaves out just this sheet on fail and ends the import on
// bad_password.
OdInt32 DwfImporter::fetchSheetParts(DWFSection& section, OdString& failure) {
  static constexpr const OdChar* kRoles[] = {kRole2dStreamingGraphics, kRole2dVectorOverlay,
                                             kRole2dVectorMarkup};
  m_sheetBytes = 0;
  try {
    for (const OdChar* role : kRoles) {
      if (m_dwfx && role == kRole2dVectorMarkup)
        continue;
      std::unique_ptr<DWFResourceIterator> resources = section.findResourcesByRole(role);
      for (; resources && resources->valid(); resources->next()) {
        const DWFResource* resource = resources->get();
        // An encrypted stream ends the import when its pass comes to it.
        if (!m_dwfx && resource->mime() == kMimeW2dEncrypted)
          continue;
        // Read now, so that a part that cannot be read costs only its sheet; counted by the bytes
        // the package stores for it, not by what they inflate to.
        resource->getInputStream();
        m_sheetBytes += resource->storedSize();
      }
    }
  } catch (const DWFInvalidPasswordException&) {
    return bad_password;
  } catch (const DWFIOException&) {
    // The package itself cannot be read: no later sheet can be either.
    throw;
  } catch (const DWFException& error) {
    failure = OdString(error.message());
    return fail;
  }
  return success;
}

// Opens the package, counts its sheets and then handles the sections in order. The integer
// returned must be an ImportResult value, because importStream() casts it. Sheets that are left
// out are reported as warnings and do not change the result.
OdInt32 DwfImporter::importPackage(DWFInputStream& stream, const OdString& password) {
  int failure = 0;
  OdString why;
  std::unique_ptr<DWFPackageReader> reader = openDwfPackageReader(stream, password, failure, &why);
  if (!reader) {
    if (OdDbHostAppServices* host = m_database->appServices())
      host->warning(u"The DWF package cannot be imported: " + why);
    return fail;
  }
  // What the package inflated, however the import ends.
  struct Tally {
    DwfImporter& importer;
    DWFPackageReader& reader;
    // Works because tally is declared after reader and is therefore destroyed first, while the
    // reader still exists.
    ~Tally() { importer.m_inflatedBytes = reader.bytesInflated(); }
  } tally{*this, *reader};

  DWFManifest& manifest = reader->getManifest();
  // What a package cut short or damaged lost is said once, before its sheets.
  if (OdDbHostAppServices* host = m_database->appServices()) {
    for (const DWFString& sentence : reader->damage())
      host->warning(toOdString(sentence));
  }
  std::unique_ptr<DWFSectionIterator> sections = manifest.getSections();
  if (!sections)
    return success;

  OdInt32 sheetCount = 0;
  for (; sections->valid(); sections->next()) {
    const DWFString& type = sections->get()->type();
    if (type == kEPlotSection || type == kEModelSection)
      ++sheetCount;
  }
  // Counting has run the iterator to its end, so it must go back to the start for the import loop.
  sections->reset();

  DwfProperties& properties = dwfProperties();
  const OdInt32 layoutNumber = properties.layoutNumber();
  if (layoutNumber > sheetCount)
    return fail;
  // -1 asks for every sheet; any other number picks a single one, which then takes the whole
  // progress range.
  const OdInt32 importedCount = layoutNumber != -1 ? 1 : sheetCount;

  // A sheet's parts are kept no longer than the sheet.
  const auto releaseParts = [&reader](const DWFSection& sheet) {
    std::unique_ptr<DWFResourceIterator> parts = sheet.getResources();
    for (; parts && parts->valid(); parts->next())
      reader->release(parts->get()->href());
  };
  DwfProgressHolder progress(m_database.get());
  OdInt32 ePlotIndex = -1;
  for (; sections->valid(); sections->next()) {
    DWFSection* section = sections->get();
    if (section->type() == kEPlotSection) {
      // Counts ePlot sections from 0, including those skipped or left out, so a layout number
      // keeps meaning the same sheet.
      ++ePlotIndex;
      if (layoutNumber != -1 && layoutNumber != ePlotIndex)
        continue;
      // The type text alone does not prove the class, and the descriptor and paper are available
      // only on DWFEPlotSection.
      auto* ePlot = dynamic_cast<DWFEPlotSection*>(section);
      if (!ePlot)
        return fail;
      try {
        ePlot->readDescriptor();
      } catch (const DWFException& error) {
        // The sheet keeps the paper defaults; a descriptor it names that cannot be read is said.
        if (section->findResourcesByRole(kRoleDescriptor)->valid())
          m_database->appServices()->warning(u"The sheet \"" + sectionLabel(*section) +
                                             u"\" keeps the default paper: " +
                                             OdString(error.message()));
      }
      // Every part the sheet reads is inflated before the sheet takes a layout: one that cannot
      // be read costs only its sheet.
      OdString reason;
      const OdInt32 fetched = fetchSheetParts(*section, reason);
      if (fetched == fail) {
        m_database->appServices()->warning(u"The sheet \"" + sectionLabel(*section) +
                                           u"\" is left out: " + reason);
        releaseParts(*section);
        continue;
      }
      if (fetched != success)
        return fetched;
      // An earlier sheet may have used up the package's budget. Asking before beginSheetLayout()
      // avoids an empty layout for a sheet that could not be drawn.
      if (objectBudgetSpent()) {
        m_database->appServices()->warning(
            u"The sheet \"" + sectionLabel(*section) + u"\" is left out: the import has made " +
            decimal(objectsCreated()) + u" objects, more than a package of its size may");
        releaseParts(*section);
        continue;
      }
      // The sheet makes no more objects than its streams may hold.
      struct SheetLimit {
        std::uint64_t& limit;
        // Lifts the limit on each way out of this round, exceptions included, so one sheet's limit
        // does not bind the next sheet or a W3D section.
        ~SheetLimit() { limit = std::numeric_limits<std::uint64_t>::max(); }
      } sheetLimit{m_sheetObjectLimit};
      constexpr std::uint64_t kMost = std::numeric_limits<std::uint64_t>::max();
      // The limit is a total since the start of the import, not a count for the sheet alone, so
      // the objects already made are added in, along with the same floor the package's budget has.
      const std::uint64_t made = objectsCreated() + m_objectBudgetFloor;
      sheetLimit.limit = m_sheetBytes > (kMost - made) / kObjectsPerPackageByte
                             ? kMost
                             : made + m_sheetBytes * kObjectsPerPackageByte;
      const SheetPaper paper = paperOf(*ePlot);
      const std::uint32_t color = paper.color;
      // Swaps the red and blue bytes and leaves green in place: 0x112233 becomes 0x332211. Each
      // imported sheet writes this property, so after several sheets the last one's colour
      // remains.
      properties.setBackground(static_cast<OdInt32>(((color & 0xFFu) << 16) | (color & 0xFF00u) |
                                                    ((color >> 16) & 0xFFu)));
      OdString layoutName = resolveSheetLayoutName(m_usedLayoutNames, *section);
      // A DWFx page without a layout name is named after its page in the package's manifest.
      if (m_dwfx && layoutName.isEmpty() &&
          !containsName(m_usedLayoutNames, toOdString(section->title())))
        layoutName = toOdString(section->title());
      beginSheetLayout(layoutName);

      struct Pass {
        const OdChar* role;
        bool extents;
      };
      // Both extents passes come first, so that graphics and overlay count towards the scale
      // before either is drawn. Markup is only drawn, and stands last so that a DWFx package can
      // drop it by running four passes.
      static constexpr Pass kPasses[] = {{kRole2dStreamingGraphics, true},
                                         {kRole2dVectorOverlay, true},
                                         {kRole2dStreamingGraphics, false},
                                         {kRole2dVectorOverlay, false},
                                         {kRole2dVectorMarkup, false}};
      const std::size_t passes = m_dwfx ? 4 : 5;
      for (std::size_t i = 0; i < passes; ++i) {
        // A sheet stopped by the object budget (and said so) reads no further part.
        if (!kPasses[i].extents && objectBudgetSpent())
          break;
        const ResourceRequest request{reader.get(), section,       kPasses[i].role,
                                      paper.width,  paper.height,  paper.millimeters,
                                      &progress,    importedCount, kPasses[i].extents};
        const OdInt32 result = m_dwfx ? importXamlResources(request) : importW2dResources(request);
        if (result != success)
          return result;
      }
      // Must come before resetW2dState(), which clears m_sheetViewSet along with the rest of the
      // sheet's state.
      viewSheetWithoutView();
      resetW2dState();
      releaseParts(*section);
    } else if (section->type() == kEModelSection) {
      if (!properties.importW3d())
        continue;
      const OdInt32 result = importW3dSection(section, progress, importedCount);
      if (result != success)
        return result;
    }
  }
  return success;
}

// Reads the section's W2D streams of one role for one pass. A role without resources is a success,
// and an encrypted stream ends the whole import with that result.
OdInt32 DwfImporter::importW2dResources(const ResourceRequest& request) {
  std::unique_ptr<DWFResourceIterator> resources =
      request.section->findResourcesByRole(request.role);
  if (!resources)
    return success;
  // The request's resources go on from the import's count, each from where the one before it
  // stopped; the import's own count does not move.
  DwfProgressHolder progress = request.progress->borrowed();
  for (; resources->valid(); resources->next()) {
    const DWFResource* resource = resources->get();
    if (resource->mime() == kMimeW2dEncrypted)
      return encrypted;
    std::unique_ptr<DWFInputStream> stream = request.reader->extract(resource->href());
    if (request.extentsPass) {
      readW2dStream(*stream, true, request.paperWidth, request.paperHeight, request.millimeters);
    } else {
      // A sheet's share of the progress is 100 divided by the number of sheets imported, so 25 for
      // four; the lower bound of 1 rules out a division by zero.
      ProgressMonitor monitor(progress, stream->available(),
                              100.0 / std::max<OdInt32>(request.sections, 1));
      DWFMonitoredInputStream monitored(stream.get(), false);
      monitored.attach(&monitor, false);
      const W2dStreamEnd end = readW2dStream(monitored, false, request.paperWidth,
                                             request.paperHeight, request.millimeters);
      // Only drawing passes warn, so a damaged stream is not reported twice.
      warnStreamEnd(end, sectionLabel(*request.section), toOdString(resource->href()));
      if (end.budgetSpent)
        break;
    }
  }
  return success;
}

// The counterpart of importW2dResources() for DWFx pages. The pass flags are set here because this
// path does not go through readW2dStream(), and each page gets its own file object, extension
// stream and page setup.
OdInt32 DwfImporter::importXamlResources(const ResourceRequest& request) {
  m_metadataOff = false;
  m_extentsPass = request.extentsPass;
  std::unique_ptr<DWFResourceIterator> resources =
      request.section->findResourcesByRole(request.role);
  if (!resources)
    return success;
  for (; resources->valid(); resources->next()) {
    const DWFResource* resource = resources->get();
    WT_XAML_Class_Factory factory;
    // The file has to go back to the factory that made it. The factory is declared first and so
    // outlives the file that refers to it.
    const auto destroy = [&factory](WT_File* file) { factory.Destroy(file); };
    std::unique_ptr<WT_File, decltype(destroy)> created(factory.Create_File(), destroy);
    auto* file = static_cast<WT_XAML_File*>(created.get());

    std::unique_ptr<DWFInputStream> extension;
    // Follows the first relationship of the W2D extension type to the resource with the same
    // object id; further relationships are not looked at.
    for (const DWFRelationship& relationship : resource->relationships()) {
      if (!relationshipTypeHasPath(relationship.type().str(), kGraphics2dExtensionRelationshipPath))
        continue;
      std::unique_ptr<DWFResourceIterator> all = request.section->getResources();
      for (; all && all->valid(); all->next()) {
        if (all->get()->objectId() == relationship.objectId()) {
          // A page whose extension cannot be read is read without it.
          try {
            extension = all->get()->getInputStream();
          } catch (const DWFInvalidPasswordException&) {
            // A wrong password must still reach import(); the handler below would reduce it to a
            // warning.
            throw;
          } catch (const DWFException& error) {
            if (!request.extentsPass)
              m_database->appServices()->warning(u"The page \"" + toOdString(resource->objectId()) +
                                                 u"\" is read without its W2D extension: " +
                                                 OdString(error.message()));
          }
          // The file receives a bare pointer, null if the extension could not be read, so
          // extension is declared outside the loop to last until the page has been read.
          file->set_w2d_extension_stream(extension.get());
          break;
        }
      }
      break;
    }

    WT_Matrix2D transform;
    if (const auto* graphic = dynamic_cast<const DWFGraphicResource*>(resource)) {
      transform(0, 0) = graphic->transform(0, 0);
      transform(0, 1) = graphic->transform(0, 1);
      transform(1, 0) = graphic->transform(1, 0);
      transform(1, 1) = graphic->transform(1, 1);
      // The page's transform has its translation in row 3, while the two-dimensional matrix keeps
      // it in row 2; the third axis is dropped.
      transform(2, 0) = graphic->transform(3, 0);
      transform(2, 1) = graphic->transform(3, 1);
    }
    file->set_page_setup(transform, request.paperWidth, request.paperHeight, 1.0);
    std::unique_ptr<DWFInputStream> page = resource->getInputStream();
    file->set_xaml_stream(page.get());
    Access access(request.section, resource);
    file->set_opc_resource_materializer(&access);
    if (!request.extentsPass) {
      m_mapper.setUpPaper(request.paperWidth, request.paperHeight,
                          request.millimeters ? W2dCoordinateMapper::kMillimeters
                                              : W2dCoordinateMapper::kInches);
      m_mapper.computeFitScale();
    }
    // No stream is passed, because the file already has the page from set_xaml_stream().
    const W2dStreamEnd end = readW2dObjects(nullptr, *file);
    if (!request.extentsPass) {
      warnStreamEnd(end, sectionLabel(*request.section), toOdString(resource->href()));
      if (end.budgetSpent)
        break;
    }
  }
  return success;
}

// Prepares the mapper and flags for one pass, then reads the objects with a fresh WT_File. The
// paper values matter only when drawing; an extents pass ignores them.
W2dStreamEnd DwfImporter::readW2dStream(DWFInputStream& stream, bool extentsPass, double paperWidth,
                                        double paperHeight, bool millimeters) {
  if (extentsPass) {
    m_extentsPass = true;
  } else {
    m_mapper.setUpPaper(paperWidth, paperHeight,
                        millimeters ? W2dCoordinateMapper::kMillimeters
                                    : W2dCoordinateMapper::kInches);
    // Relies on the extents gathered by the earlier pass, so a drawing pass must not come first.
    m_mapper.computeFitScale();
    m_metadataOff = false;
    m_extentsPass = false;
  }
  WT_File file;
  return readW2dObjects(&stream, file);
}

// Makes a layout current for the sheet about to be drawn. A name already in the database and not
// yet used by a sheet takes over that layout; an unknown name creates one. An empty or used name
// is replaced by a unique one built from "Layout", counting from 1.
void DwfImporter::beginSheetLayout(OdString name) {
  OdDbObjectId existingId;
  {
    // Opened inside its own block, so the dictionary is let go before createLayout() has to add an
    // entry to it.
    OdDbDictionaryPtr layouts = OdDbDictionary::cast(
        m_database->getLayoutDictionaryId(true).openObjectOrThrow(OdDb::kForRead));
    if (layouts.isNull())
      throw OdError(eNotThatKindOfClass);
    const bool used = containsName(m_usedLayoutNames, name);
    if (!name.isEmpty() && !used)
      existingId = layouts->getEntryId(name);
    if (existingId.isNull() && (name.isEmpty() || used))
      name = makeUniqueDictionaryName(u"Layout", layouts.get(), 1);
  }
  if (!existingId.isNull()) {
    OdDbLayoutPtr layout = OdDbLayout::cast(existingId.openObjectOrThrow(OdDb::kForRead));
    if (layout.isNull())
      throw OdError(eNotThatKindOfClass);
    const OdDbObjectId blockId = layout->getBlockTableRecordId();
    // Closes the layout once its block id is known, before the tables start to work with it.
    layout.release();
    m_tables.setCurrentLayout(existingId);
    m_tables.setCurrentBlock(blockId);
  } else {
    OdDbObjectId blockId;
    const OdDbObjectId layoutId = m_database->createLayout(name, &blockId);
    m_tables.setCurrentLayout(layoutId);
    m_tables.setCurrentBlock(blockId);
  }
  // Records the final name, made-up ones included, so that a later sheet does not draw into the
  // same layout.
  m_usedLayoutNames.append(name);
}

} // namespace TD_DWF_IMPORT
