/*
 * Runs a real backend in the test process and reaches it over HTTP as an operator. The constructor
 * starts the server on a data folder inside the temporary one and keeps its port, which Get, Put
 * and PutFile then use, each with a client of its own and the operator's bearer token. These three
 * report failure by their return value and leave the check to the test.
 */
#include "support/test_backend.h"

#include <httplib.h>

#include <stdexcept>

namespace vantrel::testing {

namespace {

httplib::Headers OperatorHeaders() {
  return {{"Authorization", std::string("Bearer ") + TestBackend::OPERATOR_TOKEN}};
}

}  // namespace

TestBackend::TestBackend() {
  server::ServerOptions options;
  options.data_dir = _dir / "data";
  options.operator_token = OPERATOR_TOKEN;
  options.threads = 8;
  options.limits.signup_burst = 1000;
  options.limits.request_burst = 100000;
  _server = std::make_unique<server::BackendServer>(options);
  std::string error;
  _port = _server->Start(&error);
  // A throw here skips the destructor, so Stop() is not called and only the members clean up.
  if (_port <= 0) throw std::runtime_error("the test backend does not start: " + error);
  _url = _server->url();
}

TestBackend::~TestBackend() {
  _server->Stop();
}

nlohmann::json TestBackend::Get(const std::string& path) {
  httplib::Client client("127.0.0.1", _port);
  auto r = client.Get(("/db/" + path + ".json").c_str(), OperatorHeaders());
  // No answer and any status but 200 both give a discarded value, which differs from a stored JSON
  // null.
  if (!r || r->status != 200) return nlohmann::json::value_t::discarded;
  return nlohmann::json::parse(r->body, nullptr, false);
}

int TestBackend::Put(const std::string& path, const nlohmann::json& value) {
  httplib::Client client("127.0.0.1", _port);
  auto r = client.Put(("/db/" + path + ".json").c_str(), OperatorHeaders(), value.dump(),
                      "application/json");
  // -1 means that no HTTP response came back at all.
  return r ? r->status : -1;
}

int TestBackend::PutFile(const std::string& folder, const std::string& name,
                         const std::string& bytes) {
  httplib::Client client("127.0.0.1", _port);
  auto r = client.Put(("/files/" + folder + "/" + name).c_str(), OperatorHeaders(), bytes,
                      "application/octet-stream");
  return r ? r->status : -1;
}

}  // namespace vantrel::testing
