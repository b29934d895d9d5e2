/*
 * Carries bytes from engine streams and package parts to the DWF and W2D readers and turns the
 * bytes read into progress steps. The stream wrapper and the monitor each work out a target count
 * and hand it to advanceTo of the holder, which does the stepping. The W2D actions find their
 * stream in the file's user data, so it has to be set before the file is read, or they read
 * nothing. Reader exceptions become result codes when a package or a part is opened, but pass
 * through the read and seek actions.
 */
#include "modules/dwfimport/module/DwfStreamAdaptors.h"

#include "database/core/dbimpl/OdDbDatabase.h"
#include "database/core/host/OdDbHostAppServices.h"
#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfPackage.h"
#include "runtime/streams/OdStreamBuf.h"
#include "runtime/system/OdDbHostAppProgressMeter.h"
#include "runtime/text/OdString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>
#include <string>
#include <string_view>
#include <vector>

namespace TD_DWF_IMPORT {

DwfProgressHolder::DwfProgressHolder(OdDbDatabase* database) : m_database(database) {
  OdDbHostAppServices* services = database ? database->appServices() : nullptr;
  m_meter = services ? services->newProgressMeter() : nullptr;
  if (m_meter) {
    m_meter->setLimit(100);
    m_meter->start(OdString());
  }
}

DwfProgressHolder::DwfProgressHolder(OdDbHostAppProgressMeter* meter, OdInt32 count)
    : m_meter(meter), m_count(count) {}

DwfProgressHolder::~DwfProgressHolder() {
  // A borrowed holder has no database, so this test keeps it from giving back a meter it does not
  // own.
  if (m_meter && m_database) {
    if (OdDbHostAppServices* services = m_database->appServices())
      services->releaseProgressMeter(m_meter);
  }
}

DwfProgressHolder DwfProgressHolder::borrowed() const {
  // The class cannot be copied or moved, so the new holder has to be built directly in the return
  // statement.
  return DwfProgressHolder(m_meter, m_count);
}

void DwfProgressHolder::advanceTo(OdInt64 target) {
  // A target at or below the count does nothing, so the meter stays put when a stream is sought
  // back and read again. From a count of 10, a target of 13 makes three steps.
  while (m_count < target) {
    if (m_meter)
      m_meter->meterProgress();
    ++m_count;
  }
}

ProgressMonitor::ProgressMonitor(DwfProgressHolder& holder, std::uint64_t size, double steps)
    : m_size(size), m_steps(steps), m_holder(holder), m_start(holder.count()) {}

void ProgressMonitor::notify(const void* /*buffer*/, std::size_t /*bytesRequested*/,
                             std::size_t bytesRead) {
  m_total += bytesRead;
  if (m_size == 0)
    return;
  // Truncating holds a step back until its bytes have all been read: with 2000 bytes, 50 steps and
  // a start of 10, the first 1000 bytes give a share of 25 and a target of 35.
  const double share =
      std::trunc(m_steps * static_cast<double>(m_total) / static_cast<double>(m_size));
  // A share beyond any count the holder can reach stops at the count's end.
  const double limit = std::min(static_cast<double>(m_start) + share,
                                static_cast<double>(std::numeric_limits<OdInt32>::max()));
  m_holder.advanceTo(static_cast<OdInt64>(limit));
}

DWFInputStreamWrapper::DWFInputStreamWrapper(OdStreamBuf* stream, DwfProgressHolder* progress)
    : m_stream(stream), m_progress(progress) {}

std::size_t DWFInputStreamWrapper::available() const {
  const OdUInt64 length = m_stream->length();
  const OdUInt64 position = m_stream->tell();
  // A position past the end gives 0, where the subtraction alone would wrap to a huge unsigned
  // number.
  return position < length ? static_cast<std::size_t>(length - position) : 0;
}

std::size_t DWFInputStreamWrapper::read(void* buffer, std::size_t bytesToRead) {
  const OdUInt64 length = m_stream->length();
  const OdUInt64 position = m_stream->tell();
  const OdUInt64 remaining = position < length ? length - position : 0;
  // getBytes takes a 32-bit count, so a larger request is cut to what that can hold and the caller
  // has to ask again for the rest.
  const std::size_t count = static_cast<std::size_t>(
      std::min<OdUInt64>({remaining, bytesToRead, std::numeric_limits<OdUInt32>::max()}));
  // Leaving here also keeps the division below from meeting the zero length of an empty stream.
  if (count == 0)
    return 0;
  if (m_progress) {
    // The target counts the bytes about to be fetched: a read that ends at byte 500 of 1000 moves
    // the meter to 50.
    const double target =
        std::round(static_cast<double>(position + count) * 100.0 / static_cast<double>(length));
    m_progress->advanceTo(static_cast<OdInt64>(target));
  }
  m_stream->getBytes(buffer, static_cast<OdUInt32>(count));
  return count;
}

std::int64_t DWFInputStreamWrapper::seek(int origin, std::int64_t offset) {
  if (origin != DWFInputStream::kFromStart && origin != DWFInputStream::kFromCurrent &&
      origin != DWFInputStream::kFromEnd)
    return 0;
  return static_cast<std::int64_t>(m_stream->seek(offset, origin) & 0xFFFFFFFFu);
}

std::unique_ptr<DWFPackageReader> openDwfPackageReader(DWFInputStream& stream,
                                                       const OdString& password, int& failure,
                                                       OdString* message) {
  // The kind of failure is told by the type name the exception carries. Running out of memory
  // counts as a plain open failure and leaves `message` as it was; on success neither output is
  // written.
  try {
    return std::make_unique<DWFPackageReader>(stream, DWFString(password.wideChars()));
  } catch (const DWFException& error) {
    if (message)
      *message = OdString(error.message());
    const std::u16string_view type(error.type());
    if (type == u"DWFIOException")
      failure = kPackageIOFailure;
    else if (type == u"DWFInvalidPasswordException")
      failure = kPackageInvalidPassword;
    else
      failure = kPackageOpenFailed;
  } catch (const std::bad_alloc&) {
    failure = kPackageOpenFailed;
  }
  return nullptr;
}

WT_Result dwfStreamReadAction(WT_File& file, std::int32_t bytesWanted, std::int32_t& bytesRead,
                              void* buffer) {
  auto* stream = static_cast<DWFInputStream*>(file.stream_user_data());
  bytesRead = 0;
  // The size is tested before the cast to size_t, which would turn a negative request into a huge
  // one.
  if (stream && buffer && bytesWanted > 0)
    bytesRead =
        static_cast<std::int32_t>(stream->read(buffer, static_cast<std::size_t>(bytesWanted)));
  return WT_Result::Success;
}

WT_Result dwfStreamSeekAction(WT_File& file, std::int32_t distance, std::int32_t& distanceMoved) {
  if (auto* stream = static_cast<DWFInputStream*>(file.stream_user_data()))
    stream->seek(DWFInputStream::kFromCurrent, distance);
  distanceMoved = distance;
  return WT_Result::Success;
}

namespace {

// The part name ("/a/b.png") of a name written in the part `base`: an absolute name as it is,
// a relative one from the base's folder; empty when ".." climbs above the package's root.
std::u16string resolvedPartName(std::u16string_view base, std::u16string_view name) {
  // From the base "/a/p.xaml", the name "../b/i.png" becomes "/a/../b/i.png"; ".." drops the
  // segment "a", and the result is "/b/i.png".
  std::u16string path;
  if (!name.starts_with(u'/')) {
    const std::size_t slash = base.rfind(u'/');
    if (slash != std::u16string_view::npos)
      path.assign(base.substr(0, slash + 1));
  }
  path.append(name);
  // The segments are views into `path`, so `path` must not change until they are joined again.
  std::vector<std::u16string_view> segments;
  std::u16string_view rest(path);
  while (!rest.empty()) {
    const std::size_t slash = rest.find(u'/');
    const std::u16string_view segment = rest.substr(0, slash);
    rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
    // Doubled slashes and "." add nothing, so different spellings of one part compare equal.
    if (segment.empty() || segment == u".")
      continue;
    if (segment == u"..") {
      if (segments.empty())
        return {};
      segments.pop_back();
      continue;
    }
    segments.push_back(segment);
  }
  std::u16string part;
  for (std::u16string_view segment : segments)
    part.append(u"/").append(segment);
  return part;
}

// A resource's part name: its object id when that is one, else "/" and its reference.
std::u16string partNameOf(const DWFResource& resource) {
  const std::u16string& id = resource.objectId().str();
  if (id.starts_with(u'/'))
    return id;
  // The added slash matches the form resolvedPartName gives, so the two can be compared directly.
  return u"/" + resource.href().str();
}

} // namespace

WT_Opc_Result Access::getPartInputStream(const DWFString& partName,
                                         std::unique_ptr<DWFInputStream>* stream) {
  if (!stream)
    return WT_Opc_Result::No_Stream_Target;
  std::u16string_view name = partName;
  if (name.find(u"://") != std::u16string_view::npos)
    return WT_Opc_Result::Part_Name_Not_Relative;
  const DWFResource* resource = nullptr;
  // A bare file name, or one after "./": by reference, then beside the section's first
  // resource.
  const bool dotted = name.starts_with(u"./");
  // The name "./a/b.png" is looked up here as "a/b.png", while "a/b.png" without the dot goes
  // straight to the part name search below.
  if (m_section && (dotted || name.find(u'/') == std::u16string_view::npos)) {
    const DWFString part(dotted ? name.substr(2) : name);
    resource = m_section->findResourceByHREF(part);
    if (!resource) {
      std::unique_ptr<DWFResourceIterator> resources = m_section->getResources();
      if (resources && resources->valid()) {
        const std::u16string& first = resources->get()->href().str();
        const std::size_t slash = first.rfind(u'/');
        // The folder keeps its final slash: with a first resource "s/page.xaml", the name
        // "img.png" is looked up as "s/img.png".
        const std::u16string folder =
            slash == std::u16string::npos ? std::u16string() : first.substr(0, slash + 1);
        resource = m_section->findResourceByHREF(DWFString(folder + part.str()));
      }
    }
  }
  // Any other name is a part name, absolute or relative to the page's.
  if (!resource && m_section) {
    // Names that the lookup by reference missed come here too; without a page they are resolved
    // from the root.
    const std::u16string base = m_page ? partNameOf(*m_page) : std::u16string(u"/");
    const std::u16string part = resolvedPartName(base, name);
    std::unique_ptr<DWFResourceIterator> resources = m_section->getResources();
    // An empty part, left by a name that climbs above the root, skips the search and ends as
    // Part_Not_Found.
    for (; !part.empty() && resources && resources->valid(); resources->next()) {
      if (partNameOf(*resources->get()) == part) {
        resource = resources->get();
        break;
      }
    }
  }
  if (!resource)
    return WT_Opc_Result::Part_Not_Found;
  try {
    *stream = resource->getInputStream();
  } catch (const DWFException&) {
    // The earlier failures leave the caller's pointer untouched; this one empties it.
    stream->reset();
    return WT_Opc_Result::Stream_Open_Failed;
  }
  return WT_Opc_Result::Success;
}

WT_Opc_Result Access::getPartOutputStream(const DWFString& /*contentType*/,
                                          const DWFString& /*partName*/) {
  return WT_Opc_Result::Success;
}

} // namespace TD_DWF_IMPORT
