/*
 * Loads the corpus package and its W2D stream once each, reads W2D bytes from memory through a
 * WT_File, and records the objects the file hands to its actions. Recorder::read sets the recorder
 * as the user data of the file's heuristics, replaces the class actions, then leaves the reading
 * to readStream and keeps its last result. The recording action finds the recorder again through
 * that user data, so the recorder must live as long as the file is read.
 */
#include "platform/dwf/tests/DwfTestData.h"

#include "platform/dwf/DwfException.h"
#include "platform/dwf/DwfStreams.h"
#include "platform/dwf/tests/DwfPackageWriter.h"

#include <stdexcept>

namespace dwftest {

const std::vector<std::uint8_t>& underlayBytes() {
  static const std::vector<std::uint8_t> bytes = lumdex::dwf::test::readFileBytes(kUnderlay);
  return bytes;
}

const std::vector<std::uint8_t>& underlayW2d() {
  static const std::vector<std::uint8_t> bytes = [] {
    for (auto& entry : lumdex::dwf::test::readPackageEntries(underlayBytes()))
      if (entry.name == kUnderlayW2d)
        return entry.bytes;
    throw std::runtime_error("the corpus package has no W2D stream");
  }();
  return bytes;
}

std::vector<WT_Result> readStream(WT_File& file, const std::vector<std::uint8_t>& bytes) {
  DWFBufferInputStream stream(bytes.data(), bytes.size());
  file.set_file_mode(WT_File::File_Read);
  file.set_stream_user_data(&stream);
  // Starts with the result of open(), so back() is valid and a failed open skips the loop.
  std::vector<WT_Result> results{file.open()};
  // Every object takes at least a byte: more calls than bytes would be a hang.
  for (std::size_t calls = 0; results.back() == WT_Result::Success && calls <= bytes.size() + 1;
       ++calls)
    results.push_back(file.process_next_object());
  file.close();
  // The stream is a local, so the file must not keep its address.
  file.set_stream_user_data(nullptr);
  return results;
}

namespace {

template <class Object>
WT_Result recordAction(Object& object, WT_File& file) {
  auto* recorder = static_cast<Recorder*>(file.heuristics().user_data());
  // Copied before the default action runs, so the record shows the object as it was handed over.
  recorder->objects.push_back(std::make_unique<Object>(object));
  return Object::default_action(object, file);
}

} // namespace

void Recorder::install(WT_File& file) {
  file.heuristics().set_user_data(this);
#define WT_CLASS(Class, action) file.set_##action##_action(&recordAction<WT_##Class>);
#include "platform/dwf/W2dClasses.def"
}

WT_Result Recorder::read(WT_File& file, const std::vector<std::uint8_t>& bytes) {
  install(file);
  return readStream(file, bytes).back();
}

std::u16string thrownType(const std::function<void()>& call) {
  try {
    call();
  } catch (const DWFException& error) {
    return error.type();
  }
  return std::u16string();
}

std::vector<WT_Object::WT_ID> Recorder::ids() const {
  std::vector<WT_Object::WT_ID> found;
  for (const auto& object : objects)
    found.push_back(object->object_id());
  return found;
}

} // namespace dwftest
