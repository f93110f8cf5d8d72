/*
 * Saves and loads maps in two layouts around the same map record: a PNG picture that carries the
 * record in a chunk of its own, and a plain file that is the record with the PNG inside. Saving
 * traces the walls from the picture into map.paths and then encodes them; loading takes the walls
 * from the record without tracing. Loads fill the caller's map part by part, so after a false
 * return it may hold a mix of old and new values. The two Is... checks look at a file's kind
 * without decoding its map.
 */
#include "maps/quarlet_file.h"

#include <cmath>
#include <cstring>
#include <fstream>
#include <utility>

#include "platform/files.h"
#include "platform/image/outline_tracer.h"
#include "platform/image/png_chunks.h"
#include "platform/image/png_codec.h"
#include "platform/log.h"

namespace vantrel {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view LOAD_ERROR = QuarletFile::LOAD_ERROR;
// The walls must fit in one chunk that any PNG reader takes. A point takes 8 bytes and a path,
// of three points at least, 4 more: under 10 bytes a point.
constexpr std::size_t MAX_WALL_POINTS =
    (PngChunks::MAX_PORTABLE_CHUNK_DATA - MAP_RECORD_FIELDS_SIZE - 4) / 10;

// Returns false so that callers can report and leave in one statement. The line is logged before
// it is moved into `error`, which may be null.
bool Fail(std::string* error, std::string line) {
  Log::Error("{}", line);
  if (error) *error = std::move(line);
  return false;
}

// A failure that the format wants without a log line.
bool FailQuietly(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

bool FailLoad(std::string* error, const std::string& text) {
  return Fail(error, std::string(LOAD_ERROR) + text);
}

// log_refusal covers a wrong magic or version alone. A record too short to hold them is logged
// either way, with the load error's prefix.
bool CheckHeader(MapRecordReader& reader, std::string* error, bool log_refusal) {
  auto refuse = [&](const char* line) {
    return log_refusal ? Fail(error, line) : FailQuietly(error, line);
  };
  switch (reader.ReadHeader()) {
    case MapRecordReader::Header::Ok:
      return true;
    case MapRecordReader::Header::TooShort:
      return FailLoad(error, "the map record ends before its version");
    case MapRecordReader::Header::WrongMagic:
      return refuse("Quarlet Magic Number not found");
    case MapRecordReader::Header::WrongVersion:
      return refuse("QuarletFile version mismatch");
  }
  return false;
}

// The whole file, or nothing: quietly when it does not exist, with the log line otherwise.
std::optional<std::string> ReadMapFile(const fs::path& path, std::string* error) {
  if (!Files::Exists(path)) {
    FailQuietly(error, "no such file");
    return std::nullopt;
  }
  std::error_code ec;
  // The size is asked for first, so a file over the limit is refused without being read into
  // memory.
  std::uintmax_t size = fs::file_size(path, ec);
  std::string text;
  std::optional<std::string> bytes;
  if (ec) {
    text = path.string() + ": " + ec.message();
  } else if (size > QuarletFile::MAX_FILE_SIZE) {
    text = "the file is too large for a map (" + std::to_string(size) + " bytes)";
  } else {
    bytes = Files::ReadAllBytes(path, &text);
  }
  if (!bytes) FailLoad(error, text);
  return bytes;
}

bool DecodePicture(std::string_view png, QuarletMapData& map, std::string& error) {
  std::optional<Image> picture = PngCodec::Decode(png, &error);
  if (!picture) {
    // By now `error` holds the decoder's own words, so they are prefixed and not replaced.
    error = "the map picture: " + error;
    return false;
  }
  map.picture = std::make_shared<const Image>(std::move(*picture));
  return true;
}

// Checks what a save needs, then traces the walls into map.paths.
bool PrepareSave(QuarletMapData& map, std::string& error) {
  if (!map.picture || map.picture->empty()) {
    error = "there is no map picture";
    return false;
  }
  // The comparison alone would let infinity through, hence isfinite as well.
  if (!(std::isfinite(map.pixels_per_unit) && map.pixels_per_unit > 0.0f)) {
    error = "the pixels per unit must be a positive number";
    return false;
  }
  Log::Line("Create polygon collider start");
  std::optional<OutlinePaths> paths =
      TraceWorldOutlines(*map.picture, map.pixels_per_unit, MAX_WALL_POINTS);
  Log::Line("Create polygon collider end");
  if (!paths) {
    error = "the picture's outline is too detailed for a map (more than " +
            std::to_string(MAX_WALL_POINTS) + " points)";
    return false;
  }
  // Replaced only once tracing has succeeded. Walls the map held before are dropped, so what gets
  // saved follows from the picture and the scale.
  map.paths = std::move(*paths);
  return true;
}

bool WriteMapFile(const fs::path& path, std::string_view bytes, std::string& error) {
  // A bare file name has no parent folder, and there is nothing to create for it.
  if (path.has_parent_path() && !Files::CreateDirectories(path.parent_path(), &error)) {
    return false;
  }
  return Files::WriteAllBytes(path, bytes, &error);
}

}  // namespace

// PrepareSave has to come first, since it fills the map.paths that EncodeMapRecord writes. The
// whole file is put together in memory before WriteMapFile is called, so a failure up to then
// leaves a file already at the path untouched. The map keeps its new walls even when the write
// fails.
bool QuarletFile::SavePNG(const fs::path& file_path, QuarletMapData& map, std::string* error) {
  std::string text;
  if (!PrepareSave(map, text)) return Fail(error, std::string(QuarletFile::SAVE_ERROR) + text);
  std::optional<std::string> png = PngCodec::Encode(*map.picture, &text);
  if (!png) return Fail(error, std::string(QuarletFile::SAVE_ERROR) + text);
  // The record goes in without a picture block, because the PNG around it is the picture.
  // InsertBeforeIend gives nothing when it cannot place the chunk, which ends the save.
  std::optional<std::string> file =
      PngChunks::InsertBeforeIend(*png, PngChunks::Make(CHUNK_TYPE, EncodeMapRecord(map)));
  if (!file) return Fail(error, "PNG IEND Chunk not found");
  if (!WriteMapFile(file_path, *file, text))
    return Fail(error, std::string(QuarletFile::SAVE_ERROR) + text);
  return true;
}

bool QuarletFile::SavePlain(const fs::path& file_path, QuarletMapData& map, std::string* error) {
  std::string text;
  if (!PrepareSave(map, text)) return Fail(error, std::string(QuarletFile::SAVE_ERROR) + text);
  std::optional<std::string> png = PngCodec::Encode(*map.picture, &text);
  if (!png) return Fail(error, std::string(QuarletFile::SAVE_ERROR) + text);
  // Here the PNG goes inside the record, between the fields and the walls, so no chunk is needed.
  if (!WriteMapFile(file_path, EncodeMapRecord(map, *png), text)) {
    return Fail(error, std::string(QuarletFile::SAVE_ERROR) + text);
  }
  return true;
}

bool QuarletFile::LoadPNG(const fs::path& file_path, QuarletMapData& map, std::string* error) {
  std::optional<std::string> bytes = ReadMapFile(file_path, error);
  if (!bytes) return false;
  std::optional<PngChunks::Chunk> chunk;
  // The chunk is looked for only behind a PNG signature. A file of another kind therefore ends in
  // the same error as a PNG without a map.
  if (PngChunks::HasSignature(*bytes)) chunk = PngChunks::Find(*bytes, CHUNK_TYPE);
  if (!chunk) return Fail(error, "PNG roPe Chunk not found");
  std::string text;
  // `record` is a view into `bytes`, which must stay unchanged while the reader is in use.
  std::optional<std::string_view> record = PngChunks::Data(*bytes, *chunk, &text);
  if (!record) return FailLoad(error, "the roPe chunk: " + text);
  // This record has no picture block, so ReadPictureBlock is left out below and the picture is
  // decoded from the whole file.
  MapRecordReader reader(*record);
  if (!CheckHeader(reader, error, true)) return false;
  // The order of the file: the fields, then the picture, then the walls.
  if (!reader.ReadFields(map, text) || !DecodePicture(*bytes, map, text) ||
      !reader.ReadPaths(map.paths, text)) {
    return FailLoad(error, text);
  }
  return true;
}

bool QuarletFile::LoadPlain(const fs::path& file_path, QuarletMapData& map, std::string* error) {
  std::optional<std::string> bytes = ReadMapFile(file_path, error);
  if (!bytes) return false;
  // The record starts at the file's first byte, with no signature or chunk to find.
  MapRecordReader reader(*bytes);
  // The plain file refuses another format or version without a log line.
  if (!CheckHeader(reader, error, false)) return false;
  std::string text;
  std::string_view png;
  // The || chain runs left to right and stops at the first fault. So `png` is set before
  // DecodePicture reads it, and `text` describes the part that failed.
  if (!reader.ReadFields(map, text) || !reader.ReadPictureBlock(png, text) ||
      !DecodePicture(png, map, text) || !reader.ReadPaths(map.paths, text)) {
    return FailLoad(error, text);
  }
  return true;
}

bool QuarletFile::IsQuarletPNGFile(const fs::path& file_path) {
  std::error_code ec;
  // A PNG signature takes 8 bytes, so 7 or fewer cannot hold one. When file_size fails it returns
  // the largest value, which passes the size test; the `ec` at the end catches that.
  if (!fs::is_regular_file(file_path, ec) || fs::file_size(file_path, ec) <= 7 || ec) return false;
  char signature[8] = {};
  {
    // The inner block closes this stream before FindInFile is given the same path.
    std::ifstream file(file_path, std::ios::binary);
    if (!file.read(signature, 8)) return false;
  }
  if (!PngChunks::HasSignature(std::string_view(signature, 8))) return false;
  // Finding the chunk is enough here. Its record is not read, so LoadPNG may still refuse the
  // file.
  return PngChunks::FindInFile(file_path, CHUNK_TYPE).has_value();
}

bool QuarletFile::IsQuarletFile(const fs::path& file_path) {
  if (!Files::Exists(file_path)) return false;
  std::ifstream file(file_path, std::ios::binary);
  char word[4] = {};
  if (!file.read(word, 4)) {
    // A failed read means either that the file did not open or that it ended early, and is_open
    // tells the two apart. A file that does not exist has already returned without a log line.
    Log::Error("IsQuarletFile error = {}",
               file.is_open() ? "the file is shorter than 4 bytes" : "cannot open the file");
    return false;
  }
  std::int32_t magic = 0;
  std::memcpy(&magic, word, 4);
  // The version is not compared, so a plain file of another version still counts as one here and
  // is refused by LoadPlain.
  return magic == QUARLET_FILE_MAGIC_NUMBER;
}

}  // namespace vantrel
