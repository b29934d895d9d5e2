#pragma once
// Adaptors between the engine and the DWF reader: an engine stream read as a DWF input stream,
// the opening of a package reader with the kind of its failure, a progress holder on the host's
// progress meter with a monitor that drives it while a stream is read, and the read and seek
// actions through which a W2D file reads a DWF input stream.

#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/W2dFile.h"
#include "platform/dwf/XamlFile.h"
#include "runtime/OdTypes.h"

#include <cstdint>
#include <memory>

class DWFPackageReader;
class DWFResource;
class DWFSection;
class OdDbDatabase;
class OdDbHostAppProgressMeter;
class OdStreamBuf;
class OdString;

namespace TD_DWF_IMPORT {

// The host's progress meter of one import and the steps made on it. The holder made from a
// database takes the meter (limit 100, started) and gives it back when destroyed; a borrowed copy
// shares the meter, counts on its own from the count it was made with and gives nothing back. A
// host without a meter gives a holder that only counts.
class DwfProgressHolder {
public:
  explicit DwfProgressHolder(OdDbDatabase* database);
  ~DwfProgressHolder();
  DwfProgressHolder(const DwfProgressHolder&) = delete;
  DwfProgressHolder& operator=(const DwfProgressHolder&) = delete;

  DwfProgressHolder borrowed() const;
  OdDbHostAppProgressMeter* meter() const { return m_meter; }
  OdInt32 count() const { return m_count; }
  // Advances the meter one step at a time until the count reaches `target`.
  void advanceTo(OdInt64 target);

private:
  DwfProgressHolder(OdDbHostAppProgressMeter* meter, OdInt32 count);

  OdDbHostAppProgressMeter* m_meter = nullptr;
  OdInt32 m_count = 0;
  OdDbDatabase* m_database = nullptr;
};

// Spreads the bytes of a monitored stream over `steps` meter steps of the holder, counted from the
// holder's count when the monitor is made. A stream of no bytes makes no steps.
class ProgressMonitor : public DWFMonitoredInputStream::Monitor {
public:
  ProgressMonitor(DwfProgressHolder& holder, std::uint64_t size, double steps);
  void notify(const void* buffer, std::size_t bytesRequested, std::size_t bytesRead) override;

private:
  std::uint64_t m_size;
  std::uint64_t m_total = 0;
  double m_steps;
  DwfProgressHolder& m_holder;
  OdInt32 m_start;
};

// An engine stream (not owned) read as a DWF input stream. With a progress holder, each read
// advances the meter to the share of the stream read so far, in hundredths.
class DWFInputStreamWrapper : public DWFInputStream {
public:
  explicit DWFInputStreamWrapper(OdStreamBuf* stream, DwfProgressHolder* progress = nullptr);

  void setProgressHolder(DwfProgressHolder* progress) { m_progress = progress; }
  std::size_t available() const override;
  // Never reads past the end: a request beyond it is shortened.
  std::size_t read(void* buffer, std::size_t bytesToRead) override;
  // Origins 0, 1 and 2 seek the engine stream and give its new position; any other gives 0.
  std::int64_t seek(int origin, std::int64_t offset) override;

private:
  OdStreamBuf* m_stream;
  DwfProgressHolder* m_progress;
};

// Why a package reader could not be made.
enum DwfPackageOpenFailure : int {
  kPackageOpenFailed = 1,
  kPackageInvalidPassword = 2,
  kPackageIOFailure = 3,
};

// A package reader over the stream, or null with the kind of failure stored in `failure` and the
// reader's words in `message`.
std::unique_ptr<DWFPackageReader> openDwfPackageReader(DWFInputStream& stream,
                                                       const OdString& password, int& failure,
                                                       OdString* message = nullptr);

// The stream actions of a W2D file whose stream user data is a DWFInputStream: the read stores
// the bytes read (0 at the end or without a stream), the seek moves from the current position and
// stores the distance as moved. Both report success.
WT_Result dwfStreamReadAction(WT_File& file, std::int32_t bytesWanted, std::int32_t& bytesRead,
                              void* buffer);
WT_Result dwfStreamSeekAction(WT_File& file, std::int32_t distance, std::int32_t& distanceMoved);

// The parts a DWFx page names, found among the resources of its section: a name "./p" or "p"
// is looked up by reference as p, then beside the section's first resource; any other name is
// a part name, absolute ("/a/p") or relative to the page's part ("../a/p"). A name with a
// scheme ("http://") is not a part of the package. Writing parts makes nothing.
class Access : public WT_OpcResourceMaterializer, public WT_OpcResourceSerializer {
public:
  Access(const DWFSection* section, const DWFResource* page) : m_section(section), m_page(page) {}

  WT_Opc_Result getPartInputStream(const DWFString& partName,
                                   std::unique_ptr<DWFInputStream>* stream) override;
  WT_Opc_Result getPartOutputStream(const DWFString& contentType,
                                    const DWFString& partName) override;
  // The page being read.
  const DWFResource* page() const { return m_page; }

private:
  const DWFSection* m_section;
  const DWFResource* m_page;
};

} // namespace TD_DWF_IMPORT
