/*
 * Reads a drawing object by object. open runs the stream's open action and creates the object
 * source, then each process_next_object call pulls one object from that source and has it run the
 * action registered for its class. The stream functions at the top are the default stream actions;
 * they turn a DWFException into a result code, as process_next_object does with the reader's
 * W2dFailure. All state of a reading sits in m_reading, so open and close can drop it in one step.
 */
#include "platform/dwf/W2dFile.h"

#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/internal/W2dReader.h"

#include <new>

namespace {

// The default stream actions read the DWFInputStream of the stream user data.
DWFInputStream* streamOf(WT_File& file) {
  return static_cast<DWFInputStream*>(file.stream_user_data());
}

WT_Result openStream(WT_File& file) {
  return streamOf(file) ? WT_Result::Success : WT_Result::Stream_Error;
}

WT_Result closeStream(WT_File&) {
  return WT_Result::Success;
}

WT_Result readStream(WT_File& file, std::int32_t bytesWanted, std::int32_t& bytesRead,
                     void* buffer) {
  // Set before any check, so a caller that gets an error also finds a count of zero.
  bytesRead = 0;
  DWFInputStream* stream = streamOf(file);
  if (!stream || bytesWanted < 0)
    return WT_Result::Stream_Error;
  try {
    bytesRead = std::int32_t(stream->read(buffer, std::size_t(bytesWanted)));
  } catch (const DWFException&) {
    return WT_Result::Stream_Error;
  }
  return WT_Result::Success;
}

WT_Result seekStream(WT_File& file, std::int32_t distance, std::int32_t& distanceMoved) {
  distanceMoved = 0;
  DWFInputStream* stream = streamOf(file);
  if (!stream)
    return WT_Result::Stream_Error;
  try {
    // The distance moved is the difference of two positions: from 100 to 140 gives 40.
    const std::int64_t from = stream->seek(DWFInputStream::kFromCurrent, 0);
    distanceMoved = std::int32_t(stream->seek(DWFInputStream::kFromCurrent, distance) - from);
  } catch (const DWFException&) {
    return WT_Result::Stream_Error;
  }
  return WT_Result::Success;
}

WT_Result endSeekStream(WT_File& file) {
  DWFInputStream* stream = streamOf(file);
  if (!stream)
    return WT_Result::Stream_Error;
  try {
    stream->seek(DWFInputStream::kFromEnd, 0);
  } catch (const DWFException&) {
    return WT_Result::Stream_Error;
  }
  return WT_Result::Success;
}

WT_Result tellStream(WT_File& file, std::int64_t& position) {
  DWFInputStream* stream = streamOf(file);
  if (!stream)
    return WT_Result::Stream_Error;
  try {
    position = stream->seek(DWFInputStream::kFromCurrent, 0);
  } catch (const DWFException&) {
    return WT_Result::Stream_Error;
  }
  return WT_Result::Success;
}

WT_Result streamAtEnd(WT_File& file, bool& atEnd) {
  DWFInputStream* stream = streamOf(file);
  if (!stream)
    return WT_Result::Stream_Error;
  atEnd = stream->available() == 0;
  return WT_Result::Success;
}

} // namespace

// State between open and close. current keeps the last object alive until the next call, and once
// finished is set, final is the answer to each further call.
struct WT_File::Reading {
  std::unique_ptr<lumdex::dwf::ObjectSource> reader;
  std::unique_ptr<WT_Object> current;
  bool finished = false;
  WT_Result final = WT_Result::Success;
};

// The class list is expanded inside the initializer list, so each class in W2dClasses.def needs an
// action member here and a default_action to link.
WT_File::WT_File()
    : m_stream_open(openStream), m_stream_close(closeStream), m_stream_read(readStream),
      m_stream_seek(seekStream), m_stream_end_seek(endSeekStream), m_stream_tell(tellStream),
      m_stream_end(streamAtEnd)
#define WT_CLASS(Class, action) , m_##action##_action(&WT_##Class::default_action)
#include "platform/dwf/W2dClasses.def"
{
}

// Defined here because destroying m_reading needs the complete Reading type.
WT_File::~WT_File() = default;

WT_Result WT_File::open() {
  if (m_mode != File_Read)
    return WT_Result::Usage_Error;
  m_reading.reset();
  if (!m_stream_open)
    return WT_Result::Stream_Error;
  const WT_Result opened = m_stream_open(*this);
  if (opened != WT_Result::Success)
    return opened;
  // Clears the version of an earlier drawing; the reader sets the new one when it parses the
  // header.
  m_heuristics.set_dwf_version(0);
  m_reading = std::make_unique<Reading>();
  m_reading->reader = create_source();
  return WT_Result::Success;
}

std::unique_ptr<lumdex::dwf::ObjectSource> WT_File::create_source() {
  return std::make_unique<lumdex::dwf::W2dReader>(*this);
}

WT_Result WT_File::process_next_object() {
  if (!m_reading || m_mode != File_Read)
    return WT_Result::Usage_Error;
  Reading& reading = *m_reading;
  if (reading.finished)
    return reading.final;
  reading.current.reset();
  try {
    reading.current = reading.reader->next();
  } catch (const lumdex::dwf::W2dFailure& failure) {
    reading.final = failure.result;
  } catch (const std::bad_alloc&) {
    reading.final = WT_Result::Corrupt_Input;
  }
  // No object means the end or a failure. Without a recorded failure it is the regular end,
  // reported as End_Of_DWF.
  if (!reading.current) {
    reading.finished = true;
    if (reading.final == WT_Result::Success)
      reading.final = WT_Result::End_Of_DWF;
    return reading.final;
  }
  // A handler's error goes back to the caller but does not finish the reading, so the next call
  // goes on with the following object.
  return reading.current->process(*this);
}

WT_Result WT_File::close() {
  m_reading.reset();
  return m_stream_close ? m_stream_close(*this) : WT_Result::Success;
}
