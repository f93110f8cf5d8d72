#include "server/http_front.h"

#include <array>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/log.h"

namespace vantrel::server {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using tcp = net::ip::tcp;

namespace {

// How long a refused or finished connection is read from after the last answer, so that the
// client sees the answer instead of a reset while it is still sending.
constexpr std::chrono::seconds kLinger{5};
// Pause before accepting again when the process has run out of descriptors.
constexpr std::chrono::milliseconds kAcceptRetry{50};

class Session;

// A connection's handlers run one at a time on its strand. Named as the concrete type rather
// than the type-erased default, so that no completion copies and dispatches through an erased
// executor.
using Strand = net::strand<net::io_context::executor_type>;
using Socket = tcp::socket::rebind_executor<Strand>::other;
using Stream = beast::basic_stream<tcp, Strand>;

// A request the parser could not read (as opposed to a closed or timed-out connection).
bool IsMalformed(const beast::error_code& ec) {
  return ec && ec != http::error::end_of_stream &&
         ec.category() == http::make_error_code(http::error::bad_target).category();
}

}  // namespace

struct HttpFront::Impl {
  Impl(Settings s, Handler h, Refusal r)
      : settings(std::move(s)),
        handler(std::move(h)),
        refusal(std::move(r)),
        ioc(std::max(1, settings.threads)) {}

  void Accept();

  // The registry outlives the io_context, whose destruction may still end sessions.
  std::mutex mutex;
  std::condition_variable all_closed;
  std::unordered_map<Session*, std::weak_ptr<Session>> sessions;
  bool stopping = false;
  bool running = false;

  Settings settings;
  Handler handler;
  Refusal refusal;
  net::io_context ioc;
  std::optional<net::executor_work_guard<net::io_context::executor_type>> work;
  std::optional<tcp::acceptor> acceptor;
  std::optional<net::steady_timer> accept_retry;
  std::vector<std::thread> threads;
};

namespace {

class Session : public std::enable_shared_from_this<Session> {
 public:
  Session(HttpFront::Impl& front, Socket socket) : _front(front), _stream(std::move(socket)) {
    beast::error_code ec;
    auto peer = _stream.socket().remote_endpoint(ec);
    if (!ec) _remote = peer.address().to_string();
  }

  ~Session() {
    std::lock_guard lock(_front.mutex);
    _front.sessions.erase(this);
    if (_front.sessions.empty()) _front.all_closed.notify_all();
  }

  void Run() {
    net::dispatch(_stream.get_executor(), [self = shared_from_this()] { self->WaitForRequest(); });
  }

  // From Stop(): an idle or reading connection closes now, one being answered after its answer.
  void Shutdown() {
    net::dispatch(_stream.get_executor(), [self = shared_from_this()] {
      self->_closing = true;
      if (!self->_busy) self->Close();
    });
  }

 private:
  const HttpFront::Settings& settings() const { return _front.settings; }

  void WaitForRequest() {
    if (_closing) return Close();
    // A pipelined request may already be in the buffer.
    if (_buffer.size() > 0) return ReadHeader();
    _stream.expires_after(settings().idle_timeout);
    _stream.async_read_some(_buffer.prepare(4096),
                            [self = shared_from_this()](beast::error_code ec, std::size_t n) {
                              if (ec) return self->Close();
                              self->_buffer.commit(n);
                              self->ReadHeader();
                            });
  }

  void ReadHeader() {
    _parser.emplace();
    _parser->header_limit(static_cast<std::uint32_t>(settings().max_header_bytes));
    _parser->body_limit(settings().max_body_bytes);
    // The deadline covers the whole header: a client that sends it a byte at a time is cut off.
    _stream.expires_after(settings().header_timeout);
    http::async_read_header(
        _stream, _buffer, *_parser,
        [self = shared_from_this()](beast::error_code ec, std::size_t) { self->OnHeader(ec); });
  }

  void OnHeader(beast::error_code ec) {
    if (ec == http::error::header_limit) return Refuse(431, "the request header is too large");
    if (ec == http::error::body_limit) return Refuse(413, "the body is too large");
    if (IsMalformed(ec)) return Refuse(400, "malformed request");
    if (ec) return Close();
    auto length = _parser->content_length();
    if (length && *length > settings().max_body_bytes) {
      return Refuse(413, "the body is too large");
    }
    // A request without a body (every GET) is whole already: answered at once, without a
    // second read operation's trip through the pool.
    if (_parser->is_done()) return Handle();
    auto& header = _parser->get();
    if (beast::iequals(header[http::field::expect], "100-continue")) {
      auto go_on = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                      header.version());
      _stream.expires_after(settings().write_timeout);
      http::async_write(_stream, *go_on,
                        [self = shared_from_this(), go_on](beast::error_code ec, std::size_t) {
                          if (ec) return self->Close();
                          self->ReadBody();
                        });
      return;
    }
    ReadBody();
  }

  void ReadBody() {
    _stream.expires_after(settings().body_timeout);
    http::async_read(_stream, _buffer, *_parser,
                     [self = shared_from_this()](beast::error_code ec, std::size_t) {
                       if (ec == http::error::body_limit) {
                         return self->Refuse(413, "the body is too large");
                       }
                       if (IsMalformed(ec)) return self->Refuse(400, "malformed request");
                       if (ec) return self->Close();
                       self->Handle();
                     });
  }

  void Handle() {
    auto& message = _parser->get();
    HttpRequest req;
    req.method = std::string(message.method_string());
    std::string_view target(message.target().data(), message.target().size());
    auto question = target.find('?');
    req.path = UrlDecode(target.substr(0, question), false);
    if (question != std::string_view::npos)
      req.params = ParseQueryText(target.substr(question + 1));
    for (const auto& field : message) {
      req.headers.emplace_back(std::string(field.name_string()), std::string(field.value()));
    }
    req.body = std::move(message.body());
    req.remote_addr = _remote;
    bool keep = message.keep_alive();
    unsigned version = message.version();
    _parser.reset();

    _busy = true;
    HttpResponse res;
    try {
      _front.handler(req, res);
    } catch (const std::exception& e) {
      Log::Error("server: {} {} failed: {}", req.method, req.path, e.what());
      res = HttpResponse();
      res.status = 500;
      res.Set(R"({"error":"internal error"})", "application/json; charset=utf-8");
    }
    Write(res, keep && !_closing, version);
  }

  // The answer's head is written into a buffer the connection keeps, beside the body, in one
  // gathered write: no header container or serializer to build for each answer.
  void Write(HttpResponse& res, bool keep, unsigned version) {
    _head.clear();
    _head += version == 10 ? "HTTP/1.0 " : "HTTP/1.1 ";
    AppendNumber(_head, static_cast<unsigned>(res.status));
    _head += ' ';
    auto reason = http::obsolete_reason(http::int_to_status(static_cast<unsigned>(res.status)));
    _head.append(reason.data(), reason.size());
    _head += "\r\n";
    _body.clear();
    if (res.status != 204 && res.status != 304) {
      AppendField(_head, "Content-Type", res.content_type);
      _body = std::move(res.body);
    }
    for (const auto& [name, value] : res.headers)
      AppendField(_head, name, value);
    // HTTP/1.1 keeps a connection unless told; HTTP/1.0 closes it unless told.
    if (version == 10 && keep) AppendField(_head, "Connection", "keep-alive");
    if (version != 10 && !keep) AppendField(_head, "Connection", "close");
    _head += "Content-Length: ";
    AppendNumber(_head, _body.size());
    _head += "\r\n\r\n";
    _busy = true;
    _stream.expires_after(settings().write_timeout);
    std::array<net::const_buffer, 2> buffers{net::buffer(_head), net::buffer(_body)};
    net::async_write(_stream, buffers,
                     [self = shared_from_this(), keep](beast::error_code ec, std::size_t) {
                       self->_busy = false;
                       // The body is the handler's own string (a file may be megabytes): not kept.
                       self->_body = std::string();
                       if (ec) return self->Close();
                       if (!keep || self->_closing) return self->Linger();
                       self->WaitForRequest();
                     });
  }

  static void AppendNumber(std::string& out, std::size_t n) {
    char digits[24];
    auto [end, ec] = std::to_chars(digits, digits + sizeof digits, n);
    out.append(digits, end);
  }

  static void AppendField(std::string& out, std::string_view name, std::string_view value) {
    out.append(name);
    out += ": ";
    out.append(value);
    out += "\r\n";
  }

  // Answers with an error and closes: the request cannot be read on.
  void Refuse(int status, const std::string& message) {
    std::string method = _parser ? std::string(_parser->get().method_string()) : std::string();
    unsigned version = _parser ? _parser->get().version() : 11;
    if (version < 10) version = 11;
    _parser.reset();
    if (_front.refusal) _front.refusal(method, status);
    HttpResponse res;
    res.status = status;
    res.Set(nlohmann::json({{"error", message}}).dump(), "application/json; charset=utf-8");
    Write(res, false, version);
  }

  // Closes the sending side and reads what the client still sends until it closes too.
  void Linger() {
    beast::error_code ec;
    _stream.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return Close();
    _stream.expires_after(kLinger);
    _buffer.clear();
    _stream.async_read_some(_buffer.prepare(16384),
                            [self = shared_from_this()](beast::error_code ec, std::size_t) {
                              if (ec || self->_closing) return self->Close();
                              self->_buffer.clear();
                              self->Linger();
                            });
  }

  void Close() {
    beast::error_code ec;
    _stream.socket().shutdown(tcp::socket::shutdown_both, ec);
    _stream.close();
  }

  HttpFront::Impl& _front;
  Stream _stream;
  beast::flat_buffer _buffer;
  std::optional<http::request_parser<http::string_body>> _parser;
  std::string _head;  // the answer being written: its status line and fields
  std::string _body;
  std::string _remote;
  bool _busy = false;     // a request is being answered
  bool _closing = false;  // the server is stopping
};

}  // namespace

void HttpFront::Impl::Accept() {
  acceptor->async_accept(net::make_strand(ioc), [this](beast::error_code ec, Socket socket) {
    if (ec == net::error::operation_aborted || !acceptor->is_open()) return;
    if (ec) {
      // Out of descriptors or memory: the waiting clients stay queued; try again shortly.
      accept_retry->expires_after(kAcceptRetry);
      accept_retry->async_wait([this](beast::error_code wait) {
        if (!wait) Accept();
      });
      return;
    }
    beast::error_code ignored;
    socket.set_option(tcp::no_delay(true), ignored);
    std::shared_ptr<Session> session;
    {
      std::lock_guard lock(mutex);
      if (!stopping) {
        session = std::make_shared<Session>(*this, std::move(socket));
        sessions.emplace(session.get(), session);
      }
    }
    if (session) session->Run();
    Accept();
  });
}

HttpFront::HttpFront(Settings settings, Handler handler, Refusal refusal)
    : _impl(std::make_unique<Impl>(std::move(settings), std::move(handler), std::move(refusal))) {}

HttpFront::~HttpFront() {
  Stop();
}

int HttpFront::Start(std::string& error) {
  Impl& p = *_impl;
  if (p.running) return p.acceptor->local_endpoint().port();
  try {
    auto strand = net::make_strand(p.ioc);
    tcp::endpoint endpoint(net::ip::make_address(p.settings.bind_address),
                           static_cast<unsigned short>(p.settings.port));
    p.acceptor.emplace(strand);
    p.accept_retry.emplace(strand);
    p.acceptor->open(endpoint.protocol());
    // Only SO_REUSEADDR: a second server must fail to start rather than share the port and
    // split the players between two databases.
    p.acceptor->set_option(net::socket_base::reuse_address(true));
    p.acceptor->bind(endpoint);
    p.acceptor->listen(net::socket_base::max_listen_connections);
  } catch (const std::exception& e) {
    error = e.what();
    p.acceptor.reset();
    return -1;
  }
  int port = p.acceptor->local_endpoint().port();
  p.stopping = false;
  p.running = true;
  p.work.emplace(p.ioc.get_executor());
  net::post(p.acceptor->get_executor(), [&p] { p.Accept(); });
  for (int i = 0; i < std::max(1, p.settings.threads); ++i)
    p.threads.emplace_back([&p] { p.ioc.run(); });
  return port;
}

void HttpFront::Stop() {
  Impl& p = *_impl;
  if (!p.running) return;
  std::vector<std::shared_ptr<Session>> open;
  {
    std::lock_guard lock(p.mutex);
    p.stopping = true;
    for (auto& [raw, weak] : p.sessions) {
      if (auto s = weak.lock()) open.push_back(std::move(s));
    }
  }
  net::post(p.acceptor->get_executor(), [&p] {
    beast::error_code ec;
    p.acceptor->close(ec);
    p.accept_retry->cancel();
  });
  for (auto& s : open)
    s->Shutdown();
  open.clear();
  {
    std::unique_lock lock(p.mutex);
    // Requests under way finish; a client that will not read its answer is cut off by the
    // write deadline.
    p.all_closed.wait_for(lock, p.settings.write_timeout + std::chrono::seconds(1),
                          [&p] { return p.sessions.empty(); });
  }
  p.work.reset();
  p.ioc.stop();
  for (auto& t : p.threads)
    t.join();
  p.threads.clear();
  p.acceptor.reset();
  p.accept_retry.reset();
  p.running = false;
}

}  // namespace vantrel::server
