#pragma once
// W2D streams read one object at a time. A WT_File reads its bytes through seven stream actions
// (by default over the DWFInputStream given as its stream user data), materializes the next
// object and hands it to the action set for the object's class; the default actions of
// attributes and of the drawing's information update the rendition, those of drawables do
// nothing.
//
//   WT_File file;
//   file.set_file_mode(WT_File::File_Read);
//   file.set_stream_user_data(&stream);
//   file.set_polyline_action(onPolyline);
//   file.open();
//   while (file.process_next_object() == WT_Result::Success) {}
//   file.close();
//
// The stream starts with "(W2D V" or "(DWF V" and a version, and ends with "(EndOfDWF)", after
// which every call answers End_Of_DWF. Damaged, cut or unsupported input gives another result
// than Success, on that call and on every later one. An exception thrown by an action passes
// through process_next_object to its caller.

#include "platform/dwf/W2dObjects.h"
#include "platform/dwf/W2dTypes.h"

#include <cstdint>
#include <memory>

namespace lumdex::dwf {
class ObjectSource;
} // namespace lumdex::dwf

// Settings and facts of one file that callers keep with it.
class WT_File_Heuristics {
public:
  void* user_data() const { return m_userData; }
  void set_user_data(void* data) { m_userData = data; }
  // The stream's version from its header, major * 100 + minor (600 for "(W2D V06.00)"); 0 until
  // the header was read.
  int dwf_version() const { return m_version; }
  void set_dwf_version(int version) { m_version = version; }

private:
  void* m_userData = nullptr;
  int m_version = 0;
};

class WT_File {
public:
  enum WT_File_Mode { File_Inactive, File_Read };

  using WT_Stream_Open_Action = WT_Result (*)(WT_File& file);
  using WT_Stream_Close_Action = WT_Result (*)(WT_File& file);
  // Reads up to `bytesWanted` bytes into the buffer and stores how many it read (0 at the end).
  using WT_Stream_Read_Action = WT_Result (*)(WT_File& file, std::int32_t bytesWanted,
                                              std::int32_t& bytesRead, void* buffer);
  // Moves by `distance` bytes from the current position and stores how far it moved.
  using WT_Stream_Seek_Action = WT_Result (*)(WT_File& file, std::int32_t distance,
                                              std::int32_t& distanceMoved);
  // Moves to the end.
  using WT_Stream_End_Seek_Action = WT_Result (*)(WT_File& file);
  // Stores the current position.
  using WT_Stream_Tell_Action = WT_Result (*)(WT_File& file, std::int64_t& position);
  // Stores whether nothing is left to read.
  using WT_Stream_End_Action = WT_Result (*)(WT_File& file, bool& atEnd);

#define WT_CLASS(Class, action) using WT_##Class##_Action = WT_Result (*)(WT_##Class&, WT_File&);
#include "platform/dwf/W2dClasses.def"

  WT_File();
  virtual ~WT_File();
  WT_File(const WT_File&) = delete;
  WT_File& operator=(const WT_File&) = delete;

  WT_File_Mode file_mode() const {
    return m_mode;
  }
  void set_file_mode(WT_File_Mode mode) {
    m_mode = mode;
  }

  // The stream the default stream actions read: a DWFInputStream*.
  void* stream_user_data() const {
    return m_streamUserData;
  }
  void set_stream_user_data(void* data) {
    m_streamUserData = data;
  }

  WT_File_Heuristics& heuristics() {
    return m_heuristics;
  }
  const WT_File_Heuristics& heuristics() const {
    return m_heuristics;
  }

  // Calls the open action and starts reading at the stream's header (read mode only).
  WT_Result open();
  // Reads the next object, hands it to its class's action and returns the action's result, or
  // the end or failure of the stream. The object lives until the next call.
  WT_Result process_next_object();
  // Calls the close action; the file can be opened again.
  WT_Result close();

  // The attributes in force while reading.
  WT_Rendition& rendition() {
    return m_rendition;
  }
  const WT_Rendition& rendition() const {
    return m_rendition;
  }
  // The attributes a writer would want; kept, never read from a stream.
  WT_Rendition& desired_rendition() {
    return m_desiredRendition;
  }
  const WT_Rendition& desired_rendition() const {
    return m_desiredRendition;
  }

#define WT_FILE_STREAM_ACTION(Type, action)                                                        \
  WT_Stream_##Type##_Action stream_##action##_action() const {                                     \
    return m_stream_##action;                                                                      \
  }                                                                                                \
  void set_stream_##action##_action(WT_Stream_##Type##_Action handler) {                           \
    m_stream_##action = handler;                                                                   \
  }
  WT_FILE_STREAM_ACTION(Open, open)
  WT_FILE_STREAM_ACTION(Close, close)
  WT_FILE_STREAM_ACTION(Read, read)
  WT_FILE_STREAM_ACTION(Seek, seek)
  WT_FILE_STREAM_ACTION(End_Seek, end_seek)
  WT_FILE_STREAM_ACTION(Tell, tell)
  WT_FILE_STREAM_ACTION(End, end)
#undef WT_FILE_STREAM_ACTION

#define WT_CLASS(Class, action)                                                                    \
  WT_##Class##_Action action##_action() const {                                                    \
    return m_##action##_action;                                                                    \
  }                                                                                                \
  void set_##action##_action(WT_##Class##_Action handler) {                                        \
    m_##action##_action = handler;                                                                 \
  }
#include "platform/dwf/W2dClasses.def"

protected:
  // What open() reads the objects from; a W2D stream through the stream actions by default.
  virtual std::unique_ptr<lumdex::dwf::ObjectSource> create_source();

private:
  struct Reading;

  WT_File_Mode m_mode = File_Inactive;
  void* m_streamUserData = nullptr;
  WT_File_Heuristics m_heuristics;
  WT_Rendition m_rendition;
  WT_Rendition m_desiredRendition;
  std::unique_ptr<Reading> m_reading;

  WT_Stream_Open_Action m_stream_open;
  WT_Stream_Close_Action m_stream_close;
  WT_Stream_Read_Action m_stream_read;
  WT_Stream_Seek_Action m_stream_seek;
  WT_Stream_End_Seek_Action m_stream_end_seek;
  WT_Stream_Tell_Action m_stream_tell;
  WT_Stream_End_Action m_stream_end;

#define WT_CLASS(Class, action) WT_##Class##_Action m_##action##_action;
#include "platform/dwf/W2dClasses.def"
};
