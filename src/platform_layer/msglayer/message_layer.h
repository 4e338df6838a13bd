// TCP sessions with framed text messages, as client or server, on Qt's event loop.
#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform_layer/msglayer/frame_codec.h"

namespace velmor::msg {

// Names one session of a MessageLayer: a listening server, a client
// connection or a connection accepted by a server. Handles are never reused
// by their layer; the zero handle names no session.
struct SessionHandle {
  std::uint64_t value = 0;

  explicit operator bool() const { return value != 0; }
  friend auto operator<=>(const SessionHandle&, const SessionHandle&) = default;
};

// Options of a session, fixed when it is opened or accepted (see
// MessageLayer::set_options for accepted sessions).
struct SessionOptions {
  Framing framing = Framing::unpacked;
  // Longest message the receiver accepts; a longer one is a framing error.
  std::size_t message_limit = kDefaultMessageLimit;
  // Size of the socket's send and receive buffers, in bytes; 0 leaves the
  // system's sizes (which it tunes to the connection). Messages longer than
  // the buffers are sent and received in pieces and delivered whole.
  int socket_buffer_size = 0;
  // A session that has received part of a message and then nothing more for
  // this long is closed with a message (CloseKind::by_error); 0 never. A
  // session idle between messages is not timed out while its listener has
  // room; see session_limit.
  int stall_timeout_ms = 30000;
  // Most bytes that may wait to be sent on the session (a peer that does
  // not read holds them); a send() that would pass it closes the session
  // with a message instead.
  std::size_t send_queue_limit = std::size_t{8} << 20;
  // A listener's: the most sessions it holds at once. When a connection
  // comes beyond them, the session that has received nothing for the
  // longest time is closed with a message (CloseKind::by_error) for it,
  // when that time is at least stall_timeout_ms, so that idle connections
  // cannot lock genuine peers out; otherwise the new connection is closed
  // at once and reported to the listener's handler
  // (ErrorKind::session_refused). The listener keeps listening.
  std::size_t session_limit = 16;
  // When true, send() lets pending Qt events run before it returns, so that
  // handlers may be called from inside send().
  bool let_events_run_after_send = false;
};

enum class CloseKind {
  by_peer,   // the peer closed the connection
  by_self,   // close() or close_all() on this side
  by_error,  // a socket error, a framing error or a safety limit (a stalled
             // message, a send queue over its bound) ended it
};

struct CloseReason {
  CloseKind kind = CloseKind::by_self;
  int code = 0;         // QAbstractSocket::SocketError for by_error from the socket, else 0
  std::string message;  // empty for by_peer and by_self
};

enum class ErrorKind {
  host_not_found,  // a client's host name could not be resolved
  connect_failed,  // a client's connection could not be made (refused, unreachable, ...)
  accept_failed,   // a listening session could not accept a connection; it keeps listening
  session_refused, // a listener held its most sessions and closed a new connection
};

struct ErrorReport {
  ErrorKind kind = ErrorKind::connect_failed;
  int code = 0;  // QAbstractSocket::SocketError
  std::string message;
};

// Receives the events of the sessions it was given to. All calls come from
// the thread of the MessageLayer's event loop (the GUI thread). A handler may
// call back into the layer (send, close, set_options) from any event, but
// must not destroy the layer. An exception thrown by a handler is caught by
// the layer and passed to its failure report; delivery goes on.
//
// Life of a session, as its handler sees it:
//   client:   on_connected, then messages; or on_error(host_not_found or
//             connect_failed), and the session is gone without more events.
//   accepted: on_accepted (given to the listener's handler), then messages.
//   Apart from that failed connect, every session returned by connect() or
//   announced by on_accepted ends with exactly one on_disconnected, preceded
//   by on_framing_error when the framing broke. Bytes received before the
//   peer closed are delivered before on_disconnected.
class SessionHandler {
 public:
  virtual ~SessionHandler() = default;

  virtual void on_connected(SessionHandle /*session*/) {}
  // A new session accepted by `listener`. No data of the new session is
  // delivered before this call returns.
  virtual void on_accepted(SessionHandle /*listener*/, SessionHandle /*session*/) {}
  // One complete message, in arrival order. All messages of one socket read
  // are delivered before the next read is handled.
  virtual void on_message(SessionHandle /*session*/, const std::string& /*text*/) {}
  // The incoming framing broke or a message was over the limit; the session
  // is closed right after this call (on_disconnected follows, by_error).
  virtual void on_framing_error(SessionHandle /*session*/, const std::string& /*message*/) {}
  virtual void on_disconnected(SessionHandle /*session*/, const CloseReason& /*reason*/) {}
  virtual void on_error(SessionHandle /*session*/, const ErrorReport& /*error*/) {}
};

// Outcome of an operation that can fail with a message.
struct Status {
  bool ok = true;
  std::string message;

  static Status success() { return {}; }
  static Status failure(std::string why) { return {false, std::move(why)}; }
  explicit operator bool() const { return ok; }
};

enum class OpenError {
  none,
  bad_address,    // the listen address is not a numeric IPv4 or IPv6 address
  bad_port,       // the port is outside 0..65535 (1..65535 for a client)
  cannot_listen,  // the port is in use, not permitted, ...
};

struct OpenResult {
  SessionHandle session;  // zero unless ok()
  OpenError error = OpenError::none;
  std::string message;

  bool ok() const { return error == OpenError::none; }
};

// Called with a description when a handler throws.
using HandlerFailureReport = std::function<void(const std::string&)>;

// Owns a set of listening and connected sessions. Several layers can live in
// one process (a server and a client in one test, for instance). Needs a
// QCoreApplication; every call must come from its thread.
class MessageLayer {
 public:
  explicit MessageLayer(HandlerFailureReport report_failure = {});
  // Closes every session at once, without events and without waiting for
  // queued bytes.
  ~MessageLayer();

  MessageLayer(const MessageLayer&) = delete;
  MessageLayer& operator=(const MessageLayer&) = delete;

  // Starts a client connection to `host` (a numeric address or a host name)
  // at `port` and returns its session at once; `handler` (which must outlive
  // the session) later receives on_connected or on_error. Texts sent before
  // the connection is made are queued and leave, in order, once it is.
  OpenResult connect(std::string_view host, int port, const SessionOptions& options,
                     SessionHandler& handler);

  // Listens at `port` (0 picks a free port, see port()) on `address`, or on
  // the loopback address when `address` is empty. Each accepted connection
  // becomes a session with a copy of `options` and is announced to `handler`
  // by on_accepted.
  OpenResult listen(int port, std::string_view address, const SessionOptions& options,
                    SessionHandler& handler);

  // Replaces the options of an accepted or client session. Succeeds only
  // while none of the session's bytes have been read, which holds throughout
  // on_accepted.
  Status set_options(SessionHandle session, const SessionOptions& options);

  // Frames `text` by the session's framing and queues it; messages leave in
  // the order sent, each frame whole before the next. Fails with a message,
  // sending nothing, when the session is closed, unknown or a listener.
  // When the frame would take the bytes waiting to be sent past the
  // session's send_queue_limit, the session is closed (on_disconnected,
  // by_error, follows before this returns) and send fails with that message.
  Status send(SessionHandle session, std::string_view text);

  // Closes one session. Bytes already queued on a connected session are
  // still sent (a client still connecting drops them), and the session's
  // handler receives on_disconnected(by_self) before this returns. A
  // listener stops listening, without an event; its accepted sessions stay
  // open. Returns false when the session was not open.
  bool close(SessionHandle session);

  // Closes every session as close() does, connections first.
  void close_all();

  // True while the session is a listener or a connection (also one still
  // connecting).
  bool is_open(SessionHandle session) const;

  // The port a listener listens at; 0 for any other session.
  int port(SessionHandle listener) const;

 private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace velmor::msg
