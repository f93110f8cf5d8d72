/*
 * Reads a file or a block of memory front to back through one buffer. Open and OpenBytes leave the
 * same state behind, so the read methods need not know the source. The unread bytes lie between
 * _begin and _end; Refill moves them to the front and appends more, and _consumed counts what Read
 * has handed out.
 */
#include "replays/binary_file_input.h"

#include <cerrno>
#include <cstring>
#include <system_error>

namespace vantrel {

bool BinaryFileInput::Open(const std::filesystem::path& path, std::string* error) {
  Close();
  _file.reset(std::fopen(path.c_str(), "rb"));
  if (!_file) {
    if (error) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
    return false;
  }
  std::error_code ec;
  _size = std::filesystem::file_size(path, ec);
  if (ec) {
    Close();
    if (error) *error = "cannot read " + path.string() + ": " + ec.message();
    return false;
  }
  _buffer.resize(BUFFER_BYTES);
  return true;
}

// The stream reads from the caller's memory without copying it, so the bytes must outlive the
// reading.
bool BinaryFileInput::OpenBytes(std::string_view bytes, std::string* error) {
  Close();
  if (bytes.empty()) {
    if (error) *error = "file ends early";
    return false;
  }
  // fmemopen only reads through the pointer in "rb" mode.
  _file.reset(::fmemopen(const_cast<char*>(bytes.data()), bytes.size(), "rb"));
  if (!_file) {
    if (error) *error = std::string("cannot read the bytes: ") + std::strerror(errno);
    return false;
  }
  _size = bytes.size();
  _buffer.resize(BUFFER_BYTES);
  return true;
}

void BinaryFileInput::Close() {
  _file.reset();
  _begin = _end = 0;
  _size = _consumed = 0;
}

// False at the end of the input or on a read error, and also when unread bytes already fill the
// buffer.
bool BinaryFileInput::Refill() {
  if (!_file) return false;
  std::size_t left = _end - _begin;
  std::memmove(_buffer.data(), _buffer.data() + _begin, left);
  _begin = 0;
  _end = left;
  std::size_t got = std::fread(_buffer.data() + _end, 1, _buffer.size() - _end, _file.get());
  _end += got;
  return got > 0;
}

// A failed read is not undone: asking for 4 bytes with 3 left copies and consumes those 3, then
// returns false.
bool BinaryFileInput::Read(void* out, std::size_t count) {
  auto* dest = static_cast<unsigned char*>(out);
  while (count > 0) {
    if (_begin == _end && !Refill()) return false;
    std::size_t n = std::min(count, _end - _begin);
    std::memcpy(dest, _buffer.data() + _begin, n);
    _begin += n;
    _consumed += n;
    dest += n;
    count -= n;
  }
  return true;
}

// Consumes nothing; the result falls below count when the input ends or count exceeds the buffer
// size.
std::size_t BinaryFileInput::AvailableAfterRefill(std::size_t count) {
  while (_end - _begin < count && Refill()) {
  }
  return std::min(count, _end - _begin);
}

bool BinaryFileInput::ReadI32(std::int32_t& value) {
  unsigned char b[4];
  if (!Read(b, 4)) return false;
  value = LittleEndianI32(b);
  return true;
}

bool BinaryFileInput::ReadF32(float& value) {
  unsigned char b[4];
  if (!Read(b, 4)) return false;
  value = LittleEndianF32(b);
  return true;
}

}  // namespace vantrel
