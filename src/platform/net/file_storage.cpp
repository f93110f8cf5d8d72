/*
 * Uploads and downloads whole files in the backend's store. A reference collects checked names
 * through Child, Target turns exactly two of them into an address, and ToResult translates the
 * HTTP answer for both directions. Misuse of a reference throws at the caller before a request is
 * sent; transfer failures arrive in the result.
 */
#include "platform/net/file_storage.h"

#include <stdexcept>

#include "platform/net/backend_client.h"
#include "platform/net/database.h"
#include "platform/net/stored_file_name.h"
#include "platform/net/url.h"

namespace vantrel {

namespace {

StorageResult ToResult(const HttpResponse& r) {
  StorageResult result;
  result.cancelled = r.cancelled();
  result.ok = r.ok();
  // Only a server's 404 counts as missing; a failed connection says nothing about the file. The
  // result still has ok false and an error text.
  result.missing = r.answered() && r.status == 404;
  if (!result.ok) result.error = BackendErrorText(r);
  return result;
}

}  // namespace

bool StorageReference::IsValidName(std::string_view name) {
  return IsStoredFileName(name);
}

StorageReference StorageReference::Child(std::string_view name) const {
  if (!IsValidName(name))
    throw std::invalid_argument("invalid file name '" + std::string(name) + "'");
  // The root has no names, a folder one and a file two, so "replays" then "R_abc" works and a
  // further Child throws.
  if (_names.size() >= 2) throw std::invalid_argument("files are kept in folders one level deep");
  StorageReference r = *this;
  r._names.emplace_back(name);
  return r;
}

std::string StorageReference::Path() const {
  return JoinPath(_names);
}

std::string StorageReference::Target() const {
  if (!_client) throw std::logic_error("there is no backend");
  if (_names.size() != 2) throw std::logic_error("'" + Path() + "' is not a file");
  return "/files/" + Path();
}

void StorageReference::PutBytesAsync(std::string bytes, std::function<void(StorageResult)> done,
                                     double timeout_seconds) const {
  HttpRequest request;
  request.method = "PUT";
  request.url = Target();
  request.body = std::move(bytes);
  request.content_type = "application/octet-stream";
  request.timeout_seconds = timeout_seconds;
  // Limits the server's answer, not the bytes sent.
  request.max_response_bytes = 64 * 1024;
  _client->Send(std::move(request), [done = std::move(done)](HttpResponse r) {
    // An upload may be started without a completion.
    if (done) done(ToResult(r));
  });
}

void StorageReference::GetBytesAsync(std::size_t max_size_bytes,
                                     std::function<void(StorageResult)> done,
                                     CancellationToken cancel, double timeout_seconds) const {
  HttpRequest request;
  request.url = Target();
  request.timeout_seconds = timeout_seconds;
  // A larger answer ends the transfer as a failure, so a partial file is never handed out as a
  // success.
  request.max_response_bytes = max_size_bytes;
  _client->Send(
      std::move(request),
      [done = std::move(done)](HttpResponse r) {
        StorageResult result = ToResult(r);
        if (result.ok) result.bytes = std::move(r.body);
        done(std::move(result));
      },
      std::move(cancel));
}

}  // namespace vantrel
